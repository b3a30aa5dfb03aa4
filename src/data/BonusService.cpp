// Member bonus points.
#include "data/BonusService.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QElapsedTimer>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// The columns read through here are compared as text throughout, so a date test keeps calendar
// order only while dates are stored as year, month, day in fixed-width digits.
QString bonusText(TDataSet *data, const QString &name)
{
    return data->fieldByName(name).asString();
}

// The rule's usage window for a bill date: fixed, or the validity days from the bill date.
std::pair<QString, QString> ruleWindow(TDataSet *rule, const QString &billDate)
{
    // With MS038 at Y both ends come from the rule itself, and neither the bill date nor MS008
    // plays a part.
    if (bonusText(rule, u"MS038"_s) == u"Y")
        return { bonusText(rule, u"USE_DATE1"_s), bonusText(rule, u"USE_DATE2"_s) };
    return { billDate, YmdAdd(billDate, u"D"_s, rule->fieldByName(u"MS008"_s).asInteger()) };
}

// Both ends of a fixed window belong to it. A rule whose window runs from the bill date is never
// excluded, whatever the date. Callers pass different dates on purpose: the current date decides
// whether a ledger row is in force, another one may decide whether the points count in the result.
bool fixedWindowExcludes(TDataSet *rule, const std::pair<QString, QString> &window, const QString &date)
{
    return bonusText(rule, u"MS038"_s) == u"Y" && (date < window.first || date > window.second);
}

// Both ends are inclusive. An empty MS005 sorts before every date, so such a rule is never in its
// campaign.
bool inCampaign(TDataSet *rule, const QString &date)
{
    return bonusText(rule, u"MS004"_s) <= date && date <= bonusText(rule, u"MS005"_s);
}

// Threshold gifts apply on every day, or only on the promotion's day of the month.
bool giftAppliesOn(TDataSet *rule, const QString &date)
{
    const QString oneDay = bonusText(rule, u"MS041"_s);
    // Characters 7 and 8 of the date are the day: "20240305" gives "05", so MS042 has to hold two
    // digits to match. A value of MS041 other than N or Y switches the gift off.
    return oneDay == u"N" || (oneDay == u"Y" && bonusText(rule, u"MS042"_s) == date.mid(6, 2));
}

// The points of the last tier reached by the amount; the six first tiers compare
// with sixAmount, the further ones with furtherAmount.
int tierGift(TDataSet *rule, double sixAmount, double furtherAmount)
{
    // Each reached tier overwrites the one before it, so the columns must hold rising thresholds
    // for the highest to win. With 1000, 3000 and 5000 giving 10, 40 and 80 points, an amount of
    // 3500 ends at 40.
    int gift = 0;
    for (int i = 0; i < 6; ++i) {
        // Threshold and points sit in neighbouring columns: i = 0 reads MS016 and MS017, i = 5
        // reads MS026 and MS027. A threshold of 0 marks an unused tier; without that test it would
        // be reached by every amount from 0 up.
        const double threshold = rule->fieldByName(u"MS0"_s + QString::number(16 + 2 * i)).asFloat();
        if (threshold != 0 && threshold <= sixAmount)
            gift = rule->fieldByName(u"MS0"_s + QString::number(17 + 2 * i)).asInteger();
    }
    const QString further[] = { u"GHIJKL"_s, u"MNOPQRSTUVWX"_s };
    for (const QString &letters : further) {
        // Only the first column of a group is probed, BUY_G or BUY_M. A table without it skips the
        // whole group; a table that has it must have the group's other BUY_ columns too.
        if (!rule->findField(u"BUY_"_s + letters.left(1)))
            continue;
        for (const QChar letter : letters) {
            const double threshold = rule->fieldByName(u"BUY_"_s + letter).asFloat();
            if (threshold != 0 && threshold <= furtherAmount)
                gift = rule->fieldByName(u"SEND"_s + letter).asInteger();
        }
    }
    return gift;
}

} // namespace

// The context is kept by reference, so it must outlive the service.
BonusService::BonusService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// A statement that cannot be prepared is not run, and both failures answer false. The terms follow
// the order of the markers in the SQL text, not their names, so changing one means changing the
// other.
bool BonusService::run(
    TADOQuery &query, const QString &sql, const QVariant &terms, bool xShowMessage, bool xIsReBuildSQL)
{
    return FContext.PrepareSQL(&query, sql, xIsReBuildSQL) && FContext.RunSQL(&query, terms, 0, xShowMessage);
}

