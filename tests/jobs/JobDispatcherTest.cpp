#include "JobFixture.h"

#include "jobs/DispatcherQueue.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobRegistry.h"
#include "jobs/ShutdownJob.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "support/GroupAccounts.h"
#include "support/WaitBound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace qntest;

namespace {
// While set, a lock on a row's lock file fails inside the lock call as a file
// system without locks fails it (ENOLCK): no file system here does.
std::atomic<bool> rowLocksFail { false };
} // namespace

// This executable's flock comes before the C library's for every caller.
extern "C" __attribute__((visibility("default"))) int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (rowLocksFail) {
        char target[4096] {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)).endsWith(".LCK")) {
            errno = ENOLCK;
            return -1;
        }
    }
    return real(fd, operation);
}

namespace {

// Each row of JOBSRC done once, each in a statement of its own; in a process
// told to (QN_HANG_AT), it stops for good before that row after signalling it,
// stepping on (alive) outside any transaction.
class JOBHANGJob : public BatchJob {
public:
    explicit JOBHANGJob(TdmBase *xDm) : BatchJob(xDm)
    {
        PRID = u"JOBHANG"_s;
        IsReBuildSQL = false;
    }
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        FHaveMainSQL = false;
    }
    void FreeBatch() override
    {
        for (const QString &id : QStringList { u"A"_s, u"B"_s, u"C"_s }) {
            // Silent (no step, no sign of life) until told to go on.
            if (id == qEnvironmentVariable("QN_SILENT_AT")) {
                const QString root = qEnvironmentVariable("QN_DISPATCH_ROOT");
                touchFile(root + u"/hanging"_s);
                while (!QFile::exists(root + u"/resume"_s))
                    QThread::msleep(20);
            }
            if (id == qEnvironmentVariable("QN_HANG_AT")) {
                touchFile(qEnvironmentVariable("QN_DISPATCH_ROOT") + u"/hanging"_s);
                for (;;) {
                    QThread::msleep(20);
                    StatusProcess();
                }
            }
            JustDoSQL(&qryTemp,
                u"INSERT INTO JOBDONE (ID) SELECT :ID WHERE NOT EXISTS (SELECT 1 FROM JOBDONE WHERE ID=:ID2)"_s,
                QVariantList { id, id }, 0, true);
        }
    }
};

} // namespace

QN_REGISTER_JOB(JOBHANGJob, "JOBHANG")

