// Files the program keeps in a folder other accounts may write (a data folder a
// site shares with a group): what stands under a name there is taken only when
// it is the program's own, never through a link, and never for another account.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

// The folder path inside the shared folder: made when missing, with the shared
// folder's group and mode. An existing one is taken when it is a folder (not a
// link) owned by this account, or by the shared folder's owner with a mode no
// wider than the shared folder's. False with the reason, naming the folder.
QN_CORE_EXPORT bool ownSubfolder(const QString &path, const QString &sharedFolder, QString &error);

// Opens the lock file path for reading and writing, made when missing with the
// group and mode (without execute bits) of reference, a folder or file whose
// owner may share it. An existing file is taken on the same terms as a folder
// above; a link or anything but a plain file under the name is refused, and
// nothing is made where a link points. The descriptor, or -1 with the reason.
QN_CORE_EXPORT int openOwnLockFile(const QString &path, const QString &reference, QString &error);

} // namespace plat
