/*
 * Works out the promotions of one bill: checkPOSMQ, checkCMSME_AllUse and SetLineCoupon put codes
 * on a line, and the Bill... methods later turn these codes and the bill's totals into discount or
 * coupon lines. Kinds A to E, H and J are computed here, while K, F, I, L and G are left to holder
 * objects that Load creates, so Load has to run before the methods that use them. The methods
 * share the cursor of bill.lines and the dataset POSME, which OpenPOSME refills, so a rule is used
 * or copied before the next one is opened. BillDiscountA_F first removes generated lines, which
 * lets a bill be totalled again.
 */
#include "pos/PosPromotions.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/PosBill.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// A field the dataset lacks reads as empty, so callers can't tell it from a blank one. The
// trimming lets values be compared directly with codes and flags such as Y.
QString promoLineText(const TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asString().trimmed() : QString();
}

// A missing field counts as 0, so it adds nothing to a sum and leaves a quantity or money
// threshold at 0.
double promoLineNumber(const TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asFloat() : 0.0;
}

// Walks every line of xLines with controls off and the position kept.
void promoEachLine(TDataSet &xLines, const std::function<void()> &xVisit)
{
    // A closed dataset is passed over without a visit, so sums built by the visitor stay at their
    // start value.
    if (!xLines.active())
        return;
    // Leaves a pending edit or insert before the bookmark is taken, as the walk below moves the
    // cursor.
    xLines.checkBrowseMode();
    const auto bookmark = xLines.bookmark();
    xLines.disableControls();
    // Runs on a throw from xVisit too, so the controls never stay off. The bookmark is tested
    // again because the visit may have changed the records, and the position is restored before
    // the controls come back on.
    const auto restore = qScopeGuard([&] {
        if (xLines.bookmarkValid(bookmark))
            xLines.gotoBookmark(bookmark);
        xLines.enableControls();
    });
    // The visitor works on the current record and must not move the cursor itself, or lines would
    // be skipped. A return inside it ends only the current line's visit.
    for (xLines.first(); !xLines.eof(); xLines.next())
        xVisit();
}

// The second column of a lookup row [count, column 1, ...].
QString promoPickColumn(const QVariantList &xRow, int xColumn)
{
    // A column beyond the end of the row gives an empty text, not an error, because value() then
    // returns an invalid variant.
    return xRow.value(xColumn).toString().trimmed();
}

// Appends a generated discount line of xItem at -xAmount with the bundle number xBundle.
void promoAppendDiscountLine(TPosBill &xBill, const QString &xItem, const QString &xBarcode,
    const QString &xName, double xAmount, const QString &xBundle)
{
    TDataSet &lines = xBill.lines;
    // Taken before append(), since the walk moves the cursor and leaves insert mode. An ITEM that
    // isn't a number counts as 0.
    int highest = 0;
    promoEachLine(lines, [&] { highest = std::max(highest, promoLineText(lines, u"ITEM"_s).toInt()); });
    lines.append();
    // the bill's keys, when the new line did not get them
    for (const QString &key : { u"STORENO"_s, u"POSNO"_s })
        if (promoLineText(lines, key).isEmpty())
            lines.fieldByName(key).setAsString(promoLineText(xBill.master, key));
    // Only fills a number the append did not supply. With 0001 and 0003 on the bill the new line
    // gets 0004, so the gap is not reused; above 9999 the text simply grows to five digits.
    if (promoLineText(lines, u"ITEM"_s).isEmpty())
        lines.fieldByName(u"ITEM"_s).setAsString(QString::number(highest + 1).rightJustified(4, u'0'));
    // Marks the line as generated. BillDiscountA_F deletes lines by this mark before it computes
    // anew, so without it the discounts would pile up with each total.
    lines.fieldByName(u"TB201"_s).setAsString(u"Y"_s);
    lines.fieldByName(u"BARCODE"_s).setAsString(xBarcode);
    lines.fieldByName(u"INVMB001"_s).setAsString(xItem);
    lines.fieldByName(u"MB002"_s).setAsString(xName);
    lines.fieldByName(u"QTY"_s).setAsString(u"1"_s);
    // The quantity is 1, so price and total hold the same negative amount; callers pass xAmount as
    // a positive discount.
    lines.fieldByName(u"PRICE"_s).setAsFloat(-xAmount);
    lines.fieldByName(u"TOTAL"_s).setAsFloat(-xAmount);
    // BillDiscountH looks lines up by this value to take earlier discounts into its base amount.
    lines.fieldByName(u"BOUDLENO"_s).setAsString(xBundle);
    lines.post();
}

} // namespace

// Finds the enabled rule of a code for the date and returns the shared POSME, or null when none
// applies. The pointer stays the same but its content changes with the next call. The two
// characters at index 6 of the date are the day that ME111 must equal when ME110 is Y.
TDataSet *TPosPromotions::OpenPOSME(const QString &xCode, const QString &xDate)
{
    bill.Open(POSME,
        u"SELECT A.*,MB002,MB080,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON A.MB001=B.MB001  "
        u"LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1' "
        u"/*WHERE*/ WHERE A.MERCHTYPE=:MERCHTYPE AND ENABLE='Y'  AND (:DATE1 BETWEEN A.DATE1 AND A.DATE2) "
        u"AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAY1 )))"_s,
        QVariantList { xCode, xDate, xDate.mid(6, 2) });
    if (!POSME.active() || POSME.isEmpty())
        return nullptr;
    return &POSME;
}

// ----- promotion codes of a new line

