// Files that another program reads (Turnkey folders, media files, settings):
// written once, every byte checked, flushed and synced to the disk before they
// count as written, and renamed into place, so a reader never meets a short,
// empty or half file, and a full disk is an error, never a success.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>

namespace plat {

// Writes the bytes to the file (replacing it), checks that every byte reached
// the disk and syncs it. False with the reason; a partial file is removed. A new
// file gets the permission bits mode (0600 for a file only its owner may read).
QN_CORE_EXPORT bool writeFileDurably(
    const QString &path, const QByteArray &bytes, QString &error, int mode = 0644);

// Renames a durably written file into place (replacing a file of that name in
// one step) and syncs the folder, so the name survives a power loss.
QN_CORE_EXPORT bool placeFileDurably(const QString &from, const QString &to, QString &error);

// Both: a temporary file beside the target, then the rename; once placed, the
// temporaries of the same name that killed writers left beside it go. A new
// file gets mode; a file replaced passes on its group and its permission bits,
// within keptWithin (a file a site shares with a group stays the group's, with
// no wider mode than it had; where this account cannot give that group, the
// group's bits go).
QN_CORE_EXPORT bool saveFileAtomically(
    const QString &path, const QByteArray &bytes, QString &error, int mode = 0644, int keptWithin = 0666);

// A file written as saveFileAtomically writes it, in parts as they are made: the
// parts go to a temporary file beside the target (a large file is never held
// whole in memory), and commit() syncs it, checks that every byte reached the
// disk and renames it into place. A writer not committed removes its temporary
// and leaves the file it would have replaced as it was. The temporaries that
// killed writers of the same file left go before the writer makes its own.
class QN_CORE_EXPORT FileInParts {
public:
    explicit FileInParts(const QString &path, int mode = 0644, int keptWithin = 0666);
    ~FileInParts();
    FileInParts(const FileInParts &) = delete;
    FileInParts &operator=(const FileInParts &) = delete;
    // A failure is kept for commit(); the parts after it are not written.
    void append(const QByteArray &bytes);
    // False with the first failure's reason.
    bool commit(QString &error);

private:
    bool writeOut();
    QString m_path, m_temp;
    int m_fd = -1;
    QByteArray m_buffer;
    qint64 m_written = 0;
    QString m_error; // the first failure
};

// Gives path, a file this account made to replace the file replaced, the group
// and permission bits of that file within `within`, as saveFileAtomically does;
// true where no file stands at replaced.
QN_CORE_EXPORT bool passOnAccessOf(const QString &replaced, const QString &path, int within, QString &error);

// An exclusive hold on the file a name stands for, taken by every writer that
// reads the file, changes it and replaces it whole (saveFileAtomically): held
// from before the read to after the rename, no writer's change is lost to
// another's. It is taken on the file itself, which only an account that may
// read it can hold, and is checked to be on the file the name still stands for
// once taken (the writer before may have renamed a new file over it). While no
// file stands, the folder is held in its place until a writer makes the file.
// Readers take no hold: they read the old file or the new one whole.
class QN_CORE_EXPORT ReplaceLock {
public:
    // Waits up to waitMs (-1: the writers' wait, 20 s) for another writer; held()
    // tells, error() says why not.
    explicit ReplaceLock(const QString &path, int waitMs = -1);
    ~ReplaceLock();
    ReplaceLock(const ReplaceLock &) = delete;
    ReplaceLock &operator=(const ReplaceLock &) = delete;
    bool held() const { return m_fd >= 0; }
    const QString &error() const { return m_error; }
    // Whether other writers kept the file for all of the wait: it was not read then.
    bool busy() const { return m_busy; }
    // Sets the writers' wait in milliseconds (a test's shorter one); the wait before.
    static int setWritersWait(int waitMs);
    // Whether no file stood at the name when it was held.
    bool missing() const { return m_missing; }
    // The held file's bytes (none where it is missing); false with the reason in error().
    bool read(QByteArray &bytes);

private:
    void take(const QString &path, int waitMs);
    int m_fd = -1;
    bool m_missing = false;
    bool m_busy = false;
    QString m_error;
};

// A temporary name beside the file, for a writer that makes the file itself
// (then placed with placeFileDurably after syncFileDurably).
QN_CORE_EXPORT QString temporaryNameBeside(const QString &path);
// Syncs a file another writer made to the disk; false when it is missing or empty.
QN_CORE_EXPORT bool syncFileDurably(const QString &path, QString &error);

// Copies a file to the target the same way (a temporary file beside it, synced,
// then renamed), keeping the source's modification time and permissions.
QN_CORE_EXPORT bool copyFileDurably(const QString &source, const QString &target, QString &error);

// Creates the folder and its missing parents, each new one open to its owner
// only (0700); folders that exist keep their mode. False when one cannot be made.
QN_CORE_EXPORT bool makeOwnerOnlyFolder(const QString &path);
// Creates an empty file open to its owner only (0600) from its first byte;
// false when it exists or cannot be made.
QN_CORE_EXPORT bool createOwnerOnlyFile(const QString &path);
// Appends to a log or like file, made open to its owner only (0600) when new
// and closed to others when an earlier version left it open; a link under the
// name is not followed, and a file of another account is never written into.
// False when it cannot be written.
QN_CORE_EXPORT bool appendOwnerOnly(const QString &path, const QByteArray &bytes);
// A line of a log, never lost: appended to path as above, else to a file of this
// account's own beside it (ownLogName), else to the standard error. The file that
// took it; empty when only the standard error did.
QN_CORE_EXPORT QString appendLogLine(const QString &path, const QByteArray &bytes);
// "RunSQL_20240305.LOG" -> "RunSQL_20240305.<account>.LOG".
QN_CORE_EXPORT QString ownLogName(const QString &path);
// Sets a file's mode to its owner only (0600); false when it cannot be set.
QN_CORE_EXPORT bool makeOwnerOnly(const QString &path);

// Removes the temporary files of a folder (named as temporaryNameBeside names
// them) whose writing process is gone: what a killed writer left half-made.
QN_CORE_EXPORT void removeStaleTemporaries(const QString &folder);

} // namespace plat
