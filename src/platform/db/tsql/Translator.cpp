/*
 * Turns T-SQL text into SQLite statements, lists the tables and indexes a script creates, and
 * reads declared column types back into field descriptions. Both text entry points take the same
 * path: lex the text, hand the tokens to a Parser, run statements(), and only then ask the parser
 * for what it gathered along the way. Results pass through ownText before they are returned.
 * Declared types take a separate path through a cache kept per thread.
 */
#include "platform/db/tsql/Translator.h"
#include "platform/db/tsql/Lexer.h"
#include "platform/db/tsql/Parser.h"

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

using Kind = Translation::Kind;

// Kinds that translate() accepts only as the sole effective statement of a batch and reports under
// their own kind.
bool isControl(Kind kind)
{
    return kind == Kind::Use || kind == Kind::Begin || kind == Kind::Commit || kind == Kind::Rollback
        || kind == Kind::CreateDatabase || kind == Kind::Backup;
}

// Expects a kind that isControl accepts. Rollback falls to the default, so a new control kind
// without its own case would be reported as ROLLBACK.
QString controlName(Kind kind)
{
    switch (kind) {
    case Kind::Use:
        return u"USE"_s;
    case Kind::Begin:
        return u"BEGIN TRANSACTION"_s;
    case Kind::Commit:
        return u"COMMIT"_s;
    case Kind::CreateDatabase:
        return u"CREATE DATABASE"_s;
    case Kind::Backup:
        return u"BACKUP DATABASE"_s;
    default:
        return u"ROLLBACK"_s;
    }
}

} // namespace

Translation translate(const QString &tsql, const Context &context)
{
    const std::vector<Token> tokens = lex(tsql);
    Parser parser(tokens, context, tsql);
    const std::vector<Statement> statements = parser.statements();

    Translation out;
    out.kind = Kind::Nothing;
    // Counts over all tokens, so a parameter in a statement that is dropped below still counts.
    for (const Token &t : tokens)
        out.parameterCount += t.kind == Token::Param ? 1 : 0;
    // Statements without effect are left out first, so "SET NOCOUNT ON; BEGIN TRAN" still counts
    // as a lone BEGIN TRAN. The pointers stay valid because the vector they point into is const
    // and lives to the end of the function.
    std::vector<const Statement *> effective;
    for (const Statement &s : statements) {
        if (s.kind != Kind::Nothing)
            effective.push_back(&s);
    }
    for (const Statement *s : effective) {
        if (isControl(s->kind) && effective.size() > 1)
            throw DbError(u"T-SQL not supported yet: "_s % controlName(s->kind)
                % u" together with other statements in one batch"_s);
        out.statements << s->sql;
    }
    if (!effective.empty()) {
        // The last effective statement decides the kind: INSERT then SELECT gives Select, SELECT
        // then INSERT gives Statement. With no effective statement the kind stays Nothing.
        const Statement &last = *effective.back();
        out.kind = last.kind == Kind::Select || isControl(last.kind) ? last.kind : Kind::Statement;
        out.database = last.database;
        out.databaseParameter = last.databaseParameter;
        out.file = last.file;
        out.fileParameter = last.fileParameter;
    }
    out.databases = parser.databases();
    // the texts outlive the input
    for (QString &text : out.statements)
        ownText(text);
    for (QString &text : out.databases)
        ownText(text);
    ownText(out.database);
    ownText(out.file);
    out.readsSchema = parser.readsSchema();
    out.missingTable = parser.missingTable();
    out.changesSchema = parser.changesSchema();
    return out;
}

ScriptObjects scriptObjects(const QString &tsql)
{
    const std::vector<Token> tokens = lex(tsql);
    Parser parser(tokens, Context {}, tsql);
    // The returned statements are not needed; the call is made for the parse that scriptObjects()
    // reports on.
    parser.statements();
    ScriptObjects objects = parser.scriptObjects();
    // the texts outlive the input
    for (ScriptTable &table : objects.tables) {
        ownText(table.name);
        ownText(table.statement);
        for (ScriptColumn &column : table.columns) {
            ownText(column.name);
            ownText(column.definition);
        }
    }
    for (ScriptIndex &index : objects.indexes) {
        ownText(index.name);
        ownText(index.table);
        ownText(index.statement);
    }
    return objects;
}

namespace {

void readDeclaredType(const QString &declaredType, Column &column);

} // namespace

