#include "platform/SettingsStore.h"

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
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/vazedadazoV2/registry.ini";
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

QString secret(const QString &name, const QString &defaultValue)
{
    return read(QStringLiteral("Secrets"), name, defaultValue).toString();
}

} // namespace plat::settings
