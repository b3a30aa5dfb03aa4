// The job dispatcher over the embedded installation: queued test jobs run
// headless, the state, counts and result written back, mail notices, the claim
// shared by two processes, schedules and their next runs, and the queue query
// over the application server.
#include "data/DataModuleFixture.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/Global.h"
#include "forms/FormRegistry.h"
#include "forms/frmBatch.h"
#include "jobs/BatchJob.h"
#include "jobs/JobRegistry.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "shell/DISPATCHER.h"
#include "shell/DispatcherLists.h"
#include "shell/JobFormOpener.h"
#include "shell/SYSAI85.h"
#include "shell/SYSPQ80.h"
#include "support/LoopbackSmtpServer.h"
#include "support/OtherWriter.h"
#include "support/SmallFileSystem.h"
#include "support/WaitBound.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ----- test jobs (program codes DJOBOK, DJOBERR and DJOBRUN run as job classes,
// DJOBBAD through its form)

// The batch forms alive while a job runs (a job class runs without any).
int batchFormsAlive()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        if (qobject_cast<TfrmBatch *>(widget))
            ++count;
    return count;
}
int gFormsSeenByJobs = 0;

// A job of the free route (FreeBatch without a main query), touching no voucher.
class FreeRouteJob : public BatchJob {
public:
    using BatchJob::BatchJob;

protected:
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        FHaveMainSQL = false;
    }
};

// Writes its option edNo into JOBLOG in one committed step.
class DJOBOKJob : public FreeRouteJob {
public:
    explicit DJOBOKJob(TdmBase *xDm) : FreeRouteJob(xDm)
    {
        Caption = u"測試DJOBOK"_s;
        DeclareCondition(u"edNo"_s, u"號碼"_s, ConditionKind::Text);
        IsReBuildSQL = false;
    }
    void FreeBatch() override
    {
        gFormsSeenByJobs += batchFormsAlive();
        DoOtherBatch();
    }
    void OtherBatch() override
    {
        JustDoSQL(
            &qryTemp, u"INSERT INTO JOBLOG (ID) VALUES (:ID)"_s, QVariantList { Option(u"edNo"_s) }, 0, true);
    }
};

// Reports three errors.
class DJOBERRJob : public FreeRouteJob {
public:
    using FreeRouteJob::FreeRouteJob;
    void FreeBatch() override
    {
        for (int i = 1; i <= 3; ++i)
            addResultError(u"壞資料 "_s + QString::number(i));
    }
};

// Cannot open.
class TfrmDJOBBAD : public TfrmBatch {
    Q_OBJECT
public:
    using TfrmBatch::TfrmBatch;
    bool Init() override { throw plat::Error(u"cannot open"_s); }
};

// Logs the queue row it runs for (its time) with the process id.
class DJOBRUNJob : public FreeRouteJob {
public:
    explicit DJOBRUNJob(TdmBase *xDm) : FreeRouteJob(xDm)
    {
        IsReBuildSQL = false;
        SaveLog = false;
    }
    void FreeBatch() override { DoOtherBatch(); }
    void OtherBatch() override
    {
        JustDoSQL(&qryTemp, u"INSERT INTO JOBLOG (ID) VALUES (:ID)"_s,
            QVariantList { QString(CallWork->batchMessage.section(u"KA002="_s, 1).left(4) + u'-'
                + QString::number(QCoreApplication::applicationPid())) },
            0, true);
    }
};

// Writes six megabytes in one committed step (more than the journal holds).
class DJOBBIGJob : public FreeRouteJob {
public:
    using FreeRouteJob::FreeRouteJob;
    void FreeBatch() override
    {
        DoOtherBatch();
        if (afterWrite)
            afterWrite();
    }
    void OtherBatch() override
    {
        JustDoSQL(&qryTemp, u"INSERT INTO JOBBIG (V) VALUES (:V)"_s,
            QVariantList { QString(6 * 1024 * 1024, u'x') }, 0, true);
    }
    static inline std::function<void()> afterWrite;
};

// Works three steps, counted and each with its line, each told to the test before the next.
class DJOBSTEPSJob : public FreeRouteJob {
public:
    using FreeRouteJob::FreeRouteJob;
    void FreeBatch() override
    {
        int step = 0;
        StatusStart(0, PRID, 3, 0);
        DoOtherBatchInSteps([this, &step](bool &xMore) {
            ++steps;
            addResult(u"步驟 "_s + QString::number(step));
            StatusProcess();
            if (onStep)
                onStep(step);
            xMore = ++step < 3;
            return true;
        });
    }
    static inline int steps = 0;
    static inline std::function<void(int)> onStep;
};

// Writes a row in each of two steps and allows no stop between them.
class DJOBKEEPJob : public FreeRouteJob {
public:
    explicit DJOBKEEPJob(TdmBase *xDm) : FreeRouteJob(xDm)
    {
        AllowStop = false;
        IsReBuildSQL = false;
    }
    void FreeBatch() override
    {
        int step = 0;
        DoOtherBatchInSteps([this, &step](bool &xMore) {
            JustDoSQL(&qryTemp, u"INSERT INTO JOBLOG (ID) VALUES (:ID)"_s,
                QVariantList { QVariant(u"KEEP"_s + QString::number(step)) }, 0, true);
            if (onStep)
                onStep(step);
            xMore = ++step < 2;
            return true;
        });
    }
    static inline std::function<void(int)> onStep;
};

// Writes two rows, one statement after the other, without a look at a stop between them.
class DJOBTWICEJob : public FreeRouteJob {
public:
    explicit DJOBTWICEJob(TdmBase *xDm) : FreeRouteJob(xDm) { IsReBuildSQL = false; }
    void FreeBatch() override
    {
        for (const QString &id : { u"TWICE0"_s, u"TWICE1"_s })
            JustDoSQL(
                &qryTemp, u"INSERT INTO JOBLOG (ID) VALUES (:ID)"_s, QVariantList { QVariant(id) }, 0, false);
    }
};

QN_REGISTER_JOB(DJOBOKJob, "DJOBOK")
QN_REGISTER_JOB(DJOBKEEPJob, "DJOBKEEP")
QN_REGISTER_JOB(DJOBTWICEJob, "DJOBTWICE")
QN_REGISTER_JOB(DJOBSTEPSJob, "DJOBSTEPS")
QN_REGISTER_JOB(DJOBBIGJob, "DJOBBIG")
QN_REGISTER_JOB(DJOBERRJob, "DJOBERR")
QN_REGISTER_FORM(TfrmDJOBBAD)
QN_REGISTER_JOB(DJOBRUNJob, "DJOBRUN")

