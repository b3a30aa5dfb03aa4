/*
 * Carries a purchase order change into the order header PURTC and, when the whole order is closed,
 * into its lines in PURTD. update passes the one transaction it knows to UpdateFromOrderChange;
 * the other methods supply what is particular to purchase orders: the header's statements, the
 * changed values, the new totals and the closing or reopening of lines. orderTotals reads the
 * header from Query1, so that query must stand on the order's row when it is called. Query2 serves
 * for sums and for walking the lines.
 */
#include "core/NumberUtils.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// The order header's columns a change carries: its new value, its old value.
constexpr lineUpdaters::ChangeColumn kOrderHeaderColumns[] = {
    { u"TC005", u"TE007", u"TE107", false },
    { u"TC006", u"TE008", u"TE108", true },
    { u"TC007", u"TE009", u"TE109", false },
    { u"TC008", u"TE010", u"TE110", false },
    { u"TC015", u"TE013", u"TE113", false },
    { u"TC016", u"TE014", u"TE114", false },
    { u"TC017", u"TE015", u"TE115", false },
    { u"TC018", u"TE018", u"TE118", false },
    { u"TC021", u"TE019", u"TE119", false },
    { u"TC022", u"TE020", u"TE120", false },
    { u"TC026", u"TE022", u"TE121", true },
    { u"TC027", u"TE023", u"TE122", false },
    { u"TC028", u"TE024", u"TE123", false },
};

} // namespace

