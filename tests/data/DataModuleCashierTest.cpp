// The cashier services: terminal settings, invoice numbers, forecasts, dates, bill kinds and discounts.
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"
#include "platform/Ini.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Fixture for loading and saving the terminal settings. They come from three places: section POS
// of the INI file, parameter rows in CMSKB, and the POSMA and POSMC rows found by terminal and
// store number. PosSet is reset both before and after each test, so values left by one test cannot
// pass for loaded ones in the next.
class PosSettings : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"POSMA"_s, u"POSMC"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The INI file lies under root, so the tests' own writes, PosSetSave and the helper ini()
        // all meet in one file that belongs to the test.
        glb.glb.IniFile = root.path() + u"/VAZEDADAZOV2.INI"_s;
        PosSet = TPos();
        // The two stores differ in every inserted column, so settings read from the wrong store
        // row show up in the comparison.
        dm->ADOConnection1.execute(u"INSERT INTO POSMA (POSID,KIND) VALUES ('01','K1')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO POSMC (MC001,MC002,MC005,MC006,CLERKCHANGE) VALUES "
                                   u"('S01','一店','A1','CU1','Y'),('S02','二店','A2','CU2','N')"_s);
    }
    void TearDown() override
    {
        PosSet = TPos();
        DataModuleFixture::TearDown();
    }

    QString ini(const QString &key)
    {
        return plat::ini::readString(Glb->IniFile, u"POS"_s, key, u"<none>"_s);
    }
    QString kb(const QString &key)
    {
        const Rows rows = dm->ADOConnection1.select(u"SELECT KB002,KB003,KB004 FROM CMSKB WHERE KB001=?"_s,
            { BoundValue { FieldType::String, 0, key } });
        // Without a row the result is "missing"; a row of three empty values would give "||", so
        // the two cases stay apart.
        if (rows.rows.isEmpty())
            return u"missing"_s;
        return rows.rows[0][0].toString() + u'|' + rows.rows[0][1].toString() + u'|'
            + rows.rows[0][2].toString();
    }
    QString loaded() const
    {
        // Ten settings become one string, with the two flags spelled as words, so one comparison
        // covers them and a failure shows them side by side.
        return QStringList { PosSet.PosID, PosSet.StoreNO, PosSet.PosKind, PosSet.StoreName, PosSet.AreaNO,
            PosSet.POSMC006, PosSet.TaxHead, QString::number(PosSet.lTaxCount),
            PosSet.isClerkChange ? u"clerk"_s : u"-"_s, PosSet.isBackOffice ? u"back"_s : u"front"_s }
            .join(u'|');
    }
};

} // namespace

