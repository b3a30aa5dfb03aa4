// The embedded driver's writer's pause. SQLite's busy wait tries a lock again in steps of
// up to 100 ms, so a process whose transactions follow one another with only an instant
// between them would keep a waiting writer out as long as it writes. Invariant: once this
// connection's outermost transactions have held the write lock kTurnMs without a gap of
// kGapMs, the next one begins only after a pause for whoever may wait, and only then:
// - a writer of this driver in another process marked as waiting (SqliteWaiterMarks.h)
//   is waited for until its mark goes (it got in), kMarkedPauseMs at most;
// - else, when another process has one of the databases open, it may be a writer of
//   another program, which marks nothing and cannot be told from a reader (between its
//   tries it holds the same locks as an idle connection): a blind pause of kGapMs,
//   longer than the longest step of its busy wait, so one of its tries falls within it;
//   the pause ends early once another connection has committed (SQLite's data_version
//   of a database changed: the waiter got in and is done);
// - else (no other process has the files open, nobody can be waiting) no pause at all.
// So any writer waits some kTurnMs plus one transaction of this connection at most,
// about a second, and a run beside nobody pauses never. Whether another process has a
// database open: every SQLite connection in WAL mode holds a shared lock on the
// database file's shared bytes (PENDING_BYTE + 2 and the 509 after it, SQLite's file
// format) from its first read until it closes, a writer that waits too. The test asks
// for a write lock of those bytes (F_GETLK), which this process's own locks never
// refuse, through a descriptor SQLite holds open on the file (found in /proc/self/fd,
// checked against the file at each test): closing a descriptor of its own would drop
// every record lock this process holds on the file. Where no such descriptor is found,
// another process is taken to be there.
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

    // Before an outermost transaction begins on xDatabases: the pause when one is due;
    // xMeanwhile runs while it lasts (the window paints).
    void beforeOutermost(
        const QSet<QString> &xDatabases, WaiterMarks &xMarks, const std::function<void()> &xMeanwhile);
    // An outermost transaction ended (committed or rolled back).
    void outermostEnded();

private:
    bool anotherProcessOpens(const QSet<QString> &xDatabases);
    int openDescriptor(const QString &xDatabase);
    QList<qint64> dataVersions(const QSet<QString> &xDatabases);

    sqlite3 *m_db;
    QString m_folder;
    QElapsedTimer m_clock;
    qint64 m_holdingSince = -1; // the first transaction since the last pause
    qint64 m_lastEnd = 0;
    QHash<QString, int> m_descriptors; // by database: one this process holds open on its file
    QHash<QString, sqlite3_stmt *> m_versions; // by database: its data_version
};

} // namespace plat::db
