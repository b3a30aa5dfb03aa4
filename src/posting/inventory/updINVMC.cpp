/*
 * Posts stock movements to table $$INVMC, one row for each pair of MC001 and MC002. postLine picks
 * a posting by transaction code and reads a source query, while postArray takes its figures from a
 * value list. A posting sets Sign from the direction and Action, then fills a RowWrite with insert
 * values, an update statement and a function for its parameters. writeRow selects the row and
 * inserts or updates it. Query1 is shared: the parameter function reads the selected row from it,
 * so it must run before the update replaces that row. Some postings store a finished quantity
 * under a guard, others add a difference.
 */
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;
using updaters::sourceNumber;
using updaters::sourceText;

// A work-order document: its key columns, sign on confirm, where the packing
// quantity comes from and which date column an addition moves.
struct TUpdateINVMC::WorkOrderMember {
    // Names of the source columns whose values become the row key, MC001 and MC002.
    QString item, warehouse;
    // 1 brings stock in on confirm and -1 takes it out; any other action uses the opposite. With
    // -1 and a quantity of 8, confirm adds -8 to MC007 and another action adds 8.
    int sign;
    QString packingColumn; // empty: other-values element 3
    // When set, a line with a blank warehouse posts nothing and still counts as done. When not
    // set, the blank warehouse is used as a key like any other value.
    bool skipWithoutWarehouse;
    // Must agree with the literal: the column chosen here is the one whose parameter is bound, so
    // with 0 the literal may name no date column.
    int dateColumn; // 12 or 13; 0 none
    // Start of the update statement. It has to end in MODI_DATE= because writeRow puts the quoted
    // current date directly behind it.
    QString literal;
    // Number handed to fail when this posting throws, which keeps the documents that share
    // updateWorkOrder apart.
    int line;
};

// Reads one element of the other-values list as a number. An index past the end or a null element
// gives 0, so a caller that must tell "no value" from zero has to take the QVariant itself, as the
// guarded postings do for the quantity read.
double TUpdateINVMC::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

// A date column of the row read: moved forward to the confirm date on confirm
// when asked and older, else as it is.
QVariant TUpdateINVMC::moved(const QString &xColumn, bool xMove)
{
    // Query1 must still be open on the row selected by writeRow, so this may be called from
    // updateValues but not before the select or after the close.
    const QVariant current = Query1.fieldByName(xColumn).value();
    // The comparison is between texts, so it follows date order only while both sides use the same
    // fixed-width, year-first form. An empty text sorts before any date and is therefore replaced.
    // An action other than A leaves the column alone, so taking a confirmation back does not
    // restore the earlier date.
    if (Action == u"A"_s && xMove && Query1.fieldByName(xColumn).asString() < FConfirmDate)
        return FConfirmDate;
    return current;
}

