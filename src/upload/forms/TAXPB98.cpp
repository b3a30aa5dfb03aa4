/*
 * Adds a second date range to the shared invoice conditions and makes it the base's FDateRange.
 */
#include "upload/forms/TAXPB98.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB98Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB98::TfrmTAXPB98(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    rgTG260 = new TZTRange(ts01);
    rgTG260->setObjectName(QStringLiteral("rgTG260"));
    // CreateInvoiceConditions must come first, because the range is placed by sp01's index: with
    // sp01 at 0, it goes to 1.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(sp01) + 1, rgTG260);
    FDateRange = rgTG260; // the void dates are the required ones
    Memo2->setPlainText(TAXPB98Job::Notes());
    SetJob(std::make_unique<TAXPB98Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB98)

#include "moc_TAXPB98.cpp"
