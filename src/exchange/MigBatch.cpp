#include "exchange/MigBatch.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/DateKinds.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Restores the normal cursor however the writing ends.
struct WaitCursor {
    WaitCursor() { CursorWait(); }
    ~WaitCursor() { CursorDefault(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString storedDate(const QString &display)
{
    const QString text = plat::trim(display);
    return text.isEmpty() ? QString() : plat::trim(DisplayToYmd(text));
}

} // namespace

TfrmMigBatch::TfrmMigBatch(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    for (TADOQuery *query :
        { &InsertTAXWC, &InsertTAXWD, &DeleteTAXWC, &DeleteTAXWD, &UpdateTAXWC, &qryTAXWC, &qryTAXWD })
        query->connection = &BatchConnect;
    qryTAXWC.name = u"qryTAXWC"_s;
    qryTAXWD.name = u"qryTAXWD"_s;

    edPathXML = new TZTBtnEdit(ts01);
    edPathXML->setObjectName(u"edPathXML"_s);
    edPathXML->SetCaption(u"匯出XML路徑"_s);
    edPathXML->setToolTip(u"[F2]開啟檔案"_s);
    edPathXML->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edPathXMLAOpenWinClick(); };
    btnReload = new TztCheckBox(u"已上傳重新產生"_s, ts01);
    btnReload->setObjectName(u"btnReload"_s);
    chkUPDATE = new TztCheckBox(ts01);
    chkUPDATE->setObjectName(u"chkUPDATE"_s);
    chkUPDATE->setChecked(true);
    Memo2 = new QPlainTextEdit(ts01);
    Memo2->setObjectName(u"Memo2"_s);
    Memo2->setReadOnly(true);
    for (QWidget *widget : std::initializer_list<QWidget *> { edPathXML, btnReload, chkUPDATE, Memo2 })
        conditionLayout()->addWidget(widget);
    connect(btnReload, &QCheckBox::toggled, this, [this] { btnReloadClick(); });

    TabSheet1 = new QWidget(PageControl1);
    auto *page = new QVBoxLayout(TabSheet1);
    edWC067 = new TZTBtnEdit(TabSheet1);
    edWC067->setObjectName(u"edWC067"_s);
    edWC067->SetCaption(u"批次號"_s);
    edWC067->SetRequired(true);
    edWC067->AMainTable = u"TAXWC"_s;
    edWC067->AItem = u"W02"_s;
    edWC067->Tag = 1; // not a condition of the run
    btnGene = new QPushButton(u"由暫存產生XML"_s, TabSheet1);
    page->addWidget(edWC067);
    page->addWidget(btnGene);
    page->addStretch();
    PageControl1->addTab(TabSheet1, u"測試區"_s);
    connect(btnGene, &QPushButton::clicked, this, [this] { btnGeneClick(); });
}

TfrmMigBatch::~TfrmMigBatch() = default;

bool TfrmMigBatch::Init()
{
    CheckPower = true;
    if (!TfrmBatch::Init())
        return false;
    edPathXML->setText(dm->DoGetCMSKB(XmlPathKey(), XmlPathDefault(), u"C"_s, XmlPathDescription()));
    btnJob->setVisible(true);
    btnScheduleJob->setVisible(true);
    btnReloadClick();
    return true;
}

// ----- handlers

void TfrmMigBatch::edPathXMLAOpenWinClick()
{
    QString folder;
    if (plat::messages().interactive())
        folder = QFileDialog::getExistingDirectory(this, edPathXML->GetCaption(), QString());
    else if (!plat::messages().input(edPathXML->GetCaption(), u"資料夾"_s, folder))
        return;
    if (folder.isEmpty())
        return;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    edPathXML->setText(folder);
}

void TfrmMigBatch::btnReloadClick()
{
    if (FDateRange)
        FDateRange->SetARequired(!btnReload->isChecked());
}

void TfrmMigBatch::btnGeneClick()
{
    const QString batch = plat::trim(edWC067->text());
    if (batch.isEmpty()) {
        ShowMessage(ZtRequiredText(edWC067->GetCaption()));
        return;
    }
    PageControl1->setCurrentWidget(tsResult);
    FCommits = FRollBacks = 0;
    try {
        DoGeneXML(batch);
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
    }
}

// ----- the run

bool TfrmMigBatch::checkConditions()
{
    const QString date1 = FDateRange ? storedDate(FDateRange->edA->text()) : QString();
    const QString date2 = FDateRange ? storedDate(FDateRange->edB->text()) : QString();
    const bool dates = !date1.isEmpty() && !date2.isEmpty();
    if (btnReload->isChecked()) {
        const bool list = FNumberList && !FNumberList->Values().isEmpty();
        const bool range = FNumberRange && !plat::trim(FNumberRange->edA->text()).isEmpty()
            && !plat::trim(FNumberRange->edB->text()).isEmpty();
        if (!dates && !list && !range) {
            ShowMessage(FDateOrNumberMessage);
            return false;
        }
    } else if (!dates) {
        ShowMessage(FDateEmptyMessage);
        return false;
    }
    return true;
}

QString TfrmMigBatch::outputFolder() const
{
    return plat::paths::toLocal(plat::trim(edPathXML->text()));
}

void TfrmMigBatch::FreeBatch()
{
    TfrmBatch::FreeBatch();
    if (!checkConditions())
        return;
    QDir().mkpath(outputFolder());
    FBatchNo = FStartTime.toString(u"yyyyMMddHHmmss"_s) + u'_' + FUserID;
    addResult(u"批次號:"_s + FBatchNo);
    RunSQL(&qryMain, FqryTemp, 0, true);
    if (!qryMain.isEmpty())
        DoOneBatch();
}

void TfrmMigBatch::DoOneBatch()
{
    for (qryMain.first(); !qryMain.eof(); qryMain.next())
        if (!processDocument())
            break;
}

// One document in one transaction; false stops the run.
bool TfrmMigBatch::processDocument()
{
    QString wc001, wc003, tempFile, finalFile, shownFile;
    Written written = Written::None;
    BatchConnect.beginTrans();
    try {
        CurrentKey(wc001, wc003);
        if (StageDocument()) {
            if (chkUPDATE->isChecked())
                MarkSources();
            written = writeTemp(wc001, wc003, tempFile, finalFile, shownFile);
        }
        if (written == Written::Failed || written == Written::Refused) {
            BatchConnect.rollbackTrans();
            return written == Written::Refused;
        }
        BatchConnect.commitTrans();
    } catch (const std::exception &e) {
        if (BatchConnect.inTransaction())
            BatchConnect.rollbackTrans();
        if (!tempFile.isEmpty())
            QFile::remove(tempFile);
        return DocumentFailed(e);
    }
    return written != Written::Staged || placeFile(tempFile, finalFile, shownFile);
}

TfrmMigBatch::Written TfrmMigBatch::writeTemp(const QString &xWC001, const QString &xWC003, QString &xTempFile,
    QString &xFinalFile, QString &xShownFile)
{
    JustDoSQL(&qryTAXWD, ReadBackSQL(), QVariantList { FBatchNo, xWC001, xWC003 }, 0, true);
    if (qryTAXWD.isEmpty()) {
        qryTAXWD.close();
        return Written::None;
    }
    const QString name = MigFileName(MessageType(), xWC001, xWC003);
    xShownFile = JoinPath(plat::trim(edPathXML->text()), name);
    MigDocument doc(u"Invoice"_s, MessageType(), MigVersion(MessageType()));
    qryTAXWD.first();
    BuildXml(qryTAXWD, doc);
    qryTAXWD.close();
    if (!doc.isValid()) {
        addResult(u"XXX-無法產生XML檔(含XML不允許的字元,欄位:"_s + doc.refusedElement() + u"):"_s + xShownFile);
        return Written::Refused;
    }
    const QString folder = outputFolder();
    xFinalFile = QDir(folder).filePath(name);
    QString error;
    bool saved = MigFolderWritable(folder) && WriteMigTemp(folder, name, doc.bytes(), xTempFile, error);
    if (saved) {
        try {
            dm->clearXMLNS(xTempFile);
        } catch (const std::exception &) {
            saved = false;
        }
    }
    if (!saved) {
        if (!xTempFile.isEmpty())
            QFile::remove(xTempFile);
        xTempFile.clear();
        addResult(u"XXX-無法儲存XML檔"_s + xShownFile);
        return Written::Failed;
    }
    return Written::Staged;
}

bool TfrmMigBatch::placeFile(const QString &xTempFile, const QString &xFinalFile, const QString &xShownFile)
{
    QString error;
    if (PlaceMigFile(xTempFile, xFinalFile, error)) {
        ++FCommits;
        return true;
    }
    QFile::remove(xTempFile);
    addResult(u"XXX-無法儲存XML檔"_s + xShownFile + u" ("_s + error + u") 已暫存,請以[由暫存產生XML]重新產生,批次號:"_s
        + FBatchNo);
    return false;
}

void TfrmMigBatch::DoGeneXML(const QString &xBatchNo)
{
    FBatchNo = xBatchNo;
    JustDoSQL(&qryTAXWC,
        u" SELECT DISTINCT WC001,WC003  FROM TAXWC  WHERE WC002='"_s + MessageType()
            + u"' AND WC067=:WC067 AND WC090='1' ORDER BY WC001,WC003 "_s,
        QVariantList { xBatchNo }, 0, true);
    if (!qryTAXWC.isEmpty())
        DoXML();
    qryTAXWC.close();
}

void TfrmMigBatch::DoXML()
{
    WaitCursor cursor;
    QDir().mkpath(outputFolder());
    for (qryTAXWC.first(); !qryTAXWC.eof(); qryTAXWC.next()) {
        QString tempFile, finalFile, shownFile;
        const Written written = writeTemp(
            qryTAXWC.fieldByName(u"WC001"_s).asString(), qryTAXWC.fieldByName(u"WC003"_s).asString(), tempFile,
            finalFile, shownFile);
        if (written == Written::Failed)
            return;
        if (written == Written::Staged && !placeFile(tempFile, finalFile, shownFile))
            return;
    }
}

// ----- services of the jobs

void TfrmMigBatch::CreateInvoiceConditions(
    TZTRange *&sp01, TZTMultiSelect *&sp02, TZTMultiSelect *&sp03, TZTRange *&sp04)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(u"sp01"_s);
    sp01->SetCaption(u"選擇發票日期"_s);
    sp01->AValueType = vt_Date;
    sp02 = new TZTMultiSelect(ts01);
    sp02->setObjectName(u"sp02"_s);
    sp02->SetCaption(u"選擇銷貨單別"_s);
    sp02->AMainTable = u"CMSMQ"_s;
    sp02->AItem = u"W02"_s;
    sp02->AOpenWinParams = u"23"_s;
    sp03 = new TZTMultiSelect(ts01);
    sp03->setObjectName(u"sp03"_s);
    sp03->SetCaption(u"選擇發票號碼"_s);
    sp03->AMainTable = u"COPTG"_s;
    sp03->AItem = u"W84"_s;
    sp03->AOpenWinParams = u"'3'"_s;
    sp04 = new TZTRange(ts01);
    sp04->setObjectName(u"sp04"_s);
    sp04->SetCaption(u"選擇發票號碼"_s);
    sp04->AMainTable = u"COPTG"_s;
    sp04->AItem = u"W84"_s;
    int at = 0;
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, sp02, sp03, sp04 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = sp01;
    FNumberList = sp03;
    FNumberRange = sp04;
    FDateEmptyMessage = u"發票日期不可空白!!"_s;
    FDateOrNumberMessage = u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s;
}

