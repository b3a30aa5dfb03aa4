// TMaterialTxnDM: what the engines that move manufacturing material at cost
// share (issue and return, production receipt, subcontract receipt and return):
// a line's quantity in stock units and its cost.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"

class QN_CORE_EXPORT TMaterialTxnDM : public TStockTxnDM {
public:
    // The line's cost amount (the parts' sum on a confirm, the ledger's on an
    // un-confirm) and, on an un-confirm, the ledger row's package quantity.
    double FCOST = 0, FLedgerPack = 0;

protected:
    // A line of xQuantity of xItem in xUnit, posted to a warehouse of kind
    // xWarehouseKind under the ledger key xType-xCode-xSeq.
    struct MaterialLine {
        QString type, code, seq, item, unit, warehouseKind;
        double quantity = 0;
    };
    // FQUANTY in stock units ("UnitConvert"); for a stock-managed item
    // (FMB001NotNull, FMB022_Y) on a confirm the cost parts FLA017-FLA020 of
    // the quantity by Sys014 ("1": the item's MB057-MB060, else the latest
    // INVLB row with a cost, else those), their sum FLA013 = FCOST and the unit
    // cost FUNIT_COST, all 0 in a warehouse of kind "2"; on an un-confirm the
    // quantity, unit cost, amount and package quantity of the line's ledger
    // row (0 without one). False when the conversion failed: the line fails.
    bool costMaterial(const MaterialLine &xLine);
};
