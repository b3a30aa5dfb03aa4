// The inventory engines' tests: the fixture of the stock engines (the
// company's parameters, the shortage texts, a runner of check tables), and the
// line hooks: the table map of a stock document (INVTA/INVTB), its warehouse
// and item updaters, and the ledger and batch-number updaters of a transfer;
// each set goes with its engine.
#pragma once
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/kit/PostingKit.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace qntest {

class StockEngineKit : public PostingKit {
protected:
    // The common parameters: local currency NTD, stock month 202403, books
    // frozen up to 20240229, monthly costs, quantity mode 1; xChanged over them.
    static QMap<QString, QString> parameters(const QMap<QString, QString> &xChanged = {})
    {
        QMap<QString, QString> values { { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s },
            { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s },
            { u"MA024"_s, u"1"_s } };
        values.insert(xChanged);
        return values;
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // The worker process beside the test's runs (InventoryChild.DISABLED_WorksBesideTheParent).
    std::unique_ptr<QProcess> startWorker()
    {
        for (const QString &file :
            QDir(childFolder()).entryList({ u"task*"_s, u"done*"_s, u"result*"_s, u"ready"_s, u"stopped"_s }))
            QFile::remove(childFolder() + file);
        m_task = 0;
        std::unique_ptr<QProcess> child = startChild(u"InventoryChild.DISABLED_WorksBesideTheParent"_s);
        EXPECT_TRUE(child->waitForStarted());
        EXPECT_TRUE(waitForFile(childFolder() + u"ready"_s, 60000));
        return child;
    }
    // Hands the worker its next task; its number.
    int give(const QString &xTask)
    {
        const QString name = childFolder() + u"task"_s + QString::number(m_task);
        QFile file(name + u".part"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xTask.toUtf8());
        file.close();
        EXPECT_TRUE(QFile::rename(name + u".part"_s, name));
        return m_task++;
    }
    // The worker's verdict of task xTask, once it is done.
    bool verdictOf(int xTask)
    {
        EXPECT_TRUE(waitForFile(childFolder() + u"done"_s + QString::number(xTask), 60000));
        QFile file(childFolder() + u"result"_s + QString::number(xTask));
        return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
    }
    int m_task = 0;

    // The company currency's decimals (4 for unit costs, 2 for amounts), the
    // stock of LOT and PLAIN in W1 (PLAIN also in W2), PLAIN's box of 12 and
    // its monthly costs (February's 12.5 the latest), and lot L1 of LOT with
    // 100 received into W1.
    void stockRows()
    {
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"PLAIN"_s, u"BOX"_s, 1, 12 } });
        rows(u"INVLB"_s, u"LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s,
            { { u"PLAIN"_s, u"202401"_s, 11, 9, 1, 1, 0 }, { u"PLAIN"_s, u"202402"_s, 12.5, 10, 2, 0.5, 0 },
                { u"PLAIN"_s, u"202403"_s, 0, 0, 0, 0, 0 } });
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"LOT"_s, u"W1"_s, 100, 1000, u"20240101"_s, u"20240101"_s, 0, 1 },
                { u"PLAIN"_s, u"W1"_s, 30, 360, u"20240101"_s, u"20240101"_s, 4, 1 },
                { u"PLAIN"_s, u"W2"_s, 20, 0, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"INVME"_s, u"ME001,ME002,ME003,ME004,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"20240101"_s, 1 } });
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF014,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"IN00"_s, u"0001"_s, u"0001"_s, u"W1"_s, 1, u"1"_s, 100, 0,
                1 } });
    }

    // A table of check cases, each on the fixture's xTables: the company's
    // parameters changed by the case, its document written by xWrite (which
    // answers its type), the case's own change, then the run of xCode on date.
    template<class Case>
    void runChecks(const QStringList &xTables, const QList<Case> &xCases, const QString &xCode,
        const QString &xStatusSql, const std::function<QString(const Case &)> &xWrite)
    {
        const Snapshot fixture = snapshot(xTables);
        for (const Case &c : xCases) {
            SCOPED_TRACE(c.name);
            restore(xTables, fixture);
            setCMSMA(parameters(c.cmsma));
            const QString type = xWrite(c);
            c.arrange();
            expectChecked(call(option(xCode, { type, u"0001"_s }, c.confirm, 0, c.date)), c.confirm,
                c.message, xStatusSql);
        }
    }

    // The ledger rows of the manufacturing documents, by line.
    QStringList materialLedger()
    {
        return rowList(u"SELECT LA001,LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,"
                       "LA018,LA019,LA020,LA021 FROM INVLA ORDER BY LA008"_s);
    }

    const QString kStockText = u"庫存量不足[品號-庫別]:[%1]! 批號庫存量不足[品號-庫別-批號]:[%2]!"_s;
    const QString kPackText = u"庫存量不足[品號-庫別]:[%1]! 批號庫存量不足[品號-庫別-批號]:[%2]! "
                              u"庫存包裝量不足[品號-庫別]:[%3]! 批號包裝量不足[品號-庫別-批號]:[%4]!"_s;
};

