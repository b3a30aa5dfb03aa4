/*
 * Exercises the RTF reader and writer, then the editor dialog that stores its text through them.
 * Documents are compared through describe(), which flattens alignment, text and formats into one
 * string per paragraph, so two documents match even when their runs are split differently. The
 * codec tests go from document to RTF and back, or from literal RTF to expected strings, down to
 * damaged input. The editor tests queue their user actions with onEditor() before making the
 * blocking call that shows the dialog. The queued work then runs inside that dialog's event loop
 * and closes it by accept() or reject().
 */
#include "controls/RtfText.h"
#include "controls/DBRichEdit.h"
#include "controls/WidgetServices.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Vertical flags are masked off first. An alignment with no horizontal flag falls through to "L",
// so a paragraph that sets none compares equal to one set to the left.
QString alignmentLetter(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        return u"C"_s;
    if (alignment & Qt::AlignJustify)
        return u"J"_s;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return u"R"_s;
    return u"L"_s;
}

QString formatText(const QTextDocument &document, const QTextCharFormat &format)
{
    const QFont font = format.font().resolve(document.defaultFont());
    // The first entry of the family list is used, and family() only when that list is empty.
    QString text = u'{' + font.families().value(0, font.family()) + u' ' + QString::number(font.pointSizeF());
    if (font.bold())
        text += u" B"_s;
    if (font.italic())
        text += u" I"_s;
    if (font.underline())
        text += u" U"_s;
    // A colour is printed only when a brush is set. Explicit black therefore shows as fg=#000000
    // and differs from the automatic colour, which prints nothing.
    if (format.foreground().style() != Qt::NoBrush)
        text += u" fg="_s + format.foreground().color().name();
    if (format.background().style() != Qt::NoBrush)
        text += u" bg="_s + format.background().color().name();
    return text + u'}';
}

// One line a paragraph: its alignment, then each run of text with its format
// (adjacent runs of one format merged), a line break shown as "\n".
QStringList describe(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A paragraph without text yields just the letter and colon, such as "L:", so empty
        // paragraphs still count in a comparison.
        QString line = alignmentLetter(block.blockFormat().alignment()) + u':';
        QString lastFormat;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = formatText(document, it.fragment().charFormat());
            QString text = it.fragment().text();
            // U+2028 is the line separator Qt keeps inside a paragraph. Spelling it as a backslash
            // and n keeps the description on one line.
            text.replace(QChar(0x2028), u"\\n"_s);
            // The line ends with the last format, so text of the same format goes in just before
            // it: "L:ab{Arial 10}" plus "c" becomes "L:abc{Arial 10}". The first run cannot match,
            // because lastFormat is empty and a format has at least its braces.
            if (format == lastFormat)
                line.insert(line.size() - format.size(), text);
            else
                line += text + format;
            lastFormat = format;
        }
        lines.append(line);
    }
    return lines;
}

// Goes through a fresh document, so nothing from an earlier read can leak into the description.
QStringList readRtf(const QString &rtf)
{
    QTextDocument document;
    RtfText::read(rtf, document);
    return describe(document);
}

// Weight, italic and underline are set even when off, so that text inserted after a bold run does
// not depend on what came before. An invalid colour, the default, leaves the brush unset, and
// formatText() then omits it.
QTextCharFormat charFormat(const QString &family, double size, bool bold = false, bool italic = false,
    bool underline = false, const QColor &color = {}, const QColor &background = {})
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList { family });
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    if (color.isValid())
        format.setForeground(color);
    if (background.isValid())
        format.setBackground(background);
    return format;
}

// Replaces the whole block format of the cursor's paragraph. A new block inherits the format of
// the one before it, so buildSample() calls this again after insertBlock().
void setAlignment(QTextCursor &cursor, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.setBlockFormat(format);
}

