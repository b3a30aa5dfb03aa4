// Statements: SELECT, INSERT without INTO, UPDATE, DELETE without FROM,
// TRUNCATE, the DDL of the creation scripts, USE, transactions and SET options.
#include "platform/db/Types.h"
#include "platform/db/tsql/Parser.h"

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

using Kind = Translation::Kind;

// Statements T-SQL has that the embedded database does not run.
const QSet<QString> &unsupportedStatements()
{
    static const QSet<QString> set {
        u"ALTER"_s,
        u"DECLARE"_s,
        u"EXEC"_s,
        u"EXECUTE"_s,
        u"IF"_s,
        u"WHILE"_s,
        u"PRINT"_s,
        u"RAISERROR"_s,
        u"SAVE"_s,
        u"GRANT"_s,
        u"REVOKE"_s,
        u"DENY"_s,
        u"MERGE"_s,
        u"RETURN"_s,
        u"GOTO"_s,
        u"WAITFOR"_s,
        u"DBCC"_s,
        u"BACKUP"_s,
        u"RESTORE"_s,
        u"OPEN"_s,
        u"CLOSE"_s,
        u"FETCH"_s,
        u"DEALLOCATE"_s,
        u"BULK"_s,
        u"KILL"_s,
        u"SHUTDOWN"_s,
        u"CHECKPOINT"_s,
        u"RECONFIGURE"_s,
        u"UPDATETEXT"_s,
        u"WRITETEXT"_s,
        u"READTEXT"_s,
        u"THROW"_s,
    };
    return set;
}

// SET options that change nothing the embedded database does.
const QSet<QString> &harmlessOptions()
{
    static const QSet<QString> set {
        u"NOCOUNT"_s,
        u"ANSI_NULLS"_s,
        u"QUOTED_IDENTIFIER"_s,
        u"ANSI_PADDING"_s,
        u"ANSI_WARNINGS"_s,
        u"ARITHABORT"_s,
        u"CONCAT_NULL_YIELDS_NULL"_s,
        u"XACT_ABORT"_s,
        u"NUMERIC_ROUNDABORT"_s,
        u"ANSI_NULL_DFLT_ON"_s,
        u"IMPLICIT_TRANSACTIONS"_s,
    };
    return set;
}

// Options whose other setting would change what the translation relies on.
bool needsSetting(const QString &option, bool on)
{
    if (option == u"ANSI_NULLS" || option == u"QUOTED_IDENTIFIER" || option == u"CONCAT_NULL_YIELDS_NULL")
        return !on;
    if (option == u"IMPLICIT_TRANSACTIONS")
        return on;
    return false;
}

// The SQLite column type for a T-SQL one. The name keeps the T-SQL type so the
// driver can describe the column; a suffix picks SQLite's storage where the
// T-SQL name alone would pick the wrong one (decimals must divide as decimals,
// dates stay texts, binaries stay blobs).
QString columnType(const SqlType &t)
{
    const QString &n = t.name;
    const auto sized = [&](const QString &name) {
        if (t.length < 0)
            return name;
        if (t.scale < 0)
            return QString(name % u'(' % QString::number(t.length) % u')');
        return QString(name % u'(' % QString::number(t.length) % u',' % QString::number(t.scale) % u')');
    };
    if (n == u"CHAR" || n == u"VARCHAR" || n == u"NCHAR" || n == u"NVARCHAR") {
        if (t.length == 0)
            return n.startsWith(u'N') ? u"NTEXT"_s : u"TEXT"_s;
        return n % u'(' % QString::number(t.length < 0 ? 1 : t.length) % u')';
    }
    if (n == u"TEXT" || n == u"NTEXT")
        return n;
    if (n == u"SYSNAME")
        return u"NVARCHAR(128)"_s;
    if (n == u"INT" || n == u"INTEGER" || n == u"SMALLINT" || n == u"TINYINT" || n == u"BIGINT" || n == u"BIT"
        || n == u"FLOAT" || n == u"REAL")
        return sized(n);
    if (n == u"DECIMAL" || n == u"DEC" || n == u"NUMERIC") {
        const int precision = t.length < 0 ? 18 : t.length;
        const int scale = t.scale < 0 ? 0 : t.scale;
        return (n == u"DEC" ? u"DECIMAL"_s : n) % u"_REAL("_s % QString::number(precision) % u','
            % QString::number(scale) % u')';
    }
    if (n == u"MONEY" || n == u"SMALLMONEY")
        return n % u"_REAL"_s;
    if (n == u"DATETIME" || n == u"SMALLDATETIME" || n == u"DATE" || n == u"TIME" || n == u"DATETIME2")
        return n % u"_TEXT"_s;
    if (n == u"BINARY" || n == u"VARBINARY") {
        if (t.length == 0)
            return n % u"_BLOB"_s;
        return n % u"_BLOB("_s % QString::number(t.length < 0 ? 1 : t.length) % u')';
    }
    if (n == u"IMAGE")
        return u"IMAGE_BLOB"_s;
    throw DbError(u"T-SQL not supported yet: column type "_s % n);
}

} // namespace

