// The sales-slip proofs printed through the shipped layouts: the texts and the
// codes read back from the PDF, the print count on the slip, the reprint
// caption, the print modes, the page heights, range printing and the
// builder's refusals.
#include "ProofFixture.h"

#include "core/CallWork.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "proofs/forms/COPPR82.h"
#include "proofs/forms/COPPR83.h"
#include "proofs/forms/ProofReport.h"

#include <QFile>
#include <QPushButton>

using namespace qntest;

namespace {

using plat::report::PreparedItem;
using plat::report::PreparedReport;

// Gives the design name of each prepared page in printing order; a design that runs over several
// pages appears once for each.
QStringList pageNames(const PreparedReport &xReport)
{
    QStringList names;
    for (const auto &page : xReport.pages)
        names << page.designName;
    return names;
}

// The text of the named kind of item on every page, and the QR matrices.
QStringList itemTexts(const PreparedReport &xReport)
{
    QStringList texts;
    for (const auto &page : xReport.pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == PreparedItem::Text)
                texts << item.text;
    return texts;
}

// The widths are counted in modules and not in millimetres. A QR code of version v has 17 + 4v
// modules on a side, so version 6 has 41.
QList<int> qrWidths(const PreparedReport &xReport)
{
    QList<int> widths;
    for (const auto &page : xReport.pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == PreparedItem::Matrix && item.square)
                widths << item.matrix.width();
    return widths;
}

// The comparison adds 1 for an image and 0 for other items.
int imageCount(const PreparedReport &xReport)
{
    int count = 0;
    for (const auto &page : xReport.pages)
        for (const PreparedItem &item : page.items)
            count += item.kind == PreparedItem::Image;
    return count;
}

// Helpers to open the proof form on one slip and to read a value from the query it printed.
class SlipProof : public ProofFixture {
protected:
    std::unique_ptr<PdfPrinted<TfrmCOPPR82>> slipForm(const QString &xSlip = u"S01-0001"_s)
    {
        auto form = proofForm<TfrmCOPPR82>();
        form->edTG001C->setText(xSlip);
        return form;
    }
    QString field(TfrmBaseReport &xForm, const QString &xName)
    {
        // Printing may leave the query on another row, so the first row is sought before reading.
        // This moves the form's own cursor.
        xForm.qryMain.first();
        return xForm.qryMain.fieldByName(xName).asString();
    }
};

} // namespace

// A consumer's slip prints the proof and the detail page, while a business buyer's slip in the
// fourth format has everything on Page1.
TEST_F(SlipProof, FormatsOneAndFourPrintTheirTextsAndCodes)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() || !zbarAvailable()
        || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "needs poppler-utils and zbar-tools";
    addSlip(u"0001"_s, u"AB12345678"_s);
    addSlip(u"0002"_s, u"AB12345679"_s, u"24549210"_s);
    struct Case {
        QString slip;
        // The position in the list from zero, so 3 is the fourth format.
        int format;
        QStringList pages;
    } cases[] = {
        { u"S01-0001"_s, 0, { u"Page1"_s, u"Page2"_s } },
        { u"S01-0002"_s, 3, { u"Page1"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slip.toStdString());
        auto form = slipForm(c.slip);
        // Chosen explicitly, since the buyer on the slip is not relied on to select the format.
        form->cboReportType->setCurrentIndex(c.format);
        QFile::remove(form->printFile);
        form->btnPrintClick();
        ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(pageNames(form->FPrepared), c.pages);
        const QString text = pdfText(form->printFile);
        for (const QString &expected :
            { u"電子發票證明聯"_s, proof::ProofNumber(field(*form, u"發票號碼F"_s)), u"1050"_s, u"蘋果汁"_s,
                u"04595257"_s, u"一號商行"_s })
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
        // Every QR code is of version 6 (41 modules) or above.
        const QList<int> widths = qrWidths(form->FPrepared);
        ASSERT_EQ(widths.size(), 2);
        for (int width : widths)
            EXPECT_GE(width, 41);
        // zbarimg writes the symbols' bytes one after the other: each text is found once, nothing more.
        const QList<QByteArray> expected { field(*form, u"BARCODE"_s).toUtf8(),
            field(*form, u"QRCODE"_s).toUtf8(), field(*form, u"QRCODE2"_s).toUtf8() };
        const QByteArray decoded = pdfSymbols(form->printFile).join();
        qsizetype size = 0;
        for (const QByteArray &text : expected) {
            EXPECT_TRUE(decoded.contains(text)) << text.toStdString();
            size += text.size();
        }
        EXPECT_EQ(decoded.size(), size);
        // The barcode is the ROC year and the last month of the period, the number and the random
        // code: 2025-01-15 gives 114 and 02.
        EXPECT_EQ(field(*form, u"BARCODE"_s), u"11402"_s + field(*form, u"發票號碼F"_s) + u"1234"_s);
    }
}

