/*
 * Checks the message boxes and the texts and settings chosen from the global state. Boxes go to a
 * headless service that records the requests and can be given answers in advance, so a test calls
 * the function and then reads the record. Tests that depend on language, data path or the Unicode
 * switch set them on the glb of a ScopedGlb, and the error log test also pins the clock.
 */
#include "core/Messages.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qntest::ScopedGlb;

TEST(Messages, KindLettersChooseTheBox)
{
    plat::ScopedHeadlessMessages boxes;
    // Kinds match exactly: lower-case c, the doubled CC and an empty kind fall through to a Custom
    // box with OK alone.
    struct Case {
        QString kind;
        plat::DialogType type;
        QList<int> buttons;
    } cases[] = {
        { u"C"_s, plat::DialogType::Warning, { plat::mrOk, plat::mrCancel } },
        { u"D"_s, plat::DialogType::Warning, { plat::mrYes, plat::mrNo, plat::mrCancel } },
        { u"E"_s, plat::DialogType::Error, { plat::mrOk } },
        { u"I"_s, plat::DialogType::Information, { plat::mrOk } },
        { u"Q"_s, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel } },
        { u"W"_s, plat::DialogType::Warning, { plat::mrOk, plat::mrCancel } },
        { u"c"_s, plat::DialogType::Custom, { plat::mrOk } },
        { u"CC"_s, plat::DialogType::Custom, { plat::mrOk } },
        { QString(), plat::DialogType::Custom, { plat::mrOk } },
    };
    for (const Case &c : cases) {
        // The record grows over the loop, so without this the size check of 1 would fail from the
        // second case on.
        boxes->clear();
        MessageByKind(c.kind, u"x"_s);
        ASSERT_EQ(boxes->recorded().size(), 1);
        EXPECT_EQ(int(boxes->recorded()[0].request.type), int(c.type))
            << "MessageByKind(" << c.kind.toStdString() << ")";
        EXPECT_EQ(boxes->recorded()[0].request.buttons, c.buttons)
            << "MessageByKind(" << c.kind.toStdString() << ")";
    }
    // The preset answer stands in for the user's click and must come back as the return value.
    boxes->presetAnswers({ plat::mrNo });
    EXPECT_EQ(MessageByKind(u"D"_s, u"刪除 %d 筆?"_s, { 3 }), plat::mrNo);
    EXPECT_EQ(boxes->recorded().last().request.text, u"刪除 3 筆?"_s);
}

TEST(Messages, LangText)
{
    ScopedGlb g;
    // English needs both language 2 and a non-empty English text; the other combinations here give
    // the Chinese one.
    struct Case {
        int language;
        QString english, expected;
    } cases[] = {
        { 1, u"Save"_s, u"存檔"_s },
        { 2, u"Save"_s, u"Save"_s },
        { 2, QString(), u"存檔"_s },
        { 3, u"Save"_s, u"存檔"_s },
        { 0, u"Save"_s, u"存檔"_s },
    };
    for (const Case &c : cases) {
        g.glb.LanguageID = c.language;
        EXPECT_EQ(LangText(u"存檔"_s, c.english), c.expected) << "LangText with language " << c.language;
    }
}

TEST(Messages, ErrorBoxWritesErrorTxtBeforeTheBox)
{
    ScopedGlb g;
    plat::ScopedHeadlessMessages boxes;
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)));
    QTemporaryDir dir;
    // The MyData folder does not exist yet, so the file can be opened below only if ShowErrorBox
    // creates the folder itself.
    g.glb.MyDataPath = dir.path() + u"/MyData/";
    ShowErrorBox(u"找不到發票"_s);
    ShowErrorBox(u"second"_s);
    QFile f(g.glb.MyDataPath + u"ERROR.TXT"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds ANSI bytes and has to be decoded before comparing. Two lines in call order
    // show that the second error is appended and does not replace the first.
    EXPECT_EQ(plat::codepage::fromAnsi(f.readAll()),
        u" 在: 2025/01/31 14:05:09==>找不到發票\r\n 在: 2025/01/31 14:05:09==>second\r\n"_s);
    ASSERT_EQ(boxes->recorded().size(), 2);
    EXPECT_EQ(boxes->recorded()[0].request.text, u"找不到發票"_s);
    EXPECT_EQ(boxes->recorded()[0].request.buttons, QList<int> { plat::mrOk });
}

TEST(Messages, StringFieldTypeFollowsTheUnicodeSwitch)
{
    ScopedGlb g;
    EXPECT_EQ(StringFieldType(), plat::db::FieldType::String);
    g.glb.IsUnicode = true;
    EXPECT_EQ(StringFieldType(), plat::db::FieldType::WideString);
}
