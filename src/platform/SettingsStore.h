// In place of the registry: values under the same key paths and names, kept in
// one settings file ($QN_SETTINGS_FILE, else registry.ini in the user's
// configuration folder).
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>

namespace plat::settings {

QN_CORE_EXPORT QString file();
QN_CORE_EXPORT void setFile(const QString &file);

// key: a registry path such as "HKEY_LOCAL_MACHINE\Software\DSC\Conductor".
QN_CORE_EXPORT bool keyExists(const QString &key);
QN_CORE_EXPORT QVariant read(const QString &key, const QString &name, const QVariant &def = QVariant());
QN_CORE_EXPORT bool write(const QString &key, const QString &name, const QVariant &value);

// A password or key the program needs: taken from the settings (key
// "Secrets", the given name), else the installation's default value.
QN_CORE_EXPORT QString secret(const QString &name, const QString &defaultValue);

} // namespace plat::settings
