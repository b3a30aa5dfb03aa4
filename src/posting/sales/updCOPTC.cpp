/*
 * Updates the order header COPTC for three kinds of document. An order change runs through
 * UpdateFromOrderChange of the base class, which this class supplies with the statements, the
 * changed columns, the recalculated totals and the closing of a whole order. A letter of credit
 * and its change only write TC017, both through writeCreditLetter. Query1 holds the header row
 * while values are taken from it, and Query2 reads the order's lines.
 */
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/OrderUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// The order header's columns a change carries: its new value, its old value.
constexpr lineUpdaters::ChangeColumn kHeaderColumns[] = {
    { u"TC004", u"TE007", u"TE107", false },
    { u"TC005", u"TE008", u"TE108", false },
    { u"TC006", u"TE009", u"TE109", false },
    { u"TC007", u"TE010", u"TE110", false },
    { u"TC008", u"TE011", u"TE111", false },
    { u"TC009", u"TE012", u"TE112", true },
    { u"TC010", u"TE013", u"TE113", false },
    { u"TC011", u"TE014", u"TE114", false },
    { u"TC012", u"TE015", u"TE115", false },
    { u"TC013", u"TE016", u"TE116", false },
    { u"TC014", u"TE017", u"TE117", false },
    { u"TC016", u"TE018", u"TE118", false },
    { u"TC017", u"TE019", u"TE119", false },
    { u"TC018", u"TE020", u"TE120", false },
    { u"TC019", u"TE021", u"TE121", false },
    { u"TC020", u"TE022", u"TE122", false },
    { u"TC021", u"TE023", u"TE123", false },
    { u"TC022", u"TE024", u"TE124", false },
    { u"TC023", u"TE025", u"TE125", false },
    { u"TC024", u"TE026", u"TE126", false },
    { u"TC025", u"TE027", u"TE127", false },
    { u"TC026", u"TE028", u"TE128", true },
    { u"TC032", u"TE031", u"TE129", false },
    { u"TC033", u"TE032", u"TE130", false },
    { u"TC034", u"TE033", u"TE131", false },
    { u"TC035", u"TE034", u"TE132", false },
    { u"TC036", u"TE035", u"TE133", false },
    { u"TC037", u"TE036", u"TE134", false },
    { u"TC038", u"TE037", u"TE135", false },
    { u"TC041", u"TE040", u"TE136", true },
    { u"TC042", u"TE041", u"TE137", false },
    { u"TC045", u"TE042", u"TE138", true },
    { u"TC047", u"TE043", u"TE139", false },
};

} // namespace

