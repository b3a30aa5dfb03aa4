/*
 * Turns blank invoice numbers into vouchers in TAXMC, then uploads each as an issued invoice and
 * as its void. OnBatchEnter writes the vouchers, each in its own transaction; FreeBatch then opens
 * qryMain once and walks it twice, for C0401 and for C0501. FStage decides the message type, the
 * folder, the staging, the mark and the XML, so it has to be set before any of them is asked for.
 * A void is staged only if the issue of the same number was staged under the batch number of this
 * run.
 */
#include "upload/TAXPB104Job.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "mig/InvoiceMessages.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The columns of InsertTAXMC in order: MC001..MC031, MC200..MC215, MC250..MC274, MC300.
const QList<int> &taxmcColumns()
{
    // Built on first use and then shared. Its order is the order in which InsertTAXMC takes its
    // values, so names, markers and values all have to come from this one list.
    static const QList<int> columns = [] {
        QList<int> list;
        // The bounds are inclusive: 31, 16, 25 and 1 columns make 73 in all.
        for (const auto &[first, last] : { std::pair { 1, 31 }, { 200, 215 }, { 250, 274 }, { 300, 300 } })
            for (int column = first; column <= last; ++column)
                list << column;
        return list;
    }();
    return columns;
}

// Index of column MCnnn in FInsertTAXMC.
int mcIndex(int column)
{
    // MC001 is at 0, MC200 at 31, MC250 at 47 and MC300 at 72. A column outside the list gives -1,
    // which is no valid index, so only listed columns may be asked for.
    return int(taxmcColumns().indexOf(column));
}

QString taxmcName(int column)
{
    return u"MC"_s + QString::number(column).rightJustified(3, u'0');
}

QString insertTaxmcSQL()
{
    QStringList names, markers;
    // Names and markers grow in the same loop, which keeps each value under its own column.
    for (int column : taxmcColumns()) {
        names << taxmcName(column);
        markers << u':' + taxmcName(column);
    }
    return u"INSERT INTO TAXMC ("_s + names.join(u',') + u") VALUES ("_s + markers.join(u',') + u')';
}

QString serialText(qint64 xSerial)
{
    // Padding to seven digits, 12 becoming 0000012, makes the order as text equal the order as
    // numbers, which MAX(MC006) needs on a text column.
    return QString::asprintf("%.7lld", xSerial);
}

// A whole number of a range end (WF010, WF011); an unreadable one ends the run.
qint64 rangeEnd(TDataSet &xData, const QString &xField)
{
    return plat::strToInt64(plat::trim(xData.fieldByName(xField).asString()));
}

const QString kVoidReason = u"空白跳號作廢"_s;

} // namespace

