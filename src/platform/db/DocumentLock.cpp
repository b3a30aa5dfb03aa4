#include "platform/db/DocumentLock.h"

#include "platform/Errors.h"
#include "platform/SharedFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat::db {

class DocumentLock::Holder {
public:
    virtual ~Holder() = default;
    virtual bool held() const = 0;
};

namespace {

QByteArray keyHash(const QString &key)
{
    return QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
}

quint64 keyHash64(const QString &key)
{
    return qFromBigEndian<quint64>(keyHash(key).constData());
}

// The byte of a document's lock and the first byte of a turn's spans (the layout
// at the head of DocumentLock.h).
qint64 documentByte(const QString &key)
{
    return qint64(keyHash64(key) >> 2);
}

qint64 spanStart(const QString &key)
{
    return qint64(keyHash64(key) >> 26) * DocumentLock::kSpanSize;
}

// The file and database file of an embedded connection's database; empty on a server.
std::pair<QString, QString> lockFiles(Connection &connection, const QString &database)
{
    if (connection.serverKind() != ServerKind::SQLite)
        return {};
    const QString databaseFile
        = sqliteDatabaseFile(QDir(connection.parsedConnectionString().dataSource()).absolutePath(), database);
    return { documentLockFile(databaseFile), databaseFile };
}

// One byte of "<database file>-locks" per key, locked through an open file
// description of its own: released when it is closed, by the process or by
// its end, and refused to any other description (of this process or another).
// Held only while the file it locks is the one at its path: a file removed or
// replaced locks nothing for anyone who opens the path after.
class FileByteLock final : public DocumentLock::Holder {
public:
    FileByteLock(int fd, QString file) : m_fd(fd), m_file(std::move(file)) { }
    ~FileByteLock() override { ::close(m_fd); }
    bool held() const override
    {
        struct stat open { };
        struct stat named { };
        return ::fstat(m_fd, &open) == 0 && ::lstat(QFile::encodeName(m_file).constData(), &named) == 0
            && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
    }

    // xDatabaseFile: the file the locks stand beside, the reference of the
    // lock file's owner, group and mode (plat::openOwnLockFile).
    // xStart, xLength: the bytes locked.
    static std::shared_ptr<Holder> acquire(const QString &file, const QString &xDatabaseFile, qint64 xStart,
        qint64 xLength, DocumentLock::Mode xMode = DocumentLock::Mode::Exclusive)
    {
        const int fd = open(file, xDatabaseFile);
        struct flock lock = region(xStart, xLength, xMode);
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return std::make_shared<FileByteLock>(fd, file);
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return nullptr;
        throw plat::Error(u"Cannot lock %1: %2"_s.arg(file, QString::fromLocal8Bit(std::strerror(error))));
    }

    // Whether a lock of another description refuses the bytes in xMode.
    static bool refused(const QString &file, const QString &xDatabaseFile, qint64 xStart, qint64 xLength,
        DocumentLock::Mode xMode)
    {
        const int fd = open(file, xDatabaseFile);
        struct flock lock = region(xStart, xLength, xMode);
        const int answer = ::fcntl(fd, F_OFD_GETLK, &lock);
        const int error = errno;
        ::close(fd);
        if (answer != 0)
            throw plat::Error(
                u"Cannot test %1: %2"_s.arg(file, QString::fromLocal8Bit(std::strerror(error))));
        return lock.l_type != F_UNLCK;
    }

private:
    static int open(const QString &file, const QString &xDatabaseFile)
    {
        QString refused;
        const int fd = openOwnLockFile(file, xDatabaseFile, refused);
        if (fd < 0)
            throw plat::Error(u"The lock file "_s + refused);
        return fd;
    }
    static struct flock region(qint64 xStart, qint64 xLength, DocumentLock::Mode xMode)
    {
        struct flock lock { };
        lock.l_type = xMode == DocumentLock::Mode::Shared ? F_RDLCK : F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = off_t(xStart);
        lock.l_len = off_t(xLength);
        return lock;
    }

public:
private:
    int m_fd;
    QString m_file;
};

// An application lock of the connection's session, not waited for.
class SessionAppLock final : public DocumentLock::Holder {
public:
    SessionAppLock(Connection &connection, QString resource, DocumentLock::Mode xMode)
        : m_connection(connection), m_resource(std::move(resource)), m_mode(xMode)
    {
    }
    ~SessionAppLock() override
    {
        // A session that is gone took its lock with it: nothing is left to release.
        try {
            m_connection.execute(
                u"EXEC sp_releaseapplock @Resource = ?, @LockOwner = 'Session'"_s, { text(m_resource) });
        } catch (...) {
        }
    }
    bool held() const override
    {
        const Rows rows = m_connection.select(
            u"SELECT APPLOCK_MODE('public', ?, 'Session') AS M"_s, { text(m_resource) });
        return !rows.rows.isEmpty() && rows.rows.first().value(0).toString() == modeName(m_mode);
    }

