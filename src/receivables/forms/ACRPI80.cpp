/*
 * Extends the closing bill form with the data of electronic invoices. The constructor adds the
 * loaded invoice number to the query as TA015C and builds an extra page, and opening the query
 * attaches labels, masks and validators. Field changes and toolbar refreshes then lead to
 * SetTA011, which opens or closes the controls and fills in missing issue data. A number that
 * differs from TA015C sets TA300 to Y, and only such a bill lets DoTAXMB008 advance the last used
 * number in TAXMB.
 */
#include "receivables/forms/ACRPI80.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "receivables/ClosingBill.h"
#include "receivables/forms/ACRPI80D.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The e-invoice columns with their captions.
const QList<std::pair<QString, QString>> kEInvoiceCaptions { { u"TA251"_s, u"發票開立時間"_s },
    { u"TA252"_s, u"捐贈註記"_s }, { u"TA253"_s, u"捐贈對象"_s }, { u"TA254"_s, u"載具類別號碼"_s },
    { u"TA255"_s, u"載具顯碼id"_s }, { u"TA256"_s, u"載具隱碼id"_s },
    { u"TA257"_s, u"紙本電子發票列印註記"_s }, { u"TA258"_s, u"發票防偽隨機碼"_s },
    { u"TA259"_s, u"發票開立上傳碼"_s }, { u"TA260"_s, u"發票作廢日期"_s }, { u"TA261"_s, u"發票作廢時間"_s },
    { u"TA262"_s, u"發票作廢原因"_s }, { u"TA263"_s, u"發票作廢碼"_s }, { u"TA264"_s, u"發票作廢上傳碼"_s },
    { u"TA265"_s, u"發票接收日期"_s }, { u"TA266"_s, u"發票接收時間"_s },
    { u"TA267"_s, u"專案作廢核准文號"_s }, { u"TA268"_s, u"退回(拒收)日期"_s },
    { u"TA269"_s, u"退回(拒收)時間"_s }, { u"TA270"_s, u"退回(拒收)原因"_s },
    { u"TA271"_s, u"發票作廢接收確認碼"_s }, { u"TA272"_s, u"註銷狀態"_s },
    { u"TA300"_s, u"發票由結帳單產生"_s }, { u"TA015C"_s, u"舊發票號碼"_s } };

// The caption belongs to the box itself, so the label side of the row stays empty. The data source
// is left to the caller.
TztCheckBox *checkBox(QWidget *xParent, QFormLayout *xLayout, const QString &xField, const QString &xCaption)
{
    auto *box = new TztCheckBox(xCaption, xParent);
    box->setObjectName(u"chk"_s + xField);
    box->SetDataField(xField);
    xLayout->addRow(QString(), box);
    return box;
}

} // namespace

TfrmACRPI80::TfrmACRPI80(QWidget *parent, TdmBase *xDm) : TfrmACRPI02(parent, xDm)
{
    setWindowTitle(u"結帳單建立作業_電子發票(ACRPI80)"_s);
    QStringList lines = qryMaster.SQL();
    // The base query must contain the TA004C2 line, as the new column is appended right behind it;
    // the break keeps it from being added twice. The text has to change before the query is
    // opened. ISNULL turns a missing number into an empty string, so the later comparison needs no
    // null case.
    for (QString &line : lines)
        if (line.contains(u"0.0 AS TA004C2"_s)) {
            line += u",ISNULL(TA015,'') AS TA015C"_s;
            break;
        }
    qryMaster.setSQL(lines);
    UpdateTAXMB.name = u"UpdateTAXMB"_s;
    buildEInvoicePage();
}

TfrmACRPI80::~TfrmACRPI80() = default;

