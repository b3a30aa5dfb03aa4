/*
 * Turns the vouchers of the chosen companies and months into a text file of media lines, after
 * renumbering their serials in file order. The stages share the flag FGO, which is cleared to keep
 * later stages from working: OnBatchEnter repairs serials and checks the folder, FreeBatch stages
 * rows in TAXMF when summing is asked for and renumbers, and OnBatchExit writes and places the
 * file. Renumbering goes through temporary letter serials to final numbers, with each step
 * journaled so it can be undone. Staged decides whether TAXMC or TAXMF supplies the rows.
 */
#include "vouchermedia/TAXPB03Job.h"

#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/SqliteSession.h"
#include "vouchermedia/VoucherMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <chrono>
#include <future>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// For these three formats a MC016 of 'Y' marks a voucher that covers a range of numbers, which
// writeUnusedNumbers reads. Renumbering resets the mark of other formats to 'N' but must leave it
// here, or the numbers in the range would be listed as unused.
bool keepsSummaryMark(const QString &xFormat)
{
    return xFormat == u"31"_s || xFormat == u"32"_s || xFormat == u"35"_s;
}

// The count of a summary row after one more voucher: a business number (one
// voucher) gives 2, an empty text 1, a count grows by one.
QString nextCount(const QString &xMF008)
{
    const QString count = plat::trim(xMF008);
    // MF008 starts as the first voucher's MC009 and is later overwritten by a count, so its length
    // tells which of the two it holds. An eight-character value becomes "2", and the voucher after
    // that makes it "3".
    if (count.size() == 8)
        return u"2"_s;
    if (count.isEmpty())
        return u"1"_s;
    return QString::number(count.toLongLong() + 1);
}

} // namespace

// The prepared statements of one renumbering, made by Renumber and released when its passes end or
// throw. In a staged pass setMarked and setLines keep no text, which stepAtOnce takes to mean that
// there is nothing to run.
struct TAXPB03Job::Journal {
    TADOQuery entries, rest; // kSerialRows entries, fewer
    TADOQuery entry; // one
    TADOQuery setRows, setMarked, setLines; // a step's rows take their serials
    TADOQuery setSerial, setMark, setLine; // one row
};

TAXPB03Job::TAXPB03Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB03"_s;
    Caption = Title();
    AllowStop = false;
    // These queries share the batch connection, so their statements can take part in its
    // transactions.
    for (TADOQuery *query : { &qryVouchers, &qryOpenRow, &qryOpenRow36, &InsertMF, &UpdateMFA, &UpdateMFB,
             &UpdateMC016, &qryMaxMF005, &qrySum500, &qryDelete, &qryWrite })
        query->connection = &BatchConnect;
    DeclareCondition(u"cbo12"_s, u"選擇申報方式"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"ed13"_s, u"申報公司"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"sp14"_s, u"選擇各單位申報公司"_s, ConditionKind::List);
    DeclareCondition(u"sp02"_s, u"選擇年月"_s, ConditionKind::Range, vt_YYMM).required = true;
    DeclareCondition(u"cbo03"_s, u"產生媒體之憑證類別"_s, ConditionKind::Choice, vt_String, u"3"_s);
    DeclareCondition(u"cbo14"_s, u"進項憑證排序"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"chk04"_s, u"彙總登錄每張稅額伍佰元以下者"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk11"_s, u"彙總登錄進項三聯式收銀機發票"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk09"_s, u"彙總登錄銷項免用發票"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk10"_s, u"不可扣抵憑證資料也要產生"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chk07"_s, u"空白發票資料也要產生"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(
        u"chkSortMC006"_s, u"不重編流水號(要送國稅局時不能勾)"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"rg10"_s, u"產生方式"_s, ConditionKind::Choice, vt_String, u"1"_s).isCondition = false;
    DeclareCondition(u"rg08"_s, u"金額和稅額欄填入值為"_s, ConditionKind::Choice, vt_String, u"2"_s)
        .isCondition
        = false;
    DeclareCondition(u"rg09"_s, u"輸入發票跳號"_s, ConditionKind::Choice, vt_String, u"2"_s).isCondition
        = false;
    RequiredFields = u"ed13,sp02"_s;
}

TAXPB03Job::~TAXPB03Job() = default;

QString TAXPB03Job::Title()
{
    return u"進銷項憑證媒體產生作業(TAXPB03)"_s;
}

// True when any option asks for vouchers to be summed. The rows then go through TAXMF, and the
// renumbering and the file both read that table. Otherwise they work on TAXMC directly, so all
// stages must use this same test.
bool TAXPB03Job::Staged() const
{
    return Fchk04 == u"Y"_s || Fchk09 == u"Y"_s || Fchk11 == u"Y"_s;
}

// Pads to seven digits, so that text order equals number order: 12 gives "0000012". The file's
// ORDER BY on the serial column depends on this.
QString TAXPB03Job::FinalSerial(int xCounter)
{
    return QString::number(xCounter).rightJustified(7, u'0');
}

// Maps each digit to a letter, 0 to A and 9 to J, so 12 gives "AAAAABC". Such a serial cannot
// collide with a number, still sorts in counter order, and is recognised everywhere by the test >=
// "A".
QString TAXPB03Job::TemporarySerial(int xCounter)
{
    QString serial = FinalSerial(xCounter);
    for (QChar &c : serial)
        c = QChar(u'A' + c.digitValue());
    return serial;
}

// ----- the conditions

bool TAXPB03Job::setPath(QString &xFile)
{
    return MediaFile(Fed13, FToMonth, xFile);
}

// Builds the path as data folder, then to-month, then the first eight characters of the third
// value in the company's check answer, with .TXT added. An empty or unknown company gives false
// and leaves xFile empty.
bool TAXPB03Job::MediaFile(const QString &xCompany, const QString &xToMonth, QString &xFile)
{
    xFile.clear();
    if (xCompany.isEmpty())
        return false;
    QVariant found;
    if (!dm->GetCheckData(nullptr, u"TAXMA"_s, u"V01"_s, QVariantList { xCompany }, false, found))
        return false;
    const QVariantList answer = found.toList();
    if (answer.value(0).toInt() < 1)
        return false;
    const QString number = plat::trim(answer.value(2).toString().left(8));
    xFile = JoinPath(JoinPath(Glb->MyDataPath, xToMonth), number + u".TXT"_s);
    return true;
}

bool TAXPB03Job::ExtractOption()
{
    if (!BatchJob::ExtractOption())
        return false;
    // Choices count from 1. A blank, non-numeric or lower value becomes 1, so later comparisons
    // need no case for a missing choice.
    const auto number = [this](const QString &name) {
        const int value = plat::trim(Option(name)).toInt();
        return value < 1 ? 1 : value;
    };
    const auto flag = [this](const QString &name) { return OptionFlag(name) ? u"Y"_s : u"N"_s; };
    Fcbo12 = number(u"cbo12"_s);
    const int kind = number(u"cbo03"_s);
    // "1" is input vouchers only, "2" output only and "0" both. The default choice 3 therefore
    // ends as "0", the value for which the SQL builders add no restriction to one side.
    Fcbo03 = kind == 1 ? u"1"_s : kind == 2 ? u"2"_s : u"0"_s;
    Fcbo14 = number(u"cbo14"_s);
    Frg10 = number(u"rg10"_s);
    Frg08 = number(u"rg08"_s);
    Frg09 = QString::number(number(u"rg09"_s));
    Fed13 = plat::trim(Option(u"ed13"_s));
    Fsp14 = OptionList(u"sp14"_s);
    const auto [from, to] = OptionRange(u"sp02"_s);
    FFromMonth.clear();
    FToMonth.clear();
    if (!plat::trim(from).isEmpty() && !ZtStoredValue(vt_YYMM, plat::trim(from), FFromMonth))
        return ConditionRefused(u"sp02"_s);
    if (!plat::trim(to).isEmpty() && !ZtStoredValue(vt_YYMM, plat::trim(to), FToMonth))
        return ConditionRefused(u"sp02"_s);
    Fchk04 = flag(u"chk04"_s);
    // Summing format 25 counts only together with chk04. With chk04 off, a ticked chk11 is read as
    // "N" and does not make the run a staged one.
    Fchk11 = Fchk04 == u"Y"_s ? flag(u"chk11"_s) : u"N"_s;
    Fchk09 = flag(u"chk09"_s);
    Fchk10 = flag(u"chk10"_s);
    Fchk07 = flag(u"chk07"_s);
    FchkSortMC006 = flag(u"chkSortMC006"_s);
    // An empty list means no company condition at all, not no company. With the second filing
    // method the company of ed13 is added to the chosen units unless it is among them already, so
    // its own vouchers are not lost.
    FCompany.clear();
    if (Fcbo12 == 2) {
        // No unit chosen: every company of the months.
        if (!Fsp14.isEmpty()) {
            FCompany = Fsp14;
            if (!FCompany.contains(Fed13))
                FCompany << Fed13;
        }
    } else {
        FCompany << Fed13;
    }
    // The company gives the file: an unknown one stops the run.
    if (!setPath(Filename)) {
        addResultError(u"輸入的 申報公司 錯誤(值:"_s + Fed13 + u")"_s);
        return false;
    }
    return true;
}

