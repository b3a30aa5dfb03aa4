/*
 * Posts purchase returns line by line and bills them as a whole. For each line prepareLine works
 * out the new quantities and the cost into fields, and updateOtherTables then hands those fields
 * to the updaters, so preparing must come before updating. FAction sets the sign: "A" takes the
 * goods out and "B" puts them back. The bill follows its own path: WithMasterStatus builds it when
 * the return's status is written, and AfterMasterDone confirms it afterwards.
 */
#include "posting/engines/TxnPURI11.h"

#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kPURI11RowColumns { .type = u"TJ001"_s,
    .code = u"TJ002"_s,
    .seq = u"TJ003"_s,
    .item = u"TJ004"_s,
    .name = u"TJ005"_s,
    .spec = u"TJ006"_s,
    .warehouse = u"TJ011"_s,
    .lot = u"TJ012"_s };

// The factory creates the engine for its code from the start of the program on.
const bool TxnPURI11Registered = [] {
    RegisterTxnEngine<TxnPURI11>(u"TXNPURI11"_s);
    return true;
}();

// The lines a return takes out of stock; in mode "3" the quantities are bound
// as TJ001A/TJ002A, the packages as TJ001B/TJ002B.
const stockChecks::Lines kReturnLines { u"PURTJ"_s, u"TJ001"_s, u"TJ002"_s, u"TJ004"_s, u"TJ011"_s,
    u"TJ012"_s, u"TJ007"_s, { u"TJ009"_s }, { u"TJ024"_s }, {}, {}, {}, {}, u"A"_s, u"B"_s };

} // namespace

TxnPURI11::TxnPURI11()
{
    // Set before the updaters are made, since their constructors take the code.
    FTxnCode = u"TXNPURI11"_s;
    setTableRoles({ .master = u"PURTI"_s,
        .masterType = u"TI001"_s,
        .masterCode = u"TI002"_s,
        .masterStatus = u"TI013"_s,
        .masterTransDate = u"TI003"_s,
        .masterSlipDate = u"TI014"_s,
        .masterTransUser = u"TI026"_s,
        .detail = u"PURTJ"_s,
        .detailType = u"TJ001"_s,
        .detailCode = u"TJ002"_s,
        .detailSeq = u"TJ003"_s,
        .detailStatus = u"TJ020"_s });
    createStockUpdaters();
    aUpdPURTDObj = std::make_unique<TUpdatePURTD>(FTxnCode, Database1);
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnPURI11::~TxnPURI11() = default;

void TxnPURI11::prepareDetailSQL()
{
    // Picks the lines in the bound status without any inspection condition. A line whose supplier
    // or warehouse row is missing is kept, with null in the joined columns.
    setDetailSQL(
        { u"select PURTJ.*,PURTI.*, "_s, u" MA002,MA036,MA037,MA038,MA039,E.MC004, "_s,
            u" A.MQ018,A.MQ020,A.MQ021,B.MQ015 "_s, u" ,MA034,MA035 "_s, u"from $$PURTJ PURTJ "_s,
            u" left join $$PURTI PURTI on TJ001=TI001 and TJ002=TI002 "_s,
            u" left join $$CMSMQ A on A.MQ001=TJ001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
            u" left join $$CMSMC E on E.MC001=TJ011 "_s, u" left join $$PURMA on MA001=TI004 "_s,
            u"where TJ020=:TJ020 and TJ001=:TJ001 and TJ002=:TJ002 "_s, u"order by TJ003"_s },
        u"TJ020"_s);
}

// ----- the checks

void TxnPURI11::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The bill comes from this return's own lines only: a return without one gets none.
    clearBillSettings();
    FACPTASeqNo.clear();
    FTA019.clear();
    FTA020.clear();
    // Modes other than "1" and "2" compare packages as well.
    const QString mode = GetSystemValue(u"Sys024"_s);
    // An empty or unknown setting, say "5", also becomes "3", so checkReturn passes on one of
    // three known modes.
    FMode = mode == u"1"_s || mode == u"2"_s ? mode : u"3"_s;
    checkReturn();
    Query1.close();
    Query2.close();
}

