// Confirming one document of n lines through the posting factory against a
// floor program that does the same row updates straight on sqlite3: the master
// marked in process, per line one transaction that writes the line's status
// (FLAG checked and raised), then the master's final status.
//
//   build/bench/bench_posting [lines...]           (default: 10 100 1000)
//   build/bench/bench_posting <lines> run|floor    (one side only, for callgrind)
//
// Prints, per size, both sides' milliseconds per line and their ratio. For
// instruction counts, one side at a time:
//   valgrind --tool=callgrind --toggle-collect='*postDocument*' build/bench/bench_posting 1000 run
//   valgrind --tool=callgrind --toggle-collect='*floorDocument*' build/bench/bench_posting 1000 floor
#include "core/CallWork.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"
#include "posting/framework/ConfirmD.h"
#include "posting/framework/ConfirmM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The overridden steps do nothing and report success, so none of their usual work runs for the
// benchmark's module.
class BenchModule : public TdmMIS {
public:
    bool InitSYSDB() override { return true; }
    bool InitDB() override { return true; }
    bool GetCMSMA() override { return true; }
};

// An engine with the table map of the stock document tables and no hooks.
class BenchEngine : public TbaseTxnDM {
public:
    BenchEngine()
    {
        // The same code under which runPosting registers this engine and which postDocument asks
        // for; the three must agree.
        FTxnCode = u"TXNMODI005"_s;
        sMTable = u"STKTA"_s;
        sMFldSlipType = u"TA001"_s;
        sMFldSlipCode = u"TA002"_s;
        sMFldConfirmStatus = u"TA006"_s;
        sDTable = u"STKTB"_s;
        sDFldSlipType = u"TB001"_s;
        sDFldSlipCode = u"TB002"_s;
        sDFldSlipSeq = u"TB003"_s;
        sDFldConfirmStatus = u"TB018"_s;
    }
    void prepareDetailSQL() override
    {
        // The detail rows are picked by their status as well as by the document's key, and come in
        // TB003 order. Only DSTATUS gets its value here; TB001 and TB002 are not set in this
        // method.
        QrySourceD.setSQL(
            u"select * from $$STKTB\r\n where TB001=:TB001 and TB002=:TB002 and TB018=:DSTATUS\r\n"
            u" order by TB003"_s);
        QrySourceD.paramByName(u"DSTATUS"_s).setAsString(TargetConfirmStatus);
    }
};

void runScript(plat::db::Connection &connection, const QString &file)
{
    // Scripts come from the source tree, so the benchmark needs it at run time. Each batch of a
    // script is executed apart, in the file's order, and a script that cannot be read ends the
    // program.
    QFile f(QStringLiteral(QN_SOURCE_DIR) + u"/sql/"_s + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(f.readAll())))
        connection.execute(batch);
}

// The installation and one document of n lines, status "N".
void generate(const QString &folder, int lines)
{
    plat::db::createSqliteDatabase(folder, u"SYS"_s);
    plat::db::createSqliteDatabase(folder, u"DEMO"_s);
    const QString base = u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog="_s;
    plat::db::Connection system(base + u"SYS"_s);
    for (const QString &table : { u"OpenWin"_s, u"SYSMSG"_s, u"SYSKD"_s, u"DSCMB"_s })
        runScript(system, u"install/CREATE_"_s + table + u".SQL"_s);
    runScript(system, u"schema/system/MSGCHT.SQL"_s);
    plat::db::Connection company(base + u"DEMO"_s);
    for (const QString &table : { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s })
        runScript(company, u"install/CREATE_"_s + table + u".SQL"_s);
    for (const QString &table : { u"STKTA"_s, u"STKTB"_s })
        runScript(company, u"erp/"_s + table + u".SQL"_s);
    company.execute(u"INSERT INTO CMSML (ML001,ML002) VALUES ('C01','DEMO')"_s);
    company.execute(u"INSERT INTO CMSMA (MA001) VALUES ('1')"_s);
    // One transaction holds all the document's rows, so loading 1,000 lines costs one commit and
    // not a thousand.
    plat::db::Transaction load(company);
    // FLAG starts at 1 and the status at 'N' here and in the lines: floorDocument's updates look
    // for exactly these values.
    company.execute(u"INSERT INTO STKTA (TA001,TA002,TA006,FLAG) VALUES ('TA','0001','N',1)"_s);
    // Line numbers are padded to four digits, 7 becoming '0007', so up to 9999 the text order of
    // TB003 is also the numeric order.
    for (int i = 1; i <= lines; ++i)
        company.execute(u"INSERT INTO STKTB (TB001,TB002,TB003,TB017,TB018,FLAG) VALUES ('TA','0001','"_s
            + QString::number(i).rightJustified(4, u'0') + u"',1.5,'N',1)"_s);
    load.commit();
}

