// SQL services of the data module.
#include "data/DataModuleFixture.h"

#include "core/ClientDataSet.h"
#include "platform/Clock.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {
// Exercises the module's SQL services on a small table T in the connection ADOConnection1: macro
// expansion, transactions, script batches, client datasets and date texts. SetUp creates T empty
// for a test, which then runs statements through dm and checks the rows, the statement text left
// in the query object, or the message shown. In these tests "$$T" stands for the table T of the
// company database and becomes "DEMO..T". A failing statement is seen as a false result with its
// error text, not as an exception.
class DataModuleSql : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The primary key makes a second 'A' fail, and its name PK_T is what the transaction test
        // looks for in the error text.
        dm->ADOConnection1.execute(
            u"CREATE TABLE T (K varchar(10) NOT NULL, V int, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    }
    QVariant count() { return dm->ADOConnection1.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0]; }
};
} // namespace

TEST_F(DataModuleSql, JustDoSQLExpandsTheCompanyDatabase)
{
    EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, u"INSERT INTO $$T (K, V) VALUES (:K, :V)"_s,
        QVariantList { u"A"_s, 1 }, 0, false, false));
    // The expanded text stays in the query object, with the parameter names still in place.
    EXPECT_EQ(dm->Query1.sqlText(), u"INSERT INTO DEMO..T (K, V) VALUES (:K, :V)"_s);
    EXPECT_TRUE(dm->JustDoSQL(
        &dm->qryMain, u"SELECT V FROM $$T WHERE K=:K"_s, QVariantList { u"A"_s }, 0, false, false));
    EXPECT_EQ(dm->qryMain.fieldByName(u"V"_s).asInteger(), 1);
    // ReBuildSQL puts the COMPANY assignment directly after SET, ahead of the statement's own V=2.
    EXPECT_TRUE(dm->ReBuildSQL(u"UPDATE T SET V=2"_s)
                    .startsWith(u"UPDATE T SET COMPANY='"_s + dm->CompanyID + u"'"_s));
}

TEST_F(DataModuleSql, TransactionSQL)
{
    QString message;
    // An empty list counts as success, so here the message alone tells that nothing ran.
    EXPECT_TRUE(dm->TransactionSQL(QVariantList {}, message));
    EXPECT_EQ(message, u"SQL EMPTY."_s);
    EXPECT_FALSE(dm->ADOConnection1.inTransaction());

    // The empty statement is skipped and the macro in the next one is expanded.
    EXPECT_TRUE(dm->TransactionSQL(QVariantList { u""_s, u"INSERT INTO $$T VALUES ('A', 1)"_s }, message));
    EXPECT_EQ(count(), QVariant(1));
    // A failing second statement undoes the first.
    EXPECT_FALSE(dm->TransactionSQL(
        QVariantList { u"INSERT INTO T VALUES ('B', 2)"_s, u"INSERT INTO T VALUES ('A', 3)"_s }, message));
    EXPECT_TRUE(message.startsWith(u"XXX "_s));
    EXPECT_TRUE(message.contains(u"PK_T"_s)) << message.toStdString();
    // 'A' is a duplicate, so 'B' is rolled back with it and the count stays at 1.
    EXPECT_EQ(count(), QVariant(1));
    EXPECT_FALSE(dm->ADOConnection1.inTransaction());
}

TEST_F(DataModuleSql, DoBatchSQLRunsBatchesUpToTheLastGO)
{
    // " go " ends a batch despite its blanks and lower case. 'C' comes after the last one and is
    // not run, which leaves 2 rows.
    dm->DoBatchSQL(&dm->Update1,
        { u"INSERT INTO T VALUES ('A', 1)"_s, u"INSERT INTO T VALUES ('B', 2)"_s, u" go "_s,
            u"INSERT INTO T VALUES ('C', 3)"_s },
        false);
    EXPECT_EQ(count(), QVariant(2));
}

