// Sales price, tax and quantity counters: "CHANGETAX" (a price restated with or
// without tax), "SALESUNITPRICE" (the item's standard sales price), "QTYADD" and
// "QTYADD_GETUNITRATE" (quantities added, in packing units where the system
// packs) and "CopOnHold" (quantities on unconfirmed deliveries).
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Restates prices for tax, unit and currency, and adds quantities either plainly or in packs.
// SalesUnitPrice hands its price to ChangeTax, while QtyAdd wraps QtyADD_GetUnitRate and CopOnHold
// builds its totals with QtyAdd. The helpers work on qryPublic and their callers on qryCounter or
// qryOther, so a helper can be called while a caller's rows are open; that separation has to be
// kept.
bool taxIncluded(const QString &flag)
{
    return flag == u"1"_s || flag == u"Y"_s;
}

double divided(double value, double divisor)
{
    // Dividing doubles by zero would give infinity or no number without any error. Throwing
    // instead lets SalesUnitPrice log the case and return 0.
    if (divisor == 0)
        throw plat::Error(u"Floating point division by zero"_s);
    return value / divisor;
}

// The tax rate of a price counter: a number as it is, an empty text the company's rate.
double taxRate(const TdmCounter &module, const QVariant &xTAXRate)
{
    if (!counters::isTextVariant(xTAXRate))
        return counters::variantNumber(xTAXRate);
    const QString text = counters::variantText(xTAXRate);
    return plat::strToFloat(text.isEmpty() ? module.GetSysValue(u"Sys004"_s) : text);
}

} // namespace

// Changes the price only when the wanted and the present tax state differ, then rounds to the
// decimals of the currency. The rounding also applies to a price whose tax state was already
// right.
QVariant TdmCounter::ChangeTax(const QVariant &xPrice, const QString &xTax, const QString &xValueTax,
    const QString &xMoney, const QVariant &xTAXRate)
{
    QVariant result = xPrice;
    const bool wanted = taxIncluded(xTax);
    if (wanted != taxIncluded(xValueTax)) {
        const double rate = taxRate(*this, xTAXRate);
        // With -1 the factor 1 + rate would be 0, which would wipe out the price or divide by
        // zero, so the price goes back as it came, without rounding.
        if (rate == -1)
            return xPrice;
        const double price = counters::variantNumber(result);
        // The rate is a fraction: at 0.05 a price of 100 becomes 105 with tax, and 105 becomes 100
        // without it.
        result = wanted ? price * (1 + rate) : price / (1 + rate);
    }
    // Without a currency there are no decimals to look up, so the price is returned unrounded.
    if (plat::trim(xMoney).isEmpty())
        return result;
    try {
        counters::setTextQuery(qryPublic, { u" Select MF003 from $$CMSMF CMSMF Where MF001=:MF001"_s });
        qryPublic.paramByName(u"MF001"_s).setAsString(xMoney);
        qryPublic.open();
        qryPublic.first();
        if (!qryPublic.isEmpty()) {
            // A negative number of decimals is raised to 0, so the price is never rounded to tens
            // or hundreds.
            const int digits = std::max(0, qryPublic.fieldByName(u"MF003"_s).asInteger());
            result = RoundDec(digits, counters::variantNumber(result));
        }
        qryPublic.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryPublic); // the price stays unrounded
    }
    return result;
}

// Starts from MB097 and adjusts it in a fixed order: tax, unit, currency, and rounding last. The
// answer is a list of one number, which stays 0 when the item is not found or a step fails.
QVariant TdmCounter::SalesUnitPrice(const QString &xItemID, const QString &xUnit, const QString &xMoney,
    const QString &xTax, QVariant &xMount, QVariant &xTAXRate)
{
    QVariant result = QVariantList { 0 };
    // The empty test is needed because every text contains the empty one. Lower case y is accepted
    // here but not by taxIncluded, so the flag is brought to "Y" or "N" before it goes to
    // ChangeTax.
    const QString wanted = !xTax.isEmpty() && u"1;Y;y"_s.contains(xTax) ? u"Y"_s : u"N"_s;
    const double rate = taxRate(*this, xTAXRate);

    QString digits;
    try {
        counters::setTextQuery(
            qryCounter, { u"Select MF003 from $$CMSMF CMSMF "_s, u" Where MF001=:MF001  "_s });
        qryCounter.paramByName(u"MF001"_s).setAsString(xMoney);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty())
            digits = qryCounter.fieldByName(u"MF003"_s).asString();
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // no decimals read: rounds to whole numbers
    }
    if (digits.isEmpty())
        digits = u"0"_s;

    try {
        counters::setTextQuery(qryCounter,
            { u" Select MB004,MB097,MB098,MD003,MD004 "_s, u" from $$INVMB INVMB "_s,
                u" left join $$INVMD INVMD on MD001=MB001 and MD002=:MD002 "_s, u"  Where MB001=:MB001 "_s });
        qryCounter.paramByName(u"MD002"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            double price = counters::fieldNumber(qryCounter, u"MB097"_s);
            const QString stated = qryCounter.fieldByName(u"MB098"_s).asString();
            const QString stockUnit = qryCounter.fieldByName(u"MB004"_s).asString();
            const TField &md004 = qryCounter.fieldByName(u"MD004"_s);
            const double perUnit = md004.isNull() ? 0 : md004.asFloat();
            const double perStock = counters::fieldNumber(qryCounter, u"MD003"_s);
            // The query is closed before the helpers are called, so the fields have to be copied
            // out above; md004 refers to a field of the query and is read before this point too.
            qryCounter.close();
            // The flags are compared as texts, so "1" against "Y" also goes to ChangeTax. That
            // sees both as including tax and leaves the price apart from rounding it. The rate is
            // passed as a number, so it is not looked up again.
            if (stated != wanted)
                price = counters::variantNumber(ChangeTax(price, wanted, stated, xMoney, rate));
            // MB097 is taken as the price for the stock unit MB004. With MD004 of 12 and MD003 of
            // 1 a price of 10 becomes 120. A unit without a conversion row has MD004 of 0 and
            // gives a price of 0.
            if (price != 0 && xUnit != stockUnit)
                price = perUnit == 0 ? 0 : divided(price * perUnit, perStock);
            // A currency other than the one in sys003 divides the price by xMount: 120 at 4 gives
            // 30. An xMount of 0 throws, and the list with 0 is returned.
            if (xMoney != GetSysValue(u"sys003"_s))
                price = divided(price, counters::variantNumber(xMount));
            result = QVariantList { RoundDec(plat::strToInt(digits), price) };
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"line[19631] "_s + plat::errorText(e));
    }
    return result;
}