namespace qntest {
namespace {

const QString kOptionsX1
    = u"<BatchOption><edNo Caption=\"號碼\" PS=\"\" Kind=\"TZTDBEdit\" Type=\"\">X1</edNo>"
      u"</BatchOption>"_s;

void prepareInstallation(plat::db::Connection &system, plat::db::Connection &company)
{
    system.execute(u"INSERT INTO SYSUser (UserID,UserName,EMAIL) VALUES ('U1','小明','u1@x.tw')"_s);
    system.execute(u"INSERT INTO SYSUser (UserID,UserName,EMAIL) VALUES ('U2','小華','')"_s);
    system.execute(u"INSERT INTO DSCMB (MB001,MB002) VALUES ('DEMO','示範公司')"_s);
    for (const QString &code : { u"DJOBOK"_s, u"DJOBERR"_s, u"DJOBBAD"_s, u"DJOBRUN"_s, u"DJOBBIG"_s })
        system.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('"_s + code + u"','測試"_s + code + u"')"_s);
    company.execute(u"CREATE TABLE JOBLOG (ID varchar(30))"_s);
    company.execute(u"CREATE TABLE JOBBIG (V text, COMPANY varchar(20), CREATOR varchar(10), "
                    u"USR_GROUP varchar(10), CREATE_DATE varchar(8), FLAG int)"_s);
}

class Dispatcher : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables()
            + QStringList { u"ADMMB"_s, u"SYSKA"_s, u"SYSSE"_s, u"SYSUser"_s, u"ADMSA"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"ADMMG"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.IniFile = exePath + u"VAZEDADAZOV2_SCH.INI"_s;
        glb.glb.ExeFile = u"VAZEDADAZOV2_SCH"_s;
        dm->FUserID = u"U1"_s;
        dmMIS = dm.get(); // the job forms take the program's data module
        {
            plat::db::Connection system(connectionString(u"SYS"_s));
            plat::db::Connection company(connectionString(u"DEMO"_s));
            prepareInstallation(system, company);
            runScript(system, u"seed/system/OpenWin_dispatcher.SQL"_s);
        }
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.reset();
        dmMIS = nullptr;
        DataModuleFixture::TearDown();
    }
    void queue(const QString &date, const QString &time, const QString &prog, const QString &mode = QString(),
        const QString &mail = QString(), const QString &db = u"DEMO"_s, const QString &user = u"U1"_s)
    {
        ASSERT_TRUE(dm->SYSKA_Insert(date, time, db, prog, u"批次"_s, user,
            prog == u"DJOBOK" ? kOptionsX1 : QString(), QString(), mode, mail, false));
    }
    QStringList column(const QString &sql)
    {
        QStringList values;
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next()) {
            QStringList row;
            for (int i = 0; i < dm->Query1.fieldCount(); ++i)
                row << dm->Query1.field(i)->asString().trimmed();
            values << row.join(u'|');
        }
        dm->Query1.close();
        return values;
    }
    // "time program state errors commits" of every queue row.
    QStringList queueRows()
    {
        return column(u"SELECT KA002,KA004,KA006,KA012,KA017 FROM ##SYSKA ORDER BY KA001,KA002,KA004"_s);
    }
    std::unique_ptr<TfrmDispatcher> dispatcher()
    {
        auto form = std::unique_ptr<TfrmDispatcher>(CreateForm<TfrmDispatcher>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(form->Tag, 0) << texts().join(u'\n').toStdString();
        form->FormShow();
        return form;
    }
    // The form shown, without polling of its own, one DJOBSTEPS row due.
    std::unique_ptr<TfrmDispatcher> withStepsRow()
    {
        glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
        dm->SysConnection.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('DJOBSTEPS','測試DJOBSTEPS')"_s);
        queue(u"20240305"_s, u"0900"_s, u"DJOBSTEPS"_s);
        auto form = dispatcher();
        form->show();
        return form;
    }
    void tick(TfrmDispatcher &form)
    {
        clock->clock().advanceMSecs(10000);
        form.queue().poll();
    }
    // xStep at each of a row's job's looks at the window's events, before the form's own.
    static void onEachJobStep(TfrmDispatcher &xForm, const std::function<void()> &xStep)
    {
        const auto formsOnJob = xForm.queue().OnJob;
        xForm.queue().OnJob = [formsOnJob, xStep](BatchJob *xJob) {
            formsOnJob(xJob);
            if (!xJob)
                return;
            const auto formsIdle = xJob->OnIdle;
            xJob->OnIdle = [xStep, formsIdle] {
                xStep();
                formsIdle();
            };
        };
    }
    std::unique_ptr<plat::ScopedFixedClock> clock;
};

TEST_F(Dispatcher, WorksOffTheDueQueueOneJobPerTickInOrder)
{
    queue(u"20240305"_s, u"0930"_s, u"DJOBBAD"_s);
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    queue(u"20240305"_s, u"0900"_s, u"DJOBERR"_s);
    queue(u"20240305"_s, u"1100"_s, u"DJOBOK"_s); // not due yet
    queue(u"20240305"_s, u"0800"_s, u"DJOBOK"_s, QString(), QString(), u"OTHER"_s); // another company
    auto form = dispatcher();
    EXPECT_TRUE(form->chkAuto->isChecked());
    EXPECT_TRUE(form->chkAuto->isEnabled());
    EXPECT_EQ(form->qryDue.recordCount(), 3);

    const QStringList waiting { u"0800|DJOBOK|0|0|0"_s, u"0900|DJOBERR|0|0|0"_s, u"0900|DJOBOK|0|0|0"_s,
        u"0930|DJOBBAD|0|0|0"_s, u"1100|DJOBOK|0|0|0"_s };
    ASSERT_EQ(queueRows(), waiting);
    tick(*form);
    EXPECT_EQ(queueRows()[1], u"0900|DJOBERR|9|3|0"_s);
    EXPECT_EQ(queueRows()[2], u"0900|DJOBOK|0|0|0"_s);
    tick(*form);
    tick(*form);
    tick(*form); // nothing is due any more
    EXPECT_EQ(queueRows(),
        (QStringList { u"0800|DJOBOK|0|0|0"_s, u"0900|DJOBERR|9|3|0"_s, u"0900|DJOBOK|9|0|1"_s,
            u"0930|DJOBBAD|5|0|0"_s, u"1100|DJOBOK|0|0|0"_s }));
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList { u"X1"_s });
    EXPECT_EQ(column(u"SELECT KA011 FROM ##SYSKA WHERE KA004='DJOBBAD'"_s),
        QStringList { u"XXX 呼叫:(DJOBBAD) 錯誤!"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSKA WHERE KA006<>0 AND (KA007<>'"_s + Glb->ComputerName
                  + u"' OR KA009 IS NULL OR KA010 IS NULL)"_s),
        QStringList { u"0"_s });
    const QStringList result = column(u"SELECT KA011 FROM ##SYSKA WHERE KA004='DJOBERR'"_s);
    ASSERT_EQ(result.size(), 1);
    EXPECT_TRUE(result[0].contains(u"壞資料 3"_s)) << result[0].toStdString();
    // The batch jobs logged their results.
    EXPECT_EQ(column(u"SELECT PROGID FROM ##SYSMSG ORDER BY PROGID"_s),
        (QStringList { u"DJOBERR"_s, u"DJOBOK"_s }));
    EXPECT_TRUE(form->queue().polling());
    EXPECT_EQ(CallWork->ownerPrId, QString());
    // The job classes ran without a form.
    EXPECT_EQ(gFormsSeenByJobs, 0);
}

TEST_F(Dispatcher, OtherExecutablesRunJobsOnlyFromTheButtons)
{
    glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    queue(u"20240305"_s, u"1200"_s, u"DJOBERR"_s);
    auto form = dispatcher();
    EXPECT_FALSE(form->chkAuto->isChecked());
    EXPECT_FALSE(form->chkAuto->isEnabled());
    tick(*form);
    EXPECT_EQ(queueRows(), (QStringList { u"0900|DJOBOK|0|0|0"_s, u"1200|DJOBERR|0|0|0"_s }));

    // A future row run at once; the due list is reopened afterwards.
    ASSERT_TRUE(form->OpenList(&form->qryWait));
    ASSERT_EQ(form->qryWait.recordCount(), 1);
    EXPECT_TRUE(form->DoDispatcher(&form->qryWait));
    EXPECT_EQ(queueRows(), (QStringList { u"0900|DJOBOK|0|0|0"_s, u"1200|DJOBERR|9|3|0"_s }));
    EXPECT_EQ(form->qryDue.recordCount(), 1);
    form->btnDoItClick();
    EXPECT_EQ(queueRows(), (QStringList { u"0900|DJOBOK|9|0|1"_s, u"1200|DJOBERR|9|3|0"_s }));
}

// 立即執行 runs its row with the window alive: between the job's steps the window takes its
// events (a timer, a click), the 停止 on the tool bar stops the job before its next step,
// its lines show in the form's result, and another run meanwhile (another window's 執行)
// is refused with the line a form's own run gives.
TEST_F(Dispatcher, ARowRunsWithTheWindowAliveItsLinesAndAStop)
{
    auto form = withStepsRow();
    bool timerRan = false, stopShown = false;
    QString refusal, expected;
    DJOBSTEPSJob::steps = 0;
    DJOBSTEPSJob::onStep = [&](int xStep) {
        if (xStep != 0)
            return;
        QTimer::singleShot(0, form.get(), [&] {
            timerRan = true;
            stopShown = form->btnStop->isVisible();
            expected = BatchJob::RunInProgressRefusal();
            DJOBOKJob other(dm.get());
            other.PRID = u"DJOBOK"_s;
            EXPECT_FALSE(other.Execute());
            refusal = other.resultText();
            form->btnStop->trigger();
        });
    };
    const auto cleared = qScopeGuard([] { DJOBSTEPSJob::onStep = {}; });
    {
        WaitBound bound("the row's run to end", 30);
        form->btnDoItClick();
    }
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(stopShown);
    EXPECT_EQ(DJOBSTEPSJob::steps, 1);
    EXPECT_TRUE(!expected.isEmpty() && refusal.contains(u"XXX "_s + expected)) << refusal.toStdString();
    EXPECT_TRUE(expected.contains(u"(DJOBSTEPS"_s)) << expected.toStdString();
    EXPECT_TRUE(form->resultText().contains(u"使用者中斷執行!"_s)) << form->resultText().toStdString();
    EXPECT_FALSE(form->btnStop->isVisible());
    EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA WHERE KA004='DJOBSTEPS'"_s), QStringList { u"9"_s });
}

// While a row runs its lines and its counted steps stand below the pages, whichever page is
// in front, and stay there once it ended.
TEST_F(Dispatcher, ARowsLinesAndProgressShowBelowThePageInFront)
{
    auto form = withStepsRow();
    form->PageControl1->setCurrentWidget(form->tsMain);
    EXPECT_FALSE(form->pnlRun->isVisible());
    struct Seen {
        bool shown = false, bar = false;
        int value = -1, max = -1;
        QString lines, title;
    } seen;
    DJOBSTEPSJob::steps = 0;
    DJOBSTEPSJob::onStep = [&](int xStep) {
        if (xStep != 1)
            return;
        seen = { form->pnlRun->isVisible(), form->pbRun->isVisible(), form->pbRun->value(),
            form->pbRun->maximum(), form->meRun->toPlainText(), form->lblRun->text() };
    };
    const auto cleared = qScopeGuard([] { DJOBSTEPSJob::onStep = {}; });
    {
        WaitBound bound("the row's run to end", 30);
        form->btnDoItClick();
    }
    EXPECT_EQ(DJOBSTEPSJob::steps, 3);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.bar);
    EXPECT_EQ(seen.value, 2);
    EXPECT_EQ(seen.max, 3);
    EXPECT_TRUE(seen.lines.contains(u"步驟 0\n步驟 1"_s)) << seen.lines.toStdString();
    EXPECT_FALSE(seen.lines.contains(u"步驟 2"_s)) << seen.lines.toStdString();
    EXPECT_TRUE(seen.title.contains(u"DJOBSTEPS"_s)) << seen.title.toStdString();
    // Ended: its lines stay in front, the bar goes.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsMain);
    EXPECT_TRUE(form->pnlRun->isVisible());
    EXPECT_FALSE(form->pbRun->isVisible());
    EXPECT_TRUE(form->meRun->toPlainText().contains(u"步驟 2"_s)) << form->meRun->toPlainText().toStdString();
    EXPECT_TRUE(form->lblRun->text().contains(u"執行結束"_s)) << form->lblRun->text().toStdString();
}

