/*
 * Adds the e-invoice controls to the closing bill's invoice dialog, decides which of them may be
 * edited, and saves the bill. The dialog keeps no bill data itself: the controls are bound to
 * fields, and writes go through the owning form and its qryMaster. Control states depend on the
 * bill's current kind and numbers, so SetTA011 works them out again when the dialog is shown for
 * kind 0 and when the invoice number is left. Saving checks the bill first, then posts it, then
 * writes it in a transaction; a failed check or write returns false.
 */
#include "receivables/forms/ACRPI80D.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "core/ClientDataSet.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "receivables/forms/ACRPI80.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>

using namespace Qt::StringLiterals;

TfrmACRPI80D::TfrmACRPI80D(TfrmACRPI80 *xOwner) : TfrmACRPI02D(xOwner), Owner80(xOwner)
{
    // A virtual call made while the base constructor runs reaches the base version, so the kinds
    // are filled again here, where this class's InvoiceKindItems applies.
    cboTA011->clear();
    cboTA011->SetItems(InvoiceKindItems());
    // TabSheet1 must already have a QHBoxLayout from the base class; with any other layout the
    // cast gives null and the two form columns have no parent to join.
    auto *columns = qobject_cast<QHBoxLayout *>(TabSheet1->layout());
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    const auto edit = [this](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        auto *control = ZtAddFieldRow(xLayout, new TztDBEdit(TabSheet1), nullptr, xField, xCaption);
        control->SetDataField(xField);
        return control;
    };
    const auto list = [this](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                          const QStringList &xItems) {
        auto *box = new TztComboBox(TabSheet1);
        box->MapList = true;
        box->SetItems(xItems);
        ZtAddFieldRow(xLayout, box, nullptr, xField, xCaption, u"cbo"_s + xField);
        box->SetDataField(xField);
        return box;
    };
    const auto check = [this](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                           const QString &xName = QString()) {
        auto *box = new TztCheckBox(xCaption, TabSheet1);
        // The object name is "chk" plus the field, as in chkTA257, unless the caller passes its
        // own, as the TA300 row does.
        box->setObjectName(xName.isEmpty() ? u"chk"_s + xField : xName);
        box->SetDataField(xField);
        xLayout->addRow(QString(), box);
        return box;
    };
    cboTA252 = list(left, u"TA252"_s, u"捐贈註記"_s, { u"0.非捐贈發票\t0"_s, u"1.捐贈發票\t1"_s });
    edTA253 = edit(left, u"TA253"_s, u"捐贈對象"_s);
    edTA254 = edit(left, u"TA254"_s, u"載具類別號碼"_s);
    edTA255 = edit(left, u"TA255"_s, u"載具顯碼id"_s);
    edTA256 = edit(left, u"TA256"_s, u"載具隱碼id"_s);
    chkTA257 = check(left, u"TA257"_s, u"紙本電子發票列印註記"_s);
    edTA251 = edit(left, u"TA251"_s, u"發票開立時間"_s);
    edTA258 = edit(left, u"TA258"_s, u"發票防偽隨機碼"_s);
    chkTA259 = check(left, u"TA259"_s, u"發票開立上傳碼"_s);
    // Display only: ApplyInvoicePage sets TA300, and SetTA011 leaves this box alone, so the lock
    // holds for every kind.
    ztCheckBox1 = check(left, u"TA300"_s, u"發票由結帳單產生"_s, u"ztCheckBox1"_s);
    ztCheckBox1->setEnabled(false);
    ztCheckBox1->SetReadOnly(true);
    chkTA263 = check(right, u"TA263"_s, u"發票作廢碼"_s);
    edTA260 = edit(right, u"TA260"_s, u"發票作廢日期"_s);
    edTA261 = edit(right, u"TA261"_s, u"發票作廢時間"_s);
    // Built outside the edit helper, which can only make a plain TztDBEdit.
    edTA262 = ZtAddFieldRow(right, new TZTBtnEdit(TabSheet1), nullptr, u"TA262"_s, u"發票作廢原因"_s);
    edTA262->SetDataField(u"TA262"_s);
    edTA262->AValueType = vt_PS;
    edTA267 = edit(right, u"TA267"_s, u"專案作廢核准文號"_s);
    chkTA264 = check(right, u"TA264"_s, u"發票作廢上傳碼"_s);
    chkTA271 = check(right, u"TA271"_s, u"發票作廢接收確認碼"_s);
    edTA265 = edit(right, u"TA265"_s, u"發票接收日期"_s);
    edTA266 = edit(right, u"TA266"_s, u"發票接收時間"_s);
    edTA268 = edit(right, u"TA268"_s, u"退回(拒收)日期"_s);
    edTA269 = edit(right, u"TA269"_s, u"退回(拒收)時間"_s);
    edTA270 = edit(right, u"TA270"_s, u"退回(拒收)原因"_s);
    // The codes "y" and "Y" differ only in case, so TA272 has to be compared case-sensitively.
    cboTA272 = list(
        right, u"TA272"_s, u"註銷狀態"_s, { u"N.無\tN"_s, u"y.已註銷\ty"_s, u"Y.已註銷重新開立\tY"_s });
    ConnectExit(edTA015, this, [this] { TA015Exit(); });
}

