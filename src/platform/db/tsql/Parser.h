// A light T-SQL parser that writes the SQLite text as it reads: statements,
// queries (select lists, FROM/JOIN trees, subqueries) and expressions with
// T-SQL's operator precedence. Split over Expressions.cpp, Queries.cpp and
// Statements.cpp.
#pragma once
#include "platform/db/tsql/Lexer.h"
#include "platform/db/tsql/Translator.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace plat::db::tsql {

// A translated expression.
struct Expr {
    QString sql;
    bool primary = true; // takes a postfix operator (COLLATE) without parentheses
    bool numberLiteral = false; // a number, possibly signed
    bool real = false; // known to be a float (converts to text as SQL Server writes floats)
};

// A data type as written in CAST, CONVERT and column definitions.
struct SqlType {
    QString name; // upper case
    int length = -1; // -1: not given, 0: MAX
    int scale = -1; // -1: not given
};

// A table name resolved to a SQLite schema and table.
struct TableName {
    QString schema; // attached database, "temp", or empty
    QString table;
    QString sql() const;
};

// One T-SQL statement, translated.
struct Statement {
    Translation::Kind kind = Translation::Kind::Nothing;
    QStringList sql {};
    QString database {}; // for Use, CreateDatabase and Backup
    int databaseParameter = 0; // Backup: the database name is this parameter
    QString file {}; // Backup: the file
    int fileParameter = 0; // Backup: the file is this parameter
};

// A table of a FROM clause as written: its name and its alias.
struct Source {
    TableName table;
    QString alias;
};

// A scalar function compiled from its CREATE FUNCTION text: one SQLite
// expression of the parameters ?1..?n.
struct CompiledFunction {
    QString name;
    QStringList parameters;
    QString expression;
};

