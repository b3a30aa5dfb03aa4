/*
 * Stages allowances and their voids from the voucher table TAXMC for upload. A Prepare method
 * turns the run's options into qryMain and the mark statement, and for an issue also the line
 * query. After that, StageAllowance or StageAllowanceVoid works on the row where qryMain stands,
 * and MarkSources flags that same row. The number from AllowanceNumber is part of the staging key,
 * so CurrentKey has to read it by the same rule. The column values come from the functions of
 * AllowanceMessage.
 */
#include "mig/AllowanceJob.h"

#include "core/Global.h"

#include "mig/AllowanceMessage.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

AllowanceJob::AllowanceJob(TdmBase *xDm) : MigBatchJob(xDm)
{
    UpdateTAXMC.connection = &BatchConnect;
    SelectTAXMD.connection = &BatchConnect;
}

void AllowanceJob::CurrentKey(QString &xWC001, QString &xWC003)
{
    // AllowanceNumber makes the same choice between the raw field and Str for the number it
    // stages. If the two differed, this key would no longer match the staged rows.
    xWC001 = FKeepNumberBlanks ? qryMain.fieldByName(u"MC211"_s).asString() : Str(qryMain, u"MC211"_s);
    xWC003 = Str(qryMain, u"MC002"_s);
}

void AllowanceJob::MarkSources()
{
    // The values follow the order MC001, MC002, MC006 of both mark statements. Which mark is set
    // depends on the Prepare method that ran: MC272 after PrepareIssueRun, MC264 after
    // PrepareVoidRun.
    RunSQL(&UpdateTAXMC,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, true);
}

bool AllowanceJob::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-折讓證明單號碼"_s + Str(qryMain, u"MC211"_s) + u":轉出有誤!!"_s + u'('
        + FailureText(xError) + u')');
    // False stops the run at this document instead of going on to the next voucher.
    return false;
}

QString AllowanceJob::AllowanceNumber()
{
    const QString number = Str(qryMain, u"MC211"_s);
    if (number.isEmpty()) {
        addResult(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:"_s + Str(qryMain, u"MC002"_s) + u"流水號:"_s
            + Str(qryMain, u"MC006"_s));
        return number;
    }
    // The test for an empty number is made on the text from Str even when the blanks are kept;
    // only the returned value is the raw field.
    return FKeepNumberBlanks ? qryMain.fieldByName(u"MC211"_s).asString() : number;
}

void AllowanceJob::CheckTaxRegistration()
{
    if (Str(qryMain, u"MC005"_s).isEmpty())
        addResultError(u" 稅籍編號 不可空白!申報年月:"_s + Str(qryMain, u"MC002"_s) + u"流水號:"_s
            + Str(qryMain, u"MC006"_s));
}

QString AllowanceJob::AllowanceBuyer(TDataSet &)
{
    // The row is ignored here. An override can read the buyer from it, but it is asked once per
    // voucher, for the header, and so sees the first line row only.
    return u"0000000000"_s;
}

QString AllowanceJob::LineDescription(TDataSet &xLine)
{
    return Str(xLine, u"MD007"_s);
}

bool AllowanceJob::StageAllowance()
{
    const QString number = AllowanceNumber();
    if (number.isEmpty())
        return false;
    // Clears what an earlier run staged under this number, message type and period, so that a
    // voucher taken again does not end up staged twice.
    DeleteStaged(number, MessageType(), Str(qryMain, u"MC002"_s));
    // The third value, the voucher's serial MC006, is matched against MD004 of the lines.
    RunSQL(&SelectTAXMD,
        QVariantList { qryMain.fieldByName(u"MC001"_s).asString(), qryMain.fieldByName(u"MC002"_s).asString(),
            qryMain.fieldByName(u"MC006"_s).asString() },
        0, true);
    if (SelectTAXMD.isEmpty()) {
        // Counted and named: the voucher holds no line under its serial.
        addResult(u"XXX 折讓證明單號碼"_s + number + u":查無折讓明細(申報年月:"_s + Str(qryMain, u"MC002"_s)
            + u" 流水號:"_s + Str(qryMain, u"MC006"_s) + u"), 未轉出!"_s);
        return false;
    }
    const QString currency = GetSystemValue(u"SYS003"_s);
    // The rate is a fraction, 0.05 for 5%. A text that is not a number becomes 0, and then no tax
    // is taken out in the exact shares of SplitAllowanceLines.
    const double rate = plat::trim(GetSystemValue(u"SYS004"_s)).toDouble();
    // The query repeats the voucher's columns on each line row, so the first row is enough to
    // build the header.
    SelectTAXMD.first();
    QVariantList header = AllowanceHeaderValues(
        SelectTAXMD, number, MessageType(), AllowanceBuyer(SelectTAXMD), FBatchNo, currency, rate);
    // This must come before the insert and before the lines: the split below takes its totals from
    // the adjusted header, and each line copies its key from it.
    AdjustHeader(header);
    InsertHeader(header);
    addResult(u"折讓證明單號碼:"_s + number);
    // Each line split on its own, the header's rounding spread over them: they sum to the
    // header (untaxed WC064, tax WC063).
    QList<AllowanceLine> amounts;
    // Goes on from the first row, so AllowanceBuyer and AdjustHeader must leave the cursor of
    // SelectTAXMD where it is.
    for (; !SelectTAXMD.eof(); SelectTAXMD.next())
        amounts << AllowanceLineOf(SelectTAXMD);
    const QList<AllowanceSplit> splits
        = SplitAllowanceLines(amounts, currency, rate, header[WC(64)].toDouble(), header[WC(63)].toDouble());
    int counter = 0;
    for (SelectTAXMD.first(); !SelectTAXMD.eof(); SelectTAXMD.next()) {
        QVariantList line
            = AllowanceLineValues(SelectTAXMD, header, LineDescription(SelectTAXMD), splits[counter]);
        AdjustLine(line, ++counter);
        InsertLine(line);
    }
    SelectTAXMD.close();
    return true;
}

