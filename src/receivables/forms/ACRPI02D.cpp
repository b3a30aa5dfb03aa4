/*
 * Edits a bill's invoice data, or one line's account and department, directly in the datasets of
 * the form that opened the dialog, so no copy has to be merged back. RunInvoiceDialog selects the
 * page, binds the invoice page and shows the dialog. OK leads to FormCloseQuery, which checks,
 * posts and writes the owner's data; leaving in another way makes the same method cancel the
 * changes. IsOk tells it which of the two to do, so it has to be set before each call.
 */
#include "receivables/forms/ACRPI02D.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "core/ClientDataSet.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "receivables/forms/ACRPI02.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The hexadecimal form in the note is in blue-green-red order, so AF is the blue part and the
// result is a light yellow.
const QColor kDialogRequiredColour(0xFF, 0xFF, 0xAF); // $00AFFFFF

// Handing the control back with its own type lets buildControls create, place and name a field in
// one assignment. The dataset itself is attached later, by GetValue.
template<class C> C *addRow(QFormLayout *xLayout, C *xControl, const QString &xField, const QString &xCaption)
{
    ZtAddFieldRow(xLayout, xControl, nullptr, xField, xCaption);
    xControl->SetDataField(xField);
    return xControl;
}

// Each item is the shown text, a tab and the code kept in the field, so "6:免用統一發票\t6" stands for
// the "6" the checks compare with.
TztComboBox *listBox(QWidget *xParent, const QStringList &xItems)
{
    auto *box = new TztComboBox(xParent);
    box->MapList = true;
    box->SetItems(xItems);
    return box;
}

// Works on a copy of the control's palette, so the other colours stay. The grey is read from the
// style's standard palette, not from colours set on the control.
void grey(QWidget *xControl)
{
    QPalette palette = xControl->palette();
    palette.setColor(QPalette::Base, xControl->style()->standardPalette().color(QPalette::Button));
    xControl->setPalette(palette);
}

} // namespace

