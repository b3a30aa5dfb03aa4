/*
 * Keeps the $$ASTTC records and their $$ASTTD part rows in step with the document being posted: it
 * creates, refreshes, reopens or deletes them, or links them to a bill line. The transaction name
 * picks the handler, and Action "A" means confirm while anything else reverses. FValue carries the
 * record's key from doASTI02 to writePartRows and, through xValue, back to the caller, so it must
 * be filled before the part rows are written. Query1 and Query2 are reused for several statements,
 * so values still needed are copied out first.
 */
#include "data/dmBase.h"
#include "platform/TrimText.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateASTTC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    QVariant &xValue, const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // Starting with three empty strings means FValue[0] and FValue[1] can be indexed even when no
    // record is found, and a key from an earlier call does not leak into this one.
    FValue = QStringList { QString(), QString(), QString() };
    bool result = true;
    if (IsTxn(u"TXNASTI12"_s))
        result = doASTI12(xQrySource);
    else if (IsTxn(u"TXNASTI02"_s))
        result = doASTI02(xQrySource);
    else if (IsTxn(u"TXNACRI02"_s))
        result = doACRI02(xQrySource);
    else if (IsTxn(u"TXNACPI02"_s))
        result = doACPI02(xQrySource);
    // The key is handed back whatever result says, so a caller may receive it from a handler that
    // failed.
    xValue = QVariant(FValue);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Creates the record for one line of the source on confirm and deletes it on reversal. Confirming
