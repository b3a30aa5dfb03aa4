/*
 * Builds the company and system databases from their SQL scripts, attaches both to one in-memory
 * connection and asks SQLite for the plans of statements there. T-SQL is translated first, while
 * statements already in SQLite's form go straight to the plan; the scans of tables outside
 * smallTables() are then picked out. The two recorders work on other connections: an
 * auto-extension installs a trace callback on connections opened while the recorder lives, and the
 * callbacks write to state shared by the whole process. So a recorder must exist before the
 * connections open, and start() must come before the statements to be collected.
 */
#include "support/StatementPlans.h"

#include "data/dmBase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qntest {

namespace {

// Lists the installation's table scripts first and then the folder's scripts by name, so tables
// are created before the later scripts run. For the company schema the scripts of sql/erp follow
// last.
QStringList schemaScripts(const QStringList &installTables, const QString &folder)
{
    const QString sql = sourcePath(u"sql"_s);
    QStringList files;
    for (const QString &table : installTables)
        files << sql + u"/install/CREATE_"_s + table + u".SQL"_s;
    // For another folder than the company's the second entry is empty and skipped, as it would
    // otherwise name the sql folder itself.
    for (const QString &sub : { folder, folder == u"/schema/company"_s ? u"/erp"_s : QString() })
        if (!sub.isEmpty())
            for (const QString &name : QDir(sql + sub).entryList({ u"*.SQL"_s }, QDir::Files, QDir::Name))
                files << sql + sub + u'/' + name;
    return files;
}

void buildDatabase(const QString &folder, const QString &database, const QStringList &files)
{
    plat::db::createSqliteDatabase(folder, database);
    plat::db::Connection connection(
        u"Provider=SQLite;Data Source="_s + folder + u";Initial Catalog="_s + database);
    connection.open();
    for (const QString &file : files) {
        const QString script = TdmBase::AdjustTextTypes(fileText(file), false);
        // fileText gives an empty text for a file it cannot open, so a missing script shows up
        // here. The check does not stop the build, and the remaining scripts still run.
        EXPECT_FALSE(script.isEmpty()) << file.toStdString();
        for (const QString &batch : plat::db::splitScriptBatches(script))
            connection.execute(batch);
    }
}

QString unquoted(const QString &name)
{
    return name.startsWith(u'"') && name.endsWith(u'"') ? name.mid(1, name.size() - 2) : name;
}

// The tables behind the aliases of a translated statement ("DEMO.CMSMQ AS Q"):
// a plan names a table by its alias.
QHash<QString, QString> aliasedTables(const QString &sql)
{
    // Matches a qualified name followed by AS and an alias: "DEMO.COPTG AS G" stores COPTG under
    // G. A table without an alias is not in the result, and an alias used twice in a statement
    // keeps its last table.
    static const QRegularExpression source(uR"((?:"[^"]+"|\w+)\.("[^"]+"|\w+) AS ("[^"]+"|\w+))"_s);
    QHash<QString, QString> tables;
    for (const QRegularExpressionMatch &m : source.globalMatch(sql))
        tables.insert(unquoted(m.captured(2)).toUpper(), unquoted(m.captured(1)));
    return tables;
}

} // namespace

const QStringList &smallTables()
{
    static const QStringList tables { u"CMSMA"_s, u"CMSML"_s, u"AJSMA"_s, u"ACRMA"_s };
    return tables;
}

EmbeddedSchema::EmbeddedSchema()
{
    const QString folder = m_folder.path();
    buildDatabase(folder, u"DEMO"_s, schemaScripts(TdmBase::CompanyInstallTables(), u"/schema/company"_s));
    buildDatabase(folder, u"SYS"_s, schemaScripts(TdmBase::SystemInstallTables(), u"/schema/system"_s));
    // The main database stays empty and in memory; the two built databases are reached through the
    // names they are attached under.
    sqlite3_open(":memory:", &m_db);
    for (const QString &database : { u"DEMO"_s, u"SYS"_s }) {
        // A quote in the folder's path is doubled, or it would end the string literal of ATTACH
        // early.
        const QString attach = u"ATTACH '"_s
            + plat::db::sqliteDatabaseFile(folder, database).replace(u"'"_s, u"''"_s) + u"' AS \""_s
            + database + u'"';
        EXPECT_EQ(sqlite3_exec(m_db, attach.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *tables = nullptr;
        // The names are kept in upper case so that a plan's names can be looked up whatever their
        // case.
        const QByteArray list
            = (u"SELECT upper(name) FROM \""_s + database + u"\".sqlite_schema WHERE type='table'"_s)
                  .toUtf8();
        sqlite3_prepare_v2(m_db, list.constData(), -1, &tables, nullptr);
        while (sqlite3_step(tables) == SQLITE_ROW)
            m_tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(tables, 0)));
        sqlite3_finalize(tables);
    }
    // SQLite refuses to prepare a statement that calls a function its connection does not know, so
    // the translator's functions are registered before plans are asked for.
    plat::db::tsql::registerFunctions(m_db, folder);
}

