// TxnINVI08: the posting engine of transfer slips (INVTA kind '12', lines
// INVTB), factory code "TXNINVI08". Each line moves its quantity from the
// issuing warehouse TB012 into the receiving one TB013 at the issuing cost:
// both balances, a ledger and a lot row for each side; the item total stays.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TxnINVI08 : public TStockTxnDM {
public:
    TxnINVI08();
    ~TxnINVI08() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();

    std::unique_ptr<TUpdateINVMC> aUpdINVMCObj;
    std::unique_ptr<TUpdateINVLA> aUpdINVLAObj;
    std::unique_ptr<TUpdateINVME> aUpdINVMEObj;
    std::unique_ptr<TUpdateINVMF> aUpdINVMFObj;

    double FMC007_O = 0, FMC007_I = 0;

private:
    // The line's values; false skips the line.
    bool prepareLine();
};
