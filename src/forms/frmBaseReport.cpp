/*
 * Takes a report from its conditions to its output. DoBeforePrint loads the layout and lets
 * DoPrepare check the conditions and build the statement of qryMain; DoPrint then opens the query,
 * prepares the pages and sends them to the preview, a printer, a PDF, a workbook or a mail. The
 * buttons, the exports and the call record all run these two in this order, the second only when
 * the first returned true. A call record in CallWork can fill the conditions and start an output
 * as soon as the form is shown, and gets the result text back when the form closes. Problems are
 * collected in the result lines, which the dispatcher run also counts.
 */
#include "forms/frmBaseReport.h"

#include "controls/ChoiceControls.h"
#include "core/CallWork.h"
#include "core/DateKinds.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormOptions.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "report/ReportOutput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Program ids, actions and option names of a call record are compared this way, so "DirectPrint"
// matches DIRECTPRINT.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file of that name in the folder, its letter case ignored as on the
// system's own file servers; empty when there is none.
QString findFile(const QString &folder, const QString &name)
{
    // A blank folder means none is set. Without this return an empty path would make QDir search
    // the current working directory.
    if (plat::trim(folder).isEmpty())
        return QString();
    const QDir dir(plat::paths::toLocal(folder));
    // The exact spelling is tried first, which spares the folder listing in the usual case.
    if (dir.exists(name))
        return dir.filePath(name);
    // Name filters of entryList ignore letter case unless QDir::CaseSensitive is given, so
    // "abc.fr3" is found for "ABC.FR3". If several files differ only in case, the first of the
    // sorted list is taken.
    const QStringList found = dir.entryList({ name }, QDir::Files);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

} // namespace

TfrmBaseReport::TfrmBaseReport(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    // The names must be set before the loop below, which registers each query in the report under
    // its name. FindDataSet looks the queries up by the same names.
    qryMain.name = u"qryMain"_s;
    qryDetail.name = u"qryDetail"_s;
    qryFrom.name = u"qryFrom"_s;
    for (TADOQuery *query : { &qryMain, &qryDetail, &qryFrom }) {
        if (dm)
            query->connection = &dm->ADOConnection1;
        frReport1.setDataset(query->name, query);
    }
    // Changes to the rows of qryMain are held in the dataset and not written to the database at
    // once.
    qryMain.cachedUpdates = true;
    qryMain.afterOpen = [this](TDataSet &) { qryMainAfterOpen(); };
    frReport1.onBeginDoc = [this](plat::report::Report &) { frReport1BeginDoc(); };
    // DoPrint starts this timer while FormShow may still be running. The delay of 300 ms lets that
    // call return to the event loop before the form closes.
    TimerClose = new QTimer(this);
    TimerClose->setSingleShot(true);
    TimerClose->setInterval(300);
    connect(TimerClose, &QTimer::timeout, this, [this] { TimerCloseTimer(); });
    buildLayout();
}

TfrmBaseReport::~TfrmBaseReport() = default;

