/*
 * Selects consumer allowances, checks the tax registration before staging each one, and reads the
 * staged header and lines back to build its XML. The staging and the tree come from the shared
 * allowance code; this job supplies the conditions, the filter and the storage form of the tree.
 */
#include "upload/TAXPB100Job.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB100Job::TAXPB100Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB100"_s;
    Caption = Title();
    DeclareIssueConditions(u"折讓開立日期"_s, u"發票日期"_s);
}

QString TAXPB100Job::Title()
{
    return u"D0401平台存證折讓證明單B2C產生作業(TAXPB100)"_s;
}

QString TAXPB100Job::XmlPathDescription() const
{
    return u"D0401平台開立(傳送)折讓證明單通知訊息(B2C)上傳資料XML路徑 "_s;
}

void TAXPB100Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // The empty MC008 limits the run to records without a buyer number.
    PrepareIssueRun(u"*"_s, u" AND MC008='' "_s);
}

bool TAXPB100Job::StageDocument()
{
    CheckTaxRegistration();
    return StageAllowance();
}

QString TAXPB100Job::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

void TAXPB100Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildAllowanceXml(xRows, xDoc, AllowanceTree::StorageWithAttachment);
}

QN_REGISTER_JOB(TAXPB100Job, "TAXPB100")