TEST_F(PosSettings, LoadFromTheSiteParametersAndTheIniFile)
{
    plat::ini::writeString(Glb->IniFile, u"POS"_s, u"POSID"_s, u"01"_s);
    plat::ini::writeString(Glb->IniFile, u"POS"_s, u"TAXCOUNT"_s, u"12"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO CMSKB (KB001,KB002) VALUES ('_STORENO','S01'),('_isBackOffice','Y')"_s);
    // Both fields get values that differ from what is expected after the load, so the checks below
    // prove that PosSetLoad resets them.
    PosSet.isPrinterError = true;
    PosSet.iNoneCash = 5;
    // The result is not a success flag: it is false after this complete load and true for the
    // customer further down who gets no settings.
    EXPECT_FALSE(dm->PosSetLoad());
    // No TAXHEAD key was written to the INI file, so "**" is the value the load gives when the key
    // is absent.
    EXPECT_EQ(loaded(), u"01|S01|K1|一店|A1|CU1|**|12|clerk|back"_s);
    EXPECT_FALSE(PosSet.isPrinterError);
    EXPECT_EQ(PosSet.iNoneCash, 0);

    // Without its keys the store is registered with its default.
    dm->ADOConnection1.execute(u"DELETE FROM CMSKB"_s);
    // PosSet has to be emptied along with CMSKB, or the old store name would still be there. The
    // default store 001 has no POSMC row, which is why StoreName stays empty below.
    PosSet = TPos();
    dm->PosSetLoad();
    EXPECT_EQ(kb(u"_STORENO"_s), u"001|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"N|C| Y:是後台 N:前台"_s);
    EXPECT_EQ(PosSet.StoreName, QString());

    // One customer keeps no terminal settings.
    Glb->CustomID = u"VBQ"_s;
    // Starting from empty settings makes the empty StoreNO below show that the load filled nothing
    // in.
    PosSet = TPos();
    EXPECT_TRUE(dm->PosSetLoad());
    EXPECT_EQ(PosSet.StoreNO, QString());
}

TEST_F(PosSettings, JoinProgramsAskForStoreAndTerminalOnce)
{
    Glb->ExeFile = u"JOINPOS"_s;
    // One queued answer carries both values: the part before the comma becomes the store, the part
    // after it the terminal.
    messages->presetInputs({ u"S02,07"_s });
    dm->PosSetLoad();
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.caption, u"初始設定"_s);
    EXPECT_EQ(messages->recorded()[0].request.text, u"輸入門市代號,機台代號"_s);
    EXPECT_EQ(PosSet.StoreNO + u'|' + PosSet.PosID + u'|' + PosSet.StoreName, u"S02|07|二店"_s);
    EXPECT_EQ(ini(u"STORENO"_s) + u'|' + ini(u"POSID"_s), u"S02|07"_s);
    // A join program keeps its store in the INI file, so the load must not register _STORENO in
    // CMSKB as it does for other programs.
    EXPECT_EQ(kb(u"_STORENO"_s), u"missing"_s);

    messages->clear();
    // The first load stored both answers in the INI file, so the second finds them there and has
    // nothing to ask.
    dm->PosSetLoad();
    EXPECT_TRUE(messages->recorded().isEmpty());
}

TEST_F(PosSettings, SaveWritesWhereLoadReads)
{
    PosSet.PosID = u"03"_s;
    PosSet.StoreNO = u"S02"_s;
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 7;
    PosSet.isBackOffice = true;
    EXPECT_FALSE(dm->PosSetSave());
    EXPECT_EQ(
        ini(u"POSID"_s) + u'|' + ini(u"STORENO"_s) + u'|' + ini(u"TAXHEAD"_s) + u'|' + ini(u"TAXCOUNT"_s),
        u"03|<none>|AB|7"_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"S02|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"Y|C| Y:是後台 N:前台"_s);

    PosSet = TPos();
    dm->PosSetLoad();
    EXPECT_EQ(PosSet.PosID + u'|' + PosSet.StoreNO + u'|' + PosSet.StoreName, u"03|S02|二店"_s);
    EXPECT_TRUE(PosSet.isBackOffice);

    // The mixed case is deliberate input: "JoinPos" has to count as a join program just like
    // "JOINPOS" above. Only the store number moves to the INI file then; _STORENO keeps S02 from
    // the earlier save, while the back office flag still goes to CMSKB.
    Glb->ExeFile = u"JoinPos"_s;
    PosSet.StoreNO = u"S01"_s;
    PosSet.isBackOffice = false;
    dm->PosSetSave();
    EXPECT_EQ(ini(u"STORENO"_s), u"S01"_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"S02|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"N|C| Y:是後台 N:前台"_s);

    // An empty store or terminal number finds nothing, and both lookups report that with false.
    EXPECT_FALSE(dm->GetPOSMC(QString()));
    EXPECT_FALSE(dm->GetPOSMA(QString()));
}

namespace {

// Stores, their invoice ranges, bills and promotions.
class Cashier : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"POSMA"_s, u"POSMC"_s, u"POSTA"_s, u"POSTB"_s, u"CMSMR"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // These three tables are built from their schema scripts over a separate connection to
        // DEMO, not through companyTables(). The base SetUp has to run first.
        plat::db::Connection company(connectionString(u"DEMO"_s));
        for (const QString &table : { u"POSMD"_s, u"POSME"_s, u"POSMQ"_s })
            qntest::runScript(company, u"schema/company/"_s + table + u".SQL"_s);
        // MC029 holds the business number that range() uses by default, so such ranges belong to
        // this store. MC042 is the weekday that getPOSMC042 is tested with.
        exec(u"INSERT INTO POSMC (MC001,MC002,MC029,MC042) VALUES ('S01','一店','12345678','3')"_s);
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A store range: track, first and last number, warning threshold, usage order, business number.
    void range(const QString &track, int first, int last, int threshold, int order,
        const QString &business = u"12345678"_s, const QString &used = QString())
    {
        // Store, second key and period are the ones draw() asks for, so a test varies only track,
        // numbers, threshold, order and business number. Numbers are padded to eight digits: 100
        // is stored as 00000100. MD009 is the last number used, and empty means that none was
        // drawn yet.
        exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD010,MD011,MD012) "
             u"VALUES ('S01','07','202401','0001','202402','"_s
            + track + u"','"_s + plat::formatZeroPad(first, 8) + u"','"_s + plat::formatZeroPad(last, 8)
            + u"','"_s + used + u"',"_s + QString::number(threshold) + u","_s + QString::number(order)
            + u",'"_s + business + u"')"_s);
    }

    void bill(const QString &posNo, const QString &taxNo, const QString &date = u"20240110"_s,
        const QString &cancel = u"N"_s)
    {
        exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,INVKIND,CANCEL) VALUES ('S01','"_s + posNo
            + u"','"_s + date + u"','"_s + taxNo + u"','4','"_s + cancel + u"')"_s);
    }

    // Joins the number with the business number that GetPOSMD hands back through md012. A failed
    // draw gives an empty string whatever md012 holds, so tests can compare it with QString().
    QString draw()
    {
        QString md012;
        const QString number = dm->GetPOSMD(u"S01"_s, u"07"_s, u"202401"_s, md012);
        return number.isEmpty() ? QString() : number + u'|' + md012;
    }
};

} // namespace

