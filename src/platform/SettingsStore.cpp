#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace plat::settings {
namespace {
QString &fileOverride()
{
    static QString f;
    return f;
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
    QSettings s(file(), QSettings::IniFormat);
    s.beginGroup(group(key));
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

QVariant read(const QString &key, const QString &name, const QVariant &def)
{
    QSettings s(file(), QSettings::IniFormat);
    return s.value(group(key) + u'/' + name, def);
}

bool write(const QString &key, const QString &name, const QVariant &value)
{
    QSettings s(file(), QSettings::IniFormat);
    s.setValue(group(key) + u'/' + name, value);
    s.sync();
    return s.status() == QSettings::NoError;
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
    QSettings s(path, QSettings::IniFormat);
    const QString entry = QStringLiteral("Secrets/") + name;
    if (value.isEmpty())
        s.remove(entry);
    else
        s.setValue(entry, value);
    s.sync();
    if (s.status() != QSettings::NoError) {
        error = QStringLiteral("cannot write the settings file ") + path;
        return false;
    }
    return true;
}

} // namespace plat::settings
