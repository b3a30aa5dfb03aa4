#include "FormFixture.h"

#include "controls/EditControls.h"
#include "controls/MessageForms.h"
#include "forms/FormOptions.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TerminationSignals.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteSession.h"
#include "support/OtherWriter.h"
#include "support/WaitBound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>

using namespace qntest;

namespace {

class BatchForm : public FormFixture { };

} // namespace

TEST_F(BatchForm, TheControlsDriveTheJobAndTheFormShowsItsLines)
{
    auto form = job();
    // The job gives the caption of its condition.
    EXPECT_EQ(form->sp01->caption(), u"代號"_s);
    EXPECT_EQ(form->windowTitle(), u"測試批次(JOBT01)"_s);
    form->sp01->setRange(u"B"_s, u"C"_s);
    form->test().failOn = u"C"_s;
    bool stopShown = false;
    form->test().onRow = [&](const QString &) { stopShown = form->btnStop->isVisibleTo(form.get()); };
    ASSERT_TRUE(form->DoExecuteBatch(true, false));

    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), QStringList { u"B"_s });
    EXPECT_EQ(form->resultText(), form->test().resultText());
    EXPECT_TRUE(form->resultText().contains(u"條件:代號=B～C"_s)) << form->resultText().toStdString();
    EXPECT_TRUE(form->resultText().contains(u"成功(Commits): 1 筆, 失敗(RollBacks): 1 筆"_s));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsResult);
    EXPECT_TRUE(stopShown);
    EXPECT_FALSE(form->btnStop->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ProgressBar1->isVisibleTo(form.get()));
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='JOBT01'"_s), QStringList { u"1"_s });

    // Without "存執行結果" nothing goes to the message log; a new run clears the lines.
    form->chkLog->setChecked(false);
    form->sp01->setRange(u"X"_s, u"Y"_s);
    ASSERT_TRUE(form->DoExecuteBatch(true, false));
    EXPECT_TRUE(resultLines(*form).first().contains(u"無符合之資料!!"_s)) << form->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='JOBT01'"_s), QStringList { u"1"_s });
}

