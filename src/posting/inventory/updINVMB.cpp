/*
 * Posts stock documents to the item row in INVMB, mainly its quantity MB064, amount MB065 and
 * MB089, and creates new item rows from requests. postLine picks the handler by transaction code:
 * kinds that differ only in columns and positions are table entries run by updateMember, the rest
 * have a method of their own. The usual path is openItem, which keeps the row's FLAG, then
 * nextFlag, then execUpdate, which writes only if FLAG is still the same. Query1, Sign, OldFlag,
 * NewFlag and FItemRead are shared between these steps, so their order matters. postArray is a
 * separate entry that turns a BOMMI request into an item.
 */
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;
using updaters::sourceNumber;
using updaters::sourceText;

namespace {

using Params = QList<std::pair<QString, QVariant>>;

} // namespace

// A stock document kind: its item column, sign on confirm, the other-values
// elements it reads and its statement. stale 0: no stale-row check; set: the
// statement sets MB064 to the engine's new quantity, else it adds to it.
struct TUpdateINVMB::Member {
    // Name of the source column that holds the item code, not the code itself.
    QString item;
    // 1 adds on confirm and -1 takes off; updateMember reverses it for any Action other than "A".
    int sign;
    // Position in FOtherVar of the quantity that MB064 must still hold. Because 0 switches the
    // check off, element 0 cannot serve here.
    int stale;
    // The select has to return every column updateMember reads: FLAG and MB064, and for a setting
    // statement also MB065, plus MB089 when packing is written. The literal must end in
    // "MODI_DATE=", because dated() appends the quoted date directly to it.
    QString select, literal;
    // Placeholder names as spelled in the literal. They are used only when set is true; the adding
    // form binds MB064 and MB065 by fixed names.
    QString quantityParam, amountParam;
    // Position in FOtherVar of the unsigned amount, which updateMember multiplies by Sign.
    int amountIndex;
    // Source columns that are summed into the MB089 change, such as TH039 plus TH040.
    QStringList packingColumns; // empty: packingIndex
    int packingIndex; // 0 with no columns: MB089 not written
    // Number handed to StaleRow and fail to tell the failing kinds apart in the report.
    int line;
    bool set = true;
    QString warehouse = {}; // a line without it is skipped
};

// Reads one element of the values supplied by the engine. A position past the end, or a value that
// is not a number, gives 0 rather than an error, so a wrong index shows up only as a zero.
double TUpdateINVMB::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

// Query1 on the item's row; OldFlag its FLAG (0 when there is none).
bool TUpdateINVMB::openItem(const QString &xSelect, const QString &xItem)
{
    Query1.close();
    Query1.setSQL(xSelect);
    TransSqlCommand(Query1);
    Query1.paramByName(u"MB001"_s).setAsString(xItem);
    Query1.open();
    Query1.first();
    // Arms the FLAG condition for the next execUpdate. When the item has no row it stays off, and
    // the update that follows may match nothing without raising an error.
    FItemRead = !Query1.isEmpty();
    OldFlag = FItemRead ? Query1.fieldByName(u"FLAG"_s).asInteger() : 0;
    return FItemRead;
}

// Completes a statement that stops right after "MODI_DATE=". The trailing space lets another
// fragment, such as ",MB102=:MB102", or the where clause follow.
QString TUpdateINVMB::dated(const QString &xLiteral) const
{
    return xLiteral + QuotedStr(dataModule().GetNowDate()) + u' ';
}

// Runs an update on one item. The caller passes everything before the where clause; this method
// adds the key and, if openItem found the row just before, the FLAG condition. The exchange clears
// FItemRead, so one read guards one write and a second update without a new read is not tied to an
// old FLAG.
void TUpdateINVMB::execUpdate(const QStringList &xLines, const QString &xItem, const Params &xParams)
{
    // The row as it was read: what the values were worked out from.
    const bool guarded = std::exchange(FItemRead, false);
    Query1.close();
    Query1.setSQL(
        (xLines + QStringList { u" where MB001=:MB001"_s + (guarded ? u" and FLAG=:OLDFLAG"_s : QString()) })
            .join(u"\r\n"_s));
    TransSqlCommand(Query1);
    for (const auto &[name, value] : xParams)
        Query1.paramByName(name).setValue(value);
    // Bound only if the statement names it, since updateINVI07 raises FLAG inside the SQL and has
    // no such placeholder.
    if (Query1.parameters().findParam(u"NEWFLAG"_s))
        Query1.paramByName(u"NEWFLAG"_s).setAsInteger(NewFlag);
    if (guarded)
        Query1.paramByName(u"OLDFLAG"_s).setAsInteger(OldFlag);
    Query1.paramByName(u"MB001"_s).setAsString(xItem);
    // With the guard on, no affected row means FLAG has moved since the read. For example, the row
    // was read with FLAG 7 and the update asks for FLAG=7, but another posting has already made it
    // 8, so nothing matches and the throw keeps values worked out from old figures from being
    // taken as posted. Without the guard, zero rows is accepted.
    if (Query1.execSQL() < 1 && guarded)
        throw StaleRowError(StaleRowText());
}

