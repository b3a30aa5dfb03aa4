#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;

namespace {
BoundValue wideText(const QString &s)
{
    return { FieldType::WideString, int(s.size()), s };
}
} // namespace

TEST(Connection, RunsStatementsWithParametersAndReadsColumns)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.open();
    EXPECT_EQ(c.currentDatabase(), u"DEMO"_s);
    c.execute(
        u"CREATE TABLE T (K varchar(10) NOT NULL, V int, D datetime, F float, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    const QDateTime at(QDate(2025, 1, 31), QTime(10, 20, 30, 456));
    EXPECT_EQ(c.execute(u"INSERT INTO T (K, V, D, F) VALUES (?, ?, ?, ?)"_s,
                  { wideText(u"發票"_s), { FieldType::Integer, 0, 7 }, { FieldType::DateTime, 0, at },
                      { FieldType::Float, 0, 1.5 } }),
        1);
    c.execute(u"INSERT INTO T (K, V) VALUES (?, ?)"_s,
        { wideText(u"B"_s), { FieldType::Integer, 0, nullValue() } });

    const Rows rows = c.select(u"SELECT K, V, D, F, V + 1 AS X FROM T ORDER BY K"_s);
    ASSERT_EQ(rows.columns.size(), 5);
    EXPECT_EQ(rows.columns[0].name, u"K"_s);
    EXPECT_EQ(rows.columns[0].type, FieldType::String);
    EXPECT_EQ(rows.columns[0].size, 10);
    EXPECT_EQ(rows.columns[0].baseTable, u"T"_s);
    EXPECT_FALSE(rows.columns[0].nullable);
    EXPECT_TRUE(rows.columns[1].nullable);
    EXPECT_EQ(rows.columns[2].type, FieldType::DateTime);
    EXPECT_EQ(rows.columns[4].baseTable, QString());
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0][0], QVariant(u"B"_s));
    EXPECT_TRUE(isNull(rows.rows[0][1]));
    EXPECT_EQ(rows.rows[1][0], QVariant(u"發票"_s));
    EXPECT_EQ(rows.rows[1][1], QVariant(7));
    EXPECT_EQ(rows.rows[1][2].toDateTime(), at); // milliseconds kept
    EXPECT_EQ(rows.rows[1][3], QVariant(1.5));

    EXPECT_EQ(c.execute(u"UPDATE T SET V = 1"_s), 2);
    EXPECT_EQ(c.execute(u"DELETE FROM T WHERE K = ?"_s, { wideText(u"none"_s) }), 0);
    EXPECT_EQ(c.primaryKey(u"T"_s), QStringList { u"K"_s });
    EXPECT_EQ(c.tableColumns(u"T"_s), (QStringList { u"K"_s, u"V"_s, u"D"_s, u"F"_s }));
}

TEST(Connection, ErrorsCarryTheServerTextAndNameTheKey)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(
        u"CREATE TABLE SYSMSG (MSGTIME float NOT NULL, MESSAGE varchar(100), CONSTRAINT PK_SYSMSG PRIMARY KEY (MSGTIME))"_s);
    c.execute(u"INSERT INTO SYSMSG (MSGTIME, MESSAGE) VALUES (1, 'a')"_s);
    try {
        c.execute(u"INSERT INTO SYSMSG (MSGTIME, MESSAGE) VALUES (1, 'b')"_s);
        FAIL() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"PK_SYSMSG"_s)) << e.message().toStdString();
        EXPECT_EQ(e.nativeCode(), 2627);
    }
    for (int attempt = 0; attempt < 2; ++attempt) { // a statement that failed to prepare fails again
        try {
            c.select(u"SELECT NOPE FROM SYSMSG"_s);
            FAIL() << "no error";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(u"NOPE"_s)) << e.message().toStdString();
        }
    }
    Connection missing(server.connectionString(u"NODB"_s));
    EXPECT_THROW(missing.open(), DbError);
}

