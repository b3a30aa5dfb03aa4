/*
 * Runs a small job, JOBT01Job, through the batch driver it inherits and checks what a run leaves
 * behind: rows in JOBDONE, result lines, counters, log and queue rows, and message boxes. In the
 * row route the driver builds the main SQL, enters, passes each source row through its before, do
 * and after steps with a commit or rollback per row, then exits; a free route replaces the row
 * loop with one call. Tests steer the job through its fields and callbacks, or through local
 * subclasses that override one step. Later tests hold locks from a second connection and stop or
 * release them from callbacks during the run. Tests that run several jobs share one database, so
 * they empty JOBDONE or the log between passes.
 */
#include "jobs/JobFixture.h"

#include "core/SqlBuilders.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/SqliteSession.h"
#include "support/OtherWriter.h"
#include "support/StatementPlans.h"
#include "support/WaitBound.h"

#include <QScopeGuard>
#include <sqlite3.h>

#include <atomic>

using namespace qntest;

namespace {

class BatchJobTest : public JobFixture { };

// Matches a part of one line, so a text that runs across two result lines is not found; an empty
// list gives false.
bool containsLine(const QStringList &lines, const QString &part)
{
    for (const QString &line : lines)
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

// Ties the class to its code, which is how the headless test reaches it. Jobs local to a test are
// added at run time with JobRegistry::add instead.
QN_REGISTER_JOB(JOBT01Job, "JOBT01")

TEST_F(BatchJobTest, PerRowRouteCommitsEachRowAndRollsBackTheFailingOne)
{
    auto j = job();
    // The source rows are A, B and C. Failing the middle one shows both that earlier work stays
    // and that later rows still run.
    j->failOn = u"B"_s;
    QStringList shown;
    QList<std::pair<int, int>> progress;
    j->OnResultLine = [&](const QString &line) { shown << line; };
    j->OnProgress = [&](int value, int max) { progress << std::make_pair(value, max); };
    ASSERT_TRUE(j->Execute());

    // The order is the contract for subclasses: the SQL is built before OnBatchEnter, each row
    // finishes before the next begins, and After B is still called for the row that fails.
    EXPECT_EQ(j->calls,
        (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"Before A"_s, u"Do A"_s, u"After A"_s,
            u"Before B"_s, u"Do B"_s, u"After B"_s, u"Before C"_s, u"Do C"_s, u"After C"_s,
            u"OnBatchExit"_s }));
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"C"_s }));
    EXPECT_EQ(j->FCommits, 2);
    EXPECT_EQ(j->FRollBacks, 1);
    EXPECT_EQ(j->FErrors, 1);

    const QStringList lines = j->ResultLines();
    EXPECT_EQ(shown, lines);
    EXPECT_TRUE(containsLine(lines, u" OnOneBatch RollBack !!boom B"_s)) << j->resultText().toStdString();
    // The summary is addressed from the end of the list, since the number of lines before it
    // varies: conditions third from last, counts second from last, closing banner last. Both ends
    // of sp01 are blank here, so the range prints as a bare ～.
    EXPECT_EQ(lines.value(lines.size() - 3), u"條件:代號=～"_s);
    EXPECT_TRUE(lines.value(lines.size() - 2)
                    .endsWith(u" 處理結果 成功(Commits): 2 筆, 失敗(RollBacks): 1 筆,錯誤:1個,警告:0個"_s))
        << lines.value(lines.size() - 2).toStdString();
    EXPECT_TRUE(lines.last().startsWith(u"========[批次完成:測試批次(JOBT01)]="_s))
        << lines.last().toStdString();
    // Progress opens at 0 of 3, reaches 3 of 3 although one row failed, and closes with (-1, -1).
    // A listener must treat that last pair as the end of the run and not as a position.
    EXPECT_EQ(progress.first(), std::make_pair(0, 3));
    EXPECT_TRUE(progress.contains(std::make_pair(3, 3)));
    EXPECT_EQ(progress.last(), std::make_pair(-1, -1));

    // The same counts must reach the call record, since a caller may look there and not at the job
    // object.
    EXPECT_EQ(CallWork->commits, 2);
    EXPECT_EQ(CallWork->rollbacks, 1);
    EXPECT_EQ(CallWork->errors, 1);
    EXPECT_EQ(CallWork->batchMessage, j->resultText());
    // SaveLog is on by default: the result is in the message log.
    const QStringList logged = column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='JOBT01'"_s);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(u"批次完成:"_s));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(BatchJobTest, ALongResultLineIsCutOnceWithItsLengthAndTheRunGoesOn)
{
    // 2001 is certain to be cut, because "boom B" and the text alone make 2007 characters. 1900
    // leaves 94 characters for what the line holds before "boom B", and the branch below follows
    // the length really found.
    for (const qsizetype length : { qsizetype(1900), qsizetype(2001), qsizetype(100000) }) {
        auto j = job();
        j->failOn = u"B"_s;
        j->failText = QString(length, u'x');
        ASSERT_TRUE(j->Execute()) << length;
        EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"C"_s }));
        // A and C are written again on each pass, so the table has to be empty before the next
        // pass compares it.
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        const QStringList lines = j->ResultLines();
        QString failed;
        for (const QString &line : lines) {
            EXPECT_LE(line.size(), 2000) << length;
            if (line.contains(u"boom B"_s))
                failed = line;
        }
        // Rebuilds the length the line had before any cut: the text in front of "boom B", its 6
        // characters, and the failure text.
        const qsizetype whole = failed.indexOf(u"boom B"_s) + 6 + length;
        if (whole <= 2000) {
            EXPECT_TRUE(failed.endsWith(u"boom B"_s + j->failText)) << length;
        } else {
            // The note counts towards the 2000 characters and gives the full length, not the
            // number dropped. With length 100000 the full length has six digits, the note takes 13
            // characters, and 1987 characters of the line itself remain.
            const QString note = u"…(共 "_s + QString::number(whole) + u" 字)"_s;
            EXPECT_EQ(failed.size(), 2000) << length;
            EXPECT_TRUE(failed.endsWith(u"x"_s + note)) << failed.right(40).toStdString();
        }
        EXPECT_TRUE(failed.startsWith(u"XXX "_s)) << length;
        EXPECT_TRUE(containsLine(lines, u"錯誤:1個"_s)) << length;
    }
}

