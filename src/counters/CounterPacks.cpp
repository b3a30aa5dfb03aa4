// Packing-unit quantity counters: the stored packing-quantity columns of one
// item summed on hand, on order, on hold, allocated and on purchase order.
// Every filter value is bound as a statement parameter.
#include "counters/CounterModule.h"

#include "counters/CounterFilters.h"
#include "counters/CounterSupport.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using counters::Bindings;

// Gives the query its lines and binds the values.
void prepare(TADOQuery &query, const QStringList &lines, const Bindings &values)
{
    // The text has to be set first: the values are bound to the parameter names that occur in it.
    counters::setTextQuery(query, lines);
    counters::bindValues(query, values);
}

// A number column of the first row; 0 without a row or for null.
double firstNumber(TADOQuery &query, const QString &column)
{
    // An error here or in the field read leaves the query open, so each caller's catch block
    // closes it before going on.
    query.open();
    query.first();
    // The sums run without GROUP BY, so they yield one row even when nothing matches; its value is
    // then null and counts as 0. The value is copied before close because the row is gone
    // afterwards.
    const double value = query.isEmpty() ? 0 : counters::fieldNumber(query, column);
    query.close();
    return value;
}

// The item's lead time MB076 in days on the query; 0 without a row.
int leadTime(TADOQuery &query, const QString &xItemID)
{
    prepare(query, { u"SELECT MB076 FROM $$INVMB INVMB WHERE MB001=:MB001"_s }, { { u"MB001"_s, xItemID } });
    // Halves round away from zero: 2.4 gives 2 and 2.5 gives 3. Errors are not caught here; both
    // callers answer their initial zeros when the lead time cannot be read.
    return int(std::lround(firstNumber(query, u"MB076"_s)));
}

} // namespace

// Builds one statement from fixed lines plus optional filters, runs it on qryOther and answers a
// list with one number. A failure also answers 0, so the entry in the alert file is what tells it
// from an item without open orders.
QVariant TdmCounter::CopOnOrderPack(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate)
{
    QVariantList result { 0 };
    // An empty xMRP means "Y" here and in PurOnOrderPACK, while the on-hold counters filter by
    // MC005 only when they are given "Y" itself.
    const QString mrp = xMRP.isEmpty() ? u"Y"_s : xMRP;
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    // A line with 10, 4, 2 and 1 in TD032 to TD035 adds 10-4+2-1 = 7. The row test admits only
    // lines with a remainder above 0, so a line at -3 is left out and cannot lower the 7 to 4.
    QStringList lines { u" select SUM(TD032-TD033+TD034-TD035) AS PQTY"_s, u" from $$COPTD COPTD "_s,
        u" left join $$CMSMC CMSMC on TD007=MC001 "_s, u" where TD032+TD034>TD033+TD035 and "_s,
        u"       TD004=:TD004 and TD021='Y' and TD016='N'  "_s };
    Bindings values { { u"TD004"_s, xItemID } };
    // An empty date goes in as nullopt, which keeps "no bound" apart from a bound that is an empty
    // text.
    counters::appendOrderFilters(lines, values,
        { u"TD013"_s, xBeginDate.isEmpty() ? std::nullopt : std::optional(xBeginDate),
            xDate.isEmpty() ? std::nullopt : std::optional(xDate), xFactory, u"TD007"_s, warehouses });
    // A line whose TD007 has no CMSMC row has a null MC005 and fails this test, so the left join
    // then keeps matched rows only.
    if (mrp == u"Y"_s)
        lines << u" and MC005='Y' "_s;
    try {
        prepare(qryOther, lines, values);
        // The warehouse codes are bound apart from the other values, one parameter per code. It
        // must follow prepare, which sets the text that holds those parameters.
        counters::bindList(qryOther, u"TD007_"_s, warehouses);
        result[0] = firstNumber(qryOther, u"PQTY"_s);
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16042] "_s + plat::errorText(e));
    }
    return result;
}

