/*
 * Holds what the condition and data-aware controls share: checking and refusing typed values,
 * colours and tab stops, captions, the link to a dataset field, the lookup pickers and the base
 * line edit. A link observes its dataset and calls the control's refresh function on changes,
 * except while the link itself is writing or starting an edit, so that typed text is not
 * overwritten. Writing goes through fieldToWrite, which puts the dataset into edit first. In the
 * edit, each change of a state flag ends in updateLook, which derives read-only, colours and tab
 * stop from all flags together.
 */
#include "controls/ZtControls.h"

#include "controls/OpenWin.h"
#include "controls/SelectDialogs.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Three dots on the lookup button.
QIcon lookupIcon()
{
    // The dots take the button text colour at the moment of drawing, so an existing icon does not
    // follow a later palette change.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
    painter.setPen(Qt::NoPen);
    for (int x : { 3, 8, 13 })
        painter.drawEllipse(QPointF(x, 11), 1.5, 1.5);
    return QIcon(picture);
}

} // namespace

// ----- values and SQL text

QColor RequiredColor()
{
    return QColor(255, 255, 192);
}

void ZtRefuse(QWidget *focus, const QString &message)
{
    // The focus has to move before RefuseCondition, which does not return. A disabled widget
    // cannot take the focus and is left alone.
    if (focus && focus->isEnabled())
        focus->setFocus();
    RefuseCondition(message);
}

QString ZtStoredOrRefuse(TValueType type, const QString &text, const QString &caption, QWidget *focus)
{
    QString stored;
    // ZtRefuse leaves by an exception, so the return below is reached only with a value that was
    // accepted.
    if (!ZtStoredValue(type, text, stored))
        ZtRefuse(focus, ZtInvalidText(type, caption, text));
    return stored;
}

QString ZtTypedValueError(const std::exception &error, const plat::db::Field &field)
{
    // Only a failed conversion gets the friendlier wording. Other errors, such as those a field's
    // validator raises, keep the text they came with.
    if (!dynamic_cast<const plat::ConvertError *>(&error))
        return plat::errorText(error);
    if (IsDateEntryField(field))
        return LangText(u"日期格式輸入錯誤"_s, u"Date Format Input Error."_s);
    return LangText(u"%1 輸入的值不正確!"_s, u"%1: the value is not valid!"_s).arg(field.label());
}

// Puts a stop to exceptions at the edge of an event handler. The abort is caught ahead of the
// general case, so a refusal that has already shown its message does not bring up a second box.
void ZtGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.text = plat::errorText(e);
        plat::messages().show(request);
    }
}

QString ZtInputMask(const QString &xEditMask)
{
    // The parts are mask, literal flag and blank. The literal flag is not used here.
    const QStringList parts = xEditMask.split(u';');
    if (parts.value(0).isEmpty())
        return QString();
    QString mask;
    const QString source = parts[0];
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // The digits 9 and 0 trade places because Qt gives them the opposite meaning: its 0 is an
        // optional digit and its 9 a required one. "999/99/99;1; " becomes "000/00/00; " with a
        // space as blank.
        if (c == u'9')
            mask += u'0';
        else if (c == u'0')
            mask += u'9';
        else if (c == u'#')
            mask += u'#';
        else if (c == u'\\' && i + 1 < source.size())
            mask.append(u'\\').append(source[++i]);
        else if (u"AaNnXxDdHhBb><!{}[]\\"_s.contains(c))
            mask.append(u'\\').append(c);
        else
            mask += c;
    }
    // Without a third part the blank is an underscore; of a longer one, only the first character
    // counts.
    const QString blank = parts.value(2);
    return mask + u';' + (blank.isEmpty() ? u"_"_s : blank.left(1));
}

// ----- colours and display-only

void ZtApplyColors(QWidget *widget, bool required, bool displayOnly)
{
    // The standard colours come from the application and not from the widget, whose own palette
    // may still carry the colour of an earlier call. Display-only wins over required.
    const QPalette standard = QApplication::palette(widget);
    const QColor color = displayOnly ? standard.color(QPalette::Button)
        : required                   ? RequiredColor()
                                     : standard.color(QPalette::Base);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    // A combo box may paint its face in the button colour, so that role is set as well.
    if (qobject_cast<QComboBox *>(widget))
        palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
}

void ZtApplyTabStop(QWidget *widget, bool displayOnly)
{
    widget->setFocusPolicy(displayOnly ? Qt::ClickFocus : Qt::StrongFocus);
}

// ----- the caption label

TztCaptionLink::~TztCaptionLink()
{
    // A label that a layout has placed has a parent, which deletes it. Only a label made here and
    // never placed is deleted by the link.
    if (m_own && m_label && !m_label->parent())
        delete m_label;
}