void TfrmBaseReport::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    btnPreview = new QPushButton(u"預覽列印"_s, this);
    btnPrint = new QPushButton(u"直接列印"_s, this);
    btnExportPdf = new QPushButton(u"匯出PDF"_s, this);
    btnExportXlsx = new QPushButton(u"匯出Excel"_s, this);
    btnJob = new QPushButton(u"派班(工作佇列)"_s, this);
    btnJob->setObjectName(u"btnJob"_s);
    btnJob->setToolTip(btnJob->text() + u" (F9)"_s);
    // Hidden from the start. The F9 key in keyPressEvent tests the same state, so it does nothing
    // until the button is shown.
    btnJob->setVisible(false);
    for (QPushButton *button : { btnPreview, btnPrint, btnExportPdf, btnExportXlsx, btnJob })
        buttons->addWidget(button);
    buttons->addStretch();
    root->addLayout(buttons);

    PageControl1 = new QTabWidget(this);
    ts01 = new QWidget(PageControl1);
    auto *conditionPage = new QVBoxLayout(ts01);
    // Still empty here and placed above the common settings, so controls added to it later appear
    // on top of the page.
    m_conditionLayout = new QVBoxLayout;
    conditionPage->addLayout(m_conditionLayout);
    auto *settings = new QFormLayout;
    // The object name matters: SetCallWork recognises the report type among the default values of
    // a call by it.
    cboReportType = ZtAddFieldRow(
        settings, new TztComboBox(ts01), nullptr, QString(), u"報表格式:"_s, u"cboReportType"_s);
    auto *printerRow = new QHBoxLayout;
    cboPrinterSelect = new QComboBox(ts01);
    cboPrinterSelect->setObjectName(u"cboPrinterSelect"_s);
    btnSaveSetting = new QPushButton(u"存設定"_s, ts01);
    printerRow->addWidget(cboPrinterSelect, 1);
    printerRow->addWidget(btnSaveSetting);
    settings->addRow(u"印表機:"_s, printerRow);
    edReportDate = new QLineEdit(ts01);
    edReportDate->setObjectName(u"edReportDate"_s);
    settings->addRow(u"報表日期:"_s, edReportDate);
    chkPrinterDialog = new QCheckBox(u"顯示印表機對話盒"_s, ts01);
    chkEndlessHeight = new QCheckBox(u"頁高無限大(匯出不分頁報表用)"_s, ts01);
    settings->addRow(chkPrinterDialog);
    settings->addRow(chkEndlessHeight);
    conditionPage->addLayout(settings);
    conditionPage->addStretch();
    PageControl1->addTab(ts01, u"條件設定"_s);

    tsResult = new QWidget(PageControl1);
    auto *resultPage = new QVBoxLayout(tsResult);
    meResult = new QPlainTextEdit(tsResult);
    meResult->setReadOnly(true);
    resultPage->addWidget(meResult);
    PageControl1->addTab(tsResult, u"處理訊息"_s);
    root->addWidget(PageControl1);

    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnSaveSetting, &QPushButton::clicked, this, [this] { btnSaveSettingClick(); });
    connect(btnJob, &QPushButton::clicked, this, [this] { btnJobClick(); });
    // Shared by both export buttons. Without an interactive session no file dialog can be
    // answered, so nothing is exported; a cancelled dialog gives an empty name and ends the same
    // way. The slots hold a copy of this lambda because the local one is gone when buildLayout
    // returns.
    auto exportTo = [this](const QString &filter, bool pdf) {
        if (!plat::messages().interactive())
            return;
        const QString file = QFileDialog::getSaveFileName(this, windowTitle(), ReportID, filter);
        if (!file.isEmpty())
            pdf ? DoExportPdf(file) : DoExportXlsx(file);
    };
    connect(btnExportPdf, &QPushButton::clicked, this, [exportTo] { exportTo(u"PDF (*.pdf)"_s, true); });
    connect(btnExportXlsx, &QPushButton::clicked, this, [exportTo] { exportTo(u"Excel (*.xlsx)"_s, false); });
}

// ----- initialisation

QString TfrmBaseReport::printerSettingKey() const
{
    // One setting per program and computer: PRID "ABC" on the computer "PC1" gives
    // "PRINTER_ABC_PC1". InitPRID reads with this key and btnSaveSettingClick writes with it, so
    // both must keep using it.
    return u"PRINTER_"_s + PRID + u'_' + Glb->ComputerName;
}

void TfrmBaseReport::InitPRID()
{
    // Read without creating the parameter: only "存設定" writes it.
    if (dm
        && dm->JustDoSQL(&qryUty, u"SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s,
            QVariantList { printerSettingKey() }, 0, false, false)) {
        // Without a row FDefaultPrinter keeps its value; if that is empty, SetDefaultPrinter
        // leaves the printer list alone.
        if (!qryUty.isEmpty())
            FDefaultPrinter = plat::trim(qryUty.field(0)->asString());
        qryUty.close();
    }
}

