// The void and allowance sends to partners (A0201, B0101, B0201) and the
// conditions of the void and allowance sends and uploads.
#include "exchange/ExchangeSendsFixture.h"

#include "data/dmBase.h"
#include "exchange/TAXPB84Job.h"
#include "exchange/TAXPB91Job.h"
#include "exchange/TAXPB93Job.h"
#include "jobs/JobRegistry.h"
#include "platform/Paths.h"
#include "upload/TAXPB96Job.h"

#include <QScopeGuard>
#include <functional>

using namespace qntest;

namespace {

// A file name is made of the message type, the number and the year and month held in WC003.
const QString kA0201File = u"A0201-AB00000021-202401.XML"_s;
// The second number is stored with two trailing blanks, which the file name drops.
const QString kB0101 = u"B0101-1232024030000031-202403.XML"_s,
              kB0101Blanks = u"B0101-1232024030000032-202403.XML"_s;
const QString kB0101Buyer = u"B0101-1232024030000033-202403.XML"_s;
const QString kB0201 = u"B0201-1232024030000041-202403.XML"_s;

// Each send is followed through the same stations: the vouchers or slips selected by the options,
// the rows staged in TAXWC and TAXWD, the XML file in outDir and the mark on the source row.
// Checks on the marks matter most, since a marked row is skipped by later runs unless btnReload=Y
// is given.
class ExchangeSendsTest : public ExchangeSendsFixture {
protected:
    // TAXPB91Job serves both sides of the allowance: TAXPB91 sends as seller, TAXPB132 as buyer.
    // The code goes to the constructor, which is why the fixture's run<>() is not used here.
    std::unique_ptr<TAXPB91Job> runB0101(const QString &xCode, const QString &xOptions)
    {
        auto j = std::make_unique<TAXPB91Job>(dm.get(), xCode);
        EXPECT_TRUE(j->Prepare());
        // Replaces all options after Prepare(), so the default folder of the site gives way to
        // outDir.
        j->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + xOptions);
        j->Execute();
        return j;
    }
    QStringList slipMarks()
    {
        // Two lists joined, each sorted by itself: first the voided slips of COPTG, then the bills
        // of ACRTA that carry invoice AB00000021.
        return column(u"SELECT TG002,TG264 FROM COPTG WHERE TG263='Y' ORDER BY TG002"_s)
            + column(u"SELECT TA002,TA264 FROM ACRTA WHERE TA015='AB00000021' ORDER BY TA002"_s);
    }
};

// ----- A0201

