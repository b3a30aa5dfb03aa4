/*
 * Keeps EPSTF credit rows and their EPSTG lines in step with two kinds of slip: TXNACRI03 adds to
 * or takes from the received amount, and TXNEPSI11 overwrites columns with the values of a change
 * slip. Each update passes the action to BeginUpdate before a handler tests it, picks the handler
 * by transaction and hands its result to finish. A transaction without a handler counts as
 * success. The handlers look up the target row through Query1, write through Query2, clear Msg[0]
 * after posting and turn an exception into FailLine's result.
 */
#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/ExportUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateEPSTF::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACRI03"_s))
        result = UpdateForACRI03(xQrySource);
    else if (IsTxn(u"TXNEPSI11"_s))
        result = UpdateForEPSI11(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Action A adds the slip's TD014 to the credit's received amount and another action subtracts it,
// so a posting followed by its reversal restores TF019. TF021 is worked out again each time from
// the new total.
bool TUpdateEPSTF::UpdateForACRI03(plat::db::Query &xQrySource)
{
    StartMsg(u"EPSTF"_s,
        QStringList { lineUpdaters::text(xQrySource, u"TD001"_s), lineUpdaters::text(xQrySource, u"TD002"_s),
            lineUpdaters::text(xQrySource, u"TD003"_s) }
            .join(u' '));
    const QString credit = lineUpdaters::text(xQrySource, u"TD016"_s);
    // Lines whose TD005 is not 4, or that name no credit in TD016, end as success before a query
    // is opened. Msg[0] is not cleared on this path.
    if (lineUpdaters::text(xQrySource, u"TD005"_s) != u"4"_s || credit.isEmpty())
        return true;
    try {
        Sign = Action == u"A"_s ? 1 : -1;
        if (lineUpdaters::open(*this, Query1, { u"select * from $$EPSTF "_s, u" where TF001=:TF001 "_s },
                { { u"TF001"_s, credit } })) {
            // With TF018 at 1000 and TF019 at 400, posting a TD014 of 600 gives 1000 and sets
            // TF021 to Y, since an equal amount counts as reached. Reversing it gives 400, below
            // 1000, and TF021 goes back to N.
            const double received = lineUpdaters::number(xQrySource, u"TD014"_s) * Sign
                + lineUpdaters::number(Query1, u"TF019"_s);
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"Update $$EPSTF set FLAG=:FLAG,TF019=:TF019,TF021=:TF021 "_s, u" where TF001=:TF001 "_s },
                { { u"FLAG"_s, NewFlag }, { u"TF019"_s, received },
                    { u"TF021"_s,
                        CompareFloat(received, lineUpdaters::number(Query1, u"TF018"_s)) < 0 ? u"N"_s
                                                                                             : u"Y"_s },
                    { u"TF001"_s, credit } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTF"_s, 101, e);
    }
}

bool TUpdateEPSTF::UpdateForEPSI11(plat::db::Query &xQrySource)
{
    // From TF009 on each column takes the change slip's column one number lower.
    static const lineUpdaters::ChangeColumn columns[] { { u"TF004", u"TJ006", u"TJ106", false },
        { u"TF007", u"TJ007", u"TJ107", false }, { u"TF009", u"TJ008", u"TJ108", false },
        { u"TF010", u"TJ009", u"TJ109", false }, { u"TF011", u"TJ010", u"TJ110", false },
        { u"TF012", u"TJ011", u"TJ111", false }, { u"TF013", u"TJ012", u"TJ112", false },
        { u"TF014", u"TJ013", u"TJ113", false }, { u"TF016", u"TJ014", u"TJ114", false },
        { u"TF017", u"TJ015", u"TJ115", true }, { u"TF018", u"TJ016", u"TJ116", true },
        { u"TF019", u"TJ017", u"TJ117", true }, { u"TF020", u"TJ018", u"TJ118", true },
        { u"TF021", u"TJ019", u"TJ119", false }, { u"TF024", u"TJ020", u"TJ120", true } };
    const QString credit = lineUpdaters::text(xQrySource, u"TJ001"_s);
    StartMsg(u"EPSTF"_s, credit);
    try {
        // Selecting FLAG is enough here, because the new column values come from the slip and not
        // from the stored row. A credit that isn't found is skipped and still counts as success.
        if (lineUpdaters::open(*this, Query1, { u"select FLAG from $$EPSTF "_s, u" where TF001=:TF001 "_s },
                { { u"TF001"_s, credit } })) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::Values values = lineUpdaters::changeValues(xQrySource, columns, Action != u"A"_s);
            // FLAG and the key are appended because the table covers just the fields copied from
            // the slip, while the statement binds these two by name as well. A column added to the
            // table also needs its own placeholder in the update text.
            values << lineUpdaters::Values { { u"FLAG"_s, NewFlag }, { u"TF001"_s, credit } };
            lineUpdaters::exec(*this, Query2,
                { u" Update $$EPSTF set TF004=:TF004,TF007=:TF007,TF009=:TF009,TF010=:TF010,TF011=:TF011, TF012=:TF012,TF013=:TF013,TF014=:TF014,TF016=:TF016,TF017=:TF017,TF018=:TF018,TF019=:TF019,  TF020=:TF020,TF021=:TF021,TF024=:TF024,FLAG=:FLAG "_s,
                    u" where TF001=:TF001 "_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTF"_s, 186, e);
    }
}

bool TUpdateEPSTG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNEPSI11"_s))
        result = UpdateForEPSI11(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateEPSTG::UpdateForEPSI11(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    const QString credit = text(u"TK001"_s), line = text(u"TK103"_s);
    StartMsg(u"EPSTG"_s, credit);
    try {
        // Confirm updates an existing line or inserts a missing one. Un-confirm puts TK104 to
        // TK106 back into the line when TK104 is filled, deletes the line when TK104 is blank, and
        // does nothing if the line is not there.
        const bool confirm = Action == u"A"_s;
        const lineUpdaters::Values key { { u"TG001"_s, credit }, { u"TG002"_s, line } };
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$EPSTG "_s, u" where TG001=:TG001 AND TG002=:TG002 "_s }, key)) {
            // A new line starts with TG006 at Y and FLAG at 1. The update branch leaves TG006 and
            // TG007 alone, so a later change slip does not alter them here.
            if (confirm)
                lineUpdaters::exec(*this, Query2,
                    { u" INSERT INTO $$EPSTG (TG001 ,TG002 ,TG003 ,TG004 ,TG005,TG006,TG007, "_s,
                        u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                        u" VALUES (:TG001 ,:TG002 ,:TG003 ,:TG004 ,:TG005,:TG006,:TG007, "_s,
                        u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                    key
                        + lineUpdaters::Values { { u"TG003"_s, text(u"TK004"_s) },
                            { u"TG004"_s, text(u"TK005"_s) },
                            { u"TG005"_s, lineUpdaters::number(xQrySource, u"TK006"_s) },
                            { u"TG006"_s, u"Y"_s }, { u"TG007"_s, text(u"TK009"_s) } }
                        + lineUpdaters::auditValues(*this));
        } else if (confirm || !text(u"TK104"_s).isEmpty()) {
            // Confirm writes the values after the change; un-confirm those before it.
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"Update $$EPSTG set FLAG=:FLAG,TG003=:TG003,TG004=:TG004,TG005=:TG005 "_s,
                    u" where TG001=:TG001 AND TG002=:TG002 "_s },
                lineUpdaters::Values { { u"FLAG"_s, NewFlag },
                    { u"TG003"_s, text(confirm ? u"TK004"_s : u"TK104"_s) },
                    { u"TG004"_s, text(confirm ? u"TK005"_s : u"TK105"_s) },
                    { u"TG005"_s, lineUpdaters::number(xQrySource, confirm ? u"TK006"_s : u"TK106"_s) } }
                    + key);
        } else {
            // The change had added the line.
            lineUpdaters::exec(
                *this, Query2, { u"DELETE $$EPSTG "_s, u" where TG001=:TG001 and TG002=:TG002 "_s }, key);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTG"_s, 152, e);
    }
}