void TfrmMigBatch::PrepareStaging()
{
    PrepareSQL(&InsertTAXWC, GetTaxwcInsertSQL(u"TAXWC"_s, u"INSERT"_s));
    PrepareSQL(&InsertTAXWD, GetTaxwcInsertSQL(u"TAXWD"_s, u"INSERT"_s));
    PrepareSQL(&DeleteTAXWC, TaxwcDeleteSQL());
    PrepareSQL(&DeleteTAXWD, TaxwdDeleteSQL());
    PrepareSQL(&UpdateTAXWC, TaxwcTotalsSQL());
}

void TfrmMigBatch::DeleteStaged(const QString &xWC001, const QString &xWC002, const QString &xWC003)
{
    const QVariantList key { xWC001, xWC002, xWC003, u"1"_s };
    RunSQL(&DeleteTAXWC, key, 0, true);
    RunSQL(&DeleteTAXWD, key, 0, true);
}

void TfrmMigBatch::InsertHeader(const QVariantList &xValues)
{
    FInsertTAXWC = xValues;
    RunSQL(&InsertTAXWC, FInsertTAXWC, 0, true);
}

void TfrmMigBatch::InsertLine(const QVariantList &xValues)
{
    FInsertTAXWD = xValues;
    RunSQL(&InsertTAXWD, FInsertTAXWD, 0, true);
}

