// The cashier's coupons with serial numbers without a screen: the coupon row
// asked of the application server, the checks that turn a scanned serial into a
// bill line, and the write-back of the serials when the bill is settled.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariantList>

class TPosBill;

class QN_CORE_EXPORT TPosCoupons {
public:
    explicit TPosCoupons(TPosBill &xBill) : bill(xBill) { }

    TPosBill &bill;

    // The coupon row of a serial through the application server: [count, values...];
    // [0] when not found. Raises when the server cannot answer.
    QVariantList CouponRow(const QString &xSerial);
    // The refusal of serial xSerial on the bill ("" when it may be used) with its row
    // in xRow: a second coupon, no answer, an unknown serial. A serial already redeemed
    // aborts after its message.
    QString SerialRefusal(const QString &xSerial, QVariantList &xRow);
    // The refusal of a bill below the coupon's minimum amount ("" when it is reached).
    QString MinimumRefusal(const QVariantList &xRow) const;
    // The item the coupon's line takes.
    static QString Item(const QVariantList &xRow);
    // The serial onto the current line.
    void MarkLine(const QString &xSerial);
    // Marks every serial on the bill's lines redeemed by its bill on the server
    // (on line, not for RW_POS); a serial another bill redeemed first is told.
    void WriteBack();
};
