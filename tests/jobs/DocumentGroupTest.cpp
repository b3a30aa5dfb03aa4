// The documents' group on an embedded database: documents as savepoints of one
// transaction, committed at a chunk's end or past the bound, and a group the database
// lost told with its documents.
#include "jobs/DocumentGroup.h"

#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;

namespace {

class DocumentGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.execute(u"CREATE TABLE DOCS (N int NOT NULL PRIMARY KEY)"_s);
        ASSERT_EQ(sqlite3_open(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).toUtf8().constData(), &other),
            SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(other); }
    void raw(const QString &xSql)
    {
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(other, xSql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    // The documents another connection sees written.
    QList<int> written()
    {
        QList<int> rows;
        sqlite3_stmt *read = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(other, "SELECT N FROM DOCS ORDER BY N", -1, &read, nullptr), SQLITE_OK);
        while (sqlite3_step(read) == SQLITE_ROW)
            rows << sqlite3_column_int(read, 0);
        sqlite3_finalize(read);
        return rows;
    }
    // Document xN in a savepoint of the group, as the driver works one: its insert rolled
    // back with the savepoint when xFails; told done (counted when written) as "A1-<n>".
    void document(DocumentGroup &xGroup, int xN, bool xFails = false)
    {
        xGroup.begin();
        QString reason;
        bool counted = false;
        try {
            Transaction own(c);
            c.execute(u"INSERT INTO DOCS (N) VALUES (?)"_s, { { FieldType::Integer, 0, xN } });
            if (xFails)
                throw DbError(u"refused"_s);
            own.commit();
            counted = true;
        } catch (const DbError &e) {
            reason = e.message();
        }
        xGroup.documentDone(counted, u"A1-"_s + QString::number(xN), reason);
    }
    qntest::SqliteServer server;
    Connection c { server.connectionString() };
    sqlite3 *other = nullptr;
    QList<DocumentGroup::Loss> losses;
    const std::function<void(const DocumentGroup::Loss &)> told
        = [this](const DocumentGroup::Loss &xLoss) { losses << xLoss; };
};

constexpr qint64 kLongBoundMs = 3600 * 1000;

// Three documents commit together at the chunk's end, one failing among them rolled
// back alone; the next chunk's documents make a group of their own.
TEST_F(DocumentGroupTest, AChunksDocumentsCommitTogetherAFailedOneRolledBackAlone)
{
    DocumentGroup group(c, told, kLongBoundMs);
    document(group, 1);
    document(group, 2, true);
    document(group, 3);
    EXPECT_TRUE(group.isOpen());
    EXPECT_EQ(written(), QList<int> {}) << "written before the group's commit";
    group.commit();
    EXPECT_FALSE(group.isOpen());
    EXPECT_EQ(written(), (QList<int> { 1, 3 }));
    document(group, 4);
    EXPECT_EQ(written(), (QList<int> { 1, 3 }));
    group.commit();
    EXPECT_EQ(written(), (QList<int> { 1, 3, 4 }));
    EXPECT_TRUE(losses.isEmpty());
    EXPECT_FALSE(c.inTransaction());
}

// A group open for its bound commits as its next document is done, before its chunk ends.
TEST_F(DocumentGroupTest, AGroupPastItsBoundCommitsAfterItsDocument)
{
    constexpr qint64 kBoundMs = 300;
    DocumentGroup group(c, told, kBoundMs);
    QElapsedTimer sinceBegin;
    sinceBegin.start();
    document(group, 1);
    // Within the bound (the group began after the timer): still open.
    if (sinceBegin.elapsed() < kBoundMs) {
        EXPECT_TRUE(group.isOpen());
        EXPECT_EQ(written(), QList<int> {});
    }
    QThread::msleep(kBoundMs + 20);
    document(group, 2);
    EXPECT_FALSE(group.isOpen());
    EXPECT_EQ(written(), (QList<int> { 1, 2 }));
    EXPECT_TRUE(losses.isEmpty());
}

// The database rolls the group back itself (a trigger's RAISE(ROLLBACK)), within a
// document or in a write before the chunk's commit: the documents counted in it are
// told lost, with their count and the first and last of their names, and nothing of the
// group is written; the group after it commits as usual.
TEST_F(DocumentGroupTest, AGroupTheDatabaseRolledBackIsToldWithItsDocuments)
{
    struct Case {
        const char *name;
        int lostAt; // the document whose insert rolls the group back; 0: the write before the commit
        DocumentGroup::Loss loss;
        int failing = 0; // a document that failed alone before the loss: not counted in it
        int documents = 3;
    } cases[] = {
        { "in the third document", 3, { 2, u"A1-1"_s, u"A1-2"_s, u"rolled back"_s } },
        { "in the first document", 1, {} },
        { "before the commit", 0, { 3, u"A1-1"_s, u"A1-3"_s, {} } },
        { "after a failed document", 4, { 2, u"A1-1"_s, u"A1-3"_s, u"rolled back"_s }, 2, 4 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        c.execute(u"DELETE FROM DOCS"_s);
        losses.clear();
        const int refused = k.lostAt == 0 ? 99 : k.lostAt;
        raw(u"CREATE TRIGGER refuse BEFORE INSERT ON DOCS WHEN NEW.N="_s + QString::number(refused)
            + u" BEGIN SELECT RAISE(ROLLBACK, 'rolled back'); END"_s);
        const auto dropped = qScopeGuard([this] { raw(u"DROP TRIGGER refuse"_s); });
        DocumentGroup group(c, told, kLongBoundMs);
        for (int n = 1; n <= k.documents && (k.lostAt == 0 || n <= k.lostAt); ++n)
            document(group, n, n == k.failing);
        if (k.lostAt == 0) {
            EXPECT_THROW(c.execute(u"INSERT INTO DOCS (N) VALUES (99)"_s), DbError);
            group.commit();
        }
        EXPECT_FALSE(group.isOpen());
        EXPECT_FALSE(c.inTransaction());
        EXPECT_EQ(written(), QList<int> {});
        if (k.loss.documents == 0) {
            EXPECT_TRUE(losses.isEmpty());
        } else {
            ASSERT_EQ(losses.size(), 1);
            EXPECT_EQ(losses[0].documents, k.loss.documents);
            EXPECT_EQ(losses[0].first, k.loss.first);
            EXPECT_EQ(losses[0].last, k.loss.last);
            if (k.loss.reason.isEmpty())
                EXPECT_FALSE(losses[0].reason.isEmpty()) << "the commit's failure";
            else
                EXPECT_TRUE(losses[0].reason.contains(k.loss.reason)) << losses[0].reason.toStdString();
        }
        document(group, 5);
        group.commit();
        EXPECT_EQ(written(), QList<int> { 5 });
    }
}

} // namespace