// Writes one row from the values the posting prepared. The row is selected first, because its
// presence decides between insert and update and its columns feed the update's parameters. A
// guarded write throws StaleRowError when the row is no longer as the engine saw it; the posting's
// catch block turns that into its result.
void TUpdateINVMC::writeRow(const RowWrite &xRow)
{
    Query1.close();
    Query1.setSQL(u"select * from $$INVMC\r\n where MC001=:MC001 and MC002=:MC002"_s);
    TransSqlCommand(Query1);
    Query1.paramByName(u"MC001"_s).setAsString(xRow.item);
    Query1.paramByName(u"MC002"_s).setAsString(xRow.warehouse);
    Query1.open();
    Query1.first();
    // The engine worked the new quantity out from the row as it read it.
    if (xRow.guarded && Query1.isEmpty() != xRow.mc007Read.isNull())
        throw StaleRowError(StaleRowText());
    // No row yet: the insert takes the plain fields of xRow and never calls updateValues, which
    // would have no row to read. FLAG starts at 1 in the statement text.
    if (Query1.isEmpty()) {
        Query1.close();
        const QStringList lines {
            u"INSERT INTO $$INVMC (MC001 ,MC002 ,MC003 ,MC004 ,MC005 ,MC006,MC007,MC008 ,MC009 ,MC010 , "_s,
            xRow.withMC014
                ? u" MC011 ,MC012 ,MC013 ,MC014,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s
                : u" MC011 ,MC012 ,MC013 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
            u"VALUES (:MC001 ,:MC002 ,:MC003 ,:MC004 ,:MC005 ,:MC006,:MC007,:MC008 ,:MC009 ,:MC010 , "_s,
            xRow.withMC014
                ? u" :MC011 ,:MC012 ,:MC013 ,:MC014,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
                : u" :MC011 ,:MC012 ,:MC013 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
        };
        Query1.setSQL(lines.join(u"\r\n"_s));
        TransSqlCommand(Query1);
        Query1.paramByName(u"MC001"_s).setAsString(xRow.item);
        Query1.paramByName(u"MC002"_s).setAsString(xRow.warehouse);
        Query1.paramByName(u"MC003"_s).setAsString(QString());
        for (const QString &zero : { u"MC004"_s, u"MC005"_s, u"MC006"_s, u"MC009"_s, u"MC010"_s })
            Query1.paramByName(zero).setAsFloat(0);
        // A new row starts from nothing, so the same field serves both kinds of posting: one that
        // adds 5 stores 5, and one with a finished quantity stores that quantity.
        Query1.paramByName(u"MC007"_s).setAsFloat(xRow.mc007);
        Query1.paramByName(u"MC008"_s).setAsFloat(xRow.mc008);
        Query1.paramByName(u"MC011"_s).setAsString(QString());
        Query1.paramByName(u"MC012"_s).setAsString(xRow.mc012);
        Query1.paramByName(u"MC013"_s).setAsString(xRow.mc013);
        // withMC014 also chose the column and value lists above. The three places must stay in
        // step, or a parameter is left unbound or is bound without being in the statement.
        if (xRow.withMC014)
            Query1.paramByName(u"MC014"_s).setAsFloat(xRow.mc014);
        Query1.paramByName(u"COMPANY"_s).setAsString(FCOMPANY);
        Query1.paramByName(u"CREATOR"_s).setAsString(FCREATOR);
        Query1.paramByName(u"USR_GROUP"_s).setAsString(FUSR_GROUP);
        Query1.paramByName(u"CREATE_DATE"_s).setAsString(FCREATE_DATE);
        Query1.execSQL();
        return;
    }
    // An empty literal means that an existing row is to stay as it is. The test stands after the
    // insert branch, so a missing row is still created for such a posting.
    if (xRow.literal.isEmpty())
        return;
    // FLAG and the update's values come from the row just selected, so they are gathered before
    // Query1 is closed and given its new statement. Moving the close above these lines would take
    // away what updateValues and moved read.
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    const Params values = xRow.updateValues();
    Query1.close();
    // The pieces join as literal, quoted date, tail and key. The tail carries assignments that
    // follow MODI_DATE, or just a blank. The guard's parameter has its own name, MC007READ,
    // because MC007 in the same statement is already the new quantity.
    Query1.setSQL(xRow.literal + QuotedStr(dataModule().GetNowDate()) + xRow.tail
        + u"\r\n where MC001=:MC001 and MC002=:MC002 "_s
        + (xRow.guarded ? u"and MC007=:MC007READ "_s : QString()));
    TransSqlCommand(Query1);
    if (xRow.guarded)
        Query1.paramByName(u"MC007READ"_s).setAsFloat(xRow.mc007Read.toDouble());
    for (const auto &[name, value] : values)
        Query1.paramByName(name).setValue(value);
    // Not each statement has a FLAG parameter: the INVI07 one works the new value out in SQL.
    // NewFlag is then left unbound.
    if (Query1.parameters().findParam(u"FLAG"_s))
        Query1.paramByName(u"FLAG"_s).setAsInteger(NewFlag);
    Query1.paramByName(u"MC001"_s).setAsString(xRow.item);
    Query1.paramByName(u"MC002"_s).setAsString(xRow.warehouse);
    // Closes the gap between select and update. If the engine read 100 and worked out 90, the
    // update looks for a row with MC007 = 100; should another writer have made it 95 meanwhile, no
    // row matches and the 90 is not stored. Without a guard, an update that touches no row passes
    // silently.
    if (Query1.execSQL() < 1 && xRow.guarded)
        throw StaleRowError(StaleRowText());
}

