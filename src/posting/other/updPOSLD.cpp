/*
 * Posts the points a TXNPOSPI35 document takes from a member into the POSLD ledger, and refreshes
 * the member's POSMF record afterwards. Confirm and cancel share one path: hold the member, delete
 * the document's ledger rows, insert a new row only on confirm, then update the member. Other
 * transaction codes succeed without a write.
 */
#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/other/PettyCashUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePOSLD::post(plat::db::Query &xQrySource)
{
    if (IsTxn(u"TXNPOSPI35"_s))
        return UpdateForPOSPI35(xQrySource);
    return true;
}

bool TUpdatePOSLD::UpdateForPOSPI35(plat::db::Query &xQrySource)
{
    auto src = [&xQrySource](const char16_t *xColumn) {
        return lineUpdaters::text(xQrySource, QString::fromUtf16(xColumn));
    };
    // A ledger statement that failed fails the step: its text from the SQL runner.
    const auto check = [](bool xDone) {
        if (!xDone)
            throw plat::Error(Glb ? Glb->runSqlError : QString());
    };
    try {
        const QString type = src(u"TL001"), code = src(u"TL002");
        StartMsg(u"POSTL"_s, type + u' ' + code);
        if (!DataModule)
            throw plat::Error(u"No data module handed to the ledger"_s);
        const QString member = src(u"TL004"), date = src(u"TL003");
        // The member's balance and next line are read with the member held.
        lineUpdaters::exec(*this, Query2, { u"UPDATE $$POSMF SET VIPNO=VIPNO WHERE VIPNO=:VIPNO "_s },
            { { u"VIPNO"_s, member } });
        // Runs for confirm as well, and before the balance and line number are read, so posting a
        // document again replaces its row instead of adding a second one.
        SQLSelect = u" DELETE POSLD WHERE LD001=:LD001 AND LD002=:LD002 "_s;
        check(DataModule->PrepareSQL(&Query1, SQLSelect, false)
            && DataModule->RunSQL(&Query1, QVariantList { type, code }, 0, false));
        if (Action == u"A"_s) {
            int balance = 0;
            check(DataModule->GetPOSLD012(Query1, member, date, u"ZZ"_s, balance));
            QString line;
            check(DataModule->GetPOSLD003(Query1, member, date, line));
            // TL008 is turned negative: with 120 and a balance of 500, points is -120 and the row
            // holds 500 before and 380 after.
            const int points = -xQrySource.fieldByName(u"TL008"_s).asInteger();
            check(DataModule->DoInsertPOSLD(Query1,
                QVariantList { type, code, line, date, -2, points, u" 扣抵紅利點數 "_s, src(u"TL013"), date,
                    u"N"_s, balance, balance + points, QString(), member, points }));
        }
        // Comes last, and on cancel too, so that it follows the changes to the ledger.
        check(DataModule->UpdatePOSMF003(Query1, member));
    } catch (const std::exception &e) {
        return FailLine(u"POSLD"_s, 35652, e);
    }
    Msg[0].clear();
    return true;
}
