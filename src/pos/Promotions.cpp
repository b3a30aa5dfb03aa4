/*
 * Works out what the promotions of a day are worth on a cashier's bill. Each holder reads its rows
 * from POSME through the data module, keeps what it needs in fields, and later walks the bill's
 * lines to sum quantities and amounts into a discount, a gift count or a coupon count. The date or
 * kind has to be loaded first, because the calculating methods work on what the load left behind.
 * The walks move the cursor of the data set they are given and do not put it back. Missing
 * optional columns read as empty text or 0, and bill amounts are rounded line by line before they
 * are added.
 */
#include "pos/Promotions.h"

#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The suffixes of the tier columns: index 0 is MEONY_BUYA with MEONY_SENDA, index 9 is MEONY_BUYJ
// with MEONY_SENDJ. Their order decides which tier counts as the later one.
const char kLetters[] = "ABCDEFGHIJ";

} // namespace

// The loop runs on after a hit, so position decides and not the size of the threshold. With
// thresholds 100, 200 and amounts 10, 25, an x of 250 gives 25 and 150 gives 10; were the
// thresholds stored as 200, 100, the same 250 would give the second amount again, now that of
// threshold 100.
double tierAmount(const std::array<double, 10> &xBuy, const std::array<double, 10> &xSend, double x)
{
    double result = 0;
    // A threshold of 0 stands for an unused tier. Without that test the empty tiers at the end
    // would match any x from 0 up and replace the real amount with theirs.
    for (size_t i = 0; i < xBuy.size(); ++i)
        if (xBuy[i] != 0 && xBuy[i] <= x)
            result = xSend[i];
    return result;
}

// Reads the tiers straight from the row, without building a TPOSMEObj, and keeps the fraction that
// getStardDiscount would cut off.
double rowTierAmount(TDataSet *xRow, double x)
{
    if (!xRow || !xRow->active() || xRow->isEmpty())
        return 0;
    std::array<double, 10> buy {}, send {};
    for (int i = 0; i < 10; ++i) {
        TField *b = xRow->findField(u"MEONY_BUY"_s + QChar::fromLatin1(kLetters[i]));
        TField *s = xRow->findField(u"MEONY_SEND"_s + QChar::fromLatin1(kLetters[i]));
        // A tier counts only with both of its columns; otherwise its threshold stays 0 and
        // tierAmount passes over it.
        if (b && s) {
            buy[i] = b->asFloat();
            send[i] = s->asFloat();
        }
    }
    return tierAmount(buy, send, x);
}

// Amounts left in MEONY_SEND have no effect after this, since tierAmount ignores a tier whose
// threshold is 0.
void TPOSMEObj::clear()
{
    MEONY_BUY.fill(0);
    discount = 0;
}

void TPOSMEObj::clearTmp()
{
    tmpQtyA = tmpQtyB = tmpQty = tmpTotalA = tmpTotalB = avgPriceA = avgPriceB = tmpDiscount = 0;
}

// Fills the fields that assign and assignBase have in common. MERCHTYPE is left to them, because
// one takes it from the bill line and the other from the promotion row.
void TPOSMEObj::readRow(TDataSet &ds)
{
    const auto s = [&ds](const QString &xName) {
        TField *field = ds.findField(xName);
        return field ? field->asString() : QString();
    };
    // A column the select did not deliver becomes 0 instead of an error, so selects with different
    // column lists can feed the same object.
    const auto n = [&ds](const QString &xName) {
        TField *field = ds.findField(xName);
        return field ? field->asFloat() : 0.0;
    };
    MERCHNAME = s(u"MERCHNAME"_s);
    KIND = s(u"KIND"_s);
    for (int i = 0; i < 10; ++i) {
        MEONY_BUY[i] = n(u"MEONY_BUY"_s + QChar::fromLatin1(kLetters[i]));
        MEONY_SEND[i] = n(u"MEONY_SEND"_s + QChar::fromLatin1(kLetters[i]));
    }
    QTY_MONEY = n(u"QTY_MONEY"_s);
    INVMB001 = s(u"MB001"_s);
    MB002 = s(u"MB002"_s);
    MB080 = s(u"MB080"_s);
    H_DISCOUNT = n(u"H_DISCOUNT"_s);
    discount = n(u"DISCOUNT"_s);
    ME108 = s(u"ME108"_s);
    ME114 = s(u"ME114"_s);
    ME116 = n(u"ME116"_s);
}

