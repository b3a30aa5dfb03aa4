// Expressions: T-SQL precedence (OR < AND < NOT < predicates < + - & | <
// * / % < unary), every comparison under the RTRIM collation, "+" decided at
// run time, LIKE by T-SQL's rules, and the built-in functions mapped to SQLite's
// or to the ones Functions.cpp registers.
#include "platform/db/Types.h"
#include "platform/db/tsql/Parser.h"

#include <QHash>
#include <cstring>

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// An operator of one character among the given ones.
bool isOneOf(const Token &t, const char *ops)
{
    // The bound keeps two-character operators, whose codes lie above 0xff, away from strchr: it
    // converts its argument to char and would match on the low byte alone.
    return t.kind == Token::Op && t.op < 0x80 && std::strchr(ops, int(t.op)) != nullptr;
}

// Every operator of two characters compares ("<>", "!=", "<=", ">=", "!<", "!>").
bool isComparison(const Token &t)
{
    return isOneOf(t, "=<>") || (t.kind == Token::Op && t.op > 0xff);
}

// An operator that continues an operand of "+" or "-" (or COLLATE after it).
bool continuesTerm(const Token &t)
{
    // COLLATE and ^ count although neither is supported: the shortcut in additive() then stands
    // aside, and unary() or additive() reports them by name.
    return isOneOf(t, "*/%+-&|^") || (t.kind == Token::Word && sameWord(t.text, "COLLATE"));
}

// An operator that continues an expression.
bool continuesExpression(const Token &t)
{
    if (continuesTerm(t) || isComparison(t))
        return true;
    if (t.kind != Token::Word)
        return false;
    // These are the words that predicate(), andExpr() and expression() consume after an operand. A
    // new one must be added here too, or the shortcut in expression() returns after a lone operand
    // and leaves the word unread.
    for (const char *word : { "NOT", "IN", "BETWEEN", "LIKE", "IS", "AND", "OR" }) {
        if (sameWord(t.text, word))
            return true;
    }
    return false;
}

// "Not less than" is the same test as ">=", and "not greater than" the same as "<="; an operator
// not listed passes through unchanged.
QString sqliteComparison(const QString &op)
{
    if (op == u"!=")
        return u"<>"_s;
    if (op == u"!<")
        return u">="_s;
    if (op == u"!>")
        return u"<="_s;
    return op;
}

// Scalar functions that map one to one.
struct Mapped {
    // min and max are inclusive argument counts, which functionCall() has arguments() enforce
    // before the call is written.
    const char *sqlite;
    int min;
    int max;
};

// Keys are upper case because nameOrCall() upper-cases a function name before the lookup.
// Functions that need more than a rename are handled in functionCall() before this table is
// consulted.
const QHash<QString, Mapped> &mappedFunctions()
{
    // CHAR and NCHAR share char(), and ASCII and UNICODE share unicode(), so both names of each
    // pair work on Unicode code points.
    static const QHash<QString, Mapped> map {
        { u"ISNULL"_s, { "ifnull", 2, 2 } },
        { u"COALESCE"_s, { "coalesce", 2, 255 } },
        { u"LEN"_s, { "qn_len", 1, 1 } },
        { u"SPACE"_s, { "qn_space", 1, 1 } },
        { u"REPLICATE"_s, { "qn_replicate", 2, 2 } },
        { u"SUBSTRING"_s, { "qn_substring", 3, 3 } },
        { u"LEFT"_s, { "qn_left", 2, 2 } },
        { u"RIGHT"_s, { "qn_right", 2, 2 } },
        { u"CHARINDEX"_s, { "qn_charindex", 2, 3 } },
        { u"LTRIM"_s, { "ltrim", 1, 1 } },
        { u"RTRIM"_s, { "rtrim", 1, 1 } },
        { u"UPPER"_s, { "upper", 1, 1 } },
        { u"LOWER"_s, { "lower", 1, 1 } },
        { u"REPLACE"_s, { "replace", 3, 3 } },
        { u"CHAR"_s, { "char", 1, 1 } },
        { u"NCHAR"_s, { "char", 1, 1 } },
        { u"ASCII"_s, { "unicode", 1, 1 } },
        { u"UNICODE"_s, { "unicode", 1, 1 } },
        { u"ABS"_s, { "abs", 1, 1 } },
        { u"SIGN"_s, { "qn_sign", 1, 1 } },
        { u"FLOOR"_s, { "qn_floor", 1, 1 } },
        { u"CEILING"_s, { "qn_ceiling", 1, 1 } },
        { u"ROUND"_s, { "qn_round", 2, 3 } },
        { u"GETDATE"_s, { "qn_getdate", 0, 0 } },
        { u"SYSDATETIME"_s, { "qn_getdate", 0, 0 } },
    };
    return map;
}

