// Quantity counters: stock on hand "ONHAND", on unconfirmed purchase receipts
// "ONHOLD" and as on a day "INVASONDATE", and what open sales and purchase
// orders still hold, "COPONORDER" and "PURONORDER". Quantities are added with
// the item's quantity addition, which packs them where the system counts packs.
// Every filter value is bound as a statement parameter.
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterFilters.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;

using counters::Bindings;
using counters::bindValues;

// Turns stock, receipt and order rows into one figure per item. The counters build the statement
// as text beside a list of named values, run it on qryOther and fold the rows into a running total
// through QtyAdd or QtyADD_GetUnitRate. Those two read packing rates on qryPublic, so they can run
// while the rows of qryOther are still being walked; short lookups beforehand go through
// qryCounter. A parameter named in the text needs its value under the same name in the list.
// Errors while rows are read are logged and not passed on, and what is then returned differs
// between the counters.
QVariant TdmCounter::OnHand(
    const QString &xItemID, const QString &xMRP, const QString &xFactory, const QString &xWarehouse)
{
    QVariant result = 0;
    Bindings values;
    const QString sql
        = counters::stockSelection(u"INVMC.MC007"_s, xItemID, xMRP, xFactory, xWarehouse, values);
    try {
        // The selection text and its values come out of one call, so the two have to be used
        // together; values is empty until stockSelection has been given it.
        counters::setTextQuery(qryOther, { sql });
        bindValues(qryOther, values);
        qryOther.open();
        bool first = true;
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            const double value = counters::fieldNumber(qryOther, u"VALUE"_s);
            // The first row is added to 0 by QtyADD_GetUnitRate itself, whose element 0 is the
            // sum, and later rows go through QtyAdd on top of it. Rows of 5 and 7 in a system that
            // does not pack give 5, then 12.
            result = first ? counters::element(QtyADD_GetUnitRate(xItemID, value, 0, QString()), 0)
                           : QtyAdd(xItemID, result, value, QString());
            first = false;
        }
        qryOther.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[3075] "_s + plat::errorText(e));
    }
    // After an error this is the sum of the rows read before it; with no rows it is the plain 0
    // set at the start.
    return result;
}

// Sums TH007 of the unconfirmed receipt lines (TH030 'N') after converting each from its own unit
// TH008. The statement grows by parts, and a join is added only when a later condition or column
// uses its table. An item that is not found counts 0 without running the statement.
QVariant TdmCounter::OnHold(const QString &xItemID, const QString &xKind, const QString &xNumber,
    const QString &xSeq, const QString &xDate, const QString &xMRP, const QString &xSTORE)
{
    // An empty xMRP means "N" here, while CopOnOrder and PurOnOrder take an empty one as "Y".
    const bool planning = (xMRP.isEmpty() ? u"N"_s : xMRP) == u"Y"_s;
    try {
        if (!counters::itemExists(qryCounter, xItemID))
            return 0;
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // goes on as if the item were known
    }

    // All three parts of the order line reference are needed. If one is missing the other two are
    // ignored and the receipts of the whole item are counted.
    const bool oneLine = !xKind.isEmpty() && !xNumber.isEmpty() && !xSeq.isEmpty();
    const QString store = plat::trim(xSTORE);
    // The day and the warehouse are bound, never written into the statement.
    QStringList lines;
    Bindings values { { u"TH004"_s, xItemID } };
    // The order line is joined for its unit TD009, which becomes the target of UnitConvert. The
    // other branch selects '' under the same name, so the loop can read TD009 in both cases.
    if (oneLine)
        lines << u" Select TH007,TH008,TD009 from $$PURTH AS PURTH "_s
              << u" left join $$PURTD AS PURTD on TH011=TD001 and TH012=TD002 and TH013=TD003"_s;
    else
        lines << u" Select TH007,TH008,'' as TD009 from $$PURTH AS PURTH "_s;
    // PURTG is joined under the same test that adds the TG003 condition further down; the two must
    // stay together, or the condition would name a table that is not in the statement.
    if (!xDate.isEmpty())
        lines << u" left join $$PURTG AS PURTG on TH001=TG001 and TH002=TG002 "_s;
    if (planning)
        lines << u" left join $$CMSMC AS CMSMC on TH009=MC001 "_s;
    if (oneLine) {
        lines << u"  Where TH004=:TH004 and TH011=:TH011 and "_s
              << u"        TH012=:TH012 and TH013=:TH013 and "_s << u"        TH030='N' "_s;
        values << std::pair { u"TH011"_s, xKind } << std::pair { u"TH012"_s, xNumber }
               << std::pair { u"TH013"_s, xSeq };
    } else {
        lines << u"  Where TH004=:TH004 and TH030='N' "_s;
    }
    if (!xDate.isEmpty()) {
        lines << u" and TG003<=:TG003"_s;
        values.append({ u"TG003"_s, xDate });
    }
    // The warehouse table is left joined, but this condition drops receipts whose warehouse has no
    // row there, because a null MC005 does not equal 'Y'.
    if (planning)
        lines << u" and MC005='Y' "_s;
    // The warehouse narrows the count only when no single order line is asked for. The trimmed
    // copy just decides whether a warehouse was given, so a text of blanks counts as none.
    if (!oneLine && !store.isEmpty()) {
        lines << u" and TH009=:TH009"_s;
        values.append({ u"TH009"_s, xSTORE });
    }

    QVariant total = 0;
    try {
        counters::setTextQuery(qryOther, lines);
        bindValues(qryOther, values);
        qryOther.open();
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            const double quantity = counters::fieldNumber(qryOther, u"TH007"_s);
            // A zero row adds nothing, so its unit conversion is spared.
            if (quantity == 0)
                continue;
            const QVariant converted = counters::element(
                UnitConvert(xItemID, quantity, qryOther.fieldByName(u"TH008"_s).asString(),
                    qryOther.fieldByName(u"TD009"_s).asString()),
                0);
            total = QtyAdd(xItemID, converted, total, QString());
        }
        qryOther.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[3232] "_s + plat::errorText(e));
    }
    // The running total is a variant because QtyAdd returns one; callers get a plain number, after
    // an error the sum of the rows added so far.
    return counters::variantNumber(total);
}