// Supplies the table name, so that a handler's catch block has to give only its own number.
bool TUpdateINVMB::fail(int xLine, const std::exception &xError)
{
    return FailLine(u"INVMB"_s, xLine, xError);
}

// Posts one source line. A transaction code that matches no entry and no branch returns true
// without touching INVMB, so a new document kind does nothing until it is added here.
bool TUpdateINVMB::postLine(plat::db::Query &xQrySource)
{
    const QString addSelect = u"select MB064,MB065,FLAG ,MB089 from $$INVMB where MB001=:MB001"_s;
    const QString addLiteral
        = u"update $$INVMB set MB064=MB064+:MB064,MB065=MB065+:MB065,MB089=MB089+:MB089,FLAG=:NEWFLAG,MODI_DATE="_s;
    // Built once, on the first call. Taking TXNCOPI08 as a sample: the item is in TH004, confirm
    // takes off, MB064 must equal element 3, it is set to element 1, MB065 moves by element 2 and
    // MB089 by TH039 plus TH040. The TXNMOCI entries share addSelect and addLiteral, have no
    // quantity check and send changes instead of new totals. Keep the initialisers in the order of
    // the fields in Member.
    static const QList<std::pair<QString, Member>> members {
        { u"TXNWSCI12"_s,
            { u"TB004"_s, -1, 3, u"select MB064,MB065,FLAG from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:MB064, MB065=:MB065, FLAG=:NEWFLAG,MODI_DATE="_s, u"MB064"_s,
                u"MB065"_s, 2, {}, 0, 985 } },
        { u"TXNINVI05"_s,
            { u"TB004"_s, 1, 2, u"select MB064,MB065,MB089,FLAG from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:TB007,MB065=:TB011, FLAG=:NEWFLAG,MB089=:MB089,MODI_DATE="_s,
                u"TB007"_s, u"TB011"_s, 3, { u"TB022"_s }, 0, 186 } },
        { u"TXNCOPI08"_s,
            { u"TH004"_s, -1, 3, u"select FLAG,MB065,MB089,MB064 from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:TH008, MB065=:TH013, FLAG=:NEWFLAG,MB089=:MB089 ,MODI_DATE="_s,
                u"TH008"_s, u"TH013"_s, 2, { u"TH039"_s, u"TH040"_s }, 0, 254 } },
        { u"TXNRMAI13"_s,
            { u"TD004"_s, -1, 3, u"select MB064,MB065,FLAG ,MB089 from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:TH008, MB065=:TH013, FLAG=:NEWFLAG,MB089=:MB089,MODI_DATE="_s,
                u"TH008"_s, u"TH013"_s, 2, { u"TD015"_s }, 0, 1439 } },
        { u"TXNCOPI09"_s,
            { u"TJ004"_s, 1, 3, u"select FLAG,MB065,MB064,MB089 from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:MB064, MB065=:MB065,MB089=:MB089,FLAG=:NEWFLAG ,MODI_DATE="_s,
                u"MB064"_s, u"MB065"_s, 2, { u"TJ035"_s }, 0, 186 } },
        { u"TXNPURI11"_s,
            { u"TJ004"_s, -1, 3, u"select FLAG,MB065,MB064 ,MB089 from $$INVMB where MB001=:MB001"_s,
                u"update $$INVMB set MB064=:MB064, MB065=:MB065, FLAG=:NEWFLAG,MB089=:MB089,MODI_DATE="_s,
                u"MB064"_s, u"MB065"_s, 2, { u"TJ024"_s }, 0, 389 } },
        { u"TXNMOCI03"_s,
            { u"TE004"_s, -1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, { u"TE021"_s }, 0, 645,
                false } },
        { u"TXNMOCI05"_s,
            { u"TG004"_s, 1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, {}, 3, 781, false } },
        { u"TXNMOCI04"_s,
            { u"TE004"_s, 1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, { u"TE021"_s }, 0, 712,
                false } },
        { u"TXNMOCI06"_s,
            { u"TI004"_s, 1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, {}, 3, 851, false,
                u"TI009"_s } },
        { u"TXNMOCI11"_s,
            { u"TI004"_s, 1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, {}, 3, 851, false,
                u"TI009"_s } },
        { u"TXNMOCI07"_s,
            { u"TL004"_s, -1, 0, addSelect, addLiteral, u"MB064"_s, u"MB065"_s, 2, {}, 3, 920, false,
                u"TL013"_s } },
    };
    // A handler that stops on a stale quantity returns between openItem and execUpdate and leaves
    // this set. Without the reset, updateINVI07, which does no read, would be guarded by the FLAG
    // of an earlier item.
    FItemRead = false;
    bool result = true;
    bool handled = false;
    if (IsTxn(u"TXNWSCI10"_s)) {
        handled = true;
        result = updateWSCI10(xQrySource);
    }
    // The first matching code wins, and handled then also shuts out the branches below the loop.
    for (const auto &[code, member] : members) {
        if (handled)
            break;
        if (IsTxn(code)) {
            handled = true;
            result = updateMember(xQrySource, member);
        }
    }
    if (!handled) {
        if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
            result = updatePURI09(xQrySource);
        else if (IsTxn(u"TXNBOMI05"_s))
            result = updateBOMI05(xQrySource);
        else if (IsTxn(u"TXNBOMI06"_s))
            result = updateBOMI06(xQrySource);
        else if (IsTxn(u"TXNINVI07"_s))
            result = updateINVI07(xQrySource);
    }
    return result;
}

