// TfrmPOSZI01: item entry and pricing - the item lookup, a new line from a scan,
// the line's price, quantity and percentage, the floor price, the line's bonus
// points, moving between and deleting lines, the barcode test, the payment signs
// and the price history.
#include "pos/forms/POSZI01.h"

#include "controls/ZtControls.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "pos/ItemLookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

// Hooks the form's rules onto the line and category datasets. Each new handler keeps the one
// already there as base and calls it, so this must run only once: a second call would wrap the
// handlers again and, for example, run qryHand1BeforePost twice per post.
void TfrmPOSZI01::bindItemHandlers()
{
    // a new line takes the bill's keys and the next line number
    DetailTable = u"POSTB"_s;
    DetailKeys = u"STORENO,POSNO,ITEM"_s;
    for (TztClientDataSet *set : { &INVMB })
        if (connMaster)
            set->setProviderConnection(connMaster);
    // Field handlers are set at every opening, since they belong to the field objects found at
    // that moment. A field the query does not return is skipped.
    qryHand1.afterOpen = [this, base = qryHand1.afterOpen](TDataSet &xSet) {
        if (base)
            base(xSet);
        const auto validate = [this](const QString &xName, std::function<void(TField &)> xHandler) {
            if (TField *field = qryHand1.findField(xName))
                field->onValidate = std::move(xHandler);
        };
        validate(u"INVMB001"_s, [this](TField &f) { qryHand1INVMB001Validate(f); });
        validate(u"BARCODE"_s, [this](TField &f) { qryHand1BARCODEValidate(f); });
        validate(u"QTY"_s, [this](TField &f) { qryHand1QTYValidate(f); });
        // While FReturn_Good is set, the line keeps the figures it is given and is not totalled
        // again. The item, barcode and quantity checks hold to the same rule.
        validate(u"PRICE"_s, [this](TField &) {
            if (!bill.FReturn_Good)
                DoHandTotal();
        });
        validate(u"TOTAL"_s, [this](TField &) {
            CountDetailTax();
            QuickTotal();
        });
        validate(u"TB202"_s, [this](TField &f) {
            if (!f.asString().trimmed().isEmpty())
                CountDetailTax();
        });
        validate(u"MERCHTYPE"_s, [this](TField &f) { qryHand1MERCHTYPEValidate(f, u"MERCHNAME"_s); });
        validate(u"MERCHTYPEI"_s, [this](TField &f) { qryHand1MERCHTYPEValidate(f, u"MERCHNAMEI"_s); });
        validate(u"MERCHTYPEM"_s, [this](TField &f) { qryHand1MERCHTYPEValidate(f, u"MERCHNAMEM"_s); });
        // Entering a barcode loads its item into Product, which the item check then reads.
        if (TField *field = qryHand1.findField(u"BARCODE"_s))
            field->onChange = [this](TField &f) { DoProduct(f.asString()); };
        if (TField *field = qryHand1.findField(u"PRICE"_s))
            field->onChange = [this](TField &) {
                const double should
                    = qryHand1.fieldByName(u"PRICE"_s).asFloat() * qryHand1.fieldByName(u"QTY"_s).asFloat();
                // TOTAL follows PRICE times QTY, so 25 times 3 gives 75. It is written only when
                // it really differs, because every write runs TOTAL's own check and with it the
                // tax and quick total.
                if (std::fabs(qryHand1.fieldByName(u"TOTAL"_s).asFloat() - should) > 1e-9)
                    qryHand1.fieldByName(u"TOTAL"_s).setAsFloat(should);
            };
    };
    qryHand1.afterInsert = [this, base = qryHand1.afterInsert](TDataSet &xSet) {
        if (base)
            base(xSet);
        QuickTotalInit(true);
    };
    qryHand1.afterEdit = [this, base = qryHand1.afterEdit](TDataSet &xSet) {
        if (base)
            base(xSet);
        QuickTotalInit(false);
    };
    qryHand1.beforePost = [this, base = qryHand1.beforePost](TDataSet &xSet) {
        if (base)
            base(xSet);
        qryHand1BeforePost();
    };
    qryHand1.afterPost = [this, base = qryHand1.afterPost](TDataSet &xSet) {
        // Cleared before the earlier handler is called, so that one already sees the quick total
        // switched off.
        bill.FQuickOn = false;
        if (base)
            base(xSet);
        if (pnlPrice)
            pnlPrice->clear();
    };
    qryHand1.afterCancel = [this, base = qryHand1.afterCancel](TDataSet &xSet) {
        bill.FQuickOn = false;
        if (base)
            base(xSet);
    };
    qryHand1.afterScroll = [this, base = qryHand1.afterScroll](TDataSet &xSet) {
        if (base)
            base(xSet);
        DoShowPicture();
    };
    INVMA.afterScroll = [this, base = INVMA.afterScroll](TDataSet &xSet) {
        if (base)
            base(xSet);
        INVMAAfterScroll();
    };
}

