// TxnPURI09: the posting engine of purchase receipts (PURTG, lines PURTH),
// factory code "TXNPURI09". A confirm checks the receipt, brings its header
// totals into line with its lines and posts every line that is not waiting for
// inspection; once the receipt is confirmed whole it gets its payable bill,
// confirmed at once when the bill type asks for it. An un-confirm takes the
// lines back, refused while the receipt is journalised, held, billed, returned
// or has inspection returns.
#pragma once
#include "qn_export.h"

#include "posting/engines/PurchaseReceiptTxn.h"

class QN_CORE_EXPORT TxnPURI09 : public TPurchaseReceiptTxnDM {
public:
    TxnPURI09();

    void CheckPayStatus() override;
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;

    QString FADMMQ003;

protected:
    bool confirmCost(double xQ, plat::db::Query &xItem, int xUnitDigits, int xAmountDigits) override;
    void prepareBillSettings() override;
    QString billDate() const override { return FMAXDAY; }
    bool confirmsBill() const override { return FADMMQ003 == u"N"; }

private:
    // The checks of one receipt; false after a refusal.
    bool checkReceipt();
};
