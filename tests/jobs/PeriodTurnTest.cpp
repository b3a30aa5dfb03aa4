// Runs over months as the company's jobs meet them: a run that rewrites a month's
// vouchers and a run that makes an output of them never overlap, whichever jobs they
// are; a month a rewriting run left unfinished refuses outputs until a run of that job
// ends over it; one run at a time in a program; a termination signal, a lost lock file
// and an unattended wait past its limit end a run with their record.
#include "jobs/JobFixture.h"

#include "jobs/DispatcherQueue.h"
#include "jobs/JobRegistry.h"
#include "jobs/PeriodTurn.h"
#include "platform/TerminationSignals.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/SqliteSession.h"
#include "support/OtherWriter.h"
#include "support/WaitBound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <thread>

using namespace qntest;

namespace {

// JOBT01's rows (A, B, C into JOBDONE) as a job of a period: its own turn over the
// months (ownTurn) and its use of their vouchers.
class PeriodJob : public JOBT01Job {
public:
    PeriodJob(TdmBase *xDm, const QString &xPrid, VoucherUse xUse, const QString &xFirst = u"202401"_s,
        const QString &xLast = u"202401"_s)
        : JOBT01Job(xDm), use(xUse), first(xFirst), last(xLast)
    {
        PRID = xPrid;
        SetRequired(u"sp01"_s, false);
    }
    std::pair<QString, QString> PeriodMonths() override
    {
        return ownTurn ? std::pair { first, last } : std::pair<QString, QString> {};
    }
    VoucherPeriod VoucherMonths() override
    {
        return declared ? *declared : VoucherPeriod::over(use, first, last, companies);
    }
    void AfterOneBatch() override
    {
        JOBT01Job::AfterOneBatch();
        if (id() == endAt)
            EndRows();
    }

    VoucherUse use;
    QString first, last, companies;
    QString endAt; // the row after which the job ends its rows itself
    bool ownTurn = true;
    std::optional<VoucherPeriod> declared; // in place of use, first, last and companies
};

class PeriodTurnTest : public JobFixture {
protected:
    void TearDown() override
    {
        plat::noteTerminationSignal(0);
        JobFixture::TearDown();
    }
    std::unique_ptr<PeriodJob> periodJob(const QString &xPrid, VoucherUse xUse,
        const QString &xFirst = u"202401"_s, const QString &xLast = u"202401"_s)
    {
        auto j = std::make_unique<PeriodJob>(dm.get(), xPrid, xUse, xFirst, xLast);
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        return j;
    }
    // Runs the job; a wait for a turn is given up at once (a stop). Past the bound the
    // wait is ended by its own means, not the stop: xHolder's turn is released.
    bool runGivingUpAWait(BatchJob &xJob, PeriodTurn &xHolder)
    {
        WaitBound bound("the stop to end the wait for the other run's turn", 10);
        xJob.OnIdle = [&xJob, &bound, &xHolder] {
            if (xJob.resultText().contains(u"等待其結束"_s))
                xJob.RequestStop();
            if (bound.passed())
                xHolder.release();
        };
        return xJob.Execute();
    }
    // Execute within a bound: past it the run is asked to stop, and a run that still
    // does not end fails the test process (WaitBound).
    bool boundedExecute(BatchJob &xJob, const std::string &xWhat = "the run to end")
    {
        WaitBound bound(xWhat, 15, [&xJob] { xJob.RequestStop(); });
        return xJob.Execute();
    }
    QStringList done() { return column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s); }
    QStringList logged(const QString &xPrid)
    {
        return column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='"_s + xPrid + u"' ORDER BY MSGTIME"_s);
    }
    QStringList marks()
    {
        return column(u"SELECT JOB + '|' + MC001 + '|' + FIRSTM + '|' + LASTM FROM TAXMCRUN"_s);
    }
    QString database() { return dm->ADOConnection1.currentDatabase(); }
};

const QStringList kABC { u"A"_s, u"B"_s, u"C"_s };

} // namespace