// ----- item lookup

bool TfrmPOSZI01::DoProduct(const QString &xCode)
{
    return bill.FindProduct(xCode);
}

// Gives SetBarCode an empty line to fill; false means the bill may not be changed and no line was
// added.
bool TfrmPOSZI01::NewItem()
{
    if (DontEdit(true))
        return false;
    if (!qryHand1.active())
        DoHandOpen();
    qryHand1.insert();
    return true;
}

// Works on the current line, normally one just inserted. It looks up the item, lets the field
// checks price the line, shows the result to cashier and customer, then posts.
void TfrmPOSZI01::SetBarCode(const QString &xCode)
{
    ShowStatus(2);
    const QString code = xCode.toUpper();
    Inputclear();
    if (!DoProduct(code)) {
        ErrorMsg(u"找不到條碼:"_s + code);
        Inputclear();
        // the line just inserted goes; a line that already holds an item stays
        if (qryHand1.state() == DataSetState::Insert)
            qryHand1.cancel();
        else if (qryHand1.active() && !qryHand1.isEmpty()
            && TPosBill::FieldText(qryHand1, u"INVMB001"_s).trimmed().isEmpty())
            qryHand1.deleteRecord();
        return;
    }
    if (!qryHand1.editing())
        qryHand1.edit();
    const QString found = TPosBill::FieldText(Product, u"MB001"_s).trimmed();
    // Both codes are read before anything is written, because the comparison decides whether this
    // is a repeat scan or a new item.
    const QString lineItem = TPosBill::FieldText(qryHand1, u"INVMB001"_s).trimmed();
    // Scanning the same item again adds one to the rounded quantity, so 2 becomes 3. For RW_POS
    // the quantity stays as it is.
    if (Glb->CustomID != u"RW_POS"_s && lineItem == found)
        qryHand1.fieldByName(u"QTY"_s).setAsFloat(
            std::nearbyint(qryHand1.fieldByName(u"QTY"_s).asFloat()) + 1);
    // Writing the item code runs qryHand1INVMB001Validate, which sets the price; PRICE can be read
    // for the title only after this.
    if (lineItem != found)
        qryHand1.fieldByName(u"INVMB001"_s).setAsString(found);
    DoShowPicture();
    const QString price = plat::floatToStr(qryHand1.fieldByName(u"PRICE"_s).asFloat());
    ShowTitle(TPosBill::FieldText(Product, u"MB002"_s).trimmed() + u' ' + price + u"元 * "_s
        + plat::floatToStr(qryHand1.fieldByName(u"QTY"_s).asFloat()) + FMerch);
    ShowLed(price);
    qryHand1.post();
    // The line is stored but reopened at once, so a quantity or price key pressed next still acts
    // on it.
    qryHand1.edit();
}

