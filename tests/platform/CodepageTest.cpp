/*
 * Checks the conversion between Unicode text and a double-byte code page, where widths, padding
 * and cuts count bytes, not characters. A character the page lacks turns into one question mark,
 * and the byte length counts it so.
 */
#include "platform/Codepage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat::codepage;

TEST(Codepage, ByteLengthCountsDoubleByteCharactersTwice)
{
    EXPECT_EQ(byteLength(QString()), 0);
    EXPECT_EQ(byteLength(u"ABC"_s), 3);
    EXPECT_EQ(byteLength(u"中文"_s), 4);
    EXPECT_EQ(byteLength(u"發票A1"_s), 6);
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(toAnsi(u"a😀b"_s), QByteArray("a?b"));
    EXPECT_EQ(toAnsi(u"中"_s), QByteArray("\xa4\xa4"));
    EXPECT_EQ(fromAnsi(QByteArray("\xa4\xa4\xa4\xe5")), u"中文"_s);
    // Two UTF-16 units, yet one byte, because the pair becomes a single question mark.
    EXPECT_EQ(byteLength(u"😀"_s), 1);
}

TEST(Codepage, TextThroughTheCodePageWithItsByteLength)
{
    for (const QString &text : { QString(), u"ABC 123"_s, u"發票 A1"_s, u"😀甲"_s, u"é"_s }) {
        // No length is negative, so a call that leaves bytes unset fails.
        int bytes = -1;
        EXPECT_EQ(throughCodePage(text, bytes), throughCodePage(text)) << text.toStdString();
        EXPECT_EQ(bytes, byteLength(text)) << text.toStdString();
    }
}

TEST(Codepage, PaddingCountsBytesAndNeverCuts)
{
    EXPECT_EQ(padLeft(u"中文"_s, 6), u"  中文"_s);
    EXPECT_EQ(padRight(u"中文"_s, 6, u'*'), u"中文**"_s);
    EXPECT_EQ(padLeft(u"中文ABC"_s, 6), u"中文ABC"_s);
    EXPECT_EQ(padRight(u"AB"_s, 0), u"AB"_s);
}

TEST(Codepage, CopyBytesCutsTheCodePageForm)
{
    // Positions count from 1: bytes 3 and 4 are 文, byte 5 is A.
    EXPECT_EQ(copyBytes(u"中文ABC"_s, 3, 3), u"文A"_s);
    EXPECT_EQ(copyBytes(u"中文ABC"_s, 5, 10), u"ABC"_s);
    EXPECT_EQ(copyBytes(u"ABC"_s, 9, 2), QString());
    // A cut inside a double-byte character leaves a replacement, never a crash.
    EXPECT_EQ(copyBytes(u"中文"_s, 1, 3), u"中?"_s);
}