TEST_F(ExchangeSendsTest, A0201StagesTheVoidMarksBillsAndSlipsAndWritesTheGoldenFile)
{
    // Gives the batch number 20240301080000_U1 in the staged rows.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB84Job>(kFebruaryVoids);
    const QString result = job->resultText();
    // Voided but never sent (AB00000022): not taken.
    EXPECT_EQ(files(outDir), (QStringList { kA0201File, u"A0201-AB00000023-202401.XML"_s }))
        << result.toStdString();
    expectGolden(outDir + u'/' + kA0201File);
    EXPECT_TRUE(
        text(kA0201File)
            .startsWith(
                u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<CancelInvoice xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:A0201:3.1 A0201.xsd\" xmlns=\"urn:GEINV:eInvoiceMessage:A0201:3.1\" xmlns:xsi="_s));
    // Lines of 54 dashes frame the list of marked documents; the last check of this test uses
    // their absence to show that nothing was marked.
    const QString rule(54, u'-');
    // The bills of the number, date and buyer before the slips; another buyer's bill is left alone.
    EXPECT_TRUE(result.contains(rule
        + u"\n發票號碼AB00000021\n結帳單6101-20240131021\n銷貨單2301-20240115001\n銷貨單2302-20240115002\n"_s
        + rule))
        << result.toStdString();
    // Only the first staged row is compared; AB00000023 follows it.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC031,WC039,WC040,WC041,WC042,WC043,WC044,"
                     u"WC047,WC057,WC067,WC090 FROM TAXWC ORDER BY WC001"_s)
                  .value(0),
        u"AB00000021|A0201|202401|20240115|22099131|12345675|0|20240210|08:00:00|Y|N|A123|開立錯誤|1|COPTG|"
        u"20240301080000_U1|1"_s);
    // Slip 20240116001 and bill 20240131022 keep N; the latter bears the same invoice number but
    // belongs to another buyer. Matching bills by number alone would mark it wrongly.
    EXPECT_EQ(slipMarks(),
        (QStringList { u"20240115001|Y"_s, u"20240115002|Y"_s, u"20240116001|N"_s, u"20240117001|Y"_s,
            u"20240131021|Y"_s, u"20240131022|N"_s }));

    // Unmarked, taken again: the file is written, the result holds no mark lines.
    QDir(outDir).removeRecursively();
    // Same options as the first run, but the slips are now marked, so no file may appear.
    run<TAXPB84Job>(kFebruaryVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    // btnReload=Y takes marked invoices again, and with it a number in sp03 is condition enough
    // without a date. chkUPDATE=N keeps the run from marking.
    auto again = run<TAXPB84Job>(u"btnReload=Y||chkUPDATE=N||sp03=AB00000021"_s);
    EXPECT_EQ(files(outDir), QStringList { kA0201File });
    EXPECT_FALSE(again->resultText().contains(u"\n發票號碼AB00000021"_s))
        << again->resultText().toStdString();
    EXPECT_FALSE(again->resultText().contains(rule));
}

// ----- B0101

