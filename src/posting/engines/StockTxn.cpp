/*
 * Does the work stock engines share: checking a slip, working out the quantity, cost and balances
 * of a line, and writing bills that follow from it. For a line, readStockItem comes first, because
 * it clears the amounts and leaves Query1 on the item row that costLine and lotDates read. Query2
 * serves the lookups in between, so that row stays in place. The results collect in member fields,
 * from which the row builders fill the records for the updaters. A failed counter call comes back
 * as an empty optional or false, and the caller has to test it before using the value.
 */
#include "posting/engines/StockTxn.h"

#include "core/DateArith.h"
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

TStockTxnDM::TStockTxnDM()
{
    // setSource assigns by index and does not append, so the 22 entries must exist beforehand;
    // valid indexes are 0 to 21.
    for (int i = 0; i < 22; ++i)
        vSourceData << QString();
}

void TStockTxnDM::createStockUpdaters(bool xItemTotals)
{
    // An engine that passes false gets no aUpdINVMBObj from this call and must not count on one.
    if (xItemTotals)
        aUpdINVMBObj = std::make_unique<TUpdateINVMB>(FTxnCode, Database1);
    aUpdINVMCObj = std::make_unique<TUpdateINVMC>(FTxnCode, Database1);
    aUpdINVLAObj = std::make_unique<TUpdateINVLA>(FTxnCode, Database1);
    aUpdINVMEObj = std::make_unique<TUpdateINVME>(FTxnCode, Database1);
    aUpdINVMFObj = std::make_unique<TUpdateINVMF>(FTxnCode, Database1);
}

void TStockTxnDM::BeforeStartTransaction()
{
    TbaseTxnDM::BeforeStartTransaction();
    // The flag is only lowered here, so a stop set by the base call stays in force.
    if (!prepareLine())
        FDoContinue = false;
    // prepareLine may return with queries open, as readStockItem does with Query1 on purpose.
    Query1.close();
    Query2.close();
}

TUpdateINVLA::LedgerRow TStockTxnDM::ledgerRow(const RowColumns &xColumns) const
{
    // Only the name and spec columns may be left unnamed; the others are looked up as given, so
    // the engine has to name them.
    const auto optional
        = [this](const QString &xColumn) { return xColumn.isEmpty() ? QString() : line(xColumn); };
    // Quantity, unit cost and the four cost parts come from member fields, so they must be worked
    // out for the current line before this is called. The fields set to empty text are left for
    // the caller to fill.
    return { .database = Database1.defaultDatabase(),
        .item = line(xColumns.item),
        .name = optional(xColumns.name),
        .spec = optional(xColumns.spec),
        .date = stockDate(),
        .type = line(xColumns.type),
        .code = line(xColumns.code),
        .seq = line(xColumns.seq),
        .warehouse = line(xColumns.warehouse),
        .la010 = QString(),
        .quantity = FQUANTY,
        .unitCost = FUNIT_COST,
        .kind = QString(),
        .la015 = QString(),
        .lot = line(xColumns.lot),
        .la017 = FLA017,
        .la018 = FLA018,
        .la019 = FLA019,
        .la020 = FLA020 };
}

TUpdateINVMF::MovementRow TStockTxnDM::movementRow(const RowColumns &xColumns) const
{
    // Uses the same FQUANTY and stock date as ledgerRow, which keeps the two records of a line in
    // agreement.
    return { .database = Database1.defaultDatabase(),
        .item = line(xColumns.item),
        .lot = line(xColumns.lot),
        .date = stockDate(),
        .type = line(xColumns.type),
        .code = line(xColumns.code),
        .seq = line(xColumns.seq),
        .warehouse = line(xColumns.warehouse),
        .kind = QString(),
        .quantity = FQUANTY,
        .mf011 = QString(),
        .mf012 = QString(),
        .mf013 = QString() };
}

TUpdateINVME::Batch TStockTxnDM::batchRow(const RowColumns &xColumns) const
{
    return { .registers = u"Y"_s,
        .item = line(xColumns.item),
        .lot = line(xColumns.lot),
        .me003 = stockDate(),
        .me004 = QString(),
        .me005 = line(xColumns.type),
        .me006 = line(xColumns.code),
        .me007 = u"N"_s,
        .database = Database1.defaultDatabase(),
        .me009 = QString(),
        .me010 = QString() };
}

