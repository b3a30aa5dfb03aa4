/*
 * Maintains tax vouchers as a header in TAXMC with lines in TAXMD, keyed by company, month and
 * serial. Field rules bound when the header opens fill dependent fields: the date gives the month,
 * company and month draw a serial, and the format decides which side is the own company. Line
 * amounts are summed into the header, from which the tax follows. MC019 separates generated
 * vouchers from those entered by hand and governs which controls are open. Saving redraws the
 * serial of a new voucher, compares the months and then applies the cross-field checks.
 */
#include "tax/forms/TAXPI03.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/Messages.h"
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "data/TakenNumber.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tax/TaxVoucher.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kRequiredColour(255, 255, 175);

// The header's captions (the field dictionary's words).
const QList<std::pair<QString, QString>> kCaptions { { u"MC001"_s, u"申報公司"_s },
    { u"MC002"_s, u"申報年月"_s }, { u"MC003"_s, u"預留欄位"_s }, { u"MC004"_s, u"格式代號"_s },
    { u"MC005"_s, u"稅籍編號"_s }, { u"MC006"_s, u"流水號"_s }, { u"MC007"_s, u"開立日期"_s },
    { u"MC008"_s, u"買方統一編號"_s }, { u"MC009"_s, u"賣方統一編號"_s }, { u"MC010"_s, u"發票號碼"_s },
    { u"MC011"_s, u"銷售金額"_s }, { u"MC012"_s, u"課稅別"_s }, { u"MC013"_s, u"營業稅額"_s },
    { u"MC014"_s, u"扣抵代號"_s }, { u"MC015"_s, u"空白欄位"_s }, { u"MC016"_s, u"彙加註記"_s },
    { u"MC017"_s, u"洋菸酒註記"_s }, { u"MC018"_s, u"備註"_s }, { u"MC019"_s, u"來源方式"_s },
    { u"MC020"_s, u"來源單別"_s }, { u"MC021"_s, u"來源單號"_s }, { u"MC022"_s, u"買受人代號"_s },
    { u"MC023"_s, u"買受人簡稱"_s }, { u"MC024"_s, u"貨物名稱"_s }, { u"MC025"_s, u"數量"_s },
    { u"MC026"_s, u"外銷方式"_s }, { u"MC027"_s, u"證明方式"_s }, { u"MC028"_s, u"證明文件名稱"_s },
    { u"MC029"_s, u"出口報單類別"_s }, { u"MC030"_s, u"證明文件號碼"_s }, { u"MC031"_s, u"輸出或結匯日期"_s },
    { u"MC001C1"_s, u"簡稱"_s }, { u"MC001C2"_s, u"統一編號"_s } };

bool inEdit(const TDataSet &xData)
{
    return xData.state() == plat::db::DataSetState::Edit || xData.state() == plat::db::DataSetState::Insert;
}

bool oneOf(const QString &xValue, std::initializer_list<const char16_t *> xList)
{
    for (const char16_t *item : xList)
        if (xValue == QStringView(item))
            return true;
    return false;
}

} // namespace

TfrmTAXPI03::TfrmTAXPI03(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"進銷項憑證維護作業(TAXPI03)"_s);
    // The condition 0=1 matches no row, so the query as set here opens empty. MC001C1 and MC001C2
    // are the company's short name and number from the joined TAXMA, not columns of TAXMC.
    qryMaster.setSQL({ u"select TOP 500 "_s, u"TAXMC.* ,MA002 as MC001C1,MA003 as MC001C2"_s,
        u"  from TAXMC"_s, u"  left join TAXMA ON MA001=MC001 "_s, u"/*WHERE*/ WHERE 0=1"_s,
        u"/*ORDER*/ order by MC001,MC002,MC006"_s });
    // The parameters carry the names of the header's key fields. The serial MC006 is matched with
    // MD004 in the lines.
    qryDetail.setSQL({ u"select TAXMD.* from TAXMD"_s,
        u"where MD001=:MC001  AND MD002=:MC002 AND MD004=:MC006"_s, u"ORDER BY MD001,MD002,MD004,MD006"_s });
    buildControls();
    // F2 on a line's description picks an item.
    grdDetail->OnAOpenWinClick = [this](const QString &xField, int xKey) {
        // LastKey is 114 for F3 and 113 for every other key that gets here.
        LastKey = xKey == Qt::Key_F3 ? 114 : 113;
        if (xField == u"MD007"_s)
            MD007AOpenWinClick();
    };
}

TfrmTAXPI03::~TfrmTAXPI03() = default;

