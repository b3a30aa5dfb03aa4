// Report forms: a form written by overriding the hooks over a small table, its
// printer and layout choice, its outputs (preview, printer, PDF, workbook, mail)
// checked with real readers, and the calls it serves.
#include "FormFixture.h"

#include "controls/ChoiceControls.h"
#include "forms/frmBaseReport.h"
#include "platform/Clock.h"
#include "platform/workbook/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

using namespace qntest;

namespace {

// Records the boxes and counts the beeps.
class BeepingMessages : public plat::HeadlessMessageService {
public:
    // Counted apart from the recorded boxes, so a test that checks beeps sets the count back to 0
    // itself before each case.
    void beep() override { ++beeps; }
    int beeps = 0;
};

// Holds "PDF" inside a longer name, so a saved "PDF" finds it by part of the name. It stands
// second in InstalledPrinters, which makes it index 1 of the printer box.
const QString kPdfPrinter = u"PDF-櫃台"_s;
// The aliases are the field names the layout, DateFields and the workbook headings use, so
// renaming one means changing those too. :A and :B are filled in by DoPrepare.
const QString kRowsSql
    = u"SELECT ID, NAME AS [品名], AMT AS [金額], DT AS [日期] FROM RPTSRC WHERE ID>=:A AND ID<=:B "
      u"ORDER BY ID"_s;

// A report over RPTSRC: a title page, then one line per row.
class TfrmRPTT01 : public TfrmBaseReport {
public:
    TfrmRPTT01(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
    {
        // The name "sp01" is what a call's default values and RequiredFields use to reach this
        // condition; "代號" is the caption that the message about an empty required condition shows.
        sp01 = new TestCondition(ts01, u"sp01"_s, u"TZTRange"_s, u"代號"_s);
        conditionLayout()->addWidget(sp01);
        setWindowTitle(u"測試報表(RPTT01)"_s);
    }
    bool Init() override
    {
        // The types are listed for PRID, so PRID has to be set before Init runs; form() and
        // calledForm() set it ahead of FormCreate.
        initReportType(PRID);
        // Names the alias from the statement, not the column DT: the stored 20240105 is then shown
        // as 2024/01/05.
        DateFields = u"日期"_s;
        return TfrmBaseReport::Init();
    }
    bool DoPrepare() override
    {
        // The base goes first, and when it refuses, neither the range text nor the statement is
        // touched.
        if (!TfrmBaseReport::DoPrepare())
            return false;
        ReportRange = u"代號:"_s + sp01->valueA() + u'～' + sp01->valueB();
        // An empty statement still counts as prepared but leaves qryMain without one, which is how
        // the "no statement" case reaches the "not Active" message.
        if (sql.isEmpty())
            return true;
        PrepareSQL(&qryMain, sql);
        // Parameters are bound only when the statement has them; the "bad source" statement has
        // none to bind.
        if (sql.contains(u":A"_s)) {
            // A blank bound means an open end: a space sorts before the letters and ZZZ after A, B
            // and C, so an empty condition takes all three rows, while B～C takes two.
            qryMain.paramByName(u"A"_s).setAsString(sp01->valueA().isEmpty() ? u" "_s : sp01->valueA());
            qryMain.paramByName(u"B"_s).setAsString(sp01->valueB().isEmpty() ? u"ZZZ"_s : sp01->valueB());
        }
        return true;
    }
    void frReport1BeginDoc() override
    {
        TfrmBaseReport::frReport1BeginDoc();
        // Counts the rows of qryMain as the document begins; with the three sample rows the title
        // page reads "筆數3".
        frReport1.setVariable(u"FSUM"_s, QString(u"筆數"_s + QString::number(qryMain.recordCount())));
    }
    void DoUpdatePrintCount(plat::report::ReportPage *xPage) override
    {
        // Notes the page name instead of writing a print count. Two pages in two copies give
        // Page1, Page2, Page1, Page2, and a preview adds nothing.
        printed << (xPage ? xPage->name : u"?"_s);
    }

    TestCondition *sp01 = nullptr;
    // A test may replace the statement after the form is created, since DoPrepare reads it at each
    // run.
    QString sql = kRowsSql;
    QStringList printed;
    // Has to be set before printing, because CreatePrinter hands it to the printer as its output
    // file.
    QString printFile;

protected:
    // A fixed list keeps the choice independent of the printers of the machine; the first entry is
    // the one expected when the saved name matches nothing.
    QStringList InstalledPrinters() const override { return { u"HP LaserJet"_s, kPdfPrinter }; }
    std::unique_ptr<QPrinter> CreatePrinter(const QString &xPrinterName) override
    {
        // Just the PDF printer can be created here, so the tests that print save "PDF" as the
        // printer first.
        if (xPrinterName != kPdfPrinter)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The output goes to a file that pdfText can read back.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printFile);
        return printer;
    }
};

// The layout RPTT01 loads; marker tells the folder it came from.
QString layoutText(const QString &marker, int copies = 1, const QString &amountField = u"金額"_s)
{
    // The copies fill %1 first, then marker and amountField go into %2 and %3 together. The title
    // has a page of its own, so the few sample rows make a report of two pages. Texts fit the 128
    // left between the margins (148 - 10 - 10), shared by the columns as 60 + 30 + 38. An
    // amountField the query lacks, such as NOPE, gives a layout that cannot be printed.
    return uR"(<?xml version="1.0" encoding="UTF-8"?>
<report copies="%1">
  <page name="Page1" width="148" height="210" margins="10,10,10,10">
    <band type="reportTitle" height="30">
      <text left="0" top="0" width="128" height="10" fontSize="14" bold="true" align="center">[FReportTitle]</text>
      <text left="0" top="12" width="128" height="8">[FRANGE] [FSUM] %2</text>
    </band>
  </page>
  <page name="Page2" width="148" height="210" margins="10,10,10,10">
    <band type="masterData" dataset="qryMain" height="7">
      <text left="0" top="0" width="60" height="7">[qryMain.品名]</text>
      <text left="60" top="0" width="30" height="7" align="right">[qryMain.%3]</text>
      <text left="90" top="0" width="38" height="7">[qryMain.日期]</text>
    </band>
  </page>
</report>
)"_s.arg(copies)
        .arg(marker, amountField);
}

