/*
 * Has the base create the allowance void conditions into this form's members, chooses the frame
 * parts and sets the job.
 */
#include "upload/forms/TAXPB147.h"

#include "forms/FormRegistry.h"
#include "upload/TAXPB147Job.h"

TfrmTAXPB147::TfrmTAXPB147(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceVoidConditions(cboMC004, rgMC007, rgMC260, rgMC010, msMC010, QStringLiteral("W82"));
    SetFrameParts(true, false, true);
    SetJob(std::make_unique<TAXPB147Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB147)

#include "moc_TAXPB147.cpp"
