// Decimal values as SQL Server's numeric(p,s), decimal and money columns keep
// them, over the doubles the embedded database stores.
#pragma once
#include "qn_export.h"

namespace plat::db {

// The value rounded half away from zero (or truncated) at `scale` decimals
// (a negative scale rounds left of the point), as the double nearest that
// decimal: 0.1 + 0.2 at 6 decimals is the double of the literal 0.3. The
// double is read as the decimal it stands for: up to 15 significant digits
// when the kept decimals end within them, so float noise of a sum
// (0.7999999999999999) is no digit of its own and 2.675 rounds to 2.68;
// beyond 15 digits, the shortest decimal that reads back as the value.
QN_CORE_EXPORT double roundDecimal(double value, int scale, bool truncate = false);

// Whether a value already rounded to `scale` fits numeric(precision, scale):
// fewer than precision - scale digits before the point.
QN_CORE_EXPORT bool fitsNumeric(double rounded, int precision, int scale);

// SQL Server's message of error 8115 for a value beyond a numeric column's precision.
QN_CORE_EXPORT const char *numericOverflowMessage();

} // namespace plat::db
