// A company's size: the demo installation multiplied, and the period jobs run
// on it as a user runs them, each in a process of its own (its peak memory its
// own). S: 2,000 sales slips of 5 lines, 200 closing bills, 5,000 vouchers and
// 1,000 customers, all in one month; M ten times as much, L a hundred times. (TAXPB07
// takes a seventh of the month's vouchers as zero-rated: it runs after TAXPB02.)
//
//   build/bench/bench_size [S] [M] [L] [forms] [jobs=TAXPB02,TAXPB03,...]   (default: S M)
//   (forms: each job then runs again from its form, offscreen: the longest wait of a 50 ms timer)
//   build/bench/bench_size smoke       (S/10, every job once, the first again replayed: what CI runs)
//   build/bench/bench_size M replay    (each job also run again with its statements replayed: x replay)
//   build/bench/bench_size M first idle jobs=TAXPB02   (first: each period job's first run beside a
//   writer too, on the database as it was before its first run; idle: three rounds of a rerun alone,
//   beside an idle dispatcher (only the system database open) and beside an idle reader of the company
//   database, where the driver pauses blind; their medians)
//   build/bench/bench_size views       (the job window's line views: a 33 MB file opened, a result line held)
//   build/bench/bench_size runmemory   (a run's page cache against the forms', and its text's way to the log)
//   QN_BENCH_STEPS=1 build/bench/bench_size M   (also the statements that took most of SQLite's steps)
//   QN_BENCH_KEEP=1 build/bench/bench_size L jobs=...   (keeps the installation, its folder printed; one run
//   on it again: build/bench/bench_size run <folder>/install COPPI80:TG002 <folder>/out form, which prints
//   "<seconds> <peak KB> <error lines> <ran> <gap ms> <floor s> <floor with SQLite's LIKE s>"; with
//   "replay" in the place of "form", also "<replay floor s> <statements>": every statement the run ran
//   (its reads and its writes, in its order and its transactions) replayed straight on sqlite3 on a copy
//   of the databases taken before the run: the program's own statements without the program around
//   them, not the floor of a plain program; the recording costs that run time and memory, so its own
//   figures are not the job's)
//
// Each period job (TAXPB02, TAXPB117, TAXPB03) then runs again beside another
// process's writer (`bench_size writer`: an insert a transaction every 5 ms through the
// driver, which waits with SQLite's steps as the program's own writers do; "raw": plain
// SQLite with its own busy wait): the longest wait of one of its writes. For each run the
// company database's log and the run's temporary files (SQLite's, unlinked: read through
// /proc) at their largest.
//
// Prints per size and job the seconds, the peak resident memory, the lines of
// the run's result that report errors, the ratios of time and memory to S, and
// the ratio of time to the floor: the job's own main statements (the reading
// statements it ran once, as it ran them, its parameters bound) stepped again in
// raw SQLite, every column of every row read. The 查詢 of the daily forms
// (COPPI80, TAXPI03, COPPI01: the master query without a condition) are measured
// the same way.
#include "StatementReplay.h"
#include "controls/FileLinesView.h"
#include "controls/ResultLinesView.h"
#include "core/CallWork.h"
#include "core/Global.h"
#include "core/JobOptions.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "forms/frmBatch.h"
#include "forms/frmSingle.h"
#include "jobs/BatchJob.h"
#include "jobs/JobRegistry.h"
#include "platform/MessageService.h"
#include "platform/SettingsStore.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/tsql/Translator.h"
#include "setup/EmbeddedSetup.h"

#include <QApplication>
#include <QDate>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>

#include "support/DemoScale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qntest;

