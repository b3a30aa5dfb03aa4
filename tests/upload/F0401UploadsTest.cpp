// The F0401 platform storage issue of sales slips (TAXPB140) and of cashier
// bills (TAXPB141) over the slips and bills of the C0401 uploads, with the
// cases of their own.
#include "mig/MigFixture.h"

#include "upload/TAXPB140Job.h"
#include "upload/TAXPB142Job.h"
#include "upload/TAXPB88Job.h"

#include <QDir>
#include <QScopeGuard>

using namespace qntest;

namespace {

// The slips of the consumer uploads only (AC), not those of the business sends (AB).
const QString kSlips = kJanuaryDates + u"||sp04=AC00000000,AC00000099"_s;

class F0401UploadsTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        grant({ u"TAXPB140"_s, u"TAXPB141"_s, u"TAXPB142"_s });
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
        loadFixture(u"tests/upload/F0401Sales.SQL"_s);
        loadCashierBills();
        loadFixture(u"tests/upload/F0401Bills.SQL"_s);
    }
    QStringList staged() { return column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s); }
    static QStringList numbers(const QString &prefix, std::initializer_list<int> list)
    {
        QStringList result;
        for (int n : list)
            result << prefix + QString::number(n).rightJustified(8, u'0');
        return result;
    }
    static QStringList fileNames(const QString &prefix, std::initializer_list<int> list)
    {
        QStringList names;
        for (const QString &number : numbers(prefix, list))
            names << u"F0401-"_s + number + u"-202401.XML"_s;
        return names;
    }
};

TEST_F(F0401UploadsTest, SlipInvoicesAreStagedMarkedAndWritten)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto job = run<TAXPB140Job>(kSlips);
    const QString result = job->resultText();
    const QStringList names = fileNames(u"AC"_s, { 1, 2, 3, 5, 7, 8, 9, 10 });
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    for (int n : { 0, 1, 2, 4 })
        expectGolden(outDir + u'/' + names[n]);

    // Unprinted without a carrier: listed, staged all the same. Two live slips: refused.
    EXPECT_TRUE(result.contains(u"發票號碼 AC00000002未列印且載具空白.(仍有產生turnkey 避免漏掉處理)"_s))
        << result.toStdString();
    EXPECT_TRUE(result.contains(u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:AC00000006"_s));
    EXPECT_EQ(result.count(u"發票號碼:AC00000010 銷貨單:"_s), 1);

    // Buyers, tax types, customs, the total from the last row rather than the lines.
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC007,LEN(WC022),WC023,WC024,WC031,WC035,WC036,WC060,WC061,WC062,"
                     u"WC063,WC064,WC091 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AC00000001|0000000000|1|10|||0|0||315|0|0|0|315|"_s,
            u"AC00000002|22099131|1|9|台北市大安區1號|陳五|0|0||300|0|0|15|315|"_s,
            u"AC00000003|0000000000|2|4|||0|30|USD|0|0|3000|0|3000|1"_s,
            u"AC00000005|0000000000|1|3|||0|0||210|0|0|0|210|"_s,
            u"AC00000007|22099131|1|60| 發票地址|陳五|0|0||100|0|0|5|105|"_s,
            u"AC00000008|0000000000|2|4|||0|30|USD|0|0|500|0|500|1"_s,
            u"AC00000009|0000000000|4|3|||0|0||80|0|0|0|80|"_s,
            u"AC00000010|0000000000|1|3|||0|0||210|0|0|0|210|"_s }));
    EXPECT_EQ(column(u"SELECT WC022 FROM TAXWC WHERE WC001 IN ('AC00000001','AC00000002') ORDER BY WC001"_s),
        (QStringList { u"一二三四五六七八九十"_s, u"零售客股份有限公司"_s }));
    // Consumers' lines tax included, a buyer's before tax; four-digit sequences; the quantity rules.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD008,WD009,WD010,WD012,WD014 FROM TAXWD WHERE WD001 IN "
                     u"('AC00000001','AC00000002','AC00000007','AC00000010') ORDER BY WD001,WD004"_s),
        (QStringList { u"AC00000001|0001|2|52.5|105|包|0"_s, u"AC00000001|0002|4|52.5|210|盒|0"_s,
            u"AC00000002|0001|2|50|100|包|5"_s, u"AC00000002|0002|4|50|200|盒|10"_s,
            u"AC00000007|0001|3|33.333|100|個|5"_s, u"AC00000007|0002|0|0|0||0"_s,
            u"AC00000010|0001|2|105|210|包|0"_s, u"AC00000010|0002|1|0|0|盒|0"_s }));

    // Marks: every confirmed slip of the invoice; annulled "y" becomes "Y"; refused and voided ones
    // untouched.
    EXPECT_EQ(column(u"SELECT TG002,TG259,TG272 FROM COPTG WHERE TG014 LIKE 'AC%' ORDER BY TG002"_s),
        (QStringList { u"20240115001|Y|N"_s, u"20240116001|Y|N"_s, u"20240117001|Y|N"_s, u"20240118001|N|"_s,
            u"20240119001|Y|Y"_s, u"20240120001|N|"_s, u"20240120002|N|"_s, u"20240121001|Y|N"_s,
            u"20240122001|Y|N"_s, u"20240123001|Y|N"_s, u"20240124001|Y|N"_s, u"20240124002|Y|N"_s,
            u"20240125001|N|"_s }));
}