TEST_F(ExchangeSendsTest, B0101FromBothSidesStagesSplitsMarksAndWritesTheGoldenFiles)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    // The seller's run comes first; its files, marks and staged rows stay and are part of the
    // later checks.
    auto seller = runB0101(u"TAXPB91"_s, kMarchAllowances);
    const QString result = seller->resultText();
    EXPECT_EQ(files(outDir), (QStringList { kB0101, kB0101Blanks })) << result.toStdString();
    expectGolden(outDir + u'/' + kB0101);
    expectGolden(outDir + u'/' + kB0101Blanks);
    EXPECT_TRUE(text(kB0101).startsWith(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Allowance xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:B0101:3.1 B0101.xsd\" xmlns=\"urn:GEINV:eInvoiceMessage:B0101:3.1\" xmlns:xsi="_s));
    // The number is staged with its blanks; the file name is trimmed.
    EXPECT_TRUE(result.contains(u"折讓證明單號碼:1232024030000032  \n"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000034"_s));
    // No lines: not staged, counted and named.
    EXPECT_TRUE(result.contains(
        u"XXX 折讓證明單號碼1232024030000035:查無折讓明細(申報年月:202403 流水號:0000035), 未轉出!"_s))
        << result.toStdString();
    // Y stands only on the two vouchers whose files were written. The one with a blank number and
    // the one without lines are reported and stay selectable.
    EXPECT_EQ(marks(u"MC272"_s, u"0000031"_s, u"0000036"_s),
        (QStringList { u"0000031|Y"_s, u"0000032|Y"_s, u"0000033|N"_s, u"0000034|N"_s, u"0000035|N"_s,
            u"0000036|N"_s }));
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC006,WC009,WC010,WC016,WC022,WC024,WC057,WC085 FROM TAXWC "
                     u"ORDER BY WC001"_s),
        (QStringList {
            u"1232024030000031|22099131|12345675|2401|20240305001|測試股份有限公司|甲乙商行|李四|TAXMC|N"_s,
            u"1232024030000032  |22099131|12345675|2401|20240306001|測試股份有限公司|甲乙商行|李四|TAXMC|N"_s }));

    // The buyer's side: format 23, allowance kind 1. Tax kind D gives tax type 0, which the
    // schema refuses: an error line, no file, no staging, no mark.
    auto refused = runB0101(u"TAXPB132"_s, kMarchAllowances);
    EXPECT_TRUE(refused->resultText().contains(u"XML檔不符格式,號碼:1232024030000033 欄位:TaxType"_s))
        << refused->resultText().toStdString();
    // Checked by name and not by the whole list, because the seller's two files are still in the
    // folder.
    EXPECT_FALSE(files(outDir).contains(kB0101Buyer));
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC001='1232024030000033'"_s), QStringList { u"0"_s });
    EXPECT_EQ(marks(u"MC272"_s, u"0000033"_s, u"0000033"_s), QStringList { u"0000033|N"_s });
    // With tax kind 1 instead of D the schema accepts the voucher. The refused run had left it
    // unmarked, so the same options find it again without btnReload=Y.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC012='1' WHERE MC006='0000033'"_s);
    auto buyer = runB0101(u"TAXPB132"_s, kMarchAllowances);
    EXPECT_TRUE(files(outDir).contains(kB0101Buyer)) << buyer->resultText().toStdString();
    expectGolden(outDir + u'/' + kB0101Buyer);

    // Header totals by MC012 (0: 1050 split; 1: the voucher's own), every line split as tax
    // included and the last one taking what makes the lines sum to the header (one line of
    // 105 under a voucher of 1000 + 50 carries 1000 + 50); the sequence from MD006, the
    // running number from the line's position.
    EXPECT_EQ(column(u"SELECT RTRIM(WC001),WC007,WC059,WC063,WC064 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"1232024030000031|1|2|50|1000"_s, u"1232024030000032|1|2|50|1000"_s,
            u"1232024030000033|1|1|0|100"_s }));
    // WD004 keeps the gap of the voucher's own numbering, 001 then 003, while WD015 counts 1, 2.
    // The last line of the first voucher takes the rest of the header: 1000 - 100 = 900 and 50 - 5
    // = 45.
    EXPECT_EQ(column(u"SELECT RTRIM(WD001),WD004,WD015,WD005,WD006,WD010,WD014,WD013 FROM TAXWD ORDER BY "
                     u"WD001,WD004"_s),
        (QStringList { u"1232024030000031|001|1|20240105|1|100|5|AB00000001"_s,
            u"1232024030000031|003|2|20240105|1|900|45|AB00000001"_s,
            u"1232024030000032|001|1|20240108|1|1000|50|AB00000004"_s,
            u"1232024030000033|002|1|20240111|1|100|0|AB00000012"_s }));

    // The later run's allowance kind wins.
    runB0101(u"TAXPB132"_s, u"cboMC004=2||btnReload=Y||msMC010=AB00000001"_s);
    // The seller's run had staged this voucher with 2. The buyer's program reaches it through
    // cboMC004=2, and btnReload=Y is needed because it is already marked.
    EXPECT_EQ(column(u"SELECT WC059 FROM TAXWC WHERE WC001='1232024030000031'"_s), QStringList { u"1"_s });
    // Still two lines: staging again replaces the old lines instead of adding to them.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWD WHERE WD001='1232024030000031'"_s), QStringList { u"2"_s });
}

