/*
 * Maintains PALTB, keyed by employee and day, from two personnel slips. TXNPALI12 makes sure the
 * day's row exists, creating it with zero hours, while TXNPALI15 adds or takes away the slip's
 * three hour figures, choosing the columns by the kind of day. Both handlers build the same
 * two-column key and share insertDay for a missing row. Query1 is reused for the lookups, so
 * values are copied into locals before the next one opens, and Query2 does the writing.
 */
#include "core/TextUtils.h"
#include "platform/Errors.h"
#include "posting/other/PersonnelUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList kDaySelect { u"select * from $$PALTB "_s, u" where TB001=:TB001 AND TB002=:TB002 "_s };

// The first row's xColumn of xSql; blank without one.
QString firstPersonnelValue(TBaseUpdateUnit &xUnit, const QString &xSql, const QString &xColumn,
    const lineUpdaters::Values &xValues = {})
{
    // Opening Query1 here discards the row it held, so a caller must copy what it still needs
    // beforehand. The callers' statements don't sort, so with several matching rows the database
    // decides which one comes first.
    return lineUpdaters::open(xUnit, xUnit.Query1, { xSql }, xValues) ? personnel::text(xUnit.Query1, xColumn)
                                                                      : QString();
}

// A new day's row of xKey: TB003 and TB004 as given, the hours xHours
// (TB010-TB013), the other columns 0 and TB009 from the first PALME row.
void insertDay(TBaseUpdateUnit &xUnit, const lineUpdaters::Values &xKey, const QString &xStaff,
    const QString &xShift, const double (&xHours)[4])
{
    // This lookup goes through Query1, so xStaff and xShift have to be values already copied out
    // of it.
    const QString group = firstPersonnelValue(xUnit, u"select * from $$PALME "_s, u"ME004"_s);
    lineUpdaters::exec(xUnit, xUnit.Query2,
        { u"INSERT INTO $$PALTB (TB001 ,TB002 ,TB003 ,TB004 ,TB005 ,TB006 ,TB007 ,TB008 , "_s
                + u"TB009 ,TB010 ,TB011 ,TB012 ,TB013 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
            u" VALUES (:TB001 ,:TB002 ,:TB003 ,:TB004 ,0 ,0 ,0 ,0 , "_s
                + u":TB009 ,:TB010 ,:TB011 ,:TB012 ,:TB013 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 ) "_s },
        lineUpdaters::Values { { u"TB003"_s, xStaff }, { u"TB004"_s, xShift }, { u"TB009"_s, group },
            { u"TB010"_s, xHours[0] }, { u"TB011"_s, xHours[1] }, { u"TB012"_s, xHours[2] },
            { u"TB013"_s, xHours[3] } }
            + xKey + lineUpdaters::auditValues(xUnit));
}

} // namespace

bool TUpdatePALTB::post(plat::db::Query &xQrySource)
{
    if (IsTxn(u"TXNPALI12"_s))
        return UpdateForPALI12(xQrySource);
    if (IsTxn(u"TXNPALI15"_s))
        return UpdateForPALI15(xQrySource);
    return true;
}

