// The catalog views the system reads (INFORMATION_SCHEMA.TABLES, COLUMNS,
// KEY_COLUMN_USAGE, TABLE_CONSTRAINTS and sysobjects) as SELECTs over the
// sqlite_schema of one attached database and its table-valued pragmas, and
// the SQLite functions they call. Scalar functions live in the database as
// views named "fn:<name>" (Routines.cpp); sysobjects lists them as "FN".
#include "platform/db/tsql/FunctionValues.h"
#include "platform/db/tsql/Parser.h"

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Tables and views of the database other than SQLite's own and the functions.
QString userObjects(const QString &alias)
{
    return u"substr("_s % alias % u"name, 1, 7) <> 'sqlite_' AND substr("_s % alias
        % u"name, 1, 3) <> 'fn:'"_s;
}

QString tablesView(const QString &db, const QString &literal)
{
    return u"SELECT "_s % literal
        % u" AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, name AS TABLE_NAME, "
          u"CASE type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE FROM "_s
        % db % u".sqlite_schema WHERE type IN ('table', 'view') AND "_s % userObjects(QString());
}

QString columnsView(const QString &db, const QString &literal)
{
    return u"SELECT "_s % literal
        % u" AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, s.name AS TABLE_NAME, "
          u"c.name AS COLUMN_NAME, c.cid + 1 AS ORDINAL_POSITION, c.dflt_value AS COLUMN_DEFAULT, "
          u"CASE WHEN c.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
          u"qn_column_type(c.type, 0) AS DATA_TYPE, qn_column_type(c.type, 1) AS CHARACTER_MAXIMUM_LENGTH, "
          u"qn_column_type(c.type, 2) AS NUMERIC_PRECISION, qn_column_type(c.type, 3) AS NUMERIC_SCALE FROM "_s
        % db % u".sqlite_schema AS s JOIN pragma_table_info(s.name, "_s % literal
        % u") AS c WHERE s.type IN ('table', 'view') AND "_s % userObjects(u"s."_s);
}

// The n-th UNIQUE constraint of a table: its automatic index's rank.
QString uniqueRank(const QString &literal)
{
    return u"(SELECT COUNT(*) FROM pragma_index_list(s.name, "_s % literal
        % u") AS x WHERE x.origin = 'u' AND x.name <= il.name)"_s;
}

QString keyColumnsView(const QString &db, const QString &literal)
{
    const QString head = u"SELECT "_s % literal % u" AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, "_s;
    const QString table = literal % u" AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, s.name AS TABLE_NAME, "_s;
    return head % u"qn_constraint_name(s.sql, s.name, 'PRIMARY KEY', 1) AS CONSTRAINT_NAME, "_s % table
        % u"c.name AS COLUMN_NAME, c.pk AS ORDINAL_POSITION FROM "_s % db
        % u".sqlite_schema AS s JOIN pragma_table_info(s.name, "_s % literal
        % u") AS c WHERE s.type = 'table' AND c.pk > 0 AND "_s % userObjects(u"s."_s) % u" UNION ALL "_s
        % head % u"qn_constraint_name(s.sql, s.name, 'UNIQUE', "_s % uniqueRank(literal)
        % u") AS CONSTRAINT_NAME, "_s % table
        % u"i.name AS COLUMN_NAME, i.seqno + 1 AS ORDINAL_POSITION FROM "_s % db
        % u".sqlite_schema AS s JOIN pragma_index_list(s.name, "_s % literal
        % u") AS il JOIN pragma_index_info(il.name, "_s % literal
        % u") AS i WHERE s.type = 'table' AND il.origin = 'u' AND "_s % userObjects(u"s."_s);
}

