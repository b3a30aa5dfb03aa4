/*
 * Extends the hand-kept tax voucher with the e-invoice fields of its header and with lines taken
 * from sales slips or cashier bills. Entering an invoice number looks up the slip or bill behind
 * it, and entering a slip type and number looks up the invoice; both write the header through the
 * same two fill routines, and G_Valid keeps them from calling each other endlessly. Saving needs
 * at least one line and fills blank defaults before the inherited save, while the header check
 * adds the allowance number and insists on the void's details.
 */
#include "tax/forms/TAXPI80.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "tax/TaxVoucher.h"

#include <QAction>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool inEditState(const TDataSet &xData)
{
    return xData.state() == plat::db::DataSetState::Edit || xData.state() == plat::db::DataSetState::Insert;
}

// Y/N flags that start as N on a new voucher and that setMC258 sets to N when blank.
const QStringList kFlags { u"MC257"_s, u"MC259"_s, u"MC263"_s, u"MC264"_s, u"MC271"_s, u"MC272"_s,
    u"MC300"_s };

const QList<std::pair<QString, QString>> kTaxmcCaptions { { u"MC003"_s, u"來源TABLE"_s },
    { u"MC200"_s, u"已申報碼"_s }, { u"MC201"_s, u"發票聯數"_s }, { u"MC202"_s, u"發票地址"_s },
    { u"MC203"_s, u"客戶代號"_s }, { u"MC204"_s, u"客戶/廠商全名"_s }, { u"MC205"_s, u"發票作廢/空白碼"_s },
    { u"MC207"_s, u"是否列印明細"_s }, { u"MC208"_s, u"手開發票"_s }, { u"MC209"_s, u"狀態碼"_s },
    { u"MC211"_s, u"折讓單號"_s }, { u"MC215"_s, u"產生分錄碼"_s }, { u"MC250"_s, u"原發票開立日期"_s },
    { u"MC251"_s, u"發票開立時間"_s }, { u"MC252"_s, u"捐贈註記"_s }, { u"MC253"_s, u"捐贈對象"_s },
    { u"MC254"_s, u"載具類別號碼"_s }, { u"MC255"_s, u"載具顯碼id"_s }, { u"MC256"_s, u"載具隱碼id"_s },
    { u"MC257"_s, u"紙本電子發票列印註記"_s }, { u"MC258"_s, u"發票防偽隨機碼"_s },
    { u"MC259"_s, u"發票開立上傳碼"_s }, { u"MC260"_s, u"發票或折讓單作廢日期"_s },
    { u"MC261"_s, u"發票或折讓單作廢時間"_s }, { u"MC262"_s, u"發票或折讓單作廢原因"_s },
    { u"MC263"_s, u"發票/折讓單作廢碼"_s }, { u"MC264"_s, u"發票/折讓單作廢上傳碼"_s },
    { u"MC265"_s, u"發票接收日期"_s }, { u"MC266"_s, u"發票接收時間"_s },
    { u"MC267"_s, u"專案作廢核准文號"_s }, { u"MC268"_s, u"退回(拒收)日期"_s },
    { u"MC269"_s, u"退回(拒收)時間"_s }, { u"MC270"_s, u"退回(拒收)原因"_s },
    { u"MC271"_s, u"發票/折讓單作廢接收確認碼"_s }, { u"MC272"_s, u"折讓證明單上傳碼"_s },
    { u"MC273"_s, u"折讓證明單確認接收日期"_s }, { u"MC274"_s, u"折讓證明單確認接收時間"_s },
    { u"MC300"_s, u"加值中心開立"_s } };

} // namespace

TfrmTAXPI80::TfrmTAXPI80(QWidget *parent, TdmBase *xDm) : TfrmTAXPI03(parent, xDm)
{
    setWindowTitle(u"進銷項憑證維護作業_電子發票(TAXPI80)"_s);
    MC004->SetItems(TaxVoucher::FormatItems(true));
    buildEInvoiceControls();
    // On a line's source slip F2 picks a sales slip line, F3 a cashier bill line.
    grdDetail->OnAOpenWinClick = [this](const QString &xField, int xKey) {
        // The key is kept as 114 for F3 and 113 for any other key; MD200AOpenWinClick reads it to
        // choose the source table.
        LastKey = xKey == Qt::Key_F3 ? 114 : 113;
        if (xField == u"MD200"_s)
            MD200AOpenWinClick();
        else if (xField == u"MD007"_s)
            MD007AOpenWinClick();
    };
}

