/*
 * Runs the e-invoice print form in two layouts, told apart by m_a4. A print goes through
 * DoPrepare(), which turns the conditions into the query, then qryMainAfterOpen(), which can still
 * change format and mode, then frReport1BeginDoc(), which readies codes and captions; the print
 * count is written back per page afterwards. Range and list printing add no path of their own:
 * they fill the same controls for each invoice and call btnPrintClick(). The controls are
 * therefore the shared state, and whoever prints must set them first.
 */
#include "proofs/forms/TAXPR82.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/CallWork.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "proofs/forms/ProofReport.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The messages show this path as written here; only the write itself passes it through
// plat::paths::toLocal().
const QString kExportFile = u"D:\\EINV.CSV"_s;

} // namespace

TfrmTAXPR82::TfrmTAXPR82(QWidget *parent, TdmBase *xDm) : TfrmTAXPR82(parent, xDm, false) { }

TfrmTAXPR82::TfrmTAXPR82(QWidget *parent, TdmBase *xDm, bool xA4) : TfrmBaseReport(parent, xDm), m_a4(xA4)
{
    setWindowTitle(xA4 ? u"暫存檔A4電子發票列印(TAXPR84)"_s : u"暫存檔電子發票列印(TAXPR82)"_s);
    qryTemp.name = u"qryTemp"_s;
    if (dm)
        qryTemp.connection = &dm->ADOConnection1;
    proof::AddDisplayFields(qryMain);
    // m_a4 is already set by the initialiser list; buildControls() depends on it to decide which
    // controls exist.
    buildControls();
}

TfrmTAXPR82::~TfrmTAXPR82() = default;

// Controls that the A4 layout leaves out keep their null pointers, so code that touches cboKind,
// chkBuyerID or btnExportCSV has to test m_a4 or the pointer first.
void TfrmTAXPR82::buildControls()
{
    PageControl1->setTabText(PageControl1->indexOf(ts01), u"列印範圍選項"_s);
    btnExportPdf->hide();
    btnExportXlsx->hide();
    if (m_a4) {
        cboReportType->SetItems({ u"(1).標準A4格式"_s, u"(2).客製電子發票1"_s, u"(3).客製電子發票2"_s,
            u"(4).客製電子發票3"_s, u"(5).客製.不含明細.備註一二三"_s });
        cboReportType->setEnabled(false);
    } else {
        // The positions matter as much as the texts: index 3 is tested by number in DoPrepare()
        // and frReport1BeginDoc(), and a list line names its format as index plus 1.
        cboReportType->SetItems(
            { u"(1).標準格式[證明聯與明細聯切開]"_s, u"(2).客製電子發票1"_s, u"(3).客製電子發票2"_s,
                u"(4).有買方統編格式[證明聯與明細聯不切開]"_s, u"(5).客製.不含明細.備註一二三"_s });
    }
    cboReportType->setCurrentIndex(0);

    auto *fields = new QFormLayout;
    edWH001 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"發票號碼"_s, u"edWH001"_s);
    edWH001->AMainTable = u"TAXWH"_s;
    edWH001->AItem = u"W01"_s;
    edWH001->SetARequired(true);
    if (!m_a4) {
        cboKind
            = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), u"列印方式:"_s, u"cboKind"_s);
        // The items must stay in the order of the proof mode constants, because printMode()
        // returns the bare index and it is compared with proof::DetailOnly.
        cboKind->SetItems({ u"1.印證明聯與明細"_s, u"2.只印證明聯"_s, u"3.只印明細"_s });
        cboKind->setCurrentIndex(0);
    }
    conditionLayout()->addLayout(fields);
    const proof::RangePrint rangePrint
        = proof::AddRangePrint(ts01, conditionLayout(), u"rgTG014"_s, u"TAXWH"_s, u"W02"_s);
    chkRangePrint = rangePrint.check;
    grpRange = rangePrint.group;
    rgTG014 = rangePrint.range;
    BitBtn2 = rangePrint.printAll;
    BitBtn1 = rangePrint.print;
    if (!m_a4) {
        chkBuyerID = new TztCheckBox(u"有買方統編(只能1.印證明聯與明細，報表格式4)"_s, ts01);
        chkBuyerID->setObjectName(u"chkBuyerID"_s);
        chkBuyerID->hide();
        conditionLayout()->addWidget(chkBuyerID);
        connect(chkBuyerID, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    }
    chkTG257 = new TztCheckBox(u"可重印"_s, ts01);
    chkTG257->setObjectName(u"chkTG257"_s);
    chkXP = new TztCheckBox(u"XP模式"_s, ts01);
    chkXP->setObjectName(u"chkXP"_s);
    conditionLayout()->addWidget(chkTG257);
    conditionLayout()->addWidget(chkXP);
    for (const QString &help : { u"*.若有檔案 REPORT\\賣方統一編號.JPG"_s, u"  則以此檔印LOGO"_s,
             u"  若無，最上方直接印賣方公司名稱 文字"_s })
        conditionLayout()->addWidget(new QLabel(help, ts01));

    tsMemo = new QWidget(PageControl1);
    auto *memo = new QVBoxLayout(tsMemo);
    memo->addWidget(new QLabel(u"多選發票資料(報表格式,發票號碼,列印方式)"_s, tsMemo));
    meTAXNO = new QPlainTextEdit(tsMemo);
    meTAXNO->setObjectName(u"meTAXNO"_s);
    memo->addWidget(meTAXNO);
    auto *memoFields = new QFormLayout;
    edFile = ZtAddFieldRow(memoFields, new TztDBEdit(tsMemo), nullptr, QString(), u"檔案名稱"_s, u"edFile"_s);
    memo->addLayout(memoFields);
    auto *memoButtons = new QHBoxLayout;
    btnPrintMemo = new QPushButton(u"多選整批直接列印"_s, tsMemo);
    memoButtons->addWidget(btnPrintMemo);
    if (!m_a4) {
        btnExportCSV = new QPushButton(u"匯出CSV"_s, tsMemo);
        memoButtons->addWidget(btnExportCSV);
        connect(btnExportCSV, &QPushButton::clicked, this, [this] { btnExportCSVClick(); });
    }
    memoButtons->addStretch();
    memo->addLayout(memoButtons);
    PageControl1->insertTab(1, tsMemo, u"多選列印"_s);
    if (m_a4)
        PageControl1->setCurrentWidget(tsMemo);

    // clicked is not emitted by setChecked(), so code can tick these boxes without running the
    // handlers.
    connect(chkRangePrint, &QCheckBox::clicked, this, [this] { chkRangePrintClick(); });
    if (!m_a4)
        connect(chkXP, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnPrintMemo, &QPushButton::clicked, this, [this] { DoPrintMemo(); });
    // textChanged also fires when code sets the text, so a file name filled in by a caller loads
    // the list at once, before DoPrintMemo() reads it.
    connect(edFile, &QLineEdit::textChanged, this, [this] { edFileChange(); });
}