bool TfrmPOSZI01::insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
    const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
    const QString &xBOUDLENO)
{
    (void)xMB002; // the name shown comes from the item
    if (!qryHand1.active())
        DoHandOpen();
    qryHand1.insert();
    DoProduct(xINVMB001);
    // A value from the caller wins; only an empty one is filled from the item just looked up.
    const QString mb013 = xMB013.isEmpty() ? TPosBill::FieldText(Product, u"MB013"_s).trimmed() : xMB013;
    const QString mb080 = xMB080.isEmpty() ? TPosBill::FieldText(Product, u"MB080"_s).trimmed() : xMB080;
    qryHand1.fieldByName(u"BARCODE"_s).setAsString(TPosBill::IsPlvOrOxar() ? mb080 : mb013);
    qryHand1.fieldByName(u"TB201"_s).setAsString(xTB201);
    // The order of these writes matters. The item check puts the standard price on the line, and
    // for RW_POS a quantity above 1 does so again, so the caller's price has to come after both.
    // Writing it last also computes TOTAL with the final quantity.
    qryHand1.fieldByName(u"INVMB001"_s).setAsString(xINVMB001);
    qryHand1.fieldByName(u"MERCHTYPE"_s).setAsString(xMERCHTYPE);
    qryHand1.fieldByName(u"QTY"_s).setAsFloat(xQtyG);
    qryHand1.fieldByName(u"PRICE"_s).setAsFloat(xPrice);
    qryHand1.fieldByName(u"BOUDLENO"_s).setAsString(xBOUDLENO);
    qryHand1.post();
    return true;
}

// ----- item check of a line

void TfrmPOSZI01::qryHand1INVMB001Validate(TField &Sender)
{
    if (bill.FReturn_Good)
        return;
    const QString code = Sender.asString();
    promos.SetLineCoupon(code);
    try {
        const QString barcode
            = TPosBill::FieldText(Product, TPosBill::IsPlvOrOxar() ? u"MB080"_s : u"MB013"_s).trimmed();
        // Written only when it differs. The barcode check in turn fills the item code only on a
        // line without one, which keeps the two checks from calling each other endlessly.
        if (TPosBill::FieldText(qryHand1, u"BARCODE"_s) != barcode)
            qryHand1.fieldByName(u"BARCODE"_s).setAsString(barcode);
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &) {
        ShowMessage(u"XXX 通知MIS,qryHand1INVMB001Validate line 5180 有誤! "_s);
        return;
    }
    DoDefaultMB0XX(code, &Product);
    // The line is cancelled before Abort is thrown, so an item that does not fit the bill's
    // package or tax kind leaves no half-filled line behind.
    if (!CheckTA056TA057()) {
        qryHand1.cancel();
        throw plat::Abort();
    }
    try {
        SetField(qryHand1.findField(u"DEPAMENT"_s), TPosBill::FieldText(Product, u"MB005"_s), false);
        qryHand1.fieldByName(u"PRICE"_s).setAsFloat(GetPrice());
        SetField(qryHand1.findField(u"COST"_s), TPosBill::FieldText(Product, u"MB050"_s), false);
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &) {
        ShowMessage(u"XXX 通知MIS,qryHand1INVMB001Validate line 5193 有誤! "_s);
        return;
    }
    if (!checkBirthdayCardPid(code))
        throw plat::Abort();
    if (Glb->CustomID == u"RW_POS"_s)
        DoSetTB209(false);
    checkPOSMQ();
    checkCMSME_AllUse(u"I"_s);
    checkCMSME_AllUse(u"F"_s);
}

void TfrmPOSZI01::qryHand1BARCODEValidate(TField &Sender)
{
    const QString barcode = Sender.asString();
    if (bill.FReturn_Good || barcode.isEmpty())
        return;
    QVariant out;
    GetCheckData(nullptr, u"INVMB"_s, u"V80"_s, QVariantList { barcode, barcode }, out);
    const QVariantList result = out.toList();
    // The first value of the answer tells whether the barcode was found. An empty answer also
    // reads as 0 and is refused.
    if (result.value(0).toInt() <= 0) {
        DSMessage(u"E"_s, u"000003"_s, { Sender.label() });
        throw plat::Abort();
    }
    const QString item = result.value(2).toString();
    const QString lineItem = TPosBill::FieldText(qryHand1, u"INVMB001"_s);
    // The item code is set only on a line that has none, so correcting the barcode of a filled
    // line does not replace its item.
    if (lineItem.isEmpty() && item != lineItem)
        qryHand1.fieldByName(u"INVMB001"_s).setAsString(item);
}

