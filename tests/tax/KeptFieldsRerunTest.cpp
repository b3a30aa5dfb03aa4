// The fields kept by hand on the output vouchers (MC024-MC031) outlive a run of
// TAXPB02Job or TAXPB117Job that deleted the earlier vouchers and then did not
// write every document: killed (a child process that dies at a document), failed
// at a document, or out of disk. The rerun gives every voucher, serial and kept
// field a clean run gives, nothing twice.
#include "VoucherJobsFixture.h"

#include "support/OtherWriter.h"
#include "support/SmallFileSystem.h"
#include "support/WaitBound.h"
#include "tax/TAXPB02Job.h"
#include "tax/TAXPB117Job.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <unistd.h>

using namespace qntest;

namespace {

const char *const kKillVar = "QN_KEPT_FIELDS_KILL";
const char *const kPauseVar = "QN_KEPT_FIELDS_PAUSE";

// Six closing bills (AB00000001-06) and four sales slips (AB00000011-14) of January;
// the earlier run's vouchers of all but the sixth bill with fields typed by hand (the
// second bill's two: its first is the one kept), and a voucher of the cashier job.
class KeptFieldsRerunTest : public VoucherJobsFixture {
protected:
    void SetUp() override
    {
        VoucherJobsFixture::SetUp();
        for (int n = 1; n <= 6; ++n)
            bill(QString::number(n), u"AB0000000"_s + QString::number(n));
        for (int n = 1; n <= 4; ++n)
            slip(QString::number(n), u"AB0000001"_s + QString::number(n));
    }
    // The vouchers before the run: those of the job's own origin (xTag) and the cashier's.
    void earlier(const QString &xTag)
    {
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXPB02KEPT"_s);
        voucher(u"0000030"_s, u"AB50000001"_s, u"POSTA"_s, u"35"_s);
        QStringList documents;
        for (int n = 1; n <= 5; ++n)
            documents << u"A1|"_s + QString::number(n);
        for (int n = 1; n <= 4; ++n)
            documents << u"S1|"_s + QString::number(n);
        documents.insert(2, u"A1|2"_s); // the second bill's second voucher
        int serial = 0;
        for (const QString &document : documents) {
            ++serial;
            const QString n = QString::number(serial);
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXMC (MC001,MC002,MC003,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019,"
                u"MC020,MC021,MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031) VALUES ('C01','202401',"_s
                + xTag + u",'31','"_s + n.rightJustified(7, u'0') + u"','20240106','AB9000000"_s + n
                + u"',1,'1',0,'1','"_s + document.section(u'|', 0, 0) + u"','"_s + document.section(u'|', 1)
                + u"','品名"_s + n + u"',"_s + n + u".5,'A','2','報單"_s + n + u"','G"_s
                + QString::number(serial % 10) + u"','EX"_s + n + u"','2024013"_s
                + QString::number(serial % 10) + u"')"_s);
        }
    }
    // Every voucher and what the kept table still holds.
    QStringList outcome()
    {
        return rows(
                   u"SELECT MC001,MC002,MC006,ISNULL(MC003,''),MC004,MC010,MC011,MC012,MC013,MC020,MC021,"
                   u"ISNULL(MC024,'-'),MC025,ISNULL(MC026,'-'),ISNULL(MC027,'-'),ISNULL(MC028,'-'),"
                   u"ISNULL(MC029,'-'),ISNULL(MC030,'-'),ISNULL(MC031,'-') FROM TAXMC ORDER BY MC001,MC002,MC006"_s)
            + rows(u"SELECT COUNT(*) FROM TAXPB02KEPT"_s);
    }
    // The vouchers the run wrote (with their kept goods names).
    QStringList written()
    {
        return rows(u"SELECT MC010,MC024 FROM TAXMC WHERE MC010 LIKE 'AB0%' ORDER BY MC010"_s);
    }
    std::unique_ptr<BatchJob> runJob(const QString &xJob, const std::function<void(BatchJob &)> &xHook = {})
    {
        std::unique_ptr<BatchJob> job;
        if (xJob == u"TAXPB117")
            job = std::make_unique<TAXPB117Job>(dm.get());
        else
            job = std::make_unique<TAXPB02Job>(dm.get());
        EXPECT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
        job->Options = JobOptions::parse(kJanuary);
        if (xHook)
            xHook(*job);
        job->Execute();
        return job;
    }
    // The clean run's outcome from the earlier vouchers of the job's origin.
    QStringList clean(const QString &xJob, const QString &xTag)
    {
        earlier(xTag);
        const auto job = runJob(xJob);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        const QStringList result = outcome();
        EXPECT_EQ(result.size(), 10 + 1 + 1) << result.join(u'\n').toStdString();
        EXPECT_EQ(result.last(), u"0"_s);
        return result;
    }
    static QString tagOf(const QString &xJob) { return xJob == u"TAXPB117" ? u"'COPTG'"_s : u"NULL"_s; }
    // A run from the earlier vouchers whose write of the third bill's voucher a trigger
    // refuses (xWhen: more of its condition; xRaise: its RAISE); the trigger gone after.
    std::unique_ptr<BatchJob> refusedRun(const QString &xJob, const QString &xWhen, const QString &xRaise)
    {
        earlier(tagOf(xJob));
        rawSql(u"CREATE TRIGGER refuse BEFORE INSERT ON TAXMC WHEN NEW.MC010='AB00000003'"_s + xWhen
            + u" BEGIN SELECT "_s + xRaise + u"; END"_s);
        auto job = runJob(xJob);
        rawSql(u"DROP TRIGGER refuse"_s);
        return job;
    }
    // The rerun ends as the clean run.
    void rerunEndsClean(const QString &xJob, const QStringList &xReference)
    {
        const auto rerun = runJob(xJob);
        EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
        EXPECT_EQ(outcome(), xReference);
    }
};

// A child process runs the job and is killed (SIGKILL) as it comes to a document
// (the first, the fifth: its second document is slow, so the first two commit as a
// group), after the last (before the run's end) or between two steps of its deletion of
// the earlier vouchers; then a run in this process.
TEST_F(KeptFieldsRerunTest, ARunKilledAtAnyDocumentIsMadeWholeByTheRerun)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        const QStringList reference = clean(jobName, tagOf(jobName));
        for (const int document : { 1, 5, 0, -1 }) {
            SCOPED_TRACE(jobName.toStdString() + " killed at document " + std::to_string(document));
            earlier(tagOf(jobName));
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kKillVar),
                QStringList { root.path(), jobName, QString::number(document) }.join(u'|'));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                { u"--gtest_filter=KeptFieldsKillChild.DISABLED_DiesAtTheDocument"_s,
                    u"--gtest_also_run_disabled_tests"_s });
            ASSERT_TRUE(child.waitForStarted());
            ASSERT_TRUE(child.waitForFinished(60000));
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended without the kill";
            // The earlier vouchers went; the documents of the groups committed before the
            // kill have their new ones (the first two, the second slow), all after the last.
            EXPECT_EQ(written().size(), document == 0 ? 10 : document == 5 ? 2 : 0);
            if (document < 0) {
                EXPECT_EQ(
                    rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC010 LIKE 'AB9%'"_s), QStringList { u"7"_s })
                    << "the deletion's first step committed, the rest not begun";
            }
            QStringList expected = reference;
            if (document == 5) {
                // What is typed meanwhile on a new voucher is what the rerun keeps.
                dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC024='改過' WHERE MC010='AB00000001'"_s);
                expected.replaceInStrings(
                    u"|AB00000001|1050|0|50|A1|1|品名1|"_s, u"|AB00000001|1050|0|50|A1|1|改過|"_s);
            }
            const auto rerun = runJob(jobName);
            EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
            EXPECT_EQ(outcome(), expected);
        }
    }
}

