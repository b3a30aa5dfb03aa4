/*
 * Joins the shared invoice conditions, the notes of TAXPB82Job and the job itself into one form;
 * CreateInvoiceConditions receives sp01 to sp04.
 */
#include "exchange/forms/TAXPB82.h"

#include "exchange/TAXPB82Job.h"
#include "forms/FormRegistry.h"

#include <QPlainTextEdit>

TfrmTAXPB82::TfrmTAXPB82(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    Memo2->setPlainText(TAXPB82Job::Notes());
    SetJob(std::make_unique<TAXPB82Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB82)

#include "moc_TAXPB82.cpp"