bool TUpdateCOPTC::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // Has to come first: the handlers read Action and the caller's list from the object, not from
    // these parameters.
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI07"_s))
        result = UpdateFromOrderChange(xQrySource);
    else if (IsTxn(u"TXNEPSI08"_s))
        result = UpdateFromCreditLetter(xQrySource);
    else if (IsTxn(u"TXNEPSI11"_s))
        result = UpdateFromCreditLetterChange(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Built once and shared by all instances, so it must not hold anything that depends on a single
// posting. The select joins CMSMF on the currency TC008 because orderTotals needs MF004; the left
// join keeps an order whose currency has no CMSMF row. The six total columns stand in the same
// order as the list orderTotals returns.
const TOrderHeaderUpdateUnit::HeaderTables &TUpdateCOPTC::headerTables() const
{
    static const HeaderTables tables { u"COPTC"_s, u"TE005"_s,
        // The same statements on every server: the embedded database reads them too.
        { u"select COPTC.*,MF004  from $$COPTC COPTC   left join $$CMSMF CMSMF ON MF001=TC008 "_s,
            u" where TC001=:TC001 and TC002=:TC002 "_s },
        { u"UPDATE $$COPTC SET TC004=:TC004,TC005=:TC005,TC006=:TC006,TC007=:TC007, "_s,
            u"  TC008=:TC008,TC009=:TC009,TC010=:TC010,TC011=:TC011,TC012=:TC012,TC013=:TC013, "_s,
            u"  TC014=:TC014,TC016=:TC016,TC017=:TC017,TC018=:TC018,TC019=:TC019,TC020=:TC020, "_s,
            u"  TC021=:TC021,TC022=:TC022,TC023=:TC023,TC024=:TC024,TC025=:TC025,TC026=:TC026, "_s,
            u"  TC032=:TC032,TC033=:TC033,TC034=:TC034,TC035=:TC035,TC036=:TC036,TC037=:TC037,  "
            u"TC038=:TC038,TC041=:TC041,TC042=:TC042,TC045=:TC045,TC047=:TC047,FLAG=:FLAG "_s },
        { u"TC029"_s, u"TC030"_s, u"TC031"_s, u"TC043"_s, u"TC044"_s, u"TC046"_s }, false, 460 };
    return tables;
}

// The columns listed in kHeaderColumns and the parameters of the UPDATE in headerTables have to
// match, so a column added to one must be added to the other.
lineUpdaters::Values TUpdateCOPTC::changedColumns(plat::db::Query &xChange, bool xOld)
{
    return lineUpdaters::changeValues(xChange, kHeaderColumns, xOld);
}

// Sums the order's lines afresh instead of adding differences, so the lines must already carry the
// change's values. Query1 must stand on the header row from headerTables, as the currency, rates
// and MF004 are read there. With two lines of 2.5 and 1.5 and no TD024, mode "1" gives a quantity
// of 4, the other modes 2 + 1 = 3.
std::optional<QList<double>> TUpdateCOPTC::orderTotals(plat::db::Query &xQrySource)
{
    const lineUpdaters::Values keys { { u"TD001"_s, lineUpdaters::text(xQrySource, u"TE001"_s) },
        { u"TD002"_s, lineUpdaters::text(xQrySource, u"TE002"_s) } };
    // Quantity mode "1" keeps fractions; the others count the whole parts only.
    lineUpdaters::open(*this, Query2,
        { other(2) == u"1"_s
                ? u"select SUM(TD008+TD024) AS TOTALNUM,SUM(TD012) AS TOTALCOST,SUM(TD030) AS FTC043,"
                  u"SUM(TD031) AS FTC044,SUM(TD032+TD034) AS FTC046 from $$COPTD where TD001=:TD001 and TD002=:TD002 "_s
                : u"select SUM(CONVERT(INT,TD008))+SUM(CONVERT(INT,TD024)) AS TOTALNUM,SUM(TD012) AS "
                  u"TOTALCOST,"
                  u"SUM(TD030) AS FTC043,SUM(TD031) AS FTC044,SUM(TD032+TD034) AS FTC046 from $$COPTD where "
                  u"TD001=:TD001 and TD002=:TD002 "_s },
        keys);
    const double quantity = lineUpdaters::number(Query2, u"TOTALNUM"_s);
    const double cost = lineUpdaters::number(Query2, u"TOTALCOST"_s);
    const double tc043 = lineUpdaters::number(Query2, u"FTC043"_s);
    const double tc044 = lineUpdaters::number(Query2, u"FTC044"_s);
    const double tc046 = lineUpdaters::number(Query2, u"FTC046"_s);
    Query2.close();
    const QString currency = lineUpdaters::text(Query1, u"TC008"_s);
    // The customer's setting "2": tax per line with the order's own tax kind.
    QString error;
    // Splits the summed TD012 into untaxed amount and tax. The statement passed along reads the
    // single line amounts, which a tax calculation per line needs in place of the sum.
    const std::optional<lineUpdaters::TaxedAmount> amounts = lineUpdaters::orderTax(*this, other(3) == u"2"_s,
        other(1), cost, lineUpdaters::text(xQrySource, u"TE018"_s),
        { u"select TD012 FROM $$COPTD WHERE TD001=:TD001 AND TD002=:TD002 "_s }, keys, u"TD012"_s,
        { currency, lineUpdaters::text(Query1, u"TC016"_s), lineUpdaters::number(Query1, u"TC041"_s),
            lineUpdaters::number(Query1, u"TC009"_s), lineUpdaters::text(Query1, u"MF004"_s) },
        error);
    // An empty result tells the caller that there are no totals to write, instead of handing it
    // zeros that would overwrite the stored ones.
    if (!amounts) {
        AlertLine(u"COPTF"_s, 212, error);
        return std::nullopt;
    }
    // The order matters: the values belong to TC029, TC030, TC031, TC043, TC044 and TC046, as
    // listed in headerTables.
    return QList<double> { amounts->untaxed, amounts->tax, quantity, tc043, tc044, tc046 };
}

// Action "A" closes all lines with one statement. Another action works out TD016 for each line
// anew; it does not bring back the value a line had before the close.
void TUpdateCOPTC::closeWholeOrder(plat::db::Query &xQrySource)
{
    const QString type = lineUpdaters::text(xQrySource, u"TE001"_s);
    const QString code = lineUpdaters::text(xQrySource, u"TE002"_s);
    if (Action == u"A"_s) {
        // The small "y" differs from the capital "Y" that the reopening below gives to a fully
        // delivered line, so the two kinds of closed line can be told apart.
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$COPTD SET "_s + lineUpdaters::raisedFlag() + u",TD016='y' "_s,
                u" where TD001=:TD001 and TD002=:TD002 "_s },
            { { u"TD001"_s, type }, { u"TD002"_s, code } });
        return;
    }
    // Each line reopens by its own deliveries.
    lineUpdaters::open(*this, Query2,
        { u"SELECT * FROM $$COPTD "_s, u" where TD001=:TD001 and TD002=:TD002 "_s },
        { { u"TD001"_s, type }, { u"TD002"_s, code } });
    // Query2 walks the lines while Query1 writes, so the updates do not disturb the loop. A line
    // with TD008 at 10 becomes "Y" when TD009 is 10 or more and "N" when it is 4; a line with both
    // at zero counts as delivered.
    for (; !Query2.eof(); Query2.next())
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$COPTD SET "_s + lineUpdaters::raisedFlag() + u",TD016=:TD016 "_s,
                u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
            { { u"TD016"_s,
                  CompareFloat(
                      lineUpdaters::number(Query2, u"TD009"_s), lineUpdaters::number(Query2, u"TD008"_s))
                          >= 0
                      ? u"Y"_s
                      : u"N"_s },
                { u"TD001"_s, type }, { u"TD002"_s, code },
                { u"TD003"_s, lineUpdaters::text(Query2, u"TD003"_s) } });
    Query2.close();
    // TE003 limits the reset to the lines of this one change; other changes of the same order keep
    // their TF019.
    const lineUpdaters::Values lines { { u"TF001"_s, type }, { u"TF002"_s, code },
        { u"TF003"_s, lineUpdaters::text(xQrySource, u"TE003"_s) } };
    if (lineUpdaters::open(*this, Query1,
            { u"SELECT * FROM $$COPTF where TF001=:TF001 and TF002=:TF002 and TF003=:TF003"_s }, lines))
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$COPTF SET "_s + lineUpdaters::raisedFlag() + u" ,TF019='N' "_s,
                u" where TF001=:TF001 and TF002=:TF002 and TF003=:TF003 "_s },
            lines);
}

