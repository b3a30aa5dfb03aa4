// TfrmPOSZI01: payment and checkout - the manual discounts, the amounts of the
// other payment methods, the payment-method dialog, the card number, holding a
// bill, the total key and the parking voucher.
#include "pos/forms/POSZI01.h"

#include "controls/SelectDialogs.h"
#include "core/ClientDataSet.h"
#include "core/DateArith.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/db/Connection.h"
#include "pos/PosPayment.h"

#include <QLabel>
#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

QString amountText(double xValue)
{
    // Fills the input boxes of BillPayKind, whose answers are read back as numbers.
    return plat::floatToStr(xValue);
}

} // namespace

void TfrmPOSZI01::bindCheckoutHandlers()
{
    // the payment amounts must add up; the post goes on either way
    qryMaster.beforePost = [this, base = qryMaster.beforePost](TDataSet &xSet) {
        // The earlier handler runs first, so anything it changes is already part of the payment
        // check.
        if (base)
            base(xSet);
        if (!checkout.PaymentsAddUp())
            ShowTitle(u"錯誤: \"收現\" \"記帳\" \"信用卡\" \"抵用券\" 其中之一金額不正確"_s);
    };
}

// ----- manual discounts

void TfrmPOSZI01::BillDiscount()
{
    ShowStatus(12);
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty() || DontEdit(true))
        return;
    int amount = 0;
    // Text that is not a whole number is dropped without a message; the input has already been
    // cleared by then.
    if (!plat::tryStrToInt(input.trimmed(), amount))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"TA051"_s).setAsInteger(amount);
    // A negative entry is a surcharge: -50 is stored as -50 in TA051 and shown as an addition of
    // 50, while 50 is shown as a discount of 50.
    ShowTitle(amount < 1 ? u"加價: "_s + QString::number(-amount) + u"元"_s
                         : u"折讓: "_s + QString::number(amount) + u"元"_s);
    ShowLed(input);
}

void TfrmPOSZI01::BillDisCountRate()
{
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty() || DontEdit(true))
        return;
    ShowStatus(11);
    double rate = 0;
    if (!plat::tryStrToFloat(input.trimmed(), rate)) {
        ErrorMsg(u"打折輸入錯誤."_s);
        return;
    }
    if (!pos::validDiscountRate(rate)) {
        ErrorMsg(u"打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s);
        Inputclear();
        return;
    }
    // The bill is totalled before PRICE is read, so the discount is worked out on the lines as
    // they are now. Writing TA053 then recalculates the bill through its field handler.
    BillTotal();
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    const double price = qryMaster.fieldByName(u"PRICE"_s).asFloat();
    const double discount = pos::rateDiscount(price, rate);
    qryMaster.fieldByName(u"TA053"_s).setAsFloat(discount);
    ShowTitle(plat::format(u"整張 %s折 小計:%-8.2n 折扣:%-8.2n元"_s, { input, price, discount }));
    ShowLed(input);
}

// The amount keyed in before a payment key, written to xField after the bill
// is totalled; false (with the refusal shown) when it is no whole number.
bool TfrmPOSZI01::EnterKeyedAmount(
    const QString &xField, const QString &xErrorName, const QString &xTitleName)
{
    // The text is read before the input is cleared, so after a refusal the cashier starts with an
    // empty input. The bill is not touched until both the number and DontEdit have passed.
    const QString input = InputText();
    Inputclear();
    int amount = 0;
    if (!plat::tryStrToInt(input.trimmed(), amount)) {
        ErrorMsg(u"重新輸入 "_s + xErrorName + u" 金額"_s);
        return false;
    }
    if (DontEdit(false))
        return false;
    // A price of zero is taken as a bill not totalled yet. One that has a price is not totalled
    // again here.
    if (qryMaster.fieldByName(u"PRICE"_s).asFloat() == 0)
        BillTotal();
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(xField).setAsInteger(amount);
    ShowTitle(xTitleName + u" 金額: "_s + QString::number(amount));
    return true;
}