TEST_F(BatchJobTest, NoRowsRunsEnterButNotExitAndWritesNoLogWithoutSaveLog)
{
    // No source row lies between X and Y. The run still succeeds, but OnBatchExit is skipped, so a
    // job cannot count on it to undo what OnBatchEnter set up.
    auto j = job(u"sp01=X,Y"_s);
    j->SaveLog = false;
    ASSERT_TRUE(j->Execute());
    EXPECT_EQ(j->calls, (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s }));
    EXPECT_TRUE(containsLine(j->ResultLines(), u"無符合之資料!!"_s)) << j->resultText().toStdString();
    EXPECT_TRUE(containsLine(j->ResultLines(), u"條件:代號=X～Y"_s));
    EXPECT_TRUE(column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='JOBT01'"_s).isEmpty());
}

TEST_F(BatchJobTest, RowSkippedByBeforeOneBatchAndRangeFromTheOption)
{
    // The condition arrives in the tagged form with ～ between its ends, where other tests use
    // name=from,to. Both forms must give the same range, here B to C.
    auto j = job(u"<BatchOption><sp01>B～C</sp01></BatchOption>"_s);
    j->skip = u"B"_s;
    ASSERT_TRUE(j->Execute());
    EXPECT_EQ(j->calls,
        (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"Before B"_s, u"Before C"_s, u"Do C"_s,
            u"After C"_s, u"OnBatchExit"_s }))
        << j->resultText().toStdString();
    // A skipped row is neither a commit nor a failure: B gets no Do or After call, and only C is
    // counted.
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"C"_s });
    EXPECT_EQ(j->FCommits, 1);
}

TEST_F(BatchJobTest, FreeRouteRunsFreeBatchOnceAndStillClosesWhenItRaises)
{
    // The free route gets no per-row transaction, so a job that takes it must open its own if its
    // writes have to succeed or fail together. The exception makes Execute return false, yet the
    // totals line and the log row are still written.
    auto j = job();
    j->freeRoute = true;
    j->throwInFree = true;
    EXPECT_FALSE(j->Execute());
    EXPECT_EQ(j->calls, (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"FreeBatch"_s }));
    // No transaction of the driver: the free route's own write stays.
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"FREE"_s });
    EXPECT_TRUE(containsLine(j->ResultLines(), u"free failed"_s));
    EXPECT_TRUE(containsLine(j->ResultLines(), u"錯誤:1個"_s)) << j->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='JOBT01'"_s), QStringList { u"1"_s });
}

TEST_F(BatchJobTest, MissingMainSqlAndEmptyRequiredConditionStopTheRun)
{
    // MakeMainSQL leaves no statement here, and the run ends with that one message as its whole
    // text, without the usual summary.
    auto j = job();
    j->noSql = true;
    EXPECT_FALSE(j->Execute());
    EXPECT_EQ(j->resultText(), u"未指定SQL命令"_s);

    // "sp01=," is a range with both ends blank, which counts as empty for a required condition.
    auto required = job(u"sp01=,"_s);
    required->RequiredFields = u"sp01"_s;
    EXPECT_FALSE(required->Execute());
    // Conditions are checked before the first overridable step, so a refused run has not even
    // built its SQL.
    EXPECT_TRUE(required->calls.isEmpty()) << required->calls.join(u',').toStdString();
    // The message names the condition that refused the run.
    EXPECT_TRUE(texts().contains(u"條件解析錯誤! 代號 不可空白"_s)) << texts().join(u'|').toStdString();
    // Said once, one error.
    EXPECT_EQ(required->ResultLines(), (QStringList { u"XXX 代號 不可空白"_s }));
    EXPECT_EQ(CallWork->errors, 1);
}

TEST_F(BatchJobTest, StopBetweenRowsKeepsTheCommittedRows)
{
    auto j = job();
    j->stopAt = u"A"_s;
    j->Execute();
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    EXPECT_EQ(j->FCommits, 1);
    // A stop counts as one warning, not as an error or a rollback: A was already committed and B
    // has not begun.
    EXPECT_EQ(j->FWarnings, 1);
    EXPECT_FALSE(j->calls.contains(u"Before B"_s));
}

