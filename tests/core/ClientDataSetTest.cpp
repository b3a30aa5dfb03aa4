/*
 * Runs TztClientDataSet and the routines around it against a small COPTG table in a test database.
 * GoogleTest builds a new fixture for each test, so SetUp seeds the same three rows again. The
 * usual path is to set the SQL text, fill the parameters, open, change records in the cache and
 * write them with applyUpdates. table() reads the rows back over the connection, past the
 * dataset's cache, which lets a test tell a pending change from a stored one.
 */
#include "core/ClientDataSet.h"
#include "platform/MessageService.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using plat::db::DataSetState;
using plat::db::FieldType;

namespace {

// Member order matters: con takes its connection string from server, so server must be constructed
// first, and it is destroyed last.
struct Provider : ::testing::Test {
    qntest::SqliteServer server;
    TADOConnection con { server.connectionString() };

    void SetUp() override
    {
        con.execute(
            u"CREATE TABLE COPTG (TG001 nvarchar(4) NOT NULL, TG002 nvarchar(11) NOT NULL, TG003 nvarchar(10))"_s);
        con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003) VALUES ('A1', '001', 'C1')"_s);
        con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003) VALUES ('A1', '002', 'C2')"_s);
        con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003) VALUES ('B1', '001', 'C3')"_s);
    }

    // "TG001/TG002=TG003;..." in key order.
    QString table()
    {
        QStringList out;
        for (const QVariantList &r :
            con.select(u"SELECT TG001, TG002, TG003 FROM COPTG ORDER BY TG001, TG002"_s).rows)
            out.append(r[0].toString() + u'/' + r[1].toString() + u'=' + r[2].toString());
        return out.join(u';');
    }
};

} // namespace

TEST_F(Provider, CachedChangesReachTheUniqueTableOnlyOnApplyUpdates)
{
    TztClientDataSet cds(&con);
    cds.setSQLText(u"SELECT TG001, TG002, TG003 FROM COPTG\r\nWHERE TG001=:K ORDER BY TG002"_s);
    cds.Params().paramByName(u"K"_s).setValue(u"A1"_s);
    // The table has no primary key: the keys named here decide which rows change.
    cds.setAUniqueTable(u"COPTG"_s);
    cds.setAUniqueKeys(u"TG001, TG002"_s);
    cds.open();
    ASSERT_EQ(cds.recordCount(), 2);

    // The ORDER BY puts the cursor on 001 after opening. The steps below update 001, delete 002
    // and append 003, which gives one change of each kind.
    cds.edit();
    cds.fieldByName(u"TG003"_s).setAsString(u"X1"_s);
    cds.post();
    cds.next();
    cds.deleteRecord();
    cds.append();
    cds.fieldByName(u"TG001"_s).setAsString(u"A1"_s);
    cds.fieldByName(u"TG002"_s).setAsString(u"003"_s);
    cds.fieldByName(u"TG003"_s).setAsString(u"N3"_s);
    cds.post();
    EXPECT_EQ(table(), u"A1/001=C1;A1/002=C2;B1/001=C3"_s);

    EXPECT_EQ(cds.applyUpdates(), 3);
    // B1/001 shares its TG002 with the edited row. It stays C3 because TG001 is one of the keys
    // too.
    EXPECT_EQ(table(), u"A1/001=X1;A1/003=N3;B1/001=C3"_s);
    EXPECT_EQ(cds.changeCount(), 0);
}

TEST_F(Provider, ApplyUpdatesWithoutAProviderRaisesAndKeepsTheChanges)
{
    TztClientDataSet cds;
    cds.addField(u"TG001"_s, FieldType::String, 4);
    cds.createDataSet();
    cds.append();
    cds.fieldByName(u"TG001"_s).setAsString(u"A9"_s);
    cds.post();
    EXPECT_THROW(cds.applyUpdates(), plat::Error);
    EXPECT_EQ(cds.changeCount(), 1);
}

