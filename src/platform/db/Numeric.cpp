/*
 * Does decimal arithmetic on values held as binary doubles by going through their decimal digits.
 * digitsOf prints a double and splits the text into digits and an exponent; roundDecimal cuts or
 * rounds that digit string and parses it back, while ExactDecimal packs it into a 128-bit integer
 * mantissa with a power of ten. decimalSum and decimalProduct convert both operands, compute
 * exactly and convert back, falling to plain double arithmetic when an operand or the result
 * cannot be held.
 */
#include "platform/db/Numeric.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace plat::db {
namespace {

// 10^22 is the largest power of ten a double holds exactly, so multiplying or dividing by an entry
// rounds just once.
constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

double powerOfTen(int n)
{
    return n >= 0 && n <= 22 ? powersOfTen[n] : std::pow(10.0, n);
}

// A double as decimal digits: value = 0.d1d2...dn x 10^exponent, no trailing zeros.
struct Digits {
    bool negative = false;
    char digits[32] = {};
    int count = 0;
    int exponent = 0;
};

// The shortest digits that read back as the value (significant 0), or the
// value rounded to that many significant digits.
Digits digitsOf(double value, int significant)
{
    char text[64];
    const std::to_chars_result r = significant > 0
        ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, significant - 1)
        : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    Digits d;
    const char *p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p != '.' && d.count < int(sizeof d.digits))
            d.digits[d.count++] = *p;
    }
    int exponent = 0;
    if (p < r.ptr) {
        ++p;
        // std::from_chars accepts no leading plus sign, so the one in "e+03" is skipped first.
        if (p < r.ptr && *p == '+')
            ++p;
        std::from_chars(p, r.ptr, exponent);
    }
    // The text has one digit before the point, the struct none: 2.675 prints as 2.675e+00 and
    // becomes digits 2675 with exponent 1.
    d.exponent = exponent + 1;
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

} // namespace

double roundDecimal(double value, int scale, bool truncate)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // Most values already are the double of a decimal with that many decimals.
    if (scale >= 0 && scale <= 22) {
        const double scaled = value * powersOfTen[scale];
        // The limit is 2^52: from there on a double has no fractional bits, and std::round would
        // prove nothing.
        if (std::fabs(scaled) < 4503599627370496.0 && std::round(scaled) / powersOfTen[scale] == value)
            return value;
    }
    Digits d = digitsOf(value, 0);
    bool cleaned = false;
    // 0.7999999999999999 at scale 6 has 16 digits and exponent 0; read again at 15 digits it is
    // the single digit 8. Rounding can also raise the exponent, so keep is computed after this.
    if (d.count > 15 && d.exponent + scale <= 15) {
        d = digitsOf(value, 15);
        cleaned = true;
    }
    const int keep = d.exponent + scale; // digits left of the rounding position
    char text[48];
    int n = 0;
    if (d.negative)
        text[n++] = '-';
    const int mantissa = n;
    int exponent = -scale;
    if (keep >= d.count) {
        if (!cleaned)
            return value;
        for (int i = 0; i < d.count; ++i)
            text[n++] = d.digits[i];
        exponent = d.exponent - d.count;
    } else {
        // With keep 0 the first digit alone decides: 0.5 at scale 0 keeps no digit yet rounds up
        // to 1. With a negative keep the value is below a tenth of the rounding unit and ends as
        // 0.
        const bool up = !truncate && keep >= 0 && d.digits[keep] >= '5';
        for (int i = 0; i < keep; ++i)
            text[n++] = d.digits[i];
        if (up) {
            int i = n - 1;
            for (; i >= mantissa && text[i] == '9'; --i)
                text[i] = '0';
            if (i >= mantissa) {
                ++text[i];
            } else {
                // No kept digit could absorb the carry, so a 1 goes in front: 9.99 at scale 1
                // keeps 99, turns it into 00, then 100, read as 100e-1.
                for (int k = n; k > mantissa; --k)
                    text[k] = text[k - 1];
                text[mantissa] = '1';
                ++n;
            }
        }
        if (n == mantissa)
            return 0.0;
    }
    text[n++] = 'e';
    n = int(std::to_chars(text + n, text + sizeof text, exponent).ptr - text);
    double result = 0;
    std::from_chars(text, text + n, result);
    // Negative zero compares equal to 0, so it leaves here as plain 0.
    return result == 0 ? 0.0 : result;
}

namespace {

using Wide = __int128;

// 10^0 .. 10^38
const Wide *wideTens()
{
    // Built once, on the first call. 10^38 is the largest power of ten a signed 128-bit integer
    // holds, which sets the digit limits used below.
    static const auto table = [] {
        struct Table {
            Wide v[39];
        } t {};
        t.v[0] = 1;
        for (int i = 1; i < 39; ++i)
            t.v[i] = t.v[i - 1] * 10;
        return t;
    }();
    return table.v;
}

Wide wideAbs(Wide v)
{
    return v < 0 ? -v : v;
}

// Decimal digits of |v| (1 for 0).
int wideDigits(Wide v)
{
    const Wide a = wideAbs(v);
    const Wide *tens = wideTens();
    int n = 1;
    while (n < 39 && a >= tens[n])
        ++n;
    return n;
}

// Keeps the mantissa as short as possible (1200 x 10^0 becomes 12 x 10^2), which leaves later sums
// and products more room below the digit limits. Zero is handled apart because the loop would
// never end on it.
void dropTrailingZeros(ExactDecimal &d)
{
    if (d.mantissa == 0) {
        d.exponent = 0;
        return;
    }
    while (d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        ++d.exponent;
    }
}

} // namespace

