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
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"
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
    return plat::floatToStr(xValue);
}

} // namespace

void TfrmPOSZI01::bindCheckoutHandlers()
{
    // the payment amounts must add up; the post goes on either way
    qryMaster.beforePost = [this, base = qryMaster.beforePost](TDataSet &xSet) {
        if (base)
            base(xSet);
        const auto f = [this](const QString &xName) {
            TField *field = qryMaster.findField(xName);
            return field ? field->asFloat() : 0.0;
        };
        const double rest = f(u"TOTAL"_s) - f(u"NOTPAYED"_s) - f(u"CREDITCARD"_s) - f(u"TA055"_s)
            - f(u"TA063"_s) - f(u"PAYBILL"_s);
        if (std::fabs(rest - f(u"PAYED"_s)) > 1e-9)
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
    if (!plat::tryStrToInt(input.trimmed(), amount))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"TA051"_s).setAsInteger(amount);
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
    const QString input = InputText();
    Inputclear();
    int amount = 0;
    if (!plat::tryStrToInt(input.trimmed(), amount)) {
        ErrorMsg(u"重新輸入 "_s + xErrorName + u" 金額"_s);
        return false;
    }
    if (DontEdit(false))
        return false;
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
    EnterKeyedAmount(u"TA051"_s, u"折讓"_s, u"折讓"_s);
}

// ----- amounts of the other payment methods

