// Scalar user functions. CREATE FUNCTION keeps the function's text in a view
// "fn:<name>" of the database (so it is part of the schema, of transactions
// and of sysobjects); a call dbo.f(...) becomes qn_udf, which reads that text
// from sqlite_schema, compiles its body into one SQLite expression of the
// parameters, and evaluates it with a statement prepared once per run of the
// calling statement. A body holds DECLARE, SET, SELECT @v = ..., IF/ELSE,
// BEGIN/END and RETURN; IF becomes CASE, variables become their values.
#include "platform/db/tsql/FunctionValues.h"
#include "platform/db/tsql/Parser.h"

#include <QScopeGuard>
#include <memory>

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Above this size, or this many statements run (IF runs the rest of the body
// on both branches), a body is refused rather than expanded further.
constexpr qsizetype maxBodySize = 1 << 20;
// With twelve IFs in a row, each over one bare SET, and a final RETURN, 4095 IFs, 4095 SETs and
// 4096 RETURNs run: 12286 steps. A thirteenth IF makes it 24574, which is refused.
constexpr int maxBodySteps = 20000;

// Shared by createFunction(), which writes it into the view, and definitionOf(), which searches
// for it. If it changes, the functions already stored in databases are no longer found.
QString definitionMarker()
{
    return u"'FN' AS xtype, "_s;
}

// Looks at the last statement alone. An IF without ELSE has an empty otherwise body, which counts
// as not returning, so a RETURN must follow it.
bool returnsAlways(const Parser::Body &body)
{
    if (body.empty())
        return false;
    const Parser::BodyStatement &last = body.back();
    switch (last.kind) {
    case Parser::BodyStatement::Return:
        return true;
    case Parser::BodyStatement::Block:
        return returnsAlways(last.body);
    case Parser::BodyStatement::If:
        return returnsAlways(last.body) && returnsAlways(last.otherwise);
    default:
        return false;
    }
}

} // namespace

Statement Parser::createFunction()
{
    // The caller must have consumed CREATE and nothing after it: this index is where
    // compileFunction() starts again and where the stored text begins.
    const size_t create = m_i - 1;
    for (size_t k = 0; k < create; ++k) {
        if (!(m_tokens[k].kind == Token::Op && m_tokens[k].text == u";"))
            throw DbError(u"'CREATE FUNCTION' must be the first statement in a query batch."_s);
    }
    // The text is stored as written and compiled again in later calls, when a statement parameter
    // would have no value.
    for (const Token &t : m_tokens) {
        if (t.kind == Token::Param)
            unsupported(u"parameters in CREATE FUNCTION"_s);
    }
    m_i = create;
    // Compiling here makes errors in the body show at CREATE time. Just the name is used; the
    // expression is built again from the stored text when the function is called.
    const CompiledFunction f = compileFunction();
    if (m_current.isEmpty())
        unsupported(u"CREATE FUNCTION without a current database"_s);
    useDatabase(m_current);
    // Token positions refer to m_text, so the parser must have been given the very text its tokens
    // came from.
    const QString text = m_text.mid(m_tokens[create].pos).trimmed();
    const TableName view { m_current, functionObjectName(f.name) };
    const QString sql = u"CREATE VIEW "_s % view.sql() % u" AS SELECT "_s % definitionMarker()
        % quoteString(text) % u" AS definition"_s;
    return Statement { .kind = Translation::Kind::Statement, .sql = { sql } };
}

