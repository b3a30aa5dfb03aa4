// Parameterised single-row SELECTs and INSERTs through the query object against
// the same statements prepared once directly on sqlite3, in one run; and
// appending 1,000 and 16,000 records to an in-memory dataset, with and without
// an index.
//
//   build/bench/bench_query
//   build/bench/bench_query --benchmark_filter=BM_Like   (the search's LIKE alone)
//
// The SELECTs three ways: one query object re-opened on one text
// (BM_QuerySelect), one query object taking two texts in turn
// (BM_QueryTwoTexts), and a new query object for each lookup, as forms and jobs
// make them (BM_QueryNewObject). The floors run the statement texts the query
// object prepared (recorded through SQLite's statement trace), each prepared once
// on a connection opened as the program opens its own (an in-memory database with
// the file attached and the program's SQL functions), with the same binds.
//
// The ratios are printed at the end ("query/sqlite", and "append 16000/1000",
// which stays near 16 while appending grows linearly), then the check: each
// query side read (the sum of the keys and the texts' bytes) and wrote (the rows
// of the table) what its floor did; the program fails when one differs. Last, a
// search's LIKE ("qn_like/LIKE", its pattern compiled once a statement: near 1).
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/tsql/Translator.h"

#include "StatementReplay.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

using namespace plat::db;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 10000;

const QString kSelect = u"SELECT K, V FROM T WHERE K = :K"_s;
const QString kSelectOther = u"SELECT V, K FROM T WHERE K = :K"_s;

// What a side read: the sum of the keys and the texts' bytes.
struct Digest {
    qint64 keys = 0, bytes = 0;
    bool operator==(const Digest &) const = default;
};

std::map<std::string, Digest> &digests()
{
    static std::map<std::string, Digest> d;
    return d;
}

// The text of the last statement the recording holds.
QByteArray lastText(const replay::Recording &rec)
{
    return rec.statements.empty() ? QByteArray() : rec.texts[rec.statements.back().text];
}

struct Fixture {
    Fixture()
    {
        createSqliteDatabase(dir.path(), u"DEMO"_s);
        connection.setConnectionString(
            u"Provider=SQLite;Data Source="_s + dir.path() + u";Initial Catalog=DEMO"_s);
        // R takes the query object's rows, S the floor's.
        for (const char *table : { "T", "R", "S" })
            connection.execute(
                u"CREATE TABLE %1 (K int NOT NULL, V varchar(20), CONSTRAINT PK_%1 PRIMARY KEY (K))"_s.arg(
                    QLatin1StringView(table)));
        Transaction load(connection);
        for (int i = 0; i < kRows; ++i)
            connection.execute(
                u"INSERT INTO T (K, V) VALUES (?, 'value')"_s, { BoundValue { FieldType::Integer, 0, i } });
        load.commit();
        // The texts the query object prepares, as it prepares them.
        replay::Recording rec;
        replay::setRecording(&rec);
        for (const QString &sql : { kSelect, kSelectOther }) {
            Query q(&connection);
            q.setSQL(sql);
            q.parameters()[0].setAsInteger(1);
            q.open();
            selectTexts << lastText(rec);
        }
        {
            Transaction none(connection);
            Query q(&connection);
            q.setSQL(u"INSERT INTO S (K, V) VALUES (:K, :V)"_s);
            q.parameters()[0].setAsInteger(0);
            q.parameters()[1].setAsString(u"value"_s);
            q.execSQL();
            insertText = lastText(rec);
        }
        replay::setRecording(nullptr);
        for (sqlite3 *db : rec.connections)
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
        sqlite3_reset_auto_extension();
        if (rec.connections.size() != 1 || selectTexts.contains(QByteArray()) || insertText.isEmpty())
            qFatal("the query object's statements were not recorded");
        floor = replay::openFloor(rec, dir.path());
        raw = floor.connections.front();
    }
    ~Fixture() { replay::closeFloor(floor); }

    sqlite3_stmt *prepare(const QByteArray &text) const
    {
        sqlite3_stmt *stmt = nullptr;
        replay::check(sqlite3_prepare_v3(
                          raw, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
            raw, text.constData());
        return stmt;
    }

    QTemporaryDir dir;
    Connection connection;
    QList<QByteArray> selectTexts; // the query object's SELECTs, translated
    QByteArray insertText; // its INSERT into S, translated
    replay::Floor floor;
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

void readFields(Query &q, Digest &d)
{
    d.keys += q.fieldByName(u"K"_s).asInteger();
    d.bytes += q.fieldByName(u"V"_s).asString().size();
}

// Every column of each row as sqlite3 gives it, nothing built from it.
void readRows(sqlite3_stmt *stmt, Digest &d)
{
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0, columns = sqlite3_column_count(stmt); c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                d.keys += sqlite3_column_int64(stmt, c);
            else
                d.bytes += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 0 : 1);
        }
    }
    sqlite3_reset(stmt);
}

