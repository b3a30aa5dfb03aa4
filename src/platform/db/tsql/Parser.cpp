#include "platform/db/tsql/Parser.h"
#include "platform/db/Types.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int maxDepth = 200;

// Reserved keywords of T-SQL: never a name unless bracketed or quoted.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "ADD",
            "ALL",
            "ALTER",
            "AND",
            "ANY",
            "AS",
            "ASC",
            "AUTHORIZATION",
            "BACKUP",
            "BEGIN",
            "BETWEEN",
            "BREAK",
            "BROWSE",
            "BULK",
            "BY",
            "CASCADE",
            "CASE",
            "CHECK",
            "CHECKPOINT",
            "CLOSE",
            "CLUSTERED",
            "COALESCE",
            "COLLATE",
            "COLUMN",
            "COMMIT",
            "COMPUTE",
            "CONSTRAINT",
            "CONTAINS",
            "CONTAINSTABLE",
            "CONTINUE",
            "CONVERT",
            "CREATE",
            "CROSS",
            "CURRENT",
            "CURRENT_DATE",
            "CURRENT_TIME",
            "CURRENT_TIMESTAMP",
            "CURRENT_USER",
            "CURSOR",
            "DATABASE",
            "DBCC",
            "DEALLOCATE",
            "DECLARE",
            "DEFAULT",
            "DELETE",
            "DENY",
            "DESC",
            "DISK",
            "DISTINCT",
            "DISTRIBUTED",
            "DOUBLE",
            "DROP",
            "DUMP",
            "ELSE",
            "END",
            "ERRLVL",
            "ESCAPE",
            "EXCEPT",
            "EXEC",
            "EXECUTE",
            "EXISTS",
            "EXIT",
            "EXTERNAL",
            "FETCH",
            "FILE",
            "FILLFACTOR",
            "FOR",
            "FOREIGN",
            "FREETEXT",
            "FREETEXTTABLE",
            "FROM",
            "FULL",
            "FUNCTION",
            "GOTO",
            "GRANT",
            "GROUP",
            "HAVING",
            "HOLDLOCK",
            "IDENTITY",
            "IDENTITY_INSERT",
            "IDENTITYCOL",
            "IF",
            "IN",
            "INDEX",
            "INNER",
            "INSERT",
            "INTERSECT",
            "INTO",
            "IS",
            "JOIN",
            "KEY",
            "KILL",
            "LEFT",
            "LIKE",
            "LINENO",
            "LOAD",
            "MERGE",
            "NATIONAL",
            "NOCHECK",
            "NONCLUSTERED",
            "NOT",
            "NULL",
            "NULLIF",
            "OF",
            "OFF",
            "OFFSETS",
            "ON",
            "OPEN",
            "OPENDATASOURCE",
            "OPENQUERY",
            "OPENROWSET",
            "OPENXML",
            "OPTION",
            "OR",
            "ORDER",
            "OUTER",
            "OVER",
            "PERCENT",
            "PIVOT",
            "PLAN",
            "PRECISION",
            "PRIMARY",
            "PRINT",
            "PROC",
            "PROCEDURE",
            "PUBLIC",
            "RAISERROR",
            "READ",
            "READTEXT",
            "RECONFIGURE",
            "REFERENCES",
            "REPLICATION",
            "RESTORE",
            "RESTRICT",
            "RETURN",
            "REVERT",
            "REVOKE",
            "RIGHT",
            "ROLLBACK",
            "ROWCOUNT",
            "ROWGUIDCOL",
            "RULE",
            "SAVE",
            "SCHEMA",
            "SELECT",
            "SESSION_USER",
            "SET",
            "SETUSER",
            "SHUTDOWN",
            "SOME",
            "STATISTICS",
            "SYSTEM_USER",
            "TABLE",
            "TABLESAMPLE",
            "TEXTSIZE",
            "THEN",
            "TO",
            "TOP",
            "TRAN",
            "TRANSACTION",
            "TRIGGER",
            "TRUNCATE",
            "TRY_CONVERT",
            "TSEQUAL",
            "UNION",
            "UNIQUE",
            "UNPIVOT",
            "UPDATE",
            "UPDATETEXT",
            "USE",
            "USER",
            "VALUES",
            "VARYING",
            "VIEW",
            "WAITFOR",
            "WHEN",
            "WHERE",
            "WHILE",
            "WITH",
            "WRITETEXT",
        };
        QSet<QString> set;
        for (const char *w : list)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    const QByteArray utf8 = name.toUtf8();
    return !sqlite3_keyword_check(utf8.constData(), int(utf8.size()));
}

} // namespace