bool TPosPromotions::checkPOSMQ()
{
    // The result is false when the only promotion needs a member and the bill has none, or when
    // the search fails. It is true in the other cases, even if no code was set because nothing was
    // found or chosen.
    const auto line = [this](const QString &xName) { return promoLineText(bill.lines, xName); };
    // A line that already holds one of the three codes is left alone, so a repeated call doesn't
    // ask again or replace the choice.
    if (!line(u"MERCHTYPE"_s).isEmpty() || !line(u"MERCHTYPEI"_s).isEmpty()
        || !line(u"MERCHTYPEM"_s).isEmpty())
        return true;
    // Edit is called only from browse state, so a line still being inserted stays in its insert.
    // The line is not posted here; that remains with the caller.
    const auto set = [this](const QString &xName, const QString &xValue) {
        if (bill.lines.state() == DataSetState::Browse)
            bill.lines.edit();
        bill.lines.fieldByName(xName).setAsString(xValue);
    };
    const QString item = line(u"INVMB001"_s);
    const QString date = bill.M(u"DATE1"_s);
    const bool noMember = bill.M(u"CNO"_s).isEmpty();
    // Lets the host pick among the item's promotions. The flags follow item, date and area in a
    // fixed order, and an empty result means no row was picked, which leaves the code blank.
    const auto lookup = [&](const QString &xItem, const QStringList &xFlags, bool xMulti) {
        QVariantList options { item, date, PosSet.AreaNO };
        for (const QString &flag : xFlags)
            options << flag;
        return bill.host.PickRows(u"POSMQ"_s, xItem, options, xMulti);
    };
    try {
        bill.Open(POSMQ,
            u"SELECT DISTINCT POSMQ.*,KIND,CANMERGE  ,ME112 FROM POSMQ "
            u"LEFT JOIN POSME ON POSME.MERCHTYPE=POSMQ.MQ003 "
            u"LEFT JOIN POSMR ON POSMR.MERCHTYPE=POSMQ.MQ003 "
            u"WHERE MQ001=:MQ001 AND ENABLE='Y' AND :DATEAB BETWEEN DATE1 AND DATE2 "
            u"AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) "
            u"AND NOT (KIND='H' AND COALESCE(ME107,'N')='Y') "
            u"AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY POSMQ.MQ003,POSMQ.MQ002"_s,
            QVariantList { item, date, PosSet.AreaNO, date.mid(6, 2) });
        // Goes to the general handler below, so a query that did not open ends in the same message
        // and false result as a failed one.
        if (!POSMQ.active())
            throw plat::Error(u"POSMQ"_s);
        if (POSMQ.recordCount() == 1) {
            POSMQ.first();
            if (promoLineText(POSMQ, u"ME112"_s) == u"Y"_s && noMember)
                return false;
            const QString kind = promoLineText(POSMQ, u"KIND"_s);
            const QString code = promoLineText(POSMQ, u"MQ003"_s);
            if (kind == u"K"_s) {
                set(u"MERCHTYPE"_s, code);
                set(u"TB208"_s, promoLineText(POSMQ, u"MQ007"_s));
            } else if (kind == u"I"_s || kind == u"F"_s) {
                set(u"MERCHTYPEI"_s, code);
            } else {
                set(u"MERCHTYPE"_s, code);
            }
            return true;
        }
        if (POSMQ.recordCount() == 0)
            return true;
        QStringList listI, listS, listC;
        QString pairMark;
        for (POSMQ.first(); !POSMQ.eof(); POSMQ.next()) {
            // Among several promotions a member-only one is just left out for a bill without a
            // member, while the others stay available.
            if (promoLineText(POSMQ, u"ME112"_s) == u"Y"_s && noMember)
                continue;
            const QString kind = promoLineText(POSMQ, u"KIND"_s);
            const QString code = promoLineText(POSMQ, u"MQ003"_s);
            const bool merge = promoLineText(POSMQ, u"CANMERGE"_s) == u"Y"_s;
            if ((kind == u"I"_s || kind == u"F"_s) && merge) {
                listI << code;
                continue;
            }
            (merge ? listC : listS) << code;
            // Kept for TB208 if a K code is set below. With several K rows the last one in the
            // query's order counts.
            if (code.startsWith(u'K'))
                pairMark = promoLineText(POSMQ, u"MQ007"_s);
        }
        // A sole unmergeable promotion is taken without a question; from two on, one has to be
        // picked.
        if (listS.size() == 1) {
            set(u"MERCHTYPE"_s, listS.first());
            if (listS.first().startsWith(u'K'))
                set(u"TB208"_s, pairMark);
        } else if (listS.size() > 1) {
            const QList<QVariantList> rows = listI.isEmpty()
                ? lookup(u"W02"_s, { u"Y"_s, u"N"_s }, false)
                : lookup(u"W01"_s,
                    { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"K"_s, QString(), QString(), u"Y"_s, u"N"_s },
                    false);
            if (!rows.isEmpty()) {
                const QVariantList &row = rows.first();
                const QString kind = promoPickColumn(row, 3);
                if (listI.isEmpty() && (kind == u"I"_s || kind == u"F"_s)) {
                    listI << promoPickColumn(row, 2);
                } else {
                    set(u"MERCHTYPE"_s, promoPickColumn(row, 2));
                    if (promoPickColumn(row, 2).startsWith(u'K'))
                        set(u"TB208"_s, promoPickColumn(row, 5));
                }
            }
        }
        if (listI.size() == 1) {
            set(u"MERCHTYPEI"_s, listI.first());
        } else if (listI.size() > 1) {
            // The kinds take eight places in the options, padded with empty texts, so that the two
            // Y/N flags land in the same positions as in the other W01 calls: 2 kinds and 6 blanks
            // here, 1 and 7 for kind J.
            QStringList flags { u"I"_s, u"F"_s };
            for (int i = 0; i < 6; ++i)
                flags << QString();
            const QList<QVariantList> rows = lookup(u"W01"_s, flags << u"Y"_s << u"Y"_s, false);
            if (!rows.isEmpty())
                set(u"MERCHTYPEI"_s, promoPickColumn(rows.first(), 2));
        }
        if (!listC.isEmpty()) {
            QStringList flags { u"J"_s };
            for (int i = 0; i < 7; ++i)
                flags << QString();
            flags << u"Y"_s << u"Y"_s;
            // An unmergeable promotion has claim to MERCHTYPE, so the mergeable one goes to
            // MERCHTYPEM and only one can be added.
            if (!listS.isEmpty()) {
                if (listC.size() == 1) {
                    set(u"MERCHTYPEM"_s, listC.first());
                    set(u"TB208"_s, pairMark);
                } else {
                    const QList<QVariantList> rows = lookup(u"W01"_s, flags, false);
                    if (!rows.isEmpty())
                        set(u"MERCHTYPEM"_s, promoPickColumn(rows.first(), 2));
                }
            } else if (listC.size() <= 2) {
                set(u"MERCHTYPE"_s, listC.first());
                // With exactly two mergeable promotions both fit, the first in MERCHTYPE and the
                // second in MERCHTYPEM, so no question is needed.
                if (listC.size() == 2)
                    set(u"MERCHTYPEM"_s, listC.at(1));
            } else {
                // Three or more exceed the two fields. Several rows may be picked, but only the
                // first two are used.
                const QList<QVariantList> rows = lookup(u"W01"_s, flags, true);
                if (!rows.isEmpty())
                    set(u"MERCHTYPE"_s, promoPickColumn(rows.first(), 2));
                if (rows.size() > 1)
                    set(u"MERCHTYPEM"_s, promoPickColumn(rows.at(1), 2));
            }
        }
    } catch (const plat::Abort &) {
        // An abort passes up as it is, without the error message of the next handler.
        throw;
    } catch (const std::exception &) {
        // Fields set before the failure keep their values; only the rest of the assignment is
        // dropped.
        bill.Message(u"XXX 通知MIS,bill.linesINVMB001Validate line 5470 有誤! "_s);
        return false;
    }
    return true;
}