std::vector<Statement> Parser::statements()
{
    std::vector<Statement> out;
    while (peek().kind != Token::End) {
        if (acceptOp(";"))
            continue;
        out.push_back(statement());
    }
    return out;
}

Statement Parser::statement()
{
    const Token &t = peek();
    if (t.kind == Token::Op && t.text == u"(" && startsQuery())
        return selectStatement();
    if (t.kind != Token::Word)
        syntaxError();
    const QString word = t.text.toUpper();
    if (word == u"SELECT" || word == u"WITH")
        return selectStatement();
    if (word == u"INSERT")
        return insertStatement();
    if (word == u"UPDATE")
        return updateStatement();
    if (word == u"DELETE")
        return deleteStatement();
    if (word == u"TRUNCATE")
        return truncateStatement();
    if (word == u"CREATE")
        return createStatement();
    if (word == u"DROP")
        return dropStatement();
    if (word == u"USE")
        return useStatement();
    if (word == u"BEGIN")
        return transactionStatement(Kind::Begin);
    if (word == u"COMMIT")
        return transactionStatement(Kind::Commit);
    if (word == u"ROLLBACK")
        return transactionStatement(Kind::Rollback);
    if (word == u"SET")
        return setStatement();
    if (word == u"ALTER" && peek(1).kind == Token::Word)
        unsupported(u"ALTER "_s % peek(1).text.toUpper());
    if (unsupportedStatements().contains(word))
        unsupported(word);
    if (!isReserved(word))
        unsupported(t.text);
    syntaxError();
}

Statement Parser::selectStatement()
{
    const QString sql = queryExpression();
    return Statement { Kind::Select, { sql }, {} };
}

Statement Parser::insertStatement()
{
    expectWord("INSERT");
    if (isWord("TOP"))
        unsupported(u"INSERT TOP"_s);
    acceptWord("INTO");
    const TableName table = tableName();
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    QString out = u"INSERT INTO "_s % table.sql();
    if (acceptOp("(")) {
        QStringList columns { quoteName(multipartName().last()) };
        while (acceptOp(","))
            columns << quoteName(multipartName().last());
        expectOp(")");
        out += u" ("_s % columns.join(u", "_s) % u')';
    }
    if (isWord("OUTPUT"))
        unsupported(u"INSERT ... OUTPUT"_s);
    if (acceptWord("VALUES")) {
        QStringList rows;
        do {
            expectOp("(");
            QStringList values;
            do {
                if (isWord("DEFAULT"))
                    unsupported(u"DEFAULT in VALUES"_s);
                values << expression().sql;
            } while (acceptOp(","));
            expectOp(")");
            rows << u'(' % values.join(u", "_s) % u')';
        } while (acceptOp(","));
        out += u" VALUES "_s % rows.join(u", "_s);
    } else if (acceptWord("DEFAULT")) {
        expectWord("VALUES");
        out += u" DEFAULT VALUES"_s;
    } else if (startsQuery()) {
        out += u' ' % queryExpression();
    } else if (isWord("EXEC") || isWord("EXECUTE")) {
        unsupported(u"INSERT ... EXEC"_s);
    } else {
        syntaxError();
    }
    return Statement { Kind::Statement, { out }, {} };
}