// Each voucher is staged and marked as one unit. When the second one fails, the first keeps its
// file, rows and mark, and the second must leave no trace.
TEST_F(ExchangeSendsTest, B0101FailureInTheMiddleKeepsWhatCameBeforeAndSaysToRunAgain)
{
    // The abort comes at the update of voucher 0000032, after 0000031 has been finished.
    rawSql("CREATE TRIGGER BLOCK32 BEFORE UPDATE ON TAXMC WHEN NEW.MC006='0000032' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = runB0101(u"TAXPB91"_s, kMarchAllowances);
    EXPECT_TRUE(job->resultText().contains(u"XXX-折讓證明單號碼1232024030000032:轉出有誤!!("_s))
        << job->resultText().toStdString();
    EXPECT_EQ(files(outDir), QStringList { kB0101 });
    EXPECT_EQ(column(u"SELECT RTRIM(WC001) FROM TAXWC"_s), QStringList { u"1232024030000031"_s });
    // The pattern ends in % because this number is stored with trailing blanks.
    EXPECT_EQ(
        column(u"SELECT COUNT(*) FROM TAXWD WHERE WD001 LIKE '1232024030000032%'"_s), QStringList { u"0"_s });
    EXPECT_EQ(
        marks(u"MC272"_s, u"0000031"_s, u"0000032"_s), (QStringList { u"0000031|Y"_s, u"0000032|N"_s }));

    // No page "測試區": a file that cannot be placed after the commit says to run again.
    rawSql("DROP TRIGGER BLOCK32");
    // Built by hand instead of through runB0101(), since AfterCommit has to be set before
    // Execute().
    auto placed = std::make_unique<TAXPB91Job>(dm.get(), u"TAXPB91"_s);
    EXPECT_TRUE(placed->Prepare());
    placed->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + kMarchAllowances);
    // The hook runs between the commit and the placing of the files, so the rows are already
    // stored when the file fails.
    placed->AfterCommit = blockPlacing({ kB0101Blanks });
    placed->Execute();
    // The staged data cannot be written out again from a test page here, so the message sends the
    // user to a new run with the reload box ticked.
    EXPECT_TRUE(placed->resultText().contains(u") 已暫存,請勾選[已上傳重新產生]重新執行"_s))
        << placed->resultText().toStdString();
}

// ----- B0201

TEST_F(ExchangeSendsTest, B0201StagesOverTheDefaultsMarksAndWritesTheGoldenFile)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    // Two vouchers are met: 0000041 is written, and 0000042 has no allowance number and is only
    // reported.
    auto job = run<TAXPB93Job>(kMarchAllowanceVoids);
    const QString result = job->resultText();
    EXPECT_EQ(files(outDir), QStringList { kB0201 }) << result.toStdString();
    expectGolden(outDir + u'/' + kB0201);
    EXPECT_TRUE(text(kB0201).startsWith(
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<CancelAllowance xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:B0201:3.1 B0201.xsd\" xmlns=\"urn:GEINV:eInvoiceMessage:B0201:3.1\""_s));
    EXPECT_TRUE(text(kB0201).contains(u"<Remark>作廢折讓單</Remark>"_s));
    EXPECT_TRUE(result.contains(u"折讓證明單號碼:1232024030000041"_s));
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000042"_s));
    // The void date and time, 20240320 and 09:00:00, are not those of the fixed clock, which
    // stands at 08:00 on 2024/04/01. The clock must not leak into these columns.
    EXPECT_EQ(column(u"SELECT WC001,WC003,WC004,WC005,WC006,WC008,WC030,WC031,WC032,WC035,WC036,WC038,WC039,"
                     u"WC040,WC041,WC042,WC044,WC047,WC055,WC057,WC077,WC085,WC090 FROM TAXWC"_s),
        QStringList { u"1232024030000041|202403|20240310|22099131|12345675|1|07|0|0.05|1|TWD|N|20240320|"
                      u"09:00:00|Y|N|折讓錯誤|1|N|TAXMC|AB|N|1"_s });
    // The void send has a mark of its own, MC264; the allowance send uses MC272.
    EXPECT_EQ(
        marks(u"MC264"_s, u"0000041"_s, u"0000042"_s), (QStringList { u"0000041|Y"_s, u"0000042|N"_s }));
}