void TfrmPOSZI01::DoDISCOUNT()
{
    // The result is not needed, as nothing follows the amount. It goes to TA051, the field
    // BillDiscount also uses, so the later entry replaces the earlier one.
    EnterKeyedAmount(u"TA051"_s, u"折讓"_s, u"折讓"_s);
}

// ----- amounts of the other payment methods

void TfrmPOSZI01::DoPAYBILL(const QString &xFieldName, const QString &xDisplayName)
{
    // Tested before the input is read and cleared, so the typed amount is still there after this
    // refusal.
    const QString refusal = checkout.PayBillRefusal(xDisplayName);
    if (!refusal.isEmpty()) {
        ErrorMsg(refusal);
        return;
    }
    const QString input = InputText();
    Inputclear();
    if (DontEdit(true))
        return;
    int amount = 0;
    if (!plat::tryStrToInt(input.trimmed(), amount)) {
        ErrorMsg(u"重新輸入 "_s + xDisplayName + u" 金額"_s);
        return;
    }
    // Asked a second time just before the write, this time with false passed on to EditRefusal.
    // Unlike EnterKeyedAmount, this method does not total a bill whose price is zero.
    if (DontEdit(false))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(xFieldName).setAsInteger(amount);
    ShowTitle(xDisplayName + u" 金額: "_s + QString::number(amount));
}

void TfrmPOSZI01::DoCREDITCARD()
{
    const QString refusal = checkout.CreditCardRefusal();
    if (!refusal.isEmpty()) {
        ErrorMsg(refusal);
        return;
    }
    // The last four digits are asked for only when the amount has really been written; a refused
    // amount ends here.
    if (EnterKeyedAmount(u"CREDITCARD"_s, u"信用卡"_s, u"信用卡"_s))
        inputCreditCardNo(u"輸入信用卡號 末四碼"_s);
}

bool TfrmPOSZI01::inputCreditCardNo(const QString &xCaption)
{
    // With no tax total there is nothing to ask, and the answer counts as confirmed.
    if (qryMaster.fieldByName(u"TAXTOTAL"_s).asFloat() == 0)
        return true;
    // only a valid entry reaches the bill: a whole card number is never kept
    QString current = M(u"TG269"_s);
    // Becomes true with the first confirmed box, valid or not. The result therefore tells whether
    // the cashier confirmed at all, not whether a number was stored in this call.
    bool confirmed = false;
    // A run without a screen answers from a script; it stops when the script runs dry.
    constexpr int kUnattendedRounds = 20;
    for (int round = 0; plat::messages().interactive() || round < kUnattendedRounds; ++round) {
        QString value;
        if (plat::messages().input(xCaption, u"輸入完後按確定"_s, value)) {
            confirmed = true;
            current = value.trimmed();
            if (pos::isCardLastFour(current)) {
                if (qryMaster.state() == DataSetState::Browse)
                    qryMaster.edit();
                qryMaster.fieldByName(u"TG269"_s).setAsString(current);
                break;
            }
            ShowMessage(u"輸入不正確，重新輸入!"_s);
        } else if (pos::isCardLastFour(current)) {
            // Cancelling ends the loop only if current is valid. With "1234" stored, an immediate
            // cancel keeps it; after typing "12", current is "12" and a cancel brings the box up
            // again.
            break;
        }
    }
    return confirmed;
}

void TfrmPOSZI01::DoNOTPAYED()
{
    EnterKeyedAmount(u"NOTPAYED"_s, u"[未收款]"_s, u"未收款"_s);
}

void TfrmPOSZI01::doEPayBack(const QVariant &xPOSTA)
{
    (void)xPOSTA;
}

// ----- payment-method dialog

