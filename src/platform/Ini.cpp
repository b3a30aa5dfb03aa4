#include "platform/Ini.h"

#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/NumberText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat::ini {
namespace {

// The file as lines; the code page is remembered so a write keeps it.
struct IniText {
    QStringList lines;
    bool utf8 = false;
    bool exists = false;
    // Why a file that stands could not be read; such a file is never written over.
    QString unreadable;
};

std::atomic<quint64> loads = 0;

IniText parse(QByteArray bytes)
{
    IniText t;
    t.exists = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.utf8 = true;
        bytes.remove(0, 3);
    }
    const QString text = t.utf8 ? QString::fromUtf8(bytes) : codepage::fromAnsi(bytes);
    t.lines = text.split(u'\n');
    for (QString &line : t.lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!t.lines.isEmpty() && t.lines.last().isEmpty())
        t.lines.removeLast();
    return t;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

IniText loadFile(const QString &file)
{
    ++loads;
    IniText t;
    // Never blocking: a pipe or a device under the name is refused, not read.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            t.unreadable = file + u": "_s + systemText(errno);
        return t;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        t.unreadable = file + u": "_s + systemText(errno);
        return t;
    }
    if (!S_ISREG(st.st_mode)) {
        t.unreadable = file + u": not a regular file"_s;
        return t;
    }
    QByteArray bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            t.unreadable = file + u": "_s + systemText(errno);
            return t;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return parse(bytes);
}

// The program reads its settings file some forty times while it starts: a file
// read before is taken from memory while the file stands as it was then (the
// same file, size and change times). A file changed within the last seconds
// when it was read is read again each time, as its times may not tell a change
// made within the file system's time step.
struct Cached {
    IniText text;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    bool settled = false;
};

std::mutex cacheMutex;
QHash<QString, Cached> cache;

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

IniText load(const QString &file)
{
    struct stat st { };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return loadFile(file);
    const qint64 modified = nanoseconds(st.st_mtim);
    const qint64 changed = nanoseconds(st.st_ctim);
    {
        const std::lock_guard lock(cacheMutex);
        const auto at = cache.constFind(file);
        if (at != cache.cend() && at->settled && at->device == st.st_dev && at->inode == st.st_ino
            && at->size == st.st_size && at->modified == modified && at->changed == changed)
            return at->text;
    }
    IniText t = loadFile(file);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const bool settled = t.exists && now - std::max(modified, changed) > qint64(2) * 1000000000;
    const std::lock_guard lock(cacheMutex);
    if (cache.size() >= 32)
        cache.clear();
    cache.insert(file, Cached { t, st.st_dev, st.st_ino, st.st_size, modified, changed, settled });
    return t;
}

// "[name]" -> name; empty when the line is not a section header.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'['))
        return QString();
    const qsizetype close = t.indexOf(u']');
    return close > 0 ? t.mid(1, close - 1).trimmed() : QString();
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(u';');
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index range [first, end) of the section's body lines; first = -1 when missing.
std::pair<qsizetype, qsizetype> findSection(const QStringList &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isEmpty() && sameName(name, section)) {
            qsizetype end = i + 1;
            while (end < lines.size() && sectionName(lines[end]).isEmpty())
                ++end;
            return { i + 1, end };
        }
    }
    return { -1, -1 };
}

