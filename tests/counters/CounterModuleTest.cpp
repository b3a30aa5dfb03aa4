/*
 * Checks how counters are called by name and how the module behind them connects, loads parameters
 * and prepares SQL. A call goes through GetCounter, which takes the database from the context
 * before it looks up the name, and comes back as an answer or as a CounterCallError. Where a
 * module is needed, a CounterFixture is built before it, because the module works on the fixture's
 * globals and databases and has to be destroyed first. Database name and connection carry over
 * between calls on one module, so the order of calls within a test matters.
 */
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"

#include <gtest/gtest.h>

using qntest::CounterFixture;

namespace {

QVariantList ctx(const QString &database = u"DEMO"_s)
{
    return QVariantList { u"C01"_s, database };
}

// Parentheses make a list of count equal elements; braces would make a list of two elements, the
// number and the text. A count of 0 gives an empty list.
QVariantList ones(int count)
{
    return QVariantList(count, u"1"_s);
}

} // namespace

// Refusals come in several forms: a fixed text for an unknown name, a text for a wrong number of
// values, and for some counters an invalid QVariant without a text. The leading blank in "
// UNITCOST" is not trimmed, so that name counts as unknown.
TEST(CounterDispatcher, RefusesWithoutRunningTheCounter)
{
    CounterFixture f;
    TdmCounter m;
    const struct {
        QString name;
        int count;
        QVariant expected;
    } cases[] = {
        { u"NOSUCHCOUNTER"_s, 1, u"The Counter Name is wrongful !!"_s },
        { u" UNITCOST"_s, 1, u"The Counter Name is wrongful !!"_s },
        { u"UNITCOST"_s, 0, u"Counter parameter error !!"_s },
        { u"TransactionSQL"_s, 0, u"Counter parameter error !!"_s },
        { u"TRANCOPME"_s, 7, u"Counter parameter error !!"_s },
        { u"PURNTPRICE"_s, 3, u"PURNTPRICE 參數不足 !!"_s },
        { u"PURUNITPRICE"_s, 11, QVariant() },
        { u"SimpleSql"_s, 5, QVariant() },
        { u"PaymentDay"_s, 2, QVariant() },
        { u"Wsci12"_s, 2, QVariant() },
        { u"TransactionSQL"_s, 4, QVariant() },
        { u"KEYINMONEY"_s, 20, QVariant() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.GetCounter(c.name, ones(c.count), ctx()), c.expected)
            << "GetCounter(" << c.name.toStdString() << ", " << c.count << " values)";
    EXPECT_TRUE(f.boxes->recorded().isEmpty());
}

// The causes listed here do not show their own error: they come out as a CounterCallError with one
// common text. The unknown name with a plain text as context throws too instead of being refused,
// so the context is read before the name is looked up.
TEST(CounterDispatcher, FailuresReachTheCallerAsTheUnexpectedStatus)
{
    CounterFixture f;
    TdmCounter m;
    // A valid QVariant that holds a null pointer, not an invalid one. It is refused where a text
    // is wanted, whereas an empty QString is accepted.
    const QVariant null = QVariant::fromValue(nullptr);
    const struct {
        QString what, name;
        QVariant para, data;
    } cases[] = {
        { u"values not an array"_s, u"UNITCOST"_s, u"A"_s, ctx() },
        { u"context of one element"_s, u"UNITCOST"_s, ones(1), QVariantList { u"C01"_s } },
        { u"context not an array"_s, u"NOSUCHCOUNTER"_s, ones(1), u"DEMO"_s },
        { u"Null value for a text"_s, u"UNITCOST"_s, QVariantList { null }, ctx() },
        { u"text for a number"_s, u"TAX"_s, QVariantList { u"NTD"_s, u"abc"_s, u"1"_s }, ctx() },
        { u"COPYRECORD with four values"_s, u"COPYRECORD"_s, ones(4), ctx() },
    };
    for (const auto &c : cases) {
        try {
            m.GetCounter(c.name, c.para, c.data);
            ADD_FAILURE() << "GetCounter(" << c.what.toStdString() << ") answered";
        } catch (const CounterCallError &e) {
            EXPECT_EQ(e.message(), u"Catastrophic failure"_s) << "GetCounter(" << c.what.toStdString() << ")";
        }
    }
}

TEST(CounterDispatcher, ConvertsValuesAndFillsDefaults)
{
    const QVariant currencyZero = 0.0;
    const struct {
        QString name;
        QVariantList para, expected;
    } cases[] = {
        { u"UNITCOST"_s, { u"I1"_s }, { u"I1"_s, QString() } },
        { u"TAX"_s, { u"NTD"_s, QString(), u"1"_s }, { u"NTD"_s, 0.0, u"1"_s, QString() } },
        { u"TAX"_s, { u"NTD"_s, 1050, u"1"_s, 0.05 }, { u"NTD"_s, 1050.0, u"1"_s, 0.05 } },
        { u"STOCKCHECK"_s, { u"I1"_s, u"W1"_s, u"2.5"_s, u"PCS"_s },
            { u"I1"_s, u"W1"_s, 2.5, u"PCS"_s, QString(), QString(), currencyZero } },
        { u"STOCKCHECK"_s, { u"I1"_s, u"W1"_s, 3, u"PCS"_s, u"Y"_s, u"L1"_s, QString() },
            { u"I1"_s, u"W1"_s, 3.0, u"PCS"_s, u"Y"_s, u"L1"_s, currencyZero } },
        { u"COPUNITPRICE"_s, ones(6), QVariantList(6, u"1"_s) + QVariantList { 0, QString() } },
        { u"COPUNITPRICE"_s, ones(6) + QVariantList { u"7"_s },
            QVariantList(6, u"1"_s) + QVariantList { 7.0, QString() } },
        { u"CALENDAR"_s, { u"1"_s, 20250307, 2 }, { u"1"_s, u"20250307"_s, 2, QString(), QString() } },
        { u"PRICELIST"_s, ones(6) + QVariantList { QString() },
            QVariantList(6, u"1"_s) + QVariantList { QString(), QString() } },
        { u"KEYINMONEY"_s, ones(3),
            QVariantList(3, u"1"_s) + QVariantList { QString() } + QVariantList(5, 0)
                + QVariantList(6, QString()) + QVariantList(4, 0.0) },
        { u"UNITCONVERT"_s, { u"I1"_s, 1.5, u"BOX"_s }, { u"I1"_s, 1.5, u"BOX"_s, QString() } },
        { u"Bomextract"_s, { u"I1"_s, 2 }, { QVariant(QVariantList { u"I1"_s, 2 }) } },
    };
    // Missing trailing values are filled in and given ones converted. STOCKCHECK with I1, W1, the
    // text 2.5 and PCS becomes seven arguments: the text turns into the double 2.5, and two empty
    // texts and a zero follow. KEYINMONEY grows from 3 values to 3 + 1 + 5 + 6 + 4 = 19.
    for (const auto &c : cases) {
        const QVariantList args = CounterArguments(c.name, c.para);
        EXPECT_EQ(args, c.expected) << "CounterArguments(" << c.name.toStdString() << ")";
        // QVariant compares numbers by value, so an int 0 equals a double 0.0 and the type needs
        // its own check. The smaller size bounds the loop because a wrong length has not ended the
        // test.
        for (qsizetype i = 0; i < qMin(args.size(), c.expected.size()); ++i)
            EXPECT_EQ(args[i].typeId(), c.expected[i].typeId())
                << "CounterArguments(" << c.name.toStdString() << ") element " << i;
    }
}

TEST(CounterDispatcher, TakesTheContextAndReconnectsToAnotherDatabase)
{
    CounterFixture f;
    TdmCounter m;
    ASSERT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    f.glb.glb.UserGroup = u"SALES"_s;
    // Even an unknown counter name moves the module to the context's database, since that step
    // comes before the lookup.
    EXPECT_EQ(m.GetCounter(u"NOSUCHCOUNTER"_s, ones(1), QVariantList { u"C01"_s, u"DEMO2"_s, u"950"_s }),
        QVariant(u"The Counter Name is wrongful !!"_s));
    EXPECT_EQ(m.DBName(), u"DEMO2"_s);
    EXPECT_EQ(m.dbCounter.currentDatabase(), u"DEMO2"_s);
    EXPECT_EQ(m.codePage, u"950"_s);
    EXPECT_EQ(m.UserGroup(), u"SALES"_s);

    // The global company database never reconnects, even after a move.
    m.GetCounter(u"NOSUCHCOUNTER"_s, ones(1), ctx());
    // Name and connection now differ: $$ expands to DEMO, while a table without a database name is
    // looked up in DEMO2.
    EXPECT_EQ(m.DBName(), u"DEMO"_s);
    EXPECT_EQ(m.dbCounter.currentDatabase(), u"DEMO2"_s);
    EXPECT_EQ(m.codePage, QString());
}

TEST(CounterModule, ConnectDataBaseProbesTheCompanyDatabase)
{
    CounterFixture f;
    TdmCounter m;
    // A name unlike the database being connected shows that ConnectDataBase leaves DBName alone.
    m.setDBName(u"KEEP"_s);
    EXPECT_TRUE(m.ConnectDataBase(u"DEMO2"_s));
    EXPECT_EQ(m.dbCounter.currentDatabase(), u"DEMO2"_s);
    EXPECT_EQ(m.SysConnection.currentDatabase(), u"SYS"_s);
    EXPECT_EQ(m.DBName(), u"KEEP"_s);
    EXPECT_TRUE(f.boxes->recorded().isEmpty());

    // SYS holds no CMSML: the probe fails with a message.
    EXPECT_FALSE(m.ConnectDataBase(u"SYS"_s));
    EXPECT_EQ(f.boxTexts(), QStringList { u"BaseCounter:主資料庫連結失敗."_s });

    // A connection that cannot be set up raises.
    f.glb.glb.SysConnection = nullptr;
    EXPECT_THROW(m.ConnectDataBase(u"DEMO"_s), plat::Error);
}

TEST(CounterModule, CompanyIdLoadsTheCommonParameters)
{
    CounterFixture f;
    TdmCounter m;
    EXPECT_EQ(m.CompanyID(), u"C01"_s); // from the global context, without loading
    EXPECT_TRUE(m.FSystemValue.isEmpty());
    ASSERT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    m.Connected(u"U1"_s, u"DEMO"_s);
    m.setCompanyID(u"C02"_s);
    EXPECT_EQ(m.FSystemValue, (QStringList { u"SYS001=1"_s, u"SYS003=NTD"_s }));
    EXPECT_EQ(m.FNowCompanyID, u"C02"_s);

    // "$$" names the module's database.
    m.Connected(u"U1"_s, u"DEMO2"_s);
    m.setCompanyID(u"C03"_s);
    EXPECT_EQ(m.FSystemValue, (QStringList { u"SYS001=2"_s, u"SYS003=USD"_s }));

    // A failed read keeps the list and is logged.
    m.Connected(u"U1"_s, u"SYS"_s);
    m.setCompanyID(u"C04"_s);
    EXPECT_EQ(m.FSystemValue, (QStringList { u"SYS001=2"_s, u"SYS003=USD"_s }));
    const QStringList log = f.rows(u"SELECT PROGID, COMPANYID, USERID, COMPUTER, MESSAGE FROM SYS..SYSMSG"_s);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(u"Counters|C04|U1|PC1|取得公用參數值有問題--"_s)) << log[0].toStdString();
}