// CREATE FUNCTION [dbo.]f (@p type, ...) RETURNS type [WITH ...] [AS] BEGIN ... END
CompiledFunction Parser::compileFunction()
{
    // Works in two passes: bodyStatements() turns the body into a tree that holds token positions,
    // then runBody() walks the tree and reads the expressions again with the variables' values.
    // createFunction() and the cache in compiled() both come through here.
    expectWord("CREATE");
    expectWord("FUNCTION");
    CompiledFunction f;
    const QStringList parts = multipartName();
    if (parts.size() > 2)
        unsupported(u"CREATE FUNCTION in another database"_s);
    f.name = parts.last();
    Variables parameters;
    expectOp("(");
    if (!isOp(")")) {
        do {
            const Token &t = take();
            if (t.kind != Token::Word || !t.text.startsWith(u'@'))
                syntaxError();
            acceptWord("AS");
            const SqlType type = dataType();
            if (isOp("=") || isWord("READONLY"))
                unsupported(u"parameter defaults of a function"_s);
            // The first parameter gets ?1, the second ?2. The stored value is the marker converted
            // to the declared type, so the body sees the argument as that type. Keys are lower
            // case, as variable() looks names up that way.
            const QString marker = u'?' % QString::number(f.parameters.size() + 1);
            parameters.insert(t.text.toLower(), Variable { assigned(type, Expr { marker }), type });
            f.parameters << t.text;
        } while (acceptOp(","));
    }
    expectOp(")");
    expectWord("RETURNS");
    if (isWord("TABLE") || (peek().kind == Token::Word && peek().text.startsWith(u'@')))
        unsupported(u"table-valued function"_s);
    const SqlType returns = dataType();
    if (acceptWord("WITH")) {
        do {
            if (!acceptWord("SCHEMABINDING") && !acceptWord("ENCRYPTION"))
                unsupported(u"function option "_s % peek().text.toUpper());
        } while (acceptOp(","));
    }
    acceptWord("AS");
    if (!isWord("BEGIN"))
        unsupported(u"inline function without BEGIN ... END"_s);
    take();
    Body body;
    {
        // While this is set, variable() answers NULL for every name, because the first pass just
        // needs to find where expressions end. The guard clears it even if the body doesn't parse.
        m_scanning = true;
        const auto endScan = qScopeGuard([this] { m_scanning = false; });
        body = bodyStatements();
    }
    while (acceptOp(";")) { }
    if (peek().kind != Token::End)
        syntaxError();
    // Checked before the body is run, so that each path through runBody() ends in a RETURN.
    if (!returnsAlways(body))
        throw DbError(u"The last statement included within a function must be a return statement."_s);
    // The frames hold pointers into body, which therefore has to stay alive and unchanged until
    // runBody() returns.
    f.expression = runBody(Frames { { &body, 0 } }, parameters, returns, 0);
    return f;
}

// Statements up to the END of the block (consumed).
Parser::Body Parser::bodyStatements()
{
    // The caller has already consumed BEGIN. Reaching the end of the text before END is a syntax
    // error, which also keeps the loop from running on at the last token.
    DepthGuard guard(*this);
    Body out;
    for (;;) {
        if (acceptOp(";"))
            continue;
        if (acceptWord("END"))
            return out;
        if (peek().kind == Token::End)
            syntaxError();
        bodyStatement(out);
    }
}

void Parser::bodyStatement(Body &out)
{
    DepthGuard guard(*this);
    // Parses the expression just to move past it and returns its first token's index. Token 0
    // can't start one, as CREATE comes earlier, so 0 is free to mean no expression.
    const auto skipExpression = [this] {
        const size_t at = m_i;
        expression();
        return at;
    };
    if (acceptWord("DECLARE")) {
        do {
            const Token &t = take();
            if (t.kind != Token::Word || !t.text.startsWith(u'@'))
                syntaxError();
            BodyStatement s;
            s.kind = BodyStatement::Declare;
            s.variable = t.text;
            acceptWord("AS");
            if (isWord("TABLE") || isWord("CURSOR"))
                unsupported(u"DECLARE ... "_s % peek().text.toUpper());
            s.type = dataType();
            if (acceptOp("="))
                s.expression = skipExpression();
            out.push_back(s);
        } while (acceptOp(","));
        return;
    }
    if (isWord("SET") || isWord("SELECT")) {
        const bool select = isWord("SELECT");
        take();
        // SELECT @a = 1, @b = @a becomes two Set statements in that order, so the second sees the
        // new value of @a. SET takes one assignment, hence the test of select in the loop
        // condition.
        do {
            const Token &t = take();
            if (t.kind != Token::Word || !t.text.startsWith(u'@'))
                unsupported(select ? u"SELECT in a function body"_s : u"SET option in a function body"_s);
            if (!isOp("="))
                unsupported(u"compound assignment"_s);
            take();
            BodyStatement s;
            s.kind = BodyStatement::Set;
            s.variable = t.text;
            s.expression = skipExpression();
            out.push_back(s);
        } while (select && acceptOp(","));
        if (select && isWord("FROM"))
            unsupported(u"SELECT ... FROM in a function body"_s);
        return;
    }
    if (acceptWord("IF")) {
        BodyStatement s;
        s.kind = BodyStatement::If;
        s.expression = skipExpression();
        bodyStatement(s.body);
        // Semicolons between the first branch and ELSE are skipped; otherwise the ELSE would be
        // left over as a statement of its own.
        while (acceptOp(";")) { }
        if (acceptWord("ELSE"))
            bodyStatement(s.otherwise);
        out.push_back(s);
        return;
    }
    if (acceptWord("BEGIN")) {
        BodyStatement s;
        s.kind = BodyStatement::Block;
        s.body = bodyStatements();
        out.push_back(s);
        return;
    }
    if (acceptWord("RETURN")) {
        if (isWord("END") || isOp(";"))
            unsupported(u"RETURN without a value"_s);
        BodyStatement s;
        s.kind = BodyStatement::Return;
        s.expression = skipExpression();
        out.push_back(s);
        return;
    }
    if (peek().kind == Token::Word)
        unsupported(peek().text.toUpper() % u" in a function body"_s);
    syntaxError();
}

