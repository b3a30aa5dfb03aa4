/*
 * Keeps order lines in COPTD in step with order changes, deliveries and returns. update() sets up
 * the run, picks one handler by transaction code and passes its result to finish(). Deliveries and
 * returns load the order line into Query1, work out new quantities, decide the TD016 status again
 * and write the row back. The order-change side is split into small methods that supply SQL,
 * column values and the done tests; those tests read the order line from Query1, so it must be
 * loaded first.
 */
#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// The COPTD columns a change line carries.
constexpr lineUpdaters::ChangeColumn kChangeColumns[] = {
    { u"TD004", u"TF005", u"TF105", false },
    { u"TD005", u"TF006", u"TF106", false },
    { u"TD006", u"TF007", u"TF107", false },
    { u"TD007", u"TF008", u"TF108", false },
    { u"TD008", u"TF009", u"TF109", true },
    { u"TD024", u"TF020", u"TF120", true },
    { u"TD010", u"TF010", u"TF110", false },
    { u"TD023", u"TF012", u"TF112", false },
    { u"TD011", u"TF013", u"TF113", true },
    { u"TD026", u"TF021", u"TF121", true },
    { u"TD012", u"TF014", u"TF114", true },
    { u"TD013", u"TF015", u"TF115", false },
    { u"TD014", u"TF016", u"TF116", false },
    { u"TD027", u"TF022", u"TF122", false },
    { u"TD029", u"TF023", u"TF125", false },
    { u"TD030", u"TF024", u"TF126", true },
    { u"TD031", u"TF025", u"TF127", true },
    { u"TD032", u"TF026", u"TF128", true },
    { u"TD034", u"TF027", u"TF129", true },
    { u"TD036", u"TF028", u"TF132", false },
};

// The order line of a delivery or return line.
const QStringList kOrderLineSelect { u"select * from $$COPTD"_s,
    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s };

} // namespace