TfrmTAXPI80::~TfrmTAXPI80() = default;

void TfrmTAXPI80::buildEInvoiceControls()
{
    auto *fields = qobject_cast<QFormLayout *>(m_fields->layout());
    auto *fieldsB = qobject_cast<QFormLayout *>(m_fieldsB->layout());
    const auto row = [](QFormLayout *xLayout, auto *xControl, TDataSet *xData, const QString &xField,
                         const QString &xCaption) {
        return ZtAddFieldRow(xLayout, xControl, xData, xField, xCaption, xField);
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
    Label1 = new QLabel(u"可輸入申報年月+發票號碼"_s, m_fields);
    Label2 = new QLabel(u"/來源單別+來源單號帶回原值"_s, m_fields);
    for (QLabel *label : { Label1, Label2 })
        label->setStyleSheet(u"color: blue; font-weight: bold;"_s);
    fields->insertRow(0, Label1, Label2);
    MC251 = row(fields, new TztDBEdit(m_fields), &qryMaster, u"MC251"_s, u"開立時間"_s);
    MC201 = new TztComboBox(m_fields);
    MC201->MapList = true;
    // The stored code follows the tab in each item; 7 and 8 are the types for which SetMC201 opens
    // the e-invoice controls.
    MC201->SetItems({ u"1.二聯式\t1"_s, u"2.三聯式\t2"_s, u"3.二聯式收銀機發票\t3"_s,
        u"4.三聯式收銀機發票\t4"_s, u"5.電子計算機發票\t5"_s, u"6.免用統一發票\t6"_s,
        u"7.一般稅額電子發票\t7"_s, u"8.特種稅額電子發票\t8"_s });
    row(fields, MC201, &qryMaster, u"MC201"_s, u"發票聯數"_s);
    MC203 = row(fieldsB, new TZTBtnEdit(m_fieldsB), &qryMaster, u"MC203"_s, u"客戶代號"_s);
    MC203->AMainTable = u"COPMA"_s;
    MC203->AItem = u"W01"_s;
    MC204 = row(fieldsB, new TZTBtnEdit(m_fieldsB), &qryMaster, u"MC204"_s, u"客戶/廠商全名"_s);
    MC204->AValueType = vt_PS;
    MC003 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC003"_s, u"來源TABLE"_s);
    MC003->SetDisplayOnly(true);
    MC211 = row(fieldsB, new TztDBEdit(m_fieldsB), &qryMaster, u"MC211"_s, u"折讓單號"_s);
    MC211->setToolTip(u"賣方統一編號+年月YYMM+4碼流水號"_s);
    MC300 = check(m_fieldsB, fieldsB, u"MC300"_s, u"加值中心開立"_s);
    MC250 = row(fields, new TZTBtnEdit(m_fields), &qryMaster, u"MC250"_s, u"原發票開立日期"_s);
    MC250->AValueType = vt_Date;

    auto *pages = qobject_cast<QTabWidget *>(tsZero->parentWidget()->parentWidget());
    TabSheet4 = new QWidget(tsZero->parentWidget());
    TabSheet4->setObjectName(u"TabSheet4"_s);
    pages->addTab(TabSheet4, u"電子發票"_s);
    auto *eColumns = new QHBoxLayout(TabSheet4);
    auto *e = new QFormLayout;
    auto *e2 = new QFormLayout;
    eColumns->addLayout(e);
    eColumns->addLayout(e2);
    QFormLayout *into = e;
    // The lambda holds "into" by reference: its rows go to the left column until "into" is
    // switched to e2, then to the right one.
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return row(into, new TztDBEdit(TabSheet4), &qryMaster, xField, xCaption);
    };
    MC252 = new TztComboBox(TabSheet4);
    MC252->MapList = true;
    MC252->SetItems({ u"0.非捐贈發票\t0"_s, u"1.捐贈發票\t1"_s });
    row(e, MC252, &qryMaster, u"MC252"_s, u"捐贈註記"_s);
    MC253 = edit(u"MC253"_s, u"捐贈對象"_s);
    MC254 = edit(u"MC254"_s, u"載具類別號碼"_s);
    MC255 = edit(u"MC255"_s, u"載具顯碼id"_s);
    MC256 = edit(u"MC256"_s, u"載具隱碼id"_s);
    MC257 = check(TabSheet4, e, u"MC257"_s, u"紙本電子發票列印註記"_s);
    MC258 = edit(u"MC258"_s, u"發票防偽隨機碼"_s);
    MC259 = check(TabSheet4, e, u"MC259"_s, u"發票開立上傳碼"_s);
    MC265 = edit(u"MC265"_s, u"發票接收日期"_s);
    MC266 = edit(u"MC266"_s, u"發票接收時間"_s);
    MC268 = edit(u"MC268"_s, u"退回(拒收)日期"_s);
    MC269 = edit(u"MC269"_s, u"退回(拒收)時間"_s);
    into = e2;
    MC263 = check(TabSheet4, e2, u"MC263"_s, u"發票/折讓單作廢碼"_s);
    MC264 = check(TabSheet4, e2, u"MC264"_s, u"發票/折讓單作廢上傳碼"_s);
    MC260 = row(e2, new TZTBtnEdit(TabSheet4), &qryMaster, u"MC260"_s, u"發票或折讓單作廢日期"_s);
    MC260->AValueType = vt_Date;
    MC261 = edit(u"MC261"_s, u"發票或折讓單作廢時間"_s);
    MC262 = row(e2, new TZTBtnEdit(TabSheet4), &qryMaster, u"MC262"_s, u"發票或折讓單作廢原因"_s);
    MC262->AValueType = vt_PS;
    MC267 = edit(u"MC267"_s, u"專案作廢核准文號"_s);
    MC270 = edit(u"MC270"_s, u"退回(拒收)原因"_s);
    MC272 = check(TabSheet4, e2, u"MC272"_s, u"折讓證明單上傳碼"_s);
    MC273 = edit(u"MC273"_s, u"折讓證明單確認接收日期"_s);
    MC274 = edit(u"MC274"_s, u"折讓證明單確認接收時間"_s);
    MC271 = check(TabSheet4, e2, u"MC271"_s, u"發票/折讓單作廢接收確認碼"_s);

    btnImport = AddToolAction(u"btnImport"_s, u"匯入明細"_s, [this] { btnImportClick(); });
}

