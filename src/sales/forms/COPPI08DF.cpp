/*
 * Builds and runs the dialog that re-edits the invoice fields directly in the owner form's header
 * dataset, with no buffer of its own. ShowCOPPI08DF creates it, sets the kind, binds the controls
 * and shows it; FormShow then puts the header in edit state and locks fields according to the
 * system settings and the slip. OK goes through FormCloseQuery(true), which checks, posts and
 * applies the header before the invoice track is recorded. Any other close ends in
 * FormCloseQuery(false), which cancels the edits. Read-only flags set here sit on the shared
 * fields, so they have to be taken off before the owner goes on.
 */
#include "sales/forms/COPPI08DF.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "sales/forms/COPPI08.h"

#include <QFormLayout>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Without a data module of its own the dialog uses the owner's. The controls are created without a
// data source and stay unbound until GetValue, which acts for kind 1 only.
TfrmCOPPI08DF::TfrmCOPPI08DF(TfrmCOPPI08 *xOwner, TdmBase *xDm)
    : TfrmBaseDlg(xOwner, xDm ? xDm : xOwner->dm), m_owner(xOwner)
{
    setWindowTitle(u"發票"_s);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    auto *page = new QWidget(PageControl1);
    page->setObjectName(u"tsInvoice"_s);
    PageControl1->addTab(page, u"發票"_s);
    auto *layout = new QFormLayout(page);
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        TztDBEdit *box = ZtAddFieldRow(layout, new TztDBEdit(page), nullptr, xField, xCaption);
        box->SetDataField(xField);
        return box;
    };
    const auto lookup = [&](const QString &xField, const QString &xCaption, const QString &xHint) {
        TZTBtnEdit *box = ZtAddFieldRow(layout, new TZTBtnEdit(page), nullptr, xField, xCaption);
        box->SetDataField(xField);
        box->setToolTip(xHint);
        return box;
    };
    const auto combo = [&](const QString &xField, const QString &xCaption, const QStringList &xItems) {
        auto *box = new TztComboBox(page);
        box->MapList = true;
        QStringList items;
        // Each entry becomes caption, tab, stored value, the value being the first character of
        // the caption: "2:三聯式" gets the value 2. A new entry must therefore begin with its
        // one-character code.
        for (const QString &item : xItems)
            items << item + u'\t' + item.left(1);
        box->SetItems(items);
        ZtAddFieldRow(layout, box, nullptr, xField, xCaption);
        box->SetDataField(xField);
        return box;
    };
    lookup(u"TG021"_s, u"發票日期"_s, u"[F2}日期快手"_s)->AValueType = vt_Date;
    TZTBtnEdit *invoice = lookup(u"TG014"_s, u"發票號碼"_s, u"[F2]發票號碼查詢"_s);
    invoice->setMaxLength(10);
    // Typed letters are turned into capitals at once. setText does not emit textEdited, so the
    // handler does not call itself again.
    connect(invoice, &QLineEdit::textEdited, invoice, [invoice](const QString &xText) {
        if (xText != xText.toUpper())
            invoice->setText(xText.toUpper());
    });
    combo(u"TG016"_s, u"發票聯數"_s,
        { u"1:二聯式"_s, u"2:三聯式"_s, u"3:二聯式收銀機發票"_s, u"4:三聯式收銀機發票"_s,
            u"5:電子計算機發票"_s, u"6:免用統一發票"_s, u"7:一般稅額電子發票"_s, u"8.特種稅額電子發票"_s });
    combo(u"TG017"_s, u"課稅別"_s,
        { u"1.應稅內含"_s, u"2.應稅外加"_s, u"3.零稅率"_s, u"4.免稅"_s, u"9.不計稅"_s });
    edit(u"TG030"_s, u"發票作廢"_s)->SetDisplayOnly(true);
    combo(u"TG031"_s, u"通關方式"_s, { u"1.非經海關"_s, u"2.經海關"_s, u"Y.菸酒類"_s, u"N.非菸酒類"_s });
    lookup(u"TG015"_s, u"統一編號"_s, u"[F2]統一編號資料查詢"_s);
    edit(u"TG044"_s, u"營業稅率"_s)->SetDisplayOnly(true);
    edit(u"TG038"_s, u"申報年月"_s);
    lookup(u"TG007"_s, u"客戶全名"_s, QString())->AValueType = vt_PS;
    TZTBtnEdit *address = lookup(u"TG018"_s, u"發票地址"_s, u"[F2]客戶地址代號查詢->[F3]地址資料查詢"_s);
    address->OnAOpenWinClick = [this](QWidget *, QLineEdit *) {
        try {
            edTG018AOpenWinClick();
        } catch (const plat::Abort &) {
            // The lookup has shown its message.
        }
    };
    edit(u"TG019"_s, QString());
    edit(u"TG064"_s, u"開票人"_s);
    edit(u"TG065"_s, u"發票代號"_s);
    edit(u"TG027"_s, u"不含明細說明1"_s);
    edit(u"TG028"_s, u"不含明細說明2"_s);
    clientLayout()->addWidget(PageControl1);
}

TfrmCOPPI08DF::~TfrmCOPPI08DF() = default;

void TfrmCOPPI08DF::SetKind(int Value)
{
    FKind = Value;
    // Kinds count from 1 and tabs from 0, so kind 1 shows tab 0; the lower bound keeps kind 0 from
    // giving -1.
    PageControl1->setCurrentIndex(std::max(0, Value - 1));
}

void TfrmCOPPI08DF::GetValue()
{
    if (FKind == 1)
        SetDataSource(&m_owner->qryMaster);
}