// As on SQL Server (XACT_ABORT off): a key violation undoes its own statement
// only; the transaction stays open and commits what else was written.
TEST(Connection, AKeyViolationEndsOnlyItsStatement)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL, V varchar(10), CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    {
        Transaction t(c);
        c.execute(u"INSERT INTO T (K, V) VALUES (1, 'a')"_s);
        try {
            c.execute(u"INSERT INTO T (K, V) SELECT 2, 'b' UNION ALL SELECT 1, 'c'"_s);
            FAIL() << "no error";
        } catch (const DbError &e) {
            EXPECT_EQ(e.nativeCode(), 2627);
            EXPECT_TRUE(e.message().startsWith(u"Violation of PRIMARY KEY constraint 'PK_T'"_s))
                << e.message().toStdString();
        }
        EXPECT_EQ(c.transactionLevel(), 1);
        c.execute(u"INSERT INTO T (K, V) VALUES (3, 'd')"_s);
        t.commit();
    }
    EXPECT_EQ(c.select(u"SELECT K, V FROM T ORDER BY K"_s).rows,
        (QList<QVariantList> { { 1, u"a"_s }, { 3, u"d"_s } }));
}

TEST(Connection, LogicalConnectionsShareTransactionsWithoutDeadlock)
{
    qntest::SqliteServer server;
    Connection a(server.connectionString());
    Connection b(server.connectionString());
    a.execute(u"CREATE TABLE T (K int)"_s);
    {
        Transaction outer(a);
        a.execute(u"INSERT INTO T VALUES (1)"_s);
        b.execute(u"INSERT INTO T VALUES (2)"_s); // joins a's transaction, does not wait
        {
            Transaction inner(b);
            b.execute(u"INSERT INTO T VALUES (3)"_s);
            inner.rollback();
        }
        EXPECT_EQ(a.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(2));
        outer.commit();
    }
    EXPECT_EQ(b.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(2));

    // A scoped transaction rolls back unless committed.
    {
        Transaction t(a);
        a.execute(u"DELETE FROM T"_s);
    }
    EXPECT_EQ(a.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(2));
    EXPECT_EQ(a.transactionLevel(), 0);
}

TEST(Connection, AJoiningTransactionLeavesCommitAndRollbackToTheOuterOne)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int)"_s);
    auto count = [&c] { return c.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0].toInt(); };

    // Nothing open: it is a transaction of its own.
    {
        Transaction t(c, Transaction::JoinOuter);
        EXPECT_EQ(c.transactionLevel(), 1);
        c.execute(u"INSERT INTO T VALUES (1)"_s);
    }
    EXPECT_EQ(count(), 0);
    {
        Transaction t(c, Transaction::JoinOuter);
        c.execute(u"INSERT INTO T VALUES (1)"_s);
        t.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(c.transactionLevel(), 0);

    // Inside an outer transaction its commit commits nothing and leaving it
    // uncommitted rolls nothing back: the outer transaction decides both.
    for (const bool outerCommits : { false, true }) {
        Transaction outer(c);
        {
            Transaction joined(c, Transaction::JoinOuter);
            EXPECT_EQ(c.transactionLevel(), 1);
            c.execute(u"INSERT INTO T VALUES (2)"_s);
            joined.commit();
        }
        {
            Transaction joined(c, Transaction::JoinOuter);
            c.execute(u"INSERT INTO T VALUES (3)"_s);
        }
        EXPECT_EQ(c.transactionLevel(), 1);
        EXPECT_EQ(count(), 3);
        if (outerCommits)
            outer.commit();
        else
            outer.rollback();
        EXPECT_EQ(c.transactionLevel(), 0);
        EXPECT_EQ(count(), outerCommits ? 3 : 1) << "outer commits " << outerCommits;
    }
}

TEST(Connection, ATransactionEndedByClosingIsNotRolledBackAgain)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int)"_s);
    {
        Transaction t(c);
        c.execute(u"INSERT INTO T VALUES (1)"_s);
        c.close();
        EXPECT_NO_THROW(t.rollback());
    }
    {
        Transaction t(c);
        c.close();
    }
    // Neither rollback opened the connection again.
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(0));
}

