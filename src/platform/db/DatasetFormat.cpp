// Display patterns of numeric and date fields.
#include "platform/db/DatasetValues.h"

#include "platform/DateTime.h"
#include "platform/NumberText.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace plat::db::values {
namespace {

// Splits a pattern at ";" outside quoted literals.
QStringList sections(const QString &pattern)
{
    // The quotes stay in the sections because parseNumberPattern reads them again. An empty
    // pattern still gives one empty section.
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    out.append(current);
    return out;
}

// As an example, "#,##0.0#" gives intZeros 1, decimals 2, minDecimals 1 and thousands true.
struct NumberPattern {
    QString prefix, suffix;
    int intZeros = 0; // '0' before the decimal point
    int decimals = 0; // placeholders after it
    int minDecimals = 0; // up to the last '0' after it
    bool thousands = false;
    bool hasDigits = false;
};

NumberPattern parseNumberPattern(const QString &section)
{
    NumberPattern p;
    bool inDecimals = false;
    QChar quote;
    for (const QChar c : section) {
        // Only the same kind of quote closes a literal, so the other kind can stand inside it.
        // Literal text joins the prefix until the first placeholder or point, and the suffix from
        // then on.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (p.hasDigits ? p.suffix : p.prefix).append(c);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            p.hasDigits = true;
            if (inDecimals) {
                ++p.decimals;
                if (c == u'0')
                    p.minDecimals = p.decimals;
            } else if (c == u'0') {
                ++p.intZeros;
            }
        } else if (c == u'.' && !inDecimals) {
            // A point alone counts as digits, so the value is still shown. A second point is taken
            // as literal text.
            inDecimals = true;
            p.hasDigits = true;
        } else if (c == u',') {
            p.thousands = true;
        } else {
            (p.hasDigits ? p.suffix : p.prefix).append(c);
        }
    }
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before index 1 and index 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

QString applyNumberPattern(const NumberPattern &p, double magnitude, bool minus)
{
    // A pattern of literal text alone shows neither number nor minus sign.
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    const QString fixed = formatFixed(magnitude, p.decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString intPart = dot < 0 ? fixed : fixed.left(dot);
    QString frac = dot < 0 ? QString() : fixed.mid(dot + 1);
    // Zero is judged on the rounded text, so that -0.004 with two decimals shows as 0.00 without a
    // minus sign.
    bool zero = true;
    for (const QChar c : fixed)
        if (c >= u'1' && c <= u'9')
            zero = false;
    // Optional decimals lose their trailing zeros: 1.50 under "0.0#" becomes 1.5.
    while (frac.size() > p.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a '0' before the point a lone zero is dropped, so 0.5 under "#.00" shows as .50.
    if (intPart == u"0"_s && p.intZeros == 0)
        intPart.clear();
    while (intPart.size() < p.intZeros)
        intPart.prepend(u'0');
    // Grouping follows the padding, so padded zeros are grouped as well: 5 with four integer zeros
    // gives 0,005.
    if (p.thousands)
        intPart = groupThousands(intPart);
    // The sign stands before the prefix: -5 under "$0.00" gives -$5.00.
    QString out = (minus && !zero) ? u"-"_s : QString();
    out += p.prefix + intPart;
    if (!frac.isEmpty())
        out += u'.' + frac;
    return out + p.suffix;
}

} // namespace

QString formatFloat(const QString &pattern, double value)
{
    // Infinities and NaN have no digits to lay out, so they bypass the pattern.
    if (!std::isfinite(value))
        return floatToStr(value);
    const QStringList parts = sections(pattern);
    QString section = parts.value(0);
    bool minus = value < 0;
    // The second section shows the sign in its own way: -2.5 under "0.00;(0.00)" gives (2.50). If
    // it is missing or empty, the first section is used with a minus sign.
    if (value < 0 && parts.size() > 1 && !parts[1].isEmpty()) {
        section = parts[1];
        minus = false;
    } else if (value == 0 && parts.size() > 2 && !parts[2].isEmpty()) {
        section = parts[2];
    }
    return applyNumberPattern(parseNumberPattern(section), std::fabs(value), minus);
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells whether an 'm' means minutes or months: "hh:mm" gives 09:05, while in "mm/dd" it is
    // the month. Separators and quoted text leave the flag set.
    bool afterHour = false;
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            // A literal without its closing quote runs to the end of the pattern.
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : int(end) + 1;
            continue;
        }
        int run = 1;
        // Upper and lower case count as one run, so "Mm" is a run of two.
        while (i + run < n && pattern[i + run].toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case u'y':
            // Up to two letters give the year within its century, 2024 as 24; three or more give
            // four digits.
            out += run <= 2 ? formatZeroPad(d.year() % 100, 2) : formatZeroPad(d.year(), 4);
            break;
        case u'm':
            if (afterHour) {
                out += run >= 2 ? formatZeroPad(t.minute(), 2) : QString::number(t.minute());
            } else {
                out += run >= 2 ? formatZeroPad(d.month(), 2) : QString::number(d.month());
            }
            afterHour = false;
            i += run;
            continue;
        case u'd':
            out += run >= 2 ? formatZeroPad(d.day(), 2) : QString::number(d.day());
            break;
        case u'h':
            out += run >= 2 ? formatZeroPad(t.hour(), 2) : QString::number(t.hour());
            i += run;
            afterHour = true;
            continue;
        case u'n':
            out += run >= 2 ? formatZeroPad(t.minute(), 2) : QString::number(t.minute());
            break;
        case u's':
            out += run >= 2 ? formatZeroPad(t.second(), 2) : QString::number(t.second());
            break;
        case u'z':
            out += run >= 3 ? formatZeroPad(t.msec(), 3) : QString::number(t.msec());
            break;
        case u'c':
            // The time is left out at exact midnight, and the length of the run makes no
            // difference.
            out += t == QTime(0, 0) ? defaultDateText(d) : defaultDateTimeText(value);
            break;
        default:
            // Other characters are copied as they stand, skipping the reset below so that the
            // colon in "h:mm" does not turn minutes into months.
            out += pattern.mid(i, run);
            i += run;
            continue;
        }
        afterHour = false;
        i += run;
    }
    return out;
}

} // namespace plat::db::values
