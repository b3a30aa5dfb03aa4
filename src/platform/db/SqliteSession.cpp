// The embedded driver (see SqliteSession.h): the sessions and their physical connection
// (a folder's databases attached, transactions as savepoints, the translation of T-SQL,
// the columns described, the busy wait). Its mechanisms, each in a file stating what it
// keeps true:
//   SqliteStatementCache   the prepared statements kept for reuse
//   SqliteSpools           forward reads: the copy of their rows, read back a chunk at a time
//   SqliteCheckpoints      the write-ahead log copied into its database
//   SqliteWriterTurn       the writer's pause for another's waiting writer
//   SqliteWaiterMarks      the marks of this driver's waiting writers
//   SqlitePump             the pump that runs within statements (the window paints)
#include "platform/db/SqliteSession.h"

#include "platform/DateTime.h"
#include "platform/DurableFile.h"
#include "platform/Paths.h"
#include "platform/db/Connection.h"
#include "platform/db/LockWaitStop.h"
#include "platform/db/Numeric.h"
#include "platform/db/SqliteCheckpoints.h"
#include "platform/db/SqlitePump.h"
#include "platform/db/SqliteSpools.h"
#include "platform/db/SqliteStatementCache.h"
#include "platform/db/SqliteWaiterMarks.h"
#include "platform/db/SqliteWriterTurn.h"
#include "platform/db/tsql/Translator.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QVarLengthArray>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <functional>
#include <future>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

// Equal texts; a copy of the same string is recognised without reading it.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

// A database name is a file name of the folder: no path may hide in it.
void checkDatabaseName(const QString &database)
{
    if (database.contains(u'/') || database.contains(u'\\') || database.contains(u':')
        || database.startsWith(u'.'))
        throw DbError(u"Invalid database name '"_s + database + u"'."_s, u"42000"_s, 15151);
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

// Counts the schema changes made through the translator in this process
// (main thread only, as all database work): translations that round by the
// declared columns of the tables they write are made again after one.
quint64 &schemaGeneration()
{
    static quint64 generation = 0;
    return generation;
}

// Before the first connection: SQLite's allocation statistics are not read by
// this program, and keeping them takes a lock on every allocation (a company's
// schema alone makes some thirty thousand at login).
void configureLibrary()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
}

// Waited for a lock before the observer hears of it (but for a termination signal).
constexpr qint64 kLockWaitNoticeMs = 3000;

// The physical connection of a folder.
class Physical {
public:
    explicit Physical(const QString &folder, int busyTimeoutMs) : m_folder(folder), m_marks(folder)
    {
        configureLibrary();
        if (sqlite3_open_v2(
                ":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(message);
        }
        setBusyTimeout(busyTimeoutMs);
        sqlite3_progress_handler(m_db, kPumpInstructions, pumpWhileStepping, nullptr);
        tsql::registerFunctions(m_db, folder);
        m_turn = std::make_unique<WriterTurn>(m_db, folder);
        m_statements = std::make_unique<StatementCache>(m_db);
        m_spools = std::make_unique<Spools>(m_db);
        m_checkpoints = std::make_unique<Checkpoints>(m_db);
        m_checkpoints->committed = [this](const char *xSchema) {
            if (m_turn)
                m_turn->wrote(QString::fromUtf8(xSchema));
        };
    }

    ~Physical()
    {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr); // no pump while it goes
        refreshStatistics();
        m_turn.reset();
        m_statements.reset();
        m_spools.reset();
        m_checkpoints.reset();
        for (sqlite3_stmt *version : std::as_const(m_schemaVersions))
            sqlite3_finalize(version);
        sqlite3_close_v2(m_db);
    }

    sqlite3 *db() const { return m_db; }
    const QString &folder() const { return m_folder; }

    // The table of a forward read's copy (SqliteSpools.h), empty.
    Spools::Spool &takeSpool(int columns)
    {
        Spools::Spool *spool = m_spools->take(columns);
        waitEnded();
        if (!spool)
            throw error();
        return *spool;
    }
    void releaseSpool(Spools::Spool &spool) { m_spools->release(spool); }

    // The checkpoints a commit left for later, run now (SqliteCheckpoints.h).
    void runDueCheckpoints() { m_checkpoints->runDue(); }

    // The planner's statistics of the tables this connection's queries used,
    // gathered again where they are missing or the table has grown much since
    // (SQLite's advice before a connection closes; usually nothing to do). A
    // failure (another process writing, a read-only file) leaves them as they were.
    void refreshStatistics()
    {
        if (!m_db || !sqlite3_get_autocommit(m_db))
            return;
        const int timeout = m_busyTimeoutMs;
        setBusyTimeout(0);
        sqlite3_exec(m_db, "PRAGMA analysis_limit=400; PRAGMA optimize", nullptr, nullptr, nullptr);
        setBusyTimeout(timeout);
    }

    // Attaches a database of the folder under its name when not yet attached.
    void attach(const QString &database)
    {
        const QString key = database.toUpper();
        if (database.isEmpty() || m_attached.contains(key))
            return;
        checkDatabaseName(database);
        const QString file = sqliteDatabaseFile(m_folder, database);
        if (!QFileInfo::exists(file))
            throw DbError(u"Database '"_s + database
                    + u"' does not exist. Make sure that the name is entered correctly."_s,
                u"42000"_s, 911);
        exec(u"ATTACH DATABASE "_s + quoteLiteral(file) + u" AS "_s + quoteIdentifier(database));
        exec(u"PRAGMA "_s + quoteIdentifier(database) + u".journal_mode=WAL"_s);
        exec(u"PRAGMA "_s + quoteIdentifier(database) + synchronous());
        exec(u"PRAGMA "_s + quoteIdentifier(database) + cacheSize());
        // Freed pages are not overwritten (a library built to zero them would write a
        // dropped table or a period's deleted rows to the log again, page by page).
        exec(u"PRAGMA "_s + quoteIdentifier(database) + u".secure_delete=FAST"_s);
        m_attached.insert(key);
    }

    // A prepared statement for the text (cached: SqliteStatementCache.h); null for a
    // text without a statement.
    CachedStatement *prepare(const QString &sql)
    {
        bool refused = false;
        CachedStatement *cached = m_statements->prepare(sql, refused);
        if (refused)
            throw error();
        return cached;
    }

