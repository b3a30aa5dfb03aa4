// The embedded driver's checkpoints (see SqliteCheckpoints.h).
#include "platform/db/SqliteCheckpoints.h"

#include "platform/db/SqlitePump.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

namespace plat::db {
namespace {

// A query of the connection has rows still to read.
bool readsStillRunning(sqlite3 *xDb)
{
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(xDb, nullptr); stmt; stmt = sqlite3_next_stmt(xDb, stmt))
        if (sqlite3_stmt_busy(stmt) && sqlite3_column_count(stmt) > 0)
            return true;
    return false;
}

} // namespace

Checkpoints::Checkpoints(sqlite3 *xDb) : m_db(xDb)
{
    sqlite3_wal_hook(m_db, walCommitted, this);
}

// Copying a large log into its database (one a long read kept from being copied as it
// grew) takes a while, which SQLite spends within the commit without a progress call.
void Checkpoints::runDue()
{
    if (m_due.empty())
        return;
    const std::vector<std::string> due = std::exchange(m_due, {});
    std::vector<int> copied(due.size(), -1);
    sqlite3 *db = m_db;
    auto done = std::async(std::launch::async, [db, &due, &copied] {
        for (size_t i = 0; i < due.size(); ++i) {
            int logged = 0;
            if (sqlite3_wal_checkpoint_v2(db, due[i].c_str(), SQLITE_CHECKPOINT_PASSIVE, &logged, &copied[i])
                != SQLITE_OK)
                copied[i] = -1;
        }
    });
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        runPumpIfDue();
    done.get(); // what the pump threw ends the next statement
    for (size_t i = 0; i < due.size(); ++i)
        if (copied[i] >= 0)
            m_wal[due[i]].copied = copied[i];
}

int Checkpoints::walCommitted(void *xSelf, sqlite3 *xDb, const char *xSchema, int xFrames)
{
    auto *self = static_cast<Checkpoints *>(xSelf);
    if (self->committed)
        self->committed(xSchema);
    if (xFrames < kCheckpointFrames)
        return SQLITE_OK;
    WalState &wal = self->m_wal[xSchema];
    if (wal.copied > xFrames) // the log started again from its beginning
        wal = {};
    if (!pumpState().pump || xFrames - wal.copied < kLongCheckpointFrames) {
        int logged = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(xDb, xSchema, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK)
            wal.copied = copied;
        wal.tried = xFrames;
        return SQLITE_OK;
    }
    // A read still running keeps the rest from being copied: tried again some pages later.
    if (xFrames < wal.tried + kCheckpointFrames && readsStillRunning(xDb))
        return SQLITE_OK;
    wal.tried = xFrames;
    if (std::find(self->m_due.begin(), self->m_due.end(), xSchema) == self->m_due.end())
        self->m_due.emplace_back(xSchema);
    return SQLITE_OK;
}

} // namespace plat::db