void TfrmMigBatch::UpdateTotals(const QString &xWC001, const QString &xWC003, double xWC060, double xWC061,
    double xWC062, double xWC063, double xWC034, double xWC064)
{
    RunSQL(&UpdateTAXWC,
        QVariantList { xWC060, xWC061, xWC062, xWC063, xWC034, xWC064, xWC001, MessageType(), xWC003, u"1"_s }, 0,
        true);
}

bool TfrmMigBatch::CheckInvoiceSlips(TDataSet &xSource, QString &xMsg)
{
    xSource.first();
    const QString key1 = Str(xSource, u"TG001"_s), key2 = Str(xSource, u"TG002"_s);
    const QString number = Str(xSource, u"TG014"_s), period = Str(xSource, u"TG038"_s);
    const QString buyer = Str(xSource, u"TG015"_s);
    if (dm->CheckEINV0401(u"COPTG"_s, period, key1, key2, number, xMsg))
        return true;
    // The number stands on other slips too: they are this invoice's own when
    // they are among its source slips with the same buyer.
    QSet<QString> own;
    for (xSource.first(); !xSource.eof(); xSource.next())
        if (Str(xSource, u"TG015"_s) == buyer)
            own.insert(Str(xSource, u"TG001"_s) + u'-' + Str(xSource, u"TG002"_s));
    xSource.first();
    JustDoSQL(&qryTemp, u" SELECT TG001,TG002 FROM COPTG WHERE (TG263<>'Y') AND TG038=:YM AND TG014=:TG014 "_s,
        QVariantList { period, number }, 0, true);
    QString other;
    for (qryTemp.first(); !qryTemp.eof() && other.isEmpty(); qryTemp.next()) {
        const QString slip = Str(qryTemp, u"TG001"_s) + u'-' + Str(qryTemp, u"TG002"_s);
        if (!own.contains(slip))
            other = slip;
    }
    qryTemp.close();
    if (other.isEmpty()) {
        xMsg.clear();
        return true;
    }
    xMsg = u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:"_s + number + u" 銷貨單號: "_s + key1 + u'-' + key2 + u','
        + other;
    return false;
}

