/*
 * Runs the sales slip form, with slip headers in COPTG and lines in COPTH. TfrmDouble provides the
 * framework steps; many overrides run the base step and then hand the event to SalesSlipRules,
 * which holds the business decisions. The rules reach back through their View pointer, using the
 * methods at the end to move the focus, lock edits and ask for the focused column. SetToolBar
 * works out the button states from the current record and must run again when that state changes.
 * Saving goes through DoMyOk: the rules check, the base saves, then the rules do their follow-up.
 */
#include "sales/forms/COPPI08.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "sales/forms/COPPI08DF.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Given in QColor's red, green, blue order; the hex value beside it is the same colour with blue
// first. It marks the filing month while it can be edited.
const QColor kLightYellow(0xFF, 0xFF, 0xAF); // $00AFFFFF

// A colour written $00BBGGRR.
QColor fromBgr(qint64 xValue)
{
    // The lowest byte is red: 0x0000FF becomes QColor(255, 0, 0), and 0xFF0000 becomes pure blue.
    return QColor(int(xValue & 0xFF), int((xValue >> 8) & 0xFF), int((xValue >> 16) & 0xFF));
}

} // namespace

TfrmCOPPI08::TfrmCOPPI08(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"銷貨單建立作業(COPPI08)"_s);
    qryMaster.setSQL(SalesSlipRules::MasterSQL(Glb->IsRHMode));
    qryDetail.setSQL(SalesSlipRules::DetailSQL());
    // Added as a calculated field, so its value is not read by the detail SQL.
    qryDetail.addField(u"INST"_s, plat::db::FieldType::Float, 0, plat::db::FieldKind::Calculated);
    // The rules work directly on the form's two queries and, through the pointers set next, on its
    // view, connection and sum source. They are wired before the controls are built.
    m_rules = std::make_unique<SalesSlipRules>(dm, &qryMaster, &qryDetail);
    m_rules->View = this;
    m_rules->UpdateConnection = &conn2;
    m_rules->SumSource = &Body1Clone;
    // Positions matter: SetToolBar takes entries 12 and 13 as the tooltips of btnTG030. Insert new
    // texts after them or adjust those indexes.
    PriceKinds = { u"單價別"_s, u"折扣前"_s, u"折扣後"_s, u"客戶計價"_s, u"標準售價"_s, u"零 售 價"_s,
        u"售價定價一"_s, u"售價定價二"_s, u"售價定價三"_s, u"售價定價四"_s, u"售價定價五"_s, u"售價定價六"_s,
        u"發票作廢"_s, u"取消發票作廢 "_s };
    buildControls();
}

TfrmCOPPI08::~TfrmCOPPI08() = default;