// A document using everything the editor offers.
void buildSample(QTextDocument &document)
{
    QTextCursor c(&document);
    setAlignment(c, Qt::AlignHCenter);
    c.insertText(u"一般 text "_s, charFormat(u"Arial"_s, 10));
    c.insertText(u"粗體"_s, charFormat(u"新細明體"_s, 14, true));
    c.insertText(u"斜體紅"_s, charFormat(u"標楷體"_s, 12, false, true, false, Qt::red));
    // Braces and backslash are RTF syntax and the tab is a control character, so this run comes
    // back intact only if the writer escapes them.
    c.insertText(
        u"底線 {brace} \\ back\ttab"_s, charFormat(u"Courier New"_s, 9, false, false, true, {}, Qt::yellow));
    c.insertBlock();
    setAlignment(c, Qt::AlignRight);
    // The line separator splits the line without starting a paragraph. The three characters after
    // it have 0x5C, the backslash, as their second CP950 byte, which breaks a writer that emits
    // trail bytes unescaped.
    c.insertText(u"第二行"_s + QChar(0x2028) + u"許功蓋"_s,
        charFormat(u"新細明體"_s, 10.5, true, true, true, QColor(0, 0, 128)));
    c.insertBlock();
    setAlignment(c, Qt::AlignLeft);
    // Leaves the left-aligned paragraph before it empty, so the sample has four paragraphs, the
    // third without text.
    c.insertBlock();
    setAlignment(c, Qt::AlignJustify);
    // Mixes a letter absent from CP950, the euro sign and an emoji that takes two UTF-16 units, so
    // the Unicode escapes and their fallbacks are both put to work.
    c.insertText(u"é€\U0001F600 mix"_s, charFormat(u"Arial"_s, 11));
}

// As Windows WordPad saves it on a Chinese system: CP950 bytes, a trail byte
// standing as itself ("\'b8m" for 置, "\'b3\\" for 許), \u escapes, a picture
// and an optional destination to skip.
const QString kWordPad
    = uR"({\rtf1\ansi\ansicpg950\deff0\nouicompat\deflang1033\deflangfe1028{\fonttbl{\f0\fnil\fcharset136 \'b7\'73\'b2\'d3\'a9\'fa\'c5\'e9;}{\f1\fnil\fcharset0 Calibri;}{\f2\fnil\fcharset136 \u27161?\u26999?\u39636?;}}
{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;\red255\green255\blue0;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\f0\fs24\lang1028\'a4\'a4\'a4\'e5\f1\lang1033 abc\par
\pard\sa200\sl276\slmult1\qc\b\f2\fs32\lang1028\'b8m\'a4\'a4{\pict{\*\picprop}\wmetafile8\picw100\pich100 0100090000}\b0\f1\fs24\lang1033\par
\pard\qr\cf1\i\f0\lang1028\'ac\'f5\'a6\'e2\cf0\i0\f1\lang1033  \ul under\ulnone  {\highlight3 mark}\line next\par
\pard\qj\f0\'b3\\\'a5\\\'bb\\\f1  ok \uc2\u20013\'a4\'a4\cf2 blue\cf0\par
}
)"_s;

} // namespace