TfrmACRPI80D::~TfrmACRPI80D() = default;

QStringList TfrmACRPI80D::InvoiceKindItems() const
{
    return { u"1:二聯式\t1"_s, u"2:三聯式\t2"_s, u"3:二聯式收銀機發票\t3"_s, u"4:三聯式收銀機發票\t4"_s,
        u"5:電子計算機發票\t5"_s, u"6:免用統一發票\t6"_s, u"7.一般稅額電子發票\t7"_s,
        u"8.特種稅額電子發票\t8"_s };
}

void TfrmACRPI80D::FormShow()
{
    TfrmACRPI02D::FormShow();
    if (FKind == 0 && Owner80)
        SetTA011();
}

void TfrmACRPI80D::TA015Exit()
{
    try {
        // An Abort ends here quietly, and other exceptions pass on to the caller.
        SetTA011();
    } catch (const plat::Abort &) {
    }
}

void TfrmACRPI80D::SetTA011()
{
    if (!Owner80)
        return;
    // Everything is closed first and then reopened by kind, so a bill changed from kind 7 to kind
    // 2 keeps no control open from before.
    for (QWidget *control : std::initializer_list<QWidget *> { edTA251, cboTA252, edTA253, edTA254, edTA255,
             edTA256, edTA258, chkTA259, edTA260, edTA261, edTA262, chkTA263, chkTA264, edTA265, edTA266,
             edTA267, edTA268, edTA269, edTA270, chkTA271, cboTA272 })
        SetControlOpen(control, false);
    const QString kind = MS(u"TA011"_s);
    if (kind == u"7" || kind == u"8") {
        if (MS(u"TA015"_s).isEmpty())
            Owner80->PutAny(u"TA016"_s, Owner80->NowDate());
        // Donation and carrier can be entered only while TA007 is empty. A kind 7 bill with TA007
        // filled opens just the void mark and its reason.
        if (MS(u"TA007"_s).isEmpty())
            for (QWidget *control :
                std::initializer_list<QWidget *> { cboTA252, edTA253, edTA254, edTA255, edTA256 })
                SetControlOpen(control, true);
        SetControlOpen(chkTA263, true);
        SetControlOpen(edTA262, true);
    }
    // Opened from a browsing form the dialog draws neither.
    const auto state = Owner80->MyState;
    if ((state == TfrmSingle::msEdit || state == TfrmSingle::msInsert) && !MS(u"TA015"_s).isEmpty())
        Owner80->FillIssueData();
}

bool TfrmACRPI80D::ApplyInvoicePage()
{
    if (!Owner80->CheckTA015()) {
        Owner80->DSMessage(u"E"_s, u"100566"_s);
        return false;
    }
    if (MS(u"TA263"_s) == u"Y") {
        // The first empty field stops the save and is named in the message. SetTA011 keeps TA260
        // closed, so its date comes from the bill's data and not from typing here.
        for (const QString &name : { u"TA260"_s, u"TA262"_s })
            if (MS(name).isEmpty()) {
                Owner80->DSMessage(u"E"_s, u"000003"_s, { Label(name) });
                return false;
            }
    }
    // Set before the post below, so the mark is saved with the number that caused it.
    if (MS(u"TA015"_s) != MS(u"TA015C"_s))
        Owner80->PutAny(u"TA300"_s, u"Y"_s);
    // The bill and its track's last used number are written together, or neither.
    TFormDataSet &master = Owner80->qryMaster;
    // WritePending and DoTAXMB008 must use the connection that holds the transaction, or the track
    // number would be written outside it.
    plat::db::Connection &connection
        = master.providerConnection() ? *master.providerConnection() : Owner80->dm->ADOConnection1;
    try {
        if (master.state() == plat::db::DataSetState::Edit
            || master.state() == plat::db::DataSetState::Insert)
            master.post();
        // Declared inside the try block, so on an exception it is destroyed before the handlers
        // show a message or call RetryEdit.
        plat::db::Transaction transaction(connection);
        master.WritePending();
        if (MS(u"TA015"_s) != MS(u"TA015C"_s))
            Owner80->DoTAXMB008(&connection);
        transaction.commit();
    } catch (const plat::Abort &) {
        // An Abort gets no message, unlike the errors below; both put the bill back through
        // RetryEdit.
        RetryEdit(&master);
        return false;
    } catch (const std::exception &e) {
        Owner80->ShowMessage(plat::errorText(e));
        RetryEdit(&master);
        return false;
    }
    // Reached only after the commit, so a failed write never marks the bill as saved.
    master.MarkSaved();
    return true;
}

bool ShowACRPI80D(TfrmACRPI80 *xOwner, int xKind, QVariant &xReturn, int xHeight, int xWidth)
{
    TfrmACRPI80D dialog(xOwner);
    return RunInvoiceDialog(dialog, xKind, xReturn, xHeight, xWidth);
}

#include "moc_ACRPI80D.cpp"
