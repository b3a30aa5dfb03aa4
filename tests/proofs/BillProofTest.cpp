// The cashier-bill and closing-bill proofs: the counter's refusals, the
// zero-amount invoice printed as details, and the closing bill's count kept
// on the bill and on the sales slips of its invoice.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "proofs/forms/ACRPR80.h"
#include "proofs/forms/POSPR01.h"
#include "proofs/forms/ProofReport.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

using namespace qntest;

namespace {

// Sits on ProofFixture, which builds the company database, the QR key and the PDF printer. A test
// stores rows here or with addSlip(), opens a form with proofForm(), calls its handlers directly,
// then checks the recorded boxes, the PDF and the counts read back from the tables.
class BillProof : public ProofFixture {
protected:
    void TearDown() override
    {
        // PosSet outlives the test and the table below switches this flag, while
        // ProofFixture::SetUp() clears CustomID but not this. Left true, it would let a later test
        // through the front-desk refusal.
        PosSet.isBackOffice = false;
        ProofFixture::TearDown();
    }
    // A cashier bill of store 001 with two lines; TG041/TG257 as printed xCount times.
    void addBill(const QString &xNumber, const QString &xInvoice, int xCount,
        const QString &xCarrier = QString(), const QString &xBuyer = QString(),
        const QString &xDonated = u"0"_s, const QString &xTotal = u"1050"_s)
    {
        // The first arg() call fills %1 to %4 in one pass, and the later calls take the lowest
        // place markers still left: the count is %5, then donated, carrier and the Y/N flag are %6
        // to %8. Inserting a marker means renumbering in that order. A count of 0 stores TG257 as
        // N, any other as Y.
        dm->ADOConnection1.execute(
            u"INSERT INTO POSTA "
            u"(STORENO,POSNO,DATE1,TAXNO,CONO,TOTAL,PRICE,TAX,TG041,TG251,TG252,TG254,TG257,"
            u"TG258) VALUES ('001','%1','20250115','%2','%3',%4,%4,0,%5,'101500','%6','%7','%8','5678')"_s
                .arg(xNumber, xInvoice, xBuyer, xTotal)
                .arg(xCount)
                .arg(xDonated, xCarrier, xCount == 0 ? u"N"_s : u"Y"_s));
        // The first line carries the whole bill total as one piece; the second has an empty name
        // and a zero amount, so the sum of the lines stays equal to TOTAL.
        for (const QString &line :
            { u"'0001','A01','咖啡',1,%1,%1"_s.arg(xTotal), u"'0002','B01','',1,0,0"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,TB209,QTY,PRICE,TOTAL) VALUES ('001','%1',%2)"_s
                    .arg(xNumber, line));
    }
    QString billValue(const QString &xNumber, const QString &xColumn)
    {
        // The values are pasted into the SQL as they are, so pass plain column names and bill
        // numbers. An unknown bill gives a null string, which differs from a stored count of "0"
        // in the comparisons.
        const QStringList values
            = column(u"SELECT "_s + xColumn + u" FROM POSTA WHERE POSNO='"_s + xNumber + u"'"_s);
        return values.isEmpty() ? QString() : values.first();
    }
};

} // namespace

