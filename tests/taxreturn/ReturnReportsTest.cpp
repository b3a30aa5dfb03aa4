/*
 * Runs the report forms TfrmTAXPR05 and TfrmTAXPR06 on a test database and checks the rows, report
 * variables and PDF text they produce. A test inserts returns or vouchers with SQL, sets the
 * form's edits and lists directly, and then calls either begin(), which prepares the data without
 * rendering, or DoExportPdf(), whose file pdfText() reads back. Date and path settings live in the
 * shared Glb, so SetUp() assigns them again before each test. PDF text is checked only where
 * tools() finds the poppler programs.
 */
#include "support/WithForms.h"
#include "taxreturn/TaxReturnFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "taxreturn/forms/TAXPR05.h"
#include "taxreturn/forms/TAXPR06.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>

using namespace qntest;

namespace {

// storedReturn() and zero() write rows, return05() and begin() drive a form, and variable() reads
// a result as text. GoogleTest makes a new object for each test, so serial restarts at 0 and
// voucher numbers are unique only within one test.
class ReturnReportsTest : public WithForms<TaxReturnFixture> {
protected:
    void SetUp() override
    {
        // The base setup has to run first, since the script below needs the database connection in
        // dm.
        TaxReturnFixture::SetUp();
        runScript(dm->ADOConnection1, u"install/CREATE_DRVMB.SQL"_s); // the list's report formats
        Glb->FR_Path = sourcePath(u"reports"_s) + u'/';
        Glb->Report_modi.clear();
        Glb->DateKind = 1;
        Glb->DateSymbol = u"/"_s;
    }
    // A stored return row of a company and type with its refund columns.
    void storedReturn(const QString &xCompany, const QString &xType, const QString &xMG104 = u"NULL"_s)
    {
        // The amounts are the same in every row; only company, type and MG104 vary. xMG104 goes
        // into the statement without quotes, so the default is a real SQL NULL and "20" is a
        // number.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMG (MG001,MG002,MG003,MG004,MG009,MG010,MG015,MG042,MG086,MG090,MG091,MG104) "
            u"VALUES ('"_s
            + xCompany + u"','202411','202412',108000,108000,5400,5400,143000,2100,0,'"_s + xType + u"',"_s
            + xMG104 + u")"_s);
    }
    std::unique_ptr<TfrmTAXPR05> return05(const QString &xCompany, int xMode = 0)
    {
        // Fills the form for the period starting 2024/11. Setting the text of edt03 does not stand
        // in for leaving the edit: a test that needs the company name and FMA015 filled calls
        // edt03Exit() itself.
        auto f = form<TfrmTAXPR05>();
        f->me01->setText(u"2024/11"_s);
        f->cbo02->SetItemIndex(xMode);
        f->edt03->setText(xCompany);
        return f;
    }
    // The data step and the report's begin, without rendering.
    static bool begin(TfrmBaseReport &xForm)
    {
        // A refused preparation returns false before the query is opened; callers then print
        // texts() to show why. Otherwise the query stands on its first row when
        // frReport1BeginDoc() runs, and the tests read variables and fields only after that.
        if (!xForm.DoPrepare())
            return false;
        xForm.qryMain.open();
        xForm.qryMain.first();
        xForm.frReport1BeginDoc();
        return true;
    }
    // A zero-rate voucher (tax kind 2): company, month, format, amount, export method, proof, settled.
    void zero(const QString &xCompany, const QString &xYm, const QString &xFormat, const QString &xAmount,
        const QString &xExport, const QString &xProof, const QString &xSettled)
    {
        // Counting up before the insert gives each voucher its own numbers: the first gets 0000001
        // in MC006 and AB10000001 in MC010. The day is fixed at the 5th, so month 202411 is stored
        // as 20241105 and listed as 113-11-05. The amount is not quoted, so it must be a valid SQL
        // number, such as 10.5 or -10.5.
        ++serial;
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC012,MC026,"
            u"MC027,MC031,MC008,MC023) VALUES ('"_s
            + xCompany + u"','"_s + xYm + u"','"_s + xFormat + u"','"_s
            + QString::number(serial).rightJustified(7, u'0') + u"','"_s + xYm + u"05','AB"_s
            + QString::number(10000000 + serial) + u"',"_s + xAmount + u",'2','"_s + xExport + u"','"_s
            + xProof + u"','"_s + xSettled + u"','87654321','買方')"_s);
    }
    int serial = 0;
    static QString variable(TfrmBaseReport &xForm, const QString &xName)
    {
        return xForm.frReport1.variable(xName).toString();
    }
    static bool tools()
    {
        // Both programs must be on the PATH.
        return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()
            && !QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty();
    }
    static QString pdfText(const QString &file)
    {
        QProcess process;
        // The dash sends the text to standard output, and -layout keeps the columns of the page
        // side by side. If the program does not start, the result is an empty string and the
        // callers' text checks fail.
        process.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

} // namespace

