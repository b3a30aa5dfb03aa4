/*
 * Extends the shared cashier conditions with a free condition, a reason, a check box and a note.
 * Each addition is placed relative to a control that is already in the layout, so the shared
 * conditions have to be created first.
 */
#include "upload/forms/TAXPB107.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB107Job.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB107::TfrmTAXPB107(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateCashierConditions(sp01, msPOSMC, sp03, sp04);
    // Cleared after CreateCashierConditions, so that this value is the one that stays.
    FDateRange = nullptr; // "已註銷重新產生" leaves the invoice dates required
    auto *fields = new QFormLayout;
    edWhere = ZtAddFieldRow(
        fields, new TztDBEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edWhere"));
    edReason = ZtAddFieldRow(
        fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edReason"));
    edReason->setValueType(vt_PS);
    // Both field rows sit in one form layout, which goes directly under sp04 as a single entry.
    conditionLayout()->insertLayout(conditionLayout()->indexOf(sp04) + 1, fields);
    chkTG259 = new TztCheckBox(ts01);
    chkTG259->setObjectName(QStringLiteral("chkTG259"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(btnReload), chkTG259);
    lblNote = new QLabel(QStringLiteral("當發票內容有修改.需先註銷.再原發票上傳"), ts01);
    // Inserting at the memo's own index pushes the memo down, so the note stands right above it.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(Memo2), lblNote);
    Memo2->setPlainText(TAXPB107Job::Notes());
    SetJob(std::make_unique<TAXPB107Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB107)

#include "moc_TAXPB107.cpp"
