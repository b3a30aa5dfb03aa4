/*
 * Stages the void of an invoice as a single header without lines, then marks the slips and closing
 * bills it came from. MakeMainSQL prepares every statement from one shared filter; StageDocument
 * stages the first source row and keeps its key in FSourceKey; MarkSources works from that key, so
 * it may run only after a successful StageDocument. Derived jobs supply the invoice filter, the
 * buyer and the result lines.
 */
#include "mig/SlipVoidJob.h"

#include "mig/InvoiceMessages.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// Invoices whose issue is uploaded, voided with a date, time and reason.
const QString kVoided = u" AND TG259='Y' AND TG263='Y' AND TG260<>'' AND TG261<>'' AND TG262<>'' "_s;

} // namespace

// The condition is declared under the name the derived job passes, and MakeMainSQL later looks it
// up by the same name in FVoidRange.
SlipVoidJob::SlipVoidJob(TdmBase *xDm, const QString &xVoidRange)
    : SlipInvoiceJob(xDm), FVoidRange(xVoidRange)
{
    for (TADOQuery *query : { &qryCOPTG2, &qryACRTA })
        query->connection = &BatchConnect;
    DeclareCondition(xVoidRange, u"選擇發票作廢日期"_s, ConditionKind::Range, vt_Date);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票作廢上傳碼"_s;
    FDateRange = xVoidRange; // the void dates; the invoice dates are optional here
}

void SlipVoidJob::MakeMainSQL()
{
    // The base version runs first, so the statements prepared below are the ones that stand.
    SlipInvoiceJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString conditions;
    AddWhere(conditions, u"sp01"_s, u"TG021"_s, u" AND "_s);
    AddWhere(conditions, FVoidRange, u"TG260"_s, u" AND "_s);
    AddWhere(conditions, u"sp02"_s, u"TG001"_s);
    AddWhere(conditions, u"sp03"_s, u"TG014"_s);
    AddWhere(conditions, u"sp04"_s, u"TG014"_s, u" AND "_s);
    // A normal run takes only invoices still at TG264='N'. MarkSources sets 'Y', so a later run
    // passes them over unless btnReload is on.
    const QString reload = OptionFlag(u"btnReload"_s) ? QString() : u" AND (TG264='N') "_s;
    // The list of invoices and their source rows share this filter, so an invoice in qryMain is
    // read under the same conditions that selected it.
    const QString invoices = InvoiceFilter() + kVoided + reload + conditions;
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + SlipUploadJoins
            + u" WHERE (TG016='7' OR TG016='8') and TG014<>'' "_s + invoices + u" ORDER BY TG014 "_s);
    // The seller from the track whose months cover the period when there is one, else the first.
    PrepareSQL(&qryCOPTG,
        u" SELECT COPTG.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS "
        u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + SlipUploadJoins
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE (TG016='7' OR TG016='8') AND "
              u"TG014=:TG014 "
              u"AND TG038=:TG038 and TG014<>'' "_s
            + invoices + u" ORDER BY TG014,(CASE WHEN TG038 BETWEEN MB002 AND MB003 THEN 0 ELSE 1 END) "_s);
    // The marks go by number, TG021 and TG015, not by number and period as qryCOPTG does. The
    // ACRTA statements take the same three values, in the same order, as TA015, TA016 and TA007.
    PrepareSQL(&qryCOPTG2,
        u"SELECT TG001,TG002,TG003 FROM COPTG WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015 "_s);
    PrepareSQL(&qryACRTA,
        u"SELECT TA001,TA002,TA003 FROM ACRTA WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007 "_s);
    PrepareSQL(
        &UpdateCOPTG, u" UPDATE COPTG SET TG264='Y' WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015 "_s);
    PrepareSQL(&UpdateACRTA,
        u" UPDATE ACRTA SET TA264='Y' WHERE  TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007 "_s);
    PrepareStaging();
}

bool SlipVoidJob::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    // Only the first row is used. The sort of qryCOPTG puts a track whose months cover the period
    // ahead of the others, and that decides the seller staged in WC006.
    TDataSet &s = qryCOPTG;
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"TG014"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    v[WC(5)] = StagedBuyer(s);
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(8)] = u"1"_s;
    v[WC(39)] = Str(s, u"TG260"_s);
    v[WC(40)] = Str(s, u"TG261"_s);
    v[WC(41)] = Str(s, u"TG263"_s);
    v[WC(42)] = u"N"_s;
    v[WC(43)] = Str(s, u"TG267"_s);
    v[WC(44)] = Str(s, u"TG262"_s);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    // The hook comes last before the insert, so it sees the full header and its changes are what
    // is staged.
    AdjustHeader(v);
    InsertHeader(v);
    // The key must be taken while the query is still open; MarkSources runs after it is closed.
    FSourceKey = { s.fieldByName(u"TG014"_s).asString(), s.fieldByName(u"TG021"_s).asString(),
        s.fieldByName(u"TG015"_s).asString() };
    qryCOPTG.close();
    return true;
}

void SlipVoidJob::MarkSources()
{
    // Both lists stay open until ListMarks has read them, so they are closed only at the end.
    RunSQL(&qryCOPTG2, FSourceKey, 0, true);
    RunSQL(&qryACRTA, FSourceKey, 0, true);
    RunSQL(&UpdateCOPTG, FSourceKey, 0, true);
    RunSQL(&UpdateACRTA, FSourceKey, 0, true);
    // Only the number shown in the results is trimmed; the statements get the key as it was read.
    ListMarks(FSourceKey.value(0).toString().trimmed(), qryACRTA, qryCOPTG2);
    qryACRTA.close();
    qryCOPTG2.close();
}

void SlipVoidJob::ListMarksBetweenRules(const QString &xNumber, TDataSet &xBills, TDataSet &xSlips)
{
    const QString rule(54, u'-');
    addResult(rule);
    addResult(u"發票號碼"_s + xNumber);
    // Bills are listed before slips. When neither is found, the number alone stands between the
    // two rules.
    for (xBills.first(); !xBills.eof(); xBills.next())
        addResult(u"結帳單"_s + Str(xBills, u"TA001"_s) + u'-' + Str(xBills, u"TA002"_s));
    for (xSlips.first(); !xSlips.eof(); xSlips.next())
        addResult(u"銷貨單"_s + Str(xSlips, u"TG001"_s) + u'-' + Str(xSlips, u"TG002"_s));
    addResult(rule);
}

void SlipVoidJob::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildCancelInvoiceXml(r, d);
}

QString SlipVoidJob::ReadBackSQL() const
{
    // Only headers are read back, since a void stages no lines.
    return HeaderReadBackSQL(MessageType());
}

bool SlipVoidJob::DocumentFailed(const std::exception &xError)
{
    return NumberFailed(xError, false);
}
