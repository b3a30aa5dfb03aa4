// Files the program keeps in a folder other accounts may write (a data or
// database folder a site shares with a group): what stands under a name there
// is taken only when it is the program's own, never through a link. The
// program's own: owned by this account or by the owner of a reference (the
// shared folder, the database file), or of the reference's group, with no
// permission the reference lacks. In a folder others may write, an entry of the
// reference's group must also belong to an account of that group.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

// The folder path inside the shared folder: made when missing, with the shared
// folder's group and mode; an existing one is taken when it is a folder that is
// the program's own. False with the reason, naming the folder.
QN_CORE_EXPORT bool ownSubfolder(const QString &path, const QString &sharedFolder, QString &error);

// Opens the lock file path for reading and writing, made when missing with the
// group and mode (without execute bits) of reference; an existing one is taken
// when it is a plain file that is the program's own. Nothing is made where a
// link points. Without a reference that can be read, only a file of this
// account's, made 0600. The descriptor, or -1 with the reason naming the file.
QN_CORE_EXPORT int openOwnLockFile(const QString &path, const QString &reference, QString &error);

} // namespace plat
