/*
 * Applies one version of a change slip to its work order: the slip's header row goes to the MOCTA
 * updater through updateOtherTables2, and each of its lines to the MOCTB updater through
 * updateOtherTables. The check step comes first and refuses an un-confirm once material is issued,
 * a confirm dated too early, or a version out of turn. Both updaters get the run's confirmDate.
 */
#include "posting/engines/TxnMOCI12.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnMOCI12Registered = [] {
    RegisterTxnEngine<TxnMOCI12>(u"TXNMOCI12"_s);
    return true;
}();

} // namespace

TxnMOCI12::TxnMOCI12()
{
    FTxnCode = u"TXNMOCI12"_s;
    // A slip is known by three keys, so the version columns TO003 and TP003 are named as the third
    // key of header and lines.
    setTableRoles({ .master = u"MOCTO"_s,
        .masterType = u"TO001"_s,
        .masterCode = u"TO002"_s,
        .masterStatus = u"TO041"_s,
        .masterTransDate = u"TO043"_s,
        .masterSlipDate = u"TO004"_s,
        .masterTransUser = u"TO044"_s,
        .masterOther = u"TO003"_s,
        .detail = u"MOCTP"_s,
        .detailType = u"TP001"_s,
        .detailCode = u"TP002"_s,
        .detailSeq = u"TP004"_s,
        .detailStatus = u"TP019"_s,
        .detailOther = u"TP003"_s });
    aUpdMOCTAObj = std::make_unique<TUpdateMOCTA>(FTxnCode, Database1);
    aUpdMOCTBObj = std::make_unique<TUpdateMOCTB>(FTxnCode, Database1);
}

TxnMOCI12::~TxnMOCI12()
{
    // The updaters were built on Database1, so they are released here, before the base class and
    // its members are destroyed.
    aUpdMOCTAObj.reset();
    aUpdMOCTBObj.reset();
}

void TxnMOCI12::prepareDetailSQL()
{
    // TO021 and TO121 of the header are joined to every line, because the line updater is handed
    // only this row.
    setDetailSQL({ u"SELECT MOCTP.*,TO021,TO121 "_s, u"From $$MOCTP MOCTP"_s,
                     u" left join $$MOCTO on TO001=TP001 and TO002=TP002 and TO003=TP003 "_s,
                     u" where TP001=:TP001 and TP002=:TP002 and TP003=:TP003 "_s, u"    and TP019=:TP019  "_s,
                     u" order by TP001,TP002,TP003,TP004,TP007 "_s },
        u"TP019"_s, false);
}

void TxnMOCI12::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QList<std::pair<QString, QVariant>> keys { { u"TP001"_s, master(u"TO001"_s) },
        { u"TP002"_s, master(u"TO002"_s) }, { u"TP003"_s, master(u"TO003"_s) } };
    if (FAction == u"B"_s) {
        // A line this change touched has been issued from, now or before the change.
        const QString head = u"select TP001,TP002,TP004,TP007 from $$MOCTP"_s;
        const QString slip = u" WHERE TP001=:TP001 AND TP002=:TP002 AND TP003=:TP003 "_s;
        // The second query runs only if the first finds nothing: TB005 is read from the work
        // order's present lines, TP106 from the slip itself. One line with a value other than zero
        // in either is enough to refuse.
        const bool issued = openOn(Query1,
                                { head + u",$$MOCTB"_s + slip,
                                    u"   AND TP001=TB001 AND TP002=TB002 AND TP004=TB003 AND TP007=TB006 "
                                    u"AND TB005<>0  "_s },
                                keys)
            || openOn(Query1, { u' ' + head + slip, u" AND TP106<>0  "_s }, keys);
        Query1.close();
        if (issued) {
            refuse(u"該製令已有領料數量不允許取消確認製令變更單!"_s, FSubResultDesc, u"100374"_s);
            return;
        }
    } else if (FAction == u"A"_s && confirmDate < master(u"TO043"_s)) {
        refuse(u"變更日期不可小於單據日期!"_s, FSubResultDesc, u"100308"_s);
        return;
    }
    // Reached by both actions, but only when none of the refusals above has returned.
    checkVersionOrder(u"MOCTO"_s, u"TO041"_s, Query2, u"TO"_s);
}

bool TxnMOCI12::updateMOCTA()
{
    // This updater reads the slip's header row, the one below the current line.
    return callUpdater(*aUpdMOCTAObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnMOCI12::updateMOCTB()
{
    return callUpdater(*aUpdMOCTBObj, QrySourceD, UpdateOn { .date = confirmDate });
}
