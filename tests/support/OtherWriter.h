// Another process writing to an embedded database while this process's work runs:
// a child of the test executable that commits a statement every few milliseconds
// until it is stopped. The child runs before the test framework starts (see
// runOtherWriterIfAsked, called by the test entry).
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>

struct sqlite3;
class BatchJob;
namespace plat::db {
class Connection;
}

namespace qntest {

class OtherWriter {
public:
    // How it waits for the work's transactions: trying again at once (raw SQLite, so it
    // meets the gaps between short ones), or as the program's own writers do (a
    // transaction of xSql through the driver, SQLite's steps of up to 100 ms).
    enum class Wait { Eager, Driver };
    // Starts the writer of xSql (SQLite text; T-SQL through the driver) on
    // xDatabaseFile; returns once it has committed.
    OtherWriter(
        const QString &xDatabaseFile, const QByteArray &xSql, int xIntervalMs = 2, Wait xWait = Wait::Eager);
    ~OtherWriter();
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;
    // Stops the writer: the commits it made (-1 when it failed).
    int stop();

private:
    QProcess m_child;
    QString m_stopFile;
    int m_commits = -1;
};

// Another connection's write transaction on an embedded database file, held from
// hold() until release() (or the end): writers of this connection's process wait for
// it as for another process's.
class HeldWriteLock {
public:
    explicit HeldWriteLock(const QString &xDatabaseFile);
    ~HeldWriteLock();
    HeldWriteLock(const HeldWriteLock &) = delete;
    HeldWriteLock &operator=(const HeldWriteLock &) = delete;
    bool hold();
    void release();

private:
    ::sqlite3 *m_db = nullptr;
    bool m_held = false;
};

// Another process's write transaction on an embedded database file (a child of the test
// executable, BEGIN IMMEDIATE), held from hold() until release() (or the end; the child
// lets go by itself two minutes on, so that no test leaves it behind).
class OtherProcessLock {
public:
    explicit OtherProcessLock(const QString &xDatabaseFile) : m_file(xDatabaseFile) { }
    ~OtherProcessLock();
    OtherProcessLock(const OtherProcessLock &) = delete;
    OtherProcessLock &operator=(const OtherProcessLock &) = delete;
    // True once the child holds the lock.
    bool hold();
    void release();
    bool held() const { return m_child.state() != QProcess::NotRunning; }

private:
    QString m_file;
    QProcess m_child;
};

// The connection's wait for another's lock set to xMs, its own (the connection's
// timeout) again at the end of the scope.
class ScopedLockWait {
public:
    ScopedLockWait(plat::db::Connection &xConnection, int xMs);
    ~ScopedLockWait();
    ScopedLockWait(const ScopedLockWait &) = delete;
    ScopedLockWait &operator=(const ScopedLockWait &) = delete;

private:
    plat::db::Connection &m_connection;
};

// Runs the prepared job while another run holds the turn xName ("TAXPB02") over the
// stored months xFirst..xLast ("202509"), stopping the job once it says it waits: true
// when it waited and ended with nothing done.
bool waitsForTurn(BatchJob &xJob, const QString &xName, const QString &xFirst, const QString &xLast);

// In a child started by OtherWriter: writes until told to stop and returns the
// process's exit code; -1 in any other process.
int runOtherWriterIfAsked();

} // namespace qntest
