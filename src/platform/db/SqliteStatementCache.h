// The embedded driver's prepared statements kept for reuse, by their text. Invariant: at
// most kKept statements are kept (the new one among them), the least recently used
// finalized first, never one a query's prepared statement holds (pins > 0: its
// statement pointer stays valid while held); a statement taken again is reset and its
// bindings cleared. The transaction statements (BEGIN, COMMIT, SAVEPOINT ...) are kept
// apart, each prepared once (a posting run issues two for every line).
#pragma once

#include "platform/db/FieldType.h"
#include "platform/db/Types.h"

#include <QHash>
#include <QList>
#include <QString>
#include <list>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat::db {

// One prepared statement, kept for reuse.
struct CachedStatement {
    sqlite3_stmt *stmt = nullptr;
    std::list<QString>::iterator lru;
    // Parameter slots in "?N" order, read once; declared columns, read once per
    // statement after its first step (so from the schema it ran on).
    bool slotsKnown = false;
    bool described = false;
    int reprepared = 0; // SQLite's count of its new preparations when the columns were described
    QList<Column> columns;
    std::vector<FieldType> types; // the columns' declared types
    // Columns whose type is taken from the rows they return: those with no declared
    // type and those declared whole (a fraction in one makes it fractional).
    std::vector<int> rowTyped;
    QList<int> slots;
    int pins = 0; // prepared statements holding it: never evicted while held
};

class StatementCache {
public:
    static constexpr size_t kKept = 256;

    explicit StatementCache(sqlite3 *xDb) : m_db(xDb) { }
    ~StatementCache() { finalize(); }
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;
    // Every statement finalized (before the connection closes).
    void finalize();

    // The statement of the text, kept; null for a text without a statement (comments,
    // blanks), xRefused set when SQLite refused it (its error stands on the connection).
    CachedStatement *prepare(const QString &xSql, bool &xRefused);
    // A transaction statement, prepared once; null when SQLite refused it.
    sqlite3_stmt *control(const QString &xSql);

private:
    struct TextHash {
        size_t operator()(const QString &text) const noexcept { return qHash(text); }
    };
    sqlite3 *m_db;
    std::unordered_map<QString, CachedStatement, TextHash> m_statements;
    std::list<QString> m_lru;
    QHash<QString, sqlite3_stmt *> m_controls;
};

} // namespace plat::db
