// The report layer: layouts, page building, and the PDF, printer, preview,
// workbook and mail outputs, checked with real readers (pdftotext, zbarimg,
// the workbook reader, a loopback SMTP server).
#include "platform/db/Dataset.h"
#include "platform/workbook/Workbook.h"
#include "report/ReportOutput.h"
#include "report/ReportRender.h"
#include "support/LoopbackSmtpServer.h"
#include "support/TestSupport.h"
#include "support/ZbarDecode.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plat::report;
using plat::db::Dataset;
using plat::db::FieldType;

namespace {

// Builds one column description for loadRows. Size is given for the string column and stays 0 for
// the number columns, where loadItems passes none.
plat::db::Column col(const QString &name, FieldType type, int size = 0)
{
    plat::db::Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

// Invoice items: 品名, 數量, 金額 (n rows, amounts 100, 200, ...).
void loadItems(Dataset &ds, int n)
{
    plat::db::Rows rows;
    rows.columns = { col(u"品名"_s, FieldType::String, 20), col(u"數量"_s, FieldType::Integer),
        col(u"金額"_s, FieldType::Float) };
    // Row i is 商品i, quantity i, amount 100 x i, so row 30 reads 商品30, 30, 3000 and thirty rows add
    // up to 46500. Several tests rest on these figures; a change here moves their expected texts,
    // cells and page counts.
    for (int i = 1; i <= n; ++i)
        rows.rows.append({ u"商品%1"_s.arg(i), i, 100.0 * i });
    ds.loadRows(rows);
    ds.open();
}

// A proof page with a Code 39 barcode and a QR code, then a detail page
// listing the items.
const char *kProofLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<report fontSize="10">
  <page name="Page1" width="148" height="210" margins="10,10,10,10">
    <band type="reportTitle" height="110">
      <text name="meCaption" left="0" top="0" width="128" height="10" fontSize="14" bold="true" align="center">電子發票證明聯</text>
      <text left="0" top="12" width="128" height="8" align="center">[FRANGE]</text>
      <barcode39 name="Barcode1" left="4" top="25" width="120" height="15">[BARCODE]</barcode39>
      <qrcode name="Barcode2D1" left="39" top="50" width="50" height="50" level="L">[QRCODE]</qrcode>
      <text name="meHidden" left="0" top="102" width="128" height="6" printable="false">只在預覽</text>
    </band>
  </page>
  <page name="Page2" width="148" height="210" margins="10,10,10,10">
    <band type="pageHeader" height="8">
      <text left="0" top="0" width="60" height="8" bold="true" frame="true">品名</text>
      <text left="60" top="0" width="30" height="8" bold="true" frame="true" align="right">數量</text>
      <text left="90" top="0" width="38" height="8" bold="true" frame="true" align="right">金額</text>
    </band>
    <band type="masterData" name="MasterData1" dataset="qryMain" height="7">
      <text left="0" top="0" width="60" height="7" frame="true">[qryMain."品名"]</text>
      <text left="60" top="0" width="30" height="7" frame="true" align="right">[qryMain.數量]</text>
      <text left="90" top="0" width="38" height="7" frame="true" align="right" numberFormat="%.2n">[qryMain.金額]</text>
    </band>
    <band type="reportSummary" height="8">
      <text left="0" top="1" width="128" height="7" align="right">合計 [TOTAL]</text>
    </band>
    <band type="pageFooter" height="6">
      <text left="0" top="0" width="128" height="6" align="center">第 [PAGE#] 頁 / 共 [TOTALPAGES#] 頁</text>
    </band>
  </page>
</report>
)";

// Digits and capital letters, all of which Code 39 can carry, so the decoded text must match this
// one character for character.
const QString kBarcode = u"11304AB123456789876"_s;
// Kept as UTF-8 bytes rather than as a QString, because the decoder hands back bytes. The Chinese
// tail makes the comparison fail if the QR code is written in another encoding.
const QByteArray kQr = QByteArray("AB123456781130415987600000064000000C8000000000000000012345678ABCDEFGHIJKLM"
                                  "NOPQRSTUVWX:**********:3:3:1:")
    + u"測試品"_s.toUtf8();

// Looks the program up on the PATH without starting it.
bool toolAvailable(const QString &tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, which must
// be the test body itself. The argument must be a string literal, since it is joined to its
// neighbours at compile time. With CI set a missing tool fails the test; elsewhere the test is
// skipped.
#define REQUIRE_TOOL(tool)                                                                                   \
    do {                                                                                                     \
        if (!toolAvailable(u"" tool ""_s)) {                                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                             \
                FAIL() << tool " is missing: install poppler-utils";                                         \
            GTEST_SKIP() << tool " is missing (install poppler-utils)";                                      \
        }                                                                                                    \
    } while (0)

// Waits up to 60 seconds and returns standard output alone. A program that cannot start gives an
// empty string, and neither the exit code nor the error output is reported, so callers have to
// check the text or the files they expected.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Loads the proof layout with everything it refers to: thirty items as qryMain and the four
// variables named in its texts and codes. Tests change the report first and then call prepare().
// The report is handed the address of items, so items is declared before it and outlives it on
// destruction.
class ProofReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // into a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        loadItems(items, 30);
        report.layout.loadFromData(kProofLayout);
        report.setDataset(u"qryMain"_s, &items);
        report.setVariable(u"FRANGE"_s, u"發票號碼:AB12345678"_s);
        // The layout prints this variable and adds nothing up itself. The value is the sum of the
        // thirty loaded amounts, 100 x (1 + ... + 30), and has to follow if the row count changes.
        report.setVariable(u"TOTAL"_s, 46500.0);
        report.setVariable(u"BARCODE"_s, kBarcode);
        report.setVariable(u"QRCODE"_s, QString::fromUtf8(kQr));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    Dataset items;
    Report report;
};

// All texts of a prepared page, in painting order.
QStringList texts(const PreparedPage &page)
{
    QStringList out;
    // Items of other kinds, such as pictures and codes, are passed over, so a position in the
    // returned list need not be the position in page.items.
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text)
            out.append(item.text);
    return out;
}

// Exports once and then reads the file back in two ways: its text through pdftotext, and its codes
// from a 300 dpi picture of the first page. The folder listing has to be checked before the
// picture files are added to it.
TEST_F(ProofReport, PdfCarriesChineseTextAndReadableCodes)
{
    REQUIRE_TOOL("pdftotext");
    QN_REQUIRE_ZBARIMG();
    const PreparedReport prepared = report.prepare();
    const QString pdf = path(u"proof.pdf"_s);
    exportPdf(prepared, pdf);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"proof.pdf"_s }) << "no temporary left";

    const QString text = run(u"pdftotext"_s, { u"-layout"_s, pdf, u"-"_s });
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page, which SkipEmptyParts drops to keep the count equal to the prepared pages.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), prepared.pages.size()) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(u"電子發票證明聯"_s)) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(u"發票號碼:AB12345678"_s));
    EXPECT_FALSE(text.contains(u"只在預覽"_s)) << "objects that are not printable stay out of the PDF";
    // The blank after the 1 matters: without it 商品10 to 商品19 would satisfy the check as well.
    EXPECT_TRUE(pages[1].contains(u"商品1 "_s));
    EXPECT_TRUE(pages[1].contains(u"100.00"_s));
    EXPECT_TRUE(text.contains(u"合計 46500"_s));
    // Blanks are removed first because the layout mode may put gaps between the parts of the line.
    // The total of 3 comes from the heights: 210 - 20 margins - 8 header - 6 footer leaves 176 mm,
    // which holds 25 rows of 7 mm, and the other five rows and the summary go to a third page.
    EXPECT_TRUE(QString(text).remove(u' ').contains(u"第2頁/共3頁"_s)) << text.toStdString();

    // The codes, each decoded from its own part of the page picture.
    run(u"pdftoppm"_s,
        { u"-r"_s, u"300"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s, pdf, path(u"page"_s) });
    // The page number in the picture's name may be padded with zeros, hence the wildcard. The
    // crops saved later are named code39.png and qr.png, which the pattern does not match.
    const QStringList pngs = QDir(dir.path()).entryList({ u"page*.png"_s });
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(path(pngs[0]));
    ASSERT_FALSE(page.isNull());
    const double dotsPerMm = 300 / 25.4;
    // Takes a rectangle in layout millimetres, measured from the margins, and cuts it out of the
    // picture. The barcode's left of 4 mm becomes 14 mm on paper and dot 165. The 60 dots added on
    // each side, about 5 mm, give the decoder white space around the code and still stop short of
    // the other code, which is 10 mm away.
    auto crop = [&](QRectF mm, const QString &name) {
        mm.translate(10, 10); // page margins
        const QRect r(int(mm.x() * dotsPerMm), int(mm.y() * dotsPerMm), int(mm.width() * dotsPerMm),
            int(mm.height() * dotsPerMm));
        const QString file = path(name);
        page.copy(r.adjusted(-60, -60, 60, 60)).save(file);
        return file;
    };
    QString error;
    EXPECT_EQ(qntest::zbarDecode(crop(QRectF(4, 25, 120, 15), u"code39.png"_s), error), kBarcode.toLatin1())
        << error.toStdString();
    EXPECT_EQ(qntest::zbarDecode(crop(QRectF(39, 50, 50, 50), u"qr.png"_s), error), kQr)
        << error.toStdString();
}

