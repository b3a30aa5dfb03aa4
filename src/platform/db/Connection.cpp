/*
 * Puts a logical connection in front of a driver session that is created on demand. Statements go
 * through session(), which opens the connection when needed, and the connection itself keeps the
 * transaction level and the count of rows written. Transaction objects remember the level they
 * began, so that they end only a level that still exists. The lock-wait observer and stop
 * condition are process-wide slots, set for a scope and put back at its end.
 */
#include "platform/db/Connection.h"

#include "platform/TerminationSignals.h"
#include "platform/db/LockWaitStop.h"
#include "platform/db/Session.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plat::db {

Connection::Connection() = default;

Connection::Connection(const QString &connectionString) : m_connectionString(connectionString) { }

Connection::~Connection()
{
    // Dropped ahead of the close, so a query that outlives the connection already finds it gone.
    m_alive.reset();
    m_keptQueries.reset();
    try {
        close();
    } catch (...) {
        // Closing never throws out of a destructor.
    }
}

void Connection::setConnectionString(const QString &text)
{
    close();
    m_connectionString = text;
}

QString Connection::connectionString() const
{
    return m_connectionString;
}

ConnectionString Connection::parsedConnectionString() const
{
    return ConnectionString(m_connectionString);
}

// An open connection switches at once; a closed one uses the name at its next open. A closing
// bracket is doubled to stay inside the quoted name: a]b becomes [a]]b].
void Connection::setDefaultDatabase(const QString &name)
{
    m_defaultDatabase = name;
    if (isOpen() && !name.isEmpty())
        execute(u"USE ["_s + QString(name).replace(u"]"_s, u"]]"_s) + u']');
}

QString Connection::defaultDatabase() const
{
    return m_defaultDatabase.isEmpty() ? parsedConnectionString().initialCatalog() : m_defaultDatabase;
}

void Connection::setIsolated(bool isolated)
{
    close();
    m_isolated = isolated;
}

void Connection::open()
{
    if (isOpen())
        return;
    const ConnectionString cs(m_connectionString);
    std::unique_ptr<Session> session = createSession(cs, m_isolated);
    session->open(cs, m_defaultDatabase, connectionTimeout);
    // Stored only once the open has succeeded, so a failure that throws does not leave a
    // half-opened session here.
    m_session = std::move(session);
    m_transactionLevel = 0;
}

void Connection::close()
{
    if (!m_session)
        return;
    // Taken out of the member first: even if closing throws, the connection counts as closed and
    // its level is 0.
    std::unique_ptr<Session> session = std::move(m_session);
    m_keptQueries.reset();
    m_transactionLevel = 0;
    session->close();
}

bool Connection::isOpen() const
{
    return m_session && m_session->isOpen();
}

ServerKind Connection::serverKind() const
{
    // Answered from the connection string while there is no session, so asking does not open one.
    return m_session ? m_session->serverKind() : parsedConnectionString().serverKind();
}

QString Connection::currentDatabase() const
{
    return m_session ? m_session->currentDatabase() : defaultDatabase();
}

Session &Connection::session()
{
    // A session that is no longer open is replaced too, and open() then sets the transaction level
    // back to 0.
    if (!m_session || !m_session->isOpen())
        open();
    return *m_session;
}

Rows Connection::select(const QString &sql, const QList<BoundValue> &params)
{
    return session().select(sql, params, commandTimeout);
}

qint64 Connection::execute(const QString &sql, const QList<BoundValue> &params)
{
    const qint64 affected = session().execute(sql, params, commandTimeout);
    // A negative count adds nothing to the total but is still returned to the caller.
    m_rowsWritten += std::max<qint64>(affected, 0);
    return affected;
}

std::unique_ptr<PreparedStatement> Connection::prepare(const QString &sql)
{
    return session().prepare(sql);
}

void Connection::select(PreparedStatement &statement, const QList<BoundValue> &params, Rows &into)
{
    session().selectPrepared(statement, params, commandTimeout, into);
}

void Connection::selectInChunks(PreparedStatement &statement, const QList<BoundValue> &params, int chunkRows,
    Rows &into, const std::function<bool(Rows &)> &each)
{
    session().selectPreparedInChunks(statement, params, commandTimeout, chunkRows, into, each);
}

qint64 Connection::execute(PreparedStatement &statement, const QList<BoundValue> &params)
{
    const qint64 affected = session().executePrepared(statement, params, commandTimeout);
    m_rowsWritten += std::max<qint64>(affected, 0);
    return affected;
}

qint64 Connection::dataVersion()
{
    return session().dataVersion();
}

void Connection::refreshStatistics()
{
    // Skipped while closed or inside a transaction, without an error.
    if (isOpen() && !inTransaction())
        session().refreshStatistics();
}

void Connection::setWritingOnly()
{
    if (!isOpen())
        return;
    try {
        session().setWritingOnly();
    } catch (const DbError &) {
        // Only the page cache's size: the work goes on with the one it has.
    }
}

