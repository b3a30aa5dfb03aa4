/*
 * Gives consecutive invoice numbers to a chosen set of sales slips. MakeMainSQL selects the slips
 * and resets FCount, OnBatchEnter takes the start number, DoOneBatch writes one slip per call
 * using the start plus FCount, and OnBatchExit reports a shortfall against FWanted. DoOneBatch
 * therefore relies on both earlier steps, and on ExtractOption having accepted the start number,
 * since it cuts that text by position.
 */
#include "tracks/TAXPB105Job.h"
#include "core/DataSetHelpers.h"

#include "core/DateKinds.h"
#include "core/IdChecks.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/InvoiceTracks.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

TAXPB105Job::TAXPB105Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB105"_s;
    Caption = Title();
    CheckPower = true;
    UpdateCOPTG.connection = &BatchConnect;
    DeclareCondition(u"ed01"_s, u"輸入發票張數"_s, ConditionKind::Text, vt_Integer).required = true;
    DeclareCondition(u"ed02"_s, u"指定起始發票號碼"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"sp03"_s, u"選擇銷貨單號"_s, ConditionKind::Range);
    DeclareCondition(u"sp04"_s, u"選擇銷貨單據日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"sp05"_s, u"選擇發票日期"_s, ConditionKind::Range, vt_Date);
    // The default 6 lies outside the 1 to 5 that MakeMainSQL turns into a filter, so it means no
    // restriction; 9 for cbo07 works the same way against 1 to 8.
    DeclareCondition(u"cbo06"_s, u"選擇課稅別"_s, ConditionKind::Choice, vt_String, u"6"_s);
    DeclareCondition(u"chk07"_s, u"發票號碼已存在者, 一律重新產生"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"cbo07"_s, u"選擇發票聯數"_s, ConditionKind::Choice, vt_String, u"9"_s);
    DeclareCondition(u"chk08"_s, QString(), ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"cbo08"_s, u"指定發票聯數"_s, ConditionKind::Choice, vt_String, u"7"_s);
    DeclareCondition(u"chk09"_s, u"指定發票日期"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    // 1 "統一發票日期", 2 "依銷貨單日期"
    DeclareCondition(u"rg09"_s, u"統一發票日期"_s, ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"ed10"_s, u"輸入統一發票日期"_s, ConditionKind::Text, vt_Date);
    DeclareCondition(u"ed11"_s, u"輸入統一發票時間"_s, ConditionKind::Text);
    DeclareCondition(u"chk12"_s, u"指定紙本電子發票列印註記"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"cbo12"_s, QString(), ConditionKind::Choice, vt_String, u"1"_s);
    DeclareCondition(u"edCount"_s, u"限定銷貨單身筆數小於"_s, ConditionKind::Text, vt_Integer, u"0"_s);
    DeclareCondition(u"isB2C"_s, u"哪種壓力測試?"_s, ConditionKind::Choice, vt_String, u"1"_s);
}

QString TAXPB105Job::Title()
{
    return u"發票自動產生作業(TAXPB105)"_s;
}

QStringList TAXPB105Job::TaxKindItems()
{
    return { u"應稅內含"_s, u"應稅外加"_s, u"零稅率"_s, u"免稅"_s, u"不計稅"_s, u"全部"_s };
}

QStringList TAXPB105Job::InvoiceKindItems()
{
    return { u"二聯式"_s, u"三聯式"_s, u"二聯式收銀機發票"_s, u"三聯式收銀機發票"_s, u"電子計算機發票"_s,
        u"免用統一發票"_s, u"一般稅額電子發票"_s, u"特種稅額電子發票"_s, u"全部"_s };
}

void TAXPB105Job::InitDefaults()
{
    SetDefault(u"ed10"_s, YmdToDisplay(plat::today().toString(u"yyyyMMdd"_s)));
    SetDefault(u"ed11"_s, plat::now().toString(u"hh:mm:ss"_s));
}

bool TAXPB105Job::ExtractOption()
{
    // The start number is checked before the base class extracts the options, so a refused number
    // ends here with its message also kept in FConditionFault.
    const QString check = CheckInvoiceNo(Option(u"ed02"_s));
    if (check != u"Y") {
        const QString code = check == u"E" ? u"100044"_s : u"100068"_s;
        FConditionFault = dm->MsgStr(u"E"_s, code, code);
        addResultError(FConditionFault);
        return false;
    }
    return BatchJob::ExtractOption();
}

// Shared by the TOP count and the line limit, whose values are concatenated into the SQL text
// instead of bound as parameters. An empty text is refused like one with a sign or separator.
qint64 TAXPB105Job::wholeNumber(const QString &xName)
{
    const QString text = plat::trim(Option(xName));
    qint64 value = 0;
    // Only digits go into the statement.
    if (!InvoiceTracks::NumberValue(text, value)) {
        const QString message = ZtInvalidText(vt_Integer, Condition(xName)->caption, text);
        addResult(u"XXX "_s + message);
        RefuseCondition(message);
    }
    return value;
}

void TAXPB105Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FCount = 0;
    FWanted = wholeNumber(u"ed01"_s);
    const qint64 lines = wholeNumber(u"edCount"_s);
    QString where = plat::trim(Option(u"isB2C"_s)) == u"2" ? u" Where TG023='Y' AND TG015='' "_s
                                                           : u" Where TG023='Y' AND TG015<>'' "_s;
    // Without chk07, slips that already carry a number stay out; with it they are selected too and
    // get a new one.
    if (!OptionFlag(u"chk07"_s))
        where += u" AND TG014=''  "_s;
    // 0 means no limit. With a limit, a slip without COPTH lines drops out, because its joined
    // count is null and the comparison fails.
    if (lines != 0)
        where += u" AND TH001C<="_s + QString::number(lines);
    const int tax = plat::trim(Option(u"cbo06"_s)).toInt();
    if (tax >= 1 && tax <= 5)
        where += u" AND TG017='"_s + QString::number(tax) + u"'  "_s;
    const int kind = plat::trim(Option(u"cbo07"_s)).toInt();
    if (kind >= 1 && kind <= 8)
        where += u" AND TG016='"_s + QString::number(kind) + u"'  "_s;
    AddWhere(where, u"sp03"_s, u"RTRIM(TG001)+'-'+TG002"_s, u" AND "_s);
    AddWhere(where, u"sp04"_s, u"TG003"_s, u" AND "_s);
    AddWhere(where, u"sp05"_s, u"TG021"_s, u" AND "_s);
    // TOP works together with the ORDER BY, so the lowest slip keys are taken, and the same order
    // decides which slip gets which number.
    PrepareSQL(&qryMain,
        u" SELECT TOP "_s + QString::number(FWanted) + u" * "_s + u" FROM COPTG  "_s
            + u" LEFT JOIN (SELECT TH001,TH002,COUNT(TH001) AS TH001C FROM COPTH GROUP BY TH001,TH002) AS "
              u"COPTH ON "
              u"TH001=TG001 AND TH002=TG002 "_s
            + where + u" ORDER BY TG001,TG002 "_s);
    PrepareSQL(&UpdateCOPTG,
        u" UPDATE COPTG SET "
        u"TG259='',TG272='N',TG014=:TG014,TG016=:TG016,TG021=:TG021,TG251=:TG251,TG257=:TG257,"
        u"TG258=:TG258,TG038=:TG038 WHERE TG001=:TG001 AND TG002=:TG002  "_s);
}