// Gives a line without a code the promotion of kind xKind that covers all items. False means only
// that no such promotion is in force; true also covers a line that already had a code.
bool TPosPromotions::checkCMSME_AllUse(const QString &xKind)
{
    for (const QString &name : { u"MERCHTYPE"_s, u"MERCHTYPEI"_s, u"MERCHTYPEM"_s })
        if (!promoLineText(bill.lines, name).isEmpty())
            return true;
    const QString date = bill.M(u"DATE1"_s);
    // A query of its own leaves POSME and POSMQ as they are; the guard below closes it on each way
    // out.
    OwnQuery query = OwnQuery::company(*bill.dm, u"Query5"_s);
    bill.dm->JustDoSQL(&query,
        u" SELECT POSME.* \r FROM POSME \r LEFT JOIN POSMR AS POSMR ON POSMR.MERCHTYPE=POSME.MERCHTYPE \r "
        u"WHERE KIND=:KIND AND ALLUSE='Y' \r AND ENABLE='Y' AND :DATEAB BETWEEN DATE1 AND DATE2 \r AND "
        u"(LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) \r AND ((ME110='N') OR ((ME110='Y') AND "
        u"(ME111=:DAYS ))) \r ORDER BY POSME.MERCHTYPE "_s,
        QVariantList { xKind, date, PosSet.AreaNO, date.mid(6, 2) }, 0, false, false);
    const auto close = qScopeGuard([&query] { query.close(); });
    if (!query.active() || query.isEmpty())
        return false;
    query.first();
    // Only the first promotion by code is looked at. If it is for members and the bill has none,
    // the answer is still true but no code is set.
    if (promoLineText(query, u"ME112"_s) == u"Y"_s && bill.M(u"CNO"_s).isEmpty())
        return true;
    if (bill.lines.state() == DataSetState::Browse)
        bill.lines.edit();
    bill.lines.fieldByName(u"MERCHTYPEI"_s).setAsString(promoLineText(query, u"MERCHTYPE"_s));
    return true;
}

// ----- automatic discounts of kinds A to E

namespace {

// A copy of one promotion's rule, one per code on the bill. It has to be a copy because POSME is
// reopened for the following lines; bought sums the quantities that count towards the rule.
struct PromoEntry {
    QString code, MERCHNAME, KIND, MB001, ME101, ME102, ME103, ME104, MB002, MB080, ME101C;
    double QTY_BUY = 0, QTY_SEND = 0, QTYB = 0, QTY_MONEY = 0, DISCOUNT = 0;
    double bought = 0;
};

// One unit of a line: a quantity of 3 makes three pieces, so a discount can fall on part of a
// line. A taken piece is not discounted again, and sign is -1 for a returned unit.
struct PromoPiece {
    int line = 0; // index into the line list
    bool gift = false;
    double price = 0;
    QString code;
    double discount = 0;
    bool taken = false;
    int sign = 1;
};

// A discount computed but not yet written. The amount is positive here and turns negative in
// promoAppendDiscountLine.
struct PromoDueLine {
    QString MB001, MB002, MB080, code;
    double count = 0, amount = 0;
};

// Without a rule the entry holds just the code. Its empty KIND matches no branch of the
// computation, so the lines of an expired code earn nothing.
PromoEntry promoEntryFromRow(const QString &xCode, TDataSet *xRow)
{
    PromoEntry e;
    e.code = xCode;
    if (!xRow)
        return e;
    e.MERCHNAME = promoLineText(*xRow, u"MERCHNAME"_s);
    e.KIND = promoLineText(*xRow, u"KIND"_s);
    e.MB001 = promoLineText(*xRow, u"MB001"_s);
    e.ME101 = promoLineText(*xRow, u"ME101"_s);
    e.ME102 = promoLineText(*xRow, u"ME102"_s);
    e.ME103 = promoLineText(*xRow, u"ME103"_s);
    e.ME104 = promoLineText(*xRow, u"ME104"_s);
    e.MB002 = promoLineText(*xRow, u"MB002"_s);
    e.MB080 = promoLineText(*xRow, u"MB080"_s);
    e.ME101C = promoLineText(*xRow, u"ME101C"_s);
    e.QTY_BUY = promoLineNumber(*xRow, u"QTY_BUY"_s);
    e.QTY_SEND = promoLineNumber(*xRow, u"QTY_SEND"_s);
    e.QTYB = promoLineNumber(*xRow, u"QTYB"_s);
    e.QTY_MONEY = promoLineNumber(*xRow, u"QTY_MONEY"_s);
    e.DISCOUNT = promoLineNumber(*xRow, u"DISCOUNT"_s);
    return e;
}

} // namespace

