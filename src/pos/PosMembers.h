// The cashier's members without a screen: the member's level and points on the
// bill, the points a bill earns, paying with points, the birthday coupon's
// checks, the member search and the quick add of a member by mobile number.
#pragma once
#include "core/ClientDataSet.h"
#include "qn_export.h"

#include <QString>

class TPosBill;
class TPosPromotions;

class QN_CORE_EXPORT TPosMembers {
public:
    TPosMembers(TPosBill &xBill, TPosPromotions &xPromos);

    TPosBill &bill;
    TPosPromotions &promos;
    TztClientDataSet Custom; // the members found by the search

    // The member's points: the level goes to BonusLevel, the customer code to TA058.
    QString GetBonusLevel(const QString &xCNO);
    // The points the bill earns (BONUSALL) by the day's points rules xPOSMS.
    int GetBonusAll(TDataSet &xPOSMS);
    // Pays with xPoints of the member's points (0: all) on a totalled bill; aborts
    // after the message when a promotion on the bill refuses points or coupons.
    void RedeemPoints(int xPoints);
    // The current line's birthday coupon: aborts after the message when the member may not use it.
    bool checkBirthdayCardPid();
    // The lines' total into fTotal; aborts after the message when a birthday coupon on
    // a sale may not be used.
    bool useBirthdayCard(double &fTotal);

    // The members whose name, mobile, card, phone or number is xText into Custom: their count.
    int Search(const QString &xText);
    // Adds a member of mobile number xMobile through the application server (and on the
    // company database when the server did not write it there); "" after the message
    // when no member number could be drawn.
    QString QuickAdd(const QString &xMobile);
};
