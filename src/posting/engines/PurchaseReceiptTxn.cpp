/*
 * Posts purchase receipts (PURTG with lines PURTH) to stock, supplier, price, order and lending
 * tables, and writes the payable bill. For each line BeforeStartTransaction has prepareLine work
 * out the figures and keep them in members; updateOtherTables then hands those members to the
 * updaters, so it must not run on a line that was not prepared. The bill takes its own path:
 * WithMasterStatus goes over the lines again, collects the bill settings and ends in makeBill, and
 * AfterMasterDone confirms the bill once the master is done. The sign of a posting comes from
 * FAction, "A" adding and other actions taking back.
 */
#include "posting/engines/PurchaseReceiptTxn.h"

#include "core/NumberUtils.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// The line columns its ledger, batch and movement rows name.
const TStockTxnDM::RowColumns kPurchaseReceiptRowColumns { .type = u"TH001"_s,
    .code = u"TH002"_s,
    .seq = u"TH003"_s,
    .item = u"TH004"_s,
    .name = u"TH005"_s,
    .spec = u"TH006"_s,
    .warehouse = u"TH009"_s,
    .lot = u"TH010"_s };

} // namespace

TPurchaseReceiptTxnDM::TPurchaseReceiptTxnDM(const QString &xTxnCode)
{
    // Stored first because the updaters created below take it as an argument.
    FTxnCode = xTxnCode;
    setTableRoles({ .master = u"PURTG"_s,
        .masterType = u"TG001"_s,
        .masterCode = u"TG002"_s,
        .masterStatus = u"TG013"_s,
        .masterTransDate = u"TG003"_s,
        .masterSlipDate = u"TG014"_s,
        .detail = u"PURTH"_s,
        .detailType = u"TH001"_s,
        .detailCode = u"TH002"_s,
        .detailSeq = u"TH003"_s,
        .detailStatus = u"TH030"_s,
        .detailTransUser = u"TH038"_s });
    createStockUpdaters();
    aUpdPURTDObj = std::make_unique<TUpdatePURTD>(FTxnCode, Database1);
    aUpdPURMAObj = std::make_unique<TUpdatePURMA>(FTxnCode, Database1);
    aUpdPURMBObj = std::make_unique<TUpdatePURMB>(FTxnCode, Database1);
    aUpdACPTAObj = std::make_unique<TUpdateACPTA>(FTxnCode, Database1);
    aUpdINVTGObj = std::make_unique<TUpdateINVTG>(FTxnCode, Database1);
}

// The updaters go before the run's connection.
TPurchaseReceiptTxnDM::~TPurchaseReceiptTxnDM() = default;

// Drops what the previous receipt left in the bill members, so that its number or dates cannot
// reach the next bill. FMode is read once here and decides in prepareStock whether the costing
// quantity is converted.
void TPurchaseReceiptTxnDM::startReceipt()
{
    clearBillSettings();
    FACPTASeqNo.clear();
    FTA044.clear();
    FMAXDAY.clear();
    FMode = GetSystemValue(u"Sys024"_s);
}

// Tries the references in order and refuses on the first one whose query finds a row, returning
// true. False means that none of them matched.
bool TPurchaseReceiptTxnDM::refuseOnReference(
    const QList<Reference> &xReferences, const lineUpdaters::Values &xValues)
{
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    const QString code = QrySourceM.fieldByName(sMFldSlipCode).asString();
    for (const Reference &reference : xReferences) {
        // One list of values serves all the statements, so each gets just the parameters its text
        // names after a colon.
        const QString statement = reference.sql.join(u' ');
        lineUpdaters::Values values;
        for (const auto &value : xValues)
            if (statement.contains(u':' + value.first))
                values << value;
        if (!openOn(Query1, reference.sql, values))
            continue;
        // The columns are copied out before Query1 is closed, since message and values are built
        // afterwards.
        QVariantList found;
        for (const QString &column : reference.columns)
            found << lineUpdaters::text(Query1, column);
        Query1.close();
        // Stays a null QVariant unless one of the three kinds below applies.
        QVariant given;
        if (reference.values == Reference::Columns) {
            given = found;
        } else if (reference.values == Reference::Joined) {
            // Joined turns the found columns into one text: A1, 0001 and 0003 become A1-0001-0003.
            QStringList texts;
            for (const QVariant &v : std::as_const(found))
                texts << v.toString();
            given = QVariantList { texts.join(u'-') };
        } else if (reference.values == Reference::Empty) {
            given = QVariantList { QString() };
        }
        // With withKey the receipt's type and number come before the found columns, so the
        // placeholders of the log text must be in that order.
        refuse(plat::format(reference.log, reference.withKey ? QVariantList { type, code } + found : found),
            given, reference.code);
        return true;
    }
    Query1.close();
    return false;
}