namespace {

const QString kPassword = u"Bench-Pass1"_s;
const QStringList kJobs { u"TAXPB02"_s, u"TAXPB117"_s, u"TAXPB03"_s, u"TAXPB06"_s, u"TAXPB88"_s, u"TAXPB97"_s,
    u"COPPI80"_s, u"TAXPI03"_s, u"COPPI01"_s, u"COPPI80:TG002"_s, u"COPPI80:TG004C1"_s, u"TAXPI03:MC010"_s };
// The forms whose 查詢 is measured (the others are jobs); "form:field" is the
// form's quick search (快速查詢) on that quick field for the text below.
const QStringList kQueries { u"COPPI80"_s, u"TAXPI03"_s, u"COPPI01"_s };
// The period jobs run again beside another process's writer (their reruns), and with
// "first" on a copy of the company database taken before their first run.
// With "idle": the rounds of a rerun alone and beside each idle process.
constexpr int kIdleRounds = 3;
const QStringList kPeriodJobs { u"TAXPB02"_s, u"TAXPB117"_s, u"TAXPB114"_s, u"TAXPB03"_s, u"TAXPB06"_s,
    u"TAXPB118"_s, u"TAXPB07"_s };
const QHash<QString, QString> kQuickTexts { { u"COPPI80:TG002"_s, u"12345"_s },
    { u"COPPI80:TG004C1"_s, u"好運"_s }, { u"TAXPI03:MC010"_s, u"12345"_s } };
bool isQuery(const QString &xJob)
{
    return kQueries.contains(xJob.section(u':', 0, 0));
}

QString findFile(const QString &xFolder, const QString &xName)
{
    QDirIterator it(xFolder, { xName }, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// With QN_BENCH_STEPS set, the child reports the statements that took the most
// of SQLite's steps: the statements a job runs per document should each take few.
struct StepTotal {
    qint64 runs = 0, steps = 0, most = 0;
    double longestMs = 0; // its longest run
};
QHash<QString, StepTotal> &stepTotals()
{
    static QHash<QString, StepTotal> totals;
    return totals;
}

// The reading statements of the measured run, as SQLite ran them (bound), by
// statement: those run once are the run's main statements, its floor.
struct RunStatement {
    QByteArray sql, expanded;
    int runs = 0;
};
std::unordered_map<sqlite3_stmt *, std::vector<RunStatement>> &runStatements()
{
    static std::unordered_map<sqlite3_stmt *, std::vector<RunStatement>> statements;
    return statements;
}
bool &recording()
{
    static bool on = false;
    return on;
}

void recordStatement(sqlite3_stmt *stmt)
{
    if (!recording() || !sqlite3_stmt_readonly(stmt) || sqlite3_column_count(stmt) == 0)
        return;
    const char *sql = sqlite3_sql(stmt);
    if (std::strstr(sql, "temp.qn_rows_"))
        return; // a forward read's rows read back from their copy: the floor reads them once
    std::vector<RunStatement> &texts = runStatements()[stmt];
    for (RunStatement &known : texts)
        if (std::strcmp(known.sql.constData(), sql) == 0) {
            ++known.runs;
            return;
        }
    char *expanded = sqlite3_expanded_sql(stmt);
    texts.push_back({ QByteArray(sql), QByteArray(expanded ? expanded : sql), 1 });
    sqlite3_free(expanded);
}

int countRunSteps(unsigned, void *, void *statement, void *nanoseconds)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    recordStatement(stmt);
    if (!qEnvironmentVariableIsSet("QN_BENCH_STEPS"))
        return 0;
    const qint64 steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    StepTotal &total = stepTotals()[QString::fromUtf8(sqlite3_sql(stmt))];
    ++total.runs;
    total.steps += steps;
    total.most = std::max(total.most, steps);
    total.longestMs = std::max(total.longestMs, *static_cast<sqlite3_uint64 *>(nanoseconds) / 1e6);
    return 0;
}

int traceRunSteps(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, countRunSteps, nullptr);
    return SQLITE_OK;
}

void reportSteps()
{
    QList<std::pair<QString, StepTotal>> list;
    for (auto it = stepTotals().cbegin(); it != stepTotals().cend(); ++it)
        list.append({ it.key(), it.value() });
    std::sort(list.begin(), list.end(),
        [](const auto &a, const auto &b) { return a.second.steps > b.second.steps; });
    for (qsizetype i = 0; i < std::min<qsizetype>(8, list.size()); ++i)
        std::fprintf(stderr, "  %lld runs, %lld steps, at most %lld a run, the longest %.0f ms: %s\n",
            list[i].second.runs, list[i].second.steps, list[i].second.most, list[i].second.longestMs,
            qPrintable(list[i].first.simplified().left(200)));
}

// The floor: the run's main statements stepped again on a raw connection to the
// same databases, every column of every row read; its seconds. With xOwnLike the
// translation's LIKE (qn_like) gives way to SQLite's own (the same rows for a
// pattern of characters and %, as the quick searches measured here are).
double floorSeconds(const QString &xFolder, bool xOwnLike = false)
{
    static const QRegularExpression like(uR"(qn_like\(([^()]*?), ('(?:[^']|'')*')\))"_s);
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const QFileInfo &file : QDir(xFolder).entryInfoList({ u"*.db"_s }, QDir::Files))
        exec(db,
            u"ATTACH DATABASE '"_s + file.absoluteFilePath() + u"' AS \""_s
                + file.completeBaseName().toUpper() + u'"');
    plat::db::tsql::registerFunctions(db, xFolder);
    QElapsedTimer clock;
    clock.start();
    [[maybe_unused]] volatile double read = 0; // what is read, kept so the reads stay
    double sum = 0;
    for (const auto &[stmt, texts] : runStatements())
        for (const RunStatement &text : texts) {
            if (text.runs != 1)
                continue;
            sqlite3_stmt *raw = nullptr;
            const QByteArray sql = xOwnLike
                ? QString::fromUtf8(text.expanded).replace(like, u"(\\1 LIKE \\2)"_s).toUtf8()
                : text.expanded;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK)
                qFatal("floor: %s: %s", sqlite3_errmsg(db), text.expanded.left(200).constData());
            const int columns = sqlite3_column_count(raw);
            while (sqlite3_step(raw) == SQLITE_ROW)
                for (int c = 0; c < columns; ++c)
                    if (sqlite3_column_type(raw, c) == SQLITE_TEXT)
                        sum += sqlite3_column_bytes(raw, c);
                    else
                        sum += sqlite3_column_double(raw, c);
            sqlite3_finalize(raw);
        }
    const double seconds = clock.elapsed() / 1000.0;
    read = sum;
    sqlite3_close(db);
    return seconds;
}

// A figure of this process's /proc status in KB ("VmRSS:", "VmHWM:"), or -1.
long statusKB(const char *xField)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(xField))
            return line.mid(qstrlen(xField)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory of this process's own image (VmHWM): a child forked
// from a large parent starts from the parent's figure in getrusage, even after exec.
long peakKB()
{
    return statusKB("VmHWM:");
}

// The bytes the heap holds in use.
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A job without a main query: its work is FreeBatch's.
class FreeJob : public BatchJob {
public:
    FreeJob(TdmBase *xDm, const QString &xCode) : BatchJob(xDm)
    {
        PRID = xCode;
        Caption = xCode;
        IsReBuildSQL = false;
    }
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        FHaveMainSQL = false;
    }
};

// The check of the figure: a child that holds a known amount, started by a parent
// that holds much more, reports its own amount and not the parent's.
int peakCheck(const QString &xSelf)
{
    constexpr qsizetype kParentMB = 256, kChildMB = 32;
    QByteArray held(kParentMB << 20, 'p'); // touched: resident
    QProcess child;
    child.start(xSelf, { u"hold"_s, QString::number(kChildMB) });
    child.waitForFinished(-1);
    const double childMB = child.readAllStandardOutput().trimmed().toDouble() / 1024;
    const bool ok = childMB >= kChildMB && childMB < kChildMB + 64 && held.at(held.size() / 2) == 'p';
    std::printf("a child holding %lld MB beside a parent of %lld MB: %.1f MB (%s)\n", (long long)kChildMB,
        (long long)kParentMB, childMB, ok ? "its own" : "wrong");
    return ok ? 0 : 1;
}

