/*
 * Edits the current header row of the owner's slip form in place: the controls are bound to the
 * owner's qryMaster, so the dialog holds no copy of the data. ShowCOPPI80DF builds it, picks the
 * page, binds the controls and runs it modally. FormShow puts the row in edit state, decides which
 * controls are open and fills defaults; leaving the invoice kind fills the defaults again.
 * FormCloseQuery writes the row on OK or cancels the edit otherwise. Controls are looked up by
 * object name, "ed" plus the field name, so those names must stay in step with the fields.
 */
#include "sales/forms/COPPI80DF.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/NowTexts.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "sales/forms/COPPI80.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// SetTG016State closes these first and then reopens some by invoice kind. TG257 is not among them,
// so its check box keeps the state it was built with.
const QStringList kEInvoice { u"TG251"_s, u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s,
    u"TG258"_s, u"TG259"_s, u"TG260"_s, u"TG261"_s, u"TG262"_s, u"TG263"_s, u"TG264"_s, u"TG265"_s,
    u"TG266"_s, u"TG267"_s, u"TG268"_s, u"TG269"_s, u"TG270"_s, u"TG271"_s, u"TG272"_s };
// A subset of kEInvoice, reopened only for kind 7 or 8 while TG015 is empty.
const QStringList kBuyerFields { u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s };

// A field the data set lacks reads as empty text, the same as a blank one, so callers compare
// without testing for null.
QString value(TDataSet &xData, const QString &xField)
{
    TField *field = xData.findField(xField);
    return field ? plat::trim(field->asString()) : QString();
}

bool isEInvoiceKind(const QString &xKind)
{
    // The stored kind is the single leading character of the combo's item, so "7.一般稅額電子發票" is
    // compared as "7".
    return xKind == u"7" || xKind == u"8";
}

} // namespace