// ----- the line's values

void TPurchaseReceiptTxnDM::BeforeStartTransaction()
{
    TbaseTxnDM::BeforeStartTransaction();
    // A counter that fails leaves the line without values of its own: it is skipped.
    if (!prepareLine())
        FDoContinue = false;
    // prepareLine can return early with a query still open, so both are closed here whatever the
    // outcome.
    Query1.close();
    Query2.close();
}

// The steps build on each other: FMAXDAY is needed by preparePrice and FQUANTY by prepareStock.
// False means a counter failed, and the members may then be half filled.
bool TPurchaseReceiptTxnDM::prepareLine()
{
    // Clears what the line before left behind. FMB001NotNull stays false for an item without stock
    // keeping, which makes updateOtherTables skip the stock tables.
    FUpdateMore = false;
    FMAXDAY = line(u"TH014"_s);
    FMB001NotNull = FMB022_Y = false;
    FQUANTY = 0;
    const QString item = line(u"TH004"_s);
    // Stock figures are based on this converted quantity, not on TH015 as entered in unit TH008.
    const std::optional<double> quantity
        = counterNumber(u"UnitConvert"_s, { item, lineNumber(u"TH015"_s), line(u"TH008"_s), QString() },
            u" Call Counter error: UnitConvert ! "_s);
    if (!quantity)
        return false;
    FQUANTY = *quantity;

    const QStringList currencyRow { u"select MF003,MF004,MF005,MF006 from $$CMSMF WHERE MF001=:MF001"_s };
    // Three outcomes are possible for rounding: a currency row gives its own digits, a missing row
    // gives an empty text that strToIntDef turns into 0, and a read that throws leaves 2 for
    // whatever was not yet assigned.
    QString unitDigits = u"2"_s, amountDigits = u"2"_s;
    FBit = FBitA = u"2"_s;
    try {
        // A currency without a row has no decimals.
        const bool found = openOn(Query1, currencyRow, { { u"MF001"_s, GetSystemValue(u"Sys003"_s) } });
        FBit = found ? Query1.fieldByName(u"MF004"_s).asString() : QString();
        FBitA = unitDigits = found ? Query1.fieldByName(u"MF005"_s).asString() : QString();
        amountDigits = found ? Query1.fieldByName(u"MF006"_s).asString() : QString();
    } catch (const std::exception &) {
    }
    // FBitB belongs to the receipt's currency TG007, while FBitA above belongs to the local
    // currency; updateINVMB needs both.
    FBitB = u"2"_s;
    try {
        FBitB = openOn(Query1, currencyRow, { { u"MF001"_s, line(u"TG007"_s) } })
            ? Query1.fieldByName(u"MF005"_s).asString()
            : QString();
    } catch (const std::exception &) {
    }
    Query1.close();

    FMB064 = 0;
    // Query1 stays open as xItem while prepareStock runs, which is why that method does its own
    // lookups on Query2.
    if (openOn(Query1, { u"select * from $$INVMB WHERE MB001=:MB001"_s }, { { u"MB001"_s, item } })
        && Query1.fieldByName(u"MB019"_s).asString() == u"Y"_s
        && !prepareStock(Query1, plat::strToIntDef(plat::trim(unitDigits), 0),
            plat::strToIntDef(plat::trim(amountDigits), 0)))
        return false;
    Query1.close();
    if (!preparePrice() || !prepareOrderLine())
        return false;
    // Returns nothing because a receipt that cannot be billed is still posted.
    prepareBillLine();
    return prepareLending();
}

