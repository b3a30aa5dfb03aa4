/*
 * Builds the maintenance form for saved cashier bills on top of the cashier form TfrmPOSZI01, with
 * qryMaster as the bill's head and qryHand1 as its lines. The constructor lays out the tabs and
 * adds field handlers that run after the inherited ones. Init() then lends this form's own labels,
 * input line and grid to the base class before the base starts. m_controls maps a column to its
 * control, and the locking of fields and the captions both work through it. SetToolBar() derives
 * from the master's state what may be clicked or edited.
 */
#include "pos/forms/POSPI12.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "platform/Errors.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// A page of field rows in columns of form layouts.
class FieldPage {
public:
    // Puts xColumns form layouts side by side and hangs them under the page's vertical layout,
    // creating that layout if the page has none. Once this is done, each column's parentWidget()
    // is the page, which the row helpers in buildLayout() use as parent for new controls.
    FieldPage(QWidget *xPage, int xColumns) : m_page(xPage)
    {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < xColumns; ++i) {
            auto *column = new QFormLayout;
            column->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
            m_columns << column;
            row->addLayout(column, 1);
        }
        auto *outer = qobject_cast<QVBoxLayout *>(xPage->layout());
        if (!outer)
            outer = new QVBoxLayout(xPage);
        outer->addLayout(row);
    }
    // The index is not checked beyond QList::at(), so it must be below the column count given to
    // the constructor.
    QFormLayout *column(int i) const { return m_columns.at(i); }
    QWidget *page() const { return m_page; }

private:
    QWidget *m_page;
    QList<QFormLayout *> m_columns;
};

} // namespace

TfrmPOSPI12::TfrmPOSPI12(QWidget *parent, TdmBase *xDm) : TfrmPOSZI01(parent, xDm)
{
    // The layout is built before any data is opened; the handlers below find their fields only
    // when qryMaster opens, so they are attached in afterOpen.
    setWindowTitle(u"收銀資料維護(POSPI12)"_s);
    buildLayout();
    resize(790, 740);
    // the bill's own handlers after those of the cashier form
    qryMaster.afterOpen = [this, base = qryMaster.afterOpen](TDataSet &xSet) {
        // The inherited handler goes first, so that field handlers it sets are already in place
        // when chain() wraps them.
        if (base)
            base(xSet);
        // Wraps a field's current onChange: the earlier handler runs first, then the new rule. A
        // column the query does not return is skipped, so the rules also tolerate a narrower
        // select.
        const auto chain = [this](const QString &xName, std::function<void(TField &)> xRule) {
            TField *field = qryMaster.findField(xName);
            if (!field)
                return;
            field->onChange = [previous = field->onChange, xRule](TField &f) {
                if (previous)
                    previous(f);
                xRule(f);
            };
        };
        chain(u"CANCEL"_s, [this](TField &f) {
            if (TField *alias = qryMaster.findField(u"CANCELC"_s))
                alias->setAsString(f.asString());
        });
        chain(u"CANCELC"_s, [this](TField &) { Rules.CANCELCChanged(); });
        chain(u"CNO"_s, [this](TField &) { SetTG016(); });
        // The order matters here: SetTG016() locks and unlocks fields and stamps the invoice
        // before TAXNOChanged() sees the new number.
        chain(u"TAXNO"_s, [this](TField &) {
            SetTG016();
            Rules.TAXNOChanged();
        });
        chain(u"TG263"_s, [this](TField &) { Rules.TG263Changed(); });
    };
}

TfrmPOSPI12::~TfrmPOSPI12() = default;

// ----- layout

