// Date counters: "CALENDAR" (a date moved by working days of a company
// calendar) and "PaymentDay" (the four dates of a bill's payment terms).
#include "counters/CounterModule.h"

#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The day count of "CALENDAR": numbers as they are, texts read as numbers, anything else 0.
double dayCount(const QVariant &xNum)
{
    // Numeric types are converted directly. Every other type goes through its text, where an empty
    // or unreadable text also counts 0, so the caller can't tell a missing count from a real zero.
    switch (xNum.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return xNum.toDouble();
    default:
        break;
    }
    try {
        const QString text = counters::variantText(xNum);
        return text.isEmpty() ? 0 : plat::strToFloatDef(text, 0);
    } catch (const std::exception &) {
        return 0; // a value without a text counts 0
    }
}

QString firstOfNextMonth(const QString &date)
{
    // The day is set to 01 before the month is added, so a day such as 31 never meets a shorter
    // month: 20240131 becomes 20240101, then 20240201.
    return YmdAdd(QString(date.left(6) + u"01"_s), u"M"_s, 1);
}

// The date of one payment term: days after the date (kind "1"), or months after
// it on a closing day; a day past the month's end becomes the month's last day.
QString PayTermDate(
    const QString &xKind, const QString &xDate, const QString &xDay, const QString &xMonths, int xDays)
{
    QString result = xDate;
    try {
        if (xKind == u"1"_s) {
            result = YmdAdd(xDate, u"D"_s, xDays);
        } else {
            // Padding to two digits lets the text comparison below order days as numbers do: "05"
            // sorts before "12", while a bare "5" would not.
            const QString closingDay = xDay.isEmpty() ? QString() : ZeroPad(2, plat::strToInt(xDay));
            const int months = plat::strToIntDef(xMonths, 0);
            const QString day = xDay.isEmpty() ? xDate.mid(6, 2) : ZeroPad(2, plat::strToIntDef(xDay, 1));
            // A date past the closing day falls into the next period and gets one extra month.
            // With closing day 20 and 1 month, 20240115 gives 20240220, but 20240125 gives
            // 20240320. A date on the closing day itself still belongs to the current period.
            if (!xDay.isEmpty() && xDate.mid(6, 2) > closingDay)
                result = YmdAdd(QString(xDate.left(6) + u"01"_s), u"M"_s, months + 1).left(6) + day;
            else
                result = YmdAdd(QString(xDate.left(6) + u"01"_s), u"M"_s, months).left(6) + day;
        }
    } catch (const std::exception &) {
        return result; // the date reached so far
    }
    // The day was appended without regard to the month's length, so 20240231 can arise here. The
    // first of the next month, 20240301, less one day gives 20240229.
    if (!IsValidYmdParts(result))
        result = YmdAdd(firstOfNextMonth(result), u"D"_s, -1);
    return result;
}

} // namespace

QVariant TdmCounter::Calendar(
    const QString &xKind, const QString &xDate, const QVariant &xNum, const QString &, const QString &xRL)
{
    QString result = xDate;
    if (plat::trim(xDate).isEmpty())
        return result;
    const double count = dayCount(xNum);
    // A zero count with "L" returns the date as it is, even on a day off. Without "L", a zero
    // count still moves it to a working day.
    if (count == 0 && xRL == u"L"_s)
        return result;
    try {
        // The first working day on or after the date.
        QString start = xDate;
        // Only rows with MP006 of at least 1 hold the start back; a day with a smaller share is
        // accepted as a start. The text is set once, and the loop only changes the parameters.
        counters::setTextQuery(qryCounter,
            { u" Select MP004 from $$CMSMP CMSMP "_s,
                u"  Where MP001=:MP001 and MP002=:MP002 and MP004=:MP004 and MP006>=1 "_s });
        for (;;) {
            qryCounter.close();
            qryCounter.paramByName(u"MP001"_s).setAsString(xKind);
            qryCounter.paramByName(u"MP002"_s).setAsString(start.left(4));
            qryCounter.paramByName(u"MP004"_s).setAsString(start);
            qryCounter.open();
            qryCounter.first();
            const bool off = !qryCounter.isEmpty();
            qryCounter.close();
            if (!off)
                break;
            start = YmdAdd(start, u"D"_s, 1);
        }
        if (count == 0)
            return start;

        // Truncation drops the fraction toward zero, so 2.7 moves 2 days and -2.7 moves -2.
        const int days = int(std::trunc(count));
        QString end = YmdAdd(start, u"D"_s, days);
        // Kept before the swap below, so the walk continues from the estimate, and a later
        // exception still returns it instead of the original date.
        result = end;
        if (end.isEmpty())
            return result;
        // For a backward count the estimate lies before the start; the range query needs the
        // earlier date first.
        if (count < 0)
            std::swap(start, end);
        // The days off inside the calendar-day estimate, each walked past again.
        counters::setTextQuery(qryCounter,
            { u" Select SUM(MP006) AS MP006 from $$CMSMP CMSMP "_s,
                u"  Where MP001=:MP001 and MP004>=:MP004A and MP004<=:MP004B "_s });
        qryCounter.paramByName(u"MP001"_s).setAsString(xKind);
        qryCounter.paramByName(u"MP004A"_s).setAsString(start);
        qryCounter.paramByName(u"MP004B"_s).setAsString(end);
        qryCounter.open();
        qryCounter.first();
        double left = qryCounter.isEmpty() ? 0 : counters::fieldNumber(qryCounter, u"MP006"_s);
        qryCounter.close();
        if (left == 0)
            return result;
        counters::setTextQuery(qryCounter,
            { u" Select MP006 from $$CMSMP CMSMP "_s, u"  Where MP001=:MP001 and MP004=:MP004 "_s });
        // Each day walked pays back only its working part, so a full day off pays nothing and is
        // passed over. From Friday 20240105 with count 3 and the weekend off, the estimate is
        // 20240108 and left is 2; the 9th and 10th pay 1 each, giving 20240110.
        while (CompareFloat(left, 0) > 0) {
            const QString next = YmdAdd(result, u"D"_s, count > 0 ? 1 : -1);
            if (next.isEmpty())
                break;
            result = next;
            qryCounter.close();
            qryCounter.paramByName(u"MP001"_s).setAsString(xKind);
            qryCounter.paramByName(u"MP004"_s).setAsString(result);
            qryCounter.open();
            qryCounter.first();
            const double share = qryCounter.isEmpty() ? 0 : counters::fieldNumber(qryCounter, u"MP006"_s);
            qryCounter.close();
            left -= 1 - share;
        }
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[10934] "_s + plat::errorText(e));
    }
    return result;
}

