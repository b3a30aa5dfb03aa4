/*
 * Posts the return of lent goods and settles the lending line each return names. For a line,
 * prepareLine readies the stock side and then works out the lending line's new totals into FTG021,
 * FTG009 and FTGFlag. updateOtherTables posts the inherited stock movements and then writes those
 * totals through updateINVTG, so prepareLine must have run for the same line first.
 */
#include "posting/engines/TxnINVI12.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnINVI12Registered = [] {
    RegisterTxnEngine<TxnINVI12>(u"TXNINVI12"_s);
    return true;
}();

} // namespace

TxnINVI12::TxnINVI12()
    : TTransferTxnDM(u"TXNINVI12"_s,
        { u"INVTI"_s, u"TI001"_s, u"TI002"_s, u"TI003"_s, u"TI004"_s, u"TI007"_s, u"TI008"_s, u"TI009"_s,
            u"TI010"_s, u"TI017"_s, u"TI018"_s, u"TI019"_s, u"TI023"_s })
{
    setTableRoles({ .master = u"INVTH"_s,
        .masterType = u"TH001"_s,
        .masterCode = u"TH002"_s,
        .masterStatus = u"TH020"_s,
        .masterTransDate = u"TH003"_s,
        .masterSlipDate = u"TH023"_s,
        .masterTransUser = u"TH024"_s,
        .masterEasyStatus = u"TH028"_s,
        .detail = u"INVTI"_s,
        .detailType = u"TI001"_s,
        .detailCode = u"TI002"_s,
        .detailSeq = u"TI003"_s,
        .detailStatus = u"TI022"_s });
    aUpdINVTGObj = std::make_unique<TUpdateINVTG>(FTxnCode, Database1);
}

TxnINVI12::~TxnINVI12() = default;

void TxnINVI12::prepareDetailSQL()
{
    setDetailSQL(
        QStringList {
            u"select INVTI.*,TH010,TH012,TH025,MQ012,MQ013,MQ008,MQ011,A.MC004 AS MC004_1,B.MC004 AS MC004_2 from $$INVTI INVTI "_s,
            u" left join $$CMSMQ on MQ001=TI001 "_s, u" left join $$INVTH on TH001=TI001 and TH002=TI002 "_s,
            u" left join $$CMSMC A on A.MC001=TI007 "_s, u" left join $$CMSMC B on B.MC001=TI008 "_s,
            u"where TI022=:TI022 and TI001=:TI001 and TI002=:TI002 "_s, u"order by TI003"_s },
        u"TI022"_s);
}

void TxnINVI12::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Only a dispatch order keeps a return confirmed.
    checkLending(u"TH001"_s, u"TH002"_s, true);
}

bool TxnINVI12::prepareLine()
{
    // The lending totals are worked out only when the stock side was prepared; either failure
    // fails the line.
    return prepareStock() && prepareLending();
}

// The quantity TI009 is passed unchanged and the sign tells the action: a return of 4 goes in as 4
// with 1 on a confirm and as 4 with -1 on an un-confirm.
bool TxnINVI12::prepareLending()
{
    // The return in the lending line's unit.
    const std::optional<Lending> lending
        = settleLending({ line(u"TI014"_s), line(u"TI015"_s), line(u"TI016"_s) }, line(u"TI004"_s),
            lineNumber(u"TI009"_s), line(u"TI010"_s), FAction == u"A"_s ? 1 : -1, 0, LendingMove::Returned);
    if (!lending)
        return false;
    // A return that names no existing lending line is not a failure; the line goes on, and only
    // the flag below is replaced.
    if (lending->found) {
        FTG021 = lending->returned;
        FTG009 = lending->total;
    }
    FTGFlag = lending->flag;
    return true;
}

bool TxnINVI12::updateOtherTables()
{
    // The lending line is settled also for an item that posts no stock.
    if (!FMB001NotNull)
        return updateINVTG();
    // The lending line is written only after the stock movements succeeded.
    return TTransferTxnDM::updateOtherTables() && updateINVTG();
}

bool TxnINVI12::updateINVTG()
{
    return callUpdater(*aUpdINVTGObj, QrySourceD,
        TUpdateINVTG::Settled {
            .date = confirmDate, .settled = FTG009, .moved = FTG021, .readFlag = FTGFlag });
}
