/*
 * Uploads voided allowances as G0501 messages on top of AllowanceJob. Each void is staged from the
 * current main row and read back as a header without lines.
 */
#include "upload/TAXPB147Job.h"

#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB147Job::TAXPB147Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB147"_s;
    Caption = Title();
    DeclareVoidConditions();
}

QString TAXPB147Job::Title()
{
    return u"G0501 作廢折讓證明單上傳(TAXPB147)"_s;
}

void TAXPB147Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    PrepareVoidRun(
        u"*,TAXMA.MA003 AS TAXMA003,  (CASE MC008 WHEN '' THEN '0000000000' ELSE MC008 END) AS MC008A"_s,
        QString());
}

bool TAXPB147Job::StageDocument()
{
    // The buyer is taken from the main row, as no lines are involved; a blank MC008 arrives here
    // as '0000000000' through the CASE in MakeMainSQL.
    return StageAllowanceVoid(Str(qryMain, u"MC008A"_s), u"2"_s);
}

QString TAXPB147Job::ReadBackSQL() const
{
    return HeaderReadBackSQL(MessageType());
}

void TAXPB147Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildCancelAllowanceXml(xRows, xDoc, true);
}

QN_REGISTER_JOB(TAXPB147Job, "TAXPB147")
