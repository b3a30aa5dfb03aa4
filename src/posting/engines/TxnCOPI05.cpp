/*
 * Posts each COPTB line through up to three updaters when its COPTA document is confirmed or
 * un-confirmed. The line query also fetches the header and document type columns, and QrySourceD
 * is handed to the updaters as it stands. The type's MQ018 decides whether a line reaches all
 * three updaters or only the one for COPMG.
 */
#include "posting/engines/TxnCOPI05.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnCOPI05Registered = [] {
    RegisterTxnEngine<TxnCOPI05>(u"TXNCOPI05"_s);
    return true;
}();

} // namespace

TxnCOPI05::TxnCOPI05()
{
    FTxnCode = u"TXNCOPI05"_s;
    setTableRoles({ .master = u"COPTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA019"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA013"_s,
        .masterTransUser = u"TA015"_s,
        .detail = u"COPTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB011"_s });
    aUpdCOPMBObj = std::make_unique<TUpdateCOPMB>(FTxnCode, Database1);
    aUpdCOPMCObj = std::make_unique<TUpdateCOPMC>(FTxnCode, Database1);
    aUpdCOPMGObj = std::make_unique<TUpdateCOPMG>(FTxnCode, Database1);
}

TxnCOPI05::~TxnCOPI05() = default;

// Once TA016 is "Y" the document can no longer be un-confirmed; a confirm ignores the column.
void TxnCOPI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"B"_s && QrySourceM.fieldByName(u"TA016"_s).asString() == u"Y"_s)
        refuse(u"已執行客戶確認，不可取消確認 !"_s, FSubResultDesc, u"100167"_s);
}

// The left joins keep a line whose document type has no CMSMQ row; its MQ018 is then not "Y", so
// updateOtherTables runs only the COPMG update.
void TxnCOPI05::prepareDetailSQL()
{
    QrySourceD.close();
    QrySourceD.setSQL(
        QStringList { u"SELECT COPTB.*,TA003,TA004,TA007,TA022,MQ018 "_s, u"FROM $$COPTB COPTB "_s,
            u" left join $$COPTA on TA001=TB001 and TA002=TB002 "_s, u" left join $$CMSMQ on MQ001=TB001 "_s,
            u" where TB011=:TB011 and TB001=:TB001 and TB002=:TB002 "_s, u" ORDER BY TB003"_s }
            .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TB011"_s).setAsString(TargetConfirmStatus);
}

// The chain stops at the first updater that fails, and its false becomes the result for the line.
bool TxnCOPI05::updateOtherTables()
{
    if (QrySourceD.fieldByName(u"MQ018"_s).asString() == u"Y"_s)
        return updateCOPMB() && updateCOPMC() && updateCOPMG();
    return updateCOPMG();
}

bool TxnCOPI05::updateCOPMB()
{
    return callUpdater(*aUpdCOPMBObj, QrySourceD, UpdateOn { .date = confirmDate });
}

// Unlike the other two, this updater also needs the database name and the unit mode, which is read
// from sys024 again for each line.
bool TxnCOPI05::updateCOPMC()
{
    return callUpdater(*aUpdCOPMCObj, QrySourceD,
        UpdateInMode { .date = confirmDate, .database = FDBName, .unitMode = GetSystemValue(u"sys024"_s) });
}

bool TxnCOPI05::updateCOPMG()
{
    return callUpdater(*aUpdCOPMGObj, QrySourceD, UpdateOn { .date = confirmDate });
}
