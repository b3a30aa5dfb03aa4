#include "platform/DurableFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

QString systemError(const QString &what, const QString &path)
{
    return what + u' ' + path + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

// fsync of a folder, so a rename in it is on the disk.
bool syncFolder(const QString &folder, QString &error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        error = systemError(u"cannot open"_s, folder);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        error = systemError(u"cannot sync"_s, folder);
    ::close(fd);
    return synced;
}

// This host's name as a part of a file name: letters, digits, '-', '_' and '~' as they are,
// every other byte as "%XX" (so no dot, and two hosts never share it); "%" for a host without
// a name, which removeStale takes for no host known.
QString hostMark()
{
    static const QString mark = [] {
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        if (host.isEmpty())
            return u"%"_s;
        return QString::fromLatin1(host.toPercentEncoding(QByteArray(), "."));
    }();
    return mark;
}

// The temporaries of the folder that a writer of this host left, whose process is gone: of
// the file whose name ends prefix (".<name>."), or with no prefix of any file. Another host's
// writer (a shared folder) has a process id that means nothing here, and a name without a host
// (an earlier version's) names none: both stay.
void removeStale(const QString &folder, const QString &prefix)
{
    const QString mark = hostMark();
    if (mark == u"%"_s)
        return;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // "." + the target's name + "." + the writer's host + "." + its process id + ".tmp"
        if (!name.startsWith(u'.') || !name.startsWith(prefix) || !name.endsWith(u".tmp"_s))
            continue;
        const QString stem = name.chopped(4);
        const qsizetype dot = stem.lastIndexOf(u'.');
        if (dot <= 1)
            continue;
        const qsizetype hostDot = stem.lastIndexOf(u'.', dot - 1);
        // Of that file exactly: not of a longer name that starts with its name.
        if (hostDot <= 1 || (!prefix.isEmpty() && hostDot != prefix.size() - 1)
            || QStringView(stem).mid(hostDot + 1, dot - hostDot - 1) != mark)
            continue;
        bool isNumber = false;
        const qint64 pid = stem.mid(dot + 1).toLongLong(&isNumber);
        if (!isNumber || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            dir.remove(name);
    }
}

// What killed writers of the file left beside it.
void removeStaleTemporariesOf(const QString &path)
{
    const QFileInfo info(path);
    removeStale(info.absolutePath(), u"."_s + info.fileName() + u'.');
}

// Who may do what with a file: what a file that replaces it takes over.
struct Access {
    bool known = false;
    gid_t group = 0;
    mode_t mode = 0;
};

// The access of the regular file at path; unknown where none stands.
Access accessOf(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return { true, st.st_gid, mode_t(st.st_mode & 0777) };
}

// Gives the open file the group and the permission bits of the file it
// replaces, within `within`. Where this account cannot give that group, the
// file's own group (the folder's, in a setgid folder) gets what the old file
// gave to everyone: nobody loses what the old file gave, nobody gains more.
bool passOnAccess(int fd, const Access &old, int within, const QString &path, QString &error)
{
    mode_t mode = old.mode & mode_t(within) & 0666;
    struct stat now { };
    if (::fstat(fd, &now) != 0) {
        error = systemError(u"cannot read the mode of"_s, path);
        return false;
    }
    if (now.st_gid != old.group && ::fchown(fd, uid_t(-1), old.group) != 0) {
        const mode_t everyone = old.mode & 0007;
        mode = (mode & ~mode_t(0070)) | ((everyone << 3) & mode_t(within) & 0060);
    }
    if (::fchmod(fd, mode) != 0) {
        error = systemError(u"cannot set the mode of"_s, path);
        return false;
    }
    return true;
}

bool writeDurably(
    const QString &path, const QByteArray &bytes, QString &error, int mode, const Access &like, int within)
{
    const QByteArray name = QFile::encodeName(path);
    // A file kept from before is replaced whole by the caller's rename; here it is a new one.
    ::unlink(name.constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        error = systemError(u"cannot create"_s, path);
        return false;
    }
    bool ok = !like.known || passOnAccess(fd, like, within, path, error);
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = systemError(u"cannot write"_s, path);
            ok = false;
        } else {
            done += n;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        error = systemError(u"cannot sync"_s, path);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = systemError(u"cannot close"_s, path);
        ok = false;
    }
    // What the disk holds must be every byte given.
    if (ok && QFileInfo(path).size() != bytes.size()) {
        error = u"short write "_s + path + u": "_s + QString::number(QFileInfo(path).size()) + u" of "_s
            + QString::number(bytes.size()) + u" bytes"_s;
        ok = false;
    }
    if (!ok)
        ::unlink(name.constData());
    return ok;
}

