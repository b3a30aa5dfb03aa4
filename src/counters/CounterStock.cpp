// Stock counters: the stock check "STOCKCHECK" before goods leave a warehouse.
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// A lot filled with asterisks turns off both the lot query and the lot comparison, even for items
// whose MB022 is "T".
const QString noLot = u"********************"_s;

} // namespace

// Compares the asked quantity and packages with the warehouse stock and, for items whose MB022 is
// "T", with the lot as well. The status is "Y" when nothing is short, "E" when something is short
// and YN is "N", and "W" for any other shortage. With xReturn "Y" the stock and package figures
// follow the status in a list.
QVariant TdmCounter::StockCheck(const QString &xItemID, const QString &xSTORE, const QVariant &xMount,
    const QString &xUnit, const QString &xReturn, const QString &xInput, const QVariant &xPackQTY)
{
    const bool asArray = xReturn == u"Y"_s;
    const auto answer = [asArray](const QString &status, double stock, double packages) {
        return asArray ? QVariant(QVariantList { status, stock, packages }) : QVariant(status);
    };
    // These start values stay when the query cannot be opened; negativeAllowed is then not "N", so
    // a shortage ends as "W".
    QString stockUnit, negativeAllowed, lotKind;
    double stock = 0, stockPackages = 0;
    try {
        // The left join keeps the item when it has no INVMC row for the warehouse; its quantities
        // are then null and count as 0. The warehouse is bound twice, once for the join and once
        // for CMSMC.
        counters::setTextQuery(qryCounter,
            { u" Select MB004,MB019,MB022,CMSMC.MC008 as YN,INVMC.MC007 as STOREMOUNT , INVMC.MC014 AS QTYPACK from $$CMSMC AS CMSMC ,$$INVMB AS INVMB "_s,
                u"   Left Join $$INVMC AS INVMC on INVMC.MC001=MB001 and INVMC.MC002=:MC002 "_s,
                u"  Where MB001=:MB001 and CMSMC.MC001=:MC001 "_s });
        qryCounter.paramByName(u"MC002"_s).setAsString(xSTORE);
        qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
        qryCounter.paramByName(u"MC001"_s).setAsString(xSTORE);
        qryCounter.open();
        qryCounter.first();
        // An unknown item or warehouse, or an item whose MB019 is not "Y", passes without a check.
        // The zeros returned here are not a stock figure.
        if (qryCounter.isEmpty() || qryCounter.fieldByName(u"MB019"_s).asString() != u"Y"_s) {
            qryCounter.close();
            return answer(u"Y"_s, 0, 0);
        }
        stockUnit = qryCounter.fieldByName(u"MB004"_s).asString();
        negativeAllowed = qryCounter.fieldByName(u"YN"_s).asString();
        stock = counters::fieldNumber(qryCounter, u"STOREMOUNT"_s);
        lotKind = qryCounter.fieldByName(u"MB022"_s).asString();
        stockPackages = counters::fieldNumber(qryCounter, u"QTYPACK"_s);
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, u"LINE[4103] "_s + plat::errorText(e)); // goes on with zero stock
    }

    double asked = counters::variantNumber(xMount);
    double askedPackages = counters::variantNumber(xPackQTY);
    // Stock is held in the item's own unit, so the asked quantity is converted first. The package
    // count is not converted but set to zero, so it can exceed only a negative package figure.
    if (xUnit != stockUnit) {
        asked = counters::element(UnitConvert(xItemID, xMount, xUnit, stockUnit), 0).toDouble();
        askedPackages = 0;
    }

    const QString lot = plat::trim(xInput);
    double lotQuantity = 0, lotPackages = 0;
    if (!lot.isEmpty() && lotKind == u"T"_s && lot != noLot) {
        const QString mode = GetSysValue(u"SYS024"_s);
        // Both lot queries use the same three parameters. This has to run after setTextQuery,
        // which blanks them.
        const auto setLot = [&] {
            qryCounter.paramByName(u"MF001"_s).setAsString(xItemID);
            qryCounter.paramByName(u"MF002"_s).setAsString(xInput);
            qryCounter.paramByName(u"MF007"_s).setAsString(xSTORE);
        };
        if (mode == u"1"_s || mode == u"3"_s) {
            try {
                // A SUM without GROUP BY gives one row even when the lot has no records;
                // fieldNumber turns its null into 0.
                counters::setTextQuery(qryCounter,
                    { u" SELECT SUM(MF008*MF010) AS PQUANTY ,SUM(MF008*MF014 ) AS PQUANTYPACK"_s,
                        u" FROM $$INVMF INVMF WHERE MF001=:MF001 AND MF002=:MF002 AND MF007=:MF007 "_s });
                setLot();
                qryCounter.open();
                qryCounter.first();
                if (!qryCounter.isEmpty()) {
                    lotQuantity = counters::fieldNumber(qryCounter, u"PQUANTY"_s);
                    lotPackages = counters::fieldNumber(qryCounter, u"PQUANTYPACK"_s);
                }
                qryCounter.close();
            } catch (const std::exception &) {
                counters::closeQuietly(qryCounter); // the lot counts as empty
            }
        } else {
            try {
                // The whole part of a quantity counts large units and the decimals count small
                // units in thousandths. With MD003 = 12 and MD004 = 1, 2.005 is 2 * 12 + 5 = 29
                // and 1.009 is 12 + 9 = 21, together 50. SIGN with FLOOR(ABS()) cuts toward zero,
                // so negative movements split the same way.
                counters::setTextQuery(qryCounter,
                    { u" SELECT  MD003,MD004,  SUM(CASE WHEN (MD003 IS NULL) OR (MD003=0) OR (MD004=0) THEN MF008*MF010  ELSE ((SIGN(MF008*MF010)*FLOOR(ABS(MF008*MF010)))*MD003/MD004)+  ((MF008*MF010-(SIGN(MF008*MF010)*FLOOR(ABS(MF008*MF010))))*1000)  END ) AS PQUANTY "_s,
                        u" FROM $$INVMF INVMF INNER JOIN $$INVMB INVMB ON MB001=MF001 "_s,
                        u" LEFT JOIN $$INVMD INVMD ON MB001=MD001 AND MB072=MD002 "_s,
                        u" WHERE MF001=:MF001 AND MF002=:MF002 AND MF007=:MF007 "_s,
                        u" GROUP BY MD003,MD004 "_s });
                setLot();
                qryCounter.open();
                qryCounter.first();
                if (!qryCounter.isEmpty()) {
                    // The lot summed in small units, packed again.
                    const double total = counters::fieldNumber(qryCounter, u"PQUANTY"_s);
                    const TField &md003 = qryCounter.fieldByName(u"MD003"_s);
                    const double perStock = md003.asFloat();
                    const double perSmall = counters::fieldNumber(qryCounter, u"MD004"_s);
                    // The same conditions as in the CASE: without a usable ratio the sum is
                    // already a plain quantity and must not be packed.
                    if (!md003.isNull() && perStock != 0 && perSmall != 0) {
                        // Reverses the split. A total of 50 with the ratio 12 to 1 gives 4 whole
                        // units and 2 left over, so 4.002, where adding 2.005 and 1.009 directly
                        // would give 3.014.
                        const double whole = std::trunc(total * perSmall / perStock);
                        lotQuantity = whole + (total - whole * perStock / perSmall) / 1000;
                    } else {
                        lotQuantity = total;
                    }
                }
                qryCounter.close();
            } catch (const std::exception &e) {
                counters::closeQuietly(qryCounter);
                WriteCounterLog(u"CounterS"_s, u"LINE[4196] "_s + plat::errorText(e));
            }
        }
    }

    const auto exceeds = [](double wanted, double available) {
        return CompareFloat(wanted, available, counters::quantityScale) > 0;
    };
    bool short_ = exceeds(asked, stock) || exceeds(askedPackages, stockPackages);
    // A lot item with an empty lot skipped the queries above, so its lot figures are zero and a
    // positive quantity counts as short.
    if (lotKind == u"T"_s && lot != noLot)
        short_ = short_ || exceeds(asked, lotQuantity) || exceeds(askedPackages, lotPackages);
    // For 10 asked and 8 in stock the status is "E" when YN is "N", otherwise "W".
    const QString status = !short_ ? u"Y"_s : negativeAllowed == u"N"_s ? u"E"_s : u"W"_s;
    return answer(status, stock, stockPackages);
}