// Creates the folder when needed and replaces an existing file, writing UTF-8 as the layout's XML
// header declares. The file is closed on return, so a form can load it at once. A failed open ends
// this helper alone, not the calling test.
void writeFile(const QString &file, const QString &text)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(text.toUtf8());
}

// Runs pdftotext with "-" so that the text comes back on standard output. When the program gives
// nothing within the 60 seconds, the result is an empty string.
QString pdfText(const QString &file)
{
    QProcess process;
    process.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives each test a company database with three source rows and two report types, a report folder
// holding the layout of type A, and a message service that records boxes and beeps. Tests use
// form() for a form they own and calledForm() for one that closes itself.
class ReportForm : public FormFixture {
protected:
    QStringList companyTables() const override
    {
        // The report types are read from DRVMB, which the base fixture's list is extended with.
        return FormFixture::companyTables() + QStringList { u"DRVMB"_s };
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before dm and root are used.
        if (HasFatalFailure())
            return;
        // Skipped before the message service is replaced, so previous stays empty and TearDown has
        // nothing to put back.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            GTEST_SKIP() << "pdftotext is missing (install poppler-utils)";
        previous = plat::installMessageService(boxes);
        // The slash at the end is needed, since file names are appended to this path directly.
        reportDir = root.path() + u"/install/REPORT/"_s;
        Glb->FR_Path = reportDir;
        Glb->Report_modi.clear();
        Glb->ComputerName = u"PC1"_s;
        Glb->DispatcherPath = root.path() + u"/dispatch"_s;
        // The dates are plain yyyymmdd text, so a date with slashes in an output shows that
        // DateFields was applied.
        dm->ADOConnection1.execute(
            u"CREATE TABLE RPTSRC (ID varchar(10) NOT NULL PRIMARY KEY, NAME nvarchar(20), "
            u"AMT float, DT varchar(8))"_s);
        dm->ADOConnection1.execute(u"INSERT INTO RPTSRC VALUES ('A','電子發票',100.5,'20240105')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO RPTSRC VALUES ('B','統一發票',200,'20240106')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO RPTSRC VALUES ('C','收銀機',300,'20240107')"_s);
        // The list shows these as name, type letter in brackets, then MB004. The second type is
        // stored as a lower-case b, while its layout file is looked for as RPTT01_B.FR3.
        dm->ADOConnection1.execute(
            u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004) VALUES ('RPTT01','標準格式','A','PDF')"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004) VALUES ('RPTT01','明細格式','b','')"_s);
        // Type A alone gets a layout here; tests that need type B to print write its file
        // themselves.
        writeFile(reportDir + u"RPTT01_A.FR3"_s, layoutText(u"REPORT"_s));
    }
    void TearDown() override
    {
        // Put back only if it was replaced: after a skip or a failed SetUp it is still empty.
        if (previous)
            plat::installMessageService(previous);
        FormFixture::TearDown();
    }
    std::unique_ptr<TfrmRPTT01> form()
    {
        auto f = std::unique_ptr<TfrmRPTT01>(new TfrmRPTT01(nullptr, dm.get()));
        // The unique_ptr owns this form, so closing must not delete it as well.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"RPTT01"_s;
        f->printFile = root.path() + u"/printed.pdf"_s;
        f->FormCreate();
        EXPECT_EQ(f->Tag, 0);
        return f;
    }
    // A form that closes itself, as the shell opens it for a call.
    QPointer<TfrmRPTT01> calledForm()
    {
        // Nothing owns this form: delete-on-close is left as the form has it, so closing destroys
        // it and the QPointer turns null, which waitClosed looks for.
        auto *f = new TfrmRPTT01(nullptr, dm.get());
        f->PRID = u"RPTT01"_s;
        f->printFile = root.path() + u"/printed.pdf"_s;
        f->FormCreate();
        return f;
    }
    void call(const QString &action, const QString &subAction, const QString &defaults)
    {
        // Cleared first, so that nothing from an earlier call mixes with this one; fields not set
        // here are filled in by the test after this call.
        ClearCallWork(CallWork);
        CallWork->prId = u"RPTT01"_s;
        CallWork->ownerPrId = u"TAXPI01"_s;
        CallWork->action = action;
        CallWork->subAction = subAction;
        CallWork->defaultValue = defaults;
    }
    void savePrinter(const QString &name)
    {
        // The key joins the program and the computer name, so PC1 has to match Glb->ComputerName
        // from SetUp.
        dm->DoSetCMSKB(u"PRINTER_RPTT01_PC1"_s, name, u"C"_s, QString());
    }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const plat::RecordedMessage &m : boxes->recorded())
            out << m.request.text;
        return out;
    }
    // Runs the event loop by hand for at most 200 rounds, about 2 to 6 seconds, and stops as soon
    // as the form is gone. Deferred deletes are sent explicitly because processEvents alone does
    // not deliver them outside a running event loop.
    static bool waitClosed(const QPointer<TfrmRPTT01> &f)
    {
        for (int i = 0; f && i < 200; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(10);
        }
        return f.isNull();
    }

    std::shared_ptr<BeepingMessages> boxes = std::make_shared<BeepingMessages>();
    std::shared_ptr<plat::MessageService> previous;
    QString reportDir;
};