// Works in two steps: it finds the latest month with a balance in INVLB up to the day's month,
// sums that month's INVLC rows, then adds the INVLA transactions from the first of that month up
// to the day. The answer is a list of quantity, amount and packages, in that order.
QVariant TdmCounter::InvAsOnDate(const QString &xItemID, const QString &xDate, const QString &xPoint,
    const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xSType)
{
    QVariantList result { 0, 0, 0 };
    const bool planning = (xMRP.isEmpty() ? u"N"_s : xMRP) == u"Y"_s;
    const bool packed = GetSysValue(u"Sys024"_s) == u"2"_s;
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    const QString type = plat::trim(xSType);
    // Decides whether CMSMC is joined in the main form of both statements. The from clause and
    // siteConditions both depend on it and must agree.
    const bool withSites = !xFactory.isEmpty() || planning;

    QString month;
    try {
        // MAX without grouping returns one row even when no balance matches, so the emptiness test
        // below does not tell whether a month was found; an empty month is dealt with again at the
        // transactions.
        counters::setTextQuery(qryCounter,
            { u"select MAX(LB002) as YYMM from $$INVLB INVLB Where LB001=:LB001 and LB002<=:LB002 "_s });
        qryCounter.paramByName(u"LB001"_s).setAsString(xItemID);
        // The first six characters of the day are its year and month, the form in which LB002 is
        // compared.
        qryCounter.paramByName(u"LB002"_s).setAsString(xDate.left(6));
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty())
            month = qryCounter.fieldByName(u"YYMM"_s).asString();
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter);
        // Without the month there is no starting point for either step, so the three zeros go back
        // at once.
        return result;
    }

    // The sites' conditions shared by the balance and the transactions.
    const auto siteConditions = [&](QStringList &lines, Bindings &values, const QString &warehouseColumn) {
        // With sites the statement already ties MC001 to the warehouse column. Otherwise CMSMC is
        // listed only for a type, and the tie has to be added here; without it each row would be
        // repeated for every warehouse of that type.
        if (withSites) {
            if (!xFactory.isEmpty()) {
                lines << u"   and MC003=:MC003  "_s;
                values.append({ u"MC003"_s, xFactory });
            }
            if (!type.isEmpty()) {
                lines << u"and MC004=:MC004"_s;
                values.append({ u"MC004"_s, type });
            }
        } else if (!type.isEmpty()) {
            lines << u" and MC001="_s + warehouseColumn + u" and MC004=:MC004"_s;
            values.append({ u"MC004"_s, type });
        }
    };

    // These totals run on through both steps: the transactions are added to what the balance left
    // in them.
    double quantity = 0, amount = 0, packages = 0;
    QVariant packedQuantity = 0;
    try {
        QStringList lines;
        Bindings values { { u"LC001"_s, xItemID }, { u"LC002"_s, month } };
        // Packed quantities cannot be summed by the database, so the rows are fetched singly and
        // added with QtyAdd. In the other case the database returns one summed row and plain
        // addition is enough.
        const QString columns = packed
            ? u"select LC004, LC005,LC030 from $$INVLC INVLC "_s
            : u"select sum(LC004) LC004 , sum(LC005) LC005 ,sum(LC030) LC030 from $$INVLC INVLC "_s;
        if (withSites) {
            lines << columns + u",$$CMSMC CMSMC "_s
                  << u" Where LC001=:LC001 and LC002=:LC002 and MC001=LC003 "_s;
        } else {
            lines << columns;
            if (!type.isEmpty())
                lines << u" ,$$CMSMC CMSMC "_s;
            lines << u" Where LC001=:LC001 and LC002=:LC002 "_s;
        }
        siteConditions(lines, values, u"LC003"_s);
        // The parameters are numbered from the size of the list, and bindList below must use the
        // same prefix and the same list to fill them.
        if (!warehouses.isEmpty())
            lines << u" and (LC003 in ("_s + counters::listParameters(u"LC003_"_s, warehouses.size())
                    + u") ) "_s;
        if (planning)
            lines << u" and MC005='Y' "_s;
        counters::setTextQuery(qryOther, lines);
        bindValues(qryOther, values);
        counters::bindList(qryOther, u"LC003_"_s, warehouses);
        qryOther.open();
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            const double rowQuantity = counters::fieldNumber(qryOther, u"LC004"_s);
            if (packed)
                packedQuantity = QtyAdd(xItemID, rowQuantity, packedQuantity, QString());
            else
                quantity += rowQuantity;
            // Amounts are rounded to six places before they are added and once more in the result,
            // which keeps binary fractions from piling up.
            amount += RoundDec(6, counters::fieldNumber(qryOther, u"LC005"_s));
            packages += counters::fieldNumber(qryOther, u"LC030"_s);
        }
        qryOther.close();
        if (packed)
            quantity = counters::variantNumber(packedQuantity);
        // Set only when the whole balance has been read, so an error halfway returns three zeros
        // and not part of a balance.
        result = { quantity, RoundDec(6, amount), packages };
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[4380] "_s + plat::errorText(e));
        return result;
    }

    try {
        QStringList lines;
        // LA004 is limited on both sides, so its two parameters carry the suffixes A and B. The
        // lower one is the first day of the balance month; without a month it is passed empty
        // instead of as a bare 01.
        Bindings values { { u"LA001"_s, xItemID },
            { u"LA004A"_s, month.isEmpty() ? QString() : month + u"01"_s }, { u"LA004B"_s, xDate } };
        // An xPoint of "0" stops before the day itself; any other value includes the day's
        // transactions.
        const QString upTo = xPoint == u"0"_s ? u"LA004<:LA004B"_s : u"LA004<=:LA004B "_s;
        // The factor LA005 is applied inside the statement, so the values arrive ready to add:
        // LA011 of 10 with LA005 of -1 comes in as -10.
        const QString columns = packed
            ? u"select LA011*LA005 as VALUE3,LA013*LA005 as VALUE4,LA021*LA005 AS VALUE5  from $$INVLA INVLA"_s
            : u"select SUM(LA011*LA005) as VALUE3,SUM(LA013*LA005) as VALUE4,SUM(LA021*LA005) AS VALUE5  from $$INVLA INVLA"_s;
        if (withSites) {
            lines << columns + u",$$CMSMC CMSMC "_s
                  << u" Where LA001=:LA001 and LA004>=:LA004A and "_s + upTo + u" and MC001=LA009 "_s;
        } else {
            lines << columns + u' ';
            if (!type.isEmpty())
                lines << u" ,$$CMSMC CMSMC "_s;
            lines << u" Where LA001=:LA001 and LA004>=:LA004A and "_s + upTo + u' ';
        }
        siteConditions(lines, values, u"LA009"_s);
        if (planning)
            lines << u" and MC005='Y' "_s;
        if (!warehouses.isEmpty())
            lines << u" and (LA009 in ("_s + counters::listParameters(u"LA009_"_s, warehouses.size())
                    + u") ) "_s;
        counters::setTextQuery(qryOther, lines);
        bindValues(qryOther, values);
        counters::bindList(qryOther, u"LA009_"_s, warehouses);
        qryOther.open();
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            const double rowQuantity = counters::fieldNumber(qryOther, u"VALUE3"_s);
            // The quantity so far goes back in as the second number, so the packed addition
            // continues from the balance.
            if (packed)
                quantity = counters::variantNumber(QtyAdd(xItemID, rowQuantity, quantity, QString()));
            else
                quantity += rowQuantity;
            amount += RoundDec(6, counters::fieldNumber(qryOther, u"VALUE4"_s));
            packages += counters::fieldNumber(qryOther, u"VALUE5"_s);
        }
        qryOther.close();
        result = { quantity, RoundDec(6, amount), packages };
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[4486] "_s + plat::errorText(e));
    }
    // If the transactions fail, this still holds the balance set by the first step.
    return result;
}

