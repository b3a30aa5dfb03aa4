// The document lock of the embedded database: a byte of the lock file beside
// the database file, shared only with the runs called from the holder's, held
// only while its file stands, and never taken through a file another account
// put under its name.
#include "platform/db/DocumentLock.h"
#include "platform/db/DbTestSupport.h"
#include "support/GroupAccounts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace plat::db;

namespace {

const QString kLockKey = u"STKTA|TA|0001"_s;

struct FileState {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

FileState stateOf(const QString &file)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return { st.st_uid, st.st_gid, mode_t(st.st_mode & 07777) };
}

class DocumentLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.setConnectionString(server.connectionString());
        connection.open();
    }
    QString databaseFile() const { return sqliteDatabaseFile(server.dir.path(), u"DEMO"_s); }
    QString lockFile() const { return databaseFile() + u"-locks"_s; }
    std::unique_ptr<DocumentLock> take(const QList<const void *> &xRuns)
    {
        return DocumentLock::tryAcquire(connection, u"DEMO"_s, kLockKey, xRuns);
    }
    qntest::SqliteServer server;
    Connection connection;
};

TEST_F(DocumentLockTest, SharedOnlyWithARunCalledFromTheHolder)
{
    const int first = 0, chained = 0, other = 0;
    std::unique_ptr<DocumentLock> held = take({ &first });
    ASSERT_TRUE(held);
    std::unique_ptr<DocumentLock> shared = take({ &chained, &first });
    EXPECT_TRUE(shared);
    EXPECT_FALSE(take({ &other }));
    EXPECT_FALSE(take({}));
    held.reset();
    EXPECT_FALSE(take({ &other })); // the chained run holds it still
    shared.reset();
    EXPECT_TRUE(take({ &other }));
}

// A turn's span is shared by the same rule: a run called from within the holder (at any
// depth) shares the positions it holds in a mode at least as strong and takes those it
// does not hold; where the holder's mode is weaker the ask is refused at once (it would
// wait for its own caller); elsewhere a span is a holder of its own, refused where it
// overlaps.
TEST_F(DocumentLockTest, ASpanIsSharedWithARunCalledFromItsHolderWhereItCoversIt)
{
    using Mode = DocumentLock::Mode;
    const int caller = 0, chained = 0, deeper = 0;
    const auto span = [this](qint64 xFirst, qint64 xLast, Mode xMode, const QList<const void *> &xRuns) {
        return DocumentLock::tryAcquireSpan(
            connection, u"DEMO"_s, u"vouchers"_s, xFirst, xLast, xMode, xRuns);
    };
    auto held = span(10, 12, Mode::Exclusive, { &caller });
    ASSERT_TRUE(held);
    const struct {
        const char *name;
        qint64 first, last;
        Mode mode;
        QList<const void *> runs;
        bool shared;
    } cases[] = {
        { "within, exclusive", 11, 12, Mode::Exclusive, { &chained, &caller }, true },
        { "within, shared", 10, 10, Mode::Shared, { &chained, &caller }, true },
        { "past its last month, the rest taken", 12, 13, Mode::Exclusive, { &chained, &caller }, true },
        { "two deep", 9, 11, Mode::Shared, { &deeper, &chained, &caller }, true },
        { "not called from it", 11, 11, Mode::Shared, { &chained }, false },
        { "beside it, called from it", 13, 13, Mode::Exclusive, { &chained, &caller }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(span(c.first, c.last, c.mode, c.runs)), c.shared);
    }
    // A shared span serves only shared asks.
    held.reset();
    auto read = span(10, 12, Mode::Shared, { &caller });
    ASSERT_TRUE(read);
    EXPECT_TRUE(span(10, 12, Mode::Shared, { &chained, &caller }));
    EXPECT_THROW(span(12, 14, Mode::Exclusive, { &deeper, &chained, &caller }), DocumentLock::WithinWeaker);
    // The months beside a shared hold are taken, alone.
    EXPECT_TRUE(span(13, 14, Mode::Exclusive, { &chained, &caller }));
}

