/*
 * Checks Delphi-style format texts against exact results: numbers, texts, argument indexes, widths
 * and precisions taken from arguments, and the errors for arguments that don't fit. Tables of
 * format, arguments and expected text go through one helper, while a second turns a raised
 * ConvertError into its message so that it can be compared like a result. The last test covers
 * formatAnsi, which returns code page bytes and measures widths in them, where format counts
 * characters.
 */
#include "platform/FormatText.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct FormatCase {
    const char *fmt;
    QVariantList args;
    const char *expected;
};

// Both texts are read as UTF-8, so the tables can hold Chinese literals. EXPECT_EQ goes on after a
// mismatch, and the format printed with it tells which row failed.
void expectCases(const std::vector<FormatCase> &cases)
{
    for (const FormatCase &c : cases)
        EXPECT_EQ(plat::format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected))
            << "format(" << c.fmt << ")";
}

// Returns the error's message, or "no error" when the format succeeds, so a missing error shows up
// as a plain mismatch. Only ConvertError is caught; another exception fails the test.
QString formatError(const char *fmt, const QVariantList &args)
{
    try {
        plat::format(QString::fromUtf8(fmt), args);
    } catch (const plat::ConvertError &e) {
        return e.message();
    }
    return u"no error"_s;
}

} // namespace

TEST(FormatText, Integers)
{
    // An integer's precision is a least number of digits and leaves out the sign: -5 with "%.4d"
    // gives "-0005". The argument's type sets the size of unsigned and hex output: -1 as an int
    // gives 8 F digits, as a qint64 16.
    expectCases({
        { "%d", { 42 }, "42" },
        { "%5d|", { 42 }, "   42|" },
        { "%-5d|", { 42 }, "42   |" },
        { "%.4d", { 5 }, "0005" },
        { "%.4d", { -5 }, "-0005" },
        { "%.03d", { 7 }, "007" },
        { "%.2D", { 3 }, "03" },
        { "%8.3d|", { 7 }, "     007|" },
        { "%d", { qint64(1) << 40 }, "1099511627776" },
        { "%u", { -1 }, "4294967295" },
        { "%x", { 255 }, "FF" },
        { "%.4x", { 255 }, "00FF" },
        { "%x", { -1 }, "FFFFFFFF" },
        { "%x", { qint64(-1) }, "FFFFFFFFFFFFFFFF" },
        { "%d", { std::numeric_limits<qint64>::min() }, "-9223372036854775808" },
    });
}

TEST(FormatText, Floats)
{
    // Precision means decimals for f, n and m, but significant digits for e and g: "%.3e" shows
    // 1.23, and "%.3g" of 1234.5 has too few digits for the whole part and turns to an exponent.
    // Halves go away from zero, so 2.5 gives 3 and -2.25 gives -2.3. Width never cuts: 999.6 with
    // "%4.0n" fills five places as "1,000".
    expectCases({
        { "%f", { 3.14159 }, "3.14" },
        { "%.0f", { 2.5 }, "3" },
        { "%0.3f", { 1.23456 }, "1.235" },
        { "%8.1f|", { -2.25 }, "    -2.3|" },
        { "%n", { 1234567.891 }, "1,234,567.89" },
        { "%n", { 123.0 }, "123.00" },
        { "%.0n", { -1234567.0 }, "-1,234,567" },
        { "%4.0n", { 999.6 }, "1,000" },
        { "%-8.2n|", { 1234.5 }, "1,234.50|" },
        { "%12.2n|", { -0.5 }, "       -0.50|" },
        { "%e", { 1234.5 }, "1.23450000000000E+003" },
        { "%.3e", { -0.00012345 }, "-1.23E-004" },
        { "%e", { 0.0 }, "0.00000000000000E+000" },
        { "%g", { 1234.5 }, "1234.5" },
        { "%g", { 0.0001 }, "0.0001" },
        { "%g", { 0.00001 }, "1E-005" },
        { "%g", { 1.5e20 }, "1.5E020" },
        { "%.3g", { 1234.5 }, "1.23E003" },
        { "%g", { 0.0 }, "0" },
        { "%m", { 1234.5 }, "NT$1,234.50" },
        { "%m", { -3.0 }, "-NT$3.00" },
    });
}