void TfrmPOSZI01::qryHand1QTYValidate(TField &Sender)
{
    // On a reissued bill only items whose code starts with ZZ may have a negative quantity. This
    // is tested before the return flag, so it applies to copied lines as well.
    if (M(u"RET_NEW"_s) == u"Y"_s && Sender.asFloat() < 0
        && !TPosBill::FieldText(qryHand1, u"INVMB001"_s).trimmed().startsWith(u"ZZ"_s)) {
        ErrorMsg(u"退貨重開的收銀單，數量不可＜０！"_s);
        throw plat::Abort();
    }
    if (bill.FReturn_Good)
        return;
    // The quantity is cut to a whole number first: 1.9 does not fetch the price again, 2 does.
    if (Glb->CustomID == u"RW_POS"_s && std::trunc(Sender.asFloat()) > 1)
        qryHand1.fieldByName(u"PRICE"_s).setAsFloat(GetPrice());
    DoHandTotal();
}

void TfrmPOSZI01::qryHand1MERCHTYPEValidate(TField &Sender, const QString &xNameField)
{
    if (bill.FReturn_Good)
        return;
    if (AdvCheck(&Sender, u"POSME"_s, u"V02"_s, xNameField, QVariantList { Sender.asString() }, u"E"_s, true)
        && !Sender.asString().isEmpty())
        ShowTitle(TPosBill::FieldText(qryHand1, xNameField));
}

void TfrmPOSZI01::qryHand1BeforePost()
{
    // Bonus points are counted for new and changed lines alike; the price check below applies only
    // to a line being edited.
    CountLineBonus();
    if (qryHand1.state() != DataSetState::Edit)
        return;
    const QString item = TPosBill::FieldText(qryHand1, u"INVMB001"_s).trimmed();
    // Product is shared by every lookup and may still hold another line's item, so it is loaded
    // again before the price is judged.
    if (!Product.active() || TPosBill::FieldText(Product, u"MB001"_s).trimmed() != item)
        DoProduct(item);
    // Abort keeps the line from being posted; the reason has already been shown.
    if (!DoCheckSalesButtonPrice(qryHand1.fieldByName(u"PRICE"_s).asFloat()))
        throw plat::Abort();
}

void TfrmPOSZI01::DoHandTotal()
{
    bill.DoHandTotal();
}

// ----- prices

double TfrmPOSZI01::GetPrice()
{
    // The promotion text that SetBarCode adds to its title is emptied whenever a price is fetched.
    FMerch.clear();
    // The price comes from MB047 of the current line, not from Product, so the cursor must stand
    // on the right line.
    const double price = RoundDec(0, qryHand1.fieldByName(u"MB047"_s).asFloat());
    if (pnlPrice)
        pnlPrice->setText(u"單價:"_s + plat::floatToStr(price));
    return price;
}

void TfrmPOSZI01::ShowPrice()
{
    // GetPrice is called only for what it writes to the price panel; the line's own price is not
    // changed.
    if (qryHand1.active() && DoProduct(TPosBill::FieldText(qryHand1, u"BARCODE"_s)))
        GetPrice();
}

