// The current date and time as the stored texts, read from the system clock.
#pragma once
#include "qn_export.h"

#include <QString>

QN_CORE_EXPORT QString NowYMD(); // "YYYYMMDD"
QN_CORE_EXPORT QString NowHM4(); // "hhnn"
QN_CORE_EXPORT QString NowHM5(); // "hh:nn"
QN_CORE_EXPORT QString NowHMS6(); // "hhnnss"
QN_CORE_EXPORT QString NowHMS8(); // "hh:nn:ss"
QN_CORE_EXPORT QString NowTimestamp(); // "YYYY-MM-DD hh:nn:ss.zzz"
