/*
 * Runs the allowance upload jobs over a small set of vouchers and compares what they leave behind:
 * header rows in TAXWC, line rows in TAXWD, upload marks in TAXMC, XML files in outDir and
 * messages in resultText(). SetUp builds the tables, the program rights and the fixture rows, then
 * a test may bend one of them, runs a job with an option string and reads the tables back through
 * column() or marks(). A mark set by one run decides what the next run takes, so the order of the
 * runs inside a test matters. Tests with golden files pin the clock before the job starts.
 */
#include "mig/MigFixture.h"

#include "core/Global.h"
#include "upload/TAXPB100Job.h"
#include "upload/TAXPB101Job.h"
#include "upload/TAXPB146Job.h"
#include "upload/TAXPB95Job.h"

using namespace qntest;

namespace {

// These are the MC211 numbers of the vouchers with serials 0000001 and 0000002. The jobs use the
// number as the key WC001 and inside the file name, while marks() and the messages go by the
// seven-digit serial in MC006.
const QString kV1 = u"1232024030000001"_s, kV2 = u"1232024030000002"_s;

// The allowance vouchers of tests/upload/Allowances.SQL over the MIG company database.
class AllowanceJobsTest : public MigFixture {
protected:
    // The order is fixed: the base fixture first, since everything below goes through dm, then the
    // tables, then the rows that fill them.
    void SetUp() override
    {
        MigFixture::SetUp();
        for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        // One row per program for user U1. TAXPB146 has none here, so a test that runs it has to
        // insert its own.
        for (const QString &program : { u"TAXPB95"_s, u"TAXPB100"_s, u"TAXPB101"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/Allowances.SQL"_s);
        // The list is read by position: the three empty entries only keep "NTD" at index 3 and the
        // rate at index 4. With 0.05 a tax-included 105 splits into 100 + 5.
        glb.glb.SysValue = QStringList { QString(), QString(), QString(), u"NTD"_s, u"0.05"_s };
        // The setting is global and outlives a test; B0401ForTorwandTakesOnlyConfirmedVouchers
        // sets it, so it is emptied before each test.
        glb.glb.CustomID.clear();
    }
    // "MC006|code" of the vouchers whose serial lies between the bounds.
    QStringList marks(const QString &xCode, const QString &xFrom, const QString &xTo)
    {
        // xCode is pasted in as a column name. The bounds are inclusive and compared as text,
        // which gives the numeric order only because the serials are all padded to seven digits.
        return column(u"SELECT MC006,"_s + xCode + u" FROM TAXMC WHERE MC006 BETWEEN '"_s + xFrom
            + u"' AND '"_s + xTo + u"' ORDER BY MC006"_s);
    }
};

// ----- D0401

TEST_F(AllowanceJobsTest, D0401StagesMarksAndWritesTheGoldenFiles)
{
    // The fixed moment shows up in WC067 as 20240401080000_U1 and must be in place before the job
    // runs. It holds until the end of the test.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB100Job>(kMarchAllowances);
    const QString result = job->resultText();
    const QStringList names { u"D0401-"_s + kV1 + u"-202403.XML"_s, u"D0401-"_s + kV2 + u"-202403.XML"_s };
    // Comparing the whole list also checks what stays out: 0000004 is already marked, and 0000005
    // is taken only with cboMC004=3, as the table of options below shows.
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    for (const QString &name : names)
        expectGolden(outDir + u'/' + name);
    // One commit for each staged voucher; the refused 0000003 adds none.
    EXPECT_EQ(job->FCommits, 2);
    EXPECT_TRUE(result.contains(u"折讓證明單號碼:"_s + kV1)) << result.toStdString();
    // An empty tax registration number is reported and the voucher staged all the same.
    EXPECT_TRUE(result.contains(u" 稅籍編號 不可空白!申報年月:202403流水號:0000002"_s));
    // A voucher without an allowance number is refused: no shared key, no file, no mark.
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000003"_s));

    // The header by MC012 (0: split 105 into 100 + 5; 1: the voucher's own), lines always split.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC005,WC006,WC007,WC022,WC029,WC057,WC059,WC063,WC064,WC067 FROM "
                     u"TAXWC ORDER BY WC001"_s),
        (QStringList { kV1 + u"|D0401|0000000000|12345675|1|甲乙商行||TAXMC|2|5|100|20240401080000_U1"_s,
            kV2 + u"|D0401|0000000000|12345675|1|甲乙商行||TAXMC|2|10|200|20240401080000_U1"_s }));
    // WD009 keeps the tax-included price while WD010 and WD014 hold the split. For the first
    // voucher 1 x 63 gives 60 + 3 and 2 x 21 = 42 gives 40 + 2, together the 100 + 5 of its
    // header; for the second 10 x 21 = 210 gives 200 + 10.
    EXPECT_EQ(
        column(u"SELECT WD001,WD004,WD005,WD006,WD007,WD008,WD009,WD010,WD013,WD014 FROM TAXWD ORDER BY "
               u"WD001,WD004"_s),
        (QStringList { kV1 + u"|001|20240115|1|咖啡豆|1|63|60|AC00000001|3"_s,
            kV1 + u"|002|20240115|1||2|21|40|AC00000001|2"_s,
            kV2 + u"|001|20240115|1|濾紙 <大>|10|21|200|AC00000002|10"_s }));
    EXPECT_EQ(marks(u"MC272"_s, u"0000001"_s, u"0000005"_s),
        (QStringList { u"0000001|Y"_s, u"0000002|Y"_s, u"0000003|N"_s, u"0000004|Y"_s, u"0000005|N"_s }));

