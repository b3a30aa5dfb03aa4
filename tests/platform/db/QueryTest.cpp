#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"
#include "support/WaitBound.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::db;

TEST(QueryParameters, ParsedByOccurrenceSkippingLiteralsAndComments)
{
    struct Case {
        QString sql, text;
        QStringList names;
    } cases[] = {
        { u"SELECT * FROM T WHERE A=:A AND B=:B AND C=:A"_s, u"SELECT * FROM T WHERE A=? AND B=? AND C=?"_s,
            { u"A"_s, u"B"_s, u"A"_s } },
        { u"SELECT ':X', N':Y', [a:b], \"c:d\" FROM T WHERE K=:K1"_s,
            u"SELECT ':X', N':Y', [a:b], \"c:d\" FROM T WHERE K=?"_s, { u"K1"_s } },
        { u"SELECT 'it''s :X' + :P -- :C\n/* :D /* :E */ :F */ FROM T"_s,
            u"SELECT 'it''s :X' + ? -- :C\n/* :D /* :E */ :F */ FROM T"_s, { u"P"_s } },
        { u"UPDATE T SET A=:T.A, B=:發票"_s, u"UPDATE T SET A=?, B=?"_s, { u"T.A"_s, u"發票"_s } },
        { u"SELECT '10:30', 1::int, : FROM T"_s, u"SELECT '10:30', 1:int, : FROM T"_s, {} },
        { u"SELECT 'unterminated :X"_s, u"SELECT 'unterminated :X"_s, {} },
    };
    for (const Case &c : cases) {
        const ParsedSql parsed = parseParameters(c.sql);
        EXPECT_EQ(parsed.text, c.text) << "parseParameters(" << c.sql.toStdString() << ")";
        EXPECT_EQ(parsed.names, c.names) << "parseParameters(" << c.sql.toStdString() << ")";
    }
}

TEST(QueryParameters, ByNameSetsEveryOccurrencePositionallyEachItsOwn)
{
    Query q;
    q.setSQL(u"SELECT * FROM T WHERE A=:A AND B=:B OR A=:A"_s);
    ASSERT_EQ(q.parameters().count(), 3);
    q.paramByName(u"a"_s).setAsString(u"x"_s);
    EXPECT_EQ(q.parameters()[0].value, QVariant(u"x"_s));
    EXPECT_EQ(q.parameters()[2].value, QVariant(u"x"_s));
    q.parameters()[2].setValue(u"y"_s);
    EXPECT_EQ(q.parameters()[0].value, QVariant(u"x"_s));
    EXPECT_THROW(q.paramByName(u"NOPE"_s), plat::Error);
    // Changing the text rebuilds the list.
    q.setSQLLine(0, u"SELECT :Z"_s);
    EXPECT_EQ(q.parameters().names(), QStringList { u"Z"_s });
}

// A statement of many parameters (a wide INSERT), names repeated in other cases:
// by name as spelt the occurrences of that spelling, else every occurrence of
// the name in any case, as a scan of the occurrences finds them.
TEST(QueryParameters, ManyNamesFindTheirOccurrencesAsAScanDoes)
{
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << u"P%1"_s.arg(i);
    for (int i = 0; i < 120; i += 9)
        names << u"p%1"_s.arg(i) << u"P%1"_s.arg(i);
    Query q;
    q.setSQL(u"SELECT :"_s + names.join(u", :"_s));
    ASSERT_EQ(q.parameters().names(), names);
    for (int i = 0; i < q.parameters().count(); ++i)
        q.parameters()[i].setAsInteger(i);
    const auto occurrences = [&q](const QString &name) {
        QList<int> spelt, any;
        for (int i = 0; i < q.parameters().count(); ++i) {
            if (q.parameters()[i].name == name)
                spelt << i;
            if (q.parameters()[i].name.compare(name, Qt::CaseInsensitive) == 0)
                any << i;
        }
        return spelt.isEmpty() ? any : spelt;
    };
    for (int i = 0; i < 125; ++i) {
        for (const QString &name : { u"P%1"_s.arg(i), u"p%1"_s.arg(i) }) {
            const QList<int> expected = occurrences(name);
            if (expected.isEmpty()) {
                EXPECT_EQ(q.parameters().findParam(name), nullptr) << name.toStdString();
                EXPECT_THROW(q.paramByName(name), plat::Error) << name.toStdString();
                continue;
            }
            EXPECT_EQ(q.parameters().findParam(name), &q.parameters()[expected.first()])
                << name.toStdString();
            q.paramByName(name).setAsInteger(-1);
            for (int k = 0; k < q.parameters().count(); ++k)
                EXPECT_EQ(q.parameters()[k].value.toInt(), expected.contains(k) ? -1 : k)
                    << name.toStdString();
            for (int k : expected)
                q.parameters()[k].setAsInteger(k);
        }
    }
}