// Relies on the base constructor having built the pcHeader tabs, pnlHead and edTA016. The controls
// belong to tsEInvoice, except for edTA251, which goes into the header panel.
void TfrmACRPI80::buildEInvoicePage()
{
    auto *pages = findChild<QTabWidget *>(u"pcHeader"_s);
    tsEInvoice = new QWidget(pages);
    tsEInvoice->setObjectName(u"tsEInvoice"_s);
    pages->addTab(tsEInvoice, u"電子發票"_s);
    auto *columns = new QHBoxLayout(tsEInvoice);
    auto *left = new QFormLayout;
    auto *middle = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    const auto edit = [this](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(xLayout, new TztDBEdit(tsEInvoice), &qryMaster, xField, xCaption);
    };
    // Each item holds the shown text and the stored value, separated by a tab.
    const auto list = [this](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                          const QStringList &xItems) {
        auto *box = new TztComboBox(tsEInvoice);
        box->MapList = true;
        box->SetItems(xItems);
        ZtAddFieldRow(xLayout, box, &qryMaster, xField, xCaption, u"cbo"_s + xField);
        return box;
    };
    cboTA252 = list(left, u"TA252"_s, u"捐贈註記"_s, { u"0.非捐贈發票\t0"_s, u"1.捐贈發票\t1"_s });
    edTA253 = edit(left, u"TA253"_s, u"捐贈對象"_s);
    edTA254 = edit(left, u"TA254"_s, u"載具類別號碼"_s);
    edTA255 = edit(left, u"TA255"_s, u"載具顯碼id"_s);
    edTA256 = edit(left, u"TA256"_s, u"載具隱碼id"_s);
    edTA258 = edit(left, u"TA258"_s, u"發票防偽隨機碼"_s);
    edTA015C = edit(left, u"TA015C"_s, u"舊發票號碼"_s);
    edTA015C->SetDisplayOnly(true);
    edTA260 = edit(middle, u"TA260"_s, u"發票作廢日期"_s);
    edTA261 = edit(middle, u"TA261"_s, u"發票作廢時間"_s);
    edTA262 = edit(middle, u"TA262"_s, u"發票作廢原因"_s);
    edTA267 = edit(middle, u"TA267"_s, u"專案作廢核准文號"_s);
    edTA265 = edit(middle, u"TA265"_s, u"發票接收日期"_s);
    edTA266 = edit(middle, u"TA266"_s, u"發票接收時間"_s);
    edTA268 = edit(right, u"TA268"_s, u"退回(拒收)日期"_s);
    edTA269 = edit(right, u"TA269"_s, u"退回(拒收)時間"_s);
    edTA270 = edit(right, u"TA270"_s, u"退回(拒收)原因"_s);
    // The values y and Y are different states, and SetToolBar tests for the small y, so the case
    // must be kept.
    cboTA272 = list(
        right, u"TA272"_s, u"註銷狀態"_s, { u"N.無\tN"_s, u"y.已註銷\ty"_s, u"Y.已註銷重新開立\tY"_s });
    // The tuples hold the addresses of the member pointers, so the loop can create each box and
    // store it in its member.
    for (auto [box, field, caption] : { std::tuple { &chkTA257, u"TA257"_s, u"紙本電子發票列印註記"_s },
             std::tuple { &chkTA259, u"TA259"_s, u"發票開立上傳碼"_s },
             std::tuple { &chkTA263, u"TA263"_s, u"發票作廢碼"_s },
             std::tuple { &chkTA264, u"TA264"_s, u"發票作廢上傳碼"_s },
             std::tuple { &chkTA271, u"TA271"_s, u"發票作廢接收確認碼"_s },
             std::tuple { &chkTA300, u"TA300"_s, u"發票由結帳單產生"_s } }) {
        *box = checkBox(tsEInvoice, middle, field, caption);
        (*box)->SetDataSource(&qryMaster);
    }
    // TA300 is set by qryMasterTA015Validate and not by hand. SetTA011 leaves this box out of its
    // lists, so it stays closed.
    chkTA300->setEnabled(false);
    chkTA300->SetReadOnly(true);
    // The issue time sits with the invoice data.
    for (QFormLayout *layout : pnlHead->findChildren<QFormLayout *>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        // The panel may hold several form layouts. Qt sets the row to -1 for a layout that does
        // not contain edTA016, and the search goes on until the right one is found.
        layout->getWidgetPosition(edTA016, &row, &role);
        if (row < 0)
            continue;
        edTA251 = new TztDBEdit(pnlHead);
        auto *label = new QLabel(u"發票開立時間"_s, pnlHead);
        edTA251->setObjectName(u"edTA251"_s);
        edTA251->setCaptionLabel(label);
        edTA251->SetDataSource(&qryMaster);
        edTA251->SetDataField(u"TA251"_s);
        layout->insertRow(row + 1, label, edTA251);
        break;
    }
}

bool TfrmACRPI80::Init()
{
    return TfrmACRPI02::Init();
}

