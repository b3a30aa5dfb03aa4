/*
 * Ties choice controls to a dataset field through a TztDataLink: refreshFromField shows the
 * field's value, and a user's pick goes back through writeValue inside ZtGuarded. A write that
 * throws first returns the control to the field's value, then rethrows. The check box and combo
 * box hold m_refreshing while they load, so their write handlers ignore that change. The plain
 * radio group has no link; its data-aware subclass adds one. Two free functions at the end switch
 * controls between entry and display.
 */
#include "controls/ChoiceControls.h"

#include "controls/EditControls.h"
#include "core/JobOptions.h"

#include "platform/TrimText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// A field's value as the controls compare it (fixed-width columns keep trailing blanks).
QString fieldValue(const plat::db::Field *field)
{
    // A null field reads as empty. Only the right end is trimmed: "Y  " compares equal to "Y", "
    // Y" does not.
    return field ? plat::trimRight(field->asString()) : QString();
}

} // namespace

// ----- TztCheckBox

TztCheckBox::TztCheckBox(QWidget *parent) : TztCheckBox(QString(), parent) { }

TztCheckBox::TztCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link([this] { refreshFromField(); })
{
    // clicked, unlike toggled, is not emitted by setChecked, so loading the field or an option
    // writes nothing back.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An unbound box also lands here, but refreshFromField returns at once for it and the new
        // tick stands. A bound one that takes no entry goes back to its field's value.
        if (m_refreshing || !m_link.field() || m_link.readOnly() || m_link.entryClosed()) {
            refreshFromField();
            return;
        }
        ZtGuarded([this] {
            try {
                m_link.writeValue(Value());
            } catch (...) {
                refreshFromField();
                throw;
            }
        });
    });
}

bool TztCheckBox::setOptionValue(const QString &xValue)
{
    setChecked(JobOptions::isChecked(xValue));
    return true;
}

void TztCheckBox::SetReadOnly(bool value)
{
    m_readOnly = value;
    ZtApplyTabStop(this, value);
}

void TztCheckBox::nextCheckState()
{
    // Qt calls this before it emits clicked; skipping the base call leaves the tick as it was.
    if (m_readOnly || (m_link.bound() && (m_link.readOnly() || m_link.entryClosed())))
        return;
    QCheckBox::nextCheckState();
}

void TztCheckBox::refreshFromField()
{
    if (!m_link.bound())
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // The match is exact and case-sensitive: with the default "Y", a blank, "N" or "y" shows as
    // unticked.
    setChecked(fieldValue(m_link.field()) == ValueChecked);
}

// ----- TztComboBox

TztComboBox::TztComboBox(QWidget *parent)
    : QComboBox(parent), m_caption(this), m_link([this] { refreshFromField(); })
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || !m_link.field())
            return;
        ZtGuarded([this, index] {
            try {
                m_link.writeValue(itemData(index).toString());
            } catch (...) {
                refreshFromField();
                throw;
            }
        });
    });
}

void TztComboBox::addItem(const QString &item)
{
    // Splits at the first tab: "Taipei<TAB>01" shows Taipei and keeps 01 as item data. Without
    // MapList or a tab the whole text serves as both.
    const qsizetype tab = MapList ? item.indexOf(u'\t') : -1;
    if (tab < 0)
        QComboBox::addItem(item, item);
    else
        QComboBox::addItem(item.left(tab), item.mid(tab + 1));
    // QComboBox selects the first item added to an empty list by itself, and the field's value may
    // find its item only now, so a bound box is reloaded after each item.
    if (m_link.bound())
        refreshFromField();
}

void TztComboBox::SetItems(const QStringList &items)
{
    clear();
    for (const QString &item : items)
        addItem(item);
}

QStringList TztComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        const QString shown = itemText(i);
        const QString stored = itemData(i).toString();
        items.append(MapList ? shown + u'\t' + stored : shown);
    }
    return items;
}

QString TztComboBox::Value() const
{
    if (isEditable()) {
        // The text decides here, not the current index, which need not match what was typed. A
        // full, case-sensitive match gives the item's stored value; other text is itself the
        // value, trimmed.
        const int item = findText(currentText());
        return item >= 0 ? itemData(item).toString() : plat::trim(currentText());
    }
    return currentIndex() < 0 ? QString() : itemData(currentIndex()).toString();
}

