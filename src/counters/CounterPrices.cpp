// Price counters: the customer's sales unit price by the customer's price order
// "COPUNITPRICE", the twenty candidate prices of a sales line "PRICELIST", and
// the supplier prices "PURUNITPRICE" (asked currency, tax kind and unit) and
// "PURNTPRICE" (own currency, without tax).
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The queries compare this text with stored dates. With the year first and fixed widths, text
// order is date order. A given xDate passes through unchecked, so it has to come in the same
// yyyyMMdd form.
QString dayOrToday(const QString &xDate)
{
    return xDate.isEmpty() ? plat::today().toString(u"yyyyMMdd"_s) : xDate;
}

// "Y" when the asked tax kind is a non-empty part of flags ("1:Y" or "1;Y;y"), else "N".
QString wantedTax(const QString &xTax, const QString &flags)
{
    // The test looks for xTax as a piece of text within flags: "1" and "Y" are found in "1:Y", "2"
    // is not. Upper and lower case differ, so "y" counts only where flags lists it. Every text
    // contains the empty one, hence the separate check.
    return !xTax.isEmpty() && flags.contains(xTax) ? u"Y"_s : u"N"_s;
}

// A text column of the current row; null counts as the empty text.
// The tax rate of a price: a text converted (an empty one is the company's rate
// "Sys004"), a number as it is, anything else 0.
double priceTaxRate(const TdmCounter &module, const QVariant &xTAXRate)
{
    if (counters::isTextVariant(xTAXRate)) {
        const QString text = counters::variantText(xTAXRate);
        // The conversion is outside the try below, so an error it raises for a text would reach
        // the caller instead of counting as no tax.
        return plat::strToFloat(text.isEmpty() ? module.GetSysValue(u"Sys004"_s) : text);
    }
    try {
        return counters::variantNumber(xTAXRate);
    } catch (const std::exception &) {
        // A rate that is no number counts as no tax.
        return 0;
    }
}

bool isZero(const QVariant &value)
{
    // The comparison is exact: a price of 0.0001 counts as found and ends the search in
    // CopUnitPrice.
    return counters::variantNumber(value) == 0;
}

// The price of the highest quantity break up to xQuantity (MC005 ≤ quantity) of a
// price row, or xPrice without one or when the lookup fails. xKeys are MC001 to
// MC004 of xTable ("COPMC", "PURMC"); xDayColumn holds the price's first day.
double breakPrice(TADOQuery &query, const QString &xTable, const QStringList &xKeys, double xQuantity,
    const QString &xDayColumn, const QString &xDay, double xPrice)
{
    try {
        // With breaks at 1, 10 and 100 and a quantity of 50, the condition leaves 10 and 1, and
        // the descending order puts 10 first. Table and column names cannot be bound as
        // parameters, so they are joined into the text; callers must pass fixed names, never
        // input.
        counters::setTextQuery(query,
            { u"Select MC005,MC006 from $$"_s + xTable + u' ' + xTable + u' ',
                u" Where MC001=:MC001 and MC002=:MC002 and "_s,
                u" MC003=:MC003 and MC004=:MC004 and MC005<=:MC005 and "_s + xDayColumn + u"=:"_s + xDayColumn
                    + u' ',
                u" ORDER BY MC005 DESC "_s });
        // The order of xKeys is the order of the key columns, and it differs by table: COPMC
        // starts with the customer, PURMC with the item. A list that is too short would bind empty
        // texts.
        for (int i = 0; i < 4; ++i)
            query.paramByName(u"MC00"_s + QString::number(i + 1)).setAsString(xKeys.value(i));
        query.paramByName(u"MC005"_s).setAsFloat(xQuantity);
        query.paramByName(xDayColumn).setAsString(xDay);
        query.open();
        query.first();
        const double price = query.isEmpty() ? xPrice : counters::fieldNumber(query, u"MC006"_s);
        query.close();
        return price;
    } catch (const std::exception &) {
        // The failure is not logged and not passed on, so the caller goes on with the price it
        // handed in.
        counters::closeQuietly(query); // the price without its break
        return xPrice;
    }
}