void TfrmACRPI80::qryMasterAfterOpen()
{
    TfrmACRPI02::qryMasterAfterOpen();
    // findField allows for a column that the query does not deliver; such a field is skipped here
    // and below.
    for (const auto &[name, caption] : kEInvoiceCaptions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
    // The date mask of the void, receive and return dates (shown and typed as dates).
    for (const QString &date : { u"TA260"_s, u"TA265"_s, u"TA268"_s })
        if (TField *field = qryMaster.findField(date))
            field->editMask = DateEditMask();
    for (const QString &date : { u"TA260"_s, u"TA268"_s })
        if (TField *field = qryMaster.findField(date))
            field->onValidate = [this](TField &f) { DateFieldValidate(f); };
    if (TField *field = qryMaster.findField(u"TA015C"_s))
        field->readOnly = true;
    if (TField *field = qryMaster.findField(u"TA263"_s))
        field->onValidate = [this](TField &f) { qryMasterTA263Validate(f); };
    for (const QString &name : { u"TA200"_s, u"TA201"_s })
        if (TField *field = qryMaster.findField(name))
            field->setVisible(false);
}

// The flags start at N and TA252 at 0, so the comparisons with Y, y and 1 in this form see a
// definite value on a new bill. The base defaults are set first.
void TfrmACRPI80::DefaultMaster()
{
    TfrmACRPI02::DefaultMaster();
    PutAny(u"TA252"_s, u"0"_s);
    for (const QString &name :
        { u"TA259"_s, u"TA257"_s, u"TA263"_s, u"TA264"_s, u"TA271"_s, u"TA272"_s, u"TA300"_s })
        PutAny(name, u"N"_s);
}

void TfrmACRPI80::SetToolBar()
{
    TfrmACRPI02::SetToolBar();
    // Closes edit and delete for a bill with TA259 = Y until TA272 is the small y. This has to
    // follow the base call, which sets up the toolbar first.
    if (qryMaster.active() && !qryMaster.isEmpty() && MS(u"TA259"_s) == u"Y" && MS(u"TA272"_s) != u"y") {
        btnEdit->setEnabled(false);
        btnDelete->setEnabled(false);
    }
    SetTA011();
}

bool TfrmACRPI80::DoMyEdit()
{
    if (!TfrmACRPI02::DoMyEdit())
        return false;
    SetTA011();
    return true;
}

bool TfrmACRPI80::DoMyOk()
{
    return TfrmACRPI02::DoMyOk();
}

// The base rule is kept only for system value 26 at 2 together with kind A. For other cases TA015,
// TA056 and TA057 are opened instead, both the field and its control, since either lock alone
// would block typing.
void TfrmACRPI80::SetTA011State(const QString &mValue)
{
    if (GetSysValue(26).trimmed() == u"2" && mValue == u"A") {
        TfrmACRPI02::SetTA011State(mValue);
        return;
    }
    for (const auto &[name, control] : { std::pair<QString, QWidget *> { u"TA015"_s, edTA015 },
             std::pair<QString, QWidget *> { u"TA056"_s, edTA056 },
             std::pair<QString, QWidget *> { u"TA057"_s, edTA057 } }) {
        if (TField *field = qryMaster.findField(name))
            field->readOnly = false;
        SetControlOpen(control, true);
    }
}

// Fills only blanks. SetTA011 comes here on many occasions, and a time or random code already
// given to the invoice must not change.
void TfrmACRPI80::FillIssueData()
{
    if (MS(u"TA251"_s).isEmpty())
        PutAny(u"TA251"_s, NowTime8());
    if (MS(u"TA258"_s).isEmpty())
        PutAny(u"TA258"_s, ClosingBill::RandomCode());
}

// Sets the controls from a fixed starting point: edTA016 open, the e-invoice controls closed, then
// the exceptions of kinds 7 and 8. Starting afresh each time keeps the state of a previous kind or
// bill from lingering, so the method can be called as often as needed.
void TfrmACRPI80::SetTA011()
{
    if (!qryMaster.active())
        return;
    SetControlOpen(edTA016, true);
    if (TField *field = qryMaster.findField(u"TA016"_s))
        field->readOnly = false;
    for (QWidget *control : std::initializer_list<QWidget *> { edTA251, cboTA252, edTA253, edTA254, edTA255,
             edTA256, edTA258, chkTA259, edTA260, edTA261, edTA262, chkTA263, chkTA264, edTA265, edTA266,
             edTA267, edTA268, edTA269, edTA270, chkTA271, cboTA272 })
        SetControlOpen(control, false);
    // Stands before the test of the kind, so that a bill of another kind with a number gets its
    // issue data too. Outside an edit nothing is written, which matters because SetToolBar also
    // calls this method while a bill is only shown.
    if (isEditing() && IsEditing(qryMaster) && !MS(u"TA015"_s).isEmpty())
        FillIssueData();
    const QString kind = MS(u"TA011"_s);
    if (kind != u"7" && kind != u"8")
        return;
    // For kinds 7 and 8 the control of TA016 is closed but its field stays writable for code. The
    // donation and carrier controls open only while TA007 is blank, which is why
    // qryMasterTA007Validate calls this method again.
    SetControlOpen(edTA016, false);
    if (MS(u"TA007"_s).isEmpty())
        for (QWidget *control :
            std::initializer_list<QWidget *> { cboTA252, edTA253, edTA254, edTA255, edTA256 })
            SetControlOpen(control, true);
}

void TfrmACRPI80::qryMasterTA007Validate(TField &Sender)
{
    TfrmACRPI02::qryMasterTA007Validate(Sender);
    SetTA011();
}

void TfrmACRPI80::qryMasterTA015Validate(TField &Sender)
{
    TfrmACRPI02::qryMasterTA015Validate(Sender);
    SetTA011();
    // TA015C still holds the number as it was loaded. Typing B2 over a loaded B1 therefore sets
    // TA300 to Y, while entering B1 again leaves TA300 as it is.
    if (Sender.asString().trimmed() != MS(u"TA015C"_s))
        PutAny(u"TA300"_s, u"Y"_s);
}

// Y stamps the void date and time and leaves the reason in TA262 to the user, as CheckDataSet will
// ask for it. Any other value clears all four void fields, so no old void data stays behind.
void TfrmACRPI80::qryMasterTA263Validate(TField &Sender)
{
    if (Sender.asString().trimmed() == u"Y") {
        PutAny(u"TA260"_s, NowDate());
        PutAny(u"TA261"_s, NowTime8());
        return;
    }
    for (const QString &name : { u"TA260"_s, u"TA261"_s, u"TA262"_s, u"TA267"_s })
        PutAny(name, QString());
}

bool TfrmACRPI80::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmACRPI02::CheckDataSet(xDataSet))
        return false;
    // The rules below apply only to a header being edited on a form in edit state; lines are
    // finished with the base check.
    if (xDataSet != &qryMaster || !isEditing() || !IsEditing(qryMaster))
        return true;
    if (MS(u"TA252"_s) == u"1" && MS(u"TA253"_s).isEmpty()) {
        ZTMessage(u"E"_s, u"000003"_s, { Label(qryMaster, u"TA253"_s) });
        return false;
    }
    if (MS(u"TA263"_s) == u"Y"
        && (MS(u"TA260"_s).isEmpty() || MS(u"TA261"_s).isEmpty() || MS(u"TA262"_s).isEmpty())) {
        // One message names all three fields, joined by hyphens, even if just one of them is
        // blank.
        const QString labels = QStringList { Label(qryMaster, u"TA260"_s), Label(qryMaster, u"TA261"_s),
            Label(qryMaster, u"TA262"_s) }
                                   .join(u'-');
        ZTMessage(u"E"_s, u"000003"_s, { labels });
        return false;
    }
    return true;
}

