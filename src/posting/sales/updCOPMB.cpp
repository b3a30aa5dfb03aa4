/*
 * Keeps the customer price rows in COPMB, and their quantity breaks in COPMC, in step with
 * confirmed orders, order changes and deliveries. Each handler builds a PriceKey from its own
 * source columns, and openPriceRow leaves the row valid on the document's date on Query1. Without
 * such a row a new one may be inserted; otherwise the row found is updated through Query2, so that
 * Query1 still holds its key for refreshBreak. Only action "A" writes, so taking a document back
 * leaves prices as they are. TXNCOPI05 is accepted without writing.
 */
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

// Holds four of the five columns that identify a price row. The fifth, the start date MB017, comes
// from the row openPriceRow finds, or from the document's date for a new row.
struct TUpdateCOPMB::PriceKey {
    QString customer, item, unit, currency;
    QString text() const { return QStringList { customer, item, unit, currency }.join(u' '); }
};

namespace {

// MB017 has to stay in this condition: one customer, item, unit and currency can have several rows
// with different start dates, and only the one that was read may change.
const QStringList kPriceRowWhere { u" where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
    u"   and MB004=:MB004 and MB017=:MB017 "_s };

// The tax flag of a new price: "Y" when the document's tax kind is "1".
QString priceTaxFlag(const QString &xTaxKind)
{
    return xTaxKind == u"1"_s ? u"Y"_s : u"N"_s;
}

} // namespace