TEST(RtfText, RoundTripKeepsTextAndFormats)
{
    QTextDocument document;
    buildSample(document);
    const QString rtf = RtfText::write(document);
    EXPECT_TRUE(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg950\\deff0"_s)) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith(u'}'));
    // The column may be a CP950 text column: nothing but ASCII.
    EXPECT_EQ(rtf.toLatin1(), rtf.toUtf8());
    // Chinese as \uN followed by its CP950 bytes for the readers without Unicode.
    EXPECT_TRUE(rtf.contains(u"\\u-30159\\'b3\\'5c"_s)) << rtf.toStdString(); // 許
    EXPECT_TRUE(rtf.contains(u"\\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;"_s)) << "font name in CP950";

    QTextDocument back;
    RtfText::read(rtf, back);
    // Descriptions are compared instead of the documents themselves, because the reader may cut
    // the same text into other fragments.
    EXPECT_EQ(describe(back), describe(document)) << rtf.toStdString();
    // And once more: writing what was read changes nothing.
    EXPECT_EQ(RtfText::write(back), rtf);
}

TEST(RtfText, ReadersWithoutUnicodeTakeTheCodePageFallback)
{
    QTextDocument document;
    buildSample(document);
    QString rtf = RtfText::write(document);
    rtf.remove(QRegularExpression(u"\\\\uc?-?[0-9]+ ?"_s));
    QTextDocument back;
    RtfText::read(rtf, back);
    // The é has no CP950 form and becomes one "?", the euro sign survives through its bytes, and
    // the emoji gives two, one for each half of its surrogate pair. The line separator shows as a
    // newline in plain text, so four paragraphs give five lines.
    EXPECT_EQ(
        back.toPlainText(), u"一般 text 粗體斜體紅底線 {brace} \\ back\ttab\n第二行\n許功蓋\n\n?€?? mix"_s)
        << rtf.toStdString();
}

TEST(RtfText, ReadsWordPadDocument)
{
    const QStringList expected = {
        u"L:中文{新細明體 12}abc{Calibri 12}"_s,
        u"C:置中{標楷體 16 B}"_s,
        u"R:紅色{新細明體 12 I fg=#ff0000} {Calibri 12}under{Calibri 12 U} {Calibri 12}mark{Calibri 12 "
        u"bg=#ffff00}"
        u"\\nnext{Calibri 12}"_s,
        u"J:許功蓋{新細明體 12} ok 中{Calibri 12}blue{Calibri 12 fg=#0000ff}"_s,
    };
    EXPECT_EQ(readRtf(kWordPad), expected);
}

// Text counts as RTF only if the mark stands at the very start. A leading space is enough to make
// it plain, and RTF control words within plain text are then kept literally.
TEST(RtfText, PlainTextIsReadAsPlainText)
{
    QTextDocument document;
    RtfText::read(u"第一行\n{\\b 第二行}"_s, document);
    EXPECT_EQ(document.toPlainText(), u"第一行\n{\\b 第二行}"_s);
    EXPECT_FALSE(RtfText::isRtf(u" {\\rtf1}"_s));
    EXPECT_TRUE(RtfText::isRtf(u"{\\rtf1}"_s));
}

TEST(RtfText, BrokenDocumentsNeverCrash)
{
    struct Case {
        QString rtf;
        QString text; // plain text read
    };
    // The text inside a hundred thousand unclosed groups must still come out, so group nesting
    // must not use up the call stack.
    const QString deep = u"{\\rtf1 "_s + QString(100000, u'{') + u"deep"_s;
    const QList<Case> cases = {
        { u"{\\rtf1"_s, u""_s },
        { u"{\\rtf1 abc"_s, u"abc"_s },
        { u"{\\rtf1 ab\\"_s, u"ab"_s },
        { u"{\\rtf1 ab\\'a"_s, u"ab"_s },
        { u"{\\rtf1 \\'zz ok}"_s, u" ok"_s },
        { u"{\\rtf1\\ansicpg950 \\'a4}"_s, u"?"_s },
        { u"{\\rtf1\\ansicpg950 \\'a4\\'a4\\'a4\\b x}"_s, u"中?x"_s },
        { u"{\\rtf1 \\'e9\\'80}"_s, u"é€"_s }, // no code page: Windows-1252
        { u"{\\rtf1 a}}}} b"_s, u"a"_s },
        { u"{\\rtf1 {}}}{ a}"_s, u""_s },
        { deep, u"deep"_s },
        { u"{\\rtf1 \\u x}"_s, u"x"_s },
        { u"{\\rtf1 \\u-1? x}"_s, QString(QChar(0xFFFF)) + u" x"_s },
        { u"{\\rtf1 \\fs99999999999999 x\\fs-5 y\\fs0 z}"_s, u"xyz"_s },
        { u"{\\rtf1{\\colortbl;\\red300\\green-1;}\\cf5\\highlight99\\cb-3 x}"_s, u"x"_s },
        { u"{\\rtf1\\deff7{\\fonttbl{\\f0 Arial"_s, u""_s },
        { u"{\\rtf1{\\fonttbl\\f0\\fcharset136 \\'a4;\\f1}\\f1 x\\f99 y}"_s, u"xy"_s },
        { u"{\\rtf1 \\bin99999 x}"_s, u""_s },
        { u"{\\rtf1 \\bin2 {}x}"_s, u"x"_s },
        { u"{\\rtf1 \\uc99999\\u20013 abc}"_s, u"中"_s },
        { u"{\\rtf1 \\"_s + QString(5000, u'a') + u"1 x}"_s, u"x"_s },
        { u"{\\rtf1 {\\*\\x {\\pict }} y}}"_s, u" y"_s },
    };
    for (const Case &c : cases) {
        QTextDocument document;
        RtfText::read(c.rtf, document);
        // Only the first 80 characters go into the message, since the deeply nested case is over
        // 100000 long.
        EXPECT_EQ(document.toPlainText(), c.text) << "RtfText::read(" << c.rtf.left(80).toStdString() << ")";
        // Whatever state a broken source leaves in the document must also be writable. The output
        // itself is not compared.
        RtfText::write(document);
    }

    // Every cut of a real document and random damage to it are read without harm.
    for (qsizetype length = 0; length <= kWordPad.size(); ++length) {
        QTextDocument document;
        RtfText::read(kWordPad.left(length), document);
    }
    // A fixed seed makes the damage the same on every run, so a failure can be repeated.
    QRandomGenerator random(950);
    // Mostly characters with a meaning in RTF, so a hit tends to open or close groups, alter
    // control words or spoil hex digits instead of just changing text.
    const QString alphabet = u"{}\\'; 0123456789abcdefuc-*"_s;
    for (int round = 0; round < 300; ++round) {
        // Starts again from the intact text, so one round holds at most eight changed characters
        // and damage does not pile up.
        QString damaged = kWordPad;
        for (int hit = 0; hit < 8; ++hit)
            damaged[random.bounded(int(damaged.size()))] = alphabet.at(random.bounded(int(alphabet.size())));
        QTextDocument document;
        RtfText::read(damaged, document);
        RtfText::write(document);
    }
}

namespace {

// A memo field on one row, as the help notes hold it.
class RichTextField : public ::testing::Test {
protected:
    // Leaves a posted row whose memo holds plain text, not RTF. Tests must call edit() on the
    // dataset before they let the editor write to the field.
    void SetUp() override
    {
        notes.addField(u"PROGID"_s, plat::db::FieldType::String, 10);
        notes.addField(u"HELPSYS"_s, plat::db::FieldType::Memo);
        notes.createDataSet();
        notes.append();
        notes.fieldByName(u"PROGID"_s).setAsString(u"ORD01"_s);
        notes.fieldByName(u"HELPSYS"_s).setAsString(u"說明"_s);
        notes.post();
    }
    QString stored() const { return notes.fieldByName(u"HELPSYS"_s).asString(); }

    // Declared ahead of the dataset, so it is built before it and destroyed after it.
    qntest::ScopedGlb glb;
    TDataSet notes;
};

// Runs work on the editor shown next, once it is up.
void onEditor(std::function<void(TfrmDBRichEdit &)> work)
{
    // The zero timer fires only once an event loop runs, which is the dialog's own. Call this
    // before the blocking call that opens the editor. Work that captures locals by reference is
    // fine as long as that call is made in the same scope.
    QTimer::singleShot(0, [work] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TfrmDBRichEdit *>(widget); form && form->isVisible()) {
                // Returns straight after the work, because that work usually closes the form and
                // the loop should not look further.
                work(*form);
                return;
            }
        ADD_FAILURE() << "no editor shown";
    });
}

