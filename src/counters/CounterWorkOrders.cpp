// Work-order counters: "MOCALLOCATED" (material still to issue to open work
// orders), "MOCONORDER" (quantity still to come from open work orders) and
// "MOCUNITPRICE" (the price of work on an item for a partner and process).
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterFilters.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Adds up TB004 less TB005 over the lines still short. The condition TB004>TB005 keeps an
// over-issued line from offsetting another: lines of 10 with 4 issued and 5 with 8 issued give 6,
// not 3.
QVariant TdmCounter::MocAllocated(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xBeginDate)
{
    QVariant result = 0;
    // An empty list means no warehouse filter, so every warehouse that passes MC005='Y' counts.
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    // Dates, factory and warehouses are bound, never written into the statement.
    QStringList lines { u"SELECT MOUNT=ISNULL(SUM(TB004),0)-ISNULL(SUM(TB005),0) FROM $$MOCTB AS MOCTB  "_s,
        u"  LEFT JOIN $$CMSMC AS CMSMC ON TB009=MC001,$$MOCTA AS MOCTA "_s,
        u"  LEFT JOIN $$CMSMQ AS CMSMQ ON TA001=MQ001 "_s,
        u" WHERE TA001=TB001 AND TA002=TB002 AND TB003=:TB003 "_s,
        u"   AND MC005='Y' AND TB018='Y' AND (TA011<>'Y' AND TA011<>'y') "_s,
        u"   AND MQ014='Y' AND (TB011='1' OR TB011='2') "_s, u"   AND TB004>TB005 "_s };
    // Each optional condition adds its own marker. The binds further down repeat the same tests,
    // and a change to one side needs the same change on the other.
    if (!xDate.isEmpty())
        lines << u" AND TB015<=:TB015B "_s;
    if (!xBeginDate.isEmpty())
        lines << u" AND TB015>=:TB015A "_s;
    if (!xFactory.isEmpty())
        lines << u" AND TA019=:TA019 "_s;
    if (!warehouses.isEmpty())
        lines << u" AND (TB009 in ("_s + counters::listParameters(u"TB009_"_s, warehouses.size()) + u") ) "_s;
    try {
        counters::setTextQuery(qryCounter, lines);
        qryCounter.paramByName(u"TB003"_s).setAsString(xItemID);
        if (!xDate.isEmpty())
            qryCounter.paramByName(u"TB015B"_s).setAsString(xDate);
        if (!xBeginDate.isEmpty())
            qryCounter.paramByName(u"TB015A"_s).setAsString(xBeginDate);
        if (!xFactory.isEmpty())
            qryCounter.paramByName(u"TA019"_s).setAsString(xFactory);
        // Prefix and list must be those given to listParameters above, or markers and values no
        // longer match.
        counters::bindList(qryCounter, u"TB009_"_s, warehouses);
        qryCounter.open();
        qryCounter.first();
        // A SUM without GROUP BY yields one row even when no line matches, and ISNULL turns that
        // row into 0, so nothing allocated is not seen as an empty result.
        if (!qryCounter.isEmpty()) {
            const TField &mount = qryCounter.fieldByName(u"MOUNT"_s);
            result = mount.isNull() ? QVariant(0) : QVariant(mount.asFloat());
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        // After an error the caller gets 0, the same value as for an item with nothing allocated;
        // only the alert entry tells the two apart.
        WriteToAlertFile(u"CounterS"_s, u"LINE[10028] "_s + plat::errorText(e));
    }
    return result;
}

// Returns a pair: the open quantity, TA015 less TA017 and TA018, and the earliest TA010 among the
// orders counted. An order of 100 with 60 in TA017 and 5 in TA018 adds 35. Unlike MocAllocated, no
// condition drops orders with a negative rest, so those lower the total.
QVariant TdmCounter::MocOnOrder(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xBeginDate, QVariant &xMB076, const QString &xCallCalendar)
{
    QVariantList result { 0.0, QString() };
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);

    int lead = 0;
    // xMB076 may hold the lead time as a number or as text. Empty text means that it is to be read
    // from the item.
    if (xMB076.typeId() == QMetaType::QString || xMB076.typeId() == QMetaType::QByteArray) {
        const QString text = counters::variantText(xMB076);
        if (text.isEmpty()) {
            try {
                counters::setTextQuery(
                    qryCounter, { u"SELECT MB076 FROM $$INVMB INVMB WHERE MB001=:MB001"_s });
                qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
                qryCounter.open();
                qryCounter.first();
                // An item without an INVMB row keeps a lead of 0 and the count goes on; only a
                // failed query ends the method here.
                if (!qryCounter.isEmpty())
                    lead = int(std::lround(counters::fieldNumber(qryCounter, u"MB076"_s)));
                qryCounter.close();
            } catch (const std::exception &) {
                counters::closeQuietly(qryCounter); // no lead time: nothing to count
                return result;
            }
        } else {
            lead = plat::strToInt(text);
        }
    } else {
        // A fraction goes to the nearest whole number, halves away from zero: 2.5 gives 3.
        lead = int(std::lround(counters::variantNumber(xMB076)));
    }

    QString from = xBeginDate, to = xDate;
    // Any value but "N", the empty text included, moves both ends of the window by minus the lead,
    // so that the limits set against TA010 lie that much before the dates asked for. An end that
    // was not given stays open.
    if (xCallCalendar != u"N"_s) {
        if (!from.isEmpty())
            from = Calendar(u"1"_s, from, -lead, xFactory, u"L"_s).toString();
        if (!to.isEmpty())
            to = Calendar(u"1"_s, to, -lead, xFactory, u"L"_s).toString();
    }

    QStringList lines {
        u"SELECT MOUNT=ISNULL(SUM(TA015),0)-ISNULL(SUM(TA017),0)-ISNULL(SUM(TA018),0),MINDATE=MIN(TA010) FROM $$MOCTA AS MOCTA "_s,
        u"  LEFT JOIN $$CMSMC AS CMSMC ON TA020=MC001 "_s, u"  LEFT JOIN $$CMSMQ AS CMSMQ ON TA001=MQ001 "_s,
        u" WHERE TA006=:TA006 "_s, u"   AND MC005='Y' AND TA013='Y' AND (TA011<>'Y' AND TA011<>'y') "_s,
        u"   AND MQ014='Y' "_s
    };
    // The test looks at xBeginDate and not at the shifted date, just as the bind below does.
    // Marker and bind thus appear together whatever Calendar returned.
    if (!xBeginDate.isEmpty())
        lines << u" AND TA010>=:TA010A "_s;
    if (!xDate.isEmpty())
        lines << u" AND TA010<=:TA010B "_s;
    if (!xFactory.isEmpty())
        lines << u" AND TA019=:TA019 "_s;
    if (!warehouses.isEmpty())
        lines << u" AND (TA020 in ("_s + counters::listParameters(u"TA020_"_s, warehouses.size()) + u") ) "_s;
    try {
        counters::setTextQuery(qryCounter, lines);
        qryCounter.paramByName(u"TA006"_s).setAsString(xItemID);
        // The shifted date is bound here, although the original one decides whether the condition
        // exists.
        if (!xBeginDate.isEmpty())
            qryCounter.paramByName(u"TA010A"_s).setAsString(from);
        if (!xDate.isEmpty())
            qryCounter.paramByName(u"TA010B"_s).setAsString(to);
        if (!xFactory.isEmpty())
            qryCounter.paramByName(u"TA019"_s).setAsString(xFactory);
        counters::bindList(qryCounter, u"TA020_"_s, warehouses);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            // The quantity is 0 when no order matches, and MINDATE is null then.
            result[0] = counters::fieldNumber(qryCounter, u"MOUNT"_s);
            result[1] = qryCounter.fieldByName(u"MINDATE"_s).asString();
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[10148] "_s + plat::errorText(e));
        // A new default pair is returned because result may already hold the quantity when a later
        // step fails; the caller never gets a half-filled pair.
        return QVariantList { 0.0, QString() };
    }
    return result;
}