// Carries out one table entry: skip tests first, then the sign, the read of the item row, the
// quantity check, and last a single guarded update. Nothing is written before all tests have
// passed.
bool TUpdateINVMB::updateMember(plat::db::Query &xQrySource, const Member &xMember)
{
    try {
        const QString item = sourceText(xQrySource, xMember.item);
        StartMsg(u"INVMB"_s, item);
        // A line whose MC004 is not "1" leaves the item alone and still counts as success, so the
        // rest of the document goes on.
        if (sourceText(xQrySource, u"MC004"_s) != u"1"_s)
            return true;
        // Trimmed first, so a column padded with blanks counts as empty too.
        if (!xMember.warehouse.isEmpty() && sourceText(xQrySource, xMember.warehouse).trimmed().isEmpty())
            return true;
        Sign = xMember.sign;
        // TXNINVI05 is the one kind in the table whose direction depends on the data: MQ010 "1"
        // keeps the entry's 1, anything else makes it -1. This must come before the reversal
        // below, so that un-confirming an outgoing line gives 1 again.
        if (SourceTxnCode.compare(u"TXNINVI05"_s, Qt::CaseInsensitive) == 0
            && sourceText(xQrySource, u"MQ010"_s) != u"1"_s)
            Sign = -1;
        if (Action != u"A"_s)
            Sign = -Sign;
        const bool exists = openItem(xMember.select, item);
        // For TXNCOPI09 a missing item ends here as success. Other kinds go on with zeros as the
        // old values, and their update then runs without the FLAG condition.
        if (!exists && SourceTxnCode.compare(u"TXNCOPI09"_s, Qt::CaseInsensitive) == 0) {
            Msg[0].clear();
            return true;
        }
        const double quantity = exists ? sourceNumber(Query1, u"MB064"_s) : 0;
        // The engine worked out the new quantity from the one it read. If MB064 now differs,
        // setting that result would wipe out the change made in between, so the line is refused.
        if (xMember.stale && CompareFloat(quantity, other(xMember.stale)) != 0)
            return StaleRow(u"INVMB"_s, xMember.line);
        NewFlag = nextFlag(OldFlag);
        // Unsigned at this point; Sign is applied once, where the parameters are built.
        double packing = xMember.packingIndex ? other(xMember.packingIndex) : 0;
        for (const QString &column : xMember.packingColumns)
            packing += sourceNumber(xQrySource, column);
        // TXNWSCI12 has neither source, and its statement has no :MB089 placeholder to bind, so
        // the parameter must be left out.
        const bool withPacking = xMember.packingIndex || !xMember.packingColumns.isEmpty();
        Params params;
        if (xMember.set) {
            const double amount = exists ? sourceNumber(Query1, u"MB065"_s) : 0;
            // The quantity is the engine's finished total and takes no Sign, while the amount is
            // worked out here from the row. With MB065 at 500, an amount of 120 and Sign -1, the
            // parameter becomes 380.
            params = { { xMember.quantityParam, other(1) },
                { xMember.amountParam, amount + Sign * other(xMember.amountIndex) } };
            if (withPacking)
                params.append(
                    { u"MB089"_s, (exists ? sourceNumber(Query1, u"MB089"_s) : 0) + Sign * packing });
        } else {
            // The statement itself adds these to the columns, so they carry the sign: 5 units on a
            // confirmed TXNMOCI03 are sent as -5. All three are bound every time because
            // addLiteral names all three.
            params = { { u"MB064"_s, Sign * other(1) }, { u"MB065"_s, Sign * other(xMember.amountIndex) },
                { u"MB089"_s, Sign * packing } };
        }
        execUpdate({ dated(xMember.literal) }, item, params);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(xMember.line, e);
    }
}