TEST_F(BatchForm, RequiredConditionIsMarkedAndRefusesTheRun)
{
    auto form = job();
    form->setRequiredFields(u"sp01"_s);
    EXPECT_TRUE(form->sp01->required);
    EXPECT_FALSE(form->DoExecuteBatch(true, false));
    EXPECT_TRUE(form->test().calls.isEmpty());
    EXPECT_TRUE(texts().contains(u"條件解析錯誤! 代號 不可空白"_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(resultLines(*form), (QStringList { u"XXX 代號 不可空白"_s }));
    form->setRequiredFields(QString());
    EXPECT_FALSE(form->sp01->required);
}

// A control character typed or pasted into a condition: the box names the condition, the
// job runs nothing.
TEST_F(BatchForm, AControlCharacterInAConditionRefusesTheRunNamingIt)
{
    auto form = job();
    for (const QChar control : { QChar(0), QChar(u'\t'), QChar(0x1B) }) {
        SCOPED_TRACE(int(control.unicode()));
        messages->clear();
        form->sp01->setRange(u"B"_s + control, u"C"_s);
        EXPECT_FALSE(form->DoExecuteBatch(true, false));
        EXPECT_EQ(texts(), QStringList { u"代號 含有控制字元"_s });
        EXPECT_EQ(resultLines(*form), QStringList { u"XXX 代號 含有控制字元"_s });
    }
    EXPECT_TRUE(form->test().calls.isEmpty());
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBDONE"_s), QStringList { u"0"_s });
}

TEST_F(BatchForm, StopButtonEndsTheRunBeforeTheNextRow)
{
    auto form = job();
    form->test().onRow = [&](const QString &id) {
        if (id == u"A")
            form->btnStop->click();
    };
    form->DoExecuteBatch(true, false);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    EXPECT_TRUE(form->resultText().contains(u"使用者中斷執行!"_s)) << form->resultText().toStdString();
}

// A job run from its form keeps the window alive through a long statement: a
// 50 ms timer of the window ticks, the line added before the statement is
// painted, and meanwhile the window starts no second run, no code reaches the
// database the statement runs on (another window's timer waits for its end),
// and closing the form waits for the run.
TEST_F(BatchForm, TheWindowKeepsPaintingThroughALongStatement)
{
    rawSql("CREATE TABLE BIGSRC (ID INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
           "WHERE i<4000) INSERT INTO BIGSRC SELECT i FROM n");
    auto form = job();
    form->sp01->setRange(u"A"_s, u"A"_s);
    form->show();
    bool inStatement = false, secondRun = false, refused = false, closedMeanwhile = false;
    int painted = 0;
    QElapsedTimer clock;
    qint64 statementMs = 0;
    int ticksInStatement = 0;
    QTimer ticks(form.get()); // a timer of the form's window
    ticks.setInterval(50);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!inStatement)
            return;
        ++ticksInStatement;
        secondRun = secondRun || form->btnExecute->isEnabled() || form->DoExecuteBatch(true, false);
        try {
            dm->ADOConnection1.select(u"SELECT COUNT(*) FROM JOBSRC"_s);
        } catch (const plat::db::DbError &) {
            refused = true;
        }
        form->close();
        closedMeanwhile = closedMeanwhile || !form->isVisible();
    });
    struct PaintCount : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } paints;
    paints.onPaint = [&] { painted += inStatement ? 1 : 0; };
    // Another window's timer that reads the database: held back while the statement
    // runs (no busy refusal said), it ticks again once the statement has ended.
    QWidget other;
    other.show();
    QTimer otherTicks(&other);
    otherTicks.setInterval(20);
    int otherInStatement = 0, otherTicked = 0;
    bool otherRefused = false;
    QObject::connect(&otherTicks, &QTimer::timeout, [&] {
        otherInStatement += inStatement ? 1 : 0;
        ++otherTicked;
        try {
            dm->ADOConnection1.select(u"SELECT COUNT(*) FROM JOBSRC"_s);
        } catch (const plat::db::DbError &) {
            otherRefused = true;
        }
    });
    otherTicks.start();
    form->meResult->viewport()->installEventFilter(&paints);
    form->test().onRow = [&](const QString &) {
        form->test().addResult(u"before the long statement"_s);
        inStatement = true;
        QElapsedTimer statement;
        statement.start();
        form->test().JustDoSQL(&form->test().qryTemp,
            u"SELECT COUNT(*) AS N FROM BIGSRC A, BIGSRC B WHERE A.ID + B.ID <> 7"_s, QVariantList {}, 0,
            true);
        statementMs = statement.elapsed();
        inStatement = false;
    };
    clock.start();
    ticks.start();
    ASSERT_TRUE(form->DoExecuteBatch(true, false)) << form->resultText().toStdString();
    ticks.stop();
    EXPECT_EQ(form->test().qryTemp.fieldByName(u"N"_s).asInteger(), 4000 * 4000 - 6); // six pairs make 7
    EXPECT_GE(statementMs, 400) << "the statement is too short to tell";
    // The timer ticked through the statement (how evenly: bench_size forms, the longest wait).
    EXPECT_GE(ticksInStatement, 2) << "the statement took " << statementMs << " ms";
    EXPECT_GT(painted, 0);
    EXPECT_FALSE(secondRun);
    EXPECT_TRUE(refused);
    EXPECT_EQ(otherInStatement, 0);
    EXPECT_FALSE(otherRefused);
    EXPECT_FALSE(closedMeanwhile);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    // The close asked for meanwhile comes once the run has ended.
    EXPECT_TRUE(form->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    const int ticked = otherTicked;
    QElapsedTimer wait;
    wait.start();
    while (otherTicked == ticked && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GT(otherTicked, ticked);
}

// A row that writes much commits while its window keeps painting: copying the
// grown write-ahead log into the database after the commit (a while for a large
// one, within one step of SQLite) runs beside the window's thread, and the rows
// are there once the commit has returned.
TEST_F(BatchForm, TheWindowKeepsPaintingThroughTheCheckpointOfALargeCommit)
{
    rawSql("CREATE TABLE BIGLOG (ID INTEGER, DATA BLOB); CREATE TABLE BIGSRC (ID INTEGER, DATA BLOB); "
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
           "INSERT INTO BIGSRC SELECT i, randomblob(2000) FROM n");
    auto form = job();
    form->sp01->setRange(u"A"_s, u"B"_s);
    form->show();
    bool committing = false;
    QElapsedTimer clock;
    qint64 commitMs = 0;
    int ticksInCommit = 0;
    QTimer ticks(form.get()); // a timer of the form's window
    ticks.setInterval(50);
    QObject::connect(&ticks, &QTimer::timeout, [&] { ticksInCommit += committing ? 1 : 0; });
    form->test().onRow = [&](const QString &id) {
        if (id == u"A") {
            // Some 130 MB in one transaction: its commit leaves a log of as much to copy.
            form->test().JustDoSQL(&form->test().qryTemp,
                u"INSERT INTO BIGLOG SELECT A.ID, A.DATA FROM BIGSRC A, BIGSRC B"_s, QVariantList {}, 0,
                true);
            committing = true;
            commitMs = clock.elapsed();
            return;
        }
        commitMs = clock.elapsed() - commitMs;
        committing = false;
    };
    clock.start();
    ticks.start();
    ASSERT_TRUE(form->DoExecuteBatch(true, false)) << form->resultText().toStdString();
    ticks.stop();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM BIGLOG"_s), QStringList { u"62500"_s });
    EXPECT_GE(commitMs, 300) << "the commit is too short to tell";
    EXPECT_GE(ticksInCommit, 2) << "the commit took " << commitMs << " ms";
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s }));
}