// Local helpers create the bound controls, and the pages, totals, buttons and menu entries are
// then added in screen order.
void TfrmCOPPI08::buildControls()
{
    const auto edit = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                          const QString &xCaption, bool xReadOnly = false) {
        TztDBEdit *box = ZtAddFieldRow(xLayout, new TztDBEdit(xParent), &qryMaster, xField, xCaption);
        box->SetDisplayOnly(xReadOnly);
        return box;
    };
    // An empty table together with vt_Date makes a date pick, as for TG042 and TG021.
    const auto lookup = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                            const QString &xCaption, const QString &xTable, TValueType xType = vt_String) {
        TZTBtnEdit *box = ZtAddFieldRow(xLayout, new TZTBtnEdit(xParent), &qryMaster, xField, xCaption);
        box->AMainTable = xTable;
        box->AItem = u"W01"_s;
        box->AValueType = xType;
        return box;
    };
    const auto combo = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                           const QString &xCaption, const QStringList &xItems) {
        auto *box = new TztComboBox(xParent);
        box->MapList = true;
        QStringList items;
        // The code is the first character of the text: "1.應稅內含" becomes "1.應稅內含", tab, "1". An
        // item must therefore start with its code, and the code must be one character long.
        for (const QString &item : xItems)
            items << item + u'\t' + item.left(1);
        box->SetItems(items);
        return ZtAddFieldRow(xLayout, box, &qryMaster, xField, xCaption);
    };
    // The caption is on the box and the row label stays empty, so the box is bound and named here
    // by hand to keep the "ed" plus field pattern.
    const auto check
        = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField, const QString &xCaption) {
              auto *box = new TztCheckBox(xCaption, xParent);
              box->setObjectName(u"ed"_s + xField);
              box->SetDataSource(&qryMaster);
              box->SetDataField(xField);
              xLayout->addRow(QString(), box);
              return box;
          };
    const auto page = [](QTabWidget *xPages, const QString &xName, const QString &xCaption) {
        auto *w = new QWidget(xPages);
        w->setObjectName(xName);
        xPages->addTab(w, xCaption);
        auto *columns = new QHBoxLayout(w);
        auto *left = new QFormLayout, *middle = new QFormLayout, *right = new QFormLayout;
        columns->addLayout(left);
        columns->addLayout(middle);
        columns->addLayout(right);
        return std::make_tuple(w, left, middle, right);
    };

    auto *pages = new QTabWidget(tsData);
    pages->setObjectName(u"pcHeader"_s);
    {
        auto [w, l, m, r] = page(pages, u"tsHead"_s, u"單頭"_s);
        lookup(l, w, u"TG001"_s, u"銷貨單別"_s, u"CMSMQ"_s);
        edit(l, w, u"TG001C1"_s, u"單據名稱"_s, true);
        edit(l, w, u"TG002"_s, u"銷貨單號"_s);
        lookup(l, w, u"TG042"_s, u"單據日期"_s, QString(), vt_Date);
        check(l, w, u"TG034"_s, u"現銷"_s);
        lookup(l, w, u"TG004"_s, u"客戶代號"_s, u"COPMA"_s);
        edit(l, w, u"TG004C1"_s, u"客戶簡稱"_s, true);
        edit(l, w, u"TG003"_s, u"銷貨日期"_s, true);
        lookup(m, w, u"TG005"_s, u"部門"_s, u"CMSME"_s);
        edit(m, w, u"TG005C1"_s, u"部門名稱"_s, true);
        lookup(m, w, u"TG006"_s, u"業務員"_s, u"CMSMV"_s);
        edit(m, w, u"TG006C1"_s, u"姓名"_s, true);
        lookup(m, w, u"TG010"_s, u"出貨廠別"_s, u"CMSMB"_s);
        edit(m, w, u"TG010C1"_s, u"廠別名稱"_s, true);
        lookup(m, w, u"TG047"_s, u"付款條件代號"_s, u"CMSNA"_s)->AOpenWinParams = u"2"_s;
        edit(m, w, u"TG047C"_s, u"名稱"_s, true);
        lookup(r, w, u"TG011"_s, u"幣別"_s, u"CMSMF"_s);
        lookup(r, w, u"TG012"_s, u"匯率"_s, u"CMSMG"_s);
        edit(r, w, u"TG032"_s, u"件數"_s);
        edit(r, w, u"TG020"_s, u"備註"_s);
        edit(r, w, u"TG043"_s, u"確認者"_s, true);
        check(r, w, u"TG062"_s, u"保稅碼"_s);
        edit(r, w, u"TG022"_s, u"列印次數"_s, true);
        edit(r, w, u"TG041"_s, u"發票列印次數"_s, true);
        lookup(r, w, u"TG008"_s, u"送貨地址一"_s, u"COPMD"_s);
        edit(r, w, u"TG009"_s, u"送貨地址二"_s);
    }
    {
        auto [w, l, m, r] = page(pages, u"tsInvoice"_s, u"發票"_s);
        lookup(l, w, u"TG021"_s, u"發票日期"_s, QString(), vt_Date);
        lookup(l, w, u"TG014"_s, u"發票號碼"_s, u"TAXMB"_s)->setMaxLength(10);
        lookup(l, w, u"TG015"_s, u"統一編號"_s, u"COPMD"_s);
        edit(l, w, u"TG007"_s, u"客戶全名"_s);
        lookup(l, w, u"TG018"_s, u"發票地址一"_s, u"COPMD"_s);
        check(l, w, u"TG061"_s, u"隨貨附發票"_s);
        combo(m, w, u"TG017"_s, u"課稅別"_s,
            { u"1.應稅內含"_s, u"2.應稅外加"_s, u"3.零稅率"_s, u"4.免稅"_s, u"9.不計稅"_s });
        edit(m, w, u"TG044"_s, u"營業稅率"_s);
        edit(m, w, u"TG038"_s, u"申報年月"_s);
        combo(m, w, u"TG016"_s, u"發票聯數"_s,
            { u"1.二聯式"_s, u"2.三聯式"_s, u"3.二聯式收銀機發票"_s, u"4.三聯式收銀機發票"_s,
                u"5.電子計算機發票"_s, u"6.免用統一發票"_s, u"7.一般稅額電子發票"_s,
                u"8.特種稅額電子發票"_s });
        // Display only: the void mark is changed with btnTG030, through the rules, and not by
        // ticking the box.
        check(r, w, u"TG030"_s, u"發票作廢"_s)->setEnabled(false);
        combo(r, w, u"TG031"_s, u"通關方式"_s,
            { u"1.非經海關"_s, u"2.經海關"_s, u"Y.菸酒類"_s, u"N.非菸酒類"_s });
        // TG027 is also shown on the tsOther page. This second edit gets the name edTG027B so that
        // a search for edTG027 still finds a single control.
        ZtAddFieldRow(r, new TztDBEdit(w), &qryMaster, u"TG027"_s, u"發票自訂品名規格"_s, u"edTG027B"_s);
        edit(r, w, u"TG068"_s, u"付款碼"_s);
        edit(r, w, u"TG070"_s, u"結帳碼"_s);
    }
    {
        auto [w, l, m, r] = page(pages, u"tsOther"_s, u"雜項"_s);
        check(l, w, u"TG036"_s, u"產生分錄碼(收入)"_s)->setEnabled(false);
        check(l, w, u"TG037"_s, u"產生分錄碼(成本)"_s)->setEnabled(false);
        lookup(l, w, u"TG035"_s, u"員工代號"_s, u"CMSMV"_s);
        lookup(l, w, u"TG026"_s, u"收款業務員"_s, u"CMSMV"_s);
        edit(l, w, u"TG066"_s, u"連絡人"_s);
        edit(m, w, u"TG027"_s, u"發票自訂品名規格"_s);
        edit(m, w, u"TG028"_s, u"備註二"_s);
        edit(m, w, u"TG029"_s, u"備註三"_s);
        check(m, w, u"TG056"_s, u"更換發票碼"_s)->setEnabled(false);
        lookup(m, w, u"TG039"_s, u"L/C_NO"_s, u"EPSTF"_s);
        edit(m, w, u"TG040"_s, u"INVOICE_NO"_s);
        combo(r, w, u"TG072"_s, u"運輸方式"_s,
            { u"1:空運"_s, u"2:海運"_s, u"3:海空聯運"_s, u"4:郵寄"_s, u"5:陸運"_s, u"6:自取"_s, u"7:自送"_s,
                u"8:快遞"_s });
        edit(r, w, u"TG048"_s, u"訂單單別"_s, true);
        edit(r, w, u"TG049"_s, u"訂單單號"_s, true);
        edit(r, w, u"TEL"_s, u"電話"_s, true);
        edit(r, w, u"FAX"_s, u"傳真"_s, true);
    }
    dataLayout()->insertWidget(0, pages);

    auto *totals = new QWidget(tsData);
    totals->setObjectName(u"pnlTotal"_s);
    auto *totalColumns = new QHBoxLayout(totals);
    QList<QFormLayout *> totalLayouts;
    for (int i = 0; i < 4; ++i) {
        totalLayouts << new QFormLayout;
        totalColumns->addLayout(totalLayouts.last());
    }
    const QList<std::pair<QString, QString>> sums { { u"TG013"_s, u"原幣銷貨金額"_s },
        { u"TG025"_s, u"原幣銷貨稅額"_s }, { u"TG045"_s, u"本幣銷貨金額"_s },
        { u"TG046"_s, u"本幣銷貨稅額"_s }, { u"TG013C"_s, u"原幣合計"_s }, { u"TG045C"_s, u"本幣合計"_s },
        { u"TG033"_s, u"總數量"_s }, { u"TG054"_s, u"總包裝數量"_s } };
    // Two sums share a column: indexes 0 and 1 go to column 0, 6 and 7 to column 3. A ninth sum
    // would ask for column 4, which does not exist, so the loop above would need another column.
    for (int i = 0; i < sums.size(); ++i)
        edit(totalLayouts[i / 2], totals, sums[i].first, sums[i].second, true);
    dataLayout()->addWidget(totals);

    btnImportQuote = AddToolAction(u"btnImportQuote"_s, u"匯入報價單"_s, [this] { btnCopyCOPTAClick(); });
    btnImportOrder = AddToolAction(u"btnImportOrder"_s, u"匯入訂單"_s, [this] { btnCopyClick(); });
    btnHistory = AddToolAction(u"btnHistory"_s, u"歷史單價"_s, [this] { btnHistoryClick(); });
    btnReConfirm = AddToolAction(
        u"btnReConfirm"_s, u"發票"_s, [this] { btnReConfirmClick(); }, u"已確認時,發票資料修改"_s);
    btnTG030 = AddToolAction(
        u"btnTG030"_s, u"發票作廢"_s, [this] { btnTG030Click(); }, u"當銷貨單作廢後,發票才可作廢"_s);
    btnPrint2 = AddToolAction(u"btnPrint2"_s, u"印發票"_s, [this] { btnPrint2Click(); });
    // The program code in brackets is used, not just shown: COPPI011Click takes the program to
    // open from this text. The same goes for the next entry.
    mnuCOPPI01 = PopupMenu1->addAction(u"客戶基本資料(COPPI01)"_s);
    connect(mnuCOPPI01, &QAction::triggered, this, [this] { RunClick([this] { COPPI011Click(); }); });
    mnuINVPI02 = PopupMenu1->addAction(u"品號基本資料(INVPI02)"_s);
    connect(mnuINVPI02, &QAction::triggered, this, [this] { RunClick([this] { INVPI021Click(); }); });
    // Comes last, when the controls and actions above exist.
    bindLookups();
}

