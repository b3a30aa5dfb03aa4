#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat::db;

namespace {

struct WriteBack : ::testing::Test {
    qntest::SqliteServer server;
    Connection con { server.connectionString() };

    void SetUp() override
    {
        con.open();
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

    void open(Query &q, const QString &sql)
    {
        q.connection = &con;
        q.setSQL(sql);
        q.open();
    }
};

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
    EXPECT_EQ(q.changeCount(), 0);

    q.append();
    q.fieldByName(u"TG001"_s).setAsString(u"A1"_s);
    q.fieldByName(u"TG002"_s).setAsString(u"003"_s);
    q.post();
    EXPECT_EQ(table(), u"001=C1/11.5;002=C2/20;003=/"_s);

    // The key changes by its original value; delete goes by the key as it now is.
    q.first();
    q.edit();
    q.fieldByName(u"TG002"_s).setAsString(u"009"_s);
    q.post();
    EXPECT_EQ(table(), u"002=C2/20;003=/;009=C1/11.5"_s);
    q.deleteRecord();
    EXPECT_EQ(table(), u"002=C2/20;003=/"_s);

    {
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
    const QString message = dbErrorOf([&] { q.post(); });
    EXPECT_TRUE(message.startsWith(u"Violation of PRIMARY KEY constraint 'PK_COPTG'"_s))
        << message.toStdString();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    q.fieldByName(u"TG002"_s).setAsString(u"004"_s);
    q.post();
    EXPECT_EQ(q.recordCount(), 3);

    // Changed behind the dataset's back.
    con.execute(u"DELETE FROM COPTG WHERE TG002 = '002'"_s);
    q.locate(u"TG002"_s, u"002"_s);
    q.edit();
    q.fieldByName(u"TG003"_s).setAsString(u"ZZ"_s);
    EXPECT_EQ(dbErrorOf([&] { q.post(); }), u"Record not found or changed by another user"_s);
    EXPECT_EQ(q.state(), DataSetState::Edit);
    q.cancel();
    EXPECT_EQ(dbErrorOf([&] { q.deleteRecord(); }), u"Record not found or changed by another user"_s);
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(WriteBack, OnlyTheBaseTablesColumnsAreWritten)
{
    Query extra;
    open(extra, u"SELECT *, TG004 * 2 AS X, TG003 AS TG003 FROM COPTG ORDER BY TG002"_s);
    extra.edit();
    extra.fieldByName(u"X"_s).setAsFloat(99);
    extra.field(5)->setAsString(u"dup"_s); // the second TG003 is not written
    extra.fieldByName(u"TG004"_s).setAsFloat(12);
    extra.post();
    EXPECT_EQ(table(), u"001=C1/12;002=C2/20"_s);

    Query joined;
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
    EXPECT_EQ(q.applyUpdates(), 3);
    EXPECT_EQ(table(), u"002=C2/25;003=/"_s);
    EXPECT_EQ(q.changeCount(), 0);
}
