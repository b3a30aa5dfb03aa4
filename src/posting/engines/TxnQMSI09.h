// TxnQMSI09: the posting engine of production-receipt inspections (QMSTG, one
// per receipt line), factory code "TXNQMSI09". A confirm writes the accepted
// and rejected quantities and the judgement onto the receipt line; an
// un-confirm resets them. The receipt itself is confirmed on its own.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnQMSI09 : public TCheckedTxnDM {
public:
    TxnQMSI09();
    ~TxnQMSI09() override;

    void CheckPayStatus() override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;

    bool updateMOCTG();

    std::unique_ptr<TUpdateMOCTG> aUpdMOCTGObj;
};