// A proof of fractional amounts prints what its upload and its voucher carry: the
// charged total rounded once, the tax whole on its own, the sales what is left
// (30.75 + 1.54 prints 30 + 2 = 32, not 31 + 2 = 33), and its left QR code, read
// back from the PDF, carries the same sales and total.
TEST_F(SlipProof, AmountsWithDecimalsPrintAsTheQrCodeCarriesThem)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() || !zbarAvailable()
        || QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        GTEST_SKIP() << "needs poppler-utils and zbar-tools";
    const struct {
        const char *name;
        QString buyer, untaxed, tax;
        // In the first case 95.23 + 4.76 = 99.99 gives 100, the tax 4.76 gives 5 and the sales are
        // 100 - 5 = 95. In the last, 10.5 + 0.5 = 11, the half unit of tax rounds up to 1 and 10
        // is left for the sales.
        int total, sales, taxes;
    } cases[] = {
        { "99.99", u"24549210"_s, u"95.23"_s, u"4.76"_s, 100, 95, 5 },
        { "both parts round up", u"24549210"_s, u"30.75"_s, u"1.54"_s, 32, 30, 2 },
        { "a consumer's half units", QString(), u"10.5"_s, u"0.5"_s, 11, 10, 1 },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts up for the slip and is used again for the invoice number in the next statement.
        // The fixed zeros keep the numbers four digits long for up to nine cases.
        const QString slip = u"000"_s + QString::number(++n);
        addSlip(slip, u"AB1234567"_s + QString::number(n), c.buyer);
        // The slips of earlier cases stay in the table, so the update must name the slip.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG045="_s + c.untaxed + u",TG046="_s + c.tax
            + u" WHERE TG002='"_s + slip + u"'"_s);
        auto form = slipForm(u"S01-"_s + slip);
        // All cases use the fourth format, the consumer's too, so only the amounts and the buyer
        // differ.
        form->cboReportType->setCurrentIndex(3);
        QFile::remove(form->printFile);
        form->btnPrintClick();
        ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(field(*form, u"總計"_s).toDouble(), c.total);
        EXPECT_EQ(field(*form, u"金額"_s).toDouble(), c.sales);
        EXPECT_EQ(field(*form, u"稅額"_s).toDouble(), c.taxes);
        const QString text = pdfText(form->printFile);
        EXPECT_TRUE(text.contains(QString::number(c.total))) << text.toStdString();
        // The left QR code: number (10), ROC date (7), random code (4), then the
        // sales and the total as eight hexadecimal digits each.
        const QByteArray left = field(*form, u"QRCODE"_s).toUtf8();
        EXPECT_TRUE(pdfSymbols(form->printFile).join().contains(left));
        // The sales start at 10 + 7 + 4 = 21 and the total eight places later. For sales of 30 and
        // a total of 32 these are 0000001e and 00000020.
        EXPECT_EQ(left.mid(21, 8), QByteArray::number(c.sales, 16).rightJustified(8, '0'));
        EXPECT_EQ(left.mid(29, 8), QByteArray::number(c.total, 16).rightJustified(8, '0'));
    }
}

