/*
 * Adds a second date range to the shared cashier conditions and makes it the base's FDateRange.
 */
#include "upload/forms/TAXPB106.h"

#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB106Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB106::TfrmTAXPB106(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateCashierConditions(sp01, msPOSMC, sp03, sp04);
    rgTG260 = new TZTRange(ts01);
    rgTG260->setObjectName(QStringLiteral("rgTG260"));
    // The position is taken from sp01, so CreateCashierConditions must come first. With sp01 at 0,
    // the new range goes in at 1.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(sp01) + 1, rgTG260);
    FDateRange = rgTG260; // the void dates are the required ones
    Memo2->setPlainText(TAXPB106Job::Notes());
    SetJob(std::make_unique<TAXPB106Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB106)

#include "moc_TAXPB106.cpp"