TEST(CounterModule, GetSysValueReadsTheGlobalParameters)
{
    CounterFixture f;
    TdmCounter m;
    f.glb.glb.SysValue = QStringList { QString(), u"1"_s, QString(), u"NTD"_s };
    const struct {
        QString key, expected;
    } cases[] = {
        { u"Sys003"_s, u"NTD"_s },
        { u"abc003"_s, u"NTD"_s },
        { u"SYS1"_s, u"1"_s },
        { u"Sys"_s, QString() },
        { u"Sys004"_s, QString() },
        { u"SysX03"_s, QString() },
    };
    // The key's first three characters are skipped and the rest is read as a position in the list:
    // abc003 gives 3 and so NTD, SYS1 gives 1. A missing number, a rest that is no number, or a
    // position past the end, such as 4 in this list of four, gives an empty text.
    for (const auto &c : cases)
        EXPECT_EQ(m.GetSysValue(c.key), c.expected) << "GetSysValue(" << c.key.toStdString() << ")";
}

TEST(CounterModule, TransSqlCommandExpandsTheCompanyMacro)
{
    CounterFixture f;
    TdmCounter m;
    m.setDBName(u"DEMO"_s);
    m.qryMain.setSQL(u"  SELECT * FROM $$COPTG A  \r\n  JOIN $$COPTH B ON 1=1  \r\n  WHERE 1=1  "_s);
    m.qryCounter.setSQL(u" SELECT * FROM $$CMSMA "_s);
    m.Query2.setSQL(u" SELECT * FROM $$CMSMB "_s);
    m.TransSqlCommand(u"qrycounter"_s);
    EXPECT_EQ(m.qryCounter.sqlText(), u"SELECT * FROM DEMO..CMSMA"_s);
    EXPECT_EQ(m.Query2.sqlText(), u" SELECT * FROM $$CMSMB "_s);
    EXPECT_EQ(
        m.qryMain.sqlText(), u"  SELECT * FROM $$COPTG A  \r\n  JOIN $$COPTH B ON 1=1  \r\n  WHERE 1=1  "_s);

    m.TransSqlCommand(u"ALL"_s);
    // The text is handled line by line: a line with the macro is expanded and trimmed, while the
    // last line has no macro and keeps its blanks.
    EXPECT_EQ(
        m.qryMain.sqlText(), u"SELECT * FROM DEMO..COPTG A\r\nJOIN DEMO..COPTH B ON 1=1\r\n  WHERE 1=1  "_s);
    EXPECT_EQ(m.Query2.sqlText(), u"SELECT * FROM DEMO..CMSMB"_s);

    // With a blank database name $$ is simply dropped, so the tables are looked up in the
    // connection's own database.
    m.setDBName(u"  "_s);
    m.Query3.setSQL(u"SELECT * FROM $$A, $$B "_s);
    m.TransSqlCommand(u"Query3"_s);
    EXPECT_EQ(m.Query3.sqlText(), u"SELECT * FROM A, B"_s);
}

