/*
 * Costs and posts inventory adjustment lines. CheckPayStatus picks the comparison mode and tests
 * the slip against the stock. BeforeStartTransaction then turns the current line into four cost
 * parts, their total FLA013 and a unit cost, kept in inherited fields. updateOtherTables runs the
 * updaters one after another and stops at the first that fails. The ledger step reads FLA013, so a
 * line's costs must be settled before its updates start.
 */
#include "posting/engines/TxnINVI07.h"

#include "core/NumberUtils.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kINVI07RowColumns { .type = u"TK001"_s,
    .code = u"TK002"_s,
    .seq = u"TK003"_s,
    .item = u"TK004"_s,
    .warehouse = u"TK017"_s,
    .lot = u"TK018"_s };

// Initialising this constant registers the engine as a side effect when the program or library
// loads; the bool is only there to make the lambda run.
const bool TxnINVI07Registered = [] {
    RegisterTxnEngine<TxnINVI07>(u"TXNINVI07"_s);
    return true;
}();

// Only decreasing lines are checked: their quantities (in the stock unit) and
// their negative packages, against what the balances hold.
const stockChecks::Lines kAdjustmentLines { u"INVTK"_s, u"TK001"_s, u"TK002"_s, u"TK004"_s, u"TK017"_s,
    u"TK018"_s, u"MB004"_s, { u"TK007"_s }, { u"TK024"_s }, u"*-1"_s, QString(), u" AND TK024<0 "_s,
    u" AND TK007<0 "_s };

} // namespace

TxnINVI07::TxnINVI07()
{
    FTxnCode = u"TXNINVI07"_s;
    setTableRoles({ .master = u"INVTJ"_s,
        .masterType = u"TJ001"_s,
        .masterCode = u"TJ002"_s,
        .masterStatus = u"TJ010"_s,
        .masterTransDate = u"TJ003"_s,
        .masterSlipDate = u"TJ012"_s,
        .masterTransUser = u"TJ013"_s,
        .detail = u"INVTK"_s,
        .detailType = u"TK001"_s,
        .detailCode = u"TK002"_s,
        .detailSeq = u"TK003"_s,
        .detailStatus = u"TK023"_s });
    createStockUpdaters();
}

TxnINVI07::~TxnINVI07() = default;

void TxnINVI07::prepareDetailSQL()
{
    setDetailSQL(QStringList { u"select INVTK.*,MC004,MQ012,MQ014,MQ011,MQ013,"_s,
                     u"MB019,MB057,MB058,MB059,MB060,MB022"_s, u"from $$INVTK INVTK"_s,
                     u"left join $$CMSMQ on MQ001=TK001"_s, u"left join $$INVMB on MB001=TK004"_s,
                     u"left join $$CMSMC on MC001=TK017"_s,
                     u"where TK023=:TK023 and TK001=:TK001 and TK002=:TK002"_s, u"order by TK003"_s },
        u"TK023"_s);
}

void TxnINVI07::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Mode "2" checks plain quantities here.
    FMode = GetSystemValue(u"Sys024"_s) == u"3"_s ? u"3"_s : u"1"_s;
    checkStockSlip({ u"調整日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"調整日期"_s, u"TJ001"_s,
                       u"TJ002"_s, u"TJ011"_s, false },
        kAdjustmentLines,
        { u"庫存量不足[品號-庫別]:["_s, u"批號庫存量不足[品號-庫別-批號]:["_s,
            u"庫存包裝量不足[品號-庫別]:["_s, u"批號庫存包裝量不足[品號-庫別-批號]:["_s });
}

void TxnINVI07::BeforeStartTransaction()
{
    TbaseTxnDM::BeforeStartTransaction();
    const CostDigits digits = costDigits();
    const double quantity = lineNumber(u"TK007"_s);
    double *parts[] = { &FLA017, &FLA018, &FLA019, &FLA020 };
    // When both conditions hold, the item's costs MB057 to MB060 times the quantity make the
    // parts: costs 2, 1, 0.5 and 0 with quantity -10 give -20, -10, -5 and 0, so FLA013 is -35 and
    // FUNIT_COST 3.5. Otherwise the line's own TK012 to TK015 are the parts and TK016 the total.
    if (GetSystemValue(u"Sys014"_s) == u"1"_s && line(u"MQ011"_s) != u"y"_s) {
        FLA013 = 0;
        for (int i = 0; i < 4; ++i) {
            *parts[i] = RoundDec(digits.amount, lineNumber(u"MB0"_s + QString::number(57 + i)) * quantity);
            // Summing the parts after rounding keeps the total equal to them.
            FLA013 += *parts[i];
        }
    } else {
        for (int i = 0; i < 4; ++i)
            *parts[i] = lineNumber(u"TK0"_s + QString::number(12 + i));
        FLA013 = lineNumber(u"TK016"_s);
    }
    // A line of quantity 0 can still carry an amount; its unit cost is set to 0 to avoid the
    // division.
    FUNIT_COST = quantity != 0 ? RoundDec(digits.unit, FLA013 / quantity) : 0;
    // This comes last because it clears whatever either branch set: a line in a warehouse of kind
    // 2 posts its quantity without cost.
    if (line(u"MC004"_s) == u"2"_s)
        FUNIT_COST = FLA017 = FLA018 = FLA019 = FLA020 = FLA013 = 0;
}

bool TxnINVI07::updateOtherTables()
{
    // An item not marked Y posts nothing and still counts as done.
    if (line(u"MB019"_s) != u"Y"_s)
        return true;
    if (!updateINVMB() || !updateINVMC() || !updateINVLA())
        return false;
    // Only N skips the lot rows; an empty MB022 writes them.
    return line(u"MB022"_s) == u"N"_s || (updateINVME() && updateINVMF());
}

bool TxnINVI07::updateINVMB()
{
    return callUpdater(*aUpdINVMBObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnINVI07::updateINVMC()
{
    return callUpdater(*aUpdINVMCObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnINVI07::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kINVI07RowColumns);
    // The direction stays 1 for decreases too, because TK007 and FLA013 carry their own sign.
    row.direction = 1;
    row.la010 = line(u"TK022"_s);
    row.quantity = lineNumber(u"TK007"_s);
    row.amount = FLA013;
    row.kind = u"5"_s;
    row.la015 = line(u"MQ011"_s);
    row.packs = lineNumber(u"TK024"_s);
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    // Runs after a failed update as well, before the result is returned.
    reportLedger(line(u"TK001"_s), line(u"TK002"_s), line(u"TK003"_s));
    return result;
}

bool TxnINVI07::updateINVME()
{
    TUpdateINVME::WorkBatch row = workBatchRow(kINVI07RowColumns);
    row.source = line(u"MQ014"_s);
    row.me009 = line(u"TK019"_s);
    row.me010 = line(u"TK020"_s);
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnINVI07::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kINVI07RowColumns);
    row.direction = 1;
    row.kind = u"5"_s;
    row.quantity = lineNumber(u"TK007"_s);
    row.mf013 = line(u"TK022"_s);
    row.packs = lineNumber(u"TK024"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}