// Locks of different keys never wait for each other, a document's or a turn's; spans of
// one key are refused only where they overlap an exclusive one (a shared span beside a
// shared one is held); a span out of its range is an error, not a lock.
TEST_F(DocumentLockTest, KeysSpansAndModesRefuseOnlyWhatOverlaps)
{
    const int run = 0;
    const auto document = [this, &run](const QString &xKey) {
        return DocumentLock::tryAcquire(connection, u"DEMO"_s, xKey, { &run });
    };
    const auto span = [this](const QString &xKey, qint64 xFirst, qint64 xLast,
                          DocumentLock::Mode xMode = DocumentLock::Mode::Exclusive) {
        return DocumentLock::tryAcquireSpan(connection, u"DEMO"_s, xKey, xFirst, xLast, xMode);
    };
    using Mode = DocumentLock::Mode;
    // Documents: one per key.
    auto a = document(u"STKTA|TA|0001"_s);
    ASSERT_TRUE(a);
    const int other = 0;
    EXPECT_FALSE(DocumentLock::tryAcquire(connection, u"DEMO"_s, u"STKTA|TA|0001"_s, { &other }));
    EXPECT_TRUE(DocumentLock::tryAcquire(connection, u"DEMO"_s, u"STKTA|TA|0002"_s, { &other }));
    // Turns: months of two jobs' keys.
    auto held = span(u"run TAXPB02"_s, 100, 101);
    ASSERT_TRUE(held);
    auto shared = span(u"vouchers"_s, 100, 101, Mode::Shared);
    ASSERT_TRUE(shared);
    const struct {
        const char16_t *key;
        qint64 first, last;
        Mode mode;
        bool taken;
    } cases[] = {
        { u"run TAXPB02", 101, 102, Mode::Exclusive, false },
        { u"run TAXPB02", 102, 103, Mode::Exclusive, true },
        { u"run TAXPB02", 99, 99, Mode::Exclusive, true },
        { u"run TAXPB03", 100, 101, Mode::Exclusive, true },
        { u"run TAXPB02", 100, 100, Mode::Shared, false },
        { u"vouchers", 100, 100, Mode::Shared, true },
        { u"vouchers", 101, 105, Mode::Exclusive, false },
        { u"vouchers", 102, 105, Mode::Exclusive, true },
    };
    for (const auto &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString() + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
        EXPECT_EQ(bool(span(key, c.first, c.last, c.mode)), c.taken);
        EXPECT_EQ(DocumentLock::spanRefused(connection, u"DEMO"_s, key, c.first, c.last, c.mode), !c.taken);
    }
    // A document's lock and a turn of one key do not meet either.
    EXPECT_TRUE(span(u"STKTA|TA|0001"_s, 0, 10));
    for (const auto &[first, last] :
        { std::pair<qint64, qint64> { -1, 3 }, { 5, 4 }, { 0, DocumentLock::kSpanSize } }) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        EXPECT_THROW(span(u"run TAXPB02"_s, first, last), std::exception);
    }
}

// The lock holds while its file is the one at its path: removed, or replaced
// by another file, the lock of the file at the path is free for the next run,
// and the holder learns it no longer holds.
TEST_F(DocumentLockTest, HeldOnlyWhileItsFileStands)
{
    const int first = 0, second = 0;
    for (const bool replace : { false, true }) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        std::unique_ptr<DocumentLock> held = take({ &first });
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->held());
        if (replace) {
            ASSERT_TRUE(QFile::copy(lockFile(), lockFile() + u".new"_s));
            ASSERT_EQ(std::rename(QFile::encodeName(lockFile() + u".new"_s).constData(),
                          QFile::encodeName(lockFile()).constData()),
                0);
        } else {
            ASSERT_TRUE(QFile::remove(lockFile()));
        }
        EXPECT_FALSE(held->held());
        const std::unique_ptr<DocumentLock> next = take({ &second });
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->held());
    }
}

// A second account of the group that shares the database folder, made for
// the test (root only): what it puts under the lock's name is refused, naming
// the file, unless it is a plain file of the group; nothing is made where a
// link points.
class SharedFolderLockTest : public DocumentLockTest {
protected:
    void SetUp() override
    {
        DocumentLockTest::SetUp();
        if (const QString why = accounts.make(u"qnlockshare"_s, { u"qnlockother"_s }); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        m_outsider = accounts.makeOutsider(u"qnlockout"_s);
        ASSERT_GE(m_outsider, 0);
        m_uid = accounts.uids.at(0);
        m_gid = accounts.gid;
        // The folder shared with the group, and the database file the group may write.
        const QByteArray folder = QFile::encodeName(server.dir.path());
        ASSERT_EQ(::chown(folder.constData(), 0, m_gid), 0);
        ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
        ASSERT_EQ(::chown(QFile::encodeName(databaseFile()).constData(), 0, m_gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(databaseFile()).constData(), 0660), 0);
    }
    // A command run as the second account.
    int asOther(const QStringList &xCommand) { return accounts.run(0, xCommand); }
    // The folder shared as a site would: the group's, with the setgid bit.
    void shareFolder(mode_t xMode = 02775)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(server.dir.path()).constData(), xMode), 0);
    }
    qntest::GroupAccounts accounts;
    int m_outsider = -1;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

