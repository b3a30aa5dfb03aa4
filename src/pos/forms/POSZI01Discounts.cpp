// The cashier form's line promotion codes and the automatic discounts of kinds
// A to E, H and J that every total writes as discount lines.
#include "pos/forms/POSZI01.h"

#include "controls/ZtControls.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Errors.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

QString trimmedText(const TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asString().trimmed() : QString();
}

double number(const TDataSet &ds, const QString &xName)
{
    TField *field = ds.findField(xName);
    return field ? field->asFloat() : 0.0;
}

// Walks every line of xLines with controls off and the position kept.
void eachLine(TDataSet &xLines, const std::function<void()> &xVisit)
{
    if (!xLines.active())
        return;
    xLines.checkBrowseMode();
    const auto bookmark = xLines.bookmark();
    xLines.disableControls();
    const auto restore = qScopeGuard([&] {
        if (xLines.bookmarkValid(bookmark))
            xLines.gotoBookmark(bookmark);
        xLines.enableControls();
    });
    for (xLines.first(); !xLines.eof(); xLines.next())
        xVisit();
}

// A promotion row's tier amount for x (not truncated).
double rowTier(TDataSet &xRow, double x)
{
    TPOSMEObj row;
    row.assignBase(xRow);
    return tierAmount(row.MEONY_BUY, row.MEONY_SEND, x);
}

// The second column of a lookup row [count, column 1, ...].
QString column(const QVariantList &xRow, int xColumn)
{
    return xRow.value(xColumn).toString().trimmed();
}

// Appends a generated discount line of xItem at -xAmount with the bundle number xBundle.
void appendDiscountLine(TfrmPOSZI01 &f, const QString &xItem, const QString &xBarcode, const QString &xName,
    double xAmount, const QString &xBundle)
{
    TDataSet &lines = f.qryHand1;
    int highest = 0;
    eachLine(lines, [&] { highest = std::max(highest, trimmedText(lines, u"ITEM"_s).toInt()); });
    lines.append();
    // the bill's keys, when the new line did not get them
    for (const QString &key : { u"STORENO"_s, u"POSNO"_s })
        if (trimmedText(lines, key).isEmpty())
            lines.fieldByName(key).setAsString(trimmedText(f.qryMaster, key));
    if (trimmedText(lines, u"ITEM"_s).isEmpty())
        lines.fieldByName(u"ITEM"_s).setAsString(QString::number(highest + 1).rightJustified(4, u'0'));
    lines.fieldByName(u"TB201"_s).setAsString(u"Y"_s);
    lines.fieldByName(u"BARCODE"_s).setAsString(xBarcode);
    lines.fieldByName(u"INVMB001"_s).setAsString(xItem);
    lines.fieldByName(u"MB002"_s).setAsString(xName);
    lines.fieldByName(u"QTY"_s).setAsString(u"1"_s);
    lines.fieldByName(u"PRICE"_s).setAsFloat(-xAmount);
    lines.fieldByName(u"TOTAL"_s).setAsFloat(-xAmount);
    lines.fieldByName(u"BOUDLENO"_s).setAsString(xBundle);
    lines.post();
}

} // namespace