TEST(Connection, AnIsolatedConnectionKeepsItsWritesThroughAnotherRollback)
{
    qntest::SqliteServer server;
    Connection work(server.connectionString());
    Connection log(server.connectionString());
    log.setIsolated(true);
    work.execute(u"CREATE TABLE SYSKD (MSG varchar(50))"_s);
    {
        Transaction t(work);
        work.execute(u"INSERT INTO SYSKD VALUES ('work')"_s);
        t.rollback();
    }
    log.execute(u"INSERT INTO SYSKD VALUES ('log')"_s);
    {
        // The log writes while the work's transaction holds the write lock: no
        // deadlock, and the line survives the rollback of the work.
        Transaction t(work);
        work.execute(u"INSERT INTO SYSKD VALUES ('work2')"_s);
        EXPECT_EQ(log.execute(u"INSERT INTO SYSKD VALUES ('log2')"_s), 1);
    }
    const Rows rows = work.select(u"SELECT MSG FROM SYSKD ORDER BY MSG"_s);
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0][0], QVariant(u"log"_s));
    EXPECT_EQ(rows.rows[1][0], QVariant(u"log2"_s));
}

// rowsWritten counts every row a statement of this connection wrote, plain or
// prepared, rolled back or not, and nothing a read or another connection did;
// dataVersion moves when another process commits, not for this one's own.
TEST(Connection, RowsWrittenAndDataVersionOnEveryPath)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K varchar(10) NOT NULL, V int, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    const qint64 start = c.rowsWritten();
    c.execute(u"INSERT INTO T (K, V) VALUES ('A', 1), ('B', 2), ('C', 3)"_s);
    EXPECT_EQ(c.rowsWritten() - start, 3);
    const auto update = c.prepare(u"UPDATE T SET V = V + 1 WHERE K <> ?"_s);
    c.execute(*update, { wideText(u"A"_s) });
    EXPECT_EQ(c.rowsWritten() - start, 5);
    c.execute(*update, { wideText(u"A"_s) }); // the prepared statement again
    EXPECT_EQ(c.rowsWritten() - start, 7);
    c.execute(u"DELETE FROM T WHERE K = 'none'"_s);
    c.select(u"SELECT * FROM T"_s);
    EXPECT_EQ(c.rowsWritten() - start, 7);
    c.beginTrans();
    c.execute(u"DELETE FROM T WHERE K = 'C'"_s);
    c.rollbackTrans();
    EXPECT_EQ(c.rowsWritten() - start, 8); // written, then rolled back: it still wrote

    const qint64 version = c.dataVersion();
    ASSERT_GE(version, 0);
    c.execute(u"UPDATE T SET V = 0"_s);
    EXPECT_EQ(c.dataVersion(), version); // its own commit
    // Another process's commit, through a connection of its own to the file.
    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s)).constData(), &other),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "UPDATE T SET V = 9 WHERE K = 'A'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const qint64 moved = c.dataVersion();
    EXPECT_NE(moved, version);
    EXPECT_EQ(c.dataVersion(), moved); // nothing since
    EXPECT_EQ(c.rowsWritten() - start, 11); // the other's row is not counted here
}

