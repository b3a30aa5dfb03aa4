/*
 * Rebuilds the daily invoice totals per business number in TAXWK from three sources. MakeMainSQL
 * fixes the date range and the selections, OnBatchEnter replaces the kind 1 rows with empty ones
 * and notes their keys in FRows, and FreeBatch runs one pass per source, which only updates those
 * rows. Each pass reads its source grouped by number and day, looks up matching groups of a second
 * query held in memory, and fills its own columns. Disagreements with TAXWG become error lines and
 * do not hold back the update.
 */
#include "registers/TAXPB116Job.h"

#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Errors.h"

#include <QDate>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString key(const QStringList &xParts)
{
    // The unit separator keeps the parts apart: without it "12","3" and "1","23" would give the
    // same key.
    return xParts.join(u'\x1f');
}

qint64 whole(double xValue)
{
    // Rounds to the nearest whole amount with halves away from zero, so 2.5 gives 3 and -2.5 gives
    // -3. Comparing the results as integers avoids false differences from floating-point sums.
    return std::llround(xValue);
}

} // namespace

TAXPB116Job::TAXPB116Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB116"_s;
    Caption = Title();
    CheckPower = true;
    for (TADOQuery *query :
        { &DeleteTAXWK, &SelectTAXMA, &qryFrom, &SelectTAXWG, &SelectTAXWJ, &UpdateTAXWK })
        query->connection = &BatchConnect;
    DeclareCondition(u"rgWK002"_s, u"選擇發票日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"msWK001"_s, u"統一編號"_s, ConditionKind::List);
}

QString TAXPB116Job::Title()
{
    return u"[停用]電子發票彙總重計(TAXPB116)"_s;
}

QString TAXPB116Job::Notes()
{
    return u"先重做下面作業:\n媒體申報檔匯入中間檔(TAXPB113)\n跳號暫存檔與空白號碼起迄產生作業(TAXPB110)\n"
           u"*.收銀: 發票號碼<>'' AND 作廢碼=N AND 發票作廢碼=N"_s;
}

// Applies the same two options to whichever columns hold the number and the date in a given table.
// The text is a tail for a statement that already has a WHERE clause, as each caller's has.
QString TAXPB116Job::conditions(const QString &xNumber, const QString &xDate)
{
    QString where;
    AddWhere(where, u"msWK001"_s, xNumber);
    AddWhere(where, u"rgWK002"_s, xDate);
    return where;
}

void TAXPB116Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString test;
    AddWhere(test, u"rgWK002"_s, u"TEST"_s);
    // The walk over the days needs both ends, in order.
    const auto [first, last] = DateRange(u"rgWK002"_s);
    FBegin = first;
    FFinal = last;
    // WK003 is not filtered here, so this selection can also hold rows of other kinds, which the
    // run neither deletes nor updates.
    PrepareSQL(&qryMain,
        u" SELECT * FROM TAXWK   WHERE 1=1 "_s + conditions(u"WK001"_s, u"WK002"_s)
            + u" ORDER BY WK001,WK002,WK003 "_s);
    // Only the number option applies to TAXMA; OnBatchEnter combines the companies found with the
    // days.
    QString companies;
    AddWhere(companies, u"msWK001"_s, u"MA003"_s);
    PrepareSQL(&SelectTAXMA, u"SELECT * FROM TAXMA WHERE 1=1 "_s + companies + u" ORDER BY MA003 "_s);
}

void TAXPB116Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // The old rows must go before the inserts below, or a second run over the same range would
    // meet its own earlier rows.
    JustDoSQL(&DeleteTAXWK, u"DELETE TAXWK  WHERE WK003='1' "_s + conditions(u"WK001"_s, u"WK002"_s),
        FqryTemp, 0, true);
    RunSQL(&SelectTAXMA, FqryTemp, 0, true);
    QStringList numbers;
    for (SelectTAXMA.first(); !SelectTAXMA.eof(); SelectTAXMA.next())
        numbers << SelectTAXMA.fieldByName(u"MA003"_s).asString();
    SelectTAXMA.close();
    FRows.clear();
    // Both ends are included: two numbers over three days give six rows. A first day after the
    // last gives none.
    for (QDate day = FBegin; day <= FFinal; day = day.addDays(1)) {
        // Stopping is checked between days, not between numbers, so a stop never leaves a day with
        // rows for only some of the companies.
        if (StopBeforeNext())
            break;
        const QString d = day.toString(u"yyyyMMdd"_s);
        for (const QString &number : numbers) {
            JustDoSQL(&qryTemp, u"INSERT INTO TAXWK (WK001,WK002,WK003) VALUES (:A,:B,'1')"_s,
                QVariantList { number, d }, 0, true);
            // Noted only after the insert has returned, so runPass finds keys just for rows this
            // run added.
            FRows.insert(key({ number, d }), true);
        }
    }
}