namespace {

class JobDispatcherTest : public JobFixture {
protected:
    QStringList systemTables() const override
    {
        return JobFixture::systemTables() + QStringList { u"SYSUser"_s };
    }
    // The rows are queued in the name of U1, a user of the system.
    void SetUp() override
    {
        JobFixture::SetUp();
        dm->SysConnection.execute(
            u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U1','U1','pw')"_s);
    }
    void queue(const QString &time, const QString &prog, const QString &kind = u"批次"_s,
        const QString &options = QString())
    {
        ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, time, u"DEMO"_s, prog, kind, u"U1"_s, options, QString(),
            QString(), QString(), false));
    }
    // "state|result" of the row.
    QString row(const QString &time, const QString &prog)
    {
        return column(
                   u"SELECT KA006 FROM ##SYSKA WHERE KA002='"_s + time + u"' AND KA004='"_s + prog + u"'"_s)
                   .value(0)
            + u'|'
            + column(u"SELECT KA011 FROM ##SYSKA WHERE KA002='"_s + time + u"' AND KA004='"_s + prog + u"'"_s)
                  .value(0);
    }
    JobDispatcher::Key key(const QString &time, const QString &prog)
    {
        return { u"20240305"_s, time, u"DEMO"_s, prog };
    }
    // This dispatcher on workstation PC1, the row 0900 of JOBHANG queued.
    void queueHangingRow()
    {
        Glb->ComputerName = u"PC1"_s;
        dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBHANG','Y')"_s);
        queue(u"0900"_s, u"JOBHANG"_s);
    }
    // The company's due rows, the result lines into xLines.
    void listen(DispatcherQueue &xQueue, QStringList &xLines)
    {
        xQueue.setDueList(u"DEMO"_s, 0, {}, 50);
        xQueue.OnResult = [&xLines](const QString &line) { xLines << line; };
    }
    // The queued row 0900 of JOBT01, whose lock file in xFolder fails with the
    // system's error xError: a tick holds it with that reason and runs nothing;
    // once xCure has run, the next tick runs it.
    void expectHeldUntilCured(const QString &xFolder, int xError, const std::function<void()> &xCure)
    {
        DispatcherQueue queueRunner(dm.get());
        QStringList lines, errors;
        listen(queueRunner, lines);
        queueRunner.OnError = [&](const QString &line) { errors << line; };
        EXPECT_FALSE(queueRunner.tick());
        const QString held = u"20240305-0900-DEMO-JOBT01 無法開始,保留等待中,下次重試: "_s + xFolder
            + u"/20240305-0900-DEMO-JOBT01.LCK: "_s + QString::fromLocal8Bit(std::strerror(xError));
        EXPECT_EQ(lines, QStringList {});
        EXPECT_EQ(errors, QStringList { held });
        EXPECT_EQ(row(u"0900"_s, u"JOBT01"_s), u"0|XXX "_s + held);
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
        xCure();
        EXPECT_TRUE(queueRunner.tick());
        EXPECT_EQ(row(u"0900"_s, u"JOBT01"_s).left(2), u"9|"_s);
    }
    // A second dispatcher process on workstation xComputer, its job stopped for
    // good at row B (A done).
    void startHangingDispatcher(QProcess &xChild, const QString &xComputer, bool xSilent = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QN_DISPATCH_ROOT"_s, root.path());
        env.insert(xSilent ? u"QN_SILENT_AT"_s : u"QN_HANG_AT"_s, u"B"_s);
        env.insert(u"QN_COMPUTER"_s, xComputer);
        xChild.setProcessEnvironment(env);
        xChild.setProcessChannelMode(QProcess::ForwardedChannels);
        xChild.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=DispatcherChild.DISABLED_RunsTheQueueOnce"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(xChild.waitForStarted());
        ASSERT_TRUE(waitForFile(root.path() + u"/hanging"_s, 60000));
    }
    // The row 0900 of JOBHANG run by a dispatcher of workstation PC2, stepping on
    // or silent at its row B; the site's silent time is five minutes.
    void startElsewhereWithSilentTime(
        QProcess &xChild, bool xSilent, const std::function<void()> &xQueued = {})
    {
        plat::settings::write(u"Dispatcher"_s, u"BeatMilliseconds"_s, 10);
        queueHangingRow();
        if (xQueued)
            xQueued();
        // (The hanging job holds the company database: the setting is made before.)
        dm->DoSetCMSKB(u"_DISPATCHER_SILENT_MIN"_s, u"5"_s, u"N"_s, QString());
        startHangingDispatcher(xChild, u"PC2"_s, xSilent);
    }
};

} // namespace

// The dispatcher's core claims, runs and writes back a row without a screen;
// this executable links no widget library, so no job could create a widget.
TEST_F(JobDispatcherTest, EveryRegisteredBatchCodeRunsWithoutAScreen)
{
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    // The shutdown job runs a stand-in "shutdown" that only records its arguments.
    const QString bin = root.path() + u"/bin"_s;
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString recorded = root.path() + u"/shutdown.args"_s;
    {
        QFile script(bin + u"/shutdown"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" > '" + recorded.toUtf8() + "'\n");
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    const QStringList codes = JobRegistry::codes();
    ASSERT_GT(codes.size(), 40);
    int minute = 0;
    for (const QString &code : codes) {
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','"_s + code + u"','Y')"_s);
        const QString time = u"%1"_s.arg(minute++, 4, 10, QChar(u'0'));
        queue(time, code);
        JobDispatcher dispatcher(dm.get());
        QStringList lines;
        dispatcher.OnResult = [&](const QString &line) { lines << line; };
        dispatcher.OnError = [&](const QString &line) { lines << line; };
        // A run that waits for a turn nobody holds (or for anything else) ends nowhere.
        WaitBound bound("the run of " + code.toStdString() + " to end", 30);
        try {
            EXPECT_TRUE(dispatcher.run(key(time, code), code)) << code.toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << code.toStdString() << ": " << e.what();
        }
        bound.done();
        // Each job ran: its own lines (often a refusal of the empty options) are the result.
        const QString state = row(time, code);
        EXPECT_TRUE(state.startsWith(u"9|"_s) && !state.contains(u"XXX 呼叫:"_s))
            << code.toStdString() << ": " << state.toStdString();
        EXPECT_EQ(lines, QStringList()) << code.toStdString();
    }
    QFile args(recorded);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("-P +1\n"));
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSKA WHERE KA006 NOT IN (5,9) OR KA010 IS NULL"_s),
        QStringList { u"0"_s });
    // The status text the lists show follows: no finished row still reads 等待中.
    EXPECT_EQ(column(u"SELECT DISTINCT KA005 FROM ##SYSKA"_s), QStringList { u"完成"_s });
}