    // Marked: taken again only when asked, its rows replaced.
    QDir(outDir).removeRecursively();
    // Both vouchers now carry MC272 = Y, so the same options find nothing. The folder was emptied
    // first, otherwise the files of the first run would still be listed.
    run<TAXPB100Job>(kMarchAllowances);
    EXPECT_TRUE(files(outDir).isEmpty());
    run<TAXPB100Job>(u"btnReload=Y||msMC010=AC00000001"_s);
    EXPECT_EQ(files(outDir), QStringList { names[0] });
    // Two rows, not four: the second staging of this voucher takes the place of the first instead
    // of adding to it.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWD WHERE WD001='"_s + kV1 + u"'"_s), QStringList { u"2"_s });
}

// Allowances of every tax kind in D0401, G0401 and B0401: a line of zero-rate or exempt
// sales carries its whole amount and no tax, a tax-included one is split on its own, and
// what the header's rounding leaves goes one unit at a time to the lines with the largest
// remainders, the earlier first among equals (thirty lines of 10 under 300 = 286 + 14 go
// up as fourteen of 9 + 1 and sixteen of 10 + 0, no line negative). Every file validates
// against the platform's schemas.
TEST_F(AllowanceJobsTest, LinesOfEveryTaxKindSumToTheHeader)
{
    // SetUp gives no rights row to TAXPB146, which this test runs for G0401.
    dm->ADOConnection1.execute(
        u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
        u"VALUES ('U1','TAXPB146','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // Mind the opposite order of the two pairs: the header is tax|amount, the lines are
    // amount|tax. In the case of three thirds the header 5|95 is met by 32 + 32 + 31 = 95 and 1 +
    // 2 + 2 = 5; in the exempt case 300.4 and 199.6 become 300 and 200, which keeps the total of
    // 500.
    const struct {
        const char *name;
        // The serial has two digits because the inserts put it behind fixed prefixes: "61" becomes
        // MC006 0000061, invoice AC00000061 and allowance number 1232024030000061. The kind goes
        // into MC012.
        QString serial, kind, amount, tax;
        QStringList lines; // MD010
        QString header; // WC063|WC064
        QStringList expected; // WD010|WD014
    } cases[] = {
        { "zero rate", u"61"_s, u"2"_s, u"50"_s, u"0"_s, { u"50"_s }, u"0|50"_s, { u"50|0"_s } },
        { "exempt", u"62"_s, u"3"_s, u"500"_s, u"0"_s, { u"300.4"_s, u"199.6"_s }, u"0|500"_s,
            { u"300|0"_s, u"200|0"_s } },
        { "three thirds, tax included", u"63"_s, u"0"_s, u"100"_s, u"5"_s,
            { u"33.33"_s, u"33.33"_s, u"33.33"_s }, u"5|95"_s, { u"32|1"_s, u"32|2"_s, u"31|2"_s } },
        { "thirty lines of 10, tax included", u"64"_s, u"0"_s, u"300"_s, u"14"_s, QStringList(30, u"10"_s),
            u"14|286"_s, QStringList(14, u"9|1"_s) + QStringList(16, u"10|0"_s) },
    };
    // Collects the invoice numbers of the cases, both for the job option and for the UPDATE before
    // B0401.
    QStringList invoices;
    for (const auto &c : cases) {
        invoices << u"AC000000"_s + c.serial;
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC "
            u"(MC001,MC002,MC004,MC005,MC006,MC007,MC008,MC010,MC011,MC012,MC013,MC020,MC021,"
            u"MC201,MC202,MC203,MC204,MC208,MC211,MC250,MC252,MC253,MC257,MC258,MC259,MC260,MC261,MC262,"
            u"MC263,"
            u"MC264,MC272) VALUES ('C01','202403','33','123456789','00000"_s
            + c.serial + u"','20240305','','AC000000"_s + c.serial + u"',"_s + c.amount + u",'"_s + c.kind
            + u"',"_s + c.tax
            + u",'2401','20240305001','7','台北市大安區1號','K001','甲乙商行','N','12320240300000"_s
            + c.serial + u"','20240115','0','','N','0101','Y','','','','N','N','N')"_s);
        // Restarts for each voucher and is written as 0001, 0002 and so on up to 0030. The padding
        // keeps text order equal to numeric order beyond nine lines. The quantity is 1, so the
        // same figure serves as price MD009 and amount MD010.
        int sequence = 0;
        for (const QString &line : c.lines)
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010,MD205) "
                u"VALUES ('C01','202403','00000"_s
                + c.serial + u"','"_s + u"%1"_s.arg(++sequence, 4, 10, QChar(u'0')) + u"','咖啡豆',1,"_s
                + line + u',' + line + u",'包')"_s);
    }
    // Naming the invoices keeps the fixture's own vouchers out, among them 0000003 whose refusal
    // would disturb the error count. The reload option is needed because the D0401 pass has
    // already marked these vouchers when the later types run.
    const QString options = u"btnReload=Y||msMC010="_s + invoices.join(u',');
    // B0401 has to come last: its branch rewrites the buyer and MC257 of the vouchers and nothing
    // puts them back, whereas D0401 and G0401 need them as inserted.
    for (const QString &type : { u"D0401"_s, u"G0401"_s, u"B0401"_s }) {
        SCOPED_TRACE(type.toStdString());
        QDir(outDir).removeRecursively();
        // Held by the base class so that the checks below serve all three job types.
        std::unique_ptr<BatchJob> job;
        if (type == u"D0401"_s) {
            job = run<TAXPB100Job>(options);
        } else if (type == u"G0401"_s) {
            job = run<TAXPB146Job>(options);
        } else {
            // The same vouchers as a business buyer's, printed on paper.
            dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC008='22099131',MC257='Y' WHERE MC010 IN ('"_s
                + invoices.join(u"','"_s) + u"')"_s);
            job = run<TAXPB95Job>(options);
        }
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            // The same number is staged once for each type and the staging tables are not emptied
            // between the passes, so the queries have to filter on WC002 and WD002 as well.
            const QString number = u"12320240300000"_s + c.serial;
            EXPECT_EQ(column(u"SELECT WC063,WC064 FROM TAXWC WHERE WC002='"_s + type + u"' AND WC001='"_s
                          + number + u"'"_s),
                QStringList { c.header });
            EXPECT_EQ(column(u"SELECT WD010,WD014 FROM TAXWD WHERE WD002='"_s + type + u"' AND WD001='"_s
                          + number + u"' ORDER BY WD004"_s),
                c.expected);
            const QString file = outDir + u'/' + type + u'-' + number + u"-202403.XML"_s;
            // An assertion that ends the test, since expectValid has nothing to read without the
            // file.
            ASSERT_TRUE(QFile::exists(file)) << job->resultText().toStdString();
            expectValid({ file });
        }
    }
}