QString TfrmMigBatch::Str(TDataSet &xData, const QString &xField)
{
    return plat::trim(xData.fieldByName(xField).asString());
}

double TfrmMigBatch::Num(TDataSet &xData, const QString &xField)
{
    return xData.fieldByName(xField).asFloat();
}

void TfrmMigBatch::BuildInvoiceXml(TDataSet &r, MigDocument &d, bool xBondedAreaConfirm)
{
    auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    auto n = [&r](const QString &field) { return r.fieldByName(field).asFloat(); };
    r.first();
    d.open(u"Main"_s);
    d.add(u"InvoiceNumber"_s, t(u"WC001"_s));
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"InvoiceTime"_s, t(u"WC058"_s));
    d.open(u"Seller"_s);
    d.add(u"Identifier"_s, t(u"WC006"_s));
    d.add(u"Name"_s, t(u"WC016"_s));
    d.add(u"Address"_s, t(u"WC017"_s));
    d.add(u"PersonInCharge"_s, t(u"WC018"_s));
    d.add(u"TelephoneNumber"_s, t(u"WC019"_s));
    d.add(u"FacsimileNumber"_s, t(u"WC020"_s));
    d.add(u"EmailAddress"_s, t(u"WC021"_s));
    d.add(u"CustomerNumber"_s, QString());
    d.add(u"RoleRemark"_s, t(u"WC048"_s));
    d.close();
    d.open(u"Buyer"_s);
    d.add(u"Identifier"_s, t(u"WC005"_s));
    d.add(u"Name"_s, t(u"WC022"_s));
    d.add(u"Address"_s, t(u"WC023"_s));
    d.add(u"PersonInCharge"_s, t(u"WC024"_s));
    d.add(u"TelephoneNumber"_s, t(u"WC025"_s));
    d.add(u"FacsimileNumber"_s, t(u"WC026"_s));
    d.add(u"EmailAddress"_s, t(u"WC027"_s));
    d.add(u"CustomerNumber"_s, QString());
    d.add(u"RoleRemark"_s, t(u"WC049"_s));
    d.close();
    d.add(u"CheckNumber"_s, t(u"WC028"_s));
    d.add(u"MainRemark"_s, t(u"WC052"_s));
    d.addIfNotEmpty(u"CustomsClearanceMark"_s, t(u"WC091"_s));
    d.add(u"Category"_s, t(u"WC050"_s));
    d.add(u"RelateNumber"_s, t(u"WC051"_s));
    d.add(u"InvoiceType"_s, t(u"WC030"_s));
    d.addIfNotEmpty(u"GroupMark"_s, t(u"WC066"_s));
    d.add(u"DonateMark"_s, t(u"WC031"_s));
    d.close();

    d.open(u"Details"_s);
    for (r.first(); !r.eof(); r.next()) {
        d.open(u"ProductItem"_s);
        d.add(u"Description"_s, t(u"WD007"_s));
        d.add(u"Quantity"_s, r.fieldByName(u"WD008"_s).isNull() ? QString() : MigNumberText(n(u"WD008"_s)));
        d.add(u"Unit"_s, t(u"WD012"_s));
        d.add(u"UnitPrice"_s, r.fieldByName(u"WD009"_s).isNull() ? QString() : MigNumberText(n(u"WD009"_s)));
        d.add(u"Amount"_s, r.fieldByName(u"WD010"_s).isNull() ? QString() : MigNumberText(n(u"WD010"_s)));
        d.add(u"SequenceNumber"_s, t(u"WD004"_s));
        d.add(u"Remark"_s, t(u"WD011"_s));
        d.add(u"RelateNumber"_s, t(u"WD013"_s));
        d.close();
    }
    d.close();

    r.first();
    const QString type = t(u"WC007"_s);
    d.open(u"Amount"_s);
    d.add(u"SalesAmount"_s, n(u"WC060"_s) + n(u"WC061"_s) + n(u"WC062"_s));
    d.add(u"TaxType"_s, type);
    d.add(u"TaxRate"_s, n(u"WC032"_s));
    d.add(u"TaxAmount"_s, n(u"WC063"_s));
    d.add(u"TotalAmount"_s, n(u"WC064"_s));
    if (type == u"2"_s) {
        d.add(u"DiscountAmount"_s, n(u"WC033"_s));
        d.add(u"OriginalCurrencyAmount"_s, n(u"WC034"_s));
        d.add(u"ExchangeRate"_s, n(u"WC035"_s));
        d.add(u"Currency"_s, t(u"WC036"_s));
    }
    if (xBondedAreaConfirm)
        d.addIfNotEmpty(u"BondedAreaConfirm"_s, t(u"WC054"_s));
    d.close();
}

