/*
 * Issues the e-invoices of cashier bills, staging a header, numbered lines and totals for each
 * accepted bill. MakeMainSQL builds the statements from the chosen options, OnBatchEnter corrects
 * bills voided at the till, StageDocument handles one selected bill at a time, and MarkSources
 * writes the upload mark back to POSTA. The selection and the correction share one WHERE, so a
 * change to it affects both. StageDocument returns false for a bill it turns down.
 */
#include "upload/CashierInvoiceJob.h"

#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "mig/InvoiceMessages.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

CashierInvoiceJob::CashierInvoiceJob(TdmBase *xDm) : MigBatchJob(xDm)
{
    for (TADOQuery *query : { &qryCOPTG, &UpdateCOPTG, &qryCorrect, &UpdateCorrect })
        query->connection = &BatchConnect;
    qryCOPTG.name = u"qryCOPTG"_s;
    DeclareCondition(u"sp01"_s, u"選擇發票日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"msPOSMC"_s, u"選擇門市"_s, ConditionKind::List);
    DeclareCondition(u"sp03"_s, u"選擇發票號碼"_s, ConditionKind::List);
    DeclareCondition(u"sp04"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"chkCancel"_s, u"收銀作廢也上傳(因為發票沒拿回來.可能會對到獎)"_s, ConditionKind::Flag,
        vt_String, u"N"_s);
    DeclareCondition(
        u"chkTG263ABC"_s, u"收銀單作廢+發票開立+發票作廢也上傳"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票開立上傳碼 "_s;
    FDateRange = u"sp01"_s;
    FNumberList = u"sp03"_s;
    FNumberRange = u"sp04"_s;
    SetDateMessages(u"發票日期"_s);
}

TADOQuery *CashierInvoiceJob::FindQuery(const QString &xName)
{
    if (qryCOPTG.name.compare(xName, Qt::CaseInsensitive) == 0)
        return &qryCOPTG;
    return MigBatchJob::FindQuery(xName);
}

// The WHERE of the selection (also that of the cancel correction).
QString CashierInvoiceJob::selectionWhere()
{
    QString where = u" WHERE A.INVKIND='4' and TAXNO<>'' "_s;
    // Either option lifts the CANCEL filter. chkTG263ABC defaults to "Y", so voided bills are
    // taken unless both are switched off.
    if (!OptionFlag(u"chkCancel"_s) && !OptionFlag(u"chkTG263ABC"_s))
        where += u" AND (A.CANCEL='N')  "_s;
    // A cancelled invoice (TG272 'y', the mark set through PrepareCancels) can be issued again
    // although TG259 is still 'Y'.
    if (!OptionFlag(u"btnReload"_s))
        where += u" AND ((TG259<>'Y') OR (TG272='y'))  "_s;
    AddWhere(where, u"sp01"_s, u"DATE1"_s, u" AND "_s);
    AddWhere(where, u"msPOSMC"_s, u"A.STORENO"_s);
    AddWhere(where, u"sp03"_s, u"TAXNO"_s);
    AddWhere(where, u"sp04"_s, u"TAXNO"_s, u" AND "_s);
    return where;
}

void CashierInvoiceJob::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    const QString where = selectionWhere();
    PrepareSQL(&qryMain,
        u" SELECT TAXNO,DATE1,A.STORENO,POSNO  FROM POSTA  AS A  LEFT JOIN POSMF AS C ON A.CNO=C.VIPNO "_s
            + where + u" ORDER BY TAXNO "_s);
    // Adds CANCEL='Y' to the shared WHERE. With both void options off, that WHERE already asks for
    // CANCEL='N', so no bill is corrected.
    PrepareSQL(&qryCorrect,
        u"SELECT * FROM POSTA AS A "_s + where
            + u" AND CANCEL='Y' AND TG263='N' AND TAXNO <>''  ORDER BY STORENO,TAXNO "_s);
    PrepareSQL(&UpdateCorrect,
        u" UPDATE POSTA SET TG263='Y',TG260=:TG260,TG261=:TG261,TG262=:TG262 WHERE STORENO=:STORENO AND POSNO=:POSNO "_s);
    // The total less PAYBILL must stay the first column: A.* brings a second TOTAL, and
    // StageDocument picks this one by position. The seller's name is joined on the bill's own
    // TG265, not on the store's MC029. ORDER BY ITEM decides the order in which lines are
    // numbered.
    PrepareSQL(&qryCOPTG,
        u" SELECT A.TOTAL-A.PAYBILL AS TOTAL,  A.*,C.* ,(CASE WHEN TG265='' THEN D.MC029 ELSE TG265 END) AS "
        u"POSTG265   ,G.MA005 AS TAXMA005,F.MB002 AS INVMB002,F.MB004 AS INVMB004 ,B.QTY AS POSTBQTY,B.PRICE "
        u"AS "
        u"POSTBPRICE,B.TOTAL AS POSTBTOTAL,G.MA007 AS TAXMA007  FROM POSTA AS A  "_s
            + FLinesJoin
            + u" JOIN POSTB AS B ON "
              u"B.STORENO=A.STORENO AND A.POSNO=B.POSNO  LEFT JOIN POSMF AS C ON A.CNO=C.VIPNO  LEFT JOIN "
              u"POSMC AS "
              u"D ON "
              u"D.MC001=A.STORENO  LEFT JOIN INVMB AS F ON F.MB001=B.INVMB001  LEFT JOIN TAXMA AS G ON "
              u"G.MA003=TG265  "
              u"WHERE A.STORENO=:A AND A.POSNO=:B  ORDER BY ITEM "_s);
    PrepareSQL(&UpdateCOPTG, IssueMarkSQL(u"POSTA"_s, u" WHERE TAXNO=:TAXNO AND DATE1=:DATE1  "_s));
    PrepareStaging();
}

void CashierInvoiceJob::OnBatchEnter()
{
    MigBatchJob::OnBatchEnter();
    doCancelCorrect();
}

// Needs the statements of MakeMainSQL. The void date written is the bill's own DATE1, not today's.
// A corrected bill no longer has TG263='N', so a second run passes it by.
void CashierInvoiceJob::doCancelCorrect()
{
    RunSQL(&qryCorrect, QVariantList {}, 0, true);
    QString numbers;
    for (qryCorrect.first(); !qryCorrect.eof(); qryCorrect.next()) {
        const QString time = qryCorrect.fieldByName(u"TIME1"_s).asString();
        RunSQL(&UpdateCorrect,
            QVariantList { qryCorrect.fieldByName(u"DATE1"_s).asString(),
                QString(time.left(2) + u':' + time.mid(2, 4) + u":59"_s), u"資料錯誤"_s,
                qryCorrect.fieldByName(u"STORENO"_s).asString(),
                qryCorrect.fieldByName(u"POSNO"_s).asString() },
            0, true);
        numbers += u',' + qryCorrect.fieldByName(u"TAXNO"_s).asString();
    }
    qryCorrect.close();
    if (!numbers.isEmpty())
        addResult(u"改作廢發票碼:"_s + numbers);
}

void CashierInvoiceJob::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"TAXNO"_s);
    xWC003 = Str(qryMain, u"DATE1"_s).left(6);
}

