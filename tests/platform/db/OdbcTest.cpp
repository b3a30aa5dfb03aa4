// The ODBC driver against the SQLite ODBC driver (libsqliteodbc).
#include "platform/db/OdbcSession.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Runs OdbcSession against a real SQLite driver library, loaded by its path, and checks returned
// counts, rows, column descriptions, transaction levels and DbError contents. Each fixture test
// gets a fresh temporary directory and one session already opened on a database file in it. Tests
// that need a second view of the data, or other settings at opening, create further sessions on
// the same connection string; those share the file but not the transaction. The last tests put a
// translator in front of the driver, so that statements SQLite does not know still run.
const QString sqliteDriver = u"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"_s;

class Odbc : public ::testing::Test {
protected:
    // A failed assertion or an exception here fails the test before its body runs, so the bodies
    // may take the session as open.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        session.open(connectionString(), QString(), 5);
    }

    // The path is the same on every call within one test, so a second session opened with it works
    // on the same database. SQLite creates the file on first use.
    ConnectionString connectionString() const
    {
        return ConnectionString(u"DRIVER="_s + sqliteDriver + u";Database="_s + m_dir.path() + u"/odbc.db"_s);
    }

    // The caller picks the session because the answer depends on it: another connection counts
    // committed rows, the writing one its own pending rows too. The chained value(0) calls also
    // turn a missing row into 0. The table name is joined into the text since SQL cannot bind an
    // identifier.
    qint64 count(OdbcSession &s, const QString &table)
    {
        return s.select(u"SELECT COUNT(*) FROM "_s + table, {}, 5).rows.value(0).value(0).toLongLong();
    }

    // Declared before the session so that it is destroyed after it: the session lets go of the
    // database file before the directory is removed.
    QTemporaryDir m_dir;
    OdbcSession session;
};

// The size comes last here, unlike in BoundValue, so that calls with no declared size can leave it
// out and pass 0.
BoundValue param(FieldType type, const QVariant &value, int size = 0)
{
    return BoundValue { type, size, value };
}

} // namespace