TEST_F(BatchForm, DispatcherCallRunsTheSameOnScreenAndHeadless)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(3, 0)));
    StandInMain main(dm.get());
    dm->MyMainForm = &main;
    auto run = [&](bool onScreen) {
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        main.onScreen = onScreen;
        CallWork->ownerPrId = u"DISPATCHER"_s;
        CallWork->batchMessage = u"KA001=20240115,KA002=0300"_s;
        TfrmBase dispatcher(nullptr, dm.get());
        dispatcher.PRID = u"DISPATCHER"_s;
        QString message;
        EXPECT_TRUE(dispatcher.CallWorkBatch(u"JOBT01"_s, QString(), u"sp01=B,C"_s, message));
        EXPECT_EQ(message, CallWork->batchMessage);
        EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"B"_s, u"C"_s }));
        return message;
    };
    const QString headless = run(false);
    const QString onScreen = run(true);
    EXPECT_EQ(onScreen, headless);
    EXPECT_TRUE(headless.contains(u"成功(Commits): 2 筆"_s)) << headless.toStdString();
    EXPECT_EQ(CallWork->commits, 2);
    EXPECT_TRUE(CallWork->action.isEmpty());

    // The job class run without a form gives the same lines.
    dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
    auto direct = JobFixture::job(u"sp01=B,C"_s);
    direct->DispatcherRun = true;
    direct->Execute();
    EXPECT_EQ(direct->resultText(), headless);

    // A code the main window does not open fails the dispatcher's call.
    TfrmBase dispatcher(nullptr, dm.get());
    dispatcher.PRID = u"DISPATCHER"_s;
    QString message;
    EXPECT_FALSE(dispatcher.CallWorkBatch(u"NOSUCH"_s, QString(), QString(), message));
    EXPECT_EQ(message, u"XXX 呼叫:(NOSUCH) 錯誤!"_s);
}

