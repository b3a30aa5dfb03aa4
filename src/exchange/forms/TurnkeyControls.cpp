/*
 * Stops a run by finding the control the refusal names and handing it to ZtRefuse with the
 * message.
 */
#include "exchange/forms/TurnkeyControls.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "exchange/TurnkeyQueries.h"

#include <QFormLayout>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace turnkeyforms {

void refuse(QWidget *form, const TurnkeyRefusal &xRefusal)
{
    QWidget *focus = form->findChild<QWidget *>(xRefusal.control);
    // Part 0 picks a range's first edit, any other part its second; a plain control keeps the
    // focus itself.
    if (auto *rangeControl = qobject_cast<TZTRange *>(focus))
        focus = xRefusal.part == 0 ? rangeControl->edA : rangeControl->edB;
    else if (auto *list = qobject_cast<TZTMultiSelect *>(focus))
        focus = list->FList;
    ZtRefuse(focus, xRefusal.message);
}

} // namespace turnkeyforms
