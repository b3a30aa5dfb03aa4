/*
 * Gives the tests readable failure output, file and message helpers, and waits for helper
 * processes, and puts a database under competition from other runs, connections and processes. For
 * the last, the test executable starts itself again with variables in its environment; the child
 * finds them in runOtherWriterIfAsked and becomes a writer or a lock holder instead of running
 * tests. Parent and child agree on their steps by lines on standard output ("ready", "held", the
 * commit count), and the child is ended by a stop file or by closing its standard input.
 */
#include "support/TestSupport.h"
#include "support/OtherWriter.h"
#include "support/WaitBound.h"

#include "jobs/BatchJob.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/DocumentLock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpSocket>
#include <QThread>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// GoogleTest finds PrintTo through the argument's type, so these overloads have to lie in the
// namespace of the Qt types.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toUtf8().constData() << '"';
}

void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "QByteArray(" << value.toHex(' ').constData() << ")";
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    // The temporary QDebug ends with this statement, so its output is complete in the text before
    // the next line uses it.
    QDebug(&text).nospace() << value;
    *os << text.toUtf8().constData();
}

void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral("|")).toUtf8().constData() << ']';
}
QT_END_NAMESPACE

namespace qntest {
QString sourcePath(const QString &relative)
{
    // The environment variable takes precedence over the path compiled in.
    QString root = qEnvironmentVariable("QN_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(QN_SOURCE_DIR_FALLBACK);
    return root + u'/' + relative;
}
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString fileText(const QString &path)
{
    return QString::fromUtf8(fileBytes(path));
}
// Gives the temporary name another process would use for the path, by swapping this process's
// number at the end. For process 123 the suffix ".123.tmp" is cut off and, for pid 456, ".456.tmp"
// put in its place; this holds as long as temporaryNameBeside ends its names that way.
QString temporaryOfWriter(const QString &path, qint64 pid)
{
    const QString own = u'.' + QString::number(::getpid()) + u".tmp"_s;
    return plat::temporaryNameBeside(path).chopped(own.size()) + u'.' + QString::number(pid) + u".tmp"_s;
}

int fileMode(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100600 becomes 0600.
    return int(info.st_mode & 07777);
}
// The mask belongs to the whole process, so files made by other threads during the scope get it
// too.
ScopedUmask::ScopedUmask(int mask) : m_saved(int(::umask(mode_t(mask)))) { }
ScopedUmask::~ScopedUmask()
{
    ::umask(mode_t(m_saved));
}
// False when the field's setText aborts the entry; other exceptions pass on to the caller.
bool putText(TDataSet &xData, const QString &xField, const QString &xValue)
{
    try {
        xData.fieldByName(xField).setText(xValue);
        return true;
    } catch (const plat::Abort &) {
        return false;
    }
}

QStringList takeShownTexts(plat::HeadlessMessageService &xMessages)
{
    QStringList texts;
    for (const plat::RecordedMessage &m : xMessages.recorded())
        texts << m.request.text;
    // Cleared so that the next call returns just the messages shown since this one.
    xMessages.clear();
    return texts;
}

namespace {

// False with the reason when the helper did not start or has ended.
bool helperAlive(QProcess &xProcess, QString *xError, int xLimitMs)
{
    if (xProcess.state() == QProcess::Starting && !xProcess.waitForStarted(xLimitMs)) {
        if (xError)
            *xError = u"the helper did not start: "_s + xProcess.errorString();
        return false;
    }
    if (xProcess.state() != QProcess::NotRunning)
        return true;
    // This read takes the error output out of the process, so a caller that reads it afterwards
    // gets only what came later.
    if (xError)
        *xError = u"the helper ended: "_s + QString::fromLocal8Bit(xProcess.readAllStandardError());
    return false;
}

} // namespace

// Waits for a complete line, not merely for some output. The limit counts from the call, and later
// output stays in the process for the caller to read.
QByteArray helperFirstLine(QProcess &xProcess, QString *xError, int xLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!xProcess.canReadLine()) {
        // A helper may print its line and end at once, so the line is looked for once more before
        // giving up.
        if (!helperAlive(xProcess, xError, xLimitMs))
            return xProcess.canReadLine() ? xProcess.readLine().trimmed() : QByteArray();
        const qint64 left = xLimitMs - timer.elapsed();
        if (left <= 0) {
            if (xError)
                *xError = u"the helper printed no line within "_s + QString::number(xLimitMs) + u" ms"_s;
            return QByteArray();
        }
        // Waits in steps of a second at most, so that the state of the helper is looked at again
        // in between; with 400 ms left it waits just those.
        xProcess.waitForReadyRead(int(std::min<qint64>(left, 1000)));
    }
    return xProcess.readLine().trimmed();
}

QString pythonProgram()
{
    const QString system = u"/usr/bin/python3"_s;
    return QFile::exists(system) ? system : u"python3"_s;
}

// Tries to connect until the helper accepts. The connection that succeeds is dropped on return, so
// the helper sees a client that sends nothing.
bool helperListens(QProcess &xProcess, quint16 xPort, QString *xError, int xLimitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (helperAlive(xProcess, xError, xLimitMs)) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, xPort);
        if (socket.waitForConnected(200))
            return true;
        // Checked after the attempt, so a running helper gets at least one try even with a limit
        // of 0.
        if (timer.elapsed() >= xLimitMs) {
            if (xError)
                *xError
                    = u"the helper accepts no connection within "_s + QString::number(xLimitMs) + u" ms"_s;
            return false;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace qntest

// ----- another process's writer

namespace qntest {

namespace {
// Set by the parent and read by the child; a database variable with a value is what turns the
// child into a helper.
const char *const kWriterDatabase = "QN_OTHER_WRITER_DB";
const char *const kWriterSql = "QN_OTHER_WRITER_SQL";
const char *const kWriterStop = "QN_OTHER_WRITER_STOP";
const char *const kWriterInterval = "QN_OTHER_WRITER_MS";
const char *const kWriterDriver = "QN_OTHER_WRITER_DRIVER";
const char *const kLockHolderDatabase = "QN_LOCK_HOLDER_DB";
// The holder lets go by itself past this (ms), should the test not tell it.
constexpr int kLockHolderMostMs = 120000;

// In the lock holder's child: BEGIN IMMEDIATE, "held", then the lock kept until the
// standard input ends (or a line comes).
int holdLockUntilTold(const QByteArray &xFile)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(xFile.constData(), &db) != SQLITE_OK)
        return 2;
    // Lets BEGIN IMMEDIATE wait for a lock that someone else holds instead of failing at once.
    sqlite3_busy_timeout(db, kLockHolderMostMs);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "lock holder: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 3;
    }
    std::printf("held\n");
    // Output to a pipe is buffered in blocks; without the flush the parent would go on waiting for
    // the line.
    std::fflush(stdout);
    // The poll also returns when the other end of the pipe is closed, so the lock goes even if the
    // parent dies without a word.
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    ::poll(&input, 1, kLockHolderMostMs);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
// The driver writer's wait for the work's lock: past any run a test bounds.
constexpr int kWriterLockWaitMs = 3600 * 1000;
} // namespace

// Takes the lock itself in place of the other run and executes the job against it on the same
// thread; the idle callback is the one place where the waiting can be watched and ended.
bool waitsForTurn(BatchJob &xJob, const QString &xName, const QString &xFirst, const QString &xLast)
{
    const auto month = [](const QString &xStored) {
        const qint64 n = xStored.toLongLong();
        // Numbers the months without gaps, so that a span across a year's end holds the right
        // ones: 202512 becomes 24311 and 202601 becomes 24312.
        return n / 100 * 12 + n % 100 - 1;
    };
    const QString database = xJob.FDBName.isEmpty() ? xJob.BatchConnect.currentDatabase() : xJob.FDBName;
    auto held = plat::db::DocumentLock::tryAcquireSpan(
        xJob.BatchConnect, database, u"run "_s + xName, month(xFirst), month(xLast));
    EXPECT_TRUE(held);
    const auto idle = xJob.OnIdle;
    // Past the bound the run is stopped, and a stop that does not end the wait frees the months.
    WaitBound bound("the line of the other run's months and the stop ending the wait", 15);
    // The callback refers to locals of this function, so the job's own one is put back before
    // returning.
    xJob.OnIdle = [&xJob, &bound, &held] {
        if (xJob.resultText().contains(u"等待其結束後再執行"_s) || bound.passed())
            xJob.RequestStop();
        if (bound.passed())
            held.reset();
    };
    const bool ran = xJob.Execute();
    bound.done();
    xJob.OnIdle = idle;
    const QString text = xJob.resultText();
    // All four must hold: the run failed, it committed nothing, it named the other run, and it
    // reported being stopped.
    return !ran && xJob.FCommits == 0 && text.contains(u"另一個 "_s + xName + u" 正在執行同期間"_s)
        && text.contains(u"使用者中斷執行!"_s);
}

HeldWriteLock::HeldWriteLock(const QString &xDatabaseFile)
{
    sqlite3_open(xDatabaseFile.toUtf8().constData(), &m_db);
}

HeldWriteLock::~HeldWriteLock()
{
    release();
    sqlite3_close(m_db);
}

ScopedLockWait::ScopedLockWait(plat::db::Connection &xConnection, int xMs) : m_connection(xConnection)
{
    m_connection.setLockWait(xMs);
}

ScopedLockWait::~ScopedLockWait()
{
    // Goes back to the connection's timeout, turned from seconds into milliseconds, and not to the
    // wait set before. An inner scope therefore also ends the wait of an outer one.
    m_connection.setLockWait(m_connection.connectionTimeout * 1000);
}

// No busy timeout is set on this connection, so a database locked by someone else gives false at
// once. A second call while holding is true without a nested BEGIN.
bool HeldWriteLock::hold()
{
    if (!m_held)
        m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    return m_held;
}

void HeldWriteLock::release()
{
    // The flag is cleared in the same step, so a second release, such as the destructor's, does
    // nothing.
    if (std::exchange(m_held, false))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

OtherProcessLock::~OtherProcessLock()
{
    release();
}

// Returns once the child reports its lock, which makes it certain that statements run afterwards
// meet it.
bool OtherProcessLock::hold()
{
    if (held())
        return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLockHolderDatabase), m_file);
    m_child.setProcessEnvironment(env);
    // Error output stays apart, or it could be taken for the line awaited on standard output.
    m_child.setProcessChannelMode(QProcess::SeparateChannels);
    m_child.start(QCoreApplication::applicationFilePath(), {});
    QString error;
    const QByteArray line = helperFirstLine(m_child, &error);
    if (line.trimmed() == "held")
        return true;
    // For a child that ended, its error output is already in the error text; the second read adds
    // what a child still running has written.
    ADD_FAILURE() << "the other process took no lock: " << error.toStdString()
                  << m_child.readAllStandardError().toStdString();
    release();
    return false;
}