// Looks for a price in steps: first MOCMA, then BOMMF for a named process or the item's MB063 for
// "****", and last brings it to the tax form wanted. The unnamed parameter is ignored, and
// xTAXRate goes by reference to ChangeTax.
QVariant TdmCounter::MocUnitPrice(const QString &xItemID, const QString &xOrder, const QString &xCustomID,
    const QString &xUnit, const QString &xMoney, const QString &xDate, const QString &xTax, QVariant &,
    const QString &xMF002, QVariant &xTAXRate, const QString &xAOrder)
{
    QVariant result = 0;
    if (xItemID.isEmpty())
        return result;
    const QString day = xDate.isEmpty() ? plat::today().toString(u"yyyyMMdd"_s) : xDate;
    // The mark may stand anywhere in xTax; a text without it, also an empty one, asks for "N".
    const QString wanted = xTax.contains(u"1:Y"_s) ? u"Y"_s : u"N"_s;
    // "****" stands for no particular process. It is looked up in MOCMA like any other code and
    // later decides which fallback applies.
    const QString process = xOrder.isEmpty() ? u"****"_s : xOrder;
    const QString localCurrency = GetSystemValue(u"Sys003"_s);

    // The company tables carry "$$": a call names its database, also after one that named another.
    QString digits;
    try {
        counters::setTextQuery(qryCounter, { u"Select MF003 from $$CMSMF "_s, u" Where MF001=:MF001  "_s });
        qryCounter.paramByName(u"MF001"_s).setAsString(xMoney);
        qryCounter.open();
        qryCounter.first();
        // Three outcomes matter below: no currency row leaves digits empty and the price
        // unrounded, a null MF003 rounds to whole numbers, and any other value gives the decimals.
        if (!qryCounter.isEmpty()) {
            const TField &field = qryCounter.fieldByName(u"MF003"_s);
            digits = field.isNull() ? u"0"_s : field.asString();
        }
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // goes on without rounding
        digits.clear();
    }

    QString stated;
    try {
        // Picks the price in force on the day: MA012 has been reached and MA013 is later, null or
        // empty. A row whose MA013 equals the day is already out. Of several matches the latest
        // MA012 comes first and is the one read.
        counters::setTextQuery(qryCounter,
            { u"Select MA005,MA011 from $$MOCMA "_s, u" Where MA001=:MA001 and MA002=:MA002 and "_s,
                u"       MA003=:MA003 and MA004=:MA004 and MA010=:MA010 and "_s,
                u"  MA012 <=:MA012 and ( (MA013>:MA013) or (MA013 is Null) or (MA013='') ) "_s,
                u"  order by MA012 Desc "_s });
        qryCounter.paramByName(u"MA001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MA002"_s).setAsString(process);
        qryCounter.paramByName(u"MA003"_s).setAsString(xCustomID);
        qryCounter.paramByName(u"MA004"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MA010"_s).setAsString(xMoney);
        qryCounter.paramByName(u"MA012"_s).setAsString(day);
        qryCounter.paramByName(u"MA013"_s).setAsString(day);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            result = counters::fieldNumber(qryCounter, u"MA005"_s);
            // MA011 tells in which tax form the price is stated and is set against wanted at the
            // end.
            stated = qryCounter.fieldByName(u"MA011"_s).asString();
        }
        qryCounter.close();

        // A price of 0 counts as not found, even when a MOCMA row states it.
        if (counters::variantNumber(result) == 0 && process != u"****"_s) {
            try {
                QStringList lines {
                    u"Select MF018 from $$BOMMF BOMMF "_s,
                    u" Where MF001=:MF001 AND MF002=:MF002 AND MF006=:MF006 AND MF015=:MF015 AND MF017=:MF017  "_s
                };
                // Without xAOrder the condition on MF003 falls away, and the first row for the
                // remaining keys supplies the price.
                if (!xAOrder.isEmpty())
                    lines << u" and MF003=:MF003 "_s;
                counters::setTextQuery(qryOther, lines);
                qryOther.paramByName(u"MF001"_s).setAsString(xItemID);
                qryOther.paramByName(u"MF002"_s).setAsString(xMF002);
                if (!xAOrder.isEmpty())
                    qryOther.paramByName(u"MF003"_s).setAsString(xAOrder);
                qryOther.paramByName(u"MF006"_s).setAsString(xCustomID);
                qryOther.paramByName(u"MF015"_s).setAsString(xMoney);
                qryOther.paramByName(u"MF017"_s).setAsString(xUnit);
                qryOther.open();
                qryOther.first();
                if (!qryOther.isEmpty())
                    result = counters::fieldNumber(qryOther, u"MF018"_s);
                // A fallback price is treated as stated in form "N", replacing what MOCMA said, so
                // asking for "Y" leads to ChangeTax below.
                stated = u"N"_s;
                qryOther.close();
            } catch (const std::exception &) {
                counters::closeQuietly(qryOther); // the price found so far, unconverted
                counters::closeQuietly(qryCounter);
                return result;
            }
        }

        // The general price comes from the item itself. It is kept in local currency and per stock
        // unit, so it may need both conversions that follow.
        if (counters::variantNumber(result) == 0 && process == u"****"_s) {
            try {
                counters::setTextQuery(qryOther,
                    { u"Select MB063,MB004,MD003,MD004 from $$INVMB AS INVMB "_s,
                        u" left join $$INVMD AS INVMD on MD001=MB001 and MD002=:MD002 "_s,
                        u" Where MB001=:MB001  "_s });
                qryOther.paramByName(u"MD002"_s).setAsString(xUnit);
                qryOther.paramByName(u"MB001"_s).setAsString(xItemID);
                qryOther.open();
                qryOther.first();
                if (!qryOther.isEmpty()) {
                    const double fallback = counters::fieldNumber(qryOther, u"MB063"_s);
                    const QString stockUnit = qryOther.fieldByName(u"MB004"_s).asString();
                    const TField &md003 = qryOther.fieldByName(u"MD003"_s);
                    const TField &md004 = qryOther.fieldByName(u"MD004"_s);
                    const double perUnit = md004.isNull() ? 1 : md004.asFloat();
                    const double perStock = md003.isNull() || md003.asFloat() == 0 ? 1 : md003.asFloat();
                    // From here on only the local values may be used: md003 and md004 refer to
                    // fields of the query just closed.
                    qryOther.close();
                    double price = fallback;
                    // The price is stored after each stage, so that an error in ExchangeRate still
                    // leaves the unconverted price for the catch to return.
                    result = price;
                    if (fallback != 0 && xMoney != localCurrency) {
                        const double rate = counters::variantNumber(ExchangeRate(xMoney, u"O"_s, day));
                        // The rate is local money per unit of xMoney: 300 at a rate of 30 becomes
                        // 10. A rate of 0 means none was found to divide by, and the price stays
                        // as it is.
                        if (rate != 0)
                            price /= rate;
                        result = price;
                    }
                    // The price follows the size of the unit: 10 per piece with MD003 = 1 and
                    // MD004 = 12 gives 120 per box.
                    if (xUnit != stockUnit)
                        result = price * perUnit / perStock;
                }
                stated = u"N"_s;
                // Needed for the case without a row, where the close further up was not reached.
                qryOther.close();
            } catch (const std::exception &e) {
                counters::closeQuietly(qryOther);
                counters::closeQuietly(qryCounter);
                WriteToAlertFile(u"CounterS"_s, u"LINE[11130] "_s + plat::errorText(e));
                // Leaves with the price of the last stage reached, before any tax change or
                // rounding.
                return result;
            }
        }

        // A price is either changed or rounded here, not both: with differing tax forms the value
        // of ChangeTax is returned as it comes.
        if (wanted != stated)
            result = ChangeTax(result, wanted, stated, xMoney, xTAXRate);
        else if (!digits.isEmpty())
            result = RoundDec(plat::strToInt(digits), counters::variantNumber(result));
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        // The price found before the error is returned, or 0 when the MOCMA query itself failed.
        WriteToAlertFile(u"CounterS"_s, u"LINE[11150] "_s + plat::errorText(e));
    }
    return result;
}
