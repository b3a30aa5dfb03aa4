// The captions of a page's data-aware edits and combo boxes as the labels of
// their fields, for the fields the data dictionary leaves without one; the
// save checks name the fields by these labels.
#pragma once
#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"

inline void TakeControlCaptions(QWidget *xPage, plat::db::Dataset &xData)
{
    const auto take = [&xData](plat::db::Dataset *xSource, const QString &xField, const QString &xCaption) {
        TField *field = xSource == &xData ? xData.findField(xField) : nullptr;
        if (field && field->displayLabel.isEmpty() && !xCaption.isEmpty())
            field->displayLabel = xCaption;
    };
    for (const TztDBEdit *edit : xPage->findChildren<TztDBEdit *>())
        take(edit->DataSource(), edit->DataField(), edit->GetCaption());
    for (const TztComboBox *combo : xPage->findChildren<TztComboBox *>())
        take(combo->DataSource(), combo->DataField(), combo->GetCaption());
}