TEST_F(ReportForm, SavedPrinterIsChosenByPartOfItsNameElseTwoBeepsAndTheLine)
{
    struct Case {
        QString saved, chosen;
        int beeps;
    };
    const QList<Case> cases = {
        { u"PDF"_s, kPdfPrinter, 0 }, { u"Epson"_s, u"HP LaserJet"_s, 2 },
        { QString(), u"HP LaserJet"_s, 0 }, // nothing saved: the first or default printer
    };
    for (const Case &c : cases) {
        // Saved before the form is created, because the printer is chosen during creation.
        savePrinter(c.saved);
        boxes->beeps = 0;
        auto f = form();
        EXPECT_EQ(f->FDefaultPrinter, c.saved) << "InitPRID(" << c.saved.toStdString() << ")";
        EXPECT_EQ(f->cboPrinterSelect->currentText(), c.chosen)
            << "SetDefaultPrinter(" << c.saved.toStdString() << ")";
        EXPECT_EQ(boxes->beeps, c.beeps) << "SetDefaultPrinter(" << c.saved.toStdString() << ")";
        EXPECT_EQ(f->resultText().contains(u"找不到設定印表機:Epson"_s), c.beeps > 0)
            << f->resultText().toStdString();
    }

    // "存設定" keeps the chosen printer for this program and computer.
    auto f = form();
    // Index 1 is the PDF printer, while the last case left nothing saved. Reading the choice from
    // a newly created form shows that it was stored and not just kept in this one.
    f->cboPrinterSelect->setCurrentIndex(1);
    f->btnSaveSettingClick();
    EXPECT_EQ(form()->cboPrinterSelect->currentText(), kPdfPrinter);
}

