#include "posting/engines/TxnNOTI02.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnNOTI02Registered = [] {
    RegisterTxnEngine<TxnNOTI02>(u"TXNNOTI02"_s);
    return true;
}();

} // namespace

TxnNOTI02::TxnNOTI02()
{
    FTxnCode = u"TXNNOTI02"_s;
    setTableRoles({ .master = u"NOTTF"_s,
        .masterType = u"TF001"_s,
        .masterCode = u"TF002"_s,
        .masterStatus = u"TF010"_s,
        .masterTransDate = u"TF003"_s,
        .masterSlipDate = u"TF011"_s,
        .masterTransUser = u"TF012"_s,
        .detail = u"NOTTG"_s,
        .detailType = u"TG001"_s,
        .detailCode = u"TG002"_s,
        .detailSeq = u"TG003"_s,
        .detailStatus = u"TG010"_s });
    aUpdNOTMBObj = std::make_unique<TUpdateNOTMB>(FTxnCode, Database1);
}

// The updater goes before the run's connection.
TxnNOTI02::~TxnNOTI02() = default;

void TxnNOTI02::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    FFirst = false;
    if (!checkPeriod(
            u"Sys021"_s, QString(), u"輸入之存提日期不可小於銀行存款現行年月!"_s, u"存提日期"_s, u"100058"_s))
        return;
    if (FAction != u"A"_s && QrySourceM.fieldByName(u"TF016"_s).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, FSubResultDesc, u"100159"_s);
        return;
    }
    // A line that already carries the new status was posted with the own
    // account by an earlier run of this document.
    FFirst = !openOn(Query1,
        { u"select TG003 from $$NOTTG WHERE TG001=:TG001 AND TG002=:TG002 AND TG010=:TG010 "_s },
        { { u"TG001"_s, QrySourceM.fieldByName(u"TF001"_s).value() },
            { u"TG002"_s, QrySourceM.fieldByName(u"TF002"_s).value() },
            { u"TG010"_s, FAction == u"A"_s ? u"Y"_s : u"N"_s } });
    Query1.close();
}

void TxnNOTI02::prepareDetailSQL()
{
    DefaultDate();
    QrySourceD.close();
    QrySourceD.setSQL(QStringList { u"SELECT NOTTG.*,TF004,TF005,TF013,MQ003,TF006,TF014 "_s,
        u"  FROM $$NOTTG NOTTG "_s, u" LEFT JOIN $$NOTTF NOTTF ON TG001=TF001 AND TG002=TF002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TG001 "_s,
        u" WHERE TG010=:TG010 AND TG001=:TG001 AND TG002=:TG002 "_s, u" ORDER BY TG003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TG010"_s).setAsString(TargetConfirmStatus);
}

bool TxnNOTI02::updateOtherTables()
{
    return updateNOTMB();
}

// The own account is posted by the first line that commits: a line rolled
// back takes its posting with it, and the next line posts it again.
bool TxnNOTI02::AfterCommit(const QString &xStep)
{
    if (xStep == u"2"_s)
        FFirst = false;
    return true;
}

bool TxnNOTI02::updateNOTMB()
{
    if (FFirst
        && !callUpdater(*aUpdNOTMBObj, QrySourceD,
            QVariantList { confirmDate, QrySourceD.fieldByName(u"TF004"_s).value(), u"1"_s }))
        return false;
    if (QrySourceD.fieldByName(u"TG004"_s).asString() == u"2"_s
        && QrySourceD.fieldByName(u"TG011"_s).asString() == u"1"_s)
        return callUpdater(*aUpdNOTMBObj, QrySourceD,
            QVariantList { confirmDate, QrySourceD.fieldByName(u"TG005"_s).value(), u"2"_s });
    return true;
}
