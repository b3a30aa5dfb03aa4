/*
 * Checks a counter that answers two MODI kinds, moves its data connection between company
 * databases and stamps audit fields on datasets. Four of the five tests build a Modi, which opens
 * a TMCounter on the SYS database; the first gets its counter from CreateModiCounter instead. A
 * call carries a context of company, database and user, and naming another database makes the
 * counter reconnect and reload its system parameters. The counter keeps user, database name and
 * parameters between calls, so the order of calls inside a test matters.
 */
#include "counters/ModiCounter.h"

#include "counters/CounterFixture.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using qntest::CounterFixture;

namespace {

struct Modi : CounterFixture {
    Modi() { m.Connected(server.connectionString(u"SYS"_s), u"SYS"_s); }
    QVariant call(const QString &kind, const QString &database, const QString &user = u"U1"_s)
    {
        QVariant para = QVariantList { u"1"_s };
        QVariant data = QVariantList { u"C01"_s, database, user };
        return m.myCounter(kind, para, data);
    }
    // Declared before m, so it is constructed before the counter and destroyed after it.
    qntest::TestCounterHost host;
    TMCounter m;
};

} // namespace

TEST(ModiCounter, AnswersItsTwoKindsAndRefusesTheRest)
{
    CounterFixture f;
    TMCounter *m = CreateModiCounter(f.server.connectionString(u"SYS"_s), u"SYS"_s, true);
    // Runs on leaving the test, also when a call throws, and before f and its server go away.
    const auto release = qScopeGuard([] { FreeModiCounter(); });
    EXPECT_EQ(m->SysDBName, u"SYS"_s);
    EXPECT_TRUE(m->isUnicode);
    EXPECT_TRUE(m->FIsReBuildSQL);
    EXPECT_EQ(m->SysConnection.currentDatabase(), u"SYS"_s);

    const struct {
        QString kind;
        QVariant expected;
    } cases[] = {
        { u"MODI_GENE_AMSXF"_s, QVariant() },
        { u"modi_gene_amsxf"_s, QVariant() },
        { u"MODI_GENE_ALL_AMSXF"_s, QVariant() },
        { u"MODI_other"_s, u"ModiCounter kind 找不到:MODI_other"_s },
        { u"MODI_GENE_AMSXF "_s, u"ModiCounter kind 找不到:MODI_GENE_AMSXF "_s },
    };
    // Kinds match in either case, but a trailing blank makes an unknown kind, and the refusal
    // repeats the kind as it was passed.
    for (const auto &c : cases) {
        QVariant para = QVariantList {};
        QVariant data = QVariantList { u"C01"_s, u"DEMO"_s, u"U7"_s };
        EXPECT_EQ(m->GetModiCounter(c.kind, para, data), c.expected)
            << "GetModiCounter(" << c.kind.toStdString() << ")";
    }
    EXPECT_EQ(m->UserID(), u"U7"_s);

    // The user is element 2: a shorter context fails.
    QVariant para = QVariantList {};
    QVariant shortData = QVariantList { u"C01"_s, u"DEMO"_s };
    EXPECT_THROW(m->GetModiCounter(u"MODI_GENE_AMSXF"_s, para, shortData), plat::Error);
}

TEST(ModiCounter, MyCounterReconnectsWhenTheDatabaseChanges)
{
    Modi f;
    EXPECT_EQ(f.call(u"MODI_GENE_AMSXF"_s, u"DEMO"_s), QVariant());
    EXPECT_EQ(f.m.DBName(), u"DEMO"_s);
    EXPECT_EQ(f.m.dbCounter.currentDatabase(), u"DEMO"_s);
    EXPECT_EQ(f.m.FSystemValue, (QStringList { u"SYS001=1"_s, u"SYS003=NTD"_s }));
    EXPECT_EQ(f.m.SQLSelect, u" use [DEMO]"_s);

    // The same database: no reconnection, so the parameters are not reloaded.
    f.admin.execute(u"UPDATE CMSMA SET MA003 = 'JPY'"_s);
    EXPECT_EQ(f.call(u"MODI_X"_s, u"DEMO"_s, u"U2"_s), QVariant(u"ModiCounter kind 找不到:MODI_X"_s));
    EXPECT_EQ(f.m.FSystemValue, (QStringList { u"SYS001=1"_s, u"SYS003=NTD"_s }));
    // A refused kind still stores the user of its call.
    EXPECT_EQ(f.m.UserID(), u"U2"_s);

    // Another database forces the reload: SYS001 goes from 1 to 2 and SYS003 from NTD to USD.
    f.call(u"MODI_GENE_AMSXF"_s, u"DEMO2"_s);
    EXPECT_EQ(f.m.dbCounter.currentDatabase(), u"DEMO2"_s);
    EXPECT_EQ(f.m.FSystemValue, (QStringList { u"SYS001=2"_s, u"SYS003=USD"_s }));
    EXPECT_TRUE(f.boxes->recorded().isEmpty());
}