// a line whose record already exists changes nothing, so repeating the confirm does not insert a
// second row.
bool TUpdateASTTC::doASTI12(plat::db::Query &xQrySource)
{
    StartMsg(u"ASTTC"_s, finance::keyOf(xQrySource, { u"TF001", u"TF002", u"TF003" }));
    try {
        // The same three values serve the lookup, the insert and the delete, which keeps all of
        // them on one row. Note that TF003 maps to TC004, not TC003.
        const lineUpdaters::Values key { { u"TC001"_s, lineUpdaters::text(xQrySource, u"TF001"_s) },
            { u"TC002"_s, lineUpdaters::text(xQrySource, u"TF002"_s) },
            { u"TC004"_s, lineUpdaters::text(xQrySource, u"TF003"_s) } };
        const bool found = lineUpdaters::open(*this, Query1,
            { u"select * from $$ASTTC"_s, u" where TC001=:TC001 and TC002=:TC002"_s,
                u"   and TC004=:TC004 "_s },
            key);
        if (Action == u"A"_s && !found) {
            lineUpdaters::Values values = key;
            // TE003 goes into both TC003 and TC027. TC027 keeps the original value, which doASTI02
            // copies back to TC003 when it reopens a record.
            values << std::pair { u"TC003"_s, QVariant(lineUpdaters::text(xQrySource, u"TE003"_s)) }
                   << std::pair { u"TC013"_s, QVariant(lineUpdaters::text(xQrySource, u"TF008"_s)) }
                   << std::pair { u"TC014"_s, QVariant(lineUpdaters::text(xQrySource, u"TE005"_s)) }
                   << std::pair { u"TC027"_s, QVariant(lineUpdaters::text(xQrySource, u"TE003"_s)) }
                   << std::pair { u"TC028"_s, QVariant(FCREATOR) };
            // Supplies the parameters that the insert names but that are not set above, such as
            // COMPANY and CREATE_DATE.
            values << lineUpdaters::auditValues(*this);
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$ASTTC (TC001,TC002,TC003,TC004,TC005,TC006,TC007,TC008,TC009,TC010,"_s,
                    u" TC011,TC012,TC013,TC014,TC015,TC016,TC017,TC018,TC019,TC020,TC021,TC022,TC025,"_s,
                    u" TC027,TC028,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                    u" VALUES (:TC001,:TC002,:TC003,:TC004,0,0,0,0,0,0,'','',:TC013,:TC014,'Y',0,'','','',"_s,
                    u" 0,0,0,'N',:TC027,:TC028,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
                values);
        } else if (Action != u"A"_s) {
            // The delete does not look at found; with no matching row it simply removes nothing.
            lineUpdaters::exec(*this, Query2,
                { u"DELETE $$ASTTC"_s, u" where TC001=:TC001 and TC002=:TC002"_s, u"   and TC004=:TC004 "_s },
                key);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTTC"_s, 153, e);
    }
}

// Confirming an asset writes its 'C0' record, inserted under a newly drawn number or refreshed if
// one exists, and then its part rows. The reversal deletes nothing: it sets the records and part
// rows back to 'N'.
bool TUpdateASTTC::doASTI02(plat::db::Query &xQrySource)
{
    const QString asset = lineUpdaters::text(xQrySource, u"MB001"_s);
    StartMsg(u"ASTTC;ASTTD"_s, asset);
    try {
        // The record type comes from this table, so without a row the handler stops before
        // anything is written.
        if (!lineUpdaters::open(*this, Query1, { u"select * from $$ASTME"_s }, {}))
            return false;
        // Copied out now because the next open reuses Query1 and replaces this row.
        const QString recordType = lineUpdaters::text(Query1, u"ME001"_s);
        // Records marked 'V' are left out, so an asset whose only 'C0' record is 'V' counts as
        // having none and gets a new one on confirm.
        const bool found = lineUpdaters::open(*this, Query1,
            { u"select * from $$ASTTC"_s, u" where TC004=:TC004 and TC014=:TC014 "_s, u" and TC015<>'V' "_s },
            { { u"TC004"_s, asset }, { u"TC014"_s, u"C0"_s } });
        // Both directions need this key: the confirm for the part rows, the reversal to find the
        // $$ASTTD rows to reopen.
        if (found)
            FValue = QStringList { lineUpdaters::text(Query1, u"TC001"_s),
                lineUpdaters::text(Query1, u"TC002"_s), QString() };
        if (Action == u"A"_s) {
            // The record's values, inserted or refreshed.
            lineUpdaters::Values values { { u"TC003"_s, FConfirmDate },
                { u"TC005"_s, lineUpdaters::number(xQrySource, u"MB012"_s) },
                { u"TC006"_s, lineUpdaters::number(xQrySource, u"MB020"_s) },
                { u"TC007"_s, lineUpdaters::number(xQrySource, u"MB021"_s) },
                { u"TC008"_s, lineUpdaters::number(xQrySource, u"MB029"_s) },
                { u"TC009"_s, lineUpdaters::number(xQrySource, u"MB015"_s) },
                { u"TC010"_s, lineUpdaters::number(xQrySource, u"MB022"_s) },
                { u"TC013"_s, lineUpdaters::text(xQrySource, u"MB032"_s) },
                { u"TC027"_s, lineUpdaters::text(xQrySource, u"MB016"_s) }, { u"TC028"_s, FCREATOR },
                { u"TC033"_s, lineUpdaters::number(xQrySource, u"MB051"_s) }, { u"TC004"_s, asset } };
            // The number is drawn only for a new record; a refresh keeps the key it was found
            // under. Returning false at this point leaves the tables untouched, since no statement
            // has written yet.
            if (!found) {
                // A number that cannot be drawn writes no record.
                QString number;
                const QVariantList other = FOtherVar.toList();
                if (!DataModule
                    || !DataModule->QueryMaxSeq(u"ASTTC"_s, u"TC001,TC002"_s, QVariantList { recordType },
                        other.value(2).toString(), QString(), other.value(1).toString(), number)
                    || plat::trim(number).isEmpty())
                    return false;
                // The new key must be in FValue before writePartRows runs, because the part rows
                // take TD001 and TD002 from there.
                FValue = QStringList { recordType, number, QString() };
                values << std::pair { u"TC001"_s, QVariant(recordType) }
                       << std::pair { u"TC002"_s, QVariant(number) };
                values << lineUpdaters::auditValues(*this);
                lineUpdaters::exec(*this, Query2,
                    { u"INSERT INTO $$ASTTC (TC001,TC002,TC003,TC004,TC005,TC006,TC007,TC008,TC009,TC010,"_s,
                        u" TC011,TC012,TC013,TC014,TC015,TC016,TC017,TC018,TC019,TC020,TC021,TC022,TC025,"_s,
                        u" TC027,TC028,TC029,TC030,TC031,TC032,TC033,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                        u" VALUES (:TC001,:TC002,:TC003,:TC004,:TC005,:TC006,:TC007,:TC008,:TC009,:TC010,'','',"_s,
                        u" :TC013,'C0','Y',0,'','','',0,0,0,'N',:TC027,:TC028,0,0,'N','N',:TC033,"_s,
                        u" :COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
                    values);
            } else {
                // A refresh puts the record back to the state of a fresh insert. The columns that
                // the insert fills with literals are bound here as values, and FLAG moves on from
                // the stored one where the insert starts it at 1.
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                values << std::pair { u"TC011"_s, QVariant(QString()) }
                       << std::pair { u"TC012"_s, QVariant(QString()) }
                       << std::pair { u"TC015"_s, QVariant(u"Y"_s) } << std::pair { u"TC016"_s, QVariant(0) };
                for (const QString &column : { u"TC017"_s, u"TC018"_s, u"TC019"_s, u"TC023"_s, u"TC024"_s })
                    values << std::pair { column, QVariant(QString()) };
                for (const QString &column : { u"TC020"_s, u"TC021"_s, u"TC022"_s, u"TC029"_s, u"TC030"_s })
                    values << std::pair { column, QVariant(0) };
                // TC014 is not among the columns being set; it is bound only because the WHERE
                // clause uses it.
                values << std::pair { u"TC025"_s, QVariant(u"N"_s) }
                       << std::pair { u"TC031"_s, QVariant(u"N"_s) }
                       << std::pair { u"TC032"_s, QVariant(u"N"_s) }
                       << std::pair { u"FLAG"_s, QVariant(NewFlag) }
                       << std::pair { u"TC014"_s, QVariant(u"C0"_s) };
                lineUpdaters::exec(*this, Query2,
                    { u"UPDATE $$ASTTC SET TC003=:TC003,TC005=:TC005,TC006=:TC006,TC007=:TC007,  TC008=:TC008,TC009=:TC009,TC010=:TC010,TC011=:TC011,TC012=:TC012,TC013=:TC013, TC015=:TC015,TC016=:TC016,TC017=:TC017,TC018=:TC018,  TC019=:TC019,TC020=:TC020,TC021=:TC021,TC022=:TC022,TC023=:TC023,TC024=:TC024,TC025=:TC025,TC027=:TC027,  TC028=:TC028,TC029=:TC029,TC030=:TC030,TC031=:TC031,TC032=:TC032,TC033=:TC033,FLAG=:FLAG  "_s,
                        u" where TC004=:TC004 and TC014=:TC014"_s },
                    values);
            }
            // Runs after the insert and the refresh alike. It reopens Query1, so the record's row
            // can no longer be read from there afterwards.
            writePartRows(xQrySource);
        } else {
            // Every confirmed record of the asset reopens.
            lineUpdaters::exec(*this, Query2,
                { u" UPDATE $$ASTTC SET TC003=TC027,TC015=:TC015,TC028=:TC028, "_s,
                    u"FLAG=((convert(int,FLAG) + 1)%1000) "_s, u" where TC004=:TC004 and TC015='Y' "_s },
                { { u"TC015"_s, u"N"_s }, { u"TC028"_s, FCREATOR }, { u"TC004"_s, asset } });
            // Only the parts of the record found above are reopened, and those marked 'V' stay as
            // they are. The flag is advanced in SQL because several rows may be hit, each with its
            // own count; it wraps within three digits, so 41 becomes 42 and 999 becomes 0.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ASTTD SET TD009='N' , "_s, u"FLAG=((convert(int,FLAG) + 1)%1000) "_s,
                    u" where TD001=:TD001 and TD002=:TD002 AND TD010=:TD010 AND TD009<>'V' "_s },
                { { u"TD001"_s, FValue[0] }, { u"TD002"_s, FValue[1] }, { u"TD010"_s, asset } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"ASTTC"_s, 333, e);
    }
}

// Brings the record's $$ASTTD rows in line with the asset's parts in $$ASTMC, inserting the ones
// that are absent and updating the rest. Rows whose part is gone from $$ASTMC are not removed. It
// has no try block of its own, so an exception is caught in doASTI02.
void TUpdateASTTC::writePartRows(plat::db::Query &xQrySource)
{
    // The parts are read first: Query1 and Query2 then serve the writes.
    lineUpdaters::open(*this, Query1, { u"select * from $$ASTMC"_s, u" where MC001=:MC001 "_s },
        { { u"MC001"_s, lineUpdaters::text(xQrySource, u"MB001"_s) } });
    // The order inside each entry matters: the first five values are the row's key, which is why
    // TD010 stands ahead of TD005.
    QList<lineUpdaters::Values> parts;
    for (Query1.first(); !Query1.eof(); Query1.next())
        parts.append({ { u"TD001"_s, FValue[0] }, { u"TD002"_s, FValue[1] },
            { u"TD003"_s, lineUpdaters::text(Query1, u"MC002"_s) },
            { u"TD004"_s, lineUpdaters::text(Query1, u"MC003"_s) },
            { u"TD010"_s, lineUpdaters::text(Query1, u"MC001"_s) },
            { u"TD005"_s, lineUpdaters::number(Query1, u"MC004"_s) }, { u"TD006"_s, QString() },
            { u"TD007"_s, 0 }, { u"TD008"_s, lineUpdaters::text(Query1, u"MC005"_s) },
            { u"TD009"_s, u"Y"_s } });
    Query1.close();
    for (const lineUpdaters::Values &part : std::as_const(parts)) {
        // mid(0, 5) passes just TD001, TD002, TD003, TD004 and TD010, exactly the parameters this
        // query names. Adding a value among the first five of the list, or moving one, would break
        // the lookup.
        const bool found = lineUpdaters::open(*this, Query2,
            { u"select * from $$ASTTD "_s,
                u" where TD001=:TD001 and TD002=:TD002 AND TD003=:TD003 AND TD004=:TD004 AND TD010=:TD010 AND TD009<>'V' "_s },
            part.mid(0, 5));
        // Only the insert needs the audit values; the update leaves COMPANY, CREATOR and
        // CREATE_DATE as they were first written.
        if (!found) {
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$ASTTD (TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,TD009,TD010,"_s,
                    u" COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
                    u" VALUES (:TD001,:TD002,:TD003,:TD004,:TD005,:TD006,:TD007,:TD008,:TD009,:TD010,"_s,
                    u" :COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s },
                part + lineUpdaters::auditValues(*this));
        } else {
            // TD009 is bound as 'Y' from the list, so a part row that a reversal had set to 'N'
            // becomes confirmed again.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ASTTD SET TD005=:TD005,TD006=:TD006,TD007=:TD007,  TD008=:TD008,TD009=:TD009,  "_s,
                    u"FLAG=((convert(int,FLAG) + 1)%1000) "_s,
                    u" where TD001=:TD001 and TD002=:TD002 AND TD003=:TD003 AND TD004=:TD004 AND TD010=:TD010 "_s },
                part);
        }
    }
}

// Differs from doACPI02 only in the bill line table used for notes and the number passed on to
// FailLine.
bool TUpdateASTTC::doACRI02(plat::db::Query &xQrySource)
{
    return linkBillLine(xQrySource, u"ACRTB"_s, 474);
}

bool TUpdateASTTC::doACPI02(plat::db::Query &xQrySource)
{
    return linkBillLine(xQrySource, u"ACPTB"_s, 615);
}

// Writes the bill line's key into the records of the voucher named by its TB005 and TB006, or
// blanks it on reversal. TB001, TB002 and TB003 land in TC011, TC012 and TC026.
bool TUpdateASTTC::linkBillLine(plat::db::Query &xQrySource, const QString &xBillLines, int xAlertLine)
{
    StartMsg(u"ASTTC"_s, finance::keyOf(xQrySource, { u"TB001", u"TB002", u"TB003" }));
    try {
        const lineUpdaters::Values voucher { { u"TC001"_s, lineUpdaters::text(xQrySource, u"TB005"_s) },
            { u"TC002"_s, lineUpdaters::text(xQrySource, u"TB006"_s) } };
        // A voucher that does not exist is noted on the bill line, and the result is still true so
        // that the bill's posting can go on.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$ASTTC "_s, u" where TC001=:TC001 and TC002=:TC002  "_s }, voucher)) {
            lineUpdaters::noteBillLine(*this, xQrySource, xBillLines, u"無此憑證"_s);
            Msg[0].clear();
            return true;
        }
        const bool confirm = Action == u"A"_s;
        // The voucher may hold several records, and a single one with a TC015 other than 'Y'
        // refuses the whole link before the first write. The reversal skips this test, so a link
        // can be blanked whatever state the records are in.
        if (confirm
            && lineUpdaters::open(*this, Query2,
                { u"select * from $$ASTTC where TC001=:TC001 and TC002=:TC002 and TC015<>'Y' "_s },
                voucher)) {
            lineUpdaters::noteBillLine(*this, xQrySource, xBillLines, u"憑證未確認"_s);
            Msg[0].clear();
            return true;
        }
        // The loop reads from Query1 and writes through Query2, since executing the update on
        // Query1 would discard the rows being walked.
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$ASTTC SET TC011=:TC011,TC012=:TC012,TC026=:TC026,FLAG=:FLAG "_s,
                    u"  WHERE TC001=:TC001 AND TC002=:TC002 "_s },
                lineUpdaters::Values {
                    { u"TC011"_s, confirm ? lineUpdaters::text(xQrySource, u"TB001"_s) : QString() },
                    { u"TC012"_s, confirm ? lineUpdaters::text(xQrySource, u"TB002"_s) : QString() },
                    { u"TC026"_s, confirm ? lineUpdaters::text(xQrySource, u"TB003"_s) : QString() },
                    { u"FLAG"_s, NewFlag } }
                    + voucher);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // xAlertLine serves only this call, so each of the two callers reports a failure under its
        // own number.
        return FailLine(u"ASTTC"_s, xAlertLine, e);
    }
}