void TfrmPOSPI12::buildLayout()
{
    // Order counts in this method: pages first, then the row helpers, then the controls, and only
    // then the calls that lock fields, because SetFieldEnabled() does nothing for a name not yet
    // in m_controls.
    QVBoxLayout *data = dataLayout();
    auto *head = new QWidget(tsData);
    head->setObjectName(u"pnlHead"_s);
    buildHead(head);
    data->addWidget(head);
    pcBill = new QTabWidget(tsData);
    pcBill->setObjectName(u"pcBill"_s);
    data->addWidget(pcBill, 1);
    // Takes the page pointer by reference, so the call itself sets the member, and the tabs appear
    // in the order of the calls.
    const auto page = [this](QWidget *&xPage, const QString &xName, const QString &xCaption) {
        xPage = new QWidget(pcBill);
        xPage->setObjectName(xName);
        pcBill->addTab(xPage, xCaption);
    };
    page(tsBase, u"tsBase"_s, u"基本"_s);
    page(tsBase2, u"tsBase2"_s, u"基本二"_s);
    page(tsEInvoice, u"tsEInvoice"_s, u"電子發票"_s);
    page(tsReturn, u"tsReturn"_s, u"退貨資料"_s);
    page(tsCashier, u"tsCashier"_s, u"結帳區"_s);
    page(tsLines, u"tsLines"_s, u"子單頭瀏覽"_s);

    // Without xName the control is named after its column and registered in m_controls. With xName
    // it is a second view of a column shown elsewhere and stays out of the map: TAXNO_2 must not
    // replace TAXNO, or locking TAXNO would reach only the copy.
    const auto edit = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption,
                          const QString &xName = QString()) {
        auto *control = ZtAddFieldRow(xForm, new TztDBEdit(xForm->parentWidget()), &qryMaster, xField,
            xCaption, xName.isEmpty() ? xField : xName);
        if (xName.isEmpty())
            m_controls.insert(xField, control);
        return control;
    };
    const auto shown = [&edit](QFormLayout *xForm, const QString &xField, const QString &xCaption,
                           const QString &xName = QString()) {
        TztDBEdit *control = edit(xForm, xField, xCaption, xName);
        control->SetDisplayOnly(true);
        return control;
    };
    // Each item is written as caption, tab, stored code, for example "P:保留", a tab and "P". An
    // item with nothing after the tab stands for an empty value.
    const auto combo = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption,
                           const QStringList &xItems) {
        auto *box = new TztComboBox(xForm->parentWidget());
        box->MapList = true;
        box->SetItems(xItems);
        ZtAddFieldRow(xForm, box, &qryMaster, xField, xCaption, xField);
        m_controls.insert(xField, box);
        return box;
    };
    // The box carries its own caption, so it takes a whole form row without a separate label, and
    // data source and field are set here by hand.
    const auto check = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption) {
        auto *box = new TztCheckBox(xCaption, xForm->parentWidget());
        box->setObjectName(xField);
        box->SetDataSource(&qryMaster);
        box->SetDataField(xField);
        xForm->addRow(box);
        m_controls.insert(xField, box);
        return box;
    };

    // 基本
    FieldPage base(tsBase, 2);
    edit(base.column(0), u"STORENO"_s, u"門市"_s);
    shown(base.column(0), u"STORENAME"_s, u"門市名稱"_s);
    edit(base.column(0), u"POSNO"_s, u"收銀單號"_s);
    edit(base.column(0), u"DATE1"_s, u"日期"_s);
    check(base.column(0), u"EXPORT"_s, u"匯出碼"_s);
    edit(base.column(0), u"CLERKNO"_s, u"收銀員"_s);
    shown(base.column(0), u"MF002C"_s, u"收銀員名稱"_s);
    edit(base.column(0), u"CNO"_s, u"會員"_s);
    shown(base.column(0), u"CNAME"_s, u"會員名稱"_s);
    edit(base.column(1), u"TAXNO"_s, u"發票號碼"_s);
    combo(base.column(1), u"CANCEL"_s, u"作廢碼"_s,
        { u"Y:作廢\tY"_s, u"P:保留\tP"_s, u"<空白>\t"_s, u"<正常>\tN"_s });
    edit(base.column(1), u"POSID"_s, u"收銀機"_s);
    edit(base.column(1), u"TIME1"_s, u"時間"_s);
    edit(base.column(1), u"CONO"_s, u"統一編號"_s);
    edit(base.column(1), u"SALEMAN"_s, u"業務員"_s);
    shown(base.column(1), u"SALENAME"_s, u"業務員名稱"_s);
    auto *subtotal = new QPushButton(u"小計"_s, tsBase);
    subtotal->setObjectName(u"btnPrintSum"_s);
    connect(subtotal, &QPushButton::clicked, this, [this] { RunClick([this] { DoMyPrint(false); }); });
    base.column(1)->addRow(subtotal);
    auto *warnings = new QVBoxLayout;
    for (const QString &text :
        { u"勿亂用.照流程修正"_s, u"改收銀員個績表需重跑"_s, u"當日改前台即可.隔日以後前後台都要改"_s }) {
        auto *label = new QLabel(text, tsBase);
        label->setStyleSheet(u"color: red"_s);
        warnings->addWidget(label);
    }
    // The cast succeeds because FieldPage has just given the page a QVBoxLayout; the same holds
    // for the other pages that end with addStretch().
    qobject_cast<QVBoxLayout *>(tsBase->layout())->addLayout(warnings);
    qobject_cast<QVBoxLayout *>(tsBase->layout())->addStretch();

    // 基本二
    FieldPage base2(tsBase2, 2);
    edit(base2.column(0), u"PS"_s, u"備註"_s);
    edit(base2.column(0), u"CON_DATE"_s, u"確認日期"_s);
    check(base2.column(0), u"CONFIRM"_s, u"保留"_s);
    edit(base2.column(1), u"COST1"_s, u"成本1"_s);
    edit(base2.column(1), u"COST2"_s, u"成本2"_s);
    edit(base2.column(1), u"BONUSALL"_s, u"紅利累計"_s);
    edit(base2.column(1), u"BONUSDIS"_s, u"紅利折抵"_s);
    // The stretch takes up the spare height, so the rows stay together at the top of the page.
    qobject_cast<QVBoxLayout *>(tsBase2->layout())->addStretch();

    // 電子發票
    FieldPage einv(tsEInvoice, 3);
    combo(einv.column(0), u"TG252"_s, u"捐贈註記"_s, { u"0.非捐贈發票\t0"_s, u"1.捐贈發票\t1"_s });
    edit(einv.column(0), u"TG253"_s, u"愛心碼"_s);
    combo(einv.column(0), u"TG254"_s, u"載具類別"_s,
        { u"空白\t"_s, u"手機條碼\t3J0002"_s, u"自然人憑證條碼\tCQ0001"_s });
    edit(einv.column(0), u"TG255"_s, u"載具顯碼"_s);
    edit(einv.column(0), u"TG256"_s, u"載具隱碼"_s);
    combo(
        einv.column(0), u"TG272"_s, u"註銷"_s, { u"N.無\tN"_s, u"y.已註銷\ty"_s, u"Y.已註銷重新開立\tY"_s });
    check(einv.column(0), u"TG257"_s, u"紙本電子發票列印註記"_s);
    check(einv.column(0), u"TG259"_s, u"發票開立上傳碼"_s);
    edit(einv.column(0), u"TG041"_s, u"列印次數"_s);
    edit(einv.column(0), u"TG251"_s, u"開立時間"_s);
    edit(einv.column(1), u"TG265"_s, u"上傳日期"_s);
    edit(einv.column(1), u"TG268"_s, u"接收日期"_s);
    edit(einv.column(1), u"TG269"_s, u"卡號末四碼"_s);
    edit(einv.column(1), u"TG258"_s, u"隨機碼"_s);
    check(einv.column(1), u"TG263"_s, u"發票作廢碼"_s);
    check(einv.column(1), u"TG264"_s, u"發票作廢上傳碼"_s);
    check(einv.column(1), u"TG271"_s, u"發票作廢接收確認碼"_s);
    edit(einv.column(1), u"TG260"_s, u"作廢日期"_s);
    edit(einv.column(1), u"TG261"_s, u"作廢時間"_s);
    auto *reason = ZtAddFieldRow(
        einv.column(2), new TZTBtnEdit(tsEInvoice), &qryMaster, u"TG262"_s, u"作廢原因"_s, u"TG262"_s);
    reason->AValueType = vt_PS;
    reason->setLookupButton(true);
    // This control is not made by the edit helper, so it has to be registered here; otherwise the
    // lock on TG262 below would find nothing.
    m_controls.insert(u"TG262"_s, reason);
    edit(einv.column(2), u"TG267"_s, u"作廢核准文號"_s);
    edit(einv.column(2), u"TG270"_s, u"上傳訊息"_s);
    shown(einv.column(2), u"TAXNO"_s, u"發票號碼"_s, u"TAXNO_2"_s);
    shown(einv.column(2), u"POSNO"_s, u"收銀單號"_s, u"POSNO_2"_s);
    shown(einv.column(2), u"CONO"_s, u"統一編號"_s, u"CONO_2"_s);
    shown(einv.column(2), u"DATE1"_s, u"日期"_s, u"DATE1_2"_s);
    qobject_cast<QVBoxLayout *>(tsEInvoice->layout())->addStretch();
    // These columns start out locked. They remain visible, and a later SetFieldEnabled() can open
    // them again.
    for (const QString &name :
        { u"TG265"_s, u"TG268"_s, u"TG269"_s, u"TG258"_s, u"TG261"_s, u"TG270"_s, u"TG260"_s, u"TG262"_s })
        SetFieldEnabled(name, false);
    for (const QString &name : { u"TG263"_s, u"TG264"_s })
        SetFieldEnabled(name, false);

    // 退貨資料
    FieldPage ret(tsReturn, 2);
    edit(ret.column(0), u"STORENO_O"_s, u"原門市"_s);
    edit(ret.column(0), u"POSNO_O"_s, u"原收銀單號"_s);
    edit(ret.column(0), u"TAXNO_O"_s, u"原發票號碼"_s);
    check(ret.column(1), u"RET_GOOD"_s, u"已退貨"_s);
    edit(ret.column(1), u"DATE1_O"_s, u"原日期"_s);
    qobject_cast<QVBoxLayout *>(tsReturn->layout())->addStretch();

    buildCashierPage();
    buildLinesPage();

    btnHandMake = AddToolAction(u"btnHandMake"_s, u"產生 沖帳退貨"_s, [this] { btnHandMakeClick(); });
    // Stays off until SetToolBar() finds the master browsing.
    btnHandMake->setEnabled(false);
    btnPOSPI16 = AddToolAction(u"btnPOSPI16"_s, u"會員資料"_s, [this] { btnPOSPI16Click(); });
    btnPOSLD = AddToolAction(u"btnPOSLD"_s, u"紅利明細"_s, [this] { btnPOSLDClick(); });
    // This form offers no insert, delete, confirm or void action of its own toolbar; a button may
    // be null, hence the test.
    for (QAction *action : { btnInsert, btnDelete, btnConfirm, btnUnConfirm, btnNoUse })
        if (action)
            action->setVisible(false);
}

