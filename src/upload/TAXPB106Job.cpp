/*
 * Stages the void of cashier bill invoices by filling in the hooks of CashierBillJob: the
 * constructor names the conditions to select by, MakeMainSQL prepares the void statements, and the
 * remaining overrides pass each bill's values, mark and XML to shared void helpers.
 */
#include "upload/TAXPB106Job.h"

#include "jobs/JobRegistry.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB106Job::TAXPB106Job(TdmBase *xDm) : CashierBillJob(xDm, u"rgTG260"_s, u"選擇發票作廢日期"_s)
{
    PRID = u"TAXPB106"_s;
    Caption = Title();
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票作廢上傳碼"_s;
    // The same condition name is passed to the base constructor above, so change both together.
    FDateRange = u"rgTG260"_s;
    FNumberList = u"sp03"_s;
    FNumberRange = u"sp04"_s;
    SetDateMessages(u"發票作廢日期"_s);
}

QString TAXPB106Job::Title()
{
    return u"收銀單C0501平台存證作廢發票訊息[B2C]上傳資料產生作業(TAXPB106)"_s;
}

QString TAXPB106Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB106Job::XmlPathDescription() const
{
    return u"C0501平台存證作廢發票訊息(B2C)上傳資料XML"_s;
}

void TAXPB106Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    PrepareVoids();
}

void TAXPB106Job::BillValues(TDataSet &s, QVariantList &v)
{
    VoidValues(s, v);
}

void TAXPB106Job::MarkSources()
{
    MarkBillBetweenRules();
}

void TAXPB106Job::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildCancelInvoiceXml(r, d);
}

QN_REGISTER_JOB(TAXPB106Job, "TAXPB106")
