/*
 * Posts inventory transaction slips by working out the quantities and cost of each INVTB line and
 * writing them to the stock tables. CheckPayStatus runs the checks of the slip; prepareLine then
 * fills the line's members, such as FAQUANTY and FMC007, and updateOtherTables hands them to the
 * updaters. Because the two steps share these members, a line's tables may be written only after
 * prepareLine has succeeded for that same line.
 */
#include "posting/engines/TxnINVI05.h"

#include "posting/framework/ConfirmM.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kINVI05RowColumns { .type = u"TB001"_s,
    .code = u"TB002"_s,
    .seq = u"TB003"_s,
    .item = u"TB004"_s,
    .name = u"TB005"_s,
    .spec = u"TB006"_s,
    .warehouse = u"TB012"_s,
    .lot = u"TB014"_s };

const bool TxnINVI05Registered = [] {
    RegisterTxnEngine<TxnINVI05>(u"TXNINVI05"_s);
    return true;
}();

// The lines' demand is their issue direction: receipts count against it.
const stockChecks::Lines kTransactionLines { u"INVTB"_s, u"TB001"_s, u"TB002"_s, u"TB004"_s, u"TB012"_s,
    u"TB014"_s, u"TB008"_s, { u"TB007"_s }, { u"TB022"_s }, u"*MQ010*-1"_s,
    u" LEFT JOIN $$CMSMQ ON MQ001=TB001 "_s, u" AND (MQ010=-1 OR (MQ010=1 AND TB022<0)) "_s };

} // namespace

TxnINVI05::TxnINVI05()
{
    FTxnCode = u"TXNINVI05"_s;
    useInventorySlipTables();
    createStockUpdaters();
}

TxnINVI05::~TxnINVI05() = default;

void TxnINVI05::prepareDetailSQL()
{
    setDetailSQL(
        QStringList {
            u"select INVTB.*,TA004,TA008,MC004,MQ008,MQ010*(1.0) AS MQ010,MQ011,MQ012,MQ013,MQ014"_s,
            u"from $$INVTB INVTB"_s, u"left join $$CMSMQ on MQ001=TB001"_s,
            u"left join $$INVTA on TA001=TB001 and TA002=TB002"_s, u"left join $$CMSMC on MC001=TB012"_s,
            u"where TB018=:TB018 and TB001=:TB001 and TB002=:TB002"_s, u"order by TB003"_s },
        u"TB018"_s);
}

void TxnINVI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    FMode = stockChecks::checkMode(GetSystemValue(u"Sys024"_s));
    // The lines checked are the issues (MQ010 -1) and those receipts (MQ010 1) whose TB022 is
    // negative. Through the factor MQ010*-1 a quantity of 5 counts as 5 on an issue and as -5 on a
    // receipt.
    checkStockSlip({ u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"異動日期"_s, u"TA001"_s,
                       u"TA002"_s, u"TA013"_s },
        kTransactionLines,
        { u"庫存量不足[品號-庫別]:["_s, u"批號庫存量不足[品號-庫別-批號]:["_s,
            u"庫存包裝量不足[品號-庫別]:["_s, u"批號庫存包裝量不足[品號-庫別-批號]:["_s });
}

bool TxnINVI05::prepareLine()
{
    // The slip type's direction is turned round on an un-confirm. An issue (MQ010 -1) of 5 gives
    // -1 on a confirm and lowers stock by 5, and gives 1 on an un-confirm and puts the 5 back. An
    // MQ010 of 0 counts as a receipt.
    const double sign = (lineNumber(u"MQ010"_s) < 0 ? -1 : 1) * (FAction == u"A"_s ? 1 : -1);
    const QString item = line(u"TB004"_s);
    // Posted in the stock unit, as the check counts it.
    if (!readStockItem(item, lineNumber(u"TB007"_s), line(u"TB008"_s)))
        return false;
    // Such a line passes without any values worked out; updateOtherTables returns on the same flag
    // before it would use them.
    if (!FMB001NotNull)
        return true;
    // The line's own TB011 is handed over as an optional, left unset when the slip type's MQ011 is
    // "N".
    if (!costLine({ line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s), item, line(u"TB008"_s),
            line(u"MC004"_s), FQUANTY,
            line(u"MQ011"_s) != u"N"_s ? std::optional<double>(lineNumber(u"TB011"_s)) : std::nullopt,
            GetSystemValue(u"Sys014"_s) == u"1"_s }))
        return false;
    // With FMB064 at 40 and an issue of 5 the new total is 35; updateINVMB passes on both the new
    // and the old figure.
    const std::optional<double> total = addQuantity(item, FMB064, sign * FQUANTY);
    if (!total)
        return false;
    FAQUANTY = *total;
    // The call also leaves the balance it read in FMC007Read, which updateINVMC passes on beside
    // the new one.
    const std::optional<double> balance
        = newBalance(item, line(u"TB012"_s), sign * FQUANTY, nullptr, &FMC007Read);
    if (!balance)
        return false;
    FMC007 = *balance;
    return true;
}

bool TxnINVI05::updateOtherTables()
{
    if (!FMB001NotNull)
        return true;
    // The chain stops at the first failure, so INVME and INVMF are not touched once one of these
    // three has failed.
    if (!updateINVMB() || !updateINVMC() || !updateINVLA())
        return false;
    return !FMB022_Y || (updateINVME() && updateINVMF());
}

bool TxnINVI05::updateINVMB()
{
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        TUpdateINVMB::StockLine {
            .date = confirmDate, .quantity = FAQUANTY, .mb064 = FMB064, .amount = FLA013 });
}

bool TxnINVI05::updateINVMC()
{
    return callUpdater(*aUpdINVMCObj, QrySourceD,
        TUpdateINVMC::StockLine {
            .date = confirmDate, .mc007 = FMC007, .amount = FLA013, .read = FMC007Read });
}

bool TxnINVI05::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kINVI05RowColumns);
    // This is the direction of the slip type as it stands, without the reversal for an un-confirm
    // that prepareLine puts into its sign.
    row.direction = int(lineNumber(u"MQ010"_s));
    row.la010 = line(u"TB017"_s);
    row.amount = FLA013;
    row.kind = line(u"MQ008"_s);
    row.la015 = line(u"MQ011"_s);
    row.packs = lineNumber(u"TB022"_s);
    // The result is held back so that reportLedger runs whether or not the ledger update worked.
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    reportLedger(line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s));
    return result;
}

bool TxnINVI05::updateINVME()
{
    TUpdateINVME::WorkBatch row = workBatchRow(kINVI05RowColumns);
    row.source = line(u"MQ014"_s);
    row.me009 = line(u"TB015"_s);
    row.me010 = line(u"TB016"_s);
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnINVI05::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kINVI05RowColumns);
    row.direction = int(lineNumber(u"MQ010"_s));
    row.kind = line(u"MQ008"_s);
    row.mf013 = line(u"TB017"_s);
    row.packs = lineNumber(u"TB022"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}
