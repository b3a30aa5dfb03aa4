// A light T-SQL parser that writes the SQLite text as it reads: statements,
// queries (select lists, FROM/JOIN trees, subqueries) and expressions with
// T-SQL's operator precedence. Split over Expressions.cpp, Queries.cpp and
// Statements.cpp.
#pragma once
#include "platform/db/tsql/Lexer.h"
#include "platform/db/tsql/Translator.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace plat::db::tsql {

// A translated expression.
struct Expr {
    QString sql;
    bool primary = true; // takes a postfix operator (COLLATE) without parentheses
    bool numberLiteral = false; // a number, possibly signed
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
    QStringList sql;
    QString database; // for Use
};

class Parser {
public:
    Parser(const std::vector<Token> &tokens, const Context &context);
    // Reads every statement up to the end of the text.
    std::vector<Statement> statements();
    const QStringList &databases() const { return m_databases; }

private:
    // Tokens
    const Token &peek(int ahead = 0) const;
    const Token &take();
    bool isWord(const char *word, int ahead = 0) const;
    bool acceptWord(const char *word);
    void expectWord(const char *word);
    bool isOp(const char *op, int ahead = 0) const;
    bool acceptOp(const char *op);
    void expectOp(const char *op);
    bool isName(int ahead = 0) const; // a name usable without AS: unreserved word or quoted
    QString name(); // a name or syntax error
    QStringList multipartName(); // a.b, a..b, [a].b.c; empty parts kept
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
    Statement dropStatement();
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
    QString joinTail();
    QString tableAlias();
    void tableHints();
    QString orderByClause();
    TableName tableName();
    TableName resolve(const QStringList &parts);
    void useDatabase(const QString &name);

    // Expressions (Expressions.cpp)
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
    QString conversion(const SqlType &type, const QString &value, const QString &style) const;

    struct DepthGuard {
        explicit DepthGuard(Parser &p);
        ~DepthGuard() { --m_p.m_depth; }
        Parser &m_p;
    };

    const std::vector<Token> &m_tokens;
    size_t m_i = 0;
    int m_depth = 0;
    QString m_current;
    QStringList m_databases;
    QList<QSet<QString>> m_cteScopes; // upper-cased CTE names in scope
};

// Helpers shared by the parser files.
QString quoteName(const QString &name); // bare when plain, else "name"
QString quoteString(const QString &text); // 'text'
QString collated(const Expr &e); // e COLLATE RTRIM
QString operand(const Expr &e); // e, parenthesized unless primary
bool isReserved(const QString &word); // a T-SQL reserved keyword

} // namespace plat::db::tsql