TEST_F(Provider, SqlChangeClosesUnlessLoadingAndSetsCommandTextAndParams)
{
    TztClientDataSet cds(&con);
    cds.setSQLText(u"SELECT * FROM COPTG"_s);
    cds.open();
    // The list entries become lines joined by CR LF. Changing the text closes the open dataset,
    // and the parameters are collected again from the new text in the order they occur.
    cds.setSQL({ u"SELECT * FROM COPTG"_s, u"WHERE TG001=:A AND TG002=:B"_s });
    EXPECT_FALSE(cds.active());
    EXPECT_EQ(cds.commandText(), u"SELECT * FROM COPTG\r\nWHERE TG001=:A AND TG002=:B"_s);
    EXPECT_EQ(cds.Params().names(), (QStringList { u"A"_s, u"B"_s }));

    cds.clearSQL();
    cds.addSQL(u"SELECT * FROM COPTG"_s);
    cds.open();
    // While loading is set, the same kind of change leaves the dataset open, but the parameter of
    // the added line is still picked up.
    cds.loading = true;
    cds.addSQL(u"WHERE TG001=:A"_s);
    EXPECT_TRUE(cds.active());
    EXPECT_EQ(cds.Params().count(), 1);
}

TEST_F(Provider, InitializeMasterFieldsFillsEveryParameterFromTheMaster)
{
    TDataSet master;
    master.addField(u"A"_s, FieldType::String, 4);
    master.addField(u"B"_s, FieldType::Integer);
    master.createDataSet();
    master.append();
    master.fieldByName(u"A"_s).setAsString(u"A1"_s);
    master.fieldByName(u"B"_s).setAsInteger(2);
    master.post();

    TztClientDataSet detail(&con);
    detail.setSQLText(u"SELECT * FROM COPTG WHERE TG001=:A AND TG002<>:B"_s);
    detail.InitializeMasterFields(&detail); // no master source: nothing happens
    EXPECT_EQ(detail.masterFields, QString());

    detail.masterSource = &master;
    // masterFields becomes the master's field names in field order, joined by semicolons. Each
    // parameter takes both value and type from the field of its name, so B arrives as Integer 2.
    detail.InitializeMasterFields(&detail);
    EXPECT_EQ(detail.masterFields, u"A;B"_s);
    EXPECT_EQ(detail.Params()[0].value, QVariant(u"A1"_s));
    EXPECT_EQ(detail.Params()[1].value, QVariant(2));
    EXPECT_EQ(detail.Params()[1].dataType, FieldType::Integer);

    // Every field of the master needs a parameter of its name.
    detail.setSQLText(u"SELECT * FROM COPTG WHERE TG001=:A"_s);
    EXPECT_THROW(detail.InitializeMasterFields(&detail), plat::Error);
}

TEST_F(Provider, ExecSqlTakesTheMastersValuesAndReportsTheStatementsCount)
{
    TDataSet master;
    master.addField(u"K"_s, FieldType::String, 4);
    master.createDataSet();
    master.append();
    master.fieldByName(u"K"_s).setAsString(u"A1"_s);
    master.post();

    TztClientDataSet cds(&con);
    cds.masterSource = &master;
    cds.setSQLText(u"UPDATE COPTG SET TG003='U' WHERE TG001=:K"_s);
    // K is not set here; ExecSQL takes A1 from the master's current record. Two rows match, hence
    // the count of 2.
    EXPECT_EQ(cds.ExecSQL(), 2);
    EXPECT_EQ(cds.RowsAffected(), 2);
    EXPECT_FALSE(cds.active());
    EXPECT_EQ(table(), u"A1/001=U;A1/002=U;B1/001=C3"_s);

    TztClientDataSet orphan;
    orphan.setSQLText(u"DELETE FROM COPTG"_s);
    EXPECT_THROW(orphan.ExecSQL(), plat::Error);
}

TEST_F(Provider, RetryEditTriesAgainAndGivesUp)
{
    TztClientDataSet cds(&con);
    cds.setSQLText(u"SELECT * FROM COPTG"_s);
    cds.open();
    int refusals = 2;
    // The counter drops on each attempt, refused or not. Starting at 2, the first two attempts
    // throw and the third finds 0 and gets through.
    cds.beforeEdit = [&](TDataSet &) {
        if (refusals-- > 0)
            throw plat::Error(u"Record locked"_s);
    };
    EXPECT_TRUE(RetryEdit(&cds));
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    cds.cancel();

    refusals = 100;
    EXPECT_FALSE(RetryEdit(&cds));
    EXPECT_EQ(refusals, 95); // five attempts
    EXPECT_FALSE(RetryEdit(nullptr));
}