// A control character (a NUL, a tab, a line end, ESC, DEL) in any condition of any job
// is refused before the run: its row ends with the refusal naming the condition.
TEST_F(JobDispatcherTest, AControlCharacterInAnyConditionEndsItsRowNamingTheCondition)
{
    // Nothing a job would start is found (the shutdown job's command among them).
    const QString bin = root.path() + u"/bin"_s;
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8());
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const QList<QChar> controls { QChar(0), QChar(u'\t'), QChar(u'\n'), QChar(u'\r'), QChar(0x1B),
        QChar(0x7F) };
    QStringList faults;
    int row = 0;
    for (const QString &code : JobRegistry::codes()) {
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','"_s + code + u"','Y')"_s);
        const std::unique_ptr<BatchJob> job = JobRegistry::create(code, dm.get());
        ASSERT_TRUE(job) << code.toStdString();
        for (const JobCondition &c : job->Conditions()) {
            const QChar control = controls[row % controls.size()];
            const QString time = u"%1"_s.arg(row++, 4, 10, QChar(u'0'));
            queue(time, code, u"批次"_s, c.name + u"=DE"_s + control + u"MO"_s);
            JobDispatcher dispatcher(dm.get());
            dispatcher.run(key(time, code), code);
            const QString refusal = c.caption
                + (c.fileName == JobCondition::FileName::No ? u" 含有控制字元"_s
                                                            : u" 含有控制字元,不可作為檔案或資料夾名稱"_s);
            const QString state = this->row(time, code);
            if (state != u"9|XXX "_s + refusal)
                faults << code + u' ' + c.name + u" U+"_s + QString::number(control.unicode(), 16) + u": "_s
                        + state;
        }
    }
    EXPECT_EQ(faults, QStringList());
    EXPECT_GT(row, 100); // every condition of every job
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
}

