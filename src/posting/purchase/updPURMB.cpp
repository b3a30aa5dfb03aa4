/*
 * Maintains supplier prices in PURMB, and the quantity breaks in PURMC where a price row keeps its
 * prices there. Approvals work on the row with exactly their start date, and cancelling one brings
 * back the newest other approval. Orders, order changes and receipts instead look for the row
 * valid on their date, refresh it or insert a new one, and do nothing on cancel. In that second
 * path Query1 stays on the price row while Query2 writes, because the row's key and its MB010 are
 * still read from it afterwards.
 */
#include "core/NumberUtils.h"
#include "posting/purchase/PriceApprovals.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// Matches one row by its full key, start date MB014 included, unlike the lookups for orders and
// receipts, which accept a row that started earlier.
const QStringList kPriceWhere { u" WHERE MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
    u"   and MB004=:MB004 and MB014=:MB014"_s };

const QStringList kApprovedInsert {
    u"INSERT INTO $$PURMB (MB001 ,MB002 ,MB003 ,MB004 ,MB007,MB008 ,MB010 ,MB011 ,MB012,MB013 , "_s,
    u" MB014 ,MB015,MB016,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"     VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB007 ,:MB008 ,:MB010 ,:MB011 ,:MB012,:MB013 , "_s,
    u" :MB014,:MB015,:MB016 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
};

// MB015 is left out here: the lookups treat an empty or null MB015 as a price without an end.
const QStringList kOrderInsert {
    u"INSERT INTO $$PURMB (MB001 ,MB002 ,MB003 ,MB004 ,MB008 ,MB010 ,MB011 ,MB013 , "_s,
    u" MB014 ,MB016 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB008 ,:MB010 ,:MB011 ,:MB013 , "_s,
    u" :MB014 ,:MB016 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
};

// The tax flag of a refreshed price: "Y" when the document's tax kind is "1".
QString taxFlag(const QString &xTaxKind)
{
    return xTaxKind == u"1"_s ? u"Y"_s : u"N"_s;
}

} // namespace

// Where an order or order change finds the price key, its date, tax kind and
// MB016, and what it writes.
struct TUpdatePURMB::OrderPrice {
    QStringList key; // MB001-MB004
    QString date, taxKind, mb016;
    // Has to use the parameters openValidRow binds, MB001 to MB004, MB014 and MB015, and to sort
    // by MB014 descending, as only the first row is used.
    QStringList select;
    // Goes only into a new row; an existing row or break takes the price from FOtherVar.
    double insertedPrice;
    int alert;
};

