// The inventory table updaters: TUpdateINVMB (item totals and the item master
// itself), TUpdateINVMC (stock by item and warehouse), TUpdateINVTD (stored
// stock count rows), TUpdateINVLA (stock ledger rows), TUpdateINVMF (batch-number
// movement rows) and TUpdateINVME (the batch-number register). An engine creates one of each it needs with
// its transaction code and the run connection and calls it for every line it posts.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

#include <functional>

// The other values of a material line, for the item and the warehouse updaters
// alike: received (TXNMOCI05, subcontract receipts) with its packs, or issued
// and returned (TXNMOCI03, TXNMOCI04).
struct StockReceipt {
    QString date;
    double quantity = 0, cost = 0, packs = 0;
    QVariantList values() const { return { date, quantity, cost, packs }; }
};
struct StockIssue {
    QString date;
    double quantity = 0, cost = 0;
    QVariantList values() const { return { date, quantity, cost }; }
};

class QN_CORE_EXPORT TUpdateINVMB : public TLineArrayUpdateUnit {
public:
    using TLineArrayUpdateUnit::TLineArrayUpdateUnit;
    // A stock document line (TXNINVI05).
    struct StockLine {
        using Updater = TUpdateINVMB;
        QString date;
        double quantity = 0;
        double mb064 = 0; // as read
        double amount = 0; // LA013
        QVariantList values() const { return { date, quantity, mb064, amount }; }
    };
    // A line that moves stock with its cost: MB064 as read guards the row.
    struct Move {
        using Updater = TUpdateINVMB;
        QString date;
        double quantity = 0, cost = 0, mb064 = 0;
        QVariantList values() const { return { date, quantity, cost, mb064 }; }
    };
    // A purchase receipt line (TXNPURI09, TXNPURI13).
    struct Receipt {
        using Updater = TUpdateINVMB;
        QString date; // receipt date
        double quantity = 0; // in stock units
        double cost = 0;
        bool lastPrice = false; // the item takes the line's price as its last
        double quantity2 = 0;
        QString localPriceDigits; // MF005 of the local currency
        QString receiptPriceDigits; // MF005 of the receipt's currency
        double myCost = 0, packs = 0;
        QString localCurrency; // Sys003
        double mb064 = 0; // MB064 as read
        QVariantList values() const
        {
            return { date, quantity, cost, lastPrice, quantity2, localPriceDigits, receiptPriceDigits, myCost,
                packs, localCurrency, mb064 };
        }
    };

protected:
    // xQrySource: the engine's detail query on the line; xOtherVar: [confirm
    // date, the numbers of the document kind].
    bool postLine(plat::db::Query &xQrySource) override;
    // Item creation (TXNBOMI13): [database, request key, item, MB030, MB031,
    // kind, BOMMN MN001, BOMMN MN002].
    bool postArray(const QVariantList &xSource) override;

private:
    struct Member;
    double other(int xIndex) const;
    bool openItem(const QString &xSelect, const QString &xItem);
    bool FItemRead = false;
    // The statement's first line, after it the date line(s) and " where MB001=:MB001";
    // after openItem found the row, " and FLAG=" its FLAG then: a row changed
    // since is refused as stale (StaleRowError).
    void execUpdate(
        const QStringList &xLines, const QString &xItem, const QList<std::pair<QString, QVariant>> &xParams);
    QString dated(const QString &xLiteral) const;
    bool updateMember(plat::db::Query &xQrySource, const Member &xMember);
    bool updatePURI09(plat::db::Query &xQrySource);
    bool updateINVI07(plat::db::Query &xQrySource);
    bool updateBOMI05(plat::db::Query &xQrySource);
    bool updateBOMI06(plat::db::Query &xQrySource);
    // One half of BOMI05/BOMI06: false on a stale row.
    bool updateBOMHalf(const QString &xItem, int xStale, double xQuantity, double xAmount, bool xAmountOnly);
    bool updateWSCI10(plat::db::Query &xQrySource);
    bool updateBOMI13(const QVariantList &xSource);
    bool fail(int xLine, const std::exception &xError);
};

class QN_CORE_EXPORT TUpdateINVMC : public TLineArrayUpdateUnit {
public:
    using TLineArrayUpdateUnit::TLineArrayUpdateUnit;
    // One warehouse row (update2): the new quantity computed from MC007 as read, the amount,
    // direction 1 in or -1 out, the packs and the engine's code.
    struct StockRow {
        using Updater = TUpdateINVMC;
        QString database, item, warehouse;
        double quantity = 0, amount = 0, mc007Read = 0;
        int direction = 0;
        double packs = 0;
        QString engine;
        QVariantList values() const
        {
            return { database, item, warehouse, quantity, amount, mc007Read, direction, packs, engine };
        }
    };
    // A transfer line: both warehouses' new MC007, worked out from MC007 as
    // read (null: no row then), which the rows must still hold.
    struct Transfer {
        using Updater = TUpdateINVMC;
        QString date;
        double mc007Out = 0, mc007In = 0;
        double amount = 0; // LA013
        QVariant readOut = {}, readIn = {};
        QVariantList values() const { return { date, mc007Out, mc007In, amount, readOut, readIn }; }
    };
    // A stock document line (TXNINVI05).
    struct StockLine {
        using Updater = TUpdateINVMC;
        QString date;
        double mc007 = 0; // the new MC007, worked out from read
        double amount = 0; // LA013
        QVariant read = {}; // MC007 as read (null: no row then), which the row must still hold
        QVariantList values() const { return { date, mc007, amount, read }; }
    };