// A text set again (as a posting run does on every line) keeps its parse but
// not its values; a changed text is parsed again, also when it comes back.
TEST(QueryParameters, ATextSetAgainStartsWithClearedValuesAndAChangedOneIsParsedAgain)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    c.execute(u"INSERT INTO T (K, V) VALUES (1, 'one'), (2, 'two')"_s);
    const QString byKey = u"SELECT V FROM T\r\n WHERE K = :K"_s;
    const QString byValue = u"SELECT K AS V FROM T\r\n WHERE V = :V OR V = :W"_s;
    Query q(&c);
    const auto run = [&q](const QString &sql, const QVariantList &values) {
        q.setSQL(sql);
        EXPECT_EQ(q.parameters().count(), values.size()) << sql.toStdString();
        for (int i = 0; i < q.parameters().count(); ++i) {
            EXPECT_FALSE(q.parameters()[i].value.isValid()) << "value kept from the last run";
            EXPECT_EQ(q.parameters()[i].dataType, FieldType::Unknown);
            q.parameters()[i].setValue(values.at(i));
        }
        q.open();
        return q.fieldByName(u"V"_s).asString();
    };
    EXPECT_EQ(run(byKey, { 1 }), u"one"_s);
    EXPECT_EQ(run(byKey, { 2 }), u"two"_s);
    EXPECT_EQ(run(byValue, { u"x"_s, u"two"_s }), u"2"_s);
    EXPECT_EQ(q.parameters().names(), (QStringList { u"V"_s, u"W"_s }));
    EXPECT_EQ(run(byKey, { 1 }), u"one"_s);
    EXPECT_EQ(q.parameters().names(), QStringList { u"K"_s });
    // Lines split at LF alone are joined by CR LF; the text parsed is that one.
    q.setSQL(u"SELECT V FROM T\nWHERE K = :K2"_s);
    EXPECT_EQ(q.sqlText(), u"SELECT V FROM T\r\nWHERE K = :K2"_s);
    EXPECT_EQ(q.sqlLines(), (QStringList { u"SELECT V FROM T"_s, u"WHERE K = :K2"_s }));
    EXPECT_EQ(q.parameters().names(), QStringList { u"K2"_s });
    q.clearSQL();
    EXPECT_TRUE(q.sqlLines().isEmpty());
    q.addSQL(u"SELECT V FROM T WHERE K = :K3"_s);
    EXPECT_EQ(q.sqlLines(), QStringList { u"SELECT V FROM T WHERE K = :K3"_s });
    EXPECT_EQ(q.parameters().names(), QStringList { u"K3"_s });
}

