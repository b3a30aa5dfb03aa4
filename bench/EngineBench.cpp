// The posting engines users run, the sales slip TXNCOPI08, the purchase receipt
// TXNPURI09, the inventory slip TXNINVI05 and the closing bill TXNACRI02, on one
// document of n lines each (every line an item or a document line of its own),
// against a floor that replays the statements the engine ran straight on sqlite3.
//
// The floor's statements are recorded from a run of the engine through SQLite's
// statement trace (each statement's text as prepared and its bound values, read
// back from the expanded text). The floor then runs them on a copy of the
// installation taken before that run, on as many connections as the program
// used (each an in-memory database with the same files attached and the same
// SQL functions registered): each distinct text prepared once, its values
// bound, every row and every column read, in the order and the transactions
// the program ran them.
//
//   build/bench/bench_engines [lines...]                 (default: 10 100 1000)
//   build/bench/bench_engines <lines> sales|purchase|inventory|closing run|floor
//   build/bench/bench_engines <lines> check              (the floor wrote what the engine wrote)
//
// For instruction counts, one side at a time:
//   valgrind --tool=callgrind --toggle-collect='*runEngine*' build/bench/bench_engines 1000 sales run
//   valgrind --tool=callgrind --toggle-collect='*replayFloor*' build/bench/bench_engines 1000 sales floor
#include "StatementReplay.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/tsql/Translator.h"
#include "posting/InventoryHooks.h"
#include "posting/PurchaseReceiptKit.h"
#include "posting/SalesSlipKit.h"
#include "posting/kit/PostingKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using namespace replay;

const QStringList kDatabases { u"SYS"_s, u"DEMO"_s };

// ----- the documents

const double kPlenty = 1000000;

// Line i's sequence ("0001") and its own item ("I00001").
QString seqOf(int i)
{
    return QString::number(i + 1).rightJustified(4, u'0');
}

QString itemOf(int i)
{
    return u"I"_s + QString::number(i + 1).rightJustified(5, u'0');
}

// The engine's document of n lines in a kit's installation, and its run.
class EngineDocument {
public:
    virtual ~EngineDocument() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void document(int lines) = 0;
    virtual QString code() const = 0;
    virtual QStringList keys() const = 0;
    virtual QString statusSql() const = 0;
    virtual QString folder() const = 0;
    virtual QString status() = 0;
    virtual qntest::ConfirmOutcome post() = 0;
};

// A test kit's fixture as an engine's document: its installation made by the
// document, not by the set-up.
template<class Kit> class EngineKit : public Kit, public EngineDocument {
public:
    void TestBody() override { }
    void start() override { qntest::PostingKit::SetUp(); }
    void stop() override { this->TearDown(); }
    QString folder() const override { return this->dataFolder; }
    QString status() override { return this->value(statusSql()); }
    qntest::ConfirmOutcome post() override { return this->confirm(code(), keys(), true, 0); }

protected:
    // Items of their own, each in stock in its warehouse at kPlenty units
    // worth 10 a unit: rows of INVMB (xKinds: MB022 lot kind, "T" or "N") and INVMC.
    void items(const QStringList &xItems, const QStringList &xLotKinds, const QStringList &xWarehouses)
    {
        QList<QVariantList> master, stock;
        for (qsizetype i = 0; i < xItems.size(); ++i) {
            master << QVariantList { xItems[i], u"品名"_s, u"PCS"_s, u"Y"_s, xLotKinds[i], 1.5, 2, 0.25, 0,
                kPlenty, kPlenty * 10, 1 };
            stock << QVariantList { xItems[i], xWarehouses[i], kPlenty, kPlenty * 10, u"20240101"_s,
                u"20240101"_s, 0, 1 };
        }
        this->rows(
            u"INVMB"_s, u"MB001,MB002,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,FLAG"_s, master);
        this->rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s, stock);
    }

    // Lot L1 of each item received into W1 with kPlenty units.
    void lots(const QStringList &xItems)
    {
        QList<QVariantList> lots, moves;
        for (const QString &item : xItems) {
            lots << QVariantList { item, u"L1"_s, u"20240101"_s, u"20240101"_s, 1 };
            moves << QVariantList { item, u"L1"_s, u"20240101"_s, u"IN00"_s, u"0001"_s, u"0001"_s, u"W1"_s, 1,
                u"1"_s, kPlenty, 1 };
        }
        this->rows(u"INVME"_s, u"ME001,ME002,ME003,ME004,FLAG"_s, lots);
        this->rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,FLAG"_s, moves);
    }

    // A box of 12 pieces and the monthly costs (February's 12.5 the latest) of each item.
    void boxesAndCosts(const QStringList &xItems)
    {
        QList<QVariantList> boxes, costs;
        for (const QString &item : xItems) {
            boxes << QVariantList { item, u"BOX"_s, 1, 12 };
            costs << QVariantList { item, u"202401"_s, 11, 9, 1, 1, 0 }
                  << QVariantList { item, u"202402"_s, 12.5, 10, 2, 0.5, 0 }
                  << QVariantList { item, u"202403"_s, 0, 0, 0, 0, 0 };
        }
        this->rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, boxes);
        this->rows(u"INVLB"_s, u"LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s, costs);
    }
};