// Answers two numbers: TH039 summed over all matching lines, and TH040 summed over the lines with
// TH031 = '1'. Filters with an empty input are left out, but an empty item ends the call with
// zeros before any query runs.
QVariant TdmCounter::CopOnHoldPack(const QString &xInput1, const QString &xInput2, const QString &xInput3,
    const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xInput7,
    const QString &xInput8, const QString &xInput9)
{
    QVariantList result { 0, 0 };
    if (xInput1.isEmpty())
        return result;
    QStringList lines { u" SELECT TH031,SUM(TH039) AS TH039 ,SUM(TH040) AS TH040"_s,
        u" FROM $$COPTG COPTG "_s, u" INNER JOIN $$COPTH COPTH ON TH001=TG001 AND TH002=TG002 "_s,
        u" LEFT JOIN  $$CMSMC CMSMC ON TH007=MC001 "_s, u" WHERE TH004=:TH004 AND TG023='N' "_s };
    Bindings values { { u"TH004"_s, xInput1 } };
    // Adds the clause and its value in one step, so the text never holds a parameter without a
    // value. The name must be the one written in the clause.
    const auto filter = [&](const QString &value, const QString &line, const QString &name) {
        if (value.isEmpty())
            return;
        lines << line;
        values.append({ name, value });
    };
    filter(xInput2, u" AND TH014=:TH014"_s, u"TH014"_s);
    filter(xInput3, u" AND TH015=:TH015"_s, u"TH015"_s);
    filter(xInput4, u" AND TH016=:TH016"_s, u"TH016"_s);
    // TG003 is compared twice, so each bound needs a parameter name of its own. Both days are
    // included.
    filter(xInput5, u" AND TG003>=:TG003A"_s, u"TG003A"_s);
    filter(xInput6, u" AND TG003<=:TG003B"_s, u"TG003B"_s);
    if (xInput7 == u"Y"_s)
        lines << u" AND MC005='Y'"_s;
    filter(xInput8, u" AND TH007=:TH007"_s, u"TH007"_s);
    // The three columns are joined into one text: "Y" keeps lines where all are empty, "N" lines
    // where at least one is filled, and another value filters nothing. "Y" along with, say,
    // xInput2 "A" can match no line, as TH014 would have to be both empty and "A".
    if (xInput9 == u"Y"_s)
        lines << u" AND TH014+TH015+TH016='' "_s;
    else if (xInput9 == u"N"_s)
        lines << u" AND TH014+TH015+TH016<>'' "_s;
    // One row per TH031 value lets a single statement serve both totals.
    lines << u" GROUP BY TH031 "_s;
    try {
        prepare(qryOther, lines, values);
        qryOther.open();
        double all = 0, counted = 0;
        // With the groups ('1', 12, 5) and ('2', 8, 3) for TH031, TH039 and TH040, all becomes
        // 12+8 = 20 and counted stays at 5.
        for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
            all += counters::fieldNumber(qryOther, u"TH039"_s);
            if (qryOther.fieldByName(u"TH031"_s).asString() == u"1"_s)
                counted += counters::fieldNumber(qryOther, u"TH040"_s);
        }
        qryOther.close();
        // Assigned only after the whole loop has run, so an error halfway leaves both numbers at 0
        // and not at partial sums.
        result = { all, counted };
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16155] "_s + plat::errorText(e));
    }
    return result;
}

// Leaves the whole statement to stockSelection and only runs it, on qryCounter. A failure is
// written to the alert file and answers 0.
QVariant TdmCounter::OnHandPack(
    const QString &xItemID, const QString &xMRP, const QString &xFactory, const QString &xWarehouse)
{
    QVariantList result { 0 };
    Bindings values;
    // The call also fills values through its last argument, so it has to come before prepare. Its
    // statement must name the sum VALUE, the column read below.
    const QString sql
        = counters::stockSelection(u"SUM(INVMC.MC014)"_s, xItemID, xMRP, xFactory, xWarehouse, values);
    try {
        prepare(qryCounter, { sql }, values);
        result[0] = firstNumber(qryCounter, u"VALUE"_s);
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16227] "_s + plat::errorText(e));
    }
    return result;
}

