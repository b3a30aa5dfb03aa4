// Writers in several processes on one embedded database wait for each other
// instead of failing with "database is locked", and get their turn beside a process
// that writes transaction after transaction.
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/SqliteWaiterMarks.h"
#include "platform/db/SqliteWriterTurn.h"
#include "support/WaitBound.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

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

// One transaction of a holder writing transaction after transaction: it holds the write
// lock a while, with only an instant before the next.
void holderTransaction(Connection &c)
{
    Transaction t(c);
    c.execute(u"INSERT INTO W (WHO) VALUES ('H')"_s);
    QThread::msleep(20);
    t.commit();
}

} // namespace

// A process that writes transaction after transaction, each holding the write lock a
// while with only an instant between them, lets another process's writer in: the
// program's own (which waits with SQLite's steps of up to 100 ms, marked) and a plain
// SQLite program's (SQLite's own busy wait, no mark: a blind pause, as another process
// has the database open). The writer's rows land between the holder's, not after its
// last. The holder goes on until they all landed (the test's bound).
TEST(ConcurrentWriters, TransactionAfterTransactionLetsAWaitingWriterIn)
{
    for (const bool plain : { false, true }) {
        SCOPED_TRACE(plain ? "a plain SQLite writer" : "the driver's writer");
        qntest::SqliteServer server;
        Connection c(server.connectionString());
        c.execute(u"CREATE TABLE W (SEQ INTEGER PRIMARY KEY, WHO varchar(1))"_s);
        const WriterPauses before = writerPauses();
        QProcess writer;
        startChild(writer, kTurnFolderVar, server.dir.path(),
            plain ? u"DISABLED_PlainWriterWritesAFewRows"_s : u"DISABLED_WritesAFewRows"_s);
        ASSERT_TRUE(writer.waitForStarted(60000));
        const auto written
            = [&c] { return c.select(u"SELECT COUNT(*) FROM W WHERE WHO='W'"_s).rows[0][0].toInt(); };
        {
            qntest::WaitBound bound("the writer's rows to land while the holder wrote", 120);
            while (written() < kTurnWrites && !bound.passed())
                holderTransaction(c);
        }
        EXPECT_EQ(written(), kTurnWrites);
        {
            qntest::WaitBound bound("the writer's end", 60, [&writer] { writer.kill(); });
            writer.waitForFinished(-1);
        }
        EXPECT_EQ(writer.exitCode(), 0);
        const WriterPauses after = writerPauses();
        EXPECT_GT(plain ? after.blind - before.blind : after.marked - before.marked, 0u);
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
}

// A holder pauses only where somebody may wait on what it writes: with no other process
// holding the database it writes open it never pauses, however long it writes, a mark its
// own process left notwithstanding, and beside a process that has only another of its
// databases open (an idle program or dispatcher holding the system database) neither;
// beside a process that has the written database open (a reader, idle, which could be a
// plain SQLite writer as well) it pauses blind, a turn at a time; once that process has
// closed it, no more.
TEST(ConcurrentWriters, AHolderPausesOnlyWhereSomebodyMayWait)
{
    qntest::SqliteServer server({ u"DEMO"_s, u"DSCSYS"_s });
    Connection(server.connectionString(u"DSCSYS"_s)).execute(u"CREATE TABLE Q (N int)"_s);
    // Opened on the system database, then the company's, as a program's connection: every
    // transaction takes the system database's write lock as well, and writes nothing there.
    Connection c(server.connectionString(u"DSCSYS"_s));
    c.execute(u"USE DEMO"_s);
    c.execute(u"CREATE TABLE W (SEQ INTEGER PRIMARY KEY, WHO varchar(1))"_s);
    // Three turns of the holder's transactions, one after another.
    const auto threeTurns = [&c] {
        const WriterPauses before = writerPauses();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3 * WriterTurn::kTurnMs)
            holderTransaction(c);
        const WriterPauses after = writerPauses();
        return std::pair { after.blind - before.blind, after.marked - before.marked };
    };
    EXPECT_EQ(threeTurns(), std::pair(quint64(0), quint64(0))) << "paused with nobody else there";
    // A mark another connection of this process left (a wait that ended unseen) keeps no
    // holder paused: nobody of the process waits while it writes.
    {
        WaiterMarks left(server.dir.path());
        left.mark({ u"DEMO"_s });
        EXPECT_EQ(threeTurns(), std::pair(quint64(0), quint64(0))) << "paused for this process's own mark";
    }
    for (const QString &database : { u"DSCSYS"_s, u"DEMO"_s }) {
        SCOPED_TRACE(database.toStdString());
        const QString opened = server.dir.filePath(u"reader-open"_s),
                      stop = server.dir.filePath(u"reader-stop"_s);
        QFile::remove(opened);
        QFile::remove(stop);
        QProcess reader;
        qputenv("QN_OPEN_DATABASE", database.toUtf8()); // the child's environment is this one's
        startChild(reader, kTurnFolderVar, server.dir.path(), u"DISABLED_HoldsTheDatabaseOpen"_s);
        qunsetenv("QN_OPEN_DATABASE");
        {
            qntest::WaitBound bound("the other process's read of the database", 60);
            while (!QFile::exists(opened) && !bound.passed())
                QThread::msleep(10);
        }
        const auto [blind, marked] = threeTurns();
        if (database == u"DEMO"_s)
            EXPECT_GE(blind, 2u) << "no blind pause beside another process that has the database open";
        else
            EXPECT_EQ(blind, 0u) << "paused beside a process that has open only a database it does not write";
        EXPECT_EQ(marked, 0u);
        QFile(stop).open(QIODevice::WriteOnly);
        {
            qntest::WaitBound bound("the other process's end", 60, [&reader] { reader.kill(); });
            reader.waitForFinished(-1);
        }
    }
    EXPECT_EQ(threeTurns(), std::pair(quint64(0), quint64(0))) << "paused once the other process had gone";
}

