#include "platform/SharedFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

QString systemReason(const QString &path, int error)
{
    return path + u": "_s + QString::fromLocal8Bit(std::strerror(error));
}

// Whether the account is of the group: its primary group or one it is a member of.
bool accountInGroup(uid_t account, gid_t group)
{
    const struct passwd *user = ::getpwuid(account);
    if (!user)
        return false;
    if (user->pw_gid == group)
        return true;
    const QByteArray name(user->pw_name);
    const struct group *members = ::getgrgid(group);
    for (char *const *member = members ? members->gr_mem : nullptr; member && *member; ++member)
        if (name == *member)
            return true;
    return false;
}

// Whether accounts outside the folder's owner and group may make entries in the
// folder that holds path; taken as so where it cannot be read.
bool othersMayWriteFolderOf(const QString &path)
{
    struct stat holder { };
    const QString folder = QFileInfo(path).absolutePath();
    return ::stat(QFile::encodeName(folder).constData(), &holder) != 0 || (holder.st_mode & S_IWOTH) != 0;
}

// Why the entry is not the program's own; empty when it is. reference is null
// where it could not be read: then only this account's entries are. An entry of
// the reference's group is the group's, whoever owns it, in a folder where only
// its owner and group may make entries: each of the group's accounts may write
// the reference. A folder that lets anyone write with the setgid bit gives that
// group to an outsider's entry too: there its owner must be of the group.
QString notOwn(const QString &path, const struct stat &entry, const struct stat *reference,
    const QString &referenceName, bool folder)
{
    if (S_ISLNK(entry.st_mode))
        return path + u" is a link: refused"_s;
    if (folder ? !S_ISDIR(entry.st_mode) : !S_ISREG(entry.st_mode))
        return path + (folder ? u" is not a folder: refused"_s : u" is not a regular file: refused"_s);
    if (entry.st_uid != ::geteuid() && reference && entry.st_uid != reference->st_uid
        && entry.st_gid == reference->st_gid && othersMayWriteFolderOf(path)
        && !accountInGroup(entry.st_uid, entry.st_gid))
        return path
            + u" belongs to an account outside the group of %1 (uid %2): refused"_s.arg(referenceName)
                  .arg(entry.st_uid);
    const bool owned = entry.st_uid == ::geteuid()
        || (reference && (entry.st_uid == reference->st_uid || entry.st_gid == reference->st_gid));
    if (!owned)
        return path + u" belongs to another account (uid %1): refused"_s.arg(entry.st_uid);
    if (reference && (entry.st_mode & 0777 & ~reference->st_mode) != 0)
        return path
            + u" has a mode wider than that of %1 (%2): refused"_s.arg(referenceName)
                  .arg(entry.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return QString();
}

} // namespace

bool ownSubfolder(const QString &path, const QString &sharedFolder, QString &error)
{
    struct stat shared { };
    if (::stat(QFile::encodeName(sharedFolder).constData(), &shared) != 0) {
        error = systemReason(sharedFolder, errno);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0) {
        // The shared folder's group (where this account may give it) and mode, past the process's mask.
        [[maybe_unused]] const int grouped = ::chown(name.constData(), uid_t(-1), shared.st_gid);
        ::chmod(name.constData(), shared.st_mode & 0777);
    } else if (errno != EEXIST) {
        error = systemReason(path, errno);
        return false;
    }
    struct stat entry { };
    if (::lstat(name.constData(), &entry) != 0) {
        error = systemReason(path, errno);
        return false;
    }
    error = notOwn(path, entry, &shared, sharedFolder, true);
    return error.isEmpty();
}

int openOwnLockFile(const QString &path, const QString &reference, QString &error)
{
    struct stat shared { };
    const bool known = ::stat(QFile::encodeName(reference).constData(), &shared) == 0;
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = known ? (shared.st_mode & 0666) : 0600;
    // Never through a link, and without blocking on a pipe.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool made = true;
    int fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(name.constData(), flags);
    }
    if (fd < 0) {
        const int failure = errno;
        struct stat entry { };
        error = failure == ELOOP && ::lstat(name.constData(), &entry) == 0
            ? notOwn(path, entry, nullptr, reference, false)
            : systemReason(path, failure);
        return -1;
    }
    const auto refuse = [&](const QString &xWhy) {
        error = xWhy;
        ::close(fd);
        return -1;
    };
    if (made && known) {
        // The group may not be this account's to give: the file keeps its own then.
        [[maybe_unused]] const int grouped = ::fchown(fd, uid_t(-1), shared.st_gid);
        if (::fchmod(fd, mode) != 0)
            return refuse(systemReason(path, errno));
    }
    struct stat entry { };
    if (::fstat(fd, &entry) != 0)
        return refuse(systemReason(path, errno));
    if (const QString why = notOwn(path, entry, known ? &shared : nullptr, reference, false); !why.isEmpty())
        return refuse(why);
    return fd;
}

} // namespace plat
