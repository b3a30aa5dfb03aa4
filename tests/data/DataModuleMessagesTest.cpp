// Message log, result lines, message boxes and message texts of the data module.
#include "data/DataModuleFixture.h"

#include "counters/CounterHost.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <QElapsedTimer>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// The instant most tests freeze the clock at. The expected texts below repeat it as 13:02:03 and
// 20240305, so they must change with it.
const QDateTime kNow(QDate(2024, 3, 5), QTime(13, 2, 3));

// Fixture for the routines that log and show messages. The data module writes through its own
// connections, and the tests read the rows back through a separate connection to the system
// database, which also empties or drops tables between steps. A fixed clock makes time stamps and
// keys predictable, and tests that write several rows move it on by hand.
class DataModuleMessages : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"SYSSA"_s, u"SYSHELP"_s, u"SYSUSRHLP"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.CompanyID = u"C01"_s;
        // At 19 characters the name is longer than the log columns take; the rows are expected to
        // hold the first 15, PC-0123456789AB.
        glb.glb.ComputerName = u"PC-0123456789ABCDEF"_s;
        // A connection apart from those of dm sees committed rows, not the state inside a running
        // transaction of the data module.
        system.setConnectionString(connectionString(u"SYS"_s));
    }

    // Rows of a system-database query, each as its values joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList result;
        for (const QVariantList &row : system.select(sql).rows) {
            QStringList values;
            for (const QVariant &v : row)
                values.append(isNull(v) ? u"null"_s : v.toString());
            result.append(values.join(u'|'));
        }
        return result;
    }

    // Leaves out KD001, the time stamp, which is checked on its own where it matters.
    QStringList syskd()
    {
        return rows(u"SELECT KD002,KD003,KD004,KD005,KD006,KD007,KD008 FROM SYSKD ORDER BY KD001,KD002"_s);
    }

    // The milliseconds are shown because rows written in the same instant differ in nothing else
    // of their time.
    QStringList sysmsgTimes()
    {
        QStringList result;
        for (const QVariantList &row : system.select(u"SELECT MSGTIME FROM SYSMSG ORDER BY MSGTIME"_s).rows)
            result.append(dateTime(row[0]).toString(u"HH:mm:ss.zzz"_s));
        return result;
    }

    // A date-time column's value, as the driver gives it or as its stored text.
    static QDateTime dateTime(const QVariant &value)
    {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        return QDateTime::fromString(value.toString(), u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    }

    Connection system;
};

} // namespace