TfrmACRPI02D::TfrmACRPI02D(TfrmACRPI02 *xOwner)
    : TfrmBaseDlg(xOwner, xOwner ? xOwner->dm : nullptr), Owner(xOwner)
{
    setWindowTitle(u"發票資料修改"_s);
    buildControls();
    // Drops the connections already made from Cancel to this dialog; otherwise one click would run
    // an earlier handler as well as btnCancelClick.
    disconnect(btnCancel, nullptr, this, nullptr);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfrmACRPI02D::~TfrmACRPI02D() = default;

QStringList TfrmACRPI02D::InvoiceKindItems() const
{
    return { u"1:二聯式\t1"_s, u"2:三聯式\t2"_s, u"3:二聯式收銀機發票\t3"_s, u"4:三聯式收銀機發票\t4"_s,
        u"5:電子計算機發票\t5"_s, u"6:免用統一發票\t6"_s, u"A:增值稅專用發票\tA"_s, u"B:普通發票\tB"_s,
        u"C:免用發票\tC"_s };
}

void TfrmACRPI02D::buildControls()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(u"TabSheet1"_s);
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(u"TabSheet2"_s);
    // The order of the two pages matters: SetKind uses the kind itself as the page index, 0 for
    // the invoice and 1 for the line.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->tabBar()->hide();
    clientLayout()->addWidget(PageControl1);

    m_invoicePage = TabSheet1;
    auto *columns = new QHBoxLayout(TabSheet1);
    m_invoiceLayout = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(m_invoiceLayout);
    columns->addLayout(right);
    QFormLayout *left = m_invoiceLayout;
    edTA016 = addRow(left, new TZTBtnEdit(TabSheet1), u"TA016"_s, u"發票日期"_s);
    edTA016->AValueType = vt_Date;
    edTA015 = addRow(left, new TZTBtnEdit(TabSheet1), u"TA015"_s, u"發票號碼"_s);
    edTA015->setToolTip(u"[F2]發票號碼查詢"_s);
    edTA015->OnAOpenWinClick = [this](QWidget *, QLineEdit *) {
        // The TA015 rule refuses a number by throwing Abort after its message. It has to end here,
        // because an exception must not travel on through Qt's event handling.
        try {
            TA015AOpenWinClick();
        } catch (const plat::Abort &) {
        }
    };
    edTA007 = addRow(left, new TztDBEdit(TabSheet1), u"TA007"_s, u"統一編號"_s);
    cboTA011 = addRow(left, listBox(TabSheet1, InvoiceKindItems()), u"TA011"_s, u"發票聯數"_s);
    cboTA011->setObjectName(u"cboTA011"_s);
    edTA008 = addRow(left, new TZTBtnEdit(TabSheet1), u"TA008"_s, u"客戶全名"_s);
    edTA008->AValueType = vt_PS;
    edTA056 = addRow(left, new TztDBEdit(TabSheet1), u"TA056"_s, u"開票人"_s);
    edTA057 = addRow(left, new TztDBEdit(TabSheet1), u"TA057"_s, u"發票代號"_s);
    edTA057->setVisible(false);
    // The caption is a widget of its own and would stay behind without its field.
    if (edTA057->captionLabel())
        edTA057->captionLabel()->setVisible(false);
    chkTA019 = new TztCheckBox(u"發票作廢"_s, TabSheet1);
    chkTA019->setObjectName(u"chkTA019"_s);
    chkTA019->SetDataField(u"TA019"_s);
    chkTA019->SetReadOnly(true);
    chkTA019->setEnabled(false);
    left->addRow(QString(), chkTA019);
    cboTA014 = addRow(right,
        listBox(TabSheet1, { u"1:非經海關\t1"_s, u"2:經海關\t2"_s, u"Y:菸酒類\tY"_s, u"N:非菸酒類\tN"_s }),
        u"TA014"_s, u"菸酒註記"_s);
    cboTA014->setObjectName(u"cboTA014"_s);
    edTA032 = addRow(right, new TztDBEdit(TabSheet1), u"TA032"_s, u"申報年月"_s);
    // Marks TA032 as required, since FormCloseQuery refuses the invoice page while it is empty.
    QPalette required = edTA032->palette();
    required.setColor(QPalette::Base, kDialogRequiredColour);
    edTA032->setPalette(required);
    cboTA012 = addRow(right,
        listBox(TabSheet1,
            { u"1:應稅內含\t1"_s, u"2:應稅外加\t2"_s, u"3:零稅率\t3"_s, u"4:免稅\t4"_s, u"9:不計稅\t9"_s }),
        u"TA012"_s, u"課稅別"_s);
    cboTA012->setObjectName(u"cboTA012"_s);
    cboTA012->setEnabled(false);
    edTA017 = addRow(right, new TztDBEdit(TabSheet1), u"TA017"_s, u"發票貨款"_s);
    edTA018 = addRow(right, new TztDBEdit(TabSheet1), u"TA018"_s, u"發票稅額"_s);
    edTA018C = addRow(right, new TztDBEdit(TabSheet1), u"TA018C"_s, u"發票金額"_s);
    edTA018C->SetDisplayOnly(true);

    auto *line = new QFormLayout(TabSheet2);
    edTB013 = addRow(line, new TZTBtnEdit(TabSheet2), u"TB013"_s, u"科目編號"_s);
    edTB013->AMainTable = u"ACTMA"_s;
    edTB013->AItem = u"W01"_s;
    txtTB013C = addRow(line, new TztDBEdit(TabSheet2), u"TB013C"_s, u"科目名稱"_s);
    txtTB013C->setObjectName(u"txtTB013C"_s);
    txtTB013C->SetDisplayOnly(true);
    edTB021 = addRow(line, new TZTBtnEdit(TabSheet2), u"TB021"_s, u"部門別"_s);
    edTB021->AMainTable = u"CMSME"_s;
    edTB021->AItem = u"W01"_s;
    txtTB021C = addRow(line, new TztDBEdit(TabSheet2), u"TB021C"_s, u"部門名稱"_s);
    txtTB021C->setObjectName(u"txtTB021C"_s);
    txtTB021C->SetDisplayOnly(true);

    // Without an owner there are no rights or system values to read. GetValue, FormShow and
    // FormCloseQuery stop early in that case too.
    if (!Owner)
        return;
    // Price rights of the owner: read only greys the amounts, none also hides them.
    if (Owner->PriceReadOnlyPower || !Owner->PricePower)
        for (TztDBEdit *amount : { edTA017, edTA018, edTA018C }) {
            amount->SetDisplayOnly(true);
            // Tab passes over the amount, while a mouse click can still reach it.
            amount->setFocusPolicy(Qt::ClickFocus);
            grey(amount);
            if (!Owner->PricePower)
                amount->SetDataField(QString());
        }
    // Under this same setting the owner's TA007 rule tests the value as a business number; here
    // its length is limited to 8.
    if (Owner->GetSysValue(26).trimmed() == u"1")
        edTA007->setMaxLength(8);
}

