/*
 * Maintains MOCTL return lines for two transactions, and their MOCTK header for one of them.
 * Settlement goes to a shared routine with a special rule for NULL. The SFCI05 branch adds a line
 * if its key is new, sums the document's lines and writes the result to the header, or deletes
 * header and lines together. It follows the same steps as the SFCI05 branch for MOCTI but takes
 * other source rows. The order is fixed: line first, then sums, then header, with Query1 reused
 * throughout.
 */
#include "core/NumberUtils.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateMOCTL::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // A transaction that matches neither branch changes nothing and goes to finish with result
    // still true.
    if (IsTxn(u"TXNACPI02"_s))
        result = doACPI02(xQrySource);
    else if (IsTxn(u"TXNSFCI05"_s))
        result = doSFCI05(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateMOCTL::doACPI02(plat::db::Query &xQrySource)
{
    try {
        // Unlike the other documents, a NULL TB007 names the return line numbered
        // blank, not the whole return.
        lineUpdaters::SettledLines lines { u"MOCTL"_s, u"TL"_s, u"TL025"_s, u"TL024"_s,
            { u"TL019"_s, u"TL020"_s, u"TL021"_s }, u"ACPTB"_s };
        // Has to be set before the call, since settleLines gets the whole description at once.
        // Without it this document would follow the rule for NULL that the MOCTI lines use.
        lines.nullNamesBlankLine = true;
        return lineUpdaters::settleLines(*this, xQrySource, lines);
    } catch (const std::exception &e) {
        return FailLine(u"MOCTL"_s, 203, e);
    }
}

bool TUpdateMOCTL::doSFCI05(plat::db::Query &xQrySource)
{
    StartMsg(u"MOCTL"_s, manufacturing::keyText(xQrySource, { u"TC001"_s, u"TC002"_s, u"TC003"_s }));
    Msg[0].clear();
    auto src = [&](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto num = [&](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    // Takes rows with TB007 equal to 2, a nonzero TC036 and a TC013 of 3, the value that the MOCTI
    // branch turns away. Other rows return true with the message already cleared.
    if (src(u"TB007"_s) != u"2"_s || CompareFloat(num(u"TC036"_s), 0) == 0 || src(u"TC013"_s) != u"3"_s)
        return true;
    try {
        // Read by position: 2 is the currency, 3 the rate, and a 3 at position 4 turns on the
        // second unit. A list that is too short gives an empty currency, a rate of 0 and no second
        // unit.
        const QVariantList other = FOtherVar.toList();
        const QString currency = other.value(2).toString();
        const double rate = other.value(3).toDouble();
        const bool secondUnit = other.value(4).toString() == u"3"_s;
        const QString type = src(u"TC001"_s), code = src(u"TC002"_s), seq = src(u"TC003"_s);
        // Two key sets with the same values are needed because the placeholders differ: TL001 and
        // TL002 for the lines, TK001 and TK002 for the header.
        const lineUpdaters::Values lineKeys { { u"TL001"_s, type }, { u"TL002"_s, code } };
        const lineUpdaters::Values headerKeys { { u"TK001"_s, type }, { u"TK002"_s, code } };
        // Shared by the delete check and by the later choice between update and insert, so both
        // look for the header in the same way.
        const QStringList header { u"select * from $$MOCTK MOCTK "_s,
            u" where TK001=:TK001 and TK002=:TK002 "_s };
        if (Action == u"B"_s) {
            // The lines first, then the header; only when the header exists.
            if (lineUpdaters::open(*this, Query1, header, headerKeys)) {
                // Type and code are the whole condition, so one source row removes the lines of
                // the entire return. Further rows of that return then find no header and do
                // nothing.
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTL "_s, u" where TL001=:TL001 and TL002=:TL002 "_s }, lineKeys);
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTK "_s, u" where TK001=:TK001 and TK002=:TK002 "_s }, headerKeys);
            }
            Msg[0].clear();
            return true;
        }
        // Just the insert depends on this test. A line already present keeps its values, while the
        // sums and the header below are worked out again.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTL MOCTL "_s,
                    u" where TL001=:TL001 and TL002=:TL002 AND TL003=:TL003 "_s },
                lineKeys + lineUpdaters::Values { { u"TL003"_s, seq } })) {
            // Without a CMSMF row for the currency, 1 digit is used; text that toInt cannot read
            // gives 0 digits.
            const QString digitsText
                = lineUpdaters::open(*this, Query1,
                      { u"select A.MF004 as MF004A from $$CMSMF A WHERE A.MF001=:MF001A "_s },
                      { { u"MF001A"_s, currency } })
                ? lineUpdaters::text(Query1, u"MF004A"_s)
                : u"1"_s;
            const int digits = digitsText.trimmed().toInt();
            QVariantList split;
            // The full amount: a return line has no deduction.
            CalcTaxAmounts(
                { currency, currency, rate, src(u"MA044_I"_s), 1, digits, digits, num(u"TC018"_s) }, split);
            // TL024 and TL025 start as N and TL019 to TL021 empty, the columns that doACPI02
            // passes to settleLines. The tax split goes to TL029 to TL032 in list order. The four
            // creation values at the end are bound without being named in the column list, whose
            // trailing comma must stay.
            lineUpdaters::exec(*this, Query1,
                manufacturing::insertLines(u"MOCTL"_s,
                    { u"TL001 ,TL002 ,TL003 ,TL004 ,TL005 ,TL006,TL007,TL008 ,TL009 ,TL010 , "_s,
                        u" TL011 ,TL012 ,TL013 ,TL014 ,TL015 ,TL016,TL017 ,TL018 ,TL019 ,TL020 , "_s,
                        u" TL021 ,TL022 ,TL023 ,TL024 ,TL025 ,TL026,TL027 ,TL028 ,TL029 ,TL030,TL031 ,TL032 ,"
                        u"TL033,TL034,TL035, "_s }),
                { { u"TL001"_s, type }, { u"TL002"_s, code }, { u"TL003"_s, seq },
                    { u"TL004"_s, src(u"TC047"_s) }, { u"TL005"_s, src(u"TC048"_s) },
                    { u"TL006"_s, src(u"TC049"_s) }, { u"TL007"_s, num(u"TC014"_s) },
                    { u"TL008"_s, src(u"TC010"_s) }, { u"TL009"_s, src(u"TC015"_s) },
                    { u"TL010"_s, src(u"TC012"_s) }, { u"TL011"_s, num(u"TC017"_s) },
                    { u"TL012"_s, num(u"TC018"_s) }, { u"TL013"_s, QString() },
                    { u"TL014"_s, src(u"TC032"_s) }, { u"TL015"_s, src(u"TC004"_s) },
                    { u"TL016"_s, src(u"TC005"_s) }, { u"TL017"_s, src(u"TC009"_s) },
                    { u"TL018"_s, QString() }, { u"TL019"_s, QString() }, { u"TL020"_s, QString() },
                    { u"TL021"_s, QString() }, { u"TL022"_s, u"N"_s }, { u"TL023"_s, QString() },
                    { u"TL024"_s, u"N"_s }, { u"TL025"_s, u"N"_s }, { u"TL026"_s, QString() },
                    { u"TL027"_s, QString() }, { u"TL028"_s, QString() }, { u"TL029"_s, split.value(0) },
                    { u"TL030"_s, split.value(1) }, { u"TL031"_s, split.value(2) },
                    { u"TL032"_s, split.value(3) }, { u"TL033"_s, secondUnit ? num(u"TC014"_s) : 0.0 },
                    { u"TL034"_s, secondUnit ? src(u"TC050"_s) : QString() }, { u"TL035"_s, u"N"_s },
                    { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                    { u"CREATE_DATE"_s, FCREATE_DATE } });
        }
        // Tests for lines with a plain select, because the SUM query below returns a row even when
        // there are none and would lead to a header without lines.
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTL MOCTL "_s, u" where TL001=:TL001 and TL002=:TL002 "_s },
                lineKeys)) {
            // The order of the split changes on the way up: TL029 goes to TK017, TL030 to TK019,
            // TL031 to TK030 and TL032 to TK031. Quantities of 3 and 4 in TL007 give a TK020 of 7.
            lineUpdaters::open(*this, Query1,
                { u" select SUM(TL032) AS TK031,SUM(TL031) AS TK030,SUM(TL030) AS TK019,SUM(TL029) AS TK017,"
                  u"SUM(TL007) AS TOTALNUM,SUM(TL012) AS TOTALCOST "_s,
                    u" ,sum(TL033) as TK033"_s, u" from $$MOCTL where TL001=:TL001 and TL002=:TL002 "_s },
                lineKeys);
            // Reads the open SUM row, so sum() may be used just until the header lookup below
            // reopens Query1. That is why the results are copied into values first.
            auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
            // What insert and update write alike.
            lineUpdaters::Values values { { u"TK003"_s, FConfirmDate }, { u"TK004"_s, src(u"TB008"_s) },
                { u"TK005"_s, src(u"TB010"_s) }, { u"TK006"_s, currency }, { u"TK007"_s, 1.0 },
                { u"TK008"_s, 0.0 }, { u"TK009"_s, QString() }, { u"TK017"_s, sum(u"TK017"_s) },
                { u"TK018"_s, 0.0 }, { u"TK019"_s, sum(u"TK019"_s) }, { u"TK020"_s, sum(u"TOTALNUM"_s) },
                { u"TK021"_s, u"N"_s }, { u"TK022"_s, u"N"_s }, { u"TK023"_s, u"N"_s },
                { u"TK024"_s, u"N"_s }, { u"TK025"_s, u"N"_s }, { u"TK027"_s, FConfirmDate },
                { u"TK028"_s, FCREATOR }, { u"TK030"_s, sum(u"TK030"_s) }, { u"TK031"_s, sum(u"TK031"_s) },
                { u"TK032"_s, src(u"MA055_I"_s) }, { u"TK033"_s, secondUnit ? sum(u"TK033"_s) : 0.0 },
                { u"TK035"_s, u"N"_s } };
            if (lineUpdaters::open(*this, Query1, header, headerKeys)) {
                // Read the old flag before the update, which runs on the same query and ends
                // access to the header row.
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                // An existing header takes these fields from the MA columns and fixed values,
                // where a new one takes them from TB018 to TB026. TK012, TK013 and TK016 are
                // therefore emptied by a second line, TK015 becomes 1, TK026 gets the first six
                // characters of the confirm date and TK029 the passed rate.
                values << headerKeys
                       << lineUpdaters::Values { { u"TK010"_s, src(u"MA005_I"_s) },
                              { u"TK011"_s, src(u"MA030_I"_s) }, { u"TK012"_s, QString() },
                              { u"TK013"_s, QString() }, { u"TK014"_s, src(u"MA044_I"_s) },
                              { u"TK015"_s, u"1"_s }, { u"TK016"_s, QString() },
                              { u"TK026"_s, FConfirmDate.left(6) }, { u"TK029"_s, rate },
                              { u"FLAG"_s, NewFlag } };
                // TK036 and TK037 are literals in this statement, so they have no entry in the
                // values; the insert below binds them instead. The creation fields are left out,
                // so the header keeps those it was inserted with.
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTK SET TK003=:TK003 ,TK004=:TK004 ,TK005=:TK005 "
                      u",TK006=:TK006,TK007=:TK007,"
                      u"TK008=:TK008 ,TK009=:TK009 ,TK010=:TK010 , "_s,
                        u" TK011=:TK011 ,TK012=:TK012 ,TK013=:TK013 ,TK014=:TK014 ,TK015=:TK015 "
                        u",TK016=:TK016,"
                        u"TK017=:TK017 ,TK018=:TK018 ,TK019=:TK019 ,TK020=:TK020 , "_s,
                        u" TK021=:TK021 ,TK022=:TK022 ,TK023=:TK023 ,TK024=:TK024 ,TK025=:TK025 "
                        u",TK026=:TK026,"
                        u"TK027=:TK027,TK028=:TK028,TK029=:TK029,TK030=:TK030,TK031=:TK031, TK032=:TK032,"
                        u"TK033=:TK033,FLAG=:FLAG,TK035=:TK035,TK036='N',TK037=0 "_s,
                        u" where TK001=:TK001 and TK002=:TK002 "_s },
                    values);
            } else {
                values << headerKeys
                       << lineUpdaters::Values { { u"TK010"_s, src(u"TB018"_s) },
                              { u"TK011"_s, src(u"TB019"_s) }, { u"TK012"_s, src(u"TB020"_s) },
                              { u"TK013"_s, src(u"TB021"_s) }, { u"TK014"_s, src(u"TB022"_s) },
                              { u"TK015"_s, src(u"TB023"_s) }, { u"TK016"_s, src(u"TB024"_s) },
                              { u"TK026"_s, src(u"TB025"_s) }, { u"TK029"_s, num(u"TB026"_s) },
                              { u"TK036"_s, u"N"_s }, { u"TK037"_s, 0.0 }, { u"COMPANY"_s, FCOMPANY },
                              { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                              { u"CREATE_DATE"_s, FCREATE_DATE } };
                // FLAG is neither listed nor bound here, and OldFlag and NewFlag keep their
                // earlier values, because a new header has no previous flag to move on from.
                lineUpdaters::exec(*this, Query1,
                    manufacturing::insertLines(u"MOCTK"_s,
                        { u"TK001 ,TK002 ,TK003 ,TK004 ,TK005 ,TK006,TK007,TK008 ,TK009 ,TK010 , "_s,
                            u" TK011 ,TK012 ,TK013 ,TK014 ,TK015 ,TK016,TK017 ,TK018 ,TK019 ,TK020 , "_s,
                            u" TK021 ,TK022 ,TK023 ,TK024 ,TK025 ,TK026,TK027 ,TK028 ,TK029,TK030 "
                            u",TK031,TK032,"
                            u"TK033,TK035, "_s,
                            u" TK036,TK037, "_s }),
                    values);
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTL"_s, 574, e);
    }
}
