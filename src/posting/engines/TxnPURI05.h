// TxnPURI05: the posting engine of purchase requisitions (PURTA, lines PURTB),
// factory code "TXNPURI05". It writes no table of its own; a requisition with a
// line purchased, locked or closed cannot be un-confirmed.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

class QN_CORE_EXPORT TxnPURI05 : public TCheckedTxnDM {
public:
    TxnPURI05();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;
};
