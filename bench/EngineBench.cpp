// The posting engines users run, the sales slip TXNCOPI08 and the purchase
// receipt TXNPURI09, on one document of n lines each, against a floor that
// replays the statements the engine ran straight on sqlite3.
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
//   build/bench/bench_engines <lines> sales|purchase run|floor
//   build/bench/bench_engines <lines> check              (the floor wrote what the engine wrote)
//
// For instruction counts, one side at a time:
//   valgrind --tool=callgrind --toggle-collect='*runEngine*' build/bench/bench_engines 1000 sales run
//   valgrind --tool=callgrind --toggle-collect='*replayFloor*' build/bench/bench_engines 1000 sales floor
#include "StatementReplay.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/tsql/Translator.h"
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
};

class SalesKit : public EngineKit<qntest::SalesSlipKit> {
public:
    QString code() const override { return u"TXNCOPI08"_s; }
    QStringList keys() const override { return { u"SD01"_s, u"0001"_s }; }
    QString statusSql() const override { return u"SELECT TG023 FROM COPTG"_s; }

    // The sales slip tests' installation with stock, orders and lending enough
    // for any number of lines.
    void document(int lines) override
    {
        installation(1000000);
        slip(u"0001"_s, u"N"_s);
        // The slip's lines in turn: a lot line on an order line with its free
        // quantity, a plain line in boxes on an order line and a lending line, a
        // non-stock line and a line of a second warehouse.
        QList<QVariantList> values;
        for (int i = 0; i < lines; ++i) {
            const QString seq = QString::number(i + 1).rightJustified(4, u'0');
            const QString none;
            switch (i % 4) {
            case 0:
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, u"LOT"_s, u"名稱"_s, u"規格"_s, u"W1"_s,
                    2.25, u"PCS"_s, 10.25, 23.06, u"SO01"_s, u"O1"_s, u"0001"_s, u"L1"_s, none, u"N"_s, 0.5,
                    u"N"_s, u"1"_s, none, none, none, 0, 0, 1 };
                break;
            case 1:
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W1"_s,
                    1.5, u"BOX"_s, 100.5, 150.75, u"SO01"_s, u"O1"_s, u"0002"_s, none, u"CP-1"_s, u"N"_s, 0,
                    u"N"_s, u"2"_s, u"IL01"_s, u"L1"_s, u"0001"_s, 0, 0, 1 };
                break;
            case 2:
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, u"NS"_s, u"名稱"_s, u"規格"_s, u"W1"_s, 3,
                    u"PCS"_s, 7.5, 22.5, none, none, none, none, none, u"N"_s, 0, u"N"_s, u"2"_s, none, none,
                    none, 0, 0, 1 };
                break;
            default:
                values << QVariantList { u"SD01"_s, u"0001"_s, seq, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W2"_s,
                    2, u"PCS"_s, 8.75, 17.5, none, none, none, none, none, u"N"_s, 0, u"N"_s, u"2"_s, none,
                    none, none, 0, 0, 1 };
            }
        }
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

    // The purchase receipt tests' installation, the order and the lending line
    // open for any number of lines.
    void document(int count) override
    {
        installation(1000000);
        receipt(u"0001"_s, u"N"_s);
        // In turn: boxes of A on the order line, a lot item into a warehouse
        // without cost against the lending line, an item not in stock.
        QList<Line> values;
        for (int i = 0; i < count; ++i) {
            const QString seq = QString::number(i + 1).rightJustified(4, u'0');
            switch (i % 3) {
            case 0:
                values << Line { seq, u"A"_s, u"W1"_s, u"BOX"_s, 1.5, 100.5, 150.75, 7.54, u"20240305"_s,
                    u"0001"_s, QString(), QString(), 0.25, 0.5 };
                break;
            case 1:
                values << Line { seq, u"LOT"_s, u"W2"_s, u"PCS"_s, 2.25, 10.25, 23.06, 1.15, u"20240305"_s,
                    QString(), u"0001"_s, u"L1"_s };
                break;
            default:
                values << Line { seq, u"NS"_s, u"W1"_s, u"PCS"_s, 3, 7.5, 22.5, 1.13, u"20240305"_s };
            }
        }
        lines(u"0001"_s, u"N"_s, values);
    }
};