void TfrmPOSZI01::ShowCost()
{
    const QString barcode = TPosBill::FieldText(qryHand1, u"BARCODE"_s);
    if (!DoProduct(barcode) || !pnlPrice)
        return;
    // The cost is set between two parts of the barcode: 4710012345678 with a cost of 25 shows as
    // 471-25-001234567, the last digit being dropped. The lower bound of 0 keeps the length from
    // going negative for a barcode under 4 characters.
    pnlPrice->setText(barcode.left(3) + u'-' + plat::floatToStr(qryHand1.fieldByName(u"MB050"_s).asFloat())
        + u'-' + barcode.mid(3, std::max<qsizetype>(0, barcode.size() - 4)));
    pnlPrice->setProperty("tag", 2);
}

// The amount is typed first and the key pressed afterwards, so the input is taken and cleared
// before any check can return.
void TfrmPOSZI01::ItemPrice()
{
    ShowStatus(4);
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty()) {
        ErrorMsg(u"請輸入金額,再按[改單價]"_s);
        return;
    }
    if (DontEdit(true))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    if (qryHand1.state() == DataSetState::Browse)
        qryHand1.edit();
    double price = 0;
    if (plat::tryStrToFloat(input, price)) {
        // The item is loaded first so that the floor price check does not work with the item of
        // another line. A refused price leaves both PRICE and CHGPRICE as they were.
        DoProduct(TPosBill::FieldText(qryHand1, u"BARCODE"_s));
        if (!DoCheckSalesButtonPrice(price))
            return;
        qryHand1.fieldByName(u"PRICE"_s).setAsFloat(price);
    } else {
        ErrorMsg(u"單價:"_s + input + u"輸入錯誤!"_s);
    }
    qryHand1.fieldByName(u"CHGPRICE"_s).setAsString(u"Y"_s);
    ShowTitle(u"單價:"_s + input);
}

bool TfrmPOSZI01::DoCheckSalesButtonPrice(double mPrice)
{
    // An empty text means the price is allowed. Used both when a price is typed and when an edited
    // line is posted.
    const QString refusal = bill.FloorPriceRefusal(mPrice);
    if (refusal.isEmpty())
        return true;
    ShowTitle(refusal);
    SetInputText(QString());
    return false;
}

void TfrmPOSZI01::ItemDiscountRate()
{
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty() || DontEdit(true))
        return;
    ShowStatus(11);
    double rate = 0;
    if (!plat::tryStrToFloat(input, rate)) {
        ErrorMsg(u"打折輸入錯誤."_s);
        return;
    }
    // The rate is in tenths of the price, so 9.5 means 95 percent. The limits 0 and 10 are
    // themselves refused, being a free item and no discount.
    if (rate <= 0 || rate >= 10) {
        ErrorMsg(u"打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s);
        Inputclear();
        return;
    }
    if (qryHand1.state() == DataSetState::Browse)
        qryHand1.edit();
    if (!DoProduct(TPosBill::FieldText(qryHand1, u"BARCODE"_s)))
        return;
    // The rate is applied to the standard price, not to the line's present one, so pressing the
    // key twice does not discount twice. A rate of 8.5 on 200 gives 170.
    const double standard = qryHand1.fieldByName(u"MB047"_s).asFloat();
    const double price = rate * standard / 10;
    qryHand1.fieldByName(u"PRICE"_s).setAsFloat(price);
    ShowTitle(plat::format(u"%s折 標價:%-8.2n 折扣後:%-8.2n"_s, { input, standard, price }));
    ShowLed(input);
}

void TfrmPOSZI01::ItemQty()
{
    // A finished bill is recognised by the very text on the status panel, so that text must not
    // change without this line.
    if (!IsBillOpen() && pnlStatus && pnlStatus->text() == u"結帳完成"_s) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    ShowStatus(3);
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty()) {
        ShowTitle(u"請輸入數量,再按[數量]鍵"_s);
        return;
    }
    if (DontEdit(true))
        return;
    const int digits = MC(u"QTYDIGITAL"_s).toInt();
    // The limit counts characters, not digits: with a limit of 3, "1.25" is refused because the
    // point counts too. A setting of 0 or none means no limit.
    if (digits > 0 && input.size() > digits) {
        ShowTitle(u"數量不可超過 "_s + QString::number(digits) + u" 位數."_s);
        plat::messages().beep();
        return;
    }
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    if (qryHand1.state() == DataSetState::Browse) {
        // Without any line there is nothing to put a quantity on, so the cashier is told to scan
        // first.
        if (qryHand1.isEmpty()) {
            const QString first = u"第一筆 要先刷條碼或品號 才能輸入數量"_s;
            ShowTitle(first);
            ShowMessage(first);
            return;
        }
        qryHand1.edit();
    }
    qryHand1.fieldByName(u"QTY"_s).setAsFloat(plat::strToFloat(input));
    ShowTitle(u"數量: "_s + input);
}

