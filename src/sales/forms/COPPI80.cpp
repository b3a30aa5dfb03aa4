/*
 * Extends the sales slip form with the electronic invoice: an extra header tab, an issue time on
 * the invoice page and two menu entries that find other documents by the invoice number. The
 * constructor swaps the base form's rules for EInvoiceSlipRules, so inherited code that goes
 * through m_rules then meets the extended rules. Those rules reach back through EView to open or
 * lock controls and to bring the tab to the front. The overridden framework steps run the base
 * step first, except the voiding of a slip, which deals with the invoice before the slip.
 */
#include "sales/forms/COPPI80.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TrimText.h"
#include "sales/forms/COPPI80DF.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// The controls that the control enabling locks, and those it opens again for a
// buyer without business number.
const QStringList kLocked { u"TG251"_s, u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s,
    u"TG258"_s, u"TG259"_s, u"TG260"_s, u"TG261"_s, u"TG262"_s, u"TG263"_s, u"TG264"_s, u"TG265"_s,
    u"TG266"_s, u"TG267"_s, u"TG268"_s, u"TG269"_s, u"TG270"_s, u"TG271"_s, u"TG272"_s };
// Each name here must also be in kLocked, because SetEInvoiceControls walks only that list. TG257
// is in neither list and keeps its state.
const QStringList kBuyer { u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s };

// Doubling the inner quotes keeps a value from ending the literal early: A'B becomes 'A''B'.
QString quoted(const QString &xText)
{
    return u'\'' + QString(xText).replace(u'\'', u"''"_s) + u'\'';
}

} // namespace

TfrmCOPPI80::TfrmCOPPI80(QWidget *parent, TdmBase *xDm) : TfrmCOPPI08(parent, xDm)
{
    setWindowTitle(u"銷貨單建立作業_電子發票(COPPI80)"_s);
    // The new rules are built from the ones the base constructor made and then take their place.
    // The move assignment destroys the old object, so a reference taken from Rules() before this
    // point must not be kept.
    auto rules = std::make_unique<EInvoiceSlipRules>(*m_rules);
    rules->EView = this;
    m_rules = std::move(rules);
    buildEInvoiceControls();
}

TfrmCOPPI80::~TfrmCOPPI80() = default;

