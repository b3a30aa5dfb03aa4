// The one boundary between the Windows paths the system speaks ("C:\QN_LOG",
// "Install\CREATE_x.SQL", "\\server\share") and this machine's files: "\"
// becomes "/", a drive-letter folder maps below a configurable root
// (<root>/<letter>/...), a network share below <root>/UNC/<server>/<share>/...
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat::paths {

// The running program's file (settable for tests and for the program entry).
QN_CORE_EXPORT QString programFile();
QN_CORE_EXPORT void setProgramFile(const QString &file);

// Root under which drive letters and network shares are mapped. Default:
// $QN_DRIVES_ROOT, else the user's data folder + "/drives".
QN_CORE_EXPORT QString drivesRoot();
QN_CORE_EXPORT void setDrivesRoot(const QString &root);

// A Windows path as a local one; a path that is already local passes unchanged
// but for its separators.
QN_CORE_EXPORT QString toLocal(const QString &windowsPath);
// True for "X:..." and "\\server\..." forms.
QN_CORE_EXPORT bool isDrivePath(const QString &path);
QN_CORE_EXPORT bool isUncPath(const QString &path);

// The folder with one trailing "/".
QN_CORE_EXPORT QString withSlash(const QString &folder);
// The user's writable data folder of this program (never empty).
QN_CORE_EXPORT QString userDataRoot();

} // namespace plat::paths