void OtherProcessLock::release()
{
    if (!held())
        return;
    // The child sees the end of its input, rolls back and exits.
    m_child.closeWriteChannel();
    if (!m_child.waitForFinished(60000)) {
        ADD_FAILURE() << "the lock holder did not end";
        m_child.kill();
        m_child.waitForFinished();
    }
}

OtherWriter::OtherWriter(const QString &xDatabaseFile, const QByteArray &xSql, int xIntervalMs, Wait xWait)
    : m_stopFile(xDatabaseFile + u".stop-writer"_s)
{
    // A stop file left by an earlier writer would end the child before its first commit.
    QFile::remove(m_stopFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterDatabase), xDatabaseFile);
    env.insert(QString::fromLatin1(kWriterSql), QString::fromUtf8(xSql));
    env.insert(QString::fromLatin1(kWriterStop), m_stopFile);
    env.insert(QString::fromLatin1(kWriterInterval), QString::number(xIntervalMs));
    // The child looks at whether the variable is set, not at its value.
    if (xWait == Wait::Driver)
        env.insert(QString::fromLatin1(kWriterDriver), u"1"_s);
    m_child.setProcessEnvironment(env);
    m_child.setProcessChannelMode(QProcess::SeparateChannels);
    m_child.start(QCoreApplication::applicationFilePath(), {});
    // The first line says its first commit went through.
    const bool ready = m_child.waitForStarted(60000) && m_child.waitForReadyRead(60000);
    EXPECT_TRUE(ready) << "the other writer's first commit did not come: "
                       << m_child.readAllStandardError().toStdString();
}

