/*
 * Takes goods returned to a subcontractor out of stock, adjusts their work orders and bills the
 * return once it is confirmed whole. CheckPayStatus holds the refusals, prepareLine readies the
 * stock figures and bill settings of a line, and updateOtherTables posts stock and then the work
 * order. WithMasterStatus goes over the lines again for the bill, and AfterMasterDone confirms it.
 * Unlike a receipt, a return dates its work-order update and its bill by confirmDate, not by a
 * date of the line.
 */
#include "posting/engines/TxnMOCI07.h"

#include "posting/framework/ConfirmM.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI07Registered = [] {
    RegisterTxnEngine<TxnMOCI07>(u"TXNMOCI07"_s);
    return true;
}();

// The returned lines against the stock: quantities converted through INVMD,
// packages TL033.
stockChecks::Lines returnLines()
{
    stockChecks::Lines lines { u"MOCTL"_s, u"TL001"_s, u"TL002"_s, u"TL004"_s, u"TL013"_s, u"TL014"_s,
        u"TL008"_s, { u"TL007"_s }, { u"TL033"_s } };
    lines.packageParams = QString();
    return lines;
}

} // namespace

// The closing -1 makes this the outward counterpart of the receipt engine, which passes 1; the two
// empty names stand where the receipt gives TI011 and TI012.
TxnMOCI07::TxnMOCI07()
    : TSubcontractTxnDM(u"TXNMOCI07"_s,
        { u"TL001"_s, u"TL002"_s, u"TL003"_s, u"TL004"_s, u"TL005"_s, u"TL006"_s, u"TL008"_s, u"TL007"_s,
            u"TL013"_s, u"TL014"_s, u"TL015"_s, u"TL016"_s, u"TK004"_s, QString(), QString(), -1 })
{
    setTableRoles({ .master = u"MOCTK"_s,
        .masterType = u"TK001"_s,
        .masterCode = u"TK002"_s,
        .masterStatus = u"TK021"_s,
        .masterTransDate = u"TK003"_s,
        .masterSlipDate = u"TK027"_s,
        .masterTransUser = u"TK028"_s,
        .detail = u"MOCTL"_s,
        .detailType = u"TL001"_s,
        .detailCode = u"TL002"_s,
        .detailSeq = u"TL003"_s,
        .detailStatus = u"TL024"_s });
}

TxnMOCI07::~TxnMOCI07() = default;

void TxnMOCI07::prepareDetailSQL()
{
    setDetailSQL(
        { u"select MOCTL.*,MOCTK.*, "_s, u" MA001,MA002,MA036,MA037,MA038,MA039,MA045,E.MC004, "_s,
            u" A.MQ003,A.MQ018,A.MQ020,A.MQ021,B.MQ015,C.MQ003 AS MQ003_C "_s, u" ,MA034,MA035 "_s,
            u"from $$MOCTL MOCTL "_s, u" left join $$MOCTK MOCTK on TL001=TK001 and TL002=TK002 "_s,
            u" left join $$CMSMQ A on A.MQ001=TL001 "_s, u" left join $$CMSMQ B on B.MQ001=A.MQ021 "_s,
            u" left join $$CMSMQ C on C.MQ001=TL015 "_s, u" left join $$CMSMC E on E.MC001=TL013 "_s,
            u" left join $$PURMA on MA001=TK004 "_s,
            u"where TL025='N' and TL024=:TL024 and TL001=:TL001 and TL002=:TL002 "_s, u"order by TL003"_s },
        u"TL024"_s);
}

// ----- the checks

void TxnMOCI07::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkReturn();
    // Closed here because checkReturn leaves early from several places.
    Query1.close();
    Query2.close();
}