// One row per combination of routine and switches. Errors write a SYSKD row in any case, warnings
// and notices when isSYSKD is set, and addResult just adds the bare line to the list.
TEST_F(DataModuleMessages, ResultLinesAndTheirSyskdRows)
{
    plat::ScopedFixedClock clock(kNow);
    const QString stamp = u"2024/03/05 13:02:03 "_s;
    struct Case {
        QString routine;
        // A false withList passes a null list, which must not stop the SYSKD row. isSYSKD has no
        // effect for addResultError, which takes no such argument.
        bool withList, isSchedule, isSYSKD;
        QString line; // empty: no line
        QString row; // empty: no SYSKD row
    };
    const QList<Case> cases = {
        { u"addResultError"_s, true, false, false, u"XXX "_s + stamp + u"E1"_s,
            u"P1|C01|錯誤|N|E1|PC-0123456789AB"_s },
        { u"addResultError"_s, false, true, false, QString(), u"P1|C01|錯誤|Y|E1|PC-0123456789AB"_s },
        { u"addResultWarning"_s, true, true, false, u"WWW "_s + stamp + u"E1"_s, QString() },
        { u"addResultWarning"_s, true, false, true, u"WWW "_s + stamp + u"E1"_s,
            u"P1|C01|警告|N|E1|PC-0123456789AB"_s },
        { u"addResultInfo"_s, true, false, false, u"[通知] "_s + stamp + u"E1"_s, QString() },
        { u"addResultInfo"_s, false, true, true, QString(), u"P1|C01|通知|Y|E1|PC-0123456789AB"_s },
        { u"addResult"_s, true, true, true, u"E1"_s, QString() },
    };
    for (const Case &c : cases) {
        system.execute(u"DELETE FROM SYSKD"_s);
        // Forgetting the last program restarts the numbering; otherwise the repeated P1 would not
        // get 0001 in each case.
        dm->FOldSYSKD003.clear();
        // The line already in the list shows that the routines append and don't replace.
        QStringList list { u"before"_s };
        QStringList *target = c.withList ? &list : nullptr;
        if (c.routine == u"addResultError")
            dm->addResultError(target, u"E1"_s, u"P1"_s, c.isSchedule);
        else if (c.routine == u"addResultWarning")
            dm->addResultWarning(target, u"E1"_s, u"P1"_s, c.isSchedule, c.isSYSKD);
        else if (c.routine == u"addResultInfo")
            dm->addResultInfo(target, u"E1"_s, u"P1"_s, c.isSchedule, c.isSYSKD);
        else
            dm->addResult(target, u"E1"_s);
        const QString call = c.routine + u'(' + QString::number(c.withList) + u','
            + QString::number(c.isSchedule) + u',' + QString::number(c.isSYSKD) + u')';
        const std::string name = call.toStdString();
        const QStringList lines
            = c.line.isEmpty() ? QStringList { u"before"_s } : QStringList { u"before"_s, c.line };
        EXPECT_EQ(list, lines) << name;
        EXPECT_EQ(syskd(), c.row.isEmpty() ? QStringList() : QStringList { u"0001|"_s + c.row }) << name;
    }
    EXPECT_EQ(texts(), QStringList());

    // The row carries the time stamp and the audit columns of the rebuilt insert.
    dm->addResultError(nullptr, u"E1"_s, u"P1"_s, false);
    // The last case emptied SYSKD and wrote nothing, so this is the single row of the call above.
    EXPECT_EQ(rows(u"SELECT CREATOR,COMPANY,CREATE_DATE,FLAG FROM SYSKD"_s),
        QStringList { u"ADMIN|SYS|20240305|1"_s });
    EXPECT_EQ(dateTime(system.select(u"SELECT KD001 FROM SYSKD"_s).rows[0][0]), kNow);

    QStringList list { u"x"_s };
    dm->clearResult(&list);
    EXPECT_EQ(list, QStringList());
    // A null list is accepted here as well.
    dm->clearResult(nullptr);
}

// The number in KD002 counts consecutive lines of one program and restarts whenever the program
// changes, even back to an earlier one: A, A, B, A gives 0001, 0002, 0001, 0001.
TEST_F(DataModuleMessages, SyskdSequenceRunsPerProgram)
{
    plat::ScopedFixedClock clock(kNow);
    for (const QString &program : { u"A"_s, u"A"_s, u"B"_s, u"A"_s }) {
        dm->insertSYSKD(false, program, u"C01"_s, u"錯誤"_s, u"PC"_s, program);
        // Moving the clock gives each row its own KD001, which the query below sorts by.
        clock.clock().advanceMSecs(1000);
    }
    EXPECT_EQ(rows(u"SELECT KD003,KD002 FROM SYSKD ORDER BY KD001"_s),
        QStringList({ u"A|0001"_s, u"A|0002"_s, u"B|0001"_s, u"A|0001"_s }));

    // After 9998 lines of one program the sequence starts again.
    system.execute(u"DELETE FROM SYSKD"_s);
    // The last line above was for A, so the count goes on from this value: the first insert gets
    // 9998 and the second starts again at 0001.
    dm->FSYSKD002 = 9997;
    dm->insertSYSKD(false, u"A"_s, u"C01"_s, u"錯誤"_s, u"PC"_s, u"m"_s);
    dm->insertSYSKD(false, u"A"_s, u"C01"_s, u"錯誤"_s, u"PC"_s, u"m"_s);
    EXPECT_EQ(rows(u"SELECT KD002 FROM SYSKD ORDER BY KD002"_s), QStringList({ u"0001"_s, u"9998"_s }));

    // Long texts are cut to their columns.
    system.execute(u"DELETE FROM SYSKD"_s);
    // Program and company are cut from 25 to 20 characters, the message from 1200 to 1000 and the
    // computer from 20 to 15.
    dm->insertSYSKD(
        true, QString(25, u'P'), QString(25, u'C'), u"通知"_s, QString(20, u'M'), QString(1200, u'x'));
    EXPECT_EQ(rows(u"SELECT LEN(KD003),LEN(KD004),LEN(KD007),LEN(KD008),KD006 FROM SYSKD"_s),
        QStringList { u"20|20|1000|15|Y"_s });
}