// Fills the strip above the tabs, which stays in view whichever page is chosen. RET_NEW and
// INVKIND are display-only, while TG266 is left as an ordinary edit; the three are registered by
// hand because the helpers of buildLayout() are local to it.
void TfrmPOSPI12::buildHead(QWidget *xParent)
{
    // The title line on a row of its own, the whole width: an error is read whole.
    auto *head = new QVBoxLayout(xParent);
    head->setContentsMargins(0, 0, 0, 0);
    lblTitleUI = new QLabel(xParent);
    lblTitleUI->setObjectName(u"lblTitleUI"_s);
    lblTitleUI->setWordWrap(true);
    head->addWidget(lblTitleUI);
    auto *row = new QHBoxLayout;
    head->addLayout(row);
    auto *form = new QFormLayout;
    auto *kind = new TztDBEdit(xParent);
    ZtAddFieldRow(form, kind, &qryMaster, u"RET_NEW"_s, u"退貨別"_s, u"RET_NEW"_s);
    kind->SetDisplayOnly(true);
    m_controls.insert(u"RET_NEW"_s, kind);
    row->addLayout(form);
    auto *form2 = new QFormLayout;
    auto *invoice = new TztComboBox(xParent);
    invoice->MapList = true;
    invoice->SetItems({ u"不使用發票\t0"_s, u"HPC 2000PDX型\t1"_s, u"HPC 2000PDXT型(中文)\t2"_s,
        u"USB發票機\t3"_s, u"電子發票機\t4"_s, u"三聯發票機\t5"_s });
    ZtAddFieldRow(form2, invoice, &qryMaster, u"INVKIND"_s, u"發票機"_s, u"INVKIND"_s);
    invoice->SetDisplayOnly(true);
    m_controls.insert(u"INVKIND"_s, invoice);
    auto *state = new TztDBEdit(xParent);
    ZtAddFieldRow(form2, state, &qryMaster, u"TG266"_s, u"發票狀態"_s, u"TG266"_s);
    m_controls.insert(u"TG266"_s, state);
    row->addLayout(form2);
    row->addStretch();
}

