/*
 * Turns the order lines of an export notice into shipment lines, one order line per call. The
 * update method has a single transaction to handle and lets others pass as successful. The handler
 * finds the matching shipment line through Query1, adds or takes off the quantities through
 * Query2, and on a confirm writes the line number back to TC019 of the order line. The calls
 * depend on each other: the order line marked as first must come before the rest of its notice,
 * because it resets the totals that they add to.
 */
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/ExportUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateEPSTB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNEPSI06"_s))
        result = UpdateForEPSI06(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// A confirm rebuilds the notice's shipment lines from its order lines: the
// first order line clears them all, then each adds itself to the shipment line
// of its order line, item, unit, warehouse and lot (inserted when missing). An
// un-confirm takes each order line off its shipment line.
bool TUpdateEPSTB::UpdateForEPSI06(plat::db::Query &xQrySource)
{
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString type = text(u"TC001"_s), code = text(u"TC002"_s);
    StartMsg(u"EPSTB"_s, type + u' ' + code + u' ' + text(u"TC003"_s));
    try {
        const bool confirm = Action == u"A"_s;
        // Entry 1 of the caller's list marks the first order line. A missing entry reads as false,
        // and nothing is cleared.
        const bool isFirst = FOtherVar.toList().value(1).toBool();
        // Applied to each quantity in the update below, so that one statement serves both
        // directions.
        Sign = confirm ? 1 : -1;
        const QString mf004 = text(u"MF004"_s);
        // The number of decimals for amounts is 2 when MF004 is empty. Text that is not a number
        // becomes 0.
        const int digits = (mf004.isEmpty() ? u"2"_s : mf004).trimmed().toInt();
        const double td026 = number(u"TD026"_s);
        // A zero TD026 would turn every amount into 0, so 1 is used for the calculation. The
        // insert still stores TD026 itself in TB032.
        const double factor = CompareFloat(td026, 0) == 0 ? 1 : td026;
        const lineUpdaters::Values notice { { u"TB001"_s, type }, { u"TB002"_s, code } };
        if (isFirst && confirm) {
            // The rows stay and only their quantities and amounts go to 0, so line numbers kept in
            // TC019 remain valid. Without this step a second confirm would add to the totals of
            // the first. It must come before the search below, which reads those totals.
            lineUpdaters::Values cleared;
            for (const QString &column : { u"TB009"_s, u"TB011"_s, u"TB013"_s, u"TB015"_s, u"TB017"_s,
                     u"TB034"_s, u"TB035"_s, u"TB038"_s, u"TB039"_s })
                cleared.append({ column, 0 });
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$EPSTB SET TB009=:TB009,TB011=:TB011,TB013=:TB013,TB015=:TB015,TB017=:TB017,TB034=:TB034,TB035=:TB035,TB038=:TB038,TB039=:TB039 "_s,
                    u" where TB001=:TB001 and TB002=:TB002 "_s },
                cleared + notice);
        }
        // TC019 holds the line number from an earlier confirm and is enough to find the row again.
        // Only when it is empty are the seven describing columns compared. An un-confirm leaves
        // TC019 as it is, so a later confirm goes to the same shipment line.
        const QString shipmentLine = text(u"TC019"_s);
        const bool found = !shipmentLine.isEmpty()
            ? lineUpdaters::open(*this, Query1,
                { u"select EPSTB.* from $$EPSTB EPSTB "_s,
                    u" where TB001=:TB001 and TB002=:TB002 AND TB003=:TB003 "_s },
                notice + lineUpdaters::Values { { u"TB003"_s, shipmentLine } })
            : lineUpdaters::open(*this, Query1,
                { u"select EPSTB.* from $$EPSTB EPSTB "_s,
                    u" where TB001=:TB001 and TB002=:TB002 AND TB004=:TB004 and TB005=:TB005 "_s,
                    u" AND TB006=:TB006 and TB007=:TB007 AND TB028=:TB028 and TB018=:TB018 and TB019=:TB019"_s },
                notice
                    + lineUpdaters::Values { { u"TB004"_s, text(u"TC020"_s) },
                        { u"TB005"_s, text(u"TC021"_s) }, { u"TB006"_s, text(u"TC022"_s) },
                        { u"TB007"_s, text(u"TC008"_s) }, { u"TB028"_s, text(u"TC027"_s) },
                        { u"TB018"_s, text(u"TC013"_s) }, { u"TB019"_s, text(u"TC014"_s) } });
        // Takes the number of the row found or inserted, which is what a confirm stores in TC019.
        // It stays empty when an un-confirm finds no row.
        QString line;
        if (found) {
            line = lineUpdaters::text(Query1, u"TB003"_s);
            // q9 is the quantity that the amounts are based on, and q11 is carried along in the
            // same way. With 10 stored and 4 on the order line, a confirm gives 14, and an
            // un-confirm brings it back to 10.
            const double q9 = lineUpdaters::number(Query1, u"TB009"_s) + Sign * number(u"TC011"_s);
            const double q11 = lineUpdaters::number(Query1, u"TB011"_s) + Sign * number(u"TC012"_s);
            // Amounts are worked out again from the whole quantity, not added up line by line, so
            // rounding differences do not pile up. At a price of 0.333, a factor of 1 and two
            // decimals, a quantity of 2 gives 0.67, while two separately rounded amounts of 0.33
            // would give 0.66.
            const auto amount = [&](const QString &xPrice) {
                return RoundDec(digits, lineUpdaters::number(Query1, xPrice) * q9 * factor);
            };
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            // Two ways of adding are mixed here. TB034 and TB035 are summed by the statement, so
            // only the signed difference is bound; TB038 and TB039 are plain assignments and need
            // the finished total. Binding a total to the first pair would count the stored value
            // twice. TB019 and TB033 are not sums and simply take the text of the current order
            // line.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$EPSTB SET TB009=:TB009,TB011=:TB011,TB013=:TB013,TB019=:TB019,TB015=:TB015,TB017=:TB017,TB033=:TB033,TB034=TB034+:TB034,TB035=TB035+:TB035,FLAG=:FLAG,TB038=:TB038,TB039=:TB039 "_s,
                    u" where TB001=:TB001 and TB002=:TB002 and TB003=:TB003 "_s },
                lineUpdaters::Values { { u"TB009"_s, q9 }, { u"TB011"_s, q11 },
                    { u"TB013"_s, amount(u"TB012"_s) }, { u"TB019"_s, text(u"TC014"_s) },
                    { u"TB015"_s, amount(u"TB014"_s) }, { u"TB017"_s, amount(u"TB016"_s) },
                    { u"TB033"_s, text(u"TC009"_s) }, { u"TB034"_s, Sign * number(u"TC029"_s) },
                    { u"TB035"_s, Sign * number(u"TC030"_s) }, { u"FLAG"_s, NewFlag },
                    { u"TB038"_s, lineUpdaters::number(Query1, u"TB038"_s) + Sign * number(u"TC031"_s) },
                    { u"TB039"_s, lineUpdaters::number(Query1, u"TB039"_s) + Sign * number(u"TC032"_s) } }
                    + notice + lineUpdaters::Values { { u"TB003"_s, line } });
        } else if (confirm) {
            // The next line number: the highest plus 10, "0010" for the first.
            line = lineUpdaters::open(*this, Query2,
                       { u"select EPSTB.* from $$EPSTB EPSTB WHERE TB001=:TB001 AND TB002=:TB002 "_s,
                           u" ORDER BY TB003 DESC "_s },
                       notice)
                ? ZeroPad(4, lineUpdaters::text(Query2, u"TB003"_s).trimmed().toInt() + 10)
                : u"0010"_s;
            // Runs on a confirm only, so the quantities go in without Sign. The price TB012 comes
            // from TD011, and TB013 is worked out as in the update: 4 at 2.5 with a factor of 1
            // gives 10. The other two prices and their amounts start at 0. FLAG starts at 1, and
            // later updates move it on through nextFlag.
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$EPSTB (TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,"_s,
                    u"TB011,TB012,TB013,TB014,TB015,TB016,TB017,TB018,TB019,TB020,TB021,TB022,TB023,TB024,TB025,"_s,
                    u"TB026,TB027,TB028,TB029,TB030,TB031,TB032,TB033,TB034,TB035,TB036,TB037,TB038,TB039,TB040,"_s,
                    u"COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES (:TB001,:TB002,:TB003,:TB004,:TB005,"_s,
                    u":TB006,:TB007,:TB008,:TB009,:TB010,:TB011,:TB012,:TB013,:TB014,:TB015,:TB016,:TB017,:TB018,"_s,
                    u":TB019,:TB020,:TB021,:TB022,:TB023,:TB024,:TB025,:TB026,:TB027,:TB028,:TB029,:TB030,:TB031,"_s,
                    u":TB032,:TB033,:TB034,:TB035,:TB036,:TB037,:TB038,:TB039,:TB040,"_s,
                    u":COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1)"_s },
                notice
                    + lineUpdaters::Values { { u"TB003"_s, line }, { u"TB004"_s, text(u"TC020"_s) },
                        { u"TB005"_s, text(u"TC021"_s) }, { u"TB006"_s, text(u"TC022"_s) },
                        { u"TB007"_s, text(u"TC008"_s) }, { u"TB008"_s, text(u"TC010"_s) },
                        { u"TB009"_s, number(u"TC011"_s) }, { u"TB010"_s, u"1"_s },
                        { u"TB011"_s, number(u"TC012"_s) }, { u"TB012"_s, number(u"TD011"_s) },
                        { u"TB013"_s, RoundDec(digits, number(u"TC011"_s) * number(u"TD011"_s) * factor) },
                        { u"TB014"_s, 0 }, { u"TB015"_s, 0 }, { u"TB016"_s, 0 }, { u"TB017"_s, 0 },
                        { u"TB018"_s, text(u"TC013"_s) }, { u"TB019"_s, text(u"TC014"_s) },
                        { u"TB020"_s, QString() }, { u"TB021"_s, QString() }, { u"TB022"_s, QString() },
                        { u"TB023"_s, QString() }, { u"TB024"_s, u"N"_s }, { u"TB025"_s, u"N"_s },
                        { u"TB026"_s, text(u"TC025"_s) }, { u"TB027"_s, text(u"TC026"_s) },
                        { u"TB028"_s, text(u"TC027"_s) }, { u"TB029"_s, 0 }, { u"TB030"_s, 0 },
                        { u"TB031"_s, text(u"TC028"_s) }, { u"TB032"_s, td026 },
                        { u"TB033"_s, text(u"TC009"_s) }, { u"TB034"_s, number(u"TC029"_s) },
                        { u"TB035"_s, number(u"TC030"_s) }, { u"TB036"_s, 0 }, { u"TB037"_s, 0 },
                        { u"TB038"_s, number(u"TC031"_s) }, { u"TB039"_s, number(u"TC032"_s) },
                        { u"TB040"_s, text(u"TC033"_s) }, { u"COMPANY"_s, FCOMPANY },
                        { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                        { u"CREATE_DATE"_s, FCREATE_DATE } });
        }
        // An un-confirm whose order line has no shipment line has nothing to take off.
        if (confirm)
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$EPSTC SET TC019=:TC019 "_s,
                    u" where TC001=:TC001 and TC002=:TC002 and TC003=:TC003 "_s },
                { { u"TC019"_s, line }, { u"TC001"_s, type }, { u"TC002"_s, code },
                    { u"TC003"_s, text(u"TC003"_s) } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"EPSTB"_s, 264, e);
    }
}