bool TfrmTAXPI80::Init()
{
    if (!TfrmTAXPI03::Init())
        return false;
    G_Valid = true;
    return true;
}

// The inherited handler runs first so that the labels and handlers set here replace its own.
// Fields the opened table lacks are skipped, as findField gives null for them.
void TfrmTAXPI80::qryMasterAfterOpen()
{
    TfrmTAXPI03::qryMasterAfterOpen();
    for (const auto &[name, caption] : kTaxmcCaptions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
    if (TField *format = qryMaster.findField(u"MC004"_s))
        format->onChange = [this](TField &f) { qryMasterMC004Change(f); };
    // The field has a single onValidate, so the handler put here calls the inherited MC007 rule
    // itself to keep it in force.
    if (TField *date = qryMaster.findField(u"MC007"_s))
        date->onValidate = [this](TField &f) { qryMasterMC007Validate80(f); };
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"MC203"_s, [this](TField &f) { qryMasterMC203Validate(f); } },
        { u"MC260"_s, [this](TField &f) { qryMasterMC260Validate(f); } },
        { u"MC263"_s, [this](TField &f) { qryMasterMC263Validate(f); } },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
    if (TField *issued = qryMaster.findField(u"MC250"_s)) {
        issued->onGetText = GetDateFieldText;
        issued->onSetText = SetDateFieldText;
    }
    // The date mask reads and writes the void date as a date.
    if (TField *voided = qryMaster.findField(u"MC260"_s))
        voided->editMask = DateEditMask();
    if (TField *journal = qryMaster.findField(u"MC215"_s))
        journal->readOnly = true;
}