bool TfrmBaseReport::Init()
{
    // The mail fields get their defaults here. A call record may replace the subject and supply
    // the recipients later, in SetCallWork.
    FMailHost = Glb->SendMainServer;
    FMailFrom = Glb->UserMail.isEmpty() ? Glb->AdminMail : Glb->UserMail;
    FMailSubject = windowTitle();
    cboPrinterSelect->clear();
    const QStringList printers = InstalledPrinters();
    cboPrinterSelect->addItems(printers);
    // A default printer that is not in the list gives index -1, which qMax turns into 0, the first
    // printer.
    cboPrinterSelect->setCurrentIndex(qMax(0, printers.indexOf(QPrinterInfo::defaultPrinterName())));
    // The day as the company writes its dates.
    edReportDate->setText(YmdToDisplay(NowYMD()));
    // LayoutName builds the file names of the layouts from ReportID, so they follow the program id
    // unless ReportID is changed afterwards.
    ReportID = PRID;
    if (!TfrmBase::Init())
        return false;
    qryMain.close();
    // Needs the filled printer list, and replaces the system's default selected above by the saved
    // printer.
    SetDefaultPrinter();
    return true;
}

QStringList TfrmBaseReport::InstalledPrinters() const
{
    return plat::report::installedPrinters();
}

void TfrmBaseReport::SetDefaultPrinter()
{
    // Without a name the printer list keeps the default printer.
    if (FDefaultPrinter.isEmpty())
        return;
    // The names are read back from the box itself, so that an index in this list is also the index
    // of the item in the box.
    QStringList printers;
    for (int i = 0; i < cboPrinterSelect->count(); ++i)
        printers.append(cboPrinterSelect->itemText(i));
    const QString chosen = plat::report::choosePrinter(printers, FDefaultPrinter);
    if (!chosen.isEmpty()) {
        cboPrinterSelect->setCurrentIndex(printers.indexOf(chosen));
        return;
    }
    // The saved printer matched nothing: the selection made before stays, and the user is told by
    // sound and by a result line.
    plat::messages().beep();
    plat::messages().beep();
    addResult(u"找不到設定印表機:"_s + FDefaultPrinter);
}

// Fills the format list for a program id and selects its first entry; dm must be set. When there
// are no formats the box stays empty, and LayoutName then falls back to the plain ReportID layout.
void TfrmBaseReport::initReportType(const QString &xPRID)
{
    QStringList items;
    dm->GetDRVMB(xPRID, items);
    cboReportType->clear();
    cboReportType->SetItems(items);
    if (!items.isEmpty()) {
        cboReportType->setCurrentIndex(0);
        return;
    }
    addResult(u"報表格式無資料!(DRVPI18,DRVMB)"_s);
    plat::messages().beep();
    plat::messages().beep();
}

void TfrmBaseReport::FormShow()
{
    TfrmBase::FormShow();
    // Must come before the call is served: it may move the selection to a format whose layout
    // exists, and SetCallWork may print at once.
    MarkMissingLayouts();
    // A record meant for another program is left untouched.
    if (!CallWork || !sameText(CallWork->prId, PRID))
        return;
    // A call without an action still hands its conditions over (the slip's 印發票 names
    // the slip to print); the user prints from there.
    if (CallWork->action.isEmpty()) {
        if (!CallWork->defaultValue.isEmpty())
            SetCallWork();
        // m_servingCall stays false on this way, so DoPrint starts no closing timer and closeEvent
        // leaves the record as it is.
        return;
    }
    // Set before SetCallWork, since the printing and even the closing of the form can happen
    // inside that call, and both DoPrint and closeEvent test this flag.
    m_servingCall = true;
    SetCallWork();
}

TDataSet *TfrmBaseReport::FindDataSet(const QString &xName)
{
    for (TADOQuery *query : { &qryMain, &qryDetail, &qryFrom })
        if (sameText(query->name, xName))
            return query;
    return nullptr;
}

// ----- the data and the layout

namespace {

// What a list item whose layout is in none of the report folders carries after its own text.
const QString kMissingLayout = u"  [找不到報表格式檔:"_s;

// Gives the item's own text back. Marking a list again therefore does not pile up marks, and the
// mark does not reach the layout name or the printed caption.
QString withoutMissingMark(const QString &xItem)
{
    const qsizetype at = xItem.indexOf(kMissingLayout);
    return at < 0 ? xItem : xItem.left(at);
}

} // namespace

