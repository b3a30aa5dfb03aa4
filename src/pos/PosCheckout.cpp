/*
 * Works on the header, store and terminal rows of the TPosBill it is given. The refusal methods
 * change nothing and return a text, empty when the key may go on, while SetAccountAmount and
 * SetCardNumber write the header without opening an edit or posting it. For the invoice,
 * TaxNoWanted decides, SetTaxno draws and posts, and CheckTAXNO repeats DuplicateTaxNo until the
 * number is free or the cashier gives up. The terminal's counter lives in the shared PosSet and
 * the program's ini, so drawing from it changes state beyond the bill.
 */
#include "pos/PosCheckout.h"

#include "core/ClientDataSet.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "pos/PosBill.h"
#include "pos/PosPayment.h"

#include <QRandomGenerator>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

QString checkoutAmount(double xValue)
{
    return plat::floatToStr(xValue);
}

// The header in edit, retried as the form's header is.
void checkoutEdit(TDataSet &xMaster)
{
    // A header already in edit or insert is left alone, so its pending values stay.
    if (xMaster.state() != DataSetState::Browse)
        return;
    // RetryEdit takes only the client dataset; another kind of dataset gets a plain edit.
    if (auto *set = dynamic_cast<TztClientDataSet *>(&xMaster))
        RetryEdit(set);
    else
        xMaster.edit();
}

} // namespace

// ----- payment methods

QString TPosCheckout::PayKindChoices() const
{
    QString choices = u"<1> 現金"_s;
    if (bill.MC(u"ISPAYKIND2"_s) == u"Y"_s)
        choices += u"\n<2> 記帳"_s;
    if (bill.MC(u"ISPAYKIND3"_s) == u"Y"_s)
        choices += u"\n<3> 信用卡"_s;
    if (bill.MC(u"ISPAYKIND4"_s) == u"Y"_s)
        choices += u"\n<4> 抵用券"_s;
    return choices;
}

QString TPosCheckout::PayKindName(int xMethod)
{
    static const char *const names[] = { "", "現金", "記帳", "信用卡", "抵用券" };
    // The empty first entry lets the method number serve as the index; the range test must come
    // before the lookup.
    return xMethod >= 1 && xMethod <= 4 ? QString::fromUtf8(names[xMethod]) : QString();
}

QString TPosCheckout::PayKindRefusal(int xMethod) const
{
    if (xMethod < 1 || xMethod > 4)
        return u"重新輸入1..4"_s;
    // Cash, method 1, needs no store flag. The others read ISPAYKIND2 to ISPAYKIND4, the same
    // flags PayKindChoices lists by.
    if (xMethod > 1 && bill.MC(u"ISPAYKIND"_s + QString::number(xMethod)) != u"Y"_s)
        return u"重新輸入"_s;
    if (xMethod == 2 && bill.M(u"CNO"_s).isEmpty())
        return u"若\"記帳\"須先輸入會員代號..."_s;
    return QString();
}

void TPosCheckout::SetAccountAmount(double xAmount)
{
    TDataSet &master = bill.master;
    master.fieldByName(u"NOTPAYED"_s).setAsFloat(xAmount);
    // With a TOTAL of 500 and 200 on account, PAYED becomes 300. The header must already be in
    // edit.
    master.fieldByName(u"PAYED"_s).setAsFloat(master.fieldByName(u"TOTAL"_s).asFloat() - xAmount);
    for (const QString &name : { u"CREDITCARD"_s, u"TA063"_s, u"PAYBILL"_s })
        master.fieldByName(name).setAsFloat(0);
}

QString TPosCheckout::CardAmountRefusal(int xAmount) const
{
    // Both limits are inclusive. A limit that is no number counts as 0, so a store with an empty
    // CARD2 refuses every amount from 1 up.
    if (xAmount >= 1
        && (xAmount < plat::strToFloatDef(bill.MC(u"CARD1"_s), 0)
            || xAmount > plat::strToFloatDef(bill.MC(u"CARD2"_s), 0)))
        return u"信用卡限制金額:"_s + bill.MC(u"CARD1"_s) + u"～"_s + bill.MC(u"CARD2"_s) + u"\n"_s
            + u"請重新輸入金額"_s;
    return QString();
}

bool TPosCheckout::SetCardNumber(const QString &xNumber, QString &xPrevious, QString &xKept)
{
    // only the last four digits are kept and logged
    xPrevious = bill.M(u"TG269"_s);
    // The previous value is read above before the field is overwritten, as the caller needs both
    // for the log.
    xKept = pos::cardLastFour(xNumber);
    bill.master.fieldByName(u"TG269"_s).setAsString(xKept);
    return xKept != xPrevious;
}

QString TPosCheckout::PayBillRefusal(const QString &xDisplayName) const
{
    if (bill.MC(u"ISPAYKIND4"_s) != u"Y"_s)
        return u"不能使用 "_s + xDisplayName;
    // The total must already be on the header, hence the hint to press subtotal first; zero and
    // negative totals are refused too.
    if (bill.master.fieldByName(u"TOTAL"_s).asFloat() <= 0)
        return u"總計大於零時才能輸入 "_s + xDisplayName + u"(請先小計) "_s;
    return QString();
}