// Selects the editor's whole text.
void selectAll(TfrmDBRichEdit &form)
{
    // textCursor() returns a copy, so the selection takes effect only when the cursor is set back.
    QTextCursor cursor = form.DBRichEdit1->textCursor();
    cursor.select(QTextCursor::Document);
    form.DBRichEdit1->setTextCursor(cursor);
}

// Finds the entry by its displayed text, such as 紅色, and gives null when the menu has none of that
// name.
QAction *colorAction(TfrmDBRichEdit &form, const QString &name)
{
    for (QAction *action : form.btnColor->menu()->actions())
        if (action->text() == name)
            return action;
    return nullptr;
}

} // namespace

TEST_F(RichTextField, EditorWritesTheFieldAsRtfOnOk)
{
    auto screen = std::make_shared<DialogMessageService>();
    // Replaces the message service for the whole process. The one before it is kept and put back
    // at the end, so later tests do not open dialogs.
    auto previous = plat::installMessageService(screen);
    notes.edit();
    QString caption, shown;
    onEditor([&](TfrmDBRichEdit &form) {
        caption = form.windowTitle();
        shown = form.DBRichEdit1->toPlainText();
        selectAll(form);
        form.actBold->trigger();
        // Moving the cursor drops the selection. Without this the insertion below would replace
        // the bold text instead of following it.
        form.DBRichEdit1->moveCursor(QTextCursor::End);
        form.DBRichEdit1->textCursor().insertText(u"補充"_s);
        form.accept();
    });
    EXPECT_TRUE(EditRichText(&notes, u"HELPSYS"_s, u"訂單"_s));
    EXPECT_EQ(caption, u"文書編輯--訂單"_s);
    EXPECT_EQ(shown, u"說明"_s);
    EXPECT_TRUE(RtfText::isRtf(stored())) << stored().toStdString();
    QTextDocument back;
    RtfText::read(stored(), back);
    EXPECT_EQ(back.toPlainText(), u"說明補充"_s);
    // The first run of the first paragraph carries the bold set on the selection, which shows that
    // formats reach the field along with the text.
    EXPECT_TRUE(back.begin().begin().fragment().charFormat().font().bold());
    notes.post();

    // Cancelled: the field keeps its text.
    const QString before = stored();
    notes.edit();
    // The text is changed before rejecting, so this shows that edits in the dialog reach the field
    // only on OK.
    onEditor([](TfrmDBRichEdit &form) {
        form.DBRichEdit1->textCursor().insertText(u"作廢"_s);
        form.reject();
    });
    EXPECT_FALSE(EditRichText(&notes, u"HELPSYS"_s, u"訂單"_s));
    EXPECT_EQ(stored(), before);
    notes.cancel();
    plat::installMessageService(previous);
}