// The size the form opens with shows every tab and every column of the due list on a
// desktop of 1280 by 1024, and keeps within a smaller room.
TEST_F(Dispatcher, TheDefaultSizeShowsTheTabsAndTheDueListsColumns)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s, u"1"_s, u"someone.with.a.long.address@example.com.tw"_s);
    glb.glb.ExeFile = u"VAZEDADAZOV2"_s;
    auto form = dispatcher();
    ASSERT_EQ(form->qryDue.recordCount(), 1);
    const QSize room(1280 - 16, 1024 - 48);
    const QSize size = form->defaultSize(room);
    EXPECT_TRUE(size.width() <= room.width() && size.height() <= room.height());
    form->resize(size);
    form->show();
    form->PageControl1->setCurrentWidget(form->tsResult);
    QCoreApplication::processEvents();
    QTabBar *tabs = form->PageControl1->tabBar();
    EXPECT_GE(tabs->width(), tabs->sizeHint().width());
    EXPECT_GT(form->grdResult->model()->columnCount(), 12);
    EXPECT_EQ(form->grdResult->horizontalScrollBar()->maximum(), 0)
        << form->grdResult->horizontalHeader()->length() << " in " << form->grdResult->viewport()->width();
    EXPECT_EQ(form->defaultSize(QSize(700, 500)), QSize(700, 500));
}

