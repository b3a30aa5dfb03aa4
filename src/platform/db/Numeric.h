// Decimal values as SQL Server's numeric(p,s), decimal and money columns keep
// them, over the doubles the embedded database stores.
#pragma once
#include "qn_export.h"

#include <QtGlobal>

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

// A decimal number, exact: mantissa x 10^exponent. A default one is 0.
struct QN_CORE_EXPORT ExactDecimal {
    __int128 mantissa = 0;
    int exponent = 0;
    // The decimal a double stands for: its shortest digits (0.1 is 1 x 10^-1);
    // false for an infinity or NaN.
    static bool of(double value, ExactDecimal &out);
    static ExactDecimal ofInteger(qint64 value);
    // The double nearest the decimal.
    double toDouble() const;
    // this + other, this x other; false (this unchanged) beyond 38 digits.
    bool add(const ExactDecimal &other);
    bool multiply(const ExactDecimal &other);
    // this / divisor truncated toward zero at `scale` decimals (SQL Server's
    // decimal division); false beyond 38 digits.
    bool divideTruncated(qint64 divisor, int scale);
    // Decimals after the point (0 for an integer).
    int scale() const { return exponent < 0 ? -exponent : 0; }
};

// a + b and a x b computed on the decimals the doubles stand for, answered as
// the double nearest the exact result, as SQL Server's numeric arithmetic
// answers them: 0.1 + 0.2 is the double of 0.3, 1.1 x 1.1 that of 1.21.
QN_CORE_EXPORT double decimalSum(double a, double b);
QN_CORE_EXPORT double decimalProduct(double a, double b);

// SQL Server's message of error 8115 for a value beyond a numeric column's precision.
QN_CORE_EXPORT const char *numericOverflowMessage();

// SQL Server's message of error 8152 for a text beyond a column's length.
QN_CORE_EXPORT const char *textTruncatedMessage();

} // namespace plat::db
