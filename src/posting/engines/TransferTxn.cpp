/*
 * Moves a line's goods between two warehouses, forward on a confirm and back on an un-confirm.
 * prepareLine works out quantity, cost and both new balances before the transaction;
 * updateOtherTables then posts them from the members, so the two must run in that order for the
 * same line. Balances come first, then the ledger, then batch and movement for lot-managed items.
 */
#include "posting/engines/TransferTxn.h"

using namespace Qt::StringLiterals;

TTransferTxnDM::TTransferTxnDM(const QString &xTxnCode, const Columns &xColumns) : FColumns(xColumns)
{
    FTxnCode = xTxnCode;
    // False leaves out the INVMB updater: goods that only change warehouse leave the item's total
    // as it was, so aUpdINVMBObj must not be used here.
    createStockUpdaters(false);
}

TTransferTxnDM::~TTransferTxnDM() = default;

bool TTransferTxnDM::checkLending(const QString &xType, const QString &xCode, bool xDispatch)
{
    const QString sys024 = GetSystemValue(u"Sys024"_s);
    FMode = stockChecks::checkMode(sys024);
    // The empty journal column turns the journal check off. The shortage statements run in mode
    // "1" or "2" as set, and in "3" for any other setting, a blank one included, while FMode keeps
    // what checkMode made of it.
    return checkStockSlip(
        { u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"異動日期"_s, xType, xCode, QString(),
            xDispatch, sys024 == u"1"_s || sys024 == u"2"_s ? sys024 : u"3"_s },
        issuingLines(), {});
}

stockChecks::Lines TTransferTxnDM::issuingLines() const
{
    const Columns &c = FColumns;
    return { c.table, c.type, c.code, c.item, c.out, c.lot, c.unit, { c.quantity }, { c.package } };
}

bool TTransferTxnDM::prepareLine()
{
    return prepareStock();
}

bool TTransferTxnDM::prepareStock()
{
    const double sign = FAction == u"A"_s ? 1 : -1;
    const QString item = column(&Columns::item);
    if (!readStockItem(item, lineNumber(FColumns.quantity), column(&Columns::unit)))
        return false;
    // Cost and balances are left as they were; updateOtherTables tests the same flag and posts
    // none of them.
    if (!FMB001NotNull)
        return true;
    if (!costLine(costOf(item)))
        return false;
    // Has to follow costLine, which on an un-confirm can replace FQUANTY by the ledger's quantity.
    // If the line converts to 12 but the ledger row holds 10, sign * FQUANTY is -10 and 10 go
    // back.
    return moveBalances(item, column(&Columns::out), column(&Columns::in), sign * FQUANTY, FMC007_O, FMC007_I,
        FMC007_ORead, FMC007_IRead);
}

TStockTxnDM::CostLine TTransferTxnDM::costOf(const QString &xItem)
{
    // The last two values are ledgerRow and unitAsRead; stockUnits keeps its default, false. The
    // item's standard cost parts are used only when Sys014 is "1".
    return { column(&Columns::type), column(&Columns::code), column(&Columns::seq), xItem,
        column(&Columns::unit), line(u"MC004_1"_s), FQUANTY, std::nullopt,
        GetSystemValue(u"Sys014"_s) == u"1"_s, QString(), true, true };
}

bool TTransferTxnDM::updateOtherTables()
{
    if (!FMB001NotNull)
        return true;
    if (!updateINVMC() || !updateINVLA())
        return false;
    return !FMB022_Y || (updateINVME() && updateINVMF());
}

bool TTransferTxnDM::updateINVMC()
{
    // The new balances are passed as finished figures, not differences, so the balances as read go
    // along for the updater to check that they still stand.
    return callUpdater(*aUpdINVMCObj, QrySourceD,
        TUpdateINVMC::Transfer { .date = confirmDate,
            .mc007Out = FMC007_O,
            .mc007In = FMC007_I,
            .amount = FLA013,
            .readOut = FMC007_ORead,
            .readIn = FMC007_IRead });
}

bool TTransferTxnDM::updateINVLA()
{
    const bool result = callUpdater(*aUpdINVLAObj, QrySourceD,
        TUpdateINVLA::TransferLine { .date = confirmDate,
            .quantity = FQUANTY,
            .unitCost = FUNIT_COST,
            .amount = FLA013,
            .la017 = FLA017,
            .la018 = FLA018,
            .la019 = FLA019,
            .la020 = FLA020 });
    // Runs whatever the result, so the ledger's message is reported for a failed call as well.
    reportLedger(column(&Columns::type), column(&Columns::code), column(&Columns::seq));
    return result;
}

bool TTransferTxnDM::updateINVME()
{
    // The lot is registered in the database lotDatabase names, which a derived engine can
    // override.
    return sourceUpdate(*aUpdINVMEObj,
        TUpdateINVME::Batch { .registers = u"Y"_s,
            .item = column(&Columns::item),
            .lot = column(&Columns::lot),
            .me003 = confirmDate,
            .me004 = QString(),
            .me005 = column(&Columns::type),
            .me006 = column(&Columns::code),
            .me007 = u"N"_s,
            .database = lotDatabase(),
            .me009 = column(&Columns::attribute1),
            .me010 = column(&Columns::attribute2) });
}

bool TTransferTxnDM::updateINVMF()
{
    return callUpdater(
        *aUpdINVMFObj, QrySourceD, TUpdateINVMF::TransferLine { .date = confirmDate, .quantity = FQUANTY });
}
