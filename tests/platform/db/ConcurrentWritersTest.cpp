// Writers in several processes on one embedded database wait for each other
// instead of failing with "database is locked".
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plat::db;

namespace {

const char *const kWriterFolderVar = "QN_WRITER_FOLDER";
const int kWrites = 60;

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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterFolderVar), server.dir.path());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=ConcurrentWriterChild.DISABLED_NumbersAndSaves"_s,
                u"--gtest_also_run_disabled_tests"_s });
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
