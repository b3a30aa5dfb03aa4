// TDateTime values: days since 1899-12-30, the time of day as the fraction.
#pragma once
#include "qn_export.h"

#include <QDate>
#include <QDateTime>

namespace plat {

QN_CORE_EXPORT QDate tdateEpoch();
QN_CORE_EXPORT double toTDateTime(const QDate &date);
QN_CORE_EXPORT double toTDateTime(const QDateTime &dateTime);
// The date part of a TDateTime (its whole days); an invalid date for values outside 1..9999.
QN_CORE_EXPORT QDate dateFromTDateTime(double value);
QN_CORE_EXPORT QDateTime fromTDateTime(double value);

} // namespace plat

namespace plat {
// The platform's default date and date-time texts (short date, long time):
// "yyyy/MM/dd" and "yyyy/MM/dd hh:mm:ss".
QN_CORE_EXPORT QString defaultDateText(const QDate &date);
QN_CORE_EXPORT QString defaultDateTimeText(const QDateTime &dateTime);
} // namespace plat
