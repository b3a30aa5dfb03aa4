/*
 * Expands a format text with a list of variants, measuring either in UTF-16 units or in bytes of
 * the ANSI code page. One Formatter serves one call: run() copies the literal stretches,
 * conversion() parses a specifier, convert() turns its argument into text and pad() widens that.
 * They share the argument cursor m_next, so the order in which widths, precisions and values are
 * read matters. A missing argument or one of the wrong type ends the whole call with ConvertError,
 * and no partial text is returned.
 */
#include "platform/FormatText.h"

#include "platform/Variants.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <QMetaType>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace plat {
namespace {

// Locale settings of the traditional Chinese (Taiwan) systems served.
constexpr char16_t kThousandSeparator = u',';
const QString kCurrencyString = u"NT$"_s;
constexpr int kCurrencyDecimals = 2;

struct Spec {
    bool left = false;
    // -1 stands for no width; pad() then adds nothing, as no text is shorter than that.
    int width = -1;
    int precision = -1; // -1: not given
    QChar type;
};

bool isWideInteger(const QVariant &v)
{
    const int id = v.typeId();
    // The size of long differs between platforms, so it counts as wide only where it has 8 bytes.
    return id == QMetaType::LongLong || id == QMetaType::ULongLong
        || ((id == QMetaType::Long || id == QMetaType::ULong) && sizeof(long) == 8);
}

bool isUnsignedType(const QVariant &v)
{
    const int id = v.typeId();
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::ULong
        || id == QMetaType::UShort || id == QMetaType::UChar;
}

bool isFloatArg(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// The value's significant digits rounded to `digits` places, half away from zero
// on its 18-digit decimal form (as "%.*f" rounds); value = 0.d1d2... * 10^exponent.
struct Digits {
    // False for negative zero too, so a zero never shows a minus sign.
    bool negative = false;
    QByteArray text;
    int exponent = 0;
};

// Expects digits from 1 to 18, which the callers' clamping in floating() ensures: the decimal form
// below has 18 digits to give.
Digits significantDigits(double value, int digits)
{
    Digits d;
    d.negative = std::signbit(value) && value != 0.0;
    if (value == 0.0) {
        d.text = QByteArray(digits, '0');
        return d;
    }
    char buf[64];
    // 1234.5 prints as "1.23450000000000000e+03"; dropping the point leaves 18 digits, and the
    // exponent 3 becomes 4 because the value is read as 0.12345 * 10^4.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    const QByteArray raw(buf);
    const int e = raw.indexOf('e');
    QByteArray all;
    for (int i = 0; i < e; ++i)
        if (raw[i] != '.')
            all.append(raw[i]);
    d.exponent = raw.mid(e + 1).toInt() + 1;
    // The first dropped digit decides, and must be looked at before the truncation removes it.
    const bool up = all.size() > digits && all[digits] >= '5';
    all.truncate(digits);
    if (up) {
        int i = digits - 1;
        // Carries through trailing nines. 9.996 to 3 digits keeps "999" and rounds up to "000";
        // the carry runs off the front, giving "100" with the exponent raised from 1 to 2, which
        // is 10.0.
        while (i >= 0 && all[i] == '9') {
            all[i] = '0';
            --i;
        }
        if (i >= 0) {
            all[i] = static_cast<char>(all[i] + 1);
        } else {
            all.prepend('1');
            all.truncate(digits);
            ++d.exponent;
        }
    }
    d.text = all;
    return d;
}

QString exponentText(int exponent, bool plusSign, int minDigits)
{
    // The sign is kept apart from the digits so that zeros go between them: -5 with three digits
    // gives "-005".
    QString t = exponent < 0 ? u"-"_s : (plusSign ? u"+"_s : QString());
    QString n = QString::number(std::abs(exponent));
    if (n.size() < minDigits)
        n.prepend(QString(minDigits - n.size(), u'0'));
    return t + n;
}

QString specialFloat(double value)
{
    if (std::isnan(value))
        return u"NAN"_s;
    return value > 0 ? u"INF"_s : u"-INF"_s;
}

// "%e": d.ddd...E+ddd with `precision` digits in all.
QString formatExponent(double value, int precision)
{
    if (!std::isfinite(value))
        return specialFloat(value);
    const Digits d = significantDigits(value, precision);
    QString out = d.negative ? u"-"_s : QString();
    out += QLatin1Char(d.text[0]);
    if (precision > 1)
        out += u'.' + QString::fromLatin1(d.text.mid(1));
    // One less than in Digits, since the point now stands after the first digit: 1234.5 at
    // precision 6 gives "1.23450E+003".
    const int exponent = value == 0.0 ? 0 : d.exponent - 1;
    return out + u'E' + exponentText(exponent, true, 3);
}

// "%g": the shorter of fixed and scientific, trailing zeros removed.
QString formatGeneral(double value, int precision)
{
    if (!std::isfinite(value))
        return specialFloat(value);
    if (value == 0.0)
        return u"0"_s;
    Digits d = significantDigits(value, precision);
    // Stops at the latest on the first digit, which is not zero because zero itself has returned
    // above.
    while (d.text.endsWith('0'))
        d.text.chop(1);
    QString out = d.negative ? u"-"_s : QString();
    const QString digits = QString::fromLatin1(d.text);
    // 0.0001 has exponent -3 and stays fixed, while 0.00001 has -4 and becomes "1E-005". At
    // precision 15, 1e15 has exponent 16 and becomes "1E015".
    if (d.exponent > precision || d.exponent < -3) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        return out + u'E' + exponentText(d.exponent - 1, false, 3);
    }
    if (d.exponent > 0) {
        QString whole = digits.left(d.exponent);
        // Restores the whole-number zeros removed above: 1200 has digits "12" and exponent 4, so
        // two zeros return.
        if (whole.size() < d.exponent)
            whole += QString(d.exponent - whole.size(), u'0');
        out += whole;
        if (digits.size() > d.exponent)
            out += u'.' + digits.mid(d.exponent);
        return out;
    }
    return out + u"0." + QString(-d.exponent, u'0') + digits;
}

// "%n": fixed with thousand separators.
QString formatNumber(double value, int decimals)
{
    QString text = formatFixed(value, decimals);
    if (!std::isfinite(value))
        return text;
    const int start = text.startsWith(u'-') ? 1 : 0;
    int point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    // Works from right to left so that an insertion does not shift the places still to come.
    // Stopping at start keeps a comma from following the minus: "-123456.00" becomes
    // "-123,456.00", not "-,123,456.00".
    for (int i = point - 3; i > start; i -= 3)
        text.insert(i, kThousandSeparator);
    return text;
}

// "%m": the currency symbol in front, the minus sign before it.
QString formatMoney(double value, int decimals)
{
    QString number = formatNumber(value, decimals);
    // Moves the sign in front of the symbol: "-1,234.50" becomes "-NT$1,234.50".
    if (number.startsWith(u'-'))
        return u'-' + kCurrencyString + number.mid(1);
    return kCurrencyString + number;
}

QString zeroPadDigits(QString digits, int precision)
{
    if (digits.size() < precision)
        digits.prepend(QString(precision - digits.size(), u'0'));
    return digits;
}

// Keeps references to the format and the arguments, so it must not outlive them. The cursor is not
// reset by run(), so each object is good for one run.
class Formatter {
public:
    Formatter(const QString &fmt, const QVariantList &args, bool ansi)
        : m_fmt(fmt), m_args(args), m_ansi(ansi)
    {
    }

