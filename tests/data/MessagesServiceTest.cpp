// MessagesService on its own: the log rows on the log's own connection, rows
// kept while the log fails, the login the rows carry, and the message texts.
#include "data/ServiceFixture.h"

#include "data/MessagesService.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"

using qntest::ServiceFixture;

namespace {

// Builds the service over the fixture's system connection and keeps the state it works with (last
// stamp, last program, sequence) as members, so a test can reset that state between rounds. The
// program log callback is replaced by a list.
class MessagesServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"SYSMSG"_s, u"SYSKD"_s, u"SYSSA"_s }; }

    void SetUp() override
    {
        // The names are in place before the base SetUp runs; C01 and PC-1 come back in the
        // expected log rows.
        glb.glb.SYSDBName = u"SYS"_s;
        glb.glb.CompanyID = u"C01"_s;
        glb.glb.ComputerName = u"PC-1"_s;
        ServiceFixture::SetUp();
        // All three queries run on the system database, where SYSMSG and MSGCHT live.
        for (TADOQuery *query : { &sysmsg, &texts, &help })
            query->connection = system.get();
        // The message text query is given its SQL here but is not opened; opening it is left to
        // MsgStr, which the last test relies on.
        texts.setSQL(u"SELECT * FROM MSGCHT\r\nWHERE 1=1\r\nORDER BY TYPE,ID"_s);
        service = std::make_unique<MessagesService>(*context,
            MessagesService::Components { sysmsg, texts, help, lastStamp, lastProgID, sequence },
            [this](const QString &progID, const QString &, const QString &user, const QString &,
                const QString &message) {
                // Records program, user and message, enough to tell which log a slow operation
                // went to.
                programLog.append(progID + u'|' + user + u'|' + message);
                return true;
            });
        // The log's connection is opened after the service has its components and before any test
        // writes a row.
        service->openLogConnection();
    }

    // Rows of a system-database query, each as its values joined by "|".
    QStringList systemRows(const QString &sql)
    {
        QStringList result;
        for (const QVariantList &row : system->select(sql).rows) {
            QStringList values;
            // A database null is spelled out, so it can't be mistaken for an empty text in the
            // comparison.
            for (const QVariant &v : row)
                values.append(plat::db::isNull(v) ? u"null"_s : v.toString());
            result.append(values.join(u'|'));
        }
        return result;
    }

    // Time moves only when a test advances it, which makes the stamps exact: 13:02:03 plus 8
    // seconds is 13:02:11.
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(13, 2, 3)) };
    TADOQuery sysmsg, texts, help;
    double lastStamp = 0;
    QString lastProgID;
    int sequence = 0;
    QStringList programLog;
    std::unique_ptr<MessagesService> service;
};

} // namespace