void BM_QuerySelect(benchmark::State &state)
{
    Digest d;
    Query q(&fixture().connection);
    q.setSQL(kSelect);
    int i = 0;
    for (auto _ : state) {
        q.close();
        q.parameters()[0].setAsInteger(i++ % kRows);
        q.open();
        readFields(q, d);
    }
    digests()["query select"] = d;
}

void BM_SqliteSelect(benchmark::State &state)
{
    Digest d;
    sqlite3_stmt *stmt = fixture().prepare(fixture().selectTexts[0]);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(stmt, 1, i++ % kRows);
        readRows(stmt, d);
    }
    sqlite3_finalize(stmt);
    digests()["sqlite select"] = d;
}

// One query object taking two texts in turn.
void BM_QueryTwoTexts(benchmark::State &state)
{
    Digest d;
    Query q(&fixture().connection);
    int i = 0;
    for (auto _ : state) {
        q.close();
        q.setSQL(i % 2 == 0 ? kSelect : kSelectOther);
        q.parameters()[0].setAsInteger(i++ % kRows);
        q.open();
        readFields(q, d);
    }
    digests()["query two texts"] = d;
}

void BM_SqliteTwoTexts(benchmark::State &state)
{
    Digest d;
    sqlite3_stmt *stmts[]
        = { fixture().prepare(fixture().selectTexts[0]), fixture().prepare(fixture().selectTexts[1]) };
    int i = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = stmts[i % 2];
        sqlite3_bind_int64(stmt, 1, i++ % kRows);
        readRows(stmt, d);
    }
    for (sqlite3_stmt *stmt : stmts)
        sqlite3_finalize(stmt);
    digests()["sqlite two texts"] = d;
}

// A new query object for each lookup, as forms and jobs make them (its floor: BM_SqliteSelect).
void BM_QueryNewObject(benchmark::State &state)
{
    Digest d;
    int i = 0;
    for (auto _ : state) {
        Query q(&fixture().connection);
        q.setSQL(kSelect);
        q.parameters()[0].setAsInteger(i++ % kRows);
        q.open();
        readFields(q, d);
    }
    digests()["query new object"] = d;
}

void BM_QueryInsert(benchmark::State &state)
{
    Connection &connection = fixture().connection;
    connection.execute(u"DELETE FROM R"_s);
    Query q(&connection);
    q.setSQL(u"INSERT INTO R (K, V) VALUES (:K, :V)"_s);
    connection.beginTrans();
    int i = 0;
    for (auto _ : state) {
        q.parameters()[0].setAsInteger(i++);
        q.parameters()[1].setAsString(u"value"_s);
        q.execSQL();
    }
    connection.commitTrans();
}