// A row whose job allows no stop between its steps: 停止 is disabled while it works, saying
// why; another process takes the write lock after its first step and keeps it, and while the
// second step waits for it 停止 is offered and ends the wait and the row (the waiting step
// wrote nothing), the lock never let go meanwhile; the row ends as stopped with its error.
TEST_F(Dispatcher, TheStopOfARowThatAllowsNoneEndsItsWaitForAnotherProcesssLock)
{
    glb.glb.ExeFile = u"VAZEDADAZOV2"_s; // no polling of its own
    dm->SysConnection.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('DJOBKEEP','測試DJOBKEEP')"_s);
    queue(u"20240305"_s, u"0900"_s, u"DJOBKEEP"_s);
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    qntest::OtherProcessLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
    auto form = dispatcher();
    form->show();
    bool disabledWhileWorking = false, offered = false, heldAtTheEnd = false;
    QString reason;
    DJOBKEEPJob::onStep = [&](int xStep) {
        if (xStep != 0)
            return;
        disabledWhileWorking = form->btnStop->isVisible() && !form->btnStop->isEnabled();
        reason = form->btnStop->toolTip();
    };
    const auto cleared = qScopeGuard([] { DJOBKEEPJob::onStep = {}; });
    WaitBound bound("the stop to end the row's wait for the other process's lock", 30);
    // Between the steps (the job's first look at the window's events) the other process
    // takes the lock; within the second step's wait a click on the offered 停止.
    onEachJobStep(*form, [&] {
        if (!other.held() && !offered) {
            EXPECT_TRUE(other.hold());
        }
        if (!offered && form->btnStop->isEnabled() && form->resultText().contains(u"等待其釋放"_s)) {
            offered = true;
            form->btnStop->trigger();
        }
        if (bound.passed())
            other.release();
    });
    form->btnDoItClick();
    heldAtTheEnd = other.held();
    bound.done();
    other.release();
    EXPECT_TRUE(disabledWhileWorking);
    EXPECT_TRUE(reason.contains(u"不能停止"_s)) << reason.toStdString();
    EXPECT_TRUE(offered) << form->resultText().toStdString();
    EXPECT_TRUE(heldAtTheEnd) << "the lock's release, not the stop, ended the wait";
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList { u"KEEP0"_s });
    EXPECT_TRUE(form->resultText().contains(u"使用者中斷執行!"_s)) << form->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA WHERE KA004='DJOBKEEP'"_s), QStringList { u"9"_s });
}

// Another process holds the write lock before the row starts; the row's first wait for it
// is 停止's. At its first read of a site parameter (the parameter's default row written) or
// at its first statement of two: the stop ends that wait and the row at once and quietly (no
// box, no statement's text, the stop said once), and no later wait of the row outlasts it
// (each would be heard only 3 s on).
TEST_F(Dispatcher, TheStopOfARowWaitingForAnotherProcesssLockEndsItAtOnceAndQuietly)
{
    glb.glb.ExeFile = u"VAZEDADAZOV2"_s; // no polling of its own
    dm->SysConnection.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('DJOBKEEP','測試DJOBKEEP')"_s);
    dm->SysConnection.execute(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('DJOBTWICE','測試DJOBTWICE')"_s);
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 600000);
    for (const QString &program : { u"DJOBKEEP"_s, u"DJOBTWICE"_s }) {
        SCOPED_TRACE(program.toStdString());
        dm->SysConnection.execute(u"DELETE FROM SYSKA"_s);
        queue(u"20240305"_s, u"0900"_s, program);
        // The second row's parameter is read already: its wait is its first statement's.
        if (program == u"DJOBTWICE")
            dm->DoGetCMSKB(u"_UNATTENDED_WAIT_SEC"_s, QString(), u"N"_s, QString());
        EXPECT_EQ(column(u"SELECT KB001 FROM CMSKB WHERE KB001='_UNATTENDED_WAIT_SEC'"_s).size(),
            program == u"DJOBKEEP" ? 0 : 1);
        qntest::OtherProcessLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
        ASSERT_TRUE(other.hold());
        auto form = dispatcher();
        form->show();
        const qsizetype boxesBefore = messages->recorded().size();
        QElapsedTimer sinceStop;
        WaitBound bound("the stop to end the row's wait", 30);
        onEachJobStep(*form, [&] {
            if (!sinceStop.isValid() && form->btnStop->isEnabled()
                && form->resultText().contains(u"等待其釋放"_s)) {
                sinceStop.start();
                form->btnStop->trigger();
            }
            if (bound.passed())
                other.release();
        });
        form->btnDoItClick();
        const qint64 afterStopMs = sinceStop.isValid() ? sinceStop.elapsed() : -1;
        const bool heldAtTheEnd = other.held();
        bound.done();
        other.release();
        const QString lines = form->resultText();
        ASSERT_GE(afterStopMs, 0) << lines.toStdString();
        EXPECT_TRUE(heldAtTheEnd) << "the lock's release, not the stop, ended the wait";
        // A wait that went on after the stop is said only past kSayAfterMs: two of them take twice that.
        EXPECT_LT(afterStopMs, 2 * BatchJob::Wait::kSayAfterMs) << "a wait went on after the stop\n"
                                                                << lines.toStdString();
        EXPECT_EQ(messages->recorded().size(), boxesBefore)
            << messages->recorded().last().request.text.toStdString();
        EXPECT_EQ(lines.count(u"使用者中斷執行!"_s), 1) << lines.toStdString();
        EXPECT_FALSE(lines.contains(u"SQL:"_s) || lines.contains(u"locked"_s)) << lines.toStdString();
        EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList());
        EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA"_s), QStringList { u"9"_s });
    }
}

