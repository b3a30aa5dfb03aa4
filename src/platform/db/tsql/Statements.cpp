// Statements: SELECT, INSERT without INTO, UPDATE, DELETE without FROM,
// TRUNCATE, the DDL of the creation scripts, USE, transactions and SET options.
#include "platform/db/Types.h"
#include "platform/db/tsql/Parser.h"

#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

using Kind = Translation::Kind;

// Statements T-SQL has that the embedded database does not run.
const QSet<QString> &unsupportedStatements()
{
    // Built on first use and shared after that. The keys are upper case, so the caller must fold
    // the word before the lookup. statement() looks here after its own handlers, which is why
    // ALTER can be listed although ALTER followed by a word goes to alterStatement().
    static const QSet<QString> set {
        u"ALTER"_s,
        u"DECLARE"_s,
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
    // setStatement() refuses an option that is not listed here. Being listed is not enough,
    // though: needsSetting() then decides whether ON or OFF is acceptable for it.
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
    // True means the caller must refuse the setting. SET ANSI_NULLS OFF gives true because NULL
    // comparisons would change meaning, while SET ANSI_NULLS ON gives false and passes.
    if (option == u"ANSI_NULLS" || option == u"QUOTED_IDENTIFIER" || option == u"CONCAT_NULL_YIELDS_NULL")
        return !on;
    // The reverse case: ON would make T-SQL open a transaction by itself before a statement, which
    // nothing here reproduces, so OFF is the accepted setting.
    if (option == u"IMPLICIT_TRANSACTIONS")
        return on;
    // The remaining options pass with either setting.
    return false;
}

// The SQLite column type for a T-SQL one. The name keeps the T-SQL type so the
// driver can describe the column; a suffix picks SQLite's storage where the
// T-SQL name alone would pick the wrong one (decimals must divide as decimals,
// dates stay texts, binaries stay blobs).
QString columnType(const SqlType &t)
{
    // Names are compared in upper case. A negative length or scale means none was given, and a
    // length of 0 selects the unbounded form of a text or binary type.
    const QString &n = t.name;
    // Puts back the size as far as it is known: FLOAT with length 53 gives FLOAT(53), and a type
    // without a length stays bare.
    const auto sized = [&](const QString &name) {
        if (t.length < 0)
            return name;
        if (t.scale < 0)
            return QString(name % u'(' % QString::number(t.length) % u')');
        return QString(name % u'(' % QString::number(t.length) % u',' % QString::number(t.scale) % u')');
    };
    if (n == u"CHAR" || n == u"VARCHAR" || n == u"NCHAR" || n == u"NVARCHAR") {
        // No length can be written for an unbounded text, so NVARCHAR becomes NTEXT and VARCHAR
        // becomes TEXT. Both names contain TEXT, which gives the column text affinity in SQLite.
        if (t.length == 0)
            return n.startsWith(u'N') ? u"NTEXT"_s : u"TEXT"_s;
        // A column type without a length means one character in T-SQL, so a plain VARCHAR becomes
        // VARCHAR(1).
        return n % u'(' % QString::number(t.length < 0 ? 1 : t.length) % u')';
    }
    if (n == u"TEXT" || n == u"NTEXT")
        return n;
    // SYSNAME is T-SQL's alias for a Unicode name of up to 128 characters, so it is spelled out
    // here for readers of the schema.
    if (n == u"SYSNAME")
        return u"NVARCHAR(128)"_s;
    if (n == u"INT" || n == u"INTEGER" || n == u"SMALLINT" || n == u"TINYINT" || n == u"BIGINT" || n == u"BIT"
        || n == u"FLOAT" || n == u"REAL")
        return sized(n);
    if (n == u"DECIMAL" || n == u"DEC" || n == u"NUMERIC") {
        // T-SQL's defaults are precision 18 and scale 0. DECIMAL(10,2) becomes DECIMAL_REAL(10,2),
        // and a bare DEC becomes DECIMAL_REAL(18,0). Without REAL in the name SQLite would use
        // numeric affinity and keep 5.00 as the integer 5, so that dividing it by 2 would give 2.
        const int precision = t.length < 0 ? 18 : t.length;
        const int scale = t.scale < 0 ? 0 : t.scale;
        return (n == u"DEC" ? u"DECIMAL"_s : n) % u"_REAL("_s % QString::number(precision) % u','
            % QString::number(scale) % u')';
    }
    if (n == u"MONEY" || n == u"SMALLMONEY")
        return n % u"_REAL"_s;
    // A date type without TEXT in its name would get numeric affinity. A fractional precision such
    // as that of DATETIME2(3) is dropped here.
    if (n == u"DATETIME" || n == u"SMALLDATETIME" || n == u"DATE" || n == u"TIME" || n == u"DATETIME2")
        return n % u"_TEXT"_s;
    if (n == u"BINARY" || n == u"VARBINARY") {
        // The same length rules as for text: 0 leaves the size out, a missing length counts as 1,
        // so BINARY becomes BINARY_BLOB(1).
        if (t.length == 0)
            return n % u"_BLOB"_s;
        return n % u"_BLOB("_s % QString::number(t.length < 0 ? 1 : t.length) % u')';
    }
    if (n == u"IMAGE")
        return u"IMAGE_BLOB"_s;
    // An unknown type stops the translation, so no table is created with a storage class picked by
    // accident.
    throw DbError(u"T-SQL not supported yet: column type "_s % n);
}

// Whether a value needs no check of its length: NULL, or a text literal within it.
bool fitsAsWritten(const QString &value, int length)
{
    // The comparison is exact. A NULL spelled in another way is not recognized here and merely
    // takes the route through the length check at run time.
    if (value == u"NULL")
        return true;
    // Anything but a quoted text, such as a column, a call or a parameter, has a length unknown
    // until the statement runs.
    if (value.size() < 2 || !value.startsWith(u'\'') || !value.endsWith(u'\''))
        return false;
    const QStringView inner = QStringView(value).mid(1, value.size() - 2);
    qsizetype n = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A doubled quote stands for one character: 'it''s' has five characters between its outer
        // quotes but counts as 4, so it fits a column of length 4.
        if (inner.at(i) == u'\'') {
            // A single quote inside ends the literal early, as in 'a' || 'b', which also starts
            // and ends with a quote but is an expression whose length is not known here.
            if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'')
                return false; // no single literal
            ++i;
        }
        ++n;
    }
    // The length is counted in UTF-16 units, and a text of exactly the column's length still fits.
    return n <= length;
}