TEST_F(ProofReport, PagesLookLikeADocument)
{
    // Written for a look at the page: QN_REPORT_PNG=<folder> keeps the pictures.
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 3u);
    const QImage first = renderPage(prepared.pages[0], 150);
    // The A5 sheet at 150 dpi: 148 / 25.4 x 150 = 874.02 and 210 / 25.4 x 150 = 1240.16, both cut
    // to whole pixels.
    EXPECT_EQ(first.size(), QSize(874, 1240));
    const QString keep = qEnvironmentVariable("QN_REPORT_PNG");
    if (!keep.isEmpty())
        for (size_t i = 0; i < prepared.pages.size(); ++i)
            renderPage(prepared.pages[i], 150).save(QDir(keep).filePath(u"report-page%1.png"_s.arg(i + 1)));
    // Something dark is drawn, and nothing outside the paper's margins.
    int dark = 0, outside = 0;
    // 10 mm at 150 dpi is 59 pixels; taking off 2 leaves 57, so that a line lying on the margin
    // may spill over by a pixel or two without being counted as outside.
    const int margin = int(10 * 150 / 25.4) - 2;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (qGray(first.pixel(x, y)) < 128) {
                ++dark;
                if (x < margin || y < margin || x >= first.width() - margin || y >= first.height() - margin)
                    ++outside;
            }
    EXPECT_GT(dark, 1000);
    EXPECT_EQ(outside, 0);
    // The preview shows what is not printed.
    EXPECT_NE(renderPage(prepared.pages[0], 150, false), first);
}

