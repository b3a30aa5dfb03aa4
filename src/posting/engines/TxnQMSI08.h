// TxnQMSI08: the posting engine of subcontract-receipt inspections (QMSTD, one
// per receipt line), factory code "TXNQMSI08". A confirm writes the result onto
// the receipt line, re-sums the receipt and keeps the supplier's inspection
// history; then, but for judgement "3", the line is posted by "TXNMOCI11" when
// the receipt's type says so, or the receipt's tax rounding is re-balanced. An
// un-confirm resets the line.
#pragma once
#include "qn_export.h"

#include "posting/engines/QualityCheckTxn.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnQMSI08 : public TQualityCheckTxnDM {
public:
    TxnQMSI08();
    ~TxnQMSI08() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    bool updateOtherTables2() override;

    bool updateMOCTI();
    bool updateMOCTH();
    bool updatePURMD();

    std::unique_ptr<TUpdateMOCTI> aUpdMOCTIObj;
    std::unique_ptr<TUpdateMOCTH> aUpdMOCTHObj;
    std::unique_ptr<TUpdatePURMD> aUpdPURMDObj;
};