TEST_F(BillProof, TheCounterRefusesOrPrints)
{
    // The first row is the refused reprint: customer OXAR, user U1, front desk, count 1, mode 0.
    // The next four each change something that lifts the refusal: the user, the back office, the
    // customer or the mode. The carrier and donated rows use count 0, so that the reprint rule
    // plays no part in them.
    struct Case {
        QString name, customer, user;
        bool backOffice;
        int mode, count;
        QString carrier, buyer, donated;
        QString shown; // the refusal, or empty when printed
    } cases[] = {
        { u"front desk reprint"_s, u"OXAR"_s, u"U1"_s, false, 0, 1, {}, {}, u"0"_s, u"前台不能補印發票!"_s },
        { u"listed user"_s, u"OXAR"_s, u"ADMIN"_s, false, 0, 1, {}, {}, u"0"_s, {} },
        { u"back office"_s, u"PLV"_s, u"U1"_s, true, 0, 1, {}, {}, u"0"_s, {} },
        { u"other customer"_s, QString(), u"U1"_s, false, 0, 1, {}, {}, u"0"_s, {} },
        { u"details at the front desk"_s, u"OXAR"_s, u"U1"_s, false, 2, 1, {}, {}, u"0"_s, {} },
        { u"carrier without buyer"_s, QString(), u"U1"_s, false, 0, 0, u"3J0002"_s, {}, u"0"_s,
            u"有載具且未打統編時不能列印發票證明聯!"_s },
        { u"carrier with buyer"_s, QString(), u"U1"_s, false, 0, 0, u"3J0002"_s, u"24549210"_s, u"0"_s, {} },
        { u"donated"_s, QString(), u"U1"_s, false, 0, 0, {}, {}, u"1"_s, u"無符合資料!"_s },
        { u"donated details"_s, QString(), u"U1"_s, false, 2, 0, {}, {}, u"1"_s, {} },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case gets its own bill, P0001, P0002 and so on, with invoices from AB12345611 up.
        // Both stay inside the track AB12345600 to AB12345699 that the fixture stores, and a count
        // raised by one case cannot affect the next.
        const QString number = u"P%1"_s.arg(++n, 4, 10, QChar(u'0'));
        addBill(number, u"AB123456%1"_s.arg(n + 10), c.count, c.carrier, c.buyer, c.donated);
        Glb->CustomID = c.customer;
        dm->FUserID = c.user;
        PosSet.isBackOffice = c.backOffice;
        auto form = proofForm<TfrmPOSPR01>();
        form->edPOSNO->setText(u"001-"_s + number);
        form->cboKind->setCurrentIndex(c.mode);
        // The form restores the conditions of the last run: set the box, not toggle it.
        form->chkTG257->setChecked(true);
        // setChecked() does not emit clicked(), so the handler has to be called by hand.
        form->chkTG257Click();
        // All cases print to the same path. A PDF left by the case before would make a refusal
        // look like a print.
        QFile::remove(form->printFile);
        // Called for its side effect: it empties the recorded boxes, so what is read after the
        // print comes from the print alone. The beep counter is separate and needs its own reset.
        shownTexts();
        boxes->beeps = 0;
        form->btnPrintClick();
        const QStringList shown = shownTexts();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(QFile::exists(form->printFile)) << shown.join(u'|').toStdString();
            // Mode 2 prints details and leaves the count alone; the other printed cases add one.
            // The carrier with a buyer goes from 0 to 1, the listed user's reprint from 1 to 2.
            EXPECT_EQ(billValue(number, u"TG041"_s), QString::number(c.mode == 2 ? c.count : c.count + 1));
            // A warning is due when the invoice itself is printed again: count 1 in mode 0 warns
            // with three beeps, while count 1 in mode 2 and a first print stay silent.
            const bool warned = c.count > 0 && c.mode != 2;
            EXPECT_EQ(shown.contains(u"此發票為補印，原發票(第一張)必需一起給買方才能兌獎!"_s), warned);
            EXPECT_EQ(boxes->beeps, warned ? 3 : 0);
        } else {
            EXPECT_TRUE(shown.contains(c.shown)) << shown.join(u'|').toStdString();
            EXPECT_FALSE(QFile::exists(form->printFile));
            // A refusal must leave the count as stored, or the bill would pass for printed once
            // more than it was.
            EXPECT_EQ(billValue(number, u"TG041"_s), QString::number(c.count));
        }
    }
}

