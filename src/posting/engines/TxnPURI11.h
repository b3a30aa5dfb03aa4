// TxnPURI11: the posting engine of purchase returns (PURTI, lines PURTJ),
// factory code "TXNPURI11". A confirm checks the return's date and that the
// stock covers it, takes each line out of stock at cost and lowers the
// received quantity of its order line, then makes the return's payable bill
// (the return's amounts negated) and, when the bill type says so, confirms it.
// An un-confirm puts the goods back at the amount of the stock ledger.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnPURI11 : public TStockTxnDM {
public:
    TxnPURI11();
    ~TxnPURI11() override;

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
    bool updatePURTD();
    bool updateACPTA();

    std::unique_ptr<TUpdatePURTD> aUpdPURTDObj;
    std::unique_ptr<TUpdateACPTA> aUpdACPTAObj;

    QString FBit;
    double FCOST = 0, FAQUANTY = 0, FMC007 = 0, FMC007_Old = 0;
    QString FMF011, FMF012;
    double FPUR_QUANTY = 0;
    QString FTA019, FTA020;
    QString FACPTASeqNo;
    QString FTA044;

private:
    // The checks of one return; false after a refusal.
    bool checkReturn();
    // The line's values; false skips the line.
    bool prepareLine() override;
    bool prepareStock();
    bool prepareOrderLine();
    void prepareBillLine();
    // The return's bill, written with the line that completes it.
    void makeBill();
};