// Rebuilds the discounts of kinds A to E from the bill's lines. All are computed in memory first
// and new lines are added last, so that no discount line is taken for a sold item.
void TPosPromotions::BillDiscountA_F()
{
    // 1. the previous total's discount lines go, the line marks are reset
    bill.lines.checkBrowseMode();
    bill.lines.disableControls();
    const auto controls = qScopeGuard([this] { bill.lines.enableControls(); });
    QList<plat::db::Bookmark> generated;
    // The marks are collected before anything is deleted, because a deletion moves the cursor.
    // Going from the last line up also means the deletion runs bottom-up.
    for (bill.lines.last(); !bill.lines.isEmpty(); bill.lines.prior()) {
        if (promoLineText(bill.lines, u"TB201"_s) == u"Y"_s)
            generated << bill.lines.bookmark();
        // Ends the walk at the first record; the loop's own condition would hold as long as the
        // bill has lines.
        if (bill.lines.bof() || bill.lines.recNo() <= 1)
            break;
    }
    for (const plat::db::Bookmark mark : generated) {
        bill.lines.gotoBookmark(mark);
        bill.lines.deleteRecord();
    }
    for (bill.lines.first(); !bill.lines.eof(); bill.lines.next()) {
        bill.lines.edit();
        bill.lines.fieldByName(u"DISCOUNT"_s).setAsString(u"0"_s);
        bill.lines.fieldByName(u"DISTOTAL"_s).setAsString(u"0"_s);
        // Only a Y from the previous total goes back to N; other values are kept.
        if (promoLineText(bill.lines, u"TB200"_s) == u"Y"_s)
            bill.lines.fieldByName(u"TB200"_s).setAsString(u"N"_s);
        bill.lines.post();
    }

    // 2. and 3. promotion entries and pieces
    const QString date = bill.M(u"DATE1"_s);
    QList<PromoEntry> entries;
    QList<PromoPiece> pieces;
    QList<plat::db::Bookmark> lines;
    for (bill.lines.first(); !bill.lines.eof(); bill.lines.next()) {
        const QString code = promoLineText(bill.lines, u"MERCHTYPE"_s);
        // Rounded because the line is split into whole pieces below, and bought has to agree with
        // their number.
        const double qty = RoundEven(promoLineNumber(bill.lines, u"QTY"_s));
        bool gift = false;
        if (!code.isEmpty()) {
            TDataSet *row = OpenPOSME(code, date);
            const QString kind = row ? promoLineText(*row, u"KIND"_s) : QString();
            double bought = qty;
            if (kind == u"C"_s || kind == u"D"_s) {
                // For kinds C and D a line counts as a gift when it matches each attribute the
                // rule fills in. If only ME101 is filled, MB005 alone decides; if all four are
                // blank, every line with this code is a gift.
                gift = true;
                const char *const attributes[][2] = { { "ME101", "MB005" }, { "ME102", "MB007" },
                    { "ME103", "MB008" }, { "ME104", "MB081" } };
                for (const auto &pair : attributes) {
                    const QString wanted = promoLineText(*row, QString::fromLatin1(pair[0]));
                    if (!wanted.isEmpty()
                        && wanted != promoLineText(bill.lines, QString::fromLatin1(pair[1])))
                        gift = false;
                }
                // Gifts must not help to earn further gifts, so they don't count as bought.
                if (gift)
                    bought = 0;
            } else if (kind == u"E"_s) {
                // Kind E counts returned units towards its threshold as well; with the other kinds
                // a negative quantity lowers bought.
                bought = std::abs(qty);
            }
            // Lines with the same code share one entry, so their quantities are summed towards one
            // rule.
            auto found = std::find_if(
                entries.begin(), entries.end(), [&code](const PromoEntry &e) { return e.code == code; });
            if (found == entries.end()) {
                entries << promoEntryFromRow(code, row);
                found = std::prev(entries.end());
            }
            found->bought += bought;
        }
        // The position in this list links a piece to its line's bookmark. Lines without a code are
        // listed too, but as entries have non-empty codes, their pieces match none.
        const int index = int(lines.size());
        lines << bill.lines.bookmark();
        const double price = promoLineNumber(bill.lines, u"PRICE"_s);
        // A quantity of -2 gives two pieces with sign -1, which only kind E discounts.
        for (int i = 0; i < int(std::abs(qty)); ++i)
            pieces << PromoPiece { index, gift, price, code, 0, false, qty < 0 ? -1 : 1 };
    }

    // 4. the discount of every entry by its kind
    QList<PromoDueLine> due;
    for (const PromoEntry &e : entries) {
        const bool giftKind = e.KIND == u"C"_s || e.KIND == u"D"_s;
        std::vector<double> prices;
        // Returned units are left out, and for kinds C and D so are the bought goods, since only
        // the gifts get cheaper.
        for (const PromoPiece &p : pieces)
            if (p.code == e.code && p.sign == 1 && (!giftKind || p.gift))
                prices.push_back(p.price);
        // Ascending order makes the cheapest pieces the first to be discounted.
        std::sort(prices.begin(), prices.end());
        // Discounts one untaken piece of this price and returns the amount, or 0 if none is left.
        // The taken mark lets equal prices in the list fall on different pieces; the small
        // tolerance absorbs floating-point differences.
        const auto take = [&](double xPrice, const std::function<double(double)> &xDiscount) {
            for (PromoPiece &p : pieces)
                if (p.code == e.code && p.sign == 1 && !p.taken && std::abs(p.price - xPrice) < 1e-8
                    && (!giftKind || p.gift)) {
                    p.taken = true;
                    p.discount = xDiscount(p.price);
                    return p.discount;
                }
            return 0.0;
        };
        // the first n prices of the list, at most as many as it holds
        const auto takeCheapest = [&](double n, const std::function<double(double)> &xDiscount) {
            double amount = 0;
            for (size_t i = 0; i < prices.size() && double(i) < n; ++i)
                amount += take(prices[i], xDiscount);
            return amount;
        };
        const auto wholePrice = [](double p) { return p; };
        double amount = 0, count = 0;
        if (e.KIND == u"A"_s) {
            // a promotion without a divisor gives nothing
            const double divisor = e.QTY_BUY + e.QTY_SEND;
            if (divisor != 0) {
                // Buy 2 and get 1: with 7 pieces, floor(7 / 3) * 1 = 2, so the two cheapest are
                // free. The free pieces are part of the 7.
                count = std::floor(e.bought / divisor) * e.QTY_SEND;
                amount = takeCheapest(count, wholePrice);
            }
        } else if (e.KIND == u"B"_s) {
            count = 1;
            if (e.QTYB != 0) {
                // Only full sets count. With 3 for 100 and 7 pieces at 50, n is 6 and the share
                // 33.33, so each gives 16.667, together 100.002, rounded below to 100. A piece
                // cheaper than its share gives a negative discount, so that the set still comes to
                // its price.
                const double n = std::floor(e.bought / e.QTYB) * e.QTYB;
                const double share = e.QTY_MONEY / e.QTYB;
                amount = takeCheapest(n, [share](double p) { return RoundDec(3, p - share); });
            }
        } else if (e.KIND == u"C"_s) {
            if (e.QTY_BUY != 0) {
                // Here bought excludes the gifts: with buy 2 and send 1, 5 bought pieces earn 2
                // gifts, free if they are on the bill.
                count = std::floor(e.bought / e.QTY_BUY) * e.QTY_SEND;
                amount = takeCheapest(count, wholePrice);
                // Gifts earned but not on the bill: 2 earned and 1 present leaves 1. The max with
                // 0 keeps a negative count, which returns can cause, out of the conversion to an
                // unsigned size.
                const double missing
                    = count - double(std::min<size_t>(prices.size(), size_t(std::max(0.0, count))));
                if (missing > 0)
                    FDiscountMsg = e.MERCHNAME + u":促銷物贈送未拿:"_s + e.ME101 + e.ME101C + u"("_s
                        + QString::number(missing) + u")"_s;
            }
        } else if (e.KIND == u"D"_s) {
            // With no QTY_SEND all matching pieces are discounted; otherwise the number is earned
            // by QTY_BUY as for kind C, which must then be non-zero as the divisor.
            const bool counted = e.QTY_SEND != 0;
            if (!counted || e.QTY_BUY != 0) {
                count = counted ? std::floor(e.bought / e.QTY_BUY) * e.QTY_SEND : double(prices.size());
                // The rate is the part still to be paid: 0.8 on a price of 100 takes 20 off.
                const double rate = e.DISCOUNT;
                amount = takeCheapest(count, [rate](double p) { return p - p * rate; });
            }
        } else if (e.KIND == u"E"_s) {
            count = 1;
            // Once the quantity is reached, each piece costs QTY_MONEY. With 40 for a price of 50
            // a sold piece gives 10 and a returned one -10, so the return takes back only what was
            // paid. It bypasses take(), which skips returned pieces.
            if (e.bought >= e.QTY_BUY)
                for (PromoPiece &p : pieces)
                    if (p.code == e.code) {
                        p.taken = true;
                        p.discount = (p.price - e.QTY_MONEY) * p.sign;
                        amount += p.discount;
                    }
        }
        // Rounded once per promotion and not per piece, so piece fractions don't add up to an
        // error. An amount rounding to 0 makes no line.
        const double discount = RoundDec(0, amount);
        if (discount != 0)
            due << PromoDueLine { e.MB001, e.MB002, e.MB080, e.code, count, discount };
    }

    // 5. lines with a discounted piece are marked
    for (int i = 0; i < lines.size(); ++i) {
        double sum = 0;
        bool taken = false;
        for (const PromoPiece &p : pieces)
            if (p.line == i) {
                sum += p.discount;
                taken = taken || p.taken;
            }
        // A line whose pieces earned nothing, or cancel out, is not edited and keeps its mark from
        // the reset.
        if (sum == 0)
            continue;
        // The bookmarks were taken after the generated lines were deleted, and no line has been
        // added since; that is why marking comes before appending.
        bill.lines.gotoBookmark(lines.at(i));
        bill.lines.edit();
        bill.lines.fieldByName(u"TB200"_s).setAsString(taken ? u"Y"_s : u"N"_s);
        bill.lines.post();
    }

    // 6. one discount line per due discount
    for (const PromoDueLine &d : due) {
        if (d.MB001.isEmpty())
            continue;
        // An unknown product drops only this discount, with a message; the remaining ones are
        // still written.
        if (!bill.host.DoProduct(d.MB001)) {
            bill.Message(u"錯誤:折讓品號"_s + d.MB001 + u"找不到!"_s);
            continue;
        }
        // The promotion's code goes in as the bundle number, which ties the discount line to it.
        promoAppendDiscountLine(bill, d.MB001, d.MB080, d.MB002, d.amount, d.code);
    }
}