// xOwner must not be null: its data module is the fallback for xDm, and its qryMaster is used
// throughout.
TfrmCOPPI80DF::TfrmCOPPI80DF(TfrmCOPPI80 *xOwner, TdmBase *xDm)
    : TfrmBaseDlg(xOwner, xDm ? xDm : xOwner->dm), m_owner(xOwner)
{
    setWindowTitle(u"電子發票明細"_s);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(u"PageControl2"_s);
    // With the tab bar hidden the user cannot change pages; SetKind alone picks one. Page 0 stays
    // empty and page 1 carries the controls.
    PageControl2->tabBar()->hide();
    auto *empty = new QWidget(PageControl2);
    empty->setObjectName(u"TabSheet1"_s);
    PageControl2->addTab(empty, QString());
    auto *page = new QWidget(PageControl2);
    page->setObjectName(u"TabSheet2"_s);
    PageControl2->addTab(page, QString());
    auto *row = new QHBoxLayout(page);
    QList<QFormLayout *> columns;
    for (int i = 0; i < 3; ++i) {
        columns << new QFormLayout;
        row->addLayout(columns.last());
    }
    const auto edit = [page](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        TztDBEdit *box = ZtAddFieldRow(xLayout, new TztDBEdit(page), nullptr, xField, xCaption);
        box->SetDataField(xField);
        return box;
    };
    const auto lookup = [page](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                            const QString &xHint, TValueType xType = vt_String) {
        TZTBtnEdit *box = ZtAddFieldRow(xLayout, new TZTBtnEdit(page), nullptr, xField, xCaption);
        box->SetDataField(xField);
        box->setToolTip(xHint);
        box->AValueType = xType;
        return box;
    };
    const auto combo = [page](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                           const QStringList &xItems, bool xMapped = false) {
        auto *box = new TztComboBox(page);
        box->MapList = true;
        QStringList items;
        // A plain item gets its first character as code after a tab: "2:三聯式" becomes "2:三聯式", tab,
        // "2". Mapped items already hold their code and are taken as they are.
        for (const QString &item : xItems)
            items << (xMapped ? item : item + u'\t' + item.left(1));
        box->SetItems(items);
        ZtAddFieldRow(xLayout, box, nullptr, xField, xCaption);
        box->SetDataField(xField);
        return box;
    };
    const auto check = [page](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        auto *box = new TztCheckBox(xCaption, page);
        // This row is not added through ZtAddFieldRow, so the name that setOpen searches for is
        // given here by hand.
        box->setObjectName(u"ed"_s + xField);
        box->SetDataField(xField);
        xLayout->addRow(QString(), box);
        return box;
    };

    QFormLayout *l = columns[0], *m = columns[1], *r = columns[2];
    lookup(l, u"TG021"_s, u"發票日期"_s, u"[F2}日期快手"_s, vt_Date);
    TZTBtnEdit *number = lookup(l, u"TG014"_s, u"發票號碼"_s, u"[F2]發票號碼查詢"_s);
    number->setMaxLength(10);
    // The number and TG015 lookups run the owner's own handlers through its RunClick, so the slip
    // form and this dialog share one lookup each.
    number->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { m_owner->RunClick([this] { m_owner->edTG014AOpenWinClick(); }); };
    TztComboBox *kind = combo(l, u"TG016"_s, u"發票聯數"_s,
        { u"1:二聯式"_s, u"2:三聯式"_s, u"3:二聯式收銀機發票"_s, u"4:三聯式收銀機發票"_s,
            u"5:電子計算機發票"_s, u"6:免用統一發票"_s, u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s });
    // The filter lets eventFilter see the focus leave this combo and refill the defaults.
    kind->installEventFilter(this);
    combo(l, u"TG017"_s, u"課稅別"_s,
        { u"1:應稅內含"_s, u"2:應稅外加"_s, u"3:零稅率"_s, u"4:免稅"_s, u"9:不計稅"_s })
        ->setEnabled(false);
    check(l, u"TG030"_s, u"發票作廢"_s)->setEnabled(false);
    combo(l, u"TG031"_s, u"通關方式"_s, { u"1.非經海關"_s, u"2.經海關"_s, u"Y.菸酒類"_s, u"N.非菸酒類"_s });
    lookup(l, u"TG015"_s, u"統一編號"_s, u"[F2]統一編號資料查詢"_s)->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { m_owner->RunClick([this] { m_owner->edTG015AOpenWinClick(); }); };
    edit(l, u"TG044"_s, u"營業稅率"_s)->SetDisplayOnly(true);
    edit(l, u"TG038"_s, u"申報年月"_s);
    lookup(l, u"TG007"_s, u"客戶全名"_s, u"[F2] 片語資料查詢"_s, vt_PS);
    TZTBtnEdit *address = lookup(l, u"TG018"_s, u"發票地址"_s, u"[F2]客戶地址代號查詢->[F3]地址資料查詢"_s);
    // This lookup belongs to the dialog and does not pass through RunClick, so an Abort has to be
    // caught here.
    address->OnAOpenWinClick = [this](QWidget *, QLineEdit *) {
        try {
            edTG018AOpenWinClick();
        } catch (const plat::Abort &) {
            // The lookup has shown its message.
        }
    };
    edit(l, u"TG019"_s, QString());
    edit(m, u"TG064"_s, u"開票人"_s);
    edit(m, u"TG065"_s, u"發票代號"_s);
    edit(m, u"TG027"_s, u"不含明細說明1"_s);
    edit(m, u"TG028"_s, u"不含明細說明2"_s);
    edit(m, u"TG041"_s, u"發票列印"_s);
    edit(m, u"TG251"_s, u"發票開立時間"_s);
    combo(m, u"TG252"_s, u"捐贈註記"_s, { u"0.非捐贈發票"_s, u"1.捐贈發票"_s });
    edit(m, u"TG253"_s, u"捐贈對象"_s);
    // The last argument marks the items as mapped: "手機條碼" keeps the code 3J0002, where the default
    // would append "手".
    combo(m, u"TG254"_s, u"載具類別號碼"_s, { u"手機條碼\t3J0002"_s, u"自然人憑證條碼\tCQ0001"_s }, true)
        ->SetTypedOver(true);
    edit(m, u"TG255"_s, u"載具顯碼id"_s);
    edit(m, u"TG256"_s, u"載具隱碼id"_s);
    edit(m, u"TG258"_s, u"發票防偽隨機碼"_s);
    combo(m, u"TG272"_s, u"註銷狀態"_s, { u"N.無"_s, u"y.已註銷"_s, u"Y.已註銷重新開立"_s });
    check(r, u"TG257"_s, u"紙本電子發票列印註記"_s);
    check(r, u"TG259"_s, u"發票開立上傳碼"_s);
    check(r, u"TG263"_s, u"發票作廢碼"_s);
    check(r, u"TG264"_s, u"發票作廢上傳碼"_s);
    check(r, u"TG271"_s, u"發票作廢接收確認碼"_s);
    lookup(r, u"TG265"_s, u"發票接收日期"_s, QString(), vt_Date);
    edit(r, u"TG266"_s, u"發票接收時間"_s);
    lookup(r, u"TG268"_s, u"退回(拒收)日期"_s, QString(), vt_Date);
    edit(r, u"TG269"_s, u"退回(拒收)時間"_s);
    edit(r, u"TG270"_s, u"退回(拒收)原因"_s);
    lookup(r, u"TG260"_s, u"發票作廢日期"_s, QString(), vt_Date);
    edit(r, u"TG261"_s, u"發票作廢時間"_s);
    lookup(r, u"TG262"_s, u"發票作廢原因"_s, QString(), vt_PS);
    edit(r, u"TG267"_s, u"專案作廢核准文號"_s);
    clientLayout()->addWidget(PageControl2);
}

