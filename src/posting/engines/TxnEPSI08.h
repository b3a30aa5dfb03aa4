// TxnEPSI08: the posting engine of letters of credit (EPSTF, keyed by the
// number TF001 alone; lines EPSTG), factory code "TXNEPSI08". A confirm writes
// the letter's number into each sales order its lines cover (TUpdateCOPTC), an
// un-confirm clears it; an un-confirm is refused once a change slip that is not
// void exists for the letter.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/sales/OrderUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnEPSI08 : public TCheckedTxnDM {
public:
    TxnEPSI08();
    ~TxnEPSI08() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateCOPTC();

    std::unique_ptr<TUpdateCOPTC> aUpdCOPTCObj;
};
