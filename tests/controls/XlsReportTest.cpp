// The workbook preview and the template report run by the data module.
#include "controls/XlsReport.h"
#include "controls/WidgetServices.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/UiServices.h"
#include "platform/workbook/TemplateReport.h"
#include "platform/workbook/Workbook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Two sheets: "銷貨" with a header, texts and numbers; "Sheet2" with one cell.
void writeTwoSheets(const QString &file, int extraRows = 0)
{
    plat::Workbook book;
    // Sheets, rows and columns of the workbook count from 1, while the preview's tabs and cells
    // count from 0. Cell (2, 2) here is item(1, 1) there.
    book.newFile(2);
    book.setSheetName(1, u"銷貨"_s);
    book.setText(1, 1, u"品號"_s);
    book.setText(1, 2, u"金額"_s);
    book.setText(2, 1, u"A-001"_s);
    book.setNumber(2, 2, 1234.5);
    // Stored as text, so the leading zeros must survive into the preview.
    book.setText(3, 1, u"0012"_s);
    // Placed in the third column, which makes the used area three by three and leaves the cell
    // above it blank.
    book.setNumber(3, 3, -7);
    // Fills the first column from row 4 downwards, to make the first sheet run over several pages.
    for (int r = 0; r < extraRows; ++r)
        book.setNumber(4 + r, 1, r);
    // The writes that follow go to the second sheet.
    book.setActiveSheet(2);
    book.setText(1, 1, u"備註"_s);
    book.saveXlsx(file);
}

// Counts page objects in the raw bytes. "/Type /Page" also matches inside "/Type /Pages", the page
// tree nodes, so those are subtracted. Two pages under one tree node count as 3 - 1 = 2. It gives
// -1 if the file cannot be opened, and it relies on the page objects being stored uncompressed.
int pdfPageCount(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = pdf.readAll();
    return int(data.count("/Type /Page") - data.count("/Type /Pages"));
}

// The shell: records what it is asked to open and starts nothing; a wait for a program fails.
class OpenOnlyShell : public plat::ShellService {
public:
    // Reports success, so the caller carries on as if the file had been opened, and the target is
    // kept for the test to compare.
    bool open(const QString &target, const QStringList &, QString &) override
    {
        opened.append(target);
        return true;
    }
    bool openAndWait(const QString &, const QStringList &, QString &) override { return false; }
    bool showProperties(const QString &, QString &) override { return false; }
    bool showOnScreenKeyboard(QString &) override { return false; }
    QStringList opened;
};

} // namespace

