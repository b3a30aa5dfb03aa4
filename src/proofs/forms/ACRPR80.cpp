/*
 * Prints the e-invoice of one closing bill, or of a whole range of them, through the report
 * engine. DoPrepare builds the queries from the conditions on the form, opening the main query
 * triggers the detail query, and frReport1BeginDoc fills the layout before pages are made. When
 * Page1 is reported as printed, the print counts are raised in the database. A range print lists
 * the bill keys first and then feeds them one by one through the same path by way of edTA001C.
 */
#include "proofs/forms/ACRPR80.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "proofs/forms/ProofReport.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TfrmACRPR80::TfrmACRPR80(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"結帳單電子發票列印(ACRPR80)"_s);
    qryTemp.name = u"qryTemp"_s;
    SelectCOPTJ.name = u"SelectCOPTJ"_s;
    // Without a data module the form can still be built, but both queries stay without a
    // connection.
    if (dm) {
        qryTemp.connection = &dm->ADOConnection1;
        SelectCOPTJ.connection = &dm->ADOConnection1;
    }
    qryTemp.commandTimeout = 300;
    proof::AddDisplayFields(qryMain);
    buildControls();
}

TfrmACRPR80::~TfrmACRPR80() = default;

void TfrmACRPR80::buildControls()
{
    PageControl1->setTabText(PageControl1->indexOf(ts01), u"列印範圍選項"_s);
    btnExportPdf->hide();
    btnExportXlsx->hide();
    // Always format 1.
    cboReportType->SetItems(
        { u"(1).標準格式[證明聯與明細聯切開]"_s, u"(2).客製電子發票1"_s, u"(3).客製電子發票2"_s,
            u"(4).有買方統編格式[證明聯與明細聯不切開]"_s, u"(5).客製.不含明細.備註一二三"_s });
    cboReportType->setCurrentIndex(0);
    cboReportType->hide();
    if (QWidget *label = cboReportType->captionLabel())
        label->hide();

    auto *fields = new QFormLayout;
    edTA001C = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"結帳-單號"_s, u"edTA001C"_s);
    edTA001C->AMainTable = u"ACRTA"_s;
    edTA001C->AItem = u"W81"_s;
    edTA001C->SetARequired(true);
    cboKind = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), u"列印方式:"_s, u"cboKind"_s);
    cboKind->SetItems({ u"1.印證明聯與明細"_s, u"2.只印證明聯"_s, u"3.只印明細"_s });
    cboKind->setCurrentIndex(0);
    conditionLayout()->addLayout(fields);

    const proof::RangePrint rangePrint
        = proof::AddRangePrint(ts01, conditionLayout(), u"rgTA015"_s, u"COPTG"_s, u"003"_s);
    chkRangePrint = rangePrint.check;
    grpRange = rangePrint.group;
    rgTA015 = rangePrint.range;
    BitBtn2 = rangePrint.printAll;
    BitBtn1 = rangePrint.print;
    chkXP = new TztCheckBox(u"XP模式"_s, ts01);
    chkXP->setObjectName(u"chkXP"_s);
    chkTA257 = new TztCheckBox(u"可重印"_s, ts01);
    chkTA257->setObjectName(u"chkTA257"_s);
    conditionLayout()->addWidget(chkXP);
    conditionLayout()->addWidget(chkTA257);
    tsSystem = new QWidget(PageControl1);
    PageControl1->insertTab(1, tsSystem, u"系統選項"_s);

    connect(chkRangePrint, &QCheckBox::clicked, this, [this] { chkRangePrintClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

QString TfrmACRPR80::NoRowsHint() const
{
    // Bills already marked as printed are filtered out until the box is ticked, so the hint is
    // given only while it is not. The pointer test covers a call before buildControls has run.
    return chkTA257 && !chkTA257->isChecked() ? proof::ReprintHint() : QString();
}

bool TfrmACRPR80::Init()
{
    FFile1 = JoinPath(Glb->MyDataPath, u"QRCode1.BMP"_s);
    FFile2 = JoinPath(Glb->MyDataPath, u"QRCode2.BMP"_s);
    FDefaultPrinter = u"電子發票機"_s;
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = PRID;
    FPrintType = 0;
    chkPrinterDialog->setChecked(false);
    chkEndlessHeight->setChecked(true);
    return true;
}

bool TfrmACRPR80::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // SQLSelect is shared by the three lookups, so each PrepareSQL has to follow its own
    // GetOpenWin directly. The main query comes last because SQLWhere is read for it below.
    if (!GetOpenWin(ReportID, u"V10"_s) || !PrepareSQL(&qryDetail, SQLSelect))
        return false;
    if (!GetOpenWin(ReportID, u"V11"_s) || !PrepareSQL(&SelectCOPTJ, SQLSelect))
        return false;
    // The listing state FPrintType 1 wins over the open tab: with 1 the item is V03 even while
    // tsSystem is in front.
    QString item = u"V02"_s;
    if (FPrintType == 1)
        item = u"V03"_s;
    else if (PageControl1->currentWidget() == tsSystem)
        item = u"V04"_s;
    if (!GetOpenWin(ReportID, item) || !PrepareSQL(&qryMain, SQLSelect))
        return false;
    QString where = SQLWhere;
    edTA001C->AddWhere(where, u"TA001+'-'+TA002"_s, u"="_s);
    rgTA015->AddWhere(where, u"TA015"_s, u" AND "_s);
    // The condition is removed by its text, so the stored SQL has to spell it exactly this way;
    // otherwise ticking the box changes nothing.
    if (chkTA257->isChecked())
        where = ReplaceAll(where, u"AND (TA257<>'Y')"_s, QString(), true);
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

void TfrmACRPR80::qryMainAfterOpen()
{
    TfrmBaseReport::qryMainAfterOpen();
    DoDetail();
}

void TfrmACRPR80::DoDetail()
{
    // Nothing is run without a main row to take the key from, or before DoPrepare has given the
    // detail query its SQL.
    if (qryMain.isEmpty() || plat::trim(qryDetail.sqlText()).isEmpty())
        return;
    const QString type = qryMain.fieldByName(u"TA001"_s).asString();
    const QString number = qryMain.fieldByName(u"TA002"_s).asString();
    // The values are matched by position, and the detail SQL takes the pair twice, in this order.
    RunSQL(&qryDetail, QVariantList { type, number, type, number }, 0, false);
}

bool TfrmACRPR80::LoadAllData(QStringList &xList)
{
    // The keys have the form TA001-TA002, the same expression edTA001C is compared with in
    // DoPrepare, so an entry of the list can be put straight into that field.
    return proof::LoadEntries(
        *this, qryMain, [this] { return DoPrepare(); },
        [this] {
            QString key = plat::trim(qryMain.fieldByName(u"TA001"_s).asString());
            key += u'-';
            key += plat::trim(qryMain.fieldByName(u"TA002"_s).asString());
            return key;
        },
        xList);
}

void TfrmACRPR80::BitBtn2Click()
{
    // A bill number left in the field would narrow the listing to that one bill.
    edTA001C->clear();
    proof::PrintEach(
        FPrintType, [this](QStringList &xList) { return LoadAllData(xList); },
        [this](const QString &xEntry) { edTA001C->setText(xEntry); }, [this] { btnPrintClick(); });
}

void TfrmACRPR80::chkRangePrintClick()
{
    edTA001C->clear();
    const bool range = chkRangePrint->isChecked();
    PreviewPrint = !range;
    proof::SwitchRange(range, edTA001C, rgTA015, grpRange);
}

void TfrmACRPR80::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    QString left;
    // This has to come before LoadQRPictures, which reads the same two picture files.
    PrepareEInvoicePrintFields(FFile1, FFile2, &qryMain, false, 100, left, proof::PrintsCodes(frReport1));
    addResult(left);
    // A blank or non-numeric count is taken as 0 and gets the normal caption.
    const int count = plat::strToIntDef(plat::trim(qryMain.fieldByName(u"發票列印次數"_s).asString()), 0);
    if (count != 0)
        proof::SetCaption(frReport1, proof::CaptionReprint(), 12);
    else
        proof::SetCaption(frReport1, proof::CaptionNormal(), 14);
    proof::LoadQRPictures(frReport1, FFile1, FFile2);
    proof::SetPageHeights(frReport1, qryMain.recordCount(), false);
    proof::SetPrintMode(frReport1, cboKind->currentIndex(), false);
}

void TfrmACRPR80::DoUpdatePrintCount(plat::report::ReportPage *xPage)
{
    // Only Page1 counts, so a print that also has other pages does not raise the count for them. A
    // layout whose page has another name is not counted at all.
    if (xPage && xPage->name == u"Page1"_s)
        PrintCount();
}

void TfrmACRPR80::PrintCount()
{
    // CutToken also shortens key: "610-20240001" gives type "610" and leaves "20240001" in key.
    // The cut therefore has to be done before the parameters are listed.
    QString key = qryMain.fieldByName(u"單號"_s).asString();
    const QString type = CutToken(key, u"-"_s);
    // The count runs from 1 to 9 and starts again at 1: 0 becomes 1, 8 becomes 9, 9 becomes 1. It
    // does not fall back to 0, so a counted bill stays distinguishable from one never printed.
    proof::CountPrint(*this, qryTemp,
        u" UPDATE ACRTA SET TA257='Y',TA037=((TA037 % 9 )+1) WHERE TA001=:TA001 AND TA002=:TA002 "_s,
        { type, key });
    proof::CountPrint(*this, qryTemp,
        u" UPDATE COPTG SET TG257='Y' ,TG041=((TG041 % 9 )+1) WHERE TG014=:TAXNO AND TG021=:DATE1 "_s,
        { qryMain.fieldByName(u"發票號碼F"_s).asString(), qryMain.fieldByName(u"發票日期F"_s).asString() });
}

QN_REGISTER_FORM(TfrmACRPR80)

#include "moc_ACRPR80.cpp"