// functionCall() tests this set first, so these names go to aggregate(), which reads DISTINCT, ALL
// and the star that arguments() does not know.
const QSet<QString> &aggregates()
{
    static const QSet<QString> set { u"COUNT"_s, u"COUNT_BIG"_s, u"SUM"_s, u"AVG"_s, u"MIN"_s, u"MAX"_s };
    return set;
}

// Date parts by every spelling T-SQL takes.
const QHash<QString, QString> &dateParts()
{
    // The values are the words written into the generated SQL as the first argument of the date
    // functions. Short spellings are easy to confuse: M is month but MI and N are minute, and Y is
    // the day of the year, not the year.
    static const QHash<QString, QString> map {
        { u"YEAR"_s, u"year"_s },
        { u"YY"_s, u"year"_s },
        { u"YYYY"_s, u"year"_s },
        { u"QUARTER"_s, u"quarter"_s },
        { u"QQ"_s, u"quarter"_s },
        { u"Q"_s, u"quarter"_s },
        { u"MONTH"_s, u"month"_s },
        { u"MM"_s, u"month"_s },
        { u"M"_s, u"month"_s },
        { u"DAYOFYEAR"_s, u"dayofyear"_s },
        { u"DY"_s, u"dayofyear"_s },
        { u"Y"_s, u"dayofyear"_s },
        { u"DAY"_s, u"day"_s },
        { u"DD"_s, u"day"_s },
        { u"D"_s, u"day"_s },
        { u"WEEK"_s, u"week"_s },
        { u"WK"_s, u"week"_s },
        { u"WW"_s, u"week"_s },
        { u"WEEKDAY"_s, u"weekday"_s },
        { u"DW"_s, u"weekday"_s },
        { u"W"_s, u"weekday"_s },
        { u"HOUR"_s, u"hour"_s },
        { u"HH"_s, u"hour"_s },
        { u"MINUTE"_s, u"minute"_s },
        { u"MI"_s, u"minute"_s },
        { u"N"_s, u"minute"_s },
        { u"SECOND"_s, u"second"_s },
        { u"SS"_s, u"second"_s },
        { u"S"_s, u"second"_s },
        { u"MILLISECOND"_s, u"millisecond"_s },
        { u"MS"_s, u"millisecond"_s },
    };
    return map;
}

// Types CAST and CONVERT convert to.
const QSet<QString> &conversionTypes()
{
    // Names only, without length or scale. DOUBLE is absent because dataType() has already turned
    // DOUBLE PRECISION into FLOAT.
    static const QSet<QString> set {
        u"INT"_s,
        u"INTEGER"_s,
        u"BIGINT"_s,
        u"SMALLINT"_s,
        u"TINYINT"_s,
        u"BIT"_s,
        u"DECIMAL"_s,
        u"DEC"_s,
        u"NUMERIC"_s,
        u"MONEY"_s,
        u"SMALLMONEY"_s,
        u"FLOAT"_s,
        u"REAL"_s,
        u"CHAR"_s,
        u"VARCHAR"_s,
        u"NCHAR"_s,
        u"NVARCHAR"_s,
        u"TEXT"_s,
        u"NTEXT"_s,
        u"DATETIME"_s,
        u"SMALLDATETIME"_s,
        u"DATE"_s,
        u"TIME"_s,
        u"DATETIME2"_s,
    };
    return set;
}

bool isZero(const QString &literal)
{
    bool ok = false;
    const double v = literal.toDouble(&ok);
    return !ok || v == 0;
}