// ----- points, members and tiers

void TfrmPOSZI01::CountLineBonus()
{
    bill.CountLineBonus();
}

// Fetches the prices again for RW_POS once the bill has a member; other customers and bills
// without a member are left alone.
void TfrmPOSZI01::reGetAllPrice()
{
    if (Glb->CustomID != u"RW_POS"_s || !qryHand1.active() || qryHand1.isEmpty() || M(u"CNO"_s).isEmpty())
        return;
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        // Lines marked Y in TB201 or TB200 keep the price they have.
        if (TPosBill::FieldText(qryHand1, u"TB201"_s) == u"Y"_s
            || TPosBill::FieldText(qryHand1, u"TB200"_s) == u"Y"_s)
            continue;
        if (!qryHand1.editing())
            qryHand1.edit();
        qryHand1.fieldByName(u"PRICE"_s).setAsFloat(GetPrice());
        // Each line is posted before the cursor moves on, so the checks of qryHand1BeforePost run
        // for it and may stop the walk with Abort.
        qryHand1.post();
    }
}

// ----- lines

void TfrmPOSZI01::ItemSkip(int i)
{
    // A pending change is stored before leaving the line. Any step below 1, 0 included, goes back;
    // the rest go forward by one line.
    if (qryHand1.editing())
        qryHand1.post();
    if (i < 1)
        qryHand1.prior();
    else
        qryHand1.next();
    ShowPrice();
    // A line whose price was changed by hand, marked by ItemPrice, is announced as such in the
    // title.
    gs = TPosBill::FieldText(qryHand1, u"CHGPRICE"_s) == u"Y"_s ? u"[有更價]"_s : QString();
    ShowTitle(plat::format(u"%s %d%s ＊ %n = %n %s"_s,
        { TPosBill::FieldText(qryHand1, u"MB002"_s).trimmed(),
            int(std::nearbyint(qryHand1.fieldByName(u"QTY"_s).asFloat())),
            TPosBill::FieldText(qryHand1, u"MB004"_s).trimmed(), qryHand1.fieldByName(u"PRICE"_s).asFloat(),
            qryHand1.fieldByName(u"TOTAL"_s).asFloat(), gs }));
}

