/*
 * Checks how a statement gets from its written form to the database: company and system macros are
 * expanded, audit columns added, values bound, and a failure is turned into an error text, a
 * message box or a log line. Most tests share a fixture with a throwaway database holding one
 * known row, a fixed clock, recorded message boxes and a drives root moved to a temporary folder,
 * so texts and file names can be compared exactly. Helpers that only prepare text are also called
 * directly. The last test repeats the basic path over ODBC with its own setup.
 */
#include "core/SqlRunner.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Session.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Declaration order matters: the connection needs the server's connection string, and members are
// destroyed in reverse, so the query and the connection go before the server. The row with key A
// lets a test provoke a failure by inserting A again.
struct RunnerFixture {
    RunnerFixture() : connection(server.connectionString())
    {
        connection.execute(
            u"CREATE TABLE T (K varchar(10) NOT NULL, V varchar(20), CONSTRAINT PK_T PRIMARY KEY (K))"_s);
        connection.execute(u"INSERT INTO T VALUES ('A', 'a')"_s);
        query.connection = &connection;
        plat::paths::setDrivesRoot(drives.path());
    }
    // The drives root outlives the fixture, so it is set back here; this body runs before the
    // temporary folder is deleted.
    ~RunnerFixture() { plat::paths::setDrivesRoot(QString()); }

    // Runs the statement for company DEMO and system SYS with the terms as parameter values in
    // order; show decides whether a failure also raises a message box, and error receives its
    // text.
    bool run(const QString &sql, const QVariantList &terms, bool show, QString &error, bool unicode = false)
    {
        query.setSQL(sql);
        return RunSQL(&query, terms, 0, show, u"DEMO"_s, u"SYS"_s, dtMSSQL, unicode, error);
    }

    // Drive C is the folder C below the drives root. A missing file gives an empty text, which the
    // tests take as nothing logged.
    QString failureLog() const
    {
        QFile f(drives.path() + u"/C/QN_LOG/RunSQL_20250307.LOG"_s);
        return f.open(QIODevice::ReadOnly) ? plat::codepage::fromAnsi(f.readAll()) : QString();
    }

    qntest::SqliteServer server;
    Connection connection;
    TADOQuery query;
    QTemporaryDir drives;
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages boxes;
    // Gives both the 20250307 in the log file names and the stamp 14:05:09:123 in the failure
    // line.
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 123)) };
};

} // namespace

TEST(SqlRunner, MacrosNeedABlankInFront)
{
    RunnerFixture f;
    QString error;
    f.query.setSQL(u"SELECT * FROM $$COPTG, ##SYSMSG"_s);
    // A company of one blank counts as none, so $$ goes without leaving two dots behind. After an
    // opening bracket the macro stays as written.
    struct Case {
        QString sql, company, expected;
    } cases[] = {
        { u"SELECT * FROM $$COPTG"_s, u"DEMO"_s, u"SELECT * FROM DEMO..COPTG"_s },
        { u"SELECT * FROM $$COPTG"_s, u" "_s, u"SELECT * FROM COPTG"_s },
        { u"SELECT * FROM($$COPTG)"_s, u"DEMO"_s, u"SELECT * FROM($$COPTG)"_s },
    };
    for (const Case &c : cases) {
        f.query.setSQL(c.sql);
        // The result is not looked at: the fixture creates no COPTG table, and what counts is the
        // text RunSQL leaves in the query.
        RunSQL(&f.query, QVariantList {}, 0, false, c.company, u"SYS"_s, dtMSSQL, false, error);
        EXPECT_EQ(f.query.sqlText(), c.expected) << "RunSQL(" << c.sql.toStdString() << ")";
    }
    f.query.setSQL(u"SELECT K FROM T\r\n/*WHERE*/\r\n/*ORDER*/"_s);
    RunSQL(&f.query, QVariantList {}, 0, false, u"DEMO"_s, u"SYS"_s, dtACCESS, false, error);
    EXPECT_FALSE(f.query.sqlText().contains(u"/*WHERE*/"_s));
}