bool TUpdateCOPMB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI05"_s))
        result = true;
    else if (IsTxn(u"TXNCOPI06"_s))
        result = UpdateFromOrder(xQrySource);
    else if (IsTxn(u"TXNCOPI07"_s))
        result = UpdateFromOrderChange(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Entry 1 of the caller's list; a missing entry gives 0, which UpdateFromOrderChange takes as no
// price to post.
double TUpdateCOPMB::price() const
{
    return FOtherVar.toList().value(1).toDouble();
}

// Entry 2 of the same list. It only serves to choose the price break in refreshBreak.
double TUpdateCOPMB::quantity() const
{
    return FOtherVar.toList().value(2).toDouble();
}

// Finds the row in force on xDate: started on or before it, and ending after it or with no end
// date. A row whose MB018 equals xDate no longer counts. The descending order puts the latest
// start first, so with rows starting in January, February and April, a March date gets the
// February row. On true, Query1 stands on that row and the callers read their columns from it.
bool TUpdateCOPMB::openPriceRow(const PriceKey &xKey, const QString &xDate)
{
    return lineUpdaters::open(*this, Query1,
        { u"select * from $$COPMB "_s, u"where MB001=:MB001 and MB002=:MB002 and MB003=:MB003"_s,
            u"   and MB004=:MB004 and (MB018>:MB018 or MB018='' or MB018 is null) and MB017<=:MB017 "_s,
            u"ORDER BY MB017 desc "_s },
        { { u"MB001"_s, xKey.customer }, { u"MB002"_s, xKey.item }, { u"MB003"_s, xKey.unit },
            { u"MB004"_s, xKey.currency }, { u"MB018"_s, xDate }, { u"MB017"_s, xDate } });
}

void TUpdateCOPMB::insertPriceRow(
    const QStringList &xLines, const QList<std::pair<QString, QVariant>> &xValues, int xLine)
{
    // Only the insert failed; the line goes on without the new price.
    lineUpdaters::insertReported(*this, Query1, xLines, xValues, u"COPMB"_s, xLine);
}

// Writes xPrice into the break that xQuantity reaches: the one with the highest MC005 not above
// it. With breaks at 10, 50 and 100, a quantity of 60 changes the 50 break, and a quantity of 5
// changes none. Query1 must still stand on the price row, since the break's key is taken from
// there.
void TUpdateCOPMB::refreshBreak(double xPrice, double xQuantity)
{
    const lineUpdaters::Values row { { u"MC001"_s, Query1.fieldByName(u"MB001"_s).value() },
        { u"MC002"_s, Query1.fieldByName(u"MB002"_s).value() },
        { u"MC003"_s, Query1.fieldByName(u"MB003"_s).value() },
        { u"MC004"_s, Query1.fieldByName(u"MB004"_s).value() },
        { u"MC009"_s, Query1.fieldByName(u"MB017"_s).value() } };
    if (!lineUpdaters::open(*this, Query2,
            { u"select * from $$COPMC"_s, u" where MC001=:MC001 and MC002=:MC002 and MC003=:MC003"_s,
                u"   and MC004=:MC004 and MC009=:MC009 and MC005<=:MC005 order by MC005 desc "_s },
            lineUpdaters::Values(row) << std::pair { u"MC005"_s, QVariant(xQuantity) }))
        return;
    OldFlag = Query2.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    // Read before the update below reuses Query2; it pins the update to this one break, where the
    // search condition MC005<=:MC005 would also match the lower ones.
    const QVariant breakQuantity = Query2.fieldByName(u"MC005"_s).value();
    lineUpdaters::exec(*this, Query2,
        { u"Update $$COPMC set FLAG=:FLAG,MC006=:MC006 "_s,
            u" where MC001=:MC001 and MC002=:MC002 and MC003=:MC003"_s,
            u"   and MC004=:MC004 and MC009=:MC009 and MC005=:MC005 "_s },
        lineUpdaters::Values(row) << std::pair { u"FLAG"_s, QVariant(NewFlag) }
                                  << std::pair { u"MC006"_s, QVariant(xPrice) }
                                  << std::pair { u"MC005"_s, breakQuantity });
}

// MB007 decides where the price goes: "N" puts it in the row's own MB008, "Y" leaves MB008 alone
// and passes it to refreshBreak, and another value moves only the date MB009. Query1 must stand on
// the row to change.
void TUpdateCOPMB::refreshPrice(const QString &xDate, double xPrice, double xQuantity)
{
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    const QString kind = lineUpdaters::text(Query1, u"MB007"_s);
    lineUpdaters::Values values { { u"FLAG"_s, NewFlag }, { u"MB009"_s, xDate } };
    QStringList lines { kind == u"N"_s ? u"Update $$COPMB set FLAG=:FLAG,MB009=:MB009,MB008=:MB008 "_s
                                       : u"Update $$COPMB set FLAG=:FLAG,MB009=:MB009 "_s };
    if (kind == u"N"_s)
        values.append({ u"MB008"_s, xPrice });
    // The key is the row's own, not the document's: MB017 here is the stored start date, which may
    // be earlier than xDate.
    for (const char16_t *column : { u"MB001", u"MB002", u"MB003", u"MB004", u"MB017" })
        values.append({ QString::fromUtf16(column), Query1.fieldByName(QString::fromUtf16(column)).value() });
    lineUpdaters::exec(*this, Query2, lines + kPriceRowWhere, values);
    if (kind == u"Y"_s)
        refreshBreak(xPrice, xQuantity);
}

// Nothing is written when MQ018 is "N" or the line's TD011 is zero. A new row takes TD011 as its
// price, while an existing one takes price(). A row whose MB009 is later than the confirm date is
// left alone; on an equal date the document posted last wins.
bool TUpdateCOPMB::UpdateFromOrder(plat::db::Query &xQrySource)
{
    const PriceKey key { lineUpdaters::text(xQrySource, u"TC004"_s),
        lineUpdaters::text(xQrySource, u"TD004"_s), lineUpdaters::text(xQrySource, u"TD010"_s),
        lineUpdaters::text(xQrySource, u"TC008"_s) };
    StartMsg(u"COPMB"_s, key.text() + u' ');
    try {
        const double listed = lineUpdaters::number(xQrySource, u"TD011"_s);
        if (Action != u"A"_s || lineUpdaters::text(xQrySource, u"MQ018"_s) == u"N"_s
            || CompareFloat(listed, 0) == 0)
            return true;
        const QString date = FConfirmDate;
        if (!openPriceRow(key, date))
            insertOrderPrice(key, listed, date, lineUpdaters::text(xQrySource, u"TC016"_s), 445);
        else if (lineUpdaters::text(Query1, u"MB009"_s) <= date)
            refreshPrice(date, price(), quantity());
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMB"_s, 445, e);
    }
}

// The new row gets MB007 "N", so a later refreshPrice writes straight into its MB008. xDate fills
// both MB009 and the start date MB017, which lets openPriceRow find the row from that day on.
void TUpdateCOPMB::insertOrderPrice(
    const PriceKey &xKey, double xPrice, const QString &xDate, const QString &xTaxKind, int xLine)
{
    insertPriceRow({ u"INSERT INTO $$COPMB (MB001 ,MB002 ,MB003 ,MB004 ,MB007,MB008 ,MB009 ,MB013 , "_s,
                       u" MB017 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                       u"VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB007,:MB008 ,:MB009 ,:MB013 , "_s,
                       u" :MB017 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
        { { u"MB001"_s, xKey.customer }, { u"MB002"_s, xKey.item }, { u"MB003"_s, xKey.unit },
            { u"MB004"_s, xKey.currency }, { u"MB007"_s, u"N"_s }, { u"MB008"_s, xPrice },
            { u"MB009"_s, xDate }, { u"MB013"_s, priceTaxFlag(xTaxKind) }, { u"MB017"_s, xDate } },
        xLine);
}

// Works like UpdateFromOrder, but only for a line whose price really changes: TF013 must differ
// from TF113, and price() must not be zero.
bool TUpdateCOPMB::UpdateFromOrderChange(plat::db::Query &xQrySource)
{
    const PriceKey key { lineUpdaters::text(xQrySource, u"TE007"_s),
        lineUpdaters::text(xQrySource, u"TF005"_s), lineUpdaters::text(xQrySource, u"TF010"_s),
        lineUpdaters::text(xQrySource, u"TE011"_s) };
    StartMsg(u"COPMB"_s, key.text());
    try {
        const double changed = lineUpdaters::number(xQrySource, u"TF013"_s);
        if (Action != u"A"_s || lineUpdaters::text(xQrySource, u"MQ018"_s) == u"N"_s
            || CompareFloat(price(), 0) == 0
            || CompareFloat(changed, lineUpdaters::number(xQrySource, u"TF113"_s)) == 0)
            return true;
        // The change's own date is used here, not FConfirmDate, both to find the row and to stamp
        // it.
        const QString date = lineUpdaters::text(xQrySource, u"TE004"_s);
        if (!openPriceRow(key, date))
            insertOrderPrice(key, changed, date, lineUpdaters::text(xQrySource, u"TE018"_s), 621);
        else if (lineUpdaters::text(Query1, u"MB009"_s) <= date)
            refreshPrice(date, price(), quantity());
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMB"_s, 621, e);
    }
}

// Besides the price, a delivery keeps the row's delivery dates, so an existing row is updated even
// when the line has no price or MQ018 is "N". A missing row is inserted only for a priced line
// whose MQ018 is not "N".
bool TUpdateCOPMB::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    const PriceKey key { lineUpdaters::text(xQrySource, u"TG004"_s),
        lineUpdaters::text(xQrySource, u"TH004"_s), lineUpdaters::text(xQrySource, u"TH009"_s),
        lineUpdaters::text(xQrySource, u"TG011"_s) };
    StartMsg(u"COPMB"_s, key.text());
    if (Action != u"A"_s)
        return true;
    try {
        const QString postsPrices = lineUpdaters::text(xQrySource, u"MQ018"_s);
        const double listed = lineUpdaters::number(xQrySource, u"TH012"_s);
        const bool priced = CompareFloat(listed, 0) != 0;
        const QString date = FConfirmDate;
        if (!openPriceRow(key, date)) {
            if (postsPrices != u"N"_s && priced)
                insertPriceRow(
                    { u"INSERT INTO $$COPMB (MB001 ,MB002 ,MB003 ,MB004 ,MB007,MB008 ,MB009 ,MB010,MB011,MB013, "_s,
                        u" MB014 ,MB017 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                        u"VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB007,:MB008 ,:MB009 ,:MB010,:MB011,:MB013 , "_s,
                        u" :MB014 ,:MB017 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                    { { u"MB001"_s, key.customer }, { u"MB002"_s, key.item }, { u"MB003"_s, key.unit },
                        { u"MB004"_s, key.currency }, { u"MB007"_s, u"N"_s }, { u"MB008"_s, listed },
                        { u"MB009"_s, date }, { u"MB010"_s, date },
                        { u"MB011"_s, lineUpdaters::text(xQrySource, u"TH019"_s) },
                        { u"MB013"_s, priceTaxFlag(lineUpdaters::text(xQrySource, u"TG017"_s)) },
                        { u"MB014"_s, date }, { u"MB017"_s, date } },
                    825);
            Msg[0].clear();
            return true;
        }
        OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
        NewFlag = nextFlag(OldFlag);
        const QString kind = lineUpdaters::text(Query1, u"MB007"_s);
        // A row priced by a later document keeps its price and breaks.
        const bool current = lineUpdaters::text(Query1, u"MB009"_s) <= date;
        QString set = u"Update $$COPMB set "_s + u"FLAG=:FLAG"_s;
        lineUpdaters::Values values { { u"FLAG"_s, NewFlag } };
        // MB010 only moves forward, so a delivery posted late with an earlier date does not set it
        // back.
        if (lineUpdaters::text(Query1, u"MB010"_s) < date) {
            set += u",MB010=:MB010"_s;
            values.append({ u"MB010"_s, date });
        }
        // MB014 is filled once, while still blank, and later deliveries keep it.
        if (plat::trim(lineUpdaters::text(Query1, u"MB014"_s)).isEmpty()) {
            set += u",MB014=:MB014"_s;
            values.append({ u"MB014"_s, date });
        }
        // MB009 moves only together with a posted price; otherwise an unpriced delivery would make
        // the row look newer and block the price of a document dated before it.
        if (current && postsPrices == u"Y"_s && priced) {
            set += u",MB009=:MB009"_s;
            values.append({ u"MB009"_s, date });
            if (kind == u"N"_s) {
                set += u",MB008=:MB008"_s;
                values.append({ u"MB008"_s, price() });
            }
        }
        for (const char16_t *column : { u"MB001", u"MB002", u"MB003", u"MB004", u"MB017" })
            values.append(
                { QString::fromUtf16(column), Query1.fieldByName(QString::fromUtf16(column)).value() });
        lineUpdaters::exec(*this, Query2, QStringList { set } + kPriceRowWhere, values);
        if (current && postsPrices != u"N"_s && priced && kind == u"Y"_s)
            refreshBreak(price(), quantity());
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMB"_s, 825, e);
    }
}
