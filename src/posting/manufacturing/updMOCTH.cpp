/*
 * Recomputes the totals of a MOCTH header from its MOCTI lines. update picks the branch by
 * transaction, and a transaction it does not match changes nothing here and still passes true to
 * finish. Both branches run the sums on Query1 and then write them through Query2 to the header
 * with the same type and code. They add up what MOCTI holds at that moment, so line changes must
 * be in the table before this runs. Success clears Msg[0], while a standard exception ends in
 * FailLine.
 */
#include "core/NumberUtils.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateMOCTH::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNMOCI11"_s))
        result = doMOCI11(xQrySource);
    else if (IsTxn(u"TXNQMSI08"_s))
        result = doQMSI08(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateMOCTH::doMOCI11(plat::db::Query &xQrySource)
{
    StartMsg(u"MOCTH"_s, manufacturing::keyText(xQrySource, { u"TH001"_s, u"TH002"_s }));
    try {
        // The currency lookup is given Query1 too, so it has to come before the open below, which
        // leaves the sums there for reading.
        const int digits
            = lineUpdaters::currencyDigits(*this, Query1, lineUpdaters::text(xQrySource, u"TH007"_s));
        const QString type = lineUpdaters::text(xQrySource, u"TI001"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TI002"_s);
        // Four aliases already carry header names, and not in running order: TI044 feeds TH027,
        // TI045 feeds TH020, TI046 feeds TH031 and TI047 feeds TH032.
        lineUpdaters::open(*this, Query1,
            { u"select SUM(TI025) AS TI025,SUM(TI026) AS TI026,SUM(TI027) AS TI027,SUM(TI019) AS TI019,"
              u"SUM(TI044) AS TH027,SUM(TI045) AS TH020,SUM(TI046) AS TH031,SUM(TI047) AS TH032 from $$MOCTI "_s,
                u" where TI001=:TI001 and TI002=:TI002 "_s },
            { { u"TI001"_s, type }, { u"TI002"_s, code } });
        auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
        // Three amounts, TH018, TH019 and TH021, are rounded to the currency's digits: with 2
        // digits, 10.126 is stored as 10.13. The other sums go in as they come.
        lineUpdaters::exec(*this, Query2,
            { u"UPDATE $$MOCTH SET TH018=:TH018,TH019=:TH019,TH020=:TH020,TH021=:TH021, "_s,
                u"  TH022=:TH022,TH027=:TH027,TH031=:TH031,TH032=:TH032 "_s,
                u" where TH001=:TH001 and TH002=:TH002 "_s },
            { { u"TH018"_s, RoundDec(digits, sum(u"TI025"_s)) },
                { u"TH019"_s, RoundDec(digits, sum(u"TI026"_s)) }, { u"TH020"_s, sum(u"TH020"_s) },
                { u"TH021"_s, RoundDec(digits, sum(u"TI027"_s)) }, { u"TH022"_s, sum(u"TI019"_s) },
                { u"TH027"_s, sum(u"TH027"_s) }, { u"TH031"_s, sum(u"TH031"_s) },
                { u"TH032"_s, sum(u"TH032"_s) }, { u"TH001"_s, type }, { u"TH002"_s, code } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTH"_s, 143, e);
    }
}

bool TUpdateMOCTH::doQMSI08(plat::db::Query &xQrySource)
{
    StartMsg(u"MOCTH"_s, manufacturing::keyText(xQrySource, { u"TD001"_s, u"TD002"_s }));
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TD001"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TD002"_s);
        lineUpdaters::open(*this, Query1,
            { u" select SUM(TI025) AS TI025,SUM(TI026) AS TI026,SUM(TI019) AS TI019,SUM(TI045) AS TH020,"
              u"SUM(TI044) AS TH027, SUM(TI046) AS TH031,SUM(TI047) AS TH032 ,SUM(TI017) AS TH034 from $$MOCTI "_s,
                u" where TI001=:TI001 and TI002=:TI002 "_s },
            { { u"TI001"_s, type }, { u"TI002"_s, code } });
        auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
        // Unlike doMOCI11, this stores the sums unrounded, leaves TH021 untouched and also fills
        // TH034 from the summed TI017.
        lineUpdaters::exec(*this, Query2,
            { u"UPDATE $$MOCTH SET TH018=:TH018,TH019=:TH019,TH020=:TH020,TH022=:TH022,TH031=:TH031,TH032=:TH032, "_s,
                u"  TH027=:TH027,TH034=:TH034 "_s, u" where TH001=:TH001 and TH002=:TH002 "_s },
            { { u"TH018"_s, sum(u"TI025"_s) }, { u"TH019"_s, sum(u"TI026"_s) },
                { u"TH020"_s, sum(u"TH020"_s) }, { u"TH022"_s, sum(u"TI019"_s) },
                { u"TH031"_s, sum(u"TH031"_s) }, { u"TH032"_s, sum(u"TH032"_s) },
                { u"TH027"_s, sum(u"TH027"_s) }, { u"TH034"_s, sum(u"TH034"_s) }, { u"TH001"_s, type },
                { u"TH002"_s, code } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTH"_s, 249, e);
    }
}