void TfrmPOSZI01::DoPAYBILL(const QString &xFieldName, const QString &xDisplayName)
{
    if (MC(u"ISPAYKIND4"_s) != u"Y"_s) {
        ErrorMsg(u"不能使用 "_s + xDisplayName);
        return;
    }
    if (qryMaster.fieldByName(u"TOTAL"_s).asFloat() <= 0) {
        ErrorMsg(u"總計大於零時才能輸入 "_s + xDisplayName + u"(請先小計) "_s);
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
    if (DontEdit(false))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(xFieldName).setAsInteger(amount);
    ShowTitle(xDisplayName + u" 金額: "_s + QString::number(amount));
}

void TfrmPOSZI01::DoCREDITCARD()
{
    if (MC(u"ISPAYKIND3"_s) != u"Y"_s) {
        ErrorMsg(u"不能使用 信用卡 "_s);
        return;
    }
    if (qryMaster.fieldByName(u"TOTAL"_s).asFloat() <= 0) {
        ErrorMsg(u"總計大於零時才能使用 信用卡 (請先小計)"_s);
        return;
    }
    if (EnterKeyedAmount(u"CREDITCARD"_s, u"信用卡"_s, u"信用卡"_s))
        inputCreditCardNo(u"輸入信用卡號 末四碼"_s);
}

bool TfrmPOSZI01::inputCreditCardNo(const QString &xCaption)
{
    if (qryMaster.fieldByName(u"TAXTOTAL"_s).asFloat() == 0)
        return true;
    // only a valid entry reaches the bill: a whole card number is never kept
    QString current = M(u"TG269"_s);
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
    if (qryMaster.fieldByName(u"PRICE"_s).asFloat() == 0)
        BillTotal();
    const bool kind2 = MC(u"ISPAYKIND2"_s) == u"Y"_s, kind3 = MC(u"ISPAYKIND3"_s) == u"Y"_s,
               kind4 = MC(u"ISPAYKIND4"_s) == u"Y"_s;
    QString choices = u"<1> 現金"_s;
    if (kind2)
        choices += u"\n<2> 記帳"_s;
    if (kind3)
        choices += u"\n<3> 信用卡"_s;
    if (kind4)
        choices += u"\n<4> 抵用券"_s;
    const int method = ExecuteSelectDlg(u"付款方式選擇"_s, u"付款方式選擇<1..4>"_s, choices, 1);
    if (method < 1 || method > 4) {
        ErrorMsg(u"重新輸入1..4"_s);
        return;
    }
    if ((method == 2 && !kind2) || (method == 3 && !kind3) || (method == 4 && !kind4)) {
        ErrorMsg(u"重新輸入"_s);
        return;
    }
    if (method == 2 && M(u"CNO"_s).isEmpty()) {
        ErrorMsg(u"若\"記帳\"須先輸入會員代號..."_s);
        return;
    }
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    static const char *const names[] = { "", "現金", "記帳", "信用卡", "抵用券" };
    ShowTitle(u"付款方式: "_s + QString::fromUtf8(names[method]));
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    const QString total = amountText(num(u"TOTAL"_s));
    const auto ask = [](const QString &xCaption, const QString &xPrompt, QString &xValue) {
        return plat::messages().input(xCaption, xPrompt, xValue);
    };
    QString value = amountText(num(u"PAYED"_s));
    double amount = 0;
    if (ask(u"付款金額"_s, u"總計:"_s + total + u"元. 輸入收現金額:"_s, value)
        && plat::tryStrToFloat(value.trimmed(), amount))
        qryMaster.fieldByName(u"PAYED"_s).setAsFloat(amount);
    if (method == 2) {
        value = amountText(num(u"NOTPAYED"_s));
        if (ask(u"記帳金額"_s, u"總計:"_s + total + u"元. 輸入記帳金額:"_s, value)
            && plat::tryStrToFloat(value.trimmed(), amount)) {
            qryMaster.fieldByName(u"NOTPAYED"_s).setAsFloat(amount);
            qryMaster.fieldByName(u"PAYED"_s).setAsFloat(num(u"TOTAL"_s) - amount);
            for (const QString &name : { u"CREDITCARD"_s, u"TA063"_s, u"PAYBILL"_s })
                qryMaster.fieldByName(name).setAsFloat(0);
        }
    } else if (method == 3) {
        value = amountText(num(u"CREDITCARD"_s));
        if (ask(u"信用卡金額"_s, u"總計:"_s + total + u"元. 輸入信用卡金額:(負數表示刷退.)"_s, value)) {
            int card = 0;
            if (!plat::tryStrToInt(value.trimmed(), card)) {
                ShowErrorBox(u"金額輸入錯誤。"_s);
                return;
            }
            // a refund (below 1) has no range
            if (card >= 1
                && (card < plat::strToFloatDef(MC(u"CARD1"_s), 0)
                    || card > plat::strToFloatDef(MC(u"CARD2"_s), 0))) {
                ShowErrorBox(u"信用卡限制金額:"_s + MC(u"CARD1"_s) + u"～"_s + MC(u"CARD2"_s) + u"\n"_s
                    + u"請重新輸入金額"_s);
                return;
            }
            qryMaster.fieldByName(u"CREDITCARD"_s).setAsInteger(card);
            QString number;
            if (ask(u"輸入信用卡號"_s, u"刷完信用卡後按確定"_s, number)) {
                // only the last four digits are kept and logged
                const QString previous = M(u"TG269"_s);
                const QString kept = pos::cardLastFour(number);
                qryMaster.fieldByName(u"TG269"_s).setAsString(kept);
                if (kept != previous)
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
    DoCalc();
    CheckMinus();
}

// ----- holding a bill

void TfrmPOSZI01::BillMarkPay()
{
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
    if (M(u"CANCEL"_s) != u"P"_s) {
        ShowTitle(u"標註\"保留單\",可輸入下一張收銀單!"_s);
        if (qryMaster.state() == DataSetState::Browse)
            RetryEdit(&qryMaster);
        qryMaster.fieldByName(u"CANCEL"_s).setAsString(u"P"_s);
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
    const bool isOpen = xSave, xVouchPrint = xPrint;
    ShowStatus(9);
    const QString input = InputText();
    Inputclear();
    // an empty total on a closed bill only opens the drawer
    if (input.isEmpty() && qryMaster.state() == DataSetState::Browse && isOpen) {
        if (MC(u"ISSUMOPEN"_s) == u"Y"_s) {
            ++PosSet.iNoneCash;
            OpenCashBox();
        }
        return false;
    }
    if (qryMaster.editing()) {
        BillTotal();
        qryMaster.post();
    }
    DoCalc();
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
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
    QString title = u"總計:"_s + amountText(total) + u"元 "_s;
    if (iCash >= 1)
        title += u"找零:"_s + amountText(iCash - total) + u"元"_s;
    if (bill.iPiece >= 1)
        title
            += u" 件數:"_s + QString::number(bill.iPiece) + u"件 "_s + QString::number(bill.iItem) + u"項"_s;
    if (num(u"PAYED"_s) != 0)
        title += u"已收:"_s
            + amountText(num(u"PAYED"_s) + num(u"PAYBILL"_s) + num(u"CREDITCARD"_s) + num(u"TA055"_s)
                + num(u"TA063"_s))
            + u"未收款:"_s + amountText(num(u"NOTPAYED"_s));
    ShowTitle(title);
    ShowLed(amountText(iCash >= 1 ? iCash - total : total));

    const bool reissue = M(u"RET_NEW"_s) == u"Y"_s;
    const auto step = [this](const QString &xStep) {
        if (CheckoutStep)
            CheckoutStep(xStep);
    };
    {
        // The number drawn and the bill that carries it are kept together or not at
        // all: a number no bill took would be missing from every report.
        plat::db::Transaction transaction(connMaster ? *connMaster : dm->ADOConnection1);
        bool drawn = false;
        auto forgetNumber = qScopeGuard([&] {
            if (!drawn)
                return;
            if (qryMaster.state() == DataSetState::Browse)
                RetryEdit(&qryMaster);
            for (const QString &field : { u"TAXNO"_s, u"TG251"_s, u"TG258"_s, u"TG265"_s })
                qryMaster.fieldByName(field).setAsString(QString());
            qryMaster.post();
        });
        if (!xVouchPrint && M(u"CANCEL"_s) != u"P"_s && M(u"TAXNO"_s).isEmpty()) {
            const bool wanted = total == 0
                ? Glb->isPrintZeroTax
                : Glb->CustomID == u"RW_POS"_s || !reissue || num(u"PRICE_D"_s) != 0;
            if (wanted) {
                if (qryMaster.state() == DataSetState::Browse)
                    RetryEdit(&qryMaster);
                drawn = SetTaxno();
                CheckTAXNO();
            }
        }
        step(u"drawn"_s);
        if (isOpen)
            OpenCashBox();
        if (!DoMyOk())
            return false; // not saved: the number goes back to its range
        step(u"saved"_s);
        transaction.commit();
        forgetNumber.dismiss();
    }
    step(u"committed"_s);
    // The coupons are written back on the coupon server, a peer of its own.
    DoUpdateCoupon();
    if (MA(u"KIND"_s) != u"4"_s && reissue && num(u"PRICE_D"_s) < 0)
        ShowMessage(u"請記得收回舊發票!!!"_s);

    const int points = int(std::nearbyint(num(u"BONUSOLD"_s) - num(u"BONUSDIS"_s)));
    const QString kind = dm->PosBillKind(&qryMaster);
    if (kind.isEmpty())
        UpdateBonus(M(u"CNO"_s), M(u"DATE1"_s), points);
    else if (kind == u"退貨重開"_s)
        UpdateBonus(M(u"CNO"_s), M(u"DATE1"_s), points + int(std::nearbyint(num(u"BONUSALL"_s))));
    if (xVouchPrint) {
        try {
            PrintVouch(true);
            doStopCar(MC(u"MC049"_s));
        } catch (const std::exception &) {
            // the bill is saved; a failed receipt or voucher print does not undo it
        }
    }
    if (reissue) {
        DoReturnCANCEL(M(u"STORENO_O"_s), M(u"POSNO_O"_s), M(u"TAXNO_O"_s),
            int(std::nearbyint(num(u"BONUSOLD"_s) + num(u"BONUSALL"_s) - num(u"BONUSDIS"_s))), true,
            NowDate());
        ShowRecentBills();
    }
    return true;
}

void TfrmPOSZI01::UpdateBonus(const QString &xCNO, const QString &xDate, int xPoints)
{
    dm->UpdateBonus(xCNO, plat::strToIntDef(xDate, 0), xPoints);
}

// ----- parking voucher

void TfrmPOSZI01::doStopCar(const QString &xPRID)
{
    const QString program = xPRID.trimmed();
    if (program.isEmpty())
        return;
    QString message;
    CallWorkPrint(u"PRINT"_s, u"DIRECTPRINT"_s, program, u"("_s + program + u")"_s,
        u"edBillNo="_s + M(u"STORENO"_s) + u"-"_s + M(u"POSNO"_s), message, QString());
}
