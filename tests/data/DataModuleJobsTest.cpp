// The job queue (SYSKA), the schedules (SYSSE) and the job option XML.
#include "data/DataModuleFixture.h"

#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QDomDocument>
#include <QObject>

using qntest::DataModuleFixture;

namespace {

// A schedule row: every column the next run reads, with a daily 08:30 default.
using JobRow = QMap<QString, QVariant>;

// Supplies a complete row so that a test states only the columns it changes. The stored next run,
// SE109 and SE110, starts out empty, and so does the end date SE107.
JobRow dailySchedule()
{
    // How the cases below use the columns: SE101 is the kind of schedule, SE102 its interval,
    // SE104 and SE105 the first and last hour of an hourly schedule, SE106 and SE107 the start and
    // end date, and SE108 the day of the month.
    JobRow row { { u"JOBID"_s, u"J1"_s }, { u"OK"_s, u"N"_s }, { u"COMPANYID"_s, u"DEMO"_s },
        { u"PROGID"_s, u"TAXPB97"_s }, { u"USERID"_s, u"ADMIN"_s }, { u"STYLE"_s, u"B"_s },
        { u"HHMM"_s, u"0830"_s }, { u"SE101"_s, u"D"_s }, { u"SE102"_s, 1 }, { u"SE104"_s, u"0800"_s },
        { u"SE105"_s, u"1800"_s }, { u"SE106"_s, u"20240101"_s }, { u"SE107"_s, u""_s }, { u"SE108"_s, 5 },
        { u"SE109"_s, u""_s }, { u"SE110"_s, u""_s }, { u"SE116"_s, u"1"_s },
        { u"SE117"_s, u"boss@example.com"_s }, { u"PARAM1"_s, u""_s } };
    // Adds WEEK1 to WEEK7, one flag per weekday with Monday as 1. A test turns a day off by
    // setting its flag to N.
    for (int day = 1; day <= 7; ++day)
        row.insert(u"WEEK"_s + QString::number(day), u"Y"_s);
    return row;
}

// Takes the base row by value, so the caller's row stays as it was and variants can be derived
// from one another. A changed column replaces the base value, and a column the base lacks, such as
// SE100, is added.
JobRow with(JobRow row, const JobRow &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// A condition control of a job form, as a form's widget would implement it.
class FakeControl : public QObject, public ConditionControl {
public:
    // The class name is handed in because DoAddOption is tested with many kinds of control, and
    // one fake has to stand for each of them.
    FakeControl(const QString &cls, const QString &name) : m_class(cls), m_name(name) { }
    QString className() const override { return m_class; }
    QString componentName() const override { return m_name; }
    int tag() const override { return Tag; }
    QString caption() const override { return Caption; }
    QString text() const override { return Text; }
    int itemIndex() const override { return ItemIndex; }
    bool checked() const override { return Checked; }
    // The stored values follow the edit boxes only when the condition is asked for.
    QString addWhere(QString &xWhere, const QString &xField, const QString &xCompare) override
    {
        // Logs field and operator as "field|operator", so a test can tell how often the condition
        // was asked for and with which operator.
        Operators.append(xField + u'|' + xCompare);
        m_value = EditValue;
        m_valueA = EditA;
        m_valueB = EditB;
        xWhere += u" AND "_s + xField + xCompare + EditValue;
        return xWhere;
    }
    // Empty until addWhere has run. Code that reads the value without first asking for the
    // condition gets an empty string here, which makes the required order of calls visible to the
    // tests.
    QString value() const override { return m_value; }
    QString valueA() const override { return m_valueA; }
    QString valueB() const override { return m_valueB; }
    QStringList chosenValues() const override { return Chosen; }

    int Tag = 0;
    QString Caption, Text, EditValue, EditA, EditB;
    int ItemIndex = -1;
    bool Checked = false;
    QStringList Chosen, Operators;

private:
    QString m_class, m_name, m_value, m_valueA, m_valueB;
};

class DataModuleJobs : public DataModuleFixture {
protected:
    // Extends the fixture's own list instead of replacing it, because the job tests need the two
    // job tables besides those the fixture already names.
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"SYSKA"_s, u"SYSSE"_s };
    }
    void SetUp() override
    {
        // The base set-up has to come first, since the lines after it already use Glb and the
        // message list.
        DataModuleFixture::SetUp();
        Glb->ComputerName = u"PC01"_s;
        // Starts each test with an empty message list, so that a test comparing the whole list
        // sees just what its own calls reported.
        messages->clear();
    }

