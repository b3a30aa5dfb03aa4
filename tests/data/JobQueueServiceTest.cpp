// JobQueueService on its own: the queue and the schedules in the system
// database, reached through the company connection of the context; the
// option XML a schedule rewrites is stored in the one format of JobOptions.
#include "data/ServiceFixture.h"

#include "data/JobQueueService.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QDomDocument>
#include <QDomElement>

using qntest::ServiceFixture;

namespace {

// A condition control of a job form.
class QueueTestControl : public QObject, public ConditionControl {
public:
    // DoAddOption builds one element out of these fixed answers: the component name becomes the
    // tag, the class name the Kind attribute and the text the content. The last test of the file
    // compares the result.
    QString className() const override { return u"TEdit"_s; }
    QString componentName() const override { return u"edNote"_s; }
    int tag() const override { return 0; }
    QString caption() const override { return QString(); }
    QString text() const override { return u"memo"_s; }
    QString addWhere(QString &xWhere, const QString &, const QString &) override { return xWhere; }
};

// Both hooks of the service write to shown, so a test can tell a message meant for the user from
// an error that is merely kept in the globals or answered by a return value.
class JobQueueServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"SYSKA"_s, u"SYSSE"_s }; }

    void SetUp() override
    {
        // Both names are in place before the base set-up runs, so whatever it builds already finds
        // them.
        glb.glb.SYSDBName = u"SYS"_s;
        glb.glb.ComputerName = u"PC01"_s;
        ServiceFixture::SetUp();
        keepProgramLog();
        service = std::make_unique<JobQueueService>(*context,
            JobQueueService::Hooks { [this](const QString &text) { shown.append(text); },
                [this](QDomDocument *doc, const QString &json) {
                    // The JSON is recorded but not parsed: whatever a test passes in, the document
                    // comes back with the single option DT. The hook fills doc and also returns
                    // its text.
                    shown.append(u"json "_s + json);
                    doc->setContent(u"<ReportOption><DT Caption=\"日期\">1</DT></ReportOption>"_s);
                    return doc->toString();
                } });
    }

    // Queue rows as "date time company program status text".
    QStringList queue()
    {
        // Cells are joined by single spaces, so a row compares as one readable string and a
        // failure prints the whole queue entry.
        QStringList rows;
        for (const QVariantList &row :
            system->select(u"SELECT KA001,KA002,KA003,KA004,KA005,KA006 FROM SYSKA ORDER BY KA001,KA002"_s)
                .rows) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells.append(cell.toString());
            rows.append(cells.join(u' '));
        }
        return rows;
    }

    QStringList shown;
    // Next-run dates are computed against 2024-01-15 09:00, which keeps the expected option text
    // and queue rows fixed whatever day the test runs.
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 1, 15), QTime(9, 0)) };
    // Declared after shown and therefore destroyed before it: the hooks held by the service refer
    // to that list.
    std::unique_ptr<JobQueueService> service;
};

} // namespace

TEST_F(JobQueueServiceTest, RunsQueuedAndLoggedForTheContextsDatabase)
{
    // The new row starts as 等待中 with status 0, which the first step below relies on. The second
    // call repeats the arguments exactly and must be refused.
    EXPECT_TRUE(service->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s,
        u"ADMIN"_s, QString(), QString(), QString(), QString()));
    EXPECT_FALSE(service->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s,
        u"ADMIN"_s, QString(), QString(), QString(), QString()))
        << "the key is taken";

    // The steps build on one another and can't be reordered. Process 0 finds nothing to change and
    // answers -1; 1 on the row already queued marks it 重複執行; 9 completes it. For OTHER, 9 comes
    // before any row exists and gives -1, and the following 1 adds one.
    const struct {
        QString database;
        int process, result;
        QString row;
    } steps[] = {
        { u"DEMO"_s, 0, -1, u"20240115 1000 DEMO TAXPB97 等待中 0"_s },
        { u"DEMO"_s, 1, 0, u"20240115 1000 DEMO TAXPB97 重複執行 1"_s },
        { u"DEMO"_s, 9, 0, u"20240115 1000 DEMO TAXPB97 完成 9"_s },
        // Another company database: a run of its own.
        { u"OTHER"_s, 9, -1, u"20240115 1000 DEMO TAXPB97 完成 9"_s },
        { u"OTHER"_s, 1, 0, u"20240115 1000 DEMO TAXPB97 完成 9"_s },
    };
    for (const auto &s : steps) {
        // ScheduleLog gets no database argument. Changing dbName is what moves it from the DEMO
        // row to the OTHER row with the same date, time and program.
        dbName = s.database;
        EXPECT_EQ(service->ScheduleLog(
                      u"20240115"_s, u"1000"_s, u"TAXPB97"_s, u"批次"_s, QString(), s.process, 0, 0),
            s.result)
            << s.database.toStdString() << ' ' << s.process;
        // value(0) yields an empty string when the queue has no row, so the comparison fails
        // instead of reading past the end.
        EXPECT_EQ(queue().value(0), s.row) << s.database.toStdString() << ' ' << s.process;
    }
    // With no OTHER row to repeat, process 1 created one as 進行中, where the waiting DEMO row had
    // become 重複執行.
    EXPECT_EQ(queue().value(1), u"20240115 1000 OTHER TAXPB97 進行中 1"_s);
    EXPECT_EQ(programLog(), QString());
}

