#include "platform/SettingsStore.h"

#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace plat::settings {
namespace {
QString &fileOverride()
{
    static QString f;
    return f;
}

// A file a read may open: a pipe or a device under the name would block it.
bool readable(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

QString group(const QString &key)
{
    QString g = key;
    g.replace(u'\\', u'/');
    return g;
}
} // namespace

QString file()
{
    if (!fileOverride().isEmpty())
        return fileOverride();
    const QString env = qEnvironmentVariable("QN_SETTINGS_FILE");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + u"/vazedadazoV2/registry.ini";
}

void setFile(const QString &f)
{
    fileOverride() = f;
}

bool keyExists(const QString &key)
{
    if (!readable(file()))
        return false;
    QSettings s(file(), QSettings::IniFormat);
    s.beginGroup(group(key));
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

QVariant read(const QString &key, const QString &name, const QVariant &def)
{
    if (!readable(file()))
        return def;
    QSettings s(file(), QSettings::IniFormat);
    return s.value(group(key) + u'/' + name, def);
}

namespace {

// Every entry of the file, then the change (an invalid value removes the entry),
// written whole to a new file beside it, read back and compared, synced and
// renamed over the old one. QSettings itself writes over the file directly when
// it cannot make its temporary file, and a full disk then leaves it empty while
// its status says nothing went wrong: the old file is never touched here until
// the new one is known to be complete.
bool update(const QString &path, const QString &entry, const QVariant &value, int mode, QString &error)
{
    // Held against every other writer of the file from its read to its replacement,
    // so an entry another process saved meanwhile is kept.
    ReplaceLock lock(path);
    QByteArray bytes;
    if (!lock.held() || !lock.read(bytes)) {
        if (lock.busy())
            error = QStringLiteral("cannot write the settings file ") + lock.error();
        else
            error = QStringLiteral("cannot read the settings file ")
                + (lock.held() ? path + QStringLiteral(": ") : QString()) + lock.error();
        return false;
    }
    QMap<QString, QVariant> entries;
    {
        // Read from a copy of a name of its own: QSettings keeps what it read of a name and
        // may take it again for a file of the same size and time. The copy is one of the
        // temporaries beside the file (".<name>.XXXXXX.<host>.<pid>.tmp"): a killed
        // writer's goes with the next save.
        const QFileInfo info(path);
        const QString own = info.absolutePath() + u"/." + info.fileName() + u'.';
        QTemporaryFile copy(own + QStringLiteral("XXXXXX.") + temporaryNameBeside(path).mid(own.size()));
        if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
            error = QStringLiteral("cannot read the settings file ") + path + QStringLiteral(": ")
                + copy.errorString();
            return false;
        }
        const QSettings current(copy.fileName(), QSettings::IniFormat);
        for (const QString &k : current.allKeys())
            entries.insert(k, current.value(k));
    }
    if (value.isValid())
        entries.insert(entry, value);
    else
        entries.remove(entry);
    const QString temporary = temporaryNameBeside(path);
    QFile::remove(temporary);
    const auto removeTemporary = qScopeGuard([&temporary] { QFile::remove(temporary); });
    // An empty file of the right permissions first, so a secret is never readable by others.
    if (!writeFileDurably(temporary, QByteArray(), error, mode))
        return false;
    {
        QSettings out(temporary, QSettings::IniFormat);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        if (out.status() != QSettings::NoError) {
            error = QStringLiteral("cannot write the settings file ") + path;
            return false;
        }
    }
    const QSettings back(temporary, QSettings::IniFormat);
    QStringList written = back.allKeys();
    written.sort();
    bool complete = written == entries.keys();
    for (auto it = entries.cbegin(); complete && it != entries.cend(); ++it)
        complete = back.value(it.key()).toString() == it.value().toString();
    if (!complete) {
        error = QStringLiteral("the settings file could not be written whole (is the disk full?): ") + path;
        return false;
    }
    // The permissions asked for, whatever QSettings gave its new file, before the name is placed.
    const QFile::Permissions owner
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const QFile::Permissions all = owner | QFile::ReadGroup | QFile::ReadOther;
    if (!QFile::setPermissions(temporary, mode == 0600 ? owner : all)) {
        error = QStringLiteral("cannot set the permissions of ") + temporary;
        return false;
    }
    // A file shared with a group stays the group's.
    if (!passOnAccessOf(path, temporary, mode == 0600 ? 0600 : 0666, error))
        return false;
    if (!entries.isEmpty() && !syncFileDurably(temporary, error))
        return false;
    return placeFileDurably(temporary, path, error);
}

} // namespace

bool write(const QString &key, const QString &name, const QVariant &value)
{
    const QString path = file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    // A file only its owner may read stays so.
    const bool ownerOnly
        = QFileInfo::exists(path) && !(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    return update(path, group(key) + u'/' + name, value, ownerOnly ? 0600 : 0644, error);
}

QString secret(const QString &name)
{
    return read(QStringLiteral("Secrets"), name).toString();
}

QStringList secretNames()
{
    return { QStringLiteral("AdminPassword"), QStringLiteral("UpdatePassword"),
        QStringLiteral("UserSwitchUpdatePassword"), QStringLiteral("UpdateFtpPassword"),
        QStringLiteral("QnApiPassword"), QStringLiteral("AzureStorageKey") };
}

bool setSecret(const QString &name, const QString &value, QString &error)
{
    const QString path = file();
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
            error = created.errorString() + u' ' + path;
            return false;
        }
    }
    if (!QFile::setPermissions(path, ownerOnly)) {
        error = QStringLiteral("cannot make the settings file owner-only: ") + path;
        return false;
    }
    return update(
        path, QStringLiteral("Secrets/") + name, value.isEmpty() ? QVariant() : QVariant(value), 0600, error);
}

} // namespace plat::settings