void TfrmCOPPI80::buildEInvoiceControls()
{
    // The issue time, second on the invoice page.
    if (QWidget *invoicePage = findChild<QWidget *>(u"tsInvoice"_s)) {
        auto *columns = invoicePage->layout();
        // The time field goes in only if the first item of the page's layout is a form layout.
        // Changing the order of the columns on that page would make the field disappear without an
        // error.
        auto *left = columns && columns->count() > 0
            ? qobject_cast<QFormLayout *>(columns->itemAt(0)->layout())
            : nullptr;
        if (left) {
            auto *time = new TztDBEdit(invoicePage);
            time->setObjectName(u"edTG251"_s);
            auto *label = new QLabel(u"發票開立時間"_s, invoicePage);
            time->setCaptionLabel(label);
            time->SetDataSource(&qryMaster);
            time->SetDataField(u"TG251"_s);
            // Row 1 is the second row, counted from 0. The tab order is set by hand because the
            // control was created after those already on the page.
            left->insertRow(1, label, time);
            if (QWidget *date = invoicePage->findChild<QWidget *>(u"edTG021"_s))
                QWidget::setTabOrder(date, time);
        }
    }

    auto *pages = findChild<QTabWidget *>(u"pcHeader"_s);
    // Without the header tabs the method ends here, so the two menu entries at its end are not
    // made either.
    if (!pages)
        return;
    tsEInvoice = new QWidget(pages);
    tsEInvoice->setObjectName(u"tsEInvoice"_s);
    pages->addTab(tsEInvoice, u"電子發票"_s);
    auto *row = new QHBoxLayout(tsEInvoice);
    auto *left = new QFormLayout, *middle = new QFormLayout, *right = new QFormLayout;
    row->addLayout(left);
    row->addLayout(middle);
    row->addLayout(right);
    QWidget *w = tsEInvoice;
    const auto edit = [this, w](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(xLayout, new TztDBEdit(w), &qryMaster, xField, xCaption);
    };
    const auto lookup
        = [this, w](QFormLayout *xLayout, const QString &xField, const QString &xCaption, TValueType xType) {
              TZTBtnEdit *box = ZtAddFieldRow(xLayout, new TZTBtnEdit(w), &qryMaster, xField, xCaption);
              box->AValueType = xType;
              return box;
          };
    const auto combo = [this, w](QFormLayout *xLayout, const QString &xField, const QString &xCaption,
                           const QStringList &xItems) {
        auto *box = new TztComboBox(w);
        box->MapList = true;
        box->SetItems(xItems);
        return ZtAddFieldRow(xLayout, box, &qryMaster, xField, xCaption);
    };
    const auto check = [this, w](QFormLayout *xLayout, const QString &xField, const QString &xCaption) {
        auto *box = new TztCheckBox(xCaption, w);
        // The check box does not go through ZtAddFieldRow, so it gets its "ed" name here;
        // setControlOpen finds controls by that name.
        box->setObjectName(u"ed"_s + xField);
        box->SetDataSource(&qryMaster);
        box->SetDataField(xField);
        xLayout->addRow(QString(), box);
        return box;
    };

    // The invoice number shown again, never typed here.
    TztDBEdit *number
        = ZtAddFieldRow(left, new TztDBEdit(w), &qryMaster, u"TG014"_s, u"發票號碼"_s, u"edTG014E"_s);
    // This copy is named edTG014E so that a search for edTG014 still finds the field on the
    // invoice page, the one SetInvoiceNumberEditEnabled opens.
    number->SetDisplayOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    QPalette grey = number->palette();
    grey.setColor(QPalette::Base, style()->standardPalette().color(QPalette::Button));
    number->setPalette(grey);
    combo(left, u"TG252"_s, u"捐贈註記"_s, { u"0.非捐贈發票\t0"_s, u"1.捐贈發票\t1"_s });
    edit(left, u"TG253"_s, u"捐贈對象"_s);
    combo(left, u"TG254"_s, u"載具類別號碼"_s, { u"手機條碼\t3J0002"_s, u"自然人憑證條碼\tCQ0001"_s })
        ->SetTypedOver(true);
    edit(left, u"TG255"_s, u"載具顯碼id"_s);
    edit(left, u"TG256"_s, u"載具隱碼id"_s);
    edit(left, u"TG258"_s, u"發票防偽隨機碼"_s);
    combo(left, u"TG272"_s, u"註銷狀態"_s, { u"N.無\tN"_s, u"y.已註銷\ty"_s, u"Y.已註銷重新開立\tY"_s });
    check(middle, u"TG257"_s, u"紙本電子發票列印註記"_s);
    check(middle, u"TG259"_s, u"發票開立上傳碼"_s);
    check(middle, u"TG263"_s, u"發票作廢碼"_s);
    check(middle, u"TG264"_s, u"發票作廢上傳碼"_s);
    check(middle, u"TG271"_s, u"發票作廢接收確認碼"_s);
    lookup(middle, u"TG265"_s, u"發票接收日期"_s, vt_Date);
    edit(middle, u"TG266"_s, u"發票接收時間"_s);
    lookup(right, u"TG268"_s, u"退回(拒收)日期"_s, vt_Date);
    edit(right, u"TG269"_s, u"退回(拒收)時間"_s);
    edit(right, u"TG270"_s, u"退回(拒收)原因"_s);
    lookup(right, u"TG260"_s, u"發票作廢日期"_s, vt_Date);
    edit(right, u"TG261"_s, u"發票作廢時間"_s);
    lookup(right, u"TG262"_s, u"發票作廢原因"_s, vt_PS);
    edit(right, u"TG267"_s, u"專案作廢核准文號"_s);

    // The program code in parentheses is read back from this caption by mnuCOPPI09Click, so it
    // must stay when the text is changed.
    mnuCOPPI09 = PopupMenu1->addAction(u"&A.以發票號碼找銷退單(COPPI09)"_s);
    connect(mnuCOPPI09, &QAction::triggered, this, [this] { RunClick([this] { mnuCOPPI09Click(); }); });
    mnuTAXPI80 = PopupMenu1->addAction(u"&B.以發票號碼找折讓單(TAXPI80)"_s);
    connect(mnuTAXPI80, &QAction::triggered, this, [this] { RunClick([this] { mnuTAXPI80Click(); }); });
}

// ----- framework

