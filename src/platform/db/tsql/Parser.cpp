/*
 * Supplies the parser's basic steps over the token list and the helpers that write names, strings
 * and parameters as SQLite text. The expect, name and skip methods consume tokens and raise a
 * DbError when the next one does not fit, while startsQuery() only looks ahead. Reserved words are
 * kept in a table built on first use, which the lexer consults through isReserved() for the words
 * it reads. Quoting follows SQLite's rules rather than T-SQL's, so a name that was bracketed in
 * the input comes out bare or in double quotes.
 */
#include "platform/db/tsql/Parser.h"
#include "platform/db/Types.h"

#include <sqlite3.h>

#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int maxDepth = 200;

// Reserved keywords of T-SQL: never a name unless bracketed or quoted. By
// their first letter.
struct ReservedWords {
    // One more than the longest keyword, CURRENT_TIMESTAMP with 17 letters, because the length
    // itself is the index. A longer keyword needs a larger value here.
    static constexpr size_t longest = 18;
    std::vector<std::string_view> byFirst[26][longest]; // by first letter and length
};

const ReservedWords &reservedWords()
{
    // Built once, on the first call. The views stay valid after the list is gone, because string
    // literals live as long as the program.
    static const ReservedWords words = [] {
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
        ReservedWords out;
        for (const std::string_view w : list) {
            Q_ASSERT(w.size() < ReservedWords::longest);
            // SELECT, for example, goes to row 18 ('S' - 'A') and column 6. Words in the list
            // therefore have to start with an upper-case ASCII letter.
            out.byFirst[w[0] - 'A'][w.size()].push_back(w);
        }
        return out;
    }();
    return words;
}

// An ASCII word, compared without regard to case.
bool isReservedAscii(QStringView word)
{
    if (word.isEmpty() || word.size() >= qsizetype(ReservedWords::longest))
        return false;
    // Clearing this bit turns 'a' to 'z' into upper case. Characters that are not letters stay
    // outside 'A' to 'Z' and are turned away by the next test, which also keeps the array index in
    // range.
    const char16_t first = word.at(0).unicode() & ~0x20;
    if (first < u'A' || first > u'Z')
        return false;
    for (const std::string_view w : reservedWords().byFirst[first - u'A'][size_t(word.size())]) {
        // Starts at 1, since the bucket already guarantees the first letter and the length. Only
        // the letters left over need comparing.
        qsizetype i = 1;
        for (; i < word.size(); ++i) {
            char16_t c = word.at(i).unicode();
            if (c >= u'a' && c <= u'z')
                c -= 0x20;
            if (c != char16_t(w[size_t(i)]))
                break;
        }
        if (i == word.size())
            return true;
    }
    return false;
}

// Tells whether a name can stand in SQLite text without quotes: ASCII letters, digits and
// underscores, no digit in front, and not a keyword of SQLite. An empty name does not qualify, so
// quoteName() writes it as a pair of quotes.
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    bool digit = false;
    for (QChar c : name) {
        const ushort u = c.unicode();
        digit = digit || (u >= '0' && u <= '9');
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'))
            return false;
    }
    // SQLite's keywords have no digits and are shorter than this
    if (digit)
        return true;
    // The check takes a pointer and a length, so no terminating zero is needed. The loop above has
    // let only ASCII through, so narrowing to char loses nothing.
    char ascii[32];
    if (name.size() > qsizetype(sizeof ascii))
        return true;
    for (qsizetype i = 0; i < name.size(); ++i)
        ascii[i] = char(name.at(i).unicode());
    return !sqlite3_keyword_check(ascii, int(name.size()));
}

} // namespace

QString quoteName(const QString &name)
{
    if (isPlainName(name))
        return name;
    // Inner quotes are doubled before the outer ones are added, so a"b becomes "a""b". In the
    // other order the enclosing quotes would be doubled as well.
    QString out = name;
    out.replace(u'"', u"\"\""_s);
    return u'"' % out % u'"';
}

QString parameterText(int number)
{
    // the usual numbers are written once and shared
    static const std::vector<QString> usual = [] {
        std::vector<QString> texts;
        for (int i = 0; i < 64; ++i)
            texts.push_back(u'?' % QString::number(i));
        return texts;
    }();
    // Numbers 0 to 63 come from the table, and others, negative ones included, are built on each
    // call. Number 5 gives "?5", which names its parameter explicitly in SQLite, so it may be
    // repeated or moved within the statement.
    if (number >= 0 && number < int(usual.size()))
        return usual[size_t(number)];
    return u'?' % QString::number(number);
}

