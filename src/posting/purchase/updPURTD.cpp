/*
 * Keeps purchase order lines (PURTD) in step with order changes, receipts and returns. The
 * transaction code picks the path in update, and a code without a branch writes nothing here.
 * Receipts and returns open the order line on Query1, work out the mark TD016 from the new totals
 * TD015 and TD031, and write all three with a new FLAG. Order changes go through the inherited
 * UpdateFromOrderChange, for which this class supplies the table names, the statements, the column
 * values and the tests for a finished line. Those tests read Query1, so it has to stand on the
 * order line first.
 */
#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// The PURTD columns a change line carries.
constexpr lineUpdaters::ChangeColumn kOrderChangeColumns[] = {
    { u"TD004", u"TF005", u"TF105", false },
    { u"TD005", u"TF006", u"TF106", false },
    { u"TD006", u"TF007", u"TF107", false },
    { u"TD007", u"TF008", u"TF108", false },
    { u"TD008", u"TF009", u"TF109", true },
    { u"TD009", u"TF010", u"TF110", false },
    { u"TD010", u"TF011", u"TF111", true },
    { u"TD011", u"TF012", u"TF112", true },
    { u"TD012", u"TF013", u"TF113", false },
    { u"TD019", u"TF018", u"TF118", true },
    { u"TD020", u"TF019", u"TF119", false },
    { u"TD022", u"TF020", u"TF120", false },
    { u"TD025", u"TF021", u"TF121", false },
    { u"TD017", u"TF022", u"TF122", false },
    { u"TD029", u"TF023", u"TF123", false },
    { u"TD030", u"TF024", u"TF124", true },
    { u"TD032", u"TF025", u"TF125", false },
};

// The order line of a receipt or return line.
const QStringList kPurchaseOrderLineSelect { u"select * from $$PURTD"_s,
    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s };

} // namespace

bool TUpdatePURTD::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // The base gets the action and xOtherVar before a branch runs, because the branches depend on
    // Action, other() and NewFlag.
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNPURI08"_s))
        result = UpdateFromOrderChange(xQrySource);
    else if (IsTxn(u"TXNPURI11"_s))
        result = UpdateFromReturn(xQrySource);
    else if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
        result = UpdateFromReceipt(xQrySource);
    // The result starts as true, so an unserved code reaches finish as a success.
    return lineUpdaters::finish(*this, result, xMsg);
}

// Both totals must reach their ordered amounts, TD008 for the quantity and TD030 for the second
// one. With TD008 = 100 and TD030 = 0, totals of 100 and 0 are complete, while 90 and 0 are not.
// The ordered amounts come from the row open on Query1, so call this before Query1 is used for the
// update.
bool TUpdatePURTD::complete(double xReceived, double xPackages)
{
    return CompareFloat(xReceived, lineUpdaters::number(Query1, u"TD008"_s)) >= 0
        && CompareFloat(xPackages, lineUpdaters::number(Query1, u"TD030"_s)) >= 0;
}

