// The embedded driver's waits and lost transactions as a job meets them: a wait for
// another's write lock lasts the connection's set wait, is told to the observer only
// past a few seconds (a brief lock is waited through, not given up), and observers
// nest; a transaction the database rolled back itself refuses every later statement
// until its levels are rolled back, so none of its work is committed alone.
#include "platform/db/DbTestSupport.h"
#include "support/WaitBound.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

using namespace Qt::StringLiterals;
using namespace plat::db;

namespace {

// Another connection's write transaction on the database file, held until released.
class OtherHolder {
public:
    explicit OtherHolder(const QString &xFile)
    {
        sqlite3_open(xFile.toUtf8().constData(), &m_db);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~OtherHolder()
    {
        release();
        sqlite3_close(m_db);
    }
    void release() { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

class LockWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.setConnectionString(server.connectionString());
        connection.open();
        connection.execute(u"CREATE TABLE T (ID int NOT NULL PRIMARY KEY)"_s);
    }
    QString file() const { return sqliteDatabaseFile(server.dir.path(), u"DEMO"_s); }
    qntest::SqliteServer server;
    Connection connection;
};

} // namespace

// The set wait is the wait: a write behind another's lock fails once it has passed
// (here 400 ms, not the connection's opening ten minutes), and the connection tells its limit.
TEST_F(LockWaitTest, AWriteWaitsTheSetWaitAndFailsAsBusy)
{
    connection.close();
    connection.connectionTimeout = 600;
    connection.open();
    connection.setLockWait(400);
    EXPECT_EQ(connection.lockWait(), 400);
    OtherHolder other(file());
    QElapsedTimer waited;
    waited.start();
    qntest::WaitBound bound("the set wait of 400 ms to end the write", 30, [&other] { other.release(); });
    try {
        connection.execute(u"INSERT INTO T (ID) VALUES (1)"_s);
        ADD_FAILURE() << "the write did not wait for the lock";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeCode() & 0xff, SQLITE_BUSY) << e.message().toStdString();
    }
    bound.done();
    EXPECT_GE(waited.elapsed(), 400);
}

// A brief lock (under the notice's few seconds) is waited through without the observer
// hearing of it, so a stop asked meanwhile does not give it up; a long one is told to the
// observer, which gives it up. An observer set within another's time gives the earlier
// back when it goes.
TEST_F(LockWaitTest, OnlyALongWaitIsToldAndObserversNest)
{
    connection.setLockWait(600000);
    int heardOuter = 0, heardInner = 0;
    const LockWaitObserver outer([&heardOuter](qint64) {
        ++heardOuter;
        return false;
    });
    {
        const LockWaitObserver inner([&heardInner](qint64) {
            ++heardInner;
            return false;
        });
        // Brief: released after 500 ms; the write goes through, nobody told.
        auto other = std::make_unique<OtherHolder>(file());
        std::thread releaser([&other] {
            QThread::msleep(500);
            other->release();
        });
        EXPECT_NO_THROW(connection.execute(u"INSERT INTO T (ID) VALUES (1)"_s));
        releaser.join();
        EXPECT_EQ(heardInner, 0);
        // Long: the observer hears of it past the notice and gives it up.
        OtherHolder held(file());
        qntest::WaitBound bound("the observer's answer to end the wait", 30, [&held] { held.release(); });
        EXPECT_THROW(connection.execute(u"INSERT INTO T (ID) VALUES (2)"_s), DbError);
        bound.done();
        EXPECT_EQ(heardInner, 1);
    }
    // The inner one gone, the outer one hears again.
    OtherHolder held(file());
    EXPECT_THROW(connection.execute(u"INSERT INTO T (ID) VALUES (3)"_s), DbError);
    EXPECT_EQ(heardOuter, 1);
    EXPECT_EQ(heardInner, 1);
}

// A trigger's RAISE(ROLLBACK) ends the whole transaction: the statements that follow in
// it are refused (as SQL Server refuses them in a doomed transaction) and nothing of it
// is committed, until its level is rolled back; then the connection works again.
TEST_F(LockWaitTest, AStatementAfterTheDatabaseRolledBackTheTransactionIsRefused)
{
    sqlite3 *raw = nullptr;
    sqlite3_open(file().toUtf8().constData(), &raw);
    ASSERT_EQ(
        sqlite3_exec(raw,
            "CREATE TRIGGER refuse BEFORE INSERT ON T WHEN NEW.ID=2 BEGIN SELECT RAISE(ROLLBACK,'no'); END",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    connection.close();
    connection.open();
    Transaction outer(connection);
    connection.execute(u"INSERT INTO T (ID) VALUES (1)"_s);
    EXPECT_THROW(connection.execute(u"INSERT INTO T (ID) VALUES (2)"_s), DbError);
    try {
        connection.execute(u"INSERT INTO T (ID) VALUES (3)"_s);
        ADD_FAILURE() << "a statement of the lost transaction ran";
    } catch (const DbError &e) {
        EXPECT_EQ(e.nativeCode(), 3930) << e.message().toStdString();
    }
    EXPECT_THROW(connection.select(u"SELECT COUNT(*) FROM T"_s), DbError);
    outer.rollback();
    EXPECT_EQ(connection.select(u"SELECT COUNT(*) FROM T"_s).rows.value(0).value(0).toInt(), 0);
    connection.execute(u"INSERT INTO T (ID) VALUES (3)"_s);
    EXPECT_EQ(connection.select(u"SELECT COUNT(*) FROM T"_s).rows.value(0).value(0).toInt(), 1);
}
