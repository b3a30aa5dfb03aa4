// TxnMOCI02: the posting engine of work orders (MOCTA, material lines MOCTB),
// factory code "TXNMOCI02". It writes only the order's own statuses; an
// un-confirm is refused once the order has changes, production or movements.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

class QN_CORE_EXPORT TxnMOCI02 : public TCheckedTxnDM {
public:
    TxnMOCI02();

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    // Every line reports success.
    bool updateOtherTables() override { return true; }
};