// xOld selects which columns of the change line are written: TD008, for example, takes TF009 when
// it is false and TF109 when it is true. The caller decides TD016.
void TUpdatePURTD::writeChange(plat::db::Query &xQrySource, bool xOld, const QString &xTD016)
{
    lineUpdaters::Values values = lineUpdaters::changeValues(xQrySource, kOrderChangeColumns, xOld);
    // The key is the same in both directions: TF104 names the order line whether the new or the
    // old values go in.
    values << std::pair { u"TD016"_s, QVariant(xTD016) } << std::pair { u"FLAG"_s, QVariant(NewFlag) }
           << std::pair { u"TD001"_s, QVariant(lineUpdaters::text(xQrySource, u"TF001"_s)) }
           << std::pair { u"TD002"_s, QVariant(lineUpdaters::text(xQrySource, u"TF002"_s)) }
           << std::pair { u"TD003"_s, QVariant(lineUpdaters::text(xQrySource, u"TF104"_s)) };
    QStringList statement { u"UPDATE $$PURTD SET TD004=:TD004,TD005=:TD005,TD006=:TD006,TD007=:TD007, "_s,
        u"  TD008=:TD008,TD009=:TD009,TD010=:TD010,TD011=:TD011,TD012=:TD012,TD016=:TD016, "_s };
    // Placeholders and values have to stay paired. TD018 is bound in the other branch alone,
    // because this statement has no place for it.
    if (xOld) {
        // The restore leaves TD018 as it is.
        statement << u"  TD019=:TD019,TD020=:TD020,TD025=:TD025,TD022=:TD022,TD017=:TD017,TD029=:TD029,"
                     u"FLAG=:FLAG ,TD030=:TD030 "_s;
    } else {
        values << std::pair { u"TD018"_s, QVariant(u"Y"_s) };
        statement << u"  TD018=:TD018,TD019=:TD019,TD020=:TD020,TD025=:TD025,TD022=:TD022,TD017=:TD017,"
                     u"TD029=:TD029,FLAG=:FLAG,TD030=:TD030 "_s;
    }
    // Both branches end without a comma, so this shared tail brings its own before TD032.
    statement << u"  ,TD032=:TD032 "_s << u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s;
    lineUpdaters::exec(*this, Query1, statement, values);
}