// Rows read forward, a chunk at a time, that the job ends (EndRows) within the first
// chunk: no row of a later chunk is worked, and the run ends as any other.
TEST_F(BatchJobTest, RowsReadForwardEndedEarlyReadNoLaterChunk)
{
    class Forward : public JOBT01Job {
    public:
        using JOBT01Job::JOBT01Job;
        void MakeMainSQL() override
        {
            JOBT01Job::MakeMainSQL();
            // Set after the base call, together with the statement that replaces the base class's
            // one, so that both are in place when the driver opens the query.
            FReadsForward = true;
            qryMain.setSQL(u"SELECT ID FROM $$JOBSRC ORDER BY ID"_s); // a forward read's values come with it
        }
        void DoOneBatch() override
        {
            JOBT01Job::DoOneBatch();
            // EndRows is called while R0100 is still being worked. That row is finished and
            // committed like the others; the rows after it are what is dropped.
            if (id() == u"R0100")
                EndRows();
        }
    };
    {
        // One transaction covers the 600 inserts, and it is committed and closed before the job
        // starts its own work. The zero padding makes text order equal to number order, so R0100
        // is the 103rd row after A, B and C.
        plat::db::Transaction load(dm->ADOConnection1);
        for (int n = 1; n <= 600; ++n)
            dm->ADOConnection1.execute(
                u"INSERT INTO JOBSRC (ID) VALUES ('R%1')"_s.arg(n, 4, 10, QChar(u'0')));
        load.commit();
    }
    Forward j(dm.get());
    ASSERT_TRUE(j.Prepare());
    EXPECT_TRUE(j.Execute());
    EXPECT_EQ(j.calls.filter(u"Do "_s).size(), 3 + 100); // A, B, C and R0001 to R0100
    EXPECT_EQ(j.calls.last(), u"OnBatchExit"_s);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"103"_s });
    // 3 + 100 commits: ending early costs no commit and adds no error.
    EXPECT_EQ(j.FCommits, 103);
    EXPECT_EQ(j.FErrors, 0) << j.resultText().toStdString();
}

TEST_F(BatchJobTest, DoOtherBatchCommitsOrRollsBack)
{
    // Writes first and throws afterwards, so the BAD row really is in the transaction when the
    // failure comes. Throwing before the insert would prove nothing about the rollback.
    class Other : public JOBT01Job {
    public:
        using JOBT01Job::JOBT01Job;
        void OtherBatch() override
        {
            JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES (:ID)"_s, QVariantList { next }, 0, true);
            if (next == u"BAD")
                throw plat::Error(u"other failed"_s);
        }
        QString next;
    };
    Other j(dm.get());
    ASSERT_TRUE(j.Prepare());
    j.next = u"OK"_s;
    EXPECT_TRUE(j.DoOtherBatch());
    j.next = u"BAD"_s;
    // The exception does not leave DoOtherBatch: it becomes a false result, a rollback count and a
    // result line. The same object can be used again after either outcome, and its counters add up
    // across calls.
    EXPECT_FALSE(j.DoOtherBatch());
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"OK"_s });
    EXPECT_EQ(j.FCommits, 1);
    EXPECT_EQ(j.FRollBacks, 1);
    EXPECT_TRUE(j.resultText().startsWith(u"XXX DoOtherBatch RollBack !!other failed"_s));
}

TEST_F(BatchJobTest, WithAQueueKeyTheJobWritesItsQueueRow)
{
    // The clock is fixed at 2024-01-15 03:00, the same moment as the queue row's date and time, so
    // the result does not depend on when the test is run.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(3, 0)));
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"0300"_s, u"DEMO"_s, u"JOBT01"_s, u"批次"_s, u"U1"_s,
        QString(), QString(), QString(), QString(), false));
    auto j = job();
    // The key names the row by its date and time columns, and both must equal the values inserted
    // above for the job to find its row.
    j->QueueKey = u"KA001=20240115,KA002=0300"_s;
    j->failOn = u"C"_s;
    j->Execute();
    // With C failing, A and B commit, which gives the 2; the one rollback and the one error give
    // the two values of 1.
    const struct {
        const char16_t *column, *expect;
    } cases[] = { { u"KA006", u"9" }, { u"KA017", u"2" }, { u"KA018", u"1" }, { u"KA012", u"1" } };
    for (const auto &c : cases)
        EXPECT_EQ(
            column(u"SELECT "_s + QString::fromUtf16(c.column) + u" FROM ##SYSKA WHERE KA004='JOBT01'"_s),
            QStringList { QString::fromUtf16(c.expect) })
            << QString::fromUtf16(c.column).toStdString();
    // The row holds the run's text, as text.
    EXPECT_EQ(column(u"SELECT KA011 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { j->resultText() });
    // Opened directly through SQLite because column() returns strings, which would hide whether a
    // value is stored as text or as a blob. typeof asks for the storage class itself.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"SYS"_s).toUtf8().constData(), &db),
        SQLITE_OK);
    const auto closed = qScopeGuard([db] { sqlite3_close(db); });
    for (const char *sql : { "SELECT typeof(KA011) FROM SYSKA WHERE KA004='JOBT01'",
             "SELECT typeof(MESSAGE) FROM SYSMSG WHERE PROGID='JOBT01'" }) {
        sqlite3_stmt *stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sql;
        EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "text") << sql;
        // The text pointer from sqlite3_column_text is valid only until the statement is stepped
        // or finalized, so the comparison comes first. The statement must also be gone before
        // sqlite3_close can close the handle.
        sqlite3_finalize(stmt);
    }
}