// The callback is told the page's position in the layout and its name, not the sheet number: both
// detail sheets report 1:Page2. Copies come as whole sets, page 1, 2, 3 and again 1, 2, 3, and
// each copy is reported.
TEST_F(ProofReport, PrintedPagesAreCountedPerCopyButNotInPreview)
{
    report.setCopies(2);
    report.setPageVisible(u"Page2"_s, false);
    // A snapshot taken while Page2 is hidden. Making Page2 visible further down does not reach it,
    // which is why the direct print prepares the report again.
    const PreparedReport prepared = report.prepare();
    QStringList printed;
    const PagePrinted count
        = [&](int index, const QString &name) { printed.append(QString::number(index) + u':' + name); };

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(u"printed.pdf"_s));
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
        [&](QPrinter *p) { paintForPreview(prepared, p, count); });
    // The widget asks for its pages through paintRequested both here and in print(), so the same
    // handler serves both and the callback must stay silent the first time. One visible page in
    // two copies makes the two preview pages.
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_EQ(printed, QStringList()) << "a preview prints nothing";
    preview.print();
    EXPECT_EQ(printed, (QStringList { u"0:Page1"_s, u"0:Page1"_s }));

    printed.clear();
    report.setPageVisible(u"Page2"_s, true);
    QPrinter direct(QPrinter::HighResolution);
    direct.setOutputFormat(QPrinter::PdfFormat);
    direct.setOutputFileName(path(u"direct.pdf"_s));
    ASSERT_TRUE(printPages(report.prepare(), direct, count));
    EXPECT_EQ(printed,
        (QStringList { u"0:Page1"_s, u"1:Page2"_s, u"1:Page2"_s, u"0:Page1"_s, u"1:Page2"_s, u"1:Page2"_s }));
}

