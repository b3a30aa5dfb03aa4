#include "upload/TAXPB100Job.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "upload/AllowanceMessage.h"

using namespace Qt::StringLiterals;

TAXPB100Job::TAXPB100Job(TdmBase *xDm) : AllowanceJob(xDm)
{
    PRID = u"TAXPB100"_s;
    Caption = Title();
    SelectTAXMD.connection = &BatchConnect;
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
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s));
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    PrepareSQL(&qryMain,
        u" SELECT *  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON "
        u"TAXMA.MA001=MC001  "
        u" WHERE (MC201='7' OR MC201='8') AND MC004='"_s
            + FMC004 + u"' AND MC263='N' AND MC008='' "_s
            + (OptionFlag(u"btnReload"_s) ? QString() : u" AND (MC272<>'Y') "_s)
            + (Glb->CustomID == u"TORWAND"_s ? u" AND (MC208='Y') "_s : QString()) + conditions
            + u" ORDER BY MC010 "_s);
    PrepareSQL(&SelectTAXMD, AllowanceLinesSQL());
    PrepareSQL(&UpdateTAXMC, AllowanceMarkSQL());
    PrepareStaging();
}

bool TAXPB100Job::StageDocument()
{
    const QString period = Str(qryMain, u"MC002"_s), serial = Str(qryMain, u"MC006"_s);
    if (Str(qryMain, u"MC005"_s).isEmpty())
        addResultError(u" 稅籍編號 不可空白!申報年月:"_s + period + u"流水號:"_s + serial);
    // Without a number every such voucher would share one staging key and one file.
    const QString number = Str(qryMain, u"MC211"_s);
    if (number.isEmpty()) {
        addResult(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:"_s + period + u"流水號:"_s + serial);
        return false;
    }
    DeleteStaged(number, MessageType(), period);
    RunSQL(&SelectTAXMD,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, true);
    if (SelectTAXMD.isEmpty())
        return false;
    const QString currency = GetSystemValue(u"SYS003"_s);
    const double rate = plat::trim(GetSystemValue(u"SYS004"_s)).toDouble();
    SelectTAXMD.first();
    const QVariantList header = AllowanceHeaderValues(
        SelectTAXMD, number, MessageType(), u"0000000000"_s, FBatchNo, currency, rate);
    InsertHeader(header);
    addResult(u"折讓證明單號碼:"_s + number);
    for (; !SelectTAXMD.eof(); SelectTAXMD.next())
        InsertLine(AllowanceLineValues(SelectTAXMD, header, Str(SelectTAXMD, u"MD007"_s), currency, rate));
    SelectTAXMD.close();
    return true;
}

QString TAXPB100Job::ReadBackSQL() const
{
    return AllowanceReadBackSQL(MessageType());
}

void TAXPB100Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildAllowanceXml(xRows, xDoc, true);
}

QN_REGISTER_JOB(TAXPB100Job, "TAXPB100")
