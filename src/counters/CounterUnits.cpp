// Units of an item: "UNITCONVERT" (a quantity into another unit), "QTYDTOS"
// (a quantity into the target unit plus a second one, unpacking packed
// quantities), the unit cost "UNITCOST", and the parameter routine ZTSetAdoParam.
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "core/SqlRunner.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// The unit text as a quoted SQL literal (quotes doubled).
QString quotedText(const QString &text)
{
    // The quotes are doubled before the outer pair is added, so a quote inside the text stays part
    // of the literal: O'B becomes 'O''B'.
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

} // namespace

// The true is fixed and says nothing about what SetAdoParam did.
bool TdmCounter::ZTSetAdoParam(TParameter &xParam, const QVariant &xData)
{
    SetAdoParam(Glb->IsUnicode, xParam, xData);
    return true;
}

// The answer is a pair of quantity and unit. It starts as the rounded input in xOldUnit and is
// replaced only when every factor needed was found, so the caller has to read the unit to learn
// whether a conversion took place.
QVariant TdmCounter::UnitConvert(
    const QString &xItemID, const QVariant &xMount, const QString &xOldUnit, const QString &xNewUnit)
{
    const double quantity = counters::variantNumber(xMount);
    QVariantList result { RoundDec(3, quantity), xOldUnit };
    const QString mode = GetSysValue(u"Sys024"_s);
    // An empty setting means no conversion here, whereas QtyDtoS reads an empty setting as "1".
    if (mode == u"2"_s || mode.isEmpty())
        return result;

    QString target, stockUnit;
    try {
        counters::setTextQuery(
            qryCounter, { u" Select MB001,MB004 from $$INVMB INVMB "_s, u"  Where MB001=:MB001  "_s });
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.open();
        qryCounter.first();
        // An unknown item has neither stock unit nor factors, so the quantity goes back in its old
        // unit.
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return result;
        }
        stockUnit = qryCounter.fieldByName(u"MB004"_s).asString();
        // With no new unit given, the quantity is converted into the stock unit MB004.
        target = xNewUnit.isEmpty() ? stockUnit : xNewUnit;
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // no target unit: no conversion is found below
    }
    // The texts are compared as they stand. Units that differ only in blanks go on to the query,
    // where mode "3" trims both.
    if (xOldUnit == target)
        return result;

    // Mode "3" also asks for the stock unit's own row and converts only if that row turns up.
    const bool third = mode == u"3"_s;
    try {
        if (third) {
            counters::setTextQuery(qryCounter,
                { u" Select MD002,MD003,MD004 from $$INVMD INVMD "_s,
                    u"  where MD001=:MD001 and (MD002=:MD002A or MD002=:MD002B or MD002=:MD002C) "_s,
                    u" Union "_s, u" Select MB004 as MD002,1 as MD003,1 as MD004 from $$INVMB INVMB "_s,
                    u"  where MB001=:MB001 and (MB004=:MB004A or MB004=:MB004B OR MB004=:MB004C) "_s });
            qryCounter.paramByName(u"MD002C"_s).setAsString(stockUnit);
            qryCounter.paramByName(u"MB004C"_s).setAsString(stockUnit);
        } else {
            // The second Select supplies the stock unit as a row of 1 to 1, so converting to or
            // from it works without an INVMD row of its own.
            counters::setTextQuery(qryCounter,
                { u" Select MD002,MD003,MD004 from $$INVMD INVMD "_s,
                    u"  where MD001=:MD001 and (MD002=:MD002a or MD002=:MD002b) "_s, u" Union "_s,
                    u" Select MB004 as MD002,1 as MD003,1 as MD004 from $$INVMB INVMB "_s,
                    u"  where MB001=:MB001 and (MB004=:MB004a or MB004=:MB004b) "_s });
        }
        qryCounter.paramByName(u"MD001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MD002A"_s).setAsString(xOldUnit);
        qryCounter.paramByName(u"MD002B"_s).setAsString(target);
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MB004A"_s).setAsString(xOldUnit);
        qryCounter.paramByName(u"MB004B"_s).setAsString(target);
        qryCounter.open();
        double oldFactor = 0, newFactor = 0;
        // Outside mode "3" stockSeen starts as true, which reduces the final test to the two units
        // asked for.
        bool oldSeen = false, newSeen = false, stockSeen = !third;
        const QString oldUnit = third ? plat::trim(xOldUnit) : xOldUnit;
        const QString newUnit = third ? plat::trim(target) : target;
        for (qryCounter.first(); !qryCounter.eof(); qryCounter.next()) {
            QString unit = qryCounter.fieldByName(u"MD002"_s).asString();
            if (third)
                unit = plat::trim(unit);
            const double md003 = counters::fieldNumber(qryCounter, u"MD003"_s);
            const double md004 = counters::fieldNumber(qryCounter, u"MD004"_s);
            if (unit == oldUnit) {
                // A row says that MD003 of this unit equal MD004 stock units, so this factor leads
                // from the old unit to stock units. With MD003 = 1 and MD004 = 12 for a box, 3
                // boxes become 36 pieces. A zero divisor counts as 1.
                oldFactor = md004 / (md003 == 0 ? 1 : md003);
                oldSeen = true;
            }
            // This is a second test and not an else branch: mode "3" can trim both units to the
            // same text, and one row must then fill both factors.
            if (unit == newUnit) {
                // The inverse ratio leads from stock units to the new unit: with the same box row,
                // 36 pieces times 1/12 give 3 boxes.
                newFactor = md003 / (md004 == 0 ? 1 : md004);
                newSeen = true;
            }
            if (third && unit == plat::trim(stockUnit))
                stockSeen = true;
        }
        qryCounter.close();
        if (oldSeen && newSeen && stockSeen) {
            const double amount = plat::strToFloat(counters::variantText(xMount));
            // Rounding comes last, so the factors work at full precision. The unit changes
            // together with the quantity.
            result = { RoundDec(3, newFactor * (amount * oldFactor)), target };
        }
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        // The tag in the text tells which of the two queries failed. The caller still gets the
        // unconverted pair.
        WriteCounterLog(u"CounterS"_s, (third ? u"LINE[3769] "_s : u"LINE[3673] "_s) + plat::errorText(e));
    }
    return result;
}