// The function's result from the statements still to run: IF becomes CASE
// WHEN with the rest of the body run on both branches.
QString Parser::runBody(Frames frames, Variables vars, const SqlType &returns, int depth)
{
    // Frames and variables are passed by value, so the two branches of an IF can't disturb each
    // other. The depth grows by one with each IF on the current path.
    if (++depth > 64)
        throw DbError(u"The function body is too complex to translate."_s);
    // Variables are replaced by their text, so a body can grow quickly: each SET @a = @a + @a
    // roughly doubles the value. The check stops this before the text gets out of hand.
    const auto checkSize = [](const QString &sql) {
        if (sql.size() > maxBodySize)
            throw DbError(u"The function body is too large to translate."_s);
        return sql;
    };
    while (!frames.empty()) {
        // A finished list is dropped and the walk goes on in the list around it, just after the
        // block or branch that was entered.
        if (frames.back().second >= frames.back().first->size()) {
            frames.pop_back();
            continue;
        }
        // The position moves on before the statement runs, so the copies an IF makes resume after
        // that IF. The reference points into the body and not into frames, so pushing a frame
        // leaves it valid.
        const BodyStatement &s = (*frames.back().first)[frames.back().second++];
        if (++m_bodySteps > maxBodySteps)
            throw DbError(u"The function body is too large to translate."_s);
        switch (s.kind) {
        case BodyStatement::Declare:
            vars.insert(s.variable.toLower(),
                Variable {
                    s.expression ? checkSize(assigned(s.type, expressionAt(s.expression, vars))) : u"NULL"_s,
                    s.type });
            break;
        case BodyStatement::Set: {
            const auto it = vars.constFind(s.variable.toLower());
            if (it == vars.constEnd())
                throw DbError(u"Must declare the scalar variable \""_s % s.variable % u"\"."_s);
            // Copied out because the iterator can't be relied on once insert() changes the hash.
            // The new value is built before the insert, so SET @a = @a + 1 still reads the old @a.
            const SqlType type = it->type;
            vars.insert(s.variable.toLower(),
                Variable { checkSize(assigned(type, expressionAt(s.expression, vars))), type });
            break;
        }
        case BodyStatement::Return:
            return assigned(returns, expressionAt(s.expression, vars));
        case BodyStatement::Block:
            frames.push_back({ &s.body, 0 });
            break;
        case BodyStatement::If: {
            const QString condition = expressionAt(s.expression, vars).sql;
            // Both copies include what follows the IF, with the branch on top. For IF @a > 0 SET
            // @b = 1; RETURN @b the first ends with @b as 1 and the second with its earlier value,
            // giving CASE WHEN ... THEN ... ELSE ... END. A NULL condition goes to ELSE, as in
            // T-SQL.
            Frames yes = frames;
            yes.push_back({ &s.body, 0 });
            Frames no = frames;
            no.push_back({ &s.otherwise, 0 });
            return checkSize(u"CASE WHEN "_s % condition % u" THEN "_s % runBody(yes, vars, returns, depth)
                % u" ELSE "_s % runBody(no, vars, returns, depth) % u" END"_s);
        }
        }
    }
    return u"NULL"_s;
}