TEST_F(Dispatcher, ARowTakenElsewhereIsNotRun)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    auto form = dispatcher();
    ASSERT_EQ(form->qryDue.recordCount(), 1);
    // Another dispatcher claims the row after this one listed it.
    dm->ADOConnection1.execute(u"UPDATE SYS..SYSKA SET KA006=1,KA007='OTHERPC'"_s);
    EXPECT_FALSE(form->DoDispatcher(&form->qryDue));
    EXPECT_TRUE(form->resultText().endsWith(u"20240305-0900-DEMO-DJOBOK 已執行"_s))
        << form->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList());
    EXPECT_EQ(column(u"SELECT KA006,KA007 FROM ##SYSKA"_s), QStringList { u"1|OTHERPC"_s });
}

TEST_F(Dispatcher, ListsHonourTheCompanyTheProgramFilterAndTheBox)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    queue(u"20240305"_s, u"0900"_s, u"DJOBERR"_s);
    queue(u"20240305"_s, u"1000"_s, u"DJOBRUN"_s); // this minute is due
    queue(u"20240305"_s, u"0900"_s, u"DJOBRUN"_s, QString(), QString(), u"OTHER"_s);
    auto form = dispatcher();
    auto programs = [&](TADOQuery &list) {
        QStringList codes;
        for (list.first(); !list.eof(); list.next())
            codes << list.fieldByName(u"程式代號"_s).asString().trimmed();
        return codes;
    };
    EXPECT_EQ(programs(form->qryDue), (QStringList { u"DJOBERR"_s, u"DJOBOK"_s, u"DJOBRUN"_s }));
    struct Case {
        int isOnly;
        QString memo;
        QStringList due;
    };
    const Case cases[] = {
        { 1, u"DJOBOK\n\nDJOBRUN"_s, { u"DJOBOK"_s, u"DJOBRUN"_s } },
        { 2, u"DJOBOK"_s, { u"DJOBERR"_s, u"DJOBRUN"_s } },
        { 1, u"\n"_s, { u"DJOBERR"_s, u"DJOBOK"_s, u"DJOBRUN"_s } }, // an empty memo filters nothing
        { 1, u"X') OR 1=1 --"_s, {} },
    };
    for (const Case &c : cases) {
        form->SetIsOnly(c.isOnly);
        form->mePRID->setPlainText(c.memo);
        form->DoMyQuery();
        EXPECT_EQ(programs(form->qryDue), c.due)
            << "DoMyQuery(" << c.isOnly << ", " << c.memo.toStdString() << ")";
    }
    // The filter is kept in the form's settings and read back by a new form.
    form->SetIsOnly(2);
    form->mePRID->setPlainText(u"DJOBOK\nDJOBERR"_s);
    form->SavePrid();
    auto second = std::unique_ptr<TfrmDispatcher>(CreateForm<TfrmDispatcher>(nullptr, dm.get()));
    second->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(second->IsOnly(), 2);
    EXPECT_EQ(second->mePRID->toPlainText(), u"DJOBOK\nDJOBERR"_s);

    // The box limits the other lists, not the due list.
    form->SetIsOnly(0);
    form->KA004->setText(u"DJOBOK"_s);
    dm->ADOConnection1.execute(u"UPDATE SYS..SYSKA SET KA006=9 WHERE KA004<>'DJOBRUN'"_s);
    form->DoMyQuery();
    ASSERT_TRUE(form->OpenList(&form->qryMain));
    EXPECT_EQ(programs(form->qryMain), QStringList { u"DJOBOK"_s });
    EXPECT_EQ(form->qryMain.fieldByName(u"處理進度"_s).asString(), u"9:完成"_s);
    EXPECT_EQ(programs(form->qryDue), QStringList { u"DJOBRUN"_s });
}

TEST_F(Dispatcher, DeleteAsksFirstAndResetMakesARowDueAgain)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    auto form = dispatcher();
    messages->presetAnswers({ plat::mrNo });
    form->DeleteRow(&form->qryDue);
    EXPECT_EQ(queueRows().size(), 1);
    EXPECT_EQ(messages->recorded().last().request.type, plat::DialogType::Confirmation);
    form->btnDoItClick();
    ASSERT_TRUE(form->OpenList(&form->qryMain));
    form->ResetRow(&form->qryMain);
    EXPECT_EQ(queueRows(), QStringList { u"0900|DJOBOK|0|0|1"_s });
    ASSERT_TRUE(form->OpenList(&form->qryDue));
    messages->presetAnswers({ plat::mrYes });
    form->DeleteRow(&form->qryDue);
    EXPECT_EQ(queueRows(), QStringList());
}

TEST_F(Dispatcher, CommandFileCarriesNoPassword)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    dm->UserPassword = u"s3cret"_s;
    dm->SysConnection.execute(u"INSERT INTO ADMSA (SA001,SA004,SA005) VALUES ('DJOBOK','vazedadazoV2','')"_s);
    auto form = dispatcher();
    const QString file = form->btnMakeBatClick();
    ASSERT_FALSE(file.isEmpty()) << texts().join(u'\n').toStdString();
    QFile bat(file);
    ASSERT_TRUE(bat.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(bat.readAll());
    EXPECT_FALSE(line.contains(u"s3cret"_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u" /A:DEMO,U1, /O:DISPATCHER /R:DJOBOK,"_s)) << line.toStdString();
    EXPECT_TRUE(line.endsWith(u" /B:DISPATCHER,KA001=20240305,KA002=0900"_s)) << line.toStdString();
    EXPECT_FALSE(CallWork->isCallOtherWork);
}

// ----- mail notices