// Sums TH049 of the item's lines with TH030 = 'N'. The optional tables are joined only when a
// filter needs them, so each join and its later filter hang on the same condition and must be
// changed together.
QVariant TdmCounter::OnHoldPACK(const QString &xItemID, const QString &xKind, const QString &xNumber,
    const QString &xSeq, const QString &xDate, const QString &xMRP, const QString &xSTORE)
{
    QVariantList result { 0 };
    const bool mrp = xMRP == u"Y"_s;
    QStringList lines { u" Select SUM(TH049)AS TH049 from $$PURTH AS PURTH "_s };
    // TG003 comes from PURTG. Without this join the date filter further down would name an unknown
    // column.
    if (!xDate.isEmpty())
        lines << u" left join $$PURTG AS PURTG on TH001=TG001 and TH002=TG002 "_s;
    if (mrp)
        lines << u" left join $$CMSMC AS CMSMC on TH009=MC001 "_s;
    lines << u"  Where TH004=:TH004 and TH030='N' "_s;
    Bindings values { { u"TH004"_s, xItemID } };
    // A complete reference of kind, number and sequence wins, and xSTORE is then ignored. If one
    // of the three is blank, as in "A", "1", " ", the other two are dropped and the warehouse
    // decides. Trimming serves the test only; the values are bound as they came.
    if (!plat::trim(xKind).isEmpty() && !plat::trim(xNumber).isEmpty() && !plat::trim(xSeq).isEmpty()) {
        lines << u" AND TH011=:TH011 AND TH012=:TH012 AND TH013=:TH013 "_s;
        values << std::pair { u"TH011"_s, xKind } << std::pair { u"TH012"_s, xNumber }
               << std::pair { u"TH013"_s, xSeq };
    } else if (!plat::trim(xSTORE).isEmpty()) {
        lines << u" and TH009=:TH009"_s;
        values.append({ u"TH009"_s, xSTORE });
    }
    if (!xDate.isEmpty()) {
        lines << u" and TG003<=:TG003"_s;
        values.append({ u"TG003"_s, xDate });
    }
    if (mrp)
        lines << u" and MC005='Y' "_s;
    try {
        prepare(qryOther, lines, values);
        result[0] = firstNumber(qryOther, u"TH049"_s);
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16305] "_s + plat::errorText(e));
    }
    return result;
}

// Adds two independent sums for one item, TI016 from MOCTI and TG025 from MOCTG, each with its own
// text and its own bindings. They run one after the other on qryOther, and an item that does not
// exist answers 0 before either is built.
QVariant TdmCounter::MocOnHoldPACK(const QString &xItemID, const QString &xDate, const QString &xMRP,
    const QString &xKind, const QString &xNumber, const QString &xFactory, const QString &xWarehouse)
{
    QVariantList result { 0 };
    try {
        if (!counters::itemExists(qryCounter, xItemID))
            return result;
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // the check failed: the sums decide
    }
    const bool mrp = xMRP == u"Y"_s;
    // Both parts are needed; a kind without a number, or the reverse, is ignored.
    const bool byOrder = !xKind.isEmpty() && !xNumber.isEmpty();

    // ISNULL turns single null quantities into 0. When no line matches, the sum itself is still
    // null, and firstNumber makes that 0.
    QStringList outsourced { u" Select SUM(ISNULL(TI016,0)) AS TI016 from $$MOCTI AS MOCTI "_s };
    // MOCTH holds both the date TH003 and the factory TH007, so either filter calls for the join.
    if (!xDate.isEmpty() || !xFactory.isEmpty())
        outsourced << u" left join $$MOCTH AS MOCTH on TI001=TH001 and TI002=TH002 "_s;
    if (mrp)
        outsourced << u" left join $$CMSMC AS CMSMC on TI009=MC001 "_s;
    Bindings outsourcedValues { { u"TI004"_s, xItemID } };
    if (byOrder) {
        outsourced << u"  Where TI004=:TI004 and TI013=:TI013 and "_s
                   << u"        TI014=:TI014 and TI037='N' "_s;
        outsourcedValues << std::pair { u"TI013"_s, xKind } << std::pair { u"TI014"_s, xNumber };
    } else {
        outsourced << u"  Where TI004=:TI004 and TI037='N' "_s;
    }
    if (!xDate.isEmpty()) {
        outsourced << u" and TH003<=:TH003"_s;
        outsourcedValues.append({ u"TH003"_s, xDate });
    }
    if (!xFactory.isEmpty()) {
        outsourced << u" and TH007=:TH007"_s;
        outsourcedValues.append({ u"TH007"_s, xFactory });
    }
    if (!xWarehouse.isEmpty()) {
        outsourced << u" and TI009=:TI009"_s;
        outsourcedValues.append({ u"TI009"_s, xWarehouse });
    }
    if (mrp)
        outsourced << u" and MC005='Y' "_s;

    // MOCTF is always joined here, since the fixed condition TF006='N' reads it.
    QStringList produced { u" Select SUM(ISNULL(TG025,0)) AS TG025 from $$MOCTF MOCTF "_s,
        u" INNER JOIN $$MOCTG MOCTG ON TF001=TG001 AND TF002=TG002 "_s };
    if (mrp)
        produced << u" left join $$CMSMC AS CMSMC on TG010=MC001 "_s;
    produced << u" WHERE  TF006='N' AND TG004=:TG004 "_s;
    Bindings producedValues { { u"TG004"_s, xItemID } };
    if (!xDate.isEmpty()) {
        produced << u" and TF003<=:TF003"_s;
        producedValues.append({ u"TF003"_s, xDate });
    }
    if (byOrder) {
        produced << u" AND TG014=:TG014 AND TG015=:TG015 "_s;
        producedValues << std::pair { u"TG014"_s, xKind } << std::pair { u"TG015"_s, xNumber };
    }
    if (!xWarehouse.isEmpty()) {
        produced << u" and TG010=:TG010"_s;
        producedValues.append({ u"TG010"_s, xWarehouse });
    }
    if (mrp)
        produced << u" and MC005='Y' "_s;

    // Points at the statement being run, so that the alert entry shows the text that failed. It
    // must move on before the second prepare. The logged text holds parameter names, not the bound
    // values.
    const QStringList *running = &outsourced;
    try {
        prepare(qryOther, outsourced, outsourcedValues);
        double total = firstNumber(qryOther, u"TI016"_s);
        running = &produced;
        prepare(qryOther, produced, producedValues);
        total += firstNumber(qryOther, u"TG025"_s);
        // Written only when both sums are known: 6 and 4 give 10, but if the second statement
        // fails the answer is 0, not 6.
        result[0] = total;
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(
            u"CounterS"_s, u"LINE[16440] "_s + plat::errorText(e) + u' ' + running->join(u"\r\n"_s));
    }
    return result;
}

