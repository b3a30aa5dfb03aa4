#include "exchange/forms/TurnkeyControls.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "exchange/TurnkeyQueries.h"

#include <QFormLayout>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace turnkeyforms {

TZTRange *range(QWidget *parent, const QString &name, const QString &caption, TValueType type)
{
    auto *control = new TZTRange(parent);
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
    box->SetItemIndex(0);
    return box;
}

void refuse(QWidget *form, const TurnkeyRefusal &xRefusal)
{
    QWidget *focus = form->findChild<QWidget *>(xRefusal.control);
    if (auto *rangeControl = qobject_cast<TZTRange *>(focus))
        focus = xRefusal.part == 0 ? rangeControl->edA : rangeControl->edB;
    else if (auto *list = qobject_cast<TZTMultiSelect *>(focus))
        focus = list->FList;
    ZtRefuse(focus, xRefusal.message);
}

} // namespace turnkeyforms