TEST_F(Dispatcher, MailNoticeFollowsTheRowsMode)
{
    LoopbackSmtpServer smtp;
    QString error;
    ASSERT_TRUE(smtp.start(&error)) << error.toStdString();
    glb.glb.AdminMail = u"admin@x.tw"_s;
    glb.glb.SendMainServer = smtp.host();
    struct Case {
        QString prog, mode, user, line; // the result line, empty for none
        int mails;
    };
    const Case cases[] = {
        { u"DJOBERR"_s, u"1"_s, u"U1"_s, QString(), 1 },
        { u"DJOBOK"_s, u"1"_s, u"U1"_s, QString(), 0 },
        { u"DJOBOK"_s, u"2"_s, u"U1"_s, QString(), 0 },
        { u"DJOBOK"_s, u"3"_s, u"U1"_s, QString(), 1 },
        { u"DJOBOK"_s, u"7"_s, u"U1"_s, u"XXX  MAIL通知方式 設定有誤!程式代號:DJOBOK"_s, 1 },
        { u"DJOBOK"_s, u"3"_s, u"U2"_s, u"XXX 使用者代號:U2 EMAIL未設定!程式代號:DJOBOK"_s, 0 },
        { u"DJOBERR"_s, QString(), u"U1"_s, QString(), 0 },
    };
    auto form = dispatcher();
    int sent = 0;
    for (const Case &c : cases) {
        form->clearResult();
        queue(u"20240305"_s, u"0900"_s, c.prog, c.mode, QString(), u"DEMO"_s, c.user);
        ASSERT_TRUE(form->OpenList(&form->qryDue));
        form->DoDispatcher(&form->qryDue);
        sent += c.mails;
        EXPECT_EQ(smtp.mails().size(), sent)
            << "Mail(" << c.prog.toStdString() << ", " << c.mode.toStdString() << ")";
        // The dispatcher's own lines follow the run's (its closing line of "=").
        EXPECT_EQ(form->resultText().section(QString(30, u'='), -1).trimmed(), c.line)
            << "Mail(" << c.prog.toStdString() << ", " << c.mode.toStdString() << ")";
        dm->ADOConnection1.execute(u"DELETE FROM SYS..SYSKA"_s);
    }
    // The first notice: errors counted in the subject, the run's result as the body.
    const QByteArray first = smtp.mails().value(0);
    QString subject;
    static const QRegularExpression word(u"=\\?big5\\?B\\?([^?]*)\\?="_s);
    const QString header = QString::fromLatin1(first);
    const qsizetype at = header.indexOf(u"Subject:"_s);
    const QString line = header.mid(at, header.indexOf(u'\n', at) - at);
    for (auto m = word.globalMatch(line); m.hasNext();)
        subject += plat::codepage::fromAnsi(QByteArray::fromBase64(m.next().captured(1).toLatin1()));
    EXPECT_TRUE(subject.startsWith(u"派班通知,錯誤數:3公司:DEMO程式名稱:測試DJOBERR"_s))
        << subject.toStdString();
    EXPECT_TRUE(subject.endsWith(u" 時間:24-03-05 10:00:00"_s)) << subject.toStdString();
    EXPECT_TRUE(first.contains("\nTo: u1@x.tw")) << first.constData();
    EXPECT_TRUE(first.contains(plat::codepage::toAnsi(u"壞資料 3"_s))) << first.constData();
}

// ----- two dispatchers on one queue

// The installation on a nearly full disk: a job whose write does not fit fails
// its row with the reason, and the dispatcher goes on to the next row (once the
// disk is full, no row can be written: the test makes room after the job).
using DispatcherOnAFullDisk = OnSmallFileSystem<Dispatcher>;

TEST_F(DispatcherOnAFullDisk, AWriteThatDoesNotFitFailsItsRowAndTheNextRowRuns)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBBIG"_s);
    queue(u"20240305"_s, u"0910"_s, u"DJOBOK"_s);
    auto form = dispatcher();
    disk->fill(1024);
    // The job's commit fails; then there is room again for the row's result.
    DJOBBIGJob::afterWrite = [this] { disk->makeRoom(); };
    const auto reset = qScopeGuard([] { DJOBBIGJob::afterWrite = nullptr; });
    tick(*form);
    tick(*form);
    // The write fails within its statement (a run keeps few pages in memory, so
    // they go to the disk before the commit): its error and the rollback's line.
    EXPECT_EQ(queueRows(), (QStringList { u"0900|DJOBBIG|9|2|0"_s, u"0910|DJOBOK|9|0|1"_s }));
    const QStringList reason = column(u"SELECT KA011 FROM ##SYSKA WHERE KA004='DJOBBIG'"_s);
    ASSERT_EQ(reason.size(), 1);
    EXPECT_TRUE(reason[0].contains(u"XXX"_s)) << reason[0].left(300).toStdString();
    EXPECT_TRUE(reason[0].contains(u"full"_s, Qt::CaseInsensitive)) << reason[0].left(600).toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM JOBBIG"_s), QStringList { u"0"_s });
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList { u"X1"_s });
}

// The queue's database refuses the claim: the row stays waiting and the next poll
// tries it again; the reason is shown over the due list and kept on the row (where
// the database takes that write), never taken for a row run elsewhere.
TEST_F(Dispatcher, ARowThatCannotStartStaysWaitingWithItsReason)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    auto form = dispatcher();
    const auto systemSql = [this](const char *sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"SYS"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    systemSql("CREATE TRIGGER refuse_claim BEFORE UPDATE OF KA006 ON SYSKA BEGIN "
              "SELECT RAISE(ABORT,'database or disk is full'); END");
    tick(*form);
    tick(*form);
    EXPECT_EQ(queueRows(), QStringList { u"0900|DJOBOK|0|0|0"_s });
    const QString held = u"XXX 20240305-0900-DEMO-DJOBOK 無法開始,保留等待中,下次重試: "_s;
    EXPECT_FALSE(form->lblHeld->isHidden());
    EXPECT_TRUE(form->lblHeld->text().startsWith(held)) << form->lblHeld->text().toStdString();
    EXPECT_TRUE(form->lblHeld->text().contains(u"database or disk is full"_s));
    EXPECT_FALSE(form->lblHeld->text().contains(u"UPDATE"_s)) << form->lblHeld->text().toStdString();
    const QStringList reason = column(u"SELECT KA011 FROM ##SYSKA"_s);
    EXPECT_TRUE(reason.value(0).startsWith(held)) << reason.value(0).toStdString();
    EXPECT_FALSE(form->resultText().contains(u"已執行"_s)) << form->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList());

    // Room again: the next poll runs the row, and the notice goes.
    systemSql("DROP TRIGGER refuse_claim");
    tick(*form);
    EXPECT_EQ(queueRows(), QStringList { u"0900|DJOBOK|9|0|1"_s });
    EXPECT_TRUE(form->lblHeld->isHidden());
    EXPECT_EQ(column(u"SELECT ID FROM JOBLOG"_s), QStringList { u"X1"_s });
}