// MSGTIME must be unique, so a row whose time is taken has to find another one. The clock stands
// still here, which forces the clash, while QElapsedTimer measures the real time spent waiting.
TEST_F(DataModuleMessages, SysmsgRowsInTheSameInstantAllFindAKey)
{
    plat::ScopedFixedClock clock(kNow);
    QElapsedTimer timer;
    timer.start();
    // The second row of the instant moves on by one step without waiting.
    EXPECT_TRUE(dm->SetSysmsg(u"P1"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"first"_s));
    EXPECT_TRUE(dm->SetSysmsg(u"P1"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"second"_s));
    // Less than a second of real time shows that the first clash is solved without the pause.
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(sysmsgTimes(), QStringList({ u"13:02:03.000"_s, u"13:02:03.086"_s }));

    // The third takes the clock value again: its key is taken, the fresh clock
    // value after the pause too, and so is the next step; it ends on the one after.
    EXPECT_TRUE(dm->SetSysmsg(u"P1"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"third"_s));
    // The real time now includes the pause that comes before the third row tries again.
    EXPECT_GE(timer.elapsed(), 1100);
    // The free times lie 86 and then 87 milliseconds on.
    EXPECT_EQ(sysmsgTimes(), QStringList({ u"13:02:03.000"_s, u"13:02:03.086"_s, u"13:02:03.173"_s }));
    EXPECT_EQ(rows(u"SELECT MESSAGE FROM SYSMSG ORDER BY MSGTIME"_s),
        QStringList({ u"first"_s, u"second"_s, u"third"_s }));
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleMessages, SysmsgRowColumns)
{
    plat::ScopedFixedClock clock(kNow);
    EXPECT_TRUE(dm->SetSysmsg(QString(25, u'P'), u"COMPANY-ID-LONG"_s, u"ADMIN"_s, u"PC-1"_s, u"訊息"_s));
    // The program is cut to 20 characters and the company to 10, and KA001 holds the date of the
    // row.
    EXPECT_EQ(rows(u"SELECT PROGID,COMPANYID,USERID,COMPUTER,MESSAGE,KA001 FROM SYSMSG"_s),
        QStringList { QString(20, u'P') + u"|COMPANY-ID|ADMIN|PC-1|訊息|20240305"_s });

    // The alert file is a SYSMSG row of the data module's user and company; the
    // counter modules write through the same routine.
    system.execute(u"DELETE FROM SYSMSG"_s);
    clock.clock().advanceMSecs(1000);
    EXPECT_TRUE(dm->WriteToAlertFile(u"ALERT.TXT"_s, u"alert"_s));
    // Sets the next row apart in time, so that sorting by MSGTIME gives a definite order.
    clock.clock().advanceMSecs(1000);
    // The call below goes through this pointer, so a wrong or missing host ends the test first.
    ASSERT_EQ(CounterHost(), dm.get());
    EXPECT_TRUE(CounterHost()->SetSysmsg(u"Counters"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"counter"_s));
    // The alert's file name takes the place of the program. Its company is SYS, that of the data
    // module, and not the C01 set in the globals.
    EXPECT_EQ(rows(u"SELECT PROGID,COMPANYID,USERID,COMPUTER,MESSAGE FROM SYSMSG ORDER BY MSGTIME"_s),
        QStringList({ u"ALERT.TXT|SYS|ADMIN|PC-0123456789AB|alert"_s, u"Counters|C01|ADMIN|PC|counter"_s }));

    // Any other failure answers false and raises nothing.
    system.execute(u"DROP TABLE SYSMSG"_s);
    clock.clock().advanceMSecs(1000);
    EXPECT_FALSE(dm->SetSysmsg(u"P1"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"lost"_s));
    EXPECT_EQ(texts(), QStringList());
}