void TfrmPOSZI01::ItemDelete()
{
    if (DontEdit(true))
        return;
    if (IsBillOpen()) {
        const QString question = u"確定要刪除\""_s + TPosBill::FieldText(qryHand1, u"MB002"_s).trimmed()
            + u"\"?\n"_s + u"(刪除後按[總計]重新結帳)"_s;
        if (MessageDlg(question, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
            == plat::mrOk) {
            // The totals still include the removed line, so the bill is totalled again at once.
            qryHand1.deleteRecord();
            BillTotal();
        }
    } else {
        ErrorMsg(u"不是\"結帳中\".不可刪除一項(可按[小計]進入\"結帳中\"的狀態.)"_s);
    }
}

void TfrmPOSZI01::BarcodeSeek()
{
    // Looking up another bill moves the master record away, which is refused while the current one
    // is still open.
    if (IsBillOpen()) {
        ErrorMsg(u"帳單\"未結帳\"."_s);
        Inputclear();
        return;
    }
    QVariant picked;
    if (TztLookupEntries::showOpenWin(
            u"POSTB"_s, u"W01"_s, QVariantList { PosSet.StoreNO }, false, nullptr, false, false, picked)) {
        // The pick is a list of rows. Column 1 of the first row is the store number and column 2
        // the bill number; both go into SQL text and are therefore quoted.
        const QVariantList row = picked.toList().value(0).toList();
        SetTableIndex(&qryMaster,
            u" POSTA.STORENO="_s + QuotedStr(row.value(1).toString().trimmed()) + u" AND POSTA.POSNO="_s
                + QuotedStr(row.value(2).toString().trimmed()),
            u" POSTA.STORENO,POSTA.POSNO "_s);
    }
    Inputclear();
}

void TfrmPOSZI01::DoGetINVMB()
{
    QVariant picked;
    if (!TztLookupEntries::showOpenWin(u"INVMB"_s, TPosBill::IsPlvOrOxar() ? u"001"_s : u"W80"_s,
            QVariantList { PosSet.StoreNO }, false, nullptr, false, false, picked))
        return;
    const QVariantList row = picked.toList().value(0).toList();
    if (TPosBill::IsPlvOrOxar()) {
        SetInputText(row.value(6).toString().trimmed());
        DoCode(1);
        return;
    }
    const QString second = row.value(1).toString().trimmed();
    // Column 1 is preferred and column 6 stands in when it is blank. The code goes through the
    // input box and DoPosEnter, so a picked item takes the same path as a typed one.
    SetInputText(second.isEmpty() ? row.value(6).toString().trimmed() : second);
    DoPosEnter();
}

void TfrmPOSZI01::INVMAAfterScroll()
{
    // Lists the items of the selected category. The left join keeps items that have no INVMC row
    // for this store; their MC007 is then null.
    OpenAux(INVMB,
        u"SELECT INVMB.*,INVMC.MC007 FROM INVMB LEFT JOIN INVMC ON INVMC.MC001=INVMB.MB001 AND "
        u"INVMC.MC002=:STORENO WHERE MB006=:MA002 ORDER BY MB002"_s,
        { PosSet.StoreNO, TPosBill::FieldText(INVMA, u"MA002"_s).trimmed() });
}

void TfrmPOSZI01::SetBarcodeTest()
{
    // Works as a switch on status 18: the first press starts the test, the second returns to
    // status 2, the one SetBarCode uses.
    if (iStatus == 18) {
        ShowStatus(2);
        ShowTitle(QString());
    } else {
        ShowTitle(u"條碼測試:請輸入條碼,測試中不會登帳. 按其它功能鍵結束測試狀態. 繼續收銀作業"_s);
        ShowStatus(18);
    }
    Inputclear();
}

// ----- payment signs

bool TfrmPOSZI01::CheckMinus()
{
    const QStringList errors = bill.PaymentSignErrors();
    // Every error is shown, not just the first, and gs is left holding the last one. The result is
    // true only when there was none.
    for (const QString &error : errors) {
        gs = error;
        ErrorMsg(error);
        ShowErrorBox(error);
    }
    return errors.isEmpty();
}

// ----- price history

void TfrmPOSZI01::PopHistPrice()
{
    const QString member = M(u"CNO"_s);
    const bool own = MessageDlg(u"商品歷史收銀明細 只列出 公司編號:<"_s + member + u"> 者按 [確定]\n"_s
                             + u"列出全部按[取消]"_s,
                         plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
        == plat::mrOk;
    // barcode and member are values, never names or SQL text
    FHistSQL = u"SELECT BARCODE,CNO,CHGPRICE,PRICE,POSNO,QTY,TOTAL FROM POSSUB WHERE BARCODE = :BARCODE "_s;
    FHistTerms = { TPosBill::FieldText(qryHand1, u"BARCODE"_s) };
    if (own) {
        FHistSQL += u"and CNO = :CNO "_s;
        FHistTerms << member;
    }
    FHistSQL += u" ORDER BY POSNO"_s;
}
