/*
 * Builds the condition page of the E0401 branch allocation form, then hides the resend and mark
 * boxes, shows the job's notes and hands the job to the frame.
 */
#include "upload/forms/TAXPB102.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB102Job.h"
#include "upload/forms/BranchTrackForms.h"

#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB102::TfrmTAXPB102(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    // Two form layouts are needed because the branch range, a widget of its own, stands between
    // the head office and the invoice type.
    auto *head = new QFormLayout;
    edWF001 = CreateHeadOffice(head, ts01, QStringLiteral("edWF001"));
    rgWF002 = CreateBranchRange(ts01);
    auto *type = new QFormLayout;
    cboWF003 = CreateInvoiceType(type, ts01, QStringLiteral("cboWF003"), TAXPB102Job::InvoiceTypeItems());
    rgWF004 = new TZTRange(ts01);
    rgWF004->setObjectName(QStringLiteral("rgWF004"));
    rgWF005 = new TZTRange(ts01);
    rgWF005->setObjectName(QStringLiteral("rgWF005"));
    chkNoMother = new TztCheckBox(ts01);
    chkNoMother->setObjectName(QStringLiteral("chkNoMother"));
    // Positions 0 to 5 put these controls above what the layout already holds; a new one in
    // between shifts the numbers after it.
    conditionLayout()->insertLayout(0, head);
    conditionLayout()->insertWidget(1, rgWF002);
    conditionLayout()->insertLayout(2, type);
    conditionLayout()->insertWidget(3, rgWF004);
    conditionLayout()->insertWidget(4, rgWF005);
    conditionLayout()->insertWidget(5, chkNoMother);
    HideSendParts(*this);
    SetFrameParts(false, true, true);
    Memo2->setPlainText(TAXPB102Job::Notes());
    SetJob(std::make_unique<TAXPB102Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB102)

#include "moc_TAXPB102.cpp"
