/*
 * Inserts, rewrites or deletes the INVLA ledger rows of a posted line, as Action asks. A query
 * line is routed by transaction code: the three transfer documents share updateTransfer, which
 * writes two rows, while assembly and dismantling write a line row and a document row. A value
 * array becomes one row in updateFromArray. Transfers and arrays go through writeRow; the BOM
 * routines use openRow, rewriteBOM and deleteBOM. They all share Query1, so a stored row must be
 * read, and NewFlag set from its FLAG, before the next prepare replaces the statement. Msg[0]
 * holds a status during a routine and is cleared on success.
 */
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/db/Types.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;
using updaters::prepare;
using updaters::sourceNumber;
using updaters::sourceText;

namespace {

// The list starts at number 0, so the index equals the column number: kLedgerColumns[17] is
// "LA017".
const QStringList kLedgerColumns = updaters::numberedColumns(u"LA"_s, 21);

// A whole number, 0 for any other text.
int whole(const QVariant &value)
{
    // toInt accepts a plain integer in range, so " 2 " gives 2 while "2.5", an empty text or a
    // missing element gives 0.
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Status put in Msg[0] when an insert, update or delete changed no row.
const QString kNoRow = u"I+100021"_s;

// The parameter names must equal the keys of Row, since prepare binds by name. FLAG is the literal
// 1 here, so a new row does not depend on NewFlag.
const QStringList kInsert {
    u"INSERT INTO $$INVLA (LA001 ,LA004 ,LA005 ,LA006,LA007,LA008 ,LA009 ,LA010 , "_s,
    u" LA011 ,LA012 ,LA013 ,LA014 ,LA015 ,LA016 ,LA017,LA018,LA019,LA020,LA021, "_s,
    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"VALUES (:LA001 ,:LA004 ,:LA005 ,:LA006,:LA007,:LA008 ,:LA009 ,:LA010 , "_s,
    u" :LA011 ,:LA012 ,:LA013 ,:LA014 ,:LA015 ,:LA016 ,:LA017,:LA018,:LA019,:LA020,:LA021,"_s,
    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s,
};

// The assembly and dismantling rows carry no packing quantity.
const QStringList kInsertBOM {
    u"INSERT INTO $$INVLA (LA001 ,LA004 ,LA005 ,LA006,LA007,LA008 ,LA009 ,LA010 , "_s,
    u" LA011 ,LA012 ,LA013 ,LA014 ,LA015 ,LA016 ,LA017,LA018,LA019,LA020, "_s,
    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
    u"VALUES (:LA001 ,:LA004 ,:LA005 ,:LA006,:LA007,:LA008 ,:LA009 ,:LA010 , "_s,
    u" :LA011 ,:LA012 ,:LA013 ,:LA014 ,:LA015 ,:LA016 ,:LA017,:LA018,:LA019,:LA020,"_s,
    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s,
};

} // namespace

// One ledger row: column (or audit) name to value.
struct TUpdateINVLA::Row : QVariantMap {
    using QVariantMap::QVariantMap;
};

// The source columns of one transfer-like document.
struct TUpdateINVLA::Transfer {
    // These hold column names of the detail query, not values. The struct is filled by position,
    // so the order matters: out and in are the two warehouse columns, text feeds LA010, batch
    // LA016 and packing LA021.
    QString item, type, number, line, out, in, text, batch, packing;
    int alertLine;
};

// An index past the end of the list, or a value that is no number, reads as 0, so a short list
// gives zero costs and does not fail.
double TUpdateINVLA::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

// Msg must already have its first element, so the routines fill Msg before their first write. The
// false result lets a caller leave with "return noRow()".
bool TUpdateINVLA::noRow()
{
    Msg[0] = kNoRow;
    return false;
}

// Whether the row exists and the action decide together: no row and "A" inserts, a row and
// anything but "B" rewrites, a row and "B" deletes. No row with another action writes nothing and
// still counts as success, so un-confirming a line without a ledger row passes.
bool TUpdateINVLA::writeRow(const QStringList &xSelect, const QStringList &xRaced,
    const QStringList &xRewrite, const QString &xDelete, const Row &xRow)
{
    // xSelect must find the one row meant, because its condition also limits the delete below.
    prepare(*this, xSelect, xRow);
    Query1.open();
    Query1.first();
    if (Query1.isEmpty() && Action == u"A"_s) {
        try {
            prepare(*this, kInsert, xRow);
            if (Query1.execSQL() < 1)
                return noRow();
        } catch (const plat::db::DbError &) {
            // Another writer created the row meanwhile: rewrite it.
            prepare(*this, xSelect, xRow);
            // The failed insert left its own statement in Query1, so the row is selected again to
            // get the FLAG the other writer stored.
            Query1.open();
            Query1.first();
            // If there is still no row, the insert failed for another reason. The flag then starts
            // from 0, the update changes nothing and the routine ends in noRow.
            NewFlag = nextFlag(Query1.isEmpty() ? 0 : Query1.fieldByName(u"FLAG"_s).asInteger());
            prepare(*this, xRaced, xRow);
            if (Query1.execSQL() < 1)
                return noRow();
        }
    } else if (!Query1.isEmpty() && Action != u"B"_s) {
        // FLAG has to be read before prepare closes Query1, and NewFlag has to be set before it
        // because prepare binds :FLAG from it.
        OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
        NewFlag = nextFlag(OldFlag);
        prepare(*this, xRewrite, xRow);
        if (Query1.execSQL() < 1)
            return noRow();
    } else if (!Query1.isEmpty()) {
        // Dropping the first line of the select leaves its where clause, which is put behind
        // xDelete. The first line of xSelect must therefore hold nothing of the condition.
        prepare(*this, QStringList { xDelete } + xSelect.mid(1), xRow);
        if (Query1.execSQL() < 1)
            return noRow();
    }
    return true;
}

bool TUpdateINVLA::fail(int xLine, const std::exception &xError)
{
    return FailLine(u"INVLA"_s, xLine, xError);
}

// A transaction code that is not listed writes no ledger row and returns true.
bool TUpdateINVLA::postLine(plat::db::Query &xQrySource)
{
    bool result = true;
    if (IsTxn(u"TXNINVI08"_s))
        result = updateINVI08(xQrySource);
    else if (IsTxn(u"TXNINVI11"_s))
        result = updateINVI11(xQrySource);
    else if (IsTxn(u"TXNINVI12"_s))
        result = updateINVI12(xQrySource);
    else if (IsTxn(u"TXNBOMI05"_s))
        result = updateBOMI05(xQrySource);
    else if (IsTxn(u"TXNBOMI06"_s))
        result = updateBOMI06(xQrySource);
    return result;
}

// The transaction code plays no part here: the array already holds the finished column values.
bool TUpdateINVLA::postArray(const QVariantList &xSource)
{
    return updateFromArray(xSource);
}

// The fifth and sixth names are the issuing and the receiving warehouse: TB012 gets the -1 row and
// TB013 the 1 row. Swapping them would reverse the movement.
bool TUpdateINVLA::updateINVI08(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TB004"_s, u"TB001"_s, u"TB002"_s, u"TB003"_s, u"TB012"_s, u"TB013"_s, u"TB017"_s, u"TB014"_s,
            u"TB022"_s, 340 });
}