// The steps build on each other: one form and one slip go through preview, print, refusal and
// reprints, and each count expected depends on the step before.
TEST_F(SlipProof, ThePrintCountRisesOnlyWithThePrintedProofPage)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    auto form = slipForm();
    auto count = [this] { return slipValue(u"0001"_s, u"TG041"_s); };

    // A preview prepares both pages but writes no file and leaves the count at 0.
    form->btnPreviewClick();
    EXPECT_EQ(count(), u"0"_s);
    EXPECT_FALSE(QFile::exists(form->printFile));
    EXPECT_EQ(pageNames(form->FPrepared), (QStringList { u"Page1"_s, u"Page2"_s }));

    form->btnPrintClick();
    EXPECT_EQ(count(), u"1"_s);
    // The print also sets this mark, and the search for invoices not yet printed goes by it.
    EXPECT_EQ(slipValue(u"0001"_s, u"TG257"_s), u"Y"_s);
    EXPECT_TRUE(itemTexts(form->FPrepared).contains(u"電子發票證明聯"_s));
    EXPECT_EQ(boxes->beeps, 0);
    // A printed invoice is found again only while "可重印" is checked, as the message says.
    shownTexts();
    form->btnPrintClick();
    // The messages were emptied just before, so this list holds only what the second print showed.
    EXPECT_EQ(shownTexts(), QStringList { u"無符合資料!\n"_s + proof::ReprintHint() });
    EXPECT_EQ(count(), u"1"_s);

    form->chkTG257->click();
    // The check box also switches the lookup behind the slip number.
    EXPECT_EQ(form->edTG001C->AItem, u"W86"_s);
    // Now the printed invoice is found. It carries the reprint caption, with the warning and three
    // beeps, and still counts.
    form->btnPrintClick();
    EXPECT_EQ(count(), u"2"_s);
    EXPECT_TRUE(itemTexts(form->FPrepared).contains(u"電子發票證明聯補印"_s));
    EXPECT_EQ(boxes->beeps, 3);
    EXPECT_TRUE(shownTexts().contains(u"此發票為補印，原發票必需收回撕掉!"_s));

    // With this box on as well, the proof goes out under the normal caption and without the
    // warning, but the count still rises.
    form->chkPrintAgain->setChecked(true);
    form->btnPrintClick();
    EXPECT_EQ(count(), u"3"_s);
    EXPECT_TRUE(itemTexts(form->FPrepared).contains(u"電子發票證明聯"_s));
    EXPECT_FALSE(shownTexts().contains(u"此發票為補印，原發票必需收回撕掉!"_s));

    // After 9 the count starts again at 1; it becomes neither 10 nor 0.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG041=9"_s);
    form->btnPrintClick();
    EXPECT_EQ(count(), u"1"_s);

    // Details only: the proof page is not printed, nothing is counted.
    form->cboKind->setCurrentIndex(2);
    form->btnPrintClick();
    EXPECT_EQ(pageNames(form->FPrepared), QStringList { u"Page2"_s });
    EXPECT_EQ(count(), u"1"_s);
    // Item 1 prints the proof page alone, and as the proof page is printed the count rises again.
    form->cboKind->setCurrentIndex(1);
    form->btnPrintClick();
    EXPECT_EQ(pageNames(form->FPrepared), QStringList { u"Page1"_s });
    EXPECT_EQ(count(), u"2"_s);
    // The count update leaves the audit columns alone.
    EXPECT_EQ(slipValue(u"0001"_s, u"ISNULL(MODIFIER,'')"_s), QString());
}

// One click on a layout of two copies raises the count by 2, so the count follows the copies and
// not the clicks.
TEST_F(SlipProof, EveryPrintedCopyCounts)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    const QString folder = root.path() + u"/modi/"_s;
    QDir().mkpath(folder);
    QFile source(Glb->FR_Path + u"COPPR82_1.FR3"_s);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile copy(folder + u"COPPR82_1.FR3"_s);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // If the opening tag of the shipped layout no longer reads exactly like this, nothing is
    // replaced, one copy is printed and the check at the end fails.
    copy.write(source.readAll().replace("<report fontSize=\"9\">", "<report fontSize=\"9\" copies=\"2\">"));
    // Closed before the form opens, so that the layout is complete on disk when it is read.
    copy.close();
    Glb->Report_modi = folder;
    auto form = slipForm();
    form->btnPrintClick();
    EXPECT_EQ(slipValue(u"0001"_s, u"TG041"_s), u"2"_s);
}

