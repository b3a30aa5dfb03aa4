/*
 * Common part of the jobs that void or cancel the e-invoices of cashier bills, staging one header
 * per invoice and no lines. PrepareVoids or PrepareCancels sets up the statements; the selection
 * gives TAXNO and DATE1, StageDocument reads the bill row again by that key and inserts the
 * header, and the mark then goes back to POSTA. Staging leaves the bill's number, store and mark
 * key in members, so MarkBill and the listing methods depend on a successful StageDocument before
 * them.
 */
#include "upload/CashierBillJob.h"

#include "core/SqlBuilders.h"
#include "mig/InvoiceMessages.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "upload/UserCondition.h"

using namespace Qt::StringLiterals;

CashierBillJob::CashierBillJob(TdmBase *xDm, const QString &xVoidRange, const QString &xVoidCaption)
    : MigBatchJob(xDm), FVoidRange(xVoidRange)
{
    for (TADOQuery *query : { &qryPOSTA, &UpdatePOSTA })
        query->connection = &BatchConnect;
    qryPOSTA.name = u"qryPOSTA"_s;
    DeclareCondition(u"sp01"_s, u"選擇發票日期"_s, ConditionKind::Range, vt_Date);
    if (!xVoidRange.isEmpty())
        DeclareCondition(xVoidRange, xVoidCaption, ConditionKind::Range, vt_Date);
    DeclareCondition(u"msPOSMC"_s, u"選擇門市"_s, ConditionKind::List);
    DeclareCondition(u"sp03"_s, u"選擇發票號碼"_s, ConditionKind::List);
    DeclareCondition(u"sp04"_s, u"選擇發票號碼"_s, ConditionKind::Range);
}

TADOQuery *CashierBillJob::FindQuery(const QString &xName)
{
    if (qryPOSTA.name.compare(xName, Qt::CaseInsensitive) == 0)
        return &qryPOSTA;
    return MigBatchJob::FindQuery(xName);
}

// The columns belong to POSTA, which a query using these conditions must alias as A. xVoidField
// matters only when the job was built with a second date range.
void CashierBillJob::AddBillConditions(QString &xWhere, const QString &xVoidField)
{
    AddWhere(xWhere, u"sp01"_s, u"DATE1"_s, u" AND "_s);
    if (!FVoidRange.isEmpty())
        AddWhere(xWhere, FVoidRange, xVoidField, u" AND "_s);
    AddWhere(xWhere, u"msPOSMC"_s, u"A.STORENO"_s);
    AddWhere(xWhere, u"sp03"_s, u"TAXNO"_s);
    AddWhere(xWhere, u"sp04"_s, u"TAXNO"_s, u" AND "_s);
}

// Both xWhere and xMark have to name :TAXNO before :DATE1, because StageDocument and MarkBill pass
// plain value lists in that order.
void CashierBillJob::PrepareBillQueries(const QString &xWhere, const QString &xMark)
{
    PrepareSQL(&qryPOSTA,
        u" SELECT A.*,(CASE WHEN TG265='' THEN D.MC029 ELSE TG265 END) AS POSTG265  FROM POSTA AS A "
        u" LEFT JOIN POSMC AS D ON D.MC001=A.STORENO "_s
            + xWhere + u" ORDER BY TAXNO "_s);
    PrepareSQL(&UpdatePOSTA, xMark);
    PrepareStaging();
}

void CashierBillJob::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"TAXNO"_s);
    xWC003 = Str(qryMain, u"DATE1"_s).left(6);
}

// Rows staged earlier under the same number, message type and period are deleted first, so a
// repeated run replaces them rather than adding a second header. False means the bill row was not
// found and nothing was inserted.
bool CashierBillJob::StageDocument()
{
    QString number, period;
    CurrentKey(number, period);
    DeleteStaged(number, MessageType(), period);
    RunSQL(&qryPOSTA,
        QVariantList {
            qryMain.fieldByName(u"TAXNO"_s).asString(), qryMain.fieldByName(u"DATE1"_s).asString() },
        0, true);
    TDataSet &s = qryPOSTA;
    if (s.isEmpty()) {
        s.close();
        return false;
    }
    s.first(); // only the first row of the invoice
    const QString buyer = Str(s, u"CONO"_s);
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"TAXNO"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"DATE1"_s).left(6);
    v[WC(4)] = Str(s, u"DATE1"_s);
    v[WC(5)] = buyer.isEmpty() ? u"0000000000"_s : buyer;
    v[WC(6)] = Str(s, u"POSTG265"_s);
    v[WC(8)] = u"1"_s;
    v[WC(42)] = u"N"_s;
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"POSTA"_s;
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    // Called after the common columns are filled, so a derived job can also replace one of them.
    BillValues(s, v);
    InsertHeader(v);
    FNumber = Str(s, u"TAXNO"_s);
    FStoreNo = Str(s, u"STORENO"_s);
    FPosNo = Str(s, u"POSNO"_s);
    FMarkKey = { s.fieldByName(u"TAXNO"_s).asString(), s.fieldByName(u"DATE1"_s).asString() };
    s.close();
    return true;
}

void CashierBillJob::MarkBill()
{
    RunSQL(&UpdatePOSTA, FMarkKey, 0, true);
}