// A plain SQLite program's writer of the test above: a few rows, each in a transaction of
// its own, with SQLite's own busy wait (long: the test bounds its own wait).
TEST(ConcurrentWriterChild, DISABLED_PlainWriterWritesAFewRows)
{
    const QString folder = qEnvironmentVariable(kTurnFolderVar);
    ASSERT_FALSE(folder.isEmpty());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(sqliteDatabaseFile(folder, u"DEMO"_s).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 3600 * 1000);
    for (int i = 0; i < kTurnWrites; ++i) {
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO W (WHO) VALUES ('W'); COMMIT", nullptr,
                      nullptr, &error),
            SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        QThread::msleep(50);
    }
    sqlite3_close(db);
}

// A process that has a database open (QN_OPEN_DATABASE), idle after one read, until told
// to stop.
TEST(ConcurrentWriterChild, DISABLED_HoldsTheDatabaseOpen)
{
    const QDir folder(qEnvironmentVariable(kTurnFolderVar));
    sqlite3 *db = nullptr;
    ASSERT_EQ(
        sqlite3_open(
            sqliteDatabaseFile(folder.path(), qEnvironmentVariable("QN_OPEN_DATABASE")).toUtf8().constData(),
            &db),
        SQLITE_OK);
    sqlite3_busy_timeout(db, 60000);
    EXPECT_EQ(sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
    QFile(folder.filePath(u"reader-open"_s)).open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(folder.filePath(u"reader-stop"_s)) && clock.elapsed() < 600000)
        QThread::msleep(10);
    sqlite3_close(db);
}