// The fixture's job() is called through this because the local variable of the same name already
// hides it in its own initialiser. It hands over a job that has not run yet, unlike run().
TEST_F(AllowanceJobsTest, AFileThatCannotBePlacedSaysToRunAgainWithoutATestPage)
{
    // A folder takes the first file's name after the commit: the voucher stays staged and
    // marked, its file waits in the temporary folder.
    auto job = this->job<TAXPB100Job>(kMarchAllowances);
    // The hook has to be set before Execute. It acts after the commit, so the database work stands
    // and only the placing of the file fails.
    job->AfterCommit = blockPlacing({ u"D0401-"_s + kV1 + u"-202403.XML"_s });
    job->Execute();
    // The voucher is marked by now, so a plain second run would pass it by; the message therefore
    // has to name the tick that takes marked vouchers again.
    EXPECT_TRUE(job->resultText().contains(u") 已暫存,請勾選[已上傳重新產生]重新執行"_s))
        << job->resultText().toStdString();
    EXPECT_FALSE(job->resultText().contains(u"由暫存產生XML"_s));
}

TEST_F(AllowanceJobsTest, D0401OptionsChooseTheVouchers)
{
    // Cases run one after another on the same rows. That works because chkUPDATE=N leaves MC272 as
    // it was and the staged headers are deleted after each case; otherwise the first case would
    // hide its vouchers from those that follow.
    const struct {
        QString options;
        QStringList numbers; // MC006 of the staged vouchers
        // Part of the message for missing required options; empty skips the check. With
        // btnReload=Y a date or an invoice number is enough, but a range without its lower bound,
        // ",AC00000002", counts as blank. Without btnReload the issue date is required even when
        // an invoice number is given.
        QString refusal;
    } cases[] = {
        { kMarchAllowances, { u"0000001"_s, u"0000002"_s }, {} },
        { kMarchAllowances + u"||cboMC004=3"_s, { u"0000005"_s }, {} },
        { kMarchAllowances + u"||rgMC010=AC00000002,AC00000002"_s, { u"0000002"_s }, {} },
        { u"btnReload=Y||msMC010=AC00000004"_s, { u"0000004"_s }, {} },
        { u"btnReload=Y||rgMC010=AC00000001,AC00000002"_s, { u"0000001"_s, u"0000002"_s }, {} },
        { u"rgMC007=2024/04/01,2024/04/30"_s, {}, {} },
        { u"btnReload=Y||rgMC010=,AC00000002"_s, {}, u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { u"msMC010=AC00000001"_s, {}, u"折讓開立日期"_s },
    };
    for (const auto &c : cases) {
        auto job = run<TAXPB100Job>(c.options + u"||chkUPDATE=N"_s);
        // The join leads from the staged allowance number back to the serial, which is what the
        // table lists.
        EXPECT_EQ(column(u"SELECT MC006 FROM TAXWC JOIN TAXMC ON MC211=WC001 ORDER BY MC006"_s), c.numbers)
            << c.options.toStdString() << "\n"
            << job->resultText().toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(job->resultText().contains(c.refusal)) << job->resultText().toStdString();
        }
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    }
}