class SalesKit : public EngineKit<qntest::SalesSlipKit> {
public:
    QString code() const override { return u"TXNCOPI08"_s; }
    QStringList keys() const override { return { u"SD01"_s, u"0001"_s }; }
    QString statusSql() const override { return u"SELECT TG023 FROM COPTG"_s; }

    // The sales slip tests' installation; every line an item of its own. The
    // lines in turn: a lot item on its order line with a free quantity, boxes
    // on an order line and a lending line with the customer's prices, a line
    // of a plain item and a line of a second warehouse.
    void document(int lines) override
    {
        installation(kPlenty);
        dm->ADOConnection1.execute(u"DELETE FROM COPTD"_s);
        dm->ADOConnection1.execute(u"DELETE FROM INVTG"_s);
        slip(u"0001"_s, u"N"_s);
        QStringList all, lotKinds, warehouses, lotItems, boxItems;
        QList<QVariantList> values, orders, lendings, prices;
        const QString none;
        for (int i = 0; i < lines; ++i) {
            const QString seq = seqOf(i), item = itemOf(i);
            all << item;
            lotKinds << (i % 4 == 0 ? u"T"_s : u"N"_s);
            warehouses << (i % 4 == 3 ? u"W2"_s : u"W1"_s);
            switch (i % 4) {
            case 0:
                lotItems << item;
                orders << QVariantList { u"SO01"_s, u"O1"_s, seq, item, kPlenty, 2, u"PCS"_s, u"N"_s, 5, 1, 0,
                    0, 0, 0, 1 };
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, item, u"名稱"_s, u"規格"_s, u"W1"_s, 2.25,
                    u"PCS"_s, 10.25, 23.06, u"SO01"_s, u"O1"_s, seq, u"L1"_s, none, u"N"_s, 0.5, u"N"_s,
                    u"1"_s, none, none, none, 0, 0, 1 };
                break;
            case 1:
                boxItems << item;
                orders << QVariantList { u"SO01"_s, u"O1"_s, seq, item, kPlenty, 0, u"PCS"_s, u"N"_s, 0, 0, 0,
                    0, 0, 0, 1 };
                lendings << QVariantList { u"IL01"_s, u"L1"_s, seq, item, kPlenty, u"PCS"_s, 1, 1, u"N"_s, 0,
                    0, 0, 1 };
                prices << QVariantList { u"C001"_s, item, u"BOX"_s, u"NTD"_s, 90, u"1"_s, u"20240101"_s, 1 }
                       << QVariantList { u"C001"_s, item, u"BOX"_s, u"NTD"_s, 95, u"2"_s, u"20240401"_s, 1 };
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, item, u"名稱"_s, u"規格"_s, u"W1"_s, 1.5,
                    u"BOX"_s, 100.5, 150.75, u"SO01"_s, u"O1"_s, seq, none, u"CP-1"_s, u"N"_s, 0, u"N"_s,
                    u"2"_s, u"IL01"_s, u"L1"_s, seq, 0, 0, 1 };
                break;
            default:
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, item, u"名稱"_s, u"規格"_s,
                    warehouses.last(), i % 4 == 2 ? 3.0 : 2.0, u"PCS"_s, 7.5, i % 4 == 2 ? 22.5 : 15.0, none,
                    none, none, none, none, u"N"_s, 0, u"N"_s, u"2"_s, none, none, none, 0, 0, 1 };
            }
        }
        items(all, lotKinds, warehouses);
        lots(lotItems);
        boxesAndCosts(boxItems);
        rows(u"COPTD"_s,
            u"TD001,TD002,TD003,TD004,TD008,TD009,TD010,TD016,TD024,TD025,TD032,TD033,TD034,TD035,FLAG"_s,
            orders);
        rows(u"INVTG"_s, u"TG001,TG002,TG003,TG004,TG009,TG010,TG020,TG021,TG024,TG028,TG029,TG030,FLAG"_s,
            lendings);
        rows(u"COPMB"_s, u"MB001,MB002,MB003,MB004,MB008,MB013,MB017,FLAG"_s, prices);
        rows(u"COPTH"_s,
            u"TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH009,TH012,TH013,TH014,TH015,TH016,TH017,"
            u"TH019,TH020,TH024,TH026,TH031,TH032,TH033,TH034,TH039,TH040,FLAG"_s,
            values);
    }
};