// The query object's own INSERT text (into S), bound as the query object binds it.
void BM_SqliteInsert(benchmark::State &state)
{
    sqlite3 *db = fixture().raw;
    sqlite3_exec(db, "DELETE FROM DEMO.S", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = fixture().prepare(fixture().insertText);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int i = 0;
    const QByteArray text = "value";
    for (auto _ : state) {
        sqlite3_bind_int64(stmt, 1, i++);
        sqlite3_bind_text(stmt, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
}

// The rows the two INSERTs left differ: rows of one table missing from the other.
qint64 insertsDiffer()
{
    sqlite3_stmt *stmt
        = fixture().prepare("SELECT (SELECT count(*) FROM (SELECT K, V FROM DEMO.R EXCEPT SELECT K, V "
                            "FROM DEMO.S)) + (SELECT count(*) FROM (SELECT K, V FROM DEMO.S EXCEPT "
                            "SELECT K, V FROM DEMO.R)), (SELECT count(*) FROM DEMO.R)");
    qint64 differ = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        differ = sqlite3_column_int64(stmt, 0) + (sqlite3_column_int64(stmt, 1) == kRows ? 0 : 1);
    sqlite3_finalize(stmt);
    return differ;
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

// A search's LIKE over many rows: the translation's qn_like (its pattern compiled
// once a statement) against SQLite's own LIKE, on 200,000 rows of a slip number and
// a customer; range(0) picks the pattern. The counts of both are checked alike.
const char *const kLikePatterns[] = { "%0012%", "%[_]%", "%客戶99_%" };

struct LikeRows {
    LikeRows()
    {
        const QString file = sqliteDatabaseFile(dir.path(), u"LIKE"_s);
        replay::check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
        plat::db::tsql::registerFunctions(db, dir.path());
        replay::check(
            sqlite3_exec(db,
                "CREATE TABLE S (V TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                "FROM n WHERE i<200000) INSERT INTO S SELECT printf('SLIP-%08d 客戶%d', i, i % 997) "
                "FROM n",
                nullptr, nullptr, nullptr),
            db, "the rows");
    }
    ~LikeRows() { sqlite3_close(db); }
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
};

LikeRows &likeRows()
{
    static LikeRows rows;
    return rows;
}

void runLike(benchmark::State &state, bool xTranslated)
{
    const char *pattern = kLikePatterns[state.range(0)];
    const QByteArray quoted = '\'' + QByteArray(pattern) + '\'';
    const QByteArray sql = "SELECT COUNT(*) FROM S WHERE "
        + (xTranslated ? QByteArray("qn_like(V, " + quoted + ')') : QByteArray("V LIKE " + quoted));
    sqlite3 *db = likeRows().db;
    sqlite3_stmt *stmt = nullptr;
    replay::check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db, sql.constData());
    Digest d;
    for (auto _ : state) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            d.keys = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    digests()[std::string(xTranslated ? "query" : "sqlite") + " like " + pattern] = d;
}

void BM_LikeOwn(benchmark::State &state)
{
    runLike(state, false);
}

void BM_LikeTranslated(benchmark::State &state)
{
    runLike(state, true);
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
BENCHMARK(BM_QueryTwoTexts)->Iterations(kRows);
BENCHMARK(BM_SqliteTwoTexts)->Iterations(kRows);
BENCHMARK(BM_QueryNewObject)->Iterations(kRows);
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
BENCHMARK(BM_LikeOwn)->ArgName("pattern")->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeTranslated)
    ->ArgName("pattern")
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    replay::traceConnections({ u"DEMO"_s });
    for (const QByteArray &text : fixture().selectTexts + QList<QByteArray> { fixture().insertText })
        std::printf("floor: %s\n", text.constData());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto &t = timings();
    const auto timing = [&t](const std::string &name) {
        const auto found = t.find(name + "/iterations:10000");
        return found == t.end() ? 0.0 : found->second;
    };
    const auto ratio = [&timing](const char *label, const char *query, const char *floor) {
        const double q = timing(query), f = timing(floor);
        if (q > 0 && f > 0)
            std::printf("query/sqlite %s: %.2fx\n", label, q / f);
    };
    ratio("select", "BM_QuerySelect", "BM_SqliteSelect");
    ratio("select, two texts in turn", "BM_QueryTwoTexts", "BM_SqliteTwoTexts");
    ratio("select, a new query object each", "BM_QueryNewObject", "BM_SqliteSelect");
    ratio("insert", "BM_QueryInsert", "BM_SqliteInsert");
    for (const char *sorted : { "0", "1" }) {
        const std::string name = std::string("BM_DatasetAppend/rows:");
        const std::string suffix = std::string("/sorted:") + sorted + "/iterations:1";
        const double small = t[name + "1000" + suffix];
        if (small > 0)
            std::printf("append 16000/1000 (%s): %.1fx\n", *sorted == '1' ? "sorted" : "unsorted",
                t[name + "16000" + suffix] / small);
    }
    for (int p = 0; p < 3; ++p) {
        const std::string suffix = "/pattern:" + std::to_string(p) + "/iterations:5";
        const double own = t["BM_LikeOwn" + suffix];
        if (own > 0)
            std::printf("qn_like/LIKE %s: %.2fx\n", kLikePatterns[p], t["BM_LikeTranslated" + suffix] / own);
    }
    // Each query side against its floor, for the benchmarks that ran.
    int failures = 0;
    auto &d = digests();
    const auto same = [&](const char *query, const char *floor) {
        if (!d.count(query) || !d.count(floor))
            return;
        const bool equal = d[query] == d[floor];
        std::printf("check %s: %s (keys %lld, bytes %lld)\n", query,
            equal ? "read what the floor read" : "DIFFERENT", qlonglong(d[query].keys),
            qlonglong(d[query].bytes));
        failures += equal ? 0 : 1;
    };
    same("query select", "sqlite select");
    same("query two texts", "sqlite two texts");
    same("query new object", "sqlite select");
    for (const char *pattern : kLikePatterns)
        same(("query like " + std::string(pattern)).c_str(), ("sqlite like " + std::string(pattern)).c_str());
    if (timing("BM_QueryInsert") > 0 && timing("BM_SqliteInsert") > 0) {
        const qint64 differ = insertsDiffer();
        std::printf("check insert: %s\n", differ == 0 ? "wrote the rows the floor wrote" : "DIFFERENT");
        failures += differ == 0 ? 0 : 1;
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
