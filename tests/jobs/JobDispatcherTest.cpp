#include "JobFixture.h"

#include "jobs/DispatcherQueue.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobRegistry.h"
#include "jobs/ShutdownJob.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

using namespace qntest;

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
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        FHaveMainSQL = false;
    }
    void FreeBatch() override
    {
        for (const QString &id : QStringList { u"A"_s, u"B"_s, u"C"_s }) {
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
    // A second dispatcher process on workstation xComputer, its job stopped for
    // good at row B (A done).
    void startHangingDispatcher(QProcess &xChild, const QString &xComputer)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QN_DISPATCH_ROOT"_s, root.path());
        env.insert(u"QN_HANG_AT"_s, u"B"_s);
        env.insert(u"QN_COMPUTER"_s, xComputer);
        xChild.setProcessEnvironment(env);
        xChild.setProcessChannelMode(QProcess::ForwardedChannels);
        xChild.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=DispatcherChild.DISABLED_RunsTheQueueOnce"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(xChild.waitForStarted());
        ASSERT_TRUE(waitForFile(root.path() + u"/hanging"_s, 60000));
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
        try {
            EXPECT_TRUE(dispatcher.run(key(time, code), code)) << code.toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << code.toStdString() << ": " << e.what();
        }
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

// A row queued in the name of a user disabled since is not run, its reason on
// the row; a dispatcher whose own user is disabled after it started claims no
// further row and stops, saying why.
TEST_F(JobDispatcherTest, ADisabledUserStopsItsDispatcherAndItsRowsAreRefused)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    for (const QString &user : QStringList { u"U1"_s, u"U2"_s }) {
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003) VALUES ('"_s + user + u"','JOBT01','Y')"_s);
        dm->SysConnection.execute(u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('"_s + user
            + u"','"_s + user + u"','pw')"_s);
    }
    const auto queueAs = [this](const QString &time, const QString &user) {
        ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, time, u"DEMO"_s, u"JOBT01"_s, u"批次"_s, user, QString(),
            QString(), QString(), QString(), false));
    };
    queueAs(u"0900"_s, u"U2"_s);
    queueAs(u"0910"_s, u"U1"_s);
    dm->SysConnection.execute(u"UPDATE SYSUser SET WA012='20240305' WHERE UserID='U2'"_s);
    DispatcherQueue queueRunner(dm.get());
    queueRunner.setDueList(u"DEMO"_s, 0, {}, 50);
    QStringList errors;
    queueRunner.OnError = [&](const QString &line) { errors << line; };
    queueRunner.startPolling(3600000);

    EXPECT_TRUE(queueRunner.tick());
    EXPECT_EQ(row(u"0900"_s, u"JOBT01"_s),
        u"5|XXX 20240305-0900-DEMO-JOBT01 使用者代號:U2 此帳號已停用(停用日期:20240305),無法登入!"_s);
    EXPECT_EQ(column(u"SELECT KA012 FROM ##SYSKA WHERE KA002='0900'"_s), QStringList { u"1"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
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
    plat::settings::write(u"Dispatcher"_s, u"BeatMilliseconds"_s, 10);
    queueHangingRow();
    // (The hanging job holds the company database: the setting is made before.)
    dm->DoSetCMSKB(u"_DISPATCHER_SILENT_MIN"_s, u"5"_s, u"N"_s, QString());
    QProcess child;
    startHangingDispatcher(child, u"PC2"_s);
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

// The dispatcher of the test above that is killed.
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
    queueRunner.tick(); // never ends: the job stops at its row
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
    EXPECT_TRUE(refused.result.contains(u"只能執行本畫面提供的關機命令:shutdown /s /t 30 & rm -rf /"_s))
        << refused.result.toStdString();
    const HeadlessRun missing = RunJobHeadless(u"SHUTDOWN"_s, dm.get(), u"edCommand=shutdown /r /t 90"_s);
    EXPECT_EQ(missing.errors, 1);
    EXPECT_TRUE(missing.result.contains(u"無法執行:shutdown -r +2"_s)) << missing.result.toStdString();
}