void TfrmPOSZI01::BillPayKind()
{
    Inputclear();
    if (DontEdit(false))
        return;
    // The choices and the prompts need a total, so a bill with no price yet is totalled first.
    if (qryMaster.fieldByName(u"PRICE"_s).asFloat() == 0)
        BillTotal();
    const int method
        = ExecuteSelectDlg(u"付款方式選擇"_s, u"付款方式選擇<1..4>"_s, checkout.PayKindChoices(), 1);
    const QString refusal = checkout.PayKindRefusal(method);
    if (!refusal.isEmpty()) {
        ErrorMsg(refusal);
        return;
    }
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    ShowTitle(u"付款方式: "_s + TPosCheckout::PayKindName(method));
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    // Taken once, before any amount is written, so the prompts of this dialog all quote the same
    // total.
    const QString total = amountText(num(u"TOTAL"_s));
    const auto ask = [](const QString &xCaption, const QString &xPrompt, QString &xValue) {
        return plat::messages().input(xCaption, xPrompt, xValue);
    };
    QString value = amountText(num(u"PAYED"_s));
    double amount = 0;
    // Cash is asked for with every method, since the other methods may pay just a part. A
    // cancelled or unreadable answer leaves PAYED as it is.
    if (ask(u"付款金額"_s, u"總計:"_s + total + u"元. 輸入收現金額:"_s, value)
        && plat::tryStrToFloat(value.trimmed(), amount))
        qryMaster.fieldByName(u"PAYED"_s).setAsFloat(amount);
    if (method == 2) {
        value = amountText(num(u"NOTPAYED"_s));
        if (ask(u"記帳金額"_s, u"總計:"_s + total + u"元. 輸入記帳金額:"_s, value)
            && plat::tryStrToFloat(value.trimmed(), amount))
            checkout.SetAccountAmount(amount);
    } else if (method == 3) {
        value = amountText(num(u"CREDITCARD"_s));
        if (ask(u"信用卡金額"_s, u"總計:"_s + total + u"元. 輸入信用卡金額:(負數表示刷退.)"_s, value)) {
            int card = 0;
            // Card amounts must be whole numbers, and a wrong one ends the dialog with an error,
            // whereas the other methods ignore an unreadable answer. The cash amount entered
            // before it stays on the bill.
            if (!plat::tryStrToInt(value.trimmed(), card)) {
                ShowErrorBox(u"金額輸入錯誤。"_s);
                return;
            }
            // The limits are checked before the field is written, so a refused amount never
            // reaches CREDITCARD.
            const QString outside = checkout.CardAmountRefusal(card);
            if (!outside.isEmpty()) {
                ShowErrorBox(outside);
                return;
            }
            qryMaster.fieldByName(u"CREDITCARD"_s).setAsInteger(card);
            QString number;
            if (ask(u"輸入信用卡號"_s, u"刷完信用卡後按確定"_s, number)) {
                QString previous, kept;
                // The change is logged only when SetCardNumber reports true, with the previous and
                // kept values it hands back.
                if (checkout.SetCardNumber(number, previous, kept))
                    DoSYSSA_LOG(u"改信用卡號"_s, previous, kept);
            }
        }
    } else if (method == 4) {
        value = amountText(num(u"PAYBILL"_s));
        if (ask(u"抵用券金額"_s, u"總計:"_s + total + u"元. 輸入抵用券金額:"_s, value)
            && plat::tryStrToFloat(value.trimmed(), amount))
            qryMaster.fieldByName(u"PAYBILL"_s).setAsFloat(amount);
        QString serial;
        if (ask(u"輸入抵用券流水號"_s, u"輸入抵用券流水號完後按確定"_s, serial))
            qryMaster.fieldByName(u"PS"_s).setAsString(serial);
    }
    // Runs after the last amount is in, so CheckMinus judges the finished figures.
    DoCalc();
    CheckMinus();
}

// ----- holding a bill

