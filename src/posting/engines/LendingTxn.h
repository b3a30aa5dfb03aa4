// TLendingTxnDM: what the lending slip (TXNINVI11) and lending return
// (TXNINVI12) engines share: each line moves its quantity from the issuing
// warehouse into the receiving one at the issuing cost (nothing for a
// warehouse of kind 2): both balances, a ledger row and, for lot items, a lot
// row for each side; an un-confirm moves back what the ledger recorded.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TLendingTxnDM : public TStockTxnDM {
public:
    ~TLendingTxnDM() override;

    void BeforeStartTransaction() override;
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

protected:
    // The columns of the document's lines.
    struct Columns {
        QString table, type, code, seq, item, out, in, quantity, unit, lot, attribute1, attribute2, package;
    };
    TLendingTxnDM(const QString &xTxnCode, const Columns &xColumns);

    // The period on both actions and, on a confirm, the issuing warehouses'
    // and lots' stock of the master (its columns xType and xCode; package lists built in every
    // mode but "1" and "2", reported in mode "3"); xDispatch: a live dispatch
    // order refuses an un-confirm. False after a refusal.
    bool checkLending(const QString &xType, const QString &xCode, bool xDispatch);
    // The line's values; false skips the line.
    virtual bool prepareLine();
    // The stock part: quantity, cost and both balances.
    bool prepareStock();
    QString column(const QString Columns::*xColumn) const { return line(FColumns.*xColumn); }

    const Columns FColumns;
};
