// A temporary embedded "server": a folder with database files.
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"

#include <QFile>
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

// A column of a result set, with its base table and column when given.
inline plat::db::Column col(const QString &name, plat::db::FieldType type, int size = 0,
    const QString &table = QString(), const QString &column = QString())
{
    plat::db::Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.baseTable = table;
    c.baseColumn = column;
    return c;
}

// The values of one field over the visible records, from the first.
inline QStringList column(plat::db::Dataset &ds, const QString &field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(field).asString());
    return out;
}

// The batches of a script file (split at "GO"); none when it cannot be read.
inline QStringList fileBatches(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return plat::db::splitScriptBatches(QString::fromUtf8(f.readAll()));
}

} // namespace qntest