// Takes its figures from the source line instead of FOtherVar and never reads the item row. The
// database adds to whatever the row holds at that moment, so neither a quantity check nor the FLAG
// condition is needed for the totals.
bool TUpdateINVMB::updateINVI07(plat::db::Query &xQrySource)
{
    try {
        const QString item = sourceText(xQrySource, u"TK004"_s);
        StartMsg(u"INVMB"_s, item);
        // Besides MC004, the item's MB019 has to be "Y"; otherwise the line is passed over as
        // success.
        if (sourceText(xQrySource, u"MC004"_s) != u"1"_s || sourceText(xQrySource, u"MB019"_s) != u"Y"_s)
            return true;
        // Confirm adds and any other Action takes the same figures off again.
        Sign = Action == u"A"_s ? 1 : -1;
        // The statement adds and raises FLAG itself (999 becomes 0).
        execUpdate({ dated(u"update $$INVMB set MB064=(MB064+:MB064),MB065=(MB065+:MB065), "
                           "FLAG=((convert(int,FLAG) + 1)%1000),MB089=(MB089+:MB089),MODI_DATE="_s) },
            item,
            { { u"MB064"_s, Sign * sourceNumber(xQrySource, u"TK007"_s) },
                { u"MB065"_s, Sign * sourceNumber(xQrySource, u"TK016"_s) },
                { u"MB089"_s, Sign * sourceNumber(xQrySource, u"TK024"_s) } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1284, e);
    }
}

// Purchase receipts (PURTH with PURTG): the totals, and with the last-price
// flag the item's last purchase currency and prices.
bool TUpdateINVMB::updatePURI09(plat::db::Query &xQrySource)
{
    try {
        const QString item = sourceText(xQrySource, u"TH004"_s);
        StartMsg(u"INVMB"_s, item);
        // Done ahead of the MC004 test below, so TH031 is marked even on lines that do not change
        // stock. Confirm stores TG024, which is "Y" on this path, and un-confirm stores "N".
        if (Glb && Glb->IsRHMode && sourceText(xQrySource, u"TG024"_s) == u"Y"_s) {
            // Written back to the receipt line by its key, in the line's transaction.
            const QString previous = xQrySource.updateTable;
            // The source rows combine two tables, so the post has to be pointed at PURTH. The
            // setting belongs to the caller's query and is put back on both the normal and the
            // failing path.
            xQrySource.updateTable = u"PURTH"_s;
            try {
                SetField(&xQrySource.fieldByName(u"TH031"_s),
                    Action == u"A"_s ? sourceText(xQrySource, u"TG024"_s) : u"N"_s, true);
                xQrySource.post();
            } catch (...) {
                xQrySource.updateTable = previous;
                // A failed post can leave the query in edit state. Cancelling returns it to
                // browsing before the error goes on to the outer catch.
                if (xQrySource.state() != plat::db::DataSetState::Browse)
                    xQrySource.cancel();
                throw;
            }
            xQrySource.updateTable = previous;
        }
        if (sourceText(xQrySource, u"MC004"_s) != u"1"_s)
            return true;
        Sign = Action == u"A"_s ? 1 : -1;
        const bool exists
            = openItem(u"select FLAG,MB065,MB004,MB064 from $$INVMB where MB001=:MB001"_s, item);
        // Element 10 is the quantity the engine started from; a missing item compares as 0.
        if (CompareFloat(exists ? sourceNumber(Query1, u"MB064"_s) : 0, other(10)) != 0)
            return StaleRow(u"INVMB"_s, 576);
        // Amount and unit are copied out now because Query1 may be reopened on INVMD below, after
        // which the item's fields are gone.
        const double oldAmount = exists ? sourceNumber(Query1, u"MB065"_s) : 0;
        const QString stockUnit = exists ? sourceText(Query1, u"MB004"_s) : QString();
        const QString lineUnit = sourceText(xQrySource, u"TH056"_s);
        // Conversion figures for the line's unit. They stay 0 when INVMD has no row for it, which
        // later makes both prices 0.
        double md003 = 0, md004 = 0;
        if (lineUnit != stockUnit) {
            // Reusing Query1 here does not disturb the guard: OldFlag and FItemRead were set by
            // openItem and still describe the INVMB row when execUpdate runs.
            Query1.close();
            Query1.setSQL(u"select MD003,MD004 from $$INVMD where MD001=:MD001 AND MD002=:MD002 "_s);
            TransSqlCommand(Query1);
            Query1.paramByName(u"MD001"_s).setAsString(item);
            Query1.paramByName(u"MD002"_s).setAsString(lineUnit);
            Query1.open();
            if (!Query1.isEmpty()) {
                md003 = sourceNumber(Query1, u"MD003"_s);
                md004 = sourceNumber(Query1, u"MD004"_s);
            }
        }
        NewFlag = nextFlag(OldFlag);
        const QVariantList values = FOtherVar.toList();
        const bool lastPrice = values.value(3).toBool();
        // MB064 and MB065 are new totals, but MB089 is only the signed change, since both
        // statements below add it to the column. That is why the select does not fetch it.
        Params params { { u"MB064"_s, other(1) }, { u"MB065"_s, oldAmount + Sign * other(2) },
            { u"MB089"_s, Sign * other(8) } };
        if (!lastPrice) {
            execUpdate({ dated(u"update $$INVMB set MB064=:MB064, MB065=:MB065,MB089=MB089+:MB089 "
                               ",FLAG=:NEWFLAG,MODI_DATE="_s) },
                item, params);
        } else {
            // Reads a number of decimals from the engine's values; blank or unreadable text means
            // 0 decimals.
            auto decimals = [&values](int index) {
                bool ok = false;
                const int n = values.value(index).toString().trimmed().toInt(&ok);
                return ok ? n : 0;
            };
            const QString currency = sourceText(xQrySource, u"TG007"_s);
            const double price = sourceNumber(xQrySource, u"TH018"_s);
            // p stays in the currency of the receipt and ends up in MB049; q is the price after
            // the exchange rate and ends up in MB050.
            double p = price;
            double q = price;
            // Converted only when the receipt's currency differs from element 9. With a price of
            // 10.5, TG008 at 30 and two decimals, q becomes 315.
            if (currency != values.value(9).toString())
                q = RoundDec(decimals(5), sourceNumber(xQrySource, u"TG008"_s) * price);
            // Turns a price per line unit into one per stock unit. With MD003 at 1, MD004 at 12
            // and a price of 24, the result is 24 * 1 / 12 = 2.
            if (lineUnit != stockUnit) {
                // Covers both a stored zero and a unit without an INVMD row; dividing would give
                // infinity or NaN.
                if (md004 == 0) {
                    p = 0;
                    q = 0;
                } else {
                    p = p * md003 / md004;
                    q = q * md003 / md004;
                    // Very large figures can still overflow, and such a value must not reach the
                    // database as a price.
                    if (!std::isfinite(p) || !std::isfinite(q)) {
                        p = 0;
                        q = 0;
                    }
                }
            }
            // Rounded after the unit conversion, since the division can bring back more decimals.
            // Element 6 sets the decimals for p, element 5 those for q.
            p = RoundDec(decimals(6), p);
            q = RoundDec(decimals(5), q);
            params += Params { { u"MB048"_s, currency }, { u"MB049"_s, p }, { u"MB050"_s, q },
                { u"MB102"_s, sourceText(xQrySource, u"TG010"_s) == u"1"_s ? u"Y"_s : u"N"_s } };
            // MB102 stands in a second fragment because the date is appended right behind the
            // first one.
            execUpdate({ dated(u"update $$INVMB set MB048=:MB048,MB049=:MB049,MB050=:MB050,MB064=:MB064, "
                               "MB065=:MB065,MB089=MB089+:MB089, FLAG=:NEWFLAG,MODI_DATE="_s),
                           u",MB102=:MB102 "_s },
                item, params);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(576, e);
    }
}

// One half of an assembly or dismantling line: false when the item's MB064 is
// not the quantity the engine read (xStale 0: no check).
bool TUpdateINVMB::updateBOMHalf(
    const QString &xItem, int xStale, double xQuantity, double xAmount, bool xAmountOnly)
{
    // The caller must have set Sign for this half already. Each half reads its own item, so each
    // update is guarded by that item's FLAG.
    const bool exists = openItem(u"select MB064,MB065,FLAG from $$INVMB where MB001=:MB001"_s, xItem);
    if (xStale && CompareFloat(exists ? sourceNumber(Query1, u"MB064"_s) : 0, other(xStale)) != 0)
        return StaleRow(u"INVMB"_s, 1115);
    NewFlag = nextFlag(OldFlag);
    const double amount = (exists ? sourceNumber(Query1, u"MB065"_s) : 0) + Sign * xAmount;
    // The amount-only form leaves MB064 and MODI_DATE as they are, and xQuantity is ignored.
    if (xAmountOnly)
        execUpdate(
            { u"update $$INVMB set MB065=:MB065,FLAG=:NEWFLAG "_s }, xItem, { { u"MB065"_s, amount } });
    else
        execUpdate({ dated(u"update $$INVMB set MB064=:MB064,MB065=:MB065, FLAG=:NEWFLAG,MODI_DATE="_s) },
            xItem, { { u"MB064"_s, xQuantity }, { u"MB065"_s, amount } });
    return true;
}

// Assembly: the component (TE) goes out, the assembled item (TD) comes in.
bool TUpdateINVMB::updateBOMI05(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"INVMB"_s, sourceText(xQrySource, u"TE004"_s));
        const bool confirm = Action == u"A"_s;
        // The D_ columns decide about the component and the M_ columns about the assembled item,
        // each on its own, so a line may post both halves, one or neither.
        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s
            && sourceText(xQrySource, u"D_MC004"_s) == u"1"_s) {
            // Set again before each half, as the two run in opposite directions.
            Sign = confirm ? -1 : 1;
            if (!updateBOMHalf(sourceText(xQrySource, u"TE004"_s), 2, other(3), other(6), false))
                return false;
        }
        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s
            && sourceText(xQrySource, u"M_MC004"_s) == u"1"_s) {
            Sign = confirm ? 1 : -1;
            const QString item = sourceText(xQrySource, u"TD004"_s);
            // Element 1 tells whether this line also brings in the finished quantity. If so, MB064
            // is checked against element 4 and set to element 5, and TD008 joins the amount: with
            // TD008 at 12 and element 6 at 30 the amount moves by 42. Otherwise only the 30 is
            // posted and the quantity is not checked.
            const bool ok = FOtherVar.toList().value(1).toBool()
                ? updateBOMHalf(item, 4, other(5), sourceNumber(xQrySource, u"TD008"_s) + other(6), false)
                : updateBOMHalf(item, 0, 0, other(6), true);
            if (!ok)
                return false;
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1115, e);
    }
}

