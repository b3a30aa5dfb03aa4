#include "FormFixture.h"

#include "forms/JobOptions.h"
#include "platform/Clock.h"

using namespace qntest;

namespace {

class BatchForm : public FormFixture { };

bool containsLine(const QStringList &lines, const QString &part)
{
    for (const QString &line : lines)
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

TEST_F(BatchForm, PerRowRouteCommitsEachRowAndRollsBackTheFailingOne)
{
    auto form = job();
    form->failOn = u"B"_s;
    ASSERT_TRUE(form->DoExecuteBatch(true, false));

    EXPECT_EQ(form->calls,
        (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"Before A"_s, u"Do A"_s, u"After A"_s, u"Before B"_s,
            u"Do B"_s, u"After B"_s, u"Before C"_s, u"Do C"_s, u"After C"_s, u"OnBatchExit"_s }));
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"C"_s }));
    EXPECT_EQ(form->FCommits, 2);
    EXPECT_EQ(form->FRollBacks, 1);
    EXPECT_EQ(form->FErrors, 1);

    const QStringList lines = resultLines(*form);
    EXPECT_TRUE(containsLine(lines, u" OnOneBatch RollBack !!boom B"_s)) << form->resultText().toStdString();
    EXPECT_TRUE(lines.value(lines.size() - 2)
                    .endsWith(u" 處理結果 成功(Commits): 2 筆, 失敗(RollBacks): 1 筆,錯誤:1個,警告:0個"_s))
        << lines.value(lines.size() - 2).toStdString();
    EXPECT_TRUE(lines.last().startsWith(u"========[批次完成:測試批次(JOBT01)]="_s)) << lines.last().toStdString();

    EXPECT_EQ(CallWork->commits, 2);
    EXPECT_EQ(CallWork->rollbacks, 1);
    EXPECT_EQ(CallWork->errors, 1);
    EXPECT_EQ(CallWork->batchMessage, form->resultText());
    // chkLog is checked by default: the result is in the message log.
    const QStringList logged = column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='JOBT01'"_s);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(u"批次完成:"_s));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(BatchForm, NoRowsRunsEnterButNotExitAndWritesNoLogWithoutChkLog)
{
    auto form = job();
    form->sp01->setRange(u"X"_s, u"Y"_s);
    form->chkLog->setChecked(false);
    ASSERT_TRUE(form->DoExecuteBatch(true, false));

    EXPECT_EQ(form->calls, (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s }));
    EXPECT_TRUE(containsLine(resultLines(*form), u"無符合之資料!!"_s)) << form->resultText().toStdString();
    EXPECT_TRUE(containsLine(resultLines(*form), u"批次完成:"_s));
    EXPECT_TRUE(column(u"SELECT MESSAGE FROM ##SYSMSG WHERE PROGID='JOBT01'"_s).isEmpty());
}

TEST_F(BatchForm, RowSkippedByBeforeOneBatchAndRangeFromTheCondition)
{
    auto form = job();
    form->sp01->setRange(u"B"_s, u"C"_s);
    form->skip = u"B"_s;
    ASSERT_TRUE(form->DoExecuteBatch(true, false));
    EXPECT_EQ(form->calls,
        (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"Before B"_s, u"Before C"_s, u"Do C"_s, u"After C"_s,
            u"OnBatchExit"_s }));
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"C"_s });
    EXPECT_EQ(form->FCommits, 1);
}

TEST_F(BatchForm, FreeRouteRunsFreeBatchOnceAndStillClosesWhenItRaises)
{
    auto form = job();
    form->freeRoute = true;
    form->throwInFree = true;
    EXPECT_FALSE(form->DoExecuteBatch(true, false));

    EXPECT_EQ(form->calls, (QStringList { u"MakeMainSQL"_s, u"OnBatchEnter"_s, u"FreeBatch"_s }));
    // No transaction of the driver: the free route's own write stays.
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"FREE"_s });
    const QStringList lines = resultLines(*form);
    EXPECT_TRUE(containsLine(lines, u"free failed"_s));
    EXPECT_TRUE(containsLine(lines, u"錯誤:1個"_s)) << form->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSMSG WHERE PROGID='JOBT01'"_s), QStringList { u"1"_s });
}

