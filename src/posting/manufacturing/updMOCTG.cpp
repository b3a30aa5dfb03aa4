/*
 * Maintains MOCTG receipt lines and their MOCTF header for two transactions. TXNQMSI09 writes
 * accepted and rejected quantities and a judgement to a line that already exists, or resets them
 * on undo. TXNSFCI05 builds the receipt itself, adding the line first and then creating or
 * refreshing the header, and on action "B" deletes header and lines together. Both handlers treat
 * a row that does not concern them as a success with an empty message.
 */
#include "core/NumberUtils.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateMOCTG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNQMSI09"_s))
        result = UpdateForQMSI09(xQrySource);
    else if (IsTxn(u"TXNSFCI05"_s))
        result = UpdateForSFCI05(xQrySource);
    // UpdateForQMSI09 returns with Query1 still on its line, so it is closed here for both
    // handlers.
    Query1.close();
    return lineUpdaters::finish(*this, result, xMsg);
}

// Reads the line through Query1, works out the new figures and writes them in one UPDATE that
// serves both directions. Confirming fills in the figures; any other action skips that block, so
// the quantities go back to 0 and the judgement to 1.
bool TUpdateMOCTG::UpdateForQMSI09(plat::db::Query &xQrySource)
{
    const QString type = lineUpdaters::text(xQrySource, u"TG001"_s);
    const QString code = lineUpdaters::text(xQrySource, u"TG002"_s);
    const QString seq = lineUpdaters::text(xQrySource, u"TG003"_s);
    StartMsg(u"MOCTG"_s, type + u' ' + code + u' ' + seq);
    try {
        const QVariantList other = FOtherVar.toList();
        QStringList select;
        // The left join keeps a line whose TG004 has no INVMB row; MB090 is then null.
        if (SQLType == dtMSSQL)
            select << u"select MOCTG.* ,MB090 from $$MOCTG MOCTG LEFT JOIN $$INVMB INVMB ON MB001=TG004 "_s
                   << u" where TG001=:TG001 and TG002=:TG002 and TG003=:TG003 "_s;
        if (!lineUpdaters::open(
                *this, Query1, select, { { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG003"_s, seq } })) {
            Msg[0].clear();
            return true;
        }
        auto lineText = [&](const QString &xColumn) { return lineUpdaters::text(Query1, xColumn); };
        NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
        // An un-confirm writes these starting values back.
        double accepted = 0, rejected = 0, secondAccepted = 0, secondRejected = 0;
        QString judgement = u"1"_s;
        if (Action == u"A"_s) {
            // The same column names mean different things in the two queries: TG011 is a quantity
            // on the stored line but the judgement in the source row. With 100 in the line's
            // TG011, 2 in its TG012 and 5 rejected in the source's TG008, accepted is 100 - 5 - 2
            // = 93.
            rejected = lineUpdaters::number(xQrySource, u"TG008"_s);
            accepted = lineUpdaters::number(Query1, u"TG011"_s) - rejected
                - lineUpdaters::number(Query1, u"TG012"_s);
            judgement = lineUpdaters::text(xQrySource, u"TG011"_s);
            // Second-unit quantities are worked out only when the caller's entry 2 is "3" and the
            // item has an MB090; otherwise TG027 and TG028 are written as 0. The conversion reads
            // the item and both units from Query1, which must stay on the line until both calls
            // are done.
            if (other.value(2).toString() == u"3"_s && !manufacturing::isBlank(lineText(u"MB090"_s))) {
                auto convert = [&](double xQuantity) {
                    return manufacturing::convertUnit(*this,
                        { lineText(u"TG004"_s), xQuantity, lineText(u"TG007"_s), lineText(u"TG029"_s) },
                        other.value(1).toString(), 128);
                };
                secondAccepted = convert(accepted);
                secondRejected = convert(rejected);
            }
        }
        lineUpdaters::exec(*this, Query2,
            { u"UPDATE $$MOCTG SET TG013=:TG013,TG023=:TG023,TG016=:TG016,FLAG=:FLAG,TG027=:TG027,TG028=:TG028  "_s,
                u" where TG001=:TG001 and TG002=:TG002 and TG003=:TG003"_s },
            { { u"TG013"_s, accepted }, { u"TG023"_s, rejected }, { u"TG016"_s, judgement },
                { u"FLAG"_s, NewFlag }, { u"TG027"_s, secondAccepted }, { u"TG028"_s, secondRejected },
                { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG003"_s, seq } });
        Msg[0].clear();
        return true;
    } catch (const manufacturing::CounterFailed &f) {
        // Handlers are tried in order, so this one has to stand before the general one to keep its
        // own way of reporting.
        return manufacturing::counterFailed(*this, u"MOCTG"_s, f);
    } catch (const std::exception &e) {
        return FailLine(u"MOCTG"_s, 163, e);
    }
}

// Builds or removes a receipt from one source row. The line goes in before the header, because the
// header is written only once the receipt is seen to have a line. The header is refreshed for each
// row posted, so its values come from the last one.
bool TUpdateMOCTG::UpdateForSFCI05(plat::db::Query &xQrySource)
{
    StartMsg(u"MOCTG"_s, manufacturing::keyText(xQrySource, { u"TC001"_s, u"TC002"_s, u"TC003"_s }));
    // Cleared early because the filter below can return before the try block is entered.
    Msg[0].clear();
    auto src = [&](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto num = [&](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString kind = src(u"TC013"_s);
    // Rows that fail one of these tests, including those with a zero TC036 or a TC013 other than 1
    // or 2, produce no receipt and are not an error.
    if (src(u"TB004"_s) != u"1"_s || src(u"TB007"_s) != u"3"_s || CompareFloat(num(u"TC036"_s), 0) == 0
        || (kind != u"1"_s && kind != u"2"_s))
        return true;
    try {
        const bool secondUnit = FOtherVar.toList().value(2).toString() == u"3"_s;
        const QString type = src(u"TC001"_s), code = src(u"TC002"_s), seq = src(u"TC003"_s);
        const lineUpdaters::Values headerKeys { { u"TF001"_s, type }, { u"TF002"_s, code } };
        const lineUpdaters::Values lineKeys { { u"TG001"_s, type }, { u"TG002"_s, code } };
        const QStringList header { u"select * from $$MOCTF MOCTF "_s,
            u" where TF001=:TF001 and TF002=:TF002 "_s };
        if (Action == u"B"_s) {
            // The whole receipt goes, every line with it, only when its header exists.
            if (lineUpdaters::open(*this, Query1, header, headerKeys)) {
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTF "_s, u" where TF001=:TF001 and TF002=:TF002 "_s }, headerKeys);
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTG "_s, u" where TG001=:TG001 and TG002=:TG002  "_s }, lineKeys);
            }
            Msg[0].clear();
            return true;
        }
        // Inserts only when this line is absent; posting the same row again leaves the stored line
        // as it is and goes on to the header.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTG MOCTG "_s,
                    u" where TG001=:TG001 and TG002=:TG002 AND TG003=:TG003 "_s },
                lineKeys + lineUpdaters::Values { { u"TG003"_s, seq } })) {
            lineUpdaters::exec(*this, Query1,
                manufacturing::insertLines(u"MOCTG"_s,
                    { u"TG001 ,TG002 ,TG003 ,TG004 ,TG005 ,TG006,TG007,TG008 ,TG009 ,TG010 , "_s,
                        u" TG011 ,TG012 ,TG013 ,TG014 ,TG015 ,TG016,TG017 ,TG018 ,TG019 ,TG020 , "_s,
                        u" TG021 ,TG022 ,TG023 ,TG024 ,TG025 ,TG026,TG027 ,TG028 ,TG029 ,TG030 , "_s }),
                { { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG003"_s, seq },
                    { u"TG004"_s, src(u"TC047"_s) }, { u"TG005"_s, src(u"TC048"_s) },
                    { u"TG006"_s, src(u"TC049"_s) }, { u"TG007"_s, src(u"TC010"_s) },
                    { u"TG008"_s, QString() }, { u"TG009"_s, u"1"_s }, { u"TG010"_s, src(u"TB008"_s) },
                    { u"TG011"_s, num(u"TC036"_s) }, { u"TG012"_s, num(u"TC016"_s) },
                    { u"TG013"_s, num(u"TC014"_s) }, { u"TG014"_s, src(u"TC004"_s) },
                    { u"TG015"_s, src(u"TC005"_s) }, { u"TG016"_s, src(u"TC039"_s) },
                    { u"TG017"_s, src(u"TC032"_s) }, { u"TG018"_s, num(u"TC033"_s) },
                    { u"TG019"_s, num(u"TC034"_s) }, { u"TG020"_s, src(u"TC007"_s) }, { u"TG021"_s, 0.0 },
                    { u"TG022"_s, u"N"_s }, { u"TG023"_s, num(u"TC037"_s) }, { u"TG024"_s, src(u"TC035"_s) },
                    { u"TG025"_s, secondUnit ? num(u"TC042"_s) : 0.0 },
                    { u"TG026"_s, secondUnit ? num(u"TC045"_s) : 0.0 },
                    { u"TG027"_s, secondUnit ? num(u"TC043"_s) : 0.0 },
                    { u"TG028"_s, secondUnit ? num(u"TC044"_s) : 0.0 },
                    { u"TG029"_s, secondUnit ? src(u"TC050"_s) : QString() }, { u"TG030"_s, u"N"_s },
                    { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                    { u"CREATE_DATE"_s, FCREATE_DATE } });
        }
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTG MOCTG "_s, u" where TG001=:TG001 and TG002=:TG002 "_s },
                lineKeys)) {
            lineUpdaters::Values values { { u"TF003"_s, FConfirmDate }, { u"TF004"_s, src(u"TB010"_s) },
                { u"TF005"_s, QString() }, { u"TF006"_s, u"N"_s }, { u"TF007"_s, u"N"_s },
                { u"TF008"_s, u"0"_s }, { u"TF009"_s, u"N"_s }, { u"TF010"_s, u"N"_s },
                { u"TF011"_s, src(u"TB005"_s) }, { u"TF012"_s, FConfirmDate }, { u"TF013"_s, FCREATOR },
                { u"TF014"_s, u"N"_s } };
            // The keys join the values once and serve both statements: as the where clause of the
            // UPDATE and as columns of the INSERT.
            values << headerKeys;
            if (lineUpdaters::open(*this, Query1, header, headerKeys)) {
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                values << std::pair { u"FLAG"_s, QVariant(NewFlag) };
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTF SET TF003=:TF003 ,TF004=:TF004 ,TF005=:TF005 "
                      u",TF006=:TF006,TF007=:TF007,"
                      u"TF008=:TF008 ,TF009=:TF009 ,TF010=:TF010 , "_s,
                        u" TF011=:TF011 ,TF012=:TF012 ,TF013=:TF013 ,FLAG=:FLAG,TF014=:TF014,TF015='N',TF016=0 "_s,
                        u" where TF001=:TF001 and TF002=:TF002 "_s },
                    values);
            } else {
                // The UPDATE sets TF015 and TF016 as literals, so they are bound only here; a
                // change to their starting values has to be made in both places.
                values << std::pair { u"TF015"_s, QVariant(u"N"_s) }
                       << std::pair { u"TF016"_s, QVariant(0.0) }
                       << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                       << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                       << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                       << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
                lineUpdaters::exec(*this, Query1,
                    manufacturing::insertLines(u"MOCTF"_s,
                        { u"TF001 ,TF002 ,TF003 ,TF004 ,TF005 ,TF006,TF007,TF008 ,TF009 ,TF010 , "_s,
                            u" TF011 ,TF012 ,TF013 ,TF014 ,TF015 ,TF016, "_s }),
                    values);
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTG"_s, 407, e);
    }
}
