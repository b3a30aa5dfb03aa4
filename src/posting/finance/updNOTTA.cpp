/*
 * Links a TXNACPI03 line to its NOTTA row by storing the line's three-part key there, and empties
 * the link again when the line is reversed. Lines whose TD005 is not "2" or whose TD016 is blank
 * pass through as a success without touching the database.
 */
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateNOTTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACPI03"_s))
        result = doACPI03(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateNOTTA::doACPI03(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTA"_s, finance::keyOf(xQrySource, { u"TD001", u"TD002", u"TD003" }));
    try {
        const QString note = lineUpdaters::text(xQrySource, u"TD016"_s);
        if (lineUpdaters::text(xQrySource, u"TD005"_s) != u"2"_s || plat::trim(note).isEmpty())
            return true;
        // A number with no NOTTA row is no error: nothing is written and the line still succeeds.
        if (lineUpdaters::open(*this, Query1, { u"select * from $$NOTTA "_s, u" where TA001=:TA001 "_s },
                { { u"TA001"_s, note } })) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            // Any action but "A" counts as a reversal and writes null strings over TA011 to TA013,
            // without comparing them with this line's key first.
            const bool confirm = Action == u"A"_s;
            lineUpdaters::exec(*this, Query2,
                { u"Update $$NOTTA set FLAG=:FLAG,TA011=:TA011,TA012=:TA012,TA013=:TA013 "_s,
                    u" where TA001=:TA001 "_s },
                { { u"FLAG"_s, NewFlag },
                    { u"TA011"_s, confirm ? lineUpdaters::text(xQrySource, u"TD001"_s) : QString() },
                    { u"TA012"_s, confirm ? lineUpdaters::text(xQrySource, u"TD002"_s) : QString() },
                    { u"TA013"_s, confirm ? lineUpdaters::text(xQrySource, u"TD003"_s) : QString() },
                    { u"TA001"_s, note } });
        }
        // Cleared only once the row has been dealt with; the early return above leaves Msg[0] as
        // StartMsg set it.
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTA"_s, 104, e);
    }
}