// Common end of the catch blocks in the posting methods: table name, the caller's number and the
// exception go to FailLine, whose answer becomes the posting's result.
bool TUpdateINVMC::fail(int xLine, const std::exception &xError)
{
    return FailLine(u"INVMC"_s, xLine, xError);
}

// Chooses the posting for the current transaction code. A code that matches no branch writes
// nothing and returns true, so a new document type needs its own branch here to have an effect.
bool TUpdateINVMC::postLine(plat::db::Query &xQrySource)
{
    // The branches below pick entries by position: 0 for MOCI03, 1 for MOCI04, 2 for MOCI05, 3 for
    // MOCI06 and MOCI11, 4 for MOCI07. Inserting or reordering entries means changing those
    // indexes too.
    static const QList<WorkOrderMember> workOrders {
        { u"TE004"_s, u"TE008"_s, -1, u"TE021"_s, false, 13,
            u"update $$INVMC set MC008=MC008+:MC008,MC007=MC007+:MC007,MC013=:MC013,MC014=MC014+:MC014,FLAG=:FLAG,MODI_DATE="_s,
            1140 },
        { u"TE004"_s, u"TE008"_s, 1, u"TE021"_s, false, 0,
            u"update $$INVMC set MC008=MC008+:MC008,MC007=MC007+:MC007,MC014=MC014+:MC014,FLAG=:FLAG,MODI_DATE="_s,
            1269 },
        { u"TG004"_s, u"TG010"_s, 1, QString(), false, 12,
            u"update $$INVMC set MC008=MC008+:MC008,MC007=MC007+:MC007,MC012=:MC012,MC014=MC014+:MC014,FLAG=:FLAG,MODI_DATE="_s,
            1390 },
        { u"TI004"_s, u"TI009"_s, 1, QString(), true, 12,
            u"update $$INVMC set MC008=MC008+:MC008,MC007=MC007+:MC007,MC012=:MC012,MC014=MC014+:MC014,FLAG=:FLAG,MODI_DATE="_s,
            1516 },
        { u"TL004"_s, u"TL013"_s, -1, QString(), true, 0,
            u"update $$INVMC set MC008=MC008+:MC008,MC007=MC007+:MC007,FLAG=:FLAG,MC014=MC014+:MC014,MODI_DATE="_s,
            1633 },
    };
    bool result = true;
    if (IsTxn(u"TXNINVI05"_s))
        result = updateINVI05(xQrySource);
    else if (IsTxn(u"TXNINVI07"_s))
        result = updateINVI07(xQrySource);
    else if (IsTxn(u"TXNINVI11"_s))
        result = updateTransfer(xQrySource, u"TG004"_s, u"TG007"_s, u"TG008"_s, u"TG028"_s, false);
    else if (IsTxn(u"TXNINVI12"_s))
        result = updateTransfer(xQrySource, u"TI004"_s, u"TI007"_s, u"TI008"_s, u"TI023"_s, false);
    else if (IsTxn(u"TXNMOCI03"_s))
        result = updateWorkOrder(xQrySource, workOrders[0]);
    else if (IsTxn(u"TXNINVI08"_s))
        result = updateTransfer(xQrySource, u"TB004"_s, u"TB012"_s, u"TB013"_s, u"TB022"_s, true);
    else if (IsTxn(u"TXNMOCI05"_s))
        result = updateWorkOrder(xQrySource, workOrders[2]);
    else if (IsTxn(u"TXNMOCI04"_s))
        result = updateWorkOrder(xQrySource, workOrders[1]);
    else if (IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI11"_s))
        result = updateWorkOrder(xQrySource, workOrders[3]);
    else if (IsTxn(u"TXNMOCI07"_s))
        result = updateWorkOrder(xQrySource, workOrders[4]);
    else if (IsTxn(u"TXNBOMI05"_s))
        result = updateBOMI05(xQrySource);
    else if (IsTxn(u"TXNBOMI06"_s))
        result = updateBOMI06(xQrySource);
    Query2.close();
    return result;
}

// Posts an INVI05 line. Other-values element 1 is the finished quantity, element 2 the unsigned
// amount and element 3 the quantity the engine had read, so Sign is applied to the amount and
// packs but not to MC007.
bool TUpdateINVMC::updateINVI05(plat::db::Query &xQrySource)
{
    try {
        const QString item = sourceText(xQrySource, u"TB004"_s);
        const QString warehouse = sourceText(xQrySource, u"TB012"_s);
        Msg = QStringList { QString(), u"INVMC"_s, item + u' ' + warehouse };
        // The direction belongs to the document and stays the same when the action is reversed;
        // just Sign flips. An incoming line gives 1 on confirm and -1 otherwise, an outgoing line
        // -1 and 1, while in keeps choosing between MC012 and MC013.
        const bool in = sourceText(xQrySource, u"MQ010"_s) == u"1"_s;
        Sign = in ? 1 : -1;
        if (Action != u"A"_s)
            Sign = -Sign;
        // With MC004 equal to 2 the amount posted is 0, which leaves MC008 unchanged on an
        // existing row and starts a new one at 0.
        const bool keepAmount = sourceText(xQrySource, u"MC004"_s) == u"2"_s;
        const double packing = sourceNumber(xQrySource, u"TB022"_s);
        const bool moveIn = sourceText(xQrySource, u"MQ012"_s) == u"Y"_s;
        const bool moveOut = sourceText(xQrySource, u"MQ013"_s) == u"Y"_s;
        const bool moveAny = sourceText(xQrySource, u"MQ014"_s) == u"Y"_s;
        RowWrite row;
        row.item = item;
        row.warehouse = warehouse;
        row.mc007 = other(1);
        row.mc008 = keepAmount ? 0 : Sign * other(2);
        // These dates serve the insert alone and do not depend on the MQ flags. For an existing
        // row the flags decide, through moved in updateValues.
        row.mc012 = in ? FConfirmDate : QString();
        row.mc013 = in ? QString() : FConfirmDate;
        row.mc014 = Sign * packing;
        // The amount and packs move on the row as it stands; the quantity is the
        // engine's, on the quantity it read.
        row.literal
            = u"update $$INVMC set MC008=MC008+:MC008,MC007=:MC007,MC011=:MC011,MC012=:MC012,MC013=:MC013,FLAG=:FLAG ,MODI_DATE="_s;
        row.tail = u",MC014=MC014+:MC014 "_s;
        row.guarded = true;
        // Kept as a QVariant and not read through other, since null tells writeRow that the engine
        // found no row. As a number it would be 0 and look like a row with zero stock.
        row.mc007Read = FOtherVar.toList().value(3);
        // Runs inside writeRow once the row is selected, because moved needs its columns. It
        // captures by reference, which holds since writeRow calls it before this method returns.
        row.updateValues = [&] {
            return Params { { u"MC008"_s, keepAmount ? 0.0 : Sign * other(2) }, { u"MC007"_s, other(1) },
                { u"MC011"_s, moved(u"MC011"_s, moveAny) }, { u"MC012"_s, moved(u"MC012"_s, in && moveIn) },
                { u"MC013"_s, moved(u"MC013"_s, !in && moveOut) }, { u"MC014"_s, Sign * packing } };
        };
        writeRow(row);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(253, e);
    }
}

// Posts an INVI07 line, whose quantity carries its own direction. MC007, MC008 and MC014 are all
// added to what the row holds, so no quantity read earlier is needed and the write is unguarded.
bool TUpdateINVMC::updateINVI07(plat::db::Query &xQrySource)
{
    try {
        const QString item = sourceText(xQrySource, u"TK004"_s);
        const QString warehouse = sourceText(xQrySource, u"TK017"_s);
        Msg = QStringList { QString(), u"INVMC"_s, item + u' ' + warehouse };
        // The line's own sign stays in the quantity, so Sign just says whether it is posted or
        // taken back. A TK007 of -5 adds -5 on confirm and 5 otherwise.
        Sign = Action == u"A"_s ? 1 : -1;
        const bool keepAmount = sourceText(xQrySource, u"MC004"_s) == u"2"_s;
        const double quantity = sourceNumber(xQrySource, u"TK007"_s);
        // Tested on the source quantity before Sign is applied, so a line of -5 counts as outgoing
        // under each action. Zero counts as incoming.
        const bool out = CompareFloat(quantity, 0) < 0;
        const double amount = keepAmount ? 0 : Sign * sourceNumber(xQrySource, u"TK016"_s);
        const double packing = Sign * sourceNumber(xQrySource, u"TK024"_s);
        const bool moveIn = sourceText(xQrySource, u"MQ012"_s) == u"Y"_s;
        const bool moveOut = sourceText(xQrySource, u"MQ013"_s) == u"Y"_s;
        const bool moveAny = sourceText(xQrySource, u"MQ014"_s) == u"Y"_s;
        RowWrite row;
        row.item = item;
        row.warehouse = warehouse;
        row.mc007 = Sign * quantity;
        row.mc008 = amount;
        row.mc012 = out ? QString() : FConfirmDate;
        row.mc013 = out ? FConfirmDate : QString();
        row.mc014 = packing;
        // The statement adds and raises FLAG itself (999 becomes 0).
        row.literal
            = u"update $$INVMC set "
              "MC008=(MC008+:MC008),MC007=(MC007+:MC007),MC011=:MC011,MC012=:MC012,MC013=:MC013,FLAG=(("
              "convert(int,FLAG) + 1)%1000),MC014=(MC014+:MC014),MODI_DATE="_s;
        row.tail = u" "_s;
        row.updateValues = [&] {
            return Params { { u"MC008"_s, amount }, { u"MC007"_s, Sign * quantity },
                { u"MC011"_s, moved(u"MC011"_s, moveAny) }, { u"MC012"_s, moved(u"MC012"_s, !out && moveIn) },
                { u"MC013"_s, moved(u"MC013"_s, out && moveOut) }, { u"MC014"_s, packing } };
        };
        writeRow(row);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(402, e);
    }
}

// INVI08, INVI11, INVI12: the out-warehouse row, then the in-warehouse row.
bool TUpdateINVMC::updateTransfer(plat::db::Query &xQrySource, const QString &xItem, const QString &xOut,
    const QString &xIn, const QString &xPacking, bool xKindKeeps)
{
    // This one switch marks the INVI08 form: it looks up the MC004 code for each side, uses the
    // statement with MC014 in its tail and selects the number reported on failure.
    const bool inventory = xKindKeeps;
    const int line = inventory                                            ? 563
        : SourceTxnCode.compare(u"TXNINVI11"_s, Qt::CaseInsensitive) == 0 ? 717
                                                                          : 869;
    try {
        const QString item = sourceText(xQrySource, xItem);
        const QString outWarehouse = sourceText(xQrySource, xOut);
        const QString inWarehouse = sourceText(xQrySource, xIn);
        Msg = QStringList { QString(), u"INVMC"_s, item + u' ' + outWarehouse + u' ' + inWarehouse };
        const bool confirm = Action == u"A"_s;
        const double packing = sourceNumber(xQrySource, xPacking);
        const bool moveIn = sourceText(xQrySource, u"MQ012"_s) == u"Y"_s;
        const bool moveOut = sourceText(xQrySource, u"MQ013"_s) == u"Y"_s;
        // The out-row has to be written first, as the in-row's expected quantity depends on it
        // when both warehouses are the same. An exception on either side ends the loop, so after a
        // failed out-row the in-row is not attempted.
        for (const bool in : { false, true }) {
            // On confirm this gives -1 for the out-row and 1 for the in-row; under another action
            // 1 and -1.
            Sign = (in ? 1 : -1) * (confirm ? 1 : -1);
            const bool keepAmount
                = xKindKeeps && sourceText(xQrySource, in ? u"MC004_2"_s : u"MC004_1"_s) == u"2"_s;
            // Elements 1 and 2 are the finished quantities of the out-row and the in-row, hence no
            // Sign. Element 3 is one unsigned amount used for both rows.
            const double quantity = other(in ? 2 : 1);
            RowWrite row;
            row.item = item;
            row.warehouse = in ? inWarehouse : outWarehouse;
            row.mc007 = quantity;
            row.mc008 = keepAmount ? 0 : Sign * other(3);
            row.mc012 = in && confirm && moveIn ? FConfirmDate : QString();
            row.mc013 = !in && confirm && moveOut ? FConfirmDate : QString();
            row.mc014 = Sign * packing;
            // The amount and packs move on the row as it stands; the quantity
            // is the engine's, on the quantity it read.
            if (inventory) {
                row.literal
                    = u"update $$INVMC set MC008=MC008+:MC008,MC007=:MC007,MC012=:MC012,MC013=:MC013,FLAG=:FLAG,MODI_DATE="_s;
                row.tail = u",MC014=MC014+:MC014 "_s;
            } else {
                row.literal
                    = u"update $$INVMC set MC008=MC008+:MC008,MC007=:MC007,MC012=:MC012,MC013=:MC013,FLAG=:FLAG,MC014=MC014+:MC014,MODI_DATE="_s;
                row.tail = u" "_s;
            }
            // Moving 5 out of and into one warehouse that held 50, the out-write leaves 45, so the
            // in-write must expect 45; the 50 read at the start would make it look stale. The
            // replaced value is also never null, which fits a row that the out-write has just
            // inserted.
            row.guarded = true;
            // Within one warehouse the in-row holds what the out-row's write left.
            row.mc007Read = in && inWarehouse == outWarehouse ? QVariant(other(1))
                                                              : FOtherVar.toList().value(in ? 5 : 4);
            row.updateValues = [&] {
                return Params { { u"MC008"_s, keepAmount ? 0.0 : Sign * other(3) }, { u"MC007"_s, quantity },
                    { u"MC012"_s, moved(u"MC012"_s, in && moveIn) },
                    { u"MC013"_s, moved(u"MC013"_s, !in && moveOut) }, { u"MC014"_s, Sign * packing } };
            };
            writeRow(row);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(line, e);
    }
}

// Shared posting for the MOCI documents, driven by one table entry. Quantity, amount and packs are
// signed differences added by the statement itself, so no guard is set.
bool TUpdateINVMC::updateWorkOrder(plat::db::Query &xQrySource, const WorkOrderMember &xMember)
{
    try {
        const QString item = sourceText(xQrySource, xMember.item);
        const QString warehouse = sourceText(xQrySource, xMember.warehouse);
        Msg = QStringList { QString(), u"INVMC"_s, item + u' ' + warehouse };
        // Leaves before anything is written, with true, so that a line without a warehouse does
        // not count as a failure.
        if (xMember.skipWithoutWarehouse && warehouse.trimmed().isEmpty())
            return true;
        Sign = Action == u"A"_s ? xMember.sign : -xMember.sign;
        const double quantity = Sign * other(1);
        const double amount = Sign * other(2);
        const double packing = Sign
            * (xMember.packingColumn.isEmpty() ? other(3) : sourceNumber(xQrySource, xMember.packingColumn));
        RowWrite row;
        row.item = item;
        row.warehouse = warehouse;
        row.mc007 = quantity;
        row.mc008 = amount;
        row.mc014 = packing;
        if (xMember.dateColumn == 12)
            row.mc012 = FConfirmDate;
        else if (xMember.dateColumn == 13)
            row.mc013 = FConfirmDate;
        row.literal = xMember.literal;
        row.tail = u" "_s;
        row.updateValues = [&] {
            // The date parameter is added just for the column the literal names, since the three
            // kinds of statement differ in it. Passing true to moved means the date moves on
            // confirm without asking the MQ flags.
            Params values { { u"MC008"_s, amount }, { u"MC007"_s, quantity }, { u"MC014"_s, packing } };
            if (xMember.dateColumn == 12)
                values.append({ u"MC012"_s, moved(u"MC012"_s, true) });
            else if (xMember.dateColumn == 13)
                values.append({ u"MC013"_s, moved(u"MC013"_s, true) });
            return values;
        };
        writeRow(row);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(xMember.line, e);
    }
}

// Writes the component's row for both BOM documents. The caller must set Sign first, as it turns
// the unsigned amount in element 4 into an increase or a decrease; element 2 is the finished
// quantity. xDate has to be MC012 or MC013, because it is joined into the statement as column and
// parameter name.
void TUpdateINVMC::writeComponentRow(
    const QString &xItem, const QString &xWarehouse, const QString &xDate, bool xMove)
{
    RowWrite row;
    row.item = xItem;
    row.warehouse = xWarehouse;
    row.withMC014 = false;
    row.mc007 = other(2);
    row.mc008 = Sign * other(4);
    (xDate == u"MC012"_s ? row.mc012 : row.mc013) = FConfirmDate;
    row.literal = u"update $$INVMC set MC008=:MC008,MC007=:MC007,"_s + xDate + u"=:"_s + xDate
        + u",FLAG=:FLAG,MODI_DATE="_s;
    row.tail = u" "_s;
    // MC008 is assigned, not added to, in this statement, so the new total is formed from the
    // selected row: with 200 stored, a Sign of -1 and an amount of 30, it becomes 170.
    row.updateValues = [&] {
        return Params { { u"MC008"_s, sourceNumber(Query1, u"MC008"_s) + Sign * other(4) },
            { u"MC007"_s, other(2) }, { xDate, moved(xDate, xMove) } };
    };
    writeRow(row);
}

// Assembly: the component row (TE) goes out, the assembled item's row (TD) comes in.
bool TUpdateINVMC::updateBOMI05(plat::db::Query &xQrySource)
{
    try {
        const QString component = sourceText(xQrySource, u"TE004"_s);
        const QString componentWarehouse = sourceText(xQrySource, u"TE007"_s);
        Msg = QStringList { QString(), u"INVMC"_s, component + u' ' + componentWarehouse };
        const bool confirm = Action == u"A"_s;
        const bool firstLine = FOtherVar.toList().value(1).toBool();
        const bool moveIn = sourceText(xQrySource, u"MQ012"_s) == u"Y"_s;
        const bool moveOut = sourceText(xQrySource, u"MQ013"_s) == u"Y"_s;
        // Each of the two rows is posted only when its own MB019 value is Y, so a line may write
        // both, one or neither. Sign is set again for each, since they move in opposite
        // directions.
        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s) {
            Sign = confirm ? -1 : 1;
            writeComponentRow(component, componentWarehouse, u"MC013"_s, moveOut);
        }
        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s) {
            Sign = confirm ? 1 : -1;
            // The document's own TD008 amount enters once, with the first line, while each line
            // adds its component amount. With TD008 at 30 and components of 100 and 50, the first
            // line adds 130 and the second 50, 180 in all.
            const double added = firstLine ? sourceNumber(xQrySource, u"TD008"_s) + other(4) : other(4);
            RowWrite row;
            row.item = sourceText(xQrySource, u"TD004"_s);
            row.warehouse = sourceText(xQrySource, u"TD010"_s);
            row.withMC014 = false;
            row.mc007 = other(3);
            row.mc008 = Sign * (sourceNumber(xQrySource, u"TD008"_s) + other(4));
            row.mc012 = FConfirmDate;
            // Element 3 is a finished quantity for the assembled item, so the first line alone
            // stores it. Later lines leave MC007 out of the statement, and updateValues leaves out
            // its parameter to match.
            row.literal = firstLine
                ? u"update $$INVMC set MC008=:MC008,MC007=:MC007,MC012=:MC012,FLAG=:FLAG,MODI_DATE="_s
                : u"update $$INVMC set MC008=:MC008,MC012=:MC012,FLAG=:FLAG,MODI_DATE="_s;
            row.tail = u" "_s;
            row.updateValues = [&] {
                Params values { { u"MC008"_s, sourceNumber(Query1, u"MC008"_s) + Sign * added },
                    { u"MC012"_s, moved(u"MC012"_s, moveIn) } };
                if (firstLine)
                    values.append({ u"MC007"_s, other(3) });
                return values;
            };
            writeRow(row);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1837, e);
    }
}

