// The manufacturing counters through the dispatcher over a company database
// made from the ERP's table scripts: the bill-of-material explosion and its
// TMPTB writer, the material issue proposal and the inspection counters.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"
#include "data/DataModuleFixture.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

using qntest::runScript;

struct World : qntest::CounterWorld {
    // The order matters: tables first, then their rows, and only then the module connects and gets
    // its user and company. The rows go in through the admin connection, so they don't depend on
    // the module under test.
    explicit World(const QStringList &scripts, const QStringList &rows)
    {
        for (const QString &script : scripts)
            runScript(f.admin, script);
        for (const QString &statement : rows)
            f.admin.execute(statement);
        // The setting most cases run with. The issue proposal test changes it for each case,
        // because it decides whether packing quantities limit the proposal.
        setSys(24, u"1"_s);
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
        m.Connected(u"U1"_s, u"DEMO"_s);
        m.setCompanyID(u"C01"_s);
    }

    // The company and database travel with each call in a list of their own. Naming another
    // database moves the module's connection, which later calls have to cope with.
    QVariant call(const QString &name, const QVariantList &values, const QString &database = u"DEMO"_s)
    {
        return m.GetCounter(name, values, QVariantList { u"C01"_s, database });
    }
};

// ----- bill of material

// A: B (assembly, 2), C twice (1 + 3, merged), the phantom Y1 (H 5 below it).
// B: C 1, D 1/2. X chain: T3 > X1 > X2 > X3, a third each. Z: zero bases, loss 0.1.
// W: one line valid, one expired before 2025. OPM: C 1 (an option's own BOM).
const QStringList bomRows = {
    u"INSERT INTO BOMMC (MC001,MC002,MC004,MC005) VALUES ('A',NULL,1,'K2'),('B','02',1,'K3'),"
    u"('Y1','03',1,'K1'),('T3','',1,''),('X1','',1,''),('X2','',1,''),('Z','',0,''),('W','',1,''),"
    u"('OPM','',1,''),('T0','',1,'')"_s,
    u"INSERT INTO BOMMD (MD001,MD002,MD003,MD006,MD007,MD008,MD009,MD011,MD012,MD013,MD016,MD017,MD018) "
    u"VALUES "
    u"('A','0001','B',2,1,0,'P1','','','N','r1','s1',1),"
    u"('A','0002','C',1,1,0,'P1','','','N','','',0),"
    u"('A','0003','C',3,1,0,'P1','','','N','','',0),"
    u"('A','0004','Y1',1,1,0,'P1','','','N','','',0),"
    u"('B','0001','C',1,1,0,'P1','','','N','','',0),"
    u"('B','0002','D',1,2,0,'P2','','','N','','',0),"
    u"('Y1','0001','H',5,1,0,'P1','','','N','','',0),"
    u"('T3','0001','X1',1,3,0,'P1','','','N','','',0),"
    u"('X1','0001','X2',1,3,0,'P1','','','N','','',0),"
    u"('X2','0001','X3',1,3,0,'P1','','','N','','',0),"
    u"('Z','0001','C',3,0,0.1,'P1','','','N','','',0),"
    u"('W','0001','K1',1,1,0,'P1','20200101','','N','','',0),"
    u"('W','0002','K2',1,1,0,'P1','20200101','20240101','N','','',0),"
    u"('OPM','0001','C',1,1,0,'P1','','','N','','',0)"_s,
    u"INSERT INTO INVMB (MB001,MB002,MB017,MB025,MB026,MB036,MB076) VALUES "
    u"('A','top','W1','M','0',1.5,2),('B','bee','W1','M','1',0,0),('C','sea','W2','P','2',0,0),"
    u"('D','dee','W1','P','3',0,0),('Y1','phantom','W1','Y','1',0,0),('H','aitch','W1','P','2',0,0),"
    u"('X1','','W1','M','1',0,0),('X2','','W1','M','1',0,0),('X3','','W1','P','1',0,0),"
    u"('OPM','','W1','M','1',0,0),('OPT','','W1','P','1',0,0)"_s,
    u"INSERT INTO CMSMC (MC001,MC002,MC003) VALUES ('W1','main','F1'),('W2','second','F1')"_s,
    u"INSERT INTO CMSMW (MW001,MW002) VALUES ('P1','cut'),('P2','weld')"_s,
    u"INSERT INTO BOMMB (MB001,MB002) VALUES ('C','A')"_s,
    u"INSERT INTO COPTM (TM001,TM002,TM003,TM004,TM006,TM007,TM008,TM009,TM010) VALUES "
    u"('O1','0001','0001','B','OPT',2,'P1','',0),('O1','0001','0001','B','OPM',3,'P1','',0)"_s,
};

// The last script creates the work table that GENE_LRPTB fills; the explosion itself returns its
// rows as a list.
const QStringList bomScripts
    = { u"erp/BOMMC.SQL"_s, u"erp/BOMMD.SQL"_s, u"erp/INVMB.SQL"_s, u"erp/CMSMC.SQL"_s, u"erp/CMSMW.SQL"_s,
          u"erp/BOMMB.SQL"_s, u"erp/COPTM.SQL"_s, u"schema/company/TMPTB.SQL"_s };

// The rows of an explosion: code, component, parent, process, quantities 4, 5, 29, 30, mark.
QStringList explosion(const QVariant &result)
{
    // Turns the nested result into one line of text per row, so that a failed comparison shows
    // which row and which cell differ.
    QStringList out;
    const QVariantList rows = result.toList();
    // A result that isn't a list, such as the parameter error text, is shown as it is instead of
    // looking like an explosion without rows.
    if (rows.isEmpty())
        return { u"not an array: "_s + shown(result) };
    out.append(u"n="_s + rows.at(0).toString());
    // Element 0 is the number of rows, so the rows themselves start at 1.
    for (qsizetype k = 1; k < rows.size(); ++k) {
        const QVariantList r = rows.at(k).toList();
        // Guards the fixed positions read below. A row of another length is shown whole, since
        // picking cells from it would run past its end or compare the wrong ones.
        if (r.size() != 41) {
            out.append(shown(rows.at(k)));
            continue;
        }
        QStringList cells;
        // Element 22 comes last because it holds the mark "*" of rows merged from several lines.
        // Elements 4 and 29 are quantities without loss, 5 and 30 the same with loss; the first
        // pair is rounded at each level, the second isn't.
        for (int i : { 0, 1, 7, 8, 4, 5, 29, 30, 22 })
            cells.append(r.at(i).toString());
        out.append(cells.join(u'|'));
    }
    return out;
}