void TfrmTAXPI03::buildControls()
{
    // The field name is passed twice because it also serves as the object name of the control.
    const auto row = [](QFormLayout *xLayout, auto *xControl, TDataSet *xData, const QString &xField,
                         const QString &xCaption) {
        return ZtAddFieldRow(xLayout, xControl, xData, xField, xCaption, xField);
    };
    const auto combo = [](QWidget *xParent, const QStringList &xItems) {
        auto *box = new TztComboBox(xParent);
        box->MapList = true;
        box->SetItems(xItems);
        return box;
    };
    const auto check
        = [this](QWidget *xParent, QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
              auto *box = new TztCheckBox(xCaption, xParent);
              box->setObjectName(xField);
              box->SetDataSource(&qryMaster);
              box->SetDataField(xField);
              xLayout->addRow(QString(), box);
              return box;
          };

    auto *pages = new QTabWidget(tsData);
    pages->setObjectName(u"pcHeader"_s);
    tsBase = new QWidget(pages);
    tsBase->setObjectName(u"tsBase"_s);
    pages->addTab(tsBase, u"基本"_s);
    auto *columns = new QHBoxLayout(tsBase);
    auto *baseLayout = new QVBoxLayout;
    columns->addLayout(baseLayout);

    pnlHead = new QWidget(tsBase);
    pnlHead->setObjectName(u"pnlHead"_s);
    auto *head = new QFormLayout(pnlHead);
    MC001 = row(head, new TZTBtnEdit(pnlHead), &qryMaster, u"MC001"_s, u"申報公司"_s);
    MC001->AMainTable = u"TAXMA"_s;
    MC001->AItem = u"W01"_s;
    MC001->setToolTip(u"[F2]申報公司資料查詢"_s);
    MC001C1 = row(head, new TztDBEdit(pnlHead), &qryMaster, u"MC001C1"_s, u"簡稱"_s);
    MC001C1->SetDisplayOnly(true);
    MC005 = row(head, new TztDBEdit(pnlHead), &qryMaster, u"MC005"_s, u"稅籍編號"_s);
    MC005->SetDisplayOnly(true);
    MC002 = row(head, new TztDBEdit(pnlHead), &qryMaster, u"MC002"_s, u"申報年月"_s);
    MC006 = row(head, new TztDBEdit(pnlHead), &qryMaster, u"MC006"_s, u"流水號"_s);
    // Click focus keeps the serial out of the Tab order, while a mouse click can still reach it.
    MC006->setFocusPolicy(Qt::ClickFocus);
    MC006->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), MC006));
    baseLayout->addWidget(pnlHead);

    m_fields = new QWidget(tsBase);
    auto *fields = new QFormLayout(m_fields);
    m_fieldsB = new QWidget(tsBase);
    auto *fieldsB = new QFormLayout(m_fieldsB);
    MC004
        = row(fields, combo(m_fields, TaxVoucher::FormatItems(false)), &qryMaster, u"MC004"_s, u"格式代號"_s);
    MC004->setMaxVisibleItems(14);
    MC007 = row(fields, new TZTBtnEdit(m_fields), &qryMaster, u"MC007"_s, u"開立日期"_s);
    MC007->AValueType = vt_Date;
    MC007->setToolTip(u"[F2] 日期快手"_s);
    MC010 = row(fields, new TztDBEdit(m_fields), &qryMaster, u"MC010"_s, u"發票號碼"_s);
    MC010->setMaxLength(10);
    // textEdited is emitted for typing and not for setText, so the rewrite below does not call
    // this handler again. The cursor is put back because setText moves it to the end, which would
    // disturb typing in the middle of the number.
    connect(MC010, &QLineEdit::textEdited, MC010, [this](const QString &xText) {
        if (xText != xText.toUpper()) {
            const int at = MC010->cursorPosition();
            MC010->setText(xText.toUpper());
            MC010->setCursorPosition(at);
        }
    });
    MC018 = row(fields, new TZTBtnEdit(m_fields), &qryMaster, u"MC018"_s, u"備註"_s);
    MC018->AValueType = vt_PS;
    MC008 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC008"_s, u"買方統一編號"_s);
    MC009 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC009"_s, u"賣方統一編號"_s);
    MC012 = row(fieldsB, combo(m_fieldsB, TaxVoucher::TaxKindItems()), &qryMaster, u"MC012"_s, u"課稅別"_s);
    MC014
        = row(fieldsB, combo(m_fieldsB, TaxVoucher::DeductionItems()), &qryMaster, u"MC014"_s, u"扣抵代號"_s);
    MC011 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC011"_s, u"銷售金額"_s);
    MC013 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC013"_s, u"營業稅額"_s);
    MC020 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC020"_s, u"來源單別"_s);
    MC021 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC021"_s, u"來源單號"_s);
    MC019 = row(fieldsB, combo(m_fieldsB, TaxVoucher::SourceItems()), &qryMaster, u"MC019"_s, u"來源方式"_s);
    MC019->SetDisplayOnly(true);
    // Both boxes are created under m_fieldsB but placed in the layout of m_fields, which makes
    // m_fields their parent.
    MC016 = check(m_fieldsB, fields, u"MC016"_s, u"彙加註記"_s);
    MC017 = check(m_fieldsB, fields, u"MC017"_s, u"洋菸酒註記"_s);
    baseLayout->addWidget(m_fields);
    baseLayout->addStretch();
    columns->addWidget(m_fieldsB, 0, Qt::AlignTop);

    tsZero = new QWidget(pages);
    tsZero->setObjectName(u"tsZero"_s);
    pages->addTab(tsZero, u"零稅率文件"_s);
    auto *zero = new QFormLayout(tsZero);
    MC022 = row(zero, new TZTBtnEdit(tsZero), &qryMaster, u"MC022"_s, u"買受人代號"_s);
    MC022->AMainTable = u"COPMA"_s;
    MC022->AItem = u"W01"_s;
    const auto phrase = [&](const QString &xField, const QString &xCaption) {
        TZTBtnEdit *edit = row(zero, new TZTBtnEdit(tsZero), &qryMaster, xField, xCaption);
        edit->AValueType = vt_PS;
        return edit;
    };
    MC023 = phrase(u"MC023"_s, u"買受人簡稱"_s);
    MC024 = phrase(u"MC024"_s, u"貨物名稱"_s);
    MC025 = row(zero, new TztDBEdit(tsZero), &qryMaster, u"MC025"_s, u"數量"_s);
    MC026 = row(zero, new TztDBEdit(tsZero), &qryMaster, u"MC026"_s, u"外銷方式"_s);
    MC027 = row(zero, combo(tsZero, TaxVoucher::ProofItems()), &qryMaster, u"MC027"_s, u"證明方式"_s);
    MC028 = phrase(u"MC028"_s, u"證明文件名稱"_s);
    MC029 = row(zero, new TztDBEdit(tsZero), &qryMaster, u"MC029"_s, u"出口報單類別"_s);
    MC030 = row(zero, new TztDBEdit(tsZero), &qryMaster, u"MC030"_s, u"證明文件號碼"_s);
    MC031 = row(zero, new TZTBtnEdit(tsZero), &qryMaster, u"MC031"_s, u"輸出或結匯日期"_s);
    MC031->AValueType = vt_Date;
    dataLayout()->insertWidget(0, pages);

    btnMC014 = AddToolAction(u"btnMC014"_s, u"改不可扣抵3"_s, [this] { btnMC014Click(); });
    btnMC014->setEnabled(false);
}