// The type code is the text between the first "(" and the next ")", trimmed and in upper case.
// With ReportID "ABC" the item "明細(a1)" has its brackets at 2 and 5, so mid(3, 2) gives "a1" and
// the name is "ABC_A1.FR3". No brackets, an unclosed one or blanks between them give "ABC.FR3".
QString TfrmBaseReport::LayoutName(const QString &xItem) const
{
    const qsizetype open = xItem.indexOf(u'(');
    const qsizetype shut = open < 0 ? -1 : xItem.indexOf(u')', open + 1);
    const QString type = shut < 0 ? QString() : xItem.mid(open + 1, shut - open - 1).trimmed().toUpper();
    return type.isEmpty() ? QString(ReportID + u".FR3"_s) : QString(ReportID + u'_' + type + u".FR3"_s);
}

// Returns the full path of a layout, or an empty text when no folder has it. The shared folder is
// read from CMSKB at each call, so a changed setting takes effect without reopening the form.
QString TfrmBaseReport::FindLayout(const QString &xName)
{
    // A name that is not a plain file name never leaves the report folders.
    if (xName.contains(u'/') || xName.contains(u'\\'))
        return QString();
    QString shared;
    if (dm
        && dm->JustDoSQL(&qryUty, u"SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s,
            QVariantList { u"_REPORT_PATH"_s }, 0, false, false)) {
        if (!qryUty.isEmpty())
            shared = plat::trim(qryUty.field(0)->asString());
        qryUty.close();
    }
    // The order is a priority: the first folder holding the file wins, so a layout in Report_modi
    // hides one of the same name in the other two. A shared folder that was not found is blank,
    // and findFile passes over it.
    for (const QString &folder : { Glb->Report_modi, Glb->FR_Path, shared })
        if (const QString file = findFile(folder, xName); !file.isEmpty())
            return file;
    return QString();
}

// Marks and disables the formats whose layout file is missing. It can be run repeatedly: each item
// is judged by its text without the mark, and an item whose file has turned up is enabled again.
void TfrmBaseReport::MarkMissingLayouts()
{
    // The cast gives null when the box uses another kind of model; the items then stay unmarked.
    auto *items = qobject_cast<QStandardItemModel *>(cboReportType->model());
    if (!items || ReportID.isEmpty())
        return;
    for (int i = 0; i < items->rowCount(); ++i) {
        QStandardItem *item = items->item(i);
        const QString text = withoutMissingMark(item->text());
        const QString name = LayoutName(text);
        const bool found = !FindLayout(name).isEmpty();
        item->setText(found ? text : text + kMissingLayout + name + u']');
        item->setEnabled(found);
    }
    // The first format that prints is the one offered.
    if (cboReportType->currentIndex() >= 0 && !items->item(cboReportType->currentIndex())->isEnabled())
        for (int i = 0; i < items->rowCount(); ++i)
            if (items->item(i)->isEnabled()) {
                // If no format is enabled the selection stays where it is, and LoadFmt reports the
                // missing file when the user prints.
                cboReportType->setCurrentIndex(i);
                break;
            }
}

// Searches the folders again instead of relying on the marks, so a file added or removed since the
// form was shown is noticed.
bool TfrmBaseReport::LoadFmt()
{
    const QString name = LayoutName(withoutMissingMark(cboReportType->currentText()));
    const QString file = FindLayout(name);
    if (file.isEmpty()) {
        addResult(u"找不到報表格式檔:"_s + name);
        ShowMessage(u"找不到報表格式檔:"_s + name);
        return false;
    }
    try {
        frReport1.loadFromFile(file);
    } catch (const std::exception &e) {
        return outputError(plat::errorText(e));
    }
    return true;
}

// Checks the required conditions. The fault text collected here is what DoPrepare adds to its
// refusal message.
bool TfrmBaseReport::ExtractOption()
{
    FReportTypeCaption = withoutMissingMark(cboReportType->currentText());
    return CheckRequiredControls(RequiredFields, &FConditionFault);
}