    void insertSchedule(const JobRow &row)
    {
        QStringList marks;
        QList<plat::db::BoundValue> values;
        // QMap iterates in key order, the same order keys() returns, so each bound value lines up
        // with its column name in the statement.
        for (const QVariant &value : row) {
            marks.append(u"?"_s);
            values.append({ plat::db::FieldType::Unknown, 0, value });
        }
        dm->SysConnection.execute(
            u"INSERT INTO SYSSE ("_s + row.keys().join(u',') + u") VALUES ("_s + marks.join(u',') + u')',
            values);
    }
    // Fills only the columns the tests compare and fixes the company to DEMO, the company of
    // dailySchedule. The arguments go straight into the SQL text, so they must not contain quotes.
    void insertQueue(
        const QString &date, const QString &time, const QString &prog, int status, const QString &job)
    {
        dm->SysConnection.execute(u"INSERT INTO SYSKA (KA001,KA002,KA003,KA004,KA006,KA016) VALUES ('"_s
            + date + u"','"_s + time + u"','DEMO','"_s + prog + u"',"_s + QString::number(status) + u",'"_s
            + job + u"')"_s);
    }
    // Reads the row of job J1 only. Without such a row, value(0) falls back to an empty list and
    // then to an invalid QVariant, so the result is an empty string rather than a failure.
    QString scheduleValue(const QString &column)
    {
        return dm->SysConnection.select(u"SELECT "_s + column + u" FROM SYSSE WHERE JOBID='J1'"_s)
            .rows.value(0)
            .value(0)
            .toString();
    }
    // Queue rows as "date time company program status job".
    QStringList queue()
    {
        // The rows are sorted by job first, then by date and time, so expected lists must group
        // the rows of J1 before those of J2 even when J2 runs earlier.
        QStringList rows;
        for (const QVariantList &row :
            dm->SysConnection
                .select(u"SELECT KA001,KA002,KA003,KA004,KA006,KA016 FROM SYSKA ORDER BY KA016,KA001,KA002"_s)
                .rows) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells.append(cell.toString());
            rows.append(cells.join(u' '));
        }
        return rows;
    }
    // Has no WHERE and no ORDER BY, so the result is only definite while the queue holds a single
    // row. Tests with more rows select by key instead.
    QVariantList queueRow(const QString &columns)
    {
        return dm->SysConnection.select(u"SELECT "_s + columns + u" FROM SYSKA"_s).rows.value(0);
    }

    // The option XML of a batch job with one option.
    static QString batchOption(
        const QString &name, const QString &value, const QString &root = u"BatchOption"_s)
    {
        // Name and value are pasted in unescaped, so they must be valid XML as they stand. The
        // root name matters: a batch job uses BatchOption and a report uses ReportOption.
        return u"<"_s + root + u"><"_s + name + u" Caption=\"日期\" PS=\"\" Kind=\"TZTRange\" Type=\"\">"_s
            + value + u"</"_s + name + u"></"_s + root + u'>';
    }
    // A missing element gives an empty string, because the null element returned by
    // firstChildElement has no text.
    static QString optionValue(const QString &xml, const QString &name)
    {
        QDomDocument doc;
        doc.setContent(xml);
        return doc.documentElement().firstChildElement(name).text();
    }

    // Stops the time at Monday 15 January 2024, 09:00, so the start and finish times written to
    // the queue can be compared exactly. A test may move it on while it runs.
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 1, 15), QTime(9, 0)) };
};

} // namespace

