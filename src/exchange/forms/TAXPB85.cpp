/*
 * Sets up the receive form for TAXPB85Job with queue and schedule buttons; the success folder is
 * typed, as its picker stays off.
 */
#include "exchange/forms/TAXPB85.h"

#include "controls/ChoiceControls.h"
#include "exchange/TAXPB85Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB85::TfrmTAXPB85(QWidget *parent, TdmBase *xDm) : TfrmReceiveBatch(parent, xDm)
{
    conditionLayout()->addStretch();
    SetFrameParts(false, true, true);
    SetJob(std::make_unique<TAXPB85Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB85)

#include "moc_TAXPB85.cpp"