// Another run holds months of the vouchers (a turn of another workstation's job): a run
// over one of them waits, naming that job, where one of the two rewrites them or makes
// them alone (serials), and runs at once where both only read them or the months differ.
TEST_F(PeriodTurnTest, RunsThatRewriteVouchersAndRunsThatReadThemNeverMeetOverAMonth)
{
    const struct {
        const char *name;
        const char16_t *holder;
        VoucherUse held;
        VoucherUse mine;
        const char16_t *month;
        bool waits;
        const char16_t *heldFirst = u"202401";
        const char16_t *heldLast = u"202402";
    } cases[] = {
        { "an output beside a rewriting", u"TAXPB02", VoucherUse::Rewrites, VoucherUse::Reads, u"202402",
            true },
        { "a month beside the rewritten", u"TAXPB02", VoucherUse::Rewrites, VoucherUse::Reads, u"202403",
            false },
        { "two outputs", u"TAXPB06", VoucherUse::Reads, VoucherUse::Reads, u"202401", false },
        { "serials beside an output", u"TAXPB06", VoucherUse::Reads, VoucherUse::Writes, u"202402", true },
        { "a rewriting beside an output", u"TAXPB06", VoucherUse::Reads, VoucherUse::Rewrites, u"202401",
            true },
        { "an output beside serials", u"TAXPB03", VoucherUse::Writes, VoucherUse::Reads, u"202401", true },
        { "two rewritings", u"TAXPB114", VoucherUse::Rewrites, VoucherUse::Rewrites, u"202402", true },
        { "an output beside an upload's marks", u"TAXPB100", VoucherUse::Reads, VoucherUse::Reads, u"202403",
            false, u"", u"" },
        { "vouchers added beside an upload of any month", u"TAXPB100", VoucherUse::Reads, VoucherUse::Writes,
            u"202512", true, u"", u"" },
        { "an output beside a rewriting of blank months", u"TAXPB02", VoucherUse::Rewrites, VoucherUse::Reads,
            u"209912", true, u"", u"" },
        { "a ROC month beside its own", u"TAXPB03", VoucherUse::Writes, VoucherUse::Reads, u"11301", true },
        { "beside a span whose first month does not read", u"TAXPB02", VoucherUse::Rewrites,
            VoucherUse::Reads, u"202401", true, u"", u"202402" },
        { "a ROC month beside another", u"TAXPB03", VoucherUse::Writes, VoucherUse::Reads, u"11303", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        PeriodTurn other(dm->ADOConnection1, database());
        int otherRun = 0;
        ASSERT_TRUE(other.tryTake(&otherRun, QString::fromUtf16(c.holder), {},
            VoucherPeriod::over(c.held, QString::fromUtf16(c.heldFirst), QString::fromUtf16(c.heldLast))));
        const QString month = QString::fromUtf16(c.month);
        auto j = periodJob(u"JOBRW"_s, c.mine, month, month);
        const bool ran = runGivingUpAWait(*j, other);
        EXPECT_EQ(ran, !c.waits) << j->resultText().toStdString();
        EXPECT_EQ(done(), c.waits ? QStringList {} : kABC);
        EXPECT_EQ(j->resultText().contains(u"另一個 "_s + QString::fromUtf16(c.holder) + u" 正在執行同期間("_s
                      + MonthSpan::of(month, month).text() + u')'),
            c.waits)
            << j->resultText().toStdString();
    }
}

// A rewriting run stopped before its end leaves its months marked in the company
// database: an output over them is refused, naming the months and the job to run
// again, with its line in the message log; an output over other months runs. A run of
// that job which reaches its end (even with a failed row) clears the mark; a run over
// other companies clears only its own.
TEST_F(PeriodTurnTest, HalfMadeMonthsRefuseOutputsUntilARunOfTheirJobEnds)
{
    auto stopped = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202401"_s, u"202402"_s);
    stopped->stopAt = u"A"_s;
    boundedExecute(*stopped);
    EXPECT_EQ(done(), QStringList { u"A"_s });
    const QStringList marked { u"JOBRW||202401|202401"_s, u"JOBRW||202402|202402"_s };
    EXPECT_EQ(marks(), marked);

    auto refused = periodJob(u"JOBOUT"_s, VoucherUse::Reads, u"202402"_s, u"202402"_s);
    EXPECT_FALSE(boundedExecute(*refused));
    const QString refusal
        = u"期間 202402 (所有申報公司) 之憑證尚未產生完成(JOBRW 未執行完畢), 請先重新執行 JOBRW 該期間後再執行"_s;
    EXPECT_TRUE(refused->resultText().contains(u"XXX "_s + refusal)) << refused->resultText().toStdString();
    EXPECT_GT(refused->FErrors, 0);
    EXPECT_TRUE(logged(u"JOBOUT"_s).value(0).contains(refusal));
    EXPECT_EQ(done(), QStringList { u"A"_s });
    EXPECT_TRUE(boundedExecute(*periodJob(u"JOBOUT"_s, VoucherUse::Writes, u"202403"_s, u"202403"_s)));

    // A run over one company leaves the mark of all; the rerun over all, a row failing, clears it.
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto one = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202401"_s, u"202402"_s);
    one->companies = u"C1"_s;
    EXPECT_TRUE(boundedExecute(*one)) << one->resultText().toStdString();
    EXPECT_EQ(marks(), marked);
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto rerun = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202401"_s, u"202402"_s);
    rerun->failOn = u"B"_s;
    boundedExecute(*rerun);
    EXPECT_EQ(rerun->FRollBacks, 1);
    EXPECT_EQ(marks(), QStringList {});
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    EXPECT_TRUE(boundedExecute(*periodJob(u"JOBOUT"_s, VoucherUse::Reads, u"202402"_s, u"202402"_s)));
    EXPECT_EQ(done(), kABC);
}

// A mark goes once a run of its job has covered its companies and months, however the
// reruns name or split them; until then an output over what is left is refused.
TEST_F(PeriodTurnTest, AMarkGoesWhenItsCompaniesAndMonthsAreWholeAgain)
{
    const struct {
        const char *name;
        QList<std::pair<QString, QString>> reruns; // companies, month ("" both months)
        QStringList left; // the marks after them
    } cases[] = {
        { "named in another order", { { u"C2,C1"_s, u""_s } }, {} },
        { "one company after the other", { { u"C1"_s, u""_s }, { u"C2"_s, u""_s } }, {} },
        { "one company only", { { u"C1"_s, u""_s } },
            { u"JOBRW|C2|202401|202401"_s, u"JOBRW|C2|202402|202402"_s } },
        { "month by month", { { u"C1,C2"_s, u"202401"_s }, { u"C1,C2"_s, u"202402"_s } }, {} },
        { "all companies", { { u""_s, u""_s } }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        auto stopped = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202401"_s, u"202402"_s);
        stopped->companies = u"C1,C2"_s;
        stopped->stopAt = u"A"_s;
        stopped->Execute();
        ASSERT_EQ(marks().size(), 4) << marks().join(u' ').toStdString();
        for (const auto &[companies, month] : c.reruns) {
            dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
            auto rerun = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, month.isEmpty() ? u"202401"_s : month,
                month.isEmpty() ? u"202402"_s : month);
            rerun->companies = companies;
            EXPECT_TRUE(rerun->Execute()) << rerun->resultText().toStdString();
        }
        QStringList left = marks();
        left.sort();
        EXPECT_EQ(left, c.left);
        auto output = periodJob(u"JOBOUT"_s, VoucherUse::Reads, u"202402"_s, u"202402"_s);
        output->companies = u"C2"_s;
        EXPECT_EQ(output->Execute(), c.left.isEmpty()) << output->resultText().toStdString();
    }
}

// An output is refused only by marks over its own companies and months; a run of
// another job that rewrites them never clears a mark, nor does a run of its own job
// that failed every document.
TEST_F(PeriodTurnTest, OnlyItsOwnCompaniesMarksRefuseAnOutputAndOnlyAWorkingRerunClearsThem)
{
    auto stopped = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    stopped->companies = u"C1"_s;
    stopped->stopAt = u"A"_s;
    stopped->Execute();
    const QStringList marked { u"JOBRW|C1|202401|202401"_s };
    ASSERT_EQ(marks(), marked);
    const struct {
        const char16_t *companies;
        const char16_t *month;
        bool runs;
    } outputs[] = { { u"C9", u"202401", true }, { u"C1", u"202401", false }, { u"C9,C1", u"202401", false },
        { u"", u"202401", false }, { u"C1", u"202402", true } };
    for (const auto &o : outputs) {
        SCOPED_TRACE(
            QString::fromUtf16(o.companies).toStdString() + " " + QString::fromUtf16(o.month).toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto output = periodJob(
            u"JOBOUT"_s, VoucherUse::Reads, QString::fromUtf16(o.month), QString::fromUtf16(o.month));
        output->companies = QString::fromUtf16(o.companies);
        EXPECT_EQ(output->Execute(), o.runs) << output->resultText().toStdString();
    }

    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto other = periodJob(u"JOBRW2"_s, VoucherUse::Rewrites);
    EXPECT_TRUE(other->Execute()) << other->resultText().toStdString();
    EXPECT_EQ(marks(), marked);

    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto failed = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    failed->companies = u"C1"_s;
    failed->SetOptionText(u"sp01=B,B"_s);
    failed->failOn = u"B"_s;
    failed->Execute();
    EXPECT_EQ(failed->FRollBacks, 1);
    EXPECT_EQ(failed->FCommits, 0);
    EXPECT_EQ(marks(), marked);

    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto rerun = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    rerun->companies = u"C1"_s;
    EXPECT_TRUE(rerun->Execute()) << rerun->resultText().toStdString();
    EXPECT_EQ(marks(), QStringList {});
}

// A renumbering of the serials left standing (its journal) makes its companies' months
// half made for every other job: outputs, runs that add vouchers and runs that rewrite
// them are refused naming the renumbering's program; its own next run is not (it undoes it).
TEST_F(PeriodTurnTest, AStandingRenumberingIsAHalfMadeMonthForEveryOtherJob)
{
    dm->ADOConnection1.execute(u"CREATE TABLE "_s + QString::fromLatin1(PeriodTurn::kRenumberingJournal)
        + u" (SEQ int NOT NULL PRIMARY KEY, C varchar(20) NOT NULL, M varchar(20) NOT NULL)"_s);
    dm->ADOConnection1.execute(u"INSERT INTO "_s + QString::fromLatin1(PeriodTurn::kRenumberingJournal)
        + u" (SEQ,C,M) VALUES (1,'C1','11301'),(2,'C1','11301')"_s);
    const QString refusal
        = u"期間 202401 (申報公司 C1) 之憑證尚未產生完成(TAXPB03 未執行完畢), 請先重新執行 TAXPB03 該期間後再執行"_s;
    const struct {
        const char16_t *prid;
        VoucherUse use;
        const char16_t *month;
        const char16_t *companies;
        bool runs;
    } cases[] = {
        { u"JOBOUT", VoucherUse::Reads, u"202401", u"", false },
        { u"JOBOUT", VoucherUse::Reads, u"11301", u"C1", false },
        { u"JOBADD", VoucherUse::Writes, u"202401", u"C1", false },
        { u"JOBRW", VoucherUse::Rewrites, u"202401", u"", false },
        { u"JOBOUT", VoucherUse::Reads, u"202402", u"", true },
        { u"JOBOUT", VoucherUse::Reads, u"202401", u"C2", true },
        { u"TAXPB03", VoucherUse::Writes, u"202401", u"", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QString::fromUtf16(c.prid).toStdString() + " " + QString::fromUtf16(c.month).toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto j = periodJob(
            QString::fromUtf16(c.prid), c.use, QString::fromUtf16(c.month), QString::fromUtf16(c.month));
        j->companies = QString::fromUtf16(c.companies);
        EXPECT_EQ(j->Execute(), c.runs) << j->resultText().toStdString();
        EXPECT_EQ(j->resultText().contains(refusal), !c.runs) << j->resultText().toStdString();
    }
    EXPECT_EQ(marks(), QStringList {});
}

// A rewriting run that does not reach its end leaves its mark, whatever ended it: its
// walk ended by the job itself, or a mark or a turn that cannot be asked for (the run
// then does nothing at all).
TEST_F(PeriodTurnTest, ARunThatDoesNotReachItsEndOrCannotBeGuardedLeavesItsMonthsMarked)
{
    auto ended = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    ended->endAt = u"A"_s;
    ended->Execute();
    EXPECT_EQ(done(), QStringList { u"A"_s });
    EXPECT_EQ(marks(), QStringList { u"JOBRW||202401|202401"_s });

    // The mark cannot be written: nothing runs.
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
    rawSql("CREATE TRIGGER NOMARK BEFORE INSERT ON TAXMCRUN BEGIN SELECT RAISE(ABORT,'no mark'); END");
    auto unmarked = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    EXPECT_FALSE(unmarked->Execute());
    EXPECT_TRUE(unmarked->resultText().contains(u"無法標示重新產生中之期間"_s))
        << unmarked->resultText().toStdString();
    EXPECT_EQ(done(), QStringList {});
    rawSql("DROP TRIGGER NOMARK");

    // The turn cannot be asked for (the lock file is a link): nothing runs either.
    const QString lockFile = plat::db::documentLockFile(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    QFile::remove(lockFile);
    ASSERT_TRUE(QFile::link(dataFolder + u"/elsewhere"_s, lockFile));
    const auto unlinked = qScopeGuard([&lockFile] { QFile::remove(lockFile); });
    for (const VoucherUse use : { VoucherUse::Rewrites, VoucherUse::Reads }) {
        auto unguarded = periodJob(u"JOBRW"_s, use);
        EXPECT_FALSE(unguarded->Execute());
        EXPECT_TRUE(unguarded->resultText().contains(u"無法取得執行期間鎖定"_s))
            << unguarded->resultText().toStdString();
        EXPECT_EQ(done(), QStringList {});
    }
}

// A company database made before the marks' table: a rewriting run adds it.
TEST_F(PeriodTurnTest, ACompanyDatabaseWithoutTheMarksTableGetsIt)
{
    dm->ADOConnection1.execute(u"DROP TABLE TAXMCRUN"_s);
    auto stopped = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    stopped->stopAt = u"A"_s;
    stopped->Execute();
    EXPECT_FALSE(stopped->resultText().contains(u"TAXMCRUN"_s)) << stopped->resultText().toStdString();
    EXPECT_EQ(marks(), QStringList { u"JOBRW||202401|202401"_s });
    dm->ADOConnection1.execute(u"DROP TABLE TAXMCRUN"_s);
    EXPECT_TRUE(periodJob(u"JOBOUT"_s, VoucherUse::Reads)->Execute());
}

// Every job the program runs by its code says what it does with vouchers and, where it
// uses them, where their months come from, so that none touches them outside the turns
// and marks or spans every month without saying so.
TEST_F(PeriodTurnTest, EveryRegisteredJobSaysWhatItDoesWithVouchersAndOverWhichMonths)
{
    const auto unsaid = [](const VoucherPeriod &xDeclared) {
        return xDeclared.use == VoucherUse::Unsaid
            || (xDeclared.uses() && xDeclared.months == VoucherPeriod::Months::Unsaid);
    };
    QStringList silent;
    const QStringList codes = JobRegistry::codes();
    for (const QString &code : codes)
        if (unsaid(JobRegistry::create(code, dm.get())->DeclaredVouchers()))
            silent << code;
    EXPECT_EQ(silent, QStringList {});
    EXPECT_GT(codes.size(), 50);
    // A job that does not say is found, and so is one that writes vouchers without months.
    class Silent : public BatchJob {
    public:
        using BatchJob::BatchJob;
    };
    class MonthsUnsaid : public BatchJob {
    public:
        using BatchJob::BatchJob;
        VoucherPeriod VoucherMonths() override { return { VoucherUse::Writes }; }
    };
    EXPECT_TRUE(unsaid(Silent(dm.get()).DeclaredVouchers()));
    EXPECT_TRUE(unsaid(MonthsUnsaid(dm.get()).DeclaredVouchers()));
}

// While a run goes on, any other run of the program is refused at once, naming it
// (nothing of it runs, and no dispatcher row starts); a run the running job calls
// itself runs within it.
TEST_F(PeriodTurnTest, ARunNeverStartsInsideAnotherButOneItCalls)
{
    auto first = job();
    JOBT01Job second(dm.get());
    ASSERT_TRUE(second.Prepare());
    second.freeRoute = true;
    bool refused = false, chained = false;
    QString refusal, held;
    first->onRow = [&](const QString &xId) {
        if (xId == u"A") {
            EXPECT_TRUE(BatchJob::ForegroundRunning());
            refused = !second.Execute();
            refusal = second.resultText();
            DispatcherQueue queueRunner(dm.get());
            TADOQuery row;
            EXPECT_FALSE(queueRunner.runRow(row));
            held = queueRunner.held();
        } else if (xId == u"B") {
            first->RunChained([&] { chained = second.Execute(); });
        }
    };
    EXPECT_TRUE(first->Execute()) << first->resultText().toStdString();
    EXPECT_TRUE(refused);
    const QString running = u"另一個作業正在執行中(測試批次(JOBT01)), 請待其結束後再執行!"_s;
    EXPECT_TRUE(refusal.contains(u"XXX "_s + running)) << refusal.toStdString();
    EXPECT_EQ(held, running);
    EXPECT_TRUE(chained) << second.resultText().toStdString();
    EXPECT_EQ(done(), (QStringList { u"A"_s, u"B"_s, u"C"_s, u"FREE"_s }));
    EXPECT_FALSE(BatchJob::ForegroundRunning());
}

// A termination signal stops a run that does not allow a user's stop: between two rows,
// its error line naming the signal in its result and in the message log, a rewriting
// run's months left marked, also when it came with the last row (the walk ended by
// itself); a run waiting for its turn gives the wait up at once, and a run the signal
// came before starts nothing.
TEST_F(PeriodTurnTest, ATerminationSignalEndsAnyRunWithItsRecord)
{
    const QString line = u"收到 SIGTERM 信號, 中斷執行!"_s;
    const struct {
        const char16_t *at;
        QStringList done;
    } cases[] = { { u"A", { u"A"_s } }, { u"C", kABC } };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.at).toStdString());
        plat::noteTerminationSignal(0);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        dm->SysConnection.execute(u"DELETE FROM SYSMSG"_s);
        auto j = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
        j->AllowStop = false;
        j->onRow = [&c](const QString &xId) {
            if (xId == QString::fromUtf16(c.at))
                plat::noteTerminationSignal(SIGTERM);
        };
        boundedExecute(*j);
        EXPECT_EQ(done(), c.done);
        EXPECT_TRUE(j->resultText().contains(line)) << j->resultText().toStdString();
        EXPECT_GT(j->FErrors, 0);
        EXPECT_TRUE(logged(u"JOBRW"_s).value(0).contains(line));
        EXPECT_EQ(marks(), QStringList { u"JOBRW||202401|202401"_s });
    }

    // Before the run: nothing starts, nothing is marked.
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
    auto told = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    EXPECT_FALSE(boundedExecute(*told));
    EXPECT_TRUE(told->resultText().contains(line)) << told->resultText().toStdString();
    EXPECT_EQ(done(), QStringList {});
    EXPECT_EQ(marks(), QStringList {});

    plat::noteTerminationSignal(0);
    PeriodTurn other(dm->ADOConnection1, database());
    int otherRun = 0;
    ASSERT_TRUE(other.tryTake(&otherRun, u"JOBRW"_s, MonthSpan::of(u"202401"_s, u"202401"_s), {}));
    auto waiting = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    // Past the bound the turn is released: the wait ends by its own means.
    WaitBound bound("the signal to end the wait for the other run's turn", 20);
    waiting->OnIdle = [&] {
        if (waiting->resultText().contains(u"等待其結束"_s))
            plat::noteTerminationSignal(SIGINT);
        if (bound.passed())
            other.release();
    };
    EXPECT_FALSE(waiting->Execute());
    bound.done();
    EXPECT_TRUE(waiting->resultText().contains(u"收到 SIGINT 信號, 中斷執行!"_s))
        << waiting->resultText().toStdString();
    EXPECT_EQ(done(), QStringList {});
}

// A signal in a wait for another's lock that has not been said yet (its first 3 s) ends
// it at once: the run's line is the signal's, the wait's never said, nothing written.
TEST_F(PeriodTurnTest, ASignalEndsALockWaitBeforeItIsSaid)
{
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    ASSERT_TRUE(other.hold());
    auto j = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    WaitBound bound("the signal to end the mark's wait", 15, [&other] { other.release(); });
    std::thread signaller([] {
        QThread::msleep(500);
        plat::noteTerminationSignal(SIGTERM);
    });
    j->Execute();
    signaller.join();
    bound.done();
    other.release();
    EXPECT_TRUE(j->resultText().contains(u"收到 SIGTERM 信號, 中斷執行!"_s)) << j->resultText().toStdString();
    EXPECT_FALSE(j->resultText().contains(u"資料庫正由其他作業鎖定中"_s)) << j->resultText().toStdString();
    EXPECT_EQ(done(), QStringList {});
    EXPECT_EQ(marks(), QStringList {});
}

// Another program holds a database a run writes: the wait says so past a few seconds,
// and a signal ends it at once whatever the job allows: before the first document (the
// months' mark: nothing written), within a document (given up as an error of the run, not
// a failure; the form offers its stop in both) and in a stopped run's record (not written,
// said). Past the bound the holder
// lets go: a wait the signal did not end fails the test, it does not hang.
TEST_F(PeriodTurnTest, ASignalEndsEveryWaitForAnothersLock)
{
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    const QString locked = u"資料庫正由其他作業鎖定中, 等待其釋放"_s;
    const QString record = u"寫入執行結果: 資料庫正由其他作業鎖定中"_s;
    const QString signalled = u"收到 SIGTERM 信號, 中斷執行!"_s;
    const struct {
        const char *name;
        const char16_t *database;
        bool holdFirst; // from before the run, else once row A is done
        bool stopAtA; // the user's stop at row A (the job allows it)
        QString said;
        QStringList done, marks, lines;
    } cases[] = {
        { "the mark of the months", u"DEMO", true, false, locked, {}, {}, { signalled } },
        { "a document", u"DEMO", false, false, locked, { u"A"_s }, { u"JOBRW||202401|202401"_s },
            { signalled } },
        { "the run's record", u"SYS", false, true, record, { u"A"_s }, { u"JOBRW||202401|202401"_s },
            { u"使用者中斷執行!"_s, u"寫入訊息檔有誤(SYS.SYSMSG)"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plat::noteTerminationSignal(0);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, QString::fromUtf16(c.database)));
        auto j = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
        j->AllowStop = c.stopAtA;
        if (c.stopAtA)
            j->stopAt = u"A"_s;
        JOBT01Job *run = j.get();
        if (c.holdFirst) {
            ASSERT_TRUE(other.hold());
        }
        WaitBound bound(
            std::string("the signal to end the wait in ") + c.name, 15, [&other] { other.release(); });
        // Before the work the form offers its stop (any job's), taken back at the end.
        QList<bool> offered;
        j->OnWaitingTurn = [&offered](bool xWaiting) { offered << xWaiting; };
        j->OnIdle = [&] {
            if (!c.holdFirst && run->calls.value(run->calls.size() - 1) == u"After A"_s) {
                EXPECT_TRUE(other.hold());
            }
            if (run->resultText().contains(c.said))
                plat::noteTerminationSignal(SIGTERM);
        };
        j->Execute();
        bound.done();
        other.release();
        EXPECT_EQ(done(), c.done);
        EXPECT_TRUE(j->resultText().contains(c.said)) << j->resultText().toStdString();
        for (const QString &line : c.lines)
            EXPECT_TRUE(j->resultText().contains(line)) << line.toStdString() << '\n'
                                                        << j->resultText().toStdString();
        EXPECT_EQ(j->FRollBacks, 0) << j->resultText().toStdString();
        // The mark's write given up is the signal's, not a mark that cannot be written.
        EXPECT_FALSE(j->resultText().contains(u"無法標示重新產生中之期間"_s))
            << j->resultText().toStdString();
        if (c.lines.contains(signalled)) {
            EXPECT_GT(j->FErrors, 0);
        }
        EXPECT_EQ(marks(), c.marks);
        // The stop is offered within any wait for another's lock, not within the record's.
        EXPECT_EQ(offered.contains(true), c.said == locked);
        EXPECT_TRUE(offered.isEmpty() || !offered.last());
    }
}

// An unattended run kept waiting for its turn says so at once where it can be seen (its
// output and the message log), naming the run in the way and its limit, and ends with
// an error once the site's limit has passed.
TEST_F(PeriodTurnTest, AnUnattendedWaitIsToldAtOnceAndEndsAtItsLimit)
{
    dm->DoSetCMSKB(u"_UNATTENDED_WAIT_SEC"_s, u"1"_s, u"N"_s, QString());
    PeriodTurn other(dm->ADOConnection1, database());
    int otherRun = 0;
    ASSERT_TRUE(other.tryTake(
        &otherRun, u"TAXPB02"_s, {}, VoucherPeriod::over(VoucherUse::Rewrites, u"202401"_s, u"202401"_s)));
    QStringList output;
    BatchJob::UnattendedOutput() = [&output](const QString &xLine) { output << xLine; };
    const auto restored = qScopeGuard([] { BatchJob::UnattendedOutput() = {}; });
    auto j = periodJob(u"JOBOUT"_s, VoucherUse::Reads);
    j->Unattended = true;
    QStringList loggedAtTheStart;
    // Past the bound the turn is released: the wait ends by its own means.
    WaitBound bound("the unattended wait to end at its limit", 20);
    j->OnIdle = [&] {
        if (loggedAtTheStart.isEmpty())
            loggedAtTheStart = logged(u"JOBOUT"_s);
        if (bound.passed())
            other.release();
    };
    EXPECT_FALSE(j->Execute());
    bound.done();
    const QString waiting
        = u"另一個 TAXPB02 正在執行同期間(202401)的資料, 等待其結束後再執行...(最多等待 1 秒)"_s;
    EXPECT_EQ(output, QStringList { u"JOBOUT: "_s + waiting });
    EXPECT_EQ(loggedAtTheStart, QStringList { waiting });
    EXPECT_TRUE(j->resultText().contains(u"等待 TAXPB02 結束已 1 秒, 放棄執行!"_s))
        << j->resultText().toStdString();
    EXPECT_GT(j->FErrors, 0);
    EXPECT_EQ(logged(u"JOBOUT"_s).size(), 2);
    EXPECT_EQ(done(), QStringList {});
}

// A run whose turn's lock file is removed (or replaced) midway keeps nobody out any
// more: it ends as a stop before its next row, with an error line; the next run takes
// its turn as usual.
TEST_F(PeriodTurnTest, ARunWhoseLockFileIsRemovedEndsBeforeItsNextRow)
{
    const QString lockFile = plat::db::documentLockFile(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    auto j = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    j->onRow = [&lockFile](const QString &xId) {
        if (xId == u"A") {
            EXPECT_TRUE(QFile::remove(lockFile));
            // Past the interval at which the run looks at its turn.
            QThread::msleep(300);
        }
    };
    boundedExecute(*j);
    EXPECT_EQ(done(), QStringList { u"A"_s });
    EXPECT_TRUE(j->resultText().contains(u"執行期間鎖定已失效(鎖定檔被移除或取代), 中斷執行!"_s))
        << j->resultText().toStdString();
    EXPECT_GT(j->FErrors, 0);
    EXPECT_EQ(marks(), QStringList { u"JOBRW||202401|202401"_s });
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto rerun = periodJob(u"JOBRW"_s, VoucherUse::Rewrites);
    EXPECT_TRUE(boundedExecute(*rerun, "the rerun to take the turn the lost one left"))
        << rerun->resultText().toStdString();
    EXPECT_EQ(done(), kABC);
    EXPECT_EQ(marks(), QStringList {});
}

namespace {

// JOBT01's rows, the program told to end (SIGTERM) as row A is worked.
class JOBSIGJob : public JOBT01Job {
public:
    explicit JOBSIGJob(TdmBase *xDm) : JOBT01Job(xDm)
    {
        PRID = u"JOBSIG"_s;
        AllowStop = false;
        onRow = [](const QString &xId) {
            if (xId == u"A")
                plat::noteTerminationSignal(SIGTERM);
        };
    }
};

class SignalledDispatcherTest : public PeriodTurnTest {
protected:
    QStringList systemTables() const override
    {
        return PeriodTurnTest::systemTables() + QStringList { u"SYSUser"_s };
    }
    void SetUp() override
    {
        PeriodTurnTest::SetUp();
        dm->SysConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U1','U1','pw')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBSIG','Y')"_s);
        for (const QString &time : { u"0900"_s, u"0905"_s })
            ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, time, u"DEMO"_s, u"JOBSIG"_s, u"批次"_s, u"U1"_s,
                QString(), QString(), QString(), QString(), false));
    }
    QString state(const QString &xTime)
    {
        return column(u"SELECT KA006 FROM ##SYSKA WHERE KA002='"_s + xTime + u"'"_s).value(0);
    }
};

} // namespace

