// A temporary embedded "server": a folder with database files.
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/SqliteSession.h"

#include <QTemporaryDir>

namespace qntest {

class SqliteServer {
public:
    explicit SqliteServer(const QStringList &databases = { QStringLiteral("DEMO") })
    {
        for (const QString &db : databases)
            plat::db::createSqliteDatabase(dir.path(), db);
    }
    QString connectionString(const QString &database = QStringLiteral("DEMO")) const
    {
        return QStringLiteral("Provider=SQLite;Data Source=") + dir.path()
            + QStringLiteral(";Initial Catalog=") + database;
    }
    QTemporaryDir dir;
};

} // namespace qntest