void TfrmCOPPI80::qryMasterAfterOpen()
{
    TfrmCOPPI08::qryMasterAfterOpen();
    for (const QString &name : { u"TG260"_s, u"TG265"_s, u"TG268"_s })
        BindDateField(qryMaster.findField(name));
}

void TfrmCOPPI80::SetToolBar()
{
    // The base runs first and the caption is set last, so the rules' text for the void button
    // wins.
    TfrmCOPPI08::SetToolBar();
    if (btnTG030)
        btnTG030->setText(ERules().VoidButtonCaption());
}

bool TfrmCOPPI80::DoMyEdit()
{
    if (!TfrmCOPPI08::DoMyEdit())
        return false;
    // Called only once the base has accepted the edit; a refused edit leaves the header untouched.
    ERules().SetTG016();
    return true;
}

bool TfrmCOPPI80::DoMyNoUse()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return false;
    // The invoice is dealt with first through the void button, and the rules then say whether the
    // slip may follow. If they block it, the slip is not voided, though what the button did
    // stands.
    btnTG030Click();
    if (ERules().SlipVoidBlocked())
        return false;
    return TfrmCOPPI08::DoMyNoUse();
}

// ----- buttons and menus

void TfrmCOPPI80::btnReConfirmClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    if (!m_rules->CanReEdit())
        return;
    QVariant value;
    ShowCOPPI80DF(this, 1, value);
}

void TfrmCOPPI80::btnTG030Click()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    ERules().VoidButton();
    // The void button's caption comes from the rules, so it is refreshed after the action may have
    // changed the slip.
    SetToolBar();
}

void TfrmCOPPI80::mnuCOPPI09Click()
{
    // A caption ending in (COPPI09) gives the code COPPI09, which names both the program and the
    // title. The filter for an invoice AB12345678 reads TI014='AB12345678'.
    const QString code = ExtractParenCode2(mnuCOPPI09->text());
    CallWorkBrowse(code, u'(' + code + u')',
        u" TI014="_s + quoted(plat::trim(qryMaster.fieldByName(u"TG014"_s).asString())), true);
}

void TfrmCOPPI80::mnuTAXPI80Click()
{
    const QString file = u"DU_VER.EXE"_s;
    // A path kept in the settings under Programs wins; without one the program is expected in this
    // program's own folder.
    QString path = plat::settings::read(u"Programs"_s, file).toString();
    if (path.isEmpty())
        path = Glb->ExePath + file;
    const QString invoice = plat::trim(qryMaster.fieldByName(u"TG014"_s).asString());
    QString message;
    // The condition is enclosed in double quotes together with its leading blank, around the
    // single-quoted invoice number. The message is shown only when the call reports failure.
    if (!dm->CallOtherWork(true, plat::paths::toLocal(path), u"TAXPI80"_s, dm->DBName, dm->UserID(),
            dm->UserPassword, u"BROWSE"_s, QString(), u"\" MC010="_s + quoted(invoice) + u'"', QString(),
            PRID, message))
        ShowMessage(message);
}

// ----- the view of the rules

void TfrmCOPPI80::setControlOpen(const QString &xField, bool xOn)
{
    SetControlOpen(findChild<QWidget *>(u"ed"_s + xField), xOn);
}

void TfrmCOPPI80::SetEInvoiceControls(bool xBuyerOpen)
{
    // The invoice date is opened whatever the argument says. With xBuyerOpen true, TG253 opens
    // while TG258 stays locked; with false the whole kLocked list is locked. TG014 is not touched
    // here and has its own method below.
    setControlOpen(u"TG021"_s, true);
    for (const QString &name : kLocked)
        setControlOpen(name, xBuyerOpen && kBuyer.contains(name));
}

void TfrmCOPPI80::SetInvoiceNumberEditEnabled()
{
    setControlOpen(u"TG014"_s, true);
}

void TfrmCOPPI80::ShowEInvoicePage()
{
    // The tabs are nested: the outer page has to be in front before the inner choice can be seen.
    if (PageControl1 && tsData)
        PageControl1->setCurrentWidget(tsData);
    if (auto *pages = findChild<QTabWidget *>(u"pcHeader"_s); pages && tsEInvoice)
        pages->setCurrentWidget(tsEInvoice);
}

QN_REGISTER_FORM(TfrmCOPPI80)

#include "moc_COPPI80.cpp"