// The slip belongs to a consumer and has no random code. It must be refused before the file is
// written and before the slip is counted.
TEST_F(SlipProof, ABuilderFailurePrintsAndCountsNothing)
{
    addSlip(u"0001"_s, u"AB12345678"_s, QString(), 0, QString());
    auto form = slipForm();
    form->btnPrintClick();
    EXPECT_FALSE(QFile::exists(form->printFile));
    EXPECT_EQ(slipValue(u"0001"_s, u"TG041"_s), u"0"_s);
    // The refusal is the one box; the result lines say nothing was printed.
    EXPECT_EQ(shownTexts(), QStringList { u"隨機碼空白!"_s });
    EXPECT_TRUE(form->resultText().contains(u"報表列印(或格式檔)錯誤."_s))
        << form->resultText().toStdString();
}

// Both formats print the same slip, one after the other.
TEST_F(SlipProof, WithoutTheQrKeyOnlyAFormatWithoutCodesPrints)
{
    dm->DoSetCMSKB(u"_QRCODE_KEY"_s, QString(), u"C"_s, QString());
    addSlip(u"0001"_s, u"AB12345678"_s, u"24549210"_s);
    struct Case {
        int format; // the item of 報表格式
        bool prints;
    };
    // The order matters: the refused first format leaves the slip unmarked, so the second still
    // finds it without the reprint box.
    for (const Case c : { Case { 0, false }, Case { 10, true } }) {
        SCOPED_TRACE(c.format);
        auto form = slipForm();
        form->cboReportType->setCurrentIndex(c.format);
        QFile::remove(form->printFile);
        form->btnPrintClick();
        EXPECT_EQ(QFile::exists(form->printFile), c.prints);
        EXPECT_EQ(
            shownTexts(), c.prints ? QStringList() : QStringList { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s });
        // The printed mark follows the result: Y after a print, N after a refusal.
        EXPECT_EQ(slipValue(u"0001"_s, u"TG257"_s), c.prints ? u"Y"_s : u"N"_s);
    }
}

// A B2B invoice's random code of four blanks passes into the QR head.
TEST_F(SlipProof, AB2BProofTakesTheBlankRandomCode)
{
    addSlip(u"0001"_s, u"AB12345678"_s, u"24549210"_s, 0, u"    "_s);
    auto form = slipForm();
    form->btnPrintClick();
    ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
    const QString left = field(*form, u"QRCODE"_s);
    // The head is 77 - 24 = 53 characters: 10 + 7 + 4 and four fields of 8. The amounts are
    // hexadecimal, 1000 as 000003e8 and 1050 as 0000041a, followed by the buyer and the seller.
    // The last 24 characters are not compared.
    EXPECT_EQ(left.left(77 - 24),
        u"AB12345678"_s + u"1140115"_s + u"    "_s + u"000003e8"_s + u"0000041a"_s + u"24549210"_s
            + u"04595257"_s);
    // A print can succeed and still have shown a message, so the two error texts are ruled out
    // separately.
    for (const QString &shown : shownTexts()) {
        EXPECT_FALSE(shown.startsWith(u"二維條碼77碼長度錯誤"_s)) << shown.toStdString();
        EXPECT_FALSE(shown.startsWith(u"ErrorCode:"_s)) << shown.toStdString();
    }
    EXPECT_EQ(slipValue(u"0001"_s, u"TG041"_s), u"1"_s);
}