TEST_F(JobQueueServiceTest, ScheduleRewritesItsOptionAndQueuesTheNextRun)
{
    // PARAM1 is stored with Kind before Caption, so the byte comparison below proves that the
    // option was written anew. SE109 and SE110 start empty and receive the date and time of the
    // next run.
    system->execute(
        u"INSERT INTO SYSSE (JOBID,OK,COMPANYID,PROGID,USERID,STYLE,HHMM,SE101,SE102,SE104,SE105,SE106,SE107,"
        u"SE108,SE109,SE110,SE116,SE117,SE100,SE114,SE115,PARAM1,WEEK1,WEEK2,WEEK3,WEEK4,WEEK5,WEEK6,WEEK7) "
        u"VALUES ('J1','N','DEMO','TAXPB97','ADMIN','B','0830','D',1,'0800','1800','20240101','',5,'','',"
        u"'1','boss@example.com','DT','[下次日期]-7','[下次日期]-1',"
        u"'<BatchOption><DT Kind=\"TZTRange\" Caption=\"日期\">20240101～20240131</DT></BatchOption>',"
        u"'Y','Y','Y','Y','Y','Y','Y')"_s);
    QString date = u"20240115"_s, time = u"0900"_s;
    EXPECT_TRUE(service->DoNext_SYSSE(u"J1"_s, true, date, time));

    // The stored text, byte for byte: the attributes in the format's own order.
    const QString options
        = u"<BatchOption><DT Caption=\"日期\" Kind=\"TZTRange\">20240109～20240115</DT></BatchOption>"_s;
    // The schedule's 0830 has passed at 09:00 on the 15th, so the next run is 20240116. Counted
    // from that day, [下次日期]-7 gives 20240109 and [下次日期]-1 gives 20240115, the two ends of the
    // range.
    const QVariantList schedule = system->select(u"SELECT SE109,SE110,PARAM1 FROM SYSSE"_s).rows.value(0);
    EXPECT_EQ(schedule, (QVariantList { u"20240116"_s, u"0830"_s, options }));
    EXPECT_EQ(queue(), QStringList { u"20240116 0830 DEMO TAXPB97 等待中 0"_s });
    // The queue row carries the rewritten options, not the stored ones, together with the job id
    // and the values of SE116 and SE117.
    EXPECT_EQ(system->select(u"SELECT KA014,KA016,KA019,KA020 FROM SYSKA"_s).rows.value(0),
        (QVariantList { options, u"J1"_s, u"1"_s, u"boss@example.com"_s }));

    EXPECT_FALSE(service->DoNext_SYSSE(u"NONE"_s, true, date, time));
}

TEST_F(JobQueueServiceTest, AQueueThatCannotBeWrittenAnswersWithTheRunnersError)
{
    // Dropped after the service is built, so the failure comes from the statements themselves.
    system->execute(u"DROP TABLE SYSKA"_s);
    EXPECT_FALSE(service->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s,
        u"ADMIN"_s, QString(), QString(), QString(), QString()));
    EXPECT_EQ(
        service->ScheduleLog(u"20240115"_s, u"1000"_s, u"TAXPB97"_s, u"批次"_s, QString(), 1, 0, 0), -1);
    // The error text stays in runSqlError and nothing is shown; a caller has just the false or the
    // -1 to go by.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(Glb->runSqlError.contains(u"SYSKA"_s)) << Glb->runSqlError.toStdString();
}

TEST_F(JobQueueServiceTest, OptionsThroughTheModulesHooks)
{
    const TParamGrid grid = service->DoGetParam(u"[{\"name\":\"DT\"}]"_s, nullptr, u"報表"_s);
    EXPECT_EQ(shown, QStringList { u"json [{\"name\":\"DT\"}]"_s });
    // One option gives two rows: the option is in row 1, with caption, value and tag name in its
    // first three cells.
    EXPECT_EQ(grid.RowCount, 2);
    EXPECT_EQ(grid.Cells.value(1).mid(0, 3), (QStringList { u"日期"_s, u"1"_s, u"DT"_s }));

    shown.clear();
    QueueTestControl edit;
    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // An empty caption is reported through the hook before the exception leaves. The refused call
    // adds nothing to root, as the single element in the final text shows.
    EXPECT_THROW(service->DoAddOption(root, &edit, QString(), QString()), plat::Abort);
    EXPECT_EQ(shown, QStringList { u"XXX 程式錯誤:元件edNote未設中文項目名稱!"_s });
    EXPECT_TRUE(service->DoAddOption(root, &edit, u"備註"_s, QString()));
    EXPECT_EQ(JobOptions::xmlText(doc),
        u"<BatchOption><edNote Caption=\"備註\" PS=\"\" Kind=\"TEdit\" Type=\"\">memo</edNote></BatchOption>"_s);
}
