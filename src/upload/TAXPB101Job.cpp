#include "upload/TAXPB101Job.h"

#include "jobs/JobRegistry.h"
#include "upload/AllowanceMessage.h"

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

QString TAXPB101Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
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
    PrepareSQL(&UpdateTAXMC,
        u" UPDATE TAXMC SET MC264='Y'  WHERE MC001=:MC001 AND MC002=:MC002 AND MC006=:MC006  "_s);
    PrepareStaging();
}

bool TAXPB101Job::StageDocument()
{
    const QString number = Str(qryMain, u"MC211"_s), period = Str(qryMain, u"MC002"_s);
    // Without a number every such voucher would share one staging key and one file.
    if (number.isEmpty()) {
        addResult(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:"_s + period + u"流水號:"_s
            + Str(qryMain, u"MC006"_s));
        return false;
    }
    DeleteStaged(number, MessageType(), period);
    TDataSet &s = qryMain;
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = number;
    v[WC(2)] = MessageType();
    v[WC(3)] = period;
    v[WC(4)] = Str(s, u"MC007"_s);
    v[WC(5)] = u"0000000000"_s;
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(8)] = u"1"_s;
    v[WC(31)] = u"0"_s;
    v[WC(39)] = Str(s, u"MC260"_s);
    v[WC(40)] = Str(s, u"MC261"_s);
    v[WC(41)] = Str(s, u"MC263"_s);
    v[WC(42)] = u"N"_s;
    v[WC(44)] = Str(s, u"MC262"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXMC"_s;
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    InsertHeader(v);
    addResult(u"折讓證明單號碼:"_s + number);
    return true;
}

QString TAXPB101Job::ReadBackSQL() const
{
    return u" SELECT *  FROM TAXWC  WHERE WC002='D0501' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND "
           u"WC003=:WC003  ORDER BY WC001 "_s;
}

void TAXPB101Job::BuildXml(TDataSet &r, MigDocument &d)
{
    r.first();
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"CancelAllowanceNumber"_s, t(u"WC001"_s));
    d.add(u"AllowanceDate"_s, t(u"WC004"_s));
    d.add(u"BuyerId"_s, t(u"WC005"_s));
    d.add(u"SellerId"_s, t(u"WC006"_s));
    d.add(u"CancelDate"_s, t(u"WC039"_s));
    d.add(u"CancelTime"_s, t(u"WC040"_s));
    d.add(u"CancelReason"_s, t(u"WC044"_s));
    d.add(u"Remark"_s, QString());
}

QN_REGISTER_JOB(TAXPB101Job, "TAXPB101")