TEST_F(BatchJobTest, HeadlessRunByCodeChecksTheRights)
{
    // The code is given in lower case on purpose of the lookup, which finds JOBT01 all the same.
    // "ran" tells whether a job was started at all, "ok" whether it succeeded; an unknown code
    // gives ran = false.
    const HeadlessRun run = RunJobHeadless(u"jobt01"_s, dm.get(), u"sp01=B,C"_s);
    EXPECT_TRUE(run.ran);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.commits, 2);
    EXPECT_TRUE(run.result().contains(u"條件:代號=B～C"_s)) << run.result().toStdString();
    EXPECT_FALSE(RunJobHeadless(u"NOSUCH"_s, dm.get(), QString()).ran);

    // A job that checks the rights does not run for a user without the program's row.
    class Checked : public JOBT01Job {
    public:
        explicit Checked(TdmBase *xDm) : JOBT01Job(xDm) { CheckPower = true; }
    };
    // The factory sets PRID itself, as Checked inherits everything else from JOBT01Job. The
    // refusal below names JOBT02, so the rights are looked up under this value.
    JobRegistry::add(u"JOBT02"_s, [](TdmBase *xDm) -> std::unique_ptr<BatchJob> {
        auto j = std::make_unique<Checked>(xDm);
        j->PRID = u"JOBT02"_s;
        return j;
    });
    messages->clear();
    const HeadlessRun refused = RunJobHeadless(u"JOBT02"_s, dm.get(), QString());
    EXPECT_FALSE(refused.ran);
    EXPECT_EQ(texts(), QStringList { u"無此程式權限:JOBT02"_s });
    // The same call now runs, and the new row is the only difference, so the refusal came from the
    // missing right and not from the registration.
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT02','Y')"_s);
    EXPECT_TRUE(RunJobHeadless(u"JOBT02"_s, dm.get(), QString()).ran);
}

TEST_F(BatchJobTest, OptionConditionsWriteTheControlsSqlAndRefuseBadValues)
{
    // Declares one condition of each kind, so each has its own way into SQL: a range gives two
    // comparisons, a list gives IN, a number is compared without quotes, and a flag falls back to
    // its declared Y.
    class Conditions : public BatchJob {
    public:
        explicit Conditions(TdmBase *xDm) : BatchJob(xDm)
        {
            DeclareCondition(u"sp01"_s, u"日期"_s, ConditionKind::Range, vt_Date);
            DeclareCondition(u"sp02"_s, u"單別"_s, ConditionKind::List);
            DeclareCondition(u"edQty"_s, u"數量"_s, ConditionKind::Text, vt_Number);
            DeclareCondition(u"chkAll"_s, u"全部"_s, ConditionKind::Flag, vt_String, u"Y"_s);
        }
        using BatchJob::SetRequired;
    };
    Conditions j(dm.get());
    // The first range is given backwards, 2024/01/31 to 2024/01/01, and comes out ordered and
    // without slashes. The quote in B' is doubled inside its literal. In the second case the
    // start, the list and the number are blank: a blank part adds nothing to the WHERE text but
    // still shows in the condition line.
    const struct {
        QString options, where, line;
    } cases[] = {
        { u"sp01=2024/01/31,2024/01/01||sp02=A,B'||edQty=5"_s,
            u" AND (TG021>=N'20240101' AND TG021<=N'20240131') AND TG001 IN (N'A',N'B''') AND (TG009 >= 5) "_s,
            u"條件:日期=20240101～20240131, 單別=A,B', 數量=5, 全部=Y"_s },
        { u"sp01=～20240131||chkAll=N"_s, u" AND (TG021<=N'20240131')"_s,
            u"條件:日期=～20240131, 單別=, 數量=, 全部=N"_s },
    };
    for (const auto &c : cases) {
        j.Options = JobOptions::parse(c.options);
        QString where;
        // AddWhere appends to the same string, each piece starting with its own AND, so the caller
        // supplies the text before it and the order of calls is the order in the result.
        j.AddWhere(where, u"sp01"_s, u"TG021"_s);
        j.AddWhere(where, u"sp02"_s, u"TG001"_s);
        j.AddWhere(where, u"edQty"_s, u"TG009"_s, u">="_s);
        EXPECT_EQ(where, c.where) << c.options.toStdString();
        EXPECT_EQ(j.ConditionText(), c.line) << c.options.toStdString();
    }

    // A range may lack its start, as accepted above, but not its end. Numbers go into the SQL
    // unquoted, so a value such as "1;DROP TABLE X" has to be refused before it becomes part of
    // the statement.
    const struct {
        QString options, name, message;
    } refused[] = {
        { u"sp01=2024/13/01,2024/01/31"_s, u"sp01"_s, u"日期 [2024/13/01] 不是正確的日期"_s },
        { u"sp01=20240101,"_s, u"sp01"_s, u"日期 範圍不可起有資料,迄空白."_s },
        // An end typed with the range's mark in it: read as shown, not as another range.
        { u"sp01=2024/01/16～2024/01/15～x"_s, u"sp01"_s, u"日期 [2024/01/15～x] 不是正確的日期"_s },
        { u"edQty=1;DROP TABLE X"_s, u"edQty"_s, u"數量 [1;DROP TABLE X] 不是數值"_s },
        { QString(), u"sp02"_s, u"單別 不可空白"_s },
    };
    // Set only now, because the second accepted case leaves sp02 blank. The cases for other
    // conditions leave it blank too and still show just their own message: AddWhere checks the one
    // condition it is asked for.
    j.SetRequired(u"sp02"_s, true);
    for (const auto &c : refused) {
        messages->clear();
        j.Options = JobOptions::parse(c.options);
        QString where;
        EXPECT_THROW(j.AddWhere(where, c.name, u"F"_s), plat::Abort) << c.options.toStdString();
        EXPECT_EQ(texts(), QStringList { c.message }) << c.options.toStdString();
        // A refusal leaves the caller's string as it was, with no half of a range in it.
        EXPECT_TRUE(where.isEmpty());
    }
}