// TG007 is the issuing warehouse and TG008 the receiving one.
bool TUpdateINVLA::updateINVI11(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TG004"_s, u"TG001"_s, u"TG002"_s, u"TG003"_s, u"TG007"_s, u"TG008"_s, u"TG019"_s, u"TG017"_s,
            u"TG028"_s, 609 });
}

// TI007 is the issuing warehouse and TI008 the receiving one.
bool TUpdateINVLA::updateINVI12(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TI004"_s, u"TI001"_s, u"TI002"_s, u"TI003"_s, u"TI007"_s, u"TI008"_s, u"TI021"_s, u"TI017"_s,
            u"TI023"_s, 880 });
}

// Two rows: out of the issuing warehouse (-1), into the receiving one (1).
bool TUpdateINVLA::updateTransfer(plat::db::Query &xQrySource, const Transfer &xTransfer)
{
    // Both rows of a line share LA006 to LA008, so LA005 has to be part of the key. Without it the
    // second pass would find the row of the first and rewrite it.
    static const QStringList select { u"select * from $$INVLA"_s, u" where LA005=:LA005 and LA006=:LA006"_s,
        u"   and LA007=:LA007 and LA008=:LA008"_s };
    // The key columns stand only in the condition. The same text serves for an ordinary rewrite
    // and for the one after a failed insert.
    static const QStringList rewrite {
        u"UPDATE $$INVLA SET LA001=:LA001,LA004=:LA004,LA009=:LA009,LA010=:LA010, "_s,
        u" LA011=:LA011,LA012=:LA012,LA013=:LA013,LA014=:LA014,LA015=:LA015,LA016=:LA016,FLAG=:FLAG,  "_s,
        u" LA017=:LA017,LA018=:LA018,LA019=:LA019,LA020=:LA020,LA021=:LA021  "_s,
        u" WHERE LA005=:LA005 AND "_s,
        u"    LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008"_s,
    };
    try {
        const QString item = sourceText(xQrySource, xTransfer.item);
        // Values common to both rows. LA005, LA009 and the cost columns are missing here and are
        // filled in by each pass.
        Row row {
            { u"LA001"_s, item },
            { u"LA004"_s, FConfirmDate },
            { u"LA006"_s, sourceText(xQrySource, xTransfer.type) },
            { u"LA007"_s, sourceText(xQrySource, xTransfer.number) },
            { u"LA008"_s, sourceText(xQrySource, xTransfer.line) },
            { u"LA010"_s, sourceText(xQrySource, xTransfer.text) },
            { u"LA011"_s, other(1) },
            { u"LA014"_s, sourceText(xQrySource, u"MQ008"_s) },
            { u"LA015"_s, sourceText(xQrySource, u"MQ011"_s) },
            { u"LA016"_s, sourceText(xQrySource, xTransfer.batch) },
            { u"LA021"_s, sourceNumber(xQrySource, xTransfer.packing) },
            { u"COMPANY"_s, FCOMPANY },
            { u"CREATOR"_s, FCREATOR },
            { u"USR_GROUP"_s, FUSR_GROUP },
            { u"CREATE_DATE"_s, FCREATE_DATE },
        };
        // "skip" stays in Msg[0] until a statement changes no row or both rows are done; the third
        // element names the line being posted.
        Msg = QStringList { u"skip"_s, u"INVLA"_s,
            u"%1 %2 %3 %4 %5"_s.arg(item, FConfirmDate, row[u"LA006"_s].toString(),
                row[u"LA007"_s].toString(), row[u"LA008"_s].toString()) };
        // Order: unit cost, amount, then the four cost components for LA017 to LA020.
        double costs[] = { other(2), other(3), other(4), other(5), other(6), other(7) };
        const struct {
            int sign;
            QString warehouse, kind;
        } passes[] = {
            { -1, sourceText(xQrySource, xTransfer.out), sourceText(xQrySource, u"MC004_1"_s) },
            { 1, sourceText(xQrySource, xTransfer.in), sourceText(xQrySource, u"MC004_2"_s) },
        };
        // The issuing pass must come first, because cleared costs carry over. With unit cost 5 and
        // amount 50, kind "2" on the issuing side writes 0 and 0 in both rows; kind "2" only on
        // the receiving side leaves 5 and 50 in the issuing row and writes 0 in the receiving one.
        for (const auto &pass : passes) {
            // A warehouse without cost clears the costs for the rest of the line.
            if (pass.kind == u"2"_s)
                std::fill(std::begin(costs), std::end(costs), 0.0);
            // The direction is carried by LA005 alone: LA011 holds the same quantity, with the
            // same sign, in both rows.
            row[u"LA005"_s] = pass.sign;
            row[u"LA009"_s] = pass.warehouse;
            row[u"LA012"_s] = costs[0];
            row[u"LA013"_s] = costs[1];
            for (int k = 0; k < 4; ++k)
                row[kLedgerColumns[17 + k]] = costs[2 + k];
            // When the issuing row fails, the receiving one is not attempted, and Msg[0] keeps the
            // code set by noRow.
            if (!writeRow(select, rewrite, rewrite, u"DELETE $$INVLA"_s, row))
                return false;
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(xTransfer.alertLine, e);
    }
}

// The element index is the column number: element 11 goes to LA011. Elements 2 and 3, the item's
// name and spec, are not stored.
bool TUpdateINVLA::updateFromArray(const QVariantList &xSource)
{
    // LA005 belongs to the key here too, so an in row and an out row of the same document line can
    // exist side by side.
    static const QStringList select { u"select * from $$INVLA"_s,
        u" where LA006=:LA006 and LA007=:LA007 and LA008=:LA008"_s, u" and LA005=:LA005 "_s };
    // value() gives an empty variant past the end, so a short array does not read out of range.
    auto element = [&xSource](int index) { return xSource.value(index); };
    Msg = QStringList { u"skip"_s, u"INVLA"_s,
        u"%1 %2 %3 %4 %5 %6"_s.arg(element(1).toString(), element(4).toString(), element(5).toString(),
            element(6).toString(), element(7).toString(), element(8).toString()) };
    try {
        Row row { { u"LA001"_s, element(1) }, { u"LA004"_s, element(4) }, { u"COMPANY"_s, FCOMPANY },
            { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } };
        // LA005 to LA008 set in this loop are also the key that the select and the updates bind.
        for (int n = 5; n <= 21; ++n)
            row[kLedgerColumns[n]] = element(n);
        // Sets the same columns as rewrite below, so a column added to one has to be added to the
        // other and to kInsert.
        static const QStringList raced {
            u"UPDATE $$INVLA SET LA001=:LA001,LA004=:LA004,LA009=:LA009,LA010=:LA010, "_s,
            u" LA011=:LA011,LA012=:LA012,LA013=:LA013,LA014=:LA014,LA015=:LA015,LA016=:LA016,FLAG=:FLAG,  "_s,
            u" LA017=:LA017,LA018=:LA018,LA019=:LA019,LA020=:LA020,LA021=:LA021 "_s,
            u" WHERE LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008"_s, u" and LA005=:LA005 "_s
        };
        static const QStringList rewrite { u"UPDATE $$INVLA SET LA001=:LA001,LA004=:LA004, "_s,
            u"  LA009=:LA009 ,LA010=:LA010 ,LA011=:LA011 ,LA012=:LA012 , "_s,
            u"  LA013=:LA013 ,LA014=:LA014 ,LA015=:LA015 ,LA016=:LA016 ,FLAG=:FLAG, "_s,
            u" LA017=:LA017,LA018=:LA018,LA019=:LA019,LA020=:LA020,LA021=:LA021 "_s,
            u"where LA006=:LA006 and LA007=:LA007 and LA008=:LA008"_s, u" and LA005=:LA005 "_s };
        if (!writeRow(select, raced, rewrite, u"DELETE FROM $$INVLA"_s, row))
            return false;
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1093, e);
    }
}