TfrmCOPPI80DF::~TfrmCOPPI80DF() = default;

void TfrmCOPPI80DF::SetKind(int Value)
{
    // FKind keeps the value as given and only the page index is clamped. A kind of 5 would show
    // page 1, yet GetValue and FormCloseQuery would not treat it as kind 1.
    FKind = Value;
    PageControl2->setCurrentIndex(std::clamp(Value, 0, PageControl2->count() - 1));
}

void TfrmCOPPI80DF::GetValue()
{
    // The constructor gave the controls their field names only; this connects them to the row. It
    // reads FKind, so SetKind has to run first.
    if (FKind == 1)
        SetDataSource(&m_owner->qryMaster);
}

void TfrmCOPPI80DF::setOpen(const QString &xField, bool xOn, bool xGrey)
{
    SetControlOpen(findChild<QWidget *>(u"ed"_s + xField), xOn, xGrey);
}

// Later steps override earlier ones, so the order counts: close the whole block, then open by
// kind. Kind "8" with an empty TG015 opens TG252 to TG256, TG262 and TG263; with TG015 filled only
// TG262 and TG263 open; kind "2" opens none of the block.
void TfrmCOPPI80DF::SetTG016State()
{
    TDataSet &m = m_owner->qryMaster;
    setOpen(u"TG021"_s, true);
    for (const QString &name : kEInvoice)
        setOpen(name, false);
    if (isEInvoiceKind(value(m, u"TG016"_s))) {
        if (value(m, u"TG015"_s).isEmpty())
            for (const QString &name : kBuyerFields)
                setOpen(name, true);
        setOpen(u"TG263"_s, true);
        setOpen(u"TG262"_s, true);
    }
    const QString cash = value(m, u"TG034"_s);
    // The month follows TG034 only when that is exactly Y or N; with another value it is left
    // alone. Y makes it typable, reachable by Tab and yellow. N makes it display only and grey,
    // and Tab passes over it though a click still reaches it.
    if (auto *month = findChild<TztDBEdit *>(u"edTG038"_s); month && (cash == u"Y" || cash == u"N")) {
        month->SetDisplayOnly(cash != u"Y");
        month->setFocusPolicy(cash == u"Y" ? Qt::StrongFocus : Qt::ClickFocus);
        QPalette palette = month->palette();
        palette.setColor(QPalette::Base,
            cash == u"Y" ? QColor(0xFF, 0xFF, 0xAF) : style()->standardPalette().color(QPalette::Button));
        month->setPalette(palette);
    }
    for (const QString &name : { u"TG014"_s, u"TG064"_s, u"TG065"_s })
        setOpen(name, true);
    // The caption is hidden with its control, or it would stand alone in the form row.
    for (const QString &name : { u"TG064"_s, u"TG065"_s })
        if (auto *control = findChild<TztDBEdit *>(u"ed"_s + name)) {
            control->setVisible(false);
            if (QWidget *label = control->captionLabel())
                label->setVisible(false);
        }
    for (const QString &name : { u"TG017"_s, u"TG044"_s })
        if (QWidget *control = findChild<QWidget *>(u"ed"_s + name))
            control->setEnabled(false);
}

// Without a number, kind 7 or 8 gets today's date and no issue time. With a number the date stays
// and an empty issue time is filled.
void TfrmCOPPI80DF::SetTG016()
{
    TDataSet &m = m_owner->qryMaster;
    const bool hasNumber = !value(m, u"TG014"_s).isEmpty();
    if (isEInvoiceKind(value(m, u"TG016"_s)) && !hasNumber)
        SetField(&m.fieldByName(u"TG021"_s), NowYMD(), true);
    if (m.state() != plat::db::DataSetState::Edit && m.state() != plat::db::DataSetState::Insert)
        return;
    // Only an empty time is filled, so opening the dialog again keeps the time first recorded.
    if (hasNumber && value(m, u"TG251"_s).isEmpty())
        SetField(&m.fieldByName(u"TG251"_s), NowHMS8(), true);
    m_owner->ERules().setTG258();
}