TEST_F(AllowanceJobsTest, D0401FirstFailureEndsTheRunAndKeepsWhatCameBefore)
{
    // A SQLite trigger that makes the database refuse the lines of the second voucher. The error
    // reaches the job in the middle of that voucher, after the first one has been committed.
    rawSql("CREATE TRIGGER BLOCK2 BEFORE INSERT ON TAXWD WHEN NEW.WD001='1232024030000002' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = run<TAXPB100Job>(kMarchAllowances);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"XXX-折讓證明單號碼"_s + kV2 + u":轉出有誤!!("_s)) << result.toStdString();
    EXPECT_FALSE(result.contains(u"流水號:0000003"_s)); // the run ended before it
    EXPECT_EQ(files(outDir), QStringList { u"D0401-"_s + kV1 + u"-202403.XML"_s });
    // The second voucher's header is gone along with its lines: a voucher is staged whole or not
    // at all.
    EXPECT_EQ(column(u"SELECT DISTINCT WC001 FROM TAXWC"_s), QStringList { kV1 });
    EXPECT_EQ(marks(u"MC272"_s, u"0000001"_s, u"0000003"_s),
        (QStringList { u"0000001|Y"_s, u"0000002|N"_s, u"0000003|N"_s }));
}

// An allowance whose lines are not found under its serial (moved by a renumbering, or
// lost) is counted as a failure and named: no file, no mark, never passed over in silence.
TEST_F(AllowanceJobsTest, D0401AllowanceWithoutLinesIsCountedAndNamed)
{
    // The header of 0000002 stays and still meets the conditions; only its lines are moved to
    // another serial.
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='9999999' WHERE MD004='0000002'"_s);
    auto job = run<TAXPB100Job>(kMarchAllowances);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(
        u"XXX 折讓證明單號碼"_s + kV2 + u":查無折讓明細(申報年月:202403 流水號:0000002), 未轉出!"_s))
        << result.toStdString();
    EXPECT_EQ(job->FCommits, 1);
    // Only a lower bound, since the same run also refuses 0000003 for its blank number.
    EXPECT_GE(job->FRollBacks, 1);
    EXPECT_EQ(files(outDir), QStringList { u"D0401-"_s + kV1 + u"-202403.XML"_s });
    EXPECT_EQ(
        marks(u"MC272"_s, u"0000001"_s, u"0000002"_s), (QStringList { u"0000001|Y"_s, u"0000002|N"_s }));
}

TEST_F(AllowanceJobsTest, D0401AllowanceNumberThatIsNoFileNameIsRefused)
{
    // Put into the name pattern this gives D0401-../1-202403.XML, which is a path into another
    // folder and not a file name.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC211='../1' WHERE MC006='0000001'"_s);
    auto job = run<TAXPB100Job>(kMarchAllowances);
    EXPECT_TRUE(job->resultText().contains(u"XXX-無法產生XML檔(檔名不合法)"_s))
        << job->resultText().toStdString();
    // The search starts at the root of the test folders and not at outDir, so a file written to a
    // neighbouring folder would be found too.
    EXPECT_EQ(files(root.path()).filter(u"D0401"_s),
        QStringList { u"turnkey/SRC/D0401-"_s + kV2 + u"-202403.XML"_s });
    // A refused name does not end the run: the second voucher is still written and marked, unlike
    // after a database error.
    EXPECT_EQ(
        marks(u"MC272"_s, u"0000001"_s, u"0000002"_s), (QStringList { u"0000001|N"_s, u"0000002|Y"_s }));
}

// ----- B0401

TEST_F(AllowanceJobsTest, B0401RepairsNullCodesAndWritesTheGoldenFile)
{
    // B0401 has its own vouchers in the fixture, from serial 0000011 on, and picks only the first
    // of them with the options D0401 uses.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB95Job>(kMarchAllowances);
    const QString result = job->resultText();
    const QString name = u"B0401-1232024030000011-202403.XML"_s;
    EXPECT_EQ(files(outDir), QStringList { name }) << result.toStdString();
    expectGolden(outDir + u'/' + name);
    // In SQL a comparison with NULL is never true, so a voucher with a NULL code would drop out of
    // conditions such as "not yet uploaded". The job fills these codes and reports how many rows
    // it changed, one for each code here.
    EXPECT_TRUE(result.contains(u"修正 MC272折讓證明單上傳碼 NULL 筆數： 1"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"修正 MC263折讓單作廢碼 NULL 筆數： 1"_s));
    // The repair of MC208 is not reported while CustomID is empty; the next test shows it with the
    // setting on.
    EXPECT_FALSE(result.contains(u"MC208"_s));
    // The nameless line goes up as "商品折讓" with a warning.
    EXPECT_TRUE(result.contains(u"WWW 折讓單 發票號碼: AC00000011的品名空白... 直接改為\"商品折讓\" 上傳"_s));
    EXPECT_EQ(job->FWarnings, 1);
    // The replacement name is what gets staged in WD007, not just a wording in the XML. The buyer
    // is the real number 22099131, where D0401 stages ten zeros.
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC063,WC064,WD004,WD007,WD010,WD014 FROM TAXWC JOIN TAXWD ON "
                     u"WD001=WC001"_s),
        QStringList { u"1232024030000011|22099131|10|200|001|商品折讓|200|10"_s });
    EXPECT_EQ(marks(u"MC272"_s, u"0000011"_s, u"0000013"_s),
        (QStringList { u"0000011|Y"_s, u"0000012|N"_s, u"0000013|N"_s }));
    // Counted over the whole table: the repair also reaches vouchers that this run did not upload.
    EXPECT_EQ(
        column(u"SELECT COUNT(*) FROM TAXMC WHERE MC263 IS NULL OR MC272 IS NULL"_s), QStringList { u"0"_s });
}

