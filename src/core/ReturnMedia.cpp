/*
 * Builds fixed-width records by appending bytes field after field, so a field's place follows from
 * the order of the calls; the field numbers passed along serve only the messages. Amounts go
 * through wholeText, then ConvertLastChar when signed, then Right. Texts go through Right, Left or
 * LeftWhole, and these end in put, which converts to the code page, pads, and collects Warnings
 * and Errors. The start period decides between two layouts. FirstChangedRow and
 * Tax403ChangeWarning stand apart: they check sums over the deduction columns and word the result.
 */
#include "core/ReturnMedia.h"

#include "platform/Codepage.h"
#include "platform/db/Types.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString ConvertLastChar(const QString &xData)
{
    // An empty text is what wholeText gives for Null. It stays empty so that Right fills the field
    // with plain zeros, while an amount of 0 ends in "{".
    if (xData.isEmpty())
        return xData;
    bool whole = false;
    const qlonglong value = xData.toLongLong(&whole);
    if (!whole)
        return xData;
    QString digits = xData;
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits.remove(0, 1);
    // The digit is the index into the table: "123" ends in 3, positive.at(3) is C, and the text
    // becomes "12C".
    const int last = digits.back().digitValue();
    static const QString positive = u"{ABCDEFGHI"_s, negative = u"}JKLMNOPQR"_s;
    digits.back() = (value < 0 ? negative : positive).at(last);
    return digits;
}

// ----- MediaRecord

void MediaRecord::Zeros(int xWidth)
{
    Bytes.append(QByteArray(xWidth, '0'));
}

// The width counts bytes after conversion, not characters. A value that does not fit adds an error
// and no bytes, so the record is then short and Usable() turns false.
void MediaRecord::put(int xField, const QString &xValue, int xWidth, bool xLeft, QChar xFill)
{
    // Converting there and back changes a text holding a character the code page lacks. The value
    // is still written, with a warning.
    if (plat::codepage::throughCodePage(xValue) != xValue)
        Warnings << u"申報公司:"_s + m_company + u" 欄位"_s + QString::number(xField)
                + u" 含有 Big5 無法表示的字元,以 ? 寫出:"_s + xValue;
    QByteArray bytes = plat::codepage::toAnsi(xValue);
    if (bytes.size() > xWidth) {
        Errors << u"申報公司:"_s + m_company + u" 欄位"_s + QString::number(xField) + u" 值:"_s + xValue
                + u" 超過欄寬 "_s + QString::number(xWidth);
        return;
    }
    const QByteArray fill(xWidth - bytes.size(), char(xFill.unicode()));
    Bytes.append(xLeft ? bytes + fill : fill + bytes);
}

void MediaRecord::Right(int xField, const QString &xValue, int xWidth, QChar xFill)
{
    put(xField, xValue, xWidth, false, xFill);
}

void MediaRecord::Left(int xField, const QString &xValue, int xWidth)
{
    put(xField, xValue, xWidth, true, u' ');
}

// A wider value is handed to put with its own byte size as the width, so put cannot refuse it; the
// fields after it move along by the excess.
void MediaRecord::LeftWhole(int xField, const QString &xValue, int xWidth)
{
    const int size = int(plat::codepage::toAnsi(xValue).size());
    if (size <= xWidth) {
        put(xField, xValue, xWidth, true, u' ');
        return;
    }
    put(xField, xValue, size, true, u' ');
    Warnings << u"申報公司:"_s + m_company + u" 欄位"_s + QString::number(xField) + u" 值:"_s + xValue
            + u" 超過欄寬 "_s + QString::number(xWidth) + u",整筆寫出"_s;
}

bool MediaRecord::wholeText(int xField, const QVariant &xAmount, QString &xText)
{
    xText.clear();
    if (!xAmount.isValid() || plat::db::isNull(xAmount))
        return true;
    bool number = false;
    const double value = xAmount.toDouble(&number);
    const double whole = std::round(value);
    // A double may be off by a tiny part: 99.9999999 passes as 100, while 12.5 rounds to 13,
    // differs by 0.5 and is refused. The upper bound keeps the cast to qint64 in range.
    if (!number || std::abs(value - whole) > 1e-6 || std::abs(whole) > 9.0e17) {
        Errors << u"申報公司:"_s + m_company + u" 欄位"_s + QString::number(xField) + u" 值:"_s
                + xAmount.toString() + u" 不是整數金額"_s;
        return false;
    }
    xText = QString::number(qint64(whole));
    return true;
}