qsizetype findKey(const QStringList &lines, std::pair<qsizetype, qsizetype> range, const QString &key)
{
    for (qsizetype i = range.first; i >= 0 && i < range.second; ++i) {
        if (isComment(lines[i]))
            continue;
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq > 0 && sameName(lines[i].left(eq), key))
            return i;
    }
    return -1;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2
        && ((value.startsWith(u'"') && value.endsWith(u'"'))
            || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

std::atomic<quint64> saves = 0;

// The reason of the last save that failed on this thread.
thread_local QString lastFailure;

// The file a write goes to: a link (the dispatcher's INI is one to the
// program's) is written through to its target, as renaming over the link would
// replace it with a file of its own.
QString targetOf(const QString &file)
{
    const QFileInfo info(file);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : file;
}

bool save(const QString &target, const IniText &t)
{
    ++saves;
    QString text;
    for (const QString &line : t.lines)
        text += line + u"\r\n"_s;
    QString error;
    // The settings name servers, users and folders: a new file is its owner's only; a
    // file a site shares with a group stays the group's, never open to others.
    if (saveFileAtomically(target,
            t.utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : codepage::toAnsi(text), error, 0600, 0660))
        return true;
    lastFailure = error;
    return false;
}

// One change of a write: a key set, a key removed or a section removed.
struct Change {
    enum Kind { SetKey, RemoveKey, RemoveSection } kind;
    QString section, key, value;
};

// Applies the change to the text; false when what it removes is not there.
bool apply(IniText &t, const Change &c)
{
    auto range = findSection(t.lines, c.section);
    switch (c.kind) {
    case Change::SetKey: {
        const QString entry = c.key + u'=' + c.value;
        if (range.first < 0) {
            if (!t.lines.isEmpty() && !t.lines.last().trimmed().isEmpty())
                t.lines.append(QString());
            t.lines.append(u'[' + c.section + u']');
            t.lines.append(entry);
        } else if (const qsizetype at = findKey(t.lines, range, c.key); at >= 0) {
            t.lines[at] = entry;
        } else {
            // After the last non-blank line of the section.
            qsizetype insertAt = range.second;
            while (insertAt > range.first && t.lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            t.lines.insert(insertAt, entry);
        }
        return true;
    }
    case Change::RemoveKey: {
        const qsizetype at = findKey(t.lines, range, c.key);
        if (at < 0)
            return false;
        t.lines.removeAt(at);
        return true;
    }
    case Change::RemoveSection:
        if (range.first < 0)
            return false;
        t.lines.remove(range.first - 1, range.second - range.first + 1);
        return true;
    }
    return false;
}

// Writes the changes into the file as it stands now: the file is held against
// every other writer (ReplaceLock) from its read to its replacement, so a change
// another process saved meanwhile is kept. A file with nothing that changes is
// not written; a file that cannot be read is never written over.
bool saveChanges(const QString &file, const QList<Change> &changes)
{
    const QString target = targetOf(file);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists()) {
        lastFailure = u"no folder "_s + info.absolutePath();
        return false;
    }
    const bool onlyRemoves = std::all_of(
        changes.cbegin(), changes.cend(), [](const Change &c) { return c.kind != Change::SetKey; });
    struct stat st { };
    if (onlyRemoves && ::stat(QFile::encodeName(target).constData(), &st) != 0 && errno == ENOENT)
        return true; // nothing to remove from
    ReplaceLock lock(target);
    QByteArray bytes;
    if (!lock.held() || !lock.read(bytes)) {
        // Kept by other writers all of its wait, the file was not read: it is not told as unreadable.
        if (lock.busy())
            lastFailure = lock.error() + u" (not written)"_s;
        else
            lastFailure = (lock.held() ? target + u": "_s : QString()) + lock.error()
                + u" (not written: it could not be read)"_s;
        return false;
    }
    IniText t = parse(bytes);
    const QStringList before = t.lines;
    for (const Change &c : changes)
        apply(t, c);
    if (!lock.missing() && t.lines == before)
        return true;
    return save(target, t);
}

// The files written inside the open batches, by absolute path: what reads of
// the batch see, and the changes saved at its end.
struct Pending {
    int depth = 0;
    QHash<QString, IniText> files;
    QHash<QString, QList<Change>> changes;
    QStringList order; // the files to save, in order of their first write
    QString refused; // why a write of the batch was refused; the batch's save fails with it
};
thread_local Pending pending;

QString pendingKey(const QString &file)
{
    return QFileInfo(file).absoluteFilePath();
}

IniText read(const QString &file)
{
    if (pending.depth > 0)
        if (const auto at = pending.files.constFind(pendingKey(file)); at != pending.files.constEnd())
            return *at;
    return load(file);
}

// A write refused: the reason, also for the end of the open batch.
bool refuse(const QString &why)
{
    lastFailure = why;
    if (pending.depth > 0)
        pending.refused = why;
    return false;
}

// Saves the change now, or at the end of the open batch. A removal of what is
// not there answers whether the file exists.
bool change(const QString &file, const Change &c)
{
    IniText t = read(file);
    // Written over, a file that could not be read would lose every value it holds.
    if (!t.unreadable.isEmpty())
        return refuse(t.unreadable + u" (not written: it could not be read)"_s);
    if (!QFileInfo(file).absoluteDir().exists())
        return refuse(u"no folder "_s + QFileInfo(file).absolutePath());
    const bool exists = t.exists;
    const QStringList before = t.lines;
    const bool applies = apply(t, c);
    if (c.kind != Change::SetKey && !applies)
        return exists;
    // A value written as the file holds it saves nothing.
    if (exists && t.lines == before)
        return true;
    if (pending.depth == 0)
        return saveChanges(file, { c });
    const QString key = pendingKey(file);
    if (!pending.order.contains(key))
        pending.order.append(key);
    t.exists = true;
    pending.files.insert(key, t);
    pending.changes[key].append(c);
    return true;
}

bool savePending()
{
    bool ok = true;
    for (const QString &file : std::as_const(pending.order))
        ok = saveChanges(file, pending.changes.value(file)) && ok;
    if (!pending.refused.isEmpty()) {
        lastFailure = pending.refused;
        ok = false;
    }
    pending.order.clear();
    pending.files.clear();
    pending.changes.clear();
    pending.refused.clear();
    return ok;
}

} // namespace

