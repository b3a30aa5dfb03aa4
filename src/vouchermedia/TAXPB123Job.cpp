/*
 * Settles the invoice numbers of a two-month period, one TAXWF row at a time. ExtractOption
 * derives the two months that the presets, queries and voucher period rest on. OnBatchEnter runs
 * the chosen programs and reopens qryMain; BeforeOneBatch then takes each row in its own
 * transaction, where workRow writes the figures and refreshHeader sums them into TAXWE.
 * comparisonLists follows outside that transaction. Values are matched to markers by position, so
 * the column loops in MakeMainSQL and the value lists in workRow and refreshHeader have to change
 * together.
 */
#include "vouchermedia/TAXPB123Job.h"

#include "core/CallWork.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Returns the month before a yyyyMM text, or an empty string when that text is no real month:
// 202401 gives 202312, 202413 gives nothing. ExtractOption relies on the empty result to refuse
// the option.
QString previousMonth(const QString &xMonth)
{
    const QDate first = QDate::fromString(xMonth + u"01"_s, u"yyyyMMdd"_s);
    return first.isValid() ? first.addMonths(-1).toString(u"yyyyMM"_s) : QString();
}

} // namespace

TAXPB123Job::TAXPB123Job(TdmBase *xDm, const QString &xPRID) : BatchJob(xDm)
{
    PRID = xPRID;
    Caption = Title(xPRID);
    // The name stays TAXPB123 under both program codes, which lets the two take turns over the
    // same months.
    FPeriodName = u"TAXPB123"_s;
    // Half-made months are looked for once its programs have run.
    FChecksPeriodItself = true;
    CheckPower = true;
    AllowStop = false;
    for (TADOQuery *query :
        { &qrySkipped, &qryDeclared, &qryPlatform, &UpdateTAXWF, &qrySums, &UpdateTAXWE, &qryList })
        query->connection = &BatchConnect;
    DeclareCondition(u"WF004"_s, u"發票期別(偶數月)"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"chkTAXPB117"_s, u"先執行 銷貨單銷項憑證產生作業(TAXPB117)"_s, ConditionKind::Flag,
        vt_String, u"Y"_s);
    DeclareCondition(u"chkTAXPB114"_s, u"先執行 收銀單銷項發票產生(TAXPB114)[若無收銀系統則不用]"_s,
        ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkTAXPB110"_s, u"先執行 跳號暫存檔與空白號碼起迄產生作業(TAXPB110)"_s,
        ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkTAXPB104"_s, u"先執行  空白跳號轉開立與作廢發票 並且上傳(TAXPB104)"_s,
        ConditionKind::Flag, vt_String, u"N"_s);
    RequiredFields = u"WF004"_s;
}

QString TAXPB123Job::Title(const QString &xPRID)
{
    return xPRID == u"TAXPB148"_s ? u"營業稅結算資料產生MIG4.1(TAXPB148)"_s
                                  : u"營業稅結算資料產生(TAXPB123)"_s;
}

void TAXPB123Job::InitDefaults()
{
    SetDefault(u"WF004"_s, YmToDisplay(plat::now().date().addMonths(-1).toString(u"yyyyMM"_s)));
}

bool TAXPB123Job::ExtractOption()
{
    if (!BatchJob::ExtractOption())
        return false;
    // The stored form has to be six characters, year and month, because previousMonth and the
    // month comparisons in the queries work on that text. For 202402 the period runs from 202401
    // to 202402.
    if (!ZtStoredValue(vt_YYMM, plat::trim(Option(u"WF004"_s)), FWF004) || FWF004.size() != 6)
        return ConditionRefused(u"WF004"_s);
    FWF004_1 = previousMonth(FWF004);
    FWF018 = FWF004_1;
    return !FWF004_1.isEmpty() || ConditionRefused(u"WF004"_s);
}

QList<std::pair<QString, QString>> TAXPB123Job::Preliminaries() const
{
    // Needs the months from ExtractOption. TAXPB117 and TAXPB114 get both, such as 202401,202402;
    // TAXPB110 and TAXPB104 get the period month alone.
    const QString months = FWF004_1 + u',' + FWF004;
    QList<std::pair<QString, QString>> calls;
    if (OptionFlag(u"chkTAXPB117"_s))
        calls.append({ u"TAXPB117"_s, u"sp02="_s + months });
    if (OptionFlag(u"chkTAXPB114"_s))
        calls.append({ u"TAXPB114"_s, u"rgMonth="_s + months });
    if (OptionFlag(u"chkTAXPB110"_s))
        calls.append({ u"TAXPB110"_s, u"me03="_s + FWF004 });
    if (OptionFlag(u"chkTAXPB104"_s))
        calls.append({ u"TAXPB104"_s, u"me03="_s + FWF004 });
    return calls;
}

