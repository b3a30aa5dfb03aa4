// TxnACPI02: the posting engine of the payable bills (ACPTA, lines ACPTB),
// factory code "TXNACPI02". It refuses a bill that fails its checks and hands
// each line to the updater of the document the line names: purchase receipts
// (PURTH) and returns (PURTJ), subcontract receipts (MOCTI) and returns
// (MOCTL), export payable slips (EPSTI), and follow-up bills and offsets (ACPTA).
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"
#include "posting/other/ExportUpdaters.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnACPI02 : public TCheckedTxnDM {
public:
    TxnACPI02();
    ~TxnACPI02() override;

    void CheckPayStatus() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateACPTA();
    bool updatePURTH();
    bool updatePURTJ();
    bool updateMOCTI();
    bool updateMOCTL();
    bool updateEPSTI();

    std::unique_ptr<TUpdatePURTH> aUpdPURTHObj;
    std::unique_ptr<TUpdatePURTJ> aUpdPURTJObj;
    std::unique_ptr<TUpdateMOCTI> aUpdMOCTIObj;
    std::unique_ptr<TUpdateMOCTL> aUpdMOCTLObj;
    std::unique_ptr<TUpdateEPSTI> aUpdEPSTIObj;
    std::unique_ptr<TUpdateACPTA> aUpdACPTAObj;

private:
    // The checks of one bill; false after the first refusal.
    bool checkBill();
};