// The values bound stay over a new text: by position while the count stays,
// else by name (and a name that is gone loses its value).
TEST(QueryParameters, KeepingParamsOverANewTextByPositionElseByName)
{
    struct Case {
        const char *name;
        QString next;
        QStringList names;
        QVariantList values;
    } cases[] = {
        { "same names", u"SELECT 2 WHERE :A = :B"_s, { u"A"_s, u"B"_s }, { 1, u"b"_s } },
        { "renamed, same count", u"SELECT :X, :Y"_s, { u"A"_s, u"B"_s }, { 1, u"b"_s } },
        { "one more", u"SELECT :B, :C, :A"_s, { u"B"_s, u"C"_s, u"A"_s }, { u"b"_s, QVariant(), 1 } },
        { "one gone", u"SELECT :B"_s, { u"B"_s }, { u"b"_s } },
    };
    for (const Case &c : cases) {
        Query q;
        q.setSQL(u"SELECT 1 WHERE :A = :B"_s);
        q.paramByName(u"A"_s).setAsInteger(1);
        q.paramByName(u"B"_s).setAsString(u"b"_s);
        q.setSQLKeepingParams(c.next);
        EXPECT_EQ(q.sqlText(), c.next) << c.name;
        EXPECT_EQ(q.parameters().names(), c.names) << c.name;
        QVariantList values;
        for (int i = 0; i < q.parameters().count(); ++i)
            values << q.parameters()[i].value;
        EXPECT_EQ(values, c.values) << c.name;
    }
    // Nothing bound yet: the new text's parameters, cleared.
    Query fresh;
    fresh.setSQL(u"SELECT :A"_s);
    fresh.setSQLKeepingParams(u"SELECT :Z"_s);
    EXPECT_EQ(fresh.parameters().names(), QStringList { u"Z"_s });
    EXPECT_FALSE(fresh.parameters()[0].value.isValid());
}

// Short ASCII texts are bound without a copy: each keeps its own value, past sixteen of them, at
// the 64-character limit and beyond it, and again on the next run of the same statement.
TEST(QueryParameters, EveryTextArrivesAsBoundAlsoOnTheNextRun)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    QStringList columns, marks;
    for (int i = 0; i < 20; ++i) {
        columns << u"C%1"_s.arg(i);
        marks << u":C%1"_s.arg(i);
    }
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, "_s + columns.join(u" varchar(80), "_s)
        + u" varchar(80))"_s);
    Query insert(&c);
    insert.setSQL(
        u"INSERT INTO T (K, "_s + columns.join(u", "_s) + u") VALUES (:K, "_s + marks.join(u", "_s) + u')');
    const auto texts = [](int k) {
        QStringList t;
        for (int i = 0; i < 20; ++i)
            t << u"%1-%2"_s.arg(k).arg(i);
        t[1] = QString(64, QChar(u'a' + k));
        t[2] = QString(65, QChar(u'b' + k));
        t[3] = u"發票%1"_s.arg(k);
        t[4] = QString();
        return t;
    };
    for (int k = 1; k <= 2; ++k) {
        insert.paramByName(u"K"_s).setValue(k);
        const QStringList t = texts(k);
        for (int i = 0; i < 20; ++i)
            insert.paramByName(columns[i]).setValue(t[i]);
        insert.execSQL();
    }
    Query select(&c);
    select.setSQL(u"SELECT "_s + columns.join(u", "_s) + u" FROM T WHERE K = :K AND C0 = :C0 AND C1 = :C1"_s);
    for (int k = 1; k <= 2; ++k) {
        select.close();
        select.paramByName(u"K"_s).setValue(k);
        select.paramByName(u"C0"_s).setValue(texts(k)[0]);
        select.paramByName(u"C1"_s).setValue(texts(k)[1]);
        select.open();
        ASSERT_EQ(select.recordCount(), 1) << k;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(select.fieldByName(columns[i]).asString(), texts(k)[i]) << k << " " << i;
    }
}

// A parameter whose kind changes between runs is bound as it is now: a whole number
// written over the last one, a text, NULL, a whole number again.
TEST(QueryParameters, AValueChangingKindBetweenRunsIsBoundAsItIsNow)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    Query q(&c);
    q.setSQL(u"SELECT ISNULL(CONVERT(varchar(20), :P), 'null') AS V"_s);
    const QList<std::pair<QVariant, QString>> cases = { { 7, u"7"_s }, { 8, u"8"_s }, { u"abc"_s, u"abc"_s },
        { QVariant(), u"null"_s }, { 9, u"9"_s }, { qint64(3000000000), u"3000000000"_s }, { 10, u"10"_s } };
    for (const auto &[value, want] : cases) {
        q.close();
        Parameter &p = q.parameters()[0];
        if (value.typeId() == QMetaType::Int)
            p.setAsInteger(value.toInt());
        else if (value.isValid())
            p.setValue(value);
        else
            p.clear();
        q.open();
        EXPECT_EQ(q.fieldByName(u"V"_s).asString(), want) << value.toString().toStdString();
    }
}