// With no screen, the answer and the new text come from the preset queues, one of each per call.
// The second call has a text ready but answers Cancel, so the field keeps the first. The recorded
// caption is the bare subject, without the prefix that the window title adds.
TEST_F(RichTextField, HeadlessEditingAsksTheMessageService)
{
    plat::ScopedHeadlessMessages messages;
    messages->presetAnswers({ plat::mrOk, plat::mrCancel });
    messages->presetInputs({ u"{\\rtf1 新}"_s, u"作廢"_s });
    notes.edit();
    EXPECT_TRUE(EditRichText(&notes, u"HELPSYS"_s, u"訂單"_s));
    EXPECT_EQ(stored(), u"{\\rtf1 新}"_s);
    EXPECT_FALSE(EditRichText(&notes, u"HELPSYS"_s, u"訂單"_s));
    EXPECT_EQ(stored(), u"{\\rtf1 新}"_s);
    ASSERT_EQ(messages->recorded().size(), 2);
    EXPECT_EQ(messages->recorded()[0].request.caption, u"訂單"_s);
}

TEST(DialogMessageService, EditsRichTextAsRtf)
{
    qntest::ScopedGlb glb;
    DialogMessageService service;
    // Confirmed unchanged: the stored text keeps its form.
    QString text = u"純文字"_s;
    onEditor([](TfrmDBRichEdit &form) {
        // Passing through the toolbar's combo boxes changes nothing.
        QApplication::setActiveWindow(&form);
        form.cbFontName->setFocus();
        form.cbFontSize->setFocus();
        form.DBRichEdit1->setFocus();
        EXPECT_TRUE(form.DBRichEdit1->hasFocus());
        form.accept();
    });
    EXPECT_TRUE(service.editRichText(u"主題"_s, text));
    // Confirming without a change must not turn plain text into RTF. The argument is both input
    // and output, so it is compared with its starting value.
    EXPECT_EQ(text, u"純文字"_s);

    onEditor([](TfrmDBRichEdit &form) {
        EXPECT_EQ(form.windowTitle(), u"文書編輯--主題"_s);
        // The cursor of a freshly opened editor stands at the start, so the new character lands in
        // front of the old text.
        form.DBRichEdit1->textCursor().insertText(u"新"_s);
        form.accept();
    });
    EXPECT_TRUE(service.editRichText(u"主題"_s, text));
    EXPECT_TRUE(RtfText::isRtf(text)) << text.toStdString();
    QTextDocument back;
    RtfText::read(text, back);
    EXPECT_EQ(back.toPlainText(), u"新純文字"_s);
}

