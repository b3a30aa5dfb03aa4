/*
 * Holds the rules for a receivables bill as free functions that keep no state between calls: which
 * source kind a line may have, how labels and amounts follow from it, when payment falls due, and
 * how invoices are numbered and printed. Kinds are one-character codes, while pickers work with
 * their index, and the tables at the top tie the two together. Dates are YYYYMMDD text cut up by
 * position, so callers must pass them in full.
 */
#include "receivables/ClosingBill.h"

#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/TextUtils.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace ClosingBill {

namespace {

// Runs parallel to kCaptions, and the position is also the picker index. AllowedKindIndex() tests
// these positions by number, so index 4 must stay kind 5, 5 kind 6, 7 kind 8 and 8 kind 9.
const QStringList kKinds { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"A"_s };
const QStringList kCaptions { u"1:銷貨"_s, u"2:銷退"_s, u"3.營業日報"_s, u"4:資產出售"_s, u"5:預收待抵"_s,
    u"6:訂單"_s, u"7:維修"_s, u"8:還票"_s, u"9:其他"_s, u"A:專櫃對帳"_s };

// The index a refused pick falls back to: the previous kind's own item.
int backTo(const QString &xPrevious, bool xKeepPrepayment)
{
    // Without this, refusing index 4 for a previous kind 5 would lead straight back to index 4.
    if (xPrevious == u"5" && !xKeepPrepayment)
        return 0;
    const int index = IndexOfKind(xPrevious);
    if (index < 0 || xPrevious == u"6" || xPrevious == u"8" || xPrevious == u"A")
        return 0;
    return index;
}

} // namespace

// Caption and code are joined by a tab, as in "1:銷貨", tab, "1".
QStringList SourceKindItems()
{
    QStringList items;
    for (int i = 0; i < kKinds.size(); ++i)
        items << kCaptions[i] + u'\t' + kKinds[i];
    return items;
}

QString KindOfIndex(int xIndex)
{
    // An index out of range gives an empty text.
    return kKinds.value(xIndex);
}

int IndexOfKind(const QString &xKind)
{
    // Blanks and case do not matter, so "a " gives 9; an unknown kind gives -1.
    return int(kKinds.indexOf(xKind.trimmed().toUpper()));
}

// Corrects a pick that the bill's nature does not allow. With nature 66, previous kind 2 and pick
// 3, the index goes back to 1. Nature 64 is settled on its own and leaves early, because index 5,
// its default, is refused for the others.
int AllowedKindIndex(const QString &xNature, const QString &xPrevious, int xPicked)
{
    int index = xPicked;
    if (xNature == u"66" && index != 0 && index != 1) {
        if (xPrevious == u"1")
            index = 0;
        else if (xPrevious == u"2")
            index = 1;
    }
    if (xNature == u"64") {
        if (index != 5 && index != 8)
            index = xPrevious == u"9" ? 8 : 5;
        return index;
    }
    // This test must come before the one for index 4, since it can itself return 4: with previous
    // kind 5 and nature 61 the 4 stands, with another nature the next step turns it into 0.
    if (index == 5 || index == 7)
        index = backTo(xPrevious, true);
    if (index == 4 && xNature != u"61")
        index = backTo(xPrevious, false);
    return index;
}

bool SourceLineReadOnly(const QString &xKind, const QString &xNature)
{
    if (xKind == u"1" || xKind == u"2")
        return xNature == u"66";
    return xKind == u"5" || xKind == u"6" || xKind == u"7" || xKind == u"A";
}

bool NeedsLocalCurrency(const QString &xKind)
{
    return xKind == u"7" || xKind == u"A";
}

QString SourceTypeHint(const QString &xKind)
{
    if (xKind == u"1")
        return u"[F2]銷貨單資料查詢->[F3]銷貨單複選查詢"_s;
    if (xKind == u"2")
        return u"[F2]銷退單資料查詢->[F3]銷退單複選查詢"_s;
    if (xKind == u"4")
        return u"[F2]資產出售資料查詢"_s;
    if (xKind == u"6")
        return u"[F2]客戶訂單資料查詢"_s;
    if (xKind == u"5")
        return u"[F2]預收待抵資料查詢"_s;
    if (xKind == u"7")
        return u"[F2]維修單複選查詢"_s;
    if (xKind == u"A")
        return u"[F2]專櫃對帳單複選查詢"_s;
    return QString();
}

QString SourceNumberHint(const QString &xKind)
{
    return xKind == u"4" ? u"[F2]資產出售維護 "_s : QString();
}

QStringList TotalLabelPairs()
{
    return { u"原幣應收金額|原幣立帳金額"_s, u"原幣營業稅額|原幣立帳稅額"_s, u"原幣應收總計|原幣預收金額"_s,
        u"本幣應收金額|本幣立帳金額"_s, u"本幣營業稅額|本幣立帳稅額"_s, u"本幣應收總計|本幣預收金額"_s,
        u"原幣已收金額|原幣己沖金額"_s };
}

