// The registers and e-invoice statistics: the statement each builds over the
// shipped stored queries (the marker lines replaced) and a run over fixture rows.
#include "RegistersFixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "registers/forms/TAXPR01.h"
#include "registers/forms/TAXPR02.h"
#include "registers/forms/TAXPR80.h"
#include "registers/forms/TAXPR81.h"
#include "registers/forms/TAXPR85.h"
#include "registers/forms/TAXPR87.h"

#include <QFile>
#include <QProcess>

using namespace qntest;

namespace {

// Takes six report forms through the same steps: conditions go into the controls, DoPrepare turns
// them into the statement of qryMain, and the test reads that statement, opens the query and
// compares columns. DoPrepare refuses in two ways, by throwing plat::Abort or by returning false
// after showing a message. Messages collect until shown() is called, so a test empties them before
// a step whose messages it compares. SetUp's vouchers are present in every test, and tests that
// need other tables or a separate company insert their own rows. Two tests go on to an exported
// PDF and to the preview.
class RegisterForms : public WithForms<RegistersFixture> {
protected:
    void SetUp() override
    {
        RegistersFixture::SetUp();
        // Input vouchers of C01: a three-part invoice, a deduction code 3, a void one,
        // one of another month; an output voucher that no input register shows.
        voucher(u"C01"_s, u"202501"_s, u"21"_s, u"0000001"_s, u"20250105"_s, u"AA00000001"_s, 1000, u"1"_s,
            50, u"1"_s, u"04595257"_s, u"12345678"_s);
        // The "3" is the deduction code: the tax of 100 is stored, but the deductible column has
        // to read 0.
        voucher(u"C01"_s, u"202501"_s, u"22"_s, u"0000002"_s, u"20250106"_s, u"AA00000002"_s, 2000, u"1"_s,
            100, u"3"_s);
        // "D" makes an input voucher void, as "F" does for output voucher 0000006 below. Void
        // vouchers stay in the registers and read 作廢 there instead of being left out.
        voucher(u"C01"_s, u"202502"_s, u"21"_s, u"0000003"_s, u"20250201"_s, u"AA00000003"_s, 0, u"D"_s, 0);
        voucher(u"C01"_s, u"202503"_s, u"21"_s, u"0000004"_s, u"20250301"_s, u"AA00000004"_s);
        voucher(u"C01"_s, u"202501"_s, u"35"_s, u"0000005"_s, u"20250107"_s, u"AB00000001"_s);
        voucher(u"C01"_s, u"202502"_s, u"31"_s, u"0000006"_s, u"20250210"_s, u"AB00000002"_s, 0, u"F"_s, 0);
        // Both lines belong to voucher 0000001 and add up to its 1000: 10 x 50 and 5 x 100.
        exec(
            u"INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
            u"('C01','202501','0000001','0001','紙箱',10,50,500),('C01','202501','0000001','0002','膠帶',5,100,500)"_s);
    }
    static void setRange(TZTRange *xRange, const QString &xFrom, const QString &xTo)
    {
        xRange->edA->setText(xFrom);
        xRange->edB->setText(xTo);
    }
};

} // namespace