// -150 in 12 places becomes "-150", then "15}", then "00000000015}". When wholeText refuses the
// amount, no bytes are appended and its error stays in Errors.
void MediaRecord::Signed(int xField, const QVariant &xAmount, int xWidth)
{
    QString text;
    if (wholeText(xField, xAmount, text))
        Right(xField, ConvertLastChar(text), xWidth, u'0');
}

void MediaRecord::Whole(int xField, const QVariant &xAmount, int xWidth)
{
    QString text;
    if (wholeText(xField, xAmount, text))
        Right(xField, text, xWidth, u'0');
}

// ----- the records

namespace {

// Comparing as text gives date order because "YYYYMM" has a fixed width; 200907 itself already
// takes the new layout.
bool newLayout(const QString &xStartPeriod)
{
    return xStartPeriod >= u"200907"_s;
}

QString mg(int column)
{
    return u"MG"_s + QString::number(column).rightJustified(3, u'0');
}

QString me(int column)
{
    return u"ME"_s + QString::number(column).rightJustified(3, u'0');
}

QString text(const MediaColumns &xColumns, const QString &xName)
{
    const QVariant value = xColumns(xName);
    return plat::db::isNull(value) ? QString() : value.toString();
}

} // namespace

// The start period picks the width, the end period gives the value: "200908" is 2009 - 1911 = 98
// and month 08, so "09808" in the new layout; "200808" in the old one is "9708".
QString ReturnPeriodField(const QString &xEndPeriod, const QString &xStartPeriod)
{
    const bool wide = newLayout(xStartPeriod);
    const int width = wide ? 5 : 4;
    const QString period = xEndPeriod.trimmed();
    if (period.isEmpty())
        return QString(width, u' ');
    const QString roc = QString::number(period.left(4).toInt() - 1911) + period.mid(4, 2);
    return roc.rightJustified(width, wide ? u'0' : u' ');
}

MediaRecord ReturnRecord(const ReturnRecordData &d)
{
    MediaRecord r(d.Company);
    const QString type = text(d.MG, u"MG091"_s);
    const bool unit = type == u"2"_s;
    const auto s = [&](int field, int column, int width) { r.Signed(field, d.MG(mg(column)), width); };
    // With type "2" these fields get the amount 0 whatever the row holds, written as "000000000{".
    const auto computed
        = [&](int field, int column) { r.Signed(field, unit ? QVariant(0) : d.MG(mg(column)), 10); };

    r.Right(1, d.Kind, 1, u' ');
    r.Zeros(2);
    r.Zeros(8);
    r.Right(4, text(d.MA, u"MA003"_s), 8, u' ');
    r.Right(
        5, ReturnPeriodField(text(d.MG, u"MG003"_s), d.StartPeriod), newLayout(d.StartPeriod) ? 5 : 4, u' ');
    r.Right(6, type == u"1"_s ? u"5"_s : u"1"_s, 1, u' ');
    r.Right(7, text(d.MA, u"MA004"_s), 9, u'0');
    r.Zeros(5);
    r.Right(9, type, 1, u' ');
    r.Zeros(6);
    r.Whole(11, d.ME004, 10);
    // Field and column advance together: fields 12 to 17 take MG004 to MG009. Fields written with
    // Zeros use no column, so the distance between field and column grows along the record.
    for (int field = 12, column = 4; column <= 9; ++field, ++column)
        s(field, column, 12);
    for (int field = 18, column = 10; column <= 15; ++field, ++column)
        s(field, column, 10);
    s(24, 16, 12);
    s(25, 17, 12);
    r.Zeros(12);
    for (int field = 27, column = 18; column <= 27; ++field, ++column)
        s(field, column, 12);
    // 37 to 50: MG028 to MG041, the tax fields 10 wide.
    const int widths37[] = { 10, 12, 10, 12, 10, 12, 10, 12, 10, 12, 12, 10, 12, 10 };
    for (int i = 0; i < 14; ++i)
        s(37 + i, 28 + i, widths37[i]);
    for (int field = 51, column = 42; column <= 54; ++field, ++column)
        s(field, column, 12);
    for (int field = 64, column = 55; column <= 64; ++field, ++column)
        s(field, column, 10);
    s(74, 65, 12);
    s(75, 66, 12);
    r.Whole(76, d.MG(mg(67)), 3);
    s(77, 68, 10);
    for (int field = 78, column = 69; column <= 72; ++field, ++column)
        s(field, column, 12);
    for (int field = 82, column = 73; column <= 75; ++field, ++column)
        s(field, column, 10);
    r.Zeros(10);
    r.Zeros(10);
    s(87, 76, 10);
    computed(88, 77);
    r.Zeros(10);
    for (int field = 90, column = 78; column <= 90; ++field, ++column)
        computed(field, column);
    r.Zeros(23);
    r.Right(104, d.ME002 == d.ME003 ? u"2"_s : u"1"_s, 1, u' ');
    r.Zeros(1);
    r.Left(106, text(d.MA, u"MA018"_s), 1);
    r.Zeros(6);
    // The fields above take 1,080 bytes with the 4-wide period and 1,081 with the 5-wide one. This
    // block adds 1 + 92 + 92 bytes, giving 1,266.
    if (newLayout(d.StartPeriod)) {
        const QString mark = text(d.MA, u"MA015"_s);
        const bool known = mark == u"1"_s || mark == u"2"_s || mark == u"3"_s || mark == u"4"_s;
        r.Right(108, known ? mark : u"1"_s, 1, u' ');
        if (d.Declarant.isEmpty()) {
            r.Left(109, text(d.MA, u"MA016"_s), 10);
            r.Left(110, text(d.MA, u"MA029"_s), 12);
            r.Left(111, text(d.MA, u"MA030"_s), 20);
            r.Left(112, text(d.MA, u"MA031"_s), 50);
        } else {
            const int widths[] = { 10, 12, 20, 50 };
            // value(i) gives an empty text past the end of a shorter list, so a missing entry
            // becomes blanks.
            for (int i = 0; i < 4; ++i)
                r.LeftWhole(109 + i, d.Declarant.value(i), widths[i]);
        }
        r.Zeros(92);
    }
    return r;
}