VoucherPeriod TAXPB123Job::VoucherMonths()
{
    bool rewrites = false;
    // TAXPB110 does not count as rewriting vouchers, so with only that box checked, or none, the
    // months are claimed for reading; one other checked program turns the claim to writing.
    for (const auto &call : Preliminaries())
        rewrites = rewrites || call.first != u"TAXPB110"_s;
    return VoucherPeriod::over(rewrites ? VoucherUse::Writes : VoucherUse::Reads, FWF004_1, FWF004);
}

void TAXPB123Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    QString required;
    AddWhere(required, u"WF004"_s, u"WF004"_s);
    PrepareSQL(&qryMain,
        u" SELECT * FROM $$TAXWF WHERE WF014='N' AND WF004="_s + QuotedStr(FWF004)
            + u" ORDER BY WF005,WF006 "_s);
    PrepareSQL(&qrySkipped,
        u"  SELECT COUNT(*) AS QTY FROM $$TAXWF WHERE WF014='Y' AND WF001=:WF001 AND WF002=:WF002 AND "
        u"WF003=:WF003 AND WF004=:WF004  AND WF005=:WF005 AND WF016=:WF016 "_s);
    // This query and qryPlatform take their five values in the same order, WF002, the two months,
    // then the first and last number, so workRow can bind one list to both. Grouping by format and
    // kind lets workRow tell issued, void and allowance documents apart.
    PrepareSQL(&qryDeclared,
        u" select MA002,MC004,  COUNT(*) AS [張數],SUM(MC011) AS MC011S,SUM(MC013) AS "
        u"MC013S,SUM(MC011+MC013) AS "
        u"[合計],MC012  from $$TAXMC TAXMC  LEFT JOIN $$TAXMA TAXMA ON MA003=MC009  WHERE MC201='7' AND "
        u"MC009=:WJ001  AND  ( (MC002>=:A) AND (MC002<= :B) )  AND ( MC004='33' OR MC004='35'  ) AND "
        u"(MC010>=:MC010A AND MC010<=:MC010B)  GROUP BY MA002,MC004,MC012  ORDER BY MA002,MC004,MC012 "_s);
    PrepareSQL(&qryPlatform,
        u" select MA002,WJ003,  COUNT(*) AS [張數],SUM(WJ010) AS WJ010S,SUM(WJ012) AS "
        u"WJ012S,SUM(WJ010+WJ012) AS "
        u"[合計],WJ011  from $$TAXWJ TAXWJ  LEFT JOIN $$TAXMA TAXMA ON MA003=WJ001  WHERE WJ008=:WJ001  AND  "
        u"( "
        u"(WJ002>=:A) AND (WJ002<= :B) )  AND ( WJ003='33' OR WJ003='35'  ) AND (WJ009>=:WJ009A AND "
        u"WJ009<=:WJ009B)  GROUP BY MA002,WJ003,WJ011  ORDER BY MA002,WJ003,WJ011 "_s);
    QStringList sets, sums;
    // Sixteen columns, WF018 to WF033, whose markers come before the seven key markers; workRow
    // lists its values in that order.
    for (int column = 18; column <= 33; ++column)
        sets << u"WF0"_s + QString::number(column) + u"=:WF0"_s + QString::number(column);
    PrepareSQL(&UpdateTAXWF,
        u" UPDATE $$TAXWF SET "_s + sets.join(u',')
            + u" WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:K004 AND WF005=:WF005 AND "
              u"WF006=:WF006 AND WF016=:WF016 "_s);
    QStringList headerSets;
    // WF018 holds a month, so the sums begin at WF019. Each WF column goes to the WE column of the
    // same number: WF019 is summed as WE019S and set as WE019.
    for (int column = 19; column <= 33; ++column) {
        sums << u"SUM(WF0"_s + QString::number(column) + u") AS WE0"_s + QString::number(column) + u'S';
        headerSets << u"WE0"_s + QString::number(column) + u"=:WE0"_s + QString::number(column) + u'S';
    }
    // WF002 is left out of the condition, so the sums cover the rows of all branches under the
    // track.
    PrepareSQL(&qrySums,
        u" SELECT "_s + sums.join(u',')
            + u" FROM $$TAXWF WHERE WF014='N' AND WF001=:WF001 AND WF003=:WF003 AND WF004=:WF004 AND "
              u"WF005=:WF005 "_s);
    PrepareSQL(&UpdateTAXWE,
        u" UPDATE $$TAXWE SET "_s + headerSets.join(u',')
            + u" WHERE WE001=:WE001 AND WE003=:WE003 AND WE004=:WE004 AND WE005=:WE005 "_s);
}