TEST_F(RegisterForms, TheInputRegisterSelectsInputVouchersInTheChosenOrder)
{
    auto f = form<TfrmTAXPR01>();
    // Both required conditions are refused while empty.
    EXPECT_THROW(f->DoPrepare(), plat::Abort);
    setRange(f->rgMC002, u"202501"_s, u"202502"_s);
    // The months alone are not enough: the voucher kinds are still empty, so the second required
    // condition aborts.
    EXPECT_THROW(f->DoPrepare(), plat::Abort);
    f->msMC004->setOptionValue(u"21,22"_s);
    shown();

    // Order 0 sorts by voucher kind, month, date and number, and order 1 by voucher number. Report
    // type 1 is the variant with goods lines, which also opens qryDetail.
    const struct {
        int order, type;
        QString orderText;
        bool lines;
    } cases[] = {
        { 0, 0, u" ORDER BY MC001, MC004, MC002, MC007, MC010 "_s, false },
        { 1, 0, u" ORDER BY MC001, MC006 "_s, false },
        { 0, 1, u" ORDER BY MC001, MC004, MC002, MC007, MC010 "_s, true },
    };
    for (const auto &c : cases) {
        f->rdoOrder->WriteItemIndex(c.order);
        f->cboReportType->setCurrentIndex(c.type);
        ASSERT_TRUE(f->DoPrepare()) << shown().join(u'|').toStdString();
        const QString sql = f->qryMain.sqlText();
        // The condition on the first digit is there whatever kinds are chosen, and it keeps output
        // vouchers such as 31 and 35 out.
        EXPECT_TRUE(sql.contains(u" WHERE SUBSTRING(MC004,1,1)= '2'  "_s)) << sql.toStdString();
        EXPECT_TRUE(sql.contains(u" AND MC004 IN (N'21',N'22')"_s)) << sql.toStdString();
        EXPECT_TRUE(sql.contains(u"(MC002>=N'202501' AND MC002<=N'202502')"_s)) << sql.toStdString();
        // Matching at the end also shows that no condition lands behind the sort, where it would
        // break the statement.
        EXPECT_TRUE(sql.endsWith(c.orderText.trimmed())) << sql.toStdString();
        f->qryMain.open();
        // Vouchers 0000001 to 0000003. The March voucher fails on its month and the two output
        // vouchers on their kind.
        EXPECT_EQ(values(f->qryMain, u"MC010"_s).size(), 3);
        EXPECT_EQ(f->qryDetail.active(), c.lines);
        if (c.lines) {
            EXPECT_EQ(values(f->qryDetail, u"品名"_s), (QStringList { u"紙箱"_s, u"膠帶"_s }));
        }
        // Both queries are closed so that active() in the next pass speaks for that pass and not
        // for a query left open.
        f->qryMain.close();
        f->qryDetail.close();
    }
    // Deduction code 3 deducts nothing; a void voucher reads "作廢".
    f->rdoOrder->WriteItemIndex(1);
    f->cboReportType->setCurrentIndex(0);
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    // In voucher order: the tax of 50 is kept, code 3 turns 100 into 0, and the void voucher has
    // no tax to deduct.
    EXPECT_EQ(values(f->qryMain, u"可扣抵稅額"_s), (QStringList { u"50"_s, u"0"_s, u"0"_s }));
    EXPECT_EQ(values(f->qryMain, u"MC012"_s), (QStringList { u"應稅外加"_s, u"應稅外加"_s, u"作廢"_s }));
    // Kind 21 reads 三聯式 and kind 22 reads 二聯式.
    EXPECT_EQ(values(f->qryMain, u"MC004C"_s), (QStringList { u"三聯式"_s, u"二聯式"_s, u"三聯式"_s }));
}

// The deductible tax is the voucher's tax or a literal 0: after a first voucher
// that deducts nothing, the taxes of the vouchers after it read as stored.
TEST_F(RegisterForms, TheInputRegisterKeepsTheTaxesAfterAWholeFirstRow)
{
    // This voucher sorts first and gives the literal 0. If the column took a whole-number type
    // from that row, the 10.5 after it would lose its fraction.
    voucher(u"C02"_s, u"202501"_s, u"21"_s, u"0000011"_s, u"20250105"_s, u"CC00000011"_s, 2000, u"1"_s, 100,
        u"3"_s);
    voucher(u"C02"_s, u"202501"_s, u"21"_s, u"0000012"_s, u"20250106"_s, u"CC00000012"_s, 210, u"1"_s, 10.5);
    // Code "2" still deducts, unlike "3", so 30.75 is expected in full.
    voucher(u"C02"_s, u"202501"_s, u"22"_s, u"0000013"_s, u"20250107"_s, u"CC00000013"_s, 615, u"1"_s, 30.75,
        u"2"_s);
    // A negative voucher: its tax has to come through with both sign and fraction, as -10.5.
    voucher(
        u"C02"_s, u"202501"_s, u"23"_s, u"0000014"_s, u"20250108"_s, u"CC00000014"_s, -210, u"1"_s, -10.5);
    auto f = form<TfrmTAXPR01>();
    setRange(f->rgMC002, u"202501"_s, u"202501"_s);
    // Keeps SetUp's C01 vouchers of the same month out of the list.
    f->msMC001->setOptionValue(u"C02"_s);
    f->msMC004->setOptionValue(u"21,22,23"_s);
    ASSERT_TRUE(f->DoPrepare()) << shown().join(u'|').toStdString();
    f->qryMain.open();
    EXPECT_EQ(
        values(f->qryMain, u"可扣抵稅額"_s), (QStringList { u"0"_s, u"10.5"_s, u"30.75"_s, u"-10.5"_s }));
}

