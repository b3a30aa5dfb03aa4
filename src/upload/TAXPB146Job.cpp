#include "upload/TAXPB146Job.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "upload/AllowanceMessage.h"
#include "upload/InvoiceMessages.h"

using namespace Qt::StringLiterals;

TAXPB146Job::TAXPB146Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB146"_s;
    Caption = Title();
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, u"2"_s);
    DeclareCondition(u"rgMC007"_s, u"折讓開立日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC010"_s, u"發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"發票號碼"_s, ConditionKind::List);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票開立上傳碼 "_s;
    FDateRange = u"rgMC007"_s;
    FNumberList = u"msMC010"_s;
    FNumberRange = u"rgMC010"_s;
    FDateEmptyMessage = u"發票日期不可空白!!"_s;
    FDateOrNumberMessage = u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s;
}

QString TAXPB146Job::Title()
{
    return u"G0401 開立折讓證明單上傳(TAXPB146)"_s;
}

void TAXPB146Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s));
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    PrepareSQL(&qryMain,
        u" SELECT *,  (CASE MC008 WHEN '' THEN '0000000000' ELSE MC008 END) AS MC008A  FROM TAXMC   LEFT "
        u"JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON TAXMA.MA001=MC001  "
        u" WHERE (MC201='7' OR MC201='8') AND MC004='"_s
            + FMC004 + u"' AND MC263='N' "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u" AND (MC272<>'Y') "_s)
            + (Glb->CustomID == u"TORWAND"_s ? u" AND (MC208='Y') "_s : QString()) + conditions
            + u" ORDER BY MC010 "_s);
    PrepareSQL(&SelectTAXMD, AllowanceLinesSQL());
    PrepareSQL(&UpdateTAXMC, AllowanceMarkSQL());
    PrepareStaging();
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
    BuildAllowanceXml(xRows, xDoc, false);
    xRows.first();
    CheckNotNegative(xRows, Str(xRows, u"WC001"_s), Str(xRows, u"WC003"_s),
        { { u"WC064"_s, u"TotalAmount"_s }, { u"WC063"_s, u"TaxAmount"_s } });
}

QN_REGISTER_JOB(TAXPB146Job, "TAXPB146")
