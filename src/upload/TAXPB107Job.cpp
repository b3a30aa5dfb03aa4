#include "upload/TAXPB107Job.h"

#include "core/SqlBuilders.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/DelphiText.h"
#include "upload/InvoiceMessages.h"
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

QString TAXPB107Job::customCondition()
{
    const QString text = plat::trim(Option(u"edWhere"_s));
    if (text.isEmpty())
        return QString();
    JustDoSQL(&qryTemp, u" SELECT * FROM POSTA WHERE 1=0 "_s, FqryTemp, 0, true);
    QStringList columns;
    for (int i = 0; i < qryTemp.fieldCount(); ++i)
        columns << qryTemp.field(i)->fieldName();
    qryTemp.close();
    QString where, reason;
    if (!UserCondition(text, columns, u"A"_s, where, reason)) {
        const QString message = u"自訂SQL條件不合法("_s + reason + u"):"_s + text;
        addResult(u"XXX "_s + message);
        RefuseCondition(message);
    }
    return where;
}

void TAXPB107Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    SetRequired(u"sp01"_s, true);
    FHaveMainSQL = false;
    QString reasonOnly; // the reason is required; it selects nothing
    AddWhere(reasonOnly, u"edReason"_s, u"X"_s);
    QString where = u" WHERE  TAXNO<>'' AND A.INVKIND='4'  "_s + customCondition();
    if (!OptionFlag(u"chkTG259"_s))
        where += u"  AND TG259='Y' "_s;
    // Ticked leaves out the bills already cancelled; unticked takes them again.
    if (OptionFlag(u"btnReload"_s))
        where += u"  AND TG272<>'y'  "_s;
    AddBillConditions(where);
    PrepareSQL(&qryMain, u" SELECT DISTINCT TAXNO,DATE1  FROM POSTA AS A "_s + where + u" ORDER BY TAXNO "_s);
    PrepareBillQueries(u" WHERE  TAXNO<>''  AND  TAXNO=:TAXNO AND DATE1=:DATE1  "_s,
        u" UPDATE POSTA SET TG272='y' WHERE TAXNO=:TAXNO AND DATE1=:DATE1     "_s);
}

void TAXPB107Job::BillValues(TDataSet &, QVariantList &v)
{
    const QDateTime now = plat::now();
    v[WC(39)] = now.toString(u"yyyyMMdd"_s);
    v[WC(40)] = now.toString(u"HH:mm:ss"_s);
    v[WC(44)] = Option(u"edReason"_s); // as typed
}

void TAXPB107Job::MarkSources()
{
    addResult(u"發票號碼:"_s + FNumber + u" 收銀單:"_s + FStoreNo + u'-' + FPosNo);
    MarkBill();
}

void TAXPB107Job::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildVoidInvoiceXml(r, d);
}

QN_REGISTER_JOB(TAXPB107Job, "TAXPB107")
