#include "upload/forms/TAXPB101.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "jobs/BatchJob.h"
#include "upload/TAXPB101Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB101::TfrmTAXPB101(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateAllowanceConditions(cboMC004, rgMC007, rgMC010, msMC010, QStringLiteral("W82"));
    FDateRange = nullptr; // the issue dates stay optional; the void dates are required
    rgMC260 = new TZTRange(ts01);
    rgMC260->setObjectName(QStringLiteral("rgMC260"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(rgMC007) + 1, rgMC260);
    SetFrameParts(true, false, true);
    Memo2->setPlainText(TAXPB101Job::Notes());
    SetJob(std::make_unique<TAXPB101Job>(dm));
    // Once "已上傳重新產生" is clicked the issue dates are required while it is unticked.
    connect(btnReload, &QCheckBox::toggled, this, [this](bool checked) {
        rgMC007->SetARequired(!checked);
        if (BatchJob *job = Job())
            job->SetRequired(QStringLiteral("rgMC007"), !checked);
    });
}

QN_REGISTER_FORM(TfrmTAXPB101)