TEST_F(ProofReport, PreviewOffersPrintingOnlyWhenAllowed)
{
    const PreparedReport prepared = report.prepare();
    for (const bool allow : { true, false }) {
        QStringList shown;
        // previewReport blocks in the dialog's own event loop, so the check has to be queued
        // beforehand and runs once that loop is turning. It must also close the dialog, or the
        // call below would not return.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (QAction *action : dialog->findChildren<QAction *>())
                if (action->isVisible() && !action->text().isEmpty())
                    shown << action->text();
            dialog->close();
        });
        previewReport(prepared, QString(), {}, nullptr, allow);
        // The label is looked up under Qt's own translation context, so the comparison holds
        // whatever language is installed.
        EXPECT_EQ(shown.contains(QCoreApplication::translate("QPrintPreviewDialog", "Print")), allow)
            << shown.join(u'|').toStdString();
        // Guards the check above: a missing Print action means something only if the list was
        // really collected from the preview dialog.
        EXPECT_TRUE(shown.contains(QCoreApplication::translate("QPrintPreviewDialog", "Next page")))
            << shown.join(u'|').toStdString();
    }
}

TEST_F(ProofReport, ObjectOperationsByName)
{
    // Runs inside prepare(), before the pages are built, so changes to objects and page sizes made
    // here show in the result. A failed ASSERT leaves the lambda only, and the checks after
    // prepare() still run.
    report.onBeginDoc = [](Report &r) {
        ASSERT_TRUE(r.setObjectVisible(u"Barcode2D1"_s, false));
        auto *caption = r.findObject(u"meCaption"_s);
        ASSERT_NE(caption, nullptr);
        caption->text = u"電子發票證明聯補印"_s;
        caption->fontSize = 12;
        // 380 mm is ample for one page: 30 rows x 7 = 210, plus 8 header, 8 summary, 6 footer and
        // 20 margins make 252.
        ASSERT_TRUE(r.setPageHeight(u"Page2"_s, 10 * 30 + 80));
        EXPECT_FALSE(r.setObjectVisible(u"picQR1"_s, true)) << "missing objects are skipped";
    };
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 2u) << "the taller detail page holds every row";
    EXPECT_EQ(prepared.pages[1].height, 380);
    // The QR code is recognised as a Matrix item with square set. Finding none shows that a hidden
    // object leaves no item behind at all.
    bool qr = false;
    for (const PreparedItem &item : prepared.pages[0].items)
        qr = qr || (item.kind == PreparedItem::Matrix && item.square);
    EXPECT_FALSE(qr);
    EXPECT_EQ(texts(prepared.pages[0]).first(), u"電子發票證明聯補印"_s);
    EXPECT_EQ(prepared.pages[0].items.front().fontSize, 12);
}

TEST_F(ProofReport, XlsxExportOfTheMasterRows)
{
    // With the proof page hidden, the detail page supplies the table: its headings fill row 1 and
    // item i lands in row i + 1.
    report.setPageVisible(u"Page1"_s, false);
    const QString file = path(u"items.xlsx"_s);
    EXPECT_EQ(exportXlsx(report, file), 30);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"items.xlsx"_s });
    plat::Workbook book;
    book.loadXlsx(file);
    EXPECT_EQ(book.cellText(1, 1), u"品名"_s);
    EXPECT_EQ(book.cellText(1, 3), u"金額"_s);
    EXPECT_EQ(book.cellText(31, 1), u"商品30"_s);
    // The cell holds the number itself, not the text 3,000.00 that the layout's number format
    // prints.
    EXPECT_EQ(book.cellValue(31, 3), QVariant(3000.0));
    // Thirty items and one heading row: neither the summary line, the page footers nor a repeated
    // heading becomes a row.
    EXPECT_EQ(book.maxRow(), 31);
}

