/*
 * Builds the void upload form: the shared void date and number fields come first, because the
 * invoice date range is then placed directly after rgTG260.
 */
#include "upload/forms/TAXZB05.h"

#include "controls/RangeControls.h"
#include "upload/TAXZB05Job.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXZB05::TfrmTAXZB05(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateStorageConditions(rgTG260, QStringLiteral("rgTG260"), sp03, sp04);
    sp01 = new TZTRange(ts01);
    sp01->setObjectName(QStringLiteral("sp01"));
    conditionLayout()->insertWidget(conditionLayout()->indexOf(rgTG260) + 1, sp01);
    Memo2->setPlainText(TAXZB05Job<>::Notes());
}

#include "moc_TAXZB05.cpp"