void TztComboBox::SetTypedOver(bool value)
{
    // Leaving when nothing changes keeps editingFinished from being connected twice to the same
    // line edit.
    if (value == isEditable())
        return;
    setEditable(value);
    if (!value)
        return;
    // Qt's default policy would add a typed text to the list on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { writeTyped(); });
    updateLook();
    if (m_link.bound())
        refreshFromField();
}

void TztComboBox::writeTyped()
{
    if (m_refreshing || !m_link.field() || refusesEntry())
        return;
    const QString typed = Value();
    // Leaving the edit can end an editing that changed nothing; such a value is not written.
    if (typed == fieldValue(m_link.field()))
        return;
    ZtGuarded([this, typed] {
        try {
            m_link.writeValue(typed);
        } catch (...) {
            refreshFromField();
            throw;
        }
    });
}

void TztComboBox::SetRequired(bool value)
{
    m_required = value;
    updateLook();
}

void TztComboBox::SetDisplayOnly(bool value)
{
    m_displayOnly = value;
    updateLook();
}

void TztComboBox::updateLook()
{
    ZtApplyColors(this, m_required, locked());
    ZtApplyTabStop(this, locked());
    // There is a line edit only while the box is editable. A closed entry stops typing here,
    // though colours and tab stop follow locked() alone.
    if (QLineEdit *typed = lineEdit())
        typed->setReadOnly(refusesEntry());
}

void TztComboBox::refreshFromField()
{
    updateLook();
    if (!m_link.bound())
        return;
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    const QString stored = fieldValue(m_link.field());
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (plat::trimRight(itemData(i).toString()) == stored)
            found = i;
    // The first item with the stored value wins; with no match, -1 clears the choice.
    setCurrentIndex(found);
    // A value outside the list stands as typed.
    if (found < 0 && isEditable())
        setEditText(stored);
}

QString TztComboBox::AddWhere(QString &xWhere, const QString &xField)
{
    ConditionRefusal refusal;
    if (!ChoiceWhere(xWhere, xField, currentIndex() >= 0, Value(), m_required, GetCaption(), refusal))
        ZtRefuse(this, refusal.message);
    return xWhere;
}

QString TztComboBox::AddRange(QString &xText) const
{
    xText += u' ' + GetCaption() + u" :"_s + currentText();
    return xText;
}

bool TztComboBox::setOptionValue(const QString &xValue)
{
    int index = -1;
    // -1 means no choice. With 3 items, -1 to 2 are accepted; an index past the list is refused
    // and the present choice stays.
    if (!JobOptions::comboIndex(xValue, index) || index < -1 || index >= count())
        return false;
    setCurrentIndex(index);
    return true;
}

void TztComboBox::showPopup()
{
    if (!refusesEntry())
        QComboBox::showPopup();
}

void TztComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    // Arrows and letters would change the choice even with the list closed. Tab and Backtab go
    // through so the focus can still leave.
    if (refusesEntry() && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TztComboBox::mousePressEvent(QMouseEvent *event)
{
    if (refusesEntry()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TztComboBox::wheelEvent(QWheelEvent *event)
{
    if (!refusesEntry())
        QComboBox::wheelEvent(event);
}

// ----- TZTRadioGroup

TZTRadioGroup::TZTRadioGroup(QWidget *parent) : QGroupBox(parent)
{
    m_group = new QButtonGroup(this);
    m_grid = new QGridLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &TZTRadioGroup::itemClicked);
}

void TZTRadioGroup::SetItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TZTRadioGroup::SetColumns(int columns)
{
    // rebuild divides by the column count, so it must not fall below 1.
    m_columns = qMax(1, columns);
    rebuild();
}

int TZTRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TZTRadioGroup::WriteItemIndex(int index)
{
    if (QAbstractButton *button = m_group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted for
    // that one step. An index with no button, such as -1, ends here.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void TZTRadioGroup::rebuild()
{
    // The choice is kept by position, not by text; if the new list is too short for it, none is
    // chosen.
    const int chosen = ItemIndex();
    for (QAbstractButton *button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, and item 3 starts the second
    // column. An empty list gives 0 rows, but the loop that divides by it does not run.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QRadioButton(m_items.at(i), this);
        m_group->addButton(button, i);
        m_grid->addWidget(button, i % rows, i / rows);
    }
    WriteItemIndex(chosen);
}

// ----- TDsRadioGroup

TDsRadioGroup::TDsRadioGroup(QWidget *parent) : TZTRadioGroup(parent), m_link([this] { refreshFromField(); })
{
    connect(this, &TZTRadioGroup::itemClicked, this, [this](int index) { write(index); });
}

void TDsRadioGroup::SetValues(const QStringList &values)
{
    m_values = values;
    refreshFromField();
}

QString TDsRadioGroup::valueOf(int index) const
{
    if (index < 0 || index >= Items().size())
        return QString();
    // With items A, B, C and values 1, 2, index 2 yields "C".
    return index < m_values.size() ? m_values.at(index) : Items().at(index);
}

QString TDsRadioGroup::Value() const
{
    return valueOf(ItemIndex());
}

void TDsRadioGroup::refreshFromField()
{
    if (!m_link.bound())
        return;
    const QString stored = fieldValue(m_link.field());
    int found = -1;
    // A missing field reads as "", so without the field test it would choose an item whose value
    // is empty.
    for (int i = 0; i < Items().size() && found < 0; ++i)
        if (m_link.field() && plat::trimRight(valueOf(i)) == stored)
            found = i;
    // Needs no m_refreshing guard: WriteItemIndex emits no itemClicked, so loading cannot lead
    // back to write.
    WriteItemIndex(found);
}

void TDsRadioGroup::write(int index)
{
    if (!m_link.bound())
        return;
    if (m_link.readOnly() || m_link.entryClosed()) {
        // The click has already moved the mark, so a refused one must be undone.
        refreshFromField();
        return;
    }
    ZtGuarded([this, index] {
        try {
            m_link.writeValue(valueOf(index));
        } catch (...) {
            refreshFromField();
            throw;
        }
    });
}

void SetControlOpen(QWidget *xControl, bool xOn, bool xRecolour)
{
    if (!xControl)
        return;
    xControl->setEnabled(xOn);
    xControl->setFocusPolicy(xOn ? Qt::StrongFocus : Qt::NoFocus);
    if (auto *check = qobject_cast<TztCheckBox *>(xControl)) {
        check->SetReadOnly(!xOn);
        return;
    }
    if (auto *edit = qobject_cast<TztDBEdit *>(xControl))
        edit->SetDisplayOnly(!xOn);
    else if (auto *box = qobject_cast<TztComboBox *>(xControl))
        box->SetDisplayOnly(!xOn);
    // xRecolour counts only when closing; opening sets the window colour in either case.
    if (!xOn && !xRecolour)
        return;
    QPalette palette = xControl->palette();
    // Taken from the style's palette, as the control's own may still hold the colour of its last
    // state.
    palette.setColor(
        QPalette::Base, xControl->style()->standardPalette().color(xOn ? QPalette::Base : QPalette::Button));
    xControl->setPalette(palette);
}

void SetControlEditable(QWidget *xControl, bool xOn, const QColor &xOnColour)
{
    if (!xControl)
        return;
    // Comes before the focus policy is set below, since SetDisplayOnly and SetReadOnly adjust the
    // tab stop themselves.
    if (auto *edit = qobject_cast<TztDBEdit *>(xControl))
        edit->SetDisplayOnly(!xOn);
    else if (auto *box = qobject_cast<TztComboBox *>(xControl))
        box->SetDisplayOnly(!xOn);
    else if (auto *check = qobject_cast<TztCheckBox *>(xControl))
        check->SetReadOnly(!xOn);
    // Display only still takes the focus on a click: its text can be selected and copied,
    // and the keys typed go to it (where they change nothing), not to the field left.
    xControl->setFocusPolicy(xOn ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette palette = xControl->palette();
    // The default QColor() is invalid and so selects the style's own window colour.
    palette.setColor(QPalette::Base,
        xOn && xOnColour.isValid()
            ? xOnColour
            : xControl->style()->standardPalette().color(xOn ? QPalette::Base : QPalette::Button));
    xControl->setPalette(palette);
}

#include "moc_ChoiceControls.cpp"