QN_REGISTER_JOB(JOBSIGJob, "JOBSIG")

// The dispatcher's program told to end while a row runs: the row's job stops before its
// next document (whether or not it lets a user stop it), the row is finished with the
// signal named in its result, and no further row starts; the queue keeps it due for the
// dispatcher's restart.
TEST_F(SignalledDispatcherTest, ASignalEndsTheRunningRowAndStartsNoOther)
{
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    EXPECT_TRUE(queueRunner.tick());
    EXPECT_EQ(done(), QStringList { u"A"_s });
    EXPECT_EQ(state(u"0900"_s), u"9"_s);
    EXPECT_TRUE(
        column(u"SELECT KA011 FROM ##SYSKA WHERE KA002='0900'"_s).value(0).contains(u"收到 SIGTERM 信號"_s))
        << column(u"SELECT KA011 FROM ##SYSKA WHERE KA002='0900'"_s).value(0).toStdString();
    EXPECT_FALSE(queueRunner.tick());
    EXPECT_EQ(state(u"0905"_s), u"0"_s);
    EXPECT_EQ(done(), QStringList { u"A"_s });
}

// A run stopped while another program holds the system database: its record still goes
// to the message log once the holder lets go, the wait said in its lines, not given up
// for the stop (which was the work's).
TEST_F(PeriodTurnTest, AStoppedRunsRecordWaitsForTheMessageLogSayingSo)
{
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"SYS"_s).toUtf8().constData(), &holder),
        SQLITE_OK);
    const auto closed = qScopeGuard([holder] { sqlite3_close(holder); });
    std::thread releaser;
    auto j = job();
    j->stopAt = u"A"_s;
    // Held after row A's transaction (which holds every database of the connection).
    bool held = false;
    j->OnIdle = [&] {
        if (held || j->calls.last() != u"After A"_s)
            return;
        held = true;
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        releaser = std::thread([holder] {
            QThread::msleep(4500);
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        });
    };
    j->Execute();
    ASSERT_TRUE(held);
    releaser.join();
    EXPECT_TRUE(j->resultText().contains(u"寫入執行結果: 資料庫正由其他作業鎖定中"_s))
        << j->resultText().toStdString();
    EXPECT_FALSE(j->resultText().contains(u"寫入訊息檔有誤"_s)) << j->resultText().toStdString();
    EXPECT_TRUE(logged(u"JOBT01"_s).value(0).contains(u"使用者中斷執行!"_s));
}