// One row goes in through bound values and comes back by a select that itself binds two, so both
// directions and both statement kinds are covered. The columns' descriptions are then checked on
// the same result.
TEST_F(Odbc, BindsEveryTypeAndReadsItBackWithColumns)
{
    session.execute(u"CREATE TABLE T (ID INTEGER NOT NULL, TXT VARCHAR(20), WTXT NVARCHAR(30), "
                    u"EMPTYTXT VARCHAR(10), NONETXT VARCHAR(10), N INTEGER, BIG BIGINT, D DOUBLE, "
                    u"DT TIMESTAMP, B BLOB, LONGTXT TEXT, FLAG BIT)"_s,
        {}, 5);
    const QString chinese = u"統一發票號碼"_s;
    QString longText;
    // Each turn adds three characters, 9000 in all, and the changing digit makes a lost or
    // repeated piece show in the comparison.
    for (int i = 0; i < 3000; ++i)
        longText += u"長文"_s + QString::number(i % 10);
    QByteArray blob;
    // The bytes run through all 256 values again and again, zero included, so a blob cut at a zero
    // byte or short of its 20000 bytes would not compare equal.
    for (int i = 0; i < 20000; ++i)
        blob += char(i % 256);
    // A leap day with milliseconds: the fraction .789 has to survive both the binding and the
    // reading.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 56, 789));
    // This is 2^53 + 1; passing through a double would bring it back as 9007199254740992.
    const qint64 big = 9007199254740993LL; // not representable as a double

    // EMPTYTXT gets an empty string and NONETXT a NULL, two values that must stay apart on the way
    // back.
    const qint64 inserted = session.execute(
        u"INSERT INTO T (ID, TXT, WTXT, EMPTYTXT, NONETXT, N, BIG, D, DT, B, LONGTXT, FLAG) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        { param(FieldType::Integer, 1), param(FieldType::String, chinese, 12),
            param(FieldType::WideString, chinese), param(FieldType::String, QString(), 10),
            param(FieldType::String, nullValue(), 10), param(FieldType::Integer, -42),
            param(FieldType::LargeInt, big), param(FieldType::Float, 1234.5625),
            param(FieldType::DateTime, stamp), param(FieldType::Blob, blob), param(FieldType::Memo, longText),
            param(FieldType::Boolean, true) },
        5);
    EXPECT_EQ(inserted, 1);

    const Rows rows = session.select(u"SELECT ID, TXT, WTXT, EMPTYTXT, NONETXT, N, BIG, D, DT, B, LONGTXT "
                                     u"FROM T WHERE TXT = ? AND N = ?"_s,
        { param(FieldType::String, chinese), param(FieldType::SmallInt, -42) }, 5);
    ASSERT_EQ(rows.rows.size(), 1);
    const QVariantList &r = rows.rows[0];
    ASSERT_EQ(r.size(), 11);
    EXPECT_EQ(r[0], QVariant(qint64(1)));
    EXPECT_EQ(r[1], QVariant(chinese));
    EXPECT_EQ(r[2], QVariant(chinese));
    EXPECT_EQ(r[3], QVariant(QString()));
    // Needed beside the comparison above, because Qt treats a null and an empty string as equal:
    // this check tells the stored empty text from NULL.
    EXPECT_FALSE(isNull(r[3]));
    EXPECT_TRUE(isNull(r[4]));
    EXPECT_EQ(r[5], QVariant(qint64(-42)));
    EXPECT_EQ(r[6], QVariant(big));
    EXPECT_EQ(r[7], QVariant(1234.5625));
    EXPECT_EQ(r[8], QVariant(stamp));
    EXPECT_EQ(r[9], QVariant(blob));
    EXPECT_EQ(r[10], QVariant(longText));

    // The SQLite driver reports every column as nullable and NVARCHAR as VARCHAR.
    struct Expected {
        QString name;
        FieldType type;
        int size;
    };
    // A chosen part of the eleven columns. The size for B is taken from the result itself, so that
    // entry pins its type and origin and not a particular size.
    const Expected columns[] = {
        { u"ID"_s, FieldType::Integer, 0 },
        { u"TXT"_s, FieldType::String, 20 },
        { u"N"_s, FieldType::Integer, 0 },
        { u"BIG"_s, FieldType::LargeInt, 0 },
        { u"D"_s, FieldType::Float, 0 },
        { u"DT"_s, FieldType::DateTime, 0 },
        { u"B"_s, FieldType::Bytes, rows.columns[9].size },
    };
    ASSERT_EQ(rows.columns.size(), 11);
    for (const Expected &e : columns) {
        const auto it = std::find_if(
            rows.columns.begin(), rows.columns.end(), [&](const Column &c) { return c.name == e.name; });
        // Stops the test before the iterator is dereferenced when no column has the name.
        ASSERT_NE(it, rows.columns.end()) << "select(" << e.name.toStdString() << ")";
        EXPECT_EQ(int(it->type), int(e.type)) << "column type(" << e.name.toStdString() << ")";
        EXPECT_EQ(it->size, e.size) << "column size(" << e.name.toStdString() << ")";
        EXPECT_EQ(it->baseTable, u"T"_s) << "column baseTable(" << e.name.toStdString() << ")";
        EXPECT_EQ(it->baseColumn, e.name) << "column baseColumn(" << e.name.toStdString() << ")";
    }
    // An expression has no base table.
    const Rows expr = session.select(u"SELECT N + 1 AS NEXT FROM T"_s, {}, 5);
    ASSERT_EQ(expr.columns.size(), 1);
    EXPECT_EQ(expr.columns[0].name, u"NEXT"_s);
    EXPECT_EQ(expr.columns[0].baseTable, QString());
}