TEST_F(DataModuleJobs, NextRunOfEachScheduleKind)
{
    const JobRow daily = dailySchedule();
    // Runs every 2 hours between 08:00 and 18:00, the window inherited from the daily row.
    const JobRow hourly = with(daily, { { u"SE101"_s, u"H"_s }, { u"SE102"_s, 2 } });
    // SE108 is 5 in the base row, so the monthly cases fall on the 5th of a month.
    const JobRow monthly = with(daily, { { u"SE101"_s, u"M"_s } });
    const JobRow weekdays = with(daily, { { u"WEEK6"_s, u"N"_s }, { u"WEEK7"_s, u"N"_s } });
    // nowDate and nowTime are the moment to compute from, date and time the expected next run.
    // Both expected values are empty when the schedule has ended.
    struct Case {
        const char *name;
        JobRow row;
        QString nowDate, nowTime, date, time;
    };
    // Hourly runs count from the stored run: 10:00 plus 2 hours is 12:00, but 17:00 plus 2 is past
    // 18:00 and moves to 08:00 the next day. A stored run still ahead is returned unchanged. The
    // weekday flags move a daily run from Friday the 19th to Monday the 22nd, yet an interval of 2
    // days ignores them and lands on Sunday the 21st. Day 31 in April stays the text 20240431,
    // which is no calendar date, and the run after it is 20240531.
    const Case cases[] = {
        { "daily after its time", daily, u"20240115"_s, u"0900"_s, u"20240116"_s, u"0830"_s },
        { "daily before its time", daily, u"20240115"_s, u"0800"_s, u"20240115"_s, u"0830"_s },
        { "daily at its time", daily, u"20240115"_s, u"0830"_s, u"20240116"_s, u"0830"_s },
        { "daily on weekdays from Friday", weekdays, u"20240119"_s, u"0900"_s, u"20240122"_s, u"0830"_s },
        { "daily every 2 days skips no weekday", with(weekdays, { { u"SE102"_s, 2 } }), u"20240119"_s,
            u"0900"_s, u"20240121"_s, u"0830"_s },
        { "daily starting later", with(daily, { { u"SE106"_s, u"20240120"_s } }), u"20240115"_s, u"0900"_s,
            u"20240120"_s, u"0830"_s },
        { "hourly past the window",
            with(hourly, { { u"SE109"_s, u"20240115"_s }, { u"SE110"_s, u"1700"_s } }), u"20240115"_s,
            u"1700"_s, u"20240116"_s, u"0800"_s },
        { "hourly within the window",
            with(hourly, { { u"SE109"_s, u"20240115"_s }, { u"SE110"_s, u"1000"_s } }), u"20240115"_s,
            u"1000"_s, u"20240115"_s, u"1200"_s },
        { "hourly stored run still to come",
            with(hourly, { { u"SE109"_s, u"20240115"_s }, { u"SE110"_s, u"1400"_s } }), u"20240115"_s,
            u"1000"_s, u"20240115"_s, u"1400"_s },
        { "hourly past midnight",
            with(hourly,
                { { u"SE102"_s, 3 }, { u"SE105"_s, u"2359"_s }, { u"SE109"_s, u"20240115"_s },
                    { u"SE110"_s, u"2300"_s } }),
            u"20240115"_s, u"2300"_s, u"20240116"_s, u"0800"_s },
        { "hourly on weekdays from Friday",
            with(hourly,
                { { u"WEEK6"_s, u"N"_s }, { u"WEEK7"_s, u"N"_s }, { u"SE109"_s, u"20240119"_s },
                    { u"SE110"_s, u"1700"_s } }),
            u"20240119"_s, u"1700"_s, u"20240122"_s, u"0800"_s },
        { "hourly without a start date", with(hourly, { { u"SE106"_s, u"  "_s } }), u"19991231"_s, u"0900"_s,
            u"20000101"_s, u"0800"_s },
        { "monthly after this month's day", monthly, u"20240110"_s, u"0900"_s, u"20240205"_s, u"0830"_s },
        { "monthly before this month's day", monthly, u"20240103"_s, u"0900"_s, u"20240105"_s, u"0830"_s },
        { "monthly every 3 months", with(monthly, { { u"SE102"_s, 3 } }), u"20240110"_s, u"0900"_s,
            u"20240405"_s, u"0830"_s },
        { "monthly day 31 into April", with(monthly, { { u"SE108"_s, 31 } }), u"20240331"_s, u"0830"_s,
            u"20240431"_s, u"0830"_s },
        { "monthly day 31 after the 31st of April", with(monthly, { { u"SE108"_s, 31 } }), u"20240431"_s,
            u"0830"_s, u"20240531"_s, u"0830"_s },
        { "daily after its end date", with(daily, { { u"SE107"_s, u"20240115"_s } }), u"20240115"_s,
            u"0900"_s, QString(), QString() },
        { "daily on its end date", with(daily, { { u"SE107"_s, u"20240116"_s } }), u"20240115"_s, u"0900"_s,
            u"20240116"_s, u"0830"_s },
        { "monthly after its end date", with(monthly, { { u"SE107"_s, u"20240131"_s } }), u"20240110"_s,
            u"0900"_s, QString(), QString() },
        { "weekly is not computed", with(daily, { { u"SE101"_s, u"W"_s }, { u"SE107"_s, u"20231231"_s } }),
            u"20240115"_s, u"0900"_s, u"20240101"_s, u"0830"_s },
    };
    for (const Case &c : cases) {
        dm->SysConnection.execute(u"DELETE FROM SYSSE"_s);
        insertSchedule(c.row);
        // Both arguments work in two directions: they carry the current moment in, and without
        // xIsInsert they come back holding the next run. Copies are needed because the case is
        // const.
        QString date = c.nowDate, time = c.nowTime;
        EXPECT_FALSE(dm->DoNext_SYSSE(u"J1"_s, false, date, time)) << c.name;
        // Joining date and time checks both at once. An ended schedule yields two empty strings,
        // so both sides are then a single space.
        EXPECT_EQ(date + u' ' + time, c.date + u' ' + c.time) << "DoNext_SYSSE(" << c.name << ")";
    }
    EXPECT_EQ(queue(), QStringList()) << "nothing is queued without xIsInsert";
    // The last case was inserted with an empty SE109, so an empty value here shows that the
    // computed run was not written back to the schedule.
    EXPECT_EQ(scheduleValue(u"SE109"_s), QString());
}