// The writer of the test above: a few rows, each in a transaction of its own, through the driver.
TEST(ConcurrentWriterChild, DISABLED_WritesAFewRows)
{
    const QString folder = qEnvironmentVariable(kTurnFolderVar);
    ASSERT_FALSE(folder.isEmpty());
    Connection c(u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=DEMO"_s);
    c.open();
    c.setLockWait(3600 * 1000); // however slow the machine: the test bounds its own wait
    for (int i = 0; i < kTurnWrites; ++i) {
        Transaction t(c);
        c.execute(u"INSERT INTO W (WHO) VALUES ('W')"_s);
        t.commit();
        QThread::msleep(50);
    }
}

namespace {

const char *const kPairFolderVar = "QN_PAIR_WRITER_FOLDER";
// Each writer's transaction holds the write lock this long: some fifty to a turn.
const int kPairHoldMs = 10;

} // namespace

// Two writers of this program with the same work, transaction after transaction, side by
// side for a few turns: each gets in by turns, so their commits stay within 2:1 (each
// one's longest wait is printed). A turn counts only from when the lock was
// taken: a writer that waited for the other's turn gets a whole turn of its own, not one
// commit before its pause.
TEST(ConcurrentWriters, TwoWritersOfThisProgramTakeTurns)
{
    qntest::SqliteServer server;
    {
        Connection c(server.connectionString());
        c.execute(u"CREATE TABLE W (SEQ INTEGER PRIMARY KEY, WHO int)"_s);
    }
    const QDir folder(server.dir.path());
    QProcess writers[2];
    for (int who = 0; who < 2; ++who) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kPairFolderVar), folder.path());
        env.insert(u"QN_PAIR_WRITER"_s, QString::number(who));
        writers[who].setProcessEnvironment(env);
        writers[who].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[who].start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=ConcurrentWriterChild.DISABLED_WritesTransactionAfterTransaction"_s,
                u"--gtest_also_run_disabled_tests"_s });
    }
    const auto killAll = [&writers] {
        for (QProcess &writer : writers)
            writer.kill();
    };
    {
        qntest::WaitBound bound("both writers' first read", 60, killAll);
        while (!(QFile::exists(folder.filePath(u"ready-0"_s)) && QFile::exists(folder.filePath(u"ready-1"_s)))
            && !bound.passed())
            QThread::msleep(10);
    }
    QFile(folder.filePath(u"go"_s)).open(QIODevice::WriteOnly);
    // Some five turns each (a turn being some fifty of a writer's commits): long enough
    // that a turn more for one of them stays well within 2:1.
    QThread::msleep(10 * WriterTurn::kTurnMs);
    QFile(folder.filePath(u"stop"_s)).open(QIODevice::WriteOnly);
    {
        qntest::WaitBound bound("both writers' end", 60, killAll);
        for (QProcess &writer : writers)
            writer.waitForFinished(-1);
    }
    qint64 commits[2] {}, longestWait[2] {};
    for (int who = 0; who < 2; ++who) {
        EXPECT_EQ(writers[who].exitCode(), 0);
        QFile said(folder.filePath(u"said-"_s + QString::number(who)));
        ASSERT_TRUE(said.open(QIODevice::ReadOnly));
        const QList<QByteArray> figures = said.readAll().trimmed().split(' ');
        ASSERT_EQ(figures.size(), 2);
        commits[who] = figures[0].toLongLong();
        longestWait[who] = figures[1].toLongLong();
    }
    SCOPED_TRACE(::testing::Message()
        << "commits " << commits[0] << " and " << commits[1] << ", longest waits " << longestWait[0]
        << " and " << longestWait[1] << " ms");
    ASSERT_GT(std::min(commits[0], commits[1]), 0);
    EXPECT_LE(std::max(commits[0], commits[1]), 2 * std::min(commits[0], commits[1]));
    // The wait itself is the machine's: printed here, bounded by the size benchmark's
    // measure of another writer's longest wait, not by this test.
    std::printf("two writers: commits %lld and %lld, longest waits %lld and %lld ms\n",
        static_cast<long long>(commits[0]), static_cast<long long>(commits[1]),
        static_cast<long long>(longestWait[0]), static_cast<long long>(longestWait[1]));
}

// A writer of the test above: once told to go, a transaction after another, each holding
// the write lock a while, until told to stop; then "<commits> <longest wait ms>" (a
// transaction's wait for the write lock) in its file.
TEST(ConcurrentWriterChild, DISABLED_WritesTransactionAfterTransaction)
{
    const QDir folder(qEnvironmentVariable(kPairFolderVar));
    const QString who = qEnvironmentVariable("QN_PAIR_WRITER");
    ASSERT_FALSE(folder.path().isEmpty());
    Connection c(u"Provider=SQLite;Data Source="_s + folder.path() + u";Initial Catalog=DEMO"_s);
    c.open();
    c.setLockWait(3600 * 1000); // however slow the machine: the test bounds its own wait
    c.select(u"SELECT COUNT(*) FROM W"_s);
    QFile(folder.filePath(u"ready-"_s + who)).open(QIODevice::WriteOnly);
    QElapsedTimer bound;
    bound.start();
    while (!QFile::exists(folder.filePath(u"go"_s)) && bound.elapsed() < 600000)
        QThread::msleep(2);
    qint64 commits = 0, longest = 0;
    QElapsedTimer waited;
    while (!QFile::exists(folder.filePath(u"stop"_s)) && bound.elapsed() < 600000) {
        waited.start();
        Transaction t(c);
        longest = std::max(longest, waited.elapsed());
        c.execute(u"INSERT INTO W (WHO) VALUES ("_s + who + u')');
        QThread::msleep(kPairHoldMs);
        t.commit();
        ++commits;
    }
    QFile said(folder.filePath(u"said-"_s + who));
    ASSERT_TRUE(said.open(QIODevice::WriteOnly));
    said.write(QByteArray::number(commits) + ' ' + QByteArray::number(longest));
}