    // A transaction statement (BEGIN, COMMIT, SAVEPOINT ...), prepared once.
    void control(const QString &sql)
    {
        sqlite3_stmt *stmt = m_statements->control(sql);
        if (!stmt)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        const int rc = sqlite3_step(stmt);
        waitEnded();
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), QString(), sqlite3_extended_errcode(m_db));
        runDueCheckpoints();
    }

    // The database holds no transaction (after BEGIN, only an error that made
    // SQLite roll the whole transaction back ends it: a full disk, an I/O error).
    bool outsideTransaction() const { return sqlite3_get_autocommit(m_db) != 0; }
    // The database rolled back the open transaction itself (an interrupted write, a
    // trigger's RAISE(ROLLBACK)).
    bool transactionLost() const { return savepointDepth > 0 && outsideTransaction(); }
    // No more of a lost transaction's work runs (it would run outside any transaction,
    // each statement committed alone) until its levels are rolled back.
    void refuseLostTransaction() const
    {
        if (transactionLost())
            throw DbError(u"The current transaction cannot be committed and cannot support operations that "
                          u"write to the log file. Roll back the transaction."_s,
                u"25000"_s, 3930);
    }

    void exec(const QString &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        waitEnded();
        if (rc != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            throw DbError(text);
        }
    }

    // The last error as SQL Server would word it where the system relies on it.
    DbError error() const
    {
        rethrowPumpFailure(); // an interruption by the pump fails as the pump failed
        const int code = sqlite3_extended_errcode(m_db);
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
            return duplicateKeyError(message);
        if (message.startsWith(u"Arithmetic overflow error converting "_s))
            return DbError(message, u"22003"_s, 8115);
        if (message == QLatin1StringView(textTruncatedMessage()))
            return DbError(message, u"22001"_s, 8152);
        return DbError(message, QString(), code);
    }

    const tsql::Translation &translation(const QString &tsqlText, const QString &currentDatabase)
    {
        if (m_schemaSeen != schemaGeneration())
            dropSchemaTranslations();
        QHash<QString, tsql::Translation> &cache = m_translations[currentDatabase];
        auto it = cache.find(tsqlText);
        if (it != cache.end() && !it->missingTable)
            return it.value();
        if (cache.size() > 2048)
            cache.clear();
        tsql::Context context;
        context.currentDatabase = currentDatabase;
        context.columns = [this](const QString &database, const QString &table) {
            return declaredColumns(database, table);
        };
        return cache.insert(tsqlText, tsql::translate(tsqlText, context)).value();
    }

    // The columns of a table for the translator, attaching its database when there is one.
    QList<tsql::DeclaredColumn> declaredColumns(const QString &database, const QString &table)
    {
        if (!database.isEmpty() && database.compare(u"temp"_s, Qt::CaseInsensitive) != 0) {
            checkDatabaseName(database);
            if (!m_attached.contains(database.toUpper())) {
                if (!QFileInfo::exists(sqliteDatabaseFile(m_folder, database)))
                    return {};
                attach(database);
            }
        }
        if (database.isEmpty() || database.compare(u"temp"_s, Qt::CaseInsensitive) == 0)
            return tsql::declaredColumns(m_db, database, table);
        // A posting run writes the same few wide tables in many statements: their
        // columns are read again only after the database's schema changed.
        const int version = schemaVersion(database);
        const QString key = database.toUpper() % u'.' % table.toUpper();
        const auto known = m_declared.constFind(key);
        if (known != m_declared.cend() && known->schemaVersion == version)
            return known->columns;
        QList<tsql::DeclaredColumn> columns = tsql::declaredColumns(m_db, database, table);
        if (!columns.isEmpty() && version >= 0)
            m_declared.insert(key, DeclaredTable { version, columns });
        return columns;
    }

    // The schema version of an attached database (SQLite's schema cookie); -1 when unknown.
    int schemaVersion(const QString &database)
    {
        sqlite3_stmt *&stmt = m_schemaVersions[database.toUpper()];
        if (!stmt) {
            const QByteArray sql = (u"PRAGMA "_s + quoteIdentifier(database) + u".schema_version"_s).toUtf8();
            if (sqlite3_prepare_v3(
                    m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
                return -1;
            }
        }
        const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_reset(stmt);
        return version;
    }

    // A CREATE or DROP TABLE is about to run; inside a transaction, its
    // rollback changes the schema again.
    void schemaChanging()
    {
        ++schemaGeneration();
        schemaChangedInTransaction = schemaChangedInTransaction || savepointDepth > 0;
    }

    // A transaction or savepoint ended.
    void transactionClosed(bool rolledBack)
    {
        if (rolledBack && schemaChangedInTransaction)
            ++schemaGeneration();
        if (savepointDepth == 0)
            schemaChangedInTransaction = false;
    }

    // Another process's lock is waited for up to ms (0: not at all).
    int busyTimeout() const { return m_busyTimeoutMs; }
    void setBusyTimeout(int ms)
    {
        sqlite3_busy_handler(m_db, ms > 0 ? busyWait : nullptr, this);
        m_busyTimeoutMs = ms;
    }

    // Before an outermost transaction begins: the writer's pause when one is due
    // (SqliteWriterTurn.h), the window painted meanwhile.
    void letWaitersIn()
    {
        m_turn->beforeOutermost(m_attached, m_marks, [] { runPumpIfDue(); });
        m_waitedForLock = false;
    }
    // The outermost transaction has the write lock: the turn counts from here, never the
    // wait for another's lock before it.
    void lockTaken() { m_turn->lockTaken(m_waitedForLock); }
    void outermostEnded() { m_turn->outermostEnded(); }

    // This connection waits for another's lock: marked for the holder to see
    // (SqliteWaiterMarks.h), until the statement that waited ends.
    void markWaiting() { m_marks.mark(m_attached); }
    void waitEnded() { m_marks.clear(); }

    // Savepoints shared by the logical connections of this folder.
    int savepointDepth = 0;
    quint64 transactions = 0; // outermost transactions begun so far
    bool schemaChangedInTransaction = false;
    // Writes of isolated connections that met this connection's write lock; they
    // run when its outermost transaction ends, committed or rolled back.
    std::vector<std::function<void()>> afterTransaction;

    void transactionEnded()
    {
        std::vector<std::function<void()>> queued;
        queued.swap(afterTransaction);
        for (const auto &write : queued)
            write();
    }

    // The columns read straight from the tables of a database, as described for
    // statements: the same columns are read by many statements (a posting run
    // reads a few wide tables in dozens of them).
    struct DeclaredColumns {
        QList<tsql::DeclaredColumn> columns;
        qsizetype next = 0;
    };
    struct TableColumns {
        int version = -1; // the database's schema version they were read in
        quint64 generation = 0; // and the schema generation
        quint64 checkedIn = 0; // the transaction the version was last read in (0: none)
        std::unordered_map<std::string, Column> byName; // by "TABLE\0COLUMN", named as the column
        // by table as SQLite names it: its declared columns, and where the last look-up found one
        std::unordered_map<std::string, DeclaredColumns> declared;
        std::string lastTable; // the table of the column described last, and its name
        QString lastTableName;
    };

    // The columns described so far of a database, dropped when its schema has
    // changed since; null when its schema version is not known.
    TableColumns *tableColumns(const char *database)
    {
        TableColumns &known = m_tableColumns[database];
        // A transaction of this connection holds the write lock (BEGIN IMMEDIATE):
        // while it lasts, only this process's statements change a schema, and the
        // generation counts those.
        const bool inTransaction = savepointDepth > 0 && !outsideTransaction();
        if (inTransaction && known.checkedIn == transactions && known.version >= 0
            && known.generation == schemaGeneration())
            return &known;
        const int version = schemaVersion(QString::fromUtf8(database));
        if (version < 0)
            return nullptr;
        if (known.version != version || known.generation != schemaGeneration()) {
            known.byName.clear();
            known.declared.clear();
            known.version = version;
            known.generation = schemaGeneration();
        }
        known.checkedIn = inTransaction ? transactions : 0;
        return &known;
    }

    // Column c of the statement, read from the table named by its database,
    // table and column (described the first time it is met).
    const Column &tableColumn(TableColumns &known, sqlite3_stmt *stmt, int c, const char *database,
        const char *table, const char *column, bool wide)
    {
        std::string key(table);
        key.push_back('\0');
        key.append(column);
        const auto [found, added] = known.byName.try_emplace(std::move(key));
        Column &described = found->second;
        if (!added)
            return described;
        if (const char *decl = sqlite3_column_decltype(stmt, c)) {
            const auto [type, newType] = m_declaredTypes.try_emplace(decl);
            if (newType)
                tsql::describeDeclaredType(QString::fromUtf8(decl), type->second);
            described.type = type->second.type;
            described.size = type->second.size;
            described.precision = type->second.precision;
            described.scale = type->second.scale;
        }
        if (known.lastTable != table) {
            known.lastTable = table;
            known.lastTableName = QString::fromUtf8(table);
        }
        described.baseTable = known.lastTableName;
        described.baseColumn = QString::fromUtf8(column);
        described.name = described.baseColumn;
        described.origin = described.baseTable % u'.' % described.baseColumn;
        described.nullable = takesNull(known, database, table, column, wide);
        return described;
    }

    // Whether a table's column takes NULL. A statement that reads many columns
    // (SELECT * of a wide table) has its tables' declarations read once for all
    // their columns, as the translator reads the tables it writes; a column of
    // another table is looked up by itself, a scan of its table's columns.
    bool takesNull(
        TableColumns &known, const char *database, const char *table, const char *column, bool wide)
    {
        auto declared = known.declared.find(table);
        if (declared == known.declared.end()) {
            const QString databaseName = QString::fromUtf8(database);
            QList<tsql::DeclaredColumn> columns;
            if (m_attached.contains(databaseName.toUpper())) {
                const QString key = databaseName.toUpper() % u'.' % QString::fromUtf8(table).toUpper();
                const auto read = m_declared.constFind(key);
                if (read != m_declared.cend() && read->schemaVersion == known.version)
                    columns = read->columns;
                else if (wide)
                    columns = declaredColumns(databaseName, QString::fromUtf8(table));
            }
            if (!columns.isEmpty())
                declared = known.declared.try_emplace(table, DeclaredColumns { columns, 0 }).first;
        }
        if (declared != known.declared.end()) {
            // Columns are mostly read in their declared order: the search starts after the last found.
            DeclaredColumns &d = declared->second;
            const qsizetype count = d.columns.size();
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype at = (d.next + i) % count;
                if (sameAsciiName(d.columns[at].name, column)) {
                    d.next = at + 1;
                    return !d.columns[at].notNull;
                }
            }
        }
        int notNull = 0;
        return sqlite3_table_column_metadata(
                   m_db, database, table, column, nullptr, nullptr, &notNull, nullptr, nullptr)
            != SQLITE_OK
            || notNull == 0;
    }

    // The same column name, as SQLite matches them: its UTF-8 bytes alike but for
    // the case of ASCII letters.
    static bool sameAsciiName(const QString &name, const char *column)
    {
        const auto upper = [](unsigned ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; };
        const qsizetype size = name.size();
        for (qsizetype i = 0; i < size; ++i) {
            const unsigned a = name.at(i).unicode();
            if (a >= 0x80) { // a name beyond ASCII: compared as the bytes SQLite holds
                const QByteArray bytes = name.toUtf8();
                if (std::strlen(column) != size_t(bytes.size()))
                    return false;
                for (qsizetype k = 0; k < bytes.size(); ++k)
                    if (upper(static_cast<unsigned char>(bytes[k]))
                        != upper(static_cast<unsigned char>(column[k])))
                        return false;
                return true;
            }
            if (column[i] == 0 || upper(a) != upper(static_cast<unsigned char>(column[i])))
                return false;
        }
        return column[size] == 0;
    }