// The value a column stores: a decimal column's rounded to its scale, a
// text column's within its length.
QString stored(const QString &value, int precision, int scale, int length)
{
    // Length 0 means no check. A literal that fits stays as written and falls through to the scale
    // test, which sends it back unchanged for a text column. So 'abc' for length 5 stays 'abc',
    // while a column x becomes qn_str(x, 5).
    if (length > 0 && !fitsAsWritten(value, length))
        return u"qn_str("_s % value % u", "_s % QString::number(length) % u')';
    // A negative scale marks a column that is not decimal. Scale 0 is a real scale and still
    // rounds.
    if (scale < 0)
        return value;
    // For precision 10 and scale 2 the value x becomes qn_num(x, 10, 2), so the rounding happens
    // when SQLite runs the statement.
    return u"qn_num("_s % value % u", "_s % QString::number(precision) % u", "_s % QString::number(scale)
        % u')';
}

} // namespace

namespace {

// ASCII letters without regard to case (names of other letters are not indexed).
struct AsciiName {
    // A view that owns nothing: the string it was made from must outlive every key stored in a
    // hash.
    QStringView name;
    friend bool operator==(const AsciiName &a, const AsciiName &b)
    {
        // Folding ASCII letters does not change the length, so names of different sizes cannot be
        // equal.
        if (a.name.size() != b.name.size())
            return false;
        for (qsizetype i = 0; i < a.name.size(); ++i) {
            char16_t x = a.name.at(i).unicode();
            char16_t y = b.name.at(i).unicode();
            if (x != y) {
                // Folding is limited to a to z. Clearing 0x20 in every character would also make
                // '[' and '{' equal, which differ by just that amount.
                x = x >= u'a' && x <= u'z' ? char16_t(x - 0x20) : x;
                y = y >= u'a' && y <= u'z' ? char16_t(y - 0x20) : y;
                if (x != y)
                    return false;
            }
        }
        return true;
    }
    // Must fold exactly as operator== does. If "Id" and "ID" hashed differently, equal names would
    // land in different buckets and lookups would miss.
    friend size_t qHash(const AsciiName &key, size_t seed = 0)
    {
        size_t h = seed ^ size_t(key.name.size());
        for (const QChar c : key.name) {
            const char16_t u = c.unicode();
            h = h * 31 + (u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u);
        }
        return h;
    }
};

} // namespace

// The lookup by name for a wide table whose column names are all ASCII. The keys in positions view
// the strings held in columns, so columns must not change once positions is filled. TableColumns
// holds it by shared pointer, so copies of the description share one index.
struct Parser::ColumnIndex {
    WrittenColumns columns; // the names the keys view
    QHash<AsciiName, qsizetype> positions; // the first column of each name
};