// The posting run through the factory; its result text.
Q_NEVER_INLINE QString postDocument()
{
    // The document named here is the one generate loads, TA and 0001. The date, and below the
    // company C01 and the user U1, are the values the floor writes into its rows.
    const QVariantList inner { QString(), u"N"_s, u"DO"_s, u"TA"_s, u"0001"_s, 1, u"20240305"_s,
        u"20240305"_s };
    QString error;
    QVariant desc;
    if (!ConfirmByTxnCode(
            QVariantList { u"TXNMODI005"_s, u"C01"_s, u"S"_s, u"U1"_s, QString(), QVariant(inner) }, nullptr,
            error, desc, nullptr, dmMIS))
        qFatal("the posting run failed: %s", qPrintable(error));
    return error;
}

// Builds the globals, the data module and the engine's registration around one posting, and
// returns the seconds of postDocument alone. The globals Glb and dmMIS point at locals of this
// function while it runs, so both are set again before it returns.
double runPosting(const QString &root, const QString &folder)
{
    VADGlb glb { QString() };
    VADGlb *saved = Glb;
    Glb = &glb;
    glb.ExePath = root + u"/BIN/"_s;
    glb.InstallPath = root + u'/';
    glb.MyDataPath = root + u"/MyData/"_s;
    glb.ExeFile = u"VAZEDADAZOV2"_s;
    glb.IniFile = glb.ExePath + u"VAZEDADAZOV2.INI"_s;
    QDir().mkpath(glb.ExePath);
    // The folder has to exist before this file is written into it. The file leads the name SYS to
    // the database that generate created in the given folder.
    plat::db::writeUdl(
        glb.ExePath + u"SYS.UDL"_s, u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog=SYS"_s);
    double seconds = 0;
    {
        plat::ScopedHeadlessMessages messages;
        TdmBase::programEnd = [] {};
        BenchModule dm;
        dm.Arguments = {};
        dm.DataModuleCreate();
        dm.DoSetDBName(u"DEMO"_s);
        dm.FUserID = u"U1"_s;
        dmMIS = &dm;
        // Registering returns the creator that was there before, which is put back after the run.
        // It happens before the timer starts, so it is not part of the figure.
        const TxnEngineCreator previous = SetTxnEngineCreator(
            u"TXNMODI005"_s, []() -> std::unique_ptr<TbaseTxnDM> { return std::make_unique<BenchEngine>(); });
        QElapsedTimer timer;
        timer.start();
        postDocument();
        seconds = timer.nsecsElapsed() / 1e9;
        SetTxnEngineCreator(u"TXNMODI005"_s, previous);
        // Cleared while dm still exists, since the module is destroyed at the end of this block.
        dmMIS = nullptr;
    }
    Glb = saved;
    return seconds;
}

// Takes the results of prepare, exec and step alike, hence three good codes: OK from the first
// two, ROW or DONE from a step. An UPDATE that matches no row is also DONE and passes.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt *s, int index, const char *text)
{
    // The length -1 makes SQLite read up to the terminating zero. SQLITE_STATIC means that it
    // keeps the pointer without copying, so the text must outlive its use by the statement; the
    // callers pass literals.
    sqlite3_bind_text(s, index, text, -1, SQLITE_STATIC);
}

// Not inlined, so that the callgrind pattern finds a function of this name to switch collecting on
// and off. It returns the number of lines changed, which runFloor compares with the document's
// size.
Q_NEVER_INLINE int floorDocument(sqlite3 *db)
{
    sqlite3_stmt *lock = nullptr, *lines = nullptr, *line = nullptr, *master = nullptr;
    // The first FLAG is the new value and the second the one expected: the row changes only if its
    // FLAG is still what was read. The lines' update below works the same way.
    check(sqlite3_prepare_v2(db,
              "UPDATE STKTA SET TA006='U', FLAG=?, COMPANY='C01', MODIFIER='U1', MODI_DATE='20240305' "
              "WHERE FLAG=? AND TA001=? AND TA002=?",
              -1, &lock, nullptr),
        db);
    check(sqlite3_prepare_v2(db,
              "SELECT TB003, FLAG FROM STKTB WHERE TB001=? AND TB002=? AND TB018='N' ORDER BY TB003", -1,
              &lines, nullptr),
        db);
    check(sqlite3_prepare_v2(db,
              "UPDATE STKTB SET TB018='Y', FLAG=?, COMPANY='C01', MODIFIER='U1', MODI_DATE='20240305' "
              "WHERE FLAG=? AND TB001=? AND TB002=? AND TB003=?",
              -1, &line, nullptr),
        db);
    check(
        sqlite3_prepare_v2(db, "UPDATE STKTA SET TA006='Y' WHERE TA001=? AND TA002=?", -1, &master, nullptr),
        db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    // FLAG goes from 1, as generate wrote it, to 2.
    sqlite3_bind_int(lock, 1, 2);
    sqlite3_bind_int(lock, 2, 1);
    bindText(lock, 3, "TA");
    bindText(lock, 4, "0001");
    check(sqlite3_step(lock), db);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    struct Line {
        QByteArray seq;
        int flag;
    };
    // All lines are read before the first is updated. The SELECT has then run to its end and is
    // not being stepped while the updates change TB018, the column it filters on.
    QList<Line> found;
    bindText(lines, 1, "TA");
    bindText(lines, 2, "0001");
    // The text is copied into a QByteArray because SQLite's pointer to a column is valid only
    // until the next step.
    while (sqlite3_step(lines) == SQLITE_ROW)
        found << Line { QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(lines, 0))),
            sqlite3_column_int(lines, 1) };
    int committed = 0;
    for (const Line &l : std::as_const(found)) {
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        // A statement that has been stepped must be reset before it takes new values; on the first
        // line this does nothing.
        sqlite3_reset(line);
        sqlite3_bind_int(line, 1, l.flag + 1);
        sqlite3_bind_int(line, 2, l.flag);
        bindText(line, 3, "TA");
        bindText(line, 4, "0001");
        // Bound without a copy: found owns the bytes and stays unchanged until the statements are
        // finalized.
        sqlite3_bind_text(line, 5, l.seq.constData(), int(l.seq.size()), SQLITE_STATIC);
        check(sqlite3_step(line), db);
        // Adds 1 when the line's FLAG still matched and 0 when it did not, so a line passed over
        // shows in the total.
        committed += sqlite3_changes(db);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    bindText(master, 1, "TA");
    bindText(master, 2, "0001");
    check(sqlite3_step(master), db);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // Statements go before the connection: sqlite3_close refuses to close while one of them is
    // still open.
    for (sqlite3_stmt *s : { lock, lines, line, master })
        sqlite3_finalize(s);
    return committed;
}

double runFloor(const QString &folder, int lines)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(plat::db::sqliteDatabaseFile(folder, u"DEMO"_s).toUtf8().constData(), &db), db);
    // As the program's sessions: WAL, commits not synced one by one.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
        db);
    QElapsedTimer timer;
    timer.start();
    if (floorDocument(db) != lines)
        qFatal("the floor posted the wrong number of lines");
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    QString side;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Either word limits the run to one side, the last one given winning; other arguments are
        // read as line counts.
        if (arg == u"run" || arg == u"floor")
            side = arg;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = { 10, 100, 1000 };
    for (int lines : std::as_const(sizes)) {
        // Each size gets a fresh installation, removed when its turn ends.
        QTemporaryDir root;
        const QString folder = root.path() + u"/MyData/db"_s;
        QDir().mkpath(folder);
        generate(folder, lines);
        // With one side chosen the figure is the whole document's milliseconds, not those per
        // line.
        if (side == u"run") {
            std::printf("%d lines: run %.3f ms\n", lines, runPosting(root.path(), folder) * 1e3);
            continue;
        }
        if (side == u"floor") {
            std::printf("%d lines: floor %.3f ms\n", lines, runFloor(folder, lines) * 1e3);
            continue;
        }
        // The floor needs an installation of its own: it takes lines with status 'N', and the
        // posting works on those of the first one.
        QTemporaryDir floorRoot;
        const QString floorFolder = floorRoot.path() + u"/MyData/db"_s;
        QDir().mkpath(floorFolder);
        generate(floorFolder, lines);
        const double run = runPosting(root.path(), folder);
        const double floor = runFloor(floorFolder, lines);
        // For example, 100 lines in 0.05 s against 0.02 s print 0.5000 and 0.2000 ms/line and
        // 2.50x.
        std::printf("%5d lines: run %.4f ms/line, floor %.4f ms/line, %.2fx\n", lines, run * 1e3 / lines,
            floor * 1e3 / lines, run / floor);
    }
    return 0;
}