// ----- framework

bool TfrmCOPPI08::Init()
{
    // Tables and keys are set before the base Init, and the rest follows once it has succeeded.
    CheckPower = true;
    MasterTable = u"COPTG"_s;
    MasterKeys = u"TG001,TG002"_s;
    DetailTable = u"COPTH"_s;
    SetDetailKeys(u"TH001,TH002,TH003"_s);
    if (!TfrmDouble::Init())
        return false;
    TransManagerID = u"COPI08"_s;
    QBEField = u"TG003,TG004,TG007,TG014"_s;
    FirstFocus = u"edTG001"_s;
    EditFocus = u"edTG005"_s;
    ReportID = u"COPPR10"_s;
    SetDetailAutoSeq(true);
    MasterSeqField = u"TG002"_s;
    AutoDateField = u"TG042"_s;
    MasterRequired = u"TG042,TG004,TG010,TG011,TG016,TG017,TG031"_s;
    DetailRequired = u"TH004,TH007,TH009,TH031"_s;
    // Fields are listed per dataset, as the dataset name, a colon and its fields, with a semicolon
    // between datasets. The NumberFields entries use the same form.
    FPriceFields
        = u"qryMaster:TG013,TG025,TG013C,TG045,TG046,TG045C;qryDetail:TH012,TH013,TH025,TH035,TH036,TH037,TH038"_s;
    setRememberField(u"TG001,TG010"_s);
    DetailRememberField = u"TH007,TH007C"_s;
    // The index is the group the fields belong to. NumberLength is indexed too: 9 and 10 are taken
    // from the rules at the end of this method, 5 to 8 in DoMyEdit.
    NumberFields[0] = u"qryMaster:TG032"_s;
    NumberFields[2] = u"qryMaster:TG052,TG053,TG071;qryDetail:TH050"_s;
    NumberFields[3] = u"qryMaster:TG033;qryDetail:TH008,TH010,TH024,TH039,TH040,TH043,TH044"_s;
    NumberFields[4] = u"qryMaster:TG012;qryDetail:TH025"_s;
    NumberFields[5] = u"qryDetail:TH012"_s;
    NumberFields[6] = u"qryMaster:TG013,TG013C,TG025;qryDetail:TH013,TH035,TH036,TH045,TH046"_s;
    NumberFields[10] = u"qryMaster:TG045,TG045C,TG046;qryDetail:TH037,TH038,TH047,TH048"_s;
    MultiUnitFields = u"qryDetail:TH011"_s;
    MOCMultiUnitFields = u"qryDetail:TH041"_s;
    MasterConfirmField = u"TG023"_s;
    DetailConfirmField = u"TH020"_s;
    ItemsField = u"TH004,TH005"_s;
    ViewItemField = u"qryDetail:TH004"_s;
    ConfirmDateField = u"TG003"_s;
    ConfirmUserField = u"TG043"_s;
    // The rules were created before the base Init, so they get the user, database, company and
    // tier values now, ahead of the first rule call below.
    m_rules->FUserID = FUserID;
    m_rules->FDBName = FDBName;
    m_rules->FCompanyID = FCompanyID;
    m_rules->Is3Tier = Is3Tier;
    m_rules->Validate_CMSMF_Self();
    // Read after Validate_CMSMF_Self has run, so that the form takes over the lengths the rules
    // hold from then on. Keep this order.
    NumberLength[9] = m_rules->NumberLength[9];
    NumberLength[10] = m_rules->NumberLength[10];
    return true;
}

