/*
 * Builds the form of TAXPB103Job, with its main conditions on the first page and one further
 * option on a page of its own. A label at the top asks the user to settle skipped numbers with
 * TAXPB110 first. As the last steps the shared resend and mark boxes are hidden, the notes are
 * filled in and the job is handed over.
 */
#include "upload/forms/TAXPB103.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB103Job.h"
#include "upload/forms/BranchTrackForms.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmTAXPB103::TfrmTAXPB103(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    lblNote
        = new QLabel(QStringLiteral("請先用跳號暫存檔與空白號碼起迄產生作業(TAXPB110) 處理完跳號問題"), ts01);
    auto *head = new QFormLayout;
    edWE001 = CreateHeadOffice(head, ts01, QStringLiteral("edWE001"));
    rgWF002 = CreateBranchRange(ts01);
    auto *fields = new QFormLayout;
    cboWE003 = CreateInvoiceType(fields, ts01, QStringLiteral("cboWE003"), TAXPB103Job::InvoiceTypeItems());
    edWE004 = ZtAddFieldRow(
        fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), QStringLiteral("edWE004"));
    edWE004->setToolTip(QStringLiteral("按[F2]開窗選擇"));
    rgWE005 = new TZTRange(ts01);
    rgWE005->setObjectName(QStringLiteral("rgWE005"));
    // The note takes position 0, so the conditions start at 1, above what the layout already
    // holds.
    conditionLayout()->insertWidget(0, lblNote);
    conditionLayout()->insertLayout(1, head);
    conditionLayout()->insertWidget(2, rgWF002);
    conditionLayout()->insertLayout(3, fields);
    conditionLayout()->insertWidget(4, rgWE005);

    tsAdvanced = new QWidget(PageControl1);
    auto *advanced = new QVBoxLayout(tsAdvanced);
    chkWF034 = new TztCheckBox(tsAdvanced);
    chkWF034->setObjectName(QStringLiteral("chkWF034"));
    advanced->addWidget(chkWF034);
    // The stretch takes up the spare height and keeps the check box at the top of the page.
    advanced->addStretch();
    // Index 1 makes this the second tab, ahead of those that followed the first.
    PageControl1->insertTab(1, tsAdvanced, QStringLiteral("進階選項"));

    HideSendParts(*this);
    SetFrameParts(false, true, true);
    Memo2->setPlainText(TAXPB103Job::Notes());
    SetJob(std::make_unique<TAXPB103Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB103)

#include "moc_TAXPB103.cpp"
