/*
 * Has the base create the allowance conditions into this form's members, then chooses the frame
 * parts, renames the job button and sets the job.
 */
#include "upload/forms/TAXPB146.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB146Job.h"

#include <QAction>

TfrmTAXPB146::TfrmTAXPB146(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, QStringLiteral("W83"));
    SetFrameParts(false, true, true);
    btnJob->setText(QStringLiteral("派班執行"));
    SetJob(std::make_unique<TAXPB146Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB146)

#include "moc_TAXPB146.cpp"