class PurchaseKit : public EngineKit<qntest::PurchaseReceiptKit> {
public:
    QString code() const override { return u"TXNPURI09"_s; }
    QStringList keys() const override { return { u"PR01"_s, u"0001"_s }; }
    QString statusSql() const override { return u"SELECT TG013 FROM PURTG"_s; }

    // The purchase receipt tests' installation; every line an item of its
    // own. In turn: boxes on the item's order line at the supplier's price, a
    // lot item into a warehouse without cost against its lending line, a plain
    // item received without an order.
    void document(int count) override
    {
        installation(kPlenty);
        sql(u"DELETE FROM PURTD"_s);
        sql(u"DELETE FROM INVTG"_s);
        receipt(u"0001"_s, u"N"_s);
        QStringList all, lotKinds, warehouses, boxItems;
        QList<Line> values;
        QList<QVariantList> orders, lendings, prices;
        for (int i = 0; i < count; ++i) {
            const QString seq = seqOf(i), item = itemOf(i);
            all << item;
            lotKinds << (i % 3 == 1 ? u"T"_s : u"N"_s);
            warehouses << (i % 3 == 1 ? u"W2"_s : u"W1"_s);
            switch (i % 3) {
            case 0:
                boxItems << item;
                prices << QVariantList { item, u"V001"_s, u"NTD"_s, u"BOX"_s, u"20240101"_s, u"20240101"_s,
                    u"20240101"_s, u"N"_s, 99, u"N"_s, u"20240101"_s, 1 };
                orders << QVariantList { u"PO01"_s, u"O1"_s, seq, item, kPlenty, u"BOX"_s, 1, u"N"_s, 0, 0,
                    1 };
                values << Line { seq, item, u"W1"_s, u"BOX"_s, 1.5, 100.5, 150.75, 7.54, u"20240305"_s, seq,
                    QString(), QString(), 0.25, 0.5 };
                break;
            case 1:
                lendings << QVariantList { u"IL01"_s, u"L1"_s, seq, item, kPlenty, u"PCS"_s, 2, 1, u"N"_s, 0,
                    0, 0, 1 };
                values << Line { seq, item, u"W2"_s, u"PCS"_s, 2.25, 10.25, 23.06, 1.15, u"20240305"_s,
                    QString(), seq, u"L1"_s };
                break;
            default:
                values << Line { seq, item, u"W1"_s, u"PCS"_s, 3, 7.5, 22.5, 1.13, u"20240305"_s };
            }
        }
        items(all, lotKinds, warehouses);
        boxesAndCosts(boxItems);
        rows(u"PURMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB008,MB009,MB010,MB011,MB013,MB014,FLAG"_s, prices);
        rows(u"PURTD"_s, u"TD001,TD002,TD003,TD004,TD008,TD009,TD015,TD016,TD030,TD031,FLAG"_s, orders);
        rows(u"INVTG"_s, u"TG001,TG002,TG003,TG004,TG009,TG010,TG020,TG021,TG024,TG028,TG029,TG030,FLAG"_s,
            lendings);
        lines(u"0001"_s, u"N"_s, values);
    }
};