// Fixes the first six parameters: item, effective date, an unused blank, mode, order and quantity.
// Whatever is in more starts at element 6, so its blanks keep the later filters in their places.
QVariantList bomParams(const QString &item, const QString &mode, const QString &order = QString(),
    const QString &quantity = QString(), const QVariantList &more = {})
{
    return QVariantList { item, QString(), QString(), mode, order, quantity } + more;
}

// Divides by three once per level and passes each result through its text form, since the
// unrounded quantities are also expected to be carried as text. Computing 1/27 at once could
// differ in the last digits.
QString third(int levels)
{
    double q = 1;
    for (int i = 0; i < levels; ++i)
        q = plat::strToFloat(plat::floatToStr(q / 3));
    return plat::floatToStr(q);
}

// Follows item A in its modes. In mode 1 the lines of 1 and 3 for C become 4, and H appears under
// the phantom Y1 with a code of three levels. In mode 2 B gives way to its parts: C gets 2 * 1
// from B on top of the 4, which makes 6, and D gets 2 * 1/2 = 1. The merged row takes the code of
// the place found deepest.
TEST(BomCounters, ExplosionMergesRoundsAndOrders)
{
    World w(bomScripts, bomRows);
    // With rounding to three decimals at each level, a third becomes 0.333, then 0.111, then
    // 0.037. The unrounded columns keep the full digits, which these two texts supply.
    const QString q3 = third(1), q27 = third(3);
    // The option cases add the two lines of order O1, OPT with 2 and OPM with 3, and drop their
    // parent B. In mode 2 OPM is exploded in turn, so C is 1 + 3 from A plus 3 * 1 from OPM, which
    // makes 7.
    const struct {
        const char *what;
        // The filters work on single lines. The process list leaves B with D, welded in P2. The
        // range '0'~'2' leaves it with C, because D has low-level code 3. The date 20250101 drops
        // the line of W that ended on 20240101.
        QVariantList params;
        // The first text is the count, which includes the top row. Codes take three characters per
        // level, and their numbers are given after filtering, so H moves from 000002000 to
        // 000001000 once B is gone. Sorting keeps the codes and moves only the rows, as H shows:
        // its parent has K1 in MC005 and comes before those under A with K2.
        QStringList expected;
    } cases[] = {
        { "one level: C's two lines merged, the phantom's component one level deeper",
            bomParams(u"A"_s, u"1"_s),
            { u"n=4"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000|B|A|P1|2|2|2|2|"_s, u"000001|C|A|P1|4|4|4|4|*"_s,
                u"000002000|H|Y1|P1|5|5|5|5|"_s } },
        { "every level: only the top and the lowest rows, C merged across levels", bomParams(u"A"_s, u"2"_s),
            { u"n=4"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000000|C|B|P1|6|6|6|6|"_s,
                u"000000001|D|B|P2|1|1|1|1|"_s, u"000002000|H|Y1|P1|5|5|5|5|"_s } },
        { "any other mode: one level without the phantom", bomParams(u"A"_s, u"3"_s),
            { u"n=3"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000|B|A|P1|2|2|2|2|"_s,
                u"000001|C|A|P1|4|4|4|4|*"_s } },
        { "zero bases count as 1", bomParams(u"Z"_s, u"1"_s, QString(), u"2"_s),
            { u"n=2"_s, u"000|Z|Z|****|2|2|2|2|"_s, u"000000|C|Z|P1|6|6.6|6|6.6|"_s } },
        { "rounded at every level against unrounded", bomParams(u"T3"_s, u"2"_s),
            { u"n=2"_s, u"000|T3|T3|****|1|1|1|1|"_s,
                u"000000000000|X3|X2|P1|0.037|0.037|"_s + q27 + u'|' + q27 + u'|' } },
        { "one level of a third", bomParams(u"T3"_s, u"1"_s),
            { u"n=2"_s, u"000|T3|T3|****|1|1|1|1|"_s,
                u"000000|X1|T3|P1|0.333|0.333|"_s + q3 + u'|' + q3 + u'|' } },
        { "ordered by sequence, then the parent's MC005, then code", bomParams(u"A"_s, u"1"_s, u"S;2,8"_s),
            { u"n=4"_s, u"000|A|A|****|1|1|1|1|"_s, u"000002000|H|Y1|P1|5|5|5|5|"_s,
                u"000000|B|A|P1|2|2|2|2|"_s, u"000001|C|A|P1|4|4|4|4|*"_s } },
        { "an order text without ';' orders nothing", bomParams(u"A"_s, u"3"_s, u"2,8"_s),
            { u"n=3"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000|B|A|P1|2|2|2|2|"_s,
                u"000001|C|A|P1|4|4|4|4|*"_s } },
        { "options of an order line, their parent left out of the explosion",
            bomParams(u"A"_s, u"1"_s, QString(), QString(),
                { u"'P1','P2'"_s, QString(), QString(), QString(), QString(), u"O1"_s, u"0001"_s,
                    u"0001"_s }),
            { u"n=5"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000|C|A|P1|4|4|4|4|*"_s,
                u"000001000|H|Y1|P1|5|5|5|5|"_s, u"000002|OPM|B|P1|3|3|3|3|"_s,
                u"000003|OPT|B|P1|2|2|2|2|"_s } },
        { "options exploded in every level",
            bomParams(u"A"_s, u"2"_s, QString(), QString(),
                { QString(), QString(), QString(), QString(), QString(), u"O1"_s, u"0001"_s, u"0001"_s }),
            { u"n=4"_s, u"000|A|A|****|1|1|1|1|"_s, u"000000|C|A|P1|7|7|7|7|*"_s,
                u"000001000|H|Y1|P1|5|5|5|5|"_s, u"000003|OPT|B|P1|2|2|2|2|"_s } },
        { "a process list", bomParams(u"B"_s, u"1"_s, QString(), QString(), { u" 'P2' "_s }),
            { u"n=2"_s, u"000|B|B|****|1|1|1|1|"_s, u"000000|D|B|P2|0.5|0.5|0.5|0.5|"_s } },
        { "a low-level code range",
            bomParams(
                u"B"_s, u"1"_s, QString(), QString(), { QString(), QString(), QString(), u"'0'~'2'"_s }),
            { u"n=2"_s, u"000|B|B|****|1|1|1|1|"_s, u"000000|C|B|P1|1|1|1|1|"_s } },
        { "the effective date drops an expired line",
            QVariantList { u"W"_s, u"20250101"_s, QString(), u"1"_s },
            { u"n=2"_s, u"000|W|W|****|1|1|1|1|"_s, u"000000|K1|W|P1|1|1|1|1|"_s } },
        { "no date: both lines", QVariantList { u"W"_s, QString(), QString(), u"1"_s },
            { u"n=3"_s, u"000|W|W|****|1|1|1|1|"_s, u"000000|K1|W|P1|1|1|1|1|"_s,
                u"000001|K2|W|P1|1|1|1|1|"_s } },
        { "an item without a BOM", bomParams(u"C"_s, u"2"_s), { u"n=0"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(explosion(w.call(u"Bomextract"_s, c.params)), c.expected) << c.what;

    // The top row's own fields: sequence, quantity text, number fields as text, top item at 3.
    const QVariantList top = w.call(u"Bomextract"_s, bomParams(u"A"_s, u"3"_s)).toList().at(1).toList();
    // Renders the chosen elements with their type letters, so that a number returned where text is
    // expected would fail too.
    const auto pick = [](const QVariantList &row, std::initializer_list<int> elements) {
        QVariantList out;
        for (int i : elements)
            out.append(row.at(i));
        return shown(out);
    };
    EXPECT_EQ(
        pick(top, { 2, 3, 9, 10, 11, 15, 19, 34, 40 }), u"[s:A,s:A,s:K2,s:0,s:top,s:W1,s:0,s:1.5,s:2]"_s);
    // Element 2 is the first component, B, since the count and the top row come before it. Its
    // element 9 is K2, the MC005 of its parent A and not its own K3.
    const QVariantList b = w.call(u"Bomextract"_s, bomParams(u"A"_s, u"3"_s)).toList().at(2).toList();
    EXPECT_EQ(pick(b, { 3, 6, 9, 16, 19, 21, 23, 24 }), u"[s:A,s:r1,s:K2,s:s1,s:1,s:F1,s:main,s:cut]"_s);
    // The cases above also cover empty results, so this shows that finding nothing isn't treated
    // as an error worth logging.
    EXPECT_TRUE(w.logged().isEmpty()) << w.logged().join(u'\n').toStdString();
}

TEST(BomCounters, ExplosionDepthAndRefusedLists)
{
    World w(bomScripts, bomRows);
    // Chains of 19 and 20 levels below their top items.
    for (const auto &[prefix, levels] : { std::pair { u"L"_s, 19 }, std::pair { u"M"_s, 20 } }) {
        // Each step links one item to the next with quantity 1, so L0 leads down to L19 and M0 to
        // M20. The item at the end gets no header of its own and is therefore a lowest part.
        for (int i = 0; i < levels; ++i) {
            const QString parent = prefix + QString::number(i), child = prefix + QString::number(i + 1);
            w.f.admin.execute(u"INSERT INTO BOMMC (MC001,MC004) VALUES ('"_s + parent + u"',1)"_s);
            w.f.admin.execute(u"INSERT INTO BOMMD (MD001,MD002,MD003,MD006,MD007,MD009,MD013) VALUES ('"_s
                + parent + u"','0001','"_s + child + u"',1,1,'P1','N')"_s);
        }
    }
    const QVariantList deep = w.call(u"Bomextract"_s, bomParams(u"L0"_s, u"2"_s)).toList();
    // The count, the top row and the one lowest row; the levels between are left out in mode 2.
    // The check must stop the test, because the rows are read by position next.
    ASSERT_EQ(deep.size(), 3);
    // Twenty items from L0 to L19 with three characters each make 60, the longest code that is
    // still accepted.
    EXPECT_EQ(deep.at(2).toList().at(0).toString().size(), 60);
    EXPECT_EQ(deep.at(2).toList().at(1).toString(), u"L19"_s);
    // One level more replaces the explosion by a single row marked ERROR that names the top item.
    // Callers get a normal list with a count of 1, so they have to look at the row to notice.
    const QVariant tooDeep = w.call(u"Bomextract"_s, bomParams(u"M0"_s, u"2"_s));
    ASSERT_EQ(tooDeep.toList().size(), 2);
    const QVariantList error = tooDeep.toList().at(1).toList();
    EXPECT_EQ(error.size(), 41);
    EXPECT_EQ(shown(QVariantList { tooDeep.toList().at(0), error.at(0), error.at(1), error.at(3) }),
        u"[i:1,s:000,s:ERROR,s:M0]"_s);

    // Lists and bounds are values only; anything else is refused and logged.
    const struct {
        // Elements 6 to 10 are the filter lists and the range, which become part of the SQL text
        // and so must match a strict form.
        int element;
        QString value;
    } refused[] = {
        { 6, u"'P1') OR (1=1"_s },
        { 7, u"'Y' ) --"_s },
        { 8, u"1,2;DROP TABLE BOMMC"_s },
        { 9, u"'0'~'2' OR 1=1"_s },
        { 10, u"'a"_s },
    };
    for (const auto &r : refused) {
        // The five blanks make the list long enough for the assignment below, which needs the
        // element to exist.
        QVariantList params = bomParams(
            u"A"_s, u"1"_s, QString(), QString(), { QString(), QString(), QString(), QString(), QString() });
        params[r.element] = r.value;
        w.f.clock.clock().advanceMSecs(1); // one log row each
        // A refused value gives a count of 0 followed by one empty element, which isn't the same
        // as the plain count of an item without a BOM.
        EXPECT_EQ(shown(w.call(u"Bomextract"_s, params)), u"[i:0,empty]"_s) << r.element;
    }
    const QStringList logged = w.logged();
    ASSERT_EQ(logged.size(), 5);
    EXPECT_TRUE(logged.at(0).startsWith(u"CounterS|line[21141] 展BOM錯誤 "_s)) << logged.at(0).toStdString();
    // The script rows bring 10 headers and the two chains 19 and 20, together 49. The table is
    // still there and complete, so nothing from the refused texts was run.
    EXPECT_EQ(w.f.rows(u"SELECT COUNT(*) FROM BOMMC"_s), QStringList { u"49"_s });

    // No parameters at all give an error text, while a list that stops before the mode at element
    // 3 throws. Callers have to handle both.
    EXPECT_EQ(shown(w.call(u"Bomextract"_s, QVariantList {})), u"s:Counter parameter error !!"_s);
    EXPECT_THROW(w.call(u"Bomextract"_s, QVariantList { u"A"_s, QString(), QString() }), CounterCallError);
}

TEST(BomCounters, LevelCodesInBase36)
{
    // No connection is needed, since these routines only calculate.
    TdmCounter m;
    EXPECT_EQ(m.LevelCode(0), u"000"_s);
    EXPECT_EQ(m.LevelCode(35), u"00Z"_s);
    // The code counts in digits 0-9 and A-Z with at least three places, so 35 is 00Z and 36 is
    // 010. After 46655, which is 36 * 36 * 36 - 1, it grows to a fourth place, and codes no longer
    // have equal length per level.
    EXPECT_EQ(m.LevelCode(36), u"010"_s);
    EXPECT_EQ(m.LevelCode(46655), u"ZZZ"_s);
    EXPECT_EQ(m.LevelCode(46656), u"1000"_s);
    // One third is rounded to three decimals. In the next call the base 0 counts as 1 and the loss
    // is added: 2 * 3 * 1.1 = 6.6.
    EXPECT_EQ(m.Count(1, 0, 1, 3, 0, false), 0.333);
    EXPECT_EQ(m.Count(2, 0, 3, 0, 0.1, true), 6.6);
}

TEST(BomCounters, MaterialRowsWriter)
{
    World w(bomScripts, bomRows);
    // Two leftovers on either side of the limit. With the clock at 20250307, the row from two days
    // before stays and the one from three days before is removed.
    w.f.admin.execute(u"INSERT INTO TMPTB (TB002,TB014,CREATE_DATE) VALUES ('OLD1','00001','20250305'),"
                      u"('OLD2','00001','20250304')"_s);
    w.m.GENE_LRPTB(u"x"_s, u"A"_s, u"first"_s, u"K"_s, u"1"_s, u"N1"_s, QString());
    // The same item again with quantity 2. Its earlier rows are replaced, not added to, so only
    // "second" and N2 remain and the numbering starts over.
    w.m.GENE_LRPTB(u"x"_s, u"A"_s, u"second"_s, u"K"_s, u"2"_s, u"N2"_s, QString());
    // T0 has a header but no components. The top row of an explosion isn't written, so this call
    // leaves no rows behind.
    w.m.GENE_LRPTB(u"x"_s, u"T0"_s, u"top only"_s, u"K"_s, u"1"_s, u"N3"_s, QString());
    // Quantities are the explosion of A times 2: H 5 * 2 = 10, B 2 * 2 = 4, C 4 * 2 = 8. H is
    // number 00001 because the rows are taken in the order by the parent's MC005, and C keeps its
    // merge mark in TB016.
    EXPECT_EQ(w.f.rows(u"SELECT TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB014,TB015,"
                       u"TB016,CREATE_DATE,FLAG FROM TMPTB ORDER BY TB002,TB014"_s),
        (QStringList { u"A|second|K|H|P1|10|W1|||Y1|00001|N2||20250307|1"_s,
            u"A|second|K|B|P1|4|W1|s1|r1|A|00002|N2||20250307|1"_s,
            u"A|second|K|C|P1|8|W2|||A|00003|N2|*|20250307|1"_s, u"OLD1||||||||||00001|||20250305|"_s }));
}

// ----- material issue proposal

const QStringList issueScripts = { u"erp/MOCTA.SQL"_s, u"erp/MOCTB.SQL"_s, u"erp/INVMB.SQL"_s,
    u"erp/INVMC.SQL"_s, u"erp/INVMD.SQL"_s, u"erp/CMSMC.SQL"_s, u"erp/MOCTC.SQL"_s, u"erp/MOCTE.SQL"_s };

// The stock figures that the cases rely on: Q1 has 50 in W2, less the 10 of pending document I1,
// which leaves 40; the 7 of I2 are not deducted. Its packing stock is 5 less 1, so 4. N1 is below
// zero, which must count as nothing available. P1 is issued in multiples of 25.
const QStringList issueRows = {
    u"INSERT INTO MOCTA (TA001,TA002,TA006,TA015,TA016,TA019) VALUES ('M1','001','FG',0,0,'F1'),"
    u"('M2','001','FG',50,25,'F1'),('M3','001','FG',0,0,'F1'),('M4','001','FG',0,0,'F1')"_s,
    u"INSERT INTO MOCTB (TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB009,TB011,TB019,TB020,TB021) VALUES "
    u"('M1','001','P1',100,30,'P1','PCS','W1','1',0,0,''),"
    u"('M2','001','R1',100,80,'P1','PCS','W1','1',0,0,''),"
    u"('M2','001','R2',100,100,'P1','PCS','W1','1',0,0,''),"
    u"('M2','001','R3',100,10,'P1','PCS','W1','2',0,0,''),"
    u"('M3','001','Q1',30,0,'A1','PCS','W2','1',3,0,'BOX'),"
    u"('M3','001','Q1',30,0,'A2','PCS','W2','1',3,0,'BOX'),"
    u"('M3','001','N1',10,0,'A3','PCS','W1','1',0,0,''),"
    u"('M4','001','P1',10,0,'P1','PCS','W''1','1',0,0,'')"_s,
    u"INSERT INTO INVMB (MB001,MB004,MB017,MB022,MB041,MB042) VALUES ('P1','PCS','W1','Y',25,'1'),"
    u"('R1','PCS','W1','N',0,'1'),('R2','PCS','W1','N',0,'1'),('R3','PCS','W1','N',0,'1'),"
    u"('Q1','PCS','W2','N',0,'1'),('N1','PCS','W1','N',0,'1')"_s,
    u"INSERT INTO CMSMC (MC001,MC003,MC004,MC008) VALUES ('W1','F1','1','N'),('W2','F1','1','Y'),"
    u"('W9','F1','1','N'),('W''1','F1','1','N'),('WT','F1','1','N'),('WX','F1','2','N')"_s,
    u"INSERT INTO INVMC (MC001,MC002,MC007,MC014) VALUES ('P1','W1',1000,0),('R1','W1',1000,0),"
    u"('R2','W1',1000,0),('R3','W1',1000,0),('Q1','W2',50,5),('N1','W1',-5,0),('P1','W9',100,0),"
    u"('P1','W''1',3,0)"_s,
    u"INSERT INTO MOCTC (TC001,TC002,TC008) VALUES ('I1','001','54'),('I2','001','56')"_s,
    u"INSERT INTO MOCTE (TE001,TE002,TE003,TE004,TE005,TE006,TE008,TE019,TE021) VALUES "
    u"('I1','001','0001','Q1',10,'PCS','W2','N',1),('I2','001','0001','Q1',7,'PCS','W2','N',0)"_s,
};

// A request: order, TYPE, Q, then the elements from 4 on as given.
QVariantList request(
    const QString &order, const QString &type, const QString &q, const QVariantList &rest = {})
{
    // The shortest full request has nine elements. Leaving out the later ones isn't the same as
    // passing them empty: without element 17 the lines are issued, while an empty text there
    // proposes nothing.
    QVariantList r { order, u"001"_s, type, q, QString(), QString(), QString(), QString(), QString() };
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // Grows the request only as far as the values given reach, so its length shows which
        // optional elements the caller has set.
        while (r.size() <= 4 + i)
            r.append(QString());
        // An invalid value means "not given" and keeps the blank. An empty string is valid and is
        // stored.
        if (rest.at(i).isValid())
            r[4 + i] = rest.at(i);
    }
    return r;
}

// The proposal lines: item, quantity, warehouse, process, message, packing quantity, allocations.
QStringList proposal(const QVariant &result)
{
    // An invalid result is shown as a word of its own, so it can't be confused with a list without
    // lines, which would give no text at all.
    if (!result.isValid())
        return { u"empty"_s };
    QStringList out;
    for (const QVariant &line : result.toList()) {
        const QVariantList r = line.toList();
        // If one line has the wrong length, the whole result is returned, since the other lines
        // may be wrong for the same reason.
        if (r.size() != 26)
            return { shown(result) };
        QStringList cells;
        for (int i : { 0, 1, 3, 4, 8, 18, 24, 25 })
            cells.append(r.at(i).toString());
        out.append(cells.join(u'|'));
    }
    return out;
}

// Lines of one item share its stock within a call. Q1 is needed twice with 30 and has 40: the
// first line takes 30, the second gets the 10 left and its message states the 30 needed. With the
// element behind byOrder set to Y, and W2 flagged in MC008, the second line gets its full 30 and
// shows the 10 that were available.
TEST(BomCounters, MaterialIssueProposal)
{
    World w(issueScripts, issueRows);
    const QVariant none;
    const QVariant y = u"Y"_s;
    const QVariant returns = u"2"_s;
    // Nine blanks put the "1" at element 13, which chooses the sort order. A value appended to
    // this list lands at element 14.
    const QVariantList byOrder { none, none, none, none, none, none, none, none, none, u"1"_s };
    // The TYPE cases use order M2 with 50 and 25 in TA015 and TA016 and 100 needed of each item.
    // TYPE 1 gives 100 / 50 * 10 = 20, whatever was issued. TYPE 2 gives 100 / 50 * 25 = 50 less
    // what was issued: 40 for R3, nothing for R1 and R2. TYPE 3 gives 100 less what was issued:
    // 20, 0 and 90, and the line at 0 is dropped.
    const struct {
        const char *what;
        // In the warehouse cases the value at element 20 names the target and the one at element
        // 18 the source. With 1000 or 100 in the source the whole 75 is allocated. From W'1, which
        // holds 3, only 3 are, though the proposed quantity stays 75. WX is the one warehouse of
        // its kind, so the item's main warehouse is used.
        QVariantList requests;
        // The order of the lines is part of the check. When requests of different modes meet, the
        // mode of the last one shapes all lines: return lines assembled for issue fall to 0 with a
        // shortage text, and issue lines assembled for return lose their stock message.
        QStringList expected;
        // Cases that give no value run with "1". With "3" the packing stock limits the lines too:
        // of 4 packs the first line takes 3, so the second gets 1 and its message names the 3 it
        // needs.
        QString sys024 = u"1"_s;
    } cases[] = {
        { "rounded up to the issue multiple", { request(u"M1"_s, u"1"_s, u"10"_s) },
            { u"P1|75|W1|P1|可用量: 1000|0|0|0"_s } },
        { "TYPE 1: by the set quantity", { request(u"M2"_s, u"1"_s, u"10"_s) },
            { u"R1|20|W1|P1|可用量: 1000|0|0|0"_s, u"R2|20|W1|P1|可用量: 1000|0|0|0"_s,
                u"R3|20|W1|P1|可用量: 1000|0|0|0"_s } },
        { "TYPE 2: by the finished quantity, lines at 0 left out", { request(u"M2"_s, u"2"_s, QString()) },
            { u"R3|40|W1|P1|可用量: 1000|0|0|0"_s } },
        { "TYPE 3: what is left to issue", { request(u"M2"_s, u"3"_s, QString()) },
            { u"R1|20|W1|P1|可用量: 1000|0|0|0"_s, u"R3|90|W1|P1|可用量: 1000|0|0|0"_s } },
        { "an unknown TYPE proposes 0", { request(u"M2"_s, u"7"_s, QString()) },
            { u"R1|0|W1|P1|可用量: 1000|0|0|0"_s, u"R2|0|W1|P1|可用量: 1000|0|0|0"_s,
                u"R3|0|W1|P1|可用量: 1000|0|0|0"_s } },
        { "lines of one item draw on the stock less pending issues",
            { request(u"M3"_s, u"3"_s, QString(), byOrder) },
            { u"N1|0|W1|A3|需領用量: 10|0|0|0"_s, u"Q1|30|W2|A1|可用量: 40|3|0|0"_s,
                u"Q1|10|W2|A2|需領用量: 30|3|0|0"_s } },
        { "a flagged warehouse issues in full",
            { request(u"M3"_s, u"3"_s, QString(), byOrder + QVariantList { y }) },
            { u"N1|0|W1|A3|需領用量: 10|0|0|0"_s, u"Q1|30|W2|A1|可用量: 40|3|0|0"_s,
                u"Q1|30|W2|A2|可用量: 10|3|0|0"_s } },
        { "packing quantities", { request(u"M3"_s, u"3"_s, QString(), byOrder) },
            { u"N1|0|W1|A3|需領用量: 10; 需領包裝量0|0|0|0"_s,
                u"Q1|30|W2|A1|可用量: 40;可用包裝量: 4|3|0|0"_s,
                u"Q1|10|W2|A2|需領用量: 30; 需領包裝量3|1|0|0"_s },
            u"3"_s },
        { "return mode",
            { request(u"M2"_s, u"3"_s, QString(),
                { none, none, none, none, none, none, none, none, none, none, none, none, none, returns }) },
            { u"R1|80|W1|P1||0|0|0"_s, u"R2|100|W1|P1||0|0|0"_s, u"R3|10|W1|P1||0|0|0"_s } },
        { "return mode, TYPE 1",
            { request(u"M2"_s, u"1"_s, u"10"_s,
                { none, none, none, none, none, none, none, none, none, none, none, none, none, returns }) },
            { u"R1|20|W1|P1||0|0|0"_s, u"R2|20|W1|P1||0|0|0"_s, u"R3|20|W1|P1||0|0|0"_s } },
        { "ordered by item and process across orders",
            { request(u"M3"_s, u"3"_s, QString(),
                  { none, none, none, none, none, none, none, none, none, u"2"_s }),
                request(u"M1"_s, u"3"_s, QString()) },
            { u"N1|0|W1|A3|需領用量: 10|0|0|0"_s, u"P1|75|W1|P1|可用量: 1000|0|0|0"_s,
                u"Q1|30|W2|A1|可用量: 40|3|0|0"_s, u"Q1|10|W2|A2|需領用量: 30|3|0|0"_s } },
        { "stock of the request's warehouse",
            { request(u"M1"_s, u"3"_s, QString(),
                { none, none, none, u"W9"_s, none, none, none, none, none, none, none, none, none, u"1"_s,
                    none, u"2"_s }) },
            { u"P1|75|W9|P1|可用量: 100|0|0|0"_s } },
        { "a target warehouse draws on the item's main warehouse of its kind",
            { request(u"M1"_s, u"3"_s, QString(),
                { u"F1"_s, none, none, none, none, none, none, none, none, none, none, none, none, u"1"_s,
                    none, none, u"WT"_s }) },
            { u"P1|75|W1|P1|可用量: 1000|0|75|0"_s } },
        { "a target warehouse with a given source",
            { request(u"M1"_s, u"3"_s, QString(),
                { u"F1"_s, none, none, none, none, none, none, none, none, none, none, none, none, u"1"_s,
                    u"W9"_s, none, u"WT"_s }) },
            { u"P1|75|W9|P1|可用量: 100|0|75|0"_s } },
        { "a short source",
            { request(u"M1"_s, u"3"_s, QString(),
                { u"F1"_s, none, none, none, none, none, none, none, none, none, none, none, none, u"1"_s,
                    u"W'1"_s, none, u"WT"_s }) },
            { u"P1|75|W'1|P1|需領用量: 75|0|3|0"_s } },
        { "no warehouse of the target's kind but the target: the main warehouse",
            { request(u"M1"_s, u"3"_s, QString(),
                { u"F1"_s, none, none, none, none, none, none, none, none, none, none, none, none, u"1"_s,
                    none, none, u"WX"_s }) },
            { u"P1|75|W1|P1|可用量: 1000|0|75|0"_s } },
        { "an empty mode proposes nothing",
            { request(u"M1"_s, u"3"_s, QString(),
                { none, none, none, none, none, none, none, none, none, none, none, none, none, u""_s }) },
            { u"empty"_s } },
        { "mixed modes assembled in the last request's mode",
            { request(u"M1"_s, u"3"_s, QString()),
                request(u"M2"_s, u"3"_s, QString(),
                    { none, none, none, none, none, none, none, none, none, none, none, none, none,
                        returns }) },
            { u"P1|75|W1|P1||0|0|0"_s, u"R1|80|W1|P1||0|0|0"_s, u"R2|100|W1|P1||0|0|0"_s,
                u"R3|10|W1|P1||0|0|0"_s } },
        { "return lines assembled in issue mode",
            { request(u"M2"_s, u"3"_s, QString(),
                  { none, none, none, none, none, none, none, none, none, none, none, none, none, returns }),
                request(u"M1"_s, u"3"_s, QString()) },
            { u"R1|0|W1|P1|需領用量: 80|0|0|0"_s, u"R2|0|W1|P1|需領用量: 100|0|0|0"_s,
                u"R3|0|W1|P1|需領用量: 10|0|0|0"_s, u"P1|75|W1|P1|可用量: 1000|0|0|0"_s } },
        { "a warehouse code holding a quote",
            { request(u"M4"_s, u"3"_s, QString(), { none, none, none, u"W'1"_s }) },
            { u"P1|3|W'1|P1|需領用量: 25|0|0|0"_s } },
        { "filters that match nothing",
            { request(u"M1"_s, u"3"_s, QString(),
                { u"F2' OR '1'='1"_s, none, none, none, none, none, none, none, none, none, none, u"9"_s }) },
            { u"empty"_s } },
        { "a short request", { QVariantList { u"M1"_s, u"001"_s, u"3"_s } }, { u"empty"_s } },
        { "a set quantity that is no number", { request(u"M1"_s, u"1"_s, u"x"_s) }, { u"empty"_s } },
        { "no request", {}, { u"empty"_s } },
    };
    for (const auto &c : cases) {
        // Set before each call, as the value from the case before would still be in force.
        w.setSys(24, c.sys024);
        // The requests are wrapped into one value, so the counter gets a single parameter that is
        // a list. Passed directly, each request would be a parameter of its own.
        EXPECT_EQ(proposal(w.call(u"MOCI03"_s, { QVariant(c.requests) })), c.expected)
            << c.what << w.logged().join(u'\n').toStdString();
    }
    // The working data set belongs to the module and outlives the call. It must be closed after
    // each way out, or the next call would find it open.
    EXPECT_FALSE(w.m.tbMOCI03.active());
    EXPECT_EQ(shown(w.call(u"MOCI03"_s, {})), u"s:Counter parameter error !!"_s);
    EXPECT_EQ(shown(w.call(u"MOCI03"_s, { QVariantList {}, QVariantList {} })), u"empty"_s);

    // The row's other fields.
    QVariantList requests;
    // The explicit QVariant keeps the request as one element. Appending the plain list would add
    // its nine values one by one.
    requests.append(QVariant(request(u"M1"_s, u"3"_s, QString())));
    const QVariantList rows = w.call(u"MOCI03"_s, { QVariant(requests) }).toList();
    ASSERT_EQ(rows.size(), 1) << w.logged().join(u'\n').toStdString();
    const QVariantList row = rows.at(0).toList();
    // Elements 11, 12 and 16 explain the quantity: 100 needed, 30 issued, 70 left, rounded up to
    // 75. Numbers come back as text, and blanks are empty strings, not missing values.
    EXPECT_EQ(shown(row),
        u"[s:P1,s:75,s:PCS,s:W1,s:P1,s:********************,s:M1,s:001,s:可用量: 1000,s:,s:,s:100,s:70,s:1,"
        u"s:,s:W1,s:30,s:,s:0,s:0,s:0,s:0,s:,s:FG,s:0,s:0]"_s);
    EXPECT_TRUE(w.logged().isEmpty()) << w.logged().join(u'\n').toStdString();
}

TEST(BomCounters, CallsAfterAnotherDatabaseReadTheirOwn)
{
    // The BOM tables are added to those of the issue proposal, because both routines have to be
    // called in one world after the connection has moved.
    World w(issueScripts
            + QStringList { u"erp/BOMMC.SQL"_s, u"erp/BOMMD.SQL"_s, u"erp/CMSMW.SQL"_s, u"erp/BOMMB.SQL"_s,
                u"schema/company/TMPTB.SQL"_s },
        issueRows);
    w.f.admin.execute(u"INSERT INTO BOMMC (MC001,MC004) VALUES ('P1',1)"_s);
    w.f.admin.execute(u"INSERT INTO BOMMD (MD001,MD002,MD003,MD006,MD007,MD009,MD013) VALUES "
                      u"('P1','0001','Q1',2,1,'P1','N')"_s);
    // A row of today for the same item. Age doesn't remove it, so it can only disappear if the
    // writer clears the item's rows in the right database.
    w.f.admin.execute(u"INSERT INTO TMPTB (TB002,TB014,CREATE_DATE) VALUES ('P1','00009','20250307')"_s);
    // A call naming the second company leaves the module's connection there.
    w.call(u"UNITCONVERT"_s, { u"P1"_s, 1, u"PCS"_s }, u"DEMO2"_s);
    // Taken after the call to the other company, so that anything logged there doesn't count
    // against the calls below.
    const QStringList before = w.logged();

    QVariantList requests;
    requests.append(
        QVariant(request(u"M3"_s, u"3"_s, QString(), { QVariant(), QVariant(), QVariant(), u"W2"_s })));
    // The warehouse W2 at element 7 leaves out N1, which is kept in W1. The figures equal those of
    // the proposal test, so the stock was read from DEMO.
    EXPECT_EQ(proposal(w.call(u"MOCI03"_s, { QVariant(requests) })),
        (QStringList { u"Q1|30|W2|A1|可用量: 40|3|0|0"_s, u"Q1|10|W2|A2|需領用量: 30|3|0|0"_s }));
    w.m.GENE_LRPTB(QString(), u"P1"_s, u"x"_s, QString(), u"1"_s, QString(), QString());
    // The new row has quantity 1 * 2 and number 00001, and the old one with 00009 is gone.
    EXPECT_EQ(w.f.rows(u"SELECT TB002,TB005,TB007,TB014 FROM TMPTB"_s), QStringList { u"P1|Q1|2|00001"_s });
    EXPECT_EQ(w.logged(), before);
}

// ----- inspection

const QStringList inspectScripts = { u"erp/INVMB.SQL"_s, u"erp/QMSMG.SQL"_s, u"erp/QMSMD.SQL"_s,
    u"erp/QMSMC.SQL"_s, u"erp/PURTG.SQL"_s, u"erp/PURTH.SQL"_s, u"erp/PURMD.SQL"_s, u"erp/QMSTA.SQL"_s,
    u"erp/QMSTB.SQL"_s, u"schema/company/ADMMQ.SQL"_s, u"erp/CMSMP.SQL"_s };

// Sampling plan S1 gives a size of 13 up to 200 pieces and 50 up to 1000 at level 2. A text such
// as '0304' holds two numbers, 3 and 4. QMSMD tells which column a defect class reads: MC006 for
// CR, MC007 for MA and MC008 for MI. In G3 one of these names isn't a column, which a case below
// needs.
const QStringList inspectRows = {
    u"INSERT INTO INVMB (MB001,MB043,MB076,MB077) VALUES ('I1','1',3,'G1'),('I2','2',0,'G1'),"
    u"('I3','2',0,'G2'),('I4','2',0,'G3'),('I5','2',0,'G1')"_s,
    u"INSERT INTO QMSMG (MG001,MG002,MG003,MG004,MG005,MG008) VALUES "
    u"('G1','I1','IT1','S1','MA','P1'),('G1','I1','IT2','S1','MI','****'),('G1','I1','IT6','S1','MA','****'),"
    u"('G1','********************','IT3','S1','CR','P1'),('G1','********************','IT4','S1','MA','****')"
    u","
    u"('G3','I4','IT5','S1','MA','P1'),('G3','I4','IT7','S1','XX','P2'),('G1','I5','IT8','S1','XX','P1')"_s,
    u"INSERT INTO QMSMD (MD001,MD004,MD005,MD006) VALUES ('G1','MC006','MC007','MC008'),"
    u"('G3','MC006','MC005 FROM','MC008')"_s,
    u"INSERT INTO QMSMC (MC001,MC002,MC003,MC004,MC005,MC006,MC007,MC008) VALUES "
    u"('S1','2',0,200,13,'0001','0102','0304'),('S1','2',201,1000,50,'0001','0102','0304'),"
    u"('S1','1',0,1000,150,'0506','0708','0910')"_s,
    u"INSERT INTO PURTG (TG001,TG002,TG003,TG005) VALUES ('R1','001','20250303','V1'),"
    u"('R2','001','20250303','V2'),('R2','002','20250303','V2')"_s,
    u"INSERT INTO PURTH (TH001,TH002,TH003,TH004,TH007,TH020,TH025,TH028,TH030) VALUES "
    u"('R1','001','0001','I1',120,118,'Y','1','N'),('R1','001','0002','I3',10,10,'N','2','N'),"
    u"('R1','001','0003','I1',5,5,'N','0','N'),('R1','001','0004','I1',100,100,'N','3','N'),"
    u"('R2','001','0001','I1',120,120,'N','1','N'),('R2','002','0001','I1',120,120,'N','1','N')"_s,
    u"INSERT INTO PURMD (MD001,MD002,MD003,MD006) VALUES ('V1','I1','2','****')"_s,
    u"INSERT INTO ADMMQ (MQ001,MQ002) VALUES ('QMSI07','R1')"_s,
    // An inspection line of 0004 left without its header: writing 0004 again fails.
    u"INSERT INTO QMSTB (TB001,TB002,TB003,TB004,TB005) VALUES ('R1','001','0004','IT6',1)"_s,
};

TEST(BomCounters, InspectionItems)
{
    World w(inspectScripts, inspectRows);
    // The second company gets the same tables without rows, so a call there finds nothing but
    // doesn't fail. The connection stays open for the rest of the test.
    plat::db::Connection second(w.f.server.connectionString(u"DEMO2"_s));
    runScript(second, u"erp/INVMB.SQL"_s);
    runScript(second, u"erp/QMSMG.SQL"_s);
    const struct {
        const char *what;
        // The search goes from the specific to the general and stops at the first step with a
        // result: the item with its process, the item with '****', then the group with the
        // process, then the group with '****'. I1 with P9 thus gets IT2 and IT6 of its own and
        // nothing from its group.
        QVariantList params;
        // Each entry holds the inspection item, the sample size, the defect class and the two
        // numbers of the plan. Level 4 takes the whole quantity as the size with 0 and 1, and a
        // quantity that is no number counts as 0 there.
        QString expected;
    } cases[] = {
        { "the item's own items of the process", { u"I1"_s, 120, u"2"_s, u"P1"_s },
            u"[[s:IT1,s:13,s:MA,s:1,s:2]]"_s },
        { "the item's own items of every process", { u"I1"_s, 120, u"2"_s, u"P9"_s },
            u"[[s:IT2,s:13,s:MI,s:3,s:4],[s:IT6,s:13,s:MA,s:1,s:2]]"_s },
        { "the group's items for every item, of the process", { u"I2"_s, u"300"_s, u"2"_s, u"P1"_s },
            u"[[s:IT3,s:50,s:CR,s:0,s:1]]"_s },
        { "the group's items for every item and process", { u"I2"_s, 120, u"2"_s, u"P9"_s },
            u"[[s:IT4,s:13,s:MA,s:1,s:2]]"_s },
        { "asked for every process", { u"I2"_s, 120, u"1"_s, u"****"_s }, u"[[s:IT4,s:150,s:MA,s:7,s:8]]"_s },
        { "the whole quantity", { u"I1"_s, 120, u"4"_s, u"P1"_s }, u"[[s:IT1,s:120,s:MA,s:0,s:1]]"_s },
        { "level 0 reads nothing", { u"I1"_s, 120, u"0"_s, u"P1"_s }, u"empty"_s },
        { "no level", { u"I1"_s, 120 }, u"empty"_s },
        { "a quantity that is no number", { u"I1"_s, u"x"_s, u"4"_s, u"P1"_s },
            u"[[s:IT1,s:0,s:MA,s:0,s:1]]"_s },
        { "a quantity outside every range", { u"I1"_s, 5000, u"2"_s, u"P1"_s }, u"empty"_s },
        { "an AQL column name that is none of the table's", { u"I4"_s, 120, u"2"_s, u"P1"_s }, u"empty"_s },
        { "a defect class without a column", { u"I4"_s, 120, u"2"_s, u"P2"_s }, u"empty"_s },
        { "an item without inspection items", { u"I3"_s, 120, u"2"_s, u"P1"_s }, u"empty"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(w.call(u"InspectItem"_s, c.params)), c.expected) << c.what;

    // After a call that named another company database the items come from the call's own.
    EXPECT_EQ(shown(w.call(u"InspectItem"_s, { u"I2"_s, 120, u"2"_s, u"P9"_s }, u"DEMO2"_s)), u"empty"_s);
    // The same question as in the call before, now without a database name. The module has to
    // return to DEMO by itself; staying in the second company would give an empty result.
    EXPECT_EQ(
        shown(w.call(u"InspectItem"_s, { u"I2"_s, 120, u"2"_s, u"P9"_s })), u"[[s:IT4,s:13,s:MA,s:1,s:2]]"_s);
    EXPECT_EQ(shown(w.call(u"InspectItem"_s, {})), u"s:Counter parameter error !!"_s);
    // Refused column names and unknown classes end in an empty result without a log entry.
    EXPECT_TRUE(w.logged().isEmpty()) << w.logged().join(u'\n').toStdString();
}

TEST(BomCounters, InspectionDocumentsForReceiptLines)
{
    World w(inspectScripts, inspectRows);
    // Sorted by its key columns, so the comparison doesn't depend on the order in which the server
    // returns the rows.
    const QString headers = u"SELECT TA001,TA002,TA003,TA004,TA005,TA009,TA010,TA011,TA012,TA014,TA019,TA021,"
                            u"TA022,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG FROM QMSTA ORDER BY 1,2,3"_s;
    const QString lines = u"SELECT TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011 "
                          u"FROM QMSTB WHERE TB003<>'0004' ORDER BY 1,2,3,4"_s;

    // Kinds other than 0: line 0001 written, 0002 has no items, 0004 fails on its second line.
    EXPECT_EQ(
        shown(w.call(u"QMSR11"_s, { u"R1"_s, QString(), QString(), QString(), u"9"_s, u"G1"_s, u"U7"_s })),
        u"s:Y"_s);
    EXPECT_EQ(w.f.rows(headers),
        QStringList { u"R1|001|0001|20250303|20250306|118|Y|2|2|N|20250307|0|26|C01|U7|G1|20250307|1"_s });
    // The lines use the items for '****', as the receipt carries no process of its own.
    EXPECT_EQ(w.f.rows(lines),
        (QStringList { u"R1|001|0001|IT2|13|MI|3|4|0|Y|N"_s, u"R1|001|0001|IT6|13|MA|1|2|0|Y|N"_s }));
    QStringList logged = w.logged();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).startsWith(u"CounterS|LINE[12580] "_s)) << logged.at(0).toStdString();

    // Kind 5 adds no condition: line 0003's sample sizes are capped at its quantity.
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, { u"R1"_s, QString(), QString(), QString(), u"5"_s })), u"s:Y"_s);
    EXPECT_EQ(w.f.rows(u"SELECT TA003,TA022 FROM QMSTA ORDER BY TA003"_s),
        (QStringList { u"0001|26"_s, u"0003|10"_s }));
    EXPECT_EQ(w.f.rows(u"SELECT TB003,TB004,TB005 FROM QMSTB WHERE TB003='0003' ORDER BY TB004"_s),
        (QStringList { u"0003|IT2|5"_s, u"0003|IT6|5"_s }));
    // Kind 5 reaches 0004 as well, and it fails again. IT2, which would be written before the
    // clash, must not stay behind.
    EXPECT_EQ(w.f.rows(u"SELECT TB004 FROM QMSTB WHERE TB003='0004'"_s), QStringList { u"IT6"_s });

    // A receipt number condition; a type without an approval row; no candidates.
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, { u"R2"_s, u"002"_s })), u"s:Y"_s);
    // Only receipt 002 is handled, though 001 qualifies too. V2 has no row for this item, so the
    // level is the item's own 1, and without an ADMMQ row for R2 TA021 is N where R1 had 0.
    EXPECT_EQ(w.f.rows(u"SELECT TA001,TA002,TA012,TA021 FROM QMSTA WHERE TA001='R2'"_s),
        QStringList { u"R2|002|1|N"_s });
    // The same call again answers N: the line has its document now and is no longer a candidate.
    // An unknown or empty type ends the same way, so N means that nothing was written, not that
    // something failed.
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, { u"R2"_s, u"002"_s })), u"s:N"_s);
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, { u"R9"_s })), u"s:N"_s);
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, { QString() })), u"s:N"_s);
    EXPECT_EQ(shown(w.call(u"QMSR11"_s, {})), u"s:Counter parameter error !!"_s);
}

} // namespace