bool ExactDecimal::of(double value, ExactDecimal &out)
{
    if (!std::isfinite(value))
        return false;
    out = ExactDecimal();
    if (value == 0)
        return true;
    const Digits d = digitsOf(value, 0);
    Wide m = 0;
    for (int i = 0; i < d.count; ++i)
        m = m * 10 + (d.digits[i] - '0');
    out.mantissa = d.negative ? -m : m;
    // The digits are now read as an integer, so the exponent drops by their count: 1500 gives
    // digits 15 with exponent 4, hence 15 x 10^2.
    out.exponent = d.exponent - d.count;
    dropTrailingZeros(out);
    return true;
}

ExactDecimal ExactDecimal::ofInteger(qint64 value)
{
    ExactDecimal d;
    d.mantissa = value;
    dropTrailingZeros(d);
    return d;
}

// Writes the mantissa and exponent as text and lets std::from_chars round once. Beyond the range
// of a double the answer is a signed infinity for a positive exponent and 0 otherwise.
double ExactDecimal::toDouble() const
{
    if (mantissa == 0)
        return 0.0;
    char text[64];
    char digits[48];
    int n = 0;
    for (Wide a = wideAbs(mantissa); a > 0; a /= 10)
        digits[n++] = char('0' + int(a % 10));
    int k = 0;
    if (mantissa < 0)
        text[k++] = '-';
    while (n > 0)
        text[k++] = digits[--n];
    text[k++] = 'e';
    k = int(std::to_chars(text + k, text + sizeof text, exponent).ptr - text);
    double result = 0;
    const std::from_chars_result r = std::from_chars(text, text + k, result);
    if (r.ec == std::errc::result_out_of_range)
        return exponent > 0 ? (mantissa < 0 ? -HUGE_VAL : HUGE_VAL) : 0.0;
    return result;
}

bool ExactDecimal::add(const ExactDecimal &other)
{
    if (other.mantissa == 0)
        return true;
    if (mantissa == 0) {
        *this = other;
        return true;
    }
    ExactDecimal high = *this, low = other;
    if (high.exponent < low.exponent)
        std::swap(high, low);
    // The operand with the higher exponent is scaled down to the lower one: 1.5 + 0.25 becomes 150
    // + 25 at 10^-2, so 175 x 10^-2. Both terms stay below 10^37, so their sum cannot overflow.
    const int shift = high.exponent - low.exponent;
    if (shift > 37 || wideDigits(high.mantissa) + shift > 37 || wideDigits(low.mantissa) > 37)
        return false;
    ExactDecimal sum;
    sum.mantissa = high.mantissa * wideTens()[shift] + low.mantissa;
    sum.exponent = low.exponent;
    dropTrailingZeros(sum);
    *this = sum;
    return true;
}

bool ExactDecimal::multiply(const ExactDecimal &other)
{
    if (mantissa == 0 || other.mantissa == 0) {
        *this = ExactDecimal();
        return true;
    }
    // Factors of m and n digits give at most m + n digits, so 38 in total still fits the 128-bit
    // mantissa.
    if (wideDigits(mantissa) + wideDigits(other.mantissa) > 38)
        return false;
    ExactDecimal product;
    product.mantissa = mantissa * other.mantissa;
    product.exponent = exponent + other.exponent;
    dropTrailingZeros(product);
    *this = product;
    return true;
}

bool ExactDecimal::divideTruncated(qint64 divisor, int scale)
{
    if (divisor == 0)
        return false;
    // mantissa x 10^(exponent + scale) / divisor, as an integer of 10^-scale
    const int shift = exponent + scale;
    Wide numerator = mantissa;
    if (shift >= 0) {
        if (shift > 37 || wideDigits(mantissa) + shift > 38)
            return false;
        // 10 / 3 at scale 2: 1 x 10^1 has shift 3, 1000 / 3 is 333, and the result is 333 x 10^-2.
        numerator *= wideTens()[shift];
    } else {
        // Digits below the wanted scale are dropped before the division; truncating twice gives
        // the same integer as truncating once. Past 38 places the table ends and nothing would
        // remain anyway.
        numerator = -shift > 38 ? 0 : numerator / wideTens()[-shift];
    }
    ExactDecimal quotient;
    quotient.mantissa = numerator / divisor;
    quotient.exponent = -scale;
    dropTrailingZeros(quotient);
    *this = quotient;
    return true;
}

double decimalSum(double a, double b)
{
    ExactDecimal x, y;
    if (!ExactDecimal::of(a, x) || !ExactDecimal::of(b, y) || !x.add(y))
        return a + b;
    return x.toDouble();
}

double decimalProduct(double a, double b)
{
    ExactDecimal x, y;
    if (!ExactDecimal::of(a, x) || !ExactDecimal::of(b, y) || !x.multiply(y))
        return a * b;
    return x.toDouble();
}

bool fitsNumeric(double rounded, int precision, int scale)
{
    // numeric(5,2) leaves three digits before the point, so 999.99 fits and 1000 does not.
    // Infinities and NaN fail the comparison.
    return std::fabs(rounded) < powerOfTen(precision - scale);
}

const char *numericOverflowMessage()
{
    return "Arithmetic overflow error converting numeric to data type numeric.";
}

const char *textTruncatedMessage()
{
    return "String or binary data would be truncated.";
}

} // namespace plat::db
