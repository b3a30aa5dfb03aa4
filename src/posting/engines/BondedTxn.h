// The bonded-goods posting engines, each refusing a confirm date outside the
// open bonded period first:
//  - TxnBCSI05 ("TXNBCSI05"): stock slips BCSTA/BCSTB, three keys;
//  - TxnBCSI17 ("TXNBCSI17"): issue slips BCSTK/BCSTL, with a stock check and
//    the master's quantity in BCSMP;
//  - TxnBCSI15 ("TXNBCSI15") and TxnBCSI16 ("TXNBCSI16"): transfer slips
//    BCSTG/BCSTH and their return slips BCSTI/BCSTJ;
//  - TxnBCSI18 ("TXNBCSI18"): receipt slips BCSTM/BCSTN against an issue slip,
//    the master level posted once every line has moved;
//  - TxnBCSI12 ("TXNBCSI12"): reference slips BCSTE/BCSTF.
#pragma once
#include "qn_export.h"

#include "posting/engines/StockTxn.h"
#include "posting/other/BondedUpdaters.h"

#include <functional>
#include <memory>

class QN_CORE_EXPORT TBondedTxnDM : public TStockTxnDM {
public:
    // The period check alone.
    void CheckPayStatus() override;

protected:
    // The open bonded period (the first BCSMI row): a confirm date from the
    // current bonded month MI004 on (100577) in a month after the closed one
    // MI001 (100324); false after the refusal. No row: open.
    bool checkBondedPeriod();
    // Lines of the current document that take more out of a warehouse than it
    // holds (warehouses with MJ005 "Y" and pairs without a balance row
    // unexamined): refused with 100619 and the pairs "item/warehouse;"; true then.
    struct ShortageCheck {
        QString table, prefix, item, warehouse, quantity;
    };
    bool refuseShortage(const ShortageCheck &xCheck);
    // The master's column as text.
    QString master(const QString &xColumn) const;
    // A master-level step in a transaction of its own: committed ("Commit OK.")
    // when xStep answers true; else (or when it raises, alerted) rolled back as
    // logged and counted as a rollback; its outcome.
    bool ownStep(const std::function<bool()> &xStep);
    // A query call of an updater with the confirm date as other values.
    template<class Updater> bool lineUpdate(Updater &xUpdater, plat::db::Query &xSource)
    {
        return callUpdater(xUpdater, xSource, UpdateOn { .date = confirmDate });
    }
};

// The array engines (stock and issue slips): per line the item's bonded
// quantity, the warehouse balance and one ledger row, for items not flagged
// MC006 "Y", in the direction of the slip type's MQ010.
class QN_CORE_EXPORT TBondedArrayTxnDM : public TBondedTxnDM {
public:
    bool updateOtherTables() override;

protected:
    TBondedArrayTxnDM();
    // The line's columns: item, quantity, warehouse, ledger value, and the
    // ledger kind.
    struct LineColumns {
        QString type, code, seq, item, quantity, warehouse, carried;
    };
    LineColumns FLine;
    virtual QString ledgerKind() const = 0;

    std::unique_ptr<TUpdateBCSMC> aUpdBCSMCObj;
    std::unique_ptr<TUpdateBCSMK> aUpdBCSMKObj;
    std::unique_ptr<TUpdateBCSLD> aUpdBCSLDObj;
};

class QN_CORE_EXPORT TxnBCSI05 : public TBondedArrayTxnDM {
public:
    TxnBCSI05();
    void CheckPayStatus() override;
    void prepareDetailSQL() override;

protected:
    // "22" for a line of kind "21" on a master with TA012 "1", else the line's kind.
    QString ledgerKind() const override;
};

class QN_CORE_EXPORT TxnBCSI17 : public TBondedArrayTxnDM {
public:
    TxnBCSI17();
    void CheckPayStatus() override;
    // MP005 moves by the master's TK007 with the line that completes the
    // slip or is the first to leave it; for a slip without lines after them,
    // in a transaction of its own (a failure counts as a rollback).
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

protected:
    QString ledgerKind() const override;
    bool updateBCSMP();
    std::unique_ptr<TUpdateBCSMP> aUpdBCSMPObj;
};

// Transfer and return slips: per line, for items flagged MC006 "Y", the
// quantity out of the sending and into the receiving warehouse and two ledger
// rows.
class QN_CORE_EXPORT TBondedTransferTxnDM : public TBondedTxnDM {
public:
    bool updateOtherTables() override;

protected:
    TBondedTransferTxnDM();
    std::unique_ptr<TUpdateBCSMK> aUpdBCSMKObj;
    std::unique_ptr<TUpdateBCSLD> aUpdBCSLDObj;
};

class QN_CORE_EXPORT TxnBCSI15 : public TBondedTransferTxnDM {
public:
    TxnBCSI15();
    // The stock check on a confirm; on an un-confirm a line returned in part
    // or closed refuses (100543).
    void CheckPayStatus() override;
    void prepareDetailSQL() override;
};

class QN_CORE_EXPORT TxnBCSI16 : public TBondedTransferTxnDM {
public:
    TxnBCSI16();
    void prepareDetailSQL() override;
    // The balances and ledger, then the transfer line's returned quantity.
    bool updateOtherTables() override;

private:
    std::unique_ptr<TUpdateBCSTH> aUpdBCSTHObj;
};

class QN_CORE_EXPORT TxnBCSI18 : public TBondedTxnDM {
public:
    TxnBCSI18();
    // The period check and the slip type's MQ010, MQ012-MQ014.
    void CheckPayStatus() override;
    // The master level moves with the line that completes the slip or is the
    // first to leave it; for a slip without lines after them, in a transaction
    // of its own.
    bool AfterDetailDone(bool xAllDone) override;
    void prepareDetailSQL() override;
    bool updateOtherTables() override;

private:
    bool postMaster();
    // A warehouse balance the slip adds to, with the slip kind's date flags.
    TUpdateBCSMK::BalanceRow addedBalance(
        const QString &xSkip, const QString &xItem, const QString &xWarehouse, double xQuantity) const;
    int FMQ010 = 0;
    QString FMQ012, FMQ013, FMQ014, FMC006;
    std::unique_ptr<TUpdateBCSMC> aUpdBCSMCObj;
    std::unique_ptr<TUpdateBCSMK> aUpdBCSMKObj;
    std::unique_ptr<TUpdateBCSLD> aUpdBCSLDObj;
    std::unique_ptr<TUpdateBCSTL> aUpdBCSTLObj;
    std::unique_ptr<TUpdateBCSTK> aUpdBCSTKObj;
};

class QN_CORE_EXPORT TxnBCSI12 : public TBondedTxnDM {
public:
    TxnBCSI12();
    void prepareDetailSQL() override;
    // By TF004: "01" the transfer line, "13" the issue line, any other the stock slip.
    bool updateOtherTables() override;

private:
    std::unique_ptr<TUpdateBCSTA> aUpdBCSTAObj;
    std::unique_ptr<TUpdateBCSTH> aUpdBCSTHObj;
    std::unique_ptr<TUpdateBCSTL> aUpdBCSTLObj;
};
