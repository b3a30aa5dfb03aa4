/*
 * Prints the e-invoice of a sales slip, singly or for a range of invoice numbers, either as a
 * report or as raw commands for a receipt printer. Both ways start from the conditions that
 * DoPrepare turns into the main query. The report way fills its layout in frReport1BeginDoc and
 * counts the print when Page1 is done; the command way, DoPosPrint, builds the lines, writes
 * POSPRINT.TXT and runs the sending program. m_receipt decides at construction whether the
 * controls of the command way exist, and CallWork->action carries the choice of route until the
 * form closes.
 */
#include "proofs/forms/COPPR82.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/CallWork.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "proofs/ReceiptPrint.h"
#include "proofs/forms/ProofReport.h"

#include <QBoxLayout>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kPrinterName = u"電子發票機"_s;

// The position in the list is what the code works with. The first ten entries are the same in both
// lists, so index 3 means format (4) in either. From the eleventh on they differ: the A5 entry of
// the longer list moves the A4 B2B format from 11 to 12.
QStringList reportTypes(bool xNew)
{
    QStringList items { u"(1).標準格式[證明聯與明細聯切開]"_s, u"(2).客製電子發票1"_s, u"(3).客製電子發票2"_s,
        u"(4).有買方統編格式[證明聯與明細聯不切開]"_s, u"(5).客製.不含明細.備註一二三"_s,
        u"(6).A4標準格式(只有正面.無地址)"_s, u"(7).A4標準格式(反面)"_s,
        u"(8).A4標準格式B2C(只有正面.有地址)"_s, u"(9).A4標準格式B2B.無QRCODE"_s,
        u"(10).A4標準格式有QRCODE"_s };
    if (xNew)
        items << u"(11).A5 B2B標準格式[無條碼]"_s << u"(12).A4 B2B標準格式[無條碼]"_s
              << u"(13).A4客製格式2"_s;
    else
        items << u"(11).A4 B2B標準格式[無條碼]"_s << u"(12).A4客製格式2"_s;
    return items;
}

} // namespace

TfrmCOPPR82::TfrmCOPPR82(QWidget *parent, TdmBase *xDm) : TfrmCOPPR82(parent, xDm, true) { }

// m_receipt has to be set before buildControls reads it. When it is false, btnToday,
// chkPrintAgain, mePosPrint and btnPosPrint are not created here, so code using them has to test
// the flag or the pointer.
TfrmCOPPR82::TfrmCOPPR82(QWidget *parent, TdmBase *xDm, bool xReceipt)
    : TfrmBaseReport(parent, xDm), m_receipt(xReceipt)
{
    setWindowTitle(u"銷貨電子發票列印(COPPR82)"_s);
    qryTemp.name = u"qryTemp"_s;
    if (dm)
        qryTemp.connection = &dm->ADOConnection1;
    qryTemp.commandTimeout = 300;
    proof::AddDisplayFields(qryMain);
    buildControls();
}

TfrmCOPPR82::~TfrmCOPPR82() = default;

