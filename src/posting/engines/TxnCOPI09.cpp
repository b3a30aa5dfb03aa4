/*
 * Posts and reverses sales returns (COPTI, lines COPTJ). CheckPayStatus clears the bill state and
 * runs the checks. For a line, prepareLine then works out cost, new balances and new order and
 * delivery quantities into members, and postLine hands those members to the updaters, so preparing
 * must come before posting. The receivable bill is made apart from the lines, in WithMasterStatus,
 * and its confirmation is started from AfterMasterDone. FAction "A" posts the return and "B" takes
 * it back, mostly by turning the sign of the quantities.
 */
#include "posting/engines/TxnCOPI09.h"

#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kCOPI09RowColumns { .type = u"TJ001"_s,
    .code = u"TJ002"_s,
    .seq = u"TJ003"_s,
    .item = u"TJ004"_s,
    .name = u"TJ005"_s,
    .spec = u"TJ006"_s,
    .warehouse = u"TJ013"_s,
    .lot = u"TJ014"_s };

// The factory creates the engine for its code from the start of the program on.
const bool TxnCOPI09Registered = [] {
    // The constant exists only so that its initializer runs this registration during static
    // initialization.
    RegisterTxnEngine<TxnCOPI09>(u"TXNCOPI09"_s);
    return true;
}();

} // namespace

TxnCOPI09::TxnCOPI09()
{
    // Set before the updaters below are made, because their constructors take the code.
    FTxnCode = u"TXNCOPI09"_s;
    setTableRoles({ .master = u"COPTI"_s,
        .masterType = u"TI001"_s,
        .masterCode = u"TI002"_s,
        .masterStatus = u"TI019"_s,
        .masterTransDate = u"TI003"_s,
        .masterSlipDate = u"TI034"_s,
        .masterTransUser = u"TI035"_s,
        .detail = u"COPTJ"_s,
        .detailType = u"TJ001"_s,
        .detailCode = u"TJ002"_s,
        .detailSeq = u"TJ003"_s,
        .detailStatus = u"TJ021"_s });
    createStockUpdaters();
    aUpdCOPTDObj = std::make_unique<TUpdateCOPTD>(FTxnCode, Database1);
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
    aUpdCOPTHObj = std::make_unique<TUpdateCOPTH>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnCOPI09::~TxnCOPI09() = default;

void TxnCOPI09::prepareDetailSQL()
{
    // The joins are left joins, so a line stays in the set when its document type, warehouse or
    // customer row is missing, with nulls in those columns. A is the return's document type and B
    // the bill type named by A.MQ021; C is the customer and D the customer that C.MA065 points to.
    // MA043 is selected from both customers, hence the two aliases. A null TJ024 fails the <>
    // test, so such a line is not selected.
    setDetailSQL(
        { u"select COPTJ.*,COPTI.*, "_s, u" TI011,TI012,TI013,TI014,TI015,TI017,TI021,TI026,TI027,TI033, "_s,
            u" A.MQ008,A.MQ010,A.MQ018,A.MQ020,A.MQ021,B.MQ015,MC004, "_s,
            u" C.MA001,C.MA002,C.MA022,C.MA044,C.MA045,C.MA065,C.MA066, "_s,
            u" D.MA003,D.MA010,D.MA044,D.MA045 "_s, u" ,C.MA043 MA043A,D.MA043 MA043B "_s,
            u" from $$COPTJ COPTJ "_s, u" left join $$COPTI COPTI on TI001=TJ001 and TI002=TJ002 "_s,
            u" left join $$CMSMQ A on A.MQ001=TJ001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
            u" left join $$CMSMC on MC001=TJ013 "_s, u" left join $$COPMA C on C.MA001=TI004 "_s,
            u" left join $$COPMA D on D.MA001=C.MA065 "_s,
            u" where TJ021=:TJ021 and TJ001=:TJ001 and TJ002=:TJ002 and TJ024<>'Y' "_s,
            u" order by TJ003"_s },
        u"TJ021"_s);
}

// ----- the checks

void TxnCOPI09::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The bill comes from this return's own lines only: a return without one gets none.
    clearBillSettings();
    // Cleared so that no bill number or TA020/TA021 value of an earlier slip reaches this one.
    FACRTASeqNo.clear();
    FTA020.clear();
    FTA021.clear();
    FMode = GetSystemValue(u"Sys024"_s);
    checkReturn();
    Query1.close();
    Query2.close();
}