TEST_F(JobDispatcherTest, RowsWithoutAJobAReportAndARowTakenElsewhere)
{
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    queue(u"0900"_s, u"COPPI01"_s); // an entry program has no batch job
    queue(u"0910"_s, u"TAXPR80"_s, u"報表"_s, u"sp01=A,B"_s);
    queue(u"0920"_s, u"TAXPR81"_s, u"報表"_s);
    queue(u"0930"_s, u"JOBT01"_s);

    JobDispatcher dispatcher(dm.get());
    QStringList lines;
    dispatcher.OnResult = [&](const QString &line) { lines << line; };
    EXPECT_TRUE(dispatcher.run(key(u"0900"_s, u"COPPI01"_s), u"COPPI01"_s));
    EXPECT_FALSE(dispatcher.lastRan());
    EXPECT_EQ(row(u"0900"_s, u"COPPI01"_s), u"5|XXX 呼叫:(COPPI01) 錯誤!"_s);

    // A report row goes to the report program the owner runs; none, and it is an error.
    QStringList reports;
    dispatcher.RunReport = [&](const QString &progID, const QString &caption, const QString &options,
                               const QString &fileName, QString &msg) {
        reports << progID + u'|' + caption + u'|' + options + u'|' + fileName;
        msg = u"印好了"_s;
        return true;
    };
    EXPECT_TRUE(dispatcher.run(key(u"0910"_s, u"TAXPR80"_s), u"TAXPR80"_s));
    EXPECT_EQ(reports, QStringList { u"TAXPR80|(TAXPR80)|sp01=A,B|20240305-0910-TAXPR80.PDF"_s });
    EXPECT_EQ(row(u"0910"_s, u"TAXPR80"_s), u"9|印好了"_s);
    dispatcher.RunReport = nullptr;
    EXPECT_TRUE(dispatcher.run(key(u"0920"_s, u"TAXPR81"_s), u"TAXPR81"_s));
    EXPECT_EQ(row(u"0920"_s, u"TAXPR81"_s), u"5|XXX 呼叫:(TAXPR81) 錯誤!"_s);

    // Another dispatcher claimed the row after it was listed: it is not run here.
    dm->ADOConnection1.execute(u"UPDATE SYS..SYSKA SET KA006=1,KA007='OTHERPC' WHERE KA002='0930'"_s);
    EXPECT_FALSE(dispatcher.run(key(u"0930"_s, u"JOBT01"_s), u"JOBT01"_s));
    EXPECT_EQ(lines, QStringList { u"20240305-0930-DEMO-JOBT01 已執行"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
    EXPECT_EQ(CallWork->ownerPrId, QString());
}

// A row queued in the name of a user disabled since, or of no user, is not run,
// its reason on the row; users are found as the login finds them (trimmed,
// without regard to case), and a row of no user runs. A dispatcher whose own
// user is disabled after it started claims no further row and stops, saying why.
TEST_F(JobDispatcherTest, ADisabledUserStopsItsDispatcherAndItsRowsAreRefused)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    for (const QString &user : QStringList { u"U1"_s, u"USER2"_s, u""_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('"_s + user + u"','JOBT01','Y')"_s);
    dm->SysConnection.execute(u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('USER2','U2','pw')"_s);
    const auto queueAs = [this](const QString &time, const QString &user) {
        ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, time, u"DEMO"_s, u"JOBT01"_s, u"批次"_s, user, QString(),
            QString(), QString(), QString(), false));
    };
    const QString disabled = u"此帳號已停用(停用日期:20240305),無法登入!"_s;
    const struct {
        QString time, user, outcome;
    } refused[] = { { u"0900"_s, u"USER2"_s, disabled }, { u"0901"_s, u"user2"_s, disabled },
        { u"0902"_s, u"USER2 "_s, disabled }, { u"0903"_s, u"GHOST"_s, u"此使用者代號不存在,不可執行!"_s } };
    for (const auto &r : refused)
        queueAs(r.time, r.user);
    queueAs(u"0905"_s, QString());
    queueAs(u"0910"_s, u"U1"_s);
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20240305' WHERE UserID='USER2'"_s);
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    QStringList errors;
    queueRunner.OnError = [&](const QString &line) { errors << line; };
    queueRunner.startPolling(3600000);

    for (const auto &r : refused) {
        SCOPED_TRACE(r.user.toStdString());
        EXPECT_TRUE(queueRunner.tick());
        EXPECT_EQ(row(r.time, u"JOBT01"_s),
            u"5|XXX 20240305-"_s + r.time + u"-DEMO-JOBT01 使用者代號:"_s + r.user.trimmed() + u' '
                + r.outcome);
        EXPECT_EQ(
            column(u"SELECT KA012 FROM ##SYSKA WHERE KA002='"_s + r.time + u"'"_s), QStringList { u"1"_s });
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
    }
    EXPECT_TRUE(queueRunner.tick());
    EXPECT_EQ(row(u"0905"_s, u"JOBT01"_s).left(2), u"9|"_s);
    EXPECT_TRUE(queueRunner.tick());
    EXPECT_EQ(row(u"0910"_s, u"JOBT01"_s).left(2), u"9|"_s);
    const QStringList done = column(u"SELECT COUNT(*) FROM JOBDONE"_s);
    EXPECT_NE(done, QStringList { u"0"_s });

    // Its own user disabled from today: the next due row stays waiting and the loop ends.
    queueAs(u"0920"_s, u"U1"_s);
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20240305' WHERE UserID='U1'"_s);
    errors.clear();
    EXPECT_FALSE(queueRunner.tick());
    EXPECT_EQ(row(u"0920"_s, u"JOBT01"_s), u"0|"_s);
    EXPECT_FALSE(queueRunner.polling());
    const QString stopped = u"XXX 派班停止: 使用者代號:U1 此帳號已停用(停用日期:20240305),無法登入!"_s;
    EXPECT_EQ(queueRunner.stopped(), stopped);
    EXPECT_EQ(errors, QStringList { stopped });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), done);
}

// A dispatcher killed in the middle of a row: while it lives its row is left
// alone; once it is gone the next tick of this workstation puts the row back to
// waiting, saying why, and runs it to its end, each document once.
TEST_F(JobDispatcherTest, ARowOfAKilledDispatcherIsFinishedByTheNext)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    queueHangingRow();
    QProcess child;
    startHangingDispatcher(child, u"PC1"_s);
    DispatcherQueue queueRunner(dm.get());
    QStringList lines;
    listen(queueRunner, lines);
    EXPECT_FALSE(queueRunner.tick()); // the live dispatcher's row
    EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s), u"1|"_s);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), QStringList { u"A"_s });

    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_TRUE(queueRunner.tick());
    EXPECT_TRUE(lines.contains(
        u"XXX 20240305-0900-DEMO-JOBHANG 執行中的派班程式已結束(工作電腦:PC1),改回等待中,由下次派班重新執行"_s))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s).left(2), u"9|"_s);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