// Two runs of one job over one month, the other in a child process: started together,
// the child first with this run started while the child is at its third document, or
// this run first with the child started at this run's third document. The later
// waits for the earlier (neither writes while the other is midway), says so, and the
// month ends as one clean run leaves it: no document with two vouchers, no serial
// twice, every kept field.
TEST_F(KeptFieldsRerunTest, TwoRunsOverOneMonthTakeTurns)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        const QStringList reference = clean(jobName, tagOf(jobName));
        for (const QString &order : { u"together"_s, u"child first"_s, u"this first"_s }) {
            SCOPED_TRACE(jobName.toStdString() + ", " + order.toStdString());
            earlier(tagOf(jobName));
            const QString marker = root.path() + u"/at-third"_s;
            QFile::remove(marker);
            QFile::remove(marker + u"-end"_s);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(
                QString::fromLatin1(kPauseVar), QStringList { root.path(), jobName, marker }.join(u'|'));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            const auto startChild = [&] {
                child.start(QCoreApplication::applicationFilePath(),
                    { u"--gtest_filter=KeptFieldsPauseChild.DISABLED_RunsHoldingTheThirdDocument"_s,
                        u"--gtest_also_run_disabled_tests"_s });
                ASSERT_TRUE(child.waitForStarted());
            };
            if (order != u"this first")
                startChild();
            if (order == u"child first")
                for (int waited = 0; waited < 30000 && !QFile::exists(marker); waited += 20)
                    QThread::msleep(20);
            bool childDoneBeforeMine = false;
            // Progress after each document (a wait calls OnIdle, not OnProgress).
            const auto mine = runJob(jobName, [&](BatchJob &job) {
                job.OnProgress = [&](int documents, int max) {
                    if (max < 0)
                        return;
                    if (documents == 1)
                        childDoneBeforeMine = QFile::exists(marker + u"-end"_s);
                    if (order == u"this first" && documents == 3) {
                        startChild();
                        QThread::msleep(1500);
                    }
                };
            });
            const bool childMidwayBeforeMyEnd = QFile::exists(marker);
            ASSERT_TRUE(child.waitForFinished(60000)) << "the child's run did not end";
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0) << "the child's run failed";
            EXPECT_TRUE(childDoneBeforeMine || !childMidwayBeforeMyEnd) << "both runs wrote at once";
            EXPECT_EQ(mine->FErrors, 0) << mine->resultText().toStdString();
            if (order == u"child first") {
                EXPECT_TRUE(mine->resultText().contains(u"等待其結束後再執行"_s))
                    << mine->resultText().toStdString();
            }
            EXPECT_EQ(outcome(), reference);
        }
    }
}

