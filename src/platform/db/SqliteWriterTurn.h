// The embedded driver's writer's pause. SQLite's busy wait tries a lock again in steps of
// up to 100 ms, so a process whose transactions follow one another with only an instant
// between them would keep a waiting writer out as long as it writes. An outermost
// transaction takes the write lock of every database the connection has attached (BEGIN
// IMMEDIATE). Invariant: a turn of this connection begins when one of its outermost
// transactions has taken the write lock after a gap of kGapMs or more since the end of
// its last one, after a wait for another's lock (another got in: the wait is never part
// of a turn), or after a pause; it lasts while transaction follows transaction with gaps
// shorter than kGapMs (too short for a waiter's step). Once a turn has lasted kTurnMs,
// the next outermost transaction begins only after a pause for whoever may wait, and
// only then:
// - a writer of this driver in another process marked as waiting on one of the
//   connection's databases (SqliteWaiterMarks.h) is waited for until its mark goes (it
//   got in), kMarkedPauseMs at most;
// - else, when another process has open a database the turn's transactions wrote (pages
//   committed to its log: SQLite's WAL hook, wrote()), it may be a writer of another
//   program, which marks nothing and cannot be told from a reader (between its tries it
//   holds the same locks as an idle connection): a blind pause of kGapMs, longer than
//   the longest step of its busy wait, so one of its tries falls within it; the pause
//   ends early once another connection has committed to one of them (SQLite's
//   data_version changed: the waiter got in and is done);
// - else no pause at all: nobody else has the files it wrote open (an idle program or
//   dispatcher holding only the system database open costs nothing), so nobody waits
//   on what it writes. A plain SQLite writer of a database the turn only read (not of
//   this driver, unmarked) is not paused for: it gets in at a gap between turns.
// So any writer of what the turn writes, and any writer of this driver, waits some
// kTurnMs plus one transaction of this connection at most, about a second, and a run
// beside nobody pauses never. Whether another process has a database open (Linux): every
// SQLite connection in WAL mode holds a shared lock on the database file's shared bytes
// (PENDING_BYTE + 2 and the 509 after it, SQLite's file format) from its first read until
// it closes, a writer that waits too. The test asks for a write lock of those bytes
// (F_GETLK), which this process's own locks never refuse, through a descriptor SQLite
// holds open on the file (found in /proc/self/fd, checked against the file at each test):
// closing a descriptor of its own would drop every record lock this process holds on the
// file. Where no such descriptor is found, and on every system without /proc/self/fd (the
// build says so), another process is taken to be there: each turn that wrote ends with
// a blind pause.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace plat::db {

class WaiterMarks;

class WriterTurn {
public:
    static constexpr qint64 kTurnMs = 600;
    static constexpr qint64 kMarkedPauseMs = 500;
    static constexpr qint64 kGapMs = 120; // longer than the longest step of a busy wait

    WriterTurn(sqlite3 *xDb, QString xFolder) : m_db(xDb), m_folder(std::move(xFolder)) { }
    ~WriterTurn() { finalize(); }
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;
    // Its statements finalized (before the connection closes).
    void finalize();

    // Before an outermost transaction begins on xDatabases (the connection's): the pause
    // when one is due; xMeanwhile runs while it lasts (the window paints).
    void beforeOutermost(
        const QSet<QString> &xDatabases, WaiterMarks &xMarks, const std::function<void()> &xMeanwhile);
    // The outermost transaction has the write lock; xWaited: it waited for another's.
    void lockTaken(bool xWaited);
    // A commit wrote pages of xDatabase (its name as attached).
    void wrote(const QString &xDatabase);
    // An outermost transaction ended (committed or rolled back).
    void outermostEnded();

private:
    bool anotherProcessOpens(const QSet<QString> &xDatabases);
    int openDescriptor(const QString &xDatabase);
    QList<qint64> dataVersions(const QSet<QString> &xDatabases);

    sqlite3 *m_db;
    QString m_folder;
    QElapsedTimer m_clock;
    qint64 m_turnSince = -1; // when the turn's first transaction took the lock; -1: none yet
    qint64 m_lastEnd = 0;
    QSet<QString> m_written; // the databases the turn wrote (upper case)
    QHash<QString, int> m_descriptors; // by database: one this process holds open on its file
    QHash<QString, sqlite3_stmt *> m_versions; // by database: its data_version
};

} // namespace plat::db