void TAXPB123Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FComparison.clear();
    FCompared = false;
    // Months another job left half made are refused before any program runs over them;
    // those the programs rewrite they make whole.
    QStringList runAgain;
    for (const auto &call : Preliminaries())
        runAgain << call.first;
    if (HalfMadeRefused(runAgain))
        throw plat::Abort();
    for (const auto &[program, preset] : Preliminaries()) {
        QString message;
        // The programs run within this run, in its turn over the months.
        RunChained([&, program = program, preset = preset] {
            if (CallProgram) {
                CallProgram(program, preset, message);
                return;
            }
            ClearCallWork(CallWork);
            CallWork->prId = program;
            CallWork->ownerPrId = PRID;
            CallWork->action = u"Execute"_s;
            CallWork->defaultValue = preset;
            const HeadlessRun run = RunJobHeadless(program, dm, preset, DispatcherRun);
            // A program that did not run leaves only the XXX line in the results; the loop goes on
            // with the next program.
            message = run.ran
                ? run.result()
                : u"XXX "_s + program + u" 沒呼叫到外部. 也可能系統程式建立作業(ADMPI86) 沒設."_s;
        });
        addResult(message);
    }
    // The months as the programs left them: none half made.
    if (HalfMadeRefused())
        throw plat::Abort();
    // The allocation rows as the programs left them (TAXPB110 makes the blank ranges).
    qryMain.close();
    qryMain.open();
    qryMain.first();
}

bool TAXPB123Job::BeforeOneBatch()
{
    if (!BatchJob::BeforeOneBatch())
        return false;
    const QStringList track { qryMain.fieldByName(u"WF001"_s).asString(),
        qryMain.fieldByName(u"WF003"_s).asString(), qryMain.fieldByName(u"WF004"_s).asString(),
        qryMain.fieldByName(u"WF005"_s).asString() };
    QString error;
    plat::db::Transaction transaction(BatchConnect);
    try {
        if (workRow(error)) {
            // The header sums its rows: both change together.
            refreshHeader(track);
            transaction.commit();
            ++FCommits;
        } else {
            transaction.rollback();
            addResultError(u' ' + error);
        }
    } catch (const plat::Abort &) {
        transaction.rollback();
        ++FRollBacks;
    } catch (const std::exception &e) {
        transaction.rollback();
        ++FRollBacks;
        addResultError(u' ' + plat::errorText(e));
    }
    // Called after every outcome, so the lists also follow a row that was rolled back.
    comparisonLists();
    // The row is finished here, committed or not, so even success returns false.
    return false;
}

