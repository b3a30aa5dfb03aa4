/*
 * Supplies the catalog look-ups a driver inherits unless it overrides them, and picks the driver
 * for a connection string. Each look-up splits the table name, runs its query through the driver's
 * own select with a 30 second timeout and flattens the rows to names. A translator set beforehand
 * is handed to each ODBC session as it is created.
 */
#include "platform/db/Session.h"

#include "platform/db/OdbcSession.h"

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

// "DB..T" / "DB.dbo.T" / "T" -> catalog prefix ("DB." or "") and table.
std::pair<QString, QString> catalogAndTable(const QString &name)
{
    const QStringList parts = name.split(u'.');
    // "DB.dbo.T" gives "DB." and "T": the middle part is dropped, so the look-ups match on the
    // table name alone.
    if (parts.size() >= 2 && !parts.first().isEmpty())
        return { parts.first() + u'.', parts.last() };
    return { QString(), parts.last() };
}

QStringList firstColumn(const Rows &rows)
{
    QStringList names;
    for (const QVariantList &row : rows.rows)
        names.append(row.value(0).toString());
    return names;
}

} // namespace

std::unique_ptr<PreparedStatement> Session::prepare(const QString &sql)
{
    return std::make_unique<PreparedStatement>(sql);
}

QStringList Session::primaryKey(const QString &table)
{
    // The catalog goes into the text because an identifier cannot be a parameter; the table name
    // is bound. Ordering by position keeps a composite key in key order.
    const auto [catalog, name] = catalogAndTable(table);
    return firstColumn(select(u"SELECT K.COLUMN_NAME FROM "_s + catalog
            + u"INFORMATION_SCHEMA.TABLE_CONSTRAINTS C JOIN "_s + catalog
            + u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE K ON K.CONSTRAINT_NAME=C.CONSTRAINT_NAME "
              u"AND K.TABLE_NAME=C.TABLE_NAME WHERE C.CONSTRAINT_TYPE='PRIMARY KEY' AND C.TABLE_NAME=? "
              u"ORDER BY K.ORDINAL_POSITION"_s,
        { BoundValue { FieldType::WideString, int(name.size()), name } }, 30));
}

QStringList Session::tableColumns(const QString &table)
{
    const auto [catalog, name] = catalogAndTable(table);
    return firstColumn(select(u"SELECT COLUMN_NAME FROM "_s + catalog
            + u"INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=? ORDER BY ORDINAL_POSITION"_s,
        { BoundValue { FieldType::WideString, int(name.size()), name } }, 30));
}

QStringList Session::tableIndexes(const QString &table)
{
    const auto [catalog, name] = catalogAndTable(table);
    // A heap has a row in sys.indexes with a null name, which the filter leaves out.
    return firstColumn(select(u"SELECT I.name FROM "_s + catalog + u"sys.indexes I JOIN "_s + catalog
            + u"sys.tables T ON T.object_id=I.object_id WHERE T.name=? AND I.name IS NOT NULL ORDER BY I.name"_s,
        { BoundValue { FieldType::WideString, int(name.size()), name } }, 30));
}

namespace {
std::function<QString(const QString &)> &odbcTranslator()
{
    static std::function<QString(const QString &)> translator;
    return translator;
}
} // namespace

void setOdbcStatementTranslator(std::function<QString(const QString &)> translator)
{
    odbcTranslator() = std::move(translator);
}

std::unique_ptr<Session> createSession(const ConnectionString &cs, bool isolated)
{
    if (cs.serverKind() == ServerKind::SQLite)
        return createSqliteSession(isolated);
    std::unique_ptr<Session> session = createOdbcSession();
    // An empty translator tests false, which leaves the session as the factory made it.
    if (odbcTranslator())
        if (auto *odbc = dynamic_cast<OdbcSession *>(session.get()))
            odbc->setStatementTranslator(odbcTranslator());
    return session;
}

} // namespace plat::db
