// Statements the embedded driver carries out itself: CREATE DATABASE, BACKUP
// DATABASE and sp_databases over the folder of database files, and user
// functions through prepared statements that the driver keeps and reruns.
#include "platform/Paths.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace plat::db;

namespace {

BoundValue stringText(const QString &value)
{
    return BoundValue { FieldType::String, int(value.size()), value };
}

QStringList firstColumn(const Rows &rows)
{
    QStringList out;
    for (const QVariantList &row : rows.rows)
        out << row.value(0).toString();
    return out;
}

// Every allocation by new of this executable (the libraries' too), counted.
std::atomic<qint64> likeTestNews { 0 };

} // namespace

__attribute__((visibility("default"))) void *operator new(std::size_t xSize)
{
    ++likeTestNews;
    if (void *p = std::malloc(xSize ? xSize : 1))
        return p;
    throw std::bad_alloc();
}

__attribute__((visibility("default"))) void operator delete(void *xPointer) noexcept
{
    std::free(xPointer);
}

__attribute__((visibility("default"))) void operator delete(void *xPointer, std::size_t) noexcept
{
    std::free(xPointer);
}

TEST(TsqlDriver, CreateDatabaseMakesAFileThatSpDatabasesLists)
{
    qntest::SqliteServer server({ u"SYS"_s });
    Connection c(server.connectionString(u"SYS"_s));
    c.execute(u"CREATE DATABASE Demo2"_s);
    EXPECT_TRUE(QFileInfo::exists(sqliteDatabaseFile(server.dir.path(), u"DEMO2"_s)));
    try {
        c.execute(u"CREATE DATABASE DEMO2"_s);
        FAIL() << "a second CREATE DATABASE succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(1801, e.nativeCode()) << e.message().toStdString();
    }
    // a name is a file of the folder, never a path
    for (const QString &name : { u"[../X]"_s, u"[a/b]"_s, u"[C:X]"_s })
        EXPECT_THROW(c.execute(u"CREATE DATABASE "_s + name), DbError)
            << "CREATE DATABASE " << name.toStdString();
    EXPECT_THROW(c.execute(u"SELECT * FROM [../SYS]..T"_s), DbError);
    const Rows rows = c.select(u" exec sp_databases "_s);
    ASSERT_EQ(3, rows.columns.size());
    EXPECT_EQ(u"DATABASE_NAME"_s, rows.columns[0].name);
    EXPECT_EQ((QStringList { u"DEMO2"_s, u"SYS"_s }), firstColumn(rows));
    c.execute(u"CREATE TABLE DEMO2..T (A int NULL)"_s);
    EXPECT_EQ(QStringList { u"T"_s },
        firstColumn(c.select(u"SELECT TABLE_NAME FROM Demo2.INFORMATION_SCHEMA.TABLES"_s)));
}

TEST(TsqlDriver, BackupCopiesTheDatabaseToTheMappedServerPath)
{
    qntest::SqliteServer server({ u"DEMO"_s });
    QTemporaryDir drives;
    plat::paths::setDrivesRoot(drives.path());
    ASSERT_TRUE(QDir(drives.path()).mkpath(u"D/QN_BACKUP"_s));
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE CMSMA (MA001 varchar(1) NULL)"_s);
    c.execute(u"INSERT CMSMA (MA001) VALUES ('5')"_s);

    const QString statement
        = u" BACKUP DATABASE ?  TO DISK = ? WITH NOINIT, NOUNLOAD, NOSKIP, STATS = 10, NOFORMAT  "
          u",NOREWIND, COMPRESSION"_s;
    c.execute(statement, { stringText(u"DEMO"_s), stringText(u"D:\\QN_BACKUP\\DEMO_20250301_0905.BAK"_s) });
    const QString file = drives.path() + u"/D/QN_BACKUP/DEMO_20250301_0905.BAK"_s;
    ASSERT_TRUE(QFileInfo::exists(file));
    sqlite3 *db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT MA001 FROM CMSMA", -1, &st, nullptr));
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(st));
    EXPECT_EQ(std::string("5"), reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);

    // a folder that does not exist on the server's host fails, as on SQL Server
    EXPECT_THROW(
        c.execute(statement, { stringText(u"DEMO"_s), stringText(u"D:\\NOWHERE\\X.BAK"_s) }), DbError);
    try {
        c.execute(u" BACKUP DATABASE DEMO FILEGROUP = 'PRIMARY' TO DISK = 'D:\\QN_BACKUP\\X.BAK'"_s);
        FAIL() << "a file group backup succeeded";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(u"FILEGROUP"_s)) << e.message().toStdString();
    }
    plat::paths::setDrivesRoot(QString());
}