// Dismantling: the component (TG) comes in, the source item (TF) goes out.
bool TUpdateINVMB::updateBOMI06(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"INVMB"_s, sourceText(xQrySource, u"TG004"_s));
        const bool confirm = Action == u"A"_s;
        if (sourceText(xQrySource, u"D_MB019"_s) == u"Y"_s
            && sourceText(xQrySource, u"D_MC004"_s) == u"1"_s) {
            Sign = confirm ? 1 : -1;
            // Elements 2, 3 and 6 are the expected quantity, the new quantity and the amount, as
            // in updateBOMI05.
            if (!updateBOMHalf(sourceText(xQrySource, u"TG004"_s), 2, other(3), other(6), false))
                return false;
        }
        // Unlike assembly there is no amount-only form: unless element 1 is true, the source item
        // is left out altogether.
        if (sourceText(xQrySource, u"M_MB019"_s) == u"Y"_s && sourceText(xQrySource, u"M_MC004"_s) == u"1"_s
            && FOtherVar.toList().value(1).toBool()) {
            Sign = confirm ? -1 : 1;
            // The source item has an amount of its own in element 7, separate from the component's
            // element 6.
            if (!updateBOMHalf(sourceText(xQrySource, u"TF004"_s), 4, other(5), other(7), false))
                return false;
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1233, e);
    }
}

