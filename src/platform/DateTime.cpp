/*
 * Converts between Qt dates and TDateTime numbers, and formats the default texts. Invalid dates
 * become 0, the same number as the epoch itself, so they do not survive a round trip.
 */
#include "platform/DateTime.h"

#include <cmath>

namespace plat {

QDate tdateEpoch()
{
    return QDate(1899, 12, 30);
}

double toTDateTime(const QDate &date)
{
    return date.isValid() ? static_cast<double>(tdateEpoch().daysTo(date)) : 0.0;
}

double toTDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = toTDateTime(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

QDate dateFromTDateTime(double value)
{
    if (!std::isfinite(value))
        return QDate();
    const QDate date = tdateEpoch().addDays(static_cast<qint64>(std::trunc(value)));
    return date.year() >= 1 && date.year() <= 9999 ? date : QDate();
}

QDateTime fromTDateTime(double value)
{
    const QDate date = dateFromTDateTime(value);
    if (!date.isValid())
        return QDateTime();
    // The fraction's sign is dropped because it counts forward from midnight on either side of the
    // epoch: -1.25 is 1899-12-29 06:00.
    const double fraction = std::fabs(value - std::trunc(value));
    // A fraction that rounds up to 86400000 would be no valid time of day, so it stops at
    // 23:59:59.999.
    const int msecs = std::min(86399999, static_cast<int>(std::llround(fraction * 86400000.0)));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

} // namespace plat

namespace plat {
QString defaultDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString defaultDateTimeText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
} // namespace plat