// Finds a column by name without regard to case, or returns null. The pointer leads into the list
// held by this object or by its index, so it must not be used after they are gone.
const Parser::WrittenColumn *Parser::TableColumns::find(const QString &name) const
{
    // The index folds ASCII letters and nothing else. A name with other letters takes the scan
    // below, which compares with Qt's full case folding.
    if (index && isAscii(name)) {
        const auto it = index->positions.constFind(AsciiName { name });
        // The index covers all columns of the table, so a miss here is final and no scan is
        // needed.
        return it == index->positions.cend() ? nullptr : index->columns.constData() + *it;
    }
    for (const WrittenColumn &c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The columns of a table that INSERT or UPDATE writes, from the tables
// created earlier in the text or else the connection's schema.
Parser::TableColumns Parser::writtenColumns(const TableName &table)
{
    // With no source for the schema the result is empty, and callers then write values as they
    // stand, without rounding or length checks.
    if (!m_columns)
        return {};
    // Set before the cache is looked at, so it also holds for a statement whose table was
    // described earlier in the same text.
    m_readsSchema = true;
    // Schema and table in upper case, joined by a dot. rememberColumns(), alterStatement() and
    // dropStatement() build the same key; a change here must be made in all of them.
    const QString key = table.schema.toUpper() % u'.' % table.table.toUpper();
    const auto it = m_written.constFind(key);
    if (it != m_written.constEnd())
        return *it;
    // the connection may keep the names
    QString schema = table.schema;
    QString name = table.table;
    ownText(schema);
    ownText(name);
    const QList<DeclaredColumn> declared = m_columns(schema, name);
    // An empty answer is taken as a table that does not exist. The flag stays set once any table
    // was missing.
    m_missingTable = m_missingTable || declared.isEmpty();
    // The empty answer is remembered too, so the connection is asked once for each table as long
    // as the entry stays.
    rememberColumns(table, declared);
    return m_written.value(key);
}

// Puts the description of a table into m_written, replacing an earlier entry. The columns come
// either from the connection, through writtenColumns(), or from a CREATE TABLE that was just
// parsed.
void Parser::rememberColumns(const TableName &table, const QList<DeclaredColumn> &columns)
{
    // A connection hands out the same list for a table until its schema changes:
    // the list's columns are described and indexed once. Each entry holds its
    // list, so no other list can take its address while it is kept.
    struct Described {
        // This copy shares the connection's data and so keeps it alive, which is what makes the
        // address usable as a key.
        QList<DeclaredColumn> declared;
        TableColumns written;
    };
    // Each thread has its own cache, so it is used without a lock, and it outlives the single
    // parser.
    thread_local QHash<const DeclaredColumn *, Described> described;
    const QString key = table.schema.toUpper() % u'.' % table.table.toUpper();
    // A list nobody else shares, such as the one createTable() builds, will not come again at the
    // same address. Caching it would fill the cache with entries that are not found again.
    if (columns.isDetached() || columns.isEmpty()) {
        m_written.insert(key, describeColumns(columns));
        return;
    }
    auto found = described.constFind(columns.constData());
    // The address alone is not enough: an entry with another number of columns is described anew
    // and replaced.
    if (found == described.cend() || found->declared.size() != columns.size()) {
        // Bounds the cache at 256 lists. Clearing it also releases the lists it kept alive;
        // descriptions already copied into m_written are not affected.
        if (described.size() >= 256)
            described.clear();
        // The iterator is taken anew from insert(), since clear() and insert() invalidate the one
        // found before.
        found = described.insert(columns.constData(), Described { columns, describeColumns(columns) });
    }
    m_written.insert(key, found->written);
}

// Reduces each declared type to what stored() needs: precision and scale for decimals, a length
// for texts. It also prepares the index that TableColumns::find() uses.
Parser::TableColumns Parser::describeColumns(const QList<DeclaredColumn> &columns)
{
    TableColumns out;
    out.columns.reserve(columns.size());
    bool ascii = true;
    for (const DeclaredColumn &c : columns) {
        Column described;
        describeDeclaredType(c.type, described);
        // Currency columns are rounded like decimals, to the scale their type describes.
        const bool decimal = described.type == FieldType::BCD || described.type == FieldType::Currency;
        const bool text = described.type == FieldType::String || described.type == FieldType::WideString
            || described.type == FieldType::FixedChar;
        // Scale -1 and length 0 are the marks for "leave alone". A decimal of precision 10 and
        // scale 2 gives 10, 2 and 0; a text of size 20 gives scale -1 and length 20. A negative
        // size is raised to 0, so such a text is not checked.
        out.columns << WrittenColumn { c.name, described.precision, decimal ? described.scale : -1,
            text ? qMax(described.size, 0) : 0 };
        ascii = ascii && isAscii(c.name);
    }
    // a table of a few columns is searched as fast one by one
    if (ascii && out.columns.size() > 8) {
        auto index = std::make_shared<ColumnIndex>();
        // The index keeps its own copy of the list, so the strings behind its keys live as long as
        // the index does, whatever happens to out.columns.
        index->columns = out.columns;
        index->positions.reserve(index->columns.size());
        for (qsizetype i = 0; i < index->columns.size(); ++i) {
            const AsciiName name { index->columns.at(i).name };
            // The first of several equal names wins, as it does in the scan of find().
            if (!index->positions.contains(name))
                index->positions.insert(name, i);
        }
        out.index = std::move(index);
    }
    return out;
}

// "c1 = v1, c2 = v2" of UPDATE, each value as its column stores it.
QString Parser::assignments(const TableName &table, const QStringList &columns, const QStringList &values)
{
    // The two lists run in parallel: values[i] belongs to columns[i], so both must have the same
    // length.
    const TableColumns written = writtenColumns(table);
    QStringList out;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QString value = values[i];
        // A column the schema does not know keeps its value as written, and SQLite then judges the
        // name. For a known decimal column of precision 10 and scale 2, the value 1.005 becomes
        // qn_num(1.005, 10, 2).
        if (const WrittenColumn *c = written.find(columns[i]))
            value = stored(value, c->precision, c->scale, c->length);
        out << quoteName(columns[i]) % u" = "_s % value;
    }
    return out.join(u", "_s);
}

// Parses the whole text. Semicolons are optional between statements and may repeat, so empty
// statements add nothing, and an empty text gives an empty list.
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

// Picks the handler by the first word without consuming it; most handlers expect their own keyword
// again. The order matters: the supported words come first, then the known unsupported ones, then
// the errors.
Statement Parser::statement()
{
    const Token &t = peek();
    // A query may begin with a parenthesis, as in (SELECT 1) UNION SELECT 2.
    if (t.kind == Token::Op && t.op == opCode("(") && startsQuery())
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
    // T-SQL lets a procedure be called without EXEC when it is the first thing in a batch, hence
    // the test for the first token.
    if (word == u"EXEC" || word == u"EXECUTE" || (word == u"SP_DATABASES" && m_i == 0))
        return execStatement();
    if (word == u"BACKUP")
        return backupStatement();
    if (word == u"ALTER" && peek(1).kind == Token::Word)
        return alterStatement();
    if (unsupportedStatements().contains(word))
        unsupported(word);
    // An unreserved word here may be a call of some procedure, so it is reported as unsupported in
    // its own spelling. A reserved word such as FROM cannot start a statement and is a syntax
    // error.
    if (!isReserved(word))
        unsupported(t.text);
    syntaxError();
}

Statement Parser::selectStatement()
{
    const QString sql = queryExpression();
    return Statement { .kind = Kind::Select, .sql = { sql } };
}

// Translates the head first, then finds the target columns, then reads the rows. This order is
// needed because each value is wrapped for its column while it is being parsed.
Statement Parser::insertStatement()
{
    expectWord("INSERT");
    if (isWord("TOP"))
        unsupported(u"INSERT TOP"_s);
    acceptWord("INTO");
    const TableName table = tableName();
    // WITH opens table hints if a parenthesis follows. Otherwise it may begin a common table
    // expression, which is left for startsQuery() further down.
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    QString out = u"INSERT INTO "_s % table.sql();
    QStringList names;
    if (acceptOp("(")) {
        // as many names as commas before the closing parenthesis, and one
        qsizetype listed = 1;
        // Looks ahead without consuming tokens, just to size the lists: (a, b, c) has two commas
        // and so three names.
        for (size_t k = m_i;
             k < m_tokens.size() && !(m_tokens[k].kind == Token::Op && m_tokens[k].op == opCode(")")); ++k)
            listed += m_tokens[k].kind == Token::Op && m_tokens[k].op == opCode(",") ? 1 : 0;
        names.reserve(listed);
        QStringList columns;
        columns.reserve(listed);
        do {
            // The bare names serve the lookup in the schema, the quoted ones go into the SQL.
            names << lastNamePart();
            columns << quoteName(names.last());
        } while (acceptOp(","));
        expectOp(")");
        out += u" ("_s % columns.join(u", "_s) % u')';
    }
    if (isWord("OUTPUT"))
        unsupported(u"INSERT ... OUTPUT"_s);
    // the columns the values go to, in order: as listed, else all of them
    const TableColumns written = writtenColumns(table);
    // Without a column list the values go to the table's columns in their declared order. The list
    // is empty when the schema is unknown.
    WrittenColumns targets = written.columns;
    if (!names.isEmpty() && !targets.isEmpty()) {
        WrittenColumns listed;
        listed.reserve(names.size());
        for (const QString &name : std::as_const(names)) {
            const WrittenColumn *c = written.find(name);
            // An unknown name still takes its place in the list. Leaving it out would shift the
            // columns after it onto the wrong values.
            listed << (c ? *c : WrittenColumn { name });
        }
        targets = listed;
    }
    // Decides whether an INSERT from a query must be wrapped. VALUES rows do not need this, as
    // storedAt() treats each value alone.
    const bool rounds
        = std::any_of(targets.cbegin(), targets.cend(), [](const WrittenColumn &c) { return c.stored(); });
    // A position beyond the known targets returns the value unchanged, which covers an unknown
    // table and rows with too many values.
    const auto storedAt = [&targets](qsizetype i, const QString &value) {
        return i < targets.size() ? stored(value, targets[i].precision, targets[i].scale, targets[i].length)
                                  : value;
    };
    if (acceptWord("VALUES")) {
        QStringList rows;
        do {
            expectOp("(");
            QStringList values;
            values.reserve(targets.size());
            do {
                // SQLite's VALUES takes expressions, and DEFAULT is not one.
                if (isWord("DEFAULT"))
                    unsupported(u"DEFAULT in VALUES"_s);
                // The number of values read so far is the position of the next one: the first
                // value is matched with target 0, and each row starts again from there.
                values << storedAt(values.size(), expression().sql);
            } while (acceptOp(","));
            expectOp(")");
            rows << u'(' % values.join(u", "_s) % u')';
        } while (acceptOp(","));
        out += u" VALUES "_s % rows.join(u", "_s);
    } else if (acceptWord("DEFAULT")) {
        expectWord("VALUES");
        out += u" DEFAULT VALUES"_s;
    } else if (startsQuery()) {
        const QString query = queryExpression();
        if (!rounds) {
            out += u' ' % query;
        } else {
            // the query's columns by position, each stored as its column stores it
            QStringList columns, values;
            // The names qn_c1, qn_c2 and so on replace the query's own column names, which may be
            // missing or repeated.
            for (qsizetype i = 0; i < targets.size(); ++i) {
                columns << u"qn_c"_s % QString::number(i + 1);
                values << storedAt(i, columns.last());
            }
            // With b a decimal of precision 10 and scale 2, INSERT INTO t (a, b) SELECT x, y FROM
            // s becomes WITH qn_w(qn_c1, qn_c2) AS (SELECT x, y FROM s) INSERT INTO t (a, b)
            // SELECT qn_c1, qn_num(qn_c2, 10, 2) FROM qn_w.
            out = u"WITH qn_w("_s % columns.join(u", "_s) % u") AS ("_s % query % u") "_s % out
                % u" SELECT "_s % values.join(u", "_s) % u" FROM qn_w"_s;
        }
    } else if (isWord("EXEC") || isWord("EXECUTE")) {
        unsupported(u"INSERT ... EXEC"_s);
    } else {
        syntaxError();
    }
    return Statement { .kind = Kind::Statement, .sql = { out } };
}

Statement Parser::updateStatement()
{
    expectWord("UPDATE");
    if (isWord("TOP"))
        unsupported(u"UPDATE TOP"_s);
    // Kept as name parts and not resolved yet, because it may be an alias that the FROM clause
    // introduces later, as in UPDATE o SET ... FROM Orders o.
    const QStringList target = multipartName();
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    expectWord("SET");
    QStringList columns;
    QStringList values;
    do {
        // SET @x = ... assigns a variable and not a column.
        if (peek().kind == Token::Word && peek().text.startsWith(u'@'))
            unsupported(u"variable assignment "_s % peek().text);
        columns << lastNamePart();
        expectOp("=");
        if (isWord("DEFAULT"))
            unsupported(u"SET column = DEFAULT"_s);
        values << expression().sql;
    } while (acceptOp(","));
    QString out;
    // The assignments are parsed by now, so updateFrom() gets them as lists and can move the
    // values into its derived table.
    if (isWord("FROM")) {
        out = updateFrom(target, columns, values);
    } else {
        const TableName table = resolve(target);
        out = u"UPDATE "_s % table.sql() % u" SET "_s % assignments(table, columns, values);
        if (acceptWord("WHERE")) {
            // CURRENT OF names a cursor row, and cursors are not supported here.
            if (isWord("CURRENT"))
                unsupported(u"WHERE CURRENT OF"_s);
            out += u" WHERE "_s % expression().sql;
        }
    }
    if (isWord("OPTION"))
        unsupported(u"OPTION (query hints)"_s);
    return Statement { .kind = Kind::Statement, .sql = { out } };
}

// The table of the FROM clause that UPDATE or DELETE names: by its alias, or
// by its name when it has none. Null when the target is not in the clause.
const Source *Parser::findTarget(const QStringList &target, const std::vector<Source> &sources) const
{
    // The returned pointer leads into the caller's vector and is valid while that vector is
    // unchanged. The first matching source wins.
    const QString name = target.last();
    for (const Source &s : sources) {
        if (!s.alias.isEmpty()) {
            // An alias has a single part, so a qualified target cannot mean one. A source with an
            // alias is matched by nothing else: the target Orders does not find Orders o.
            if (target.size() == 1 && s.alias.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
            continue;
        }
        if (s.table.table.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Of three parts the first is the database; with fewer the current one is meant. An owner
        // such as dbo is not compared. A table in temp matches whatever database was named.
        const QString database = target.size() == 3 ? target.first() : m_current;
        if (s.table.schema.compare(database, Qt::CaseInsensitive) == 0 || s.table.schema == u"temp")
            return &s;
    }
    return nullptr;
}

// Fills sources while the clause is translated. The text in from lacks the word FROM, and where is
// either empty or begins with " WHERE ", so callers can append it without a test.
void Parser::fromAndWhere(std::vector<Source> &sources, QString &from, QString &where)
{
    expectWord("FROM");
    {
        // While this pointer is set, fromClause() can record its sources in the caller's vector;
        // the depth notes the query level they belong to.
        m_sources = &sources;
        m_sourcesDepth = m_queryDepth;
        // Runs at the end of the block and also when parsing throws, so the member does not keep
        // pointing at a local vector of the caller. The block ends before WHERE, whose subqueries
        // therefore add no sources.
        const auto endSources = qScopeGuard([this] { m_sources = nullptr; });
        from = fromClause();
    }
    if (acceptWord("WHERE")) {
        if (isWord("CURRENT"))
            unsupported(u"WHERE CURRENT OF"_s);
        where = u" WHERE "_s % expression().sql;
    }
}

// UPDATE t SET ... FROM <sources> [WHERE ...]. When t is one of the sources
// (T-SQL's usual form), SQLite's UPDATE ... FROM cannot repeat it: the
// sources become a derived table that yields the target's rowid and the new
// values, joined to the target by rowid. Otherwise t stands beside the
// sources, which is what SQLite's UPDATE ... FROM does itself.
QString Parser::updateFrom(const QStringList &target, const QStringList &columns, const QStringList &values)
{
    std::vector<Source> sources;
    QString from, where;
    fromAndWhere(sources, from, where);
    const Source *source = findTarget(target, sources);
    // The target is not among the sources, so it is an ordinary table name, and the WHERE clause
    // has to connect it to them.
    if (!source) {
        const TableName table = resolve(target);
        return u"UPDATE "_s % table.sql() % u" SET "_s % assignments(table, columns, values) % u" FROM "_s
            % from % where;
    }
    // Once a table has an alias, SQLite knows it by that name alone, so rowid must be qualified
    // with the alias.
    const QString exposed = quoteName(source->alias.isEmpty() ? source->table.table : source->alias);
    QStringList newValues;
    QStringList selected { exposed % u".rowid AS qn_rowid"_s };
    // The values are computed inside the derived table, where the names of the sources can be
    // seen; outside, just qn_v1, qn_v2 and so on are used.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString value = u"qn_v"_s % QString::number(i + 1);
        newValues << u"qn_u."_s % value;
        selected << values[i] % u" AS "_s % value;
    }
    // UPDATE o SET n = x.n FROM T o JOIN X x ON ... becomes UPDATE T AS qn_t SET n = qn_u.qn_v1
    // FROM (SELECT o.rowid AS qn_rowid, x.n AS qn_v1 FROM ...) AS qn_u WHERE qn_t.rowid =
    // qn_u.qn_rowid. Rounding by assignments() is applied to qn_u.qn_v1.
    return u"UPDATE "_s % source->table.sql() % u" AS qn_t SET "_s
        % assignments(source->table, columns, newValues) % u" FROM (SELECT "_s % selected.join(u", "_s)
        % u" FROM "_s % from % where % u") AS qn_u WHERE qn_t.rowid = qn_u.qn_rowid"_s;
}

Statement Parser::deleteStatement()
{
    expectWord("DELETE");
    if (isWord("TOP"))
        unsupported(u"DELETE TOP"_s);
    // This FROM belongs to the target and is optional. In DELETE o FROM Orders o it is absent, and
    // the FROM after the target starts the sources.
    acceptWord("FROM");
    const QStringList target = multipartName();
    if (isWord("WITH") && isOp("(", 1))
        tableHints();
    QString out;
    // A FROM after the target means a join decides the rows, and the target may then be an alias.
    if (isWord("FROM")) {
        out = deleteFrom(target);
    } else {
        out = u"DELETE FROM "_s % resolve(target).sql();
        if (acceptWord("WHERE")) {
            if (isWord("CURRENT"))
                unsupported(u"WHERE CURRENT OF"_s);
            out += u" WHERE "_s % expression().sql;
        }
    }
    if (isWord("OPTION"))
        unsupported(u"OPTION (query hints)"_s);
    return Statement { .kind = Kind::Statement, .sql = { out } };
}

// DELETE t FROM <sources> [WHERE ...]: the rows of t the join reaches; when t
// is not one of the sources, the rows for which the join yields any row.
QString Parser::deleteFrom(const QStringList &target)
{
    std::vector<Source> sources;
    QString from, where;
    fromAndWhere(sources, from, where);
    const Source *source = findTarget(target, sources);
    if (!source)
        return u"DELETE FROM "_s % resolve(target).sql() % u" WHERE EXISTS (SELECT 1 FROM "_s % from % where
            % u')';
    // The join may expose a rowid for several tables, so the one wanted must be qualified by the
    // name the target goes by.
    const QString exposed = quoteName(source->alias.isEmpty() ? source->table.table : source->alias);
    // IN tests membership, so a row that the join yields several times is still deleted once.
    return u"DELETE FROM "_s % source->table.sql() % u" WHERE rowid IN (SELECT "_s % exposed
        % u".rowid FROM "_s % from % where % u')';
}

Statement Parser::truncateStatement()
{
    expectWord("TRUNCATE");
    expectWord("TABLE");
    // SQLite has no TRUNCATE; a DELETE without WHERE empties the table.
    return Statement { .kind = Kind::Statement, .sql = { u"DELETE FROM "_s % tableName().sql() } };
}

Statement Parser::createStatement()
{
    // The position of CREATE in the source text, taken before any token is consumed.
    const int start = peek().pos;
    // Cuts the T-SQL text from CREATE up to the next unread token, so it must be called after the
    // statement has been parsed completely.
    const auto written = [this, start] { return m_text.mid(start, peek().pos - start).trimmed(); };
    expectWord("CREATE");
    if (acceptWord("TABLE")) {
        Statement s = createTable();
        // Relies on createTable() having just appended its entry to the list; the same holds for
        // createIndex() and the list of indexes below.
        m_objects.tables.last().statement = written();
        return s;
    }
    if (acceptWord("DATABASE"))
        return createDatabase();
    if (isWord("FUNCTION"))
        return createFunction();
    const bool unique = acceptWord("UNIQUE");
    // SQLite has no clustered indexes, so either word is read and dropped.
    if (!acceptWord("CLUSTERED"))
        acceptWord("NONCLUSTERED");
    if (acceptWord("INDEX")) {
        Statement s = createIndex(unique);
        m_objects.indexes.last().statement = written();
        return s;
    }
    unsupported(u"CREATE "_s % peek().text.toUpper());
}

// The parentheses are required because SQLite accepts a default that is more than a plain value in
// no other form: DEFAULT 1 + 2 becomes DEFAULT (1 + 2).
QString Parser::columnDefault()
{
    // an additive expression: "DEFAULT 0 NOT NULL" must leave NOT NULL alone
    return u"DEFAULT ("_s % additive().sql % u')';
}

// Reads and drops the storage clauses after a key, an index or a table. It loops because WITH and
// ON may follow one another, and it consumes nothing when neither is there.
void Parser::skipIndexOptions()
{
    for (;;) {
        if (acceptWord("WITH")) {
            if (isOp("(")) {
                skipParenthesized();
            } else {
                // The older form without parentheses, as in WITH FILLFACTOR = 90.
                expectWord("FILLFACTOR");
                expectOp("=");
                take();
            }
        } else if (acceptWord("ON") || acceptWord("TEXTIMAGE_ON")) {
            if (peek().kind != Token::Word && peek().kind != Token::Quoted)
                syntaxError();
            take();
            // A partition scheme is followed by its column in parentheses.
            if (isOp("("))
                skipParenthesized();
        } else {
            return;
        }
    }
}

namespace {

// Carries its own trailing blank and is empty for an unnamed constraint, so it can be put before
// any constraint without a test.
QString constraintPrefix(const QString &constraint)
{
    return constraint.isEmpty() ? QString() : u"CONSTRAINT "_s % quoteName(constraint) % u' ';
}

} // namespace

// Reads a name, a type and then clauses in any order, stopping at the first token that is no
// clause. The comma or parenthesis there is left for createTable() or alterStatement().
Parser::ColumnDef Parser::columnDefinition()
{
    ColumnDef column;
    column.name = name();
    if (isWord("AS"))
        unsupported(u"computed column"_s);
    // Taken after the name, so the definition kept below holds the type and the clauses but not
    // the name.
    const int start = peek().pos;
    column.type = columnType(dataType());
    for (;;) {
        // Declared anew in each round, so a constraint name applies just to the clause right after
        // it.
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
                // SQLite's automatic numbering starts at 1 and goes up by 1. IDENTITY without
                // parentheses means the same in T-SQL and passes.
                if (seed != u"1" || step != u"1")
                    unsupported(u"IDENTITY with a seed or increment other than 1"_s);
            }
            column.identity = true;
        } else if (acceptWord("NULL")) {
        } else if (acceptWord("NOT")) {
            expectWord("NULL");
            column.constraints << u"NOT NULL"_s;
            column.written.notNull = true;
        } else if (acceptWord("DEFAULT")) {
            column.constraints << constraintPrefix(named) % columnDefault();
            column.written.hasDefault = true;
        } else if (acceptWord("PRIMARY")) {
            expectWord("KEY");
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            skipIndexOptions();
            // Not added to the constraints: createTable() collects the key, since an identity
            // column must carry it inside its own declaration.
            column.primaryKey = true;
            column.primaryKeyName = named;
        } else if (acceptWord("UNIQUE")) {
            if (!acceptWord("CLUSTERED"))
                acceptWord("NONCLUSTERED");
            column.constraints << constraintPrefix(named) % u"UNIQUE"_s;
            // The clause is already in the constraints; the flag lets alterStatement() refuse the
            // column.
            column.unique = true;
        } else if (!named.isEmpty() || isWord("ROWGUIDCOL") || isWord("CHECK") || isWord("REFERENCES")
            || isWord("FOREIGN") || isWord("SPARSE") || isWord("FILESTREAM")) {
            // Also reached when a constraint name was read but no known clause follows. Ending the
            // loop there would lose the name silently.
            unsupported(u"column constraint "_s % peek().text.toUpper());
        } else {
            break;
        }
    }
    column.written.name = column.name;
    column.written.definition = m_text.mid(start, peek().pos - start).trimmed();
    return column;
}

