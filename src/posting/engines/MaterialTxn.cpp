/*
 * Works out what a material line moves and what it costs. A confirm prices the converted quantity
 * through costLine, while an un-confirm replaces quantity and cost with those of the line's ledger
 * row.
 */
#include "posting/engines/MaterialTxn.h"

#include "core/NumberUtils.h"

using namespace Qt::StringLiterals;

bool TMaterialTxnDM::costMaterial(const MaterialLine &xLine)
{
    // Cleared first, so that the early returns below do not leave the previous line's cost behind.
    FCOST = FLedgerPack = 0;
    // A quantity that cannot be converted would post nothing as if it had.
    if (!readStockItem(xLine.item, xLine.quantity, xLine.unit))
        return false;
    if (!FMB001NotNull)
        return true;
    if (FAction == u"A"_s) {
        CostLine line { xLine.type, xLine.code, xLine.seq, xLine.item, xLine.unit, xLine.warehouseKind,
            FQUANTY, std::nullopt, GetSystemValue(u"sys014"_s) == u"1"_s };
        line.stockUnits = true;
        if (!costLine(line))
            return false;
        FCOST = FLA013;
        return true;
    }
    const CostDigits digits = costDigits();
    // Drops the quantity readStockItem converted: without a ledger row the un-confirm has nothing
    // to move back, yet still succeeds.
    FQUANTY = FUNIT_COST = 0;
    if (openOn(Query2,
            { u"select * from $$INVLA "_s, u" where LA006=:LA006 and LA007=:LA007 and LA008=:LA008"_s },
            { { u"LA006"_s, xLine.type }, { u"LA007"_s, xLine.code }, { u"LA008"_s, xLine.seq } })) {
        FUNIT_COST = RoundDec(digits.unit, Query2.fieldByName(u"LA012"_s).asFloat());
        FCOST = RoundDec(digits.amount, Query2.fieldByName(u"LA013"_s).asFloat());
        FQUANTY = Query2.fieldByName(u"LA011"_s).asFloat();
        FLedgerPack = Query2.fieldByName(u"LA021"_s).asFloat();
    }
    Query2.close();
    return true;
}
