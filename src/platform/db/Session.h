// The driver side of one logical connection. The SQLite and ODBC drivers
// implement it; Connection is its only user.
#pragma once
#include "platform/db/ConnectionString.h"
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace plat::db {

// A statement kept for repeated runs (Connection::prepare). The driver may keep
// its translation and its prepared form here; it checks on every run that they
// still belong to the session's physical connection and current database.
class QN_CORE_EXPORT PreparedStatement {
public:
    explicit PreparedStatement(QString sql) : m_sql(std::move(sql)) { }
    virtual ~PreparedStatement() = default;
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    const QString &sql() const { return m_sql; }

private:
    QString m_sql;
};

class QN_CORE_EXPORT Session {
public:
    virtual ~Session() = default;
    // Opens the session; defaultDatabase (may be empty) becomes the current database.
    virtual void open(const ConnectionString &cs, const QString &defaultDatabase, int timeoutSeconds) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Statements are T-SQL with "?" for each parameter, in order of appearance.
    virtual Rows select(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds) = 0;
    // Rows affected; -1 when the statement affects none in the counting sense (DDL, USE).
    virtual qint64 execute(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds) = 0;
    // Prepared statements; the default keeps the text and runs it as above.
    virtual std::unique_ptr<PreparedStatement> prepare(const QString &sql);
    // Fills `into` (whose row list is reused: a query runs the same statement again and again).
    virtual void selectPrepared(
        PreparedStatement &statement, const QList<BoundValue> &params, int timeoutSeconds, Rows &into)
    {
        into = select(statement.sql(), params, timeoutSeconds);
    }
    // The rows of a SELECT a chunk at a time, for a reader that need not hold them
    // all: `each` gets up to chunkRows rows in `into` (its lists reused), then the
    // next ones, and once more the rest at the end (none when no row is left), while
    // it answers true (false: the rows not handed yet are left). The default reads
    // them all at once and gives them in one chunk.
    virtual void selectPreparedInChunks(PreparedStatement &statement, const QList<BoundValue> &params,
        int timeoutSeconds, int chunkRows, Rows &into, const std::function<bool(Rows &)> &each)
    {
        (void)chunkRows;
        selectPrepared(statement, params, timeoutSeconds, into);
        into.total = into.rows.size();
        each(into);
    }
    virtual qint64 executePrepared(
        PreparedStatement &statement, const QList<BoundValue> &params, int timeoutSeconds)
    {
        return execute(statement.sql(), params, timeoutSeconds);
    }
    // Nested calls nest (savepoints on drivers that need them).
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    // A nested level's rollback undoes its own work alone, the outer levels' kept.
    virtual bool rollsBackLevelsAlone() const { return false; }
    // A transaction is open here, but the database has rolled it back itself.
    virtual bool transactionLost() const { return false; }
    // Commits synced to the disk before they return (for work an outside effect follows).
    virtual void setDurableCommits(bool on) { (void)on; }
    // While on, the work reads most rows once (a period's documents): the
    // embedded database keeps a small page cache for it; nothing elsewhere.
    virtual void setReadingOnce(bool on) { (void)on; }
    // The connection only writes (the message log's): the embedded database keeps the
    // least page cache for it; nothing elsewhere.
    virtual void setWritingOnly() { }
    // A number that changes whenever another connection has committed to the
    // current database since it was last asked; -1 where the server tells none.
    virtual qint64 dataVersion() { return -1; }
    // Brings the query planner's statistics up to date where the server leaves
    // that to its users (the embedded database); nothing elsewhere.
    virtual void refreshStatistics() { }
    // Gives back the memory the server's client keeps of pages read (the embedded
    // database's page caches); nothing elsewhere.
    virtual void releaseMemory() { }
    // How long a statement waits for another connection's lock (the embedded
    // database's, for every connection of its folder in this process); nothing elsewhere.
    virtual void setLockWait(int ms) { (void)ms; }
    virtual int lockWait() const { return -1; }
    virtual QString currentDatabase() const = 0;
    virtual ServerKind serverKind() const = 0;
    // Catalog: key columns (in key order) and columns (in table order) of a table
    // of the current database ("DB..T" names another). The default asks the
    // server's INFORMATION_SCHEMA.
    virtual QStringList primaryKey(const QString &table);
    virtual QStringList tableColumns(const QString &table);
    // Names of the indexes of a table; the default asks SQL Server's sys.indexes.
    virtual QStringList tableIndexes(const QString &table);
};

// A session for the connection string's driver. isolated: on the embedded driver
// the session gets a physical connection of its own instead of the shared one.
QN_CORE_EXPORT std::unique_ptr<Session> createSession(const ConnectionString &cs, bool isolated);
// Tests: a statement translator put in front of every ODBC session created from
// now on (the SQLite ODBC driver then takes the system's T-SQL); empty to remove.
QN_CORE_EXPORT void setOdbcStatementTranslator(std::function<QString(const QString &)> translator);
// The ODBC driver's factory (defined by the ODBC driver).
QN_CORE_EXPORT std::unique_ptr<Session> createOdbcSession();
// The embedded driver's factory (defined by the SQLite driver).
QN_CORE_EXPORT std::unique_ptr<Session> createSqliteSession(bool isolated);

} // namespace plat::db