TEST_F(BatchForm, CalledAsItsOwnProgramTheJobWritesItsQueueRow)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(3, 0)));
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"0300"_s, u"DEMO"_s, u"JOBT01"_s, u"批次"_s, u"U1"_s,
        QString(), QString(), QString(), QString(), false));
    CallWork->isCallOtherWork = true;
    CallWork->ownerPrId = u"DISPATCHER"_s;
    CallWork->batchMessage = u"KA001=20240115,KA002=0300"_s;
    CallWork->action = u"Execute"_s;
    auto form = job();
    form->test().failOn = u"C"_s;
    form->FormShow();
    EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"9"_s });
    EXPECT_EQ(column(u"SELECT KA017 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"2"_s });
    EXPECT_EQ(column(u"SELECT KA018 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"1"_s });
}

TEST_F(BatchForm, ConditionsAreSavedByARunAndRestoredByTheNextForm)
{
    {
        auto form = job();
        form->sp01->setRange(u"B"_s, u"B"_s);
        form->DoExecuteBatch(true, false);
    }
    auto next = job();
    EXPECT_EQ(next->sp01->valueA(), u"B"_s);
    EXPECT_EQ(next->sp01->valueB(), u"B"_s);
    next->sp01->setRange(QString(), QString());
    next->btnLoadWhereClick();
    EXPECT_EQ(next->sp01->valueB(), u"B"_s);
}

TEST_F(BatchForm, F10RunsTheJob)
{
    auto form = job();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &key);
    EXPECT_TRUE(form->resultText().contains(u"成功(Commits)"_s)) << form->resultText().toStdString();
}

// While a form's run goes on, a click on another job window's 執行 (or F10 there)
// starts no run inside it: the other window says which run goes on, its job is not
// run, and the first run ends as it would alone.
TEST_F(BatchForm, AnotherWindowsExecuteDuringARunIsRefusedNamingIt)
{
    auto running = job();
    auto other = job();
    other->show();
    running->test().onRow = [&](const QString &id) {
        if (id == u"A") {
            QTest::mouseClick(other->btnExecute, Qt::LeftButton);
            QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
            QApplication::sendEvent(other.get(), &key);
        }
    };
    ASSERT_NE(other->PageControl1->currentWidget(), other->tsResult);
    running->DoExecuteBatch(true, false);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    EXPECT_EQ(running->test().FRollBacks, 0) << running->resultText().toStdString();
    EXPECT_TRUE(other->test().calls.isEmpty()) << other->test().calls.join(u',').toStdString();
    EXPECT_TRUE(
        other->resultText().contains(u"另一個作業正在執行中(測試批次(JOBT01)), 請待其結束後再執行!"_s))
        << other->resultText().toStdString();
    EXPECT_EQ(other->PageControl1->currentWidget(), other->tsResult) << "the refusal is in front";
    EXPECT_TRUE(other->btnExecute->isEnabled());
}

// Within a statement of a run (the input the pump lets through): a click on one of the
// form's tabs shows its page at once; a click or a key anywhere else waits, in its order,
// and is delivered once the statement has ended.
TEST_F(BatchForm, WithinAStatementATabAnswersAtOnceAndOtherInputWaitsForItsEnd)
{
    auto form = job();
    auto *probe = new QPushButton(u"probe"_s, form.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    probe->move(form->width() - probe->width() - 4, form->height() - probe->height() - 4);
    probe->show();
    probe->raise();
    form->PageControl1->setCurrentWidget(form->ts01);
    int clicked = 0;
    QObject::connect(probe, &QPushButton::clicked, probe, [&clicked] { ++clicked; });
    QTabBar *tabs = form->PageControl1->tabBar();
    const QPoint resultTab = tabs->tabRect(form->PageControl1->indexOf(form->tsResult)).center();
    {
        InputWithinStatement input(form.get());
        QCoreApplication::instance()->installEventFilter(&input);
        QTest::mouseClick(probe, Qt::LeftButton);
        probe->setFocus();
        QTest::keyClick(probe, Qt::Key_Space);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, resultTab);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->tsResult) << "the tab did not answer at once";
        EXPECT_EQ(clicked, 0) << "input reached the form within the statement";
        QCoreApplication::instance()->removeEventFilter(&input);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked, 2) << "the input held within the statement was lost";
}

// Another process holds the database's write lock while a form's run waits for it: a
// click on 停止 while the window keeps painting ends the wait once it is told (a few
// seconds), the row that waited fails as stopped (not as "database is locked"), the
// rest is not run; the lock is never let go by the test meanwhile (its watchdog, 20 s
// on, would say so).
TEST_F(BatchForm, AClickOnStopEndsAWaitForTheDatabase)
{
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 60000);
    HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    auto form = job();
    form->show();
    bool watchdog = false;
    QTimer click(form.get()), release(form.get());
    click.setSingleShot(true);
    release.setSingleShot(true);
    click.callOnTimeout([&] { QTest::mouseClick(form->btnStop, Qt::LeftButton); });
    release.callOnTimeout([&] {
        watchdog = true;
        other.release();
    });
    // Held between rows A and B (outside the run's own transactions).
    bool aDone = false, held = false;
    form->test().onRow = [&](const QString &id) { aDone = aDone || id == u"A"; };
    const auto formIdle = form->test().OnIdle;
    form->test().OnIdle = [&, formIdle] {
        if (aDone && !held) {
            held = true;
            EXPECT_TRUE(other.hold());
            click.start(500);
            release.start(20000);
        }
        if (formIdle)
            formIdle();
    };
    form->DoExecuteBatch(true, false);
    other.release();
    EXPECT_FALSE(watchdog) << "the click did not end the wait";
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    EXPECT_TRUE(form->resultText().contains(u"使用者中斷執行!"_s)) << form->resultText().toStdString();
    EXPECT_TRUE(form->resultText().contains(u"等待資料庫鎖定時中斷執行"_s))
        << form->resultText().toStdString();
    EXPECT_FALSE(form->resultText().contains(u"database is locked"_s)) << form->resultText().toStdString();
}

