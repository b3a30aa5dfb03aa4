/*
 * Builds a modal rich-text dialog and runs it on one dataset field. A tool bar action goes through
 * mergeFormat or straight to the editor, and the editor's cursor and format signals come back
 * through showFormat and showAlignment, so the buttons follow the text under the cursor.
 * setDataField loads the field through setRtf, which also clears the document's modified mark, and
 * accept writes back only when that mark has been set since. EditRichText is the entry point, and
 * it skips the dialog when the message service is not interactive.
 */
#include "controls/DBRichEdit.h"

#include "controls/RtfText.h"
#include "controls/ZtControls.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A square of the colour for the colour menu; invalid: the automatic colour.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush));
    // With the one-pixel pen this outline covers pixels 1 to 14 both ways, so the diagonal drawn
    // for an invalid colour, from (1,14) to (14,1), runs exactly from corner to corner.
    painter.drawRect(1, 1, 13, 13);
    if (!color.isValid())
        painter.drawLine(1, 14, 14, 1);
    return QIcon(pixmap);
}

// A letter drawn as the tool button's face (B, I, U) in its own style.
QIcon letterIcon(const QString &letter, const QFont &style)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = style;
    // Sized in pixels, not points, so that the letter fits the 20-pixel pixmap whatever the
    // screen's resolution.
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

// Lines of an alignment button: left, centre, right or justified.
QIcon alignIcon(Qt::Alignment alignment)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 2));
    const int widths[] = { 16, 10, 16, 10 };
    for (int i = 0; i < 4; ++i) {
        // Justified text has four lines of 16 pixels; the other alignments alternate 16 and 10. A
        // 10-pixel line starts at 2 when left, at 2 + (16 - 10) / 2 = 5 when centred and at 18 -
        // 10 = 8 when right. The lines lie at heights 4, 8, 12 and 16.
        const int width = alignment & Qt::AlignJustify ? 16 : widths[i];
        int left = 2;
        if (alignment & Qt::AlignHCenter)
            left = 2 + (16 - width) / 2;
        else if (alignment & Qt::AlignRight)
            left = 18 - width;
        painter.drawLine(left, 4 + i * 4, left + width, 4 + i * 4);
    }
    return QIcon(pixmap);
}

// A menu entry with both its captions. An invalid colour stands for the automatic one: swatch
// crosses it out, and the menu handler removes the colour instead of setting one.
struct NamedColor {
    const char16_t *chinese;
    const char16_t *english;
    QColor color;
};

// The colours of the colour button, as the Windows colour box offers them.
const QList<NamedColor> &textColors()
{
    static const QList<NamedColor> colors = {
        { u"自動", u"Automatic", QColor() },
        { u"黑色", u"Black", QColor(0, 0, 0) },
        { u"褐紅色", u"Maroon", QColor(128, 0, 0) },
        { u"綠色", u"Green", QColor(0, 128, 0) },
        { u"橄欖色", u"Olive", QColor(128, 128, 0) },
        { u"深藍色", u"Navy", QColor(0, 0, 128) },
        { u"紫色", u"Purple", QColor(128, 0, 128) },
        { u"藍綠色", u"Teal", QColor(0, 128, 128) },
        { u"灰色", u"Gray", QColor(128, 128, 128) },
        { u"銀色", u"Silver", QColor(192, 192, 192) },
        { u"紅色", u"Red", QColor(255, 0, 0) },
        { u"亮綠色", u"Lime", QColor(0, 255, 0) },
        { u"黃色", u"Yellow", QColor(255, 255, 0) },
        { u"藍色", u"Blue", QColor(0, 0, 255) },
        { u"洋紅色", u"Fuchsia", QColor(255, 0, 255) },
        { u"水藍色", u"Aqua", QColor(0, 255, 255) },
        { u"白色", u"White", QColor(255, 255, 255) },
    };
    return colors;
}

} // namespace

