// TxnPURI13: the posting engine of one inspected purchase receipt line (PURTH,
// its receipt PURTG), factory code "TXNPURI13", run by the inspection engine
// once per line (the line number is the third key). Per receipt it re-totals
// the header and, for a supplier who works tax out on the whole receipt,
// spreads the tax rounding difference over the open lines; the line is posted
// dated by its acceptance date, and the last open line confirms the receipt
// and makes its payable bill.
#pragma once
#include "qn_export.h"

#include "posting/engines/PurchaseReceiptTxn.h"

class QN_CORE_EXPORT TxnPURI13 : public TPurchaseReceiptTxnDM {
public:
    TxnPURI13();
    ~TxnPURI13() override;

    void BeforeStartTransaction() override;
    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    bool updateOtherTables2() override;
    void prepareDetailSQL() override;

    // The header totals and the tax rounding spread of the receipt.
    bool updatePURTG();
    bool updatePURTH();

    std::unique_ptr<TUpdatePURTG> aUpdPURTGObj;
    QString FMA053; // the supplier's tax-calculation setting (or sys006)

protected:
    bool confirmCost(double xQ, plat::db::Query &xItem, int xUnitDigits, int xAmountDigits) override;
    void prepareBillSettings() override { FTA044 = QStringLiteral("N"); }
    QString billDate() const override { return confirmDate; }
    bool confirmsBill() const override { return true; }

private:
    bool checkLine();
};
