// Runs the T-SQL adapter's behaviour scripts (tests/platform/tsql/scripts/*.test)
// on a raw SQLite connection set up as the embedded driver sets it up: an
// in-memory main database, one file attached per database name, the adapter's
// functions registered, "DEMO" as the current database, the declared columns
// of the tables written given to the translator, and the clock fixed at
// 2024-02-29 13:45:30.123.
//
// Script format (in the style of sqllogictest). Lines starting with "#" are
// comments; records are separated by blank lines; a record is a header line,
// the T-SQL text (one or more lines), and for some records "----" followed by
// the expected lines:
//
//   statement ok [params]      the text translates and runs without error
//   statement error <text>     translating or running fails with a message
//                              containing <text>
//   query [params]             the rows of the text's last statement, one line
//                              a row after "----", values joined by " | "
//   sql [params]               the SQLite statements the text translates to,
//                              one a line after "----" (not run)
//
// [params] is a comma-separated list bound to the "?" of the text in order:
// 'text' (quotes doubled inside), integers, reals (with a "."), NULL. Values in
// rows are written the same way, so 2, 2.0 and '2' differ. USE, BEGIN TRAN,
// COMMIT and ROLLBACK act as the driver makes them act (current database,
// savepoints).
#include "platform/Clock.h"
#include "platform/db/tsql/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;
using namespace plat::db::tsql;

namespace {

struct Record {
    int line = 0;
    QString header;
    QString sql;
    QStringList expected;
};

QList<Record> readScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QList<Record> records;
    qsizetype i = 0;
    const auto blank = [&](qsizetype k) { return k >= lines.size() || lines[k].trimmed().isEmpty(); };
    while (i < lines.size()) {
        if (blank(i) || lines[i].startsWith(u'#')) {
            ++i;
            continue;
        }
        Record r;
        r.line = int(i + 1);
        r.header = lines[i++].trimmed();
        QStringList sql;
        while (!blank(i) && lines[i].trimmed() != u"----")
            sql << lines[i++];
        r.sql = sql.join(u'\n');
        if (!blank(i)) {
            ++i;
            while (!blank(i))
                r.expected << lines[i++].trimmed();
        }
        records << r;
    }
    return records;
}

// 'a', 1, 1.5, NULL
QVariantList parseValues(const QString &text)
{
    QVariantList values;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u','))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == u'\'') {
            QString s;
            for (++i; i < text.size(); ++i) {
                if (text[i] == u'\'' && i + 1 < text.size() && text[i + 1] == u'\'')
                    s += text[++i];
                else if (text[i] == u'\'')
                    break;
                else
                    s += text[i];
            }
            ++i;
            values << s;
            continue;
        }
        const qsizetype end = text.indexOf(u',', i) < 0 ? text.size() : text.indexOf(u',', i);
        const QString word = text.mid(i, end - i).trimmed();
        i = end;
        if (word == u"NULL")
            values << QVariant::fromValue(nullptr);
        else if (word.contains(u'.'))
            values << word.toDouble();
        else
            values << word.toLongLong();
    }
    return values;
}

QString render(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return u"NULL"_s;
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
        QString s = QString::number(sqlite3_column_double(st, col), 'g', 15);
        return s.contains(u'.') || s.contains(u'e') ? s : s + u".0"_s;
    }
    case SQLITE_BLOB:
        return u"X'"_s
            + QByteArray(
                static_cast<const char *>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col))
                  .toHex()
                  .toUpper()
            + u"'"_s;
    default: {
        QString s = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
        return u"'"_s + s.replace(u"'"_s, u"''"_s) + u"'"_s;
    }
    }
}

class Runner {
public:
    Runner()
    {
        sqlite3_open(":memory:", &m_db);
        registerFunctions(m_db, m_dir.path());
        m_context.currentDatabase = u"DEMO"_s;
        // as the driver: the declared columns of the tables written
        m_context.columns = [this](const QString &database, const QString &table) {
            QString error;
            if (!database.isEmpty() && database != u"temp"_s)
                attach(database, &error);
            return declaredColumns(m_db, database, table);
        };
    }
    ~Runner() { sqlite3_close(m_db); }