// Checks one return and stops at the first refusal. The stock date is checked for every action;
// the invoice limit only for a confirm, the journal and bill checks only for an un-confirm.
// CheckPayStatus does not use the result.
bool TxnCOPI09::checkReturn()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    if (!checkStockDate(u"銷退日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"銷退日期"_s))
        return false;
    if (FAction == u"A"_s) {
        // The limit applies only when sys026 is 2, the return's type has MQ020 'Y' and its bill
        // type has MQ036 'Y'. Amount and tax are added before comparing, and only a greater sum is
        // refused: with a limit of 1000, 950 + 50 passes and 951 + 50 does not.
        if (GetSystemValue(u"sys026"_s) == u"2"_s
            && openOn(Query1,
                { u" select B.MQ037 "_s,
                    u" FROM $$CMSMQ A ,$$CMSMQ B WHERE A.MQ021=B.MQ001 AND A.MQ001=:MQ001 AND A.MQ020='Y' AND B.MQ036='Y'  "_s },
                { { u"MQ001"_s, master(u"TI001"_s) } })
            && CompareFloat(QrySourceM.fieldByName(u"TI037"_s).asFloat()
                       + QrySourceM.fieldByName(u"TI038"_s).asFloat(),
                   Query1.fieldByName(u"MQ037"_s).asFloat())
                == 1) {
            refuse(u"單頭本幣銷退金額+本幣銷退稅額不能大於結帳單別的發票限定金額!"_s,
                QVariantList { QString() }, u"200008"_s);
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    // Either flag set to 'Y' means automatic journal entries have been made from the return, so it
    // can no longer be un-confirmed.
    if (master(u"TI031"_s) == u"Y"_s || master(u"TI032"_s) == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
        return false;
    }
    return !refuseBilledReturn(u"ACRTB"_s, u"ACRTA"_s, u"TA025"_s, master(u"TI001"_s), master(u"TI002"_s));
}

// ----- the line

bool TxnCOPI09::prepareLine()
{
    // Reset so that a line that skips prepareStock does not keep the cost of the line before.
    FCOST = 0;
    const QString item = line(u"TJ004"_s);
    if (!readStockItem(item, lineNumber(u"TJ007"_s), line(u"TJ008"_s)))
        return false;
    FBit = localAmountDigits();
    if (FMB001NotNull && !prepareStock())
        return false;
    if (!prepareOrderLine() || !prepareDeliveryLine())
        return false;
    prepareBillLine();
    return true;
}

// Works out cost and new stock figures without writing them. A confirm adds the returned quantity
// and an un-confirm takes it off: a line of 5 is passed on as +5 or -5.
bool TxnCOPI09::prepareStock()
{
    const QString item = line(u"TJ004"_s), unit = line(u"TJ008"_s);
    const double s = FAction == u"A"_s ? 1 : -1;
    if (FAction == u"A"_s) {
        if (!costLine({ line(u"TJ001"_s), line(u"TJ002"_s), line(u"TJ003"_s), item, unit, line(u"MC004"_s),
                FQUANTY, std::nullopt, GetSystemValue(u"Sys014"_s) == u"1"_s }))
            return false;
    } else {
        // Back by the cost the confirm recorded.
        costFromLedger(line(u"TJ001"_s), line(u"TJ002"_s), line(u"TJ003"_s), costDigits().unit);
    }
    // Both branches above leave the cost in FLA013; the INVMB, INVMC and INVLA updates all take it
    // from FCOST.
    FCOST = FLA013;
    const std::optional<double> total = addQuantity(item, FMB064, s * FQUANTY);
    if (!total)
        return false;
    FAQUANTY = *total;
    FMC007_Old = 0;
    // FMC007 gets the balance after the move and FMC007_Old the one read before it; updateINVMC
    // passes on both.
    const std::optional<double> balance = newBalance(item, line(u"TJ013"_s), s * FQUANTY, &FMC007_Old);
    if (!balance)
        return false;
    FMC007 = *balance;
    lotDates(FMF011, FMF012);
    return true;
}

bool TxnCOPI09::prepareOrderLine()
{
    // The delivered quantity less the returned one, in the order line's unit.
    FTD009 = 0;
    // The sign is the reverse of the stock move. With 20 delivered and 5 returned in the same
    // unit, a confirm gives 15 and an un-confirm brings back 20.
    return moveLine(
        { { u"select TD009,TD010,TD025 from $$COPTD WHERE TD001=:TJ018 and TD002=:TJ019 and TD003=:TJ020 "_s },
            { { u"TJ018"_s, line(u"TJ018"_s) }, { u"TJ019"_s, line(u"TJ019"_s) },
                { u"TJ020"_s, line(u"TJ020"_s) } },
            u"TD010"_s, u"TD009"_s, false, u"Call Counter error: UnitConvert ! "_s },
        line(u"TJ004"_s), lineNumber(u"TJ007"_s), line(u"TJ008"_s), FAction == u"A"_s ? -1 : 1, FTD009);
}

bool TxnCOPI09::prepareDeliveryLine()
{
    // The returned quantity raised, added by the counter whatever the quantity
    // mode, on the delivery line of the connection's current database.
    FTH043 = 0;
    // Opposite in sign to the order line: with 0 returned so far, confirming a return of 5 gives
    // 5, and un-confirming it gives 0 again.
    return moveLine(
        { { u"select TH009,TH043 from COPTH WHERE TH001=:TH001 and TH002=:TH002 and TH003=:TH003 "_s },
            { { u"TH001"_s, line(u"TJ015"_s) }, { u"TH002"_s, line(u"TJ016"_s) },
                { u"TH003"_s, line(u"TJ017"_s) } },
            u"TH009"_s, u"TH043"_s, true, u"Call Counter error: UnitConvert ! "_s },
        line(u"TJ004"_s), lineNumber(u"TJ007"_s), line(u"TJ008"_s), FAction == u"A"_s ? 1 : -1, FTH043);
}

// Looks for a bill line by the return's type and number, not by line number, so one live bill line
// counts for the whole return. Lines with TB012 'V' do not count. When one is found the bill
// settings are left as they were, and FIsNotNull keeps makeBill from numbering a new bill.
void TxnCOPI09::prepareBillLine()
{
    FIsNotNull
        = openOn(Query2, { u"select * from $$ACRTB WHERE TB005=:TJ001 and TB006=:TJ002 AND TB012<>'V' "_s },
            { { u"TJ001"_s, line(u"TJ001"_s) }, { u"TJ002"_s, line(u"TJ002"_s) } });
    Query2.close();
    if (FIsNotNull)
        return;
    FMQ020 = line(u"MQ020"_s);
    FMQ021 = line(u"MQ021"_s);
    FMQ015 = line(u"MQ015"_s);
    FTA020.clear();
    FTA021.clear();
}

bool TxnCOPI09::updateOtherTables()
{
    // The bill goes with the return's final status (WithMasterStatus).
    return postLine();
}

// Writes what prepareLine worked out and stops at the first updater that fails. A line without a
// stock item moves only the order line.
bool TxnCOPI09::postLine()
{
    if (!FMB001NotNull)
        return updateCOPTD();
    if (!updateINVMB() || !updateINVMC() || !updateINVLA())
        return false;
    // With lots the order line goes before the delivery line, without after it.
    if (FMB022_Y)
        return updateINVME() && updateINVMF() && updateCOPTD() && updateCOPTH();
    return updateCOPTH() && updateCOPTD();
}

// ----- the updater calls

bool TxnCOPI09::updateINVMB()
{
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        TUpdateINVMB::Move { .date = confirmDate, .quantity = FAQUANTY, .cost = FCOST, .mb064 = FMB064 });
}

// The quantity is the new balance, not the difference, so direction stays 1 for both actions; the
// sign already went into FMC007.
bool TxnCOPI09::updateINVMC()
{
    return arrayUpdate(*aUpdINVMCObj,
        TUpdateINVMC::StockRow { .database = Database1.defaultDatabase(),
            .item = line(u"TJ004"_s),
            .warehouse = line(u"TJ013"_s),
            .quantity = FMC007,
            .amount = FCOST,
            .mc007Read = FMC007_Old,
            .direction = 1,
            .packs = lineNumber(u"TJ035"_s),
            .engine = FTxnCode });
}

bool TxnCOPI09::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kCOPI09RowColumns);
    row.direction = 1;
    row.la010 = line(u"MA002"_s);
    row.amount = FCOST;
    row.kind = u"2"_s;
    row.la015 = u"N"_s;
    row.packs = lineNumber(u"TJ035"_s);
    // The result is held so that reportLedger runs whether or not the ledger row was written.
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    reportLedger(line(u"TJ001"_s), line(u"TJ002"_s), line(u"TJ003"_s));
    return result;
}