// A log line must outlive the work whose failure it reports, so it can't be part of that work's
// transaction. Both connections are tried because work on the system database touches the one the
// log belongs to.
TEST_F(DataModuleMessages, LogLinesSurviveARolledBackWork)
{
    plat::ScopedFixedClock clock(kNow);
    // The work on the company database, and work that writes the system database itself.
    for (Connection *work : { &dm->ADOConnection1, &dm->SysConnection }) {
        const std::string name = work == &dm->SysConnection ? "system work" : "company work";
        system.execute(u"DELETE FROM SYSKD"_s);
        system.execute(u"DELETE FROM SYSMSG"_s);
        // Each pass gets a fresh instant for its log rows.
        clock.clock().advanceMSecs(1000);
        work->beginTrans();
        if (work == &dm->SysConnection) // the log then waits for the end of the work
            work->execute(
                u"INSERT INTO SYS..SYSSA (SA001,SA002,SA004,SA005,SA006) VALUES (GETDATE(),'W','U','PC','T')"_s);
        // The database is named in the statement, so it runs alike on either connection.
        work->execute(u"INSERT INTO DEMO..CMSKB (KB001,KB002) VALUES ('WORK','1')"_s);
        dm->addResultError(nullptr, u"failed"_s, u"P1"_s, false);
        EXPECT_TRUE(dm->SetSysmsg(u"P1"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"failed"_s)) << name;
        work->rollbackTrans();

        // After the rollback the rows of the work are gone, while the error line and the SYSMSG
        // row written in the middle of it remain. For system work they can't be read before the
        // rollback.
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM SYSSA"_s), QStringList { u"0"_s }) << name;
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM DEMO..CMSKB"_s), QStringList { u"0"_s }) << name;
        EXPECT_EQ(rows(u"SELECT KD005,KD007 FROM SYSKD"_s), QStringList { u"錯誤|failed"_s }) << name;
        EXPECT_EQ(rows(u"SELECT PROGID,MESSAGE FROM SYSMSG"_s), QStringList { u"P1|failed"_s }) << name;
    }
}

// A row is written for customer OXAR alone, and when the whole seconds exceed lagSecond. With a
// limit of 5, 5999 ms still counts as 5 and is ignored, while 6000 ms is recorded as 6.
TEST_F(DataModuleMessages, SlowOperationsAreRecordedForOneCustomer)
{
    plat::ScopedFixedClock clock(kNow);
    glb.glb.lagSecond = 5;
    glb.glb.mac = u"00-11-22-33-44-55"_s;
    struct Case {
        QString customer;
        int elapsedMs;
        bool recorded;
    };
    const QList<Case> cases = { { u"OXAR"_s, 5000, false }, { u"OXAR"_s, 5999, false },
        { u"OXAR"_s, 6000, true }, { u"QN"_s, 60000, false } };
    for (const Case &c : cases) {
        system.execute(u"DELETE FROM SYSMSG"_s);
        glb.glb.CustomID = c.customer;
        // The start is taken before the clock moves, so the elapsed time is exactly that of the
        // case.
        const double begin = plat::toTDateTime(clock.clock().now());
        clock.clock().advanceMSecs(c.elapsedMs);
        dm->lagRecord(begin, 1, u"Q01"_s, u"open"_s);
        // The program gets a star in front, and the network address stands in the computer column,
        // cut to 15 characters.
        EXPECT_EQ(rows(u"SELECT PROGID,COMPUTER,MESSAGE FROM SYSMSG"_s),
            c.recorded ? QStringList { u"*Q01|00-11-22-33-44-|秒數:6 Q01 open"_s } : QStringList())
            << "lagRecord(" << c.customer.toStdString() << "," << c.elapsedMs << ")";
    }
}

