// What the order-line updaters of sales (COPTD) and purchase (PURTD) share: the
// order line an engine's line points at, and an order change's line inserted,
// rewritten or taken back. The tables and columns that differ are data; what
// the two decide differently is left to them.
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"

#include <QStringList>

class QN_CORE_EXPORT TOrderLineUpdateUnit : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;

protected:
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