// Two data sets are read here: code, quantity and amount come from the bill line in Hand, the
// terms of the promotion from ds. Both must stand on the wanted row.
bool TPOSMEObj::assign(TDataSet &ds, TDataSet &Hand)
{
    MERCHTYPE = Hand.fieldByName(u"MERCHTYPE"_s).asString();
    // This is the base class's QTY. TPromoL declares an int QTY of its own, which this assignment
    // does not touch.
    QTY = Hand.fieldByName(u"QTY"_s).asFloat();
    TOTAL = Hand.fieldByName(u"TOTAL"_s).asFloat();
    MERCHTYPEI = Hand.fieldByName(u"MERCHTYPEI"_s).asString();
    readRow(ds);
    return true;
}

// CANMERGE and QTY_BUY are looked up leniently; without the column nothing merges in kind K and
// kind F has no minimum.
bool TPOSMEObj::assignBase(TDataSet &ds)
{
    MERCHTYPE = ds.fieldByName(u"MERCHTYPE"_s).asString();
    readRow(ds);
    TField *merge = ds.findField(u"CANMERGE"_s);
    CANMERGE = merge ? merge->asString() : QString();
    TField *buy = ds.findField(u"QTY_BUY"_s);
    QTY_BUY = buy ? buy->asFloat() : 0;
    return true;
}

// The fraction is dropped, not rounded: a tier amount of 49.9 gives 49.
int TPOSMEObj::getStardDiscount(double xPrice)
{
    return int(std::trunc(tierAmount(MEONY_BUY, MEONY_SEND, xPrice)));
}

int TPOSMEObj::getQtyDiscount(int xQty)
{
    return int(std::trunc(tierAmount(MEONY_BUY, MEONY_SEND, xQty)));
}

void TPromoList::clear()
{
    for (const auto &item : itemList)
        item->clearTmp();
}

void TPromoList::getPOSME(const QString &xDate, const QString &xKind, bool mustEnabled)
{
    QString sql
        = u"SELECT A.*,MB002,MB080,MB097,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"A.MB001=B.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1'  WHERE KIND=:KIND AND "
          u"DATE1<=:DATEA AND DATE2>=:DATE2  "_s;
    // The values follow the order of the placeholders in the statement: kind, then the date twice
    // for the two ends of the inclusive range. The enable flag is appended last because its
    // condition is.
    QVariantList terms { xKind, xDate, xDate };
    if (mustEnabled) {
        sql += u" AND ENABLE=:EN "_s;
        terms << u"Y"_s;
    }
    OwnQuery query = OwnQuery::company(*m_dm, u"Query1"_s);
    if (!m_dm->JustDoSQL(&query, sql, terms, 0, false, false))
        return;
    // Rows are gathered in a separate list and swapped in at the end, so a failed or empty read
    // cannot leave itemList half filled or out of step with listLength.
    QList<std::shared_ptr<TPOSMEObj>> items;
    for (query.first(); !query.eof(); query.next()) {
        auto item = std::make_shared<TPOSMEObj>();
        item->clear();
        item->assignBase(query);
        items << item;
    }
    query.close();
    if (items.isEmpty())
        return;
    itemList = items;
    listLength = int(items.size());
}

double RoundEven(double xValue)
{
    return std::nearbyint(xValue);
}

