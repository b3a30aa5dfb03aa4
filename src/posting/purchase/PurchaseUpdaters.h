// The purchase table updaters: TUpdatePURTD (order lines: order changes,
// receipts and returns), TUpdatePURMA (a supplier's last receipt date),
// TUpdatePURTG (receipt header totals), TUpdatePURTH (receipt lines: payable
// vouchers and inspections), TUpdatePURTJ (the billed mark of return lines),
// TUpdatePURMD (inspection levels), TUpdatePURMB and TUpdatePURMC (supplier
// prices and their quantity breaks) and TUpdatePURTC (order headers). An engine
// creates the ones it needs with its transaction code and the run connection and
// calls them for every line or document it posts; a code an updater does not
// serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/OrderLineUpdater.h"
#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdatePURTD : public TOrderLineUpdateUnit {
public:
    using TOrderLineUpdateUnit::TOrderLineUpdateUnit;
    // Order change (TXNPURI08): the change line, xOtherVar [confirm date].
    // Return (TXNPURI11): [confirm date, new TD015].
    // Receipt (TXNPURI09, TXNPURI13): [confirm date, new TD015, new TD031].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

protected:
    const OrderTables &orderTables() const override;
    lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) override;
    // What was received reaches the change's new quantity or packages.
    bool changeDone(plat::db::Query &xChange) override;
    bool restoredDone(plat::db::Query &xChange) override;
    // The change's line update, from the new or the old columns.
    void writeChange(plat::db::Query &xQrySource, bool xOld, const QString &xTD016) override;

private:
    bool UpdateFromReturn(plat::db::Query &xQrySource);
    bool UpdateFromReceipt(plat::db::Query &xQrySource);
    // Received quantity and package quantity reach the ordered ones.
    bool complete(double xReceived, double xPackages);
};

class QN_CORE_EXPORT TUpdatePURMA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Receipts (TXNPURI09, TXNPURI13), subcontract receipts (TXNMOCI06,
    // TXNMOCI11) and TXNASTI13: the source line, xOtherVar [receipt date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromReceipt(plat::db::Query &xQrySource);
    bool UpdateFromSubcontractReceipt(plat::db::Query &xQrySource);
    bool UpdateForASTI13(plat::db::Query &xQrySource);
    // MA023 moves forward to the date for the supplier in xColumn.
    bool moveReceiptDate(plat::db::Query &xQrySource, const QString &xColumn, int xLine);
};

class QN_CORE_EXPORT TUpdatePURTG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Receipt (TXNPURI13): the receipt master; inspection (TXNQMSI07): the
    // inspection master. xOtherVar [confirm date, database, Sys024].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateFromReceipt(plat::db::Query &xQrySource);
    bool UpdateFromInspection(plat::db::Query &xQrySource);
    // Decimals of the first row's MF004: 2 without a row, 0 when it is empty.
    int decimals(const QStringList &xSelect, const QList<std::pair<QString, QVariant>> &xValues);
};

class QN_CORE_EXPORT TUpdatePURTH : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // An inspection's master.
    struct Inspection {
        using Updater = TUpdatePURTH;
        QString date, database;
        QString unitMode; // Sys024
        QString localCurrency; // Sys003
        QVariantList values() const { return { date, database, unitMode, localCurrency }; }
    };
    // Payable voucher (TXNACPI02): the voucher line, xOtherVar [confirm date].
    // Inspection (TXNQMSI07): the inspection master, [confirm date, database,
    // Sys024, Sys003].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForPayableVoucher(plat::db::Query &xQrySource);
    bool UpdateForInspection(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdatePURTJ : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Payable bill (TXNACPI02): the bill line, xOtherVar [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForPayableBill(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdatePURMD : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Inspections (TXNQMSI07, TXNQMSI08, TXNQMSI10): the inspection master,
    // xOtherVar [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);
    // How many characters of xText equal xCh; 0 for an empty text or character.
    static int CountChar(const QString &xText, const QString &xCh);

private:
    bool UpdateForQMSI07(plat::db::Query &xQrySource);
    bool UpdateForQMSI08(plat::db::Query &xQrySource);
    bool UpdateForQMSI10(plat::db::Query &xQrySource);
    struct Inspection; // where one inspection code finds its columns
    bool updateLevel(plat::db::Query &xQrySource, const Inspection &xInspection);
};

struct PriceApproval; // where an approval line finds its columns

class QN_CORE_EXPORT TUpdatePURMB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Approvals (TXNPURI03, TXNPURI14): the approval line, xOtherVar [confirm
    // date]. Orders and order changes (TXNPURI07, TXNPURI08) and receipts
    // (TXNPURI09, TXNPURI13): the line, [confirm date, price, quantity].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool updateByReceipt(plat::db::Query &xQrySource);
    bool updateByApproval(plat::db::Query &xQrySource);
    bool updateByOrder(plat::db::Query &xQrySource);
    bool updateByOrderChange(plat::db::Query &xQrySource);
    bool updateByItemApproval(plat::db::Query &xQrySource);
    bool approve(plat::db::Query &xQrySource, const PriceApproval &xApproval);
    // The approval line in xLine as a price row.
    void insertApproved(plat::db::Query &xLine, const PriceApproval &xApproval);
    // An order's or order change's price into the row valid on xDate, or a new row.
    struct OrderPrice;
    void refreshFromOrder(const OrderPrice &xOrder);
    // Query1 on the price row valid on xDate, latest first; false without one.
    bool openValidRow(const QStringList &xSelect, const QStringList &xKey, const QString &xDate);
    // The break of the row in Query1 with the largest threshold not above
    // xQuantity takes xPrice, when the row keeps its prices in breaks.
    void repriceBreak(double xPrice, double xQuantity);
    lineUpdaters::Values rowKey() const;
    double other(int xIndex) const;
};

class QN_CORE_EXPORT TUpdatePURMC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Approvals (TXNPURI03, TXNPURI14): the approval line, xOtherVar [confirm
    // date, database].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForPriceApproval(plat::db::Query &xQrySource);
    bool UpdateForItemPriceApproval(plat::db::Query &xQrySource);
    bool replaceBreaks(plat::db::Query &xQrySource, const PriceApproval &xApproval);
    // The break rows of the approval line in xLine, one PURMC row each.
    void insertBreaks(plat::db::Query &xLine, const PriceApproval &xApproval);
};

class QN_CORE_EXPORT TUpdatePURTC : public TOrderHeaderUpdateUnit {
public:
    using TOrderHeaderUpdateUnit::TOrderHeaderUpdateUnit;
    // Order change (TXNPURI08): the change master, xOtherVar [confirm date,
    // database, Sys024, the supplier's tax setting].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

protected:
    const HeaderTables &headerTables() const override;
    lineUpdaters::Values changedColumns(plat::db::Query &xChange, bool xOld) override;
    // TC019, TC020, TC023, TC029; none when "Tax" fails.
    std::optional<QList<double>> orderTotals(plat::db::Query &xQrySource) override;
    // Every order line closed and the change's line marked (confirm), or each
    // reopened unless it has received its ordered quantity.
    void closeWholeOrder(plat::db::Query &xQrySource) override;
};