// Loads a grouped statement into memory, keyed by its first xKeyColumns columns. The statement
// must therefore select the key columns first, in the order the lookups use, and name its figures
// TAXTOTAL and CNT.
QHash<QString, TAXPB116Job::Group> TAXPB116Job::groups(
    TADOQuery &xQuery, const QString &xSql, int xKeyColumns)
{
    QHash<QString, Group> result;
    JustDoSQL(&xQuery, xSql, FqryTemp, 0, true);
    for (xQuery.first(); !xQuery.eof(); xQuery.next()) {
        QStringList parts;
        for (int i = 0; i < xKeyColumns; ++i)
            parts << xQuery.field(i)->asString();
        // A repeated key would replace the earlier group; the statements passed in group by
        // exactly their key columns, so each key comes once.
        result.insert(key(parts),
            { whole(xQuery.fieldByName(u"TAXTOTAL"_s).asFloat()), xQuery.fieldByName(u"CNT"_s).asInteger() });
    }
    xQuery.close();
    return result;
}

void TAXPB116Job::runPass(Pass xPass)
{
    QString source, compare;
    QHash<QString, Group> other;
    switch (xPass) {
    case Pass::Cashier:
    case Pass::Sales: {
        const bool cashier = xPass == Pass::Cashier;
        // Sales slips are rounded one by one before summing: two slips of 10.4 add up to 20, while
        // rounding their sum of 20.8 would give 21.
        source = cashier
            ? u"SELECT TG265 AS WK001,DATE1 AS WK002,SUM(TOTAL-PAYBILL) AS TAXTOTAL,SUM(TAX) AS "
              u"TAX,COUNT(*) AS CNT FROM POSTA "
              u" WHERE INVKIND='4' AND TAXNO<>'' AND (CANCEL='N') AND TG263='N'  "_s
                + conditions(u"TG265"_s, u"DATE1"_s) + u" GROUP BY TG265,DATE1 ORDER BY TG265,DATE1 "_s
            // Each invoice's whole figures, as its upload, proof and voucher carry them.
            : u" SELECT MA003 AS WK001,TG021 AS WK002,SUM(ROUND(TG045+TG046,0)) AS TAXTOTAL,"
              u"SUM(ROUND(TG046,0)) AS TAX,"
              u"COUNT(*) AS CNT FROM COPTG  LEFT JOIN TAXMB ON MB006<=TG014 AND MB007>=TG014 LEFT "
              u"JOIN TAXMA ON MB001=MA001 "
              u" WHERE (TG014<>'') AND (TG023='Y') AND (TG263='N')  "_s
                + conditions(u"MA003"_s, u"TG021"_s) + u" GROUP BY MA003,TG021 ORDER BY MA003,TG021 "_s;
        // WG012 is the third key part, so one number and day can have up to three groups, looked
        // up below as "1" issued, "2" voided and "3" skipped.
        compare
            = u" select WG002,WG014,WG012,SUM(WG015) AS TAXTOTAL,SUM(WG016) AS TAX,count(*) AS CNT  from TAXWG "_s
            + (cashier ? u" where WG010='2' AND ((WG012='1') OR (WG012='2') OR (WG012='3'))  "_s
                       : u" where WG010='1' AND ((WG012='1') OR (WG012='2') OR (WG012='3'))  "_s)
            + conditions(u"WG002"_s, u"WG014"_s)
            + u" GROUP BY WG002,WG014,WG012  ORDER BY WG002,WG014,WG012 "_s;
        other = groups(SelectTAXWG, compare, 3);
        break;
    }
    case Pass::Media: {
        const QString select
            = u" SELECT WJ008 AS WK001,WJ006 AS WK002,SUM(WJ010+WJ012) AS TAXTOTAL,SUM(WJ012) AS "
              u"TAX,COUNT(*) AS CNT FROM TAXWJ "_s;
        const QString group = u" GROUP BY WJ008,WJ006 ORDER BY WJ008,WJ006 "_s;
        const QString where = conditions(u"WJ008"_s, u"WJ006"_s);
        source = select + u" WHERE (WJ003='35' ) AND (WJ011<='1')  "_s + where + group;
        // Differs from the source statement only in the WJ011 test, so the two sets of rows are
        // counted apart. Two key columns suffice because there is no status to tell apart.
        other = groups(SelectTAXWJ, select + u" WHERE (WJ003='35' ) AND (WJ011>='D')  "_s + where + group, 2);
        break;
    }
    }
    JustDoSQL(&qryFrom, source, FqryTemp, 0, true);
    for (qryFrom.first(); !qryFrom.eof(); qryFrom.next()) {
        if (StopRequested())
            break;
        const QString number = qryFrom.fieldByName(u"WK001"_s).asString();
        const QString day = qryFrom.fieldByName(u"WK002"_s).asString();
        const QString context = u"統編:"_s + number + u"日期:"_s + day;
        // The day must match the yyyyMMdd text written by OnBatchEnter exactly. A group without a
        // row is reported and skipped, since its UPDATE would find nothing to change.
        if (!FRows.contains(key({ number, day }))) {
            addResultError(u" 銷項發票日彙總檔TAXWK 找不到.統編:"_s + number + u" 日期:"_s + day);
            continue;
        }
        const qint64 amount = whole(qryFrom.fieldByName(u"TAXTOTAL"_s).asFloat());
        const qint64 tax = whole(qryFrom.fieldByName(u"TAX"_s).asFloat());
        const int count = qryFrom.fieldByName(u"CNT"_s).asInteger();
        QString set;
        // The values must stay in the order of the placeholders. With no voided group but 2
        // skipped, a cashier row sets WK004, WK005, WK006 and WK008 from amount, tax, count and 2,
        // followed by number and day for the WHERE clause.
        QVariantList terms { amount, tax, count };
        switch (xPass) {
        case Pass::Cashier:
        case Pass::Sales: {
            const bool cashier = xPass == Pass::Cashier;
            set = cashier ? u"WK004=:A,WK005=:B,WK006=:C"_s : u"WK011=:A,WK012=:B,WK013=:C"_s;
            const auto issued = other.constFind(key({ number, day, u"1"_s }));
            // Count and amount are compared separately, so one day can give two error lines. With
            // no issued group in TAXWG nothing is compared and no error is added.
            if (issued != other.constEnd()) {
                if (issued->count != count) {
                    const QString wg = QString::number(issued->count);
                    addResultError(cashier
                            ? QString(u" 收銀單與發票明細暫存檔(TAXWG)開立張數"_s + wg + u"不同:"_s + context)
                            : QString(u" 銷貨單張數"_s + QString::number(count)
                                + u"與發票明細暫存檔(TAXWG)開立張數"_s + wg + u"不同:"_s + context));
                }
                if (issued->amount != amount)
                    addResultError((cashier ? u" 收銀單發票金額:"_s : u" 銷貨單發票金額:"_s)
                        + QString::number(amount) + u"與發票明細暫存檔(TAXWG)開立發票金額"_s
                        + QString::number(issued->amount) + u"不同:"_s + context);
            }
            const auto voided = other.constFind(key({ number, day, u"2"_s }));
            // Without such a group the column stays out of the SET list and keeps its value from
            // the insert.
            if (voided != other.constEnd()) {
                set += cashier ? u",WK007=:D"_s : u",WK014=:D"_s;
                terms << voided->count;
            }
            const auto skipped = other.constFind(key({ number, day, u"3"_s }));
            if (skipped != other.constEnd()) {
                set += cashier ? u",WK008=:E"_s : u",WK015=:E"_s;
                terms << skipped->count;
            }
            break;
        }
        case Pass::Media: {
            set = u"WK025=:A,WK026=:B,WK027=:C"_s;
            // Only the count of this group is used; the media pass compares nothing with TAXWG.
            const auto voided = other.constFind(key({ number, day }));
            if (voided != other.constEnd()) {
                set += u",WK028=:D"_s;
                terms << voided->count;
            }
            break;
        }
        }
        terms << number << day;
        JustDoSQL(&UpdateTAXWK,
            u"UPDATE TAXWK SET "_s + set + u" WHERE WK001=:N AND WK002=:K AND WK003='1'"_s, terms, 0, true);
        FIsAffected = true;
        ++FCommits;
        if (OnIdle)
            OnIdle();
    }
    qryFrom.close();
}

void TAXPB116Job::FreeBatch()
{
    // The passes write separate columns (WK004 to WK008, WK011 to WK015, WK025 to WK028), so none
    // overwrites another. All three need the rows and keys that OnBatchEnter prepares.
    runPass(Pass::Cashier);
    runPass(Pass::Sales);
    runPass(Pass::Media);
}

QN_REGISTER_JOB(TAXPB116Job, "TAXPB116")