// The column as SQLite declares it (an IDENTITY column is the table's INTEGER PRIMARY KEY).
QString Parser::columnSql(const ColumnDef &column) const
{
    QString def = quoteName(column.name) % u' ';
    if (column.identity) {
        // The declared type gives way to INTEGER, because SQLite allows AUTOINCREMENT on nothing
        // but an INTEGER PRIMARY KEY. Id INT IDENTITY(1,1) NOT NULL becomes Id INTEGER PRIMARY KEY
        // AUTOINCREMENT NOT NULL.
        def += u"INTEGER "_s % constraintPrefix(column.primaryKeyName) % u"PRIMARY KEY AUTOINCREMENT"_s;
    } else {
        // every column: comparisons all use RTRIM, and an index serves a
        // comparison only under its own collation (numbers ignore it)
        def += column.type % u" COLLATE RTRIM"_s;
    }
    for (const QString &p : column.constraints)
        def += u' ' % p;
    return def;
}

// Works in two passes: first everything between the parentheses is read, then the SQL is put
// together. A PRIMARY KEY clause may come after the column it names and still changes how that
// column is declared.
Statement Parser::createTable()
{
    const TableName table = tableName();
    expectOp("(");
    QList<ColumnDef> columns;
    QStringList constraints;
    QStringList primaryKey;
    QString primaryKeyName;
    // Shared by PRIMARY KEY and UNIQUE. The sort direction of a key column is read and dropped, as
    // are the storage options after the list.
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
            constraints << constraintPrefix(constraintName) % u"UNIQUE ("_s % cols.join(u", "_s) % u')';
            continue;
        }
        if (!constraintName.isEmpty() || isWord("FOREIGN") || isWord("CHECK"))
            unsupported(u"table constraint "_s % peek().text.toUpper());
        ColumnDef column = columnDefinition();
        if (column.primaryKey) {
            // A key written at the column is treated like a table constraint with one column, so
            // the code below has a single case to handle.
            primaryKey = { column.name };
            primaryKeyName = column.primaryKeyName;
        }
        columns << column;
    } while (acceptOp(","));
    expectOp(")");
    skipIndexOptions();

    QStringList defs;
    bool keyPlaced = false;
    ScriptTable written { table.table, {}, {} };
    for (ColumnDef &c : columns) {
        if (c.identity) {
            // SQLite numbers rows by itself only for an INTEGER PRIMARY KEY
            if (!primaryKey.isEmpty()
                && (primaryKey.size() != 1 || primaryKey.first().compare(c.name, Qt::CaseInsensitive) != 0))
                unsupported(u"IDENTITY column outside the primary key"_s);
            // SQLite allows one primary key for a table and each identity column needs to be it,
            // so a second one cannot be declared.
            if (keyPlaced)
                unsupported(u"two IDENTITY columns"_s);
            // Moves the name of a key declared as a table constraint to the column, where
            // columnSql() writes it.
            c.primaryKeyName = primaryKeyName;
            keyPlaced = true;
        }
        defs << columnSql(c);
        written.columns << c.written;
    }
    // No identity column has taken the key, so it becomes a table constraint, which also serves
    // keys of several columns.
    if (!keyPlaced && !primaryKey.isEmpty()) {
        QStringList cols;
        for (const QString &c : std::as_const(primaryKey))
            cols << quoteName(c);
        defs << constraintPrefix(primaryKeyName) % u"PRIMARY KEY ("_s % cols.join(u", "_s) % u')';
    }
    // SQLite wants all column definitions before the first table constraint.
    defs << constraints;
    QList<DeclaredColumn> declared;
    for (const ColumnDef &c : std::as_const(columns))
        declared << DeclaredColumn { c.name, c.identity ? u"INTEGER"_s : c.type };
    // Lets an INSERT or UPDATE later in the same text find the columns, although the table may not
    // exist in the database yet.
    rememberColumns(table, declared);
    // Its statement text is still empty; createStatement() fills it in.
    m_objects.tables << written;
    m_changesSchema = true;
    const QString sql = u"CREATE TABLE "_s % table.sql() % u" ("_s % defs.join(u", "_s) % u')';
    return Statement { .kind = Kind::Statement, .sql = { sql } };
}