private:
    std::unordered_map<std::string, TableColumns> m_tableColumns; // by database as SQLite names it
    std::unordered_map<std::string, Column> m_declaredTypes; // a declared type's text described

    static QString quoteLiteral(const QString &text)
    {
        QString q = text;
        q.replace(u'\'', u"''"_s);
        return u'\'' + q + u'\'';
    }

    // "UNIQUE constraint failed: DB.T.A, DB.T.B" -> the key's name as SQL Server gives it.
    DbError duplicateKeyError(const QString &message) const
    {
        QString table;
        const qsizetype colon = message.indexOf(u':');
        if (colon >= 0) {
            const QString first = message.mid(colon + 1).section(u',', 0, 0).trimmed();
            const QStringList parts = first.split(u'.');
            if (parts.size() >= 2)
                table = parts[parts.size() - 2];
        }
        const QString name = table.isEmpty() ? QString() : keyConstraintName(table);
        return DbError(u"Violation of PRIMARY KEY constraint '"_s + name
                + u"'. Cannot insert duplicate key in object 'dbo."_s + table + u"'. ("_s + message + u')',
            u"23000"_s, 2627);
    }

    // The name given in "CONSTRAINT <name> PRIMARY KEY", else "PK_" + table.
    QString keyConstraintName(const QString &table) const
    {
        for (const QString &schema : m_attached) {
            sqlite3_stmt *stmt = nullptr;
            const QByteArray sql = (u"SELECT sql FROM "_s + quoteIdentifier(schema)
                + u".sqlite_schema WHERE type='table' AND name=?1"_s)
                                       .toUtf8();
            if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                continue;
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            QString ddl;
            if (sqlite3_step(stmt) == SQLITE_ROW)
                ddl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
            const QStringList words = ddl.simplified().split(u' ');
            for (qsizetype i = 0; i + 2 < words.size(); ++i)
                if (words[i].compare(u"CONSTRAINT", Qt::CaseInsensitive) == 0
                    && words[i + 2].startsWith(u"PRIMARY", Qt::CaseInsensitive)) {
                    QString n = words[i + 1];
                    n.remove(u'"').remove(u'[').remove(u']');
                    return n;
                }
        }
        return u"PK_"_s + table;
    }

    sqlite3 *m_db = nullptr;
    QString m_folder;
    WaiterMarks m_marks;
    std::unique_ptr<WriterTurn> m_turn;
    int m_busyTimeoutMs = 0;
    QElapsedTimer m_busySince; // the wait in hand
    bool m_waitedForLock = false; // since the last letWaitersIn

    // SQLite's busy handler: waits up to the timeout, in steps, for another process's
    // lock; past a few seconds the observer hears of each step and may give the wait up.
    // Within it no statement may start (as within the pump).
    static int busyWait(void *physical, int count)
    {
        auto *self = static_cast<Physical *>(physical);
        if (count == 0) {
            self->m_busySince.start();
            self->m_waitedForLock = true;
            self->markWaiting();
        }
        const qint64 waited = self->m_busySince.elapsed();
        if (waited >= self->m_busyTimeoutMs)
            return 0;
        PumpState &pump = pumpState();
        // The window paints meanwhile.
        if (!runPumpIfDue())
            return 0;
        // A stop that stands (a termination signal too) is told at once, whatever the wait so far.
        if ((waited >= kLockWaitNoticeMs || lockWaitStopStands()) && lockWaitObserver() && !pump.inside) {
            pump.inside = true;
            bool goOn = false;
            try {
                goOn = lockWaitObserver()(waited);
            } catch (...) {
                goOn = false;
            }
            pump.inside = false;
            if (!goOn)
                return 0;
        }
        // SQLite's own steps: short at first, then 100 ms.
        static constexpr int kSteps[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
        const int step = kSteps[std::min<size_t>(size_t(count), std::size(kSteps) - 1)];
        sqlite3_sleep(int(std::min<qint64>(step, self->m_busyTimeoutMs - waited)));
        return 1;
    }
    QSet<QString> m_attached;
    int m_durableUsers = 0;
    QString synchronous() const
    {
        return m_durableUsers > 0 ? u".synchronous=FULL"_s : u".synchronous=NORMAL"_s;
    }
    int m_readingOnceUsers = 0;
    // SQLite's default of 2 MB of pages would read a master of some ten thousand
    // rows from the file on every lookup; 32 MB keeps it in memory. Work reading
    // most pages once gains nothing from them: 4 MB keeps its memory the same
    // whatever the period holds.
    bool m_writingOnly = false;
    QString cacheSize() const
    {
        if (m_writingOnly)
            return u".cache_size=-256"_s;
        return m_readingOnceUsers > 0 ? u".cache_size=-4096"_s : u".cache_size=-32768"_s;
    }

public:
    // While a user wants durable commits, every commit is synced before it returns.
    void setDurable(bool on)
    {
        const bool before = m_durableUsers > 0;
        m_durableUsers = std::max(0, m_durableUsers + (on ? 1 : -1));
        if (before == (m_durableUsers > 0))
            return;
        for (const QString &schema : m_attached)
            exec(u"PRAGMA "_s + quoteIdentifier(schema) + synchronous());
    }
    // A connection that only writes (the message log's) keeps the least page cache:
    // a large row written passes through it, nothing is read again.
    void setWritingOnly()
    {
        if (m_writingOnly)
            return;
        m_writingOnly = true;
        for (const QString &schema : m_attached)
            exec(u"PRAGMA "_s + quoteIdentifier(schema) + cacheSize());
    }
    // While a user reads most rows once, each database keeps a small page cache.
    void setReadingOnce(bool on)
    {
        const bool before = m_readingOnceUsers > 0;
        m_readingOnceUsers = std::max(0, m_readingOnceUsers + (on ? 1 : -1));
        if (before == (m_readingOnceUsers > 0))
            return;
        for (const QString &schema : m_attached)
            exec(u"PRAGMA "_s + quoteIdentifier(schema) + cacheSize());
    }

private:
    std::unique_ptr<StatementCache> m_statements;
    std::unique_ptr<Spools> m_spools;
    std::unique_ptr<Checkpoints> m_checkpoints;
    QHash<QString, QHash<QString, tsql::Translation>> m_translations; // by current database, then text
    quint64 m_schemaSeen = 0; // the schema generation the translations were made in
    struct DeclaredTable {
        int schemaVersion = -1;
        QList<tsql::DeclaredColumn> columns;
    };
    QHash<QString, DeclaredTable> m_declared; // by "DATABASE.TABLE" in upper case
    QHash<QString, sqlite3_stmt *> m_schemaVersions; // by database in upper case

    void dropSchemaTranslations()
    {
        for (QHash<QString, tsql::Translation> &cache : m_translations)
            cache.removeIf([](const auto &entry) { return entry.value().readsSchema; });
        m_schemaSeen = schemaGeneration();
    }
};

