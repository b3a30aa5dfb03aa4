/*
 * Runs the TAXPB97 job against a loaded set of sales slips and compares what it leaves behind: the
 * result text, the XML files in the output folder, the staged rows in TAXWC and TAXWD, and the
 * marks on the slips in COPTG. Each test hands the job an option string, and the job's answer is
 * read back through SQL and the written files. Marks, staging and files outlive a run, so a test
 * that runs the job repeatedly resets whichever of them would change the next selection or blur
 * the next check.
 */
#include "mig/MigFixture.h"

#include "upload/TAXPB97Job.h"

#include <QDir>

using namespace qntest;

namespace {

// The list is compared with the folder's listing as a whole, so order counts and an extra file
// fails too. AC00000006 is missing on purpose, because the job refuses it.
const QStringList kC0401Files { u"C0401-AC00000001-202401.XML"_s, u"C0401-AC00000002-202401.XML"_s,
    u"C0401-AC00000003-202401.XML"_s, u"C0401-AC00000004-202401.XML"_s, u"C0401-AC00000005-202401.XML"_s };

class TAXPB97JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','TAXPB97','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
    }
    // Reuses the fixture's template under the same name, which this member hides; the qualified
    // call keeps it from calling itself.
    std::unique_ptr<TAXPB97Job> run(const QString &options) { return MigFixture::run<TAXPB97Job>(options); }
};

TEST_F(TAXPB97JobTest, StagesMarksAndWritesTheGoldenFiles)
{
    // The clock is pinned because golden files have fixed contents, and a time taken from the real
    // clock would differ from one run to the next.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();
    // The result text is streamed into the failure message, since it carries the job's own reason
    // for refusing an invoice.
    EXPECT_EQ(files(outDir), kC0401Files) << result.toStdString();
    for (const QString &name : kC0401Files)
        expectGolden(outDir + u'/' + name);
    // One commit for each invoice written; the refused AC00000006 adds none.
    EXPECT_EQ(form->FCommits, 5);

    // An invoice on two unvoided slips is refused, unstaged and unmarked.
    EXPECT_TRUE(result.contains(u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:AC00000006"_s))
        << result.toStdString();
    EXPECT_TRUE(result.contains(u"發票號碼:AC00000001 銷貨單:2302-20240115001"_s));
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC WHERE WC001='AC00000006'"_s).isEmpty());

    // Consumers tax included; the B2C2B twin before tax, named by its number, without address or contacts.
    EXPECT_EQ(column(u"SELECT WC001,WC005,WC007,WC022,WC023,WC024,WC031,WC035,WC036,WC060,WC061,WC062,WC063,"
                     u"WC064,WC091 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AC00000001|0000000000|1|一二三四|台北市大安區1號|陳五|0|0||315|0|0|0|315|"_s,
            u"AC00000002|22099131|1|22099131|||0|0||300|0|0|15|315|"_s,
            u"AC00000003|0000000000|2|海外旅客||陳五|0|30|USD|0|0|3000|0|3000|1"_s,
            u"AC00000004|0000000000|1|王先生||陳五|0|0||105|0|0|0|105|"_s,
            u"AC00000005|0000000000|1|林小姐||陳五|0|0||210|0|0|0|210|"_s }));
    // Line prices follow the same split. For the consumer 105 / 2 and 210 / 4 both give 52.5 with
    // no tax; for the twin 100 / 2 and 200 / 4 give 50, with the tax of 5 and 10 kept apart. The
    // second line of AC00000003 has no amount but is still staged.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD008,WD009,WD010,WD012,WD014 FROM TAXWD WHERE WD001<'AC00000004' "
                     u"ORDER BY WD001,WD004"_s),
        (QStringList { u"AC00000001|001|2|52.5|105|包|0"_s, u"AC00000001|002|4|52.5|210|盒|0"_s,
            u"AC00000002|001|2|50|100|包|5"_s, u"AC00000002|002|4|50|200|盒|10"_s,
            u"AC00000003|001|10|300|3000|PCS|0"_s, u"AC00000003|002|0|0|0||0"_s }));
    // Upload marks; the annulment state "y" becomes "Y", an empty one "N".
    EXPECT_EQ(column(u"SELECT TG014,TG259,TG272 FROM COPTG WHERE TG014 LIKE 'AC%' ORDER BY TG002"_s),
        (QStringList { u"AC00000001|Y|N"_s, u"AC00000002|Y|N"_s, u"AC00000003|Y|N"_s, u"AC00000004|Y|N"_s,
            u"AC00000005|Y|Y"_s, u"AC00000006|N|"_s, u"AC00000006|N|"_s }));
}