namespace {

// Periods over the companies of TAXMA (C1, C2).
class CompanyPeriodTest : public PeriodTurnTest {
protected:
    void SetUp() override
    {
        PeriodTurnTest::SetUp();
        dm->ADOConnection1.execute(u"CREATE TABLE TAXMA (MA001 varchar(10) NOT NULL PRIMARY KEY)"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TAXMA (MA001) VALUES ('C1'),('C2')"_s);
    }
    void mark(const QString &xJob, const QString &xCompany, const QString &xMonth)
    {
        dm->ADOConnection1.execute(u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('"_s + xJob
            + u"','"_s + xCompany + u"','"_s + xMonth + u"','"_s + xMonth + u"')"_s);
    }
    QStringList sortedMarks()
    {
        QStringList all = marks();
        all.sort();
        return all;
    }
};

} // namespace

// A run is held only by marks and turns over the companies and months it touches: those
// of its conditions, or those of the rows it is about to touch, read before its turn; a
// stale mark of another company or month holds nothing, and a wait names them.
TEST_F(CompanyPeriodTest, ARunIsHeldOnlyOverTheCompaniesAndMonthsItTouches)
{
    dm->ADOConnection1.execute(u"CREATE TABLE TOUCHED (C varchar(10) NOT NULL, M varchar(6) NOT NULL)"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TOUCHED (C,M) VALUES ('C1','202611'),('C1','202612')"_s);
    const VoucherPeriod rows = VoucherPeriod::ofRows(VoucherUse::Writes, u"SELECT C,M FROM TOUCHED"_s);
    const struct {
        const char *name;
        const char16_t *job, *company, *month; // the mark
        bool refused;
    } cases[] = {
        { "a mark of another company years ago", u"TAXPB02", u"S001", u"201901", false },
        { "a mark of another company in the month", u"TAXPB02", u"C2", u"202612", false },
        { "a mark of the company in another month", u"TAXPB02", u"C1", u"202610", false },
        { "a mark of the company in a month it touches", u"TAXPB02", u"C1", u"202611", true },
        { "an earlier version's mark of every company", u"TAXPB02", u"", u"202612", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        mark(QString::fromUtf16(c.job), QString::fromUtf16(c.company), QString::fromUtf16(c.month));
        auto j = periodJob(u"JOBADD"_s, VoucherUse::Writes);
        j->declared = rows;
        EXPECT_EQ(boundedExecute(*j), !c.refused) << j->resultText().toStdString();
        EXPECT_EQ(done(), c.refused ? QStringList {} : kABC);
        if (c.refused)
            EXPECT_TRUE(j->resultText().contains(u"XXX 期間 "_s + QString::fromUtf16(c.month)))
                << j->resultText().toStdString();
    }
    // No rows to touch: nothing holds the run.
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TOUCHED"_s);
    auto none = periodJob(u"JOBADD"_s, VoucherUse::Writes);
    none->declared = rows;
    EXPECT_TRUE(boundedExecute(*none)) << none->resultText().toStdString();

    // A turn of another company's month is not in the way; one of its own is, named.
    dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TOUCHED (C,M) VALUES ('C1','202612')"_s);
    PeriodTurn other(dm->ADOConnection1, database());
    int otherRun = 0;
    ASSERT_TRUE(other.tryTake(&otherRun, u"TAXPB03"_s, {},
        VoucherPeriod::over(VoucherUse::Writes, u"202612"_s, u"202612"_s, u"C2"_s)));
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto beside = periodJob(u"JOBADD"_s, VoucherUse::Writes);
    beside->declared = rows;
    EXPECT_TRUE(boundedExecute(*beside)) << beside->resultText().toStdString();
    ASSERT_TRUE(other.tryTake(&otherRun, u"TAXPB03"_s, {},
        VoucherPeriod::over(VoucherUse::Writes, u"202612"_s, u"202612"_s, u"C1"_s)));
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto waits = periodJob(u"JOBADD"_s, VoucherUse::Writes);
    waits->declared = rows;
    EXPECT_FALSE(runGivingUpAWait(*waits, other));
    EXPECT_TRUE(waits->resultText().contains(u"另一個 TAXPB03 正在執行同期間(202612 申報公司 C1)的資料"_s))
        << waits->resultText().toStdString();
    // Every month is said where it is declared, and said so in the line.
    other.release();
    ASSERT_TRUE(other.tryTake(&otherRun, u"TAXPB03"_s, {},
        VoucherPeriod::over(VoucherUse::Writes, u"202612"_s, u"202612"_s, u"C1"_s)));
    auto every = periodJob(u"JOBADD"_s, VoucherUse::Writes);
    every->declared = VoucherPeriod::everyMonth(VoucherUse::Writes, u"C1"_s);
    EXPECT_FALSE(runGivingUpAWait(*every, other));
    EXPECT_TRUE(every->resultText().contains(u"同期間(所有年月 申報公司 C1)"_s))
        << every->resultText().toStdString();
}

// A run over every company marks each company's months on its own, so that complete
// reruns covering them clear them however they are grouped; an earlier version's mark
// of every company (or of several named together) is split the same way; a refusal names
// the job, the company and the months to run again.
TEST_F(CompanyPeriodTest, AMarkOverEveryCompanyGoesWhenEachCompanyIsWholeAgain)
{
    const struct {
        const char *name;
        bool earlier; // the mark an earlier version wrote ('' for every company)
        QStringList reruns; // companies, one rerun each
        QStringList left;
    } cases[] = {
        { "one company after the other", false, { u"C1"_s, u"C2"_s }, {} },
        { "one company only", false, { u"C1"_s },
            { u"JOBRW|C2|202611|202611"_s, u"JOBRW|C2|202612|202612"_s } },
        { "every company at once", false, { u""_s }, {} },
        { "an earlier version's, one company after the other", true, { u"C2"_s, u"C1"_s }, {} },
        { "an earlier version's, one company only", true, { u"C2"_s },
            { u"JOBRW|C1|202611|202611"_s, u"JOBRW|C1|202612|202612"_s } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        if (c.earlier) {
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('JOBRW','','202611','202612')"_s);
        } else {
            auto stopped = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202611"_s, u"202612"_s);
            stopped->stopAt = u"A"_s;
            boundedExecute(*stopped);
            ASSERT_EQ(sortedMarks(),
                (QStringList { u"JOBRW|C1|202611|202611"_s, u"JOBRW|C1|202612|202612"_s,
                    u"JOBRW|C2|202611|202611"_s, u"JOBRW|C2|202612|202612"_s }));
        }
        auto refused = periodJob(u"JOBOUT"_s, VoucherUse::Reads, u"202612"_s, u"202612"_s);
        refused->companies = u"C2"_s;
        EXPECT_FALSE(boundedExecute(*refused));
        EXPECT_TRUE(refused->resultText().contains(
            (c.earlier ? u"期間 202611～202612 (所有申報公司)"_s : u"期間 202612 (申報公司 C2)"_s)
            + u" 之憑證尚未產生完成(JOBRW 未執行完畢), 請先重新執行 JOBRW 該期間後再執行"_s))
            << refused->resultText().toStdString();
        for (const QString &company : c.reruns) {
            dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
            auto rerun = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202611"_s, u"202612"_s);
            rerun->companies = company;
            EXPECT_TRUE(boundedExecute(*rerun)) << rerun->resultText().toStdString();
        }
        EXPECT_EQ(sortedMarks(), c.left);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        auto output = periodJob(u"JOBOUT"_s, VoucherUse::Reads, u"202612"_s, u"202612"_s);
        output->companies = u"C2"_s;
        EXPECT_EQ(boundedExecute(*output), !c.left.join(u' ').contains(u"|C2|"_s))
            << output->resultText().toStdString();
    }
    // A company is named as the companies' table holds it.
    dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
    auto typed = periodJob(u"JOBRW"_s, VoucherUse::Rewrites, u"202612"_s, u"202612"_s);
    typed->companies = u" C1 "_s;
    typed->stopAt = u"A"_s;
    boundedExecute(*typed);
    EXPECT_EQ(marks(), QStringList { u"JOBRW|C1|202612|202612"_s });
}

// A company database from an earlier version, its marks' table made by another process
// while this one starts: a reader goes on without making it (nor waiting), a run that
// marks takes the table the other made between its look and its own creation.
TEST_F(PeriodTurnTest, TheMarksTableMadeMeanwhileByAnotherIsTaken)
{
    dm->ADOConnection1.execute(u"DROP TABLE TAXMCRUN"_s);
    ::sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &other),
        SQLITE_OK);
    const auto closed = qScopeGuard([other] { sqlite3_close(other); });
    // The other's creation, not yet committed when this process looks for the table.
    ASSERT_EQ(sqlite3_exec(other,
                  "BEGIN IMMEDIATE; CREATE TABLE TAXMCRUN (JOB varchar(10) NOT NULL, MC001 varchar(400) NOT "
                  "NULL, FIRSTM varchar(6) NOT NULL, LASTM varchar(6) NOT NULL, STARTED varchar(19) NULL, "
                  "HOSTNAME varchar(40) NULL, PRIMARY KEY (JOB, MC001, FIRSTM, LASTM))",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    const VoucherScope scope { { { u"C1"_s, MonthSpan::of(u"202401"_s, u"202401"_s) } } };
    PeriodTurn reader(dm->ADOConnection1, database());
    EXPECT_EQ(reader.halfMade(scope, VoucherUse::Reads, u"JOBOUT"_s), QString());
    std::thread commits([other] {
        QThread::msleep(300);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto joined = qScopeGuard([&commits] { commits.join(); });
    PeriodTurn marker(dm->ADOConnection1, database());
    EXPECT_NO_THROW(marker.markRewriting(scope, u"JOBRW"_s, u"HOST"_s));
    EXPECT_EQ(marks(), QStringList { u"JOBRW|C1|202401|202401"_s });
}

// A run called from within another, at any depth, works within the chain's turn: it
// shares what the chain holds of its months, takes what it needs beyond them, and is
// refused at once where the chain holds them in a weaker mode; it never waits for a run
// of its own chain.
TEST_F(PeriodTurnTest, ARunCalledWithinAChainNeverWaitsForItsCallers)
{
    const struct {
        const char *name;
        VoucherUse top, middle, last;
        const char16_t *lastMonths; // the last run's months (the others': 202401～202402)
        bool runs;
    } cases[] = {
        { "three deep within the first's months", VoucherUse::Writes, VoucherUse::Reads, VoucherUse::Reads,
            u"202402", true },
        { "three deep, a writer within writers", VoucherUse::Writes, VoucherUse::Writes, VoucherUse::Rewrites,
            u"202401", true },
        { "a month wider than its callers", VoucherUse::Writes, VoucherUse::Writes, VoucherUse::Writes,
            u"202403", true },
        { "a writer under a reader that a writer called", VoucherUse::Writes, VoucherUse::Reads,
            VoucherUse::Writes, u"202402", true },
        { "a writer under reading callers", VoucherUse::Reads, VoucherUse::Reads, VoucherUse::Writes,
            u"202402", false },
        { "a writer under reading callers, beyond their months", VoucherUse::Reads, VoucherUse::Reads,
            VoucherUse::Writes, u"202403", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
        auto top = periodJob(u"JOBTOP"_s, c.top, u"202401"_s, u"202402"_s);
        auto middle = periodJob(u"JOBMID"_s, c.middle, u"202401"_s, u"202402"_s);
        auto last = periodJob(
            u"JOBLAST"_s, c.last, QString::fromUtf16(c.lastMonths), QString::fromUtf16(c.lastMonths));
        last->freeId = u"LAST"_s;
        for (auto *j : { middle.get(), last.get() }) {
            j->freeRoute = true;
            j->Unattended = true; // a wait would end at the site's limit, said as such
        }
        dm->DoSetCMSKB(u"_UNATTENDED_WAIT_SEC"_s, u"5"_s, u"N"_s, QString());
        bool lastRan = false;
        middle->onFree = [&] { middle->RunChained([&] { lastRan = last->Execute(); }); };
        top->onRow = [&](const QString &xId) {
            if (xId == u"A")
                top->RunChained([&] { middle->Execute(); });
        };
        EXPECT_TRUE(boundedExecute(*top)) << top->resultText().toStdString();
        EXPECT_EQ(lastRan, c.runs) << last->resultText().toStdString();
        EXPECT_FALSE(last->resultText().contains(u"等待"_s)) << last->resultText().toStdString();
        if (!c.runs)
            EXPECT_TRUE(last->resultText().contains(u"JOBLAST 由其他作業呼叫"_s))
                << last->resultText().toStdString();
    }
}