// Two number literals without a point or an exponent: SQLite's integer
// arithmetic answers as SQL Server's does.
bool integerLiterals(const Expr &a, const Expr &b)
{
    // The test reads the whole SQL text, so a composed literal still shows its point: 1 + 2.5
    // becomes qn_plus(1, 2.5), and adding 3 to that calls qn_plus again instead of using a bare
    // "+".
    const auto integer = [](const Expr &e) {
        return e.numberLiteral && !e.sql.contains(u'.') && !e.sql.contains(u'e', Qt::CaseInsensitive);
    };
    return integer(a) && integer(b);
}

// A negative value means that none was given. Zero must stay a number because dataType() uses it
// for MAX: VARCHAR(MAX) passes 0 and VARCHAR(20) passes 20.
QString sqlOrNull(int value)
{
    return value < 0 ? u"NULL"_s : QString::number(value);
}

} // namespace

// One token that primary() reads as it stands: a literal, a parameter or an
// unreserved name of one part. Alone, it is the whole operand or expression.
bool Parser::loneOperand() const
{
    // Answering false costs only the shortcut: the callers then descend through every precedence
    // level and reach primary() anyway. Doubtful tokens can therefore be refused here.
    const Token &t = peek();
    switch (t.kind) {
    case Token::Number:
    case Token::String:
    case Token::Binary:
    case Token::Param:
        return true;
    case Token::Word:
        // Reserved words, variables and words with other than ASCII letters need the finer tests
        // in nameOrCall().
        if (t.reserved || t.text.startsWith(u'@') || !isAscii(t.text))
            return false;
        [[fallthrough]];
    case Token::Quoted:
        // A point would start a name of several parts and a parenthesis a call, so neither is a
        // lone operand.
        return !isOp(".", 1) && !isOp("(", 1);
    default:
        return false;
    }
}

Expr Parser::expression()
{
    // Nested parentheses and function arguments come back through here, so each level of them
    // holds a guard until it returns. The other steps that recurse, NOT, signs, subqueries and
    // CASE, take their own.
    DepthGuard guard(*this);
    // peek(1) is the token after the operand. In a select list "a, b" the comma ends the
    // expression and a goes straight to primary(); in "a = 1" the "=" continues it, so the full
    // descent runs.
    if (loneOperand() && !continuesExpression(peek(1)))
        return primary();
    Expr left = andExpr();
    while (acceptWord("OR")) {
        const Expr right = andExpr();
        // AND, OR and NOT rank below every predicate in SQLite too: no parentheses needed
        left = Expr { left.sql % u" OR "_s % right.sql, false };
    }
    return left;
}

Expr Parser::andExpr()
{
    Expr left = notExpr();
    // The AND of a BETWEEN never gets here, since predicate() has already taken it: in "x BETWEEN
    // 1 AND 5 AND y = 2" this loop sees only the second AND.
    while (acceptWord("AND")) {
        const Expr right = notExpr();
        left = Expr { left.sql % u" AND "_s % right.sql, false };
    }
    return left;
}

Expr Parser::notExpr()
{
    // NOT applies to a whole predicate, so "NOT a = b" negates the comparison and not a. The
    // recursion accepts repeated NOTs, and the guard is taken only when there is one.
    if (acceptWord("NOT")) {
        DepthGuard guard(*this);
        return Expr { u"NOT "_s % notExpr().sql, false };
    }
    return predicate();
}

