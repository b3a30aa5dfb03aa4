// The sales order tables that order changes and letters of credit keep:
// TUpdateCOPTC (the order header: a change version's header values and the
// totals of the order's lines, a whole-order close, the letter-of-credit
// number) and TUpdateCOPMF (the order reference quantities of the rows that
// order lines point at). An engine creates the ones it needs with its
// transaction code and the run connection; a code an updater does not serve
// writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/OrderLineUpdater.h"
#include "posting/framework/updBASE.h"

#include <functional>

class QN_CORE_EXPORT TUpdateCOPTC : public TOrderHeaderUpdateUnit {
public:
    using TOrderHeaderUpdateUnit::TOrderHeaderUpdateUnit;
    // A letter of credit's line (TXNEPSI08, TXNEPSI11).
    struct LetterLine {
        using Updater = TUpdateCOPTC;
        QString date, letterNumber;
        QVariantList values() const { return { date, letterNumber }; }
    };
    // Order change (TXNCOPI07): the change master; xOtherVar [confirm date,
    // company database, quantity mode, tax computation mode]. Letter of credit
    // (TXNEPSI08) and its change (TXNEPSI11): the letter's line; xOtherVar
    // [confirm date, letter-of-credit number].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

protected:
    const HeaderTables &headerTables() const override;
    lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) override;
    // TC029 to TC031, TC043, TC044, TC046; a failed tax counter is alerted.
    std::optional<QList<double>> orderTotals(plat::db::Query &xQrySource) override;
    // Every order line closed (confirm), or each reopened by its deliveries and
    // the change's lines back to "N".
    void closeWholeOrder(plat::db::Query &xQrySource) override;

private:
    bool UpdateFromCreditLetter(plat::db::Query &xQrySource);
    bool UpdateFromCreditLetterChange(plat::db::Query &xQrySource);
    // The letter-of-credit number xNumber gives (the header read on Query1 by
    // xSelect) into TC017 of the order xTypeColumn, xCodeColumn name; alert line xLine.
    bool writeCreditLetter(plat::db::Query &xQrySource, const QString &xTypeColumn,
        const QString &xCodeColumn, const QString &xSelect, int xLine,
        const std::function<QString()> &xNumber);
};

class QN_CORE_EXPORT TUpdateCOPMF : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Order (TXNCOPI06): the order line; order change (TXNCOPI07): the change
    // line with its order line's TD015, TD028 and TD021. xOtherVar [confirm
    // date, company database].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromOrder(plat::db::Query &xQrySource);
    bool UpdateFromOrderChange(plat::db::Query &xQrySource);
    // The row of xRow's TD015, TD028 for xItem gets xQuantity (in xUnit) added
    // through "QtyDTos"; true without writing when there is no such row, false
    // after a failed counter (alert line xLine).
    bool addQuantity(
        plat::db::Query &xRow, const QString &xItem, double xQuantity, const QString &xUnit, int xLine);
};