TEST_F(ReportForm, ReportTypesComeFromDRVMBAndNameTheLayoutFile)
{
    auto f = form();
    // Type b is listed before A although it was inserted second. Other tests rely on this order:
    // index 0 is b and index 1 is A, and a call's cboReportType=2 counts from 1 and so means A.
    EXPECT_EQ(f->cboReportType->Items(), (QStringList { u"明細格式    (b) "_s, u"標準格式    (A) PDF"_s }));
    EXPECT_EQ(boxes->beeps, 0);

    // The type is upper-cased; a layout file found in another letter case is used.
    writeFile(reportDir + u"rptt01_b.fr3"_s, layoutText(u"LOWER"_s));
    f->cboReportType->setCurrentIndex(0);
    ASSERT_TRUE(f->LoadFmt());
    EXPECT_TRUE(f->frReport1.layout.fileName.endsWith(u"rptt01_b.fr3"_s))
        << f->frReport1.layout.fileName.toStdString();

    // With no types left, creation itself reports the lack and beeps twice; the first form had
    // beeped zero times.
    dm->ADOConnection1.execute(u"DELETE FROM DRVMB"_s);
    auto none = form();
    EXPECT_EQ(none->cboReportType->count(), 0);
    EXPECT_TRUE(none->resultText().contains(u"報表格式無資料!(DRVPI18,DRVMB)"_s));
    EXPECT_EQ(boxes->beeps, 2);
    // Without a type the layout is the report identifier alone.
    EXPECT_FALSE(none->LoadFmt());
    EXPECT_TRUE(boxTexts().contains(u"找不到報表格式檔:RPTT01.FR3"_s)) << boxTexts().join(u'|').toStdString();
}

TEST_F(ReportForm, AFormatWithoutItsLayoutIsShownUnavailableNamingTheFile)
{
    auto f = form();
    // The type without a layout is chosen on purpose to show that FormShow moves the choice to one
    // that can print.
    f->cboReportType->setCurrentIndex(0);
    f->FormShow();
    const auto *items = qobject_cast<QStandardItemModel *>(f->cboReportType->model());
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->item(0)->text(), u"明細格式    (b)   [找不到報表格式檔:RPTT01_B.FR3]"_s);
    EXPECT_FALSE(items->item(0)->isEnabled());
    EXPECT_EQ(items->item(1)->text(), u"標準格式    (A) PDF"_s);
    EXPECT_TRUE(items->item(1)->isEnabled());
    EXPECT_EQ(f->cboReportType->currentIndex(), 1) << "a format that prints is offered";

    // Once the layout is there, the format is offered under its own text, and prints.
    writeFile(reportDir + u"RPTT01_B.FR3"_s, layoutText(u"B"_s));
    // Showing the form again looks for the files again, so a layout added meanwhile is picked up
    // without a new form.
    f->FormShow();
    EXPECT_EQ(items->item(0)->text(), u"明細格式    (b) "_s);
    EXPECT_TRUE(items->item(0)->isEnabled());
    f->cboReportType->setCurrentIndex(0);
    EXPECT_TRUE(f->LoadFmt());
}

TEST_F(ReportForm, TheReportDateIsWrittenAsTheCompanyWritesDates)
{
    // Glb outlives the test, so the date kind is put back even when an expectation fails.
    const auto restore = qScopeGuard([kind = Glb->DateKind] { Glb->DateKind = kind; });
    Glb->DateKind = 5;
    auto f = form();
    // The clock is not fixed here, so the pattern is checked rather than a date: a three-digit
    // year, as in 113 for 2024, then month and day.
    EXPECT_TRUE(QRegularExpression(u"^1\\d\\d/\\d\\d/\\d\\d$"_s).match(f->edReportDate->text()).hasMatch())
        << f->edReportDate->text().toStdString();
}