Expr Parser::predicate()
{
    // Tested before an operand is read, because what follows EXISTS is a query and not an argument
    // list of expressions.
    if (acceptWord("EXISTS")) {
        expectOp("(");
        const QString query = queryExpression();
        expectOp(")");
        return Expr { u"EXISTS ("_s % query % u')', false };
    }
    const Expr left = additive();
    if (isComparison(peek())) {
        const QString op = sqliteComparison(take().text);
        // SQLite has no quantified comparisons, so these are refused here rather than read as the
        // start of an operand.
        if (isWord("ALL") || isWord("ANY") || isWord("SOME"))
            unsupported(peek().text.toUpper() % u" (subquery)"_s);
        // Only the left side is given the collation: in SQLite an explicit COLLATE on one operand
        // governs the whole comparison. The number rule works both ways, so a literal on either
        // side is cast when the other side is not a literal. A second comparison after this one is
        // left to the caller.
        const Expr right = additive();
        return Expr {
            collated(comparedNumber(left, right)) % u' ' % op % u' ' % comparedNumber(right, left).sql, false
        };
    }
    // A NOT in this place belongs to IN, BETWEEN or LIKE. If none of them follows, the syntax
    // error further down is raised, so "a NOT IS NULL" is refused.
    const bool negated = acceptWord("NOT");
    const QString no = negated ? u"NOT "_s : QString();
    // SQLite takes the collation of an IN from its left operand, so the list itself needs none.
    if (acceptWord("IN"))
        return Expr { collated(left) % u' ' % no % u"IN "_s % inList(), false };
    // The bounds are read with additive(), which stops before AND. Reading them with expression()
    // would swallow the separator as a logical AND.
    if (acceptWord("BETWEEN")) {
        const Expr low = additive();
        expectWord("AND");
        const Expr high = additive();
        return Expr { collated(left) % u' ' % no % u"BETWEEN "_s % comparedNumber(low, left).sql % u" AND "_s
                % comparedNumber(high, left).sql,
            false };
    }
    // LIKE becomes a function call with the value first, then the pattern, then the escape
    // character if there is one. The bare call stands as a unit, but with NOT in front it is an
    // operator expression again, hence the different flags.
    if (acceptWord("LIKE")) {
        const Expr pattern = additive();
        QString call = u"qn_like("_s % left.sql % u", "_s % pattern.sql;
        if (acceptWord("ESCAPE"))
            call += u", "_s % additive().sql;
        call += u')';
        return negated ? Expr { u"NOT "_s % call, false } : Expr { call, true };
    }
    if (negated)
        syntaxError();
    if (acceptWord("IS")) {
        const bool isNot = acceptWord("NOT");
        expectWord("NULL");
        return Expr { operand(left) % (isNot ? u" IS NOT NULL"_s : u" IS NULL"_s), false };
    }
    // Without a predicate the value passes through unchanged, which is why expression() can serve
    // for plain values as well as for conditions.
    return left;
}

QString Parser::inList()
{
    expectOp("(");
    QString out = u"("_s;
    // An empty list is a syntax error, because expression() finds no operand before the closing
    // parenthesis.
    if (isWord("SELECT") || isWord("WITH")) {
        out += queryExpression();
    } else {
        out += expression().sql;
        while (acceptOp(","))
            out += u", "_s % expression().sql;
    }
    expectOp(")");
    return out % u')';
}

Expr Parser::additive()
{
    // Only operators that bind at this level or tighter matter here; a comparison or AND after the
    // operand belongs to the callers.
    if (loneOperand() && !continuesTerm(peek(1)))
        return primary();
    // Each round folds the result so far into left, which makes the operators left-associative: a
    // - b - c becomes qn_minus(qn_minus(a, b), c).
    Expr left = multiplicative();
    for (;;) {
        if (acceptOp("+")) {
            const Expr right = multiplicative();
            // Read before left is overwritten. A float on either side makes the result a float,
            // and conversion() needs to know that when the value becomes text.
            const bool real = left.real || right.real;
            // There are three cases. 1 + 2 stays as it is; 1 + 2.5 goes through qn_plus but still
            // counts as a number literal, so comparedNumber() treats it as one; anything else,
            // such as a + 1, goes through qn_plus and loses the mark.
            if (integerLiterals(left, right))
                left = Expr { left.sql % u" + "_s % right.sql, false, true };
            else if (left.numberLiteral && right.numberLiteral)
                left = Expr { u"qn_plus("_s % left.sql % u", "_s % right.sql % u')', true, true };
            else
                left = Expr { u"qn_plus("_s % left.sql % u", "_s % right.sql % u')', true };
            left.real = real;
        } else if (isOp("-")) {
            // dates subtract as dates: decided on the values at run time
            take();
            const Expr right = multiplicative();
            const bool real = left.real || right.real;
            if (integerLiterals(left, right))
                left = Expr { operand(left) % u" - "_s % operand(right), false, true };
            else if (left.numberLiteral && right.numberLiteral)
                left = Expr { u"qn_minus("_s % left.sql % u", "_s % right.sql % u')', true, true };
            else
                left = Expr { u"qn_minus("_s % left.sql % u", "_s % right.sql % u')', true };
            left.real = real;
        } else if (isOp("&") || isOp("|")) {
            // T-SQL ranks & and | level with + and -, while SQLite ranks them lower, so the
            // grouping read here has to be kept in the output. For example, 1 & 2 + 3 becomes
            // qn_plus(1 & 2, 3).
            const QString op = take().text;
            const Expr right = multiplicative();
            left = Expr { operand(left) % u' ' % op % u' ' % operand(right), false };
        } else if (isOp("^")) {
            // SQLite has no such operator. The call must not return: the token is still unread,
            // and the loop would meet it again without end.
            unsupported(u"operator ^"_s);
        } else {
            return left;
        }
    }
}

