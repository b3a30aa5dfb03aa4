// Arithmetic on stored date texts ("YYYYMMDD", "YYYYMM") and clock times ("HHMM").
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// Adds n days ("D"), months ("M") or years ("Y"), either case, to a date value
// (double TDateTime, QDate, QDateTime) or a text ("YYYYMMDD", or "YYYYMM" for day 01).
// "yyyymmdd", or empty for an unreadable value, another part letter or a year outside 1..9999.
QN_CORE_EXPORT QString YmdAdd(const QVariant &value, const QString &part, int n);
// "YYYYMM" (or "YYYYMMDD") plus n months as "yyyymm".
QN_CORE_EXPORT QString YmAddMonths(const QString &ym, int n);
// Whole days from the first date to the second; an unreadable text counts as date value 0.
QN_CORE_EXPORT int YmdDaysBetween(const QString &fromYmd, const QString &toYmd);
// The last day of the date's month as "yyyymmdd".
QN_CORE_EXPORT QString YmdMonthEnd(const QString &ymd);
// [crossed midnight (bool), "HHMM"]: time plus (sign > 0) or minus (sign < 0) delta.
QN_CORE_EXPORT QVariantList AddHHNN(const QString &time, const QString &delta, int sign);
// Days of a month; 0 for a month outside 1..12.
QN_CORE_EXPORT int MonthDayCount(int year, int month);