TEST(FormatText, TextsIndexesAndStars)
{
    // An index also moves the place from which later arguments are taken: "%1:s %s" takes b, then
    // c. A star uses up an argument before the value does, so "%10.*f" reads 3 as the precision
    // and then formats 2.0.
    expectCases({
        { "[%s]", { u"abc"_s }, "[abc]" },
        { "[%5s]", { u"abc"_s }, "[  abc]" },
        { "[%-5s]", { u"abc"_s }, "[abc  ]" },
        { "[%.2s]", { u"abc"_s }, "[ab]" },
        { "[%-4s]", { u"中文"_s }, "[中文  ]" },
        { "%S=%s", { u"a"_s, u"b"_s }, "a=b" },
        { "%1:s %0:s", { u"a"_s, u"b"_s }, "b a" },
        { "%1:s %s", { u"a"_s, u"b"_s, u"c"_s }, "b c" },
        { "%0:s%0:s", { u"x"_s }, "xx" },
        { "%*d|", { 5, 42 }, "   42|" },
        { "%-*d|", { 4, 7 }, "7   |" },
        { "%.*f", { 2, 3.14159 }, "3.14" },
        { "%10.*f", { 3, 2.0 }, "     2.000" },
        { "%.*d", { 4, 12 }, "0012" },
        { "100%%", {}, "100%" },
        { "no specs", {}, "no specs" },
        { "%s", { QVariant(QChar(u'Z')) }, "Z" },
    });
}

TEST(FormatText, WrongOrMissingArgumentsRaise)
{
    // Types are not converted: the integer 1 is refused by "%f" just as 1.5 is by "%d". Indexes
    // start at 0, so "%2:s" asks for a third argument when there are two.
    const QString invalid = u"Format '%d' invalid or incompatible with argument"_s;
    EXPECT_EQ(formatError("%d", { u"x"_s }), invalid);
    EXPECT_EQ(formatError("%d", { 1.5 }), invalid);
    EXPECT_EQ(formatError("%f", { 1 }), u"Format '%f' invalid or incompatible with argument"_s);
    EXPECT_EQ(formatError("%s", { 5 }), u"Format '%s' invalid or incompatible with argument"_s);
    EXPECT_EQ(formatError("%s", { QVariant::fromValue(nullptr) }),
        u"Format '%s' invalid or incompatible with argument"_s);
    EXPECT_EQ(formatError("%*d", { u"5"_s, 1 }), u"Format '%*d' invalid or incompatible with argument"_s);
    EXPECT_EQ(formatError("%d %d", { 1 }), u"No argument for format '%d %d'"_s);
    EXPECT_EQ(formatError("%2:s", { u"a"_s, u"b"_s }), u"No argument for format '%2:s'"_s);
    EXPECT_EQ(formatError("%5", { 1 }), u"Format '%5' invalid or incompatible with argument"_s);
    EXPECT_EQ(formatError("%y", { 1 }), u"Format '%y' invalid or incompatible with argument"_s);
}

TEST(FormatText, AnsiWidthsCountCodePageBytes)
{
    using plat::codepage::fromAnsi;
    const QByteArray padded = plat::formatAnsi(u"%-10s|"_s, { u"中文"_s });
    // The two characters take four bytes, so six blanks fill the width of 10 and the bar makes 11
    // bytes.
    EXPECT_EQ(padded.size(), 11);
    EXPECT_EQ(fromAnsi(padded), u"中文      |"_s);
    EXPECT_EQ(fromAnsi(plat::formatAnsi(u"[%6s]"_s, { u"中文"_s })), u"[  中文]"_s);
    EXPECT_EQ(fromAnsi(plat::formatAnsi(u"[%-6s]"_s, { u"ab中"_s })), u"[ab中  ]"_s);
    // A precision counts bytes too: three bytes keep one character and half of the next.
    EXPECT_EQ(plat::formatAnsi(u"%.3s"_s, { u"中文"_s }).size(), 3);
    EXPECT_EQ(plat::formatAnsi(u"%5d%s"_s, { 12, u"號"_s }), plat::codepage::toAnsi(u"   12號"_s));
}