bool TfrmBaseReport::DoPrepare()
{
    // The range texts are handed to the layout by frReport1BeginDoc. Without clearing them, a
    // condition left blank this time could still print the range of the previous run.
    ReportRange.clear();
    ReportRange2.clear();
    ReportRange3.clear();
    ReportRange4.clear();
    clearResult();
    FConditionFault.clear();
    if (!ExtractOption()) {
        // The message names the condition that failed.
        const QString refusal
            = u"條件解析錯誤!"_s + (FConditionFault.isEmpty() ? QString() : u' ' + FConditionFault);
        addResult(refusal);
        ShowMessage(refusal);
        return false;
    }
    // DoPrint opens qryMain only when it is not active, so without this close a second run would
    // print the rows of the first.
    qryMain.close();
    // Saved only after the check above, so refused conditions do not replace the last accepted
    // ones.
    SaveConditions();
    MakeSQLCommand();
    return true;
}

void TfrmBaseReport::MakeSQLCommand()
{
    // With a blank SQLSelect the statement of qryMain is left as it is, and DoMySelect is not
    // called.
    if (plat::trim(SQLSelect).isEmpty())
        return;
    // The line breaks keep the last word of one part from running into the first word of the next.
    PrepareSQL(&qryMain, SQLSelect + u"\r\n"_s + SQLWhere + u"\r\n"_s + SQLOrder);
    DoMySelect();
}

bool TfrmBaseReport::ReplaceSQL(const QString &xTag, const QString &xText)
{
    QStringList lines = qryMain.sqlLines();
    // The change is made on a copy of the lines; when it fails, the statement of qryMain stays
    // untouched.
    if (!ReplaceTaggedLine(lines, xTag, xText, true))
        return false;
    qryMain.setSQL(lines.join(u"\r\n"_s));
    return true;
}

bool TfrmBaseReport::DoBeforePrint()
{
    // The layout comes first: when it is missing, the run ends before any condition is checked or
    // saved.
    if (!LoadFmt())
        return false;
    bool prepared = false;
    try {
        prepared = DoPrepare();
    } catch (const plat::Abort &) {
        // A refused condition has shown its own message.
        return false;
    } catch (const std::exception &e) {
        // The error goes to the result lines, and since prepared is still false the general
        // message below follows.
        addResultError(plat::errorText(e));
    }
    if (!prepared) {
        addResult(u"SQL 組成有誤!"_s);
        ShowMessage(u"SQL 組成有誤!"_s);
    }
    return prepared;
}

// ----- output

bool TfrmBaseReport::outputError(const QString &xMessage)
{
    // The detail goes to the result lines, while the box shows only a general text. The result is
    // always false, so callers can return this call directly.
    addResultError(xMessage);
    ShowMessage(u"報表列印(或格式檔)錯誤."_s);
    return false;
}

// Opens the data if needed, refuses an empty result and then produces the output. Call it only
// after DoBeforePrint returned true, as it relies on the loaded layout and the statement made
// there.
bool TfrmBaseReport::DoPrint(ReportOutput xOutput, const QString &xFileName)
{
    auto tell = [this](const QString &text) {
        addResult(text);
        ShowMessage(text);
        return false;
    };
    // The query may already have been opened during the preparation; it is then used as it stands.
    // Without a statement there is nothing to open, and the next test reports that.
    if (!qryMain.active() && !plat::trim(qryMain.sqlText()).isEmpty()) {
        try {
            qryMain.open();
        } catch (const std::exception &e) {
            addResultError(plat::errorText(e));
            return tell(u"報表來源資料錯誤."_s);
        }
    }
    if (!qryMain.active())
        return tell(u"無符合資料(not Active)!"_s);
    if (qryMain.isEmpty()) {
        const QString hint = NoRowsHint();
        return tell(hint.isEmpty() ? u"無符合資料!"_s : u"無符合資料!\n"_s + hint);
    }
    bool done = true;
    // With this action DoPosPrint takes the place of the report, whatever output was asked for.
    if (CallWork && sameText(CallWork->action, u"POSPRINT"_s))
        DoPosPrint();
    else
        done = outputReport(xOutput, xFileName);
    // Direct runs close the form by themselves, also when the output failed. The refusals above
    // return earlier, so without data the form stays open.
    if (m_servingCall && CallWork
        && (sameText(CallWork->subAction, u"DIRECTPRINT"_s)
            || sameText(CallWork->subAction, u"DIRECTMAIL"_s)))
        TimerClose->start();
    return done;
}