EmbeddedSchema::~EmbeddedSchema()
{
    // Runs before the members are destroyed, so the database files are closed by the time the
    // temporary folder is removed.
    sqlite3_close(m_db);
}

// Translates a T-SQL batch into one or more SQLite statements. An error is appended to the
// caller's list together with the T-SQL, and no statements come back, so the caller's loop has
// nothing to do and returns the error.
QStringList EmbeddedSchema::translated(const QString &tsql, QStringList &errors) const
{
    try {
        return plat::db::tsql::translate(
            plat::db::parseParameters(tsql).text, plat::db::tsql::Context { u"DEMO"_s })
            .statements;
    } catch (const plat::Error &e) {
        errors << e.message() + u" in "_s + tsql;
        return {};
    }
}

// Asks for the plan without running the statement, so parameters need no values and no data
// changes. The error must point to a string, because a failed prepare writes to it.
QStringList EmbeddedSchema::planOf(const QString &sql, QString *error) const
{
    QStringList details;
    sqlite3_stmt *plan = nullptr;
    const QByteArray text = (u"EXPLAIN QUERY PLAN "_s + sql).toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &plan, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db)) + u" in "_s + sql;
        return details;
    }
    // Column 3 of a plan row is its readable detail; the columns before it only place the step in
    // the plan's tree.
    while (sqlite3_step(plan) == SQLITE_ROW)
        details << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return details;
}

// Returns the error as the single entry when the plan cannot be had, so a test that expects an
// empty list fails on it too.
QStringList EmbeddedSchema::fullScansOfTranslated(const QString &sql)
{
    QString error;
    const QStringList details = planOf(sql, &error);
    if (!error.isEmpty())
        return { error };
    const QHash<QString, QString> aliases = aliasedTables(sql);
    QStringList scans;
    for (const QString &detail : details) {
        if (!detail.startsWith(u"SCAN "_s))
            continue;
        // Cuts the detail down to the bare name: "SCAN DEMO.COPTG USING INDEX X" gives
        // "DEMO.COPTG" and then "COPTG", while "SCAN G" gives the alias "G". A scan through an
        // index still counts, as it too walks all entries.
        const QString named = unquoted(detail.mid(5).section(u' ', 0, 0).section(u'.', -1));
        const QString table = aliases.value(named.toUpper(), named);
        // Names that are no table of the two databases, such as subqueries and common table
        // expressions, are passed over.
        if (!m_tables.contains(table.toUpper()) || smallTables().contains(table, Qt::CaseInsensitive))
            continue;
        // A scan seen through an alias gets its table added, as in "SCAN G (COPTG)".
        scans << (table.compare(named, Qt::CaseInsensitive) == 0 ? detail : detail + u" ("_s + table + u')');
    }
    return scans;
}

QStringList EmbeddedSchema::fullScans(const QString &tsql)
{
    QStringList scans;
    for (const QString &statement : translated(tsql, scans))
        scans += fullScansOfTranslated(statement);
    return scans;
}

QStringList EmbeddedSchema::plan(const QString &tsql)
{
    QStringList lines;
    for (const QString &statement : translated(tsql, lines)) {
        QString error;
        lines += planOf(statement, &error);
        if (!error.isEmpty())
            lines << error;
    }
    return lines;
}