bool TAXPB123Job::workRow(QString &xError)
{
    const auto f = [this](const QString &name) { return plat::trim(qryMain.fieldByName(name).asString()); };
    // Indexed by column number: counter[23] is written to WF023. Entries that no query fills stay
    // 0.
    qint64 counter[101] = {};
    const QString WF002 = f(u"WF002"_s), WF005 = f(u"WF005"_s), WF007 = f(u"WF007"_s), WF008 = f(u"WF008"_s);
    RunSQL(&qrySkipped,
        QVariantList { f(u"WF001"_s), WF002, f(u"WF003"_s), f(u"WF004"_s), WF005, f(u"WF016"_s) }, 0, true);
    const qint64 WF020 = qrySkipped.isEmpty() ? 0 : qrySkipped.fieldByName(u"QTY"_s).asInteger();
    qrySkipped.close();
    bool from = false, to = false;
    const qint64 blankFrom = f(u"WF010"_s).toLongLong(&from), blankTo = f(u"WF011"_s).toLongLong(&to);
    // Empty or non-numeric text in WF010 or WF011 ends the row before anything is written. It
    // yields two error lines: this one, and xError, which BeforeOneBatch adds after the rollback.
    if (!from || !to) {
        addResultError(u" 分支機構:"_s + WF002 + u" 序號:"_s + f(u"WF006"_s) + u" 部門代號:"_s + f(u"WF012"_s)
            + u"空白發票起迄號 有誤!"_s);
        xError = u"'"_s + f(u"WF010"_s) + u"~"_s + f(u"WF011"_s) + u"' is not a valid integer value"_s;
        return false;
    }
    // Both ends count: 12345670 to 12345699 are 30 numbers.
    const qint64 WF019 = blankTo - blankFrom + 1;
    // The documents hold track and number in one text, so both bounds are joined the same way: AB
    // and 12345600 give AB12345600.
    const QVariantList range { WF002, FWF004_1, FWF004, QString(WF005 + WF007), QString(WF005 + WF008) };
    QString shortName;
    // Runs one side's query and spreads its groups over the counter columns passed in, so that the
    // declared and the platform figures follow the same rules.
    const auto side = [&](TADOQuery &xQuery, const QString &xFormat, const QString &xKind, int xIssued,
                          int xVoid, int xAllowance, int xIssuedAmount, int xAllowanceAmount) {
        RunSQL(&xQuery, range, 0, true);
        for (xQuery.first(); !xQuery.eof(); xQuery.next()) {
            const qint64 count = xQuery.fieldByName(u"張數"_s).asInteger();
            const qint64 amount = qRound64(xQuery.fieldByName(u"合計"_s).asFloat());
            const QString format = plat::trim(xQuery.fieldByName(xFormat).asString());
            if (&xQuery == &qryDeclared)
                shortName = xQuery.fieldByName(u"MA002"_s).asString();
            // Kind F is tested before the format, so a void document counts neither as issued nor
            // as allowance, and its amount is left out.
            if (plat::trim(xQuery.fieldByName(xKind).asString()) == u"F"_s) {
                counter[xVoid] = count;
            } else if (format == u"33"_s) {
                counter[xAllowance] += count;
                counter[xAllowanceAmount] += amount;
            } else if (format == u"35"_s) {
                counter[xIssued] += count;
                counter[xIssuedAmount] += amount;
            }
        }
        xQuery.close();
    };
    side(qryDeclared, u"MC004"_s, u"MC012"_s, 23, 25, 29, 27, 30);
    side(qryPlatform, u"WJ003"_s, u"WJ011"_s, 24, 26, 31, 28, 32);
    counter[18] = 0;
    counter[19] = WF019;
    counter[20] = WF020;
    counter[21] = qryMain.fieldByName(u"WF009"_s).asInteger() * 50;
    // With WF009 at 2, counter[21] is 100. Take 30 blank, 1 skipped, 65 issued and 4 void on the
    // declared side: 100 - (30 + 1 + 65 + 4) leaves 0. If the platform has 64 issued and 4 void,
    // counter[33] is 1. Allowances are not part of either sum.
    counter[22] = counter[21] - (counter[19] + counter[20] + counter[23] + counter[25]);
    counter[33] = counter[21] - (counter[19] + counter[20] + counter[24] + counter[26]);
    QVariantList values { FWF018 };
    for (int column = 19; column <= 33; ++column)
        values << counter[column];
    values << f(u"WF001"_s) << WF002 << f(u"WF003"_s) << f(u"WF004"_s) << WF005 << f(u"WF006"_s)
           << f(u"WF016"_s);
    RunSQL(&UpdateTAXWF, values, 0, true);
    const QString head = u' ' + shortName + u" 發票起號:"_s + WF007;
    // A negative result is reported too: -2 means the parts add up to two more than the
    // allocation.
    if (counter[22] != 0)
        addResultError(head + u" 申報短少張數:"_s + QString::number(counter[22]));
    if (counter[33] != 0)
        addResultError(head + u" 平台短少張數:"_s + QString::number(counter[33]));
    const std::pair<std::pair<int, int>, const char16_t *> differences[] = {
        { { 23, 24 }, u" 申報與平台開立張數 不一樣" },
        { { 25, 26 }, u" 申報與平台作廢張數 不一樣" },
        { { 27, 28 }, u" 申報與平台開立金額 不一樣" },
        { { 29, 31 }, u" 申報與平台折讓單張數 不一樣" },
        { { 30, 32 }, u" 申報與平台折讓單金額 不一樣" },
    };
    for (const auto &[columns, text] : differences)
        if (counter[columns.first] != counter[columns.second])
            addResultError(head + QString::fromUtf16(text));
    return true;
}

