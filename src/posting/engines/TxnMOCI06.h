// TxnMOCI06: the posting engine of subcontract receipts (MOCTH, lines MOCTI),
// factory code "TXNMOCI06". Each line not waiting for inspection brings its
// accepted quantity into stock at cost, completes its work order, moves the
// supplier's last date and keeps the subcontract price list; a receipt
// confirmed whole gets its payable bill. An un-confirm takes the lines back,
// refused while the receipt is journalised, billed, returned or has rejected
// goods sent back.
#pragma once
#include "qn_export.h"

#include "posting/engines/SubcontractTxn.h"
#include "posting/purchase/PurchaseUpdaters.h"

class QN_CORE_EXPORT TxnMOCI06 : public TSubcontractTxnDM {
public:
    TxnMOCI06();
    ~TxnMOCI06() override;

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    void WithMasterStatus() override;
    void AfterMasterDone() override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

    bool updateMOCTA();
    bool updatePURMA();
    bool updateMOCMA();

    std::unique_ptr<TUpdatePURMA> aUpdPURMAObj;
    std::unique_ptr<TUpdateMOCMA> aUpdMOCMAObj;

    // The line's acceptance date TI018: every updater of the line is dated by it.
    QString FMAXDAY;
    // TI021 in stock units, the package quantity TI050, the price for the price list.
    double FQUANTY1 = 0, FQUANTY1PACK = 0, FPRICE = 0;

protected:
    explicit TxnMOCI06(const QString &xTxnCode);
    QString stockDate() const override { return FMAXDAY; }
    bool prepareLine() override;
    bool updateACPTA() override;
    // The log line of a bill whose confirmation raised.
    virtual QString billFailureLog() const { return QStringLiteral(u" TXNACPI02 Transaction Error ! "); }
    // The select of the lines up to their selection.
    static QStringList linesSelect();
    // The line's part in the receipt's bill: held, vouchered or billed lines
    // keep it from one; else the bill settings of its document type.
    void prepareBillLine();

private:
    // The checks of one receipt; false after a refusal.
    bool checkReceipt();
};