TEST(CounterModule, RunBatchSqlBindsByPositionAndKeepsValuesThroughTheMacro)
{
    CounterFixture f;
    TdmCounter m;
    ASSERT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    m.Connected(u"U1"_s, u"DEMO"_s);
    f.admin.execute(u"INSERT INTO T1 VALUES ('A', 'one')"_s);

    // The leading comment must not hide that this is a SELECT, which has to be opened to give
    // rows.
    m.qryOther.setSQL(u"/*X*/SELECT V FROM $$T1\r\nWHERE K=:K"_s);
    QVariant terms = QVariantList { u"A"_s, u"extra"_s };
    ASSERT_TRUE(m.RunBatchSQL(&m.qryOther, terms));
    ASSERT_TRUE(m.qryOther.active());
    EXPECT_EQ(m.qryOther.fieldByName(u"V"_s).asString(), u"one"_s);

    m.qryInsert.setSQL(u"INSERT INTO $$T1 (K, V) VALUES (:K, :V)"_s);
    QVariant tooFew = QVariantList { u"B"_s };
    EXPECT_FALSE(m.RunBatchSQL(&m.qryInsert, tooFew));
    EXPECT_EQ(f.boxTexts(), QStringList { u"注意 !! Sql 參數值傳不夠 ....."_s });
    QVariant row = QVariantList { u"B"_s, u"two"_s };
    EXPECT_TRUE(m.RunBatchSQL(&m.qryInsert, row));
    EXPECT_EQ(f.rows(u"SELECT K, V FROM T1 ORDER BY K"_s), (QStringList { u"A|one"_s, u"B|two"_s }));
}