QString TotalLabel(int xIndex, const QString &xNature)
{
    // Each pair holds the usual label on the left and the one for nature 65 on the right. An index
    // out of range yields an empty label.
    const QStringList pair = TotalLabelPairs().value(xIndex).split(u'|');
    return pair.value(xNature == u"65" ? 1 : 0);
}

bool IsOwnLine(const QString &xFoundType, const QString &xFoundNumber, const QString &xFoundLine,
    const QString &xBillType, const QString &xBillNumber, const QString &xBillLine)
{
    return xFoundType.trimmed() == xBillType.trimmed() && xFoundNumber.trimmed() == xBillNumber.trimmed()
        && xFoundLine.trimmed() == xBillLine.trimmed();
}

double OrderAmount(const QString &xTaxKind, double xAmount, double xTax, double xRatio)
{
    // The tax is part of the base only for tax kind 1: 100 plus 5 tax at ratio 0.3 gives 31.5, for
    // other kinds 30.
    return xTaxKind == u"1" ? (xAmount + xTax) * xRatio : xAmount * xRatio;
}

namespace {

// "YYYYMM" + the day, moved back to the month's last day when the month is shorter.
QString dayOfMonth(const QString &xYearMonth, int xDay)
{
    // For "202302" and day 31 the last day is 28, which gives "20230228".
    const int last = MonthDayCount(xYearMonth.left(4).toInt(), xYearMonth.mid(4, 2).toInt());
    return xYearMonth + ZeroPad(2, qMin(xDay, last));
}

} // namespace

// Finds the next closing day on or after the date. With closing day 25, 20240125 stays in January
// and 20240126 moves to 20240225. An empty day or 0 means no closing day, and the date is returned
// as it came.
QString PaymentBaseDate(const QString &xDate, const QString &xDay)
{
    const QString day = xDay.trimmed();
    if (day.isEmpty() || day == u"0")
        return xDate;
    const int closing = day.toInt();
    const QString month
        = xDate.mid(6, 2).toInt() > closing ? YmdAdd(xDate, u"M"_s, 1).left(6) : xDate.left(6);
    return dayOfMonth(month, closing);
}

// Method 1 counts days; otherwise months are added and the date moves forward to the fixed day.
// From 20240120 with one month and day 10, the date is first 20240220; 20 is past 10, so the
// result is 20240310.
QString CashDate(const QString &xCollection, const QString &xMethod, int xDays, int xMonths, int xDayOfMonth)
{
    if (xMethod.trimmed() == u"1")
        return xDays != 0 ? YmdAdd(xCollection, u"D"_s, xDays) : xCollection;
    QString date = xMonths != 0 ? YmdAdd(xCollection, u"M"_s, xMonths) : xCollection;
    if (xDayOfMonth == 0)
        return date;
    if (date.mid(6, 2).toInt() > xDayOfMonth)
        date = YmdAdd(date, u"M"_s, 1);
    return dayOfMonth(date.left(6), xDayOfMonth);
}

QString NextInvoiceNo(const QString &xLast, const QString &xFirst)
{
    const QString last = xLast.trimmed();
    if (last.isEmpty())
        return xFirst.trimmed();
    // The two leading characters are kept and the eight digits counted up with their zeros:
    // AB00000009 becomes AB00000010.
    return last.left(2) + ZeroPad(8, last.mid(2, 8).toLongLong() + 1);
}

bool InvoiceKindAllowed(const QString &xInvoiceSystem, const QString &xKind)
{
    const QString system = xInvoiceSystem.trimmed().left(1);
    if (system == u"1")
        return xKind != u"A" && xKind != u"B" && xKind != u"C";
    // The length test is needed because the comparison is by text, where "12" would also lie
    // between "1" and "6".
    if (system == u"2")
        return !(xKind.size() == 1 && xKind >= u"1" && xKind <= u"6");
    return true;
}

QString RandomCode()
{
    // The upper bound is excluded, so the value is 0 to 9999, and 7 becomes "0007".
    return ZeroPad(4, QRandomGenerator::system()->bounded(10000));
}

std::pair<QString, QString> InvoicePrintCall(
    const QString &xKind, const QString &xType, const QString &xNumber)
{
    const QString key = xType.trimmed() + u'-' + xNumber.trimmed();
    if (xKind == u"7" || xKind == u"8")
        return { u"ACRPR80"_s, u"edTA001C="_s + key };
    // This report takes a range, so the same key is given as start and end to print just one bill.
    return { u"ACRPR15"_s, u"rgTA001C="_s + key + u',' + key };
}

} // namespace ClosingBill
