/*
 * Posts material issued to work orders: it takes the goods from stock and records them on the
 * orders. CheckPayStatus first tests dates, stock, lots and quantities, and its shared Query1 is
 * closed after each test so the next can open it. For each line prepareLine settles the cost, and
 * updateOtherTables then writes the stock tables and the order's material line. The order headers
 * are written once for the slip, with its last open line or, for a slip without lines to post, in
 * AfterDetailDone.
 */
#include "posting/engines/TxnMOCI03.h"

#include "platform/Errors.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/StockChecks.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kMOCI03RowColumns { .type = u"TE001"_s,
    .code = u"TE002"_s,
    .seq = u"TE003"_s,
    .item = u"TE004"_s,
    .name = u"TE017"_s,
    .spec = u"TE018"_s,
    .warehouse = u"TE008"_s,
    .lot = u"TE010"_s };

const bool TxnMOCI03Registered = [] {
    RegisterTxnEngine<TxnMOCI03>(u"TXNMOCI03"_s);
    return true;
}();

// The issued lines against the stock: quantities in stock units through INVMD,
// packages TE021, the package statement's key parameters suffixed "B".
stockChecks::Lines issueLines()
{
    stockChecks::Lines lines { u"MOCTE"_s, u"TE001"_s, u"TE002"_s, u"TE004"_s, u"TE008"_s, u"TE010"_s,
        u"TE006"_s, { u"TE005"_s }, { u"TE021"_s } };
    lines.packageParams = u"B"_s;
    return lines;
}

} // namespace

TxnMOCI03::TxnMOCI03() : TxnMOCI03(u"TXNMOCI03"_s) { }

// Takes the factory code as a parameter so that the same table roles and updaters can serve under
// another code. FTxnCode must be set before the updaters are made, because they are given it on
// construction.
TxnMOCI03::TxnMOCI03(const QString &xTxnCode)
{
    FTxnCode = xTxnCode;
    setTableRoles({ .master = u"MOCTC"_s,
        .masterType = u"TC001"_s,
        .masterCode = u"TC002"_s,
        .masterStatus = u"TC009"_s,
        .masterTransDate = u"TC003"_s,
        .masterSlipDate = u"TC014"_s,
        .masterTransUser = u"TC015"_s,
        .detail = u"MOCTE"_s,
        .detailType = u"TE001"_s,
        .detailCode = u"TE002"_s,
        .detailSeq = u"TE003"_s,
        .detailStatus = u"TE019"_s });
    createStockUpdaters();
    aUpdMOCTAObj = std::make_unique<TUpdateMOCTA>(FTxnCode, Database1);
    aUpdMOCTBObj = std::make_unique<TUpdateMOCTB>(FTxnCode, Database1);
}

TxnMOCI03::~TxnMOCI03() = default;