QString constraintsView(const QString &db, const QString &literal)
{
    const QString head = u"SELECT "_s % literal % u" AS CONSTRAINT_CATALOG, 'dbo' AS CONSTRAINT_SCHEMA, "_s;
    const QString table = literal % u" AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, s.name AS TABLE_NAME, "_s;
    const QString tail = u" AS CONSTRAINT_TYPE, 'NO' AS IS_DEFERRABLE, 'NO' AS INITIALLY_DEFERRED FROM "_s
        % db % u".sqlite_schema AS s "_s;
    return head % u"qn_constraint_name(s.sql, s.name, 'PRIMARY KEY', 1) AS CONSTRAINT_NAME, "_s % table
        % u"'PRIMARY KEY'"_s % tail % u"WHERE s.type = 'table' AND "_s % userObjects(u"s."_s)
        % u" AND EXISTS (SELECT 1 FROM pragma_table_info(s.name, "_s % literal
        % u") AS c WHERE c.pk > 0)"
          u" UNION ALL "_s
        % head % u"qn_constraint_name(s.sql, s.name, 'UNIQUE', "_s % uniqueRank(literal)
        % u") AS CONSTRAINT_NAME, "_s % table % u"'UNIQUE'"_s % tail % u"JOIN pragma_index_list(s.name, "_s
        % literal % u") AS il WHERE s.type = 'table' AND il.origin = 'u' AND "_s % userObjects(u"s."_s);
}

QString sysobjectsView(const QString &db)
{
    const QString columns
        = u" AS id, 1 AS uid, 0 AS parent_obj, NULL AS crdate FROM "_s % db % u".sqlite_schema WHERE "_s;
    return u"SELECT name AS name, 'U ' AS xtype, 'U ' AS type, rowid"_s % columns % u"type = 'table' AND "_s
        % userObjects(QString()) % u" UNION ALL SELECT name, 'V ', 'V ', rowid"_s % columns
        % u"type = 'view' AND "_s % userObjects(QString())
        % u" UNION ALL SELECT substr(name, 4), 'FN', 'FN', rowid"_s % columns
        % u"type = 'view' AND substr(name, 1, 3) = 'fn:'"_s;
}

struct DeclaredType {
    QString name; // lower case, as T-SQL names it
    int first = -1;
    int second = -1;
};

DeclaredType declaredType(const QString &declared)
{
    DeclaredType t;
    QString name = declared.trimmed().toUpper();
    const qsizetype open = name.indexOf(u'(');
    if (open >= 0) {
        const QStringList numbers = name.mid(open + 1).remove(u')').split(u',');
        t.first = numbers.value(0).trimmed().toInt();
        if (numbers.size() > 1)
            t.second = numbers.value(1).trimmed().toInt();
        name = name.left(open).trimmed();
    }
    for (const QString &suffix : { u"_REAL"_s, u"_TEXT"_s, u"_BLOB"_s }) {
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    t.name = name == u"INTEGER" ? u"int"_s : name.toLower();
    return t;
}

// qn_column_type(declared, part): 0 the type's name, 1 the character length,
// 2 the numeric precision, 3 the scale.
void columnType(sqlite3_context *c, int, sqlite3_value **v)
{
    const DeclaredType t = declaredType(fn::textOf(v[0]));
    const int part = sqlite3_value_int(v[1]);
    const QString &n = t.name;
    if (part == 0)
        return fn::setText(c, n);
    const bool text = n == u"char" || n == u"varchar" || n == u"nchar" || n == u"nvarchar" || n == u"binary"
        || n == u"varbinary";
    if (part == 1) {
        if (text)
            return sqlite3_result_int(c, t.first < 0 ? 1 : t.first);
        if (n == u"text" || n == u"image")
            return sqlite3_result_int(c, 2147483647);
        if (n == u"ntext")
            return sqlite3_result_int(c, 1073741823);
        return sqlite3_result_null(c);
    }
    static const QHash<QString, int> precisions { { u"tinyint"_s, 3 }, { u"smallint"_s, 5 }, { u"int"_s, 10 },
        { u"bigint"_s, 19 }, { u"float"_s, 53 }, { u"real"_s, 24 }, { u"money"_s, 19 },
        { u"smallmoney"_s, 10 } };
    const bool decimal = n == u"decimal" || n == u"numeric";
    if (part == 2) {
        if (decimal)
            return sqlite3_result_int(c, t.first < 0 ? 18 : t.first);
        const auto it = precisions.constFind(n);
        return it == precisions.constEnd() ? sqlite3_result_null(c) : sqlite3_result_int(c, *it);
    }
    if (decimal)
        return sqlite3_result_int(c, t.second < 0 ? 0 : t.second);
    if (n == u"money" || n == u"smallmoney")
        return sqlite3_result_int(c, 4);
    if (n == u"tinyint" || n == u"smallint" || n == u"int" || n == u"bigint")
        return sqlite3_result_int(c, 0);
    sqlite3_result_null(c);
}

// qn_constraint_name(ddl, table, kind, n): the name the n-th constraint of the
// kind ("PRIMARY KEY", "UNIQUE") has in the CREATE TABLE text, else PK_<table>
// or UQ_<table>_<n>.
void constraintName(sqlite3_context *c, int, sqlite3_value **v)
{
    const QString ddl = fn::textOf(v[0]);
    const QString table = fn::textOf(v[1]);
    const QString kind = fn::textOf(v[2]);
    const qint64 wanted = sqlite3_value_int64(v[3]);
    // words of the text outside string literals; quoted names lose their quotes
    QStringList words;
    QString word;
    QChar quote;
    for (QChar ch : ddl) {
        if (!quote.isNull()) {
            if (ch == quote || (quote == u'[' && ch == u']'))
                quote = QChar();
            else
                word += ch;
        } else if (ch == u'"' || ch == u'[' || ch == u'\'' || ch == u'`') {
            quote = ch;
        } else if (ch.isLetterOrNumber() || ch == u'_' || ch == u'$' || ch == u'#' || ch == u'@') {
            word += ch;
        } else {
            if (!word.isEmpty())
                words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    const bool key = kind == u"PRIMARY KEY";
    qint64 seen = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool match = key ? words[i].compare(u"PRIMARY"_s, Qt::CaseInsensitive) == 0
                && i + 1 < words.size() && words[i + 1].compare(u"KEY"_s, Qt::CaseInsensitive) == 0
                               : words[i].compare(u"UNIQUE"_s, Qt::CaseInsensitive) == 0;
        if (!match || ++seen != wanted)
            continue;
        if (i >= 2 && words[i - 2].compare(u"CONSTRAINT"_s, Qt::CaseInsensitive) == 0)
            return fn::setText(c, words[i - 1]);
        break;
    }
    fn::setText(
        c, key ? QString(u"PK_"_s % table) : QString(u"UQ_"_s % table % u'_' % QString::number(wanted)));
}

// Names compare as the catalog's collation does: without regard to (ASCII)
// case and to trailing blanks.
int compareNoCase(void *, int n1, const void *p1, int n2, const void *p2)
{
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && b[n2 - 1] == ' ')
        --n2;
    const int n = qMin(n1, n2);
    for (int i = 0; i < n; ++i) {
        const int x = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        const int y = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (x != y)
            return x - y;
    }
    return n1 - n2;
}

} // namespace

