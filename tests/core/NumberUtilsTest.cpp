/*
 * Checks the arithmetic behind amounts, taxes and quantities: rounding, spreading a rounding rest
 * over lines, reading money text, splitting tax, and quantities packed into one number. In a
 * packed quantity the whole part counts large units and three decimals count small units, with the
 * factors F1 and F2 giving the ratio. Most tests walk a table of inputs and expected results. The
 * last one redirects the global paths to a temporary folder to read the log that a failed
 * conversion writes.
 */
#include "core/NumberUtils.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

TEST(NumberUtils, RoundDecRoundsHalvesAwayFromZero)
{
    // 2.675 and 1.005 have no exact binary form and are stored slightly below the written value,
    // yet they must round up as the decimal text suggests. A bare multiply and round can miss such
    // halves. The comparison is exact, so the result has to be the double nearest to the rounded
    // decimal.
    struct Case {
        int digits;
        double value, expected;
    } cases[] = {
        { 2, 2.675, 2.68 },
        { 2, -2.675, -2.68 },
        { 0, 2.5, 3 },
        { 0, -2.5, -3 },
        { 0, 0, 0 },
        { 2, 1.005, 1.01 },
        { 0, 5.25, 5 },
        { 3, 0.0005, 0.001 },
        { 6, 5.0060000001, 5.006 },
        { 1, 0.04, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundDec(c.digits, c.value), c.expected)
            << "RoundDec(" << c.digits << ", " << c.value << ")";
}

// The charged total rounded once: sales + tax = total however the parts' fractions fall.
TEST(NumberUtils, WholeDocumentRoundsTheChargedTotalOnce)
{
    // The total, the tax, the zero-rate and the exempt parts are rounded by themselves, and the
    // taxable figure is what remains. For 20.4 + 1.02 + 10.4 + 5.4 the total 37.22 gives 37, the
    // parts give 1, 10 and 5, and the taxable becomes 37 - 16 = 21, although 20.4 alone would
    // round to 20.
    struct Case {
        double taxable, tax, zeroRate, exempt;
        WholeFigures expected;
    } cases[] = {
        { 30.75, 1.54, 0, 0, { 30, 0, 0, 2, 32 } }, // both parts round up: 31 + 2 would be 33
        { 95.67, 4.78, 0, 0, { 95, 0, 0, 5, 100 } },
        { 10.5, 0.5, 0, 0, { 10, 0, 0, 1, 11 } },
        { 11, 0, 0, 0, { 11, 0, 0, 0, 11 } }, // a consumer's tax-included 10.5 + 0.5
        { 0, 0, 100.5, 0, { 0, 101, 0, 0, 101 } },
        { 0, 0, 0, 499.5, { 0, 0, 500, 0, 500 } },
        { -10.5, -0.5, 0, 0, { -10, 0, 0, -1, -11 } }, // negative halves away from zero
        { -10.5, 0, 0, 0, { -11, 0, 0, 0, -11 } },
        { 20.4, 1.02, 10.4, 5.4, { 21, 10, 5, 1, 37 } }, // several kinds: the taxable takes the rest
        { 0, 0, 0, 0, { 0, 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        // The first argument is the charged total, not the taxable amount, so the four parts are
        // added before the call.
        const WholeFigures f
            = WholeDocument(c.taxable + c.tax + c.zeroRate + c.exempt, c.tax, c.zeroRate, c.exempt);
        const auto where = testing::Message()
            << c.taxable << " + " << c.tax << ", zero rate " << c.zeroRate << ", exempt " << c.exempt;
        EXPECT_EQ(f.taxable, c.expected.taxable) << where;
        EXPECT_EQ(f.zeroRate, c.expected.zeroRate) << where;
        EXPECT_EQ(f.exempt, c.expected.exempt) << where;
        EXPECT_EQ(f.tax, c.expected.tax) << where;
        EXPECT_EQ(f.total, c.expected.total) << where;
        // This is the rule that must survive a change to the rounding: the printed parts add up to
        // the printed total.
        EXPECT_EQ(f.sales() + f.tax, f.total) << where;
    }
}

// What the lines cannot all take: a share of 0 takes nothing, no line passes 0, and a
// rest larger than the lines goes round again. The usual spreads are in the allowance tests.
TEST(NumberUtils, SpreadToSumAtItsLimits)
{
    struct Case {
        const char *name;
        QList<double> whole, exact;
        double sum;
        QList<double> expected;
    } cases[] = {
        { "a share of 0 takes nothing", { 0, 0 }, { 0, 0.4 }, 1, { 0, 1 } },
        { "a rest larger than the lines", { 0, 0 }, { 0.2, 0.1 }, 5, { 3, 2 } },
        { "a rest of many rounds", { 0, 0, 0 }, { 0.2, 0.1, 0.3 }, 1e9 + 1,
            { 333333334, 333333333, 333333334 } },
        { "many rounds down to 0", { 900, 3 }, { 900.2, 3.1 }, 2, { 2, 0 } },
        { "no line passes 0, the rest is left", { 1, 2 }, { 1.2, 2.1 }, -2, { 0, 0 } },
        { "no line to take it", { 0 }, { 0 }, 3, { 0 } },
        { "no lines", {}, {}, 4, {} },
        { "the rest made whole first", { 10, 10 }, { 10.4, 10.4 }, 20.6, { 11, 10 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpreadToSum(c.whole, c.exact, c.sum), c.expected) << c.name;

    // Over a column of staged lines.
    QList<QVariantList> lines { { u"a"_s, 0.0 }, { u"b"_s, 0.0 } };
    // The second argument picks the column, counted from 0, and the lines are changed in place.
    // The one unit goes to b, whose exact 0.45 is larger than 0.3, and the text column stays as it
    // was.
    SpreadToSum(lines, 1, { 0.3, 0.45 }, 1);
    EXPECT_EQ(lines, (QList<QVariantList> { { u"a"_s, 0.0 }, { u"b"_s, 1.0 } }));
}

TEST(NumberUtils, CompareMoneyTextNudgeAndChoice)
{
    EXPECT_EQ(CompareFloat(0.1 + 0.2, 0.3), 0);
    // The tolerance lies between the two differences tried here: 5e-9 still counts as equal, 2e-8
    // no longer does.
    EXPECT_EQ(CompareFloat(1, 1 + 5e-9), 0);
    EXPECT_EQ(CompareFloat(1, 1.00000002), -1);
    EXPECT_EQ(CompareFloat(2, 1), 1);

    // Dollar signs, commas and spaces are removed wherever they stand, with no check of the
    // grouping, so 1,2,3 reads as 123. Text with nothing left gives 0, while other letters raise
    // ConvertError.
    struct Case {
        const char *text;
        double expected;
    } cases[] = { { "$1,234.50", 1234.5 }, { " $ 12 ", 12 }, { "", 0 }, { "$", 0 }, { "-1,000", -1000 },
        { "1,2,3", 123 } };
    for (const Case &c : cases)
        EXPECT_EQ(MoneyTextToFloat(QString::fromUtf8(c.text)), c.expected)
            << "MoneyTextToFloat(" << c.text << ")";
    EXPECT_THROW(MoneyTextToFloat(u"12 NT"_s), plat::ConvertError);

    // Zero has no sign to follow and moves up.
    EXPECT_EQ(NudgeAwayFromZero(0), 1e-9);
    EXPECT_EQ(NudgeAwayFromZero(-1), -1 - 1e-9);
    EXPECT_EQ(IfThenVar(true, 1, u"b"_s), QVariant(1));
    EXPECT_EQ(IfThenVar(false, 1, u"b"_s), QVariant(u"b"_s));
}

TEST(NumberUtils, CalcTaxAmounts)
{
    const QString twd = u"NTD"_s;
    const QString usd = u"USD"_s;
    // The input is read by position: currency, home currency, tax rate, tax kind, exchange rate,
    // two settings and the amount last. The result holds untaxed amount and tax in the document's
    // currency, then the same pair in the home currency. For 100 with tax included, 100 * 0.05 /
    // 1.05 = 4.76 rounds to 5 and the untaxed part is 100 - 5 = 95. In the foreign added row 10.01
    // * 30.5 = 305.305 becomes 305 and 0.5 * 30.5 = 15.25 becomes 15.
    struct Case {
        const char *name;
        QVariantList input;
        QList<double> expected;
    } cases[] = {
        { "included", { twd, twd, 0.05, u"1"_s, 1.0, 0, 0, 105.0 }, { 100, 5, 100, 5 } },
        { "added", { twd, twd, 0.05, u"2"_s, 1.0, 0, 0, 105.0 }, { 105, 5, 105, 5 } },
        { "no tax", { twd, twd, 0.05, u"3"_s, 1.0, 0, 0, 105.0 }, { 105, 0, 105, 0 } },
        { "untaxed is amount less rounded tax", { twd, twd, 0.05, u"1"_s, 1.0, 0, 0, 100.0 },
            { 95, 5, 95, 5 } },
        { "half away from zero", { twd, twd, 0.05, u"2"_s, 1.0, 0, 0, 10.0 }, { 10, 1, 10, 1 } },
        { "negative half", { twd, twd, 0.05, u"2"_s, 1.0, 0, 0, -10.0 }, { -10, -1, -10, -1 } },
        { "foreign included", { usd, twd, 0.05, u"1"_s, 30.0, 2, 0, 105.0 }, { 100, 5, 3000, 150 } },
        { "foreign added", { usd, twd, 0.05, u"2"_s, 30.5, 2, 0, 10.01 }, { 10.01, 0.5, 305, 15 } },
        { "foreign no tax", { usd, twd, 0.05, u"0"_s, 30.5, 2, 0, 10.0 }, { 10, 0, 305, 0 } },
        { "values as text", { twd, twd, u"0.05"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"105"_s },
            { 100, 5, 100, 5 } },
        { "rate -1 divides by 1", { twd, twd, -1.0, u"1"_s, 1.0, 0, 0, 100.0 }, { 200, -100, 200, -100 } },
        { "seven values", { twd, twd, 0.05, u"1"_s, 1.0, 0, 0 }, { 0, 0, 0, 0 } },
        { "empty", {}, { 0, 0, 0, 0 } },
        { "bad rate", { twd, twd, u"x"_s, u"1"_s, 1.0, 0, 0, 105.0 }, { 0, 0, 0, 0 } },
        { "bad exchange rate", { usd, twd, 0.05, u"1"_s, u""_s, 2, 0, 105.0 }, { 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        // The old content must be replaced even when the input is short or cannot be converted;
        // callers then get four zeros, not an exception or a shorter list.
        QVariantList result { u"stale"_s };
        CalcTaxAmounts(c.input, result);
        ASSERT_EQ(result.size(), 4) << "CalcTaxAmounts(" << c.name << ")";
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(result[i].typeId(), QMetaType::Double)
                << "CalcTaxAmounts(" << c.name << ")[" << i << "]";
            EXPECT_DOUBLE_EQ(result[i].toDouble(), c.expected[i])
                << "CalcTaxAmounts(" << c.name << ")[" << i << "]";
        }
    }
}

TEST(NumberUtils, PackedToSmall)
{
    // The decimals are read as three digits, padded on the right and cut after the third: 5.012 is
    // 5 * 12 + 12 = 72, 5.1 is 60 + 100 = 160 and 5.0125 loses its last digit. With factors 10 and
    // 2, 5.5 gives 5 * 10 / 2 + 500 = 525. Values that are not a number or numeric text, and a
    // factor of 0, give 0.
    struct Case {
        const char *name;
        QVariant value;
        double f1, f2, expected;
    } cases[] = {
        { "5.012", 5.012, 12, 1, 72 },
        { "text 5.1 is 100 small units", u"5.1"_s, 12, 1, 160 },
        { "whole", u"5"_s, 12, 1, 60 },
        { "negative", u"-5.012"_s, 12, 1, -72 },
        { "fourth decimal dropped", u"5.0125"_s, 12, 1, 72 },
        { "no whole part", u".5"_s, 12, 1, 500 },
        { "small only", 0.008, 12, 1, 8 },
        { "integer", 3, 12, 1, 36 },
        { "64-bit integer", qint64(3), 12, 1, 36 },
        { "factor pair", 5.5, 10, 2, 525 },
        { "empty text", u""_s, 12, 1, 0 },
        { "null", QVariant::fromValue(nullptr), 12, 1, 0 },
        { "empty", QVariant(), 12, 1, 0 },
        { "other kind", true, 12, 1, 0 },
        { "bad text", u"abc"_s, 12, 1, 0 },
        { "F1 zero", 5.012, 0, 1, 0 },
        { "F2 zero", 5.012, 12, 0, 0 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PackedToSmall(c.value, c.f1, c.f2), c.expected) << "PackedToSmall(" << c.name << ")";
}

TEST(NumberUtils, SmallToDoubleAndAddPackedQty)
{
    // The reverse of the packing: 63 small units at 12 to one make 5 whole and 3 left, written
    // 5.003. The sign covers both parts, and a first factor of 0 gives 0.
    struct Case {
        double units, f1, f2, expected;
    } cases[] = {
        { 63, 12, 1, 5.003 },
        { 74, 12, 1, 6.002 },
        { 64, 10, 1, 6.004 },
        { -63, 12, 1, -5.003 },
        { 0, 12, 1, 0 },
        { 11, 12, 1, 0.011 },
        { 12, 12, 1, 1 },
        { 63, 0, 1, 0 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(SmallToDouble(c.units, c.f1, c.f2), c.expected)
            << "SmallToDouble(" << c.units << ", " << c.f1 << ", " << c.f2 << ")";

    // Quantities are added in small units and packed again, since adding packed numbers directly
    // would not carry: 66 + 8 = 74 gives 6.002 at 12 to one, and 56 + 8 = 64 gives 6.004 at 10 to
    // one.
    struct AddCase {
        const char *list;
        double f1, f2;
        QVariant q1, q2;
        double expected;
    } adds[] = {
        { "", 12, 1, 5.006, 0.008, 6.002 },
        { "", 10, 1, 5.006, 0.008, 6.004 },
        { "", 12, 12, 5.006, 0.008, 5.014 }, // equal factors: the plain sum
        { "", 0, 1, 5.006, 0.008, 5.014 },
        { "1.001,0.011", 12, 1, 5.006, 0.008, 8.002 }, // 66 + 8 + 13 + 11 = 98 small units
        { "1.5,2", 1, 1, 1.0, u"2"_s, 6.5 },
    };
    for (const AddCase &c : adds) {
        const QVariant sum = AddPackedQty(QString::fromUtf8(c.list), c.f1, c.f2, c.q1, c.q2);
        EXPECT_EQ(sum.typeId(), QMetaType::Double) << "AddPackedQty(" << c.list << ", " << c.f1 << ")";
        EXPECT_DOUBLE_EQ(sum.toDouble(), c.expected) << "AddPackedQty(" << c.list << ", " << c.f1 << ")";
    }
    // Any error gives the integer 0.
    EXPECT_EQ(AddPackedQty(u"x"_s, 1, 1, 1.0, 2.0), QVariant(0));
    // A null quantity fails the whole sum: the other quantity of 2 is lost too.
    EXPECT_EQ(AddPackedQty(QString(), 1, 1, QVariant::fromValue(nullptr), 2.0), QVariant(0));
}

TEST(NumberUtils, SmallToDoubleWritesItsErrorToTheTraceFile)
{
    QTemporaryDir dir;
    const QString oldPath = Glb->ExePath;
    const QString oldFile = Glb->ExeFile;
    // The log path is built from these two globals: the folder, with its closing slash, and the
    // program name with its extension replaced by _LOG.TXT.
    Glb->ExePath = dir.path() + u'/';
    Glb->ExeFile = u"VAZEDADAZOV2.EXE"_s;
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));

    const double result = SmallToDouble(std::numeric_limits<double>::quiet_NaN(), 12, 1);

    // Restored before the checks, because a failing ASSERT leaves the test at once and later tests
    // would keep a path to a deleted folder.
    Glb->ExePath = oldPath;
    Glb->ExeFile = oldFile;
    EXPECT_EQ(result, 0);
    QFile log(dir.filePath(u"VAZEDADAZOV2_LOG.TXT"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(),
        QByteArray("2025/03/07 14:05:09==>SmallToDouble 'NAN' is not a valid floating point value\r\n"));
}
