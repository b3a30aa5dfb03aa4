// What keeps two runs off one document: the lock of a run (its lock file
// removed or replaced under it, another run of the same process), the status
// put back by a run that posted nothing, and the server's refusals that mean
// "changed meanwhile".
#include "platform/db/SqliteSession.h"
#include "posting/framework/updBASE.h"
#include "posting/kit/PostingKit.h"
#include "support/GroupAccounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <tuple>
#include <utility>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kLockCode = u"TXNMODI006"_s;
const int kLockLines = 4;

QString summaryOf(int body, int commits, int rollbacks)
{
    return u"確認或取消確認資料單身共%1筆;成功%2筆;失敗%3筆;"_s.arg(body, 3)
        .arg(commits, 3)
        .arg(rollbacks, 3);
}

// Each line's work: TB017 counts it, up on a confirm, down on an un-confirm.
EngineHooks countingHooks()
{
    EngineHooks hooks;
    hooks.updateOtherTables = [](TbaseTxnDM &e) {
        e.execOn(e.Query1, { u"UPDATE $$STKTB SET TB017=TB017+:D WHERE TB003=:TB003"_s },
            { { u"D"_s, e.Action() == u"A"_s ? 1 : -1 },
                { u"TB003"_s, e.QrySourceD.fieldByName(u"TB003"_s).asString() } });
        return true;
    };
    return hooks;
}

// The document confirmed or un-confirmed by a child process; its verdict and text in "result".
void postInChild(PostingChild &xChild, bool xConfirm)
{
    const ConfirmOutcome out
        = xChild.call(PostingKit::option(kLockCode, { u"TA"_s, u"0001"_s }, xConfirm, 0, kToday));
    QFile result(xChild.folder + u"result"_s);
    if (result.open(QIODevice::WriteOnly))
        result.write((out.verdict ? u"1 "_s : u"0 "_s).toUtf8() + out.errMsg.toUtf8());
}

class PostingLockTest : public PostingKit {
protected:
    QStringList erpTables() const override { return { u"STKTA"_s, u"STKTB"_s }; }
    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA({ { u"MA011"_s, u"202403"_s } });
        rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, u"0001"_s, u"N"_s, 1 } });
        for (int i = 1; i <= kLockLines; ++i)
            rows(u"STKTB"_s, u"TB001,TB002,TB003,TB017,TB018,FLAG"_s,
                { { u"TA"_s, u"0001"_s, u"%1"_s.arg(i, 4, 10, QChar(u'0')), 0, u"N"_s, 1 } });
    }
    // The document agrees with itself: "Y" with every line posted once, or
    // "N" with none; its status.
    QString wholeStatus()
    {
        const QString status = value(u"SELECT TA006 FROM STKTA"_s);
        EXPECT_TRUE(status == u"Y" || status == u"N") << status.toStdString();
        EXPECT_EQ(rowList(u"SELECT TB018,TB017 FROM STKTB ORDER BY TB003"_s),
            QStringList(kLockLines, status + (status == u"Y" ? u"|1"_s : u"|0"_s)));
        return status;
    }
    QString lockFile() const
    {
        return plat::db::sqliteDatabaseFile(
                   QDir(Glb->MainConnection->parsedConnectionString().dataSource()).absolutePath(), u"DEMO"_s)
            + u"-locks"_s;
    }
    // The accounts confirm and un-confirm the document in turn, each let in;
    // the status it ends with.
    void postInTurns(const GroupAccounts &xAccounts, const QList<int> &xTurns)
    {
        const QString folder = childFolder();
        QString expected = wholeStatus();
        for (qsizetype turn = 0; turn < xTurns.size(); ++turn) {
            const int account = xTurns.at(turn);
            SCOPED_TRACE(QStringLiteral("turn %1, account %2").arg(turn).arg(account).toStdString());
            QFile::remove(folder + u"result"_s);
            QFile mode(folder + u"mode"_s);
            ASSERT_TRUE(mode.open(QIODevice::WriteOnly | QIODevice::Truncate));
            mode.write(expected == u"Y"_s ? "U" : "A");
            mode.close();
            ASSERT_EQ(::chmod(QFile::encodeName(mode.fileName()).constData(), 0660), 0);
            const std::unique_ptr<QProcess> child
                = startChild(u"PostingLockChild.DISABLED_PostsOnce"_s, xAccounts.as(account, {}));
            ASSERT_TRUE(child->waitForFinished(60000));
            EXPECT_EQ(child->exitCode(), 0);
            QFile result(folder + u"result"_s);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            const QString theirs = QString::fromUtf8(result.readAll());
            EXPECT_TRUE(theirs.startsWith(u"1 "_s)) << theirs.toStdString();
            expected = expected == u"Y"_s ? u"N"_s : u"Y"_s;
            EXPECT_EQ(wholeStatus(), expected);
        }
    }
    // The lock file's owner, group and mode.
    std::tuple<uid_t, gid_t, mode_t> lockFileState() const
    {
        struct stat made { };
        EXPECT_EQ(::stat(QFile::encodeName(lockFile()).constData(), &made), 0);
        return { made.st_uid, made.st_gid, mode_t(made.st_mode & 07777) };
    }
};