QVariant TdmCounter::PaymentDay(const QVariant &xValue)
{
    const QVariantList empty { QString(), QString(), QString(), QString() };
    if (!counters::isArray(xValue))
        return empty;
    const QVariantList values = xValue.toList();
    // Five values ask for the collection date alone; fifteen ask for all four dates.
    const bool full = values.size() == 15;
    if (!full && values.size() != 5)
        return empty;

    // Always fifteen slots, so with five values the flags at 13 and 14 read as empty texts rather
    // than out of range.
    QStringList text(15);
    int number[15] = {};
    try {
        for (qsizetype i = 0; i < values.size(); ++i) {
            // These positions hold day counts and go to number; the rest go to text under the same
            // index.
            if (i == 2 || i == 6 || i == 11 || i == 12)
                number[i] = int(std::lround(counters::variantNumber(values.at(i))));
            else
                text[i] = counters::variantText(values.at(i));
        }
    } catch (const std::exception &) {
        // Values that are no dates or numbers give the empty answer, as for missing ones.
        return empty;
    }
    QString base = text[0];
    if (!IsValidYmdParts(base))
        return empty;

    try {
        // With five values the flag is empty, so the term always counts from the first of the next
        // month.
        if (text[13] != u"1"_s)
            base = firstOfNextMonth(base);
        QString collection = PayTermDate(text[1], base, text[4], text[3], number[2]);
        QString secondBase = collection; // the second term counts from the unmoved date
        // A zero count without "L" adds no days and only moves the date to the first working day
        // on or after it, in calendar "2".
        collection = Calendar(u"2"_s, collection, 0, QString(), QString()).toString();
        if (text[14] != u"1"_s)
            secondBase = firstOfNextMonth(secondBase);
        if (!full)
            return QVariantList { collection, QString(), QString(), QString() };

        QString cashing = PayTermDate(text[5], secondBase, text[8], text[7], number[6]);
        cashing = Calendar(u"2"_s, cashing, 0, QString(), QString()).toString();
        QString discountCollection = collection, discountCashing = cashing;
        // With "N" both discount dates equal the normal ones. Otherwise just one is brought
        // forward: collection by number[11] days for "1", else cashing by number[12]. These are
        // calendar days, and the result is not moved to a working day again.
        if (text[9] != u"N"_s) {
            if (text[10] == u"1"_s) {
                discountCollection = YmdAdd(collection, u"D"_s, -number[11]);
                if (discountCollection.isEmpty())
                    discountCollection = collection;
            } else {
                discountCashing = YmdAdd(cashing, u"D"_s, -number[12]);
                if (discountCashing.isEmpty())
                    discountCashing = cashing;
            }
        }
        return QVariantList { collection, cashing, discountCollection, discountCashing };
    } catch (const std::exception &e) {
        WriteToAlertFile(u"CounterS"_s, u"PAYMENTDAY-"_s + plat::errorText(e));
        return false;
    }
}