TAXPB104Job::TAXPB104Job(TdmBase *xDm) : MigBatchJob(xDm)
{
    PRID = u"TAXPB104"_s;
    Caption = Title();
    // All statements share BatchConnect, so the ones run inside a transaction belong to it and see
    // each other's changes.
    for (TADOQuery *query : { &SelectTAXWF, &MaxMC006, &InsertTAXMC, &DeleteTAXMC, &QueryOpenDate,
             &UpdateTAXWF034, &qryCMSML, &updateMC259, &UpdateMC264, &IssueStaged })
        query->connection = &BatchConnect;
    DeclareCondition(u"me03"_s, u"選擇發票期別(雙月)"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"sp03"_s, u"選擇發票號碼"_s, ConditionKind::List);
    DeclareCondition(u"sp04"_s, u"發票號碼(選項未完成)"_s, ConditionKind::Range);
    DeclareCondition(u"edPathC0401"_s, u"匯出開立(C0401)XML路徑"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path);
    // This condition and chkUPDATE are not declared here; only their captions are changed to speak
    // of the void.
    condition(u"edPathXML"_s)->caption = u"匯出作廢(C0501)XML路徑"_s;
    DeclareCondition(u"chkTAXWF"_s, u"先產生到進銷項維護檔"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(
        u"chkWF034"_s, u"已產生作廢發票不要再產生（TAXWF.WF034）"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkC0401XML"_s, u"產生 開立(C0401) TURNKEY"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkC0501XML"_s, u"產生 作廢(C0501) TURNKEY"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票作廢上傳碼"_s;
}

QString TAXPB104Job::Title()
{
    return u"空白跳號轉開立與作廢發票 並且上傳(TAXPB104)"_s;
}

QString TAXPB104Job::Notes()
{
    return u"*. 空白跳號先產生到進銷項維護檔(TAXMC), 來源 MC003='TAXWF', 格式 35, 已作廢(空白跳號作廢)\n"
           u"*. 再產生 開立(C0401) 及 作廢(C0501) XML, 兩個批次號\n"
           u"*. XML 檔名預設為 ：訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB104Job::MessageType() const
{
    // Also the type under which rows are staged, deleted and read back, so a wrong stage would
    // touch the other message's rows.
    return FStage == Stage::C0401 ? u"C0401"_s : u"C0501"_s;
}

QString TAXPB104Job::RootElement() const
{
    return FStage == Stage::C0401 ? u"Invoice"_s : u"CancelInvoice"_s;
}

QString TAXPB104Job::OutputOption() const
{
    return FStage == Stage::C0401 ? u"edPathC0401"_s : u"edPathXML"_s;
}

QString TAXPB104Job::OutputFolderName() const
{
    return FStage == Stage::C0401 ? u"C0401匯出XML路徑(TAXPB97_XML_PATH)"_s : MigBatchJob::OutputFolderName();
}

bool TAXPB104Job::WritesFiles() const
{
    // Each stage has its own switch. It also decides in FreeBatch whether the stage's output
    // folder is checked.
    return OptionFlag(FStage == Stage::C0401 ? u"chkC0401XML"_s : u"chkC0501XML"_s);
}

bool TAXPB104Job::HasRegenerationPage() const
{
    // The page writes the voids only.
    return FStage == Stage::C0501;
}

QString TAXPB104Job::XmlPathDescription() const
{
    return u"C0501平台存證作廢發票訊息(B2C)上傳資料XML"_s;
}

QString TAXPB104Job::XmlPathDefault() const
{
    return u"D:\\EINVTurnkey\\UpCast\\B2CSTORAGE\\C0501\\SRC"_s;
}

void TAXPB104Job::InitDefaults()
{
    MigBatchJob::InitDefaults();
    SetDefault(u"edPathC0401"_s,
        dm->DoGetCMSKB(u"TAXPB97_XML_PATH"_s, u"D:\\EINVTurnkey\\UpCast\\B2CSTORAGE\\C0401\\SRC"_s, u"C"_s,
            u"C0401平台存證開立發票訊息(B2C)上傳資料XML"_s));
}

// ----- the statements

void TAXPB104Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString period;
    AddWhere(period, u"me03"_s, u"WF004"_s, u" = "_s);
    // FYM2 is the chosen period in its stored form, the later month of the two.
    ZtStoredValue(vt_YYMM, plat::trim(Option(u"me03"_s)), FYM2);
    // The earlier month of the period: 202404 becomes 20240401, a month back is 20240301, and the
    // first six characters give 202403. Going through a date also carries January back into the
    // year before.
    FYM1 = YmdAdd(QString(FYM2 + u"01"_s), u"M"_s, -1).left(6);
    QString ranges, numbers;
    AddWhere(ranges, u"sp04"_s, u"WF005+WF010"_s);
    // Kept as a member because generateVouchers needs the same range after this method has ended.
    // It is cleared first, since AddWhere adds to the text it is given.
    FWhereSp04.clear();
    AddWhere(FWhereSp04, u"sp04"_s, u"MC010"_s);
    AddWhere(numbers, u"sp03"_s, u"MC010"_s);

    // Only rows with WF014 at Y and type 7 or 8 become vouchers. With chkWF034 set, ranges already
    // turned into vouchers are left out.
    PrepareSQL(&SelectTAXWF,
        u"SELECT TAXWF.*,MA001,MA003,MA004,MA005,MA006,MA007,MA010 FROM TAXWF\r\n INNER JOIN TAXMA AS T ON "
        u"T.MA003=WF002  WHERE WF014='Y' AND (WF003='7' OR WF003='8')  "_s
            + (OptionFlag(u"chkWF034"_s) ? u" AND WF034=0  "_s : QString()) + period + ranges);
    // MC003, MC012 and MC263 hold the values generateVouchers writes, which tells these vouchers
    // from others in TAXMC. MC264 at N means the void is not yet uploaded; btnReload drops that
    // test so that uploaded ones come again.
    PrepareSQL(&qryMain,
        u" SELECT *  FROM TAXMC   INNER JOIN TAXMA ON MA001=TAXMC.MC001  WHERE MC012='G' AND MC263='Y' AND "
        u"MC003='TAXWF' AND ((MC002="_s
            + ZtLiteral(FYM1) + u") OR (MC002="_s + ZtLiteral(FYM2) + u"))"_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u" AND (MC264='N') "_s) + numbers + FWhereSp04
            + u" ORDER BY MC010 "_s);
    PrepareSQL(
        &MaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM $$TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    PrepareSQL(&InsertTAXMC, insertTaxmcSQL());
    // The earlier voucher of the number, replaced by the new one.
    PrepareSQL(&DeleteTAXMC,
        u" DELETE TAXMC WHERE MC003='TAXWF' AND MC012='G' AND MC263='Y' AND MC264='N' AND ((MC002=:YM1) OR "
        u"(MC002=:YM2)) AND MC010=:MC010 "_s);
    // Once per number: the row's head office and kind lead it to the row through the key.
    PrepareSQL(&UpdateTAXWF034,
        u"UPDATE TAXWF SET WF034=1 WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:WF004 AND "
        u"WF005=:WF005 AND WF010=:WF010 "_s);
    PrepareSQL(&qryCMSML, u" SELECT *  FROM CMSML  "_s);
    PrepareStaging();
    PrepareSQL(
        &updateMC259, u"UPDATE TAXMC SET MC259='Y' WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006 "_s);
    PrepareSQL(
        &UpdateMC264, u"UPDATE TAXMC SET MC264='Y' WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006 "_s);
    // A voucher is voided only once its issue is staged in the run.
    PrepareSQL(&IssueStaged,
        u" SELECT COUNT(*) AS FCOUNT FROM TAXWC WHERE WC001=:WC001 AND WC002='C0401' AND WC003=:WC003 AND "
        u"WC067=:WC067 AND WC090='1' "_s);
    // Forgets which text QueryOpenDate was prepared with, so openDate prepares it again after each
    // new setup.
    FOpenDateSQL.clear();
}

// ----- stage 1: the vouchers

void TAXPB104Job::OnBatchEnter()
{
    // The vouchers are written here, before FreeBatch opens qryMain, so the ones just made are
    // part of the same run.
    MigBatchJob::OnBatchEnter();
    if (OptionFlag(u"chkTAXWF"_s))
        generateVouchers();
}

void TAXPB104Job::generateVouchers()
{
    // One uploaded voucher within the two months and the chosen range is enough to skip generation
    // for the whole selection, not just for its number.
    JustDoSQL(&qryTemp,
        u"SELECT * FROM TAXMC WHERE MC003='TAXWF' AND MC012='G' AND MC263='Y' AND MC264='Y' AND "
        u"((MC002=:YM1) "
        u"OR(MC002=:YM2)) "_s
            + FWhereSp04,
        QVariantList { FYM1, FYM2 }, 0, true);
    const bool uploaded = !qryTemp.isEmpty();
    qryTemp.close();
    if (uploaded) {
        addResultError(u" 進銷項維護檔 有空白跳號已上傳.略過重產生. "_s);
        return;
    }
    RunSQL(&SelectTAXWF, FqryTemp, 0, true);
    TDataSet &s = SelectTAXWF;
    qint64 count = 0;
    // A range of 12345650 to 12345652 counts 3. One whose end lies before its start counts 0
    // instead of lowering the total, just as the loop below makes no pass for it.
    for (s.first(); !s.eof(); s.next())
        count += qMax<qint64>(0, rangeEnd(s, u"WF011"_s) - rangeEnd(s, u"WF010"_s) + 1);
    // The progress display takes an int, so a larger count is capped.
    StatusStart(0, PRID, int(qMin<qint64>(count, std::numeric_limits<int>::max())), 0);

    QString date, time, random; // kept for a range of another source
    for (s.first(); !s.eof(); s.next()) {
        const qint64 last = rangeEnd(s, u"WF011"_s);
        for (qint64 n = rangeEnd(s, u"WF010"_s); n <= last; ++n) {
            if (OnIdle)
                OnIdle();
            if (StopRequested()) {
                addResultWarning(LangText(u"使用者中斷執行!"_s, u"Stopped by the user!"_s));
                // Vouchers written before the stop stay, as each was committed on its own.
                s.close();
                return;
            }
            // The number part is filled to eight digits, which restores leading zeros lost in the
            // conversion: track AB and 123 give AB00000123.
            const QString number = Str(s, u"WF005"_s) + QString::number(n).rightJustified(8, u'0');
            openDate(Str(s, u"WF013"_s), number, date, time, random);
            // Without a sale to take the date from, the voucher gets the first day of the earlier
            // month, such as 20240301.
            if (date.isEmpty())
                date = FYM1 + u"01"_s;
            const QString company = s.fieldByName(u"MA001"_s).asString();
            // Serials run per company and month. The month is that of the date found, which need
            // not be FYM1 or FYM2, and has to match the one put into MC002 below.
            RunSQL(&MaxMC006, QVariantList { company, date.left(6) }, 0, true);
            const QString max = MaxMC006.isEmpty() ? QString() : Str(MaxMC006, u"FMC006"_s);
            MaxMC006.close();

            // Each of the columns starts as an empty string, so those not set below are written as
            // empty text and not as null.
            QVariantList v;
            for (qsizetype i = 0; i < taxmcColumns().size(); ++i)
                v << QVariant(QString());
            v[mcIndex(1)] = company;
            v[mcIndex(2)] = date.left(6);
            v[mcIndex(3)] = u"TAXWF"_s;
            v[mcIndex(4)] = u"35"_s;
            v[mcIndex(5)] = s.fieldByName(u"MA004"_s).asString();
            // An empty month starts at 0000001. The value is only a first try, since DoInsertTAXMC
            // may raise it.
            v[mcIndex(6)] = serialText(max.isEmpty() ? 1 : plat::strToInt64(max) + 1);
            v[mcIndex(7)] = date;
            v[mcIndex(9)] = s.fieldByName(u"MA003"_s).asString().left(8);
            v[mcIndex(10)] = number;
            v[mcIndex(11)] = 0.0;
            v[mcIndex(12)] = u"G"_s;
            v[mcIndex(13)] = 0.0;
            v[mcIndex(15)] = QString(6, u' ');
            // MC259 and MC264 start at N; MarkSources turns them to Y after the issue and the
            // void.
            for (int column : { 16, 17, 200, 205, 207, 208, 215, 257, 259, 264, 271, 272, 300 })
                v[mcIndex(column)] = u"N"_s;
            v[mcIndex(19)] = u"1"_s;
            v[mcIndex(25)] = 0.0;
            v[mcIndex(27)] = u"1"_s;
            v[mcIndex(201)] = u"7"_s;
            v[mcIndex(204)] = u"匿名"_s;
            v[mcIndex(209)] = 1;
            v[mcIndex(251)] = time;
            v[mcIndex(258)] = random;
            // The void takes the date and time of the issue, so both messages of a number carry
            // the same moment.
            v[mcIndex(260)] = date;
            v[mcIndex(261)] = time;
            v[mcIndex(262)] = kVoidReason;
            v[mcIndex(263)] = u"Y"_s;
            // DoInsertTAXMC reads its values from this member and changes the serial in it.
            FInsertTAXMC = v;
            // The range is marked only after a voucher is committed; a number that failed leaves
            // the mark as it was.
            if (DoInsertTAXMC())
                RunSQL(&UpdateTAXWF034,
                    QVariantList { s.fieldByName(u"WF001"_s).asString(), s.fieldByName(u"WF002"_s).asString(),
                        s.fieldByName(u"WF003"_s).asString(), FYM2, s.fieldByName(u"WF005"_s).asString(),
                        s.fieldByName(u"WF010"_s).asString() },
                    0, true);
            StatusProcess();
        }
    }
    s.close();
}

void TAXPB104Job::openDate(
    const QString &xSource, const QString &xNumber, QString &xDate, QString &xTime, QString &xRandom)
{
    QString sql, dateField;
    // Source Y looks in COPTG within the year of the period, and N looks in POSTA. Any other
    // source returns without touching date, time and random, which is how the caller's earlier
    // values carry over.
    if (xSource == u"Y"_s) {
        sql = u"SELECT * FROM COPTG WHERE TG014=:MC010  AND  SUBSTRING(TG021,1,4)=:YM  "_s;
        dateField = u"TG021"_s;
    } else if (xSource == u"N"_s) {
        // The latest bill of that year or before.
        sql = u"SELECT * FROM POSTA WHERE TAXNO=:MC010  AND  SUBSTRING(DATE1,1,4)<=:YM ORDER BY DATE1 DESC "_s;
        dateField = u"DATE1"_s;
    } else {
        return;
    }
    // Called once per number, so the statement is prepared again only when the source changes.
    if (sql != FOpenDateSQL) {
        PrepareSQL(&QueryOpenDate, sql);
        FOpenDateSQL = sql;
    }
    RunSQL(&QueryOpenDate, QVariantList { xNumber, FYM2.left(4) }, 0, true);
    const bool found = !QueryOpenDate.isEmpty();
    // A search that finds nothing clears all three values, unlike an unknown source. The caller
    // then falls back to its own date.
    xDate = found ? Str(QueryOpenDate, dateField) : QString();
    xTime = found ? Str(QueryOpenDate, u"TG251"_s) : QString();
    xRandom = found ? Str(QueryOpenDate, u"TG258"_s) : QString();
    QueryOpenDate.close();
}

bool TAXPB104Job::DoInsertTAXMC()
{
    qint64 serial = plat::strToInt64(FInsertTAXMC[mcIndex(6)].toString());
    // Parameters of DeleteTAXMC: both months are given because the earlier voucher of the number
    // may lie in either.
    const QVariantList earlier { FYM1, FYM2, FInsertTAXMC[mcIndex(10)] };
    QString error;
    // Each retry moves on by one serial, so a first try of 12 ends at 61 after 50 attempts. Any
    // failed attempt is retried this way, whatever its cause, and the error reported is that of
    // the last one.
    for (int attempt = 1; attempt <= 50; ++attempt) {
        if (attempt > 1)
            FInsertTAXMC[mcIndex(6)] = serialText(++serial);
        // A serial taken in the meantime is tried again with the next one.
        if (InTransaction(
                [&] {
                    // Delete and insert share one transaction: if the insert fails, the earlier
                    // voucher comes back. A failed delete skips the insert.
                    return dm->RunSQL(&DeleteTAXMC, earlier, 0, false)
                        && dm->RunSQL(&InsertTAXMC, FInsertTAXMC, 0, false);
                },
                error))
            return true;
    }
    // Reached only when all attempts failed. The caller goes on with the next number.
    ++FRollBacks;
    addResultError(u"發票號碼"_s + FInsertTAXMC[mcIndex(10)].toString() + u' ' + error);
    addResult(u"RollBack !!"_s);
    setQrErrorDescript(u"GET MAX MC006 Failure!! "_s);
    addResult(u"DoOneBatch:INSERT INTO TAXMC -> GET MAX MC006 Failure!! "_s);
    return false;
}

// ----- stages 2 and 3: the messages

void TAXPB104Job::FreeBatch()
{
    BatchJob::FreeBatch();
    if (StopRequested())
        return;
    // Whichever way the method is left, the stage returns to C0501, the one for which
    // HasRegenerationPage is true.
    const auto voids = qScopeGuard([this] { SetStage(Stage::C0501); });
    // Both stages are checked before either runs, so a missing folder for the voids stops the run
    // before any invoice is issued.
    for (Stage stage : { Stage::C0401, Stage::C0501 }) {
        SetStage(stage);
        if (WritesFiles() && !CheckOutputFolder())
            return;
        if (TurnkeyPathIsWhole(OutputPath()))
            QDir().mkpath(plat::paths::toLocal(OutputPath()));
        RecoverFiles();
    }
    RunSQL(&qryCMSML, FqryTemp, 0, true);
    qryCMSML.close();
    // Each voucher's marks are on the disk before its file is placed.
    BatchConnect.setDurableCommits(true);
    const auto normal = qScopeGuard([this] { BatchConnect.setDurableCommits(false); });
    // Read whole, once: the voiding stage walks the very vouchers the issuing stage walked
    // (a voucher another run adds meanwhile is not voided without its issue).
    RunSQL(&qryMain, FqryTemp, 0, true);
    runStage(Stage::C0401);
    // runStage replaces FBatchNo for the second stage, while stageC0501 has to look for issues
    // under the first number.
    FIssueBatch = FBatchNo;
    if (StopRequested())
        return;
    // The second batch number differs from the first.
    plat::pause(2000);
    runStage(Stage::C0501);
}

void TAXPB104Job::runStage(Stage xStage)
{
    SetStage(xStage);
    // The number is exact to the second only, for example 20240301120000 followed by the user,
    // which is why FreeBatch pauses between the stages.
    FBatchNo = plat::now().toString(u"yyyyMMddHHmmss"_s) + u'_' + FUserID;
    addResult(MessageType() + u" 批次號:"_s + FBatchNo);
    // With no vouchers the batch number is still listed, but nothing is staged.
    if (qryMain.isEmpty())
        return;
    StatusStart(0, PRID, qryMain.recordCount(), 0);
    MigBatchJob::DoOneBatch();
}

void TAXPB104Job::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"MC010"_s);
    xWC003 = Str(qryMain, u"MC002"_s);
}