TEST_F(DataModuleJobs, ChangingOptionFollowsTheNextRun)
{
    // SE100 gets option, the name of the element to change, while SE114 and SE115 get from and to,
    // the token texts for the start and end of the value. The value and root describe the option
    // XML before the run.
    struct Case {
        const char *name;
        QString kind, from, to, value, root, option, expected;
    };
    // The first token stands for the date of the next run and the second for its month as yyyyMM.
    // An offset such as -1 may follow and counts in days or months respectively.
    const QString day = u"[下次日期]"_s, month = u"[下次年月]"_s;
    // The daily run computed from 15 January 09:00 is 20240116, so -1 gives 20240115, +2 gives
    // 20240118 and an offset that is no number counts as 0. The monthly run is 20240205, so -2 up
    // to the bare token gives 202312～202402. The value stays as it was when a range lacks its end
    // token, the token does not fit the kind of schedule, the root is ReportOption, or SE100 names
    // another element.
    const Case cases[] = {
        { "day minus one", u"D"_s, day + u"-1"_s, QString(), u"20240101"_s, u"BatchOption"_s, u"DT"_s,
            u"20240115"_s },
        { "day plus two", u"D"_s, day + u"+2"_s, QString(), u"20240101"_s, u"BatchOption"_s, u"DT"_s,
            u"20240118"_s },
        { "day plus a word", u"D"_s, day + u"+x"_s, QString(), u"20240101"_s, u"BatchOption"_s, u"DT"_s,
            u"20240116"_s },
        { "day range", u"D"_s, day + u"-7"_s, day + u"-1"_s, u"20240101～20240131"_s, u"BatchOption"_s,
            u"DT"_s, u"20240109～20240115"_s },
        { "day range without its end", u"D"_s, day, QString(), u"20240101～20240131"_s, u"BatchOption"_s,
            u"DT"_s, u"20240101～20240131"_s },
        { "a literal value stays", u"D"_s, u"20230101"_s, QString(), u"20240101"_s, u"BatchOption"_s, u"DT"_s,
            u"20240101"_s },
        { "month minus one", u"M"_s, month + u"-1"_s, QString(), u"202301"_s, u"BatchOption"_s, u"DT"_s,
            u"202401"_s },
        { "month range", u"M"_s, month + u"-2"_s, month, u"202301～202302"_s, u"BatchOption"_s, u"DT"_s,
            u"202312～202402"_s },
        { "month token on a daily schedule", u"D"_s, month, QString(), u"202301"_s, u"BatchOption"_s, u"DT"_s,
            u"202301"_s },
        { "hourly has no token", u"H"_s, day, QString(), u"20240101"_s, u"BatchOption"_s, u"DT"_s,
            u"20240101"_s },
        { "report options stay", u"D"_s, day, QString(), u"20240101"_s, u"ReportOption"_s, u"DT"_s,
            u"20240101"_s },
        { "another option named", u"D"_s, day, QString(), u"20240101"_s, u"BatchOption"_s, u"XX"_s,
            u"20240101"_s },
    };
    for (const Case &c : cases) {
        // Both tables are emptied for each case, because scheduleValue and queueRow expect a
        // single row and a run left in the queue would take the key of the next one.
        dm->SysConnection.execute(u"DELETE FROM SYSSE"_s);
        dm->SysConnection.execute(u"DELETE FROM SYSKA"_s);
        insertSchedule(with(dailySchedule(),
            { { u"SE101"_s, c.kind }, { u"SE100"_s, c.option }, { u"SE114"_s, c.from }, { u"SE115"_s, c.to },
                { u"SE102"_s, c.kind == u"H" ? 2 : 1 }, { u"SE110"_s, u"0800"_s },
                { u"PARAM1"_s, batchOption(u"DT"_s, c.value, c.root) } }));
        QString date = u"20240115"_s, time = u"0900"_s;
        EXPECT_TRUE(dm->DoNext_SYSSE(u"J1"_s, true, date, time)) << c.name;
        EXPECT_EQ(optionValue(scheduleValue(u"PARAM1"_s), u"DT"_s), c.expected)
            << "DoNext_SYSSE(" << c.name << ")";
        // The queued run must carry the option text already changed for it, the same text that is
        // stored back in the schedule.
        EXPECT_EQ(queueRow(u"KA014"_s).value(0).toString(), scheduleValue(u"PARAM1"_s)) << c.name;
    }
}

