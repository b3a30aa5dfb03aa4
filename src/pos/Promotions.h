// The cashier's promotion objects: one promotion row (POSME) with its ten
// tiers and working totals, and the holders of the kinds K, F and I, loaded
// once per cashier form from the promotions valid on a day.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class TdmBase;

class QN_CORE_EXPORT TPOSMEObj {
public:
    virtual ~TPOSMEObj() = default;

    QString MERCHTYPE, MERCHNAME, KIND;
    std::array<double, 10> MEONY_BUY {}, MEONY_SEND {}; // tiers A to J: threshold and amount
    double QTY_MONEY = 0;
    QString INVMB001;
    double QTY = 0, TOTAL = 0;
    QString MB002, MB080, MB013, ME108, ME114;
    double ME116 = 0;
    QString MERCHTYPEI;
    double H_DISCOUNT = 0, discount = 0, QTY_BUY = 0;
    QString CANMERGE;
    double tmpQtyA = 0, tmpQtyB = 0, tmpQty = 0, tmpTotalA = 0, tmpTotalB = 0, avgPriceA = 0, avgPriceB = 0,
           tmpDiscount = 0;

    // The tier thresholds and the pay rate to 0; the tier amounts stay.
    virtual void clear();
    virtual void clearTmp();
    // From the current promotion row and the current bill line.
    virtual bool assign(TDataSet &ds, TDataSet &Hand);
    // From the current promotion row alone.
    virtual bool assignBase(TDataSet &ds);
    // The tier rule on an amount or a quantity, truncated toward zero.
    virtual int getStardDiscount(double xPrice);
    virtual int getQtyDiscount(int xQty);

private:
    void readRow(TDataSet &ds);
};

// The tier rule: the last tier (A to J) whose threshold is not 0 and at most x
// gives its amount; 0 when none qualifies.
QN_CORE_EXPORT double tierAmount(
    const std::array<double, 10> &xBuy, const std::array<double, 10> &xSend, double x);

// The tier rule on the current row of a promotion data set, not truncated; 0 without a row.
QN_CORE_EXPORT double rowTierAmount(TDataSet *xRow, double x);

// The promotions of one kind (K, F or I) valid on a day.
class QN_CORE_EXPORT TPromoList {
public:
    explicit TPromoList(TdmBase *xDm) : m_dm(xDm) { }
    QList<std::shared_ptr<TPOSMEObj>> itemList;
    int listLength = 0;

    // Per-bill state; the list stays.
    void clear();
    // Reads the kind's promotions of xDate (only active ones with mustEnabled);
    // without rows the holder is left as it was.
    void getPOSME(const QString &xDate, const QString &xKind, bool mustEnabled);

private:
    TdmBase *m_dm;
};

// Whole-number rounding of the cashier: halves go to the even number.
QN_CORE_EXPORT double RoundEven(double xValue);

// Kind K, A/B pairing: per promotion the pairs of pieces marked A and B on its
// lines earn the tier of their count, the unpaired rest its pay rate.
class QN_CORE_EXPORT TPromoK : public TPromoList {
public:
    using TPromoList::TPromoList;
    bool TOTAL(TDataSet &qryHand1);
};

// Kind F: a percentage off the lines carrying the promotion as their discount
// code, with a minimum of pieces; the lines that got it are marked TB200 "Y".
class QN_CORE_EXPORT TPromoF : public TPromoList {
public:
    using TPromoList::TPromoList;
    // False after the message when a promotion's lines hold fewer pieces than its minimum.
    bool TOTAL(TDataSet &qryHand1, const std::function<void(const QString &)> &xMessage);
};

// Kind I: as kind F without the minimum.
class QN_CORE_EXPORT TPromoI : public TPromoList {
public:
    using TPromoList::TPromoList;
    bool TOTAL(TDataSet &qryHand1);
};

// Kind G, feedback coupons: a bill earns one coupon per QTY_MONEY of its amount,
// and a member redeems held coupons up to DiscountRate of a bill.
class QN_CORE_EXPORT TPromoG {
public:
    using Message = std::function<void(const QString &)>;

    explicit TPromoG(TdmBase *xDm) : m_dm(xDm) { }