// A confirm in a second process that stops after its first line (file
// "paused") until the parent lets it go on ("resume"); its verdict and text
// in "result".
TEST(PostingLockChild, DISABLED_ConfirmsWithAPause)
{
    PostingChild child;
    EngineHooks hooks = countingHooks();
    hooks.afterCommit = [&child](TbaseTxnDM &e, const QString &xStep) {
        if (xStep == u"2" && e.QrySourceD.fieldByName(u"TB003"_s).asString() == u"0001") {
            touchFile(child.folder + u"paused"_s);
            EXPECT_TRUE(waitForFile(child.folder + u"resume"_s, 60000));
        }
        return true;
    };
    ScopedTestEngine engine(kLockCode, stockTableMap(), hooks);
    postInChild(child, true);
}

// A confirm, or an un-confirm when the file "mode" says "U", in a second
// process; its verdict and text in "result".
TEST(PostingLockChild, DISABLED_PostsOnce)
{
    PostingChild child;
    ScopedTestEngine engine(kLockCode, stockTableMap(), countingHooks());
    QFile mode(child.folder + u"mode"_s);
    postInChild(child, !mode.open(QIODevice::ReadOnly) || mode.readAll() != "U");
}

// An installation a group shares (folders 2770, files 0660): three accounts of
// the group (the third a member by a supplementary group) confirm and
// un-confirm in turn, the first of them making the lock file; each is let in,
// whoever made the file.
TEST_F(PostingLockTest, EveryAccountOfTheSharingGroupPostsInTurn)
{
    GroupAccounts accounts;
    if (const QString why = accounts.makeThree(u"qnpost"_s); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QFile::remove(lockFile());
    ASSERT_TRUE(accounts.share(root.path()));
    postInTurns(accounts, { 0 });
    EXPECT_EQ(lockFileState(), std::make_tuple(accounts.uids.at(0), accounts.gid, mode_t(0660)));
    postInTurns(accounts, { 1, 2, 0, 1, 2 });
}

// An account of a private primary group that shares the installation's group
// as a supplementary one posts after the lock file was removed, in a database
// folder without the setgid bit: the lock file it makes takes the database
// file's group, not its own, and the group's other accounts post after it.
TEST_F(PostingLockTest, ASupplementaryMemberMakesTheLockFileOfTheDatabasesGroup)
{
    GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnsuppshare"_s, { u"qnsupp1"_s, u"qnsupp2"_s }, { u"qnsupp1"_s });
        !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_NE(accounts.primaryGids.at(0), accounts.gid);
    ASSERT_TRUE(accounts.share(root.path()));
    const QByteArray databaseFolder = QFile::encodeName(QFileInfo(lockFile()).absolutePath());
    ASSERT_EQ(::chmod(databaseFolder.constData(), 0770), 0);
    QFile::remove(lockFile());
    postInTurns(accounts, { 0 });
    EXPECT_EQ(lockFileState(), std::make_tuple(accounts.uids.at(0), accounts.gid, mode_t(0660)));
    postInTurns(accounts, { 1, 0 });
}

// Accounts the account database cannot tell apart from outsiders: two uids
// with no entry of the group as their primary group, and a member the group's
// member list does not name (given the group at its login). In a folder that
// only the group may write (2770), the lock file the first made is the group's,
// whoever made it: each posts in turn.
TEST_F(PostingLockTest, AccountsTheAccountDatabaseDoesNotKnowPostInTurnInTheGroupsFolder)
{
    GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnunknownshare"_s, {}); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const int first = accounts.addWithoutEntry();
    const int second = accounts.addWithoutEntry();
    const int unlisted = accounts.addUnlistedMember(u"qnunlisted"_s);
    ASSERT_GE(unlisted, 0);
    ASSERT_TRUE(accounts.share(root.path()));
    for (const int maker : { first, unlisted }) {
        SCOPED_TRACE(maker == first ? "made by an account with no entry" : "made by an unlisted member");
        QFile::remove(lockFile());
        postInTurns(accounts, { maker });
        EXPECT_EQ(lockFileState(), std::make_tuple(accounts.uids.at(maker), accounts.gid, mode_t(0660)));
        postInTurns(accounts, { first, second, unlisted, first });
    }
}

// A database folder anyone may write, with the setgid bit: an account outside
// the group removed the lock file and made its own, which the folder gave the
// group. The confirm is refused naming that file, not as a document another
// run holds, and posts once the file is the group's own again.
TEST_F(PostingLockTest, AnOutsidersLockFileInAFolderAnyoneMayWriteIsRefused)
{
    GroupAccounts accounts;
    if (const QString why = accounts.make(u"qnoutshare"_s, { u"qnoutpost1"_s }); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const int outsider = accounts.makeOutsider(u"qnoutsider"_s);
    ASSERT_GE(outsider, 0);
    ASSERT_TRUE(accounts.share(root.path()));
    const QString databaseFolder = QFileInfo(lockFile()).absolutePath();
    // The folders above it let anyone pass.
    for (QString folder = databaseFolder; folder.startsWith(root.path()); folder = QFileInfo(folder).path())
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02771), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(databaseFolder).constData(), 03777), 0);
    QFile::remove(lockFile());
    ASSERT_EQ(accounts.run(outsider, { u"sh"_s, u"-c"_s, u"umask 0007; touch \"$0\""_s, lockFile() }), 0);
    ASSERT_EQ(std::get<1>(lockFileState()), accounts.gid);
    ScopedTestEngine engine(kLockCode, stockTableMap(), countingHooks());
    const ConfirmOutcome refused = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(refused.verdict);
    EXPECT_TRUE(refused.errMsg.contains(lockFile() + u" belongs to an account outside the group of "_s))
        << refused.errMsg.toStdString();
    EXPECT_FALSE(refused.errMsg.contains(u"正由其他作業確認或取消確認中"_s)) << refused.errMsg.toStdString();
    EXPECT_EQ(wholeStatus(), u"N"_s);
    QFile::remove(lockFile());
    postInTurns(accounts, { 0 });
}