// A computed column (a literal beside amounts in a UNION, SUM, COALESCE, ISNULL,
// CASE, ROUND, or a whole column of the first branch) takes a type that covers
// every row it returns: a whole first row never rounds the fractions after it,
// negative halves included, and a column of whole rows only stays whole.
TEST(QueryColumnTypes, AComputedColumnCoversEveryRowItReturns)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE K (N int NOT NULL PRIMARY KEY)"_s);
    c.execute(u"CREATE TABLE B (N int NOT NULL PRIMARY KEY, Q int)"_s);
    c.execute(u"CREATE TABLE S (N int NOT NULL PRIMARY KEY, A numeric(16, 2))"_s);
    c.execute(u"INSERT INTO K (N) VALUES (1), (2), (3), (4), (5), (6)"_s);
    c.execute(u"INSERT INTO B (N, Q) VALUES (1, 3)"_s);
    c.execute(u"INSERT INTO S (N, A) VALUES (2, 10.5), (3, 0.5), (4, 30.75), (5, -10.5), (6, -0.5)"_s);
    const QList<double> stored { 0, 10.5, 0.5, 30.75, -10.5, -0.5 };
    const QString sub = u"(SELECT SUM(A) FROM S WHERE S.N = K.N)"_s;
    struct Case {
        QString sql;
        QList<double> read;
    } cases[] = {
        { u"SELECT N, 0 AS A FROM B UNION ALL SELECT N, A FROM S ORDER BY N"_s, stored },
        { u"SELECT N, Q AS A FROM B UNION ALL SELECT N, A FROM S ORDER BY N"_s,
            { 3, 10.5, 0.5, 30.75, -10.5, -0.5 } },
        { u"SELECT N, COALESCE("_s + sub + u", 0) AS A FROM K ORDER BY N"_s, stored },
        { u"SELECT N, ISNULL("_s + sub + u", 0) AS A FROM K ORDER BY N"_s, stored },
        { u"SELECT N, CASE WHEN N = 1 THEN 0 ELSE (SELECT A FROM S WHERE S.N = K.N) END AS A FROM K ORDER BY N"_s,
            stored },
        { u"SELECT N, ROUND(ISNULL("_s + sub + u", 0), 1) AS A FROM K ORDER BY N"_s,
            { 0, 10.5, 0.5, 30.8, -10.5, -0.5 } },
        { u"SELECT N, ISNULL("_s + sub + u", 0) * 2 AS A FROM K ORDER BY N"_s, { 0, 21, 1, 61.5, -21, -1 } },
        // The fractional branch first: as before.
        { u"SELECT N, A FROM S UNION ALL SELECT N, 0 FROM B ORDER BY N"_s, stored },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sql.toStdString());
        // Twice: a statement kept prepared types its columns again on its next run.
        for (int run = 0; run < 2; ++run) {
            Query q(&c);
            q.setSQL(k.sql);
            q.open();
            QList<double> read;
            for (q.first(); !q.eof(); q.next())
                read << q.fieldByName(u"A"_s).asFloat();
            EXPECT_EQ(read, k.read);
            const FieldType type = q.fieldByName(u"A"_s).dataType();
            EXPECT_TRUE(type == FieldType::Float || type == FieldType::BCD) << int(type);
        }
    }
    // Whole rows only: the column stays whole, and a row of a large whole number widens it.
    Query whole(&c);
    whole.setSQL(u"SELECT N, 0 AS A FROM B UNION ALL SELECT N, N * 2 FROM K WHERE N > 1 ORDER BY N"_s);
    whole.open();
    EXPECT_EQ(whole.fieldByName(u"A"_s).dataType(), FieldType::Integer);
    Query large(&c);
    large.setSQL(u"SELECT 0 AS A UNION ALL SELECT 3000000000"_s);
    large.open();
    large.last();
    EXPECT_EQ(large.fieldByName(u"A"_s).asString(), u"3000000000"_s);
}

