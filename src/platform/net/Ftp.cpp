/*
 * Runs FTP operations on one reused curl handle. Each operation clears the previous transfer's
 * options with resetTransfer(), sets its own, and calls perform(), which adds address, login and
 * connection options, blocks until the end and returns an error text, empty on success. The
 * current folder lives only in m_dir: resolve() joins names to it and url() turns the absolute
 * result into an address, so each request carries its full path.
 */
#include "platform/net/Ftp.h"
#include "platform/net/Curl.h"
#include "platform/net/Http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace plat::net {

namespace {

size_t toBuffer(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// A failed write returns -1, which as size_t differs from the number of bytes offered, and libcurl
// then ends the transfer with a write error.
size_t toFile(char *data, size_t size, size_t count, void *user)
{
    return size_t(static_cast<QFile *>(user)->write(data, qint64(size * count)));
}

size_t fromFile(char *data, size_t size, size_t count, void *user)
{
    const qint64 n = static_cast<QFile *>(user)->read(data, qint64(size * count));
    // Zero marks the end of the file for libcurl. A read error must not look like that, or a
    // cut-off upload would pass as complete, so it aborts instead.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

bool matchesMask(const QString &name, const QString &mask)
{
    // "*.*" has to be caught here: as a plain wildcard it would demand a dot and miss a name such
    // as "README".
    if (mask.isEmpty() || mask == u"*.*"_s || mask == u"*"_s)
        return true;
    // The converted pattern is anchored at both ends: "*.txt" matches "A.TXT" but not "a.txt.bak".
    const QRegularExpression pattern(
        QRegularExpression::wildcardToRegularExpression(mask), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

bool parseMlsdLine(const QString &line, FtpEntry &entry)
{
    entry = FtpEntry();
    // Only the first space separates facts from name, so names may contain spaces:
    // "type=file;size=12; my file.txt" gives size 12 and "my file.txt".
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return false;
    entry.name = line.mid(space + 1).trimmed();
    for (const QString &fact : line.left(space).split(u';', Qt::SkipEmptyParts)) {
        const QString key = fact.section(u'=', 0, 0).toLower();
        const QString value = fact.section(u'=', 1);
        if (key == u"type"_s)
            entry.isDir = value.compare(u"dir"_s, Qt::CaseInsensitive) == 0
                || value.compare(u"cdir"_s, Qt::CaseInsensitive) == 0
                || value.compare(u"pdir"_s, Qt::CaseInsensitive) == 0;
        else if (key == u"size"_s)
            entry.size = value.toLongLong();
        else if (key == u"modify"_s) {
            // MLSD times are in UTC. The first 14 digits are parsed without any fraction,
            // setTimeSpec() relabels the result as UTC without moving the clock, and only then is
            // it converted to local time.
            QDateTime utc = QDateTime::fromString(value.left(14), u"yyyyMMddHHmmss"_s);
            utc.setTimeSpec(Qt::UTC);
            entry.modified = utc.toLocalTime();
        }
    }
    return !entry.name.isEmpty();
}

FtpClient::FtpClient()
{
    m_curl = curl::easy_init();
}

FtpClient::~FtpClient()
{
    curl::easy_cleanup(handle(m_curl));
}

// Expects an absolute path, since the first character is dropped again at the end. "/a b/c"
// becomes "/a%20b/c/", loses its last slash, and ends as "/%2Fa%20b/c" after the port. Slashes
// stay separators because each part is escaped on its own. Callers append "/" to address a folder
// instead of a file.
QByteArray FtpClient::url(const QString &path) const
{
    QByteArray encoded;
    for (const QString &part : path.split(u'/'))
        encoded += QUrl::toPercentEncoding(part) + '/';
    encoded.chop(1);
    // "//" after the authority: the path starts at the server's root.
    return "ftp://" + host.toUtf8() + ':' + QByteArray::number(port) + "/%2F" + encoded.mid(1);
}

// Works on text only, without asking the server: "../x" in "/a/b" becomes "/a/b/../x" and then
// "/a/x". Backslashes count as separators, and an absolute path ignores m_dir.
QString FtpClient::resolve(const QString &folder) const
{
    QString path = folder;
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/'))
        path = m_dir + u'/' + path;
    path = QDir::cleanPath(path);
    return path.isEmpty() || path == u"."_s ? u"/"_s : path;
}

// The caller sets the direction and callbacks beforehand, and whatever they point to must live
// until this returns.
QString FtpClient::perform(const QByteArray &address, const QByteArray &command)
{
    CURL *curl = handle(m_curl);
    if (!curl)
        return curl::initError();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Login fields are read afresh on each call, so a changed user or password applies from the
    // next transfer.
    const QByteArray userName = user.toUtf8();
    const QByteArray secret = password.toUtf8();
    curl::easy_setopt(curl, CURLOPT_URL, address.constData());
    curl::easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
    curl::easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    curl::easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl::easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl::easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    // "-" asks for an active connection using the machine's default address; null returns the
    // handle to passive mode.
    curl::easy_setopt(curl, CURLOPT_FTPPORT, passive ? nullptr : "-");
    // Null restores libcurl's own command, so the MLSD of a listing does not stick to the next
    // upload or download.
    curl::easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.isEmpty() ? nullptr : command.constData());
    const CURLcode code = curl::easy_perform(curl);
    // The handle outlives this call but the buffer does not, so it is detached before returning.
    curl::easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl::easy_setopt(curl, CURLOPT_USERNAME, "");
    curl::easy_setopt(curl, CURLOPT_PASSWORD, "");
    if (code == CURLE_OK)
        return QString();
    const QString text = QString::fromUtf8(errorBuffer);
    return text.isEmpty() ? QString::fromUtf8(curl::easy_strerror(code)) : text;
}

// Settings of the last transfer that the next one must not keep.
static void resetTransfer(CURL *curl)
{
    // A leftover NOBODY would fetch nothing and a leftover UPLOAD would turn a listing into a
    // send. The data pointers refer to locals of the previous call, which no longer exist. It must
    // therefore run before the new options are set.
    curl::easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl::easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl::easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
    curl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, nullptr);
    curl::easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl::easy_setopt(curl, CURLOPT_READFUNCTION, nullptr);
    curl::easy_setopt(curl, CURLOPT_READDATA, nullptr);
}

QString FtpClient::connect()
{
    CURL *curl = handle(m_curl);
    resetTransfer(curl);
    // With no body wanted and an address ending in "/", the request only logs in and enters the
    // folder.
    curl::easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // Set before the outcome is known, so a failed connect() also leaves the current folder at the
    // root.
    m_dir = u"/"_s;
    const QString error = perform(url(u"/"_s) + '/', QByteArray());
    m_connected = error.isEmpty();
    return error;
}

void FtpClient::disconnect()
{
    // Destroying the handle closes its cached control connection. A new one is made at once so
    // that the same object can connect() again; m_dir keeps its value until then.
    curl::easy_reset(handle(m_curl));
    curl::easy_cleanup(handle(m_curl));
    m_curl = curl::easy_init();
    m_connected = false;
}

QString FtpClient::changeDir(const QString &folder)
{
    const QString path = resolve(folder);
    CURL *curl = handle(m_curl);
    resetTransfer(curl);
    curl::easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // The server has to enter the folder for this to succeed, so m_dir changes only to a folder it
    // accepted.
    const QString error = perform(url(path) + '/', QByteArray());
    if (error.isEmpty())
        m_dir = path;
    return error;
}

QString FtpClient::list(const QString &mask, QList<FtpEntry> &entries)
{
    entries.clear();
    CURL *curl = handle(m_curl);
    resetTransfer(curl);
    QByteArray body;
    curl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, toBuffer);
    curl::easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const QString error = perform(url(m_dir) + '/', "MLSD");
    if (!error.isEmpty())
        return error;
    for (const QString &line : QString::fromUtf8(body).split(u'\n', Qt::SkipEmptyParts)) {
        FtpEntry entry;
        // Trimming removes the carriage return left by splitting at line feeds. A line without a
        // name bypasses the mask and is appended with an empty name, so callers must expect such
        // entries.
        const bool named = parseMlsdLine(line.trimmed(), entry);
        if (named && (entry.name == u"."_s || entry.name == u".."_s))
            continue;
        if (!named || matchesMask(entry.name, mask))
            entries.append(entry);
    }
    return QString();
}

QString FtpClient::upload(const QString &localPath, const QString &name)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    CURL *curl = handle(m_curl);
    resetTransfer(curl);
    curl::easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl::easy_setopt(curl, CURLOPT_READFUNCTION, fromFile);
    curl::easy_setopt(curl, CURLOPT_READDATA, &file);
    curl::easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    return perform(url(resolve(name)), QByteArray());
}

QString FtpClient::download(const QString &name, const QString &localPath)
{
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QFile file(localPath);
    // The local file is emptied before the transfer starts, so after an error it holds only what
    // had arrived, not its former content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    CURL *curl = handle(m_curl);
    resetTransfer(curl);
    curl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
    curl::easy_setopt(curl, CURLOPT_WRITEDATA, &file);
    return perform(url(resolve(name)), QByteArray());
}

} // namespace plat::net