TEST_F(BatchForm, QueueButtonWritesTheOptionXml)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 5)));
    auto form = job();
    form->sp01->setRange(u"A"_s, u"C"_s);
    const auto press = [&form](Qt::Key xKey) {
        QKeyEvent key(QEvent::KeyPress, xKey, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &key);
    };
    // F9 queues only while the form shows its queue button.
    form->btnJob->setVisible(false);
    press(Qt::Key_F9);
    EXPECT_EQ(column(u"SELECT KA004 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList());
    form->btnJob->setVisible(true);
    press(Qt::Key_F9);
    EXPECT_EQ(column(u"SELECT KA001+KA002+KA008 FROM ##SYSKA WHERE KA004='JOBT01'"_s),
        QStringList { u"202401150905批次"_s });
    const QString options = column(u"SELECT KA014 FROM ##SYSKA WHERE KA004='JOBT01'"_s).value(0);
    EXPECT_EQ(
        FormOptions::parse(options, u"BatchOption"_s), (FormOptions::Pairs { { u"sp01"_s, u"A～C"_s } }));
}

// The field the user runs the job from is checked (its check reads the database)
// before the run's statements, as the run turns to its result page; the user
// turning to another window while a statement runs moves the focus but starts
// no check within the statement, and no busy database is said.
TEST_F(BatchForm, TurningToAnotherWindowWhileAStatementRunsStartsNoCheckWithinIt)
{
    rawSql("CREATE TABLE BIGSRC (ID INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
           "WHERE i<3000) INSERT INTO BIGSRC SELECT i FROM n");
    auto form = job();
    form->sp01->setRange(u"A"_s, u"A"_s);
    auto *field = new QLineEdit(form->ts01);
    bool inStatement = false, refused = false;
    int checks = 0, checksInStatement = 0;
    ConnectExit(field, form.get(), [&] {
        ++checks;
        checksInStatement += inStatement ? 1 : 0;
        try {
            dm->ADOConnection1.select(u"SELECT COUNT(*) FROM JOBSRC"_s);
        } catch (const plat::db::DbError &) {
            refused = true;
        }
    });
    form->show();
    QWidget other;
    other.show();
    form->activateWindow();
    QCoreApplication::processEvents();
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    field->setText(u"X"_s);
    field->setModified(true);
    bool turned = false, turnedMeanwhile = false;
    QTimer turn(form.get()); // the user's turn, while the statement runs
    turn.setSingleShot(true);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        other.activateWindow();
        turned = true;
    });
    form->test().onRow = [&](const QString &) {
        inStatement = true;
        turn.start(50);
        form->test().JustDoSQL(&form->test().qryTemp,
            u"SELECT COUNT(*) AS N FROM BIGSRC A, BIGSRC B WHERE A.ID + B.ID <> 7"_s, QVariantList {}, 0,
            true);
        inStatement = false;
        turnedMeanwhile = turned && QApplication::activeWindow() == &other;
    };
    ASSERT_TRUE(form->DoExecuteBatch(true, false)) << form->resultText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(turnedMeanwhile);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(checksInStatement, 0);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(refused);
}

// A termination signal while a run shows a box (on screen): the box closes as its Cancel
// (or No) answers, the run stops before its next row, and a box asked after the signal
// is answered so at once, never shown.
TEST_F(BatchForm, ASignalClosesABoxShownWithinARunAsItsCancelAndTheRunStops)
{
    ScopedDialogService dialogs;
    auto form = job();
    form->show();
    const auto forgotten = qScopeGuard([] { plat::noteTerminationSignal(0); });
    int answer = -1, after = -1;
    bool shown = false;
    QElapsedTimer sinceSignal;
    form->test().onRow = [&](const QString &id) {
        if (id != u"A")
            return;
        whenShown<TMessageForm>([&](TMessageForm *) {
            shown = true;
            plat::noteTerminationSignal(SIGTERM);
            sinceSignal.start();
        });
        const auto ask = [](const QString &xText, const QList<int> &xButtons) {
            plat::MessageRequest request;
            request.type = plat::DialogType::Confirmation;
            request.text = xText;
            request.buttons = xButtons;
            return plat::messages().show(request);
        };
        answer = ask(u"繼續?"_s, { plat::mrYes, plat::mrNo, plat::mrCancel });
        after = ask(u"再繼續?"_s, { plat::mrYes, plat::mrNo });
    };
    {
        WaitBound bound("the box to close on the signal", 20);
        form->DoExecuteBatch(true, false);
    }
    std::printf(
        "the run ended %lld ms after the signal\n", sinceSignal.isValid() ? sinceSignal.elapsed() : -1LL);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, plat::mrCancel);
    EXPECT_EQ(after, plat::mrNo);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    EXPECT_TRUE(form->resultText().contains(u"收到 SIGTERM 信號, 中斷執行!"_s))
        << form->resultText().toStdString();
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TMessageForm *>(widget) && widget->isVisible());
}