void TztCaptionLink::setLabel(QLabel *label)
{
    if (m_own && m_label && m_label != label && !m_label->parent())
        delete m_label;
    // A label handed in belongs to its giver. setText therefore sets m_own after calling this
    // method, not before.
    m_own = false;
    m_label = label;
    if (m_label)
        m_label->setBuddy(m_control);
}

void TztCaptionLink::setText(const QString &text)
{
    if (!m_label) {
        setLabel(new QLabel);
        m_own = true;
    }
    m_label->setText(text);
}

QString TztCaptionLink::text() const
{
    return m_label ? m_label->text() : QString();
}

// ----- the link to a dataset field

TztDataLink::~TztDataLink()
{
    // Without this the dataset would go on notifying a link that no longer exists.
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void TztDataLink::setDataSet(plat::db::Dataset *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    // Called directly and not through refresh(), so the control shows the new binding even while a
    // write is under way.
    m_refresh();
}

void TztDataLink::setFieldName(const QString &name)
{
    m_fieldName = plat::trim(name);
    m_refresh();
}

// The field is looked up anew on each call and not kept, so closing or reopening the dataset
// leaves no stale pointer here.
plat::db::Field *TztDataLink::field() const
{
    if (!bound() || !m_dataSet->active())
        return nullptr;
    return m_dataSet->findField(m_fieldName);
}

bool TztDataLink::readOnly() const
{
    const plat::db::Field *f = field();
    // Also true when there is no field at all: unbound, dataset closed or name not found. Fields
    // of any kind other than Data count as read-only too.
    return !f || f->readOnly || f->fieldKind() != plat::db::FieldKind::Data || !m_dataSet->canModify();
}

bool TztDataLink::edit()
{
    if (!field() || !m_dataSet->canModify() || entryClosed())
        return false;
    const auto state = m_dataSet->state();
    // A dataset already in edit or insert is left as it is, so typing into a second control
    // continues the same change.
    if (state == plat::db::DataSetState::Edit || state == plat::db::DataSetState::Insert)
        return true;
    // The control's own text stays: only the state changes.
    const QScopedValueRollback<bool> writing(m_writing, true);
    m_dataSet->edit();
    // The state is asked again, so the answer reflects what edit() achieved and not merely that it
    // was called.
    return m_dataSet->state() == plat::db::DataSetState::Edit;
}

plat::db::Field *TztDataLink::fieldToWrite()
{
    plat::db::Field *f = field();
    // The closed entry is tested before edit(), so that the control falls back to the stored value
    // instead of keeping text that will not be written.
    if (f && entryClosed()) {
        m_refresh(); // the typing is dropped: the stored value shows again
        return nullptr;
    }
    if (f)
        edit();
    return f;
}

void TztDataLink::writeText(const QString &text)
{
    if (plat::db::Field *f = fieldToWrite()) {
        // The flag silences the notices that the setter causes. The rollback restores it even when
        // the setter raises, so later changes still reach the control.
        const QScopedValueRollback<bool> writing(m_writing, true);
        f->setText(text);
    }
}

void TztDataLink::writeValue(const QVariant &value)
{
    if (plat::db::Field *f = fieldToWrite()) {
        const QScopedValueRollback<bool> writing(m_writing, true);
        f->setValue(value);
    }
}

void TztDataLink::recordChanged(plat::db::Dataset &, plat::db::Field *changed)
{
    // A null field stands for a change not tied to one field, so it refreshes as well; changes to
    // other fields are ignored.
    if (!changed || changed == field())
        refresh();
}

// ----- the pickers

TztLookupEntries::DateEntry TztLookupEntries::selectDate
    = static_cast<bool (*)(const QString &, QString &)>(&SelectDate);
// The pickers are held in replaceable function objects, and ZtStandardLookup calls them only
// through these.
TztLookupEntries::PhraseEntry TztLookupEntries::selectPhrase = &SelectPhrase;
TztLookupEntries::OpenWinEntry TztLookupEntries::showOpenWin = &ShowOpenWin;

// Each branch changes text only once a picker has delivered a usable answer, so on false the
// caller's text is as it was.
bool ZtStandardLookup(TValueType type, const QString &xMain, const QString &xID, const QVariant &xOpt,
    int xReturnIndex, QString &text)
{
    if (type == vt_Date) {
        QString result;
        if (!TztLookupEntries::selectDate(plat::trim(text), result))
            return false;
        text = ZtDisplayValue(vt_Date, result);
        return true;
    }
    if (type == vt_PS) {
        // The picker works on a copy because it may alter its argument even when it is cancelled.
        QString phrase = text;
        if (!TztLookupEntries::selectPhrase(phrase))
            return false;
        text = phrase;
        return true;
    }
    if (plat::trim(xMain).isEmpty())
        return false;
    QVariant answer;
    if (!TztLookupEntries::showOpenWin(xMain, xID, xOpt, true, nullptr, false, false, answer))
        return false;
    // The answer is a list of rows and only the first is used. An empty or differently shaped
    // answer becomes an empty row, which the range check below turns down.
    const QVariantList row = answer.toList().value(0).toList();
    // The index goes straight into the row, and position 0 is not accepted. With a row of 3
    // entries, 1 and 2 are valid and 3 is refused.
    if (xReturnIndex < 1 || xReturnIndex >= row.size())
        return false;
    text = ZtDisplayValue(type, row.at(xReturnIndex).toString());
    return true;
}

// ----- the edit under every edit control

TztEditBase::TztEditBase(QWidget *parent) : QLineEdit(parent)
{
    m_lookup = addAction(lookupIcon(), QLineEdit::TrailingPosition);
    m_lookup->setVisible(false);
    connect(m_lookup, &QAction::triggered, this, &TztEditBase::requestLookup);
}

void TztEditBase::SetRequired(bool value)
{
    m_required = value;
    updateLook();
}

void TztEditBase::SetDisplayOnly(bool value)
{
    m_displayOnly = value;
    updateLook();
}

// Returns early when nothing changes, so a control may call it on each refresh without resetting
// palette and focus policy.
void TztEditBase::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    updateLook();
}