// At a site whose dates have no separator, a range end holding the range's mark is refused
// as shown, never read as the one day its first digits give; so is a whole range typed
// into one end of the controls.
TEST_F(BatchJobTest, ARangeEndHoldingTheMarkIsRefusedWhereDatesHaveNoSymbol)
{
    // Glb is shared beyond this test, so the old values are captured before they are changed and
    // put back on every way out, including a failed ASSERT.
    const auto restore = qScopeGuard(
        [kind = Glb->DateKind, symbol = Glb->DateSymbol] { Glb->DateKind = kind, Glb->DateSymbol = symbol; });
    Glb->DateKind = 1;
    Glb->DateSymbol = QString();
    class Dates : public BatchJob {
    public:
        explicit Dates(TdmBase *xDm) : BatchJob(xDm)
        {
            DeclareCondition(u"sp01"_s, u"日期"_s, ConditionKind::Range, vt_Date);
        }
    };
    Dates j(dm.get());
    const QString refusal = u"日期 [20261201～20261231] 不是正確的日期"_s;
    // The split is made at the first mark: the start is 20261201 and the end is
    // "20261201～20261231". Read leniently, that end would pass as 20261201 and silently shrink the
    // period to one day.
    j.Options = JobOptions::parse(u"sp01=20261201～20261201～20261231"_s);
    messages->clear();
    QString where;
    EXPECT_THROW(j.AddWhere(where, u"sp01"_s, u"TG021"_s), plat::Abort);
    EXPECT_EQ(where, QString());
    // DateRange must refuse the same text as AddWhere. Otherwise a job could filter its SQL by one
    // period and compute with another, so the message is expected twice.
    EXPECT_THROW(j.DateRange(u"sp01"_s), plat::Abort);
    EXPECT_EQ(texts(), (QStringList { refusal, refusal }));
    // The controls' two ends, each given alone.
    for (const int end : { 0, 1 }) {
        ConditionRefusal refused;
        QString from, to, stored;
        where.clear();
        // RangeWhere reports through its return value and the refusal record instead of throwing.
        // One end holds the whole range and the other a good date, so refused.part has to name the
        // bad end: 0 for the start, 1 for the end.
        EXPECT_FALSE(RangeWhere(where, u"TG021"_s, u" AND "_s, vt_Date,
            end == 0 ? u"20261201～20261231"_s : u"20261201"_s,
            end == 1 ? u"20261201～20261231"_s : u"20261231"_s, false, u"日期"_s, from, to, refused))
            << end;
        EXPECT_EQ(refused.message, refusal);
        EXPECT_EQ(refused.part, end);
        EXPECT_EQ(where, QString());
    }
    // The one range as it is meant is taken.
    j.Options = JobOptions::parse(u"sp01=20261201～20261231"_s);
    where.clear();
    j.AddWhere(where, u"sp01"_s, u"TG021"_s);
    EXPECT_EQ(where, u" AND (TG021>=N'20261201' AND TG021<=N'20261231')"_s);
    EXPECT_EQ(j.DateRange(u"sp01"_s), std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 31)));
}

TEST_F(BatchJobTest, SilentAbortInARowEndsOnlyThatRowWithoutAnExtraBox)
{
    class AbortingJob : public JOBT01Job {
    public:
        using JOBT01Job::JOBT01Job;
        void DoOneBatch() override
        {
            JOBT01Job::DoOneBatch();
            // The statement fails after the base class has written A, so A's row must go with the
            // rollback. JustDoSQL has already shown the database error, and the driver must not
            // show a second box for the abort that follows.
            if (id() == u"A")
                JustDoSQL(&qryTemp, u"UPDATE NOSUCHTABLE SET X=1"_s, QVariantList {}, 0, true);
        }
    };
    AbortingJob form(dm.get());
    ASSERT_TRUE(form.Prepare());
    form.Execute();
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"B"_s, u"C"_s }));
    EXPECT_EQ(form.FRollBacks, 1);
    EXPECT_EQ(texts().size(), 1) << texts().join(u'|').toStdString(); // the database error only
}

