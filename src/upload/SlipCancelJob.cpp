/*
 * Annuls uploaded consumer e-invoices of sales slips. MakeMainSQL selects distinct invoice numbers
 * and periods and prepares the source and mark statements; StageDocument stages a header from the
 * first slip of one invoice; MarkSources then marks that slip and the matching closing bills. The
 * slip and invoice keys travel between the two in members, so MarkSources depends on StageDocument
 * having succeeded for the same invoice. No lines are staged, so the header read-back is enough
 * for the XML.
 */
#include "upload/SlipCancelJob.h"

#include "mig/InvoiceMessages.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// Uploaded consumer e-invoices of confirmed or voided slips.
const QString kUploaded = u" AND ((TG023='Y') OR (TG023='V')) and TG014<>'' AND TG259='Y' AND TG015='' "_s;

} // namespace

SlipCancelJob::SlipCancelJob(TdmBase *xDm) : SlipInvoiceJob(xDm)
{
    qryACRTA.connection = &BatchConnect;
    DeclareCondition(u"edReason"_s, u"註銷原因"_s, ConditionKind::Text).required = true;
    condition(u"sp01"_s)->required = true;
    condition(u"btnReload"_s)->caption = u"已註銷重新產生"_s;
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票註銷狀態"_s;
}

// Goes into the selection only. qryCOPTG repeats kUploaded itself, so an override that picks slips
// outside it finds no source row for them.
QString SlipCancelJob::SelectedSlips() const
{
    return kUploaded;
}

void SlipCancelJob::MakeMainSQL()
{
    SlipInvoiceJob::MakeMainSQL();
    SetRequired(u"sp01"_s, true); // the invoice dates, also when annulled invoices are taken again
    FHaveMainSQL = false;
    QString reasonOnly; // the reason is required; it selects nothing
    AddWhere(reasonOnly, u"edReason"_s, u"X"_s);
    QString conditions;
    AddInvoiceConditions(conditions);
    const QString again = OptionFlag(u"btnReload"_s) ? QString() : u" AND TG272<>'y' "_s;
    // Several slips can share an invoice; DISTINCT keeps one row per number and period.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + SlipUploadJoins
            + u" WHERE (TG016='7' OR TG016='8') "_s + SelectedSlips() + again + conditions
            + u" ORDER BY TG014 "_s);
    // Example for the sort: TG038 202403 with a track of 202403 to 202404 gives 0 and comes before
    // a track of 202401 to 202402, which gives 1. StageDocument takes the seller from the first
    // row.
    PrepareSQL(&qryCOPTG,
        u" SELECT COPTG.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS "
        u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + SlipUploadJoins
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE (TG016='7' OR TG016='8') AND "
              u"TG014=:TG014 "
              u"AND TG038=:TG038 "_s
            + kUploaded + again
            + conditions
            // The seller from the track whose months cover the period when there is one, else the first.
            + u" ORDER BY TG014,(CASE WHEN TG038 BETWEEN MB002 AND MB003 THEN 0 ELSE 1 END) "_s);
    PrepareSQL(&UpdateCOPTG, u" UPDATE COPTG SET TG272='y' WHERE TG001=:TG001 AND TG002=:TG002 "_s);
    PrepareSQL(&UpdateACRTA, u" UPDATE ACRTA SET  TA272='y' WHERE TA001=:TA001 AND TA002=:TA002  "_s);
    PrepareSQL(&qryACRTA,
        u"SELECT TA001,TA002,TA003 FROM ACRTA WHERE TA015=:TA015 AND TA016=:TA016  AND TA025='Y' AND TA259='Y'  "_s);
    PrepareStaging();
}

bool SlipCancelJob::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    TDataSet &s = qryCOPTG; // only the first slip of the invoice
    // Date and time come from this one reading, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = plat::now();
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"TG014"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    // The buyer is a consumer here, since kUploaded admits only slips with a blank TG015.
    v[WC(5)] = u"0000000000"_s;
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(8)] = u"1"_s;
    v[WC(31)] = u"0"_s;
    v[WC(39)] = now.toString(u"yyyyMMdd"_s);
    v[WC(40)] = now.toString(u"HH:mm:ss"_s);
    v[WC(42)] = u"N"_s;
    v[WC(44)] = Option(u"edReason"_s); // as typed
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    InsertHeader(v);
    // Kept untrimmed because they are the key values for the statements in MarkSources, which
    // trims them for the listing only.
    FNumber = s.fieldByName(u"TG014"_s).asString();
    FDate = s.fieldByName(u"TG021"_s).asString();
    FSlipType = s.fieldByName(u"TG001"_s).asString();
    FSlipNo = s.fieldByName(u"TG002"_s).asString();
    qryCOPTG.close();
    return true;
}

void SlipCancelJob::MarkSources()
{
    const QString dashes(54, u'-');
    addResult(dashes);
    addResult(u"發票號碼"_s + FNumber.trimmed());
    addResult(dashes);
    addResult(u"銷貨單"_s + FSlipType.trimmed() + u'-' + FSlipNo.trimmed());
    RunSQL(&UpdateCOPTG, QVariantList { FSlipType, FSlipNo }, 0, true);
    // The closing bills are found by invoice number and invoice date (TA015, TA016), not by slip.
    // When there are none, the slip alone is marked.
    RunSQL(&qryACRTA, QVariantList { FNumber, FDate }, 0, true);
    for (qryACRTA.first(); !qryACRTA.eof(); qryACRTA.next()) {
        RunSQL(&UpdateACRTA,
            QVariantList {
                qryACRTA.fieldByName(u"TA001"_s).asString(), qryACRTA.fieldByName(u"TA002"_s).asString() },
            0, true);
        addResult(u"結帳單"_s + Str(qryACRTA, u"TA001"_s) + u'-' + Str(qryACRTA, u"TA002"_s));
    }
    qryACRTA.close();
    addResult(dashes);
}

void SlipCancelJob::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildVoidInvoiceXml(r, d);
}

QString SlipCancelJob::ReadBackSQL() const
{
    return HeaderReadBackSQL(MessageType());
}

bool SlipCancelJob::DocumentFailed(const std::exception &xError)
{
    return NumberFailed(xError, false);
}