TEST_F(DataModuleJobs, EachRunOfAMonthlyScheduleGetsTheOptionOfItsOwnMonth)
{
    // Runs on a day the month lacks (the 31st of April, the 29th of February 2027) count from their month.
    struct Case {
        // start is the first run, and its month is where counting begins. runs tells how many
        // following months are checked.
        int day;
        QString start;
        int runs;
    };
    // Fourteen runs from January 2027 reach March 2028, which covers each short month, the turn of
    // the year and both a 28-day and a 29-day February. The two short cases start in the leap year
    // itself, where day 29 exists in February and day 30 does not.
    const Case cases[] = { { 31, u"20270131"_s, 14 }, { 29, u"20270129"_s, 14 }, { 30, u"20270130"_s, 14 },
        { 29, u"20280129"_s, 3 }, { 30, u"20280130"_s, 3 } };
    for (const Case &c : cases) {
        for (const bool range : { false, true }) {
            dm->SysConnection.execute(u"DELETE FROM SYSSE"_s);
            dm->SysConnection.execute(u"DELETE FROM SYSKA"_s);
            // The tokens stay in SE114 and SE115 while PARAM1 receives the computed months, so
            // each later run can replace the value its predecessor left there.
            insertSchedule(with(dailySchedule(),
                { { u"SE101"_s, u"M"_s }, { u"SE108"_s, c.day }, { u"SE106"_s, c.start },
                    { u"HHMM"_s, u"1000"_s }, { u"SE100"_s, u"DT"_s }, { u"SE114"_s, u"[下次年月]-1"_s },
                    { u"SE115"_s, range ? u"[下次年月]"_s : QString() },
                    { u"PARAM1"_s, batchOption(u"DT"_s, range ? u"202601～202601"_s : u"202601"_s) } }));
            QString date = c.start, time = u"1000"_s;
            // Counts from the first of the month, since QDate::addMonths would shorten a 31st to
            // the last day of a shorter month and later months would keep that shorter day.
            QDate month = QDate::fromString(c.start.left(6) + u"01"_s, u"yyyyMMdd"_s);
            for (int run = 1; run <= c.runs; ++run) {
                // For day 31 the first run after 20270131 is 20270231, and its option must be
                // 202701. If that date rolled over into March, the option would wrongly become
                // 202702.
                EXPECT_TRUE(dm->DoNext_SYSSE(u"J1"_s, true, date, time)) << c.day << " run " << run;
                month = month.addMonths(1);
                const QString own = month.toString(u"yyyyMM"_s);
                const QString before = month.addMonths(-1).toString(u"yyyyMM"_s);
                // The stored run serves as the current moment of the next call, as if the job were
                // started exactly on time.
                date = scheduleValue(u"SE109"_s);
                time = scheduleValue(u"SE110"_s);
                // Stops the test at once on a wrong date, since each later run is computed from
                // it. The day needs no padding because the cases use two-digit days only.
                ASSERT_EQ(date, own + QString::number(c.day)) << c.start.toStdString() << " run " << run;
                EXPECT_EQ(
                    optionValue(scheduleValue(u"PARAM1"_s), u"DT"_s), range ? before + u"～"_s + own : before)
                    << "the run of " << date.toStdString() << (range ? " (range)" : "");
            }
        }
    }
}

TEST_F(DataModuleJobs, ComputedScheduleQueuesItsNextRunAlone)
{
    insertSchedule(dailySchedule());
    // The three rows differ in status and job. Only a waiting run, status 0, of the same schedule
    // may be removed when the next one is queued.
    insertQueue(u"20240115"_s, u"0830"_s, u"TAXPB97"_s, 0, u"J1"_s); // replaced
    insertQueue(u"20240114"_s, u"0830"_s, u"TAXPB97"_s, 9, u"J1"_s); // finished: kept
    insertQueue(u"20240115"_s, u"0830"_s, u"OTHER"_s, 0, u"J2"_s); // another schedule: kept
    QString date = u"20240115"_s, time = u"0900"_s;

    EXPECT_TRUE(dm->DoNext_SYSSE(u"J1"_s, true, date, time));
    EXPECT_EQ(date + time, u"202401150900"_s) << "the arguments are left alone";
    // With xIsInsert the result is found in the schedule row and not in the arguments, which here
    // still hold the moment passed in.
    EXPECT_EQ(scheduleValue(u"SE109"_s) + scheduleValue(u"SE110"_s), u"202401160830"_s);
    EXPECT_EQ(queue(),
        (QStringList { u"20240114 0830 DEMO TAXPB97 9 J1"_s, u"20240116 0830 DEMO TAXPB97 0 J1"_s,
            u"20240115 0830 DEMO OTHER 0 J2"_s }));
    // KA009 is selected last so that the first eight columns can be compared as one list and the
    // start time checked for null on its own.
    const QVariantList row
        = dm->SysConnection
              .select(u"SELECT KA005,KA007,KA008,KA011,KA012,KA015,KA019,KA020,KA009 FROM SYSKA "
                      u"WHERE KA001='20240116'"_s)
              .rows.value(0);
    EXPECT_EQ(row.mid(0, 8),
        (QVariantList {
            u"等待中"_s, QString(), u"批次"_s, QString(), 0, u"ADMIN"_s, u"1"_s, u"boss@example.com"_s }));
    EXPECT_TRUE(plat::db::isNull(row.value(8))) << "no start time while waiting";

    // Computed again from the queued run's time: the run stays, nothing doubles.
    date = u"20240115"_s, time = u"0900"_s;
    // Nothing new was queued, so the result is false, although the schedule itself is valid and
    // its run is waiting.
    EXPECT_FALSE(dm->DoNext_SYSSE(u"J1"_s, true, date, time)) << "the run is queued already";
    EXPECT_EQ(queue().size(), 3);
}

TEST_F(DataModuleJobs, EndedClosedAndMissingSchedulesQueueNothing)
{
    // The next daily run would be 20240116, one day after the end date, so the schedule has ended.
    // SE109 is filled beforehand to show that it gets cleared.
    insertSchedule(with(dailySchedule(), { { u"SE107"_s, u"20240115"_s }, { u"SE109"_s, u"20240115"_s } }));
    insertQueue(u"20240115"_s, u"0830"_s, u"TAXPB97"_s, 0, u"J1"_s);
    QString date = u"20240115"_s, time = u"0900"_s;
    EXPECT_TRUE(dm->DoNext_SYSSE(u"J1"_s, true, date, time)) << "ended";
    EXPECT_EQ(queue(), QStringList()) << "no run without date and time, the waiting one removed";
    EXPECT_EQ(scheduleValue(u"SE109"_s) + scheduleValue(u"SE110"_s), QString());

    // Clears the end date so that OK='Y' is the only reason left to stop. The old SE109 acts as a
    // marker: it survives, so a closed schedule is not recomputed.
    dm->SysConnection.execute(u"UPDATE SYSSE SET OK='Y', SE107='', SE109='20240101'"_s);
    EXPECT_TRUE(dm->DoNext_SYSSE(u"J1"_s, true, date, time)) << "closed";
    EXPECT_EQ(scheduleValue(u"SE109"_s), u"20240101"_s);
    EXPECT_EQ(queue(), QStringList());

    // An unknown job is the only one of the three that returns false. Ended and closed schedules
    // return true although nothing is queued, so true does not mean that a run is waiting.
    EXPECT_FALSE(dm->DoNext_SYSSE(u"NONE"_s, true, date, time)) << "missing";
    EXPECT_EQ(queue(), QStringList());
}

