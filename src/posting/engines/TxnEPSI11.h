// TxnEPSI11: the posting engine of letter-of-credit change slips (EPSTJ: the
// letter TJ001 and the version TJ002; lines EPSTK), factory code "TXNEPSI11".
// A confirm gives the letter its values after the change (TUpdateEPSTF), and
// each line its sales order's letter number (TUpdateCOPTC) and the letter's
// line (TUpdateEPSTG); an un-confirm puts the values before the change back.
// Versions are confirmed in ascending order and taken back from the latest.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/other/ExportUpdaters.h"
#include "posting/sales/OrderUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnEPSI11 : public TCheckedTxnDM {
public:
    TxnEPSI11();
    ~TxnEPSI11() override;

    void CheckPayStatus() override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateEPSTF();
    bool updateCOPTC();
    bool updateEPSTG();

    std::unique_ptr<TUpdateCOPTC> aUpdCOPTCObj;
    std::unique_ptr<TUpdateEPSTF> aUpdEPSTFObj;
    std::unique_ptr<TUpdateEPSTG> aUpdEPSTGObj;

private:
    // The checks of one change slip; false after the first refusal.
    bool checkChange();
};