TEST(ModiCounter, AFailedProbeShowsAMessageAndKeepsTheDatabaseName)
{
    Modi f;
    // Gives DBName a value first, so that the failed switch below has something to keep.
    f.m.ReConnect(u"U1"_s, u"DEMO"_s);
    EXPECT_TRUE(f.m.ReConnect(u"U1"_s, u"SYS"_s)); // no CMSML there
    EXPECT_EQ(f.boxTexts(), QStringList { u"ModiCounter:主資料庫連結失敗."_s });
    EXPECT_EQ(f.m.DBName(), u"DEMO"_s);
    // The connection has already moved to SYS although DBName still says DEMO.
    EXPECT_EQ(f.m.dbCounter.currentDatabase(), u"SYS"_s);

    // Without the data module the switch cannot run.
    SetCounterHost(nullptr);
    EXPECT_THROW(f.m.ReConnect(u"U1"_s, u"DEMO"_s), plat::Error);
}

TEST(ModiCounter, CommonParametersFailureGoesToTheDataModulesLog)
{
    Modi f;
    f.admin.execute(u"DROP TABLE DEMO2..CMSMA"_s);
    f.m.ReConnect(u"U1"_s, u"DEMO2"_s);
    // Stops the test here on a wrong count, since the next check indexes element 0.
    ASSERT_EQ(f.host.logged.size(), 1);
    EXPECT_TRUE(f.host.logged[0].startsWith(u"ModiCounters|取得公用參數值有問題--"_s))
        << f.host.logged[0].toStdString();
}

TEST(ModiCounter, DefaultManagerFieldStampsInsertsAndEdits)
{
    Modi f;
    // Set by hand because no call with a context runs in this test.
    f.m.FUserID = u"U1"_s;
    f.m.FCompanyID = u"C01"_s;
    TDataSet ds;
    for (const QString &name : { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s, u"MODIFIER"_s,
             u"MODI_DATE"_s, u"CREATE_TIME"_s, u"CREATE_AP"_s, u"CREATE_PRID"_s, u"MODI_TIME"_s, u"MODI_AP"_s,
             u"MODI_PRID"_s })
        ds.addField(name, plat::db::FieldType::String, 20);
    ds.addField(u"FLAG"_s, plat::db::FieldType::Integer);
    ds.createDataSet();
    ds.append();
    f.m.DefaultManagerField(&ds, u"COPI06"_s);
    const QString inserted
        = ds.fieldValues(u"FLAG;CREATOR;COMPANY;CREATE_DATE;CREATE_TIME;CREATE_AP;CREATE_PRID;"
                         u"MODIFIER;MODI_DATE"_s)
              .toStringList()
              .join(u'|');
    // An insert starts FLAG at 1 and fills both CREATOR and MODIFIER, while MODI_DATE stays empty.
    EXPECT_EQ(inserted, u"1|U1|C01|20250307|09:30:15|PC1|COPI06|U1|"_s);
    ds.post();

    // An edit gives (FLAG + 1) mod 999: 1 becomes 2, 998 becomes 0, and 999 becomes 1000 mod 999 =
    // 1.
    const struct {
        int flag, expected;
    } cases[] = { { 1, 2 }, { 998, 0 }, { 999, 1 } };
    for (const auto &c : cases) {
        ds.edit();
        ds.fieldByName(u"FLAG"_s).setAsInteger(c.flag);
        f.m.DefaultManagerField(&ds, u"COPI08"_s);
        EXPECT_EQ(ds.fieldByName(u"FLAG"_s).asInteger(), c.expected)
            << "DefaultManagerField(FLAG " << c.flag << ")";
        ds.post();
    }
    EXPECT_EQ(ds.fieldByName(u"MODI_PRID"_s).asString(), u"COPI08"_s);
    // The edits passed COPI08, yet the creating program from the insert must survive them.
    EXPECT_EQ(ds.fieldByName(u"CREATE_PRID"_s).asString(), u"COPI06"_s);

    // A dataset without audit fields is left alone.
    TDataSet plain;
    plain.addField(u"A"_s, plat::db::FieldType::String, 5);
    plain.createDataSet();
    plain.append();
    plain.fieldByName(u"A"_s).setAsString(u"x"_s);
    f.m.DefaultManagerField(&plain, u"P"_s);
    EXPECT_EQ(plain.fieldByName(u"A"_s).asString(), u"x"_s);
}