// Sums what is left of TB019 after TB020 for the item. The MC005='Y' condition is fixed here,
// without a switch to turn it off.
QVariant TdmCounter::MocAllocatedPACK(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xBeginDate)
{
    QVariantList result { 0 };
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    // The comma joins two table groups, tied together by TA001=TB001 and TA002=TB002 in the WHERE
    // part. Rows with TB019/TB020 of 10/4, 5/5 and 3/8 give 6, because TB019>TB020 admits only the
    // first.
    QStringList lines { u"SELECT MOUNT=ISNULL(SUM(TB019),0)-ISNULL(SUM(TB020),0) FROM $$MOCTB AS MOCTB  "_s,
        u"  LEFT JOIN $$CMSMC AS CMSMC ON TB009=MC001,$$MOCTA AS MOCTA "_s,
        u"  LEFT JOIN $$CMSMQ AS CMSMQ ON TA001=MQ001 "_s,
        u" WHERE TA001=TB001 AND TA002=TB002 AND TB003=:TB003 "_s,
        u"   AND MC005='Y' AND TB018='Y' AND (TA011<>'Y' AND TA011<>'y') "_s,
        u"   AND MQ014='Y' AND (TB011='1' OR TB011='2') "_s, u"   AND TB019>TB020 "_s };
    Bindings values { { u"TB003"_s, xItemID } };
    if (!xDate.isEmpty()) {
        lines << u" AND TB015<=:TB015B "_s;
        values.append({ u"TB015B"_s, xDate });
    }
    if (!xBeginDate.isEmpty()) {
        lines << u" AND TB015>=:TB015A "_s;
        values.append({ u"TB015A"_s, xBeginDate });
    }
    if (!xFactory.isEmpty()) {
        lines << u" AND TA019=:TA019 "_s;
        values.append({ u"TA019"_s, xFactory });
    }
    // Left out for an empty list, since "in ()" is not valid SQL. The placeholders are counted
    // from the same list that bindList uses below, so each gets a value.
    if (!warehouses.isEmpty())
        lines << u" AND (TB009 in ("_s + counters::listParameters(u"TB009_"_s, warehouses.size()) + u") ) "_s;
    try {
        prepare(qryCounter, lines, values);
        counters::bindList(qryCounter, u"TB009_"_s, warehouses);
        result[0] = firstNumber(qryCounter, u"MOUNT"_s);
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16515] "_s + plat::errorText(e));
    }
    return result;
}