// Adds up the points a bill earns under the rules in xPOSMS. With xIsUpdatePOSLD each part that is
// not 0 also becomes a ledger row, in the order of the blocks below, because every row carries the
// running balance left by the one before. Without it the same sums are made and nothing is
// written.
int BonusService::GetBonusAll(bool xIsUpdatePOSLD, bool xRetGood, TDataSet *xqryMaster, TDataSet *xPOSMS,
    const QString &xBonusLevel, const QString &xNowDate, QString &xMsg)
{
    xMsg.clear();
    const QString member = bonusText(xqryMaster, u"CNO"_s);
    if (member.isEmpty())
        return 0;
    const QString kind = FHooks.billKind(xqryMaster);
    // The sign is only stored in the row's fifth column; it does not multiply the points.
    const int billSign = kind == u"沖帳退貨" ? -1 : kind == u"退貨重開" ? 0 : 1;
    const int returnFactor = xRetGood ? -1 : 1;
    const QString store = bonusText(xqryMaster, u"STORENO"_s);
    const QString bill = bonusText(xqryMaster, u"POSNO"_s);
    const double total = xqryMaster->fieldByName(u"TOTAL"_s).asFloat();
    const QString billDate = bonusText(xqryMaster, u"DATE1"_s);
    // A filled DATE1_O marks an exchange, which decides between the two threshold gift blocks, so
    // one bill never passes through both.
    const bool exchange = !bonusText(xqryMaster, u"DATE1_O"_s).isEmpty();
    const double reference
        = xqryMaster->fieldByName(kind == u"沖帳退貨" ? u"TOTAL"_s : u"PRICE_O"_s).asFloat();
    const int redeemed = xqryMaster->fieldByName(u"BONUSDIS"_s).asInteger();
    int billBonus = xqryMaster->fieldByName(u"TA054"_s).asInteger();
    QString level = xBonusLevel;
    // The level is looked up only when the caller gives none; the other answers of the lookup are
    // dropped here.
    if (level.isEmpty()) {
        QString mf014, mf023, created, mf002;
        GetBonusLevel(member, level, mf014, mf023, created, mf002);
    }
    // The starting balance has to be read before the first row of this bill is written, since each
    // later row builds on it.
    int running = xIsUpdatePOSLD ? GetPOSLD012(member, billDate, bill) : 0;
    if (xIsUpdatePOSLD) {
        // MF013 = Y marks the member's balance as due for recomputing. UpdateLD015TOMF003 picks
        // such members when it gets neither a condition nor xIsClear, and the recomputing
        // statements set N again.
        OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
        run(update, u" UPDATE POSMF SET MF013='Y' WHERE VIPNO=:VIPNO  "_s, QVariantList { member }, false,
            false);
    }

    // The values stand in the order LD001 to LD015 that DoInsertPOSLD expects. LD011 and LD012 are
    // the balance before and after: from 100, a row of 30 points stores 100 and 130, and the next
    // row starts at 130. The last value, LD015, is the part in force now, 0 while the window
    // excludes the current date.
    auto writeRow = [&](const QString &from, const QString &until, int points, const QString &description,
                        const QString &rule, int inForce) {
        DoInsertPOSLD(QVariantList { store, bill, GetPOSLD003(member, from), from, billSign, points,
            description, store, until, u"N"_s, running, running + points, rule, member, inForce });
        running += points;
    };
    // Stops at the first rule the test accepts and leaves the cursor on it; the code after a
    // successful call reads that rule's columns. The order of the rows in xPOSMS therefore decides
    // which of several matching rules wins.
    auto each = [&](const std::function<bool()> &visit) {
        for (xPOSMS->first(); !xPOSMS->eof(); xPOSMS->next())
            if (visit())
                return true;
        return false;
    };
    auto isKind = [&](const QString &k) { return bonusText(xPOSMS, u"MS003"_s) == k; };

    int amountPoints = 0, gift = 0, exchangeGift = 0;
    try {
        // Points paid with.
        if (xIsUpdatePOSLD && redeemed != 0) {
            // The rule stays empty when no D rule is in its campaign; the redeemed points are
            // still booked.
            QString rule;
            if (each([&] { return isKind(u"D"_s) && inCampaign(xPOSMS, billDate); }))
                rule = bonusText(xPOSMS, u"MS001"_s);
            writeRow(billDate, billDate, -redeemed, u" 扣抵紅利點數 "_s, rule, -redeemed);
        }
        // Points per amount.
        if (each([&] {
                return isKind(u"A"_s) && bonusText(xPOSMS, u"MS007"_s) == u"Y"
                    && inCampaign(xPOSMS, billDate);
            })) {
            // Levels A to D read MS010 to MS013. An unknown level gives column -1 and a rate of 0,
            // which means no points.
            const int column = QStringList { u"A"_s, u"B"_s, u"C"_s, u"D"_s }.indexOf(level);
            const double perPoint
                = column < 0 ? 0 : xPOSMS->fieldByName(u"MS0"_s + QString::number(10 + column)).asFloat();
            // The rate is the amount needed for one point, and the fraction is cut towards zero:
            // 1250 at 100 gives 12, -1250 gives -12. The test for 0 keeps the division from
            // running without a rate.
            amountPoints = perPoint == 0 ? 0 : int(std::trunc(total / perPoint));
            const auto window = ruleWindow(xPOSMS, billDate);
            const bool notYet = fixedWindowExcludes(xPOSMS, window, xNowDate);
            // A row is written even when the window excludes the current date: it keeps the full
            // points in LD006 but 0 in LD015, and doSetPOSLD015 can bring them into force later.
            if (xIsUpdatePOSLD && amountPoints != 0)
                writeRow(window.first, window.second, amountPoints,
                    bonusText(xPOSMS, u"MS002"_s) + u","_s + plat::floatToStr(perPoint) + u","_s
                        + plat::floatToStr(total),
                    bonusText(xPOSMS, u"MS001"_s), notYet ? 0 : amountPoints);
            if (notYet)
                amountPoints = 0;
        }
        // Threshold gift of a bill.
        if (!exchange && each([&] {
                return isKind(u"B"_s) && giftAppliesOn(xPOSMS, billDate) && inCampaign(xPOSMS, billDate);
            })) {
            gift = tierGift(xPOSMS, total, total);
            const auto window = ruleWindow(xPOSMS, billDate);
            if (xIsUpdatePOSLD && gift != 0)
                writeRow(window.first, window.second, gift * returnFactor, bonusText(xPOSMS, u"MS002"_s),
                    bonusText(xPOSMS, u"MS001"_s),
                    fixedWindowExcludes(xPOSMS, window, xNowDate) ? 0 : gift * returnFactor);
            // The row above was judged by the current date, the result is judged by the bill date,
            // so a gift can count here while its row is not yet in force.
            if (fixedWindowExcludes(xPOSMS, window, billDate))
                gift = 0;
        }
        // Threshold gift of an exchange: the difference counted with the earlier bill.
        if (exchange) {
            // The comparison starts from the earlier bill's date and the reference amount. The
            // scan below may replace both, and the replaced values stay in use for the rules
            // scanned after that.
            QString compareDate = bonusText(xqryMaster, u"DATE1_O"_s);
            double amount = reference;
            const bool found = each([&] {
                if (!isKind(u"B"_s))
                    return false;
                if (giftAppliesOn(xPOSMS, billDate) && billDate <= bonusText(xPOSMS, u"USE_DATE2"_s)) {
                    compareDate = billDate;
                    amount = xqryMaster->fieldByName(u"TAXTOTAL"_s).asFloat();
                }
                return giftAppliesOn(xPOSMS, compareDate) && inCampaign(xPOSMS, compareDate);
            });
            if (found) {
                const bool oneDay = bonusText(xPOSMS, u"MS041"_s) == u"Y"
                    && bonusText(xPOSMS, u"MS042"_s) == billDate.mid(6, 2);
                if (oneDay) {
                    compareDate = billDate;
                    amount = total;
                }
                // The first six tiers compare with the size of the difference, and the sign is put
                // back afterwards: at -1200 a tier of 1000 worth 20 points gives -20. The further
                // tiers see the signed amount, so a negative difference reaches no positive
                // threshold there.
                exchangeGift = tierGift(xPOSMS, std::abs(amount), amount);
                if (amount < 0)
                    exchangeGift = -exchangeGift;
                const auto window = ruleWindow(xPOSMS, billDate);
                if (xIsUpdatePOSLD && exchangeGift != 0)
                    writeRow(window.first, window.second, exchangeGift,
                        bonusText(xPOSMS, u"MS002"_s)
                            + (oneDay ? u" 一日促銷當日退換貨 "_s : u" 退換貨加上這次的差價 "_s),
                        bonusText(xPOSMS, u"MS001"_s),
                        fixedWindowExcludes(xPOSMS, window, xNowDate) ? 0 : exchangeGift);
                if (fixedWindowExcludes(xPOSMS, window, compareDate))
                    exchangeGift = 0;
            }
        }
        // Bonus of the bill.
        if (each([&] {
                return isKind(u"E"_s) && bonusText(xPOSMS, u"MS014"_s) == u"Y"
                    && inCampaign(xPOSMS, billDate);
            })) {
            // The points come ready from the bill's TA054; the rule only supplies the window, the
            // description and its number.
            const auto window = ruleWindow(xPOSMS, billDate);
            if (xIsUpdatePOSLD && billBonus != 0)
                writeRow(window.first, window.second, billBonus,
                    bonusText(xPOSMS, u"MS002"_s) + u","_s + QString::number(billBonus),
                    bonusText(xPOSMS, u"MS001"_s),
                    fixedWindowExcludes(xPOSMS, window, xNowDate) ? 0 : billBonus);
            if (fixedWindowExcludes(xPOSMS, window, billDate))
                billBonus = 0;
        }
    } catch (const plat::Error &e) {
        // A failure answers 0, also for parts already worked out. Rows written before it are not
        // taken back here.
        xMsg += u"XXX 新增 POSLD 紅利異動資料 有問題: "_s + store + u'-' + bill + e.message() + u'\r';
        return 0;
    } catch (const std::exception &e) {
        xMsg += u"XXX 新增 POSLD 紅利異動資料 有問題: "_s + store + u'-' + bill + QString::fromUtf8(e.what())
            + u'\r';
        return 0;
    }
    // Redeemed points are absent from the sum; they show only as a negative ledger row.
    return amountPoints + gift + exchangeGift + billBonus;
}