namespace {

// Trimmed so that codes padded with blanks in the database still compare equal. Callers trim the
// other side of the comparison themselves.
QString text(TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asString().trimmed() : QString();
}

double number(TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asFloat() : 0;
}

// Sums the rounded quantities and amounts of the lines whose discount code is xCode.
void sumDiscountLines(TDataSet &ds, const QString &xCode, double &xQty, double &xTotal)
{
    xQty = 0;
    xTotal = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (text(ds, u"MERCHTYPEI"_s) == xCode) {
            // Rounding happens per line, before adding: two lines of 10.5 sum to 20, not 21.
            xQty += RoundEven(number(ds, u"QTY"_s));
            xTotal += RoundEven(number(ds, u"TOTAL"_s));
        }
}

// Only sets the mark. Lines of a promotion that yields no discount keep whatever TB200 they had.
void markDiscountLines(TDataSet &ds, const QString &xCode)
{
    for (ds.first(); !ds.eof(); ds.next())
        if (text(ds, u"MERCHTYPEI"_s) == xCode) {
            ds.edit();
            ds.fieldByName(u"TB200"_s).setAsString(u"Y"_s);
            ds.post();
        }
}

} // namespace

// Example: 3 pieces marked A for 300 and 2 marked B for 160 make 2 pairs and one spare A at an
// average of 100. With H_DISCOUNT 0.9 the spare piece earns 10; if the tier for 2 pieces is worth
// 50, tmpDiscount becomes 60. Lines marked neither A nor B are left out.
bool TPromoK::TOTAL(TDataSet &qryHand1)
{
    for (const auto &p : itemList) {
        p->clearTmp();
        const QString code = p->MERCHTYPE.trimmed();
        for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
            // A line belongs through its own code, or through MERCHTYPEM when the promotion allows
            // merging. The same line can therefore count for more than one promotion in the list.
            const bool belongs = text(qryHand1, u"MERCHTYPE"_s) == code
                || (p->CANMERGE.trimmed() == u"Y"_s && text(qryHand1, u"MERCHTYPEM"_s) == code);
            if (!belongs)
                continue;
            const QString mark = text(qryHand1, u"TB208"_s);
            if (mark == u"A"_s) {
                p->tmpQtyA += RoundEven(number(qryHand1, u"QTY"_s));
                p->tmpTotalA += RoundEven(number(qryHand1, u"TOTAL"_s));
            } else if (mark == u"B"_s) {
                p->tmpQtyB += RoundEven(number(qryHand1, u"QTY"_s));
                p->tmpTotalB += RoundEven(number(qryHand1, u"TOTAL"_s));
            }
        }
        // The averages price the unpaired pieces below; a side without pieces gets 0 instead of a
        // division by zero.
        p->avgPriceA = p->tmpQtyA != 0 ? p->tmpTotalA / p->tmpQtyA : 0;
        p->avgPriceB = p->tmpQtyB != 0 ? p->tmpTotalB / p->tmpQtyB : 0;
        p->tmpQty = qMin(p->tmpQtyA, p->tmpQtyB);
        double rest = 0;
        if (p->tmpQtyA > p->tmpQtyB)
            rest = RoundEven((p->tmpQtyA - p->tmpQtyB) * p->avgPriceA * (1 - p->H_DISCOUNT));
        else if (p->tmpQtyA < p->tmpQtyB)
            rest = RoundEven((p->tmpQtyB - p->tmpQtyA) * p->avgPriceB * (1 - p->H_DISCOUNT));
        // The tier amount is for the whole number of pairs, not per pair, and is added to the rest
        // that was already rounded.
        p->tmpDiscount = rest + p->getQtyDiscount(int(p->tmpQty));
    }
    return true;
}