void TAXPB123Job::comparisonLists()
{
    if (FCompared) {
        for (const ComparisonLine &line : std::as_const(FComparison))
            line.error ? addResultError(line.text) : addResult(line.text);
        return;
    }
    QList<ComparisonLine> lines;
    const auto add = [&](bool xError, const QString &xText) {
        lines.append({ xError, xText });
        xError ? addResultError(xText) : addResult(xText);
    };
    const QString months = u" AND WJ002>="_s + QuotedStr(FWF004_1) + u" AND WJ002<="_s + QuotedStr(FWF004);
    // Lists platform invoices with no declared partner of the same month, format and number (MC011
    // is NULL), or with another total: 1000 + 50 against 1000 + 0 is listed. The month is part of
    // the join, so an invoice declared in the other month counts as missing.
    JustDoSQL(&qryList,
        u" select WJ001,MA002,WJ002,WJ006,WJ007,WJ003, WJ009,WJ010,WJ012,WJ011, MC011,MC012,MC013  from "
        u"$$TAXWJ "
        u"TAXWJ  LEFT JOIN $$TAXMA TAXMA ON MA003=WJ001  LEFT JOIN $$TAXMC TAXMC ON MC002=WJ002 AND "
        u"MC004=WJ003 AND "
        u"WJ009=MC010  WHERE  (((WJ010+WJ012)<>(MC011+MC013)) OR (MC011 IS NULL) )  AND "
        u"(SUBSTRING(WJ003,1,1)='3'  "
        u") "_s
            + months + u"  ORDER BY WJ001,WJ009 "_s,
        FqryTemp, 0, true);
    if (!qryList.isEmpty()) {
        add(true, u" 平台檔與申報檔比對 錯誤:"_s);
        for (qryList.first(); !qryList.eof(); qryList.next())
            add(false,
                u"    "_s + qryList.fieldByName(u"MA002"_s).asString() + u" 格式代號:"_s
                    + qryList.fieldByName(u"WJ003"_s).asString() + u" 發票號碼:"_s
                    + qryList.fieldByName(u"WJ009"_s).asString());
    }
    qryList.close();
    // The same comparison from the declared side, needed for invoices the platform lacks, which
    // the first query cannot show. A pair whose totals differ turns up in both lists.
    JustDoSQL(&qryList,
        u" select MA002,MC002,MC011,MC012,MC013,MC007,MC008,MC004,MC001,MC010  from $$TAXMC TAXMC  LEFT JOIN "
        u"$$TAXMA TAXMA ON MA003=MC009  LEFT JOIN $$TAXWJ TAXWJ ON MC002=WJ002 AND MC004=WJ003 AND "
        u"WJ009=MC010  "
        u"WHERE  (((WJ010+WJ012)<>(MC011+MC013)) OR (WJ010 IS NULL) )  AND (SUBSTRING(MC004,1,1)='3'  ) AND "
        u"MC002>="_s
            + QuotedStr(FWF004_1) + u" AND MC002<="_s + QuotedStr(FWF004) + u"  ORDER BY  MC001,MC010 "_s,
        FqryTemp, 0, true);
    if (!qryList.isEmpty()) {
        add(true, u" 申報檔比對平台檔 錯誤:"_s);
        for (qryList.first(); !qryList.eof(); qryList.next())
            add(false,
                u"    "_s + qryList.fieldByName(u"MA002"_s).asString() + u" 格式代號:"_s
                    + qryList.fieldByName(u"MC004"_s).asString() + u" 發票號碼:"_s
                    + qryList.fieldByName(u"MC010"_s).asString());
    }
    qryList.close();
    FComparison = lines;
    // Set even when both lists are empty, so that a period without differences is not queried
    // again for each row.
    FCompared = true;
}

void TAXPB123Job::refreshHeader(const QStringList &xKey)
{
    RunSQL(&qrySums, QVariantList { xKey[0], xKey[1], xKey[2], xKey[3] }, 0, true);
    QVariantList values;
    // Takes the sums by position, WE019S first, as headerSets was built; the four key values go
    // behind them.
    for (int i = 0; i < qrySums.fieldCount(); ++i)
        values << qrySums.field(i)->value();
    qrySums.close();
    values << xKey[0] << xKey[1] << xKey[2] << xKey[3];
    RunSQL(&UpdateTAXWE, values, 0, true);
}

namespace {

// The same job under the program code of the MIG 4.1 menu.
class TAXPB148Job final : public TAXPB123Job {
public:
    // Changes the program code and the caption; queries, options and FPeriodName stay those of
    // TAXPB123.
    explicit TAXPB148Job(TdmBase *xDm) : TAXPB123Job(xDm, u"TAXPB148"_s) { }
};

} // namespace

QN_REGISTER_JOB(TAXPB123Job, "TAXPB123")
QN_REGISTER_JOB(TAXPB148Job, "TAXPB148")