// An issue slip of the inventory engine's tests, every line an item of its own.
class InventoryBase : public qntest::StockEngineKit {
protected:
    QStringList erpTables() const override
    {
        return { u"INVTA"_s, u"INVTB"_s, u"INVTJ"_s, u"INVTK"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"CMSMC"_s, u"CMSMF"_s, u"COPTO"_s };
    }
};

class InventoryKit : public EngineKit<InventoryBase> {
public:
    QString code() const override { return u"TXNINVI05"_s; }
    QStringList keys() const override { return { u"OUT1"_s, u"0001"_s }; }
    QString statusSql() const override { return u"SELECT TA006 FROM INVTA"_s; }

    // The lines in turn: a lot item with packages, boxes of an item with
    // monthly costs, a plain item at its standard cost, a plain item of a
    // second warehouse.
    void document(int lines) override
    {
        setCMSMA(parameters());
        // Issues costed by the company's rule, the stock checked.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ008,MQ010,MQ011,MQ012,MQ013,MQ014"_s,
            { { u"OUT1"_s, u"11"_s, u"3"_s, u"-1"_s, u"N"_s, u"Y"_s, u"Y"_s, u"N"_s } });
        rows(
            u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s } });
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        rows(u"INVTA"_s, u"TA001,TA002,TA003,TA006,TA009,TA013,TA014,FLAG"_s,
            { { u"OUT1"_s, u"0001"_s, u"20240305"_s, u"N"_s, u"11"_s, u"N"_s, u"20240305"_s, 1 } });
        QStringList all, lotKinds, warehouses, lotItems, boxItems;
        QList<QVariantList> values;
        for (int i = 0; i < lines; ++i) {
            const QString item = itemOf(i);
            all << item;
            lotKinds << (i % 4 == 0 ? u"T"_s : u"N"_s);
            warehouses << (i % 4 == 3 ? u"W2"_s : u"W1"_s);
            if (i % 4 == 0)
                lotItems << item;
            if (i % 4 == 1)
                boxItems << item;
            const double quantity = i % 4 == 1 ? 1.5 : 2.25;
            values << QVariantList { u"OUT1"_s, u"0001"_s, seqOf(i), item, u"名稱"_s, u"規格"_s, quantity,
                i % 4 == 1 ? u"BOX"_s : u"PCS"_s, 0, warehouses.last(), i % 4 == 0 ? u"L1"_s : QString(),
                u"A1"_s, u"B1"_s, u"備註"_s, u"N"_s, i % 4 < 2 ? 0.5 : 0.0, 1 };
        }
        items(all, lotKinds, warehouses);
        lots(lotItems);
        boxesAndCosts(boxItems);
        rows(u"INVTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB011,TB012,TB014,TB015,TB016,TB017,TB018,"
            u"TB022,FLAG"_s,
            values);
    }
};

// A closing bill of the receivable engine's tests, every line a document line of its own.
class ClosingBillBase : public qntest::PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACRTA"_s, u"ACRTB"_s, u"ACRTD"_s, u"TISTA"_s, u"COPTC"_s, u"COPTH"_s, u"COPTJ"_s,
            u"ASTTC"_s };
    }
};

class ClosingBillKit : public EngineKit<ClosingBillBase> {
public:
    QString code() const override { return u"TXNACRI02"_s; }
    QStringList keys() const override { return { u"6100"_s, u"B1"_s }; }
    QString statusSql() const override { return u"SELECT TA025 FROM ACRTA WHERE TA002='B1'"_s; }