// ALTER TABLE t ADD column [, column]: one ADD COLUMN each. SQLite adds no key
// column; what else ALTER does is not supported.
Statement Parser::alterStatement()
{
    expectWord("ALTER");
    if (!acceptWord("TABLE"))
        unsupported(u"ALTER "_s % peek().text.toUpper());
    const TableName table = tableName();
    if (!acceptWord("ADD"))
        unsupported(u"ALTER TABLE ... "_s % peek().text.toUpper());
    if (isWord("CONSTRAINT") || isWord("PRIMARY") || isWord("UNIQUE") || isWord("FOREIGN") || isWord("CHECK"))
        unsupported(u"ALTER TABLE ... ADD "_s % peek().text.toUpper());
    // One statement with several SQL texts, as SQLite adds one column at a time: ADD a INT, b INT
    // gives two ALTER TABLE commands.
    Statement s { .kind = Kind::Statement };
    do {
        const ColumnDef column = columnDefinition();
        if (column.identity || column.primaryKey || column.unique)
            unsupported(u"ALTER TABLE ... ADD of a key column"_s);
        s.sql << u"ALTER TABLE "_s % table.sql() % u" ADD COLUMN "_s % columnSql(column);
    } while (acceptOp(","));
    // The remembered columns no longer match the table. Without this, the next write would be
    // wrapped by the old list.
    m_written.remove(table.schema.toUpper() % u'.' % table.table.toUpper());
    m_changesSchema = true;
    return s;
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
        // Unlike in a key list, DESC is kept here, because SQLite indexes support it. ASC is the
        // default and can be dropped.
        if (acceptWord("DESC"))
            c += u" DESC"_s;
        else
            acceptWord("ASC");
        cols << c;
    } while (acceptOp(","));
    expectOp(")");
    if (acceptWord("INCLUDE"))
        skipParenthesized(); // covering columns only speed SQL Server up
    // A filter decides which rows are indexed, and for a unique index which may repeat, so it is
    // refused and not dropped.
    if (isWord("WHERE"))
        unsupported(u"filtered index"_s);
    skipIndexOptions();
    // SQLite takes the schema before the index name and wants the table after ON unqualified, so
    // the index borrows the schema of its table.
    const TableName named { table.schema, index };
    m_objects.indexes << ScriptIndex { index, table.table, {} };
    const QString sql = u"CREATE "_s % (unique ? u"UNIQUE "_s : QString()) % u"INDEX "_s % named.sql()
        % u" ON "_s % quoteName(table.table) % u" ("_s % cols.join(u", "_s) % u')';
    return Statement { .kind = Kind::Statement, .sql = { sql } };
}

