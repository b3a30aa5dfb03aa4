#include "upload/TAXPB147Job.h"

#include "jobs/JobRegistry.h"
#include "upload/AllowanceMessage.h"
#include "upload/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB147Job::TAXPB147Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB147"_s;
    Caption = Title();
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, u"2"_s);
    DeclareCondition(u"rgMC007"_s, u"開立日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC260"_s, u"作廢日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"rgMC010"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"選擇發票號碼"_s, ConditionKind::List);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫折讓單作廢上傳碼(MC264)"_s;
    // No date range of the frame: the void dates are required by their control.
}

QString TAXPB147Job::Title()
{
    return u"G0501 作廢折讓證明單上傳(TAXPB147)"_s;
}

void TAXPB147Job::MakeMainSQL()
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
        u" SELECT *,TAXMA.MA003 AS TAXMA003,  (CASE MC008 WHEN '' THEN '0000000000' ELSE MC008 END) AS "
        u"MC008A  "
        u"FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON TAXMA.MA001=MC001  "
        u" WHERE  (MC201='7' OR MC201='8') AND  MC004='"_s
            + FMC004 + u"' AND MC272='Y' AND MC263='Y' AND MC260<>'' AND MC261<>'' AND MC262<>'' "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u"   AND MC264='N'  "_s) + conditions
            + u" ORDER BY MC010 "_s);
    PrepareSQL(&UpdateTAXMC, AllowanceVoidMarkSQL());
    PrepareStaging();
}

bool TAXPB147Job::StageDocument()
{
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
