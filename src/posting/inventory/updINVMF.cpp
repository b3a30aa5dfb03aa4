/*
 * Keeps the INVMF rows of lines with a batch in step with confirming (Action "A") and
 * un-confirming ("B"). A query line enters through postLine, which picks a column set by
 * transaction code and has updateTransfer write two rows; a ready list of values enters through
 * postArray and gives one row. Both look the line up first, insert through insertRow when nothing
 * is there and delete on "B". Msg starts as "skip" and is cleared only at the end, so a line
 * without a batch returns true but still reads "skip".
 */
#include "platform/Errors.h"
#include "platform/db/Types.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;
using updaters::prepare;
using updaters::sourceText;

namespace {
// updateFromArray indexes this with 1 to 14, the same numbers as the source elements, so the list
// needs 15 entries and position 0 goes unused.
const QStringList kLotColumns = updaters::numberedColumns(u"MF"_s, 14);
} // namespace

// The source columns of one transfer-like document.
struct TUpdateINVMF::Transfer {
    // The callers fill this by position. Nine QString members in a row are interchangeable to the
    // compiler: swapping out and in here would still build and would reverse every transfer.
    QString item, batch, type, number, line, out, in, text, packing;
    int alertLine;
    bool keyWithWarehouse; // the key text ends with the issuing warehouse
};

bool TUpdateINVMF::fail(int xLine, const std::exception &xError)
{
    return FailLine(u"INVMF"_s, xLine, xError);
}

// A transaction code other than these three writes nothing and still counts as success.
bool TUpdateINVMF::postLine(plat::db::Query &xQrySource)
{
    bool result = true;
    if (IsTxn(u"TXNINVI08"_s))
        result = updateINVI08(xQrySource);
    else if (IsTxn(u"TXNINVI11"_s))
        result = updateINVI11(xQrySource);
    else if (IsTxn(u"TXNINVI12"_s))
        result = updateINVI12(xQrySource);
    return result;
}

bool TUpdateINVMF::postArray(const QVariantList &xSource)
{
    return updateFromArray(xSource);
}

bool TUpdateINVMF::updateINVI08(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TB004"_s, u"TB014"_s, u"TB001"_s, u"TB002"_s, u"TB003"_s, u"TB012"_s, u"TB013"_s, u"TB017"_s,
            u"TB022"_s, 222, true });
}

bool TUpdateINVMF::updateINVI11(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TG004"_s, u"TG017"_s, u"TG001"_s, u"TG002"_s, u"TG003"_s, u"TG007"_s, u"TG008"_s, u"TG019"_s,
            u"TG028"_s, 384, false });
}

bool TUpdateINVMF::updateINVI12(plat::db::Query &xQrySource)
{
    return updateTransfer(xQrySource,
        { u"TI004"_s, u"TI017"_s, u"TI001"_s, u"TI002"_s, u"TI003"_s, u"TI007"_s, u"TI008"_s, u"TI021"_s,
            u"TI023"_s, 545, false });
}

