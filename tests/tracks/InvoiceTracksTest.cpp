// Group arithmetic, periods, invoice-type captions and the track agreement of
// three invoice numbers; the rules of a head office's allocation rows.
#include "tracks/InvoiceTracks.h"
#include "tracks/BranchAllocation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace InvoiceTracks;

// A group is 50 numbers and the end is inclusive: 3 groups from 00000050 end at 50 + 150 - 1 =
// 199. Two groups from 99999950 would end at 100000049, which has nine digits, so the result is
// empty, as it is for a start that is no number.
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
    // Both ends count: 999 - 750 + 1 = 250 numbers make 5 groups.
    EXPECT_EQ(GroupsBetween(u"00000750"_s, u"00000999"_s), 5);
    EXPECT_EQ(GroupsBetween(u"00000970"_s, u"00000999"_s), 0); // 30 numbers left
    // A first number just past the last means nothing is left, which gives 0 and not a negative
    // count.
    EXPECT_EQ(GroupsBetween(u"00001000"_s, u"00000999"_s), 0);
    EXPECT_EQ(GroupsBetween(u"00000000"_s, u"00000099"_s), 2);
}

TEST(InvoiceTracks, NumberTexts)
{
    EXPECT_EQ(NumberText(0), u"00000000"_s);
    EXPECT_EQ(NumberText(99999999), u"99999999"_s);
    // Nine digits don't fit, so the text is empty rather than longer or cut.
    EXPECT_EQ(NumberText(100000000), QString());
    EXPECT_EQ(NumberText(-1), QString());
    // Starts at a value the text doesn't hold, so the 123 must come from the call.
    qint64 n = -1;
    EXPECT_TRUE(NumberValue(u"00000123"_s, n));
    EXPECT_EQ(n, 123);
    EXPECT_FALSE(NumberValue(u"12a"_s, n));
    EXPECT_FALSE(NumberValue(u"-5"_s, n));
    EXPECT_FALSE(NumberValue(QString(), n));
}

TEST(InvoiceTracks, Periods)
{
    // A period runs from an odd month to the even month after it; IsPeriodMonth accepts the even
    // one.
    EXPECT_EQ(PeriodFirstMonth(u"202502"_s), u"202501"_s);
    EXPECT_EQ(PeriodFirstMonth(u"202412"_s), u"202411"_s);
    EXPECT_TRUE(IsPeriodMonth(u"202404"_s));
    EXPECT_TRUE(IsPeriodMonth(u"202412"_s));
    EXPECT_FALSE(IsPeriodMonth(u"202405"_s));
    // Month 00 is even, so parity alone isn't enough.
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
    // Fatal, because items[2] below needs a list that is long enough.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[2], u"3.二聯式收銀機發票\t3"_s);
}