QString catalogView(const QString &view, const QString &database)
{
    const QString db = quoteName(database);
    const QString literal = quoteString(database);
    if (view == u"TABLES")
        return tablesView(db, literal);
    if (view == u"COLUMNS")
        return columnsView(db, literal);
    if (view == u"KEY_COLUMN_USAGE")
        return keyColumnsView(db, literal);
    if (view == u"TABLE_CONSTRAINTS")
        return constraintsView(db, literal);
    if (view == u"SYSOBJECTS")
        return sysobjectsView(db);
    return QString();
}

QString functionObjectName(const QString &function)
{
    return u"fn:"_s % function;
}

QList<DeclaredColumn> declaredColumns(sqlite3 *db, const QString &database, const QString &table)
{
    // the PRAGMA that pragma_table_info(table, database) runs, without the table-valued layer
    const QByteArray tableName = table.toUtf8();
    const QByteArray databaseName = database.toUtf8();
    char *sql = database.isEmpty()
        ? sqlite3_mprintf("PRAGMA table_info=%Q", tableName.constData())
        : sqlite3_mprintf("PRAGMA %Q.table_info=%Q", databaseName.constData(), tableName.constData());
    sqlite3_stmt *stmt = nullptr;
    QList<DeclaredColumn> columns;
    if (sql && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns << DeclaredColumn {
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)),
                    sqlite3_column_bytes(stmt, 1)),
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)),
                    sqlite3_column_bytes(stmt, 2)),
                sqlite3_column_int(stmt, 3) != 0,
            };
    }
    sqlite3_finalize(stmt);
    sqlite3_free(sql);
    return columns;
}

namespace fn {

void registerCatalogFunctions(sqlite3 *db)
{
    add(db, "qn_column_type", 2, &columnType);
    add(db, "qn_constraint_name", 4, &constraintName);
    sqlite3_create_collation_v2(db, "qn_nocase", SQLITE_UTF8, nullptr, &compareNoCase, nullptr);
}

} // namespace fn

} // namespace plat::db::tsql
