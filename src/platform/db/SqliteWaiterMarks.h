// The embedded driver's waiter marks. A connection of the driver that waits for another
// connection's write lock (within SQLite's busy handler) marks itself: a shared OS record
// lock, through an open file description of its own, on the waiter byte of each of its
// databases' lock files (DocumentLock::kWaiterByte, beyond every document's byte and
// turn's span). Invariant: a connection holds its marks from its first busy step until
// the statement that waited ends, and at no other time; a holder of the write lock sees a
// mark by testing the byte for an exclusive lock, which any other description's shared
// lock refuses, one of this process as well as another's. All database work of a process
// runs on its main thread, so when a connection is about to write no other connection of
// its process waits: a mark of its process left by a wait that ended unseen (a statement's
// preparation that waited) goes then (clearOwnProcess), and never keeps a holder paused.
// A lock file that cannot be opened (another account's, a link) marks nothing and shows
// no mark. Where the system has no open-file-description locks (F_OFD_SETLK: Linux's),
// nothing is marked and no mark is seen (the build says so): there a holder's turn ends
// with a blind pause (SqliteWriterTurn.h), which takes every other process as there.
#pragma once

#include "qn_export.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace plat::db {

class QN_CORE_EXPORT WaiterMarks {
public:
    explicit WaiterMarks(QString xFolder);
    ~WaiterMarks(); // the lock files closed: the marks go
    WaiterMarks(const WaiterMarks &) = delete;
    WaiterMarks &operator=(const WaiterMarks &) = delete;

    // This connection waits: marked on each of xDatabases (once until cleared).
    void mark(const QSet<QString> &xDatabases);
    // The statement that waited has ended: its marks go.
    void clear();
    // Every connection of this process: its marks go (none of them waits now).
    static void clearOwnProcess();
    // A writer of another process is marked as waiting on one of xDatabases (after
    // clearOwnProcess).
    bool othersMarked(const QSet<QString> &xDatabases);

private:
    int lockFile(const QString &xDatabase); // -1 where it cannot be opened
    QString m_folder;
    QHash<QString, int> m_files; // by database
    bool m_marked = false;
};

} // namespace plat::db