    using Params = QList<std::pair<QString, QVariant>>;
    // One row's write: the insert values, and the update's values computed from
    // the row read (Query1 on it).
    struct RowWrite {
        QString item, warehouse;
        bool withMC014 = true;
        double mc007 = 0, mc008 = 0, mc014 = 0; // insert values
        QString mc012, mc013; // insert dates (MC011 starts empty)
        QString literal, tail; // update statement; empty literal: an existing row stays as it is
        std::function<Params()> updateValues;
        // MC007 as the engine read it (null: no row), which the row must still
        // hold: else the write is refused as stale (StaleRowError).
        bool guarded = false;
        QVariant mc007Read;
    };

protected:
    bool postLine(plat::db::Query &xQrySource) override;
    // The value array: [database, item, warehouse, new quantity, amount, MC007
    // as read, direction (1 in, -1 out), packing quantity, engine code].
    bool postArray(const QVariantList &xSource) override;

private:
    double other(int xIndex) const;
    QVariant moved(const QString &xColumn, bool xMove);
    void writeRow(const RowWrite &xRow);
    bool updateINVI05(plat::db::Query &xQrySource);
    bool updateINVI07(plat::db::Query &xQrySource);
    bool updateTransfer(plat::db::Query &xQrySource, const QString &xItem, const QString &xOut,
        const QString &xIn, const QString &xPacking, bool xKindKeeps);
    struct WorkOrderMember;
    bool updateWorkOrder(plat::db::Query &xQrySource, const WorkOrderMember &xMember);
    bool updateBOMI05(plat::db::Query &xQrySource);
    bool updateBOMI06(plat::db::Query &xQrySource);
    // The component's row of an assembly or dismantling line: its quantity moves by
    // Sign times the line's quantity, its cost becomes the component cost and the
    // date column xDate (MC012 in, MC013 out) the confirm date when xMove.
    void writeComponentRow(const QString &xItem, const QString &xWarehouse, const QString &xDate, bool xMove);
    bool fail(int xLine, const std::exception &xError);
};

class QN_CORE_EXPORT TUpdateINVTD : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A stored count row: TD001 to TD015.
    struct CountRow {
        using Updater = TUpdateINVTD;
        QString database, td001, td002, td003, td004, td005;
        double td006 = 0, td007 = 0, td008 = 0;
        QString td009, td010, td011, td012, td013;
        double td014 = 0, td015 = 0;
        QVariantList values() const
        {
            return { database, td001, td002, td003, td004, td005, td006, td007, td008, td009, td010, td011,
                td012, td013, td014, td015 };
        }
    };
    // xSource: [database, TD001 .. TD015].
    bool update(const QVariant &xSource, const QString &xAction, QVariant &xMsg, const QVariant &xOtherVar,
        const QVariant &xUserData);
};

class QN_CORE_EXPORT TUpdateINVLA : public TLineArrayUpdateUnit {
public:
    using TLineArrayUpdateUnit::TLineArrayUpdateUnit;
    // One ledger row (update2): LA001, the item's name and spec, LA004 to LA021.
    struct LedgerRow {
        using Updater = TUpdateINVLA;
        QString database, item, name, spec, date;
        int direction = 0;
        QString type, code, seq, warehouse, la010;
        double quantity = 0, unitCost = 0, amount = 0;
        QString kind, la015, lot;
        double la017 = 0, la018 = 0, la019 = 0, la020 = 0, packs = 0;
        QVariantList values() const
        {
            return { database, item, name, spec, date, direction, type, code, seq, warehouse, la010, quantity,
                unitCost, amount, kind, la015, lot, la017, la018, la019, la020, packs };
        }
    };
    // A transfer line: quantity, unit cost, amount and four cost components.
    struct TransferLine {
        using Updater = TUpdateINVLA;
        QString date;
        double quantity = 0, unitCost = 0;
        double amount = 0; // LA013
        double la017 = 0, la018 = 0, la019 = 0, la020 = 0;
        QVariantList values() const
        {
            return { date, quantity, unitCost, amount, la017, la018, la019, la020 };
        }
    };