QString TAXPB03Job::companyWhere(const QString &xColumn) const
{
    if (FCompany.isEmpty())
        return QString();
    QStringList quoted;
    for (const QString &company : FCompany)
        quoted << QuotedStr(company);
    return u" AND "_s + xColumn + u" IN ("_s + quoted.join(u',') + u") "_s;
}

// Each end is optional and adds its own clause. Months are stored as YYYYMM text, so text
// comparison keeps them in calendar order.
QString TAXPB03Job::monthWhere(const QString &xColumn) const
{
    QString where;
    if (!FFromMonth.isEmpty())
        where += u" AND "_s + xColumn + u">="_s + QuotedStr(FFromMonth);
    if (!FToMonth.isEmpty())
        where += u" AND "_s + xColumn + u"<="_s + QuotedStr(FToMonth);
    return where + u' ';
}

// Builds the same selection for either table, with the matching column names. Input formats start
// with 2 and output formats with 3. Input rows need a deduction code of 1 or 2, except that
// formats 21 and 25 with tax kind 2 also pass with code 3 or 4. chk10 lifts that limit unless
// xDeductibleOnly is set. FreeBatch, BeforeOneBatch and writeVoucherLines all select through this
// function, so a change here reaches both the staging and the file.
QString TAXPB03Job::kindWhere(bool xStaged, bool xDeductibleOnly) const
{
    const QString c4 = xStaged ? u"MF003"_s : u"MC004"_s;
    const QString c14 = xStaged ? u"MF013"_s : u"MC014"_s;
    const QString c12 = xStaged ? u"MF011"_s : u"MC012"_s;
    const bool all = Fchk10 == u"Y"_s && !xDeductibleOnly;
    const QString zeroRated
        = u"("_s + c4 + u" IN('21','25') AND "_s + c12 + u"='2' AND "_s + c14 + u" IN('3','4'))"_s;
    if (Fcbo03 == u"1"_s)
        return u" AND SUBSTRING("_s + c4 + u",1,1)='2' "_s
            + (all ? QString() : u" AND ("_s + c14 + u" IN('1','2') "_s + u" OR "_s + zeroRated + u" )"_s);
    if (Fcbo03 == u"2"_s)
        return u" AND SUBSTRING("_s + c4 + u",1,1)='3' "_s;
    if (all)
        return u" AND (SUBSTRING("_s + c4 + u",1,1)='2' OR SUBSTRING("_s + c4 + u",1,1)='3') "_s;
    return u" AND ((SUBSTRING("_s + c4 + u",1,1)='2' AND "_s + c14 + u" IN('1','2') ) OR SUBSTRING("_s + c4
        + u",1,1)='3' "_s + u" OR "_s + zeroRated + u")"_s;
}

// Removes only rows with MF018 '1', the value InsertTAXMF writes, within the chosen companies,
// months and side. With xShowMessage false the call can run inside a transaction and leave the
// reporting to its caller.
bool TAXPB03Job::deleteSummaryRows(bool xShowMessage)
{
    QString kind;
    if (Fcbo03 == u"1"_s)
        kind = u" AND SUBSTRING(MF003,1,1)='2' "_s;
    else if (Fcbo03 == u"2"_s)
        kind = u" AND SUBSTRING(MF003,1,1)='3' "_s;
    const QString sql = u" DELETE $$TAXMF  WHERE 1=1 "_s + companyWhere(u"MF001"_s) + monthWhere(u"MF002"_s)
        + u" AND MF018='1' "_s + kind;
    // Within a transaction of InTransaction the failure is its answer, not an error line.
    return xShowMessage ? JustDoSQL(&qryDelete, sql, FqryTemp, 0, true)
                        : dm->JustDoSQL(&qryDelete, sql, FqryTemp, 0, false, true);
}

// Leaves out format 36 vouchers with proof method 1 and export method 4, 8 or 9. Staging and the
// direct file both add this text, so both paths drop the same vouchers.
QString TAXPB03Job::exportExclusion() const
{
    // An empty export or proof method is no exclusion (a Null would exclude the voucher).
    return u" AND NOT(COALESCE(MC026,'') IN ('4','8','9') AND COALESCE(MC027,'')='1' AND MC004='36') "_s;
}

// Serials follow this order, and the file is later written by serial, so this is also the order of
// the lines. Output only sorts the first format digit downward. The second sorting choice uses the
// mark and the serial held so far instead of date and number.
QString TAXPB03Job::renumberOrder(bool xStaged) const
{
    if (Fcbo03 == u"2"_s)
        return xStaged ? u" ORDER BY MF002,MF003A desc,MF003B,MF006  "_s
                       : u" ORDER BY MC002,MC004A desc,MC004B,MC007,MC010  "_s;
    if (Fcbo14 == 2)
        return xStaged ? u" ORDER BY MF002,MF003A ,MF003B,MF018 desc,MF005  "_s
                       : u" ORDER BY MC002,MC004A ,MC004B,MC019 desc,MC006  "_s;
    return xStaged ? u" ORDER BY MF002,MF003A ,MF003B,MF006  "_s
                   : u" ORDER BY MC002,MC004A ,MC004B,MC007,MC010  "_s;
}

// ----- the run

void TAXPB03Job::MakeMainSQL()
{
    // Prepares the statements that BeforeOneBatch and DoOneBatch run again and again. FHaveMainSQL
    // is turned off because FreeBatch opens its own list of months.
    BatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // The range's own refusals (a from-month without a to-month).
    QString months;
    // The condition text collected in months is not used afterwards. The call is made for the
    // range check that comes with it.
    AddWhere(months, u"sp02"_s, u"MC002"_s);
    const QString openRow
        = u" SELECT MF001,MF002,MF003,MF005,MF006,MF009,MF008,MF011,MF013 FROM $$TAXMF AS TAXMF "
          u" WHERE MF001=:MF001 AND MF002=:MF002 AND MF011=:MF011  AND MF013=:MF013 AND "
          u"MF003=:MF003 AND MF015=:MF015   AND MF018='1' "_s;
    PrepareSQL(&qryOpenRow, openRow);
    // Format 36 summary rows are also kept apart by MF016, the proof method, so vouchers with
    // different MC027 values never share a row.
    PrepareSQL(&qryOpenRow36, openRow + u"  And MF016=:MF016"_s);
    QStringList columns, markers;
    // Yields MF001 to MF018 with markers of the same names. InsertTAXMF passes its eighteen values
    // by position, so the two lists must change together.
    for (int column = 1; column <= 18; ++column) {
        columns << u"MF"_s + QString::number(column).rightJustified(3, u'0');
        markers << u':' + columns.last();
    }
    PrepareSQL(&InsertMF,
        u"INSERT INTO $$TAXMF ("_s + columns.join(u',') + u") VALUES ("_s + markers.join(u',') + u')');
    const QString row = u" WHERE MF001=:MF001 and MF002=:MF002 and MF005=:MF005  "_s;
    // Both updates add the voucher's amount and tax to the row. This one replaces the count in
    // MF008, while UpdateMFB replaces the last number in MF007. The order of the markers is the
    // order in which UpdateTAXMF passes its values.
    PrepareSQL(&UpdateMFA,
        u" UPDATE $$TAXMF SET MF008=:MF008,MF010=MF010+:MC011,MF012=MF012+:MC013,MF015='Y' "_s + row);
    PrepareSQL(&UpdateMFB,
        u" UPDATE $$TAXMF SET MF007=:MF007,MF010=MF010+:MC011,MF012=MF012+:MC013,MF015='Y' "_s + row);
    PrepareSQL(
        &UpdateMC016, u"UPDATE $$TAXMC SET MC016='Y' WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006"_s);
    // Letter serials of a broken run are not numbers to follow.
    PrepareSQL(&qryMaxMF005,
        u" SELECT MAX(MF005) as MF005 FROM $$TAXMF AS TAXMF  WHERE MF001=:MF001 AND MF002=:MF002 AND MF005<'A' "_s);
    // Finds the groups with more than one voucher of at most 500 tax. A small voucher that is
    // alone in its group is absent here, so it keeps its own row and its original format.
    PrepareSQL(&qrySum500,
        u" SELECT MC004,MC012,MC014  FROM $$TAXMC TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 AND "
        u"(MC004='21' OR MC004='22') AND MC013<=500 GROUP BY MC001,MC002,MC004,MC012,MC014 HAVING "
        u"COUNT(*)>1 "_s);
}

