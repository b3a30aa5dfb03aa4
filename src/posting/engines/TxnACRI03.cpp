/*
 * Checks a receipt, selects its lines and passes each line to the updaters of the bills, the notes
 * and the letters of credit. CheckPayStatus runs the base checks before the settlement checks,
 * prepareDetailSQL readies QrySourceD, and updateOtherTables works on the current row of that
 * query. The three updaters see the same row and the same confirmDate.
 */
#include "posting/engines/TxnACRI03.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engine for its code from the start of the program on.
const bool TxnACRI03Registered = [] {
    RegisterTxnEngine<TxnACRI03>(u"TXNACRI03"_s);
    return true;
}();

} // namespace

TxnACRI03::TxnACRI03()
{
    // The updaters at the end of the constructor take this code, so it has to be set first.
    FTxnCode = u"TXNACRI03"_s;
    setTableRoles({ .master = u"ACRTC"_s,
        .masterType = u"TC001"_s,
        .masterCode = u"TC002"_s,
        .masterStatus = u"TC008"_s,
        .masterTransDate = u"TC003"_s,
        .masterSlipDate = u"TC017"_s,
        .masterTransUser = u"TC018"_s,
        .detail = u"ACRTD"_s,
        .detailType = u"TD001"_s,
        .detailCode = u"TD002"_s,
        .detailSeq = u"TD003"_s,
        .detailStatus = u"TD020"_s });
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
    aUpdNOTTCObj = std::make_unique<TUpdateNOTTC>(FTxnCode, Database1);
    aUpdEPSTFObj = std::make_unique<TUpdateEPSTF>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TxnACRI03::~TxnACRI03() = default;

void TxnACRI03::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkSettlement({ u"Sys027"_s, u"Sys028"_s, u"收款日期需大於等於應收現行年月及大於應收關帳日期!"_s,
        u"收款日期"_s, u"100453"_s, u"ACRTD"_s, u"ACRTA"_s, u"INNER"_s, u"TA025"_s, u"TA031"_s, u"TA029"_s,
        u"TA030"_s, -1, u"TC016"_s, u"該溢收待抵單已有單據:[%1-%2]"_s, u"溢收待抵單"_s });
    Query1.close();
}

void TxnACRI03::prepareDetailSQL()
{
    QrySourceD.close();
    // MQ015 comes from the type named on the line (TD006), while the customer's columns come from
    // the receipt's header (TC004). A line without a match in either table is still returned.
    QrySourceD.setSQL(QStringList { u"SELECT ACRTD.*,ACRTC.*,MQ015,MA003,MA010,MA016 "_s,
        u"FROM $$ACRTD ACRTD "_s, u" LEFT JOIN $$ACRTC ACRTC ON TC001=TD001 AND TC002=TD002 "_s,
        u" LEFT JOIN $$CMSMQ ON MQ001=TD006 "_s, u" LEFT JOIN $$COPMA ON MA001=TC004 "_s,
        u" WHERE TD020=:TD020 AND TD001=:TD001 AND TD002=:TD002 "_s, u" ORDER BY TD003"_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TD020"_s).setAsString(TargetConfirmStatus);
}

bool TxnACRI03::updateOtherTables()
{
    // The bill comes first, and a false stops the chain, so the note and the letter of credit are
    // not touched for a line whose bill update failed.
    return updateACRTA() && updateNOTTC() && updateEPSTF();
}

bool TxnACRI03::updateACRTA()
{
    return callUpdater(*aUpdACRTAObj, QrySourceD,
        TUpdateACRTA::SettlementLine { .date = confirmDate,
            .database = FDBName,
            .dateText = confirmDateText(),
            .localCurrency = GetSystemValue(u"Sys003"_s),
            .sys004 = GetSystemValue(u"Sys004"_s) });
}

bool TxnACRI03::updateNOTTC()
{
    return callUpdater(*aUpdNOTTCObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnACRI03::updateEPSTF()
{
    return callUpdater(*aUpdEPSTFObj, QrySourceD, UpdateOn { .date = confirmDate });
}