QString TPosCheckout::CreditCardRefusal() const
{
    if (bill.MC(u"ISPAYKIND3"_s) != u"Y"_s)
        return u"不能使用 信用卡 "_s;
    if (bill.master.fieldByName(u"TOTAL"_s).asFloat() <= 0)
        return u"總計大於零時才能使用 信用卡 (請先小計)"_s;
    return QString();
}

bool TPosCheckout::PaymentsAddUp() const
{
    const auto f = [this](const QString &xName) {
        TField *field = bill.master.findField(xName);
        return field ? field->asFloat() : 0.0;
    };
    // A TOTAL of 500 with 100 on account and 200 by card leaves 200, which PAYED must equal.
    // Missing fields count as 0.
    const double rest = f(u"TOTAL"_s) - f(u"NOTPAYED"_s) - f(u"CREDITCARD"_s) - f(u"TA055"_s) - f(u"TA063"_s)
        - f(u"PAYBILL"_s);
    // Amounts are doubles, so a tiny tolerance absorbs the rounding of the subtractions.
    return std::fabs(rest - f(u"PAYED"_s)) <= 1e-9;
}

// ----- the total key

QString TPosCheckout::SumTitle(double xCash) const
{
    const auto num = [this](const QString &xName) { return bill.master.fieldByName(xName).asFloat(); };
    const double total = num(u"TOTAL"_s);
    QString title = u"總計:"_s + checkoutAmount(total) + u"元 "_s;
    // Cash of 1000 on a total of 850 shows 150 as change; below 1 no cash counts as tendered.
    if (xCash >= 1)
        title += u"找零:"_s + checkoutAmount(xCash - total) + u"元"_s;
    if (bill.iPiece >= 1)
        title
            += u" 件數:"_s + QString::number(bill.iPiece) + u"件 "_s + QString::number(bill.iItem) + u"項"_s;
    // The received sum adds cash, vouchers, card, TA055 and TA063, and appears only when PAYED is
    // not 0.
    if (num(u"PAYED"_s) != 0)
        title += u"已收:"_s
            + checkoutAmount(num(u"PAYED"_s) + num(u"PAYBILL"_s) + num(u"CREDITCARD"_s) + num(u"TA055"_s)
                + num(u"TA063"_s))
            + u"未收款:"_s + checkoutAmount(num(u"NOTPAYED"_s));
    return title;
}

bool TPosCheckout::TaxNoWanted(bool xVouchPrint) const
{
    if (xVouchPrint || bill.M(u"CANCEL"_s) == u"P"_s || !bill.M(u"TAXNO"_s).isEmpty())
        return false;
    // A zero total is settled by this setting alone; the tests below are not reached.
    if (bill.master.fieldByName(u"TOTAL"_s).asFloat() == 0)
        return Glb->isPrintZeroTax;
    // A re-issue after a return with PRICE_D at 0 wants no number, except under RW_POS.
    return Glb->CustomID == u"RW_POS"_s || bill.M(u"RET_NEW"_s) != u"Y"_s
        || bill.master.fieldByName(u"PRICE_D"_s).asFloat() != 0;
}

bool TPosCheckout::PointsAfterSum(int &xPoints) const
{
    const auto num = [this](const QString &xName) { return bill.master.fieldByName(xName).asFloat(); };
    // 120 old points less 20 used hand on 100; a re-issue with 5 in BONUSALL hands on 105. xPoints
    // is written even when the result is false, so the caller must test the result.
    xPoints = int(std::nearbyint(num(u"BONUSOLD"_s) - num(u"BONUSDIS"_s)));
    const QString kind = bill.Kind();
    if (kind == u"退貨重開"_s)
        xPoints += int(std::nearbyint(num(u"BONUSALL"_s)));
    return kind.isEmpty() || kind == u"退貨重開"_s;
}

// ----- invoice number

bool TPosCheckout::SetTaxno()
{
    TDataSet &master = bill.master;
    const double taxTotal = master.fieldByName(u"TAXTOTAL"_s).asFloat();
    // An amount from 0 up to but not including 1 gets a number only with isPrintZeroTax; a
    // negative one never does. Nothing has been changed yet at this return.
    if (!(taxTotal >= 1 || (Glb->isPrintZeroTax && taxTotal >= 0)))
        return false;
    checkoutEdit(master);
    QString number, sellerId;
    if (bill.MA(u"KIND"_s) == u"4"_s) {
        // When this test fails the number stays empty, yet the header is still stamped and posted
        // below and the result is false.
        if (Glb->CustomID == u"RW_POS"_s || bill.M(u"RET_NEW"_s) != u"Y"_s
            || master.fieldByName(u"PRICE_D"_s).asFloat() > 0)
            number = bill.dm->GetPOSMD(bill.M(u"STORENO"_s), u"07"_s, bill.M(u"DATE1"_s).left(6), sellerId);
    } else {
        number = PosSet.TaxHead + ZeroPadInt(PosSet.lTaxCount, 8);
        // The counter moves on and is saved before the header is posted, so a restart does not
        // draw the same number again.
        ++PosSet.lTaxCount;
        WriteProgramIni(u"POS"_s, u"TAXCOUNT"_s, QString::number(PosSet.lTaxCount));
    }
    master.fieldByName(u"TG251"_s).setAsString(plat::clock().now().toString(u"hh:mm:ss"_s));
    // Only GetPOSMD can supply the seller, so a number from the counter leaves TG265 empty.
    master.fieldByName(u"TG265"_s).setAsString(sellerId);
    // the random code comes from the operating system's source
    master.fieldByName(u"TG258"_s)
        .setAsString(ZeroPadInt(int(QRandomGenerator::system()->bounded(10000)), 4));
    master.fieldByName(u"TAXNO"_s).setAsString(number);
    master.post();
    return !number.isEmpty();
}

