// A lock on one document for the run that posts it (or on a span of positions, such
// as the months of a period job's run), held until it is released
// or its process ends (a killed process leaves no lock behind). On the embedded
// database it is an OS lock on one byte of a lock file beside the database
// file (the byte chosen by the key's hash); on SQL Server an application lock
// owned by the connection's session. A run called from within the holding run
// (a chained run) shares the lock; any other run of the process is refused it
// as another process's run is.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <memory>

namespace plat::db {

class Connection;

class QN_CORE_EXPORT DocumentLock {
public:
    class Holder;
    explicit DocumentLock(std::shared_ptr<Holder> holder);
    ~DocumentLock();
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

    // The lock on key in database through connection (beside the database's
    // file, or in the server's session), or null when another run holds it.
    // xRuns: the asking run, then the runs it was called from; the lock is
    // shared when one of them holds it. Fails, with the reason, when the lock
    // cannot be asked for at all (a lock file that is a link, or another
    // account's).
    static std::unique_ptr<DocumentLock> tryAcquire(Connection &connection, const QString &database,
        const QString &key, const QList<const void *> &xRuns = {});
    // The lock on the positions xFirst..xLast of key (each below kSpanSize), or null when
    // another holder's span of the key overlaps it: spans that do not overlap are held at
    // once. Each call is a holder of its own, in this process too. On SQL Server the key
    // is locked whole.
    static constexpr qint64 kSpanSize = qint64(1) << 24;
    static std::unique_ptr<DocumentLock> tryAcquireSpan(
        Connection &connection, const QString &database, const QString &key, qint64 xFirst, qint64 xLast);
    // Still held: a session's lock ends with the session; a lock file's when
    // the file is removed or replaced.
    bool held() const;

private:
    std::shared_ptr<Holder> m_holder;
};

// The lock file of the documents of an embedded database file.
QN_CORE_EXPORT QString documentLockFile(const QString &databaseFile);
// Makes the lock file when missing, with the database file's owner, group and
// mode, so that every account that may write the database may lock in it.
// False with the reason when what stands there is not the program's own.
QN_CORE_EXPORT bool makeDocumentLockFile(const QString &databaseFile, QString &error);

} // namespace plat::db