// The driver keeps prepared statements and reruns them; a function replaced
// or dropped in between is seen at once, and a rolled back one is gone.
TEST(TsqlDriver, UserFunctionsFollowTheSchemaAcrossCachedStatements)
{
    qntest::SqliteServer server({ u"DEMO"_s });
    Connection c(server.connectionString());
    const QString call = u"SELECT dbo.MyTime(?)"_s;
    c.execute(u"CREATE FUNCTION MyTime (@xTime char(4)) RETURNS varchar(5) AS BEGIN RETURN "
              u"substring(@xTime,1,2)+':'+substring(@xTime,3,2) END"_s);
    EXPECT_EQ(QStringList { u"13:45"_s }, firstColumn(c.select(call, { stringText(u"1345"_s) })));
    EXPECT_EQ(QStringList { u"09:05"_s }, firstColumn(c.select(call, { stringText(u"0905"_s) })));
    c.execute(u"drop function [dbo].[MyTime] "_s);
    c.execute(u"CREATE FUNCTION MyTime (@xTime char(4)) RETURNS varchar(5) AS BEGIN RETURN "
              u"substring(@xTime,1,2)+'.'+substring(@xTime,3,2) END"_s);
    EXPECT_EQ(QStringList { u"09.05"_s }, firstColumn(c.select(call, { stringText(u"0905"_s) })));

    c.beginTrans();
    c.execute(u"drop function [dbo].[MyTime] "_s);
    EXPECT_THROW(c.select(call, { stringText(u"0905"_s) }), DbError);
    c.rollbackTrans();
    EXPECT_EQ(QStringList { u"09.05"_s }, firstColumn(c.select(call, { stringText(u"0905"_s) })));
}

