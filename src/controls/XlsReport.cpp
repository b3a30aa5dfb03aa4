// TfrmXlsReport, the workbook preview.
#include "controls/XlsReport.h"
#include "controls/WidgetServices.h"

#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/workbook/Workbook.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One entry of the zoom menu: the text the user sees and the percentage handed to setZoom when it
// is picked.
struct ZoomStep {
    QString caption;
    int percent;
};

// The list is built on first use and then shared. Its order is the order of the menu entries, and
// so of what zoomSteps returns.
const QList<ZoomStep> &zoomStepList()
{
    static const QList<ZoomStep> steps { { u"50 %"_s, 50 }, { u"75 %"_s, 75 }, { u"100%"_s, 100 },
        { u"200 %"_s, 200 } };
    return steps;
}

// Spreadsheet column letters: 1 -> A, 27 -> AA.
QString columnLetters(int col)
{
    // There is no zero digit in this numbering, so 1 is taken off before each division. For 28, 27
    // % 26 gives B and 27 / 26 leaves 1, which gives A in front: "AB". Zero or a negative number
    // gives an empty text.
    QString result;
    for (; col > 0; col = (col - 1) / 26)
        result.prepend(QChar(u'A' + (col - 1) % 26));
    return result;
}

// Copies the book's active sheet into a new grid, so the caller must have chosen the sheet first.
// The table has no parent until it is added to the tabs. Workbook cells count from 1 and table
// cells from 0, hence the - 1 on the way in.
QTableWidget *sheetTable(const plat::Workbook &book)
{
    const int rows = book.maxRow();
    const int cols = book.maxCol();
    auto *table = new QTableWidget(rows, cols);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 1; c <= cols; ++c)
        table->setHorizontalHeaderItem(c - 1, new QTableWidgetItem(columnLetters(c)));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const plat::CellType type = book.cellType(r, c);
            // Empty cells get no item at all, which is why printSheets has to test each item for
            // null.
            if (type == plat::CellType::Empty)
                continue;
            auto *item = new QTableWidgetItem(book.cellText(r, c));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // The alignment is kept in the item, and printSheets reads it back, so paper and
            // screen agree.
            item->setTextAlignment(type == plat::CellType::Number ? Qt::AlignRight | Qt::AlignVCenter
                                                                  : Qt::AlignLeft | Qt::AlignVCenter);
            table->setItem(r - 1, c - 1, item);
        }
    return table;
}

QToolButton *toolButton(QToolBar *bar, const QString &caption)
{
    auto *button = new QToolButton(bar);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

TfrmXlsReport::TfrmXlsReport(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Excel報表"_s);
    resize(800, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);

    m_print = toolButton(bar, u"列印..."_s);
    m_print->setToolTip(u"Print..."_s);
    m_preview = toolButton(bar, u"預覽"_s);
    m_preview->setToolTip(u"Print Preview"_s);
    m_zoomButton = toolButton(bar, u"放大..."_s);
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    m_zoomMenu = new QMenu(m_zoomButton);
    for (const ZoomStep &step : zoomStepList()) {
        QAction *action = m_zoomMenu->addAction(step.caption);
        // The lambda keeps its own copy of the number, since it runs long after the loop has
        // ended.
        const int percent = step.percent;
        connect(action, &QAction::triggered, this, [this, percent] { setZoom(percent); });
    }
    m_zoomButton->setMenu(m_zoomMenu);
    // The button stays disabled until loadFile succeeds; zoomSteps reads this same state to tell
    // whether a workbook is loaded.
    m_zoomButton->setEnabled(false);
    m_close = toolButton(bar, u"關閉"_s);

    connect(m_print, &QToolButton::clicked, this, [this] { doPrint(); });
    connect(m_preview, &QToolButton::clicked, this, [this] { doPreview(); });
    connect(m_close, &QToolButton::clicked, this, &QDialog::close);
    // pointSize() is -1 for a font sized in pixels. The floor of 1 keeps the sizes computed from
    // it positive.
    m_basePointSize = qMax(1, font().pointSize());
}

// The file is read completely before the old tabs are touched. When loadXlsx raises, the previous
// sheets, file name and zoom button stay as they were.
void TfrmXlsReport::loadFile(const QString &file)
{
    plat::Workbook book;
    book.loadXlsx(file);
    // removeTab only takes the page out of the tab widget and does not delete it, so each page is
    // deleted by hand.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    for (int s = 1; s <= book.sheetCount(); ++s) {
        // sheetTable reads whichever sheet is active, so this has to come before it.
        book.setActiveSheet(s);
        QTableWidget *table = sheetTable(book);
        // A newly loaded workbook takes over the zoom in force, not 100 percent.
        applyZoom(table);
        m_tabs->addTab(table, book.sheetName(s));
    }
    m_file = file;
    m_zoomButton->setEnabled(true);
}

// Gives null for an index outside the tabs, because the tab widget then returns no page and the
// cast passes null through.
QTableWidget *TfrmXlsReport::sheet(int index) const
{
    return qobject_cast<QTableWidget *>(m_tabs->widget(index));
}

QStringList TfrmXlsReport::zoomSteps() const
{
    QStringList result;
    if (m_zoomButton->isEnabled())
        for (const QAction *action : m_zoomMenu->actions())
            result.append(action->text());
    return result;
}

// Any positive percentage works, not just the menu's steps. It is remembered for later loads as
// well as applied to the sheets now open.
void TfrmXlsReport::setZoom(int percent)
{
    m_zoom = percent;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (QTableWidget *table = sheet(i))
            applyZoom(table);
}