// ----- assembly (BOMI05) and dismantling (BOMI06)

namespace {

// LA005 is not in the key: an assembly or dismantling line has a single ledger row for LA006 to
// LA008, whatever its direction.
const QStringList kSelectBOM { u"select * from $$INVLA"_s, u" where LA006=:LA006 "_s,
    u"   and LA007=:LA007 and LA008=:LA008"_s };

} // namespace

// Leaves Query1 on the row found, so a caller can read its FLAG and stored costs until the next
// prepare. Both texts select the same row; xReread changes only the spacing.
bool TUpdateINVLA::openRow(const Row &xRow, bool xReread)
{
    prepare(*this,
        xReread ? QStringList { u"select * from $$INVLA"_s, u" where LA006=:LA006"_s,
            u"   and LA007=:LA007 and LA008=:LA008"_s }
                : kSelectBOM,
        xRow);
    Query1.open();
    Query1.first();
    return !Query1.isEmpty();
}

// The caller must have set NewFlag. LA005 is among the values set, since the key does not fix the
// direction, and LA021 keeps what it holds. The result is the number of rows changed, which
// callers test against 1.
qint64 TUpdateINVLA::rewriteBOM(const Row &xRow, bool xAfterInsert)
{
    prepare(*this,
        { xAfterInsert
                ? u"UPDATE $$INVLA SET LA001=:LA001,LA004=:LA004,LA005=:LA005,LA009=:LA009,LA010=:LA010, "_s
                : u"UPDATE $$INVLA SET LA001=:LA001,LA004=:LA004 ,LA005=:LA005,LA009=:LA009,LA010=:LA010, "_s,
            u" LA011=:LA011,LA012=:LA012,LA013=:LA013,LA014=:LA014,LA015=:LA015,LA016=:LA016,FLAG=:FLAG,  "_s,
            u" LA017=:LA017,LA018=:LA018,LA019=:LA019,LA020=:LA020 "_s,
            u" WHERE LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008"_s },
        xRow);
    return Query1.execSQL();
}