inline TableMap stockDocumentMap()
{
    TableMap map;
    map.master = u"INVTA"_s;
    map.type = u"TA001"_s;
    map.code = u"TA002"_s;
    map.status = u"TA006"_s;
    map.detail = u"INVTB"_s;
    map.dType = u"TB001"_s;
    map.dCode = u"TB002"_s;
    map.dSeq = u"TB003"_s;
    map.dStatus = u"TB018"_s;
    return map;
}

// The line hook of a stock engine: the line as the engine selects it, the new
// quantities computed from what it reads, then the updaters.
struct StockUpdaters {
    std::unique_ptr<TUpdateINVMB> mb;
    std::unique_ptr<TUpdateINVMC> mc;
    TbaseTxnDM *engine = nullptr; // one pair per run, on its connection
    // The line hook, and the updaters going with their engine.
    EngineHooks hooks(const QString &xLineSql)
    {
        EngineHooks h;
        h.updateOtherTables = [this, xLineSql](TbaseTxnDM &e) { return post(e, xLineSql); };
        h.released = [this](TbaseTxnDM &e) {
            if (engine == &e)
                *this = {};
        };
        return h;
    }
    bool post(TbaseTxnDM &e, const QString &xLineSql)
    {
        if (engine != &e) {
            engine = &e;
            mb = std::make_unique<TUpdateINVMB>(e.TxnCode(), e.Database1, e.DataModule());
            mc = std::make_unique<TUpdateINVMC>(e.TxnCode(), e.Database1, e.DataModule());
        }
        plat::db::Query line(&e.Database1);
        line.setSQL(xLineSql + u" WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003"_s);
        for (const QString &key : { u"TB001"_s, u"TB002"_s, u"TB003"_s })
            line.paramByName(key).setAsString(e.QrySourceD.fieldByName(key).asString());
        line.open();
        auto read = [&e](const QString &sql) {
            plat::db::Query q(&e.Database1);
            q.setSQL(sql);
            q.open();
            return q.isEmpty() ? 0.0 : q.fields().first()->asFloat();
        };
        const QString itemCode = line.fieldByName(u"TB004"_s).asString();
        const double quantity = line.fieldByName(u"TB007"_s).asFloat();
        const double amount = line.fieldByName(u"TB011"_s).asFloat();
        const int action = e.Action() == u"A" ? 1 : -1;
        // MC007 as read: null without a row.
        auto stockOf = [&](const QString &warehouse) {
            plat::db::Query q(&e.Database1);
            q.setSQL(u"SELECT MC007 FROM INVMC WHERE MC001='"_s + itemCode + u"' AND MC002='"_s + warehouse
                + u"'"_s);
            q.open();
            return q.isEmpty() ? QVariant() : QVariant(q.fields().first()->asFloat());
        };
        QVariant msg;
        if (e.TxnCode() == u"TXNINVI08") {
            const QVariant outRead = stockOf(line.fieldByName(u"TB012"_s).asString());
            const QVariant inRead = stockOf(line.fieldByName(u"TB013"_s).asString());
            return mc->update(line, e.Action(), msg,
                QVariantList { e.confirmDate, outRead.toDouble() - action * quantity,
                    inRead.toDouble() + action * quantity, amount, outRead, inRead },
                e.FUserData);
        }
        const int sign = (line.fieldByName(u"MQ010"_s).asString() == u"1" ? 1 : -1) * action;
        const double itemStock = read(u"SELECT MB064 FROM INVMB WHERE MB001='"_s + itemCode + u"'"_s);
        if (!mb->update(line, e.Action(), msg,
                QVariantList { e.confirmDate, itemStock + sign * quantity, itemStock, amount }, e.FUserData))
            return false;
        const QVariant warehouseStock = stockOf(line.fieldByName(u"TB012"_s).asString());
        return mc->update(line, e.Action(), msg,
            QVariantList {
                e.confirmDate, warehouseStock.toDouble() + sign * quantity, amount, warehouseStock },
            e.FUserData);
    }
};

