/*
 * Adds a second date range to the shared invoice conditions and makes it the base's FDateRange.
 */
#include "upload/forms/TAXPB89.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "upload/TAXPB89Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB89::TfrmTAXPB89(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    sp05 = new TZTRange(ts01);
    sp05->setObjectName(QStringLiteral("sp05"));
    // sp01 must already be in the layout, as its index places the new range: with sp01 at 0, sp05
    // goes to 1.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(sp01) + 1, sp05);
    FDateRange = sp05; // the void dates are the required ones
    Memo2->setPlainText(TAXPB89Job::Notes());
    SetJob(std::make_unique<TAXPB89Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB89)

#include "moc_TAXPB89.cpp"