QVariantList TfrmMigBatch::SlipHeaderValues(TDataSet &s) const
{
    const QString kind = Str(s, u"TG017"_s);
    const bool zeroRate = kind == u"3"_s;
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"TG014"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    v[WC(5)] = Str(s, u"TG015"_s);
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(7)] = MigTaxType(kind);
    v[WC(8)] = u"1"_s;
    v[WC(9)] = Str(s, u"TG001"_s);
    v[WC(10)] = Str(s, u"TG002"_s);
    v[WC(11)] = Str(s, u"TG254"_s);
    v[WC(12)] = Str(s, u"TG255"_s);
    v[WC(13)] = Str(s, u"TG256"_s);
    v[WC(14)] = Str(s, u"TG257"_s);
    v[WC(16)] = Str(s, u"TAXMA005"_s);
    v[WC(17)] = Str(s, u"TAXMA007"_s);
    v[WC(18)] = Str(s, u"TAXMA006"_s);
    v[WC(19)] = Str(s, u"TAXMA010"_s);
    v[WC(22)] = Str(s, u"TG007"_s);
    v[WC(24)] = Str(s, u"MA004"_s);
    v[WC(25)] = Str(s, u"MA006"_s);
    v[WC(26)] = Str(s, u"MA008"_s);
    v[WC(27)] = Str(s, u"MA009"_s);
    v[WC(29)] = Str(s, u"TG253"_s);
    v[WC(30)] = QString(u'0' + Str(s, u"TG016"_s));
    v[WC(31)] = Str(s, u"TG252"_s);
    v[WC(32)] = Num(s, u"TG044"_s);
    v[WC(35)] = zeroRate ? Num(s, u"TG012"_s) : 0.0;
    v[WC(37)] = Str(s, u"TG258"_s);
    v[WC(38)] = Str(s, u"TG259"_s);
    v[WC(39)] = Str(s, u"TG260"_s);
    v[WC(40)] = Str(s, u"TG261"_s);
    v[WC(41)] = Str(s, u"TG263"_s);
    v[WC(42)] = Str(s, u"TG264"_s);
    v[WC(43)] = Str(s, u"TG267"_s);
    v[WC(44)] = Str(s, u"TG262"_s);
    v[WC(45)] = Str(s, u"TG265"_s);
    v[WC(46)] = Str(s, u"TG266"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    v[WC(58)] = Str(s, u"TG251"_s);
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    if (zeroRate) {
        const QString customs = Str(s, u"TG031"_s);
        v[WC(91)] = customs == u"1"_s || customs == u"2"_s ? customs : u"1"_s;
    }
    return v;
}
