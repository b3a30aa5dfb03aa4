/*
 * Posts a TXNPALI12 leave slip to the monthly summary PALTL, then writes the derived payroll
 * period, part and shift date to the slip's PALTF row. The settings are read first, since they fix
 * the year and month in the summary key and which of TL006 and TL007 takes the quantity. The PALTF
 * update comes last because the part it stores depends on whether a summary row was found or made.
 * Query1 serves the lookups in turn and Query2 the writes.
 */
#include "core/DateArith.h"
#include "platform/Errors.h"
#include "posting/other/PersonnelUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSummaryKey = u" where TL001=:TL001 AND TL002=:TL002 AND TL003=:TL003 AND TL004=:TL004 "_s;

} // namespace

bool TUpdatePALTL::post(plat::db::Query &xQrySource)
{
    if (IsTxn(u"TXNPALI12"_s))
        return UpdateForPALI12(xQrySource);
    return true;
}

bool TUpdatePALTL::UpdateForPALI12(plat::db::Query &xQrySource)
{
    auto src = [&xQrySource](const char16_t *xColumn) {
        return personnel::text(xQrySource, QString::fromUtf16(xColumn));
    };
    const QString employee = src(u"TF001"), date = src(u"TF002"), type = src(u"TF004");
    StartMsg(u"PALTL"_s, employee + u' ' + date + u' ' + src(u"TF003") + u' ' + type);
    Sign = Action == u"A"_s ? 1 : -1;
    try {
        QString split, parts, cutOff, splitCut;
        if (lineUpdaters::open(*this, Query1,
                { u"select MA009,MV041,MA012,MA024 from $$PALMA,$$CMSMV WHERE MV001=:MV001 "_s },
                { { u"MV001"_s, employee } })) {
            split = personnel::text(Query1, u"MA009"_s);
            parts = personnel::text(Query1, u"MV041"_s);
            cutOff = personnel::text(Query1, u"MA012"_s);
            splitCut = personnel::text(Query1, u"MA024"_s);
        }
        // The payroll period: from the cut-off day on, the next month.
        const QString day = date.mid(6, 2);
        QString year = date.left(4), month = date.mid(4, 2);
        // With a cut-off of 26, 20231126 falls in period 202312 and 20231226 in 202401, where the
        // year has to move too. A blank cut-off or 01 keeps the calendar month.
        if (cutOff > u"01"_s && day >= cutOff) {
            if (month == u"12"_s) {
                year = YmdAdd(date, u"Y"_s, 1).left(4);
                month = u"01"_s;
            } else {
                month = YmdAdd(date, u"M"_s, 1).mid(4, 2);
            }
        }
        // Part 1 adds to TL006 and part 2 to TL007; part 2 stands unless MV041 is 2. With a
        // cut-off of 26 and MA024 at 10, days 26 to 31 and 1 to 10 are part 1 and 11 to 25 part 2.
        // With a cut-off of 01, days up to MA009 are part 1.
        QString part = u"2"_s;
        if (parts == u"2"_s) {
            if (cutOff == u"01"_s)
                part = day <= split ? u"1"_s : u"2"_s;
            else if (cutOff > u"01"_s)
                part = day >= cutOff || day <= splitCut ? u"1"_s : u"2"_s;
        }
        const double quantity = lineUpdaters::number(xQrySource, u"TF008"_s);
        const lineUpdaters::Values key { { u"TL001"_s, employee }, { u"TL002"_s, year },
            { u"TL003"_s, month }, { u"TL004"_s, type } };
        if (lineUpdaters::open(*this, Query1, { u"select * from $$PALTL "_s, kSummaryKey }, key)) {
            // Both totals are read and written back, though just the one chosen by part changes.
            double first = lineUpdaters::number(Query1, u"TL006"_s);
            double second = lineUpdaters::number(Query1, u"TL007"_s);
            (part == u"1"_s ? first : second) += Sign * quantity;
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"Update $$PALTL set FLAG=:FLAG,TL006=:TL006,TL007=:TL007 "_s, kSummaryKey },
                lineUpdaters::Values { { u"FLAG"_s, NewFlag }, { u"TL006"_s, first }, { u"TL007"_s, second } }
                    + key);
        } else if (Action == u"A"_s) {
            // The name is looked up when the row is created; the update branch leaves TL005 alone,
            // so a later renaming does not reach existing rows here.
            const QString name
                = lineUpdaters::open(*this, Query1, { u"select * from $$PALMC WHERE MC001=:MC001"_s },
                      { { u"MC001"_s, type } })
                ? lineUpdaters::text(Query1, u"MC002"_s)
                : QString();
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$PALTL (TL001 ,TL002 ,TL003 ,TL004 ,TL005 ,TL006 ,TL007 ,TL008 , "_s
                        + u"COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:TL001 ,:TL002 ,:TL003 ,:TL004 ,:TL005 ,:TL006 ,:TL007 ,:TL008 , "_s
                        + u":COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 ) "_s },
                lineUpdaters::Values { { u"TL005"_s, name }, { u"TL006"_s, part == u"1"_s ? quantity : 0.0 },
                    { u"TL007"_s, part == u"2"_s ? quantity : 0.0 }, { u"TL008"_s, src(u"TF009") } }
                    + key + lineUpdaters::auditValues(*this));
        } else {
            // A reversal that finds no summary row has nothing to subtract, and TF019 is then
            // written blank below.
            part.clear();
        }
        // The shift date: a shift across midnight moves the leave to the day it
        // belongs to.
        QString shiftDate = date;
        if (lineUpdaters::open(*this, Query1,
                { u"Select MK004,MK003,MK027,MK029 from $$PALMK WHERE MK001=:MK001 "_s },
                { { u"MK001"_s, src(u"TF014") } })) {
            const QString start = lineUpdaters::text(Query1, u"MK003"_s);
            const QString end = lineUpdaters::text(Query1, u"MK004"_s);
            const QString marker = personnel::text(Query1, u"MK027"_s);
            const QString time = lineUpdaters::text(xQrySource, u"TF005"_s);
            // An end earlier than the start means the shift crosses midnight. For a shift from
            // 2200 to 0600, marker 1 moves a TF005 of 2300 to the next day, and marker 3 moves
            // 0200 to the previous day. Times exactly on 2200 or 0600 stay on the slip's own date.
            if (end < start) {
                if (marker == u"1"_s && time > start)
                    shiftDate = YmdAdd(date, u"D"_s, 1);
                else if (marker == u"3"_s && time < end)
                    shiftDate = YmdAdd(date, u"D"_s, -1);
            } else if (marker == u"1"_s && personnel::text(Query1, u"MK029"_s) == u"1"_s) {
                shiftDate = YmdAdd(date, u"D"_s, 1);
            }
        }
        // This runs for reversals as well, so TF016 and TF018 are written again rather than
        // emptied.
        lineUpdaters::exec(*this, Query2,
            { u"Update $$PALTF set TF016=:TF016,TF018=:TF018,TF019=:TF019 "_s,
                u" where TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003 "_s },
            { { u"TF016"_s, shiftDate }, { u"TF018"_s, QString(year + month) }, { u"TF019"_s, part },
                { u"TF001"_s, employee }, { u"TF002"_s, date }, { u"TF003"_s, src(u"TF003") } });
    } catch (const std::exception &e) {
        return FailLine(u"PALTL"_s, 270, e);
    }
    Msg[0].clear();
    return true;
}