// Compares TA010 with the asked dates after Calendar has moved them by the item's lead time, so
// the lead time is read first. An item without a row has lead time 0 and is still counted; only a
// failed read ends the call.
QVariant TdmCounter::MocOnOrderPACK(const QString &xItemID, const QString &xDate, const QString &xFactory,
    const QString &xWarehouse, const QString &xBeginDate)
{
    QVariantList result { 0 };
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    int lead = 0;
    try {
        lead = leadTime(qryCounter, xItemID);
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // no lead time: nothing to count
        return result;
    }
    // Each sum has its own ISNULL, because one null sum would make the whole difference null. Sums
    // of 100, 60 and 5 give 35.
    QStringList lines {
        u"SELECT MOUNT=ISNULL(SUM(TA045),0)-ISNULL(SUM(TA046),0)-ISNULL(SUM(TA047),0) FROM $$MOCTA MOCTA "_s,
        u"  LEFT JOIN $$CMSMC AS CMSMC ON TA020=MC001 "_s, u"  LEFT JOIN $$CMSMQ AS CMSMQ ON TA001=MQ001 "_s,
        u" WHERE TA006=:TA006 "_s, u"   AND MC005='Y' AND TA013='Y' AND (TA011<>'Y' AND TA011<>'y') "_s,
        u"   AND MQ014='Y' "_s
    };
    Bindings values { { u"TA006"_s, xItemID } };
    if (!xBeginDate.isEmpty()) {
        lines << u" AND TA010>=:TA010A "_s;
        // A lead time of 5 is passed as -5. This runs outside the try blocks, so an error raised
        // by Calendar goes on to the caller.
        values.append({ u"TA010A"_s, Calendar(u"1"_s, xBeginDate, -lead, xFactory, u"L"_s).toString() });
    }
    if (!xDate.isEmpty()) {
        lines << u" AND TA010<=:TA010B "_s;
        values.append({ u"TA010B"_s, Calendar(u"1"_s, xDate, -lead, xFactory, u"L"_s).toString() });
    }
    if (!xFactory.isEmpty()) {
        lines << u" AND TA019=:TA019 "_s;
        values.append({ u"TA019"_s, xFactory });
    }
    if (!warehouses.isEmpty())
        lines << u" AND (TA020 in ("_s + counters::listParameters(u"TA020_"_s, warehouses.size()) + u") ) "_s;
    try {
        prepare(qryCounter, lines, values);
        counters::bindList(qryCounter, u"TA020_"_s, warehouses);
        result[0] = firstNumber(qryCounter, u"MOUNT"_s);
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16617] "_s + plat::errorText(e));
    }
    return result;
}

// Answers the open quantity and the earliest TD012 of the lines counted. As in MocOnOrderPACK, the
// dates are moved by the lead time before they are compared. Without a result the list is 0 and an
// empty text.
QVariant TdmCounter::PurOnOrderPACK(const QString &xItemID, const QString &xPerson, const QString &xDate,
    const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate)
{
    QVariantList result { 0, QString() };
    const QString mrp = xMRP.isEmpty() ? u"Y"_s : xMRP;
    const QStringList warehouses = counters::warehouseCodes(xWarehouse);
    int lead = 0;
    try {
        lead = leadTime(qryOther, xItemID);
    } catch (const std::exception &) {
        counters::closeQuietly(qryOther); // no lead time: nothing to count
        return result;
    }
    QString from, to;
    if (!xBeginDate.isEmpty())
        from = Calendar(u"1"_s, xBeginDate, -lead, xFactory, u"L"_s).toString();
    if (!xDate.isEmpty())
        to = Calendar(u"1"_s, xDate, -lead, xFactory, u"L"_s).toString();

    // Which lines count depends on TD008 and TD015, while the sum uses TD030 and TD031. Two lines
    // with 8-3 and 4-0 give 9.
    QStringList lines { u" select SUM(TD030-TD031) AS QTY1,MIN(TD012) AS TD012 "_s, u" from $$PURTD PURTD "_s,
        u" INNER JOIN $$PURTC PURTC ON TC001=TD001 AND TC002=TD002 and TD018='Y' and TD016='N' AND TD008>TD015 "_s,
        u" INNER JOIN $$CMSMC CMSMC ON TD007=MC001 "_s, u" where TD004=:TD004  "_s };
    Bindings values { { u"TD004"_s, xItemID } };
    if (mrp == u"Y"_s)
        lines << u"   and MC005='Y'  "_s;
    if (!xPerson.isEmpty()) {
        lines << u"   and TC011=:TC011  "_s;
        values.append({ u"TC011"_s, xPerson });
    }
    // The asked dates are tested, not from and to, which also start out empty. The bounds handed
    // over are the moved ones.
    counters::appendOrderFilters(lines, values,
        { u"TD012"_s, xBeginDate.isEmpty() ? std::nullopt : std::optional(from),
            xDate.isEmpty() ? std::nullopt : std::optional(to), xFactory, u"TD007"_s, warehouses });
    // This sorts by the alias of MIN(TD012). The aggregates give a single row, so the order does
    // not change the answer.
    lines << u"   order by TD012 "_s;
    try {
        prepare(qryOther, lines, values);
        counters::bindList(qryOther, u"TD007_"_s, warehouses);
        qryOther.open();
        qryOther.first();
        if (!qryOther.isEmpty()) {
            result[0] = counters::fieldNumber(qryOther, u"QTY1"_s);
            result[1] = qryOther.fieldByName(u"TD012"_s).asString();
        }
        qryOther.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, u"LINE[16743] "_s + plat::errorText(e));
    }
    return result;
}
