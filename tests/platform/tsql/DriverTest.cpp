// Statements the embedded driver carries out itself: CREATE DATABASE, BACKUP
// DATABASE and sp_databases over the folder of database files, and user
// functions through prepared statements that the driver keeps and reruns.
#include "platform/Paths.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

} // namespace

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