bool TfrmBaseReport::outputReport(ReportOutput xOutput, const QString &xFileName)
{
    using namespace plat::report;
    try {
        // The box can only switch the endless height on; when it is not ticked, the report keeps
        // what it has.
        if (chkEndlessHeight->isChecked())
            frReport1.setEndlessHeight(true);
        qryMain.first();
        // The workbook is made from the report itself and not from prepared pages, so this way
        // leaves before SetQRCode and prepare.
        if (xOutput == ReportOutput::Xlsx) {
            exportXlsx(frReport1, xFileName);
            addResult(xFileName);
            return true;
        }
        SetQRCode();
        // The pages are kept in a member because the preview, the printer, the PDF and the mail
        // all work from them.
        FPrepared = frReport1.prepare();
        qryMain.first();
        switch (xOutput) {
        case ReportOutput::Preview:
            // Without a screen the prepared pages are the preview.
            if (plat::messages().interactive())
                previewReport(
                    FPrepared, cboPrinterSelect->currentText(),
                    [this](int page, const QString &) { frReport1BeforePrint(page); }, this, PreviewPrint);
            return true;
        case ReportOutput::Printer:
            return sendToPrinter();
        case ReportOutput::Pdf:
            exportPdf(FPrepared, xFileName);
            addResult(xFileName);
            return true;
        case ReportOutput::Mail:
            return mailReport();
        // Already served above; the case only completes the switch over the enumeration.
        case ReportOutput::Xlsx:
            break;
        }
        return true;
    } catch (const plat::Abort &) {
        // A refusal (a missing QR code key, ...) has shown its own message: no second
        // box; the result lines say that nothing was printed.
        addResultError(u"報表列印(或格式檔)錯誤."_s);
        return false;
    } catch (const std::exception &e) {
        return outputError(plat::errorText(e));
    }
}