void TfrmTAXPI80::DoDetailOpen()
{
    TfrmTAXPI03::DoDetailOpen();
    const QList<std::pair<QString, QString>> captions { { u"MD200"_s, u"來源單別"_s },
        { u"MD201"_s, u"來源單號"_s }, { u"MD202"_s, u"來源序號"_s }, { u"MD203"_s, u"品號"_s },
        { u"MD204"_s, u"規格"_s }, { u"MD205"_s, u"單位"_s }, { u"MD206"_s, u"本幣未稅金額"_s },
        { u"MD207"_s, u"本幣稅額"_s } };
    for (const auto &[name, caption] : captions)
        if (TField *field = qryDetail.findField(name))
            field->displayLabel = caption;
    // DoDetailCalc and the import work out these two amounts, so they are closed to typing.
    for (const QString &name : { u"MD206"_s, u"MD207"_s })
        if (TField *field = qryDetail.findField(name))
            field->readOnly = true;
    if (TField *item = qryDetail.findField(u"MD203"_s))
        item->onValidate = [this](TField &f) { qryDetailMD203Validate(f); };
}

// The inherited defaults come first and are then overwritten for an allowance of format 33 with
// invoice type 7. Putting N into MC263 also runs its handler, which clears the void fields.
// setMC258 comes last, so it fills only what is still blank.
void TfrmTAXPI80::DefaultMaster()
{
    TfrmTAXPI03::DefaultMaster();
    Put(u"MC004"_s, u"33"_s);
    Put(u"MC201"_s, u"7"_s);
    Put(u"MC252"_s, u"0"_s);
    for (const QString &flag : kFlags)
        Put(flag, u"N"_s);
    Put(u"MC007"_s, NowDate());
    Put(u"MC251"_s, NowTime8());
    setMC258();
}

// Fills blanks only, so a code or flag already stored stays as it is. The random code is drawn
// from 0 to 9999 and padded to four digits: 42 becomes 0042. It waits for an invoice number, so a
// new voucher without one gets its code when DoMyOk calls this again.
void TfrmTAXPI80::setMC258()
{
    if (S(u"MC258"_s).isEmpty() && !S(u"MC010"_s).isEmpty())
        Put(u"MC258"_s, QString::number(QRandomGenerator::global()->bounded(10000)).rightJustified(4, u'0'));
    const QList<std::pair<QString, QString>> defaults { { u"MC201"_s, u"7"_s }, { u"MC251"_s, NowTime8() },
        { u"MC252"_s, u"0"_s } };
    for (const auto &[name, value] : defaults)
        if (S(name).isEmpty())
            Put(name, value);
    for (const QString &flag : kFlags)
        if (S(flag).isEmpty())
            Put(flag, u"N"_s);
}

void TfrmTAXPI80::EnabledEdit()
{
    TfrmTAXPI03::EnabledEdit();
    if (inEditState(qryMaster) && EditPower)
        MC019->SetDisplayOnly(false);
}

// A format outside the list is reported and replaced with 33, which is itself in the list, so a
// second pass through this handler would end at once.
void TfrmTAXPI80::qryMasterMC004Change(TField &Sender)
{
    static const QStringList allowed { u"23"_s, u"33"_s, u"35"_s, u"38"_s };
    if (allowed.contains(Sender.asString().trimmed()))
        return;
    ShowMessage(u"只可選擇格式 23 33 35 28 三種格式"_s);
    SetField(&Sender, u"33"_s, false);
}

// The issue time is stamped only when blank, so changing the date later keeps the time already
// there.
void TfrmTAXPI80::qryMasterMC007Validate80(TField &Sender)
{
    qryMasterMC007Validate(Sender);
    if (S(u"MC251"_s).isEmpty())
        Put(u"MC251"_s, NowTime8());
}