QString quoteName(const QString &name)
{
    if (isPlainName(name))
        return name;
    QString out = name;
    out.replace(u'"', u"\"\""_s);
    return u'"' % out % u'"';
}

QString quoteString(const QString &text)
{
    QString out = text;
    out.replace(u'\'', u"''"_s);
    return u'\'' % out % u'\'';
}

QString operand(const Expr &e)
{
    return e.primary ? e.sql : u'(' % e.sql % u')';
}

QString Parser::collated(const Expr &e) const
{
    return operand(e) % (m_catalog ? u" COLLATE qn_nocase"_s : u" COLLATE RTRIM"_s);
}

bool isReserved(const QString &word)
{
    return reservedWords().contains(word.toUpper());
}

QString TableName::sql() const
{
    return schema.isEmpty() ? quoteName(table) : quoteName(schema) % u'.' % quoteName(table);
}

Parser::Parser(const std::vector<Token> &tokens, const Context &context, const QString &text)
    : m_tokens(tokens), m_text(text), m_columns(context.columns), m_current(context.currentDatabase)
{
}

Parser::DepthGuard::DepthGuard(Parser &p) : m_p(p)
{
    if (++m_p.m_depth > maxDepth) {
        --m_p.m_depth;
        throw DbError(u"The statement is nested too deeply."_s);
    }
}

const Token &Parser::peek(int ahead) const
{
    const size_t i = m_i + size_t(ahead);
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

const Token &Parser::take()
{
    const Token &t = peek();
    if (m_i + 1 < m_tokens.size())
        ++m_i;
    return t;
}

bool Parser::isWord(const char *word, int ahead) const
{
    const Token &t = peek(ahead);
    return t.kind == Token::Word && t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
}

bool Parser::acceptWord(const char *word)
{
    if (!isWord(word))
        return false;
    take();
    return true;
}

void Parser::expectWord(const char *word)
{
    if (!acceptWord(word))
        syntaxError();
}

bool Parser::isOp(const char *op, int ahead) const
{
    const Token &t = peek(ahead);
    return t.kind == Token::Op && t.text == QLatin1StringView(op);
}

bool Parser::acceptOp(const char *op)
{
    if (!isOp(op))
        return false;
    take();
    return true;
}

void Parser::expectOp(const char *op)
{
    if (!acceptOp(op))
        syntaxError();
}

bool Parser::isName(int ahead) const
{
    const Token &t = peek(ahead);
    return t.kind == Token::Quoted || (t.kind == Token::Word && !isReserved(t.text));
}

QString Parser::name()
{
    if (!isName())
        syntaxError();
    const QString n = take().text;
    if (n.startsWith(u'@'))
        unsupported(u"variable "_s % n);
    return n;
}

QStringList Parser::multipartName()
{
    QStringList parts { name() };
    while (acceptOp(".")) {
        if (isOp("."))
            parts << QString();
        else
            parts << name();
    }
    return parts;
}

void Parser::skipParenthesized()
{
    expectOp("(");
    int depth = 1;
    while (depth > 0) {
        const Token &t = take();
        if (t.kind == Token::End)
            syntaxError();
        if (t.kind == Token::Op && t.text == u"(")
            ++depth;
        else if (t.kind == Token::Op && t.text == u")")
            --depth;
    }
}

bool Parser::startsQuery(int ahead) const
{
    int i = ahead;
    while (isOp("(", i))
        ++i;
    return isWord("SELECT", i) || (i == ahead && isWord("WITH", i));
}

void Parser::syntaxError() const
{
    const Token &t = peek();
    if (t.kind == Token::End)
        throw DbError(u"Incorrect syntax near the end of the statement."_s);
    QString near = t.text;
    if (t.kind == Token::String)
        near = quoteString(t.text);
    else if (t.kind == Token::Binary)
        near = u"0x"_s % t.text;
    throw DbError(u"Incorrect syntax near '"_s % near % u"'."_s);
}

void Parser::unsupported(const QString &construct) const
{
    throw DbError(u"T-SQL not supported yet: "_s % construct);
}

} // namespace plat::db::tsql
