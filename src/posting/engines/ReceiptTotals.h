// The totals of a receipt kept in step with its lines, named by tables and
// columns so that every receipt engine (purchase, subcontract, inspection)
// runs the same routine: the header updater re-totals the header from the
// lines, and for a supplier who works tax out on the whole receipt (setting
// "1") the tax is split again from the header's totals and the rounding
// difference spread over the lines not yet confirmed.
#pragma once
#include "qn_export.h"

#include "posting/framework/ConfirmD.h"

#include <functional>

namespace receiptTotals {

struct Columns {
    QString master, type, code; // the header and its key
    QString currency, rate, taxKind, taxRate; // its currency, exchange rate, tax kind and rate
    QString net, tax, localNet, localTax; // its totals
    // The lines, their key and confirm status (empty: every line takes its part).
    QString detail, lineType, lineCode, lineSeq, lineStatus;
    QString lineNet, lineTax, lineLocalNet, lineLocalTax; // the line amounts summed into the totals
    QString supplier; // the header's supplier (PURMA)
};

// The purchase receipt: PURTG and its lines PURTH, spread over its open lines.
QN_CORE_EXPORT const Columns &purchaseReceipt();
// The subcontract receipt: MOCTH and its lines MOCTI, spread over all its lines.
QN_CORE_EXPORT const Columns &subcontractReceipt();

// The totals a receipt header keeps of its lines: each header column and the
// line column it sums, the accepted quantity and the package quantity.
struct HeaderTotals {
    QString master, type, code, detail, lineType, lineCode;
    QList<std::pair<QString, QString>> totals;
    QString quantity, lineQuantity, packages, linePackages;
};
QN_CORE_EXPORT const HeaderTotals &purchaseReceiptTotals();
QN_CORE_EXPORT const HeaderTotals &subcontractReceiptTotals();

// Before a receipt xType-xCode is confirmed, in a transaction of its own on the
// engine's connection: the header's totals (as xHeader holds them) rewritten
// from its lines when any differs (within 1e-8), and then its quantity (in
// Sys024 "2" the lines' whole units) and, but in "2", its packages where they
// differ. False when it failed: nothing is kept.
QN_CORE_EXPORT bool retotalHeader(TbaseTxnDM &xEngine, const HeaderTotals &xTotals, plat::db::Query &xHeader,
    const QString &xType, const QString &xCode);

// The supplier's tax-calculation setting xSetting, or "sys006" when it is empty.
QN_CORE_EXPORT QString taxSetting(TbaseTxnDM &xEngine, const QString &xSetting);

// The receipt work of one document, in the run's transaction: xHeader (the
// header updater), then, when it succeeded, xSpread; then the detail query is
// opened again, so that the line loop reads its lines as they now stand. True
// when both succeeded.
QN_CORE_EXPORT bool update(
    TbaseTxnDM &xEngine, const std::function<bool()> &xHeader, const std::function<bool()> &xSpread);

// How spreadTax takes a receipt, beside its default.
enum SpreadFlag {
    // Only for a supplier who works tax out on the whole receipt (taxSetting "1").
    BySupplier = 1,
    // A currency without decimals (no CMSMF row) splits with 0 decimals.
    ZeroDecimals = 2,
    // An error is raised again once all is rolled back.
    RaiseErrors = 4,
};

// The tax rounding spread of receipt xType-xCode: its header's amount split by
// CalcTaxAmounts; when that differs from its totals (within 1e-8), each
// difference goes, pass by pass, to the line (unconfirmed, where the columns
// name a status) that holds the largest value of its column (a negative
// difference larger than the line's value zeroes it and carries on; one
// meeting a value of 0 stops), with the local amounts kept equal to the others
// in the local currency, and the totals are summed again from the lines. A
// receipt whose currency or the local one has no decimals (no CMSMF row) is
// left alone, but with ZeroDecimals: the split would answer zeros. The lines
// and the totals are written in one transaction on the engine's connection
// (within the run's when one is open); a failed line update is passed over,
// anything else that fails rolls it all back and answers false (raises with
// RaiseErrors). xFlags: SpreadFlag values or'ed.
QN_CORE_EXPORT bool spreadTax(
    TbaseTxnDM &xEngine, const Columns &xColumns, const QString &xType, const QString &xCode, int xFlags = 0);

} // namespace receiptTotals
