// The proof layouts the installation ships, printed from every source (sales
// slip, cashier bill, closing bill, print staging table): the period, number,
// date and time in the published forms, the total the left QR code carries,
// the format line of a business buyer, and the two QR codes side by side.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "proofs/forms/ACRPR80.h"
#include "proofs/forms/COPPR82.h"
#include "proofs/forms/COPPR83.h"
#include "proofs/forms/POSPR01.h"
#include "proofs/forms/ProofReport.h"
#include "proofs/forms/TAXPR82.h"

#include <QFile>
#include <QStandardItemModel>

using namespace qntest;

namespace {

using plat::report::PreparedItem;
using plat::report::PreparedReport;

// Adds to the common fixture the staging tables and a TAXMB row spanning 202611 to 202612 and
// AB00000000 to AB00000099. The tests' invoice AB00000010 of 2026-12-14 lies inside both ranges.
class ProofLayout : public ProofFixture {
protected:
    void SetUp() override
    {
        ProofFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this check stops the
        // set-up before it uses what the base did not finish.
        if (HasFatalFailure())
            return;
        createStagingTables();
        dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                                   u"('C01','202611','202612','7',1,'AB00000000','AB00000099')"_s);
    }
    void TearDown() override
    {
        // Cleared here so that a value set while a test ran does not carry over into a later one.
        PosSet.isBackOffice = false;
        ProofFixture::TearDown();
    }
    // A sales slip of invoice AB00000010, 2026-12-14 10:20:30, 1000 + 50 (with decimals when asked).
    void addDecemberSlip(const QString &xBuyer, const QString &xSales, const QString &xTax)
    {
        // addSlip stores its own default date, so the update below moves the slip to December.
        // That update has no WHERE and changes every row of COPTG, so call this helper while no
        // other slip matters.
        addSlip(u"0001"_s, u"AB00000010"_s, xBuyer);
        // The amounts are pasted in unquoted as numeric literals, so they must be given in the
        // form 95.23.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG021='20261214',TG038='202612',TG251='102030',"
                                   u"TG045=%1,TG046=%2"_s.arg(xSales, xTax));
    }
};

// The left QR code among the decoded symbols (zbarimg writes their bytes one
// after the other): the invoice number and the ROC date, then 60 more bytes.
QByteArray leftCode(const QList<QByteArray> &xSymbols, const QByteArray &xHead)
{
    // The head is the number (10) and the ROC date (7), and 17 + 60 = 77 bytes. The barcode text
    // also holds the number, but the random code follows it there, so the date digits keep the
    // search from stopping at the barcode. An empty result means the head was not found.
    const QByteArray all = xSymbols.join();
    const qsizetype at = all.indexOf(xHead);
    return at < 0 ? QByteArray() : all.mid(at, 77);
}

// The QR codes of the proof page: two, of one square size, top-aligned, the
// left one wholly left of the right one, both on the paper.
void expectQrCodesSideBySide(const PreparedReport &xReport)
{
    // Only the first page designed as Page1 is measured, and the return below ends the check.
    // Falling out of the loop means there was no such page.
    for (const auto &page : xReport.pages) {
        if (page.designName != u"Page1"_s)
            continue;
        QList<QRectF> codes;
        // The negative start value marks a page without a barcode and fails the check for a
        // positive bottom edge further down.
        double barcodeBottom = -1;
        for (const PreparedItem &item : page.items) {
            // A square matrix is a QR code. A matrix that is not square is taken as the barcode,
            // and its bottom edge must lie above the codes.
            if (item.kind == PreparedItem::Matrix && item.square)
                codes << item.rect;
            else if (item.kind == PreparedItem::Matrix)
                barcodeBottom = item.rect.bottom();
        }
        // Guards the indexing below. An ASSERT in a helper leaves only the helper, so the calling
        // test goes on.
        ASSERT_EQ(codes.size(), 2);
        // The page's items need not be stored from left to right, so the pair is ordered by
        // position before left and right are compared.
        if (codes[1].left() < codes[0].left())
            std::swap(codes[0], codes[1]);
        EXPECT_DOUBLE_EQ(codes[0].width(), codes[0].height());
        EXPECT_DOUBLE_EQ(codes[0].width(), codes[1].width());
        EXPECT_DOUBLE_EQ(codes[0].height(), codes[1].height());
        EXPECT_DOUBLE_EQ(codes[0].top(), codes[1].top());
        // Touching edges are allowed; an overlap is not.
        EXPECT_LE(codes[0].right(), codes[1].left());
        EXPECT_GE(codes[0].left(), 0);
        EXPECT_LE(codes[1].right(), page.width);
        EXPECT_GE(codes[0].width(), 18); // the published minimum of 1.8 cm
        EXPECT_GT(barcodeBottom, 0);
        EXPECT_LE(barcodeBottom, codes[0].top());
        return;
    }
    // Reached when no page is named Page1, for example after printing the details only. Without
    // this line such a report would pass unchecked.
    ADD_FAILURE() << "no proof page";
}

} // namespace

