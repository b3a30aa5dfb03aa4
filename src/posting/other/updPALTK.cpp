/*
 * Keeps the yearly leave balance in PALTK, keyed by employee and balance year. TXNPALI12 moves the
 * used amounts TK004 and TK006 by the leave taken, and TXNPALI15 moves the earned amount TK005 by
 * overtime, converted to days where needed. Both read their settings through Query1 first, because
 * the cut-off day decides the year and so the key, then reopen Query1 for the balance row and
 * write through Query2. An approval inserts a missing row; a reversal leaves it missing.
 */
#include "core/DateArith.h"
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/PersonnelUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

const QString kYearSelect = u"select * from $$PALTK "_s;
const QString kYearKey = u" where TK001=:TK001 AND TK002=:TK002 "_s;

} // namespace

// December days from the cut-off on belong to the next year. With a cut-off of 26, 20231226 gives
// 2024, while 20231225 and 20231126 give 2023. A blank cut-off or 01 keeps the calendar year. The
// comparisons are on text, so the cut-off must have two digits.
QString personnel::balanceYear(const QString &xDate, const QString &xCutOff)
{
    if (xCutOff > u"01"_s && xDate.mid(6, 2) >= xCutOff && xDate.mid(4, 2) == u"12"_s)
        return YmdAdd(xDate, u"Y"_s, 1).left(4);
    return xDate.left(4);
}

// Minutes become a fraction of an hour rounded to two places: 0830 gives 8.5 and 0740 gives 7.67.
// Blank text gives 0, which UpdateForPALI15 takes as a sign to skip the conversion.
double personnel::shiftHours(const QString &xTime)
{
    return xTime.left(2).toDouble() + RoundDec(2, xTime.mid(2, 2).toDouble() / 60);
}

bool TUpdatePALTK::post(plat::db::Query &xQrySource)
{
    if (IsTxn(u"TXNPALI12"_s))
        return UpdateForPALI12(xQrySource);
    if (IsTxn(u"TXNPALI15"_s))
        return UpdateForPALI15(xQrySource);
    return true;
}

