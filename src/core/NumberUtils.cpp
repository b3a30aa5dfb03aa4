/*
 * Rounds and compares amounts, splits tax, spreads rounding differences over lines and adds packed
 * quantities. Doubles seldom hold a decimal half exactly, so values are pushed slightly away from
 * zero before plat::fixedValue cuts them to their decimals. WholeAmount builds on RoundDec, and
 * the document, line and tax figures build on WholeAmount. Packed quantities go to small units
 * through PackedToSmall, are summed there and come back through SmallToDouble. CalcTaxAmounts and
 * AddPackedQty turn conversion errors into zeros, whereas MoneyTextToFloat lets them reach the
 * caller.
 */
#include "core/NumberUtils.h"

#include "platform/Variants.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Numeric.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// [[noreturn]] lets the converters below end on this call without returning a value.
[[noreturn]] void cannotConvert(const QVariant &v, const char *target)
{
    throw plat::ConvertError(u"Could not convert variant of type (" + QString::fromLatin1(v.typeName())
        + u") into type (" + QString::fromLatin1(target) + u')');
}

// Variant conversions of the values the data sets and parameters carry: Empty
// gives 0 or an empty text, Null and other kinds raise, so that a missing value
// is never taken for a number.
QString varToText(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (plat::isIntegerValue(v))
        return QString::number(v.toLongLong());
    if (plat::isFloatValue(v))
        return plat::floatToStr(v.toDouble());
    cannotConvert(v, "String");
}

double varToFloat(const QVariant &v)
{
    if (!v.isValid())
        return 0;
    if (plat::isIntegerValue(v) || plat::isFloatValue(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return plat::strToFloat(v.toString());
    cannotConvert(v, "Double");
}

int varToInt(const QVariant &v)
{
    if (!v.isValid())
        return 0;
    if (plat::isIntegerValue(v))
        return int(v.toLongLong());
    // A text that is no whole number falls through to varToFloat, so "2.6" gives 3 and a text that
    // is no number raises there.
    if (v.typeId() == QMetaType::QString) {
        int i = 0;
        if (plat::tryStrToInt(v.toString(), i))
            return i;
    }
    return int(std::nearbyint(varToFloat(v))); // rounds halves to even, as the platform's Round
}

// The value nudged away from zero, formatted with n decimals and read back.
double roundTo(double x, int n)
{
    // 1.005 is stored slightly below the half; the nudge of 1e-9 lifts it over, so two decimals
    // give 1.01 instead of 1.00.
    return plat::fixedValue(NudgeAwayFromZero(x), n);
}

} // namespace

QVariant IfThenVar(bool flag, const QVariant &trueValue, const QVariant &falseValue)
{
    return flag ? trueValue : falseValue;
}

double RoundDec(int digits, double value)
{
    // The push is a thousandth of the last kept digit: for 2 digits it is 0.00001, which turns
    // 1.005 into 1.00501 and so into 1.01.
    const double d = std::pow(0.1, digits + 3);
    value = value > 0 ? value + d : value - d;
    return plat::fixedValue(value, digits);
}

double WholeAmount(double value)
{
    return RoundDec(0, value);
}

WholeFigures WholeDocument(double charged, double tax, double zeroRate, double exempt)
{
    WholeFigures f;
    f.total = WholeAmount(charged);
    f.tax = WholeAmount(tax);
    f.zeroRate = WholeAmount(zeroRate);
    f.exempt = WholeAmount(exempt);
    // Taken as the remainder, so it absorbs the rounding of the other parts: 21.6 charged with 0.6
    // tax and 10.5 exempt gives 22 - 1 - 11 = 10.
    f.taxable = f.total - f.tax - f.zeroRate - f.exempt;
    return f;
}

QList<double> SpreadToSum(QList<double> xWhole, const QList<double> &xExact, double xSum)
{
    double rest = xSum;
    for (double value : std::as_const(xWhole))
        rest -= value;
    // For whole figures 3, 3, 3 with shares of 3.33 and a sum of 10, one unit is left; the three
    // lines tie and the stable sort gives it to the first: 4, 3, 3.
    qint64 units = qint64(WholeAmount(rest));
    const int step = units > 0 ? 1 : -1;
    // Remainders compared at 1e-9, so that lines of equal shares tie whatever the float noise.
    const auto remainder = [&](qsizetype i) { return std::round((xExact[i] - xWhole[i]) * step * 1e9); };
    // The candidates are gathered anew on each pass, because a line that has reached 0 can give
    // nothing more. A candidate can move by at least one unit, so each pass shrinks the rest and
    // the loop ends.
    while (units != 0) {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < xWhole.size() && i < xExact.size(); ++i) {
            const double share = xExact[i];
            // The sign of the share decides on which side of 0 a line must stay. Lines beyond the
            // end of xExact are never candidates and keep their figure.
            if (std::fabs(share) > 1e-9 && (share > 0 ? xWhole[i] + step >= 0 : xWhole[i] + step <= 0))
                order << i;
        }
        if (order.isEmpty())
            break;
        std::stable_sort(order.begin(), order.end(),
            [&](qsizetype a, qsizetype b) { return remainder(a) > remainder(b); });
        // A rest of several rounds is dealt out a round's worth at once, never past 0.
        const qint64 round = std::max<qint64>(1, std::abs(units) / order.size());
        // With 7 units for two growing lines, the round is 3: both take 3, and the next pass gives
        // the last unit to the line then furthest below its share.
        for (qsizetype i : std::as_const(order)) {
            if (units == 0)
                break;
            qint64 take = std::min(round, std::abs(units));
            // Only a line moving towards 0 is capped, at its own size; one moving away from 0 has
            // no limit.
            if ((xExact[i] > 0) != (step > 0))
                take = std::min(take, qint64(std::fabs(xWhole[i])));
            xWhole[i] += double(step * take);
            units -= step * take;
        }
    }
    return xWhole;
}

