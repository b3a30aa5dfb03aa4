#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