// A dispatcher of another workstation is taken as gone only when its row gave
// no sign of life for the site's minutes; without the setting, never.
TEST_F(JobDispatcherTest, ARowOfASilentDispatcherElsewhereIsFinishedAfterTheSitesTime)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    QProcess child;
    startElsewhereWithSilentTime(child, false);
    DispatcherQueue queueRunner(dm.get());
    QStringList lines;
    listen(queueRunner, lines);
    const auto waitTicks = [&](int minutes) {
        QThread::msleep(300); // the live one steps on meanwhile
        clock.clock().advanceMSecs(qint64(minutes) * 60000);
        return queueRunner.tick();
    };
    // Alive and stepping: left alone however long it runs.
    EXPECT_FALSE(queueRunner.tick());
    EXPECT_FALSE(waitTicks(10));
    EXPECT_FALSE(waitTicks(10));
    EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s), u"1|"_s);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // No time set: a row of another workstation is never taken.
    dm->DoSetCMSKB(u"_DISPATCHER_SILENT_MIN"_s, QString(), u"N"_s, QString());
    EXPECT_FALSE(waitTicks(30));
    dm->DoSetCMSKB(u"_DISPATCHER_SILENT_MIN"_s, u"5"_s, u"N"_s, QString());
    EXPECT_FALSE(waitTicks(1)); // seen from here on
    EXPECT_FALSE(waitTicks(4));
    EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s), u"1|"_s); // silent four minutes
    EXPECT_TRUE(waitTicks(1)); // five: the site's time
    EXPECT_TRUE(lines.contains(u"XXX 20240305-0900-DEMO-JOBHANG 執行中的派班程式(工作電腦:PC2)已 5 "
                               u"分鐘無回應,改回等待中,由下次派班重新執行"_s))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s).left(2), u"9|"_s);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

// A run silent longer than the site's time is taken back and finished by another
// workstation; when it wakes and ends, it writes nothing over the finished row and
// says so in its own log.
TEST_F(JobDispatcherTest, ARunTakenOverWritesNothingBackOnTheRowFinishedElsewhere)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // The row is a daily schedule's run: the run that finishes a row queues the next.
    runScript(dm->SysConnection, u"install/CREATE_SYSSE.SQL"_s);
    dm->SysConnection.execute(
        u"INSERT INTO SYSSE (JOBID,OK,COMPANYID,PROGID,USERID,STYLE,HHMM,SE101,SE102,SE106,SE107,SE109,SE110,"
        u"WEEK1,WEEK2,WEEK3,WEEK4,WEEK5,WEEK6,WEEK7) VALUES ('J1','N','DEMO','JOBHANG','U1','B','0900','D',1,"
        u"'20240301','','20240305','0900','Y','Y','Y','Y','Y','Y','Y')"_s);
    QProcess child;
    startElsewhereWithSilentTime(child, true, [this] {
        OwnQuery scheduled = OwnQuery::company(*dm, u"Query1"_s);
        EXPECT_TRUE(dm->JustDoSQL(&scheduled, u"UPDATE ##SYSKA SET KA016='J1' WHERE KA002='0900'"_s,
            QVariantList {}, 0, true, false));
    });
    // Each workstation locks its rows in a data folder of its own.
    ASSERT_TRUE(QDir().mkpath(root.path() + u"/PC1"_s));
    Glb->MyDataPath = root.path() + u"/PC1/"_s;
    DispatcherQueue queueRunner(dm.get());
    QStringList lines;
    listen(queueRunner, lines);
    EXPECT_FALSE(queueRunner.tick());
    clock.clock().advanceMSecs(5 * 60000);
    EXPECT_TRUE(queueRunner.tick());
    const QString finished = u"SELECT CONVERT(varchar(2),KA006)+'|'+KA007+'|'+ISNULL(KA011,'')+'|'"
                             u"+CONVERT(varchar(5),ISNULL(FLAG,0)) FROM ##SYSKA WHERE KA001='20240305'"_s;
    const QStringList byThisOne = column(finished);
    ASSERT_EQ(byThisOne.value(0).left(6), u"9|PC1|"_s);
    // The next day's run, queued by this one, runs here too and queues the day after.
    clock.clock().advanceMSecs(24 * 3600 * 1000);
    EXPECT_TRUE(queueRunner.tick());
    const QString schedule = u"SELECT SE109+SE110 FROM ##SYSSE"_s;
    const QString queued = u"SELECT KA001+KA002+'|'+CONVERT(varchar(2),KA006) FROM ##SYSKA ORDER BY KA001"_s;
    const QStringList afterTheNext { u"202403050900|9"_s, u"202403060900|9"_s, u"202403070900|0"_s };
    EXPECT_EQ(column(schedule), QStringList { u"202403070900"_s });
    EXPECT_EQ(column(queued), afterTheNext);

    touchFile(root.path() + u"/resume"_s);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(column(finished), byThisOne);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    // The run taken over queues nothing: the schedule moved once, by the run that finished the row.
    EXPECT_EQ(column(schedule), QStringList { u"202403070900"_s });
    EXPECT_EQ(column(queued), afterTheNext);
    const QString line
        = u"XXX 20240305-0900-DEMO-JOBHANG 已由其他派班程式改回等待中或接手執行,本次結果未寫回"_s;
    QFile log(root.path() + u"/child.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(line));
    // And the job's message log.
    EXPECT_EQ(
        column(u"SELECT COUNT(*) FROM ##SYSKD WHERE KD003='JOBHANG' AND KD007 LIKE '"_s + line + u"%'"_s),
        QStringList { u"1"_s });
}