OtherWriter::~OtherWriter()
{
    stop();
}

int OtherWriter::stop()
{
    // After an earlier stop this repeats its count. A child that ended by itself gives -1, as no
    // count was read from it.
    if (m_child.state() == QProcess::NotRunning)
        return m_commits;
    QFile stop(m_stopFile);
    // The file's existence is the signal; its content is not read.
    EXPECT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    if (!m_child.waitForFinished(60000)) {
        ADD_FAILURE() << "the other writer did not stop";
        m_child.kill();
        m_child.waitForFinished();
        return m_commits;
    }
    // The count is the last line: "ready", "5" gives 5. Trimming takes off the final line break,
    // which would otherwise leave an empty last entry.
    const QList<QByteArray> lines = m_child.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const int commits = lines.constLast().toInt(&ok);
    EXPECT_TRUE(ok && m_child.exitCode() == 0) << m_child.readAllStandardError().toStdString();
    m_commits = ok ? commits : -1;
    QFile::remove(m_stopFile);
    return m_commits;
}

// Must be called before the tests start, and a result other than -1 is the process's exit code: 0
// after an orderly end, 2 when the database does not open in the raw SQLite roles, 3 on a failed
// lock or write.
int runOtherWriterIfAsked()
{
    if (const QByteArray held = qgetenv(kLockHolderDatabase); !held.isEmpty())
        return holdLockUntilTold(held);
    const QByteArray file = qgetenv(kWriterDatabase);
    if (file.isEmpty())
        return -1;
    const QByteArray sql = qgetenv(kWriterSql);
    const QString stopFile = qEnvironmentVariable(kWriterStop);
    const unsigned long interval = qEnvironmentVariableIntValue(kWriterInterval);
    if (qEnvironmentVariableIsSet(kWriterDriver)) {
        // The program's own writer: a transaction of the statement, through the driver.
        const QFileInfo database(QString::fromLocal8Bit(file));
        // The driver takes folder and database name separately, so a file "/tmp/x/DEMO.db" is
        // split into "/tmp/x" and "DEMO".
        plat::db::Connection c(u"Provider=SQLite;Data Source="_s + database.absolutePath()
            + u";Initial Catalog="_s + database.completeBaseName());
        // It waits as long as the work holds the database, however slow the machine (the
        // test bounds its own wait), until it is told to stop.
        const plat::db::LockWaitObserver stopEndsWait(
            [&stopFile](qint64) { return !QFile::exists(stopFile); });
        int commits = 0;
        try {
            c.open();
            c.setLockWait(kWriterLockWaitMs);
            while (!QFile::exists(stopFile)) {
                plat::db::Transaction t(c);
                c.execute(QString::fromUtf8(sql));
                t.commit();
                // Reported after the commit, so the parent's constructor returns with a row of
                // work already in the database.
                if (++commits == 1) {
                    std::printf("ready\n");
                    std::fflush(stdout);
                }
                QThread::msleep(interval);
            }
        } catch (const std::exception &e) {
            // Once the stop file exists, an exception is taken as the wait being ended by it; the
            // commits so far are still reported and the exit code is 0.
            if (!QFile::exists(stopFile)) {
                std::fprintf(stderr, "other writer: %s\n", e.what());
                return 3;
            }
        }
        std::printf("%d\n", commits);
        return 0;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK)
        return 2;
    // Waits out the work's transactions as any writer does, but tries again at once
    // (SQLite's own handler sleeps up to 100 ms, missing the gaps between short ones), as
    // long as the work holds the database however slow the machine (the test bounds its
    // own wait), until it is told to stop.
    sqlite3_busy_handler(
        db,
        [](void *stop, int tries) {
            QThread::usleep(50);
            // Returning 0 gives up and makes the statement fail as busy. The stop file is looked
            // for on tries 999, 1999 and so on, to keep the retries quick; at 50 microseconds or
            // more a try that is at least 50 ms apart.
            return tries % 1000 != 999 || !QFile::exists(*static_cast<const QString *>(stop)) ? 1 : 0;
        },
        const_cast<QString *>(&stopFile));
    int commits = 0;
    while (!QFile::exists(stopFile)) {
        char *error = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // A failure after the stop signal is the handler giving up, not an error of the
            // writer.
            if (QFile::exists(stopFile)) {
                sqlite3_free(error);
                break;
            }
            std::fprintf(stderr, "other writer: %s\n", error ? error : "?");
            sqlite3_free(error);
            sqlite3_close(db);
            return 3;
        }
        if (++commits == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        QThread::msleep(interval);
    }
    sqlite3_close(db);
    std::printf("%d\n", commits);
    return 0;
}

} // namespace qntest