// A NULL has no value to take a type from, so each is bound with its declared type; the three rows
// then serve to check the counts that execute returns.
TEST_F(Odbc, NullsOfEveryDeclaredTypeAndRowsAffected)
{
    session.execute(u"CREATE TABLE N (K INTEGER, S VARCHAR(5), I INTEGER, L BIGINT, F DOUBLE, T TIMESTAMP, "
                    u"B BLOB, Y BIT)"_s,
        {}, 5);
    // In the order of the columns after K, since the INSERT below names no columns: K and these
    // seven fill its eight marks.
    const FieldType types[] = { FieldType::String, FieldType::Integer, FieldType::LargeInt, FieldType::Float,
        FieldType::DateTime, FieldType::Bytes, FieldType::Boolean };
    for (int k = 1; k <= 3; ++k) {
        QList<BoundValue> params { param(FieldType::Integer, k) };
        for (FieldType t : types)
            params << param(t, nullValue());
        EXPECT_EQ(session.execute(u"INSERT INTO N VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s, params, 5), 1);
    }
    const Rows rows = session.select(u"SELECT S, I, L, F, T, B, Y FROM N WHERE K = 1"_s, {}, 5);
    ASSERT_EQ(rows.rows.size(), 1);
    for (int i = 0; i < rows.rows[0].size(); ++i)
        EXPECT_TRUE(isNull(rows.rows[0][i])) << "select null(" << rows.columns[i].name.toStdString() << ")";

    // Of the keys 1 to 3, K >= 2 meets two rows. The deletes that follow tell a statement that met
    // no row (0) from one without a condition (3).
    EXPECT_EQ(session.execute(u"UPDATE N SET S = ? WHERE K >= ?"_s,
                  { param(FieldType::String, u"x"_s), param(FieldType::Integer, 2) }, 5),
        2);
    EXPECT_EQ(session.execute(u"DELETE FROM N WHERE K = 99"_s, {}, 5), 0);
    EXPECT_EQ(session.execute(u"DELETE FROM N"_s, {}, 5), 3);
}

TEST_F(Odbc, NestedTransactionsCommitOnlyAtTheOutermostLevel)
{
    session.execute(u"CREATE TABLE X (K INTEGER)"_s, {}, 5);
    // A connection of its own, so it sees what has really been committed and not the first
    // session's pending rows.
    OdbcSession observer;
    observer.open(connectionString(), QString(), 5);

    // An inner commit commits nothing; the rollback undoes every level.
    session.beginTransaction();
    session.execute(u"INSERT INTO X VALUES (1)"_s, {}, 5);
    session.beginTransaction();
    session.execute(u"INSERT INTO X VALUES (2)"_s, {}, 5);
    // Takes the level from 2 to 1 and no more; the observer's count of 0 shows that nothing
    // reached the database.
    session.commitTransaction();
    EXPECT_EQ(session.transactionLevel(), 1);
    EXPECT_EQ(count(observer, u"X"_s), 0);
    session.beginTransaction();
    // Called at level 2, it goes straight to 0 and takes back rows 1 and 2, including the one
    // whose inner level was already committed.
    session.rollbackTransaction();
    EXPECT_EQ(session.transactionLevel(), 0);
    EXPECT_EQ(count(session, u"X"_s), 0);

    // Back in autocommit: a write is visible at once.
    session.execute(u"INSERT INTO X VALUES (3)"_s, {}, 5);
    EXPECT_EQ(count(observer, u"X"_s), 1);

    session.beginTransaction();
    session.beginTransaction();
    session.execute(u"INSERT INTO X VALUES (4)"_s, {}, 5);
    session.commitTransaction();
    // The second commit matches the first begin and is the one that writes: row 4 joins row 3, so
    // the observer counts 2.
    session.commitTransaction();
    EXPECT_EQ(count(observer, u"X"_s), 2);

    try {
        session.rollbackTransaction();
        ADD_FAILURE() << "rollback without a transaction did not fail";
    } catch (const DbError &e) {
        // The number SQL Server gives for a ROLLBACK without a BEGIN TRANSACTION, so callers can
        // handle both databases alike.
        EXPECT_EQ(e.nativeCode(), 3903);
    }
}

TEST_F(Odbc, StatementErrorCarriesTheDriversMessage)
{
    try {
        session.select(u"SELECT * FROM MISSING_TABLE"_s, {}, 5);
        ADD_FAILURE() << "select from a missing table did not fail";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"no such table: MISSING_TABLE"_s)) << e.what();
        // ODBC drivers put bracketed source names before their text; the message handed on must
        // start with the text itself.
        EXPECT_FALSE(e.message().startsWith(u'[')) << e.what();
        // An SQLSTATE is five characters by the ODBC standard.
        EXPECT_EQ(e.sqlState().size(), 5) << e.what();
    }
    // The session stays usable.
    EXPECT_EQ(session.select(u"SELECT 1"_s, {}, 5).rows.size(), 1);
}

// Stands outside the fixture because no session may be open beforehand: every open here is meant
// to fail.
TEST(OdbcConnect, FailureReportsTheDriverWithoutThePassword)
{
    QTemporaryDir dir;
    // Two different points of failure: a driver library that does not exist, and a driver that
    // loads but cannot create its file in a missing directory. Both texts carry a password to look
    // for in the error.
    const QString texts[] = {
        u"DRIVER=/nonexistent/libnothing.so;Database=x;PWD=Sup3rSecret"_s,
        u"DRIVER="_s + sqliteDriver + u";Database="_s + dir.path() + u"/no/such/dir/x.db;PWD=Sup3rSecret"_s,
    };
    for (const QString &text : texts) {
        OdbcSession s;
        try {
            s.open(ConnectionString(text), QString(), 5);
            ADD_FAILURE() << "open(" << text.toStdString() << ") did not fail";
        } catch (const DbError &e) {
            EXPECT_FALSE(e.message().isEmpty()) << "open(" << text.toStdString() << ")";
            EXPECT_FALSE(e.message().contains(u"Sup3rSecret"_s))
                << "open(" << text.toStdString() << "): " << e.what();
            EXPECT_FALSE(e.sqlState().isEmpty()) << "open(" << text.toStdString() << "): " << e.what();
        }
        EXPECT_FALSE(s.isOpen());
    }
    OdbcSession s;
    try {
        s.open(ConnectionString(texts[0]), QString(), 5);
    } catch (const DbError &e) {
        // Keeping the password out must not cost the useful part: the message still names the
        // library that could not be loaded.
        EXPECT_TRUE(e.message().contains(u"libnothing.so"_s)) << e.what();
    }
}