QString readString(
    const QString &file, const QString &section, const QString &key, const QString &def, int bufferChars)
{
    const IniText t = read(file);
    QString value = def;
    const auto range = findSection(t.lines, section);
    const qsizetype at = findKey(t.lines, range, key);
    if (at >= 0) {
        const QString &line = t.lines[at];
        value = unquote(line.mid(line.indexOf(u'=') + 1).trimmed());
    }
    if (bufferChars > 0 && value.size() > bufferChars - 1)
        value.truncate(bufferChars - 1);
    return value;
}

int readInteger(const QString &file, const QString &section, const QString &key, int def)
{
    return strToIntDef(readString(file, section, key, QString()), def);
}

bool readBool(const QString &file, const QString &section, const QString &key, bool def)
{
    return readInteger(file, section, key, def ? 1 : 0) != 0;
}

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    return change(file, { Change::SetKey, section, key, value });
}

bool writeInteger(const QString &file, const QString &section, const QString &key, int value)
{
    return writeString(file, section, key, QString::number(value));
}

bool writeBool(const QString &file, const QString &section, const QString &key, bool value)
{
    return writeString(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList readSection(const QString &file, const QString &section)
{
    const IniText t = read(file);
    QStringList keys;
    const auto range = findSection(t.lines, section);
    for (qsizetype i = range.first; i >= 0 && i < range.second; ++i) {
        const qsizetype eq = t.lines[i].indexOf(u'=');
        if (!isComment(t.lines[i]) && eq > 0)
            keys.append(t.lines[i].left(eq).trimmed());
    }
    return keys;
}

QStringList readSections(const QString &file)
{
    QStringList names;
    for (const QString &line : read(file).lines) {
        const QString name = sectionName(line);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool sectionExists(const QString &file, const QString &section)
{
    return findSection(read(file).lines, section).first >= 0;
}

bool eraseSection(const QString &file, const QString &section)
{
    return change(file, { Change::RemoveSection, section, QString(), QString() });
}

bool deleteKey(const QString &file, const QString &section, const QString &key)
{
    return change(file, { Change::RemoveKey, section, key, QString() });
}

Batch::Batch()
{
    ++pending.depth;
}

Batch::~Batch()
{
    if (--pending.depth == 0)
        savePending();
}

bool Batch::save()
{
    return savePending();
}

QString readFailure(const QString &file)
{
    return read(file).unreadable;
}

QString lastError()
{
    return lastFailure;
}

quint64 saveCount()
{
    return saves;
}

quint64 loadCount()
{
    return loads;
}

} // namespace plat::ini