// ----- framework

bool TfrmTAXPI03::Init()
{
    CheckPower = true;
    MasterTable = u"TAXMC"_s;
    // Company, month and serial identify a voucher. HeaderKeyTaken gets this same list when a save
    // has to look for a taken key.
    MasterKeys = u"MC001,MC002,MC006"_s;
    DetailTable = u"TAXMD"_s;
    SetDetailKeys(u"MD001,MD002,MD004,MD006"_s);
    if (!TfrmDouble::Init())
        return false;
    btnConfirm->setVisible(false);
    btnUnConfirm->setVisible(false);
    btnNoUse->setVisible(false);
    FirstFocus = u"MC001"_s;
    EditFocus = u"MC018"_s;
    QBEField = u"MC004,MC008,MC009,MC010"_s;
    SetDetailAutoSeq(true);
    // These are the fields needed whatever the format. Fields needed for certain formats, such as
    // MC008, MC009 and MC010, are tested in CheckDataSet, and SetMC007Required takes MC007 off the
    // list for format 36.
    MasterRequired = u"MC002,MC004,MC007,MC012"_s;
    FieldFollows(u"MC002"_s, u"MC007"_s); // the invoice date gives the month
    DetailRequired = u"MD007"_s;
    setRememberField(u"MC001,MC002,MC004,MC012"_s);
    NumberFields[0] = u"qryMaster:MC011;qryDetail:MD010"_s;
    NumberFields[3] = u"qryMaster:MC025;qryDetail:MD008"_s;
    // Groups 5 and 6 hold the unit price and the tax; Validate_CMSMF_Self loads NumberLength at
    // the same two indices.
    NumberFields[5] = u"qryDetail:MD009"_s;
    NumberFields[6] = u"qryMaster:MC013"_s;
    QuickField = u"MC007,MC008,MC009,MC010"_s;
    QuickWhere = u"MC007,MC008,MC009,MC010"_s;
    QuickDefaultOrder = u"MC007 DESC"_s;
    return true;
}

// Captions and rules are attached to the field objects after each open. A field that is not in the
// result is skipped.
void TfrmTAXPI03::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    for (const auto &[name, caption] : kCaptions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
    // MC011 and MC012 share one rule because the tax depends on both the amount and the tax kind.
    // The handlers are virtual calls through this object where a derived form overrides them, as
    // with MC010.
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"MC001"_s, [this](TField &f) { qryMasterMC001Validate(f); } },
        { u"MC002"_s, [this](TField &f) { qryMasterMC002Validate(f); } },
        { u"MC004"_s, [this](TField &f) { qryMasterMC004Validate(f); } },
        { u"MC006"_s, [this](TField &f) { qryMasterMC006Validate(f); } },
        { u"MC007"_s, [this](TField &f) { qryMasterMC007Validate(f); } },
        { u"MC008"_s, [this](TField &f) { qryMasterMC008Validate(f); } },
        { u"MC009"_s, [this](TField &f) { qryMasterMC009Validate(f); } },
        { u"MC010"_s, [this](TField &f) { qryMasterMC010Validate(f); } },
        { u"MC011"_s, [this](TField &f) { qryMasterMC011Validate(f); } },
        { u"MC012"_s, [this](TField &f) { qryMasterMC011Validate(f); } },
        { u"MC021"_s, [this](TField &f) { qryMasterMC021Validate(f); } },
        { u"MC022"_s, [this](TField &f) { qryMasterMC022Validate(f); } },
        { u"MC027"_s, [this](TField &f) { qryMasterMC027Validate(f); } },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
    if (TField *serial = qryMaster.findField(u"MC006"_s))
        serial->onSetText = [this](TField &f, const QString &t) { qryMasterMC006SetText(f, t); };
    if (TField *month = qryMaster.findField(u"MC002"_s))
        month->editMask = YearMonthEditMask();
    for (const QString &date : { u"MC007"_s, u"MC031"_s })
        BindDateField(qryMaster.findField(date));
}

void TfrmTAXPI03::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    const QList<std::pair<QString, QString>> captions { { u"MD006"_s, u"序號"_s }, { u"MD007"_s, u"品名"_s },
        { u"MD008"_s, u"數量"_s }, { u"MD009"_s, u"單價"_s }, { u"MD010"_s, u"金額"_s },
        { u"MD011"_s, u"備註"_s } };
    for (const auto &[name, caption] : captions)
        if (TField *field = qryDetail.findField(name))
            field->displayLabel = caption;
    // Quantity and price share one rule, since a change in either one gives a new amount.
    for (const QString &name : { u"MD008"_s, u"MD009"_s })
        if (TField *field = qryDetail.findField(name))
            field->onValidate = [this](TField &f) { qryDetailMD008Validate(f); };
    // The amount is the product of quantity and price, so it cannot be typed.
    if (TField *amount = qryDetail.findField(u"MD010"_s))
        amount->readOnly = true;
}

// The value "1" in MC019 marks a voucher written by a job. Its lines are closed and most of its
// header is locked; DefaultMaster gives new vouchers "2" instead.
bool TfrmTAXPI03::IsGenerated()
{
    return S(u"MC019"_s) == u"1";
}

void TfrmTAXPI03::Put(const QString &xName, const QString &xValue)
{
    SetField(&qryMaster.fieldByName(xName), xValue, false);
}

// The rate is held as text among the system values. Text that is not a number gives 0, and with it
// a rate of zero.
double TfrmTAXPI03::TaxRate()
{
    return GetSysValue(4).trimmed().toDouble();
}

QString TfrmTAXPI03::Caption(const QString &xName)
{
    TField *field = qryMaster.findField(xName);
    return field ? field->label() : xName;
}

void TfrmTAXPI03::SetEditable(QWidget *xControl, bool xOn)
{
    SetControlEditable(xControl, xOn);
}