TEST_F(Odbc, DefaultDatabaseAndTranslator)
{
    // SQLite has no USE: without the hook the open fails and leaves nothing open.
    OdbcSession strict;
    // A database name as second argument makes open send a USE statement, which SQLite rejects.
    EXPECT_THROW(strict.open(connectionString(), u"ERP"_s, 5), DbError);
    EXPECT_FALSE(strict.isOpen());

    OdbcSession tolerant;
    // Set before open, because the USE it concerns is sent during open.
    tolerant.setToleratesFailedUse(true);
    tolerant.open(connectionString(), u"ERP"_s, 5);
    EXPECT_TRUE(tolerant.isOpen());

    // The translator sees every statement, USE included.
    QStringList seen;
    OdbcSession translated;
    // The translator is installed before open so that it also gets the USE, which it swaps for a
    // harmless SELECT 1; the open then succeeds without tolerating failures. The list it fills is
    // declared before the session and so outlives it.
    translated.setStatementTranslator([&](const QString &sql) {
        seen << sql;
        return sql.startsWith(u"USE"_s) ? u"SELECT 1"_s : QString(sql).replace(u"GETDATE()"_s, u"'now'"_s);
    });
    translated.open(connectionString(), u"M]T"_s, 5);
    EXPECT_EQ(translated.select(u"SELECT GETDATE()"_s, {}, 5).rows.value(0).value(0), QVariant(u"now"_s));
    // A closing bracket inside a bracketed name is doubled, so M]T is sent as [M]]T], while
    // currentDatabase gives the plain name.
    EXPECT_EQ(seen, (QStringList { u"USE [M]]T]"_s, u"SELECT GETDATE()"_s }));
    EXPECT_EQ(translated.currentDatabase(), u"M]T"_s);
}

// The system's T-SQL through the ODBC driver, with the embedded database's
// translator in front of the SQLite ODBC driver.
TEST_F(Odbc, TsqlThroughTheAdapter)
{
    // Each statement is translated with a new context, so nothing carries over from one to the
    // next. One T-SQL statement may become several, which are joined with semicolons because the
    // hook returns a single text.
    session.setStatementTranslator([](const QString &sql) {
        plat::db::tsql::Context context;
        const plat::db::tsql::Translation t = plat::db::tsql::translate(sql, context);
        return t.statements.join(u";\n"_s);
    });
    session.execute(
        u"CREATE TABLE [COPTG] ([TG001] [char](4) NOT NULL, [TG002] [char](11) NOT NULL, [TG014] "
        u"[varchar](10) NULL, "
        u"CONSTRAINT [PK_COPTG] PRIMARY KEY CLUSTERED ([TG001], [TG002]) ON [PRIMARY]) ON [PRIMARY]"_s,
        {}, 5);
    // The INSERT without INTO and the N'' literal are T-SQL forms that SQLite's own grammar does
    // not take, here mixed with bound values.
    EXPECT_EQ(session.execute(u"INSERT COPTG (TG001, TG002, TG014) VALUES (?, ?, N'發票')"_s,
                  { param(FieldType::String, u"A01"_s), param(FieldType::String, u"0001"_s) }, 5),
        1);
    session.execute(u"INSERT COPTG (TG001, TG002, TG014) VALUES ('A01', '0002', 'Y')"_s, {}, 5);
    // Trailing blanks do not count; case does; TOP becomes LIMIT.
    const Rows rows
        = session.select(u"SELECT TOP 1 TG002 FROM COPTG WITH (NOLOCK) WHERE TG001 = ? AND TG014 <> 'y' "
                         u"ORDER BY TG002 DESC"_s,
            { param(FieldType::String, u"A01 "_s) }, 5);
    ASSERT_EQ(rows.rows.size(), 1);
    // Both rows pass if case counts, and the descending order puts 0002 first. Were case ignored,
    // 'Y' <> 'y' would drop that row and 0001 would come back. The trim allows for the blanks of a
    // char(11) column.
    EXPECT_EQ(rows.rows[0][0].toString().trimmed(), u"0002"_s);
    EXPECT_EQ(
        session.execute(u"DELETE COPTG WHERE TG002 = ?"_s, { param(FieldType::String, u"0001"_s) }, 5), 1);
}