// An empty name asks for the system's default printer. The result is null when there is no such
// printer, which sendToPrinter turns into a message.
std::unique_ptr<QPrinter> TfrmBaseReport::CreatePrinter(const QString &xPrinterName)
{
    const QPrinterInfo info
        = xPrinterName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(xPrinterName);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

bool TfrmBaseReport::sendToPrinter()
{
    const QString name = cboPrinterSelect->currentText();
    std::unique_ptr<QPrinter> printer = CreatePrinter(name);
    if (!printer)
        return outputError(LangText(u"找不到印表機:"_s, u"Printer not found: "_s) + name);
    if (chkPrinterDialog->isChecked() && plat::messages().interactive()) {
        // The layout's number of copies is offered in the dialog. Cancelling it returns false
        // without any message.
        printer->setCopyCount(FPrepared.copies);
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        FPrepared.copies = qMax(1, printer->copyCount()); // the dialog's choice replaces the layout's
    }
    if (!plat::report::printPages(
            FPrepared, *printer, [this](int page, const QString &) { frReport1BeforePrint(page); }))
        return outputError(LangText(u"無法列印到印表機:"_s, u"Cannot print on "_s) + printer->printerName());
    return true;
}

// Runs for pages printed directly or from the preview. The PDF, workbook and mail outputs do not
// pass this callback, so they leave the print count alone.
void TfrmBaseReport::frReport1BeforePrint(int xDesignPage)
{
    DoUpdatePrintCount(frReport1.layout.page(xDesignPage));
}

bool TfrmBaseReport::mailReport()
{
    plat::report::ReportMail mail;
    mail.host = FMailHost;
    mail.from = FMailFrom;
    mail.to = FMailTo;
    mail.cc = FMailCC;
    mail.subject = FMailSubject;
    mail.body = FMailBody;
    mail.attachmentName = ReportID + u".PDF"_s;
    const QString error = plat::report::mailReport(FPrepared, mail);
    // An empty text means success. Otherwise the right side runs, reports the error and gives
    // false, so the whole expression is false.
    return error.isEmpty() || outputError(error);
}

bool TfrmBaseReport::DoExportPdf(const QString &xFileName)
{
    return DoBeforePrint() && DoPrint(ReportOutput::Pdf, xFileName);
}

bool TfrmBaseReport::DoExportXlsx(const QString &xFileName)
{
    return DoBeforePrint() && DoPrint(ReportOutput::Xlsx, xFileName);
}

// ----- the call record

void TfrmBaseReport::SetCallWork()
{
    // Upper case, because the comparisons further down are exact. CallWork must not be null here;
    // FormShow has tested it.
    const QString action = CallWork->action.toUpper();
    const QString subAction = CallWork->subAction.toUpper();
    if (!CallWork->defaultValue.isEmpty()) {
        QStringList refused;
        // Has to precede the actions below, since these read the conditions from the controls. The
        // names that could not be applied come back in refused.
        FormOptions::apply(this, CallWork->defaultValue, u"ReportOption"_s, &refused);
        // The mail parameters of a mailed report travel among the default values.
        for (const auto &[name, value] : FormOptions::parse(CallWork->defaultValue, u"ReportOption"_s)) {
            // The report type is the item number (from 1), as the option texts hold it.
            if (sameText(name, cboReportType->objectName()) && refused.contains(name)) {
                // The value "3" selects index 2. Text that is no number becomes 0 and, like a
                // number beyond the list, leaves the selection unchanged.
                const int item = plat::strToIntDef(plat::trim(value), 0);
                if (item >= 1 && item <= cboReportType->count())
                    cboReportType->setCurrentIndex(item - 1);
            } else if (sameText(name, u"MAILTO"_s))
                FMailTo = value;
            else if (sameText(name, u"MAILCC"_s))
                FMailCC = value;
            else if (sameText(name, u"MAILSUBJECT"_s))
                FMailSubject = value;
        }
    }
    if (action == u"PRINT") {
        if (subAction == u"PREVIEW") {
            btnPreviewClick();
        } else if (subAction == u"PRINTING") {
            btnPrintClick();
        } else if (subAction == u"DIRECTPRINT") {
            // A direct run must not wait for an answer in the printer dialog.
            chkPrinterDialog->setChecked(false);
            btnPrintClick();
        } else if (subAction == u"DIRECTMAIL") {
            if (DoBeforePrint())
                DoPrint(ReportOutput::Mail);
        }
    } else if (action == u"DISPATCHER") {
        serveDispatcher();
    } else if (action == u"MAIL") {
        // The form stays open after this unless the sub-action is one of the two that DoPrint
        // closes for.
        if (DoBeforePrint())
            DoPrint(ReportOutput::Mail);
    }
}

void TfrmBaseReport::serveDispatcher()
{
    // A run started as a program of its own by the dispatcher writes its own queue row.
    const QString queueKey = CallWork->isCallOtherWork ? CallWork->batchMessage : QString();
    // Each database has its own folder below the dispatcher path, so equal file names of different
    // companies do not overwrite each other.
    const QString folder = plat::paths::toLocal(JoinPath(Glb->DispatcherPath, FDBName));
    // Only the file name of the asked name counts: the PDF stays in the folder.
    QString name = QFileInfo(plat::paths::toLocal(CallWork->returnValue)).fileName();
    if (name.isEmpty())
        name = ReportID + u".PDF"_s;
    bool done = false;
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(folder))
        done = DoBeforePrint() && DoPrint(ReportOutput::Pdf, QDir(folder).filePath(name));
    else
        addResultError(u"Cannot create "_s + folder);
    const QString text = resultText();
    // The number of report rows stands for the commits; a failed run counts 0.
    CallWork->commits = done ? qryMain.recordCount() : 0;
    CallWork->rollbacks = 0;
    // Errors and warnings are recognised by these marks in the result text, so the marks must stay
    // in the lines that addResultError and the like write. Each occurrence counts, not each line.
    CallWork->errors = int(text.count(u"XXX"_s));
    CallWork->warnings = int(text.count(u"WWW"_s));
    CallWork->result = done;
    // This overwrites the field that brought the queue key, which is why the key was read at the
    // start.
    CallWork->batchMessage = text;
    if (!queueKey.isEmpty())
        FinishOwnQueueRow(*dm, queueKey, PRID, u"報表"_s, CallWork->batchMessage, CallWork->errors,
            CallWork->warnings, CallWork->commits, CallWork->rollbacks);
    // Leads to closeEvent, which clears the action of the served record.
    close();
}

