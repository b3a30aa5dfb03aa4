#include "posting/engines/TxnACPI02.h"

#include "core/NumberUtils.h"
#include "platform/DelphiText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACPI02Registered = [] {
    SetTxnEngineCreator(u"TXNACPI02"_s, [] { return std::unique_ptr<TbaseTxnDM>(new TxnACPI02()); });
    return true;
}();

} // namespace

TxnACPI02::TxnACPI02()
{
    FTxnCode = u"TXNACPI02"_s;
    sMTable = u"ACPTA"_s;
    sMFldSlipType = u"TA001"_s;
    sMFldSlipCode = u"TA002"_s;
    sMFldConfirmStatus = u"TA024"_s;
    sMFldTransDate = u"TA003"_s;
    sMFldSlipDate = u"TA034"_s;
    sMFldTransUserID = u"TA035"_s;
    sDTable = u"ACPTB"_s;
    sDFldSlipType = u"TB001"_s;
    sDFldSlipCode = u"TB002"_s;
    sDFldSlipSeq = u"TB003"_s;
    sDFldConfirmStatus = u"TB012"_s;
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
    checkBill();
    Query1.close();
    Query2.close();
}

bool TxnACPI02::checkBill()
{
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    if (!(confirmDate >= GetSystemValue(u"Sys029"_s) + u"01"_s
            && confirmDate > GetSystemValue(u"Sys030"_s) + u"01"_s)) {
        refuse(u"憑單日期需大於等於應付現行年月及大於應付關帳日期"_s, QVariantList { u"憑單日期"_s },
            u"100454"_s);
        return false;
    }
    if (!openOn(Query1,
            { u"select MQ003 from $$CMSMQ WHERE MQ001=:MQ001 AND (MQ003='71' OR MQ003='74' OR MQ003='66') "_s },
            { { u"MQ001"_s, type } })) {
        refuse(u"此單別不存在或單據性質不符!"_s, QVariant(), u"100007"_s);
        return false;
    }
    const QString nature = lineUpdaters::text(Query1, u"MQ003"_s);
    Query1.close();
    if (FAction == u"A"_s) {
        QString source;
        if (offsetTooLarge({ u"ACPTB"_s, u"ACPTA"_s, u"A"_s, u"TA028"_s, u"TA029"_s, u"TA030"_s, u"TA043"_s,
                               u"TB015"_s, u"TB016"_s },
                source)) {
            refuse(u"["_s + source + u"]可沖金額不足,無法確認 !"_s, QVariantList { source }, u"100353"_s);
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    if (QrySourceM.fieldByName(u"TA031"_s).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
        return false;
    }
    if (CompareFloat(QrySourceM.fieldByName(u"TA030"_s).asFloat(), 0) != 0) {
        refuse(
            type + u'-' + code + u" 已收或已付金額不為零!!"_s, QVariantList { u"已付金額"_s }, u"100077"_s);
        return false;
    }
    if (nature == u"74"_s
        && openOn(Query1,
            { u"select B.TB001,B.TB002 from $$ACPTB A,$$ACPTB B WHERE A.TB005=:TB005 AND A.TB006=:TB006 AND A.TB001=B.TB005 AND A.TB002=B.TB006 AND B.TB012<>'V' "_s },
            { { u"TB005"_s, type }, { u"TB006"_s, code } })) {
        refuse(u"預收(付)金額己被沖抵,不可取消確認!"_s, QVariant(), u"100393"_s);
        return false;
    }
    if (openOn(Query1,
            { u"select TD001,TD002,TD003 from $$ACPTD ACPTD WHERE TD006=:TD006 AND TD007=:TD007 AND TD020<>'V' "_s },
            { { u"TD006"_s, type }, { u"TD007"_s, code } })) {
        const QString td001 = lineUpdaters::text(Query1, u"TD001"_s);
        const QString td002 = lineUpdaters::text(Query1, u"TD002"_s);
        const QString td003 = lineUpdaters::text(Query1, u"TD003"_s);
        refuse(u"此單據已有\"付款單號\":["_s + td001 + u'-' + td002 + u'-' + td003 + u']',
            QVariantList { u"\"付款單號\""_s, QString(td001 + u'-'), QString(td002 + u'-'), td003 },
            u"100373"_s);
        return false;
    }
    return true;
}

void TxnACPI02::prepareDetailSQL()
{
    QrySourceD.close();
    QrySourceD.setSQL(QStringList {
        u"SELECT ACPTB.*,ACPTA.*,SFCTB.TB001 AS SFCTB001,CMSMQ.MQ021,CMSMQ.MQ003 FROM $$ACPTB ACPTB  WITH (NOLOCK) "_s,
        u" LEFT JOIN $$ACPTA ACPTA ON TA001=ACPTB.TB001 AND TA002=ACPTB.TB002 "_s,
        u" LEFT JOIN $$SFCTB SFCTB ON ACPTB.TB005=SFCTB.TB001 AND ACPTB.TB006=SFCTB.TB002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON CMSMQ.MQ001=ACPTB.TB001 "_s,
        u" WHERE ACPTB.TB012=:TB012 AND ACPTB.TB001=:TB001 AND ACPTB.TB002=:TB002 "_s,
        u" ORDER BY ACPTB.TB003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TB012"_s).setAsString(TargetConfirmStatus);
}

bool TxnACPI02::updateOtherTables()
{
    const QString kind = QrySourceD.fieldByName(u"TB004"_s).asString();
    if (kind == u"A"_s || kind == u"B"_s || kind == u"9"_s || kind == u"D"_s)
        return updateACPTA();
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
    return passLine(*aUpdACPTAObj, { confirmDate, FDBName, confirmDateText() });
}

bool TxnACPI02::updatePURTH()
{
    return passLine(*aUpdPURTHObj, { confirmDate });
}

bool TxnACPI02::updatePURTJ()
{
    return passLine(*aUpdPURTJObj, { confirmDate });
}

bool TxnACPI02::updateMOCTI()
{
    return passLine(*aUpdMOCTIObj, { confirmDate });
}

bool TxnACPI02::updateMOCTL()
{
    return passLine(*aUpdMOCTLObj, { confirmDate });
}

bool TxnACPI02::updateEPSTI()
{
    return passLine(*aUpdEPSTIObj, { confirmDate });
}