// Without cboKind the A4 layout counts as proof and detail, so callers can ask for the mode in
// both layouts.
int TfrmTAXPR82::printMode() const
{
    return cboKind ? cboKind->currentIndex() : int(proof::ProofAndDetail);
}

bool TfrmTAXPR82::Init()
{
    FFile1 = JoinPath(Glb->MyDataPath, u"QRCode1.BMP"_s);
    FFile2 = JoinPath(Glb->MyDataPath, u"QRCode2.BMP"_s);
    // The A4 layout keeps a printer name that is already set and reads the setting only when there
    // is none; the other layout reads it on each Init(). Either way the name is in place before
    // the base Init() runs.
    if (!m_a4 || FDefaultPrinter.isEmpty())
        FDefaultPrinter
            = dm->DoGetCMSKB(u"_EINV_PRINTER"_s, u"電子發票機"_s, u"C"_s, u" 電子發票列印 預設印表機名稱 "_s);
    if (!TfrmBaseReport::Init())
        return false;
    // DoPrepare() looks the query up under ReportID, so this has to be set before the first
    // prepare.
    ReportID = PRID;
    FPrintType = 0;
    chkPrinterDialog->setChecked(false);
    if (!m_a4)
        chkEndlessHeight->setChecked(true);
    return true;
}