// QuickField and QuickWhere run in parallel: the third entry is shown as TG004C1 but searched as
// COPMA.MA002. Change both lists together.
void TfrmCOPPI08::SetEnvironment()
{
    TfrmDouble::SetEnvironment();
    QuickField = u"TG002,TG003,TG004C1"_s;
    QuickWhere = u"TG002,TG003,COPMA.MA002"_s;
    QuickDefaultOrder = u"TG003 DESC"_s;
}

// Works on the fields of the opened master query. The rules bind first, and the form then adds its
// date handling, the year-month mask and the percent handlers.
void TfrmCOPPI08::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    m_rules->Bind();
    for (const QString &name : { u"TG003"_s, u"TG042"_s, u"TG021"_s })
        BindDateField(qryMaster.findField(name));
    if (TField *month = qryMaster.findField(u"TG038"_s))
        month->editMask = YearMonthEditMask();
    for (const QString &name : { u"TG044"_s, u"TG069"_s })
        if (TField *field = qryMaster.findField(name)) {
            field->onGetText = [this](TField &f, QString &t, bool d) { PercentFieldGetText(f, t, d); };
            field->onSetText = [this](TField &f, const QString &t) { PercentFieldSetText(f, t); };
        }
}

// The detail counterpart of qryMasterAfterOpen: the line fields get their rules and percent
// handlers after the detail has been opened.
void TfrmCOPPI08::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    m_rules->BindDetail();
    for (const QString &name : { u"TH025"_s, u"TH049"_s })
        if (TField *field = qryDetail.findField(name)) {
            field->onGetText = [this](TField &f, QString &t, bool d) { PercentFieldGetText(f, t, d); };
            field->onSetText = [this](TField &f, const QString &t) { PercentFieldSetText(f, t); };
        }
}