// Pagination over a small page: 20 mm of body between header and footer.
const char *kListLayout = R"(<report>
  <page name="P" width="100" height="50" margins="5,5,5,5">
    <band type="reportTitle" height="6"><text width="90" height="6">TITLE</text></band>
    <band type="pageHeader" height="5"><text width="90" height="5">HEAD</text></band>
    <band type="masterData" dataset="M" height="4" child="C"><text width="90" height="4">M[LINE#] [M.數量]</text></band>
    <band type="detailData" dataset="D" height="4"><text width="90" height="4">D [D.數量]</text></band>
    <band type="child" name="C" height="4"><text width="90" height="4">C</text></band>
    <band type="reportSummary" height="4"><text width="90" height="4">END</text></band>
    <band type="pageFooter" height="5"><text width="90" height="5">[PAGE#]/[TOTALPAGES#]</text></band>
  </page>
</report>)";

TEST(ReportPages, BandsFlowOverPagesWithHeaderAndFooterOnEach)
{
    Dataset master, detail;
    loadItems(master, 3);
    loadItems(detail, 2);
    Report report;
    report.layout.loadFromData(kListLayout);
    report.setDataset(u"M"_s, &master);
    report.setDataset(u"D"_s, &detail);
    const PreparedReport prepared = report.prepare();
    // Traced through the 30 mm: title 6, first master with its child and two details 16, second
    // master with its child 8, and the page is full. The second master's details therefore open
    // page 2, where 8 + 16 + 4 for the summary make 28. The detail dataset is not linked to the
    // master, so it runs through completely under each master row.
    QList<QStringList> pages;
    for (const PreparedPage &page : prepared.pages)
        pages.append(texts(page));
    // 50 mm of paper - 10 margins - 5 header - 5 footer = 30 mm; the title takes 6.
    const QList<QStringList> expected
        = { { u"TITLE"_s, u"HEAD"_s, u"M1 1"_s, u"C"_s, u"D 1"_s, u"D 2"_s, u"M2 2"_s, u"C"_s, u"1/2"_s },
              { u"HEAD"_s, u"D 1"_s, u"D 2"_s, u"M3 3"_s, u"C"_s, u"D 1"_s, u"D 2"_s, u"END"_s, u"2/2"_s } };
    EXPECT_EQ(pages, expected);
    // Footers sit at the bottom of the paper.
    EXPECT_EQ(prepared.pages[0].items.back().rect.top(), 40);
    EXPECT_EQ(master.recNo(), 1) << "the dataset is back on its first row";

    report.setEndlessHeight(true);
    const PreparedReport endless = report.prepare();
    ASSERT_EQ(endless.pages.size(), 1u);
    // Top margin, header, title, three masters of 16 mm each (master, child and two details of 4),
    // summary, footer and bottom margin: 78 mm instead of the layout's 50.
    EXPECT_EQ(endless.pages[0].height, 5 + 5 + 6 + 3 * 16 + 4 + 5 + 5);
    EXPECT_EQ(texts(endless.pages[0]).last(), u"1/1"_s);
}

// The title band is declared 10 mm high but needs 5 + 12 x 4 = 53 mm once the sub-report is
// filled, more than the 40 mm between the margins. Eight rows end at 37 mm and a ninth would end
// at 41, so the band is divided there and the last four rows continue on page 2.
TEST(ReportPages, TallBandsSplitBetweenObjectsAndSubReportsGrowTheirBand)
{
    Dataset rows;
    loadItems(rows, 12);
    Report report;
    report.layout.loadFromData(R"(<report>
      <page name="P" width="100" height="50" margins="5,5,5,5">
        <band type="reportTitle" height="10">
          <text width="90" height="5">A</text>
          <subreport name="Subreport1" left="10" top="5" width="80" height="5" page="S"/>
        </band>
      </page>
      <page name="S" subreport="true">
        <band type="masterData" dataset="R" height="4"><text width="80" height="4">[R.品名]</text></band>
      </page>
    </report>)");
    report.setDataset(u"R"_s, &rows);
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 2u) << "the sub-report page prints only inside its object";
    const QStringList first = texts(prepared.pages[0]), second = texts(prepared.pages[1]);
    EXPECT_EQ(first.size(), 1 + 8) << first.join(u',').toStdString(); // 5 + 8 x 4 mm fit in 40
    EXPECT_EQ(second.first(), u"商品9"_s);
    EXPECT_EQ(second.size(), 4);
    EXPECT_EQ(prepared.pages[1].items.front().rect.top(), 5) << "the rest starts at the top margin";
    EXPECT_EQ(prepared.pages[0].items[1].rect.left(), 15); // margin + object left
}