void TAXPB105Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FStartNo = plat::trim(Option(u"ed02"_s));
}

void TAXPB105Job::DoOneBatch()
{
    // FCount is the count already given out: start AB00000050 with FCount 3 yields AB00000053.
    const qint64 next = plat::trim(FStartNo.mid(2)).toLongLong() + FCount;
    // The stop comes before FCount rises, so OnBatchExit still counts this slip as missing.
    if (next > InvoiceTracks::kLastNumber) {
        addResultError(u"發票號碼超過 "_s + FStartNo.left(2) + u"99999999, 停止產生"_s);
        RequestStop();
        return;
    }
    const QString number = FStartNo.left(2) + ZeroPad(8, next);
    ++FCount;
    const QString kind
        = OptionFlag(u"chk08"_s) ? plat::trim(Option(u"cbo08"_s)) : TrimmedFieldText(qryMain, u"TG016"_s);
    QString date = TrimmedFieldText(qryMain, u"TG021"_s);
    QString time = TrimmedFieldText(qryMain, u"TG251"_s);
    const bool chosenDate = OptionFlag(u"chk09"_s);
    // Three cases: a uniform date takes ed10 and ed11; the slip-date choice takes TG003 and keeps
    // the slip's own time, using ed11 only when that is empty; without chk09 the slip's date and
    // time stay, even when empty.
    if (chosenDate && plat::trim(Option(u"rg09"_s)) != u"2") {
        date = DisplayToYmd(plat::trim(Option(u"ed10"_s)));
        time = Option(u"ed11"_s);
    } else {
        if (chosenDate)
            date = TrimmedFieldText(qryMain, u"TG003"_s);
        if (time.isEmpty())
            time = chosenDate ? Option(u"ed11"_s) : QString();
    }
    const QString print = OptionFlag(u"chk12"_s) ? (plat::trim(Option(u"cbo12"_s)) == u"2" ? u"N"_s : u"Y"_s)
                                                 : TrimmedFieldText(qryMain, u"TG257"_s);
    // bounded(10000) gives 0 to 9999, and padding keeps four digits: 7 becomes 0007.
    const QString random = ZeroPad(4, QRandomGenerator::global()->bounded(10000));
    // The values follow the parameter order of UpdateCOPTG, ending with the slip key. The seventh
    // is the month of the date just chosen: 20240615 gives 202406.
    FUpdateCOPTG = { number, kind, date, time, print, random, date.left(6),
        TrimmedFieldText(qryMain, u"TG001"_s), TrimmedFieldText(qryMain, u"TG002"_s) };
    addResult(u"銷貨單號:"_s + TrimmedFieldText(qryMain, u"TG001"_s) + u'-'
        + TrimmedFieldText(qryMain, u"TG002"_s) + u" 發票號碼:"_s + number);
    RunSQL(&UpdateCOPTG, FUpdateCOPTG, 0, true);
}

void TAXPB105Job::OnBatchExit()
{
    BatchJob::OnBatchExit();
    // Asking for 100 with 80 matching slips reports 80 issued and 20 missing.
    if (FCount < FWanted)
        addResult(u"目前只開到"_s + QString::number(FCount) + u"張 尚欠"_s + QString::number(FWanted - FCount)
            + u"張"_s);
}

QN_REGISTER_JOB(TAXPB105Job, "TAXPB105")
