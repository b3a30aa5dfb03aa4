/*
 * Builds one allowance form for two program codes: the public constructors pass their code to the
 * protected one, which hands it to the job.
 */
#include "exchange/forms/TAXPB91.h"

#include "exchange/TAXPB91Job.h"
#include "forms/FormRegistry.h"
#include "mig/AllowanceMessage.h"

#include <QPlainTextEdit>

TfrmTAXPB91::TfrmTAXPB91(QWidget *parent, TdmBase *xDm) : TfrmTAXPB91(parent, xDm, QStringLiteral("TAXPB91"))
{
}

TfrmTAXPB91::TfrmTAXPB91(QWidget *parent, TdmBase *xDm, const QString &xCode) : TfrmMigBatch(parent, xDm)
{
    // Created before the controls because its AllowanceKind picks the preset format: "1" gives
    // index 0, another value index 1.
    auto job = std::make_unique<TAXPB91Job>(dm, xCode);
    // The buyer's side shows format 23, the seller's 33.
    const int format = job->AllowanceKind() == QStringLiteral("1") ? 0 : 1;
    CreateAllowanceConditions(
        cboMC004, rgMC007, rgMC010, msMC010, QStringLiteral("W82"), ExchangeAllowanceFormatItems(), format);
    SetFrameParts(false, true, true);
    Memo2->setPlainText(TAXPB91Job::Notes());
    SetJob(std::move(job));
}

TfrmTAXPB132::TfrmTAXPB132(QWidget *parent, TdmBase *xDm)
    : TfrmTAXPB91(parent, xDm, QStringLiteral("TAXPB132"))
{
}

QN_REGISTER_FORM(TfrmTAXPB91)
QN_REGISTER_FORM(TfrmTAXPB132)

#include "moc_TAXPB91.cpp"