// Item change: the after values on confirm, the before values on un-confirm.
bool TUpdateINVMB::updateWSCI10(plat::db::Query &xQrySource)
{
    try {
        const QString item = sourceText(xQrySource, u"MJ001"_s);
        StartMsg(u"INVMB"_s, item);
        // An item that no longer exists has nothing to change, which counts as success.
        if (!openItem(u"select MB001,FLAG from $$INVMB where MB001=:MB001"_s, item)) {
            Msg[0].clear();
            return true;
        }
        NewFlag = nextFlag(OldFlag);
        // column, after value, before value
        static const QList<std::tuple<QString, QString, QString>> numbers {
            { u"MB047"_s, u"MJ004"_s, u"MJ003"_s }, { u"MB051"_s, u"MJ006"_s, u"MJ005"_s },
            { u"MB053"_s, u"MJ008"_s, u"MJ007"_s }, { u"MB054"_s, u"MJ010"_s, u"MJ009"_s },
            { u"MB055"_s, u"MJ012"_s, u"MJ011"_s }, { u"MB056"_s, u"MJ014"_s, u"MJ013"_s },
            { u"MB069"_s, u"MJ016"_s, u"MJ015"_s }, { u"MB070"_s, u"MJ018"_s, u"MJ017"_s }
        };
        // Kept apart from the numbers because these are read and bound as text.
        static const QList<std::tuple<QString, QString, QString>> texts {
            { u"MB052"_s, u"MJ021"_s, u"MJ020"_s }, { u"MB097"_s, u"MJ037"_s, u"MJ036"_s },
            { u"MB098"_s, u"MJ039"_s, u"MJ038"_s }, { u"MB101"_s, u"MJ023"_s, u"MJ022"_s },
            { u"MB103"_s, u"MJ025"_s, u"MJ024"_s }, { u"MB104"_s, u"MJ027"_s, u"MJ026"_s },
            { u"MB105"_s, u"MJ029"_s, u"MJ028"_s }, { u"MB106"_s, u"MJ031"_s, u"MJ030"_s },
            { u"MB107"_s, u"MJ033"_s, u"MJ032"_s }, { u"MB108"_s, u"MJ035"_s, u"MJ034"_s }
        };
        const bool confirm = Action == u"A"_s;
        Params params;
        // Each parameter is named after its column, so a column added to either list also needs
        // its placeholder in the statement below. MB047, for example, takes MJ004 on confirm and
        // MJ003 on un-confirm.
        for (const auto &[column, after, before] : numbers)
            params.append({ column, sourceNumber(xQrySource, confirm ? after : before) });
        for (const auto &[column, after, before] : texts)
            params.append({ column, sourceText(xQrySource, confirm ? after : before) });
        // The values replace the columns outright, with no Sign involved; the FLAG condition keeps
        // the write from landing on a row changed since the read.
        execUpdate(
            { dated(u" update $$INVMB set "
                    "MB047=:MB047,MB051=:MB051,MB053=:MB053,MB054=:MB054,MB055=:MB055,MB056=:MB056,MB069=:"
                    "MB069,MB070=:MB070,MB052=:MB052,FLAG=:NEWFLAG,MODI_DATE="_s),
                u" ,MB097=:MB097,MB098=:MB098,MB101=:MB101,MB103=:MB103,MB104=:MB104,MB105=:MB105,MB106=:"
                "MB106,MB107=:MB107,MB108=:MB108 "_s },
            item, params);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1371, e);
    }
}

// Entry for documents passed as a list of values. Unlike postLine, a transaction code it does not
// know gives false.
bool TUpdateINVMB::postArray(const QVariantList &source)
{
    FItemRead = false;
    bool result = false;
    if (SourceTxnCode.compare(u"TXNBOMI13"_s, Qt::CaseInsensitive) == 0)
        result = updateBOMI13(source);
    return result;
}