// The batch number in the advice is the run's time and user: 2024-02-01 09:30:15 and U1 give
// 20240201093015_U1. That number is what the file can be written again from.
TEST_F(TAXPB97JobTest, AFileThatCannotBePlacedNamesTheBatchToWriteAgain)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    // The job is only built here, so that the hook can be attached before Execute; run() would
    // return a job that has already finished.
    auto form = job<TAXPB97Job>(kJanuaryDates);
    // The block takes effect after the commit, so the invoice is already staged when its file
    // fails to reach the folder.
    form->AfterCommit = blockPlacing({ kC0401Files[0] });
    form->Execute();
    EXPECT_TRUE(
        form->resultText().contains(u") 已暫存,請以[由暫存產生XML]重新產生,批次號:20240201093015_U1"_s))
        << form->resultText().toStdString();
}

// Each case runs the job with other options and reads the staged numbers to see which invoices
// were chosen. The February case expects an empty list, since the invoices are from January.
TEST_F(TAXPB97JobTest, OptionsChooseTheInvoices)
{
    const struct {
        QString options;
        QStringList numbers;
    } cases[] = {
        { kJanuaryDates + u"||chkTG263ABC=N"_s,
            { u"AC00000001"_s, u"AC00000002"_s, u"AC00000003"_s, u"AC00000005"_s } },
        { kJanuaryDates + u"||sp04=AC00000002,AC00000003"_s, { u"AC00000002"_s, u"AC00000003"_s } },
        { u"btnReload=Y||sp03=AC00000005"_s, { u"AC00000005"_s } },
        { u"sp01=2024/02/01,2024/02/29"_s, {} },
    };
    for (const auto &c : cases) {
        // Staging is emptied before each run, so the rows read afterwards are that run's own.
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        auto form = run(c.options);
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), c.numbers)
            << c.options.toStdString() << "\n"
            << form->resultText().toStdString();
        // Takes the upload marks off again. Without this the next case would find its invoices
        // already uploaded and pass over them.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N' WHERE TG001='2302'"_s);
    }
}

// Follows the marks through three runs: the first uploads five invoices, the second finds nothing
// to do, and the third takes the one invoice whose state was set back to annulled.
TEST_F(TAXPB97JobTest, AnUploadedInvoiceComesAgainOnlyWhenAnnulledOrAsked)
{
    run(kJanuaryDates);
    // In SQL a comparison with NULL is never true, so a row without a value in WC067 would drop
    // out. Getting five rows therefore shows that each staged invoice has one.
    EXPECT_TRUE(column(u"SELECT WC067 FROM TAXWC WHERE WC067<>'x'"_s).size() == 5);
    dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    // The folder is emptied so that a file found later must come from the later run.
    QDir(outDir).removeRecursively();
    run(kJanuaryDates);
    EXPECT_TRUE(files(outDir).isEmpty()); // all marked, none annulled any more
    // The small "y" is the state that lets an uploaded invoice through once more. The run turns it
    // into "Y", so the invoice does not come back a third time.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG272='y' WHERE TG014='AC00000001'"_s);
    run(kJanuaryDates);
    EXPECT_EQ(files(outDir), QStringList { kC0401Files[0] });
    EXPECT_EQ(column(u"SELECT TG272 FROM COPTG WHERE TG014='AC00000001'"_s), QStringList { u"Y"_s });
}

