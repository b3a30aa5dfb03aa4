#include "controls/EditControls.h"

#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

using namespace Qt::StringLiterals;

// ----- TztDBEdit

TztDBEdit::TztDBEdit(QWidget *parent)
    : TztEditBase(parent), m_caption(this), m_link([this] { refreshFromField(); })
{
    // Typing into a bound edit puts the dataset into edit state, as a data-aware control does.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_refreshing || !m_link.bound())
            return;
        m_modified = true;
        ZtGuarded([this] { m_link.edit(); });
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
}

TztDBEdit::~TztDBEdit()
{
    // A focused edit finishes its editing while QWidget's destructor runs.
    disconnect(this, &QLineEdit::editingFinished, this, nullptr);
}

namespace {

// Whether a line edit's input mask takes the character: at an editable position,
// or as one of its literals (the separator of a date, which the edit steps over).
bool maskTakes(const QString &xMask, QChar xChar)
{
    const QString positions = xMask.section(u';', 0, 0);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const QChar m = positions[i];
        if (m == u'\\') {
            if (i + 1 < positions.size() && positions[i + 1] == xChar)
                return true;
            ++i;
            continue;
        }
        if (!u"AaNnXx90DdHhBb#<>!{}[]"_s.contains(m) && m == xChar)
            return true;
        const bool takes = (u"Aa"_s.contains(m) && xChar.isLetter())
            || (u"Nn"_s.contains(m) && xChar.isLetterOrNumber()) || u"Xx"_s.contains(m)
            || (u"90Dd"_s.contains(m) && xChar.isDigit())
            || (m == u'#' && (xChar.isDigit() || xChar == u'+' || xChar == u'-'))
            || (u"Hh"_s.contains(m) && QStringLiteral("0123456789abcdefABCDEF").contains(xChar))
            || (u"Bb"_s.contains(m) && (xChar == u'0' || xChar == u'1'));
        if (takes)
            return true;
    }
    return false;
}

} // namespace

void TztDBEdit::keyPressEvent(QKeyEvent *event)
{
    // A character the mask takes nowhere (a letter in a date) leaves the typed value unreadable,
    // even where it only erased the selection.
    const QString typed = event->text();
    if (!inputMask().isEmpty() && typed.size() == 1 && typed[0].isPrint() && typed[0] != u' '
        && !maskTakes(inputMask(), typed[0]))
        m_unreadable = true;
    // Esc gives the stored value back and goes on to the form or dialog, which cancels or closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_modified && m_link.bound())
            refreshFromField();
        event->ignore();
        return;
    }
    // A refused value keeps the focus instead of moving on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !UpdateRecord()) {
        event->accept();
        return;
    }
    TztEditBase::keyPressEvent(event);
}

bool TztDBEdit::UpdateRecord()
{
    // A message box of the write takes the focus, which finishes the editing again:
    // the value is written and checked once.
    if (!m_modified || !m_link.field() || m_writing)
        return true;
    const QScopedValueRollback<bool> writing(m_writing, true);
    if (m_unreadable) {
        refuseUnreadable(plat::ConvertError(u"'"_s + QLineEdit::text() + u"' does not read"_s));
        return false;
    }
    try {
        m_link.writeText(QLineEdit::text());
    } catch (const plat::Abort &) {
        focusForRetyping();
        return false;
    } catch (const plat::ConvertError &e) {
        refuseUnreadable(e);
        return false;
    } catch (const std::exception &e) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.text = ZtTypedValueError(e, *m_link.field());
        plat::messages().show(request);
        focusForRetyping();
        return false;
    }
    m_modified = false;
    refreshFromField();
    return true;
}

// A typed value that does not read: the message, and the stored value shown again.
void TztDBEdit::refuseUnreadable(const std::exception &xError)
{
    plat::MessageRequest request;
    request.type = plat::DialogType::Error;
    request.text = ZtTypedValueError(xError, *m_link.field());
    plat::messages().show(request);
    refreshFromField();
    focusForRetyping();
}

// After a refused value the field takes the typing again, its text selected: typed
// over whole, as after the blank-field box (a caret left past a mask's last blank
// would take nothing).
void TztDBEdit::focusForRetyping()
{
    setFocus();
    selectAll();
}

void TztDBEdit::refreshFromField()
{
    m_unreadable = false;
    if (!m_link.bound()) {
        setLocked(false);
        setEntryClosed(false);
        return;
    }
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    plat::db::Field *field = m_link.field();
    setLocked(m_link.readOnly());
    setEntryClosed(m_link.entryClosed());
    m_modified = false;
    // A text column takes no more than fits: a longer value would be cut short when stored
    // (and "230230" stored as another slip type's code).
    using plat::db::FieldType;
    const bool plainText = field && !field->convertsText() && field->size() > 0
        && (field->dataType() == FieldType::String || field->dataType() == FieldType::WideString
            || field->dataType() == FieldType::FixedChar);
    const QString text = field ? field->text() : QString();
    // (A stored value longer than its column, which only the embedded database lets in, is shown whole.)
    setMaxLength(plainText ? std::max(int(field->size()), int(text.size())) : 32767);
    // A field's edit mask takes only what it can hold (a date no letter).
    const QString mask = field ? ZtInputMask(field->editMask) : QString();
    if (inputMask() != mask)
        setInputMask(mask);
    setText(text);
}

void TztDBEdit::putText(const QString &text)
{
    setText(text);
    if (!m_link.bound())
        return;
    m_modified = true;
    UpdateRecord();
}

bool TztDBEdit::setOptionValue(const QString &xValue)
{
    setText(ZtShownValue(AValueType, xValue));
    return true;
}

QString TztDBEdit::AddWhere(QString &xWhere, const QString &xField, const QString &xCompare)
{
    ConditionRefusal refusal;
    if (!EditWhere(xWhere, xField, xCompare, AValueType, QLineEdit::text(), ARequired(), GetCaption(), FValue,
            refusal))
        ZtRefuse(this, refusal.message);
    return xWhere;
}

// ----- TZTBtnEdit

TZTBtnEdit::TZTBtnEdit(QWidget *parent) : TztDBEdit(parent)
{
    setLookupButton(true);
    connect(this, &TztEditBase::lookupRequested, this, [this] { ZtGuarded([this] { DoOpenWin(); }); });
}

void TZTBtnEdit::DoOpenWin()
{
    if (OnAOpenWinClick) {
        OnAOpenWinClick(this, this);
        return;
    }
    QString value = QLineEdit::text();
    if (ZtStandardLookup(AValueType, AMainTable, AItem, AOpenWinParams, AReturnIndex, value))
        putText(value);
}

QString TZTBtnEdit::AddRange(QString &xText) const
{
    const QString shown = plat::trim(QLineEdit::text());
    if (!shown.isEmpty())
        xText += u' ' + GetCaption() + u": "_s + shown;
    return xText;
}

void TZTBtnEdit::PickFolder()
{
    QString folder;
    if (plat::messages().interactive())
        folder = QFileDialog::getExistingDirectory(this, GetCaption(), QString());
    else if (!plat::messages().input(GetCaption(), u"資料夾"_s, folder))
        return;
    if (folder.isEmpty())
        return;
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        folder.chop(1);
    setText(folder);
}

void ConnectExit(QLineEdit *xEdit, QObject *xContext, std::function<void()> xHandler)
{
    QObject::connect(xEdit, &QLineEdit::editingFinished, xContext, [handler = std::move(xHandler)] {
        if (!QApplication::activeModalWidget())
            handler();
    });
}

#include "moc_EditControls.cpp"
