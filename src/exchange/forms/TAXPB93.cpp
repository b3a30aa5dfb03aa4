/*
 * Joins the shared void-send conditions, a red label and the notes of TAXPB93Job into one form,
 * with the first allowance format preset.
 */
#include "exchange/forms/TAXPB93.h"

#include "exchange/TAXPB93Job.h"
#include "forms/FormRegistry.h"
#include "mig/AllowanceMessage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmTAXPB93::TfrmTAXPB93(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    CreateVoidSendConditions(cboMC004, rgMC007, rgMC260, rgMC010, msMC010, ExchangeAllowanceFormatItems(), 0);
    lblSide = new QLabel(QStringLiteral("由買方上傳"), ts01);
    lblSide->setObjectName(QStringLiteral("lblSide"));
    lblSide->setStyleSheet(QStringLiteral("color: red"));
    // Index 0 puts the label above the conditions added before it.
    conditionLayout()->insertWidget(0, lblSide);
    Memo2->setPlainText(TAXPB93Job::Notes());
    SetJob(std::make_unique<TAXPB93Job>(dm));
}

QN_REGISTER_FORM(TfrmTAXPB93)

#include "moc_TAXPB93.cpp"