TDataSet *TfrmPOSZI01::OpenPOSME(const QString &xCode, const QString &xDate)
{
    if (connMaster)
        POSME.setProviderConnection(connMaster);
    OpenAux(POSME,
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

bool TfrmPOSZI01::checkPOSMQ()
{
    const auto line = [this](const QString &xName) { return trimmedText(qryHand1, xName); };
    if (!line(u"MERCHTYPE"_s).isEmpty() || !line(u"MERCHTYPEI"_s).isEmpty()
        || !line(u"MERCHTYPEM"_s).isEmpty())
        return true;
    const auto set = [this](const QString &xName, const QString &xValue) {
        if (qryHand1.state() == DataSetState::Browse)
            qryHand1.edit();
        qryHand1.fieldByName(xName).setAsString(xValue);
    };
    const QString item = line(u"INVMB001"_s);
    const QString date = M(u"DATE1"_s);
    const bool noMember = M(u"CNO"_s).isEmpty();
    const auto lookup = [&](const QString &xItem, const QStringList &xFlags, bool xMulti) {
        QVariantList options { item, date, PosSet.AreaNO };
        for (const QString &flag : xFlags)
            options << flag;
        QVariant picked;
        QList<QVariantList> rows;
        if (TztLookupEntries::showOpenWin(u"POSMQ"_s, xItem, options, false, nullptr, false, xMulti, picked))
            for (const QVariant &row : picked.toList())
                rows << row.toList();
        return rows;
    };
    try {
        if (connMaster)
            POSMQ.setProviderConnection(connMaster);
        OpenAux(POSMQ,
            u"SELECT DISTINCT POSMQ.*,KIND,CANMERGE  ,ME112 FROM POSMQ "
            u"LEFT JOIN POSME ON POSME.MERCHTYPE=POSMQ.MQ003 "
            u"LEFT JOIN POSMR ON POSMR.MERCHTYPE=POSMQ.MQ003 "
            u"WHERE MQ001=:MQ001 AND ENABLE='Y' AND :DATEAB BETWEEN DATE1 AND DATE2 "
            u"AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) "
            u"AND NOT (KIND='H' AND COALESCE(ME107,'N')='Y') "
            u"AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY POSMQ.MQ003,POSMQ.MQ002"_s,
            QVariantList { item, date, PosSet.AreaNO, date.mid(6, 2) });
        if (!POSMQ.active())
            throw plat::Error(u"POSMQ"_s);
        if (POSMQ.recordCount() == 1) {
            POSMQ.first();
            if (trimmedText(POSMQ, u"ME112"_s) == u"Y"_s && noMember)
                return false;
            const QString kind = trimmedText(POSMQ, u"KIND"_s);
            const QString code = trimmedText(POSMQ, u"MQ003"_s);
            if (kind == u"K"_s) {
                set(u"MERCHTYPE"_s, code);
                set(u"TB208"_s, trimmedText(POSMQ, u"MQ007"_s));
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
            if (trimmedText(POSMQ, u"ME112"_s) == u"Y"_s && noMember)
                continue;
            const QString kind = trimmedText(POSMQ, u"KIND"_s);
            const QString code = trimmedText(POSMQ, u"MQ003"_s);
            const bool merge = trimmedText(POSMQ, u"CANMERGE"_s) == u"Y"_s;
            if ((kind == u"I"_s || kind == u"F"_s) && merge) {
                listI << code;
                continue;
            }
            (merge ? listC : listS) << code;
            if (code.startsWith(u'K'))
                pairMark = trimmedText(POSMQ, u"MQ007"_s);
        }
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
                const QString kind = column(row, 3);
                if (listI.isEmpty() && (kind == u"I"_s || kind == u"F"_s)) {
                    listI << column(row, 2);
                } else {
                    set(u"MERCHTYPE"_s, column(row, 2));
                    if (column(row, 2).startsWith(u'K'))
                        set(u"TB208"_s, column(row, 5));
                }
            }
        }
        if (listI.size() == 1) {
            set(u"MERCHTYPEI"_s, listI.first());
        } else if (listI.size() > 1) {
            QStringList flags { u"I"_s, u"F"_s };
            for (int i = 0; i < 6; ++i)
                flags << QString();
            const QList<QVariantList> rows = lookup(u"W01"_s, flags << u"Y"_s << u"Y"_s, false);
            if (!rows.isEmpty())
                set(u"MERCHTYPEI"_s, column(rows.first(), 2));
        }
        if (!listC.isEmpty()) {
            QStringList flags { u"J"_s };
            for (int i = 0; i < 7; ++i)
                flags << QString();
            flags << u"Y"_s << u"Y"_s;
            if (!listS.isEmpty()) {
                if (listC.size() == 1) {
                    set(u"MERCHTYPEM"_s, listC.first());
                    set(u"TB208"_s, pairMark);
                } else {
                    const QList<QVariantList> rows = lookup(u"W01"_s, flags, false);
                    if (!rows.isEmpty())
                        set(u"MERCHTYPEM"_s, column(rows.first(), 2));
                }
            } else if (listC.size() <= 2) {
                set(u"MERCHTYPE"_s, listC.first());
                if (listC.size() == 2)
                    set(u"MERCHTYPEM"_s, listC.at(1));
            } else {
                const QList<QVariantList> rows = lookup(u"W01"_s, flags, true);
                if (!rows.isEmpty())
                    set(u"MERCHTYPE"_s, column(rows.first(), 2));
                if (rows.size() > 1)
                    set(u"MERCHTYPEM"_s, column(rows.at(1), 2));
            }
        }
    } catch (const plat::Abort &) {
        throw;
    } catch (const std::exception &) {
        ShowMessage(u"XXX 通知MIS,qryHand1INVMB001Validate line 5470 有誤! "_s);
        return false;
    }
    return true;
}

bool TfrmPOSZI01::checkCMSME_AllUse(const QString &xKind)
{
    for (const QString &name : { u"MERCHTYPE"_s, u"MERCHTYPEI"_s, u"MERCHTYPEM"_s })
        if (!trimmedText(qryHand1, name).isEmpty())
            return true;
    const QString date = M(u"DATE1"_s);
    OwnQuery query = OwnQuery::company(*dm, u"Query5"_s);
    dm->JustDoSQL(&query,
        u" SELECT POSME.* \r FROM POSME \r LEFT JOIN POSMR AS POSMR ON POSMR.MERCHTYPE=POSME.MERCHTYPE \r "
        u"WHERE KIND=:KIND AND ALLUSE='Y' \r AND ENABLE='Y' AND :DATEAB BETWEEN DATE1 AND DATE2 \r AND "
        u"(LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) \r AND ((ME110='N') OR ((ME110='Y') AND "
        u"(ME111=:DAYS ))) \r ORDER BY POSME.MERCHTYPE "_s,
        QVariantList { xKind, date, PosSet.AreaNO, date.mid(6, 2) }, 0, false, false);
    const auto close = qScopeGuard([&query] { query.close(); });
    if (!query.active() || query.isEmpty())
        return false;
    query.first();
    if (trimmedText(query, u"ME112"_s) == u"Y"_s && M(u"CNO"_s).isEmpty())
        return true;
    if (qryHand1.state() == DataSetState::Browse)
        qryHand1.edit();
    qryHand1.fieldByName(u"MERCHTYPEI"_s).setAsString(trimmedText(query, u"MERCHTYPE"_s));
    return true;
}

// ----- automatic discounts of kinds A to E

namespace {

struct PromoEntry {
    QString code, MERCHNAME, KIND, MB001, ME101, ME102, ME103, ME104, MB002, MB080, ME101C;
    double QTY_BUY = 0, QTY_SEND = 0, QTYB = 0, QTY_MONEY = 0, DISCOUNT = 0;
    double bought = 0;
};

struct Piece {
    int line = 0; // index into the line list
    bool gift = false;
    double price = 0;
    QString code;
    double discount = 0;
    bool taken = false;
    int sign = 1;
};

struct DueLine {
    QString MB001, MB002, MB080, code;
    double count = 0, amount = 0;
};

PromoEntry entryFromRow(const QString &xCode, TDataSet *xRow)
{
    PromoEntry e;
    e.code = xCode;
    if (!xRow)
        return e;
    e.MERCHNAME = trimmedText(*xRow, u"MERCHNAME"_s);
    e.KIND = trimmedText(*xRow, u"KIND"_s);
    e.MB001 = trimmedText(*xRow, u"MB001"_s);
    e.ME101 = trimmedText(*xRow, u"ME101"_s);
    e.ME102 = trimmedText(*xRow, u"ME102"_s);
    e.ME103 = trimmedText(*xRow, u"ME103"_s);
    e.ME104 = trimmedText(*xRow, u"ME104"_s);
    e.MB002 = trimmedText(*xRow, u"MB002"_s);
    e.MB080 = trimmedText(*xRow, u"MB080"_s);
    e.ME101C = trimmedText(*xRow, u"ME101C"_s);
    e.QTY_BUY = number(*xRow, u"QTY_BUY"_s);
    e.QTY_SEND = number(*xRow, u"QTY_SEND"_s);
    e.QTYB = number(*xRow, u"QTYB"_s);
    e.QTY_MONEY = number(*xRow, u"QTY_MONEY"_s);
    e.DISCOUNT = number(*xRow, u"DISCOUNT"_s);
    return e;
}

} // namespace

void TfrmPOSZI01::BillDiscountA_F()
{
    // 1. the previous total's discount lines go, the line marks are reset
    qryHand1.checkBrowseMode();
    qryHand1.disableControls();
    const auto controls = qScopeGuard([this] { qryHand1.enableControls(); });
    QList<plat::db::Bookmark> generated;
    for (qryHand1.last(); !qryHand1.isEmpty(); qryHand1.prior()) {
        if (trimmedText(qryHand1, u"TB201"_s) == u"Y"_s)
            generated << qryHand1.bookmark();
        if (qryHand1.bof() || qryHand1.recNo() <= 1)
            break;
    }
    for (const plat::db::Bookmark mark : generated) {
        qryHand1.gotoBookmark(mark);
        qryHand1.deleteRecord();
    }
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        qryHand1.edit();
        qryHand1.fieldByName(u"DISCOUNT"_s).setAsString(u"0"_s);
        qryHand1.fieldByName(u"DISTOTAL"_s).setAsString(u"0"_s);
        if (trimmedText(qryHand1, u"TB200"_s) == u"Y"_s)
            qryHand1.fieldByName(u"TB200"_s).setAsString(u"N"_s);
        qryHand1.post();
    }

    // 2. and 3. promotion entries and pieces
    const QString date = M(u"DATE1"_s);
    QList<PromoEntry> entries;
    QList<Piece> pieces;
    QList<plat::db::Bookmark> lines;
    for (qryHand1.first(); !qryHand1.eof(); qryHand1.next()) {
        const QString code = trimmedText(qryHand1, u"MERCHTYPE"_s);
        const double qty = RoundEven(number(qryHand1, u"QTY"_s));
        bool gift = false;
        if (!code.isEmpty()) {
            TDataSet *row = OpenPOSME(code, date);
            const QString kind = row ? trimmedText(*row, u"KIND"_s) : QString();
            double bought = qty;
            if (kind == u"C"_s || kind == u"D"_s) {
                gift = true;
                const char *const attributes[][2] = { { "ME101", "MB005" }, { "ME102", "MB007" },
                    { "ME103", "MB008" }, { "ME104", "MB081" } };
                for (const auto &pair : attributes) {
                    const QString wanted = trimmedText(*row, QString::fromLatin1(pair[0]));
                    if (!wanted.isEmpty() && wanted != trimmedText(qryHand1, QString::fromLatin1(pair[1])))
                        gift = false;
                }
                if (gift)
                    bought = 0;
            } else if (kind == u"E"_s) {
                bought = std::abs(qty);
            }
            auto found = std::find_if(
                entries.begin(), entries.end(), [&code](const PromoEntry &e) { return e.code == code; });
            if (found == entries.end()) {
                entries << entryFromRow(code, row);
                found = std::prev(entries.end());
            }
            found->bought += bought;
        }
        const int index = int(lines.size());
        lines << qryHand1.bookmark();
        const double price = number(qryHand1, u"PRICE"_s);
        for (int i = 0; i < int(std::abs(qty)); ++i)
            pieces << Piece { index, gift, price, code, 0, false, qty < 0 ? -1 : 1 };
    }

    // 4. the discount of every entry by its kind
    QList<DueLine> due;
    for (const PromoEntry &e : entries) {
        const bool giftKind = e.KIND == u"C"_s || e.KIND == u"D"_s;
        std::vector<double> prices;
        for (const Piece &p : pieces)
            if (p.code == e.code && p.sign == 1 && (!giftKind || p.gift))
                prices.push_back(p.price);
        std::sort(prices.begin(), prices.end());
        const auto take = [&](double xPrice, const std::function<double(double)> &xDiscount) {
            for (Piece &p : pieces)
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
                count = std::floor(e.bought / divisor) * e.QTY_SEND;
                amount = takeCheapest(count, wholePrice);
            }
        } else if (e.KIND == u"B"_s) {
            count = 1;
            if (e.QTYB != 0) {
                const double n = std::floor(e.bought / e.QTYB) * e.QTYB;
                const double share = e.QTY_MONEY / e.QTYB;
                amount = takeCheapest(n, [share](double p) { return RoundDec(3, p - share); });
            }
        } else if (e.KIND == u"C"_s) {
            if (e.QTY_BUY != 0) {
                count = std::floor(e.bought / e.QTY_BUY) * e.QTY_SEND;
                amount = takeCheapest(count, wholePrice);
                const double missing
                    = count - double(std::min<size_t>(prices.size(), size_t(std::max(0.0, count))));
                if (missing > 0)
                    FDiscountMsg = e.MERCHNAME + u":促銷物贈送未拿:"_s + e.ME101 + e.ME101C + u"("_s
                        + QString::number(missing) + u")"_s;
            }
        } else if (e.KIND == u"D"_s) {
            const bool counted = e.QTY_SEND != 0;
            if (!counted || e.QTY_BUY != 0) {
                count = counted ? std::floor(e.bought / e.QTY_BUY) * e.QTY_SEND : double(prices.size());
                const double rate = e.DISCOUNT;
                amount = takeCheapest(count, [rate](double p) { return p - p * rate; });
            }
        } else if (e.KIND == u"E"_s) {
            count = 1;
            if (e.bought >= e.QTY_BUY)
                for (Piece &p : pieces)
                    if (p.code == e.code) {
                        p.taken = true;
                        p.discount = (p.price - e.QTY_MONEY) * p.sign;
                        amount += p.discount;
                    }
        }
        const double discount = RoundDec(0, amount);
        if (discount != 0)
            due << DueLine { e.MB001, e.MB002, e.MB080, e.code, count, discount };
    }

    // 5. lines with a discounted piece are marked
    for (int i = 0; i < lines.size(); ++i) {
        double sum = 0;
        bool taken = false;
        for (const Piece &p : pieces)
            if (p.line == i) {
                sum += p.discount;
                taken = taken || p.taken;
            }
        if (sum == 0)
            continue;
        qryHand1.gotoBookmark(lines.at(i));
        qryHand1.edit();
        qryHand1.fieldByName(u"TB200"_s).setAsString(taken ? u"Y"_s : u"N"_s);
        qryHand1.post();
    }

    // 6. one discount line per due discount
    for (const DueLine &d : due) {
        if (d.MB001.isEmpty())
            continue;
        if (!DoProduct(d.MB001)) {
            ShowMessage(u"錯誤:折讓品號"_s + d.MB001 + u"找不到!"_s);
            continue;
        }
        appendDiscountLine(*this, d.MB001, d.MB080, d.MB002, d.amount, d.code);
    }
}

