#include "platform/db/Connection.h"
#include "platform/db/SqliteSession.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat::db;

namespace {
QString fullDiskConnection(const QString &folder)
{
    return u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=DEMO"_s;
}
} // namespace

// A commit on a full disk fails with the database's text; the session's bookkeeping
// follows what the database holds, it closes without aborting, and once there is
// room again a commit goes through.
TEST(FullDisk, FailedCommitsRaiseAndTheSessionStaysUsable)
{
    qntest::SmallFileSystem disk(1024);
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    createSqliteDatabase(disk.path(), u"DEMO"_s);
    const QString rows(2000, u'x');
    {
        Connection c(fullDiskConnection(disk.path()));
        c.execute(u"CREATE TABLE T (K int, V nvarchar(2000))"_s);
        disk.fill();
        for (int i = 0; i < 3; ++i) {
            Transaction t(c);
            try {
                for (int k = 0; k < 50; ++k)
                    c.execute(u"INSERT INTO T VALUES (?, ?)"_s,
                        { { FieldType::Integer, 0, k }, { FieldType::WideString, 2000, rows } });
                t.commit();
                ADD_FAILURE() << "a commit on a full disk went through";
            } catch (const DbError &e) {
                EXPECT_FALSE(e.message().isEmpty());
            }
        }
        EXPECT_EQ(c.transactionLevel(), 0);
        EXPECT_EQ(c.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(0));
        // A failed commit that leaves the session inside a transaction is closed too.
        c.beginTrans();
        EXPECT_THROW(
            {
                for (int k = 0; k < 50; ++k)
                    c.execute(u"INSERT INTO T VALUES (?, ?)"_s,
                        { { FieldType::Integer, 0, k }, { FieldType::WideString, 2000, rows } });
                c.commitTrans();
            },
            DbError);
        c.close();
    }
    disk.makeRoom();
    Connection c(fullDiskConnection(disk.path()));
    {
        Transaction t(c);
        c.execute(u"INSERT INTO T VALUES (1, 'a')"_s);
        t.commit();
    }
    EXPECT_EQ(c.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0], QVariant(1));
}