bool TAXPB104Job::StageDocument()
{
    if (FStage == Stage::C0501)
        return stageC0501();
    geneC0401();
    return true;
}

QVariantList TAXPB104Job::voucherHeader()
{
    // Holds what issue and void have in common. WC002 follows the current stage, so the stage has
    // to be set before the call.
    TDataSet &s = qryMain;
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"MC010"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"MC002"_s);
    v[WC(4)] = Str(s, u"MC007"_s);
    v[WC(5)] = u"0000000000"_s;
    v[WC(6)] = Str(s, u"MC009"_s);
    v[WC(8)] = u"1"_s;
    return v;
}

void TAXPB104Job::geneC0401()
{
    TDataSet &s = qryMain;
    const QString number = Str(s, u"MC010"_s), period = Str(s, u"MC002"_s);
    // Takes away what an earlier run staged for the same number, type and period before the new
    // rows go in.
    DeleteStaged(number, MessageType(), period);
    QVariantList v = voucherHeader();
    v[WC(7)] = u"1"_s;
    v[WC(14)] = u"Y"_s;
    v[WC(15)] = u"1"_s;
    v[WC(16)] = Str(s, u"MA005"_s);
    v[WC(17)] = Str(s, u"MA007"_s);
    v[WC(18)] = Str(s, u"MA006"_s);
    v[WC(19)] = Str(s, u"MA010"_s);
    v[WC(22)] = Str(s, u"MC204"_s);
    v[WC(30)] = u"07"_s;
    v[WC(31)] = u"0"_s;
    v[WC(32)] = plat::trim(GetSystemValue(u"SYS004"_s)).toDouble();
    v[WC(35)] = 1.0;
    v[WC(36)] = u"TWD"_s;
    v[WC(37)] = Str(s, u"MC258"_s);
    v[WC(38)] = u"N"_s;
    v[WC(41)] = u"N"_s;
    v[WC(42)] = u"N"_s;
    v[WC(47)] = u"1"_s;
    v[WC(52)] = Str(s, u"MC269"_s);
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXMC"_s;
    v[WC(58)] = Str(s, u"MC251"_s);
    // The batch number, together with WC090 at 1, is what ReadBackSQL and IssueStaged search by;
    // without either the invoice would not be found again and its void would be refused.
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    InsertHeader(v);
    // The invoice gets a single line of quantity 1. Price and amount are not set here and keep
    // what EmptyTaxwdValues gives.
    QVariantList line = EmptyTaxwdValues();
    line[WD(1)] = number;
    line[WD(2)] = MessageType();
    line[WD(3)] = period;
    line[WD(4)] = u"001"_s;
    line[WD(7)] = u"空白零元"_s;
    line[WD(8)] = 1.0;
    line[WD(12)] = u"批"_s;
    line[WD(90)] = u"1"_s;
    InsertLine(line);
}