TEST_F(RegisterForms, TheShippedLayoutPrintsEachVoucherWithItsLines)
{
    // The layouts are taken from the source tree, so the test prints with the files as shipped.
    Glb->FR_Path = sourcePath(u"reports"_s) + u'/';
    Glb->Report_modi.clear();
    auto f = form<TfrmTAXPR01>();
    setRange(f->rgMC002, u"202501"_s, u"202501"_s);
    f->msMC004->setOptionValue(u"21"_s);
    f->cboReportType->setCurrentIndex(1);
    const QString file = root.path() + u"/TAXPR01.pdf"_s;
    ASSERT_TRUE(f->DoExportPdf(file)) << shown().join(u'|').toStdString();
    QProcess text;
    // Reads the PDF back as text; the last "-" sends it to standard output. The pdftotext program
    // has to be installed: if it cannot start, waitForFinished returns false and the test stops
    // there.
    text.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(u"進項發票明細表(TAXPR01)"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"AA00000001"_s)) << page.toStdString();
    // indexOf gives -1 for text that is not found, so this line also fails when 紙箱 is not printed
    // at all.
    EXPECT_LT(page.indexOf(u"AA00000001"_s), page.indexOf(u"紙箱"_s)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"膠帶"_s)) << page.toStdString();
}

TEST_F(RegisterForms, TheOutputRegisterFillsTheStoredQueryMarkers)
{
    auto f = form<TfrmTAXPR02>();
    setRange(f->rgMC002, u"202501"_s, u"202502"_s);
    f->msMC004->setOptionValue(u"31,35"_s);
    f->msMC001->setOptionValue(u"C01"_s);
    f->rdoOrder->WriteItemIndex(1);
    ASSERT_TRUE(f->DoPrepare()) << shown().join(u'|').toStdString();
    const QString sql = f->qryMain.sqlText();
    // Compared whole, because the order is fixed by the form: seller, kinds, months, although the
    // test filled in the months first and the seller last.
    EXPECT_EQ(markerLine(sql, u"/*WHERE*/"_s),
        u"/*WHERE*/WHERE SUBSTRING(MC004,1,1)='3'  AND MC001 IN (N'C01') AND MC004 IN (N'31',N'35') AND "
        u"(MC002>=N'202501' AND MC002<=N'202502')"_s);
    EXPECT_EQ(markerLine(sql, u"/*ORDER*/"_s), u"/*ORDER*/ ORDER BY MC001, MC006 "_s);
    EXPECT_FALSE(f->ReportRange.isEmpty());
    f->qryMain.open();
    // The two output vouchers of SetUp, 0000005 and 0000006; the void one is listed with the
    // other.
    EXPECT_EQ(values(f->qryMain, u"MC010"_s), (QStringList { u"AB00000001"_s, u"AB00000002"_s }));
    EXPECT_EQ(values(f->qryMain, u"MC012"_s), (QStringList { u"應稅外加"_s, u"作廢"_s }));
}