bool TUpdatePALTK::UpdateForPALI12(plat::db::Query &xQrySource)
{
    auto src = [&xQrySource](const char16_t *xColumn) {
        return lineUpdaters::text(xQrySource, QString::fromUtf16(xColumn)).trimmed();
    };
    StartMsg(u"PALTK"_s, src(u"TF001") + u' ' + src(u"TF002") + u' ' + src(u"TF003"));
    Sign = Action == u"A"_s ? 1 : -1;
    try {
        QString counted, earned, cutOff;
        if (lineUpdaters::open(*this, Query1, { u"select MA007,MA010,MA012 from $$PALMA "_s }, {})) {
            counted = lineUpdaters::text(Query1, u"MA007"_s).trimmed();
            earned = lineUpdaters::text(Query1, u"MA010"_s).trimmed();
            cutOff = lineUpdaters::text(Query1, u"MA012"_s).trimmed();
        }
        const QString type = src(u"TF004");
        const double quantity = lineUpdaters::number(xQrySource, u"TF008"_s);
        // TK004 moves by TF015 when TF009 is 2, otherwise by TF008; TK006 uses TF008 in both
        // cases.
        const double days = src(u"TF009") == u"2"_s ? lineUpdaters::number(xQrySource, u"TF015"_s) : quantity;
        const lineUpdaters::Values key { { u"TK001"_s, src(u"TF001") },
            { u"TK002"_s, personnel::balanceYear(src(u"TF002"), cutOff) } };
        if (lineUpdaters::open(*this, Query1, { kYearSelect, kYearKey }, key)) {
            double used = lineUpdaters::number(Query1, u"TK004"_s);
            // This test and the one for TK006 are independent, so a type set as both MA007 and
            // MA010 moves both totals. A type that is neither rewrites them unchanged with a new
            // FLAG.
            if (type == counted)
                used += Sign * days;
            double usedEarned = lineUpdaters::number(Query1, u"TK006"_s);
            if (type == earned)
                usedEarned += Sign * quantity;
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"Update $$PALTK set FLAG=:FLAG,TK004=:TK004,TK006=:TK006 "_s, kYearKey },
                lineUpdaters::Values {
                    { u"FLAG"_s, NewFlag }, { u"TK004"_s, used }, { u"TK006"_s, usedEarned } }
                    + key);
        } else if (Action == u"A"_s) {
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$PALTK (TK001 ,TK002 ,TK003 ,TK004 ,TK006, "_s + personnel::auditColumns(),
                    u" VALUES (:TK001 ,:TK002 ,0 ,:TK004 ,:TK006, "_s + personnel::auditParams() },
                lineUpdaters::Values { { u"TK004"_s, type == counted ? days : 0.0 },
                    { u"TK006"_s, type == earned ? quantity : 0.0 } }
                    + key + lineUpdaters::auditValues(*this));
        }
    } catch (const std::exception &e) {
        return FailLine(u"PALTK"_s, 173, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdatePALTK::UpdateForPALI15(plat::db::Query &xQrySource)
{
    const QString employee = lineUpdaters::text(xQrySource, u"TG001"_s).trimmed();
    const QString date = lineUpdaters::text(xQrySource, u"TG002"_s).trimmed();
    StartMsg(u"PALTK"_s, employee + u' ' + date);
    Sign = Action == u"A"_s ? 1 : -1;
    try {
        // The join yields a row when PALMC has the leave type named in MA010. Without one the slip
        // ends as success, with PALTK untouched and Msg[0] not cleared.
        if (!lineUpdaters::open(*this, Query1,
                { u" Select MC004,MA013  "_s,
                    u" from $$PALMC PALMC INNER JOIN $$PALMA PALMA ON MC001=MA010 "_s },
                {}))
            return true;
        const bool inHours = lineUpdaters::text(Query1, u"MC004"_s).trimmed() == u"2"_s;
        const QString cutOff = lineUpdaters::text(Query1, u"MA013"_s).trimmed();
        double hours = 0;
        if (lineUpdaters::open(*this, Query1,
                { u"Select MK012 from $$PALMK  PALMK "_s, u"WHERE MK001=:MK001"_s },
                { { u"MK001"_s, lineUpdaters::text(xQrySource, u"TG003"_s).trimmed() } })) {
            hours = personnel::shiftHours(lineUpdaters::text(Query1, u"MK012"_s));
        }
        // Testing for 0 hours keeps the divisions below from dividing by zero. Overtime is then
        // added as it stands, as it also is when MC004 is 2.
        const bool unconverted = inHours || hours == 0;
        const double overtime = Sign * lineUpdaters::number(xQrySource, u"TG017"_s);
        const lineUpdaters::Values key { { u"TK001"_s, employee },
            { u"TK002"_s, personnel::balanceYear(date, cutOff) } };
        if (lineUpdaters::open(*this, Query1, { kYearSelect, kYearKey }, key)) {
            const double earned = lineUpdaters::number(Query1, u"TK005"_s);
            // The stored days go back to hours, the overtime is added and the sum becomes days
            // again. With 2 days, an 8-hour shift and 4 hours of overtime, (16 + 4) / 8 gives 2.5;
            // reversal gives (20 - 4) / 8, again 2.
            const double total
                = unconverted ? earned + overtime : RoundDec(2, (earned * hours + overtime) / hours);
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2, { u"Update $$PALTK set FLAG=:FLAG,TK005=:TK005 "_s, kYearKey },
                lineUpdaters::Values { { u"FLAG"_s, NewFlag }, { u"TK005"_s, total } } + key);
        } else if (Action == u"A"_s) {
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$PALTK (TK001 ,TK002 ,TK003 ,TK005, "_s + personnel::auditColumns(),
                    u" VALUES (:TK001 ,:TK002 ,0 ,:TK005, "_s + personnel::auditParams() },
                lineUpdaters::Values {
                    { u"TK005"_s, unconverted ? overtime : RoundDec(2, overtime / hours) } }
                    + key + lineUpdaters::auditValues(*this));
        }
    } catch (const std::exception &e) {
        return FailLine(u"PALTK"_s, 321, e);
    }
    Msg[0].clear();
    return true;
}
