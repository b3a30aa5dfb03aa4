// Invoice numbers, groups and periods of the track and allocation tables: a
// number part is eight digits compared as text, a group is 50 numbers, a
// period is two months stored as its even second month "YYYYMM".
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

namespace InvoiceTracks {

inline constexpr int kGroupSize = 50;
inline constexpr qint64 kLastNumber = 99999999;

// A number as an eight-digit text with leading zeros; empty outside 0..99999999.
QN_CORE_EXPORT QString NumberText(qint64 xNumber);
// The value of an eight-digit number part; false when it is not a number.
QN_CORE_EXPORT bool NumberValue(const QString &xText, qint64 &xNumber);
// Count of numbers in g groups.
QN_CORE_EXPORT qint64 GroupNumbers(qint64 xGroups);
// The last number of g groups from a start: start + g x 50 - 1 in eight digits;
// empty when the start is not a number or the end passes 99999999.
QN_CORE_EXPORT QString GroupEnd(const QString &xStart, qint64 xGroups);
// The whole groups that fit from a start up to an end (both included), 0 when none.
QN_CORE_EXPORT qint64 GroupsBetween(const QString &xStart, const QString &xEnd);

// A period month is an even month of a "YYYYMM" text.
QN_CORE_EXPORT bool IsPeriodMonth(const QString &xYM);
// The first month of a period: the month before it.
QN_CORE_EXPORT QString PeriodFirstMonth(const QString &xPeriod);

// The text of an invoice type code "1" to "8" ("7.一般稅額電子發票"); empty for others.
QN_CORE_EXPORT QString InvoiceTypeText(const QString &xCode);
// The eight types as combo items "text<TAB>code".
QN_CORE_EXPORT QStringList InvoiceTypeItems();

// The track of three invoice numbers agrees: any two non-empty first-two-letter
// parts are equal.
QN_CORE_EXPORT bool SameTrack(const QString &xFirst, const QString &xLast, const QString &xUsed);

} // namespace InvoiceTracks