TEST_F(BatchJobTest, LogRowsOfABusySystemDatabaseAreKeptAndALostOneIsAnError)
{
    // Adds three errors, each due one SYSKD row, and then calls the hook. The hook therefore runs
    // after the first failed wait for the log but before the run's end tries again.
    class ThreeErrors : public JOBT01Job {
    public:
        using JOBT01Job::JOBT01Job;
        void FreeBatch() override
        {
            for (int i = 1; i <= 3; ++i)
                addResultError(u"壞資料 "_s + QString::number(i));
            if (afterErrors)
                afterErrors();
        }
        std::function<void()> afterErrors;
    };
    dm->SetLogTimeout(1);
    // Another program holds the write lock of the system database.
    auto lockSystem = [&] {
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. Other
        // connections are then kept from writing until the rollback in release().
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"SYS"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        return db;
    };
    auto release = [](sqlite3 *db) {
        if (!db)
            return;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    // The busy log is waited for once while the run goes on (the lines after that wait
    // are kept without trying) and once more at its end.
    const struct {
        bool releasedBeforeTheEnd;
        int rows;
        int waits;
    } cases[] = { { true, 3, 1 }, { false, 0, 2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.releasedBeforeTheEnd ? "released before the end" : "held to the end");
        // Done before the lock is taken, since this delete needs the same write lock.
        dm->SysConnection.execute(u"DELETE FROM SYSKD"_s);
        ThreeErrors j(dm.get());
        ASSERT_TRUE(j.Prepare());
        j.freeRoute = true;
        // The message log lives in the same locked database. Switching it off leaves the SYSKD
        // rows as the log under test.
        j.SaveLog = false;
        // The hook, the time bound and the line after the run may each release the lock.
        // Exchanging the pointer for null hands the handle to just one of them, so it is closed
        // once, and release() ignores the null the others get.
        std::atomic<sqlite3 *> db = lockSystem();
        j.afterErrors = [&] {
            if (c.releasedBeforeTheEnd)
                release(db.exchange(nullptr));
        };
        // A busy wait that does not give up is ended by the holder's release.
        WaitBound bound(
            "the busy system database's wait to give up", 15, [&] { release(db.exchange(nullptr)); });
        StatementSteps steps; // each try of a log row, written or not
        steps.start();
        j.Execute();
        bound.done();
        release(db.exchange(nullptr));
        int tries = 0;
        for (const StatementSteps::Cost &cost : steps.stop())
            if (cost.sql.startsWith(u"INSERT INTO SYS.SYSKD "_s))
                tries += cost.runs;
        // Released early: one failed try during the run and three written at its end make 4. Held
        // throughout: one failed try in the run and one at its end make 2, with no row written.
        EXPECT_EQ(tries, c.rows + c.waits);
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSKD WHERE KD003='JOBT01'"_s),
            QStringList { QString::number(c.rows) });
        const bool reported = j.resultText().contains(u"XXX 訊息檔寫入失敗(SYS.SYSKD) 3 筆:"_s);
        EXPECT_EQ(reported, !c.releasedBeforeTheEnd) << j.resultText().toStdString();
        // The three errors of the job, plus one for the lost log rows together, not one for each
        // row.
        EXPECT_EQ(j.FErrors, c.releasedBeforeTheEnd ? 3 : 4);
    }
}