    struct Transfer; // the columns of one transfer-like document

protected:
    // Transfers: xOtherVar [confirm date, quantity, unit cost, amount, four cost
    // components]; the line carries MQ008, MQ011, MC004_1 and MC004_2.
    bool postLine(plat::db::Query &xQrySource) override;
    // One row: [database, LA001, -, -, LA004, LA005 .. LA021].
    bool postArray(const QVariantList &xSource) override;

private:
    struct Row; // one ledger row's values
    double other(int xIndex) const;
    // Query1 on the row of LA006 to LA008 (xReread: the fallback's text).
    bool openRow(const Row &xRow, bool xReread);
    bool updateTransfer(plat::db::Query &xQrySource, const Transfer &xTransfer);
    bool updateINVI08(plat::db::Query &xQrySource);
    bool updateINVI11(plat::db::Query &xQrySource);
    bool updateINVI12(plat::db::Query &xQrySource);
    bool updateBOMI05(plat::db::Query &xQrySource);
    bool updateBOMI06(plat::db::Query &xQrySource);
    // The line row of an assembly or dismantling line; false ends the routine.
    bool writeBOMLine(const Row &xRow);
    // A rewrite of a row found by LA006 to LA008 (xAfterInsert: the fallback's text).
    qint64 rewriteBOM(const Row &xRow, bool xAfterInsert);
    qint64 deleteBOM(const Row &xRow);
    bool updateFromArray(const QVariantList &xSource);
    // Writes the row xSelect finds as the action asks: "A" inserts it (a row another
    // writer created meanwhile is rewritten with xRaced) or rewrites it with xRewrite,
    // "B" deletes it (xDelete and the select's condition). False when a statement
    // changed no row.
    bool writeRow(const QStringList &xSelect, const QStringList &xRaced, const QStringList &xRewrite,
        const QString &xDelete, const Row &xRow);
    bool noRow();
    bool fail(int xLine, const std::exception &xError);
};

class QN_CORE_EXPORT TUpdateINVMF : public TLineArrayUpdateUnit {
public:
    using TLineArrayUpdateUnit::TLineArrayUpdateUnit;
    // One batch-number movement row (update2): MF001 to MF014.
    struct MovementRow {
        using Updater = TUpdateINVMF;
        QString database, item, lot, date, type, code, seq, warehouse;
        int direction = 0;
        QString kind;
        double quantity = 0;
        QString mf011, mf012, mf013;
        double packs = 0;
        QVariantList values() const
        {
            return { database, item, lot, date, type, code, seq, warehouse, direction, kind, quantity, mf011,
                mf012, mf013, packs };
        }
    };
    // A transfer line.
    struct TransferLine {
        using Updater = TUpdateINVMF;
        QString date;
        double quantity = 0;
        QVariantList values() const { return { date, quantity }; }
    };

    struct Transfer;

protected:
    // Transfers: xOtherVar [confirm date, quantity]; the line carries MQ008.
    bool postLine(plat::db::Query &xQrySource) override;
    // One row: [database, MF001 .. MF014].
    bool postArray(const QVariantList &xSource) override;

private:
    bool updateTransfer(plat::db::Query &xQrySource, const Transfer &xTransfer);
    bool updateINVI08(plat::db::Query &xQrySource);
    bool updateINVI11(plat::db::Query &xQrySource);
    bool updateINVI12(plat::db::Query &xQrySource);
    bool updateFromArray(const QVariantList &xSource);
    // The insert; on a database error the row of the line is rewritten.
    void insertRow(const QVariantMap &xRow, const QStringList &xWhere, bool xArraySpacing);
    bool fail(int xLine, const std::exception &xError);
};

class QN_CORE_EXPORT TUpdateINVME : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // The same from a stock slip (TXNINVI05, TXNINVI07) or a work order's receipt or return: before
    // ME009 its source (the slip kind's MQ014, or the work order, whose first character goes
    // into ME008).
    struct WorkBatch {
        using Updater = TUpdateINVME;
        QString registers, item, lot, me003, me004, me005, me006, me007, database, source, me009, me010;
        QVariantList values() const
        {
            return { registers, item, lot, me003, me004, me005, me006, me007, database, source, me009,
                me010 };
        }
    };
    // A batch number to register ("Y"), and its ME003 to ME007, ME009 and ME010.
    struct Batch {
        using Updater = TUpdateINVME;
        QString registers, item, lot, me003, me004, me005, me006, me007, database, me009, me010;
        QVariantList values() const
        {
            return { registers, item, lot, me003, me004, me005, me006, me007, database, me009, me010 };
        }
    };
    // xSource: ["Y" to register, item, batch number, ME003, ME004, ME005, ME006,
    // ME007, database, ...]: see the paths for elements 9 to 11.
    bool update(const QVariant &xSource, const QString &xAction, QVariant &xMsg, const QVariant &xOtherVar,
        const QVariant &xUserData);

private:
    // Query1 on the row of the item and batch number; false when there is none.
    bool openRow(const QVariantList &xSource);
    // ME004 := element 3, FLAG := NewFlag.
    void moveDate(const QVariantList &xSource);
};