void TfrmTAXPI03::DefaultMaster()
{
    TfrmDouble::DefaultMaster();
    // The values are written in list order, so a later one stands over anything the rule of an
    // earlier field has set. MC012 and MC013, for example, come after MC004.
    const QList<std::pair<QString, QString>> defaults { { u"MC004"_s, u"33"_s }, { u"MC007"_s, NowDate() },
        { u"MC011"_s, u"0"_s }, { u"MC019"_s, u"2"_s }, { u"MC012"_s, u"0"_s }, { u"MC013"_s, u"0"_s },
        { u"MC014"_s, u"1"_s }, { u"MC016"_s, u"N"_s }, { u"MC017"_s, u"N"_s }, { u"MC025"_s, u"0"_s },
        { u"MC027"_s, u"1"_s } };
    for (const auto &[name, value] : defaults)
        Put(name, value);
    M(u"MC015"_s).setAsString(u"      "_s); // six blanks, not trimmed
    MasterAutoSeq = true;
    // Comes last because it reads the source and format that were just written.
    EnabledEdit();
}

void TfrmTAXPI03::DefaultDetail()
{
    TfrmDouble::DefaultDetail();
}

bool TfrmTAXPI03::grdDetailEnter()
{
    // Entry to the grid is refused while a generated voucher is being edited. Outside editing the
    // lines can still be browsed.
    if (isEditing() && IsGenerated())
        return false;
    return TfrmDouble::grdDetailEnter();
}

void TfrmTAXPI03::qryDetailBeforePost()
{
    if (IsGenerated())
        throw plat::Abort(); // the lines of a generated voucher stay as generated
    TfrmDouble::qryDetailBeforePost();
}

void TfrmTAXPI03::SetToolBar()
{
    TfrmDouble::SetToolBar();
    // The button saves its change by itself, so it is offered while OK is disabled and is shut off
    // during an open entry.
    if (btnMC014 && btnOk)
        btnMC014->setEnabled(!btnOk->isEnabled());
}

bool TfrmTAXPI03::DoMyInsert()
{
    if (!TfrmDouble::DoMyInsert())
        return false;
    Validate_CMSMF_Self();
    return true;
}

// Prepares the focus before the base opens the record, and adjusts controls and values afterwards,
// once the dataset can be written. If the base refuses, nothing but EditFocus has changed.
bool TfrmTAXPI03::DoMyEdit()
{
    if (!qryMaster.isEmpty()) {
        if (IsGenerated())
            EditFocus = TaxVoucher::IsInput(S(u"MC004"_s)) ? u"MC009"_s : u"MC008"_s;
        else if (S(u"MC019"_s) == u"2")
            EditFocus = u"MC018"_s;
    }
    if (!TfrmDouble::DoMyEdit())
        return false;
    EnabledEdit();
    const QString format = S(u"MC004"_s);
    // A format that may not be summarised must not keep a mark from earlier, so the mark is reset
    // to N on opening.
    if (!TaxVoucher::MaySummarise(format))
        Put(u"MC016"_s, u"N"_s);
    SetMC010Length(format);
    grdDetail->setReadOnly(IsGenerated());
    // The parent of a page is the tab widget's inner stack, and the parent of that is the tab
    // widget, hence the two steps. The field that takes the focus is on this tab.
    if (IsGenerated())
        static_cast<QTabWidget *>(tsBase->parentWidget()->parentWidget())->setCurrentWidget(tsBase);
    Validate_CMSMF_Self();
    return true;
}

bool TfrmTAXPI03::DoMyOk()
{
    // The serial shown since the entry began may have been used by someone else meanwhile, so a
    // new voucher draws again just before saving.
    if (MyState == msInsert && !DefaultMC006())
        return false;
    const QString issued = S(u"MC007"_s).left(6);
    const QString declared = S(u"MC002"_s).left(6);
    // Both values are cut to year and month and compared as text. A date of 20240315 with a filing
    // month of 202402 is refused, because 202403 is greater; 202403 or any later month passes.
    // When either is empty the test is left out.
    if (!issued.isEmpty() && !declared.isEmpty() && issued > declared) {
        DSMessage(u"E"_s, u"100082"_s, { Caption(u"MC002"_s), Caption(u"MC007"_s) });
        return false;
    }
    return TfrmDouble::DoMyOk();
}

void TfrmTAXPI03::qryMasterAfterScroll()
{
    TfrmDouble::qryMasterAfterScroll();
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    // Kind, source and format differ from one record to the next, so the state of the controls is
    // worked out again on each move.
    SetMC013State(S(u"MC012"_s));
    EnabledEdit();
    SetMC007Required(S(u"MC004"_s));
}

void TfrmTAXPI03::OnBodySumTotal()
{
    TfrmDouble::OnBodySumTotal();
    // With no lines the header amount stays as entered, so a voucher can be kept without any
    // detail.
    if (!Body1Clone.active() || Body1Clone.isEmpty())
        return;
    // The result goes into the header without decimals, so a sales amount of 1234.6 is written as
    // 1235. Writing MC011 also concerns the tax, which its rule derives from the amount.
    const double sum = SumClone(&Body1Clone, u"MD010"_s);
    // Tax added: the lines hold the tax at the common rate, as DefaultMC013 adds it.
    Put(u"MC011"_s, QString::number(TaxVoucher::SalesOfLines(S(u"MC012"_s), sum, TaxRate()), 'f', 0));
}