// Dismantling: the component row (TG) comes in, the source item's row (TF) goes out.
bool TUpdateINVMC::updateBOMI06(plat::db::Query &xQrySource)
{
    try {
        const QString component = sourceText(xQrySource, u"TG004"_s);
        const QString componentWarehouse = sourceText(xQrySource, u"TG007"_s);
        Msg = QStringList { QString(), u"INVMC"_s, component + u' ' + componentWarehouse };
        const bool confirm = Action == u"A"_s;
        const bool firstLine = FOtherVar.toList().value(1).toBool();
        const bool moveIn = sourceText(xQrySource, u"MQ012"_s) == u"Y"_s;
        const bool moveOut = sourceText(xQrySource, u"MQ013"_s) == u"Y"_s;
        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s) {
            // Opposite to assembly: the component gains stock on confirm, so its date column is
            // MC012 and moveIn decides whether that date moves.
            Sign = confirm ? 1 : -1;
            writeComponentRow(component, componentWarehouse, u"MC012"_s, moveIn);
        }
        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s) {
            Sign = confirm ? -1 : 1;
            RowWrite row;
            row.item = sourceText(xQrySource, u"TF004"_s);
            row.warehouse = sourceText(xQrySource, u"TF008"_s);
            row.withMC014 = false;
            row.mc007 = other(3);
            row.mc008 = Sign * other(5);
            row.mc013 = FConfirmDate;
            // Only the first line changes an existing source row.
            if (firstLine) {
                row.literal
                    = u"update $$INVMC set MC008=:MC008,MC007=:MC007,MC013=:MC013,FLAG=:FLAG,MODI_DATE="_s;
                row.tail = u" "_s;
            }
            // Not called on later lines when the source row exists, because writeRow returns on
            // the empty literal first. Element 5 is the unsigned amount for the whole source row,
            // added to the MC008 just read.
            row.updateValues = [&] {
                return Params { { u"MC008"_s, sourceNumber(Query1, u"MC008"_s) + Sign * other(5) },
                    { u"MC007"_s, other(3) }, { u"MC013"_s, moved(u"MC013"_s, moveOut) } };
            };
            writeRow(row);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(2033, e);
    }
}