// Handles tables, and indexes in both T-SQL forms: DROP INDEX ix ON t and DROP INDEX t.ix. Each
// name in the list gives its own SQL text.
Statement Parser::dropStatement()
{
    expectWord("DROP");
    if (acceptWord("FUNCTION"))
        return dropFunction();
    const bool table = acceptWord("TABLE");
    if (!table && !acceptWord("INDEX"))
        unsupported(u"DROP "_s % peek().text.toUpper());
    QString ifExists;
    if (isWord("IF") && isWord("EXISTS", 1)) {
        take();
        take();
        ifExists = u"IF EXISTS "_s;
    }
    Statement s { .kind = Kind::Statement };
    m_changesSchema = m_changesSchema || table;
    do {
        if (table) {
            const TableName dropped = tableName();
            // A later INSERT must not use the columns of the dropped table; a new table may take
            // the same name.
            m_written.remove(dropped.schema.toUpper() % u'.' % dropped.table.toUpper());
            s.sql << u"DROP TABLE "_s % ifExists % dropped.sql();
            continue;
        }
        QStringList parts = multipartName();
        TableName on;
        if (acceptWord("ON")) {
            on = tableName();
        } else {
            // Without ON, the table has to stand before the index name, so a single part is not
            // enough.
            if (parts.size() < 2)
                syntaxError();
            // All parts but the last name the table: dbo.t.ix resolves dbo.t and drops ix.
            on = resolve(parts.mid(0, parts.size() - 1));
        }
        // SQLite finds an index by schema and name, so the table serves just to tell the schema.
        const TableName index { on.schema, parts.last() };
        s.sql << u"DROP INDEX "_s % ifExists % index.sql();
    } while (acceptOp(","));
    return s;
}