// Applies the rules that span several header fields, after the base has done its own checks. Lines
// get the base checks alone. The first refusal ends the test, while warnings are shown and the
// test goes on.
bool TfrmTAXPI03::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmDouble::CheckDataSet(xDataSet))
        return false;
    if (xDataSet != &qryMaster)
        return true;
    const QString format = S(u"MC004"_s), kind = S(u"MC012"_s), deduction = S(u"MC014"_s);
    const QString number = S(u"MC010"_s);
    const bool input = TaxVoucher::IsInput(format);
    const auto refuse = [&](const QString &xCode, const QVariantList &xArgs = {}) {
        DSMessage(u"E"_s, xCode, xArgs);
        return false;
    };
    // On an input voucher the own company is the buyer, so its number has to be there.
    if (input && S(u"MC008"_s).isEmpty())
        return refuse(u"000003"_s, { Caption(u"MC008"_s) });
    // Formats beginning with 3 need the seller's number, which the company and format rules fill
    // from the own company.
    if (format.startsWith(u'3') && S(u"MC009"_s).isEmpty())
        return refuse(u"000003"_s, { Caption(u"MC009"_s) });
    // Input of tax kind 2 or 3 cannot carry deduction code 1 or 2. Kind 3 with code 3, for
    // instance, passes this test.
    if (input && (kind == u"2" || kind == u"3") && (deduction == u"1" || deduction == u"2"))
        return refuse(u"100023"_s, { QString(Caption(u"MC012"_s) + u"、" + Caption(u"MC014"_s)) });
    // The five formats listed have number rules of their own further down. For the others a
    // missing number is accepted when MC027 is not 1, or for format 34 with tax kind 2.
    if (!oneOf(format, { u"22", u"36", u"27", u"28", u"29" })) {
        if (number.isEmpty() && S(u"MC027"_s) == u"1" && !(format == u"34" && kind == u"2"))
            return refuse(u"000003"_s, { Caption(u"MC010"_s) });
        // Formats 23, 24, 33 and 34 skip the duplicate search, the match of buyer and tax kind,
        // and the length test.
        if (!oneOf(format, { u"33", u"34", u"23", u"24" })) {
            QVariant other;
            if (!number.isEmpty()
                && CheckValue0(u"TAXMC"_s, u"V01"_s,
                    QVariantList { number, S(u"MC001"_s), S(u"MC002"_s), S(u"MC006"_s), u"N"_s }, other)) {
                const QVariantList found = other.toList();
                const QString otherFormat = found.value(0).toString().trimmed();
                // The first digit of the format decides how serious a repeated number is. Format
                // 21 against 25 is refused, with its own message if the months differ; 21 against
                // 31 gives a warning and the checks continue.
                if (otherFormat.left(1) == format.left(1)) {
                    if (found.value(1).toString().trimmed() != S(u"MC002"_s)) {
                        ShowMessage(u"發票號碼在不同申報年月重覆!"_s);
                        return false;
                    }
                    return refuse(u"100154"_s);
                }
                DSMessage(u"W"_s, u"100020"_s);
            }
            if ((format == u"21" || format == u"25") && S(u"MC009"_s).isEmpty())
                return refuse(u"000003"_s, { Caption(u"MC009"_s) });
            // Kind 0 needs an empty buyer number and kind 1 a filled one. An input voucher must
            // have MC008 by the first rule, so kind 0 cannot pass here for input.
            if ((kind == u"0" && !S(u"MC008"_s).isEmpty()) || (kind == u"1" && S(u"MC008"_s).isEmpty())) {
                DSMessage(
                    u"E"_s, u"100023"_s, { QString(Caption(u"MC008"_s) + u"、" + Caption(u"MC012"_s)) });
                ShowMessage(u"應稅內含時買方統編要空白,買方統編不為空白時 課稅別要應稅外加或零稅率或免稅 "_s);
                return false;
            }
            if (number.size() > 10)
                return refuse(u"100068"_s);
        }
    }
    if (TaxVoucher::IsCertificate(format)) {
        const QString keys = u"MC010,MC014,MC001,MC002,MC006"_s;
        // A number that fails the key check is refused for format 28; the other certificate
        // formats get a warning and go on.
        if (!KeyCheck(&M(u"MC010"_s), u"TAXMC"_s, u"V04"_s, keys, u"N"_s)) {
            if (format == u"28")
                return refuse(u"100154"_s);
            DSMessage(u"W"_s, u"100020"_s);
        }
        // A certificate must be of tax kind 1 and have no seller number. The format rule already
        // sets both when an input format is chosen.
        if (kind != u"1" || !S(u"MC009"_s).isEmpty())
            return refuse(u"100023"_s, { QString(Caption(u"MC009"_s) + u"、" + Caption(u"MC012"_s)) });
        // SetMC010Length stops typing at 14 characters and this rejects anything shorter, so a
        // typed certificate number has exactly 14.
        if (number.size() < 14)
            return refuse(u"100068"_s);
    }
    if (oneOf(format, { u"22", u"36", u"27" })) {
        if (number.size() > 10)
            return refuse(u"100068"_s);
        const auto letter = [](QChar c) { return c >= u'A' && c <= u'z'; };
        // Format 22 with a number that starts with two letters cannot be kind 1: AB12345678 is
        // refused, while 1234567890 passes this line. The length is tested first so that both
        // characters exist.
        if (format == u"22" && kind == u"1" && number.size() >= 2 && letter(number[0]) && letter(number[1]))
            return refuse(u"100023"_s, { Caption(u"MC012"_s) });
        if (kind == u"1" && S(u"MC009"_s).isEmpty())
            return refuse(u"100023"_s, { QString(Caption(u"MC009"_s) + u"、" + Caption(u"MC012"_s)) });
    }
    return true;
}

// ----- rules