// The order matters: buildToolBar has to run before the layout takes ToolBar1 and before the
// editor's signals are connected, because showFormat and showAlignment write to the tool bar's
// controls without checking for null.
TfrmDBRichEdit::TfrmDBRichEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDBRichEdit"_s);
    setWindowTitle(u"文書編輯"_s);
    DBRichEdit1 = new QTextEdit(this);
    DBRichEdit1->setObjectName(u"DBRichEdit1"_s);
    DBRichEdit1->setAcceptRichText(true);
    // Tab types a tab into the text instead of moving on to the buttons.
    DBRichEdit1->setTabChangesFocus(false);
    buildToolBar();

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(LangText(u"確定"_s, u"OK"_s), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(u"取消"_s, u"Cancel"_s), QDialogButtonBox::RejectRole);
    // accept is virtual, so this connection reaches the override below, which stores the text
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBRichEdit1, 1);
    layout->addWidget(buttons);
    resize(640, 480);

    connect(DBRichEdit1, &QTextEdit::currentCharFormatChanged, this, &TfrmDBRichEdit::showFormat);
    connect(DBRichEdit1, &QTextEdit::cursorPositionChanged, this, &TfrmDBRichEdit::showAlignment);
    // The editor signals only changes, so the controls are filled once by hand for the starting
    // state.
    showFormat(DBRichEdit1->currentCharFormat());
    showAlignment();
    DBRichEdit1->setFocus();
}

// This body runs before the base class deletes the child widgets, so the combo boxes still exist
// here and can be cut off from the handlers that use the editor.
TfrmDBRichEdit::~TfrmDBRichEdit()
{
    // The combo boxes report their text when they lose focus while the editor goes away.
    cbFontName->disconnect(this);
    cbFontSize->disconnect(this);
}

// The font at the cursor, with whatever the character format leaves open taken from the document's
// default font. The result has a families list even when only a single family was known, because
// the font handler compares with the first entry of that list.
QFont TfrmDBRichEdit::currentFont() const
{
    const QFont font
        = DBRichEdit1->currentCharFormat().font().resolve(DBRichEdit1->document()->defaultFont());
    QFont result = font;
    if (font.families().isEmpty())
        result.setFamilies(QStringList { font.family() });
    return result;
}