// Picks the query item, prepares its text and puts the conditions in at the marker. It serves both
// the printing of one invoice and the collecting of a range, with FPrintType telling them apart.
bool TfrmTAXPR82::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    QString item = u"V01"_s;
    // The list query V03 takes precedence over the customer's own item, so that item is used for
    // printing only.
    if (FPrintType == 1)
        item = u"V03"_s;
    else if (!m_a4 && Glb->CustomID == u"QZ"_s)
        item = u"001"_s;
    // Format 5 reads the query of formats 1 to 4 as well.
    if (!m_a4 && FPrintType != 1 && cboReportType->currentIndex() == 3)
        cboKind->setCurrentIndex(proof::ProofAndDetail);
    // The order of the two calls matters: SQLSelect is read only after GetOpenWin() has succeeded.
    if (!GetOpenWin(ReportID, item) || !PrepareSQL(&qryMain, SQLSelect))
        return false;
    // The conditions are added to a copy, which leaves SQLWhere unchanged. Both must be added
    // before the marker is replaced below.
    QString where = SQLWhere;
    rgTG014->AddWhere(where, u"WH001"_s, u" AND "_s);
    edWH001->AddWhere(where, u"WH001"_s, u"="_s);
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

// Invoices with a zero total get no proof: the form falls back to the first format and prints the
// detail only. The list query is left alone, and the empty check comes before the total is read.
void TfrmTAXPR82::qryMainAfterOpen()
{
    TfrmBaseReport::qryMainAfterOpen();
    if (m_a4 || FPrintType == 1 || qryMain.isEmpty())
        return;
    // Text that is no number counts as 0 and so takes the same path as a real zero total.
    const double total = plat::strToFloatDef(plat::trim(qryMain.fieldByName(u"總計"_s).asString()), 0);
    if (total == 0 && printMode() != proof::DetailOnly) {
        cboReportType->setCurrentIndex(0);
        LoadFmt();
        cboKind->setCurrentIndex(proof::DetailOnly);
    }
}

// The two picture files are handed to PrepareEInvoicePrintFields() before SetQRMode() gets the
// same names, so keep that order. A print count other than 0 selects the reprint caption; an
// unreadable count is taken as a first print.
void TfrmTAXPR82::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    const int count = plat::strToIntDef(plat::trim(qryMain.fieldByName(u"發票列印次數"_s).asString()), 0);
    if (m_a4) {
        // The total is tested here because qryMainAfterOpen() returns early for A4. The other
        // layout can rely on printMode(), since a zero total has already been switched to detail
        // only.
        if (plat::strToFloatDef(plat::trim(qryMain.fieldByName(u"總計"_s).asString()), 0) != 0) {
            QString left;
            PrepareEInvoicePrintFields(
                FFile1, FFile2, &qryMain, false, 100, left, proof::PrintsCodes(frReport1));
            addResult(left);
        }
        if (Glb->CustomID == u"UQ"_s) {
            // Both objects get the same top so that they stay level: 97 when the invoice has no
            // buyer number, 90 when it has one.
            const double top
                = plat::trim(qryMain.fieldByName(u"買方統一編號"_s).asString()).isEmpty() ? 97.0 : 90.0;
            frReport1.setObjectTop(u"Subreport1"_s, top);
            frReport1.setObjectTop(u"ShapeSubreport"_s, top);
        }
        if (count != 0)
            proof::SetCaption(frReport1, u"電子發票證明聯(補印)"_s, 14);
        else
            proof::SetCaption(frReport1, proof::CaptionNormal(), 18);
    } else {
        if (printMode() != proof::DetailOnly) {
            QString left;
            PrepareEInvoicePrintFields(
                FFile1, FFile2, &qryMain, false, 100, left, proof::PrintsCodes(frReport1));
            addResult(left);
        }
        if (count != 0)
            proof::SetCaption(frReport1, proof::CaptionReprint(), 12);
        else
            proof::SetCaption(frReport1, proof::CaptionNormal(), 14);
    }
    proof::SetLogo(frReport1, Glb->FR_Path, qryMain.fieldByName(u"賣方統一編號"_s).asString());
    proof::SetQRMode(frReport1, chkXP->isChecked(), FFile1, FFile2);
    if (!m_a4)
        proof::SetPrintMode(frReport1, printMode(), cboReportType->currentIndex() == 3);
}

// Only Page1 counts, so further pages with other names do not raise the count again; a null page
// is ignored.
void TfrmTAXPR82::DoUpdatePrintCount(plat::report::ReportPage *xPage)
{
    if (xPage && xPage->name == u"Page1"_s)
        PrintCount();
}