// Has to run before GetValue and FormShow: the first binds whichever page is current, and both
// choose the dataset by FKind.
void TfrmACRPI02D::SetKind(int xKind)
{
    FKind = xKind;
    PageControl1->setCurrentIndex(xKind);
    PageControl1->tabBar()->hide();
}

void TfrmACRPI02D::GetValue()
{
    if (!Owner)
        return;
    TDataSet *data = FKind == 0 ? static_cast<TDataSet *>(&Owner->qryMaster) : &Owner->qryDetail;
    QWidget *page = PageControl1->currentWidget();
    // Searches the active page by control type, so a control added through addRow is bound without
    // being listed here. The other page stays unbound.
    for (TztDBEdit *edit : page->findChildren<TztDBEdit *>())
        edit->SetDataSource(data);
    for (TztComboBox *box : page->findChildren<TztComboBox *>())
        box->SetDataSource(data);
    for (TztCheckBox *box : page->findChildren<TztCheckBox *>())
        box->SetDataSource(data);
}

void TfrmACRPI02D::FormShow()
{
    TfrmBaseDlg::FormShow();
    PageControl1->tabBar()->hide();
    if (!Owner)
        return;
    // The header goes into edit for both kinds, since OK on the line page posts and writes it as
    // well. A dataset already being edited is left alone, which keeps its pending changes.
    if (!TfrmACRPI02::IsEditing(Owner->qryMaster))
        Owner->qryMaster.edit();
    if (FKind == 1 && !TfrmACRPI02::IsEditing(Owner->qryDetail))
        Owner->qryDetail.edit();
}

void TfrmACRPI02D::btnOkClick()
{
    IsOk = true;
    bool close = false;
    try {
        // An Abort thrown while posting or writing counts as a refusal: the dialog stays open and
        // the base handler, which ends it, is not reached.
        close = FormCloseQuery();
    } catch (const plat::Abort &) {
        close = false;
    }
    if (close)
        TfrmBaseDlg::btnOkClick();
}

void TfrmACRPI02D::btnCancelClick()
{
    IsOk = false;
    // With IsOk false this call always returns true, so its result needs no test.
    FormCloseQuery();
    setModalResult(plat::mrCancel);
}

void TfrmACRPI02D::closeEvent(QCloseEvent *event)
{
    // Without a modal result neither OK nor Cancel has ended the dialog, as when the window itself
    // is closed. The test keeps a bill already written by OK from being treated as cancelled.
    if (ModalResult() == plat::mrNone && isVisible()) {
        IsOk = false;
        FormCloseQuery();
        setModalResult(plat::mrCancel);
    }
    event->accept();
}

TDataSet &TfrmACRPI02D::Master() const
{
    return Owner->qryMaster;
}

QString TfrmACRPI02D::MS(const QString &xName) const
{
    return Owner->qryMaster.fieldByName(xName).asString().trimmed();
}

QString TfrmACRPI02D::Label(const QString &xName) const
{
    TField *field = Owner->qryMaster.findField(xName);
    return field ? field->label() : xName;
}

void TfrmACRPI02D::TA015AOpenWinClick()
{
    // An empty result means the lookup was cancelled and leaves the current number alone. A chosen
    // number passes the owner's TA015 rule, which may still refuse it.
    const QString number = Owner->PickNextInvoiceNo(this);
    if (!number.isEmpty())
        Owner->PutAny(u"TA015"_s, number);
}

