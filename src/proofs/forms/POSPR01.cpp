/*
 * Prints the e-invoice of a cashier bill from POSTA. DoPrepare turns the page's conditions into
 * the query, qryMainAfterOpen checks the opened row and may close the query to refuse the print,
 * frReport1BeginDoc adapts the layout to that row, and DoUpdatePrintCount marks the bill by the
 * page it is given. A range print first collects invoice numbers with FPrintType at 1 and then
 * prints them one by one through the hidden edTAXNO. The list positions of cboReportType and
 * cboKind steer most of these steps, so their items must keep their order.
 */
#include "proofs/forms/POSPR01.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "proofs/forms/ProofReport.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TfrmPOSPR01::TfrmPOSPR01(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"收銀電子發票列印(POSPR01)"_s);
    qryTemp.name = u"qryTemp"_s;
    if (dm)
        qryTemp.connection = &dm->ADOConnection1;
    qryTemp.commandTimeout = 300;
    // Called once: a second call would wrap the calculation handler around itself again.
    proof::AddDisplayFields(qryMain);
    buildControls();
}

TfrmPOSPR01::~TfrmPOSPR01() = default;

void TfrmPOSPR01::buildControls()
{
    PageControl1->setTabText(PageControl1->indexOf(ts01), u"列印範圍選項"_s);
    btnExportPdf->hide();
    btnExportXlsx->hide();
    // The code works by item index: index 3 is the proof with details on one page, and index 0 is
    // the fallback for a bill with a zero total.
    cboReportType->SetItems(
        { u"(1).標準格式[證明聯與明細聯切開]"_s, u"(2).客製電子發票1"_s, u"(3).客製電子發票2"_s,
            u"(4).有買方統編格式[證明聯與明細聯不切開]"_s, u"(5).客製.不含明細.備註一二三"_s });
    cboReportType->setCurrentIndex(0);

    auto *fields = new QFormLayout;
    edPOSNO = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"收銀-單號"_s, u"edPOSNO"_s);
    edPOSNO->AMainTable = u"POSTA"_s;
    edPOSNO->AItem = u"W05"_s;
    edPOSNO->SetARequired(true);
    edPOSNO->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPOSNOAOpenWinClick(); };
    cboKind = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), u"列印方式:"_s, u"cboKind"_s);
    // The items follow the order of proof::PrintMode, because the index is compared with it and
    // handed to proof::SetPrintMode.
    cboKind->SetItems({ u"1.印證明聯與明細"_s, u"2.只印證明聯"_s, u"3.只印明細"_s });
    cboKind->setCurrentIndex(0);
    edTAXNO = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"發票號碼"_s, u"edTAXNO"_s);
    // Kept out of sight because BitBtn2Click fills it for each number of the range; DoPrepare
    // reads it as a condition like any other edit.
    edTAXNO->hide();
    edTAXNO->captionLabel()->hide();
    conditionLayout()->addLayout(fields);

    const proof::RangePrint rangePrint
        = proof::AddRangePrint(ts01, conditionLayout(), u"rgTAXNO"_s, u"POSTA"_s, u"W07"_s);
    chkRangePrint = rangePrint.check;
    grpRange = rangePrint.group;
    rgTAXNO = rangePrint.range;
    BitBtn2 = rangePrint.printAll;
    BitBtn1 = rangePrint.print;

    chkBuyerID = new TztCheckBox(u"有買方統編(列印方式只能1.印證明聯與明細，報表格式4)"_s, ts01);
    chkBuyerID->setObjectName(u"chkBuyerID"_s);
    chkTG257 = new TztCheckBox(u"可重印"_s, ts01);
    chkTG257->setObjectName(u"chkTG257"_s);
    chkXP = new TztCheckBox(u"XP模式"_s, ts01);
    chkXP->setObjectName(u"chkXP"_s);
    for (QWidget *widget : std::initializer_list<QWidget *> { chkBuyerID, chkTG257, chkXP })
        conditionLayout()->addWidget(widget);

    tsAdvanced = new QWidget(PageControl1);
    auto *advanced = new QVBoxLayout(tsAdvanced);
    chkPrintAgain = new TztCheckBox(u"重印不要補印字樣"_s, tsAdvanced);
    chkPrintAgain->setObjectName(u"chkPrintAgain"_s);
    advanced->addWidget(chkPrintAgain);
    advanced->addStretch();
    PageControl1->insertTab(1, tsAdvanced, u"進階選項"_s);

    connect(chkRangePrint, &QCheckBox::clicked, this, [this] { chkRangePrintClick(); });
    connect(chkBuyerID, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    connect(chkXP, &QCheckBox::clicked, this, [this] { chkBuyerIDClick(); });
    connect(chkTG257, &QCheckBox::clicked, this, [this] { chkTG257Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

bool TfrmPOSPR01::detailsOnly() const
{
    // This is read from the combo at the time of the call, so a change of cboKind in
    // qryMainAfterOpen already counts for the checks and steps that follow it.
    return cboKind->currentIndex() == proof::DetailOnly;
}

QString TfrmPOSPR01::ReprintUsers()
{
    return dm->DoGetCMSKB(u"_EINV_REPRINT_USERS"_s, u"ADMIN,DORV,"_s, u"C"_s,
        u" 電子發票列印 前台可補印發票的使用者(逗號分隔) "_s);
}

QString TfrmPOSPR01::NoRowsHint() const
{
    // With reprints allowed, no printed bill is left out and the hint would mislead. The null test
    // covers a call made before buildControls has created the box.
    return chkTG257 && !chkTG257->isChecked() ? proof::ReprintHint() : QString();
}

bool TfrmPOSPR01::Init()
{
    FFile1 = JoinPath(Glb->MyDataPath, u"QRCode1.BMP"_s);
    FFile2 = JoinPath(Glb->MyDataPath, u"QRCode2.BMP"_s);
    // A printer name that is already set wins; the site parameter is read only when there is none.
    if (FDefaultPrinter.isEmpty())
        FDefaultPrinter
            = dm->DoGetCMSKB(u"_EINV_PRINTER"_s, u"電子發票機"_s, u"C"_s, u" 電子發票列印 預設印表機名稱 "_s);
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = PRID;
    FPrintType = 0;
    chkPrinterDialog->setChecked(false);
    // The picture mode is the site's choice (_QRCODE_XPMODE); no operating-system version forces it here.
    if (dm->DoGetCMSKB(u"_QRCODE_XPMODE"_s, u"N"_s, u"C"_s, u" 電子發票列印 Y:圖片模式 N:報表元件 "_s)
        == u"Y"_s)
        chkXP->setChecked(true);
    chkEndlessHeight->setChecked(true);
    return true;
}

// Builds the selection for two uses: V03 with the number range while FPrintType is 1, otherwise
// V02 for a single bill or a single invoice. The WHERE text is finished in a local copy before it
// replaces the mark in the query, so SQLWhere itself stays unchanged.
bool TfrmPOSPR01::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // Every format, the fifth too, reads the query of formats 1 to 4.
    if (!GetOpenWin(u"POSPR01"_s, FPrintType == 1 ? u"V03"_s : u"V02"_s) || !PrepareSQL(&qryMain, SQLSelect))
        return false;
    QString where = SQLWhere;
    // The bill is entered as one text, store and number joined by a hyphen, so "01-0005" is
    // compared with STORENO '01' and POSNO '0005' joined the same way. In range mode the edit is
    // empty and is not used.
    if (!chkRangePrint->isChecked())
        edPOSNO->AddWhere(where, u"POSTA.STORENO+'-'+POSTA.POSNO"_s, u"="_s);
    if (FPrintType == 1)
        rgTAXNO->AddWhere(where, u"TAXNO"_s, u" AND "_s);
    else
        edTAXNO->AddWhere(where, u"TAXNO"_s, u"="_s);
    // A proof needs an invoice number, and a NULL number fails this test as well as an empty one.
    // Details can be printed for a bill without an invoice.
    if (!detailsOnly())
        where += u"  AND (TAXNO<>'') "_s;
    // PrintCountNoCheck sets TG257 to 'Y', which is what keeps printed bills out of the selection.
    // Allowing reprints takes that condition out again by its text, so the spelling here must
    // match the one in SQLWhere.
    if (chkTG257->isChecked())
        where = ReplaceAll(where, u"AND (TG257<>'Y')"_s, QString(), true);
    if (!detailsOnly())
        where += u" AND (TG252<>'1') "_s;
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

void TfrmPOSPR01::qryMainAfterOpen()
{
    TfrmBaseReport::qryMainAfterOpen();
    // The range list holds invoice numbers only.
    if (qryMain.isEmpty() || FPrintType == 1)
        return;
    // A blank or unreadable total counts as 0. The bill is then switched to details only, and
    // because cboKind is changed before the checks below, they let it pass. LoadFmt follows the
    // change of format so that the layout matches the new index.
    const double total = plat::strToFloatDef(plat::trim(qryMain.fieldByName(u"總計"_s).asString()), 0);
    if (total == 0 && !detailsOnly()) {
        cboReportType->setCurrentIndex(0);
        LoadFmt();
        cboKind->setCurrentIndex(proof::DetailOnly);
    }
    const QString customer = Glb->CustomID;
    const int count = plat::strToIntDef(plat::trim(qryMain.fieldByName(u"發票列印次數"_s).asString()), 0);
    // Commas around both the list and the user make whole names match: in ",ADMIN,DORV," the user
    // DORV is found but DO is not. The last name in the list needs its trailing comma for this, as
    // the default value has.
    if ((customer == u"OXAR"_s || customer == u"PLV"_s)
        && !QString(u","_s + ReprintUsers()).contains(QString(u","_s + FUserID + u","_s)) && count > 0
        && !PosSet.isBackOffice && !detailsOnly()) {
        ShowMessage(u"前台不能補印發票!"_s);
        qryMain.close();
        return;
    }
    // TG254 filled with CONO blank refuses the proof; a buyer's number in CONO lifts the refusal,
    // and a details-only print is not affected.
    if (!detailsOnly() && !plat::trim(qryMain.fieldByName(u"TG254"_s).asString()).isEmpty()
        && plat::trim(qryMain.fieldByName(u"CONO"_s).asString()).isEmpty()) {
        ShowMessage(u"有載具且未打統編時不能列印發票證明聯!"_s);
        qryMain.close();
    }
}

void TfrmPOSPR01::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    // The invoice codes belong to the proof, so a details-only print skips them. PrintsCodes tells
    // the call whether the loaded layout shows any code at all.
    if (!detailsOnly()) {
        QString left;
        PrepareEInvoicePrintFields(FFile1, FFile2, &qryMain, false, 100, left, proof::PrintsCodes(frReport1));
        addResult(left);
    }
    const int count = plat::strToIntDef(plat::trim(qryMain.fieldByName(u"發票列印次數"_s).asString()), 0);
    // A blank count is read as 0, a first print. Ticking chkPrintAgain suppresses the reprint
    // caption and, with it, the beeps and the message.
    if (count == 0 || chkPrintAgain->isChecked()) {
        proof::SetCaption(frReport1, proof::CaptionNormal(), 14);
    } else {
        proof::SetCaption(frReport1, proof::CaptionReprint(), 12);
        if (!detailsOnly()) {
            for (int i = 0; i < 3; ++i)
                plat::messages().beep();
            ShowMessage(u"此發票為補印，原發票(第一張)必需一起給買方才能兌獎!"_s);
        }
    }
    proof::SetLogo(frReport1, Glb->FR_Path, qryMain.fieldByName(u"賣方統一編號"_s).asString());
    proof::SetQRMode(frReport1, chkXP->isChecked(), FFile1, FFile2);
    const int rows = qryMain.recordCount();
    const bool proofWithDetails = cboReportType->currentIndex() == 3;
    // One call sizes one page, so a proof with details needs two. With 5 rows the first call makes
    // the proof page 220 mm high and the second makes the detail page 130 mm; the other formats
    // get only the latter.
    proof::SetPageHeights(frReport1, rows, proofWithDetails);
    if (proofWithDetails)
        proof::SetPageHeights(frReport1, rows, false);
    proof::SetPrintMode(frReport1, cboKind->currentIndex(), proofWithDetails);
}

// The proof page counts as a print of the invoice. The detail page counts only for a zero amount
// with isPrintZeroTax on, since such a bill is printed without a proof. A blank amount is read as
// -1 and so does not count. PrintCountNoCheck is called there because PrintCount does nothing in
// details-only mode.
void TfrmPOSPR01::DoUpdatePrintCount(plat::report::ReportPage *xPage)
{
    if (!xPage)
        return;
    if (xPage->name == u"Page1"_s)
        PrintCount();
    else if (xPage->name == u"Page2"_s && Glb->isPrintZeroTax
        && int(plat::strToFloatDef(plat::trim(qryMain.fieldByName(u"發票金額"_s).asString()), -1)) == 0)
        PrintCountNoCheck();
}

void TfrmPOSPR01::PrintCount()
{
    if (!detailsOnly())
        PrintCountNoCheck();
}

void TfrmPOSPR01::PrintCountNoCheck()
{
    QString key = qryMain.fieldByName(u"單號"_s).asString();
    // CutToken takes the store off the front of key and leaves the number behind, so "01-0005"
    // gives '01' and '0005'. It must run before the two are put into the parameter list.
    const QString store = CutToken(key, u"-"_s);
    // The count runs from 1 to 9 and starts over: 0 becomes 1, 8 becomes 9, and 9 becomes 1. A
    // counted bill therefore does not return to 0, which would make it look unprinted.
    proof::CountPrint(*this, qryTemp,
        u" UPDATE POSTA SET TG257='Y' ,TG041=((TG041 % 9 )+1) WHERE STORENO=:TG001 AND POSNO=:TG002 "_s,
        { store, key });
}

bool TfrmPOSPR01::LoadAllData(QStringList &xList)
{
    return proof::LoadEntries(
        *this, qryMain, [this] { return DoPrepare(); },
        [this] { return qryMain.fieldByName(u"發票號碼F"_s).asString(); }, xList);
}

void TfrmPOSPR01::BitBtn2Click()
{
    // The bill number is cleared so that it cannot narrow the prints of the range. FPrintType goes
    // in by reference: DoPrepare sees 1 while the list is read and 0 during the prints.
    edPOSNO->clear();
    edTAXNO->clear();
    proof::PrintEach(
        FPrintType, [this](QStringList &xList) { return LoadAllData(xList); },
        [this](const QString &xEntry) { edTAXNO->setText(xEntry); }, [this] { btnPrintClick(); });
}

void TfrmPOSPR01::chkRangePrintClick()
{
    // An invoice number left over from a range would otherwise restrict the next single print.
    edTAXNO->clear();
    const bool range = chkRangePrint->isChecked();
    // In range mode only the group's own button may start the print, because it is the one that
    // walks the list.
    btnPrint->setEnabled(!range);
    btnPreview->setEnabled(!range);
    if (range)
        edPOSNO->clear();
    proof::SwitchRange(range, edPOSNO, rgTAXNO, grpRange);
}

void TfrmPOSPR01::chkBuyerIDClick()
{
    const bool locked = chkBuyerID->isChecked();
    // The lock forces format index 3 with proof and details. Unticking frees both combos but
    // leaves these choices in place.
    if (locked) {
        cboReportType->setCurrentIndex(3);
        cboKind->setCurrentIndex(proof::ProofAndDetail);
    }
    cboReportType->setEnabled(!locked);
    cboKind->setEnabled(!locked);
}

void TfrmPOSPR01::chkTG257Click()
{
    edPOSNO->AItem = chkTG257->isChecked() ? u"W08"_s : u"W05"_s;
}

void TfrmPOSPR01::edPOSNOAOpenWinClick()
{
    // Brings the lookup item in line with the reprint box before the window opens.
    chkTG257Click();
    const QVariant chosen = F2OpenWin(u"POSTA"_s, edPOSNO->AItem, QVariant(), QString(), false);
    const QVariantList rows = chosen.toList();
    // The answer is a list of rows, each a list of columns; the bill number is the first column of
    // the first row. An empty answer leaves the edit as it was.
    if (!rows.isEmpty() && !rows.first().toList().isEmpty())
        edPOSNO->setText(rows.first().toList().first().toString());
}

QN_REGISTER_FORM(TfrmPOSPR01)

#include "moc_POSPR01.cpp"