std::unique_ptr<EngineDocument> makeKit(const QString &engine)
{
    if (engine == u"sales")
        return std::make_unique<SalesKit>();
    return std::make_unique<PurchaseKit>();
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
    QDir().mkpath(to);
    for (const QString &name : kDatabases) {
        sqlite3 *source = nullptr, *target = nullptr;
        const QByteArray sourceFile = plat::db::sqliteDatabaseFile(from, name).toUtf8();
        const QByteArray targetFile
            = (to + u'/' + QFileInfo(QString::fromUtf8(sourceFile)).fileName()).toUtf8();
        check(sqlite3_open(sourceFile.constData(), &source), source, "open");
        check(sqlite3_open(targetFile.constData(), &target), target, "open");
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup)
            qFatal("backup: %s", sqlite3_errmsg(target));
        sqlite3_backup_step(backup, -1);
        check(sqlite3_backup_finish(backup), target, "backup");
        check(sqlite3_exec(target, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), target, "wal");
        sqlite3_close(source);
        sqlite3_close(target);
    }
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
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QStringList other = b.value(it.key());
            if (other == it.value())
                continue;
            out << name + u'.' + it.key() + u": "_s + QString::number(it.value().size()) + u" rows against "_s
                    + QString::number(other.size());
            for (int i = 0, shown = 0; i < std::max(it.value().size(), other.size()) && shown < 3; ++i)
                if (it.value().value(i) != other.value(i)) {
                    out << u"  program: "_s + it.value().value(i) << u"  floor:   "_s + other.value(i);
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
    figures.statements = qsizetype(rec.statements.size());
    figures.texts = rec.texts.size();
    closeFloor(floor);
    if (compare)
        figures.differences = differences(kit->folder(), floorFolder);
    kit->stop();
    return figures;
}

} // namespace

// The sizes, engines and side come from the command line (after the test
// program's own options): a benchmark run as the tests' main program runs it.
TEST(EngineBench, EnginesAgainstTheirReplayedStatements)
{
    traceConnections(kDatabases);
    QList<int> sizes;
    QStringList engines;
    QString side;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg == u"run" || arg == u"floor" || arg == u"check")
            side = arg;
        else if (arg == u"sales" || arg == u"purchase")
            engines << arg;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = { 10, 100, 1000 };
    if (engines.isEmpty())
        engines = { u"sales"_s, u"purchase"_s };
    int failures = 0;
    for (const QString &engine : std::as_const(engines)) {
        for (int lines : std::as_const(sizes)) {
            if (side == u"run") {
                std::printf(
                    "%s %d lines: run %.3f ms\n", qPrintable(engine), lines, measureRun(engine, lines) * 1e3);
                continue;
            }
            const Figures floor = measureFloor(engine, lines, side == u"check");
            if (side == u"check") {
                std::printf("%s %d lines: %lld statements (%lld texts), %d failed on the floor: %s\n",
                    qPrintable(engine), lines, qlonglong(floor.statements), qlonglong(floor.texts),
                    floor.failed,
                    floor.differences.isEmpty() ? "the floor wrote what the engine wrote" : "DIFFERENT");
                for (const QString &line : floor.differences)
                    std::printf("%s\n", qPrintable(line));
                failures += floor.differences.isEmpty() ? 0 : 1;
                continue;
            }
            if (side == u"floor") {
                std::printf("%s %d lines: floor %.3f ms (%lld statements)\n", qPrintable(engine), lines,
                    floor.floorSeconds * 1e3, qlonglong(floor.statements));
                continue;
            }
            const double run = measureRun(engine, lines);
            std::printf(
                "%-8s %5d lines: run %.4f ms/line, floor %.4f ms/line, %.2fx (%.1f statements a line)\n",
                qPrintable(engine), lines, run * 1e3 / lines, floor.floorSeconds * 1e3 / lines,
                run / floor.floorSeconds, double(floor.statements) / lines);
        }
    }
    EXPECT_EQ(failures, 0) << "the floor wrote other rows than the engine";
}
