// Number routines of the utility library: rounding, comparison, money text,
// the tax split of an amount and packed big-and-small unit quantities.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// A copy of trueValue when flag, else of falseValue.
QN_CORE_EXPORT QVariant IfThenVar(bool flag, const QVariant &trueValue, const QVariant &falseValue);
// value rounded to digits decimals, halves away from zero. Note the order: digits first.
QN_CORE_EXPORT double RoundDec(int digits, double value);
// An amount as a voucher, an upload or a printed proof carries it: a whole number, halves
// away from zero (10.5 gives 11, -0.5 gives -1). A document's total and its parts are
// made whole together by WholeDocument.
QN_CORE_EXPORT double WholeAmount(double value);
// The whole figures of a document, one rule for every output that carries them: the
// total is the charged total (every kind of sales and the tax) rounded once, the tax
// rounded on its own, zero-rate and exempt sales each rounded on their own, and the
// taxable sales what is left; so sales + tax = total whatever the fractions (charged
// 30.75 + 1.54 gives 30 + 2 = 32, not 31 + 2). Halves go away from zero (-10.5 gives -11).
struct WholeFigures {
    double taxable = 0;
    double zeroRate = 0;
    double exempt = 0;
    double tax = 0;
    double total = 0;
    // The sales of every kind: total - tax.
    double sales() const { return taxable + zeroRate + exempt; }
};
QN_CORE_EXPORT WholeFigures WholeDocument(double charged, double tax, double zeroRate = 0, double exempt = 0);
// The whole figures of a document's lines made to sum to the document's whole figure xSum.
// Each line starts from its own whole figure xWhole[i], its exact share xExact[i] rounded
// by the line's own rule; what that leaves of xSum (rounded to a whole number) is spread
// one unit at a time, first to the lines whose figure lies furthest below their share
// (above it when the lines come to more than xSum), the earlier line first among equals.
// A line of share 0 takes nothing and no line passes 0, so no line of a positive document
// turns negative. While the rest does not exceed the lines that can take it, each line
// stays within 1 of its share; a larger rest goes round again; what no line can take is
// left over.
QN_CORE_EXPORT QList<double> SpreadToSum(QList<double> xWhole, const QList<double> &xExact, double xSum);
// The same over the column xColumn of xLines, whose values are the lines' own whole figures.
QN_CORE_EXPORT void SpreadToSum(
    QList<QVariantList> &xLines, int xColumn, const QList<double> &xExact, double xSum);
// The 5 % tax within a tax-included total, as a cashier invoice carries it: WholeAmount(total / 21).
QN_CORE_EXPORT double TaxWithin(double total);
// 0 when |a - b| < 1e-8, 1 when a > b, else -1.
QN_CORE_EXPORT int CompareFloat(double a, double b);
// a against b as a numeric column of that scale keeps them (both rounded half away from zero to
// scale decimals, as the database stores them): 0 when equal there, 1 when a is greater, else -1.
QN_CORE_EXPORT int CompareFloat(double a, double b, int scale);
// A money text ("$1,234.5") as a number; 0 for an empty text; raises ConvertError when invalid.
QN_CORE_EXPORT double MoneyTextToFloat(const QString &text);
// value + 1e-9 when value >= 0, else value - 1e-9.
QN_CORE_EXPORT double NudgeAwayFromZero(double value);

// input: [currency, local currency, tax rate (0.05 for 5 %), tax kind ("1" tax included,
// "2" tax added, other: no tax), exchange rate, currency decimals, local decimals, amount].
// result: [untaxed, tax, local untaxed, local tax] as doubles; zeros for fewer than 8
// values, and for whatever was not computed when a value does not convert.
QN_CORE_EXPORT void CalcTaxAmounts(const QVariantList &input, QVariantList &result);

// Packed quantities: the whole part counts big units, the first three decimals small
// units (5.012 is 5 big and 12 small units); f1 / f2 small units make a big unit.
// Text, integer or double value in small units; 0 for other kinds, empty values and bad text.
QN_CORE_EXPORT double PackedToSmall(const QVariant &value, double f1, double f2);
// Small units as a packed quantity; an error is written to the program trace file and gives 0.
QN_CORE_EXPORT double SmallToDouble(double smallUnits, double f1, double f2);
// The packed sum of q1, q2 and the comma-separated quantities of list (the plain sum when
// f1 = f2 or either is 0), as a double; the integer 0 on any error.
QN_CORE_EXPORT QVariant AddPackedQty(
    const QString &list, double f1, double f2, const QVariant &q1, const QVariant &q2);