// The size is worked out from the base size and not from the table's present font, so repeated
// zooming does not add up: with a base of 9, 200 percent gives 18 points and a following 50
// percent gives 4.5.
void TfrmXlsReport::applyZoom(QTableWidget *table) const
{
    QFont zoomed = font();
    zoomed.setPointSizeF(m_basePointSize * m_zoom / 100.0);
    table->setFont(zoomed);
    table->horizontalHeader()->setFont(zoomed);
    table->verticalHeader()->setFont(zoomed);
    // The columns and rows are measured with the font just set, so resizing must come after the
    // font changes.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Never narrower than a spreadsheet's standard column of about eight digits.
    const int standard = QFontMetrics(zoomed).horizontalAdvance(u"0"_s) * 9;
    // The standard width is only a lower limit. With a digit 7 pixels wide it is 63, so a column
    // of 40 grows to 63 and one of 120 stays.
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, qMax(table->columnWidth(c), standard));
}

void TfrmXlsReport::doPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        printSheets(&printer);
}

void TfrmXlsReport::doPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    // The dialog asks for the pages again whenever its page setup changes, so printSheets works
    // out the whole layout anew from the printer it is given.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { printSheets(p); });
    dialog.exec();
}

void TfrmXlsReport::printSheets(QPrinter *printer) const
{
    QPainter painter;
    if (!painter.begin(printer))
        throw plat::Error(u"Cannot print "_s + m_file);
    QFont cellFont = font();
    // Printing uses the base size, so the zoom on screen has no effect on paper.
    cellFont.setPointSizeF(m_basePointSize);
    QFont titleFont = cellFont;
    titleFont.setBold(true);
    // Measured for the printer, so widths and heights come out in the printer's pixels, the same
    // unit as the page rectangle below.
    const QFontMetricsF metrics(cellFont, printer);
    // A quarter of the text height is left free on each side. A height of 40 gives a pad of 10 and
    // a row of 60.
    const qreal pad = metrics.height() / 4;
    const qreal rowHeight = metrics.height() + 2 * pad;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    for (int s = 0; s < m_tabs->count(); ++s) {
        const QTableWidget *table = sheet(s);
        // The first sheet uses the page that begin() has already opened; a newPage here would
        // leave a blank one in front.
        if (s > 0)
            printer->newPage();
        // Each column starts at nine digits wide and grows with its longest text, up to half the
        // page. On a page 1000 wide, a text of 700 still gets a column of 500 and is shortened
        // when drawn.
        QList<qreal> widths(table->columnCount(), metrics.horizontalAdvance(u"0"_s) * 9);
        for (int c = 0; c < table->columnCount(); ++c)
            for (int r = 0; r < table->rowCount(); ++r)
                if (const QTableWidgetItem *item = table->item(r, c))
                    widths[c] = qMin(
                        page.width() / 2, qMax(widths[c], metrics.horizontalAdvance(item->text()) + 2 * pad));
        qreal total = 0;
        for (qreal w : widths)
            total += w;
        // Too wide a sheet is scaled down to the page's width.
        const qreal scale = total > page.width() ? page.width() / total : 1.0;
        // scale() multiplies onto the current transform, so the previous sheet's factor must be
        // cleared first.
        painter.resetTransform();
        painter.scale(scale, scale);
        // Under the scale, the page holds more units. With columns totalling 2000 on a page 1000
        // wide, the scale is 0.5 and a height of 1400 counts as 2800.
        const qreal pageHeight = page.height() / scale;
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, page.width() / scale, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            m_tabs->tabText(s));
        painter.setFont(cellFont);
        qreal y = rowHeight * 1.5;
        for (int r = 0; r < table->rowCount(); ++r) {
            // A row is never split across pages. With rows of 60 and a page height of 1400, the
            // first row starts at 90 below the title and 21 rows fit; the next would end at 1410
            // and moves on. Later pages start at 0, without the title.
            if (y + rowHeight > pageHeight) {
                printer->newPage();
                y = 0;
            }
            qreal x = 0;
            for (int c = 0; c < table->columnCount(); ++c) {
                const QRectF cell(x, y, widths[c], rowHeight);
                painter.drawRect(cell);
                if (const QTableWidgetItem *item = table->item(r, c))
                    painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                        Qt::Alignment(item->textAlignment()) | Qt::TextSingleLine,
                        metrics.elidedText(item->text(), Qt::ElideRight, widths[c] - 2 * pad));
                x += widths[c];
            }
            y += rowHeight;
        }
    }
    painter.end();
}

// Shown modally on screen; without a screen the workbook is still loaded (so a
// damaged file is told) and the preview is recorded as an information box
// captioned "Excel報表" with the file name, answered at once.
bool WidgetUiServices::previewWorkbook(const QString &file)
{
    // The form is built even when nothing will be shown, because it does the loading and its title
    // is the caption of both message boxes.
    TfrmXlsReport form;
    try {
        form.loadFile(file);
    } catch (const plat::Error &e) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.caption = form.windowTitle();
        request.text = e.message();
        plat::messages().show(request);
        return false;
    }
    // Tested only after loading, so a file that cannot be read gives the error box and false in
    // either mode.
    if (!plat::messages().interactive()) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Information;
        request.caption = form.windowTitle();
        request.text = file;
        plat::messages().show(request);
        return true;
    }
    form.exec();
    return true;
}