TEST_F(F0401UploadsTest, TheVoidChoicesPickTheSlips)
{
    const struct {
        QString options;
        QStringList numbers;
    } cases[] = {
        { u"chkTG263=Y"_s, { u"AC00000011"_s } },
        { u"chkTG272=Y"_s, numbers(u"AC"_s, { 1, 2, 3, 5, 7, 8, 9, 10, 11 }) },
        { u"sp04=AC00000007,AC00000009"_s, numbers(u"AC"_s, { 7, 8, 9 }) },
        { u"sp02=9999"_s, {} },
    };
    for (const auto &c : cases) {
        auto job = run<TAXPB140Job>(c.options + u"||"_s + kSlips); // the case's own option first
        EXPECT_EQ(staged(), c.numbers) << c.options.toStdString() << "\n" << job->resultText().toStdString();
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N',TG272='' WHERE TG002<>'20240119001'"_s);
    }
}

TEST_F(F0401UploadsTest, TwoSlipsOfOneInvoiceAlternateByLineSequence)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto job = run<TAXPB140Job>(kSlips + u"||chkTG272=Y||sp03=AC00000010"_s);
    const QString result = job->resultText();
    EXPECT_EQ(files(outDir), QStringList { u"F0401-AC00000010-202401.XML"_s }) << result.toStdString();
    expectGolden(outDir + u"/F0401-AC00000010-202401.XML"_s);
    EXPECT_TRUE(result.contains(u"發票號碼:AC00000010 銷貨單:2302-20240124001\n"
                                u"發票號碼:AC00000010 銷貨單:2302-20240124002\n"
                                u"發票號碼:AC00000010 銷貨單:2302-20240124001\n"_s))
        << result.toStdString();
    EXPECT_EQ(column(u"SELECT WD004,WD007,WD018 FROM TAXWD ORDER BY WD004"_s),
        (QStringList {
            u"0001|咖啡豆|20240124001"_s, u"0002|馬克杯|20240124002"_s, u"0003|濾紙|20240124001"_s }));
    // The total charged on both slips (210.42 + 105.42), rounded once; the lines keep their own sum.
    EXPECT_EQ(column(u"SELECT WC060,WC064 FROM TAXWC"_s), QStringList { u"315|316"_s });
}