MediaRecord DeductionRecord(const QString &xCompany, const QString &xStartPeriod, const QString &xEndPeriod,
    const QString &xReturnType, const MediaColumns &xME, const MediaColumns &xMA)
{
    MediaRecord r(xCompany);
    // signedRun advances this counter once a column: ME045 to ME080 are fields 4 to 39, ME093 to
    // ME117 fields 40 to 64. Zero fields must be counted by hand.
    int field = 4;
    const auto signedRun = [&](int first, int last, int width) {
        for (int column = first; column <= last; ++column)
            r.Signed(field++, xME(me(column)), width);
    };
    r.Right(1, text(xMA, u"MA003"_s), 8, u' ');
    r.Right(2, ReturnPeriodField(xEndPeriod, xStartPeriod), newLayout(xStartPeriod) ? 5 : 4, u' ');
    r.Right(3, xReturnType == u"1"_s ? u"5"_s : u"1"_s, 1, u' ');
    signedRun(45, 80, 10);
    signedRun(93, 117, 10);
    r.Whole(field++, xME(me(118)), 3);
    signedRun(81, 84, 12);
    signedRun(85, 86, 10);
    r.Zeros(10);
    ++field;
    signedRun(87, 90, 12);
    signedRun(91, 92, 10);
    r.Zeros(10);
    for (int i = 0; i < 4; ++i)
        r.Zeros(12);
    // One 10-wide and four 12-wide zero fields, 79 to 83, were just written. The runs below then
    // cover 84 to 90 and meet the fixed 91.
    field += 5;
    signedRun(119, 122, 12);
    signedRun(123, 125, 10);
    r.Right(91, text(xMA, u"MA004"_s), 9, u'0');
    r.Zeros(3);
    return r;
}

QString FirstChangedRow(const MediaColumns &xME)
{
    const auto whole = [&](int column) { return qRound64(xME(me(column)).toDouble()); };
    const std::pair<const char16_t *, int> rows[]
        = { { u"29", 45 }, { u"31", 51 }, { u"33", 57 }, { u"35", 63 }, { u"37", 69 }, { u"39", 75 },
              { u"79", 81 }, { u"81", 87 }, { u"41", 93 }, { u"43", 99 } };
    // A row starts at its total: for row 29, ME045 must equal ME046 + ME047 + ME050. The two
    // columns between, ME048 and ME049, are not added. The table's order decides which row is
    // reported first.
    for (const auto &[code, first] : rows)
        if (whole(first) != whole(first + 1) + whole(first + 2) + whole(first + 5))
            return QString::fromUtf16(code);
    if (whole(119) != whole(120) + whole(121) + whole(122))
        return u"74"_s;
    return QString();
}

QString Tax403ChangeWarning(const QString &xRow)
{
    const QString text = xRow == u"74"_s || xRow == u"76"_s
        ? u";[代號%S]金額有異動,請執行TAXI04設定[403資料-直接扣抵法(國外勞務)]!"_s
        : u";[代號%S]金額有異動,請執行TAXI04設定[403資料-直接扣抵法(進項稅額分攤)]!"_s;
    return QString(text).replace(u"%S"_s, xRow);
}