bool TUpdateCOPTD::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // The handlers depend on state such as Action, so this runs before any of them.
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // A transaction code that matches no branch leaves this true, so the call counts as success
    // with nothing written.
    bool result = true;
    if (IsTxn(u"TXNCOPI07"_s))
        result = UpdateFromOrderChange(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    else if (IsTxn(u"TXNCOPI09"_s))
        result = UpdateFromReturn(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Overwrites one order line with either side of a change line. The caller decides the status and
// passes it as xTD016; the delivered quantities TD009, TD025, TD033 and TD035 are not in the
// UPDATE, so they survive the change.
void TUpdateCOPTD::writeChange(plat::db::Query &xQrySource, bool xOld, const QString &xTD016)
{
    // xOld selects between the two TF columns of each table row, for example TF009 or TF109 for
    // TD008.
    lineUpdaters::Values values = lineUpdaters::changeValues(xQrySource, kChangeColumns, xOld);
    // The status, flag and key are not in kChangeColumns, so they are added by hand. The line
    // number of the key comes from TF104.
    values << std::pair { u"TD016"_s, QVariant(xTD016) } << std::pair { u"FLAG"_s, QVariant(NewFlag) }
           << std::pair { u"TD001"_s, QVariant(lineUpdaters::text(xQrySource, u"TF001"_s)) }
           << std::pair { u"TD002"_s, QVariant(lineUpdaters::text(xQrySource, u"TF002"_s)) }
           << std::pair { u"TD003"_s, QVariant(lineUpdaters::text(xQrySource, u"TF104"_s)) };
    // Each TD column in kChangeColumns needs its placeholder here and in the INSERT of
    // orderTables(); a column added to the table alone would have a value but no place in the SQL.
    lineUpdaters::exec(*this, Query1,
        { u"UPDATE $$COPTD SET TD004=:TD004,TD005=:TD005,TD006=:TD006,TD007=:TD007, "_s,
            u"  TD008=:TD008,TD024=:TD024,TD010=:TD010,TD023=:TD023,TD011=:TD011,TD026=:TD026, "_s,
            u"  TD012=:TD012,TD013=:TD013,TD014=:TD014,TD016=:TD016,TD027=:TD027,TD029=:TD029,TD030=:TD030,"
            u"TD031=:TD031,FLAG=:FLAG,TD032=:TD032,TD034=:TD034 "_s,
            u"  ,TD036=:TD036 "_s, u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
        values);
}

// Describes the tables, key columns and SQL for the order-change route. The INSERT also fills
// TD021, which writeChange() leaves alone, and starts FLAG at 1.
const TOrderLineUpdateUnit::OrderTables &TUpdateCOPTD::orderTables() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const OrderTables tables { u"COPTD"_s, u"COPTF"_s, u"TF017"_s, u"TF004"_s, u"TD021"_s,
        { u"SELECT * from $$COPTD"_s, u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
        { u" INSERT INTO $$COPTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005,TD006,TD007,TD008 ,TD024 ,TD010 , "_s,
            u" TD023,TD011,TD026 ,TD012 ,TD013 ,TD014 "
            u",TD016,TD021,TD027,TD029,TD030,TD031,TD032,TD034,"
            u"COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG  "_s,
            u" ,TD036 ) "_s,
            u"     VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005,:TD006,:TD007,:TD008 ,:TD024 ,:TD010 , "_s,
            u" :TD023,:TD011,:TD026 ,:TD012 ,:TD013 ,:TD014 "
            u",:TD016,:TD021,:TD027,:TD029,:TD030,:TD031,"
            u":TD032,:TD034,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 "_s,
            u" ,:TD036 )"_s },
        272 };
    return tables;
}

// Gives the same column values that writeChange() starts from, without status, flag or key.
lineUpdaters::Values TUpdateCOPTD::changedColumns(plat::db::Query &xChange, bool xOld)
{
    return lineUpdaters::changeValues(xChange, kChangeColumns, xOld);
}

// Tells whether the line is complete under the new quantities of the change. Either the
// TD009/TD025 pair or the TD033/TD035 pair is enough, but a pair with nothing delivered never
// counts. With TF009=10, TF020=0, TD009=10 and TD025=0 the first pair passes; with all of them 0
// it does not.
bool TUpdateCOPTD::changeDone(plat::db::Query &xChange)
{
    const double td009 = lineUpdaters::number(Query1, u"TD009"_s),
                 td025 = lineUpdaters::number(Query1, u"TD025"_s);
    const double td033 = lineUpdaters::number(Query1, u"TD033"_s),
                 td035 = lineUpdaters::number(Query1, u"TD035"_s);
    // Fully delivered: the new ordered quantities do not exceed what went out.
    const bool pairsA = CompareFloat(lineUpdaters::number(xChange, u"TF009"_s), td009) <= 0
        && CompareFloat(lineUpdaters::number(xChange, u"TF020"_s), td025) <= 0 && (td009 != 0 || td025 != 0);
    // Tried only when the first pair failed; the result is the same either way, since one pair
    // suffices.
    const bool pairsB = !pairsA && CompareFloat(lineUpdaters::number(xChange, u"TF026"_s), td033) <= 0
        && CompareFloat(lineUpdaters::number(xChange, u"TF027"_s), td035) <= 0 && (td033 != 0 || td035 != 0);
    return pairsA || pairsB;
}

// Tells whether the line is complete under the old quantities (TF109, TF120, TF128, TF129). Unlike
// changeDone(), all four must be covered, and a line where everything is zero counts as done.
bool TUpdateCOPTD::restoredDone(plat::db::Query &xChange)
{
    return lineUpdaters::number(Query1, u"TD009"_s) >= lineUpdaters::number(xChange, u"TF109"_s)
        && lineUpdaters::number(Query1, u"TD025"_s) >= lineUpdaters::number(xChange, u"TF120"_s)
        && lineUpdaters::number(Query1, u"TD033"_s) >= lineUpdaters::number(xChange, u"TF128"_s)
        && lineUpdaters::number(Query1, u"TD035"_s) >= lineUpdaters::number(xChange, u"TF129"_s);
}

// Posts a delivery line to the order line it names in TH014 to TH016. When no such order line is
// found, nothing is written and the call still succeeds.
bool TUpdateCOPTD::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTD"_s,
        lineUpdaters::text(xQrySource, u"TH014"_s) + u' ' + lineUpdaters::text(xQrySource, u"TH015"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TH016"_s));
    try {
        if (openOrderLine(kOrderLineSelect, lineUpdaters::text(xQrySource, u"TH014"_s),
                lineUpdaters::text(xQrySource, u"TH015"_s), lineUpdaters::text(xQrySource, u"TH016"_s))) {
            // Leaves before any write, and before the message is cleared, when the row no longer
            // matches what was read.
            if (changedSinceRead())
                return StaleRow(u"COPTD"_s, 377);
            // Action A adds the delivery; any other action takes it back out.
            Sign = Action == u"A"_s ? 1 : -1;
            // These two are stored as handed over, while td033 and td035 are worked out from the
            // row. With TD033=20 and TH039=5, action A gives 25 and the reverse gives 15.
            const double td009 = other(1), td025 = other(2);
            const double td033 = lineUpdaters::number(xQrySource, u"TH039"_s) * Sign
                + lineUpdaters::number(Query1, u"TD033"_s);
            const double td035 = lineUpdaters::number(xQrySource, u"TH040"_s) * Sign
                + lineUpdaters::number(Query1, u"TD035"_s);
            QString td016 = lineUpdaters::text(Query1, u"TD016"_s);
            // A lowercase y is kept whatever the quantities say. Otherwise one shortfall among the
            // four pairs is enough for N: with TD008=100 and td009=60 the line stays open even if
            // the other three are covered.
            if (td016 != u"y"_s)
                td016 = CompareFloat(td009, lineUpdaters::number(Query1, u"TD008"_s)) < 0
                        || CompareFloat(td025, lineUpdaters::number(Query1, u"TD024"_s)) < 0
                        || CompareFloat(td033, lineUpdaters::number(Query1, u"TD032"_s)) < 0
                        || CompareFloat(td035, lineUpdaters::number(Query1, u"TD034"_s)) < 0
                    ? u"N"_s
                    : u"Y"_s;
            // Only a line delivered in its second quantities moves TD025 and TD035.
            const bool second = lineUpdaters::text(xQrySource, u"TH031"_s) == u"1"_s;
            // Query1 is both the source of these values and the query that runs the UPDATE. That
            // works because the argument list is built completely before exec() is entered.
            lineUpdaters::exec(*this, Query1,
                { u"update $$COPTD set TD009=:TD009,TD025=:TD025,TD016=:TD016,FLAG=:FLAG ,TD033=:TD033,TD035=:TD035 "_s,
                    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s },
                { { u"TD009"_s, td009 },
                    { u"TD025"_s, second ? td025 : lineUpdaters::number(Query1, u"TD025"_s) },
                    { u"TD016"_s, td016 }, { u"FLAG"_s, NewFlag }, { u"TD033"_s, td033 },
                    { u"TD035"_s, second ? td035 : lineUpdaters::number(Query1, u"TD035"_s) },
                    { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                    { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                    { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTD"_s, 377, e);
    }
}

// Posts a return line to the order line named in TJ018 to TJ020. It moves TD009 and TD033 only,
// and can reopen a completed line: with TD008=10, a TD009 that drops from 10 to 8 turns TD016 from
// Y to N.
bool TUpdateCOPTD::UpdateFromReturn(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTD"_s,
        lineUpdaters::text(xQrySource, u"TJ018"_s) + u' ' + lineUpdaters::text(xQrySource, u"TJ019"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TJ020"_s));
    try {
        if (openOrderLine(kOrderLineSelect, lineUpdaters::text(xQrySource, u"TJ018"_s),
                lineUpdaters::text(xQrySource, u"TJ019"_s), lineUpdaters::text(xQrySource, u"TJ020"_s))) {
            // The reverse of a delivery: posting a return lowers TD033, and undoing it raises
            // TD033 again.
            Sign = Action == u"A"_s ? -1 : 1;
            const double td009 = other(1);
            const double td033 = lineUpdaters::number(xQrySource, u"TJ035"_s) * Sign
                + lineUpdaters::number(Query1, u"TD033"_s);
            QString td016 = lineUpdaters::text(Query1, u"TD016"_s);
            // Same rule as for a delivery, but TD025 and TD035 are compared as stored because a
            // return does not change them.
            if (td016 != u"y"_s)
                td016 = CompareFloat(td009, lineUpdaters::number(Query1, u"TD008"_s)) < 0
                        || CompareFloat(lineUpdaters::number(Query1, u"TD025"_s),
                               lineUpdaters::number(Query1, u"TD024"_s))
                            < 0
                        || CompareFloat(td033, lineUpdaters::number(Query1, u"TD032"_s)) < 0
                        || CompareFloat(lineUpdaters::number(Query1, u"TD035"_s),
                               lineUpdaters::number(Query1, u"TD034"_s))
                            < 0
                    ? u"N"_s
                    : u"Y"_s;
            lineUpdaters::exec(*this, Query1,
                { u" update $$COPTD set TD009=:TD009,TD016=:TD016,FLAG=:FLAG ,TD033=:TD033 "_s,
                    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s },
                { { u"TD009"_s, td009 }, { u"TD016"_s, td016 }, { u"FLAG"_s, NewFlag }, { u"TD033"_s, td033 },
                    { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                    { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                    { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTD"_s, 466, e);
    }
}
