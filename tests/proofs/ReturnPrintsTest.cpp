// The return and allowance prints and the report formats kept per program:
// the formats of DRVMB as a customer's format items, the two copies of the
// cashier allowance slip, the required allowance dates.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "proofs/forms/COPPR82.h"
#include "proofs/forms/DRVPI18.h"
#include "proofs/forms/TAXPR83.h"

#include <QFile>

using namespace qntest;

namespace {

// Lets a test put a layout into a site folder and make the reports look there. The folder lies
// under root, apart from the shipped layouts.
class ReturnPrints : public ProofFixture {
protected:
    // A copy of a shipped layout under another name in the site's own folder.
    void siteLayout(const QString &xShipped, const QString &xName, const QByteArray &xFrom = QByteArray(),
        const QByteArray &xTo = QByteArray())
    {
        const QString folder = root.path() + u"/modi/"_s;
        QDir().mkpath(folder);
        QFile source(Glb->FR_Path + xShipped);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        // Every occurrence is replaced, and a text that is not found changes nothing without any
        // sign. A test that relies on the change has to notice this by its own result.
        if (!xFrom.isEmpty())
            bytes.replace(xFrom, xTo);
        // The file is closed when the function returns, so its content is complete before a form
        // reads it.
        QFile copy(folder + xName);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        // Takes effect for forms printed afterwards, so call this helper before printing.
        Glb->Report_modi = folder;
    }
};

} // namespace

// With a customer set, the format list comes from the two DRVMB rows and not from the program's
// own list.
TEST_F(ReturnPrints, TheFormatTableGivesTorwandItsFormats)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004) VALUES ('COPPR82','標準','1','電子發票機-PDF')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004) VALUES ('COPPR82','客製','2','')"_s);
    siteLayout(u"COPPR82_1.FR3"_s, u"COPPR82_2.FR3"_s);
    // Set before the form opens, because the list is already expected to be filled when proofForm
    // returns.
    Glb->CustomID = u"TORWAND"_s;
    auto form = proofForm<TfrmCOPPR82>();
    ASSERT_EQ(form->cboReportType->count(), 2);
    // An item shows the format's name and then its code in brackets. The row stored second comes
    // first in the list.
    EXPECT_TRUE(form->cboReportType->itemText(0).startsWith(u"客製    (2) "_s));
    EXPECT_TRUE(form->cboReportType->itemText(1).startsWith(u"標準    (1) "_s));
    // The buyer-ID switch leaves the customer's format alone.
    form->chkBuyerID->click();
    // With the program's own list the same click selects item 3; this list has only two items.
    EXPECT_EQ(form->cboReportType->currentIndex(), 0);
    form->edTG001C->setText(u"S01-0001"_s);
    form->btnPrintClick();
    // The layout follows the code in the item and not its position: item 0 with code 2 prints
    // COPPR82_2.FR3.
    EXPECT_TRUE(form->frReport1.layout.fileName.endsWith(u"/COPPR82_2.FR3"_s));
    // The print count rises for a site layout just as for a shipped one.
    EXPECT_EQ(slipValue(u"0001"_s, u"TG041"_s), u"1"_s);
}

// The bill is a return, with negative quantity and total, and it names the invoice and date it
// goes back to.
TEST_F(ReturnPrints, TheCashierAllowanceSlipPrintsTwoCopies)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO_O,DATE1_O,TOTAL) VALUES ('001','R0001','20250120',"
        u"'AB12345611','20250115',-100)"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,TB209,QTY,PRICE,TOTAL) VALUES "
        u"('001','R0001','0001','A01','咖啡',-1,100,-100)"_s);
    // The layout is changed to ask for one copy. The two copies expected at the end must then come
    // from the form itself.
    siteLayout(u"POSPR08_1.FR3"_s, u"POSPR08_1.FR3"_s, "copies=\"2\"", "copies=\"1\"");
    auto form = proofForm<TfrmPOSPR08>();
    // The format cannot be chosen on this form, so the list is locked.
    EXPECT_FALSE(form->cboReportType->isEnabled());
    // Printing without a bill number must be refused with one message of its own, before a query
    // is built and fails.
    form->btnPrintClick();
    const QStringList refused = shownTexts(); // the refusal says why
    EXPECT_EQ(refused.size(), 1) << refused.join(u'|').toStdString();
    EXPECT_FALSE(refused.contains(u"SQL 組成有誤!"_s));
    EXPECT_FALSE(QFile::exists(form->printFile));
    // The store and the bill number joined by a hyphen.
    form->edPOSNO->setText(u"001-R0001"_s);
    form->btnPrintClick();
    EXPECT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(form->FPrepared.copies, 2);
}