TEST(TfrmDBRichEdit, ToolBarFormatsTheSelection)
{
    qntest::ScopedGlb glb;
    TfrmDBRichEdit form;
    form.setRtf(
        u"{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}}"
        u"\\f0\\fs24 \\'a4\\'e5\\'ae\\'d1\\'bd\\'73\\'bf\\'e8\\par \\'a4\\'a4\\'a4\\'e5}"_s);
    form.show();
    selectAll(form);
    // Setting the edit text does not emit textActivated, so the signal is sent by hand to act as
    // the user's choice.
    form.cbFontSize->setEditText(u"16"_s);
    Q_EMIT form.cbFontSize->textActivated(u"16"_s);
    form.actItalic->trigger();
    form.actUnderline->trigger();
    colorAction(form, u"紅色"_s)->trigger();
    form.actCenter->trigger();
    // Bold on the first word only.
    QTextCursor cursor(form.DBRichEdit1->document());
    // Moving to 2 while the anchor stays at 0 selects the first two characters, 文書.
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    form.DBRichEdit1->setTextCursor(cursor);
    form.actBold->trigger();
    EXPECT_TRUE(form.actBold->isChecked());

    // With the cursor in the second paragraph, the toolbar must show the format found there:
    // centred, 16 points and the original font.
    form.DBRichEdit1->moveCursor(QTextCursor::End);
    EXPECT_TRUE(form.actCenter->isChecked());
    EXPECT_EQ(form.cbFontSize->currentText(), u"16"_s);
    EXPECT_EQ(form.cbFontName->currentText(), u"新細明體"_s);
    form.setWindowTitle(u"文書編輯--訂單"_s);
    form.grab().save(u"/tmp/rtf_editor.png"_s);

    // Bold covers two characters only, so the first paragraph splits into two runs that differ
    // just in the B. The second paragraph shares everything else, because the earlier steps
    // applied to the whole text.
    const QStringList expected = {
        u"C:文書{新細明體 16 B I U fg=#ff0000}編輯{新細明體 16 I U fg=#ff0000}"_s,
        u"C:中文{新細明體 16 I U fg=#ff0000}"_s,
    };
    EXPECT_EQ(readRtf(form.rtf()), expected) << form.rtf().toStdString();

    // The automatic colour takes the colour away again.
    selectAll(form);
    colorAction(form, u"自動"_s)->trigger();
    // Looks for any foreground at all, so setting the text to black instead of clearing its colour
    // would fail here.
    EXPECT_FALSE(readRtf(form.rtf()).join(u'|').contains(u"fg="_s)) << form.rtf().toStdString();
}
