/*
 * Moves a requisition through confirm and un-confirm with the shared engine steps alone, adding a
 * check on its lines before an un-confirm and a detail query that joins the header to each line.
 */
#include "posting/engines/TxnPURI05.h"

#include "platform/FormatText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnPURI05Registered = [] {
    RegisterTxnEngine<TxnPURI05>(u"TXNPURI05"_s);
    return true;
}();

} // namespace

TxnPURI05::TxnPURI05()
{
    FTxnCode = u"TXNPURI05"_s;
    setTableRoles({ .master = u"PURTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA007"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA013"_s,
        .masterTransUser = u"TA014"_s,
        .masterEasyStatus = u"TA016"_s,
        .detail = u"PURTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB025"_s });
}

void TxnPURI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // A confirm has no check beyond the inherited ones.
    if (FAction != u"B"_s)
        return;
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    // One flagged line blocks the whole requisition, as the query spans all its lines. TB039
    // counts in both cases, "Y" and "y", the other two flags as "Y".
    if (openOn(Query1,
            { u"select * from $$PURTB WHERE TB001=:TB001 AND TB002=:TB002 AND ((TB021='Y') OR (TB020='Y') OR "
              u"(TB039='Y') OR (TB039='y') ) "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } }))
        refuse(plat::format(u"%s-%s 單身有已採購、已鎖定或己結案資料!"_s, { type, code }), FSubResultDesc,
            u"100395"_s);
    Query1.close();
}

void TxnPURI05::prepareDetailSQL()
{
    QrySourceD.close();
    QrySourceD.setSQL(QStringList { u"select PURTB.*, PURTA.* from $$PURTB PURTB "_s,
        u" left join $$PURTA PURTA on TA001=TB001 and TA002=TB002 "_s,
        u" where TB025=:TB025 and TB001=:TB001 and TB002=:TB002 "_s, u" order by TB003"_s }
                          .join(u"\r\n"_s));
    // Only lines at the status this run is to move are read, so lines at another status are left
    // alone.
    QrySourceD.paramByName(u"TB025"_s).setAsString(TargetConfirmStatus);
}

bool TxnPURI05::updateOtherTables()
{
    // Reports success for the line, so that the run goes on with nothing further to write.
    return true;
}
