/*
 * Keeps the current state of a note in NOTTC in step with its history in NOTTD. update() picks one
 * handler by transaction code; two of them share writeStatus, one copies the latest history
 * status, and one only stores the key of the line that used the note. The status is read from the
 * newest NOTTD row, so on a reversal the NOTTD updater must already have removed its row, and for
 * TXNNOTI10 it must have run first on a confirm as well.
 */
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateNOTTC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNNOTI09"_s))
        result = doNOTI09(xQrySource);
    else if (IsTxn(u"TXNNOTI10"_s))
        result = doNOTI10(xQrySource);
    else if (IsTxn(u"TXNACRI03"_s))
        result = doACRI03(xQrySource);
    else if (IsTxn(u"TXNACPI03"_s))
        result = doACPI03(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Confirming sets status "4" and stores xTC026. Reversing empties TC026 and takes the status from
// the newest history row: if the "4" row has gone and "1" is now the newest, TC012 becomes "1".
void TUpdateNOTTC::writeStatus(const QString &xNote, const QString &xTC026)
{
    // The join needs at least one NOTTD row, so a note without history is left alone and no error
    // is raised. FLAG carries the alias because both tables have that column.
    if (!lineUpdaters::open(*this, Query1,
            { u"select TD002,TD004,A.FLAG from $$NOTTC A,$$NOTTD  "_s,
                u" where TC001=TD001 AND TC001=:TC001 ORDER BY TD002 DESC "_s },
            { { u"TC001"_s, xNote } }))
        return;
    NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
    const bool confirm = Action == u"A"_s;
    lineUpdaters::exec(*this, Query2,
        { u"Update $$NOTTC set FLAG=:FLAG,TC012=:TC012,TC026=:TC026 "_s, u" where TC001=:TC001 "_s },
        { { u"FLAG"_s, NewFlag }, { u"TC012"_s, confirm ? u"4"_s : lineUpdaters::text(Query1, u"TD004"_s) },
            { u"TC026"_s, confirm ? xTC026 : QString() }, { u"TC001"_s, xNote } });
}

bool TUpdateNOTTC::doNOTI09(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTC"_s, finance::keyOf(xQrySource, { u"TL001", u"TL002", u"TL003" }));
    try {
        const QString nature = lineUpdaters::text(xQrySource, u"MQ003"_s);
        // TUpdateNOTTD::doNOTI09 makes the same test. The two must agree, or a note would get a
        // history row without its status, or the other way round.
        if (lineUpdaters::text(xQrySource, u"TL008"_s) != u"4"_s || (nature != u"85"_s && nature != u"87"_s))
            return true;
        // The source row carries one name column for each nature; the one that fits is cut to ten
        // characters before it goes into TC026.
        const QString name
            = lineUpdaters::text(xQrySource, nature == u"85"_s ? u"MA002_85"_s : u"MA002_87"_s);
        writeStatus(lineUpdaters::text(xQrySource, u"TL010"_s), name.left(10));
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTC"_s, 122, e);
    }
}

// Unlike writeStatus, this copies TD004 of the newest history row in both directions, because the
// status can be "3" or "9" and the NOTTD updater is what chooses it.
bool TUpdateNOTTC::doNOTI10(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTC"_s, finance::keyOf(xQrySource, { u"TN001", u"TN002", u"TN003" }));
    try {
        const QString note = lineUpdaters::text(xQrySource, u"TN005"_s);
        if (lineUpdaters::open(*this, Query1,
                { u"select TD002,TD004,A.FLAG,A.TC025 from $$NOTTC A,$$NOTTD  "_s,
                    u" where TC001=TD001 AND TC001=:TC001 ORDER BY TD002 DESC "_s },
                { { u"TC001"_s, note } })) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            // One statement serves both directions: action "A" puts TH003 into TC025, any other
            // writes back the TC025 just read, so a reversal leaves it as it stands.
            lineUpdaters::exec(*this, Query2,
                { u"Update $$NOTTC set FLAG=:FLAG,TC012=:TC012,TC025=:TC025 "_s, u" where TC001=:TC001 "_s },
                { { u"FLAG"_s, NewFlag }, { u"TC012"_s, lineUpdaters::text(Query1, u"TD004"_s) },
                    { u"TC025"_s,
                        Action == u"A"_s ? lineUpdaters::text(xQrySource, u"TH003"_s)
                                         : lineUpdaters::text(Query1, u"TC025"_s) },
                    { u"TC001"_s, note } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTC"_s, 181, e);
    }
}

// Works on the NOTTC row as TUpdateNOTTA::doACPI03 does on NOTTA: the line's key goes into TC017
// to TC019 on confirm and is emptied on reversal. The note's status and history are not touched.
bool TUpdateNOTTC::doACRI03(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTC"_s, finance::keyOf(xQrySource, { u"TD001", u"TD002", u"TD003" }));
    try {
        const QString note = lineUpdaters::text(xQrySource, u"TD016"_s);
        if (lineUpdaters::text(xQrySource, u"TD005"_s) != u"2"_s || plat::trim(note).isEmpty())
            return true;
        if (lineUpdaters::open(*this, Query1, { u"select * from $$NOTTC "_s, u" where TC001=:TC001 "_s },
                { { u"TC001"_s, note } })) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            const bool confirm = Action == u"A"_s;
            lineUpdaters::exec(*this, Query2,
                { u"Update $$NOTTC set FLAG=:FLAG,TC017=:TC017,TC018=:TC018,TC019=:TC019 "_s,
                    u" where TC001=:TC001 "_s },
                { { u"FLAG"_s, NewFlag },
                    { u"TC017"_s, confirm ? lineUpdaters::text(xQrySource, u"TD001"_s) : QString() },
                    { u"TC018"_s, confirm ? lineUpdaters::text(xQrySource, u"TD002"_s) : QString() },
                    { u"TC019"_s, confirm ? lineUpdaters::text(xQrySource, u"TD003"_s) : QString() },
                    { u"TC001"_s, note } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTC"_s, 251, e);
    }
}

bool TUpdateNOTTC::doACPI03(plat::db::Query &xQrySource)
{
    StartMsg(u"NOTTC"_s, finance::keyOf(xQrySource, { u"TD001", u"TD002", u"TD003" }));
    try {
        // TUpdateNOTTD::doACPI03 asks the same question, so history and status are either both
        // written for a line or both left.
        if (!finance::paymentNoteApplies(*this, xQrySource))
            return true;
        const QString note = lineUpdaters::text(xQrySource, u"TD016"_s);
        writeStatus(note, lineUpdaters::text(xQrySource, u"TC004"_s));
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"NOTTC"_s, 324, e);
    }
}