TEST_F(DataModuleJobs, BrokenOptionXmlReachesTheCaller)
{
    // Neither element is closed, so the text cannot be parsed. The error must leave DoNext_SYSSE
    // as an exception, with no run queued.
    insertSchedule(
        with(dailySchedule(), { { u"SE100"_s, u"DT"_s }, { u"PARAM1"_s, u"<BatchOption><DT>"_s } }));
    QString date = u"20240115"_s, time = u"0900"_s;
    EXPECT_THROW(dm->DoNext_SYSSE(u"J1"_s, true, date, time), plat::Error);
    EXPECT_EQ(queue(), QStringList());
}

TEST_F(DataModuleJobs, QueueInsertRefusesATakenKey)
{
    EXPECT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"報表"_s, u"ADMIN"_s,
        u"<ReportOption/>"_s, QString(), QString(), QString(), false));
    // Date, time, company and program match the first call. Other values for kind and user do not
    // make it a different entry, so it is refused and the first row stays unchanged.
    EXPECT_FALSE(dm->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s, u"USER2"_s,
        QString(), QString(), QString(), QString(), false));
    EXPECT_EQ(queueRow(u"KA005,KA006,KA008,KA014,KA015"_s),
        (QVariantList { u"等待中"_s, 0, u"報表"_s, u"<ReportOption/>"_s, u"ADMIN"_s }));

    // The status text is written in the language set at the time of the insert, here WAITING
    // instead of 等待中. The other program name makes the key a new one.
    Glb->LanguageID = 2;
    EXPECT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"OTHER"_s, u"批次"_s, u"ADMIN"_s,
        QString(), QString(), QString(), QString(), false));
    EXPECT_EQ(
        dm->SysConnection.select(u"SELECT KA005 FROM SYSKA WHERE KA004='OTHER'"_s).rows.value(0).value(0),
        QVariant(u"WAITING"_s));
}

TEST_F(DataModuleJobs, QueueInsertThroughTheApplicationServer)
{
    Glb->ZTAppServer = plat::inProcessAppServerName();
    // Points the server at the same system database the test reads, so that rows inserted through
    // the server show up in queueRow.
    Glb->ApSYSDBName = Glb->SYSDBName;
    EXPECT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s, u"ADMIN"_s,
        u"<BatchOption/>"_s, u"J9"_s, u"3"_s, u"a@b.c"_s, true));
    // On this route KA005 stays empty, whereas a direct insert writes the waiting text there. The
    // remaining values arrive as they were passed.
    EXPECT_EQ(queueRow(u"KA005,KA006,KA008,KA014,KA015,KA016,KA019,KA020"_s),
        (QVariantList {
            QString(), 0, u"批次"_s, u"<BatchOption/>"_s, u"ADMIN"_s, u"J9"_s, u"3"_s, u"a@b.c"_s }));
    EXPECT_FALSE(dm->SYSKA_Insert(u"20240115"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s, u"ADMIN"_s,
        QString(), QString(), QString(), QString(), true));
    EXPECT_FALSE(dm->sysMidas.connected()) << "closed after each call";
    EXPECT_EQ(texts(), QStringList());

    // Names ending in .invalid are reserved and do not resolve, so the connection is bound to
    // fail. The caller gets false and a message, not an exception.
    Glb->ZTAppServer = u"nohost.invalid"_s;
    EXPECT_FALSE(dm->SYSKA_Insert(u"20240116"_s, u"1000"_s, u"DEMO"_s, u"TAXPB97"_s, u"批次"_s, u"ADMIN"_s,
        QString(), QString(), QString(), QString(), true));
    EXPECT_EQ(texts().value(texts().size() - 1),
        u" dm.SYSKA_Insert GetService(\"InitMasterDetail\") connect error!"_s);
}