// Another's write lock taken between two groups of documents (the third document slow)
// and held past the wait (shortened here) as the fifth comes: the run says it waits,
// counts that document a failure naming it, writes the others and keeps its fields for
// the rerun, which ends as a clean run.
TEST_F(KeptFieldsRerunTest, ADocumentGivenUpOnAnothersLockIsAFailureNamedAndTheRerunMendsIt)
{
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 3500);
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        const QStringList reference = clean(jobName, tagOf(jobName));
        earlier(tagOf(jobName));
        HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
        const auto held = runJob(jobName, [&](BatchJob &job) {
            job.OnProgress = [&](int documents, int max) {
                if (max >= 0 && documents == 3)
                    QThread::msleep(BatchJob::kDocumentGroupMs + 50);
                if (max >= 0 && documents == 4)
                    EXPECT_TRUE(other.hold());
                else if (documents == 5)
                    other.release();
            };
        });
        other.release();
        const QString text = held->resultText();
        EXPECT_EQ(held->FRollBacks, 1) << text.toStdString();
        EXPECT_TRUE(text.contains(u"等待其釋放"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"單據:A1-5"_s)) << text.toStdString();
        EXPECT_EQ(written().size(), 9);
        EXPECT_EQ(rows(u"SELECT MC024 FROM TAXPB02KEPT WHERE MC020='A1' AND MC021='5'"_s),
            QStringList { u"品名6"_s });
        const auto rerun = runJob(jobName);
        EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
    }
}

