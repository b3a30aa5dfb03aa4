/*
 * Stages the cancelling of cashier bill invoices, with a reason the user must give, by steering
 * CashierBillJob through its hooks and leaving values, marks and XML to the shared cancel helpers.
 */
#include "upload/TAXPB107Job.h"

#include "core/SqlBuilders.h"
#include "jobs/JobRegistry.h"
#include "mig/InvoiceMessages.h"
#include "platform/Clock.h"
#include "platform/TrimText.h"
#include "upload/UserCondition.h"

using namespace Qt::StringLiterals;

TAXPB107Job::TAXPB107Job(TdmBase *xDm) : CashierBillJob(xDm)
{
    PRID = u"TAXPB107"_s;
    Caption = Title();
    condition(u"sp01"_s)->required = true;
    DeclareCondition(u"edWhere"_s, u"自訂SQL條件"_s, ConditionKind::Text);
    DeclareCondition(u"edReason"_s, u"註銷原因"_s, ConditionKind::Text, vt_String, DefaultReason()).required
        = true;
    DeclareCondition(u"chkTG259"_s, u"不管開立上傳碼"_s, ConditionKind::Flag, vt_String, u"N"_s);
    condition(u"btnReload"_s)->caption = u"已註銷重新產生"_s;
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票註銷狀態"_s;
}

QString TAXPB107Job::Title()
{
    return u"收銀單C0701 平台存證B2C註銷發票訊息(TAXPB107)"_s;
}

QString TAXPB107Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML\n*.註銷日期及時間: 以系統時間為主"_s;
}

QString TAXPB107Job::DefaultReason()
{
    return u"品名或數量或單價有修改"_s;
}

QString TAXPB107Job::XmlPathDescription() const
{
    return u"C0701 平台存證註銷發票訊息(B2C)上傳資料XML"_s;
}

void TAXPB107Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    // The constructor sets this too; repeating it after the base call keeps the condition required
    // whatever that call did to it.
    SetRequired(u"sp01"_s, true);
    FHaveMainSQL = false;
    QString reasonOnly; // the reason is required; it selects nothing
    // The text built here stays in the local string and is put into no statement, so the call
    // matters just for its handling of the condition.
    AddWhere(reasonOnly, u"edReason"_s, u"X"_s);
    PrepareCancels();
}

// The bill row is ignored: CancelValues gets the value list alone.
void TAXPB107Job::BillValues(TDataSet &, QVariantList &v)
{
    CancelValues(v);
}

void TAXPB107Job::MarkSources()
{
    MarkCancelledBill();
}

void TAXPB107Job::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildVoidInvoiceXml(r, d);
}

QN_REGISTER_JOB(TAXPB107Job, "TAXPB107")
