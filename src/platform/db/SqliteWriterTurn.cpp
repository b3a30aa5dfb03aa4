// The embedded driver's writer's pause (see SqliteWriterTurn.h).
#include "platform/db/SqliteWriterTurn.h"

#include "platform/db/SqliteSession.h"
#include "platform/db/SqliteWaiterMarks.h"

#include <QFile>
#include <sqlite3.h>
#if defined(__linux__)
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

#if defined(__linux__)
// SQLite's lock-byte page: a shared lock is a read lock on the 510 bytes after
// PENDING_BYTE + 1 (its file format, "the lock-byte page").
constexpr off_t kSqlitePendingByte = 0x40000000;
constexpr off_t kSqliteSharedFirst = kSqlitePendingByte + 2;
constexpr off_t kSqliteSharedSize = 510;

bool descriptorOnFile(int xFd, const struct stat &xFile)
{
    struct stat open { };
    return xFd >= 0 && ::fstat(xFd, &open) == 0 && open.st_dev == xFile.st_dev && open.st_ino == xFile.st_ino;
}
#endif

WriterPauses &pausesMade()
{
    static WriterPauses made;
    return made;
}

} // namespace

void WriterTurn::finalize()
{
    for (sqlite3_stmt *stmt : std::as_const(m_versions))
        sqlite3_finalize(stmt);
    m_versions.clear();
}

void WriterTurn::beforeOutermost(
    const QSet<QString> &xDatabases, WaiterMarks &xMarks, const std::function<void()> &xMeanwhile)
{
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    if (m_turnSince < 0 || now - m_lastEnd >= kGapMs || now - m_turnSince < kTurnMs)
        return;
    const auto pauseWhile = [&](qint64 xMostMs, const std::function<bool()> &xGoOn) {
        QElapsedTimer paused;
        paused.start();
        do {
            if (xMeanwhile)
                xMeanwhile();
            sqlite3_sleep(2);
        } while (paused.elapsed() < xMostMs && xGoOn());
    };
    WaiterMarks::clearOwnProcess();
    if (xMarks.othersMarked(xDatabases)) {
        ++pausesMade().marked;
        pauseWhile(kMarkedPauseMs, [&] { return xMarks.othersMarked(xDatabases); });
    } else if (!m_written.isEmpty() && anotherProcessOpens(m_written)) {
        ++pausesMade().blind;
        const QList<qint64> before = dataVersions(m_written);
        pauseWhile(kGapMs, [&] { return dataVersions(m_written) == before; });
    }
    m_turnSince = -1; // the next turn begins when the lock is taken again
}

void WriterTurn::lockTaken(bool xWaited)
{
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    if (m_turnSince < 0 || xWaited || now - m_lastEnd >= kGapMs) {
        m_turnSince = now;
        m_written.clear();
    }
}

void WriterTurn::wrote(const QString &xDatabase)
{
    m_written.insert(xDatabase.toUpper());
}

void WriterTurn::outermostEnded()
{
    if (m_clock.isValid())
        m_lastEnd = m_clock.elapsed();
}

#if defined(__linux__)
bool WriterTurn::anotherProcessOpens(const QSet<QString> &xDatabases)
{
    for (const QString &database : xDatabases) {
        const int fd = openDescriptor(database);
        if (fd < 0)
            return true; // not to be told: taken as there
        struct flock probe { };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = kSqliteSharedFirst;
        probe.l_len = kSqliteSharedSize;
        if (::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
            return true;
    }
    return false;
}

int WriterTurn::openDescriptor(const QString &xDatabase)
{
    struct stat file { };
    if (::stat(QFile::encodeName(sqliteDatabaseFile(m_folder, xDatabase)).constData(), &file) != 0)
        return -1;
    if (const int known = m_descriptors.value(xDatabase, -1); descriptorOnFile(known, file))
        return known;
    m_descriptors.remove(xDatabase);
    DIR *open = ::opendir("/proc/self/fd");
    if (!open)
        return -1;
    int found = -1;
    while (const dirent *entry = ::readdir(open)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && fd != ::dirfd(open) && descriptorOnFile(int(fd), file)) {
            found = int(fd);
            break;
        }
    }
    ::closedir(open);
    if (found >= 0)
        m_descriptors.insert(xDatabase, found);
    return found;
}
#else
// clang-format off
#pragma message("The writer's pause cannot tell here whether another process has a database open " \
                "(no /proc/self/fd): each turn that wrote ends with a blind pause")
// clang-format on
bool WriterTurn::anotherProcessOpens(const QSet<QString> &)
{
    return true;
}

int WriterTurn::openDescriptor(const QString &)
{
    return -1;
}
#endif

QList<qint64> WriterTurn::dataVersions(const QSet<QString> &xDatabases)
{
    QList<qint64> versions;
    for (const QString &database : xDatabases) {
        sqlite3_stmt *&stmt = m_versions[database];
        if (!stmt) {
            QString quoted = database;
            quoted.replace(u'"', u"\"\""_s);
            const QByteArray sql = (u"PRAGMA \""_s + quoted + u"\".data_version"_s).toUtf8();
            if (sqlite3_prepare_v3(
                    m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                != SQLITE_OK) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
                versions << -1;
                continue;
            }
        }
        versions << (sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1);
        sqlite3_reset(stmt);
    }
    return versions;
}

WriterPauses writerPauses()
{
    return pausesMade();
}

} // namespace plat::db