Expr Parser::multiplicative()
{
    Expr left = unary();
    while (isOp("*") || isOp("/") || isOp("%")) {
        const QString op = take().text;
        const Expr right = unary();
        // a zero divisor is an error, as on SQL Server (SQLite gives NULL)
        const bool safe = op == u"*" || (right.numberLiteral && !isZero(right.sql));
        const bool real = left.real || right.real;
        const bool literals = left.numberLiteral && right.numberLiteral;
        // Two integer literals multiply directly, and other products go through qn_times. Division
        // and modulo stay plain operators only when the divisor is a literal known not to be zero:
        // a / 2 is written directly, whereas a / 0 and a / b call qn_divide, which decides at run
        // time.
        if (op == u"*" && !integerLiterals(left, right))
            left = Expr { u"qn_times("_s % left.sql % u", "_s % right.sql % u')', true, literals };
        else if (safe)
            left = Expr { operand(left) % u' ' % op % u' ' % operand(right), false, literals };
        else
            left = Expr {
                (op == u"/" ? u"qn_divide("_s : u"qn_modulo("_s) % left.sql % u", "_s % right.sql % u')', true
            };
        left.real = real;
    }
    return left;
}

Expr Parser::unary()
{
    if (isOp("-") || isOp("+") || isOp("~")) {
        DepthGuard guard(*this);
        const QString op = take().text;
        const Expr e = unary();
        // a space keeps "- -1" from reading as a comment
        const QString inner = operand(e);
        const QString sql = inner.startsWith(u'-') || inner.startsWith(u'+') ? QString(op % u' ' % inner)
                                                                             : QString(op % inner);
        // A signed number is still a number literal, so later steps treat -5 as they treat 5. The
        // result of ~ gives up that mark but keeps the float one.
        return Expr { sql, false, e.numberLiteral && op != u"~", e.real };
    }
    Expr e = primary();
    // Comparisons add their own collation, so one written in the statement is refused instead of
    // being silently dropped.
    if (isWord("COLLATE"))
        unsupported(u"COLLATE in an expression"_s);
    return e;
}

Expr Parser::primary()
{
    // t is a reference that is still read after take(), so take() may move the position but must
    // not remove or relocate the token.
    const Token &t = peek();
    switch (t.kind) {
    case Token::Number:
        take();
        return Expr { t.text, true, true };
    case Token::String:
        take();
        return Expr { quoteString(t.text) };
    case Token::Binary:
        take();
        return Expr { u"X'"_s % t.text % u'\'' };
    case Token::Param:
        take();
        return Expr { parameterText(t.param) };
    case Token::Op:
        if (isOp("(")) {
            // Looking one token past the parenthesis tells a scalar subquery from a grouped
            // expression. With doubled parentheses around a SELECT, the outer pair is a group and
            // the inner one the subquery.
            if (isWord("SELECT", 1) || isWord("WITH", 1))
                return subquery();
            take();
            const Expr inner = expression();
            expectOp(")");
            // Parentheses make the expression a unit but keep what is known of its content, so
            // (10) still counts as a number literal.
            return Expr { u'(' % inner.sql % u')', true, inner.numberLiteral, inner.real };
        }
        syntaxError();
    case Token::Word:
    case Token::Quoted:
        return nameOrCall();
    case Token::End:
        break;
    }
    syntaxError();
}

Expr Parser::subquery()
{
    DepthGuard guard(*this);
    expectOp("(");
    const QString query = queryExpression();
    expectOp(")");
    return Expr { u'(' % query % u')' };
}

