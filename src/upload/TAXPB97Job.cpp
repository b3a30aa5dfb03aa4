/*
 * Uploads sales slip invoices of consumers, and of companies without a customer name, as C0401
 * messages. MakeMainSQL lists the invoices and prepares the line query and the upload mark,
 * SlipStorageJob supplies the joins and the staging, and BuyerValues decides which buyer details
 * go into the header.
 */
#include "upload/TAXPB97Job.h"

#include "jobs/JobRegistry.h"
#include "mig/InvoiceMessages.h"

using namespace Qt::StringLiterals;

namespace {

// Consumers, and companies the slip names no customer for.
const QString kBuyers = u" AND ((TG015='') OR ((TG015<>'') AND (TG007=''))) "_s;

} // namespace

TAXPB97Job::TAXPB97Job(TdmBase *xDm) : SlipStorageJob(xDm)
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
    SlipStorageJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString conditions;
    AddInvoiceConditions(conditions);
    // A slip is due when it is not yet uploaded or when TG272 is 'y'. One with TG259 'Y' and TG272
    // 'y' is therefore taken again without the reload option.
    const QString reload = OptionFlag(u"btnReload"_s) ? QString() : u" AND ((TG259<>'Y') OR (TG272='y'))  "_s;
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + Joins()
            + u" WHERE (TG016='7' OR TG016='8') and TG014<>'' AND ((TG015='') OR ((TG015<>'') AND (TG007='')))  "_s
            + (OptionFlag(u"chkTG263ABC"_s) ? u"  AND ((TG023='V') or (TG023='Y'))  "_s
                                            : u"  AND TG023='Y'  "_s)
            + reload + conditions + u" ORDER BY TG014 "_s);
    // Every slip of the number and period takes part, confirmed or not. A line of no
    // name, unit and price is left out unless it carries an amount.
    PrepareSQL(&qryCOPTG,
        SourceSQL(u"MA002"_s)
            + u" WHERE (TG016='7' OR TG016='8') AND TG014=:TG014 AND TG038=:TG038 AND TG014<>'' "_s + kBuyers
            + reload + u" AND ( NOT (TH005='' AND TH009='' AND TH013=0 AND TH037=0 AND TH038=0)) "_s
            + conditions + u" ORDER BY TH003 "_s);
    // The mark covers all slips of the number and period, whatever conditions the user chose.
    PrepareSQL(&UpdateCOPTG, IssueMarkSQL(u"COPTG"_s, u" WHERE TG014=:TG014 AND TG038=:TG038 "_s));
    PrepareStaging();
}

void TAXPB97Job::BuyerValues(TDataSet &s, QVariantList &v) const
{
    const QString buyer = Str(s, u"TG015"_s);
    // A company without a customer name gets its id, such as '12345678', in WC(22) and nothing
    // else; the early return keeps address and contact fields untouched.
    if (Str(s, u"TG007"_s).isEmpty() && !buyer.isEmpty()) { // B2C2B
        v[WC(22)] = buyer;
        return;
    }
    // Other buyers get at most the first four characters of TG007C in place of an id, so 'ABCDEF'
    // is staged as 'ABCD'.
    v[WC(22)] = Str(s, u"TG007C"_s).left(4);
    // TG018 comes first, with TG008 as the fallback when it is blank.
    v[WC(23)] = Str(s, u"TG018"_s).isEmpty() ? Str(s, u"TG008"_s) : Str(s, u"TG018"_s);
    v[WC(24)] = Str(s, u"MA004"_s);
    v[WC(25)] = Str(s, u"MA006"_s);
    v[WC(26)] = Str(s, u"MA008"_s);
    v[WC(27)] = Str(s, u"MA009"_s);
}

void TAXPB97Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    BuildC0401Xml(xRows, xDoc);
}

QN_REGISTER_JOB(TAXPB97Job, "TAXPB97")