// The lock file removed, or replaced by another file, while a second process
// holds the document halfway through its confirm: this process is let in
// (the file at the path locks nothing of the other's) and confirms or
// un-confirms the document; the other run notices at its next line that the
// file it holds is gone, and stops with that reason. One answer true, the
// document whole.
TEST_F(PostingLockTest, ARunWhoseLockFileWasRemovedOrReplacedStops)
{
    const QStringList tables { u"STKTA"_s, u"STKTB"_s };
    const Snapshot start = snapshot(tables);
    ScopedTestEngine engine(kLockCode, stockTableMap(), countingHooks());
    const QString folder = childFolder();
    for (const bool replace : { false, true }) {
        for (const bool parentConfirms : { true, false }) {
            SCOPED_TRACE(std::string(replace ? "replaced" : "removed")
                + (parentConfirms ? ", then a confirm here" : ", then an un-confirm here"));
            restore(tables, start);
            for (const QString &file : { u"paused"_s, u"resume"_s, u"result"_s })
                QFile::remove(folder + file);
            const std::unique_ptr<QProcess> child
                = startChild(u"PostingLockChild.DISABLED_ConfirmsWithAPause"_s);
            ASSERT_TRUE(child->waitForStarted());
            ASSERT_TRUE(waitForFile(folder + u"paused"_s, 60000));
            // While the other holds it, this process is refused the document.
            const ConfirmOutcome refused = confirm(kLockCode, { u"TA"_s, u"0001"_s }, parentConfirms, 0);
            EXPECT_FALSE(refused.verdict);
            EXPECT_TRUE(refused.errMsg.startsWith(u"單據 TA-0001 未完成: 正由其他作業確認或取消確認中\r"_s))
                << refused.errMsg.toStdString();
            const QString lock = lockFile();
            ASSERT_TRUE(QFile::exists(lock));
            if (replace) {
                ASSERT_TRUE(QFile::copy(lock, lock + u".new"_s));
                ASSERT_EQ(std::rename(QFile::encodeName(lock + u".new"_s).constData(),
                              QFile::encodeName(lock).constData()),
                    0);
            } else {
                ASSERT_TRUE(QFile::remove(lock));
            }
            const ConfirmOutcome mine = confirm(kLockCode, { u"TA"_s, u"0001"_s }, parentConfirms, 0);
            touchFile(folder + u"resume"_s);
            ASSERT_TRUE(child->waitForFinished(60000));
            EXPECT_EQ(child->exitCode(), 0);
            QFile result(folder + u"result"_s);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            const QString theirs = QString::fromUtf8(result.readAll());
            EXPECT_TRUE(mine.verdict) << mine.errMsg.toStdString();
            EXPECT_TRUE(theirs.startsWith(u"0 單據 TA-0001 第 0002 行失敗: 確認段: 單據已不在本作業鎖定中"_s))
                << theirs.toStdString();
            EXPECT_EQ(wholeStatus(), parentConfirms ? u"Y"_s : u"N"_s);
        }
    }
}

