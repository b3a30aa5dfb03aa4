/*
 * Builds and runs the SQL that finds what a document would overdraw per item, warehouse and lot,
 * and turns the findings into the engine's refusal. statements composes the texts for one quantity
 * mode from the columns in Lines; find runs them on the engine's Query1 and Query2, replacing
 * whatever these held. SQL decides the warehouse check through HAVING, while the lot check
 * compares here, lot by lot. refuse takes find's lists; toStockUnit stands apart and converts a
 * single quantity.
 */
#include "posting/framework/StockChecks.h"

#include "core/NumberUtils.h"

using namespace Qt::StringLiterals;

namespace stockChecks {

namespace {

// Also true when the left join on INVMD finds no row; the quantity then stays unconverted, and
// neither division meets a zero.
const QString kNoRatio = u"(MD003 IS NULL) OR (MD003=0) OR (MD004=0)"_s;

// Mode "2": the whole part of a quantity in the second unit, its fraction times 1000 in stock units.
QString secondUnit(const QString &xValue)
{
    // SIGN times FLOOR(ABS) cuts towards zero, so the whole part and the fraction keep one sign.
    // With MD003=12 and MD004=1, 2.005 gives 24+5 = 29 and -2.005 gives -29; a plain FLOOR would
    // split -2.005 into -3 and 0.995.
    const QString whole = u"(SIGN("_s + xValue + u")*FLOOR(ABS("_s + xValue + u")))"_s;
    return u"CASE WHEN "_s + kNoRatio + u" THEN "_s + xValue + u"  ELSE ROUND("_s + whole
        + u"*MD003/MD004,3)+(("_s + xValue + u'-' + whole + u")*1000) END"_s;
}

// xValue in the issue direction of xLines.
QString directed(const Lines &xLines, const QString &xValue)
{
    // The brackets apply the factor to the whole sum: (TH039+TH040)*MQ010*-1.
    return xLines.direction.isEmpty() ? xValue : u'(' + xValue + u')' + xLines.direction;
}

QString sumSecondUnit(const Lines &xLines, const QString &xTail)
{
    // Each column is converted before adding, because fractions must not carry into the whole
    // part. With MD003=700 and MD004=1, 1.6 and 1.6 give 1300+1300 = 2600, while their sum 3.2
    // would give 2100+200 = 2300.
    QStringList sums;
    for (const QString &column : xLines.quantities)
        sums << u"SUM("_s + directed(xLines, secondUnit(column)) + u')';
    return u" "_s + sums.join(u"+"_s) + xTail;
}

// Mode "1": the line's quantity converted from its unit into the stock unit.
QString sumLineUnit(const Lines &xLines, const QString &xTail)
{
    // The columns are added first and converted once, and the rounding falls on each line before
    // SUM. With MD003=1 and MD004=12, 2+1 becomes 36.
    const QString quantity = u'(' + xLines.quantities.join(u'+') + u')';
    return u" SUM("_s
        + directed(xLines,
            u"CASE WHEN "_s + kNoRatio + u" THEN "_s + quantity + u"  ELSE ROUND("_s + quantity
                + u"*MD004/MD003,3) END"_s)
        + u')' + xTail;
}

// Ends in AND, so the caller has to append a condition. The suffix goes on the parameters alone,
// as in TH001=:TH001A. A NULL MC006 fails the <>'Y' test too, so a line without a CMSMC row drops
// out despite the left join.
QString where(const Lines &xLines, const QString &xSuffix, const QString &xWarehouseKind)
{
    return u" WHERE "_s + xLines.type + u"=:"_s + xLines.type + xSuffix + u" AND "_s + xLines.code + u"=:"_s
        + xLines.code + xSuffix + u" AND "_s + xWarehouseKind + u"MC006<>'Y' AND "_s;
}

QString packages(const Lines &xLines)
{
    return directed(xLines, xLines.packages.join(u'+'));
}

void setIfNamed(plat::db::Query &xQuery, const QString &xName, const QString &xValue)
{
    if (xQuery.parameters().findParam(xName))
        xQuery.paramByName(xName).setAsString(xValue);
}

// Prepares the query without opening it: the caller binds the parameters and then opens.
// TransSqlCommand comes after setSQL because it works on the text just set.
void openOn(TbaseTxnDM &xEngine, plat::db::Query &xQuery, const QStringList &xLines)
{
    xQuery.close();
    xQuery.setSQL(xLines.join(u"\r\n"_s));
    xEngine.TransSqlCommand(xQuery);
}

} // namespace

QString checkMode(const QString &xSys024)
{
    return xSys024 == u"2"_s || xSys024 == u"3"_s ? xSys024 : u"1"_s;
}

Statements statements(const Lines &xLines, const QString &xMode)
{
    const QString item = xLines.item, warehouse = xLines.warehouse, lot = xLines.lot;
    const QString from = u" FROM $$"_s + xLines.table + u"  "_s;
    const QString items = u" INNER JOIN $$INVMB ON "_s + item + u"=MB001 "_s + xLines.directionJoin;
    const QString kinds = u" LEFT  JOIN $$CMSMC B ON B.MC001="_s + warehouse + u' ';
    const QString stock
        = u" LEFT JOIN $$INVMC INV on INV.MC001="_s + item + u" AND INV.MC002="_s + warehouse + u"  "_s;
    const QString group = u" GROUP BY "_s + item + u',' + warehouse + u' ';
    const QString lotGroup = u" GROUP BY "_s + item + u',' + warehouse + u',' + lot + u' ';
    const QString lineRatio
        = u" LEFT  JOIN $$INVMD ON MD001="_s + item + u" AND MD002="_s + xLines.unit + u' ';
    const QString lotLineRatio
        = u" LEFT JOIN $$INVMD ON MD001="_s + item + u" AND MD002="_s + xLines.unit + u' ';
    // ISNULL lets a line with a NULL status count as unposted; a bare <>'Y' would drop it.
    const QString unposted
        = xLines.status.isEmpty() ? QString() : u" AND ISNULL("_s + xLines.status + u",'')<>'Y' "_s;
    const QString lineFilter = xLines.lineFilter + unposted;
    const QString lotWhere = where(xLines, QString(), QString()) + u"MB022='T' AND MB019='Y' "_s + lineFilter;
    Statements s;
    if (xMode == u"2"_s) {
        const QString demand = sumSecondUnit(xLines, QString());
        // HAVING repeats the demand expression because SQL Server accepts no select alias there.
        // MAX lets the stock column stand in a grouped statement, and ISNULL gives an item without
        // an INVMC row a stock of 0, so a positive demand is short.
        s.warehouse = { u" SELECT '1' AS MSTR ,"_s + item + u',' + warehouse + u",  "_s,
            demand + u" AS QTY "_s, from, items, u" LEFT  JOIN $$INVMD ON MD001=MB001 AND MD002=MB072 "_s,
            kinds, stock, where(xLines, QString(), u"B."_s) + u"MB019='Y' "_s + lineFilter, group,
            u" HAVING   "_s, demand + u"> "_s, u" ISNULL(MAX("_s + secondUnit(u"INV.MC007"_s) + u"),0) "_s };
        s.lot = { u" SELECT '1' AS MSTR,"_s + item + u',' + warehouse + u',' + lot + u", "_s,
            u"  "_s + demand + u"  AS QTY "_s, from, items + u' ',
            u" LEFT JOIN $$INVMD ON MD001=MB001 AND MD002=MB072 "_s,
            u" LEFT JOIN $$CMSMC ON MC001="_s + warehouse + u' ', lotWhere, lotGroup };
        s.lotStock = {
            u" SELECT SUM("_s + secondUnit(u"(MF008*MF010)"_s)
            + u") AS MFQTY  FROM $$INVMF INNER JOIN $$INVMB ON MF001=MB001  LEFT JOIN $$INVMD ON MD001=MB001 AND MD002=MB072  WHERE MF001=:MF001 AND MF002=:MF002 AND MF007=:MF007 "_s
        };
        return s;
    }
    const QString demand = sumLineUnit(xLines, QString());
    // Serves every mode but "2". Outside mode "1" the key parameters take quantityParams, since a
    // second SELECT with parameters of its own is added below.
    s.warehouse = { u" SELECT '1' AS MSTR,"_s + item + u',' + warehouse + u",  "_s, demand + u" AS QTY "_s,
        from, items, lineRatio, kinds, stock,
        where(xLines, xMode == u"1"_s ? QString() : xLines.quantityParams, u"B."_s) + u"MB019='Y' "_s
            + lineFilter,
        group, u" HAVING   "_s, demand + u"> "_s, u" ISNULL(MAX(INV.MC007),0) "_s };
    const QStringList lotFrom = { from, items + u' ', lotLineRatio,
        u" LEFT JOIN $$CMSMC ON MC001="_s + warehouse + u' ', lotWhere, lotGroup };
    if (xMode == u"1"_s) {
        s.lot = QStringList { u" SELECT '1' AS MSTR, "_s + item + u',' + warehouse + u',' + lot + u", "_s,
            demand + u" AS QTY "_s }
            + lotFrom;
        // An aggregate without GROUP BY returns one row even when no INVMF row matches; ISNULL
        // then makes the lot's stock 0.
        s.lotStock = {
            u" SELECT  ISNULL(SUM(MF008*MF010),0) AS MFQTY  FROM $$INVMF  WHERE MF001=:MF001 AND MF002=:MF002 AND MF007=:MF007 "_s
        };
        return s;
    }
    // This half of the union must keep the four columns in the same order, as its rows are read by
    // the first half's column names. It takes packageFilter in place of lineFilter, still leaves
    // posted lines out, and needs no INVMD because packages are not converted.
    s.warehouse += { u" UNION ALL "_s,
        u" SELECT '2' AS MSTR,"_s + item + u',' + warehouse + u",sum("_s + packages(xLines) + u") "_s, from,
        items, kinds, stock,
        where(xLines, xLines.packageParams, u"B."_s) + u"MB019='Y' "_s + xLines.packageFilter + unposted,
        group, u" HAVING   "_s, u" SUM("_s + packages(xLines) + u") > "_s, u" ISNULL(MAX(INV.MC014),0) "_s };
    // MSTR '2' tells find that the row carries QTYPACK; the other modes select '1' and have no
    // such column.
    s.lot = QStringList { u" SELECT '2' AS MSTR, "_s + item + u',' + warehouse + u',' + lot + u", "_s,
        demand + u" AS QTY "_s, u",SUM("_s + packages(xLines) + u") AS QTYPACK "_s }
        + lotFrom;
    s.lotStock = {
        u" SELECT  ISNULL(SUM(MF008*MF010),0) AS MFQTY ,ISNULL(SUM(MF008*MF014),0) AS MFQTYPACK  FROM $$INVMF  WHERE MF001=:MF001 AND MF002=:MF002 AND MF007=:MF007 "_s
    };
    return s;
}

Shortages find(TbaseTxnDM &xEngine, const Lines &xLines, const QString &xType, const QString &xCode,
    const QString &xMode)
{
    // A mode handed in is used as it stands: Sys024 "7" becomes "1" through checkMode, but xMode
    // "7" would run the package statements as well.
    const QString mode = xMode.isEmpty() ? checkMode(xEngine.GetSystemValue(u"Sys024"_s)) : xMode;
    Lines lines = xLines;
    if (lines.status.isEmpty() && xEngine.FAction == u"A"_s
        && xEngine.sDTable.compare(lines.table, Qt::CaseInsensitive) == 0)
        lines.status = xEngine.sDFldConfirmStatus;
    const Statements s = statements(lines, mode);
    Shortages found;
    plat::db::Query &demand = xEngine.Query1;
    plat::db::Query &stock = xEngine.Query2;
    // Has to run between openOn and open. For COPTH with the default suffixes it tries TH001, the
    // same name again, and TH001A.
    const auto bindDocument = [&] {
        setIfNamed(demand, xLines.type, xType);
        setIfNamed(demand, xLines.code, xCode);
        for (const QString &suffix : { xLines.quantityParams, xLines.packageParams }) {
            setIfNamed(demand, xLines.type + suffix, xType);
            setIfNamed(demand, xLines.code + suffix, xCode);
        }
    };
    const auto column
        = [](plat::db::Query &xQuery, const QString &xName) { return xQuery.fieldByName(xName).asString(); };

    openOn(xEngine, demand, s.warehouse);
    bindDocument();
    demand.open();
    // HAVING has already dropped the rows with enough stock, so each row is a shortage and needs
    // no comparison here.
    for (demand.first(); !demand.eof(); demand.next()) {
        const QString entry
            = u'[' + column(demand, xLines.item) + u'/' + column(demand, xLines.warehouse) + u']';
        if (column(demand, u"MSTR"_s) == u"1"_s)
            found.quantity += entry;
        else if (column(demand, u"MSTR"_s) == u"2"_s)
            found.package += entry;
    }

    openOn(xEngine, demand, s.lot);
    bindDocument();
    demand.open();
    for (demand.first(); !demand.eof(); demand.next()) {
        const QString item = column(demand, xLines.item);
        const QString warehouse = column(demand, xLines.warehouse);
        const QString lot = column(demand, xLines.lot);
        openOn(xEngine, stock, s.lotStock);
        stock.paramByName(u"MF001"_s).setAsString(item);
        stock.paramByName(u"MF007"_s).setAsString(warehouse);
        stock.paramByName(u"MF002"_s).setAsString(lot);
        stock.open();
        stock.first();
        const QString entry = u'[' + item + u'/' + warehouse + u'/' + lot + u']';
        // Rounding both sides to 6 decimals keeps a demand of 0.30000000000000004 from being short
        // against a stock of 0.3.
        const auto number = [](plat::db::Query &xQuery, const QString &xName) {
            return RoundDec(6, xQuery.fieldByName(xName).asFloat());
        };
        if (number(stock, u"MFQTY"_s) < number(demand, u"QTY"_s))
            found.lot += entry;
        if (column(demand, u"MSTR"_s) == u"2"_s
            && number(stock, u"MFQTYPACK"_s) < number(demand, u"QTYPACK"_s))
            found.lotPackage += entry;
        stock.close();
    }
    demand.close();
    return found;
}

// xMode has to be the mode find ran in. Where find was left to work it out from Sys024, pass
// checkMode's result: with an empty mode the package lists take no part in the decision.
bool refuse(TbaseTxnDM &xEngine, const Shortages &xShort, const QString &xMode, const Texts &xTexts)
{
    QVariantList values;
    QString code;
    if (xMode == u"3"_s) {
        if (xShort.quantity.isEmpty() && xShort.lot.isEmpty() && xShort.package.isEmpty()
            && xShort.lotPackage.isEmpty())
            return false;
        values = { xShort.quantity, xShort.lot, xShort.package, xShort.lotPackage };
        code = u"100392"_s;
    } else {
        if (xShort.quantity.isEmpty() && xShort.lot.isEmpty())
            return false;
        values = { xShort.quantity, xShort.lot };
        code = u"100335"_s;
    }
    // Same order as values; outside mode "3" the loop ends after the first two. Empty lists are
    // logged too: "[A/W]" ends the text as ":[[A/W]]!", an empty list as ":[]!".
    const QString texts[] = { xTexts.quantity, xTexts.lot, xTexts.package, xTexts.lotPackage };
    for (int i = 0; i < values.size(); ++i)
        xEngine.writeLog(texts[i] + values.at(i).toString() + u"]!"_s);
    xEngine.FCanDo = false;
    xEngine.FSubResultDesc = values;
    xEngine.FResultDesc = QVariantList { u"E"_s, code, xEngine.FSubResultDesc };
    return true;
}

double toStockUnit(TbaseTxnDM &xEngine, plat::db::Query &xQuery, const QString &xItem, double xQuantity,
    const QString &xUnit)
{
    if (!xEngine.GetSystemValue(u"Sys024"_s).isEmpty())
        return xEngine.GetCounter(u"UnitConvert"_s, QVariantList { xItem, xQuantity, xUnit, QString() })
            .toList()
            .value(0)
            .toDouble();
    openOn(xEngine, xQuery, { u"select MD003,MD004 from $$INVMD WHERE MD001=:MD001 AND MD002=:MD002"_s });
    xQuery.paramByName(u"MD001"_s).setAsString(xItem);
    xQuery.paramByName(u"MD002"_s).setAsString(xUnit);
    xQuery.open();
    xQuery.first();
    // Stays as given when INVMD has no row for the unit or its ratio is unusable, matching
    // kNoRatio. Otherwise 10 with MD003=3 and MD004=1 becomes 3.333.
    double quantity = xQuantity;
    if (!xQuery.isEmpty()) {
        const double md003 = xQuery.fieldByName(u"MD003"_s).asFloat();
        const double md004 = xQuery.fieldByName(u"MD004"_s).asFloat();
        if (!xQuery.fieldByName(u"MD003"_s).isNull() && md003 != 0 && md004 != 0)
            quantity = RoundDec(3, xQuantity * md004 / md003);
    }
    xQuery.close();
    return quantity;
}

} // namespace stockChecks