// DROP FUNCTION [IF EXISTS] f [, g]: the views that hold them.
Statement Parser::dropFunction()
{
    QString ifExists;
    if (isWord("IF") && isWord("EXISTS", 1)) {
        take();
        take();
        ifExists = u"IF EXISTS "_s;
    }
    Statement s { .kind = Kind::Statement };
    do {
        const QStringList parts = multipartName();
        if (parts.size() > 3)
            unsupported(u"linked server name "_s % parts.join(u'.'));
        // With three parts the first is the database, as in Sales.dbo.f; an owner alone does not
        // change it.
        const QString database = parts.size() == 3 ? parts.first() : m_current;
        TableName view { database, functionObjectName(parts.last()) };
        if (!database.isEmpty())
            useDatabase(database);
        s.sql << u"DROP VIEW "_s % ifExists % view.sql();
    } while (acceptOp(","));
    return s;
}

// EXEC sp_databases: the databases of the folder (the driver tells the
// functions where that is). Other procedures are not run here.
Statement Parser::execStatement()
{
    // When the call was written without EXEC, the current word is already the procedure's name and
    // must stay.
    if (!isWord("SP_DATABASES"))
        take();
    if (peek().kind != Token::Word && peek().kind != Token::Quoted)
        syntaxError();
    const QStringList parts = multipartName();
    // Just the last part is compared, so a call qualified with a database and owner is recognized
    // as well.
    if (parts.last().compare(u"xp_servicecontrol"_s, Qt::CaseInsensitive) == 0)
        return serviceState();
    if (parts.last().compare(u"sp_databases"_s, Qt::CaseInsensitive) != 0)
        unsupported(u"EXEC "_s % parts.join(u'.'));
    // qn_databases() supplies a JSON array, and json_each() makes one row of each entry. The
    // columns carry the names sp_databases gives them, and the rows are sorted by database name.
    const QString sql
        = u"SELECT json_extract(value, '$.name') AS DATABASE_NAME, json_extract(value, '$.size') AS "
          u"DATABASE_SIZE, NULL AS REMARKS FROM json_each(qn_databases()) ORDER BY 1"_s;
    return Statement { .kind = Kind::Select, .sql = { sql } };
}