// A document whose voucher cannot be written (a refusing trigger) keeps its earlier
// fields for the rerun, and the run that fails keeps them in the table.
TEST_F(KeptFieldsRerunTest, ADocumentThatFailedKeepsItsFieldsForTheRerun)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        const QStringList reference = clean(jobName, tagOf(jobName));
        const auto failed = refusedRun(jobName, QString(), u"RAISE(ABORT,'refused')"_s);
        EXPECT_EQ(failed->FRollBacks, 1) << failed->resultText().toStdString();
        EXPECT_EQ(written().size(), 9);
        EXPECT_EQ(rows(u"SELECT MC024 FROM TAXPB02KEPT WHERE MC020='A1' AND MC021='3'"_s),
            QStringList { u"品名4"_s });
        // A run over another month neither takes nor removes them.
        EXPECT_EQ(
            runJob(jobName, [](BatchJob &job) { job.Options = JobOptions::parse(u"sp02=2024/02,2024/02"_s); })
                ->FErrors,
            0);
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXPB02KEPT WHERE MC021='3'"_s), QStringList { u"1"_s });
        rerunEndsClean(jobName, reference);
    }
}

// A document whose write makes the database roll the whole transaction back (a trigger's
// RAISE(ROLLBACK) on the first serial it tries) takes the documents of its group done
// before it: they are counted as failures beside it and named; nothing more of it runs
// (its retry with the next serial would run outside any transaction, committed alone);
// the next documents are written in a group of their own, every count matches what was
// written, and the rerun ends as a clean run.
TEST_F(KeptFieldsRerunTest, ADocumentThatRollsBackItsGroupCountsTheGroupsDocumentsAsFailures)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        const QStringList reference = clean(jobName, tagOf(jobName));
        const auto failed
            = refusedRun(jobName, u" AND NEW.MC006='0000033'"_s, u"RAISE(ROLLBACK,'rolled back')"_s);
        const QString text = failed->resultText();
        EXPECT_EQ(failed->FRollBacks, 3) << text.toStdString();
        EXPECT_EQ(failed->FCommits, 1 + 7) << text.toStdString(); // the deletion's and the documents'
        EXPECT_EQ(written().size(), 7);
        EXPECT_TRUE(text.contains(u"單據:A1-3"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"其中已完成之 2 筆未寫入!!"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"單據:A1-1～A1-2"_s)) << text.toStdString();
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXPB02KEPT WHERE MC020='A1' AND MC021 IN ('1','2','3')"_s),
            QStringList { u"4"_s });
        rerunEndsClean(jobName, reference);
    }
}

// A document read as two rows (its invoice lies in a track of each company) gives
// both its vouchers the kept fields.
TEST_F(KeptFieldsRerunTest, BothRowsOfADocumentKeepItsFields)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB004,MB005,MB006,MB007) VALUES "
                               u"('C02','202402','1',2,'AB00000002','AB00000002')"_s);
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        earlier(tagOf(jobName));
        const auto job = runJob(jobName);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(
            rows(u"SELECT MC001,MC024,MC025,MC030 FROM TAXMC WHERE MC010='AB00000002' ORDER BY MC001"_s),
            (QStringList { u"C01|品名2|2.5|EX2"_s, u"C02|品名2|2.5|EX2"_s }));
    }
}

// A stop asked of a run that must not stop (its window closed meanwhile) is not taken:
// every document is written.
TEST_F(KeptFieldsRerunTest, AStopAskedOfTheRunIsNotTaken)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        const QStringList reference = clean(jobName, tagOf(jobName));
        earlier(tagOf(jobName));
        int documents = 0;
        const auto job = runJob(jobName, [&](BatchJob &xJob) {
            xJob.OnIdle = [&] {
                if (++documents == 2)
                    xJob.RequestStop();
            };
        });
        EXPECT_FALSE(job->resultText().contains(u"使用者中斷執行"_s)) << job->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
    }
}

