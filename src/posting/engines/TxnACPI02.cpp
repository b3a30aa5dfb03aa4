/*
 * Confirms and un-confirms payable bills, whose header is ACPTA and whose lines are ACPTB.
 * CheckPayStatus runs the checks on the bill, prepareDetailSQL sets the statement that reads its
 * lines, and updateOtherTables sends each line to one updater by its kind in TB004. The updaters
 * read the line from QrySourceD, so it must stand on the line being posted.
 */
#include "posting/engines/TxnACPI02.h"

#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACPI02Registered = [] {
    RegisterTxnEngine<TxnACPI02>(u"TXNACPI02"_s);
    return true;
}();

} // namespace

TxnACPI02::TxnACPI02()
{
    FTxnCode = u"TXNACPI02"_s;
    // Header and lines belong together by type and number, TA001 with TB001 and TA002 with TB002;
    // the join in prepareDetailSQL relies on the same pairs.
    setTableRoles({ .master = u"ACPTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA024"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA034"_s,
        .masterTransUser = u"TA035"_s,
        .detail = u"ACPTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB012"_s });
    // Made after FTxnCode is set, since every updater takes the code along with the connection.
    aUpdPURTHObj = std::make_unique<TUpdatePURTH>(FTxnCode, Database1);
    aUpdPURTJObj = std::make_unique<TUpdatePURTJ>(FTxnCode, Database1);
    aUpdMOCTIObj = std::make_unique<TUpdateMOCTI>(FTxnCode, Database1);
    aUpdMOCTLObj = std::make_unique<TUpdateMOCTL>(FTxnCode, Database1);
    aUpdEPSTIObj = std::make_unique<TUpdateEPSTI>(FTxnCode, Database1);
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnACPI02::~TxnACPI02() = default;

void TxnACPI02::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The answer is not tested here, so both queries are closed after a refusal as well as after a
    // pass.
    checkBill();
    Query1.close();
    Query2.close();
}

bool TxnACPI02::checkBill()
{
    // The class name is needed: the checkBill without parameters in this class hides the base one
    // that takes the settings.
    return TCheckedTxnDM::checkBill(
        { u"Sys029"_s, u"Sys030"_s, u"憑單日期需大於等於應付現行年月及大於應付關帳日期"_s, u"憑單日期"_s,
            u"100454"_s, { u"71"_s, u"74"_s, u"66"_s },
            { u"ACPTB"_s, u"ACPTA"_s, u"A"_s, u"TA028"_s, u"TA029"_s, u"TA030"_s, u"TA043"_s, u"TB015"_s,
                u"TB016"_s },
            u"TA031"_s, u"TA030"_s, u"已付金額"_s, u"74"_s, u"預收(付)金額己被沖抵,不可取消確認!"_s,
            u"ACPTD"_s, u"付款單號"_s });
}

void TxnACPI02::prepareDetailSQL()
{
    QrySourceD.close();
    // The left joins keep a bill line even when its source or document type has no row; those
    // columns are then null. SFCTB.TB001 gets the alias SFCTB001 because ACPTB has a TB001 too.
    // NOLOCK lets ACPTB be read without waiting for other transactions, so uncommitted rows can be
    // seen.
    QrySourceD.setSQL(QStringList {
        u"SELECT ACPTB.*,ACPTA.*,SFCTB.TB001 AS SFCTB001,CMSMQ.MQ021,CMSMQ.MQ003 FROM $$ACPTB ACPTB  WITH (NOLOCK) "_s,
        u" LEFT JOIN $$ACPTA ACPTA ON TA001=ACPTB.TB001 AND TA002=ACPTB.TB002 "_s,
        u" LEFT JOIN $$SFCTB SFCTB ON ACPTB.TB005=SFCTB.TB001 AND ACPTB.TB006=SFCTB.TB002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON CMSMQ.MQ001=ACPTB.TB001 "_s,
        u" WHERE ACPTB.TB012=:TB012 AND ACPTB.TB001=:TB001 AND ACPTB.TB002=:TB002 "_s,
        u" ORDER BY ACPTB.TB003"_s }
                          .join(u"\r\n"_s));
    // Only the status is bound here; TB001 and TB002 also need values before the query is opened.
    QrySourceD.paramByName(u"TB012"_s).setAsString(TargetConfirmStatus);
}

bool TxnACPI02::updateOtherTables()
{
    // The kind decides alone, except for "F", which also needs a line number in TB007. An
    // updater's false goes straight back to the caller.
    const QString kind = QrySourceD.fieldByName(u"TB004"_s).asString();
    if (kind == u"A"_s || kind == u"B"_s || kind == u"9"_s || kind == u"D"_s)
        return updateACPTA();
    // Trimmed, so a TB007 of blanks names no line; such an "F" matches none of the tests below and
    // ends at the final true.
    if (kind == u"F"_s && !plat::trim(QrySourceD.fieldByName(u"TB007"_s).asString()).isEmpty())
        return updateACPTA();
    if (kind == u"1"_s)
        return updatePURTH();
    if (kind == u"2"_s)
        return updatePURTJ();
    if (kind == u"3"_s)
        return updateMOCTI();
    if (kind == u"4"_s)
        return updateMOCTL();
    if (kind == u"6"_s)
        return updateEPSTI();
    // The kinds without an updater ("5", "H", "7", "8", "C", "E", "J", "F"
    // naming no line, "I" and any other) confirm with their status alone.
    return true;
}

bool TxnACPI02::updateACPTA()
{
    // Unlike the other updaters, which get the date alone, this one also takes the database name
    // and the date as text.
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::BillLine { .date = confirmDate, .database = FDBName, .dateText = confirmDateText() });
}

bool TxnACPI02::updatePURTH()
{
    return callUpdater(*aUpdPURTHObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI02::updatePURTJ()
{
    return callUpdater(*aUpdPURTJObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI02::updateMOCTI()
{
    return callUpdater(*aUpdMOCTIObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI02::updateMOCTL()
{
    return callUpdater(*aUpdMOCTLObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACPI02::updateEPSTI()
{
    return callUpdater(*aUpdEPSTIObj, QrySourceD, UpdateOn { .date = confirmDate });
}