TEST_F(BatchForm, MissingMainSqlAndEmptyRequiredConditionStopTheRun)
{
    auto form = job();
    form->noSql = true;
    EXPECT_FALSE(form->DoExecuteBatch(true, false));
    EXPECT_EQ(form->resultText(), u"未指定SQL命令"_s);

    auto required = job();
    required->setRequiredFields(u"sp01"_s);
    EXPECT_TRUE(required->sp01->required);
    EXPECT_FALSE(required->DoExecuteBatch(true, false));
    EXPECT_TRUE(required->calls.isEmpty()) << required->calls.join(u',').toStdString();
    EXPECT_TRUE(texts().contains(u"條件解析錯誤!"_s)) << texts().join(u'|').toStdString();
    EXPECT_TRUE(required->resultText().contains(u"代號 不可空白"_s));
    EXPECT_EQ(CallWork->errors, 2);
}

TEST_F(BatchForm, StopBetweenRowsKeepsTheCommittedRows)
{
    auto form = job();
    form->stopAt = u"A"_s;
    form->DoExecuteBatch(true, false);
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"A"_s });
    EXPECT_EQ(form->FCommits, 1);
    EXPECT_EQ(form->FWarnings, 1);
    EXPECT_FALSE(form->calls.contains(u"Before B"_s));
}

TEST_F(BatchForm, DoOtherBatchCommitsOrRollsBack)
{
    class Other : public TfrmJOBT01 {
    public:
        using TfrmJOBT01::TfrmJOBT01;
        void OtherBatch() override
        {
            JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES (:ID)"_s, QVariantList { next }, 0, true);
            if (next == u"BAD")
                throw plat::Error(u"other failed"_s);
        }
        QString next;
    };
    Other form(nullptr, dm.get());
    form.FormCreate();
    form.next = u"OK"_s;
    EXPECT_TRUE(form.DoOtherBatch());
    form.next = u"BAD"_s;
    EXPECT_FALSE(form.DoOtherBatch());
    EXPECT_EQ(column(u"SELECT ID FROM JOBDONE"_s), QStringList { u"OK"_s });
    EXPECT_EQ(form.FCommits, 1);
    EXPECT_EQ(form.FRollBacks, 1);
    EXPECT_TRUE(form.resultText().startsWith(u"XXX DoOtherBatch RollBack !!other failed"_s));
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
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"0300"_s, u"DEMO"_s, u"JOBT01"_s, u"批次"_s, u"U1"_s, QString(),
        QString(), QString(), QString(), false));
    CallWork->isCallOtherWork = true;
    CallWork->ownerPrId = u"DISPATCHER"_s;
    CallWork->batchMessage = u"KA001=20240115,KA002=0300"_s;
    CallWork->action = u"Execute"_s;
    auto form = job();
    form->failOn = u"C"_s;
    form->FormShow();
    EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"9"_s });
    EXPECT_EQ(column(u"SELECT KA017 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"2"_s });
    EXPECT_EQ(column(u"SELECT KA018 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"1"_s });
    EXPECT_EQ(column(u"SELECT KA012 FROM ##SYSKA WHERE KA004='JOBT01'"_s), QStringList { u"1"_s });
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

TEST_F(BatchForm, QueueButtonWritesTheOptionXml)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 5)));
    auto form = job();
    form->sp01->setRange(u"A"_s, u"C"_s);
    form->btnJobClick();
    EXPECT_EQ(column(u"SELECT KA001+KA002+KA008 FROM ##SYSKA WHERE KA004='JOBT01'"_s),
        QStringList { u"202401150905批次"_s });
    const QString options = column(u"SELECT KA014 FROM ##SYSKA WHERE KA004='JOBT01'"_s).value(0);
    EXPECT_EQ(JobOptions::parse(*dm, options, u"BatchOption"_s),
        (JobOptions::Pairs { { u"sp01"_s, u"A～C"_s } }));
}