// A run that failed without rolling a document back keeps the fields of the documents it
// did not write: a failure without an "XXX" line (no serial left for the daily report's
// company, C02) or an "XXX" line alone (none left for the bills'). A document's fields go once
// its vouchers are written, a daily report's too: what is typed on them before the rerun
// is what the rerun keeps. Another month's fields are neither taken nor removed.
TEST_F(KeptFieldsRerunTest, ARunThatFailedKeepsTheFieldsOfWhatItDidNotWrite)
{
    for (const QString &table : { u"WSCMA"_s, u"WSCTA"_s, u"WSCTB"_s })
        runScript(dm->ADOConnection1, u"erp/"_s + table + u".SQL"_s);
    for (const QString &sql : {
             u"INSERT INTO WSCMA (MA001,MA034) VALUES ('W1','Y')"_s,
             u"INSERT INTO WSCTA (TA001,TA002,TA004,TA029,TA030,TA031,TA033,TA050,TA058,TA059,TA060) VALUES "
             u"('DR','001','W1',105,0,'Y','20240115','','CD','00000100','00000101')"_s,
             u"INSERT INTO WSCTB (TB001,TB002,TB003,TB010,TB011) VALUES ('DR','001','0001',105,0)"_s,
         })
        dm->ADOConnection1.execute(sql);
    // The earlier vouchers, the daily report's among them, and the fields kept of the
    // first bill in December (the older row).
    const auto before = [&] {
        earlier(u"NULL"_s);
        for (const QString &sql :
            {
                u"INSERT INTO TAXPB02KEPT (JOB,MC001,MC002,MC020,MC021,MC024,MC025,MC026,MC027,MC028,MC029,"
                u"MC030,MC031) VALUES ('TAXPB02','C01','202312','A1','1','別月',9,'Z','2','x','x','x','x')"_s,
                u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019,MC020,MC021,"
                u"MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031) VALUES ('C02','202401','32','0000011',"
                u"'20240115','CD00000100',0,'1',0,'1','DR','001','日報',0.5,'B','2','報單R','G9','EXR',"
                u"'20240131')"_s,
            })
            dm->ADOConnection1.execute(sql);
    };
    const QString reports = kJanuary + u"||chk05=Y"_s;
    struct Case {
        const char *name;
        QString options;
        const char *fault, *mend;
        QString said;
        bool rolledBack;
    } cases[] = {
        { "no serial left in the daily report's company", reports,
            "INSERT INTO TAXMC (MC001,MC002,MC003,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC019) VALUES "
            "('C02','202401','POSTA','35','9999999','20240106','CD50000001',1,'1',0,'1')",
            "DELETE FROM TAXMC WHERE MC001='C02'", u"Run SELECTWSCTA Error!!"_s, false },
        { "no serial left in the month", kJanuary, "UPDATE TAXMC SET MC006='9999999' WHERE MC003='POSTA'",
            "UPDATE TAXMC SET MC006='0000030' WHERE MC003='POSTA'", u"XXX"_s, false },
        { "a document rolled back", reports,
            "CREATE TRIGGER refuse BEFORE INSERT ON TAXMC WHEN NEW.MC010='AB00000003' "
            "BEGIN SELECT RAISE(ABORT,'refused'); END",
            "DROP TRIGGER refuse", u"refused"_s, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto withOptions = [&](BatchJob &xJob) { xJob.Options = JobOptions::parse(c.options); };
        before();
        const auto first = runJob(u"TAXPB02"_s, withOptions);
        EXPECT_EQ(first->FErrors, 0) << first->resultText().toStdString();
        QStringList reference = outcome();
        EXPECT_EQ(rows(u"SELECT MC024 FROM TAXMC WHERE MC010='AB00000001'"_s), QStringList { u"品名1"_s });
        EXPECT_EQ(rows(u"SELECT MC024 FROM TAXPB02KEPT"_s), QStringList { u"別月"_s });
        if (c.options == reports) {
            EXPECT_EQ(rows(u"SELECT MC001,MC024 FROM TAXMC WHERE MC020='DR'"_s),
                (QStringList { u"C02|日報"_s, u"C02|日報"_s }));
        }
        before();
        rawSql(c.fault);
        const auto failed = runJob(u"TAXPB02"_s, withOptions);
        rawSql(c.mend);
        EXPECT_TRUE(failed->resultText().contains(c.said)) << failed->resultText().toStdString();
        EXPECT_EQ(failed->FRollBacks, c.rolledBack ? 1 : 0) << failed->resultText().toStdString();
        if (c.options == reports && rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC020='DR'"_s).value(0) == u"2") {
            rawSql("UPDATE TAXMC SET MC024='改過' WHERE MC020='DR'");
            reference.replaceInStrings(u"|DR|001|日報|"_s, u"|DR|001|改過|"_s);
        }
        const auto rerun = runJob(u"TAXPB02"_s, withOptions);
        EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
    }
}

// The earlier vouchers go in steps (three a step here): a step refused (its deletion of
// the fifth voucher) ends the run with its reason and nothing written, the steps
// before it committed and the month marked as half-made; the rerun ends as the clean run.
TEST_F(KeptFieldsRerunTest, ADeletionFailedAtAMiddleStepIsMadeWholeByTheRerun)
{
    const auto inSteps = [](BatchJob &xJob) { static_cast<TAXPB02Job &>(xJob).DeleteStepRows = 3; };
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        earlier(tagOf(jobName));
        const auto cleanRun = runJob(jobName, inSteps);
        EXPECT_EQ(cleanRun->FErrors, 0) << cleanRun->resultText().toStdString();
        const QStringList reference = outcome();
        EXPECT_EQ(reference, clean(jobName, tagOf(jobName))) << "steps of three and one step end alike";

        earlier(tagOf(jobName));
        rawSql("CREATE TRIGGER refuse BEFORE DELETE ON TAXMC WHEN OLD.MC006='0000005' BEGIN SELECT "
               "RAISE(ABORT,'refused'); END");
        const auto failed = runJob(jobName, inSteps);
        rawSql("DROP TRIGGER refuse");
        EXPECT_TRUE(failed->resultText().contains(u"XXX DoOtherBatch RollBack !!"_s)
            && failed->resultText().contains(u"refused"_s))
            << failed->resultText().toStdString();
        EXPECT_EQ(failed->FRollBacks, 1);
        EXPECT_EQ(written(), QStringList {});
        EXPECT_EQ(rows(u"SELECT MC006 FROM TAXMC WHERE MC006<'0000007' ORDER BY MC006"_s),
            (QStringList { u"0000004"_s, u"0000005"_s, u"0000006"_s }))
            << "the first step's vouchers went, the refused step's stand";
        EXPECT_EQ(rows(u"SELECT JOB,MC001,FIRSTM,LASTM FROM TAXMCRUN ORDER BY MC001"_s),
            (QStringList { jobName + u"|C01|202401|202401"_s, jobName + u"|C02|202401|202401"_s }));

        const auto rerun = runJob(jobName, inSteps);
        EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMCRUN"_s), QStringList { u"0"_s });
    }
}