// The installation's company opened as the program opens it, for ADMIN, its messages
// answered headless.
struct OpenCompany {
    explicit OpenCompany(const QString &xInstall)
        : glb(
            (plat::settings::setFile(xInstall + u"/bench-registry.ini"_s), xInstall + u"/BIN/vazedadazoV2"_s))
    {
        Glb = &glb;
        TdmBase::programEnd = [] {};
        dm = std::make_unique<TdmMIS>();
        dm->Arguments = {};
        dm->DataModuleCreate();
        if (!dm->DoSetDBName(Glb->DBName))
            qFatal("cannot open the company");
        dm->FUserID = u"ADMIN"_s;
    }
    plat::ScopedHeadlessMessages messages;
    VADGlb glb;
    std::unique_ptr<TdmMIS> dm;
};

// The child: logs in to the installation as ADMIN and runs the job; prints
// "<seconds> <peak KB> <error lines>".
int runOne(const QString &xInstall, const QString &xJob, const QString &xOut, bool xForm, bool xReplay)
{
    const bool steps = qEnvironmentVariableIsSet("QN_BENCH_STEPS");
    // One trace a connection: the replay's recording or the steps' count.
    if (xReplay)
        replay::traceConnections({ u"SYS"_s, u"DSCSYS"_s, u"DEMO"_s });
    else
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceRunSteps));
    const OpenCompany company(xInstall);
    TdmMIS &dm = *company.dm;
    // The month, found by the parent: a scan of the slips here would fill the
    // forms' page cache before the run and count in its peak.
    QString month = qEnvironmentVariable("QN_BENCH_MONTH");
    if (month.isEmpty()) {
        TADOQuery q(&dm.ADOConnection1);
        dm.JustDoSQL(
            &q, u"SELECT MAX(TG038) AS M, MAX(TG003) AS D FROM COPTG"_s, QVariantList {}, 0, false, false);
        month = q.fieldByName(u"M"_s).asString();
    }
    // As the user's date style shows them (the demo's: the Republic's years).
    const QString slash = ZtDisplayValue(vt_YYMM, month);
    const QDate first = QDate::fromString(month + u"01"_s, u"yyyyMMdd"_s);
    const auto day = [](const QDate &date) { return ZtDisplayValue(vt_Date, date.toString(u"yyyyMMdd"_s)); };
    QString options;
    if (xJob == u"TAXPB02" || xJob == u"TAXPB117")
        options = u"sp02="_s + slash + u',' + slash + u"||ed03=DEMO"_s;
    else if (xJob == u"TAXPB03")
        options = u"ed13=DEMO||sp02="_s + slash + u',' + slash;
    else if (xJob == u"TAXPB114")
        options = u"rgMonth="_s + slash + u',' + slash;
    else if (xJob == u"TAXPB06" || xJob == u"TAXPB118" || xJob == u"TAXPB07") {
        // The return's period begins in an odd month.
        const QDate start = first.month() % 2 ? first : first.addMonths(-1);
        const QString period = ZtDisplayValue(vt_YYMM, start.toString(u"yyyyMM"_s));
        if (xJob == u"TAXPB07") // its period's months as the company's return data gives them: here the one
            options = u"ed01=DEMO||me02="_s + slash + u"||ed04="_s + xOut + u"/ZERO.TXT"_s;
        else
            options = u"me02="_s + period + u"||ed04=DEMO||ed08="_s
                + (xJob == u"TAXPB06"
                        ? u"BENCH.TET"_s
                        : u"BENCH118.TET||ed15=林小姐||ed16=02-87654321||ed17=AG-1234||ed18=B223456789"_s);
    } else if (xJob == u"TAXPB88" || xJob == u"TAXPB97")
        options
            = u"edPathXML="_s + xOut + u"||sp01="_s + day(first) + u',' + day(first.addMonths(1).addDays(-1));
    replay::Recording recorded; // with xReplay: every statement of the run
    QTemporaryDir replayFolder; // and the databases before it
    QElapsedTimer clock;
    HeadlessRun run;
    qint64 longestGap = -1;
    long peak = -1; // the run's, before the benchmark reads its result
    if (isQuery(xJob)) {
        // The form's 查詢: its master query without a condition; or its quick search.
        dmMIS = &dm;
        const QString name = xJob.section(u':', 0, 0), quick = xJob.section(u':', 1);
        auto *form = qobject_cast<TfrmSingle *>(FormRegistry::construct(u"Tfrm"_s + name, nullptr));
        if (!form)
            qFatal("no form of %s", qPrintable(name));
        form->FormCreate();
        form->show();
        const int field = int(form->QuickField.split(u',').indexOf(quick));
        if (!quick.isEmpty() && field < 0)
            qFatal("no quick field %s", qPrintable(xJob));
        recording() = true;
        clock.start();
        if (quick.isEmpty())
            form->DoDirectQuery(QString());
        else
            form->DoQuickQuery(kQuickTexts.value(xJob), field);
        run.ran = form->Tag != -1;
        recording() = false;
    } else if (xForm) {
        // From its form, on screen: the longest wait of a 50 ms timer of the window.
        dmMIS = &dm;
        auto *form = qobject_cast<TfrmBatch *>(FormRegistry::construct(u"Tfrm"_s + xJob, nullptr));
        if (!form)
            qFatal("no form of %s", qPrintable(xJob));
        form->FormCreate();
        FormOptions::apply(form, JobOptions::parse(options));
        form->show();
        QTimer ticks(form); // a timer of the form's window
        qint64 last = 0;
        longestGap = 0;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        ticks.start(50);
        recording() = true;
        clock.start();
        run.ran = form->DoExecuteBatch(true, false) || form->Job()->FErrors == 0;
        recording() = false;
        longestGap = std::max(longestGap, clock.elapsed() - last);
        peak = peakKB();
        run.resultUtf8 = form->Job()->resultUtf8();
    } else if (xReplay) {
        const QDir databases = QFileInfo(findFile(xInstall, u"DEMO.db"_s)).absoluteDir();
        for (const QFileInfo &file : databases.entryInfoList({ u"*.db"_s }, QDir::Files))
            replay::copyDatabase(file.absoluteFilePath(), replayFolder.path());
        replay::setRecording(&recorded);
        clock.start();
        run = RunJobHeadless(xJob, &dm, options, false);
        replay::setRecording(nullptr);
    } else {
        recording() = true;
        clock.start();
        run = RunJobHeadless(xJob, &dm, options, false);
        recording() = false;
    }
    const double seconds = clock.elapsed() / 1000.0;
    if (peak < 0)
        peak = peakKB();
    if (kPeriodJobs.contains(xJob)) {
        const plat::db::WriterPauses pauses = plat::db::writerPauses();
        std::fprintf(stderr,
            "  (%s: the driver's pauses for another's writer: %llu for a marked one, %llu blind)\n",
            qPrintable(xJob), (unsigned long long)pauses.marked, (unsigned long long)pauses.blind);
    }
    const QString folder = QFileInfo(findFile(xInstall, u"DEMO.db"_s)).absolutePath();
    const double floor = floorSeconds(folder);
    // A quick search's floor of SQLite's own LIKE: the best of three runs.
    double ownLike = 0;
    if (xJob.contains(u':'))
        for (int i = 0; i < 3; ++i)
            ownLike = i == 0 ? floorSeconds(folder, true) : std::min(ownLike, floorSeconds(folder, true));
    int errors = 0;
    for (const QByteArray &line : run.resultUtf8.split('\n'))
        errors += line.contains("XXX") ? 1 : 0;
    std::printf(
        "%.2f %ld %d %d %lld %.4f %.4f", seconds, peak, errors, run.ran ? 1 : 0, longestGap, floor, ownLike);
    if (xReplay) {
        replay::Floor replayed = replay::openFloor(recorded, replayFolder.path());
        QElapsedTimer replayClock;
        replayClock.start();
        replay::replayFloor(recorded, replayed);
        const double replaySeconds = replayClock.nsecsElapsed() / 1e9;
        if (replayed.failed > 0)
            std::fprintf(stderr, "%d replayed statements failed, the first: %s\n", replayed.failed,
                qPrintable(replayed.firstFailure));
        replay::closeFloor(replayed);
        std::printf(" %.4f %lld\n", replaySeconds, (long long)recorded.statements.size());
        return replayed.failed > 0 || recorded.statements.empty() ? 1 : 0;
    }
    std::printf("\n");
    if (qEnvironmentVariableIsSet("QN_BENCH_VERBOSE"))
        std::fprintf(stderr, "%s\n", run.resultUtf8.constData());
    if (steps) {
        std::fprintf(stderr, "%s:\n", qPrintable(xJob));
        reportSteps();
    }
    return 0;
}

