// Writers in several processes on one embedded database wait for each other
// instead of failing with "database is locked", and get their turn beside a process
// that writes transaction after transaction.
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plat::db;

namespace {

const char *const kWriterFolderVar = "QN_WRITER_FOLDER";
const int kWrites = 60;

// This executable again, running only the disabled child test named, with the
// server's folder in the environment variable given.
void startChild(QProcess &xChild, const char *xFolderVar, const QString &xFolder, const QString &xTest)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(xFolderVar), xFolder);
    xChild.setProcessEnvironment(env);
    xChild.setProcessChannelMode(QProcess::ForwardedChannels);
    xChild.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=ConcurrentWriterChild."_s + xTest, u"--gtest_also_run_disabled_tests"_s });
}

} // namespace

TEST(ConcurrentWriters, EachTransactionReadsThenWritesAndNoneFails)
{
    qntest::SqliteServer server;
    {
        Connection c(server.connectionString());
        c.execute(u"CREATE TABLE DOC (NO int NOT NULL PRIMARY KEY, BY_PID int)"_s);
    }
    QList<QProcess *> writers;
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess;
        startChild(*p, kWriterFolderVar, server.dir.path(), u"DISABLED_NumbersAndSaves"_s);
        writers.append(p);
    }
    for (QProcess *p : writers) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }
    Connection c(server.connectionString());
    const Rows rows = c.select(u"SELECT COUNT(*), MAX(NO) FROM DOC"_s);
    EXPECT_EQ(rows.rows[0][0].toInt(), 4 * kWrites);
    EXPECT_EQ(rows.rows[0][1].toInt(), 4 * kWrites);
}

// One writer of the test above: draws the next number and saves it, each in one transaction.
TEST(ConcurrentWriterChild, DISABLED_NumbersAndSaves)
{
    const QString folder = qEnvironmentVariable(kWriterFolderVar);
    ASSERT_FALSE(folder.isEmpty());
    Connection c(u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=DEMO"_s);
    c.open();
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
        try {
            Transaction t(c);
            const int next = c.select(u"SELECT ISNULL(MAX(NO),0)+1 FROM DOC"_s).rows[0][0].toInt();
            c.execute(u"INSERT INTO DOC (NO, BY_PID) VALUES ("_s + QString::number(next) + u','
                + QString::number(QCoreApplication::applicationPid()) + u')');
            t.commit();
        } catch (const std::exception &e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(failures, 0);
}

namespace {

const char *const kTurnFolderVar = "QN_TURN_WRITER_FOLDER";
const int kTurnWrites = 3;

} // namespace

// A process that writes transaction after transaction, each holding the write lock a
// while with only an instant between them, lets another process's writer in (which
// waits with SQLite's steps of up to 100 ms): the writer's rows land between the
// holder's, not after its last. The holder goes on until they all landed (20 s at most).
TEST(ConcurrentWriters, TransactionAfterTransactionLetsAWaitingWriterIn)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE W (SEQ INTEGER PRIMARY KEY, WHO varchar(1))"_s);
    QProcess writer;
    startChild(writer, kTurnFolderVar, server.dir.path(), u"DISABLED_WritesAFewRows"_s);
    ASSERT_TRUE(writer.waitForStarted(10000));
    const auto written
        = [&c] { return c.select(u"SELECT COUNT(*) FROM W WHERE WHO='W'"_s).rows[0][0].toInt(); };
    QElapsedTimer clock;
    clock.start();
    while (written() < kTurnWrites && clock.elapsed() < 20000) {
        Transaction t(c);
        c.execute(u"INSERT INTO W (WHO) VALUES ('H')"_s);
        QThread::msleep(20);
        t.commit();
    }
    EXPECT_EQ(written(), kTurnWrites) << "the writer's rows did not land while the holder wrote";
    EXPECT_TRUE(writer.waitForFinished(20000)) << "the writer did not end";
    EXPECT_EQ(writer.exitCode(), 0);
    // Each of the writer's rows stands between two of the holder's.
    const Rows around = c.select(u"SELECT (SELECT COUNT(*) FROM W H WHERE H.WHO='H' AND H.SEQ<X.SEQ), "
                                 u"(SELECT COUNT(*) FROM W H WHERE H.WHO='H' AND H.SEQ>X.SEQ) FROM W X "
                                 u"WHERE X.WHO='W'"_s);
    ASSERT_EQ(around.rows.size(), kTurnWrites);
    for (const auto &row : around.rows) {
        EXPECT_GT(row[0].toInt(), 0);
        EXPECT_GT(row[1].toInt(), 0);
    }
}

// The writer of the test above: a few rows, each in a transaction of its own, through the driver.
TEST(ConcurrentWriterChild, DISABLED_WritesAFewRows)
{
    const QString folder = qEnvironmentVariable(kTurnFolderVar);
    ASSERT_FALSE(folder.isEmpty());
    Connection c(u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=DEMO"_s);
    c.open();
    for (int i = 0; i < kTurnWrites; ++i) {
        Transaction t(c);
        c.execute(u"INSERT INTO W (WHO) VALUES ('W')"_s);
        t.commit();
        QThread::msleep(50);
    }
}