// The item's purchase prices (INVMB) and the asked unit's conversion (INVMD).
struct ItemPurchasePrices {
    // foreign is meaningful only together with foreignCurrency. foreign and other share the tax
    // flag otherFlag, while standard has its own.
    double foreign = 0, other = 0, standard = 0; // MB049, MB050, MB046
    QString foreignCurrency, otherFlag, standardFlag, stockUnit; // MB048, MB102, MB100, MB004
    double perUnit = 1, perStock = 1; // MD004 (1 without a row), MD003 (1 for 0)
    // A stock-unit price restated for the unit.
    double inUnit(double value, const QString &unit) const
    {
        // A stock-unit price of 2 with perUnit 12 and perStock 1 becomes 2*12/1 = 24. perStock
        // cannot be 0 here, because the reader below replaces 0 by 1. The units are compared
        // untrimmed.
        return unit != stockUnit ? value * perUnit / perStock : value;
    }
};

// Nothing without an item row; a failing statement raises.
std::optional<ItemPurchasePrices> readItemPurchasePrices(
    TADOQuery &query, const QString &xItemID, const QString &xUnit)
{
    // The left join keeps the item's row when the asked unit has no conversion row; MD003 and
    // MD004 are then null.
    counters::setTextQuery(query,
        { u"Select MB004,MB046,MB048,MB049,MB050,MD003,MD004,MB100,MB102 from $$INVMB AS INVMB "_s,
            u" left join $$INVMD AS INVMD on MD001=MB001 and MD002=:MD002 "_s, u" Where MB001=:MB001  "_s });
    query.paramByName(u"MD002"_s).setAsString(xUnit);
    query.paramByName(u"MB001"_s).setAsString(xItemID);
    query.open();
    query.first();
    if (query.isEmpty()) {
        query.close();
        return std::nullopt;
    }
    ItemPurchasePrices prices;
    prices.foreign = counters::fieldNumber(query, u"MB049"_s);
    prices.foreignCurrency = counters::fieldText(query, u"MB048"_s);
    prices.other = counters::fieldNumber(query, u"MB050"_s);
    prices.standard = counters::fieldNumber(query, u"MB046"_s);
    prices.otherFlag = counters::fieldText(query, u"MB102"_s);
    prices.standardFlag = counters::fieldText(query, u"MB100"_s);
    prices.stockUnit = counters::fieldText(query, u"MB004"_s);
    const TField &md004 = query.fieldByName(u"MD004"_s);
    // Only a missing value becomes 1. A stored 0 stays 0 and makes a price in another unit 0.
    prices.perUnit = md004.isNull() ? 1 : md004.asFloat();
    const double md003 = counters::fieldNumber(query, u"MD003"_s);
    // Guards the division in inUnit against null as well as a stored 0.
    prices.perStock = md003 == 0 ? 1 : md003;
    query.close();
    return prices;
}

// The unit-price digits of the currency (MF003); none when it cannot be read, and the
// price is then not rounded at the end.
std::optional<int> unitPriceDigits(TADOQuery &query, const QString &xMoney)
{
    try {
        counters::setTextQuery(query, { u"Select MF003 from $$CMSMF CMSMF "_s, u" Where MF001=:MF001  "_s });
        query.paramByName(u"MF001"_s).setAsString(xMoney);
        query.open();
        query.first();
        std::optional<int> digits;
        // A row with a null MF003 still counts as known and gives 0 digits, so the price is
        // rounded to a whole number. No row at all leaves digits empty and the price unrounded.
        if (!query.isEmpty())
            digits = int(counters::fieldNumber(query, u"MF003"_s));
        query.close();
        return digits;
    } catch (const std::exception &) {
        counters::closeQuietly(query); // not rounded at the end
        return std::nullopt;
    }
}

} // namespace