TEST_F(Cashier, InvoiceNumbersFollowTheRangesAndTheBills)
{
    range(u"AC"_s, 0, 99, 20, 1);
    // Its order 0 comes before the other two, so it would be drawn from first if the business
    // number were not compared.
    range(u"ZZ"_s, 0, 99, 20, 0, u"99999999"_s); // another business number: never used
    range(u"AD"_s, 100, 199, 20, 2);
    // The rows run in sequence on the same ranges, so each depends on the ones before it. With the
    // cursor at 1, a bill carrying 10 makes the next draw 11. After the bill with 48 the draw
    // gives 49 and leaves 50 to 99, which is 50 numbers, so the warning appears although the range
    // asks for it at 20.
    struct Case {
        QString bill; // a bill written before the draw
        QString number, message;
    } cases[] = {
        { {}, u"AC00000000|12345678"_s, {} },
        { {}, u"AC00000001|12345678"_s, {} },
        { u"AC00000010"_s, u"AC00000011|12345678"_s, {} },
        { u"AC00000048"_s, u"AC00000049|12345678"_s,
            u"收銀員注意: 發票剩 50 張. "_s }, // threshold at least 50
        { u"AC00000099"_s, u"AD00000100|12345678"_s, {} }, // range used up on a bill: next range
        { u"AD00000199"_s, {}, u"電子發票號碼配號已用完.先不開發票!"_s },
    };
    int n = 0;
    for (const Case &c : cases) {
        // Messages pile up over the loop; remembering the count lets each row be compared with its
        // own messages only.
        const qsizetype before = texts().size();
        if (!c.bill.isEmpty())
            bill(u"B"_s + QString::number(++n), c.bill);
        EXPECT_EQ(draw(), c.number) << "GetPOSMD(after bill " << c.bill.toStdString() << ")";
        EXPECT_EQ(texts().mid(before).join(u'/'), c.message)
            << "GetPOSMD(after bill " << c.bill.toStdString() << ")";
    }
    const Rows rows = dm->ADOConnection1.select(u"SELECT MD006,MD009 FROM POSMD ORDER BY MD006"_s, {});
    QStringList cursors;
    for (const auto &row : rows.rows)
        cursors.append(row[0].toString() + u'=' + row[1].toString());
    // AC 99 and AD 199 were never drawn, only written on bills, so these values show that the
    // stored cursor is moved up to the bills. ZZ was left untouched.
    EXPECT_EQ(cursors.join(u' '), u"AC=00000099 AD=00000199 ZZ="_s);
}

