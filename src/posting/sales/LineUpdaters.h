// The sales line updaters: TUpdateCOPTD (order lines: order changes, deliveries
// and returns), TUpdateCOPTH (delivery lines: closing bills, returns and the
// invoice-change copy), TUpdateCOPTJ (the billed mark of return lines) and
// TUpdateCOPTG (the invoice-change copy of a delivery header). An engine creates
// the ones it needs with its transaction code and the run connection and calls
// them for every line it posts; a code an updater does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/OrderLineUpdater.h"
#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateCOPTD : public TOrderLineUpdateUnit {
public:
    using TOrderLineUpdateUnit::TOrderLineUpdateUnit;
    // Order change (TXNCOPI07): the change line, xOtherVar [confirm date].
    // Delivery (TXNCOPI08): [confirm date, new TD009, new TD025].
    // Return (TXNCOPI09): [confirm date, new TD009].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

protected:
    const OrderTables &orderTables() const override;
    lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) override;
    // The new ordered quantities (first or second pair) do not exceed what went out.
    bool changeDone(plat::db::Query &xChange) override;
    bool restoredDone(plat::db::Query &xChange) override;
    // The change's full line update, from the new or the old columns.
    void writeChange(plat::db::Query &xQrySource, bool xOld, const QString &xTD016) override;

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
    bool UpdateFromReturn(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPTH : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // The invoice-change copy of a delivery line: its new number and line number and
    // the amounts TH035 to TH038.
    struct InvoiceChange {
        using Updater = TUpdateCOPTH;
        QString date;
        QString number; // TH002
        int line = 0; // TH003
        double th035 = 0, th036 = 0, th037 = 0, th038 = 0;
        QVariantList values() const { return { date, number, line, th035, th036, th037, th038 }; }
    };
    // A return line: the delivery line's new TH043.
    struct Return {
        using Updater = TUpdateCOPTH;
        QString date;
        double th043 = 0;
        QVariantList values() const { return { date, th043 }; }
    };
    // Closing bill (TXNACRI02): the bill line. Delivery (TXNCOPI08): nothing is
    // written. Return (TXNCOPI09): [confirm date, new TH043]. Invoice change
    // (TXNACRI06): the delivery line, [confirm date, new TH002, new line number,
    // TH035, TH036, TH037, TH038].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
    bool UpdateFromClosingBill(plat::db::Query &xQrySource);
    bool UpdateFromReturn(plat::db::Query &xQrySource);
    bool UpdateFromInvoiceChange(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPTJ : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Receivable bill (TXNACRI02): the bill line, xOtherVar [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromReceivableBill(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPTG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // The invoice-change copy of a delivery header.
    struct InvoiceChange {
        using Updater = TUpdateCOPTG;
        QString date, deliveryType, deliveryNumber, newNumber;
        QVariantList values() const { return { date, deliveryType, deliveryNumber, newNumber }; }
    };
    // Invoice change (TXNACRI06): the slip, xOtherVar [confirm date, delivery
    // type, delivery number, new delivery number].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromInvoiceChange(plat::db::Query &xQrySource);
};
