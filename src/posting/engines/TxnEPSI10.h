// TxnEPSI10: the posting engine of the export payable slips (EPSTH, lines
// EPSTI), factory code "TXNEPSI10". It refuses a slip outside the open period,
// and an un-confirm of a slip that a payable bill line names; it changes no
// other table.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

class QN_CORE_EXPORT TxnEPSI10 : public TCheckedTxnDM {
public:
    TxnEPSI10();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override { return true; }

private:
    // The checks of one slip; false after the first refusal.
    bool checkSlip();
};
