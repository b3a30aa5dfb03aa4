/*
 * Builds the allowance upload form: the shared conditions are created with W83, the frame's parts
 * and the button text are set, and the job is handed over last.
 */
#include "upload/forms/TAXPB100.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB100Job.h"

#include <QAction>

TfrmTAXPB100::TfrmTAXPB100(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, QStringLiteral("W83"));
    SetFrameParts(false, true, true);
    btnJob->setText(QStringLiteral("派班執行"));
    SetJob(std::make_unique<TAXPB100Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB100)

#include "moc_TAXPB100.cpp"
