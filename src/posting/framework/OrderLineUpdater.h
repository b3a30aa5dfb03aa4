// What the order updaters of sales and purchase share. The order lines (COPTD,
// PURTD): the order line an engine's line points at, and an order change's line
// inserted, rewritten or taken back. The order headers (COPTC, PURTC): an order
// change's header values and the order's totals. The tables and columns that
// differ are data; what the two decide differently is left to them.
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"

#include <QStringList>
#include <optional>

class QN_CORE_EXPORT TOrderLineUpdateUnit : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A delivery, receipt or return line: the order line's new delivered or
    // received quantity (TD009, TD015) and, where the line moves it, the second
    // one (TD025 delivered, TD031 packages received).
    struct Quantity {
        using Updater = TOrderLineUpdateUnit;
        QString date;
        double quantity = 0;
        QVariantList values() const { return { date, quantity }; }
    };
    // The new totals worked out from the order line with the FLAG the engine
    // read it with (null: none): a line changed since is refused as stale.
    struct Quantities {
        using Updater = TOrderLineUpdateUnit;
        QString date;
        double quantity = 0, second = 0;
        QVariant readFlag = {};
        QVariantList values() const { return { date, quantity, second, readFlag }; }
    };

protected:
    // After openOrderLine: the line is no longer as the engine read it
    // (Quantities::readFlag, other-values element 3).
    bool changedSinceRead() const
    {
        const QVariant read = FOtherVar.toList().value(3);
        return read.isValid() && !read.isNull() && read.toInt() != OldFlag;
    }
    // The order lines and the change lines, the change line's closed flag, the
    // change column that ends the skip message, the flag a line the change adds
    // is marked with, the statements that find and insert the order line, and
    // the alert line of a failed change.
    struct OrderTables {
        QString lines, changes, closedFlag, messageColumn, addedFlag;
        QStringList changeSelect, insert;
        int changeAlertLine;
    };
    virtual const OrderTables &orderTables() const = 0;
    // The change line's mapped columns, new or old, as the order line's values.
    virtual lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) = 0;
    // On confirm: the order line (Query1) has gone out for what the change asks.
    virtual bool changeDone(plat::db::Query &xChange) = 0;
    // On un-confirm: the order line (Query1) has gone out for the old values.
    virtual bool restoredDone(plat::db::Query &xChange) = 0;
    // The order line rewritten from the change's new or old columns.
    virtual void writeChange(plat::db::Query &xChange, bool xOld, const QString &xTD016) = 0;

    // An order change's line (TF001, TF002, TF104): on confirm the order line
    // inserted, or rewritten (and closed, with every change that names it, when
    // it has gone out already); on un-confirm rewritten from the old columns or,
    // when the change added it, deleted.
    bool UpdateFromOrderChange(plat::db::Query &xChange);
    // Query1 on the order line; false when there is none.
    bool openOrderLine(
        const QStringList &xSelect, const QVariant &xType, const QVariant &xCode, const QVariant &xLine);
    double other(int xIndex) const;
};

class QN_CORE_EXPORT TOrderHeaderUpdateUnit : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // An order change's master (TXNCOPI07, TXNPURI08).
    struct OrderChange {
        using Updater = TOrderHeaderUpdateUnit;
        QString date, database;
        QString unitMode; // Sys024
        QString taxMode; // the customer's or supplier's tax setting: "2" per line
        QVariantList values() const { return { date, database, unitMode, taxMode }; }
    };

protected:
    // The order headers, the change's whole-order flag, the statement that reads
    // the header (with MF004 of its currency), the update's columns up to FLAG
    // and the totals' columns, whether a missing header ends the call without a
    // write, and the alert line of a failed change.
    struct HeaderTables {
        QString header, wholeOrderColumn;
        QStringList select, update, totals;
        bool missingSkips;
        int changeAlertLine;
    };
    virtual const HeaderTables &headerTables() const = 0;
    // The change's mapped columns, new or old, as the header's values.
    virtual lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) = 0;
    // The totals (in the order of their columns) from the order's lines as they
    // stand, the header read on Query1; none when the tax cannot be computed
    // (nothing is written).
    virtual std::optional<QList<double>> orderTotals(plat::db::Query &xChange) = 0;
    // A whole-order change: the order's lines closed on confirm, reopened on un-confirm.
    virtual void closeWholeOrder(plat::db::Query &xChange) = 0;

    // An order change's master (TE001, TE002): the header takes the change's new
    // values (the old ones on un-confirm) and, unless the change closes the whole
    // order, the totals of the order's lines.
    bool UpdateFromOrderChange(plat::db::Query &xChange);
    QString other(int xIndex) const;
};
