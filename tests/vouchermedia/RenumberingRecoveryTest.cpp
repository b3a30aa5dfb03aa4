// The renumbering goes in steps, each its own transaction, with a journal: a run
// killed midway (in its temporary pass, or in its final one) leaves its unfinished
// renumbering for the next run (or the next repair of the serials), which undoes it
// before anything else; the rerun then ends as one clean run, no serial temporary.
#include "data/DataModuleFixture.h"
#include "vouchermedia/VoucherMediaFixture.h"

#include "platform/TerminationSignals.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/SqliteSession.h"
#include "support/OtherWriter.h"
#include "support/WaitBound.h"
#include "vouchermedia/TAXPB03Job.h"

#include <QElapsedTimer>
#include <QSet>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

using namespace qntest;

namespace {

const char *const kRenumberKillVar = "QN_RENUMBER_KILL";
const QString kRenumberOptions = u"ed13=C1||sp02=202509,202509||chk07=Y"_s;

// A run of another job over C1's month 202509 that does what xUse says with its vouchers.
class MonthJob : public BatchJob {
public:
    MonthJob(TdmBase *xDm, const QString &xPRID, VoucherUse xUse) : BatchJob(xDm), use(xUse) { PRID = xPRID; }
    VoucherPeriod VoucherMonths() override
    {
        return VoucherPeriod::over(use, u"202509"_s, u"202509"_s, u"C1"_s);
    }
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        FHaveMainSQL = false;
    }
    void FreeBatch() override { worked = true; }
    VoucherUse use;
    bool worked = false;
};

class RenumberingRecoveryTest : public VoucherMediaFixture {
protected:
    // Vouchers of more than two steps, entered out of their invoices' order, formats
    // that keep their summary mark and formats that lose it.
    void SetUp() override
    {
        VoucherMediaFixture::SetUp();
        const QStringList formats { u"21"_s, u"31"_s, u"22"_s, u"32"_s, u"25"_s, u"35"_s };
        for (int i = 0; i < 2 * TAXPB03Job::kStepRows + 500; ++i) {
            const QString format = formats[i % formats.size()];
            voucher(u"C1"_s, u"202509"_s, format,
                (format.startsWith(u'3') ? u"AB"_s : u"AA"_s)
                    + QString::number(9000 - i).rightJustified(8, u'0'),
                100 + i % 700, 5, u"1"_s, format.startsWith(u'2') ? u"1"_s : QString(),
                u"202509"_s + QString::number(1 + i % 28).rightJustified(2, u'0'),
                i % 7 == 0 ? u"MC016='Y'"_s : QString());
        }
        for (const char *table : { "TAXMC", "TAXMD", "TAXMF" })
            rawSql(QString::fromLatin1("CREATE TABLE SAVED_%1 AS SELECT * FROM %1")
                       .arg(QLatin1StringView(table)));
    }
    void restore()
    {
        for (const char *table : { "TAXMC", "TAXMD", "TAXMF" })
            rawSql(QString::fromLatin1("DELETE FROM %1; INSERT INTO %1 SELECT * FROM SAVED_%1")
                       .arg(QLatin1StringView(table)));
        QFile::remove(mediaFile(u"202509"_s));
    }
    QStringList serials()
    {
        return rows(u"SELECT MC010,MC006,ISNULL(MC016,'-') FROM TAXMC ORDER BY MC010"_s)
            + rows(u"SELECT MD002,MD004 FROM TAXMD ORDER BY MD002,MD004"_s);
    }
    QStringList outcome()
    {
        return serials() + rows(u"SELECT MF001,MF002,MF003,MF005 FROM TAXMF ORDER BY MF001,MF002,MF005"_s)
            + QStringList { QString::fromLatin1(bytes(mediaFile(u"202509"_s)).toBase64()) };
    }
    bool journalStands()
    {
        return rows(u"SELECT COUNT(*) FROM sqlite_master WHERE name='TAXPB03RENUM'"_s)
            == QStringList { u"1"_s };
    }
    QString temporaries() { return rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC006>='A'"_s).value(0); }
    // A child process runs the job on this database and kills itself at the
    // renumbering's xAt-th row.
    void killedAt(int xAt)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRenumberKillVar), root.path() + u'|' + QString::number(xAt));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=RenumberingKillChild.DISABLED_DiesAtTheRow"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(child.waitForStarted(10000)) << "the child did not start";
        ASSERT_TRUE(child.waitForFinished(60000)) << "the child's run did not end";
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the run ended without the kill";
    }
};

} // namespace