// The default folder depends on a host name that each site enters. The test prepares the job
// before and after the name is given, then writes through the default folder.
TEST_F(ExchangeSendsTest, B0201DefaultFolderIsOnTheTurnkeyShareOfTheSite)
{
    // The host not named yet: no folder, and the job's parameter is not created.
    auto unnamed = JobRegistry::create(u"TAXPB93"_s, dm.get());
    ASSERT_TRUE(unnamed && unnamed->Prepare());
    EXPECT_EQ(unnamed->Option(u"edPathXML"_s), QString());
    // The job's own parameter must not be stored yet, or the site would be left with a stored path
    // that names no host.
    EXPECT_EQ(column(u"SELECT KB001,KB002 FROM CMSKB WHERE KB001 IN ('_TURNKEY_HOST','TAXPB93_XML_PATH')"_s),
        QStringList { u"_TURNKEY_HOST|"_s });

    dm->DoSetCMSKB(u"_TURNKEY_HOST"_s, u"tk01"_s, u"C"_s, QString());
    // Maps share and drive paths to a folder below the test's root, so no real network share is
    // touched.
    plat::paths::setDrivesRoot(root.path() + u"/drives"_s);
    // The mapping would outlive this test; the guard resets it even when an ASSERT leaves early.
    const auto drives = qScopeGuard([] { plat::paths::setDrivesRoot(QString()); });
    const QString folder = u"\\\\tk01\\EINVTurnkey\\UpCast\\B2BEXCHANGE\\B0201\\SRC"_s;
    // The folder is worked out in Prepare(), so a job created after the host was named is needed.
    auto named = JobRegistry::create(u"TAXPB93"_s, dm.get());
    ASSERT_TRUE(named && named->Prepare());
    EXPECT_EQ(named->Option(u"edPathXML"_s), folder);
    EXPECT_EQ(column(u"SELECT KB002,KB004 FROM CMSKB WHERE KB001='TAXPB93_XML_PATH'"_s),
        QStringList { folder + u"|B0201 B2B交換作廢折讓證明單[買方]傳送(TAXPB93)"_s });
    // No edPathXML among the options: the file has to land in the default folder just checked.
    const HeadlessRun headless = RunJobHeadless(u"TAXPB93"_s, dm.get(), kMarchAllowanceVoids);
    EXPECT_TRUE(headless.ok) << headless.result().toStdString();
    // toLocal() gives the mapped place of the share path, where the file can really be found.
    EXPECT_EQ(files(plat::paths::toLocal(folder)), QStringList { kB0201 });
}

// ----- all four

TEST_F(ExchangeSendsTest, SiteParametersKeepTheirDescriptions)
{
    for (const QString &code : { u"TAXPB84"_s, u"TAXPB91"_s, u"TAXPB132"_s, u"TAXPB96"_s }) {
        auto job = JobRegistry::create(code, dm.get());
        ASSERT_TRUE(job && job->Prepare()) << code.toStdString();
    }
    // Compared to the letter, including the blank at the end of two descriptions. The names sort
    // as text, so TAXPB132 comes before TAXPB84.
    EXPECT_EQ(column(u"SELECT KB001,KB002,KB003,KB004 FROM CMSKB WHERE KB001 LIKE 'TAXPB%' ORDER BY KB001"_s),
        (QStringList { u"TAXPB132_XML_PATH|D:\\|C|B0101 B2B交換開立折讓證明單通知[買方]傳送(TAXPB132) "_s,
            u"TAXPB84_XML_PATH|D:\\|C|A0201開立發票訊息(B2B)上傳資料XML"_s,
            u"TAXPB91_XML_PATH|D:\\|C|B0101開立(傳送)折讓證明單通知訊息(B2B)上傳資料XML路徑 "_s,
            u"TAXPB96_XML_PATH|D:\\|C|B0501平台存證作廢折讓證明單訊息(B2B)上傳資料XML"_s }));
}

