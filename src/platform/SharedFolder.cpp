#include "platform/SharedFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

QString reason(const QString &path)
{
    return path + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

// Owned by this account, or by the reference's owner with no permission it lacks.
bool ownedAsShared(const struct stat &entry, const struct stat &reference)
{
    if (entry.st_uid == ::geteuid())
        return true;
    return entry.st_uid == reference.st_uid && (entry.st_mode & 0777 & ~reference.st_mode) == 0;
}

QString notOwn(const QString &path, const struct stat &entry, bool folder)
{
    if (S_ISLNK(entry.st_mode))
        return path + u": a link stands under the name"_s;
    if (folder ? !S_ISDIR(entry.st_mode) : !S_ISREG(entry.st_mode))
        return path + (folder ? u": not a folder"_s : u": not a plain file"_s);
    return path + u": another account's (owner "_s + QString::number(entry.st_uid) + u", mode "_s
        + QString::number(entry.st_mode & 07777, 8) + u')';
}

} // namespace

bool ownSubfolder(const QString &path, const QString &sharedFolder, QString &error)
{
    struct stat shared { };
    if (::stat(QFile::encodeName(sharedFolder).constData(), &shared) != 0) {
        error = reason(sharedFolder);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The shared folder's group and mode, past the process's mask.
        if (::chown(name.constData(), uid_t(-1), shared.st_gid) != 0 && errno != EPERM) {
            error = reason(path);
            return false;
        }
        ::chmod(name.constData(), shared.st_mode & 0777);
    } else if (errno != EEXIST) {
        error = reason(path);
        return false;
    }
    struct stat entry { };
    if (::lstat(name.constData(), &entry) != 0) {
        error = reason(path);
        return false;
    }
    if (!S_ISDIR(entry.st_mode) || !ownedAsShared(entry, shared)) {
        error = notOwn(path, entry, true);
        return false;
    }
    return true;
}

int openOwnLockFile(const QString &path, const QString &reference, QString &error)
{
    struct stat shared { };
    if (::stat(QFile::encodeName(reference).constData(), &shared) != 0) {
        error = reason(reference);
        return -1;
    }
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = shared.st_mode & 0666;
    bool made = true;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | 0600);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        // Opened without blocking on a fifo, never through a link.
        fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        struct stat entry { };
        error = errno == ELOOP && ::lstat(name.constData(), &entry) == 0 ? notOwn(path, entry, false)
                                                                         : reason(path);
        return -1;
    }
    if (made) {
        if (::fchown(fd, uid_t(-1), shared.st_gid) != 0 && errno != EPERM) {
            error = reason(path);
            ::close(fd);
            return -1;
        }
        ::fchmod(fd, mode | 0600);
    }
    struct stat entry { };
    if (::fstat(fd, &entry) != 0) {
        error = reason(path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(entry.st_mode) || !ownedAsShared(entry, shared)) {
        error = notOwn(path, entry, false);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace plat