// The one expander of the jobs, the counters and the posting framework.
TEST(SqlRunner, QueryMacrosExpandLineByLineAndKeepTheBoundValues)
{
    RunnerFixture f;
    const struct {
        QString sql;
        QString company;
        // Without a value ## stays as written. An empty text is a prefix too, as the empty company
        // shows by turning $$COPTG into COPTG. The prefixes carry their own dots here, unlike the
        // bare names RunSQL takes.
        std::optional<QString> system;
        QString expected;
        // Expected return value: false when no macro was replaced, and then the text keeps even
        // its outer blanks.
        bool changed;
    } cases[] = {
        { u"SELECT * FROM $$COPTG G\r\n  JOIN ##SYSKA K ON 1=1  "_s, u"DEMO.."_s, u"SYS.."_s,
            u"SELECT * FROM DEMO..COPTG G\r\nJOIN SYS..SYSKA K ON 1=1"_s, true },
        // The posting framework and the counters expand the company macro only (Access: "DB.").
        { u"SELECT * FROM $$COPTG, ##SYSKA"_s, u"DEMO."_s, std::nullopt,
            u"SELECT * FROM DEMO.COPTG, ##SYSKA"_s, true },
        { u"  SELECT * FROM ##SYSKA  "_s, QString(), std::nullopt, u"  SELECT * FROM ##SYSKA  "_s, false },
        // Expansions are kept by text: the same text under other prefixes.
        { u"SELECT * FROM $$COPTG"_s, u"DEMO.."_s, u"SYS.."_s, u"SELECT * FROM DEMO..COPTG"_s, true },
        { u"SELECT * FROM $$COPTG"_s, QString(), u"SYS.."_s, u"SELECT * FROM COPTG"_s, true },
        { u"SELECT * FROM $$COPTG"_s, u"DEMO.."_s, std::nullopt, u"SELECT * FROM DEMO..COPTG"_s, true },
        // Only the lines that held a macro are trimmed; a lone line feed splits no line.
        { u"  SELECT *\r\n  FROM $$A a\r\n\r\n  JOIN $$B b ON 1=1 \r\n  WHERE x = '\n##'\r\n$$$C"_s, u"D.."_s,
            u"S.."_s, u"  SELECT *\r\nFROM D..A a\r\n\r\nJOIN D..B b ON 1=1\r\nWHERE x = '\nS..'\r\nD..$C"_s,
            true },
        { u"$$A\r\n  B  \r\n"_s, u"D.."_s, std::nullopt, u"D..A\r\n  B  \r\n"_s, true },
    };
    // $$$C becomes D..$C because the first two signs are taken as the macro. The ## inside a
    // quoted text is replaced as well, so quotes give no protection from expansion.
    for (const auto &c : cases) {
        f.query.setSQL(c.sql);
        EXPECT_EQ(ExpandQueryMacros(f.query, c.company, c.system), c.changed) << c.sql.toStdString();
        EXPECT_EQ(f.query.sqlText(), c.expected) << c.sql.toStdString();
    }

    // Values bound before stay: by position, and by name when the parameters changed.
    f.query.setSQL(u"SELECT * FROM $$T WHERE K=:K AND V=:V"_s);
    // The values are bound while the text still holds $$T; putting in the expanded text must not
    // lose them.
    f.query.paramByName(u"K"_s).setValue(u"A"_s);
    f.query.paramByName(u"V"_s).setValue(u"a"_s);
    ExpandQueryMacros(f.query, u"DEMO.."_s, u"SYS.."_s);
    EXPECT_EQ(f.query.parameters()[0].value, QVariant(u"A"_s));
    EXPECT_EQ(f.query.parameters()[1].value, QVariant(u"a"_s));
    // V was second and is now the only parameter. By position it would take 'A'; by name it keeps
    // 'a'.
    SetSqlKeepingParams(f.query, { u"SELECT * FROM T WHERE V=:V"_s });
    ASSERT_EQ(f.query.parameters().count(), 1);
    EXPECT_EQ(f.query.parameters()[0].value, QVariant(u"a"_s));
}