// An invoice whose amounts have decimals is uploaded in 4.1 as the 3.1 file, the
// voucher and the proof carry it: the charged total rounded once (halves away from
// zero), the tax whole on its own, the sales what is left (30.75 + 1.54 give 30 + 2
// = 32, not 31 + 2; a consumer's 10.5 + 0.5 gives 11 with no tax, not 12); every
// file validates against the official schemas.
TEST_F(F0401UploadsTest, AmountsWithDecimalsAddUpAsWholeNumbers)
{
    struct Case {
        const char *amount, *tax, *sales, *taxes, *total;
        bool consumer = false; // no buyer: the tax within the sales amount
    } cases[] = {
        { "95.23", "4.76", "95", "5", "100" },
        { "10.5", "0.5", "10", "1", "11" },
        { "400.5", "20.5", "400", "21", "421" },
        { "30.75", "1.54", "30", "2", "32" },
        { "95.67", "4.78", "95", "5", "100" },
        // A consumer's invoice carries its charged total rounded once, as its voucher does.
        { "10.5", "0.5", "11", "0", "11", true },
        { "95.5", "4.5", "100", "0", "100", true },
        { "95.23", "4.76", "100", "0", "100", true },
    };
    const QString file = outDir + u"/F0401-AC00000007-202401.XML"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.consumer ? " consumer" : ""));
        const QString amount = QString::fromLatin1(c.amount), tax = QString::fromLatin1(c.tax);
        // The business buyer's slip of AC00000007, its one line at the case's amounts.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N',TG045="_s + amount + u",TG046="_s + tax
            + (c.consumer ? u",TG015='',TG007='王小明'"_s : QString()) + u" WHERE TG014='AC00000007'"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTH SET TH035="_s + amount + u",TH037="_s + amount
            + u",TH038="_s + tax + u" WHERE TH002='20240121001' AND TH003='0001'"_s);
        QFile::remove(file);
        auto job = run<TAXPB140Job>(kSlips + u"||sp03=AC00000007"_s);
        ASSERT_TRUE(QFile::exists(file)) << job->resultText().toStdString();
        const QByteArray xml = bytes(file);
        const QList<QByteArray> elements { QByteArray("<SalesAmount>") + c.sales + "</SalesAmount>",
            QByteArray("<TaxAmount>") + c.taxes + "</TaxAmount>",
            QByteArray("<TotalAmount>") + c.total + "</TotalAmount>",
            "<FreeTaxSalesAmount>0</FreeTaxSalesAmount>" };
        for (const QByteArray &element : elements)
            EXPECT_TRUE(xml.contains(element)) << element.toStdString() << "\n" << xml.toStdString();
        expectValid({ file });
    }
}

// A line without an item name on AC00000007 (a business buyer's slip of 100 + 5
// whose second line "運費" has no amount): priced, it refuses the invoice with
// its reason in F0401 as in the 3.1 A0401 upload (nothing staged, marked or
// written); without an amount it is left out and the header carries the slip's
// amounts. Every written file validates against the platform's schemas.
TEST_F(F0401UploadsTest, ANamelessLineIsRefusedWhenPricedAndLeftOutWhenNot)
{
    const struct {
        const char *name;
        QString first, second; // the two lines' columns
        bool a0401 = false;
        bool refused = true;
    } cases[] = {
        { "priced, the header would say 67 + 3", u"TH035=67,TH037=67,TH038=3"_s,
            u"TH005='',TH008=1,TH035=33,TH037=33,TH038=2"_s },
        { "blanks for a name", u"TH035=67,TH037=67,TH038=3"_s,
            u"TH005='  ',TH008=1,TH035=33,TH037=33,TH038=2"_s },
        { "its tax only", u"TH038=0"_s, u"TH005='',TH038=5"_s },
        { "the A0401 upload", u"TH035=67,TH037=67,TH038=3"_s, u"TH005='',TH008=1,TH035=33,TH037=33,TH038=2"_s,
            true },
        { "no amount", QString(), u"TH005=''"_s, false, false },
    };
    const QString slip = u" WHERE TH002='20240121001' AND TH003="_s;
    // A buyer's name the A0401 message takes.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG007='零售客' WHERE TG002='20240121001'"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(outDir).removeRecursively();
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N' WHERE TG014='AC00000007'"_s);
        dm->ADOConnection1.execute(
            u"UPDATE COPTH SET TH005='螺絲',TH035=100,TH037=100,TH038=5"_s + slip + u"'0001'"_s);
        dm->ADOConnection1.execute(
            u"UPDATE COPTH SET TH005='運費',TH008=0,TH035=0,TH037=0,TH038=0"_s + slip + u"'0002'"_s);
        if (!c.first.isEmpty())
            dm->ADOConnection1.execute(u"UPDATE COPTH SET "_s + c.first + slip + u"'0001'"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTH SET "_s + c.second + slip + u"'0002'"_s);
        const QString options = kSlips + u"||sp03=AC00000007"_s;
        std::unique_ptr<MigBatchJob> job;
        if (c.a0401)
            job = run<TAXPB88Job>(options);
        else
            job = run<TAXPB140Job>(options);
        const QString result = job->resultText();
        const QString type = c.a0401 ? u"A0401"_s : u"F0401"_s;
        const QString file = outDir + u'/' + type + u"-AC00000007-202401.XML"_s;
        const QStringList mark = column(u"SELECT TG259 FROM COPTG WHERE TG014='AC00000007'"_s);
        if (c.refused) {
            EXPECT_TRUE(
                result.contains(u"XXX"_s) && result.contains(u" 品名不可空白.單號:2302-20240121001"_s))
                << result.toStdString();
            EXPECT_GE(job->FErrors, 1);
            EXPECT_EQ(job->FCommits, 0);
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_EQ(mark, QStringList { u"N"_s });
            EXPECT_TRUE(staged().isEmpty());
            continue;
        }
        ASSERT_TRUE(QFile::exists(file)) << result.toStdString();
        EXPECT_EQ(mark, QStringList { u"Y"_s });
        const QByteArray xml = bytes(file);
        EXPECT_EQ(xml.count("<ProductItem>"), 1) << xml.toStdString();
        for (const char *element : { "<SalesAmount>100</SalesAmount>", "<TaxAmount>5</TaxAmount>",
                 "<TotalAmount>105</TotalAmount>" })
            EXPECT_TRUE(xml.contains(element)) << element << "\n" << xml.toStdString();
        expectValid({ file });
    }
}