// Writes a found sales slip into the header. xWithSource serves the lookup by invoice number and
// xWithNumber the lookup by slip, so the field the user has just typed is not written again from
// inside its own handler.
void TfrmTAXPI80::FillFromSlip(const QVariantList &xFound, bool xWithSource, bool xWithNumber)
{
    // xFound: [count, customer, full name, invoice number, buyer, type, ERP tax kind, date, printed, slip
    // type, slip]
    const auto at = [&](int i) { return xFound.value(i).toString().trimmed(); };
    Put(u"MC008"_s, at(4));
    const QString kind = TaxVoucher::TaxKindOfErp(at(6));
    if (!kind.isEmpty())
        Put(u"MC012"_s, kind);
    if (xWithNumber)
        Put(u"MC010"_s, at(3));
    Put(u"MC201"_s, at(5));
    Put(u"MC203"_s, at(1));
    // Must follow MC203, whose handler writes the customer master's name here; the slip's name is
    // the one to stay.
    Put(u"MC204"_s, at(2));
    Put(u"MC250"_s, at(7));
    Put(u"MC257"_s, at(8));
    if (xWithSource) {
        Put(u"MC020"_s, at(9));
        Put(u"MC021"_s, at(10));
    }
}

// A cashier bill brings no tax kind and no invoice type, so they are fixed at 0, for which
// DoDetailCalc reckons no tax, and 7. As with a slip, the name goes in after the customer.
void TfrmTAXPI80::FillFromBill(const QVariantList &xFound, bool xWithSource, bool xWithNumber)
{
    // xFound: [count, member, name, invoice number, buyer, date, printed, store, bill]
    const auto at = [&](int i) { return xFound.value(i).toString().trimmed(); };
    Put(u"MC008"_s, at(4));
    Put(u"MC012"_s, u"0"_s);
    if (xWithNumber)
        Put(u"MC010"_s, at(3));
    Put(u"MC201"_s, u"7"_s);
    Put(u"MC203"_s, at(1));
    Put(u"MC204"_s, at(2).isEmpty() ? u"匿名"_s : at(2));
    Put(u"MC250"_s, at(5));
    Put(u"MC257"_s, at(6));
    if (xWithSource) {
        Put(u"MC020"_s, at(7));
        Put(u"MC021"_s, at(8));
    }
}

// Looks the invoice up by MC010 and MC002, first among the sales slips and then, if MC020 is still
// blank, among the cashier bills. When neither has it, the header keeps what the user entered.
void TfrmTAXPI80::qryMasterMC010Validate(TField &Sender)
{
    TfrmTAXPI03::qryMasterMC010Validate(Sender);
    DoMC211();
    const QString number = Sender.asString().trimmed();
    if (number.isEmpty())
        return;
    const QVariantList keys { number, S(u"MC002"_s) };
    QVariant found;
    // Off while the fills write MC020 and MC021, so qryMasterMC021Validate returns at once instead
    // of looking the slip up and writing MC010 again. The guard puts the old value back on every
    // way out, exceptions included.
    const bool wasValid = G_Valid;
    G_Valid = false;
    const auto restore = qScopeGuard([&] { G_Valid = wasValid; });
    if (dm->DoValidate(nullptr, u"COPTG"_s, u"V81"_s, QString(), QString(), keys, found, u"N"_s, Is3Tier)
        && found.toList().value(0).toInt() > 0)
        FillFromSlip(found.toList(), PRID != u"TAXJI03", false);
    // A source written by the slip lookup, or one already entered, ends the search before the
    // cashier bills.
    if (!S(u"MC020"_s).isEmpty())
        return;
    if (dm->DoValidate(nullptr, u"POSTA"_s, u"V81"_s, QString(), QString(), keys, found, u"N"_s, Is3Tier)
        && found.toList().value(0).toInt() > 0)
        FillFromBill(found.toList(), true, false);
}

