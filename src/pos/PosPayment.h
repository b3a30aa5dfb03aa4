// The cashier's payment rules without widgets: the whole-bill percentage, the
// card number kept on a bill, the offsetting amounts of a return and the
// coupon write-back statement.
#pragma once
#include "qn_export.h"

#include <QString>

namespace pos {

// A whole-bill percentage in tenths ("9.5" = 95 %) lies strictly between 0 and 10.
QN_CORE_EXPORT bool validDiscountRate(double xRate);
// The discount of rate xRate on xPrice as a whole number (halves to even).
QN_CORE_EXPORT double rateDiscount(double xPrice, double xRate);

// Exactly four characters forming a number of at least 0 ("0042").
QN_CORE_EXPORT bool isCardLastFour(const QString &xText);
// What a bill keeps of an entered or swiped card number: a swipe longer than 20
// characters gives its characters 3 to 18; of that only the last four characters.
QN_CORE_EXPORT QString cardLastFour(const QString &xEntered);

// A source amount of a return, read as a whole number (halves to even) and negated.
QN_CORE_EXPORT double negatedWhole(double xValue);

// A quoted SQL string literal, inner quotes doubled.
QN_CORE_EXPORT QString sqlLiteral(const QString &xValue);
// The coupon write-back: marks serial xSerial redeemed by the bill, but only while
// no bill or this same bill has redeemed it.
QN_CORE_EXPORT QString couponWriteBack(
    const QString &xMember, const QString &xStore, const QString &xBill, const QString &xSerial);

} // namespace pos
