/*
 * Turns a period's closing bills, sales slips and, unless EInvoice() holds, business daily reports
 * into sales vouchers in TAXMC. MakeMainSQL prepares the statements; OnBatchEnter then deletes the
 * period's earlier generated vouchers, copying their kept fields aside, and writes the daily
 * reports. After that BeforeOneBatch builds a document's values in FqryInsert and DoOneBatch
 * either inserts them or voids the sale's voucher. FTA001 and FTA002 name the document whose lines
 * are loaded, so they must change together with readLines. FBatchDone and FFaulted carry the
 * outcome of the deletion and of the reads to finishKept, which decides whether leftover kept rows
 * may go.
 */
#include "tax/TAXPB02Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "tax/TaxVoucher.h"
#include "tax/VoucherInsert.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Pads the number to three digits: 6 gives "MC006", 215 gives "MC215".
QString mcName(int xColumn)
{
    return u"MC"_s + QString::number(xColumn).rightJustified(3, u'0');
}

// The kept fields of the period's generated vouchers, with their
// source type and number (MC020, MC021), numbered in the order they were read:
// a document's first is the one read first.
const QString kKeptTable = u"TAXPB02KEPT"_s;

// Both ends of a range are included, and the ranges come out in the order given. That order
// becomes the order of the values in FqryInsert.
QStringList columnsOf(std::initializer_list<std::pair<int, int>> xRanges)
{
    QStringList names;
    for (const auto &[first, last] : xRanges)
        for (int column = first; column <= last; ++column)
            names << mcName(column);
    return names;
}

// Markers carry the column names and stand in the same order as the columns, so a value list laid
// out like xColumns fits the statement by position.
QString insertSQL(const QStringList &xColumns)
{
    QStringList markers;
    for (const QString &name : xColumns)
        markers << u':' + name;
    return u"INSERT INTO TAXMC ("_s + xColumns.join(u',') + u") VALUES ("_s + markers.join(u',') + u')';
}

// Formats 33 and 34 are the ones FormatCode gives a negative document. Such a document may share
// its invoice number with other vouchers, so the duplicate check lets it through.
bool isReturnFormat(const QString &xFormat)
{
    return xFormat == u"33" || xFormat == u"34";
}

// The e-invoice fields of the row, 251 to 271, under the slip's names.
QString einvoiceColumns(const QString &xPrefix)
{
    // Bills hold these fields as TA251 to TA271 and slips as TG251 to TG271. One set of aliases
    // lets the parts of the UNION line up and be read by one name. The text starts with a comma,
    // so it must follow another column.
    QString columns;
    for (int n = 251; n <= 271; ++n)
        columns += u',' + xPrefix + QString::number(n) + u" AS TG"_s + QString::number(n);
    return columns;
}

} // namespace