// With this CustomID the confirmation code MC208 becomes a condition. The NULL is repaired to a
// value that does not count as confirmed, so the first run writes nothing.
TEST_F(AllowanceJobsTest, B0401ForTorwandTakesOnlyConfirmedVouchers)
{
    glb.glb.CustomID = u"TORWAND"_s;
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC208=NULL WHERE MC006='0000011'"_s);
    auto job = run<TAXPB95Job>(kMarchAllowances);
    EXPECT_TRUE(job->resultText().contains(u"修正 MC208確認碼 NULL 筆數： 1"_s))
        << job->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty());
    // The first run left MC272 unmarked, so confirming the voucher is enough and no reload option
    // is needed.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC208='Y' WHERE MC006='0000011'"_s);
    run<TAXPB95Job>(kMarchAllowances);
    EXPECT_EQ(files(outDir), QStringList { u"B0401-1232024030000011-202403.XML"_s });
}

// ----- D0501

TEST_F(AllowanceJobsTest, D0501StagesAHeaderMarksAndWritesTheGoldenFile)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB101Job>(kMarchAllowanceVoids);
    const QString result = job->resultText();
    const QString name = u"D0501-1232024030000021-202403.XML"_s;
    EXPECT_EQ(files(outDir), QStringList { name }) << result.toStdString();
    expectGolden(outDir + u'/' + name);
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000024"_s))
        << result.toStdString();
    // The void's own date and time, 20240310 and 10:00:00, come from the voucher, not from the
    // clock fixed at 1 April 08:00.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC004,WC005,WC006,WC007,WC031,WC039,WC040,WC041,WC042,WC044,WC057 "
                     u"FROM TAXWC"_s),
        QStringList {
            u"1232024030000021|D0501|20240305|0000000000|12345675||0|20240310|10:00:00|Y|N|退貨重開|TAXMC"_s });
    // A void is staged as a header alone, so the line table has to stay empty.
    EXPECT_TRUE(column(u"SELECT WD001 FROM TAXWD"_s).isEmpty());
    // Voids are marked in MC264, apart from the MC272 of the issue. 0000024 stays N because its
    // blank number was refused.
    EXPECT_EQ(marks(u"MC264"_s, u"0000021"_s, u"0000024"_s),
        (QStringList { u"0000021|Y"_s, u"0000022|N"_s, u"0000023|N"_s, u"0000024|N"_s }));

    // Marked: taken again only when asked, its header replaced.
    QDir(outDir).removeRecursively();
    // The folder was emptied above, so an empty list means that this run wrote nothing.
    run<TAXPB101Job>(kMarchAllowanceVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    run<TAXPB101Job>(kMarchAllowanceVoids + u"||btnReload=Y"_s);
    EXPECT_EQ(files(outDir), QStringList { name });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"1"_s });
}

