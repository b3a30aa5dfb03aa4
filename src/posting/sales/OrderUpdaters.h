// The sales order tables that order changes and letters of credit keep:
// TUpdateCOPTC (the order header: a change version's header values and the
// totals of the order's lines, a whole-order close, the letter-of-credit
// number) and TUpdateCOPMF (the order reference quantities of the rows that
// order lines point at). An engine creates the ones it needs with its
// transaction code and the run connection; a code an updater does not serve
// writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

#include <functional>

class QN_CORE_EXPORT TUpdateCOPTC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A letter of credit's line (TXNEPSI08, TXNEPSI11).
    struct LetterLine {
        using Updater = TUpdateCOPTC;
        QString date, letterNumber;
        QVariantList values() const { return { date, letterNumber }; }
    };
    // An order change's master.
    struct OrderChange {
        using Updater = TUpdateCOPTC;
        QString date, database; // database: the company database
        QString unitMode; // Sys024
        QString taxMode; // MA087
        QVariantList values() const { return { date, database, unitMode, taxMode }; }
    };
    // Order change (TXNCOPI07): the change master; xOtherVar [confirm date,
    // company database, quantity mode, tax computation mode]. Letter of credit
    // (TXNEPSI08) and its change (TXNEPSI11): the letter's line; xOtherVar
    // [confirm date, letter-of-credit number].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromOrderChange(plat::db::Query &xQrySource);
    bool UpdateFromCreditLetter(plat::db::Query &xQrySource);
    bool UpdateFromCreditLetterChange(plat::db::Query &xQrySource);
    // The header's totals from the order's lines as they stand; false after a
    // failed tax counter (alerted, nothing written).
    struct Totals;
    bool orderTotals(plat::db::Query &xQrySource, Totals &xTotals);
    // A whole-order change: every order line closed (confirm), or each reopened
    // by its deliveries and the change's lines back to "N".
    void closeWholeOrder(plat::db::Query &xQrySource);
    // The letter-of-credit number xNumber gives (the header read on Query1 by
    // xSelect) into TC017 of the order xTypeColumn, xCodeColumn name; alert line xLine.
    bool writeCreditLetter(plat::db::Query &xQrySource, const QString &xTypeColumn,
        const QString &xCodeColumn, const QString &xSelect, int xLine,
        const std::function<QString()> &xNumber);
    QString other(int xIndex) const;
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