// Replaces the inherited handler without calling it. A type known to CMSMQ is looked up in COPTG
// only if its kind is 23, while a type CMSMQ does not know is tried as a cashier store. Filling
// MC010 from here runs qryMasterMC010Validate, which switches G_Valid off before it writes the
// source back, so the two do not loop.
void TfrmTAXPI80::qryMasterMC021Validate(TField &Sender)
{
    const QString type = S(u"MC020"_s), number = Sender.asString().trimmed();
    if (!G_Valid || type.isEmpty() || number.isEmpty())
        return;
    QVariant kind;
    const QVariantList keys { type, number };
    QVariant found;
    if (dm->DoValidate(
            nullptr, u"CMSMQ"_s, u"V14"_s, QString(), QString(), QVariantList { type }, kind, u"N"_s, Is3Tier)
        && kind.toList().value(0).toInt() > 0) {
        if (kind.toList().value(2).toString().trimmed() == u"23"
            && dm->DoValidate(
                nullptr, u"COPTG"_s, u"V80"_s, QString(), QString(), keys, found, u"N"_s, Is3Tier)
            && found.toList().value(0).toInt() > 0)
            FillFromSlip(found.toList(), false, true);
    } else {
        if (!dm->DoValidate(nullptr, u"POSTA"_s, u"V80"_s, QString(), QString(), keys, found, u"N"_s, Is3Tier)
            || found.toList().value(0).toInt() <= 0) {
            ShowMessage(u"單別不存在!!"_s);
            // The exception leaves the handler before any header field is filled and before
            // SetMC201 runs.
            throw plat::Abort();
        }
        FillFromBill(found.toList(), false, true);
    }
    // The fill may have changed the invoice type, on which the state of the e-invoice controls
    // depends.
    SetMC201();
}

// Exactly one COPMA record must match; otherwise the header keeps what it has. A tax kind that
// maps to nothing leaves MC012 alone.
void TfrmTAXPI80::qryMasterMC203Validate(TField &Sender)
{
    const QString customer = Sender.asString().trimmed();
    if (customer.isEmpty())
        return;
    TADOQuery query(&dm->ADOConnection1);
    if (!dm->JustDoSQL(
            &query, u"SELECT * FROM COPMA WHERE MA001=:MA001 "_s, QVariantList { customer }, 0, false, false)
        || query.recordCount() != 1)
        return;
    Put(u"MC008"_s, query.fieldByName(u"MA010"_s).asString());
    Put(u"MC204"_s, query.fieldByName(u"MA003"_s).asString());
    const QString kind = TaxVoucher::TaxKindOfErp(query.fieldByName(u"MA038"_s).asString());
    if (!kind.isEmpty())
        Put(u"MC012"_s, kind);
}

void TfrmTAXPI80::qryMasterMC263Validate(TField &Sender)
{
    if (Sender.asString().trimmed() == u"Y") {
        Put(u"MC260"_s, NowDate());
        return;
    }
    // MC260 has to be cleared before MC261: its handler stamps the current time into MC261, which
    // the next step then blanks.
    for (const QString &name : { u"MC260"_s, u"MC261"_s, u"MC262"_s, u"MC267"_s })
        Put(name, QString());
}

// Setting the date restamps the time, so a different time has to be entered after the date.
void TfrmTAXPI80::qryMasterMC260Validate(TField &Sender)
{
    DateFieldValidate(Sender);
    Put(u"MC261"_s, NowTime8());
}

void TfrmTAXPI80::qryDetailMD203Validate(TField &Sender)
{
    AdvCheck(&Sender, u"INVMB"_s, u"V01"_s, u"MD007,MD204,MD205"_s, QVariant(), u"E"_s, false);
}

void TfrmTAXPI80::qryDetailMD008Validate(TField &Sender)
{
    TfrmTAXPI03::qryDetailMD008Validate(Sender);
    DoDetailCalc();
}

// Prices include tax, so the tax is taken out of the amount and the untaxed part is what remains;
// the two add up to the amount. With quantity 3, price 33.5 and rate 0.05, 100.5 rounds to 100,
// the tax is 100 * (1 - 1 / 1.05) = 4.76 and the untaxed amount 95.24. Tax kind 0 gives tax 0 and
// leaves the full amount untaxed.
void TfrmTAXPI80::DoDetailCalc()
{
    TDataSet &d = qryDetail;
    // Halves of the line amount go to the even neighbour, those of the tax away from zero.
    const double amount
        = std::nearbyint(d.fieldByName(u"MD008"_s).asFloat() * d.fieldByName(u"MD009"_s).asFloat());
    const double rate = TaxRate();
    const double tax = S(u"MC012"_s) == u"0" ? 0 : RoundDec(2, amount * (1 - 1 / (1 + rate)));
    SetField(&d.fieldByName(u"MD010"_s), QString::number(amount, 'f', 0), false);
    SetField(&d.fieldByName(u"MD207"_s), QString::number(tax, 'f', 2), false);
    SetField(&d.fieldByName(u"MD206"_s), QString::number(amount - tax, 'f', 2), false);
}