TEST(ProofTexts, PeriodNumberAndTimeInThePublishedForms)
{
    // The ROC year is the year less 1911, so 2026 gives 115, and the months go in pairs: December
    // falls in 11-12 and March in 03-04. The date is used when there is one, otherwise the year
    // and month. Month 13 and the five-digit 11412 give an empty text.
    struct Case {
        QString date, yearMonth, period;
    } periods[] = {
        { u"20261214"_s, u"202612"_s, u"115年11-12月"_s },
        { u"20261101"_s, QString(), u"115年11-12月"_s },
        { u"20260101"_s, QString(), u"115年01-02月"_s },
        { u"2026/02/28"_s, QString(), u"115年01-02月"_s },
        { QString(), u"202603"_s, u"115年03-04月"_s },
        { u"20261314"_s, QString(), QString() },
        { QString(), u"11412"_s, QString() },
    };
    for (const Case &c : periods)
        EXPECT_EQ(proof::ProofPeriod(c.date, c.yearMonth), c.period) << c.date.toStdString();
    EXPECT_EQ(proof::ProofNumber(u"AB00000010"_s), u"AB-00000010"_s);
    // Blanks around the stored number are trimmed before its form is judged.
    EXPECT_EQ(proof::ProofNumber(u" AB00000010 "_s), u"AB-00000010"_s);
    // Not a track and eight digits: as stored.
    EXPECT_EQ(proof::ProofNumber(u"AB0000001"_s), u"AB0000001"_s);
    // Ten characters long, but the first two are digits and not letters, so no hyphen is put in.
    EXPECT_EQ(proof::ProofNumber(u"1200000010"_s), u"1200000010"_s);
    EXPECT_EQ(proof::ProofDateTime(u"20261214"_s, u"102030"_s), u"2026-12-14 10:20:30"_s);
    // A time stored with colons gives the same text as one stored as six digits.
    EXPECT_EQ(proof::ProofDateTime(u"20261214"_s, u"10:20:30"_s), u"2026-12-14 10:20:30"_s);
    // Without a time the date stands alone, with no trailing blank.
    EXPECT_EQ(proof::ProofDateTime(u"20261214"_s, QString()), u"2026-12-14"_s);
    EXPECT_TRUE(proof::IsBusinessBuyer(u"24549210"_s));
    // Eight zeros count as a buyer without a business number, just like blanks.
    EXPECT_FALSE(proof::IsBusinessBuyer(u"00000000"_s));
    EXPECT_FALSE(proof::IsBusinessBuyer(u"  "_s));
}

