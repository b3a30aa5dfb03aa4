/*
 * Puts a member's points, customer code and birthday-coupon rights on the bill. The methods meet
 * in the bill's master record: GetBonusLevel stores BONUSOLD, POSMF_CREATE and POSMF023,
 * RedeemPoints pays out of the first, and the birthday checks read the other two. The member must
 * therefore be loaded before points are spent or a coupon is judged. A refused coupon shows its
 * text and throws plat::Abort, which also ends the caller's work unless it catches it.
 */
#include "pos/PosMembers.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/PosBill.h"
#include "pos/PosPromotions.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// A line counts as a birthday coupon when its MB002 contains this text; both coupon checks depend
// on it.
const QString kBirthdayCoupon = u"生日券"_s;
// A birthday coupon needs a bill of at least this amount (the amount its refusal states).
constexpr double kBirthdayMinimum = 2000;

const QString kMemberSearchSql
    = u"SELECT * FROM POSMF WHERE NAME=:MA001 OR TEL_MOBILE=:MA002 OR VIPCARD=:MA006 "
      u"OR TEL_H=:TEL OR VIPNO=:VIPNO"_s;

} // namespace

TPosMembers::TPosMembers(TPosBill &xBill, TPosPromotions &xPromos) : bill(xBill), promos(xPromos) { }

QString TPosMembers::GetBonusLevel(const QString &xCNO)
{
    TDataSet &master = bill.master;
    QString level = bill.BonusLevel, customer = bill.M(u"TA058"_s), mf023, created, mf002;
    // Level and customer go in with the bill's present values; the call also fills the three empty
    // strings, which are used below.
    const int points = bill.dm->GetBonusLevel(xCNO, level, customer, mf023, created, mf002);
    bill.BonusLevel = level;
    // For RW_POS the customer code is chosen again: MC006 without a member, MC042 when mf002 is
    // filled, else MC043. A CUSLEVEL of 2 or 3 then overrides that choice.
    if (Glb->CustomID == u"RW_POS"_s) {
        customer = xCNO.isEmpty() ? bill.MC(u"MC006"_s)
            : !mf002.isEmpty()    ? bill.MC(u"MC042"_s)
                                  : bill.MC(u"MC043"_s);
        const QString cusLevel = bill.M(u"CUSLEVEL"_s);
        if (cusLevel == u"2"_s)
            customer = bill.MC(u"MC008"_s);
        else if (cusLevel == u"3"_s)
            customer = bill.MC(u"MC009"_s);
    }
    // A record already in edit or insert keeps its state, so changes under way are not disturbed.
    if (master.state() == DataSetState::Browse)
        master.edit();
    master.fieldByName(u"TA058"_s).setAsString(customer);
    master.fieldByName(u"BONUSOLD"_s).setAsInteger(points);
    master.fieldByName(u"POSMF_CREATE"_s).setAsString(created);
    master.fieldByName(u"POSMF023"_s).setAsString(mf023);
    return QString::number(points);
}

int TPosMembers::GetBonusAll(TDataSet &xPOSMS)
{
    TDataSet &master = bill.master;
    // This kind of bill keeps the points already stored on it; nothing is calculated again.
    if (bill.Kind() == u"沖帳退貨"_s)
        return master.fieldByName(u"BONUSALL"_s).asInteger();
    // Settles a line still being edited before the lines are read for the points.
    bill.lines.checkBrowseMode();
    OwnQuery query = OwnQuery::company(*bill.dm, u"Update1"_s);
    bill.dm->JustDoSQL(&query, u"DELETE POSLD WHERE LD001=:A AND LD002=:B "_s,
        QVariantList { bill.M(u"STORENO"_s), bill.M(u"POSNO"_s) }, 0, false, false);
    QString message;
    const int points = bill.dm->GetBonusAll(
        true, false, &master, &bill.lines, &xPOSMS, bill.BonusLevel, bill.M(u"DATE1"_s), message);
    if (master.state() == DataSetState::Browse)
        master.edit();
    master.fieldByName(u"BONUSALL"_s).setAsInteger(points);
    return points;
}