// One query opened again and again refills its rows in place: a computed column
// whole on three openings and fractional in its later rows on the fourth reads
// those rows as stored.
TEST(QueryColumnTypes, AComputedColumnTurningFractionalOnALaterOpeningReadsAsStored)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE B (N int NOT NULL PRIMARY KEY)"_s);
    c.execute(u"CREATE TABLE S (N int NOT NULL PRIMARY KEY, A int)"_s);
    c.execute(u"INSERT INTO B (N) VALUES (1)"_s);
    c.execute(u"INSERT INTO S (N, A) VALUES (2, 10), (3, 20)"_s);
    Query q(&c);
    q.setSQL(u"SELECT N, 0 AS A FROM B UNION ALL SELECT N, A FROM S ORDER BY N"_s);
    const auto amounts = [&q] {
        QList<double> read;
        for (q.first(); !q.eof(); q.next())
            read << q.fieldByName(u"A"_s).asFloat();
        return read;
    };
    for (int opening = 1; opening <= 3; ++opening) {
        q.close();
        q.open();
        EXPECT_EQ(amounts(), (QList<double> { 0, 10, 20 })) << opening;
        EXPECT_EQ(q.fieldByName(u"A"_s).dataType(), FieldType::Integer) << opening;
    }
    c.execute(u"UPDATE S SET A = A + 0.5"_s);
    q.close();
    q.open();
    EXPECT_EQ(amounts(), (QList<double> { 0, 10.5, 20.5 }));
    EXPECT_EQ(q.fieldByName(u"A"_s).asString(), u"20.5"_s);
    const FieldType type = q.fieldByName(u"A"_s).dataType();
    EXPECT_TRUE(type == FieldType::Float || type == FieldType::BCD) << int(type);
}

// One query opened again over rows that change between its openings: a computed
// column fractional on one opening and whole on the next, and a bigint column
// whose later UNION ALL branch holds fractions, read each value as stored.
TEST(QueryColumnTypes, EachOpeningReadsItsRowsAsStored)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE B (N int NOT NULL PRIMARY KEY, V bigint)"_s);
    c.execute(u"CREATE TABLE S (N int NOT NULL PRIMARY KEY, A numeric(16, 2))"_s);
    c.execute(u"INSERT INTO B (N, V) VALUES (1, 3000000000)"_s);
    c.execute(u"INSERT INTO S (N, A) VALUES (2, 10.5), (3, 20.25)"_s);
    const auto read = [](Query &q) {
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.fieldByName(u"A"_s).asString();
        return values;
    };
    const auto fractional = [](const Query &q) {
        const FieldType type = q.fieldByName(u"A"_s).dataType();
        return type == FieldType::Float || type == FieldType::BCD;
    };
    Query computed(&c);
    computed.setSQL(u"SELECT N, 0 AS A FROM B UNION ALL SELECT N, A FROM S ORDER BY N"_s);
    Query bigint(&c);
    bigint.setSQL(u"SELECT N, V AS A FROM B UNION ALL SELECT N, A FROM S ORDER BY N"_s);
    const struct Step {
        const char *what;
        const char *update; // before the openings
        QStringList computed, bigint;
        bool fractional;
    } steps[] = {
        { "fractional", nullptr, { u"0"_s, u"10.5"_s, u"20.25"_s },
            { u"3000000000"_s, u"10.5"_s, u"20.25"_s }, true },
        { "then whole", "UPDATE S SET A = N * 10", { u"0"_s, u"20"_s, u"30"_s },
            { u"3000000000"_s, u"20"_s, u"30"_s }, false },
        { "then fractional again", "UPDATE S SET A = A + 0.75", { u"0"_s, u"20.75"_s, u"30.75"_s },
            { u"3000000000"_s, u"20.75"_s, u"30.75"_s }, true },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.update)
            c.execute(QString::fromUtf8(step.update));
        for (Query *q : { &computed, &bigint }) {
            q->close();
            q->open();
        }
        EXPECT_EQ(read(computed), step.computed);
        EXPECT_EQ(read(bigint), step.bigint);
        // Whole rows may keep either type; fractional ones must be read as fractions.
        if (step.fractional) {
            EXPECT_TRUE(fractional(computed));
            EXPECT_TRUE(fractional(bigint));
        }
    }
}

