#include "posting/engines/SubcontractTxn.h"

#include "platform/DelphiText.h"

using namespace Qt::StringLiterals;

TSubcontractTxnDM::TSubcontractTxnDM(const QString &xTxnCode, const Columns &xColumns) : FColumns(xColumns)
{
    FTxnCode = xTxnCode;
    createStockUpdaters();
    aUpdMOCTAObj = std::make_unique<TUpdateMOCTA>(FTxnCode, Database1);
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TSubcontractTxnDM::~TSubcontractTxnDM() = default;

bool TSubcontractTxnDM::hasWarehouse() const
{
    return !plat::trim(line(FColumns.warehouse)).isEmpty();
}

bool TSubcontractTxnDM::prepareStock(double xPackages)
{
    const Columns &c = FColumns;
    FQUANTYPACK = xPackages;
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
    return !FMB022_Y || (updateINVME() && updateINVMF());
}

bool TSubcontractTxnDM::updateINVMB()
{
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

bool TSubcontractTxnDM::updateINVLA()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    const QString shortName = line(u"MA002"_s);
    const QVariant values[] = { Database1.defaultDatabase(), line(c.item), line(c.name), line(c.spec),
        stockDate(), c.direction, line(c.type), line(c.code), line(c.seq), line(c.warehouse),
        shortName.isEmpty() ? line(c.supplier) : shortName, FQUANTY, FUNIT_COST, FCOST, u"1"_s,
        line(u"MQ003_C"_s) == u"52"_s ? u"R"_s : u"Y"_s, line(c.lot), FLA017, FLA018, FLA019, FLA020,
        FQUANTYPACK };
    const bool result = arrayUpdate(*aUpdINVLAObj, values);
    reportLedger(line(c.type), line(c.code), line(c.seq));
    return result;
}

bool TSubcontractTxnDM::updateINVME()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    const auto optional
        = [this](const QString &xColumn) { return xColumn.isEmpty() ? QString() : line(xColumn); };
    return sourceUpdate(*aUpdINVMEObj,
        QVariantList { u"Y"_s, line(c.item), line(c.lot), stockDate(), QString(), line(c.type), line(c.code),
            u"N"_s, Database1.defaultDatabase(), QString(line(c.orderType) + line(c.orderCode)),
            optional(c.lotDate1), optional(c.lotDate2) });
}

bool TSubcontractTxnDM::updateINVMF()
{
    if (!hasWarehouse())
        return true;
    const Columns &c = FColumns;
    const QVariant values[] = { Database1.defaultDatabase(), line(c.item), line(c.lot), stockDate(),
        line(c.type), line(c.code), line(c.seq), line(c.warehouse), c.direction, u"1"_s, FQUANTY, QString(),
        QString(), QString(line(c.orderType) + line(c.orderCode)), FQUANTYPACK };
    return arrayUpdate(*aUpdINVMFObj, values);
}

void TSubcontractTxnDM::makeBill(const QString &xDate, const QString &xFailureLog)
{
    FACPTASeqNo = billNumber(!FIsNotNull && FMQ020 != u"N"_s, FMQ021, u"ACPTA"_s, xDate);
    // Reported and confirmed under the number the bill was stored with.
    postBill({ FMQ021, FACPTASeqNo, u"TXNACPI02"_s, xDate, xFailureLog, FMQ015 == u"Y"_s }, [this] {
        const QString written = updateACPTA() ? aUpdACPTAObj->WrittenBillNo() : QString();
        if (written.isEmpty())
            setReturnSeq(vMsg.toList().value(0).toString());
        return written;
    });
}
