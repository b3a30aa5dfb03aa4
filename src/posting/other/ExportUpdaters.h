// The export document updaters: TUpdateEPSTA and TUpdateEPSTB, the shipping
// notice header and its shipment lines; TUpdateEPSTI, the export payable slip
// lines that payable bills bill; TUpdateEPSTF and TUpdateEPSTG, the letters of
// credit (header and lines) that receipts collect on and change slips change.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateEPSTA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A shipping notice's header: TC037 and TC038 of its first posted order.
    struct Notice {
        using Updater = TUpdateEPSTA;
        QString date, tc037, tc038;
        QVariantList values() const { return { date, tc037, tc038 }; }
    };
    // Shipping notice (TXNEPSI06): the notice header, xOtherVar [confirm date,
    // TC037 and TC038 of the notice's first posted order]. Reference slip
    // (TXNEPSI07): the slip line (TE001, TE002, the notice TE004, TE005),
    // xOtherVar [confirm date]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForEPSI06(plat::db::Query &xQrySource);
    bool UpdateForEPSI07(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateEPSTB : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A shipping notice's order line.
    struct OrderLine {
        using Updater = TUpdateEPSTB;
        QString date;
        bool first = false; // the notice's first line
        QVariantList values() const { return { date, first }; }
    };
    // Shipping notice (TXNEPSI06): the order line (EPSTC with MF004, TD026 and
    // TD011 of its order line), xOtherVar [confirm date, first line of the
    // notice]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForEPSI06(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateEPSTI : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Payable bill (TXNACPI02): the bill line (TB001-TB003, TB005-TB007),
    // xOtherVar [confirm date]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForACPI02(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateEPSTF : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Receipt (TXNACRI03): the receipt line (TD001-TD003, TD005, TD014, TD016).
    // Letter-of-credit change (TXNEPSI11): the change slip header (TJ001, the
    // values after the change TJ006-TJ020 and before it TJ106-TJ120).
    // xOtherVar [confirm date]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForACRI03(plat::db::Query &xQrySource);
    bool UpdateForEPSI11(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateEPSTG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Letter-of-credit change (TXNEPSI11): the change slip line (TK001, TK103,
    // after the change TK004-TK006 and TK009, before it TK104-TK106),
    // xOtherVar [confirm date]. Any other code writes nothing.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForEPSI11(plat::db::Query &xQrySource);
};