// Both promotion checks come first and can abort even a bill that would take no points afterwards.
// What follows turns points into an amount limited by the bill and by the member's balance.
void TPosMembers::RedeemPoints(int xPoints)
{
    TDataSet &master = bill.master;
    promos.bonus->getPOSME(
        [this](const QString &xCode) { return promos.OpenPOSME(xCode, bill.M(u"DATE1"_s)); }, bill.lines,
        bill.M(u"CNO"_s));
    if (!promos.bonus->checkBonus(
            xPoints, &master.fieldByName(u"BONUSDIS"_s), &master.fieldByName(u"TA050"_s))) {
        bill.host.ShowTitle(promos.bonus->Error);
        bill.Message(promos.bonus->Error);
        throw plat::Abort();
    }
    promos.promoG->getPOSME(bill.lines, bill.M(u"DATE1"_s));
    if (!promos.promoG->checkPromoG(0)) {
        bill.host.ShowTitle(promos.promoG->Error);
        throw plat::Abort();
    }
    // These bills keep TA050 and BONUSDIS as they stand. The zero test also protects the division
    // by BonusOneDollar below.
    const QString kind = bill.Kind();
    if (kind == u"沖帳退貨"_s || kind == u"退貨重開"_s || bill.BonusOneDollar == 0
        || bill.M(u"CNO"_s).isEmpty())
        return;
    const int owned = master.fieldByName(u"BONUSOLD"_s).asInteger();
    int points = xPoints;
    // Too many points leave the bill unchanged and return normally after the message, without an
    // abort.
    if (points != 0 && points > owned) {
        const QString text = u"錯誤! 輸入抵用點數大於 原有紅利點數."_s;
        bill.Message(text);
        bill.host.ErrorMsg(text);
        return;
    }
    if (points == 0)
        points = owned;
    // With TAXTOTAL 1000, rate 0.5, 3 points to the dollar and 200 points, the limits are 500 and
    // 66. TA050 becomes 66 and BONUSDIS 198, so the 2 points that make no whole dollar are not
    // spent.
    const double byAmount = std::trunc(master.fieldByName(u"TAXTOTAL"_s).asFloat() * bill.BonusDiscountRate);
    const double byPoints = std::trunc(points / bill.BonusOneDollar);
    const int amount = int(std::min(byAmount, byPoints));
    if (master.state() == DataSetState::Browse)
        master.edit();
    master.fieldByName(u"TA050"_s).setAsInteger(amount);
    master.fieldByName(u"BONUSDIS"_s).setAsInteger(int(std::lround(amount * bill.BonusOneDollar)));
}

bool TPosMembers::checkBirthdayCardPid()
{
    TDataSet &lines = bill.lines;
    if (!lines.fieldByName(u"MB002"_s).asString().contains(kBirthdayCoupon))
        return true;
    // Cancels the open line first so that the refused coupon does not stay on it. Because it
    // throws, the checks below need no return of their own.
    const auto refuse = [this, &lines](const QString &xText) {
        bill.host.ShowTitle(xText);
        bill.Message(xText);
        if (lines.state() == DataSetState::Insert || lines.state() == DataSetState::Edit)
            lines.cancel();
        throw plat::Abort();
    };
    const QString member = bill.M(u"CNO"_s);
    if (member.isEmpty())
        refuse(u"使用生日卡需先輸入會員代號."_s);
    // Compares the first two characters of MONTH1 with the month of today's date, not of the bill
    // date: "20240315" gives "03".
    const QString today = NowYMD();
    const QString month = bill.M(u"MONTH1"_s).left(2);
    if (month != today.mid(4, 2))
        refuse(u"生日是"_s + month + u"月.現在不能用."_s);
    QVariant out;
    bill.dm->GetCheckData(&lines.fieldByName(u"BARCODE"_s), u"POSTB"_s, u"V01"_s,
        QVariantList { bill.M(u"STORENO"_s), member, today.left(6) }, bill.is3Tier, out);
    // Position 0 is a count and position 1 the bill that used the coupon; an empty answer reads as
    // 0 and passes. Bills with RET_GOOD or RET_NEW set to Y are exempt.
    const QVariantList used = out.toList();
    const QString retGood = bill.M(u"RET_GOOD"_s), retNew = bill.M(u"RET_NEW"_s);
    if (used.value(0).toInt() > 0 && retGood != u"Y"_s && retNew != u"Y"_s)
        refuse(u"本月已在本店使用生日券消費過.收銀單號:"_s + used.value(1).toString());
    // The first six characters are year and month, so 20240305 and 20240328 count as the same
    // month.
    if (retGood == u"N"_s && retNew == u"Y"_s && !bill.M(u"POSNO_O"_s).isEmpty()
        && bill.M(u"POSMF_CREATE"_s).left(6) == bill.M(u"DATE1"_s).left(6))
        refuse(u"當月建檔的會員當月不能使用生日券(收付帳也不行)."_s);
    return true;
}

