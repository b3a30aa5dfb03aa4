/*
 * Has the base create the void conditions, with the format choices taken from the shared
 * AllowanceFormatItems, then shows the job's notes and sets the job.
 */
#include "upload/forms/TAXPB96.h"

#include "forms/FormRegistry.h"
#include "mig/AllowanceMessage.h"
#include "upload/TAXPB96Job.h"

#include <QPlainTextEdit>

TfrmTAXPB96::TfrmTAXPB96(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateVoidSendConditions(cboMC004, rgMC007, rgMC260, rgMC010, msMC010, AllowanceFormatItems(), 1);
    Memo2->setPlainText(TAXPB96Job::Notes());
    SetJob(std::make_unique<TAXPB96Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB96)

#include "moc_TAXPB96.cpp"