// Creates the cashier's widgets under names ending in UI. They become usable to the inherited code
// only when Init() copies them to the base class's pointers.
void TfrmPOSPI12::buildCashierPage()
{
    auto *outer = new QVBoxLayout(tsCashier);
    auto *panels = new QHBoxLayout;
    const auto panel = [this, panels](QLabel *&xLabel, const QString &xName) {
        xLabel = new QLabel(tsCashier);
        xLabel->setObjectName(xName);
        xLabel->setFrameShape(QFrame::Panel);
        xLabel->setMinimumWidth(60);
        panels->addWidget(xLabel, 1);
    };
    panel(pnlPriceUI, u"pnlPriceUI"_s);
    panel(pnlStatusUI, u"pnlStatusUI"_s);
    panel(pnlModeUI, u"pnlModeUI"_s);
    panel(pnlUserUI, u"pnlUserUI"_s);
    panel(edMonthUI, u"edMonthUI"_s);
    panel(edTimeUI, u"edTimeUI"_s);
    outer->addLayout(panels);
    auto *input = new QHBoxLayout;
    pnlInputUI = new QLabel(tsCashier);
    pnlInputUI->setObjectName(u"pnlInputUI"_s);
    pnlInputUI->setMinimumWidth(90);
    input->addWidget(pnlInputUI);
    EditInputUI = new QLineEdit(tsCashier);
    EditInputUI->setObjectName(u"EditInputUI"_s);
    input->addWidget(EditInputUI, 1);
    outer->addLayout(input);
    auto *middle = new QHBoxLayout;
    auto *keys = new QGridLayout;
    // Position in this list decides the place in the grid, three to a row, filled from left to
    // right.
    const QList<std::pair<QString, std::function<void()>>> buttons {
        { u"總計"_s, [this] { BillTotal(); } },
        { u"收銀員"_s, [this] { DoModiClerk(); } },
        { u"改單價"_s, [this] { ItemPrice(); } },
        { u"改數量"_s, [this] { ItemQty(); } },
        { u"刪明細"_s, [this] { ItemDelete(); } },
        { u"退換貨"_s, [this] { DoReturn(); } },
        { u"小計"_s, [this] { DoHandTotal(); } },
        { u"統編"_s, [this] { BillCoNo(); } },
        { u"折讓"_s, [this] { BillDiscount(); } },
        { u"抵用券"_s, [this] { DoPAYBILL(u"TA052"_s, u"抵用券"_s); } },
        { u"信用卡"_s, [this] { DoCREDITCARD(); } },
        { u"會員"_s, [this] { BillCusNo(); } },
        { u"賒帳"_s, [this] { DoNOTPAYED(); } },
        { u"重新顯示"_s, [this] { DoReOpen(true); } },
        { u"放棄此單"_s, [this] { NouseBill(); } },
        { u"上一張"_s, [this] { BillSkip(-1); } },
        { u"下一張"_s, [this] { BillSkip(1); } },
        { u"交換班"_s, [this] { DoChangeUser(); } },
        { u"自訂2"_s, [this] { DoDefine2(); } },
        { u"保留帳"_s, [this] { BillMarkPay(); } },
        { u"紅利合計"_s, [this] { BitBtn1Click(); } },
    };
    int n = 0;
    for (const auto &[caption, click] : buttons) {
        auto *button = new QPushButton(caption, tsCashier);
        // Without focus on the buttons, a click leaves the cursor in the input line.
        button->setFocusPolicy(Qt::NoFocus);
        // Copies the function into the handler, since the list is local and gone when the button
        // is clicked.
        connect(button, &QPushButton::clicked, this, [this, click] { RunClick(click); });
        // The entry "保留帳" has n = 19, so it lands in row 19 / 3 = 6, column 19 % 3 = 1.
        keys->addWidget(button, n / 3, n % 3);
        // The button is recognised by its caption alone; whoever changes the text in the list must
        // change it here too, or btnMarkPayUI is never set.
        if (caption == u"保留帳"_s)
            btnMarkPayUI = button;
        ++n;
    }
    middle->addLayout(keys, 1);
    Image1UI = new QLabel(tsCashier);
    Image1UI->setObjectName(u"Image1UI"_s);
    Image1UI->setFixedSize(120, 120);
    middle->addWidget(Image1UI, 0, Qt::AlignTop);
    outer->addLayout(middle);
    wwDBGrid1UI = new TztDBGrid(tsCashier);
    wwDBGrid1UI->setObjectName(u"wwDBGrid1UI"_s);
    // Shows the same qryHand1 as grdHand1 on the lines page, so both grids follow one current
    // record; only the other grid can become editable.
    wwDBGrid1UI->setDataSet(&qryHand1);
    wwDBGrid1UI->setReadOnly(true);
    outer->addWidget(wwDBGrid1UI, 1);
}