// Converts what each open order line still has to deliver, free goods included, and adds it up.
// After an error the sum of the lines already added is returned.
QVariant TdmCounter::CopOnOrder(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate)
{
    QVariant result = 0;
    const bool planning = (xMRP.isEmpty() ? u"Y"_s : xMRP) == u"Y"_s;
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    // Ordered and free quantities are compared together. A line with 10 ordered and 10 delivered
    // but 2 free ordered and none delivered stays in, because 12 is more than 10.
    QStringList lines { u" select TD004,TD008,TD009,TD010,TD024,TD025 "_s, u" from $$COPTD COPTD "_s,
        u" left join $$CMSMC CMSMC on TD007=MC001 "_s, u" where TD008+TD024>TD009+TD025 and "_s,
        u"       TD004=:TD004 and TD021='Y' and TD016='N'  "_s };
    Bindings values { { u"TD004"_s, xItemID } };
    // A missing day is passed as no limit at all, not as an empty text. The warehouses are bound
    // apart from the other values, under the prefix TD007_.
    counters::appendOrderFilters(lines, values,
        { u"TD013"_s, xBeginDate.isEmpty() ? std::nullopt : std::optional(xBeginDate),
            xDate.isEmpty() ? std::nullopt : std::optional(xDate), xFactory, u"TD007"_s, warehouses });
    if (planning)
        lines << u" and MC005='Y' "_s;
    try {
        counters::setTextQuery(qryOther, lines);
        bindValues(qryOther, values);
        counters::bindList(qryOther, u"TD007_"_s, warehouses);
        qryOther.open();
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            // A null free quantity becomes "0" so that the comma list handed on below has a number
            // in both places.
            const TField &freeOrdered = qryOther.fieldByName(u"TD024"_s);
            const TField &freeDelivered = qryOther.fieldByName(u"TD025"_s);
            // ordered - delivered + free ordered - free delivered
            const QString free = (freeOrdered.isNull() ? u"0"_s : plat::trim(freeOrdered.asString()))
                + u",-"_s + (freeDelivered.isNull() ? u"0"_s : plat::trim(freeDelivered.asString()));
            // The free quantities travel as the number group: 10 ordered, 4 delivered, 2 free
            // ordered and 1 free delivered pass 10, -4 and "2,-1", which makes 7 where the system
            // does not pack.
            const double open = counters::variantNumber(
                counters::element(QtyADD_GetUnitRate(xItemID, counters::fieldNumber(qryOther, u"TD008"_s),
                                      -counters::fieldNumber(qryOther, u"TD009"_s), free),
                    0));
            if (open == 0)
                continue;
            const QVariant converted = counters::element(
                UnitConvert(xItemID, open, qryOther.fieldByName(u"TD010"_s).asString(), QString()), 0);
            result = QtyAdd(xItemID, result, converted, QString());
        }
        qryOther.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[4596] "_s + plat::errorText(e));
    }
    return result;
}