// The cashier proof's left code carries the untaxed sales and the whole total,
// as the slip proofs and the uploads do, and the proof prints the total its codes
// carry: 1000 of 1000 + 50 for a business buyer; 95 and 100 of a bill of 99.99
// with a tax of 4.76, for a business buyer and for a consumer; the invoice's
// amount is the bill's total less the vouchers redeemed (952 and 1000 of 1050
// with 50 paid by vouchers, as the upload carries them); halves away from zero.
TEST_F(BillProof, TheCodesCarryTheUntaxedSalesAndTheProofTheirTotal)
{
    // Without the external tools the test is reported as skipped, so a run without failures does
    // not by itself prove that the codes were read back.
    if (!proofReadersAvailable())
        GTEST_SKIP() << "needs poppler-utils and zbar-tools";
    // The hexadecimal fields are whole amounts: 99.99 becomes 100 (64), and 99.99 less 4.76 is
    // 95.23, so 95 (5f). The last row tells the rounding rules apart: 10.5 must give 11 (0b),
    // where rounding halves to even would give 10.
    struct Case {
        const char *name;
        QString buyer, total, tax, vouchers;
        int format;
        QByteArray sales, sum; // the left code's hexadecimal fields
        QString printed;
    } cases[] = {
        { "business buyer", u"24549210"_s, u"1050"_s, u"50"_s, u"0"_s, 3, "000003e8", "0000041a", u"1050"_s },
        { "business buyer, decimals", u"24549210"_s, u"99.99"_s, u"4.76"_s, u"0"_s, 3, "0000005f", "00000064",
            u"100"_s },
        { "consumer, decimals", QString(), u"99.99"_s, u"4.76"_s, u"0"_s, 0, "0000005f", "00000064",
            u"100"_s },
        { "business buyer, vouchers", u"24549210"_s, u"1050"_s, u"50"_s, u"50"_s, 3, "000003b8", "000003e8",
            u"1000"_s },
        { "business buyer, half units", u"24549210"_s, u"10.5"_s, u"0.5"_s, u"0"_s, 3, "0000000a", "0000000b",
            u"11"_s },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = u"P%1"_s.arg(++n, 4, 10, QChar(u'0'));
        addBill(number, u"AB123456%1"_s.arg(n + 10), 0, {}, c.buyer, u"0"_s, c.total);
        // addBill() stores a tax of 0 and no vouchers, so both are set here, before the form reads
        // the bill.
        dm->ADOConnection1.execute(u"UPDATE POSTA SET TAX="_s + c.tax + u",PAYBILL="_s + c.vouchers
            + u" WHERE POSNO='"_s + number + u"'"_s);
        auto form = proofForm<TfrmPOSPR01>();
        form->edPOSNO->setText(u"001-"_s + number);
        form->cboReportType->setCurrentIndex(c.format);
        form->cboKind->setCurrentIndex(0);
        QFile::remove(form->printFile);
        form->btnPrintClick();
        // The checks below read the PDF, so a case that did not print ends the whole test and
        // shows the form's boxes as the reason.
        ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
        form->qryMain.first();
        const QByteArray left = form->qryMain.fieldByName(u"QRCODE"_s).asString().toUtf8();
        const QByteArray right = form->qryMain.fieldByName(u"QRCODE2"_s).asString().toUtf8();
        // The symbols of all pages are joined into one byte string, so their order on the paper
        // does not matter, but each code has to come back whole.
        const QByteArray decoded = pdfSymbols(form->printFile).join();
        EXPECT_TRUE(decoded.contains(left)) << left.toStdString();
        EXPECT_TRUE(decoded.contains(right)) << right.toStdString();
        // Number (10), ROC date (7), random code (4), then the sales and the total in hexadecimal.
        EXPECT_EQ(left.mid(21, 8), c.sales);
        // The sales field starts at 21 and is 8 long, so the total starts at 29 and the buyer at
        // 37. A consumer's bill has eight zeros in the buyer's place.
        EXPECT_EQ(left.mid(29, 8), c.sum);
        EXPECT_EQ(left.mid(37, 8), c.buyer.isEmpty() ? QByteArray("00000000") : c.buyer.toLatin1());
        // The printed total is the code's.
        const QRegularExpressionMatch printed
            = QRegularExpression(u"總計:\\s*(\\S+)"_s).match(pdfText(form->printFile));
        ASSERT_TRUE(printed.hasMatch());
        EXPECT_EQ(printed.captured(1), c.printed);
        // Checks the table against itself: 0000041a is 1050. With the two checks before it, the
        // code and the paper are held to the same total.
        EXPECT_EQ(QString::number(c.sum.toLongLong(nullptr, 16)), c.printed);
    }
}