// Works out the item's new total, its new balance in the warehouse and the cost. Confirming 10 on
// a total of 100 and a balance of 30 gives 110 and 40; un-confirming 10 gives 90 and 20.
bool TPurchaseReceiptTxnDM::prepareStock(plat::db::Query &xItem, int xUnitDigits, int xAmountDigits)
{
    const QString item = line(u"TH004"_s);
    FMB001NotNull = true;
    FMB064 = xItem.fieldByName(u"MB064"_s).asFloat();
    // Any value but "N" sends the line to the batch and movement tables as well.
    FMB022_Y = xItem.fieldByName(u"MB022"_s).asString() != u"N"_s;
    // Final for a confirm; an un-confirm replaces it below with a total based on the ledger.
    std::optional<double> total = addQuantity(item, FMB064, FQUANTY);
    if (!total)
        return false;
    FAQUANTY = *total;
    // q is the quantity used for costing alone. In mode "2" it comes from QtyDToS, while FAQUANTY
    // remains based on FQUANTY.
    double q = FQUANTY;
    if (FMode == u"2"_s) {
        const std::optional<double> costed = counterNumber(u"QtyDToS"_s,
            { item, FQUANTY, 0, line(u"TH008"_s), line(u"TH008"_s) }, u" Call Counter error: QtyDToS ! "_s);
        if (!costed)
            return false;
        q = *costed;
    }
    const double s = FAction == u"A"_s ? 1 : -1;
    if (FAction == u"A"_s) {
        if (!confirmCost(q, xItem, xUnitDigits, xAmountDigits))
            return false;
    } else {
        // Back by what the confirm put into the ledger.
        double posted = 0;
        // Zeroed first, so a line without a ledger row takes nothing off the total and carries no
        // cost.
        FCOST = 0;
        FPACKQTY = 0;
        if (openOn(Query2,
                { u"select LA011,LA013,LA021 from $$INVLA WHERE LA006=:TH001 and LA007=:TH002 and LA008=:TH003 "_s },
                { { u"TH001"_s, line(u"TH001"_s) }, { u"TH002"_s, line(u"TH002"_s) },
                    { u"TH003"_s, line(u"TH003"_s) } })) {
            // Cost and packages also come from the ledger row, so the reversal uses the posted
            // figures even if costs have changed since.
            posted = Query2.fieldByName(u"LA011"_s).asFloat();
            FCOST = Query2.fieldByName(u"LA013"_s).asFloat();
            FPACKQTY = Query2.fieldByName(u"LA021"_s).asFloat();
        }
        Query2.close();
        total = addQuantity(item, FMB064, -posted);
        if (!total)
            return false;
        FAQUANTY = *total;
    }
    // An item new to the warehouse has no INVMC row; its balance is then the movement itself, 10
    // for a confirmed 10.
    if (openOn(Query2, { u"select MC007 from $$INVMC WHERE MC001=:TH004 and MC002=:TH009 "_s },
            { { u"TH004"_s, item }, { u"TH009"_s, line(u"TH009"_s) } })) {
        // Kept next to the new balance because updateINVMC hands over both, the old one as
        // mc007Read.
        FMC007_Old = Query2.fieldByName(u"MC007"_s).asFloat();
        Query2.close();
        const std::optional<double> balance = addQuantity(item, FMC007_Old, s * FQUANTY);
        if (!balance)
            return false;
        FMC007 = *balance;
    } else {
        FMC007_Old = 0;
        FMC007 = s * FQUANTY;
    }
    Query2.close();
    return true;
}

// Empty unless TH044 is "Y" and TH052 is not zero. With TH052 at 50, rate TG008 at 30 and TH019,
// TH020, TH055 at 100, 5 and 2, the result is 50 + 30 * 93 = 2840.
std::optional<double> TPurchaseReceiptTxnDM::extraCostAmount() const
{
    if (line(u"TH044"_s) != u"Y"_s || CompareFloat(lineNumber(u"TH052"_s), 0) == 0)
        return std::nullopt;
    return lineNumber(u"TH052"_s)
        + lineNumber(u"TG008"_s) * (lineNumber(u"TH019"_s) - lineNumber(u"TH020"_s) - lineNumber(u"TH055"_s));
}

// Takes the second value of the Tax counter's answer. A counter that throws is logged and gives an
// empty result, which differs from an amount of 0.
std::optional<double> TPurchaseReceiptTxnDM::untaxed(double xAmount)
{
    try {
        return GetCounter(u"Tax"_s,
            QVariantList { GetSystemValue(u"Sys003"_s), xAmount, line(u"TG010"_s), lineNumber(u"TG030"_s) })
            .toList()
            .value(1)
            .toDouble();
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: Tax ! "_s);
        return std::nullopt;
    }
}

