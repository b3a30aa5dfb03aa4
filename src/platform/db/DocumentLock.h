// Locks held until released or until their process ends (a killed process leaves
// none behind), of two kinds:
// - a document's lock, for the run that posts it (tryAcquire): exclusive; a run
//   called from within the holding run (a chained run) shares it, any other run of
//   the process is refused it as another process's run is;
// - a run's turn over a span of positions of a key, such as the months of a period
//   job's run (tryAcquireSpan): exclusive or shared; each call is a holder of its
//   own, in this process too.
//
// The embedded database locks bytes of "<database file>-locks" (OS record locks of
// an open file description of their own), h being the first 64 bits of the key's
// SHA-1:
//   a document's lock   the byte at h >> 2                          (below 2^62)
//   a turn's span       the bytes from (h >> 26) * kSpanSize + first
//                       to (h >> 26) * kSpanSize + last             (below 2^62)
// Different keys lock different bytes but for a hash's coincidence. The byte at 2^62
// (kWaiterByte) is the embedded driver's: its writers waiting for another connection's
// write lock share it, for the holder to see (SqliteWaiterMarks.h). SQL Server
// takes application locks of the connection's session: "qn.posting.<sha1>" for a
// document, "qn.turn.<sha1>" for a turn (over its whole key, whatever the span).
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <exception>
#include <memory>

namespace plat::db {

class Connection;

class QN_CORE_EXPORT DocumentLock {
public:
    class Holder;
    explicit DocumentLock(std::shared_ptr<Holder> holder);
    ~DocumentLock();
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

    // The lock on key in database through connection (beside the database's
    // file, or in the server's session), or null when another run holds it.
    // xRuns: the asking run, then the runs it was called from; the lock is
    // shared when one of them holds it. Fails, with the reason, when the lock
    // cannot be asked for at all (a lock file that is a link, or another
    // account's).
    static std::unique_ptr<DocumentLock> tryAcquire(Connection &connection, const QString &database,
        const QString &key, const QList<const void *> &xRuns = {});
    // The lock on the positions xFirst..xLast of key (each below kSpanSize), or null when
    // another holder's span of the key overlaps it: spans that do not overlap are held at
    // once. Each call is a holder of its own, in this process too, but for the runs xRuns
    // lists after the asking one (the runs it was called from, at any depth): the
    // positions they hold in a mode at least as strong are shared, the others taken; where
    // they hold some in a weaker mode the asking run would wait for its own caller, and
    // WithinWeaker is thrown at once. On SQL Server the key is locked whole.
    // A shared span is refused only by an exclusive one (and refuses only those).
    static constexpr qint64 kSpanSize = qint64(1) << 24;
    // The byte of the lock file the embedded driver's waiting writers mark (above every
    // document's byte and turn's span).
    static constexpr qint64 kWaiterByte = qint64(1) << 62;
    enum class Mode { Exclusive, Shared };
    // The runs a span is asked within hold some of its positions in a weaker mode.
    class WithinWeaker : public std::exception {
    public:
        const char *what() const noexcept override { return "held within the chain in a weaker mode"; }
    };
    static std::unique_ptr<DocumentLock> tryAcquireSpan(Connection &connection, const QString &database,
        const QString &key, qint64 xFirst, qint64 xLast, Mode xMode = Mode::Exclusive,
        const QList<const void *> &xRuns = {});
    // Whether another holder's span of key would refuse xFirst..xLast in xMode now
    // (asked without taking anything).
    static bool spanRefused(Connection &connection, const QString &database, const QString &key,
        qint64 xFirst, qint64 xLast, Mode xMode = Mode::Exclusive);
    // Still held: a session's lock ends with the session; a lock file's when
    // the file is removed or replaced.
    bool held() const;

private:
    std::shared_ptr<Holder> m_holder;
};

// The lock file of the documents of an embedded database file.
QN_CORE_EXPORT QString documentLockFile(const QString &databaseFile);
// Makes the lock file when missing, with the database file's owner, group and
// mode, so that every account that may write the database may lock in it.
// False with the reason when what stands there is not the program's own.
QN_CORE_EXPORT bool makeDocumentLockFile(const QString &databaseFile, QString &error);

} // namespace plat::db