// LIKE by T-SQL's rules, a constant pattern against each row and a pattern that
// changes with the row: anchors, overlaps, trailing blanks, escapes, classes of
// one character, texts of several bytes a character, numbers.
TEST(TsqlDriver, LikeKeepsTsqlsRulesWhetherThePatternIsConstantOrNot)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE L (N int NOT NULL, V nvarchar(20) NULL, P nvarchar(20) NULL)"_s);
    struct Case {
        const char *value, *pattern;
        bool matches;
    } cases[] = {
        { "abc", "abc", true },
        { "abc", "ab", false },
        { "abc  ", "abc", true },
        { "abc", "abc ", false },
        { "", "", true },
        { "  ", "", true },
        { "x", "", false },
        { "", "%", true },
        { "abc", "%", true },
        { "a", "a%a", false },
        { "aa", "a%a", true },
        { "aXa", "a%a", true },
        { "abcb", "a%b", true },
        { "abc", "%b%", true },
        { "abc", "%d%", false },
        { "abc", "ABC", false },
        { "ab ", "%b", true },
        { "ab c", "%b", false },
        { "xaybz", "%a%b%", true },
        { "xbyaz", "%a%b%", false },
        { "a%b", "a[%]b", true },
        { "aXb", "a[%]b", false },
        { "a_b", "%[_]%", true },
        { "ab", "%[_]%", false },
        { "abc", "a_c", true },
        { "ac", "a_c", false },
        { "b", "[a-c]", true },
        { "d", "[^a-c]", true },
        { "統一發票", "%發票", true },
        { "統一發票", "統一_票", true },
        { "統一發票", "%發%一%", false },
        { "銷貨單 ", "%貨單", true },
    };
    int n = 0;
    for (const Case &k : cases)
        c.execute(u"INSERT INTO L (N, V, P) VALUES (?, ?, ?)"_s,
            { { FieldType::Integer, 0, ++n }, stringText(QString::fromUtf8(k.value)),
                stringText(QString::fromUtf8(k.pattern)) });
    // Each case's pattern as a column (another each row) and as a parameter (the statement's one).
    const Rows byColumn = c.select(u"SELECT CASE WHEN V LIKE P THEN 1 ELSE 0 END FROM L ORDER BY N"_s);
    n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.value) + " LIKE " + k.pattern);
        EXPECT_EQ(byColumn.rows.value(n++).value(0).toInt(), k.matches ? 1 : 0);
        const Rows constant = c.select(u"SELECT COUNT(*) FROM L WHERE V LIKE ? AND V = ?"_s,
            { stringText(QString::fromUtf8(k.pattern)), stringText(QString::fromUtf8(k.value)) });
        EXPECT_EQ(constant.rows.value(0).value(0).toInt() > 0, k.matches);
    }
    // An escape character, a number as the value, NULLs.
    const Rows more = c.select(u"SELECT CASE WHEN 'a%c' LIKE 'a!%c' ESCAPE '!' THEN 1 ELSE 0 END, "
                               u"CASE WHEN 'abc' LIKE 'a!%c' ESCAPE '!' THEN 1 ELSE 0 END, "
                               u"CASE WHEN 12.5 LIKE '%2.5' THEN 1 ELSE 0 END, "
                               u"CASE WHEN 125 LIKE '12%' THEN 1 ELSE 0 END, "
                               u"CASE WHEN NULL LIKE '%' THEN 1 ELSE 0 END"_s);
    EXPECT_EQ(firstColumn(more).size(), 1);
    QStringList got;
    for (const QVariant &v : more.rows.value(0))
        got << v.toString();
    EXPECT_EQ(got, (QStringList { u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"0"_s }));
}

// A search's pattern is compiled once a statement, not once a row: over many rows
// the translation's LIKE finds SQLite's own rows and makes one compiled pattern
// (its only allocation by new). Its speed against SQLite's own: bench_query, BM_Like.
TEST(TsqlDriver, LikeOverManyRowsCompilesItsPatternOnce)
{
    constexpr int kRows = 20000;
    qntest::SqliteServer server;
    {
        Connection c(server.connectionString());
        c.execute(u"CREATE TABLE S (V nvarchar(40) NULL)"_s);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).toUtf8().constData(), &db), SQLITE_OK);
    const auto closed = qScopeGuard([db] { sqlite3_close(db); });
    plat::db::tsql::registerFunctions(db, server.dir.path());
    const QByteArray rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<"
        + QByteArray::number(kRows) + ") INSERT INTO S SELECT printf('SLIP-%08d 客戶%d', i, i % 997) FROM n";
    ASSERT_EQ(sqlite3_exec(db, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The count of the statement's one row, and the news made while it ran.
    const auto counted = [db](const QByteArray &sql, qint64 *news) {
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        const qint64 before = likeTestNews.load();
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const int count = sqlite3_column_int(stmt, 0);
        *news = likeTestNews.load() - before;
        sqlite3_finalize(stmt);
        return count;
    };
    const struct {
        const char *pattern;
        bool found;
    } cases[] = {
        { "%0012%", true }, // a text between %s
        { "%[_]%", false }, // a class of one character is that character (SQLite's own: "[", any, "]")
        { "%客戶99_%", true }, // not a plain text: 客戶990..996
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        const QByteArray p(c.pattern);
        qint64 ownNews = 0, news = 0;
        const int own = counted("SELECT COUNT(*) FROM S WHERE V LIKE '" + p + "'", &ownNews);
        const int ours = counted("SELECT COUNT(*) FROM S WHERE qn_like(V, '" + p + "')", &news);
        EXPECT_EQ(ours, own);
        EXPECT_EQ(ours > 0, c.found) << ours;
        EXPECT_LE(news, 2) << "news over " << kRows << " rows";
    }
}