// A line without an item name on AC00000001 (lines 咖啡豆 100 + 5 and 濾紙 200 + 10)
// or on its B2C2B twin AC00000002: with an amount or a tax it refuses the invoice
// with its reason, whatever its unit (nothing staged, marked or written); without
// either it is left out, and the header carries the slip's amounts. Every written
// file validates against the platform's schemas.
TEST_F(TAXPB97JobTest, ANamelessLineIsRefusedWhenPricedAndLeftOutWhenNot)
{
    const struct {
        const char *name;
        QString number, second; // the invoice and its second line's columns
        bool refused = true;
    } cases[] = {
        { "no unit nor price, the header would say 105", u"AC00000001"_s, u"TH005='',TH009='',TH013=0"_s },
        { "blanks for a name", u"AC00000001"_s, u"TH005='   ',TH009='',TH013=0"_s },
        { "a unit and a price", u"AC00000001"_s, u"TH005=''"_s },
        { "a discount", u"AC00000001"_s, u"TH005='',TH009='',TH008=0,TH013=0,TH035=-10,TH037=-10,TH038=0"_s },
        { "a buyer number's tax only", u"AC00000002"_s,
            u"TH005='',TH009='',TH008=0,TH013=0,TH035=0,TH037=0,TH038=10"_s },
        { "no amount", u"AC00000001"_s, u"TH005='',TH009='',TH008=0,TH013=0,TH035=0,TH037=0,TH038=0"_s,
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same state: no files, no staging, no marks, and the second
        // lines put back. Otherwise an earlier case's leftovers could decide the outcome of a
        // later one.
        QDir(outDir).removeRecursively();
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXWD"_s);
        dm->ADOConnection1.execute(
            u"UPDATE COPTG SET TG259='N' WHERE TG014 IN ('AC00000001','AC00000002')"_s);
        // Restores every column that a case may change, on both slips. It has to run before the
        // case's own UPDATE, which would otherwise be overwritten.
        dm->ADOConnection1.execute(
            u"UPDATE COPTH SET TH005='濾紙 <大>',TH008=4,TH009='盒',TH013=200,TH035=200,TH037=200,TH038=10 "
            u"WHERE TH002 IN ('20240115001','20240116001') AND TH003='0002'"_s);
        // The case names an invoice, but lines are keyed by slip number, so the slip is looked up
        // through COPTG.
        dm->ADOConnection1.execute(u"UPDATE COPTH SET "_s + c.second
            + u" WHERE TH003='0002' AND TH002=(SELECT TG002 FROM COPTG WHERE TG014='"_s + c.number + u"')"_s);
        // The slip's own amounts are those of its first line when the second has none.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG045="_s + (c.refused ? u"300"_s : u"100"_s)
            + u",TG046="_s + (c.refused ? u"15"_s : u"5"_s) + u" WHERE TG014='AC00000001'"_s);
        // Narrowed to the case's invoice, so that the commit count can only be 0 or 1 and the
        // staging checks need no filter.
        auto job = run(kJanuaryDates + u"||sp03="_s + c.number);
        const QString result = job->resultText();
        const QString file = outDir + u"/C0401-"_s + c.number + u"-202401.XML"_s;
        const QStringList mark = column(u"SELECT TG259 FROM COPTG WHERE TG014='"_s + c.number + u"'"_s);
        if (c.refused) {
            const QString slip = c.number == u"AC00000001"_s ? u"20240115001"_s : u"20240116001"_s;
            EXPECT_TRUE(result.contains(u"XXX"_s)
                && result.contains(u" 品名不可空白.單號:2302-"_s + slip + u" 發票號碼:"_s + c.number))
                << result.toStdString();
            EXPECT_GE(job->FErrors, 1);
            EXPECT_EQ(job->FCommits, 0);
            EXPECT_TRUE(files(outDir).isEmpty());
            EXPECT_EQ(mark, QStringList { u"N"_s });
            EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
            EXPECT_TRUE(column(u"SELECT WD001 FROM TAXWD"_s).isEmpty());
            // A refused invoice has no file, so the checks on contents below are for the accepted
            // case alone.
            continue;
        }
        // An ASSERT rather than an EXPECT: it leaves the test here, since the checks below read
        // the file.
        ASSERT_TRUE(QFile::exists(file)) << result.toStdString();
        EXPECT_EQ(job->FCommits, 1);
        EXPECT_EQ(mark, QStringList { u"Y"_s });
        // Only the first line remains: 100 + 5 = 105 for a consumer, tax included, so the header's
        // tax is 0.
        EXPECT_EQ(column(u"SELECT WC060,WC063,WC064 FROM TAXWC"_s), QStringList { u"105|0|105"_s });
        EXPECT_EQ(column(u"SELECT WD004,WD007,WD010 FROM TAXWD"_s), QStringList { u"001|咖啡豆|105"_s });
        const QByteArray xml = bytes(file);
        EXPECT_EQ(xml.count("<ProductItem>"), 1) << xml.toStdString();
        for (const char *element : { "<SalesAmount>105</SalesAmount>", "<TaxAmount>0</TaxAmount>",
                 "<TotalAmount>105</TotalAmount>" })
            EXPECT_TRUE(xml.contains(element)) << element << "\n" << xml.toStdString();
        expectValid({ file });
    }
}