TEST(SqlRunner, TooFewValuesRunNothing)
{
    RunnerFixture f;
    QString error = u"old"_s;
    // Two parameters and two values would match, but the third argument is 1 instead of the usual
    // 0, which leaves too few.
    f.query.setSQL(u"DELETE FROM T WHERE K=:K AND V=:V"_s);
    EXPECT_FALSE(
        RunSQL(&f.query, QVariantList { u"x"_s, 5 }, 1, true, u"DEMO"_s, u"SYS"_s, dtMSSQL, false, error));
    ASSERT_EQ(f.boxes->recorded().size(), 1);
    EXPECT_EQ(f.boxes->recorded()[0].request.text, u"PR ERR: Sql 參數不足!"_s);
    // The refusal goes to the message box only and the error text is not touched, so a caller must
    // go by the returned false.
    EXPECT_EQ(error, u"old"_s);
    EXPECT_EQ(f.connection.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(1));
}

TEST(SqlRunner, BindsByTheValuesTypes)
{
    RunnerFixture f;
    QString error;
    // An empty code-page text goes as one blank; an empty wide string as an empty one.
    ASSERT_TRUE(
        f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { QByteArray("B"), QByteArray() }, false, error))
        << error.toStdString();
    EXPECT_EQ(f.query.parameters()[1].value, QVariant(u" "_s));
    ASSERT_TRUE(f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { u"C"_s, QString() }, false, error));
    EXPECT_EQ(f.query.parameters()[1].value, QVariant(QString()));
    // The parameter is still declared one character long although its value is empty.
    EXPECT_EQ(f.query.parameters()[1].size, 1);
    // Without the Unicode switch a wide text loses what the code page cannot hold.
    ASSERT_TRUE(f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { u"D"_s, u"發票😀"_s }, false, error));
    // Read back from the table to see what was stored: the two Chinese characters survive, and the
    // emoji, two UTF-16 units long, ends as one question mark.
    ASSERT_TRUE(f.run(u"SELECT V FROM T WHERE K=:K"_s, { u"D"_s }, false, error));
    EXPECT_EQ(f.query.fieldByName(u"V"_s).asString(), u"發票?"_s);
    // Leading blanks and small letters must not hide that this is a SELECT, which has to be opened
    // so that its rows can be read.
    ASSERT_TRUE(f.run(u"  select K from T where K=:K"_s, { u"A"_s }, false, error));
    EXPECT_TRUE(f.query.active());
}

TEST(SqlRunner, FailuresAsTheFailureTableSays)
{
    RunnerFixture f;
    QString error;
    // An opened statement: message + "SQL:" + text, shown, not logged.
    EXPECT_FALSE(f.run(u"SELECT NOPE FROM T"_s, {}, true, error));
    EXPECT_TRUE(error.contains(u"NOPE"_s));
    EXPECT_TRUE(error.endsWith(u"SQL:SELECT NOPE FROM T"_s)) << error.toStdString();
    // The box shows the same text the caller gets in error.
    EXPECT_EQ(f.boxes->recorded().last().request.text, error);
    EXPECT_EQ(f.failureLog(), QString());

    // An executed statement without messages: " SQL:", the parameters, and the day log.
    EXPECT_FALSE(f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { u"A"_s, u"dup"_s }, false, error));
    // The fixture already holds key A, so the insert breaks PK_T, and the database's message
    // naming it is kept in the text.
    EXPECT_TRUE(error.contains(u"PK_T"_s)) << error.toStdString();
    // Each value is written with a comma before it, so the list itself starts with one.
    EXPECT_TRUE(error.endsWith(u" SQL:INSERT INTO T (K, V) VALUES (:K, :V) 參數:,A,dup"_s))
        << error.toStdString();
    // Compared with the whole file, so it also shows that the failed SELECT above wrote no line.
    EXPECT_EQ(f.failureLog(), u"[2025/03/07 14:05:09:123] "_s + error + u"\r\n"_s);

    // A value is quoted in 200 characters, its length said within them: the line stays short.
    const QString huge(1000000, u'x');
    const QString note = u"…(共 1000000 字)"_s;
    EXPECT_FALSE(f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { u"A"_s, huge }, false, error));
    // For 1000000 the note is 14 characters long, so 186 characters of the value remain and the
    // two together make 200.
    EXPECT_TRUE(error.endsWith(u" 參數:,A,"_s + huge.left(200 - note.size()) + note))
        << error.right(300).toStdString();
}