bool TxnPURI11::checkReturn()
{
    // The date is tested for both actions, because an un-confirm moves stock as well.
    if (!checkStockDate(u"退貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"退貨日期"_s))
        return false;
    const QString type = QrySourceM.fieldByName(u"TI001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TI002"_s).asString();
    if (FAction == u"B"_s) {
        if (QrySourceM.fieldByName(u"TI024"_s).asString() == u"Y"_s) {
            refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
            return false;
        }
        // refuseBilledReturn answers true when it has refused, hence the negation; the stock test
        // below works the same way.
        return !refuseBilledReturn(u"ACPTB"_s, u"ACPTA"_s, u"TA024"_s, type, code);
    }
    // Coverage is tested for the confirm alone: an un-confirm brings goods in and cannot run short
    // through its own quantities.
    if (FAction == u"A"_s)
        return !stockChecks::refuse(*this, stockChecks::find(*this, kReturnLines, type, code, FMode), FMode);
    return true;
}

// ----- the line

bool TxnPURI11::prepareLine()
{
    // Cleared for each line, so one that skips prepareStock does not carry the cost of the line
    // before.
    FCOST = 0;
    const QString item = line(u"TJ004"_s);
    if (!readStockItem(item, lineNumber(u"TJ009"_s), line(u"TJ007"_s)))
        return false;
    FBit = localAmountDigits();
    // With FMB001NotNull false the stock values are skipped while the order line is still moved.
    // updateOtherTables makes the same test, and the two must agree or the stock updaters would
    // get values of an earlier line.
    if (FMB001NotNull && !prepareStock())
        return false;
    if (!prepareOrderLine())
        return false;
    // Runs for each line, but its bill query looks at the whole return, not at the line.
    prepareBillLine();
    FTA044 = u"N"_s;
    return true;
}

bool TxnPURI11::prepareStock()
{
    const QString item = line(u"TJ004"_s);
    const bool confirming = FAction == u"A"_s;
    const QString standard = GetSystemValue(u"Sys014"_s);
    CostLine cost { line(u"TJ001"_s), line(u"TJ002"_s), line(u"TJ003"_s), item, line(u"TJ007"_s),
        line(u"MC004"_s), FQUANTY, std::nullopt, standard == u"1"_s };
    // The un-confirm takes amount and quantity from the ledger row, not from the line, so the cost
    // that comes back equals the one that went out. A row without a quantity counts as 0; no row
    // to read fails the line.
    if (!confirming) {
        // Back by what the confirm put into the ledger.
        cost.ledgerRow = true;
        const std::optional<LineCost> posted = lineCost(cost, Query1);
        if (!posted)
            return false;
        FCOST = posted->amount;
        const std::optional<double> total = addQuantity(item, FMB064, posted->quantity.value_or(0));
        if (!total)
            return false;
        FAQUANTY = *total;
    } else {
        // The confirm passes the quantity negated: a return of 30 goes in as -30.
        const std::optional<double> total = addQuantity(item, FMB064, -FQUANTY);
        if (!total)
            return false;
        FAQUANTY = *total;
        // The line's own amount unless the item's cost parts are the rule.
        if (standard != u"1"_s)
            cost.given = lineNumber(u"TJ032"_s);
        if (!costLine(cost))
            return false;
        FCOST = FLA013;
    }
    // newBalance fills this with the balance it read; updateINVMC passes it on beside the new one,
    // so both must come from the same read.
    FMC007_Old = 0;
    const std::optional<double> balance
        = newBalance(item, line(u"TJ011"_s), (confirming ? -1 : 1) * FQUANTY, &FMC007_Old);
    if (!balance)
        return false;
    FMC007 = *balance;
    // The two dates go into the batch row that updateINVME writes.
    lotDates(FMF011, FMF012);
    return true;
}

bool TxnPURI11::prepareOrderLine()
{
    // The received quantity less the returned one, in the order line's unit.
    FPUR_QUANTY = 0;
    // With TD015 at 50 and 10 returned in the same unit, the confirm leaves 40 in FPUR_QUANTY and
    // the un-confirm brings it back to 50.
    return moveLine(
        { { u"select TD009,TD015 from $$PURTD WHERE TD001=:TJ016 and TD002=:TJ017 and TD003=:TJ018 "_s },
            { { u"TJ016"_s, line(u"TJ016"_s) }, { u"TJ017"_s, line(u"TJ017"_s) },
                { u"TJ018"_s, line(u"TJ018"_s) } },
            u"TD009"_s, u"TD015"_s },
        line(u"TJ004"_s), lineNumber(u"TJ009"_s), line(u"TJ007"_s), FAction == u"A"_s ? -1 : 1, FPUR_QUANTY);
}

void TxnPURI11::prepareBillLine()
{
    // Looks for a bill line of this return whose status is not 'V'. When there is one, the bill
    // type fields are left alone and makeBill asks for no new number.
    FIsNotNull
        = openOn(Query2, { u"select * from $$ACPTB WHERE TB005=:TJ001 and TB006=:TJ002 AND TB012<>'V' "_s },
            { { u"TJ001"_s, line(u"TJ001"_s) }, { u"TJ002"_s, line(u"TJ002"_s) } });
    Query2.close();
    if (FIsNotNull)
        return;
    FMQ020 = line(u"MQ020"_s);
    FMQ021 = line(u"MQ021"_s);
    FMQ015 = line(u"MQ015"_s);
    FTA019 = FTA020 = confirmDate;
}

bool TxnPURI11::updateOtherTables()
{
    if (FMB001NotNull) {
        // The first updater that fails ends the line with false, and those after it are not
        // called.
        if (!updateINVMB() || !updateINVMC() || !updateINVLA())
            return false;
        if (FMB022_Y && (!updateINVME() || !updateINVMF()))
            return false;
    }
    // The bill goes with the return's final status (WithMasterStatus).
    return updatePURTD();
}

// ----- the updater calls

bool TxnPURI11::updateINVMB()
{
    // Takes the new total from prepareStock, not the quantity of the line; FCOST is the amount of
    // this line alone.
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        TUpdateINVMB::Move { .date = confirmDate, .quantity = FAQUANTY, .cost = FCOST, .mb064 = FMB064 });
}

bool TxnPURI11::updateINVMC()
{
    // The direction is -1 for both actions. What differs between them is the balance, which
    // prepareStock has already worked out with the right sign.
    return arrayUpdate(*aUpdINVMCObj,
        TUpdateINVMC::StockRow { .database = Database1.defaultDatabase(),
            .item = line(u"TJ004"_s),
            .warehouse = line(u"TJ011"_s),
            .quantity = FMC007,
            .amount = FCOST,
            .mc007Read = FMC007_Old,
            .direction = -1,
            .packs = lineNumber(u"TJ024"_s),
            .engine = FTxnCode });
}

bool TxnPURI11::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kPURI11RowColumns);
    row.direction = -1;
    row.la010 = line(u"MA002"_s);
    row.amount = FCOST;
    row.kind = u"1"_s;
    row.la015 = u"Y"_s;
    row.packs = lineNumber(u"TJ024"_s);
    // The result is kept while reportLedger runs, so the report is made whether or not the write
    // succeeded.
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    reportLedger(line(u"TJ001"_s), line(u"TJ002"_s), line(u"TJ003"_s));
    return result;
}

