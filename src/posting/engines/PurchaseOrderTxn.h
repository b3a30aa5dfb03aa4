// TPurchaseOrderTxnDM: what the purchase order and order change engines share:
// the price and quantity each line hands the supplier price updater.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

class QN_CORE_EXPORT TPurchaseOrderTxnDM : public TCheckedTxnDM {
public:
    double FPRICE = 0, FSQUANTY_PUR = 0;

protected:
    // From the supplier's newest price row in force on xDate.
    void preparePurchasePrice(const QString &xSupplier, const QString &xDate, const LinePrice &xLine);
};