TEST(SqlRunner, AFailureInsideATransactionIsNotRetriedAndLeavesItOpen)
{
    RunnerFixture f;
    QString error;
    f.connection.beginTrans();
    // This row belongs to the caller's open transaction and serves as the probe for what the
    // failure below does to it.
    f.connection.execute(u"INSERT INTO T VALUES ('X', 'x')"_s);
    EXPECT_FALSE(f.run(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s, { u"A"_s, u"dup"_s }, false, error));
    EXPECT_TRUE(f.connection.inTransaction());
    EXPECT_EQ(f.connection.select(u"SELECT COUNT(*) FROM T WHERE K='X'"_s).rows[0][0], QVariant(1));
    // Counting X as 1 before this rollback and 0 after it shows that RunSQL neither committed nor
    // rolled back; ending the transaction is left to the caller.
    f.connection.rollbackTrans();
    EXPECT_EQ(f.connection.select(u"SELECT COUNT(*) FROM T WHERE K='X'"_s).rows[0][0], QVariant(0));
}

TEST(SqlRunner, WriteLogNamesTheFileByPeriod)
{
    RunnerFixture f;
    const QString folder = f.drives.path() + u"/logs"_s;
    // Y names the file by year, M by month and D by day, and a small m is expected to give the day
    // file as well. A prefix that has an extension gets no .LOG, so the date ends up behind it:
    // B.TXT_20250307.
    struct Case {
        QString prefix, period, file;
    } cases[] = {
        { u"RunSQL"_s, u"D"_s, u"RunSQL_20250307.LOG"_s },
        { u"RunSQL"_s, u"m"_s, u"RunSQL_20250307.LOG"_s },
        { u"A"_s, u"M"_s, u"A_202503.LOG"_s },
        { u"A"_s, u"Y"_s, u"A_2025.LOG"_s },
        { u"B.TXT"_s, u"D"_s, u"B.TXT_20250307"_s },
    };
    for (const Case &c : cases) {
        // The folder does not exist before the first call, so WriteLog has to create it.
        EXPECT_TRUE(WriteLog(c.prefix, u"m"_s, folder, c.period));
        EXPECT_TRUE(QFile::exists(folder + u'/' + c.file))
            << "WriteLog(" << c.prefix.toStdString() << ", " << c.period.toStdString() << ")";
    }
}

TEST(SqlRunner, AuditColumns)
{
    // The new columns go at the end of both lists, so the given columns stay paired with their
    // values.
    EXPECT_EQ(
        AddAuditColumns(u"INSERT INTO T (A,B) VALUES ('1','2')"_s, u"C1"_s, u"U1"_s, u"20250131"_s, u"G1"_s),
        u"INSERT INTO T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES ('1','2','C1','U1','G1','20250131',1)"_s);
    // FLAG runs in a ring from 1 to 999: 998 gives 998%999+1 = 999, and 999 gives 0+1 = 1. The new
    // assignments go in front of the given ones, and an UPDATE sets the modifier columns instead
    // of the creator ones.
    EXPECT_EQ(AddAuditColumns(u"UPDATE T SET A=1 WHERE K='x'"_s, u"C1"_s, u"U1"_s, u"20250131"_s, u"G1"_s),
        u"UPDATE T SET COMPANY='C1', MODIFIER='U1', MODI_DATE='20250131',  FLAG=(convert(int,T.FLAG))%999+1,A=1 WHERE K='x'"_s);
    // A quote in a value stays inside the value.
    EXPECT_EQ(
        AddAuditColumns(u"INSERT INTO T (A) VALUES (1)"_s, u"C1"_s, u"O'Neil"_s, u"20250131"_s, u"G1"_s),
        u"INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES (1,'C1','O''Neil','G1','20250131',1)"_s);
    // With a SELECT in place of VALUES the constants must join its select list, so they go in
    // before FROM.
    EXPECT_EQ(
        AddAuditColumns(u"INSERT INTO T (A,B) SELECT X,Y FROM S"_s, u"C1"_s, u"U1"_s, u"20250131"_s, u"G1"_s),
        u"INSERT INTO T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) SELECT X,Y ,'C1','U1','G1','20250131',1 FROM  S"_s);
}