bool TfrmTAXPI03::DefaultMC006()
{
    // Draws the next free serial for the company and month. While either is missing there is
    // nothing to number within, which is not treated as a failure; False means that no serial
    // could be found.
    const QString company = S(u"MC001"_s), month = S(u"MC002"_s);
    if (company.isEmpty() || month.isEmpty())
        return true;
    // Another writer (a job writing its vouchers) may take the serial just drawn.
    constexpr int kSerialDraws = 10;
    // Each round reads the highest serial, steps it and looks up the result. A serial already in
    // use leads to another round, up to ten, so the loop ends even when other writers keep taking
    // numbers.
    for (int draw = 0; draw < kSerialDraws; ++draw) {
        QVariant answer;
        QString highest;
        if (CheckValue0(u"TAXMC"_s, u"V03"_s, QVariantList { company, month }, answer))
            highest = answer.toList().value(0).toString();
        QString next;
        // When no serial can follow the highest one, the field is emptied and the message names
        // that highest value.
        if (!TaxVoucher::NextSerial(highest, next)) {
            Put(u"MC006"_s, QString());
            ShowMessage(u"最大流水號:"_s + highest + u",可能正在重整中,晚點再試..."_s);
            return false;
        }
        QVariant other;
        if (CheckValue0(u"TAXMC"_s, u"V02"_s, QVariantList { company, month, next }, other))
            continue;
        // The lookup above has just shown the serial to be free, so the flag lets
        // qryMasterMC006Validate skip the same query. It is restored when the scope is left, also
        // by an exception.
        const QScopedValueRollback drawn(m_serialDrawn, true);
        Put(u"MC006"_s, next);
        return true;
    }
    Put(u"MC006"_s, QString());
    ShowMessage(LangText(u"流水號一再被其他使用者或作業取用,請稍後再試!"_s,
        u"Each serial drawn was taken by another user or job; try again later."_s));
    return false;
}

// Handles a new voucher whose key another writer has saved first. True means that a different
// serial is in place and the lines carry it, so the save can be tried again; False leaves the
// entry under its old serial.
bool TfrmTAXPI03::DrawTakenNumber()
{
    if (MyState != msInsert || !HeaderKeyTaken(*dm, qryMaster, MasterTable, MasterKeys))
        return false;
    const QString taken = S(u"MC006"_s);
    try {
        // The new serial must exist and differ from the taken one, or a second attempt would meet
        // the same conflict. The line keys have to follow, since MD004 is matched with MC006.
        if (DefaultMC006() && !S(u"MC006"_s).isEmpty() && S(u"MC006"_s) != taken) {
            StampLineKeys();
            return true;
        }
        // The entry stays as it was saved, under the serial that was taken.
        const QScopedValueRollback drawn(m_serialDrawn, true);
        // The flag is needed here because the serial being put back is known to be in use; the
        // normal rule would refuse it with an error.
        Put(u"MC006"_s, taken);
    } catch (const plat::Abort &) {
    }
    return false;
}

// Works out the tax from the kind, amount and rate now in the header and writes it without
// decimals. It replaces a tax entered by hand, so a manual correction has to come after the last
// change of amount or kind.
void TfrmTAXPI03::DefaultMC013()
{
    Put(u"MC013"_s,
        QString::number(TaxVoucher::TaxOf(S(u"MC012"_s), M(u"MC011"_s).asFloat(), TaxRate()), 'f', 0));
}

bool TfrmTAXPI03::CheckMC001_MC002_MC006()
{
    const QString company = S(u"MC001"_s), month = S(u"MC002"_s), serial = S(u"MC006"_s);
    // An incomplete key cannot clash yet, so it passes without a query.
    if (company.isEmpty() || month.isEmpty() || serial.isEmpty())
        return true;
    QVariant answer;
    if (!CheckValue0(u"TAXMC"_s, u"V02"_s, QVariantList { company, month, serial }, answer))
        return true;
    DSMessage(u"E"_s, u"000002"_s,
        { QString(Caption(u"MC001"_s) + u'-' + Caption(u"MC002"_s) + u'-' + Caption(u"MC006"_s)) });
    return false;
}

void TfrmTAXPI03::Validate_CMSMF_Self()
{
    QVariant answer;
    if (!CheckValue0(u"CMSMF"_s, u"V01"_s, QVariantList { GetSysValue(3) }, answer))
        return;
    const QVariantList values = answer.toList();
    // The second value of the answer sets length 5, and the third sets lengths 1 and 6 together.
    // Without an answer the lengths keep their earlier values.
    NumberLength[5] = values.value(1).toString().trimmed().toInt();
    NumberLength[1] = NumberLength[6] = values.value(2).toString().trimmed().toInt();
}

void TfrmTAXPI03::SetMC013State(const QString &xMC012)
{
    MC013->setEnabled(xMC012 != u"0");
    const QString source = S(u"MC019"_s);
    // The tax of a generated voucher is fixed. On one entered by hand it is fixed for kinds 0, 2,
    // 3 and D and open for kind 1, the same choice that EnabledEdit makes for kind 1.
    const bool fixed = source == u"1" || (source == u"2" && oneOf(xMC012, { u"0", u"2", u"3", u"D" }));
    SetEditable(MC013, !fixed);
}

// Proof kind 1 opens the document name, and any other kind opens the export declaration type. The
// field that is closed is also emptied, so both cannot be filled by switching between kinds.
void TfrmTAXPI03::SetMC028MC029State(const QString &xMC027)
{
    const bool byName = xMC027 == u"1";
    SetEditable(MC028, byName);
    SetEditable(MC029, !byName);
    // The method sets the controls in any state, but clears a value just while the record is being
    // edited or inserted.
    if (inEdit(qryMaster))
        Put(byName ? u"MC029"_s : u"MC028"_s, QString());
}

// Format 36 is the one format that may lack an issue date. The required list and the background
// colour are changed together, so that what the user sees agrees with what is checked.
void TfrmTAXPI03::SetMC007Required(const QString &xMC004)
{
    QPalette palette = MC007->palette();
    if (xMC004 == u"36") {
        RemoveRequiredFields(u"qryMaster:MC007"_s);
        palette.setColor(QPalette::Base, MC007->style()->standardPalette().color(QPalette::Base));
    } else {
        // This runs on every scroll and format change; the test keeps MC007 from being added to
        // the list again each time.
        if (!RequiredFieldsOf(u"qryMaster"_s).contains(u"MC007"_s))
            AddRequiredFields(u"qryMaster:MC007"_s);
        palette.setColor(QPalette::Base, kRequiredColour);
    }
    MC007->setPalette(palette);
}

