#include "posting/engines/TxnACRI02.h"

#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACRI02Registered = [] {
    SetTxnEngineCreator(u"TXNACRI02"_s, [] { return std::unique_ptr<TbaseTxnDM>(new TxnACRI02()); });
    return true;
}();

} // namespace

TxnACRI02::TxnACRI02()
{
    FTxnCode = u"TXNACRI02"_s;
    sMTable = u"ACRTA"_s;
    sMFldSlipType = u"TA001"_s;
    sMFldSlipCode = u"TA002"_s;
    sMFldConfirmStatus = u"TA025"_s;
    sMFldTransDate = u"TA003"_s;
    sMFldSlipDate = u"TA038"_s;
    sMFldTransUserID = u"TA039"_s;
    sDTable = u"ACRTB"_s;
    sDFldSlipType = u"TB001"_s;
    sDFldSlipCode = u"TB002"_s;
    sDFldSlipSeq = u"TB003"_s;
    sDFldConfirmStatus = u"TB012"_s;
    aUpdCOPTHObj = std::make_unique<TUpdateCOPTH>(FTxnCode, Database1);
    aUpdCOPTJObj = std::make_unique<TUpdateCOPTJ>(FTxnCode, Database1);
    aUpdASTTCObj = std::make_unique<TUpdateASTTC>(FTxnCode, Database1);
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnACRI02::~TxnACRI02() = default;

void TxnACRI02::refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xNumber)
{
    FCanDo = false;
    writeLog(xLog, sMTable, MasterKeyText());
    FSubResultDesc = xSubResultDesc;
    FResultDesc = QVariantList { u"E"_s, xNumber, FSubResultDesc };
}

void TxnACRI02::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkBill();
    Query1.close();
    Query2.close();
}