// A row whose lock cannot be taken (not another process's hold) is not reported
// run: the reason, naming the file, stands on the row and in the errors, the row
// stays waiting, and the queue goes on once the cause is gone. Nothing is made
// where a planted link points.
TEST_F(JobDispatcherTest, ARowWhoseLockCannotBeTakenStaysWaitingWithItsReason)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    const QString data = root.path() + u"/MyData"_s;
    ASSERT_TRUE(QDir().mkpath(data));
    Glb->MyDataPath = data + u'/';
    const QString folder = data + u"/DISPATCH"_s;
    QString lock;
    const QString elsewhere = root.path() + u"/elsewhere"_s;
    struct Case {
        const char *what;
        std::function<void()> plant, clear;
        QString reason;
    };
    const QList<Case> cases = {
        { "a file in the folder's place",
            [&] {
                QFile file(folder);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            },
            [&] { QFile::remove(folder); }, folder + u" is not a folder: refused"_s },
        { "a link under the row's lock name",
            [&] {
                ASSERT_TRUE(QDir().mkpath(folder));
                ASSERT_TRUE(QFile::link(elsewhere, lock));
            },
            [&] { QFile::remove(lock); }, u"LOCK is a link: refused"_s },
        { "a folder that is a link", [&] { ASSERT_TRUE(QFile::link(root.path(), folder)); },
            [&] { QFile::remove(folder); }, folder + u" is a link: refused"_s },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString time = u"09%1"_s.arg(n++, 2, 10, QLatin1Char('0'));
        lock = folder + u"/20240305-"_s + time + u"-DEMO-JOBT01.LCK"_s;
        queue(time, u"JOBT01"_s);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        c.plant();
        DispatcherQueue queueRunner(dm.get());
        QStringList lines, errors;
        listen(queueRunner, lines);
        queueRunner.OnError = [&](const QString &line) { errors << line; };
        EXPECT_FALSE(queueRunner.tick());
        const QString reason = QString(c.reason).replace(u"LOCK"_s, lock);
        const QString held
            = u"20240305-"_s + time + u"-DEMO-JOBT01 無法開始,保留等待中,下次重試: "_s + reason;
        EXPECT_EQ(lines, QStringList {});
        EXPECT_EQ(errors, QStringList { held });
        EXPECT_EQ(queueRunner.held(), held);
        EXPECT_EQ(row(time, u"JOBT01"_s), u"0|XXX "_s + held);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
        c.clear();
        EXPECT_TRUE(queueRunner.tick());
        EXPECT_EQ(row(time, u"JOBT01"_s).left(2), u"9|"_s);
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    }
}

// A row whose lock fails for a cause of the mount (its folder on a file system
// turned read-only) is held with the system's reason naming the lock file, and
// runs once the mount is writable again.
TEST_F(JobDispatcherTest, ARowWhoseLockFailsOnItsMountIsHeldWithTheSystemsReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    const QString data = root.path() + u"/MyData"_s;
    const QString folder = data + u"/DISPATCH"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(data).constData(), 0700);
    Glb->MyDataPath = data + u'/';
    const auto mount = [&](const QString &options) {
        return QProcess::execute(u"mount"_s, { u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, folder });
    };
    ASSERT_EQ(mount(u"size=64k,mode=0700,ro"_s), 0);
    const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, { u"-l"_s, folder }); });
    queue(u"0900"_s, u"JOBT01"_s);
    expectHeldUntilCured(folder, EROFS, [&] { ASSERT_EQ(mount(u"remount,rw"_s), 0); });
}

