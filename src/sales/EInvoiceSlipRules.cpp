/*
 * Keeps the invoice number, issue stamp, carrier and void flags of a sales slip header consistent
 * while the user edits. Bind hangs the handlers on the master's fields, after which changes there
 * run the coupled writes, and CheckDataSet completes the stamp and tests the header before a save.
 * TG263 and TG030 mirror each other through their handlers, and turning TG263 on or off also fills
 * or empties the void date, time and reason. VoidButton goes through SetTG030, which relies on
 * that coupling and posts the result at once. Bind has to run on this object, because the
 * installed handlers capture its pointer.
 */
#include "sales/EInvoiceSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/NowTexts.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Read both by Bind, for the display labels, and by EInvoiceLabel, for messages, so a text changed
// here changes in both places.
const QList<std::pair<QString, QString>> kEInvoiceLabels { { u"TG251"_s, u"發票開立時間"_s },
    { u"TG252"_s, u"捐贈註記"_s }, { u"TG253"_s, u"捐贈對象"_s }, { u"TG254"_s, u"載具類別號碼"_s },
    { u"TG255"_s, u"載具顯碼id"_s }, { u"TG256"_s, u"載具隱碼id"_s },
    { u"TG257"_s, u"紙本電子發票列印註記"_s }, { u"TG258"_s, u"發票防偽隨機碼"_s },
    { u"TG259"_s, u"發票開立上傳碼"_s }, { u"TG260"_s, u"發票作廢日期"_s }, { u"TG261"_s, u"發票作廢時間"_s },
    { u"TG262"_s, u"發票作廢原因"_s }, { u"TG263"_s, u"發票作廢碼"_s }, { u"TG264"_s, u"發票作廢上傳碼"_s },
    { u"TG265"_s, u"發票接收日期"_s }, { u"TG266"_s, u"發票接收時間"_s },
    { u"TG267"_s, u"專案作廢核准文號"_s }, { u"TG268"_s, u"退回(拒收)日期"_s },
    { u"TG269"_s, u"退回(拒收)時間"_s }, { u"TG270"_s, u"退回(拒收)原因"_s },
    { u"TG271"_s, u"發票作廢接收確認碼"_s }, { u"TG272"_s, u"註銷狀態"_s } };

const QString kMobileBarcode = u"3J0002"_s;
const QString kCitizenCertificate = u"CQ0001"_s;

// Compares the exact text, so a caller with a possibly padded value trims it first.
bool isEInvoiceKind(const QString &xKind)
{
    return xKind == u"7" || xKind == u"8";
}

// The labels of the void date, time and reason joined by "-".
QString voidStampLabels()
{
    // One text for three fields, so that a missing void stamp is reported in a single message
    // whichever of them is empty.
    QStringList labels;
    for (const QString &name : { u"TG260"_s, u"TG261"_s, u"TG262"_s })
        labels << EInvoiceSlipRules::EInvoiceLabel(name);
    return labels.join(u'-');
}

} // namespace

EInvoiceSlipView::~EInvoiceSlipView() = default;

// Copies the base's state only; EView stays null until the screen sets it, which is why its uses
// are guarded.
EInvoiceSlipRules::EInvoiceSlipRules(const SalesSlipRules &xBase) : SalesSlipRules(xBase) { }

EInvoiceSlipRules::~EInvoiceSlipRules() = default;

QString EInvoiceSlipRules::EInvoiceLabel(const QString &xField)
{
    for (const auto &[name, label] : kEInvoiceLabels)
        if (name == xField)
            return label;
    // A field outside the e-invoice table falls back to the sales slip's own label.
    return Label(xField);
}

void EInvoiceSlipRules::Bind()
{
    SalesSlipRules::Bind();
    using Handler = void (EInvoiceSlipRules::*)(TField &);
    // TG016 shares the handler of the invoice number, which tells the two apart by the sender's
    // field name.
    const QList<std::pair<QString, Handler>> handlers {
        { u"TG016"_s, &EInvoiceSlipRules::qryMasterTG014Validate },
        { u"TG030"_s, &EInvoiceSlipRules::qryMasterTG030Validate },
        { u"TG263"_s, &EInvoiceSlipRules::qryMasterTG263Validate },
        { u"TG255"_s, &EInvoiceSlipRules::qryMasterTG255Validate },
        { u"TG256"_s, &EInvoiceSlipRules::qryMasterTG256Validate },
    };
    // Runs after the base's Bind, so a handler set here replaces one the base put on the same
    // field. A field the query lacks is skipped.
    for (const auto &[name, handler] : handlers)
        if (TField *field = qryMaster->findField(name))
            field->onValidate = [this, handler](TField &f) { (this->*handler)(f); };
    for (const auto &[name, label] : kEInvoiceLabels)
        if (TField *field = qryMaster->findField(name))
            field->displayLabel = label;
}

