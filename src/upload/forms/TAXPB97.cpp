/*
 * Adds four check boxes to the shared invoice conditions, then shows the job's notes and sets the
 * job.
 */
#include "upload/forms/TAXPB97.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB97Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB97::TfrmTAXPB97(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    chkTG263ABC = AddCheckCondition(QStringLiteral("chkTG263ABC"));
    chkB2C2B = AddCheckCondition(QStringLiteral("chkB2C2B"));
    // The user can see this choice but not change it.
    chkB2C2B->setEnabled(false);
    chkTG263 = AddCheckCondition(QStringLiteral("chkTG263"));
    chkTG272 = AddCheckCondition(QStringLiteral("chkTG272"));
    // The box still exists as a named control of the form, though the user cannot reach it.
    chkTG272->setVisible(false);
    Memo2->setPlainText(TAXPB97Job::Notes());
    SetJob(std::make_unique<TAXPB97Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB97)

#include "moc_TAXPB97.cpp"