// Runs the same log calls inside a transaction of the company connection and then of the system
// connection, and rolls each back. The work must vanish while the log rows stay, which holds only
// if the log does not share the transaction of the work.
TEST_F(MessagesServiceTest, LogRowsSurviveARollbackOfEitherConnection)
{
    for (plat::db::Connection *work : { company.get(), system.get() }) {
        const std::string name = work == system.get() ? "system work" : "company work";
        system->execute(u"DELETE FROM SYSKD"_s);
        system->execute(u"DELETE FROM SYSMSG"_s);
        // Gives each round a second of its own, so the stamps of the two rounds differ.
        clock.clock().advanceMSecs(1000);
        work->beginTrans();
        if (work == system.get()) // the log then waits for the end of the work
            work->execute(
                u"INSERT INTO SYS..SYSSA (SA001,SA002,SA004,SA005,SA006) VALUES (GETDATE(),'W','U','PC','T')"_s);
        QStringList lines;
        // The three calls differ in what they store. The error leaves a row with KD006 Y, the
        // warning a row with N, and the note with both flags false leaves no row; all three still
        // add a line to the list.
        service->addResultError(&lines, u"failed"_s, u"P1"_s, true);
        service->addResultWarning(&lines, u"late"_s, u"P1"_s, false, true);
        service->addResultInfo(&lines, u"note"_s, u"P1"_s, false, false);
        // Must answer true in both rounds, also while the system connection still holds its
        // transaction open.
        EXPECT_TRUE(service->WriteToAlertFile(u"ALERT"_s, u"alert"_s)) << name;
        work->rollbackTrans();

        // The clock has not moved since the calls, so one stamp fits all three lines.
        const QString stamp = clock.clock().now().toString(u"yyyy/MM/dd HH:mm:ss "_s);
        EXPECT_EQ(lines,
            QStringList({ u"XXX "_s + stamp + u"failed"_s, u"WWW "_s + stamp + u"late"_s,
                u"[通知] "_s + stamp + u"note"_s }))
            << name;
        // Proves that the rollback took effect: in the system round the SYSSA row is gone, in the
        // company round none was written.
        EXPECT_EQ(systemRows(u"SELECT COUNT(*) FROM SYSSA"_s), QStringList { u"0"_s }) << name;
        EXPECT_EQ(systemRows(u"SELECT KD002,KD003,KD004,KD005,KD006,KD007,KD008 FROM SYSKD ORDER BY KD001"_s),
            QStringList({ u"0001|P1|C01|錯誤|Y|failed|PC-1"_s, u"0002|P1|C01|警告|N|late|PC-1"_s }))
            << name;
        EXPECT_EQ(systemRows(u"SELECT PROGID,COMPANYID,USERID,MESSAGE FROM SYSMSG"_s),
            QStringList { u"ALERT|C01|ADMIN|alert"_s })
            << name;
        // Both rounds expect KD002 to begin at 0001, so the remembered program is forgotten before
        // the next one.
        lastProgID.clear();
    }
}

// Drops the log table to make two inserts fail, then flushes once with the table restored and once
// without it. The inserts answer false in either case; the flush decides whether the rows are
// written or reported.
TEST_F(MessagesServiceTest, RowsKeptWhileTheLogFailsAreWrittenOrReportedByTheFlush)
{
    const struct {
        const char *what;
        // True when the table is created again before the flush.
        bool tableBack;
        // Start of the flush's answer; empty means that the flush succeeded and the rows are
        // compared instead.
        QString flush;
        QStringList rows;
    } cases[] = {
        { "log back before the flush", true, QString(), { u"0001|one"_s, u"0002|two"_s } },
        { "log still failing", false, u"訊息檔寫入失敗(SYS.SYSKD) 2 筆:"_s, {} },
    };
    for (const auto &c : cases) {
        // Restarts the numbering, so the two kept rows are expected as 0001 and 0002 again.
        lastProgID.clear();
        system->execute(u"DROP TABLE SYSKD"_s);
        EXPECT_FALSE(service->insertSYSKD(false, u"P1"_s, u"C01"_s, u"錯誤"_s, u"PC"_s, u"one"_s)) << c.what;
        // The second row falls one second later than the first, and both are read back ordered by
        // KD001.
        clock.clock().advanceMSecs(1000);
        EXPECT_FALSE(service->insertSYSKD(false, u"P1"_s, u"C01"_s, u"錯誤"_s, u"PC"_s, u"two"_s)) << c.what;
        if (c.tableBack)
            qntest::runScript(*system, u"install/CREATE_SYSKD.SQL"_s);
        // In the failing case the answer names the table and counts both rows, so neither was
        // dropped silently when its insert failed.
        const QString flush = service->FlushLogWrites();
        if (c.flush.isEmpty()) {
            EXPECT_EQ(flush, QString()) << c.what;
            EXPECT_EQ(systemRows(u"SELECT KD002,KD007 FROM SYSKD ORDER BY KD001"_s), c.rows) << c.what;
        } else {
            // The reason follows the count.
            EXPECT_TRUE(flush.startsWith(c.flush) && flush.size() > c.flush.size()) << flush.toStdString();
            // The table was still missing in this case; the insert below and the DROP of a
            // following case both need it.
            qntest::runScript(*system, u"install/CREATE_SYSKD.SQL"_s);
        }
        // Nothing is kept after the flush: the next row goes straight in.
        system->execute(u"DELETE FROM SYSKD"_s);
        // A kept row left over from the flush would show up beside "next" in the query that
        // follows.
        EXPECT_TRUE(service->insertSYSKD(false, u"P1"_s, u"C01"_s, u"錯誤"_s, u"PC"_s, u"next"_s)) << c.what;
        EXPECT_EQ(systemRows(u"SELECT KD007 FROM SYSKD"_s), QStringList { u"next"_s }) << c.what;
    }
}