bool TxnACRI02::offsetTooLarge(QString &xAdvance)
{
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    QStringList candidates;
    if (openOn(Query1,
            { u"select TA001,TA002 from $$ACRTB,$$ACRTA WHERE TB004='5' AND TA001=TB005 AND TA002=TB006 "_s,
                u" AND (TA029+TA030)-(TA031+TA047) < ABS(TB017+TB018) AND TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } }))
        for (; !Query1.eof(); Query1.next())
            candidates << lineUpdaters::text(Query1, u"TA001"_s) + u'\n'
                    + lineUpdaters::text(Query1, u"TA002"_s);
    Query1.close();
    // Amounts within 1e-8 of each other are equal, whatever the database's arithmetic.
    for (const QString &candidate : std::as_const(candidates)) {
        const QStringList key = candidate.split(u'\n');
        openOn(Query2,
            { u"select TA029,TA030,TA031,TA047,TB017,TB018 from $$ACRTB,$$ACRTA WHERE TB004='5' "_s,
                u" AND TA001=TB005 AND TA002=TB006 AND TB001=:TB001 AND TB002=:TB002 "_s,
                u" AND TA001=:TA001 AND TA002=:TA002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code }, { u"TA001"_s, key.value(0) },
                { u"TA002"_s, key.value(1) } });
        for (; !Query2.eof(); Query2.next()) {
            auto n = [this](const QString &xColumn) { return lineUpdaters::number(Query2, xColumn); };
            if (CompareFloat(n(u"TA029"_s) + n(u"TA030"_s) - (n(u"TA031"_s) + n(u"TA047"_s)),
                    std::fabs(n(u"TB017"_s) + n(u"TB018"_s)))
                < 0) {
                xAdvance = key.value(0) + u'-' + key.value(1);
                return true;
            }
        }
    }
    return false;
}

bool TxnACRI02::checkBill()
{
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    if (!(confirmDate >= GetSystemValue(u"Sys027"_s) + u"01"_s
            && confirmDate > GetSystemValue(u"Sys028"_s) + u"01"_s)) {
        refuse(u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s, QVariantList { u"結帳日期"_s },
            u"100453"_s);
        return false;
    }
    if (!openOn(Query1,
            { u"select MQ003 from $$CMSMQ WHERE MQ001=:MQ001 AND (MQ003='61' OR MQ003='64' OR MQ003='66')"_s },
            { { u"MQ001"_s, type } })) {
        refuse(u"此單別不存在或單據性質不符!"_s, QVariant(), u"100007"_s);
        return false;
    }
    const QString nature = lineUpdaters::text(Query1, u"MQ003"_s);
    Query1.close();
    if (FAction == u"A"_s) {
        QString advance;
        if (offsetTooLarge(advance)) {
            refuse(u"["_s + advance + u"]可沖金額不足,無法確認 !"_s, QVariantList { advance }, u"100353"_s);
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    if (QrySourceM.fieldByName(u"TA013"_s).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
        return false;
    }
    if (CompareFloat(QrySourceM.fieldByName(u"TA031"_s).asFloat(), 0) != 0) {
        refuse(
            type + u'-' + code + u" 已收或已付金額不為零!!"_s, QVariantList { u"已收金額"_s }, u"100077"_s);
        return false;
    }
    if (nature == u"64"_s
        && openOn(Query1,
            { u"select B.TB001,B.TB002 from $$ACRTB A,$$ACRTB B WHERE A.TB005=:TB005 AND A.TB006=:TB006 AND A.TB001=B.TB005 AND A.TB002=B.TB006 AND B.TB012<>'V' "_s },
            { { u"TB005"_s, type }, { u"TB006"_s, code } })) {
        refuse(u"預收(付)金額己被沖抵,不可取消確認! "_s, QVariant(), u"100393"_s);
        return false;
    }
    if (openOn(Query1,
            { u"select TD001,TD002,TD003 from $$ACRTD ACRTD WHERE TD006=:TD006 AND TD007=:TD007 AND TD020<>'V' "_s },
            { { u"TD006"_s, type }, { u"TD007"_s, code } })) {
        const QString td001 = lineUpdaters::text(Query1, u"TD001"_s);
        const QString td002 = lineUpdaters::text(Query1, u"TD002"_s);
        const QString td003 = lineUpdaters::text(Query1, u"TD003"_s);
        refuse(u"此單據已有\"收款單號\":["_s + td001 + u'-' + td002 + u'-' + td003 + u']',
            QVariantList { u"\"收款單號\""_s, QString(td001 + u'-'), QString(td002 + u'-'), td003 },
            u"100373"_s);
        return false;
    }
    if (openOn(Query1,
            { u" select TB001,TB002,TB003 from $$ACRTB "_s,
                u" WHERE TB004='8' AND TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } })) {
        refuse(
            u"此單據為應收票據還票所產生,不可取消確認 "_s, QVariantList { u"應收票據還票"_s }, u"100545"_s);
        return false;
    }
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
    QrySourceD.setSQL(QStringList { u"SELECT ACRTB.*,ACRTA.*,MQ021,MQ003 FROM $$ACRTB ACRTB "_s,
        u" LEFT JOIN $$ACRTA ACRTA ON TA001=TB001 AND TA002=TB002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON CMSMQ.MQ001=ACRTB.TB001 "_s,
        u" WHERE TB012=:TB012 AND TB001=:TB001 AND TB002=:TB002 "_s, u" ORDER BY TB003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TB012"_s).setAsString(TargetConfirmStatus);
}

bool TxnACRI02::updateOtherTables()
{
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
    const QString dateText
        = DateToStrByKind(plat::strToInt(GetSystemValue(u"Sys001"_s)), QString(), YmdToDate(confirmDate));
    const bool result = aUpdACRTAObj->update(
        QrySourceD, FAction, vMsg, QVariantList { confirmDate, FDBName, dateText }, FUserData);
    writeLog2(result);
    return result;
}

bool TxnACRI02::updateCOPTH()
{
    return callUpdater(*aUpdCOPTHObj, QrySourceD, QVariantList { confirmDate });
}

bool TxnACRI02::updateCOPTJ()
{
    return callUpdater(*aUpdCOPTJObj, QrySourceD, QVariantList { confirmDate });
}

bool TxnACRI02::updateASTTC()
{
    QVariant value;
    const bool result
        = aUpdASTTCObj->update(QrySourceD, FAction, vMsg, value, QVariantList { confirmDate }, FUserData);
    writeLog2(result);
    return result;
}
