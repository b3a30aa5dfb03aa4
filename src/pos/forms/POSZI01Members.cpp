// The cashier form's members: level and points, the points a bill earns, paying
// with points, and the birthday coupon's checks.
#include "pos/forms/POSZI01.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

const QString kBirthdayCoupon = u"生日券"_s;
// A birthday coupon needs a bill of at least this amount (the amount its refusal states).
constexpr double kBirthdayMinimum = 2000;

} // namespace

QString TfrmPOSZI01::GetBonusLevel(const QString &xCNO)
{
    QString level = bill.BonusLevel, customer = M(u"TA058"_s), mf023, created, mf002;
    const int points = dm->GetBonusLevel(xCNO, level, customer, mf023, created, mf002);
    bill.BonusLevel = level;
    if (Glb->CustomID == u"RW_POS"_s) {
        customer = xCNO.isEmpty() ? MC(u"MC006"_s) : !mf002.isEmpty() ? MC(u"MC042"_s) : MC(u"MC043"_s);
        const QString cusLevel = M(u"CUSLEVEL"_s);
        if (cusLevel == u"2"_s)
            customer = MC(u"MC008"_s);
        else if (cusLevel == u"3"_s)
            customer = MC(u"MC009"_s);
    }
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"TA058"_s).setAsString(customer);
    qryMaster.fieldByName(u"BONUSOLD"_s).setAsInteger(points);
    qryMaster.fieldByName(u"POSMF_CREATE"_s).setAsString(created);
    qryMaster.fieldByName(u"POSMF023"_s).setAsString(mf023);
    return QString::number(points);
}

void TfrmPOSZI01::GetBonusLevel()
{
    GetBonusLevel(M(u"CNO"_s));
}

int TfrmPOSZI01::GetBonusAll()
{
    if (dm->PosBillKind(&qryMaster) == u"沖帳退貨"_s)
        return qryMaster.fieldByName(u"BONUSALL"_s).asInteger();
    qryHand1.checkBrowseMode();
    dm->JustDoSQL(&dm->Update1, u"DELETE POSLD WHERE LD001=:A AND LD002=:B "_s,
        QVariantList { M(u"STORENO"_s), M(u"POSNO"_s) }, 0, false, false);
    QString message;
    const int points = dm->GetBonusAll(
        true, false, &qryMaster, &qryHand1, &POSMS, bill.BonusLevel, M(u"DATE1"_s), message);
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"BONUSALL"_s).setAsInteger(points);
    return points;
}

void TfrmPOSZI01::DoBonusDiscount()
{
    DoBonusDiscount(true);
}

void TfrmPOSZI01::DoBonusDiscount(bool isReTotal)
{
    if (qryMaster.state() == DataSetState::Browse) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    bool ok = false;
    int points = InputText().trimmed().toInt(&ok);
    if (!ok)
        points = 0;
    Inputclear();
    if (DontEdit(true))
        return;
    if (isReTotal)
        BillTotal();
    bonus->getPOSME(
        [this](const QString &xCode) { return OpenPOSME(xCode, M(u"DATE1"_s)); }, qryHand1, M(u"CNO"_s));
    if (!bonus->checkBonus(
            points, &qryMaster.fieldByName(u"BONUSDIS"_s), &qryMaster.fieldByName(u"TA050"_s))) {
        ShowTitle(bonus->Error);
        ShowMessage(bonus->Error);
        throw plat::Abort();
    }
    promoG->getPOSME(qryHand1, M(u"DATE1"_s));
    if (!promoG->checkPromoG(0)) {
        ShowTitle(promoG->Error);
        throw plat::Abort();
    }
    const QString kind = dm->PosBillKind(&qryMaster);
    if (kind == u"沖帳退貨"_s || kind == u"退貨重開"_s || bill.BonusOneDollar == 0 || M(u"CNO"_s).isEmpty())
        return;
    const int owned = qryMaster.fieldByName(u"BONUSOLD"_s).asInteger();
    if (points != 0 && points > owned) {
        const QString text = u"錯誤! 輸入抵用點數大於 原有紅利點數."_s;
        ShowMessage(text);
        ErrorMsg(text);
        return;
    }
    if (points == 0)
        points = owned;
    const double byAmount
        = std::trunc(qryMaster.fieldByName(u"TAXTOTAL"_s).asFloat() * bill.BonusDiscountRate);
    const double byPoints = std::trunc(points / bill.BonusOneDollar);
    const int amount = int(std::min(byAmount, byPoints));
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"TA050"_s).setAsInteger(amount);
    qryMaster.fieldByName(u"BONUSDIS"_s).setAsInteger(int(std::lround(amount * bill.BonusOneDollar)));
}