// Changes user and company after the service was built and expects the new values in the rows, so
// the service must not work from a copy taken at construction.
TEST_F(MessagesServiceTest, RowsCarryTheLoginAsItStandsAtEachCall)
{
    glb.glb.CustomID = u"OXAR"_s;
    glb.glb.lagSecond = 5;
    // Taken before the clock moves, so the operation lasts 7 seconds, beyond the limit of 5 set in
    // lagSecond.
    const double begin = plat::toTDateTime(clock.clock().now());
    clock.clock().advanceMSecs(7000);
    userID = u"U7"_s;
    companyID = u"C9"_s;
    EXPECT_TRUE(service->WriteToAlertFile(u"ALERT"_s, u"a"_s));
    service->lagRecord(begin, 1, u"Q01"_s, u"open"_s);
    // U8 is the user passed in and lands in SA004, while CREATOR takes the logged-on U7.
    EXPECT_TRUE(service->DoSYSSA_LOG(u"CMSI01"_s, u"DEMO"_s, u"U8"_s, u"修改"_s, u"舊"_s, u"新"_s));
    clock.clock().advanceMSecs(1000);
    EXPECT_TRUE(service->SetSysmsg(u"Q01"_s, u"C9"_s, u"U7"_s, u"PC"_s, u"last"_s));
    // Written last and with the same program and company, but for another user. getLastPridMessage
    // must still answer "last", the row of U7.
    EXPECT_TRUE(service->SetSysmsg(u"Q01"_s, u"C9"_s, u"OTHER"_s, u"PC"_s, u"other user"_s));

    EXPECT_EQ(systemRows(u"SELECT PROGID,COMPANYID,USERID FROM SYSMSG WHERE PROGID='ALERT'"_s),
        QStringList { u"ALERT|C9|U7"_s });
    // A slow operation goes to the program's log, not to this one.
    EXPECT_EQ(programLog, QStringList { u"*Q01|U7|秒數:7 Q01 open"_s });
    EXPECT_EQ(systemRows(u"SELECT SA002,SA003,SA004,SA006,SA007,SA008,CREATOR FROM SYSSA"_s),
        QStringList { u"CMSI01|DEMO|U8|修改|舊|新|U7"_s });
    // The stamp is the start 13:02:03 plus the two advances of 7 and 1 seconds.
    EXPECT_EQ(service->getLastPridMessage(u"Q01"_s), u"2024/03/05 13:02:11 last"_s);

    // A change log that cannot be written answers false.
    system->execute(u"DROP TABLE SYSSA"_s);
    EXPECT_FALSE(service->DoSYSSA_LOG(u"CMSI01"_s, u"DEMO"_s, u"U8"_s, u"修改"_s, u"舊"_s, u"新"_s));
}

// Follows one service from a missing table to a loaded one. The texts are read when the table
// first becomes available and are not read again, so a row added later goes unseen.
TEST_F(MessagesServiceTest, MessageTextsAreReadOnceAndFallBack)
{
    // Without the table the caller's default is answered, with its outer blanks removed.
    EXPECT_EQ(service->MsgStr(u"E"_s, u"001"_s, u" 預設 "_s), u"預設"_s); // no MSGCHT
    qntest::runScript(*system, u"schema/system/MSGCHT.SQL"_s);
    system->execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES ('E','001','錯誤一')"_s);
    EXPECT_EQ(service->MsgStr(u"E"_s, u"001"_s, u"預設"_s), u"錯誤一"_s);
    system->execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES ('E','002','later')"_s);
    // Row 002 was inserted after the texts had been read. With no default either, the answer is
    // built from the type and the code.
    EXPECT_EQ(service->MsgStr(u"E"_s, u"002"_s, QString()), u"MessageType: E\rMessageCode: 002"_s);
    // The query stays open after the lookups, which is why the later row was not found.
    EXPECT_TRUE(texts.active());
}
