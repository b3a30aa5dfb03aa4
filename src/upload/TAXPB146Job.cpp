/*
 * Uploads allowances as G0401 messages on top of AllowanceJob. MakeMainSQL prepares the selection,
 * StageDocument stages one allowance, and BuildXml turns the rows read back into the message.
 */
#include "upload/TAXPB146Job.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB146Job::TAXPB146Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB146"_s;
    Caption = Title();
    DeclareIssueConditions(u"折讓開立日期"_s, u"發票日期"_s);
}

QString TAXPB146Job::Title()
{
    return u"G0401 開立折讓證明單上傳(TAXPB146)"_s;
}

void TAXPB146Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // MC008A turns a blank buyer id into ten zeros, which AllowanceBuyer then hands over for
    // staging; any other value passes unchanged.
    PrepareIssueRun(u"*,  (CASE MC008 WHEN '' THEN '0000000000' ELSE MC008 END) AS MC008A"_s, QString());
}

bool TAXPB146Job::StageDocument()
{
    CheckTaxRegistration();
    return StageAllowance();
}

QString TAXPB146Job::AllowanceBuyer(TDataSet &xLine)
{
    return Str(xLine, u"MC008A"_s);
}

QString TAXPB146Job::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

void TAXPB146Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildAllowanceXml(xRows, xDoc, AllowanceTree::Storage);
    // The check names the document by WC001 and WC003 of the current row, so the cursor is put on
    // the first row before they are read.
    xRows.first();
    CheckNotNegative(xRows, Str(xRows, u"WC001"_s), Str(xRows, u"WC003"_s),
        { { u"WC064"_s, u"TotalAmount"_s }, { u"WC063"_s, u"TaxAmount"_s } });
}

QN_REGISTER_JOB(TAXPB146Job, "TAXPB146")