    QString run()
    {
        QString out;
        int i = 0;
        const int n = m_fmt.size();
        while (i < n) {
            const int pct = m_fmt.indexOf(u'%', i);
            if (pct < 0) {
                out += QStringView(m_fmt).mid(i);
                break;
            }
            out += QStringView(m_fmt).mid(i, pct - i);
            i = pct + 1;
            // "%%" gives one percent sign and takes no argument.
            if (i < n && m_fmt[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Moves i past the specifier, so the loop resumes at the first character after its
            // type letter.
            out += conversion(i);
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const
    {
        throw ConvertError(u"Format '" + m_fmt + u"' invalid or incompatible with argument");
    }

    const QVariant &nextArg()
    {
        if (m_next < 0 || m_next >= m_args.size())
            throw ConvertError(u"No argument for format '" + m_fmt + u'\'');
        // The step forward lets the next specifier without an index go on from here: after "%1:s",
        // a plain "%s" takes argument 2.
        return m_args[m_next++];
    }

    // Digits, or "*" taking an integer argument; -1 when neither is there.
    int number(int &i)
    {
        const int n = m_fmt.size();
        if (i < n && m_fmt[i] == u'*') {
            ++i;
            const QVariant &v = nextArg();
            if (!plat::isIntegerValue(v))
                invalid();
            return static_cast<int>(v.toLongLong());
        }
        // isDigit() also accepts digits of other scripts, hence the second test; the sum below
        // works on ASCII codes only.
        if (i >= n || !m_fmt[i].isDigit() || m_fmt[i].unicode() > 127)
            return -1;
        qint64 value = 0;
        while (i < n && m_fmt[i].isDigit() && m_fmt[i].unicode() <= 127) {
            value = value * 10 + (m_fmt[i].unicode() - u'0');
            // Checked at each digit, so a long run of digits raises before value can overflow;
            // 1000000 still passes.
            if (value > 1000000)
                invalid();
            ++i;
        }
        return static_cast<int>(value);
    }

    QString conversion(int &i)
    {
        const int n = m_fmt.size();
        Spec spec;
        if (i < n && m_fmt[i] == u'-') {
            spec.left = true;
            ++i;
        }
        // Whether this is a width or an argument index is known only once a colon follows. In
        // "%1:-8s" the 1 moves the cursor to argument 1, then the minus and the width 8 are read.
        int value = number(i);
        if (i < n && m_fmt[i] == u':') {
            ++i;
            // A colon without a number, as in "%:d", goes back to the first argument.
            m_next = value < 0 ? 0 : value;
            if (i < n && m_fmt[i] == u'-') {
                spec.left = true;
                ++i;
            }
            value = number(i);
        }
        spec.width = value;
        if (i < n && m_fmt[i] == u'.') {
            ++i;
            // "." alone means 0; a negative "*" value counts as not given
            const bool given
                = i < n && (m_fmt[i] == u'*' || (m_fmt[i].isDigit() && m_fmt[i].unicode() <= 127));
            spec.precision = given ? number(i) : 0;
            if (spec.precision < 0)
                spec.precision = -1;
        }
        if (i >= n)
            invalid();
        spec.type = m_fmt[i].toUpper();
        ++i;
        // Width and precision have been read by now, so "*" arguments come before the value:
        // "%*.*f" with 8, 2 and 3.14159 gives "3.14" behind four blanks.
        return pad(convert(spec), spec);
    }

    QString convert(const Spec &spec)
    {
        const char16_t type = spec.type.unicode();
        switch (type) {
        case u'D':
        case u'U':
        case u'X':
            return integer(spec, type);
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return floating(spec, type);
        case u'S':
            return text(spec);
        case u'P': {
            const QVariant &v = nextArg();
            if (v.typeId() != QMetaType::VoidStar)
                invalid();
            const auto address = reinterpret_cast<quintptr>(v.value<void *>());
            // Eight is a minimum; a longer address keeps all its digits.
            return zeroPadDigits(QString::number(quint64(address), 16).toUpper(), 8);
        }
        default:
            invalid();
        }
    }

    QString integer(const Spec &spec, char16_t type)
    {
        const QVariant &v = nextArg();
        if (!plat::isIntegerValue(v))
            invalid();
        const bool wide = isWideInteger(v);
        const bool unsignedType = isUnsignedType(v);
        const qint64 s = unsignedType ? 0 : v.toLongLong();
        // Unsigned values are read on their own path, since the upper half of their 64-bit range
        // does not fit in qint64.
        quint64 u = unsignedType ? v.toULongLong() : quint64(s);
        // Without this, -1 held as an int would print under "%x" as sixteen F's instead of
        // "FFFFFFFF".
        if (!wide && !unsignedType)
            u = quint32(qint32(s)); // a 32-bit value's two's complement
        if (type == u'D') {
            if (unsignedType)
                return zeroPadDigits(QString::number(u), spec.precision);
            return formatZeroPad(s, spec.precision);
        }
        const QString digits = type == u'U' ? QString::number(u) : QString::number(u, 16).toUpper();
        return zeroPadDigits(digits, spec.precision);
    }

    QString floating(const Spec &spec, char16_t type)
    {
        const QVariant &v = nextArg();
        // Integers are not converted: "%f" with the int 5 raises ConvertError.
        if (!isFloatArg(v))
            invalid();
        const double value = v.toDouble();
        const int p = spec.precision;
        switch (type) {
        case u'E':
            // A precision absent or above 18 falls back to 15, and 0 is lifted to 1, because
            // formatExponent reads the first digit unconditionally.
            return formatExponent(value, p < 0 || p > 18 ? 15 : qMax(p, 1));
        case u'G':
            return formatGeneral(value, p < 0 || p > 18 ? 15 : qMax(p, 1));
        case u'F':
            return formatFixed(value, p < 0 || p > 18 ? 2 : p);
        case u'N':
            return formatNumber(value, p < 0 || p > 18 ? 2 : p);
        default:
            return formatMoney(value, p < 0 || p > 18 ? kCurrencyDecimals : p);
        }
    }

    QString text(const Spec &spec)
    {
        const QVariant &v = nextArg();
        QString s;
        // Only text types pass; a number given to "%s" raises instead of being converted.
        switch (v.typeId()) {
        case QMetaType::QString:
            s = v.toString();
            break;
        case QMetaType::QChar:
            s = QString(v.toChar());
            break;
        case QMetaType::Char:
            s = codepage::fromAnsi(QByteArray(1, v.value<char>()));
            break;
        case QMetaType::QByteArray:
            s = codepage::fromAnsi(v.toByteArray());
            break;
        default:
            invalid();
        }
        // Precision is a maximum length in the unit of measure(), so the ANSI form cuts by bytes,
        // with copyBytes counting from 1.
        if (spec.precision >= 0 && measure(s) > spec.precision)
            s = m_ansi ? codepage::copyBytes(s, 1, spec.precision) : s.left(spec.precision);
        return s;
    }

    int measure(const QString &s) const { return m_ansi ? codepage::byteLength(s) : int(s.size()); }

    QString pad(const QString &s, const Spec &spec) const
    {
        const int len = measure(s);
        // A text as long as the width or longer is returned whole; width never cuts.
        if (spec.width <= len)
            return s;
        const QString blanks(spec.width - len, u' ');
        return spec.left ? s + blanks : blanks + s;
    }

    const QString &m_fmt;
    const QVariantList &m_args;
    const bool m_ansi;
    int m_next = 0;
};

} // namespace

QString format(const QString &fmt, const QVariantList &args)
{
    return Formatter(fmt, args, false).run();
}

QByteArray formatAnsi(const QString &fmt, const QVariantList &args)
{
    // Widths were counted in bytes before this conversion, so columns line up in the result: a
    // two-byte character under "%4s" gets two blanks, where format() would add three.
    return codepage::toAnsi(Formatter(fmt, args, true).run());
}

} // namespace plat