Statement Parser::updateStatement()
{
    expectWord("UPDATE");
    if (isWord("TOP"))
        unsupported(u"UPDATE TOP"_s);
    const TableName table = tableName();
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    expectWord("SET");
    QStringList assignments;
    do {
        const QString column = quoteName(multipartName().last());
        expectOp("=");
        if (isWord("DEFAULT"))
            unsupported(u"SET column = DEFAULT"_s);
        assignments << column % u" = "_s % expression().sql;
    } while (acceptOp(","));
    QString out = u"UPDATE "_s % table.sql() % u" SET "_s % assignments.join(u", "_s);
    if (isWord("FROM"))
        unsupported(u"UPDATE ... FROM"_s);
    if (acceptWord("WHERE")) {
        if (isWord("CURRENT"))
            unsupported(u"WHERE CURRENT OF"_s);
        out += u" WHERE "_s % expression().sql;
    }
    if (isWord("OPTION"))
        unsupported(u"OPTION (query hints)"_s);
    return Statement { Kind::Statement, { out }, {} };
}

Statement Parser::deleteStatement()
{
    expectWord("DELETE");
    if (isWord("TOP"))
        unsupported(u"DELETE TOP"_s);
    acceptWord("FROM");
    const TableName table = tableName();
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    if (isWord("FROM"))
        unsupported(u"DELETE ... FROM"_s);
    QString out = u"DELETE FROM "_s % table.sql();
    if (acceptWord("WHERE")) {
        if (isWord("CURRENT"))
            unsupported(u"WHERE CURRENT OF"_s);
        out += u" WHERE "_s % expression().sql;
    }
    if (isWord("OPTION"))
        unsupported(u"OPTION (query hints)"_s);
    return Statement { Kind::Statement, { out }, {} };
}

Statement Parser::truncateStatement()
{
    expectWord("TRUNCATE");
    expectWord("TABLE");
    return Statement { Kind::Statement, { u"DELETE FROM "_s % tableName().sql() }, {} };
}

Statement Parser::createStatement()
{
    expectWord("CREATE");
    if (acceptWord("TABLE"))
        return createTable();
    const bool unique = acceptWord("UNIQUE");
    if (!acceptWord("CLUSTERED"))
        acceptWord("NONCLUSTERED");
    if (acceptWord("INDEX"))
        return createIndex(unique);
    unsupported(u"CREATE "_s % peek().text.toUpper());
}

QString Parser::columnDefault()
{
    // an additive expression: "DEFAULT 0 NOT NULL" must leave NOT NULL alone
    return u"DEFAULT ("_s % additive().sql % u')';
}

void Parser::skipIndexOptions()
{
    for (;;) {
        if (acceptWord("WITH")) {
            if (isOp("(")) {
                skipParenthesized();
            } else {
                expectWord("FILLFACTOR");
                expectOp("=");
                take();
            }
        } else if (acceptWord("ON") || acceptWord("TEXTIMAGE_ON")) {
            if (peek().kind != Token::Word && peek().kind != Token::Quoted)
                syntaxError();
            take();
            if (isOp("("))
                skipParenthesized();
        } else {
            return;
        }
    }
}