void SpreadToSum(QList<QVariantList> &xLines, int xColumn, const QList<double> &xExact, double xSum)
{
    QList<double> whole;
    for (const QVariantList &line : std::as_const(xLines))
        whole << line[xColumn].toDouble();
    whole = SpreadToSum(whole, xExact, xSum);
    for (qsizetype i = 0; i < xLines.size(); ++i)
        xLines[i][xColumn] = whole[i];
}

double TaxWithin(double total)
{
    // The factor is 0.05 / 1.05, the part of the total that is tax: 210 gives 10, and 100 gives
    // 4.76, made whole as 5.
    return WholeAmount(total * 0.047619047619047619);
}

int CompareFloat(double a, double b)
{
    if (std::fabs(a - b) < 1e-8)
        return 0;
    return a > b ? 1 : -1;
}

int CompareFloat(double a, double b, int scale)
{
    // Both sides are rounded before comparing, so 0.001 and 0.004 are equal at scale 2 although
    // the other overload tells them apart.
    const double x = plat::db::roundDecimal(a, scale);
    const double y = plat::db::roundDecimal(b, scale);
    if (x == y)
        return 0;
    return x > y ? 1 : -1;
}

double MoneyTextToFloat(const QString &text)
{
    QString s = text;
    // The signs are removed wherever they stand, so "-$5" reads as -5, and a comma is never a
    // decimal mark: "1,5" reads as 15.
    s = plat::trim(s.remove(u'$'));
    s = plat::trim(s.remove(u','));
    if (s.isEmpty())
        return 0;
    return plat::strToFloat(s);
}

double NudgeAwayFromZero(double value)
{
    return value >= 0 ? value + 1e-9 : value - 1e-9;
}

void CalcTaxAmounts(const QVariantList &input, QVariantList &result)
{
    result = QVariantList { 0.0, 0.0, 0.0, 0.0 };
    if (input.size() < 8)
        return;
    // The result is assigned once, after every value has converted, so an error leaves the four
    // zeros set above and never a half-filled list.
    try {
        const QString currency = varToText(input[0]);
        const QString localCurrency = varToText(input[1]);
        const double rate = varToFloat(input[2]);
        const QString kind = varToText(input[3]);
        const int decimals = varToInt(input[5]);
        const double amount = varToFloat(input[7]);
        // A rate of -1 would make the divisor 0; dividing by 1 avoids that.
        const double divisor = 1 + rate == 0 ? 1 : 1 + rate;

        double tax = 0;
        // Kind "1" takes the tax out of the amount: 105 at 0.05 gives tax 5 and untaxed 100. Kind
        // "2" puts it on top: 100 gives tax 5 and stays 100.
        if (kind == u"1")
            tax = roundTo(amount / divisor * rate, decimals);
        else if (kind == u"2")
            tax = roundTo(amount * rate, decimals);
        double local = amount;
        double localTax = tax;
        if (currency != localCurrency) {
            // The exchange rate and local decimals are read only when the currencies differ.
            const int localDecimals = varToInt(input[6]);
            // The local tax is worked out from the converted, rounded amount and not by converting
            // the tax: 105 at an exchange rate of 30 gives 3150, of which 150 is tax and 3000
            // untaxed.
            local = roundTo(amount * varToFloat(input[4]), localDecimals);
            localTax = 0;
            if (kind == u"1")
                localTax = roundTo(local / divisor * rate, localDecimals);
            else if (kind == u"2")
                localTax = roundTo(local * rate, localDecimals);
        }
        // The untaxed part of an inclusive amount is the amount less the rounded tax.
        result = QVariantList { kind == u"1" ? amount - tax : amount, tax,
            kind == u"1" ? local - localTax : local, localTax };
    } catch (const std::exception &) {
        // Not reported: the result stays zero.
    }
}