// Rounds the unit cost to the currency's digits, so 12.346 becomes 12.35 with two.
void TPurchaseReceiptTxnDM::finishCost(double xQ, int xUnitDigits)
{
    FAQUANTY2 = xQ;
    FUNIT_COST = RoundDec(xUnitDigits, FUNIT_COST);
    // MC004 "2" means the line is posted without cost: every cost member is cleared, after the
    // rounding, while quantity and packages keep their values.
    if (line(u"MC004"_s) == u"2"_s)
        FLA017 = FLA018 = FLA019 = FLA020 = FLA013 = FUNIT_COST = FCOST = 0;
    FPACKQTY = lineNumber(u"TH050"_s);
}

// FPRICE starts as the line's own price. The newest supplier price row dated no later than FMAXDAY
// supplies nothing but its tax flag, so without such a row the line's price stands. updatePURMB
// uses the result.
bool TPurchaseReceiptTxnDM::preparePrice()
{
    FPRICE = lineNumber(u"TH018"_s);
    if (!openOn(Query2,
            { u"select MB013 from $$PURMB WHERE MB001=:TH004 and MB002=:TG005 and MB003=:TG007 and MB004=:TH008 and MB014<=:MB014 ORDER BY MB014 DESC"_s },
            { { u"TH004"_s, line(u"TH004"_s) }, { u"TG005"_s, line(u"TG005"_s) },
                { u"TG007"_s, line(u"TG007"_s) }, { u"TH008"_s, line(u"TH008"_s) },
                { u"MB014"_s, FMAXDAY } })) {
        Query2.close();
        return true;
    }
    const QString taxFlag = Query2.fieldByName(u"MB013"_s).asString();
    Query2.close();
    // The line's price restated for the tax flag of the price row.
    const std::optional<double> price = counterNumber(u"ChangeTax"_s,
        { lineNumber(u"TH018"_s), taxFlag, line(u"TG010"_s), line(u"TG007"_s), lineNumber(u"TG030"_s) },
        u"Call Counter error: ChangeTax ! "_s);
    if (!price)
        return false;
    FPRICE = *price;
    return true;
}

// Works out the order line's new received total. With 40 received and a receipt of 2 boxes that
// converts to 24, a confirm gives 64 and the un-confirm brings it back to 40. A receipt without an
// order line is no failure.
bool TPurchaseReceiptTxnDM::prepareOrderLine()
{
    FPUR_QUANTY = FPUR_PACKQUANTY = 0;
    FTDFlag = QVariant();
    if (!openOn(Query2,
            { u"select TD009,TD015,TD031,FLAG from $$PURTD WHERE TD001=:TH011 and TD002=:TH012 and TD003=:TH013 "_s },
            { { u"TH011"_s, line(u"TH011"_s) }, { u"TH012"_s, line(u"TH012"_s) },
                { u"TH013"_s, line(u"TH013"_s) } })) {
        Query2.close();
        return true;
    }
    const QString unit = Query2.fieldByName(u"TD009"_s).asString();
    const double received = Query2.fieldByName(u"TD015"_s).asFloat();
    const double packages = Query2.fieldByName(u"TD031"_s).asFloat();
    // Read in the same row as the quantities and passed along with the new totals as readFlag.
    FTDFlag = Query2.fieldByName(u"FLAG"_s).asInteger();
    Query2.close();
    const double s = FAction == u"A"_s ? 1 : -1;
    const QString item = line(u"TH004"_s);
    // The posted quantity in the order line's unit.
    const std::optional<double> converted = counterNumber(u"UnitConvert"_s,
        { item, lineNumber(u"TH015"_s), line(u"TH008"_s), unit }, u" Call Counter error: UnitConvert ! "_s);
    if (!converted)
        return false;
    const std::optional<double> total = addQuantity(item, received, s * *converted);
    if (!total)
        return false;
    FPUR_QUANTY = *total;
    // Packages are added as they are, without a unit conversion.
    FPUR_PACKQUANTY = packages + s * lineNumber(u"TH050"_s);
    return true;
}