// Reads the item's prices, the customer's search order and discount, and the currency's digits,
// then walks through the order until a price other than 0 turns up. Each of these reads has its
// own try block, so one failing leaves its defaults in place and the search goes on. Rounding
// comes last, on the price that won.
QVariant TdmCounter::CopUnitPrice(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
    const QString &xMoney, const QString &xTax, const QString &xDate, const QVariant &xMount,
    const QVariant &xTAXRate)
{
    QVariant result = 0;
    const QString day = dayOrToday(xDate);
    const QString wanted = wantedTax(xTax, u"1:Y"_s);
    const QString ownCurrency = GetSysValue(u"Sys003"_s);

    const double rate = priceTaxRate(*this, xTAXRate);

    // The item's prices with their tax flags, and the asked unit's INVMD row.
    static const char16_t *const priceColumns[10] = { nullptr, nullptr, u"MB047", u"MB051", u"MB053",
        u"MB054", u"MB055", u"MB056", u"MB069", u"MB070" };
    // The index is the price code. Places 0 and 1 are empty because 0 is no price and 1 is looked
    // up in COPMB. Each flag must stand at the same index as its price in priceColumns.
    static const char16_t *const flagColumns[10] = { nullptr, nullptr, u"MB101", u"MB052", u"MB103", u"MB104",
        u"MB105", u"MB106", u"MB107", u"MB108" };
    double itemPrice[10] = {};
    QString itemFlag[10];
    QString stockUnit;
    // perUnit starts at 0, not 1: without a conversion row a price for another unit becomes 0, and
    // the search moves to the next code. perStock starts at 1 as it is the divisor.
    double perUnit = 0, perStock = 1;
    try {
        counters::setTextQuery(qryOther,
            { u" Select MB004,MB047,MB051,MB052,MB053,MB054,MB055,MB056,MB069,MB070,MD003,MD004  "_s,
                u" ,MB101,MB103,MB104,MB105,MB106,MB107,MB108  "_s, u" from $$INVMB INVMB "_s,
                u" left join $$INVMD INVMD on MD001=MB001 and MD002=:MD002 "_s, u" Where MB001=:MB001  "_s });
        qryOther.paramByName(u"MB001"_s).setAsString(xItemID);
        qryOther.paramByName(u"MD002"_s).setAsString(xUnit);
        qryOther.open();
        qryOther.first();
        if (!qryOther.isEmpty()) {
            stockUnit = counters::fieldText(qryOther, u"MB004"_s);
            // All values are copied out now, so the query can be closed before the search starts.
            for (int code = 2; code <= 9; ++code) {
                itemPrice[code] = counters::fieldNumber(qryOther, QString::fromUtf16(priceColumns[code]));
                itemFlag[code] = counters::fieldText(qryOther, QString::fromUtf16(flagColumns[code]));
            }
            perUnit = counters::fieldNumber(qryOther, u"MD004"_s);
            perStock = counters::fieldNumber(qryOther, u"MD003"_s);
            if (perStock == 0)
                perStock = 1;
        }
        qryOther.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryOther); // no item values: every item price counts 0
    }

    QString order;
    double discount = 0;
    try {
        counters::setTextQuery(
            qryCounter, { u"Select MA075,MA036 from $$COPMA COPMA "_s, u" Where MA001=:MA001  "_s });
        qryCounter.paramByName(u"MA001"_s).setAsString(xCustomID);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            order = plat::trim(counters::fieldText(qryCounter, u"MA075"_s));
            // The discount is a factor, not a deduction: 0.9 turns 200 into 180. For an unknown
            // customer it stays 0, which makes every lettered code give 0.
            discount = counters::fieldNumber(qryCounter, u"MA036"_s);
        }
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // the default order, no discount
    }

    const std::optional<int> priceDigits = unitPriceDigits(qryCounter, xMoney);
    // The 0 only fills the gap; digits is used solely when digitsKnown is true.
    const int digits = priceDigits.value_or(0);
    const bool digitsKnown = priceDigits.has_value();

    // The default tries the customer's price in COPMB, then code 4 (MB053), then code 2 (MB047),
    // none with the discount.
    if (order.isEmpty())
        order = u"142"_s;

    // An item price in the asked currency and unit; 0 when the unit has no INVMD row.
    const auto convertPrice = [&](double price) {
        // Returning early spares the exchange-rate call for a price that is 0 anyway.
        if (price == 0)
            return price;
        if (xMoney != ownCurrency) {
            const double exchange = counters::variantNumber(ExchangeRate(xMoney, u"I"_s, day));
            // Dividing turns own currency into the asked one: 300 at a rate of 30 gives 10. A rate
            // of 0 is replaced by 1, which leaves the amount as it is and avoids dividing by zero.
            price /= exchange == 0 ? 1 : exchange;
        }
        if (plat::trim(xUnit) != plat::trim(stockUnit))
            price = price * perUnit / perStock;
        return price;
    };

    // One character is taken off the front on each pass, so the loop ends when a price is found or
    // the order is used up.
    while (!order.isEmpty() && isZero(result)) {
        const QChar taken = order.at(0);
        order.remove(0, 1);
        const bool withDiscount = taken >= u'A' && taken <= u'I';
        const int code = withDiscount ? taken.unicode() - u'A' + 1 : taken.isDigit() ? taken.digitValue() : 0;
        if (code == 1) {
            try {
                // Finds the newest price that has begun by the day. The end day MB018 is excluded:
                // a price whose MB018 equals the day no longer counts, while null or empty means
                // no end. The day is therefore bound twice, under both names.
                counters::setTextQuery(qryCounter,
                    { u"Select MB007, MB008, MB013, MB017, MB018 from $$COPMB COPMB "_s,
                        u" Where MB001=:MB001 and MB002=:MB002 and "_s,
                        u"   MB003=:MB003 and MB004=:MB004 and MB017 <=:MB017 "_s,
                        u"   and ( (MB018>:MB018) or (MB018 is Null) or (MB018='') ) "_s,
                        u"  order by MB017 Desc "_s });
                qryCounter.paramByName(u"MB001"_s).setAsString(xCustomID);
                qryCounter.paramByName(u"MB002"_s).setAsString(xItemID);
                qryCounter.paramByName(u"MB003"_s).setAsString(xUnit);
                qryCounter.paramByName(u"MB004"_s).setAsString(xMoney);
                qryCounter.paramByName(u"MB017"_s).setAsString(day);
                qryCounter.paramByName(u"MB018"_s).setAsString(day);
                qryCounter.open();
                qryCounter.first();
                if (!qryCounter.isEmpty()) {
                    double price = counters::fieldNumber(qryCounter, u"MB008"_s);
                    const bool breaks = counters::fieldText(qryCounter, u"MB007"_s) == u"Y"_s;
                    const QString stated = counters::fieldText(qryCounter, u"MB013"_s);
                    const QString validFrom = counters::fieldText(qryCounter, u"MB017"_s);
                    // breakPrice runs on this same query, so the fields have to be copied out and
                    // the query closed before it is called.
                    qryCounter.close();
                    if (breaks) {
                        // Only a price with breaks needs the quantity, which first goes through
                        // QtyDtoS with the asked unit.
                        const double quantity
                            = counters::variantNumber(QtyDtoS(xItemID, xMount, 0, xUnit, xUnit));
                        // validFrom is part of the key: it ties the breaks to this very price row,
                        // not to an older one.
                        price = breakPrice(qryCounter, u"COPMC"_s, { xCustomID, xItemID, xUnit, xMoney },
                            quantity, u"MC009"_s, validFrom, price);
                    }
                    // No convertPrice here: unit and currency are part of the lookup, so the price
                    // is already in the asked ones.
                    result = price;
                    if (stated != wanted)
                        result = ChangeTax(price, wanted, stated, xMoney, rate);
                }
                qryCounter.close();
            } catch (const std::exception &e) {
                counters::closeQuietly(qryCounter);
                // The error is logged, not raised; if the result is still 0, the next code in the
                // order is tried.
                WriteCounterLog(u"CounterS"_s, u"LINE[2284] "_s + plat::errorText(e));
            }
        } else if (code >= 2 && code <= 9) {
            QVariant price = itemPrice[code];
            const QString &flag = itemFlag[code];
            // Code 3 with an empty flag keeps its price as stored. For the other codes an empty
            // flag differs from "Y" and "N" and goes through ChangeTax.
            if (flag != wanted && (code != 3 || !flag.isEmpty()))
                price = ChangeTax(price, wanted, flag, xMoney, rate);
            // The tax is settled on the stored amount first; currency and unit follow.
            result = convertPrice(counters::variantNumber(price));
        }
        // The discount is applied before the loop tests the result again, so a discount of 0 sends
        // the search on to the next code.
        if (withDiscount)
            result = counters::variantNumber(result) * discount;
    }

    // Nothing found answers the integer 0.
    if (isZero(result))
        return 0;
    // Skipped when the currency's digits could not be found, and the price then keeps all its
    // decimals.
    if (digitsKnown)
        result = RoundDec(digits, counters::variantNumber(result));
    return result;
}