int BonusService::GetBonusLevel(const QString &xCNO, QString &xBonusLevel, QString &xMF014, QString &xMF023,
    QString &xCREATE_DATE, QString &xMF002)
{
    // A is the level for an empty number, an unknown member, a failed read and an empty MF004
    // alike. xMF014 and xMF002 are not reset, so they keep the caller's values when the member row
    // brings nothing for them.
    xBonusLevel = u"A"_s;
    xMF023.clear();
    xCREATE_DATE.clear();
    if (xCNO.isEmpty())
        return 0;
    const QString sql = u" SELECT * FROM POSMF WITH (NOLOCK) WHERE VIPNO=:A   "_s;
    OwnQuery local = OwnQuery::company(FContext.Company, u"qryUty"_s);
    // Points either to the rows the hook returned or to the local query, so the reading below is
    // the same for both. The set is closed at the end but not deleted.
    TDataSet *member = nullptr;
    if (PosSet.isOnLine) {
        member = FHooks.onlineRows(sql, QVariantList { xCNO });
        if (!member)
            return 0;
    } else {
        if (!run(local, sql, QVariantList { xCNO }, false, false))
            return 0;
        member = &local;
    }
    int balance = 0;
    if (!member->isEmpty()) {
        xMF002 = member->fieldByName(u"MF002"_s).asString();
        const QString mf014 = member->fieldByName(u"MF014"_s).asString();
        if (!mf014.isEmpty())
            xMF014 = mf014;
        xBonusLevel = member->fieldByName(u"MF004"_s).asString();
        if (xBonusLevel.isEmpty())
            xBonusLevel = u"A"_s;
        xCREATE_DATE = member->fieldByName(u"CREATE_DATE"_s).asString();
        // MF023 is probed first because fieldByName expects the column to exist.
        if (member->findField(u"MF023"_s))
            xMF023 = member->fieldByName(u"MF023"_s).asString();
        balance = member->fieldByName(u"MF003"_s).asInteger();
    }
    member->close();
    return balance;
}