// FIsNotNull set to true marks the receipt as not billable, and makeBill then asks for no number.
// It takes one line to do so: a bill line that is not void already names the receipt, or TH031 or
// TH026 is not "N".
void TPurchaseReceiptTxnDM::prepareBillLine()
{
    // Once a line has set the mark, later lines no longer query for it or change the FMQ members.
    if (!FIsNotNull) {
        const bool billed = openOn(Query2,
            { u"select TB001 from $$ACPTB WHERE TB005=:TH001 and TB006=:TH002 AND TB012<>'V' "_s },
            { { u"TH001"_s, line(u"TH001"_s) }, { u"TH002"_s, line(u"TH002"_s) } });
        Query2.close();
        if (billed || line(u"TH031"_s) != u"N"_s || line(u"TH026"_s) != u"N"_s) {
            FIsNotNull = true;
        } else {
            FMQ020 = line(u"MQ020"_s);
            FMQ021 = line(u"MQ021"_s);
            FMQ015 = line(u"MQ015"_s);
        }
    }
    prepareBillSettings();
}

// The line's quantity and packages are settled against the document named in TH021 to TH023, with
// the sign of the action. An empty result means failure and the line is skipped.
bool TPurchaseReceiptTxnDM::prepareLending()
{
    const std::optional<Lending> lending
        = settleLending({ line(u"TH021"_s), line(u"TH022"_s), line(u"TH023"_s) }, line(u"TH004"_s),
            lineNumber(u"TH015"_s), line(u"TH008"_s), FAction == u"A"_s ? 1 : -1, lineNumber(u"TH050"_s));
    if (!lending)
        return false;
    FTG020 = lending->settled;
    FTG009 = lending->total;
    FTG029 = lending->packages;
    FTGFlag = lending->flag;
    return true;
}

// ----- the line's postings

bool TPurchaseReceiptTxnDM::updateOtherTables()
{
    // The first updater that fails ends the line's postings, since the calls are chained. Items
    // without stock keeping go straight to the supplier, price, order and lending updates below.
    if (FMB001NotNull) {
        if (!updateINVMB() || !updateINVMC() || !updateINVLA())
            return false;
        if (FMB022_Y && (!updateINVME() || !updateINVMF()))
            return false;
    }
    return updatePURMA() && updatePURMB() && updatePURTD() && updateINVTG();
}

bool TPurchaseReceiptTxnDM::updateINVMB()
{
    // FAQUANTY is the new total and mb064 the one it was computed from.
    return callUpdater(*aUpdINVMBObj, QrySourceD,
        TUpdateINVMB::Receipt { .date = FMAXDAY,
            .quantity = FAQUANTY,
            .cost = FCOST,
            .lastPrice = FUpdateMore,
            .quantity2 = FAQUANTY2,
            .localPriceDigits = FBitA,
            .receiptPriceDigits = FBitB,
            .myCost = MYCOST,
            .packs = FPACKQTY,
            .localCurrency = GetSystemValue(u"Sys003"_s),
            .mb064 = FMB064 });
}

bool TPurchaseReceiptTxnDM::updateINVMC()
{
    // Quantity is the new balance, not the movement. Direction is 1 for either action, as the sign
    // is already contained in FMC007.
    return arrayUpdate(*aUpdINVMCObj,
        TUpdateINVMC::StockRow { .database = Database1.defaultDatabase(),
            .item = line(u"TH004"_s),
            .warehouse = line(u"TH009"_s),
            .quantity = FMC007,
            .amount = FCOST,
            .mc007Read = FMC007_Old,
            .direction = 1,
            .packs = lineNumber(u"TH050"_s),
            .engine = QString() });
}

bool TPurchaseReceiptTxnDM::updateINVLA()
{
    TUpdateINVLA::LedgerRow row = ledgerRow(kPurchaseReceiptRowColumns);
    row.direction = 1;
    row.la010 = line(u"MA002"_s);
    row.amount = FCOST;
    row.kind = u"1"_s;
    row.la015 = u"Y"_s;
    row.packs = FPACKQTY;
    // The result is held back so that reportLedger runs whether or not the row was written.
    const bool result = arrayUpdate(*aUpdINVLAObj, row);
    reportLedger(line(u"TH001"_s), line(u"TH002"_s), line(u"TH003"_s));
    return result;
}

bool TPurchaseReceiptTxnDM::updateINVME()
{
    // The shared column map fills the common fields; the two assigned here come from this
    // receipt's own columns.
    TUpdateINVME::Batch row = batchRow(kPurchaseReceiptRowColumns);
    row.me009 = line(u"TH036"_s);
    row.me010 = line(u"TH037"_s);
    return sourceUpdate(*aUpdINVMEObj, row);
}

