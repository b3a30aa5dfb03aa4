// The embedded driver's waiter marks (see SqliteWaiterMarks.h).
#include "platform/db/SqliteWaiterMarks.h"

#include "platform/SharedFolder.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/SqliteSession.h"

#include <QList>
#include <fcntl.h>
#include <unistd.h>

#if !defined(F_OFD_SETLK)
// clang-format off
#pragma message("No open-file-description locks here: this driver's waiting writers mark nothing, " \
                "and a holder lets them in by its blind pause")
// clang-format on
#endif

namespace plat::db {
namespace {

[[maybe_unused]] struct flock waiterByteLock(short xType)
{
    // Value-initialised because open-file-description lock commands require l_pid to be 0; a stray
    // value there makes fcntl fail with EINVAL.
    struct flock lock { };
    lock.l_type = xType;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(DocumentLock::kWaiterByte);
    lock.l_len = 1;
    return lock;
}

// The marks of this process's connections (main thread only, as all database work).
QList<WaiterMarks *> &marksOfThisProcess()
{
    static QList<WaiterMarks *> marks;
    return marks;
}

} // namespace

// The process-wide list holds plain, non-owning pointers, so the entry added here must be taken
// out by the destructor before the object goes.
WaiterMarks::WaiterMarks(QString xFolder) : m_folder(std::move(xFolder))
{
    marksOfThisProcess().append(this);
}

void WaiterMarks::clearOwnProcess()
{
    for (WaiterMarks *marks : std::as_const(marksOfThisProcess()))
        marks->clear();
}

WaiterMarks::~WaiterMarks()
{
    marksOfThisProcess().removeOne(this);
    for (const int fd : std::as_const(m_files))
        if (fd >= 0)
            ::close(fd);
}

int WaiterMarks::lockFile(const QString &xDatabase)
{
    // A refused open is remembered too: its -1 stays in m_files, so this object doesn't try that
    // database again and callers skip it.
    const auto found = m_files.constFind(xDatabase);
    if (found != m_files.cend())
        return *found;
    const QString file = sqliteDatabaseFile(m_folder, xDatabase);
    QString refused;
    const int fd = openOwnLockFile(documentLockFile(file), file, refused);
    m_files.insert(xDatabase, fd);
    return fd;
}

#if defined(F_OFD_SETLK)
void WaiterMarks::mark(const QSet<QString> &xDatabases)
{
    if (m_marked)
        return;
    // Set before any lock is tried, so later busy steps of the same wait return at once, even if
    // no file could be opened.
    m_marked = true;
    for (const QString &database : xDatabases)
        if (const int fd = lockFile(database); fd >= 0) {
            // A read lock lets several waiters mark the same byte together, and F_OFD_SETLK
            // returns immediately instead of waiting.
            struct flock lock = waiterByteLock(F_RDLCK);
            ::fcntl(fd, F_OFD_SETLK, &lock);
        }
}

void WaiterMarks::clear()
{
    if (!m_marked)
        return;
    m_marked = false;
    // Covers files opened only by othersMarked as well; unlocking a byte that isn't held does
    // nothing.
    for (const int fd : std::as_const(m_files))
        if (fd >= 0) {
            struct flock lock = waiterByteLock(F_UNLCK);
            ::fcntl(fd, F_OFD_SETLK, &lock);
        }
}

bool WaiterMarks::othersMarked(const QSet<QString> &xDatabases)
{
    for (const QString &database : xDatabases) {
        const int fd = lockFile(database);
        if (fd < 0)
            continue;
        // Built anew for each database because F_OFD_GETLK overwrites it: with another waiter's
        // shared lock present l_type comes back as F_RDLCK, with no conflict as F_UNLCK. Nothing
        // is locked by the test, and this connection's own mark doesn't show, being on the same
        // descriptor.
        struct flock probe = waiterByteLock(F_WRLCK);
        if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
            return true;
    }
    return false;
}

#else
void WaiterMarks::mark(const QSet<QString> &) { }
void WaiterMarks::clear() { }
bool WaiterMarks::othersMarked(const QSet<QString> &)
{
    return false;
}
#endif

} // namespace plat::db
