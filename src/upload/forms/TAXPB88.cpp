/*
 * Adds one check box to the shared invoice conditions, just before the base's chkUPDATE, and sets
 * the job.
 */
#include "upload/forms/TAXPB88.h"

#include "controls/ChoiceControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB88Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB88::TfrmTAXPB88(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    chkTG263 = new TztCheckBox(ts01);
    chkTG263->setObjectName(QStringLiteral("chkTG263"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(chkUPDATE), chkTG263);
    // A change of this choice runs the reload handler at once, as a press of the button would.
    connect(chkTG263, &QCheckBox::toggled, this, [this] { btnReloadClick(); });
    Memo2->setPlainText(TAXPB88Job::Notes());
    SetJob(std::make_unique<TAXPB88Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB88)

#include "moc_TAXPB88.cpp"