void TztEditBase::setEntryClosed(bool closed)
{
    if (closed == m_entryClosed)
        return;
    m_entryClosed = closed;
    updateLook();
}

void TztEditBase::setLookupButton(bool shown)
{
    m_lookup->setVisible(shown);
}

bool TztEditBase::hasLookupButton() const
{
    return m_lookup->isVisible();
}

void TztEditBase::requestLookup()
{
    // The button and F2 both come through here, so one test covers both. F2 also does nothing when
    // the button is hidden.
    if (!takesNoEntry() && hasLookupButton())
        Q_EMIT lookupRequested();
}

void TztEditBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        requestLookup();
        event->accept();
        return;
    }
    // The base class handles Enter first, so its own signals go out before the focus moves on.
    QLineEdit::keyPressEvent(event);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        // An event left unaccepted would travel on to the parent, where a dialog takes Enter as a
        // press of its default button.
        event->accept();
    }
}

namespace {

// Which positions of a line edit's input mask take a character (its literals do not).
QList<bool> maskEntryPositions(const QString &xMask)
{
    // Builds one entry for each position on screen. An escaped pair is a single literal, and case
    // switches and brackets take up no position. "00/00" gives true, true, false, true, true.
    const QString positions = xMask.section(u';', 0, 0);
    QList<bool> entry;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const QChar m = positions[i];
        if (m == u'\\') {
            entry << false;
            ++i;
        } else if (!u"<>!{}[]"_s.contains(m)) {
            entry << u"AaNnXx90DdHhBb#"_s.contains(m);
        }
    }
    return entry;
}

} // namespace

int TztEditBase::firstBlankOfEmptyMask() const
{
    if (inputMask().isEmpty())
        return -1;
    const QString blankText = inputMask().section(u';', 1);
    // The blank is whatever follows the semicolon, or a space when nothing does.
    const QChar blank = blankText.isEmpty() ? u' ' : blankText[0];
    const QList<bool> entry = maskEntryPositions(inputMask());
    const QString shown = displayText();
    int first = -1;
    for (int i = 0; i < entry.size() && i < shown.size(); ++i) {
        if (!entry[i])
            continue;
        // One typed character is enough to call the field filled. With the mask "000/00/00;_",
        // "___/__/__" gives 0, while "_1_/__/__" gives -1.
        if (shown[i] != blank)
            return -1;
        if (first < 0)
            first = i;
    }
    return first;
}

void TztEditBase::mousePressEvent(QMouseEvent *event)
{
    // The base class places the caret from the click, so it must run first; otherwise it would
    // undo the position chosen below.
    QLineEdit::mousePressEvent(event);
    // A click into a masked field holding only blanks and separators starts the typing at
    // its first blank; in a filled one the caret stays where clicked and typing overwrites,
    // and a click past its end (where nothing can be typed) selects it, typed over whole.
    if (event->button() != Qt::LeftButton || isReadOnly() || inputMask().isEmpty())
        return;
    if (const int first = firstBlankOfEmptyMask(); first >= 0) {
        deselect();
        setCursorPosition(first);
    } else if (!hasSelectedText() && cursorPosition() >= displayText().size()) {
        selectAll();
    }
}

void TztEditBase::updateLook()
{
    const bool displayOnly = effectiveDisplayOnly();
    // Read-only follows the wider test, which includes a closed entry, while colours and tab stop
    // follow display-only alone. A field of a browsing form thus refuses typing but looks normal
    // and can be reached with Tab.
    setReadOnly(takesNoEntry());
    m_lookup->setEnabled(!takesNoEntry());
    ZtApplyColors(this, m_required, displayOnly);
    ZtApplyTabStop(this, displayOnly);
}

#include "moc_ZtControls.cpp"