Expr Parser::expressionAt(size_t position, const Variables &vars)
{
    // Jumps to the expression's tokens and back. The guard restores position and variables even if
    // expression() throws, and saving the old pointer lets calls nest.
    const size_t saved = m_i;
    const Variables *savedVars = m_variables;
    m_i = position;
    m_variables = &vars;
    const auto restore = qScopeGuard([&] {
        m_i = saved;
        m_variables = savedVars;
    });
    return expression();
}

QString Parser::assigned(const SqlType &type, const Expr &value) const
{
    return conversion(type, value, u"NULL"_s);
}

Expr Parser::variable(const QString &name)
{
    // Even an undeclared name passes during the scan; it is reported when runBody() evaluates the
    // expression.
    if (m_scanning)
        return Expr { u"NULL"_s };
    if (!m_variables)
        unsupported(u"variable "_s % name);
    const auto it = m_variables->constFind(name.toLower());
    if (it == m_variables->constEnd())
        throw DbError(u"Must declare the scalar variable \""_s % name % u"\"."_s);
    // The value may be a whole expression, and the parentheses keep it together inside a larger
    // one. They also let the result count as primary.
    Expr e { u'(' % it->sql % u')' };
    e.real = it->type.name == u"FLOAT" || it->type.name == u"REAL";
    return e;
}

// dbo.f(args) or DB.dbo.f(args): qn_udf(name, definition, database, args...).
Expr Parser::userFunctionCall(const QStringList &parts)
{
    if (parts.size() > 3)
        unsupported(u"linked server name "_s % parts.join(u'.'));
    const QString database = parts.size() == 3 ? parts.first() : m_current;
    const QString schema = database.isEmpty() ? QString() : quoteName(database) % u'.';
    if (!database.isEmpty())
        useDatabase(database);
    // callFunction() relies on this order: name, view text, database, then the arguments. If the
    // function doesn't exist the subquery yields NULL, which is reported there.
    QStringList args { quoteString(u"dbo."_s % parts.last()),
        u"(SELECT sql FROM "_s % schema % u"sqlite_schema WHERE type = 'view' AND name = "_s
            % quoteString(functionObjectName(parts.last())) % u" COLLATE NOCASE)"_s,
        quoteString(database) };
    expectOp("(");
    if (!isOp(")")) {
        do {
            if (isWord("DEFAULT"))
                unsupported(u"DEFAULT as a function argument"_s);
            args << expression().sql;
        } while (acceptOp(","));
    }
    expectOp(")");
    return Expr { u"qn_udf("_s % args.join(u", "_s) % u')' };
}