// Builds the page on which the lines are edited: a small navigator, the button that changes a
// line's item, the grid and the bill's totals.
void TfrmPOSPI12::buildLinesPage()
{
    auto *outer = new QVBoxLayout(tsLines);
    auto *bar = new QHBoxLayout;
    navHand1 = new QWidget(tsLines);
    navHand1->setObjectName(u"navHand1"_s);
    auto *nav = new QHBoxLayout(navHand1);
    nav->setContentsMargins(0, 0, 0, 0);
    // Returns the button so that the caller can keep it; only the insert and delete buttons are
    // kept, as SetToolBar() hides those two while browsing.
    const auto navButton = [this, nav](const QString &xText, std::function<void()> xClick) {
        auto *button = new QToolButton(navHand1);
        button->setText(xText);
        connect(button, &QToolButton::clicked, this, [this, xClick] { RunClick(xClick); });
        nav->addWidget(button);
        return button;
    };
    navButton(u"|<"_s, [this] { qryHand1.first(); });
    navButton(u"<"_s, [this] { qryHand1.prior(); });
    navButton(u">"_s, [this] { qryHand1.next(); });
    navButton(u">|"_s, [this] { qryHand1.last(); });
    navInsert = navButton(u"+"_s, [this] { qryHand1.append(); });
    navDelete = navButton(u"-"_s, [this] { qryHand1.deleteRecord(); });
    bar->addWidget(navHand1);
    auto *change = new QPushButton(u"改品號"_s, tsLines);
    change->setObjectName(u"btnINVMB001ZZ"_s);
    connect(change, &QPushButton::clicked, this, [this] { RunClick([this] { btnINVMB001ZZClick(); }); });
    btnINVMB001ZZ = change;
    bar->addWidget(change);
    bar->addStretch();
    outer->addLayout(bar);
    grdHand1 = new TztDBGrid(tsLines);
    grdHand1->setObjectName(u"grdHand1"_s);
    grdHand1->setDataSet(&qryHand1);
    outer->addWidget(grdHand1, 1);
    auto *totals = new QGridLayout;
    const QList<std::pair<QString, QString>> fields { { u"PRICE"_s, u"金額"_s }, { u"TAX"_s, u"稅額"_s },
        { u"DISCOUNT"_s, u"折讓"_s }, { u"CREDITCARD"_s, u"信用卡"_s }, { u"PAYBILL"_s, u"抵用券"_s },
        { u"CASH"_s, u"現金"_s }, { u"PAYED"_s, u"已付"_s }, { u"NOTPAYED"_s, u"賒帳"_s },
        { u"TOTAL"_s, u"總計"_s }, { u"PRICE_O"_s, u"原金額"_s }, { u"PRICE_D"_s, u"差額"_s },
        { u"BONUSOLD"_s, u"前期紅利"_s }, { u"BONUSALL"_s, u"紅利累計"_s }, { u"BONUSDIS"_s, u"紅利折抵"_s },
        { u"TAXTOTAL"_s, u"含稅金額"_s }, { u"TA051"_s, u"收銀員折讓"_s }, { u"TA050"_s, u"紅利折讓金額"_s },
        { u"TA055"_s, u"振興券"_s } };
    int n = 0;
    for (const auto &[field, caption] : fields) {
        auto *edit = new TztDBEdit(tsLines);
        // The suffix keeps object names apart, as BONUSALL and BONUSDIS also appear on the second
        // page. These edits are collected in m_totals and not in m_controls, so SetFieldEnabled()
        // does not reach them.
        edit->setObjectName(field + u"_T"_s);
        auto *label = new QLabel(caption, tsLines);
        edit->setCaptionLabel(label);
        edit->SetDataSource(&qryMaster);
        edit->SetDataField(field);
        // Each field takes two grid columns, label and edit. CASH has n = 5: row 5 / 3 = 1, label
        // in column (5 % 3) * 2 = 4, edit in column 5.
        totals->addWidget(label, n / 3, (n % 3) * 2);
        totals->addWidget(edit, n / 3, (n % 3) * 2 + 1);
        m_totals << edit;
        ++n;
    }
    outer->addLayout(totals);
}