bool TAXPB104Job::stageC0501()
{
    TDataSet &s = qryMain;
    const QString number = Str(s, u"MC010"_s), period = Str(s, u"MC002"_s);
    // An issue that failed or was not reached is not voided (nor marked void uploaded).
    RunSQL(&IssueStaged, QVariantList { number, period, FIssueBatch }, 0, true);
    // COUNT returns a row even when nothing matches, so the field can be read without testing for
    // an empty result. The batch parameter means an issue from an earlier run does not count.
    const bool issued = IssueStaged.fieldByName(u"FCOUNT"_s).asInteger() > 0;
    IssueStaged.close();
    if (!issued) {
        addResult(u"XXX-發票號碼"_s + number + u":開立(C0401)未轉出,不產生作廢(C0501)"_s);
        return false;
    }
    DeleteStaged(number, MessageType(), period);
    QVariantList v = voucherHeader();
    v[WC(31)] = u"0"_s;
    // Date, time and reason of the void are those generateVouchers wrote into MC260 to MC262.
    v[WC(39)] = Str(s, u"MC260"_s);
    v[WC(40)] = Str(s, u"MC261"_s);
    v[WC(41)] = Str(s, u"MC263"_s);
    v[WC(42)] = u"N"_s;
    v[WC(43)] = Str(s, u"MC267"_s);
    v[WC(44)] = Str(s, u"MC262"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXMC"_s;
    v[WC(58)] = Str(s, u"MC251"_s);
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    // A void has no lines, so only a header is inserted and ReadBackSQL reads only the header.
    InsertHeader(v);
    return true;
}

void TAXPB104Job::MarkSources()
{
    // Company, month and serial name the one voucher. The issue sets only MC259, so a voucher
    // whose void failed keeps MC264 at N and is selected again by the next run, for both messages.
    RunSQL(FStage == Stage::C0401 ? &updateMC259 : &UpdateMC264,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, true);
}

QString TAXPB104Job::ReadBackSQL() const
{
    if (FStage == Stage::C0501)
        return HeaderReadBackSQL(MessageType());
    // The LEFT JOIN keeps the header even if no line is found, and WD004 puts the lines in their
    // sequence.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE "
           u"WC002='C0401' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 ORDER BY WD004 "_s;
}

void TAXPB104Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    if (FStage == Stage::C0401)
        BuildC0401Xml(xRows, xDoc);
    else
        BuildCancelInvoiceXml(xRows, xDoc);
}

bool TAXPB104Job::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"MC010"_s).asString() + u":轉出有誤!!"_s + u'('
        + FailureText(xError) + u')');
    // True lets the run go on to the next voucher, false ends it. A failed issue can be passed
    // over because stageC0501 later refuses to void its number; a failed void stops the stage.
    return FStage == Stage::C0401;
}

QN_REGISTER_JOB(TAXPB104Job, "TAXPB104")
