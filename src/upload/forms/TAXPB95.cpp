/*
 * Has the base create the allowance conditions into this form's members, turns all three frame
 * parts off, shows the job's notes and sets the job.
 */
#include "upload/forms/TAXPB95.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB95Job.h"

#include <QPlainTextEdit>

TfrmTAXPB95::TfrmTAXPB95(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, QStringLiteral("W82"));
    SetFrameParts(false, false, false);
    Memo2->setPlainText(TAXPB95Job::Notes());
    SetJob(std::make_unique<TAXPB95Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB95)

#include "moc_TAXPB95.cpp"
