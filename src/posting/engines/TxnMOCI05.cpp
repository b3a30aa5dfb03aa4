/*
 * Checks a production receipt and posts its lines to stock and to their work orders.
 * CheckPayStatus refuses a bad document before posting; prepareDetailSQL supplies the line
 * columns, prepareLine turns the current line into quantities and cost, and updateOtherTables
 * passes them to the updaters. The quantities live in members, so the update methods depend on
 * prepareLine having run for the same line. A line whose flag FMB001NotNull is false skips the
 * stock tables but still updates its work order.
 */
#include "posting/engines/TxnMOCI05.h"

#include "core/NumberUtils.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kMOCI05RowColumns { .type = u"TG001"_s,
    .code = u"TG002"_s,
    .seq = u"TG003"_s,
    .item = u"TG004"_s,
    .name = u"TG005"_s,
    .spec = u"TG006"_s,
    .warehouse = u"TG010"_s,
    .lot = u"TG017"_s };

// The lambda runs once, when namespace-scope constants are initialised; the constant exists for
// that side effect, which makes the engine known under its code.
const bool TxnMOCI05Registered = [] {
    RegisterTxnEngine<TxnMOCI05>(u"TXNMOCI05"_s);
    return true;
}();

} // namespace

TxnMOCI05::TxnMOCI05()
{
    // Set before the updaters are made, because TUpdateMOCTA takes the code in its constructor.
    FTxnCode = u"TXNMOCI05"_s;
    setTableRoles({ .master = u"MOCTF"_s,
        .masterType = u"TF001"_s,
        .masterCode = u"TF002"_s,
        .masterStatus = u"TF006"_s,
        .masterTransDate = u"TF003"_s,
        .masterSlipDate = u"TF012"_s,
        .masterTransUser = u"TF013"_s,
        .detail = u"MOCTG"_s,
        .detailType = u"TG001"_s,
        .detailCode = u"TG002"_s,
        .detailSeq = u"TG003"_s,
        .detailStatus = u"TG022"_s });
    createStockUpdaters();
    aUpdMOCTAObj = std::make_unique<TUpdateMOCTA>(FTxnCode, Database1);
}

TxnMOCI05::~TxnMOCI05() = default;

void TxnMOCI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (!checkStockDate(u"入庫日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"入庫日期"_s))
        return;
    const QString type = QrySourceM.fieldByName(u"TF001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TF002"_s).asString();
    const lineUpdaters::Values keys { { u"TG001"_s, type }, { u"TG002"_s, code } };
    // The first statement that finds a line refuses the document.
    auto finds = [&](const QStringList &xSql, const lineUpdaters::Values &xValues) {
        // Only the presence of a row matters, so Query1 is closed at once and is free for the next
        // check.
        const bool found = openOn(Query1, xSql, xValues);
        Query1.close();
        return found;
    };
    const QString lines = u"select * from $$MOCTG WHERE TG001=:TG001 AND TG002=:TG002 "_s;
    if (FAction == u"A"_s) {
        if (finds({ lines, u"   AND TG016='1' "_s }, keys)) {
            refuse(u"單身還有未檢驗之品號,不可確認!"_s, QVariant(), u"100300"_s);
            return;
        }
        if (finds({ lines, u"   AND TG017='********************' "_s }, keys)) {
            refuse(u"單身料號需做批號管理,請先補齊正確批號資料!"_s, QVariant(), u"100161"_s);
            return;
        }
        // The receipt's own date against the month its work order was completed in.
        if (finds({ u" select TG001,TG002,TG003 from $$MOCTG,$$MOCTA WHERE TG001=:TG001 AND TG002=:TG002 "
                    u"AND TG014=TA001  AND TG015=TA002 AND (TA011='y' OR TA011='Y') "_s,
                      u" AND SUBSTRING(TA014,1,6)<SUBSTRING(:TA014,1,6) "_s },
                keys
                    + lineUpdaters::Values {
                        { u"TA014"_s, QrySourceM.fieldByName(u"TF003"_s).asString() } })) {
            // Months compare as six-character text: a work order completed on 20240315 refuses a
            // receipt dated 20240402, because "202403" < "202404", while one dated 20240331
            // passes.
            refuse(u"入庫月份不可大於此製令之完工月份"_s, QVariant(), u"100467"_s);
            return;
        }
    } else if (FAction == u"B"_s && QrySourceM.fieldByName(u"TF010"_s).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
        return;
    }
    // Sums compared within 1e-8, as the line compares them: the embedded
    // database adds decimals in binary (0.1 + 0.2 is not 0.3 there).
    if (openOn(Query1,
            { u" select TG001,TG002,TG003 from $$MOCTG WHERE TG001=:TG001 AND TG002=:TG002  AND "
              u"((ABS(TG013+TG012+TG023-TG011)>=0.00000001) OR (ABS(TG027+TG026+TG028-TG025)>=0.00000001)) "_s },
            keys)) {
        const QString key = Query1.fieldByName(u"TG001"_s).asString() + u'-'
            + Query1.fieldByName(u"TG002"_s).asString() + u'-' + Query1.fieldByName(u"TG003"_s).asString();
        Query1.close();
        if (GetSystemValue(u"sys024"_s) == u"3"_s)
            refuse(
                key + u" (驗收+驗退+報廢)數量不等於進貨數量 或 (驗收+驗退+報廢)包裝數量不等於進貨包裝數量! "_s,
                QVariant(), u"100404"_s);
        else
            refuse(key + u" (驗收+驗退+報廢)數量不等於進貨數量!!"_s, QVariant(), u"100273"_s);
        return;
    }
    Query1.close();
}

void TxnMOCI05::prepareDetailSQL()
{
    // MQ003: the work order's kind (the ledger mark); MQ003C: the receipt's own
    // (read by the work-order updater); MC004: the warehouse kind.
    setDetailSQL({ u"select MOCTG.*,A.MQ003,MC004,B.MQ003 MQ003C "_s, u" from $$MOCTG MOCTG "_s,
                     u" left join $$CMSMQ A on A.MQ001=TG014 "_s, u" left join $$CMSMQ B on B.MQ001=TG001 "_s,
                     u" left join $$CMSMC on MC001=TG010 "_s,
                     u"where TG022=:TG022 and TG001=:TG001 and TG002=:TG002  "_s, u"order by TG003"_s },
        u"TG022"_s);
}

// Fills the quantities of the current line and has it costed; false ends the line before
// updateOtherTables has anything to post. The three quantity members outlive a line, so they are
// set afresh here.
bool TxnMOCI05::prepareLine()
{
    FQUANTY1 = 0;
    FQUANTYPACK = lineNumber(u"TG027"_s);
    FQUANTY1PACK = lineNumber(u"TG026"_s);
    const QString item = line(u"TG004"_s), unit = line(u"TG007"_s);
    // A rejected quantity that cannot be converted would take nothing off the work order.
    try {
        FQUANTY1 = stockChecks::toStockUnit(*this, Query2, item, lineNumber(u"TG012"_s), unit);
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: UnitConvert ! "_s);
        return false;
    }
    // Only the accepted quantity TG013 is costed; the rejected TG012 goes separately to the work
    // order, through FQUANTY1.
    if (!costMaterial({ line(u"TG001"_s), line(u"TG002"_s), line(u"TG003"_s), item, unit, line(u"MC004"_s),
            lineNumber(u"TG013"_s) }))
        return false;
    // An un-confirm takes back what the ledger row holds.
    if (FMB001NotNull && FAction == u"B"_s)
        FQUANTYPACK = FLedgerPack;
    return true;
}

// Posts the prepared line, stopping at the first updater that fails. With 10 received, 8 accepted,
// 1 rejected and 1 scrapped make 10 and the line posts; 8, 1 and 0 make 9 and it fails before an
// updater is called.
bool TxnMOCI05::updateOtherTables()
{
    if (CompareFloat(
            lineNumber(u"TG011"_s), lineNumber(u"TG013"_s) + lineNumber(u"TG012"_s) + lineNumber(u"TG023"_s))
        != 0)
        return false;
    if (FMB001NotNull) {
        if (!updateINVMB() || !updateINVMC() || !updateINVLA())
            return false;
        // The batch and movement rows are written only when FMB022_Y is set; otherwise both are
        // skipped without failing the line.
        if (FMB022_Y && (!updateINVME() || !updateINVMF()))
            return false;
    }
    return updateMOCTA();
}

bool TxnMOCI05::updateINVMB()
{
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        StockReceipt { .date = confirmDate, .quantity = FQUANTY, .cost = FCOST, .packs = FQUANTYPACK });
}

