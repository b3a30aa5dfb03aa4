/*
 * Moves a BOMMC row to new values for TXNBOMI04, and creates one from a BOMMJ record for
 * TXNBOMI13. The first transaction arrives as a value list through update, the second as a query
 * row through update2; another transaction name leaves the table alone and counts as success.
 * BeginUpdate has to run before either handler, because they take the action and the audit values
 * from members such as Action and FCREATOR, not from arguments.
 */
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateBOMMC::update(const QVariant &xSource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    const QVariantList source = BeginUpdate(xSource, xAction, xOtherVar, xUserData);
    const bool result = IsTxn(u"TXNBOMI04"_s) ? doBOMI04(source) : true;
    return EndUpdate(result, xMsg);
}

bool TUpdateBOMMC::update2(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    const bool result = IsTxn(u"TXNBOMI13"_s) ? doBOMI13(xQrySource) : true;
    return EndUpdate(result, xMsg);
}

// The list is read by position: 2 is the item the row has now, 3 the item it gets, 4 to 11 fill
// MC002 to MC009, and 1 is the date used on confirm. A position past the end reads as empty text
// or 0. If item 2 has no row, nothing is written and the line still succeeds.
bool TUpdateBOMMC::doBOMI04(const QVariantList &xSource)
{
    auto text = [&](int xIndex) { return xSource.value(xIndex).toString(); };
    try {
        StartMsg(u"BOMMC"_s, QStringList { text(8), text(9), text(10) }.join(u' '));
        if (lineUpdaters::open(*this, Query1, { u"Select * from $$BOMMC where MC001=:MC001 "_s },
                { { u"MC001"_s, text(2) } })) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            const bool confirm = Action == u"A"_s;
            // MC001 is both written and searched in one statement, so it needs two parameters:
            // MC001B is the new item and MC001A the present one.
            lineUpdaters::Values values { { u"MC001B"_s, text(3) }, { u"MC002"_s, text(4) },
                { u"MC003"_s, text(5) }, { u"MC004"_s, xSource.value(6).toDouble() }, { u"MC005"_s, text(7) },
                { u"MC006"_s, text(8) }, { u"MC007"_s, text(9) }, { u"MC008"_s, text(10) },
                { u"MC009"_s, text(11) }, { u"FLAG"_s, NewFlag }, { u"COMPANY"_s, FCOMPANY },
                { u"MODIFIER"_s, FCREATOR }, { u"MC001A"_s, text(2) } };
            // Bound only on confirm because the statement names MODI_DATE only then; the two
            // conditions have to stay the same.
            if (confirm)
                values.append({ u"MODI_DATE"_s, text(1) });
            // A rename onto an item that has a header already fails the line, so
            // its components are not moved either.
            lineUpdaters::exec(*this, Query1,
                { u"update $$BOMMC set MC001=:MC001B,MC002=:MC002,MC003=:MC003,MC004=:MC004,MC005=:MC005, "_s,
                    confirm
                        ? u" MC006=:MC006,MC007=:MC007,MC008=:MC008,MC009=:MC009,MODI_DATE=:MODI_DATE,FLAG=:FLAG "_s
                        : u" MC006=:MC006,MC007=:MC007,MC008=:MC008,MC009=:MC009,FLAG=:FLAG "_s,
                    u" ,COMPANY=:COMPANY,MODIFIER=:MODIFIER  "_s, u" where MC001=:MC001A "_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"BOMMC"_s, 138, e);
    }
}

bool TUpdateBOMMC::doBOMI13(plat::db::Query &xQrySource)
{
    try {
        const QString source = lineUpdaters::text(xQrySource, u"MJ001"_s);
        StartMsg(u"BOMMC"_s, source);
        const QVariantList other = FOtherVar.toList();
        const QString item = other.value(1).toString();
        // With Y in position 2 the new row gets 0000 as MC009, otherwise the MJ009 of the source.
        const bool firstVersion = other.value(2).toString() == u"Y"_s;
        if (lineUpdaters::open(*this, Query1, { u"Select * from $$BOMMC where MC001=:MC001 "_s },
                { { u"MC001"_s, item } })) {
            // An existing header for the item stops the line before the insert, so BOMMJ is not
            // marked either.
            Msg[0].clear();
            return false;
        }
        lineUpdaters::exec(*this, Query1,
            { u"INSERT INTO $$BOMMC (MC001 ,MC002 ,MC003 ,MC004 ,MC005 ,MC006,MC007,MC008 ,MC009 ,MC010,  "_s,
                u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u" VALUES (:MC001 ,:MC002 ,:MC003 ,:MC004 ,:MC005 ,:MC006 ,:MC007 ,:MC008 ,:MC009 ,:MC010, "_s,
                u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            { { u"MC001"_s, item }, { u"MC002"_s, QString() }, { u"MC003"_s, QString() },
                { u"MC004"_s, lineUpdaters::number(xQrySource, u"MJ004"_s) },
                { u"MC005"_s, lineUpdaters::text(xQrySource, u"MJ005"_s) }, { u"MC006"_s, QString() },
                { u"MC007"_s, QString() }, { u"MC008"_s, QString() },
                { u"MC009"_s, firstVersion ? u"0000"_s : lineUpdaters::text(xQrySource, u"MJ009"_s) },
                { u"MC010"_s, lineUpdaters::text(xQrySource, u"MJ010"_s) }, { u"COMPANY"_s, FCOMPANY },
                { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                { u"CREATE_DATE"_s, FCREATE_DATE } });
        // Follows the insert because exec throws on failure, so MJ011 becomes Y only once the
        // header row is written.
        lineUpdaters::exec(*this, Query1, { u"update $$BOMMJ set MJ011='Y' "_s, u" where MJ001=:MJ001  "_s },
            { { u"MJ001"_s, source } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"BOMMC"_s, 214, e);
    }
}