// Deletes by LA006 to LA008 only, so xRow needs no more than these three values.
qint64 TUpdateINVLA::deleteBOM(const Row &xRow)
{
    prepare(*this,
        { u"DELETE $$INVLA"_s, u" where LA006=:LA006"_s, u"   and LA007=:LA007 and LA008=:LA008"_s }, xRow);
    return Query1.execSQL();
}

// Unlike writeRow, an existing row is rewritten for "A" only; an action other than "A" or "B"
// leaves it as it is.
bool TUpdateINVLA::writeBOMLine(const Row &xRow)
{
    const bool found = openRow(xRow, false);
    if (!found && Action == u"A"_s) {
        try {
            prepare(*this, kInsertBOM, xRow);
            if (Query1.execSQL() < 1)
                return noRow();
        } catch (const plat::db::DbError &) {
            // Another writer created the row meanwhile: rewrite it.
            openRow(xRow, true);
            // openRow has just selected the row again. With no row the flag starts from 0 and the
            // rewrite below ends in noRow.
            NewFlag = nextFlag(Query1.isEmpty() ? 0 : Query1.fieldByName(u"FLAG"_s).asInteger());
            if (rewriteBOM(xRow, true) < 1)
                return noRow();
        }
    } else if (found && Action == u"A"_s) {
        OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
        NewFlag = nextFlag(OldFlag);
        if (rewriteBOM(xRow, false) < 1)
            return noRow();
    } else if (found && Action == u"B"_s) {
        if (deleteBOM(xRow) < 1)
            return noRow();
    }
    return true;
}

