/*
 * Builds the cashier-bill conditions by hand and adds a button that runs one step of the job
 * alone. A normal run goes through the base with the job set at the end of the constructor. The
 * extra button uses that same job object, after giving it the form's current options.
 */
#include "upload/forms/TAXPB80.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "upload/TAXPB80Job.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTAXPB80::TfrmTAXPB80(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(QStringLiteral("sp01"));
    msPOSMC = new TZTMultiSelect(ts01);
    msPOSMC->setObjectName(QStringLiteral("msPOSMC"));
    msPOSMC->AMainTable = QStringLiteral("POSMC");
    msPOSMC->AItem = QStringLiteral("001");
    sp03 = new TZTMultiSelect(ts01);
    sp03->setObjectName(QStringLiteral("sp03"));
    sp03->AMainTable = QStringLiteral("POSTA");
    sp03->AItem = QStringLiteral("W80");
    sp03->AOpenWinParams = QStringLiteral("'3'");
    sp04 = new TZTRange(ts01);
    sp04->setObjectName(QStringLiteral("sp04"));
    sp04->AMainTable = QStringLiteral("POSTA");
    sp04->AItem = QStringLiteral("W80");
    int at = 0;
    // The counter starts at 0, so the four controls take positions 0 to 3, above what the base has
    // laid out.
    for (QWidget *widget : std::initializer_list<QWidget *> { sp01, msPOSMC, sp03, sp04 })
        conditionLayout()->insertWidget(at++, widget);
    FDateRange = sp01;
    chkCancel = AddCheckCondition(QStringLiteral("chkCancel"));
    chkTG263ABC = AddCheckCondition(QStringLiteral("chkTG263ABC"));
    btnCancelCorrect = new QPushButton(QStringLiteral("修正作廢碼"), TabSheet1);
    btnCancelCorrect->setObjectName(QStringLiteral("btnCancelCorrect"));
    // Inserted before the last item of the tab's layout, which stays last. The tab must have a
    // QVBoxLayout, as the cast gives null for another kind.
    qobject_cast<QVBoxLayout *>(TabSheet1->layout())
        ->insertWidget(TabSheet1->layout()->count() - 1, btnCancelCorrect);
    connect(btnCancelCorrect, &QPushButton::clicked, this, [this] { btnCancelCorrectClick(); });
    Memo2->setPlainText(TAXPB80Job::Notes());
    SetJob(std::make_unique<TAXPB80Job>(dm));
}

void TfrmTAXPB80::btnCancelCorrectClick()
{
    // The cast relies on the constructor having set a TAXPB80Job.
    auto *job = static_cast<TAXPB80Job *>(Job());
    // Read at each click, so the correction works with the conditions as they are now and not with
    // those of an earlier run.
    job->Options = FormOptions::options(this);
    try {
        job->CancelCorrect();
    } catch (const std::exception &e) {
        // A failure is shown as a message here, because an exception must not leave a handler
        // called by Qt's event loop.
        ShowMessage(plat::errorText(e));
    }
}

QN_REGISTER_FORM(TfrmTAXPB80)

#include "moc_TAXPB80.cpp"