bool TAXPB03Job::saveFile()
{
    QString error;
    // The file is synced to the disk (a while, for a large one) beside the window's
    // thread, which meanwhile keeps a window that runs the job painted.
    auto placed = std::async(std::launch::async, [this, &error] { return FFile->commit(error); });
    // commit fills error on the other thread, so error must not be read before get() has returned.
    // Until then this thread only wakes every 10 ms to handle the window.
    while (placed.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        plat::db::StatementPump::poll();
    const bool saved = placed.get();
    FFile.reset();
    FPlaced = saved;
    // A run stopped while its file was placed says so over no file.
    if (saved && stopsHere()) {
        // The stop came after the file had taken its final name, so the placed file has to be
        // removed again by hand.
        QFile::remove(plat::paths::toLocal(Filename));
        FPlaced = false;
        return false;
    }
    if (saved)
        return true;
    addResultError(u"ERROR MSG : INSERT TEXT FILE ERROR!! "_s + error);
    return false;
}

void TAXPB03Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // The run's turn taken, before anything else: a renumbering a run left unfinished is
    // undone, and serials left temporary are repaired.
    try {
        ReMC006(false);
    } catch (const plat::Abort &) {
        // No error line is added here, because the wait for the turn has already reported the stop
        // or the time limit.
        FGO = false;
        return;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        FGO = false;
        return;
    }
    FFile.reset();
    FLines = 0;
    FPlaced = false;
    FLastLine.clear();
    const QString folder = QFileInfo(plat::paths::toLocal(Filename)).absolutePath();
    // The file of an earlier run stays until the run writes its successor.
    FGO = !Filename.isEmpty() && QDir().mkpath(folder);
    if (!FGO)
        addResultError(u"ERROR MSG:"_s + MsgStr(u"B"_s, u"100050"_s, u"無法開啟寫入媒體檔案"_s) + u"!! "_s);
}

// Brings the rows and their serials into the state the file is written from. Without summing that
// is only the renumbering of TAXMC. With summing, the old staged rows go, each company and month
// is staged again, and TAXMF is renumbered. A stop or a failed renumbering clears FGO, so
// OnBatchExit writes nothing.
void TAXPB03Job::FreeBatch()
{
    if (!FGO)
        return;
    if (!Staged()) {
        if (!Renumber())
            FGO = false;
        return;
    }
    // The old staged rows must go first. Otherwise qryOpenRow would find a summary row of an
    // earlier run and add this run's amounts on top of it.
    deleteSummaryRows(true);
    JustDoSQL(&qryMain,
        u" SELECT DISTINCT MC001,MC002 FROM $$TAXMC TAXMC  WHERE 1=1 "_s + companyWhere(u"MC001"_s)
            + monthWhere(u"MC002"_s) + kindWhere(false, true) + u" ORDER BY MC001,MC002 "_s,
        FqryTemp, 0, true);
    if (qryMain.isEmpty()) {
        addResult(MsgStr(u"B"_s, u"100002"_s, u"無符合之資料!!"_s));
        qryMain.close();
        return;
    }
    StatusStart(0, PRID, qryMain.recordCount(), 0);
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        BeforeOneBatch();
        StatusProcess();
        if (StopBeforeNext()) {
            FGO = false;
            qryMain.close();
            return;
        }
    }
    if (!Renumber())
        FGO = false;
    qryMain.close();
}

// Stages the vouchers of the company and month on which qryMain stands. It sets the serial counter
// and the small tax groups before the vouchers are read, because DoOneBatch relies on both.
bool TAXPB03Job::BeforeOneBatch()
{
    const QString company = qryMain.fieldByName(u"MC001"_s).asString();
    const QString month = qryMain.fieldByName(u"MC002"_s).asString();
    RunSQL(&qryMaxMF005, QVariantList { company, month }, 0, true);
    // Rows of the other side may still stand in TAXMF, so new serials continue after the highest
    // one: "0000120" makes the next insert try 121. With no rows the count starts at 1.
    FMF005 = qryMaxMF005.isEmpty() ? 0 : plat::trim(qryMaxMF005.fieldByName(u"MF005"_s).asString()).toInt();
    qryMaxMF005.close();
    // Once a month rather than once a voucher: the run leaves these columns alone.
    FSmallGroups.clear();
    // The groups are held as "format|MC012|MC014" keys in memory, which saves a query per voucher.
    if (Fchk04 == u"Y"_s) {
        // Compared as the database compares texts, trailing blanks aside.
        const auto stored = [this](int xField) {
            QString text = qrySum500.field(xField)->asString();
            while (text.endsWith(u' '))
                text.chop(1);
            return text;
        };
        RunSQL(&qrySum500, QVariantList { company, month }, 0, true);
        for (qrySum500.first(); !qrySum500.eof(); qrySum500.next())
            FSmallGroups.insert(stored(0) + u'|' + stored(1) + u'|' + stored(2));
        qrySum500.close();
    }
    // The month's vouchers are read once, forward, a chunk at a time (the columns a
    // voucher's rows take: the read is copied aside whole).
    PrepareSQL(&qryVouchers,
        u" SELECT MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC014,MC015,"
        u"MC016,MC027 FROM $$TAXMC TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s
            + kindWhere(false, false) + exportExclusion() + u" ORDER BY MC004,MC010,MC027 "_s);
    // The statement sorts by format and then number. DoOneBatch needs that for format 36, where
    // the last voucher handled gives the summary row its closing number.
    RunSQLInChunks(
        &qryVouchers, QVariantList { company, month }, kChunkRows,
        [this] {
            for (; !qryVouchers.eof(); qryVouchers.next())
                OnOneBatch();
            return true;
        },
        true);
    return false;
}

// Sends the current voucher to TAXMF in one of three ways: added to a small tax summary row, added
// to a format 36 range row, or copied as a row of its own. With chk04 on, two format 21 vouchers
// with taxes 300 and 450 and equal MC012 and MC014 end as one format 26 row with a tax of 750.
void TAXPB03Job::DoOneBatch()
{
    FIsAffected = true;
    const auto mc
        = [this](const QString &name) { return plat::trim(qryVouchers.fieldByName(name).asString()); };
    const QString MC004 = mc(u"MC004"_s), MC012 = mc(u"MC012"_s), MC014 = mc(u"MC014"_s);
    const double tax = qryVouchers.fieldByName(u"MC013"_s).asFloat();
    // The tolerance absorbs floating point error, so a tax of exactly 500 counts as small and 501
    // does not. This matches the limit MC013<=500 in qrySum500.
    const bool small = tax - 500 < 1e-8;
    FSUM500 = false;
    if ((MC004 == u"21"_s || MC004 == u"22"_s) && small && Fchk04 == u"Y"_s) {
        FSUM500 = FSmallGroups.contains(MC004 + u'|' + MC012 + u'|' + MC014);
    }
    const QVariantList key { mc(u"MC001"_s), mc(u"MC002"_s), mc(u"MC006"_s) };
    if (FSUM500 || (MC004 == u"25"_s && small && Fchk11 == u"Y"_s)) {
        // A summed voucher takes the summary format, 21 as 26 and 22 as 27, while 25 stays 25. The
        // open row is searched under this new format, not under the voucher's own.
        const QString format = MC004 == u"21"_s ? u"26"_s : MC004 == u"22"_s ? u"27"_s : u"25"_s;
        RunSQL(&qryOpenRow, QVariantList { mc(u"MC001"_s), mc(u"MC002"_s), MC012, MC014, format, u"Y"_s }, 0,
            true);
        if (qryOpenRow.isEmpty()) {
            qryOpenRow.close();
            // A voucher that could not be inserted returns here before UpdateTAXMC, so it is not
            // marked as summed.
            if (!InsertTAXMF(format, mc(u"MC008"_s), mc(u"MC009"_s), u"Y"_s, QString()))
                return;
        } else {
            const QString count = nextCount(qryOpenRow.fieldByName(u"MF008"_s).asString());
            const QString serial = qryOpenRow.fieldByName(u"MF005"_s).asString();
            qryOpenRow.close();
            UpdateTAXMF(u"A"_s, count, serial);
        }
        UpdateTAXMC(key[0].toString(), key[1].toString(), key[2].toString());
    } else if (MC004 == u"36"_s && Fchk09 == u"Y"_s) {
        // The summary row holds its first full number in MF009 and the last one, without the track
        // letters, in MF007. Numbers AB12345601 and then AB12345602 give MF009 "AB12345601" and
        // MF007 "12345602". Shorter numbers are kept whole.
        const QString number = mc(u"MC010"_s);
        const QString last = number.size() > 8 ? number.right(8) : number;
        RunSQL(&qryOpenRow36,
            QVariantList { mc(u"MC001"_s), mc(u"MC002"_s), MC012, MC014, u"36"_s, u"Y"_s, mc(u"MC027"_s) }, 0,
            true);
        if (qryOpenRow36.isEmpty()) {
            qryOpenRow36.close();
            if (!InsertTAXMF(
                    u"36"_s, last, qryVouchers.fieldByName(u"MC009"_s).asString(), u"Y"_s, QString()))
                return;
        } else {
            const QString serial = qryOpenRow36.fieldByName(u"MF005"_s).asString();
            qryOpenRow36.close();
            UpdateTAXMF(u"B"_s, last, serial);
        }
        UpdateTAXMC(key[0].toString(), key[1].toString(), key[2].toString());
    } else {
        // A voucher that is not summed keeps its own MC016 in MF015, and its mark in TAXMC is left
        // alone.
        InsertTAXMF(MC004, qryVouchers.fieldByName(u"MC008"_s).asString(),
            qryVouchers.fieldByName(u"MC009"_s).asString(), qryVouchers.fieldByName(u"MC016"_s).asString(),
            QString());
    }
}