bool TfrmACRPI02D::FormCloseQuery()
{
    if (!Owner)
        return true;
    if (!IsOk) {
        // Closed otherwise: the bill as it was.
        if (TfrmACRPI02::IsEditing(Owner->qryDetail))
            Owner->qryDetail.cancel();
        if (TfrmACRPI02::IsEditing(Owner->qryMaster))
            Owner->qryMaster.cancel();
        // cancel drops only the record being edited; cancelUpdates also takes back changes that
        // were posted but not yet written. Both are needed to return to the bill as loaded.
        Owner->qryDetail.cancelUpdates();
        Owner->qryMaster.cancelUpdates();
        return true;
    }
    // Used up at once, so that closing the window after a refused OK cancels the changes instead
    // of trying to save them.
    IsOk = false;
    if (FKind == 1) {
        TDataSet &line = Owner->qryDetail;
        // An account with TB013C1 "Y" needs a department.
        if (line.fieldByName(u"TB013C1"_s).asString().trimmed() == u"Y"
            && line.fieldByName(u"TB021"_s).asString().trimmed().isEmpty()) {
            Owner->DSMessage(u"E"_s, u"100360"_s);
            return false;
        }
        if (TfrmACRPI02::IsEditing(line))
            line.post();
        // The line is written first; if that fails, the header is neither posted nor written here.
        if (!Owner->UpdateClient(&Owner->qryDetail))
            return false;
        if (TfrmACRPI02::IsEditing(Owner->qryMaster))
            Owner->qryMaster.post();
        return Owner->UpdateClient(&Owner->qryMaster);
    }
    if (MS(u"TA032"_s).isEmpty()) {
        Owner->DSMessage(u"E"_s, u"000003"_s, { Label(u"TA032"_s) });
        return false;
    }
    // A negative amount, say -500, skips the next two checks, while the TA032 and CheckTA015
    // checks still apply. Zero counts as an ordinary bill.
    const bool credit = Master().fieldByName(u"TA017"_s).asFloat() < 0;
    const QString kind = MS(u"TA011"_s);
    // Invoice kind 3, the two-part cash register invoice, cannot be combined with tax kind 2, tax
    // added on top.
    if (!credit && kind == u"3" && MS(u"TA012"_s) == u"2") {
        Owner->DSMessage(u"E"_s, u"100023"_s, { Label(u"TA012"_s) });
        return false;
    }
    if (!credit && kind != u"6" && !MS(u"TA015"_s).isEmpty()) {
        // The answer is itself the message code, and empty means no objection.
        const QString code = Owner->CheckInvoiceNumber();
        if (!code.isEmpty()) {
            Owner->DSMessage(u"E"_s, code);
            return false;
        }
    }
    return ApplyInvoicePage();
}

bool TfrmACRPI02D::ApplyInvoicePage()
{
    if (!Owner->CheckTA015()) {
        Owner->DSMessage(u"E"_s, u"100566"_s);
        return false;
    }
    if (TfrmACRPI02::IsEditing(Master()))
        Master().post();
    if (Owner->UpdateClient(&Owner->qryMaster))
        return true;
    // The post above ended the edit state, so a failed write needs RetryEdit before the user can
    // try again in the open dialog.
    RetryEdit(&Owner->qryMaster);
    return false;
}

bool RunInvoiceDialog(TfrmACRPI02D &xDialog, int xKind, QVariant &xReturn, int xHeight, int xWidth)
{
    xReturn = QVariant();
    xDialog.IsOk = false;
    xDialog.SetKind(xKind);
    xDialog.resize(xWidth, xHeight);
    if (xKind == 0)
        xDialog.GetValue();
    const bool ok = xDialog.ShowModal() == plat::mrOk;
    if (ok)
        xReturn = xDialog.Return;
    else {
        // Not closed with OK (also when nothing could be shown): the bill as it was.
        xDialog.IsOk = false;
        // After Cancel this is the second call; with nothing left to cancel it changes nothing.
        xDialog.FormCloseQuery();
    }
    return ok;
}

bool ShowACRPI02D(TfrmACRPI02 *xOwner, int xKind, QVariant &xReturn, int xHeight, int xWidth)
{
    // The dialog is destroyed on return, which is why its Return value is copied into xReturn.
    TfrmACRPI02D dialog(xOwner);
    return RunInvoiceDialog(dialog, xKind, xReturn, xHeight, xWidth);
}

#include "moc_ACRPI02D.cpp"