TEST_F(BillProof, TheReprintUsersAreASiteParameter)
{
    // A count of 1 makes the next print a reprint, which is what the user list governs; customer
    // OXAR at the front desk is the combination that is refused without a listing.
    addBill(u"P0001"_s, u"AB12345611"_s, 1);
    Glb->CustomID = u"OXAR"_s;
    dm->FUserID = u"U1"_s;
    dm->DoSetCMSKB(u"_EINV_REPRINT_USERS"_s, u"BOSS,U1,"_s, u"C"_s, QString());
    auto form = proofForm<TfrmPOSPR01>();
    form->edPOSNO->setText(u"001-P0001"_s);
    form->chkTG257->click();
    form->btnPrintClick();
    EXPECT_EQ(billValue(u"P0001"_s, u"TG041"_s), u"2"_s);
    // A user whose name ends another's is not listed.
    dm->DoSetCMSKB(u"_EINV_REPRINT_USERS"_s, u"XU1,"_s, u"C"_s, QString());
    // The same form prints again, so the changed list must take effect without reopening it. The
    // count staying at 2 shows that the refused attempt was not counted.
    form->btnPrintClick();
    EXPECT_TRUE(shownTexts().contains(u"前台不能補印發票!"_s));
    EXPECT_EQ(billValue(u"P0001"_s, u"TG041"_s), u"2"_s);
}

TEST_F(BillProof, AZeroInvoicePrintsItsDetailsAndCountsThemWhenAsked)
{
    addBill(u"P0001"_s, u"AB12345611"_s, 0, {}, {}, u"0"_s, u"0"_s);
    // Paid wholly with vouchers: an invoice of 0.
    addBill(u"P0002"_s, u"AB12345612"_s, 0, {}, {}, u"0"_s, u"525"_s);
    dm->ADOConnection1.execute(u"UPDATE POSTA SET PAYBILL=525 WHERE POSNO='P0002'"_s);
    auto form = proofForm<TfrmPOSPR01>();
    form->cboReportType->setCurrentIndex(3);
    form->edPOSNO->setText(u"001-P0001"_s);
    form->btnPrintClick();
    // The form itself moves from the chosen layout 3 to kind 2 and layout 0, and these settings
    // stay in its boxes. The second print below therefore starts from them.
    EXPECT_EQ(form->cboKind->currentIndex(), 2);
    EXPECT_EQ(form->cboReportType->currentIndex(), 0);
    ASSERT_EQ(form->FPrepared.pages.size(), 1u);
    EXPECT_EQ(form->FPrepared.pages[0].designName, u"Page2"_s);
    EXPECT_EQ(billValue(u"P0001"_s, u"TG041"_s), u"0"_s);
    // P0002 comes to 525 less 525, also 0. With this flag on, its count goes from 0 to 1, whereas
    // P0001 stayed at 0 with the flag untouched. The flag is global, so it is put back right after
    // the print.
    Glb->isPrintZeroTax = true;
    form->edPOSNO->setText(u"001-P0002"_s);
    form->btnPrintClick();
    Glb->isPrintZeroTax = false;
    EXPECT_EQ(billValue(u"P0002"_s, u"TG041"_s), u"1"_s);
}