// Edits and combo boxes are switched to display-only, other controls are disabled as widgets. A
// column without a registered control is ignored silently, so a misspelt name shows no effect.
void TfrmPOSPI12::SetFieldEnabled(const QString &xField, bool xOn)
{
    QWidget *control = m_controls.value(xField);
    if (auto *edit = qobject_cast<TztEditBase *>(control))
        edit->SetDisplayOnly(!xOn);
    else if (auto *combo = qobject_cast<TztComboBox *>(control))
        combo->SetDisplayOnly(!xOn);
    else if (control)
        control->setEnabled(xOn);
}

// Reads back the same property that SetFieldEnabled() sets for each kind of control, so a new kind
// has to be added to both. A column without a control counts as not enabled.
bool TfrmPOSPI12::FieldEnabled(const QString &xField) const
{
    QWidget *control = m_controls.value(xField);
    if (auto *edit = qobject_cast<TztEditBase *>(control))
        return !edit->ADisplayOnly();
    if (auto *combo = qobject_cast<TztComboBox *>(control))
        return !combo->ADisplayOnly();
    return control && control->isEnabled();
}

// ----- life cycle

bool TfrmPOSPI12::Init()
{
    // These pointers must be set before the inherited Init() below, so that the base class works
    // on this form's widgets.
    lblTitle = lblTitleUI;
    pnlStatus = pnlStatusUI;
    edMonth = edMonthUI;
    pnlMode = pnlModeUI;
    pnlPrice = pnlPriceUI;
    pnlInput = pnlInputUI;
    EditInput = EditInputUI;
    pnlUser = pnlUserUI;
    Image1 = Image1UI;
    edTime = edTimeUI;
    wwDBGrid1 = wwDBGrid1UI;
    btnMarkPay = btnMarkPayUI;
    // The input line takes no key handlers here: it is no cashier's line.
    if (!TfrmPOSZI01::Init())
        return false;
    // Newest date first, then stores in ascending order, and within a store the highest bill
    // number first. STORENO and POSNO carry the table name POSTA to say which table they are taken
    // from.
    MasterOrder = u"DATE1 DESC,POSTA.STORENO,POSTA.POSNO DESC"_s;
    // A condition no row meets, so no bill is selected until another condition takes its place.
    MasterWhere = u" 0=1 "_s;
    SetTableIndex(&qryMaster, MasterWhere, QString());
    return true;
}