TEST_F(DataModuleJobs, ScheduleLogFollowsARun)
{
    // Date, time and program identify the queue row through all the calls. The sixth argument is
    // the step: 0 asks whether the row is still absent, 1 starts the run and 9 finishes it.
    const QString d = u"20240115"_s, t = u"0930"_s, p = u"TAXPB97"_s;
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, QString(), 0, 0, 0), 0) << "no row yet";
    // Also proves that step 0 only looked: had it added a row, there would be one to finish now.
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, QString(), 9, 0, 0), -1) << "nothing to finish";
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, QString(), 1, 0, 0), 0);
    // Starting without a row creates one. The computer name comes from SetUp and the start time
    // from the fixed clock.
    EXPECT_EQ(queueRow(u"KA003,KA005,KA006,KA007,KA008,KA009"_s),
        (QVariantList {
            u"DEMO"_s, u"進行中"_s, 1, u"PC01"_s, u"批次"_s, QDateTime(QDate(2024, 1, 15), QTime(9, 0)) }));
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, QString(), 0, 0, 0), -1) << "the row exists";

    // Moves the clock on by 40 minutes so that the finish time in KA010 can be told apart from the
    // start at 09:00.
    clock.clock().set(QDateTime(QDate(2024, 1, 15), QTime(9, 40)));
    // Starting a run whose row exists is allowed: it updates that row, keeps status 1 and changes
    // the status text to mark the repeat.
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, u"again"_s, 1, 1, 2), 0);
    EXPECT_EQ(
        queueRow(u"KA005,KA006,KA011,KA012,KA013"_s), (QVariantList { u"重複執行"_s, 1, u"again"_s, 1, 2 }));
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, u"done"_s, 9, 3, 4), 0);
    EXPECT_EQ(queueRow(u"KA005,KA006,KA010,KA011,KA012,KA013"_s),
        (QVariantList { u"完成"_s, 9, QDateTime(QDate(2024, 1, 15), QTime(9, 40)), u"done"_s, 3, 4 }));
    EXPECT_EQ(dm->ScheduleLog(d, t, p, u"批次"_s, QString(), 5, 0, 0), -1) << "no such step";
}

TEST_F(DataModuleJobs, OptionXmlWrittenAndReadBack)
{
    FakeControl combo(u"TztComboBox"_s, u"cboKind"_s), check(u"TztCheckBox"_s, u"chkPost"_s),
        plainCheck(u"TCheckBox"_s, u"chkAll"_s), range(u"TZTRange"_s, u"rgDate"_s),
        button(u"TZTBtnEdit"_s, u"edCustomer"_s), dbEdit(u"TztDBEdit"_s, u"edStore"_s),
        edit(u"TEdit"_s, u"edNote"_s), multi(u"TztMultiSelect"_s, u"msArea"_s),
        skipped(u"TZTBtnEdit"_s, u"edSkipped"_s), label(u"TLabel"_s, u"lblTitle"_s);
    // The item index counts from 0 but the option stores it from 1, so index 2 becomes "3" in the
    // grid. The visible text goes into the description column.
    combo.Caption = u"發票種類"_s, combo.Text = u"二聯式"_s, combo.ItemIndex = 2;
    check.Caption = u"過帳"_s, check.Checked = true;
    plainCheck.Caption = u"全部"_s;
    // The two ends are joined by ～ into a single value, 20240101～20240131.
    range.Caption = u"日期"_s, range.EditA = u"20240101"_s, range.EditB = u"20240131"_s;
    button.Caption = u"客戶"_s, button.EditValue = u"C001"_s;
    dbEdit.Caption = u"門市"_s, dbEdit.EditValue = u"001"_s;
    edit.Text = u"memo"_s;
    multi.Caption = u"區域"_s, multi.Chosen = QStringList { u"N"_s, u"S"_s };
    // A tag of 1 keeps the control out of the option XML, so edSkipped must not appear in the
    // grid.
    skipped.Tag = 1;
    // A bare QObject that is no ConditionControl, to show that such an object is passed over
    // without failing.
    QObject plain;

    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // True is also returned for the three objects that write nothing: the tagged control, the
    // label and the bare object. So the result does not tell whether an element was added.
    for (QObject *control : std::initializer_list<QObject *> {
             &combo, &check, &plainCheck, &range, &button, &dbEdit, &skipped, &label, &plain, &multi })
        EXPECT_TRUE(dm->DoAddOption(root, control, QString(), QString()))
            << control->objectName().toStdString();
    // The edit gets its caption as an argument because a plain TEdit without one is refused.
    EXPECT_TRUE(dm->DoAddOption(root, &edit, u"備註"_s, QString()));
    range.EditA = u"X"_s; // the given text wins over the control's value
    EXPECT_TRUE(dm->DoAddOption(root, &range, u"另一日期"_s, u"20230101～20231231"_s));
    // Two entries, so the condition was asked for in both calls, even in the second one where the
    // given text replaced the value.
    EXPECT_EQ(range.Operators, (QStringList { u"TEST| AND "_s, u"TEST| AND "_s }));
    EXPECT_EQ(button.Operators, QStringList { u"TEST|="_s });
    EXPECT_EQ(dbEdit.Operators, QStringList { u"TEST| = "_s });
    EXPECT_EQ(multi.Operators, QStringList { u"TEST|"_s });

    const TParamGrid grid = dm->DoGetParam(doc.toString(), nullptr, u"批次"_s);
    EXPECT_EQ(grid.ColCount, 6);
    EXPECT_EQ(grid.FixedRows, 1);
    // One heading row plus nine options: seven written by the loop, the edit and the second range.
    EXPECT_EQ(grid.RowCount, 10);
    // The columns are caption, value, component name, description, class and type. The two rgDate
    // rows share an element name and must both survive. The class of edStore reads TZTDBEdit
    // although the control reports TztDBEdit, so spelling is not always carried over.
    const QList<QStringList> expected {
        { u"條件名稱"_s, u"條件值"_s, u"元件名稱"_s, u"元件說明"_s, u"元件型式"_s, QString() },
        { u"發票種類"_s, u"3"_s, u"cboKind"_s, u"二聯式"_s, u"TztComboBox"_s, QString() },
        { u"過帳"_s, u"Y"_s, u"chkPost"_s, QString(), u"TztCheckBox"_s, QString() },
        { u"全部"_s, u"N"_s, u"chkAll"_s, QString(), u"TCheckBox"_s, QString() },
        { u"日期"_s, u"20240101～20240131"_s, u"rgDate"_s, QString(), u"TZTRange"_s, QString() },
        { u"客戶"_s, u"C001"_s, u"edCustomer"_s, QString(), u"TZTBtnEdit"_s, QString() },
        { u"門市"_s, u"001"_s, u"edStore"_s, QString(), u"TZTDBEdit"_s, QString() },
        { u"區域"_s, u"N,S"_s, u"msArea"_s, QString(), u"TztMultiSelect"_s, QString() },
        { u"備註"_s, u"memo"_s, u"edNote"_s, QString(), u"TEdit"_s, QString() },
        { u"另一日期"_s, u"20230101～20231231"_s, u"rgDate"_s, QString(), u"TZTRange"_s, QString() },
    };
    for (int row = 0; row < expected.size(); ++row)
        EXPECT_EQ(grid.Cells.value(row), expected[row]) << "DoGetParam(row " << row << ")";
    // The fallback "missing" separates an attribute that is present but empty from one that was
    // not written at all.
    EXPECT_EQ(
        doc.documentElement().firstChildElement(u"cboKind"_s).attribute(u"Type"_s, u"missing"_s), QString());
}