// Stops at the first promotion that falls short. Those before it in the list have their discount
// and marks by then, those after it still hold old values, so the results are usable only after
// true.
bool TPromoF::TOTAL(TDataSet &qryHand1, const std::function<void(const QString &)> &xMessage)
{
    for (const auto &p : itemList) {
        p->clearTmp();
        const QString code = p->MERCHTYPE.trimmed();
        sumDiscountLines(qryHand1, code, p->QTY, p->TOTAL);
        // A quantity of 0 means the promotion is not on the bill and passes; the minimum applies
        // once at least one piece carries the code.
        if (p->QTY > 0 && p->QTY < p->QTY_BUY) {
            if (xMessage)
                xMessage(p->MERCHNAME + u" 至少要買"_s + plat::floatToStr(p->QTY_BUY) + u"件!"_s);
            return false;
        }
        // The field holds the share still to be paid: 0.8 on a total of 500 gives a discount of
        // 100.
        p->tmpDiscount = RoundEven((1 - p->discount) * p->TOTAL);
        if (p->tmpDiscount != 0)
            markDiscountLines(qryHand1, code);
    }
    return true;
}

// Nothing can refuse here, so the result is true even for an empty list. The outcome is left in
// QTY, TOTAL and tmpDiscount of each promotion.
bool TPromoI::TOTAL(TDataSet &qryHand1)
{
    for (const auto &p : itemList) {
        p->clearTmp();
        const QString code = p->MERCHTYPE.trimmed();
        sumDiscountLines(qryHand1, code, p->QTY, p->TOTAL);
        p->tmpDiscount = RoundEven((1 - p->discount) * p->TOTAL);
        if (p->tmpDiscount != 0)
            markDiscountLines(qryHand1, code);
    }
    return true;
}

// checkDate starts with this, which also wipes noPromoG and discountQty; getPOSME and
// calcDiscountQty have to run after it, not before.
void TPromoG::clear()
{
    MERCHTYPE.clear();
    Date.clear();
    title.clear();
    QTY = 0;
    isGive = isDiscount = false;
    DiscountRate = QTY_MONEY = 0;
    discountQty = 0;
    INVMB001.clear();
    MB002.clear();
    MB013.clear();
    MB080.clear();
    POSNO.clear();
    noPromoG.clear();
    noPromoGName.clear();
    Error.clear();
}