// A query's statement on this driver: its translation and its prepared
// statements, pinned in the physical connection's cache while it holds them.
class SqlitePrepared final : public PreparedStatement {
public:
    using PreparedStatement::PreparedStatement;
    ~SqlitePrepared() override { release(); }

    void release()
    {
        if (physical.lock())
            for (CachedStatement *cached : statements)
                if (cached)
                    --cached->pins;
        statements.clear();
        physical.reset();
        database.clear();
    }

    std::weak_ptr<Physical> physical; // the physical connection it was prepared on
    QString database; // the current database it was translated for
    quint64 schema = 0; // the schema generation it was translated in
    tsql::Translation translation;
    std::vector<CachedStatement *> statements; // one per translated statement; null: none to run
};

QList<FailedWrite> &failedDeferredWrites()
{
    static QList<FailedWrite> list;
    return list;
}

// Physical connections shared per folder (main thread only, as all database work).
std::map<QString, std::weak_ptr<Physical>> &sharedPhysicals()
{
    static std::map<QString, std::weak_ptr<Physical>> map;
    return map;
}

bool isWholeType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::LargeInt;
}

// The type of a column typed by its rows, widened by one more value read: a column
// with no type takes the value's, a whole one meeting a fraction or a larger whole
// number becomes fractional or large.
FieldType widerType(FieldType type, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return type == FieldType::Unknown || isWholeType(type) ? FieldType::Float : type;
    case QMetaType::Int:
        return type == FieldType::Unknown ? FieldType::Integer : type;
    case QMetaType::LongLong:
        return type == FieldType::Unknown || type == FieldType::Integer || type == FieldType::SmallInt
            ? FieldType::LargeInt
            : type;
    case QMetaType::QString:
        return type == FieldType::Unknown ? FieldType::WideString : type;
    case QMetaType::QByteArray:
        return type == FieldType::Unknown ? FieldType::Blob : type;
    default:
        return type;
    }
}

QVariant readValue(sqlite3_stmt *stmt, int i, FieldType type)
{
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return nullValue();
    switch (type) {
    case FieldType::Boolean:
        return sqlite3_column_int64(stmt, i) != 0;
    case FieldType::Integer:
    case FieldType::SmallInt:
        if (storage == SQLITE_INTEGER) {
            const qint64 v = sqlite3_column_int64(stmt, i);
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
        }
        break;
    case FieldType::LargeInt:
        if (storage == SQLITE_INTEGER)
            return QVariant(qint64(sqlite3_column_int64(stmt, i)));
        break;
    case FieldType::Float:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return sqlite3_column_double(stmt, i);
        break;
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        if (storage == SQLITE_TEXT) {
            const QString text = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
            QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss.zzz"_s);
            if (!dt.isValid())
                dt = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(text, u"yyyy-MM-dd"_s), QTime(0, 0));
            if (dt.isValid())
                return dt;
            return text;
        }
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return plat::fromTDateTime(sqlite3_column_double(stmt, i));
        break;
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, i);
        return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
    }
}

// An ASCII text written over a string no one else holds, in its own buffer
// when it fits; false for any other text (the string is then to be replaced).
bool asciiInto(QString &held, const unsigned char *text, qsizetype bytes)
{
    if (bytes > held.capacity())
        return false;
    if (held.size() != bytes)
        held.resize(bytes);
    char16_t *out = reinterpret_cast<char16_t *>(held.data());
    unsigned char high = 0; // the bits of every byte: 0x80 set when one is not ASCII
    for (qsizetype i = 0; i < bytes; ++i) {
        out[i] = text[i];
        high |= text[i];
    }
    return high < 0x80;
}

// readValue into a value kept from an earlier row: a whole number or a text of a
// column read as such replaces the value of the same type in place. The column is
// read through its value (one look-up of the column instead of one per call).
void readInto(QVariant &slot, sqlite3_stmt *stmt, int i, FieldType type)
{
    static_assert(int(FieldType::Time) == int(FieldType::Date) + 1
        && int(FieldType::DateTime) == int(FieldType::Time) + 1); // the dates and times, in a row
    const bool plain = type != FieldType::Boolean && (type < FieldType::Date || type > FieldType::DateTime);
    sqlite3_value *value = plain ? sqlite3_column_value(stmt, i) : nullptr;
    switch (value ? sqlite3_value_type(value) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        if (type != FieldType::LargeInt && type != FieldType::Float) {
            const qint64 v = sqlite3_value_int64(value);
            if (v >= INT_MIN && v <= INT_MAX) {
                static_assert(QVariant::Private::CanUseInternalSpace<int>); // held inside, never shared
                if (slot.typeId() == QMetaType::Int)
                    *static_cast<int *>(const_cast<void *>(slot.constData())) = int(v);
                else
                    slot = QVariant(int(v));
                return;
            }
        }
        break;
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        if (!text) // out of memory: read as before, which reports it
            break;
        const qsizetype bytes = sqlite3_value_bytes(value);
        // A string held by this value alone is written over where it stands (as setValue does).
        if (slot.typeId() == QMetaType::QString && slot.isDetached()) {
            QString &held = *static_cast<QString *>(const_cast<void *>(slot.constData()));
            if (held.isDetached() && asciiInto(held, text, bytes))
                return;
        }
        slot.setValue(QString::fromUtf8(reinterpret_cast<const char *>(text), bytes));
        return;
    }
    default:
        break;
    }
    slot = readValue(stmt, i, type);
}

// Room for a short text of one parameter, held by the caller until the statement was reset.
constexpr qsizetype kShortText = 64;

void bindValue(sqlite3_stmt *stmt, int index, const BoundValue &p, char *shortText)
{
    const QVariant &v = p.value;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        sqlite3_bind_null(stmt, index);
        return;
    case QMetaType::Int: // the common cases, read without a conversion
        sqlite3_bind_int64(stmt, index, *static_cast<const int *>(v.constData()));
        return;
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, *static_cast<const qint64 *>(v.constData()));
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QDateTime: {
        const QByteArray text = dateTimeText(v.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray text = dateTimeText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        // UTF-8 for a text parameter; bound where it lies, as a string is (below).
        const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
        if (p.type == FieldType::String || p.type == FieldType::FixedChar || p.type == FieldType::Memo)
            sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        else
            sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        return;
    }
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        // A short text of ASCII (codes, numbers, dates) goes as UTF-8, as the
        // databases hold it: SQLite would convert UTF-16 on every comparison.
        if (s.size() <= kShortText) {
            const QChar *chars = s.constData();
            qsizetype i = 0;
            while (i < s.size() && chars[i].unicode() < 0x80) {
                shortText[i] = char(chars[i].unicode());
                ++i;
            }
            if (i == s.size()) {
                sqlite3_bind_text(stmt, index, shortText, int(i), SQLITE_STATIC);
                return;
            }
        }
        // The value outlives the run of the statement, which rebinds before every run.
        sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_STATIC);
        return;
    }
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    }
}