namespace {

// The remaining points recomputed from the counting ledger rows, for the members
// the condition xWhere (when given) selects.
QString remainingPointsSql(const QString &xWhere)
{
    // The left join keeps members without counting rows, whose balance becomes 0. ISNULL on both
    // sides is needed because a comparison with NULL is never true. Only balances that differ are
    // touched, so the row count is the number of corrections, and a member whose balance already
    // agrees keeps his MF013.
    QString sql = u" UPDATE POSMF SET MF013='N',MF003=ISNULL(LD015S,0) "_s + u'\r' + u" FROM POSMF "_s + u'\r'
        + u" LEFT JOIN ( SELECT SUM(LD015) LD015S,LD014 "_s + u'\r' + u" FROM POSLD "_s + u'\r'
        + u" WHERE  (LD010='N') "_s + u'\r' + u" GROUP BY LD014 ) AS S ON S.LD014=VIPNO "_s + u'\r'
        + u" WHERE MF005='N' AND ISNULL(MF003,0)<>ISNULL(LD015S,0) "_s;
    if (!xWhere.isEmpty())
        sql += u" AND "_s + xWhere;
    return sql;
}

} // namespace

QString BonusService::UpdatePOSMF003(const QString &xWhere)
{
    QElapsedTimer timer;
    timer.start();
    // The caller's condition is the caller's own statement text.
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    // The count stays 0 when the statement fails, and the text returned then reads like a run with
    // nothing to correct.
    qint64 count = 0;
    if (run(update, remainingPointsSql(xWhere), QVariant(), true, false))
        count = update.rowsAffected();
    // Adding the milliseconds to midnight turns them into clock text: 1500 gives 00:00:01.500.
    return QTime(0, 0).addMSecs(int(timer.elapsed())).toString(u"hh:mm:ss.zzz"_s)
        + u"  會員剩餘點數更新筆數:"_s + QString::number(count);
}

