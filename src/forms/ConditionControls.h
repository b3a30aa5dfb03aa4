// The condition controls of the query, register and batch forms, made with
// their names and captions.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>

class QFormLayout;
class QWidget;
class TZTBtnEdit;
class TZTMultiSelect;
class TZTRadioGroup;
class TZTRange;
class TztCheckBox;
class TztComboBox;

namespace conditionforms {

// A range of values of the type.
QN_UI_EXPORT TZTRange *range(QWidget *parent, const QString &name, const QString &caption, TValueType type);
// A value list with its lookup window (main table, item).
QN_UI_EXPORT TZTMultiSelect *valueList(
    QWidget *parent, const QString &name, const QString &caption, const QString &main, const QString &item);
// A choice of the items, the first chosen, as a row of the layout.
QN_UI_EXPORT TztComboBox *choice(QFormLayout *fields, QWidget *parent, const QString &name,
    const QString &caption, const QStringList &items);
// An edit of the type as a row of the layout, with the lookup window when main is given.
QN_UI_EXPORT TZTBtnEdit *edit(QFormLayout *fields, QWidget *parent, const QString &name,
    const QString &caption, TValueType type, const QString &main = QString(),
    const QString &item = QString());
// A check box.
QN_UI_EXPORT TztCheckBox *check(QWidget *parent, const QString &name, const QString &caption, bool checked);
// A radio group of the items, the first chosen.
QN_UI_EXPORT TZTRadioGroup *radios(
    QWidget *parent, const QString &name, const QString &caption, const QStringList &items);

} // namespace conditionforms
