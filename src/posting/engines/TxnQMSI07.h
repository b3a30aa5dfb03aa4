// TxnQMSI07: the posting engine of purchase-receipt inspections (QMSTA, one per
// receipt line), factory code "TXNQMSI07". A confirm writes the result onto
// the receipt line, re-totals the receipt and keeps the supplier's inspection
// history; then, but for judgement "3", the receipt is confirmed by
// "TXNPURI13" when its type says so, or its tax rounding is re-balanced. An
// un-confirm resets the line.
#pragma once
#include "qn_export.h"

#include "posting/engines/QualityCheckTxn.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnQMSI07 : public TQualityCheckTxnDM {
public:
    TxnQMSI07();
    ~TxnQMSI07() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    bool updateOtherTables2() override;

    bool updatePURTH();
    bool updatePURTG();
    bool updatePURMD();

    std::unique_ptr<TUpdatePURTH> aUpdPURTHObj;
    std::unique_ptr<TUpdatePURTG> aUpdPURTGObj;
    std::unique_ptr<TUpdatePURMD> aUpdPURMDObj;
};
