// A lock on one document for the run that posts it, held until it is released
// or its process ends (a killed process leaves no lock behind). On the embedded
// database it is an OS lock on one byte of a lock file beside the database
// file (the byte chosen by the key's hash); on SQL Server an application lock
// owned by the connection's session. Runs nested in the holder's process (a
// run started by the run that holds the document) share the lock.
#pragma once
#include "qn_export.h"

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
    // file, or in the server's session), or null when another process holds
    // it. Fails only when the lock cannot be asked for at all.
    static std::unique_ptr<DocumentLock> tryAcquire(
        Connection &connection, const QString &database, const QString &key);
    // Still held: a session's lock ends with the session.
    bool held() const;

private:
    std::shared_ptr<Holder> m_holder;
};

} // namespace plat::db
