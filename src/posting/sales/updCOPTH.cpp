/*
 * Maintains delivery lines in COPTH for four transactions. A closing bill marks lines as billed or
 * clears the mark, a return moves the returned totals, an invoice change copies a line to a new
 * document and voids the old one, and a delivery needs no write here. update() chooses the handler
 * after BeginUpdate() has set the shared state. The columns tie the handlers together: the copy
 * made by an invoice change starts unconfirmed and unbilled, and the closing bill tests exactly
 * those two marks.
 */
#include "core/Global.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPTH::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // Also the answer for a transaction code that none of the branches knows.
    bool result = true;
    if (IsTxn(u"TXNACRI02"_s))
        result = UpdateFromClosingBill(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    else if (IsTxn(u"TXNACRI06"_s))
        result = UpdateFromInvoiceChange(xQrySource);
    else if (IsTxn(u"TXNCOPI09"_s))
        result = UpdateFromReturn(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Only names the line in the message and reports success; COPTH is neither read nor written.
bool TUpdateCOPTH::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    // The delivery's own lines are written by its engine.
    StartMsg(u"COPTH"_s,
        lineUpdaters::text(xQrySource, u"TH001"_s) + u' ' + lineUpdaters::text(xQrySource, u"TH002"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TH003"_s));
    return true;
}

// Marks or clears the delivery lines that a bill line refers to through TB005 to TB007. A bill
// line may name one delivery line or a whole delivery. For action A, lines already billed or not
// yet confirmed stop the marking and leave a note on the bill line instead.
bool TUpdateCOPTH::UpdateFromClosingBill(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTH"_s,
        lineUpdaters::text(xQrySource, u"TB001"_s) + u' ' + lineUpdaters::text(xQrySource, u"TB002"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TB003"_s));
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TB005"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TB006"_s);
        const QString line = lineUpdaters::text(xQrySource, u"TB007"_s);
        // A blank line number means the whole delivery.
        const bool wholeDocument = plat::trim(line).isEmpty();
        QStringList select { u"select * from $$COPTH "_s, u" where TH001=:TH001 and TH002=:TH002  "_s };
        lineUpdaters::Values keys { { u"TH001"_s, type }, { u"TH002"_s, code } };
        // The SQL and the key list grow together, so the number of placeholders always matches the
        // number of values.
        if (!wholeDocument) {
            select << u" and TH003=:TH003"_s;
            keys.append({ u"TH003"_s, line });
        }
        // Query1 stays open on these rows until the loop at the end, so the checks and updates in
        // between use Query2.
        const bool found = lineUpdaters::open(*this, Query1, select, keys);
        // With no matching row there is normally nothing to do and the call succeeds. QELSO goes
        // on: when confirming a single line it ends in the unconfirmed note, while for a whole
        // delivery both checks find nothing and the loop has no rows.
        if (!found && Glb->CustomID != u"QELSO"_s) {
            Msg[0].clear();
            return true;
        }
        const bool confirm = Action == u"A"_s;
        if (confirm) {
            bool duplicate = false, unconfirmed = false;
            if (wholeDocument) {
                const lineUpdaters::Values document { { u"TH001"_s, type }, { u"TH002"_s, code } };
                // One billed line is enough to refuse the whole delivery: if one of three lines
                // has TH026='Y', none of the three is marked.
                duplicate = lineUpdaters::open(*this, Query2,
                    { u"select * from $$COPTH where TH001=:TH001 and TH002=:TH002 and TH026='Y' "_s },
                    document);
                // Query2 can be reused because the first answer is already held in duplicate.
                // Voided lines, with TH020='V', also match this test.
                unconfirmed = lineUpdaters::open(*this, Query2,
                    { u"select * from $$COPTH where TH001=:TH001 and TH002=:TH002 and TH020<>'Y' "_s },
                    document);
            } else {
                // Without a row (QELSO) the line counts as not confirmed.
                duplicate = found && lineUpdaters::text(Query1, u"TH026"_s) == u"Y"_s;
                unconfirmed = !found || lineUpdaters::text(Query1, u"TH020"_s) != u"Y"_s;
            }
            // When both apply, the note about double billing wins.
            if (duplicate || unconfirmed) {
                const QString note = duplicate ? u"重覆結帳"_s : u"憑證未確認"_s;
                // The note goes on the bill line itself, in TB011 of ACRTB, and the delivery lines
                // stay untouched.
                lineUpdaters::exec(*this, Query2,
                    { u"UPDATE $$ACRTB SET TB011=:TB011 "_s,
                        u"  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
                    { { u"TB011"_s, note }, { u"TB001"_s, lineUpdaters::text(xQrySource, u"TB001"_s) },
                        { u"TB002"_s, lineUpdaters::text(xQrySource, u"TB002"_s) },
                        { u"TB003"_s, lineUpdaters::text(xQrySource, u"TB003"_s) } });
                plat::showText(note);
                Msg[0].clear();
                // Reported as success, so the refusal shows only in the note and the text on
                // screen.
                return true;
            }
        }
        // Un-confirming clears every line the bill line names, whichever bill marked it.
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            // Each row has its own FLAG, so the next value is worked out again for every line.
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            // Running this on Query1 would replace the result set that the loop is walking
            // through. TH027 to TH029 point back to the bill line when confirming and are emptied
            // otherwise.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$COPTH SET TH026=:TH026,TH027=:TH027,TH028=:TH028,TH029=:TH029,FLAG=:FLAG "_s,
                    u"  WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s },
                { { u"TH026"_s, confirm ? u"Y"_s : u"N"_s },
                    { u"TH027"_s, confirm ? lineUpdaters::text(xQrySource, u"TB001"_s) : QString() },
                    { u"TH028"_s, confirm ? lineUpdaters::text(xQrySource, u"TB002"_s) : QString() },
                    { u"TH029"_s, confirm ? lineUpdaters::text(xQrySource, u"TB003"_s) : QString() },
                    { u"FLAG"_s, NewFlag }, { u"TH001"_s, Query1.fieldByName(u"TH001"_s).value() },
                    { u"TH002"_s, Query1.fieldByName(u"TH002"_s).value() },
                    { u"TH003"_s, Query1.fieldByName(u"TH003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTH"_s, 207, e);
    }
}

// Adds a return line to the return totals of the delivery line it names in TJ015 to TJ017, or
// takes it off again. If that delivery line does not exist, nothing is written and the call
// succeeds.
bool TUpdateCOPTH::UpdateFromReturn(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTH"_s,
        lineUpdaters::text(xQrySource, u"TJ015"_s) + u' ' + lineUpdaters::text(xQrySource, u"TJ016"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TJ017"_s));
    // The totals here count what came back, so posting a return raises them; the same return
    // lowers TD033 on the order line.
    Sign = Action == u"A"_s ? 1 : -1;
    try {
        // Used twice: to find the row and, appended to values, as the WHERE key of the UPDATE.
        const lineUpdaters::Values key { { u"TH001"_s, lineUpdaters::text(xQrySource, u"TJ015"_s) },
            { u"TH002"_s, lineUpdaters::text(xQrySource, u"TJ016"_s) },
            { u"TH003"_s, lineUpdaters::text(xQrySource, u"TJ017"_s) } };
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$COPTH"_s, u" where TH001=:TH001 and TH002=:TH002 and TH003=:TH003"_s },
                key)) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            // TH043 is stored as handed over in entry 1 of the list, not added to the old value.
            lineUpdaters::Values values { { u"TH043"_s, FOtherVar.toList().value(1).toDouble() } };
            // The five return totals move by the return line's quantities.
            const char16_t *moved[][2] = { { u"TH044", u"TJ035" }, { u"TH045", u"TJ031" },
                { u"TH046", u"TJ032" }, { u"TH047", u"TJ033" }, { u"TH048", u"TJ034" } };
            // With TH044=3 and TJ035=2, action A gives 5 and the reverse gives 1.
            for (const auto &[total, quantity] : moved) {
                const QString column = QString::fromUtf16(total);
                values.append({ column,
                    lineUpdaters::number(Query1, column)
                        + Sign * lineUpdaters::number(xQrySource, QString::fromUtf16(quantity)) });
            }
            values.append({ u"FLAG"_s, NewFlag });
            values.append(key);
            // The column names in moved double as placeholder names, so a pair added there needs
            // its place in this statement too.
            lineUpdaters::exec(*this, Query1,
                { u" update $$COPTH set TH043=:TH043,TH044=:TH044,"_s,
                    u" TH045=:TH045,TH046=:TH046,TH047=:TH047,TH048=:TH048,FLAG=:FLAG "_s,
                    u" where TH001=:TH001 and TH002=:TH002 and TH003=:TH003"_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTH"_s, 448, e);
    }
}

// xQrySource is the old delivery line. The copy keeps its type and takes the new number and line
// number from FOtherVar.
bool TUpdateCOPTH::UpdateFromInvoiceChange(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTH"_s,
        lineUpdaters::text(xQrySource, u"TH001"_s) + u' ' + lineUpdaters::text(xQrySource, u"TH002"_s) + u' '
            + lineUpdaters::text(xQrySource, u"TH003"_s));
    try {
        const QVariantList other = FOtherVar.toList();
        // The line number is padded to at least four digits, so 7 becomes 0007; a fraction is cut
        // off by the cast to int.
        lineUpdaters::Values values { { u"TH001"_s, lineUpdaters::text(xQrySource, u"TH001"_s) },
            { u"TH002"_s, other.value(1).toString() },
            { u"TH003"_s, QString::asprintf("%.4d", int(other.value(2).toDouble())) } };
        // The copy's own columns, as numbers or as texts.
        const QStringList numbers { u"TH008"_s, u"TH010"_s, u"TH012"_s, u"TH013"_s, u"TH024"_s, u"TH025"_s,
            u"TH039"_s, u"TH040"_s };
        // Builds the names of the columns to carry over: TH004 to TH019, TH024, TH025, TH030 to
        // TH034 and TH039 to TH041. The padding turns 4 into TH004.
        QStringList copied;
        for (int n = 4; n <= 19; ++n)
            copied << u"TH%1"_s.arg(n, 3, 10, QChar(u'0'));
        copied << u"TH024"_s << u"TH025"_s;
        for (int n = 30; n <= 34; ++n)
            copied << u"TH%1"_s.arg(n, 3, 10, QChar(u'0'));
        copied << u"TH039"_s << u"TH040"_s << u"TH041"_s;
        for (const QString &column : copied)
            values.append({ column,
                numbers.contains(column) ? QVariant(lineUpdaters::number(xQrySource, column))
                                         : QVariant(lineUpdaters::text(xQrySource, column)) });
        // With TH020 at N the copy counts as unconfirmed in UpdateFromClosingBill() until it is
        // set to Y, and no bill is linked to it.
        values << std::pair { u"TH020"_s, QVariant(u"N"_s) } << std::pair { u"TH021"_s, QVariant(u"N"_s) }
               << std::pair { u"TH026"_s, QVariant(u"N"_s) } << std::pair { u"TH027"_s, QVariant(QString()) }
               << std::pair { u"TH028"_s, QVariant(QString()) }
               << std::pair { u"TH029"_s, QVariant(QString()) };
        // Entries 3 to 6 of the list fill TH035 to TH038 in that order, so these four are not
        // copied from the old line.
        for (int i = 0; i < 4; ++i)
            values.append({ u"TH%1"_s.arg(35 + i, 3, 10, QChar(u'0')), other.value(3 + i).toDouble() });
        values << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
               << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
               << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
               << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
        // The return totals TH043 to TH048 are not named here, so the copy does not inherit them.
        // The old line is voided only after this succeeds, since an exception skips the rest.
        lineUpdaters::exec(*this, Query1,
            { u" INSERT INTO $$COPTH (TH001 ,TH002 ,TH003 ,TH004 ,TH005,TH006 ,TH007,TH008 ,TH009 ,TH010,TH011 , "_s,
                u" TH012 ,TH013 ,TH014 ,TH015,TH016 ,TH017 ,TH018 ,TH019,TH020,TH021,TH024,TH025, "_s,
                u" TH026 ,TH027,TH028,TH029,TH030,TH031,TH032,TH033,TH034,TH035,TH036,TH037,TH038,TH039,TH040,TH041, "_s,
                u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u" VALUES (:TH001 ,:TH002 ,:TH003 ,:TH004 ,:TH005,:TH006 ,:TH007,:TH008 ,:TH009 ,:TH010,:TH011 , "_s,
                u" :TH012 ,:TH013 ,:TH014 ,:TH015,:TH016 ,:TH017 ,:TH018 ,:TH019,:TH020,:TH021,:TH024,:TH025, "_s,
                u" :TH026 "
                u",:TH027,:TH028,:TH029,:TH030,:TH031,:TH032,:TH033,:TH034,:TH035,:TH036,:TH037,:TH038,:"
                u"TH039,"
                u":TH040,:TH041, "_s,
                u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 )"_s },
            values);
        // The old line is voided.
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$COPTH SET TH020='V' "_s,
                u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s },
            { { u"TH001"_s, lineUpdaters::text(xQrySource, u"TH001"_s) },
                { u"TH002"_s, lineUpdaters::text(xQrySource, u"TH002"_s) },
                { u"TH003"_s, lineUpdaters::text(xQrySource, u"TH003"_s) } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTH"_s, 350, e);
    }
}