// The base and the rules must both accept the action. An Abort from the rules is turned into
// false, while other exceptions go on to the caller.
bool TfrmCOPPI08::DoCallConfirm(TConfirmAction xAction)
{
    if (!TfrmDouble::DoCallConfirm(xAction))
        return false;
    try {
        return m_rules->DoCallConfirm(xAction);
    } catch (const plat::Abort &) {
        return false; // the gate has shown its refusal
    }
}

// The rules see the dataset after the base check has passed, so they can build on what the base
// requires.
bool TfrmCOPPI08::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmDouble::CheckDataSet(xDataSet))
        return false;
    return m_rules->CheckDataSet(xDataSet);
}

// The answer comes from the rules' MasterAutoSeq, not from the form's inherited flag of the same
// name.
bool TfrmCOPPI08::NumbersItself() const
{
    return m_rules->MasterAutoSeq;
}

void TfrmCOPPI08::DefaultMaster()
{
    // The document date follows the first open month (the rules' defaults), not the framework's.
    const QString autoDate = AutoDateField;
    AutoDateField.clear();
    // Restores the name on leaving the method, even by an exception. The guard lasts to the end,
    // so AutoDateField is still empty while the rules set their defaults.
    const auto restore = qScopeGuard([this, autoDate] { AutoDateField = autoDate; });
    TfrmDouble::DefaultMaster();
    m_rules->DefaultMaster();
}