class SqliteSession : public Session {
public:
    explicit SqliteSession(bool isolated) : m_isolated(isolated) { }
    ~SqliteSession() override { close(); }

    void open(const ConnectionString &cs, const QString &defaultDatabase, int timeoutSeconds) override
    {
        close();
        const QString folder = QDir(cs.dataSource()).absolutePath();
        if (cs.dataSource().isEmpty() || !QDir(folder).exists())
            throw DbError(u"The database folder does not exist: "_s + cs.dataSource(), u"08001"_s);
        const int busyMs = std::max(1, timeoutSeconds) * 1000;
        if (m_isolated) {
            m_physical = std::make_shared<Physical>(folder, busyMs);
        } else {
            auto &shared = sharedPhysicals()[folder];
            m_physical = shared.lock();
            if (!m_physical) {
                m_physical = std::make_shared<Physical>(folder, busyMs);
                shared = m_physical;
            }
        }
        const QString database = defaultDatabase.isEmpty() ? cs.initialCatalog() : defaultDatabase;
        if (!database.isEmpty())
            m_physical->attach(database);
        m_current = database;
    }

    // Never throws: it runs from the destructor. Each rollback ends its level even
    // when its statement fails, so the loop ends.
    void close() override
    {
        if (!m_physical)
            return;
        while (m_ownSavepoints > 0) {
            try {
                rollbackTransaction();
            } catch (const DbError &) {
                // The level is ended; the connection goes with the last session.
            }
        }
        try {
            setDurableCommits(false);
            setReadingOnce(false);
        } catch (const DbError &) {
            // A pragma on a failing file: the setting goes with the connection.
        }
        m_physical.reset();
    }

    bool isOpen() const override { return m_physical != nullptr; }
    QString currentDatabase() const override { return m_current; }
    ServerKind serverKind() const override { return ServerKind::SQLite; }

    Rows select(const QString &sql, const QList<BoundValue> &params, int) override
    {
        Rows rows;
        run(sql, params, &rows);
        return rows;
    }

    std::unique_ptr<PreparedStatement> prepare(const QString &sql) override
    {
        return std::make_unique<SqlitePrepared>(sql);
    }

    void selectPrepared(
        PreparedStatement &statement, const QList<BoundValue> &params, int, Rows &into) override
    {
        runPrepared(statement, params, &into);
    }

    // Steps the statement while the reader takes each chunk: it may run other
    // statements meanwhile (the chunks' reader is not handed on to them).
    void selectPreparedInChunks(PreparedStatement &statement, const QList<BoundValue> &params, int,
        int chunkRows, Rows &into, const std::function<bool(Rows &)> &each) override
    {
        m_chunks = &each;
        m_chunkRows = std::max(1, chunkRows);
        const auto handedOn = qScopeGuard([this] { m_chunks = nullptr; });
        into.total = -1;
        runPrepared(statement, params, &into);
        if (m_chunks) { // no statement returned rows: the reader is told of none
            into.total = into.rows.size();
            each(into);
        }
    }

    qint64 executePrepared(
        PreparedStatement &statement, const QList<BoundValue> &params, int timeoutSeconds) override
    {
        if (m_isolated) // may be queued behind a transaction: the text path handles that
            return execute(statement.sql(), params, timeoutSeconds);
        return runPrepared(statement, params, nullptr);
    }

    qint64 execute(const QString &sql, const QList<BoundValue> &params, int timeoutSeconds) override
    {
        std::shared_ptr<Physical> shared
            = m_isolated ? sharedPhysicals()[m_physical ? m_physical->folder() : QString()].lock() : nullptr;
        if (!shared || shared->savepointDepth == 0)
            return run(sql, params, nullptr);
        // The shared connection of this folder is inside a transaction; if it holds
        // the write lock, waiting would never end (one thread): the write is queued
        // until that transaction ends, so it survives a rollback of the work.
        m_physical->setBusyTimeout(0);
        try {
            const qint64 affected = run(sql, params, nullptr);
            m_physical->setBusyTimeout(std::max(1, timeoutSeconds) * 1000);
            return affected;
        } catch (const DbError &e) {
            m_physical->setBusyTimeout(std::max(1, timeoutSeconds) * 1000);
            if ((e.nativeCode() & 0xff) != SQLITE_BUSY)
                throw;
        }
        auto physical = m_physical;
        const QString current = m_current;
        shared->afterTransaction.push_back([physical, current, sql, params] {
            SqliteSession deferred(true);
            deferred.m_physical = physical;
            deferred.m_current = current;
            try {
                deferred.run(sql, params, nullptr);
            } catch (const DbError &e) {
                failedDeferredWrites().append({ sql, params, e.message() });
            }
            deferred.m_physical.reset();
        });
        return 1;
    }

    // The outermost transaction takes the write lock when it begins (BEGIN
    // IMMEDIATE), so writers of other processes wait for the busy timeout
    // instead of failing when a read of theirs would become a write; nested
    // ones are savepoints.
    void beginTransaction() override
    {
        Physical &p = physical();
        p.refuseLostTransaction();
        if (p.savepointDepth == 0 && !p.outsideTransaction())
            p.exec(u"ROLLBACK"_s); // left by a rollback that failed
        if (p.savepointDepth == 0) {
            p.letWaitersIn();
            p.control(u"BEGIN IMMEDIATE"_s);
            p.lockTaken();
            ++p.transactions;
        } else {
            p.control(u"SAVEPOINT qn_"_s + QString::number(p.savepointDepth));
        }
        ++p.savepointDepth;
        ++m_ownSavepoints;
    }

    void commitTransaction() override
    {
        Physical &p = physical();
        if (m_ownSavepoints == 0)
            throw DbError(u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s,
                u"25000"_s, 3902);
        const int depth = p.savepointDepth - 1;
        // A failed COMMIT (a full disk, an I/O error, busy past the timeout) leaves the
        // level open: the caller's rollback ends it, a no-op where SQLite has already
        // rolled the transaction back.
        p.control(depth == 0 ? u"COMMIT"_s : u"RELEASE qn_"_s + QString::number(depth));
        p.savepointDepth = depth;
        --m_ownSavepoints;
        p.transactionClosed(false);
        if (p.savepointDepth == 0) {
            p.outermostEnded();
            p.transactionEnded();
        }
    }

    bool rollsBackLevelsAlone() const override { return true; }

    bool transactionLost() const override
    {
        return m_physical && m_ownSavepoints > 0 && m_physical->transactionLost();
    }