TEST_F(AllowanceJobsTest, D0501OptionsChooseTheVouchers)
{
    // chkUPDATE=N and the DELETE at the end keep the cases independent, as in the D0401 table. The
    // void date rgMC260 is required: the last case gives only the issue date rgMC007 and is
    // refused.
    const struct {
        QString options;
        QStringList numbers;
        QString refusal;
    } cases[] = {
        { kMarchAllowanceVoids + u"||rgMC007=2024/03/01,2024/03/31"_s, { u"1232024030000021"_s }, {} },
        { kMarchAllowanceVoids + u"||rgMC007=2024/04/01,2024/04/30"_s, {}, {} },
        { kMarchAllowanceVoids + u"||msMC010=AC00000022,AC00000023"_s, {}, {} },
        { u"rgMC260=2024/04/01,2024/04/30"_s, {}, {} },
        { u"rgMC007=2024/03/01,2024/03/31"_s, {}, u"作廢日期"_s },
    };
    for (const auto &c : cases) {
        auto job = run<TAXPB101Job>(c.options + u"||chkUPDATE=N"_s);
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), c.numbers)
            << c.options.toStdString() << "\n"
            << job->resultText().toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(job->resultText().contains(c.refusal)) << job->resultText().toStdString();
        }
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    }
}

TEST_F(AllowanceJobsTest, D0501FirstFailureEndsTheRun)
{
    // Gives 0000024 a number so that it could be uploaded. Its absence afterwards then shows that
    // the run stopped, not that the voucher was refused.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC211='1232024030000025' WHERE MC006='0000024'"_s);
    // Here the marking is blocked, not the staging: the trigger fires on the UPDATE of voucher
    // 0000021.
    rawSql("CREATE TRIGGER BLOCK21 BEFORE UPDATE ON TAXMC WHEN NEW.MC006='0000021' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = run<TAXPB101Job>(kMarchAllowanceVoids);
    EXPECT_TRUE(job->resultText().contains(u"XXX-折讓證明單號碼1232024030000021:轉出有誤!!("_s))
        << job->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty()); // 0000024 comes after it and is not taken
    // The staged header does not outlive the failed mark, so the two belong to one transaction.
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
}

} // namespace
