// Preview, printer, PDF, workbook and mail output of a prepared report.
#pragma once
#include "qn_export.h"
#include "report/ReportEngine.h"

#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

namespace plat::report {

// Told of every page sent to a printer (each copy counts; never in a preview):
// the index of the layout page it came from and that page's name.
using PagePrinted = std::function<void(int designPage, const QString &pageName)>;

// Paints the pages onto the printer, copies times over (collated), page size
// by page size. The printer's own copy count is set to 1. False when the
// printer cannot be started.
QN_UI_EXPORT bool printPages(const PreparedReport &report, QPrinter &printer, const PagePrinted &onPage = {});

// The installed printers (CUPS queues).
QN_UI_EXPORT QStringList installedPrinters();
// The first printer whose name contains namePart (case-sensitive); empty when
// none does or namePart is empty.
QN_UI_EXPORT QString choosePrinter(const QStringList &printerNames, const QString &namePart);

// Prints on the first installed printer whose name contains namePart (the
// default printer when namePart is empty), after the print dialog when asked.
// Empty on success, else the reason ("Printer not found: ...", "Cancelled").
QN_UI_EXPORT QString printReport(const PreparedReport &report, const QString &namePart, bool showDialog,
    const PagePrinted &onPage = {}, QWidget *parent = nullptr);

// The preview window (modal); printing from it tells onPage of the printed pages.
// Without allowPrint the window offers no print button.
QN_UI_EXPORT void previewReport(const PreparedReport &report, const QString &printerName = QString(),
    const PagePrinted &onPage = {}, QWidget *parent = nullptr, bool allowPrint = true);
// The handler of a preview's paintRequested signal: paints into the preview,
// or prints (telling onPage) when the preview's printer really prints.
QN_UI_EXPORT void paintForPreview(const PreparedReport &report, QPrinter *printer, const PagePrinted &onPage);

// Writes the pages as PDF (one copy; objects that are not printable left
// out), through a temporary name renamed into place. Raises plat::Error.
QN_UI_EXPORT void exportPdf(const PreparedReport &report, const QString &fileName);

// Writes the rows of the report's first data band (its dataset's visible
// fields, labels in row 1) as a workbook, through a temporary name renamed
// into place. Returns the number of rows; raises plat::Error.
QN_UI_EXPORT int exportXlsx(Report &report, const QString &fileName);

struct QN_UI_EXPORT ReportMail {
    QString host; // SMTP server, "name" or "name:port"
    QString from, replyTo, to, cc, bcc; // address texts ("a@b; Name <c@d>")
    QString subject, body;
    bool html = false;
    QString attachmentName = QStringLiteral("REPORT.PDF"); // file name the PDF travels under
};

// Sends the report as a PDF attachment. Empty on success, else the error text.
QN_UI_EXPORT QString mailReport(const PreparedReport &report, const ReportMail &mail);

} // namespace plat::report
