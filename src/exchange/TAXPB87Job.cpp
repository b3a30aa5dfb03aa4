/*
 * Selects rejected invoices, stages one A0302 header for each and builds its XML from the staged
 * row. MakeMainSQL prepares two queries: qryMain gives the invoice number and period, and qryCOPTG
 * gives the slips of that pair together with their received A0301. StageDocument copies from the
 * second into TAXWC, ReadBackSQL finds that row again by batch, number and period, and BuildXml
 * writes it. TAXPB86 can start this job for a single number through sp04.
 */
#include "exchange/TAXPB87Job.h"

#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// The TAXMB join supplies MB001, which the slip query needs to reach TAXMA, so that further join
// has to stand after this text.
const QString kSlipJoins
    = u"  LEFT JOIN COPMA AS COPMA ON COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011 "
      u" LEFT JOIN TAXMB AS TAXMB ON TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "_s;
// WC090 '2' picks received rows, while this job stages its own with '1'. Being a left join it
// filters nothing by itself; both queries add "WC001 IS NOT NULL" to drop slips with no A0301.
const QString kA0301
    = u" LEFT JOIN TAXWC AS TAXWC ON TG014=WC001 AND WC002='A0301' AND WC004=TG021 AND WC090='2' "_s;
// Return date, time and reason must all be filled. TAXPB86 writes the three together, but a slip
// whose reason is blank is not selected.
const QString kRejected
    = u" and TG014<>'' AND TG259='Y' AND TG015<>'' AND TG257='N'  AND TG268<>'' AND TG269<>'' "
      u"AND TG270<>'' "_s;

} // namespace

TAXPB87Job::TAXPB87Job(TdmBase *xDm) : SlipInvoiceJob(xDm)
{
    PRID = u"TAXPB87"_s;
    Caption = Title();
    DeclareCondition(u"sp05"_s, u"選擇退回(拒收)日期"_s, ConditionKind::Range, vt_Date);
    // No reload and no marking: every run takes what its conditions admit.
    condition(u"btnReload"_s)->isCondition = false;
    condition(u"chkUPDATE"_s)->isCondition = false;
    FDateRange.clear();
    SetDateMessages(u"退回(拒收)日期"_s);
}

QString TAXPB87Job::Title()
{
    return u"A0302 B2B交換退回發票賣方確認傳送作業(TAXPB87)"_s;
}

QString TAXPB87Job::Notes()
{
    return u"*. XML 檔名預設為 ：\n訊息類別-發票號碼-申報年月.XML"_s;
}

QString TAXPB87Job::XmlPathDescription() const
{
    return u"A0302退回發票接收確認訊息(B2B)上傳資料XML"_s;
}

void TAXPB87Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString where;
    AddWhere(where, u"sp01"_s, u"TG021"_s, u" AND "_s);
    AddWhere(where, u"sp05"_s, u"TG268"_s, u" AND "_s);
    AddWhere(where, u"sp02"_s, u"TG001"_s);
    AddWhere(where, u"sp03"_s, u"TG014"_s);
    AddWhere(where, u"sp04"_s, u"TG014"_s, u" AND "_s);
    // DISTINCT reduces an invoice spread over several slips to one row: three slips with the same
    // number and period give one file.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + kSlipJoins + kA0301
            + u" WHERE (TG016='7' OR TG016='8')"_s + kRejected + u" AND WC001 IS NOT NULL "_s + where
            + u" ORDER BY TG014 "_s);
    // Repeats the conditions of the main query so that both see the same slips, and brings in the
    // TAXWC columns StageDocument copies.
    PrepareSQL(&qryCOPTG,
        u" SELECT COPTG.*,TAXWC.*  FROM COPTG "_s + kSlipJoins
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001 "_s + kA0301
            + u" WHERE  (TG016='7' OR TG016='8') AND TG014=:TG014 AND TG038=:TG038"_s + kRejected
            + u" AND WC001 IS NOT NULL "_s + where + u" ORDER BY TG014 "_s);
    PrepareStaging();
}

void TAXPB87Job::FreeBatch()
{
    const auto [rejectFrom, rejectTo] = OptionRange(u"sp05"_s);
    const auto [numberFrom, numberTo] = OptionRange(u"sp04"_s);
    // A range counts only with both ends filled. A start date alone, or just invoice dates or slip
    // types, stops the run here with a message before anything is staged.
    const bool rejectDates = !plat::trim(rejectFrom).isEmpty() && !plat::trim(rejectTo).isEmpty();
    const bool numberRange = !plat::trim(numberFrom).isEmpty() && !plat::trim(numberTo).isEmpty();
    if (!rejectDates && OptionList(u"sp03"_s).isEmpty() && !numberRange) {
        addResult(u"XXX "_s + FDateOrNumberMessage);
        ShowMessage(FDateOrNumberMessage);
        return;
    }
    SlipInvoiceJob::FreeBatch();
}

bool TAXPB87Job::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    TDataSet &s = qryCOPTG;
    QVariantList v = EmptyTaxwcValues();
    const QString number = Str(s, u"TG014"_s);
    v[WC(1)] = number;
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    // Parties and reject data come from the A0301 row, not the slip. The column name is padded to
    // three digits, so 5 reads WC005 and 45 reads WC045.
    for (int column : { 5, 6, 45, 46, 68 })
        v[WC(column)] = Str(s, u"WC"_s + QString::number(column).rightJustified(3, u'0'));
    v[WC(8)] = u"1"_s;
    v[WC(42)] = u"N"_s;
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    // Batch, number, period, message type and the '1' in WC090 are what ReadBackSQL searches by; a
    // change to one of them must be made in both places.
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    // s refers to this query, so every value has to be in v before it closes.
    qryCOPTG.close();
    InsertHeader(v);
    const QString rule(54, u'-');
    addResult(rule);
    addResult(u"發票號碼"_s + number);
    addResult(rule);
    return true;
}

QString TAXPB87Job::ReadBackSQL() const
{
    return u" SELECT *  FROM TAXWC  WHERE WC002='A0302' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND "
           u"WC003=:WC003  ORDER BY WC001 "_s;
}

void TAXPB87Job::BuildXml(TDataSet &r, MigDocument &d)
{
    const auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    d.add(u"RejectInvoiceNumber"_s, t(u"WC001"_s).trimmed()); // stored padded
    d.add(u"InvoiceDate"_s, t(u"WC004"_s));
    d.add(u"BuyerId"_s, t(u"WC005"_s));
    d.add(u"SellerId"_s, t(u"WC006"_s));
    d.add(u"RejectDate"_s, t(u"WC045"_s));
    d.add(u"RejectTime"_s, t(u"WC046"_s));
    // Written as an empty element. The reject reason is staged in WC068 but has no element in this
    // message.
    d.add(u"Remark"_s, QString());
}

bool TAXPB87Job::DocumentFailed(const std::exception &xError)
{
    // A failing statement has added its error line already; the run stops.
    if (!dynamic_cast<const plat::Abort *>(&xError))
        addResultError(plat::errorText(xError));
    return false;
}

QN_REGISTER_JOB(TAXPB87Job, "TAXPB87")
