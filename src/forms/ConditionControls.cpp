/*
 * Makes the controls in which a form's user enters conditions, and sets each one up before handing
 * it back. Range, value list, check box and radio group are only created as children of parent, so
 * the caller still has to place them in a layout. The combo box and the edit are also put into the
 * given form layout as a row, through ZtAddFieldRow, which receives their name and caption.
 */
#include "forms/ConditionControls.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"

#include <QFormLayout>

namespace conditionforms {

TZTRange *range(QWidget *parent, const QString &name, const QString &caption, TValueType type)
{
    auto *control = new TZTRange(parent);
    // The object name is the key for later searches: turnkeyforms::refuse, for one, finds its
    // control by it.
    control->setObjectName(name);
    control->SetCaption(caption);
    control->AValueType = type;
    return control;
}

TZTMultiSelect *valueList(
    QWidget *parent, const QString &name, const QString &caption, const QString &main, const QString &item)
{
    auto *control = new TZTMultiSelect(parent);
    control->setObjectName(name);
    control->SetCaption(caption);
    control->AMainTable = main;
    control->AItem = item;
    return control;
}

TztComboBox *choice(QFormLayout *fields, QWidget *parent, const QString &name, const QString &caption,
    const QStringList &items)
{
    auto *box = ZtAddFieldRow(fields, new TztComboBox(parent), nullptr, QString(), caption, name);
    box->SetCaption(caption);
    box->SetItems(items);
    // Comes after SetItems, because index 0 can only select an item already in the list.
    box->SetItemIndex(0);
    return box;
}

TZTBtnEdit *edit(QFormLayout *fields, QWidget *parent, const QString &name, const QString &caption,
    TValueType type, const QString &main, const QString &item)
{
    auto *control = ZtAddFieldRow(fields, new TZTBtnEdit(parent), nullptr, QString(), caption, name);
    control->SetCaption(caption);
    control->AValueType = type;
    // A caller that leaves out main and item passes empty strings here.
    control->AMainTable = main;
    control->AItem = item;
    return control;
}

TztCheckBox *check(QWidget *parent, const QString &name, const QString &caption, bool checked)
{
    auto *box = new TztCheckBox(parent);
    box->setObjectName(name);
    box->setText(caption);
    box->setChecked(checked);
    return box;
}

TZTRadioGroup *radios(QWidget *parent, const QString &name, const QString &caption, const QStringList &items)
{
    auto *group = new TZTRadioGroup(parent);
    group->setObjectName(name);
    group->SetCaption(caption);
    group->SetItems(items);
    group->WriteItemIndex(0);
    return group;
}

} // namespace conditionforms