TEST_F(RegisterForms, ARefusedConditionBlocksThePreviewWithItsOwnMessage)
{
    Glb->FR_Path = sourcePath(u"reports"_s) + u'/';
    Glb->Report_modi.clear();
    auto f = form<TfrmTAXPR02>();
    f->msMC004->setOptionValue(u"31,35"_s);
    // 11512 has five digits where a year and month such as 202502 has six, so the lower end is
    // refused although the upper end is valid.
    setRange(f->rgMC002, u"11512"_s, u"202502"_s);
    shown();
    f->btnPreviewClick();
    const QStringList refused = shown();
    // Exactly one message: the refusal itself, with no second one about a preview that could not
    // be made.
    ASSERT_EQ(refused.size(), 1) << refused.join(u'|').toStdString();
    EXPECT_TRUE(refused.first().contains(u"11512"_s)) << refused.first().toStdString();
    EXPECT_TRUE(f->FPrepared.pages.empty());
    // Put right, the same form previews.
    setRange(f->rgMC002, u"202501"_s, u"202502"_s);
    // Uses the same form on purpose: a refusal must leave nothing behind that blocks the next
    // preview.
    f->btnPreviewClick();
    EXPECT_EQ(shown(), QStringList());
    EXPECT_FALSE(f->FPrepared.pages.empty());
}

TEST_F(RegisterForms, TheMonthlyReviewFiltersByTheCheckedStatuses)
{
    const QStringList statuses { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"0"_s };
    int n = 0;
    for (const QString &status : statuses) {
        ++n;
        // One arg call with three texts fills %1 to %3 together, and the next call fills %4. The
        // number is padded to eight digits, so 1 becomes 00000001, and WG013 is 'Y' for status 1
        // alone.
        exec(u"INSERT INTO TAXWG (WG001,WG002,WG003,WG004,WG005,WG006,WG009,WG010,WG012,WG013,WG014,WG018) "
             u"VALUES ('C01','04595257','7','202502','AB','0001','%1','1','%2','%3','20250110',%4)"_s
                 .arg(QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')), status,
                     status == u"1"_s ? u"Y"_s : u"N"_s)
                 .arg(n));
    }
    auto f = form<TfrmTAXPR80>();
    EXPECT_THROW(f->DoPrepare(), plat::Abort); // the period is required
    f->me03->setText(u"202502"_s);
    f->ed01->setText(u"04595257"_s);
    shown();
    // Defaults: unconfirmed, beyond the end, other, and due but not uploaded.
    ASSERT_TRUE(f->DoPrepare());
    // The brackets hold the OR chain together. Without them, a row matching one of the later
    // statuses would get past the conditions on seller and period.
    EXPECT_EQ(markerLine(f->qryMain.sqlText(), u"/*WHERE*/"_s),
        u"/*WHERE*/WHERE 1=1  AND (WG002 = N'04595257')  and WG003='7'  AND (WG004  =  N'202502')  and ( "
        u"WG012='5'  "
        u"OR  WG012='6'  OR  WG012='7'  OR  WG012='8'  OR  WG012='0'  OR  WG013='Y'  )"_s);
    f->qryMain.open();
    // Status 1 gets in through WG013='Y', and statuses 5 and 0 through WG012. Statuses 2, 3 and 4
    // match no part of the chain.
    EXPECT_EQ(values(f->qryMain, u"WG012"_s), (QStringList { u"1"_s, u"5"_s, u"0"_s }));
    // Every box unchecked lists every status.
    for (TztCheckBox *box : { f->chk08, f->chk09, f->chk10, f->chk11, f->chk12, f->chk13 })
        box->setChecked(false);
    // qryMain is still open from the first list, so this also shows that a second DoPrepare
    // replaces the statement in use.
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    EXPECT_EQ(values(f->qryMain, u"WG012"_s).size(), statuses.size());
    // The last row has status 0, which reads 其他.
    EXPECT_EQ(values(f->qryMain, u"發票狀況"_s).last(), u"其他"_s);
}