// A run reads most of its period's rows once: each database of its connection keeps a
// small page cache while it runs (its memory stays the same whatever the period holds),
// and the forms' lookups have their large one again after it, however it ended.
TEST_F(BatchJobTest, ARunKeepsASmallPageCacheAndTheFormsTheirLargeOneAfterIt)
{
    // SQLite reports a cache size given in kilobytes as a negative number, hence the change of
    // sign. 0 stands for an answer that is not exactly one row, which matches neither expected
    // size.
    const auto cacheKB = [](plat::db::Connection &xConnection, const QString &xDatabase) {
        const plat::db::Rows rows = xConnection.select(
            u"SELECT cache_size AS N FROM pragma_cache_size WHERE [schema]='"_s + xDatabase + u"'"_s);
        return rows.rows.size() == 1 ? -rows.rows[0].value(0).toInt() : 0;
    };
    const struct {
        const char *name;
        const char16_t *stopAt;
    } cases[] = { { "to its end", u"" }, { "stopped at its first row", u"A" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto j = job();
        j->stopAt = QString::fromUtf16(c.stopAt);
        QStringList inRun;
        // Read inside a row and on the job's own connection, the one place where the run's setting
        // can be seen; it is changed back by the time Execute returns.
        j->onRow = [&](const QString &) {
            for (const QString &database : { u"DEMO"_s, u"SYS"_s })
                inRun << database + u' ' + QString::number(cacheKB(j->BatchConnect, database));
        };
        j->Execute();
        // Only the first row's two readings are compared, because the stopped run has no others
        // while the full run adds two per row.
        EXPECT_EQ(inRun.mid(0, 2), (QStringList { u"DEMO 4096"_s, u"SYS 4096"_s }));
        for (const QString &database : { u"DEMO"_s, u"SYS"_s })
            EXPECT_EQ(cacheKB(dm->ADOConnection1, database), 32768)
                << database.toStdString() << " after the run";
    }
}

// A run's end hands its whole text, held past its first 64 KB in a file, to the message
// log, its caller and the call record, byte for byte. (What the peak grows by meanwhile is
// bench_size's: `bench_size runmemory`.)
TEST_F(BatchJobTest, ARunsTextReachesTheLogTheCallerAndTheCallRecordWhole)
{
    class ManyLines : public JOBT01Job {
    public:
        explicit ManyLines(TdmBase *xDm) : JOBT01Job(xDm) { freeRoute = true; }
        void FreeBatch() override
        {
            for (int i = 0; i < 100000; ++i)
                addResult(u"發票號碼:AB"_s + QString::number(i).rightJustified(8, u'0') + u" 銷貨單:2302-"_s
                    + QString::number(i).rightJustified(11, u'0'));
        }
    };
    JobRegistry::add(u"JOBT03"_s, [](TdmBase *xDm) -> std::unique_ptr<BatchJob> {
        auto j = std::make_unique<ManyLines>(xDm);
        j->PRID = u"JOBT03"_s;
        return j;
    });
    const auto logged = [this](const QString &xProgram) {
        return column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='"_s + xProgram + u"'"_s);
    };
    for (const bool headless : { true, false }) {
        SCOPED_TRACE(headless ? "headless" : "with the call record");
        // Cleared on each pass, because the headless run is expected to leave it empty and return
        // its text only in its own result.
        CallWork->batchMessage.clear();
        QByteArray text;
        if (headless) {
            const HeadlessRun run = RunJobHeadless(u"JOBT03"_s, dm.get(), QString());
            ASSERT_TRUE(run.ok);
            text = run.resultUtf8;
            EXPECT_TRUE(CallWork->batchMessage.isEmpty());
        } else {
            ManyLines j(dm.get());
            // A program code of its own keeps this pass's log row apart from the headless one, so
            // each lookup finds exactly one row.
            j.PRID = u"JOBT04"_s;
            ASSERT_TRUE(j.Execute());
            text = j.resultUtf8();
            // Compared with == inside EXPECT_TRUE: a failing EXPECT_EQ would print both texts,
            // megabytes each.
            EXPECT_TRUE(CallWork->batchMessage == QString::fromUtf8(text));
        }
        ASSERT_GT(text.size(), 5000000);
        EXPECT_TRUE(text.startsWith("發票號碼:AB00000000 銷貨單:2302-00000000000\n"));
        EXPECT_TRUE(text.endsWith(QByteArray(30, '=')));
        EXPECT_GT(text.count('\n'), 100000);
        const QStringList log = logged(headless ? u"JOBT03"_s : u"JOBT04"_s);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].toUtf8() == text);
    }
}