// A print of the detail alone is not a print of the proof and leaves the count as it is.
void TfrmTAXPR82::PrintCount()
{
    if (!m_a4 && printMode() == proof::DetailOnly)
        return;
    // The count runs from 1 to 9 and starts over: 0 gives 1, 8 gives 9, and 9 gives 9 % 9 + 1 = 1.
    // It never returns to 0. The key comes from the current row of qryMain, so the query must
    // still stand on the printed invoice.
    proof::CountPrint(*this, qryTemp,
        u" UPDATE TAXWH SET WH018='Y' ,WH008=((WH008 % 9 )+1) WHERE WH001=:WH001 "_s,
        { qryMain.fieldByName(u"發票號碼F"_s).asString() });
}

// Gathers the invoice numbers of the selection, with DoPrepare() passed in to build the query and
// a getter to read the number from the current row.
bool TfrmTAXPR82::LoadAllData(QStringList &xList)
{
    return proof::LoadEntries(
        *this, qryMain, [this] { return DoPrepare(); },
        [this] { return qryMain.fieldByName(u"發票號碼F"_s).asString(); }, xList);
}

// The single number is cleared first so that it does not narrow the range. Each number found then
// goes into edWH001 and is printed as if the user had typed it.
void TfrmTAXPR82::BitBtn2Click()
{
    edWH001->clear();
    proof::PrintEach(
        FPrintType, [this](QStringList &xList) { return LoadAllData(xList); },
        [this](const QString &xEntry) { edWH001->setText(xEntry); }, [this] { btnPrintClick(); });
}

// Single print and preview are locked while a range is chosen, and the number is cleared on each
// switch so that no old value stays behind as a condition.
void TfrmTAXPR82::chkRangePrintClick()
{
    const bool range = chkRangePrint->isChecked();
    btnPrint->setEnabled(!range);
    btnPreview->setEnabled(!range);
    edWH001->clear();
    proof::SwitchRange(range, edWH001, rgTG014, grpRange);
}

// Also runs for chkXP. While locked, the form is held to index 3 with proof and detail, the same
// pair that DoPrepare() enforces for that format.
void TfrmTAXPR82::chkBuyerIDClick()
{
    if (!chkBuyerID)
        return;
    const bool locked = chkBuyerID->isChecked();
    if (locked) {
        cboReportType->setCurrentIndex(3);
        cboKind->setCurrentIndex(proof::ProofAndDetail);
    }
    cboReportType->setEnabled(!locked);
    cboKind->setEnabled(!locked);
}

// Replaces the whole list with the file's text. When the file cannot be opened the error goes to
// the result and the old list stays.
void TfrmTAXPR82::edFileChange()
{
    const QString name = edFile->text();
    QFile file(plat::paths::toLocal(name));
    if (!file.open(QIODevice::ReadOnly)) {
        addResultError(u"Cannot open file \""_s + name + u"\". "_s + file.errorString());
        return;
    }
    QString text = plat::codepage::fromAnsi(file.readAll());
    text.replace(u"\r\n"_s, u"\n"_s);
    // A closing newline would give DoPrintMemo() one more, empty line when it splits the text, and
    // an empty format is rejected there as no integer.
    if (text.endsWith(u'\n'))
        text.chop(1);
    meTAXNO->setPlainText(text);
}

// Prints the list line by line through the normal controls. For "4,AB12345678,1" the format index
// becomes 3, the number goes into edWH001 and the mode index becomes 0.
void TfrmTAXPR82::DoPrintMemo()
{
    // True when this run was ordered by a PRINT call for this very form; CallWork may be null and
    // is tested first. It decides at the end whether the form closes itself.
    const bool closing = CallWork && CallWork->prId.compare(PRID, Qt::CaseInsensitive) == 0
        && CallWork->action.compare(u"PRINT"_s, Qt::CaseInsensitive) == 0;
    if (closing)
        CallWork->subAction.clear();
    chkPrinterDialog->setChecked(false);
    edWH001->clear();
    // Makes DoPrepare() use the print query, not the list query.
    FPrintType = 0;
    const QStringList lines = meTAXNO->toPlainText().split(u'\n');
    for (const QString &line : lines) {
        if (!m_a4) {
            bool formatOk = false, modeOk = false;
            const QString formatText = plat::trim(GetToken(line, u","_s, 1));
            const QString modeText = plat::trim(GetToken(line, u","_s, 3));
            const int format = formatText.toInt(&formatOk);
            const int mode = modeText.toInt(&modeOk);
            // A bad line ends the run: earlier lines are already printed and later ones are not
            // tried. If both values are bad, the format is the one reported.
            if (!formatOk || !modeOk) {
                const QString bad = formatOk ? modeText : formatText;
                addResultError(u"'"_s + bad + u"' is not a valid integer value"_s);
                ShowMessage(u"'"_s + bad + u"' is not a valid integer value"_s);
                break;
            }
            cboReportType->setCurrentIndex(format - 1);
            edWH001->setText(GetToken(line, u","_s, 2));
            cboKind->setCurrentIndex(mode - 1);
        } else {
            cboReportType->setCurrentIndex(0);
            // The A4 layout takes only the number from the line; the first and third values are
            // not read.
            edWH001->setText(GetToken(line, u","_s, 2));
        }
        chkTG257->setChecked(true);
        btnPrintClick();
    }
    edWH001->clear();
    // Reached after a bad line as well, so the dialog setting is restored or the closing timer
    // started in either case.
    if (!closing)
        chkPrinterDialog->setChecked(true);
    else
        TimerClose->start();
}

