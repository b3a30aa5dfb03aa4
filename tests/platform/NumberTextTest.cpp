/*
 * Checks the conversions between numbers and text: fixed decimals, the shorter fifteen-digit form,
 * zero padding, and the parsing of floats and integers, with trimming at the end. Tables pin down
 * the edge cases of rounding and notation, and seeded random values test two equalities that
 * tables can't cover: std::to_chars against printf, and fixedValue against formatting a value and
 * reading the text back. A change to formatFixed or strToFloat therefore has to be matched in
 * fixedValue.
 */
#include "platform/NumberText.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plat;

TEST(NumberText, FormatFixedRoundsTheDecimalFormHalfAwayFromZero)
{
    // Rounding works on the double's own decimal digits, not on the literal as written. The double
    // nearest 2.675 lies just below it, so two decimals give 2.67, while 0.125 is exact and goes
    // up to 0.13. A result of zero loses its sign, as -0.001 shows. In the last two rows 19 digits
    // are first cut to 18: .5625 becomes .562 and .6875 becomes .688.
    struct Case {
        double value;
        int decimals;
        const char *expected;
    } cases[] = {
        { 0.0, 2, "0.00" },
        { 1.5, 0, "2" },
        { 2.5, 0, "3" },
        { -2.5, 0, "-3" },
        { 2.675, 2, "2.67" },
        { 2.6750001, 2, "2.68" },
        { 0.125, 2, "0.13" },
        { 1234567.891, 1, "1234567.9" },
        { 9.995, 2, "9.99" },
        { 9.9951, 2, "10.00" },
        { -0.001, 2, "0.00" },
        { 0.000005, 5, "0.00001" },
        { 123.0, 3, "123.000" },
        { 1e-20, 2, "0.00" },
        { 5.25 + 1e-9, 0, "5" },
        { 99.5, 0, "100" },
        // Exactly halfway at the 18th digit: that digit is rounded to even first.
        { 123456789012345.5625, 3, "123456789012345.562" },
        { 123456789012345.6875, 3, "123456789012345.688" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals), QString::fromLatin1(c.expected))
            << "formatFixed(" << c.value << ", " << c.decimals << ")";
}

// The decimal form is taken from std::to_chars: the same digits as "%.*e" of printf.
TEST(NumberText, DecimalDigitsAsPrintfWritesThem)
{
    // The fixed seed makes a failure repeatable, since the standard fixes this generator's
    // sequence.
    std::mt19937_64 random(18);
    for (int i = 0; i < 20000; ++i) {
        double value;
        if (i % 2 == 0) {
            // The mask clears the sign bit, so these are non-negative values from the double's
            // whole range of exponents. Bit patterns of infinities and NaNs are skipped below.
            const std::uint64_t bits = random() & 0x7fffffffffffffffULL;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Values of few binary digits below the point end in 5 and meet ties.
            value = std::ldexp(double(random() % 100000000000000000ULL), -int(random() % 70));
        }
        // The precision of "%e" counts only the digits after the point, hence digits - 1 for 15 or
        // 18 in total.
        for (const int digits : { 15, 18 }) {
            char expected[64], actual[64];
            std::snprintf(expected, sizeof expected, "%.*e", digits - 1, value);
            const auto written = std::to_chars(
                actual, actual + sizeof actual, value, std::chars_format::scientific, digits - 1);
            // std::to_chars writes no ending zero byte, so the text must be bounded by
            // written.ptr.
            ASSERT_EQ(std::string(actual, written.ptr), std::string(expected)) << digits;
        }
    }
}

