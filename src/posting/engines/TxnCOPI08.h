// TxnCOPI08: the posting engine of sales slips (COPTG, lines COPTH), factory
// code "TXNCOPI08". A confirm checks the slip, gives it its e-invoice number,
// takes each line out of stock at cost and moves the order line, the customer,
// its prices and item codes and the lending line, then makes the slip's
// receivable closing bill and has it confirmed; an un-confirm puts the goods
// back at the cost of the stock ledger.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/LendingUpdater.h"
#include "posting/sales/CustomerUpdaters.h"
#include "posting/sales/InvoiceNumbers.h"
#include "posting/sales/LineUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TxnCOPI08 : public TStockTxnDM {
public:
    TxnCOPI08();
    ~TxnCOPI08() override;

    void CheckPayStatus() override;
    void WithMasterStatus() override;
    void AfterMasterDone() override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
    bool updateCOPMA();
    bool updateCOPMB();
    bool updateCOPTD();
    bool updateACRTA();
    bool updateCOPTH();
    bool updateINVTG();
    bool updateCOPMG();
    bool updateCOPTL(const QString &xBillNo);
    bool updateTAXMB();

    std::unique_ptr<TUpdateCOPMA> aUpdCOPMAObj;
    std::unique_ptr<TUpdateCOPMB> aUpdCOPMBObj;
    std::unique_ptr<TUpdateCOPTD> aUpdCOPTDObj;
    std::unique_ptr<TUpdateACRTA> aUpdACRTAObj;
    std::unique_ptr<TUpdateCOPTH> aUpdCOPTHObj;
    std::unique_ptr<TUpdateINVTG> aUpdINVTGObj;
    std::unique_ptr<TUpdateCOPMG> aUpdCOPMGObj;
    std::unique_ptr<TUpdateCOPTL> aUpdCOPTLObj;
    std::unique_ptr<TUpdateTAXMB> aUpdTAXMBObj;

    double FTG020 = 0, FTG009 = 0;
    QVariant FTGFlag; // the lending line's FLAG as read
    QVariant FTDFlag; // the order line's FLAG as read
    QString FBit;
    QString FMF011, FMF012;
    double FAQUANTY = 0, FCOST = 0;
    double FMC007_Old = 0, FMC007 = 0;
    double FTD009 = 0, FTD025 = 0;
    double FSQUANTY_COP = 0, FPRICE = 0;
    QString FACRTASeqNo, FTA020, FTA021;
    QString FTA048;

private:
    // The checks of one slip; false after a refusal that ends them.
    bool checkSlip();
    bool checkConfirm();
    bool checkUnconfirm();
    bool creditExceeded();
    // The line's values, in the order they are worked out; false skips the line.
    bool prepareLine() override;
    bool prepareStock(const QString &xMF005, const QString &xMF006);
    bool costOfDelivery(plat::db::Query &xItem, double xQuantity, int xUnitDigits, int xCostDigits);
    bool prepareOrderLine();
    bool prepareLending();
    void makeBill();
    // The line's part in the slip's bill: a live bill line of the slip makes
    // none; else the bill settings of its document type.
    void prepareBillLine();
};
