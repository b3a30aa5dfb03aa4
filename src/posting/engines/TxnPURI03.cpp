/*
 * Posts approved purchase prices line by line: the detail query brings each line together with its
 * header's columns and the MQ018 setting of its document type, and that setting decides whether
 * the two updaters run. Both read the same current row and use the run's confirmDate.
 */
#include "posting/engines/TxnPURI03.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnPURI03Registered = [] {
    RegisterTxnEngine<TxnPURI03>(u"TXNPURI03"_s);
    return true;
}();

} // namespace

TxnPURI03::TxnPURI03()
{
    FTxnCode = u"TXNPURI03"_s;
    setTableRoles({ .master = u"PURTL"_s,
        .masterType = u"TL001"_s,
        .masterCode = u"TL002"_s,
        .masterStatus = u"TL006"_s,
        .masterTransDate = u"TL003"_s,
        .masterSlipDate = u"TL010"_s,
        .masterTransUser = u"TL011"_s,
        .detail = u"PURTM"_s,
        .detailType = u"TM001"_s,
        .detailCode = u"TM002"_s,
        .detailSeq = u"TM003"_s,
        .detailStatus = u"TM011"_s });
    aUpdPURMBObj = std::make_unique<TUpdatePURMB>(FTxnCode, Database1);
    aUpdPURMCObj = std::make_unique<TUpdatePURMC>(FTxnCode, Database1);
}

TxnPURI03::~TxnPURI03() = default;

void TxnPURI03::prepareDetailSQL()
{
    // The query is closed before its text is replaced, and the status is bound after it, when the
    // parameter exists.
    QrySourceD.close();
    QrySourceD.setSQL(
        QStringList { u"SELECT PURTM.*,TL003,TL004,TL005,TL008,MQ018 "_s, u"from $$PURTM PURTM "_s,
            u" left join $$PURTL on TL001=TM001 and TL002=TM002 "_s, u" left join $$CMSMQ on MQ001=TL001 "_s,
            u" where TM011=:TM011 and TM001=:TM001 and TM002=:TM002 "_s, u" ORDER BY TM003"_s }
            .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TM011"_s).setAsString(TargetConfirmStatus);
}

bool TxnPURI03::updateOtherTables()
{
    // The breaks follow only a price the line has written.
    if (QrySourceD.fieldByName(u"MQ018"_s).asString() != u"Y"_s)
        return true;
    // The order matters: the price is written first, and a failure there leaves the breaks
    // untouched and fails the line.
    return updatePURMB() && updatePURMC();
}

bool TxnPURI03::updatePURMB()
{
    return callUpdater(*aUpdPURMBObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnPURI03::updatePURMC()
{
    // Unlike the price updater, this one is also told the database name of the run.
    return callUpdater(*aUpdPURMCObj, QrySourceD, UpdateIn { .date = confirmDate, .database = FDBName });
}
