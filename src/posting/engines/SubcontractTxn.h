// TSubcontractTxnDM: what the engines of subcontract receipts ("TXNMOCI06",
// "TXNMOCI11") and returns ("TXNMOCI07") share: a line's stock at cost (item,
// warehouse, ledger and lot rows, each skipped for a line without warehouse)
// and the payable bill made once the document is confirmed, confirmed at once
// when its type asks for it.
#pragma once
#include "qn_export.h"

#include "posting/engines/MaterialTxn.h"
#include "posting/finance/FinanceUpdaters.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

#include <memory>

class QN_CORE_EXPORT TSubcontractTxnDM : public TMaterialTxnDM {
public:
    ~TSubcontractTxnDM() override;

    bool updateINVMB();
    bool updateINVMC();
    bool updateINVLA();
    bool updateINVME();
    bool updateINVMF();

    std::unique_ptr<TUpdateMOCTA> aUpdMOCTAObj;
    std::unique_ptr<TUpdateACPTA> aUpdACPTAObj;

    // The line's package quantity (on an un-confirm of a stock item the ledger's).
    double FQUANTYPACK = 0;
    // The bill's number ("@@": none) and TA044 (its settings: TStockTxnDM's).
    QString FACPTASeqNo, FTA044;

protected:
    // The line columns the stock postings read, and the direction of the movement.
    struct Columns {
        QString type, code, seq, item, name, spec, unit, quantity, warehouse, lot, orderType, orderCode;
        QString supplier; // the header's supplier, for a supplier without a short name
        QString lotDate1 = {}, lotDate2 = {}; // ME009 and ME010 of a new lot (empty: none)
        int direction = 1;
    };
    TSubcontractTxnDM(const QString &xTxnCode, const Columns &xColumns);

    // The line names a warehouse.
    bool hasWarehouse() const;
    // The line's quantity in stock units and its cost (MaterialTxn), and its
    // package quantity xPackages, the ledger's on an un-confirm of a stock item.
    bool prepareStock(double xPackages);
    // INVMB, INVMC, INVLA and, for a lot-managed item, INVME and INVMF; true
    // without a stock item. Stops at the first that fails.
    bool postStock();
    // The line's columns its ledger, batch and movement rows name.
    RowColumns rowColumns() const;
    // The bill of the confirmed document dated xDate (FMQ021, numbered unless
    // FIsNotNull, MQ020 "N" or no bill type), written by updateACPTA; a bill
    // that cannot be stored leaves the updater's error in ReturnSeq.
    void makeBill(const QString &xDate, const QString &xFailureLog);
    virtual bool updateACPTA() = 0;

private:
    Columns FColumns;
};
