// Store allocation: consecutive ranges from the head office's first number,
// whole groups where the range runs out, serials per branch, stores already
// allocated, and the derivation of the company and store ranges at the end.
#include "TAXPB112Fixture.h"

#include "core/JobOptions.h"
#include "tracks/TAXPB112Job.h"

using namespace qntest;

namespace {

class TAXPB112 : public TAXPB112Fixture { };

} // namespace

TEST_F(TAXPB112, CutsTheHeadOfficeRangeIntoStoreRanges)
{
    auto j = run();
    EXPECT_EQ(allocation(),
        (QStringList { u"S1|04595257|0001|00000000|00000249|5|S1|N|N|100|1"_s,
            u"S2|04595257|0002|00000250|00000749|10|D02|Y|N|100|1"_s,
            u"S3|22099131|0001|00000750|00000999|5|S3|N|N|100|1"_s }));
    const QStringList lines = j->ResultLines();
    for (const QString &line : { u"門市S1 已配號:5組"_s, u"門市S2 已配號:10組"_s,
             u"XXX-門市S3 配號已經超過總公司發票迄號，應產生:10組, 未分配5組"_s, u"門市S3 已配號:5組"_s,
             u"XXX-門市S4 配號已經超過總公司發票迄號，沒有產生"_s, u"共配號:20組"_s })
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << j->resultText().toStdString();
    // the online store's range goes to the company ranges, the others to the store ranges
    EXPECT_EQ(
        column(
            u"SELECT MB001+MB002+MB003+MB004+'|'+CONVERT(varchar(5),MB005)+'|'+MB006+'|'+MB007 FROM TAXMB"_s),
        QStringList { u"C012025012025027|1|AB00000250|AB00000749"_s });
    EXPECT_EQ(
        column(u"SELECT MD001+MD002+MD003+MD004+MD005+MD006+MD007+MD008+MD012 FROM POSMD ORDER BY MD001"_s),
        (QStringList { u"S1072025010001202502AB000000000000024904595257"_s,
            u"S3072025010001202502AB000007500000099922099131"_s }));

    // an allocation that already has rows does not start again
    messages->clear();
    auto again = run();
    EXPECT_EQ(texts(), QStringList { u"已分配過發票.不能自動分配!"_s });
    EXPECT_EQ(allocation().size(), 3);
}

TEST_F(TAXPB112, AStoreWithRowsAlreadyGetsNothingMore)
{
    // S0's rows carry the department S9, so the store S9 finds 5 of its 6 groups
    exec(u"INSERT INTO POSMC (MC001,MC002,MC007,MC029,MC035,MC037) VALUES "
         u"('S0','零店','N','04595257',5,'S9'),('S9','九店','N','22099131',6,'')"_s);
    auto j = run(u"msPOSMC=S0,S9"_s);
    EXPECT_EQ(allocation(), QStringList { u"S0|04595257|0001|00000000|00000249|5|S9|N|N|100|1"_s });
    EXPECT_TRUE(j->ResultLines().contains(u"WWW-門市S9 已有配號5, 設定6 不足:1"_s))
        << j->resultText().toStdString();
    EXPECT_TRUE(j->ResultLines().contains(u"共配號:5組"_s)) << j->resultText().toStdString();
}