// Runs of one job over overlapping months take turns: held months (another run's) keep
// a run that shares one of them waiting, saying so, until they are free or the run is
// stopped (nothing written); months beside them do not.
TEST_F(BatchJobTest, RunsOverOverlappingMonthsTakeTurns)
{
    class Monthly : public JOBT01Job {
    public:
        explicit Monthly(TdmBase *xDm) : JOBT01Job(xDm)
        {
            DeclareCondition(u"sp09"_s, u"年月"_s, ConditionKind::Range, vt_YYMM);
        }
        // The stored form of the sp09 range names the months the run claims. Another run of the
        // job whose months overlap has to wait.
        std::pair<QString, QString> PeriodMonths() override { return StoredValues(u"sp09"_s); }
    };
    const auto monthly = [this](const QString &xMonths) {
        auto j = std::make_unique<Monthly>(dm.get());
        // The options built here hold only sp09, so a required sp01 would refuse the run before it
        // came to the months.
        j->SetRequired(u"sp01"_s, false);
        j->Options = JobOptions::parse(u"sp09="_s + xMonths);
        EXPECT_TRUE(j->Prepare());
        return j;
    };
    // Another run's hold of 2024/02-2024/03.
    auto other = job();
    // Numbers months without a gap at the year's end: 2023/12 is 24287, 2024/01 is 24288, and the
    // held span is 24289 to 24290. The lock name and this numbering must agree with the job's own,
    // or the two would never meet.
    const auto month = [](int xYear, int xMonth) { return qint64(xYear) * 12 + xMonth - 1; };
    auto held = plat::db::DocumentLock::tryAcquireSpan(other->BatchConnect,
        other->BatchConnect.currentDatabase(), u"run JOBT01"_s, month(2024, 2), month(2024, 3));
    ASSERT_TRUE(held);
    const struct {
        const char16_t *months;
        bool waits;
    } cases[] = {
        { u"2024/01,2024/01", false },
        { u"2024/01,2024/02", true },
        { u"2024/03,2024/04", true },
        { u"2024/04,2024/05", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.months).toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto j = monthly(QString::fromUtf16(c.months));
        Monthly *run = j.get();
        // Past the bound the run is stopped, and a stop that does not end the wait frees the months.
        WaitBound bound("the line of the other run's months and the stop ending the wait", 15);
        // Called while the run waits. It asks for the stop only once the waiting line is in the
        // text, so the line is proved to appear before the wait ends.
        j->OnIdle = [run, &bound, &held] {
            if (run->resultText().contains(u"等待其結束"_s) || bound.passed())
                run->RequestStop();
            if (bound.passed())
                held.reset();
        };
        const bool ran = j->Execute();
        bound.done();
        // A run stopped while waiting returns false and has written nothing. The cases beside the
        // span, 2024/01 and 2024/04 onwards, run through all 3 rows at once.
        EXPECT_EQ(ran, !c.waits) << j->resultText().toStdString();
        EXPECT_EQ(j->resultText().contains(u"另一個 JOBT01 正在執行同期間"_s), c.waits)
            << j->resultText().toStdString();
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { c.waits ? u"0"_s : u"3"_s });
        if (c.waits) {
            EXPECT_TRUE(j->resultText().contains(u"使用者中斷執行!"_s)) << j->resultText().toStdString();
        }
    }
    // Freed while a run waits: it goes on.
    auto j = monthly(u"2024/03,2024/03"_s);
    // The hold is still in place after the loop, so this run starts by waiting. Its first idle
    // call frees the months, and resetting an already empty hold on later calls does nothing.
    j->OnIdle = [&held] { held.reset(); };
    WaitBound bound("the run to take its turn once the months were freed", 15);
    EXPECT_TRUE(j->Execute()) << j->resultText().toStdString();
    bound.done();
    EXPECT_TRUE(j->resultText().contains(u"秒後開始執行"_s)) << j->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"3"_s });
}

// Another's write lock waited for past a few seconds: the run says so, and a stop gives
// the wait up in any job, one that allows no stop between its rows too, and ends the run
// there (the row given up is an error of the run, not a failure; the rest is not run). A
// stop asked before the work ends a run of either kind with nothing done.
TEST_F(BatchJobTest, AWaitForAnothersLockIsSaidAndAStopEndsIt)
{
    // Waits that only the stop (or the lock's release) ends.
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    for (const bool allowStop : { true, false }) {
        SCOPED_TRACE(allowStop ? "a job that allows a stop" : "a job that allows none between rows");
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto j = job();
        j->AllowStop = allowStop;
        JOBT01Job *run = j.get();
        // Progress 1 means A is finished, so the lock is taken between A's commit and B's write,
        // and B is the row that meets it.
        j->OnProgress = [&other](int done, int max) {
            if (max >= 0 && done == 1) {
                EXPECT_TRUE(other.hold());
            }
        };
        bool offered = false;
        // Latches the first true, because the job may report the end of the wait as well and would
        // otherwise overwrite it.
        j->OnWaitingTurn = [&offered](bool xWaiting) { offered = offered || xWaiting; };
        j->OnIdle = [run] {
            if (run->resultText().contains(u"等待其釋放"_s))
                run->RequestStop();
        };
        {
            WaitBound bound(
                "the stop to end the wait for the other's lock", 60, [&other] { other.release(); });
            j->Execute();
        }
        // Released whatever happened in the run, as the delete further down writes to the same
        // database.
        other.release();
        EXPECT_TRUE(offered) << "the stop is offered while the run waits";
        EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
        // B counts as an error but not as a rollback, which is how a row given up by a stop
        // differs from one that failed. C is not begun.
        EXPECT_EQ(j->FRollBacks, 0) << j->resultText().toStdString();
        EXPECT_GT(j->FErrors, 0) << j->resultText().toStdString();
        EXPECT_TRUE(j->resultText().contains(u"等待資料庫鎖定時中斷執行"_s)) << j->resultText().toStdString();
        EXPECT_TRUE(j->resultText().contains(u"使用者中斷執行!"_s)) << j->resultText().toStdString();
        EXPECT_FALSE(j->calls.contains(u"Before C"_s));
        EXPECT_EQ(j->resultText().count(u"使用者中斷執行!"_s), 1) << j->resultText().toStdString();

        // Asked as the run gets past its conditions, before its work.
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto early = job();
        early->AllowStop = allowStop;
        JOBT01Job *earlyRun = early.get();
        // The callback fires after the conditions pass but before OnBatchEnter. AllowStop = false
        // holds back a stop between rows, not one asked for here.
        early->OnConditionsAccepted = [earlyRun] { earlyRun->RequestStop(); };
        EXPECT_FALSE(early->Execute());
        EXPECT_TRUE(column(u"SELECT ID FROM JOBDONE"_s).isEmpty());
        EXPECT_FALSE(early->calls.contains(u"OnBatchEnter"_s)) << early->calls.join(u',').toStdString();
        EXPECT_TRUE(early->resultText().contains(u"使用者中斷執行!"_s)) << early->resultText().toStdString();
    }
}