bool TxnMOCI05::updateINVMC()
{
    return callUpdater(*aUpdINVMCObj, QrySourceD,
        StockReceipt { .date = confirmDate, .quantity = FQUANTY, .cost = FCOST, .packs = FQUANTYPACK });
}

bool TxnMOCI05::updateMOCTA()
{
    return callUpdater(*aUpdMOCTAObj, QrySourceD,
        TUpdateMOCTA::ReceiptLine { .date = confirmDate,
            .quantity = FQUANTY,
            .quantity1 = FQUANTY1,
            .packs = FQUANTYPACK,
            .packs1 = FQUANTY1PACK });
}

bool TxnMOCI05::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kMOCI05RowColumns);
    row.direction = 1;
    // Joined with a hyphen here, unlike in the batch and movement rows: type 5101 and code 001
    // give "5101-001" in the ledger and "5101001" there.
    row.la010 = QString(line(u"TG014"_s) + u'-' + line(u"TG015"_s));
    row.amount = FCOST;
    row.kind = u"1"_s;
    // A work order whose kind MQ003 is "52" is marked "R" and any other "Y", including one whose
    // type has no CMSMQ row.
    row.la015 = line(u"MQ003"_s) == u"52"_s ? u"R"_s : u"Y"_s;
    row.packs = FQUANTYPACK;
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    // The result is held so that the ledger report runs after a failed update as well as after a
    // successful one.
    reportLedger(line(u"TG001"_s), line(u"TG002"_s), line(u"TG003"_s));
    return result;
}

bool TxnMOCI05::updateINVME()
{
    TUpdateINVME::WorkBatch row = workBatchRow(kMOCI05RowColumns);
    row.source = QString(line(u"TG014"_s) + line(u"TG015"_s));
    // TG018 and TG019 are numbers; the register keeps their text.
    row.me009 = lineUpdaters::sourceNumber(lineNumber(u"TG018"_s));
    row.me010 = lineUpdaters::sourceNumber(lineNumber(u"TG019"_s));
    return sourceUpdate(*aUpdINVMEObj, row);
}

// Takes its packages from FQUANTYPACK, as the ledger row does, so the two agree on an un-confirm
// too.
bool TxnMOCI05::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kMOCI05RowColumns);
    row.direction = 1;
    row.kind = u"1"_s;
    row.mf013 = QString(line(u"TG014"_s) + line(u"TG015"_s));
    row.packs = FQUANTYPACK;
    return arrayUpdate(*aUpdINVMFObj, row);
}