// Writes a value as an SQL literal with inner quotes doubled: it's becomes 'it''s'.
QString quoteString(const QString &text)
{
    QString out = text;
    out.replace(u'\'', u"''"_s);
    return u'\'' % out % u'\'';
}

// Parentheses keep a compound expression together when it becomes part of a larger one; a primary
// expression goes in unchanged.
QString operand(const Expr &e)
{
    return e.primary ? e.sql : u'(' % e.sql % u')';
}

// COLLATE binds more tightly than binary operators, so without operand() it would apply only to
// the last term of a || b. RTRIM is SQLite's built-in collation that ignores trailing spaces.
QString Parser::collated(const Expr &e) const
{
    return operand(e) % (m_catalog ? u" COLLATE qn_nocase"_s : u" COLLATE RTRIM"_s);
}

// Filters out long words and words with digits before the table is searched. A word with a letter
// outside ASCII is upper-cased first and can match only if the result is pure ASCII.
bool isReserved(const QString &word)
{
    // no keyword is as long (upper-casing makes no text shorter)
    if (word.size() >= qsizetype(ReservedWords::longest))
        return false;
    for (const QChar c : word) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            return false; // no keyword has a digit
        if (c.unicode() >= 0x80) {
            // other letters than ASCII ones are upper-cased as Qt does
            const QString upper = word.toUpper();
            return isAscii(upper) && isReservedAscii(upper);
        }
    }
    return isReservedAscii(word);
}

// An empty schema means the table was named alone. Each part is quoted separately, so the point
// between them remains a separator.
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
        // An object whose constructor throws never runs its destructor, so the count is taken back
        // here. Level 200 is still accepted, and level 201 raises the error.
        --m_p.m_depth;
        throw DbError(u"The statement is nested too deeply."_s);
    }
}

void Parser::expectWord(const char *word)
{
    if (!acceptWord(word))
        syntaxError();
}

void Parser::expectOp(const char *op)
{
    if (!acceptOp(op))
        syntaxError();
}

QString Parser::name()
{
    if (!isName())
        syntaxError();
    // The text may still be a view of the lexer's input, so a caller that keeps it longer has to
    // pass it through ownText().
    const QString n = take().text;
    if (n.startsWith(u'@'))
        unsupported(u"variable "_s % n);
    return n;
}

QStringList Parser::multipartName()
{
    QStringList parts { name() };
    while (acceptOp(".")) {
        // Two points in a row stand for an omitted part: db..t gives "db", an empty string and
        // "t". The second point is left for the loop condition to consume. A point at the end
        // makes name() raise a syntax error.
        if (isOp("."))
            parts << QString();
        else
            parts << name();
    }
    return parts;
}

// Walks the name just as multipartName() does but keeps only the last part, without building a
// list.
QString Parser::lastNamePart()
{
    QString part = name();
    while (acceptOp("."))
        part = isOp(".") ? QString() : name();
    return part;
}

void Parser::skipParenthesized()
{
    expectOp("(");
    int depth = 1;
    while (depth > 0) {
        const Token &t = take();
        // Ends the walk when the closing parenthesis is absent. Parentheses inside literals or
        // quoted names do not disturb the depth, as they belong to tokens of another kind.
        if (t.kind == Token::End)
            syntaxError();
        if (t.kind == Token::Op && t.op == opCode("("))
            ++depth;
        else if (t.kind == Token::Op && t.op == opCode(")"))
            --depth;
    }
}

// Consumes nothing. Leading parentheses are passed over before SELECT, so "((SELECT" counts as a
// query, but WITH counts only when no parenthesis precedes it.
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
    // The lexer removed the quotes and the 0x prefix, so they are put back to make the message
    // resemble the input. Padding remains visible: 0xF is reported as 0x0F.
    if (t.kind == Token::String)
        near = quoteString(t.text);
    else if (t.kind == Token::Binary)
        near = u"0x"_s % t.text;
    throw DbError(u"Incorrect syntax near '"_s % near % u"'."_s);
}

// Kept apart from syntaxError() so that the message names a construct the parser recognized but
// does not translate.
void Parser::unsupported(const QString &construct) const
{
    throw DbError(u"T-SQL not supported yet: "_s % construct);
}

} // namespace plat::db::tsql
