// The condition controls of the Turnkey query forms, made with their names and captions.
#pragma once
#include "core/DbTypes.h"

#include <QString>
#include <QStringList>

class QFormLayout;
class QWidget;
class TZTMultiSelect;
class TZTRange;
class TztComboBox;
struct TurnkeyRefusal;

namespace turnkeyforms {

// A range of values of the type.
TZTRange *range(QWidget *parent, const QString &name, const QString &caption, TValueType type);
// A value list with its lookup window (main table, item).
TZTMultiSelect *valueList(
    QWidget *parent, const QString &name, const QString &caption, const QString &main, const QString &item);
// A choice of the items, the first chosen, as a row of the layout.
TztComboBox *choice(QFormLayout *fields, QWidget *parent, const QString &name, const QString &caption,
    const QStringList &items);

// Refuses the run with the message, the focus on the refusing control (the edit of a range's end).
[[noreturn]] void refuse(QWidget *form, const TurnkeyRefusal &xRefusal);

} // namespace turnkeyforms