// A statement's columns are described as their table is declared when it first
// runs, also after the table was made again through the connection or by
// another process (the columns of a table are described once for all statements).
TEST(Connection, ColumnsAreDescribedAsTheirTableIsDeclaredNow)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K varchar(10) NOT NULL, V int, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    struct Described {
        QString name;
        FieldType type;
        int size;
        bool nullable;
        QString baseColumn;
    };
    const auto expectColumns = [&c](const QString &sql, const QList<Described> &expected) {
        const QList<Column> columns = c.select(sql).columns;
        ASSERT_EQ(columns.size(), expected.size()) << sql.toStdString();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Column &got = columns[i];
            const Described &want = expected[i];
            EXPECT_EQ(got.name, want.name) << sql.toStdString();
            EXPECT_EQ(got.type, want.type) << sql.toStdString() << " " << want.name.toStdString();
            EXPECT_EQ(got.size, want.size) << sql.toStdString() << " " << want.name.toStdString();
            EXPECT_EQ(got.nullable, want.nullable) << sql.toStdString() << " " << want.name.toStdString();
            EXPECT_EQ(got.baseTable, u"T"_s);
            EXPECT_EQ(got.baseColumn, want.baseColumn);
            EXPECT_EQ(got.origin, u"T."_s + want.baseColumn);
        }
    };
    expectColumns(u"SELECT K, V AS W FROM T"_s,
        { { u"K"_s, FieldType::String, 10, false, u"K"_s },
            { u"W"_s, FieldType::Integer, 0, true, u"V"_s } });
    expectColumns(u"SELECT V, K FROM T WHERE K <> 'x'"_s,
        { { u"V"_s, FieldType::Integer, 0, true, u"V"_s },
            { u"K"_s, FieldType::String, 10, false, u"K"_s } });

    c.execute(u"DROP TABLE T"_s);
    c.execute(u"CREATE TABLE T (K int, V nvarchar(4) NOT NULL)"_s);
    expectColumns(u"SELECT V, K FROM T"_s,
        { { u"V"_s, FieldType::WideString, 4, false, u"V"_s },
            { u"K"_s, FieldType::Integer, 0, true, u"K"_s } });

    // Another process makes it again, through a connection of its own to the file.
    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s)).constData(), &other),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "DROP TABLE T; CREATE TABLE T (K varchar(3) NOT NULL, V int)", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    expectColumns(u"SELECT T.K, T.V FROM T"_s,
        { { u"K"_s, FieldType::String, 3, false, u"K"_s }, { u"V"_s, FieldType::Integer, 0, true, u"V"_s } });
}

// Whether a column takes NULL, for a statement reading many columns of a table
// (its declaration read once), in or out of their declared order, for a few
// columns of a table the connection has written, and after another process
// declared the table again in another order with the opposite columns NOT NULL.
TEST(Connection, NullableColumnsAsDeclaredForWideAndNarrowReads)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    const auto declare = [](int notNullParity) -> QString {
        QStringList columns;
        for (int i = 0; i < 20; ++i)
            columns << u"C%1 int%2"_s.arg(i, 2, 10, QChar(u'0'))
                           .arg(i % 2 == notNullParity ? u" NOT NULL"_s : QString());
        const QString name = u"品名 nvarchar(10)%1"_s.arg(notNullParity == 0 ? u" NOT NULL"_s : QString());
        if (notNullParity == 0)
            columns.append(name);
        else
            columns.prepend(name);
        return u"CREATE TABLE W ("_s + columns.join(u", "_s) + u')';
    };
    const auto expectNullable = [&c](const QString &sql, int notNullParity) {
        for (const Column &column : c.select(sql).columns) {
            const bool notNull = column.baseColumn == u"品名"
                ? notNullParity == 0
                : column.baseColumn.mid(1).toInt() % 2 == notNullParity;
            EXPECT_EQ(column.nullable, !notNull)
                << sql.toStdString() << " " << column.baseColumn.toStdString();
        }
    };
    QStringList reversed;
    for (int i = 19; i >= 0; --i)
        reversed << u"C%1"_s.arg(i, 2, 10, QChar(u'0'));
    c.execute(declare(0));
    expectNullable(u"SELECT * FROM W"_s, 0);
    expectNullable(u"SELECT 品名, "_s + reversed.join(u", "_s) + u" FROM W"_s, 0);
    EXPECT_EQ(c.select(u"SELECT * FROM W"_s).columns.size(), 21);

    c.execute(u"CREATE TABLE N (C00 int NOT NULL, C01 int)"_s);
    c.execute(u"INSERT INTO N (C00, C01) VALUES (1, 2)"_s);
    expectNullable(u"SELECT C01, C00 FROM N"_s, 0);

    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s)).constData(), &other),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, QByteArray("DROP TABLE W; " + declare(1).toUtf8()).constData(), nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    // The same text as before: SQLite prepares it again and its columns are described again.
    const QList<Column> columns = c.select(u"SELECT * FROM W"_s).columns;
    ASSERT_EQ(columns.size(), 21);
    EXPECT_EQ(columns.first().name, u"品名"_s);
    EXPECT_EQ(columns.last().name, u"C19"_s);
    expectNullable(u"SELECT * FROM W"_s, 1);
    expectNullable(u"SELECT C03, C02 FROM W"_s, 1);
}