// The bill is read by STORENO and POSNO, not by invoice number. Rows staged earlier under the same
// key are deleted before the checks, so a bill turned down afterwards is not left with an old
// copy.
bool CashierInvoiceJob::StageDocument()
{
    QString number, period;
    CurrentKey(number, period);
    DeleteStaged(number, MessageType(), period);
    RunSQL(&qryCOPTG,
        QVariantList {
            qryMain.fieldByName(u"STORENO"_s).asString(), qryMain.fieldByName(u"POSNO"_s).asString() },
        0, true);
    TDataSet &s = qryCOPTG;
    s.first();
    if (s.isEmpty())
        return false;
    QString message;
    if (!dm->CheckEINV0401(u"POSTA"_s, Str(s, u"DATE1"_s).left(6), Str(s, u"STORENO"_s), Str(s, u"POSNO"_s),
            Str(s, u"TAXNO"_s), message)) {
        addResult(message);
        return false;
    }
    const QString bill = Str(s, u"STORENO"_s) + u'-' + Str(s, u"POSNO"_s);
    if (Str(s, u"TAXMA005"_s).isEmpty() || Str(s, u"TG265"_s).isEmpty()) {
        // Not staged and not marked: the bill is taken up once its seller is filled in.
        addResultError(u" 收銀單 發票賣方公司名稱 或統編(POSTA.TG265)空白.先用人工補上.單號:"_s + bill);
        return false;
    }
    const QString buyer = Str(s, u"CONO"_s);
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = number;
    v[WC(2)] = MessageType();
    v[WC(3)] = period;
    v[WC(4)] = Str(s, u"DATE1"_s);
    v[WC(5)] = buyer.isEmpty() ? u"0000000000"_s : buyer;
    // A blank TG265 was turned away above, so the fallback to the store's MC029 does not come into
    // play here.
    v[WC(6)] = Str(s, u"POSTG265"_s);
    v[WC(7)] = u"1"_s;
    v[WC(8)] = u"1"_s;
    v[WC(9)] = Str(s, u"STORENO"_s);
    v[WC(10)] = Str(s, u"POSNO"_s);
    v[WC(11)] = Str(s, u"TG254"_s);
    v[WC(12)] = Str(s, u"TG255"_s);
    v[WC(13)] = Str(s, u"TG256"_s);
    v[WC(14)] = Str(s, u"TG257"_s);
    v[WC(15)] = u"1"_s;
    v[WC(16)] = Str(s, u"TAXMA005"_s);
    v[WC(17)] = Str(s, u"TAXMA007"_s);
    const QString member = Str(s, u"NAME"_s).left(60);
    // First choice is the member's name, cut to 60 characters, then the buyer number, then ten
    // zeros. Without a member name, buyer 12345678 is named "12345678".
    v[WC(22)] = !member.isEmpty() ? member : buyer.isEmpty() ? u"0000000000"_s : buyer;
    v[WC(29)] = Str(s, u"TG253"_s);
    v[WC(30)] = u"07"_s;
    // TG257 also fills WC014 (PrintMark): a bill with "Y" there gets "0" as its DonateMark,
    // whatever TG252 holds.
    v[WC(31)] = Str(s, u"TG257"_s) == u"Y"_s ? u"0"_s : Str(s, u"TG252"_s);
    v[WC(32)] = 0.05;
    InvoiceStateValues(s, v);
    v[WC(47)] = u"1"_s;
    v[WC(52)] = Str(s, u"TG269"_s);
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"POSTA"_s;
    v[WC(58)] = Str(s, u"TG251"_s);
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    InsertHeader(v);
    addResult(u"    發票號碼:"_s + number + u"  收銀單:"_s + bill);

    // The bill total less vouchers (the first TOTAL column), or the difference of a re-issue.
    const double priceD = Num(s, u"PRICE_D"_s);
    // Read before the loop moves off the first row. Example: TOTAL 1050 and PAYBILL 50 give 1000;
    // a re-issue (RET_NEW "Y") with PRICE_D 300 gives 300, with PRICE_D 0 again 1000.
    const double base = Str(s, u"RET_NEW"_s) == u"Y"_s && priceD > 0 ? priceD : s.fields().at(0)->asFloat();
    int counter = 0;
    for (; !s.eof(); s.next()) {
        QVariantList line = EmptyTaxwdValues();
        line[WD(1)] = number;
        line[WD(2)] = MessageType();
        line[WD(3)] = period;
        // Counted from 001 here rather than taken from ITEM, so gaps in ITEM do not show.
        line[WD(4)] = ZeroPad(3, ++counter);
        line[WD(7)] = Str(s, u"INVMB002"_s);
        line[WD(8)] = Num(s, u"POSTBQTY"_s);
        line[WD(9)] = Num(s, u"POSTBPRICE"_s);
        line[WD(10)] = Num(s, u"POSTBTOTAL"_s);
        line[WD(12)] = Str(s, u"INVMB004"_s);
        line[WD(14)] = 0.0;
        line[WD(16)] = Num(s, u"POSTBTOTAL"_s);
        line[WD(17)] = s.fieldByName(u"STORENO"_s).asString();
        line[WD(18)] = s.fieldByName(u"POSNO"_s).asString();
        line[WD(90)] = u"1"_s;
        // One refused line gives up the whole bill before its totals are written; the header and
        // the lines ahead of it have been inserted by then.
        if (!LineAccepted(s, line)) {
            s.close();
            return false;
        }
        InsertLine(line);
    }
    s.close();
    // The base includes tax, which is split out for a buyer number: 1050 gives tax 50 and sales
    // 1000. For a consumer the sales amount stays 1050 with tax 0.
    const double tax = buyer.isEmpty() ? 0 : TaxWithin(base);
    UpdateTotals(number, period, base - tax, 0, 0, tax, 0, base);
    return true;
}

// Takes the key from the selection row, as qryCOPTG is closed by now; the order matches :TAXNO,
// :DATE1.
void CashierInvoiceJob::MarkSources()
{
    RunSQL(&UpdateCOPTG,
        QVariantList {
            qryMain.fieldByName(u"TAXNO"_s).asString(), qryMain.fieldByName(u"DATE1"_s).asString() },
        0, true);
}

QString CashierInvoiceJob::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType());
}

bool CashierInvoiceJob::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"TAXNO"_s).asString() + u":轉出有誤!!"_s + u'('
        + FailureText(xError) + u')');
    return true;
}
