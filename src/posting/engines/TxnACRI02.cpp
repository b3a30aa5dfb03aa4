/*
 * Checks a receivable closing bill and posts its lines, choosing one updater per line from the
 * line's kind in TB004. CheckPayStatus runs the base checks and then checkBill, which adds two
 * refusals that apply to un-confirming only. prepareDetailSQL readies QrySourceD, and
 * updateOtherTables reads the kind from its current row. Query1 serves the checks as a scratch
 * cursor and is closed when they end.
 */
#include "posting/engines/TxnACRI02.h"

#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACRI02Registered = [] {
    RegisterTxnEngine<TxnACRI02>(u"TXNACRI02"_s);
    return true;
}();

} // namespace

TxnACRI02::TxnACRI02()
{
    FTxnCode = u"TXNACRI02"_s;
    setTableRoles({ .master = u"ACRTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA025"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA038"_s,
        .masterTransUser = u"TA039"_s,
        .detail = u"ACRTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB012"_s });
    aUpdCOPTHObj = std::make_unique<TUpdateCOPTH>(FTxnCode, Database1);
    aUpdCOPTJObj = std::make_unique<TUpdateCOPTJ>(FTxnCode, Database1);
    aUpdASTTCObj = std::make_unique<TUpdateASTTC>(FTxnCode, Database1);
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnACRI02::~TxnACRI02() = default;

void TxnACRI02::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkBill();
    // checkBill can return while its cursor is still open, so the queries are closed here whatever
    // it answered.
    Query1.close();
    Query2.close();
}

bool TxnACRI02::checkBill()
{
    if (!TCheckedTxnDM::checkBill(
            { u"Sys027"_s, u"Sys028"_s, u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s, u"結帳日期"_s,
                u"100453"_s, { u"61"_s, u"64"_s, u"66"_s },
                { u"ACRTB"_s, u"ACRTA"_s, u"5"_s, u"TA029"_s, u"TA030"_s, u"TA031"_s, u"TA047"_s, u"TB017"_s,
                    u"TB018"_s },
                u"TA013"_s, u"TA031"_s, u"已收金額"_s, u"64"_s, u"預收(付)金額己被沖抵,不可取消確認! "_s,
                u"ACRTD"_s, u"收款單號"_s }))
        return false;
    // Action "B" takes a confirmation back; a confirm needs none of the checks below.
    if (FAction != u"B"_s)
        return true;
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    // A single line of kind 8 blocks the whole bill: it came from a returned note, so it cannot be
    // un-confirmed here.
    if (openOn(Query1,
            { u" select TB001,TB002,TB003 from $$ACRTB "_s,
                u" WHERE TB004='8' AND TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } })) {
        refuse(
            u"此單據為應收票據還票所產生,不可取消確認 "_s, QVariantList { u"應收票據還票"_s }, u"100545"_s);
        return false;
    }
    // TISTA keys the bill by type and number in one text, so type 6101 and number 0001 are looked
    // up as "6101-0001". A row with an empty TA014 does not block; the first filled one refuses,
    // because the bill has already gone to an invoice draft.
    if (GetSystemValue(u"sys026"_s) == u"2"_s && FStyle == u"B"_s
        && openOn(Query1, { u"select TA014 from $$TISTA WHERE TA001=:TA001 "_s },
            { { u"TA001"_s, QString(type + u'-' + code) } }))
        for (; !Query1.eof(); Query1.next())
            if (!lineUpdaters::text(Query1, u"TA014"_s).isEmpty()) {
                refuse(u"已拋轉發票底稿"_s, QVariantList { QString() }, u"200007"_s);
                return false;
            }
    return true;
}

void TxnACRI02::prepareDetailSQL()
{
    QrySourceD.close();
    // CMSMQ is joined on the bill's own type, so MQ021 and MQ003 are the same on each line of the
    // bill. The LEFT JOINs keep lines that find no match.
    QrySourceD.setSQL(QStringList { u"SELECT ACRTB.*,ACRTA.*,MQ021,MQ003 FROM $$ACRTB ACRTB "_s,
        u" LEFT JOIN $$ACRTA ACRTA ON TA001=TB001 AND TA002=TB002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON CMSMQ.MQ001=ACRTB.TB001 "_s,
        u" WHERE TB012=:TB012 AND TB001=:TB001 AND TB002=:TB002 "_s, u" ORDER BY TB003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TB012"_s).setAsString(TargetConfirmStatus);
}

bool TxnACRI02::updateOtherTables()
{
    // One line goes to one updater at most. A bill with lines of kinds 1, 2 and 7 calls
    // updateCOPTH, then updateCOPTJ, and then confirms the third line without an update.
    const QString kind = QrySourceD.fieldByName(u"TB004"_s).asString();
    if (kind == u"5"_s || kind == u"6"_s || kind == u"9"_s)
        return updateACRTA();
    if (kind == u"1"_s)
        return updateCOPTH();
    if (kind == u"2"_s)
        return updateCOPTJ();
    if (kind == u"4"_s)
        return updateASTTC();
    // Repairs ("7") and counter reconciliations ("A") are billed by their own
    // programs: their lines confirm without an update, as "3" and "8" do.
    return true;
}

bool TxnACRI02::updateACRTA()
{
    return callUpdater(*aUpdACRTAObj, QrySourceD,
        TUpdateACRTA::BillLine { .date = confirmDate, .database = FDBName, .dateText = confirmDateText() });
}

bool TxnACRI02::updateCOPTH()
{
    return callUpdater(*aUpdCOPTHObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACRI02::updateCOPTJ()
{
    return callUpdater(*aUpdCOPTJObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACRI02::updateASTTC()
{
    QVariant value;
    // This updater also needs the data module, which must be set before update runs. The call is
    // therefore written out with its own log entry; value is not read afterwards.
    aUpdASTTCObj->DataModule = FDataModule;
    const bool result = aUpdASTTCObj->update(
        QrySourceD, FAction, vMsg, value, UpdateOn { .date = confirmDate }.values(), FUserData);
    writeLog2(result);
    return result;
}
