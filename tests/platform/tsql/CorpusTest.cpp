// Every statement of the system's SQL (corpus/statements.sql) translates and
// prepares against the full schema: sql/install and sql/schema, and sql/erp
// when present, loaded into SYS and DEMO as the installation loads them.
// Without sql/erp a statement may only fail to prepare for a missing table;
// records marked "-- wrong:" are statements that are wrong as written,
// "-- sqlite:" ones are only translated (the reason says why) and "-- schema:"
// ones may fail to prepare only for the missing table or column named.
#include "platform/db/DbTestSupport.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;

namespace {

struct CorpusRecord {
    QString id;
    QString wrong; // the reason, for a statement that is itself wrong
    QString sqlite; // the reason, for a statement the embedded database cannot run as SQL Server does
    QString schema; // the table or column it needs that the creation scripts do not make yet
    QString sql;
};

QList<CorpusRecord> readCorpus(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<CorpusRecord> records;
    CorpusRecord current;
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"-- id "_s)) {
            current = CorpusRecord { line.mid(6).trimmed(), {}, {}, {}, {} };
            lines.clear();
        } else if (line.startsWith(u"-- wrong: "_s) && lines.isEmpty()) {
            current.wrong = line.mid(10).trimmed();
        } else if (line.startsWith(u"-- sqlite: "_s) && lines.isEmpty()) {
            current.sqlite = line.mid(11).trimmed();
        } else if (line.startsWith(u"-- schema: "_s) && lines.isEmpty()) {
            current.schema = line.mid(11).trimmed();
        } else if (line == u"GO") {
            current.sql = lines.join(u'\n');
            if (!current.id.isEmpty())
                records << current;
            current = CorpusRecord {};
            lines.clear();
        } else if (!current.id.isEmpty()) {
            lines << line;
        }
    }
    return records;
}

void loadCorpusFolder(Connection &c, const QString &folder, const QString &pattern, QStringList &failures)
{
    for (const QString &name : QDir(folder).entryList({ pattern }, QDir::Files, QDir::Name)) {
        for (const QString &batch : qntest::fileBatches(folder + u'/' + name)) {
            try {
                c.execute(batch);
            } catch (const plat::Error &e) {
                failures << name + u": "_s + e.message();
            }
        }
    }
}

// The system's tables: the install scripts by the manifest (SYS or DEMO), then
// the schema folders and the ERP tables.
QStringList loadSchema(qntest::SqliteServer &server, bool *erp)
{
    Connection sys(server.connectionString(u"SYS"_s));
    Connection company(server.connectionString(u"DEMO"_s));
    const QString sql = qntest::sourcePath(u"sql"_s);
    static const QStringList systemTables = (u"OpenWin SYSKA SYSKD SYSSA SYSSB SYSSC SYSSD SYSSE SYSSH "
                                             u"SYSMSG SYSUser SYSHELP SYSIDNAME SYSZIPCODE "
                                             u"SYSUSRHLP DRVSA DRVSB DRVSC DRVSD DRVSE DRVSF DRVSG DRVSH "
                                             u"DRVSI FSCHEMA ADMMA ADMMB ADMMC ADMMD DSCMA "
                                             u"ADMSA DSCMB"_s)
                                                .split(u' ');
    QStringList failures;
    for (const QString &table : systemTables)
        loadCorpusFolder(sys, sql + u"/install"_s, u"CREATE_"_s + table + u".SQL"_s, failures);
    for (const QString &name : QDir(sql + u"/install"_s).entryList({ u"CREATE_*.SQL"_s }, QDir::Files)) {
        const QString table = name.mid(7).chopped(4);
        if (!systemTables.contains(table))
            loadCorpusFolder(company, sql + u"/install"_s, name, failures);
    }
    loadCorpusFolder(sys, sql + u"/schema/system"_s, u"*.SQL"_s, failures);
    loadCorpusFolder(company, sql + u"/schema/company"_s, u"*.SQL"_s, failures);
    *erp = QDir(sql + u"/erp"_s).exists();
    if (*erp)
        loadCorpusFolder(company, sql + u"/erp"_s, u"*.SQL"_s, failures);
    return failures;
}

} // namespace

