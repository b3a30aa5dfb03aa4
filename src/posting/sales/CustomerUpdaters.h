// The customer tables that confirmed sales documents keep: TUpdateCOPTL (the
// link of a delivery's invoice number to its closing bill), TUpdateCOPMB and
// TUpdateCOPMC (the customer price list and its quantity breaks), TUpdateCOPMA
// (the customer's last sale date) and TUpdateCOPMG (the customer's item codes).
// An engine creates the ones it needs with its transaction code and the run
// connection; a code an updater does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateCOPTL : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A delivery line: its closing bill.
    struct Bill {
        using Updater = TUpdateCOPTL;
        QString date, billType, billNumber;
        QVariantList values() const { return { date, billType, billNumber }; }
    };
    // Delivery (TXNCOPI08): a line with TG001, TG002; xOtherVar [confirm date,
    // bill type, bill number].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPMB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Order (TXNCOPI06), order change (TXNCOPI07), delivery (TXNCOPI08): the
    // line with its master and its type's MQ018; xOtherVar [confirm date,
    // price, quantity]. Quotation (TXNCOPI05): nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromOrder(plat::db::Query &xQrySource);
    bool UpdateFromOrderChange(plat::db::Query &xQrySource);
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
    struct PriceKey;
    // Query1 on the row of xKey in force on xDate; false when there is none.
    bool openPriceRow(const PriceKey &xKey, const QString &xDate);
    // The insert of a new row; a database error is shown and noted, and the
    // call goes on.
    void insertPriceRow(
        const QStringList &xLines, const QList<std::pair<QString, QVariant>> &xValues, int xLine);
    // Order and order change: a new row of xPrice from xDate, its tax flag from
    // the document's tax kind.
    void insertOrderPrice(
        const PriceKey &xKey, double xPrice, const QString &xDate, const QString &xTaxKind, int xLine);
    // The price of the break of the found row in force for xQuantity.
    void refreshBreak(double xPrice, double xQuantity);
    // Order and order change: the found row's price, date and break.
    void refreshPrice(const QString &xDate, double xPrice, double xQuantity);
    double price() const;
    double quantity() const;
};

class QN_CORE_EXPORT TUpdateCOPMC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Quotation (TXNCOPI05): nothing is written; the breaks change through TUpdateCOPMB.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromQuotation(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPMA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Delivery (TXNCOPI08): a line with TG004; xOtherVar [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromDelivery(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCOPMG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Quotation (TXNCOPI05), order (TXNCOPI06), delivery (TXNCOPI08) and
    // TXNNSSI10: the line with its master's customer; xOtherVar [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool RegisterFromQuotation(plat::db::Query &xQrySource);
    bool RegisterFromOrder(plat::db::Query &xQrySource);
    bool RegisterFromDelivery(plat::db::Query &xQrySource);
    bool RegisterFromNSSI10(plat::db::Query &xQrySource);
    struct Register;
    bool registerCode(plat::db::Query &xQrySource, const Register &xRegister);
};
