/*
 * Updates the header row of an export notice, either with the total of its lines or with the slip
 * that refers to it. The update method sends each of its two transactions to its own handler;
 * others succeed without a change. The handlers read with Query1 and write with Query2, and only
 * the TXNEPSI07 one moves FLAG on.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/ExportUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateEPSTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNEPSI06"_s))
        result = UpdateForEPSI06(xQrySource);
    else if (IsTxn(u"TXNEPSI07"_s))
        result = UpdateForEPSI07(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Recomputes the total from the stored lines and does not look at the action, so it gives the
// right sum only once the lines have been posted.
bool TUpdateEPSTA::UpdateForEPSI06(plat::db::Query &xQrySource)
{
    const QString type = lineUpdaters::text(xQrySource, u"TA001"_s);
    const QString code = lineUpdaters::text(xQrySource, u"TA002"_s);
    StartMsg(u"EPSTA"_s, type + u' ' + code);
    try {
        const QVariantList other = FOtherVar.toList();
        // An empty header value takes the first order's.
        const auto defaulted = [&xQrySource](const QString &xColumn, const QVariant &xOrderValue) {
            const QString own = lineUpdaters::text(xQrySource, xColumn);
            return own.isEmpty() ? xOrderValue.toString() : own;
        };
        const lineUpdaters::Values key { { u"TA001"_s, type }, { u"TA002"_s, code } };
        // A sum without grouping returns one row even when no line matches.
        if (lineUpdaters::open(*this, Query1,
                { u"select  SUM(TB013) as TB013 from $$EPSTB EPSTB "_s,
                    u" where TB001=:TB001 and TB002=:TB002  "_s },
                { { u"TB001"_s, type }, { u"TB002"_s, code } })) {
            // The defaults come from the caller's list by position, entry 2 for TA065 and entry 1
            // for TA066. A missing entry gives empty text.
            const double total = lineUpdaters::number(Query1, u"TB013"_s);
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$EPSTA SET TA029=:TA029,TA065=:TA065,TA066=:TA066 "_s,
                    u" where TA001=:TA001 and TA002=:TA002 "_s },
                lineUpdaters::Values { { u"TA029"_s, total },
                    { u"TA065"_s, defaulted(u"TA065"_s, other.value(2)) },
                    { u"TA066"_s, defaulted(u"TA066"_s, other.value(1)) } }
                    + key);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTA"_s, 107, e);
    }
}

// Marks the notice with the slip that uses it, and empties the mark again on an un-confirm.
bool TUpdateEPSTA::UpdateForEPSI07(plat::db::Query &xQrySource)
{
    const QString type = lineUpdaters::text(xQrySource, u"TE004"_s);
    const QString code = lineUpdaters::text(xQrySource, u"TE005"_s);
    StartMsg(u"EPSTA"_s, type + u' ' + code);
    try {
        const lineUpdaters::Values key { { u"TA001"_s, type }, { u"TA002"_s, code } };
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$EPSTA EPSTA "_s, u" where TA001=:TA001 and TA002=:TA002  "_s }, key)) {
            // Type and number are joined with a hyphen: "E1" and "0007" become "E1-0007".
            const QString slip = Action == u"A"_s ? lineUpdaters::text(xQrySource, u"TE001"_s) + u'-'
                    + lineUpdaters::text(xQrySource, u"TE002"_s)
                                                  : QString();
            // OldFlag keeps the value found in the row beside the new one; both stay in the unit
            // after the update.
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$EPSTA SET TA055=:TA055,FLAG=:FLAG "_s,
                    u" where TA001=:TA001 and TA002=:TA002 "_s },
                lineUpdaters::Values { { u"TA055"_s, slip }, { u"FLAG"_s, NewFlag } } + key);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTA"_s, 167, e);
    }
}
