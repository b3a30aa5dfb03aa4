// The embedded driver: a "server" is a folder of SQLite files, one per
// database name ("<folder>/<NAME>.db"), attached to a physical connection under
// that name. Logical connections of one process share one physical connection
// per folder (WAL, busy timeout, nested transactions as savepoints) so that
// their writes never wait for each other; each keeps its own current database.
#pragma once
#include "platform/db/Session.h"
#include "qn_export.h"

#include <functional>

namespace plat::db {

// While a pump is set, a statement of this process that runs longer than the
// interval calls it every interval from within its run (SQLite's progress
// handler): the window of a job keeps painting through a long statement. Within
// the pump no statement may run on an embedded connection (they share the one
// that is running): one that tries fails as busy. What the pump throws ends the
// statement it ran within and is thrown by that statement's run.
class QN_CORE_EXPORT StatementPump {
public:
    StatementPump(std::function<void()> xPump, int xIntervalMs);
    ~StatementPump(); // the pump set before is set again
    StatementPump(const StatementPump &) = delete;
    StatementPump &operator=(const StatementPump &) = delete;
    // Runs the pump when its interval has passed (long work outside statements).
    static void poll();

private:
    std::function<void()> m_saved;
    qint64 m_savedInterval = 0;
};
// Whether the pump runs now (no database work may start).
QN_CORE_EXPORT bool pumping();

// The pauses this process's embedded connections made so far for another's writer
// (SqliteWriterTurn.h): marked ones and blind ones.
struct WriterPauses {
    quint64 marked = 0, blind = 0;
};
QN_CORE_EXPORT WriterPauses writerPauses();

// File of a database in a folder.
QN_CORE_EXPORT QString sqliteDatabaseFile(const QString &folder, const QString &database);
// Creates an empty database file (CREATE DATABASE); false when it exists.
QN_CORE_EXPORT bool createSqliteDatabase(const QString &folder, const QString &database);

// A write of an isolated connection that was queued behind this process's own
// transaction and then failed: kept with its reason for the caller to retry.
struct QN_CORE_EXPORT FailedWrite {
    QString sql;
    QList<BoundValue> params;
    QString error;
};
// The failed queued writes so far (the list is emptied).
QN_CORE_EXPORT QList<FailedWrite> takeFailedDeferredWrites();

} // namespace plat::db