// BeginUpdate has to come first: the methods called below read Action, FConfirmDate and FOtherVar
// from the object, not from parameters. A code without a branch leaves the result true.
bool TUpdatePURMB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNPURI03"_s))
        result = updateByApproval(xQrySource);
    else if (IsTxn(u"TXNPURI07"_s))
        result = updateByOrder(xQrySource);
    else if (IsTxn(u"TXNPURI08"_s))
        result = updateByOrderChange(xQrySource);
    else if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
        result = updateByReceipt(xQrySource);
    else if (IsTxn(u"TXNPURI14"_s))
        result = updateByItemApproval(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Index 1 is the price and 2 the quantity. A missing entry or one that is not a number gives 0,
// which the callers take as no price.
double TUpdatePURMB::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

// Takes the key from the row Query1 stands on, so it must be called before Query1 is closed or
// reused. MB014 is the row's own start date; with the document's date instead, an update would
// miss a row that started earlier.
lineUpdaters::Values TUpdatePURMB::rowKey() const
{
    lineUpdaters::Values key;
    for (const char16_t *column : { u"MB001", u"MB002", u"MB003", u"MB004", u"MB014" })
        key.append({ QString::fromUtf16(column), Query1.fieldByName(QString::fromUtf16(column)).value() });
    return key;
}

// ===== approvals

bool TUpdatePURMB::updateByApproval(plat::db::Query &xQrySource)
{
    return approve(xQrySource, priceApproval());
}

bool TUpdatePURMB::updateByItemApproval(plat::db::Query &xQrySource)
{
    return approve(xQrySource, itemPriceApproval());
}

// xLine is the posted line itself on confirm, or the earlier approval found in Query2 on cancel;
// both have the columns xApproval names. Query1 is reused for the insert, so its former row is
// lost.
void TUpdatePURMB::insertApproved(plat::db::Query &xLine, const PriceApproval &xApproval)
{
    const auto column = [&](const QString &xColumn) { return xLine.fieldByName(xColumn).value(); };
    lineUpdaters::insertReported(*this, Query1, kApprovedInsert,
        { { u"MB001"_s, column(xApproval.item) }, { u"MB002"_s, column(xApproval.supplier) },
            { u"MB003"_s, column(xApproval.currency) }, { u"MB004"_s, column(xApproval.unit) },
            { u"MB007"_s, column(xApproval.mb007) }, { u"MB008"_s, column(xApproval.date) },
            { u"MB010"_s, column(xApproval.posted) },
            { u"MB011"_s, lineUpdaters::number(xLine, xApproval.mb011) },
            { u"MB012"_s, column(xApproval.mb012) }, { u"MB013"_s, column(xApproval.mb013) },
            { u"MB014"_s, column(xApproval.effective) }, { u"MB015"_s, column(xApproval.mb015) },
            { u"MB016"_s, column(xApproval.mb016) } },
        u"PURMB"_s, xApproval.priceAlert);
}

// The two approval kinds differ only in xApproval, which names the columns to read and the number
// reported on failure.
bool TUpdatePURMB::approve(plat::db::Query &xQrySource, const PriceApproval &xApproval)
{
    StartMsg(u"PURMB"_s, xApproval.keyText(xQrySource));
    try {
        const lineUpdaters::Values key { { u"MB001"_s, lineUpdaters::text(xQrySource, xApproval.item) },
            { u"MB002"_s, lineUpdaters::text(xQrySource, xApproval.supplier) },
            { u"MB003"_s, lineUpdaters::text(xQrySource, xApproval.currency) },
            { u"MB004"_s, lineUpdaters::text(xQrySource, xApproval.unit) },
            { u"MB014"_s, lineUpdaters::text(xQrySource, xApproval.effective) } };
        const bool found = lineUpdaters::open(
            *this, Query1, QStringList { u"SELECT * FROM $$PURMB"_s } + kPriceWhere, key);
        // On confirm, a missing row is inserted and an existing one is overwritten if its MB008 is
        // not after the approval date. Equal dates overwrite too, so of two approvals on one day
        // the one posted last wins. The dates are compared as text, which needs a form that sorts
        // by time.
        if (Action == u"A"_s) {
            if (!found)
                insertApproved(xQrySource, xApproval);
            else if (lineUpdaters::text(Query1, u"MB008"_s)
                <= lineUpdaters::text(xQrySource, xApproval.date)) {
                // A row priced by a later document keeps its price.
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                const auto column
                    = [&](const QString &xColumn) { return xQrySource.fieldByName(xColumn).value(); };
                // Reuses Query1, so NewFlag had to be worked out from the old row first. MB014
                // appears in both SET and WHERE with the same value, so the key does not change.
                lineUpdaters::exec(*this, Query1,
                    QStringList {
                        u"UPDATE $$PURMB SET MB007=:MB007,MB008=:MB008,MB010=:MB010,MB011=:MB011,MB012=:MB012, "_s,
                        u"   MB013=:MB013,MB014=:MB014,MB015=:MB015,MB016=:MB016,FLAG=:FLAG "_s }
                        + kPriceWhere,
                    lineUpdaters::Values(key)
                        << std::pair { u"MB007"_s, column(xApproval.mb007) }
                        << std::pair { u"MB008"_s, column(xApproval.date) }
                        << std::pair { u"MB010"_s, column(xApproval.posted) }
                        << std::pair { u"MB011"_s,
                               QVariant(lineUpdaters::number(xQrySource, xApproval.mb011)) }
                        << std::pair { u"MB012"_s, column(xApproval.mb012) }
                        << std::pair { u"MB013"_s, column(xApproval.mb013) }
                        << std::pair { u"MB015"_s, column(xApproval.mb015) }
                        << std::pair { u"MB016"_s, column(xApproval.mb016) }
                        << std::pair { u"FLAG"_s, QVariant(NewFlag) });
            }
        } else if (Action == u"B"_s) {
            // The row goes; the newest other confirmed approval of the price comes back.
            lineUpdaters::exec(*this, Query1, QStringList { u"DELETE $$PURMB "_s } + kPriceWhere, key);
            // The delete above must come first, since the restored row has the same key. The line
            // being cancelled must already be un-confirmed, or it could be found again here.
            // Without another approval the price stays deleted.
            if (xApproval.openLatest(*this, Query2, xQrySource))
                insertApproved(Query2, xApproval);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMB"_s, xApproval.priceAlert, e);
    }
}

// ===== price refresh

bool TUpdatePURMB::openValidRow(const QStringList &xSelect, const QStringList &xKey, const QString &xDate)
{
    // The same date is bound to both ends: a row counts from its MB014 on, but no longer on the
    // day of its MB015. With rows starting on days 1 and 10 and no end, day 12 finds both and the
    // descending order puts the one from day 10 first.
    return lineUpdaters::open(*this, Query1, xSelect,
        { { u"MB001"_s, xKey.value(0) }, { u"MB002"_s, xKey.value(1) }, { u"MB003"_s, xKey.value(2) },
            { u"MB004"_s, xKey.value(3) }, { u"MB015"_s, xDate }, { u"MB014"_s, xDate } });
}

void TUpdatePURMB::repriceBreak(double xPrice, double xQuantity)
{
    // Other rows have their price in MB011, which the callers have dealt with already.
    if (lineUpdaters::text(Query1, u"MB010"_s) != u"Y"_s)
        return;
    const lineUpdaters::Values row { { u"MC001"_s, Query1.fieldByName(u"MB001"_s).value() },
        { u"MC002"_s, Query1.fieldByName(u"MB002"_s).value() },
        { u"MC003"_s, Query1.fieldByName(u"MB003"_s).value() },
        { u"MC004"_s, Query1.fieldByName(u"MB004"_s).value() },
        { u"MC008"_s, Query1.fieldByName(u"MB014"_s).value() } };
    // Sorted descending, the first hit is the largest threshold the quantity reaches. With breaks
    // at 1, 100 and 500, a quantity of 250 reprices the break at 100; a quantity below the lowest
    // break finds none and changes nothing.
    if (!lineUpdaters::open(*this, Query2,
            { u"select * from $$PURMC"_s, u" where MC001=:MC001 and MC002=:MC002 and MC003=:MC003"_s,
                u"   and MC004=:MC004 and MC008=:MC008 and MC005<=:MC005 order by MC005 desc "_s },
            lineUpdaters::Values(row) << std::pair { u"MC005"_s, QVariant(xQuantity) }))
        return;
    NewFlag = nextFlag(Query2.fieldByName(u"FLAG"_s).asInteger());
    // Copied before Query2 is reused. The update needs the threshold that was found, 100 in the
    // case of 250 pieces, as no break need exist at the quantity itself.
    const QVariant threshold = Query2.fieldByName(u"MC005"_s).value();
    lineUpdaters::exec(*this, Query2,
        { u"Update $$PURMC set FLAG=:FLAG,MC006=:MC006 "_s,
            u" where MC001=:MC001 and MC002=:MC002 and MC003=:MC003"_s,
            u"   and MC004=:MC004 and MC008=:MC008 and MC005=:MC005 "_s },
        lineUpdaters::Values(row) << std::pair { u"FLAG"_s, QVariant(NewFlag) }
                                  << std::pair { u"MC006"_s, QVariant(xPrice) }
                                  << std::pair { u"MC005"_s, threshold });
}

// Unlike an order, a receipt without a usable price still updates an existing row, because the row
// also records receipt dates.
bool TUpdatePURMB::updateByReceipt(plat::db::Query &xQrySource)
{
    const QStringList key { lineUpdaters::text(xQrySource, u"TH004"_s),
        lineUpdaters::text(xQrySource, u"TG005"_s), lineUpdaters::text(xQrySource, u"TG007"_s),
        lineUpdaters::text(xQrySource, u"TH056"_s) };
    StartMsg(u"PURMB"_s, key.join(u' '));
    try {
        if (Action != u"A"_s)
            return true;
        const double price = other(1), quantity = other(2);
        const QString date = FConfirmDate;
        const QString mq018 = lineUpdaters::text(xQrySource, u"MQ018"_s);
        // Only MQ018 "N" or a zero price rules out a new row and the repricing of a break. Moving
        // MB008 and MB011 on an existing row asks for more, namely exactly "Y".
        const bool priced = mq018 != u"N"_s && CompareFloat(price, 0) != 0;
        if (!openValidRow(
                { u"select * from $$PURMB"_s, u" where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
                    u"   and MB004=:MB004 and (MB015>:MB015 or MB015='' or MB015 is null) and MB014<=:MB014 ORDER BY MB014 desc "_s },
                key, date)) {
            if (!priced)
                return true;
            // The new row starts on the confirm date and is marked "N" in MB010, so its price is
            // held in MB011 and not in breaks.
            lineUpdaters::insertReported(*this, Query1,
                { u"INSERT INTO $$PURMB (MB001 ,MB002 ,MB003 ,MB004 ,MB005,MB008 ,MB009,MB010 ,MB011 ,MB013 , "_s,
                    u" MB014 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u"     VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB005 ,:MB008 ,:MB009,:MB010 ,:MB011 ,:MB013 , "_s,
                    u" :MB014  ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                { { u"MB001"_s, key.value(0) }, { u"MB002"_s, key.value(1) }, { u"MB003"_s, key.value(2) },
                    { u"MB004"_s, key.value(3) }, { u"MB005"_s, date }, { u"MB008"_s, date },
                    { u"MB009"_s, date }, { u"MB010"_s, u"N"_s }, { u"MB011"_s, price },
                    { u"MB013"_s, taxFlag(lineUpdaters::text(xQrySource, u"TG010"_s)) },
                    { u"MB014"_s, date } },
                u"PURMB"_s, 257);
            Msg[0].clear();
            return true;
        }
        // The statement runs even when only FLAG changes.
        NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
        // The SET list and the bound values grow together: a column added to one needs its value
        // in the other. rowKey supplies the values for the WHERE clause.
        QString set = u"FLAG=:FLAG"_s;
        lineUpdaters::Values values = rowKey();
        values.append({ u"FLAG"_s, NewFlag });
        // MB009 only moves forward, so a receipt posted late with an older date leaves it alone.
        if (lineUpdaters::text(Query1, u"MB009"_s) < date) {
            set += u",MB009=:MB009"_s;
            values.append({ u"MB009"_s, date });
        }
        // Filled once: the first receipt that finds MB005 blank sets it, and later ones do not
        // touch it.
        if (lineUpdaters::text(Query1, u"MB005"_s).trimmed().isEmpty()) {
            set += u",MB005=:MB005"_s;
            values.append({ u"MB005"_s, date });
        }
        if (lineUpdaters::text(Query1, u"MB008"_s) <= date && mq018 == u"Y"_s
            && CompareFloat(price, 0) != 0) {
            set += u",MB008=:MB008"_s;
            values.append({ u"MB008"_s, date });
            // Only a row marked "N" takes the price here; for one marked "Y" it goes into a break
            // further down.
            if (lineUpdaters::text(Query1, u"MB010"_s) == u"N"_s) {
                set += u",MB011=:MB011"_s;
                values.append({ u"MB011"_s, price });
            }
        }
        // Runs on Query2 because repriceBreak still reads the price row from Query1.
        lineUpdaters::exec(*this, Query2,
            { u"Update $$PURMB set "_s + set, u" where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
                u"   and MB004=:MB004 and MB014=:MB014 "_s },
            values);
        if (!priced)
            return true;
        repriceBreak(price, quantity);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMB"_s, 257, e);
    }
}

// Shared by orders and order changes, which have already ruled out cancels and documents without a
// price. It ends in one of three ways: a new row, no change because a later document set the
// price, or a refreshed row with its break.
void TUpdatePURMB::refreshFromOrder(const OrderPrice &xOrder)
{
    const double price = other(1), quantity = other(2);
    if (!openValidRow(xOrder.select, xOrder.key, xOrder.date)) {
        lineUpdaters::insertReported(*this, Query1, kOrderInsert,
            { { u"MB001"_s, xOrder.key.value(0) }, { u"MB002"_s, xOrder.key.value(1) },
                { u"MB003"_s, xOrder.key.value(2) }, { u"MB004"_s, xOrder.key.value(3) },
                { u"MB008"_s, xOrder.date }, { u"MB010"_s, u"N"_s }, { u"MB011"_s, xOrder.insertedPrice },
                { u"MB013"_s, taxFlag(xOrder.taxKind) }, { u"MB014"_s, xOrder.date },
                { u"MB016"_s, xOrder.mb016 } },
            u"PURMB"_s, xOrder.alert);
        return;
    }
    // A row priced by a later document keeps its price.
    if (lineUpdaters::text(Query1, u"MB008"_s) > xOrder.date)
        return;
    NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
    // An MB010 of "N" puts the price into MB011, and "Y" leaves it to repriceBreak. With any other
    // value just FLAG and MB008 change.
    const bool single = lineUpdaters::text(Query1, u"MB010"_s) == u"N"_s;
    lineUpdaters::Values values = rowKey();
    values << std::pair { u"FLAG"_s, QVariant(NewFlag) } << std::pair { u"MB008"_s, QVariant(xOrder.date) };
    if (single)
        values.append({ u"MB011"_s, price });
    lineUpdaters::exec(*this, Query2,
        { single ? u"Update $$PURMB set FLAG=:FLAG,MB008=:MB008,MB011=:MB011 "_s
                 : u"Update $$PURMB set FLAG=:FLAG,MB008=:MB008 "_s,
            u" where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
            u"   and MB004=:MB004 and MB014=:MB014 "_s },
        values);
    // Needs Query1 still on the price row, which is why the update above went through Query2.
    repriceBreak(price, quantity);
}

// Validity is judged on the confirm date, which also becomes MB008, and MB014 of a new row.
bool TUpdatePURMB::updateByOrder(plat::db::Query &xQrySource)
{
    const QStringList key { lineUpdaters::text(xQrySource, u"TD004"_s),
        lineUpdaters::text(xQrySource, u"TC004"_s), lineUpdaters::text(xQrySource, u"TC005"_s),
        lineUpdaters::text(xQrySource, u"TD009"_s) };
    StartMsg(u"PURMB"_s, key.join(u' '));
    try {
        if (Action != u"A"_s || lineUpdaters::text(xQrySource, u"MQ018"_s) == u"N"_s || other(1) == 0)
            return true;
        refreshFromOrder({ key, FConfirmDate, lineUpdaters::text(xQrySource, u"TC018"_s),
            lineUpdaters::text(xQrySource, u"TD020"_s),
            { u"select * from $$PURMB"_s, u" where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
                u"   and MB004=:MB004 and MB014<=:MB014 and (MB015>:MB015 or MB015='' or MB015 is null) ORDER BY MB014 desc "_s },
            other(1), 665 });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMB"_s, 665, e);
    }
}

// Uses the change's own date TE004 where an order uses the confirm date, both to find the row and
// to stamp it.
bool TUpdatePURMB::updateByOrderChange(plat::db::Query &xQrySource)
{
    const QStringList key { lineUpdaters::text(xQrySource, u"TF005"_s),
        lineUpdaters::text(xQrySource, u"TE005"_s), lineUpdaters::text(xQrySource, u"TE007"_s),
        lineUpdaters::text(xQrySource, u"TF010"_s) };
    StartMsg(u"PURMB"_s, key.join(u' '));
    try {
        // TF011 is compared with TF111, and equal values end the method: a change with 12.5 in
        // both, say one that alters only the quantity, leaves the price row and its breaks
        // untouched.
        const double newPrice = lineUpdaters::number(xQrySource, u"TF011"_s);
        if (Action != u"A"_s || lineUpdaters::text(xQrySource, u"MQ018"_s) == u"N"_s
            || CompareFloat(other(1), 0) == 0 || newPrice == lineUpdaters::number(xQrySource, u"TF111"_s))
            return true;
        refreshFromOrder({ key, lineUpdaters::text(xQrySource, u"TE004"_s),
            lineUpdaters::text(xQrySource, u"TE018"_s), lineUpdaters::text(xQrySource, u"TF019"_s),
            { u"SELECT * FROM $$PURMB"_s, u" WHERE MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
                u"   and MB004=:MB004 and (MB015>:MB015 or MB015='' or MB015 is null) and MB014<=:MB014 "_s,
                u"   order by MB014 desc "_s },
            newPrice, 855 });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMB"_s, 855, e);
    }
}