// A cashier bill's priced line whose item has no name refuses the bill; a line of
// no amount without a name is kept as it was.
TEST_F(F0401UploadsTest, ACashierBillsPricedNamelessLineRefusesTheBill)
{
    dm->ADOConnection1.execute(u"UPDATE POSTB SET TOTAL=1000 WHERE STORENO='S01' AND POSNO='0004'"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL) VALUES "
        u"('S01','0004','0002','NONAME',1,50,50),('S01','0005','0002','NONAME',1,0,0)"_s);
    auto job = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000006,AD00000007"_s);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u" 品名不可空白.單號:S01-0004 發票號碼:AD00000006"_s))
        << result.toStdString();
    EXPECT_EQ(files(outDir), QStringList { u"F0401-AD00000007-202401.XML"_s });
    EXPECT_EQ(
        column(u"SELECT TAXNO,TG259 FROM POSTA WHERE TAXNO IN ('AD00000006','AD00000007') ORDER BY TAXNO"_s),
        (QStringList { u"AD00000006|N"_s, u"AD00000007|Y"_s }));
    EXPECT_EQ(staged(), QStringList { u"AD00000007"_s });
}

// A Turnkey root that is empty or relative refuses the runs of the folders built
// from it, naming the parameter: nothing staged, marked or written, in particular
// nothing below the folder the program was started from.
TEST_F(F0401UploadsTest, AnEmptyOrRelativeTurnkeyRootIsRefused)
{
    const QString started = root.path() + u"/started"_s;
    ASSERT_TRUE(QDir().mkpath(started));
    const QString before = QDir::currentPath();
    QDir::setCurrent(started);
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const QString tree = root.path() + u"/EINVTurnkey"_s;
    const QString slipMarks
        = u"SELECT TG014 FROM COPTG WHERE TG259='Y' AND TG014 LIKE 'AC%' ORDER BY TG014"_s;
    const QStringList slipsMarked = column(slipMarks);
    const QString billMarks = u"SELECT TAXNO FROM POSTA WHERE TG259='Y' ORDER BY TAXNO"_s;
    const QStringList billsMarked = column(billMarks);
    const struct {
        QString root;
        bool refused;
    } cases[] = {
        { QString(), true },
        { u"EINVTurnkey"_s, true },
        { u".\\EINVTurnkey"_s, true },
        { u"\\EINVTurnkey"_s, true },
        { tree, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.root.toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM CMSKB WHERE KB001='_TURNKEY_PATH'"_s);
        dm->ADOConnection1.execute(u"INSERT INTO CMSKB (KB001,KB002,KB003,KB004) VALUES ('_TURNKEY_PATH','"_s
            + c.root + u"','C','')"_s);
        for (const bool bills : { true, false }) {
            std::unique_ptr<MigBatchJob> job;
            if (bills)
                job = std::make_unique<TAXPB141Job>(dm.get());
            else
                job = std::make_unique<TAXPB140Job>(dm.get());
            ASSERT_TRUE(job->Prepare());
            job->Options = JobOptions::parse(bills ? kJanuaryDates : kSlips);
            job->Execute();
            const QString result = job->resultText();
            if (c.refused) {
                EXPECT_TRUE(result.contains(u"XXX 匯出XML路徑(_TURNKEY_PATH) 須為完整路徑"_s))
                    << result.toStdString();
                EXPECT_GE(job->FErrors, 1);
                EXPECT_EQ(job->FCommits, 0);
                EXPECT_TRUE(staged().isEmpty());
                EXPECT_EQ(column(billMarks), billsMarked);
                EXPECT_EQ(column(slipMarks), slipsMarked);
            } else {
                EXPECT_GT(job->FCommits, 0) << result.toStdString();
                EXPECT_EQ(files(tree + u"/UpCast/B2SSTORAGE/F0401/SRC"_s).size(), staged().size());
            }
        }
        EXPECT_TRUE(
            QDir(started).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

TEST_F(F0401UploadsTest, AnAnnulledInvoiceIsIssuedAgain)
{
    run<TAXPB140Job>(kSlips);
    run<TAXPB142Job>(kJanuaryDates + u"||sp03=AC00000001||edReason=品名有誤"_s);
    EXPECT_EQ(column(u"SELECT TG259,TG272 FROM COPTG WHERE TG014='AC00000001'"_s), QStringList { u"Y|y"_s });
    QDir(outDir).removeRecursively();
    run<TAXPB140Job>(kSlips);
    EXPECT_EQ(files(outDir), QStringList { u"F0401-AC00000001-202401.XML"_s });
    EXPECT_EQ(column(u"SELECT TG259,TG272 FROM COPTG WHERE TG014='AC00000001'"_s), QStringList { u"Y|Y"_s });
}

TEST_F(F0401UploadsTest, CashierBillsAreCorrectedStagedMarkedAndWritten)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto job = run<TAXPB141Job>(kJanuaryDates);
    const QString result = job->resultText();
    const QStringList names = fileNames(u"AD"_s, { 1, 2, 3, 5, 6, 7, 8, 9 });
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[1]);

    EXPECT_TRUE(result.contains(u"改作廢發票碼:,AD00000005"_s)) << result.toStdString();
    EXPECT_TRUE(
        result.contains(u" 收銀單 發票賣方公司名稱 或統編(POSTA.TG265)空白.先用人工補上.單號:S01-0003"_s));
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC007,WC022,WC030,WC060,WC063,WC064 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001|0000000000|1|會員甲|07|1000|0|1000"_s,
            u"AD00000002|22099131|1|22099131|07|952|48|1000"_s,
            u"AD00000003|0000000000|1|0000000000|07|300|0|300"_s,
            u"AD00000005|0000000000|1|0000000000|07|200|0|200"_s,
            u"AD00000006|22099131|1|22099131|07|1000|50|1050"_s,
            u"AD00000007|0000000000|1|0000000000|07|900|0|900"_s,
            u"AD00000008|0000000000|1|0000000000|07|210|0|210"_s,
            u"AD00000009|0000000000|1|0000000000|07|400|0|400"_s }));
    EXPECT_EQ(column(u"SELECT DISTINCT WD004 FROM TAXWD"_s), QStringList { u"001"_s });
    // The bill without its seller is not marked.
    EXPECT_EQ(column(u"SELECT TAXNO FROM POSTA WHERE TG259<>'Y'"_s), QStringList { u"AD00000004"_s });
}

TEST_F(F0401UploadsTest, BillsCancelledAtTheTillOnlyWithTheirOptions)
{
    run<TAXPB141Job>(kJanuaryDates + u"||chkTG263ABC=N||chkCancel=N"_s);
    EXPECT_FALSE(staged().contains(u"AD00000005"_s));
    EXPECT_EQ(column(u"SELECT TG263 FROM POSTA WHERE TAXNO='AD00000005'"_s), QStringList { u"N"_s });
    run<TAXPB141Job>(kJanuaryDates + u"||chkTG263ABC=N||chkCancel=Y"_s);
    EXPECT_TRUE(staged().contains(u"AD00000005"_s));
}

} // namespace
