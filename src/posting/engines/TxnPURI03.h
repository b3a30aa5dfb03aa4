// TxnPURI03: the posting engine of purchase price approvals (PURTL, lines
// PURTM with their breaks in PURTN), factory code "TXNPURI03". For a document
// type that posts prices, each line's price goes into the supplier price list
// and its breaks after it; an un-confirm puts back the newest other approval.
#pragma once
#include "qn_export.h"

#include "posting/framework/ConfirmD.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnPURI03 : public TbaseTxnDM {
public:
    TxnPURI03();
    ~TxnPURI03() override;

    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updatePURMB();
    bool updatePURMC();

    std::unique_ptr<TUpdatePURMB> aUpdPURMBObj;
    std::unique_ptr<TUpdatePURMC> aUpdPURMCObj;
};