TEST_F(Cashier, CancelledBillsAndANumberBeyondTheRange)
{
    range(u"AC"_s, 0, 5, 0, 1);
    bill(u"B1"_s, u"AC00000003"_s, u"20240110"_s, u"Y"_s); // cancelled: not followed
    EXPECT_EQ(draw(), u"AC00000000|12345678"_s);
    // This bill does count: 4 is taken, 5 is the last number of the range, and the draw after that
    // finds nothing.
    bill(u"B2"_s, u"AC00000004"_s);
    EXPECT_EQ(draw(), u"AC00000005|12345678"_s);
    EXPECT_EQ(draw(), QString());
    EXPECT_EQ(texts().last(), u"電子發票號碼配號已用完.先不開發票!"_s);
    // A range whose first number lies beyond its last.
    exec(u"UPDATE POSMD SET MD007='00000009',MD009=''"_s);
    // With MD009 empty the draw starts at the first number, 9, which is beyond the last, 5. That
    // gives a message of its own, different from the one for a range that is used up.
    EXPECT_EQ(draw(), QString());
    EXPECT_EQ(texts().last(), u"發票號碼超過配號最大號碼.先不產生."_s);
}

namespace {

// Draws invoice numbers in a second process (see the test below).
const char *const cashierFolderVar = "QN_CASHIER_FOLDER";

} // namespace

// Starts this same executable again as a second terminal on the same data folder. The files
// "ready" and "go" line the two processes up so that their draws overlap; the numbers of both are
// then put together and checked for repeats.
TEST_F(Cashier, TwoTerminalsNeverDrawTheSameNumber)
{
    // The two processes draw 240 numbers. AC holds 80 and AD 300, so the numbers suffice and the
    // change from AC to AD happens while both are drawing.
    range(u"AC"_s, 0, 79, 0, 1);
    range(u"AD"_s, 0, 299, 0, 2);
    const int count = 120;
    const QString folder = root.path() + u'/';
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(cashierFolderVar), root.path());
    env.insert(u"QN_CASHIER_COUNT"_s, QString::number(count));
    child.setProcessEnvironment(env);
    // Error output of the child goes straight to this process, while its standard output is kept
    // for the failure text below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child test is disabled so that an ordinary run passes over it, which is why it takes
    // both the filter and the switch for disabled tests to start it.
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=CashierChild.DISABLED_DrawNumbers"_s, u"--gtest_also_run_disabled_tests"_s });
    ASSERT_TRUE(child.waitForStarted());
    // Without this wait the loop below could be finished before the child has opened its database,
    // and nothing would be contended.
    ASSERT_TRUE(qntest::waitForFile(folder + u"ready"_s, 30000));
    qntest::touchFile(folder + u"go"_s);
    QStringList mine;
    for (int i = 0; i < count; ++i)
        mine.append(draw());
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    QFile file(folder + u"child.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList theirs = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(theirs.size(), count);
    // A set keeps equal strings once, so 240 entries mean that no number came up twice, neither
    // within one process nor between the two.
    QSet<QString> all(mine.begin(), mine.end());
    all.unite(QSet<QString>(theirs.begin(), theirs.end()));
    all.remove(QString());
    EXPECT_EQ(all.size(), 2 * count);
    // The last number of AC and the first of AD must both have been drawn, so the change of range
    // skips nothing at either end.
    EXPECT_TRUE(all.contains(u"AC00000079|12345678"_s));
    EXPECT_TRUE(all.contains(u"AD00000000|12345678"_s));
}