bool AllowanceJob::StageAllowanceVoid(const QString &xBuyer, const QString &xAllowanceType)
{
    const QString number = AllowanceNumber();
    if (number.isEmpty())
        return false;
    DeleteStaged(number, MessageType(), Str(qryMain, u"MC002"_s));
    // The values are read from qryMain itself, so the select list given to PrepareVoidRun must
    // supply TAXMA003 and the MC columns that AllowanceVoidValues reads.
    InsertHeader(AllowanceVoidValues(qryMain, number, MessageType(), xBuyer, xAllowanceType, FBatchNo));
    addResult(u"折讓證明單號碼:"_s + number);
    return true;
}

void AllowanceJob::DeclareIssueConditions(const QString &xDates, const QString &xDateWord)
{
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, u"2"_s);
    DeclareCondition(u"rgMC007"_s, xDates, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC010"_s, u"發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"發票號碼"_s, ConditionKind::List);
    // chkUPDATE is not declared here: it must already exist when this runs, as only its caption is
    // changed.
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票開立上傳碼 "_s;
    FDateRange = u"rgMC007"_s;
    FNumberList = u"msMC010"_s;
    FNumberRange = u"rgMC010"_s;
    SetDateMessages(xDateWord);
}

void AllowanceJob::AllowanceMainSQL(const QString &xColumns, const QString &xBody)
{
    // The body is used twice, here and in FVoucherRows, so that the declared companies and months
    // cover the same vouchers. It must therefore end with its conditions and carry no ORDER BY of
    // its own.
    PrepareSQL(&qryMain, u" SELECT "_s + xColumns + xBody + u" ORDER BY MC010 "_s);
    FVoucherRows = u" SELECT DISTINCT MC001,MC002 "_s + xBody;
}

void AllowanceJob::PrepareIssueRun(const QString &xColumns, const QString &xFilter)
{
    // The result is a code from the list or the default, not the option's text, and goes into the
    // SQL below between quotes.
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s));
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    AllowanceMainSQL(xColumns,
        u"  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON TAXMA.MA001=MC001  "
        u" WHERE (MC201='7' OR MC201='8') AND MC004='"_s
            + FMC004 + u"' AND MC263='N' "_s + xFilter
            + (OptionFlag(u"btnReload"_s) ? QString() : u" AND (MC272<>'Y') "_s)
            + (Glb->CustomID == u"TORWAND"_s ? u" AND (MC208='Y') "_s : QString()) + conditions);
    // StageAllowance and MarkSources run these two statements, so they must be prepared before the
    // first voucher is staged.
    PrepareSQL(&SelectTAXMD, AllowanceLinesSQL());
    PrepareSQL(&UpdateTAXMC, AllowanceMarkSQL());
    PrepareStaging();
}

void AllowanceJob::DeclareVoidConditions()
{
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, u"2"_s);
    DeclareCondition(u"rgMC007"_s, u"開立日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC260"_s, u"作廢日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"rgMC010"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"選擇發票號碼"_s, ConditionKind::List);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫折讓單作廢上傳碼(MC264)"_s;
}

void AllowanceJob::DeclareVoidDateConditions(const QString &xVoidDates, const QString &xDefault)
{
    DeclareCondition(u"cboMC004"_s, u"格式代號"_s, ConditionKind::Choice, vt_String, xDefault);
    DeclareCondition(u"rgMC007"_s, u"開立日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"rgMC010"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    DeclareCondition(u"msMC010"_s, u"選擇發票號碼"_s, ConditionKind::List);
    DeclareCondition(u"rgMC260"_s, xVoidDates, ConditionKind::Range, vt_Date);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫折讓單作廢碼"_s;
    // Here the void dates, not the issue dates, are the range the frame checks.
    FDateRange = u"rgMC260"_s;
    FNumberList = u"msMC010"_s;
    FNumberRange = u"rgMC010"_s;
    SetDateMessages(u"折讓單作廢日期"_s);
}

void AllowanceJob::PrepareVoidRun(const QString &xColumns, const QString &xFilter)
{
    FMC004 = AllowanceFormatCode(Option(u"cboMC004"_s));
    QString conditions;
    AddWhere(conditions, u"rgMC007"_s, u"MC007"_s, u" AND "_s);
    AddWhere(conditions, u"rgMC010"_s, u"MC010"_s, u" AND "_s);
    AddWhere(conditions, u"msMC010"_s, u"MC010"_s);
    AddWhere(conditions, u"rgMC260"_s, u"MC260"_s, u" AND "_s);
    // Only an allowance marked as uploaded (MC272) can be voided, so the issue has to be marked
    // before its void is picked up. Taking vouchers again lifts the MC264 test alone.
    AllowanceMainSQL(xColumns,
        u"  FROM TAXMC   LEFT JOIN COPMA ON COPMA.MA001=MC203   LEFT JOIN TAXMA ON TAXMA.MA001=MC001  "
        u" WHERE  (MC201='7' OR MC201='8') AND  MC004='"_s
            + FMC004 + u"' AND MC272='Y' AND MC263='Y' AND MC260<>'' AND MC261<>'' AND MC262<>'' "_s + xFilter
            + (OptionFlag(u"btnReload"_s) ? QString() : u"   AND MC264='N'  "_s) + conditions);
    // SelectTAXMD is not prepared here, since a void stages no lines; StageAllowance cannot follow
    // this method without it.
    PrepareSQL(&UpdateTAXMC, AllowanceVoidMarkSQL());
    PrepareStaging();
}
