// The manufacturing table updaters: TUpdateMOCTA (work orders), TUpdateMOCTB
// (their material lines), TUpdateMOCMA (subcontract prices), TUpdateMOCTH
// (subcontract receipt totals), TUpdateMOCTI and TUpdateMOCTL (subcontract
// receipt and return lines), TUpdateMOCTG (production-receipt lines),
// TUpdateBOMMC and TUpdateBOMMD (bill-of-material
// headers and components). An engine creates the ones it needs with its
// transaction code and the run connection and calls them for every line or
// document it posts; a code an updater does not serve writes nothing.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateMOCTA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A subcontract return line.
    struct Return {
        using Updater = TUpdateMOCTA;
        QString date;
        double quantity = 0; // TL007
        double packs = 0; // TL033
        QVariantList values() const { return { date, quantity, packs }; }
    };
    // A production or subcontract receipt line: the figures to add.
    struct ReceiptLine {
        using Updater = TUpdateMOCTA;
        QString date;
        double quantity = 0, quantity1 = 0, packs = 0, packs1 = 0;
        QVariantList values() const { return { date, quantity, quantity1, packs, packs1 }; }
    };
    // Issue and return (TXNMOCI03, TXNMOCI04): the document's master (TC001,
    // TC002), xOtherVar [confirm date].
    // Production receipt (TXNMOCI05): the receipt line with MQ003C, [date,
    // TG013, TG012, TG027, TG026 in the figures to add].
    // Subcontract receipt (TXNMOCI06, TXNMOCI11): the receipt line with MQ003,
    // [date, TI019, TI021, TI017, TI050].
    // Subcontract return (TXNMOCI07): the return line, [date, TL007, TL033].
    // Work-order change (TXNMOCI12): the change master, [confirm date].
    // Shop-floor transfer (TXNSFCI05): the transfer line with MQ003, [date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    struct WorkOrder; // the columns of MOCTA a branch works on
    bool doMOCI03(plat::db::Query &xQrySource);
    bool doMOCI04(plat::db::Query &xQrySource);
    bool doMOCI05(plat::db::Query &xQrySource);
    bool doSubcontractReceipt(plat::db::Query &xQrySource);
    bool doMOCI07(plat::db::Query &xQrySource);
    bool doMOCI12(plat::db::Query &xQrySource);
    bool doSFCI05(plat::db::Query &xQrySource);

    struct Receipt; // where a receipt line finds its work order, key and kind
    bool postReceipt(plat::db::Query &xQrySource, const Receipt &xReceipt);
    // The issue and return documents: every work order their lines name.
    bool postMaterial(plat::db::Query &xQrySource, bool xReturn);
    // Query1 on the work order; the FLAG step. False when there is none.
    bool openWorkOrder(const QString &xType, const QString &xCode, WorkOrder &xOrder);
    // A receipt is posted: "3" or "Y"; an open shop-floor row keeps "3".
    void applyCompletion(WorkOrder &xOrder);
    // A receipt is taken back: "3", "2" or "1" while below the planned quantity.
    void applyFallBack(WorkOrder &xOrder);
    // The status from the work order's other confirmed transfer lines ("D3").
    QString rebuiltFromTransfers(const WorkOrder &xOrder, const QStringList &xLineKey, bool xLowerAnd);
    double other(int xIndex) const;
};

class QN_CORE_EXPORT TUpdateMOCTB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // An issue or return line: the quantity in stock units.
    struct IssueLine {
        using Updater = TUpdateMOCTB;
        QString date;
        double quantity = 0;
        QVariantList values() const { return { date, quantity }; }
    };
    // Issue and return lines (TXNMOCI03, TXNMOCI04): the line with MB004, MB090,
    // TA006 and TA013, xOtherVar [confirm date, quantity in stock units].
    // Work-order change lines (TXNMOCI12): the change line, [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

    // A material line of the work order still holds an issued quantity.
    static bool HasIssuedMaterial(
        TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, const QString &xType, const QString &xCode);

