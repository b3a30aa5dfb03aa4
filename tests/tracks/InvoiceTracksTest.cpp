// Group arithmetic, periods, invoice-type captions and the track agreement of
// three invoice numbers.
#include "tracks/InvoiceTracks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace InvoiceTracks;

TEST(InvoiceTracks, GroupEnds)
{
    struct Case {
        QString start;
        qint64 groups;
        QString end;
    } cases[] = {
        { u"00000050"_s, 3, u"00000199"_s },
        { u"00000000"_s, 1, u"00000049"_s },
        { u"99999950"_s, 1, u"99999999"_s },
        { u"99999950"_s, 2, QString() }, // past the number space
        { u"00000250"_s, 10, u"00000749"_s },
        { u"abc"_s, 1, QString() },
        { QString(), 1, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GroupEnd(c.start, c.groups), c.end) << c.start.toStdString() << " x " << c.groups;
    EXPECT_EQ(GroupNumbers(3), 150);
}

TEST(InvoiceTracks, WholeGroupsBetween)
{
    EXPECT_EQ(GroupsBetween(u"00000750"_s, u"00000999"_s), 5);
    EXPECT_EQ(GroupsBetween(u"00000970"_s, u"00000999"_s), 0); // 30 numbers left
    EXPECT_EQ(GroupsBetween(u"00001000"_s, u"00000999"_s), 0);
    EXPECT_EQ(GroupsBetween(u"00000000"_s, u"00000099"_s), 2);
}

TEST(InvoiceTracks, NumberTexts)
{
    EXPECT_EQ(NumberText(0), u"00000000"_s);
    EXPECT_EQ(NumberText(99999999), u"99999999"_s);
    EXPECT_EQ(NumberText(100000000), QString());
    EXPECT_EQ(NumberText(-1), QString());
    qint64 n = -1;
    EXPECT_TRUE(NumberValue(u"00000123"_s, n));
    EXPECT_EQ(n, 123);
    EXPECT_FALSE(NumberValue(u"12a"_s, n));
    EXPECT_FALSE(NumberValue(u"-5"_s, n));
    EXPECT_FALSE(NumberValue(QString(), n));
}

TEST(InvoiceTracks, Periods)
{
    EXPECT_EQ(PeriodFirstMonth(u"202502"_s), u"202501"_s);
    EXPECT_EQ(PeriodFirstMonth(u"202412"_s), u"202411"_s);
    EXPECT_TRUE(IsPeriodMonth(u"202404"_s));
    EXPECT_TRUE(IsPeriodMonth(u"202412"_s));
    EXPECT_FALSE(IsPeriodMonth(u"202405"_s));
    EXPECT_FALSE(IsPeriodMonth(u"202400"_s));
    EXPECT_FALSE(IsPeriodMonth(u"2024"_s));
}

TEST(InvoiceTracks, TypeCaptions)
{
    EXPECT_EQ(InvoiceTypeText(u"1"_s), u"1.二聯式"_s);
    EXPECT_EQ(InvoiceTypeText(u"7"_s), u"7.一般稅額電子發票"_s);
    EXPECT_EQ(InvoiceTypeText(u"8"_s), u"8.特種稅額電子發票"_s);
    EXPECT_EQ(InvoiceTypeText(u"9"_s), QString());
    EXPECT_EQ(InvoiceTypeText(u"07"_s), QString());
    const QStringList items = InvoiceTypeItems();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[2], u"3.二聯式收銀機發票\t3"_s);
}

TEST(InvoiceTracks, SameTrackOfStartEndAndUsed)
{
    struct Case {
        QString first, last, used;
        bool same;
    } cases[] = {
        { u"AB00000000"_s, u"AB00000099"_s, u"AB00000049"_s, true },
        { u"AB00000000"_s, u"AB00000099"_s, QString(), true },
        { u"AB00000000"_s, u"AB00000099"_s, u"AC00000010"_s, false },
        { u"AB00000000"_s, u"AC00000099"_s, QString(), false },
        { QString(), u"AC00000099"_s, u"AC00000010"_s, true },
        { u"AB00000000"_s, QString(), u"AC00000010"_s, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SameTrack(c.first, c.last, c.used), c.same)
            << c.first.toStdString() << "," << c.last.toStdString() << "," << c.used.toStdString();
}
