/*
 * Posts single document lines onto bills and, where a line asks for it, writes or voids a bill of
 * its own. Action decides the direction: "A" confirms, and anything else takes the same effect
 * back. A bill line goes through postBillLine, which handles the follow-up bill first and the
 * offset second; a receipt or payment line goes through postSettlingLine. Query1 holds the rows
 * being read while Query2 runs the writes, so a loop over Query1 survives the updates made inside
 * it. beginBill has to come first in a call, because FWrittenBillNo is shared state that outlives
 * the call.
 */
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/finance/BillCreation.h"
#include "posting/finance/FinanceSupport.h"
#include "posting/finance/FinanceUpdaters.h"

using namespace Qt::StringLiterals;

QString IncDocNo(const QString &xDocNo)
{
    if (plat::trim(xDocNo).isEmpty())
        return xDocNo;
    qsizetype start = xDocNo.size();
    // Scans back from the end, so digits before the last non-digit stay untouched: A1-009 splits
    // into "A1-" and "009". Comparing with '0' to '9' keeps out the other Unicode digits that
    // QChar::isDigit would accept.
    while (start > 0 && xDocNo.at(start - 1) >= u'0' && xDocNo.at(start - 1) <= u'9')
        --start;
    const QString digits = xDocNo.mid(start);
    qint64 value = 0;
    // Without trailing digits the unnumbered document counts as the first, so the value 1 makes
    // the next one 2.
    if (digits.isEmpty() || !plat::tryStrToInt64(digits, value))
        value = 1;
    // The old digit count is passed as the pad width, which keeps leading zeros: "0099" gives
    // width 4 and value 100, hence "0100".
    return xDocNo.left(start) + ZeroPad(int(digits.size()), value + 1);
}

TBillUpdateUnit::TBillUpdateUnit(
    const QString &xTxnCode, plat::db::Connection &xConnection, BillTables xTables, TdmBase *xDataModule)
    : TBaseUpdateUnit(xTxnCode, xConnection, xDataModule), FTables(std::move(xTables))
{
}

void TBillUpdateUnit::beginBill(
    plat::db::Query &xQrySource, const QString &xAction, const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // Without this, WrittenBillNo() would still report the previous call's bill when the present
    // line writes none.
    FWrittenBillNo.clear();
}

// Runs the follow-up before the offset, so a follow-up bill that fails leaves the offset unbooked.
// The try block also covers exceptions that writeFollowUpBill lets through, such as those from the
// statements writeBill runs after its header.
bool TBillUpdateUnit::postBillLine(
    plat::db::Query &xQrySource, bool xFollowUp, const OffsetColumns *xOffset, int xLine)
{
    StartMsg(FTables.header, finance::keyOf(xQrySource, { u"TB001", u"TB002", u"TB003" }));
    try {
        if (xFollowUp) {
            if (Action == u"A"_s) {
                // Returns with Msg as the failing step left it; Msg[0] is cleared only once the
                // whole line has succeeded.
                if (!writeFollowUpBill(xQrySource))
                    return false;
            } else {
                voidFollowUps(xQrySource);
            }
        }
        if (xOffset)
            bookOffset(xQrySource, *xOffset);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(FTables.header, xLine, e);
    }
}

bool TBillUpdateUnit::drawNumber(
    const QString &xType, bool xMaxSeq, const QString &xAlertTable, int xLine, QString &xNumber)
{
    // The list follows the values() order of BillLine and SettlementLine: date, database, date
    // text. QList::value gives an empty QVariant for an index that is absent, so a short list
    // yields empty strings here rather than an out-of-range access.
    const QVariantList other = FOtherVar.toList();
    const QString date = other.value(2).toString(), database = other.value(1).toString();
    const QVariantList keys { xType };
    try {
        // A number that cannot be drawn writes no bill.
        if (!DataModule
            || !(xMaxSeq
                    ? DataModule->QueryMaxSeq(
                        FTables.header, u"TA001,TA002"_s, keys, date, QString(), database, xNumber)
                    : DataModule->GetAutoNo(FTables.header, u"TA001,TA002"_s, keys, date, database, xNumber))
            || plat::trim(xNumber).isEmpty()) {
            Msg[0] = FTables.header + u' ' + xType + u": no document number"_s;
            AlertLine(xAlertTable, xLine, Msg[0]);
            return false;
        }
    } catch (const std::exception &e) {
        return FailLine(xAlertTable, xLine, e);
    }
    return true;
}