// The writer beside a job: a row a transaction every 5 ms into BENCH_WRITES of the
// database file, until the stop file appears; prints "ready" after its first commit and
// at the end "<commits> <longest wait ms>" (a commit's time from its BEGIN).
int runWriter(const QString &xDatabase, const QString &xStop, bool xRaw)
{
    const QFileInfo file(xDatabase);
    QElapsedTimer clock;
    qint64 longest = 0;
    int commits = 0;
    const auto committed = [&] {
        longest = std::max(longest, clock.elapsed());
        if (++commits == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        QThread::msleep(5);
    };
    if (xRaw) {
        sqlite3 *db = nullptr;
        sqlite3_open(xDatabase.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 120000);
        while (!QFile::exists(xStop)) {
            clock.start();
            exec(db, u"BEGIN IMMEDIATE; INSERT INTO BENCH_WRITES (AT) VALUES (1); COMMIT"_s);
            committed();
        }
        sqlite3_close(db);
    } else {
        plat::db::Connection c(u"Provider=SQLite;Data Source="_s + file.absolutePath()
            + u";Initial Catalog="_s + file.completeBaseName());
        c.open();
        while (!QFile::exists(xStop)) {
            clock.start();
            plat::db::Transaction t(c);
            c.execute(u"INSERT INTO BENCH_WRITES (AT) VALUES (1)"_s);
            t.commit();
            committed();
        }
    }
    std::printf("%d %lld\n", commits, (long long)longest);
    return 0;
}

// A process that has the database open and writes nothing: one read, then idle until
// the stop file appears; prints "ready" after its read.
int runIdleReader(const QString &xDatabase, const QString &xStop)
{
    sqlite3 *db = nullptr;
    sqlite3_open(xDatabase.toUtf8().constData(), &db);
    sqlite3_busy_timeout(db, 120000);
    exec(db, u"SELECT COUNT(*) FROM sqlite_schema"_s);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!QFile::exists(xStop))
        QThread::msleep(20);
    sqlite3_close(db);
    return 0;
}