// A SELECT read forward in chunks: each chunk in turn is the query's rows, no
// more than asked, in the statement's order, every row once; the reader may run
// other statements on the connection meanwhile; no row still tells the reader once.
TEST(QueryInChunks, EachChunkInTurnHoldsAtMostItsRowsInOrder)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (N int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    c.execute(u"CREATE TABLE SEEN (N int NOT NULL PRIMARY KEY)"_s);
    {
        Transaction load(c);
        for (int n = 1; n <= 1000; ++n)
            c.execute(u"INSERT INTO T (N, V) VALUES (?, ?)"_s,
                { { FieldType::Integer, 0, n }, { FieldType::String, 10, QString::number(n * 7 % 1000) } });
        load.commit();
    }
    struct Case {
        const char *name;
        QString where;
        int chunk, rows;
    } cases[] = {
        { "chunks and a rest", QString(), 64, 1000 },
        { "even chunks", u" WHERE N <= 640"_s, 64, 640 },
        { "one chunk", u" WHERE N <= 10"_s, 64, 10 },
        { "no row", u" WHERE N < 0"_s, 64, 0 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        c.execute(u"DELETE FROM SEEN"_s);
        Query q(&c);
        q.setSQL(u"SELECT N, V FROM T"_s + k.where + u" ORDER BY V, N"_s);
        QStringList read;
        int chunks = 0, most = 0;
        q.openInChunks(k.chunk, [&] {
            ++chunks;
            EXPECT_TRUE(q.active());
            most = std::max(most, q.recordCount());
            for (; !q.eof(); q.next()) {
                read << q.fieldByName(u"V"_s).asString() + u'/' + q.fieldByName(u"N"_s).asString();
                c.execute(u"INSERT INTO SEEN (N) VALUES (?)"_s,
                    { { FieldType::Integer, 0, q.fieldByName(u"N"_s).asInteger() } });
            }
            return true;
        });
        EXPECT_FALSE(q.active());
        EXPECT_LE(most, k.chunk);
        EXPECT_EQ(chunks, std::max(1, (k.rows + k.chunk - 1) / k.chunk));
        q.setSQL(u"SELECT N, V FROM T"_s + k.where + u" ORDER BY V, N"_s);
        q.open();
        QStringList whole;
        for (q.first(); !q.eof(); q.next())
            whole << q.fieldByName(u"V"_s).asString() + u'/' + q.fieldByName(u"N"_s).asString();
        EXPECT_EQ(read, whole);
        EXPECT_EQ(c.select(u"SELECT COUNT(*) FROM SEEN"_s).rows.value(0).value(0).toInt(), k.rows);
    }
}

// A column whose first chunk holds whole numbers keeps the fractions of a later chunk.
TEST(QueryInChunks, ALaterChunksFractionsAreKept)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    Query q(&c);
    q.setSQL(
        u"SELECT 1 AS A, 10 AS B UNION ALL SELECT 2, 20 UNION ALL SELECT 3, 30.25 "
        u"UNION ALL SELECT 4, ISNULL(NULL, 40.5) UNION ALL SELECT 5, CASE WHEN 1=1 THEN 0.125 ELSE 0 END"_s);
    QStringList read;
    q.openInChunks(2, [&] {
        for (; !q.eof(); q.next())
            read << q.fieldByName(u"B"_s).asString();
        return true;
    });
    EXPECT_EQ(read, (QStringList { u"10"_s, u"20"_s, u"30.25"_s, u"40.5"_s, u"0.125"_s }));
}

namespace {

// Table T of 300 rows: N 1..300, V its digits.
void fillChunkedReadTable(Connection &xConnection)
{
    xConnection.execute(u"CREATE TABLE T (N int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    Transaction load(xConnection);
    for (int n = 1; n <= 300; ++n)
        xConnection.execute(u"INSERT INTO T (N, V) VALUES (?, ?)"_s,
            { { FieldType::Integer, 0, n }, { FieldType::String, 10, QString::number(n) } });
    load.commit();
}

} // namespace

// A forward read within another one's reader, of as many columns: the inner read
// hands its own rows and the outer one goes on with every row of its own; a read
// of a width first made in a transaction that rolled back reads as well later; a
// read that fails midway leaves no transaction open behind it.
TEST(QueryInChunks, NestedFailedAndRolledBackReadsLeaveTheOthersWhole)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    fillChunkedReadTable(c);
    const auto readAll = [&](const QString &xSql, int xChunk, const std::function<void()> &xWithin = {}) {
        Query q(&c);
        q.setSQL(xSql);
        QStringList read;
        q.openInChunks(xChunk, [&] {
            for (; !q.eof(); q.next()) {
                read << q.field(0)->asString();
                if (xWithin && read.size() == 1)
                    xWithin();
            }
            return true;
        });
        return read;
    };
    QStringList all;
    for (int n = 1; n <= 300; ++n)
        all << QString::number(n);
    QStringList inner;
    EXPECT_EQ(readAll(u"SELECT N, V FROM T ORDER BY N"_s, 64,
                  [&] { inner = readAll(u"SELECT V, N FROM T WHERE N > 250 ORDER BY N DESC"_s, 16); }),
        all);
    ASSERT_EQ(inner.size(), 50);
    EXPECT_EQ(inner.first(), u"300"_s);