TUpdateINVME::WorkBatch TStockTxnDM::workBatchRow(const RowColumns &xColumns) const
{
    // Built from batchRow so that a change to the common fields there reaches both kinds of batch.
    const TUpdateINVME::Batch batch = batchRow(xColumns);
    return { .registers = batch.registers,
        .item = batch.item,
        .lot = batch.lot,
        .me003 = batch.me003,
        .me004 = batch.me004,
        .me005 = batch.me005,
        .me006 = batch.me006,
        .me007 = batch.me007,
        .database = batch.database,
        .source = QString(),
        .me009 = QString(),
        .me010 = QString() };
}

QString TStockTxnDM::line(const QString &xColumn) const
{
    // Reads whatever row QrySourceD stands on, so the answer changes when the cursor moves.
    return QrySourceD.fieldByName(xColumn).asString();
}

double TStockTxnDM::lineNumber(const QString &xColumn) const
{
    return QrySourceD.fieldByName(xColumn).asFloat();
}

void TStockTxnDM::setSource(int xIndex, const QVariant &xValue)
{
    // Double and Int values go through sourceNumber for their text form; a value of another type,
    // including other integer types, takes its plain toString.
    vSourceData[xIndex] = xValue.typeId() == QMetaType::Double || xValue.typeId() == QMetaType::Int
        ? lineUpdaters::sourceNumber(xValue.toDouble())
        : xValue.toString();
}

std::optional<double> TStockTxnDM::counterNumber(
    const QString &xName, const QVariantList &xArgs, const QString &xLog)
{
    try {
        const QVariant answer = GetCounter(xName, xArgs);
        // A counter may answer with a list or a single value. A list of 5 and 2 gives 5, and an
        // empty list gives 0.
        return answer.typeId() == QMetaType::QVariantList ? answer.toList().value(0).toDouble()
                                                          : answer.toDouble();
    } catch (const std::exception &) {
        // The line has no value of its own then: it is skipped.
        writeLog(xLog);
        return std::nullopt;
    }
}

std::optional<double> TStockTxnDM::addQuantity(const QString &xItem, double xFirst, double xSecond)
{
    // Mode "1" is plain arithmetic, so 10 and -4 give 6 and nothing can fail. In other modes the
    // QtyAdd counter does the sum and a failure gives an empty result.
    if (FMode == u"1"_s)
        return xFirst + xSecond;
    return counterNumber(
        u"QtyAdd"_s, { xItem, xFirst, xSecond, QString() }, u" Call Counter error: QtyAdd ! "_s);
}

void TStockTxnDM::reportLedger(const QString &xType, const QString &xCode, const QString &xSeq)
{
    // Goes on only when the first element of vMsg is this code; otherwise the result already
    // recorded stays as it is.
    if (vMsg.toList().value(0).toString() != u"I+100021"_s)
        return;
    FSubResultDesc = QVariantList { QString(xType + u'-' + xCode + u'-' + xSeq) };
    FResultDesc = QVariantList { u"I"_s, FAction == u"A"_s ? u"100021"_s : u"100022"_s, FSubResultDesc };
}

void TStockTxnDM::refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xCode)
{
    FCanDo = false;
    writeLog(xLog);
    // A null description keeps the FSubResultDesc already set. This has to come before FResultDesc
    // is built, because that takes a copy of it.
    if (!xSubResultDesc.isNull())
        FSubResultDesc = xSubResultDesc;
    FResultDesc = QVariantList { u"E"_s, xCode, FSubResultDesc };
}

bool TStockTxnDM::checkStockSlip(
    const SlipChecks &xChecks, const stockChecks::Lines &xLines, const stockChecks::Texts &xTexts)
{
    // Wrapping the checks lets them return early at many points while both queries still get
    // closed here.
    const bool passed = passesStockSlip(xChecks, xLines, xTexts);
    Query1.close();
    Query2.close();
    return passed;
}

bool TStockTxnDM::passesStockSlip(
    const SlipChecks &xChecks, const stockChecks::Lines &xLines, const stockChecks::Texts &xTexts)
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    if (!checkStockDate(xChecks.dateLog, xChecks.dateCaption))
        return false;
    const QString type = master(xChecks.type), code = master(xChecks.code);
    if (FAction == u"B"_s) {
        // An engine without a journal column passes an empty name, which switches this test off.
        if (!xChecks.journal.isEmpty() && master(xChecks.journal) == u"Y"_s) {
            refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
            return false;
        }
        if (xChecks.dispatch
            && openOn(Query1,
                { u"SELECT TO001,TO002 FROM $$COPTO WHERE TO005=:TO005 AND TO006=:TO006 AND TO017<>'V'"_s },
                { { u"TO005"_s, type }, { u"TO006"_s, code } })) {
            // The dispatch number in the description is read from the row just found, so Query1
            // must still be open at this point.
            refuse(u"此單據已有派車單:不可取消確認!"_s,
                QVariantList { QString(Query1.fieldByName(u"TO001"_s).asString() + u'-'
                    + Query1.fieldByName(u"TO002"_s).asString()) },
                u"100609"_s);
            return false;
        }
        return true;
    }
    // statementMode affects just the search: with FMode "2" and statementMode "1", lines are found
    // by mode "1" but the refusal is still worded for "2".
    if (FAction == u"A"_s)
        return !stockChecks::refuse(*this,
            stockChecks::find(
                *this, xLines, type, code, xChecks.statementMode.isEmpty() ? FMode : xChecks.statementMode),
            FMode, xTexts);
    return true;
}