void EInvoiceSlipRules::DefaultMaster()
{
    SalesSlipRules::DefaultMaster();
    for (const QString &name : { u"TG257"_s, u"TG259"_s, u"TG263"_s, u"TG264"_s, u"TG271"_s, u"TG272"_s })
        PutDefault(name, u"N"_s);
    PutDefault(u"TG252"_s, u"0"_s);
}

bool EInvoiceSlipRules::CheckDataSet(TDataSet *xDataSet)
{
    const bool inherited = SalesSlipRules::CheckDataSet(xDataSet);
    // A refusal by the base, another dataset or a header not being edited ends here with the
    // base's own result.
    if (!inherited || !Editing() || xDataSet != qryMaster)
        return inherited;
    // Stamped before the checks below, so a refused save leaves the fields filled and the next
    // attempt keeps the same random code.
    setTG258();
    // Tested here for new slips only; CheckReEditOk applies the same rule without the insert
    // condition.
    if (Inserting() && F(u"TG045"_s) <= 0 && !S(u"TG014"_s).isEmpty()) {
        Msg(u"E"_s, u"000032"_s, { u"金額為0時, 不可開發票!!"_s });
        return false;
    }
    if (S(u"TG263"_s) == u"Y"
        && (S(u"TG260"_s).isEmpty() || S(u"TG261"_s).isEmpty() || S(u"TG262"_s).isEmpty())) {
        Msg(u"E"_s, u"000003"_s, { voidStampLabels() });
        return false;
    }
    return true;
}

QString EInvoiceSlipRules::SlipTypeInvoiceDate()
{
    if (S(u"TG001C3"_s) != u"Y")
        return QString();
    // Kinds "7" and "8" are dated today; other kinds take the slip's TG042. With TG001C3 other
    // than "Y" the result is empty.
    return isEInvoiceKind(S(u"TG016"_s)) ? NowYMD() : S(u"TG042"_s);
}

void EInvoiceSlipRules::SetTG016State(const QString &mValue)
{
    if (FIsCopySelf)
        return;
    // Both conditions are needed to lock the invoice: the system setting and the value "A".
    // Otherwise the number is opened again below.
    if (Sys(26) == u"2" && plat::trim(mValue) == u"A") {
        for (const QString &name : { u"TG021"_s, u"TG014"_s })
            if (TField *field = qryMaster->findField(name)) {
                // Outside an edit state the values stay as they are and the fields are merely
                // locked.
                if (Editing())
                    SetField(field, QString(), true);
                field->readOnly = true;
            }
        if (Editing())
            Put(u"TG030"_s, u"N"_s);
        if (View)
            View->SetInvoiceEditsEnabled(false);
        return;
    }
    // Unlocks TG014 alone; TG021 becomes writable again in SetTG016.
    if (TField *field = qryMaster->findField(u"TG014"_s))
        field->readOnly = false;
    if (EView)
        EView->SetInvoiceNumberEditEnabled();
}

// ----- issue stamp, control enabling, carrier

void EInvoiceSlipRules::setTG258()
{
    // Each part is filled only where empty, so repeated calls keep an existing date, time and
    // code.
    if (S(u"TG021"_s).isEmpty())
        Put(u"TG021"_s, NowYMD());
    if (S(u"TG251"_s).isEmpty())
        Put(u"TG251"_s, NowHMS8());
    if (S(u"TG258"_s).isEmpty()) {
        // The code is printed on the proof: drawn from the system's secure
        // generator, never from a generator seeded with the clock.
        const quint32 code = QRandomGenerator::system()->bounded(10000u);
        // The draw lies between 0 and 9999 and is padded to four digits: 42 is stored as "0042".
        Put(u"TG258"_s, u"%1"_s.arg(code, 4, 10, QLatin1Char('0')));
    }
}

