/*
 * Converts between number texts and values and does the group and period arithmetic on them,
 * holding no state. NumberValue guards the way in and NumberText the way out, so GroupEnd and
 * GroupsBetween answer bad input with an empty text or 0.
 */
#include "tracks/InvoiceTracks.h"

#include "core/DateArith.h"

using namespace Qt::StringLiterals;

namespace InvoiceTracks {

QString NumberText(qint64 xNumber)
{
    if (xNumber < 0 || xNumber > kLastNumber)
        return QString();
    return u"%1"_s.arg(xNumber, 8, 10, QChar(u'0'));
}

bool NumberValue(const QString &xText, qint64 &xNumber)
{
    const QString text = xText.trimmed();
    if (text.isEmpty())
        return false;
    // isDigit also accepts digits of other scripts, hence the ASCII limit; signs and decimal
    // points are refused too. The length is not checked, so "12" yields 12.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    bool ok = false;
    xNumber = text.toLongLong(&ok);
    return ok;
}

qint64 GroupNumbers(qint64 xGroups)
{
    return xGroups * kGroupSize;
}

QString GroupEnd(const QString &xStart, qint64 xGroups)
{
    qint64 start = 0;
    if (!NumberValue(xStart, start))
        return QString();
    // The start belongs to the range: 00000101 with 2 groups ends at 101 + 100 - 1 = 00000200.
    return NumberText(start + GroupNumbers(xGroups) - 1);
}

qint64 GroupsBetween(const QString &xStart, const QString &xEnd)
{
    qint64 start = 0;
    qint64 end = 0;
    if (!NumberValue(xStart, start) || !NumberValue(xEnd, end) || end < start)
        return 0;
    // Division drops a partial group: 00000101 to 00000180 is 80 numbers, so 1.
    return (end - start + 1) / kGroupSize;
}

bool IsPeriodMonth(const QString &xYM)
{
    bool ok = false;
    const int month = xYM.mid(4, 2).toInt(&ok);
    return xYM.size() >= 6 && ok && month >= 1 && month <= 12 && month % 2 == 0;
}

QString PeriodFirstMonth(const QString &xPeriod)
{
    return YmAddMonths(xPeriod, -1);
}

namespace {

// The position sets the code: entry i belongs to code i + 1, so reordering changes both the lookup
// and the combo items.
const QStringList kTypeTexts { u"1.二聯式"_s, u"2.三聯式"_s, u"3.二聯式收銀機發票"_s, u"4.三聯式收銀機發票"_s,
    u"5.電子計算機發票"_s, u"6.免用統一發票"_s, u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s };

} // namespace

QString InvoiceTypeText(const QString &xCode)
{
    bool ok = false;
    const int code = xCode.trimmed().toInt(&ok);
    // The length test refuses "07" and "+7", which toInt would read as 7.
    return ok && xCode.trimmed().size() == 1 && code >= 1 && code <= 8 ? kTypeTexts[code - 1] : QString();
}

QStringList InvoiceTypeItems()
{
    QStringList items;
    for (int i = 0; i < kTypeTexts.size(); ++i)
        items.append(kTypeTexts[i] + u'\t' + QString::number(i + 1));
    return items;
}

bool SameTrack(const QString &xFirst, const QString &xLast, const QString &xUsed)
{
    QString track;
    for (const QString &number : { xFirst, xLast, xUsed }) {
        const QString part = number.left(2);
        // Blank parts are skipped and the first other part becomes the reference, so three blank
        // numbers agree.
        if (part.trimmed().isEmpty())
            continue;
        if (track.isEmpty())
            track = part;
        else if (part != track)
            return false;
    }
    return true;
}

} // namespace InvoiceTracks