// The height is 10 for each row plus a fixed part for the page: 20 + 170 = 190 for the fourth
// format and 20 + 80 = 100 for the detail page.
TEST_F(SlipProof, PageHeightsFollowTheRows)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    struct Case {
        int format;
        int page;
        double height;
    } cases[] = { { 3, 0, 10 * 2 + 170 }, { 0, 1, 10 * 2 + 80 } };
    for (const Case &c : cases) {
        auto form = slipForm();
        form->cboReportType->setCurrentIndex(c.format);
        form->btnPreviewClick();
        // Makes sure the page exists before it is indexed below.
        ASSERT_GT(int(form->FPrepared.pages.size()), c.page);
        EXPECT_DOUBLE_EQ(form->FPrepared.pages[size_t(c.page)].height, c.height) << c.format;
    }
    // The older form keeps the empty detail line: three rows.
    auto old = proofForm<TfrmCOPPR83>();
    old->edTG001C->setText(u"S01-0001"_s);
    old->btnPreviewClick();
    ASSERT_EQ(old->FPrepared.pages.size(), 2u);
    // The extra row makes the page 10 higher than on the newer form, 110 against 100.
    EXPECT_DOUBLE_EQ(old->FPrepared.pages[1].height, 10 * 3 + 80);
}

// Four slips are stored and the range names the first three, so the fourth shows whether the range
// is kept to.
TEST_F(SlipProof, ARangePrintsEachInvoiceOnItsOwn)
{
    addSlip(u"0001"_s, u"AB12345601"_s);
    addSlip(u"0002"_s, u"AB12345602"_s);
    addSlip(u"0003"_s, u"AB12345603"_s);
    addSlip(u"0004"_s, u"AB12345604"_s);
    auto form = proofForm<TfrmCOPPR82>();
    // A real click, because the check also has to switch the buttons: the single print goes off
    // and the range group comes on.
    form->chkRangePrint->click();
    EXPECT_FALSE(form->btnPrint->isEnabled());
    EXPECT_TRUE(form->grpRange->isEnabled());
    form->rgTG014->edA->setText(u"AB12345601"_s);
    form->rgTG014->edB->setText(u"AB12345603"_s);
    form->BitBtn2Click();
    // Each of the three is counted once, and the one outside the range stays at 0.
    EXPECT_EQ(column(u"SELECT TG041 FROM COPTG ORDER BY TG002"_s),
        (QStringList { u"1"_s, u"1"_s, u"1"_s, u"0"_s }));
    // The number field does not keep an invoice of the range after the run.
    EXPECT_TRUE(form->edTG014->text().isEmpty());

    shownTexts();
    form->BitBtn2Click(); // all printed now: nothing matches
    EXPECT_EQ(shownTexts(), QStringList { u"無符合資料!\n"_s + proof::ReprintHint() });
    // With both ends empty the range must be refused and not read as all invoices.
    form->rgTG014->edA->clear();
    form->rgTG014->edB->clear();
    form->BitBtn2Click();
    EXPECT_TRUE(shownTexts().contains(u"SQL 組成有誤!"_s));
}

TEST_F(SlipProof, TheSlipsCallNamesTheSlipToPrint)
{
    // The sales slip's 印發票 opens the proof with the slip's number and no action: the user prints.
    ClearCallWork(CallWork);
    // The call is filled in before the form is created, as the calling program would do.
    CallWork->prId = u"COPPR82"_s;
    // The text names a control of the form and the value to put into it, joined by an equals sign.
    CallWork->defaultValue = u"edTG001C=S01-0001"_s;
    auto form = proofForm<TfrmCOPPR82>();
    form->show();
    EXPECT_EQ(form->edTG001C->text(), u"S01-0001"_s);
    EXPECT_TRUE(form->isVisible());
    // The call is shared between forms, so it is emptied again and the next form opened does not
    // take it up.
    ClearCallWork(CallWork);
}

