// The condition controls of the register, query and lottery forms, made with
// their names and captions.
#pragma once
#include "core/DbTypes.h"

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

namespace registerforms {

// A range of values of the type.
TZTRange *range(QWidget *parent, const QString &name, const QString &caption, TValueType type);
// A value list with its lookup window (main table, item).
TZTMultiSelect *valueList(
    QWidget *parent, const QString &name, const QString &caption, const QString &main, const QString &item);
// A choice of the items, the first chosen, as a row of the layout.
TztComboBox *choice(QFormLayout *fields, QWidget *parent, const QString &name, const QString &caption,
    const QStringList &items);
// An edit of the type as a row of the layout, with the lookup window when main is given.
TZTBtnEdit *edit(QFormLayout *fields, QWidget *parent, const QString &name, const QString &caption,
    TValueType type, const QString &main = QString(), const QString &item = QString());
// A check box.
TztCheckBox *check(QWidget *parent, const QString &name, const QString &caption, bool checked);
// A radio group of the items, the first chosen.
TZTRadioGroup *radios(QWidget *parent, const QString &name, const QString &caption, const QStringList &items);

// The statement with its first line holding tag replaced by tag + text.
QString replaceMarker(const QString &sql, const QString &tag, const QString &text);

} // namespace registerforms