bool TBillUpdateUnit::writeBill(plat::db::Query &xQrySource, const QString &xType,
    const QStringList &xInsertHeader, lineUpdaters::Values xHeader, const QStringList &xInsertLine,
    const lineUpdaters::Values &xLineValues, int xLine)
{
    xHeader << lineUpdaters::auditValues(*this);
    // A number taken meanwhile: the next one, 99 attempts in all.
    try {
        // Keeps the number the header was really inserted under, which may differ from the TA002
        // passed in. The line and the remark below must use this one, or they would point at
        // another bill.
        FWrittenBillNo = billCreation::insertHeader(*this, Query2, xInsertHeader, xHeader);
    } catch (const std::exception &e) {
        return FailLine(FTables.header, xLine, e);
    }
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    // TB005 to TB007 carry the key of the source line. That is the link voidFollowUps searches by
    // on un-confirm, so changing what is stored here would leave follow-up bills that can no
    // longer be found.
    lineUpdaters::Values line { { u"TB001"_s, xType }, { u"TB002"_s, FWrittenBillNo },
        { u"TB005"_s, text(u"TB001"_s) }, { u"TB006"_s, text(u"TB002"_s) }, { u"TB007"_s, text(u"TB003"_s) },
        { u"TB008"_s, FConfirmDate }, { u"TB009"_s, lineUpdaters::number(xQrySource, u"TB009"_s) },
        { u"TB011"_s, text(u"TB011"_s) }, { u"TB013"_s, text(u"TB013"_s) } };
    line << xLineValues << lineUpdaters::auditValues(*this);
    lineUpdaters::exec(*this, Query2, xInsertLine, line);
    // Adds the new bill to the source line's remark: remark "deposit", type "61" and number "0007"
    // give "deposit 61-0007". The follow-up line inserted above took the remark as it was before
    // this addition.
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$"_s + FTables.lines + u" SET TB011=:TB011 "_s,
            u" WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
        { { u"TB011"_s, QString(text(u"TB011"_s) + u' ' + xType + u'-' + FWrittenBillNo) },
            { u"TB001"_s, text(u"TB001"_s) }, { u"TB002"_s, text(u"TB002"_s) },
            { u"TB003"_s, text(u"TB003"_s) } });
    return true;
}