    // Whether another session's lock refuses the resource in xMode.
    static bool refused(Connection &connection, const QString &xResource, DocumentLock::Mode xMode)
    {
        const Rows rows = connection.select(
            u"SELECT APPLOCK_TEST('public', ?, '"_s + modeName(xMode) + u"', 'Session') AS T"_s,
            { text(xResource) });
        return !rows.rows.isEmpty() && rows.rows.first().value(0).toInt() == 0;
    }

    static QString resource(const QString &xKind, const QString &key)
    {
        return u"qn."_s + xKind + u'.' + QString::fromLatin1(keyHash(key).toHex());
    }
    static QString modeName(DocumentLock::Mode xMode)
    {
        return xMode == DocumentLock::Mode::Shared ? u"Shared"_s : u"Exclusive"_s;
    }

    static std::shared_ptr<Holder> acquire(Connection &connection, const QString &xResource,
        DocumentLock::Mode xMode = DocumentLock::Mode::Exclusive)
    {
        const Rows rows = connection.select(u"SET NOCOUNT ON; DECLARE @r int; EXEC @r = sp_getapplock "
                                            u"@Resource = ?, @LockMode = '"_s
                + modeName(xMode) + u"', @LockOwner = 'Session', @LockTimeout = 0; SELECT @r AS R"_s,
            { text(xResource) });
        const int answer = rows.rows.isEmpty() ? -999 : rows.rows.first().value(0).toInt();
        if (answer >= 0)
            return std::make_shared<SessionAppLock>(connection, xResource, xMode);
        if (answer == -1)
            return nullptr; // held by another session
        throw plat::Error(u"sp_getapplock answered %1"_s.arg(answer));
    }

private:
    static BoundValue text(const QString &value) { return { FieldType::WideString, 255, value }; }
    Connection &m_connection;
    QString m_resource;
    DocumentLock::Mode m_mode;
};

// The locks this process holds, by where and what they lock, each with the run that
// took it, its positions and its mode. One rule shares them: a lock a run holds is
// shared by the runs called from within it (xRuns: the asking run, then the runs it was
// called from) where it covers the positions they ask in a mode at least as strong.
struct HeldLock {
    std::weak_ptr<DocumentLock::Holder> holder;
    const void *run = nullptr;
    qint64 first = 0, last = 0;
    DocumentLock::Mode mode = DocumentLock::Mode::Exclusive;
    bool live() const
    {
        const auto h = holder.lock();
        return h && h->held();
    }
};

QMultiHash<QString, HeldLock> &heldHere()
{
    static QMultiHash<QString, HeldLock> held;
    return held;
}

// The holder a run of xRuns holds over the positions in the mode asked, or null; xOther
// is set when a live lock of the id is another run's.
std::shared_ptr<DocumentLock::Holder> heldByRuns(const QString &xId, const QList<const void *> &xRuns,
    qint64 xFirst, qint64 xLast, DocumentLock::Mode xMode, bool *xOther = nullptr)
{
    for (auto it = heldHere().constFind(xId); it != heldHere().constEnd() && it.key() == xId; ++it) {
        if (!it->live())
            continue;
        if (!xRuns.contains(it->run)) {
            if (xOther)
                *xOther = true;
            continue;
        }
        if (it->first <= xFirst && it->last >= xLast
            && (it->mode == DocumentLock::Mode::Exclusive || xMode == DocumentLock::Mode::Shared))
            return it->holder.lock();
    }
    return nullptr;
}

void remember(const QString &xId, const std::shared_ptr<DocumentLock::Holder> &xHolder,
    const QList<const void *> &xRuns, qint64 xFirst, qint64 xLast, DocumentLock::Mode xMode)
{
    heldHere().removeIf([](const auto &entry) { return entry.value().holder.expired(); });
    heldHere().insert(xId, { xHolder, xRuns.value(0), xFirst, xLast, xMode });
}

} // namespace

DocumentLock::DocumentLock(std::shared_ptr<Holder> holder) : m_holder(std::move(holder)) { }

DocumentLock::~DocumentLock() = default;

std::unique_ptr<DocumentLock> DocumentLock::tryAcquire(
    Connection &connection, const QString &database, const QString &key, const QList<const void *> &xRuns)
{
    const auto [lockFile, databaseFile] = lockFiles(connection, database);
    const bool embedded = !lockFile.isEmpty();
    const QString where = embedded ? lockFile : connection.connectionString();
    const QString id = where + u'\n' + database.toUpper() + u'\n' + key;
    // Another run of this process holding it refuses it, as another process's would.
    bool other = false;
    if (std::shared_ptr<Holder> holder = heldByRuns(id, xRuns, 0, 0, Mode::Exclusive, &other))
        return std::make_unique<DocumentLock>(std::move(holder));
    if (other)
        return nullptr;
    std::shared_ptr<Holder> holder = embedded
        ? FileByteLock::acquire(where, databaseFile, documentByte(key), 1)
        : SessionAppLock::acquire(
            connection, SessionAppLock::resource(u"posting"_s, database.toUpper() + u'\n' + key));
    if (!holder)
        return nullptr;
    remember(id, holder, xRuns, 0, 0, Mode::Exclusive);
    return std::make_unique<DocumentLock>(std::move(holder));
}