void EInvoiceSlipRules::SetTG016()
{
    if (TField *date = qryMaster->findField(u"TG021"_s))
        date->readOnly = false;
    // Everything is locked first, then the buyer's controls are opened, so a change of kind or of
    // TG015 cannot leave an earlier state behind.
    if (EView)
        EView->SetEInvoiceControls(false);
    if (Editing())
        setTG258();
    // Open only for kinds "7" and "8" with TG015 empty; once TG015 is filled the donation and
    // carrier controls stay locked.
    const bool buyerOpen = isEInvoiceKind(S(u"TG016"_s)) && S(u"TG015"_s).isEmpty();
    if (buyerOpen && EView)
        EView->SetEInvoiceControls(true);
}

bool EInvoiceSlipRules::Do254Check(const QString &xType, const QString &xId, bool xShow)
{
    const QString type = plat::trim(xType);
    const QString id = plat::trim(xId);
    // Length and first character both count: "/ABC1234" passes, "/ABC123" has seven characters and
    // is refused. An empty id is refused too.
    if (type == kMobileBarcode && (id.size() != 8 || !id.startsWith(u'/'))) {
        if (xShow)
            dm->ShowMessage(u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s);
        return false;
    }
    if (type == kCitizenCertificate && id.size() != 16) {
        if (xShow)
            dm->ShowMessage(u"自然人憑證需16碼.請重新輸入!"_s);
        return false;
    }
    // Without a carrier type an id has no meaning, so both ids are emptied while editing and the
    // check passes. Types other than the two above pass with whatever id they have.
    if (type.isEmpty() && Editing())
        for (const QString &name : { u"TG255"_s, u"TG256"_s })
            if (!S(name).isEmpty())
                Put(name, QString());
    return true;
}

void EInvoiceSlipRules::qryMasterTG255Validate(TField &Sender)
{
    const QString type = S(u"TG254"_s);
    if (!Do254Check(type, Sender.asString(), true))
        throw plat::Abort();
    // For these two types the hidden id equals the visible one, so it is copied over once the
    // check has passed.
    if (type == kMobileBarcode || type == kCitizenCertificate)
        Put(u"TG256"_s, Sender.asString());
}

void EInvoiceSlipRules::qryMasterTG256Validate(TField &Sender)
{
    if (!Do254Check(S(u"TG254"_s), Sender.asString(), true))
        throw plat::Abort();
}

// ----- key changes

void EInvoiceSlipRules::qryMasterTG014Validate(TField &Sender)
{
    SalesSlipRules::qryMasterTG014Validate(Sender);
    // While the slip is copied onto itself the stamp and the controls are left alone.
    if (FIsCopySelf)
        return;
    SetTG016();
    if (Sender.fieldName() != u"TG016" || isEInvoiceKind(plat::trim(Sender.asString())))
        setTG258();
}

void EInvoiceSlipRules::qryMasterTG015Validate(TField &Sender)
{
    SalesSlipRules::qryMasterTG015Validate(Sender);
    // Whether TG015 is empty decides if the buyer's controls open, so they are set again after the
    // base's check.
    SetTG016();
}

// ----- void flags, void write, void button

void EInvoiceSlipRules::qryMasterTG263Validate(TField &Sender)
{
    if (plat::trim(Sender.asString()) == u"Y") {
        Put(u"TG260"_s, NowYMD());
        Put(u"TG261"_s, NowHMS8());
        // A default reason; SetTG030 replaces it afterwards with the one the user gave.
        Put(u"TG262"_s, u"取消交易或作廢重開"_s);
        Put(u"TG030"_s, u"Y"_s);
        return;
    }
    // Taking the void back also empties TG267, which the "Y" branch does not fill.
    for (const QString &name : { u"TG260"_s, u"TG261"_s, u"TG262"_s, u"TG267"_s })
        Put(name, QString());
    Put(u"TG030"_s, u"N"_s);
}

void EInvoiceSlipRules::qryMasterTG030Validate(TField &Sender)
{
    const QString value = plat::trim(Sender.asString());
    // Written only on a difference, since TG263's handler writes TG030 in turn and an
    // unconditional write would keep the two calling each other.
    if (value != S(u"TG263"_s))
        Put(u"TG263"_s, value);
}