bool TPurchaseReceiptTxnDM::updateINVMF()
{
    TUpdateINVMF::MovementRow row = movementRow(kPurchaseReceiptRowColumns);
    row.direction = 1;
    row.kind = u"1"_s;
    row.packs = FPACKQTY;
    return arrayUpdate(*aUpdINVMFObj, row);
}

bool TPurchaseReceiptTxnDM::updatePURMA()
{
    return callUpdater(*aUpdPURMAObj, QrySourceD, UpdateOn { .date = FMAXDAY });
}

bool TPurchaseReceiptTxnDM::updatePURMB()
{
    // Hands over the price restated for the tax flag and the converted quantity, not TH018 and
    // TH015 as entered.
    return callUpdater(
        *aUpdPURMBObj, QrySourceD, PricedLine { .date = FMAXDAY, .price = FPRICE, .quantity = FQUANTY });
}

bool TPurchaseReceiptTxnDM::updatePURTD()
{
    // These are the totals computed in prepareOrderLine, both 0 when no order line was found.
    return callUpdater(*aUpdPURTDObj, QrySourceD,
        TUpdatePURTD::Quantities {
            .date = FMAXDAY, .quantity = FPUR_QUANTY, .second = FPUR_PACKQUANTY, .readFlag = FTDFlag });
}

bool TPurchaseReceiptTxnDM::updateINVTG()
{
    // Mind the names: settled receives FTG009, which prepareLending took from lending->total,
    // while lending->settled travels as tg020.
    return callUpdater(*aUpdINVTGObj, QrySourceD,
        TUpdateINVTG::Receipt {
            .date = FMAXDAY, .settled = FTG009, .tg020 = FTG020, .tg029 = FTG029, .readFlag = FTGFlag });
}

bool TPurchaseReceiptTxnDM::updateACPTA()
{
    // FACPTASeqNo must be set first, which makeBill does. The bill is dated by billDate() and not
    // by the line's FMAXDAY.
    return callUpdater(*aUpdACPTAObj, QrySourceD,
        TUpdateACPTA::ReceiptBill { .date = billDate(),
            .number = FACPTASeqNo,
            .billType = FMQ021,
            .digits = FBit,
            .database = FDBName,
            .currency = GetSystemValue(u"Sys003"_s),
            .ta044 = FTA044 });
}

// ----- the payable bill

void TPurchaseReceiptTxnDM::WithMasterStatus()
{
    // Only a receipt confirmed whole gets its bill, with its status, from its
    // lines as they stand: a run that posts no line bills it as well.
    billWithStatus(
        [this] {
            // The reset has to come before the lines are visited, because prepareBillLine collects
            // its settings into the members cleared here.
            startReceipt();
            FBit = u"2"_s;
            try {
                FBit = openOn(Query1, { u"select MF004 from $$CMSMF WHERE MF001=:MF001"_s },
                           { { u"MF001"_s, GetSystemValue(u"Sys003"_s) } })
                    ? Query1.fieldByName(u"MF004"_s).asString()
                    : QString();
            } catch (const std::exception &) {
                // The line's default, as prepareLine keeps it.
            }
            Query1.close();
        },
        [this] {
            // Set again from the line because startReceipt emptied it and prepareLine does not run
            // on this path.
            FMAXDAY = line(u"TH014"_s);
            prepareBillLine();
        },
        [this] { makeBill(); });
}

// The bill's confirmation waits for the base step and applies to a confirm whose master really
// became confirmed; an un-confirm passes through.
void TPurchaseReceiptTxnDM::AfterMasterDone()
{
    TbaseTxnDM::AfterMasterDone();
    // A bill written with a status that did not commit went with it.
    if (FAction == u"A"_s && masterConfirmed())
        confirmPendingBill();
}

void TPurchaseReceiptTxnDM::makeBill()
{
    // A number is asked for only if no line blocked the bill and FMQ020 is not "N".
    FACPTASeqNo = billNumber(!FIsNotNull && FMQ020 != u"N"_s, FMQ021, u"ACPTA"_s, billDate());
    // Written under a later number when its own was taken.
    postBill({ FMQ021, FACPTASeqNo, u"TXNACPI02"_s, billDate(), u" TXNACPI02 Transaction Error ! "_s,
                 FMQ015 == u"Y"_s && confirmsBill() },
        [this] { return updateACPTA() ? aUpdACPTAObj->WrittenBillNo() : QString(); });
}