bool TxnPURI11::updateINVME()
{
    TUpdateINVME::Batch row = batchRow(kPURI11RowColumns);
    row.me009 = FMF011;
    row.me010 = FMF012;
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnPURI11::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kPURI11RowColumns);
    row.direction = -1;
    row.kind = u"1"_s;
    row.packs = lineNumber(u"TJ024"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}

bool TxnPURI11::updatePURTD()
{
    // FPUR_QUANTY is the order line's resulting received quantity, not the change.
    return callUpdater(
        *aUpdPURTDObj, QrySourceD, TUpdatePURTD::Quantity { .date = confirmDate, .quantity = FPUR_QUANTY });
}

bool TxnPURI11::updateACPTA()
{
    // The number and the bill type must be in place by now, so the call belongs inside makeBill,
    // after prepareBillLine.
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::ReturnBill { .date = confirmDate,
            .number = FACPTASeqNo,
            .ta019 = FTA019,
            .ta020 = FTA020,
            .billType = FMQ021,
            .digits = FBit,
            .ta044 = FTA044,
            .database = FDBName });
}

// ----- the payable bill

void TxnPURI11::WithMasterStatus()
{
    // The bill is written with the status, from the return's lines as they
    // stand: whichever run confirms the return bills it, once.
    billWithStatus(
        [this] {
            // Everything the bill needs is set afresh, since the fields may still hold values from
            // the line posted last.
            clearBillSettings();
            FTA019.clear();
            FTA020.clear();
            FTA044 = u"N"_s;
            FBit = localAmountDigits();
        },
        [this] { prepareBillLine(); }, [this] { makeBill(); });
}

void TxnPURI11::AfterMasterDone()
{
    TbaseTxnDM::AfterMasterDone();
    // Only a return whose confirmed status was written has its bill confirmed.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}

void TxnPURI11::makeBill()
{
    // A number is asked for when the return has no bill yet and MQ020 is not "N"; an existing bill
    // turns the request off.
    FACPTASeqNo = billNumber(!FIsNotNull && FMQ020 != u"N"_s, FMQ021, u"ACPTA"_s, confirmDate);
    // Written under a later number when its own was taken.
    postBill({ FMQ021, FACPTASeqNo, u"TXNACPI02"_s, confirmDate, u" TXNACPI02 Transaction Error ! "_s,
                 FMQ015 == u"Y"_s },
        [this] { return updateACPTA() ? aUpdACPTAObj->WrittenBillNo() : QString(); });
}
