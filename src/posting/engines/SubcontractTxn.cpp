/*
 * Posts the stock side of a subcontract line and makes the payable bill of its document.
 * prepareStock has to run first: it leaves the quantity, cost, packages and item flags in members,
 * and postStock and its updaters read them from there. postStock goes from item totals to
 * warehouse balance to ledger, then to batch and movement for a lot-managed item. makeBill stands
 * apart from the lines: it draws a number and hands postBill a callback that writes the bill.
 */
#include "posting/engines/SubcontractTxn.h"

#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

TSubcontractTxnDM::TSubcontractTxnDM(const QString &xTxnCode, const Columns &xColumns) : FColumns(xColumns)
{
    // The code is set before any updater is made, because each one made below is constructed with
    // it.
    FTxnCode = xTxnCode;
    createStockUpdaters();
    aUpdMOCTAObj = std::make_unique<TUpdateMOCTA>(FTxnCode, Database1);
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TSubcontractTxnDM::~TSubcontractTxnDM() = default;

bool TSubcontractTxnDM::hasWarehouse() const
{
    // Trimmed, so a column holding only blanks counts as no warehouse.
    return !plat::trim(line(FColumns.warehouse)).isEmpty();
}

bool TSubcontractTxnDM::prepareStock(double xPackages)
{
    const Columns &c = FColumns;
    FQUANTYPACK = xPackages;
    // FLedgerPack is read only after this call has succeeded; when it fails, FQUANTYPACK stays at
    // the document's own packages.
    if (!costMaterial({ line(c.type), line(c.code), line(c.seq), line(c.item), line(c.unit), line(u"MC004"_s),
            lineNumber(c.quantity) }))
        return false;
    // An un-confirm takes back what the ledger row holds.
    if (FMB001NotNull && FAction == u"B"_s)
        FQUANTYPACK = FLedgerPack;
    return true;
}

bool TSubcontractTxnDM::postStock()
{
    if (!FMB001NotNull)
        return true;
    if (!updateINVMB() || !updateINVMC() || !updateINVLA())
        return false;
    // An item without lots is done here and answers true; INVMF is reached only when INVME
    // succeeded.
    return !FMB022_Y || (updateINVME() && updateINVMF());
}

bool TSubcontractTxnDM::updateINVMB()
{
    // Without a warehouse the answer is true, not false, so that postStock goes on instead of
    // taking the line as failed.
    return !hasWarehouse()
        || callUpdater(*aUpdINVMBObj, QrySourceD,
            StockReceipt { .date = stockDate(), .quantity = FQUANTY, .cost = FCOST, .packs = FQUANTYPACK });
}

bool TSubcontractTxnDM::updateINVMC()
{
    return !hasWarehouse()
        || callUpdater(*aUpdINVMCObj, QrySourceD,
            StockReceipt { .date = stockDate(), .quantity = FQUANTY, .cost = FCOST, .packs = FQUANTYPACK });
}

TStockTxnDM::RowColumns TSubcontractTxnDM::rowColumns() const
{
    // These are column names, not values; ledgerRow, workBatchRow and movementRow take them to
    // find the current line's values.
    const Columns &c = FColumns;
    return { .type = c.type,
        .code = c.code,
        .seq = c.seq,
        .item = c.item,
        .name = c.name,
        .spec = c.spec,
        .warehouse = c.warehouse,
        .lot = c.lot };
}

bool TSubcontractTxnDM::updateINVLA()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    const QString shortName = line(u"MA002"_s);
    // ledgerRow fills what all stock engines share, so the fields below must be set after it and
    // before arrayUpdate copies the row into vSourceData.
    TUpdateINVLA::LedgerRow row = ledgerRow(rowColumns());
    row.direction = c.direction;
    row.la010 = shortName.isEmpty() ? line(c.supplier) : shortName;
    row.amount = FCOST;
    row.kind = u"1"_s;
    row.la015 = line(u"MQ003_C"_s) == u"52"_s ? u"R"_s : u"Y"_s;
    row.packs = FQUANTYPACK;
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    // The result is kept aside so that the ledger message is reported after a failed call too,
    // before the answer goes back.
    reportLedger(line(c.type), line(c.code), line(c.seq));
    return result;
}

bool TSubcontractTxnDM::updateINVME()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    // An empty name means the engine has no such date column; it gives an empty text without
    // looking up a column.
    const auto optional
        = [this](const QString &xColumn) { return xColumn.isEmpty() ? QString() : line(xColumn); };
    TUpdateINVME::WorkBatch row = workBatchRow(rowColumns());
    // Type and number are joined without a separator: "5101" and "0007" give "51010007".
    row.source = QString(line(c.orderType) + line(c.orderCode));
    row.me009 = optional(c.lotDate1);
    row.me010 = optional(c.lotDate2);
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TSubcontractTxnDM::updateINVMF()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    TUpdateINVMF::MovementRow row = movementRow(rowColumns());
    row.direction = c.direction;
    row.kind = u"1"_s;
    row.mf013 = QString(line(c.orderType) + line(c.orderCode));
    row.packs = FQUANTYPACK;
    return arrayUpdate(*aUpdINVMFObj, row);
}

void TSubcontractTxnDM::makeBill(const QString &xDate, const QString &xFailureLog)
{
    // With FIsNotNull set or FMQ020 "N" the first argument is false, so billNumber answers "@@"
    // and postBill makes no bill.
    FACPTASeqNo = billNumber(!FIsNotNull && FMQ020 != u"N"_s, FMQ021, u"ACPTA"_s, xDate);
    // Reported and confirmed under the number the bill was stored with.
    postBill({ FMQ021, FACPTASeqNo, u"TXNACPI02"_s, xDate, xFailureLog, FMQ015 == u"Y"_s }, [this] {
        // The number is asked for only after a successful write, and an empty one tells postBill
        // to keep nothing.
        const QString written = updateACPTA() ? aUpdACPTAObj->WrittenBillNo() : QString();
        if (written.isEmpty())
            setReturnSeq(vMsg.toList().value(0).toString());
        return written;
    });
}