    // The rows of the text (empty for statements), or the error message in *error.
    QStringList run(const QString &tsql, const QVariantList &params, QString *error, Translation *translation,
        bool execute = true)
    {
        try {
            *translation = translate(tsql, m_context);
        } catch (const DbError &e) {
            *error = e.message();
            return {};
        }
        const Translation &t = *translation;
        if (t.parameterCount != params.size()) {
            *error = u"the text has %1 parameters, the record gives %2"_s.arg(t.parameterCount)
                         .arg(params.size());
            return {};
        }
        if (!execute)
            return {};
        for (const QString &name : t.databases)
            attach(name, error);
        switch (t.kind) {
        case Translation::Kind::Use:
            m_context.currentDatabase = t.database;
            return {};
        case Translation::Kind::Begin:
            exec(u"SAVEPOINT sp"_s + QString::number(++m_level), error);
            return {};
        case Translation::Kind::Commit:
            exec(u"RELEASE sp"_s + QString::number(m_level--), error);
            return {};
        case Translation::Kind::Rollback:
            exec(u"ROLLBACK TO sp"_s + QString::number(m_level), error);
            exec(u"RELEASE sp"_s + QString::number(m_level--), error);
            return {};
        case Translation::Kind::CreateDatabase:
        case Translation::Kind::Backup:
            *error = u"the driver runs this statement (DriverTest.cpp)"_s;
            return {};
        default:
            break;
        }
        QStringList rows;
        for (const QString &sql : t.statements) {
            rows = step(sql, params, error);
            if (!error->isEmpty())
                break;
        }
        return rows;
    }

private:
    void attach(const QString &name, QString *error)
    {
        if (m_attached.contains(name.toUpper()))
            return;
        m_attached.insert(name.toUpper());
        const QString file = m_dir.filePath(name.toUpper() + u".db"_s);
        step(u"ATTACH DATABASE ?1 AS \""_s + name + u"\""_s, { file }, error);
    }

    void exec(const QString &sql, QString *error) { step(sql, {}, error); }

    QStringList step(const QString &sql, const QVariantList &params, QString *error)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db)) + u" in: "_s + sql;
            return {};
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st) && i <= params.size(); ++i) {
            const QVariant &v = params[i - 1];
            if (v.isNull() || !v.isValid())
                sqlite3_bind_null(st, i);
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(st, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i, v.toDouble());
            else
                sqlite3_bind_int64(st, i, v.toLongLong());
        }
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << render(st, c);
            rows << row.join(u" | "_s);
        }
        if (rc != SQLITE_DONE)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rows;
    }

    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    Context m_context;
    QSet<QString> m_attached;
    int m_level = 0;
};

QString paramsOf(const QString &header, const QString &keyword)
{
    return header.mid(keyword.size()).trimmed();
}

void runRecord(Runner &runner, const Record &r, const QString &where)
{
    const bool isError = r.header.startsWith(u"statement error"_s);
    const bool isQuery = r.header.startsWith(u"query"_s);
    const bool isSql = r.header.startsWith(u"sql"_s);
    const QString keyword = isQuery ? u"query"_s : isSql ? u"sql"_s : u"statement ok"_s;
    if (!isError && !isQuery && !isSql && !r.header.startsWith(u"statement ok"_s)) {
        ADD_FAILURE() << where.toStdString() << ": unknown record " << r.header.toStdString();
        return;
    }
    const QVariantList params = isError ? QVariantList() : parseValues(paramsOf(r.header, keyword));
    QString error;
    Translation t;
    const QStringList rows = runner.run(r.sql, params, &error, &t, !isSql);
    const std::string context = where.toStdString() + "\n" + r.sql.toStdString();
    if (isError) {
        const QString expected = paramsOf(r.header, u"statement error"_s);
        EXPECT_TRUE(!error.isEmpty() && error.contains(expected))
            << context << "\nexpected an error containing: " << expected.toStdString()
            << "\ngot: " << (error.isEmpty() ? std::string("no error") : error.toStdString());
        return;
    }
    if (!error.isEmpty()) {
        ADD_FAILURE() << context << "\nfailed: " << error.toStdString()
                      << "\nSQLite: " << t.statements.join(u"; "_s).toStdString();
        return;
    }
    if (isQuery) {
        EXPECT_EQ(r.expected, rows) << context << "\nSQLite: " << t.statements.join(u"; "_s).toStdString();
    } else if (isSql) {
        EXPECT_EQ(r.expected, t.statements) << context;
    }
}

} // namespace

TEST(TsqlScripts, EveryScriptRunsAsWritten)
{
    const QDir folder(qntest::sourcePath(u"tests/platform/tsql/scripts"_s));
    const QStringList scripts = folder.entryList({ u"*.test"_s }, QDir::Files, QDir::Name);
    ASSERT_FALSE(scripts.isEmpty()) << folder.path().toStdString();
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123)));
    for (const QString &script : scripts) {
        const QList<Record> records = readScript(folder.filePath(script));
        EXPECT_FALSE(records.isEmpty()) << script.toStdString();
        Runner runner;
        for (const Record &r : records)
            runRecord(runner, r, script + u':' + QString::number(r.line));
    }
}