// Inserts a row built from the current voucher and the given values. A refused insert is tried
// again with the next serial, up to 50 times, so a number already taken is stepped over. FMF005
// keeps its advance, and later vouchers do not try those numbers again.
bool TAXPB03Job::InsertTAXMF(const QString &xMF003, const QString &xMF007, const QString &xMF008,
    const QString &xMF015, const QString &xMF017)
{
    const auto v = [this](const QString &name) { return qryVouchers.fieldByName(name).value(); };
    QString error;
    for (int attempt = 1; attempt <= 50; ++attempt) {
        ++FMF005;
        const QVariantList values { v(u"MC001"_s), v(u"MC002"_s), xMF003, v(u"MC005"_s), FinalSerial(FMF005),
            v(u"MC007"_s), xMF007, xMF008, v(u"MC010"_s), v(u"MC011"_s), v(u"MC012"_s), v(u"MC013"_s),
            v(u"MC014"_s), v(u"MC015"_s), xMF015, v(u"MC027"_s), xMF017, u"1"_s };
        if (InTransaction([&] { return dm->RunSQL(&InsertMF, values, 0, false); }, error))
            return true;
    }
    // Left out of the file: said, not silent.
    addResultError(u"憑證未寫入暫存檔 申報公司:"_s + v(u"MC001"_s).toString() + u" 年月:"_s
        + v(u"MC002"_s).toString() + u" 流水號:"_s + v(u"MC006"_s).toString() + u" 發票號碼:"_s
        + v(u"MC010"_s).toString() + u' ' + error);
    return false;
}

// Adds the current voucher to the summary row with serial xValue2. Type "A" stores xValue1 as the
// count, any other type stores it as the last number of the range.
void TAXPB03Job::UpdateTAXMF(const QString &xType, const QString &xValue1, const QString &xValue2)
{
    RunSQL(xType == u"A"_s ? &UpdateMFA : &UpdateMFB,
        QVariantList { xValue1, qryVouchers.fieldByName(u"MC011"_s).value(),
            qryVouchers.fieldByName(u"MC013"_s).value(), qryVouchers.fieldByName(u"MC001"_s).value(),
            qryVouchers.fieldByName(u"MC002"_s).value(), xValue2 },
        0, true);
}

// Marks the voucher as contained in a summary row.
void TAXPB03Job::UpdateTAXMC(const QString &xKey1, const QString &xKey2, const QString &xKey3)
{
    RunSQL(&UpdateMC016, QVariantList { xKey1, xKey2, xKey3 }, 0, true);
}

// ----- the serials
//
// The renumbering goes in steps of at most kStepRows rows, each its own transaction,
// so that other writers get in between them. Each step puts its rows' entries in the
// journal (table TAXPB03RENUM of the company database) in its own transaction: the
// serial a row had before the step, the one it took, and the summary mark it had. A
// renumbering given up (a row that takes no serial, another's lock held past the wait)
// is undone from it at once; one whose run ended midway (killed) by the next run, or by
// the next repair of the serials, before anything else. The journal stands only while
// a renumbering is in hand: the last step drops it. One process renumbers or repairs
// serials at a time (serialsTurn).

namespace {

const QString kJournal = QString::fromLatin1(TAXPB03Job::kJournalTable);

// The rows of the journal's entries xA..xB (":A", ":B") joined on the serial in xOn.
QString journalJoin(const QString &xTable, const QString &xKeys, const QString &xOn)
{
    // With TAXMC and xOn "FROMS" the rows are matched on MC001=J.C, MC002=J.M and MC006=J.FROMS.
    // Callers append further AND terms directly, so the text has to end inside the WHERE clause
    // and with a blank.
    const QStringList keys = xKeys.split(u',');
    return u" FROM $$"_s + xTable + u' ' + xTable + u" INNER JOIN $$"_s + kJournal + u" J ON "_s + xTable
        + u'.' + keys[0] + u"=J.C AND "_s + xTable + u'.' + keys[1] + u"=J.M AND "_s + xTable + u'.' + keys[2]
        + u"=J."_s + xOn + u" WHERE J.SEQ BETWEEN :A AND :B "_s;
}

// The journal's entries of xRows rows, their values in its columns' order.
QString journalInsert(int xRows)
{
    // The row index makes the markers unique, as in :SEQ0 and :SEQ1. stepAtOnce counts nine values
    // to a row and stepOneByOne passes them in this order, so a new column has to be added in all
    // three places.
    static const QStringList columns { u"SEQ"_s, u"PASS"_s, u"TBL"_s, u"C"_s, u"M"_s, u"FROMS"_s, u"TOS"_s,
        u"KEEP"_s, u"O16"_s };
    QStringList tuples;
    for (int i = 0; i < xRows; ++i) {
        QStringList markers;
        for (const QString &column : columns)
            markers << u':' + column + QString::number(i);
        tuples << u'(' + markers.join(u',') + u')';
    }
    return u"INSERT INTO $$"_s + kJournal + u" ("_s + columns.join(u',') + u") VALUES "_s + tuples.join(u',');
}

} // namespace

// Waits until this process holds the lock for the serials of the database, trying every 100 ms.
// The waiting message appears only after a first failed try. The lock lasts as long as the
// returned pointer lives, and a null pointer means that the wait was ended by a stop or the limit.
std::unique_ptr<plat::db::DocumentLock> TAXPB03Job::serialsTurn()
{
    const QString database = plat::trim(FDBName).isEmpty() ? BatchConnect.currentDatabase() : FDBName;
    std::unique_ptr<Wait> wait;
    for (;;) {
        if (auto held = plat::db::DocumentLock::tryAcquire(BatchConnect, database, u"serials TAXPB03"_s))
            return held;
        if (!wait) {
            QString line = u"另一個 TAXPB03 正在重編流水號, 等待其結束..."_s;
            if (unattendedLimitMs() >= 0)
                line += u"(最多等待 %1 秒)"_s.arg(unattendedLimitMs() / 1000);
            wait = std::make_unique<Wait>(*this, Wait::Kind::Turn, line);
            wait->limitLine = u"等待 TAXPB03 重編流水號已 %1 秒, 放棄執行!"_s;
        }
        if (!wait->goesOn())
            return nullptr;
        QThread::msleep(100);
    }
}

bool TAXPB03Job::dropJournal()
{
    TADOQuery drop;
    drop.connection = &BatchConnect;
    return dm->JustDoSQL(&drop, u"DROP TABLE $$"_s + kJournal, FqryTemp, 0, false, false);
}

bool TAXPB03Job::journalStands()
{
    return PeriodTurn::tableStands(BatchConnect, kJournal);
}