// Walks all lines first, so fTotal is filled even when no coupon is found or the bill has a kind;
// the coupon rules apply after that.
bool TPosMembers::useBirthdayCard(double &fTotal)
{
    TDataSet &lines = bill.lines;
    fTotal = 0;
    bool coupon = false;
    lines.checkBrowseMode();
    const auto bookmark = lines.bookmark();
    // Puts the cursor back on an abort too, provided the bookmark is still valid.
    const auto restore = qScopeGuard([&] {
        if (lines.bookmarkValid(bookmark))
            lines.gotoBookmark(bookmark);
    });
    for (lines.first(); !lines.eof(); lines.next()) {
        // The host's step runs before TOTAL is read, and an edit it leaves open is settled first.
        bill.host.CountDetailTax();
        lines.checkBrowseMode();
        fTotal += lines.fieldByName(u"TOTAL"_s).asFloat();
        coupon = coupon || lines.fieldByName(u"MB002"_s).asString().contains(kBirthdayCoupon);
    }
    if (!bill.Kind().isEmpty() || !coupon)
        return true;
    const auto refuse = [this](const QString &xText) {
        bill.host.ShowTitle(xText);
        bill.Message(xText);
        throw plat::Abort();
    };
    // Exactly 2000 passes.
    if (fTotal < kBirthdayMinimum)
        refuse(u"使用生日券消費需大於等於2000元."_s);
    const QString date = bill.M(u"DATE1"_s);
    if (bill.M(u"POSMF_CREATE"_s).left(6) == date.left(6))
        refuse(u"會員新建檔時，當月不得使用生日券，需隔月方可使用生日券"_s);
    // One use per calendar year: a last use on 20240110 blocks a bill of 20241205, but not one of
    // 20250102.
    const QString lastUse = bill.M(u"POSMF023"_s);
    if (!lastUse.isEmpty() && lastUse.left(4) == date.left(4))
        refuse(u"生日券已於 "_s + YmdToDisplay(lastUse) + u" 時使用過，今年不得再使用生日券"_s);
    return true;
}

int TPosMembers::Search(const QString &xText)
{
    // The one text is bound to all five parameters and must equal a column in full; a query that
    // did not open counts as 0.
    bill.Open(Custom, kMemberSearchSql, QVariantList { xText, xText, xText, xText, xText });
    return Custom.active() ? Custom.recordCount() : 0;
}

// One INSERT text serves both the application server and the company database, so its values stand
// in it as literals instead of parameters.
QString TPosMembers::QuickAdd(const QString &xMobile)
{
    TdmBase &dm = *bill.dm;
    const QString vipNo = dm.DoGetVIPNO();
    if (vipNo.isEmpty()) {
        bill.Message(u"XXX 產生會員代號失敗!請重試."_s);
        return QString();
    }
    // every value is a literal with its quotes doubled
    const QString q = QuotedStr(xMobile);
    const QString sql = u"INSERT INTO POSMF ( CREATOR,CREATE_DATE,FLAG,ADDRESS,AREANO,BIRTHDAY,CONAME,EMAIL,"
                        u"KIND,MERRY,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF011,MF012,"
                        u"MF013,MMDD,NAME,STORENO,TEL_H,TEL_MOBILE,TEL_O,TYPEID,VIPCARD,VIPNO,ZIP) VALUES ("_s
        + QuotedStr(dm.FUserID) + u","_s + QuotedStr(NowYMD()) + u",1,'',"_s + QuotedStr(PosSet.AreaNO)
        + u",'','','','1','N','',0,'A','N','',0,0,0,0,0,0,'N','',"_s + q + u","_s + QuotedStr(PosSet.StoreNO)
        + u",'',"_s + q + u",'',"_s + QuotedStr(PosSet.isDirectMarket ? u"1"_s : u"3"_s) + u",'',"_s
        + QuotedStr(vipNo) + u",'')"_s;
    Glb->ApServiceDataStr += u"TransactionSQL,SQL="_s + sql;
    dm.DoApService(u"TransactionSQL"_s, QVariantList { sql }, Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
    // the company database gets the member only when the server has not written it there
    OwnQuery query = OwnQuery::company(dm, u"Query5"_s);
    // The INSERT runs here only after a count that succeeded and found 0. If the count itself
    // fails nothing is added, since a blind insert could store the member twice.
    if (dm.JustDoSQL(&query, u"SELECT COUNT(*) AS N FROM POSMF WHERE VIPNO=:VIPNO"_s, QVariantList { vipNo },
            0, false, bill.rebuildSql)
        && query.fieldByName(u"N"_s).asInteger() == 0)
        dm.JustDoSQL(&query, sql, QVariantList(), 0, true, false);
    return vipNo;
}