Expr Parser::nameOrCall()
{
    const Token &t = peek();
    // Quoted names skip this whole block, so [NULL] or [CASE] is an ordinary column name.
    if (t.kind == Token::Word) {
        // other letters than ASCII ones are upper-cased as Qt does
        const bool ascii = isAscii(t.text);
        const QString upper = ascii ? QString() : t.text.toUpper();
        const auto is = [&](const char *word) {
            return ascii ? sameWord(t.text, word) : upper == QLatin1StringView(word);
        };
        // NULL, CASE and CURRENT_TIMESTAMP must be recognised before the reserved-word check at
        // the end of the block, which refuses a reserved word as a name.
        if (is("NULL")) {
            take();
            return Expr { u"NULL"_s };
        }
        if (is("CASE"))
            return caseExpr();
        if (is("CURRENT_TIMESTAMP")) {
            take();
            return Expr { u"qn_getdate()"_s };
        }
        if (t.text.startsWith(u'@')) {
            take();
            return variable(t.text);
        }
        // This comes before the reserved-word check as well: LEFT and RIGHT are reserved in T-SQL,
        // yet valid as functions when a parenthesis follows.
        if (isOp("(", 1)) {
            take();
            return functionCall(ascii ? t.text.toUpper() : upper);
        }
        if (ascii ? t.reserved : isReserved(upper))
            syntaxError();
    }
    if (!isOp(".", 1) && !isOp("(", 1)) {
        // a name of one part: a column
        const QString &name = take().text;
        return Expr { name == u"*" ? u"*"_s : quoteName(name) };
    }
    QStringList parts { take().text };
    while (acceptOp(".")) {
        // Two points in a row mean an omitted part. The second point is left for the loop
        // condition, so db..t.c gives the parts db, an empty one, t and c.
        if (isOp(".")) {
            parts << QString();
        } else if (isOp("*")) {
            take();
            parts << u"*"_s;
            break;
        } else {
            parts << name();
        }
    }
    // Unquoted names of one part have already gone to functionCall(), so only qualified or quoted
    // names are called from here.
    if (isOp("("))
        return userFunctionCall(parts);
    // Only the last two parts reach the SQL: dbo.Items.Id keeps Items and Id. If the part before
    // the column is empty, the column stands alone.
    const QString column = parts.last() == u"*" ? u"*"_s : quoteName(parts.last());
    if (parts.size() >= 2 && !parts.at(parts.size() - 2).isEmpty())
        return Expr { quoteName(parts.at(parts.size() - 2)) % u'.' % column };
    return Expr { column };
}

QList<Expr> Parser::arguments(const QString &name, int min, int max)
{
    expectOp("(");
    QList<Expr> args;
    if (!isOp(")")) {
        args << expression();
        while (acceptOp(","))
            args << expression();
    }
    expectOp(")");
    // The count is checked after the whole list has been read. CHARINDEX with one argument reports
    // "2 to 3", and SUBSTRING with two reports "3".
    if (args.size() < min || args.size() > max) {
        const QString count
            = min == max ? QString::number(min) : QString::number(min) % u" to "_s % QString::number(max);
        throw DbError(u"The "_s % name.toLower() % u" function requires "_s % count % u" argument(s)."_s);
    }
    return args;
}

Expr Parser::functionCall(const QString &name)
{
    // name must be in upper case. The forms whose arguments are not all expressions, such as CAST
    // with its AS or DATEADD with its date part, must branch off before arguments() is used.
    if (aggregates().contains(name))
        return aggregate(name);
    if (name == u"CAST")
        return castCall();
    if (name == u"CONVERT")
        return convertCall();
    if (name == u"DATEADD" || name == u"DATEDIFF" || name == u"DATEPART" || name == u"DATENAME")
        return datePartCall(name);
    if (name == u"YEAR" || name == u"MONTH" || name == u"DAY") {
        const QList<Expr> args = arguments(name, 1, 1);
        return Expr { u"qn_datepart('"_s % name.toLower() % u"', "_s % args[0].sql % u')' };
    }
    if (name == u"NULLIF") {
        // the RTRIM collation of the first argument applies to the comparison
        const QList<Expr> args = arguments(name, 2, 2);
        return Expr { u"nullif("_s % collated(args[0]) % u", "_s % args[1].sql % u')' };
    }
    if (name == u"DB_NAME") {
        // Called for its checks alone: it consumes the parentheses and refuses any argument.
        arguments(name, 0, 0);
        return Expr { m_current.isEmpty() ? u"NULL"_s : quoteString(m_current) };
    }
    if (name == u"SERVERPROPERTY")
        return serverProperty();
    if (name == u"IIF") {
        // The first argument may be a condition because expression() reads predicates too. As a
        // CASE, only the chosen branch is evaluated.
        const QList<Expr> args = arguments(name, 3, 3);
        return Expr { u"CASE WHEN "_s % args[0].sql % u" THEN "_s % args[1].sql % u" ELSE "_s % args[2].sql
            % u" END"_s };
    }
    const auto it = mappedFunctions().constFind(name);
    if (it == mappedFunctions().constEnd())
        unsupported(u"function "_s % name);
    const QList<Expr> args = arguments(name, it->min, it->max);
    QStringList sql;
    bool real = false;
    for (const Expr &a : args) {
        sql << a.sql;
        real = real || a.real;
    }
    static const QSet<QString> numeric { u"ISNULL"_s, u"COALESCE"_s, u"ABS"_s, u"SIGN"_s, u"FLOOR"_s,
        u"CEILING"_s, u"ROUND"_s };
    Expr out { QLatin1StringView(it->sqlite) % u'(' % sql.join(u", "_s) % u')' };
    // ISNULL and COALESCE may return any of their arguments, so one float is enough; the other
    // numeric functions follow their first argument. The set is tested first because GETDATE has
    // no arguments, and args[0] must not be touched for it.
    out.real = numeric.contains(name) && (name == u"ISNULL" || name == u"COALESCE" ? real : args[0].real);
    return out;
}