// Another process takes the write lock between two steps of the deletion (three vouchers
// a step) and keeps it: the next step waits, and the user's stop ends that wait in this
// job too, which allows no stop between its steps. The run ends there, the lock never let
// go meanwhile: the waiting step wrote nothing, no document is written, the month stays
// marked, the stop is said in the lines and the message log, not counted a failure; the
// rerun ends as the clean run.
TEST_F(KeptFieldsRerunTest, AStopEndsTheDeletionsWaitForAnotherProcessAndTheRun)
{
    const QStringList reference = clean(u"TAXPB02"_s, tagOf(u"TAXPB02"_s));
    earlier(tagOf(u"TAXPB02"_s));
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    OtherProcessLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    QElapsedTimer sinceStop;
    bool heldAtTheEnd = false;
    std::unique_ptr<BatchJob> stopped;
    {
        WaitBound bound("the stop to end the deletion's wait for the other process's lock", 20);
        stopped = runJob(u"TAXPB02"_s, [&](BatchJob &xJob) {
            static_cast<TAXPB02Job &>(xJob).DeleteStepRows = 3;
            xJob.OnIdle = [&] {
                // Between the deletion's first two steps; then within the second's wait.
                if (!other.held() && !sinceStop.isValid()) {
                    EXPECT_TRUE(other.hold());
                }
                if (!sinceStop.isValid() && xJob.resultText().contains(u"等待其釋放"_s)) {
                    xJob.RequestStop();
                    sinceStop.start();
                }
                if (bound.passed())
                    other.release();
            };
        });
        heldAtTheEnd = other.held();
        bound.done();
    }
    other.release();
    const QString text = stopped->resultText();
    std::printf("the run ended %lld ms after the stop\n", sinceStop.isValid() ? sinceStop.elapsed() : -1LL);
    EXPECT_TRUE(sinceStop.isValid()) << text.toStdString();
    EXPECT_TRUE(heldAtTheEnd) << "the lock's release, not the stop, ended the wait";
    EXPECT_TRUE(text.contains(u"使用者中斷執行!"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"等待資料庫鎖定時中斷執行"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"SELECTWSCTA"_s)) << text.toStdString();
    EXPECT_EQ(stopped->FRollBacks, 0) << text.toStdString();
    EXPECT_EQ(stopped->FCommits, 0) << text.toStdString();
    EXPECT_EQ(written(), QStringList {});
    EXPECT_EQ(rows(u"SELECT MC006 FROM TAXMC WHERE MC006<'0000007' ORDER BY MC006"_s),
        (QStringList { u"0000004"_s, u"0000005"_s, u"0000006"_s }))
        << "the first step's vouchers went, the waiting step's stand";
    EXPECT_EQ(rows(u"SELECT JOB,MC001,FIRSTM,LASTM FROM TAXMCRUN ORDER BY MC001"_s),
        (QStringList { u"TAXPB02|C01|202401|202401"_s, u"TAXPB02|C02|202401|202401"_s }));
    EXPECT_EQ(
        rows(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='TAXPB02' AND MESSAGE LIKE '%使用者中斷執行!%'"_s),
        QStringList { u"1"_s });

    rerunEndsClean(u"TAXPB02"_s, reference);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMCRUN"_s), QStringList { u"0"_s });
}

// The installation on a small file system of its own, full from the fifth document on.
using KeptFieldsOnAFullDiskTest = OnSmallFileSystem<KeptFieldsRerunTest>;

TEST_F(KeptFieldsOnAFullDiskTest, ARunOutOfDiskIsMadeWholeByTheRerun)
{
    for (const QString &jobName : { u"TAXPB02"_s, u"TAXPB117"_s }) {
        SCOPED_TRACE(jobName.toStdString());
        const QStringList reference = clean(jobName, tagOf(jobName));
        earlier(tagOf(jobName));
        rawSql(u"PRAGMA wal_checkpoint(TRUNCATE)"_s); // commits must grow the files
        int documents = 0;
        const auto full = runJob(jobName, [&](BatchJob &job) {
            job.OnIdle = [&] {
                if (++documents == 5)
                    disk->fill();
            };
        });
        disk->makeRoom();
        EXPECT_TRUE(full->resultText().contains(u"disk is full"_s)) << full->resultText().toStdString();
        EXPECT_GT(full->FRollBacks, 0) << full->resultText().toStdString();
        EXPECT_LT(written().size(), 10);
        const auto rerun = runJob(jobName);
        EXPECT_EQ(rerun->FErrors, 0) << rerun->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
    }
}

// The job of a child process on the test's database, prepared for January.
std::unique_ptr<BatchJob> childJob(ChildDataModule &xChild, const QString &xJob)
{
    xChild.dm.FUserID = u"U1"_s;
    std::unique_ptr<BatchJob> job;
    if (xJob == u"TAXPB117")
        job = std::make_unique<TAXPB117Job>(&xChild.dm);
    else
        job = std::make_unique<TAXPB02Job>(&xChild.dm);
    EXPECT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(kJanuary);
    return job;
}

} // namespace

