#include "upload/TAXPB101Job.h"

#include "jobs/JobRegistry.h"
#include "upload/AllowanceMessage.h"
#include "upload/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB101Job::TAXPB101Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB101"_s;
    Caption = Title();
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, u"2"_s);
    DeclareCondition(u"rgMC007"_s, u"開立日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC260"_s, u"作廢日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"rgMC010"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"選擇發票號碼"_s, ConditionKind::List);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫折讓單作廢上傳碼(MC264)"_s;
    // No date range of the frame: the void dates are required by their control.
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
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s));
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    AddWhere(conditions, u"rgMC260"_s, u"MC260"_s, u" AND "_s);
    PrepareSQL(&qryMain,
        u" SELECT *,TAXMA.MA003 AS TAXMA003  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN "
        u"TAXMA "
        u"ON TAXMA.MA001=MC001   WHERE  (MC201='7' OR MC201='8') AND  MC004='"_s
            + FMC004
            + u"' AND MC272='Y' AND MC263='Y' AND MC008='' AND MC260<>'' AND MC261<>'' AND MC262<>'' "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u"   AND MC264='N'  "_s) + conditions
            + u" ORDER BY MC010 "_s);
    PrepareSQL(&UpdateTAXMC, AllowanceVoidMarkSQL());
    PrepareStaging();
}

bool TAXPB101Job::StageDocument()
{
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