TEST_F(ReturnReportsTest, The401ReportRefusesWithoutAStoredReturn)
{
    // Return data alone is not enough: no storedReturn() follows, so the form has no TAXMG row to
    // print. The messages are cleared just before DoPrepare() so that the text found comes from
    // that call.
    loadReturnData();
    auto f = return05(u"H"_s);
    messages->clear();
    EXPECT_FALSE(f->DoPrepare());
    EXPECT_TRUE(texts().contains(u"請先執行 401/403 申報書媒體產生作業!"_s))
        << texts().join(u'|').toStdString();
    EXPECT_EQ(f->windowTitle(), u"營業稅申報401表(TAXPR05)"_s);
    EXPECT_EQ(f->cboReportType->currentText(), u"(B).標準格式"_s);
}

TEST_F(ReturnReportsTest, The401ReportDateKindsAreaAndMasking)
{
    loadReturnData();
    storedReturn(u"H"_s, u"0"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMA SET MA011='新竹縣' WHERE MA001='H'"_s);
    dm->ADOConnection1.execute(
        u"UPDATE TAXME SET ME007='1',ME008=3,ME009=2,ME132=0,ME019=40 WHERE ME001='H' AND ME002='202411'"_s);

    // January 2024 printed on 15 February 2024 in each date kind.
    const struct {
        int kind;
        const char16_t *period, *date;
    } kinds[] = { { 1, u"202401", u"2024/02/15" }, { 2, u"202401", u"02/15/2024" },
        { 3, u"202401", u"15/02/2024" }, { 4, u"202401", u"113/02/15" } };
    // The same day is written in four ways: year first, month first, day first, and with the year
    // counted from 1911, where 2024 is 113. All four must give the same five parts. FMe01 is set
    // directly, past the edit that return05() filled with 2024/11.
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        Glb->DateKind = k.kind;
        auto f = return05(u"H"_s);
        f->FMe01 = QString::fromUtf16(k.period);
        f->edReportDate->setText(QString::fromUtf16(k.date));
        f->Get_data();
        EXPECT_EQ(QStringList({ f->lblYear1, f->lblMonth11, f->lblYear2, f->lblMonth2, f->lblDay2 }),
            QStringList({ u"113"_s, u"01"_s, u"113"_s, u"02"_s, u"15"_s }));
    }
    // The rest of the test needs kind 1 again, because return05() writes its period year first.
    Glb->DateKind = 1;

    auto f = return05(u"H"_s);
    f->edt03Exit();
    EXPECT_EQ(f->txt03->text(), u"H公司"_s);
    EXPECT_EQ(f->FMA015, u"1"_s);
    // edt03Exit() has set FMA015 to 1, and that is what puts the declarant into MA016A; the form g
    // further down skips the call and gets it in MA016B. Masking keeps six characters and stars
    // the last four. The column not used holds one space, not an empty string.
    ASSERT_TRUE(begin(*f)) << texts().join(u'|').toStdString();
    // A self-declaring company shows its declarant in the A columns, the number masked.
    EXPECT_EQ(f->qryMain.fieldByName(u"MA016A"_s).asString(), u"A12345****"_s);
    EXPECT_EQ(f->qryMain.fieldByName(u"MA016B"_s).asString(), u" "_s);
    EXPECT_EQ(f->qryMain.fieldByName(u"Sum31"_s).asString(), u"H"_s);
    EXPECT_EQ(variable(*f, u"AREA"_s), u"臺灣省新竹縣"_s);
    EXPECT_EQ(variable(*f, u"MONTH12"_s), u"12"_s);
    EXPECT_EQ(variable(*f, u"CHECK1"_s), u" "_s);
    EXPECT_EQ(variable(*f, u"CHECK4"_s), u"v"_s);
    EXPECT_EQ(variable(*f, u"ME004"_s), u"120"_s);
    // Quoted variables are texts, plain ones numbers.
    EXPECT_EQ(f->frReport1.variable(u"ME004"_s).typeId(), QMetaType::QString);
    EXPECT_EQ(f->frReport1.variable(u"ME008"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(f->frReport1.variable(u"ME008"_s).toLongLong(), 3);
    // Two sources side by side: ClientDataset2 holds the stored return, with the 108000 from
    // storedReturn(), and ClientDataSet3 the return data, with the 40 set by the UPDATE above.
    EXPECT_EQ(f->ClientDataset2.fieldByName(u"MG009"_s).asFloat(), 108000);
    EXPECT_EQ(f->ClientDataSet3.fieldByName(u"ME019"_s).asFloat(), 40);

    // Filled without leaving the edit: the declarant of a company that does not declare itself.
    auto g = return05(u"H"_s);
    ASSERT_TRUE(begin(*g));
    EXPECT_EQ(g->qryMain.fieldByName(u"MA016A"_s).asString(), u" "_s);
    EXPECT_EQ(g->qryMain.fieldByName(u"MA016B"_s).asString(), u"A12345****"_s);

    // 臺灣省 is put before the county only; the two cities stay as they are, with or without a
    // district after them.
    const struct {
        const char16_t *ma011, *area;
    } areas[]
        = { { u"高雄市", u"高雄市" }, { u"台北市大安區", u"台北市大安區" }, { u"新竹縣", u"臺灣省新竹縣" } };
    for (const auto &a : areas)
        EXPECT_EQ(TfrmTAXPR05::Area(QString::fromUtf16(a.ma011)), QString::fromUtf16(a.area));
}

TEST_F(ReturnReportsTest, The401ReportSumsTheCompaniesOfAHeadOfficeReturn)
{
    loadReturnData();
    // N is not among the units of any case, so its amounts count only when no unit is chosen.
    returnData(u"N"_s, u"202411"_s, u"202412"_s, { u"ME004=5"_s, u"ME132=7"_s, u"ME019=9"_s });
    for (const QString &company : { u"H"_s, u"A"_s })
        dm->ADOConnection1.execute(
            u"UPDATE TAXME SET ME132=10,ME019=100 WHERE ME001='"_s + company + u"' AND ME002='202411'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXME SET ME132=0,ME019=50 WHERE ME001='B' AND ME002='202411'"_s);
    // These MG104 values decide the refunds flag. The consolidated row has 20, and the type-2 rows
    // of H and A add up to 10 + 10 = 20, which matches. With no unit chosen N joins in, 25 no
    // longer equals 20, and the flag is false.
    storedReturn(u"H"_s, u"1"_s, u"20"_s);
    storedReturn(u"H"_s, u"2"_s, u"10"_s);
    storedReturn(u"A"_s, u"2"_s, u"10"_s);
    storedReturn(u"N"_s, u"2"_s, u"5"_s);
    struct Case {
        const char *name;
        QStringList units;
        QString count; // ME004
        bool refunds; // MG104 of H's consolidated row equals the type-2 sum
        double me132, me019;
    };
    // The counts fit 120 for H, 30 for A, 20 for B and 5 for N: 120 + 30 + 20 = 170, 120 + 30 =
    // 150, and all four make 175. ME019 adds up likewise, 100 + 100 + 50 = 250 with B and 200
    // without. Dropping equal rows would lose one of the two hundreds.
    const Case cases[] = {
        { "units A and B, the head office added", { u"A"_s, u"B"_s }, u"170"_s, true, 20, 250 },
        // Equal sums of H and A both count.
        { "the head office among the units", { u"A"_s, u"H"_s }, u"150"_s, true, 20, 200 },
        { "no unit: every company with return data", {}, u"175"_s, false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = return05(u"H"_s, 1);
        f->spl04->FList->clear(); // not the units saved by the case before
        f->spl04->FList->addItems(c.units);
        // The head office is added to the units unless it is already among them. An empty result
        // stands for no restriction, not for no company.
        EXPECT_EQ(f->ReturnCompanies().size(), c.units.isEmpty() ? 0 : c.units.contains(u"H"_s) ? 2 : 3);
        ASSERT_TRUE(begin(*f)) << texts().join(u'|').toStdString();
        EXPECT_EQ(variable(*f, u"ME004"_s), c.count);
        EXPECT_EQ(f->FGETME, c.refunds);
        EXPECT_EQ(f->qryMain.fieldByName(u"CHECK2"_s).asString(), u"v"_s);
        EXPECT_EQ(f->ClientDataset2.fieldByName(u"MG091"_s).asString(), u"1"_s);
        if (c.refunds) {
            EXPECT_EQ(f->ClientDataSet3.fieldByName(u"ME132"_s).asFloat(), c.me132);
            EXPECT_EQ(f->ClientDataSet3.fieldByName(u"ME019"_s).asFloat(), c.me019);
        } else {
            // Without matching refunds the dataset is not opened at all, so its fields must not be
            // read.
            EXPECT_FALSE(f->ClientDataSet3.active());
        }
    }
}

TEST_F(ReturnReportsTest, The401ReportPrintsOnePage)
{
    if (!tools())
        GTEST_SKIP() << "needs poppler-utils";
    loadReturnData();
    storedReturn(u"H"_s, u"0"_s);
    auto f = return05(u"H"_s);
    f->edt03Exit();
    f->edReportDate->setText(u"2024/12/20"_s);
    const QString file = root.path() + u"/TAXPR05.pdf"_s;
    ASSERT_TRUE(f->DoExportPdf(file)) << f->meResult->toPlainText().toStdString();
    ASSERT_EQ(f->FPrepared.pages.size(), 1u);
    const QString text = pdfText(file);
    for (const QString &expected : { u"營業人銷售額與稅額申報書(401)"_s, u"12345678"_s, u"108,000"_s,
             u"5,400"_s, u"143,000"_s, u"2,100"_s, u"A12345****"_s, u"王大明"_s, u"113"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    // Keeps the file for viewing when the variable names a target path. A failed text check above
    // does not prevent this, since EXPECT carries on. QFile::copy does not overwrite, so an
    // existing target stays as it was.
    if (qEnvironmentVariableIsSet("QN_KEEP_PDF"))
        QFile::copy(file, qEnvironmentVariable("QN_KEEP_PDF"));
}

TEST_F(ReturnReportsTest, TheZeroRateListRowsConditionAndTotals)
{
    // Proof 1 puts the amount into MC011A, proof 2 into MC011B, and proof 3 leaves 0 in both while
    // the voucher is still listed. The vouchers are chosen so that each of these occurs once among
    // the rows expected below.
    zero(u"H"_s, u"202411"_s, u"31"_s, u"1234567"_s, QString(), u"1"_s, QString());
    zero(u"H"_s, u"202412"_s, u"36"_s, u"89"_s, u"4"_s, u"2"_s, u"20241220"_s);
    zero(u"H"_s, u"202412"_s, u"36"_s, u"500"_s, u"4"_s, u"1"_s, QString()); // not listed
    zero(u"H"_s, u"202412"_s, u"31"_s, u"300"_s, QString(), u"3"_s, QString()); // in neither column
    zero(u"A"_s, u"202411"_s, u"31"_s, u"700"_s, QString(), u"1"_s, QString()); // another company
    auto f = form<TfrmTAXPR06>();
    EXPECT_EQ(f->windowTitle(), u"零稅率銷售額清單<套>(TAXPR06)"_s);
    f->msMC001->FList->addItem(u"H"_s);
    f->MC002->edA->setText(u"2024/11"_s);
    f->MC002->edB->setText(u"2024/12"_s);
    f->msMC004->FList->addItems({ u"31"_s, u"36"_s });
    f->ed03->setText(u"2"_s);
    f->ed04->setText(u"1"_s);
    ASSERT_TRUE(begin(*f)) << texts().join(u'|').toStdString();
    QStringList found;
    for (f->qryMain.first(); !f->qryMain.eof(); f->qryMain.next())
        found << f->qryMain.fieldByName(u"MC007C"_s).asString() + u'|'
                + f->qryMain.fieldByName(u"MC011A"_s).asString() + u'|'
                + f->qryMain.fieldByName(u"MC011B"_s).asString() + u'|'
                + f->qryMain.fieldByName(u"MC031C"_s).asString();
    // Ordered by export method, then issue date.
    EXPECT_EQ(found,
        (QStringList { u"113-11-05|1234567|0|"_s, u"113-12-05|0|0|"_s, u"113-12-05|0|89|113-12-20"_s }));
    // The loop above ended past the last row, so the query has to go back before fields are read.
    f->qryMain.first();
    EXPECT_EQ(f->qryMain.fieldByName(u"YEAR1"_s).asString(), u"113"_s);
    EXPECT_EQ(f->qryMain.fieldByName(u"MONTH11"_s).asString(), u"11"_s);
    EXPECT_EQ(f->qryMain.fieldByName(u"MONTH12"_s).asString(), u"12"_s);
    // The totals are formatted with thousands separators, and the third is the sum of both
    // columns: 1,234,567 + 89 = 1,234,656.
    EXPECT_EQ(variable(*f, u"MC011A_T"_s), u"1,234,567"_s);
    EXPECT_EQ(variable(*f, u"MC011B_T"_s), u"89"_s);
    EXPECT_EQ(variable(*f, u"MC011AB_T"_s), u"1,234,656"_s);
    EXPECT_EQ(variable(*f, u"ED03"_s), u"2"_s);
    EXPECT_FALSE(f->ReportRange.contains(u"證明方式"_s));

    // Through customs only: the one voucher, and the choice in the condition text.
    f->cboMC027->SetItemIndex(1);
    // The same form is prepared a second time, so the new choice must replace the earlier rows,
    // condition text and totals, not add to them.
    ASSERT_TRUE(begin(*f));
    EXPECT_EQ(f->qryMain.recordCount(), 1);
    EXPECT_TRUE(f->ReportRange.contains(u"2.經海關"_s)) << f->ReportRange.toStdString();
    EXPECT_EQ(variable(*f, u"MC011AB_T"_s), u"89"_s);

    // Returns instead of skipping: the checks above have already run, and a skip would report the
    // whole test as not done.
    if (!tools())
        return;
    // This choice has to list both proofs again, since the total 1,234,656 expected in the PDF
    // needs the 89 as well as the 1,234,567.
    f->cboMC027->SetItemIndex(2);
    const QString file = root.path() + u"/TAXPR06.pdf"_s;
    ASSERT_TRUE(f->DoExportPdf(file)) << f->meResult->toPlainText().toStdString();
    const QString text = pdfText(file);
    for (const QString &expected : { u"零稅率銷售額清單"_s, u"1,234,567"_s, u"1,234,656"_s, u"113-12-20"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
}

// The list's two amount columns each hold 0 where the proof is the other's: a
// first voucher in neither column leaves the fractions after it as stored, and
// the totals round once.
TEST_F(ReturnReportsTest, TheZeroRateListKeepsTheFractionsAfterAWholeFirstRow)
{
    // This voucher has to be inserted first. All five share export method and date, and the
    // expected rows follow the order of entry, so its 0|0 row leads the list.
    zero(u"H"_s, u"202411"_s, u"31"_s, u"300"_s, QString(), u"3"_s, QString());
    zero(u"H"_s, u"202411"_s, u"31"_s, u"10.5"_s, QString(), u"1"_s, QString());
    zero(u"H"_s, u"202411"_s, u"31"_s, u"30.75"_s, QString(), u"2"_s, QString());
    zero(u"H"_s, u"202411"_s, u"31"_s, u"20.5"_s, QString(), u"1"_s, QString());
    zero(u"H"_s, u"202411"_s, u"31"_s, u"-10.5"_s, QString(), u"2"_s, QString());
    auto f = form<TfrmTAXPR06>();
    f->msMC001->FList->addItem(u"H"_s);
    f->MC002->edA->setText(u"2024/11"_s);
    f->MC002->edB->setText(u"2024/11"_s);
    f->msMC004->FList->addItem(u"31"_s);
    ASSERT_TRUE(begin(*f)) << texts().join(u'|').toStdString();
    QStringList found;
    for (f->qryMain.first(); !f->qryMain.eof(); f->qryMain.next())
        found << f->qryMain.fieldByName(u"MC011A"_s).asString() + u'|'
                + f->qryMain.fieldByName(u"MC011B"_s).asString();
    EXPECT_EQ(found, (QStringList { u"0|0"_s, u"10.5|0"_s, u"0|30.75"_s, u"20.5|0"_s, u"0|-10.5"_s }));
    // 10.5 + 20.5; 30.75 - 10.5; 51.25
    EXPECT_EQ(variable(*f, u"MC011A_T"_s), u"31"_s);
    EXPECT_EQ(variable(*f, u"MC011B_T"_s), u"20"_s);
    EXPECT_EQ(variable(*f, u"MC011AB_T"_s), u"51"_s);
}