// Returns a single number. The plain sum of both quantities is the fallback for each case that
// cannot be converted, and xNum2 is added as it stands because it already counts in the target
// unit.
QVariant TdmCounter::QtyDtoS(const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2,
    const QString &xUnit1, const QString &xUnit2)
{
    double num1 = counters::variantNumber(xNum1);
    const double num2 = counters::variantNumber(xNum2);
    double result = num1 + num2;
    QString mode = GetSysValue(u"Sys024"_s);
    if (mode.isEmpty())
        mode = u"1"_s;

    QString stockUnit, smallUnit;
    // Index 0 stays unused so that f[i] matches column Fi. f[1] and f[2] are MD003 and MD004 of
    // xUnit1, f[3] and f[4] those of the target unit, f[5] and f[6] those of the small unit MB072.
    double f[7] = {}; // F1 to F6
    try {
        // The left joins keep the item's row even where a unit has no INVMD row; the columns of
        // that unit are then null.
        counters::setTextQuery(qryPublic,
            { u" Select MB004,MB072,A.MD003 AS F1 ,A.MD004 AS F2,B.MD003 AS F3, B.MD004 AS F4,C.MD003 AS F5,C.MD004 AS F6"_s,
                u" from $$INVMB AS INVMB "_s,
                u"   left join $$INVMD AS A on A.MD001=MB001 and A.MD002=:MD002A "_s,
                xUnit2.isEmpty() ? u"   left join $$INVMD AS B on B.MD001=MB001 and B.MD002=MB004 "_s
                                 : u"   left join $$INVMD AS B on B.MD001=MB001 and B.MD002=:MB004 "_s,
                u"   left join $$INVMD AS C on C.MD001=MB001 and C.MD002=MB072 "_s,
                u"  Where MB001=:MB001 "_s });
        qryPublic.paramByName(u"MD002A"_s).setAsString(xUnit1);
        // The statement has a :MB004 marker only when xUnit2 is given, so the bind must follow the
        // same condition.
        if (!xUnit2.isEmpty())
            qryPublic.paramByName(u"MB004"_s).setAsString(xUnit2);
        qryPublic.paramByName(u"MB001"_s).setAsString(xItemID);
        qryPublic.open();
        qryPublic.first();
        if (qryPublic.isEmpty()) {
            qryPublic.close();
            return result;
        }
        stockUnit = qryPublic.fieldByName(u"MB004"_s).asString();
        smallUnit = qryPublic.fieldByName(u"MB072"_s).asString();
        for (int i = 1; i <= 6; ++i)
            f[i] = counters::fieldNumber(qryPublic, u"F"_s + QString::number(i));
        qryPublic.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryPublic);
        WriteCounterLog(u"CounterS"_s, u"LINE[4978] "_s + plat::errorText(e));
        return result;
    }
    QString target = xUnit2;
    if (xUnit2.isEmpty()) {
        // The stock unit is 1 to 1 with itself. Setting this by hand lets the conversion run even
        // if INVMD has no row for it.
        f[3] = f[4] = 1;
        target = stockUnit;
    }
    if (mode == u"1"_s || mode == u"3"_s) {
        // 2 boxes of 12 (f[1] = 1, f[2] = 12) plus 5 pieces give 2 * 12 * 1 + 5 = 29. A zero in
        // any of the four factors leaves the plain sum and keeps the divisions defined.
        if (xUnit1 != target && f[1] != 0 && f[2] != 0 && f[3] != 0 && f[4] != 0)
            result = num1 * (f[2] / f[1]) * (f[3] / f[4]) + num2;
        return result;
    }
    // Packed: the whole part counts stock units, the first three decimals small units.
    if (smallUnit.isEmpty() || f[5] == 0 || f[6] == 0 || f[5] == f[6])
        return result;
    try {
        int sign = 1;
        // The sign is taken off before the text is split and put back on the total. Left in place
        // it would reach only the whole part, and -0.006 would lose it altogether.
        if (num1 < 0) {
            sign = -1;
            num1 = -num1;
        }
        // The parts are cut from the decimal text because subtracting the whole part can leave a
        // binary remainder that spoils the small units.
        const QString text = plat::floatToStr(num1);
        const qsizetype dot = text.indexOf(u'.');
        const QString wholeText = dot < 0 ? text : text.left(dot);
        const QString smallText = dot < 0 ? QString() : text.mid(dot + 1);
        const double whole = wholeText.isEmpty() ? 0 : plat::strToInt64(wholeText);
        // Padding on the right gives each decimal its place value: "5" becomes 500, no decimals
        // become 000, and digits after the third are dropped, not rounded.
        const double small = plat::strToInt(QString(smallText + u"000"_s).left(3));
        // With 12 small units to one stock unit (f[5] = 12, f[6] = 1), 2.006 means 2 and 6 small
        // units: 6 * 1 / 12 + 2 = 2.5.
        result = num2 + (small * f[6] / f[5] + whole) * sign;
    } catch (const std::exception &) {
        // a text that is no packed quantity keeps the plain sum
    }
    return result;
}