// The insert of a new row; a database error (the row is there after all)
// rewrites the row of the line found by xWhere instead.
void TUpdateINVMF::insertRow(const QVariantMap &xRow, const QStringList &xWhere, bool xArraySpacing)
{
    try {
        // The two spellings differ only in blanks; columns and parameters are the same.
        prepare(*this,
            { u"INSERT INTO $$INVMF (MF001 ,MF002 ,MF003 ,MF004 ,MF005 ,MF006,MF007,MF008 ,MF009 ,MF010 , "_s,
                xArraySpacing
                    ? u" MF011 ,MF012 ,MF013,MF014 ,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s
                    : u" MF011 ,MF012 ,MF013 ,MF014,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u"VALUES (:MF001 ,:MF002 ,:MF003 ,:MF004 ,:MF005 ,:MF006,:MF007,:MF008 ,:MF009 ,:MF010 , "_s,
                xArraySpacing
                    ? u" :MF011 ,:MF012 ,:MF013,:MF014 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
                    : u" :MF011 ,:MF012 ,:MF013  ,:MF014,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            xRow);
        Query1.execSQL();
    } catch (const plat::db::DbError &) {
        // The FLAG comes from the caller's own lookup and counts from 0 when that finds no row.
        // The UPDATE below goes by MF001 to MF007 and leaves COMPANY, CREATOR, USR_GROUP and
        // CREATE_DATE alone.
        prepare(*this, QStringList { u"select FLAG from $$INVMF"_s } + xWhere, xRow);
        Query1.open();
        Query1.first();
        NewFlag = nextFlag(Query1.isEmpty() ? 0 : Query1.fieldByName(u"FLAG"_s).asInteger());
        prepare(*this,
            { u"UPDATE $$INVMF SET MF008=:MF008,MF009=:MF009,MF010=:MF010, "_s,
                u" MF011=:MF011,MF012=:MF012,MF013=:MF013,MF014=:MF014,FLAG=:FLAG  "_s,
                u" WHERE MF001=:MF001 AND MF002=:MF002 AND MF003=:MF003 AND MF004=:MF004 AND MF005=:MF005 "
                u"AND "
                u"MF006=:MF006 AND MF007=:MF007 "_s },
            xRow);
        Query1.execSQL();
    }
}

// Two rows: out of the issuing warehouse (-1), into the receiving one (1).
bool TUpdateINVMF::updateTransfer(plat::db::Query &xQrySource, const Transfer &xTransfer)
{
    // MF007 is not part of the lookup: the sign in MF008 tells the two rows of a line apart.
    static const QStringList where { u" where MF004=:MF004 and MF005=:MF005"_s,
        u"  and MF006=:MF006 and MF008=:MF008 "_s };
    try {
        // Holds what both passes share; MF007 and MF008 are set per pass. MF010 is the same in
        // both, so the direction lies in MF008 alone: a 5 in FOtherVar[1] gives MF010 5 with MF008
        // -1, then MF010 5 with MF008 1. A missing element gives 0.
        QVariantMap row {
            { u"MF001"_s, sourceText(xQrySource, xTransfer.item) },
            { u"MF002"_s, sourceText(xQrySource, xTransfer.batch) },
            { u"MF003"_s, FConfirmDate },
            { u"MF004"_s, sourceText(xQrySource, xTransfer.type) },
            { u"MF005"_s, sourceText(xQrySource, xTransfer.number) },
            { u"MF006"_s, sourceText(xQrySource, xTransfer.line) },
            { u"MF009"_s, sourceText(xQrySource, u"MQ008"_s) },
            { u"MF010"_s, FOtherVar.toList().value(1).toDouble() },
            { u"MF011"_s, QString() },
            { u"MF012"_s, QString() },
            { u"MF013"_s, sourceText(xQrySource, xTransfer.text) },
            { u"MF014"_s, xQrySource.fieldByName(xTransfer.packing).asFloat() },
            { u"COMPANY"_s, FCOMPANY },
            { u"CREATOR"_s, FCREATOR },
            { u"USR_GROUP"_s, FUSR_GROUP },
            { u"CREATE_DATE"_s, FCREATE_DATE },
        };
        const QString out = sourceText(xQrySource, xTransfer.out);
        QString keys = QStringList { row[u"MF001"_s].toString(), row[u"MF002"_s].toString(), FConfirmDate,
            row[u"MF004"_s].toString(), row[u"MF005"_s].toString(), row[u"MF006"_s].toString() }
                           .join(u' ');
        if (xTransfer.keyWithWarehouse)
            keys += u' ' + out;
        Msg = QStringList { u"skip"_s, u"INVMF"_s, keys };
        if (row[u"MF002"_s].toString().isEmpty())
            return true;
        const std::pair<int, QString> passes[] = { { -1, out }, { 1, sourceText(xQrySource, xTransfer.in) } };
        for (const auto &[sign, warehouse] : passes) {
            row[u"MF007"_s] = warehouse;
            row[u"MF008"_s] = sign;
            prepare(*this, QStringList { u"select * from $$INVMF"_s } + where, row);
            Query1.open();
            Query1.first();
            // On "A" a row already present is left as it is. The result must be tested before
            // insertRow, which reuses Query1.
            if (Query1.isEmpty() && Action == u"A"_s)
                insertRow(row, where, false);
            else if (Action == u"B"_s) {
                prepare(*this, QStringList { u"DELETE $$INVMF"_s } + where, row);
                Query1.execSQL();
            }
        }
        // Reached only when both passes went through. No transaction is opened here: if the second
        // pass throws, the first row's statement has already run, and the caller learns of it only
        // by the false.
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(xTransfer.alertLine, e);
    }
}

bool TUpdateINVMF::updateFromArray(const QVariantList &xSource)
{
    // Without MF008, unlike in updateTransfer: one row of the line, of either sign, is enough to
    // block the insert.
    static const QStringList where { u" where MF004=:MF004 and MF005=:MF005 and MF006=:MF006 "_s };
    QStringList keys;
    // Element n belongs to column MF00n. value() gives an invalid QVariant past the end, so a list
    // too short to hold element 2 is skipped instead of read out of range.
    for (int n = 1; n <= 6; ++n)
        keys << xSource.value(n).toString();
    Msg = QStringList { u"skip"_s, u"INVMF"_s, keys.join(u' ') };
    if (xSource.value(2).toString().isEmpty())
        return true;
    try {
        QVariantMap row { { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR },
            { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } };
        for (int n = 1; n <= 14; ++n)
            row[kLotColumns[n]] = xSource.value(n);
        prepare(*this, QStringList { u"select * from $$INVMF"_s } + where, row);
        Query1.open();
        Query1.first();
        if (Query1.isEmpty() && Action == u"A"_s)
            insertRow(row, where, true);
        else if (Action == u"B"_s) {
            // Every row of the line goes, whatever its sign.
            prepare(*this, QStringList { u"DELETE FROM $$INVMF"_s } + where, row);
            Query1.execSQL();
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(675, e);
    }
}