// ----- tier discounts of kinds H and J

void TfrmPOSZI01::BillDiscountH()
{
    double total = 0, bonusItems = 0, others = 0;
    eachLine(qryHand1, [&] {
        const double lineTotal = number(qryHand1, u"TOTAL"_s);
        total += lineTotal;
        (trimmedText(qryHand1, u"TB207"_s) == u"Y"_s ? bonusItems : others) += lineTotal;
    });
    BillDiscountH(total, bonusItems, others);
}

void TfrmPOSZI01::BillDiscountH(double xTotal, double, double)
{
    const QString date = M(u"DATE1"_s);
    const bool noMember = M(u"CNO"_s).isEmpty();
    // 1. kind H promotions on lines
    QList<std::shared_ptr<TPOSMEObj>> list;
    eachLine(qryHand1, [&] {
        const QString code = trimmedText(qryHand1, u"MERCHTYPE"_s);
        if (code.isEmpty())
            return;
        TDataSet *row = OpenPOSME(code, date);
        if (!row || (trimmedText(*row, u"ME112"_s) == u"Y"_s && noMember)
            || trimmedText(*row, u"KIND"_s) != u"H"_s)
            return;
        for (const auto &entry : list)
            if (entry->MERCHTYPE == code) {
                entry->TOTAL += number(qryHand1, u"TOTAL"_s);
                return;
            }
        auto entry = std::make_shared<TPOSMEObj>();
        entry->assign(*row, qryHand1);
        list << entry;
    });
    // 2. their discounts
    double linesH = 0;
    for (const auto &entry : list) {
        double base = entry->TOTAL;
        if (!entry->MERCHTYPEI.isEmpty())
            eachLine(qryHand1, [&] {
                if (trimmedText(qryHand1, u"BOUDLENO"_s) == entry->MERCHTYPEI)
                    base += number(qryHand1, u"TOTAL"_s);
            });
        double d = entry->getStardDiscount(base);
        if (d == 0 && entry->H_DISCOUNT > 0)
            d = RoundDec(0, (1 - entry->H_DISCOUNT) * base);
        if (d > 0) {
            linesH += d;
            insertHand(entry->INVMB001, QString(), QString(), QString(), QString(), u"Y"_s, 1, -d,
                entry->MERCHTYPEI);
        }
    }
    // 3. whole-bill promotions of kind H, in the order of their start
    const bool reissue = M(u"RET_NEW"_s) == u"Y"_s;
    const QString promoDate = reissue ? M(u"DATE1_O"_s) : date;
    double rest = xTotal - linesH;
    const QString wholeBillSql
        = u"SELECT A.*,MB002,MB080,MB013,C.MA003 AS ME101C FROM POSME AS A  LEFT JOIN INVMB AS B ON "
          u"A.MB001=B.MB001  LEFT JOIN INVMA AS C ON C.MA002=ME101 AND C.MA001='1' "
          u"LEFT JOIN POSMR AS POSMR ON POSMR.MERCHTYPE=A.MERCHTYPE "
          u"WHERE KIND=:KIND AND ENABLE='Y' AND :DATE1 BETWEEN DATE1 AND DATE2"
          u" AND ALLUSE='Y'  AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002))"
          u" AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY DATE1 "_s;
    for (TztClientDataSet *set : { &POSMEG_H, &POSMQ_KIND })
        if (connMaster)
            set->setProviderConnection(connMaster);
    OpenAux(POSMEG_H, wholeBillSql, QVariantList { u"H"_s, promoDate, PosSet.AreaNO, promoDate.mid(6, 2) });
    if (!POSMEG_H.active())
        return;
    const double priceO = number(qryMaster, u"PRICE_O"_s);
    const double priceD = number(qryMaster, u"PRICE_D"_s);
    bool returnDifferenceDone = false;
    for (POSMEG_H.first(); !POSMEG_H.eof(); POSMEG_H.next()) {
        if (trimmedText(POSMEG_H, u"ME112"_s) == u"Y"_s && noMember)
            continue;
        const QString code = trimmedText(POSMEG_H, u"MERCHTYPE"_s);
        double excluded = 0;
        if (trimmedText(POSMEG_H, u"ME107"_s) == u"Y"_s) {
            try {
                OpenAux(POSMQ_KIND,
                    u"SELECT POSMQ.*,ME112 FROM POSMQ LEFT JOIN POSME ON POSME.MERCHTYPE=POSMQ.MQ003 "
                    u"LEFT JOIN POSMR ON POSMR.MERCHTYPE=POSMQ.MQ003 WHERE MQ003=:MQ003 "
                    u"AND (LIMITAREA='N' OR (LIMITAREA='Y' AND MR002=:MR002)) "
                    u"AND ((ME110='N') OR ((ME110='Y') AND (ME111=:DAYS ))) ORDER BY MQ001,MQ002"_s,
                    QVariantList { code, PosSet.AreaNO, promoDate.mid(6, 2) });
                QStringList items;
                if (POSMQ_KIND.active())
                    for (POSMQ_KIND.first(); !POSMQ_KIND.eof(); POSMQ_KIND.next())
                        items << trimmedText(POSMQ_KIND, u"MQ001"_s);
                eachLine(qryHand1, [&] {
                    if (items.contains(trimmedText(qryHand1, u"INVMB001"_s)))
                        excluded += number(qryHand1, u"TOTAL"_s);
                });
            } catch (const plat::Abort &) {
                throw;
            } catch (const std::exception &) {
                // the items summed so far stay excluded
            }
        }
        double base = rest - excluded;
        if (reissue) {
            const double t = rowTier(POSMEG_H, base);
            if (priceO < base - t)
                base = priceO + t;
        }
        const double d = rowTier(POSMEG_H, base);
        if (d > 0) {
            insertHand(trimmedText(POSMEG_H, u"MB001"_s), QString(), QString(), QString(), QString(), u"Y"_s,
                1, -d, code);
            rest -= d;
        }
        // the return difference earns its tier once per total
        if (priceD > 0 && !returnDifferenceDone) {
            returnDifferenceDone = true;
            TztClientDataSet today;
            if (connMaster)
                today.setProviderConnection(connMaster);
            OpenAux(today, wholeBillSql, QVariantList { u"H"_s, date, PosSet.AreaNO, date.mid(6, 2) });
            if (today.active() && !today.isEmpty()) {
                today.first();
                const double r = rowTier(today, priceD);
                if (r > 0) {
                    insertHand(trimmedText(today, u"MB001"_s), QString(), QString(), QString(), QString(),
                        u"Y"_s, 1, -r, trimmedText(today, u"MERCHTYPE"_s));
                    rest -= r;
                }
            }
        }
    }
}