// Posts from a value list: 1 item, 2 warehouse, 3 finished quantity, 4 amount, 5 quantity the
// engine read, 6 direction, 7 packs, 8 engine code. A missing element reads as empty text or 0.
bool TUpdateINVMC::postArray(const QVariantList &source)
{
    bool result = true;
    try {
        const QString item = source.value(1).toString();
        const QString warehouse = source.value(2).toString();
        Msg = QStringList { QString(), u"INVMC"_s, item + u' ' + warehouse };
        const int direction = source.value(6).toInt();
        // The direction is used as a factor for amount and packs, so it has to be 1 or -1; a 0
        // would post neither. The quantity takes no sign because it is already the new total.
        Sign = Action == u"A"_s ? direction : -direction;
        const QString engine = source.value(8).toString();
        // Two engine codes are exceptions: an incoming TXNCOPI09 line leaves MC012 and an outgoing
        // TXNPURI11 line leaves MC013 as it was.
        const bool moveIn = direction == 1 && engine != u"TXNCOPI09"_s;
        const bool moveOut = direction != 1 && engine != u"TXNPURI11"_s;
        const double quantity = source.value(3).toDouble();
        const double amount = Sign * source.value(4).toDouble();
        const double packing = Sign * source.value(7).toDouble();
        Query1.close();
        Query1.setSQL(u"select * from $$INVMC\r\n where MC001=:MC001 and MC002=:MC002"_s);
        TransSqlCommand(Query1);
        Query1.paramByName(u"MC001"_s).setAsString(item);
        Query1.paramByName(u"MC002"_s).setAsString(warehouse);
        Query1.open();
        // The engine computed the new quantity from MC007 as it read it.
        if (!Query1.isEmpty()
            && CompareFloat(sourceNumber(Query1, u"MC007"_s), source.value(5).toDouble()) != 0)
            result = StaleRow(u"INVMC"_s, 1018);
        else {
            RowWrite row;
            row.item = item;
            row.warehouse = warehouse;
            row.mc007 = quantity;
            row.mc008 = amount;
            row.mc014 = packing;
            row.mc012 = moveIn ? FConfirmDate : QString();
            row.mc013 = moveOut ? FConfirmDate : QString();
            row.literal
                = u"update $$INVMC set MC008=MC008+:MC008,MC007=:MC007,MC012=:MC012,MC013=:MC013,MC014=MC014+:MC014, FLAG=:FLAG ,MODI_DATE="_s;
            row.tail = u" "_s;
            // A row that is there holds MC007 as read; the statement checks it again.
            if (!Query1.isEmpty()) {
                row.guarded = true;
                row.mc007Read = sourceNumber(Query1, u"MC007"_s);
            }
            row.updateValues = [&] {
                return Params { { u"MC008"_s, amount }, { u"MC007"_s, quantity },
                    { u"MC012"_s, moved(u"MC012"_s, moveIn) }, { u"MC013"_s, moved(u"MC013"_s, moveOut) },
                    { u"MC014"_s, packing } };
            };
            writeRow(row);
        }
    } catch (const std::exception &e) {
        result = fail(1018, e);
    }
    return result;
}