void TfrmTAXPI03::SetMC010Length(const QString &xMC004)
{
    // Certificates take numbers of 14 characters and the other formats 10, in line with the
    // lengths tested in CheckDataSet.
    MC010->setMaxLength(TaxVoucher::IsCertificate(xMC004) ? 14 : 10);
}

// Opens or locks the controls by source and format, and does nothing unless the record is being
// edited or inserted. Callers run it after changing MC004 or MC019, as it reads both from the
// record.
void TfrmTAXPI03::EnabledEdit()
{
    if (!inEdit(qryMaster))
        return;
    const QString source = S(u"MC019"_s), format = S(u"MC004"_s);
    // The panel with company, month and serial, the key of the voucher, is open for source "2"
    // alone. This holds even without edit rights, as it is set before that test.
    pnlHead->setEnabled(source == u"2");
    if (!EditPower)
        return;
    const bool input = TaxVoucher::IsInput(format);
    if (source != u"1") {
        for (QWidget *control : std::initializer_list<QWidget *> {
                 MC004, MC007, MC008, MC009, MC010, MC011, MC012, MC020, MC021 })
            SetEditable(control, true);
        SetEditable(MC013, S(u"MC012"_s) == u"1");
        MC019->SetDisplayOnly(false);
    } else {
        // On a generated voucher amounts, dates and numbers stay as the job wrote them. What
        // remains open here is the number of the other party: MC009 for input, MC008 for output.
        for (QWidget *control :
            std::initializer_list<QWidget *> { MC004, MC007, MC010, MC011, MC012, MC013, MC020, MC021 })
            SetEditable(control, false);
        SetEditable(MC008, !input);
        SetEditable(MC009, input);
    }
    // These two depend on the format and not on the source, so they also apply to generated
    // vouchers.
    SetEditable(MC016, TaxVoucher::MaySummarise(format));
    SetEditable(MC014, input);
}

void TfrmTAXPI03::btnMC014Click()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    // Sets the deduction code to 3 on the current record and applies it in a transaction at once,
    // without DoMyEdit or DoMyOk and the month comparison made there.
    qryMaster.edit();
    M(u"MC014"_s).setAsString(u"3"_s);
    qryMaster.post();
    ApplyInTransaction({ &qryMaster });
}

void TfrmTAXPI03::MD007AOpenWinClick()
{
    TField *name = qryDetail.findField(u"MD007"_s);
    if (!name)
        return;
    F2WinDatas(name, u",MD007"_s, u"INVMB"_s, u"W01"_s, QVariant(), false, false);
    // A picked item is posted straight away when the line is being edited; posting outside that
    // state would be an error.
    if (inEdit(qryDetail))
        qryDetail.post();
}

// ----- field handlers

void TfrmTAXPI03::qryMasterMC001Validate(TField &Sender)
{
    // The old short name is cleared before the lookup, so a refused code is not left beside the
    // name of another company.
    SetField(&M(u"MC001C1"_s), QString(), false);
    QVariant answer;
    if (!CheckReturn(&Sender, u"TAXMA"_s, u"V01"_s, QVariant(), answer, u"E"_s))
        return;
    const QVariantList company = answer.toList();
    SetField(&M(u"MC001C1"_s), company.value(0).toString(), false);
    SetField(&M(u"MC001C2"_s), company.value(1).toString(), false);
    Put(u"MC005"_s, company.value(2).toString());
    // The own company is the buyer on input vouchers and the seller on output ones, so its number
    // goes to MC008 or MC009 accordingly.
    Put(TaxVoucher::IsInput(S(u"MC004"_s)) ? u"MC008"_s : u"MC009"_s, S(u"MC001C2"_s));
    // Serials are counted within company and month, so a change of company needs a new one.
    DefaultMC006();
}

void TfrmTAXPI03::qryMasterMC002Validate(TField &Sender)
{
    YMFieldValidate(Sender);
    // The month is part of the key the serial is counted in, so a new month draws a new serial.
    DefaultMC006();
}

void TfrmTAXPI03::qryMasterMC004Validate(TField &Sender)
{
    const QString format = Sender.asString().trimmed();
    // Puts the own company's number on the side the format calls for and empties the other side,
    // so a number typed earlier for the other party is lost on a format change. Deduction codes
    // belong to input: output clears the code, and input falls back to 1 if there is none.
    if (!TaxVoucher::IsInput(format)) {
        Put(u"MC008"_s, QString());
        Put(u"MC009"_s, S(u"MC001C2"_s));
        Put(u"MC014"_s, QString());
        SetEditable(MC014, false);
    } else {
        Put(u"MC008"_s, S(u"MC001C2"_s));
        Put(u"MC009"_s, QString());
        if (S(u"MC014"_s).isEmpty())
            Put(u"MC014"_s, u"1"_s);
        SetEditable(MC014, true);
    }
    // The kind is forced to 1 before the tax is worked out below, which reads MC012.
    if (TaxVoucher::IsCertificate(format))
        Put(u"MC012"_s, u"1"_s);
    DefaultMC013();
    SetMC010Length(format);
    EnabledEdit();
    if (!TaxVoucher::MaySummarise(format))
        Put(u"MC016"_s, u"N"_s);
    SetMC007Required(format);
}

void TfrmTAXPI03::qryMasterMC006Validate(TField &)
{
    // Serials drawn by the form were looked up already, and one put back by DrawTakenNumber must
    // not be refused. A typed serial that exists is rejected by the exception.
    if (!m_serialDrawn && !CheckMC001_MC002_MC006())
        throw plat::Abort();
}

void TfrmTAXPI03::qryMasterMC006SetText(TField &Sender, const QString &Text)
{
    QString serial;
    // Text that cannot be turned into a serial leaves the field unchanged.
    if (TaxVoucher::TypedSerial(Text, serial))
        Sender.setAsString(serial);
}

void TfrmTAXPI03::qryMasterMC007Validate(TField &Sender)
{
    DateFieldValidate(Sender);
    // The filing month follows the issue date: 20240315 gives 202403. A user who wants a later
    // month has to enter it after the date.
    Put(u"MC002"_s, Sender.asString().trimmed().left(6));
}

