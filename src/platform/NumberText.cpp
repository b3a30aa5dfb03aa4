/*
 * Turns doubles and integers into text and text back into numbers. Formatting a finite double
 * first reduces it to a string of significant digits and a decimal exponent, which the writers
 * then round and lay out as characters without further floating-point arithmetic. Parsing checks
 * the whole text against a fixed grammar before a value counts as good. The try functions report
 * failure by their result; the others build on them and either raise ConvertError or hand back a
 * default. No state is shared between calls.
 */
#include "platform/NumberText.h"

#include "platform/Errors.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace plat {
namespace {

// Zero is the empty digit string. Trailing zeros are stripped as well, so 1234.5 is digits "12345"
// with exponent 4, and 1000 is "1" with exponent 4.
struct Decimal {
    bool negative = false;
    QByteArray digits; // significant digits, no leading zeros
    int exponent = 0; // value = 0.d1d2d3... * 10^exponent
};

// The value's decimal form with `precision` significant digits, correctly rounded.
Decimal toDecimal(double value, int precision)
{
    Decimal d;
    // Minus zero counts as plain zero, so it never prints a sign.
    d.negative = std::signbit(value) && value != 0.0;
    if (value == 0.0)
        return d;
    // As "%.*e" writes it: the digits of the exact value, rounded half to even.
    char buf[64];
    // The absolute value keeps a sign out of the buffer, so buf[0] is the first digit. One digit
    // stands before the point, hence precision - 1 after it.
    const auto written = std::to_chars(
        buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1);
    const char *e = std::find(buf, written.ptr, 'e');
    d.digits.reserve(precision);
    d.digits.append(buf[0]);
    // With a precision of 1 there is no point and e directly follows the first digit.
    if (e - buf > 2)
        d.digits.append(buf + 2, e - buf - 2); // the digits after the point
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus has to be stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
    // Scientific form has one digit before the point, this form none: 1.2345e+03 becomes 0.12345 *
    // 10^4.
    d.exponent = exponent + 1;
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

} // namespace

namespace {

// The fixed text of a finite value, as formatFixed writes it.
void writeFixed(double value, int decimals, QVarLengthArray<char, 64> &out)
{
    if (decimals < 0)
        decimals = 0;
    // The digit string holds 18 significant digits, so the decimals are capped at the same number.
    if (decimals > 18)
        decimals = 18;
    Decimal d = toDecimal(value, 18);
    // Round the digit string at the wanted decimal place, half away from zero.
    const int keep = d.exponent + decimals;
    // keep is the number of digits that stay. For 0.125 with 2 decimals the digits are "125", the
    // exponent 0 and keep 2; the '5' at index 2 rounds up to "13", giving 0.13.
    if (keep < static_cast<int>(d.digits.size())) {
        // The value is below a tenth of the last place and cannot round up: 0.0006 with 2 decimals
        // has exponent -3 and keep -1.
        if (keep < 0) {
            d.digits.clear();
        } else {
            const bool up = d.digits[keep] >= '5';
            d.digits.truncate(keep);
            if (up) {
                int i = keep - 1;
                // Carries through nines: 9.996 with 2 decimals keeps "999", which turns to "000".
                while (i >= 0 && d.digits[i] == '9') {
                    d.digits[i] = '0';
                    --i;
                }
                if (i >= 0) {
                    d.digits[i] = static_cast<char>(d.digits[i] + 1);
                } else {
                    // The carry ran off the front, so a new leading 1 moves the point: "1000" with
                    // exponent 2 is 10.00. This also serves keep 0, where 0.006 with 2 decimals
                    // becomes 0.01.
                    d.digits.prepend('1');
                    ++d.exponent;
                }
            }
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    // A negative value that rounds to nothing prints without a sign: -0.001 with 2 decimals is
    // "0.00".
    if (d.digits.isEmpty())
        d.negative = false;

    // The whole part (at least "0"), then the decimals, cut or filled with zeros.
    if (d.negative)
        out.append('-');
    const qsizetype count = d.digits.size();
    const char *digits = d.digits.constData();
    if (d.exponent > 0) {
        out.append(digits, std::min<qsizetype>(d.exponent, count));
        // Puts back the stripped zeros of the whole part: 1000 is "1" with exponent 4, so three
        // zeros follow.
        for (qsizetype i = count; i < d.exponent; ++i)
            out.append('0');
    } else {
        out.append('0');
    }
    if (decimals > 0) {
        out.append('.');
        int written = 0;
        // A negative exponent counts the zeros between the point and the first digit: 0.05 has
        // exponent -1 and starts "0.0". The decimals limit also ends this loop when no digits are
        // left.
        for (int zero = d.exponent; zero < 0 && written < decimals; ++zero, ++written)
            out.append('0');
        for (qsizetype i = std::max(d.exponent, 0); i < count && written < decimals; ++i, ++written)
            out.append(digits[i]);
        for (; written < decimals; ++written)
            out.append('0');
    }
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QVarLengthArray<char, 64> out;
    writeFixed(value, decimals, out);
    return QString::fromLatin1(out.constData(), out.size());
}

// Rounds exactly as formatFixed does, because both use writeFixed. NaN and the infinities end in
// ConvertError, since strToFloat does not accept "NAN" or "INF".
double fixedValue(double value, int decimals)
{
    if (!std::isfinite(value))
        return strToFloat(formatFixed(value, decimals));
    QVarLengthArray<char, 64> out;
    writeFixed(value, decimals, out);
    const char *begin = out.constData(), *end = begin + out.size();
    double result = 0;
    // from_chars takes no plus sign and reads "-0.00" as minus zero, as strtod does.
    const auto read = std::from_chars(begin, end, result);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(result))
        return strToFloat(formatFixed(value, decimals));
    return result;
}

QString floatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Rounding to 15 digits hides binary noise: 0.1 + 0.2 gives "0.3".
    const Decimal d = toDecimal(value, 15);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QByteArray out = d.negative ? QByteArray("-") : QByteArray();
    const int sciExp = d.exponent - 1;
    // Fixed notation covers 0.0001 (exponent -3) up to 15 whole digits; 0.00001 becomes "1E-5" and
    // 10^15 becomes "1E15".
    if (d.exponent > 15 || d.exponent < -3) {
        out += d.digits.left(1);
        if (d.digits.size() > 1)
            out += '.' + d.digits.mid(1);
        out += 'E' + QByteArray::number(sciExp);
    } else if (d.exponent > 0) {
        QByteArray intPart = d.digits.left(d.exponent);
        while (intPart.size() < d.exponent)
            intPart.append('0');
        out += intPart;
        if (d.digits.size() > d.exponent)
            out += '.' + d.digits.mid(d.exponent);
    } else {
        out += "0." + QByteArray(-d.exponent, '0') + d.digits;
    }
    return QString::fromLatin1(out);
}

// The sign does not count towards digits: -5 with 3 digits is "-005". Longer numbers are not cut.
QString formatZeroPad(qint64 value, int digits)
{
    const bool negative = value < 0;
    // Magnitude via unsigned arithmetic so the lowest value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude);
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), u'0'));
    return negative ? u'-' + text : text;
}