// Keeps the allowance number in step with the format: 23 and 33 need one, any other format has it
// cleared. A number already there is kept, so the repeated calls from the invoice number handler,
// the check and the post do not replace it. Outside edit or insert nothing is written.
void TfrmTAXPI80::DoMC211()
{
    if (!inEditState(qryMaster))
        return;
    const QString format = S(u"MC004"_s);
    if (format != u"23" && format != u"33") {
        if (!S(u"MC211"_s).isEmpty())
            Put(u"MC211"_s, QString());
        return;
    }
    if (S(u"MC211"_s).isEmpty())
        Put(u"MC211"_s, dm->DoGetTAXMC211(S(u"MC009"_s), S(u"MC002"_s)));
}

void TfrmTAXPI80::qryMasterBeforePost()
{
    TfrmTAXPI03::qryMasterBeforePost();
    DoMC211();
}

// Closes the listed e-invoice controls first and opens them again for types 7 and 8, so a voucher
// of another type finds none of them left open from the one before. The flags MC259, MC264, MC271
// and MC272 stay closed for every type, while MC250 is open for every type.
void TfrmTAXPI80::SetMC201()
{
    SetEditable(MC250, true);
    MC250->setEnabled(true);
    const QList<QWidget *> eInvoice { MC251, MC252, MC253, MC254, MC255, MC256, MC258, MC259, MC260, MC261,
        MC262, MC263, MC264, MC265, MC266, MC267, MC268, MC269, MC270, MC271, MC272, MC273, MC274 };
    for (QWidget *control : eInvoice) {
        control->setEnabled(false);
        SetEditable(control, false);
    }
    const QString type = S(u"MC201"_s);
    if (type != u"7" && type != u"8")
        return;
    for (QWidget *control :
        std::initializer_list<QWidget *> { MC260, MC261, MC262, MC263, MC250, MC251, MC252, MC253, MC254,
            MC255, MC256, MC258, MC265, MC266, MC267, MC268, MC269, MC270, MC273, MC274 }) {
        control->setEnabled(true);
        SetEditable(control, true);
    }
}

bool TfrmTAXPI80::DoMyEdit()
{
    if (!TfrmTAXPI03::DoMyEdit())
        return false;
    SetMC201();
    return true;
}

bool TfrmTAXPI80::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmTAXPI03::CheckDataSet(xDataSet))
        return false;
    // The rules below concern the header while it is being edited; the lines get just the
    // inherited checks.
    if (xDataSet != &qryMaster || !inEditState(qryMaster))
        return true;
    DoMC211();
    if (S(u"MC263"_s) == u"Y"
        && (S(u"MC260"_s).isEmpty() || S(u"MC261"_s).isEmpty() || S(u"MC262"_s).isEmpty())) {
        DSMessage(u"E"_s, u"000003"_s,
            { QString(Caption(u"MC260"_s) + u'-' + Caption(u"MC261"_s) + u'-' + Caption(u"MC262"_s)) });
        return false;
    }
    const QString type = S(u"MC201"_s), format = S(u"MC004"_s);
    // Formats 33 and 38 of type 7 or 8 must give the date of the original invoice; 23 and 35 pass
    // without it.
    if ((type == u"7" || type == u"8") && (format == u"33" || format == u"38") && S(u"MC250"_s).isEmpty()) {
        DSMessage(u"E"_s, u"000003"_s, { Caption(u"MC250"_s) });
        return false;
    }
    return true;
}

bool TfrmTAXPI80::DoMyOk()
{
    if (!qryDetail.active() || qryDetail.isEmpty()) {
        ShowMessage(u"單身不可無資料!!"_s);
        return false;
    }
    setMC258();
    return TfrmTAXPI03::DoMyOk();
}