TEST_F(ReportForm, LayoutFromTheModifiedReportFolderThenTheReportFolderThenTheShare)
{
    const QString modi = root.path() + u"/modi/"_s;
    const QString share = root.path() + u"/share/"_s;
    Glb->Report_modi = modi;
    dm->DoSetCMSKB(u"_REPORT_PATH"_s, share, u"C"_s, QString());
    writeFile(share + u"RPTT01_A.FR3"_s, layoutText(u"SHARE"_s));
    struct Case {
        QString removed, folder; // removed before loading; the folder expected
    };
    writeFile(modi + u"RPTT01_A.FR3"_s, layoutText(u"MODI"_s));
    // The removals add up: the second case has lost the modi file, the third the REPORT file too,
    // which leaves the share.
    const QList<Case> cases = {
        { QString(), modi },
        { modi + u"RPTT01_A.FR3"_s, reportDir },
        { reportDir + u"RPTT01_A.FR3"_s, share },
    };
    auto f = form();
    f->cboReportType->setCurrentIndex(1);
    for (const Case &c : cases) {
        if (!c.removed.isEmpty())
            QFile::remove(c.removed);
        ASSERT_TRUE(f->LoadFmt()) << "LoadFmt(" << c.folder.toStdString() << ")";
        // path() drops the slash at the end, so it is added back before comparing.
        EXPECT_EQ(QFileInfo(f->frReport1.layout.fileName).path() + u'/', c.folder)
            << "LoadFmt(" << c.folder.toStdString() << ")";
    }
    QFile::remove(share + u"RPTT01_A.FR3"_s);
    EXPECT_FALSE(f->LoadFmt());
    EXPECT_TRUE(f->resultText().contains(u"找不到報表格式檔:RPTT01_A.FR3"_s))
        << f->resultText().toStdString();
}

TEST_F(ReportForm, PreviewPrintsNothingAndThePrinterCountsEveryCopyOfEachPage)
{
    // Two copies are asked for by the layout itself, so two prepared pages become four counted
    // ones, while the preview still holds two.
    writeFile(reportDir + u"RPTT01_A.FR3"_s, layoutText(u"REPORT"_s, 2));
    savePrinter(u"PDF"_s);
    auto f = form();
    f->cboReportType->setCurrentIndex(1);

    f->btnPreviewClick();
    EXPECT_EQ(f->FPrepared.pages.size(), 2u);
    EXPECT_TRUE(f->printed.isEmpty()) << f->printed.join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(f->printFile));

    f->btnPrintClick();
    EXPECT_EQ(f->printed, (QStringList { u"Page1"_s, u"Page2"_s, u"Page1"_s, u"Page2"_s }));
    const QString text = pdfText(f->printFile);
    for (const QString &part :
        { u"測試報表(RPTT01)"_s, u"筆數3"_s, u"電子發票"_s, u"收銀機"_s, u"2024/01/05"_s })
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(text.count(u"收銀機"_s), 2) << "two copies";

    // Emptied so that the names from the first print are not taken for output of the refused one.
    f->printed.clear();
    f->OutputPower = false;
    f->btnPrintClick();
    EXPECT_TRUE(boxTexts().contains(u"無輸出權限."_s));
    EXPECT_TRUE(f->printed.isEmpty());
}

TEST_F(ReportForm, FaultsOfDataLayoutAndConditionsAreToldAndNothingIsPrinted)
{
    writeFile(reportDir + u"RPTT01_B.FR3"_s, layoutText(u"B"_s, 1, u"NOPE"_s));
    struct Case {
        QString name, sql, range, required;
        int type;
        QStringList told;
    };
    const QString good = kRowsSql;
    // Type 1 is A with the good layout, type 0 is B with the unknown field NOPE. The range X～Y
    // lies past the rows A to C. The told texts are compared as a whole list, so an extra box or
    // another order fails too.
    const QList<Case> cases = {
        { u"no rows"_s, good, u"X～Y"_s, QString(), 1, { u"無符合資料!"_s } },
        { u"bad source"_s, u"SELECT NOPE FROM RPTSRC"_s, QString(), QString(), 1,
            { u"報表來源資料錯誤."_s } },
        { u"no statement"_s, QString(), QString(), QString(), 1, { u"無符合資料(not Active)!"_s } },
        { u"unknown field"_s, good, QString(), QString(), 0, { u"報表列印(或格式檔)錯誤."_s } },
        { u"required empty"_s, good, QString(), u"sp01"_s, 1,
            { u"條件解析錯誤! 代號 不可空白"_s, u"SQL 組成有誤!"_s } },
    };
    savePrinter(u"PDF"_s);
    for (const Case &c : cases) {
        boxes->clear();
        auto f = form();
        f->sql = c.sql;
        f->sp01->setOptionValue(c.range);
        f->RequiredFields = c.required;
        f->cboReportType->setCurrentIndex(c.type);
        f->btnPrintClick();
        EXPECT_EQ(boxTexts(), c.told) << "btnPrintClick(" << c.name.toStdString() << ")";
        EXPECT_TRUE(f->printed.isEmpty()) << "btnPrintClick(" << c.name.toStdString() << ")";
    }
    EXPECT_FALSE(QFile::exists(root.path() + u"/printed.pdf"_s));
}