    QString MERCHTYPE, Date, title;
    int QTY = 0; // coupons the member holds
    bool isGive = false, isDiscount = false;
    double DiscountRate = 0, QTY_MONEY = 0;
    int discountQty = 0;
    QString INVMB001, MB002, MB013, MB080, POSNO, noPromoG, noPromoGName, Error;

    void clear();
    // The holder for a member's bill of xDate: the whole-bill G promotion of the day
    // in the terminal's area xArea earns coupons; without one, a promotion whose
    // redemption window holds the day redeems the member's coupons.
    void checkDate(QString xDate, const QString &xVIPNO, const QString &xArea, const QString &xPOSNO_O,
        const Message &xMessage);
    // noPromoG/noPromoGName := the last promotion on the lines (xDate the bill's)
    // that excludes coupons (ME109 "Y").
    void getPOSME(TDataSet &xLines, const QString &xDate);
    // QTY := the member's coupons of this promotion on the bills not void, other than
    // xPosNoO, counted by the application server; false with the error text.
    bool countCoupons(const QString &xMember, const QString &xPosNoO, QString &xError);
    // Coupons a bill amount may redeem: truncate(xPrice x DiscountRate / QTY_MONEY), at most QTY.
    int calcDiscountQty(double mPrice);
    // False with Error set when a promotion on the bill excludes coupons.
    bool checkPromoG(int xQty);
    // Coupons a bill of xTotal earns (strictly above one step).
    int giveQty(double xTotal) const;

private:
    TdmBase *m_dm;
};

// Kind L, the bill-level coupon: gift pieces by amount tiers (ME114 "1") or a
// percentage off the bill tied to a coupon item on a line (ME114 "3").
class QN_CORE_EXPORT TPromoL : public TPOSMEObj {
public:
    explicit TPromoL(TdmBase *xDm = nullptr) : m_dm(xDm) { }
    int QTY = 0; // gift pieces earned
    double DiscountRate = 0;
    int disPrice = 0; // the coupon line's price: negative when a discount applies

    using Message = std::function<void(const QString &)>;

    void clear() override;
    // The rounded amounts of the lines other than the coupon item's; a birthday
    // coupon line ("生日券") counts only for the gift variant.
    double sumTotal(TDataSet &xLines);
    // Gift pieces: the tier rule over the base.
    void BillTotalCheck(double xBase);
    // disPrice := -Round(base x (1 - DiscountRate)) from ME116 on; below it 0 with the message.
    void BillTotalDiscount(double xBase, const Message &xMessage);
    // Stores the price and writes it onto the coupon item's line.
    void setDiscountPrice(int xPrice, TDataSet &xLines, const Message &xMessage);
    // The item of the first line carrying a discount-coupon code (TB209); empty when none.
    QString checkDiscountProno(TDataSet &xLines);
    // True (the total is abandoned) after the message for two discount coupons on
    // the bill, or for bonus points (xTA050) next to an applied discount of a
    // promotion that refuses them (ME108 "Y").
    bool finalCheckError(double xTA050, TDataSet &xLines, const Message &xMessage);
    // With xprono the active discount coupon (ME114 "3") of that item, without it
    // the single kind-L promotion of the day when it is the gift variant; true with
    // the holder filled from the row and the current line of xLines.
    bool getPOSME(const QString &xDate, const QString &xKind, const QString &xprono, bool mustEnabled,
        TDataSet &xLines);

private:
    TdmBase *m_dm;
};

// The stimulus voucher: an inactive kind-H promotion named "振興券..." whose pay
// rate H_DISCOUNT turns a voucher amount into a discount line.
class QN_CORE_EXPORT TPromoZxq {
public:
    explicit TPromoZxq(TdmBase *xDm) : m_dm(xDm) { }
    QString noPromo, noPromoName, INVMB001, MB002;
    double DiscountRate = 0;

    // Reads the voucher promotion of xDate on xQuery; a members-only one needs xCNO.
    void Create(const QString &xDate, TADOQuery &xQuery, const QString &xCNO);
    void clear();
    int calcDiscount(double mPrice) const;
    // Deletes the first line of the voucher item.
    void deleteItem(TDataSet &qryHand1);
    // Replaces the voucher line by one priced -calcDiscount(couple); the discount, 0 without a voucher.
    int geneBonus(TDataSet &qryHand1, int couple);

private:
    TdmBase *m_dm;
};