// Appends the lines of the sales slip named in MC020 and MC021, in TH003 order, without removing
// lines already there. A type unknown to CMSMQ, or of a kind other than 23, ends it without a
// message.
void TfrmTAXPI80::btnImportClick()
{
    const QString type = S(u"MC020"_s), number = S(u"MC021"_s);
    TADOQuery kind(&dm->ADOConnection1);
    if (!dm->JustDoSQL(
            &kind, u"SELECT * FROM CMSMQ WHERE MQ001=:A "_s, QVariantList { type }, 0, false, false)
        || kind.isEmpty() || kind.fieldByName(u"MQ003"_s).asString().trimmed() != u"23")
        return;
    TADOQuery lines(&dm->ADOConnection1);
    if (!dm->JustDoSQL(&lines, u"SELECT * FROM COPTH WHERE TH001=:A AND TH002=:TH002 ORDER BY TH003 "_s,
            QVariantList { type, number }, 0, false, false))
        return;
    TDataSet &d = qryDetail;
    const auto text = [&](const QString &xName) { return lines.fieldByName(xName).asString().trimmed(); };
    for (lines.first(); !lines.eof(); lines.next()) {
        const double untaxed = lines.fieldByName(u"TH037"_s).asFloat();
        const double tax = lines.fieldByName(u"TH038"_s).asFloat();
        const double quantity = lines.fieldByName(u"TH008"_s).asFloat();
        // The unit price includes tax: 1000 untaxed plus 50 tax over quantity 10 gives 105. With
        // quantity 0 there is nothing to divide by, so the whole 1050 becomes the price.
        const double price = quantity != 0 ? (untaxed + tax) / quantity : untaxed + tax;
        d.append();
        SetField(&d.fieldByName(u"MD200"_s), text(u"TH001"_s), false);
        SetField(&d.fieldByName(u"MD201"_s), text(u"TH002"_s), false);
        SetField(&d.fieldByName(u"MD202"_s), text(u"TH003"_s), false);
        SetField(&d.fieldByName(u"MD006"_s), text(u"TH003"_s), false);
        SetField(&d.fieldByName(u"MD203"_s), text(u"TH004"_s), false);
        SetField(&d.fieldByName(u"MD007"_s), text(u"TH005"_s), false);
        SetField(&d.fieldByName(u"MD204"_s), text(u"TH006"_s), false);
        SetField(&d.fieldByName(u"MD205"_s), text(u"TH009"_s), false);
        d.fieldByName(u"MD008"_s).setAsFloat(quantity);
        d.fieldByName(u"MD009"_s).setAsFloat(price);
        // The amounts go in after quantity and price so that the slip's own figures stand instead
        // of those DoDetailCalc works out from the two.
        SetField(&d.fieldByName(u"MD010"_s), QString::number(untaxed + tax, 'f', 6), false);
        SetField(&d.fieldByName(u"MD206"_s), QString::number(untaxed, 'f', 6), false);
        SetField(&d.fieldByName(u"MD207"_s), QString::number(tax, 'f', 6), false);
        SetField(&d.fieldByName(u"MD011"_s), text(u"TH018"_s), false);
        d.post();
    }
}

void TfrmTAXPI80::MD200AOpenWinClick()
{
    const bool cashier = LastKey == 114; // F3
    const QVariant chosen = F2OpenWin(cashier ? u"POSTB"_s : u"COPTH"_s, u"W80"_s,
        QVariantList { S(u"MC020"_s), S(u"MC021"_s) }, QString(), false);
    // Anything but a non-empty list leaves the line unchanged; of several rows returned, the first
    // is used.
    if (chosen.typeId() != QMetaType::QVariantList || chosen.toList().isEmpty())
        return;
    const QVariantList row = chosen.toList().first().toList();
    TDataSet &d = qryDetail;
    if (!inEditState(d))
        d.edit();
    // Quantity starts at 1 and the price is not set here. A column the row lacks comes out as
    // empty text, since value() gives an invalid variant past the end.
    const QList<std::pair<QString, QString>> values { { u"MD007"_s, row.value(4).toString() },
        { u"MD008"_s, u"1"_s }, { u"MD200"_s, row.value(0).toString() },
        { u"MD201"_s, row.value(1).toString() }, { u"MD202"_s, row.value(2).toString() },
        { u"MD203"_s, row.value(3).toString() }, { u"MD204"_s, row.value(5).toString() },
        { u"MD205"_s, row.value(6).toString() } };
    for (const auto &[name, value] : values)
        SetField(&d.fieldByName(name), value, false);
}

QN_REGISTER_FORM(TfrmTAXPI80)

#include "moc_TAXPI80.cpp"