TEST_F(SlipProof, ABusinessBuyersSlipPrintsOnTheShippedB2BFormat)
{
    // The slip's 印發票 asks for format 11 when the buyer has a business number: the installation
    // ships its layout, the proof with its lines and totals on one A5 page.
    addSlip(u"0001"_s, u"AB12345678"_s, u"24549210"_s);
    auto form = slipForm();
    // Positions count from zero, so 10 is format (11). The check that follows catches a change in
    // the order of the list before it prints the wrong layout.
    form->cboReportType->setCurrentIndex(10);
    ASSERT_TRUE(form->cboReportType->currentText().startsWith(u"(11)"_s));
    QFile::remove(form->printFile);
    form->btnPrintClick();
    ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
    // Lines and totals are on the proof page itself, so no separate detail page follows.
    EXPECT_EQ(pageNames(form->FPrepared), QStringList { u"Page1"_s });
    const QStringList texts = itemTexts(form->FPrepared);
    EXPECT_TRUE(texts.contains(u"電子發票證明聯"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"買方:24549210"_s)) << texts.join(u'|').toStdString();
    EXPECT_EQ(slipValue(u"0001"_s, u"TG257"_s), u"Y"_s);
}

// Compares how the newer and the older form start. The setting for the XP mode is stored before
// either form opens, and only the newer one takes it up.
TEST_F(SlipProof, SwitchesAndStartDiffer)
{
    dm->DoSetCMSKB(u"_QRCODE_XPMODE"_s, u"Y"_s, u"C"_s, QString());
    auto form = proofForm<TfrmCOPPR82>();
    EXPECT_TRUE(form->chkXP->isChecked());
    EXPECT_EQ(form->cboReportType->count(), 13);
    EXPECT_FALSE(form->chkPrinterDialog->isChecked());
    EXPECT_EQ(form->cboPrinterSelect->currentText(), u"電子發票機-PDF"_s);
    // The form itself is not shown, so isVisible would be false for each control. isVisibleTo
    // tells whether the button would appear along with its form.
    EXPECT_FALSE(form->btnExportPdf->isVisibleTo(form.get()));
    // A buyer with a business number selects the fourth format and both pages.
    form->chkBuyerID->click();
    EXPECT_EQ(form->cboReportType->currentIndex(), 3);
    EXPECT_EQ(form->cboKind->currentIndex(), 0);
    // The box was on from the setting, so this click turns it off. With the buyer box still on,
    // both lists are then locked.
    form->chkXP->click();
    EXPECT_FALSE(form->cboReportType->isEnabled());
    EXPECT_FALSE(form->cboKind->isEnabled());
    // Turning the buyer box off frees the choice of pages again.
    form->chkBuyerID->click();
    EXPECT_TRUE(form->cboKind->isEnabled());

    auto old = proofForm<TfrmCOPPR83>();
    EXPECT_FALSE(old->chkXP->isChecked());
    EXPECT_EQ(old->cboReportType->count(), 12);
    // The older form does not create these two controls, so code shared by both forms has to check
    // the pointers before using them.
    EXPECT_EQ(old->btnPosPrint, nullptr);
    EXPECT_EQ(old->chkPrintAgain, nullptr);
}

// In this mode the codes are placed as images from files, so the prepared report holds no square
// matrices and exactly two images.
TEST_F(SlipProof, XpModePrintsTheBitmaps)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    auto form = slipForm();
    form->chkXP->setChecked(true);
    form->btnPrintClick();
    EXPECT_TRUE(qrWidths(form->FPrepared).isEmpty());
    EXPECT_EQ(imageCount(form->FPrepared), 2);
    // Both bitmaps hold a QR code of version 6 or above: 41 modules and the quiet zone of 2.
    for (const QString &file : { form->FFile1, form->FFile2 }) {
        QFile bitmap(file);
        ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = bitmap.readAll();
        // A bitmap's two headers take 14 + 40 = 54 bytes, so a shorter file has no width that
        // could be read.
        ASSERT_GE(bytes.size(), 54);
        // The width is stored at offset 18 with the lowest byte first. Only its lower two bytes
        // are read, enough for widths up to 65535.
        const int width = quint8(bytes[18]) | quint8(bytes[19]) << 8;
        // The quiet zone lies on both sides, so 41 + 2 + 2 = 45 is the least width.
        EXPECT_GE(width, 41 + 4) << file.toStdString();
    }
}