void TfrmCOPPI08::DefaultDetail()
{
    TfrmDouble::DefaultDetail();
    m_rules->DefaultDetail();
}

// Works out the state of buttons and fields from the edit mode, the user's powers and the current
// record. It also resets some switches of the rules, so a call does more than repaint the toolbar.
void TfrmCOPPI08::SetToolBar()
{
    TfrmDouble::SetToolBar();
    // The packing quantities show when system value 24 is "3"; with another value the fields, the
    // total and its label are hidden.
    const bool hidePacks = GetSysValue(24) != u"3";
    // One list of names serves both datasets. Header and line names are mixed, and findField
    // returns null where a dataset lacks the field.
    for (auto *data : { static_cast<TDataSet *>(&qryMaster), static_cast<TDataSet *>(&qryDetail) })
        for (const QString &name : { u"TG054"_s, u"TH039"_s, u"TH040"_s, u"TH041"_s, u"TH044"_s })
            if (TField *field = data->findField(name))
                field->setVisible(!hidePacks);
    if (QWidget *packs = findChild<QWidget *>(u"edTG054"_s)) {
        packs->setVisible(!hidePacks);
        // The label has no name to search for, so it is found through its buddy link to the edit.
        // Without this step the caption would stay behind alone.
        for (QLabel *label : findChildren<QLabel *>())
            if (label->buddy() == packs)
                label->setVisible(!hidePacks);
    }
    // A copy keeps its switches off until it ends.
    if (!m_rules->FIsCopySelf) {
        m_rules->G_Valid = true;
        m_rules->G_Valid2 = true;
    }
    m_rules->FDoTuneBodyTax = false;
    if (auto *number = findChild<TztDBEdit *>(u"edTG015"_s))
        number->setMaxLength(GetSysValue(26) == u"1" ? 8 : 32767);
    // Fields are read only when there is a record. Without one the state is empty text, so the
    // tests for "Y" and "V" below fail and those buttons stay off.
    const bool hasRecord = qryMaster.active() && !qryMaster.isEmpty();
    const QString state = hasRecord ? plat::trim(qryMaster.fieldByName(u"TG023"_s).asString()) : QString();
    // One test covers both import buttons, because buildControls assigns btnImportQuote before
    // btnImportOrder.
    if (btnImportOrder) {
        btnImportOrder->setEnabled(isEditing() && AddPower);
        btnImportQuote->setEnabled(isEditing() && AddPower);
    }
    if (btnCopy)
        btnCopy->setEnabled(!isEditing() && AddPower);
    if (btnReConfirm)
        btnReConfirm->setEnabled(hasRecord && !isEditing() && state == u"Y");
    if (btnTG030) {
        const bool replaced = hasRecord && plat::trim(qryMaster.fieldByName(u"TG056"_s).asString()) == u"Y";
        // Voiding the invoice needs a slip in state "V", edit power, and TG056 other than "Y".
        btnTG030->setEnabled(hasRecord && !isEditing() && EditPower && state == u"V" && !replaced);
        // Anything but "N" counts as voided, including a blank value. So "N" or no record shows
        // text 12, and "Y" shows text 13, the one for taking the void back.
        const bool voided = hasRecord && plat::trim(qryMaster.fieldByName(u"TG030"_s).asString()) != u"N";
        btnTG030->setToolTip(PriceKinds.value(voided ? 13 : 12));
    }
    // A value other than "N" in TG059, a blank included, locks the slip. The block below just
    // switches buttons off, so what the base has already disabled stays disabled.
    const bool locked = !hasRecord || plat::trim(qryMaster.fieldByName(u"TG059"_s).asString()) != u"N";
    if (locked && !isEditing()) {
        btnEdit->setEnabled(false);
        btnDelete->setEnabled(false);
    }
}

// The rules' follow-up runs only when the base has really started a new record.
bool TfrmCOPPI08::DoMyInsert()
{
    if (!TfrmDouble::DoMyInsert())
        return false;
    m_rules->AfterInsert();
    return true;
}