void TfrmPOSZI01::BillMarkPay()
{
    // The setting defaults to "N", so holding bills is off until it is switched on.
    if (dm->DoGetCMSKB(u"_POS_MARK_PAY"_s, u"N"_s, u"C"_s, u"DEF:N 保留帳不開啟  Y:保留帳開啟可用 "_s)
        == u"N"_s) {
        ShowTitle(u"[保留單]不能再用了."_s);
        return;
    }
    if (!M(u"TAXNO"_s).isEmpty()) {
        ShowTitle(u"已印發票.不可再按[保留單]"_s);
        return;
    }
    if (M(u"CANCEL"_s) == u"Y"_s) {
        ShowTitle(u"已標註[發票作廢].不可再按[保留單]."_s);
        return;
    }
    if (DontEdit(true))
        return;
    // The key toggles the mark: the first press sets "P" and saves the bill, the next one removes
    // it and leaves the bill in edit for payment.
    if (M(u"CANCEL"_s) != u"P"_s) {
        ShowTitle(u"標註\"保留單\",可輸入下一張收銀單!"_s);
        if (qryMaster.state() == DataSetState::Browse)
            RetryEdit(&qryMaster);
        qryMaster.fieldByName(u"CANCEL"_s).setAsString(u"P"_s);
        // With both arguments false the drawer stays shut and no receipt is printed, but the held
        // bill is still saved. A number left in the input would be taken as cash.
        BillSum(false, false);
    } else {
        ShowTitle(u"收現完畢,取消標註\"保留單\"!"_s);
        DoMyEdit();
        if (qryMaster.state() == DataSetState::Browse)
            qryMaster.edit();
        qryMaster.fieldByName(u"CANCEL"_s).setAsString(QString());
    }
}

// ----- the total key

bool TfrmPOSZI01::BillSum(bool xSave, bool xPrint)
{
    // xSave decides only about the drawer; DoMyOk saves the bill for both values. The result is
    // true once the bill is committed, and false on every earlier way out.
    const bool isOpen = xSave, xVouchPrint = xPrint;
    ShowStatus(9);
    const QString input = InputText();
    Inputclear();
    // an empty total on a closed bill only opens the drawer
    if (input.isEmpty() && qryMaster.state() == DataSetState::Browse && isOpen) {
        if (MC(u"ISSUMOPEN"_s) == u"Y"_s) {
            // Counts drawer openings that belong to no sale.
            ++PosSet.iNoneCash;
            OpenCashBox();
        }
        return false;
    }
    // Pending changes are totalled and posted before DoCalc, so the tests below see the final
    // amounts.
    if (qryMaster.editing()) {
        BillTotal();
        qryMaster.post();
    }
    DoCalc();
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    // A negative PAYED is accepted only together with a negative TOTAL, as when money is paid
    // back.
    if (num(u"PAYED"_s) < 0 && num(u"TOTAL"_s) >= 0) {
        ErrorMsg(u"收太多金額了!!!"_s);
        return false;
    }
    iCash = 0;
    if (!input.isEmpty()) {
        int cash = 0;
        if (!plat::tryStrToInt(input.trimmed(), cash)) {
            ErrorMsg(u"收現金額輸入錯誤: "_s + input);
            return false;
        }
        if (qryMaster.state() == DataSetState::Browse)
            RetryEdit(&qryMaster);
        qryMaster.fieldByName(u"CASH"_s).setAsInteger(cash);
        iCash = cash;
    }
    const double total = num(u"TOTAL"_s);
    ShowTitle(checkout.SumTitle(iCash));
    // With cash the display shows the change: 1000 received for a total of 850 gives 150. Without
    // cash it shows the total.
    ShowLed(amountText(iCash >= 1 ? iCash - total : total));

    const bool reissue = M(u"RET_NEW"_s) == u"Y"_s;
    // CheckoutStep is an optional hook, told in order that the bill is "drawn", "saved" and
    // "committed".
    const auto step = [this](const QString &xStep) {
        if (CheckoutStep)
            CheckoutStep(xStep);
    };
    {
        // The number drawn and the bill that carries it are kept together or not at
        // all: a number no bill took would be missing from every report.
        plat::db::Transaction transaction(connMaster ? *connMaster : dm->ADOConnection1);
        // Read before DoMyOk, as the state may differ after the save, and KeepUnsaved must know
        // whether the bill was new.
        const bool newBill = MyState == msInsert;
        bool drawn = false;
        // Declared after the transaction, so it is destroyed first: the number is taken off the
        // bill on screen before the transaction ends. It acts only if a number was drawn, and not
        // once dismissed.
        auto forgetNumber = qScopeGuard([&] {
            if (!drawn)
                return;
            if (qryMaster.state() == DataSetState::Browse)
                RetryEdit(&qryMaster);
            for (const QString &field : { u"TAXNO"_s, u"TG251"_s, u"TG258"_s, u"TG265"_s })
                qryMaster.fieldByName(field).setAsString(QString());
            qryMaster.post();
        });
        if (checkout.TaxNoWanted(xVouchPrint)) {
            if (qryMaster.state() == DataSetState::Browse)
                RetryEdit(&qryMaster);
            // drawn arms the guard above, so a bill that got no number from this call keeps its
            // fields untouched on failure.
            drawn = SetTaxno();
            CheckTAXNO();
        }
        step(u"drawn"_s);
        if (isOpen)
            OpenCashBox();
        if (!DoMyOk())
            return false; // not saved: the number goes back to its range
        step(u"saved"_s);
        try {
            transaction.commit();
        } catch (const plat::db::DbError &e) {
            // Nothing of the bill reached the database (a full disk): it stays on
            // the screen to be saved again; its number goes back with the rollback.
            KeepUnsaved(newBill);
            ErrorMsg(u"存檔失敗:"_s + e.message());
            return false;
        }
        // From here the number belongs to the stored bill, so the guard must not clear it.
        // Dismissing it before the commit would leave a failed bill with a number that was given
        // back.
        forgetNumber.dismiss();
    }
    step(u"committed"_s);
    // The coupons are written back on the coupon server, a peer of its own.
    DoUpdateCoupon();
    if (MA(u"KIND"_s) != u"4"_s && reissue && num(u"PRICE_D"_s) < 0)
        ShowMessage(u"請記得收回舊發票!!!"_s);

    int points = 0;
    // Points are booked after the commit, so a bill that could not be saved gives none.
    if (checkout.PointsAfterSum(points))
        UpdateBonus(M(u"CNO"_s), M(u"DATE1"_s), points);
    if (xVouchPrint) {
        try {
            PrintVouch(true);
            // Follows the receipt in the same try block, so a failing receipt print also skips the
            // parking voucher.
            doStopCar(MC(u"MC049"_s));
        } catch (const std::exception &) {
            // the bill is saved; a failed receipt or voucher print does not undo it
        }
    }
    if (reissue) {
        // The points are the old ones plus those of this bill minus those used: 100 + 20 - 30
        // gives 90. They are read before ShowRecentBills, which moves to another row.
        DoReturnCANCEL(M(u"STORENO_O"_s), M(u"POSNO_O"_s), M(u"TAXNO_O"_s),
            int(std::nearbyint(num(u"BONUSOLD"_s) + num(u"BONUSALL"_s) - num(u"BONUSDIS"_s))), true,
            NowDate());
        ShowRecentBills();
    }
    return true;
}