bool TPosCheckout::DuplicateTaxNo(QString &xOther)
{
    xOther.clear();
    OwnQuery query = OwnQuery::company(*bill.dm, u"Query5"_s);
    bill.dm->JustDoSQL(&query,
        u" SELECT STORENO,POSNO FROM POSTA WITH (NOLOCK) WHERE TAXNO=:TAXNO AND NOT "
        u"(STORENO=:STORENO "
        u"AND POSNO=:POSNO )  "_s,
        QVariantList { bill.M(u"TAXNO"_s), bill.M(u"STORENO"_s), bill.M(u"POSNO"_s) }, 0, false, false);
    // An inactive query means the check did not run, which must not be taken for a free number.
    if (!query.active())
        return false;
    if (!query.isEmpty()) {
        query.first();
        xOther = query.fieldByName(u"POSNO"_s).asString();
    }
    query.close();
    return true;
}

bool TPosCheckout::CheckTAXNO(const std::function<void()> &xApply)
{
    TDataSet &master = bill.master;
    try {
        // A bill without a number or a cancelled one has nothing to check and passes.
        if (bill.M(u"TAXNO"_s).isEmpty() || bill.M(u"CANCEL"_s) == u"Y"_s)
            return true;
        for (;;) {
            QString other;
            if (!DuplicateTaxNo(other))
                return false;
            if (other.isEmpty())
                return true;
            bill.Message(u"發票號碼:"_s + bill.M(u"TAXNO"_s) + u"已存在收銀單號:"_s + other);
            checkoutEdit(master);
            const QString old = bill.M(u"TAXNO"_s);
            // A fresh number is drawn as the suggestion; the cashier may overwrite it, and it
            // starts empty when none was drawn.
            QString proposed = SetTaxno() ? bill.M(u"TAXNO"_s) : QString();
            const bool ok = plat::messages().input(u"修改發票編號"_s, u"輸入發票編號後按[確定]"_s, proposed);
            // SetTaxno may have posted the header, so the edit is opened again before the answer
            // is written.
            checkoutEdit(master);
            // Cancelling puts the old number back and posts it, then Abort leaves the loop. An
            // accepted number goes round again and is checked like the first.
            master.fieldByName(u"TAXNO"_s).setAsString(ok ? proposed : old);
            master.post();
            if (!ok)
                throw plat::Abort();
            if (xApply)
                xApply();
        }
    } catch (const plat::Abort &) {
        // The cashier cancelled the new number; the bill is not closed.
        return false;
    } catch (const std::exception &e) {
        // Other failures are shown to the cashier and also count as not checked, whereas a cancel
        // is silent.
        bill.Message(plat::errorText(e));
        return false;
    }
}

// ----- change log

bool TPosCheckout::WriteChangeLog(TdmBase &xDm, const QString &xPRID, const QString &xDBNAME,
    const QString &xUSERID, const QString &xTYPE, const QString &xOldStr, const QString &xNewStr)
{
    try {
        QStringList values;
        // The order must match SA001 to SA008 below. Each value becomes a SQL literal because the
        // statement travels as text without parameters.
        for (const QString &value : { DateTimeToSlashStr(plat::toTDateTime(plat::clock().now())), xPRID,
                 xDBNAME, xUSERID, GetComputerNameText(), xTYPE, xOldStr, xNewStr })
            values << pos::sqlLiteral(value);
        const QString statement
            = u"INSERT ##SYSSA (SA001,SA002,SA003,SA004,SA005,SA006,SA007,SA008) VALUES ("_s
            + values.join(u',') + u" ) "_s;
        // The shared data string is set before the call and holds the same statement that is sent.
        Glb->ApServiceDataStr = u"TransactionSQL,SQL="_s + statement;
        xDm.DoApService(u"TransactionSQL"_s,
            QVariantList { QVariant(QVariantList { statement }), Glb->ApDBName }, Glb->ApDBName,
            u"DU_ZidivodO.Class1"_s);
    } catch (...) {
        // a log write never holds up the change it records
    }
    return false;
}
