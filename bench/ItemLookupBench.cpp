// The cashier's item lookup (PosProductSQL, run for every code scanned) through
// the query object on a generated item master of n items with the store's stock
// rows: codes taken in turn as barcode (MB013), second code (MB080) and item
// number (MB001), with and without the two code indexes of INVMB.
//
//   build/bench/bench_itemlookup [items...]          (default: 10 20000)
//   build/bench/bench_itemlookup <items> run         (indexed only, for callgrind)
//
// Prints, per size, the microseconds per lookup (best of five rounds of 2,000)
// and, for the indexed lookup, the ratio to the first size. For instruction
// counts per lookup:
//   valgrind --tool=callgrind --toggle-collect='*lookupItems*' build/bench/bench_itemlookup 20000 run
// and divide the collected total by 10,000 (five rounds of 2,000).
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"
#include "pos/ItemLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLookups = 2000;

void runScript(plat::db::Connection &connection, const QString &file)
{
    QFile f(QStringLiteral(QN_SOURCE_DIR) + u"/sql/"_s + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(f.readAll())))
        connection.execute(batch);
}

QString itemCode(int i)
{
    return u"P"_s + QString::number(i).rightJustified(6, u'0');
}
QString barcode(int i)
{
    return u"471"_s + QString::number(i).rightJustified(10, u'0');
}
QString secondCode(int i)
{
    return u"S"_s + QString::number(i).rightJustified(6, u'0');
}

// The item master of n items, each with stock in store S01.
void generate(plat::db::Connection &company, int items)
{
    runScript(company, u"erp/INVMB.SQL"_s);
    runScript(company, u"erp/INVMC.SQL"_s);
    plat::db::Transaction load(company);
    auto insertItem = company.prepare(
        u"INSERT INTO INVMB (MB001,MB002,MB004,MB005,MB013,MB080,MB047,MB050) VALUES (?,?,'PCS','K1',?,?,?,35)"_s);
    auto insertStock = company.prepare(u"INSERT INTO INVMC (MC001,MC002,MC007) VALUES (?,'S01',?)"_s);
    using plat::db::FieldType;
    for (int i = 1; i <= items; ++i) {
        company.execute(*insertItem,
            { { FieldType::String, 0, itemCode(i) },
                { FieldType::WideString, 0, QString(u"商品"_s + QString::number(i)) },
                { FieldType::String, 0, barcode(i) }, { FieldType::String, 0, secondCode(i) },
                { FieldType::Float, 0, 10.0 + i % 90 } });
        company.execute(
            *insertStock, { { FieldType::String, 0, itemCode(i) }, { FieldType::Float, 0, 5.0 } });
    }
    load.commit();
}

// kLookups lookups of codes spread over the master, in turn by barcode, second
// code and item number, as the cashier binds them; the items found.
Q_NEVER_INLINE int lookupItems(plat::db::Query &query, int items)
{
    int found = 0;
    quint32 seed = 12345;
    for (int n = 0; n < kLookups; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int i = int(seed % quint32(items)) + 1;
        const QString code = n % 3 == 0 ? barcode(i) : n % 3 == 1 ? secondCode(i) : itemCode(i);
        query.close();
        query.paramByName(u"STORENO"_s).setAsString(u"S01"_s);
        query.paramByName(u"MB013"_s).setAsString(code);
        query.paramByName(u"MB080"_s).setAsString(code);
        query.paramByName(u"MB001"_s).setAsString(code);
        query.open();
        if (!query.isEmpty() && query.fieldByName(u"MB001"_s).asString() == itemCode(i))
            ++found;
    }
    query.close();
    return found;
}

// Microseconds per lookup, the best of five rounds.
double measure(plat::db::Connection &company, int items)
{
    plat::db::Query query(&company);
    query.setSQL(PosProductSQL());
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (lookupItems(query, items) != kLookups)
            qFatal("an item was not found");
        best = std::min(best, timer.nsecsElapsed() / 1e3 / kLookups);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    bool indexedOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"run")
            indexedOnly = true;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = { 10, 20000 };
    double smallest = 0;
    for (int items : std::as_const(sizes)) {
        QTemporaryDir root;
        plat::db::createSqliteDatabase(root.path(), u"DEMO"_s);
        plat::db::Connection company(
            u"Provider=SQLite;Data Source="_s + root.path() + u";Initial Catalog=DEMO"_s);
        company.open();
        generate(company, items);
        const double indexed = measure(company, items);
        if (smallest == 0)
            smallest = indexed;
        std::printf(
            "%6d items: %8.1f us a lookup (%.2fx the first size)", items, indexed, indexed / smallest);
        if (!indexedOnly) {
            company.execute(u"DROP INDEX IX_INVMB_MB013 ON INVMB"_s);
            company.execute(u"DROP INDEX IX_INVMB_MB080 ON INVMB"_s);
            std::printf(", without the code indexes %8.1f us", measure(company, items));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
