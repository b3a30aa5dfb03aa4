/*
 * Maintains the status history of notes in NOTTD, where each change is a numbered row under the
 * note. A confirm appends a row after the newest one; a reversal deletes the newest row, but only
 * if it holds the status this transaction writes. Each handler calls openLatest first, because
 * nextSequence and removeLatest both work from the row it leaves in Query1. A note without history
 * is passed over, so the first row has to come from elsewhere.
 */
#include "core/TextUtils.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateNOTTD::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNNOTI09"_s))
        result = doNOTI09(xQrySource);
    else if (IsTxn(u"TXNNOTI10"_s))
        result = doNOTI10(xQrySource);
    else if (IsTxn(u"TXNACPI03"_s))
        result = doACPI03(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Descending order on TD002 puts the newest row first, and that is the row the cursor is left on.
// False means the note has no history.
bool TUpdateNOTTD::openLatest(const QString &xNote)
{
    return lineUpdaters::open(*this, Query1,
        { u"select TD002,TD004 from $$NOTTD "_s, u" where TD001=:TD001 ORDER BY TD002 DESC "_s },
        { { u"TD001"_s, xNote } });
}

// Valid only after openLatest returned true. "0007" becomes "0008"; the zeros keep the text order
// of TD002 equal to its number order, which openLatest relies on.
QString TUpdateNOTTD::nextSequence()
{
    return ZeroPad(4, plat::strToInt64(plat::trim(lineUpdaters::text(Query1, u"TD002"_s))) + 1);
}

// Deletes by the TD002 that openLatest read, so Query1 must still stand on that row. Older rows
// stay, and the one before it becomes the newest again.
void TUpdateNOTTD::removeLatest(const QString &xNote)
{
    lineUpdaters::exec(*this, Query2, { u"DELETE $$NOTTD "_s, u" where TD001=:TD001 and TD002=:TD002 "_s },
        { { u"TD001"_s, xNote }, { u"TD002"_s, lineUpdaters::text(Query1, u"TD002"_s) } });
}

namespace {

// The full history row of the note documents.
const QStringList kNoteHistoryInsert {
    u"INSERT INTO $$NOTTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005 ,TD006 ,TD007 ,TD008 ,"_s,
    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u" VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005 ,'' ,'' ,'N' ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 ) "_s
};

} // namespace

bool TUpdateNOTTD::doNOTI09(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTD"_s, finance::keyOf(xQrySource, { u"TL001", u"TL002", u"TL003" }));
    try {
        const QString nature = lineUpdaters::text(xQrySource, u"MQ003"_s);
        if (lineUpdaters::text(xQrySource, u"TL008"_s) != u"4"_s || (nature != u"85"_s && nature != u"87"_s))
            return true;
        const QString note = lineUpdaters::text(xQrySource, u"TL010"_s);
        // The insert binds TD001 to TD005 here and takes the audit columns from auditValues; TD006
        // to TD008 and FLAG are constants in its text. On a reversal, a newest row with a status
        // other than "4" means something else was recorded since, and it is left in place.
        if (openLatest(note)) {
            if (Action == u"A"_s)
                lineUpdaters::exec(*this, Query2, kNoteHistoryInsert,
                    lineUpdaters::Values { { u"TD001"_s, note }, { u"TD002"_s, nextSequence() },
                        { u"TD003"_s, FConfirmDate }, { u"TD004"_s, u"4"_s },
                        { u"TD005"_s, lineUpdaters::number(xQrySource, u"TK009"_s) } }
                        + lineUpdaters::auditValues(*this));
            else if (lineUpdaters::text(Query1, u"TD004"_s) == u"4"_s)
                removeLatest(note);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTD"_s, 129, e);
    }
}

bool TUpdateNOTTD::doNOTI10(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTD"_s, finance::keyOf(xQrySource, { u"TN001", u"TN002", u"TN003" }));
    try {
        const QString note = lineUpdaters::text(xQrySource, u"TN005"_s);
        // TN004 "1" gives status "3", anything else "9". The reversal works out the same value
        // again to recognise its own row, so a newest row of "9" survives the reversal of a "3".
        const QString status = lineUpdaters::text(xQrySource, u"TN004"_s) == u"1"_s ? u"3"_s : u"9"_s;
        if (openLatest(note)) {
            if (Action == u"A"_s)
                lineUpdaters::exec(*this, Query2, kNoteHistoryInsert,
                    lineUpdaters::Values { { u"TD001"_s, note }, { u"TD002"_s, nextSequence() },
                        { u"TD003"_s, FConfirmDate }, { u"TD004"_s, status },
                        { u"TD005"_s, lineUpdaters::number(xQrySource, u"TM005"_s) } }
                        + lineUpdaters::auditValues(*this));
            else if (lineUpdaters::text(Query1, u"TD004"_s) == status)
                removeLatest(note);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTD"_s, 230, e);
    }
}

bool TUpdateNOTTD::doACPI03(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTD"_s, finance::keyOf(xQrySource, { u"TD001", u"TD002", u"TD003" }));
    try {
        if (!finance::paymentNoteApplies(*this, xQrySource))
            return true;
        const QString note = lineUpdaters::text(xQrySource, u"TD016"_s);
        if (openLatest(note)) {
            // This insert names no TD006 to TD008, unlike kNoteHistoryInsert, and dates the row
            // with the source's TC003 instead of FConfirmDate. The amount comes from TD011.
            if (Action == u"A"_s)
                lineUpdaters::exec(*this, Query2,
                    { u"INSERT INTO $$NOTTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005 ,"_s,
                        u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                        u" VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 ) "_s },
                    lineUpdaters::Values { { u"TD001"_s, note }, { u"TD002"_s, nextSequence() },
                        { u"TD003"_s, lineUpdaters::text(xQrySource, u"TC003"_s) }, { u"TD004"_s, u"4"_s },
                        { u"TD005"_s, lineUpdaters::number(xQrySource, u"TD011"_s) } }
                        + lineUpdaters::auditValues(*this));
            else if (lineUpdaters::text(Query1, u"TD004"_s) == u"4"_s)
                removeLatest(note);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTD"_s, 319, e);
    }
}