// The queue's own database full: the row cannot be claimed. It stays waiting, the
// reason over the due list (not only in the program's log), and the next poll
// after room was made runs it.
TEST_F(DispatcherOnAFullDisk, ARowThatCannotBeClaimedIsRetriedAndItsReasonShown)
{
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    auto form = dispatcher();
    disk->fill();
    tick(*form);
    tick(*form);
    EXPECT_EQ(queueRows(), QStringList { u"0900|DJOBOK|0|0|0"_s });
    EXPECT_FALSE(form->lblHeld->isHidden());
    EXPECT_TRUE(form->lblHeld->text().contains(u"20240305-0900-DEMO-DJOBOK 無法開始,保留等待中,下次重試: "_s))
        << form->lblHeld->text().toStdString();
    EXPECT_TRUE(form->lblHeld->text().contains(u"database or disk is full"_s));
    EXPECT_TRUE(form->resultText().contains(u"database or disk is full"_s))
        << form->resultText().toStdString();
    disk->makeRoom();
    tick(*form);
    EXPECT_EQ(queueRows(), QStringList { u"0900|DJOBOK|9|0|1"_s });
    EXPECT_TRUE(form->lblHeld->isHidden());
}

const char *const kTwoFolderVar = "QN_DISPATCH_FOLDER";

TEST_F(Dispatcher, TwoProcessesRunEachRowOnce)
{
    const int count = 24;
    for (int i = 0; i < count; ++i)
        queue(u"20240305"_s, u"08"_s + QString::number(10 + i), u"DJOBRUN"_s);
    const QString folder = root.path() + u'/';
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTwoFolderVar), root.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=DispatcherChild.DISABLED_WorksTheQueue"_s, u"--gtest_also_run_disabled_tests"_s });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(waitForFile(folder + u"ready"_s, 30000)) << child.readAllStandardOutput().toStdString();
    auto form = dispatcher();
    touchFile(folder + u"go"_s);
    for (int i = 0; i < 4 * count && form->qryDue.recordCount() > 0; ++i)
        tick(*form);
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QStringList runs = column(u"SELECT ID FROM JOBLOG ORDER BY ID"_s);
    QStringList times;
    QSet<QString> processes;
    for (const QString &run : runs) {
        times << run.section(u'-', 0, 0);
        processes << run.section(u'-', 1);
    }
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << u"08"_s + QString::number(10 + i);
    EXPECT_EQ(times, expected); // every row once, none twice
    // Which process takes how many rows depends on the machine's load: on a busy
    // machine one of them may take them all.
    EXPECT_GE(processes.size(), 1);
    EXPECT_EQ(
        column(u"SELECT COUNT(*) FROM ##SYSKA WHERE KA006=9"_s), QStringList { QString::number(count) });
}

// The second dispatcher of the test above.
TEST(DispatcherChild, DISABLED_WorksTheQueue)
{
    const QString root = qEnvironmentVariable(kTwoFolderVar);
    ASSERT_FALSE(root.isEmpty());
    const QString folder = root + u'/';
    plat::settings::setFile(root + u"/registry.ini"_s);
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    {
        ChildDataModule child(root);
        Glb->ExeFile = u"VAZEDADAZOV2_SCH"_s;
        Glb->IniFile = root + u"/install/BIN/CHILD.INI"_s;
        Glb->ComputerName = u"CHILDPC"_s;
        child.dm.FUserID = u"U1"_s;
        dmMIS = &child.dm;
        auto form = std::unique_ptr<TfrmDispatcher>(CreateForm<TfrmDispatcher>(nullptr, &child.dm));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_EQ(form->Tag, 0);
        form->FormShow();
        touchFile(folder + u"ready"_s);
        ASSERT_TRUE(waitForFile(folder + u"go"_s, 30000));
        for (int i = 0; i < 100 && form->qryDue.recordCount() > 0; ++i) {
            clock.clock().advanceMSecs(10000);
            form->queue().poll();
        }
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dmMIS = nullptr;
    }
    FreeModiCounter();
}

// ----- schedules

class Schedules : public Dispatcher {
protected:
    std::unique_ptr<TfrmSYSAI85> schedule(const QString &defaults)
    {
        CallWork->prId = u"SYSAI85"_s;
        CallWork->action = u"Insert"_s;
        CallWork->defaultValue = defaults;
        auto form = std::unique_ptr<TfrmSYSAI85>(CreateForm<TfrmSYSAI85>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(form->Tag, 0) << texts().join(u'\n').toStdString();
        form->FormShow();
        return form;
    }
    void SetUp() override
    {
        Dispatcher::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008) VALUES "
            u"('U1','SYSAI85','Y','Y','Y','Y','Y','Y')"_s);
    }
    void set(TfrmSYSAI85 &f, const QString &field, const QString &value)
    {
        f.qryMaster.fieldByName(field).setAsString(value);
    }
    QStringList waitingRows()
    {
        return column(u"SELECT KA001,KA002,KA016,KA019 FROM ##SYSKA WHERE KA006=0"_s);
    }
};