class Parser {
public:
    // A function body: variables hold the SQL of their current value.
    struct Variable {
        QString sql;
        SqlType type;
    };
    using Variables = QHash<QString, Variable>;
    struct BodyStatement {
        enum Kind { Declare, Set, If, Return, Block } kind = Return;
        QString variable; // Declare, Set
        SqlType type; // Declare
        size_t expression = 0; // token of the value or condition; 0: none
        std::vector<BodyStatement> body; // If: then; Block: the statements
        std::vector<BodyStatement> otherwise; // If: else
    };
    using Body = std::vector<BodyStatement>;
    Parser(const std::vector<Token> &tokens, const Context &context, const QString &text = QString());
    // Reads every statement up to the end of the text.
    std::vector<Statement> statements();
    const QStringList &databases() const { return m_databases; }
    bool readsSchema() const { return m_readsSchema; }
    bool missingTable() const { return m_missingTable; }
    bool changesSchema() const { return m_changesSchema; }
    // Reads one CREATE FUNCTION text (Routines.cpp).
    CompiledFunction compileFunction();
    // The tables and indexes the statements read so far create.
    const ScriptObjects &scriptObjects() const { return m_objects; }

private:
    // Tokens
    Q_ALWAYS_INLINE const Token &peek(int ahead = 0) const
    {
        const size_t i = m_i + size_t(ahead);
        return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
    }
    Q_ALWAYS_INLINE const Token &take()
    {
        const Token &t = peek();
        if (m_i + 1 < m_tokens.size())
            ++m_i;
        return t;
    }
    Q_ALWAYS_INLINE bool isWord(const char *word, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Word && t.text.size() == qsizetype(std::char_traits<char>::length(word))
            && sameWord(t.text, word);
    }
    Q_ALWAYS_INLINE bool acceptWord(const char *word)
    {
        if (!isWord(word))
            return false;
        take();
        return true;
    }
    void expectWord(const char *word);
    Q_ALWAYS_INLINE bool isOp(const char *op, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Op && t.op == opCode(op);
    }
    Q_ALWAYS_INLINE bool acceptOp(const char *op)
    {
        if (!isOp(op))
            return false;
        take();
        return true;
    }
    void expectOp(const char *op);
    Q_ALWAYS_INLINE bool isName(int ahead = 0) const // a name usable without AS: unreserved word or quoted
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Quoted || (t.kind == Token::Word && !t.reserved);
    }
    QString name(); // a name or syntax error
    QStringList multipartName(); // a.b, a..b, [a].b.c; empty parts kept
    QString lastNamePart(); // the last part of a multipart name
    void skipParenthesized(); // ( ... ) with nested parentheses
    bool startsQuery(int ahead = 0) const; // SELECT or WITH (or a parenthesized query)
    [[noreturn]] void syntaxError() const;
    [[noreturn]] void unsupported(const QString &construct) const;

    // Statements (Statements.cpp)
    Statement statement();
    Statement selectStatement();
    Statement insertStatement();
    Statement updateStatement();
    Statement deleteStatement();
    Statement truncateStatement();
    Statement createStatement();
    Statement createTable();
    Statement createIndex(bool unique);
    Statement alterStatement();
    // A column definition of CREATE TABLE or ALTER TABLE ... ADD.
    struct ColumnDef {
        QString name;
        QString type; // as SQLite declares it
        bool identity = false;
        bool primaryKey = false; // PRIMARY KEY on the column itself
        bool unique = false;
        QString primaryKeyName;
        QStringList constraints; // SQLite's text
        ScriptColumn written; // the T-SQL as written
    };
    ColumnDef columnDefinition();
    QString columnSql(const ColumnDef &column) const;
    Statement dropStatement();
    Statement dropFunction();
    Statement execStatement();
    Statement serviceState();
    Statement backupStatement();
    Statement createDatabase();
    Statement createFunction();
    QString deleteFrom(const QStringList &target);
    // "FROM <sources> [WHERE ...]" of UPDATE/DELETE ... FROM: the sources read, the texts out.
    void fromAndWhere(std::vector<Source> &sources, QString &from, QString &where);
    QString updateFrom(const QStringList &target, const QStringList &columns, const QStringList &values);
    // Columns that INSERT and UPDATE write: decimal ones store their values
    // through qn_num, char/varchar/nchar/nvarchar ones through qn_str.
    struct WrittenColumn {
        QString name;
        int precision = 0;
        int scale = -1; // -1: no decimal column
        int length = 0; // a text column's declared length; 0: none
        bool stored() const { return scale >= 0 || length > 0; }
    };
    using WrittenColumns = QList<WrittenColumn>;
    struct ColumnIndex; // names to positions, without regard to case (Statements.cpp)
    // The columns of a table, found by name without regard to case.
    struct TableColumns {
        WrittenColumns columns;
        std::shared_ptr<const ColumnIndex> index; // null: names are compared one by one
        const WrittenColumn *find(const QString &name) const; // the first of that name; null: none
    };
    TableColumns writtenColumns(const TableName &table); // empty: not known
    void rememberColumns(const TableName &table, const QList<DeclaredColumn> &columns);
    static TableColumns describeColumns(const QList<DeclaredColumn> &columns);
    QString assignments(const TableName &table, const QStringList &columns, const QStringList &values);
    const Source *findTarget(const QStringList &target, const std::vector<Source> &sources) const;
    Statement useStatement();
    Statement transactionStatement(Translation::Kind kind);
    Statement setStatement();
    QString columnDefault();
    void skipIndexOptions();

    // Queries (Queries.cpp)
    QString queryExpression();
    struct Term {
        QString sql;
        QString limit;
        bool parenthesized = false;
    };
    Term queryTerm();
    Term selectCore();
    QString topClause();
    QString selectItem();
    QString columnAlias();
    QString fromClause();
    QString tableSource();
    QString primarySource();
    QString catalogSource(const QStringList &parts);
    QString joinTail();
    QString tableAlias();
    void tableHints();
    QString orderByClause();
    TableName tableName();
    TableName resolve(const QStringList &parts);
    void useDatabase(const QString &name);

    // Expressions (Expressions.cpp)
    bool loneOperand() const;
    Expr expression();
    Expr andExpr();
    Expr notExpr();
    Expr predicate();
    Expr additive();
    Expr multiplicative();
    Expr unary();
    Expr primary();
    Expr nameOrCall();
    Expr functionCall(const QString &name);
    Expr aggregate(const QString &name);
    Expr castCall();
    Expr convertCall();
    Expr datePartCall(const QString &name);
    Expr caseExpr();
    Expr subquery();
    QString inList();
    QList<Expr> arguments(const QString &name, int min, int max);
    SqlType dataType();
    QString datePart();
    QString conversion(const SqlType &type, const Expr &value, const QString &style) const;
    Expr userFunctionCall(const QStringList &parts);
    Expr variable(const QString &name);
    Expr serverProperty();
    QString collated(const Expr &e) const; // e COLLATE RTRIM, or the catalog's collation
    Expr comparedNumber(const Expr &e, const Expr &other) const;

    // Function bodies (Routines.cpp)
    Body bodyStatements();
    void bodyStatement(Body &out);
    using Frames = std::vector<std::pair<const Body *, size_t>>; // statements still to run, innermost last
    QString runBody(Frames frames, Variables vars, const SqlType &returns, int depth);
    Expr expressionAt(size_t position, const Variables &vars);
    QString assigned(const SqlType &type, const Expr &value) const;

    struct DepthGuard {
        explicit DepthGuard(Parser &p);
        ~DepthGuard() { --m_p.m_depth; }
        Parser &m_p;
    };

    const std::vector<Token> &m_tokens;
    const QString m_text;
    const decltype(Context::columns) m_columns;
    size_t m_i = 0;
    int m_depth = 0;
    QString m_current;
    QStringList m_databases;
    QList<QSet<QString>> m_cteScopes; // upper-cased CTE names in scope
    int m_queryDepth = 0; // nesting of queries being read
    std::vector<Source> *m_sources = nullptr; // collects the tables of one FROM clause
    int m_sourcesDepth = -1; // the query depth whose tables are collected
    bool m_catalog = false; // comparisons of a query on the catalog ignore case
    bool m_catalogSeen = false; // a catalog view appeared in the FROM clause being read
    const Variables *m_variables = nullptr; // inside a function body
    bool m_scanning = false; // reading a function body before running it
    int m_bodySteps = 0; // statements run while compiling a function body
    QHash<QString, TableColumns> m_written; // the tables written, by "SCHEMA.TABLE" in upper case
    bool m_readsSchema = false;
    bool m_missingTable = false;
    bool m_changesSchema = false;
    ScriptObjects m_objects;
};

// Helpers shared by the parser files.
QString quoteName(const QString &name); // bare when plain, else "name"
QString quoteString(const QString &text); // 'text'
QString parameterText(int number); // ?N
QString operand(const Expr &e); // e, parenthesized unless primary
bool isReserved(const QString &word); // a T-SQL reserved keyword
// Catalog.cpp: the SELECT of an INFORMATION_SCHEMA view ("TABLES", ...) or of
// "SYSOBJECTS" over one database; empty for a view not provided.
QString catalogView(const QString &view, const QString &database);
// Catalog.cpp: the schema object that holds a scalar function of the database.
QString functionObjectName(const QString &function);

} // namespace plat::db::tsql