// A query kept open and run again after another process declared its table again
// with fewer columns (a wide table made narrow): the statement is prepared again
// and the query reads the new columns and their rows.
TEST(Connection, AQueryRunAgainAfterItsTableLostColumnsReadsTheNewOnes)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    QStringList columns, values;
    for (int i = 0; i < 20; ++i) {
        columns << u"C%1 int"_s.arg(i, 2, 10, QChar(u'0'));
        values << QString::number(i);
    }
    c.execute(u"CREATE TABLE W ("_s + columns.join(u", "_s) + u')');
    c.execute(u"INSERT INTO W VALUES ("_s + values.join(u", "_s) + u')');
    Query q(&c);
    q.setSQL(u"SELECT * FROM W"_s);
    for (int run = 0; run < 3; ++run) { // rows kept to be refilled in place
        q.close();
        q.open();
    }
    ASSERT_EQ(q.fieldCount(), 20);

    sqlite3 *other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s)).constData(), &other),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                  "DROP TABLE W; CREATE TABLE W (A varchar(5) NOT NULL, B int); "
                  "INSERT INTO W VALUES ('x', 7), ('y', 8)",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    q.close();
    q.open();
    ASSERT_EQ(q.fieldCount(), 2);
    QStringList read;
    for (q.first(); !q.eof(); q.next())
        read << q.fieldByName(u"A"_s).asString() + u'|' + q.fieldByName(u"B"_s).asString();
    EXPECT_EQ(read, (QStringList { u"x|7"_s, u"y|8"_s }));
    EXPECT_EQ(q.fieldByName(u"A"_s).dataType(), FieldType::String);
    EXPECT_EQ(c.select(u"SELECT * FROM W"_s).columns.size(), 2);
}

// The planner's statistics of the tables a connection's searches used: gathered
// as the connection closes (SQLite's advice), and when asked after many writes.
TEST(Connection, StatisticsAreGatheredAsTheConnectionCloses)
{
    for (const bool asked : { false, true }) {
        SCOPED_TRACE(asked ? "asked" : "on closing");
        qntest::SqliteServer server;
        const auto statistics = [&server] {
            sqlite3 *db = nullptr;
            sqlite3_open(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).toUtf8().constData(), &db);
            sqlite3_stmt *stmt = nullptr;
            int rows = 0;
            if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl='T'", -1, &stmt, nullptr)
                    == SQLITE_OK
                && sqlite3_step(stmt) == SQLITE_ROW)
                rows = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return rows;
        };
        {
            Connection c(server.connectionString());
            c.execute(u"CREATE TABLE T (N int NOT NULL PRIMARY KEY, V varchar(10))"_s);
            c.execute(u"CREATE INDEX IX_T_V ON T (V)"_s);
            Transaction load(c);
            for (int n = 1; n <= 200; ++n)
                c.execute(u"INSERT INTO T (N, V) VALUES (?, ?)"_s,
                    { { FieldType::Integer, 0, n }, { FieldType::String, 10, QString::number(n % 20) } });
            load.commit();
            EXPECT_TRUE(c.select(u"SELECT N FROM T WHERE V = '7'"_s).rows.size() == 10);
            EXPECT_EQ(statistics(), 0);
            if (asked) {
                c.refreshStatistics();
                EXPECT_GT(statistics(), 0);
            }
        }
        EXPECT_GT(statistics(), 0);
    }
}