    // The lines in turn: a sales slip line, a sales return line, a whole
    // slip, an asset sale, a line without a document; each slip, return and
    // asset sale its own, of an item of its own.
    void document(int lines) override
    {
        setCMSMA({ { u"MA001"_s, u"1"_s }, { u"MA026"_s, u"1"_s }, { u"MA027"_s, u"202403"_s },
            { u"MA028"_s, u"202402"_s } });
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ021"_s, { { u"6100"_s, u"61"_s, u"6300"_s } });
        double total = 0, tax = 0;
        QList<QVariantList> values, slips, returns, assets;
        const QString e;
        for (int i = 0; i < lines; ++i) {
            const QString seq = seqOf(i), document = u"D"_s + QString::number(i + 1);
            const double amount = 100.125 + i % 7, lineTax = 5.005;
            QString kind, type, number = document, line = u"0001"_s;
            switch (i % 5) {
            case 0:
                kind = u"1"_s, type = u"SD01"_s;
                slips << QVariantList { u"SD01"_s, document, u"0001"_s, itemOf(i), u"Y"_s, u"N"_s, e, e, e,
                    2 };
                break;
            case 1:
                kind = u"2"_s, type = u"SR01"_s;
                returns << QVariantList { u"SR01"_s, document, u"0001"_s, itemOf(i), u"Y"_s, u"N"_s, e, e, e,
                    4 };
                break;
            case 2:
                kind = u"1"_s, type = u"SD01"_s, line.clear();
                slips << QVariantList {
                    u"SD01"_s, document, u"0001"_s, itemOf(i), u"Y"_s, u"N"_s, e, e, e, 2
                } << QVariantList { u"SD01"_s, document, u"0002"_s, itemOf(i), u"Y"_s, u"N"_s, e, e, e, 2 };
                break;
            case 3:
                kind = u"4"_s, type = u"AS01"_s, line.clear();
                assets << QVariantList { u"AS01"_s, document, itemOf(i), u"Y"_s, e, e, e, 1 };
                break;
            default:
                kind = u"3"_s, type.clear(), number.clear(), line.clear();
            }
            const double sign = kind == u"2"_s ? -1 : 1;
            total += sign * amount;
            tax += sign * lineTax;
            values << QVariantList { u"6100"_s, u"B1"_s, seq, kind, type, number, line,
                sign * (amount + lineTax), QString(u"r"_s + seq), u"N"_s, u"1123"_s, sign * amount,
                sign * lineTax, sign * amount, sign * lineTax, 40 };
        }
        rows(u"COPTH"_s, u"TH001,TH002,TH003,TH004,TH020,TH026,TH027,TH028,TH029,FLAG"_s, slips);
        rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ004,TJ021,TJ024,TJ025,TJ026,TJ027,FLAG"_s, returns);
        rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC015,TC011,TC012,TC026,FLAG"_s, assets);
        rows(u"ACRTA"_s,
            u"TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA025,TA029,"
            u"TA030,TA031,TA032,TA038,TA040,TA047,FLAG"_s,
            { { u"6100"_s, u"B1"_s, u"20240301"_s, u"C001"_s, u"S01"_s, u"F1"_s, u"12345678"_s, u"甲客戶"_s,
                u"NTD"_s, 1.0, u"2"_s, u"1"_s, u"N"_s, u"N"_s, total, tax, 0, u"202403"_s, u"20240301"_s,
                0.05, 0, 7 } });
        rows(u"ACRTB"_s,
            u"TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB009,TB011,TB012,TB013,TB017,TB018,TB019,TB020,FLAG"_s,
            values);
    }
};

const QStringList kEngines { u"sales"_s, u"purchase"_s, u"inventory"_s, u"closing"_s };

std::unique_ptr<EngineDocument> makeKit(const QString &engine)
{
    if (engine == u"sales")
        return std::make_unique<SalesKit>();
    if (engine == u"purchase")
        return std::make_unique<PurchaseKit>();
    if (engine == u"inventory")
        return std::make_unique<InventoryKit>();
    return std::make_unique<ClosingBillKit>();
}

// ----- the runs

Q_NEVER_INLINE qntest::ConfirmOutcome runEngine(EngineDocument &kit)
{
    return kit.post();
}