// A row whose lock call fails (a file system without locks: ENOLCK) is held
// with the system's reason naming the lock file, not taken as held by another
// process, and runs once locks work again.
TEST_F(JobDispatcherTest, ARowWhoseLockCallFailsIsHeldWithTheSystemsReason)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    const QString data = root.path() + u"/MyData"_s;
    ASSERT_TRUE(QDir().mkpath(data));
    Glb->MyDataPath = data + u'/';
    queue(u"0900"_s, u"JOBT01"_s);
    rowLocksFail = true;
    const auto locksWork = qScopeGuard([] { rowLocksFail = false; });
    expectHeldUntilCured(data + u"/DISPATCH"_s, ENOLCK, [] { rowLocksFail = false; });
}

// The lock's folder or file of another account, open to others, is refused: one
// link or file under the next row's name must not stop the queue silently.
TEST_F(JobDispatcherTest, ALockFolderOrFileOfAnotherAccountIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another account needs root to be made";
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    const QString data = root.path() + u"/MyData"_s;
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0770), 0);
    Glb->MyDataPath = data + u'/';
    const QString folder = data + u"/DISPATCH"_s;
    const QString lock = folder + u"/20240305-0900-DEMO-JOBT01.LCK"_s;
    const auto theirs = [](const QString &path, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    queue(u"0900"_s, u"JOBT01"_s);
    for (const bool file : { false, true }) {
        SCOPED_TRACE(file ? "their lock file" : "their folder");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);
        if (file) {
            QFile planted(lock);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.close();
            theirs(lock, 0666);
        } else {
            theirs(folder, 0777);
        }
        DispatcherQueue queueRunner(dm.get());
        QStringList lines;
        listen(queueRunner, lines);
        EXPECT_FALSE(queueRunner.tick());
        EXPECT_EQ(lines, QStringList {});
        EXPECT_TRUE(queueRunner.held().contains(
            (file ? lock : folder) + u" belongs to another account (uid 65534): refused"_s))
            << queueRunner.held().toStdString();
        EXPECT_EQ(row(u"0900"_s, u"JOBT01"_s).left(4), u"0|XX"_s);
    }
    QDir(folder).removeRecursively();
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    EXPECT_TRUE(queueRunner.tick());
    EXPECT_EQ(row(u"0900"_s, u"JOBT01"_s).left(2), u"9|"_s);
    // Made again as the data folder is shared: its mode, this account's.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777, QFileInfo(data).permissions() & 0x0777);
}

// The dispatcher of the tests above that is killed or silent.
TEST(DispatcherChild, DISABLED_RunsTheQueueOnce)
{
    const QString root = qEnvironmentVariable("QN_DISPATCH_ROOT");
    ASSERT_FALSE(root.isEmpty());
    plat::settings::setFile(root + u"/registry.ini"_s);
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    ChildDataModule child(root);
    Glb->ComputerName = qEnvironmentVariable("QN_COMPUTER");
    Glb->IniFile = root + u"/install/BIN/CHILD.INI"_s;
    child.dm.FUserID = u"U1"_s;
    DispatcherQueue queueRunner(&child.dm);
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    // Its own log, for the parent to read.
    queueRunner.OnError = [&root](const QString &line) {
        QFile log(root + u"/child.log"_s);
        if (log.open(QIODevice::Append))
            log.write(line.toUtf8() + '\n');
    };
    queueRunner.tick(); // hanging: never ends; silent: ends once told to go on
}

// An installation a group shares (folders 2770, files 0660): the dispatcher of
// each of three accounts of the group (the third a member by a supplementary
// group) runs the same row in turn, through the DISPATCH folder and the row's
// lock file the first of them made.
TEST_F(JobDispatcherTest, EveryAccountOfTheSharingGroupRunsARow)
{
    GroupAccounts accounts;
    if (const QString why = accounts.makeThree(u"qndisp"_s); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    queueHangingRow();
    const QString data = root.path() + u"/install/MyData"_s;
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(accounts.share(root.path()));
    const QString lock = data + u"/DISPATCH/20240305-0900-DEMO-JOBHANG.LCK"_s;
    for (int account = 0; account < 3; ++account) {
        SCOPED_TRACE(QStringLiteral("account %1").arg(account).toStdString());
        QFile::remove(root.path() + u"/child.log"_s);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QN_DISPATCH_ROOT"_s, root.path());
        env.insert(u"QN_COMPUTER"_s, u"PC1"_s);
        env.insert(u"HOME"_s, root.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        const auto [program, arguments] = accounts.as(account,
            { QCoreApplication::applicationFilePath(),
                u"--gtest_filter=DispatcherChild.DISABLED_RunsTheQueueOnce"_s,
                u"--gtest_also_run_disabled_tests"_s });
        child.start(program, arguments);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        QFile log(root.path() + u"/child.log"_s);
        EXPECT_FALSE(log.exists() && log.open(QIODevice::ReadOnly)) << log.readAll().toStdString();
        EXPECT_EQ(row(u"0900"_s, u"JOBHANG"_s).left(2), u"9|"_s);
        struct stat made { };
        ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &made), 0);
        EXPECT_EQ(made.st_uid, accounts.uids.at(0)); // the first account's, left for the next
        // Queued again for the next account.
        OwnQuery again = OwnQuery::company(*dm, u"Query1"_s);
        EXPECT_TRUE(dm->JustDoSQL(&again, u"UPDATE ##SYSKA SET KA006=0, KA011='' WHERE KA002='0900'"_s,
            QVariantList {}, 0, true, false));
    }
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
}