TEST(CounterModule, SiteParametersAreReadAndStored)
{
    CounterFixture f;
    TdmCounter m;
    ASSERT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    m.Connected(u"U1"_s, u"DEMO"_s);
    // No row exists yet, so the default 5 is stored as well as returned, with FLAG 1 and the user
    // from Connected as CREATOR.
    EXPECT_EQ(m.DoGetCMSKB(u"_X"_s, u"5"_s, u"N"_s, u"Days"_s), u"5"_s);
    EXPECT_EQ(m.DoGetCMSKB(u"_X"_s, u"9"_s, u"N"_s, u"Days"_s), u"5"_s);
    EXPECT_EQ(f.rows(u"SELECT KB001, KB002, KB003, KB004, CREATOR, FLAG FROM CMSKB"_s),
        QStringList { u"_X|5|N|Days|U1|1"_s });
    // An update changes KB002 and sets FLAG to 2, but KB003 and KB004 keep N and Days.
    EXPECT_TRUE(m.DoSetCMSKB(u"_X"_s, u"7"_s, u"C"_s, u"Other"_s));
    // False means that there was no row to update, not that the call failed: the row is inserted.
    EXPECT_FALSE(m.DoSetCMSKB(u"_Y"_s, u"8"_s, u"C"_s, u"New"_s));
    EXPECT_EQ(f.rows(u"SELECT KB001, KB002, KB003, KB004, FLAG FROM CMSKB ORDER BY KB001"_s),
        (QStringList { u"_X|7|N|Days|2"_s, u"_Y|8|C|New|1"_s }));
}