bool BonusService::UpdatePOSMF003(TADOQuery &xQuery, const QString &xVIPNO)
{
    return run(xQuery, remainingPointsSql(u" VIPNO=:VIPNO "_s), QVariantList { xVIPNO }, false, false);
}

bool BonusService::UpdatePOSMF012(const QString &xBeginDate, const QString &xEndDate)
{
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    run(update, u" UPDATE POSMF SET MF012=0 WHERE MF012<>0 "_s, QVariant(), true, false);
    // LD009 is the last day of a row's window, so MF012 receives the points whose window ends
    // within the period, both days included. Rows with an empty or NULL LD010 count here too,
    // while the balance statements accept only N.
    run(update,
        u" UPDATE POSMF SET MF012=ISNULL((SELECT SUM(LD015) FROM POSLD WHERE LD014=VIPNO AND "
        u"ISNULL(LD010,'')<>'Y' AND LD009>=:A AND LD009<=:B),0) "_s,
        QVariantList { xBeginDate, xEndDate }, true, false);
    return false;
}

// The balance becomes the running balance of the member's latest ledger row.
// With xIsClear every member concerned is recomputed (0 without ledger rows) in
// the same statement, so no balance is cleared unless it is recomputed.
QString BonusService::UpdateLD015TOMF003(const QString &xWhere, bool xIsClear)
{
    // The latest row is the highest number on the latest date, which relies on LD003 being padded
    // to a fixed width. LD012 also contains points not yet in force, so this balance can exceed
    // the LD015 sum of UpdatePOSMF003: a waiting row of 30 adds 30 here and 0 there.
    const QString latest = u"(SELECT TOP 1 LD012 FROM POSLD WHERE LD014=VIPNO AND LD010='N' "
                           u"ORDER BY LD004 DESC,LD003 DESC)"_s;
    QString sql = u" UPDATE POSMF SET MF013='N',MF003=ISNULL("_s + latest + u",0) "_s + u'\r'
        + u" WHERE ISNULL(MF003,0)<>ISNULL("_s + latest + u",0) "_s;
    // Without xIsClear, members with no counting row keep the balance they have.
    if (!xIsClear)
        sql += u" AND EXISTS (SELECT LD014 FROM POSLD WHERE LD014=VIPNO AND LD010='N') "_s;
    if (!xWhere.isEmpty())
        sql += u" AND "_s + xWhere;
    else if (!xIsClear)
        sql += u" AND MF013='Y' "_s;
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    qint64 count = 0;
    if (run(update, sql, QVariant(), true, false))
        count = update.rowsAffected();
    return u"  會員剩餘點數更新筆數:"_s + QString::number(count);
}