// Writes the line's row out of stock (-1) and the document's row "0000" into stock (1), each only
// when its own MB019 column is "Y". Outside the standard case the document's row gathers the cost
// of its lines: the first line inserts it and each later one adds to it.
bool TUpdateINVLA::updateBOMI05(plat::db::Query &xQrySource)
{
    try {
        Row line {
            { u"LA006"_s, sourceText(xQrySource, u"TE001"_s) },
            { u"LA007"_s, sourceText(xQrySource, u"TE002"_s) },
            { u"LA008"_s, sourceText(xQrySource, u"TE003"_s) },
        };
        Msg = QStringList { u"skip"_s, u"INVLA"_s,
            u"%1 %2 %3"_s.arg(
                line[u"LA006"_s].toString(), line[u"LA007"_s].toString(), line[u"LA008"_s].toString()) };
        const Row audit { { u"LA004"_s, FConfirmDate }, { u"LA010"_s, QString() }, { u"COMPANY"_s, FCOMPANY },
            { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } };
        const QVariantList values = FOtherVar.toList();
        // Rounding argument for the unit cost; the next one is for the cost components. Text that
        // is no whole number gives 0.
        const int d5 = whole(values.value(5));
        const int d17 = whole(values.value(17));
        // The quantity by which the document's amount is divided to give its unit cost.
        const double n = other(6);
        // With "1" the document's cost comes from the rates in elements 13 to 16, not from the sum
        // of its lines.
        const bool standard = values.value(7).toString() == u"1"_s;
        double c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = other(9 + k);

        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s) {
            // Merges the shared values into the row; the keys LA006 to LA008 set above stay.
            line.insert(audit);
            line.insert(u"LA001"_s, sourceText(xQrySource, u"TE004"_s));
            line.insert(u"LA005"_s, -1);
            line.insert(u"LA009"_s, sourceText(xQrySource, u"TE007"_s));
            line.insert(u"LA011"_s, other(1));
            line.insert(u"LA012"_s, other(3));
            line.insert(u"LA013"_s, other(2));
            line.insert(u"LA014"_s, u"3"_s);
            line.insert(u"LA015"_s, u"N"_s);
            line.insert(u"LA016"_s, sourceText(xQrySource, u"TE013"_s));
            // The number is padded to three digits, so k = 0 to 3 gives LA017 to LA020.
            for (int k = 0; k < 4; ++k)
                line.insert(u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')), c[k]);
            if (!writeBOMLine(line))
                return false;
        }

        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s) {
            // "0000" in LA008 marks the document's own row, apart from the rows of its lines.
            Row master { { u"LA006"_s, sourceText(xQrySource, u"TE001"_s) },
                { u"LA007"_s, sourceText(xQrySource, u"TE002"_s) }, { u"LA008"_s, u"0000"_s } };
            const bool found = openRow(master, false);
            master.insert(audit);
            // The row was looked up with TE001 and TE002, but the insert, rewrite and delete below
            // use TD001 and TD002. Both pairs must name the same document, or the write misses the
            // row that was found.
            master.insert(u"LA006"_s, sourceText(xQrySource, u"TD001"_s));
            master.insert(u"LA007"_s, sourceText(xQrySource, u"TD002"_s));
            master.insert(u"LA001"_s, sourceText(xQrySource, u"TD004"_s));
            master.insert(u"LA005"_s, 1);
            master.insert(u"LA009"_s, sourceText(xQrySource, u"TD010"_s));
            master.insert(u"LA014"_s, u"1"_s);
            master.insert(u"LA015"_s, u"Y"_s);
            master.insert(u"LA016"_s, sourceText(xQrySource, u"TD017"_s));
            // The master's components, amount and unit cost.
            double m[4] = { c[0], c[1], c[2], c[3] };
            double amount = 0, unitCost = 0;
            // Works out m, amount and unitCost for the document's row. Example without standard
            // cost: line components 30, 0, 0, 0 on stored 100, 20, 0, 0 give 130, 20, 0, 0, amount
            // 150 and, for n = 10, unit cost 15.
            auto costs = [&](bool addTD008, const double *stored) {
                // Standard cost replaces m and ignores the stored values, so a further line gives
                // the same total. Rates 2, 1, 0, 0 with n = 10 give 20, 10, 0, 0, amount 30 and
                // unit cost 3.
                if (standard) {
                    for (int k = 0; k < 4; ++k)
                        m[k] = RoundDec(d17, n * other(13 + k));
                    amount = m[0] + m[1] + m[2] + m[3];
                    unitCost = n == 0 ? 0 : RoundDec(d5, amount / n);
                    return;
                }
                // TD008 belongs to the document, not to a line. It is added to the second
                // component only when the row is inserted, so it counts once however many lines
                // follow.
                if (addTD008)
                    m[1] += sourceNumber(xQrySource, u"TD008"_s);
                if (stored)
                    for (int k = 0; k < 4; ++k)
                        m[k] += stored[k];
                amount = m[0] + m[1] + m[2] + m[3];
                // A zero quantity gives unit cost 0 and avoids the division.
                unitCost = CompareFloat(n, 0) != 0 ? RoundDec(d5, amount / n) : RoundDec(d5, 0);
            };
            if (!found && Action == u"A"_s) {
                // For warehouse kind "2" costs is not called, so amount and unitCost keep their
                // initial 0 along with the components.
                if (sourceText(xQrySource, u"M_MC004"_s) == u"2"_s)
                    std::fill(std::begin(m), std::end(m), 0.0);
                else
                    costs(true, nullptr);
                master.insert(u"LA011"_s, other(4));
                master.insert(u"LA012"_s, unitCost);
                master.insert(u"LA013"_s, amount);
                for (int k = 0; k < 4; ++k)
                    master.insert(u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')), m[k]);
                prepare(*this, kInsertBOM, master);
                if (Query1.execSQL() < 1)
                    return noRow();
            } else if (found && Action == u"A"_s) {
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                double stored[4];
                // The stored components must be read now: rewriteBOM prepares a new statement on
                // Query1, and the row is gone after that.
                for (int k = 0; k < 4; ++k)
                    stored[k] = sourceNumber(Query1, u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')));
                // The quantity is that of the whole document, so it is taken over unchanged;
                // further lines add cost, not quantity.
                master.insert(u"LA011"_s, sourceNumber(Query1, u"LA011"_s));
                // Outside the standard case each call adds the line's components to the stored
                // ones, so posting the same line twice would count its cost twice.
                costs(false, stored);
                master.insert(u"LA012"_s, unitCost);
                master.insert(u"LA013"_s, amount);
                for (int k = 0; k < 4; ++k)
                    master.insert(u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')), m[k]);
                if (rewriteBOM(master, false) < 1)
                    return noRow();
            } else if (found && Action == u"B"_s) {
                // The first line un-confirmed removes the whole row and nothing is subtracted. The
                // lines after it find no row and pass without writing.
                if (deleteBOM(master) < 1)
                    return noRow();
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1576, e);
    }
}

// The reverse of updateBOMI05: the line's row goes into stock (1) and the document's row "0000"
// out of it (-1). Every cost comes ready from the engine's values, so nothing is summed or rounded
// here.
bool TUpdateINVLA::updateBOMI06(plat::db::Query &xQrySource)
{
    try {
        Row line {
            { u"LA006"_s, sourceText(xQrySource, u"TG001"_s) },
            { u"LA007"_s, sourceText(xQrySource, u"TG002"_s) },
            { u"LA008"_s, sourceText(xQrySource, u"TG003"_s) },
        };
        Msg = QStringList { u"skip"_s, u"INVLA"_s,
            u"%1 %2 %3"_s.arg(
                line[u"LA006"_s].toString(), line[u"LA007"_s].toString(), line[u"LA008"_s].toString()) };
        const Row audit { { u"LA004"_s, FConfirmDate }, { u"LA010"_s, QString() }, { u"COMPANY"_s, FCOMPANY },
            { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } };

        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s) {
            line.insert(audit);
            line.insert(u"LA001"_s, sourceText(xQrySource, u"TG004"_s));
            line.insert(u"LA005"_s, 1);
            line.insert(u"LA009"_s, sourceText(xQrySource, u"TG007"_s));
            line.insert(u"LA011"_s, other(1));
            line.insert(u"LA012"_s, other(3));
            line.insert(u"LA013"_s, other(2));
            line.insert(u"LA014"_s, u"1"_s);
            line.insert(u"LA015"_s, u"N"_s);
            line.insert(u"LA016"_s, sourceText(xQrySource, u"TG011"_s));
            // The line's cost components are elements 8 to 11; those of the document's row are 13
            // to 16.
            for (int k = 0; k < 4; ++k)
                line.insert(u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')), other(8 + k));
            // False here also keeps the document's row from being written.
            if (!writeBOMLine(line))
                return false;
        }

        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s) {
            Row master { { u"LA006"_s, sourceText(xQrySource, u"TF001"_s) },
                { u"LA007"_s, sourceText(xQrySource, u"TF002"_s) }, { u"LA008"_s, u"0000"_s } };
            // With "A" and a row already there, neither branch below applies: the first line
            // writes the document's row and later lines leave it unchanged.
            const bool found = openRow(master, false);
            if (!found && Action == u"A"_s) {
                master.insert(audit);
                master.insert(u"LA001"_s, sourceText(xQrySource, u"TF004"_s));
                master.insert(u"LA005"_s, -1);
                master.insert(u"LA009"_s, sourceText(xQrySource, u"TF008"_s));
                master.insert(u"LA011"_s, other(6));
                master.insert(u"LA012"_s, other(5));
                master.insert(u"LA013"_s, other(4));
                master.insert(u"LA014"_s, u"3"_s);
                master.insert(u"LA015"_s, u"N"_s);
                master.insert(u"LA016"_s, sourceText(xQrySource, u"TF015"_s));
                for (int k = 0; k < 4; ++k)
                    master.insert(u"LA%1"_s.arg(17 + k, 3, 10, QChar(u'0')), other(13 + k));
                prepare(*this, kInsertBOM, master);
                if (Query1.execSQL() < 1)
                    return noRow();
            } else if (found && Action == u"B"_s) {
                // master holds just the three key values at this point, which is all deleteBOM
                // binds.
                if (deleteBOM(master) < 1)
                    return noRow();
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1916, e);
    }
}