TEST_F(ReportForm, WorkbookExportHoldsTheRowsAsShown)
{
    auto f = form();
    f->cboReportType->setCurrentIndex(1);
    const QString file = root.path() + u"/rows.xlsx"_s;
    ASSERT_TRUE(f->DoExportXlsx(file));
    plat::Workbook book;
    book.loadXlsx(file);
    // One heading row and three data rows. The amount in row 2 stays the number 100.5, whereas the
    // date is compared as shown text.
    EXPECT_EQ(book.maxRow(), 4);
    EXPECT_EQ(book.cellText(1, 2), u"品名"_s);
    EXPECT_EQ(book.cellText(2, 2), u"電子發票"_s);
    EXPECT_EQ(book.cellValue(2, 3), QVariant(100.5));
    EXPECT_EQ(book.cellText(4, 4), u"2024/01/07"_s) << "DateFields are shown as dates";
}

TEST_F(ReportForm, DispatcherCallWritesThePdfIntoTheCompanyFolderAndItsQueueRow)
{
    // The fixed time agrees with the date and time of the queue row inserted next, which
    // batchMessage names through KA001 and KA002.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(3, 0)));
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240115"_s, u"0300"_s, u"DEMO"_s, u"RPTT01"_s, u"報表"_s, u"U1"_s,
        QString(), QString(), QString(), QString(), false));
    // A dispatcher call gives its options as tags, not as the name=value pairs joined by || that
    // the other calls use. B～C leaves row A out.
    call(u"DISPATCHER"_s, QString(),
        u"<ReportOption><sp01>B～C</sp01><cboReportType>2</cboReportType></ReportOption>"_s);
    CallWork->ownerPrId = u"DISPATCHER"_s;
    CallWork->isCallOtherWork = true;
    CallWork->batchMessage = u"KA001=20240115,KA002=0300"_s;
    // Only the file name of the asked name counts.
    CallWork->returnValue = u"..\\20240115-0300-RPTT01.PDF"_s;

    QPointer<TfrmRPTT01> f = calledForm();
    f->FormShow();
    EXPECT_TRUE(waitClosed(f)) << "the form closes after the export";

    const QString pdf = root.path() + u"/dispatch/DEMO/20240115-0300-RPTT01.PDF"_s;
    ASSERT_TRUE(QFile::exists(pdf)) << CallWork->batchMessage.toStdString();
    EXPECT_FALSE(QFile::exists(root.path() + u"/dispatch/20240115-0300-RPTT01.PDF"_s));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"統一發票"_s) && text.contains(u"收銀機"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"電子發票"_s)) << "row A is outside the range";
    EXPECT_TRUE(CallWork->result);
    // Rows B and C are in the range, and 2 is expected both here and in KA017 of the queue row.
    EXPECT_EQ(CallWork->commits, 2);
    EXPECT_TRUE(CallWork->batchMessage.contains(u"20240115-0300-RPTT01.PDF"_s))
        << CallWork->batchMessage.toStdString();
    EXPECT_EQ(column(u"SELECT KA006 FROM ##SYSKA WHERE KA004='RPTT01'"_s), QStringList { u"9"_s });
    EXPECT_EQ(column(u"SELECT KA017 FROM ##SYSKA WHERE KA004='RPTT01'"_s), QStringList { u"2"_s });
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(ReportForm, PrintCallsPreviewOrPrintDirectlyAndOnlyWhenAddressedToTheForm)
{
    savePrinter(u"PDF"_s);
    // The range A,A leaves one row, yet the title page still makes two pages.
    call(u"PRINT"_s, u"PREVIEW"_s, u"sp01=A,A||cboReportType=2"_s);
    {
        auto f = form();
        f->FormShow(); // never blocks without a screen
        EXPECT_EQ(f->FPrepared.pages.size(), 2u);
        EXPECT_TRUE(f->printed.isEmpty());
        EXPECT_EQ(f->qryMain.recordCount(), 1);
        f->close();
        EXPECT_EQ(CallWork->action, QString()) << "a served call is not served again";
    }

    call(u"PRINT"_s, u"DIRECTPRINT"_s, u"cboReportType=2"_s);
    QPointer<TfrmRPTT01> direct = calledForm();
    // The printer dialog is ticked to show that a direct print is carried out all the same.
    direct->chkPrinterDialog->setChecked(true);
    direct->FormShow();
    // FormShow returns with the form still alive, as the deletion waits for the event loop; this
    // is why printed can still be read here.
    ASSERT_FALSE(direct.isNull());
    EXPECT_EQ(direct->printed, (QStringList { u"Page1"_s, u"Page2"_s }));
    EXPECT_TRUE(waitClosed(direct)) << "a direct print closes the form";

    call(u"PRINT"_s, u"PREVIEW"_s, QString());
    // The call now names another program, so this form must prepare nothing and leave the record
    // for its addressee.
    CallWork->prId = u"RPTT02"_s;
    auto other = form();
    other->FormShow();
    EXPECT_TRUE(other->FPrepared.pages.empty());
    EXPECT_EQ(CallWork->action, u"PRINT"_s);
}