bool TStockTxnDM::checkStockDate(const QString &xLog, const QString &xCaption)
{
    if (inOpenStockPeriod())
        return true;
    refuse(xLog, QVariantList { xCaption }, u"100071"_s);
    return false;
}

bool TStockTxnDM::checkAcceptanceDate(const QString &xDate)
{
    // Unlike checkStockDate, this tests the date passed in and not the slip's own.
    if (inOpenStockPeriod(xDate))
        return true;
    refuse(
        u"驗收日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"驗收日期"_s }, u"100071"_s);
    return false;
}

bool TStockTxnDM::checkAcceptance(const QString &xTable, const QString &xDate,
    const lineUpdaters::Values &xKeys, const QStringList &xWaiting, const QString &xSeq)
{
    // The key names also serve as column names in the statement, so the order matters: the type
    // column must come first and the code column second.
    const QString type = xKeys.value(0).first, code = xKeys.value(1).first;
    // A receipt without lines or dates passes.
    if (openOn(Query1,
            { u"select MIN("_s + xDate + u") AS "_s + xDate + u" from $$"_s + xTable + u" WHERE "_s + type
                + u"=:"_s + type + u" AND "_s + code + u"=:"_s + code + u' ' },
            xKeys)
        && !Query1.fieldByName(xDate).isNull()) {
        // Testing the earliest date is enough, since the lower limit is the concern and the other
        // dates are not before it. MIN returns a row even when no line matches, which is why the
        // null test above is needed.
        const QString earliest = Query1.fieldByName(xDate).asString();
        Query1.close();
        if (!checkAcceptanceDate(earliest))
            return false;
    }
    // Lines waiting for inspection stay out of the run: named, not refused.
    if (openOn(Query1, xWaiting, xKeys)) {
        QStringList waiting;
        for (; !Query1.eof(); Query1.next())
            waiting << Query1.fieldByName(xSeq).asString();
        const QString text = u"單身有待驗品號[序號:"_s + waiting.join(u';') + u"]!"_s;
        writeLog(text);
        setReturnSeq(text);
    }
    Query1.close();
    return true;
}

bool TStockTxnDM::refuseBilledReturn(const QString &xLines, const QString &xBills, const QString &xVoid,
    const QString &xType, const QString &xCode, const QString &xKind)
{
    // Table and column names cannot be bound as parameters, so they are joined into the text,
    // while the slip type and number are bound. Bills whose void column holds 'V' do not count.
    const bool billed = openOn(Query1,
        { u"select TB001,TB002,TB003 from $$"_s + xLines + u",$$"_s + xBills
                + u" WHERE TA001=TB001 AND TA002=TB002 "_s,
            u"   AND "_s + xVoid + u"<>'V' AND TB004='"_s + xKind
                + u"' AND TB005=:TB005 AND TB006=:TB006 "_s },
        { { u"TB005"_s, xType }, { u"TB006"_s, xCode } });
    if (billed) {
        // The first matching bill line stands for them all in the message. Its three keys are
        // copied before the query is closed.
        const QVariantList found { Query1.fieldByName(u"TB001"_s).asString(),
            Query1.fieldByName(u"TB002"_s).asString(), Query1.fieldByName(u"TB003"_s).asString() };
        refuse(plat::format(u"%s-%s 單身有已結帳資料[%s-%s-%s]!"_s, QVariantList { xType, xCode } + found),
            found, u"100045"_s);
    }
    Query1.close();
    return billed;
}

std::optional<double> TStockTxnDM::costedQuantity(
    const QString &xItem, double xQuantity, const QString &xUnit)
{
    // Just mode "2" needs the counter, so in other modes the result is never empty.
    if (FMode != u"2"_s)
        return xQuantity;
    return counterNumber(
        u"QtyDToS"_s, { xItem, xQuantity, 0, xUnit, xUnit }, u" Call Counter error: QtyDToS ! "_s);
}

void TStockTxnDM::costFromLedger(
    const QString &xType, const QString &xCode, const QString &xSeq, int xUnitDigits)
{
    // Cleared first, so a slip line without a ledger row ends with zero cost and not with the
    // figures of the line before.
    FUNIT_COST = FLA013 = FLA017 = 0;
    if (openOn(Query2,
            { u"select LA012,LA013 from $$INVLA "_s,
                u" where LA006=:LA006 and LA007=:LA007 and LA008=:LA008"_s },
            { { u"LA006"_s, xType }, { u"LA007"_s, xCode }, { u"LA008"_s, xSeq } })) {
        FUNIT_COST = RoundDec(xUnitDigits, Query2.fieldByName(u"LA012"_s).asFloat());
        // The whole amount goes into the first cost part as well; the other three parts are not
        // touched here.
        FLA013 = FLA017 = Query2.fieldByName(u"LA013"_s).asFloat();
    }
    Query2.close();
}

TStockTxnDM::CostDigits TStockTxnDM::costDigits()
{
    // These defaults apply when no company row is found or the read throws at once.
    QString mf005 = u"1"_s, mf006 = u"1"_s;
    try {
        if (openOn(Query2, { u"select MF005,MF006 from $$CMSMF WHERE MF001=:MF001"_s },
                { { u"MF001"_s, GetSystemValue(u"sys003"_s) } })) {
            mf005 = Query2.fieldByName(u"MF005"_s).asString();
            mf006 = Query2.fieldByName(u"MF006"_s).asString();
        }
    } catch (const std::exception &) {
    }
    Query2.close();
    // Surrounding blanks are allowed and text that is no number counts as 0, so " 3 " gives 3 and
    // an empty column gives 0.
    return { plat::strToIntDef(plat::trim(mf005), 0), plat::strToIntDef(plat::trim(mf006), 0) };
}

// Works out the cost of a line from one of several sources: the ledger when the action is not a
// confirm, else a given amount, the item's standard cost or its latest monthly cost. An empty
// result means the quantity could not be converted, which is different from a cost of zero. For a
// confirm, xItemRow must stand on the item.
std::optional<TStockTxnDM::LineCost> TStockTxnDM::lineCost(const CostLine &xLine, plat::db::Query &xItemRow)
{
    LineCost cost;
    const CostDigits digits = costDigits();
    const int unitDigits = digits.unit, amountDigits = digits.amount;
    if (FAction != u"A"_s) {
        // Back at what the confirm recorded.
        if (xLine.ledgerRow) {
            if (openOn(Query2,
                    { u"select LA012,LA011,LA013 from $$INVLA "_s,
                        u" where LA006=:LA006 and LA007=:LA007 and LA008=:LA008"_s },
                    { { u"LA006"_s, xLine.type }, { u"LA007"_s, xLine.code }, { u"LA008"_s, xLine.seq } })) {
                cost.unit = RoundDec(unitDigits, Query2.fieldByName(u"LA012"_s).asFloat());
                // Setting the quantity makes costLine replace FQUANTY, so the reversal uses the
                // recorded figure and not a fresh conversion. The other branch reads the amount
                // alone.
                cost.quantity = Query2.fieldByName(u"LA011"_s).asFloat();
                cost.amount = Query2.fieldByName(u"LA013"_s).asFloat();
            }
        } else if (openOn(Query2,
                       { u"select LA013 from $$INVLA WHERE LA006=:TB001 and LA007=:TB002 and LA008=:TB003 "_s
                           + xLine.ledgerFilter },
                       { { u"TB001"_s, xLine.type }, { u"TB002"_s, xLine.code }, { u"TB003"_s, xLine.seq } }))
            cost.amount = RoundDec(amountDigits, Query2.fieldByName(u"LA013"_s).asFloat());
        Query2.close();
        return cost;
    }
    // A warehouse of kind "2" carries no cost. Leaving before the conversion also means that a
    // counter failure cannot stop such a line.
    if (xLine.warehouseKind == u"2"_s)
        return cost;
    // A quantity already in stock units skips the conversion.
    const std::optional<double> costed
        = xLine.stockUnits ? xLine.quantity : costedQuantity(xLine.item, xLine.quantity, xLine.unit);
    if (!costed)
        return std::nullopt;
    const double quantity = *costed;
    const auto item = [&xItemRow](const char16_t *xColumn) {
        return xItemRow.fieldByName(QString::fromUtf16(xColumn)).asFloat();
    };
    const double standard[] = { item(u"MB057"), item(u"MB058"), item(u"MB059"), item(u"MB060") };
    // Starts as the standard total and is replaced below when a monthly unit cost is found.
    double unitRead = standard[0] + standard[1] + standard[2] + standard[3];
    if (xLine.given) {
        // A given amount is not split: it all goes into the first part.
        cost.amount = cost.parts[0] = *xLine.given;
    } else {
        double unit = 0;
        double parts[4] = { standard[0], standard[1], standard[2], standard[3] };
        if (!xLine.standard) {
            // The latest month with a cost; a failing read leaves the parts as they are.
            parts[0] = parts[1] = parts[2] = parts[3] = 0;
            try {
                if (openOn(Query2,
                        { u"SELECT LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s,
                            u"FROM $$INVLB where LB001=:LB001 AND LB010<>0 ORDER BY LB002 DESC"_s },
                        { { u"LB001"_s, xLine.item } })) {
                    // The loop reads LB011 to LB014, the four parts in the same order as MB057 to
                    // MB060.
                    for (int i = 0; i < 4; ++i)
                        parts[i] = Query2.fieldByName(u"LB01"_s + QString::number(i + 1)).asFloat();
                    // Read after the parts, so if one of those reads throws, unit is still 0 and
                    // the standard parts are used.
                    unit = Query2.fieldByName(u"LB010"_s).asFloat();
                }
            } catch (const std::exception &) {
            }
            Query2.close();
            // Zero here means that no month was found or the read failed. The parts were cleared
            // above, so they have to be filled again from the standard cost.
            if (CompareFloat(unit, 0) == 0)
                for (int i = 0; i < 4; ++i)
                    parts[i] = standard[i];
            else
                unitRead = unit;
        }
        for (int i = 0; i < 4; ++i) {
            // The parts are rounded before they are added, so the amount is their exact sum. With
            // two digits, a quantity of 1 and two parts of 1.114, it is 1.11 + 1.11 = 2.22, where
            // rounding the total would give 2.23.
            cost.parts[i] = RoundDec(amountDigits, parts[i] * quantity);
            cost.amount += cost.parts[i];
        }
    }
    // unitAsRead keeps the unit cost as it was read, without rounding. A given amount has no such
    // unit cost, so it takes the division below: 10 over a quantity of 4 gives 2.5, and a quantity
    // of 0 gives 0.
    if (xLine.unitAsRead && !xLine.given)
        cost.unit = unitRead;
    else
        cost.unit = quantity != 0 ? RoundDec(unitDigits, cost.amount / quantity) : 0;
    return cost;
}

std::optional<double> TStockTxnDM::newBalance(
    const QString &xItem, const QString &xWarehouse, double xSigned, double *xRead, QVariant *xReadRow)
{
    // A null variant afterwards tells the caller that there was no balance row, which a balance of
    // 0 could not show.
    if (xReadRow)
        *xReadRow = QVariant();
    // Without a row the move itself is the new balance, so -5 gives -5. In that case xRead keeps
    // the caller's value.
    if (!openOn(Query2, { u"select MC007 from $$INVMC WHERE MC001=:TB004 and MC002=:TB012 "_s },
            { { u"TB004"_s, xItem }, { u"TB012"_s, xWarehouse } }))
        return xSigned;
    const double balance = Query2.fieldByName(u"MC007"_s).asFloat();
    Query2.close();
    if (xRead)
        *xRead = balance;
    if (xReadRow)
        *xReadRow = balance;
    return addQuantity(xItem, balance, xSigned);
}

void TStockTxnDM::useInventorySlipTables()
{
    setTableRoles({ .master = u"INVTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA006"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA014"_s,
        .masterTransUser = u"TA015"_s,
        .detail = u"INVTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB018"_s,
        .detailTransDate = u"TB019"_s });
}

bool TStockTxnDM::readStockItem(const QString &xItem, double xQuantity, const QString &xUnit)
{
    // The fields outlive the line, so they are cleared before anything can fail or return early.
    FMB001NotNull = FMB022_Y = false;
    FLA017 = FLA018 = FLA019 = FLA020 = FLA013 = FUNIT_COST = FQUANTY = FMB064 = 0;
    try {
        // The conversion is given Query2; Query1 is opened for the item row afterwards.
        FQUANTY = stockChecks::toStockUnit(*this, Query2, xItem, xQuantity, xUnit);
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: UnitConvert ! "_s);
        return false;
    }
    // An unknown item, or one whose MB019 is not "Y", is no failure: the method returns true with
    // FQUANTY set and FMB001NotNull false. Callers need to test that flag before treating the item
    // as stocked.
    if (!openOn(Query1, { u"select * from $$INVMB WHERE MB001=:MB001"_s }, { { u"MB001"_s, xItem } })
        || Query1.fieldByName(u"MB019"_s).asString() != u"Y"_s)
        return true;
    FMB001NotNull = true;
    FMB064 = Query1.fieldByName(u"MB064"_s).asFloat();
    // An empty MB022 counts as yes, since "N" is the one value that turns the flag off.
    FMB022_Y = Query1.fieldByName(u"MB022"_s).asString() != u"N"_s;
    return true;
}

bool TStockTxnDM::costLine(const CostLine &xLine)
{
    // Query1 must still stand on the row that readStockItem opened. If the cost fails, the fields
    // below keep their earlier values.
    const std::optional<LineCost> cost = lineCost(xLine, Query1);
    if (!cost)
        return false;
    FLA013 = cost->amount;
    FUNIT_COST = cost->unit;
    FLA017 = cost->parts[0];
    FLA018 = cost->parts[1];
    FLA019 = cost->parts[2];
    FLA020 = cost->parts[3];
    // Filled when a ledger row was read back; on a confirm the converted quantity stays.
    if (cost->quantity)
        FQUANTY = *cost->quantity;
    return true;
}

bool TStockTxnDM::moveLine(const MovedLine &xLine, const QString &xItem, double xQuantity,
    const QString &xUnit, double xSign, double &xMoved)
{
    // No row to move is a success, and xMoved is left alone, so the caller has to give it a
    // sensible value beforehand.
    if (!openOn(Query2, xLine.sql, xLine.keys)) {
        Query2.close();
        return true;
    }
    const QString unit = Query2.fieldByName(xLine.unit).asString();
    const double before = Query2.fieldByName(xLine.quantity).asFloat();
    Query2.close();
    // The stored quantity is in that row's own unit, so the line's quantity is converted before
    // the two are added. With 30 pieces stored, 2 boxes of 12 and a sign of -1, the result is 30 -
    // 24 = 6.
    const std::optional<double> converted
        = counterNumber(u"UnitConvert"_s, { xItem, xQuantity, xUnit, unit }, xLine.convertLog);
    if (!converted)
        return false;
    // counter asks for QtyAdd even in mode "1", where addQuantity would add directly.
    const std::optional<double> moved = xLine.counter
        ? counterNumber(u"QtyAdd"_s, { xItem, before, xSign * *converted, QString() },
            u" Call Counter error: QtyAdd ! "_s)
        : addQuantity(xItem, before, xSign * *converted);
    if (!moved)
        return false;
    xMoved = *moved;
    return true;
}

bool TStockTxnDM::moveBalances(const QString &xItem, const QString &xOut, const QString &xIn, double xSigned,
    double &xOutBalance, double &xInBalance, QVariant &xOutRead, QVariant &xInRead)
{
    // A move within one warehouse changes nothing, so both balances are the one read. Taken as two
    // moves, a balance of 100 and a quantity of 5 would give 95 and 105, and neither would be
    // right.
    if (xOut == xIn) {
        const bool found
            = openOn(Query2, { u"select MC007 from $$INVMC WHERE MC001=:TB004 and MC002=:TB012 "_s },
                { { u"TB004"_s, xItem }, { u"TB012"_s, xOut } });
        xOutBalance = xInBalance = found ? Query2.fieldByName(u"MC007"_s).asFloat() : 0;
        xOutRead = xInRead = found ? QVariant(xOutBalance) : QVariant();
        Query2.close();
        return true;
    }
    // The issuing side takes the quantity with its sign turned round.
    const std::optional<double> issuing = newBalance(xItem, xOut, -xSigned, nullptr, &xOutRead);
    if (!issuing)
        return false;
    const std::optional<double> receiving = newBalance(xItem, xIn, xSigned, nullptr, &xInRead);
    if (!receiving)
        return false;
    // The balances are handed over once both sides have succeeded, but xOutRead and xInRead may
    // have changed even when the method returns false.
    xOutBalance = *issuing;
    xInBalance = *receiving;
    return true;
}

std::optional<TStockTxnDM::Lending> TStockTxnDM::settleLending(const QStringList &xKey, const QString &xItem,
    double xQuantity, const QString &xUnit, double xSign, double xPackages, LendingMove xMove)
{
    Lending lending;
    // A short key or a blank part means the line has no lending to settle. The untouched Lending
    // goes back as a normal result, while an empty optional means that a counter failed.
    if (xKey.size() < 3
        || std::any_of(xKey.begin(), xKey.end(), [](const QString &x) { return plat::trim(x).isEmpty(); }))
        return lending;
    if (!openOn(Query2,
            { u"select * from $$INVTG "_s, u"where TG001=:TG001 and TG002=:TG002"_s,
                u"      and TG003=:TG003 "_s },
            { { u"TG001"_s, xKey[0] }, { u"TG002"_s, xKey[1] }, { u"TG003"_s, xKey[2] } })) {
        Query2.close();
        return lending;
    }
    lending.found = true;
    lending.flag = Query2.fieldByName(u"FLAG"_s).asInteger();
    lending.settled = Query2.fieldByName(u"TG020"_s).asFloat();
    lending.returned = Query2.fieldByName(u"TG021"_s).asFloat();
    const double packages = Query2.fieldByName(u"TG029"_s).asFloat();
    const QString lentItem = Query2.fieldByName(u"TG004"_s).asString();
    const QString unit = Query2.fieldByName(u"TG010"_s).asString();
    Query2.close();
    // The quantity in the lending line's unit.
    const std::optional<double> converted = counterNumber(
        u"UnitConvert"_s, { xItem, xQuantity, xUnit, unit }, u" Call Counter error: UnitConvert ! "_s);
    if (!converted)
        return std::nullopt;
    // The references let one calculation serve both moves: moved is the figure that changes and
    // other is the one that is just added to the total.
    double &moved = xMove == LendingMove::Settled ? lending.settled : lending.returned;
    const double &other = xMove == LendingMove::Settled ? lending.returned : lending.settled;
    const std::optional<double> newMoved = addQuantity(xItem, moved, xSign * *converted);
    if (!newMoved)
        return std::nullopt;
    // In mode "1", with 4 settled, 3 returned and 2 more being settled, newMoved is 6 and the
    // total is 9.
    const std::optional<double> total = addQuantity(lentItem, other, *newMoved);
    if (!total)
        return std::nullopt;
    // Writes through the reference into settled or returned, after the last step that can fail.
    moved = *newMoved;
    lending.total = *total;
    // Packages are added as plain numbers, without unit conversion or counter, whatever the mode.
    lending.packages = packages + xSign * xPackages;
    return lending;
}

QString TStockTxnDM::localAmountDigits()
{
    // Kept when the read throws.
    QString digits = u"2"_s;
    try {
        openOn(Query2, { u"select MF003,MF004,MF005,MF006 from $$CMSMF WHERE MF001=:MF001"_s },
            { { u"MF001"_s, GetSystemValue(u"Sys003"_s) } });
        digits = Query2.fieldByName(u"MF004"_s).asString();
    } catch (const std::exception &) {
    }
    Query2.close();
    return digits;
}

void TStockTxnDM::lotDates(QString &xFirst, QString &xSecond) const
{
    // Needs Query1 on the item row. For an item with "N" both dates stay as the caller set them.
    if (Query1.fieldByName(u"MB022"_s).asString() == u"N"_s)
        return;
    // Both dates count from confirmDate and not from each other: with 30 and 60 days, the second
    // falls 60 days after the confirm date.
    xFirst = YmdAdd(confirmDate, u"D"_s, Query1.fieldByName(u"MB023"_s).asInteger());
    xSecond = YmdAdd(confirmDate, u"D"_s, Query1.fieldByName(u"MB024"_s).asInteger());
}

bool TStockTxnDM::masterConfirmed()
{
    // The status is read afresh from the table and QrySourceM supplies the keys alone, so a change
    // made since that row was loaded is seen.
    const bool confirmed = openOn(Query2,
                               { u"select "_s + sMFldConfirmStatus + u" from $$"_s + sMTable + u" WHERE "_s
                                   + sMFldSlipType + u"=:K1 AND "_s + sMFldSlipCode + u"=:K2"_s },
                               { { u"K1"_s, QrySourceM.fieldByName(sMFldSlipType).asString() },
                                   { u"K2"_s, QrySourceM.fieldByName(sMFldSlipCode).asString() } })
        && Query2.fieldByName(sMFldConfirmStatus).asString() == u"Y"_s;
    Query2.close();
    return confirmed;
}

QString TStockTxnDM::billNumber(bool xMade, const QString &xType, const QString &xBills, const QString &xDate)
{
    // "@@" marks that no bill is wanted, and postBill passes over it without a message.
    return xMade && !xType.isEmpty() ? GetSeqNo(QVariantList { xType }, xBills, u"TA001,TA002"_s, xDate)
                                     : u"@@"_s;
}

void TStockTxnDM::prepareDetailSourceData()
{
    // A bill left over from earlier work must not be confirmed along with the new details.
    FPendingBillWritten.clear();
    TCheckedTxnDM::prepareDetailSourceData();
}

void TStockTxnDM::postBill(const Bill &xBill, const std::function<QString()> &xWrite)
{
    // Cleared before the early returns, so confirmPendingBill has nothing to do unless this call
    // writes a bill.
    FPendingBillWritten.clear();
    // A failed number is reported to the user but does not throw, so the slip itself goes on.
    if (xBill.number == u"ERROR"_s) {
        setReturnSeq(u"取到的結帳單號為UnKnow 無法產生結帳單!!"_s);
        return;
    }
    if (xBill.number == u"@@"_s || plat::trim(xBill.number).isEmpty())
        return;
    // Moves the shared cursor, so xWrite works with the last line current and callers cannot
    // expect their old position afterwards.
    QrySourceD.last();
    QString written;
    try {
        // Rolled back by the scope unless the bill is written; inside the
        // line's transaction a part of it.
        plat::db::Transaction transaction(Database1);
        // An empty answer from xWrite means that no bill was written. In an ordinary run that ends
        // quietly and the scope rolls back; under billWithStatus it becomes an error.
        if ((written = xWrite()).isEmpty()) {
            if (!FBillWithStatus)
                return;
            const QStringList msg = vMsg.toStringList();
            throw plat::Error(u"結帳單寫入失敗 "_s + xBill.type + u' ' + msg.value(1) + u' ' + msg.value(0));
        }
        transaction.commit();
    } catch (const std::exception &e) {
        writeLog(u"  Failed: "_s + plat::errorText(e));
        // Passed on so that the caller of billWithStatus learns of the failure; otherwise the log
        // entry is all that remains.
        if (FBillWithStatus)
            throw;
        return;
    }
    setReturnSeq(plat::format(u" 帳單號碼: %s-%s "_s, { xBill.type, written }));
    // Reached after the commit, so a bill that was rolled back cannot become the pending one.
    FPendingBill = xBill;
    FPendingBillWritten = written;
}

void TStockTxnDM::clearBillSettings()
{
    FIsNotNull = false;
    FMQ020.clear();
    FMQ021.clear();
    FMQ015.clear();
}

void TStockTxnDM::billWithStatus(const std::function<void()> &xStart, const std::function<void()> &xEachLine,
    const std::function<void()> &xMake)
{
    // Leaves before anything is changed unless this is a confirm, the detail query has a status
    // parameter and the table already shows the slip as confirmed.
    if (FAction != u"A"_s || FDetailStatusParam.isEmpty() || !masterConfirmed())
        return;
    // Runs on every way out from here, also when xMake throws. It leaves QrySourceD closed with
    // its usual status, so a later user has to open it again.
    const auto restore = qScopeGuard([this] {
        QrySourceD.close();
        QrySourceD.paramByName(FDetailStatusParam).setAsString(TargetConfirmStatus);
        FBillWithStatus = false;
    });
    // The query is closed and reopened so that the new parameter takes effect. The lines are now
    // the confirmed ones, no longer those picked by TargetConfirmStatus.
    QrySourceD.close();
    QrySourceD.paramByName(FDetailStatusParam).setAsString(u"Y"_s);
    QrySourceD.open();
    if (QrySourceD.isEmpty())
        return;
    // The callbacks run in a fixed order: xStart once, xEachLine per line with the cursor on it,
    // then xMake, which can use what the lines gathered.
    xStart();
    for (QrySourceD.first(); !QrySourceD.eof(); QrySourceD.next())
        xEachLine();
    Query1.close();
    Query2.close();
    // Raised just for xMake, where it makes postBill throw on a failed write and not merely log
    // it.
    FBillWithStatus = true;
    xMake();
}

void TStockTxnDM::confirmPendingBill()
{
    // Taking the number and emptying the field in one step means that a second call does nothing,
    // even if this confirm fails.
    const QString written = std::exchange(FPendingBillWritten, QString());
    if (written.isEmpty() || !FPendingBill.confirm)
        return;
    // An exception from the bill's own engine ends here, so a failed confirm does not fail the
    // slip that produced the bill.
    try {
        QString error;
        QVariant desc;
        ConfirmByTxnCode(QVariantList { FPendingBill.engine, CompanyID(), u"S"_s, FUserID, QString(),
                             QVariantList { QString(), u"N"_s, u"DO"_s, FPendingBill.type, written, 1,
                                 QString(), FPendingBill.date } },
            nullptr, error, desc, nullptr, DataModule(), this);
    } catch (const std::exception &) {
        // The bill stays unconfirmed.
        if (!FPendingBill.failureLog.isEmpty())
            writeLog(FPendingBill.failureLog);
    }
}