bool TUpdatePURTC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNPURI08"_s))
        result = UpdateFromOrderChange(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// The tables are built once, so the returned reference stays valid. The LEFT JOIN keeps a header
// whose TC005 has no CMSMF row, and it brings in MF004, which orderTotals needs. The SET list
// names the same columns as kOrderHeaderColumns, so a new column belongs in both. The update has
// no WHERE here; whoever runs it must add the order's key.
const TOrderHeaderUpdateUnit::HeaderTables &TUpdatePURTC::headerTables() const
{
    static const HeaderTables tables { u"PURTC"_s, u"TE012"_s,
        { u"select PURTC.*,MF004 from $$PURTC PURTC  LEFT JOIN $$CMSMF CMSMF ON TC005=MF001"_s,
            u" where TC001=:TC001 and TC002=:TC002 "_s },
        { u"UPDATE $$PURTC SET TC005=:TC005,TC006=:TC006,TC007=:TC007, "_s,
            u"  TC008=:TC008,TC015=:TC015,TC016=:TC016,TC017=:TC017,TC018=:TC018,TC021=:TC021,TC022=:TC022,"
            u"TC026=:TC026,TC027=:TC027,TC028=:TC028, "_s,
            u"  FLAG=:FLAG "_s },
        { u"TC019"_s, u"TC020"_s, u"TC023"_s, u"TC029"_s }, true, 386 };
    return tables;
}

// xOld chooses the side of the change: TC005 is taken from TE007, or from TE107 when the old
// values are wanted.
lineUpdaters::Values TUpdatePURTC::changedColumns(plat::db::Query &xChange, bool xOld)
{
    return lineUpdaters::changeValues(xChange, kOrderHeaderColumns, xOld);
}

// Sums the order's lines as they stand in PURTD, so line changes must be written before this is
// called. The answer holds the untaxed amount, tax, quantity and packages in that order, or
// nothing when the tax cannot be worked out.
std::optional<QList<double>> TUpdatePURTC::orderTotals(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values keys { { u"TD001"_s, lineUpdaters::text(xQrySource, u"TE001"_s) },
        { u"TD002"_s, lineUpdaters::text(xQrySource, u"TE002"_s) } };
    // Quantity mode "2" counts the whole parts only; any mode but "2" and "3" as "1".
    const QString mode = other(2);
    // CONVERT to INT cuts each line before adding, so 2.7 and 1.6 give 3, not 4.3. A SUM without
    // GROUP BY returns one row even for an order without lines. SUMTD030 exists only in the second
    // statement, which is why it is read for mode "3" alone.
    lineUpdaters::open(*this, Query2,
        { mode == u"2"_s
                ? u"select SUM(CONVERT(INT,TD008)) AS TOTALNUM,SUM(TD011) AS TOTALCOST from $$PURTD where "
                  u"TD001=:TD001 and TD002=:TD002 "_s
                : u"select SUM(TD008) AS TOTALNUM,SUM(TD011) AS TOTALCOST ,sum(TD030) as SUMTD030 from "
                  u"$$PURTD where TD001=:TD001 and TD002=:TD002 "_s },
        keys);
    const double quantity = lineUpdaters::number(Query2, u"TOTALNUM"_s);
    const double cost = lineUpdaters::number(Query2, u"TOTALCOST"_s);
    const double packages = mode == u"3"_s ? lineUpdaters::number(Query2, u"SUMTD030"_s) : 0;
    Query2.close();
    const QString currency = lineUpdaters::text(Query1, u"TC005"_s);
    // The supplier's setting "2": tax per line with the order's own tax kind.
    QString error;
    // Both the summed cost and a select of the single TD011 amounts are handed over, so taxing the
    // total and taxing line by line each have their input. Currency, tax kind and rates come from
    // the header row in Query1.
    const std::optional<lineUpdaters::TaxedAmount> amounts = lineUpdaters::orderTax(*this, other(3) == u"2"_s,
        other(1), cost, lineUpdaters::text(xQrySource, u"TE018"_s),
        { u"select TD011 FROM $$PURTD WHERE TD001=:TD001 AND TD002=:TD002 "_s }, keys, u"TD011"_s,
        { currency, lineUpdaters::text(Query1, u"TC018"_s), lineUpdaters::number(Query1, u"TC026"_s),
            lineUpdaters::number(Query1, u"TC006"_s), lineUpdaters::text(Query1, u"MF004"_s) },
        error);
    if (!amounts) {
        // Nothing written; Msg keeps "skip".
        return std::nullopt;
    }
    return QList<double> { amounts->untaxed, amounts->tax, quantity, packages };
}

void TUpdatePURTC::closeWholeOrder(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values order { { u"TD001"_s, lineUpdaters::text(xQrySource, u"TE001"_s) },
        { u"TD002"_s, lineUpdaters::text(xQrySource, u"TE002"_s) } };
    // Closing marks every line with a lowercase 'y', whatever it has received, while the reopening
    // below writes "Y" or "N".
    if (Action == u"A"_s) {
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$PURTD SET "_s + lineUpdaters::raisedFlag() + u",TD016='y' "_s,
                u" where TD001=:TD001 and TD002=:TD002 "_s },
            order);
        const lineUpdaters::Values lines { { u"TF001"_s, order.at(0).second },
            { u"TF002"_s, order.at(1).second }, { u"TF003"_s, lineUpdaters::text(xQrySource, u"TE003"_s) } };
        // The key includes the change's own TE003, so lines of other changes to the same order are
        // not marked.
        if (lineUpdaters::open(*this, Query1,
                { u"SELECT * FROM $$PURTF where TF001=:TF001 and TF002=:TF002 and TF003=:TF003"_s }, lines))
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$PURTF SET TF019='Y' "_s,
                    u" where TF001=:TF001 and TF002=:TF002 and TF003=:TF003 "_s },
                lines);
        return;
    }
    // Each line reopens unless it has received its ordered quantity.
    lineUpdaters::open(
        *this, Query2, { u"SELECT * FROM $$PURTD "_s, u" where TD001=:TD001 and TD002=:TD002 "_s }, order);
    // A line ordered at 10 with 4 received gets "N"; with 10 or more received it stays closed with
    // "Y". Query2 holds the cursor while Query1 updates, and order is copied each round so that
    // TD016 and TD003 are bound once per line.
    for (; !Query2.eof(); Query2.next())
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$PURTD SET "_s + lineUpdaters::raisedFlag() + u",TD016=:TD016 "_s,
                u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
            lineUpdaters::Values(order) << std::pair { u"TD016"_s,
                QVariant(CompareFloat(lineUpdaters::number(Query2, u"TD008"_s),
                             lineUpdaters::number(Query2, u"TD015"_s))
                            <= 0
                        ? u"Y"_s
                        : u"N"_s) } << std::pair { u"TD003"_s, Query2.fieldByName(u"TD003"_s).value() });
    Query2.close();
}