// Runs each send over a table of option sets and compares what was staged and, where a refusal is
// expected, the message. A new condition needs only a new row.
TEST_F(ExchangeSendsTest, ConditionsOfTheVoidAndAllowanceSends)
{
    using Runner = std::function<std::unique_ptr<MigBatchJob>(const QString &)>;
    // The runners bring jobs of different classes to one signature, returning the common base, so
    // that a single table can hold all four sends.
    const Runner a0201
        = [this](const QString &o) { return std::unique_ptr<MigBatchJob>(run<TAXPB84Job>(o)); };
    const Runner b0101
        = [this](const QString &o) { return std::unique_ptr<MigBatchJob>(runB0101(u"TAXPB91"_s, o)); };
    const Runner b0201
        = [this](const QString &o) { return std::unique_ptr<MigBatchJob>(run<TAXPB93Job>(o)); };
    const Runner b0501
        = [this](const QString &o) { return std::unique_ptr<MigBatchJob>(run<TAXPB96Job>(o)); };
    // An empty number list has two meanings: with a refusal text the run was turned down, without
    // one it was accepted and found nothing, as with allowance dates in April. A range without its
    // first date, such as "sp05=,2024/02/29", counts as blank and is refused.
    const struct {
        const Runner *job;
        QString options;
        QStringList numbers; // the staged WC001, trimmed
        QString refusal;
    } cases[] = {
        { &a0201, kFebruaryVoids + u"||sp04=AB00000023,AB00000023"_s, { u"AB00000023"_s }, {} },
        { &a0201, u"sp01=2024/01/01,2024/01/31"_s, {}, u"選擇發票作廢日期"_s },
        { &a0201, u"sp05=,2024/02/29"_s, {}, u"發票作廢日期不可空白!!"_s },
        { &a0201, u"btnReload=Y"_s, {}, u"發票作廢日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { &a0201, u"btnReload=Y||sp03=AB00000021"_s, { u"AB00000021"_s }, {} },
        // Format 23 holds one voucher, of tax kind D: refused by the schema.
        { &b0101, kMarchAllowances + u"||cboMC004=1"_s, {}, u"欄位:TaxType"_s },
        { &b0101, kMarchAllowances + u"||rgMC010=AB00000004,AB00000004"_s, { u"1232024030000032"_s }, {} },
        { &b0101, u"msMC010=AB00000001"_s, {}, u"折讓單開立日期"_s },
        { &b0101, u"rgMC007=,2024/03/31"_s, {}, u"折讓單開立日期不可空白!!"_s },
        { &b0101, u"btnReload=Y"_s, {}, u"折讓單開立日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { &b0101, u"btnReload=Y||rgMC010=AB00000001,AB00000001"_s, { u"1232024030000031"_s }, {} },
        { &b0201, kMarchAllowanceVoids + u"||rgMC007=2024/04/01,2024/04/30"_s, {}, {} },
        { &b0201, kMarchAllowanceVoids + u"||cboMC004=2"_s, { u"1232024030000051"_s, u"1232024030000052"_s },
            {} },
        { &b0201, kMarchAllowances, {}, u"選擇折讓單作廢日期(MC260)"_s },
        { &b0201, u"rgMC260=,2024/03/31"_s, {}, u"折讓單作廢日期不可空白!!"_s },
        { &b0201, u"btnReload=Y"_s, {}, u"折讓單作廢日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { &b0201, u"btnReload=Y||msMC010=AB00000013"_s, { u"1232024030000041"_s }, {} },
        { &b0501, kMarchAllowanceVoids, { u"1232024030000051"_s }, {} },
        { &b0501, kMarchAllowanceVoids + u"||cboMC004=3"_s, {}, {} },
        { &b0501, kMarchAllowances, {}, u"選擇折讓單作廢日期"_s },
        { &b0501, u"btnReload=Y"_s, {}, u"折讓單作廢日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { &b0501, u"btnReload=Y||rgMC010=AB00000011,AB00000011"_s, { u"1232024030000051"_s }, {} },
    };
    for (const auto &c : cases) {
        // chkUPDATE=N keeps the source rows unmarked. Otherwise a voucher sent by one case would
        // be skipped by the next and the table would depend on its order.
        auto job = (*c.job)(c.options + u"||chkUPDATE=N"_s);
        EXPECT_EQ(column(u"SELECT RTRIM(WC001) FROM TAXWC ORDER BY WC001"_s), c.numbers)
            << c.options.toStdString() << "\n"
            << job->resultText().toStdString();
        // An empty text would be contained in any result, so the check is left out for accepted
        // runs.
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(job->resultText().contains(c.refusal)) << c.options.toStdString() << "\n"
                                                               << job->resultText().toStdString();
        }
        // Emptied after each case, so the next one sees only the numbers it staged itself.
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXWD"_s);
    }
}

// The file is written before the commit in all four sends, so a folder that cannot be used must
// leave the database as it was: no staged row, no mark and no commit.
TEST_F(ExchangeSendsTest, AnUnwritableFolderLeavesNoMarksAndNoFile)
{
    const struct {
        std::function<std::unique_ptr<MigBatchJob>()> run;
        // Counts the marks this send would have set; it must return 0 after the run.
        QString marks;
    } cases[] = {
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB84Job>(kFebruaryVoids)); },
            u"SELECT COUNT(*) FROM COPTG WHERE TG264='Y'"_s },
        { [this] { return std::unique_ptr<MigBatchJob>(runB0101(u"TAXPB91"_s, kMarchAllowances)); },
            u"SELECT COUNT(*) FROM TAXMC WHERE MC272='Y' AND MC263='N'"_s },
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB93Job>(kMarchAllowanceVoids)); },
            u"SELECT COUNT(*) FROM TAXMC WHERE MC264='Y'"_s },
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB96Job>(kMarchAllowanceVoids)); },
            u"SELECT COUNT(*) FROM TAXMC WHERE MC264='Y'"_s },
    };
    // A file where the folder should be.
    QDir().mkpath(QFileInfo(outDir).path());
    // A plain file at the folder's path makes the creation of the folder and of files in it fail.
    QFile blocker(outDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // One blocker serves all cases, since a failed run changes nothing that the next one could
    // see.
    for (const auto &c : cases) {
        auto job = c.run();
        EXPECT_TRUE(job->resultText().contains(u"XXX-無法儲存XML檔"_s)) << job->resultText().toStdString();
        EXPECT_EQ(column(c.marks), QStringList { u"0"_s }) << c.marks.toStdString();
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"0"_s });
        EXPECT_EQ(job->FCommits, 0);
    }
    // The jobs must not remove or replace what stands in the way.
    EXPECT_TRUE(QFileInfo(outDir).isFile());
}