TEST(ReportPages, StretchedBandsGrowWithWrappedText)
{
    Report report;
    report.layout.loadFromData(R"(<report>
      <page name="P" width="100" height="100" margins="5,5,5,5">
        <band type="reportTitle" height="5" stretch="true">
          <text width="20" height="5" wordWrap="true">[LONG]</text>
        </band>
        <band type="reportSummary" height="5"><text width="20" height="5">NEXT</text></band>
      </page>
    </report>)");
    // Thirty characters without a blank, so the text has to be broken between characters to fit
    // the 20 mm width.
    report.setVariable(u"LONG"_s, u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"_s);
    const PreparedReport prepared = report.prepare();
    const auto &items = prepared.pages[0].items;
    ASSERT_EQ(items.size(), 2u);
    // The exact height depends on the font, so the test asks only for more than twice the declared
    // 5 mm. The next band must then start below the grown text; with the declared height it would
    // start at 10 mm.
    EXPECT_GT(items[0].rect.height(), 10);
    EXPECT_GE(items[1].rect.top(), items[0].rect.bottom());
}

TEST(ReportPages, PicturesFromFilesAndValues)
{
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.filePath(u"logo.png"_s)));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Scaled to 10 x 10 so that the picture's size later tells whether it came from these
        // bytes or from the 40 x 20 file.
        logo.scaled(10, 10).save(&buffer, "PNG");
    }
    Report report;
    // The folder passed as second argument is where the relative name logo.png is looked up. A
    // field may hold either the picture's bytes, as LOGO does, or the path of a file, as PATH
    // does.
    report.layout.loadFromData(R"(<report><page name="P"><band type="reportTitle" height="30">
        <picture name="picTitle" width="40" height="20" file="logo.png"/>
        <picture name="picField" top="20" width="10" height="10" field="LOGO"/>
        <picture name="picPath" left="50" width="10" height="10" field="PATH"/>
        <picture name="picNone" left="70" width="10" height="10" file="missing.jpg"/>
      </band></page></report>)",
        dir.path());
    report.setVariable(u"LOGO"_s, bytes);
    report.setVariable(u"PATH"_s, dir.filePath(u"logo.png"_s));
    const PreparedReport prepared = report.prepare();
    QList<QSize> sizes;
    for (const PreparedItem &item : prepared.pages[0].items)
        sizes.append(item.kind == PreparedItem::Image ? item.image.size() : QSize());
    // Anything other than a picture would add an invalid size here, so the list also proves that
    // no substitute is drawn for the missing file.
    EXPECT_EQ(sizes, (QList<QSize> { { 40, 20 }, { 10, 10 }, { 40, 20 } }))
        << "a missing picture prints nothing";
    // Loading a picture into the object changes the report itself, so the next prepare() yields a
    // fourth item.
    EXPECT_TRUE(report.findObject(u"picNone"_s)->loadFromFile(dir.filePath(u"logo.png"_s)));
    EXPECT_EQ(report.prepare().pages[0].items.size(), 4u);
}

TEST(ReportExpressions, TextsOfFieldsVariablesAndFormats)
{
    Dataset ds;
    loadItems(ds, 2);
    // The handler stands in for the field's display text. The report must print <1>, not the
    // stored 1, which shows that it asks for the display text rather than the value.
    ds.fieldByName(u"數量"_s).onGetText
        = [](plat::db::Field &f, QString &text, bool) { text = u"<"_s + f.asString() + u">"_s; };
    Report report;
    report.setDataset(u"qryMain"_s, &ds);
    report.setVariable(u"FRANGE"_s, u"日期:2024/01/01~2024/01/31"_s);
    report.setVariable(u"N"_s, 1234567.5);
    report.setVariable(u"D"_s, QDate(2024, 2, 15));
    struct Case {
        QString text, numberFormat, dateFormat, expected;
    };
    // Dataset and variable names match regardless of case, and a field name may be quoted. A
    // number without a format prints plainly, while %.0n groups the thousands and rounds 1234567.5
    // to 1,234,568. A date without a format prints as yyyy/mm/dd.
    const QList<Case> cases = {
        { u"[qryMain.品名]"_s, {}, {}, u"商品1"_s },
        { u"品名:[QRYMAIN.\"品名\"]!"_s, {}, {}, u"品名:商品1!"_s },
        { u"[qryMain.數量]"_s, {}, {}, u"<1>"_s }, // the field's display handler
        { u"[frange]"_s, {}, {}, u"日期:2024/01/01~2024/01/31"_s },
        { u"[N]"_s, {}, {}, u"1234567.5"_s },
        { u"[N]"_s, u"%.0n"_s, {}, u"1,234,568"_s },
        { u"[qryMain.金額]"_s, u"%.2n"_s, {}, u"100.00"_s },
        { u"[D]"_s, {}, u"yyyy/mm/dd"_s, u"2024/02/15"_s },
        { u"[D]"_s, {}, {}, u"2024/02/15"_s },
        { u"no expression"_s, {}, {}, u"no expression"_s },
    };
    // Each round replaces the layout only; the dataset and variables set above stay with the
    // report. The text is escaped because it is placed inside XML, and the reader turns it back
    // before the expression is evaluated.
    for (const Case &c : cases) {
        report.layout.loadFromData(QStringLiteral(
            R"(<report><page name="P"><band type="reportTitle" height="5"><text width="50" height="5" %1 %2>%3</text></band></page></report>)")
                                       .arg(c.numberFormat.isEmpty()
                                               ? QString()
                                               : u"numberFormat=\""_s + c.numberFormat + u'"',
                                           c.dateFormat.isEmpty() ? QString()
                                                                  : u"dateFormat=\""_s + c.dateFormat + u'"',
                                           c.text.toHtmlEscaped())
                                       .toUtf8());
        const PreparedReport prepared = report.prepare();
        EXPECT_EQ(texts(prepared.pages[0]), QStringList { c.expected })
            << "prepare(" << c.text.toStdString() << ")";
    }
}

