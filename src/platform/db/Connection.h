// A logical database connection (the platform's ADO connection): a connection
// string, a default database, transactions, and statements in T-SQL with "?"
// parameters. On the embedded driver the logical connections of one process
// share one physical connection per database folder (so a write through one
// joins a transaction open on another); an isolated connection gets its own.
#pragma once
#include "platform/db/ConnectionString.h"
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace plat::db {

class PreparedStatement;
class Session;

class QN_CORE_EXPORT Connection {
public:
    Connection();
    explicit Connection(const QString &connectionString);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setConnectionString(const QString &text); // closes an open connection
    QString connectionString() const;
    ConnectionString parsedConnectionString() const;
    // The database made current when the connection opens (ADO's DefaultDatabase);
    // empty: the connection string's Initial Catalog.
    void setDefaultDatabase(const QString &name);
    QString defaultDatabase() const;
    // A physical connection of its own (the message log's connection).
    void setIsolated(bool isolated);
    bool isolated() const { return m_isolated; }
    int connectionTimeout = 15; // seconds
    int commandTimeout = 30; // seconds

    void open();
    void close();
    bool isOpen() const;
    ServerKind serverKind() const;
    // Current database (after USE).
    QString currentDatabase() const;

    Rows select(const QString &sql, const QList<BoundValue> &params = {});
    qint64 execute(const QString &sql, const QList<BoundValue> &params = {});
    // A statement kept for repeated runs: the driver keeps its translation and
    // prepared form, and prepares it again itself when the physical connection
    // or the current database has changed since.
    std::unique_ptr<PreparedStatement> prepare(const QString &sql);
    void select(PreparedStatement &statement, const QList<BoundValue> &params, Rows &into);
    // The rows a chunk at a time (see Session::selectPreparedInChunks).
    void selectInChunks(PreparedStatement &statement, const QList<BoundValue> &params, int chunkRows,
        Rows &into, const std::function<bool(Rows &)> &each);
    qint64 execute(PreparedStatement &statement, const QList<BoundValue> &params = {});

    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    int transactionLevel() const { return m_transactionLevel; }
    bool inTransaction() const { return m_transactionLevel > 0; }
    // A nested transaction's rollback undoes its own work alone and keeps the outer
    // transaction's (savepoints: the embedded database; elsewhere it undoes all).
    bool rollsBackLevelsAlone();
    // A transaction is open on the connection, but the database rolled it back itself
    // (an interrupted write, a trigger's RAISE(ROLLBACK)): its work is gone, and its
    // rollback closes it.
    bool transactionLost();
    // While on, a commit is on the disk before it returns: for work followed by an
    // outside effect (a file placed for another program after the mark's commit).
    void setDurableCommits(bool on);
    // While on, the work reads most rows once (a period job, a search through a whole
    // table): memory kept for rows read again is kept small. Never fails the work.
    void setReadingOnce(bool on);
    // The connection only writes rows (the message log's): little memory kept of pages.
    // Never fails the work.
    void setWritingOnly();

    // Rows the statements run through this connection have written so far
    // (inserted, updated or deleted), rolled back or not: whether a step wrote.
    qint64 rowsWritten() const { return m_rowsWritten; }
    // Changes whenever another connection (another process) has committed to
    // the current database since; -1 where the server tells none.
    qint64 dataVersion();
    // The planner's statistics brought up to date after many rows were written
    // (the embedded database does it as its connection closes too).
    void refreshStatistics();
    // The pages kept of what was read given back to the program (work done reading,
    // before a large write).
    void releaseMemory();
    // How long a statement waits for another process's lock on the embedded database
    // (every connection of its folder in this process; at open, connectionTimeout).
    void setLockWait(int ms);
    // How long a statement waits for another's lock (milliseconds), as the driver
    // holds it; -1 where the server decides.
    int lockWait() const;

    // Key columns of a table (in key order), read from the server's catalog.
    QStringList primaryKey(const QString &table);
    // Column names of a table, in table order.
    QStringList tableColumns(const QString &table);
    // Names of the indexes of a table (the primary key's among them where the server names one).
    QStringList tableIndexes(const QString &table);

private:
    friend class Query;
    Session &session();
    // Lives as long as the connection: a query tells by it that its connection is still there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::shared_ptr<void> m_keptQueries; // the states plain queries left (Query's own)
    QString m_connectionString;
    QString m_defaultDatabase;
    bool m_isolated = false;
    int m_transactionLevel = 0;
    qint64 m_rowsWritten = 0;
    std::unique_ptr<Session> m_session;
};

// Rolls back unless committed. A failed commit leaves it open, so the rollback
// (explicit or at the end of the scope) still ends it.
// While set, a statement of this process that has waited some seconds for another
// process's lock (or any time once a termination signal came) calls it at each step of
// the wait (about every 100 ms) with the milliseconds waited; false gives the wait up
// (the statement fails as busy). Within
// it no statement may run on an embedded connection, as within a statement's pump.
// A driver that waits for locks itself asks it (lockWaitObserver).
class QN_CORE_EXPORT LockWaitObserver {
public:
    explicit LockWaitObserver(std::function<bool(qint64 xWaitedMs)> xObserver);
    ~LockWaitObserver(); // the observer set before is set again
    LockWaitObserver(const LockWaitObserver &) = delete;
    LockWaitObserver &operator=(const LockWaitObserver &) = delete;

private:
    std::function<bool(qint64)> m_saved;
};
// The observer set now (empty when none).
QN_CORE_EXPORT std::function<bool(qint64)> &lockWaitObserver();

class QN_CORE_EXPORT Transaction {
public:
    // JoinOuter: when the connection already has a transaction open, the work
    // runs inside it and commit and rollback are left to the outer transaction.
    enum Mode { Begin, JoinOuter };
    explicit Transaction(Connection &connection, Mode mode = Begin);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void rollback();

private:
    Connection *m_connection;
    bool m_owned = true;
    bool m_open = true;
    int m_level = 0;
};

} // namespace plat::db
