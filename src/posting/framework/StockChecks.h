// The stock checks an engine runs before it confirms a document that takes goods
// out: the demand of the document's lines per item and warehouse (quantities and,
// in quantity mode "3", package quantities) and per lot, against the stock on
// hand, in the statements of the company's quantity mode (Sys024). Any document
// table can be checked: its key, item, warehouse, lot, unit, quantity and package
// columns are given.
#pragma once
#include "qn_export.h"

#include "posting/framework/ConfirmD.h"

#include <QString>
#include <QStringList>

namespace stockChecks {

// The columns of a document's lines; the key columns also name the parameters.
struct Lines {
    QString table; // "COPTH"
    QString type, code; // "TH001", "TH002"
    QString item, warehouse, lot, unit; // "TH004", "TH007", "TH017", "TH009"
    QStringList quantities; // added up: "TH008", "TH024"
    QStringList packages; // added up: "TH039", "TH040"
    // A document whose lines go both ways: the factor of the issue direction
    // ("*MQ010*-1"), the join that gives it and the lines whose packages count.
    QString direction = {}, directionJoin = {}, packageFilter = {};
    // The lines whose quantities count (" AND TK007<0 "; empty: all).
    QString lineFilter = {};
    // Mode "3": the suffixes of the key parameters of the quantity and the
    // package statement of the warehouse check.
    QString quantityParams = {}, packageParams = QStringLiteral(u"A");
    // The line-status column: lines already at "Y" (posted by an earlier run of
    // a document left in process) count no more. Empty: the engine's line
    // status when its line table is this table and it confirms.
    QString status = {};
};

// The texts of the four shortage lists, each followed by the list and "]!".
struct Texts {
    QString quantity = QStringLiteral(u"庫存量不足[品號-庫別]:[");
    QString lot = QStringLiteral(u"批號庫存量不足[品號-庫別-批號]:[");
    QString package = QStringLiteral(u"庫存包裝量不足[品號-庫別]:[");
    QString lotPackage = QStringLiteral(u"批號包裝量不足[品號-庫別-批號]:[");
};

// The quantity mode the checks run: "2", "3", or "1" for "1", an empty and an
// unknown Sys024.
QN_CORE_EXPORT QString checkMode(const QString &xSys024);

// The statements of one mode ("1", "2", any other value): the demand per item and
// warehouse (rows MSTR "1" quantities, "2" packages, only the short ones), the
// demand per lot (MSTR "2": with QTYPACK), and the lot's stock (MFQTY, and
// MFQTYPACK with packages) for the parameters MF001 item, MF002 lot, MF007 warehouse.
struct Statements {
    QStringList warehouse, lot, lotStock;
};
QN_CORE_EXPORT Statements statements(const Lines &xLines, const QString &xMode);

// "[item/warehouse]" and "[item/warehouse/lot]" entries, one after the other.
struct Shortages {
    QString quantity, lot, package, lotPackage;
};

// The shortages of the document xType-xCode, read on the engine's Query1 and
// Query2 in the mode xMode, or when it is empty in the mode of its Sys024 (see
// checkMode). Database errors are raised.
QN_CORE_EXPORT Shortages find(TbaseTxnDM &xEngine, const Lines &xLines, const QString &xType,
    const QString &xCode, const QString &xMode = {});

// The refusal of shortages: in mode "3" any list refuses with "100392" and the
// four lists; in another mode a quantity or lot shortage refuses with "100335"
// and those two lists. A refusal sets FCanDo, FSubResultDesc and FResultDesc and
// logs its texts; false when nothing is short.
QN_CORE_EXPORT bool refuse(
    TbaseTxnDM &xEngine, const Shortages &xShort, const QString &xMode, const Texts &xTexts = {});

// A line quantity of xItem in xUnit in the item's stock unit: the counter
// "UnitConvert", or with an empty Sys024 (where that counter converts nothing)
// the conversion of the mode "1" check through INVMD, read on xQuery. Counter
// and database errors are raised.
QN_CORE_EXPORT double toStockUnit(TbaseTxnDM &xEngine, plat::db::Query &xQuery, const QString &xItem,
    double xQuantity, const QString &xUnit);

} // namespace stockChecks