void describeDeclaredType(const QString &declaredType, Column &column)
{
    // A schema declares a few dozen types over thousands of columns: each text is read once.
    struct Described {
        FieldType type;
        int size, precision, scale;
    };
    thread_local QHash<QString, Described> known;
    // The key is the text exactly as passed, so "int" and "INT" take separate entries with equal
    // results.
    const auto found = known.constFind(declaredType);
    if (found != known.cend()) {
        column.type = found->type;
        column.size = found->size;
        column.precision = found->precision;
        column.scale = found->scale;
        return;
    }
    readDeclaredType(declaredType, column);
    // Bounds the cache by dropping it whole at 1024 entries; the column is already filled, so only
    // later lookups pay for it.
    if (known.size() >= 1024)
        known.clear();
    QString key = declaredType;
    ownText(key); // a type the text being translated declares
    known.insert(key, Described { column.type, column.size, column.precision, column.scale });
}

namespace {

void readDeclaredType(const QString &declaredType, Column &column)
{
    QString name = declaredType.trimmed().toUpper();
    int first = -1;
    int second = -1;
    const qsizetype open = name.indexOf(u'(');
    if (open >= 0) {
        // "NUMERIC_REAL(16,3)" leaves "16,3" here, so first is 16 and second is 3. A length that
        // is no number, as in VARCHAR(MAX), reads as 0, while -1 means no parentheses at all.
        const QStringList numbers = name.mid(open + 1).chopped(name.endsWith(u')') ? 1 : 0).split(u',');
        first = numbers.value(0).trimmed().toInt();
        if (numbers.size() > 1)
            second = numbers.value(1).trimmed().toInt();
        name = name.left(open).trimmed();
    }
    // Works only after the parentheses are cut off, since the suffix stands before them:
    // NUMERIC_REAL becomes NUMERIC. A plain REAL has no underscore and stays whole.
    for (const QString &suffix : { u"_REAL"_s, u"_TEXT"_s, u"_BLOB"_s }) {
        if (name.endsWith(suffix))
            name.chop(suffix.size());
    }
    // Clears what the caller's column held, as most branches below set only the type.
    column.size = 0;
    column.precision = 0;
    column.scale = 0;
    if (name == u"CHAR" || name == u"NCHAR") {
        column.type = FieldType::FixedChar;
        column.size = first;
    } else if (name == u"VARCHAR") {
        column.type = FieldType::String;
        column.size = first;
    } else if (name == u"NVARCHAR") {
        column.type = FieldType::WideString;
        column.size = first;
    } else if (name == u"TEXT") {
        column.type = FieldType::Memo;
    } else if (name == u"NTEXT") {
        column.type = FieldType::WideMemo;
    } else if (name == u"INT" || name == u"INTEGER") {
        column.type = FieldType::Integer;
    } else if (name == u"SMALLINT" || name == u"TINYINT") {
        column.type = FieldType::SmallInt;
    } else if (name == u"BIGINT") {
        column.type = FieldType::LargeInt;
    } else if (name == u"BIT") {
        column.type = FieldType::Boolean;
    } else if (name == u"FLOAT" || name == u"REAL") {
        column.type = FieldType::Float;
    } else if (name == u"DECIMAL" || name == u"NUMERIC") {
        column.type = FieldType::BCD;
        // DECIMAL alone gives 18 and 0, DECIMAL(10) gives 10 and 0.
        column.precision = first < 0 ? 18 : first;
        column.scale = second < 0 ? 0 : second;
    } else if (name == u"MONEY" || name == u"SMALLMONEY") {
        column.type = FieldType::Currency;
        column.precision = name == u"MONEY" ? 19 : 10;
        column.scale = 4;
    } else if (name == u"DATETIME" || name == u"SMALLDATETIME" || name == u"DATETIME2") {
        column.type = FieldType::DateTime;
    } else if (name == u"DATE") {
        column.type = FieldType::Date;
    } else if (name == u"TIME") {
        column.type = FieldType::Time;
    } else if (name == u"BINARY" || name == u"VARBINARY") {
        // VARBINARY(16) becomes Bytes of size 16; without a positive length, as in VARBINARY(MAX),
        // it is a Blob of size 0.
        column.type = first > 0 ? FieldType::Bytes : FieldType::Blob;
        column.size = qMax(first, 0);
    } else if (name == u"IMAGE") {
        column.type = FieldType::Blob;
    } else {
        column.type = FieldType::Unknown;
    }
    // A character type declared without a length still carries -1 here and ends with size 0.
    column.size = qMax(column.size, 0);
}

} // namespace

} // namespace plat::db::tsql
