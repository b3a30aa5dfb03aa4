#include "upload/TAXPB97Job.h"

#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "upload/InvoiceMessages.h"

using namespace Qt::StringLiterals;

namespace {

const QString kJoins
    = u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON "
      u"COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON "
      u"TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "_s;
// Consumers, and companies the slip names no customer for.
const QString kBuyers = u" AND ((TG015='') OR ((TG015<>'') AND (TG007=''))) "_s;

} // namespace

TAXPB97Job::TAXPB97Job(TdmBase *xDm) : SlipInvoiceJob(xDm)
{
    PRID = u"TAXPB97"_s;
    Caption = Title();
    DeclareCondition(
        u"chkTG263ABC"_s, u"銷貨作廢+發票開立+發票作廢也上傳"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(
        u"chkB2C2B"_s, u"B2C2B(有統編,客戶全名TG007空白者)  "_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(
        u"chkTG263"_s, u"已發票作廢也能產生,且確認碼＝Y(TG263)"_s, ConditionKind::Flag, vt_String, u"N"_s);
    DeclareCondition(u"chkTG272"_s, u"已註銷重新產生(TG272=y)"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB97Job::Title()
{
    return u"C0401平台存證開立發票訊息[B2C]上傳資料產生作業(TAXPB97)"_s;
}

QString TAXPB97Job::Notes()
{
    return u"*. XML 檔名預設為 ：訊息類別-發票號碼-申報年月.XML\n"
           u"*. (發票聯數 TG016='7' OR TG016='8') AND 發票號碼TG014<>'' AND\n"
           u"   (統一編號TG015='' OR 客戶全名TG007='') AND 確認碼TG023='Y'\n"
           u"*.  已註銷重新產生(TG272=y) 打勾. 發票已作廢上傳也可產生"_s;
}

QString TAXPB97Job::XmlPathDescription() const
{
    return u"C0401平台存證開立發票訊息(B2C)上傳資料XML"_s;
}

void TAXPB97Job::MakeMainSQL()
{
    SlipInvoiceJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString conditions;
    AddInvoiceConditions(conditions);
    const QString reload = OptionFlag(u"btnReload"_s) ? QString() : u" AND ((TG259<>'Y') OR (TG272='y'))  "_s;
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + kJoins
            + u" WHERE (TG016='7' OR TG016='8') and TG014<>'' AND ((TG015='') OR ((TG015<>'') AND (TG007='')))  "_s
            + (OptionFlag(u"chkTG263ABC"_s) ? u"  AND ((TG023='V') or (TG023='Y'))  "_s
                                            : u"  AND TG023='Y'  "_s)
            + reload + conditions + u" ORDER BY TG014 "_s);
    // Every slip of the number and period takes part, confirmed or not.
    PrepareSQL(&qryCOPTG,
        u" SELECT (CASE WHEN TG007='' THEN COPMA.MA002 ELSE TG007 END)TG007C,COPTG.*,COPTH.*,COPMA.*,TAXMB.*,"
        u"CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS TAXMA005,TAXMA.MA006 AS TAXMA006,"
        u"TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + kJoins
            + u" AND TG038 BETWEEN MB002 AND MB003  LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001 "
              u" WHERE (TG016='7' OR TG016='8') AND TG014=:TG014 AND TG038=:TG038 AND TG014<>'' "_s
            + kBuyers + reload + u" AND ( NOT (TH005='' AND TH009='' AND TH013=0)) "_s + conditions
            + u" ORDER BY TH003 "_s);
    PrepareSQL(&UpdateCOPTG,
        u" UPDATE COPTG SET TG259='Y',TG272=(CASE WHEN TG272='y' THEN 'Y' WHEN (TG272 IS NULL OR TG272='') "
        u"THEN "
        u"'N'  ELSE TG272 END)  WHERE TG014=:TG014 AND TG038=:TG038 "_s);
    PrepareStaging();
}

QVariantList TAXPB97Job::headerValues(TDataSet &s) const
{
    QVariantList v = EmptyTaxwcValues();
    const QString buyer = Str(s, u"TG015"_s);
    const bool b2c2b = Str(s, u"TG007"_s).isEmpty() && !buyer.isEmpty();
    const QString kind = Str(s, u"TG017"_s);
    const bool zeroRate = kind == u"3"_s;
    v[WC(1)] = Str(s, u"TG014"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    v[WC(5)] = buyer.isEmpty() ? u"0000000000"_s : buyer;
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(7)] = MigTaxType(kind);
    v[WC(8)] = u"1"_s;
    v[WC(9)] = Str(s, u"TG001"_s);
    v[WC(10)] = Str(s, u"TG002"_s);
    v[WC(11)] = Str(s, u"TG254"_s);
    v[WC(12)] = Str(s, u"TG255"_s);
    v[WC(13)] = Str(s, u"TG256"_s);
    v[WC(14)] = Str(s, u"TG257"_s);
    v[WC(15)] = u"1"_s;
    v[WC(16)] = Str(s, u"TAXMA005"_s);
    v[WC(17)] = Str(s, u"TAXMA007"_s);
    v[WC(18)] = Str(s, u"TAXMA006"_s);
    v[WC(19)] = Str(s, u"TAXMA010"_s);
    if (b2c2b) {
        v[WC(22)] = buyer;
    } else {
        v[WC(22)] = Str(s, u"TG007C"_s).left(4);
        v[WC(23)] = Str(s, u"TG018"_s).isEmpty() ? Str(s, u"TG008"_s) : Str(s, u"TG018"_s);
        v[WC(24)] = Str(s, u"MA004"_s);
        v[WC(25)] = Str(s, u"MA006"_s);
        v[WC(26)] = Str(s, u"MA008"_s);
        v[WC(27)] = Str(s, u"MA009"_s);
    }
    v[WC(29)] = Str(s, u"TG253"_s);
    v[WC(30)] = QString(u"0"_s + Str(s, u"TG016"_s));
    v[WC(31)] = Str(s, u"TG257"_s) == u"Y"_s ? u"0"_s : Str(s, u"TG252"_s);
    v[WC(32)] = Num(s, u"TG044"_s);
    v[WC(34)] = 0.0;
    v[WC(35)] = zeroRate ? Num(s, u"TG012"_s) : 0.0;
    v[WC(36)] = zeroRate ? s.fieldByName(u"CMSMF300"_s).asString() : QString();
    InvoiceStateValues(s, v);
    v[WC(47)] = u"1"_s;
    v[WC(52)] = Str(s, u"TG269"_s);
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    v[WC(58)] = Str(s, u"TG251"_s);
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    if (zeroRate) {
        const QString clearance = Str(s, u"TG031"_s);
        v[WC(91)] = clearance == u"1"_s || clearance == u"2"_s ? clearance : u"1"_s;
    }
    return v;
}

void TAXPB97Job::LineAmounts(TDataSet &s, int, double xQuantity, QVariantList &v)
{
    const bool buyer = !Str(s, u"TG015"_s).isEmpty();
    const double amount = buyer ? Num(s, u"TH037"_s) : Num(s, u"TH037"_s) + Num(s, u"TH038"_s);
    v[WD(10)] = amount;
    v[WD(9)] = xQuantity == 0 ? 0.0 : RoundDec(3, amount / xQuantity);
    v[WD(14)] = buyer ? Num(s, u"TH038"_s) : 0.0;
    v[WD(16)] = Num(s, u"TH035"_s);
}

bool TAXPB97Job::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    // Another live slip of the period with the number refuses the invoice (also one of its own).
    QString message;
    if (!dm->CheckEINV0401(u"COPTG"_s, Str(qryCOPTG, u"TG038"_s), Str(qryCOPTG, u"TG001"_s),
            Str(qryCOPTG, u"TG002"_s), Str(qryCOPTG, u"TG014"_s), message)) {
        addResult(message);
        return false;
    }
    const QVariantList header = headerValues(qryCOPTG);
    const QString wc001 = header[WC(1)].toString(), wc003 = header[WC(3)].toString();
    InsertHeader(header);

    double taxable = 0, exempt = 0, zeroRate = 0, tax = 0, total = 0;
    QString slip;
    int counter = 0;
    for (; !qryCOPTG.eof(); qryCOPTG.next()) {
        const QString thisSlip = Str(qryCOPTG, u"TG001"_s) + u'-' + Str(qryCOPTG, u"TG002"_s);
        if (thisSlip != slip)
            addResult(u"發票號碼:"_s + wc001 + u" 銷貨單:"_s + thisSlip);
        slip = thisSlip;
        QVariantList line = LineValues(wc001, wc003, ++counter);
        line[WD(17)] = qryCOPTG.fieldByName(u"TG001"_s).asString(); // the slip keys untrimmed
        line[WD(18)] = qryCOPTG.fieldByName(u"TG002"_s).asString();
        InsertLine(line);
        const double amount = line[WD(10)].toDouble();
        const QString kind = Str(qryCOPTG, u"TG017"_s);
        (kind == u"3"_s ? zeroRate : kind == u"4"_s ? exempt : taxable) += amount;
        tax += line[WD(14)].toDouble();
        total = Num(qryCOPTG, u"TG045"_s) + Num(qryCOPTG, u"TG046"_s);
    }
    qryCOPTG.close();
    UpdateTotals(wc001, wc003, taxable, exempt, zeroRate, tax, 0, RoundDec(0, total));
    return true;
}

void TAXPB97Job::MarkSources()
{
    RunSQL(&UpdateCOPTG,
        QVariantList {
            qryMain.fieldByName(u"TG014"_s).asString(), qryMain.fieldByName(u"TG038"_s).asString() },
        0, true);
}

void TAXPB97Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildC0401Xml(xRows, xDoc);
}

QString TAXPB97Job::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

bool TAXPB97Job::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"TG014"_s).asString() + u":轉出有誤!!"_s + u'('
        + plat::errorText(xError) + u')');
    return true;
}

QN_REGISTER_JOB(TAXPB97Job, "TAXPB97")
