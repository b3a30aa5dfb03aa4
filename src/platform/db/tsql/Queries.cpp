// Queries: WITH, compound selects, TOP to LIMIT, select lists with T-SQL's
// alias forms, FROM/JOIN trees with table hints dropped, and table names
// qualified with their database.
#include "platform/db/Types.h"
#include "platform/db/tsql/Parser.h"

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Table hints that only steer SQL Server's locking or plans: dropped.
const QSet<QString> &droppedHints()
{
    // Built once, on the first call. Entries must be upper case, because tableHints() upper-cases
    // the word it looks up.
    static const QSet<QString> set {
        u"NOLOCK"_s,
        u"READUNCOMMITTED"_s,
        u"UPDLOCK"_s,
        u"ROWLOCK"_s,
        u"HOLDLOCK"_s,
        u"PAGLOCK"_s,
        u"TABLOCK"_s,
        u"TABLOCKX"_s,
        u"XLOCK"_s,
        u"READCOMMITTED"_s,
        u"READCOMMITTEDLOCK"_s,
        u"REPEATABLEREAD"_s,
        u"SERIALIZABLE"_s,
        u"NOWAIT"_s,
        u"READPAST"_s,
    };
    return set;
}

// Catalog tables of SQL Server that have no stand-in yet.
const QSet<QString> &catalogTables()
{
    // Upper case, to match the upper-cased name resolve() looks up. SYSOBJECTS is listed although
    // catalogSource() can provide it: a name that reaches resolve() by another way, such as
    // through tableName(), is still refused.
    static const QSet<QString> set {
        u"SYSOBJECTS"_s,
        u"SYSCOLUMNS"_s,
        u"SYSINDEXES"_s,
        u"SYSDATABASES"_s,
        u"SYSUSERS"_s,
        u"SYSTYPES"_s,
        u"SYSPROCESSES"_s,
        u"SYSCOMMENTS"_s,
        u"SYSINDEXKEYS"_s,
    };
    return set;
}

} // namespace