// Returns a list of the open quantity and the earliest TD012 among the lines found. The date
// limits are first moved back by the item's lead, taken from xMB076 or, when that is empty, read
// from INVMB.
QVariant TdmCounter::PurOnOrder(const QString &xItemID, const QString &xPerson, const QString &xDate,
    const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate,
    QVariant &xMB076, const QString &xCallCalendar)
{
    const QVariantList first { 0, QString() };
    const bool planning = (xMRP.isEmpty() ? u"Y"_s : xMRP) == u"Y"_s;
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);

    int lead = 0;
    // A lead given by the caller spares the lookup. An item without a row keeps 0, while a failed
    // lookup ends the count with 0 and an empty day.
    if (counters::isEmptyText(xMB076)) {
        try {
            counters::setTextQuery(qryCounter, { u"SELECT MB076 FROM $$INVMB INVMB WHERE MB001=:MB001"_s });
            qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
            qryCounter.open();
            qryCounter.first();
            if (!qryCounter.isEmpty())
                lead = int(std::lround(counters::fieldNumber(qryCounter, u"MB076"_s)));
            qryCounter.close();
        } catch (const std::exception &) {
            counters::closeQuietly(qryCounter);
            return first;
        }
    } else if (xMB076.typeId() == QMetaType::QString || xMB076.typeId() == QMetaType::QByteArray) {
        lead = plat::strToInt(counters::variantText(xMB076));
    } else {
        // A number is rounded to the nearest whole one, so 2.6 becomes 3.
        lead = int(std::lround(counters::variantNumber(xMB076)));
    }

    QString from = xBeginDate, to = xDate;
    // Only an exact "N" leaves the days as they are; an empty xCallCalendar moves them too. Both
    // ends get the same shift, so a lead of 3 passes -3 for each.
    if (xCallCalendar != u"N"_s) {
        if (!from.isEmpty())
            from = Calendar(u"1"_s, from, -lead, xFactory, u"L"_s).toString();
        if (!to.isEmpty())
            to = Calendar(u"1"_s, to, -lead, xFactory, u"L"_s).toString();
    }

    QStringList lines { u" select TD004,TD008,TD015,TD009,TD012"_s, u" from $$PURTD PURTD "_s,
        u" INNER JOIN $$PURTC PURTC ON TC001=TD001 AND TC002=TD002 and TD018='Y' and TD016='N' AND TD008>TD015 "_s,
        u" INNER JOIN $$CMSMC CMSMC ON TD007=MC001 "_s, u" where TD004=:TD004  "_s };
    Bindings values { { u"TD004"_s, xItemID } };
    if (planning)
        lines << u"   and MC005='Y'  "_s;
    if (!xPerson.isEmpty()) {
        lines << u"   and TC011=:TC011  "_s;
        values.append({ u"TC011"_s, xPerson });
    }
    // Whether a limit applies is judged by the day the caller gave, but the value used is the
    // moved one.
    counters::appendOrderFilters(lines, values,
        { u"TD012"_s, xBeginDate.isEmpty() ? std::nullopt : std::optional(from),
            xDate.isEmpty() ? std::nullopt : std::optional(to), xFactory, u"TD007"_s, warehouses });
    // The order is needed for the result: the earliest day is taken from the first row.
    lines << u"   order by TD012 "_s;
    try {
        counters::setTextQuery(qryOther, lines);
        bindValues(qryOther, values);
        counters::bindList(qryOther, u"TD007_"_s, warehouses);
        qryOther.open();
        qryOther.first();
        // Must be read before the loop moves the cursor. The first row counts for the day even if
        // its open quantity turns out to be 0.
        const QString earliest = qryOther.isEmpty() ? QString() : qryOther.fieldByName(u"TD012"_s).asString();
        QVariant total = 0;
        for (; !qryOther.eof(); qryOther.next()) {
            // Ordered less delivered, 10 and -4 giving 6 without packing. A difference that QtyAdd
            // cannot make comes back as 0, and the row is then skipped.
            const double open
                = counters::variantNumber(QtyAdd(xItemID, counters::fieldNumber(qryOther, u"TD008"_s),
                    -counters::fieldNumber(qryOther, u"TD015"_s), QString()));
            if (open == 0)
                continue;
            const QVariant converted = counters::element(
                UnitConvert(xItemID, open, qryOther.fieldByName(u"TD009"_s).asString(), QString()), 0);
            total = QtyAdd(xItemID, converted, total, QString());
        }
        qryOther.close();
        return QVariantList { total, earliest };
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteCounterLog(u"CounterS"_s, u"LINE[4196] "_s + plat::errorText(e));
    }
    // After an error the part already summed is dropped, unlike in CopOnOrder, so a quantity is
    // not returned without its day.
    return first;
}