private:
    bool doMOCI03(plat::db::Query &xQrySource);
    bool doMOCI04(plat::db::Query &xQrySource);
    bool doMOCI12(plat::db::Query &xQrySource);
    bool postLine(plat::db::Query &xQrySource, bool xReturn);
};

class QN_CORE_EXPORT TUpdateMOCMA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A subcontract receipt line: its price.
    struct SubcontractPrice {
        using Updater = TUpdateMOCMA;
        QString date;
        double price = 0;
        QVariantList values() const { return { date, price }; }
    };
    // Subcontract receipt (TXNMOCI06, TXNMOCI11): the receipt line with the
    // supplier's MA001 and MQ018, xOtherVar [date, price].
    // Price document (TXNMOCI10): the document line with its header, [confirm date].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doSubcontractReceipt(plat::db::Query &xQrySource);
    bool doMOCI10(plat::db::Query &xQrySource);
    // A refused insert is shown and the branch goes on without the row.
    void insertPrice(const QList<std::pair<QString, QVariant>> &xValues);
};

class QN_CORE_EXPORT TUpdateMOCTH : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Subcontract receipt (TXNMOCI11): the receipt line; inspection
    // (TXNQMSI08): the inspection master. xOtherVar [confirm date, database, Sys024].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doMOCI11(plat::db::Query &xQrySource);
    bool doQMSI08(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateMOCTI : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // An inspection's master.
    struct Inspection {
        using Updater = TUpdateMOCTI;
        QString date, database;
        QString localCurrency; // Sys003
        QString unitMode; // Sys024
        QVariantList values() const { return { date, database, localCurrency, unitMode }; }
    };
    // Payable bill (TXNACPI02): the bill line (TB001-TB003, TB005-TB007),
    // xOtherVar [confirm date].
    // Inspection (TXNQMSI08): the inspection master (TD001-TD003, TD008-TD011),
    // [confirm date, database, local currency, unit mode].
    // Shop-floor transfer (TXNSFCI05): the transfer line with its header and
    // MA044_O, MA055_O, [confirm date, -, currency, tax rate, unit mode].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doACPI02(plat::db::Query &xQrySource);
    bool doQMSI08(plat::db::Query &xQrySource);
    bool doSFCI05(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateMOCTL : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Payable bill (TXNACPI02): the bill line (TB001-TB003, TB005-TB007; a NULL
    // TB007 names the line numbered blank), xOtherVar [confirm date].
    // Shop-floor transfer (TXNSFCI05): the transfer line with its header and
    // MA005_I, MA030_I, MA044_I, MA055_I, [confirm date, -, currency, tax rate,
    // unit mode].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doACPI02(plat::db::Query &xQrySource);
    bool doSFCI05(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateMOCTG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Production-receipt inspection (TXNQMSI09): the inspection master (TG001-
    // TG003, TG008, TG011), xOtherVar [confirm date, database, unit mode].
    // Shop-floor transfer (TXNSFCI05): the transfer line with its header
    // columns, [confirm date, database, unit mode].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForQMSI09(plat::db::Query &xQrySource);
    bool UpdateForSFCI05(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateBOMMC : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // BOM change (TXNBOMI04): [database, confirm date, MC001 to find, MC001,
    // MC002, MC003, MC004, MC005, MC006, MC007, MC008, MC009].
    bool update(const QVariant &xSource, const QString &xAction, QVariant &xMsg, const QVariant &xOtherVar,
        const QVariant &xUserData);
    // New BOM (TXNBOMI13): the BOMMJ row, xOtherVar [confirm date, item, "Y"
    // for version "0000"]. False when the header exists.
    bool update2(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doBOMI04(const QVariantList &xSource);
    bool doBOMI13(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateBOMMD : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // BOM change (TXNBOMI04): the change line (TB001 to TB003), xOtherVar
    // [confirm date]. New BOM (TXNBOMI13): a row with MJ001, [confirm date, item].
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool doBOMI04(plat::db::Query &xQrySource);
    bool doBOMI13(plat::db::Query &xQrySource);
};