void TfrmPOSZI01::KeepUnsaved(bool xNewBill)
{
    if (xNewBill) {
        // The save took the bill as written: it is a pending insert again.
        qryMaster.markInserted();
        // Each line has its own pending state, so the lines are marked one by one like the header;
        // otherwise the next save would not insert them.
        if (qryHand1.active())
            for (qryHand1.first(); !qryHand1.eof(); qryHand1.next())
                qryHand1.markInserted();
        MyState = msInsert;
    } else {
        // A bill stored before: shown again as stored.
        ShowRecentBills();
    }
    SetToolBar();
}

void TfrmPOSZI01::UpdateBonus(const QString &xCNO, const QString &xDate, int xPoints)
{
    // A date that is no number is passed on as 0.
    dm->UpdateBonus(xCNO, plat::strToIntDef(xDate, 0), xPoints);
}

// ----- parking voucher

void TfrmPOSZI01::doStopCar(const QString &xPRID)
{
    // An empty MC049 means that no voucher is wanted.
    const QString program = xPRID.trimmed();
    if (program.isEmpty())
        return;
    QString message;
    // The print program gets the bill as store and number joined by a hyphen: store A01 and bill
    // 1005 give edBillNo=A01-1005.
    CallWorkPrint(u"PRINT"_s, u"DIRECTPRINT"_s, program, u"("_s + program + u")"_s,
        u"edBillNo="_s + M(u"STORENO"_s) + u"-"_s + M(u"POSNO"_s), message, QString());
}