TAXPB02Job::TAXPB02Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB02"_s;
    Caption = Title();
    CheckPower = true;
    AllowStop = false;
    // The writing statements share BatchConnect, so a transaction opened on it covers both the
    // voucher's insert and the removal of its kept rows.
    for (TADOQuery *query : { &MaxMC006, &qryInsert, &SelectACRTB, &SelectCOPTH, &SelectEPSTA, &qryTemp2,
             &UpdateTAXMC, &SelectWSCTA, &qryWSCTB, &DeleteKept, &SelectKept })
        query->connection = &BatchConnect;
    // The names declared here are the keys that Option, OptionFlag, AddWhere and StoredValues use
    // further down; renaming one means changing it in all those places.
    DeclareCondition(u"sp01"_s, u"申報公司"_s, ConditionKind::List);
    DeclareCondition(u"sp02"_s, u"申報年月"_s, ConditionKind::Range, vt_YYMM);
    DeclareCondition(u"ed03"_s, u"輸入免用發票憑證歸屬申報公司"_s, ConditionKind::Text);
    DeclareCondition(u"ed04"_s, u"輸入外銷方式"_s, ConditionKind::Text);
    DeclareCondition(u"chk05"_s, u"營業日報資料也要產生"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk06"_s, u"課稅別為零稅率時預設為[經海關]"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(
        u"chk07"_s, u"開給非營業人的電子計算機發票格式歸二聯式"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(
        u"chk08"_s, u"發票全額銷退時,只產生一筆作廢的發票資料"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB02Job::Title()
{
    return u"銷項憑證產生作業(TAXPB02)"_s;
}

QString TAXPB02Job::Note()
{
    return u"注意：重複拋轉會清除原拋轉銷項憑證"_s;
}

void TAXPB02Job::InitDefaults()
{
    BatchJob::InitDefaults();
    QVariant rows;
    try {
        // Takes the second cell of the second row of the answer. The value() calls give an empty
        // result for a missing row or cell, so a short answer leaves ed03 empty instead of
        // failing.
        if (dm->DoGetData1(u"TAXMA"_s, u"V02"_s, QString(), QVariantList {}, rows, false))
            SetDefault(u"ed03"_s, rows.toList().value(1).toList().value(1).toString());
    } catch (const std::exception &) {
        // No default company: ed03 stays empty.
    }
}

bool TAXPB02Job::ExtractOption()
{
    if (!BatchJob::ExtractOption())
        return false;
    try {
        // Fed03 becomes the company of documents without a track, and Fed04, cut to one character,
        // the fallback for MC026. Both are trimmed first, so leading blanks do not take the place
        // of that one character.
        Fed03 = plat::trim(Option(u"ed03"_s));
        Fed04 = plat::trim(Option(u"ed04"_s)).left(1);
        const auto flag = [this](const QString &name) { return OptionFlag(name) ? u"Y"_s : u"N"_s; };
        Fchk05 = flag(u"chk05"_s);
        Fchk06 = flag(u"chk06"_s);
        Fchk07 = flag(u"chk07"_s);
        Fchk08 = flag(u"chk08"_s);
    } catch (const std::exception &e) {
        // The fault text is both stored and shown, and false is returned, so a condition that
        // cannot be read does not pass as a blank one.
        FConditionFault = plat::errorText(e);
        addResultError(FConditionFault);
        return false;
    }
    // Used by dailyReports as the first argument of the tax counter.
    FMA003 = GetSystemValue(u"SYS003"_s);
    return true;
}

// ----- the statements

QString TAXPB02Job::OwnVouchers() const
{
    // Narrower than the condition by which fields are copied aside: the MC003 test is added, so a
    // voucher can have its fields copied and still stay in the table.
    return u"SUBSTRING(MC004,1,1)='3' AND MC019='1' AND ISNULL(MC003,'')='' "_s;
}

// TG034='Y' keeps these slips apart from part 2 of mainPart, which asks for TG034='N'; a slip
// therefore cannot come in through both parts.
QString TAXPB02Job::SlipCondition() const
{
    return u" WHERE (TG023='Y' OR (TG023='V' AND TG030='Y')) AND "_s
        + u" TG017<>'9' AND ((TG014<>'' AND TG021<>'' AND MB001 IS NOT NULL) OR TG016='6') AND TG034='Y' "_s;
}

// 0 closing bills, 1 sales slips, 2 voided slips without a closing bill.
QString TAXPB02Job::mainPart(int xPart)
{
    const bool bill = xPart == 0;
    const QString number = bill ? u"TA015"_s : u"TG014"_s;
    const QString kind = bill ? u"TA011"_s : u"TG016"_s;
    QString sql = u" SELECT DISTINCT "_s;
    // Bills put 0 in TG045 and TG046 only to match the slips' column list. RowAmounts takes a
    // bill's figures from TA017 and TA018 instead.
    if (bill)
        sql += u"'ACRTA' AS FSOURCE,COPMA.MA002 AS CMA002,MB001,TAXMA.MA003 AS TMA003,TAXMA.MA004 AS TMA004,"
               u"TA001,TA002,TA003,TA004,TA007,TA010,TA011,TA012,TA014,TA015,TA016,TA017,TA018,TA019,TA032,"
               u"0 AS TG045,0 AS TG046"_s;
    else
        sql += (xPart == 1 ? u"'COPTG'"_s : u"'COPTG_V'"_s)
            + u" AS FSOURCE,COPMA.MA002 AS CMA002,MB001,TAXMA.MA003 AS TMA003,TAXMA.MA004 AS TMA004,"
              u"TG001 AS TA001,TG002 AS TA002,TG003 AS TA003,TG004 AS TA004,TG015 AS TA007,TG012 AS TA010,"
              u"TG016 AS TA011,TG017 AS TA012,TG031 AS TA014,TG014 AS TA015,TG021 AS TA016,TG013 AS TA017,"
              u"TG025 AS TA018,TG030 AS TA019,TG038 AS TA032,TG045,TG046"_s;
    if (EInvoice())
        sql += (bill ? u",TA008"_s : u",TG007 AS TA008"_s) + u",'' AS [發票地址]"_s
            + einvoiceColumns(bill ? u"TA"_s : u"TG"_s);
    sql += bill ? u" FROM $$ACRTA ACRTA LEFT JOIN $$COPMA COPMA ON COPMA.MA001=TA004 "_s
                : u" FROM $$COPTG COPTG LEFT JOIN $$COPMA COPMA ON COPMA.MA001=TG004 "_s;
    // Finds the track whose number range holds the invoice number. A LEFT JOIN, because a document
    // of kind 6 may have none; MB001 is then NULL, which BeforeOneBatch tests.
    sql += u" LEFT JOIN $$TAXMB TAXMB ON "_s + number + u" BETWEEN MB006 AND MB007 "_s;
    // The company of documents without a track is a text of the form: a literal.
    sql += u" INNER JOIN $$TAXMA TAXMA ON TAXMA.MA001=CASE WHEN MB001 IS NOT NULL THEN MB001 ELSE "_s
        + ZtLiteral(Fed03) + u" END "_s;
    // A chosen company limits MB001, but kind 6 documents without a track have no MB001 to compare
    // and are let in beside it. The 1=1 is there because the text from AddWhere begins with its
    // own AND, and the brackets keep the OR from loosening the conditions around it.
    QString companies;
    AddWhere(companies, u"sp01"_s, u"MB001"_s);
    QString months;
    AddWhere(months, u"sp02"_s, bill ? u"TA032"_s : u"TG038"_s);
    const QString company = companies.isEmpty()
        ? QString(u" AND (MB001 IS NOT NULL OR (MB001 IS NULL AND "_s + kind + u"='6')) "_s)
        : u" and ("_s + u" 1=1 "_s + companies + u" OR (MB001 IS NULL AND "_s + kind + u"='6')) "_s;
    if (bill)
        sql += u" WHERE (TA025='Y' OR (TA025='V' AND TA019='Y')) AND "_s
            + u" TA012<>'9' AND ((TA015<>'' AND TA016<>'' AND MB001 IS NOT NULL) OR TA011='6')  "_s + company
            + months;
    else if (xPart == 1)
        sql += SlipCondition() + SlipExtra() + company + months;
    else
        sql += u" LEFT JOIN $$ACRTB ACRTB ON TB005=TG001 AND TB006=TG002 AND TB012<>'V' "_s
            + u" WHERE (TG023='V' AND TG030='Y' AND TG034='N' AND TG017<>'9' AND TG014<>'' AND TG021<>'' "_s
            + u" AND MB001 IS NOT NULL AND ACRTB.TB005 IS NULL) "_s + SlipExtra() + companies + months;
    return sql;
}

void TAXPB02Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    // Cleared before each run, so the state of an earlier one cannot stand for this run's deletion
    // or for its loaded document.
    FBatchDone = false;
    FTA001.clear();
    FTA002.clear();
    QString where;
    AddWhere(where, u"sp01"_s, u"MC001"_s);
    AddWhere(where, u"sp02"_s, u"MC002"_s);
    // Company and month limits on TAXMC's column names. The kept table uses the same names, so
    // finishKept can reuse the text to clear only this run's scope.
    FScope = where;
    // A document whose rows an earlier run left (killed, or failed at it) keeps them:
    // its vouchers went with that run. (No audit columns: the rows are no one's records.)
    QString held;
    // The same limits with the alias K, since inside the NOT EXISTS a bare MC001 would not say
    // clearly which table is meant.
    AddWhere(held, u"sp01"_s, u"K.MC001"_s);
    AddWhere(held, u"sp02"_s, u"K.MC002"_s);
    const VoucherDeletion::Ranged keptCopy { .before = u"INSERT INTO "_s + kKeptTable
            + u" (JOB,MC001,MC002,MC020,MC021,MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031) SELECT "_s
            + keptJob()
            + u",MC001,MC002,ISNULL(MC020,''),ISNULL(MC021,''),MC024,MC025,MC026,MC027,MC028,"
              u"MC029,MC030,MC031 FROM TAXMC  WHERE SUBSTRING(MC004,1,1)='3' AND MC019='1' "_s,
        .after = u" AND NOT EXISTS (SELECT * FROM "_s + kKeptTable + u" K WHERE K.JOB="_s + keptJob()
            + u" AND K.MC020=ISNULL(TAXMC.MC020,'') AND K.MC021=ISNULL(TAXMC.MC021,'') "_s + held + u')',
        .audited = false };
    // Its two markers are the document's type and number, in the order in which locateKept and
    // keptWritten pass them.
    const QString document = u" WHERE JOB="_s + keptJob() + u" AND MC020=:MC020 AND MC021=:MC021 "_s + where;
    PrepareSQL(&SelectKept,
        u"SELECT TOP 1 MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031 FROM "_s + kKeptTable + document
            + u" ORDER BY SEQ"_s);
    PrepareSQL(&DeleteKept, u"DELETE FROM "_s + kKeptTable + document);
    // The vouchers' kept fields stay in the database, and each document reads its own
    // through the index.
    m_deletion.prepare(*this, u"SUBSTRING(MC004,1,1)='3' AND MC019='1' "_s, where,
        { keptCopy, { u" DELETE TAXMC  WHERE "_s + OwnVouchers(), QString() } }, DeleteStepRows);
    const QString documents = mainPart(0) + u"UNION ALL "_s + mainPart(1) + u"UNION ALL"_s + mainPart(2);
    // Sorting by invoice number and then date brings the documents of one invoice together,
    // earlier ones first. DoOneBatch needs this: a full return can void the sale's voucher only
    // once that voucher has been written.
    PrepareSQL(&qryMain, documents + u" ORDER BY TA015,TA003,TA001,TA002 "_s);
    // The documents are read forward: a whole period's are never held.
    FReadsForward = true;
    PrepareSQL(
        &MaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM $$TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    // Finds a voucher with the same company, month, format, date and invoice number.
    // BeforeOneBatch and dailyReports share it, so the five values must be passed in this order.
    PrepareSQL(&qryTemp,
        u" SELECT TAXMC.* FROM $$TAXMC AS TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 AND MC004=:MC004 AND  "
        u"MC007=:MC007 AND MC010=:MC010 "_s);
    // Decides which columns are written and the layout of FqryInsert. The plain list leaves out
    // MC003 and MC018 and puts MC006 last, at index 28; in the e-invoice list MC006 stands at
    // index 5. Look positions up through columnIndex, never by a fixed number.
    FColumns = EInvoice() ? columnsOf({ { 1, 31 }, { 200, 215 }, { 250, 274 }, { 300, 300 } })
                          : columnsOf({ { 1, 2 }, { 4, 5 }, { 7, 17 }, { 19, 31 }, { 6, 6 } });
    PrepareSQL(&qryInsert, insertSQL(FColumns));
    PrepareSQL(
        &SelectACRTB, u" SELECT *  FROM $$ACRTB  WHERE TB004='1' AND TB001=:TB001 AND TB002=:TB002 "_s);
    PrepareSQL(
        &SelectCOPTH, u" SELECT *  FROM $$COPTH  WHERE TH005<>'' AND TH001=:TH001 AND TH002=:TH002 "_s);
    PrepareSQL(&SelectEPSTA,
        u" SELECT *  FROM $$EPSTA  WHERE TA026<>'' AND TA027<>'' AND TA026=:TA026 AND TA027=:TA027 "_s);
    // Looks only among sale formats 31, 32 and 35, so a return can be set against a sale but not
    // against another return.
    PrepareSQL(&qryTemp2,
        u"SELECT MC001,MC002,MC006,MC011,MC012,MC013 FROM $$TAXMC WHERE MC001=:MC001 AND MC002=:MC002 AND "
        u"MC004 IN ('31','32','35') AND MC010=:MC010 "_s);
    PrepareSQL(&UpdateTAXMC,
        u"UPDATE $$TAXMC SET MC011=:MC011,MC012=:MC012,MC013=:MC013,MC018=:MC018 WHERE MC001=:MC001 AND "
        u"MC002=:MC002 AND MC006=:MC006 "_s);
    // dailyReports is the only user of these two statements, and OnBatchEnter calls it under the
    // same EInvoice() test. The two conditions must stay alike, or it would run statements that
    // were not prepared.
    if (!EInvoice()) {
        QString reports;
        AddWhere(reports, u"sp02"_s, u"SUBSTRING(TA033,1,6)"_s);
        AddWhere(reports, u"sp01"_s, u"MB001"_s);
        // A report matches a track only when its whole number range fits: the first number at or
        // above MB006 and the last at or below MB007.
        PrepareSQL(&SelectWSCTA,
            u" SELECT TA001,TA002,TA029,TA030,TA033,TA050,TA058,TA059,TA060,MB001,TAXMA.MA003 TAXMA003,"
            u"TAXMA.MA004 TAXMA004  FROM $$WSCTA WSCTA  LEFT JOIN $$TAXMB TAXMB ON "
            u"SUBSTRING(TA058,1,2)+TA059>=MB006 "
            u"AND  SUBSTRING(TA058,1,2)+TA060<=MB007  INNER JOIN $$WSCMA WSCMA ON TA004=WSCMA.MA001  INNER "
            u"JOIN "
            u"$$TAXMA TAXMA ON MB001=TAXMA.MA001  WHERE TA031='Y' AND (TA058<>'' AND TA059<>'' AND TA033<>'' "
            u"AND "
            u"MB001 IS NOT NULL)  AND WSCMA.MA034='Y' "_s
                + reports);
        PrepareSQL(
            &qryWSCTB, u" SELECT TB010,TB011 FROM $$WSCTB WSCTB WHERE TB001=:TB001 AND TB002=:TB002 "_s);
    }
}

// ----- the deletion and the kept rows
//
// The period's generated vouchers (of the kind: MC004 3x, MC019 1) go in steps
// (VoucherDeletion.h): each copies their kept fields aside and deletes the job's own among
// them. A rerun copies the rest (the rows copied before stay as they were).

VoucherPeriod TAXPB02Job::VoucherMonths()
{
    const auto [first, last] = StoredValues(u"sp02"_s);
    return VoucherPeriod::over(VoucherUse::Rewrites, first, last, OptionList(u"sp01"_s).join(u','),
        EInvoice() ? u"TAXPB117"_s : u"TAXPB02"_s);
}

QString TAXPB02Job::keptJob() const
{
    // The quotes are part of the result, as it is spliced into the SQL text and not bound. The two
    // names keep the kept rows of the two kinds of run apart in one table.
    return EInvoice() ? u"'TAXPB117'"_s : u"'TAXPB02'"_s;
}

// Gives the kept fields of one document and remembers the last answer, found or not. Rows that
// follow for the same document get them from memory, which matters because keptWritten may have
// deleted the table's rows by then.
bool TAXPB02Job::locateKept(const QString &xType, const QString &xNumber, Kept &xKept)
{
    // The rows of a document written by the row before are gone with its voucher.
    if (!FKeptType.isNull() && xType == FKeptType && xNumber == FKeptNumber) {
        xKept = FKept;
        return FKeptFound;
    }
    // A failure is the document's error line (no message for each document).
    const bool found
        = RunSQL(&SelectKept, QVariantList { xType, xNumber }, 0, false) && !SelectKept.isEmpty();
    if (found) {
        SelectKept.first();
        // Column n goes to slot n - 24: MC024 to 0, MC031 to 7. MC025 is also read as a number,
        // since it is written back as one.
        for (int column = 24; column <= 31; ++column)
            xKept.texts[size_t(column - 24)] = SelectKept.fieldByName(mcName(column)).value().toString();
        xKept.MC025 = SelectKept.fieldByName(u"MC025"_s).value().toDouble();
    }
    // Tells a query that ran and found nothing from one that failed. Only the former is
    // remembered; after a failure the next call for the document reads again.
    const bool read = SelectKept.active();
    SelectKept.close();
    if (read) {
        FKeptType = xType;
        FKeptNumber = xNumber;
        FKept = xKept;
        FKeptFound = found;
    }
    return found;
}

// Call only once the document's result is in TAXMC: it removes all the kept rows of that document
// within the run's scope, and nothing else in the database holds them.
void TAXPB02Job::keptWritten(const QString &xType, const QString &xNumber)
{
    // A document the table held no row of, as read for it in this run, has none to remove.
    if (!FKeptType.isNull() && xType == FKeptType && xNumber == FKeptNumber && !FKeptFound)
        return;
    RunSQL(&DeleteKept, QVariantList { xType, xNumber }, 0, true);
}

void TAXPB02Job::finishKept()
{
    // A run with a failure keeps the rows of the documents it did not write for the next.
    if (!FBatchDone || FFaulted || FRollBacks > 0 || ErrorLineCount() != FErrorLinesBefore)
        return;
    TADOQuery left;
    left.connection = &BatchConnect;
    JustDoSQL(&left, u"DELETE FROM "_s + kKeptTable + u" WHERE JOB="_s + keptJob() + u' ' + FScope, FqryTemp,
        0, false);
}

void TAXPB02Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // The remembered document and the fault marks are reset before the deletion, since that step
    // fills the kept table anew and may add error lines that must count for this run.
    FRec = 0;
    FKeptType = QString();
    FKeptNumber.clear();
    FKeptFound = false;
    FFaulted = false;
    FErrorLinesBefore = ErrorLineCount();
    m_deletion.restart();
    FBatchDone = DoOtherBatchInSteps([this](bool &xMore) { return m_deletion.step(*this, xMore); });
    if (!FBatchDone)
        setQrErrorDescript(u"Delete TAXMC Failure!"_s);
    // A stop that ended the deletion's wait for another's lock ends the run here: no
    // document follows (the walk stops before its first).
    if (!FBatchDone && stopsHere())
        return;
    // Runs ahead of the documents, so the reports take their serials first. It also uses FTA001
    // and FTA002 for its own reports, which is why the first document is set just below.
    if (Fchk05 == u"Y" && !EInvoice())
        dailyReports();
    if (!qryMain.isEmpty()) {
        // BeforeOneBatch reads lines only when the document changes, so the first one has to be
        // loaded here.
        FTA001 = field(u"TA001"_s);
        FTA002 = field(u"TA002"_s);
        readLines(u"ON BatchEnter: RunSQL-SelectEPSTA,SelectCOPTH ERROR!!"_s);
    } else {
        // No document follows (and no OnBatchExit).
        finishKept();
    }
}

void TAXPB02Job::OnBatchExit()
{
    BatchJob::OnBatchExit();
    finishKept();
}

// The lines of the current document: its closing-bill line's sales slip, the
// slip's export document and item lines.
void TAXPB02Job::readLines(const QString &xError)
{
    try {
        // TB005 and TB006 of the first bill line name the sales slip, and both later reads use
        // them, so this query must run first. Only the first line's slip is followed.
        RunSQL(&SelectACRTB, QVariantList { FTA001, FTA002 }, 0, true);
        QString type, number;
        if (!SelectACRTB.isEmpty()) {
            SelectACRTB.first();
            type = SelectACRTB.fieldByName(u"TB005"_s).asString();
            number = SelectACRTB.fieldByName(u"TB006"_s).asString();
        }
        RunSQL(&SelectEPSTA, QVariantList { type, number }, 0, true);
        RunSQL(&SelectCOPTH, QVariantList { type, number }, 0, true);
    } catch (const std::exception &) {
        // The run goes on with whatever was read, but the mark stops finishKept from clearing the
        // leftover rows.
        FFaulted = true;
        addResult(xError);
    }
}

// ----- one document

QString TAXPB02Job::field(const QString &xName) const
{
    // The cast is needed because fieldByName is not const; the row itself is only read.
    return const_cast<TADOQuery &>(qryMain).fieldByName(xName).asString();
}

int TAXPB02Job::columnIndex(const QString &xName) const
{
    return int(FColumns.indexOf(xName));
}

void TAXPB02Job::setValue(const QString &xName, const QVariant &xValue)
{
    // A name outside FColumns is passed over, so callers can set a column without asking which of
    // the two lists is in use.
    const int index = columnIndex(xName);
    if (index >= 0)
        FqryInsert[index] = xValue;
}

QVariant TAXPB02Job::value(const QString &xName) const
{
    // For a column that is not in the list the index is -1, and QList::value then gives an invalid
    // QVariant instead of failing.
    return FqryInsert.value(columnIndex(xName));
}

// Chooses MC004 from the document's kind and the sign of TA017. Kind 1 with TA017 at 500 gives
// "32", at -500 "34"; kind 4 gives "35" or "33". A kind that is not listed gives a null string.
QString TAXPB02Job::FormatCode() const
{
    const QString kind = plat::trim(field(u"TA011"_s));
    const bool isReturn = qryMain.fieldByName(u"TA017"_s).asFloat() < 0;
    // Affects kinds 5 and 7 only. With chk07 on, TA012 "1" and a blank TA007, a sale of kind 5
    // becomes "32" instead of "31", and its return "34" instead of "33".
    const bool twoPart
        = Fchk07 == u"Y" && plat::trim(field(u"TA012"_s)) == u"1" && plat::trim(field(u"TA007"_s)).isEmpty();
    bool ok = false;
    const int n = kind.toInt(&ok);
    switch (ok ? n : 0) {
    case 1:
    case 3:
        return isReturn ? u"34"_s : u"32"_s;
    case 2:
        return isReturn ? u"33"_s : u"31"_s;
    case 4:
        return isReturn ? u"33"_s : u"35"_s;
    case 6:
        return isReturn ? u"34"_s : u"36"_s;
    default:
        break;
    }
    if (kind == u"5" || kind == u"7")
        return isReturn ? (twoPart ? u"34"_s : u"33"_s) : (twoPart ? u"32"_s : u"31"_s);
    return QString();
}

void TAXPB02Job::AmountAndTax(double &xAmount, double &xTax, QString &xKind) const
{
    double amount = 0, tax = 0;
    // xKind goes on by reference, so the caller must work out the tax kind before this call and
    // store MC012 after it.
    RowAmounts(amount, tax);
    // The whole figures of the upload and the proof.
    TaxVoucher::VoucherAmounts(xKind, amount, tax, xAmount, xTax);
}

// Gives the unrounded figures without their sign. That a document is a return shows only in its
// format code, so amounts in TAXMC stay positive.
void TAXPB02Job::RowAmounts(double &xAmount, double &xTax) const
{
    const bool bill = field(u"FSOURCE"_s) == u"ACRTA";
    xAmount = std::abs(qryMain.fieldByName(bill ? u"TA017"_s : u"TG045"_s).asFloat());
    xTax = std::abs(qryMain.fieldByName(bill ? u"TA018"_s : u"TG046"_s).asFloat());
}

QString TAXPB02Job::nextSerial(const QString &xCompany, const QString &xMonth)
{
    return TaxVoucher::NextSerialOf(*this, MaxMC006, xCompany, xMonth);
}

// Returns true only when FqryInsert is filled for DoOneBatch. A false comes either from an
// unfinished deletion, which ends the rows, or from an invoice that already has its voucher.
bool TAXPB02Job::BeforeOneBatch()
{
    BatchJob::BeforeOneBatch();
    if (field(u"TA001"_s) != FTA001 || field(u"TA002"_s) != FTA002) {
        FTA001 = field(u"TA001"_s);
        FTA002 = field(u"TA002"_s);
        readLines(u"BeforeOneBatch: RunSQL-SelectACRTB,SelectEPSTA,SelectCOPTH ERROR!!"_s);
    }
    // Without a finished deletion, new vouchers would be added beside the old ones of the same
    // period.
    if (!FBatchDone) {
        EndRows();
        return false;
    }
    const bool isReturn = qryMain.fieldByName(u"TA017"_s).asFloat() < 0;
    const QString kindOfInvoice = plat::trim(field(u"TA011"_s));
    const QString buyer = plat::trim(field(u"TA007"_s));
    Fformat = FormatCode();
    QString date;
    // A return is dated by the document itself (TA003), a sale by TA016. TA003 stands in for a
    // blank TA016 only for kind 6; otherwise the date stays empty.
    if (isReturn)
        date = field(u"TA003"_s);
    else if (!plat::trim(field(u"TA016"_s)).isEmpty())
        date = field(u"TA016"_s);
    else if (kindOfInvoice == u"6")
        date = field(u"TA003"_s);

    QString taxKind;
    // TA019 "Y" goes before the tax class and gives "D". Otherwise TA012 is mapped one down: 2 to
    // "1", 3 to "2", 4 to "3".
    if (plat::trim(field(u"TA019"_s)) == u"Y") {
        taxKind = u"D"_s;
    } else {
        bool ok = false;
        const int erp = plat::trim(field(u"TA012"_s)).toInt(&ok);
        switch (ok ? erp : 0) {
        case 1:
            // With TA012 at 1, a sale without a buyer number gets "0", while a return of the same
            // kind gets "1". A buyer number gives "1" too, except for kind 3.
            taxKind
                = (!buyer.isEmpty() && kindOfInvoice != u"3") || isReturnFormat(Fformat) ? u"1"_s : u"0"_s;
            break;
        case 2:
            taxKind = u"1"_s;
            break;
        case 3:
            taxKind = u"2"_s;
            break;
        case 4:
            taxKind = u"3"_s;
            break;
        default:
            break;
        }
    }

    // Only kind 6 gets through the main query without a track. Such a document skips the duplicate
    // check and is filed under the company entered in ed03.
    const bool noTrack = qryMain.fieldByName(u"MB001"_s).isNull();
    FFoundTemp = false;
    if (!noTrack) {
        RunSQL(&qryTemp,
            QVariantList { field(u"MB001"_s), field(u"TA032"_s), Fformat, date, field(u"TA015"_s) }, 0, true);
        FFoundTemp = !qryTemp.isEmpty();
        qryTemp.close();
    }
    double amount = 0, tax = 0;
    AmountAndTax(amount, tax, taxKind);
    // Another document of the same invoice has its voucher already.
    if (FFoundTemp && !noTrack && !isReturnFormat(Fformat))
        return false;
    const QString company = noTrack ? Fed03 : field(u"MB001"_s);
    // Drawn after the duplicate check, so a skipped document costs no serial query.
    const QString serial = nextSerial(company, field(u"TA032"_s));

    QString goods, proofMethod, proofNumber;
    Kept kept;
    bool found = false;
    try {
        // Values kept from the earlier voucher come first; the blocks below fill only what is
        // still empty.
        found = locateKept(FTA001, FTA002, kept);
        if (found) {
            goods = kept.text(u"MC024"_s);
            proofMethod = kept.text(u"MC027"_s);
            proofNumber = kept.text(u"MC030"_s);
        }
        // With chk06 on, tax kind "2" defaults to "2" and the others to "1". A kept value is not
        // overruled by this, but a TA014 of 1 or 2 is put above both when MC027 is set.
        if (proofMethod.isEmpty())
            proofMethod = Fchk06 == u"Y" && taxKind == u"2" ? u"2"_s : u"1"_s;
        const bool billLines = field(u"FSOURCE"_s) == u"ACRTA" && !SelectACRTB.isEmpty();
        if (billLines || field(u"FSOURCE"_s) != u"ACRTA") {
            if (goods.isEmpty() && SelectCOPTH.active() && !SelectCOPTH.isEmpty()) {
                SelectCOPTH.first();
                goods = SelectCOPTH.fieldByName(u"TH005"_s).asString().left(16);
            }
        }
        if (billLines && proofNumber.isEmpty() && SelectEPSTA.active() && !SelectEPSTA.isEmpty()) {
            SelectEPSTA.first();
            proofNumber = SelectEPSTA.fieldByName(u"TA051"_s).asString();
        }
    } catch (const std::exception &) {
        FFaulted = true;
        addResult(u"Step7 Error!! "_s);
    }

    // One entry per name in FColumns, so setValue can write by index and the list always matches
    // the statement's markers. Columns not set below, such as MC014, keep this starting value.
    FqryInsert = QVariantList(FColumns.size(), QString(u""_s));
    setValue(u"MC001"_s, company);
    setValue(u"MC002"_s, field(u"TA032"_s));
    setValue(u"MC004"_s, Fformat);
    setValue(u"MC005"_s, field(u"TMA004"_s));
    setValue(u"MC006"_s, serial);
    setValue(u"MC007"_s, date);
    setValue(u"MC008"_s, field(u"TA007"_s).left(8));
    setValue(u"MC009"_s, field(u"TMA003"_s).left(8));
    setValue(u"MC010"_s, field(u"TA015"_s));
    setValue(u"MC011"_s, amount);
    setValue(u"MC012"_s, taxKind);
    setValue(u"MC013"_s, tax);
    setValue(u"MC015"_s, u"      "_s);
    setValue(u"MC016"_s, u"N"_s);
    setValue(u"MC017"_s, u"N"_s);
    setValue(u"MC019"_s, u"1"_s);
    setValue(u"MC020"_s, field(u"TA001"_s));
    setValue(u"MC021"_s, field(u"TA002"_s));
    setValue(u"MC022"_s, field(u"TA004"_s));
    setValue(u"MC023"_s, field(u"CMA002"_s));
    setValue(u"MC024"_s, goods);
    setValue(u"MC025"_s, found ? kept.MC025 : 0.0);
    const QString exportMethod = found ? kept.text(u"MC026"_s) : QString();
    setValue(u"MC026"_s, exportMethod.isEmpty() ? Fed04 : exportMethod);
    const QString customs = plat::trim(field(u"TA014"_s));
    setValue(u"MC027"_s, customs == u"1" || customs == u"2" ? customs : proofMethod);
    for (const QString &name : { u"MC028"_s, u"MC029"_s, u"MC031"_s })
        setValue(name, found ? kept.text(name) : QString());
    setValue(u"MC030"_s, proofNumber);
    FillExtra();
    CountDocument();
    return true;
}

// Writes the prepared voucher, unless chk08 is on and the document returns the whole invoice; the
// sale's own voucher is then voided and the return gets none.
void TAXPB02Job::DoOneBatch()
{
    BatchJob::DoOneBatch();
    if (Fchk08 == u"Y" && isReturnFormat(Fformat)) {
        RunSQL(&qryTemp2, QVariantList { field(u"MB001"_s), field(u"TA032"_s), field(u"TA015"_s) }, 0, true);
        if (!qryTemp2.isEmpty()) {
            qryTemp2.first();
            const auto number = [this](const QString &name) { return qryTemp2.fieldByName(name).asFloat(); };
            // Totals with their tax, each as the sale's voucher carries it: kind "1" the tax
            // beside the amount, the others within it (a consumer's e-invoice voucher has MC013 0).
            const double sold = qryTemp2.fieldByName(u"MC012"_s).asString() == u"1"
                ? number(u"MC011"_s) + number(u"MC013"_s)
                : number(u"MC011"_s);
            double returned = 0, returnedTax = 0;
            RowAmounts(returned, returnedTax);
            if (CompareFloat(sold, WholeAmount(returned + returnedTax)) == 0) {
                // The order follows UpdateTAXMC: amount 0, kind "D", tax 0 and the return's type
                // and number in MC018, then the three key columns. The keys are read here because
                // the query is closed next.
                const QVariantList terms { 0, u"D"_s, 0, QString(field(u"TA001"_s) + field(u"TA002"_s)),
                    qryTemp2.fieldByName(u"MC001"_s).asString(), qryTemp2.fieldByName(u"MC002"_s).asString(),
                    qryTemp2.fieldByName(u"MC006"_s).asString() };
                qryTemp2.close();
                RunSQL(&UpdateTAXMC, terms, 0, true);
                // The return is settled although it has no voucher of its own, so its kept rows
                // are no longer needed.
                keptWritten(field(u"TA001"_s), field(u"TA002"_s));
                return;
            }
        }
        qryTemp2.close();
    }
    // Kept rows go only after a successful insert; otherwise they remain for the next run.
    if (InsertTAXMC())
        keptWritten(field(u"TA001"_s), field(u"TA002"_s));
}

QString TAXPB02Job::CurrentDocument() const
{
    return plat::trimRight(field(u"TA001"_s)) + u'-' + plat::trimRight(field(u"TA002"_s));
}

bool TAXPB02Job::InsertTAXMC()
{
    // The index of MC006 is passed because its place differs between the two column lists, and the
    // invoice number goes along as text.
    return TaxVoucher::InsertWithNextSerial(
        *this, qryInsert, FqryInsert, columnIndex(u"MC006"_s), value(u"MC010"_s).toString());
}

// ----- the business daily reports

void TAXPB02Job::dailyReports()
{
    try {
        RunSQL(&SelectWSCTA, FqryTemp, 0, true);
        for (SelectWSCTA.first(); !SelectWSCTA.eof(); SelectWSCTA.next()) {
            const auto text
                = [this](const QString &name) { return SelectWSCTA.fieldByName(name).asString(); };
            FTA001 = text(u"TA001"_s);
            FTA002 = text(u"TA002"_s);
            double tax = 0;
            RunSQL(&qryWSCTB, QVariantList { FTA001, FTA002 }, 0, true);
            for (qryWSCTB.first(); !qryWSCTB.eof(); qryWSCTB.next()) {
                // Caught line by line: one failed counter call leaves that line's tax out and is
                // reported, and the remaining lines are still added up.
                try {
                    const QVariant answer = dm->GetCounter(u"Tax"_s,
                        QVariantList { FMA003,
                            qryWSCTB.fieldByName(u"TB010"_s).asFloat()
                                - qryWSCTB.fieldByName(u"TB011"_s).asFloat(),
                            u"Y"_s },
                        QVariantList { FCompanyID, FDBName });
                    // Rounded after each line, not once at the end, so the total depends on these
                    // steps. The sign is dropped, as the format code carries it.
                    tax = std::abs(WholeAmount(tax + answer.toList().value(0).toDouble()));
                } catch (const std::exception &) {
                    FFaulted = true;
                    addResult(u"TA001-TA002="_s + FTA001 + u'-' + FTA002 + u":Call Counter Tax Error !!"_s);
                }
            }
            qryWSCTB.close();
            const double amount = WholeAmount(SelectWSCTA.fieldByName(u"TA029"_s).asFloat()
                - SelectWSCTA.fieldByName(u"TA030"_s).asFloat());
            // TA029 of 800 and TA030 of 1000 give -200 and so format "34"; a zero or positive
            // difference gives "32".
            const QString format = amount < 0 ? u"34"_s : u"32"_s;
            const QString date = text(u"TA033"_s);
            const QString month = date.left(6);
            const QString track = text(u"TA058"_s).left(2);
            const qint64 first = plat::strToInt64(plat::trim(text(u"TA059"_s)));
            const qint64 last = plat::strToInt64(plat::trim(text(u"TA060"_s)));
            const QString lastNumber = track + plat::trim(text(u"TA060"_s));
            Kept kept;
            // Read once, before the loop, because the first insert below removes the report's rows
            // from the table. Every number in the range then shares this local copy.
            const bool found = locateKept(FTA001, FTA002, kept);
            // Both ends count: 101 to 103 gives three vouchers, numbered with the track and eight
            // digits, such as 00000101. If the last number is below the first, the loop does not
            // run.
            for (qint64 i = 0; i <= last - first; ++i) {
                const QString number = track + QString::number(first + i).rightJustified(8, u'0');
                RunSQL(&qryTemp, QVariantList { text(u"MB001"_s), month, format, date, number }, 0, true);
                const bool exists = !qryTemp.isEmpty();
                qryTemp.close();
                if (exists && format != u"34")
                    continue;
                FqryInsert = QVariantList(FColumns.size(), QString(u""_s));
                setValue(u"MC001"_s, text(u"MB001"_s));
                setValue(u"MC002"_s, month);
                setValue(u"MC004"_s, format);
                setValue(u"MC005"_s, text(u"TAXMA004"_s));
                setValue(u"MC006"_s, nextSerial(text(u"MB001"_s), month));
                setValue(u"MC007"_s, date);
                setValue(u"MC008"_s, text(u"TA050"_s).left(8));
                setValue(u"MC009"_s, text(u"TAXMA003"_s).left(8));
                setValue(u"MC010"_s, number);
                // The report's whole amount and tax sit on the last number; the others are written
                // with 0, so the range adds up to the report once.
                const bool lastOne = number == lastNumber;
                setValue(u"MC011"_s, lastOne ? amount : 0.0);
                setValue(u"MC012"_s, u"0"_s);
                setValue(u"MC013"_s, lastOne ? tax : 0.0);
                setValue(u"MC015"_s, u"      "_s);
                setValue(u"MC016"_s, u"N"_s);
                setValue(u"MC017"_s, u"N"_s);
                setValue(u"MC019"_s, u"1"_s);
                setValue(u"MC020"_s, FTA001);
                setValue(u"MC021"_s, FTA002);
                const auto keptText
                    = [&](const QString &name) { return found ? kept.text(name) : QString(); };
                for (const QString &name : { u"MC024"_s, u"MC028"_s, u"MC029"_s, u"MC030"_s, u"MC031"_s })
                    setValue(name, keptText(name));
                setValue(u"MC025"_s, found ? kept.MC025 : 0.0);
                setValue(u"MC026"_s, keptText(u"MC026"_s).isEmpty() ? Fed04 : keptText(u"MC026"_s));
                setValue(u"MC027"_s, keptText(u"MC027"_s).isEmpty() ? u"1"_s : keptText(u"MC027"_s));
                // One transaction for each number, so the voucher and the removal of the kept rows
                // are committed together, and numbers already committed stay if a later one fails.
                plat::db::Transaction transaction(BatchConnect);
                if (InsertTAXMC()) {
                    keptWritten(FTA001, FTA002);
                    ++FCommits;
                    transaction.commit();
                }
            }
        }
        SelectWSCTA.close();
    } catch (const std::exception &) {
        // Ends the reports but not the run: the documents still follow, and the mark keeps
        // leftover rows for the next run.
        FFaulted = true;
        addResult(u"OnBatchEnter: Run SELECTWSCTA Error!! "_s);
    }
}

QN_REGISTER_JOB(TAXPB02Job, "TAXPB02")
