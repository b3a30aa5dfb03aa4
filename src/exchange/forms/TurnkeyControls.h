// The condition controls of the Turnkey query forms, made with their names and captions.
#pragma once
#include "forms/ConditionControls.h"

class QWidget;
struct TurnkeyRefusal;

namespace turnkeyforms {

using conditionforms::choice;
using conditionforms::range;
using conditionforms::valueList;

// Refuses the run with the message, the focus on the refusing control (the edit of a range's end).
[[noreturn]] void refuse(QWidget *form, const TurnkeyRefusal &xRefusal);

} // namespace turnkeyforms
