#include "exchange/forms/TAXPB87.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "exchange/TAXPB87Job.h"
#include "forms/FormRegistry.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB87::TfrmTAXPB87(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    sp05 = new TZTRange(ts01);
    sp05->setObjectName(QStringLiteral("sp05"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(sp01) + 1, sp05);
    FDateRange = nullptr; // the reject dates or the numbers, checked by the job
    // Never marked, never reloaded: the two options are not offered.
    btnReload->hide();
    chkUPDATE->hide();
    Memo2->setPlainText(TAXPB87Job::Notes());
    SetJob(std::make_unique<TAXPB87Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB87)

#include "moc_TAXPB87.cpp"
