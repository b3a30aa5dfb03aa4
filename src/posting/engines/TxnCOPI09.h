// TxnCOPI09: the posting engine of sales returns (COPTI, lines COPTJ), factory
// code "TXNCOPI09". A confirm checks the return's date and, with sys026 "2",
// its amount against the bill type's limit, puts each line back into stock at
// cost, raises the returned quantity of the delivery line and lowers the
// delivered quantity of the order line, then makes the return's receivable
// bill (the return's amounts negated) and, when the bill type says so,
// confirms it. An un-confirm takes the goods out again at the ledger's cost.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/sales/LineUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnCOPI09 : public TStockTxnDM {
public:
    TxnCOPI09();
    ~TxnCOPI09() override;

    void CheckPayStatus() override;
    void WithMasterStatus() override;
    void AfterMasterDone() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
    bool updateCOPTD();
    bool updateCOPTH();
    bool updateACRTA();

    std::unique_ptr<TUpdateCOPTD> aUpdCOPTDObj;
    std::unique_ptr<TUpdateACRTA> aUpdACRTAObj;
    std::unique_ptr<TUpdateCOPTH> aUpdCOPTHObj;

    QString FBit;
    double FAQUANTY = 0, FCOST = 0, FMC007_Old = 0, FMC007 = 0;
    double FTD009 = 0;
    QString FMF011, FMF012;
    QString FACRTASeqNo, FTA020, FTA021;
    double FTH043 = 0;

private:
    // The checks of one return; false after a refusal.
    bool checkReturn();
    // The line's values; false skips the line.
    bool prepareLine() override;
    bool prepareStock();
    bool prepareOrderLine();
    bool prepareDeliveryLine();
    void prepareBillLine();
    // The line's stock, order line and delivery line.
    bool postLine();
    // The return's bill, written with the line that completes it.
    void makeBill();
};
