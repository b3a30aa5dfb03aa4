/*
 * Keeps the settled amount TC013 and the settled mark TC020 of a petty cash advance. A return
 * (TXNPCMI06) adds its own amount to the stored one, while an expense (TXNPCMI07) recomputes the
 * total from the advance's PCMTD lines. The second way depends on those lines being up to date
 * before post is called.
 */
#include "core/NumberUtils.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/PettyCashUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAdvanceKey = u" where TC001=:TC001 AND TC002=:TC002 "_s;

} // namespace

bool TUpdatePCMTC::post(plat::db::Query &xQrySource)
{
    try {
        if (!settlesAdvance(xQrySource, u"PCMTC"_s))
            return true;
        if (IsTxn(u"TXNPCMI06"_s))
            UpdateForPCMI06(xQrySource);
        else
            UpdateForPCMI07(xQrySource);
    } catch (const std::exception &e) {
        return FailLine(u"PCMTC"_s, 76, e);
    }
    Msg[0].clear();
    return true;
}

void TUpdatePCMTC::UpdateForPCMI06(plat::db::Query &xQrySource)
{
    // One relative update: the settled amount and its flag from the row as it
    // stands. Only a confirmed return that reaches the advance amount (within
    // 1e-8) settles it.
    const bool confirm = Action == u"A"_s;
    // Both uses of TC013 on the right read the value from before the update, so the amount is not
    // counted twice. With TC011 1000 and TC013 600, a return of 400 gives 1000 and 'Y'; cancelling
    // it gives 600 and 'N'.
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$PCMTC SET TC013=ISNULL(TC013,0)+(:TC013),TC020="_s
                + (confirm
                        ? u"CASE WHEN ISNULL(TC013,0)+(:TC013)>=ISNULL(TC011,0)-0.00000001 THEN 'Y' ELSE 'N' END "_s
                        : u"'N' "_s),
            flagClause(), kAdvanceKey },
        { { u"TC013"_s, (confirm ? 1 : -1) * lineUpdaters::number(xQrySource, u"TE012"_s) },
            { u"TC001"_s, lineUpdaters::text(xQrySource, u"TE010"_s) },
            { u"TC002"_s, lineUpdaters::text(xQrySource, u"TE011"_s) } });
}

// Does not look at Action: confirm and cancel both store the sum of the lines as they now stand.
// The left join still yields a row for an advance that has no lines left.
void TUpdatePCMTC::UpdateForPCMI07(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values advance { { u"TC001"_s, lineUpdaters::text(xQrySource, u"TG019"_s) },
        { u"TC002"_s, lineUpdaters::text(xQrySource, u"TG020"_s) } };
    const bool found = lineUpdaters::open(*this, Query1,
        { u"select TC001,TC002,TC011,SUM(TD008) TD008C from $$PCMTC "_s,
            u"Left Join $$PCMTD ON TD001=TC001 and TD002=TC002 "_s, u" where TC001=:TC001 and TC002=:TC002"_s,
            u" GROUP BY TC001,TC002,TC011 "_s },
        advance);
    // Both numbers are taken before Query1 closes.
    const double settled = found ? lineUpdaters::number(Query1, u"TD008C"_s) : 0;
    const double limit = found ? lineUpdaters::number(Query1, u"TC011"_s) : 0;
    Query1.close();
    if (!found)
        return;
    // A limit of 1000 with 900 settled gives "N"; 1000 or more settled gives "Y".
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$PCMTC SET TC013=:TC013,TC020=:TC020 "_s, flagClause(), kAdvanceKey },
        lineUpdaters::Values {
            { u"TC013"_s, settled }, { u"TC020"_s, CompareFloat(limit, settled) > 0 ? u"N"_s : u"Y"_s } }
            + advance);
}