// MsgStr falls back in steps: the stored text, then the trimmed default, then a text made of the
// type and code.
TEST_F(DataModuleMessages, MessageTextsFromMsgcht)
{
    // Without the table: empty, and the fallbacks.
    EXPECT_EQ(dm->GetMessage(u"E"_s, u"001"_s), QString());
    EXPECT_EQ(dm->MsgStr(u"E"_s, u"001"_s, u"  預設  "_s), u"預設"_s);

    // The table is created after the first lookups, so their failure must not have been remembered
    // as an empty set of texts.
    qntest::runScript(system, u"schema/system/MSGCHT.SQL"_s);
    system.execute(
        u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES ('E','001','錯誤一'),('e','001','小寫'),('E','002','')"_s);
    struct Case {
        QString type, id, def, expected;
    };
    // The cases cover types that differ only in case, a code that is just the start of a stored
    // one, an empty stored text, which counts as missing, and a default of spaces, which counts as
    // no default.
    const QList<Case> cases = {
        { u"E"_s, u"001"_s, u"預設"_s, u"錯誤一"_s },
        { u"e"_s, u"001"_s, QString(), u"小寫"_s },
        { u"E"_s, u"00"_s, u" 預設 "_s, u"預設"_s },
        { u"E"_s, u"002"_s, u"空白"_s, u"空白"_s },
        { u"W"_s, u"999"_s, u"   "_s, u"MessageType: W\rMessageCode: 999"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->MsgStr(c.type, c.id, c.def), c.expected)
            << "MsgStr(" << c.type.toStdString() << "," << c.id.toStdString() << ")";
    EXPECT_EQ(dm->GetMessage(u"E"_s, u"00"_s), QString());

    // The texts are read once: rows added later are not seen.
    system.execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES ('E','003','later')"_s);
    EXPECT_EQ(dm->GetMessage(u"E"_s, u"003"_s), QString());
}

// Checks what each routine asks of the message box: kind, buttons and position.
TEST_F(DataModuleMessages, MessageBoxesByKind)
{
    // A single answer is preset and the first box uses it; the second call gets OK.
    messages->presetAnswers({ plat::mrNo });
    EXPECT_EQ(dm->MessageDlg(u"刪除?"_s, plat::DialogType::Confirmation, { plat::mrYes, plat::mrNo }, 0),
        plat::mrNo);
    EXPECT_EQ(dm->MessageDlgPosHelp(u"here"_s, plat::DialogType::Warning, {}, 0, 10, -1, u"HELP.CHM"_s),
        plat::mrOk);
    dm->ShowMessage(u"info"_s);

    const QList<plat::RecordedMessage> &shown = messages->recorded();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].request.type, plat::DialogType::Confirmation);
    EXPECT_EQ(shown[0].request.buttons, QList<int>({ plat::mrYes, plat::mrNo }));
    // Without a position both coordinates are -1, and in the second box the top alone stays so.
    EXPECT_EQ(shown[0].request.left, -1);
    EXPECT_EQ(shown[0].request.top, -1);
    EXPECT_EQ(shown[1].request.type, plat::DialogType::Warning);
    // An empty button list is shown as a single OK.
    EXPECT_EQ(shown[1].request.buttons, QList<int>({ plat::mrOk }));
    EXPECT_EQ(shown[1].request.left, 10);
    EXPECT_EQ(shown[1].request.top, -1);
    EXPECT_EQ(shown[2].request.type, plat::DialogType::Custom);
    EXPECT_EQ(shown[2].request.text, u"info"_s);

    // Result lists: the whole text, and only when it holds an error.
    messages->clear();
    QStringList ok { u"WWW a"_s, u"[通知] b"_s };
    dm->showResultIfError(ok);
    EXPECT_EQ(texts(), QStringList());
    dm->showResultAll(ok);
    // XXX stands in the middle of the line, so an error is recognised anywhere in the text and not
    // just as a prefix.
    QStringList failed { u"[通知] b"_s, u"row XXX 1"_s };
    dm->showResultIfError(failed);
    // The first text comes from showResultAll, which shows the list without an error too. Each
    // line ends with a line break, the last included.
    EXPECT_EQ(texts(), QStringList({ u"WWW a\r\n[通知] b\r\n"_s, u"[通知] b\r\nrow XXX 1\r\n"_s }));
}

