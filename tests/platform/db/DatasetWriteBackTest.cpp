/*
 * Checks how edits made through a Query or Dataset reach the stored rows, either at once on post
 * or held back until applyUpdates. Each test edits through the dataset and then reads the table
 * with a separate select on the same connection, so what it compares is the stored rows and not
 * the dataset's own records. The later tests turn on checkRowAsRead, under which a save must find
 * the row with the values it was read with. There, other writers' statements run between the read
 * and the save.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;

namespace {

struct WriteBack : ::testing::Test {
    // Must stay declared before con: con takes its connection string from the server, and members
    // are destroyed in reverse order, so con goes before the temporary folder does.
    qntest::SqliteServer server;
    Connection con { server.connectionString() };

    void SetUp() override
    {
        con.open();
        // The key is the pair TG001, TG002. The tests use 'A1' for every TG001, so TG002 alone
        // tells the rows apart and orders them.
        con.execute(u"CREATE TABLE COPTG (TG001 nvarchar(4) NOT NULL, TG002 nvarchar(11) NOT NULL, TG003 "
                    u"nvarchar(10), "
                    u"TG004 float, CONSTRAINT PK_COPTG PRIMARY KEY (TG001, TG002))"_s);
        con.execute(
            u"CREATE TABLE CMSMA (MA001 nvarchar(10) NOT NULL, MA002 nvarchar(20), CONSTRAINT PK_CMSMA PRIMARY KEY (MA001))"_s);
        con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003, TG004) VALUES ('A1', '001', 'C1', 10)"_s);
        con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003, TG004) VALUES ('A1', '002', 'C2', 20)"_s);
        con.execute(u"INSERT INTO CMSMA (MA001, MA002) VALUES ('C1', 'first')"_s);
        con.execute(u"INSERT INTO CMSMA (MA001, MA002) VALUES ('C2', 'second')"_s);
    }

    // "TG002=TG003/TG004;..." in key order.
    QString table()
    {
        QStringList out;
        for (const QVariantList &r :
            con.select(u"SELECT TG002, TG003, TG004 FROM COPTG ORDER BY TG002"_s).rows)
            out.append(r[0].toString() + u'=' + r[1].toString() + u'/' + r[2].toString());
        return out.join(u';');
    }

    // Keeps a pointer to the fixture's con, which outlives the queries local to a test. Options
    // such as cachedUpdates are set by the callers beforehand.
    void open(Query &q, const QString &sql)
    {
        q.connection = &con;
        q.setSQL(sql);
        q.open();
    }
};

// Gives the message of a DbError thrown by f. Any other exception passes through and fails the
// test, and a call that throws nothing yields a text that matches no expected message.
template<class F> QString dbErrorOf(F &&f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.message();
    }
    return u"(no error)"_s;
}

} // namespace

TEST_F(WriteBack, LivePostAndDeleteWriteAtOnceInTheCallersTransaction)
{
    Query q;
    open(q, u"SELECT * FROM COPTG ORDER BY TG002"_s);
    q.edit();
    q.fieldByName(u"TG004"_s).setAsFloat(11.5);
    q.post();
    EXPECT_EQ(table(), u"001=C1/11.5;002=C2/20"_s);
    // The post has already written the row, so nothing is left pending.
    EXPECT_EQ(q.changeCount(), 0);

    q.append();
    q.fieldByName(u"TG001"_s).setAsString(u"A1"_s);
    q.fieldByName(u"TG002"_s).setAsString(u"003"_s);
    q.post();
    // TG003 and TG004 were never set; they read back as null, which prints as nothing on both
    // sides of the slash.
    EXPECT_EQ(table(), u"001=C1/11.5;002=C2/20;003=/"_s);

    // The key changes by its original value; delete goes by the key as it now is.
    q.first();
    q.edit();
    q.fieldByName(u"TG002"_s).setAsString(u"009"_s);
    q.post();
    EXPECT_EQ(table(), u"002=C2/20;003=/;009=C1/11.5"_s);
    // The cursor is still on the record just posted, now 009, although the query's order would put
    // it last. Going by the old key 001 would find no row.
    q.deleteRecord();
    EXPECT_EQ(table(), u"002=C2/20;003=/"_s);

    {
        // Never committed, so leaving the block rolls it back. The select inside sees XX and the
        // one after sees C2 again, which shows that post joined the caller's transaction and did
        // not commit by itself.
        Transaction t(con);
        q.first();
        q.edit();
        q.fieldByName(u"TG003"_s).setAsString(u"XX"_s);
        q.post();
        EXPECT_EQ(table(), u"002=XX/20;003=/"_s);
    }
    EXPECT_EQ(table(), u"002=C2/20;003=/"_s);
}

TEST_F(WriteBack, AFailedWriteKeepsTheEditStateAndTheServersMessage)
{
    Query q;
    q.name = u"qryCOPTG"_s;
    open(q, u"SELECT * FROM COPTG ORDER BY TG002"_s);
    q.append();
    q.fieldByName(u"TG001"_s).setAsString(u"A1"_s);
    q.fieldByName(u"TG002"_s).setAsString(u"001"_s);
    // A1/001 is already stored, so the insert breaks the primary key. The record stays in Insert
    // state, and correcting the key to 004 is enough to post it again.
    const QString message = dbErrorOf([&] { q.post(); });
    EXPECT_TRUE(message.startsWith(u"Violation of PRIMARY KEY constraint 'PK_COPTG'"_s))
        << message.toStdString();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName(u"TG002"_s).setAsString(u"004"_s);
    q.post();
    // Two rows read plus one inserted: the failed attempt left no extra record.
    EXPECT_EQ(q.recordCount(), 3);

    // Changed behind the dataset's back.
    con.execute(u"DELETE FROM COPTG WHERE TG002 = '002'"_s);
    // Searches the records already loaded, so 002 is still found though its row is gone from the
    // table.
    q.locate(u"TG002"_s, u"002"_s);
    q.edit();
    q.fieldByName(u"TG003"_s).setAsString(u"ZZ"_s);
    EXPECT_EQ(dbErrorOf([&] { q.post(); }), u"Record not found or changed by another user"_s);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    // Ends the edit that the failed post left open, so that the delete is tried on the record by
    // itself.
    q.cancel();
    EXPECT_EQ(dbErrorOf([&] { q.deleteRecord(); }), u"Record not found or changed by another user"_s);
    // The refused delete keeps its record in the dataset.
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(WriteBack, OnlyTheBaseTablesColumnsAreWritten)
{
    Query extra;
    // The star gives fields 0 to 3, X is field 4 and the second TG003 is field 5. That one is
    // reached by index because two fields share the name.
    open(extra, u"SELECT *, TG004 * 2 AS X, TG003 AS TG003 FROM COPTG ORDER BY TG002"_s);
    extra.edit();
    extra.fieldByName(u"X"_s).setAsFloat(99);
    extra.field(5)->setAsString(u"dup"_s); // the second TG003 is not written
    extra.fieldByName(u"TG004"_s).setAsFloat(12);
    extra.post();
    EXPECT_EQ(table(), u"001=C1/12;002=C2/20"_s);

    Query joined;
    // The last joined record is 002 with C2's 'second'. TG004 belongs to COPTG and is written as
    // 21; MA002 comes from CMSMA, so its edit must leave that table as it was.
    open(joined, u"SELECT G.*, M.MA002 FROM COPTG G JOIN CMSMA M ON M.MA001 = G.TG003 ORDER BY G.TG002"_s);
    joined.last();
    joined.edit();
    joined.fieldByName(u"MA002"_s).setAsString(u"changed"_s);
    joined.fieldByName(u"TG004"_s).setAsFloat(21);
    joined.post();
    EXPECT_EQ(table(), u"001=C1/12;002=C2/21"_s);
    EXPECT_EQ(con.select(u"SELECT MA002 FROM CMSMA WHERE MA001 = 'C2'"_s).rows.value(0).value(0),
        QVariant(u"second"_s));
}

TEST_F(WriteBack, CachedChangesApplyByOriginalKeys)
{
    Query q;
    q.cachedUpdates = true;
    open(q, u"SELECT * FROM COPTG ORDER BY TG002"_s);
    // The first record is renamed from 001 to 007 in memory only, then deleted. The delete
    // therefore has to look for 001, as no row 007 was ever stored.
    q.edit();
    q.fieldByName(u"TG002"_s).setAsString(u"007"_s);
    q.post();
    q.deleteRecord(); // deletes the row still stored as 001
    q.edit();
    q.fieldByName(u"TG004"_s).setAsFloat(25);
    q.post();
    q.append();
    q.fieldByName(u"TG001"_s).setAsString(u"A1"_s);
    q.fieldByName(u"TG002"_s).setAsString(u"003"_s);
    q.post();
    EXPECT_EQ(table(), u"001=C1/10;002=C2/20"_s);
    // Three changes: the delete of 001, the update of 002 and the insert of 003. The rename before
    // the delete does not count separately.
    EXPECT_EQ(q.applyUpdates(), 3);
    EXPECT_EQ(table(), u"002=C2/25;003=/"_s);
    EXPECT_EQ(q.changeCount(), 0);
}

namespace {

// A table with a value of each kind a row is matched on, and a long text it is not.
struct RowAsRead : WriteBack {
    void SetUp() override
    {
        // Must run first, as it opens the connection used below.
        WriteBack::SetUp();
        con.execute(u"CREATE TABLE VOUCH (K nvarchar(4) NOT NULL, A nvarchar(10), F float, N nvarchar(5), "
                    u"D nvarchar(1) NULL DEFAULT ('N'), Q numeric(16,2), M text, "
                    u"CONSTRAINT PK_VOUCH PRIMARY KEY (K))"_s);
        con.execute(
            u"INSERT INTO VOUCH (K, A, F, N, D, Q, M) VALUES ('1', 'one', 0.1, NULL, 'N', 1.25, 'memo')"_s);
    }
    // Joins the values in the order A, F, N, D, Q, M, so the row inserted above reads
    // "one|0.1|null|N|1.25|memo". A null and a missing row get texts of their own.
    QString row(const QString &key)
    {
        const Rows r = con.select(u"SELECT A, F, N, D, Q, M FROM VOUCH WHERE K = ?"_s,
            { BoundValue { FieldType::WideString, 4, key } });
        if (r.rows.isEmpty())
            return u"(none)"_s;
        QStringList values;
        for (const QVariant &v : r.rows.first())
            values << (isNull(v) ? u"null"_s : v.toString());
        return values.join(u'|');
    }
    // Cached updates leave a gap between post and applyUpdates in which a test can change the row
    // as another writer.
    void openChecked(Query &q, const QString &sql = u"SELECT * FROM VOUCH ORDER BY K"_s)
    {
        q.cachedUpdates = true;
        q.checkRowAsRead = true;
        q.updateTable = u"VOUCH"_s;
        open(q, sql);
    }
};

// Counts only RecordChangedError as a refusal. Any other error escapes and fails the test, so a
// faulty statement cannot pass for a detected change.
template<class F> bool refusedAsChanged(F &&f)
{
    try {
        f();
    } catch (const RecordChangedError &) {
        return true;
    }
    return false;
}

} // namespace

TEST_F(RowAsRead, AnUpdateOrDeleteFindsOnlyTheRowAsRead)
{
    const struct {
        const char *name;
        QString writer; // another writer's statement between the read and the save
        bool refused;
    } cases[] = {
        { "no other writer", QString(), false },
        { "another record under the key", u"UPDATE VOUCH SET A = 'two' WHERE K = '1'"_s, true },
        { "a float changed", u"UPDATE VOUCH SET F = 0.2 WHERE K = '1'"_s, true },
        { "a null filled", u"UPDATE VOUCH SET N = 'x' WHERE K = '1'"_s, true },
        { "a number changed by a cent", u"UPDATE VOUCH SET Q = 1.26 WHERE K = '1'"_s, true },
        { "the row removed", u"DELETE FROM VOUCH WHERE K = '1'"_s, true },
        // Long texts are not compared (SQL Server compares no text column).
        { "only the long text changed", u"UPDATE VOUCH SET M = 'other' WHERE K = '1'"_s, false },
    };
    for (const bool deleting : { false, true })
        for (const auto &c : cases) {
            const std::string at = std::string(c.name) + (deleting ? " (delete)" : " (update)");
            // Each case runs once as an update and once as a delete, so the row is put back first
            // and no case sees what the one before it left.
            con.execute(u"DELETE FROM VOUCH"_s);
            con.execute(
                u"INSERT INTO VOUCH (K, A, F, N, D, Q, M) VALUES ('1', 'one', 0.1, NULL, 'N', 1.25, 'memo')"_s);
            Query q;
            openChecked(q);
            if (deleting) {
                q.deleteRecord();
            } else {
                q.edit();
                q.fieldByName(u"A"_s).setAsString(u"mine"_s);
                q.post();
            }
            if (!c.writer.isEmpty())
                con.execute(c.writer);
            // Taken after the other writer's statement, so a refused save must leave that writer's
            // values in place, not the ones first read.
            const QString before = row(u"1"_s);
            EXPECT_EQ(refusedAsChanged([&] { q.applyUpdates(); }), c.refused) << at;
            if (c.refused) {
                EXPECT_EQ(row(u"1"_s), before) << at; // nothing written
                EXPECT_EQ(q.changeCount(), 1) << at; // the change stays pending
            } else {
                // The first section is column A. "(none)" holds no separator, so it comes through
                // whole for a deleted row.
                EXPECT_EQ(row(u"1"_s).section(u'|', 0, 0), deleting ? u"(none)"_s : u"mine"_s) << at;
            }
        }
}

TEST_F(RowAsRead, TheRowAsWrittenIsTheRowAsReadForTheNextSave)
{
    // The database's default fills the column left null: the next saves still find the row.
    Query q;
    openChecked(q);
    q.append();
    q.fieldByName(u"K"_s).setAsString(u"2"_s);
    q.fieldByName(u"A"_s).setAsString(u"new"_s);
    q.fieldByName(u"F"_s).setAsFloat(0.3);
    q.post();
    q.applyUpdates();
    // D was not set before the insert, so the N shown here was read back from the stored row.
    EXPECT_EQ(q.fieldByName(u"D"_s).asString(), u"N"_s);
    // The first save matches the row as inserted, the second the row as updated. Had the record
    // kept D as null, the match would fail against the stored N.
    for (const QString &value : { u"first"_s, u"second"_s }) {
        q.edit();
        q.fieldByName(u"A"_s).setAsString(value);
        q.post();
        EXPECT_NO_THROW(q.applyUpdates()) << value.toStdString();
        EXPECT_EQ(row(u"2"_s), value + u"|0.3|null|N|null|null"_s);
    }
    // A trigger's change to the row written is taken too.
    {
        sqlite3 *db = nullptr;
        // The trigger is created through a separate handle on the same database file, closed again
        // before the next save. It fills N only while N is null, so it acts on the first update
        // and leaves later ones alone.
        ASSERT_EQ(sqlite3_open(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                      "CREATE TRIGGER VOUCH_STAMP AFTER UPDATE ON VOUCH FOR EACH ROW BEGIN "
                      "UPDATE VOUCH SET N = 'trig' WHERE K = NEW.K AND N IS NULL; END",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    q.edit();
    q.fieldByName(u"A"_s).setAsString(u"third"_s);
    q.post();
    q.applyUpdates();
    EXPECT_EQ(q.fieldByName(u"N"_s).asString(), u"trig"_s);
    // This save can find the row only if the record now holds 'trig' for N, the value the trigger
    // stored and not the null sent before.
    q.edit();
    q.fieldByName(u"A"_s).setAsString(u"fourth"_s);
    q.post();
    EXPECT_NO_THROW(q.applyUpdates());
    EXPECT_EQ(row(u"2"_s), u"fourth|0.3|trig|N|null|null"_s);
    q.deleteRecord();
    EXPECT_NO_THROW(q.applyUpdates());
    EXPECT_EQ(row(u"2"_s), u"(none)"_s);

    // Written at each post: the record keeps the row as stored too.
    Query live;
    openChecked(live);
    // openChecked turned caching on, so it is switched off here, before the first edit.
    live.cachedUpdates = false;
    live.append();
    live.fieldByName(u"K"_s).setAsString(u"3"_s);
    live.post();
    EXPECT_EQ(live.fieldByName(u"D"_s).asString(), u"N"_s);
    live.edit();
    live.fieldByName(u"A"_s).setAsString(u"live"_s);
    EXPECT_NO_THROW(live.post());
    // The insert did not fire the trigger, which runs after updates; the edit of A did, hence
    // 'trig' in N.
    EXPECT_EQ(row(u"3"_s), u"live|null|trig|N|null|null"_s);
}

TEST_F(RowAsRead, ColumnsAreMatchedOnlyWhereTheyAreTheTablesOwn)
{
    // A driver naming the columns' tables: an expression under a column's name is not matched.
    Query expression;
    // A reads as ONE while the table stores one. Comparing the two would refuse the save, though
    // nobody changed the row.
    openChecked(expression, u"SELECT K, UPPER(A) AS A, F, N, D, Q FROM VOUCH"_s);
    expression.edit();
    expression.fieldByName(u"N"_s).setAsString(u"x"_s);
    expression.post();
    EXPECT_NO_THROW(expression.applyUpdates());
    EXPECT_EQ(row(u"1"_s), u"one|0.1|x|N|1.25|memo"_s);

    // A driver naming no table (SQL Server's default result sets): the columns of the table's names.
    const Rows read = con.select(u"SELECT K, A, F, N, D, Q FROM VOUCH"_s);
    // Works on a copy with the base table and column names removed, so only the column names can
    // link the values to VOUCH.
    Rows unnamed = read;
    for (Column &c : unnamed.columns) {
        c.baseTable.clear();
        c.baseColumn.clear();
    }
    Dataset ds;
    ds.cachedUpdates = true;
    ds.checkRowAsRead = true;
    ds.updateTable = u"VOUCH"_s;
    ds.updateConnection = &con;
    ds.loadRows(unnamed);
    ds.open();
    ds.edit();
    ds.fieldByName(u"A"_s).setAsString(u"mine"_s);
    ds.post();
    // The refusal below shows that Q is still compared without base names. The stored row keeps
    // the 9, and 'mine' is not written.
    con.execute(u"UPDATE VOUCH SET Q = 9 WHERE K = '1'"_s);
    EXPECT_TRUE(refusedAsChanged([&] { ds.applyUpdates(); }));
    EXPECT_EQ(row(u"1"_s), u"one|0.1|x|N|9|memo"_s);
}

// A value a column of its type cannot hold as such (a text SQLite keeps in a float or
// whole-number column, a row imported or written by hand) is matched as stored: the row
// saves, and saves again; a change of that value by another writer is still refused.
TEST_F(RowAsRead, AValueTheColumnCannotHoldIsMatchedAsStored)
{
    con.execute(u"CREATE TABLE ODD (K nvarchar(4) NOT NULL, A nvarchar(10), F float, I int, "
                u"CONSTRAINT PK_ODD PRIMARY KEY (K))"_s);
    // The brackets keep an empty value apart from a null. With no row at all the result is an
    // empty string, which the last check relies on.
    const auto stored = [this] {
        const Rows r = con.select(u"SELECT A, F, I FROM ODD WHERE K = '1'"_s);
        QStringList values;
        for (const QVariant &v : r.rows.value(0))
            values << (isNull(v) ? u"null"_s : u'[' + v.toString() + u']');
        return values.join(u'|');
    };
    const struct {
        const char *name;
        QString f, i; // the SQL of the values stored
    } cases[] = {
        { "an empty text in the float", u"''"_s, u"1"_s },
        { "an empty text in the whole number", u"2.5"_s, u"''"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        con.execute(u"DELETE FROM ODD"_s);
        con.execute(u"INSERT INTO ODD (K, A, F, I) VALUES ('1', 'one', "_s + c.f + u", "_s + c.i + u")"_s);
        const QString odd = stored().section(u'|', 1);
        Query q;
        q.cachedUpdates = true;
        q.checkRowAsRead = true;
        q.updateTable = u"ODD"_s;
        open(q, u"SELECT * FROM ODD"_s);
        for (const QString &value : { u"mine"_s, u"again"_s }) {
            q.edit();
            q.fieldByName(u"A"_s).setAsString(value);
            q.post();
            EXPECT_NO_THROW(q.applyUpdates()) << value.toStdString();
            EXPECT_EQ(stored(), QString(u'[' + value + u"]|"_s + odd));
        }
        // Another writer changes the odd value: the next save is refused, nothing written.
        con.execute(u"UPDATE ODD SET F = 7, I = 7 WHERE K = '1'"_s);
        const QString before = stored();
        q.edit();
        q.fieldByName(u"A"_s).setAsString(u"late"_s);
        q.post();
        EXPECT_TRUE(refusedAsChanged([&] { q.applyUpdates(); }));
        EXPECT_EQ(stored(), before);
        // The refused edit is still pending; dropping it leaves the delete as the only change to
        // apply.
        q.cancelUpdates();
        // So is a delete, which finds the row as read no more.
        q.deleteRecord();
        EXPECT_TRUE(refusedAsChanged([&] { q.applyUpdates(); }));
        EXPECT_EQ(stored(), before);
        // The row as it holds the odd value deletes.
        con.execute(u"UPDATE ODD SET F = "_s + c.f + u", I = "_s + c.i + u" WHERE K = '1'"_s);
        // A fresh query reads the restored row, since q still holds its refused delete.
        Query again;
        again.cachedUpdates = true;
        again.checkRowAsRead = true;
        again.updateTable = u"ODD"_s;
        open(again, u"SELECT * FROM ODD"_s);
        again.deleteRecord();
        EXPECT_NO_THROW(again.applyUpdates());
        EXPECT_EQ(stored(), QString());
    }
}
