// The embedded driver: a "server" is a folder of SQLite files, one per
// database name ("<folder>/<NAME>.db"), attached to a physical connection under
// that name. Logical connections of one process share one physical connection
// per folder (WAL, busy timeout, nested transactions as savepoints) so that
// their writes never wait for each other; each keeps its own current database.
#pragma once
#include "qn_export.h"
#include "platform/db/Session.h"

namespace plat::db {

// File of a database in a folder.
QN_CORE_EXPORT QString sqliteDatabaseFile(const QString &folder, const QString &database);
// Creates an empty database file (CREATE DATABASE); false when it exists.
QN_CORE_EXPORT bool createSqliteDatabase(const QString &folder, const QString &database);

} // namespace plat::db
