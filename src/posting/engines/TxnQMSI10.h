// TxnQMSI10: the posting engine of process inspections (QMSTJ, one per
// process-transfer line), factory code "TXNQMSI10". A confirm records the
// judgement in the supplier's inspection history and re-balances the tax
// rounding of the subcontract receipt of the same type and number; an
// un-confirm withdraws the judgement.
#pragma once
#include "qn_export.h"

#include "posting/engines/QualityCheckTxn.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnQMSI10 : public TQualityCheckTxnDM {
public:
    TxnQMSI10();
    ~TxnQMSI10() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    bool updateOtherTables2() override;

    bool updatePURMD();

    std::unique_ptr<TUpdatePURMD> aUpdPURMDObj;
};