// The second terminal of the test above.
TEST(CashierChild, DISABLED_DrawNumbers)
{
    const QString root = qEnvironmentVariable(cashierFolderVar);
    // The variable is set by the parent test; without it there is no folder to work in, so a run
    // on its own stops here.
    ASSERT_FALSE(root.isEmpty());
    const QString folder = root + u'/';
    const int count = qEnvironmentVariableIntValue("QN_CASHIER_COUNT");
    {
        // The inner block ends the life of the data module and closes child.txt before
        // FreeModiCounter runs, and so before the process exits and the parent reads the file.
        qntest::ChildDataModule child(root);
        TdmMIS &dm = child.dm;
        ASSERT_EQ(dm.DBName, u"DEMO"_s);
        QFile out(folder + u"child.txt"_s);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Signalled only once the database and the output file are open, so that drawing can begin
        // as soon as "go" appears.
        qntest::touchFile(folder + u"ready"_s);
        ASSERT_TRUE(qntest::waitForFile(folder + u"go"_s, 30000));
        for (int i = 0; i < count; ++i) {
            QString md012;
            const QString number = dm.GetPOSMD(u"S01"_s, u"07"_s, u"202401"_s, md012);
            out.write((number + u'|' + md012 + u'\n').toUtf8());
        }
    }
    FreeModiCounter();
}

TEST_F(Cashier, AllocationForecast)
{
    range(u"AC"_s, 0, 99, 0, 1);
    range(u"AD"_s, 0, 99, 0, 2);
    // The six numbers are allocated, used, left, bills a day, expected need and shortage. Two
    // ranges of 100 give 200, and without bills there is nothing to project. The March date below
    // lies outside the period 202401 to 202402, so nothing is found.
    EXPECT_EQ(dm->CheckPOSMD(u"20240115"_s, u"S01"_s, u"07"_s, 1.0), (QList<int> { 200, 0, 200, 0, 0, 0 }));
    EXPECT_EQ(dm->CheckPOSMD(u"20240315"_s, u"S01"_s, u"07"_s, 1.0), (QList<int> { 0, 0, 0, 0, 0, 0 }));
    // 30 bills over 10 days: 3 a day, 60 days to the end of February.
    for (int i = 0; i < 30; ++i)
        bill(u"B"_s + QString::number(i), u"AC"_s + plat::formatZeroPad(i, 8),
            u"202401"_s + plat::formatZeroPad(1 + i % 10, 2));
    EXPECT_EQ(
        dm->CheckPOSMD(u"20240115"_s, u"S01"_s, u"07"_s, 1.0), (QList<int> { 200, 30, 170, 3, 180, 0 }));
    // The factor scales the need: 3 a day for 60 days is 180, times 1.5 is 270. The shortage of 70
    // is 270 less the whole allocation of 200, not less the 170 left; above, 180 is below 200 and
    // gives 0.
    EXPECT_EQ(
        dm->CheckPOSMD(u"20240115"_s, u"S01"_s, u"07"_s, 1.5), (QList<int> { 200, 30, 170, 3, 270, 70 }));
}

TEST_F(Cashier, ReplenishmentDates)
{
    // The list holds weekdays counted from Monday as 1. The result is the nearest listed day,
    // today included, and the order in the list does not matter. An empty list gives an empty
    // date.
    struct Case {
        QString today, list, expected;
    } cases[] = {
        { u"20240103"_s, u"2,5"_s, u"20240105"_s }, // Wednesday: Friday
        { u"20240106"_s, u"2,5"_s, u"20240109"_s }, // Saturday: next Tuesday
        { u"20240105"_s, u"5,2"_s, u"20240105"_s }, // on the day itself
        { u"20240103"_s, u""_s, u""_s },
    };
    for (const Case &c : cases) {
        // CalcPOSMC028 takes no date and goes by the current day, so the clock is set anew for
        // each case.
        plat::ScopedFixedClock clock(QDateTime(QDate::fromString(c.today, u"yyyyMMdd"_s), QTime(10, 0)));
        EXPECT_EQ(dm->CalcPOSMC028(c.list), c.expected) << "CalcPOSMC028(" << c.list.toStdString() << ")";
    }
    // Here the day itself does not count: from a Wednesday the result is the Wednesday a week
    // later, while from Monday the 1st it is the 3rd.
    EXPECT_EQ(dm->getPOSMC042(u"S01"_s, u"20240103"_s), u"20240110"_s); // Wednesday on weekday 3
    EXPECT_EQ(dm->getPOSMC042(u"S01"_s, u"20240101"_s), u"20240103"_s);
}

