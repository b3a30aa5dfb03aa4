/*
 * Keeps a work order in MOCTA in step with the documents posted against it. update picks a handler
 * by transaction name; issue, return, receipt and transfer handlers load the order with
 * openWorkOrder, change the copy in memory, settle the status and write back the columns
 * concerned. Quantities have to be changed before applyCompletion or applyFallBack, which compare
 * them with the plan. doMOCI12 instead copies columns straight from a change document. An order
 * that is not found is skipped and the line still succeeds.
 */
#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

// A copy of one MOCTA row; a change reaches the table only when a statement binds the field.
// Status 2 follows an issue of material, 3 means partly completed and Y completed, with 1 before
// all of these. The value y is left alone by applyCompletion, applyFallBack and postMaterial.
struct TUpdateMOCTA::WorkOrder {
    QString type, code;
    QString status, start, finish; // TA011, TA012, TA014
    double planned = 0, issued = 0; // TA015, TA016
    double done1 = 0, done2 = 0; // TA017, TA018
    // These move with the completed quantities but play no part in the status.
    double packed1 = 0, packed2 = 0; // TA046, TA047
    // The status rules compare this sum with planned, so 60 and 40 together complete a plan of
    // 100.
    double done() const { return done1 + done2; }
};

// Holds what differs between the two receipt documents served by postReceipt. The first four
// members are column names in the source query, not values; postReceipt reads the values through
// them.
struct TUpdateMOCTA::Receipt {
    QString type, code; // the source columns of the work order
    QStringList key; // the source columns of the line key
    QString kind; // the source column of the document kind
    QString statement; // the first line of the work order's update
    // Changes only the letter case of the joining word in the SQL text, so the same rows are found
    // either way.
    bool lowerAnd; // how the transfer lookups join their kind test
    int line;
};

namespace {

const QString kWorkOrderKey = u" where TA001=:TA001 and TA002=:TA002 "_s;

// TO column n (new) or n + 100 (old) to TA column, and whether it is a number.
struct WorkOrderChangeColumn {
    int source, target;
    bool isNumber;
};

// Gives doMOCI12 one list for both directions. TA013, TA031, TA040 and TA041 have no entry, so a
// change leaves them as they are. The status (TA011 from TO014) and the quantities TA015 to TA018
// are included and get overwritten directly, without the completion rules.
QList<WorkOrderChangeColumn> workOrderWorkOrderChangeColumns()
{
    QList<WorkOrderChangeColumn> columns;
    // Adds consecutive pairs at a fixed distance: range(6, 15, 3, false) starts with TO006 to
    // TA003 and ends with TO015 to TA012.
    auto range = [&](int xFrom, int xTo, int xTarget, bool xNumber) {
        for (int n = xFrom; n <= xTo; ++n)
            columns.append({ n, xTarget + n - xFrom, xNumber });
    };
    range(6, 15, 3, false);
    range(16, 16, 14, false);
    range(17, 20, 15, true);
    range(21, 23, 19, false);
    range(24, 24, 22, true);
    range(25, 32, 23, false);
    range(33, 40, 32, false);
    range(45, 45, 42, false);
    range(46, 46, 43, true);
    range(47, 47, 44, false);
    range(48, 50, 45, true);
    range(51, 51, 48, false);
    return columns;
}

// Pads to three digits: the prefix TO with 6 gives TO006, and with 106 gives TO106.
QString numberedColumn(const char16_t *xPrefix, int xNumber)
{
    return QString::fromUtf16(xPrefix) + QString::number(xNumber).rightJustified(3, u'0');
}

} // namespace

// An index past the end of the list gives 0, which leaves a quantity unchanged when it is added.
double TUpdateMOCTA::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