// Collects the terms before writing them out, because where a TOP limit goes depends on whether
// the query turns out to have one term or several. Called again for CTE bodies, parenthesized
// terms and derived tables.
QString Parser::queryExpression()
{
    DepthGuard guard(*this);
    // Raises m_queryDepth for the length of this call and lowers it on every way out, exceptions
    // included. primarySource() compares it with m_sourcesDepth, so a wrong count would mix the
    // tables of subqueries into the collected ones.
    struct QueryLevel {
        explicit QueryLevel(int &depth) : m_depth(++depth) { }
        ~QueryLevel() { --m_depth; }
        int &m_depth;
    } level(m_queryDepth);
    // The number of CTE scopes on entry; after ORDER BY the list is cut back to it, so names
    // defined here are unknown to the enclosing query.
    const qsizetype scopes = m_cteScopes.size();
    QString with;
    if (acceptWord("WITH")) {
        m_cteScopes.append(QSet<QString>());
        QStringList ctes;
        do {
            const QString cte = name();
            // The name goes into scope before its body is read, so a CTE can refer to itself and
            // later ones can refer to it. resolve() then leaves the name without a database.
            m_cteScopes.last().insert(cte.toUpper());
            QString def = quoteName(cte);
            if (acceptOp("(")) {
                QStringList columns { quoteName(name()) };
                while (acceptOp(","))
                    columns << quoteName(name());
                expectOp(")");
                def += u'(' % columns.join(u", "_s) % u')';
            }
            expectWord("AS");
            expectOp("(");
            def += u" AS ("_s % queryExpression() % u')';
            expectOp(")");
            ctes << def;
        } while (acceptOp(","));
        with = u"WITH "_s % ctes.join(u", "_s) % u' ';
    }

    QList<Term> terms { queryTerm() };
    // Holds one operator fewer than there are terms: ops[i - 1] stands between terms i - 1 and i.
    QStringList ops;
    for (;;) {
        if (acceptWord("UNION"))
            ops << (acceptWord("ALL") ? u"UNION ALL"_s : u"UNION"_s);
        else if (acceptWord("EXCEPT"))
            ops << u"EXCEPT"_s;
        else if (acceptWord("INTERSECT"))
            ops << u"INTERSECT"_s;
        else
            break;
        terms << queryTerm();
    }
    // ORDER BY belongs to the whole compound, so it is read after the last term. The CTE scopes
    // are still open here, since a subquery in it may name a CTE.
    const QString orderBy = orderByClause();
    if (isWord("FOR"))
        unsupported(u"FOR XML / FOR BROWSE"_s);
    if (isWord("OPTION"))
        unsupported(u"OPTION (query hints)"_s);
    while (m_cteScopes.size() > scopes)
        m_cteScopes.removeLast();

    QString out;
    // The limit has to follow the order in SQLite: without a current database, SELECT TOP 5 a FROM
    // t ORDER BY a becomes SELECT a FROM t ORDER BY a LIMIT 5.
    if (terms.size() == 1 && !terms[0].parenthesized) {
        out = terms[0].sql % orderBy;
        if (!terms[0].limit.isEmpty())
            out += u" LIMIT "_s % terms[0].limit;
    } else if (terms.size() == 1) {
        // The inner text may already end in its own ORDER BY or LIMIT, so an outer order can't
        // simply be appended and needs a subquery. Without an outer order the parentheses are just
        // dropped.
        out = orderBy.isEmpty() ? terms[0].sql : u"SELECT * FROM ("_s % terms[0].sql % u')' % orderBy;
    } else {
        // SQLite takes LIMIT only at the end of a compound: members with TOP become subqueries
        for (qsizetype i = 0; i < terms.size(); ++i) {
            // For example, SELECT TOP 1 a FROM t UNION SELECT b FROM u becomes SELECT * FROM
            // (SELECT a FROM t LIMIT 1) UNION SELECT b FROM u. A parenthesized member is wrapped
            // the same way, as SQLite doesn't take a bare parenthesized SELECT in a compound.
            const Term &t = terms[i];
            if (i > 0)
                out += u' ' % ops[i - 1] % u' ';
            if (t.parenthesized)
                out += u"SELECT * FROM ("_s % t.sql % u')';
            else if (!t.limit.isEmpty())
                out += u"SELECT * FROM ("_s % t.sql % u" LIMIT "_s % t.limit % u')';
            else
                out += t.sql;
        }
        out += orderBy;
    }
    return with % out;
}

Parser::Term Parser::queryTerm()
{
    if (acceptOp("(")) {
        Term t;
        // The nested call has already written any TOP into its text as LIMIT, so this term's limit
        // stays empty.
        t.sql = queryExpression();
        t.parenthesized = true;
        expectOp(")");
        return t;
    }
    return selectCore();
}

// Translates one SELECT up to HAVING. The TOP value is handed back in Term::limit instead of being
// written, because ORDER BY, which must come before LIMIT, is read later by queryExpression().
Parser::Term Parser::selectCore()
{
    expectWord("SELECT");
    Term term;
    QString out = u"SELECT "_s;
    if (acceptWord("DISTINCT"))
        out += u"DISTINCT "_s;
    else
        acceptWord("ALL");
    if (acceptWord("TOP"))
        term.limit = topClause();
    QStringList items { selectItem() };
    while (acceptOp(","))
        items << selectItem();
    out += items.join(u", "_s);
    if (isWord("INTO"))
        unsupported(u"SELECT ... INTO"_s);
    // comparisons of a query on the catalog ignore case, as the catalog's collation does
    const bool outerCatalog = m_catalog;
    // Saved and cleared so that the flag tells about this FROM clause alone. Putting the old value
    // back afterwards keeps a derived table over the catalog from marking the query around it.
    const bool outerSeen = m_catalogSeen;
    m_catalogSeen = false;
    if (acceptWord("FROM"))
        out += u" FROM "_s % fromClause();
    // Takes effect from WHERE on. Subqueries in those clauses set their own value and put this one
    // back when they end.
    m_catalog = m_catalogSeen;
    m_catalogSeen = outerSeen;
    // Puts the outer query's m_catalog back on return and also when a clause throws.
    struct Restore {
        ~Restore() { m_flag = m_value; }
        bool &m_flag;
        bool m_value;
    } restore { m_catalog, outerCatalog };
    if (acceptWord("WHERE"))
        out += u" WHERE "_s % expression().sql;
    if (acceptWord("GROUP")) {
        expectWord("BY");
        if (isWord("ALL"))
            unsupported(u"GROUP BY ALL"_s);
        QStringList groups { expression().sql };
        while (acceptOp(","))
            groups << expression().sql;
        if (isWord("WITH"))
            unsupported(u"GROUP BY ... WITH ROLLUP/CUBE"_s);
        out += u" GROUP BY "_s % groups.join(u", "_s);
    }
    if (acceptWord("HAVING"))
        out += u" HAVING "_s % expression().sql;
    term.sql = out;
    return term;
}