void CashierBillJob::VoidValues(TDataSet &s, QVariantList &v)
{
    v[WC(39)] = Str(s, u"TG260"_s);
    v[WC(40)] = Str(s, u"TG261"_s);
    v[WC(41)] = Str(s, u"TG263"_s);
    v[WC(43)] = Str(s, u"TG267"_s);
    v[WC(44)] = Str(s, u"TG262"_s);
}

// The number is listed only after the mark has been run; MarkCancelledBill does it the other way
// round.
void CashierBillJob::MarkBillBetweenRules()
{
    MarkBill();
    const QString rule(54, u'-');
    addResult(rule);
    addResult(u"發票號碼"_s + FNumber);
    addResult(rule);
}

namespace {

// " AND (" + the condition typed in edWhere + ")", or a refusal of the run.
QString customCondition(CashierBillJob &xJob, TADOQuery &xProbe)
{
    const QString text = plat::trim(xJob.Option(u"edWhere"_s));
    if (text.isEmpty())
        return QString();
    // No row matches 1=0; the query is run just for the column names of POSTA, which UserCondition
    // gets together with the alias A.
    xJob.JustDoSQL(&xProbe, u" SELECT * FROM POSTA WHERE 1=0 "_s, xJob.FqryTemp, 0, true);
    QStringList columns;
    for (int i = 0; i < xProbe.fieldCount(); ++i)
        columns << xProbe.field(i)->fieldName();
    xProbe.close();
    QString where, reason;
    if (!UserCondition(text, columns, u"A"_s, where, reason)) {
        const QString message = u"自訂SQL條件不合法("_s + reason + u"):"_s + text;
        xJob.addResult(u"XXX "_s + message);
        RefuseCondition(message);
    }
    return where;
}

} // namespace

// Both queries carry the same void conditions, so a bill that stops matching between selection and
// staging yields no row and is not staged.
void CashierBillJob::PrepareVoids()
{
    // Voided with a date, time and reason.
    const QString voided = u" AND TG263='Y'  AND TG260<>'' AND TG261<>'' AND TG262<>'' "_s;
    const QString again = OptionFlag(u"btnReload"_s) ? QString() : u" AND TG264<>'Y'  "_s;
    QString conditions;
    AddBillConditions(conditions, u"TG260"_s);
    // DISTINCT because several POSTA rows may carry one number and date; together they make one
    // message.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TAXNO,DATE1  FROM POSTA AS A  WHERE  A.INVKIND='4'  AND TAXNO<>'' AND TG259='Y'  "_s
            + voided + again + conditions + u" ORDER BY TAXNO "_s);
    PrepareBillQueries(u" WHERE TAXNO<>'' AND TG259='Y' AND  TAXNO=:TAXNO AND DATE1=:DATE1   "_s + voided
            + again + conditions,
        u" UPDATE POSTA SET TG264='Y' WHERE TAXNO=:TAXNO AND DATE1=:DATE1      "_s);
}

void CashierBillJob::PrepareCancels()
{
    QString where = u" WHERE  TAXNO<>'' AND A.INVKIND='4'  "_s + customCondition(*this, qryTemp);
    if (!OptionFlag(u"chkTG259"_s))
        where += u"  AND TG259='Y' "_s;
    // Ticked leaves out the bills already cancelled; unticked takes them again.
    if (OptionFlag(u"btnReload"_s))
        where += u"  AND TG272<>'y'  "_s;
    // No field is given for a second date range, so this fits jobs built without xVoidRange.
    AddBillConditions(where);
    PrepareSQL(&qryMain, u" SELECT DISTINCT TAXNO,DATE1  FROM POSTA AS A "_s + where + u" ORDER BY TAXNO "_s);
    // Unlike the voids, the bill row is read by its key alone; the selection has already applied
    // the conditions.
    PrepareBillQueries(u" WHERE  TAXNO<>''  AND  TAXNO=:TAXNO AND DATE1=:DATE1  "_s,
        u" UPDATE POSTA SET TG272='y' WHERE TAXNO=:TAXNO AND DATE1=:DATE1     "_s);
}

void CashierBillJob::CancelValues(QVariantList &v)
{
    // One reading of the clock serves both columns; two readings around midnight could pair the
    // old date with a time of the new day.
    const QDateTime now = plat::now();
    v[WC(39)] = now.toString(u"yyyyMMdd"_s);
    v[WC(40)] = now.toString(u"HH:mm:ss"_s);
    v[WC(44)] = Option(u"edReason"_s); // as typed
}

void CashierBillJob::MarkCancelledBill()
{
    addResult(u"發票號碼:"_s + FNumber + u" 收銀單:"_s + FStoreNo + u'-' + FPosNo);
    MarkBill();
}

QString CashierBillJob::ReadBackSQL() const
{
    return HeaderReadBackSQL(MessageType());
}

bool CashierBillJob::DocumentFailed(const std::exception &xError)
{
    // The number comes from the selection row, since FNumber still holds the previous bill when
    // staging fails before its header is inserted.
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"TAXNO"_s).asString() + u":轉出有誤!!"_s + u'('
        + FailureText(xError) + u')');
    return false;
}
