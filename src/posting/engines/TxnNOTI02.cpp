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
    if (!checkPeriod(
            u"Sys021"_s, QString(), u"輸入之存提日期不可小於銀行存款現行年月!"_s, u"存提日期"_s, u"100058"_s))
        return;
    if (FAction != u"A"_s && QrySourceM.fieldByName(u"TF016"_s).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, FSubResultDesc, u"100159"_s);
        return;
    }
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

// The own account goes with the first line that reaches "Y" and comes back
// with the last "Y" line that leaves, whichever run moves them: the line's
// status is already written, so no other line of the document at "Y" means
// this line is that first or last one.
bool TxnNOTI02::ownAccountGoesWithLine()
{
    const bool others = openOn(Query1,
        { u"select TG003 from $$NOTTG WHERE TG001=:TG001 AND TG002=:TG002 AND TG010='Y' AND TG003<>:TG003 "_s },
        { { u"TG001"_s, QrySourceD.fieldByName(u"TG001"_s).value() },
            { u"TG002"_s, QrySourceD.fieldByName(u"TG002"_s).value() },
            { u"TG003"_s, QrySourceD.fieldByName(u"TG003"_s).value() } });
    Query1.close();
    return !others;
}

bool TxnNOTI02::updateNOTMB()
{
    if (ownAccountGoesWithLine()
        && !callUpdater(*aUpdNOTMBObj, QrySourceD,
            TUpdateNOTMB::BankLine {
                .date = confirmDate, .account = QrySourceD.fieldByName(u"TF004"_s).value(), .side = u"1"_s }))
        return false;
    if (QrySourceD.fieldByName(u"TG004"_s).asString() == u"2"_s
        && QrySourceD.fieldByName(u"TG011"_s).asString() == u"1"_s)
        return callUpdater(*aUpdNOTMBObj, QrySourceD,
            TUpdateNOTMB::BankLine {
                .date = confirmDate, .account = QrySourceD.fieldByName(u"TG005"_s).value(), .side = u"2"_s });
    return true;
}