    // A width first read within a transaction that rolled back.
    const QString threeColumns = u"SELECT N, V, N + 1 FROM T ORDER BY N"_s;
    {
        Transaction undone(c);
        EXPECT_EQ(readAll(threeColumns, 64).size(), 300);
    }
    EXPECT_EQ(readAll(threeColumns, 64), all);

    // A read that fails as its rows are copied (the 200th cannot be converted).
    c.execute(u"UPDATE T SET V = 'x' WHERE N = 200"_s);
    EXPECT_THROW(readAll(u"SELECT N, CONVERT(int, V) FROM T ORDER BY N"_s, 64), DbError);
    c.execute(u"INSERT INTO T (N, V) VALUES (301, '301')"_s);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(sqliteDatabaseFile(server.dir.path(), u"DEMO"_s).toUtf8().constData(), &other),
        SQLITE_OK);
    const auto closed = qScopeGuard([other] { sqlite3_close(other); });
    sqlite3_stmt *count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM T", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 301) << "the write after the failed read is not committed";
    sqlite3_finalize(count);
}

namespace {

// The first column of every row a forward read hands, in turn.
QStringList firstColumnInChunks(Connection &xConnection, const QString &xSql)
{
    Query q(&xConnection);
    q.setSQL(xSql);
    QStringList read;
    q.openInChunks(64, [&] {
        for (; !q.eof(); q.next())
            read << q.field(0)->asString();
        return true;
    });
    return read;
}

} // namespace

// The rows of a forward read lost from its copy under its reader (the transaction they
// were copied in, outermost or a nested level, rolled back by the reader at its first
// chunk): the read ends at once with its reason, not handing empty chunks for ever.
TEST(QueryInChunks, RowsLostFromTheCopyUnderTheReaderEndTheReadWithItsReason)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    fillChunkedReadTable(c);
    const QString sql = u"SELECT N, V FROM T ORDER BY N"_s;
    // The copy's table made by a read before, outside the transactions that roll back.
    ASSERT_EQ(firstColumnInChunks(c, sql).size(), 300);
    for (const int levels : { 1, 2 }) {
        SCOPED_TRACE(levels == 1 ? "the outermost transaction" : "a nested level");
        for (int level = 0; level < levels; ++level)
            c.beginTrans();
        Query q(&c);
        q.setSQL(sql);
        int chunks = 0;
        qntest::WaitBound bound("the end of a read whose copy lost its rows", 5);
        try {
            q.openInChunks(64, [&] {
                if (++chunks == 1)
                    c.rollbackTrans();
                return !bound.passed();
            });
            ADD_FAILURE() << "the read ended without an error after " << chunks << " chunks";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(u"lost from its copy"_s)) << e.message().toStdString();
        }
        bound.done();
        EXPECT_EQ(chunks, 1);
        while (c.inTransaction())
            c.rollbackTrans();
    }
    EXPECT_EQ(firstColumnInChunks(c, sql).size(), 300);
}