TEST_F(SharedFolderLockTest, WhatAnotherAccountPutsUnderTheNameIsRefused)
{
    const QString lock = lockFile();
    const QString elsewhere = server.dir.path() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
    const QString target = elsewhere + u"/made"_s;
    const int noEntry = accounts.addWithoutEntry();
    // The account makes the lock file, group-writable, in the shared folder of the mode.
    const auto madeBy = [&](int xAccount, mode_t xFolder) {
        shareFolder(xFolder);
        ASSERT_EQ(accounts.run(xAccount, { u"sh"_s, u"-c"_s, u"umask 0007; touch \"$0\""_s, lock }), 0);
    };
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString refusal; // empty: taken
    } cases[] = {
        { "another account's link",
            [&] {
                ASSERT_EQ(asOther({ u"ln"_s, u"-s"_s, target, lock }), 0);
            },
            u"is a link"_s },
        { "a link to the database file",
            [&] {
                ASSERT_EQ(asOther({ u"ln"_s, u"-s"_s, databaseFile(), lock }), 0);
            },
            u"is a link"_s },
        { "another account's file of another group",
            [&] {
                ASSERT_EQ(asOther({ u"touch"_s, lock }), 0);
                ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), m_uid, 65534), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0660), 0);
            },
            u"belongs to another account"_s },
        { "a file of the group, wider than the database file",
            [&] {
                ASSERT_EQ(asOther({ u"sh"_s, u"-c"_s, u"umask 0002; touch \"$0\""_s, lock }), 0);
            },
            u"has a mode wider than that of "_s + databaseFile() },
        { "an outsider's file in a folder anyone may write, given the group by the folder",
            [&] {
                madeBy(m_outsider, 03777);
                ASSERT_EQ(stateOf(lock).group, m_gid);
            },
            u"belongs to an account outside the group of "_s + databaseFile() },
        // The account database cannot tell such a uid from an outsider: refused where anyone
        // may write, the group's where only the group may.
        { "a file of a uid with no account entry in a folder anyone may write, of the group",
            [&] {
                madeBy(noEntry, 03777);
                ASSERT_EQ(stateOf(lock).group, m_gid);
            },
            u"belongs to an account outside the group of "_s + databaseFile() },
        { "the same uid's file in the group's folder (2770)",
            [&] {
                madeBy(noEntry, 02770);
                ASSERT_EQ(stateOf(lock).owner, accounts.uids.at(noEntry));
            },
            QString() },
        { "the file another account of the group made",
            [&] {
                ASSERT_EQ(asOther({ u"sh"_s, u"-c"_s, u"umask 0007; touch \"$0\""_s, lock }), 0);
            },
            QString() },
        { "a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0660), 0); },
            u"is not a regular file"_s },
        { "a mode wider than the database file's",
            [&] {
                QFile file(lock);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.close();
                ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
            },
            u"has a mode wider than that of "_s + databaseFile() },
        { "the database file's owner's file",
            [&] {
                ASSERT_EQ(::chown(QFile::encodeName(databaseFile()).constData(), m_uid, m_gid), 0);
                ASSERT_EQ(asOther({ u"touch"_s, lock }), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0640), 0);
            },
            QString() },
    };
    const int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lock);
        QFile::remove(target);
        ASSERT_EQ(::chown(QFile::encodeName(databaseFile()).constData(), 0, m_gid), 0);
        shareFolder();
        c.arrange();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(take({ &run }));
            continue;
        }
        try {
            take({ &run });
            ADD_FAILURE() << "taken";
        } catch (const std::exception &e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(lock) && message.contains(c.refusal)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(stateOf(databaseFile()).mode, mode_t(0660));
    }
    // None there: made with the database file's group and mode, which lets
    // the group's other account take it.
    QFile::remove(lock);
    ASSERT_EQ(::chown(QFile::encodeName(databaseFile()).constData(), 0, m_gid), 0);
    const mode_t umask = ::umask(0077);
    EXPECT_TRUE(take({ &run }));
    ::umask(umask);
    const FileState made = stateOf(lock);
    EXPECT_EQ(made.group, m_gid);
    EXPECT_EQ(made.mode, mode_t(0660));
    EXPECT_EQ(asOther({ u"sh"_s, u"-c"_s, u"exec 3<>\"$0\""_s, lock }), 0);
}

} // namespace