// Fills twenty places: 0 the customer's price, 1 to 8 the item's prices, 9 the cost, 10 to 18
// places 0 to 8 with the discount (9 left out), and 19 the MB097 price. Place 10 belongs to place
// 0, and 11 to 18 belong to 1 to 8. Mind the parameters: xDate stands before xTax here but after
// it in CopUnitPrice, and both being texts, a swap would compile.
QVariant TdmCounter::PriceList(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
    const QString &xMoney, const QString &xDate, const QString &xTax, const QVariant &xMount,
    const QVariant &xTAXRate)
{
    // Starts at 0 throughout, so places whose query finds nothing or fails keep 0 and the list has
    // its full length all the same.
    double e[20] = {};
    const QString day = dayOrToday(xDate);
    const QString wanted = wantedTax(xTax, u"1;Y;y"_s);
    const QString currency = xMoney.isEmpty() ? GetSysValue(u"Sys003"_s) : xMoney;
    // A rate of 0.05 gives 1.05. Multiplying by it adds the tax, and dividing takes it off.
    const double factor = 1 + priceTaxRate(*this, xTAXRate);

    double discount = 0;
    try {
        counters::setTextQuery(
            qryOther, { u"Select MA036 from $$COPMA COPMA "_s, u" Where MA001=:MA001 "_s });
        qryOther.paramByName(u"MA001"_s).setAsString(xCustomID);
        qryOther.open();
        qryOther.first();
        if (!qryOther.isEmpty())
            discount = counters::fieldNumber(qryOther, u"MA036"_s);
        qryOther.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryOther); // no discount
    }

    try {
        // A single statement brings prices, flags, cost parts and unit conversion. The left join
        // keeps the item when the asked unit has no INVMD row.
        counters::setTextQuery(qryCounter,
            { u" Select MB004, MB047, MB051, MB052, MB053, MB054, "_s,
                u"        MB055, MB056, MB057, MB058, MB059, MB060, "_s,
                u"        MB069, MB070, MD003, MD004 "_s,
                u" ,MB097,MB098,MB101,MB103,MB104,MB105,MB106,MB107,MB108 "_s, u" from $$INVMB AS INVMB "_s,
                u" left join $$INVMD AS INVMD on MD001=MB001 and MD002=:MD002 "_s,
                u"  Where MB001=:MB001 "_s });
        qryCounter.paramByName(u"MD002"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            // element, price column, flag column
            static const char16_t *const priced[9][3] = { { u"1", u"MB047", u"MB101" },
                { u"2", u"MB051", u"MB052" }, { u"3", u"MB053", u"MB103" }, { u"4", u"MB054", u"MB104" },
                { u"5", u"MB055", u"MB105" }, { u"6", u"MB056", u"MB106" }, { u"7", u"MB069", u"MB107" },
                { u"8", u"MB070", u"MB108" }, { u"19", u"MB097", u"MB098" } };
            double stored[9];
            QString flags[9];
            for (int i = 0; i < 9; ++i) {
                // Prices and flags are copied before the close, because the tax step below calls
                // another method for each price that needs it.
                stored[i] = counters::fieldNumber(qryCounter, QString::fromUtf16(priced[i][1]));
                flags[i] = counters::fieldText(qryCounter, QString::fromUtf16(priced[i][2]));
            }
            double cost = 0;
            for (const QString &name : { u"MB057"_s, u"MB058"_s, u"MB059"_s, u"MB060"_s })
                cost += counters::fieldNumber(qryCounter, name);
            const QString stockUnit = counters::fieldText(qryCounter, u"MB004"_s);
            const TField &md004 = qryCounter.fieldByName(u"MD004"_s);
            // A missing conversion counts as 1 here, so the price stays unchanged for another
            // unit, whereas CopUnitPrice lets it become 0.
            const double perUnit = md004.isNull() ? 1 : md004.asFloat();
            const double md003 = counters::fieldNumber(qryCounter, u"MD003"_s);
            const double perStock = md003 == 0 ? 1 : md003;
            qryCounter.close();

            for (int i = 0; i < 9; ++i) {
                const int at = QString::fromUtf16(priced[i][0]).toInt();
                e[at] = flags[i] == wanted
                    ? stored[i]
                    : counters::variantNumber(ChangeTax(stored[i], wanted, flags[i], xMoney, xTAXRate));
            }
            // The cost has no tax flag of its own and is treated as free of tax: with a factor of
            // 1.05, a cost of 100 becomes 105 when tax is wanted.
            e[9] = wanted == u"Y"_s ? cost * factor : cost;
            // The places converted for unit and currency. Place 0 is left out because its lookup
            // already uses the asked unit and currency; 10 to 18 are worked out from converted
            // prices and must not be converted twice.
            static const int scaled[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 19 };
            if (xUnit != stockUnit)
                for (int at : scaled)
                    e[at] = e[at] * perUnit / perStock;
            if (currency != GetSysValue(u"Sys003"_s)) {
                double exchange = counters::variantNumber(ExchangeRate(currency, u"I"_s, day));
                // A rate of 0 counts as 1, which avoids the division by zero and leaves the
                // amounts as they are.
                if (exchange == 0)
                    exchange = 1;
                for (int at : scaled)
                    e[at] /= exchange;
            }
            // Has to follow both conversions, since it copies the converted prices into places 11
            // to 18.
            for (int i = 1; i <= 8; ++i)
                e[10 + i] = e[i] * discount;
        }
        qryCounter.close();
    } catch (const std::exception &error) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, u"LINE[3426] "_s + plat::errorText(error));
    }

    // The customer's price has its own try block, so it is still looked up when the item's prices
    // could not be read.
    try {
        counters::setTextQuery(qryCounter,
            { u"Select MB007, MB008, MB013, MB017 from $$COPMB COPMB "_s,
                u" Where MB001=:MB001 and MB002=:MB002 and "_s,
                u" MB003=:MB003 and MB004=:MB004 AND MB017<=:MB017  "_s,
                u" AND (MB018>:MB018 OR MB018 IS NULL OR MB018='' ) "_s, u" ORDER BY MB017 DESC "_s });
        qryCounter.paramByName(u"MB001"_s).setAsString(xCustomID);
        qryCounter.paramByName(u"MB002"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MB003"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MB004"_s).setAsString(currency);
        qryCounter.paramByName(u"MB017"_s).setAsString(day);
        qryCounter.paramByName(u"MB018"_s).setAsString(day);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            double price = counters::fieldNumber(qryCounter, u"MB008"_s);
            // Here any mark but "N" leads to the break lookup, an empty one included, whereas
            // CopUnitPrice asks for "Y". Without a matching break the price stays as it is.
            const bool breaks = counters::fieldText(qryCounter, u"MB007"_s) != u"N"_s;
            const QString stated = counters::fieldText(qryCounter, u"MB013"_s);
            const QString validFrom = counters::fieldText(qryCounter, u"MB017"_s);
            qryCounter.close();
            if (breaks) {
                // The quantity is used as given, without the QtyDtoS step of CopUnitPrice.
                price = breakPrice(qryCounter, u"COPMC"_s, { xCustomID, xItemID, xUnit, currency },
                    counters::variantNumber(xMount), u"MC009"_s, validFrom, price);
            }
            // Uses the factor directly: with 1.05, a stored 105 that includes tax becomes 100 when
            // none is wanted.
            if (stated != wanted)
                price = wanted == u"Y"_s ? price * factor : price / factor;
            e[0] = price;
            e[10] = price * discount;
        }
        qryCounter.close();
    } catch (const std::exception &error) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, u"LINE[3526] "_s + plat::errorText(error));
    }

    int priceDigits = 0, costDigits = 0;
    try {
        counters::setTextQuery(
            qryCounter, { u"Select MF003,MF005 from $$CMSMF CMSMF "_s, u" Where MF001=:MF001 "_s });
        qryCounter.paramByName(u"MF001"_s).setAsString(currency);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            // Negative digits are raised to 0. Without a currency row both counts stay 0 and the
            // list is rounded to whole numbers, unlike CopUnitPrice, which then does not round.
            priceDigits = std::max(0, int(counters::fieldNumber(qryCounter, u"MF003"_s)));
            costDigits = std::max(0, int(counters::fieldNumber(qryCounter, u"MF005"_s)));
        }
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // whole numbers
        priceDigits = costDigits = 0;
    }

    QVariantList result;
    // The bound of 20 matches the size of e. Place 9 is the cost and takes the cost digits MF005;
    // the rest take the price digits.
    for (int i = 0; i < 20; ++i)
        result.append(RoundDec(i == 9 ? costDigits : priceDigits, e[i]));
    return result;
}