// Follows the base method step by step but opens the e-invoice dialog. PrepareInvoiceChange comes
// first, because it may refuse the change and sets which fields the dialog can edit.
void TfrmACRPI80::BtnReConfirmClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty() || !PrepareInvoiceChange())
        return;
    QVariant answer;
    if (ShowACRPI80D(this, 0, answer, 550, 920))
        ApplyInvoiceChange();
    SetToolBar();
}

// Moves MB008 of the matching TAXMB row up to this bill's number. The row must cover the first six
// characters of TA016, the kind in TA011 and the number itself. MB008 only rises: with 20
// recorded, 25 replaces it and 15 changes nothing, so saving an older bill cannot set it back.
void TfrmACRPI80::DoTAXMB008(TADOConnection *xConnection)
{
    if (MS(u"TA300"_s) != u"Y")
        return;
    // With a caller's connection the update joins that caller's work. Without one it runs on
    // conn2, and a failure is not raised from here.
    UpdateTAXMB.connection = xConnection ? xConnection : &conn2;
    // A track that has recorded no number yet (MB008 NULL) takes the first one.
    PrepareSQL(&UpdateTAXMB,
        u"  UPDATE TAXMB SET MB008 = :TA015A   WHERE SUBSTRING( :TA016 , 1,6) BETWEEN MB002 and MB003  AND   "
        u"  "
        u":TA011 = MB004 AND :TA015B  BETWEEN MB006 AND MB007 AND     (MB008 IS NULL OR :TA015C > MB008) "_s);
    // The values are passed in the order of the markers in the statement: TA015A, TA016, TA011,
    // TA015B, TA015C. The number therefore appears three times, and a change to the SQL has to
    // keep the list in step.
    const QString number = MS(u"TA015"_s);
    // Inside the caller's transaction the failure raises with the error line the runner wrote.
    if (!RunSQL(&UpdateTAXMB, QVariantList { number, MS(u"TA016"_s), MS(u"TA011"_s), number, number }, 0,
            xConnection == nullptr)
        && xConnection)
        throw plat::Error(resultText().section(u'\n', -1));
}

#include "moc_ACRPI80.cpp"