// ----- tier discounts of kinds H and J

PosLineSums TPosPromotions::LineTotals()
{
    // Splits the lines' totals by TB207, so total equals bonusItems plus others. Discount lines
    // among them come in with their negative totals.
    PosLineSums s;
    promoEachLine(bill.lines, [&] {
        const double lineTotal = promoLineNumber(bill.lines, u"TOTAL"_s);
        s.total += lineTotal;
        (promoLineText(bill.lines, u"TB207"_s) == u"Y"_s ? s.bonusItems : s.others) += lineTotal;
    });
    return s;
}

// Works in stages on a shrinking amount: line promotions first, then whole-bill ones on what
// remains of xTotal. Each discount is taken off before the next is computed, so the same money
// doesn't earn twice in full.
void TPosPromotions::BillDiscountH(double xTotal)
{
    const QString date = bill.M(u"DATE1"_s);
    const bool noMember = bill.M(u"CNO"_s).isEmpty();
    // 1. kind H promotions on lines
    QList<std::shared_ptr<TPOSMEObj>> list;
    // The walk only collects; insertHand is called after it, so the set of lines doesn't change
    // under the cursor.
    promoEachLine(bill.lines, [&] {
        const QString code = promoLineText(bill.lines, u"MERCHTYPE"_s);
        if (code.isEmpty())
            return;
        TDataSet *row = OpenPOSME(code, date);
        if (!row || (promoLineText(*row, u"ME112"_s) == u"Y"_s && noMember)
            || promoLineText(*row, u"KIND"_s) != u"H"_s)
            return;
        // The first line of a code creates the entry and later lines add their TOTAL, so the tier
        // is judged on the sum of all its lines.
        for (const auto &entry : list)
            if (entry->MERCHTYPE == code) {
                entry->TOTAL += promoLineNumber(bill.lines, u"TOTAL"_s);
                return;
            }
        auto entry = std::make_shared<TPOSMEObj>();
        entry->assign(*row, bill.lines);
        list << entry;
    });
    // 2. their discounts
    double linesH = 0;
    for (const auto &entry : list) {
        double base = entry->TOTAL;
        // Lines bundled under the entry's second code join the base. Discount lines are negative,
        // so the tier is reached on the amount after those discounts.
        if (!entry->MERCHTYPEI.isEmpty())
            promoEachLine(bill.lines, [&] {
                if (promoLineText(bill.lines, u"BOUDLENO"_s) == entry->MERCHTYPEI)
                    base += promoLineNumber(bill.lines, u"TOTAL"_s);
            });
        // The tier goes first and the rate applies only if it gives nothing. A rate of 0.9 on 1000
        // then takes 100 off.
        double d = entry->getStardDiscount(base);
        if (d == 0 && entry->H_DISCOUNT > 0)
            d = RoundDec(0, (1 - entry->H_DISCOUNT) * base);
        if (d > 0) {
            linesH += d;
            bill.host.insertHand(entry->INVMB001, QString(), QString(), QString(), QString(), u"Y"_s, 1, -d,
                entry->MERCHTYPEI);
        }
    }
    // 3. whole-bill promotions of kind H, in the order of their start
    const bool reissue = bill.M(u"RET_NEW"_s) == u"Y"_s;
    // A reissued bill uses the promotions in force on DATE1_O, not those of its own date.
    const QString promoDate = reissue ? bill.M(u"DATE1_O"_s) : date;
    double rest = xTotal - linesH;
    // Opened again below for another date, so the values must keep the order kind, date, area,
    // day. The order by DATE1 matters, as each discount lowers the base of the next.
    const QString wholeBillSql
        = u"SELECT A.*,MB002,MB080,MB013,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"A.MB001=B.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1' "
          u"LEFT JOIN POSMR AS POSMR ON POSMR.MERCHTYPE=A.MERCHTYPE "
          u"WHERE KIND=:KIND AND ENABLE='Y' AND :DATE1 BETWEEN DATE1 AND DATE2"
          u" AND ALLUSE='Y'  AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002))"
          u" AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY DATE1 "_s;
    bill.Open(POSMEG_H, wholeBillSql, QVariantList { u"H"_s, promoDate, PosSet.AreaNO, promoDate.mid(6, 2) });
    if (!POSMEG_H.active())
        return;
    const double priceO = promoLineNumber(bill.master, u"PRICE_O"_s);
    const double priceD = promoLineNumber(bill.master, u"PRICE_D"_s);
    bool returnDifferenceDone = false;
    for (POSMEG_H.first(); !POSMEG_H.eof(); POSMEG_H.next()) {
        if (promoLineText(POSMEG_H, u"ME112"_s) == u"Y"_s && noMember)
            continue;
        const QString code = promoLineText(POSMEG_H, u"MERCHTYPE"_s);
        double excluded = 0;
        // Here the items listed for the promotion are the ones that don't count. checkPOSMQ leaves
        // kind H codes with this flag out for the same reason: the list doesn't grant the
        // promotion.
        if (promoLineText(POSMEG_H, u"ME107"_s) == u"Y"_s) {
            try {
                bill.Open(POSMQ_KIND,
                    u"SELECT POSMQ.*,ME112 FROM POSMQ LEFT JOIN POSME ON POSME.MERCHTYPE=POSMQ.MQ003 "
                    u"LEFT JOIN POSMR ON POSMR.MERCHTYPE=POSMQ.MQ003 WHERE MQ003=:MQ003 "
                    u"AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) "
                    u"AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY MQ001,MQ002"_s,
                    QVariantList { code, PosSet.AreaNO, promoDate.mid(6, 2) });
                QStringList items;
                if (POSMQ_KIND.active())
                    for (POSMQ_KIND.first(); !POSMQ_KIND.eof(); POSMQ_KIND.next())
                        items << promoLineText(POSMQ_KIND, u"MQ001"_s);
                promoEachLine(bill.lines, [&] {
                    if (items.contains(promoLineText(bill.lines, u"INVMB001"_s)))
                        excluded += promoLineNumber(bill.lines, u"TOTAL"_s);
                });
            } catch (const plat::Abort &) {
                throw;
            } catch (const std::exception &) {
                // the items summed so far stay excluded
            }
        }
        // Starts from rest, so the discounts already given by earlier promotions no longer count
        // towards this tier.
        double base = rest - excluded;
        if (reissue) {
            const double t = rowTierAmount(&POSMEG_H, base);
            // Limits a reissued bill to the amount in PRICE_O. With a base of 1000, a tier of 100
            // and PRICE_O 700, 700 is below 900, so the base becomes 800 and the tier is computed
            // again from that.
            if (priceO < base - t)
                base = priceO + t;
        }
        const double d = rowTierAmount(&POSMEG_H, base);
        if (d > 0) {
            bill.host.insertHand(promoLineText(POSMEG_H, u"MB001"_s), QString(), QString(), QString(),
                QString(), u"Y"_s, 1, -d, code);
            rest -= d;
        }
        // the return difference earns its tier once per total
        if (priceD > 0 && !returnDifferenceDone) {
            // Set before the query, so it is not repeated for the next promotion even when no tier
            // is reached.
            returnDifferenceDone = true;
            // A dataset of its own, because POSMEG_H is still being walked by the loop.
            TztClientDataSet today;
            bill.Open(today, wholeBillSql, QVariantList { u"H"_s, date, PosSet.AreaNO, date.mid(6, 2) });
            if (today.active() && !today.isEmpty()) {
                today.first();
                // Only the earliest-starting promotion of the bill's own date is applied to the
                // difference.
                const double r = rowTierAmount(&today, priceD);
                if (r > 0) {
                    bill.host.insertHand(promoLineText(today, u"MB001"_s), QString(), QString(), QString(),
                        QString(), u"Y"_s, 1, -r, promoLineText(today, u"MERCHTYPE"_s));
                    rest -= r;
                }
            }
        }
    }
}

