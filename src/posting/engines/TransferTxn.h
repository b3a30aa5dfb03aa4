// TTransferTxnDM: what the engines that move goods from one warehouse into
// another share (transfers TXNINVI08, lending slips TXNINVI11 and lending
// returns TXNINVI12): each line moves its quantity out of the issuing
// warehouse into the receiving one at the issuing cost (nothing out of a
// warehouse of kind 2): both balances, a ledger row and, for lot items, a lot
// row for each side; an un-confirm moves it back.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/inventory/Confirm_UPDATE.h"

#include <memory>

class QN_CORE_EXPORT TTransferTxnDM : public TStockTxnDM {
public:
    ~TTransferTxnDM() override;

    bool updateOtherTables() override;

    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();

    double FMC007_O = 0, FMC007_I = 0;
    QVariant FMC007_ORead, FMC007_IRead; // as read; null: no row

protected:
    // The columns of the document's lines.
    struct Columns {
        QString table, type, code, seq, item, out, in, quantity, unit, lot, attribute1, attribute2, package;
    };
    TTransferTxnDM(const QString &xTxnCode, const Columns &xColumns);

    // The checks of a lending slip or return whose master has the columns
    // xType and xCode: the period on both actions, on a confirm the issuing
    // warehouses' and lots' stock (package lists built in every mode but "1"
    // and "2", reported in mode "3"), with xDispatch on an un-confirm a live
    // dispatch order. False after a refusal.
    bool checkLending(const QString &xType, const QString &xCode, bool xDispatch);
    // The stock check's view of the lines: the unsigned quantities and
    // packages leave the issuing warehouse.
    stockChecks::Lines issuingLines() const;
    bool prepareLine() override;
    // The stock part: quantity, cost and both balances.
    bool prepareStock();
    // How the line of xItem is costed; by default as a lending slip: free out
    // of a warehouse of kind 2, on an un-confirm the quantity and costs of the
    // line's first ledger row.
    virtual CostLine costOf(const QString &xItem);
    // The database the lot master row is registered in.
    virtual QString lotDatabase() const { return Database1.defaultDatabase(); }
    QString column(const QString Columns::*xColumn) const { return line(FColumns.*xColumn); }

    const Columns FColumns;
};