// Returns a list of the sum and the item's two packing rates MD003 and MD004. The plain sum is
// worked out first and stays the answer, with rates of 0, when the system does not pack, the item
// is not found or the lookup fails.
QVariant TdmCounter::QtyADD_GetUnitRate(
    const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2, const QString &xNumGroup)
{
    const double first = RoundDec(6, counters::variantNumber(xNum1));
    const double second = RoundDec(6, counters::variantNumber(xNum2));
    double sum = first + second;
    // The pieces are cut from a copy, because AddPackedQty needs the whole group again below.
    QString rest = xNumGroup;
    while (!rest.isEmpty()) {
        bool ok = true;
        double piece = 0;
        try {
            piece = plat::strToFloat(CutToken(rest, u","_s));
        } catch (const std::exception &) {
            ok = false; // a piece that is no number is skipped
        }
        // "2,x,3" adds 5: the piece that cannot be read leaves the sum alone and the loop goes on
        // with the next.
        if (ok)
            sum += RoundDec(6, piece);
    }
    QVariantList result { sum, 0, 0 };
    const QString mode = GetSysValue(u"Sys024"_s);
    // In these modes, and when none is set, quantities are plain numbers and no packing rates are
    // read.
    if (mode == u"1"_s || mode == u"3"_s || mode.isEmpty())
        return result;

    try {
        counters::setTextQuery(qryPublic,
            { u" Select MB072, MD003,MD004 "_s, u" from $$INVMB AS INVMB "_s,
                u"   left join $$INVMD AS INVMD on MD001=MB001 and MD002=MB072 "_s,
                u"  Where MB001=:MB001 "_s });
        qryPublic.paramByName(u"MB001"_s).setAsString(xItemID);
        qryPublic.open();
        qryPublic.first();
        if (!qryPublic.isEmpty()) {
            const double f3 = counters::fieldNumber(qryPublic, u"MD003"_s);
            const double f4 = counters::fieldNumber(qryPublic, u"MD004"_s);
            // The packed sum is made from the separate quantities and the rates, not from the
            // plain sum, which it replaces.
            result = { AddPackedQty(xNumGroup, f3, f4, first, second), f3, f4 };
        }
        qryPublic.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryPublic);
        WriteToAlertFile(u"CounterS"_s, u"LINE[4865] "_s + plat::errorText(e));
    }
    return result;
}

// Gives only the sum from QtyADD_GetUnitRate, which suits loops that pass the running total back
// in as one of the two numbers.
QVariant TdmCounter::QtyAdd(
    const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2, const QString &xNumGroup)
{
    try {
        return counters::element(QtyADD_GetUnitRate(xItemID, xNum1, xNum2, xNumGroup), 0);
    } catch (const std::exception &) {
        return 0; // a sum that cannot be made counts 0
    }
}