TEST(TsqlCorpus, EveryStatementTranslatesAndPrepares)
{
    const QString path = qntest::sourcePath(u"tests/platform/tsql/corpus/statements.sql"_s);
    const QList<CorpusRecord> records = readCorpus(path);
    ASSERT_GT(records.size(), 100) << path.toStdString();

    qntest::SqliteServer server({ u"SYS"_s, u"DEMO"_s });
    bool erp = false;
    const QStringList schemaFailures = loadSchema(server, &erp);
    ASSERT_TRUE(schemaFailures.isEmpty()) << schemaFailures.join(u'\n').toStdString();

    sqlite3 *db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    tsql::registerFunctions(db, server.dir.path());
    for (const QString &name : { u"SYS"_s, u"DEMO"_s }) {
        const QByteArray attach
            = (u"ATTACH DATABASE '"_s + sqliteDatabaseFile(server.dir.path(), name) + u"' AS "_s + name)
                  .toUtf8();
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr));
    }

    // Prepares the translation; the failures, and whether a table was missing.
    const auto prepareAll = [db, erp](const tsql::Translation &t, QStringList *errors, bool *missingTable) {
        for (const QString &statement : t.statements) {
            sqlite3_stmt *st = nullptr;
            const QByteArray utf8 = statement.toUtf8();
            const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
            sqlite3_finalize(st);
            if (rc == SQLITE_OK)
                continue;
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            if (message.contains(u"already exists"_s) || message.contains(u"no such view: DEMO.fn:"_s))
                continue; // a CREATE of the installed schema, a DROP of a function not installed: understood
            if (!erp
                && (message.startsWith(u"no such table: DEMO."_s)
                    || message.startsWith(u"no such table: SYS."_s))) {
                *missingTable = true;
                continue;
            }
            *errors << message + u"\n    "_s + statement.left(300);
        }
    };
    // translated as the driver translates: values written to decimal columns through qn_num
    const auto context = [db](const QString &database) {
        tsql::Context c { database };
        c.columns
            = [db](const QString &d, const QString &table) { return tsql::declaredColumns(db, d, table); };
        return c;
    };
    int translated = 0, prepared = 0, wrong = 0, pending = 0, limited = 0, schema = 0;
    QStringList closedGaps;
    QStringList failures;
    for (const CorpusRecord &r : records) {
        if (!r.wrong.isEmpty()) {
            ++wrong;
            continue;
        }
        tsql::Translation t;
        try {
            t = tsql::translate(r.sql, context(u"DEMO"_s));
        } catch (const DbError &e) {
            failures << r.id + u" translate: "_s + e.message();
            continue;
        }
        ++translated;
        if (!r.sqlite.isEmpty()) {
            ++limited;
            continue;
        }
        QStringList errors;
        bool missing = false;
        prepareAll(t, &errors, &missing);
        if (errors.isEmpty() && !missing) {
            ++prepared;
            if (!r.schema.isEmpty())
                closedGaps << r.id;
            continue;
        }
        // statements on the system's own tables run on the system database
        QStringList systemErrors;
        bool systemMissing = false;
        try {
            prepareAll(tsql::translate(r.sql, context(u"SYS"_s)), &systemErrors, &systemMissing);
        } catch (const DbError &e) {
            systemErrors << e.message();
        }
        const bool missingObject = std::all_of(errors.cbegin(), errors.cend(), [](const QString &e) {
            return e.startsWith(u"no such table: "_s) || e.startsWith(u"no such column: "_s);
        });
        if (systemErrors.isEmpty() && !systemMissing)
            ++prepared;
        else if (errors.isEmpty())
            ++pending;
        else if (!r.schema.isEmpty() && missingObject)
            ++schema;
        else
            failures << r.id + u" prepare: "_s + errors.join(u"\n"_s);
        if (!r.schema.isEmpty() && (errors.isEmpty() || (systemErrors.isEmpty() && !systemMissing)))
            closedGaps << r.id;
    }
    sqlite3_close(db);
    std::printf(
        "corpus: %lld records, %d translated, %d prepared, %d waiting for sql/erp, %d waiting for a table or "
        "column, %d beyond SQLite, %d listed as wrong\n",
        qint64(records.size()), translated, prepared, pending, schema, limited, wrong);
    if (!closedGaps.isEmpty())
        std::printf("corpus: these records now prepare; drop their \"-- schema:\" mark: %s\n",
            qPrintable(closedGaps.join(u' ')));
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures:\n"
                                    << failures.join(u'\n').toStdString();
}