void TfrmCOPPI80DF::FormShow()
{
    TfrmBaseDlg::FormShow();
    TDataSet &m = m_owner->qryMaster;
    // SetTG016 leaves early unless the row is in Edit or Insert state, so the edit has to start
    // before the defaults are filled.
    if (m.state() == plat::db::DataSetState::Browse)
        m.edit();
    if (QWidget *date = findChild<QWidget *>(u"edTG021"_s))
        date->setFocus();
    SetTG016State();
    m_owner->ERules().setTG258();
    // metaObject gives the class of the actual owner, even through a TfrmCOPPI80 pointer. A
    // TAXPI88 owner opens without the date and time defaults; leaving the kind combo still fills
    // them.
    if (!QString::fromLatin1(m_owner->metaObject()->className()).contains(u"TAXPI88"_s))
        SetTG016();
}

// For a kind other than 1 nothing is checked, written or cancelled.
bool TfrmCOPPI80DF::FormCloseQuery(bool xOk)
{
    if (FKind != 1)
        return true;
    TDataSet &m = m_owner->qryMaster;
    if (!xOk) {
        if (m.state() != plat::db::DataSetState::Browse)
            m.cancel();
        return true;
    }
    if (!m_owner->Rules().CheckReEditOk())
        return false;
    // This is a notice only; the write goes on after it.
    if (value(m, u"TG263"_s) == u"Y")
        ShowMessage(u"銷貨單可能 得一併 作廢!!!"_s);
    // A failed write returns False, which keeps the dialog open with the row for correction. An
    // Abort ends without a further message, other errors are shown here.
    try {
        if (m.state() != plat::db::DataSetState::Browse)
            m.post();
        m.applyUpdates();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    // Reached only after applyUpdates has succeeded, so a refused header records no number.
    m_owner->Rules().DoTAXMB008();
    return true;
}

void TfrmCOPPI80DF::btnOkClick()
{
    // mrOk is set only after the write went through, so for kind 1 a True from ShowCOPPI80DF means
    // that the header is saved.
    if (FormCloseQuery(true))
        setModalResult(plat::mrOk);
}

void TfrmCOPPI80DF::cboTG016Exit()
{
    SetTG016();
}

bool TfrmCOPPI80DF::eventFilter(QObject *xWatched, QEvent *xEvent)
{
    // The Abort is caught because an exception must not travel through Qt's event dispatch. The
    // event still goes on to the base class, so the combo handles its loss of focus as usual.
    if (xEvent->type() == QEvent::FocusOut && xWatched->objectName() == u"edTG016")
        try {
            cboTG016Exit();
        } catch (const plat::Abort &) {
            // The refusal has been shown.
        }
    return TfrmBaseDlg::eventFilter(xWatched, xEvent);
}

void TfrmCOPPI80DF::edTG018AOpenWinClick()
{
    TDataSet &m = m_owner->qryMaster;
    // TG004 of the current row goes along as the lookup's one parameter.
    m_owner->F2WinDatas(&m.fieldByName(u"TG018"_s), u"TG018,TG019,,TG007,TG015"_s, u"COPMD"_s, u"W01"_s,
        QVariantList { m.fieldByName(u"TG004"_s).asString() }, false, false);
}

bool ShowCOPPI80DF(TfrmCOPPI80 *xOwner, int xKind, QVariant &xReturn)
{
    auto dialog = std::make_unique<TfrmCOPPI80DF>(xOwner);
    dialog->FormCreate();
    // The unique_ptr owns the dialog and Return is read after it closes; deletion on close would
    // free it too early and then twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // A widget with a parent is drawn inside it unless it has a window flag.
    dialog->setWindowFlag(Qt::Dialog);
    dialog->SetKind(xKind);
    if (xKind == 1)
        dialog->GetValue();
    const int result = dialog->ShowModal();
    if (result != plat::mrOk) {
        // The row went into edit state when the dialog was shown, so leaving without OK has to
        // cancel it. xReturn is then left untouched.
        dialog->FormCloseQuery(false);
        return false;
    }
    xReturn = dialog->Return;
    return true;
}

#include "moc_COPPI80DF.cpp"