TEST_F(RenumberingRecoveryTest, ARunKilledMidwayIsUndoneByTheNextRun)
{
    const QStringList before = serials();
    auto clean = run<TAXPB03Job>(kRenumberOptions);
    ASSERT_EQ(clean->FErrors, 0) << clean->resultText().toStdString();
    const QStringList reference = outcome();
    ASSERT_NE(serials(), before);
    const int total = 2 * TAXPB03Job::kStepRows + 500;
    // In the temporary pass after its first step; in the final pass after its second.
    for (const int at : { TAXPB03Job::kStepRows + 10, total + 2 * TAXPB03Job::kStepRows + 10 }) {
        for (const bool rerun : { true, false }) {
            SCOPED_TRACE(
                "killed at row " + std::to_string(at) + (rerun ? ", run again" : ", serials repaired"));
            restore();
            killedAt(at);
            // The unfinished renumbering stands: its journal and temporary serials.
            EXPECT_TRUE(journalStands());
            EXPECT_NE(temporaries(), u"0"_s);
            EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
            if (rerun) {
                // Every other job over the month is refused, naming TAXPB03, before it works.
                for (const VoucherUse use : { VoucherUse::Reads, VoucherUse::Writes, VoucherUse::Rewrites }) {
                    MonthJob other(dm.get(), u"TAXPB02"_s, use);
                    ASSERT_TRUE(other.Prepare());
                    EXPECT_FALSE(other.Execute());
                    EXPECT_FALSE(other.worked);
                    EXPECT_TRUE(other.resultText().contains(u"(TAXPB03 未執行完畢), 請先重新執行 TAXPB03"_s))
                        << other.resultText().toStdString();
                }
                auto again = run<TAXPB03Job>(kRenumberOptions);
                EXPECT_EQ(again->FErrors, 0) << again->resultText().toStdString();
                EXPECT_TRUE(again->resultText().contains(u"前次未完成之流水號重編已回復"_s))
                    << again->resultText().toStdString();
                EXPECT_EQ(outcome(), reference);
            } else {
                // The repair of the serials undoes it rather than numbering its temporary serials.
                TAXPB03Job repair(dm.get());
                ASSERT_TRUE(repair.Prepare());
                EXPECT_EQ(repair.ReMC006(false), 0);
                EXPECT_EQ(serials(), before);
            }
            EXPECT_FALSE(journalStands());
            EXPECT_EQ(temporaries(), u"0"_s);
        }
    }
}

// One process renumbers at a time: a run while another holds the serials' lock waits
// for it, its serials untouched, until stopped.
TEST_F(RenumberingRecoveryTest, ARenumberingWaitsForTheOneInHand)
{
    const QStringList before = serials();
    auto held = plat::db::DocumentLock::tryAcquire(
        dm->ADOConnection1, dm->ADOConnection1.currentDatabase(), u"serials TAXPB03"_s);
    ASSERT_TRUE(held);
    TAXPB03Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(kRenumberOptions);
    QElapsedTimer waited;
    waited.start();
    WaitBound bound("the stop to end the renumbering's wait", 30);
    job.OnIdle = [&] {
        if (waited.elapsed() > 1500)
            job.RequestStop();
    };
    job.Execute();
    bound.done();
    EXPECT_TRUE(job.resultText().contains(u"正在重編流水號"_s)) << job.resultText().toStdString();
    EXPECT_EQ(serials(), before);
    EXPECT_FALSE(journalStands());
    EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
}

// A signal midway through the renumbering (in its temporary pass, in its final one) ends
// the run before its next step: no media file, the signal said and counted an error, not a
// failure. Its journal stands and the next run undoes it first, ending as one clean run.
TEST_F(RenumberingRecoveryTest, ASignalledRunStopsBeforeItsNextStepWithNoFile)
{
    auto clean = run<TAXPB03Job>(kRenumberOptions);
    ASSERT_EQ(clean->FErrors, 0) << clean->resultText().toStdString();
    const QStringList reference = outcome();
    const int total = 2 * TAXPB03Job::kStepRows + 500;
    const auto cleared = qScopeGuard([] { plat::noteTerminationSignal(0); });
    for (const int at : { TAXPB03Job::kStepRows + 10, total + TAXPB03Job::kStepRows + 10 }) {
        SCOPED_TRACE("signalled at row " + std::to_string(at));
        restore();
        plat::noteTerminationSignal(0);
        int row = 0, afterTheSignal = 0;
        auto job = std::make_unique<TAXPB03Job>(dm.get());
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(kRenumberOptions);
        job->OnIdle = [&] {
            if (++row == at)
                plat::noteTerminationSignal(SIGTERM);
            else if (row > at)
                ++afterTheSignal;
        };
        job->Execute();
        // The rest of the step in hand, not another.
        EXPECT_LT(afterTheSignal, TAXPB03Job::kStepRows);
        EXPECT_TRUE(job->resultText().contains(u"收到 SIGTERM 信號, 中斷執行!"_s))
            << job->resultText().toStdString();
        EXPECT_EQ(job->FRollBacks, 0) << job->resultText().toStdString();
        EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
        EXPECT_TRUE(journalStands());
        plat::noteTerminationSignal(0);
        auto again = run<TAXPB03Job>(kRenumberOptions);
        EXPECT_EQ(again->FErrors, 0) << again->resultText().toStdString();
        EXPECT_EQ(outcome(), reference);
    }
}