// Called only for items with lots; the two dates are those lotDates filled in prepareStock.
bool TxnCOPI09::updateINVME()
{
    TUpdateINVME::Batch row = batchRow(kCOPI09RowColumns);
    row.me009 = FMF011;
    row.me010 = FMF012;
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnCOPI09::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kCOPI09RowColumns);
    row.direction = 1;
    row.kind = u"2"_s;
    row.packs = lineNumber(u"TJ035"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}

bool TxnCOPI09::updateCOPTD()
{
    return callUpdater(
        *aUpdCOPTDObj, QrySourceD, TUpdateCOPTD::Quantity { .date = confirmDate, .quantity = FTD009 });
}

bool TxnCOPI09::updateCOPTH()
{
    return callUpdater(
        *aUpdCOPTHObj, QrySourceD, TUpdateCOPTH::Return { .date = confirmDate, .th043 = FTH043 });
}

// Runs from makeBill through postBill, after the bill number and type have been set.
bool TxnCOPI09::updateACRTA()
{
    return callUpdater(*aUpdACRTAObj, QrySourceD,
        TUpdateACRTA::ReturnBill { .date = confirmDate,
            .number = FACRTASeqNo,
            .ta020 = FTA020,
            .ta021 = FTA021,
            .billType = FMQ021,
            .digits = FBit,
            .signOff = u"N"_s,
            .database = FDBName });
}