double PackedToSmall(const QVariant &value, double f1, double f2)
{
    if (f1 == 0 || f2 == 0)
        return 0;
    QString text;
    if (value.typeId() == QMetaType::QString)
        text = value.toString();
    else if (plat::isIntegerValue(value) || plat::isFloatValue(value))
        text = plat::floatToStr(value.toDouble());
    if (text.isEmpty())
        return 0;
    try {
        double sign = 1;
        // The sign is taken off first because it covers both parts: with 24 small units to the big
        // one, "-5.012" is -(5 * 24 + 12) = -132.
        const int minus = int(text.indexOf(u'-'));
        if (minus >= 0) {
            text = text.mid(minus + 1);
            sign = -1;
        }
        const int dot = int(text.indexOf(u'.'));
        QString big = dot < 0 ? text : text.left(dot);
        if (big.isEmpty())
            big = u"0"_s;
        QString small = u"0"_s;
        // Number texts drop trailing zeros, so the decimals are padded back to three: 5.01 means
        // 10 small units and 5.1 means 100. Digits after the third are cut.
        if (dot >= 0 && dot + 1 < text.size())
            small = QString(text.mid(dot + 1) + u"000").left(3);
        return (plat::strToFloat(big) * f1 / f2 + plat::strToInt(small)) * sign;
    } catch (const std::exception &) {
        // A packed quantity that is no number is 0.
        return 0;
    }
}

double SmallToDouble(double smallUnits, double f1, double f2)
{
    if (f1 == 0 || f2 == 0)
        return 0;
    try {
        const double sign = smallUnits < 0 ? -1 : 1;
        const double units = std::fabs(smallUnits);
        // The whole big units are found by cutting the text at the point: 132 small units at 24 to
        // the big one give "5.5", so 5; the rest of 12 makes 5.012.
        QString whole = plat::floatToStr(units * f2 / f1);
        const int dot = int(whole.indexOf(u'.'));
        if (dot >= 0)
            whole.truncate(dot);
        if (whole.isEmpty())
            whole = u"0"_s;
        const double rest = std::nearbyint(units - plat::strToFloat(whole) * f1 / f2);
        // The rest has three digits to stand in, so a big unit may hold at most 1000 small ones
        // for the packed form to work.
        return plat::strToFloat(whole + u'.' + plat::formatZeroPad(qint64(rest), 3)) * sign;
    } catch (const plat::Error &e) {
        AppendProgramLog(u"SmallToDouble " + e.message());
        return 0;
    }
}

QVariant AddPackedQty(const QString &list, double f1, double f2, const QVariant &q1, const QVariant &q2)
{
    // Splitting an empty text would yield one empty item, which is no quantity.
    const QStringList items = list.isEmpty() ? QStringList() : list.split(u',');
    try {
        // Packed decimals can't be added directly: at 12 to the big unit, 1.010 + 1.005 is 22 + 17
        // = 39 small units, so 3.003, not 2.015.
        if (f1 != 0 && f2 != 0 && f1 != f2) {
            double sum = RoundDec(6, PackedToSmall(q1, f1, f2)) + RoundDec(6, PackedToSmall(q2, f1, f2));
            for (const QString &item : items)
                sum += RoundDec(6, PackedToSmall(item, f1, f2));
            return RoundDec(6, SmallToDouble(sum, f1, f2));
        }
        // This branch is stricter than the packed one: a text that is no number raises and makes
        // the whole answer 0, while PackedToSmall counts just that item as 0.
        double sum = RoundDec(6, varToFloat(q1)) + RoundDec(6, varToFloat(q2));
        for (const QString &item : items)
            sum += RoundDec(6, plat::strToFloat(item));
        return sum;
    } catch (const std::exception &) {
        // Quantities that are no numbers add up to 0, as the counters answer.
        return 0;
    }
}