TEST_F(RegisterForms, TheDailyStatisticsRunEveryTypeOverItsStoredQuery)
{
    bill(u"S1"_s, u"0001"_s, u"20250110"_s, u"AB00000010"_s, 105, 5, u"04595257"_s);
    // Same day and seller as bill 0001, so type 1 makes one row of the two. The second "N" means
    // not uploaded, which drops this bill once the upload choice asks for TG259='Y'.
    bill(u"S1"_s, u"0002"_s, u"20250110"_s, u"AB00000011"_s, 210, 10, u"04595257"_s, QString(), u"N"_s,
        u"N"_s);
    // The void bill that type 3 finds: the range is applied to its void date of the 12th, not to
    // the date of issue.
    bill(u"S2"_s, u"0003"_s, u"20250111"_s, u"CD00000010"_s, 315, 15, u"22099131"_s, QString(), u"Y"_s,
        u"Y"_s, u"20250112"_s);
    slip(u"0001"_s, u"20250110"_s, u"AB00000100"_s, 1000, 50);
    slip(u"0002"_s, u"20250111"_s, u"AB00000101"_s, 2000, 100, QString(), u"Y"_s);
    // Gives the void slip its void date, the column that type 4 filters on.
    exec(u"UPDATE COPTG SET TG260='20250112' WHERE TG002='0002'"_s);
    voucher(u"C01"_s, u"202501"_s, u"33"_s, u"0000010"_s, u"20250115"_s, u"AB00000010"_s, 100, u"1"_s, 5,
        u"1"_s, QString(), u"04595257"_s);
    // MC020 and MC021 tie this voucher to bill S1-0001. Voucher 0000011 below is tied to return
    // R01-0001 in the same way.
    exec(u"UPDATE TAXMC SET MC020='S1',MC021='0001',MC250='20250110',MC272='N' WHERE MC006='0000010'"_s);
    exec(
        u"INSERT INTO COPTI (TI001,TI002,TI005,TI014,TI034) VALUES ('R01','0001','D1','AB00000100','20250116')"_s);
    voucher(u"C01"_s, u"202501"_s, u"33"_s, u"0000011"_s, u"20250116"_s, u"AB00000100"_s, 200, u"1"_s, 10,
        u"1"_s, QString(), u"04595257"_s);
    exec(u"UPDATE TAXMC SET MC020='R01',MC021='0001',MC250='20250110',MC272='Y' WHERE MC006='0000011'"_s);
    exec(u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC006,CREATE_DATE,WC090) VALUES "
         u"('AB00000010','C0401','202502','20250110','04595257','20250110','1'),"
         u"('AB00000100','C0401','202502','20250110','04595257','20250110','1')"_s);
    // The counts 2, 2 and 1 disagree, which keeps this day in the list when only errors are asked
    // for.
    exec(u"INSERT INTO TAXWR (WR001,WR002,WR003,WR005,WR007,WR008) VALUES "
         u"('04595257','20250110','C0401',2,2,1)"_s);

    auto f = form<TfrmTAXPR81>();
    const struct {
        int type;
        QString marker, condition;
        int rows;
    } cases[] = {
        { 1, u"/*WHERE*/"_s, u"(POSTA.DATE1>=N'20250101' AND POSTA.DATE1<=N'20250131')"_s, 1 },
        { 2, u"/*WHERE*/"_s, u"(TG021>=N'20250101' AND TG021<=N'20250131')"_s, 1 },
        { 3, u"/*WHERE*/"_s, u"(POSTA.TG260>=N'20250101' AND POSTA.TG260<=N'20250131')"_s, 1 },
        { 4, u"/*WHERE*/"_s, u"(COPTG.TG260>=N'20250101' AND COPTG.TG260<=N'20250131')"_s, 1 },
        { 5, u"/*WHERE*/"_s, u"(TAX.MC007>=N'20250101' AND TAX.MC007<=N'20250131')"_s, 1 },
        { 6, u"/*WHERE*/"_s, u"(TAX.MC007>=N'20250101' AND TAX.MC007<=N'20250131')"_s, 1 },
        { 7, u"/*WHERE2*/"_s, u" WHERE (TG259='Y') AND (TG263='N') AND TG014<>'' AND TG016='7' "_s, 1 },
        { 8, u"/*GROUP*/"_s, u" GROUP BY TAXWC.CREATE_DATE,WC002,WC006,[已存證張數],MA005,TURNKEY上傳張數 "_s,
            1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        f->cboReportType->setCurrentIndex(c.type - 1);
        // Types 3 to 6 have two dates to ask about, such as the void date and the issue date, so
        // only they show the second range.
        EXPECT_EQ(f->rgDateO->isVisibleTo(f.get()), c.type >= 3 && c.type <= 6);
        setRange(f->rgDate, u"20250101"_s, u"20250131"_s);
        ASSERT_TRUE(f->DoPrepare()) << shown().join(u'|').toStdString();
        const QString line = markerLine(f->qryMain.sqlText(), c.marker);
        EXPECT_TRUE(line.contains(c.condition)) << line.toStdString();
        f->qryMain.open();
        EXPECT_EQ(f->qryMain.recordCount(), c.rows);
        f->qryMain.close();
    }
    // Type 1 per day and seller; the upload choice narrows it to the uploaded bills.
    f->cboReportType->setCurrentIndex(0);
    f->cboUpload->setCurrentIndex(2);
    ASSERT_TRUE(f->DoPrepare());
    EXPECT_TRUE(markerLine(f->qryMain.sqlText(), u"/*WHERE*/"_s).endsWith(u" AND (TG259='Y') "_s));
    f->qryMain.open();
    // Bill 0001 alone is counted now; without the upload choice, the same row covers both bills of
    // that day.
    EXPECT_EQ(values(f->qryMain, u"發票張數"_s), (QStringList { u"1"_s }));
    f->qryMain.close();
    // The choice stays on the form and could narrow the types checked next, so it is put back.
    f->cboUpload->setCurrentIndex(0);
    // Type 8 with count errors only: the generated 2, uploaded 2, stored 1 differ.
    f->cboReportType->setCurrentIndex(7);
    f->chkError->setChecked(true);
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    EXPECT_EQ(values(f->qryMain, u"產生張數"_s), (QStringList { u"2"_s }));
    f->qryMain.close();
    // Types 3 to 8 need one complete date range.
    f->cboReportType->setCurrentIndex(2);
    // rgDateO has not been filled so far, so emptying rgDate leaves both ranges blank.
    setRange(f->rgDate, QString(), QString());
    shown();
    EXPECT_FALSE(f->DoPrepare());
    EXPECT_EQ(shown(), QStringList { u"發票/異動日期或原發票日期不可全都空白, 須擇一輸入!!"_s });
    EXPECT_EQ(f->rgDateO->GetCaption(), u"原發票日期"_s);
    f->cboReportType->setCurrentIndex(3);
    // The two ranges are reused under other captions: what rgDateO calls 原發票日期 for type 3 becomes
    // 發票開立日期 for type 4.
    EXPECT_EQ(f->rgDate->GetCaption(), u"發票作廢日期"_s);
    EXPECT_EQ(f->rgDateO->GetCaption(), u"發票開立日期"_s);
    // One range is enough: rgDate is still empty, and void slip 0002 is found by its issue date,
    // 20250111.
    setRange(f->rgDateO, u"20250101"_s, u"20250131"_s);
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    EXPECT_EQ(values(f->qryMain, u"發票號碼"_s), (QStringList { u"AB00000101"_s }));
}