// Puts back the serials and marks recorded in the journal, from the newest entries to the oldest,
// and then drops the table. The caller must hold the serials' turn. On false the journal still
// stands with the entries not yet undone, so a later call can continue.
bool TAXPB03Job::undoRenumbering(QString &xError)
{
    TADOQuery last;
    last.connection = &BatchConnect;
    // Last step first: the final serials back to the temporary ones, then those back to
    // the serials and marks before (the lines, the staged rows alike).
    const QString mc = journalJoin(u"TAXMC"_s, u"MC001,MC002,MC006"_s, u"TOS"_s) + u"AND J.TBL='C' "_s;
    const QString md = journalJoin(u"TAXMD"_s, u"MD001,MD002,MD004"_s, u"TOS"_s) + u"AND J.TBL='C' "_s;
    const QString mf = journalJoin(u"TAXMF"_s, u"MF001,MF002,MF005"_s, u"TOS"_s) + u"AND J.TBL='F' "_s;
    // A range may hold entries of both passes, so the statements for pass 2 must run before those
    // for pass 1: a row goes from 0000012 back to its letters and only then to its first serial.
    // The mark is restored from pass 1 alone, because by pass 2 it had already been changed to
    // 'N'. TAXMD has no entries of its own and follows those of its voucher.
    const QStringList statements { u"UPDATE TAXMC SET MC006=J.FROMS"_s + mc + u"AND J.PASS=2"_s,
        u"UPDATE TAXMD SET MD004=J.FROMS"_s + md + u"AND J.PASS=2"_s,
        u"UPDATE TAXMF SET MF005=J.FROMS"_s + mf + u"AND J.PASS=2"_s,
        u"UPDATE TAXMC SET MC006=J.FROMS"_s + mc + u"AND J.PASS=1 AND J.KEEP='Y'"_s,
        u"UPDATE TAXMC SET MC006=J.FROMS,MC016=J.O16"_s + mc + u"AND J.PASS=1 AND J.KEEP='N'"_s,
        u"UPDATE TAXMD SET MD004=J.FROMS"_s + md + u"AND J.PASS=1"_s,
        u"UPDATE TAXMF SET MF005=J.FROMS"_s + mf + u"AND J.PASS=1"_s };
    std::vector<std::unique_ptr<TADOQuery>> prepared;
    for (const QString &sql : std::as_const(statements)) {
        prepared.push_back(std::make_unique<TADOQuery>());
        prepared.back()->connection = &BatchConnect;
        PrepareSQL(prepared.back().get(), sql);
    }
    TADOQuery drop;
    drop.connection = &BatchConnect;
    dm->PrepareSQL(&drop, u"DELETE FROM $$"_s + kJournal + u" WHERE SEQ BETWEEN :A AND :B"_s, false);
    // A range those refuse (a serial one row gave up and a later one took, as a temporary a
    // broken run left): its entries one at a time from the last, each row taking its serial
    // back once the row that took it has given it up.
    TADOQuery entries, backSerial, backMarked, backLines, backStaged;
    for (TADOQuery *query : { &entries, &backSerial, &backMarked, &backLines, &backStaged })
        query->connection = &BatchConnect;
    dm->PrepareSQL(&entries,
        u"SELECT PASS,TBL,C,M,FROMS,TOS,KEEP,O16 FROM $$"_s + kJournal
            + u" WHERE SEQ BETWEEN :A AND :B ORDER BY SEQ DESC"_s,
        false);
    PrepareSQL(&backSerial, u"UPDATE $$TAXMC SET MC006=:FROMS WHERE MC001=:C AND MC002=:M AND MC006=:TOS"_s);
    PrepareSQL(&backMarked,
        u"UPDATE $$TAXMC SET MC006=:FROMS,MC016=:O16 WHERE MC001=:C AND MC002=:M AND MC006=:TOS"_s);
    PrepareSQL(&backLines, u"UPDATE $$TAXMD SET MD004=:FROMS WHERE MD001=:C AND MD002=:M AND MD004=:TOS"_s);
    PrepareSQL(&backStaged, u"UPDATE $$TAXMF SET MF005=:FROMS WHERE MF001=:C AND MF002=:M AND MF005=:TOS"_s);
    // Undoes a range row by row inside the caller's transaction. A voucher's lines are moved with
    // it, and the entries are deleted only after all rows have gone back. One refusal makes the
    // whole range fail.
    const auto oneAtATime = [&](const QVariantList &xRange) {
        if (!dm->RunSQL(&entries, xRange, 0, false))
            return false;
        const auto closed = qScopeGuard([&entries] { entries.close(); });
        for (entries.first(); !entries.eof(); entries.next()) {
            const auto v = [&entries](const QString &xName) { return entries.fieldByName(xName).value(); };
            const QVariantList key { v(u"FROMS"_s), v(u"C"_s), v(u"M"_s), v(u"TOS"_s) };
            bool done = false;
            if (v(u"TBL"_s).toString() == u"F")
                done = dm->RunSQL(&backStaged, key, 0, false);
            else if (v(u"PASS"_s).toInt() == 1 && v(u"KEEP"_s).toString() == u"N")
                done = dm->RunSQL(&backMarked,
                           QVariantList { v(u"FROMS"_s), v(u"O16"_s), v(u"C"_s), v(u"M"_s), v(u"TOS"_s) }, 0,
                           false)
                    && dm->RunSQL(&backLines, key, 0, false);
            else
                done = dm->RunSQL(&backSerial, key, 0, false) && dm->RunSQL(&backLines, key, 0, false);
            if (!done)
                return false;
        }
        return dm->RunSQL(&drop, xRange, 0, false);
    };
    for (;;) {
        if (!dm->JustDoSQL(&last, u"SELECT MAX(SEQ) AS S FROM $$"_s + kJournal, FqryTemp, 0, false, false)) {
            xError = Glb->runSqlError;
            return false;
        }
        const QVariant highest = last.fieldByName(u"S"_s).value();
        last.close();
        if (highest.isNull())
            break;
        // The range counts down from the highest entry left: with 2500 entries and steps of 1000
        // it is 1501 to 2500. Rows go back and their entries are deleted in one transaction, so an
        // interrupted undo leaves a journal that still matches the rows.
        const QVariantList range { highest.toInt() - kStepRows + 1, highest.toInt() };
        const auto atOnce = [&] {
            for (const auto &statement : prepared)
                if (!dm->RunSQL(statement.get(), range, 0, false))
                    return false;
            return dm->RunSQL(&drop, range, 0, false);
        };
        if (!InTransaction(atOnce, xError) && !InTransaction([&] { return oneAtATime(range); }, xError))
            return false;
    }
    if (dropJournal())
        return true;
    xError = Glb->runSqlError;
    return false;
}

// Must run under the serials' turn, since a standing journal could otherwise belong to a
// renumbering that is still at work. If the undo fails it throws, which keeps the caller from
// changing serials on top of a half-finished state.
void TAXPB03Job::recoverRenumbering()
{
    if (!journalStands())
        return;
    QString error;
    if (!undoRenumbering(error))
        throw plat::Error(u"前次未完成之流水號重編無法回復 "_s + error);
    addResult(u"前次未完成之流水號重編已回復"_s);
}

// Runs the two passes under the serials' turn and journal, and gives true when they are complete
// or none is wanted. The closing transaction drops the journal and, in a run without summing, also
// deletes the staged rows. In a staged run those rows are the source of the file and stay. After a
// failure the undo runs here, and after a stop it is left to the next run.
bool TAXPB03Job::Renumber()
{
    if (!FGO || FchkSortMC006 == u"Y"_s)
        return true;
    // All or nothing: a renumbering given up midway (a voucher that takes no serial,
    // another's lock held past the wait) is undone, none left temporary.
    QString reason;
    std::unique_ptr<plat::db::DocumentLock> turn; // held until it is undone too
    try {
        turn = serialsTurn();
        if (!turn)
            return false; // a stop or the limit, said
        const QString sized = u"varchar(20)"_s;
        // Creating the table also guards the journal: if one still stands, the statement fails and
        // no entries of two renumberings are mixed.
        if (!dm->JustDoSQL(&qryTemp,
                u"CREATE TABLE $$"_s + kJournal + u" (SEQ int NOT NULL PRIMARY KEY, PASS int NOT NULL, "_s
                    + u"TBL varchar(1) NOT NULL, C "_s + sized + u" NOT NULL, M "_s + sized
                    + u" NOT NULL, FROMS "_s + sized + u" NOT NULL, TOS "_s + sized
                    + u" NOT NULL, KEEP varchar(1) NOT NULL, O16 "_s + sized + u" NULL)"_s,
                FqryTemp, 0, false, false))
            throw plat::Error(Glb->runSqlError);
        m_entries = 0;
        m_journal = std::make_unique<Journal>();
        // The prepared statements are released before the handler below runs, also when a pass
        // throws, so they are gone before the undo drops the table.
        const auto ended = qScopeGuard([this] { m_journal.reset(); });
        OtherBatch();
        // The last step: the staged rows the renumbered vouchers replace go, and the journal.
        const bool finished
            = InTransaction([&] { return (Staged() || deleteSummaryRows(false)) && dropJournal(); }, reason);
        if (finished)
            return true;
    } catch (const std::exception &e) {
        reason = plat::errorText(e);
    }
    // A signal ends the run before its next step: the journal stands, undone by the next
    // run or repair of the serials before anything else.
    if (stopsHere()) {
        if (journalStands())
            addResult(u"流水號重編已中斷, 下次執行或修正流水號時回復"_s);
        return false;
    }
    // Counts the failed renumbering as a failure of the run, whether or not the undo succeeds.
    ++FRollBacks;
    QString error;
    if (journalStands() && !undoRenumbering(error))
        addResultError(u"流水號重編未能回復, 下次執行時回復 !! "_s + reason + u' ' + error);
    else
        addResultError(u"流水號重編已回復 !! "_s + reason);
    return false;
}

void TAXPB03Job::OtherBatch()
{
    if (Staged())
        renumberStaged();
    else
        renumberVouchers();
}

// Gives one row the next serial that the database accepts, each try in its own transaction. If
// "0000013" is refused, "0000014" is tried, and the next row starts from 15 because xCounter is
// shared. After 50 refusals it throws, since going on would leave a row without a serial.
void TAXPB03Job::updateSerial(
    std::function<bool(const QString &)> xRun, int &xCounter, bool xFinal, const QString &xWhat)
{
    QString error;
    for (int attempt = 1; attempt <= 50; ++attempt) {
        ++xCounter;
        const QString serial = xFinal ? FinalSerial(xCounter) : TemporarySerial(xCounter);
        if (InTransaction([&] { return xRun(serial); }, error))
            return;
    }
    // The renumbering ends here, undone whole.
    throw plat::Error(xWhat + u" 流水號重編失敗 "_s + error);
}