void Connection::releaseMemory()
{
    // A closed connection is not opened just to free memory.
    if (isOpen())
        session().releaseMemory();
}

void Connection::setLockWait(int ms)
{
    if (isOpen())
        session().setLockWait(ms);
}

int Connection::lockWait() const
{
    // session() is not const because it may open the connection; the isOpen() test before it means
    // that it does not here.
    return isOpen() ? const_cast<Connection *>(this)->session().lockWait() : -1;
}

std::function<bool(qint64)> &lockWaitObserver()
{
    static std::function<bool(qint64)> observer;
    return observer;
}

// The earlier observer is kept for the destructor, so nested observers must end in the reverse
// order of their creation.
LockWaitObserver::LockWaitObserver(std::function<bool(qint64)> xObserver)
    : m_saved(std::exchange(lockWaitObserver(), std::move(xObserver)))
{
}

LockWaitObserver::~LockWaitObserver()
{
    lockWaitObserver() = std::move(m_saved);
}

namespace {

std::function<bool()> &lockWaitStopSet()
{
    static std::function<bool()> stands;
    return stands;
}

} // namespace

LockWaitStop::LockWaitStop(std::function<bool()> xStands)
    : m_saved(std::exchange(lockWaitStopSet(), std::move(xStands)))
{
}

LockWaitStop::~LockWaitStop()
{
    lockWaitStopSet() = std::move(m_saved);
}

bool lockWaitStopStands()
{
    // A noted signal is enough by itself; the installed condition is asked only without one.
    if (plat::terminationSignal() != 0)
        return true;
    const std::function<bool()> &stands = lockWaitStopSet();
    return stands && stands();
}

bool failedByStop(const std::exception &xError)
{
    // SQLite's busy (its extended codes too), SQL Server's lock time-out.
    const auto *db = dynamic_cast<const DbError *>(&xError);
    // The mask keeps the primary code: the extended busy code 261 & 0xff is 5. The stop must still
    // stand when this is asked, otherwise the error counts as an ordinary lock failure.
    return db && ((db->nativeCode() & 0xff) == 5 || db->nativeCode() == 1222) && lockWaitStopStands();
}

void Connection::setDurableCommits(bool on)
{
    // Opens a closed connection, unlike setReadingOnce, which then does nothing.
    session().setDurableCommits(on);
}

void Connection::setReadingOnce(bool on)
{
    if (!isOpen())
        return;
    try {
        session().setReadingOnce(on);
    } catch (const DbError &) {
        // Only the page cache's size: the work goes on with the one it has.
    }
}

bool Connection::rollsBackLevelsAlone()
{
    return session().rollsBackLevelsAlone();
}

bool Connection::transactionLost()
{
    // The level still counts the transaction here, since only this class's own calls change it,
    // not the database's rollback.
    return m_transactionLevel > 0 && m_session && m_session->transactionLost();
}

void Connection::beginTrans()
{
    session().beginTransaction();
    // Counted after the session has begun it, so a begin that throws leaves the level as it was.
    ++m_transactionLevel;
}

void Connection::commitTrans()
{
    session().commitTransaction();
    // A commit that throws skips this, and the level stays for the rollback that must follow.
    --m_transactionLevel;
}

void Connection::rollbackTrans()
{
    session().rollbackTransaction();
    --m_transactionLevel;
}

QStringList Connection::primaryKey(const QString &table)
{
    return session().primaryKey(table);
}

QStringList Connection::tableColumns(const QString &table)
{
    return session().tableColumns(table);
}

QStringList Connection::tableIndexes(const QString &table)
{
    return session().tableIndexes(table);
}

Transaction::Transaction(Connection &connection, Mode mode) : m_connection(&connection)
{
    if (mode == JoinOuter && connection.inTransaction()) {
        // Joined work owns nothing: commit() returns at once, and the closed state makes
        // rollback() and the destructor do nothing.
        m_owned = false;
        m_open = false;
        return;
    }
    connection.beginTrans();
    // The level this transaction itself opened, for instance 2 when it is nested in one other.
    m_level = connection.transactionLevel();
}

Transaction::~Transaction()
{
    try {
        rollback();
    } catch (...) {
        // The connection may be gone; nothing is left to roll back then.
    }
}

void Transaction::commit()
{
    if (!m_owned)
        return;
    if (!m_open)
        throw plat::Error(u"The transaction is no longer open."_s);
    m_connection->commitTrans();
    // Reached only when the commit succeeded; after a failed one the destructor still rolls back.
    m_open = false;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    // Cleared before the attempt, so the destructor does not repeat a rollback that threw. With
    // m_level 2 and a connection closed meanwhile, the level is 0 and the rollback is skipped.
    m_open = false;
    // Closing the connection has ended the transaction already.
    if (m_connection->transactionLevel() >= m_level)
        m_connection->rollbackTrans();
}

} // namespace plat::db
