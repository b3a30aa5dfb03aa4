// TxnINVI07: the posting engine of inventory adjustment slips (INVTJ, lines
// INVTK), factory code "TXNINVI07". Each line adds its own signed quantity,
// amount and packages to the item total and the warehouse balance and writes
// its ledger and lot rows; an un-confirm takes them off again.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TxnINVI07 : public TStockTxnDM {
public:
    TxnINVI07();
    ~TxnINVI07() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
};
