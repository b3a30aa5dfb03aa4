// The tables of the embedded driver's forward reads (see SqliteSpools.h).
#include "platform/db/SqliteSpools.h"

#include <sqlite3.h>

namespace plat::db {
namespace {

sqlite3_stmt *preparedForSpool(sqlite3 *xDb, const QByteArray &xSql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(xDb, xSql.constData(), int(xSql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

} // namespace

void Spools::finalize()
{
    for (auto &[key, spool] : m_spools) {
        sqlite3_finalize(spool.insert);
        sqlite3_finalize(spool.select);
        sqlite3_finalize(spool.clear);
    }
    m_spools.clear();
}

Spools::Spool *Spools::take(int xColumns)
{
    Spool &spool = m_spools[{ m_depth, xColumns }];
    if (!spool.insert || !spool.select || !spool.clear) {
        const QByteArray table
            = "temp.qn_rows_" + QByteArray::number(m_depth) + '_' + QByteArray::number(xColumns);
        QByteArray names, slots;
        for (int c = 0; c < xColumns; ++c) {
            names += (c ? ",c" : "c") + QByteArray::number(c);
            slots += c ? ",?" : "?";
        }
        spool.create = "CREATE TABLE IF NOT EXISTS " + table + " (" + names + ')';
        if (sqlite3_exec(m_db, spool.create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return nullptr;
        sqlite3_finalize(spool.insert); // (left by a preparation that failed)
        sqlite3_finalize(spool.select);
        sqlite3_finalize(spool.clear);
        spool.insert = preparedForSpool(m_db, "INSERT INTO " + table + " VALUES (" + slots + ')');
        spool.select = preparedForSpool(
            m_db, "SELECT " + names + ",rowid FROM " + table + " WHERE rowid>?1 ORDER BY rowid LIMIT ?2");
        spool.clear = preparedForSpool(m_db, "DELETE FROM " + table);
        if (!spool.insert || !spool.select || !spool.clear)
            return nullptr;
    } else if (sqlite3_exec(m_db, spool.create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return nullptr; // (made again when a transaction it was made in was rolled back)
    }
    // Rows an earlier read left (its emptying failed, or a rollback may undo it) would reach this one.
    if (!spool.emptied && !empty(spool))
        return nullptr;
    ++m_depth;
    return &spool;
}

void Spools::release(Spool &xSpool)
{
    --m_depth;
    empty(xSpool);
}

bool Spools::empty(Spool &xSpool)
{
    const bool done = sqlite3_step(xSpool.clear) == SQLITE_DONE;
    sqlite3_reset(xSpool.clear);
    // Within a transaction (one the reader left open), the rows come back if it rolls back.
    xSpool.emptied = done && sqlite3_get_autocommit(m_db) != 0;
    return done;
}

} // namespace plat::db
