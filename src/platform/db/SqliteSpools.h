// The embedded driver's forward reads (Query::openInChunks, a job's documents) and the
// tables that hold their copies. Invariant: no statement of a forward read is open while
// its reader works a chunk. A read left open across its reader's writes would fail each
// of them at once after another connection's commit (its snapshot too old to write),
// and would keep the write-ahead log from starting again however often it is copied. So
// the statement's rows are first copied as read into a table of the temporary database
// (one a nesting depth and column count, untyped columns keeping each value as read), in
// a transaction of the copy's own when none is open, and the statement ends; each chunk
// is then read back from that table by a statement that ends before the reader gets it
// (SqliteSession.cpp, handSpooledChunks). The copy costs one insert a row into pages
// that spill to a temporary file past their cache, and a read lock taken anew by each of
// the reader's transactions. A copy's table is empty when a read takes it: it is emptied
// however the read ends, and an emptying that failed or that a rollback may undo (one
// within a transaction) is done again, checked, before the table's next read.
#pragma once

#include <QByteArray>
#include <map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace plat::db {

class Spools {
public:
    // The table of a forward read's copy and its statements.
    struct Spool {
        sqlite3_stmt *insert = nullptr;
        sqlite3_stmt *select = nullptr; // the rows after a rowid, in order, up to a count
        sqlite3_stmt *clear = nullptr;
        QByteArray create;
        bool emptied = true; // false while a read's rows may be left in it
    };

    explicit Spools(sqlite3 *xDb) : m_db(xDb) { }
    ~Spools() { finalize(); }
    Spools(const Spools &) = delete;
    Spools &operator=(const Spools &) = delete;
    // Their statements finalized (before the connection closes).
    void finalize();

    // The empty table of a read of xColumns columns at the next depth (a read within
    // another one's reader has a table of its own); null when SQLite refused (its error
    // stands on the connection).
    Spool *take(int xColumns);
    // The read has ended: its table emptied for the next read (its pages stay).
    void release(Spool &xSpool);

private:
    bool empty(Spool &xSpool);
    sqlite3 *m_db;
    std::map<std::pair<int, int>, Spool> m_spools; // by depth and column count
    int m_depth = 0;
};

} // namespace plat::db
