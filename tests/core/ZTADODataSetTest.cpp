/*
 * Runs the query and data set wrappers against a small item table on a test server, from setting
 * the SQL through parameters to execution and reading. Parameters are found by name once the SQL
 * text has been set, and they must have their values before the statement runs. Message boxes are
 * collected without being shown, so the tests can count them.
 */
#include "core/ZTADODataSet.h"
#include "platform/MessageService.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ZtQuery : ::testing::Test {
    // Declared before the connection because the connection string comes from it. Members are
    // destroyed in reverse, so the connection closes before the server goes away.
    qntest::SqliteServer server;
    TADOConnection con { server.connectionString() };
    plat::ScopedHeadlessMessages boxes;

    void SetUp() override
    {
        con.execute(u"CREATE TABLE INVMB (MB001 nvarchar(20), MB002 nvarchar(20), MB064 float)"_s);
        con.execute(u"INSERT INTO INVMB VALUES ('P1', 'bolt', 5)"_s);
        con.execute(u"INSERT INTO INVMB VALUES ('P2', 'nut', 7)"_s);
    }
};

} // namespace

TEST_F(ZtQuery, RunsWithTheOlderInterface)
{
    TztQuery q(&con);
    EXPECT_FALSE(q.enableBCD);
    q.DataBaseName = u"dbConfirm"_s;
    q.setRequestLive(false);
    q.clearSQL();
    q.addSQL(u"UPDATE INVMB SET MB064=MB064+:QTY"_s);
    q.addSQL(u"WHERE MB001=:ITEM OR MB002=:ITEM"_s);
    q.Prepare();
    q.ParamByName(u"QTY"_s).setAsFloat(1.5);
    // The name is matched ignoring case and fills both places in the WHERE clause. One row
    // matches, and 5 + 1.5 gives the 6.5 read below.
    q.ParamByName(u"item"_s).setAsString(u"P1"_s); // every occurrence
    EXPECT_EQ(q.execSQL(), 1);
    q.UnPrepare();

    q.setSQL(u"SELECT MB064 FROM INVMB ORDER BY MB001"_s);
    q.open();
    EXPECT_EQ(q.fieldByName(u"MB064"_s).asFloat(), 6.5);
    EXPECT_TRUE(boxes->recorded().isEmpty());
}

TEST_F(ZtQuery, ParamByNameRereadsAnEmptyListAndRefusesAMissingName)
{
    TztQuery q(&con);
    // Turns off the parsing of parameters when the SQL is set, so the list stays empty until
    // ParamByName reads the text itself.
    q.paramCheck = false;
    q.setSQL(u"SELECT MB002 FROM INVMB WHERE MB001=:ITEM"_s);
    EXPECT_EQ(q.parameters().count(), 0);
    q.ParamByName(u"ITEM"_s).setValue(u"P2"_s);
    EXPECT_EQ(q.parameters().count(), 1);
    q.open();
    EXPECT_EQ(q.fieldByName(u"MB002"_s).asString(), u"nut"_s);

    // An unknown name shows one message and returns an unassigned reference. The exception comes
    // only when the reference is read or written, so callers can test assigned() first.
    TztParamRef missing = q.ParamByName(u"QTY"_s);
    EXPECT_FALSE(missing.assigned());
    ASSERT_EQ(boxes->recorded().size(), 1);
    EXPECT_EQ(boxes->recorded()[0].request.text, u"程式錯誤:TztQuery-找不到Param:QTY"_s);
    EXPECT_THROW(missing.setAsFloat(1), plat::Error);
    EXPECT_THROW(q.ParamByName(u"QTY"_s).setValue(1), plat::Error);
    EXPECT_THROW((void)missing.value(), plat::Error);
}

TEST_F(ZtQuery, AdoDataSetTakesOneCommandText)
{
    TZTADODataSet ds(&con);
    ds.setCommandText(u"SELECT MB001 FROM INVMB\nWHERE MB064 > :N ORDER BY MB001"_s);
    // Line feeds are stored as CR LF, so the text read back may differ from the text set.
    EXPECT_EQ(ds.CommandText(), u"SELECT MB001 FROM INVMB\r\nWHERE MB064 > :N ORDER BY MB001"_s);
    ds.paramByName(u"N"_s).setValue(6);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(u"MB001"_s).asString(), u"P2"_s);
    // A new command text closes the open data set, so its old rows can't be read as the result of
    // the new statement.
    ds.setCommandText(u"SELECT 1 AS X"_s);
    EXPECT_FALSE(ds.active());
}