Statement Parser::createTable()
{
    struct ColumnDef {
        QString name;
        QString type;
        bool identity = false;
        QStringList constraints;
    };
    const TableName table = tableName();
    expectOp("(");
    QList<ColumnDef> columns;
    QStringList constraints;
    QStringList primaryKey;
    QString primaryKeyName;
    const auto keyColumns = [this] {
        if (!acceptWord("CLUSTERED"))
            acceptWord("NONCLUSTERED");
        expectOp("(");
        QStringList cols;
        do {
            cols << name();
            if (!acceptWord("ASC"))
                acceptWord("DESC");
        } while (acceptOp(","));
        expectOp(")");
        skipIndexOptions();
        return cols;
    };
    const auto namedPrefix = [](const QString &constraint) {
        return constraint.isEmpty() ? QString() : u"CONSTRAINT "_s % quoteName(constraint) % u' ';
    };
    do {
        if (isOp(")"))
            break; // a trailing comma
        QString constraintName;
        if (acceptWord("CONSTRAINT"))
            constraintName = name();
        if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            primaryKey = keyColumns();
            primaryKeyName = constraintName;
            continue;
        }
        if (acceptWord("UNIQUE")) {
            QStringList cols;
            for (const QString &c : keyColumns())
                cols << quoteName(c);
            constraints << namedPrefix(constraintName) % u"UNIQUE ("_s % cols.join(u", "_s) % u')';
            continue;
        }
        if (!constraintName.isEmpty() || isWord("FOREIGN") || isWord("CHECK"))
            unsupported(u"table constraint "_s % peek().text.toUpper());

        ColumnDef column;
        column.name = name();
        if (isWord("AS"))
            unsupported(u"computed column"_s);
        column.type = columnType(dataType());
        for (;;) {
            QString named;
            if (acceptWord("CONSTRAINT"))
                named = name();
            if (acceptWord("COLLATE")) {
                name(); // text columns all take the RTRIM collation
            } else if (acceptWord("IDENTITY")) {
                if (acceptOp("(")) {
                    const QString seed = take().text;
                    expectOp(",");
                    const QString step = take().text;
                    expectOp(")");
                    if (seed != u"1" || step != u"1")
                        unsupported(u"IDENTITY with a seed or increment other than 1"_s);
                }
                column.identity = true;
            } else if (acceptWord("NULL")) {
            } else if (acceptWord("NOT")) {
                expectWord("NULL");
                column.constraints << u"NOT NULL"_s;
            } else if (acceptWord("DEFAULT")) {
                column.constraints << namedPrefix(named) % columnDefault();
            } else if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                skipIndexOptions();
                primaryKey = { column.name };
                primaryKeyName = named;
            } else if (acceptWord("UNIQUE")) {
                if (!acceptWord("CLUSTERED"))
                    acceptWord("NONCLUSTERED");
                column.constraints << namedPrefix(named) % u"UNIQUE"_s;
            } else if (!named.isEmpty() || isWord("ROWGUIDCOL") || isWord("CHECK") || isWord("REFERENCES")
                || isWord("FOREIGN") || isWord("SPARSE") || isWord("FILESTREAM")) {
                unsupported(u"column constraint "_s % peek().text.toUpper());
            } else {
                break;
            }
        }
        columns << column;
    } while (acceptOp(","));
    expectOp(")");
    skipIndexOptions();

    QStringList defs;
    bool keyPlaced = false;
    for (const ColumnDef &c : std::as_const(columns)) {
        QString def = quoteName(c.name) % u' ';
        if (c.identity) {
            // SQLite numbers rows by itself only for an INTEGER PRIMARY KEY
            if (!primaryKey.isEmpty()
                && (primaryKey.size() != 1 || primaryKey.first().compare(c.name, Qt::CaseInsensitive) != 0))
                unsupported(u"IDENTITY column outside the primary key"_s);
            if (keyPlaced)
                unsupported(u"two IDENTITY columns"_s);
            def += u"INTEGER "_s % namedPrefix(primaryKeyName) % u"PRIMARY KEY AUTOINCREMENT"_s;
            keyPlaced = true;
        } else {
            def += c.type;
        }
        // every column: comparisons all use RTRIM, and an index serves a
        // comparison only under its own collation (numbers ignore it)
        if (!c.identity)
            def += u" COLLATE RTRIM"_s;
        for (const QString &p : c.constraints)
            def += u' ' % p;
        defs << def;
    }
    if (!keyPlaced && !primaryKey.isEmpty()) {
        QStringList cols;
        for (const QString &c : std::as_const(primaryKey))
            cols << quoteName(c);
        defs << namedPrefix(primaryKeyName) % u"PRIMARY KEY ("_s % cols.join(u", "_s) % u')';
    }
    defs << constraints;
    const QString sql = u"CREATE TABLE "_s % table.sql() % u" ("_s % defs.join(u", "_s) % u')';
    return Statement { Kind::Statement, { sql }, {} };
}