TEST_F(ReturnPrints, TheAllowanceProofNeedsItsDates)
{
    runScript(dm->ADOConnection1, u"schema/company/TAXMC.SQL"_s);
    // This row and the next name the same invoice and differ in MC004. The first, with 33, is the
    // allowance; the second, with 35, supplies the date of the original invoice.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC013) VALUES "
                               u"('C01','202501','33','0000001','20250120','AB12345611',100,5)"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC013) VALUES "
                               u"('C01','202501','35','0000002','20250115','AB12345611',1000,50)"_s);
    auto form = proofForm<TfrmTAXPR83>();
    form->printFile = root.path() + u"/allowance.pdf"_s;
    form->cboPrinterSelect->setCurrentIndex(1);
    form->btnPrintClick();
    const QStringList refused = shownTexts(); // the refusal says why
    EXPECT_EQ(refused.size(), 1) << refused.join(u'|').toStdString();
    EXPECT_FALSE(refused.contains(u"SQL 組成有誤!"_s));
    EXPECT_FALSE(QFile::exists(form->printFile));
    // The range covers the dates of both rows, so it cannot be what separates them.
    form->rgMC007->edA->setText(u"20250101"_s);
    form->rgMC007->edB->setText(u"20250131"_s);
    form->btnPrintClick();
    ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
    // Only the allowance is listed, although the invoice row lies in the range as well.
    EXPECT_EQ(form->qryMain.recordCount(), 1);
    // The date comes from the invoice's row, 20250115, and not from the allowance's own 20250120.
    EXPECT_EQ(form->qryMain.fieldByName(u"原發票開立日期"_s).asString(), u"20250115"_s);

    // Every format of the list but the site's own (客製) prints the allowance.
    form->MarkMissingLayouts();
    // Unlike the invoice proofs, no printed mark has to be reset between the rounds. The old file
    // is removed each time so that the check sees a new one.
    for (int i = 0; i < form->cboReportType->count(); ++i) {
        const QString item = form->cboReportType->itemText(i);
        SCOPED_TRACE(item.toStdString());
        if (item.contains(u"客製"_s))
            continue;
        form->cboReportType->setCurrentIndex(i);
        QFile::remove(form->printFile);
        form->btnPrintClick();
        ASSERT_TRUE(QFile::exists(form->printFile)) << shownTexts().join(u'|').toStdString();
        EXPECT_TRUE(pdfText(form->printFile).contains(u"AB12345611"_s));
    }
}

TEST_F(ReturnPrints, TheFormatMaintenanceListsThePrinters)
{
    // This form is opened by hand and not through proofForm, so FormCreate has to be called before
    // anything on it is used.
    auto *raw = new TfrmDRVPI18(nullptr, dm.get());
    raw->FormCreate();
    std::unique_ptr<TfrmDRVPI18> form(raw);
    // The unique_ptr owns the form. If closing also deleted it, it would be destroyed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // A Tag of -1 is treated as a failed start, and the messages shown tell the reason.
    ASSERT_NE(form->Tag, -1) << texts().join(u'|').toStdString();
    EXPECT_EQ(form->MasterRequired, u"MB002,MB004"_s);
    EXPECT_TRUE(form->MB004->isEditable());

    // saved with its name and printer; refused without either, and for a second format code
    struct Case {
        QString code, name, printer;
        bool saved;
    } cases[] = {
        { u"1"_s, u"標準格式"_s, u"電子發票機"_s, true },
        { u"2"_s, u"客製格式"_s, QString(), false },
        { u"2"_s, QString(), u"電子發票機"_s, false },
        { u"1"_s, u"另一格式"_s, u"PDF"_s, false },
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(form->DoMyInsert());
        TDataSet &m = form->qryMaster;
        m.fieldByName(u"MB001"_s).setAsString(u"COPPR82"_s);
        m.fieldByName(u"MB002"_s).setAsString(c.name);
        m.fieldByName(u"MB003"_s).setAsString(c.code);
        m.fieldByName(u"MB004"_s).setAsString(c.printer);
        EXPECT_EQ(form->DoMyOk(), c.saved) << c.code.toStdString() << c.name.toStdString();
        // A refused record is still being edited, so it is cancelled before the next round inserts
        // again.
        if (!c.saved) {
            EXPECT_TRUE(form->DoMyCancel());
        }
    }
    // Only the first record reached the table, so the refused ones left nothing behind.
    EXPECT_EQ(column(u"SELECT MB001+'|'+MB002+'|'+MB003+'|'+MB004 FROM DRVMB"_s),
        QStringList { u"COPPR82|標準格式|1|電子發票機"_s });
}