// The rounded value without its text is the text read back, to the last bit.
TEST(NumberText, FixedValueIsTheFixedTextReadBack)
{
    std::mt19937_64 random(7);
    std::vector<double> values { 0.0, -0.0, 0.5, -0.5, 2.675, 9.995, 1e-20, -1e-20, 1e300,
        -1.7976931348623157e308, 5e-324 };
    for (int i = 0; i < 5000; ++i) {
        // Whole numbers from -1000000000 to 1000000000. Divided by 1000 they have up to three
        // decimals, and scaled by a power of two they are exact binary fractions, many of which
        // end in a 5 and meet ties.
        const double cents = double(std::int64_t(random() % 2000000001) - 1000000000);
        values.push_back(cents / 1000);
        values.push_back(std::ldexp(cents, -int(random() % 40)));
        double any;
        const std::uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            values.push_back(any);
    }
    // Negative decimals and more decimals than a double can hold are included. The test sets no
    // particular result for them, only that both ways agree.
    for (const double value : values)
        for (const int decimals : { -1, 0, 2, 3, 6, 18, 25 })
            ASSERT_EQ(fixedValue(value, decimals), strToFloat(formatFixed(value, decimals)))
                << value << " " << decimals;
    // Values that are not finite have no fixed form and raise an error instead of passing through.
    EXPECT_THROW(fixedValue(std::nan(""), 2), ConvertError);
    EXPECT_THROW(fixedValue(-INFINITY, 2), ConvertError);
}

TEST(NumberText, FloatToStrKeepsFifteenDigits)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3. Plain notation reaches down to
    // 0.0001 and up to 15 whole digits; beyond that comes an exponent without padding, 1E-5, where
    // "%g" of format writes 1E-005.
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        { 0.0, "0" },
        { 1.0, "1" },
        { -2.5, "-2.5" },
        { 0.1 + 0.2, "0.3" },
        { 1.0 / 3, "0.333333333333333" },
        { 0.00001, "1E-5" },
        { 0.0001, "0.0001" },
        { 1e15, "1E15" },
        { 123456789012345.0, "123456789012345" },
        { 1.5e20, "1.5E20" },
        { 5.003, "5.003" },
        { -0.000001, "-1E-6" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(floatToStr(c.value), QString::fromLatin1(c.expected)) << "floatToStr(" << c.value << ")";
}

TEST(NumberText, ZeroPad)
{
    // The width counts digits without the sign and is a minimum, so a longer number stays whole.
    EXPECT_EQ(formatZeroPad(5, 4), u"0005"_s);
    EXPECT_EQ(formatZeroPad(-5, 4), u"-0005"_s);
    EXPECT_EQ(formatZeroPad(12345, 2), u"12345"_s);
}

TEST(NumberText, TextToNumber)
{
    double d = 0;
    EXPECT_TRUE(tryStrToFloat(u" 1.5 "_s, d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_TRUE(tryStrToFloat(u"-1e3"_s, d));
    EXPECT_DOUBLE_EQ(d, -1000);
    EXPECT_TRUE(tryStrToFloat(u".5"_s, d));
    // Thousands separators are refused, so text that "%n" has formatted can't be read back once it
    // has a comma.
    for (const char *bad : { "", "1,000", "abc", "1.2.3", "1e", "." })
        EXPECT_FALSE(tryStrToFloat(QString::fromLatin1(bad), d)) << bad;
    EXPECT_THROW(strToFloat(u"x"_s), ConvertError);

    int i = 0;
    EXPECT_TRUE(tryStrToInt(u"  -42"_s, i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(tryStrToInt(u"$1F"_s, i));
    EXPECT_EQ(i, 31);
    // Integers allow blanks before the number but not after it, unlike floats. A value too large
    // for an int is refused, not wrapped.
    for (const char *bad : { "", "12 ", "1.5", "99999999999", "+" })
        EXPECT_FALSE(tryStrToInt(QString::fromLatin1(bad), i)) << bad;
    EXPECT_EQ(strToIntDef(u"z"_s, 7), 7);
    try {
        strToInt(u"abc"_s);
        FAIL() << "no error";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message(), u"'abc' is not a valid integer value"_s);
    }
}

TEST(TrimText, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(plat::trim(u"\t a b \r\n"_s), u"a b"_s);
    EXPECT_EQ(plat::trimLeft(u"\x01 x "_s), u"x "_s);
    EXPECT_EQ(plat::trimRight(u" x \x1f"_s), u" x"_s);
    EXPECT_EQ(plat::trim(u"\u3000x\u3000"_s), u"\u3000x\u3000"_s); // full-width blank stays
}
