/*
 * Selects voided consumer allowances and stages a header for each, from which the cancel message
 * is built. The shared allowance code does the work; this job gives it the filter and the fixed
 * buyer number.
 */
#include "upload/TAXPB101Job.h"

#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB101Job::TAXPB101Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB101"_s;
    Caption = Title();
    DeclareVoidConditions();
}

QString TAXPB101Job::Title()
{
    return u"D0501 平台存證作廢折讓證明單通知訊息產生作業(TAXPB101)"_s;
}

QString TAXPB101Job::XmlPathDescription() const
{
    return u"D0501開立發票訊息(B2B)上傳資料XML"_s;
}

void TAXPB101Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    PrepareVoidRun(u"*,TAXMA.MA003 AS TAXMA003"_s, u" AND MC008='' "_s);
}

bool TAXPB101Job::StageDocument()
{
    // The selection takes only records with an empty MC008, so ten zeros fill the buyer's place.
    return StageAllowanceVoid(u"0000000000"_s, QString());
}

QString TAXPB101Job::ReadBackSQL() const
{
    return HeaderReadBackSQL(MessageType());
}

void TAXPB101Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildCancelAllowanceXml(xRows, xDoc, false);
}

QN_REGISTER_JOB(TAXPB101Job, "TAXPB101")