// Renumbers TAXMC in two passes, first to letters and then to numbers. Direct renumbering would
// clash: a row moving from 5 to 3 meets the row that still holds 3. The counter does not restart
// for each company or month.
void TAXPB03Job::renumberVouchers()
{
    TADOQuery list;
    list.connection = &BatchConnect;
    const QString select
        = u" SELECT MC001,MC002,MC003,SUBSTRING(MC004,1,1) AS MC004A,SUBSTRING(MC004,2,1) AS "
          u"MC004B ,MC007 ,MC006,MC008,MC016 FROM $$TAXMC AS TAXMC  WHERE 1=1 "_s
        + companyWhere(u"MC001"_s) + monthWhere(u"MC002"_s);
    QString second = renumberOrder(false);
    // Without chk10 the input vouchers that kindWhere keeps out of the file are sorted last, so
    // they take no serials in the middle of the written ones. If the second of three vouchers is
    // such a one, it gets 3 and the third gets 2. The condition mirrors the one in kindWhere and
    // has to change with it.
    if (Fchk10 != u"Y"_s) {
        const QString keys = Fcbo03 == u"2"_s
            ? u" MC002,SUBSTRING(MC004,1,1) DESC,SUBSTRING(MC004,2,1),MC007,MC010"_s
            : Fcbo14 == 2 ? u" MC002,SUBSTRING(MC004,1,1),SUBSTRING(MC004,2,1),MC019 desc,MC006 "_s
                          : u" MC002,SUBSTRING(MC004,1,1),SUBSTRING(MC004,2,1),MC007,MC010"_s;
        second
            = u" ORDER BY (CASE WHEN SUBSTRING(MC004,1,1)='2' AND MC014 IN ('3','4') AND NOT(MC012='2' AND "
              u"MC004 IN ('21','25')) THEN 1 ELSE 0 END),"_s
            + keys;
    }
    for (const bool final : { false, true }) {
        // The second order reads the serials the first pass gave (its ties, MC006).
        PrepareSQL(&list, select + (final ? second : renumberOrder(false)));
        renumberPass(list, final, false);
    }
}

// Renumbers TAXMF with the same two passes and one order for both. No voucher side is selected
// here, so the staged rows of the chosen companies and months are all numbered in one sequence.
void TAXPB03Job::renumberStaged()
{
    TADOQuery list;
    list.connection = &BatchConnect;
    const QString select = u" SELECT MF001,MF002,SUBSTRING(MF003,1,1) AS MF003A,SUBSTRING(MF003,1,2) AS "
                           u"MF003B,MF006,MF005 FROM $$TAXMF AS TAXMF  WHERE 1=1 "_s
        + companyWhere(u"MF001"_s) + monthWhere(u"MF002"_s) + renumberOrder(true);
    PrepareSQL(&list, select);
    for (const bool final : { false, true })
        renumberPass(list, final, true);
}

// Copies what a step needs out of the query row, because the step works on its rows after the
// query has moved on. The serial is kept untrimmed, as it is the key by which the row is found
// again. Staged rows have no mark to keep or restore.
TAXPB03Job::ListedRow TAXPB03Job::listedRow(TADOQuery &xList, bool xStaged)
{
    ListedRow row;
    row.company = xList.fieldByName(xStaged ? u"MF001"_s : u"MC001"_s).asString();
    row.month = xList.fieldByName(xStaged ? u"MF002"_s : u"MC002"_s).asString();
    row.old = xList.fieldByName(xStaged ? u"MF005"_s : u"MC006"_s).asString();
    if (!xStaged) {
        row.keepsMark = keepsSummaryMark(plat::trim(
            xList.fieldByName(u"MC004A"_s).asString() + xList.fieldByName(u"MC004B"_s).asString()));
        row.mark = xList.fieldByName(u"MC016"_s).value();
    }
    return row;
}

// Gives the listed rows their serials for one pass, letters or final numbers, in the order of
// xList. It prepares the statements for the table at hand, then reads a chunk, renumbers it as one
// step and goes on. Renumber must have created m_journal and its table before this.
void TAXPB03Job::renumberPass(TADOQuery &xList, bool xFinal, bool xStaged)
{
    Journal &j = *m_journal;
    // The statements of the pass's steps.
    dm->PrepareSQL(&j.entries, journalInsert(kSerialRows), false);
    dm->PrepareSQL(&j.entry, journalInsert(1), false);
    for (TADOQuery *query : { &j.entries, &j.rest, &j.entry, &j.setRows, &j.setMarked, &j.setLines,
             &j.setSerial, &j.setMark, &j.setLine })
        query->connection = &BatchConnect;
    if (xStaged) {
        PrepareSQL(&j.setRows,
            u"UPDATE TAXMF SET MF005=J.TOS"_s + journalJoin(u"TAXMF"_s, u"MF001,MF002,MF005"_s, u"FROMS"_s));
        PrepareSQL(&j.setSerial,
            u" UPDATE $$TAXMF SET MF005=:MF005A WHERE MF001=:MF001 and MF002=:MF002 and MF005=:MF005B "_s);
    } else {
        const QString rows = journalJoin(u"TAXMC"_s, u"MC001,MC002,MC006"_s, u"FROMS"_s);
        // Vouchers are split by KEEP, because one group changes only the serial while the other
        // also has its mark set to 'N'. Each voucher of a step falls under exactly one of the two
        // statements.
        PrepareSQL(&j.setRows, u"UPDATE TAXMC SET MC006=J.TOS"_s + rows + u"AND J.KEEP='Y'"_s);
        PrepareSQL(&j.setMarked, u"UPDATE TAXMC SET MC006=J.TOS,MC016='N'"_s + rows + u"AND J.KEEP='N'"_s);
        // The lines carry the serial in their key.
        PrepareSQL(&j.setLines,
            u"UPDATE TAXMD SET MD004=J.TOS"_s + journalJoin(u"TAXMD"_s, u"MD001,MD002,MD004"_s, u"FROMS"_s));
        const QString key = u" WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006C "_s;
        PrepareSQL(&j.setMark, u" UPDATE $$TAXMC SET MC006=:MC006,MC016='N' "_s + key);
        PrepareSQL(&j.setSerial, u" UPDATE $$TAXMC SET MC006=:MC006 "_s + key);
        PrepareSQL(&j.setLine,
            u" UPDATE $$TAXMD SET MD004=:MD004  WHERE MD001=:MD001 AND MD002=:MD002 AND MD004=:MD004C "_s);
    }
    // Each pass counts from zero, so the final pass starts at 0000001 no matter which letters the
    // first pass used.
    int counter = 0;
    QList<ListedRow> step;
    // Read forward (sorted by the statement before its first row), a step at a time.
    RunSQLInChunks(
        &xList, FqryTemp, kStepRows,
        [&] {
            for (; !xList.eof(); xList.next()) {
                step << listedRow(xList, xStaged);
                if (!xStaged && OnIdle)
                    OnIdle();
            }
            renumberStep(step, counter, xFinal, xStaged);
            step.clear();
            // A stop ends the renumbering before its next step (Renumber).
            if (stopsHere())
                throw plat::Abort();
            return true;
        },
        true);
}

// Moves one chunk of rows in a single outer transaction, so the journal and the rows change
// together or not at all. The fast way with joined updates is tried first. If it is refused, its
// work is taken back and the rows go one by one, where single serials can be skipped.
void TAXPB03Job::renumberStep(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged)
{
    QString error;
    const int entries = m_entries;
    const bool done = InTransaction(
        [&] {
            QString refused;
            // The fast way counts on a copy, so a refused try uses up no serials. m_entries is set
            // back for the same reason, or the journal would have gaps and reused row counts would
            // not match.
            int counter = xCounter;
            if (InTransaction([&] { return stepAtOnce(xRows, counter, xFinal, xStaged); }, refused)) {
                xCounter = counter;
                return true;
            }
            m_entries = entries;
            stepOneByOne(xRows, xCounter, xFinal, xStaged);
            return true;
        },
        error);
    if (!done)
        throw plat::Error(error);
}

// Writes the journal entries for the whole step and then moves the rows by joining on them. It
// gives false when a serial is not of the kind this pass expects, letters in the final pass and
// numbers in the first, or when any statement fails. The caller then has to undo the attempt.
bool TAXPB03Job::stepAtOnce(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged)
{
    // A serial taken by a row of the selection not renumbered yet (a temporary one left
    // by a broken run, or a number before the final pass): the rows go one at a time.
    for (const ListedRow &row : xRows)
        if ((row.old >= u"A"_s) != xFinal)
            return false;
    Journal &j = *m_journal;
    const int first = m_entries + 1;
    QVariantList values;
    // Writes the collected entries. Full blocks reuse one prepared statement, and a shorter last
    // block gets a statement of its own size: with blocks of 100, 250 rows give two full inserts
    // and one of 50 rows, or 450 values.
    const auto flush = [&] {
        if (values.isEmpty())
            return true;
        TADOQuery *into = &j.entries;
        if (values.size() < kSerialRows * 9) {
            dm->PrepareSQL(&j.rest, journalInsert(int(values.size() / 9)), false);
            into = &j.rest;
        }
        const bool done = dm->RunSQL(into, values, 0, false);
        values.clear();
        return done;
    };
    for (const ListedRow &row : xRows) {
        ++xCounter;
        // The nine values follow the column order of journalInsert. row.old goes to FROMS, the key
        // the updates search, and the new serial goes to TOS.
        values << ++m_entries << (xFinal ? 2 : 1) << (xStaged ? u"F"_s : u"C"_s) << row.company << row.month
               << row.old << (xFinal ? FinalSerial(xCounter) : TemporarySerial(xCounter))
               << (row.keepsMark ? u"Y"_s : u"N"_s) << row.mark;
        if (values.size() == kSerialRows * 9 && !flush())
            return false;
    }
    if (!flush())
        return false;
    // Only the entries of this step are joined. Entries of earlier steps remain in the journal for
    // an undo and must not be applied a second time.
    const QVariantList range { first, m_entries };
    for (TADOQuery *update : { &j.setRows, &j.setMarked, &j.setLines })
        if (!update->sqlText().isEmpty() && !dm->RunSQL(update, range, 0, false))
            return false;
    return true;
}