// The grammar is checked by hand because strtod alone would also take "inf", "nan", hexadecimal
// and trailing text. "5." and ".5" pass, "." does not.
bool tryStrToFloat(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // sign? digits* ("." digits*)? (E sign? digits+)?, with at least one digit in the mantissa
    int i = 0;
    const int n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        ++i;
    int mantissaDigits = 0;
    // isDigit is also true for digits of other scripts; the limit of 128 leaves only ASCII ones.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    const QByteArray latin = t.toLatin1();
    value = std::strtod(latin.constData(), nullptr);
    // A text such as "1E999" fits the grammar but overflows to infinity and is refused here.
    return std::isfinite(value);
}

double strToFloat(const QString &text)
{
    double v = 0;
    if (!tryStrToFloat(text, v))
        throw ConvertError(u'\'' + text + u"' is not a valid floating point value");
    return v;
}

// On failure value is left untouched. Blanks after the number are refused, unlike in
// tryStrToFloat.
bool tryStrToInt64(const QString &text, qint64 &value)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Catches an empty text as well as a lone sign or a lone hexadecimal prefix.
    if (i >= n)
        return false;
    quint64 acc = 0;
    // The negative side reaches one further, so the lowest qint64 can be read.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Tests before multiplying, so acc cannot wrap. After 922337203685477580 a final 7 still
        // fits the positive limit, while an 8 is refused.
        if (acc > (limit - quint64(digit)) / quint64(base))
            return false;
        acc = acc * quint64(base) + quint64(digit);
    }
    value = negative ? qint64(quint64(0) - acc) : qint64(acc);
    return true;
}

bool tryStrToInt(const QString &text, int &value)
{
    qint64 v = 0;
    if (!tryStrToInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

qint64 strToInt64(const QString &text)
{
    qint64 v = 0;
    if (!tryStrToInt64(text, v))
        throw ConvertError(u'\'' + text + u"' is not a valid integer value");
    return v;
}

int strToInt(const QString &text)
{
    int v = 0;
    if (!tryStrToInt(text, v))
        throw ConvertError(u'\'' + text + u"' is not a valid integer value");
    return v;
}

// A number outside the int range gives def just as malformed text does.
int strToIntDef(const QString &text, int def)
{
    int v = 0;
    return tryStrToInt(text, v) ? v : def;
}

double strToFloatDef(const QString &text, double def)
{
    double v = 0;
    return tryStrToFloat(text, v) ? v : def;
}

} // namespace plat