// Within one process only a run started from within the holding run (a
// chained run, which names its caller) shares the document's lock; a run
// started elsewhere (another window while the first keeps the screen alive)
// is refused as another process's run is.
TEST_F(PostingLockTest, OnlyARunCalledFromTheHolderSharesItsLock)
{
    const struct Case {
        const char *name;
        bool chained;
        bool refused;
    } cases[] = { { "another window", false, true }, { "a chained run", true, false } };
    const QStringList tables { u"STKTA"_s, u"STKTB"_s };
    const Snapshot start = snapshot(tables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, start);
        QString nested;
        bool nestedDone = true, started = false;
        EngineHooks hooks = countingHooks();
        hooks.checkPay = [&](TbaseTxnDM &e) {
            if (std::exchange(started, true))
                return;
            QVariant desc;
            nestedDone = ConfirmByTxnCode(
                QVariant(PostingKit::option(kLockCode, { u"TA"_s, u"0001"_s }, true, 0, kToday)), nullptr,
                nested, desc, nullptr, e.DataModule(), c.chained ? &e : nullptr);
        };
        ScopedTestEngine engine(kLockCode, stockTableMap(), hooks);
        const ConfirmOutcome out = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(nested.startsWith(u"單據 TA-0001 未完成: 正由其他作業確認或取消確認中\r"_s), c.refused)
            << nested.toStdString();
        // Refused: the document is the first run's, which posts it. Shared: the
        // chained run posted it, and the first finds it confirmed meanwhile.
        EXPECT_EQ(nestedDone, !c.refused);
        EXPECT_EQ(out.verdict, c.refused) << out.errMsg.toStdString();
        EXPECT_EQ(wholeStatus(), u"Y"_s);
    }
}

// The lock file replaced while the second line works (before its commit), or
// after the last line (before the document's status is written): the run stops
// there, the line or the status not written, and leaves the status "U" for
// another run may hold the document now; a run after it ends as a clean run.
TEST_F(PostingLockTest, ARunStopsAtTheCommitAfterItsLockFileWasReplaced)
{
    const QStringList tables { u"STKTA"_s, u"STKTB"_s };
    const Snapshot start = snapshot(tables);
    const auto replaceLock = [this] {
        const QString lock = lockFile();
        ASSERT_TRUE(QFile::copy(lock, lock + u".new"_s));
        ASSERT_EQ(
            std::rename(QFile::encodeName(lock + u".new"_s).constData(), QFile::encodeName(lock).constData()),
            0);
    };
    const struct Case {
        const char *name;
        bool afterTheLines;
        QString posted; // the lines' TB018 after the stopped run
    } cases[] = {
        { "while the second line works", false, u"Y|N|N|N"_s },
        { "after the last line", true, u"Y|Y|Y|Y"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(tables, start);
        EngineHooks hooks = countingHooks();
        const auto counted = hooks.updateOtherTables;
        hooks.updateOtherTables = [&](TbaseTxnDM &e) {
            const bool done = counted(e);
            if (!c.afterTheLines && e.QrySourceD.fieldByName(u"TB003"_s).asString() == u"0002"_s)
                replaceLock();
            return done;
        };
        hooks.afterDetailDone = [&](TbaseTxnDM &, bool) {
            if (c.afterTheLines)
                replaceLock();
            return true;
        };
        {
            ScopedTestEngine engine(kLockCode, stockTableMap(), hooks);
            const ConfirmOutcome out = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
            EXPECT_FALSE(out.verdict);
            EXPECT_TRUE(out.errMsg.contains(u"確認段: 單據已不在本作業鎖定中"_s)) << out.errMsg.toStdString();
        }
        EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"U"_s);
        EXPECT_EQ(rowList(u"SELECT TB018 FROM STKTB ORDER BY TB003"_s).join(u'|'), c.posted);
        EXPECT_EQ(rowList(u"SELECT TB017 FROM STKTB ORDER BY TB003"_s).join(u'|'),
            QString(c.posted).replace(u'Y', u'1').replace(u'N', u'0'));
        ScopedTestEngine engine(kLockCode, stockTableMap(), countingHooks());
        const ConfirmOutcome again = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
        EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
        EXPECT_EQ(wholeStatus(), u"Y"_s);
    }
}