bool TUpdatePALTB::UpdateForPALI12(plat::db::Query &xQrySource)
{
    const QString employee = personnel::text(xQrySource, u"TF001"_s);
    const QString date = personnel::text(xQrySource, u"TF002"_s);
    StartMsg(u"PALTB"_s, employee + u' ' + date);
    // B keeps the row, which by then may also hold hours added by UpdateForPALI15.
    if (Action == u"B"_s)
        return true;
    try {
        const lineUpdaters::Values key { { u"TB001"_s, employee }, { u"TB002"_s, date } };
        if (!lineUpdaters::open(*this, Query1, kDaySelect, key)) {
            QString staff, shift;
            if (lineUpdaters::open(*this, Query1, { u"select * from $$CMSMV WHERE MV001=:MV001 "_s },
                    { { u"MV001"_s, employee } })) {
                // Without a CMSMV row both stay empty and the day is still inserted.
                staff = personnel::text(Query1, u"MV004"_s);
                shift = personnel::text(Query1, u"MV027"_s);
            }
            insertDay(*this, key, staff, shift, { 0, 0, 0, 0 });
        }
    } catch (const std::exception &e) {
        return FailLine(u"PALTB"_s, 137, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdatePALTB::UpdateForPALI15(plat::db::Query &xQrySource)
{
    const QString employee = personnel::text(xQrySource, u"TG001"_s);
    const QString date = personnel::text(xQrySource, u"TG002"_s);
    const QString shift = personnel::text(xQrySource, u"TG003"_s);
    StartMsg(u"PALTB"_s, employee + u' ' + date);
    try {
        const QString mode = firstPersonnelValue(*this, u"select MA008 from $$PALMA "_s, u"MA008"_s);
        const QString counted = firstPersonnelValue(*this, u"select MD011 from $$PALMD "_s, u"MD011"_s);
        QString staff, tracked;
        if (lineUpdaters::open(*this, Query1, { u"select MV004,MV026 from $$CMSMV WHERE MV001=:MV001 "_s },
                { { u"MV001"_s, employee } })) {
            staff = personnel::text(Query1, u"MV004"_s);
            tracked = personnel::text(Query1, u"MV026"_s);
        }
        // One of three settings is enough to let the hours through: MD011 of 2, MA008 of N, or the
        // employee's MV026 of N. Otherwise PALTB stays untouched and the slip still succeeds.
        if (counted == u"2"_s || mode == u"N"_s || tracked == u"N"_s) {
            // The kind of the day: the employee's schedule, else the calendar.
            QString kind;
            // AMSMB is read by employee and month, with one column per day starting at MB034 for
            // day 1. For 20240315 the month is 202403 and the column is 15 + 33, MB048. A row that
            // exists settles the kind even if that column is blank; the calendar is not asked
            // then.
            if (lineUpdaters::open(*this, Query1,
                    { u"select * from $$AMSMB "_s, u" where MB001=:MB001 AND MB002=:MB002 "_s },
                    { { u"MB001"_s, employee }, { u"MB002"_s, date.left(6) } }))
                kind = personnel::text(Query1, u"MB"_s + ZeroPad(3, date.mid(6, 2).toInt() + 33));
            else
                kind = firstPersonnelValue(*this,
                    u"select * from $$CMSMP  where MP001='3' AND MP002=:MP002 AND MP003=:MP003 AND MP004=:MP004 "_s,
                    u"MP005"_s,
                    { { u"MP002"_s, date.left(4) }, { u"MP003"_s, shift }, { u"MP004"_s, date } });
            const double hours[3] = { lineUpdaters::number(xQrySource, u"TG011"_s),
                lineUpdaters::number(xQrySource, u"TG012"_s), lineUpdaters::number(xQrySource, u"TG013"_s) };
            const bool rest = kind == u"1"_s;
            const lineUpdaters::Values key { { u"TB001"_s, employee }, { u"TB002"_s, date } };
            if (lineUpdaters::open(*this, Query1, kDaySelect, key)) {
                Sign = Action == u"A"_s ? 1 : -1;
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                double columns[4] = { lineUpdaters::number(Query1, u"TB010"_s),
                    lineUpdaters::number(Query1, u"TB011"_s), lineUpdaters::number(Query1, u"TB012"_s),
                    lineUpdaters::number(Query1, u"TB013"_s) };
                // A kind of 1 sends all three figures to TB013; otherwise they go one each to
                // TB010, TB011 and TB012. With 2, 1 and 0.5 hours, approval adds 3.5 to TB013 on
                // such a day, and reversal takes the same 3.5 off as long as the kind has not
                // changed in between.
                for (int i = 0; i < 3; ++i)
                    columns[rest ? 3 : i] += Sign * hours[i];
                // TB004 takes the slip's shift on a reversal too; the shift held before the
                // posting is not restored.
                lineUpdaters::exec(*this, Query2,
                    { u" UPDATE $$PALTB SET TB010=:TB010 ,TB011=:TB011 ,TB012=:TB012 ,TB013=:TB013 ,TB004=:TB004,FLAG=:FLAG  "_s,
                        u" WHERE TB001=:TB001 and TB002=:TB002 "_s },
                    lineUpdaters::Values { { u"TB010"_s, columns[0] }, { u"TB011"_s, columns[1] },
                        { u"TB012"_s, columns[2] }, { u"TB013"_s, columns[3] }, { u"TB004"_s, shift },
                        { u"FLAG"_s, NewFlag } }
                        + key);
            } else if (Action == u"A"_s) {
                // Reversing a day that has no row writes nothing, so it cannot create a row with
                // negative hours.
                const double total = hours[0] + hours[1] + hours[2];
                if (rest)
                    insertDay(*this, key, staff, shift, { 0, 0, 0, total });
                else
                    insertDay(*this, key, staff, shift, { hours[0], hours[1], hours[2], 0 });
            }
        }
    } catch (const std::exception &e) {
        return FailLine(u"PALTB"_s, 425, e);
    }
    Msg[0].clear();
    return true;
}
