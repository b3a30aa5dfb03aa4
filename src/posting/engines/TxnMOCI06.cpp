/*
 * Checks subcontract receipts, posts their lines and bills a receipt once it is confirmed whole.
 * CheckPayStatus clears the bill settings and refuses a bad receipt; prepareLine loads a line's
 * date, quantities, price and bill settings into members, which updateOtherTables then hands to
 * the updaters. AfterDetailDone decides whether the receipt stays open, WithMasterStatus gathers
 * the bill from the lines again, and AfterMasterDone confirms that bill. FMAXDAY, read through
 * stockDate(), dates the updates, so it must be set from the current line before anything is
 * posted.
 */
#include "posting/engines/TxnMOCI06.h"

#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/engines/ReceiptTotals.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI06Registered = [] {
    RegisterTxnEngine<TxnMOCI06>(u"TXNMOCI06"_s);
    return true;
}();

} // namespace

TxnMOCI06::TxnMOCI06() : TxnMOCI06(u"TXNMOCI06"_s) { }

// The column names are matched by position, and the closing 1 is -1 in the return engine. TH005 is
// a header column: it can be read from a line only because linesSelect also selects MOCTH.*.
TxnMOCI06::TxnMOCI06(const QString &xTxnCode)
    : TSubcontractTxnDM(xTxnCode,
        { u"TI001"_s, u"TI002"_s, u"TI003"_s, u"TI004"_s, u"TI005"_s, u"TI006"_s, u"TI008"_s, u"TI019"_s,
            u"TI009"_s, u"TI010"_s, u"TI013"_s, u"TI014"_s, u"TH005"_s, u"TI011"_s, u"TI012"_s, 1 })
{
    setTableRoles({ .master = u"MOCTH"_s,
        .masterType = u"TH001"_s,
        .masterCode = u"TH002"_s,
        .masterStatus = u"TH023"_s,
        .masterTransDate = u"TH003"_s,
        .masterSlipDate = u"TH029"_s,
        .detail = u"MOCTI"_s,
        .detailType = u"TI001"_s,
        .detailCode = u"TI002"_s,
        .detailSeq = u"TI003"_s,
        .detailStatus = u"TI037"_s,
        .detailTransUser = u"TI043"_s });
    aUpdPURMAObj = std::make_unique<TUpdatePURMA>(FTxnCode, Database1);
    aUpdMOCMAObj = std::make_unique<TUpdateMOCMA>(FTxnCode, Database1);
}

TxnMOCI06::~TxnMOCI06() = default;

// Join B goes through A.MQ021, the bill type, so A must be joined first. Left joins keep a line
// whose type, warehouse or supplier has no row.
QStringList TxnMOCI06::linesSelect()
{
    return { u"select MOCTI.*,MOCTH.*, "_s, u" MA001,MA002,MA036,MA037,MA038,MA039,MA045,E.MC004, "_s,
        u" A.MQ003,A.MQ018,A.MQ020,A.MQ021,B.MQ015,C.MQ003 AS MQ003_C "_s, u" ,MA034,MA035 "_s,
        u"from $$MOCTI MOCTI "_s, u" left join $$MOCTH MOCTH on TI001=TH001 and TI002=TH002 "_s,
        u" left join $$CMSMQ A on A.MQ001=TI001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
        u" left join $$CMSMQ C on C.MQ001=TI013 "_s, u" left join $$CMSMC E on E.MC001=TI009 "_s,
        u" left join $$PURMA on MA001=TH005 "_s };
}

void TxnMOCI06::prepareDetailSQL()
{
    // A line waiting for inspection (TI035 "1") is left out once it has a quantity: TI007 = 10
    // keeps it out. With all four quantities at 0 it is selected, and updateOtherTables then fails
    // it.
    setDetailSQL(linesSelect()
            + QStringList { u"where TI038='N' and TI037=:TI037 and TI001=:TI001 and TI002=:TI002  "_s,
                u" and (TI035<>'1' OR (TI035='1' AND TI007=0 AND TI019=0 AND TI021=0 AND TI022=0))  "_s,
                u"order by TI003"_s },
        u"TI037"_s);
}