// Fractional invoices of every kind: the header carries the charged total rounded
// once, the tax whole on its own (none for a consumer), zero-rate and exempt sales
// whole on their own and the taxable sales what is left; the lines keep their
// decimals. Every file validates against the platform's schemas.
TEST_F(TAXPB97JobTest, TheHeaderCarriesTheChargedTotalRoundedOnce)
{
    // Halves round up: 100.5 becomes 101 and 499.5 becomes 500. For the business, 30.75 + 1.54 =
    // 32.29 gives a total of 32, the tax 1.54 gives 2, and the sales are the remaining 30;
    // rounding each part alone would give 31 + 2 = 33. In every case the two lines add up to the
    // slip's header, as 20.5 + 10.25 = 30.75.
    const struct {
        const char *name;
        QString number, slip, header, line1, line2;
        QString amounts; // SalesAmount|FreeTaxSalesAmount|ZeroTaxSalesAmount|TaxAmount|TotalAmount
    } cases[] = {
        { "a consumer's 10.5 + 0.5 (not 11 + 1)", u"AC00000001"_s, u"20240115001"_s,
            u"TG045=10.5,TG046=0.5"_s, u"TH037=5.25,TH038=0.25"_s, u"TH037=5.25,TH038=0.25"_s,
            u"11|0|0|0|11"_s },
        { "a business's 30.75 + 1.54 (not 31 + 2)", u"AC00000002"_s, u"20240116001"_s,
            u"TG045=30.75,TG046=1.54"_s, u"TH037=20.5,TH038=1.03"_s, u"TH037=10.25,TH038=0.51"_s,
            u"30|0|0|2|32"_s },
        { "zero rate", u"AC00000003"_s, u"20240117001"_s, u"TG045=100.5,TG046=0"_s, u"TH037=100.5,TH038=0"_s,
            u"TH037=0,TH038=0"_s, u"0|0|101|0|101"_s },
        { "exempt", u"AC00000005"_s, u"20240119001"_s, u"TG017='4',TG045=499.5,TG046=0"_s,
            u"TH037=499.5,TH038=0"_s, u"TH037=0,TH038=0"_s, u"0|500|0|0|500"_s },
    };
    // All four slips are changed first and then go through one run together, so the numbers are
    // collected for its option.
    QStringList numbers;
    for (const auto &c : cases) {
        numbers << c.number;
        dm->ADOConnection1.execute(u"UPDATE COPTG SET "_s + c.header + u" WHERE TG002='"_s + c.slip + u"'"_s);
        for (const auto &[sequence, line] :
            { std::pair { u"0001"_s, c.line1 }, std::pair { u"0002"_s, c.line2 } })
            dm->ADOConnection1.execute(u"UPDATE COPTH SET "_s + line + u" WHERE TH002='"_s + c.slip
                + u"' AND TH003='"_s + sequence + u"'"_s);
    }
    auto job = run(kJanuaryDates + u"||sp03="_s + numbers.join(u','));
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = outDir + u"/C0401-"_s + c.number + u"-202401.XML"_s;
        const QString xml = QString::fromUtf8(bytes(file));
        QStringList amounts;
        for (const char16_t *element :
            { u"SalesAmount", u"FreeTaxSalesAmount", u"ZeroTaxSalesAmount", u"TaxAmount", u"TotalAmount" }) {
            const QString name = QString::fromUtf16(element);
            // The search includes the opening bracket, so SalesAmount is not found inside
            // FreeTaxSalesAmount. Adding the name's length and 2 for the brackets moves to the
            // first character of the value.
            const qsizetype from = xml.indexOf(u'<' + name + u'>') + name.size() + 2;
            amounts << xml.mid(from, xml.indexOf(u"</"_s + name, from) - from);
        }
        EXPECT_EQ(amounts.join(u'|'), c.amounts) << xml.toStdString();
        expectValid({ file });
    }
}

} // namespace
