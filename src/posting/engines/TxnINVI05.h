// TxnINVI05: the posting engine of inventory transaction slips (INVTA kind
// '11', lines INVTB), factory code "TXNINVI05". Each line moves its item's
// total, warehouse balance, stock ledger and lot by the slip type's direction
// at the line's cost; an un-confirm moves them back and removes the ledger rows.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TxnINVI05 : public TStockTxnDM {
public:
    TxnINVI05();
    ~TxnINVI05() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();

    double FAQUANTY = 0, FMC007 = 0;
    QVariant FMC007Read; // as read; null: no row

private:
    // The line's values; false skips the line.
    bool prepareLine() override;
};