TEST_F(BillProof, AClosingBillCountsOnItselfAndItsSlips)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    addSlip(u"0002"_s, u"AB12345678"_s);
    // Both slips carry the bill's invoice number, but this one is moved a day past the bill's
    // 20250115. It must stay at 0 and N below, which shows that a matching number alone does not
    // make a slip count.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG021='20250116' WHERE TG002='0002'"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTA (TA001,TA002,TA003,TA007,TA015,TA016,TA017,TA018,TA037,TA251,TA257,TA258) "
        u"VALUES ('A01','0001','20250115','','AB12345678','20250115',1000,50,0,'093015','N','1234')"_s);
    auto form = proofForm<TfrmACRPR80>();
    EXPECT_TRUE(form->chkEndlessHeight->isChecked());
    form->edTA001C->setText(u"A01-0001"_s);
    form->btnPrintClick();
    ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT TA037 FROM ACRTA"_s), QStringList { u"1"_s });
    EXPECT_EQ(column(u"SELECT TA257 FROM ACRTA"_s), QStringList { u"Y"_s });
    // Ordering by TG002 puts slip 0001 first, so the lists read as counted, then not counted.
    EXPECT_EQ(column(u"SELECT TG041 FROM COPTG ORDER BY TG002"_s), (QStringList { u"1"_s, u"0"_s }));
    EXPECT_EQ(column(u"SELECT TG257 FROM COPTG ORDER BY TG002"_s), (QStringList { u"Y"_s, u"N"_s }));
    // The detail lines of the bill opened with the row.
    EXPECT_TRUE(form->qryDetail.active());
    // Printed once: found again only while "可重印" is checked, then with the reprint caption.
    form->btnPrintClick();
    EXPECT_TRUE(shownTexts().contains(u"無符合資料!\n"_s + proof::ReprintHint()));
    form->chkTA257->setChecked(true);
    form->btnPrintClick();
    // The count is 2, not 3: the attempt that found nothing in between added nothing.
    EXPECT_EQ(column(u"SELECT TA037 FROM ACRTA"_s), QStringList { u"2"_s });
    bool reprint = false;
    for (const auto &page : form->FPrepared.pages)
        for (const auto &item : page.items)
            reprint = reprint || item.text == u"電子發票證明聯補印"_s;
    EXPECT_TRUE(reprint);
}

TEST_F(BillProof, WithoutTheQrCodeKeyOnlyTheKeyIsNamed)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTA (TA001,TA002,TA003,TA007,TA015,TA016,TA017,TA018,TA037,TA251,TA257,TA258) "
        u"VALUES ('A01','0001','20250115','','AB12345678','20250115',1000,50,0,'093015','N','1234')"_s);
    // Replaces the 32-character key that SetUp() stores for each test, so this print stops at the
    // length check.
    dm->DoSetCMSKB(u"_QRCODE_KEY"_s, QString(), u"C"_s, QString());
    auto form = proofForm<TfrmACRPR80>();
    form->edTA001C->setText(u"A01-0001"_s);
    form->btnPrintClick();
    // One box names the key; no English line is left and nothing is counted as printed.
    EXPECT_EQ(shownTexts(), QStringList { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s });
    EXPECT_FALSE(form->resultText().contains(u"Operation aborted"_s)) << form->resultText().toStdString();
    // The bill keeps its N, so it can still be printed as a first proof once a key is set.
    EXPECT_EQ(column(u"SELECT TA257 FROM ACRTA"_s), QStringList { u"N"_s });
}

TEST_F(BillProof, RangeModeTakesThePrintButtonOffThePreview)
{
    auto form = proofForm<TfrmACRPR80>();
    EXPECT_TRUE(form->PreviewPrint);
    // Filled in beforehand so that the switch to range mode has something to clear; the range
    // field gets a value for the same reason before the switch back.
    form->edTA001C->setText(u"A01-0001"_s);
    // click() toggles the box and also fires its handler, so the same call enters range mode here
    // and leaves it further down. No bill is stored, as nothing is printed.
    form->chkRangePrint->click();
    EXPECT_FALSE(form->PreviewPrint);
    EXPECT_TRUE(form->edTA001C->text().isEmpty());
    EXPECT_TRUE(form->grpRange->isEnabled());
    EXPECT_TRUE(form->btnPrint->isEnabled() && form->btnPreview->isEnabled()) << "the tool bar keeps both";
    form->rgTA015->edA->setText(u"AB00000001"_s);
    form->chkRangePrint->click();
    EXPECT_TRUE(form->PreviewPrint);
    EXPECT_FALSE(form->grpRange->isEnabled());
    EXPECT_TRUE(form->rgTA015->edA->text().isEmpty());
}
