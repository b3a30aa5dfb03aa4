// In place of the registry: values under the same key paths and names, kept in
// one settings file ($QN_SETTINGS_FILE, else registry.ini in the user's
// configuration folder).
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat::settings {

QN_CORE_EXPORT QString file();
QN_CORE_EXPORT void setFile(const QString &file);

// key: a registry path such as "HKEY_LOCAL_MACHINE\Software\DSC\Conductor".
QN_CORE_EXPORT bool keyExists(const QString &key);
QN_CORE_EXPORT QVariant read(const QString &key, const QString &name, const QVariant &def = QVariant());
QN_CORE_EXPORT bool write(const QString &key, const QString &name, const QVariant &value);

// A password or key of the site: the settings value of the key "Secrets" with
// the given name. None is built into the program: empty while the site has not
// set it, which turns its feature off.
QN_CORE_EXPORT QString secret(const QString &name);
// The names of the program's secrets.
QN_CORE_EXPORT QStringList secretNames();
// Sets a secret (an empty value removes it). The settings file is made readable
// by its owner only before the value is written into it.
QN_CORE_EXPORT bool setSecret(const QString &name, const QString &value, QString &error);

} // namespace plat::settings
