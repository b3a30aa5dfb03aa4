/*
 * Checks the text routines with tables of inputs and expected results, mostly one row for each
 * edge case: empty text, missing separators, positions out of range, double-byte characters and
 * numbers at the limits of their type. The routines take values and return new text, apart from
 * those that cut or replace within a variable passed by reference, where the test checks the
 * changed variable as well. Table texts are UTF-8 literals converted by a helper, and each failure
 * message names the arguments. The cursor test at the end swaps the process-wide message service
 * and puts it back.
 */
#include "core/TextUtils.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

TEST(TextUtils, GetTokenAndTokenCount)
{
    // Tokens are numbered from 1. Position 0, a position past the end and an empty token all give
    // empty text, so the result alone can't tell them apart. An empty separator makes the whole
    // text token 1.
    struct Case {
        const char *text, *sep;
        int n;
        const char *expected;
    } cases[] = {
        { "a,b,c", ",", 3, "c" },
        { "a,b,c", ",", 4, "" },
        { "abc", ",", 1, "abc" },
        { "a,b,c", ",", 0, "" },
        { "a,,b", ",", 2, "" },
        { "a,b,", ",", 3, "" },
        { "", ",", 1, "" },
        { "a||b||c", "||", 2, "b" },
        { "a||b||c", "||", 3, "c" },
        { "x=1;y=2", ";", 2, "y=2" },
        { "a,b", "", 1, "a,b" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            GetToken(qntest::utf8Text(c.text), qntest::utf8Text(c.sep), c.n), qntest::utf8Text(c.expected))
            << "GetToken(" << c.text << ", " << c.sep << ", " << c.n << ")";

    // Counts separators plus one, except that empty text has no tokens. In "a|||b" the separator
    // "||" matches at the second and at the third character, which gives 3.
    struct CountCase {
        const char *text, *sep;
        int expected;
    } counts[] = {
        { "", ",", 0 },
        { "abc", ",", 1 },
        { "a,,b", ",", 3 },
        { "a,b,", ",", 3 },
        { "a||b", "||", 2 },
        { "a|||b", "||", 3 }, // overlapping occurrences each count
        { "a##b##c", "##", 3 }, // a separator starting with "#" ends too
        { "a#b", "#", 2 },
        { "abc", "", 1 },
    };
    for (const CountCase &c : counts)
        EXPECT_EQ(TokenCount(qntest::utf8Text(c.text), qntest::utf8Text(c.sep)), c.expected)
            << "TokenCount(" << c.text << ", " << c.sep << ")";
}

TEST(TextUtils, SetTokenAndCutToken)
{
    // Setting a token past the end adds the separators needed: "a,b" with position 4 gets two more
    // commas and then the value, "a,b,,x". Position 0 changes nothing, and an empty value leaves
    // an empty token in place.
    struct Case {
        const char *text, *sep;
        int n;
        const char *value, *expected;
    } cases[] = {
        { "a,b", ",", 4, "x", "a,b,,x" },
        { "a,b,c", ",", 2, "x", "a,x,c" },
        { "", ",", 1, "x", "x" },
        { "", ",", 3, "x", ",,x" },
        { "a||b", "||", 3, "c", "a||b||c" },
        { "a,b", ",", 0, "x", "a,b" },
        { "a,,c", ",", 2, "", "a,,c" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetToken(qntest::utf8Text(c.text), qntest::utf8Text(c.sep), c.n, qntest::utf8Text(c.value)),
            qntest::utf8Text(c.expected))
            << "SetToken(" << c.text << ", " << c.sep << ", " << c.n << ", " << c.value << ")";

    // Without a separator the whole text is the head and the rest becomes empty, so a loop that
    // cuts until the text is empty comes to an end.
    struct CutCase {
        const char *text, *sep, *head, *rest;
    } cuts[] = {
        { "SELECT *", " ", "SELECT", "*" },
        { "abc", " ", "abc", "" },
        { "a||b||c", "||", "a", "b||c" },
        { "", ",", "", "" },
        { ",x", ",", "", "x" },
    };
    for (const CutCase &c : cuts) {
        // A new variable for each row, because CutToken removes the head and the separator from
        // it.
        QString text = qntest::utf8Text(c.text);
        EXPECT_EQ(CutToken(text, qntest::utf8Text(c.sep)), qntest::utf8Text(c.head))
            << "CutToken(" << c.text << ", " << c.sep << ")";
        EXPECT_EQ(text, qntest::utf8Text(c.rest)) << "CutToken(" << c.text << ", " << c.sep << ") rest";
    }
}

TEST(TextUtils, ReplaceAllAndFirst)
{
    // With "aab", replacing "ab" by "b" gives "ab", which matches again and gives "b". When the
    // new text contains the old one that repetition would never end, so "x-x" becomes "xx-xx" in a
    // single pass. Trimming takes tabs and line ends as well as spaces, and happens even if
    // nothing was replaced.
    struct Case {
        const char *text, *oldText, *newText;
        bool trim;
        const char *expected;
    } cases[] = {
        { "axbx", "x", "X", false, "axbx" }, // equal ignoring case: nothing replaced
        { "SELECT * FROM $$COPTG", "$$", "DEMO..", false, "SELECT * FROM DEMO..COPTG" },
        { " a-b-c ", "-", "+", true, "a+b+c" },
        { " a-b-c ", "-", "+", false, " a+b+c " },
        { "aab", "ab", "b", false, "b" }, // searched again from the start
        { "AbAB", "ab", "x", false, "AbAB" }, // the search is case-sensitive
        { "x-x", "x", "xx", false, "xx-xx" }, // the new text holds the old one: still ends
        { "a.b.c", ".", "..", false, "a..b..c" },
        { "abc", "", "z", false, "abc" },
        { "\t x \r\n", "y", "z", true, "x" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceAll(qntest::utf8Text(c.text), qntest::utf8Text(c.oldText),
                      qntest::utf8Text(c.newText), c.trim),
            qntest::utf8Text(c.expected))
            << "ReplaceAll(" << c.text << ", " << c.oldText << ", " << c.newText << ", " << c.trim << ")";

    // ReplaceFirst has no trim option: outer spaces are removed whether or not the text was found.
    // Old and new text that differ only in case replace nothing, as in ReplaceAll.
    EXPECT_EQ(ReplaceFirst(u" a-b-c "_s, u"-"_s, u"+"_s), u"a+b-c"_s);
    EXPECT_EQ(ReplaceFirst(u" abc "_s, u"z"_s, u"y"_s), u"abc"_s);
    EXPECT_EQ(ReplaceFirst(u"x-x"_s, u"x"_s, u"X"_s), u"x-x"_s);
    // The caller gives the bare name and the routine looks for it between double dollar signs. The
    // space at the end of the statement is dropped too.
    EXPECT_EQ(ReplaceMacro(u"SELECT * FROM $$DB$$..T WHERE $$DB$$=1 "_s, u"DB"_s, u"DEMO"_s),
        u"SELECT * FROM DEMO..T WHERE DEMO=1"_s);
}

TEST(TextUtils, BoundedTextKeepsItsNoteWithinTheBound)
{
    const QString bound2000(2000, u'a');
    EXPECT_EQ(BoundedText(bound2000, 2000), bound2000) << "at the bound: whole";
    const QString note2001 = u"…(共 2001 字)"_s;
    // The note counts the original length and takes its own room out of the bound. It is 11
    // characters long here, so 1989 characters of the text are kept and the total is exactly 2000.
    EXPECT_EQ(BoundedText(bound2000 + u'b', 2000), bound2000.left(2000 - note2001.size()) + note2001);
    const QString cut = BoundedText(QString(100000, u'x'), 2000);
    EXPECT_EQ(cut.size(), 2000);
    EXPECT_EQ(BoundedText(cut, 2000), cut) << "a cut text is not cut again";
    // A character outside the basic plane is kept whole or left out, never halved.
    const QString wide
        = QString(1988, u'a') + u"𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋"_s; // 2,004 characters, the cut inside a pair
    // The note again needs 11 characters, so the cut would fall after character 1989. That is the
    // first half of the first pair, since 1988 letters come before it.
    const QString cutWide = BoundedText(wide, 2000);
    // At most, not exactly, 2000: leaving out a split pair makes the result one character shorter.
    EXPECT_LE(cutWide.size(), 2000);
    EXPECT_FALSE(cutWide.at(cutWide.indexOf(u'…') - 1).isHighSurrogate()) << cutWide.right(20).toStdString();
}

TEST(TextUtils, TaggedLines)
{
    const QStringList source { u"SELECT a FROM t"_s, u"x/*where*/ 1=1"_s, u"/*WHERE*/ y"_s };
    QStringList lines = source;
    // The tag is found ignoring case, and only the first line holding it changes. That line is
    // replaced whole, so "x" and "1=1" are lost, and the tag is put back in the caller's spelling
    // in front of the new text.
    EXPECT_TRUE(ReplaceTaggedLine(lines, u"/*WHERE*/"_s, u" AND z=1"_s, true));
    EXPECT_EQ(lines, (QStringList { u"SELECT a FROM t"_s, u"/*WHERE*/ AND z=1"_s, u"/*WHERE*/ y"_s }));
    lines = source;
    // With false the tag goes as well, so a later call can no longer find this line by it.
    EXPECT_TRUE(ReplaceTaggedLine(lines, u"/*WHERE*/"_s, u"WHERE z=1"_s, false));
    EXPECT_EQ(lines[1], u"WHERE z=1"_s);
    lines = source;
    EXPECT_FALSE(ReplaceTaggedLine(lines, u"/*ORDER*/"_s, u"x"_s, true));
    EXPECT_EQ(lines, source);

    EXPECT_EQ(FindTaggedLine(source, u"/*WHERE*/"_s, false), u"x/*where*/ 1=1"_s);
    EXPECT_EQ(FindTaggedLine(source, u"/*WHERE*/"_s, true), QString()); // found only in another case
    // With true the result is what follows the tag, with its leading space. The lookup behind the
    // previous check stops at the first line that matches ignoring case, so it returns empty
    // although a later line has the exact spelling.
    EXPECT_EQ(FindTaggedLine({ u"a"_s, u"b /*WHERE*/ c"_s }, u"/*WHERE*/"_s, true), u" c"_s);
    EXPECT_EQ(FindTaggedLine(source, u"/*ORDER*/"_s, false), QString());
}

TEST(TextUtils, SmallTextRoutines)
{
    EXPECT_EQ(JoinPath(QString(), u"a.txt"_s), u"a.txt"_s);
    // A separator is added only if the folder doesn't end in one; both the backslash and the slash
    // count. An empty folder adds none, which keeps the name relative.
    EXPECT_EQ(JoinPath(u"C:\\T\\"_s, u"a"_s), u"C:\\T\\a"_s);
    EXPECT_EQ(JoinPath(u"C:\\T"_s, u"a"_s), u"C:\\T\\a"_s);
    EXPECT_EQ(JoinPath(u"/tmp/x/"_s, u"a"_s), u"/tmp/x/a"_s);

    EXPECT_EQ(ReplicateStr(u"ab"_s, 3), u"ababab"_s);
    EXPECT_EQ(ReplicateStr(u"ab"_s, 0), QString());
    EXPECT_EQ(ReplicateStr(u"ab"_s, -2), QString());

    // These three remove the space character only. Tabs stay, and they also protect the spaces
    // behind them.
    EXPECT_EQ(TrimLeftSpaces(u"  a b \t "_s), u"a b \t "_s);
    EXPECT_EQ(TrimRightSpaces(u"\t a  "_s), u"\t a"_s);
    EXPECT_EQ(TrimSpaces(u" \ta\t  "_s), u"\ta\t"_s);

    EXPECT_EQ(MergeCommaList(u"A,B"_s, u"B,C"_s), u"A,B,C"_s);
    EXPECT_EQ(MergeCommaList(u"AB"_s, u"B"_s), u"AB"_s); // a plain substring test
    // Empty entries are skipped, and each entry is tested against the list as built so far, so the
    // second C is no longer new.
    EXPECT_EQ(MergeCommaList(u"A"_s, u"C,,C"_s), u"A,C"_s);
    EXPECT_EQ(MergeCommaList(u"A"_s, QString()), u"A"_s);

    // Both kinds of line end come out as a break followed by CR LF. The last line gets one even
    // without a line end of its own, and a final line end doesn't produce an extra empty line.
    EXPECT_EQ(TextToHtmlLines(u"a\r\nb"_s), u"a<br />\r\nb<br />\r\n"_s);
    EXPECT_EQ(TextToHtmlLines(u"a\nb\n"_s), u"a<br />\r\nb<br />\r\n"_s);
    EXPECT_EQ(TextToHtmlLines(u"a\r\n\r\nb"_s), u"a<br />\r\n<br />\r\nb<br />\r\n"_s);
    EXPECT_EQ(TextToHtmlLines(QString()), QString());

    EXPECT_EQ(ExtractParenCode(u"訂單維護(coptc01)"_s), u"COPTC01"_s);
    // The first pair of parentheses counts, and the code is returned in upper case. If the closing
    // one is missing, the rest of the text is taken.
    EXPECT_EQ(ExtractParenCode(u"a(b)c(d)"_s), u"B"_s);
    EXPECT_EQ(ExtractParenCode(u"x(abc"_s), u"ABC"_s);
    EXPECT_EQ(ExtractParenCode(u"none"_s), QString());

    EXPECT_EQ(ZeroPad(3, 7), u"007"_s);
    EXPECT_EQ(ZeroPad(2, 12345), u"12345"_s);
    // The sign isn't part of the width: four digits and then a minus in front. A number with more
    // digits than the width is left whole. ZeroPadInt takes the value first and the width second,
    // the reverse of ZeroPad.
    EXPECT_EQ(ZeroPad(4, -5), u"-0005"_s);
    EXPECT_EQ(ZeroPadInt(7, 3), u"007"_s);
}

TEST(TextUtils, CodePageWidths)
{
    // Each Chinese character counts two bytes, so the text has 2 + 2 + 1 + 1 = 6.
    EXPECT_EQ(AnsiByteLength(u"中文ab"_s), 6);
    EXPECT_EQ(CopyByBytes(u"中文ab"_s, 3, 2, false), u"文"_s);
    // With true the positions are characters, not bytes: the third and fourth are "ab", where
    // bytes three and four are the second character. A start of 0 acts like 1.
    EXPECT_EQ(CopyByBytes(u"中文ab"_s, 3, 2, true), u"ab"_s);
    EXPECT_EQ(CopyByBytes(u"中文ab"_s, 0, 1, true), u"中"_s);
    EXPECT_EQ(CopyByBytes(u"中文ab"_s, 9, 1, true), QString());

    struct Case {
        const char *text;
        // The width in bytes, then optionally the code of the fill character, which is a space if
        // left out. An empty list pads nothing.
        QList<int> options;
        const char *left, *right;
    } cases[] = {
        { "中文", { 6 }, "  中文", "中文  " },
        { "中文abc", { 6 }, "中文abc", "中文abc" }, // 7 bytes: never cut
        { "12", { 8, '0' }, "00000012", "12000000" },
        { "中", { 4, '*' }, "**中", "中**" },
        { "ab", {}, "ab", "ab" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PadLeftAnsi(qntest::utf8Text(c.text), c.options), qntest::utf8Text(c.left))
            << "PadLeftAnsi(" << c.text << ")";
        EXPECT_EQ(PadRightAnsi(qntest::utf8Text(c.text), c.options), qntest::utf8Text(c.right))
            << "PadRightAnsi(" << c.text << ")";
    }

    // Field widths count bytes as well: the two characters take 4 of the 10, so six spaces follow.
    // Counting characters would give eight and break the column.
    EXPECT_EQ(FormatAnsi(u"%-10s|%4d"_s, { u"中文"_s, 7 }), u"中文      |   7"_s);
    EXPECT_EQ(FormatAnsi(u"%6s"_s, { u"中文"_s }), u"  中文"_s);
}

TEST(TextUtils, Base62)
{
    // The digits run 0-9, A-Z, a-z, so upper case comes before lower case. 3843 is 61 * 62 + 61,
    // the largest value with two digits. Negative values have no code.
    struct Case {
        qint64 value;
        const char *code;
    } cases[] = {
        { 0, "0" },
        { 9, "9" },
        { 10, "A" },
        { 35, "Z" },
        { 36, "a" },
        { 61, "z" },
        { 62, "10" },
        { 3843, "zz" },
        { 3844, "100" },
        { std::numeric_limits<qint64>::max(), "AzL8n0Y58m7" },
        { -1, "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(IntToBase62(c.value), qntest::utf8Text(c.code)) << "IntToBase62(" << c.value << ")";

    // Covers each code of one or two digits. ASSERT stops at the first mismatch instead of
    // reporting thousands.
    for (int v = 0; v < 62 * 62; ++v)
        ASSERT_EQ(Base62ToInt(IntToBase62(v)), v) << "Base62ToInt(IntToBase62(" << v << "))";

    // Reading looks at no more than two characters: "ZZX" gives 35 * 62 + 35 and the X is ignored.
    // A character outside the digits counts as its character code, so "-1" is 45 * 62 + 1 = 2791
    // and not an error. Longer codes from IntToBase62 therefore don't survive the way back.
    struct ReadCase {
        const char *code;
        int expected;
    } reads[] = {
        { "A0", 620 },
        { "0z", 61 },
        { "ZZX", 35 * 62 + 35 },
        { "-1", '-' * 62 + 1 },
        { "A", 10 },
        { "", 0 },
    };
    for (const ReadCase &c : reads)
        EXPECT_EQ(Base62ToInt(qntest::utf8Text(c.code)), c.expected) << "Base62ToInt(" << c.code << ")";
}

TEST(TextUtils, SecondsAndCapitalNumerals)
{
    // Hours have at least four digits and grow beyond that, since 36000000 seconds are 10000
    // hours. The smallest 64-bit value has no positive counterpart, so a plain negation would
    // overflow; the row makes sure its hours, minutes and seconds still come out right.
    struct Case {
        qint64 seconds;
        const char *expected;
    } cases[] = {
        { 0, "0000:00:00" },
        { 59, "0000:00:59" },
        { 3661, "0001:01:01" },
        { -3661, "-0001:01:01" },
        { 36000000, "10000:00:00" },
        { std::numeric_limits<qint64>::min(), "-2562047788015215:30:08" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecondsToHMS(c.seconds), qntest::utf8Text(c.expected))
            << "SecondsToHMS(" << c.seconds << ")";

    // Leading zeros are dropped, but a zero after the first digit keeps its numeral and its unit,
    // as in the tens of 1205. Amounts up to nine digits are written; ten digits or a negative
    // amount give empty text.
    struct AmountCase {
        qint64 amount;
        const char *expected;
    } amounts[] = {
        { 1205, "壹仟貳佰零拾伍元整" },
        { 100, "壹佰零拾零元整" },
        { 0, "零元整" },
        { 10001, "壹萬零仟零佰零拾壹元整" },
        { 999999999, "玖億玖仟玖佰玖拾玖萬玖仟玖佰玖拾玖元整" },
        { 123456789, "壹億貳仟參佰肆拾伍萬陸仟柒佰捌拾玖元整" },
        { 1000000000, "" },
        { -1, "" },
    };
    for (const AmountCase &c : amounts)
        EXPECT_EQ(AmountToChinese(c.amount), qntest::utf8Text(c.expected))
            << "AmountToChinese(" << c.amount << ")";
}

namespace {

class CursorRecorder : public plat::HeadlessMessageService {
public:
    // Keeps each request in order, so that a missing or doubled call would show and not just the
    // last state.
    void setWaitCursor(bool wait) override { calls.append(wait); }
    QList<bool> calls;
};

} // namespace

TEST(TextUtils, CursorGoesThroughTheMessageService)
{
    auto recorder = std::make_shared<CursorRecorder>();
    auto previous = plat::installMessageService(recorder);
    CursorWait();
    CursorDefault();
    plat::installMessageService(previous);
    EXPECT_EQ(recorder->calls, (QList<bool> { true, false }));
}