TEST_F(DataModuleSql, ClientDatasets)
{
    TztClientDataSet cds(&dm->ADOConnection1);
    dm->JustDoSQL(&dm->Query1, u"INSERT INTO T VALUES ('A', 1)"_s, QVariantList {}, 0, false, false);
    // Too few values: nothing runs, the box is shown whatever the flag.
    dm->PrepareSQL(&cds, u"SELECT * FROM T WHERE K=:K AND V=:V"_s, false);
    EXPECT_FALSE(dm->RunCdsSQL(&cds, QVariantList { u"A"_s }, 0, false));
    EXPECT_EQ(texts().last(), u"PR ERR: Sql 參數不足!"_s);
    // The same prepared statement runs once both K and V have a value.
    EXPECT_TRUE(dm->RunSQL(&cds, QVariantList { u"A"_s, 1 }, 0, false));
    EXPECT_EQ(cds.recordCount(), 1);
    // At run time "$$" is expanded only with a blank before it.
    cds.setSQLText(u"SELECT * FROM $$T"_s);
    EXPECT_TRUE(dm->RunCdsSQL(&cds, QVariantList {}, 0, false));
    EXPECT_EQ(cds.commandText(), u"SELECT * FROM DEMO..T"_s);
    dm->PrepareCdsSQL(&cds, u"SELECT * FROM ##T"_s, false, u"C"_s, u"U"_s, u"20250101"_s, u"G"_s, u"DEMO"_s,
        QString(), dtMSSQL);
    // The "##" prefix is dropped without adding a database name, unlike "$$".
    EXPECT_EQ(cds.commandText(), u"SELECT * FROM T"_s);
    EXPECT_FALSE(dm->JustDoSQL(&cds, u"SELECT NOPE FROM T"_s, QVariantList {}, 0, false, false));
    // After a failure runSqlError ends with " SQL:" and the statement that failed.
    EXPECT_TRUE(Glb->runSqlError.endsWith(u" SQL:SELECT NOPE FROM T"_s)) << Glb->runSqlError.toStdString();
}

TEST_F(DataModuleSql, DatesAndServiceStates)
{
    // The first of March makes Yesterday cross a month end, to 28 February in 2025, and the
    // one-digit hour, minute and second show the leading zeros.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 1), QTime(7, 5, 9)));
    // NowDate10 puts this separator between the parts of the date.
    Glb->DateSymbol = u"/"_s;
    EXPECT_EQ(dm->GetNowDate(), u"20250301"_s);
    EXPECT_EQ(dm->NowDate10(), u"2025/03/01"_s);
    EXPECT_EQ(dm->Yesterday(), u"20250228"_s);
    EXPECT_EQ(dm->GetNowTime(), u"0705"_s);
    EXPECT_EQ(dm->GetNowTime5(), u"07:05"_s);
    EXPECT_EQ(dm->GetNowTime8(), u"07:05:09"_s);
    EXPECT_FALSE(dm->DoGetSQLState(u"nothing"_s));
    EXPECT_EQ(texts().last(), u"XXX DoGetSQLState 參數錯誤:nothing"_s);
}

TEST_F(DataModuleSql, TransSqlCommandExpandsTheNamedQuery)
{
    dm->Query2.setSQL(u"SELECT * FROM $$T\r\nWHERE 1=1"_s);
    dm->Query3.setSQL(u"SELECT * FROM $$T"_s);
    // The name is matched without regard to case. Query3 holds the same macro and must stay as it
    // is until "all" is given.
    dm->TransSqlCommand(u"QUERY2"_s);
    EXPECT_EQ(dm->Query2.sqlLines(), (QStringList { u"SELECT * FROM DEMO..T"_s, u"WHERE 1=1"_s }));
    EXPECT_EQ(dm->Query3.sqlText(), u"SELECT * FROM $$T"_s);
    dm->TransSqlCommand(u"all"_s);
    EXPECT_EQ(dm->Query3.sqlText(), u"SELECT * FROM DEMO..T"_s);
}

TEST_F(DataModuleSql, CompanyQueriesExpandTheirMacroBeforeOpening)
{
    dm->JustDoSQL(&dm->Query1, u"INSERT INTO T VALUES ('A', 1)"_s, QVariantList {}, 0, false, false);
    dm->Query4.setSQL(u"SELECT V FROM $$T WHERE K=:K"_s);
    dm->Query4.parameters()[0].setValue(u"A"_s);
    // With the connection closed, open() has to bring it back as well as expand the macro before
    // the statement runs.
    dm->ADOConnection1.close();
    dm->Query4.open();
    EXPECT_EQ(dm->Query4.sqlText(), u"SELECT V FROM DEMO..T WHERE K=:K"_s);
    EXPECT_EQ(dm->Query4.fieldByName(u"V"_s).asInteger(), 1);
}