// Works out the cost per stock unit first, then converts it to xUnit and rounds. An unknown item
// costs 0.
QVariant TdmCounter::UnitCost(const QString &xItemID, const QString &xUnit)
{
    QVariant result = 0;
    // Method "1" adds up four cost fields of the item; any other value divides the amount MB065 by
    // the quantity MB064.
    const QString method = GetSysValue(u"Sys014"_s);
    const QString currency = GetSysValue(u"Sys003"_s);
    const QString mode = GetSysValue(u"Sys024"_s);

    // The tables carry "$$": a call names its database, also after one that named another.
    qryCounter.close();
    qryCounter.clearSQL();
    qryCounter.addSQL(
        (method == u"1"_s ? u" Select MB057,MB058,MB059,MB060,MB004,MD003,MD004,MF005 from $$INVMB INVMB "_s
                          : u" Select MB064,MB065,MB004,MD003,MD004,MF005 from $$INVMB INVMB "_s)
        + u" left join $$INVMD INVMD on MD001=MB001 and MD002="_s
        + (xUnit.isEmpty() ? u"MB004"_s : quotedText(xUnit)) + u" left join $$CMSMF CMSMF on MF001=:MF001 "_s
        + u" where MB001=:MB001 "_s);
    // Comes after the statement is complete and before the first paramByName, since it works on
    // the markers in the text.
    InitQueryParams(&qryCounter, Glb->IsUnicode);
    qryCounter.paramByName(u"MF001"_s).setAsString(currency);
    qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
    try {
        qryCounter.open();
        qryCounter.first();
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return result;
        }
        // A negative MF005 counts as 0 decimals.
        const int digits
            = std::max(0, plat::strToInt(plat::trim(qryCounter.fieldByName(u"MF005"_s).asString())));
        const QString stockUnit = qryCounter.fieldByName(u"MB004"_s).asString();
        double cost = 0;
        if (method == u"1"_s) {
            for (const QString &name : { u"MB057"_s, u"MB058"_s, u"MB059"_s, u"MB060"_s })
                cost += counters::fieldNumber(qryCounter, name);
        } else if (mode == u"2"_s) {
            const double packed = counters::fieldNumber(qryCounter, u"MB064"_s);
            // QtyDtoS runs on qryPublic, so the record open in qryCounter survives the call and
            // can still be read below. Both units are the same because only the unpacking is
            // wanted: 2.006 with 12 small units gives 2.5, and an amount of 500 then costs 200
            // each.
            const double quantity = QtyDtoS(xItemID, packed, 0.0, stockUnit, stockUnit).toDouble();
            cost = counters::fieldNumber(qryCounter, u"MB065"_s) / (quantity == 0 ? 1 : quantity);
        } else {
            const double quantity = counters::fieldNumber(qryCounter, u"MB064"_s);
            // A zero quantity gives cost 0 here; in the packed case above the divisor becomes 1
            // and the amount itself is the cost.
            cost = quantity == 0 ? 0 : counters::fieldNumber(qryCounter, u"MB065"_s) / quantity;
        }
        // Only mode "1" converts. In the other modes the cost stays per stock unit even when xUnit
        // names another.
        if (!xUnit.isEmpty() && xUnit != stockUnit && mode == u"1"_s) {
            TField &md003 = qryCounter.fieldByName(u"MD003"_s);
            TField &md004 = qryCounter.fieldByName(u"MD004"_s);
            const double from = md003.isNull() || md003.asFloat() == 0 ? 1 : md003.asFloat();
            // A cost runs the same way as the size of the unit: 2 per piece with MD003 = 1 and
            // MD004 = 12 gives 24 per box. A unit without an INVMD row has both fields null and
            // keeps the cost as it is.
            cost = cost * (md004.isNull() ? 1 : md004.asFloat()) / from;
        }
        result = RoundDec(digits, cost);
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        // The result is set only after all steps have worked, so an error in reading or computing
        // returns 0.
        WriteCounterLog(u"Counters"_s, u"UnitCost "_s + plat::errorText(e));
    }
    return result;
}