TEST_F(Cashier, BillKinds)
{
    // RET_NEW decides first, whatever the other two hold. Only then does RET_GOOD count, and
    // POSNO_O splits it into two kinds. An original bill number alone gives no kind.
    struct Case {
        QString retNew, retGood, posNoO, expected;
    } cases[] = {
        { u"Y"_s, u"Y"_s, u"P1"_s, u"退貨重開"_s },
        { u"Y"_s, u"N"_s, u""_s, u"退貨重開"_s },
        { u"N"_s, u"Y"_s, u"P1"_s, u"沖帳退貨"_s },
        { u"N"_s, u"Y"_s, u""_s, u"被退貨過"_s },
        { u"N"_s, u"N"_s, u"P1"_s, u""_s },
    };
    for (const Case &c : cases) {
        // Selecting bare parameters yields a one-row result with the field names PosBillKind looks
        // at, without any bill table.
        ASSERT_TRUE(dm->JustDoSQL(&dm->Query1, u"SELECT :A AS RET_NEW,:B AS RET_GOOD,:C AS POSNO_O"_s,
            QVariantList { c.retNew, c.retGood, c.posNoO }, 0, false, false));
        EXPECT_EQ(dm->PosBillKind(&dm->Query1), c.expected)
            << "PosBillKind(" << QString(c.retNew + c.retGood + c.posNoO).toStdString() << ")";
    }
    // RET_GOOD alone would match a kind, but with the other two fields absent from the result the
    // answer is empty.
    ASSERT_TRUE(dm->JustDoSQL(&dm->Query1, u"SELECT 'Y' AS RET_GOOD"_s, QVariant(), 0, false, false));
    EXPECT_EQ(dm->PosBillKind(&dm->Query1), QString());
}

TEST_F(Cashier, BundleDiscountsSpreadOverTheLines)
{
    exec(u"INSERT INTO POSME (MERCHTYPE,KIND,DISCOUNT,ALLUSE) VALUES ('P1','A',0,'N'),('P2','I',0.9,'N')"_s);
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,MERCHTYPE,MERCHTYPEI,BOUDLENO,TB201,PRICE,QTY,TOTAL) VALUES "
         u"('S01','B1','0001','P1','','','N',150,2,300),"
         u"('S01','B1','0002','X','P1','','N',100,1,100),"
         u"('S01','B1','0003','X','','','N',40,1,40),"
         u"('S01','B1','0004','P2','','','N',50,3,150),"
         u"('S01','B1','0005','','','P1','Y',0,1,-100),"
         u"('S01','B1','0006','','','P2','Y',0,1,-15),"
         u"('S01','B2','0001','P1','','','N',10,1,10)"_s);
    EXPECT_TRUE(dm->DoPOSTBDiscount(u"S01"_s, u"B1"_s));
    const Rows rows = dm->ADOConnection1.select(
        u"SELECT POSNO,ITEM,DISTOTAL,DISCOUNT FROM POSTB WHERE TB201<>'Y' ORDER BY POSNO,ITEM"_s, {});
    QStringList lines;
    for (const auto &row : rows.rows)
        lines.append(row[0].toString() + u'/' + row[1].toString() + u'=' + plat::floatToStr(row[2].toDouble())
            + u'@' + plat::floatToStr(row[3].toDouble()));
    EXPECT_EQ(
        lines.join(u' '), u"B1/0001=225@112.5 B1/0002=75@75 B1/0003=40@40 B1/0004=135@45 B2/0001=0@0"_s);
}

TEST_F(Cashier, PromotionItemRowsWithoutTheirPromotionAreRemoved)
{
    exec(u"INSERT INTO POSME (MERCHTYPE,KIND) VALUES ('P1','A')"_s);
    // MQ003 names the promotion. P1 exists in POSME and GONE does not, so exactly one of the two
    // rows may stay.
    exec(u"INSERT INTO POSMQ (MQ001,MQ002,MQ003) VALUES ('I1','0001','P1'),('I2','0001','GONE')"_s);
    dm->checkPOSMQ();
    const Rows rows = dm->ADOConnection1.select(u"SELECT MQ003 FROM POSMQ"_s, {});
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toString(), u"P1"_s);
}