bool TxnMOCI07::checkReturn()
{
    if (!checkStockDate(u"退貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"退貨日期"_s))
        return false;
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QString type = master(u"TK001"_s), code = master(u"TK002"_s);
    // Here any action but a confirm takes the un-confirm checks, and the journal marks are on the
    // header, in TK024 and TK025, not on the lines.
    if (FAction != u"A"_s) {
        if (master(u"TK024"_s) == u"Y"_s || master(u"TK025"_s) == u"Y"_s) {
            refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
            return false;
        }
        return !refuseBilledReturn(u"ACPTB"_s, u"ACPTA"_s, u"TA024"_s, type, code, u"4"_s);
    }
    // Packages are compared in quantity mode "3" only.
    const QString mode = GetSystemValue(u"sys024"_s) == u"3"_s ? u"3"_s : u"1"_s;
    stockChecks::Texts texts;
    texts.lotPackage = u"批號包裝庫存量不足[品號-庫別-批號]:["_s;
    // A confirm takes goods out, so the lines are first held against the stock; a shortage ends
    // the checks before the lot and month queries run.
    if (stockChecks::refuse(*this, stockChecks::find(*this, returnLines(), type, code, mode), mode, texts))
        return false;
    // confirmDate is the date compared with TA014: a work order completed in 202403 refuses a
    // return confirmed on 20240402 and allows one on 20240331.
    return !refuseOnReference(
        {
            { { u"select * from $$MOCTL WHERE TL001=:TL001 AND TL002=:TL002 "_s,
                  u"   AND TL014='********************' "_s },
                u"TL001"_s, u"TL002"_s, u"單身料號需做批號管理,請先補齊正確批號資料!"_s, {},
                DocumentReference::NoValues, u"100161"_s },
            { { u" select TL001,TL002,TL003 from $$MOCTL,$$MOCTA WHERE TL001=:TL001 AND TL002=:TL002 AND "
                u"TL015=TA001  AND TL016=TA002 AND (TA011='y' OR TA011='Y') "_s,
                  u" AND SUBSTRING(TA014,1,6)<SUBSTRING(:TA014,1,6) "_s },
                u"TL001"_s, u"TL002"_s, u"退貨月份不可大於此製令之完工月份"_s, {},
                DocumentReference::NoValues, u"100470"_s, u"TA014"_s },
        },
        type, code, confirmDate);
}

// ----- the line

bool TxnMOCI07::prepareLine()
{
    if (!prepareStock(lineNumber(u"TL033"_s)))
        return false;
    Query1.close();
    prepareBillLine();
    FTA044 = u"N"_s;
    return true;
}

void TxnMOCI07::prepareBillLine()
{
    // Every line decides the bill: a live bill line for the return makes none.
    const bool billed
        = openOn(Query2, { u"select * from $$ACPTB WHERE TB005=:TL001 and TB006=:TL002 AND TB012<>'V' "_s },
            { { u"TL001"_s, line(u"TL001"_s) }, { u"TL002"_s, line(u"TL002"_s) } });
    Query2.close();
    // Assigned for each line and not latched as in the receipt: the lookup uses the document key
    // alone, so the lines of one return agree.
    FIsNotNull = billed;
    if (!billed) {
        FMQ020 = line(u"MQ020"_s);
        FMQ021 = line(u"MQ021"_s);
        FMQ015 = line(u"MQ015"_s);
        FTA019 = FTA020 = confirmDate;
    }
}

bool TxnMOCI07::updateOtherTables()
{
    // The bill goes with the return's final status (WithMasterStatus).
    return postStock() && updateMOCTA();
}

// A line without a warehouse leaves its work order untouched and still succeeds.
bool TxnMOCI07::updateMOCTA()
{
    return !hasWarehouse()
        || callUpdater(*aUpdMOCTAObj, QrySourceD,
            TUpdateMOCTA::Return { .date = confirmDate, .quantity = FQUANTY, .packs = FQUANTYPACK });
}

// The bill carries two dates, FTA019 and FTA020, which prepareBillLine sets only when it finds no
// bill line in force for the return.
bool TxnMOCI07::updateACPTA()
{
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::SubcontractReturnBill { .date = confirmDate,
            .number = FACPTASeqNo,
            .ta019 = FTA019,
            .ta020 = FTA020,
            .billType = FMQ021,
            .ta044 = FTA044,
            .database = FDBName });
}

// ----- the payable bill

void TxnMOCI07::WithMasterStatus()
{
    // The bill is written with the status, from the return's lines as they
    // stand: whichever run confirms the return bills it, once.
    billWithStatus(
        [this] {
            // The bill members may still hold values from the posted lines; they are reset before
            // the lines are read again, so that the bill's dates come only from this pass.
            clearBillSettings();
            FTA019.clear();
            FTA020.clear();
            FTA044 = u"N"_s;
        },
        [this] { prepareBillLine(); }, [this] { makeBill(confirmDate, QString()); });
}

void TxnMOCI07::AfterMasterDone()
{
    TbaseTxnDM::AfterMasterDone();
    // Only a return confirmed whole has its bill confirmed.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}