Statement Parser::createIndex(bool unique)
{
    const QString index = name();
    expectWord("ON");
    const TableName table = tableName();
    expectOp("(");
    QStringList cols;
    do {
        QString c = quoteName(name());
        if (acceptWord("DESC"))
            c += u" DESC"_s;
        else
            acceptWord("ASC");
        cols << c;
    } while (acceptOp(","));
    expectOp(")");
    if (acceptWord("INCLUDE"))
        skipParenthesized(); // covering columns only speed SQL Server up
    if (isWord("WHERE"))
        unsupported(u"filtered index"_s);
    skipIndexOptions();
    const TableName named { table.schema, index };
    const QString sql = u"CREATE "_s % (unique ? u"UNIQUE "_s : QString()) % u"INDEX "_s % named.sql()
        % u" ON "_s % quoteName(table.table) % u" ("_s % cols.join(u", "_s) % u')';
    return Statement { Kind::Statement, { sql }, {} };
}

Statement Parser::dropStatement()
{
    expectWord("DROP");
    const bool table = acceptWord("TABLE");
    if (!table && !acceptWord("INDEX"))
        unsupported(u"DROP "_s % peek().text.toUpper());
    QString ifExists;
    if (isWord("IF") && isWord("EXISTS", 1)) {
        take();
        take();
        ifExists = u"IF EXISTS "_s;
    }
    Statement s { Kind::Statement, {}, {} };
    do {
        if (table) {
            s.sql << u"DROP TABLE "_s % ifExists % tableName().sql();
            continue;
        }
        QStringList parts = multipartName();
        TableName on;
        if (acceptWord("ON")) {
            on = tableName();
        } else {
            if (parts.size() < 2)
                syntaxError();
            on = resolve(parts.mid(0, parts.size() - 1));
        }
        const TableName index { on.schema, parts.last() };
        s.sql << u"DROP INDEX "_s % ifExists % index.sql();
    } while (acceptOp(","));
    return s;
}

Statement Parser::useStatement()
{
    expectWord("USE");
    if (peek().kind != Token::Word && peek().kind != Token::Quoted)
        syntaxError();
    const QString database = take().text;
    useDatabase(database);
    return Statement { Kind::Use, {}, database };
}

Statement Parser::transactionStatement(Kind kind)
{
    take();
    const bool named = acceptWord("TRAN") || acceptWord("TRANSACTION");
    if (kind == Kind::Begin && !named) {
        if (isWord("DISTRIBUTED"))
            unsupported(u"BEGIN DISTRIBUTED TRANSACTION"_s);
        unsupported(u"BEGIN ... END block"_s);
    }
    if (!named)
        acceptWord("WORK");
    if (isName())
        name();
    if (kind == Kind::Begin && isWord("WITH"))
        unsupported(u"BEGIN TRANSACTION ... WITH MARK"_s);
    return Statement { kind, {}, {} };
}

Statement Parser::setStatement()
{
    expectWord("SET");
    if (peek().kind != Token::Word)
        syntaxError();
    const QString option = peek().text.toUpper();
    if (option.startsWith(u'@'))
        unsupported(u"variable "_s % peek().text);
    if (acceptWord("TRANSACTION")) {
        expectWord("ISOLATION");
        expectWord("LEVEL");
        if (acceptWord("READ")) {
            if (!acceptWord("UNCOMMITTED"))
                expectWord("COMMITTED");
        } else if (acceptWord("REPEATABLE")) {
            expectWord("READ");
        } else if (!acceptWord("SERIALIZABLE")) {
            expectWord("SNAPSHOT");
        }
        return Statement {};
    }
    if (acceptWord("LOCK_TIMEOUT") || acceptWord("DEADLOCK_PRIORITY")) {
        acceptOp("-");
        take();
        return Statement {};
    }
    QStringList options;
    do {
        if (peek().kind != Token::Word || !harmlessOptions().contains(peek().text.toUpper()))
            unsupported(u"SET "_s % peek().text.toUpper());
        options << take().text.toUpper();
    } while (acceptOp(","));
    const bool on = acceptWord("ON");
    if (!on)
        expectWord("OFF");
    for (const QString &o : std::as_const(options)) {
        if (needsSetting(o, on))
            unsupported(u"SET "_s % o % (on ? u" ON"_s : u" OFF"_s));
    }
    return Statement {};
}

} // namespace plat::db::tsql
