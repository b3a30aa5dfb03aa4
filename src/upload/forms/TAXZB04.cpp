/*
 * Builds the condition panel of the cancellation form on top of TfrmMigBatch.
 * CreateStorageConditions makes the shared date and number fields first, then the form's own two
 * controls are placed relative to btnReload and Memo2.
 */
#include "upload/forms/TAXZB04.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "upload/TAXZB04Job.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXZB04::TfrmTAXZB04(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateStorageConditions(sp01, QStringLiteral("sp01"), sp03, sp04);
    FDateRange = nullptr; // "已註銷重新產生" leaves the invoice dates required
    auto *reason = new QFormLayout;
    edReason = ZtAddFieldRow(
        reason, new TZTBtnEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edReason"));
    edReason->setValueType(vt_PS);
    // Inserting at the index of btnReload puts the reason row directly before the button and moves
    // the button down.
    conditionLayout()->insertLayout(conditionLayout()->indexOf(btnReload), reason);
    chkTG259 = new TztCheckBox(ts01);
    chkTG259->setObjectName(QStringLiteral("chkTG259"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(Memo2), chkTG259);
    Memo2->setPlainText(TAXZB04Job<>::Notes());
    SetFrameParts(true, false, false);
}

#include "moc_TAXZB04.cpp"