void TfrmBaseReport::btnJobClick()
{
    // The section name is the one SetCallWork reads, so both must stay the same.
    QueueRun(u"ReportOption"_s, u"報表"_s);
}

void TfrmBaseReport::keyPressEvent(QKeyEvent *event)
{
    TfrmBase::keyPressEvent(event);
    // Keys of the numeric pad carry KeypadModifier, which does not count as a modifier here.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_F9 && !btnJob->isHidden() && btnJob->isEnabled()) {
        event->accept();
        btnJob->click();
    }
}

void TfrmBaseReport::TimerCloseTimer()
{
    TimerClose->stop();
    close();
}

void TfrmBaseReport::closeEvent(QCloseEvent *event)
{
    if (m_servingCall && CallWork) {
        // The caller gets the result; the served record must not drive the next form.
        CallWork->batchMessage = resultText();
        CallWork->action.clear();
        CallWork->subAction.clear();
        // A further close event then finds nothing to hand back and cannot overwrite the record.
        m_servingCall = false;
    }
    TfrmBase::closeEvent(event);
}

// ----- events

void TfrmBaseReport::qryMainAfterOpen()
{
    if (!dm)
        return;
    // Gives the named fields a handler that changes only their displayed text. Names are separated
    // by commas: "A, B,,C" reaches the fields A, B and C, and a name the query does not have is
    // skipped.
    auto attach = [this](const QString &names, void (TdmBase::*handler)(TField &, QString &, bool)) {
        for (const QString &name : names.split(u',', Qt::SkipEmptyParts))
            if (TField *field = qryMain.findField(plat::trim(name)))
                field->onGetText
                    = [this, handler](TField &f, QString &t, bool d) { (dm->*handler)(f, t, d); };
    };
    attach(DateFields, &TdmBase::DateFieldGetText);
    attach(MonthFields, &TdmBase::YearMonthFieldGetText);
}

void TfrmBaseReport::frReport1BeginDoc()
{
    // Set at the start of each document, so the report date and texts are those of this run. The
    // layouts refer to the variables by these names; renaming one here breaks the layouts that use
    // it.
    frReport1.setVariable(u"CURRENTLINE"_s, 0);
    frReport1.setVariable(u"FReportDate"_s, edReportDate->text());
    frReport1.setVariable(u"FNote"_s, FNote);
    frReport1.setVariable(u"FSign"_s, FSign);
    frReport1.setVariable(u"FRANGE"_s, ReportRange);
    frReport1.setVariable(u"FRANGE2"_s, ReportRange2);
    frReport1.setVariable(u"FRANGE3"_s, ReportRange3);
    frReport1.setVariable(u"FRANGE4"_s, ReportRange4);
    frReport1.setVariable(u"FReportTitle"_s, windowTitle());
    frReport1.setVariable(u"FReportTypeCaption"_s, FReportTypeCaption);
}

void TfrmBaseReport::btnPreviewClick()
{
    if (DoBeforePrint())
        DoPrint(ReportOutput::Preview);
}

void TfrmBaseReport::btnPrintClick()
{
    // Tested before the preparation, so without the right no conditions are saved and no query is
    // run.
    if (!OutputPower) {
        ShowMessage(u"無輸出權限."_s);
        return;
    }
    if (DoBeforePrint())
        DoPrint(ReportOutput::Printer);
}

void TfrmBaseReport::btnSaveSettingClick()
{
    // Written under the key that InitPRID reads, so this printer is preselected when the program
    // is next opened on this computer.
    FDefaultPrinter = cboPrinterSelect->currentText();
    dm->DoSetCMSKB(printerSettingKey(), FDefaultPrinter, u"C"_s, windowTitle());
    ShowMessage(u"OK"_s);
}

#include "moc_frmBaseReport.cpp"