bool TfrmPOSZI01::checkBirthdayCardPid(const QString &pid)
{
    (void)pid;
    if (!qryHand1.fieldByName(u"MB002"_s).asString().contains(kBirthdayCoupon))
        return true;
    const auto refuse = [this](const QString &xText) {
        ShowTitle(xText);
        ShowMessage(xText);
        if (qryHand1.state() == DataSetState::Insert || qryHand1.state() == DataSetState::Edit)
            qryHand1.cancel();
        throw plat::Abort();
    };
    const QString member = M(u"CNO"_s);
    if (member.isEmpty())
        refuse(u"使用生日卡需先輸入會員代號."_s);
    const QString today = NowDate();
    const QString month = M(u"MONTH1"_s).left(2);
    if (month != today.mid(4, 2))
        refuse(u"生日是"_s + month + u"月.現在不能用."_s);
    QVariant out;
    GetCheckData(&qryHand1.fieldByName(u"BARCODE"_s), u"POSTB"_s, u"V01"_s,
        QVariantList { M(u"STORENO"_s), member, today.left(6) }, out);
    const QVariantList used = out.toList();
    if (used.value(0).toInt() > 0 && M(u"RET_GOOD"_s) != u"Y"_s && M(u"RET_NEW"_s) != u"Y"_s)
        refuse(u"本月已在本店使用生日券消費過.收銀單號:"_s + used.value(1).toString());
    if (M(u"RET_GOOD"_s) == u"N"_s && M(u"RET_NEW"_s) == u"Y"_s && !M(u"POSNO_O"_s).isEmpty()
        && M(u"POSMF_CREATE"_s).left(6) == M(u"DATE1"_s).left(6))
        refuse(u"當月建檔的會員當月不能使用生日券(收付帳也不行)."_s);
    return true;
}

bool TfrmPOSZI01::useBirthdayCard(double &fTotal)
{
    fTotal = 0;
    bool coupon = false;
    qryHand1.checkBrowseMode();
    const auto bookmark = qryHand1.bookmark();
    const auto restore = qScopeGuard([&] {
        if (qryHand1.bookmarkValid(bookmark))
            qryHand1.gotoBookmark(bookmark);
    });
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        CountDetailTax();
        qryHand1.checkBrowseMode();
        fTotal += qryHand1.fieldByName(u"TOTAL"_s).asFloat();
        coupon = coupon || qryHand1.fieldByName(u"MB002"_s).asString().contains(kBirthdayCoupon);
    }
    if (!dm->PosBillKind(&qryMaster).isEmpty() || !coupon)
        return true;
    const auto refuse = [this](const QString &xText) {
        ShowTitle(xText);
        ShowMessage(xText);
        throw plat::Abort();
    };
    if (fTotal < kBirthdayMinimum)
        refuse(u"使用生日券消費需大於等於2000元."_s);
    const QString date = M(u"DATE1"_s);
    if (M(u"POSMF_CREATE"_s).left(6) == date.left(6))
        refuse(u"會員新建檔時，當月不得使用生日券，需隔月方可使用生日券"_s);
    const QString lastUse = M(u"POSMF023"_s);
    if (!lastUse.isEmpty() && lastUse.left(4) == date.left(4))
        refuse(u"生日券已於 "_s + YmdToDisplay(lastUse) + u" 時使用過，今年不得再使用生日券"_s);
    return true;
}
