/*
 * Calculates with dates kept as text by turning them into QDate, doing the step there and writing
 * eight digits back. For YmdAdd and YmdMonthEnd, dateOf reads the input and checkedYmd writes the
 * output; an invalid QDate carries a failure between them and ends as an empty string.
 * YmdDaysBetween subtracts date values directly, and AddHHNN works in minutes without a date.
 */
#include "core/DateArith.h"

#include "core/DateKinds.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QDate>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Unreadable text counts as 0, so a bad clock time or delta acts as "0000".
int readNum(const QString &text)
{
    int value = 0;
    return plat::tryStrToInt(plat::trim(text), value) ? value : 0;
}

// The date of a date value or of a "YYYYMMDD" / "YYYYMM" text; invalid when unreadable.
QDate dateOf(const QVariant &value)
{
    double date = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
        date = value.toDouble();
        break;
    case QMetaType::QDate:
        date = plat::toTDateTime(value.toDate());
        break;
    case QMetaType::QDateTime:
        date = plat::toTDateTime(value.toDateTime());
        break;
    default: {
        const QString text = value.toString();
        date = YmdToDate(text.size() == 6 ? text + u"01"_s : text);
        break;
    }
    }
    // The value 0 stands for no date, so a double of 0 is refused like an unreadable text.
    return date == 0 ? QDate() : plat::dateFromTDateTime(date);
}

bool supportedYear(qint64 year)
{
    return year >= 1 && year <= 9999;
}

QString checkedYmd(const QDate &date)
{
    if (!date.isValid() || !supportedYear(date.year()))
        return QString();
    return plat::formatZeroPad(date.year(), 4) + plat::formatZeroPad(date.month(), 2)
        + plat::formatZeroPad(date.day(), 2);
}

QDate addMonths(const QDate &date, int n)
{
    // December leaves remainder 0 and needs the correction below: January 2023 minus 1 month gives
    // 2023 * 12 + 1 - 1 = 24276, which divides to year 2023, month 0, and becomes December 2022.
    const qint64 t = qint64(date.year()) * 12 + date.month() + n;
    qint64 year = t / 12;
    qint64 month = t % 12;
    if (month == 0) {
        month = 12;
        --year;
    }
    if (!supportedYear(year) || month < 1)
        return QDate();
    int day = date.day();
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30)
        day = 30;
    // Shortens the day to fit: January 31 plus one month becomes February 28, or 29 in a leap
    // year.
    while (!QDate::isValid(int(year), int(month), day))
        --day;
    return QDate(int(year), int(month), day);
}

QDate addYears(const QDate &date, int n)
{
    const qint64 year = qint64(date.year()) + n;
    if (!supportedYear(year))
        return QDate();
    int day = date.day();
    // February 29 is the only date that can be missing from another year.
    if (date.month() == 2 && day == 29 && !QDate::isLeapYear(int(year)))
        day = 28;
    return QDate(int(year), date.month(), day);
}

// Minutes of a clock time "HHMM" read as a number and written with at least four digits.
int clockMinutes(const QString &time)
{
    // Padding makes "930" read as "0930", which is 9 * 60 + 30 = 570.
    const QString t = plat::formatZeroPad(readNum(time), 4);
    return readNum(t.mid(0, 2)) * 60 + readNum(t.mid(2, 2));
}

} // namespace

QString YmdAdd(const QVariant &value, const QString &part, int n)
{
    const QDate date = dateOf(value);
    if (!date.isValid())
        return QString();
    const QString p = part.toUpper();
    if (p == u"D"_s)
        return checkedYmd(date.addDays(n));
    if (p == u"M"_s)
        return checkedYmd(addMonths(date, n));
    if (p == u"Y"_s)
        return checkedYmd(addYears(date, n));
    return QString();
}

QString YmAddMonths(const QString &ym, int n)
{
    return YmdAdd(ym, u"M"_s, n).left(6);
}

int YmdDaysBetween(const QString &fromYmd, const QString &toYmd)
{
    return int(std::trunc(YmdToDate(toYmd) - YmdToDate(fromYmd)));
}

QString YmdMonthEnd(const QString &ymd)
{
    // Computed in the month itself, so December 9999 has an end too.
    const QDate date = dateOf(ymd);
    if (!date.isValid())
        return QString();
    return checkedYmd(QDate(date.year(), date.month(), date.daysInMonth()));
}

QVariantList AddHHNN(const QString &time, const QString &delta, int sign)
{
    const int s = sign > 0 ? 1 : (sign < 0 ? -1 : 0);
    // "2330" plus "0045" is 1410 + 45 = 1455, which wraps to 15 and gives "0015" with crossed set;
    // "0010" minus "0020" is -10, which wraps to 1430, "2350".
    int minutes = clockMinutes(time) + s * clockMinutes(delta);
    bool crossed = false;
    while (minutes < 0) {
        minutes += 1440;
        crossed = true;
    }
    while (minutes > 1440) {
        minutes -= 1440;
        crossed = true;
    }
    return { crossed, QString(plat::formatZeroPad(minutes / 60, 2) + plat::formatZeroPad(minutes % 60, 2)) };
}

int MonthDayCount(int year, int month)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // By this rule 1900 has 28 days in February and 2000 has 29.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        return 0;
    }
}