void TfrmDBRichEdit::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));

    cbFontName = new QFontComboBox(ToolBar1);
    cbFontName->setToolTip(LangText(u"字型"_s, u"Font"_s));
    ToolBar1->addWidget(cbFontName);
    // An editable combo box also reports its text when it loses focus: only a
    // change of font is applied.
    connect(cbFontName, &QFontComboBox::textActivated, this, [this](const QString &family) {
        // Without this test, leaving the box unchanged would write the family into the word under
        // the cursor as an explicit format and mark the document as modified.
        if (family == currentFont().families().value(0))
            return;
        QTextCharFormat format;
        format.setFontFamilies(QStringList { family });
        mergeFormat(format);
    });

    cbFontSize = new QComboBox(ToolBar1);
    cbFontSize->setEditable(true);
    cbFontSize->setToolTip(LangText(u"字型大小"_s, u"Font size"_s));
    for (int size : QFontDatabase::standardSizes())
        cbFontSize->addItem(QString::number(size));
    cbFontSize->setMinimumContentsLength(3);
    ToolBar1->addWidget(cbFontSize);
    connect(cbFontSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        // Text that is no number, zero, a negative size or one above 1638 is ignored, as is the
        // size already in force. "10.5" is accepted, since sizes are compared as fractions.
        if (ok && size > 0 && size <= 1638 && size != currentFont().pointSizeF()) {
            QTextCharFormat format;
            format.setFontPointSize(size);
            mergeFormat(format);
        }
    });
    ToolBar1->addSeparator();

    QFont boldFace, italicFace, underlineFace;
    boldFace.setBold(true);
    italicFace.setItalic(true);
    underlineFace.setUnderline(true);
    actBold = ToolBar1->addAction(letterIcon(u"B"_s, boldFace), LangText(u"粗體"_s, u"Bold"_s));
    actBold->setShortcut(QKeySequence::Bold);
    actItalic = ToolBar1->addAction(letterIcon(u"I"_s, italicFace), LangText(u"斜體"_s, u"Italic"_s));
    actItalic->setShortcut(QKeySequence::Italic);
    actUnderline
        = ToolBar1->addAction(letterIcon(u"U"_s, underlineFace), LangText(u"底線"_s, u"Underline"_s));
    actUnderline->setShortcut(QKeySequence::Underline);
    for (QAction *action : { actBold, actItalic, actUnderline })
        action->setCheckable(true);
    // triggered comes from the user's click or shortcut and carries the new checked state.
    // setChecked, which showFormat calls, does not emit it, so showing a format never applies one.
    connect(actBold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(actItalic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    connect(actUnderline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });

    btnColor = new QToolButton(ToolBar1);
    btnColor->setToolTip(LangText(u"文字色彩"_s, u"Text colour"_s));
    btnColor->setPopupMode(QToolButton::InstantPopup);
    btnColor->setIcon(swatch(Qt::black));
    auto *colorMenu = new QMenu(btnColor);
    for (const NamedColor &entry : textColors()) {
        QAction *action = colorMenu->addAction(swatch(entry.color),
            LangText(QString::fromUtf16(entry.chinese), QString::fromUtf16(entry.english)));
        // Copied so that the handler holds its own colour and not a reference to the loop's entry.
        const QColor color = entry.color;
        connect(action, &QAction::triggered, this, [this, color] {
            QTextCursor cursor = DBRichEdit1->textCursor();
            if (color.isValid()) {
                QTextCharFormat format;
                format.setForeground(color);
                mergeFormat(format);
                return;
            }
            // Automatic: the colour property goes away.
            if (!cursor.hasSelection())
                cursor.select(QTextCursor::WordUnderCursor);
            // Merging can set a property but cannot take one out, so the current format is
            // fetched, its foreground cleared and the whole format set again.
            QTextCharFormat current = DBRichEdit1->currentCharFormat();
            current.clearForeground();
            DBRichEdit1->setCurrentCharFormat(current);
            if (cursor.hasSelection()) {
                cursor.beginEditBlock();
                const int start = cursor.selectionStart(), end = cursor.selectionEnd();
                // Goes one character at a time, as charFormat describes the character before the
                // cursor's position. For a selection from 3 to 6 the cursor spans 3-4, 4-5 and
                // 5-6. The surrounding edit block makes the whole run a single undo step.
                for (int at = start; at < end; ++at) {
                    QTextCursor one(DBRichEdit1->document());
                    one.setPosition(at);
                    one.setPosition(at + 1, QTextCursor::KeepAnchor);
                    QTextCharFormat format = one.charFormat();
                    format.clearForeground();
                    one.setCharFormat(format);
                }
                cursor.endEditBlock();
            }
        });
    }
    btnColor->setMenu(colorMenu);
    ToolBar1->addWidget(btnColor);
    ToolBar1->addSeparator();

    // The group is exclusive by default: checking one alignment unchecks the others, which
    // showAlignment relies on.
    auto *alignments = new QActionGroup(this);
    const auto addAlign = [&](Qt::Alignment alignment, const QString &chinese, const QString &englishText) {
        QAction *action = ToolBar1->addAction(alignIcon(alignment), LangText(chinese, englishText));
        action->setCheckable(true);
        alignments->addAction(action);
        // The alignment is captured by value because this handler outlives the call, while
        // addAlign itself may capture by reference as it is used only inside this function.
        connect(
            action, &QAction::triggered, this, [this, alignment] { DBRichEdit1->setAlignment(alignment); });
        return action;
    };
    // AlignAbsolute keeps left and right from being swapped in right-to-left paragraphs.
    actLeft = addAlign(Qt::AlignLeft | Qt::AlignAbsolute, u"靠左對齊"_s, u"Align left"_s);
    actCenter = addAlign(Qt::AlignHCenter, u"置中"_s, u"Center"_s);
    actRight = addAlign(Qt::AlignRight | Qt::AlignAbsolute, u"靠右對齊"_s, u"Align right"_s);
    actJustify = addAlign(Qt::AlignJustify, u"左右對齊"_s, u"Justify"_s);
}

// Applies a format to the selection, or to the word under the cursor, and to what is typed next.
void TfrmDBRichEdit::mergeFormat(const QTextCharFormat &format)
{
    // textCursor returns a copy, so selecting the word here leaves the visible cursor and
    // selection alone. If there is no word at the cursor, only the format for further typing
    // changes.
    QTextCursor cursor = DBRichEdit1->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    DBRichEdit1->mergeCurrentCharFormat(format);
    // Choosing from a combo box takes the focus away; this returns it so that typing goes on in
    // the text.
    DBRichEdit1->setFocus();
}