// Sums the quantities per kind J code over the bill, then writes one discount line per code whose
// tier is reached.
void TPosPromotions::BillDiscountJ()
{
    const QString date = bill.M(u"DATE1"_s);
    QList<std::shared_ptr<TPOSMEObj>> list;
    promoEachLine(bill.lines, [&] {
        const QString first = promoLineText(bill.lines, u"MERCHTYPE"_s);
        const QString combined = promoLineText(bill.lines, u"MERCHTYPEM"_s);
        // A line may count towards two promotions, by MERCHTYPE and by MERCHTYPEM. If the first is
        // empty the second stands alone, and if both are empty the loop skips the blank code.
        QStringList codes { first.isEmpty() ? combined : first };
        if (!first.isEmpty() && !combined.isEmpty())
            codes << combined;
        for (const QString &code : codes) {
            if (code.isEmpty())
                continue;
            TDataSet *row = OpenPOSME(code, date);
            if (!row || promoLineText(*row, u"KIND"_s) != u"J"_s)
                continue;
            // Taken with its sign, so returned units reduce the quantity that reaches the tier.
            const double qty = promoLineNumber(bill.lines, u"QTY"_s);
            auto found = std::find_if(
                list.begin(), list.end(), [&code](const auto &entry) { return entry->MERCHTYPE == code; });
            if (found != list.end()) {
                (*found)->QTY += qty;
                continue;
            }
            auto entry = std::make_shared<TPOSMEObj>();
            // The rule is copied out of POSME here, as the next code reopens it.
            entry->assignBase(*row);
            entry->MERCHTYPE = code;
            entry->QTY = qty;
            entry->MERCHTYPEI = promoLineText(bill.lines, u"MERCHTYPEI"_s);
            list << entry;
        }
    });
    for (const auto &entry : list) {
        // The tier is measured in pieces, not money: QTY is compared with MEONY_BUY. Lines are
        // appended only now that the walk is over.
        const double amount = tierAmount(entry->MEONY_BUY, entry->MEONY_SEND, entry->QTY);
        if (amount <= 0)
            continue;
        bill.host.DoProduct(entry->MB080);
        promoAppendDiscountLine(bill, entry->INVMB001, entry->MB080, entry->MB002, amount, entry->MERCHTYPE);
    }
}

