// The embedded driver's checkpoints: a database's write-ahead log copied into it.
// Invariant: after a commit whose log holds kCheckpointFrames pages or more (some 64 MB;
// SQLite's own mark, 1,000, costs a run of many small commits a sync of the log and the
// database every few hundred documents), a passive checkpoint of that database runs,
// within the commit (SQLite's WAL hook) or, while a job runs from its window (a pump is
// set) and more than kLongCheckpointFrames pages wait (some tens of milliseconds of
// copying), after it beside the window's thread (runDue, from the end of the statement
// or transaction statement that committed), the pump keeping the window painted. A log a
// running read keeps from being copied is tried again kCheckpointFrames pages later, or
// at once once the read has ended (the copy reached so far is kept per database).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace plat::db {

class Checkpoints {
public:
    static constexpr int kCheckpointFrames = 16000;
    static constexpr int kLongCheckpointFrames = 8000;

    explicit Checkpoints(sqlite3 *xDb);
    // The checkpoints a commit left for later, run now beside the window's thread.
    void runDue();
    // Told of each database a commit wrote pages of (its name as attached).
    std::function<void(const char *xSchema)> committed;

private:
    static int walCommitted(void *xSelf, sqlite3 *xDb, const char *xSchema, int xFrames);
    struct WalState {
        int copied = 0; // the log's pages its last checkpoint had copied
        int tried = 0; // the log's pages at the last checkpoint
    };
    sqlite3 *m_db;
    std::map<std::string, WalState> m_wal; // by database
    std::vector<std::string> m_due; // the databases whose log waits for a checkpoint
};

} // namespace plat::db