// Item creation from a request row of BOMMI, then the item into the request's
// BOMMN and BOMMM rows.
bool TUpdateINVMB::updateBOMI13(const QVariantList &xSource)
{
    // Elements of xSource: 1 is the request key, 2 the new item code, 3 and 4 its MB030 and MB031,
    // 5 the kind, 6 and 7 the MN001 and MN002 of a BOMMN row.
    const QString key = xSource.value(1).toString();
    // Built here with all three entries, since Msg[0] is cleared by index on success.
    Msg = QStringList { QString(), u"INVMB"_s, key };
    // Runs a complete statement, where clause included. Unlike execUpdate it ignores the number of
    // affected rows, so an update that finds no waiting rows is not an error.
    auto run = [this](const QStringList &lines, const Params &params) {
        Query1.close();
        Query1.setSQL(lines.join(u"\r\n"_s));
        TransSqlCommand(Query1);
        for (const auto &[name, value] : params)
            Query1.paramByName(name).setValue(value);
        Query1.execSQL();
    };
    try {
        Query1.close();
        Query1.setSQL(u"select * from $$BOMMI \r\n where MI001=:MI001 "_s);
        TransSqlCommand(Query1);
        Query1.paramByName(u"MI001"_s).setAsString(key);
        Query1.open();
        if (Query1.isEmpty())
            return false;
        // The request is copied out before the next statement, because every later step reuses
        // Query1 and loses this row.
        QMap<QString, QString> request;
        for (const QString &column : { u"MI002"_s, u"MI003"_s, u"MI004"_s, u"MI005"_s, u"MI007"_s, u"MI008"_s,
                 u"MI011"_s, u"MI009"_s, u"MI012"_s, u"MI006"_s })
            request[column] = sourceText(Query1, column);
        const double mi010 = sourceNumber(Query1, u"MI010"_s);
        // Here NewFlag belongs to the BOMMI row, not to an item; the new INVMB row starts with
        // FLAG 1 from the insert.
        NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
        const QString item = xSource.value(2).toString();
        const QVariant mb030 = xSource.value(3);
        const QVariant mb031 = xSource.value(4);
        const bool kindM = xSource.value(5).toString() == u"M"_s;
        // A filled MI006 means the request already has its item, so nothing is created and only
        // the BOMMN and BOMMM rows are linked to that code.
        const QString assigned = request[u"MI006"_s];
        const QString bommnUpdate = u"update $$BOMMN set MN005=:MN005,MN006=:MN006,MN007=:MN007,MN008='2' "_s;
        if (!assigned.trimmed().isEmpty()) {
            if (!kindM) {
                // The row named by elements 6 and 7 gets the code only; its MN008 is not changed.
                run({ u"update $$BOMMN set MN005=:MN005 "_s, u" where MN001=:MN001 and MN002=:MN002 "_s },
                    { { u"MN005"_s, assigned }, { u"MN001"_s, xSource.value(6) },
                        { u"MN002"_s, xSource.value(7) } });
                // Then the other rows waiting for the same request. Moving MN008 from '1' to '2'
                // takes them out of the condition, so a repeated run does not touch them again.
                run({ u"update $$BOMMN set MN005=:MN005,MN008='2' "_s,
                        u" where MN001<>:MN001 AND MN004=:MN004 AND MN008='1' "_s },
                    { { u"MN005"_s, assigned }, { u"MN001"_s, xSource.value(6) }, { u"MN004"_s, key } });
                run({ u"update $$BOMMM set MM002=:MM002,MM005='2' "_s,
                        u" where MM001=:MM001 AND MM005='1' "_s },
                    { { u"MM002"_s, assigned }, { u"MM001"_s, key } });
            } else {
                // For kind M the linked rows also carry MB030 and MB031, which come from the
                // existing item and not from xSource.
                Query1.close();
                Query1.setSQL(u"select MB030,MB031 from $$INVMB WHERE MB001=:MB001 "_s);
                TransSqlCommand(Query1);
                Query1.paramByName(u"MB001"_s).setAsString(assigned);
                Query1.open();
                const QVariant itemMB030 = Query1.fieldByName(u"MB030"_s).value();
                const QVariant itemMB031 = Query1.fieldByName(u"MB031"_s).value();
                run({ u"update $$BOMMM set MM002=:MM002,MM003=:MM003,MM004=:MM004,MM005='2' "_s,
                        u" where MM001=:MM001  "_s },
                    { { u"MM002"_s, assigned }, { u"MM003"_s, itemMB030 }, { u"MM004"_s, itemMB031 },
                        { u"MM001"_s, key } });
                run({ bommnUpdate, u" where MN004=:MN004 and MN008='1' "_s },
                    { { u"MN005"_s, assigned }, { u"MN006"_s, itemMB030 }, { u"MN007"_s, itemMB031 },
                        { u"MN004"_s, key } });
            }
            Msg[0].clear();
            return true;
        }
        Query1.close();
        Query1.setSQL(u"select * from $$INVMB WHERE MB001=:MB001 "_s);
        TransSqlCommand(Query1);
        Query1.paramByName(u"MB001"_s).setAsString(item);
        Query1.open();
        // The code is already taken. Stopping here keeps the existing item as it is and leaves the
        // request without an assigned code.
        if (!Query1.isEmpty())
            return false;
        // Columns and values are paired by position across all these fragments, so a column added
        // to the first part needs its value at the same place in the second. Only the named
        // placeholders vary; the other columns start from the fixed values written here.
        static const QStringList insert {
            u"INSERT INTO $$INVMB (MB001 ,MB002 ,MB003 ,MB004 ,MB005 ,MB006,MB007,MB008 ,MB009 ,MB010 , "_s,
            u" MB011 ,MB012 ,MB013,MB014,MB015,MB016,MB017,MB018,MB019,MB020,MB021,MB022,MB023,MB024,MB025,"_s,
            u" MB026 ,MB027 ,MB028,MB029,MB030,MB031,MB032,MB033,MB034,MB035,MB036,MB037,MB038,MB039,MB040,"_s,
            u" MB041 ,MB042 ,MB043,MB044,MB045,MB046,MB047,MB048,MB049,MB050,MB051,MB052,MB053,MB054,MB055,"_s,
            u" MB056 ,MB057 ,MB058,MB059,MB060,MB061,MB062,MB063,MB064,MB065,MB066,MB067,MB068,MB069,MB070,"_s,
            u" MB071 ,MB072 ,MB073,MB074,MB075,MB076,MB077,MB078,MB079,MB080,MB081,MB082,MB083,MB084,MB085,"_s,
            u" MB086 ,MB087 ,MB088,MB089,MB090,MB091,MB092,MB093,MB094,MB095,MB096, "_s,
            u" MB097 ,MB098 ,MB099,MB100,MB101,MB102,MB103,MB104,MB105,MB106,MB107,MB108, "_s, u" MB109, "_s,
            u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
            u" VALUES (:MB001 ,:MB002 ,:MB003 ,:MB004 ,:MB005 ,'','','' ,'' ,:MB010 , "_s,
            u" :MB011 ,'' ,'',0,'','','','','Y',:MB020,'','N',0,0,:MB025,"_s,
            u" '99' ,'',:MB028,'',:MB030,:MB031,'','N','R','2',0,0,0,0,0,"_s,
            u" 0,'1','2','N',0,:MB046,0,'',0,0,0,'N',0,0,0,"_s, u" 0,0,0,0,0,0,0,0,0,0,'N','','',0,0,"_s,
            u" 0,'',0,0,0,0,'',0,0,'','',0,'N',0,'N',"_s, u" 0,'N',0,0,'','N','N',0,0,0,0, "_s,
            u" 0,'N',0,'N','N','N','N','N','N','N','N','N', "_s, u" 'N', "_s,
            u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s
        };
        run(insert,
            { { u"MB001"_s, item }, { u"MB002"_s, request[u"MI002"_s] }, { u"MB003"_s, request[u"MI003"_s] },
                { u"MB004"_s, request[u"MI004"_s] }, { u"MB005"_s, request[u"MI005"_s] },
                { u"MB010"_s, request[u"MI007"_s] }, { u"MB011"_s, request[u"MI008"_s] },
                { u"MB020"_s, request[u"MI011"_s] }, { u"MB025"_s, request[u"MI009"_s] },
                { u"MB028"_s, request[u"MI012"_s] }, { u"MB030"_s, mb030 }, { u"MB031"_s, mb031 },
                { u"MB046"_s, mi010 }, { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR },
                { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } });
        // Stores the code in the request, so that a later run finds MI006 filled and takes the
        // linking path above instead of inserting again.
        run({ u"update $$BOMMI set MI006=:MI006,"_s, u" MODI_DATE=:MODI_DATE,FLAG=:FLAG "_s,
                u" where MI001=:MI001  "_s },
            { { u"MI006"_s, item }, { u"MODI_DATE"_s, FCREATE_DATE }, { u"FLAG"_s, NewFlag },
                { u"MI001"_s, key } });
        // For other kinds, rows whose MN001 equals element 6 are left out; for kind M every BOMMN
        // row still waiting on this request is filled, while BOMMM changes only in MM005.
        if (!kindM) {
            run({ bommnUpdate, u" where MN001<>:MN001 AND MN004=:MN004 AND MN008='1' "_s },
                { { u"MN005"_s, item }, { u"MN006"_s, mb030 }, { u"MN007"_s, mb031 },
                    { u"MN001"_s, xSource.value(6) }, { u"MN004"_s, key } });
            run({ u"update $$BOMMM set MM002=:MM002,MM003=:MM003,MM004=:MM004,MM005='2' "_s,
                    u" where MM001=:MM001 AND MM005='1' "_s },
                { { u"MM002"_s, item }, { u"MM003"_s, mb030 }, { u"MM004"_s, mb031 }, { u"MM001"_s, key } });
        } else {
            run({ u"update $$BOMMM set MM005='2' "_s, u" where MM001=:MM001  "_s }, { { u"MM001"_s, key } });
            run({ bommnUpdate, u" where MN004=:MN004 and MN008='1' "_s },
                { { u"MN005"_s, item }, { u"MN006"_s, mb030 }, { u"MN007"_s, mb031 }, { u"MN004"_s, key } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return fail(1711, e);
    }
}
