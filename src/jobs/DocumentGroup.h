// Documents commit in groups. On the embedded database the documents a job reads
// forward through the driver (TAXPB02, TAXPB117) commit together: each document is a
// savepoint of its group's transaction, rolled back alone when it fails, and the group
// commits at its chunk's end (BatchJob::kChunkRows, 256 documents), once it has been
// open for kBoundMs (200 ms, BatchJob::kDocumentGroupMs; looked at as each document
// ends), or where the rows end. A document then costs no commit of its own (the locks
// taken again, the log's write, the schema's check); another process's writer waits one
// group at most; a run killed midway leaves its last group unwritten, which the rerun
// writes (the kept fields wait in TAXPB02KEPT as for any document not written). When
// the database rolls the group back itself (an interrupted write, a trigger's
// RAISE(ROLLBACK)), nothing more of that document runs (every statement is refused, SQL
// Server's 3930 "The current transaction cannot be committed...", where it would
// otherwise run outside any transaction, committed alone), and the documents of the
// group done before it count as failures in one line: " 交易已由資料庫回復, 其中已完成之 2 筆未寫入!!...
// 單據:A1-1～A1-2"; a group whose commit fails is lost alike. On SQL Server, whose nested
// rollback undoes the outer work too, each document commits alone (the driver makes no
// group there); the uploads commit each document alone too: a document's file is placed
// after its marks are on the disk.
#pragma once
#include "qn_export.h"

#include <QElapsedTimer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace plat::db {
class Connection;
class Transaction;
} // namespace plat::db

class QN_CORE_EXPORT DocumentGroup {
public:
    // The longest a group stays uncommitted (milliseconds, looked at as each document is done).
    static constexpr qint64 kBoundMs = 200;

    // The documents of a group the database did not keep.
    struct Loss {
        int documents = 0; // counted as written in it
        QString first, last; // the first and last of them, as their lines name them
        QString reason; // the failure that lost it
    };

    // xLost is told of a lost group that held counted documents. xFailureText says a
    // failed commit (plat::errorText when empty).
    DocumentGroup(plat::db::Connection &xConnection, std::function<void(const Loss &)> xLost,
        qint64 xBoundMs = kBoundMs, std::function<QString(const std::exception &)> xFailureText = {});
    ~DocumentGroup(); // a group still open is rolled back
    DocumentGroup(const DocumentGroup &) = delete;
    DocumentGroup &operator=(const DocumentGroup &) = delete;

    // Before a document: the group's transaction begun when none is open (throws when
    // it cannot begin).
    void begin();
    // After a document of the open group (its own savepoint ended): xCounted when its
    // work counts as written, named xName; xReason: its failure, if it failed. A group
    // the database rolled back is lost, one open for its bound or longer commits.
    void documentDone(bool xCounted, const QString &xName, const QString &xReason = QString());
    // Commits the open group (a chunk's end, the rows' end); a failed commit loses it.
    void commit();
    bool isOpen() const { return m_transaction != nullptr; }

private:
    void lose(const QString &xReason);

    plat::db::Connection &m_connection;
    std::function<void(const Loss &)> m_lost;
    qint64 m_boundMs;
    std::function<QString(const std::exception &)> m_failureText;
    std::unique_ptr<plat::db::Transaction> m_transaction;
    QElapsedTimer m_started;
    Loss m_counted; // the open group's counted documents
};
