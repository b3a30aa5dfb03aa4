// The bonded-goods updaters: TUpdateBCSLD, the bonded stock ledger;
// TUpdateBCSMK, TUpdateBCSMC and TUpdateBCSMP, the bonded balances per item and
// warehouse, per item and per BCSMP row; TUpdateBCSTA, TUpdateBCSTH,
// TUpdateBCSTL and TUpdateBCSTK, the quantities later bonded documents refer
// to on the stock, transfer and issue slips.
//
// The query entry points (update) serve the transfer and return slips
// ("TXNBCSI15", "TXNBCSI16") and post only items whose MC006 is "Y"; the array
// entry points (update2) serve the array engines and post only the others.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

// The frame of the bonded updaters: a call ends with both work queries closed.
class QN_CORE_EXPORT TBondedUnit : public TLineArrayUpdateUnit {
public:
    using TLineArrayUpdateUnit::TLineArrayUpdateUnit;

protected:
    bool endCall(bool xResult, QVariant &xMsg) override;
};

// The ledger and balance updaters of the moving documents: a line call
// dispatches the transfer (TXNBCSI15) and return (TXNBCSI16) lines, an array
// call posts one value array (postArray).
class QN_CORE_EXPORT TBondedMoveUnit : public TBondedUnit {
public:
    using TBondedUnit::TBondedUnit;

protected:
    bool postLine(plat::db::Query &xQrySource) override;
    virtual bool UpdateForBCSI15(plat::db::Query &xQrySource) = 0;
    virtual bool UpdateForBCSI16(plat::db::Query &xQrySource) = 0;
};

// A balance updater only the array engines post through: a line call does no
// work and answers true.
class QN_CORE_EXPORT TBondedArrayUnit : public TBondedUnit {
public:
    using TBondedUnit::TBondedUnit;

protected:
    bool postLine(plat::db::Query &xQrySource) override;
};

class QN_CORE_EXPORT TUpdateBCSLD : public TBondedMoveUnit {
public:
    using TBondedMoveUnit::TBondedMoveUnit;
    // One ledger row (update2): skipped when MC006 is "Y".
    struct LedgerRow {
        using Updater = TUpdateBCSLD;
        QString database, skip;
        int ld003 = 0;
        QString ld005, ld006, ld007, ld004, ld001, ld008, ld009;
        double ld010 = 0;
        QVariantList values() const
        {
            return { database, skip, ld003, ld005, ld006, ld007, ld004, ld001, ld008, ld009, ld010 };
        }
    };

protected:
    // Transfer (a BCSTH line) and return (a BCSTJ line) with MC006: two rows,
    // -1 and +1, both on the sending warehouse.
    bool UpdateForBCSI15(plat::db::Query &xQrySource) override;
    bool UpdateForBCSI16(plat::db::Query &xQrySource) override;
    // One row from [db, skip flag, LD003, LD005, LD006, LD007, LD004, LD001,
    // LD008, LD009, LD010].
    bool postArray(const QVariantList &x) override;

private:
    // Both rows of a transfer line (columns of xPrefix, ledger kind xKind).
    bool UpdateForTransfer(plat::db::Query &xQrySource, const QString &xPrefix, const QString &xKind);
    // The ledger row of the key (LD003-LD007) written on a confirm (LD001,
    // LD008-LD010), deleted otherwise.
    void writeRow(const QVariantList &xKey, const QVariantList &xValues, const QString &xDelete);
};

class QN_CORE_EXPORT TUpdateBCSMK : public TBondedMoveUnit {
public:
    using TBondedMoveUnit::TBondedMoveUnit;
    // A warehouse balance (update2): skipped when MC006 is "Y", direction "1" adds.
    struct BalanceRow {
        using Updater = TUpdateBCSMK;
        QString database, skip, direction, receiptDateFlag, issueDateFlag, movementDateFlag, item, warehouse;
        double quantity = 0;
        QVariantList values() const
        {
            return { database, skip, direction, receiptDateFlag, issueDateFlag, movementDateFlag, item,
                warehouse, quantity };
        }
    };

protected:
    // Transfer and return lines with MQ012, MQ013 and MC006: the quantity out
    // of the sending, into the receiving warehouse.
    bool UpdateForBCSI15(plat::db::Query &xQrySource) override;
    bool UpdateForBCSI16(plat::db::Query &xQrySource) override;
    // [db, skip flag, direction, receipt-date flag, issue-date flag,
    // movement-date flag, item, warehouse, quantity].
    bool postArray(const QVariantList &x) override;

private:
    bool UpdateForTransfer(plat::db::Query &xQrySource, const QString &xPrefix, int xAlertLine);
};

class QN_CORE_EXPORT TUpdateBCSMC : public TBondedArrayUnit {
public:
    using TBondedArrayUnit::TBondedArrayUnit;
    // An item's balance (update2): skipped when MC006 is "Y", direction "1" adds.
    struct BalanceRow {
        using Updater = TUpdateBCSMC;
        QString database, skip, direction, item;
        double quantity = 0;
        QVariantList values() const { return { database, skip, direction, item, quantity }; }
    };

protected:
    // [db, skip flag, direction, item, quantity] moves MC015.
    bool postArray(const QVariantList &x) override;
};

class QN_CORE_EXPORT TUpdateBCSMP : public TBondedArrayUnit {
public:
    using TBondedArrayUnit::TBondedArrayUnit;
    // One BCSMP row (update2).
    struct Row {
        using Updater = TUpdateBCSMP;
        QString database, mp001, quantity;
        QVariantList values() const { return { database, mp001, quantity }; }
    };

protected:
    // [db, MP001, quantity] moves MP005, added on a confirm.
    bool postArray(const QVariantList &x) override;
};

class QN_CORE_EXPORT TUpdateBCSTA : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Reference slip (TXNBCSI12, a BCSTF line): TB010 of the stock slip line and
    // TA006 of its master.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForBCSI12(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateBCSTH : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Reference slip (TXNBCSI12): TH017 and the referencing line TH014-TH016;
    // return slip (TXNBCSI16, a BCSTJ line): TH010 and the closed flag TH011.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForBCSI12(plat::db::Query &xQrySource);
    bool UpdateForBCSI16(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateBCSTL : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A receipt slip's line (TXNBCSI18): the issue slip it receives against.
    struct ReceiptSlip {
        using Updater = TUpdateBCSTL;
        QString date;
        QString issueType, issueCode; // TM006, TM007
        QVariantList values() const { return { date, issueType, issueCode }; }
    };
    // Reference slip (TXNBCSI12): TL014 and the referencing line TL017-TL019;
    // receipt slip (TXNBCSI18, a BCSTN line, xOtherVar [confirm date, issue
    // slip type, issue slip code]): TL011 and the closed flag TL012.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForBCSI12(plat::db::Query &xQrySource);
    bool UpdateForBCSI18(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateBCSTK : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // Receipt slip (TXNBCSI18, the BCSTM master): TK019 and the closed flag TK020.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

private:
    bool UpdateForBCSI18(plat::db::Query &xQrySource);
};