Expr Parser::aggregate(const QString &name)
{
    expectOp("(");
    QString inner;
    if ((name == u"COUNT" || name == u"COUNT_BIG") && acceptOp("*")) {
        inner = u"*"_s;
    } else {
        // ALL is the default and is dropped. Just one expression is read, so MIN(a, b) is a syntax
        // error and cannot turn into SQLite's scalar min().
        if (acceptWord("DISTINCT"))
            inner = u"DISTINCT "_s;
        else
            acceptWord("ALL");
        inner += expression().sql;
    }
    expectOp(")");
    if (isWord("OVER"))
        unsupported(u"OVER (window functions)"_s);
    // SUM and AVG add decimals exactly (qn_sum, qn_avg)
    const QString sqlite = name == u"COUNT_BIG" ? u"COUNT"_s
        : name == u"SUM"                        ? u"qn_sum"_s
        : name == u"AVG"                        ? u"qn_avg"_s
                                                : name;
    return Expr { sqlite % u'(' % inner % u')' };
}

SqlType Parser::dataType()
{
    SqlType type;
    if (peek().kind != Token::Word && peek().kind != Token::Quoted)
        syntaxError();
    type.name = take().text.toUpper();
    if (type.name == u"DOUBLE") {
        expectWord("PRECISION");
        type.name = u"FLOAT"_s;
    }
    // A length of 0 stands for MAX. For DECIMAL(10, 2) the length is 10 and the scale 2; without
    // parentheses both keep their initial values.
    if (acceptOp("(")) {
        if (acceptWord("MAX")) {
            type.length = 0;
        } else {
            if (peek().kind != Token::Number)
                syntaxError();
            type.length = take().text.toInt();
            if (acceptOp(",")) {
                if (peek().kind != Token::Number)
                    syntaxError();
                type.scale = take().text.toInt();
            }
        }
        expectOp(")");
    }
    return type;
}

QString Parser::conversion(const SqlType &type, const Expr &value, const QString &style) const
{
    // This check has to come first, since the type name is then placed between quotes without
    // escaping. With x as the value, DECIMAL(10, 2) gives qn_convert('DECIMAL', 10, 2, x, NULL),
    // and a float converted to text adds a last argument of 1.
    if (!conversionTypes().contains(type.name))
        unsupported(u"conversion to "_s % type.name);
    // a float becomes text as SQL Server writes floats (6 significant digits by default)
    const bool text = type.name.contains(u"CHAR"_s) || type.name.contains(u"TEXT"_s);
    return u"qn_convert('"_s % type.name % u"', "_s % sqlOrNull(type.length) % u", "_s % sqlOrNull(type.scale)
        % u", "_s % value.sql % u", "_s % style % (value.real && text ? u", 1)"_s : u")"_s);
}

bool isFloatType(const SqlType &type)
{
    return type.name == u"FLOAT" || type.name == u"REAL";
}