// The line hook of a transfer engine: the line with its document type and
// warehouse kinds, then the ledger and batch-number updaters (one of each per run).
struct TransferUpdaters {
    std::unique_ptr<TUpdateINVLA> la;
    std::unique_ptr<TUpdateINVMF> mf;
    TbaseTxnDM *engine = nullptr;
    // The line hook, and the updaters going with their engine.
    EngineHooks hooks()
    {
        EngineHooks h;
        h.updateOtherTables = [this](TbaseTxnDM &e) { return post(e); };
        h.released = [this](TbaseTxnDM &e) {
            if (engine == &e)
                *this = {};
        };
        return h;
    }
    bool post(TbaseTxnDM &e)
    {
        if (engine != &e) {
            engine = &e;
            la = std::make_unique<TUpdateINVLA>(e.TxnCode(), e.Database1, e.DataModule());
            mf = std::make_unique<TUpdateINVMF>(e.TxnCode(), e.Database1, e.DataModule());
        }
        plat::db::Query line(&e.Database1);
        line.setSQL(u"SELECT INVTB.*, Q.MQ008, Q.MQ011, C1.MC004 AS MC004_1, C2.MC004 AS MC004_2 FROM INVTB "
                    "LEFT JOIN CMSMQ Q ON Q.MQ001=INVTB.TB001 LEFT JOIN CMSMC C1 ON C1.MC001=INVTB.TB012 "
                    "LEFT JOIN CMSMC C2 ON C2.MC001=INVTB.TB013 "
                    "WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003"_s);
        for (const QString &key : { u"TB001"_s, u"TB002"_s, u"TB003"_s })
            line.paramByName(key).setAsString(e.QrySourceD.fieldByName(key).asString());
        line.open();
        const double quantity = line.fieldByName(u"TB007"_s).asFloat();
        const double amount = line.fieldByName(u"TB011"_s).asFloat();
        QVariant msg;
        return la->update(line, e.Action(), msg,
                   QVariantList { e.confirmDate, quantity, amount / quantity, amount, amount, 0, 0, 0 },
                   e.FUserData)
            && mf->update(line, e.Action(), msg, QVariantList { e.confirmDate, quantity }, e.FUserData);
    }
};

// The stock updaters, and for a transfer the ledger and batch-number updaters
// after them.
struct StockAndLedgerUpdaters {
    StockUpdaters stock;
    TransferUpdaters ledger;
    EngineHooks hooks(const QString &xLineSql)
    {
        EngineHooks h;
        h.updateOtherTables = [this, xLineSql](TbaseTxnDM &e) {
            return stock.post(e, xLineSql) && (e.TxnCode() != u"TXNINVI08" || ledger.post(e));
        };
        h.released = [this](TbaseTxnDM &e) {
            if (stock.engine == &e)
                stock = {};
            if (ledger.engine == &e)
                ledger = {};
        };
        return h;
    }
};

} // namespace qntest