// Adds a local SMTP server that stores what it receives as files, so a test can read the message
// as delivered.
class ReportMailForm : public ReportForm {
protected:
    void SetUp() override
    {
        ReportForm::SetUp();
        // A skip in the base SetUp returns from there alone, so it is checked as well before a
        // server is started.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Listening without a port number makes the system pick a free one; the probe is closed so
        // that the server can take it over.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        smtp.start(qntest::pythonProgram(),
            { u"-m"_s, u"aiosmtpd"_s, u"-n"_s, u"-l"_s, u"127.0.0.1:"_s + QString::number(port), u"-c"_s,
                u"aiosmtpd.handlers.Mailbox"_s, box.path() + u"/box"_s });
        QString error;
        // Waits for the server to accept connections, since a mail sent earlier would fail.
        ASSERT_TRUE(qntest::helperListens(smtp, port, &error)) << "aiosmtpd: " << error.toStdString();
    }
    void TearDown() override
    {
        // The server is stopped before the base takes its folders and services down.
        smtp.kill();
        smtp.waitForFinished(5000);
        ReportForm::TearDown();
    }
    QTemporaryDir box;
    QProcess smtp;
    quint16 port = 0;
};

TEST_F(ReportMailForm, MailCallSendsTheReportAsPdfAndClosesTheForm)
{
    Glb->SendMainServer = u"127.0.0.1:"_s + QString::number(port);
    Glb->UserMail = u"erp@x.tw"_s;
    // The subject carries a line break followed by text that looks like a header. Each of its two
    // characters is expected as a blank, hence the two spaces in the subject line below.
    call(u"PRINT"_s, u"DIRECTMAIL"_s,
        u"cboReportType=2||MAILTO=客戶 <buyer@x.tw>||MAILSUBJECT=Report\r\nBcc: spy@x.tw"_s);
    QPointer<TfrmRPTT01> f = calledForm();
    f->FormShow();
    EXPECT_TRUE(waitClosed(f));

    // The handler keeps a Maildir, where newly delivered messages lie in the folder "new", one
    // file each.
    const QStringList files = QDir(box.path() + u"/box/new"_s).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << CallWork->batchMessage.toStdString();
    QFile mail(box.path() + u"/box/new/"_s + files[0]);
    ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
    const QByteArray m = mail.readAll();
    EXPECT_TRUE(m.contains("X-RcptTo: buyer@x.tw")) << m.left(600).constData();
    EXPECT_TRUE(m.contains("From: erp@x.tw"));
    EXPECT_TRUE(m.contains("Content-Type: application/pdf; name=\"RPTT01.PDF\""));
    // Six bytes encode to eight base64 characters without padding, so this is exactly how the
    // encoded attachment begins.
    EXPECT_TRUE(m.contains(QByteArray("%PDF-1").toBase64()));
    EXPECT_TRUE(m.contains("Subject: Report  Bcc: spy@x.tw")) << m.left(600).constData();
    EXPECT_FALSE(m.contains("\nBcc:")) << "a subject cannot add a header";
}

} // namespace