QString Parser::topClause()
{
    // A bare limit is taken as a single token and not through expression(), which would read the
    // star of TOP 5 * FROM t as a multiplication. In parentheses the end is clear, so a full
    // expression is allowed.
    QString limit;
    if (acceptOp("(")) {
        limit = expression().sql;
        expectOp(")");
    } else if (peek().kind == Token::Number) {
        limit = take().text;
    } else if (peek().kind == Token::Param) {
        limit = parameterText(take().param);
    } else {
        syntaxError();
    }
    if (isWord("PERCENT"))
        unsupported(u"TOP ... PERCENT"_s);
    if (isWord("WITH") && isWord("TIES", 1))
        unsupported(u"TOP ... WITH TIES"_s);
    return limit;
}

QString Parser::selectItem()
{
    if (acceptOp("*"))
        return u"*"_s;
    // alias = expression
    const Token &first = peek();
    // Looks one token ahead, so this form must be tried before expression() consumes the name:
    // total = a + b becomes a + b AS total. A word that starts with @ would be an assignment and
    // is refused, while a quoted name may start with it.
    if ((isName() || first.kind == Token::String) && isOp("=", 1)) {
        if (first.text.startsWith(u'@') && first.kind == Token::Word)
            unsupported(u"variable assignment "_s % first.text);
        const QString alias = take().text;
        take();
        return expression().sql % u" AS "_s % quoteName(alias);
    }
    const QString sql = expression().sql;
    const QString alias = columnAlias();
    return alias.isEmpty() ? sql : sql % u" AS "_s % quoteName(alias);
}

QString Parser::columnAlias()
{
    // After AS even a reserved word is accepted. Without AS just an unreserved or quoted name or a
    // string counts, otherwise the FROM that follows the last item would be taken as its alias.
    if (acceptWord("AS")) {
        const Token &t = peek();
        if (t.kind != Token::Word && t.kind != Token::Quoted && t.kind != Token::String)
            syntaxError();
        return take().text;
    }
    if (isName() || peek().kind == Token::String)
        return take().text;
    return QString();
}

QString Parser::fromClause()
{
    QString out = tableSource();
    while (acceptOp(","))
        out += u", "_s % tableSource();
    return out;
}

QString Parser::tableSource()
{
    DepthGuard guard(*this);
    // Joins are appended from left to right until joinTail() returns an empty text, its sign that
    // no join follows.
    QString out = primarySource();
    for (;;) {
        const QString join = joinTail();
        if (join.isEmpty())
            return out;
        out += join;
    }
}