void expectPosted(EngineDocument &kit, const qntest::ConfirmOutcome &out)
{
    if (!out.verdict || kit.status() != u"Y")
        qFatal("%s was not posted (status %s): %s %s %s", qPrintable(kit.code()), qPrintable(kit.status()),
            qPrintable(out.errMsg), qPrintable(out.errLines), qPrintable(out.boxes.join(u" / "_s)));
}

// Copies the installation's databases (a consistent copy of each, through the backup interface).
void copyDatabases(const QString &from, const QString &to)
{
    for (const QString &name : kDatabases)
        copyDatabase(plat::db::sqliteDatabaseFile(from, name), to);
}

// Every table of a database file as sorted rows ("a|b|c"; reals to 12 digits).
QMap<QString, QStringList> tables(const QString &file)
{
    QMap<QString, QStringList> out;
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    QStringList names;
    sqlite3_stmt *list = nullptr;
    check(sqlite3_prepare_v2(
              db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &list, nullptr),
        db, "tables");
    while (sqlite3_step(list) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const QString &name : std::as_const(names)) {
        sqlite3_stmt *s = nullptr;
        check(
            sqlite3_prepare_v2(db, ("SELECT * FROM \"" + name + "\"").toUtf8().constData(), -1, &s, nullptr),
            db, "rows");
        QStringList rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_NULL:
                    row << u"~"_s;
                    break;
                case SQLITE_INTEGER:
                    row << QString::number(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    row << QString::number(sqlite3_column_double(s, c), 'g', 12);
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                        sqlite3_column_bytes(s, c));
                }
            }
            rows << row.join(u'|');
        }
        sqlite3_finalize(s);
        rows.sort();
        out.insert(name, rows);
    }
    sqlite3_close(db);
    return out;
}

// The differences between the program's and the floor's databases (at most a few per table).
QStringList differences(const QString &program, const QString &floor)
{
    QStringList out;
    for (const QString &name : kDatabases) {
        const QString file = plat::db::sqliteDatabaseFile(program, name);
        const auto a = tables(file);
        const auto b = tables(floor + u'/' + QFileInfo(file).fileName());
        QStringList names = a.keys() + b.keys();
        names.removeDuplicates();
        names.sort();
        for (const QString &table : std::as_const(names)) {
            const QStringList mine = a.value(table), other = b.value(table);
            if (a.contains(table) != b.contains(table)) {
                out << name + u'.' + table
                        + (a.contains(table) ? u": only the program's"_s : u": only the floor's"_s);
                continue;
            }
            if (other == mine)
                continue;
            out << name + u'.' + table + u": "_s + QString::number(mine.size()) + u" rows against "_s
                    + QString::number(other.size());
            for (int i = 0, shown = 0; i < std::max(mine.size(), other.size()) && shown < 3; ++i)
                if (mine.value(i) != other.value(i)) {
                    out << u"  program: "_s + mine.value(i) << u"  floor:   "_s + other.value(i);
                    ++shown;
                }
        }
    }
    return out;
}

struct Figures {
    double runSeconds = 0, floorSeconds = 0;
    qsizetype statements = 0, texts = 0;
    int failed = 0;
    QString firstFailure;
    QStringList differences;
};

// The engine on a fresh installation (nothing traced): its seconds.
double measureRun(const QString &engine, int lines)
{
    auto kit = makeKit(engine);
    kit->start();
    kit->document(lines);
    QElapsedTimer timer;
    timer.start();
    const qntest::ConfirmOutcome out = runEngine(*kit);
    const double seconds = timer.nsecsElapsed() / 1e9;
    expectPosted(*kit, out);
    kit->stop();
    return seconds;
}

// The engine traced on a fresh installation, then its statements replayed on a copy taken before.
Figures measureFloor(const QString &engine, int lines, bool compare)
{
    Figures figures;
    auto kit = makeKit(engine);
    kit->start();
    kit->document(lines);
    QTemporaryDir floorRoot;
    const QString floorFolder = floorRoot.path() + u"/db"_s;
    copyDatabases(kit->folder(), floorFolder);
    Recording rec;
    setRecording(&rec);
    const qntest::ConfirmOutcome out = kit->post();
    setRecording(nullptr);
    expectPosted(*kit, out);
    Floor floor = openFloor(rec, floorFolder);
    QElapsedTimer timer;
    timer.start();
    replayFloor(rec, floor);
    figures.floorSeconds = timer.nsecsElapsed() / 1e9;
    figures.failed = floor.failed;
    figures.firstFailure = floor.firstFailure;
    figures.statements = qsizetype(rec.statements.size());
    figures.texts = rec.texts.size();
    closeFloor(floor);
    if (compare)
        figures.differences = differences(kit->folder(), floorFolder);
    kit->stop();
    return figures;
}

} // namespace