void TfrmCOPPR82::buildControls()
{
    ts01->setWindowTitle(u"列印範圍選項"_s);
    PageControl1->setTabText(PageControl1->indexOf(ts01), u"列印範圍選項"_s);
    // The proof is printed or previewed only: no export or mail.
    btnExportPdf->hide();
    btnExportXlsx->hide();
    cboReportType->SetItems(reportTypes(m_receipt));
    cboReportType->setCurrentIndex(0);

    auto *fields = new QFormLayout;
    edTG001C = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"銷貨-單號"_s, u"edTG001C"_s);
    edTG001C->AMainTable = u"COPTG"_s;
    edTG001C->AItem = u"W85"_s;
    edTG001C->SetARequired(true);
    cboKind = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), u"列印方式:"_s, u"cboKind"_s);
    cboKind->SetItems({ u"1.印證明聯與明細"_s, u"2.只印證明聯"_s, u"3.只印明細"_s });
    cboKind->setCurrentIndex(0);
    // Kept hidden because the user does not fill it: the range print puts one invoice number at a
    // time into it, and DoPrepare reads it as a condition.
    edTG014 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"發票號碼"_s, u"edTG014"_s);
    edTG014->AMainTable = u"COPTG"_s;
    edTG014->AItem = u"002"_s;
    edTG014->hide();
    edTG014->captionLabel()->hide();
    conditionLayout()->addLayout(fields);

    const proof::RangePrint rangePrint
        = proof::AddRangePrint(ts01, conditionLayout(), u"rgTG014"_s, u"COPTG"_s, u"W87"_s);
    chkRangePrint = rangePrint.check;
    grpRange = rangePrint.group;
    rgTG014 = rangePrint.range;
    BitBtn2 = rangePrint.printAll;
    BitBtn1 = rangePrint.print;
    if (m_receipt) {
        btnToday = new QPushButton(u"設今日發票起迄"_s, grpRange);
        btnToday->setObjectName(u"btnToday"_s);
        rangePrint.buttons->insertWidget(1, btnToday);
        connect(btnToday, &QPushButton::clicked, this, [this] { btnTodayClick(); });
    }

    chkBuyerID = new TztCheckBox(u"有買方統編(列印方式只能1.印證明聯與明細，報表格式4)"_s, ts01);
    chkBuyerID->setObjectName(u"chkBuyerID"_s);
    chkTG257 = new TztCheckBox(u"可重印"_s, ts01);
    chkTG257->setObjectName(u"chkTG257"_s);
    chkXP = new TztCheckBox(u"XP模式"_s, ts01);
    chkXP->setObjectName(u"chkXP"_s);
    chkXP->setToolTip(u"若XP MODE, QRCODE用圖形印"_s);
    Label1 = new QLabel(u"印表機自動找\"電子發票機\""_s, ts01);
    for (QWidget *widget : std::initializer_list<QWidget *> { chkBuyerID, chkTG257, chkXP, Label1 })
        conditionLayout()->addWidget(widget);

    if (m_receipt) {
        tsAdvanced = new QWidget(PageControl1);
        auto *advanced = new QVBoxLayout(tsAdvanced);
        chkPrintAgain = new TztCheckBox(u"重印不要補印字樣"_s, tsAdvanced);
        chkPrintAgain->setObjectName(u"chkPrintAgain"_s);
        advanced->addWidget(chkPrintAgain);
        mePosPrint = new QPlainTextEdit(tsAdvanced);
        mePosPrint->setObjectName(u"mePosPrint"_s);
        mePosPrint->setReadOnly(true);
        advanced->addWidget(mePosPrint);
        PageControl1->insertTab(1, tsAdvanced, u"進階選項"_s);
        btnPosPrint = new QPushButton(u"指令列印"_s, this);
        btnPosPrint->setObjectName(u"btnPosPrint"_s);
        // If the first layout item is no box layout, the button is still a child of the form but
        // takes no place in the button row.
        if (auto *buttons = qobject_cast<QBoxLayout *>(layout()->itemAt(0)->layout()))
            buttons->insertWidget(2, btnPosPrint);
        connect(btnPosPrint, &QPushButton::clicked, this, [this] { btnPosPrintClick(); });
    }

    // These handlers follow clicks only. Setting a box from code, as Init does with chkXP, does
    // not run them.
    connect(chkRangePrint, &QCheckBox::clicked, this, [this] { chkRangePrintClick(); });
    connect(chkBuyerID, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    // A click on chkXP applies the buyer lock again; the state of the box itself is read when the
    // report begins.
    connect(chkXP, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    connect(chkTG257, &QCheckBox::clicked, this, [this] { chkTG257Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

QString TfrmCOPPR82::NoRowsHint() const
{
    // Invoices already marked as printed are left out until the box is ticked, so only then is
    // there no need for the hint. The pointer test covers a call before the controls exist.
    return chkTG257 && !chkTG257->isChecked() ? proof::ReprintHint() : QString();
}

bool TfrmCOPPR82::Init()
{
    CheckPower = true;
    FFile1 = JoinPath(Glb->MyDataPath, u"QRCode1.BMP"_s);
    FFile2 = JoinPath(Glb->MyDataPath, u"QRCode2.BMP"_s);
    FDefaultPrinter = kPrinterName;
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = PRID;
    if (m_receipt && Glb->CustomID == u"TORWAND"_s)
        initReportType(PRID);
    FPrintType = 0;
    chkPrinterDialog->setChecked(false);
    // The setting can only tick the box. Any value other than Y leaves it as it is, and the user
    // can still change it.
    if (m_receipt
        && dm->DoGetCMSKB(u"_QRCODE_XPMODE"_s, u"N"_s, u"C"_s, u" 電子發票列印 Y:圖片模式 N:報表元件 "_s)
            == u"Y"_s)
        chkXP->setChecked(true);
    return true;
}

bool TfrmCOPPR82::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // FPrintType 1 comes first, so the listing for a range print uses V03 for every customer; the
    // customer's own item applies to the other cases.
    QString item = u"V01"_s;
    if (FPrintType == 1)
        item = u"V03"_s;
    else if (m_receipt && Glb->CustomID == u"TORWAND"_s)
        item = u"001"_s;
    if (!GetOpenWin(ReportID, item) || !PrepareSQL(&qryMain, SQLSelect))
        return false;
    QString where = SQLWhere;
    // In range mode the slip number is ignored, and the invoice number alone selects the rows.
    if (!chkRangePrint->isChecked())
        edTG001C->AddWhere(where, u"TG001+'-'+TG002"_s, u"="_s);
    // With FPrintType 1 the rows come from the whole number range, otherwise from the single
    // number in edTG014. For a range AB00000001 to AB00000003, the listing covers all three, while
    // printing an entry asks for TG014 equal to, say, AB00000002.
    if (FPrintType == 1)
        rgTG014->AddWhere(where, u"TG014"_s, u" AND "_s);
    else
        edTG014->AddWhere(where, u"TG014"_s, u"="_s);
    // Works on the literal text, so the condition in the stored SQL has to be written exactly like
    // this for the box to have an effect.
    if (chkTG257->isChecked())
        where = ReplaceAll(where, u"AND (TG257<>'Y')"_s, QString(), true);
    // Leaves out detail rows in which all three columns are empty or zero; one filled column is
    // enough to keep a row. It has to be appended before the placeholder is replaced below.
    if (m_receipt)
        where += u" AND ( NOT (TH005='' AND TH009='' AND TH013=0)) "_s;
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

void TfrmCOPPR82::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    if (m_receipt)
        CheckB2BExchange();
    QString left;
    // Comes before SetQRMode, which is given the same two picture files.
    PrepareEInvoicePrintFields(FFile1, FFile2, &qryMain, false, 100, left, proof::PrintsCodes(frReport1));
    addResult(left);
    // The reprint warning hangs on this object too: a layout without meCaption gives neither
    // caption nor beeps nor message.
    if (frReport1.findObject(u"meCaption"_s)) {
        const int count = plat::strToIntDef(plat::trim(qryMain.fieldByName(u"發票列印次數"_s).asString()), 0);
        // With a count of 2 and chkPrintAgain unticked or not created, the reprint caption and the
        // warning appear; ticked, the same invoice gets the normal caption. A blank count is read
        // as 0.
        if (count != 0 && !(chkPrintAgain && chkPrintAgain->isChecked())) {
            proof::SetCaption(frReport1, proof::CaptionReprint(), 12);
            for (int i = 0; i < 3; ++i)
                plat::messages().beep();
            ShowMessage(u"此發票為補印，原發票必需收回撕掉!"_s);
        } else {
            proof::SetCaption(frReport1, proof::CaptionNormal(), 14);
        }
    }
    proof::SetLogo(frReport1, Glb->FR_Path, qryMain.fieldByName(u"賣方統一編號"_s).asString());
    proof::SetQRMode(frReport1, chkXP->isChecked(), FFile1, FFile2);
    // Index 3 is format (4), which keeps proof and details on one piece. Page heights and print
    // mode get the same flag so that they agree.
    const bool proofWithDetails = cboReportType->currentIndex() == 3;
    proof::SetPageHeights(frReport1, qryMain.recordCount(), proofWithDetails);
    proof::SetPrintMode(frReport1, cboKind->currentIndex(), proofWithDetails);
}

void TfrmCOPPR82::DoUpdatePrintCount(plat::report::ReportPage *xPage)
{
    // Other pages of the same print do not raise the count. The name has to match the page name in
    // the layout.
    if (xPage && xPage->name == u"Page1"_s)
        PrintCount();
}

void TfrmCOPPR82::PrintCount()
{
    // key is split in place: "230-20240001" gives type "230" and leaves "20240001" in key, which
    // is then the slip number for TG002.
    QString key = qryMain.fieldByName(u"單號"_s).asString();
    const QString type = CutToken(key, u"-"_s);
    proof::CountPrint(*this, qryTemp,
        u" UPDATE COPTG SET TG257='Y' ,TG041=((TG041 % 9 )+1) WHERE TG001=:TG001 AND TG002=:TG002 "_s,
        { type, key });
}

bool TfrmCOPPR82::LoadAllData(QStringList &xList)
{
    // Each entry is an invoice number, since that is what BitBtn2Click writes into edTG014 for the
    // single prints.
    return proof::LoadEntries(
        *this, qryMain, [this] { return DoPrepare(); },
        [this] { return qryMain.fieldByName(u"發票號碼F"_s).asString(); }, xList);
}

void TfrmCOPPR82::BitBtn2Click()
{
    edTG001C->clear();
    edTG014->clear();
    // The callbacks list the numbers, select one and print it. btnPrintClick is called directly,
    // so it does not matter that the print button itself is disabled in range mode.
    proof::PrintEach(
        FPrintType, [this](QStringList &xList) { return LoadAllData(xList); },
        [this](const QString &xEntry) { edTG014->setText(xEntry); }, [this] { btnPrintClick(); });
}

void TfrmCOPPR82::chkRangePrintClick()
{
    // DoPrepare applies this hidden field whenever FPrintType is not 1, so a number left from a
    // range print would go on restricting single prints.
    edTG014->clear();
    const bool range = chkRangePrint->isChecked();
    btnPrint->setEnabled(!range);
    btnPreview->setEnabled(!range);
    if (range)
        edTG001C->clear();
    proof::SwitchRange(range, edTG001C, rgTG014, grpRange);
}

void TfrmCOPPR82::chkBuyerIDClick()
{
    // Ticking fixes format (4) and proof with details and locks both lists. The one customer with
    // its own report type keeps its format but is locked as well. Unticking only unlocks: the
    // former choices do not come back.
    if (chkBuyerID->isChecked()) {
        if (!(m_receipt && Glb->CustomID == u"TORWAND"_s))
            cboReportType->setCurrentIndex(3);
        cboKind->setCurrentIndex(proof::ProofAndDetail);
        cboReportType->setEnabled(false);
        cboKind->setEnabled(false);
    } else {
        cboReportType->setEnabled(true);
        cboKind->setEnabled(true);
    }
}

void TfrmCOPPR82::chkTG257Click()
{
    // The lookup behind the slip number has to change with the box, because DoPrepare filters by
    // the same box.
    edTG001C->AItem = chkTG257->isChecked() ? u"W86"_s : u"W85"_s;
}

void TfrmCOPPR82::btnTodayClick()
{
    // The day is the database server's, not the workstation's; style 112 writes it as yyyymmdd for
    // the comparison with TG021. The aggregates return one row even when no invoice matches, with
    // both ends NULL.
    const QString sql = u"Select MIN(TG014) 發票起,MAX(TG014) AS 發票迄   from COPTG LEFT JOIN COPMA ON "
                        u"MA001=TG004  WHERE TG016='7' AND TG023='Y' AND (TG014<>'') AND (TG021<>'') AND "
                        u"(TG017<>'9') AND (TG030<>'Y') AND TG021=CONVERT(CHAR(8),GETDATE(),112) "_s;
    if (!JustDoSQL(&qryUty, sql, QVariant(), 0, true))
        return;
    rgTG014->edA->setText(plat::trim(qryUty.fieldByName(u"發票起"_s).asString()));
    rgTG014->edB->setText(plat::trim(qryUty.fieldByName(u"發票迄"_s).asString()));
    qryUty.close();
}

void TfrmCOPPR82::btnPosPrintClick()
{
    // The command print writes to a printer as "直接列印" does: the same right.
    if (!OutputPower) {
        ShowMessage(u"無輸出權限."_s);
        return;
    }
    if (!DoBeforePrint())
        return;
    // The flag is set only if this form changed the action. When the caller had already chosen
    // POSPRINT, closeEvent leaves that choice alone.
    if (CallWork && CallWork->action.compare(u"POSPRINT"_s, Qt::CaseInsensitive) != 0) {
        CallWork->action = u"POSPRINT"_s;
        m_ownPosRoute = true;
    }
    DoPrint(ReportOutput::Printer);
}

void TfrmCOPPR82::DoPosPrint()
{
    QString left;
    try {
        PrepareEInvoicePrintFields(FFile1, FFile2, &qryMain, false, 100, left);
    } catch (const plat::Abort &) {
        return;
    }
    addResult(left);
    // All values below are read from the first row; the detail rows are not part of the receipt.
    qryMain.first();
    auto value = [this](const QString &xName) { return qryMain.fieldByName(xName).asString(); };
    QString caption = proof::CaptionNormal();
    // chkPrintAgain is used without a pointer test, so this method may run only on a form built
    // with m_receipt set.
    if (plat::strToIntDef(plat::trim(value(u"發票列印次數"_s)), 0) != 0 && !chkPrintAgain->isChecked()) {
        caption = proof::CaptionReprint();
        for (int i = 0; i < 3; ++i)
            plat::messages().beep();
        ShowMessage(u"此發票為補印，原發票必需收回撕掉!"_s);
    }
    proof::ReceiptRow row;
    row.period = value(u"發票年月"_s);
    row.number = value(u"發票號碼"_s);
    row.date = value(u"發票日期"_s);
    row.time = value(u"時間"_s);
    // Trimmed because ReceiptLines prints the number as it gets it, and a blank one has to count
    // as no buyer.
    row.buyer = plat::trim(value(u"買方統一編號"_s));
    row.random = value(u"隨機碼"_s);
    row.total = value(u"總計"_s);
    row.seller = value(u"賣方統一編號"_s);
    row.barcode = value(u"BARCODE"_s);
    row.leftQR = value(u"QRCODE"_s);
    row.rightQR = value(u"QRCODE2"_s);
    const QList<QByteArray> lines = proof::ReceiptLines(row, caption);
    // Filled before the file is written, so the lines can be looked at even when writing or
    // sending fails.
    mePosPrint->setPlainText(proof::ReceiptTexts(lines).join(u'\n'));
    try {
        // SendReceipt passes the bare file name, so the file has to be in the current directory
        // for the program to find it there.
        proof::WriteReceiptFile(QDir::current().filePath(u"POSPRINT.TXT"_s), proof::ReceiptFile(lines));
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        return;
    }
    const QString program
        = dm->DoGetCMSKB(u"_EINV_SENDDAT"_s, u"senddat"_s, u"C"_s, u" 電子發票列印 收據印表機傳送程式 "_s);
    const QString station
        = dm->DoGetCMSKB(u"_EINV_POS_STATION"_s, QString(), u"C"_s, u" 電子發票列印 收據印表機網路位址 "_s);
    // A failed send must not look printed.
    const QString error = proof::SendReceipt(program, station);
    if (!error.isEmpty())
        addResultError(program + u": "_s + error);
}

void TfrmCOPPR82::closeEvent(QCloseEvent *event)
{
    // The receipt route chosen here ends with the form.
    if (m_ownPosRoute && CallWork && CallWork->action.compare(u"POSPRINT"_s, Qt::CaseInsensitive) == 0)
        CallWork->action.clear();
    // Cleared even when the action was changed elsewhere in the meantime, so that a second close
    // does not touch a route set later.
    m_ownPosRoute = false;
    TfrmBaseReport::closeEvent(event);
}

QN_REGISTER_FORM(TfrmCOPPR82)

#include "moc_COPPR82.cpp"
