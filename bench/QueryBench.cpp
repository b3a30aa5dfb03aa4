// Parameterised single-row SELECTs and INSERTs through the query object against
// the same statements prepared directly on sqlite3, in one run; and appending
// 1,000 and 16,000 records to an in-memory dataset, with and without an index.
//
//   build/bench/bench_query
//
// The ratios are printed at the end ("query/sqlite", and "append 16000/1000",
// which stays near 16 while appending grows linearly).
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

using namespace plat::db;

namespace {

constexpr int kRows = 10000;

struct Fixture {
    Fixture()
    {
        createSqliteDatabase(dir.path(), QStringLiteral("DEMO"));
        connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.path()
            + QStringLiteral(";Initial Catalog=DEMO"));
        connection.execute(QStringLiteral(
            "CREATE TABLE T (K int NOT NULL, V varchar(20), CONSTRAINT PK_T PRIMARY KEY (K))"));
        connection.execute(QStringLiteral(
            "CREATE TABLE R (K int NOT NULL, V varchar(20), CONSTRAINT PK_R PRIMARY KEY (K))"));
        Transaction load(connection);
        for (int i = 0; i < kRows; ++i)
            connection.execute(QStringLiteral("INSERT INTO T (K, V) VALUES (?, 'value')"),
                { BoundValue { FieldType::Integer, 0, i } });
        load.commit();
        // Without the connection's mutex, as the program opens its own connections.
        sqlite3_open_v2(sqliteDatabaseFile(dir.path(), QStringLiteral("DEMO")).toUtf8().constData(), &raw,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(raw, 5000);
    }
    ~Fixture() { sqlite3_close(raw); }
    QTemporaryDir dir;
    Connection connection;
    sqlite3 *raw = nullptr;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

std::map<std::string, double> &timings()
{
    static std::map<std::string, double> t;
    return t;
}

void BM_QuerySelect(benchmark::State &state)
{
    Query q(&fixture().connection);
    q.setSQL(QStringLiteral("SELECT K, V FROM T WHERE K = :K"));
    int i = 0;
    for (auto _ : state) {
        q.close();
        q.parameters()[0].setAsInteger(i++ % kRows);
        q.open();
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("V")).asString());
    }
}

void BM_SqliteSelect(benchmark::State &state)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(fixture().raw, "SELECT K, V FROM T WHERE K = ?", -1, &stmt, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, i++ % kRows);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Every column as sqlite3 gives it, nothing built from it.
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, 1));
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

void BM_QueryInsert(benchmark::State &state)
{
    fixture().connection.execute(QStringLiteral("DELETE FROM R"));
    Query q(&fixture().connection);
    q.setSQL(QStringLiteral("INSERT INTO R (K, V) VALUES (:K, :V)"));
    fixture().connection.beginTrans();
    int i = 0;
    for (auto _ : state) {
        q.parameters()[0].setAsInteger(i++);
        q.parameters()[1].setAsString(QStringLiteral("value"));
        q.execSQL();
    }
    fixture().connection.rollbackTrans();
}

void BM_SqliteInsert(benchmark::State &state)
{
    sqlite3 *db = fixture().raw;
    sqlite3_exec(db, "DELETE FROM R", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO R (K, V) VALUES (?, ?)", -1, &stmt, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int i = 0;
    const QString value = QStringLiteral("value");
    for (auto _ : state) {
        sqlite3_bind_int(stmt, 1, i++);
        sqlite3_bind_text16(stmt, 2, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

// Appends state.range(0) records (keys in a scattered order); range(1): with an index on the key.
void BM_DatasetAppend(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const bool sorted = state.range(1) != 0;
    for (auto _ : state) {
        Dataset ds;
        ds.addField(QStringLiteral("K"), FieldType::Integer);
        ds.addField(QStringLiteral("V"), FieldType::String, 20);
        ds.createDataSet();
        if (sorted)
            ds.setIndexFieldNames(QStringLiteral("K"));
        Field &k = ds.fieldByName(QStringLiteral("K"));
        Field &v = ds.fieldByName(QStringLiteral("V"));
        for (int i = 0; i < rows; ++i) {
            ds.append();
            k.setAsInteger(int((qint64(i) * 7919) % rows));
            v.setAsString(QStringLiteral("value"));
            ds.post();
        }
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            timings()[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_QuerySelect)->Iterations(kRows);
BENCHMARK(BM_SqliteSelect)->Iterations(kRows);
BENCHMARK(BM_QueryInsert)->Iterations(kRows);
BENCHMARK(BM_SqliteInsert)->Iterations(kRows);
BENCHMARK(BM_DatasetAppend)
    ->ArgNames({ "rows", "sorted" })
    ->Args({ 1000, 0 })
    ->Args({ 16000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 16000, 1 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto &t = timings();
    std::printf("query/sqlite select: %.2fx\n",
        t["BM_QuerySelect/iterations:10000"] / t["BM_SqliteSelect/iterations:10000"]);
    std::printf("query/sqlite insert: %.2fx\n",
        t["BM_QueryInsert/iterations:10000"] / t["BM_SqliteInsert/iterations:10000"]);
    for (const char *sorted : { "0", "1" }) {
        const std::string name = std::string("BM_DatasetAppend/rows:");
        const std::string suffix = std::string("/sorted:") + sorted + "/iterations:1";
        const double small = t[name + "1000" + suffix];
        if (small > 0)
            std::printf("append 16000/1000 (%s): %.1fx\n", *sorted == '1' ? "sorted" : "unsorted",
                t[name + "16000" + suffix] / small);
    }
    benchmark::Shutdown();
    return 0;
}