// A read ended early (its reader stops, or throws) with a transaction, or a level of
// one, that its reader began still open: the copy emptied as the read ends fills again
// when that rolls back. The next read of as many columns hands its own rows only.
TEST(QueryInChunks, RowsLeftInTheCopyByAReadEndedEarlyReachNoLaterRead)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    fillChunkedReadTable(c);
    struct Case {
        const char *name;
        bool withinTransaction, throws;
    } cases[] = {
        { "stopped", false, false },
        { "thrown", false, true },
        { "stopped within a transaction begun before the read", true, false },
    };
    QStringList last;
    for (int n = 300; n > 290; --n)
        last << QString::number(n);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.withinTransaction)
            c.beginTrans();
        Query q(&c);
        q.setSQL(u"SELECT N, V FROM T ORDER BY N"_s);
        try {
            q.openInChunks(64, [&] {
                c.beginTrans();
                c.execute(u"UPDATE T SET V = V WHERE N = 1"_s);
                if (k.throws)
                    throw DbError(u"the reader's write failed"_s);
                return false;
            });
            EXPECT_FALSE(k.throws);
        } catch (const DbError &) {
            EXPECT_TRUE(k.throws);
        }
        c.rollbackTrans(); // the reader's level
        if (k.withinTransaction)
            c.commitTrans();
        ASSERT_EQ(c.transactionLevel(), 0);
        EXPECT_EQ(firstColumnInChunks(c, u"SELECT V, N FROM T WHERE N > 290 ORDER BY N DESC"_s), last);
    }
}

// The reader of a forward read writes each row in a transaction of its own, as a
// job does, while another connection commits between chunks and within one: no
// write fails (none may meet a read of its own still open), every row is written,
// and the log starts again as it is copied instead of growing with the run.
TEST(QueryInChunks, TheReadersWritesWaitOutAnotherWriterAndTheLogStaysSmall)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (N int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    c.execute(u"CREATE TABLE OUT_ROWS (N int NOT NULL PRIMARY KEY, PAD nvarchar(max))"_s);
    c.execute(u"CREATE TABLE CUST (ID int NOT NULL PRIMARY KEY, NAME nvarchar(20))"_s);
    c.execute(u"INSERT INTO CUST (ID, NAME) VALUES (1, 'A')"_s);
    const int rows = 6000;
    {
        Transaction load(c);
        for (int n = 1; n <= rows; ++n)
            c.execute(u"INSERT INTO T (N, V) VALUES (?, ?)"_s,
                { { FieldType::Integer, 0, n }, { FieldType::String, 10, QString::number(n) } });
        load.commit();
    }
    const QString file = sqliteDatabaseFile(server.dir.path(), u"DEMO"_s);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    const auto closed = qScopeGuard([other] { sqlite3_close(other); });
    sqlite3_busy_timeout(other, 5000);
    int othersCommits = 0;
    const auto otherCommits = [&] {
        const QByteArray sql = "UPDATE CUST SET NAME='B" + QByteArray::number(othersCommits) + "' WHERE ID=1";
        ASSERT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(other);
        ++othersCommits;
    };
    qint64 largestLog = 0;
    int written = 0, chunks = 0, failures = 0;
    otherCommits(); // the read starts on a log that holds pages
    Query q(&c);
    q.setSQL(u"SELECT N FROM T ORDER BY N"_s);
    q.openInChunks(64, [&] {
        if (++chunks == 2)
            otherCommits(); // between chunks
        for (; !q.eof(); q.next()) {
            const int n = q.fieldByName(u"N"_s).asInteger();
            if (n == 100 || n == 4500)
                otherCommits(); // within a chunk
            try {
                Transaction row(c);
                c.execute(u"INSERT INTO OUT_ROWS (N, PAD) VALUES (?, REPLICATE('x', 8000))"_s,
                    { { FieldType::Integer, 0, n } });
                row.commit();
                ++written;
            } catch (const DbError &e) {
                if (++failures == 1)
                    ADD_FAILURE() << "row " << n << ": " << e.what();
            }
            largestLog = std::max(largestLog, QFileInfo(file + u"-wal"_s).size());
        }
        return true;
    });
    EXPECT_EQ(othersCommits, 4);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(written, rows);
    EXPECT_EQ(c.select(u"SELECT COUNT(*) FROM OUT_ROWS"_s).rows.value(0).value(0).toInt(), rows);
    // Some 90 MB written: a log that restarts holds little more than a checkpoint's mark.
    EXPECT_LT(largestLog, 80 * 1024 * 1024);
}