// ----- the receivable bill

void TxnCOPI09::WithMasterStatus()
{
    // The bill is written with the status, from the return's lines as they
    // stand: whichever run confirms the return bills it, once.
    billWithStatus(
        [this] {
            // Starts from cleared settings, so that prepareBillLine alone decides them. FBit is
            // set here too because the bill takes it as its digits and must not depend on
            // prepareLine having run.
            clearBillSettings();
            FTA020.clear();
            FTA021.clear();
            FBit = localAmountDigits();
        },
        [this] { prepareBillLine(); }, [this] { makeBill(); });
}

void TxnCOPI09::AfterMasterDone()
{
    TbaseTxnDM::AfterMasterDone();
    // Only a return whose confirmed status was written has its bill confirmed.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}

void TxnCOPI09::makeBill()
{
    // A bill is asked for only when no live bill line was found and the return's type has MQ020
    // 'Y'; a return already billed fails the first test whatever its type says.
    FACRTASeqNo = billNumber(!FIsNotNull && FMQ020 == u"Y"_s, FMQ021, u"ACRTA"_s, confirmDate);
    // Written under a later number when its own was taken.
    postBill({ FMQ021, FACRTASeqNo, u"TXNACRI02"_s, confirmDate, u" TXNACRI02 Transaction Error ! "_s,
                 FMQ015 == u"Y"_s },
        [this] { return updateACRTA() ? aUpdACRTAObj->WrittenBillNo() : QString(); });
}