// ----- the checks

void TxnMOCI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Each receipt of a run is billed on its own lines.
    clearBillSettings();
    checkReceipt();
    Query1.close();
    Query2.close();
}

// Acceptance is checked whatever the action, then a confirm and an un-confirm go separate ways.
// Retotalling the header comes last for a confirm, so that a receipt refused earlier does not
// reach it.
bool TxnMOCI06::checkReceipt()
{
    const QString type = QrySourceM.fieldByName(u"TH001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TH002"_s).asString();
    const lineUpdaters::Values keys { { u"TI001"_s, type }, { u"TI002"_s, code } };
    if (!checkAcceptance(u"MOCTI"_s, u"TI018"_s, keys,
            { u"select * from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 "_s, u"   AND TI035='1' "_s,
                u"  AND (TI007<>0 OR TI019<>0 OR TI021<>0 OR TI022<>0) "_s },
            u"TI003"_s))
        return false;
    if (FAction == u"A"_s) {
        if (refuseOnReference(
                {
                    { { u"select * from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 "_s,
                          u"   AND TI010='********************' "_s },
                        u"TI001"_s, u"TI002"_s, u"單身料號需做批號管理,請先補齊正確批號資料!"_s, {},
                        DocumentReference::NoValues, u"100161"_s },
                    { { u" select TI001,TI002,TI003 from $$MOCTI,$$MOCTA WHERE TI001=:TI001 AND TI002=:TI002 "
                        u"AND TI013=TA001  AND TI014=TA002 AND (TA011='y' OR TA011='Y') "_s,
                          u" AND SUBSTRING(TA014,1,6)<SUBSTRING(:TA014,1,6) "_s },
                        u"TI001"_s, u"TI002"_s, u"入庫月份不可大於此製令之完工月份"_s, {},
                        DocumentReference::NoValues, u"100467"_s, u"TA014"_s },
                },
                type, code, QrySourceM.fieldByName(u"TH003"_s).asString()))
            return false;
        if (!receiptTotals::retotalHeader(
                *this, receiptTotals::subcontractReceiptTotals(), QrySourceM, type, code)) {
            // Refused without a message.
            FCanDo = false;
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    // The journal marks sit on the lines here, and one marked line refuses the whole receipt; the
    // bill is looked for only if no mark is found.
    if (refuseOnReference(
            { { { u"select TI001 from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 AND ((TI041='Y') OR (TI042='Y')) "_s },
                u"TI001"_s, u"TI002"_s, u"已執行過自動分錄,不可取消確認!"_s, {}, DocumentReference::NoValues,
                u"100159"_s } },
            type, code)
        || refuseBilledReturn(u"ACPTB"_s, u"ACPTA"_s, u"TA024"_s, type, code, u"3"_s))
        return false;
    // A return against the receipt blocks its un-confirm unless its TL024 is "V", and so does a
    // MOCTJ row that names one of its lines.
    return !refuseOnReference(
        {
            { { u"select TL001,TL002 from $$MOCTL WHERE TL026=:TL026 AND TL027=:TL027 AND TL024<>'V' "_s },
                u"TL026"_s, u"TL027"_s, u"已執行託外退貨作業，不可取消確認 !"_s, {},
                DocumentReference::NoValues, u"100576"_s },
            { { u" select TI001 from $$MOCTI MOCTI ,$$MOCTJ MOCTJ  WHERE TI001=:TI001 AND TI002=:TI002 AND "
                u"TI001=TJ002 AND TI002=TJ003 AND TI003=TJ004  "_s },
                u"TI001"_s, u"TI002"_s, u"此單據有驗退件退回資料,不可取消確認 !"_s, {},
                DocumentReference::NoValues, u"100655"_s },
        },
        type, code);
}

// ----- the line

bool TxnMOCI06::prepareLine()
{
    // Set before anything else: stockDate() returns it, and setting it later would leave the
    // previous line's date in use.
    FMAXDAY = line(u"TI018"_s);
    FQUANTY1 = 0;
    FQUANTY1PACK = lineNumber(u"TI050"_s);
    // A second quantity that cannot be converted would post nothing to the work order.
    try {
        FQUANTY1 = stockChecks::toStockUnit(
            *this, Query2, line(u"TI004"_s), lineNumber(u"TI021"_s), line(u"TI008"_s));
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: UnitConvert ! "_s);
        return false;
    }
    if (!prepareStock(lineNumber(u"TI017"_s)))
        return false;
    Query1.close();

    // The price in force on the acceptance date, restated for its tax form.
    FPRICE = lineNumber(u"TI024"_s);
    // The end date MA013 is exclusive and the latest start wins. For 20240301, a price running
    // from 20240101 to 20240301 is out and one starting on 20240301 is taken; a blank end date
    // means still in force.
    if (openOn(Query2,
            { u"select MA011 from $$MOCMA "_s, u" where MA001=:MA001 and MA002=:MA002 and MA003=:MA003"_s,
                u"   and MA004=:MA004 and MA010=:MA010 and (MA013>:MA013 or MA013='' or MA013 is null) and "
                u"MA012<=:MA012 ORDER BY MA012 desc "_s },
            { { u"MA001"_s, line(u"TI004"_s) }, { u"MA002"_s, line(u"TI015"_s) },
                { u"MA003"_s, line(u"TH005"_s) }, { u"MA004"_s, line(u"TI023"_s) },
                { u"MA010"_s, line(u"TH007"_s) }, { u"MA013"_s, FMAXDAY }, { u"MA012"_s, FMAXDAY } })) {
        const QString taxForm = Query2.fieldByName(u"MA011"_s).asString();
        Query2.close();
        // If no price row is found or the conversion yields nothing, FPRICE stays at the receipt's
        // own TI024.
        if (const std::optional<double> price = counterNumber(u"ChangeTax"_s,
                { lineNumber(u"TI024"_s), taxForm, line(u"TH015"_s), line(u"TH007"_s) },
                u"Call Counter error: ChangeTax ! "_s))
            FPRICE = *price;
    }
    Query2.close();

    prepareBillLine();
    FTA044 = u"N"_s;
    return true;
}

// FIsNotNull latches: once a line sets it, later lines are not examined. With three lines of which
// the second is held, the first stores its settings, the second sets the flag and the third is
// skipped. The ACPTB lookup uses the receipt's key without the line number, so one bill line not
// marked "V" counts for the whole receipt.
void TxnMOCI06::prepareBillLine()
{
    // One held, vouchered or billed line keeps its receipt from a bill.
    if (!FIsNotNull) {
        const bool billed = openOn(Query2,
            { u"select * from $$ACPTB WHERE TB005=:TI001 and TB006=:TI002 AND TB012<>'V' "_s },
            { { u"TI001"_s, line(u"TI001"_s) }, { u"TI002"_s, line(u"TI002"_s) } });
        Query2.close();
        if (billed || line(u"TI033"_s) != u"N"_s || line(u"TI038"_s) != u"N"_s) {
            FIsNotNull = true;
        } else {
            FMQ020 = line(u"MQ020"_s);
            FMQ021 = line(u"MQ021"_s);
            FMQ015 = line(u"MQ015"_s);
        }
    }
}

bool TxnMOCI06::updateOtherTables()
{
    // A line with nothing accepted, rejected or scrapped fails the receipt.
    if (CompareFloat(lineNumber(u"TI019"_s), 0) == 0 && CompareFloat(lineNumber(u"TI021"_s), 0) == 0
        && CompareFloat(lineNumber(u"TI022"_s), 0) == 0)
        return false;
    return postStock() && updatePURMA() && updateMOCTA() && updateMOCMA();
}

// A line without a warehouse counts as done, not failed; returning false would stop
// updateOtherTables before the price list.
bool TxnMOCI06::updateMOCTA()
{
    return !hasWarehouse()
        || callUpdater(*aUpdMOCTAObj, QrySourceD,
            TUpdateMOCTA::ReceiptLine { .date = stockDate(),
                .quantity = FQUANTY,
                .quantity1 = FQUANTY1,
                .packs = FQUANTYPACK,
                .packs1 = FQUANTY1PACK });
}

bool TxnMOCI06::updatePURMA()
{
    return callUpdater(*aUpdPURMAObj, QrySourceD, UpdateOn { .date = stockDate() });
}

bool TxnMOCI06::updateMOCMA()
{
    return callUpdater(
        *aUpdMOCMAObj, QrySourceD, TUpdateMOCMA::SubcontractPrice { .date = stockDate(), .price = FPRICE });
}

bool TxnMOCI06::updateACPTA()
{
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::SubcontractBill { .date = stockDate(),
            .number = FACPTASeqNo,
            .billType = FMQ021,
            .ta044 = FTA044,
            .database = FDBName });
}

// ----- after the lines

bool TxnMOCI06::AfterDetailDone(bool xAllDone)
{
    try {
        const bool result = TbaseTxnDM::AfterDetailDone(xAllDone);
        if (FAction != u"A"_s)
            return result;
        const lineUpdaters::Values keys { { u"TI001"_s, QrySourceM.fieldByName(u"TH001"_s).asString() },
            { u"TI002"_s, QrySourceM.fieldByName(u"TH002"_s).asString() } };
        // A line left open (waiting for inspection, or failed) keeps the receipt open.
        if (openOn(Query1,
                { u"select * from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 AND TI037=:TI037 "_s },
                keys + lineUpdaters::Values { { u"TI037"_s, TargetConfirmStatus } })) {
            // One line still in TargetConfirmStatus is enough: of three lines with one waiting,
            // the receipt gets that same status.
            FNewConfirmStatus = TargetConfirmStatus;
        } else if (GetSystemValue(u"sys026"_s) == u"1"_s) {
            openOn(Query2,
                { u"SELECT MAX(TI018) AS TI018 from $$MOCTI WHERE TI001=:TI001 AND TI002=:TI002 "_s }, keys);
            const plat::db::Field &latest = Query2.fieldByName(u"TI018"_s);
            // With sys026 at "1" the receipt takes its latest acceptance date: lines accepted on
            // 20240310 and 20240312 give 20240312. MAX returns a row even when there is no date,
            // with a null in it, hence the fallback to TH003.
            confirmDate = latest.isNull() ? QrySourceM.fieldByName(u"TH003"_s).asString() : latest.asString();
        }
        Query1.close();
        Query2.close();
        return result;
    } catch (const std::exception &) {
        Query1.close();
        Query2.close();
        return false;
    }
}

void TxnMOCI06::WithMasterStatus()
{
    // Only a receipt confirmed whole gets its bill, with its status, from its
    // lines as they stand: a run that posts no line bills it as well.
    billWithStatus(
        [this] {
            // Drops what the posted lines left in the settings, as prepareBillLine stores into the
            // same members.
            clearBillSettings();
            FTA044 = u"N"_s;
        },
        [this] {
            // Set again because the bill is dated by stockDate(), and a run that posts no line has
            // not been through prepareLine.
            FMAXDAY = line(u"TI018"_s);
            prepareBillLine();
        },
        [this] { makeBill(stockDate(), billFailureLog()); });
}

void TxnMOCI06::AfterMasterDone()
{
    // An un-confirm, or a receipt left open, ends after this step without confirming a bill.
    TbaseTxnDM::AfterMasterDone();
    // A bill written with a status that did not commit went with it.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}