void TfrmPOSZI01::BillDiscountJ()
{
    const QString date = M(u"DATE1"_s);
    QList<std::shared_ptr<TPOSMEObj>> list;
    eachLine(qryHand1, [&] {
        const QString first = trimmedText(qryHand1, u"MERCHTYPE"_s);
        const QString combined = trimmedText(qryHand1, u"MERCHTYPEM"_s);
        QStringList codes { first.isEmpty() ? combined : first };
        if (!first.isEmpty() && !combined.isEmpty())
            codes << combined;
        for (const QString &code : codes) {
            if (code.isEmpty())
                continue;
            TDataSet *row = OpenPOSME(code, date);
            if (!row || trimmedText(*row, u"KIND"_s) != u"J"_s)
                continue;
            const double qty = number(qryHand1, u"QTY"_s);
            auto found = std::find_if(
                list.begin(), list.end(), [&code](const auto &entry) { return entry->MERCHTYPE == code; });
            if (found != list.end()) {
                (*found)->QTY += qty;
                continue;
            }
            auto entry = std::make_shared<TPOSMEObj>();
            entry->assignBase(*row);
            entry->MERCHTYPE = code;
            entry->QTY = qty;
            entry->MERCHTYPEI = trimmedText(qryHand1, u"MERCHTYPEI"_s);
            list << entry;
        }
    });
    for (const auto &entry : list) {
        const double amount = tierAmount(entry->MEONY_BUY, entry->MEONY_SEND, entry->QTY);
        if (amount <= 0)
            continue;
        DoProduct(entry->MB080);
        appendDiscountLine(*this, entry->INVMB001, entry->MB080, entry->MB002, amount, entry->MERCHTYPE);
    }
}
