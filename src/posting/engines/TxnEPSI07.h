// TxnEPSI07: the posting engine of shipping-notice reference slips (EPSTD,
// lines EPSTE), factory code "TXNEPSI07". Each line writes the slip's number
// into the shipping notice it names (TUpdateEPSTA) on confirm and clears it on
// un-confirm.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/other/ExportUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnEPSI07 : public TCheckedTxnDM {
public:
    TxnEPSI07();
    ~TxnEPSI07() override;

    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateEPSTA();

    std::unique_ptr<TUpdateEPSTA> aUpdEPSTAObj;
};