// Runs after the inherited part, since it adjusts fields that exist only once the query is open.
void TfrmPOSPI12::qryMasterAfterOpen()
{
    TfrmPOSZI01::qryMasterAfterOpen();
    if (grdHand1)
        grdHand1->GridTitleColor();
    // the audit columns stay out of the browse grid
    for (TField *field : qryMaster.fields())
        if (TfrmSingle::IsAuditColumn(field->fieldName()))
            field->setVisible(false);
    // the fields take the captions of their controls
    TakeControlCaptions(qryMaster, m_controls);
}

// Adds to the inherited check that the fields MissingVoidFields() asks for are filled. It applies
// only to the master and only while it is being edited; the lines and a browsing master pass with
// the inherited result.
bool TfrmPOSPI12::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmPOSZI01::CheckDataSet(xDataSet))
        return false;
    if (xDataSet != &qryMaster || !IsEditing(qryMaster))
        return true;
    const QStringList missing = Rules.MissingVoidFields();
    if (missing.isEmpty())
        return true;
    // The missing names go into one message parameter, joined by a hyphen: A and B are shown as
    // A-B.
    ZTMessage(u"E"_s, u"000003"_s, { missing.join(u'-') });
    return false;
}

void TfrmPOSPI12::DefaultMaster()
{
    TfrmPOSZI01::DefaultMaster();
}

bool TfrmPOSPI12::DoMyOk()
{
    return TfrmPOSZI01::DoMyOk();
}

// Returns true when the bill must not be changed, after showing the reason. The answer depends on
// the bill's store and date, not its number, so the bills of one store and day share it. With
// FisCheckCOP off there is no lookup.
bool TfrmPOSPI12::Is2COP()
{
    if (!FisCheckCOP)
        return false;
    const QString message
        = PosBillRules::TransferredMessage(dm->ADOConnection1, M(u"STORENO"_s), M(u"DATE1"_s));
    if (message.isEmpty())
        return false;
    ShowMessage(message);
    return true;
}

bool TfrmPOSPI12::DoMyEdit()
{
    // Asked before the inherited edit starts, so a refusal here leaves the dataset's state, the
    // grid and the current page as they were.
    if (Is2COP())
        return false;
    const bool result = TfrmPOSZI01::DoMyEdit();
    // A refused 修改 leaves the lines as browsing keeps them.
    if (result)
        grdHand1->setReadOnly(false);
    // Reached even when the inherited edit refuses, so the first page comes to the front in both
    // cases.
    pcBill->setCurrentWidget(tsBase);
    return result;
}

// Called when CNO or TAXNO changes. Locks one set of fields, stamps the invoice, then opens
// another set; opening comes last, so a name in both lists, or DATE1 if it is listed for
// reopening, ends up editable.
void TfrmPOSPI12::SetTG016()
{
    for (const QString &name : PosBillRules::LockedFields())
        SetFieldEnabled(name, false);
    Rules.StampInvoice();
    SetFieldEnabled(u"DATE1"_s, false);
    for (const QString &name : PosBillRules::ReopenedFields())
        SetFieldEnabled(name, true);
}