bool TfrmCOPPI08::DoMyEdit()
{
    // Set before the base step, so it replaces the edTG005 given in Init.
    EditFocus = u"edTG042"_s;
    // A refusal by the rules throws Abort before the base has begun editing, while a refusal by
    // the base returns false.
    if (!m_rules->BeforeEdit())
        throw plat::Abort();
    if (!TfrmDouble::DoMyEdit())
        return false;
    m_rules->AfterEdit();
    // Copied after AfterEdit, so that the form shows numbers with the lengths the rules hold once
    // editing has begun.
    for (int i = 5; i <= 8; ++i)
        NumberLength[i] = m_rules->NumberLength[i];
    return true;
}

// Saves in three steps: the rules check, the base saves, the rules follow up. A failed step
// returns false and the later ones do not run.
bool TfrmCOPPI08::DoMyOk()
{
    // Grid repainting stays off during the checks and the save. The guard turns it back on and
    // sets G_Valid on each way out, early returns and exceptions included; without it a failed
    // check would leave the grid frozen.
    const auto resume = qScopeGuard([this] {
        grdDetail->setUpdatesEnabled(true);
        m_rules->G_Valid = true;
    });
    grdDetail->setUpdatesEnabled(false);
    bool checked = false;
    try {
        checked = m_rules->CheckBeforeSave();
    } catch (const plat::Abort &) {
        checked = false;
    }
    if (!checked)
        return false;
    // Must sit between the check and the base save, so that the base works with the value the
    // rules hold after checking.
    IsAutoConfirm = m_rules->IsAutoConfirm;
    if (!TfrmDouble::DoMyOk())
        return false;
    // Runs after a successful save, so a slip that was not stored does not trigger it.
    m_rules->DoTAXMB008();
    return true;
}

void TfrmCOPPI08::DoBeforePrint()
{
    ReportDefaultValue = m_rules->PrintDefaultValue();
}

// With FSumOn off, the base step still runs but the rules leave their totals alone.
void TfrmCOPPI08::OnBodySumTotal()
{
    TfrmDouble::OnBodySumTotal();
    if (!FSumOn)
        return;
    m_rules->OnBodySumTotal();
}

void TfrmCOPPI08::grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush)
{
    TfrmDouble::grdMasterCalcCellColors(Field, AFont, ABrush);
    // A negative value means the rules have no colour for the row, and the base's choice stays.
    // Zero is a real colour, black, hence the test for zero or more.
    const qint64 colour = m_rules->RowFontColor();
    if (colour >= 0)
        AFont = fromBgr(colour);
}

// Like the scroll and edit handlers below, this runs the base step before the rules, which
// therefore see the line as the base left it.
void TfrmCOPPI08::qryDetailBeforePost()
{
    TfrmDouble::qryDetailBeforePost();
    m_rules->qryDetailBeforePost();
}

void TfrmCOPPI08::qryDetailAfterScroll()
{
    TfrmDouble::qryDetailAfterScroll();
    m_rules->qryDetailAfterScroll();
}

void TfrmCOPPI08::qryDetailAfterEdit()
{
    TfrmDouble::qryDetailAfterEdit();
    m_rules->qryDetailAfterEdit();
}

// The rules work with field names, not field objects. A column without a field is ignored, here
// and in grdDetailColExit.
void TfrmCOPPI08::grdDetailColEnter(TField *xField)
{
    if (xField)
        m_rules->grdDetailColEnter(xField->fieldName());
}

void TfrmCOPPI08::grdDetailColExit(TField *xField)
{
    if (xField)
        m_rules->grdDetailColExit(xField->fieldName());
}

// ----- buttons and menus

void TfrmCOPPI08::btnReConfirmClick()
{
    // Opens the invoice dialog for a stored slip. The toolbar tests just the slip's state, so
    // CanReEdit is asked again here and can still refuse.
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    if (!m_rules->CanReEdit())
        return;
    QVariant value;
    ShowCOPPI08DF(this, 1, value);
}