// A run that posted no line puts the document's status back, but only from
// the "U" it wrote: a status another writer set meanwhile (FLAG kept) stays.
TEST_F(PostingLockTest, TheStatusIsPutBackOnlyFromU)
{
    const struct Case {
        const char *name;
        QString meanwhile; // TA006 written while the run fails its lines; empty: none
        QString after;
    } cases[] = { { "left in process", QString(), u"N"_s }, { "voided meanwhile", u"V"_s, u"V"_s } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"UPDATE STKTA SET TA006='N', FLAG=1; UPDATE STKTB SET TB018='N', TB017=0, FLAG=1"_s);
        EngineHooks hooks;
        hooks.updateOtherTables = [](TbaseTxnDM &) { return false; };
        // After the lines, outside their transactions.
        hooks.afterDetailDone = [&](TbaseTxnDM &, bool) {
            if (!c.meanwhile.isEmpty())
                dm->ADOConnection1.execute(u"UPDATE STKTA SET TA006='"_s + c.meanwhile + u"'"_s);
            return true;
        };
        ScopedTestEngine engine(kLockCode, stockTableMap(), hooks);
        const ConfirmOutcome out = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), c.after);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM STKTB WHERE TB018<>'N'"_s), u"0"_s);
    }
}

// SQL Server's deadlock victim (1205) and update conflict (3960) are refusals
// of a row changed meanwhile, as a stale row is; other server errors, and the
// embedded database's busy codes, are not.
TEST_F(PostingLockTest, DeadlockVictimAndUpdateConflictAreStale)
{
    using plat::db::DbError;
    const struct Kind {
        const char *name;
        std::function<void()> raise;
        bool stale;
    } kinds[] = {
        { "deadlock victim", [] { throw DbError(u"chosen as the deadlock victim"_s, u"40001"_s, 1205); },
            true },
        { "update conflict", [] { throw DbError(u"Snapshot isolation update conflict"_s, u"HY000"_s, 3960); },
            true },
        { "stale row", [] { throw StaleRowError(u"moved"_s); }, true },
        { "duplicate key", [] { throw DbError(u"Violation of PRIMARY KEY"_s, u"23000"_s, 2627); }, false },
        { "lock timeout", [] { throw DbError(u"Lock request time out"_s, u"HY000"_s, 1222); }, false },
        { "embedded busy", [] { throw DbError(u"database is locked"_s, u"HY000"_s, 5 | (2 << 8)); }, false },
        { "not a database error", [] { throw plat::Error(u"1205"_s); }, false },
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        try {
            k.raise();
        } catch (const std::exception &e) {
            EXPECT_EQ(IsStaleRefusal(e), k.stale);
        }
    }
    // In a line: posted again within the bound, then named as another user's change.
    for (const bool always : { false, true }) {
        SCOPED_TRACE(always ? "every attempt" : "the first attempt");
        rawSql(u"UPDATE STKTA SET TA006='N', FLAG=1; UPDATE STKTB SET TB018='N', TB017=0, FLAG=1"_s);
        int attempts = 0;
        EngineHooks hooks = countingHooks();
        const auto count = hooks.updateOtherTables;
        hooks.updateOtherTables = [&](TbaseTxnDM &e) {
            count(e);
            if (e.QrySourceD.fieldByName(u"TB003"_s).asString() == u"0002" && (++attempts == 1 || always))
                throw DbError(u"chosen as the deadlock victim"_s, u"40001"_s, 1205);
            return true;
        };
        ScopedTestEngine engine(kLockCode, stockTableMap(), hooks);
        const ConfirmOutcome out = confirm(kLockCode, { u"TA"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(attempts, always ? TbaseTxnDM::kStaleLineAttempts : 2);
        EXPECT_EQ(out.verdict, !always) << out.errMsg.toStdString();
        if (always) {
            EXPECT_TRUE(out.errMsg.startsWith(
                u"單據 TA-0001 第 0002 行失敗: chosen as the deadlock victim (其間資料已被其他作業異動)\r"_s))
                << out.errMsg.toStdString();
            EXPECT_TRUE(out.errMsg.endsWith(summaryOf(kLockLines, kLockLines - 1, 1) + u'\r'));
        } else {
            EXPECT_EQ(wholeStatus(), u"Y"_s);
        }
    }
}

} // namespace
} // namespace qntest
