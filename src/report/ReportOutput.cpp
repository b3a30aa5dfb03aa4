/*
 * Turns a prepared report into printer pages, a preview, a PDF, a workbook or a mail. Printer,
 * preview and PDF output meet in paintPages, which sets the page size, starts each page and has
 * paintPage draw it at the device's resolution. Mailing first exports the PDF to a temporary
 * folder and then wraps its bytes in a MIME message. The workbook export takes another path: it
 * walks the live dataset behind the layout, not the prepared pages. The print and mail functions
 * return an error text that is empty on success, while the two exports throw Error.
 */
#include "report/ReportOutput.h"

#include "platform/Clock.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/db/Dataset.h"
#include "platform/net/Smtp.h"
#include "platform/workbook/Workbook.h"
#include "report/ReportRender.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace plat::report {

namespace {

// Page sizes are given in portrait and the orientation turns them: a page 297 wide and 210 high
// becomes a 210 x 297 size marked Landscape. A square page counts as portrait. The margins are
// zero because item positions are measured from the paper's edge.
QPageLayout pageLayout(const PreparedPage &page)
{
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints pages on a paged device; onPage is told of each page painted.
bool paintPages(QPagedPaintDevice &device, double dotsPerMm, const PreparedReport &report, int copies,
    bool printing, const std::function<void(const PreparedPage &)> &onPage)
{
    // Without pages the device is never started, yet this counts as success; exportPdf relies on
    // knowing this and passes a blank page instead.
    if (report.pages.empty())
        return true;
    // The first layout must be set before begin(), which opens the first page with it.
    device.setPageLayout(pageLayout(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // begin() has already opened a page, so newPage() runs only between pages: 2 copies of 3 pages
    // paint 1 2 3 1 2 3 with five calls.
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (const PreparedPage &page : report.pages) {
            if (!first) {
                // A preview cannot change its page size once it has begun.
                const QPageLayout layout = pageLayout(page);
                if (!device.pageLayout().isEquivalentTo(layout))
                    device.setPageLayout(layout);
                // The new layout applies to the page started here, so it has to be set first.
                device.newPage();
            }
            first = false;
            paintPage(painter, page, dotsPerMm, printing);
            if (onPage)
                onPage(page);
        }
    }
    // By now onPage has been told of the pages painted, even if end() reports a failure.
    return painter.end();
}

// Header texts stay on their line: a line break in a subject or a file name
// would start a header of its own.
QByteArray encodedWord(const QString &value)
{
    // Each CR and each LF becomes a space of its own, so a CR LF pair leaves two.
    QString text = value;
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    // One character outside ASCII is enough to encode the whole text as UTF-8 in base64. Otherwise
    // the text goes out as it is, and Latin-1 loses nothing below 128.
    for (QChar c : text)
        if (c.unicode() >= 128)
            return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    return text.toLatin1();
}

QByteArray addressHeader(const QString &text)
{
    return net::mailAddresses(text).join(u", "_s).toUtf8();
}

// 76 characters of base64 carry 57 bytes: 100 bytes give 136 characters, in lines of 76 and 60.
// The last line ends with CR LF too, so that the boundary written after it starts on its own line.
// Empty input gives no lines.
QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray mimeMessage(const ReportMail &mail, const QByteArray &pdf)
{
    // Base64 has no underscore, so the encoded body and PDF cannot contain this boundary.
    const QByteArray boundary
        = "=_report_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray m;
    m += "From: " + addressHeader(mail.from) + "\r\n";
    // Optional headers are left out when empty. The bcc addresses are not written at all; they
    // appear only in the envelope built by mailReport.
    if (!mail.replyTo.isEmpty())
        m += "Reply-To: " + addressHeader(mail.replyTo) + "\r\n";
    m += "To: " + addressHeader(mail.to) + "\r\n";
    if (!mail.cc.isEmpty())
        m += "Cc: " + addressHeader(mail.cc) + "\r\n";
    m += "Subject: " + encodedWord(mail.subject) + "\r\n";
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // user's language.
    m += "Date: " + QLocale::c().toString(plat::now(), u"ddd, dd MMM yyyy hh:mm:ss t"_s).toLatin1() + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    // The empty line ends the message headers; each part below likewise separates its headers from
    // its content.
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n";
    m += QByteArray("Content-Type: ") + (mail.html ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(mail.body.toUtf8());
    const QByteArray name = encodedWord(mail.attachmentName);
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/pdf; name=\"" + name + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    m += base64Lines(pdf);
    // The two trailing hyphens mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace

namespace {

bool printCopies(
    const PreparedReport &report, QPrinter &printer, int copies, bool printing, const PagePrinted &onPage)
{
    // Full page puts the origin at the paper's corner instead of the printable area's, matching
    // the zero margins of pageLayout.
    printer.setFullPage(true);
    // paintPages repeats the pages itself; a count left at 3 on the printer would turn 3 copies
    // into 9.
    printer.setCopyCount(1);
    return paintPages(
        printer, printer.resolution() / 25.4, report, copies, printing, [&](const PreparedPage &page) {
            if (onPage)
                onPage(page.designIndex, page.designName);
        });
}

} // namespace

bool printPages(const PreparedReport &report, QPrinter &printer, const PagePrinted &onPage)
{
    return printCopies(report, printer, report.copies, true, onPage);
}

QStringList installedPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

QString choosePrinter(const QStringList &printerNames, const QString &namePart)
{
    if (namePart.isEmpty())
        return QString();
    for (const QString &name : printerNames)
        if (name.contains(namePart))
            return name;
    return QString();
}

QString printReport(const PreparedReport &report, const QString &namePart, bool showDialog,
    const PagePrinted &onPage, QWidget *parent)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!namePart.isEmpty()) {
        const QString name = choosePrinter(installedPrinters(), namePart);
        if (name.isEmpty())
            return u"Printer not found: "_s + namePart;
        // A given name replaces the default printer; when it matches nothing, the function has
        // already returned rather than print elsewhere.
        info = QPrinterInfo::printerInfo(name);
    }
    if (info.isNull())
        return u"No printer installed"_s;
    QPrinter printer(info, QPrinter::HighResolution);
    int copies = report.copies;
    if (showDialog) {
        // The dialog opens with the report's count. The answer must be read back before
        // printCopies resets the printer's count to 1.
        printer.setCopyCount(copies);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return u"Cancelled"_s;
        copies = qMax(1, printer.copyCount()); // the dialog's choice replaces the report's
    }
    // The printer is asked for its name because the dialog may have switched to another one.
    if (!printCopies(report, printer, copies, true, onPage))
        return u"Cannot print on "_s + printer.printerName();
    return QString();
}

void paintForPreview(const PreparedReport &report, QPrinter *printer, const PagePrinted &onPage)
{
    // While the preview builds its pages the printer paints through the
    // preview's own engine, a picture recorder, instead of its print engine.
    const bool previewing = printer->paintEngine()->type() == QPaintEngine::Picture;
    // Non-printable objects show only while previewing, and the page callback is dropped then, so
    // building the preview is not counted as printing.
    printCopies(report, *printer, report.copies, !previewing, previewing ? PagePrinted() : onPage);
}

void previewReport(const PreparedReport &report, const QString &printerName, const PagePrinted &onPage,
    QWidget *parent, bool allowPrint)
{
    // This takes a full printer name, unlike printReport, which searches by a part of it.
    const QPrinterInfo info
        = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    if (!allowPrint) {
        // The action is found by its label, translated in the dialog's own context so that the
        // comparison follows the current language.
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction *action : dialog.findChildren<QAction *>())
            if (action->text() == print)
                action->setVisible(false);
    }
    // The lambda refers to the caller's arguments; they stay alive because exec() returns only
    // after the window closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&](QPrinter *p) { paintForPreview(report, p, onPage); });
    dialog.exec();
}

void exportPdf(const PreparedReport &report, const QString &fileName)
{
    // The PDF is built in memory, so the target is touched only once painting has succeeded.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer's bytes are read.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(u"vazedadazoV2"_s);
        writer.setTitle(QFileInfo(fileName).completeBaseName());
        PreparedReport blank; // an empty report still makes a readable file
        blank.pages.emplace_back();
        if (!paintPages(
                writer, writer.resolution() / 25.4, report.pages.empty() ? blank : report, 1, true, {}))
            throw Error(u"Cannot write "_s + fileName);
    }
    QString error;
    if (!saveFileAtomically(fileName, file.data(), error))
        throw Error(u"Cannot write "_s + fileName + u": "_s + error);
}

int exportXlsx(Report &report, const QString &fileName)
{
    db::Dataset *ds = nullptr;
    for (const auto &page : report.layout.pages) {
        if (!page->visible || page->subReport)
            continue;
        // The first match in file order wins. A band whose dataset is not found leaves ds null, so
        // the search goes on to the next one.
        for (const auto &band : page->bands)
            if (!ds && band->visible && band->type == BandType::MasterData && !band->dataset.isEmpty())
                ds = report.dataset(band->dataset);
    }
    if (!ds || !ds->active())
        throw Error(u"The report has no open data to export"_s);
    Workbook book;
    book.newFile();
    QList<db::Field *> fields;
    for (db::Field *field : ds->fields())
        if (field->visible)
            fields.append(field);
    for (int c = 0; c < fields.size(); ++c)
        book.setText(1, c + 1, fields[c]->label());
    int row = 1;
    // Row 1 holds the labels, so data starts at row 2, and 5 records end at row 6 and return 5.
    for (ds->first(); !ds->eof(); ds->next()) {
        ++row;
        for (int c = 0; c < fields.size(); ++c) {
            const db::Field *field = fields[c];
            const QVariant v = field->value();
            // Only these three types become numeric cells; the rest, dates and nulls included, go
            // in as their display text.
            const bool number = v.isValid() && !v.isNull()
                && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
                    || v.typeId() == QMetaType::LongLong);
            if (number)
                book.setNumber(row, c + 1, v.toDouble());
            else
                book.setText(row, c + 1, field->displayText());
        }
    }
    // The loop moved the dataset's own cursor; it is left on the first record, not where it stood
    // before.
    ds->first();
    book.saveXlsx(fileName);
    return row - 1;
}

QString mailReport(const PreparedReport &report, const ReportMail &mail)
{
    try {
        // The folder and the PDF in it are removed when this object goes out of scope, on the
        // early returns as well.
        QTemporaryDir dir;
        if (!dir.isValid())
            return u"Cannot create a temporary folder"_s;
        const QString file = dir.filePath(u"report.pdf"_s);
        exportPdf(report, file);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return u"Cannot read "_s + file;
        net::SmtpEnvelope envelope;
        envelope.host = mail.host;
        const QStringList from = net::mailAddresses(mail.from);
        // The envelope takes one sender, so only the first address of the text counts.
        envelope.from = from.isEmpty() ? QString() : from.first();
        envelope.recipients
            = net::mailAddresses(mail.to) + net::mailAddresses(mail.cc) + net::mailAddresses(mail.bcc);
        if (envelope.recipients.isEmpty())
            return u"No recipient"_s;
        return net::sendMail(envelope, mimeMessage(mail, in.readAll()));
    } catch (const std::exception &e) {
        // exportPdf throws, but callers of this function expect a text, so the exception ends
        // here.
        return errorText(e);
    }
}

} // namespace plat::report