// ----- the holders

TPosPromotions::TPosPromotions(TPosBill &xBill) : bill(xBill) { }

TPosPromotions::~TPosPromotions() = default;

void TPosPromotions::Load(const QString &xDay, const QString &xCNO)
{
    TdmBase *dm = bill.dm;
    promoG = std::make_unique<TPromoG>(dm);
    promoK = std::make_unique<TPromoK>(dm);
    promoK->getPOSME(xDay, u"K"_s, true);
    promoF = std::make_unique<TPromoF>(dm);
    promoF->getPOSME(xDay, u"F"_s, true);
    promoI = std::make_unique<TPromoI>(dm);
    promoI->getPOSME(xDay, u"I"_s, true);
    promoL = std::make_unique<TPromoL>(dm);
    promoZxq = std::make_unique<TPromoZxq>(dm);
    OwnQuery query = OwnQuery::company(*dm, u"Query5"_s);
    promoZxq->Create(xDay, query, xCNO);
}

// Empties the holders but keeps the objects, so they must exist already. promoZxq is not touched
// and keeps what Load gave it for the day and member.
void TPosPromotions::Clear()
{
    promoG->clear();
    promoK->clear();
    promoF->clear();
    promoI->clear();
    promoL->clear();
    bonus->clear();
}

void TPosPromotions::SetLineCoupon(const QString &xCode)
{
    // TB209 is written only if the code leads to a valid promotion; otherwise the line keeps its
    // value.
    if (promoL->getPOSME(bill.getPromoDate1(), u"L"_s, xCode, true, bill.lines)
        && !promoL->MERCHTYPE.isEmpty())
        SetField(bill.lines.findField(u"TB209"_s), promoL->MERCHTYPE, false);
}