// An idle dispatcher's use of the databases: the system database open through the driver
// (as the dispatcher and every program at its main window hold it), the queue read every
// 10 seconds as a tick with nothing due reads it, no company database open; until the stop
// file appears. Prints "ready" after its first read.
int runIdleDispatcher(const QString &xSystemDatabase, const QString &xStop)
{
    const QFileInfo file(xSystemDatabase);
    plat::db::Connection c(u"Provider=SQLite;Data Source="_s + file.absolutePath() + u";Initial Catalog="_s
        + file.completeBaseName());
    c.open();
    QElapsedTimer tick;
    bool first = true;
    while (!QFile::exists(xStop)) {
        if (first || tick.elapsed() >= 10000) {
            c.select(u"SELECT COUNT(*) FROM SYSKA WHERE KA006='0'"_s);
            tick.start();
        }
        if (std::exchange(first, false)) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        QThread::msleep(20);
    }
    return 0;
}

// The company database copied aside whole (its log copied into it first), and put back.
void copyDatabase(const QString &xInstall, const QString &xCopy)
{
    const QString database = findFile(xInstall, u"DEMO.db"_s);
    sqlite3 *db = nullptr;
    sqlite3_open(database.toUtf8().constData(), &db);
    exec(db, u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    sqlite3_close(db);
    QFile::remove(xCopy);
    QFile::copy(database, xCopy);
}
void restoreDatabase(const QString &xInstall, const QString &xCopy)
{
    const QString database = findFile(xInstall, u"DEMO.db"_s);
    for (const QString &file : QStringList { database, database + u"-wal"_s, database + u"-shm"_s })
        QFile::remove(file);
    QFile::copy(xCopy, database);
}

// The bytes of the files a process holds open under xFolder (its temporary files,
// unlinked as SQLite opens them).
qint64 openBytesUnder(qint64 xPid, const QString &xFolder)
{
    qint64 bytes = 0;
    const QString fds = u"/proc/"_s + QString::number(xPid) + u"/fd"_s;
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!fd.symLinkTarget().startsWith(xFolder))
            continue;
        struct stat st { };
        if (::stat(QFile::encodeName(fd.filePath()).constData(), &st) == 0)
            bytes += st.st_size;
    }
    return bytes;
}

struct Figure {
    double seconds = 0;
    double peakMB = 0;
    int errors = 0;
    double floorSeconds = 0;
    double ownLikeSeconds = 0; // a quick search's floor with SQLite's own LIKE
    double replaySeconds = 0; // every statement of the run replayed (a replay run's)
    qint64 replayed = 0; // and their number
    double logMB = 0, temporaryMB = 0; // the company database's log, the run's temporary files: at most
};

// Runs one job in a child process; false when it did not run.
bool runChild(const QString &xSelf, const QString &xRoot, const QString &xJob, bool xForm, Figure &xFigure,
    qint64 &xGap, bool xReplay = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString out = xRoot + u"/out-"_s + xJob + (xForm ? u"-form"_s : QString());
    QDir().mkpath(out);
    QStringList arguments { u"run"_s, xRoot + u"/install"_s, xJob, out };
    if (xForm || isQuery(xJob))
        arguments << u"form"_s; // a form's query needs a window too
    else if (xReplay)
        arguments << u"replay"_s;
    // Its temporary files in a folder of their own.
    const QString temporary = xRoot + u"/tmp-"_s + xJob;
    QDir().mkpath(temporary);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SQLITE_TMPDIR"_s, temporary);
    child.setProcessEnvironment(env);
    const QString log = findFile(xRoot + u"/install"_s, u"DEMO.db"_s) + u"-wal"_s;
    child.start(xSelf, arguments);
    qint64 logBytes = 0, temporaryBytes = 0;
    while (!child.waitForFinished(20)) {
        logBytes = std::max(logBytes, QFileInfo(log).size());
        temporaryBytes = std::max(temporaryBytes, openBytesUnder(child.processId(), temporary));
    }
    const QStringList answer = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
    xFigure = { answer.value(0).toDouble(), answer.value(1).toDouble() / 1024, answer.value(2).toInt(),
        answer.value(5).toDouble(), answer.value(6).toDouble() };
    xGap = answer.value(4).toLongLong();
    xFigure.replaySeconds = answer.value(7).toDouble();
    xFigure.replayed = answer.value(8).toLongLong();
    xFigure.logMB = logBytes / 1048576.0;
    xFigure.temporaryMB = temporaryBytes / 1048576.0;
    return answer.size() >= 5 && answer.value(3) == u"1"_s && child.exitCode() == 0;
}

