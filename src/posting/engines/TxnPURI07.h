// TxnPURI07: the posting engine of purchase orders (PURTC, lines PURTD),
// factory code "TXNPURI07". A confirm of an order whose type posts prices
// brings each line's price into the supplier price list; an un-confirm writes
// nothing and is refused while a later document refers to the order.
#pragma once
#include "qn_export.h"

#include "posting/engines/PurchaseOrderTxn.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnPURI07 : public TPurchaseOrderTxnDM {
public:
    TxnPURI07();
    ~TxnPURI07() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updatePURMB();

    std::unique_ptr<TUpdatePURMB> aUpdPURMBObj;
};
