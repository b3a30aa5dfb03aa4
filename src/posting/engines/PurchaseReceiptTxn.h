// TPurchaseReceiptTxnDM: what the engines of purchase receipts (PURTG, lines
// PURTH) share, whole ("TXNPURI09") or line by line after inspection
// ("TXNPURI13"): the ten updaters, the line's values worked out before its
// transaction, its postings (stock at cost, the item's last prices, supplier,
// price list, order line and lending line), the refusals of an un-confirm and
// the payable bill made once the receipt is confirmed.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/LendingUpdater.h"
#include "posting/purchase/PurchaseUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TPurchaseReceiptTxnDM : public TStockTxnDM {
public:
    explicit TPurchaseReceiptTxnDM(const QString &xTxnCode);
    ~TPurchaseReceiptTxnDM() override;

    void BeforeStartTransaction() override;
    void WithMasterStatus() override;
    void AfterMasterDone() override;
    bool updateOtherTables() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();
    bool updatePURTD();
    bool updatePURMA();
    bool updatePURMB();
    bool updateACPTA();
    bool updateINVTG();

    std::unique_ptr<TUpdatePURTD> aUpdPURTDObj;
    std::unique_ptr<TUpdatePURMA> aUpdPURMAObj;
    std::unique_ptr<TUpdatePURMB> aUpdPURMBObj;
    std::unique_ptr<TUpdateACPTA> aUpdACPTAObj;
    std::unique_ptr<TUpdateINVTG> aUpdINVTGObj;

    double FTG020 = 0, FTG009 = 0, FTG029 = 0;
    QVariant FTGFlag; // the lending line's FLAG as read
    QVariant FTDFlag; // the order line's FLAG as read
    QString FBit, FBitA, FBitB;
    double FAQUANTY = 0, FAQUANTY2 = 0, FCOST = 0, MYCOST = 0, FPACKQTY = 0;
    double FMC007 = 0, FMC007_Old = 0;
    double FPUR_QUANTY = 0, FPUR_PACKQUANTY = 0, FPRICE = 0;
    bool FUpdateMore = false;
    QString FACPTASeqNo, FTA044;
    // The current line's acceptance date TH014: every updater of the line is dated by it.
    QString FMAXDAY;

protected:
    QString stockDate() const override { return FMAXDAY; }
    // The receipt's bill fields cleared: a receipt gets its bill from its own lines only.
    void startReceipt();
    // The line's cost on a confirm, Q the costed quantity; xItem on the item's
    // row, the decimals of the local currency. False when a counter failed.
    virtual bool confirmCost(double xQ, plat::db::Query &xItem, int xUnitDigits, int xAmountDigits) = 0;
    // The line's bill settings beyond its document types (ADMMQ, TA044).
    virtual void prepareBillSettings() = 0;
    // The bill's date.
    virtual QString billDate() const = 0;
    // The bill is confirmed at once (besides the bill type's MQ015).
    virtual bool confirmsBill() const = 0;
    // The un-confirm's refusals: the first of xReferences that finds a row
    // refuses the receipt; each statement's parameters come from xValues. The
    // log text is formatted with the receipt's type and number (xWithKey) and
    // the columns found.
    struct Reference {
        QStringList sql;
        QStringList columns;
        QString log;
        bool withKey = false;
        enum { Kept, Columns, Joined, Empty } values = Kept;
        QString code;
    };
    bool refuseOnReference(const QList<Reference> &xReferences, const lineUpdaters::Values &xValues);
    // The amount M of a line with a separate extra cost (TH044 "Y" and TH052
    // not 0): TH052 + TG008 x (TH019 - TH020 - TH055); nothing otherwise.
    std::optional<double> extraCostAmount() const;
    // The untaxed part of xAmount by "Tax" in the local currency; nothing when it failed.
    std::optional<double> untaxed(double xAmount);
    // The unit cost and the zero costs of a warehouse of kind "2".
    void finishCost(double xQ, int xUnitDigits);

private:
    bool prepareLine();
    bool prepareStock(plat::db::Query &xItem, int xUnitDigits, int xAmountDigits);
    bool preparePrice();
    bool prepareOrderLine();
    void prepareBillLine();
    bool prepareLending();
    void makeBill();
};