    void rollbackTransaction() override
    {
        Physical &p = physical();
        if (m_ownSavepoints == 0)
            throw DbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."_s,
                u"25000"_s, 3903);
        // The level ends whatever the statement answers, so the bookkeeping never runs
        // below the database's: a rollback that fails leaves a transaction that the
        // next BEGIN rolls back.
        const int depth = --p.savepointDepth;
        --m_ownSavepoints;
        if (!p.outsideTransaction()) {
            const QString name = u"qn_"_s + QString::number(depth);
            p.exec(depth == 0 ? u"ROLLBACK"_s : u"ROLLBACK TO "_s + name + u"; RELEASE "_s + name);
        }
        p.transactionClosed(true);
        if (depth == 0) {
            p.outermostEnded();
            p.transactionEnded();
        }
    }

    void refreshStatistics() override
    {
        if (m_physical)
            m_physical->refreshStatistics();
    }

    void releaseMemory() override
    {
        if (m_physical && m_physical->db())
            sqlite3_db_release_memory(m_physical->db());
    }

    qint64 dataVersion() override
    {
        Physical &p = physical();
        if (m_current.isEmpty())
            return -1;
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = (u"PRAGMA "_s + quoteIdentifier(m_current) + u".data_version"_s).toUtf8();
        if (sqlite3_prepare_v2(p.db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        const qint64 version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return version;
    }

    void setDurableCommits(bool on) override
    {
        if (on != m_durable) {
            m_durable = on;
            physical().setDurable(on);
        }
    }

    void setWritingOnly() override { physical().setWritingOnly(); }

    void setLockWait(int ms) override { physical().setBusyTimeout(ms); }
    int lockWait() const override { return m_physical ? m_physical->busyTimeout() : -1; }

    void setReadingOnce(bool on) override
    {
        if (on != m_readingOnce) {
            m_readingOnce = on;
            physical().setReadingOnce(on);
        }
    }

    QStringList primaryKey(const QString &table) override { return tableInfo(table, true); }
    QStringList tableColumns(const QString &table) override { return tableInfo(table, false); }
    QStringList tableIndexes(const QString &table) override
    {
        Physical &p = physical();
        const auto [database, name] = splitTable(table);
        p.attach(database);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(
                p.db(), "SELECT name FROM pragma_index_list(?1, ?2) ORDER BY name", -1, &stmt, nullptr)
            != SQLITE_OK)
            throw p.error();
        const QByteArray t = name.toUtf8();
        const QByteArray d = database.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        QStringList names;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return names;
    }

private:
    Physical &physical()
    {
        if (!m_physical)
            throw DbError(u"Operation is not allowed when the object is closed."_s, u"08003"_s);
        // Within the pump a statement runs on this process's physical connection.
        if (pumpState().inside)
            throw DbError(u"The database is busy with a running job; try again when it ends."_s, u"HY000"_s);
        return *m_physical;
    }

    // "DB..T" / "DB.dbo.T" / "T" -> database and table.
    std::pair<QString, QString> splitTable(const QString &name) const
    {
        QStringList parts = name.split(u'.');
        for (QString &part : parts) {
            part = part.trimmed();
            if (part.startsWith(u'[') && part.endsWith(u']'))
                part = part.mid(1, part.size() - 2);
        }
        if (parts.size() >= 2)
            return { parts.first().isEmpty() ? m_current : parts.first(), parts.last() };
        return { m_current, parts.value(0) };
    }

    QStringList tableInfo(const QString &name, bool keyOnly)
    {
        Physical &p = physical();
        const auto [database, table] = splitTable(name);
        p.attach(database);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql
            = (u"SELECT name, pk FROM pragma_table_info(?1, ?2) ORDER BY "_s + (keyOnly ? u"pk"_s : u"cid"_s))
                  .toUtf8();
        if (sqlite3_prepare_v2(p.db(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw p.error();
        const QByteArray t = table.toUtf8();
        const QByteArray d = database.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        QStringList names;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (!keyOnly || sqlite3_column_int(stmt, 1) > 0)
                names.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
        return names;
    }

    // Runs one T-SQL text; rows of the last statement go to out (when given).
    qint64 run(const QString &text, const QList<BoundValue> &params, Rows *out)
    {
        Physical &p = physical();
        return runTranslation(p, p.translation(text, m_current), nullptr, params, out);
    }

    // Runs a prepared statement, translating and preparing it again when it was
    // made for another physical connection or current database.
    qint64 runPrepared(PreparedStatement &statement, const QList<BoundValue> &params, Rows *out)
    {
        if (typeid(statement) != typeid(SqlitePrepared))
            return run(statement.sql(), params, out);
        auto *prepared = static_cast<SqlitePrepared *>(&statement);
        Physical &p = physical();
        const tsql::Translation &last = prepared->translation;
        // The same control block: the same connection, alive (the weak pointer keeps the block of
        // a connection gone, so no later one shares it).
        const bool samePhysical
            = !prepared->physical.owner_before(m_physical) && !m_physical.owner_before(prepared->physical);
        if (!samePhysical || !sameText(prepared->database, m_current)
            || (last.readsSchema && (prepared->schema != schemaGeneration() || last.missingTable))) {
            prepared->release();
            prepared->translation = p.translation(prepared->sql(), m_current);
            prepared->schema = schemaGeneration();
            const tsql::Translation &t = prepared->translation;
            if (t.kind == tsql::Translation::Kind::Select || t.kind == tsql::Translation::Kind::Statement) {
                for (const QString &database : t.databases)
                    p.attach(database);
                prepared->physical = m_physical;
                try {
                    for (const QString &sql : t.statements) {
                        CachedStatement *cached = p.prepare(sql);
                        if (cached)
                            ++cached->pins;
                        prepared->statements.push_back(cached);
                    }
                } catch (...) {
                    prepared->release();
                    throw;
                }
            }
            prepared->physical = m_physical;
            prepared->database = m_current;
        }
        return runTranslation(p, prepared->translation, &prepared->statements, params, out);
    }

    // Runs a translation; `pinned` holds its statements already prepared (else they are looked up).
    qint64 runTranslation(Physical &p, const tsql::Translation &t,
        const std::vector<CachedStatement *> *pinned, const QList<BoundValue> &params, Rows *out)
    {
        // Many short statements in a row call the pump too (SQLite calls it within long ones only).
        if (pumpState().pump) {
            runPumpIfDue();
            rethrowPumpFailure();
        }
        if (out && t.kind != tsql::Translation::Kind::Select && t.kind != tsql::Translation::Kind::Statement)
            *out = Rows(); // nothing to run: no result set
        switch (t.kind) {
        case tsql::Translation::Kind::Use:
            p.attach(t.database);
            m_current = t.database;
            return -1;
        case tsql::Translation::Kind::Begin:
            beginTransaction();
            return -1;
        case tsql::Translation::Kind::Commit:
            commitTransaction();
            return -1;
        case tsql::Translation::Kind::Rollback:
            while (m_ownSavepoints > 0)
                rollbackTransaction();
            return -1;
        case tsql::Translation::Kind::Nothing:
            return -1;
        case tsql::Translation::Kind::CreateDatabase:
            checkDatabaseName(t.database);
            if (!createSqliteDatabase(p.folder(), t.database))
                throw DbError(
                    u"Database '"_s + t.database + u"' already exists. Choose a different database name."_s,
                    u"42000"_s, 1801);
            return -1;
        case tsql::Translation::Kind::Backup:
            backup(p, t, params);
            return -1;
        default:
            break;
        }
        if (params.size() < t.parameterCount)
            throw DbError(u"No value given for one or more required parameters."_s, u"07002"_s);
        if (out && t.statements.isEmpty())
            *out = Rows();
        if (!pinned)
            for (const QString &database : t.databases)
                p.attach(database);
        if (t.changesSchema)
            p.schemaChanging();
        qint64 affected = -1;
        for (qsizetype n = 0; n < t.statements.size(); ++n) {
            const bool last = n == t.statements.size() - 1;
            CachedStatement *cached = nullptr;
            if (pinned) {
                cached = (*pinned)[size_t(n)]; // reset by its last run; every slot is bound anew
            } else {
                cached = p.prepare(t.statements[n]);
            }
            if (!cached && last && out)
                *out = Rows();
            const qint64 count = cached ? step(p, *cached, params, last ? out : nullptr) : -1;
            if (count >= 0)
                affected = affected < 0 ? count : affected + count;
        }
        return affected;
    }

    // BACKUP DATABASE: a copy of the database file through SQLite's backup API;
    // the path is the server's (a Windows path), mapped to this machine.
    static void backup(Physical &p, const tsql::Translation &t, const QList<BoundValue> &params)
    {
        const auto value = [&params](int parameter, const QString &literal) {
            if (parameter <= 0)
                return literal;
            if (parameter > params.size())
                throw DbError(u"No value given for one or more required parameters."_s, u"07002"_s);
            return params[parameter - 1].value.toString();
        };
        const QString database = value(t.databaseParameter, t.database).trimmed();
        const QString file = plat::paths::toLocal(value(t.fileParameter, t.file));
        p.attach(database);
        // The copy holds what the database holds: its owner's only, like the
        // database. The name is predictable and its folder may be open to others:
        // a link or another account's file planted under it is refused, and the
        // copy is made in a folder of our own beside it, then renamed over it.
        const QByteArray target = QFile::encodeName(file);
        struct stat planted { };
        if (::lstat(target.constData(), &planted) == 0
            && (S_ISLNK(planted.st_mode) || !S_ISREG(planted.st_mode) || planted.st_uid != ::geteuid()))
            throw DbError(u"Cannot open backup device '"_s + file
                    + u"': it is a link or another user's file. BACKUP DATABASE is terminating abnormally."_s,
                u"42000"_s, 3201);
        QByteArray privateFolder = QFile::encodeName(QFileInfo(file).absolutePath()) + "/.backup-XXXXXX";
        if (!::mkdtemp(privateFolder.data()))
            throw DbError(
                u"Cannot open backup device '"_s + file + u"'. BACKUP DATABASE is terminating abnormally."_s,
                u"42000"_s, 3201);
        const QByteArray copy = privateFolder + '/' + QFileInfo(file).fileName().toUtf8();
        const auto cleanUp = qScopeGuard([&] { QDir(QFile::decodeName(privateFolder)).removeRecursively(); });
        if (!plat::createOwnerOnlyFile(QFile::decodeName(copy)))
            throw DbError(
                u"Cannot open backup device '"_s + file + u"'. BACKUP DATABASE is terminating abnormally."_s,
                u"42000"_s, 3201);
        sqlite3 *targetDb = nullptr;
        if (sqlite3_open_v2(copy.constData(), &targetDb,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr)
            != SQLITE_OK) {
            sqlite3_close(targetDb);
            throw DbError(
                u"Cannot open backup device '"_s + file + u"'. BACKUP DATABASE is terminating abnormally."_s,
                u"42000"_s, 3201);
        }
        sqlite3_backup *job = sqlite3_backup_init(targetDb, "main", p.db(), database.toUtf8().constData());
        int rc = job ? sqlite3_backup_step(job, -1) : sqlite3_errcode(targetDb);
        if (job)
            rc = sqlite3_backup_finish(job) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : rc;
        const QString message = QString::fromUtf8(sqlite3_errmsg(targetDb));
        sqlite3_close(targetDb);
        if (rc != SQLITE_OK)
            throw DbError(
                u"BACKUP DATABASE is terminating abnormally. ("_s + message + u')', u"42000"_s, 3013);
        // The rename replaces a name, never what a link planted since points at.
        if (::rename(copy.constData(), target.constData()) != 0)
            throw DbError(u"Cannot open backup device '"_s + file + u"' ("_s
                    + QString::fromLocal8Bit(std::strerror(errno))
                    + u"). BACKUP DATABASE is terminating abnormally."_s,
                u"42000"_s, 3201);
    }

    // The parameter each slot of a statement takes ("?N": the Nth).
    static void describeSlots(CachedStatement &cached)
    {
        sqlite3_stmt *stmt = cached.stmt;
        const int count = sqlite3_bind_parameter_count(stmt);
        cached.slots.reserve(count);
        for (int i = 1; i <= count; ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            int slot = name && name[0] == '?' ? 0 : i;
            if (name && name[0] == '?')
                for (const char *digit = name + 1; *digit >= '0' && *digit <= '9'; ++digit)
                    slot = slot * 10 + (*digit - '0');
            cached.slots.append(slot);
        }
        cached.slotsKnown = true;
    }

    // The databases whose columns a statement reads, with the columns described
    // so far of each (checked against its schema version: mostly one database).
    using DescribedDatabases = QVarLengthArray<std::pair<const char *, Physical::TableColumns *>, 4>;

    static Physical::TableColumns *describedColumns(
        Physical &p, DescribedDatabases &databases, const char *database)
    {
        const auto checked = std::find_if(databases.begin(), databases.end(),
            [database](const auto &d) { return std::strcmp(d.first, database) == 0; });
        if (checked != databases.end())
            return checked->second;
        Physical::TableColumns *known = p.tableColumns(database);
        databases.append({ database, known });
        return known;
    }

    // The described columns of the databases a statement reads, before its first step.
    static DescribedDatabases describedDatabases(Physical &p, sqlite3_stmt *stmt)
    {
        DescribedDatabases databases;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c)
            if (const char *database = sqlite3_column_database_name(stmt, c))
                describedColumns(p, databases, database);
        return databases;
    }

    // Columns of a statement as declared: name, type, size, base table and column.
    static void describe(Physical &p, CachedStatement &cached, DescribedDatabases &databases)
    {
        sqlite3_stmt *stmt = cached.stmt;
        const int columns = sqlite3_column_count(stmt);
        cached.columns.reserve(columns);
        cached.types.reserve(size_t(columns));
        // Reading a table's declaration costs as much as looking up some sixteen of its columns.
        const bool wide = columns >= 16;
        for (int c = 0; c < columns; ++c) {
            Column col;
            const char *name = sqlite3_column_name(stmt, c);
            const char *origin = sqlite3_column_origin_name(stmt, c);
            const char *table = sqlite3_column_table_name(stmt, c);
            const char *database = origin && table ? sqlite3_column_database_name(stmt, c) : nullptr;
            Physical::TableColumns *known = database ? describedColumns(p, databases, database) : nullptr;
            if (known) {
                col = p.tableColumn(*known, stmt, c, database, table, origin, wide);
                if (std::strcmp(name, origin) != 0)
                    col.name = QString::fromUtf8(name);
            } else {
                col.name = QString::fromUtf8(name);
                const char *decl = sqlite3_column_decltype(stmt, c);
                if (decl)
                    tsql::describeDeclaredType(QString::fromUtf8(decl), col);
                if (table)
                    col.baseTable = QString::fromUtf8(table);
                if (origin) {
                    col.baseColumn = QString::fromUtf8(origin);
                    int notNull = 0;
                    if (sqlite3_table_column_metadata(p.db(), sqlite3_column_database_name(stmt, c), table,
                            origin, nullptr, nullptr, &notNull, nullptr, nullptr)
                        == SQLITE_OK)
                        col.nullable = notNull == 0;
                }
            }
            cached.types.push_back(col.type);
            if (col.type == FieldType::Unknown || isWholeType(col.type))
                cached.rowTyped.push_back(c);
            cached.columns.append(std::move(col));
        }
        cached.described = true;
    }

    qint64 step(Physical &p, CachedStatement &cached, const QList<BoundValue> &params, Rows *out)
    {
        p.refuseLostTransaction();
        if (!cached.slotsKnown)
            describeSlots(cached);
        sqlite3_stmt *stmt = cached.stmt;
        const QList<int> &slots = cached.slots;
        // Short texts are bound from here without a copy: every slot is bound again before a step.
        char shortText[8 * kShortText];
        std::unique_ptr<char[]> moreText;
        char *texts = shortText;
        if (slots.size() > 8) {
            moreText = std::make_unique<char[]>(size_t(slots.size() * kShortText));
            texts = moreText.get();
        }
        // Reset however the run ends (before the texts go): a statement kept prepared is never left busy.
        const auto reset = qScopeGuard([stmt] { sqlite3_reset(stmt); });
        for (qsizetype i = 0; i < slots.size(); ++i) {
            const int index = slots[i];
            if (index >= 1 && index <= params.size())
                bindValue(stmt, int(i + 1), params[index - 1], texts + i * kShortText);
            else
                sqlite3_bind_null(stmt, int(i + 1));
        }
        // The columns are described as the statement ran (its first step reads the
        // schema again when another process changed it), from the columns described
        // before of schema versions read before that step.
        DescribedDatabases databases;
        if (!cached.described)
            databases = describedDatabases(p, stmt);
        // Rows read in chunks are copied aside as read (SqliteSpools.h): the
        // copy's table is ready, and its transaction begun, before the statement's first step.
        std::optional<SpoolRun> spooled;
        if (out && m_chunks && sqlite3_column_count(stmt) > 0)
            spooled.emplace(p, stmt, sqlite3_column_count(stmt));
        int rc = sqlite3_step(stmt);
        p.waitEnded();
        if (cached.described
            && sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != cached.reprepared) {
            // Another process changed the schema and SQLite prepared the statement again:
            // its columns are described again (they may be others, or in another order).
            cached.columns.clear();
            cached.types.clear();
            cached.rowTyped.clear();
            cached.described = false;
            databases = describedDatabases(p, stmt);
        }
        if (!cached.described && (rc == SQLITE_ROW || rc == SQLITE_DONE)) {
            describe(p, cached, databases);
            cached.reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
        }
        const QList<Column> &described = cached.columns; // shared with earlier results: read only
        const int columns = int(described.size());
        const FieldType *types = cached.types.data();
        // The type of a column typed by its rows covers every row it returns, as the
        // server's type precedence does: no value is converted by another row's type.
        QVarLengthArray<FieldType, 64> rowTypes;
        if (out) {
            if (out->columns.constData() != described.constData() || out->columns.size() != columns)
                out->columns = described; // a list kept from the last run is kept
            for (const int c : cached.rowTyped)
                rowTypes.append(cached.types[size_t(c)]);
        }
        // Row lists left in `out` by the caller are refilled in place when no one else holds them.
        qsizetype count = 0;
        const auto dropUnfilled = qScopeGuard([out, &count] {
            if (out)
                out->rows.resize(count);
        });
        const auto widen = [&](const QVariant *values) {
            for (qsizetype k = 0; k < rowTypes.size(); ++k)
                rowTypes[k] = widerType(rowTypes[k], values[cached.rowTyped[size_t(k)]]);
        };
        const auto settleTypes = [&] {
            for (qsizetype k = 0; k < rowTypes.size(); ++k) {
                const int c = cached.rowTyped[size_t(k)];
                if (out->columns.at(c).type != rowTypes[k])
                    out->columns[c].type = rowTypes[k];
            }
        };
        // Rows read in chunks go to their reader chunk by chunk (not to a statement it runs).
        const std::function<bool(Rows &)> *chunks = out ? std::exchange(m_chunks, nullptr) : nullptr;
        const int chunkRows = m_chunkRows;
        // Whether the reader takes more.
        const auto handChunk = [&] {
            out->rows.resize(count);
            settleTypes();
            const bool more = (*chunks)(*out);
            count = 0;
            return more;
        };
        // The row the statement `from` stands on, as the next row of `out`.
        const auto readRow = [&](sqlite3_stmt *from) {
            if (count < out->rows.size()) {
                QVariantList &row = out->rows[count];
                if (row.size() == columns && row.isDetached()) {
                    QVariant *values = row.data();
                    for (int c = 0; c < columns; ++c)
                        readInto(values[c], from, c, types[c]);
                    widen(values);
                    ++count;
                    return;
                }
            }
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(readValue(from, c, types[c]));
            widen(row.constData());
            if (count < out->rows.size())
                out->rows[count] = std::move(row);
            else
                out->rows.append(std::move(row));
            ++count;
        };
        // (a statement prepared again with other columns as it ran is handed on whole)
        if (chunks && columns > 0 && spooled && spooled->columns == columns) {
            handSpooledChunks(p, *spooled, rc, columns, chunkRows, count, out->total, readRow, handChunk);
            count = out->rows.size(); // the lists the reader gave back, kept for the next run
            return -1;
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
            if (out && columns > 0)
                readRow(stmt);
        if (rc != SQLITE_DONE)
            throw p.error();
        p.runDueCheckpoints();
        if (chunks) {
            out->total = count; // handed whole
            handChunk();
            count = out->rows.size(); // the lists the reader gave back, kept for the next run
        } else {
            settleTypes();
        }
        const bool readOnly = columns > 0 || sqlite3_stmt_readonly(stmt);
        if (readOnly)
            return -1;
        return sqlite3_changes64(p.db());
    }

    // The copy of a forward read's rows: its table taken, and a transaction of its
    // own begun where none is open (one for all the rows copied); rolled back and the
    // table emptied however the read ends.
    struct SpoolRun {
        SpoolRun(Physical &p, sqlite3_stmt *source, int columns)
            : p(p), source(source), columns(columns), spool(p.takeSpool(columns)), own(p.outsideTransaction())
        {
            if (own) {
                try {
                    p.exec(u"BEGIN"_s);
                } catch (...) {
                    p.releaseSpool(spool);
                    throw;
                }
            }
        }
        ~SpoolRun()
        {
            if (own && !committed) {
                sqlite3_reset(source);
                if (!p.outsideTransaction())
                    sqlite3_exec(p.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            }
            p.releaseSpool(spool);
        }
        SpoolRun(const SpoolRun &) = delete;
        SpoolRun &operator=(const SpoolRun &) = delete;
        Physical &p;
        sqlite3_stmt *source;
        int columns;
        Spools::Spool &spool;
        bool own;
        bool committed = false;
    };

    // The source statement's rows copied, the statement ended, and the copy handed
    // to the reader a chunk at a time (SqliteSpools.h).
    template<typename ReadRow, typename HandChunk>
    static void handSpooledChunks(Physical &p, SpoolRun &run, int rc, int columns, int chunkRows,
        qsizetype &count, qint64 &total, const ReadRow &readRow, const HandChunk &handChunk)
    {
        sqlite3_stmt *stmt = run.source;
        Spools::Spool &spool = run.spool;
        qint64 rows = 0;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            for (int c = 0; c < columns; ++c)
                sqlite3_bind_value(spool.insert, c + 1, sqlite3_column_value(stmt, c));
            const int copied = sqlite3_step(spool.insert);
            sqlite3_reset(spool.insert);
            if (copied != SQLITE_DONE)
                throw p.error();
            ++rows;
        }
        if (rc != SQLITE_DONE)
            throw p.error();
        total = rows;
        sqlite3_reset(stmt); // the read ends here
        if (run.own) {
            p.exec(u"COMMIT"_s);
            run.committed = true;
        }
        p.runDueCheckpoints();
        sqlite3_stmt *select = spool.select;
        qint64 after = 0, handed = 0;
        do {
            sqlite3_bind_int64(select, 1, after);
            sqlite3_bind_int(select, 2, chunkRows);
            {
                const auto ended = qScopeGuard([select] { sqlite3_reset(select); });
                int read = SQLITE_ROW;
                while ((read = sqlite3_step(select)) == SQLITE_ROW) {
                    readRow(select);
                    after = sqlite3_column_int64(select, columns);
                }
                if (read != SQLITE_DONE)
                    throw p.error();
            }
            // Rows gone from the copy (a rollback under the reader) would be waited for forever.
            if (count == 0 && handed < rows)
                throw DbError(u"The rows of a forward read were lost from its copy before they were read."_s);
            handed += count;
            if (!handChunk())
                return;
        } while (handed < rows);
    }

    bool m_isolated;
    // The reader of the rows of the next statement that returns them in chunks.
    const std::function<bool(Rows &)> *m_chunks = nullptr;
    int m_chunkRows = 0;
    std::shared_ptr<Physical> m_physical;
    QString m_current;
    int m_ownSavepoints = 0;
    bool m_durable = false;
    bool m_readingOnce = false;
};

} // namespace

QString sqliteDatabaseFile(const QString &folder, const QString &database)
{
    return QDir(folder).filePath(database.toUpper() + u".db"_s);
}

bool createSqliteDatabase(const QString &folder, const QString &database)
{
    const QString file = sqliteDatabaseFile(folder, database);
    if (QFileInfo::exists(file))
        return false;
    configureLibrary();
    // Owner-only from its first byte: SQLite gives its journals (-wal, -shm,
    // -journal) the database file's mode.
    if (!plat::createOwnerOnlyFile(file))
        return false;
    sqlite3 *db = nullptr;
    const bool ok
        = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::unique_ptr<Session> createSqliteSession(bool isolated)
{
    return std::make_unique<SqliteSession>(isolated);
}

QList<FailedWrite> takeFailedDeferredWrites()
{
    return std::exchange(failedDeferredWrites(), {});
}

} // namespace plat::db