// Each case fills the tables of one source, prints through that source's form and reads the PDF
// back. The checks after the branches are shared, so a source that drifts from the common layout
// fails under its case name.
TEST_F(ProofLayout, EverySourcePrintsThePublishedLayout)
{
    // Without these tools the printed file cannot be read back, so the test is skipped and does
    // not fail.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() || !zbarAvailable()
        || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "needs poppler-utils and zbar-tools";
    struct Case {
        QString name;
        QString buyer;
        int format; // item index of the report format
        QString sales, tax; // of the slip, the closing bill and the cashier bill
        // The total is rounded from the sum: 95.23 + 4.76 = 99.99 gives 100, and 99.99 + 5 =
        // 104.99 gives 105.
        int total; // the whole total the QR code and the proof carry
    } cases[] = {
        { u"slip"_s, QString(), 0, u"1000"_s, u"50"_s, 1050 },
        { u"slip with decimals, business buyer"_s, u"24549210"_s, 3, u"95.23"_s, u"4.76"_s, 100 },
        { u"slip on A4"_s, QString(), 5, u"1000"_s, u"50"_s, 1050 },
        { u"cashier bill"_s, QString(), 0, u"1050"_s, u"0"_s, 1050 },
        { u"cashier bill, business buyer"_s, u"24549210"_s, 3, u"1050"_s, u"0"_s, 1050 },
        { u"closing bill"_s, QString(), 0, u"99.99"_s, u"5"_s, 105 },
        { u"staging"_s, QString(), 0, u"1000"_s, u"50"_s, 1050 },
        { u"staging, business buyer"_s, u"24549210"_s, 3, u"1000"_s, u"50"_s, 1050 },
        { u"staging on A4"_s, QString(), 0, u"1000"_s, u"50"_s, 1050 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // All cases use the invoice AB00000010 in one database, so rows left by the case before
        // would be found again or clash with the new ones.
        for (const QString &table :
            { u"COPTG"_s, u"COPTH"_s, u"POSTA"_s, u"POSTB"_s, u"ACRTA"_s, u"TAXWH"_s, u"TAXWI"_s })
            dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
        // Keeps the form alive after its branch ends, because the prepared report is still
        // measured at the end of the loop.
        std::unique_ptr<TfrmBaseReport> owner;
        QString printFile;
        // The form types differ, hence the generic lambda, which takes the form over and hands it
        // to owner after printing. Removing the old file first makes its later existence proof
        // that this print wrote it.
        auto print = [&](auto form) {
            printFile = form->printFile;
            QFile::remove(printFile);
            form->btnPrintClick();
            owner = std::move(form);
        };
        // The source is picked by the start of the case name, and a name that matches none of the
        // three branches goes to staging. Renaming a case can therefore change what it tests.
        if (c.name.startsWith(u"slip"_s)) {
            addDecemberSlip(c.buyer, c.sales, c.tax);
            auto form = proofForm<TfrmCOPPR82>();
            form->edTG001C->setText(u"S01-0001"_s);
            form->cboReportType->setCurrentIndex(c.format);
            print(std::move(form));
        } else if (c.name.startsWith(u"cashier"_s)) {
            // The sales value fills both TOTAL and PRICE, which is why the cashier cases give 1050
            // with a tax of 0.
            dm->ADOConnection1.execute(
                u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,CONO,TOTAL,PRICE,TAX,TG041,TG251,TG252,TG254,"
                u"TG257,TG258) VALUES ('001','P0001','20261214','AB00000010','%1',%2,%2,%3,0,'102030','0','',"
                u"'N','1234')"_s.arg(c.buyer, c.sales, c.tax));
            dm->ADOConnection1.execute(
                u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,TB209,QTY,PRICE,TOTAL) "
                u"VALUES ('001','P0001','0001','A01','咖啡',1,1050,1050)"_s);
            auto form = proofForm<TfrmPOSPR01>();
            form->edPOSNO->setText(u"001-P0001"_s);
            form->cboReportType->setCurrentIndex(c.format);
            print(std::move(form));
        } else if (c.name.startsWith(u"closing"_s)) {
            // The closing bill row names the same invoice as the slip, and both get the same
            // amounts, so either one leads to the total of 105.
            addDecemberSlip(c.buyer, c.sales, c.tax);
            dm->ADOConnection1.execute(
                u"INSERT INTO ACRTA "
                u"(TA001,TA002,TA003,TA007,TA015,TA016,TA017,TA018,TA037,TA251,TA257,TA258) "
                u"VALUES ('A01','0001','20261214','%1','AB00000010','20261214',%2,%3,0,'102030','N','1234')"_s
                    .arg(c.buyer, c.sales, c.tax));
            auto form = proofForm<TfrmACRPR80>();
            form->edTA001C->setText(u"A01-0001"_s);
            form->cboReportType->setCurrentIndex(c.format);
            print(std::move(form));
        } else {
            // Staging carries the finished total as text beside sales and tax. The first arg call
            // fills the first three markers together, which leaves the fourth for the total.
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWH (WH001,WH002,WH003,WH004,WH005,WH006,WH007,WH008,WH009,WH010,WH011,WH012,"
                u"WH018) VALUES "
                u"('AB00000010','20261214','102030','1234','04595257','一號商行','%1',0,'%2','%3',"
                u"'%4','11512','N')"_s.arg(c.buyer, c.sales, c.tax)
                    .arg(c.total));
            dm->ADOConnection1.execute(u"INSERT INTO TAXWI (WI001,WI002,WI003,WI004,WI005,WI006) VALUES "
                                       u"('AB00000010','0001','蘋果汁','1','1050','1050')"_s);
            // Both staging forms have these controls. The printer dialog is switched off so that
            // an unattended run does not stop at it.
            auto printStaged = [&](auto form) {
                form->edWH001->setText(u"AB00000010"_s);
                form->cboReportType->setCurrentIndex(c.format);
                form->chkPrinterDialog->setChecked(false);
                print(std::move(form));
            };
            // Only staging cases get here, so "slip on A4" is not caught by this suffix; it
            // chooses A4 through its format item.
            if (c.name.endsWith(u"A4"_s))
                printStaged(proofForm<TfrmTAXPR84>());
            else
                printStaged(proofForm<TfrmTAXPR82>());
        }
        // The messages shown so far are added to the failure, since a refused print leaves no file
        // but says why.
        ASSERT_TRUE(QFile::exists(printFile)) << shownTexts().join(u'|').toStdString();
        const QString text = pdfText(printFile);
        for (const QString &expected : { u"115年11-12月"_s, u"AB-00000010"_s, u"2026-12-14 10:20:30"_s,
                 u"隨機碼:1234"_s, u"賣方:04595257"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // Comparing with the buyer checks both directions: a business buyer must have the format
        // line, and a consumer must not.
        EXPECT_EQ(text.contains(u"格式:25"_s), !c.buyer.isEmpty()) << text.toStdString();
        EXPECT_EQ(text.contains(u"買方:24549210"_s), !c.buyer.isEmpty()) << text.toStdString();
        // The number may appear only with its hyphen, so the stored form must be absent from the
        // text.
        EXPECT_FALSE(text.contains(u"AB00000010"_s)) << text.toStdString();
        // The left QR code, read from the page: number (10), ROC date (7), random
        // code (4), sales and total as eight hexadecimal digits each.
        const QByteArray left = leftCode(pdfSymbols(printFile, true), "AB000000101151214");
        ASSERT_FALSE(left.isEmpty());
        bool ok = false;
        // The total starts at 10 + 7 + 4 + 8 = 29. A total of 1050 stands there as 0000041a.
        const int qrTotal = left.mid(29, 8).toInt(&ok, 16);
        ASSERT_TRUE(ok) << left.toStdString();
        EXPECT_EQ(qrTotal, c.total);
        EXPECT_TRUE(text.contains(u"總計:"_s + QString::number(qrTotal))) << text.toStdString();
        expectQrCodesSideBySide(owner->FPrepared);
    }
}

// Every format a proof form lists prints from the layouts the installation ships, but the
// site's own (客製), which are shown unavailable, naming the file they need, until the site
// adds them.
TEST_F(ProofLayout, EveryProgramFormatOfEveryListPrints)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "needs poppler-utils";
    addDecemberSlip(QString(), u"1000"_s, u"50"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTA (TA001,TA002,TA003,TA007,TA015,TA016,TA017,TA018,TA037,TA251,TA257,TA258) "
        u"VALUES ('A01','0001','20261214','','AB00000010','20261214',1000,50,0,'102030','N','1234')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,CONO,TOTAL,PRICE,TAX,TG041,TG251,TG252,TG254,"
        u"TG257,TG258) VALUES ('001','P0001','20261214','AB00000010','',1050,1050,0,0,'102030','0','',"
        u"'N','1234')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,TB209,QTY,PRICE,TOTAL) "
                               u"VALUES ('001','P0001','0001','A01','咖啡',1,1050,1050)"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXWH (WH001,WH002,WH003,WH004,WH005,WH006,WH007,WH008,WH009,WH010,WH011,WH012,"
        u"WH018) VALUES ('AB00000010','20261214','102030','1234','04595257','一號商行','',0,'1000','50',"
        u"'1050','11512','N')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXWI (WI001,WI002,WI003,WI004,WI005,WI006) VALUES "
                               u"('AB00000010','0001','蘋果汁','1','1050','1050')"_s);
    int printed = 0;
    // A failed ASSERT leaves only this lambda, so the remaining forms still run, and the count at
    // the end then comes out too low.
    const auto everyFormat = [&](auto form, const char *xName, auto choose) {
        SCOPED_TRACE(xName);
        choose(*form);
        form->chkPrinterDialog->setChecked(false);
        // Must run before the loop, which reads the item texts and the enabled state this call
        // sets.
        form->MarkMissingLayouts();
        TztComboBox *list = form->cboReportType;
        // Whether a single item is enabled can be asked only of the item model, so the cast must
        // succeed before the loop uses it.
        const auto *items = qobject_cast<QStandardItemModel *>(list->model());
        ASSERT_NE(items, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            const QString item = list->itemText(i);
            SCOPED_TRACE(item.toStdString());
            const bool own = item.contains(u"客製"_s);
            EXPECT_EQ(items->item(i)->isEnabled(), !own);
            if (own) {
                EXPECT_TRUE(item.contains(u"[找不到報表格式檔:"_s + form->LayoutName(item) + u']'));
                continue;
            }
            // Printing marks the invoice as printed, and a printed invoice is not found again by
            // default. Without this reset only the first format of a form would print.
            for (const QString &sql : { u"UPDATE COPTG SET TG257='N'"_s, u"UPDATE ACRTA SET TA257='N'"_s,
                     u"UPDATE POSTA SET TG257='N'"_s, u"UPDATE TAXWH SET WH018='N'"_s })
                dm->ADOConnection1.execute(sql);
            list->setCurrentIndex(i);
            QFile::remove(form->printFile);
            form->btnPrintClick();
            ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
            const QString text = pdfText(form->printFile);
            EXPECT_TRUE(text.contains(u"AB-00000010"_s)) << text.toStdString();
            ++printed;
        }
    };
    // The lambda takes the COPPR82 type and also serves COPPR83, which derives from it. The
    // staging forms below share theirs in the same way.
    const auto slip = [](TfrmCOPPR82 &f) { f.edTG001C->setText(u"S01-0001"_s); };
    everyFormat(proofForm<TfrmCOPPR82>(), "COPPR82", slip);
    everyFormat(proofForm<TfrmCOPPR83>(), "COPPR83", slip);
    everyFormat(
        proofForm<TfrmACRPR80>(), "ACRPR80", [](TfrmACRPR80 &f) { f.edTA001C->setText(u"A01-0001"_s); });
    everyFormat(
        proofForm<TfrmPOSPR01>(), "POSPR01", [](TfrmPOSPR01 &f) { f.edPOSNO->setText(u"001-P0001"_s); });
    const auto staged = [](TfrmTAXPR82 &f) { f.edWH001->setText(u"AB00000010"_s); };
    everyFormat(proofForm<TfrmTAXPR82>(), "TAXPR82", staged);
    everyFormat(proofForm<TfrmTAXPR84>(), "TAXPR84", staged);
    // The formats printed per form, in the order of the calls above, 24 in all. COPPR82 lists 13
    // items, so four of them are the site's own. A format added to a list changes its number here.
    EXPECT_EQ(printed, 9 + 8 + 2 + 2 + 2 + 1);
}
