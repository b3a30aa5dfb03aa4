#include "mig/AllowanceMessage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QList<AllowanceLine> repeated(int xCount, double xAmount, bool xTaxed = true)
{
    return QList<AllowanceLine>(xCount, AllowanceLine { xAmount, xTaxed });
}

QStringList repeated(int xCount, const QString &xSplit)
{
    return QStringList(xCount, xSplit);
}

// Each line split on its own, the header's rounding spread one unit at a time to the
// lines with the largest remainders (the earlier first among equals): every line within 1
// of its exact share, none on the other side of 0, and the lines summing to the header.
TEST(AllowanceLines, SplitOnTheirOwnAndSpreadTheHeadersRounding)
{
    const struct {
        const char *name;
        QList<AllowanceLine> lines;
        double untaxed, tax; // the header
        QStringList expected; // untaxed|tax
    } cases[] = {
        { "thirty lines of 10 under 286 + 14", repeated(30, 10), 286, 14,
            repeated(14, u"9|1"_s) + repeated(16, u"10|0"_s) },
        { "three lines of 33.33 under 95 + 5", repeated(3, 33.33), 95, 5,
            { u"32|1"_s, u"32|2"_s, u"31|2"_s } },
        { "21 over three lines of 7", repeated(3, 7), 20, 1, { u"6|1"_s, u"7|0"_s, u"7|0"_s } },
        // The largest remainders take the rest, not the first lines: 10/21 and 9/21 of a unit.
        { "lines that do not divide", { { 8 }, { 9 }, { 6 }, { 10 } }, 31, 2,
            { u"8|0"_s, u"8|1"_s, u"6|0"_s, u"9|1"_s } },
        { "lines that need nothing spread", { { 105 }, { 63 }, { 42 } }, 200, 10,
            { u"100|5"_s, u"60|3"_s, u"40|2"_s } },
        { "a single line", { { 105 } }, 100, 5, { u"100|5"_s } },
        // Zero rate and exempt lines keep their whole amount and take no tax.
        { "an exempt line beside taxable ones", { { 10 }, { 10 }, { 30.6, false } }, 50, 1,
            { u"9|1"_s, u"10|0"_s, u"31|0"_s } },
        { "zero rate lines", { { 300.4, false }, { 199.6, false } }, 500, 0, { u"300|0"_s, u"200|0"_s } },
        { "a negative allowance", repeated(30, -10), -286, -14,
            repeated(14, u"-9|-1"_s) + repeated(16, u"-10|0"_s) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AllowanceSplit> splits = SplitAllowanceLines(c.lines, u"NTD"_s, 0.05, c.untaxed, c.tax);
        ASSERT_EQ(splits.size(), c.lines.size());
        QStringList texts;
        double untaxed = 0, tax = 0;
        for (qsizetype i = 0; i < splits.size(); ++i) {
            const AllowanceLine &line = c.lines[i];
            const AllowanceSplit &split = splits[i];
            texts << u"%1|%2"_s.arg(split.untaxed).arg(split.tax);
            const double share = line.taxed ? line.amount * 0.05 / 1.05 : 0;
            EXPECT_LT(std::fabs(split.tax - share), 1) << "line " << i + 1;
            EXPECT_LT(std::fabs(split.untaxed - (line.amount - share)), 1) << "line " << i + 1;
            EXPECT_GE(split.untaxed * line.amount, 0) << "line " << i + 1;
            EXPECT_GE(split.tax * line.amount, 0) << "line " << i + 1;
            untaxed += split.untaxed;
            tax += split.tax;
        }
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(untaxed, c.untaxed);
        EXPECT_EQ(tax, c.tax);
    }
}

} // namespace