TEST_F(DataModuleJobs, PlainEditWithoutCaptionIsAProgrammingFault)
{
    FakeControl edit(u"TEdit"_s, u"edNote"_s);
    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // The edit has neither a caption of its own nor one given as an argument. The call reports the
    // component by name, throws plat::Abort and leaves the root without a child.
    EXPECT_THROW(dm->DoAddOption(root, &edit, QString(), QString()), plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"XXX 程式錯誤:元件edNote未設中文項目名稱!"_s });
    EXPECT_TRUE(root.firstChild().isNull());
}

TEST_F(DataModuleJobs, GridOfAnotherOrNoOptionTextIsEmpty)
{
    // Even without options the grid has six columns and two rows, one of them fixed, with every
    // cell empty, the headings included.
    const TParamGrid empty { 6, 2, 1, { QStringList(6), QStringList(6) } };
    // The style decides which root is accepted: 報表 needs ReportOption and 批次 needs BatchOption.
    // The first two pairs cross them, and the third has no text at all, which counts as no options
    // and not as broken XML.
    for (const auto &[text, style] : { std::pair { batchOption(u"DT"_s, u"1"_s), u"報表"_s },
             std::pair { batchOption(u"DT"_s, u"1"_s, u"ReportOption"_s), u"批次"_s },
             std::pair { QString(), u"批次"_s } }) {
        const TParamGrid grid = dm->DoGetParam(text, nullptr, style);
        EXPECT_EQ(QList<int>({ grid.ColCount, grid.RowCount, grid.FixedRows }), QList<int>({ 6, 2, 1 }))
            << "DoGetParam(" << text.toStdString() << ", " << style.toStdString() << ")";
        EXPECT_EQ(grid.Cells, empty.Cells) << "DoGetParam(" << text.toStdString() << ")";
    }
    QDomDocument doc;
    const TParamGrid report
        = dm->DoGetParam(batchOption(u"DT"_s, u"1"_s, u"ReportOption"_s), &doc, u"報表"_s);
    EXPECT_EQ(report.RowCount, 2);
    // A grid with one option has two rows as well, the same as an empty one, so only the cell
    // shows that the option was read.
    EXPECT_EQ(report.Cells.value(1).value(1), u"1"_s);
    EXPECT_EQ(doc.documentElement().tagName(), u"ReportOption"_s) << "the caller's document holds the text";
    // Text that cannot be parsed raises an error instead of giving the empty grid, so callers must
    // be ready for both outcomes.
    EXPECT_THROW(dm->DoGetParam(u"<BatchOption>"_s, nullptr, u"批次"_s), plat::Error);
}

TEST_F(DataModuleJobs, NoWorkWaitsInTheBaseModule)
{
    QString message = u"kept"_s;
    // The count is 0 and the message argument is left as the caller set it, so a caller must not
    // expect it to be cleared.
    EXPECT_EQ(dm->DoMyWaitWorks(u"ADMIN"_s, message), 0);
    EXPECT_EQ(message, u"kept"_s);
}