TEST(ReportExpressions, UnknownNamesStopThePreparation)
{
    Dataset ds;
    loadItems(ds, 1);
    Report report;
    report.setDataset(u"qryMain"_s, &ds);
    const QList<QPair<QString, QString>> cases = {
        { u"[NOPE]"_s, u"Report object meX: unknown expression [NOPE]"_s },
        { u"[qryMain.NOPE]"_s, u"Report object meX: dataset qryMain has no field NOPE"_s },
        { u"[qryMain.品名"_s, u"Report object meX: unclosed [ in [qryMain.品名"_s },
    };
    for (const auto &[text, message] : cases) {
        report.layout.loadFromData(QStringLiteral(
            R"(<report><page name="P"><band type="reportTitle" height="5"><text name="meX" width="50" height="5">%1</text></band></page></report>)")
                                       .arg(text)
                                       .toUtf8());
        // Stays empty if prepare() does not throw, so the comparison below catches a missing
        // exception as well as a wrong message.
        QString error;
        try {
            report.prepare();
        } catch (const plat::Error &e) {
            error = e.message();
        }
        EXPECT_EQ(error, message) << "prepare(" << text.toStdString() << ")";
    }
}

TEST(ReportLayoutFile, FaultsNameTheLine)
{
    const QList<QPair<QByteArray, QString>> cases = {
        { "<list/>", u"Report layout (data), line 1: the document is not a report layout"_s },
        { "<report>\n<page><band type=\"side\"/></page></report>",
            u"Report layout (data), line 2: unknown band type side"_s },
        { "<report><page width=\"A4\"/></report>",
            u"Report layout (data), line 1: attribute width is not a number: A4"_s },
        { "<report>\n<page>\n<band type=\"masterData\"><chart/></band></page></report>",
            u"Report layout (data), line 3: unknown object <chart>"_s },
        { "<report><page margins=\"1,2\"/></report>",
            u"Report layout (data), line 1: margins take four numbers (left, top, right, bottom): 1,2"_s },
    };
    for (const auto &[xml, message] : cases) {
        ReportLayout layout;
        layout.loadFromData("<report><page name=\"Kept\"/></report>");
        QString error;
        try {
            layout.loadFromData(xml);
        } catch (const plat::Error &e) {
            error = e.message();
        }
        EXPECT_EQ(error, message) << "loadFromData(" << xml.constData() << ")";
        EXPECT_NE(layout.findPage(u"Kept"_s), nullptr) << "a failed load keeps the layout";
    }
}