bool BonusService::DoInsertPOSLD(const QVariant &xInsertPOSLD)
{
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    DoInsertPOSLD(update, xInsertPOSLD);
    return true;
}

bool BonusService::DoInsertPOSLD(TADOQuery &xQuery, const QVariant &xInsertPOSLD)
{
    // Builds LD001 to LD015 and a marker for each, so the caller must pass exactly fifteen values
    // in that order. LD016 always starts at 0.
    QStringList columns, values;
    for (int i = 1; i <= 15; ++i) {
        columns.append(u"LD"_s + plat::formatZeroPad(i, 3));
        values.append(u":LD"_s + plat::formatZeroPad(i, 3));
    }
    return run(xQuery,
        u"INSERT INTO POSLD ( "_s + columns.join(u',') + u",LD016) VALUES ( "_s + values.join(u',')
            + u", 0 )"_s,
        xInsertPOSLD, false, true);
}

QString BonusService::GetPOSLD003(const QString &xLD014, const QString &xLD004)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    QString next;
    GetPOSLD003(query, xLD014, xLD004, next);
    return next;
}

bool BonusService::GetPOSLD003(
    TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, QString &xLD003)
{
    // Numbers run per member and date: no row gives 0001, a highest of 0007 gives 0008. The number
    // is not reserved, so the row must be inserted before the next one is asked for. A failed read
    // also leaves 0001, which only the false answer tells apart.
    int last = 0;
    const bool done = run(xQuery,
        u" SELECT ISNULL(MAX(LD003),'0000') AS LD003X FROM POSLD WHERE LD014=:LD014 AND LD004=:LD004  "_s,
        QVariantList { xLD014, xLD004 }, false, false);
    if (done && !xQuery.isEmpty())
        last = plat::strToIntDef(plat::trim(xQuery.fieldByName(u"LD003X"_s).asString()), 0);
    xLD003 = plat::formatZeroPad(last + 1, 4);
    return done;
}

int BonusService::GetPOSLD012(const QString &xLD014, const QString &xLD004, const QString &xLD002)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryUty"_s);
    int balance = 0;
    GetPOSLD012(query, xLD014, xLD004, xLD002, balance);
    return balance;
}

bool BonusService::GetPOSLD012(
    TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, const QString &xLD002, int &xLD012)
{
    // Set first, so that no earlier row and a failed read both leave 0; the return value tells
    // them apart.
    xLD012 = 0;
    // Rows of the same day count, but only of bills numbered below this one, so a bill's own rows
    // never enter its starting balance.
    const bool done = run(xQuery,
        u" SELECT TOP 1 ISNULL(LD012,0) AS LD012 FROM POSLD  WHERE LD010='N' AND LD004<=:LD004 AND "
        u"LD014=:LD014 "
        u"AND LD002<:POSNO ORDER BY LD004 DESC,LD003 DESC "_s,
        QVariantList { xLD004, xLD014, xLD002 }, false, false);
    if (done && !xQuery.isEmpty())
        xLD012 = xQuery.fieldByName(u"LD012"_s).asInteger();
    return done;
}

void BonusService::doSetPOSLD015(const QString &xNowDate)
{
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    try {
        // Brings into force the rows that writeRow stored with LD015 = 0, once the current date
        // lies between LD004 and LD009. A row of 50 points valid from 20240601 to 20240630 is
        // filled by a run on any day of that month. MF003 is not changed here.
        FContext.PrepareSQL(&update,
            u" UPDATE POSLD SET LD015=LD006 WHERE LD010='N' AND LD015=0 AND LD004<=:A AND LD009>=:B "_s,
            false);
        if (!FContext.RunSQL(&update, QVariantList { xNowDate, xNowDate }, 0, false))
            throw plat::Error(Glb->runSqlError);
    } catch (...) {
        // The alert file gets the cause, the user a fixed text, and the failure goes no further to
        // the caller.
        FHooks.alert(u"doSetPOSLD015"_s, plat::currentErrorText());
        FHooks.showMessage(u"XXX 請轉檔POSLD.缺LD015"_s);
    }
}
