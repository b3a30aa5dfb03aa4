#include "platform/DelphiText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPTJ::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACRI02"_s))
        result = UpdateFromReceivableBill(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateCOPTJ::UpdateFromReceivableBill(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"COPTJ"_s,
            lineUpdaters::text(xQrySource, u"TB001"_s) + u' ' + lineUpdaters::text(xQrySource, u"TB002"_s)
                + u' ' + lineUpdaters::text(xQrySource, u"TB003"_s));
        const QString type = lineUpdaters::text(xQrySource, u"TB005"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TB006"_s);
        const QString line = lineUpdaters::text(xQrySource, u"TB007"_s);
        const bool wholeDocument = plat::trim(line).isEmpty();
        QStringList select { u"select * from $$COPTJ "_s, u" where TJ001=:TJ001 and TJ002=:TJ002  "_s };
        lineUpdaters::Values keys { { u"TJ001"_s, type }, { u"TJ002"_s, code } };
        if (!wholeDocument) {
            select << u" and TJ003=:TJ003"_s;
            keys.append({ u"TJ003"_s, line });
        }
        // The note on the bill line when the return cannot be billed.
        auto note = [&](const QString &xNote) {
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ACRTB SET TB011=:TB011 "_s,
                    u"  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
                { { u"TB011"_s, xNote }, { u"TB001"_s, lineUpdaters::text(xQrySource, u"TB001"_s) },
                    { u"TB002"_s, lineUpdaters::text(xQrySource, u"TB002"_s) },
                    { u"TB003"_s, lineUpdaters::text(xQrySource, u"TB003"_s) } });
            Msg[0].clear();
            return true;
        };
        if (!lineUpdaters::open(*this, Query1, select, keys))
            return note(u"無此憑證"_s);
        const bool confirm = Action == u"A"_s;
        if (confirm) {
            bool billed = false, unconfirmed = false;
            if (wholeDocument) {
                billed = lineUpdaters::open(*this, Query2,
                    { u"select * from $$COPTJ where TJ001=:TJ001 and TJ002=:TJ002 and TJ024='Y' "_s }, keys);
                unconfirmed = lineUpdaters::open(*this, Query2,
                    { u"select * from $$COPTJ where TJ001=:TJ001 and TJ002=:TJ002 and TJ021<>'Y' "_s }, keys);
            } else {
                billed = lineUpdaters::text(Query1, u"TJ024"_s) == u"Y"_s;
                unconfirmed = lineUpdaters::text(Query1, u"TJ021"_s) != u"Y"_s;
            }
            if (billed)
                return note(u"重覆結帳"_s);
            if (unconfirmed)
                return note(u"憑證未確認"_s);
        }
        // Un-confirming clears every line the bill line names, whichever bill marked it.
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$COPTJ SET TJ024=:TJ024,TJ025=:TJ025,TJ026=:TJ026,TJ027=:TJ027,FLAG=:FLAG "_s,
                    u"  WHERE TJ001=:TJ001 AND TJ002=:TJ002 AND TJ003=:TJ003 "_s },
                { { u"TJ024"_s, confirm ? u"Y"_s : u"N"_s },
                    { u"TJ025"_s, confirm ? lineUpdaters::text(xQrySource, u"TB001"_s) : QString() },
                    { u"TJ026"_s, confirm ? lineUpdaters::text(xQrySource, u"TB002"_s) : QString() },
                    { u"TJ027"_s, confirm ? lineUpdaters::text(xQrySource, u"TB003"_s) : QString() },
                    { u"FLAG"_s, NewFlag }, { u"TJ001"_s, Query1.fieldByName(u"TJ001"_s).value() },
                    { u"TJ002"_s, Query1.fieldByName(u"TJ002"_s).value() },
                    { u"TJ003"_s, Query1.fieldByName(u"TJ003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTJ"_s, 197, e);
    }
}