// How long a writer waits for another's hold where it names no wait.
std::atomic<int> writersWait = 20000;

// "20 s", "200 ms".
QString waitText(int waitMs)
{
    return waitMs % 1000 == 0 ? u"%1 s"_s.arg(waitMs / 1000) : u"%1 ms"_s.arg(waitMs);
}

} // namespace

ReplaceLock::ReplaceLock(const QString &path, int waitMs)
{
    take(path, waitMs < 0 ? writersWait.load() : waitMs);
}

int ReplaceLock::setWritersWait(int waitMs)
{
    return writersWait.exchange(waitMs);
}

void ReplaceLock::take(const QString &path, int waitMs)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QDeadlineTimer deadline(waitMs);
    int pause = 1;
    const auto fail = [this, &path](const QString &why) {
        m_error = path + u": "_s + why;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    };
    for (;;) {
        // Never blocking on a pipe or a device under the name.
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_missing = m_fd < 0 && errno == ENOENT;
        // No file yet: its folder is held in its place until a writer's rename makes it (a
        // file made here to be held would stay empty where the writer is killed).
        if (m_missing)
            m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        struct stat held { };
        if (::fstat(m_fd, &held) != 0)
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (!m_missing && !S_ISREG(held.st_mode))
            return fail(u"not a regular file"_s);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return fail(QString::fromLocal8Bit(std::strerror(errno)));
            if (deadline.hasExpired()) {
                m_busy = true;
                return fail(u"held by another writer for "_s + waitText(waitMs));
            }
            QThread::msleep(pause);
            pause = std::min(pause * 2, 20);
        }
        // The name may stand for a new file by now: the one held is the one read and replaced.
        struct stat named { };
        const bool stands = ::stat(name.constData(), &named) == 0;
        if (m_missing ? !stands && errno == ENOENT
                      : stands && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return;
        ::close(m_fd);
        m_fd = -1;
        if (deadline.hasExpired()) {
            m_busy = true;
            return fail(u"replaced by other writers for "_s + waitText(waitMs));
        }
    }
}

ReplaceLock::~ReplaceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReplaceLock::read(QByteArray &bytes)
{
    bytes.clear();
    if (m_missing)
        return true;
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buffer, n);
        at += n;
    }
}

bool writeFileDurably(const QString &path, const QByteArray &bytes, QString &error, int mode)
{
    return writeDurably(path, bytes, error, mode, Access {}, 0);
}

bool placeFileDurably(const QString &from, const QString &to, QString &error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = systemError(u"cannot rename to"_s, to);
        return false;
    }
    return syncFolder(QFileInfo(to).absolutePath(), error);
}

QString temporaryNameBeside(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + u"/."_s + info.fileName() + u'.' + hostMark() + u'.'
        + QString::number(::getpid()) + u".tmp"_s;
}

bool syncFileDurably(const QString &path, QString &error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError(u"cannot open"_s, path);
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        error = systemError(u"cannot sync"_s, path);
    ::close(fd);
    if (synced && QFileInfo(path).size() == 0) {
        error = u"empty file "_s + path;
        return false;
    }
    return synced;
}

bool saveFileAtomically(
    const QString &path, const QByteArray &bytes, QString &error, int mode, int keptWithin)
{
    const QFileInfo info(path);
    const QString temp = temporaryNameBeside(path);
    if (!writeDurably(temp, bytes, error, mode, accessOf(path), keptWithin))
        return false;
    if (placeFileDurably(temp, info.absoluteFilePath(), error)) {
        removeStaleTemporariesOf(path);
        return true;
    }
    QFile::remove(temp);
    return false;
}

FileInParts::FileInParts(const QString &path, int mode, int keptWithin)
    : m_path(path), m_temp(temporaryNameBeside(path))
{
    // What killed writers of the file left goes before this one takes room beside it.
    removeStaleTemporariesOf(path);
    const QByteArray name = QFile::encodeName(m_temp);
    ::unlink(name.constData());
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (m_fd < 0) {
        m_error = systemError(u"cannot create"_s, m_temp);
        return;
    }
    const Access like = accessOf(path);
    if (like.known)
        passOnAccess(m_fd, like, keptWithin, m_temp, m_error);
}