// Moves the rows singly after the joined way was refused. Each row, its lines and its journal
// entry succeed or fail together, and updateSerial tries further serials for a row that is
// refused. If a row finds none, the exception ends the step.
void TAXPB03Job::stepOneByOne(const QList<ListedRow> &xRows, int &xCounter, bool xFinal, bool xStaged)
{
    Journal &j = *m_journal;
    for (const ListedRow &row : xRows) {
        const auto run = [&](const QString &serial) {
            const QVariantList values { serial, row.company, row.month, row.old };
            const bool set = xStaged ? dm->RunSQL(&j.setSerial, values, 0, false)
                                     : dm->RunSQL(row.keepsMark ? &j.setSerial : &j.setMark, values, 0, false)
                    && dm->RunSQL(&j.setLine, values, 0, false);
            return set
                && dm->RunSQL(&j.entry,
                    QVariantList { m_entries + 1, xFinal ? 2 : 1, xStaged ? u"F"_s : u"C"_s, row.company,
                        row.month, row.old, serial, row.keepsMark ? u"Y"_s : u"N"_s, row.mark },
                    0, false);
        };
        updateSerial(run, xCounter, xFinal,
            u"申報公司:"_s + row.company + u" 年月:"_s + row.month
                + (xStaged ? u" 暫存流水號:"_s : u" 流水號:"_s) + row.old);
        // The entry number advances only after success, so repeated tries for one row use the same
        // SEQ.
        ++m_entries;
    }
}

// Gives vouchers with a letter serial a number after the highest one of their company and month.
// The result is the count of such vouchers found, including those skipped or not repaired. It
// throws when the turn is not obtained or an old journal cannot be undone.
int TAXPB03Job::ReMC006(bool xPrompt)
{
    const auto turn = serialsTurn();
    if (!turn)
        throw plat::Abort(); // a stop or the limit, said
    // The journal comes first because it knows the original serials. If the letters were replaced
    // by new numbers before this, the undo would no longer find the rows it recorded.
    recoverRenumbering();
    TADOQuery rows, setSerial, setLines;
    for (TADOQuery *query : { &rows, &setSerial, &setLines })
        query->connection = &BatchConnect;
    JustDoSQL(&rows, u"  SELECT MC001,MC002,MC006 FROM $$TAXMC  WHERE MC006 >='A'  "_s, FqryTemp, 0, true);
    PrepareSQL(&setSerial,
        u" UPDATE $$TAXMC SET MC006=:MC006 WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006C "_s);
    // The lines carry the serial in their key: they follow in the same transaction.
    PrepareSQL(&setLines,
        u" UPDATE $$TAXMD SET MD004=:MD004  WHERE MD001=:MD001 AND MD002=:MD002 AND MD004=:MD004C "_s);
    int read = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        ++read;
        const QString company = rows.fieldByName(u"MC001"_s).asString();
        const QString month = rows.fieldByName(u"MC002"_s).asString();
        const QString old = rows.fieldByName(u"MC006"_s).asString();
        if (plat::trim(company).isEmpty() || plat::trim(month).isEmpty())
            continue;
        QVariant found;
        // Asked again for every row, as the row before may just have taken the next number. A
        // highest serial of "0000120" gives "0000121", and none gives "0000001". If the highest is
        // not a number, the voucher is skipped.
        dm->GetCheckData(nullptr, u"TAXMC"_s, u"V03"_s, QVariantList { company, month }, false, found);
        const QString highest = plat::trim(found.toList().value(1).toString());
        QString serial = u"0000001"_s;
        if (!highest.isEmpty()) {
            bool number = false;
            const qint64 n = highest.toLongLong(&number);
            if (!number)
                continue;
            serial = QString::number(n + 1).rightJustified(7, u'0');
        }
        const QVariantList values { serial, company, month, old };
        QString error;
        if (!InTransaction(
                [&] {
                    return dm->RunSQL(&setSerial, values, 0, false)
                        && dm->RunSQL(&setLines, values, 0, false);
                },
                error))
            addResultError(u"申報公司:"_s + company + u" 年月:"_s + month + u" 流水號:"_s + old
                + u" 修正失敗 "_s + error);
    }
    rows.close();
    if (xPrompt)
        ShowMessage(u"修正筆數:"_s + QString::number(read));
    return read;
}

// ----- the file

int TAXPB03Job::lastSerial() const
{
    // Reads the seven digits at positions 12 to 18 of the last line written, so the unused numbers
    // continue the file's own count. An empty file gives 0.
    return FLines == 0 ? 0 : FLastLine.mid(11, 7).toInt();
}

// Appends a line and remembers it without its line end, as lastSerial reads it afterwards. FFile
// must be open, which OnBatchExit sees to.
void TAXPB03Job::writeLine(const QByteArray &xLine)
{
    plat::db::StatementPump::poll(); // a window that runs the job paints while the file is written
    FFile->append(xLine + "\r\n");
    FLastLine = xLine;
    ++FLines;
}

// Reports the notes of a record at once and writes its line if it is usable. The voucher lines do
// not come through here, because their notes have to wait until the whole pass is known to be
// good.
void TAXPB03Job::addLine(const MediaRecord &xRecord)
{
    for (const QString &warning : xRecord.Warnings)
        addResultWarning(warning);
    for (const QString &error : xRecord.Errors)
        addResultError(error);
    if (xRecord.Usable())
        writeLine(xRecord.Bytes);
    else
        ++FRollBacks; // a line the file should hold and does not: a failure of the run
}

// Writes the file once the rows are ready. Voucher lines must precede unused numbers, since the
// latter continue their serials. Unused numbers belong to the sales side and are left out of an
// input-only run. Any early return drops the unfinished file through the scope guard.
void TAXPB03Job::OnBatchExit()
{
    if (!FGO)
        return;
    // The lines go to the file as they are made (the vouchers' lines, then the unused
    // numbers asked for); it is placed whole at the end, or not at all.
    FFile = std::make_unique<plat::FileInParts>(plat::paths::toLocal(Filename));
    const auto unplaced = qScopeGuard([this] { FFile.reset(); }); // its temporary goes
    FLines = 0;
    FLastLine.clear();
    writeVoucherLines();
    if (!FGO)
        return;
    if (Fchk07 == u"Y"_s && Fcbo03 != u"1"_s)
        writeUnusedNumbers();
    // A stopped run places no file.
    if (!FGO || stopsHere())
        return;
    // The count of lines is that of a file placed.
    if (saveFile())
        addResult(u"   產生筆數:"_s + QString::number(FLines));
}

// Writes a line for each selected row in serial order, from TAXMF in a staged run and from TAXMC
// otherwise. FGO is cleared when the run is stopped or temporary serials turn up, and OnBatchExit
// then places no file.
void TAXPB03Job::writeVoucherLines()
{
    const bool staged = Staged();
    QString sql;
    // The columns the lines are made of (the forward read copies what it reads).
    if (staged)
        sql = u" SELECT MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF011,MF012,MF013,MF014,"
              u"MF015,MF016 FROM $$TAXMF AS TAXMF  WHERE 1=1 "_s
            + companyWhere(u"MF001"_s) + monthWhere(u"MF002"_s) + kindWhere(true, false)
            + u" ORDER BY MF005 "_s;
    else
        sql = u" SELECT MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC014,MC015,"
              u"MC016,MC027 FROM $$TAXMC TAXMC  WHERE 1=1 "_s
            + companyWhere(u"MC001"_s) + monthWhere(u"MC002"_s) + kindWhere(false, false) + exportExclusion()
            + u" ORDER BY MC006 "_s;
    PrepareSQL(&qryWrite, sql);
    const QString serialColumn = staged ? u"MF005"_s : u"MC006"_s;
    const QString companyColumn = staged ? u"MF001"_s : u"MC001"_s;
    // The layout is chosen once from the first month, so all voucher lines of the file share it.
    const bool wide = WideVoucherLayout(FFromMonth);
    const MediaColumns columns
        = [this](const QString &column) { return qryWrite.fieldByName(column).value(); };
    // One pass in the file's order: each line is written as it is made. A temporary
    // serial left in the selection means the serials are not those of the file: no
    // line is written then, nor said (the lines' notes wait for the pass to end).
    QStringList temporary;
    QList<std::pair<bool, QString>> notes; // an error, or a warning
    int refused = 0;
    RunSQLInChunks(
        &qryWrite, FqryTemp, kChunkRows,
        [&] {
            for (; !qryWrite.eof(); qryWrite.next()) {
                const QString company = qryWrite.fieldByName(companyColumn).asString();
                if (qryWrite.fieldByName(serialColumn).asString() >= u"A"_s)
                    temporary << company + u'/'
                            + qryWrite.fieldByName(staged ? u"MF002"_s : u"MC002"_s).asString() + u'/'
                            + qryWrite.fieldByName(serialColumn).asString();
                // After the first temporary serial no more lines are made, but reading goes on so
                // that the error can list them all. Lines already appended do no harm, because the
                // file is not placed in that case.
                if (!temporary.isEmpty())
                    continue;
                const MediaRecord record
                    = VoucherLine(staged ? VoucherLineSource::FromTAXMF(company, columns)
                                         : VoucherLineSource::FromTAXMC(company, columns),
                        wide);
                for (const QString &warning : record.Warnings)
                    notes.append({ false, warning });
                for (const QString &error : record.Errors)
                    notes.append({ true, error });
                if (record.Usable())
                    writeLine(record.Bytes);
                else
                    ++refused;
            }
            // A stop ends the lines before the next chunk; the file is not placed.
            if (stopsHere()) {
                FGO = false;
                return false;
            }
            return true;
        },
        true);
    if (!FGO)
        return;
    if (!temporary.isEmpty()) {
        addResultError(u"流水號尚未重編完成,不產生媒體資料:"_s + temporary.join(u','));
        FGO = false;
        return;
    }
    // The notes are reported only now, when neither a stop nor a temporary serial has ended the
    // pass.
    for (const auto &[error, note] : notes) {
        if (error)
            addResultError(note);
        else
            addResultWarning(note);
    }
    FRollBacks += refused; // lines the file should hold and does not: failures of the run
}

