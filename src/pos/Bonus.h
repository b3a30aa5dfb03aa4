// The rules that keep bonus points and certain promotions apart on a cashier
// bill: a promotion on the bill that refuses payment by points (ME108 "Y").
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <functional>

class TPromoG;

class QN_CORE_EXPORT TBonus {
public:
    // The valid promotion row of a code on the bill's date, or nullptr when none.
    using RowReader = std::function<TDataSet *(const QString &xCode)>;

    QString noBonusId, noBonusName, Error;

    void clear();
    // noBonusId/noBonusName := the last line's promotion (first of MERCHTYPE, MERCHTYPEI,
    // MERCHTYPEM, BOUDLENO, TB209) that refuses points; a members-only one counts
    // only with a member xCNO.
    void getPOSME(const RowReader &xPOSME, TDataSet &xDataSet, const QString &xCNO);
    // True when no promotion refuses points or xBonus is not above 0; otherwise the
    // redeemed points xField and amount xField2 are set to 0 and Error is filled.
    bool checkBonus(int xBonus, TField *xField, TField *xField2);
    bool checkPromoG(TPromoG &promoG);
};