// Adds up TH008, and TH024 as packs, over the deliveries whose TG023 is 'N' for the item xInput1.
// Rows are converted to the order's unit when a full order line is given, otherwise by the rates
// in INVMD. With xInput10 "Y" the answer is a list of both totals, else the quantity alone.
QVariant TdmCounter::CopOnHold(const QString &xInput1, const QString &xInput2, const QString &xInput3,
    const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xInput7,
    const QString &xInput8, const QString &xInput9, const QString &xInput10)
{
    const bool withPacks = xInput10 == u"Y"_s;
    QVariant result = withPacks ? QVariant(QVariantList { 0, 0 }) : QVariant(0);
    // The shape of the answer is settled before this, so a call without an item gets zeros in the
    // form it expects.
    if (xInput1.isEmpty())
        return result;
    // The conversion to the order's unit needs all three parts, yet each part that is given still
    // filters by itself further down.
    const bool onOrder
        = !plat::trim(xInput2).isEmpty() && !plat::trim(xInput3).isEmpty() && !plat::trim(xInput4).isEmpty();
    try {
        // The filter values are bound, never written into the statement.
        QStringList lines { u" SELECT MD003,MD004,TH008,TH004,TH009,TH031,TH024"_s };
        // TD010 exists only with the COPTD join, so the column, the join and the reading in the
        // loop all hang on onOrder.
        if (onOrder)
            lines << u",TD010 "_s;
        lines << u" FROM $$COPTG COPTG "_s << u" INNER JOIN $$COPTH COPTH ON TH001=TG001 AND TH002=TG002 "_s
              << u" LEFT JOIN  $$CMSMC CMSMC ON TH007=MC001 "_s
              << u" LEFT JOIN  $$INVMD INVMD ON MD001=TH004 AND MD002=TH009"_s;
        if (onOrder)
            lines << u" LEFT JOIN  $$COPTD COPTD ON TD001=TH014 AND TD002=TH015 AND TD003=TH016 "_s;
        lines << u" WHERE TH004=:TH004 AND TG023='N' "_s;
        QList<std::pair<QString, QString>> bound;
        // Adds a condition and its value in one go, so that no parameter is left unbound and no
        // value lacks its parameter. An empty value means no condition.
        const auto filter = [&](const QString &value, const QString &line, const QString &name) {
            if (value.isEmpty())
                return;
            lines << line;
            bound.append({ name, value });
        };
        filter(xInput2, u" AND TH014=:TH014"_s, u"TH014"_s);
        filter(xInput3, u" AND TH015=:TH015"_s, u"TH015"_s);
        filter(xInput4, u" AND TH016=:TH016"_s, u"TH016"_s);
        filter(xInput5, u" AND TG003>=:TG003A"_s, u"TG003A"_s);
        filter(xInput6, u" AND TG003<=:TG003B"_s, u"TG003B"_s);
        if (xInput7 == u"Y"_s)
            lines << u" AND MC005='Y'"_s;
        filter(xInput8, u" AND TH007=:TH007"_s, u"TH007"_s);
        // "Y" keeps deliveries without an order reference and "N" those with one; any other value
        // keeps both.
        if (xInput9 == u"Y"_s)
            lines << u" AND TH014+TH015+TH016='' "_s;
        else if (xInput9 == u"N"_s)
            lines << u" AND TH014+TH015+TH016<>'' "_s;
        counters::setTextQuery(qryOther, lines);
        qryOther.paramByName(u"TH004"_s).setAsString(xInput1);
        for (const auto &[name, value] : bound)
            qryOther.paramByName(name).setAsString(value);
        qryOther.open();
        QVariant total = 0, packs = 0;
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            QVariant quantity = 0, packQuantity = 0;
            const QString item = qryOther.fieldByName(u"TH004"_s).asString();
            const QString unit = qryOther.fieldByName(u"TH009"_s).asString();
            const bool packsCount = qryOther.fieldByName(u"TH031"_s).asString() == u"1"_s;
            const double delivered = counters::fieldNumber(qryOther, u"TH008"_s);
            const double deliveredPacks = counters::fieldNumber(qryOther, u"TH024"_s);
            const TField &md003 = qryOther.fieldByName(u"MD003"_s);
            const double perUnit = md003.isNull() ? 0 : md003.asFloat();
            const double perStock = counters::fieldNumber(qryOther, u"MD004"_s);
            if (onOrder) {
                const QString orderUnit = qryOther.fieldByName(u"TD010"_s).asString();
                quantity = counters::element(UnitConvert(item, delivered, unit, orderUnit), 0);
                if (packsCount)
                    packQuantity = counters::element(UnitConvert(item, deliveredPacks, unit, orderUnit), 0);
            } else if (!md003.isNull() && perUnit != 0 && perStock != 0) {
                // Brings the unit of the delivery to the item's own by the rates: 24 delivered
                // with MD003 of 12 and MD004 of 1 count as 2. Both rates must be present and not
                // 0, which also keeps the division possible.
                quantity = delivered / perUnit * perStock;
                packQuantity = deliveredPacks / perUnit * perStock;
            } else {
                // Without usable rates the quantity is counted as it stands, and the packs only
                // where TH031 is "1".
                quantity = delivered;
                if (packsCount)
                    packQuantity = deliveredPacks;
            }
            total = QtyAdd(xInput1, total, quantity, QString());
            packs = QtyAdd(xInput1, packs, packQuantity, QString());
        }
        qryOther.close();
        // Set only after the last row, so an error on the way returns the zeros from the start and
        // not a partial total.
        result = withPacks ? QVariant(QVariantList { total, packs }) : total;
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, u"LINE[14988] "_s + plat::errorText(e));
    }
    return result;
}