// Writes a file, deletes it and has it written again from the staged rows alone. B0101 is not in
// the table because it has no such page.
TEST_F(ExchangeSendsTest, TheTestPageWritesAStagedBatchAgain)
{
    const struct {
        std::function<std::unique_ptr<MigBatchJob>()> run;
        QString file;
    } cases[] = {
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB84Job>(kFebruaryVoids)); }, kA0201File },
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB93Job>(kMarchAllowanceVoids)); }, kB0201 },
        { [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB96Job>(kMarchAllowanceVoids)); },
            u"B0501-1232024030000051-202403.XML"_s },
    };
    for (const auto &c : cases) {
        auto job = c.run();
        // Kept in memory, as the folder is deleted before the second writing.
        const QByteArray written = bytes(outDir + u'/' + c.file);
        // Without this check a run that wrote nothing could pass, because two empty contents
        // compare as equal.
        ASSERT_FALSE(written.isEmpty()) << job->resultText().toStdString();
        ASSERT_TRUE(job->HasRegenerationPage());
        // The file must be gone, or the comparison below would only find the first one again.
        QDir(outDir).removeRecursively();
        // The batch number is taken from the job itself; the clock is not fixed here, so it cannot
        // be written down in the test.
        EXPECT_TRUE(job->DoGeneXML(job->FBatchNo));
        // Compared byte by byte, so the byte-order mark and line ends must agree as well.
        EXPECT_EQ(bytes(outDir + u'/' + c.file), written) << c.file.toStdString();
    }
}

} // namespace
