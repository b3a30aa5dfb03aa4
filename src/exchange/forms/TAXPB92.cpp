/*
 * Sets up the receive form for TAXPB92Job with queue and schedule buttons; the success folder is
 * typed, as its picker stays off.
 */
#include "exchange/forms/TAXPB92.h"

#include "controls/ChoiceControls.h"
#include "exchange/TAXPB92Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB92::TfrmTAXPB92(QWidget *parent, TdmBase *xDm) : TfrmReceiveBatch(parent, xDm)
{
    conditionLayout()->addStretch();
    SetFrameParts(false, true, true);
    SetJob(std::make_unique<TAXPB92Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB92)

#include "moc_TAXPB92.cpp"