// Finds the follow-ups through the source key that writeBill stored in their lines. Only lines
// with TB012 'Y' are picked, so a bill already void is not voided again and its FLAG does not move
// twice.
void TBillUpdateUnit::voidFollowUps(plat::db::Query &xQrySource)
{
    lineUpdaters::open(*this, Query1,
        { u"SELECT * FROM $$"_s + FTables.lines
            + u" WHERE TB005=:TB005 AND TB006=:TB006 AND TB007=:TB007 AND TB012='Y' "_s },
        { { u"TB005"_s, lineUpdaters::text(xQrySource, u"TB001"_s) },
            { u"TB006"_s, lineUpdaters::text(xQrySource, u"TB002"_s) },
            { u"TB007"_s, lineUpdaters::text(xQrySource, u"TB003"_s) } });
    for (Query1.first(); !Query1.eof(); Query1.next()) {
        const QVariant type = Query1.fieldByName(u"TB001"_s).value();
        const QVariant code = Query1.fieldByName(u"TB002"_s).value();
        // FLAG runs from 1 to 999 and then starts over: 998 becomes 999, and 999 % 999 + 1 becomes
        // 1. It never returns to 0 this way.
        lineUpdaters::exec(*this, Query2,
            { u"update $$"_s + FTables.header + u" set FLAG=(convert(int,FLAG))%999+1,"_s + FTables.status
                + u"='V',"_s + FTables.user + u"=:"_s + FTables.user
                + u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
            { { FTables.user, FCREATOR }, { u"TA001"_s, type }, { u"TA002"_s, code } });
        // The condition leaves out TB003, so every line of the follow-up bill becomes void, not
        // just the one that matched.
        lineUpdaters::exec(*this, Query2,
            { u"update $$"_s + FTables.lines
                + u" set FLAG=(convert(int,FLAG))%999+1,TB012='V' WHERE TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } });
    }
}

void TBillUpdateUnit::bookOffset(plat::db::Query &xQrySource, const OffsetColumns &xColumns)
{
    if (!lineUpdaters::open(*this, Query1,
            { u"SELECT * FROM $$"_s + FTables.header + u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
            { { u"TA001"_s, lineUpdaters::text(xQrySource, u"TB005"_s) },
                { u"TA002"_s, lineUpdaters::text(xQrySource, u"TB006"_s) } }))
        return;
    // Confirming the offset raises what the bill drawn on has settled.
    const double s = Action == u"A"_s ? -1 : 1;
    auto bill = [this](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
    auto line = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const double settled = bill(xColumns.settled) + s * line(xColumns.lineSettled);
    const double offset = bill(xColumns.offset) + s * line(xColumns.lineOffset);
    const double running
        = bill(xColumns.running) + s * (line(xColumns.lineRunning1) + line(xColumns.lineRunning2));
    // The settled and offset amounts count together against the two total columns. For a total of
    // 100, a sum of 60 leaves the flag "N", while 100 or more gives "Y"; the flag is worked out
    // afresh in both directions.
    const bool open = CompareFloat(settled + offset, bill(xColumns.total1) + bill(xColumns.total2)) < 0;
    // The parameter bears the column's own name, so the value list below must use the same
    // xColumns names as the SET clause.
    auto set = [](const QString &xColumn) -> QString { return xColumn + u"=:"_s + xColumn; };
    lineUpdaters::exec(*this, Query2,
        { u"UPDATE $$"_s + FTables.header + u" SET FLAG=(convert(int,FLAG))%999+1,"_s + set(xColumns.settled)
            + u',' + set(xColumns.flag) + u',' + set(xColumns.offset) + u',' + set(xColumns.running)
            + u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
        { { xColumns.settled, settled }, { xColumns.flag, open ? u"N"_s : u"Y"_s },
            { xColumns.offset, offset }, { xColumns.running, running },
            { u"TA001"_s, Query1.fieldByName(u"TA001"_s).value() },
            { u"TA002"_s, Query1.fieldByName(u"TA002"_s).value() } });
}

// Reads the bill named by TD006 and TD007 once, then branches on the kind. For kinds "3" and "4" a
// missing bill is no error: nothing is written and the line succeeds.
bool TBillUpdateUnit::postSettlingLine(plat::db::Query &xQrySource, const SettlingColumns &xColumns)
{
    StartMsg(
        FTables.header + u':' + FTables.lines, finance::keyOf(xQrySource, { u"TD001", u"TD002", u"TD003" }));
    auto text = [&xQrySource](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto number = [&xQrySource](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString kind = text(u"TD005"_s);
    if (kind != u"3"_s && kind != u"4"_s && kind != u"5"_s)
        return true;
    const bool confirm = Action == u"A"_s;
    // The sign is the reverse of the one in bookOffset: here a confirm adds the line's amounts and
    // an un-confirm subtracts them.
    const int s = confirm ? 1 : -1;
    const QString type = text(u"TD006"_s), code = text(u"TD007"_s);
    try {
        const bool exists = lineUpdaters::open(*this, Query1,
            { u"select * from $$"_s + FTables.header + u' ', u" WHERE TA001=:TA001 AND TA002=:TA002"_s },
            { { u"TA001"_s, type }, { u"TA002"_s, code } });
        if (kind != u"5"_s) {
            if (exists) {
                auto bill = [this](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
                // Kind "3" ignores TD004. For kind "4" with kind4Sign -1, TD004 -1 and a confirm,
                // the factor is -1 * 1 * -1 = 1, so a TD014 of 250 raises the settled amount by
                // 250; un-confirming gives -1 and lowers it again.
                const double factor = kind == u"3"_s ? s : xColumns.kind4Sign * s * number(u"TD004"_s);
                const double settled
                    = bill(xColumns.settled) + lineUpdaters::columnAmount(factor * number(u"TD014"_s));
                const double running
                    = bill(xColumns.running) + lineUpdaters::columnAmount(factor * number(u"TD015"_s));
                const double total = bill(xColumns.total1) + bill(xColumns.total2);
                const int reached = CompareFloat(settled, total);
                QString flag = lineUpdaters::text(Query1, xColumns.flag);
                // A confirm sets "Y" only on an exact match and otherwise keeps the stored flag.
                // An un-confirm reopens the bill once it falls short of its total, and for a kind
                // "4" line on a total of zero or less, short means above: with a total of -80,
                // going from -80 back to -30 gives "N".
                if (confirm) {
                    if (reached == 0)
                        flag = u"Y"_s;
                } else if ((kind == u"3"_s || total > 0) ? reached < 0 : reached > 0) {
                    flag = u"N"_s;
                }
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                lineUpdaters::exec(*this, Query2,
                    { u"Update $$"_s + FTables.header + u" set FLAG=:FLAG,"_s + xColumns.flag + u"=:"_s
                            + xColumns.flag + u',' + xColumns.settled + u"=:"_s + xColumns.settled + u','
                            + xColumns.running + u"=:"_s + xColumns.running + u' ',
                        u" WHERE TA001=:TA001 AND TA002=:TA002"_s },
                    { { u"FLAG"_s, NewFlag }, { xColumns.flag, flag }, { xColumns.settled, settled },
                        { xColumns.running, running }, { u"TA001"_s, type }, { u"TA002"_s, code } });
            }
        } else if (confirm) {
            // A number given for a bill not yet written is kept; otherwise one is drawn.
            QString billNo;
            // An un-confirm voids the bill but leaves TD007 in place. Confirming again then finds
            // that bill existing, and a new number is drawn instead of reusing the void one.
            if (!exists && !plat::trim(code).isEmpty())
                billNo = code;
            else if (!drawNumber(type, xColumns.maxSeq, u"ACPTA"_s, 218, billNo))
                return false;
            const lineUpdaters::Values written { { u"FLAG"_s, 1 } };
            // insertOf turns each entry into a column, so overpaymentHeader must not return TA001,
            // TA002, FLAG or an audit column: an INSERT naming a column twice is refused. Unlike
            // writeBill, nothing here steps on to another number when the key is taken.
            const lineUpdaters::Values header
                = lineUpdaters::Values { { u"TA001"_s, type }, { u"TA002"_s, billNo } }
                + overpaymentHeader(xQrySource) + lineUpdaters::auditValues(*this) + written;
            lineUpdaters::exec(*this, Query2, finance::insertOf(FTables.header, header), header);
            lineUpdaters::exec(*this, Query2,
                { u"Update $$"_s + FTables.header + u" set "_s + FTables.status + u"='Y' "_s,
                    u" WHERE TA001=:TA001 AND TA002=:TA002"_s },
                { { u"TA001"_s, type }, { u"TA002"_s, billNo } });
            // TB005 to TB007 point back to the receipt or payment line. The same rule on repeated
            // columns holds for overpaymentLine. The line goes in with TB012 'N' and is set to 'Y'
            // by its own update, as the header's status is.
            const lineUpdaters::Values line = lineUpdaters::Values { { u"TB001"_s, type },
                { u"TB002"_s, billNo }, { u"TB003"_s, u"0001"_s }, { u"TB004"_s, u"9"_s },
                { u"TB005"_s, text(u"TD001"_s) }, { u"TB006"_s, text(u"TD002"_s) },
                { u"TB007"_s, text(u"TD003"_s) }, { u"TB008"_s, text(u"TC003"_s) },
                { u"TB009"_s, number(u"TD014"_s) }, { u"TB012"_s, u"N"_s }, { u"TB013"_s, text(u"TD008"_s) } }
                + overpaymentLine(xQrySource) + lineUpdaters::auditValues(*this) + written;
            lineUpdaters::exec(*this, Query2, finance::insertOf(FTables.lines, line), line);
            lineUpdaters::exec(*this, Query2,
                { u"Update $$"_s + FTables.lines + u" set TB012='Y' "_s,
                    u" WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s },
                { { u"TB001"_s, type }, { u"TB002"_s, billNo }, { u"TB003"_s, u"0001"_s } });
            // The number must reach the line: a later un-confirm voids the bill it names.
            lineUpdaters::exec(*this, Query2,
                { u"update $$"_s + xColumns.payments + u" SET TD007=:TD007 "_s,
                    u" WHERE TD001=:TD001 AND TD002=:TD002 AND TD003=:TD003 "_s },
                { { u"TD007"_s, billNo }, { u"TD001"_s, text(u"TD001"_s) }, { u"TD002"_s, text(u"TD002"_s) },
                    { u"TD003"_s, text(u"TD003"_s) } });
            // Set only after all statements have run, so a failure on the way leaves the value
            // beginBill cleared.
            FWrittenBillNo = billNo;
        } else {
            if (exists)
                lineUpdaters::exec(*this, Query2,
                    { u"update $$"_s + FTables.header + u" set FLAG=(convert(int,FLAG))%999+1,"_s
                        + FTables.status + u"='V',"_s + FTables.user + u"=:"_s + FTables.user
                        + u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
                    { { FTables.user, FCREATOR }, { u"TA001"_s, type }, { u"TA002"_s, code } });
            // Header and lines are checked separately, so lines are voided even where the header
            // is missing. The query only tests for existence; one update then covers all lines of
            // the bill.
            if (lineUpdaters::open(*this, Query1,
                    { u"select * from $$"_s + FTables.lines + u" Where TB001=:TB001 AND TB002=:TB002 "_s },
                    { { u"TB001"_s, type }, { u"TB002"_s, code } }))
                lineUpdaters::exec(*this, Query2,
                    { u"update $$"_s + FTables.lines
                        + u" set FLAG=(convert(int,FLAG))%999+1,TB012='V' WHERE TB001=:TB001 AND TB002=:TB002 "_s },
                    { { u"TB001"_s, type }, { u"TB002"_s, code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // With errorLine 0 the failure raises no alert, and the caller learns of it only through
        // Msg[0] and the false result.
        if (xColumns.errorLine)
            return FailLine(FTables.header, xColumns.errorLine, e);
        Msg[0] = plat::errorText(e);
        return false;
    }
}
