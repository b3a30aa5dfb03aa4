// TxnCOPI05: the posting engine of sales quotations (COPTA, lines COPTB),
// factory code "TXNCOPI05". Each line goes to the customer price updaters when
// the quotation's type posts prices (they write nothing for a quotation) and to
// the customer item-code register; a quotation the customer confirmed is not
// un-confirmed.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/sales/CustomerUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnCOPI05 : public TCheckedTxnDM {
public:
    TxnCOPI05();
    ~TxnCOPI05() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateCOPMB();
    bool updateCOPMC();
    bool updateCOPMG();

    std::unique_ptr<TUpdateCOPMB> aUpdCOPMBObj;
    std::unique_ptr<TUpdateCOPMC> aUpdCOPMCObj;
    std::unique_ptr<TUpdateCOPMG> aUpdCOPMGObj;
};