// Another process takes the write lock as the renumbering reads its second step's rows
// and keeps it: that step waits, and the user's stop ends the wait though the job allows
// no stop between its steps. The run ends there, the lock never let go meanwhile: the
// waiting step renumbered nothing (its serials as the first step left them), no media
// file, the stop said and not counted a failure; the journal stands and the next run
// undoes it first, ending as one clean run.
TEST_F(RenumberingRecoveryTest, AStopEndsAStepsWaitForAnotherProcessAndTheRun)
{
    auto clean = run<TAXPB03Job>(kRenumberOptions);
    ASSERT_EQ(clean->FErrors, 0) << clean->resultText().toStdString();
    const QStringList reference = outcome();
    restore();
    const QStringList before = serials();
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    OtherProcessLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    TAXPB03Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(kRenumberOptions);
    int row = 0;
    QElapsedTimer sinceStop;
    bool heldAtTheEnd = false;
    {
        WaitBound bound("the stop to end the renumbering step's wait for the other process's lock", 20);
        job.OnIdle = [&] {
            if (++row == TAXPB03Job::kStepRows + 10) {
                EXPECT_TRUE(other.hold());
            }
            if (!sinceStop.isValid() && job.resultText().contains(u"等待其釋放"_s)) {
                job.RequestStop();
                sinceStop.start();
            }
            if (bound.passed())
                other.release();
        };
        job.Execute();
        heldAtTheEnd = other.held();
        bound.done();
    }
    other.release();
    const QString text = job.resultText();
    std::printf("the run ended %lld ms after the stop\n", sinceStop.isValid() ? sinceStop.elapsed() : -1LL);
    EXPECT_TRUE(sinceStop.isValid()) << text.toStdString();
    EXPECT_TRUE(heldAtTheEnd) << "the lock's release, not the stop, ended the wait";
    EXPECT_TRUE(text.contains(u"使用者中斷執行!"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"流水號重編已中斷"_s)) << text.toStdString();
    EXPECT_EQ(job.FRollBacks, 0) << text.toStdString();
    EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
    EXPECT_TRUE(journalStands());
    // The first step gave its rows temporary serials; the rest stand as they were.
    EXPECT_EQ(temporaries(), QString::number(TAXPB03Job::kStepRows));
    const QStringList after = serials();
    ASSERT_EQ(after.size(), before.size());
    const qsizetype changed
        = (QSet<QString>(after.begin(), after.end()) - QSet<QString>(before.begin(), before.end())).size();
    EXPECT_GT(changed, 0);
    EXPECT_LE(changed, 2 * TAXPB03Job::kStepRows) << "only the first step's vouchers and their lines";
    EXPECT_EQ(
        rows(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='TAXPB03' AND MESSAGE LIKE '%使用者中斷執行!%'"_s),
        QStringList { u"1"_s });

    auto again = run<TAXPB03Job>(kRenumberOptions);
    EXPECT_EQ(again->FErrors, 0) << again->resultText().toStdString();
    EXPECT_EQ(outcome(), reference);
    EXPECT_FALSE(journalStands());
}

// The child of the kill test: runs the job on the test's database and kills itself at
// the renumbering's row given.
TEST(RenumberingKillChild, DISABLED_DiesAtTheRow)
{
    const QStringList given = qEnvironmentVariable(kRenumberKillVar).split(u'|');
    ASSERT_EQ(given.size(), 2);
    ChildDataModule child(given[0]);
    child.dm.FUserID = u"U1"_s;
    TAXPB03Job job(&child.dm);
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(kRenumberOptions);
    const int at = given[1].toInt();
    int row = 0;
    job.OnIdle = [&] {
        if (++row == at)
            ::kill(::getpid(), SIGKILL);
    };
    job.Execute();
    FAIL() << "the run ended without the kill: " << job.resultText().toStdString();
}