// The dispatcher's loop without a screen: each tick runs the oldest due row of the
// company, a failing row is written back failed and the next tick goes on; a row
// not due yet and a row of another company stay.
TEST_F(JobDispatcherTest, TheQueueRunsItsDueRowsOnePerTick)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    queue(u"0920"_s, u"JOBT01"_s);
    queue(u"0900"_s, u"JOBT01"_s);
    queue(u"0910"_s, u"COPPI01"_s); // no batch job: fails
    queue(u"1100"_s, u"JOBT01"_s); // not due yet
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, u"0800"_s, u"OTHER"_s, u"JOBT01"_s, u"批次"_s, u"U1"_s,
        QString(), QString(), QString(), QString(), false));
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    QStringList lines;
    queueRunner.OnResult = [&](const QString &line) { lines << line; };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(queueRunner.tick()) << i;
    EXPECT_FALSE(queueRunner.tick());
    EXPECT_EQ(column(u"SELECT KA002+'|'+CONVERT(varchar(2),KA006) FROM ##SYSKA ORDER BY KA009,KA002"_s),
        (QStringList { u"0800|0"_s, u"1100|0"_s, u"0900|9"_s, u"0910|5"_s, u"0920|9"_s }));
    EXPECT_EQ(row(u"0910"_s, u"COPPI01"_s), u"5|XXX 呼叫:(COPPI01) 錯誤!"_s);
}

// The loop on its own timer, without a screen: the due rows run one a tick
// while it is enabled, none while it is not.
TEST_F(JobDispatcherTest, TheQueuePollsOnItsOwnTimer)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('U1','JOBT01','Y')"_s);
    queue(u"0900"_s, u"JOBT01"_s);
    queue(u"0910"_s, u"COPPI01"_s); // no batch job: fails
    queue(u"0920"_s, u"JOBT01"_s);
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    bool enabled = false;
    int ticks = 0, ran = 0;
    queueRunner.OnTicked = [&](bool xRan) {
        ++ticks;
        ran += xRan;
    };
    // The event loop runs while xDone answers false, for at most xMs.
    const auto runEvents = [](const std::function<bool()> &xDone, int xMs) {
        QElapsedTimer waited;
        waited.start();
        while (!xDone() && waited.elapsed() < xMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return xDone();
    };
    queueRunner.startPolling(5, [&] { return enabled; });
    EXPECT_TRUE(queueRunner.polling());
    runEvents([] { return false; }, 50);
    EXPECT_EQ(ticks, 0);
    enabled = true;
    EXPECT_TRUE(runEvents([&] { return ticks >= 4; }, 10000));
    queueRunner.stopPolling();
    EXPECT_FALSE(queueRunner.polling());
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(column(u"SELECT KA002+'|'+CONVERT(varchar(2),KA006) FROM ##SYSKA ORDER BY KA002"_s),
        (QStringList { u"0900|9"_s, u"0910|5"_s, u"0920|9"_s }));
}

TEST_F(JobDispatcherTest, AQueuedShutdownRunsOnlyTheOfferedCommands)
{
    // Refused before anything runs: no program named "shutdown" is reachable here.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent"));
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const HeadlessRun refused
        = RunJobHeadless(u"SHUTDOWN"_s, dm.get(), u"edCommand=shutdown /s /t 30 & rm -rf /"_s);
    EXPECT_TRUE(refused.ran);
    EXPECT_EQ(refused.errors, 1);
    EXPECT_TRUE(refused.result().contains(u"只能執行本畫面提供的關機命令:shutdown /s /t 30 & rm -rf /"_s))
        << refused.result().toStdString();
    const HeadlessRun missing = RunJobHeadless(u"SHUTDOWN"_s, dm.get(), u"edCommand=shutdown /r /t 90"_s);
    EXPECT_EQ(missing.errors, 1);
    EXPECT_TRUE(missing.result().contains(u"無法執行:shutdown -r +2"_s)) << missing.result().toStdString();
}
