#include "platform/db/Numeric.h"

#include <charconv>
#include <cmath>

namespace plat::db {
namespace {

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
        if (p < r.ptr && *p == '+')
            ++p;
        std::from_chars(p, r.ptr, exponent);
    }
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
        if (std::fabs(scaled) < 4503599627370496.0 && std::round(scaled) / powersOfTen[scale] == value)
            return value;
    }
    Digits d = digitsOf(value, 0);
    bool cleaned = false;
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
    return result == 0 ? 0.0 : result;
}

bool fitsNumeric(double rounded, int precision, int scale)
{
    return std::fabs(rounded) < powerOfTen(precision - scale);
}

const char *numericOverflowMessage()
{
    return "Arithmetic overflow error converting numeric to data type numeric.";
}

} // namespace plat::db