namespace {

void checkSpan(qint64 xFirst, qint64 xLast)
{
    if (xFirst < 0 || xLast < xFirst || xLast >= DocumentLock::kSpanSize)
        throw plat::Error(u"Lock span %1..%2 out of range"_s.arg(xFirst).arg(xLast));
}

QString turnResource(const QString &database, const QString &key)
{
    return SessionAppLock::resource(u"turn"_s, database.toUpper() + u'\n' + key);
}

} // namespace

// The holders of the parts of one span (the positions a chain shares and those taken).
class SpanParts final : public DocumentLock::Holder {
public:
    explicit SpanParts(QList<std::shared_ptr<DocumentLock::Holder>> xParts) : m_parts(std::move(xParts)) { }
    bool held() const override
    {
        return std::all_of(m_parts.begin(), m_parts.end(), [](const auto &p) { return p->held(); });
    }

private:
    QList<std::shared_ptr<DocumentLock::Holder>> m_parts;
};

std::unique_ptr<DocumentLock> DocumentLock::tryAcquireSpan(Connection &connection, const QString &database,
    const QString &key, qint64 xFirst, qint64 xLast, Mode xMode, const QList<const void *> &xRuns)
{
    checkSpan(xFirst, xLast);
    const auto [file, databaseFile] = lockFiles(connection, database);
    const QString id
        = (file.isEmpty() ? connection.connectionString() : file) + u'\n' + database.toUpper() + u'\n' + key;
    // On a server the key is locked whole, whatever the span.
    const auto take = [&](qint64 xFrom, qint64 xTo) {
        return file.isEmpty()
            ? SessionAppLock::acquire(connection, turnResource(database, key), xMode)
            : FileByteLock::acquire(file, databaseFile, spanStart(key) + xFrom, xTo - xFrom + 1, xMode);
    };
    const qint64 wholeLast = kSpanSize - 1;
    // What the runs it was called from hold: shared where strong enough, the rest taken.
    QList<std::shared_ptr<Holder>> parts;
    QList<std::pair<qint64, qint64>> rest { { xFirst, xLast } };
    const QList<const void *> callers = xRuns.mid(1);
    for (auto it = heldHere().constFind(id);
         !callers.isEmpty() && it != heldHere().constEnd() && it.key() == id; ++it) {
        if (!callers.contains(it->run) || !it->live())
            continue;
        const qint64 heldFirst = file.isEmpty() ? 0 : it->first,
                     heldLast = file.isEmpty() ? wholeLast : it->last;
        QList<std::pair<qint64, qint64>> left;
        bool overlaps = false;
        for (const auto &[from, to] : std::as_const(rest)) {
            if (to < heldFirst || from > heldLast) {
                left << std::pair { from, to };
                continue;
            }
            overlaps = true;
            if (from < heldFirst)
                left << std::pair { from, heldFirst - 1 };
            if (to > heldLast)
                left << std::pair { heldLast + 1, to };
        }
        if (!overlaps)
            continue;
        if (it->mode == Mode::Shared && xMode == Mode::Exclusive)
            throw WithinWeaker();
        parts << it->holder.lock();
        rest = left;
    }
    for (const auto &[from, to] : std::as_const(rest)) {
        std::shared_ptr<Holder> holder = take(from, to);
        if (!holder)
            return nullptr; // the parts taken so far go with it
        if (!xRuns.isEmpty())
            remember(id, holder, xRuns, file.isEmpty() ? 0 : from, file.isEmpty() ? wholeLast : to, xMode);
        parts << std::move(holder);
    }
    if (parts.size() == 1)
        return std::make_unique<DocumentLock>(std::move(parts.first()));
    return std::make_unique<DocumentLock>(std::make_shared<SpanParts>(std::move(parts)));
}

bool DocumentLock::spanRefused(Connection &connection, const QString &database, const QString &key,
    qint64 xFirst, qint64 xLast, Mode xMode)
{
    checkSpan(xFirst, xLast);
    const auto [file, databaseFile] = lockFiles(connection, database);
    return file.isEmpty()
        ? SessionAppLock::refused(connection, turnResource(database, key), xMode)
        : FileByteLock::refused(file, databaseFile, spanStart(key) + xFirst, xLast - xFirst + 1, xMode);
}

bool DocumentLock::held() const
{
    return m_holder && m_holder->held();
}

QString documentLockFile(const QString &databaseFile)
{
    return databaseFile + u"-locks"_s;
}

bool makeDocumentLockFile(const QString &databaseFile, QString &error)
{
    const int fd = openOwnLockFile(documentLockFile(databaseFile), databaseFile, error);
    if (fd < 0)
        return false;
    // The database file's owner too, where this account may give it (the setup run as root).
    struct stat reference { };
    if (::stat(QFile::encodeName(databaseFile).constData(), &reference) == 0) {
        [[maybe_unused]] const int owned = ::fchown(fd, reference.st_uid, reference.st_gid);
    }
    ::close(fd);
    return true;
}

} // namespace plat::db