// ----- kinds K, F, I, L and G

void TPosPromotions::checkPOSME_G()
{
    // Cleared before the member test, so a bill without a member doesn't keep the previous
    // member's result.
    promoG->clear();
    const QString member = bill.M(u"CNO"_s);
    if (member.isEmpty())
        return;
    promoG->checkDate(bill.getPromoDate1(), member, PosSet.AreaNO, bill.M(u"POSNO_O"_s),
        [](const QString &xText) { plat::showText(xText); });
    // Notes the bill this check belongs to. BillDiscountG compares it and checks again when the
    // bill number differs.
    promoG->POSNO = bill.M(u"POSNO"_s);
    if (promoG->isDiscount && promoG->QTY > 0)
        bill.host.ShowTitle(promoG->title + u" 可用張數:"_s + QString::number(promoG->QTY));
}

void TPosPromotions::BillPromoI()
{
    // Fills tmpDiscount of the items from the current lines, so it has to run before the loop
    // reads them.
    promoI->TOTAL(bill.lines);
    for (const auto &p : promoI->itemList)
        if (p->tmpDiscount > 0)
            bill.host.insertHand(p->INVMB001, p->MB002, p->MB013, p->MB080, QString(), u"Y"_s, 1,
                -p->tmpDiscount, p->MERCHTYPE);
}

void TPosPromotions::BillPromoF()
{
    // A refusal stops the whole totalling by an abort, before any line of kind F is added.
    if (!promoF->TOTAL(bill.lines, [](const QString &xText) { plat::showText(xText); }))
        throw plat::Abort();
    for (const auto &p : promoF->itemList)
        if (p->tmpDiscount > 0)
            bill.host.insertHand(p->INVMB001, p->MB002, p->MB013, p->MB080, QString(), u"Y"_s, 1,
                -p->tmpDiscount, p->MERCHTYPE);
}

void TPosPromotions::BillPromoK()
{
    promoK->TOTAL(bill.lines);
    for (const auto &p : promoK->itemList)
        if (p->tmpDiscount > 0)
            bill.host.insertHand(p->INVMB001, p->MB002, p->MB013, p->MB080, p->MERCHTYPE, u"Y"_s, 1,
                -p->tmpDiscount, QString());
}

void TPosPromotions::BillPromoL()
{
    const auto show = [](const QString &xText) { plat::showText(xText); };
    const QString date = bill.getPromoDate1();
    TPromoL &l = *promoL;
    // A coupon found on the lines is redeemed; without one the bill may earn new coupons. The two
    // exclude each other, as the first branch returns.
    const QString coupon = l.checkDiscountProno(bill.lines);
    if (!coupon.isEmpty()) {
        if (!l.getPOSME(date, u"L"_s, coupon, true, bill.lines))
            return;
        // Must come before the next call, which distributes the disPrice worked out here over the
        // lines.
        l.BillTotalDiscount(l.sumTotal(bill.lines), show);
        l.setDiscountPrice(l.disPrice, bill.lines, show);
        // an applied discount is stored negative
        if (l.disPrice < 0)
            bill.host.OnHandSumTotal();
        return;
    }
    if (!l.getPOSME(date, u"L"_s, QString(), true, bill.lines))
        return;
    // Sets QTY from the bill's sum. The coupons go on the bill at price 0, so they don't change
    // the amount to pay, and only if DoProduct accepts the item.
    l.BillTotalCheck(l.sumTotal(bill.lines));
    if (l.QTY > 0 && bill.host.DoProduct(l.INVMB001))
        bill.host.insertHand(l.INVMB001, l.MB002, l.MB013, l.MB080, l.MERCHTYPE, u"Y"_s, l.QTY, 0, QString());
}

void TPosPromotions::BillDiscountG(double xTotal)
{
    if (bill.M(u"CNO"_s).isEmpty())
        return;
    // The check may have been made for another bill, or before a member was entered, so it is
    // repeated if the numbers differ.
    if (promoG->POSNO != bill.M(u"POSNO"_s))
        checkPOSME_G();
    TPromoG &g = *promoG;
    // Coupons earned by this total are added at price 0, independently of whether the member can
    // also redeem some.
    const int given = g.giveQty(xTotal);
    if (given > 0)
        bill.host.insertHand(g.INVMB001, g.MB002, g.MB013, g.MB080, g.MERCHTYPE, u"Y"_s, given, 0, QString());
    if (!g.isDiscount)
        return;
    const int redeemed = g.calcDiscountQty(xTotal);
    if (redeemed <= 0)
        return;
    // Loads the rule for these lines first, as checkPromoG and QTY_MONEY below work with it.
    g.getPOSME(bill.lines, bill.M(u"DATE1"_s));
    // Redeemed coupons are a negative quantity at a positive price: 2 coupons of 50 give -2 * 50 =
    // -100. If the check refuses, no line is added and the reason appears in the title.
    if (g.checkPromoG(redeemed))
        bill.host.insertHand(
            g.INVMB001, g.MB002, g.MB013, g.MB080, g.MERCHTYPE, u"Y"_s, -redeemed, g.QTY_MONEY, QString());
    else
        bill.host.ShowTitle(g.Error);
}