// Adds lines for invoice numbers in the chosen tracks that no voucher accounts for. It first
// collects the issued numbers and the covered ranges in memory, because qryWrite is reused for
// each query and finally holds the tracks. Gaps up to the last used number are always listed
// singly, while the numbers after it are listed singly or as one line per track, depending on
// Frg10.
void TAXPB03Job::writeUnusedNumbers()
{
    if (!FGO)
        return;
    const bool wide = WideVoucherLayout(FFromMonth);
    QString where;
    // With both months given, a track must lie wholly inside them: it starts no earlier than the
    // first and ends no later than the last.
    if (!FFromMonth.isEmpty() && !FToMonth.isEmpty())
        where = u"Where MB002>= "_s + QuotedStr(FFromMonth) + u" AND MB003<="_s + QuotedStr(FToMonth) + u' ';
    else if (!FFromMonth.isEmpty())
        where = u"Where MB002>= "_s + QuotedStr(FFromMonth);
    else
        where = u"Where MB003<= "_s + QuotedStr(FToMonth);
    const QString tracks
        = u"SELECT TAXMB.*,MA003,MA004 FROM $$TAXMB TAXMB LEFT JOIN $$TAXMA TAXMA ON MB001=MA001 "_s + where
        + companyWhere(u"MB001"_s);
    // The numbers issued in the months and the ranges of the summary sales vouchers.
    QSet<QString> issued;
    JustDoSQL(&qryWrite,
        u"SELECT MC001,MC010 FROM $$TAXMC TAXMC WHERE SUBSTRING(MC007,1,6) BETWEEN "_s + QuotedStr(FFromMonth)
            + u" AND "_s + QuotedStr(FToMonth) + u' ' + companyWhere(u"MC001"_s),
        FqryTemp, 0, true);
    for (qryWrite.first(); !qryWrite.eof(); qryWrite.next())
        issued.insert(plat::trim(qryWrite.fieldByName(u"MC001"_s).asString()) + u'|'
            + plat::trim(qryWrite.fieldByName(u"MC010"_s).asString()));
    struct Range {
        QString company, first, last;
    };
    QList<Range> covered;
    JustDoSQL(&qryWrite,
        u"SELECT MC001,MC008,MC010 FROM $$TAXMC TAXMC WHERE (MC004 IN ('31','32','35')) AND (MC016='Y') "_s
            + companyWhere(u"MC001"_s),
        FqryTemp, 0, true);
    for (qryWrite.first(); !qryWrite.eof(); qryWrite.next()) {
        // MC008 holds only the digits of the last number, so the two track letters are taken from
        // the first. MC010 "AB12345600" with MC008 "12345649" covers up to "AB12345649".
        const QString first = plat::trim(qryWrite.fieldByName(u"MC010"_s).asString());
        covered.append({ plat::trim(qryWrite.fieldByName(u"MC001"_s).asString()), first,
            first.left(2) + plat::trim(qryWrite.fieldByName(u"MC008"_s).asString()) });
    }
    qryWrite.close();
    const auto isCovered = [&covered](const QString &company, const QString &number) {
        // The text comparison gives number order only because the numbers have two letters and a
        // fixed count of digits.
        for (const Range &range : covered)
            if (range.company == company && range.first <= number && number <= range.last)
                return true;
        return false;
    };

    // Continues after the last voucher line. If that line carries serial 0000120, the first unused
    // number gets 0000121.
    int serial = lastSerial();
    // Builds the source from the track on which qryWrite stands and uses up a serial with each
    // call, so it must be called once for each line wanted.
    const auto source = [&](const QString &format, const QString &number, const QString &kind) {
        UnusedNumberSource u;
        u.Company = plat::trim(qryWrite.fieldByName(u"MB001"_s).asString());
        u.Format = format;
        u.Registration = qryWrite.fieldByName(u"MA004"_s).asString();
        u.Serial = FinalSerial(++serial);
        u.EndMonth = plat::trim(qryWrite.fieldByName(u"MB003"_s).asString());
        u.BusinessNo = qryWrite.fieldByName(u"MA003"_s).asString();
        u.Number = number;
        u.Kind = kind;
        u.Zeros = Frg08 == 2;
        u.LastNumber = plat::trim(qryWrite.fieldByName(u"MB007"_s).asString());
        return u;
    };
    const auto trackName = [this]() -> QString {
        return plat::trim(qryWrite.fieldByName(u"MB001"_s).asString()) + u' '
            + plat::trim(qryWrite.fieldByName(u"MB002"_s).asString()) + u' '
            + plat::trim(qryWrite.fieldByName(u"MB006"_s).asString()) + u'~'
            + plat::trim(qryWrite.fieldByName(u"MB007"_s).asString());
    };
    JustDoSQL(&qryWrite, tracks + u" ORDER BY MB004,MB005 "_s, FqryTemp, 0, true);
    for (qryWrite.first(); !qryWrite.eof(); qryWrite.next()) {
        if (stopsHere()) {
            FGO = false;
            qryWrite.close();
            return;
        }
        const QString kind = plat::trim(qryWrite.fieldByName(u"MB004"_s).asString());
        const QString format = TrackFormat(kind);
        if (format.isEmpty()) {
            addResultWarning(
                u"字軌 "_s + trackName() + u" 發票種類:"_s + kind + u" 無格式代號,不產生空白發票資料"_s);
            continue;
        }
        const QString company = plat::trim(qryWrite.fieldByName(u"MB001"_s).asString());
        const QString used = plat::trim(qryWrite.fieldByName(u"MB008"_s).asString());
        const QString end = plat::trim(qryWrite.fieldByName(u"MB007"_s).asString());
        // Walks the track from its first number to its last. The length test ends the loop when
        // the start value or a following number does not have ten characters, and it keeps the
        // text comparison with the end valid.
        for (QString number = plat::trim(qryWrite.fieldByName(u"MB006"_s).asString());
             number.size() == 10 && number <= end; number = NextTrackNumber(number)) {
            // For a track AB00000000 to AB00000049 used up to AB00000030, the numbers after 30
            // come here. They give 19 single lines when Frg10 is 1. When it is 2 they are left to
            // the summary loop below. A track with no last used number is unused as a whole.
            if (used.isEmpty() || number > used) {
                if (Frg10 == 1)
                    addLine(UnusedNumberLine(source(format, number, u"D"_s), wide));
            } else if (!issued.contains(company + u'|' + number) && !isCovered(company, number)) {
                // A number at or below the last used one that was neither issued nor covered is a
                // skipped number. Frg09 decides whether its line is of kind "F" or "D".
                addLine(UnusedNumberLine(source(format, number, Frg09 == u"1"_s ? u"F"_s : u"D"_s), wide));
            }
        }
    }
    if (Frg10 == 2) {
        // Only tracks with numbers left over are read. Each gives one line from the number after
        // MB008, or from MB006 if none was used, and the line's last number is the track's end. In
        // the example above the line would start at AB00000031.
        JustDoSQL(&qryWrite, tracks + u" AND MB008<MB007  ORDER BY MB004,MB005 "_s, FqryTemp, 0, true);
        for (qryWrite.first(); !qryWrite.eof(); qryWrite.next()) {
            const QString format = TrackFormat(qryWrite.fieldByName(u"MB004"_s).asString());
            if (format.isEmpty())
                continue;
            const QString used = plat::trim(qryWrite.fieldByName(u"MB008"_s).asString());
            const QString first = used.isEmpty() ? plat::trim(qryWrite.fieldByName(u"MB006"_s).asString())
                                                 : NextTrackNumber(used);
            addLine(UnusedSummaryLine(source(format, first, u"D"_s), wide));
        }
    }
    qryWrite.close();
}

QN_REGISTER_JOB(TAXPB03Job, "TAXPB03")