TEST_F(DataModuleMessages, ChangeLogAndLastMessage)
{
    plat::ScopedFixedClock clock(kNow);
    EXPECT_TRUE(dm->DoSYSSA_LOG(u"CMSI01"_s, u"DEMO"_s, u"ADMIN"_s, u"修改"_s, u"舊"_s, u"新"_s));
    EXPECT_EQ(rows(u"SELECT SA002,SA003,SA004,SA006,SA007,SA008,CREATOR,FLAG FROM SYSSA"_s),
        QStringList { u"CMSI01|DEMO|ADMIN|修改|舊|新|ADMIN|1"_s });
    EXPECT_EQ(dateTime(system.select(u"SELECT SA001 FROM SYSSA"_s).rows[0][0]), kNow);
    // Failures are swallowed.
    system.execute(u"DROP TABLE SYSSA"_s);
    messages->clear();
    EXPECT_FALSE(dm->DoSYSSA_LOG(u"CMSI01"_s, u"DEMO"_s, u"ADMIN"_s, u"修改"_s, u"舊"_s, u"新"_s));

    dm->SetSysmsg(u"Q01"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"old"_s);
    clock.clock().advanceMSecs(2000);
    dm->SetSysmsg(u"Q01"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"new"_s);
    // This second move puts the other user's row later than "new", so picking the newest row
    // without looking at the user would give the wrong text.
    clock.clock().advanceMSecs(2000);
    dm->SetSysmsg(u"Q01"_s, u"C01"_s, u"OTHER"_s, u"PC"_s, u"other user"_s);
    dm->SetSysmsg(u"Q02"_s, u"C01"_s, u"ADMIN"_s, u"PC"_s, u"other program"_s);
    // The expected row is the newest one of that program and the current user, with its time in
    // front: two seconds after the start, 13:02:05.
    EXPECT_EQ(dm->getLastPridMessage(u"Q01"_s), u"2024/03/05 13:02:05 new"_s);
}

// System notes and user notes live in separate tables, and the user's caption carries an extra
// mark. Accepting stores the edited text; cancelling must leave the old one.
TEST_F(DataModuleMessages, HelpNotesOpenInTheTextEditor)
{
    struct Case {
        bool isUser;
        bool accept;
        QString table, caption, stored;
    };
    const QList<Case> cases = {
        { false, true, u"SYSHELP"_s, u"訂單"_s, u"改寫"_s },
        { true, true, u"SYSUSRHLP"_s, u"訂單＜使用者筆記＞"_s, u"改寫"_s },
        { false, false, u"SYSHELP"_s, u"訂單"_s, u"說明"_s }, // cancelled: the note stays
        { true, false, u"SYSUSRHLP"_s, u"訂單＜使用者筆記＞"_s, u"說明"_s },
    };
    for (const Case &c : cases) {
        messages->clear();
        messages->presetAnswers({ c.accept ? plat::mrOk : plat::mrCancel });
        messages->presetInputs({ u"改寫"_s });
        system.execute(u"DELETE FROM SYSHELP"_s);
        system.execute(u"DELETE FROM SYSUSRHLP"_s);
        // Cancelling is tested on an existing note, accepting on an empty table, where the note's
        // row has to be created as well.
        if (!c.accept)
            system.execute(u"INSERT INTO "_s + c.table + u" (PROGID,HELPSYS) VALUES ('ORD01','說明')"_s);
        dm->DoSysHelp(u"ORD01"_s, u"訂單"_s, c.isUser);
        const QString call = u"DoSysHelp("_s + c.table + u',' + QString::number(c.accept) + u')';
        const std::string name = call.toStdString();
        ASSERT_EQ(messages->recorded().size(), 1) << name;
        EXPECT_EQ(messages->recorded()[0].request.caption, c.caption) << name;
        EXPECT_EQ(rows(u"SELECT PROGID,HELPSYS FROM "_s + c.table), QStringList { u"ORD01|"_s + c.stored })
            << name;
        // The data set is closed after both accepting and cancelling.
        EXPECT_FALSE(dm->adoSysHelp.active()) << name;
    }

    // A new program's note starts with its caption.
    messages->clear();
    system.execute(u"DELETE FROM SYSHELP"_s);
    dm->DoSysHelp(u"ORD02"_s, u"出貨"_s, false);
    // No input is preset this time, so the stored text is the caption the new note began with.
    EXPECT_EQ(rows(u"SELECT PROGID,HELPSYS FROM SYSHELP"_s), QStringList { u"ORD02|出貨"_s });
}