void EInvoiceSlipRules::SetTG030(const QString &xReason)
{
    if (!Editing())
        qryMaster->edit();
    Put(u"TG030"_s, S(u"TG030"_s) == u"Y" ? u"N"_s : u"Y"_s);
    // Covers the case that the write of TG030 did not carry over to TG263.
    if (S(u"TG263"_s) != S(u"TG030"_s))
        Put(u"TG263"_s, S(u"TG030"_s));
    // Has to follow the flags: TG263's handler puts its default into TG262, or empties it, and
    // would overwrite a reason written earlier.
    Put(u"TG262"_s, xReason);
    qryMaster->post();
    qryMaster->applyUpdates();
}

void EInvoiceSlipRules::VoidButton()
{
    if (S(u"TG030"_s) == u"Y") {
        // An uploaded void can no longer be cancelled.
        if (S(u"TG264"_s) == u"Y") {
            dm->ShowMessage(u"電子發票已作廢且已上傳."_s);
            return;
        }
        // The empty reason goes with the cancelling, as SetTG030 switches TG030 from "Y" to "N".
        SetTG030(QString());
        dm->ShowMessage(u"取消 電子發票作廢 成功"_s);
        return;
    }
    if (S(u"TG023"_s) == u"V")
        return;
    if (EView)
        EView->ShowEInvoicePage();
    // Prefilled text of the prompt; cancelling the prompt changes nothing, and a blank answer is
    // refused.
    QString reason = u"銷貨單作廢"_s;
    if (!plat::messages().input(u"電子發票作廢"_s, u"作廢原因:"_s, reason))
        return;
    if (plat::trim(reason).isEmpty()) {
        dm->ShowMessage(u"作廢原因 不可空白!"_s);
        return;
    }
    SetTG030(reason);
}

bool EInvoiceSlipRules::SlipVoidBlocked()
{
    // Blocks only when a number exists, its invoice is not voided, TG023 is "N" and TG259 is "Y";
    // a single mismatch lets the slip's void go on.
    if (S(u"TG014"_s).isEmpty() || S(u"TG263"_s) == u"Y" || S(u"TG023"_s) != u"N" || S(u"TG259"_s) != u"Y")
        return false;
    dm->ShowMessage(u"作廢銷貨單之前, 發票開立且已上傳.必須先作廢發票!!"_s);
    return true;
}

QString EInvoiceSlipRules::VoidButtonCaption()
{
    // The dataset's state is tested before the field is read, so a closed or empty query gives the
    // caption for voiding.
    const bool voided = qryMaster->active() && !qryMaster->isEmpty() && S(u"TG030"_s) == u"Y";
    return voided ? u"發票取消作廢"_s : u"發票作廢"_s;
}

// ----- the re-edit dialog's checks

bool EInvoiceSlipRules::CheckReEditOk()
{
    // Returns false after the message, so that a check can report and refuse in one statement.
    const auto missing = [this](const QString &xLabels) {
        Msg(u"E"_s, u"000003"_s, { xLabels });
        return false;
    };
    for (const QString &name : { u"TG016"_s, u"TG017"_s })
        if (S(name).isEmpty())
            return missing(Label(name));
    if (S(u"TG034"_s) == u"Y" && S(u"TG038"_s).isEmpty())
        return missing(Label(u"TG038"_s));
    const QString invoice = S(u"TG014"_s);
    if (salesslip::toNumber(M(u"TG045"_s).asString()) <= 0 && !invoice.isEmpty()) {
        Msg(u"E"_s, u"000032"_s, { u"金額為0時, 不可開發票!!"_s });
        return false;
    }
    if (!invoice.isEmpty()) {
        QVariant answer;
        // A true answer means the lookup refuses this invoice number, and the dialog may not be
        // accepted.
        if (dm->CheckReturn(
                nullptr, u"ACRTA"_s, u"V04"_s, QVariantList { invoice }, answer, u"N"_s, Is3Tier)) {
            Msg(u"E"_s, u"100566"_s);
            return false;
        }
    }
    if (S(u"TG263"_s) == u"Y"
        && (S(u"TG260"_s).isEmpty() || S(u"TG261"_s).isEmpty() || S(u"TG262"_s).isEmpty()))
        return missing(voidStampLabels());
    return Do254Check(S(u"TG254"_s), S(u"TG255"_s), true);
}