TEST_F(Provider, PrepareParametersBindsByTypeThroughTheCodePage)
{
    plat::ScopedHeadlessMessages boxes;
    TztClientDataSet cds(&con);
    cds.setSQLText(u"SELECT * FROM COPTG WHERE TG001 IN (:A, :B, :C, :D) OR TG002=:E"_s);
    cds.open();

    // Too few values: a message only when asked for, nothing else.
    PrepareParameters(&cds, QVariantList { 1, 2, 3, 4, 5 }, 1, false, false);
    PrepareParameters(&cds, QVariantList { 1, 2, 3, 4, 5 }, 1, true, false);
    // Starting at index 1, five values leave four for five parameters. The first call had its
    // message flag off, so just the second one adds a box.
    ASSERT_EQ(boxes->recorded().size(), 1);
    EXPECT_EQ(boxes->recorded()[0].request.text, u"PR ERR: Sql 參數不足!"_s);
    EXPECT_TRUE(cds.active());
    EXPECT_FALSE(cds.Params()[0].value.isValid());

    // The start index is 1, so the first text is passed over: A gets 7, B the empty text, C the
    // two characters, D null and E 1.5. The empty text is bound as a single blank.
    const QVariantList terms { u"skip"_s, 7, u""_s, u"中文"_s, QVariant::fromValue(nullptr), 1.5 };
    PrepareParameters(&cds, terms, 1, true, false);
    EXPECT_FALSE(cds.active());
    const auto &p = cds.Params();
    EXPECT_EQ(p[0].dataType, FieldType::Integer);
    EXPECT_EQ(p[0].value, QVariant(7));
    EXPECT_EQ(p[1].dataType, FieldType::String);
    EXPECT_EQ(p[1].value, QVariant(u" "_s));
    EXPECT_EQ(p[2].size, 4); // bytes of the code page
    EXPECT_EQ(p[2].value, QVariant(u"中文"_s));
    EXPECT_TRUE(plat::db::isNull(p[3].value));
    EXPECT_EQ(p[4].dataType, FieldType::Float);

    // Starting at 0, all five values fit. With the last flag on, text is typed WideString rather
    // than String, yet it still goes through the code page.
    PrepareParameters(&cds, QVariantList { u"😀"_s, 1, 2, 3, 4 }, 0, true, true);
    EXPECT_EQ(p[0].dataType, FieldType::WideString);
    EXPECT_EQ(p[0].value, QVariant(u"?"_s)); // outside the code page
}

// A grid's dataset over a computed amount: a whole first row leaves the fractions
// of the rows after it as stored, also after a refresh that adds a row.
TEST_F(Provider, AComputedAmountReadsEveryRowAsStored)
{
    con.execute(u"CREATE TABLE COPTH (TH001 nvarchar(4), TH002 nvarchar(11), TH013 numeric(16, 2))"_s);
    // A1/002 sums to 10.5 + 20.25 = 30.75, while A1/001 has no rows here and falls back to the 0
    // of ISNULL. That whole number is the first value the AMT column delivers.
    con.execute(
        u"INSERT INTO COPTH VALUES ('A1', '002', 10.5), ('A1', '002', 20.25), ('B1', '001', -10.5)"_s);
    TztClientDataSet cds(&con);
    cds.setSQLText(u"SELECT TG001, TG002, ISNULL((SELECT SUM(TH013) FROM COPTH WHERE TH001 = TG001 AND "
                   u"TH002 = TG002), 0) AS AMT\r\nFROM COPTG ORDER BY TG001, TG002"_s);
    const auto amounts = [&cds] {
        QStringList out;
        for (cds.first(); !cds.eof(); cds.next())
            out << cds.fieldByName(u"AMT"_s).asString();
        return out;
    };
    cds.open();
    EXPECT_EQ(amounts(), (QStringList { u"0"_s, u"30.75"_s, u"-10.5"_s }));
    con.execute(u"INSERT INTO COPTG (TG001, TG002, TG003) VALUES ('B1', '002', 'C4')"_s);
    con.execute(u"INSERT INTO COPTH VALUES ('B1', '002', 0.5)"_s);
    cds.refresh();
    EXPECT_EQ(amounts(), (QStringList { u"0"_s, u"30.75"_s, u"-10.5"_s, u"0.5"_s }));
}