TEST(TfrmXlsReport, ShowsEachSheetInATab)
{
    qntest::ScopedGlb glb;
    QTemporaryDir dir;
    const QString file = dir.path() + u"/book.xlsx"_s;
    writeTwoSheets(file);

    TfrmXlsReport form;
    EXPECT_EQ(form.windowTitle(), u"Excel報表"_s);
    EXPECT_EQ(form.printButton()->text(), u"列印..."_s);
    EXPECT_EQ(form.previewButton()->text(), u"預覽"_s);
    EXPECT_EQ(form.zoomButton()->text(), u"放大..."_s);
    EXPECT_EQ(form.closeButton()->text(), u"關閉"_s);
    EXPECT_EQ(form.zoomSteps(), QStringList()) << "no zoom before a workbook is loaded";
    // A failed load must throw and leave the form as empty as before, so the zoom button stays
    // disabled.
    EXPECT_THROW(form.loadFile(dir.path() + u"/none.xlsx"_s), plat::Error);
    EXPECT_FALSE(form.zoomButton()->isEnabled());

    form.loadFile(file);
    ASSERT_EQ(form.sheets()->count(), 2);
    EXPECT_EQ(form.sheets()->tabText(0), u"銷貨"_s);
    EXPECT_EQ(form.sheets()->tabText(1), u"Sheet2"_s);
    const QTableWidget *first = form.sheet(0);
    ASSERT_EQ(first->rowCount(), 3);
    ASSERT_EQ(first->columnCount(), 3);
    // Column headings are spreadsheet letters, so index 2 reads C.
    EXPECT_EQ(first->horizontalHeaderItem(2)->text(), u"C"_s);
    // One expected cell of the preview, with row and column from 0. The last member tells whether
    // it is aligned to the right, as numbers are and texts are not.
    struct Cell {
        int row, col;
        QString text;
        bool right;
    };
    const Cell cells[] = {
        { 0, 0, u"品號"_s, false },
        { 1, 1, u"1234.5"_s, true },
        { 2, 0, u"0012"_s, false },
        { 2, 2, u"-7"_s, true },
    };
    for (const Cell &c : cells) {
        const QTableWidgetItem *item = first->item(c.row, c.col);
        // Asserted, since the checks after it dereference the item.
        ASSERT_NE(item, nullptr) << "cell(" << c.row << "," << c.col << ")";
        EXPECT_EQ(item->text(), c.text) << "cell(" << c.row << "," << c.col << ")";
        EXPECT_EQ(bool(item->textAlignment() & Qt::AlignRight), c.right)
            << "cell(" << c.row << "," << c.col << ")";
    }
    // A blank cell inside the used area gets no item at all, so code that walks the table has to
    // expect null.
    EXPECT_EQ(first->item(1, 2), nullptr);
    EXPECT_EQ(form.sheet(1)->item(0, 0)->text(), u"備註"_s);

    // Zoom: the four steps, each applied to every sheet.
    EXPECT_EQ(form.zoomSteps(), (QStringList { u"50 %"_s, u"75 %"_s, u"100%"_s, u"200 %"_s }));
    // Taken before any zoom, as the size that stands for 100 %.
    const qreal normal = form.sheet(1)->font().pointSizeF();
    form.zoomButton()->menu()->actions().at(3)->trigger();
    EXPECT_EQ(form.zoom(), 200);
    EXPECT_EQ(form.sheet(1)->font().pointSizeF(), normal * 2);
    // Goes from 200 straight to 50 %. The result is half the normal size, so a step scales the
    // original font and not the current one, which would have given the normal size again.
    form.zoomButton()->menu()->actions().at(0)->trigger();
    EXPECT_EQ(form.sheet(0)->font().pointSizeF(), normal / 2);
    form.setZoom(100);

    form.show();
    form.grab().save(u"/tmp/xls-report.png"_s);
}

TEST(TfrmXlsReport, PrintsEverySheetFromANewPage)
{
    qntest::ScopedGlb glb;
    QTemporaryDir dir;
    // The page count is given as a range, because where the pages break depends on the fonts and
    // the page size.
    struct Case {
        int extraRows;
        int minPages, maxPages;
    };
    // Without extra rows each of the two sheets takes one page, exactly 2. With 300 more, the
    // first sheet needs at least three pages, and the second still starts on its own, hence at
    // least 4.
    const Case cases[] = { { 0, 2, 2 }, { 300, 4, 12 } };
    for (const Case &c : cases) {
        const QString book = dir.path() + u"/book.xlsx"_s;
        writeTwoSheets(book, c.extraRows);
        // A new form for each case, loaded from the workbook just rewritten under the same name.
        // The PDF is named after the row count, so the outputs stay apart.
        TfrmXlsReport form;
        form.loadFile(book);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.path() + u"/out"_s + QString::number(c.extraRows) + u".pdf"_s;
        printer.setOutputFileName(pdf);
        form.printSheets(&printer);
        const int pages = pdfPageCount(pdf);
        EXPECT_GE(pages, c.minPages) << "printSheets(" << c.extraRows << " extra rows)";
        EXPECT_LE(pages, c.maxPages) << "printSheets(" << c.extraRows << " extra rows)";
    }
}