bool TUpdateMOCTA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNMOCI03"_s))
        result = doMOCI03(xQrySource);
    else if (IsTxn(u"TXNMOCI05"_s))
        result = doMOCI05(xQrySource);
    else if (IsTxn(u"TXNMOCI04"_s))
        result = doMOCI04(xQrySource);
    else if (IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI11"_s))
        result = doSubcontractReceipt(xQrySource);
    else if (IsTxn(u"TXNMOCI07"_s))
        result = doMOCI07(xQrySource);
    else if (IsTxn(u"TXNMOCI12"_s))
        result = doMOCI12(xQrySource);
    else if (IsTxn(u"TXNSFCI05"_s))
        result = doSFCI05(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Fills xOrder only if the row exists. It also sets OldFlag and NewFlag, so NewFlag belongs to the
// order opened last and must be written before another is loaded. Query1 is closed again because
// the callers use it for their lookups and the update.
bool TUpdateMOCTA::openWorkOrder(const QString &xType, const QString &xCode, WorkOrder &xOrder)
{
    if (!lineUpdaters::open(*this, Query1, { u"select * from $$MOCTA "_s, kWorkOrderKey },
            { { u"TA001"_s, xType }, { u"TA002"_s, xCode } }))
        return false;
    xOrder.type = xType;
    xOrder.code = xCode;
    xOrder.status = lineUpdaters::text(Query1, u"TA011"_s);
    xOrder.start = lineUpdaters::text(Query1, u"TA012"_s);
    xOrder.finish = lineUpdaters::text(Query1, u"TA014"_s);
    xOrder.planned = lineUpdaters::number(Query1, u"TA015"_s);
    xOrder.issued = lineUpdaters::number(Query1, u"TA016"_s);
    xOrder.done1 = lineUpdaters::number(Query1, u"TA017"_s);
    xOrder.done2 = lineUpdaters::number(Query1, u"TA018"_s);
    xOrder.packed1 = lineUpdaters::number(Query1, u"TA046"_s);
    xOrder.packed2 = lineUpdaters::number(Query1, u"TA047"_s);
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    Query1.close();
    return true;
}

// Less done than planned gives 3, otherwise Y; after that, an SFCTA row of the order with
// TA032='N' forces 3. With a plan of 100 and 100 done the status is Y, but 3 while such a row
// exists.
void TUpdateMOCTA::applyCompletion(WorkOrder &xOrder)
{
    if (xOrder.status == u"y"_s)
        return;
    xOrder.status = CompareFloat(xOrder.done(), xOrder.planned) < 0 ? u"3"_s : u"Y"_s;
    if (lineUpdaters::open(*this, Query1,
            { u" select * from $$SFCTA SFCTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA032='N' "_s },
            { { u"TA001"_s, xOrder.type }, { u"TA002"_s, xOrder.code } }))
        xOrder.status = u"3"_s;
    Query1.close();
}

// Lowers the status after quantity was taken back, and only if less is done than planned.
// Something done gives 3, else something issued gives 2, else 1: with a plan of 100, nothing done
// and 5 issued, the result is 2.
void TUpdateMOCTA::applyFallBack(WorkOrder &xOrder)
{
    if (xOrder.status == u"y"_s || CompareFloat(xOrder.done(), xOrder.planned) >= 0)
        return;
    xOrder.status = CompareFloat(xOrder.done(), 0) != 0 ? u"3"_s
        : CompareFloat(xOrder.issued, 0) != 0           ? u"2"_s
                                                        : u"1"_s;
}

// Derives the status from the order's other confirmed transfer lines alone, without regard to
// quantities or the present status. A D2 or D3 line gives 3, else a D1 line gives 2, else the
// result is 1. The D2/D3 query runs first because it outranks D1.
QString TUpdateMOCTA::rebuiltFromTransfers(
    const WorkOrder &xOrder, const QStringList &xLineKey, bool xLowerAnd)
{
    const QStringList select { u" select MQ003 from $$SFCTB SFCTB "_s,
        u" INNER JOIN $$SFCTC SFCTC ON TB001=TC001 AND TB002=TC002 "_s,
        u" LEFT JOIN $$CMSMQ CMSMQ ON TC001=MQ001  "_s,
        u" where  TC004=:TC004 and TC005=:TC005 AND TC022='Y' "_s };
    // Leaves out the line being un-confirmed: a line passes when at least one of its three key
    // parts differs.
    const QString other = u" AND (TC001<>:TC001 or TC002<>:TC002 or TC003<>:TC003) "_s;
    const QString conjunction = xLowerAnd ? u"and"_s : u"AND"_s;
    const lineUpdaters::Values values { { u"TC004"_s, xOrder.type }, { u"TC005"_s, xOrder.code },
        { u"TC001"_s, xLineKey.value(0) }, { u"TC002"_s, xLineKey.value(1) },
        { u"TC003"_s, xLineKey.value(2) } };
    QString status = u"1"_s;
    if (lineUpdaters::open(*this, Query1,
            select + QStringList { other + conjunction + u" (MQ003='D2' OR MQ003='D3') "_s }, values))
        status = u"3"_s;
    else if (lineUpdaters::open(
                 *this, Query1, select + QStringList { other + conjunction + u" MQ003='D1' "_s }, values))
        status = u"2"_s;
    Query1.close();
    return status;
}

bool TUpdateMOCTA::postMaterial(plat::db::Query &xQrySource, bool xReturn)
{
    const int alertLine = xReturn ? 292 : 182;
    try {
        StartMsg(u"MOCTA"_s, manufacturing::keyText(xQrySource, { u"TC001"_s, u"TC002"_s }));
        // Confirming an issue or un-confirming a return adds, and the other two cases subtract.
        // Un-confirming an issue of 5 takes 5 off TA016.
        Sign = (Action == u"A"_s) != xReturn ? 1 : -1;
        lineUpdaters::open(*this, Query2,
            { u"select * from $$MOCTD "_s, u" where TD001=:TD001 AND TD002=:TD002 "_s },
            { { u"TD001"_s, lineUpdaters::text(xQrySource, u"TC001"_s) },
                { u"TD002"_s, lineUpdaters::text(xQrySource, u"TC002"_s) } });
        for (; !Query2.eof(); Query2.next()) {
            // Loaded anew for each line, so a second line for the same order builds on the
            // quantity and FLAG the first one wrote.
            WorkOrder order;
            if (!openWorkOrder(
                    lineUpdaters::text(Query2, u"TD003"_s), lineUpdaters::text(Query2, u"TD004"_s), order))
                continue;
            // Lines of another kind leave the quantity alone, but their order still passes through
            // the status step and the update.
            const QString kind = plat::trim(lineUpdaters::text(Query2, u"TD005"_s));
            if (kind == u"1"_s || kind == u"3"_s)
                order.issued += lineUpdaters::number(Query2, u"TD006"_s) * Sign;
            // A confirmed issue starts the work order; the status falls back only
            // when nothing is issued or completed any more.
            const bool startsOrder = Action == u"A"_s && !xReturn;
            // True in just the two cases where Sign is -1. Un-confirming a return meets neither
            // condition and keeps the status as loaded.
            const bool mayFallBack = (Action == u"A"_s) == xReturn;
            if (startsOrder) {
                if (order.status == u"1"_s)
                    order.status = u"2"_s;
                // Moves the start date to an earlier confirm date but not to a later one, so
                // issues may be confirmed out of order.
                if (manufacturing::isBlank(order.start) || order.start > FConfirmDate)
                    order.start = FConfirmDate;
            } else if (mayFallBack && CompareFloat(order.issued, 0) == 0 && CompareFloat(order.done(), 0) == 0
                && order.status != u"y"_s) {
                // TA016 counts only kinds 1 and 3, so a zero there does not settle that nothing
                // was issued; TUpdateMOCTB is asked before the status drops to 1.
                if (TUpdateMOCTB::HasIssuedMaterial(*this, Query1, order.type, order.code)) {
                    order.status = u"2"_s;
                } else {
                    order.status = u"1"_s;
                    if (!xReturn)
                        order.start.clear();
                }
            }
            lineUpdaters::Values values { { u"TA011"_s, order.status }, { u"TA016"_s, order.issued },
                { u"FLAG"_s, NewFlag }, { u"TA001"_s, order.type }, { u"TA002"_s, order.code } };
            // A return does not change the start date, so its statement leaves TA012 out.
            if (xReturn) {
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTA SET TA011=:TA011,TA016=:TA016,FLAG=:FLAG "_s, kWorkOrderKey }, values);
            } else {
                values.append({ u"TA012"_s, order.start });
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTA SET TA011=:TA011,TA012=:TA012,TA016=:TA016,FLAG=:FLAG "_s,
                        kWorkOrderKey },
                    values);
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTA"_s, alertLine, e);
    }
}

bool TUpdateMOCTA::doMOCI03(plat::db::Query &xQrySource)
{
    return postMaterial(xQrySource, false);
}

bool TUpdateMOCTA::doMOCI04(plat::db::Query &xQrySource)
{
    return postMaterial(xQrySource, true);
}

// Posts one receipt line with the settings in xReceipt. The caller passes the quantities for
// TA017, TA018, TA046 and TA047 in positions 1 to 4 of the other values. A line that names no work
// order succeeds with nothing changed.
bool TUpdateMOCTA::postReceipt(plat::db::Query &xQrySource, const Receipt &xReceipt)
{
    try {
        StartMsg(u"MOCTA"_s, manufacturing::keyText(xQrySource, xReceipt.key));
        if (manufacturing::isBlank(xQrySource, xReceipt.type)
            || manufacturing::isBlank(xQrySource, xReceipt.code))
            return true;
        Sign = Action == u"A"_s ? 1 : -1;
        WorkOrder order;
        if (openWorkOrder(lineUpdaters::text(xQrySource, xReceipt.type),
                lineUpdaters::text(xQrySource, xReceipt.code), order)) {
            order.done1 += Sign * other(1);
            order.done2 += Sign * other(2);
            order.packed1 += Sign * other(3);
            order.packed2 += Sign * other(4);
            if (Action == u"A"_s) {
                // Tested before applyCompletion, which moves the status off 1 and would hide that
                // the order had not started.
                if (order.status == u"1"_s && manufacturing::isBlank(order.start))
                    order.start = FConfirmDate;
                applyCompletion(order);
                if (FConfirmDate > order.finish)
                    order.finish = FConfirmDate;
            } else if (plat::trim(lineUpdaters::text(xQrySource, xReceipt.kind)) == u"D3"_s) {
                // For kind D3 the status comes from the remaining transfer lines, not from
                // quantities. The line's own key is collected so that the search can leave it out.
                QStringList lineKey;
                for (const QString &column : xReceipt.key)
                    lineKey << lineUpdaters::text(xQrySource, column);
                order.status = rebuiltFromTransfers(order, lineKey, xReceipt.lowerAnd);
            } else {
                applyFallBack(order);
            }
            // The completion date goes with the last completed quantity taken back.
            if (Action != u"A"_s && CompareFloat(order.done(), 0) == 0)
                order.finish.clear();
            lineUpdaters::exec(*this, Query1, { xReceipt.statement, kWorkOrderKey },
                { { u"TA011"_s, order.status }, { u"TA012"_s, order.start }, { u"TA014"_s, order.finish },
                    { u"TA017"_s, order.done1 }, { u"TA018"_s, order.done2 }, { u"TA046"_s, order.packed1 },
                    { u"TA047"_s, order.packed2 }, { u"FLAG"_s, NewFlag }, { u"TA001"_s, order.type },
                    { u"TA002"_s, order.code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTA"_s, xReceipt.line, e);
    }
}

bool TUpdateMOCTA::doMOCI05(plat::db::Query &xQrySource)
{
    return postReceipt(xQrySource,
        { u"TG014"_s, u"TG015"_s, { u"TG001"_s, u"TG002"_s, u"TG003"_s }, u"MQ003C"_s,
            u"UPDATE $$MOCTA SET TA011=:TA011,TA012=:TA012,TA014=:TA014,TA017=:TA017,TA018=:TA018,"
            u"TA046=:TA046,TA047=:TA047,FLAG=:FLAG "_s,
            false, 425 });
}

bool TUpdateMOCTA::doSubcontractReceipt(plat::db::Query &xQrySource)
{
    return postReceipt(xQrySource,
        { u"TI013"_s, u"TI014"_s, { u"TI001"_s, u"TI002"_s, u"TI003"_s }, u"MQ003"_s,
            u"UPDATE $$MOCTA SET TA011=:TA011,TA012=:TA012,TA014=:TA014,TA017=:TA017,TA018=:TA018,"
            u"FLAG=:FLAG ,TA046=:TA046,TA047=:TA047 "_s,
            true, 558 });
}

// Works against a receipt: confirm takes quantity off TA017 and TA046, and un-confirm puts it
// back, so the two status rules change places. Confirming a return of 30 on an order with status Y
// and 100 of 100 done leaves 70 and status 3. The start and completion dates are not written.
bool TUpdateMOCTA::doMOCI07(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"MOCTA"_s, manufacturing::keyText(xQrySource, { u"TL001"_s, u"TL002"_s, u"TL003"_s }));
        if (manufacturing::isBlank(xQrySource, u"TL015"_s) || manufacturing::isBlank(xQrySource, u"TL016"_s))
            return true;
        Sign = Action == u"A"_s ? -1 : 1;
        WorkOrder order;
        if (openWorkOrder(lineUpdaters::text(xQrySource, u"TL015"_s),
                lineUpdaters::text(xQrySource, u"TL016"_s), order)) {
            order.done1 += Sign * other(1);
            order.packed1 += Sign * other(2);
            // A confirmed return takes completed quantity back.
            if (Action == u"A"_s)
                applyFallBack(order);
            else
                applyCompletion(order);
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$MOCTA SET TA011=:TA011,TA017=:TA017,FLAG=:FLAG ,TA046=:TA046 "_s,
                    kWorkOrderKey },
                { { u"TA011"_s, order.status }, { u"TA017"_s, order.done1 }, { u"FLAG"_s, NewFlag },
                    { u"TA046"_s, order.packed1 }, { u"TA001"_s, order.type }, { u"TA002"_s, order.code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTA"_s, 666, e);
    }
}

bool TUpdateMOCTA::doMOCI12(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"MOCTA"_s, manufacturing::keyText(xQrySource, { u"TO001"_s, u"TO002"_s }));
        WorkOrder order;
        // Loading proves that the row exists and sets NewFlag; the quantities read are not used.
        if (openWorkOrder(lineUpdaters::text(xQrySource, u"TO001"_s),
                lineUpdaters::text(xQrySource, u"TO002"_s), order)) {
            // The new values on confirm, the old ones (numbered + 100) on un-confirm.
            const int offset = Action == u"A"_s ? 0 : 100;
            QStringList assignments;
            lineUpdaters::Values values;
            // Each entry adds text such as TA003=:TA003 and binds TO006 on confirm or TO106 on
            // un-confirm. Text and value are made in the same pass, which keeps parameter names
            // matched.
            for (const WorkOrderChangeColumn &c : workOrderWorkOrderChangeColumns()) {
                const QString target = numberedColumn(u"TA", c.target);
                const QString source = numberedColumn(u"TO", c.source + offset);
                assignments << target + u"=:"_s + target;
                values.append({ target,
                    c.isNumber ? QVariant(lineUpdaters::number(xQrySource, source))
                               : QVariant(lineUpdaters::text(xQrySource, source)) });
            }
            values << std::pair { u"FLAG"_s, QVariant(NewFlag) }
                   << std::pair { u"TA001"_s, QVariant(order.type) }
                   << std::pair { u"TA002"_s, QVariant(order.code) };
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$MOCTA SET "_s + assignments.join(u','), u" ,FLAG=:FLAG "_s, kWorkOrderKey },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTA"_s, 868, e);
    }
}

// Only a D2 transfer line that names a work order is posted; any other line succeeds without
// touching MOCTA.
bool TUpdateMOCTA::doSFCI05(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"MOCTA"_s, manufacturing::keyText(xQrySource, { u"TC001"_s, u"TC002"_s, u"TC003"_s }));
        if (plat::trim(lineUpdaters::text(xQrySource, u"MQ003"_s)) != u"D2"_s
            || manufacturing::isBlank(xQrySource, u"TC004"_s)
            || manufacturing::isBlank(xQrySource, u"TC005"_s))
            return true;
        Sign = Action == u"A"_s ? 1 : -1;
        // MA005 of SFCMA switches the counting of quantities. Without Y the status is still
        // settled, but TA018 and TA047 keep their values.
        const QString counted = lineUpdaters::open(*this, Query1, { u"select MA005 from $$SFCMA"_s }, {})
            ? lineUpdaters::text(Query1, u"MA005"_s)
            : QString();
        Query1.close();
        WorkOrder order;
        if (openWorkOrder(lineUpdaters::text(xQrySource, u"TC004"_s),
                lineUpdaters::text(xQrySource, u"TC005"_s), order)) {
            if (counted == u"Y"_s) {
                order.done2 += Sign * lineUpdaters::number(xQrySource, u"TC016"_s);
                order.packed2 += Sign * lineUpdaters::number(xQrySource, u"TC045"_s);
            }
            if (Action == u"A"_s) {
                if (order.status == u"1"_s && manufacturing::isBlank(order.start))
                    order.start = FConfirmDate;
                applyCompletion(order);
                if (FConfirmDate > order.finish)
                    order.finish = FConfirmDate;
            } else {
                // The latest other confirmed transfer line of the work order.
                const bool found = lineUpdaters::open(*this, Query1,
                    { u" select MQ003 from $$SFCTB SFCTB "_s,
                        u" INNER JOIN $$SFCTC SFCTC ON TB001=TC001 AND TB002=TC002 "_s,
                        u" LEFT JOIN $$CMSMQ CMSMQ ON TC001=MQ001  "_s,
                        u" where  TC004=:TC004 and TC005=:TC005 AND TC022='Y' "_s,
                        u" AND (TC001<>:TC001 or TC002<>:TC002 or TC003<>:TC003) ORDER BY TB003 DESC "_s },
                    { { u"TC004"_s, order.type }, { u"TC005"_s, order.code },
                        { u"TC001"_s, lineUpdaters::text(xQrySource, u"TC001"_s) },
                        { u"TC002"_s, lineUpdaters::text(xQrySource, u"TC002"_s) },
                        { u"TC003"_s, lineUpdaters::text(xQrySource, u"TC003"_s) } });
                // Just the first row by descending TB003 counts, unlike rebuiltFromTransfers,
                // where one D2 or D3 line is enough for 3. If a D1 line ranks ahead of a D2 line,
                // the status here is 2.
                const QString kind = found ? plat::trim(lineUpdaters::text(Query1, u"MQ003"_s)) : QString();
                Query1.close();
                order.status = !found ? u"1"_s : kind == u"D2"_s || kind == u"D3"_s ? u"3"_s : u"2"_s;
            }
            // Transfers count in the second quantities, so TA017 and TA046 are not written. On
            // un-confirm the start and completion dates go back as they were loaded.
            lineUpdaters::exec(*this, Query1,
                { u"UPDATE $$MOCTA SET TA011=:TA011,TA012=:TA012,TA014=:TA014,TA018=:TA018,TA047=:TA047,"
                  u"FLAG=:FLAG "_s,
                    kWorkOrderKey },
                { { u"TA011"_s, order.status }, { u"TA012"_s, order.start }, { u"TA014"_s, order.finish },
                    { u"TA018"_s, order.done2 }, { u"TA047"_s, order.packed2 }, { u"FLAG"_s, NewFlag },
                    { u"TA001"_s, order.type }, { u"TA002"_s, order.code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTA"_s, 1002, e);
    }
}