// EXEC xp_servicecontrol N'querystate', N'<service>': the embedded database
// runs inside the program, so the database service is running and the other
// services of a SQL Server installation are not there.
Statement Parser::serviceState()
{
    QStringList args;
    do {
        if (peek().kind != Token::String)
            syntaxError();
        args << take().text;
    } while (acceptOp(","));
    // Exactly the action and the service are expected, and querystate is the one action answered;
    // starting or stopping a service is refused.
    if (args.size() != 2 || args[0].compare(u"querystate"_s, Qt::CaseInsensitive) != 0)
        unsupported(u"xp_servicecontrol "_s % args.value(0));
    // N'MSSQLServer' in any case gives one row with Running., and any other service name gives
    // Stopped.
    const bool database = args[1].compare(u"MSSQLServer"_s, Qt::CaseInsensitive) == 0;
    const QString sql
        = u"SELECT '"_s % (database ? u"Running."_s : u"Stopped."_s) % u"' AS \"Current Service State\""_s;
    return Statement { .kind = Kind::Select, .sql = { sql } };
}

// BACKUP DATABASE d TO DISK = f [WITH options]: the driver copies the database
// into the file. d and f are names, texts or parameters; the options only
// steer SQL Server's media handling and are dropped.
Statement Parser::backupStatement()
{
    expectWord("BACKUP");
    if (!acceptWord("DATABASE"))
        unsupported(u"BACKUP "_s % peek().text.toUpper());
    Statement s { .kind = Kind::Backup };
    // Either the parameter or the name is filled in, not both. A parameter's value is not known
    // until the statement runs.
    if (peek().kind == Token::Param)
        s.databaseParameter = take().param;
    else if (peek().kind == Token::Word || peek().kind == Token::Quoted || peek().kind == Token::String)
        s.database = take().text;
    else
        syntaxError();
    // A word beginning with @ is a T-SQL variable, not a database name.
    if (s.database.startsWith(u'@'))
        unsupported(u"variable "_s % s.database);
    // These would back up a part of the database, whereas the statement returned here can name
    // just a whole one.
    if (isWord("FILE") || isWord("FILEGROUP") || isWord("READ_WRITE_FILEGROUPS"))
        unsupported(u"BACKUP DATABASE ... "_s % peek().text.toUpper());
    expectWord("TO");
    if (!acceptWord("DISK"))
        unsupported(u"BACKUP DATABASE ... TO "_s % peek().text.toUpper());
    expectOp("=");
    if (peek().kind == Token::Param)
        s.fileParameter = take().param;
    else if (peek().kind == Token::String)
        s.file = take().text;
    else
        syntaxError();
    if (isOp(","))
        unsupported(u"BACKUP DATABASE to more than one device"_s);
    if (acceptWord("WITH")) {
        do {
            if (peek().kind != Token::Word)
                syntaxError();
            // Each option is a word with an optional value, as in WITH INIT, STATS = 10.
            take();
            if (acceptOp("="))
                take();
        } while (acceptOp(","));
    }
    return s;
}

// CREATE DATABASE d: the driver creates the file.
Statement Parser::createDatabase()
{
    if (peek().kind != Token::Word && peek().kind != Token::Quoted)
        syntaxError();
    // Carries the name and no SQL, since SQLite has no command for creating a database.
    Statement s { .kind = Kind::CreateDatabase, .database = take().text };
    if (acceptWord("COLLATE"))
        name();
    // File and size clauses are refused; the statement has to end right after the name and the
    // collation.
    if (peek().kind != Token::End && !isOp(";"))
        unsupported(u"CREATE DATABASE ... "_s % peek().text.toUpper());
    return s;
}

Statement Parser::useStatement()
{
    expectWord("USE");
    if (peek().kind != Token::Word && peek().kind != Token::Quoted)
        syntaxError();
    const QString database = take().text;
    // Done while parsing, because statements after USE in the same text are translated before this
    // one is run.
    useDatabase(database);
    return Statement { .kind = Kind::Use, .database = database };
}

Statement Parser::transactionStatement(Kind kind)
{
    // Consumes BEGIN, COMMIT or ROLLBACK, which statement() has already matched to the kind.
    take();
    const bool named = acceptWord("TRAN") || acceptWord("TRANSACTION");
    // BEGIN without TRAN or TRANSACTION opens a block of statements in T-SQL, so it must not be
    // taken for a transaction.
    if (kind == Kind::Begin && !named) {
        if (isWord("DISTRIBUTED"))
            unsupported(u"BEGIN DISTRIBUTED TRANSACTION"_s);
        unsupported(u"BEGIN ... END block"_s);
    }
    if (!named)
        acceptWord("WORK");
    // A transaction name is read and dropped; the result carries nothing but the kind.
    if (isName())
        name();
    if (kind == Kind::Begin && isWord("WITH"))
        unsupported(u"BEGIN TRANSACTION ... WITH MARK"_s);
    return Statement { .kind = kind };
}

Statement Parser::setStatement()
{
    expectWord("SET");
    if (peek().kind != Token::Word)
        syntaxError();
    const QString option = peek().text.toUpper();
    if (option.startsWith(u'@'))
        unsupported(u"variable "_s % peek().text);
    // The level is checked for its syntax and then dropped, and the statement returned holds no
    // SQL.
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
        // The value may be negative, as in SET LOCK_TIMEOUT -1, where the sign is a token of its
        // own.
        acceptOp("-");
        take();
        return Statement {};
    }
    QStringList options;
    // One SET may list several options before a single ON or OFF, so the names are collected first
    // and checked once the setting is known.
    do {
        if (peek().kind != Token::Word || !harmlessOptions().contains(peek().text.toUpper()))
            unsupported(u"SET "_s % peek().text.toUpper());
        options << take().text.toUpper();
    } while (acceptOp(","));
    const bool on = acceptWord("ON");
    if (!on)
        expectWord("OFF");
    for (const QString &o : std::as_const(options)) {
        // One refused option rejects the whole list: SET NOCOUNT, ANSI_NULLS OFF fails because of
        // ANSI_NULLS.
        if (needsSetting(o, on))
            unsupported(u"SET "_s % o % (on ? u" ON"_s : u" OFF"_s));
    }
    return Statement {};
}

} // namespace plat::db::tsql