TEST(InvoiceTracks, SameTrackOfStartEndAndUsed)
{
    // Blank numbers are left out of the comparison and the others must share their two leading
    // letters, so a blank first or last number still leaves the other two to be compared.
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

namespace {

BranchAllocation::Range range(const QString &xBranch, const QString &xSerial, int xSequence,
    const QString &xFirst, const QString &xLast)
{
    return { xBranch, xSerial, xSequence, xFirst, xLast };
}

} // namespace

TEST(BranchAllocation, ProposedFirstNumberAndSequence)
{
    using namespace BranchAllocation;
    EXPECT_EQ(ProposedFirst(u"00000000"_s, {}), u"00000000"_s);
    const QList<Range> rows { range(u"04595257"_s, u"0001"_s, 1, u"00000000"_s, u"00000099"_s) };
    EXPECT_EQ(ProposedFirst(u"00000000"_s, rows), u"00000100"_s);
    // rows in another order: every row ending beyond the proposal moves it on
    const QList<Range> unsorted { range(u"A"_s, u"0002"_s, 2, u"00000100"_s, u"00000149"_s),
        range(u"A"_s, u"0001"_s, 1, u"00000000"_s, u"00000099"_s) };
    // The first row, ending at 149, moves the proposal from 0 to 150; the second ends at 99 and no
    // longer moves it.
    EXPECT_EQ(ProposedFirst(u"00000000"_s, unsorted), u"00000150"_s);
    EXPECT_EQ(NextSequence(u"A"_s, unsorted), 3);
    // B has no row yet, so its sequence starts at 1 whatever A has used.
    EXPECT_EQ(NextSequence(u"B"_s, unsorted), 1);
}

TEST(BranchAllocation, OverlapsBetweenRows)
{
    using namespace BranchAllocation;
    const QList<Range> rows { range(u"A"_s, u"0001"_s, 1, u"00000000"_s, u"00000099"_s),
        range(u"A"_s, u"0002"_s, 2, u"00000200"_s, u"00000249"_s) };
    // Ranges include both ends, so sharing the single number 99 or 200 is an overlap, while 100 to
    // 199 fits the gap. The last case differs from rows[0] only in its serial, so the serial tells
    // a row from itself; its range meets both overlap conditions and EndsInsideOther is the one
    // reported.
    struct Case {
        const char *what;
        Range checked;
        Overlap expected;
    } cases[] = {
        { "the row itself", rows[0], Overlap::None },
        { "touching after", range(u"B"_s, u"0003"_s, 1, u"00000100"_s, u"00000199"_s), Overlap::None },
        { "first on another's last", range(u"B"_s, u"0003"_s, 1, u"00000099"_s, u"00000148"_s),
            Overlap::EndsInsideOther },
        { "last on another's first", range(u"B"_s, u"0003"_s, 1, u"00000150"_s, u"00000200"_s),
            Overlap::EndsInsideOther },
        { "enclosing another", range(u"B"_s, u"0003"_s, 1, u"00000150"_s, u"00000299"_s),
            Overlap::OtherInside },
        { "same range, other serial", range(u"A"_s, u"0003"_s, 1, u"00000000"_s, u"00000099"_s),
            Overlap::EndsInsideOther },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckDuplicate007008(rows, c.checked), c.expected) << c.what;
    EXPECT_EQ(
        OverlapText(Overlap::EndsInsideOther), u"起號 介於 別組起迄號之間 或 迄號 介於 別組起迄號之間"_s);
    EXPECT_EQ(
        OverlapText(Overlap::OtherInside), u"別組起號 介於 此組起迄號之間 或 別組迄號 介於 此組起迄號之間"_s);
}

TEST(BranchAllocation, RowCountsAndApplicationLines)
{
    using namespace BranchAllocation;
    // wf021 is groups x 50, wf019 the blank range with both ends counted, and wf022 what remains.
    // The first case gives 100, then 199 - 190 + 1 = 10, then 100 - 10 - (5 + 30 + 2) = 53. A
    // blank range with an end missing counts 0, and so do null values.
    struct Case {
        QVariant groups;
        QString blankFirst, blankLast;
        QList<QVariant> others;
        int wf019, wf021, wf022;
    } cases[] = {
        { 2, u"00000190"_s, u"00000199"_s, { 5, 30, 2, 0, 0 }, 10, 100, 53 },
        { 2, QString(), QString(), { 0, 100, 0, 0, 0 }, 0, 100, 0 },
        { 1, u"00000040"_s, QString(), { QVariant(), QVariant(), QVariant(), QVariant(), QVariant() }, 0, 50,
            50 },
        { QVariant(), QString(), QString(), {}, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        const Counts counts = CalcQty(c.groups, c.blankFirst, c.blankLast, c.others);
        EXPECT_EQ(counts.wf019, c.wf019) << c.blankFirst.toStdString();
        EXPECT_EQ(counts.wf021, c.wf021);
        EXPECT_EQ(counts.wf022, c.wf022);
    }
    EXPECT_EQ(RangeCount(u"00000100"_s, u"00000149"_s), 50);
    // Text that is no number gives -99 instead of a count.
    EXPECT_EQ(RangeCount(u"00000100"_s, u"abc"_s), -99);
    // 202404 is split into year 113 (2024 - 1911) and month 04, and the track goes in front of
    // both numbers.
    EXPECT_EQ(CsvLine(u"1"_s, u"202404"_s, u"04595257"_s, u"AB"_s, u"00000100"_s, u"00000149"_s, 50),
        u"1,113,04,04595257,AB00000100,AB00000149,50"_s);
}