// The best of a few runs of a side (the first runs warm the caches).
template<class Measure> double best(int xRounds, Measure measure)
{
    double out = measure();
    for (int round = 1; round < xRounds; ++round)
        out = std::min(out, measure());
    return out;
}

// The sizes, engines and side come from the command line (after the test
// program's own options): a benchmark run as the tests' main program runs it.
// By default each document's run and floor (the best of three) and their ratio,
// then a line's cost: the difference between the two largest documents over
// their lines, where a document's fixed cost drops out.
TEST(EngineBench, EnginesAgainstTheirReplayedStatements)
{
    traceConnections(kDatabases);
    QList<int> sizes;
    QStringList engines;
    QString side;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg == u"run" || arg == u"floor" || arg == u"check")
            side = arg;
        else if (kEngines.contains(arg))
            engines << arg;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = { 10, 100, 1000 };
    std::sort(sizes.begin(), sizes.end());
    if (engines.isEmpty())
        engines = kEngines;
    int failures = 0;
    for (const QString &engine : std::as_const(engines)) {
        QList<double> runs, floors;
        for (int lines : std::as_const(sizes)) {
            if (side == u"run") {
                std::printf(
                    "%s %d lines: run %.3f ms\n", qPrintable(engine), lines, measureRun(engine, lines) * 1e3);
                continue;
            }
            if (side == u"check") {
                const Figures floor = measureFloor(engine, lines, true);
                std::printf("%s %d lines: %lld statements (%lld texts), %d failed on the floor: %s\n",
                    qPrintable(engine), lines, qlonglong(floor.statements), qlonglong(floor.texts),
                    floor.failed,
                    floor.differences.isEmpty() ? "the floor wrote what the engine wrote" : "DIFFERENT");
                if (floor.failed > 0)
                    std::printf("  the first: %s\n", qPrintable(floor.firstFailure));
                for (const QString &line : floor.differences)
                    std::printf("%s\n", qPrintable(line));
                failures += floor.differences.isEmpty() && floor.failed == 0 ? 0 : 1;
                continue;
            }
            if (side == u"floor") {
                const Figures floor = measureFloor(engine, lines, false);
                std::printf("%s %d lines: floor %.3f ms (%lld statements)\n", qPrintable(engine), lines,
                    floor.floorSeconds * 1e3, qlonglong(floor.statements));
                continue;
            }
            qsizetype statements = 0;
            const double floor = best(3, [&] {
                const Figures figures = measureFloor(engine, lines, false);
                statements = figures.statements;
                return figures.floorSeconds;
            });
            const double run = best(3, [&] { return measureRun(engine, lines); });
            runs << run;
            floors << floor;
            std::printf(
                "%-9s %5d lines: run %8.3f ms, floor %8.3f ms, document %.2fx (%.1f statements a line)\n",
                qPrintable(engine), lines, run * 1e3, floor * 1e3, run / floor, double(statements) / lines);
        }
        if (runs.size() >= 2) {
            const int more = sizes.last() - sizes[sizes.size() - 2];
            const double run = (runs.last() - runs[runs.size() - 2]) / more,
                         floor = (floors.last() - floors[floors.size() - 2]) / more;
            std::printf("%-9s a line (%d to %d lines): run %.4f ms, floor %.4f ms, %.2fx\n",
                qPrintable(engine), sizes[sizes.size() - 2], sizes.last(), run * 1e3, floor * 1e3,
                run / floor);
        }
        std::fflush(stdout);
    }
    EXPECT_EQ(failures, 0) << "the floor failed statements or wrote other rows than the engine";
}