// Returns true when the dates pass. The wording, the query and its parameter names come from the
// caller; the query must deliver TA014, and a slip for which it finds no row passes.
bool TxnMOCI03::checkDates(const QString &xWord, const QStringList &xSql, const QString &xType,
    const QString &xCode, const QString &xNumber)
{
    if (!checkStockDate(xWord + u"日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, xWord + u"日期"_s))
        return false;
    prepareOn(Query1, xSql,
        { { xType, QrySourceM.fieldByName(u"TC001"_s).asString() },
            { xCode, QrySourceM.fieldByName(u"TC002"_s).asString() } });
    Query1.open();
    bool refused = false;
    for (Query1.first(); !Query1.eof() && !refused; Query1.next()) {
        const QString completed = Query1.fieldByName(u"TA014"_s).asString();
        // Compares the first six characters, year and month, as text, so the day plays no part: an
        // order completed in March refuses an April confirm date but accepts the last day of
        // March. An order without a completion date is skipped.
        refused = !completed.isEmpty() && completed.left(6) < confirmDate.left(6);
    }
    Query1.close();
    if (refused)
        refuse(xWord + u"月份不可大於此製令之完工月份 !"_s, QVariantList { QString() }, xNumber);
    return !refused;
}

// True means refused, the reverse of checkDates. One line with a blank warehouse is enough.
bool TxnMOCI03::refuseBlankWarehouse()
{
    const bool blank
        = openOn(Query1, { u"select * from $$MOCTE WHERE TE001=:TE001 AND TE002=:TE002 AND TE008='' "_s },
            { { u"TE001"_s, QrySourceM.fieldByName(u"TC001"_s).asString() },
                { u"TE002"_s, QrySourceM.fieldByName(u"TC002"_s).asString() } });
    Query1.close();
    if (blank)
        refuse(u"庫別欄位不可空白!"_s, QVariantList { u"庫別"_s }, u"000003"_s);
    return blank;
}

// Returns true when it refused, which is when the slip's TC011 is Y.
bool TxnMOCI03::refuseJournal()
{
    if (QrySourceM.fieldByName(u"TC011"_s).asString() != u"Y"_s)
        return false;
    refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
    return true;
}

void TxnMOCI03::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    FMode = stockChecks::checkMode(GetSystemValue(u"sys024"_s));
    const QString type = QrySourceM.fieldByName(u"TC001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TC002"_s).asString();
    // The query reads only orders whose TA011 is Y or y, so orders with another status cannot
    // refuse the date.
    if (!checkDates(u"領料"_s,
            { u"select TA014  from $$MOCTE,$$MOCTA WHERE TE001=:TE001 AND TE002=:TE002 "
              u"AND TE011=TA001 AND TE012=TA002 and (TA011='Y' OR TA011='y')  "_s },
            u"TE001"_s, u"TE002"_s, u"100464"_s))
        return;
    // Only a confirm takes goods out, so only it is tested against the stock, and mode 2 skips the
    // test.
    if (FAction == u"A"_s && FMode != u"2"_s) {
        const bool refused
            = stockChecks::refuse(*this, stockChecks::find(*this, issueLines(), type, code), FMode);
        // The queries are closed only after refuse has finished with the result of find, and also
        // when nothing was refused, since Query1 is opened again below.
        Query1.close();
        Query2.close();
        if (refused)
            return;
    }
    // A lot number of twenty asterisks counts as not filled in. The test stands before the split
    // by action, so it applies to an un-confirm too.
    const bool lotMissing = openOn(Query1,
        { u"select * from $$MOCTE WHERE TE001=:TE001 AND TE002=:TE002 AND TE010='********************' "_s },
        { { u"TE001"_s, type }, { u"TE002"_s, code } });
    Query1.close();
    if (lotMissing) {
        refuse(u"單身料號需做批號管理,請先補齊正確批號資料!"_s, QVariantList { QString() }, u"100161"_s);
        return;
    }
    if (FAction == u"B"_s) {
        refuseJournal();
        return;
    }
    if (FAction != u"A"_s)
        return;
    // Compares each issue line with what its material line still needs: with TB004 at 100 and
    // TB005 at 80, a line of 25 is refused and one of 20 passes. The test applies only to slip
    // types whose MQ019 is Y. A line without a matching order, item and TB006 drops out of the
    // join and is not tested. ISNULL lets a line without a status count as not yet posted.
    const bool overIssued = openOn(Query1,
        { u"  SELECT TB001,TB002 "_s, u"  FROM $$MOCTE MOCTE,$$MOCTB MOCTB, $$MOCTA MOCTA "_s,
            u"  ,$$CMSMQ CMSMQ "_s, u"  WHERE TE001=:TE001  AND TE002=:TE002 "_s,
            u"  AND TE011=TB001 AND TE012=TB002 AND TA001=TB001 AND TA002=TB002 "_s,
            u"  AND TB003=TE004 AND TB006=TE009 AND TA013<>'V' "_s,
            u"  AND TE005>TB004-TB005 AND TA019=:TA019  "_s, u"  AND MQ001=TE001 AND MQ019='Y' "_s,
            // A line posted by an earlier run is in TB005 already.
            u"  AND ISNULL(TE019,'')<>'Y' "_s },
        { { u"TE001"_s, type }, { u"TE002"_s, code },
            { u"TA019"_s, QrySourceM.fieldByName(u"TC004"_s).asString() } });
    Query1.close();
    if (overIssued) {
        refuse(u"數量超領!"_s, QVariant(), u"100490"_s);
        return;
    }
    refuseBlankWarehouse();
}

void TxnMOCI03::prepareDetailSQL()
{
    // CMSMQ is joined on the work order's type TE011, not on the slip's own type, so MQ003
    // describes the order; updateINVLA relies on that together with TA006.
    setDetailSQL(
        { u"select MOCTE.*,MOCTD.*,MB004,MB090,TA006,TA013,MC004,MQ003 "_s, u" from $$MOCTE MOCTE "_s,
            u" left join $$MOCTD MOCTD on TD001=TE001 and TD002=TE002 AND TD003=TE011 and TD004=TE012 "_s,
            u" left join $$MOCTA MOCTA on TA001=TE011 and TA002=TE012 "_s,
            u" left join $$INVMB INVMB on MB001=TE004 "_s, u" left join $$CMSMC on MC001=TE008 "_s,
            u" left join $$CMSMQ on MQ001=TE011 "_s,
            u"where TE019=:TE019 and TE001=:TE001 and TE002=:TE002  "_s, u"order by TE011,TE012"_s },
        u"TE019"_s);
}

bool TxnMOCI03::prepareLine()
{
    return costMaterial({ line(u"TE001"_s), line(u"TE002"_s), line(u"TE003"_s), line(u"TE004"_s),
        line(u"TE006"_s), line(u"MC004"_s), lineNumber(u"TE005"_s) });
}

bool TxnMOCI03::updateOtherTables()
{
    // A line whose item posts no stock skips this block but still updates its material line below.
    if (FMB001NotNull) {
        if (!updateINVMB() || !updateINVMC() || !updateINVLA())
            return false;
        if (FMB022_Y && (!updateINVME() || !updateINVMF()))
            return false;
    }
    // The work orders hold the document's quantities while all its lines are posted.
    return updateMOCTB() && (!soleOpenLine() || updateMOCTA());
}

bool TxnMOCI03::AfterDetailDone(bool xAllDone)
{
    // The base step is told that all is done whatever xAllDone says; the real value is tested only
    // afterwards.
    const bool result = TbaseTxnDM::AfterDetailDone(true);
    // A document without lines to post moves its work orders here.
    if (!xAllDone || hasLiveLines())
        return result;
    // No line transaction is there to carry this update, so it gets its own.
    plat::db::Transaction transaction(Database1);
    try {
        // A false result falls through to the same rollback as an exception; only the exception
        // writes its own log line first.
        if (updateMOCTA()) {
            transaction.commit();
            return result;
        }
    } catch (const std::exception &e) {
        writeLog(u"  Failed: "_s + plat::errorText(e));
    }
    // A rollback that throws is swallowed so that the failure is still logged and counted below.
    try {
        transaction.rollback();
    } catch (const std::exception &) {
    }
    writeLog(u"更新製令單頭失敗!"_s);
    FRollbacks += 1;
    return false;
}

bool TxnMOCI03::updateINVMB()
{
    return callUpdater(
        *aUpdINVMBObj, QrySourceD, StockIssue { .date = confirmDate, .quantity = FQUANTY, .cost = FCOST });
}

bool TxnMOCI03::updateINVMC()
{
    return callUpdater(
        *aUpdINVMCObj, QrySourceD, StockIssue { .date = confirmDate, .quantity = FQUANTY, .cost = FCOST });
}

// Works from the slip header, not from a line, which lets AfterDetailDone call it when there are
// no lines to post.
bool TxnMOCI03::updateMOCTA()
{
    return callUpdater(*aUpdMOCTAObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnMOCI03::updateMOCTB()
{
    return callUpdater(
        *aUpdMOCTBObj, QrySourceD, TUpdateMOCTB::IssueLine { .date = confirmDate, .quantity = FQUANTY });
}

bool TxnMOCI03::updateINVLA()
{
    // Marks an order of kind 52 that consumes its own product: if the order makes item X and the
    // line issues X, the row gets r; the same line under another kind gets N.
    const bool ownProduct = line(u"MQ003"_s) == u"52"_s && line(u"TE004"_s) == line(u"TA006"_s);
    TUpdateINVLA::LedgerRow row = ledgerRow(kMOCI03RowColumns);
    // The sign of the movement comes from direction(), unlike an adjustment, whose quantity
    // carries it.
    row.direction = direction();
    // Names the work order, not the issue slip, as type and number joined by a hyphen.
    row.la010 = QString(line(u"TE011"_s) + u'-' + line(u"TE012"_s));
    row.amount = FCOST;
    row.kind = u"3"_s;
    row.la015 = ownProduct ? u"r"_s : u"N"_s;
    row.packs = lineNumber(u"TE021"_s);
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    // The ledger is reported even when the update failed; the result still goes back to stop the
    // line.
    reportLedger(line(u"TE001"_s), line(u"TE002"_s), line(u"TE003"_s));
    return result;
}

bool TxnMOCI03::updateINVME()
{
    TUpdateINVME::Batch row = batchRow(kMOCI03RowColumns);
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TxnMOCI03::updateINVMF()
{
    // The quantity stays as movementRow filled it; only the direction, kind and packages are set
    // here.
    TUpdateINVMF::MovementRow row = movementRow(kMOCI03RowColumns);
    row.direction = direction();
    row.kind = u"3"_s;
    row.packs = lineNumber(u"TE021"_s);
    return arrayUpdate(*aUpdINVMFObj, row);
}