TEST_F(Schedules, SavingQueuesTheNextRunOnce)
{
    auto f = schedule(u"PROGID=DJOBOK||PARAM1="_s + kOptionsX1);
    ASSERT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(f->qryMaster.fieldByName(u"JOBID"_s).asString(), u"202403051000"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"PROGRAM"_s).asString().trimmed(), u"測試DJOBOK"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"HHMM"_s).asString(), u"0300"_s);
    // A notice mode needs an address.
    set(*f, u"SE116"_s, u"1"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts().last(), u"MAIL帳號 不可空白!"_s);
    set(*f, u"SE117"_s, u"boss@x.tw"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(waitingRows(), QStringList { u"20240306|0300|202403051000|1"_s });
    EXPECT_EQ(f->qryMaster.fieldByName(u"SE109"_s).asString(), u"20240306"_s);

    // Saved again before three o'clock: today's run, still one row.
    clock->clock().set(QDateTime(QDate(2024, 3, 6), QTime(2, 0)));
    ASSERT_TRUE(f->DoMyEdit());
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(waitingRows(), QStringList { u"20240306|0300|202403051000|1"_s });
    // Closed: the waiting row goes and none comes.
    ASSERT_TRUE(f->DoMyEdit());
    set(*f, u"OK"_s, u"Y"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_EQ(waitingRows(), QStringList());
}

TEST_F(Schedules, HourlyLayoutAndTheChangingOption)
{
    const QString options = u"<BatchOption><rgDate Caption=\"銷貨日期\" PS=\"\" Kind=\"TZTRange\" Type=\"\">"
                            u"20240101～20240131</rgDate><edNo Caption=\"號碼\" PS=\"\" Kind=\"TZTDBEdit\" "
                            u"Type=\"\">X1</edNo></BatchOption>"_s;
    auto f = schedule(u"PROGID=DJOBOK||PARAM1="_s + options);
    ASSERT_EQ(f->cboSE100->count(), 1);
    EXPECT_EQ(f->cboSE100->itemText(0), u"~銷貨日期"_s);
    f->cboSE100->setCurrentIndex(0);
    f->cboSE100CloseUp();
    EXPECT_EQ(f->qryMaster.fieldByName(u"SE100"_s).asString(), u"rgDate"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"SE114"_s).asString(), u"[下次日期]"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"SE115"_s).asString(), u"[下次日期]"_s);

    set(*f, u"SE101"_s, u"H"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"HHMM"_s).asString(), QString());
    EXPECT_EQ(f->MasterRequired, u"PROGID,SE102,SE104,SE105,SE106"_s);
    EXPECT_EQ(f->cboSE100->count(), 0);
    set(*f, u"SE101"_s, u"D"_s);
    EXPECT_EQ(f->MasterRequired, u"PROGID,HHMM,SE102,SE106"_s);
    EXPECT_THROW(set(*f, u"SE108"_s, u"32"_s), plat::Abort);
    EXPECT_EQ(texts().last(), u"日不可大於31"_s);
}

TEST_F(Schedules, EachScheduledRunQueuesTheNext)
{
    // Weekdays only, from Friday 1 March 2024 at 03:00.
    dm->SysConnection.execute(
        u"INSERT INTO SYSSE (JOBID,OK,COMPANYID,PROGID,USERID,STYLE,SE101,SE102,HHMM,SE106,"
        u"WEEK1,WEEK2,WEEK3,WEEK4,WEEK5,WEEK6,WEEK7) VALUES ('J1','N','DEMO','DJOBOK','U1','B',"
        u"'D',1,'0300','20240301','Y','Y','Y','Y','Y','N','N')"_s);
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240301"_s, u"0300"_s, u"DEMO"_s, u"DJOBOK"_s, u"批次"_s, u"U1"_s,
        kOptionsX1, u"J1"_s, QString(), QString(), false));
    clock->clock().set(QDateTime(QDate(2024, 3, 1), QTime(3, 0)));
    auto form = dispatcher();
    const QStringList next { u"20240304|0300"_s, u"20240305|0300"_s, u"20240306|0300"_s };
    for (const QString &expected : next) {
        const QString due = waitingRows().value(0).section(u'|', 0, 1);
        clock->clock().set(QDateTime(QDate::fromString(due.left(8), u"yyyyMMdd"_s), QTime(3, 0, 30)));
        tick(*form);
        EXPECT_EQ(waitingRows().value(0).section(u'|', 0, 1), expected)
            << "DoNext_SYSSE(" << due.toStdString() << ")";
        EXPECT_EQ(waitingRows().size(), 1);
    }
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSKA WHERE KA006=9 AND KA016='J1'"_s), QStringList { u"3"_s });
}

// ----- the queue query over the application server

TEST_F(Dispatcher, QueueQueryThroughTheApplicationServer)
{
    glb.glb.ZTAppServer = plat::inProcessAppServerName();
    queue(u"20240305"_s, u"0900"_s, u"DJOBOK"_s);
    queue(u"20240305"_s, u"1000"_s, u"DJOBERR"_s); // this minute: due
    queue(u"20240305"_s, u"0900"_s, u"DJOBRUN"_s, QString(), QString(), u"DEMO"_s, u"U2"_s);
    queue(u"20240305"_s, u"1100"_s, u"DJOBRUN"_s);
    dm->ADOConnection1.execute(u"UPDATE SYS..SYSKA SET KA006=9,KA009='2024-03-05 09:00:00',"
                               u"KA010='2024-03-05 09:01:05' WHERE KA004='DJOBOK'"_s);
    dm->SysConnection.execute(
        u"INSERT INTO SYSSE (JOBID,OK,COMPANYID,PROGID,USERID,STYLE,SE109,SE110) VALUES "
        u"('J1','N','DEMO','DJOBOK','U2','B','20240306','0300')"_s);
    const QStringList before = queueRows();
    auto form = std::unique_ptr<TfrmSYSPQ80>(CreateForm<TfrmSYSPQ80>(nullptr, dm.get()));
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(form->Tag, 0) << texts().join(u'\n').toStdString();
    form->FormShow();
    auto programs = [&](TztClientDataSet &list) {
        QStringList codes;
        for (list.first(); !list.eof(); list.next())
            codes << list.fieldByName(u"程式代號"_s).asString().trimmed();
        return codes;
    };
    EXPECT_EQ(programs(form->qryDue), QStringList { u"DJOBERR"_s });
    ASSERT_TRUE(form->OpenList(&form->qryWait));
    EXPECT_EQ(programs(form->qryWait), QStringList { u"DJOBRUN"_s });
    ASSERT_TRUE(form->OpenList(&form->qryMain)) << form->meLog->toPlainText().toStdString();
    EXPECT_EQ(programs(form->qryMain), QStringList { u"DJOBOK"_s });
    EXPECT_EQ(form->qryMain.fieldByName(u"使 用 時 間"_s).asString(), u"00:01:05"_s);
    ASSERT_TRUE(form->OpenList(&form->qrySYSSE)) << form->meLog->toPlainText().toStdString();
    EXPECT_EQ(programs(form->qrySYSSE), QStringList { u"DJOBOK"_s }); // every schedule of the company

    form->chkKA015->setChecked(false);
    form->DoMyQuery();
    EXPECT_EQ(programs(form->qryDue), (QStringList { u"DJOBRUN"_s, u"DJOBERR"_s }));
    EXPECT_EQ(queueRows(), before);
}

} // namespace
} // namespace qntest

#include "DispatcherTest.moc"