// Only displays: none of the setters used here emits the signals that buildToolBar connected, so
// no format flows back into the text.
void TfrmDBRichEdit::showFormat(const QTextCharFormat &format)
{
    const QFont font = format.font().resolve(DBRichEdit1->document()->defaultFont());
    // A font this machine lacks still shows its own name.
    cbFontName->setCurrentFont(font);
    cbFontName->setEditText(font.families().value(0, font.family()));
    const double points = font.pointSizeF();
    // A font sized in pixels reports a point size of -1, and the box is then left empty.
    cbFontSize->setEditText(points > 0 ? QString::number(points) : QString());
    actBold->setChecked(font.bold());
    actItalic->setChecked(font.italic());
    actUnderline->setChecked(font.underline());
    const QBrush color = format.foreground();
    // Text without a colour of its own gets the black swatch, not the crossed-out one.
    btnColor->setIcon(swatch(color.style() == Qt::NoBrush ? QColor(Qt::black) : color.color()));
}

// Checks a single button. An alignment that is neither centred, justified nor right, including
// none at all, counts as left.
void TfrmDBRichEdit::showAlignment()
{
    const Qt::Alignment alignment = DBRichEdit1->alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        actCenter->setChecked(true);
    else if (alignment & Qt::AlignJustify)
        actJustify->setChecked(true);
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        actRight->setChecked(true);
    else
        actLeft->setChecked(true);
}

// Loading counts as no change: the modified mark is cleared after the read, so accept writes only
// what was edited later. The controls are refreshed directly because the cursor or format may not
// have changed enough to signal.
void TfrmDBRichEdit::setRtf(const QString &text)
{
    RtfText::read(text, *DBRichEdit1->document());
    DBRichEdit1->moveCursor(QTextCursor::Start);
    DBRichEdit1->document()->setModified(false);
    showFormat(DBRichEdit1->currentCharFormat());
    showAlignment();
}

QString TfrmDBRichEdit::rtf() const
{
    return RtfText::write(*DBRichEdit1->document());
}

// The dataset is borrowed and must stay alive until the dialog is done. A null dataset empties the
// editor and leaves it unbound, so accept only closes it.
void TfrmDBRichEdit::setDataField(TDataSet *dataSet, const QString &fieldName)
{
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    setRtf(dataSet ? dataSet->fieldByName(fieldName).asString() : QString());
}

// A bound editor writes its text into the field when it was changed; a row
// still browsed is put into edit state first, as a data-aware control does.
void TfrmDBRichEdit::accept()
{
    // An untouched text is not written, so confirming without a change neither rewrites a plain
    // text as RTF nor puts the row into edit state.
    if (m_dataSet && DBRichEdit1->document()->isModified()) {
        TField &field = m_dataSet->fieldByName(m_fieldName);
        if (m_dataSet->state() == plat::db::DataSetState::Browse)
            m_dataSet->edit();
        field.setAsString(rtf());
    }
    QDialog::accept();
}

// False for a null dataset or a cancelled edit, true when confirmed even if nothing was changed.
// Without a user, the old and new texts are compared in place of the document's modified mark.
bool EditRichText(TDataSet *dataSource, const QString &fieldName, const QString &subject)
{
    if (!dataSource)
        return false;
    if (!plat::messages().interactive()) {
        TField &field = dataSource->fieldByName(fieldName);
        const QString before = field.asString();
        QString text = before;
        if (!plat::messages().editRichText(subject, text))
            return false;
        if (text != before) {
            if (dataSource->state() == plat::db::DataSetState::Browse)
                dataSource->edit();
            field.setAsString(text);
        }
        return true;
    }
    TfrmDBRichEdit form(QApplication::activeWindow());
    form.setDataField(dataSource, fieldName);
    form.setWindowTitle(form.windowTitle() + u"--"_s + subject);
    // By the time exec returns Accepted, accept has already written the field; nothing is left to
    // copy here.
    return form.exec() == QDialog::Accepted;
}