// Carries the sums over the lines into the bill's head after the inherited totals are done.
void TfrmPOSPI12::OnHandSumTotal()
{
    TfrmPOSZI01::OnHandSumTotal();
    QVariant sums;
    // The sums are read back by their place in this column list: 0 is TOTAL, 1 is QTY, 2 is TAX.
    // Reordering the list would put the wrong sum into the head.
    if (!SumClones(&Hand1Clone, u"TOTAL,QTY,TAX"_s, sums))
        return;
    const QVariantList values = sums.toList();
    // Outside an edit the head is not written, so merely browsing the lines changes nothing.
    if (!IsEditing(qryMaster))
        return;
    // Lines with TOTAL 60 and 40 and TAX 3 and 2 give PRICE 100 and TAX 5. A missing value reads
    // as 0.
    qryMaster.fieldByName(u"PRICE"_s).setAsFloat(values.value(0).toDouble());
    qryMaster.fieldByName(u"TAX"_s).setAsFloat(values.value(2).toDouble());
}

// Sets the buttons after the inherited method, so the states chosen here win. Everything hangs on
// one flag: browsing covers both a master in Browse state and a closed one, and saving, cancelling
// and line editing need the opposite.
void TfrmPOSPI12::SetToolBar()
{
    TfrmPOSZI01::SetToolBar();
    const bool browsing = qryMaster.state() == DataSetState::Browse || !qryMaster.active();
    // A closed or empty query has no bill to edit, although it counts as browsing.
    const bool records = qryMaster.active() && !qryMaster.isEmpty();
    if (btnOk)
        btnOk->setEnabled(!browsing);
    if (btnCancel)
        btnCancel->setEnabled(!browsing);
    if (btnQuery)
        btnQuery->setEnabled(browsing && QueryPower);
    if (btnEdit)
        btnEdit->setEnabled(btnEdit->isVisible() && browsing && records && EditPower); // F5 too
    if (btnINVMB001ZZ)
        btnINVMB001ZZ->setEnabled(!browsing);
    if (btnHandMake)
        btnHandMake->setEnabled(browsing);
    // Insert, delete and typing in the grid go together: the lines can be altered only while the
    // bill itself is being edited.
    if (navInsert && navDelete && grdHand1) {
        navInsert->setVisible(!browsing);
        navDelete->setVisible(!browsing);
        grdHand1->setReadOnly(browsing);
        if (!browsing)
            navHand1->setFixedSize(200, 25);
    }
}

// ----- buttons

void TfrmPOSPI12::BitBtn1Click()
{
    GetBonusAll();
}

void TfrmPOSPI12::btnHandMakeClick()
{
    doReturnCANCEL_HandMake();
}

// Replaces the item of the current line: pick in the lookup window, have DoProduct() load it into
// Product, then copy its MB001 to the line. Closing the window without a choice gives an empty
// list and leaves everything as it was.
void TfrmPOSPI12::btnINVMB001ZZClick()
{
    const QVariant chosen
        = F2OpenWin1(u"INVMB"_s, u"001"_s, QVariantList { M(u"STORENO"_s) }, QString(), false);
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return;
    // [count, value 1, ...]: returned value 6 is the barcode or item code
    const QString code = rows.value(0).toList().value(6).toString().trimmed();
    // The code is put into the input line first; it stays there even when DoProduct() rejects it,
    // while the line keeps its item.
    SetInputText(code);
    if (!DoProduct(code))
        return;
    // A line already being edited or inserted keeps its state; calling edit() is needed only from
    // Browse.
    if (qryHand1.state() == DataSetState::Browse)
        qryHand1.edit();
    qryHand1.fieldByName(u"INVMB001"_s).setAsString(Product.fieldByName(u"MB001"_s).asString());
}

// Opens the lookup for the current store and bill number only to be looked at: its result is
// dropped.
void TfrmPOSPI12::btnPOSLDClick()
{
    F2OpenWin1(u"POSLD"_s, u"W03"_s, QVariantList { M(u"STORENO"_s), M(u"POSNO"_s) }, QString(), false);
}

// Opens the member program on the bill's member, with the program chosen by CustomID. For member
// 1001 the condition reads VIPNO= '1001', and the title is the program's name in brackets.
void TfrmPOSPI12::btnPOSPI16Click()
{
    const QString program = Glb->CustomID == u"OXAR"_s ? u"POSMI16"_s : u"POSPI16"_s;
    CallWorkBrowse(program, u"("_s + program + u")"_s, u" VIPNO= "_s + QuotedStr(M(u"CNO"_s)), true);
}

#include "moc_POSPI12.cpp"
