/*
 * Sets up the receive form for TAXPB83Job with queue and schedule buttons; the success folder is
 * typed, as its picker stays off.
 */
#include "exchange/forms/TAXPB83.h"

#include "controls/ChoiceControls.h"
#include "exchange/TAXPB83Job.h"
#include "forms/FormRegistry.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB83::TfrmTAXPB83(QWidget *parent, TdmBase *xDm) : TfrmReceiveBatch(parent, xDm)
{
    conditionLayout()->addStretch();
    SetFrameParts(false, true, true);
    SetJob(std::make_unique<TAXPB83Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB83)

#include "moc_TAXPB83.cpp"