// The child of the kill test: runs the job on the test's database and kills itself
// as it comes to the document (0: after the last one).
TEST(KeptFieldsKillChild, DISABLED_DiesAtTheDocument)
{
    const QStringList given = qEnvironmentVariable(kKillVar).split(u'|');
    ASSERT_EQ(given.size(), 3);
    ChildDataModule child(given[0]);
    const auto job = childJob(child, given[1]);
    int at = given[2].toInt();
    if (at < 0) {
        // Between the first and the second step of the deletion, three vouchers a step.
        static_cast<TAXPB02Job &>(*job).DeleteStepRows = 3;
        at = 1;
    }
    int document = 0;
    job->OnIdle = [&] {
        if (++document == at)
            ::kill(::getpid(), SIGKILL);
        if (document == 2 && at > 2)
            QThread::msleep(BatchJob::kDocumentGroupMs + 50);
    };
    job->OnProgress = [&](int, int max) {
        if (max < 0 && at == 0)
            ::kill(::getpid(), SIGKILL);
    };
    job->Execute();
    FAIL() << "the run ended without the kill";
}

// The child of the turns test: runs the job on the test's database, holding its third
// document 1.5 s after saying (a file) that it reached it, and saying when it ended;
// fails when the run has an error.
TEST(KeptFieldsPauseChild, DISABLED_RunsHoldingTheThirdDocument)
{
    const QStringList given = qEnvironmentVariable(kPauseVar).split(u'|');
    ASSERT_EQ(given.size(), 3);
    ChildDataModule child(given[0]);
    const auto job = childJob(child, given[1]);
    // After each document; the rows' end while the run still holds its months.
    job->OnProgress = [&](int documents, int max) {
        QFile marker(given[2] + (max < 0 ? u"-end"_s : QString()));
        if (max < 0 || documents == 3)
            marker.open(QIODevice::WriteOnly);
        if (max >= 0 && documents == 3)
            QThread::msleep(1500);
    };
    job->Execute();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
}