namespace {

struct Recording {
    bool on = false;
    QStringList statements;
    QSet<QString> seen;
};

// One state for the process, because the trace callback is installed without a context pointer and
// has to find it by itself.
Recording &recording()
{
    static Recording state;
    return state;
}

int recordStatement(unsigned, void *, void *statement, void *)
{
    Recording &state = recording();
    if (!state.on)
        return 0;
    // sqlite3_sql gives the text with its parameter marks, not their values, so runs that differ
    // in bound values alone count as one statement.
    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).trimmed();
    const QString head = sql.section(u' ', 0, 0).toUpper();
    if ((head == u"SELECT"_s || head == u"INSERT"_s || head == u"UPDATE"_s || head == u"DELETE"_s
            || head == u"WITH"_s)
        && !state.seen.contains(sql)) {
        state.seen.insert(sql);
        state.statements << sql;
    }
    return 0;
}

// SQLite calls this for a connection being opened. A connection has room for one trace callback,
// so a later sqlite3_trace_v2 on it replaces this one.
int traceConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, recordStatement, nullptr);
    return SQLITE_OK;
}

using EntryPoint = void (*)();

} // namespace

StatementRecorder::StatementRecorder()
{
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(traceConnection));
}

StatementRecorder::~StatementRecorder()
{
    // Cancelling the extension affects connections opened from now on. Those still open keep their
    // callback, and the cleared state, with recording off, makes it do nothing.
    recording() = Recording();
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(traceConnection));
}

void StatementRecorder::start()
{
    recording() = Recording();
    recording().on = true;
}

QStringList StatementRecorder::stop()
{
    Recording &state = recording();
    state.on = false;
    return std::exchange(state.statements, {});
}

namespace {

struct StepCounting {
    bool on = false;
    QList<StatementSteps::Cost> costs;
    QHash<QString, qsizetype> index; // text -> place in costs
};

StepCounting &stepCounting()
{
    static StepCounting state;
    return state;
}

// Each run's steps, taken when the run ends (reset, so the next run counts afresh).
int countSteps(unsigned, void *, void *statement, void *)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    // Reads and resets the counter before looking at whether counting is on; otherwise the steps
    // of runs made before start() would be added to the first counted one.
    const qint64 steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    StepCounting &state = stepCounting();
    if (!state.on)
        return 0;
    const QString sql = QString::fromUtf8(sqlite3_sql(stmt)).trimmed();
    auto it = state.index.find(sql);
    if (it == state.index.end()) {
        // The index entry is made before the append, so the list's size is the new entry's place:
        // with two costs stored, the third gets 2.
        it = state.index.insert(sql, state.costs.size());
        state.costs.append({ sql, 0, 0 });
    }
    StatementSteps::Cost &cost = state.costs[*it];
    ++cost.runs;
    cost.most = std::max(cost.most, steps);
    return 0;
}

int traceSteps(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    // The profile event comes when a run has finished, which is when its step count is complete.
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, countSteps, nullptr);
    return SQLITE_OK;
}

} // namespace

StatementSteps::StatementSteps()
{
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(traceSteps));
}

StatementSteps::~StatementSteps()
{
    stepCounting() = StepCounting();
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(traceSteps));
}

void StatementSteps::start()
{
    stepCounting() = StepCounting();
    stepCounting().on = true;
}

QList<StatementSteps::Cost> StatementSteps::stop()
{
    StepCounting &state = stepCounting();
    state.on = false;
    // The places in the index refer to the list handed out below and mean nothing once it is gone.
    state.index.clear();
    return std::exchange(state.costs, {});
}

// Ends the counting, as it takes its figures from stop(). With 3 documents and a limit of 3000, a
// statement run three times whose costliest run took 5000 steps is counted and listed; one run
// twice is skipped whatever its cost.
StatementSteps::Repeated StatementSteps::stopRepeated(qint64 xFewRows, int xDocuments)
{
    Repeated repeated;
    for (const Cost &cost : stop()) {
        // A forward read's chunks, read back from where its rows were copied: each
        // run reads a chunk's rows through the rowid, whatever the selection holds.
        if (cost.runs < xDocuments || cost.sql.contains(u"temp.qn_rows_"_s))
            continue;
        ++repeated.statements;
        if (cost.most > xFewRows)
            repeated.costly << QString::number(cost.most) + u" steps: "_s + cost.sql;
    }
    return repeated;
}

} // namespace qntest