// Looks for the supplier's own price in PURMB first and turns to the item's prices in INVMB only
// when there is no such row. An error in the first lookup ends the call with 0 and without the
// second lookup.
QVariant TdmCounter::PurUnitPrice(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
    const QString &xMoney, const QString &xTax, const QString &xDate, const QVariant &xMount,
    const QVariant &xTAXRate, const QString &xReturnMany, const QString &xCheckDate)
{
    const bool many = xReturnMany == u"Y"_s;
    QVariant price = 0;
    QString validFrom;
    // Captures price and validFrom by reference, so each call answers their values at that moment.
    // With xReturnMany "Y" the caller gets a list of price and first day, otherwise the bare
    // price, also on the early exits.
    const auto answer = [&] { return many ? QVariant(QVariantList { price, validFrom }) : price; };
    // A blank currency answers 0 before any query runs.
    if (plat::trim(xMoney).isEmpty())
        return answer();
    const QString day = dayOrToday(xDate);
    const QString wanted = wantedTax(xTax, u"1:Y"_s);
    const QString ownCurrency = GetSysValue(u"Sys003"_s);

    const std::optional<int> priceDigits = unitPriceDigits(qryCounter, xMoney);
    const int digits = priceDigits.value_or(0);
    const bool digitsKnown = priceDigits.has_value();

    bool found = false;
    try {
        QStringList lines { u"Select MB010, MB011, MB013, MB014 from $$PURMB PURMB "_s,
            u" Where MB001=:MB001 and MB002=:MB002 and "_s,
            u" MB003=:MB003 and MB004=:MB004 and MB014 <=:MB014"_s };
        // "N" for xCheckDate also admits prices that have ended. The text then has no MB015
        // parameter, so the binding below must hang on the same flag.
        const bool checkEnd = xCheckDate != u"N"_s;
        if (checkEnd)
            lines << u" and ( (MB015>:MB015) or (MB015 is Null) or (MB015='') ) "_s;
        lines << u"  order by MB014 Desc "_s;
        counters::setTextQuery(qryCounter, lines);
        // The keys run the other way round than in COPMB: the item comes first and xCustomID
        // second, then currency before unit.
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MB002"_s).setAsString(xCustomID);
        qryCounter.paramByName(u"MB003"_s).setAsString(xMoney);
        qryCounter.paramByName(u"MB004"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MB014"_s).setAsString(day);
        if (checkEnd)
            qryCounter.paramByName(u"MB015"_s).setAsString(day);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            double value = counters::fieldNumber(qryCounter, u"MB011"_s);
            const bool breaks = counters::fieldText(qryCounter, u"MB010"_s) == u"Y"_s;
            const QString stated = counters::fieldText(qryCounter, u"MB013"_s);
            const QString from = counters::fieldText(qryCounter, u"MB014"_s);
            qryCounter.close();
            // Set for any row, even one with price 0, so a stored 0 is the answer and the item's
            // prices are not tried.
            found = true;
            validFrom = from;
            if (breaks) {
                const double quantity = counters::variantNumber(QtyDtoS(xItemID, xMount, 0, xUnit, xUnit));
                // The query was closed above because it is used again here. The keys follow
                // PURMC's order, and the price's first day is matched in MC008, not MC009 as for
                // COPMC.
                value = breakPrice(qryCounter, u"PURMC"_s, { xItemID, xCustomID, xMoney, xUnit }, quantity,
                    u"MC008"_s, from, value);
            }
            price = value;
            if (stated != wanted)
                price = ChangeTax(value, wanted, stated, xMoney, xTAXRate);
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, u"LINE[4029] "_s + plat::errorText(e));
        // validFrom may already be set when the break lookup's quantity or the tax change fails,
        // so both values are reset to keep a day from being answered without its price.
        price = 0;
        validFrom.clear();
        return answer();
    }

    if (!found) {
        try {
            if (const auto item = readItemPurchasePrices(qryOther, xItemID, xUnit)) {
                found = true;
                const auto restated = [&](double value, const QString &flag) {
                    return flag == wanted
                        ? value
                        : counters::variantNumber(ChangeTax(value, wanted, flag, xMoney, xTAXRate));
                };
                double value = 0;
                // The foreign price is used only when it is filled and already in the asked
                // currency, so it needs no exchange. Otherwise MB050 counts, or MB046 when that is
                // 0, and both are treated as own-currency amounts.
                if (item->foreign != 0 && xMoney == item->foreignCurrency) {
                    value = restated(item->foreign, item->otherFlag);
                } else {
                    value = item->other != 0 ? restated(item->other, item->otherFlag)
                                             : restated(item->standard, item->standardFlag);
                    if (xMoney != ownCurrency) {
                        const double exchange = counters::variantNumber(ExchangeRate(xMoney, u"O"_s, day));
                        if (exchange != 0)
                            value /= exchange;
                    }
                }
                // The unit conversion comes last, and price is assigned only here, so an error in
                // an earlier step leaves it at 0. validFrom stays empty for an item price.
                price = item->inUnit(value, xUnit);
            }
        } catch (const std::exception &) {
            counters::closeQuietly(qryOther); // the price found so far
        }
    }

    // Both sources meet here, so supplier and item prices are rounded alike, provided the
    // currency's digits are known.
    if (found && digitsKnown)
        price = RoundDec(digits, counters::variantNumber(price));
    return answer();
}

