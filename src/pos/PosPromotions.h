// The cashier's promotions on a bill without a screen: the promotion row of a
// code, the promotion codes a new line takes, the whole-bill ("all-use")
// promotions of a line, the automatic discounts of kinds A to E, H and J, the
// promotions of kinds K, F, I and L, the feedback coupons of kind G, and the
// holders of the promotions valid on the day the cashier opened.
#pragma once
#include "core/ClientDataSet.h"
#include "pos/Bonus.h"
#include "pos/PosBill.h"
#include "pos/Promotions.h"
#include "qn_export.h"

#include <memory>

class QN_CORE_EXPORT TPosPromotions {
public:
    explicit TPosPromotions(TPosBill &xBill);
    ~TPosPromotions();

    TPosBill &bill;
    // the promotions of kinds K, F and I valid on the day the holders were loaded
    std::unique_ptr<TPromoK> promoK;
    std::unique_ptr<TPromoF> promoF;
    std::unique_ptr<TPromoI> promoI;
    std::unique_ptr<TPromoG> promoG;
    std::unique_ptr<TPromoL> promoL;
    std::unique_ptr<TPromoZxq> promoZxq;
    std::unique_ptr<TBonus> bonus = std::make_unique<TBonus>();
    // promotion row by code; an item's promotions; whole-bill promotions of a kind; a promotion's items
    TztClientDataSet POSME, POSMQ, POSMEG_H, POSMQ_KIND;
    QString FDiscountMsg; // the discounts of the last total that were not taken

    // Reads the holders of the promotions valid on xDay; xCNO: the member of the bill shown.
    void Load(const QString &xDay, const QString &xCNO);
    // The per-bill state of the holders (G, K, F, I, L and the points check).
    void Clear();

    // The valid row of promotion xCode on xDate in POSME; nullptr when none.
    TDataSet *OpenPOSME(const QString &xCode, const QString &xDate);
    // The promotion codes of the current line from the item's promotions (POSMQ);
    // false for a members-only promotion on a bill without member, or after the error box.
    bool checkPOSMQ();
    // The whole-bill promotion of kind xKind as the line's discount code; false when there is none.
    bool checkCMSME_AllUse(const QString &xKind);
    // The discount coupon (kind L) of the line's item xCode into TB209.
    void SetLineCoupon(const QString &xCode);

    // Kinds A to E: the previous generated lines go, the discount lines are written afresh.
    void BillDiscountA_F();
    // Kind H on lines and on the whole bill; xTotal: the sum of all lines' TOTAL.
    void BillDiscountH(double xTotal);
    // The lines' total, that of the bonus items and that of the others.
    PosLineSums LineTotals();
    void BillDiscountJ();
    void BillPromoK();
    // Aborts after the message when a promotion's minimum of pieces is not reached.
    void BillPromoF();
    void BillPromoI();
    void BillPromoL();
    // Kind G: the coupons a member's bill of xTotal earns, and those it redeems.
    void BillDiscountG(double xTotal);
    // The feedback-coupon state of a member's bill.
    void checkPOSME_G();
};
