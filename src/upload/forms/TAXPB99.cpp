/*
 * Adds a reason field to the shared invoice conditions, just before the reload button, and sets
 * the job.
 */
#include "upload/forms/TAXPB99.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB99Job.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB99::TfrmTAXPB99(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    // Cleared after CreateInvoiceConditions, so that this value is the one that stays.
    FDateRange = nullptr; // "已註銷重新產生" leaves the invoice dates required
    auto *reason = new QFormLayout;
    edReason = ZtAddFieldRow(
        reason, new TZTBtnEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edReason"));
    edReason->setValueType(vt_PS);
    // The button's index is the insert position, so the button moves down and stays below the
    // reason.
    conditionLayout()->insertLayout(conditionLayout()->indexOf(btnReload), reason);
    Memo2->setPlainText(TAXPB99Job::Notes());
    SetJob(std::make_unique<TAXPB99Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB99)

#include "moc_TAXPB99.cpp"