// Answers an own-currency price: the supplier's newest row in PURMB, or else a price of the item
// from INVMB. This method does no rounding of its own.
QVariant TdmCounter::PurNTPrice(
    const QString &xCustomID, const QString &xItemID, const QString &xUnit, const QString &xDate)
{
    QVariant result = 0;
    const QString day = dayOrToday(xDate);
    const QString ownCurrency = GetSysValue(u"Sys003"_s);
    const double rate = plat::strToFloat(GetSysValue(u"Sys004"_s));

    bool found = false;
    try {
        // The currency is not part of the condition, so the newest row wins whatever its currency.
        // MB003 is read along with it to tell whether an exchange is needed.
        counters::setTextQuery(qryCounter,
            { u"Select MB003, MB010, MB011, MB013, MB014 from $$PURMB PURMB "_s,
                u" Where MB001=:MB001 and MB002=:MB002 and "_s, u" MB004=:MB004 and MB014 <=:MB014"_s,
                u"  order by MB014 Desc "_s });
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MB002"_s).setAsString(xCustomID);
        qryCounter.paramByName(u"MB004"_s).setAsString(xUnit);
        qryCounter.paramByName(u"MB014"_s).setAsString(day);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            double value = counters::fieldNumber(qryCounter, u"MB011"_s);
            const QString currency = counters::fieldText(qryCounter, u"MB003"_s);
            qryCounter.close();
            found = true;
            if (currency != ownCurrency) {
                const double exchange = counters::variantNumber(ExchangeRate(currency, u"O"_s, day));
                // The way back from PurUnitPrice: a foreign 10 at a rate of 30 becomes 300 by
                // multiplying. A rate of 0 leaves the value as stored.
                if (exchange != 0)
                    value *= exchange;
            }
            result = value;
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, u"LINE[4029] "_s + plat::errorText(e));
        // An error ends the call with 0; the item's prices are tried only when the lookup worked
        // and found no row.
        return 0;
    }
    // Tests found rather than the price, so a stored price of 0 is answered as it is.
    if (found)
        return result;

    try {
        if (const auto item = readItemPurchasePrices(qryOther, xItemID, xUnit)) {
            // Without tax, in the own currency's unit-price decimals.
            const auto untaxed = [&](double value, const QString &flag) {
                // A price with an empty flag is taken as it stands; only a flagged one goes
                // through ChangeTax.
                return flag.isEmpty()
                    ? value
                    : counters::variantNumber(ChangeTax(value, QString(), flag, ownCurrency, rate));
            };
            double value = 0;
            // Unlike in PurUnitPrice, a filled foreign price is used whatever its currency and
            // exchanged when that is not the own one. MB050 and MB046 are not exchanged.
            if (item->foreign != 0) {
                value = item->foreign;
                if (plat::trim(ownCurrency) != item->foreignCurrency) {
                    const double exchange
                        = counters::variantNumber(ExchangeRate(item->foreignCurrency, u"O"_s, day));
                    if (exchange != 0)
                        value *= exchange;
                }
                // The exchange comes first, so ChangeTax receives an amount that fits the own
                // currency passed with it.
                value = untaxed(value, item->otherFlag);
            } else {
                value = item->other != 0 ? untaxed(item->other, item->otherFlag)
                                         : untaxed(item->standard, item->standardFlag);
            }
            // The only assignment in this block: if an earlier step fails, the result is still 0.
            result = item->inUnit(value, xUnit);
        }
    } catch (const std::exception &) {
        counters::closeQuietly(qryOther); // the price found so far
    }
    return result;
}