// The job window's two line views: a result file of 400,000 lines (33 MB) opened
// in the file view (its milliseconds, and the longest wait of a 20 ms timer of
// the window meanwhile), and what the result view holds a line, over 20,000
// lines of a run's (the heap's growth).
int viewsBench()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"VOUCHERS.TXT"_s);
    constexpr int kFileLines = 400000;
    {
        QByteArray bytes;
        bytes.reserve(kFileLines * 83);
        for (int row = 0; row < kFileLines; ++row)
            bytes += QByteArray(QByteArray::number(row).rightJustified(10, '0') + 'A').leftJustified(81, ' ')
                + "\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
    }
    FileLinesView files;
    files.resize(600, 400);
    files.show();
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, openMs = 0;
    QTimer ticks(&files);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(20);
    clock.start();
    QTimer::singleShot(0, &files, [&] {
        QElapsedTimer open;
        open.start();
        files.showFile(path);
        openMs = open.elapsed();
    });
    while (clock.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("file lines view: %d lines (%.0f MB) opened in %lld ms, the window's longest wait %lld ms\n",
        files.lineCount(), QFileInfo(path).size() / 1e6, qlonglong(openMs), qlonglong(longest));

    constexpr int kResultLines = 20000;
    ResultLinesView results;
    results.resize(400, 300);
    results.show();
    QCoreApplication::processEvents();
    const qint64 before = heapBytes();
    for (int i = 0; i < kResultLines; ++i) {
        results.appendPlainText(u"發票號碼:AB"_s + QString::number(i).rightJustified(8, u'0')
            + u" 銷貨單:2302-"_s + QString::number(i).rightJustified(11, u'0'));
        if (i % 1000 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // (a laid-out text page: some 480 bytes a line; the view told of each line apart: some 240)
    std::printf("result lines view: %d lines, %.0f bytes a line\n", results.lineCount(),
        double(heapBytes() - before) / kResultLines);
    return files.lineCount() == kFileLines && results.lineCount() == kResultLines ? 0 : 1;
}

// What a job's run holds beyond its own work, on the demo installation: what the
// process's peak grows by as a run's text of 100,000 lines (some 5 MB) reaches the
// message log and its caller (headless) or the call record: about twice the text (the
// text as UTF-8 and the database's row made of it), not strings of it; then the heap
// its reading of a table of some 36 MB keeps (its connection's small page cache)
// against the forms' reading of it after the run (their large one).
int runMemoryBench()
{
    QTemporaryDir root;
    const QString install = root.path() + u"/install"_s;
    {
        plat::ScopedHeadlessMessages messages;
        setup::EmbeddedSetup demo(install, QStringLiteral(QN_SOURCE_DIR) + u"/sql"_s);
        demo.setAdminPassword(kPassword);
        demo.run();
    }
    {
        sqlite3 *db = nullptr;
        sqlite3_open(findFile(install, u"DEMO.db"_s).toUtf8().constData(), &db);
        exec(db,
            u"CREATE TABLE BENCHROWS (ID INTEGER PRIMARY KEY, DATA TEXT); WITH RECURSIVE n(i) AS (SELECT 1 "
            u"UNION ALL SELECT i+1 FROM n WHERE i<12000) INSERT INTO BENCHROWS SELECT i, "
            u"hex(randomblob(1500)) FROM n"_s);
        sqlite3_close(db);
    }
    const OpenCompany company(install);
    TdmMIS &dm = *company.dm;
    const auto heapMB = [] { return double(heapBytes()) / 1048576; };
    bool ok = true;

    class ManyLines : public FreeJob {
    public:
        explicit ManyLines(TdmBase *xDm) : FreeJob(xDm, u"BENCHTX"_s) { }
        void FreeBatch() override
        {
            for (int i = 0; i < 100000; ++i)
                addResult(u"發票號碼:AB"_s + QString::number(i).rightJustified(8, u'0') + u" 銷貨單:2302-"_s
                    + QString::number(i).rightJustified(11, u'0'));
        }
    };
    JobRegistry::add(u"BENCHTX"_s,
        [](TdmBase *xDm) -> std::unique_ptr<BatchJob> { return std::make_unique<ManyLines>(xDm); });
    for (const bool headless : { true, false }) {
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        malloc_trim(0);
        // The peak of the process starts again from what it holds now.
        QFile reset(u"/proc/self/clear_refs"_s);
        if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
            return 1;
        reset.close();
        const qint64 start = statusKB("VmRSS:");
        QByteArray text;
        double grown = 0;
        if (headless) {
            const HeadlessRun run = RunJobHeadless(u"BENCHTX"_s, &dm, QString(), false);
            grown = double(statusKB("VmHWM:") - start) * 1024;
            text = run.resultUtf8;
            ok = run.ok && ok;
        } else {
            ManyLines run(&dm);
            ok = run.Prepare(false) && run.Execute() && ok;
            grown = double(statusKB("VmHWM:") - start) * 1024;
            text = run.resultUtf8();
            ok = CallWork->batchMessage == QString::fromUtf8(text) && ok;
        }
        ok = text.count('\n') >= 100000 && ok;
        // (strings of it, as before: five times and more)
        std::printf(
            "a run's text of %.1f MB to the log and %s: the peak grew by %.1f MB, %.2f times the text\n",
            text.size() / 1048576.0, headless ? "its caller (headless)" : "the call record", grown / 1048576,
            text.isEmpty() ? 0.0 : grown / double(text.size()));
    }

    const QString scan = u"SELECT SUM(LEN(DATA)) AS N FROM BENCHROWS"_s;
    class Reading : public FreeJob {
    public:
        Reading(TdmBase *xDm, const QString &xScan, std::function<void()> xRead)
            : FreeJob(xDm, u"BENCHRD"_s), m_scan(xScan), m_read(std::move(xRead))
        {
        }
        void FreeBatch() override
        {
            sum = JustDoSQL(&qryTemp, m_scan, QVariantList {}, 0, true)
                ? qryTemp.fieldByName(u"N"_s).asInteger()
                : -1;
            m_read();
            qryTemp.close();
        }
        qint64 sum = 0;

    private:
        const QString m_scan;
        const std::function<void()> m_read;
    };
    dm.ADOConnection1.select(u"SELECT COUNT(*) FROM CMSMA"_s);
    double before = heapMB(), inRun = 0;
    Reading reading(&dm, scan, [&] { inRun = heapMB() - before; });
    ok = reading.Prepare(false) && reading.Execute() && reading.sum == 12000 * 3000 && ok;
    before = heapMB();
    dm.ADOConnection1.select(scan);
    const double forms = heapMB() - before;
    std::printf(
        "a run's read of 36 MB of rows keeps %.1f MB (its page cache), the forms' read after it %.1f MB\n",
        inRun, forms);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // A job run from its form needs a window (offscreen unless a display is named).
    const bool form
        = (argc > 5 && qstrcmp(argv[5], "form") == 0) || (argc > 1 && qstrcmp(argv[1], "views") == 0);
    if (form && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application
        = form ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"run")
        return runOne(args.value(1), args.value(2), args.value(3), form, args.value(4) == u"replay");
    if (args.value(0) == u"writer")
        return runWriter(args.value(1), args.value(2), args.value(3) == u"raw");
    if (args.value(0) == u"reader")
        return runIdleReader(args.value(1), args.value(2));
    if (args.value(0) == u"dispatcher")
        return runIdleDispatcher(args.value(1), args.value(2));
    if (args.value(0) == u"views")
        return viewsBench();
    if (args.value(0) == u"runmemory")
        return runMemoryBench();
    if (args.value(0) == u"peakcheck")
        return peakCheck(app.applicationFilePath());
    if (args.value(0) == u"hold") {
        const QByteArray held(args.value(1).toLongLong() << 20, 'h');
        std::printf("%ld\n", held.at(held.size() - 1) == 'h' ? peakKB() : -1L);
        return 0;
    }

    QStringList sizes, jobs = kJobs;
    bool forms = false, replays = false, firsts = false, idles = false;
    for (const QString &arg : args) {
        if (arg == u"forms"_s)
            forms = true;
        else if (arg == u"first"_s)
            firsts = true;
        else if (arg == u"idle"_s)
            idles = true;
        else if (arg == u"replay"_s)
            replays = true;
        else if (arg.startsWith(u"jobs="_s))
            jobs = arg.mid(5).split(u',');
        else
            sizes << arg;
    }
    if (sizes.isEmpty())
        sizes = { u"S"_s, u"M"_s };
    QHash<QString, Figure> atS, formAtS;
    bool failed = false;
    std::printf("%-6s %-9s %9s %9s %8s %8s %9s %8s %7s %9s %9s %8s %7s\n", "size", "job", "seconds",
        "peak MB", "x S time", "x S mem", "floor s", "x floor", "errors", "gap ms", "form MB", "x S form",
        "x LIKE");
    for (const QString &size : sizes) {
        const int scale = size == u"L" ? 100 : size == u"M" ? 10 : 1;
        const int divisor = size == u"smoke" ? 10 : 1;
        QTemporaryDir root;
        const QString install = root.path() + u"/install"_s;
        if (qEnvironmentVariableIsSet("QN_BENCH_KEEP")) {
            root.setAutoRemove(false);
            std::printf("(kept: %s)\n", qPrintable(root.path()));
        }
        {
            plat::ScopedHeadlessMessages messages;
            setup::EmbeddedSetup demo(install, QStringLiteral(QN_SOURCE_DIR) + u"/sql"_s);
            demo.setAdminPassword(kPassword);
            demo.run();
        }
        qputenv("QN_BENCH_MONTH", multiply(findFile(install, u"DEMO.db"_s), scale, divisor).toUtf8());
        // The B2C upload takes the slips as consumers' (no buyer), not uploaded yet.
        const auto prepare = [&](const QString &job) {
            if (job == u"TAXPB07"_s) {
                // The zero-rate file takes a seventh of the month's vouchers as zero-rated sales.
                sqlite3 *db = nullptr;
                sqlite3_open(findFile(install, u"DEMO.db"_s).toUtf8().constData(), &db);
                sqlite3_busy_timeout(db, 120000); // a writer beside it may be running
                exec(db,
                    u"UPDATE TAXMC SET MC012='2' WHERE MC004 IN ('31','32','35','36') AND rowid % 7 = 0"_s);
                sqlite3_close(db);
                return true;
            }
            if (job != u"TAXPB97"_s)
                return true;
            sqlite3 *db = nullptr;
            sqlite3_open(findFile(install, u"DEMO.db"_s).toUtf8().constData(), &db);
            sqlite3_busy_timeout(db, 120000);
            exec(db, u"UPDATE COPTG SET TG015='', TG259='N'"_s);
            sqlite3_close(db);
            return true;
        };
        for (const QString &job : jobs) {
            Figure f, fromForm;
            qint64 gap = -1;
            const QString firstCopy = root.path() + u"/first-DEMO.db"_s;
            if (firsts && kPeriodJobs.contains(job) && size != u"smoke"_s)
                copyDatabase(install, firstCopy);
            if (!prepare(job) || !runChild(app.applicationFilePath(), root.path(), job, false, f, gap)
                || (forms && !isQuery(job) && prepare(job)
                    && !runChild(app.applicationFilePath(), root.path(), job, true, fromForm, gap))) {
                std::printf("%-6s %-9s did not run\n", qPrintable(size), qPrintable(job));
                failed = true;
                continue;
            }
            if (size == u"S" || size == u"smoke")
                atS.insert(job, f);
            const Figure s = atS.value(job);
            const bool fromAForm = forms && !isQuery(job);
            if (fromAForm && (size == u"S" || size == u"smoke"))
                formAtS.insert(job, fromForm);
            const Figure formS = formAtS.value(job);
            std::printf("%-6s %-9s %9.2f %9.1f %8s %8s %9.3f %8s %7d %9s %9s %8s %7s\n", qPrintable(size),
                qPrintable(job), f.seconds, f.peakMB,
                s.seconds > 0 ? qPrintable(QString::number(f.seconds / s.seconds, 'f', 1)) : "-",
                s.peakMB > 0 ? qPrintable(QString::number(f.peakMB / s.peakMB, 'f', 2)) : "-", f.floorSeconds,
                f.floorSeconds > 0 ? qPrintable(QString::number(f.seconds / f.floorSeconds, 'f', 1)) : "-",
                f.errors, gap >= 0 && !isQuery(job) ? qPrintable(QString::number(gap)) : "-",
                fromAForm ? qPrintable(QString::number(fromForm.peakMB, 'f', 1)) : "-",
                fromAForm && formS.peakMB > 0
                    ? qPrintable(QString::number(fromForm.peakMB / formS.peakMB, 'f', 2))
                    : "-",
                f.ownLikeSeconds > 0 ? qPrintable(QString::number(f.seconds / f.ownLikeSeconds, 'f', 1))
                                     : "-");
            std::printf("%-6s %-9s log at most %.1f MB, temporary files at most %.1f MB\n", qPrintable(size),
                qPrintable(job), f.logMB, f.temporaryMB);
            std::fflush(stdout); // after the child's own lines
            // Run again beside another process's writer (through the driver, and plain SQLite):
            // a rerun, and with "first" a first run on the database as it was before the first.
            if (kPeriodJobs.contains(job) && size != u"smoke"_s)
                for (const bool first : { false, true }) {
                    if (first && !firsts)
                        continue;
                    for (const bool raw : { false, true }) {
                        if (first)
                            restoreDatabase(install, firstCopy);
                        Figure beside;
                        qint64 besideGap = -1;
                        const QString database = findFile(install, u"DEMO.db"_s);
                        const QString stop = root.path() + u"/stop-writer"_s;
                        QFile::remove(stop);
                        {
                            sqlite3 *db = nullptr;
                            sqlite3_open(database.toUtf8().constData(), &db);
                            exec(db, u"CREATE TABLE IF NOT EXISTS BENCH_WRITES (AT int)"_s);
                            sqlite3_close(db);
                        }
                        // (the benchmark's own writes before the writer starts: they are not the job's)
                        const bool prepared = prepare(job);
                        QProcess writer;
                        writer.start(app.applicationFilePath(),
                            { u"writer"_s, database, stop, raw ? u"raw"_s : u"driver"_s });
                        if (!writer.waitForReadyRead(60000)) {
                            std::printf(
                                "%-6s %-9s its writer did not start\n", qPrintable(size), qPrintable(job));
                            failed = true;
                            continue;
                        }
                        writer.readAllStandardOutput();
                        const bool ran = prepared
                            && runChild(
                                app.applicationFilePath(), root.path(), job, false, beside, besideGap);
                        QFile(stop).open(QIODevice::WriteOnly);
                        writer.waitForFinished(60000);
                        const QStringList said
                            = QString::fromUtf8(writer.readAllStandardOutput()).trimmed().split(u' ');
                        std::printf(
                            "%-6s %-9s %s beside a writer (%s): %.2f s%s, the writer's %s commits, its "
                            "longest wait %s ms\n",
                            qPrintable(size), qPrintable(job), first ? "first run" : "rerun",
                            raw ? "plain SQLite" : "the driver", beside.seconds, ran ? "" : " (did not run)",
                            qPrintable(said.value(0)), qPrintable(said.value(1)));
                        std::fflush(stdout);
                    }
                }
            // With "idle", three rounds of a rerun alone, one beside an idle dispatcher (a
            // process that has only the system database open) and one beside an idle reader of
            // the company database (which the driver cannot tell from a waiting plain SQLite
            // writer: the run's blind pauses for it), alternating; then each one's median.
            if (idles && kPeriodJobs.contains(job) && size != u"smoke"_s) {
                static const char *const kBeside[]
                    = { "alone", "beside an idle dispatcher", "beside an idle reader" };
                QList<double> seconds[3];
                for (int round = 0; round < kIdleRounds; ++round)
                    for (int beside = 0; beside < 3; ++beside) {
                        const QString stop = root.path() + u"/stop-idle"_s;
                        QFile::remove(stop);
                        QProcess idle;
                        if (beside == 1)
                            idle.start(app.applicationFilePath(),
                                { u"dispatcher"_s, findFile(install, u"DSCSYS.db"_s), stop });
                        else if (beside == 2)
                            idle.start(app.applicationFilePath(),
                                { u"reader"_s, findFile(install, u"DEMO.db"_s), stop });
                        Figure f;
                        qint64 idleGap = -1;
                        const bool ran = (beside == 0 || idle.waitForReadyRead(60000)) && prepare(job)
                            && runChild(app.applicationFilePath(), root.path(), job, false, f, idleGap);
                        QFile(stop).open(QIODevice::WriteOnly);
                        if (beside > 0)
                            idle.waitForFinished(60000);
                        if (ran)
                            seconds[beside] << f.seconds;
                        std::printf("%-6s %-9s rerun %s: %.2f s%s\n", qPrintable(size), qPrintable(job),
                            kBeside[beside], f.seconds, ran ? "" : " (did not run)");
                        std::fflush(stdout);
                    }
                const auto median = [](QList<double> xAll) {
                    std::sort(xAll.begin(), xAll.end());
                    return xAll.isEmpty() ? 0.0 : xAll.at(xAll.size() / 2);
                };
                const double alone = median(seconds[0]), dispatcher = median(seconds[1]),
                             reader = median(seconds[2]);
                std::printf("%-6s %-9s rerun, medians of %d: alone %.2f s, beside an idle dispatcher %.2f s "
                            "(%.2fx), beside an idle reader %.2f s (%.2fx)\n",
                    qPrintable(size), qPrintable(job), kIdleRounds, alone, dispatcher,
                    alone > 0 ? dispatcher / alone : 0.0, reader, alone > 0 ? reader / alone : 0.0);
                std::fflush(stdout);
            }
            // Run again, its statements recorded and replayed: the smoke run checks the replay
            // with the first job.
            Figure r;
            if ((replays && !isQuery(job)) || (size == u"smoke" && job == jobs.value(0))) {
                if (!prepare(job)
                    || !runChild(app.applicationFilePath(), root.path(), job, false, r, gap, true)) {
                    std::printf("%-6s %-9s its replay did not run\n", qPrintable(size), qPrintable(job));
                    failed = true;
                } else {
                    std::printf("%-6s %-9s replay floor %.3f s (%lld statements): x replay %.1f\n",
                        qPrintable(size), qPrintable(job), r.replaySeconds, (long long)r.replayed,
                        r.replaySeconds > 0 ? f.seconds / r.replaySeconds : 0.0);
                }
            }
            std::fflush(stdout);
        }
    }
    return failed ? 1 : 0;
}
