// TxnMOCI05: the posting engine of production receipts (MOCTF, lines MOCTG),
// factory code "TXNMOCI05". Each line puts its accepted quantity into stock at
// cost and adds its quantities to its work order, which moves on to "3" or
// "Y"; an un-confirm takes both back.
#pragma once
#include "qn_export.h"

#include "posting/engines/MaterialTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnMOCI05 : public TMaterialTxnDM {
public:
    TxnMOCI05();
    ~TxnMOCI05() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
    bool updateMOCTA();

    std::unique_ptr<TUpdateMOCTA> aUpdMOCTAObj;

    // TG012 in stock units; the accepted package quantity (on an un-confirm
    // the ledger's) and the rejected one TG026.
    double FQUANTY1 = 0, FQUANTYPACK = 0, FQUANTY1PACK = 0;

private:
    bool prepareLine() override;
};
