// The embedded driver's prepared statements kept for reuse (see SqliteStatementCache.h).
#include "platform/db/SqliteStatementCache.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace plat::db {

void StatementCache::finalize()
{
    for (auto &[sql, cached] : m_statements)
        sqlite3_finalize(cached.stmt);
    m_statements.clear();
    m_lru.clear();
    for (sqlite3_stmt *control : std::as_const(m_controls))
        sqlite3_finalize(control);
    m_controls.clear();
}

CachedStatement *StatementCache::prepare(const QString &xSql, bool &xRefused)
{
    xRefused = false;
    const auto [it, added] = m_statements.try_emplace(xSql); // one look-up, hit or not
    if (!added) {
        m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
        sqlite3_reset(it->second.stmt);
        sqlite3_clear_bindings(it->second.stmt);
        return &it->second;
    }
    auto unprepared = qScopeGuard([this, entry = it] { m_statements.erase(entry); }); // until prepared
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = xSql.toUtf8();
    if (sqlite3_prepare_v3(
            m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK) {
        xRefused = true;
        return nullptr;
    }
    if (!stmt) // only comments or blanks
        return nullptr;
    unprepared.dismiss();
    // Up to kKept, the new one among them (it is not in the list of uses yet).
    for (auto victim = m_lru.end(); m_statements.size() > kKept && victim != m_lru.begin();) {
        --victim;
        auto last = m_statements.find(*victim);
        if (last->second.pins > 0)
            continue;
        sqlite3_finalize(last->second.stmt);
        m_statements.erase(last);
        victim = m_lru.erase(victim);
    }
    m_lru.push_front(xSql);
    it->second.stmt = stmt;
    it->second.lru = m_lru.begin();
    return &it->second;
}

sqlite3_stmt *StatementCache::control(const QString &xSql)
{
    sqlite3_stmt *&stmt = m_controls[xSql];
    if (!stmt && sqlite3_prepare_v2(m_db, xSql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        m_controls.remove(xSql);
        return nullptr;
    }
    return stmt;
}

} // namespace plat::db
