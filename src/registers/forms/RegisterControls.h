// The condition controls of the register, query and lottery forms, made with
// their names and captions.
#pragma once
#include "forms/ConditionControls.h"

#include <QString>

namespace registerforms {

using conditionforms::check;
using conditionforms::choice;
using conditionforms::edit;
using conditionforms::radios;
using conditionforms::range;
using conditionforms::valueList;

// The statement with its first line holding tag replaced by tag + text.
QString replaceMarker(const QString &sql, const QString &tag, const QString &text);

} // namespace registerforms