TEST(ReportLayoutFile, GenericListLayoutListsAnyDataset)
{
    Dataset ds;
    loadItems(ds, 3);
    Report report;
    report.loadFromFile(qntest::sourcePath(u"reports/GENERIC_LIST.FR3"_s));
    report.setDataset(u"qryMain"_s, &ds);
    // Each variable gets its own name plus 值 as its value, so a text found on the page shows which
    // variable was printed there.
    for (const QString &name : { u"FReportTitle"_s, u"FRANGE"_s, u"FReportDate"_s })
        report.setVariable(name, QString(name + u"值"_s));
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 1u);
    const QString keep = qEnvironmentVariable("QN_REPORT_PNG");
    if (!keep.isEmpty())
        renderPage(prepared.pages[0], 100).save(QDir(keep).filePath(u"generic-list.png"_s));
    const QStringList all = texts(prepared.pages[0]);
    for (const QString &text : { u"FReportTitle值"_s, u"FRANGE值"_s, u"品名"_s, u"商品3"_s, u"300"_s })
        EXPECT_TRUE(all.contains(text)) << text.toStdString() << " in " << all.join(u'|').toStdString();
}

TEST(ReportPrinters, ChosenByPartOfTheName)
{
    const QStringList installed = { u"HP LaserJet"_s, u"電子發票機-櫃台"_s, u"電子發票機-2F"_s };
    // The part may match several printers, and the first in the installed order wins: 電子發票機 gives
    // the counter's printer, not the one on 2F. An empty part chooses none, although every name
    // contains it.
    const QList<QPair<QString, QString>> cases = {
        { u"電子發票機"_s, u"電子發票機-櫃台"_s },
        { u"2F"_s, u"電子發票機-2F"_s },
        { u"laserjet"_s, QString() }, // names are compared case-sensitively
        { u"Epson"_s, QString() },
        { QString(), QString() },
    };
    for (const auto &[part, expected] : cases)
        EXPECT_EQ(choosePrinter(installed, part), expected) << "choosePrinter(" << part.toStdString() << ")";
    // The control character keeps the name from matching a printer on the machine running the
    // test. The failure comes back as text, and the empty report leaves nothing to print.
    EXPECT_EQ(
        printReport(PreparedReport(), u"無此印表機\x01"_s, false), u"Printer not found: 無此印表機\x01"_s);
}

class ReportMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(smtp.start(&error)) << error.toStdString();
    }
    qntest::LoopbackSmtpServer smtp;
};

TEST_F(ReportMailTest, ReportTravelsAsPdfAttachment)
{
    Report report;
    report.layout.loadFromData(kProofLayout);
    // Hiding the detail page means that neither qryMain nor TOTAL has to be supplied; the three
    // variables set below are those the proof page uses.
    report.setPageVisible(u"Page2"_s, false);
    for (const QString &name : { u"FRANGE"_s, u"BARCODE"_s, u"QRCODE"_s })
        report.setVariable(name, u"X"_s);
    ReportMail mail;
    mail.host = smtp.host();
    mail.from = u"erp@x.tw"_s;
    mail.to = u"客戶 <buyer@x.tw>"_s;
    mail.bcc = u"audit@x.tw"_s;
    mail.subject = u"電子發票證明聯"_s;
    mail.body = u"請查收附件。"_s;
    mail.attachmentName = u"COPPR82.PDF"_s;
    // mailReport returns an empty string on success and the error text otherwise.
    EXPECT_EQ(mailReport(report.prepare(), mail), QString());
    const QList<QByteArray> mails = smtp.mails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &m = mails[0];
    EXPECT_TRUE(
        m.contains(QByteArray("Subject: =?UTF-8?B?" + u"電子發票證明聯"_s.toUtf8().toBase64() + "?=")))
        << m.left(600).constData();
    EXPECT_TRUE(m.contains("Content-Type: application/pdf; name=\"COPPR82.PDF\""));
    EXPECT_TRUE(m.contains(u"請查收附件。"_s.toUtf8().toBase64()));
    EXPECT_FALSE(m.contains("Bcc:")) << "blind copies travel in the envelope only";
    // The recipient's display name is stripped to the bare address, and the blind copy is listed
    // among the recipients although the headers do not mention it.
    EXPECT_TRUE(m.contains("X-RcptTo: buyer@x.tw, audit@x.tw")) << m.left(600).constData();
    // Six bytes encode to eight base64 characters without padding, so they appear unchanged at the
    // start of the longer attachment. A prefix whose length is not a multiple of three would end
    // in padding and not be found.
    EXPECT_TRUE(m.contains(QByteArray("%PDF-1").toBase64())) << "the attachment is a PDF";

    // The received mails were copied out above, so the server can be stopped to make the second
    // send fail.
    smtp.stop();
    EXPECT_FALSE(mailReport(report.prepare(), mail).isEmpty()) << "a failed send is an error text";
}

} // namespace