void TfrmTAXPR82::SetCallWork()
{
    TfrmBaseReport::SetCallWork();
    if (CallWork->action.compare(u"PRINT"_s, Qt::CaseInsensitive) == 0 && !edFile->text().isEmpty())
        DoPrintMemo();
}

// Exports the whole of TAXWH, whatever the form's conditions say: one M line per invoice followed
// by its D lines. The result also replaces the text in meTAXNO.
void TfrmTAXPR82::btnExportCSVClick()
{
    QStringList lines;
    // A tab follows each value, the last one included, so fixed columns can be appended directly.
    auto fieldsOf = [](TADOQuery &query, const QStringList &names) {
        QString line;
        for (const QString &name : names)
            line += query.fieldByName(name).asString() + u'\t';
        return line;
    };
    QStringList headNames;
    // Builds WH001 to WH017; the number is padded with zeros to three digits.
    for (int i = 1; i <= 17; ++i)
        headNames << u"WH%1"_s.arg(i, 3, 10, QChar(u'0'));
    headNames << u"WH101"_s << u"WH103"_s;
    QStringList lineNames;
    for (int i = 3; i <= 9; ++i)
        lineNames << u"WI%1"_s.arg(i, 3, 10, QChar(u'0'));
    TADOQuery heads, items;
    heads.connection = items.connection = &dm->ADOConnection1;
    if (!JustDoSQL(&heads, u" SELECT * FROM TAXWH "_s, QVariant(), 0, true))
        return;
    // Prepared once and run again for each invoice with its own number as the parameter.
    PrepareSQL(&items, u"SELECT * FROM TAXWI WHERE WI001=:WI001 ORDER BY WI002 "_s);
    for (heads.first(); !heads.eof(); heads.next()) {
        lines << u"M\t4\t1\t"_s + fieldsOf(heads, headNames)
                + u"預留欄位M1\t預留欄位M2\t預留欄位M3\t預留欄位M4\t預留欄位M5\t"_s;
        // Leaves before anything is written, so a failed read changes neither the list nor the
        // file.
        if (!RunSQL(&items, QVariantList { heads.fieldByName(u"WH001"_s).asString() }, 0, true))
            return;
        for (items.first(); !items.eof(); items.next())
            lines << u"D\t"_s + fieldsOf(items, lineNames) + u"預留欄位D1\tD2\tD3\tD4\tD5\t"_s;
        items.close();
    }
    heads.close();
    meTAXNO->setPlainText(lines.join(u'\n'));
    // The file gets ANSI text with CR LF after each line, while the list on screen uses plain
    // newlines.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += plat::codepage::toAnsi(line) + "\r\n";
    QString error;
    if (!plat::saveFileAtomically(plat::paths::toLocal(kExportFile), bytes, error)) {
        addResultError(u"Cannot create file \""_s + kExportFile + u"\". "_s + error);
        ShowMessage(u"Cannot create file \""_s + kExportFile + u"\". "_s + error);
        return;
    }
    ShowMessage(u"已匯到:"_s + kExportFile);
}

TfrmTAXPR84::TfrmTAXPR84(QWidget *parent, TdmBase *xDm) : TfrmTAXPR82(parent, xDm, true) { }

QN_REGISTER_FORM(TfrmTAXPR82)
QN_REGISTER_FORM(TfrmTAXPR84)

#include "moc_TAXPR82.cpp"
