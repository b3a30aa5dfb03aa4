/*
 * Rebuilds the totals of a receipt header (PURTG) from its lines (PURTH), after a receipt or after
 * an inspection. Each path finds the currency's decimals, sums the lines on Query1 and writes the
 * header through Query2. The totals are summed afresh, not adjusted, so the lines must have their
 * final values before this runs. For TXNQMSI07 that means after TUpdatePURTH, which writes the
 * quantities and amounts summed here. The third entry of xOtherVar is a mode that decides how
 * quantities are summed and whether TG040 is filled.
 */
#include "core/NumberUtils.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePURTG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNPURI13"_s))
        result = UpdateFromReceipt(xQrySource);
    else if (IsTxn(u"TXNQMSI07"_s))
        result = UpdateFromInspection(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Returns MF004 of the first row as a number, or 2 when the select finds no row. Text that is
// blank or not a number gives 0, since toInt fails to 0.
int TUpdatePURTG::decimals(const QStringList &xSelect, const lineUpdaters::Values &xValues)
{
    const QString digits = lineUpdaters::open(*this, Query1, xSelect, xValues)
        ? lineUpdaters::text(Query1, u"MF004"_s)
        : u"2"_s;
    // Query1 is released here because the caller opens the line totals on it next; the digits are
    // already held as text.
    Query1.close();
    return digits.trimmed().toInt();
}

// Runs for the receipt itself, whose row supplies both the key and the currency TG007.
bool TUpdatePURTG::UpdateFromReceipt(plat::db::Query &xQrySource)
{
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TG001"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TG002"_s);
        StartMsg(u"PURTG"_s, type + u' ' + code);
        // A list with fewer than three entries gives an empty mode, which is treated like any mode
        // other than 1 or 3.
        const QString mode = FOtherVar.toList().value(2).toString();
        // This lookup borrows Query1, so it has to finish before the totals are opened on it.
        const int digits
            = lineUpdaters::currencyDigits(*this, Query1, lineUpdaters::text(xQrySource, u"TG007"_s));
        // Modes 1 and 3 sum TH015 with its decimals. Otherwise each line is cut to its whole part
        // before summing: two lines of 1.6 give 2, not 3.2.
        const bool plain = mode == u"1"_s || mode == u"3"_s;
        QStringList select;
        if (plain)
            select
                << u"select SUM(TH024) AS TH024,SUM(TH015) AS TH015,SUM(TH019) AS TH019,SUM(TH020) AS TH020,"
                   u"SUM(TH045) AS TG028,SUM(TH046) AS TG019,SUM(TH047) AS TG031,SUM(TH048) AS TG032,"
                   u"SUM(TH052) AS TG041,SUM(TH050) AS TG040 from $$PURTH "_s;
        else if (SQLType == dtMSSQL)
            // Only the whole part of a quantity counts.
            select << u"select SUM(TH024) AS TH024,SUM(CONVERT(INT,TH015)) AS TH015,SUM(TH019) AS TH019,"
                      u"SUM(TH020) AS TH020,SUM(TH045) AS TG028,SUM(TH046) AS TG019,SUM(TH047) AS TG031,"
                      u"SUM(TH048) AS TG032,SUM(TH052) AS TG041 from $$PURTH "_s;
        select << u" where TH001=:TH001 and TH002=:TH002 "_s;
        // A SUM without GROUP BY returns one row even when no line matches, with nulls as its
        // totals.
        if (lineUpdaters::open(*this, Query1, select, { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
            // Some sums carry the header column's name as alias, while others keep the line's
            // name. TH019 goes to TG017, TH020 to TG018, TH024 to TG020 and TH015 to TG026.
            auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
            // Only TG017, TG018 and TG020 are rounded to the currency's digits; the other sums are
            // written as they are. TG040 is read in mode 3 alone, because the whole-part select
            // has no such column, and is set to 0 in other modes.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$PURTG SET TG017=:TG017,TG018=:TG018,TG028=:TG028,TG019=:TG019, "_s,
                    u"  TG020=:TG020,TG026=:TG026,TG031=:TG031,TG032=:TG032,TG041=:TG041 "_s,
                    u"  ,TG040=:TG040 "_s, u" where TG001=:TG001 and TG002=:TG002 "_s },
                { { u"TG017"_s, RoundDec(digits, sum(u"TH019"_s)) },
                    { u"TG018"_s, RoundDec(digits, sum(u"TH020"_s)) }, { u"TG028"_s, sum(u"TG028"_s) },
                    { u"TG019"_s, sum(u"TG019"_s) }, { u"TG020"_s, RoundDec(digits, sum(u"TH024"_s)) },
                    { u"TG026"_s, sum(u"TH015"_s) }, { u"TG031"_s, sum(u"TG031"_s) },
                    { u"TG032"_s, sum(u"TG032"_s) }, { u"TG041"_s, sum(u"TG041"_s) },
                    { u"TG040"_s, mode == u"3"_s ? sum(u"TG040"_s) : 0.0 }, { u"TG001"_s, type },
                    { u"TG002"_s, code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURTG"_s, 158, e);
    }
}

// The source here is the inspection, whose TA001 and TA002 are the receipt's key. TG020 and TG041
// are left as they are.
bool TUpdatePURTG::UpdateFromInspection(plat::db::Query &xQrySource)
{
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TA001"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TA002"_s);
        StartMsg(u"PURTG"_s, type + u' ' + code);
        const QString mode = FOtherVar.toList().value(2).toString();
        // The inspection row is not asked for a currency, so the decimals are found by joining the
        // header's TG007 to CMSMF. No match means 2 digits.
        const int digits = decimals(
            { u"select MF004,TG007,TG010 from $$CMSMF,$$PURTG WHERE MF001=TG007 AND TG001=:TG001 and TG002=:TG002"_s },
            { { u"TG001"_s, type }, { u"TG002"_s, code } });
        QStringList select;
        // Same choice as for a receipt: modes 1 and 3 keep decimals, and just this select offers
        // TG040, which mode 3 needs below.
        if (mode == u"1"_s || mode == u"3"_s)
            select
                << u" select SUM(TH015) AS TH015,SUM(TH019) AS TH019,SUM(TH020) AS TH020,SUM(TH046) AS TG019,"
                   u"  SUM(TH045) AS TG028,SUM(TH047) AS TG031,SUM(TH048) AS TG032 ,SUM(TH050) AS TG040  "
                   u"from $$PURTH "_s;
        else if (SQLType == dtMSSQL)
            select << u"select SUM(CONVERT(INT,TH015)) AS TH015,SUM(TH019) AS TH019,SUM(TH020) AS TH020,"
                      u"SUM(TH046) AS TG019,SUM(TH045) AS TG028,SUM(TH047) AS TG031,SUM(TH048) AS TG032 "
                      u"from $$PURTH "_s;
        select << u" where TH001=:TH001 and TH002=:TH002 "_s;
        if (lineUpdaters::open(*this, Query1, select, { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
            auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
            // FLAG wraps after 999 as every other write does; numeric(3,0) holds no 1000.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$PURTG SET TG017=:TG017,TG018=:TG018,TG028=:TG028,TG019=:TG019,TG031=:TG031,"
                  u"TG032=:TG032, "_s,
                    u"  TG026=:TG026,TG040=:TG040,FLAG=CASE WHEN FLAG>=999 THEN 1 ELSE FLAG+1 END "_s,
                    u" where TG001=:TG001 and TG002=:TG002 "_s },
                { { u"TG017"_s, RoundDec(digits, sum(u"TH019"_s)) },
                    { u"TG018"_s, RoundDec(digits, sum(u"TH020"_s)) }, { u"TG028"_s, sum(u"TG028"_s) },
                    { u"TG019"_s, sum(u"TG019"_s) }, { u"TG031"_s, sum(u"TG031"_s) },
                    { u"TG032"_s, sum(u"TG032"_s) }, { u"TG026"_s, sum(u"TH015"_s) },
                    { u"TG040"_s, mode == u"3"_s ? sum(u"TG040"_s) : 0.0 }, { u"TG001"_s, type },
                    { u"TG002"_s, code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURTG"_s, 287, e);
    }
}
