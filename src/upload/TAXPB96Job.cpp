/*
 * Uploads voided allowances of business buyers as B0501 messages on top of AllowanceJob.
 * MakeMainSQL selects the voids, and each is staged and read back as a header alone.
 */
#include "upload/TAXPB96Job.h"

#include "jobs/JobRegistry.h"
#include "mig/AllowanceMessage.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB96Job::TAXPB96Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB96"_s;
    Caption = Title();
    FKeepNumberBlanks = true;
    DeclareVoidDateConditions(u"選擇折讓單作廢日期"_s, u"2"_s);
}

QString TAXPB96Job::Title()
{
    return u"B0501 B2B存證作廢折讓證明單上傳(TAXPB96)"_s;
}

QString TAXPB96Job::Notes()
{
    return u"*. XML 檔名預設為 ：訊息類別-發票號碼-\n申報年月.XML\n*.折讓證明單號碼(Allowance Number)= \n"
           u"substring(稅籍編號MC005,1,3)+申報年月\n(MC002)+流水號(MC006) 共16碼"_s;
}

QString TAXPB96Job::XmlPathDescription() const
{
    return u"B0501平台存證作廢折讓證明單訊息(B2B)上傳資料XML"_s;
}

void TAXPB96Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    // The filter keeps allowances that have a buyer id and the print mark MC257='Y'; a NULL in
    // either column excludes the row.
    PrepareVoidRun(u"*,TAXMA.MA003 AS TAXMA003"_s, u" AND MC008<>'' and MC257='Y' "_s);
}

bool TAXPB96Job::StageDocument()
{
    // MC008 needs no ten-zero substitute as in TAXPB147Job, because the filter above lets no blank
    // id through.
    return StageAllowanceVoid(Str(qryMain, u"MC008"_s), QString());
}

QString TAXPB96Job::ReadBackSQL() const
{
    return HeaderReadBackSQL(MessageType());
}

void TAXPB96Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildCancelAllowanceXml(xRows, xDoc, false);
}

QN_REGISTER_JOB(TAXPB96Job, "TAXPB96")
