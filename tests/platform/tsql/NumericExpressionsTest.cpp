// What statements compute from decimal columns on the embedded database, as
// SQL Server computes it in decimal: sums, averages, products, differences and
// the comparisons of them; and texts kept within their declared length.
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <vector>

using namespace plat::db;

namespace {

// Runs T-SQL text through a Connection to an embedded server and compares what comes back with
// fixed answers. The first test writes the document lines and stock of each case under a group
// number of their own, binds that number to the case's query and turns the first value of the
// result into text with shownFirst. The second takes a snapshot of a table, runs writes that have
// to be refused and compares the table with the snapshot after each. Both tests create their
// tables on a new server before anything else, so they share no data.
BoundValue floatValue(double v)
{
    return BoundValue { FieldType::Float, 0, v };
}

BoundValue intValue(int v)
{
    return BoundValue { FieldType::Integer, 0, v };
}

// The first value of the first row: a number in its shortest digits, "~" for
// null, "no row" for none.
QString shownFirst(const Rows &rows)
{
    // Tested before rows[0] is read, as indexing an empty list is out of range. It also keeps a
    // query without rows apart from one whose value is NULL, which SUM over no row gives.
    if (rows.rows.isEmpty())
        return u"no row"_s;
    const QVariant v = rows.rows[0].value(0);
    if (v.isNull())
        return u"~"_s;
    // Shortest digits hide nothing: a sum done in binary floating point would show
    // 0.30000000000000004 for 0.1 + 0.2 and miss its expected text, while a whole 1.0 shows as
    // "1".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// Lines L and a stock row ST of one group G, as a document and its balance.
int raisedNumber(const std::function<void()> &f)
{
    // A DbError becomes its native number and a normal return becomes 0. An exception of another
    // type passes through and fails the test that called.
    try {
        f();
    } catch (const DbError &e) {
        return e.nativeCode();
    }
    return 0;
}

struct DocLine {
    double q;
    double q2 = 0;
};

} // namespace

TEST(NumericExpressions, SumsProductsAndComparisonsAnswerAsSqlServer)
{
    // Each query reads the lines and the stock of group ?1. The shortage
    // checks answer a row for a shortage ("no row": the document may go).
    const QString shortageMode1 = u"SELECT 'short' FROM L LEFT JOIN ST ON ST.G=L.G WHERE L.G=:G GROUP BY L.G "
                                  u"HAVING SUM(CASE WHEN (L.R IS NULL) OR (L.R=0) THEN (L.Q+L.Q2) "
                                  u"ELSE ROUND((L.Q+L.Q2)*L.R/L.R,3) END) > ISNULL(MAX(ST.S),0)"_s;
    // The whole part of a number, cut towards zero: for -2.7, ABS gives 2.7, FLOOR 2 and SIGN
    // turns it into -2, where FLOOR alone would give -3. Both %1 are filled by one arg() call.
    const QString whole = u"(SIGN(%1)*FLOOR(ABS(%1)))"_s;
    // Counts the whole part as it is and the fraction in thousandths: with R = 1, 2.7 becomes
    // ROUND(2*1/1,3) + 0.7*1000 = 702. When R is NULL or 0 the value is x itself, which keeps the
    // division away from a zero R.
    const auto secondUnit = [&whole](const QString &x) -> QString {
        return u"CASE WHEN (L.R IS NULL) OR (L.R=0) THEN "_s + x + u" ELSE ROUND("_s + whole.arg(x)
            + u"*L.R/L.R,3)+(("_s + x + u'-' + whole.arg(x) + u")*1000) END"_s;
    };
    // Q and Q2 are converted one by one, since the fraction has to be taken from each quantity and
    // not from their sum. The stock goes through the same conversion, so both sides of the
    // comparison are in the same unit.
    const QString shortageMode2 = u"SELECT 'short' FROM L LEFT JOIN ST ON ST.G=L.G WHERE L.G=:G GROUP BY L.G "
                                  u"HAVING SUM("_s
        + secondUnit(u"L.Q"_s) + u")+SUM("_s + secondUnit(u"L.Q2"_s) + u") > ISNULL(MAX("_s
        + secondUnit(u"ST.S"_s) + u"),0)"_s;
    // Multiplies a decimal sum by an int column. The lines are inserted with D = 1, so the product
    // has to keep the exact value of Q+Q2.
    const QString shortagePacking
        = u"SELECT 'short' FROM L LEFT JOIN ST ON ST.G=L.G WHERE L.G=:G GROUP BY L.G "
          u"HAVING SUM((L.Q+L.Q2)*L.D) > ISNULL(MAX(ST.S),0)"_s;
    // ST.S is in the GROUP BY so that HAVING may compare with it outside an aggregate. With this
    // inner join a group without a stock row would answer no row at all.
    const QString shortageBonded = u"SELECT 'short' FROM L, ST WHERE L.G=:G AND ST.G=L.G GROUP BY L.G, ST.S "
                                   u"HAVING SUM(L.Q)>ST.S"_s;
    // Without GROUP BY the aggregates answer one row in either case, so the result is told by a
    // word and not by a missing row. Here the lines have to cover the stock figure: 0.1 + 0.199999
    // = 0.299999 is less than 0.3, hence 'short'.
    const QString lotStock
        = u"SELECT CASE WHEN ISNULL(SUM(L.Q*L.D),0) < MAX(ST.S) THEN 'short' ELSE 'enough' END "
          u"FROM L, ST WHERE L.G=:G AND ST.G=L.G"_s;
    // The answer is written in the form shownFirst gives. The stock is stored for each case, also
    // where the query doesn't read it, and an empty list of lines leaves the group without rows in
    // L.
    const struct {
        const char *name;
        std::vector<DocLine> lines;
        double stock;
        QString sql;
        QString answer;
    } cases[] = {
        // numeric(20,6) + numeric(20,6) is numeric(21,6): 0.100000 + 0.200000
        // = 0.300000, not more than the stock's 0.300000
        { "mode 1/3, 0.1 + 0.2 against 0.3", { { 0.1 }, { 0.2 } }, 0.3, shortageMode1, u"no row"_s },
        { "mode 1/3, 0.1 + 0.200001 against 0.3", { { 0.1 }, { 0.200001 } }, 0.3, shortageMode1, u"short"_s },
        // 0.2000001 is 0.200000 in a numeric(20,6) column
        { "mode 1/3, 0.1 + 0.2000001 stored", { { 0.1 }, { 0.2000001 } }, 0.3, shortageMode1, u"no row"_s },
        { "mode 1/3, two columns of a line", { { 0.1, 0.2 } }, 0.3, shortageMode1, u"no row"_s },
        // mode 2: 0.1 - 0 = 0.1, x 1000 = 100.000000; 100 + 200 = 300 = 300
        { "mode 2, 0.1 + 0.2 against 0.3", { { 0.1 }, { 0.2 } }, 0.3, shortageMode2, u"no row"_s },
        { "mode 2, 0.1 + 0.200001 against 0.3", { { 0.1 }, { 0.200001 } }, 0.3, shortageMode2, u"short"_s },
        { "packing, 0.1 + 0.2 against 0.3", { { 0.1 }, { 0.2 } }, 0.3, shortagePacking, u"no row"_s },
        { "packing, 0.1 + 0.200001 against 0.3", { { 0.1 }, { 0.200001 } }, 0.3, shortagePacking,
            u"short"_s },
        { "bonded, 0.1 + 0.2 against 0.3", { { 0.1 }, { 0.2 } }, 0.3, shortageBonded, u"no row"_s },
        { "bonded, 0.1 + 0.200001 against 0.3", { { 0.1 }, { 0.200001 } }, 0.3, shortageBonded, u"short"_s },
        { "lot stock, 0.1 + 0.2 against 0.3", { { 0.1 }, { 0.2 } }, 0.3, lotStock, u"enough"_s },
        { "lot stock, 0.1 + 0.199999 against 0.3", { { 0.1 }, { 0.199999 } }, 0.3, lotStock, u"short"_s },
        // SUM of ten numeric(20,6) 0.100000 is numeric(38,6) 1.000000
        { "SUM of 0.1 ten times", std::vector<DocLine>(10, DocLine { 0.1 }), 1,
            u"SELECT CASE WHEN SUM(L.Q)=MAX(ST.S) THEN 'equal' ELSE 'unequal' END FROM L, ST "
            u"WHERE L.G=:G AND ST.G=L.G"_s,
            u"equal"_s },
        { "SUM of 0.1 ten times, its value", std::vector<DocLine>(10, DocLine { 0.1 }), 1,
            u"SELECT SUM(Q) FROM L WHERE G=:G"_s, u"1"_s },
        // AVG of numeric(20,6) is numeric(38,6): 0.1 + 0.2 + 0.2 = 0.5, / 3 = 0.166666 (cut)
        { "AVG of decimals", { { 0.1 }, { 0.2 }, { 0.2 } }, 0, u"SELECT AVG(Q) FROM L WHERE G=:G"_s,
            u"0.166666"_s },
        // AVG of int is int: (1 + 2 + 2) / 3 = 1
        { "AVG of integers", { { 0.1 }, { 0.2 }, { 0.2 } }, 0,
            u"SELECT AVG(CAST(Q*10 AS int)) FROM L WHERE G=:G"_s, u"1"_s },
        { "SUM of no row", {}, 0, u"SELECT SUM(Q) FROM L WHERE G=:G"_s, u"~"_s },
        // numeric(20,6) - int x numeric: 2.700000 - 1 x 2 = 0.700000, x 1000 = 700.000000
        { "fraction of 2.7", { { 2.7 } }, 0,
            u"SELECT (L.Q-SIGN(L.Q)*FLOOR(ABS(L.Q)))*1000 FROM L WHERE L.G=:G"_s, u"700"_s },
        { "fraction of -2.7", { { -2.7 } }, 0,
            u"SELECT (L.Q-SIGN(L.Q)*FLOOR(ABS(L.Q)))*1000 FROM L WHERE L.G=:G"_s, u"-700"_s },
        { "fraction of 0.001", { { 0.001 } }, 0,
            u"SELECT (L.Q-SIGN(L.Q)*FLOOR(ABS(L.Q)))*1000 FROM L WHERE L.G=:G"_s, u"1"_s },
        { "fraction of 1.1, compared", { { 1.1 } }, 0,
            u"SELECT CASE WHEN (Q-FLOOR(Q))*1000 = 100 THEN 'equal' ELSE 'unequal' END FROM L WHERE G=:G"_s,
            u"equal"_s },
        // 1/3 in numeric(20,6) is 0.333333; x 1.5 = 0.4999995 (numeric(38,9): 0.499999500)
        { "settled amount, 1/3 x 1.5", { { 1.0 / 3, 1.5 } }, 0, u"SELECT Q*Q2 FROM L WHERE G=:G"_s,
            u"0.4999995"_s },
        // (0.333333 - 0.1) x 30.5 = 0.233333 x 30.5 = 7.1166565
        { "transfer with a fee, x 30.5", { { 1.0 / 3, 0.1 } }, 30.5,
            u"SELECT (Q-Q2)*S FROM L, ST WHERE L.G=:G AND ST.G=L.G"_s, u"7.1166565"_s },
        { "1.1 x 1.1", { { 1.1, 1.1 } }, 0, u"SELECT Q*Q2 FROM L WHERE G=:G"_s, u"1.21"_s },
        { "0.1 + 0.2 = 0.3 in WHERE", { { 0.1, 0.2 } }, 0.3,
            u"SELECT 'found' FROM L, ST WHERE L.G=:G AND ST.G=L.G AND L.Q+L.Q2=ST.S"_s, u"found"_s },
        { "0.3 - 0.1 - 0.2 is 0 in CASE", { { 0.1, 0.2 } }, 0.3,
            u"SELECT CASE WHEN ST.S-L.Q-L.Q2=0 THEN 'zero' ELSE 'not zero' END FROM L, ST "
            u"WHERE L.G=:G AND ST.G=L.G"_s,
            u"zero"_s },
        // a literal of seven decimals is numeric(7,7): 0.1 + 0.2000001 = 0.3000001 > 0.300000
        { "0.1 + 0.2000001 against 0.3", { { 0.1 } }, 0.3,
            u"SELECT CASE WHEN L.Q + 0.2000001 > ST.S THEN 'short' ELSE 'enough' END FROM L, ST "
            u"WHERE L.G=:G AND ST.G=L.G"_s,
            u"short"_s },
        { "literals, 0.1 + 0.2 = 0.3", { { 0 } }, 0.3,
            u"SELECT 'found' FROM ST WHERE ST.G=:G AND ST.S = 0.1 + 0.2"_s, u"found"_s },
        { "literals, 1.1 x 3 = 3.3", { { 0 } }, 0, u"SELECT 1.1 * 3 - 0.3 FROM L WHERE G=:G"_s, u"3"_s },
        // integers stay integers
        { "int x int", { { 0 } }, 0, u"SELECT D*3 FROM L WHERE G=:G"_s, u"3"_s },
    };
    // Declared before the connection, so that it is destroyed after it.
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    // The declared scale matters to the answers: 1.0 / 3 is bound as a double, and the products
    // below expect it to read back as 0.333333.
    c.execute(u"CREATE TABLE L (G int NOT NULL, Q numeric(20,6) NULL, Q2 numeric(20,6) NULL, "
              u"R numeric(20,6) NULL, D int NULL)"_s);
    c.execute(u"CREATE TABLE ST (G int NOT NULL, S numeric(20,6) NULL)"_s);
    int group = 0;
    for (const auto &t : cases) {
        // A new number for each case keeps its rows apart from those of earlier cases, so the
        // tables need no clearing in between.
        ++group;
        for (const DocLine &l : t.lines)
            c.execute(u"INSERT INTO L (G, Q, Q2, D) VALUES (?, ?, ?, 1)"_s,
                { intValue(group), floatValue(l.q), floatValue(l.q2) });
        // Exactly one stock row a group: a second one would make the joins return each line twice
        // and double the sums.
        c.execute(u"INSERT INTO ST (G, S) VALUES (?, ?)"_s, { intValue(group), floatValue(t.stock) });
        QString sql = t.sql;
        sql.replace(u":G"_s, u"?"_s);
        // Counts each question mark in the text, also one within quotes, so a case's query must
        // not contain any besides those made from :G.
        const int uses = int(sql.count(u'?'));
        QList<BoundValue> params;
        for (int i = 0; i < uses; ++i)
            params << intValue(group);
        EXPECT_EQ(t.answer.toStdString(), shownFirst(c.select(sql, params)).toStdString()) << t.name;
    }
}

TEST(NumericExpressions, TextsBeyondTheirColumnLengthAreRefusedWithNothingWritten)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    // The lengths count characters, not bytes: the three Chinese characters stored below fill
    // nvarchar(3), though they take nine bytes in UTF-8.
    c.execute(u"CREATE TABLE T (K int NOT NULL, V varchar(5) NULL, N nvarchar(3) NULL, C char(2) NULL, "
              u"M ntext NULL, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
    c.execute(u"CREATE TABLE S (K int NOT NULL, V varchar(20) NULL)"_s);
    c.execute(u"INSERT INTO T (K, V, N, C) VALUES (1, 'abcde', N'中文字', 'ab')"_s);
    // Six characters fit this wider column but not T.V, so copying them from S to T has to be
    // refused.
    c.execute(u"INSERT INTO S (K, V) VALUES (1, 'abcdef')"_s);
    // One text for the whole table, in key order so that two snapshots compare equal when nothing
    // changed. NULL shows as empty text, and RTRIM takes the padding of the char column away.
    const auto table = [&c] {
        QStringList out;
        for (const QVariantList &r : c.select(u"SELECT K, V, N, RTRIM(C) FROM T ORDER BY K"_s).rows)
            out << r[0].toString() + u'=' + r[1].toString() + u'/' + r[2].toString() + u'/' + r[3].toString();
        return out.join(u' ');
    };
    const QString before = table();
    const QString big(300, u'x');
    // The statement with two rows matters most: (2, 'a') fits and (3, 'abcdef') doesn't, and the
    // first row must not stay behind either.
    const struct {
        const char *statement;
        QList<BoundValue> params;
    } refused[] = {
        { "INSERT INTO T (K, V) VALUES (2, 'abcdef')", {} },
        { "INSERT INTO T (K, N) VALUES (2, N'中文字元')", {} },
        { "INSERT INTO T (K, C) VALUES (2, 'abc')", {} },
        { "INSERT INTO T (K, V) VALUES (2, 'a'), (3, 'abcdef')", {} },
        { "INSERT INTO T (K, V) SELECT K + 1, V FROM S", {} },
        { "INSERT INTO T VALUES (2, 'abcdef', NULL, NULL, NULL)", {} },
        { "UPDATE T SET V = V + 'f'", {} },
        { "UPDATE T SET N = ?", { BoundValue { FieldType::WideString, int(big.size()), big } } },
        { "UPDATE T SET V = T.V + S.V FROM T, S WHERE T.K = S.K", {} },
    };
    for (const auto &r : refused) {
        const QString sql = QString::fromUtf8(r.statement);
        // Stays empty when the statement raises nothing, so the comparison after the try block
        // also fails for a write that went through.
        QString message;
        try {
            c.execute(sql, r.params);
        } catch (const DbError &e) {
            message = e.message();
            EXPECT_EQ(8152, e.nativeCode()) << r.statement;
        }
        EXPECT_EQ(u"String or binary data would be truncated."_s, message) << r.statement;
        EXPECT_EQ(before, table()) << r.statement;
    }
    // at the length, blanks beyond it (cut, as SQL Server cuts them), numbers, NULL and ntext go in
    c.execute(u"INSERT INTO T (K, V, N, C, M) VALUES (2, 'vwxyz', N'一二三', 'c   ', ?)"_s,
        { BoundValue { FieldType::WideMemo, 0, big } });
    c.execute(u"INSERT INTO T (K, V, N, C) VALUES (3, 12345, NULL, NULL)"_s);
    EXPECT_EQ(u"1=abcde/中文字/ab 2=vwxyz/一二三/c 3=12345//"_s, table());
    // The text has 3 letters and 5 blanks. Only blanks lie beyond the fifth character, so it is
    // cut to 'abc  ' without an error.
    EXPECT_EQ(0, raisedNumber([&] { c.execute(u"UPDATE T SET V = 'abc  ' + '   ' WHERE K = 1"_s); }));
    // The bar marks where the stored text ends, so that its two trailing blanks show in the
    // comparison; chopped(1) takes it off again.
    EXPECT_EQ(u"abc  "_s, shownFirst(c.select(u"SELECT V + '|' FROM T WHERE K = 1"_s)).chopped(1));
}