void TfrmCOPPI08::btnTG030Click()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    m_rules->SetTG030(QString());
    // The button's tooltip depends on TG030, so the toolbar is worked out again right after the
    // change.
    SetToolBar();
}

void TfrmCOPPI08::btnPrint2Click()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    // The rules prepare the whole call: a refusal, an optional question, the program and its
    // default values. They are handled in that order, so nothing is asked about a print that is
    // refused.
    const SalesSlipPrintCall call = m_rules->InvoicePrintCall();
    if (!call.refusal.isEmpty()) {
        ShowMessage(call.refusal);
        return;
    }
    // An empty question skips the dialog. When it is shown, an answer other than OK stops the
    // print.
    if (!call.confirmText.isEmpty()
        && MessageDlg(call.confirmText, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
            != plat::mrOk)
        return;
    if (!CallWork)
        return;
    // Cleared first so that values from an earlier call do not reach the program opened now.
    ClearCallWork(CallWork);
    CallWork->ownerPrId = PRID;
    CallWork->prId = call.program;
    CallWork->defaultValue = call.defaultValue;
    // The program code is passed in brackets, the same way the menu captions carry theirs.
    MyShowChild(u'(' + call.program + u')', true);
}

void TfrmCOPPI08::COPPI011Click()
{
    const QString caption = mnuCOPPI01->text();
    // Opens the program named in the menu caption, filtered to the slip's customer. Quotes in the
    // code are doubled to keep the SQL text whole: A'1 becomes 'A''1'.
    CallWorkBrowse(ExtractParenCode2(caption), caption,
        u" COPMA.MA001= '"_s
            + plat::trim(qryMaster.fieldByName(u"TG004"_s).asString()).replace(u'\'', u"''"_s) + u'\'',
        true);
}

void TfrmCOPPI08::INVPI021Click()
{
    const QString caption = mnuINVPI02->text();
    // With no open or filled detail the item is empty, and the filter then compares MB001 with
    // empty text instead of reading a field that has no row.
    const QString item = qryDetail.active() && !qryDetail.isEmpty()
        ? plat::trim(qryDetail.fieldByName(u"TH004"_s).asString())
        : QString();
    CallWorkBrowse(ExtractParenCode2(caption), caption,
        u" INVMB.MB001= '"_s + QString(item).replace(u'\'', u"''"_s) + u'\'', true);
}

// ----- the view of the rules

void TfrmCOPPI08::FocusField(const QString &xField)
{
    // The rules know fields, not widgets; the "ed" prefix turns TG005 into the control edTG005.
    // setEditable uses the same mapping.
    FocusControl(u"ed"_s + xField);
}

void TfrmCOPPI08::setEditable(const QString &xField, bool xOn, const QColor &xColour)
{
    SetControlEditable(findChild<QWidget *>(u"ed"_s + xField), xOn, xColour);
}

// Switches the invoice date and number together. The colour comes from the style's standard
// palette, so a colour set on a control earlier does not influence it.
void TfrmCOPPI08::SetInvoiceEditsEnabled(bool xOn)
{
    const QColor colour = style()->standardPalette().color(xOn ? QPalette::Base : QPalette::Button);
    for (const QString &name : { u"TG021"_s, u"TG014"_s }) {
        setEditable(name, xOn, colour);
        if (QWidget *control = findChild<QWidget *>(u"ed"_s + name))
            control->setEnabled(xOn);
    }
}

void TfrmCOPPI08::SetFilingMonthEditable(bool xOn)
{
    // Light yellow shows that the month can be typed; when locked it takes the grey of the button
    // role from the standard palette.
    setEditable(u"TG038"_s, xOn, xOn ? kLightYellow : style()->standardPalette().color(QPalette::Button));
}

// Lets the rules set the button directly. The setting lasts until the next SetToolBar, which works
// it out again from the record.
void TfrmCOPPI08::SetReConfirmEnabled(bool xOn)
{
    if (btnReConfirm)
        btnReConfirm->setEnabled(xOn);
}

QString TfrmCOPPI08::DetailFocusedField()
{
    // Returns empty text when no column is selected, so the rules can compare names without a null
    // test.
    TField *field = DetailSelectedField();
    return field ? field->fieldName() : QString();
}

#include "moc_COPPI08.cpp"
