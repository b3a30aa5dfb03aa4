#include "platform/DelphiText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdatePURTJ::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACPI02"_s))
        result = UpdateForPayableBill(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdatePURTJ::UpdateForPayableBill(plat::db::Query &xQrySource)
{
    try {
        const QString billType = lineUpdaters::text(xQrySource, u"TB001"_s);
        const QString billCode = lineUpdaters::text(xQrySource, u"TB002"_s);
        const QString billLine = lineUpdaters::text(xQrySource, u"TB003"_s);
        StartMsg(u"PURTJ"_s, billType + u' ' + billCode + u' ' + billLine);
        const QString line = lineUpdaters::text(xQrySource, u"TB007"_s);
        const bool wholeReturn = plat::trim(line).isEmpty();
        QStringList select { u"select * from $$PURTJ "_s, u" where TJ001=:TJ001 and TJ002=:TJ002  "_s };
        lineUpdaters::Values keys { { u"TJ001"_s, lineUpdaters::text(xQrySource, u"TB005"_s) },
            { u"TJ002"_s, lineUpdaters::text(xQrySource, u"TB006"_s) } };
        if (!wholeReturn) {
            select << u" and TJ003=:TJ003"_s;
            keys.append({ u"TJ003"_s, line });
        }
        // The note on the bill line when the return cannot be billed.
        auto note = [&](const QString &xNote) {
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ACPTB SET TB011=:TB011 "_s,
                    u"  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
                { { u"TB011"_s, xNote }, { u"TB001"_s, billType }, { u"TB002"_s, billCode },
                    { u"TB003"_s, billLine } });
            Msg[0].clear();
            return true;
        };
        if (!lineUpdaters::open(*this, Query1, select, keys))
            return note(u"無此憑證"_s);
        const bool confirm = Action == u"A"_s;
        if (confirm) {
            bool billed = false, unconfirmed = false;
            if (wholeReturn) {
                billed = lineUpdaters::open(*this, Query2,
                    { u"select * from $$PURTJ where TJ001=:TJ001 and TJ002=:TJ002 and TJ021='Y' "_s }, keys);
                unconfirmed = lineUpdaters::open(*this, Query2,
                    { u"select * from $$PURTJ where TJ001=:TJ001 and TJ002=:TJ002 and TJ020<>'Y' "_s }, keys);
            } else {
                billed = lineUpdaters::text(Query1, u"TJ021"_s) == u"Y"_s;
                unconfirmed = lineUpdaters::text(Query1, u"TJ020"_s) != u"Y"_s;
            }
            if (billed)
                return note(u"重覆結帳"_s);
            if (unconfirmed)
                return note(u"憑證未確認"_s);
        }
        // An un-confirm clears every line the bill line names, whichever bill set it.
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$PURTJ SET TJ021=:TJ021,TJ025=:TJ025,TJ026=:TJ026,TJ027=:TJ027,FLAG=:FLAG "_s,
                    u"  WHERE TJ001=:TJ001 AND TJ002=:TJ002 AND TJ003=:TJ003 "_s },
                { { u"TJ021"_s, confirm ? u"Y"_s : u"N"_s }, { u"TJ025"_s, confirm ? billType : QString() },
                    { u"TJ026"_s, confirm ? billCode : QString() },
                    { u"TJ027"_s, confirm ? billLine : QString() }, { u"FLAG"_s, NewFlag },
                    { u"TJ001"_s, Query1.fieldByName(u"TJ001"_s).value() },
                    { u"TJ002"_s, Query1.fieldByName(u"TJ002"_s).value() },
                    { u"TJ003"_s, Query1.fieldByName(u"TJ003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // A failed write fails the bill line, so no bill is confirmed with part of its return marked.
        return FailLine(u"PURTJ"_s, 197, e);
    }
}