// An order that is not found counts as a success and nothing is written. xSelect must deliver
// FLAG, and also whatever column xNumber reads from Query1.
bool TUpdateCOPTC::writeCreditLetter(plat::db::Query &xQrySource, const QString &xTypeColumn,
    const QString &xCodeColumn, const QString &xSelect, int xLine, const std::function<QString()> &xNumber)
{
    const QString type = lineUpdaters::text(xQrySource, xTypeColumn);
    const QString code = lineUpdaters::text(xQrySource, xCodeColumn);
    StartMsg(u"COPTC"_s, type + u' ' + code);
    try {
        if (lineUpdaters::open(*this, Query1, { xSelect, u" where TC001=:TC001 and TC002=:TC002 "_s },
                { { u"TC001"_s, type }, { u"TC002"_s, code } })) {
            // Called after the header is open and before the update reuses Query1, because the
            // number may come from the row itself.
            const QString number = xNumber();
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$COPTC SET TC017=:TC017,FLAG=:FLAG "_s,
                    u" where TC001=:TC001 and TC002=:TC002 "_s },
                { { u"TC017"_s, number }, { u"FLAG"_s, NewFlag }, { u"TC001"_s, type },
                    { u"TC002"_s, code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTC"_s, xLine, e);
    }
}

// Action "A" stores the letter's number in the order; another action empties TC017, whatever it
// held before.
bool TUpdateCOPTC::UpdateFromCreditLetter(plat::db::Query &xQrySource)
{
    return writeCreditLetter(xQrySource, u"TG003"_s, u"TG004"_s, u"select * from $$COPTC"_s, 522,
        [this] { return Action == u"A"_s ? other(1) : QString(); });
}

// The callback captures by reference, which is fine only because writeCreditLetter calls it before
// returning; it must not be stored.
bool TUpdateCOPTC::UpdateFromCreditLetterChange(plat::db::Query &xQrySource)
{
    return writeCreditLetter(
        xQrySource, u"TK004"_s, u"TK005"_s, u"select TC017,FLAG from $$COPTC"_s, 591, [&] {
            // On "A" the number comes from the caller's list. On "B" with TK104 filled, the stored
            // number is written back unchanged, yet FLAG still moves on.
            if (Action == u"A"_s)
                return other(1);
            // Taken back: the number stays while the change line names a letter line.
            if (Action == u"B"_s && !plat::trim(lineUpdaters::text(xQrySource, u"TK104"_s)).isEmpty())
                return lineUpdaters::text(Query1, u"TC017"_s);
            // Reached on "B" with a blank TK104: no letter line is named, so the order loses its
            // number.
            return QString();
        });
}