TEST(SqlRunner, PrepareQuerySQLExpandsAndSplitsLines)
{
    TADOQuery q;
    // A lone carriage return ends a line just as CR LF does, and the lines lose their outer
    // blanks. The query has no connection; preparing it needs none.
    PrepareQuerySQL(&q, u"  SELECT * FROM ##SYSMSG\rWHERE A=:A\r\nAND B IN (SELECT B FROM $$T)"_s, false,
        u"C"_s, u"U"_s, u"20250131"_s, u"G"_s, u"DEMO"_s, u"SYS"_s, dtMSSQL);
    EXPECT_EQ(q.sqlLines(),
        (QStringList {
            u"SELECT * FROM SYS..SYSMSG"_s, u"WHERE A=:A"_s, u"AND B IN (SELECT B FROM DEMO..T)"_s }));
    // A parameter that has not been given a value yet is a wide string holding one blank.
    EXPECT_EQ(q.parameters()[0].value, QVariant(u" "_s));
    EXPECT_EQ(q.parameters()[0].dataType, FieldType::WideString);
    // For Access the mark becomes a blank instead of a database name, hence the two blanks before
    // SYSMSG.
    PrepareQuerySQL(&q, u"SELECT * FROM ##SYSMSG"_s, false, u"C"_s, u"U"_s, u"20250131"_s, u"G"_s, u"DEMO"_s,
        u"SYS"_s, dtACCESS);
    EXPECT_EQ(q.sqlText(), u"SELECT * FROM  SYSMSG"_s);

    // Each line is trimmed here, even the one without a macro, which ExpandQueryMacros would leave
    // alone.
    QStringList lines { u" SELECT * FROM $$T "_s, u" WHERE 1=1 "_s };
    ExpandDBMacros(lines, u"DEMO"_s, u"SYS"_s);
    EXPECT_EQ(lines, (QStringList { u"SELECT * FROM DEMO..T"_s, u"WHERE 1=1"_s }));
}