void TfrmCOPPI08DF::setEditable(const QString &xField, bool xOn, const QColor &xColour)
{
    SetControlEditable(findChild<QWidget *>(u"ed"_s + xField), xOn, xColour);
}

// The lock needs both conditions: system value 26 is 2 and the header's TG016 is A. In each other
// case the same four controls are opened again, so the method can be called repeatedly as the
// header changes.
void TfrmCOPPI08DF::SetTG016State()
{
    TDataSet &m = m_owner->qryMaster;
    const bool locked = GetSysValue(26) == u"2" && plat::trim(m.fieldByName(u"TG016"_s).asString()) == u"A";
    const QColor colour = style()->standardPalette().color(locked ? QPalette::Button : QPalette::Base);
    for (const QString &name : { u"TG021"_s, u"TG014"_s, u"TG064"_s, u"TG065"_s }) {
        setEditable(name, !locked, colour);
        if (QWidget *control = findChild<QWidget *>(u"ed"_s + name))
            control->setEnabled(!locked);
    }
}

void TfrmCOPPI08DF::FormShow()
{
    TfrmBaseDlg::FormShow();
    TDataSet &m = m_owner->qryMaster;
    // A header already in edit or insert state is left as it is, so pending changes are kept.
    if (m.state() == plat::db::DataSetState::Browse)
        m.edit();
    if (QWidget *date = findChild<QWidget *>(u"edTG021"_s))
        date->setFocus();
    const QString cash = plat::trim(m.fieldByName(u"TG034"_s).asString());
    // Only Y and N decide about TG038: Y opens it with a yellow background, N closes it in the
    // button colour. With another value or a blank the control keeps the state it had.
    if (cash == u"Y" || cash == u"N")
        setEditable(u"TG038"_s, cash == u"Y",
            cash == u"Y" ? QColor(0xFF, 0xFF, 0xAF) : style()->standardPalette().color(QPalette::Button));
    // Here the dataset fields themselves are closed, under the same condition as SetTG016State
    // uses for the controls. The flags outlive the dialog unless FormCloseQuery clears them.
    if (GetSysValue(26) == u"2" && plat::trim(m.fieldByName(u"TG016"_s).asString()) == u"A")
        for (const QString &name : { u"TG021"_s, u"TG014"_s, u"TG064"_s, u"TG065"_s })
            m.fieldByName(name).readOnly = true;
    SetTG016State();
    const bool showIssuer = GetSysValue(26) != u"1";
    for (const QString &name : { u"TG064"_s, u"TG065"_s })
        if (auto *control = findChild<TztDBEdit *>(u"ed"_s + name)) {
            control->setVisible(showIssuer);
            if (QWidget *label = control->captionLabel())
                label->setVisible(showIssuer);
        }
    // These three are shown for reference only and are disabled at each showing, whatever the slip
    // holds.
    for (const QString &name : { u"TG016"_s, u"TG017"_s, u"TG044"_s })
        if (QWidget *control = findChild<QWidget *>(u"ed"_s + name))
            control->setEnabled(false);
}

bool TfrmCOPPI08DF::FormCloseQuery(bool xOk)
{
    if (FKind != 1)
        return true;
    TDataSet &m = m_owner->qryMaster;
    const auto unlock = [&m] {
        for (const QString &name : { u"TG021"_s, u"TG014"_s, u"TG064"_s, u"TG065"_s })
            m.fieldByName(name).readOnly = false;
    };
    // The edits are cancelled before the fields are unlocked, and the answer is True because
    // nothing can hold back a close without OK.
    if (!xOk) {
        if (m.state() != plat::db::DataSetState::Browse)
            m.cancel();
        unlock();
        return true;
    }
    if (!m_owner->Rules().CheckReEditOk())
        return false;
    try {
        // post puts the record into the dataset and applyUpdates writes it on. If either fails the
        // method returns False with the field locks still in place, since the dialog stays open
        // for another try.
        if (m.state() != plat::db::DataSetState::Browse)
            m.post();
        m.applyUpdates();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    // Reached only after the header has been written, so DoTAXMB008 does not run for an invoice
    // whose save failed.
    unlock();
    m_owner->Rules().DoTAXMB008();
    return true;
}

void TfrmCOPPI08DF::btnOkClick()
{
    if (FormCloseQuery(true))
        setModalResult(plat::mrOk);
}

void TfrmCOPPI08DF::edTG018AOpenWinClick()
{
    TDataSet &m = m_owner->qryMaster;
    m_owner->F2WinDatas(&m.fieldByName(u"TG018"_s), u"TG018,TG019,,TG007,TG015"_s, u"COPMD"_s, u"W01"_s,
        QVariantList { m.fieldByName(u"TG004"_s).asString() }, false, false);
}

bool ShowCOPPI08DF(TfrmCOPPI08 *xOwner, int xKind, QVariant &xReturn)
{
    auto dialog = std::make_unique<TfrmCOPPI08DF>(xOwner);
    dialog->FormCreate();
    // The unique_ptr owns the dialog; deletion on close would free it a second time and leave the
    // code below reading a dead object.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowFlag(Qt::Dialog);
    dialog->SetKind(xKind);
    if (xKind == 1)
        dialog->GetValue();
    const int result = dialog->ShowModal();
    // On OK the closing checks have already run in btnOkClick. Each other result has to pass
    // through FormCloseQuery(false) here, or the owner's header would stay in edit state with its
    // fields locked.
    if (result != plat::mrOk) {
        dialog->FormCloseQuery(false);
        return false;
    }
    xReturn = dialog->Return;
    return true;
}

#include "moc_COPPI08DF.cpp"