TEST_F(RegisterForms, TheDetailListAppendsItsRangesInOrder)
{
    exec(u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC006,WC060,WC063,WC064,WC090) VALUES "
         u"('AB00000010','C0401','202502','20250110','04595257',100,5,105,'1'),"
         u"('AB00000020','C0401','202502','20250120','04595257',200,10,210,'1')"_s);
    // Both goods lines belong to AB00000010; AB00000020 has none and shows up only in the list of
    // totals.
    exec(u"INSERT INTO TAXWD (WD001,WD002,WD003,WD004,WD007,WD008,WD009,WD010,WD090) VALUES "
         u"('AB00000010','C0401','202502','0001','茶',1,100,100,'1'),"
         u"('AB00000010','C0401','202502','0002','糖',1,0,0,'1')"_s);
    auto f = form<TfrmTAXPR85>();
    EXPECT_THROW(f->DoPrepare(), plat::Abort);
    setRange(f->rgMonth, u"202502"_s, u"202502"_s);
    // The upper end 00000015 lies between the two invoices, so AB00000020 drops out.
    setRange(f->rgWC001, u"AB00000001"_s, u"AB00000015"_s);
    shown();
    ASSERT_TRUE(f->DoPrepare());
    const QString line = markerLine(f->qryMain.sqlText(), u"/*WHERE*/"_s);
    // The month was set first, yet the invoice number comes first, both in the statement and in
    // the printed range text. The order belongs to the form, not to the order of input.
    EXPECT_LT(line.indexOf(u"WC001>="_s), line.indexOf(u"WC003>="_s)) << line.toStdString();
    EXPECT_TRUE(f->ReportRange.indexOf(u"發票號碼"_s) < f->ReportRange.indexOf(u"申報年月"_s));
    f->qryMain.open();
    EXPECT_EQ(values(f->qryMain, u"品名"_s), (QStringList { u"茶"_s, u"糖"_s }));
    f->qryMain.close();
    f->cboReportType->setCurrentIndex(1);
    // An emptied range adds no condition, so both invoices are listed with their totals.
    setRange(f->rgWC001, QString(), QString());
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    EXPECT_EQ(values(f->qryMain, u"總計"_s), (QStringList { u"105"_s, u"210"_s }));
}