// One join onto the source read so far, or nothing.
QString Parser::joinTail()
{
    DepthGuard guard(*this);
    QString kind;
    if (isWord("CROSS") || isWord("OUTER")) {
        // APPLY is checked first so that it is reported by name and not as a missing JOIN.
        if (isWord("APPLY", 1))
            unsupported(peek().text.toUpper() % u" APPLY"_s);
        if (acceptWord("CROSS")) {
            expectWord("JOIN");
            // A cross join has no ON, so just one source is read here; joins after it are left to
            // the loop of the caller.
            return u" CROSS JOIN "_s % primarySource();
        }
        syntaxError();
    }
    if (acceptWord("INNER")) {
        kind = u"INNER JOIN"_s;
    } else if (isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) {
        // OUTER is optional and adds nothing: LEFT OUTER JOIN and LEFT JOIN both become LEFT JOIN.
        kind = take().text.toUpper();
        acceptWord("OUTER");
        kind += u" JOIN"_s;
    } else if (isWord("JOIN")) {
        kind = u"JOIN"_s;
    } else {
        return QString();
    }
    if (isWord("LOOP") || isWord("HASH") || isWord("MERGE") || isWord("REMOTE"))
        unsupported(u"join hint "_s % peek().text.toUpper());
    expectWord("JOIN");
    // A JOIN B JOIN C ON .. ON ..: the inner join is parenthesized for SQLite
    QString source = primarySource();
    // A join that starts before this one's ON belongs to the source just read. In a JOIN b JOIN c
    // ON p ON q, the recursive call takes JOIN c ON p, giving JOIN (b JOIN c ON p) ON q. In the
    // usual a JOIN b ON p JOIN c ON q, ON follows b at once, nested stays empty and the caller's
    // loop picks up c.
    QString nested;
    for (QString more = joinTail(); !more.isEmpty(); more = joinTail())
        nested += more;
    if (!nested.isEmpty())
        source = u'(' % source % nested % u')';
    expectWord("ON");
    return u' ' % kind % u' ' % source % u" ON "_s % expression().sql;
}

QString Parser::primarySource()
{
    if (isOp("(")) {
        // Looks past the parenthesis to tell a derived table from a parenthesized join tree, which
        // has no alias of its own.
        if (startsQuery(1)) {
            take();
            const QString query = queryExpression();
            expectOp(")");
            if (isOp("("))
                unsupported(u"column aliases of a derived table"_s);
            return u'(' % query % u')' % tableAlias();
        }
        take();
        const QString inner = tableSource();
        expectOp(")");
        return u'(' % inner % u')';
    }
    const QStringList parts = multipartName();
    // Must come before resolve(), which refuses INFORMATION_SCHEMA and sysobjects names.
    const QString catalog = catalogSource(parts);
    if (!catalog.isEmpty())
        return catalog;
    const TableName table = resolve(parts);
    // Hints are read both before and after the alias, because t (NOLOCK) a and t a WITH (NOLOCK)
    // both occur.
    tableHints();
    QString aliasName;
    if (acceptWord("AS"))
        aliasName = name();
    else if (isName() && !isWord("WITH"))
        aliasName = take().text;
    tableHints();
    // Collects the tables for a caller that set m_sources, and just at the depth it asked for, so
    // tables of subqueries stay out.
    if (m_sources && m_queryDepth == m_sourcesDepth)
        m_sources->push_back(Source { table, aliasName });
    return aliasName.isEmpty() ? table.sql() : table.sql() % u" AS "_s % quoteName(aliasName);
}

// INFORMATION_SCHEMA views and sysobjects of a database, as derived tables
// named like the view (so "TABLES.TABLE_NAME" qualifies their columns).
QString Parser::catalogSource(const QStringList &parts)
{
    // An empty result tells primarySource() that this is an ordinary table. sysobjects counts as
    // the catalog's when it stands alone or its schema is empty or dbo: db..sysobjects splits into
    // db, an empty part and sysobjects, and reads from db.
    const QString last = parts.last();
    const bool information = parts.size() >= 2
        && parts.at(parts.size() - 2).compare(u"INFORMATION_SCHEMA"_s, Qt::CaseInsensitive) == 0;
    const bool sysobjects = last.compare(u"sysobjects"_s, Qt::CaseInsensitive) == 0
        && (parts.size() == 1 || parts.at(parts.size() - 2).isEmpty()
            || parts.at(parts.size() - 2).compare(u"dbo"_s, Qt::CaseInsensitive) == 0);
    if (!information && !sysobjects)
        return QString();
    if (parts.size() > 3)
        unsupported(u"linked server name "_s % parts.join(u'.'));
    const QString database = parts.size() == 3 ? parts.first() : m_current;
    if (database.isEmpty())
        unsupported(u"catalog views without a current database"_s);
    const QString view
        = information ? catalogView(last.toUpper(), database) : catalogView(u"SYSOBJECTS"_s, database);
    if (view.isEmpty())
        unsupported(u"INFORMATION_SCHEMA."_s % last);
    // This path bypasses resolve(), so the database has to be registered here.
    useDatabase(database);
    tableHints();
    QString alias = tableAlias();
    if (alias.isEmpty())
        alias = u" AS "_s % quoteName(information ? last.toUpper() : last);
    m_catalogSeen = true;
    return u'(' % view % u')' % alias;
}

