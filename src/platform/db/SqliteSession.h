// The embedded driver: a "server" is a folder of SQLite files, one per
// database name ("<folder>/<NAME>.db"), attached to a physical connection under
// that name. Logical connections of one process share one physical connection
// per folder (WAL, busy timeout, nested transactions as savepoints) so that
// their writes never wait for each other; each keeps its own current database.
#pragma once
#include "platform/db/Session.h"
#include "qn_export.h"

namespace plat::db {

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