FileInParts::~FileInParts()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp.isEmpty())
        ::unlink(QFile::encodeName(m_temp).constData());
}

bool FileInParts::writeOut()
{
    qsizetype done = 0;
    while (m_error.isEmpty() && done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            m_error = systemError(u"cannot write"_s, m_temp);
        else
            done += n;
    }
    m_written += done;
    m_buffer.clear();
    return m_error.isEmpty();
}

void FileInParts::append(const QByteArray &bytes)
{
    if (!m_error.isEmpty())
        return;
    m_buffer += bytes;
    if (m_buffer.size() >= 64 * 1024)
        writeOut();
}

bool FileInParts::commit(QString &error)
{
    bool ok = m_error.isEmpty() && writeOut();
    if (ok && ::fsync(m_fd) != 0) {
        m_error = systemError(u"cannot sync"_s, m_temp);
        ok = false;
    }
    if (m_fd >= 0 && ::close(m_fd) != 0 && ok) {
        m_error = systemError(u"cannot close"_s, m_temp);
        ok = false;
    }
    m_fd = -1;
    // What the disk holds must be every byte given.
    if (ok && QFileInfo(m_temp).size() != m_written) {
        m_error = u"short write "_s + m_temp + u": "_s + QString::number(QFileInfo(m_temp).size()) + u" of "_s
            + QString::number(m_written) + u" bytes"_s;
        ok = false;
    }
    if (ok && placeFileDurably(m_temp, QFileInfo(m_path).absoluteFilePath(), m_error)) {
        m_temp.clear(); // placed: nothing to remove
        removeStaleTemporariesOf(m_path);
        return true;
    }
    error = m_error;
    return false;
}

bool copyFileDurably(const QString &source, const QString &target, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = u"cannot read "_s + source + u": "_s + in.errorString();
        return false;
    }
    const QFileInfo info(target);
    const QString temp = temporaryNameBeside(target);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = u"cannot create "_s + temp + u": "_s + out.errorString();
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (qint64 got = in.read(buffer, sizeof buffer); ok && got != 0; got = in.read(buffer, sizeof buffer))
        ok = got > 0 && out.write(buffer, got) == got;
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    if (!ok)
        error = u"cannot copy "_s + source + u" to "_s + target + u": "_s + out.errorString();
    out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    out.setPermissions(in.permissions());
    out.close();
    if (ok && QFileInfo(temp).size() != in.size()) {
        error = u"short copy "_s + target;
        ok = false;
    }
    if (ok && placeFileDurably(temp, info.absoluteFilePath(), error)) {
        removeStaleTemporariesOf(target);
        return true;
    }
    QFile::remove(temp);
    return false;
}

bool passOnAccessOf(const QString &replaced, const QString &path, int within, QString &error)
{
    const Access old = accessOf(replaced);
    if (!old.known)
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = systemError(u"cannot open"_s, path);
        return false;
    }
    const bool passed = passOnAccess(fd, old, within, path, error);
    ::close(fd);
    return passed;
}

bool makeOwnerOnlyFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !makeOwnerOnlyFolder(parent))
        return false;
    return QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(folder).isDir();
}

bool createOwnerOnlyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool appendOwnerOnly(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Never into a file another account made under the name (a folder others may write).
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return false;
    }
    // A log an earlier version left open to others is closed to them.
    if ((info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 0700);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            return false;
        }
        data += written;
        left -= written;
    }
    return ::close(fd) == 0;
}

QString ownLogName(const QString &path)
{
    const QFileInfo info(path);
    const struct passwd *account = ::getpwuid(::geteuid());
    const QString user = account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());
    const QString suffix = info.suffix();
    return info.path() + u'/' + (suffix.isEmpty() ? info.fileName() : info.completeBaseName()) + u'.' + user
        + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString appendLogLine(const QString &path, const QByteArray &bytes)
{
    if (appendOwnerOnly(path, bytes))
        return path;
    const int refused = errno;
    const QString own = ownLogName(path);
    if (appendOwnerOnly(own, bytes))
        return own;
    const QByteArray note = QFile::encodeName(path) + ": " + std::strerror(refused) + ": " + bytes;
    (void)!::write(STDERR_FILENO, note.constData(), size_t(note.size()));
    errno = refused;
    return QString();
}

bool makeOwnerOnly(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

void removeStaleTemporaries(const QString &folder)
{
    removeStale(folder, QString());
}

} // namespace plat