namespace fn {

namespace {

// The CREATE FUNCTION text kept in the view's definition.
QString definitionOf(const QString &viewSql)
{
    // Finds the literal after the marker and turns doubled quotes back into single ones, so
    // 'it''s' gives it's. The result is empty if the marker or the closing quote is absent.
    qsizetype i = viewSql.indexOf(definitionMarker());
    if (i < 0)
        return QString();
    i += definitionMarker().size();
    if (i >= viewSql.size() || viewSql.at(i) != u'\'')
        return QString();
    QString out;
    for (++i; i < viewSql.size(); ++i) {
        if (viewSql.at(i) == u'\'') {
            if (i + 1 < viewSql.size() && viewSql.at(i + 1) == u'\'') {
                out += u'\'';
                ++i;
                continue;
            }
            return out;
        }
        out += viewSql.at(i);
    }
    return QString();
}

const CompiledFunction &compiled(const QString &definition, const QString &database)
{
    // One cache per thread, so no lock is needed. The key contains the whole definition, so a
    // changed function simply misses and compiles anew. The returned reference may die with the
    // next miss, so callers must not keep it.
    thread_local QHash<QString, CompiledFunction> cache;
    const QString key = database % u'\x1f' % definition;
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 256)
        cache.clear();
    // The parser keeps a reference to the tokens, so they must outlive it.
    const std::vector<Token> tokens = lex(definition);
    Parser parser(tokens, Context { database }, definition);
    CompiledFunction f = parser.compileFunction();
    // the texts outlive the definition's tokens
    ownText(f.name);
    ownText(f.expression);
    for (QString &parameter : f.parameters)
        ownText(parameter);
    return *cache.insert(key, std::move(f));
}

struct Prepared {
    QString definition;
    QString database;
    int parameters = 0;
    sqlite3_stmt *stmt = nullptr;
    // Finalizing a null statement does nothing, so an object whose prepare failed can be destroyed
    // as well.
    ~Prepared() { sqlite3_finalize(stmt); }
};

void destroyPrepared(void *p)
{
    delete static_cast<Prepared *>(p);
}

// Counts the qn_udf calls in progress on this thread. A function that calls another, or itself,
// comes back into callFunction() from within sqlite3_step().
thread_local int nesting = 0;

struct Nesting {
    Nesting() { ++nesting; }
    ~Nesting() { --nesting; }
};

// qn_udf(name, view sql, database, args...)
void callFunction(sqlite3_context *c, int n, sqlite3_value **v)
{
    const QString name = textOf(v[0]);
    if (isNull(v[1]))
        return setError(c,
            u"Cannot find either column \"dbo\" or the user-defined function or aggregate \""_s % name
                % u"\", or the name is ambiguous."_s);
    if (nesting >= 32)
        return setError(
            c, u"Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32)."_s);
    const QString definition = definitionOf(textOf(v[1]));
    const QString database = textOf(v[2]);
    sqlite3 *db = sqlite3_context_db_handle(c);
    // Kept under argument 0, the name: it is a literal in the translated call, and SQLite keeps
    // such data between calls just for constant arguments.
    auto *kept = static_cast<Prepared *>(sqlite3_get_auxdata(c, 0));
    // Owns a new statement until SQLite takes it over at the end. On an early error return, or if
    // the kept statement is still busy, it is finalized here instead.
    std::unique_ptr<Prepared> fresh;
    Prepared *p = kept;
    // A statement that is still being stepped can't take new bindings, so a call that meets one
    // prepares its own.
    if (!p || p->definition != definition || p->database != database || sqlite3_stmt_busy(p->stmt)) {
        fresh = std::make_unique<Prepared>();
        fresh->definition = definition;
        fresh->database = database;
        // Exceptions must not pass through SQLite's C code, so they become the SQL error of this
        // call.
        try {
            const CompiledFunction &f = compiled(definition, database);
            fresh->parameters = int(f.parameters.size());
            const QByteArray sql = (u"SELECT "_s % f.expression).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &fresh->stmt, nullptr) != SQLITE_OK)
                return setError(c, name % u": "_s % QString::fromUtf8(sqlite3_errmsg(db)));
        } catch (const std::exception &e) {
            return setError(c, name % u": "_s % QString::fromUtf8(e.what()));
        }
        p = fresh.get();
    }
    // The name, the view text and the database come first: dbo.f(1, 2) arrives with n = 5 and
    // given = 2, and v[3] is bound to ?1.
    const int given = n - 3;
    if (given < p->parameters)
        return setError(c,
            u"An insufficient number of arguments were supplied for the procedure or function "_s % name
                % u'.');
    if (given > p->parameters)
        return setError(c, u"Procedure or function "_s % name % u" has too many arguments specified."_s);
    for (int i = 0; i < given; ++i)
        sqlite3_bind_value(p->stmt, i + 1, v[i + 3]);
    {
        Nesting nest;
        const int rc = sqlite3_step(p->stmt);
        if (rc == SQLITE_ROW)
            sqlite3_result_value(c, sqlite3_column_value(p->stmt, 0));
        else
            setError(c, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // Reset comes after the result and the error text have been taken, since it ends the life of
    // the column value. Clearing the bindings then lets go of the arguments while the statement
    // waits for the next call.
    sqlite3_reset(p->stmt);
    sqlite3_clear_bindings(p->stmt);
    // kept with the calling statement until it completes
    if (fresh && !kept)
        sqlite3_set_auxdata(c, 0, fresh.release(), &destroyPrepared);
    else if (fresh && kept && !sqlite3_stmt_busy(kept->stmt))
        sqlite3_set_auxdata(c, 0, fresh.release(), &destroyPrepared);
}

} // namespace

void registerRoutineFunctions(sqlite3 *db)
{
    // SQL functions belong to one connection, so this is needed for each connection that runs
    // translated calls. The -1 accepts any number of arguments; callFunction() compares it with
    // the function's parameters.
    const int rc = sqlite3_create_function_v2(
        db, "qn_udf", -1, SQLITE_UTF8, nullptr, &callFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot register qn_udf");
}

} // namespace fn

} // namespace plat::db::tsql