// One job object run again (a form's 執行 pressed again): each run takes the fields
// typed on the vouchers since the one before, even for the document that one ended with
// and this one begins with, and for a document of that type under a blank number (what
// the run before read of its last document is not this run's).
TEST_F(KeptFieldsRerunTest, ASecondRunOfOneJobTakesWhatWasTypedSinceTheFirst)
{
    earlier(tagOf(u"TAXPB02"_s));
    TAXPB02Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(kJanuary);
    job.Execute();
    ASSERT_EQ(job.FErrors, 0) << job.resultText().toStdString();
    // The last document (the fourth slip) is the only one left, its goods name typed anew.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC024='改過' WHERE MC010='AB00000014'"_s);
    dm->ADOConnection1.execute(u"DELETE FROM ACRTA"_s);
    dm->ADOConnection1.execute(u"DELETE FROM COPTG WHERE TG002<>'4'"_s);
    job.Execute();
    EXPECT_EQ(job.FErrors, 0) << job.resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC024 FROM TAXMC WHERE MC010='AB00000014'"_s), QStringList { u"改過"_s });
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG002=''"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC021='',MC024='再改' WHERE MC010='AB00000014'"_s);
    job.Execute();
    EXPECT_EQ(job.FErrors, 0) << job.resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC021,MC024 FROM TAXMC WHERE MC010='AB00000014'"_s), QStringList { u"|再改"_s });
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXPB02KEPT"_s), QStringList { u"0"_s });
}