void TfrmTAXPI03::qryMasterMC008Validate(TField &Sender)
{
    const QString number = Sender.asString().trimmed();
    // A buyer number that fails the check brings a warning and is kept; the seller's number in
    // MC009 is refused in the same case.
    if (!number.isEmpty() && !CheckBusinessNo(number))
        DSMessage(u"W"_s, u"100021"_s);
}

void TfrmTAXPI03::qryMasterMC009Validate(TField &Sender)
{
    const QString number = Sender.asString().trimmed();
    if (!number.isEmpty() && !CheckBusinessNo(number)) {
        DSMessage(u"W"_s, u"100021"_s);
        // The exception rejects the value, so the warning above is not something the user can pass
        // over.
        throw plat::Abort();
    }
}

void TfrmTAXPI03::qryMasterMC010Validate(TField &Sender)
{
    const QString number = Sender.asString().trimmed();
    if (number.isEmpty())
        return;
    const QString format = S(u"MC004"_s);
    if (!oneOf(format, { u"22", u"36", u"27", u"28", u"29" })) {
        const QString form = CheckInvoiceNo(number);
        // For formats 24 and 34 a number of the wrong form is accepted with a warning. The other
        // formats checked here refuse it, with one message for the answer N and another for the
        // remaining answers.
        if (format == u"24" || format == u"34") {
            if (form != u"Y")
                DSMessage(u"W"_s, u"100088"_s);
        } else if (form != u"Y") {
            DSMessage(u"E"_s, form == u"N" ? u"100068"_s : u"100044"_s);
            throw plat::Abort();
        }
    }
    // One customer setting adds a comparison of the number with the invoice date. It warns and
    // does not refuse.
    if (Glb && Glb->CustomID == u"VUKE" && !oneOf(format, { u"23", u"24", u"33", u"34" })
        && dm->CheckInvoiceNoEng(S(u"MC007"_s), number) == u"E")
        DSMessage(u"W"_s, u"字軌輸入可能有誤"_s);
    // Formats with an original, such as returns and allowances, go on to copy values from the
    // voucher that has the same number. For the others the rule ends here.
    const QString original = TaxVoucher::OriginalFormat(format);
    if (original.isEmpty())
        return;
    // The counter takes the statement as text: the typed number goes in as a literal.
    const QString sql = u"select * from TAXMC WHERE MC004="_s + QuotedStr(original) + u" AND MC010="_s
        + QuotedStr(number) + u" "_s;
    const QVariant rows = GetCounter(u"SimpleSql"_s,
        QVariantList { sql,
            u"MC001,MC008,MC009,MC011,MC012,MC013,MC014,MC016,MC017,MC018,MC022,MC023,MC024,MC025,"
            u"MC026,MC027,MC028"_s,
            dm->DBName });
    // The answer is a list of rows when the query worked. Anything else, or no row, leaves the
    // header as typed.
    if (rows.typeId() != QMetaType::QVariantList || rows.toList().isEmpty())
        return;
    const QVariantList found = rows.toList().first().toList();
    // The targets follow the order of the columns requested, shifted by one because column 0 is
    // MC001, which is not copied. MC008 takes column 1 and MC011 column 3. MC013 comes after MC011
    // and MC012, so the original's tax stands over the one their rule computes.
    const QStringList targets { u"MC008"_s, u"MC009"_s, u"MC011"_s, u"MC012"_s, u"MC013"_s, u"MC014"_s,
        u"MC016"_s, u"MC017"_s, u"MC018"_s };
    for (int i = 0; i < targets.size(); ++i) {
        const QVariant value = found.value(i + 1);
        // Numbers are passed as fixed text with six decimals, so 1050 becomes 1050.000000.
        Put(targets[i],
            value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 6)
                                                : value.toString());
    }
}

void TfrmTAXPI03::qryMasterMC011Validate(TField &Sender)
{
    DefaultMC013();
    // When the kind itself is being changed, its new value is taken from the sender; a change of
    // amount reads the kind from the record.
    SetMC013State(Sender.fieldName() == u"MC012" ? Sender.asString().trimmed() : S(u"MC012"_s));
}

void TfrmTAXPI03::qryMasterMC021Validate(TField &Sender)
{
    const QString type = S(u"MC020"_s), number = Sender.asString().trimmed();
    if (type.isEmpty() || number.isEmpty())
        return;
    // Input vouchers are looked up in ACPTA and output vouchers in ACRTA. A source document that
    // is not found causes a warning, and the number is kept.
    const QString table = TaxVoucher::IsInput(S(u"MC004"_s)) ? u"ACPTA"_s : u"ACRTA"_s;
    QVariant answer;
    if (!CheckValue0(table, u"V03"_s, QVariantList { type, number }, answer))
        DSMessage(u"W"_s, u"000004"_s, { QString(Caption(u"MC020"_s) + u" - " + Caption(u"MC021"_s)) });
}

void TfrmTAXPI03::qryMasterMC022Validate(TField &Sender)
{
    BasCheck(&Sender, u"COPMA"_s, u"V01"_s, u"MC023"_s, u"E"_s);
}

void TfrmTAXPI03::qryMasterMC027Validate(TField &Sender)
{
    SetMC028MC029State(Sender.asString().trimmed());
}

void TfrmTAXPI03::qryDetailMD008Validate(TField &Sender)
{
    const double quantity = qryDetail.fieldByName(u"MD008"_s).asFloat();
    const double price = qryDetail.fieldByName(u"MD009"_s).asFloat();
    // The amount is quantity times price with six decimals: 3 at 12.5 gives 37.500000. Both fields
    // are read from the line, so it does not matter which of them was changed.
    SetField(&qryDetail.fieldByName(u"MD010"_s), QString::number(quantity * price, 'f', 6), false);
    (void)Sender;
}

QN_REGISTER_FORM(TfrmTAXPI03)

#include "moc_TAXPI03.cpp"