TEST_F(RegisterForms, TheMonthlyStatisticsCountIntoTheRowsOnly)
{
    // The head office has a range for track AB only; the missing one for CD is what the allocation
    // details report further down.
    exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007) VALUES "
         u"('04595257','07','202502','AB','00000000','00000999')"_s);
    // The second row's blank range starts at 0000004X, which cannot be read as a number.
    exec(
        u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF010,WF011,WF014,WF016) VALUES "
        u"('04595257','04595257','07','202502','AB','0001','00000000','00000499','00000450','00000499','N',1)"
        u","
        u"('04595257','22099131','07','202502','CD','0001','00000000','00000049','0000004X','00000049','N',2)"_s);
    auto f = form<TfrmTAXPR87>();
    f->edMonth->setText(u"202502"_s);
    ASSERT_TRUE(f->DoPrepare()) << shown().join(u'|').toStdString();
    EXPECT_TRUE(f->qryMain.sqlText().contains(u"(WF004  =  N'202502')"_s))
        << f->qryMain.sqlText().toStdString();
    f->qryMain.open();
    // Both ends count: 499 - 450 + 1 = 50 blank numbers out of 499 - 0 + 1 = 500. The CD row gets
    // neither figure, and its range is named in a message instead of stopping the report.
    EXPECT_EQ(values(f->qryMain, u"WF015"_s), (QStringList { u"50"_s, QString() }));
    EXPECT_EQ(values(f->qryMain, u"WF015A"_s), (QStringList { u"500"_s, QString() }));
    EXPECT_EQ(shown(), QStringList { u"空白發票起迄有誤:0000004X~00000049"_s });
    // Filling in the counts must not leave the cursor further down, or a reader starting from the
    // current row would miss the first.
    EXPECT_EQ(f->qryMain.recNo(), 1);
    f->qryMain.close();
    // The allocation details: the head office's range has 1000 numbers; CD has none.
    f->cboReportType->setCurrentIndex(1);
    ASSERT_TRUE(f->DoPrepare());
    f->qryMain.open();
    // 999 - 0 + 1 = 1000, taken from the head office's range and not from the 500 numbers
    // allocated.
    EXPECT_EQ(values(f->qryMain, u"WF015"_s), (QStringList { u"1000"_s, QString() }));
    EXPECT_EQ(shown(), QStringList { u"發票起迄有誤:00000000~00000049"_s });
    // The counts exist in the opened result only; WF015 in the table must still be null after both
    // reports.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWF WHERE WF015 IS NOT NULL"_s), QStringList { u"0"_s });
}