TEST(SqlRunner, PrepareSqlLinesExpandsMacrosBeforeTheAuditColumns)
{
    struct Case {
        QString sql;
        // Whether audit columns are added; a SELECT stays as it is even with true.
        bool rebuild;
        QString companyDB, systemDB;
        TDBServerType serverType;
        QStringList lines;
    } cases[] = {
        { u" SELECT * FROM ##A\rJOIN $$B\r\nON 1=1 "_s, false, u"DEMO"_s, u"SYS"_s, dtMSSQL,
            { u"SELECT * FROM SYS..A"_s, u"JOIN DEMO..B"_s, u"ON 1=1"_s } },
        { u"SELECT * FROM ##A JOIN $$B"_s, false, u" "_s, QString(), dtMSSQL,
            { u"SELECT * FROM A JOIN B"_s } },
        { u"SELECT * FROM ##A JOIN $$B"_s, false, u"DEMO"_s, u"SYS"_s, dtACCESS,
            { u"SELECT * FROM  A JOIN  B"_s } },
        { u"INSERT INTO $$T (A) VALUES (1)"_s, true, u"DEMO"_s, u"SYS"_s, dtMSSQL,
            { u"INSERT INTO DEMO..T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES (1,'C','U','G','20250131',1)"_s } },
        { u"INSERT INTO $$T (A) VALUES (1)"_s, false, u"DEMO"_s, u"SYS"_s, dtMSSQL,
            { u"INSERT INTO DEMO..T (A) VALUES (1)"_s } },
        { u"UPDATE $$T SET A=1"_s, true, u"DEMO"_s, u"SYS"_s, dtMSSQL,
            { u"UPDATE DEMO..T SET COMPANY='C', MODIFIER='U', MODI_DATE='20250131',  FLAG=(convert(int,DEMO..T.FLAG))%999+1,A=1"_s } },
        { u"SELECT A FROM T"_s, true, u"DEMO"_s, u"SYS"_s, dtMSSQL, { u"SELECT A FROM T"_s } },
    };
    // The order shows in the UPDATE row: the audit step meets the table name already expanded and
    // so writes DEMO..T.FLAG.
    for (const Case &c : cases)
        EXPECT_EQ(PrepareSqlLines(c.sql, c.rebuild, u"C"_s, u"U"_s, u"20250131"_s, u"G"_s, c.companyDB,
                      c.systemDB, c.serverType),
            c.lines)
            << c.sql.toStdString();

    // Takes the bare database name and adds the two dots itself; an empty name just removes the
    // mark.
    EXPECT_EQ(ExpandDBMacro(u" FROM $$T JOIN $$U "_s, u"$$"_s, u"DEMO"_s), u"FROM DEMO..T JOIN DEMO..U"_s);
    EXPECT_EQ(ExpandDBMacro(u"FROM ##T"_s, u"##"_s, QString()), u"FROM T"_s);
}

// The same runner over the ODBC driver (the SQLite ODBC driver with the
// embedded database's translator in front).
TEST(SqlRunner, RunsOverTheOdbcDriver)
{
    QTemporaryDir dir;
    // Set before connecting, as the statements below are T-SQL: INSERT without INTO, for one, is
    // not accepted by SQLite. A statement translated into several is passed on as one text joined
    // by semicolons.
    setOdbcStatementTranslator([](const QString &sql) {
        return plat::db::tsql::translate(sql, plat::db::tsql::Context {}).statements.join(u";\n"_s);
    });
    Connection c(
        u"DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database="_s + dir.path() + u"/o.db"_s);
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages boxes;
    c.execute(
        u"CREATE TABLE [T] ([K] [varchar](10) NOT NULL, [V] [varchar](20) NULL, CONSTRAINT [PK_T] PRIMARY KEY ([K]))"_s);
    TADOQuery q(&c);
    QString error;
    q.setSQL(u"INSERT T (K, V) VALUES (:K, :V)"_s);
    EXPECT_TRUE(RunSQL(
        &q, QVariantList { u"A"_s, QByteArray() }, 0, false, u"DEMO"_s, u"SYS"_s, dtMSSQL, false, error))
        << error.toStdString();
    q.setSQL(u"SELECT V FROM T WHERE K=:K"_s);
    // The trailing blank in "A " must not matter: the key was stored as A and is still found, as
    // SQL Server compares.
    ASSERT_TRUE(RunSQL(&q, QVariantList { u"A "_s }, 0, false, u"DEMO"_s, u"SYS"_s, dtMSSQL, false, error));
    // The empty code-page text was bound as one blank and comes back as one over this driver too.
    EXPECT_EQ(q.fieldByName(u"V"_s).asString(), u" "_s);
    q.setSQL(u"INSERT T (K, V) VALUES (:K, :V)"_s);
    // The same key again, now with show true: the error must end in the same form as without ODBC,
    // statement first and then the values.
    EXPECT_FALSE(
        RunSQL(&q, QVariantList { u"A"_s, u"x"_s }, 0, true, u"DEMO"_s, u"SYS"_s, dtMSSQL, false, error));
    EXPECT_TRUE(error.endsWith(u" SQL:INSERT T (K, V) VALUES (:K, :V) 參數:,A,x"_s)) << error.toStdString();
    // Takes the hook out again, so that later ODBC statements in this process are not translated.
    setOdbcStatementTranslator({});
}