QString Parser::tableAlias()
{
    if (acceptWord("AS"))
        return u" AS "_s % quoteName(name());
    if (isName() && !isWord("WITH"))
        return u" AS "_s % quoteName(take().text);
    return QString();
}

// WITH (NOLOCK, ...) or the old (NOLOCK): locking and plan hints are dropped.
void Parser::tableHints()
{
    // The form without WITH is recognized by its first word being a known hint. Another
    // parenthesis after a table name is taken as a function call and refused.
    const bool with = isWord("WITH") && isOp("(", 1);
    const bool bare
        = isOp("(") && peek(1).kind == Token::Word && droppedHints().contains(peek(1).text.toUpper());
    if (!with && !bare) {
        if (isOp("("))
            unsupported(u"table-valued function"_s);
        return;
    }
    if (with)
        take();
    expectOp("(");
    do {
        if (peek().kind != Token::Word)
            syntaxError();
        const QString hint = take().text.toUpper();
        // Written as INDEX = x or INDEX(x, ...); either way the index choice is dropped. A hint
        // that is neither this nor in droppedHints() is refused, so that it doesn't vanish
        // unnoticed.
        if (hint == u"INDEX") {
            if (acceptOp("="))
                take();
            else
                skipParenthesized();
        } else if (!droppedHints().contains(hint)) {
            unsupported(u"table hint "_s % hint);
        }
    } while (acceptOp(","));
    expectOp(")");
}

QString Parser::orderByClause()
{
    // The result is empty or starts with a space, so queryExpression() can append it as it is.
    if (!acceptWord("ORDER"))
        return QString();
    expectWord("BY");
    QStringList items;
    do {
        QString item = expression().sql;
        if (acceptWord("DESC"))
            item += u" DESC"_s;
        else if (acceptWord("ASC"))
            item += u" ASC"_s;
        items << item;
    } while (acceptOp(","));
    if (isWord("OFFSET"))
        unsupported(u"ORDER BY ... OFFSET"_s);
    return u" ORDER BY "_s % items.join(u", "_s);
}

TableName Parser::tableName()
{
    const QStringList parts = multipartName();
    return resolve(parts);
}

// The parts are database, schema and table from left to right, and an ordinary schema is dropped.
// With Shop as the current database, dbo.Orders gives Shop and Orders, while Sales..Orders gives
// Sales and Orders.
TableName Parser::resolve(const QStringList &parts)
{
    if (parts.size() > 3)
        unsupported(u"linked server name "_s % parts.join(u'.'));
    const QString table = parts.last();
    if (table.isEmpty())
        syntaxError();
    const QString schema = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    const QString database = parts.size() == 3 ? parts.first() : QString();
    if (schema.compare(u"INFORMATION_SCHEMA"_s, Qt::CaseInsensitive) == 0)
        unsupported(u"INFORMATION_SCHEMA."_s % table);
    if (schema.compare(u"sys"_s, Qt::CaseInsensitive) == 0)
        unsupported(u"sys."_s % table);
    if (catalogTables().contains(table.toUpper()))
        unsupported(u"system table "_s % table);
    // Temporary tables live in SQLite's temp schema, whatever database the name was written with.
    if (table.startsWith(u'#'))
        return TableName { u"temp"_s, table };
    // Just a one-part name can mean a CTE. This has to come before the current database is
    // applied, since SQLite wouldn't find a CTE under a schema-qualified name.
    if (parts.size() == 1) {
        for (const QSet<QString> &scope : m_cteScopes) {
            if (scope.contains(table.toUpper()))
                return TableName { QString(), table };
        }
    }
    const QString db = database.isEmpty() ? m_current : database;
    if (db.isEmpty())
        return TableName { QString(), table };
    useDatabase(db);
    return TableName { db, table };
}

// Keeps the databases in order of first use and with their first spelling: Shop followed by SHOP
// leaves one entry.
void Parser::useDatabase(const QString &name)
{
    for (const QString &known : std::as_const(m_databases)) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    m_databases << name;
}

} // namespace plat::db::tsql