// The static object is built on the first call, so the returned reference stays valid afterwards.
// In the insert, the column pieces and the VALUES pieces must match position by position. FLAG is
// the literal 1 there, not a bound value, and TD015 and TD031 are not listed, so a new row takes
// the table's defaults for them.
const TOrderLineUpdateUnit::OrderTables &TUpdatePURTD::orderTables() const
{
    static const OrderTables tables { u"PURTD"_s, u"PURTF"_s, u"TF014"_s, u"TF104"_s, u"TD018"_s,
        { u"SELECT * FROM $$PURTD "_s, u" WHERE TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
        { u"INSERT INTO $$PURTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005,TD006,TD007,TD008 ,TD009 ,TD010 , "_s,
            u" TD011,TD012,TD016 ,TD018 ,TD019 ,TD020,TD025,TD022,TD017,TD029,COMPANY ,CREATOR ,"
            u"USR_GROUP ,CREATE_DATE ,FLAG,TD030  "_s,
            u"  ,TD032 )"_s,
            u"     VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005,:TD006,:TD007,:TD008 ,:TD009 ,:TD010 , "_s,
            u" :TD011,:TD012,:TD016 ,:TD018 ,:TD019 ,:TD020,:TD025,:TD022,:TD017,:TD029,:COMPANY "
            u","
            u":CREATOR ,:USR_GROUP ,:CREATE_DATE ,1,:TD030  "_s,
            u"  ,:TD032 )"_s },
        249 };
    return tables;
}

// Uses the same column table as writeChange, so a column added there reaches both. The key, TD016,
// TD018 and FLAG are not part of these values.
lineUpdaters::Values TUpdatePURTD::changedColumns(plat::db::Query &xChange, bool xOld)
{
    return lineUpdaters::changeValues(xChange, kOrderChangeColumns, xOld);
}

// One pair is enough: the new quantity TF009 against TD015, or TF024 against TD031. A total of
// zero never counts, so a change to 0 on a line with nothing received is not taken as done. With
// TD015 = 80, a new TF009 of 80 is done and one of 100 is not, unless the second pair says so.
bool TUpdatePURTD::changeDone(plat::db::Query &xChange)
{
    // The order line has already received what the change asks for.
    const double td015 = lineUpdaters::number(Query1, u"TD015"_s);
    const double td031 = lineUpdaters::number(Query1, u"TD031"_s);
    return (CompareFloat(lineUpdaters::number(xChange, u"TF009"_s), td015) <= 0 && td015 != 0)
        || (CompareFloat(lineUpdaters::number(xChange, u"TF024"_s), td031) <= 0 && td031 != 0);
}

// Compares with the old amounts TF109 and TF124, and unlike changeDone needs both pairs to be
// reached.
bool TUpdatePURTD::restoredDone(plat::db::Query &xChange)
{
    return lineUpdaters::number(Query1, u"TD015"_s) >= lineUpdaters::number(xChange, u"TF109"_s)
        && lineUpdaters::number(Query1, u"TD031"_s) >= lineUpdaters::number(xChange, u"TF124"_s);
}

bool TUpdatePURTD::UpdateFromReturn(plat::db::Query &xQrySource)
{
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TJ016"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TJ017"_s);
        const QString line = lineUpdaters::text(xQrySource, u"TJ018"_s);
        StartMsg(u"PURTD"_s, type + u' ' + code + u' ' + line);
        // When no order line is opened, nothing is written and the return line still counts as a
        // success.
        if (openOrderLine(kPurchaseOrderLineSelect, type, code, line)) {
            // Posting a return lowers the total and taking it back raises it. With TD031 = 12 and
            // TJ024 = 2, action A gives 10 and any other action gives 14. TD015 is not computed
            // here but comes ready from the caller.
            Sign = Action == u"A"_s ? -1 : 1;
            const double td015 = other(1);
            const double td031 = lineUpdaters::number(xQrySource, u"TJ024"_s) * Sign
                + lineUpdaters::number(Query1, u"TD031"_s);
            QString td016 = lineUpdaters::text(Query1, u"TD016"_s);
            // A line marked y keeps that mark; the others are judged again, so a return can turn Y
            // back into N.
            if (td016 != u"y"_s)
                td016 = complete(td015, td031) ? u"Y"_s : u"N"_s;
            // The key values are read from Query1 while the arguments are built, before exec puts
            // the update on that same query.
            lineUpdaters::exec(*this, Query1,
                { u"update $$PURTD set TD015=:TD015,TD016=:TD016,FLAG=:FLAG,TD031=:TD031 "_s,
                    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s },
                { { u"TD015"_s, td015 }, { u"TD016"_s, td016 }, { u"FLAG"_s, NewFlag }, { u"TD031"_s, td031 },
                    { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                    { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                    { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURTD"_s, 334, e);
    }
}

bool TUpdatePURTD::UpdateFromReceipt(plat::db::Query &xQrySource)
{
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TH011"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TH012"_s);
        const QString line = lineUpdaters::text(xQrySource, u"TH013"_s);
        StartMsg(u"PURTD"_s, type + u' ' + code + u' ' + line);
        if (openOrderLine(kPurchaseOrderLineSelect, type, code, line)) {
            // TD015 and TD031 are written as whole new totals, not as increments, so a row
            // reported as changed must stop the method before the write, or the other change would
            // be overwritten.
            if (changedSinceRead())
                return StaleRow(u"PURTD"_s, 428);
            const double td015 = other(1), td031 = other(2);
            QString td016 = lineUpdaters::text(Query1, u"TD016"_s);
            if (Action == u"A"_s) {
                // A short receipt closes the line when the supplier takes no rest.
                if (td016 == u"N"_s)
                    td016 = complete(td015, td031)                             ? u"Y"_s
                        : lineUpdaters::text(xQrySource, u"MA045"_s) == u"N"_s ? u"y"_s
                                                                               : u"N"_s;
            } else if (td016 != u"y"_s) {
                td016 = complete(td015, td031) ? u"Y"_s : u"N"_s;
            }
            lineUpdaters::exec(*this, Query1,
                { u"update $$PURTD set TD015=:TD015,TD016=:TD016,TD031=:TD031,FLAG=:FLAG"_s,
                    u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003"_s },
                { { u"TD015"_s, td015 }, { u"TD016"_s, td016 }, { u"TD031"_s, td031 }, { u"FLAG"_s, NewFlag },
                    { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                    { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                    { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURTD"_s, 428, e);
    }
}