Expr Parser::castCall()
{
    // CAST names the value first and CONVERT the type first, so each has its own reader; both end
    // in conversion(). CAST has no style and passes NULL.
    expectOp("(");
    const Expr value = expression();
    expectWord("AS");
    const SqlType type = dataType();
    expectOp(")");
    Expr out { conversion(type, value, u"NULL"_s) };
    out.real = isFloatType(type);
    return out;
}

Expr Parser::convertCall()
{
    expectOp("(");
    const SqlType type = dataType();
    expectOp(",");
    const Expr value = expression();
    QString style = u"NULL"_s;
    if (acceptOp(","))
        style = expression().sql;
    expectOp(")");
    Expr out { conversion(type, value, style) };
    // The target type alone decides the mark: a float cast to INT loses it, and an integer cast to
    // FLOAT gains it.
    out.real = isFloatType(type);
    return out;
}

QString Parser::datePart()
{
    const Token &t = peek();
    if (t.kind != Token::Word && t.kind != Token::Quoted)
        syntaxError();
    // The part is looked up as a bare word; read through expression() it would become a column
    // name. The token is taken only after it is found.
    const auto it = dateParts().constFind(t.text.toUpper());
    if (it == dateParts().constEnd())
        unsupported(u"date part "_s % t.text);
    take();
    return u'\'' % *it % u'\'';
}

Expr Parser::datePartCall(const QString &name)
{
    expectOp("(");
    const QString part = datePart();
    QStringList args { part };
    // DATEPART and DATENAME take one value after the part, DATEADD and DATEDIFF two: DATEADD(mm,
    // 1, x) becomes qn_dateadd('month', 1, x).
    const int count = name == u"DATEPART" || name == u"DATENAME" ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        expectOp(",");
        args << expression().sql;
    }
    expectOp(")");
    return Expr { u"qn_"_s % name.toLower() % u'(' % args.join(u", "_s) % u')' };
}

Expr Parser::caseExpr()
{
    DepthGuard guard(*this);
    expectWord("CASE");
    QString out = u"CASE"_s;
    Expr subject;
    // Anything but WHEN after CASE is a subject that each WHEN value is compared with. Without a
    // subject, each WHEN holds a condition of its own.
    const bool simple = !isWord("WHEN");
    if (simple) {
        subject = expression();
        // SQLite compares the subject with each WHEN value as "=" does, so a collation on the
        // subject covers all the branches.
        out += u' ' % collated(subject);
    }
    if (!isWord("WHEN"))
        syntaxError();
    while (acceptWord("WHEN")) {
        // A literal WHEN value follows the rule for comparisons: with a column as subject, WHEN 10
        // becomes WHEN CAST(10 AS NUMERIC).
        out += u" WHEN "_s % (simple ? comparedNumber(expression(), subject) : expression()).sql;
        expectWord("THEN");
        out += u" THEN "_s % expression().sql;
    }
    if (acceptWord("ELSE"))
        out += u" ELSE "_s % expression().sql;
    expectWord("END");
    return Expr { out % u" END"_s };
}

// A number literal compared with anything but a number literal takes NUMERIC
// affinity, so that SQLite converts a text on the other side to a number as
// SQL Server does ('010' = 10). Parameters and IN lists keep SQLite's rules.
Expr Parser::comparedNumber(const Expr &e, const Expr &other) const
{
    // Signed and parenthesised literals count too, so comparing a column with -5 writes CAST(-5 AS
    // NUMERIC). Between two literals nothing is cast.
    if (!e.numberLiteral || other.numberLiteral)
        return e;
    return Expr { u"CAST("_s % e.sql % u" AS NUMERIC)"_s };
}

Expr Parser::serverProperty()
{
    // The property name may be any expression, so it is matched at run time, in lower case. A name
    // not listed gives NULL, as the CASE has no ELSE.
    const QList<Expr> args = arguments(u"SERVERPROPERTY"_s, 1, 1);
    return Expr { u"CASE lower("_s % args[0].sql
        % u") WHEN 'productversion' THEN sqlite_version() WHEN 'productlevel' THEN 'RTM' WHEN 'edition' THEN "
          u"'SQLite' WHEN 'engineedition' THEN 0 WHEN 'servername' THEN 'SQLite' END"_s };
}

} // namespace plat::db::tsql
