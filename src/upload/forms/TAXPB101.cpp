/*
 * Builds the allowance void form from the shared void conditions, created with W82, then sets the
 * frame's parts and hands over the job.
 */
#include "upload/forms/TAXPB101.h"

#include "forms/FormRegistry.h"
#include "upload/TAXPB101Job.h"

TfrmTAXPB101::TfrmTAXPB101(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceVoidConditions(cboMC004, rgMC007, rgMC260, rgMC010, msMC010, QStringLiteral("W82"));
    SetFrameParts(true, false, true);
    SetJob(std::make_unique<TAXPB101Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB101)

#include "moc_TAXPB101.cpp"
