/*
 * Adds a second date range, sp05, to the shared invoice conditions and makes it the required one
 * for TAXPB84Job.
 */
#include "exchange/forms/TAXPB84.h"

#include "controls/RangeControls.h"
#include "exchange/TAXPB84Job.h"
#include "forms/FormRegistry.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB84::TfrmTAXPB84(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    sp05 = new TZTRange(ts01);
    sp05->setObjectName(QStringLiteral("sp05"));
    // The position is looked up from sp01, so CreateInvoiceConditions must come first.
    conditionLayout()->insertWidget(conditionLayout()->indexOf(sp01) + 1, sp05);
    FDateRange = sp05; // the void dates are the required ones
    Memo2->setPlainText(TAXPB84Job::Notes());
    SetJob(std::make_unique<TAXPB84Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB84)

#include "moc_TAXPB84.cpp"