// MERCHTYPE and INVMB001 must already be filled from the promotion row, as they select the coupon
// lines. The bill xPosNoO is left out of the sum.
bool TPromoG::countCoupons(const QString &xMember, const QString &xPosNoO, QString &xError)
{
    // Set before the call, so a failure leaves the member with no coupons instead of an earlier
    // count.
    QTY = 0;
    const QString sql
        = u" select SUM(QTY) AS QTYS  from POSTB WITH (NOLOCK)  INNER JOIN POSTA ON "
          u"POSTA.STORENO=POSTB.STORENO AND POSTA.POSNO=POSTB.POSNO  WHERE POSTA.CANCEL='N' AND "
          u"POSTA.CNO="_s
        + QuotedStr(xMember) + u" AND POSTB.MERCHTYPE="_s + QuotedStr(MERCHTYPE) + u" AND POSTA.POSNO<>"_s
        + QuotedStr(xPosNoO) + u" AND POSTB.INVMB001="_s + QuotedStr(INVMB001);
    try {
        const QVariant reply = m_dm->DoApService(u"SimpleSQL"_s,
            QVariantList { sql, u"QTYS"_s, Glb->ApDBName }, Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
        // Takes the first column of the first row. A list that is too short yields an empty value,
        // which converts to 0 coupons.
        const QVariant first = reply.toList().value(0).toList().value(0);
        QTY = int(first.toDouble());
        return true;
    } catch (const std::exception &e) {
        xError = u"取公司資料,回饋券(促銷G)張數失敗."_s + plat::errorText(e);
        return false;
    }
}

// Example: 1050 at a rate of 0.3 with a step of 100 is 3.15 and allows 3 coupons; a member holding
// 2 gets 2. A step of 0 allows none.
int TPromoG::calcDiscountQty(double mPrice)
{
    discountQty = QTY_MONEY != 0 ? int(std::trunc(mPrice * DiscountRate / QTY_MONEY)) : 0;
    if (discountQty > QTY)
        discountQty = QTY;
    return discountQty;
}

// An excluding promotion matters only when coupons are really used, either the count from
// calcDiscountQty or the caller's xQty. It needs getPOSME to have run on the current lines; Error
// is not emptied on true.
bool TPromoG::checkPromoG(int xQty)
{
    if (noPromoG.isEmpty() || (discountQty < 1 && xQty < 1))
        return true;
    Error = noPromoGName + u" 不能同時使用回饋金"_s;
    return false;
}

int TPromoG::giveQty(double xTotal) const
{
    // The strict limit bites only at the first step: with a step of 1000, a total of 1000 earns 0,
    // 1001 earns 1 and 2000 earns 2.
    if (!isGive || QTY_MONEY <= 0 || xTotal <= QTY_MONEY)
        return 0;
    return int(std::trunc(xTotal / QTY_MONEY));
}

// The base part zeroes just the thresholds and the rate, so the item and codes are emptied here.
// Without INVMB001, setDiscountPrice writes nothing. ME108, ME114, ME116 and DiscountRate keep
// their values.
void TPromoL::clear()
{
    TPOSMEObj::clear();
    INVMB001.clear();
    MB002.clear();
    MERCHTYPE.clear();
    MERCHNAME.clear();
    QTY = 0;
    disPrice = 0;
}

double TPromoL::sumTotal(TDataSet &xLines)
{
    double base = 0;
    const QString item = INVMB001.trimmed();
    for (xLines.first(); !xLines.eof(); xLines.next()) {
        // The coupon's own line carries the discount as its price. Counting it would lower the
        // base, and a second calculation would give a different discount.
        if (!item.isEmpty() && text(xLines, u"INVMB001"_s) == item)
            continue;
        if (text(xLines, u"MB002"_s).contains(u"生日券"_s) && ME114.trimmed() != u"1"_s)
            continue;
        base += RoundEven(number(xLines, u"TOTAL"_s));
    }
    return base;
}

// Sets the int QTY of this class, the gift pieces, not the quantity inherited from TPOSMEObj.
void TPromoL::BillTotalCheck(double xBase)
{
    QTY = getStardDiscount(xBase);
}

void TPromoL::BillTotalDiscount(double xBase, const Message &xMessage)
{
    if (xBase >= ME116) {
        // DiscountRate is the share still paid: a base of 1000 at 0.9 gives -100. A base equal to
        // ME116 already qualifies.
        disPrice = -int(RoundEven(xBase * (1 - DiscountRate)));
        return;
    }
    disPrice = 0;
    if (xMessage)
        xMessage(MB002 + u"未達打折標準:"_s + plat::floatToStr(ME116) + u"元"_s);
}

// Does nothing for the gift variant or an emptied holder.
void TPromoL::setDiscountPrice(int xPrice, TDataSet &xLines, const Message &xMessage)
{
    if (INVMB001.trimmed().isEmpty() || ME114.trimmed() != u"3"_s)
        return;
    // Stored before the line is looked for, so the value stays in disPrice, where finalCheckError
    // reads it, even when the item is not on the bill.
    disPrice = xPrice;
    if (!xLines.locate(u"INVMB001"_s, INVMB001)) {
        if (xMessage)
            xMessage(u"嚴重錯誤.找不到打折品號."_s);
        return;
    }
    xLines.edit();
    xLines.fieldByName(u"PRICE"_s).setAsFloat(disPrice);
    xLines.post();
}

// The cursor stays on the line found. The item can serve as xprono for getPOSME.
QString TPromoL::checkDiscountProno(TDataSet &xLines)
{
    for (xLines.first(); !xLines.eof(); xLines.next())
        if (!text(xLines, u"TB209"_s).isEmpty())
            return text(xLines, u"INVMB001"_s);
    return QString();
}

// Here true means refusal, the reverse of the TOTAL methods.
bool TPromoL::finalCheckError(double xTA050, TDataSet &xLines, const Message &xMessage)
{
    int coupons = 0;
    // Counts lines, not pieces: one coupon line with a quantity of 2 is still one.
    for (xLines.first(); !xLines.eof(); xLines.next())
        if (!text(xLines, u"TB209"_s).isEmpty())
            ++coupons;
    if (coupons >= 2) {
        if (xMessage)
            xMessage(MB002 + u" 不能同時使用兩張打折券"_s);
        return true;
    }
    // an applied discount is stored negative
    if (xTA050 > 0 && disPrice < 0 && ME108.trimmed() == u"Y"_s) {
        if (xMessage)
            xMessage(MB002 + u" 不能使用紅利折抵"_s);
        return true;
    }
    return false;
}

namespace {

// Left joins keep a promotion whose item or category is not found. The text ends in blanks so that
// a WHERE can follow directly.
const QString kPromoSelect
    = u"SELECT A.*,MB002,MB080,MB097,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
      u"A.MB001=B.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1'  "_s;

int rowCount(TADOQuery &xQuery)
{
    int count = 0;
    for (xQuery.first(); !xQuery.eof(); xQuery.next())
        ++count;
    // Back to the first row, so the caller can read the fields right after counting.
    xQuery.first();
    return count;
}

} // namespace

bool TPromoL::getPOSME(
    const QString &xDate, const QString &xKind, const QString &xprono, bool mustEnabled, TDataSet &xLines)
{
    QString sql = kPromoSelect;
    QVariantList terms;
    if (!xprono.isEmpty()) {
        // With a coupon item the kind and the enable flag are fixed in the statement; xKind and
        // mustEnabled have no effect on this branch.
        sql += u"WHERE ME114='3' AND KIND='L' AND ENABLE = 'Y' AND DATE1<=:DATEA AND DATE2>=:DATE2 AND "
               u"A.MB001=:PRONO  "_s;
        terms << xDate << xDate << xprono;
    } else {
        sql += u"WHERE KIND=:KIND AND DATE1<=:DATEA AND DATE2>=:DATE2  "_s;
        terms << xKind << xDate << xDate;
        if (mustEnabled) {
            sql += u" AND ENABLE=:EN "_s;
            terms << u"Y"_s;
        }
    }
    // Emptied before the read, so after a failure or no match ME114 is blank and setDiscountPrice
    // declines to write.
    MERCHTYPE.clear();
    ME114.clear();
    OwnQuery query = OwnQuery::company(*m_dm, u"Query1"_s);
    if (!m_dm->JustDoSQL(&query, sql, terms, 0, false, false))
        return false;
    // Exactly one row is required; two matching promotions count as none, since nothing here could
    // choose between them.
    bool found = rowCount(query) == 1;
    if (found && xprono.isEmpty())
        found = query.fieldByName(u"ME114"_s).asString().trimmed() == u"1"_s;
    if (found) {
        // Read on its own because assign puts the same column into the inherited discount, while
        // BillTotalDiscount works with DiscountRate.
        DiscountRate = query.fieldByName(u"DISCOUNT"_s).asFloat();
        assign(query, xLines);
        // Must follow assign, which sets MERCHTYPE from the bill line; this puts the promotion's
        // own code in its place.
        MERCHTYPE = query.fieldByName(u"MERCHTYPE"_s).asString();
        ME114 = query.fieldByName(u"ME114"_s).asString();
    }
    query.close();
    return found;
}

// Tries an earning promotion first and looks for a redeeming one only when there is none, so
// isGive and isDiscount are not both set by one call.
void TPromoG::checkDate(QString xDate, const QString &xVIPNO, const QString &xArea, const QString &xPOSNO_O,
    const Message &xMessage)
{
    clear();
    Date = xDate;
    const QString select
        = u"SELECT A.*,MB002,MB080,MB013,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"B.MB001=A.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1'  LEFT JOIN POSMR AS POSMR "
          u"ON "
          u"POSMR.MERCHTYPE=A.MERCHTYPE "_s;
    // A promotion limited by area needs a POSMR row for the terminal's area; an unlimited one
    // passes with any area.
    const QString area = u" AND ALLUSE='Y'  AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002))"_s;
    const auto take = [this](TADOQuery &xRow) {
        MERCHTYPE = xRow.fieldByName(u"MERCHTYPE"_s).asString();
        title = xRow.fieldByName(u"MERCHNAME"_s).asString();
        // The coupon step is kept as a whole number, so a stored 100.5 counts as 100 in
        // calcDiscountQty and giveQty.
        QTY_MONEY = std::trunc(xRow.fieldByName(u"QTY_MONEY"_s).asFloat());
        INVMB001 = xRow.fieldByName(u"MB001"_s).asString();
        MB080 = xRow.fieldByName(u"MB080"_s).asString();
        MB002 = xRow.fieldByName(u"MB002"_s).asString();
        MB013 = xRow.fieldByName(u"MB013"_s).asString();
        DiscountRate = xRow.fieldByName(u"DISCOUNT"_s).asFloat();
    };
    OwnQuery query = OwnQuery::company(*m_dm, u"Query2"_s);
    // ME111 is compared with characters seven and eight of xDate, the day of the month in a date
    // written like 20240315, here 15. When several promotions match, the one that starts earliest
    // is taken.
    if (!m_dm->JustDoSQL(&query,
            select + u"WHERE KIND=:KIND AND ENABLE='Y' AND :DATE1 BETWEEN DATE1 AND DATE2"_s + area
                + u" AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY DATE1 "_s,
            QVariantList { u"G"_s, xDate, xArea, xDate.mid(6, 2) }, 0, false, false))
        return;
    query.first();
    if (!query.eof()) {
        take(query);
        isGive = query.fieldByName(u"DATE1"_s).asString() <= xDate
            && xDate <= query.fieldByName(u"DATE2"_s).asString();
        query.close();
        return;
    }
    query.close();
    // The redemption window ME102 to ME103 is separate from the earning period, so coupons can be
    // redeemed after earning has ended.
    if (!m_dm->JustDoSQL(&query,
            select + u"WHERE KIND=:KIND AND ENABLE='Y' AND :DATE1 BETWEEN ME102 AND ME103"_s + area,
            QVariantList { u"G"_s, xDate, xArea }, 0, false, false))
        return;
    query.first();
    const bool inWindow = !query.eof() && query.fieldByName(u"ME102"_s).asString() <= xDate
        && xDate <= query.fieldByName(u"ME103"_s).asString();
    if (inWindow) {
        isDiscount = true;
        // Has to come before the close, which ends access to the row, and before countCoupons,
        // which needs the code and item it fills.
        take(query);
    }
    query.close();
    if (!inWindow)
        return;
    QString error;
    if (!countCoupons(xVIPNO, xPOSNO_O, error)) {
        // isDiscount stays true, but a QTY of 0 caps what calcDiscountQty allows at 0.
        QTY = 0;
        if (xMessage)
            xMessage(error);
    }
}

void TPromoG::getPOSME(TDataSet &xLines, const QString &xDate)
{
    // Emptied on every run, so a promotion whose lines have left the bill no longer blocks
    // coupons.
    noPromoG.clear();
    noPromoGName.clear();
    const QString sql
        = u"SELECT A.*,MB002,MB080,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"B.MB001=A.MB001  "
          u"LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1'  WHERE A.MERCHTYPE=:MERCHTYPE AND "
          u"ENABLE='Y'  "
          u"AND (:DATE1 BETWEEN A.DATE1 AND A.DATE2) AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAY1 )))"_s;
    OwnQuery query = OwnQuery::company(*m_dm, u"Query2"_s);
    for (xLines.first(); !xLines.eof(); xLines.next()) {
        QString code;
        // Only the first code that is not empty is looked up. A line with both MERCHTYPE and
        // BOUDLENO is judged by MERCHTYPE alone.
        for (const QString &name : { u"MERCHTYPE"_s, u"MERCHTYPEI"_s, u"MERCHTYPEM"_s, u"BOUDLENO"_s }) {
            code = text(xLines, name);
            if (!code.isEmpty())
                break;
        }
        if (code.isEmpty())
            continue;
        // A failed lookup skips this line and goes on with the next, leaving an exclusion found
        // earlier in force.
        if (!m_dm->JustDoSQL(&query, sql, QVariantList { code, xDate, xDate.mid(6, 2) }, 0, false, false))
            continue;
        query.first();
        if (!query.eof() && query.fieldByName(u"ME109"_s).asString().trimmed() == u"Y"_s) {
            noPromoG = query.fieldByName(u"MERCHTYPE"_s).asString();
            noPromoGName = query.fieldByName(u"MERCHNAME"_s).asString();
        }
        query.close();
    }
}

// An empty INVMB001 means no voucher: deleteItem and geneBonus then return without touching the
// bill.
void TPromoZxq::clear()
{
    noPromo.clear();
    noPromoName.clear();
    INVMB001.clear();
    MB002.clear();
    DiscountRate = 0;
}

void TPromoZxq::Create(const QString &xDate, TADOQuery &xQuery, const QString &xCNO)
{
    clear();
    if (!m_dm->JustDoSQL(&xQuery,
            u"SELECT POSME.*,MB002 FROM POSME LEFT JOIN INVMB ON INVMB.MB001=POSME.MB001 WHERE KIND='H' AND  "
            u"ENABLE='N' AND :DATE1 BETWEEN DATE1 AND DATE2  AND MERCHNAME LIKE '振興券%'  "_s,
            QVariantList { xDate }, 0, false, false))
        return;
    // Only a single match is used. With ME112 "Y" the promotion also needs a member number;
    // otherwise the holder stays cleared.
    if (rowCount(xQuery) == 1
        && (xQuery.fieldByName(u"ME112"_s).asString().trimmed() != u"Y"_s || !xCNO.isEmpty())) {
        noPromo = xQuery.fieldByName(u"MERCHTYPE"_s).asString();
        noPromoName = xQuery.fieldByName(u"MERCHNAME"_s).asString();
        INVMB001 = xQuery.fieldByName(u"MB001"_s).asString();
        DiscountRate = xQuery.fieldByName(u"H_DISCOUNT"_s).asFloat();
        MB002 = xQuery.fieldByName(u"MB002"_s).asString();
    }
    xQuery.close();
}

// DiscountRate is the share taken off here, not the share paid as in TPromoL: 1000 at 0.2 gives
// 200.
int TPromoZxq::calcDiscount(double mPrice) const
{
    return int(RoundEven(mPrice * DiscountRate));
}

void TPromoZxq::deleteItem(TDataSet &qryHand1)
{
    if (INVMB001.isEmpty())
        return;
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next())
        if (qryHand1.fieldByName(u"INVMB001"_s).asString() == INVMB001) {
            qryHand1.deleteRecord();
            // Leaves at once, because the deletion has moved the cursor and going on with next
            // could skip a line.
            return;
        }
}

int TPromoZxq::geneBonus(TDataSet &qryHand1, int couple)
{
    if (INVMB001.isEmpty())
        return 0;
    // Removing the old line first lets the cashier change the voucher amount repeatedly without
    // the lines piling up.
    deleteItem(qryHand1);
    const int discount = calcDiscount(couple);
    qryHand1.append();
    qryHand1.fieldByName(u"TB201"_s).setAsString(u"N"_s);
    qryHand1.fieldByName(u"TB200"_s).setAsString(u"N"_s);
    qryHand1.fieldByName(u"INVMB001"_s).setAsString(INVMB001);
    qryHand1.fieldByName(u"MB002"_s).setAsString(MB002);
    qryHand1.fieldByName(u"MB097"_s).setAsFloat(0);
    qryHand1.fieldByName(u"QTY"_s).setAsString(u"1"_s);
    // The line carries the discount as a negative price with quantity 1, while the method returns
    // it positive: -200 on the bill, 200 to the caller.
    qryHand1.fieldByName(u"PRICE"_s).setAsFloat(-discount);
    qryHand1.fieldByName(u"BOUDLENO"_s).setAsString(QString());
    qryHand1.post();
    return discount;
}
