/*
 * Translates Windows paths into local ones below a configurable root and answers where the program
 * and its data live. toLocal sorts a path into drive, share or local form, resolves its dots and
 * puts the drives root in front. The root is looked up anew on each call: the override first, then
 * the environment variable, then the user's data folder. The two overrides are process-wide and
 * have no lock.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace plat::paths {
namespace {
QString &programOverride()
{
    static QString file;
    return file;
}

QString &rootOverride()
{
    static QString root;
    return root;
}
} // namespace

QString programFile()
{
    // Setting an empty file brings back the application's own path, which needs a QCoreApplication
    // instance.
    if (!programOverride().isEmpty())
        return programOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void setProgramFile(const QString &file)
{
    programOverride() = file;
}

QString userDataRoot()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + u"/.local/share";
    return dir + u"/vazedadazoV2";
}

QString drivesRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    const QString env = qEnvironmentVariable("QN_DRIVES_ROOT");
    return env.isEmpty() ? userDataRoot() + u"/drives" : env;
}

void setDrivesRoot(const QString &root)
{
    rootOverride() = root;
}

bool isDrivePath(const QString &path)
{
    // "C:" alone is enough; the limit of 128 keeps out non-ASCII letters.
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

bool isUncPath(const QString &path)
{
    return path.startsWith(u"\\\\") || path.startsWith(u"//");
}

namespace {
// Resolves "." and ".." as Windows does: never above the first keep names (the
// share's server and name; none for a drive). A ".." or "." that would be one
// of those names is dropped. A trailing "/" stays.
QString resolveDots(const QString &path, qsizetype keep)
{
    const QStringList parts = path.split(u'/');
    // Without dot parts the path stays as it is, doubled slashes included.
    if (!parts.contains(u"..") && !parts.contains(u"."))
        return path;
    QStringList kept;
    for (const QString &part : parts) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // With keep 2, "server/share/../x" stays inside the share as "server/share/x"; with
            // keep 0, "/a/../../b" ends as "/b".
            if (kept.size() > keep)
                kept.removeLast();
            continue;
        }
        if (part.isEmpty() && kept.size() >= keep)
            continue;
        kept.append(part);
    }
    QString result = kept.join(u'/');
    if (path.startsWith(u'/'))
        result.prepend(u'/');
    // A path ending in a dot part names a folder, so "/a/b/.." becomes "/a/".
    const bool folder = path.endsWith(u'/') || parts.last() == u".." || parts.last() == u".";
    if (folder && !result.isEmpty() && !result.endsWith(u'/'))
        result += u'/';
    return result;
}
} // namespace

QString toLocal(const QString &windowsPath)
{
    QString p = windowsPath;
    p.replace(u'\\', u'/');
    if (isDrivePath(windowsPath)) {
        QString rest = p.mid(2);
        // "C:x" has no current folder to start from here and is read as "C:\x".
        if (!rest.startsWith(u'/'))
            rest.prepend(u'/');
        return drivesRoot() + u'/' + windowsPath[0].toUpper() + resolveDots(rest, 0);
    }
    // A local path that begins with "//" is also taken as a share.
    if (isUncPath(windowsPath))
        return drivesRoot() + u"/UNC/" + resolveDots(p.mid(2), 2);
    return p;
}

QString withSlash(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    QString f = folder;
    // Stopping at one character keeps the root folder "/" from becoming empty.
    while (f.size() > 1 && (f.endsWith(u'/') || f.endsWith(u'\\')))
        f.chop(1);
    return f == u"/" ? f : f + u'/';
}

} // namespace plat::paths