// Sets up a template with one placeholder, a report value to fill it and a shell that only
// records. Tests then run DoExcelReport() and look at three things: the saved file, the targets
// opened and the messages recorded.
class ExcelReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        templateFile = dir.path() + u"/template.xlsx"_s;
        saveFile = dir.path() + u"/report.xlsx"_s;
        plat::Workbook book;
        book.newFile();
        // The placeholder is replaced by the value stored under the same name, TITLE, so the
        // finished report holds 報表 in this cell.
        book.setText(1, 1, u"<#TITLE>"_s);
        book.saveXlsx(templateFile);
        // A stale report of the same name is replaced.
        QFile stale(saveFile);
        // Not a readable workbook, so reportTitle() can succeed only if the report really
        // overwrote it.
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        stale.close();
        report.setValue(u"TITLE"_s, u"報表"_s);
        // The shell is process-wide. The earlier one is kept for TearDown() to put back.
        previousShell = plat::installShellService(shell);
    }
    void TearDown() override
    {
        plat::installShellService(previousShell);
        // Removes the widget services that the preview test installs. For the other tests it
        // changes nothing they rely on.
        plat::installUiServices(nullptr);
    }
    // Loads the workbook from disk again, so it checks what was saved and not what the report
    // object holds in memory.
    QString reportTitle() const
    {
        plat::Workbook out;
        out.loadXlsx(saveFile);
        return out.cellText(1, 1);
    }

    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    QTemporaryDir dir;
    QString templateFile;
    QString saveFile;
    plat::TemplateReport report;
    std::shared_ptr<OpenOnlyShell> shell = std::make_shared<OpenOnlyShell>();
    std::shared_ptr<plat::ShellService> previousShell;
    // Last in the class, so it is created after the global context and the message recorder, and
    // destroyed before them.
    TdmMIS module;
};

// The flags false, true, false ask for the saved file to be opened. It goes through the shell
// exactly once and without a message.
TEST_F(ExcelReport, WithoutPreviewOpensTheSavedWorkbook)
{
    module.DoExcelReport(saveFile, templateFile, &report, false, true, false);
    EXPECT_EQ(reportTitle(), u"報表"_s);
    EXPECT_EQ(shell->opened, QStringList { saveFile });
    EXPECT_EQ(messages->recorded().size(), 0);
}

TEST_F(ExcelReport, PreviewShowsTheWorkbookInsteadOfOpeningIt)
{
    // The real widget services are needed for a preview. The headless message service is still in
    // place, so the test does not wait for a user.
    plat::installUiServices(std::make_shared<WidgetUiServices>());
    module.DoExcelReport(saveFile, templateFile, &report, true, false, true);
    EXPECT_EQ(reportTitle(), u"報表"_s);
    EXPECT_EQ(shell->opened, QStringList());
    // The preview leaves one recorded message whose text is the workbook's path. That is how the
    // test knows which file was shown.
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().at(0).request.caption, u"Excel報表"_s);
    EXPECT_EQ(messages->recorded().at(0).request.text, saveFile);
}

TEST_F(ExcelReport, AutoPrintHandsTheWorkbookToTheOfficeSuite)
{
    // A stand-in "soffice" on the search path writes down its arguments; the file
    // appears whole (renamed once written), so the test never reads it half-made.
    const QString bin = dir.path() + u"/bin"_s;
    const QString record = dir.path() + u"/printed.txt"_s;
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile script(bin + u"/soffice"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    const QByteArray recordName = QFile::encodeName(record);
    script.write("#!/bin/sh\necho \"$@\" > \"" + recordName + ".part\" && mv \"" + recordName + ".part\" \""
        + recordName + "\"\n");
    script.close();
    // The script can be started only once it is marked executable.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // Saves PATH when constructed, before it is changed below, and restores it on every way out,
    // including a failed assertion.
    struct PathGuard {
        QByteArray saved = qgetenv("PATH");
        ~PathGuard() { qputenv("PATH", saved); }
    } path;
    qputenv("PATH", QFile::encodeName(bin) + ':' + path.saved);
    module.DoExcelReport(saveFile, templateFile, &report, false, false, true);

    // Printing is started without waiting for it, so the test polls every 20 ms for up to 15
    // seconds until the record file appears.
    for (int waited = 0; !QFile::exists(record) && waited < 15000; waited += 20)
        QThread::msleep(20);
    QFile printed(record);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << "the office suite was not started within 15 s";
    // The script joins its arguments with spaces and echo adds a newline, which trimmed() removes.
    EXPECT_EQ(QString::fromUtf8(printed.readAll()).trimmed(), u"--headless -p "_s + saveFile);
    // Printing starts the program directly, so the shell service must not have been asked to open
    // anything.
    EXPECT_EQ(shell->opened, QStringList());
    EXPECT_EQ(reportTitle(), u"報表"_s);
}
