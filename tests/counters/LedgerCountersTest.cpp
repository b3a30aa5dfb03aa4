// The ledger counters (an account's balance at a day, its movement over a
// range), the receivable and payable balances, the day's takings and the copy
// of a transferred document, called through the dispatcher over a company
// database made from the ERP's own table scripts.
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"
#include "platform/NumberText.h"
#include "platform/db/ScriptBatches.h"
#include "platform/db/SqliteSession.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using qntest::CounterFixture;
using qntest::shown;

namespace {

// Paths are relative to the sql folder and are run in this order by each LedgerWorld. A table that
// a test fills or queries has to be listed here or created by the test itself, as the BUDGET test
// does with PCMTF and PCMTG; otherwise its INSERT has no table to go to.
const char *const ledgerTables[] = { "install/CREATE_CMSMF.SQL", "install/CREATE_CMSMQ.SQL", "erp/ACTMA.SQL",
    "erp/ACTMB.SQL", "erp/ACTMD.SQL", "erp/ACTMH.SQL", "erp/ACTMJ.SQL", "erp/ACTMK.SQL", "erp/ACTML.SQL",
    "erp/ACTMR.SQL", "erp/ACRTA.SQL", "erp/ACRTB.SQL", "erp/ACRTC.SQL", "erp/ACRTD.SQL", "erp/ACRTE.SQL",
    "erp/ACRTF.SQL", "erp/ACPTA.SQL", "erp/ACPTB.SQL", "erp/ACPTC.SQL", "erp/ACPTD.SQL", "erp/ACPTE.SQL",
    "erp/ACPTF.SQL", "erp/WSCTA.SQL", "erp/WSCMG.SQL", "erp/ECTLC.SQL", "erp/ECTLD.SQL", "erp/COPME.SQL",
    "erp/COPMF.SQL" };

// Monthly periods: 2024 "01" to "12", 2025 "01" to "03".
QString periods()
{
    // One value tuple per month in the order year, period, first day, last day. Months before
    // January 2024 and after March 2025 have no period, and several cases rely on that: 20231231
    // has nothing closed before it, and 20260115 and 20300101 fall in no period.
    QStringList rows;
    // The last day is the first of the next month less one day, so leap years come out right: for
    // 2024 and 2 the tuple is '2024','02','20240201','20240229'. The first arg() fills %1, and the
    // three-string form then fills the remaining three markers.
    const auto add = [&rows](int year, int month) {
        const QDate first(year, month, 1);
        rows.append(u"('%1','%2','%3','%4')"_s.arg(year).arg(plat::formatZeroPad(month, 2),
            first.toString(u"yyyyMMdd"_s), first.addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s)));
    };
    for (int m = 1; m <= 12; ++m)
        add(2024, m);
    for (int m = 1; m <= 3; ++m)
        add(2025, m);
    return u"INSERT INTO ACTMH (MH001,MH002,MH003,MH004) VALUES "_s + rows.join(u',');
}

// A company database with tables, rows and settings in place and the counter module connected. The
// tests build their own instance, so rows one of them adds or tables it drops do not reach
// another.
struct LedgerWorld : qntest::CounterWorld {
    // The order matters: tables first, then rows, then the system settings, and the connection
    // last, so that the module opens a complete database.
    LedgerWorld()
    {
        for (const char *table : ledgerTables)
            runScript(QString::fromLatin1(table));
        // All elements must be QString for the braced list to have one type, which is why
        // periods() can stand among the literals. Some amounts are decoys. The ledger lines of
        // 5555 and 9999 lie in 2024 periods that ACTMB already holds, so they would show up in an
        // answer that counted both a period's balance and its lines. The 1000 of A4 would show if
        // a summary took in an account marked 'N', and the 1000 of D3 on 20250116 if a day too
        // many were read.
        for (const QString &statement : {
                 u"INSERT INTO CMSMF (MF001,MF003,MF004,MF005) VALUES ('NTD','2','0','2')"_s,
                 // S sums the kinds 1 and 3 under tree 1 that are taken into summaries: A1 and A3
                 u"INSERT INTO ACTMA (MA001,MA002,MA008,MA010) VALUES ('S','1','4','Y'),('A1','11','1','Y'),"
                 u"('A2','12','2','Y'),('A3','13','3','Y'),('A4','14','1','N'),('X9','9','1','Y')"_s,
                 periods(),
                 // A1: 2024 periods, a 2025 opening that differs from the closed year (a closing entry)
                 u"INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,MB009,MB010) VALUES "
                 u"('A1','2024','00',1000,0,0,0,'NTD',0,0),('A1','2024','01',100,30,2,1,'NTD',0,0),"
                 u"('A1','2024','02',200,0,1,0,'USD',10,0),('A1','2024','12',50,0,1,0,'NTD',0,0),"
                 u"('A1','2025','00',1300,0,0,0,'NTD',0,0),('A2','2024','01',70,0,1,0,'NTD',0,0),"
                 u"('A3','2024','01',5,0,1,0,'NTD',0,0),('A4','2024','01',1000,0,1,0,'NTD',0,0)"_s,
                 u"INSERT INTO ACTMR (MR001,MR002) VALUES ('D1','01'),('D2','0101'),('D3','02')"_s,
                 u"INSERT INTO ACTMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009) VALUES "
                 u"('A1','D1','2025','00',500,0,'NTD',0,0),('A1','D2','2025','00',300,0,'NTD',0,0),"
                 u"('A1','D3','2025','00',100,0,'NTD',0,0),('A1','D1','2025','01',60,20,'NTD',0,0)"_s,
                 u"INSERT INTO ACTML (ML001,ML002,ML003,ML004,ML005,ML006,ML007,ML008,ML010,ML012,ML014) "
                 u"VALUES "
                 u"('A1','20240115','V','1','1','',-1,8,'D1','NTD',0),"
                 u"('A1','20240210','V','2','1','',1,5555,'D1','NTD',0),"
                 u"('A1','20241231','V','3','1','',1,9999,'D1','NTD',0),"
                 u"('A1','20250110','V','4','1','',1,40,'D1','NTD',40),"
                 u"('A1','20250115','V','5','1','',-1,15,'D2','USD',0.5),"
                 u"('A1','20250116','V','6','1','',1,1000,'D3','NTD',0),"
                 u"('A1','20250205','V','7','1','',1,12,'D2','NTD',0),"
                 u"('X9','20250105','V','8','1','A2',1,7,'D1','NTD',0),"
                 u"('A3','20250105','V','9','1','',1,3,'D1','NTD',0),"
                 u"('X9','20250106','V','10','1','A2X',1,4,'D1','NTD',0)"_s,
                 // budgets of A3 (kind 3): 100 a period at a factor of 1.5; NEG a negative budget
                 u"INSERT INTO ACTMK (MK001,MK002,MK003,MK004,MK005,MK006) VALUES "
                 u"('BUD','2025','A3','******','01',100),('BUD','2025','A3','******','02',100),"
                 u"('BUD','2025','A3','******','03',100),('BUD','2025','A3','D1','01',40),"
                 u"('BUD','2025','A3','D3','01',60),('BUD','2025','A2','******','01',10),"
                 u"('NEG','2025','A3','******','01',-500)"_s,
                 u"INSERT INTO ACTMJ (MJ001,MJ002,MJ003,MJ005,MJ006) VALUES ('BUD','2025','A3','******',1.5),"
                 u"('BUD','2025','A3','D1',1),('BUD','2025','A3','D3',1),('BUD','2025','A2','******',1),"
                 u"('NEG','2025','A3','******',1)"_s,
             })
            f.admin.execute(statement);
        // Setting 16 chooses how a closed year is carried forward. '1' takes the next year's "00"
        // row (1300 for A1), while '2' adds up the closed year's own periods (1320). It matches
        // the default of LedgerCase::yearEnd.
        setSys(3, u"NTD"_s);
        setSys(16, u"1"_s);
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(m.ConnectDataBase(u"DEMO"_s));
    }

    // Creates tables from one script file, one execute per batch. It returns void because
    // ASSERT_TRUE needs that. A file that cannot be opened ends only this call, so the constructor
    // goes on to the next script and later inserts fail as well.
    void runScript(const QString &relative)
    {
        QFile file(qntest::sourcePath(u"sql/"_s + relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
            f.admin.execute(batch);
    }

    // Calls the counter through the dispatcher and turns the answer into text that carries the
    // type of each value: d: for a double, i: for an integer, s: for a string, brackets for a list
    // and "empty" for no value. An expected text therefore checks the type too, so i:0 and d:0 are
    // different answers.
    QString call(const QString &name, const QVariantList &values)
    {
        return shown(m.GetCounter(name, values, QVariantList { u"C01"_s, u"DEMO"_s }));
    }

    // SQL the translator does not take (a trigger), straight on the company database file.
    void rawSql(const QString &sql)
    {
        // A second connection to the same file, apart from the fixture's own. It is closed again
        // before the counter is called, so it holds no lock on the file then.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(
                      plat::db::sqliteDatabaseFile(f.server.dir.path(), u"DEMO"_s).toUtf8().constData(), &db),
            SQLITE_OK);
        // Stays null when the statement succeeds, hence the test before it is printed.
        // sqlite3_free accepts null, so it can be called either way.
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// One row of a case table. yearEnd stands last with a default so that most rows can leave it out.
// Only the ACTREMAIN test applies it; the other tests that use this type leave setting 16 as
// LedgerWorld set it.
struct LedgerCase {
    const char *what;
    QVariantList values;
    QString expected;
    QString yearEnd = u"1"_s; // SYS016
};

// The answer of ACTPERIOD and ArpAsOndate when there is nothing to report: six doubles, not an
// empty value and not integers.
const QString six0 = u"[d:0,d:0,d:0,d:0,d:0,d:0]"_s;

// ACTREMAIN with all nine elements: code, date, source, departments, budget, level, currency, output.
QVariantList remain(const QString &code, const QString &date, const QString &source,
    const QString &output = u"Y"_s, const QString &begin = {}, const QString &end = {},
    const QString &budget = {}, const QString &level = {}, const QString &coin = {})
{
    // The output flag is the fourth parameter here but the ninth element of the call, so that
    // cases can set it without spelling out the departments. Omitted parameters are still sent as
    // null strings, which keeps the element count at nine; shorter calls are written out by hand
    // in the cases.
    return { code, date, source, begin, end, budget, level, coin, output };
}

// ACTPERIOD with all nine elements.
QVariantList period(const QString &code, const QString &from, const QString &to, const QString &source,
    const QString &begin = {}, const QString &end = {}, const QString &budget = {}, const QString &level = {},
    const QString &coin = {})
{
    // Here the parameters follow the order of the elements. Unlike ACTREMAIN there is no output
    // flag, so the answer has all six figures whenever the arguments are accepted.
    return { code, from, to, source, begin, end, budget, level, coin };
}

} // namespace

// A balance is built from closed periods plus the ledger lines after them. With source 1 the day
// itself counts; with source 5 it does not, so on 20250110 the answers are 1340 and 1300. Sources
// 2 and 4 need a department range or level, and 3 and 4 read budgets. A source outside these, such
// as 7, or a missing budget code gives zeros, while fewer than three elements give the error text.
// Only an upper-case Y as ninth element returns the pair of amount and currency amount.
TEST(LedgerCounters, ActRemainGivesTheBalanceAtADay)
{
    LedgerWorld w;
    // A1 at the end of 2024 is 1000 + (100 - 30) + 200 + 50 = 1320. On 20250115 the lines add 40 -
    // 15 = 25, giving 1300 + 25 = 1325 from the new opening or 1320 + 25 = 1345 from the old
    // periods. Departments D1 to D2 give 500 + 300 + 25 = 825; an open end from D2 takes in D3, so
    // 300 + 100 - 15 = 385. The budget of A3 up to February is 2 x 100 x 1.5 = 300, and the
    // summary S adds 10 from A2 to reach 310.
    const LedgerCase cases[] = {
        { "no closed period", remain(u"A1"_s, u"20231231"_s, u"1"_s), u"[d:0,d:0]"_s },
        { "no closed period, amount alone", remain(u"A1"_s, u"20231231"_s, u"1"_s, QString()), u"d:0"_s },
        { "on the last closed day: balances only", remain(u"A1"_s, u"20241231"_s, u"1"_s),
            u"[d:1320,d:10]"_s },
        { "year closed by 12: next year's opening and the lines", remain(u"A1"_s, u"20250115"_s, u"1"_s),
            u"[d:1325,d:39.5]"_s },
        { "year closed by 13: the closed year's periods and the lines",
            remain(u"A1"_s, u"20250115"_s, u"1"_s), u"[d:1345,d:49.5]"_s, u"2"_s },
        { "source 5: lines of the day left out", remain(u"A1"_s, u"20250110"_s, u"5"_s), u"[d:1300,d:0]"_s },
        { "source 1 of the same day", remain(u"A1"_s, u"20250110"_s, u"1"_s), u"[d:1340,d:40]"_s },
        { "source 5 on a period's last day: no period ends before it", remain(u"A1"_s, u"20240131"_s, u"5"_s),
            u"[d:0,d:0]"_s },
        { "summary: A1 and A3 only", remain(u"S"_s, u"20250115"_s, u"1"_s), u"[d:1328,d:39.5]"_s },
        { "A3 alone", remain(u"A3"_s, u"20250115"_s, u"1"_s), u"[d:3,d:0]"_s },
        { "kind 2: balances by account, lines by the second code", remain(u"A2"_s, u"20250115"_s, u"1"_s),
            u"[d:77,d:0]"_s, u"2"_s },
        { "an account the books lack: lines by the second code", remain(u"A2X"_s, u"20250115"_s, u"1"_s),
            u"[d:4,d:0]"_s },
        { "one currency", remain(u"A1"_s, u"20250115"_s, u"1"_s, u"Y"_s, {}, {}, {}, {}, u"USD"_s),
            u"[d:185,d:9.5]"_s, u"2"_s },
        { "a department range", remain(u"A1"_s, u"20250115"_s, u"2"_s, u"Y"_s, u"D1"_s, u"D2"_s),
            u"[d:825,d:39.5]"_s },
        { "an open range end", remain(u"A1"_s, u"20250115"_s, u"2"_s, u"Y"_s, u"D2"_s), u"[d:385,d:-0.5]"_s },
        { "the level wins over the range",
            remain(u"A1"_s, u"20250115"_s, u"2"_s, u"Y"_s, u"D1"_s, u"D2"_s, {}, u"02"_s), u"[d:100,d:0]"_s },
        { "source 2 without departments", remain(u"A1"_s, u"20250115"_s, u"2"_s), u"[d:0,d:0]"_s },
        { "budget in mid-year", remain(u"A3"_s, u"20250228"_s, u"3"_s, u"Y"_s, {}, {}, u"BUD"_s),
            u"[d:300,d:0]"_s },
        { "budget of a summary: kinds 2 and 3",
            remain(u"S"_s, u"20250228"_s, u"3"_s, u"Y"_s, {}, {}, u"BUD"_s), u"[d:310,d:0]"_s },
        { "budget of a department range",
            remain(u"A3"_s, u"20250228"_s, u"4"_s, u"Y"_s, u"D1"_s, u"D2"_s, u"BUD"_s), u"[d:40,d:0]"_s },
        { "budget of a level",
            remain(u"A3"_s, u"20250228"_s, u"4"_s, u"Y"_s, u"D1"_s, u"D2"_s, u"BUD"_s, u"02"_s),
            u"[d:60,d:0]"_s },
        { "budget without a code", remain(u"A3"_s, u"20250228"_s, u"3"_s), u"[d:0,d:0]"_s },
        { "lower-case y: the amount alone", remain(u"A1"_s, u"20250115"_s, u"1"_s, u"y"_s), u"d:1325"_s },
        { "three elements: the amount alone", { u"A1"_s, u"20250115"_s, u"1"_s }, u"d:1325"_s },
        { "source 7", remain(u"A1"_s, u"20250115"_s, u"7"_s), u"[d:0,d:0]"_s },
        { "two elements", { u"A1"_s, u"20250115"_s }, u"s:Counter parameter error !!"_s },
    };
    // All cases share one world, since the counter only reads. The setting changes between calls
    // without a new connection, and the same arguments must give 1325 under '1' and 1345 under
    // '2', so the module has to notice the change.
    for (const LedgerCase &c : cases) {
        w.setSys(16, c.yearEnd);
        EXPECT_EQ(w.call(u"ACTREMAIN"_s, c.values), c.expected) << c.what;
    }
    // Rejected arguments and empty results are ordinary answers: none of the cases may write a
    // message to the log.
    EXPECT_EQ(w.logged(), QStringList());
}

// The six figures are debit, credit, number of debits, number of credits, and debit and credit in
// currency. Periods that lie wholly inside the range come from the balance tables and the
// remaining days from the ledger lines, so that no movement counts twice. The fifth to ninth
// elements may be left out, but fewer than four give the error text.
TEST(LedgerCounters, ActPeriodGivesTheMovementOverDays)
{
    LedgerWorld w;
    // From 20240110 to 20240229, February is whole and gives 200 from ACTMB, and January's
    // remaining days give the credit of 8 from the line of 20240115; February's own line of 5555
    // stays out. For departments D1 to D2 from 20250101 to 20250215, January gives 60 and 20 from
    // ACTMD without counts, and the February line of 12 makes 72 with one debit. Budgets count
    // whole for each period touched, so 20250115 to 20250210 gives 2 x 150 = 300. A negative
    // budget moves to the credit side as a positive 500.
    const LedgerCase cases[] = {
        { "inside one period: lines only", period(u"A1"_s, u"20250105"_s, u"20250115"_s, u"1"_s),
            u"[d:40,d:15,d:1,d:1,d:40,d:0.5]"_s },
        { "whole periods: balances only", period(u"A1"_s, u"20240101"_s, u"20240229"_s, u"1"_s),
            u"[d:300,d:30,d:3,d:1,d:10,d:0]"_s },
        { "a whole period and the days before it", period(u"A1"_s, u"20240110"_s, u"20240229"_s, u"1"_s),
            u"[d:200,d:8,d:1,d:1,d:10,d:0]"_s },
        { "periods of two years", period(u"A1"_s, u"20241201"_s, u"20250131"_s, u"1"_s), six0 },
        { "a summary", period(u"S"_s, u"20240101"_s, u"20240229"_s, u"1"_s),
            u"[d:305,d:30,d:4,d:1,d:10,d:0]"_s },
        { "kind 2: lines by the second code", period(u"A2"_s, u"20250101"_s, u"20250110"_s, u"1"_s),
            u"[d:7,d:0,d:1,d:0,d:0,d:0]"_s },
        { "an account the books lack", period(u"NONE"_s, u"20250101"_s, u"20250110"_s, u"1"_s), six0 },
        { "one currency", period(u"A1"_s, u"20240101"_s, u"20240229"_s, u"1"_s, {}, {}, {}, {}, u"USD"_s),
            u"[d:200,d:0,d:1,d:0,d:10,d:0]"_s },
        { "departments: counts from the lines only",
            period(u"A1"_s, u"20250101"_s, u"20250215"_s, u"2"_s, u"D1"_s, u"D2"_s),
            u"[d:72,d:20,d:1,d:0,d:0,d:0]"_s },
        { "departments inside one period",
            period(u"A1"_s, u"20250101"_s, u"20250115"_s, u"2"_s, u"D1"_s, u"D2"_s),
            u"[d:40,d:15,d:1,d:1,d:40,d:0.5]"_s },
        { "the level wins over the range",
            period(u"A1"_s, u"20250101"_s, u"20250131"_s, u"2"_s, u"D3"_s, u"D3"_s, {}, u"01"_s),
            u"[d:60,d:20,d:0,d:0,d:0,d:0]"_s },
        { "budget of the periods touched",
            period(u"A3"_s, u"20250115"_s, u"20250210"_s, u"3"_s, {}, {}, u"BUD"_s),
            u"[d:300,d:0,d:0,d:0,d:0,d:0]"_s },
        { "a budget of -500", period(u"A3"_s, u"20250105"_s, u"20250110"_s, u"3"_s, {}, {}, u"NEG"_s),
            u"[d:0,d:500,d:0,d:0,d:0,d:0]"_s },
        { "budget of a level",
            period(u"A3"_s, u"20250105"_s, u"20250110"_s, u"4"_s, {}, {}, u"BUD"_s, u"02"_s),
            u"[d:60,d:0,d:0,d:0,d:0,d:0]"_s },
        { "budget outside every period",
            period(u"A3"_s, u"20300101"_s, u"20300105"_s, u"3"_s, {}, {}, u"BUD"_s), six0 },
        { "source 7", period(u"A1"_s, u"20250105"_s, u"20250115"_s, u"7"_s), six0 },
        { "four elements", { u"A1"_s, u"20250105"_s, u"20250115"_s, u"1"_s },
            u"[d:40,d:15,d:1,d:1,d:40,d:0.5]"_s },
        { "three elements", { u"A1"_s, u"20250105"_s, u"20250115"_s }, u"s:Counter parameter error !!"_s },
    };
    for (const LedgerCase &c : cases)
        EXPECT_EQ(w.call(u"ACTPERIOD"_s, c.values), c.expected) << c.what;
    EXPECT_EQ(w.logged(), QStringList());
}

namespace {

// Receivables of C1 (closings in November 2024 and February 2025), payables of V1.
void addReceivables(LedgerWorld &w)
{
    for (const QString &statement :
        {
            u"INSERT INTO CMSMQ (MQ001,MQ003) VALUES ('AR61','61'),('AR62','62'),('AR65','65'),('AR63','63'),"
            u"('AP71','71'),('AP72','72'),('AP73','73')"_s,
            u"INSERT INTO ACRTE (TE001,TE002) VALUES ('C1','20241130'),('C1','20250228')"_s,
            u"INSERT INTO ACRTF (TF001,TF002,TF003,TF005,TF006,TF009) VALUES "
            u"('C1','20241130','1','NTD',0,1000),('C1','20241130','1','USD',10,300),"
            u"('C1','20241130','2','NTD',0,200),('C1','20241130','3','NTD',0,50),"
            u"('C1','20241031','1','NTD',0,99999)"_s,
            u"INSERT INTO ACRTA (TA001,TA002,TA003,TA004,TA009,TA025,TA019,TA029,TA030,TA041,TA042) VALUES "
            u"('AR61','B1','20241115','C1','NTD','Y','N',0,0,100,5),"
            u"('AR61','B2','20241201','C1','USD','Y','N',10,0,320,0),"
            u"('AR61','B3','20241205','C1','NTD','Y','N',0,0,-40,0),"
            u"('AR65','B4','20241210','C1','NTD','Y','N',0,0,25,0),"
            u"('AR62','B5','20241212','C1','NTD','Y','N',0,0,15,0),"
            u"('AR61','B6','20250115','C1','NTD','Y','N',0,0,777,0),"
            u"('AR61','B7','20241020','C1','NTD','Y','N',0,0,888,0),"
            u"('AR61','B8','20241220','C1','NTD','N','N',0,0,666,0),"
            u"('AR61','X1','20200101','C3','NTD','Y','N',0,0,10,0),"
            u"('AR61','Q1','20241201','O''K','NTD','Y','N',0,0,42,0)"_s,
            u"INSERT INTO ACRTB (TB001,TB002,TB003,TB004,TB017,TB018,TB019,TB020) VALUES "
            u"('AR61','B2','1','5',1,0,30,0),('AR61','B2','2','5',1,0,30,0),('AR61','B2','3','5',2,0,60,0),"
            u"('AR61','B2','4','1',5,0,500,0)"_s,
            u"INSERT INTO ACRTC (TC001,TC002,TC003,TC004,TC008) VALUES ('AR63','R1','20241220','C1','Y'),"
            u"('AR63','R2','20250115','C1','Y')"_s,
            u"INSERT INTO ACRTD (TD001,TD002,TD003,TD004,TD005,TD010,TD014,TD015) VALUES "
            u"('AR63','R1','1',1,'4','NTD',0,60),('AR63','R1','2',-1,'4','NTD',0,10),"
            u"('AR63','R1','3',1,'3','USD',1,31),('AR63','R2','1',1,'4','NTD',0,500)"_s,
            u"INSERT INTO ACPTA (TA001,TA002,TA003,TA004,TA008,TA024,TA018,TA028,TA029,TA037,TA038) VALUES "
            u"('AP71','P1','20241201','V1','NTD','Y','N',0,0,200,0),"
            u"('AP72','P2','20241202','V1','NTD','Y','N',0,0,20,0)"_s,
            u"INSERT INTO ACPTB (TB001,TB002,TB003,TB004,TB015,TB016,TB017,TB018) VALUES "
            u"('AP71','P1','1','A',0,0,50,0)"_s,
            u"INSERT INTO ACPTC (TC001,TC002,TC003,TC004,TC008) VALUES ('AP73','Q1','20241210','V1','Y')"_s,
            u"INSERT INTO ACPTD (TD001,TD002,TD003,TD004,TD005,TD010,TD014,TD015) VALUES "
            u"('AP73','Q1','1',1,'4','NTD',0,30),('AP73','Q1','2',-1,'4','NTD',0,5),"
            u"('AP73','Q1','3',1,'3','NTD',0,7)"_s,
        })
        w.f.admin.execute(statement);
}

} // namespace

// "BUDGET": an expense application's amounts against what a budget of the
// department has left: its periods up to the date's own (ACTMK x ACTMJ, A3
// "BUD": 40 for D1, 60 for D3, 150 a period for "******" in 2025) less the
// confirmed applications of the department in the year up to the date.
TEST(LedgerCounters, BudgetGivesWhatABudgetHasLeft)
{
    // The shared table list has no expense applications, so this test creates their two tables
    // itself before filling them.
    LedgerWorld w;
    w.runScript(u"erp/PCMTF.SQL"_s);
    w.runScript(u"erp/PCMTG.SQL"_s);
    // Each application differs from A1 in one respect that decides whether it counts for D1 on
    // 20250115: A2 is not confirmed, A3 is dated later in the month, A4 belongs to the year before
    // and A5 to another department.
    w.f.admin.execute(u"INSERT INTO PCMTF (TF001,TF002,TF003,TF017,TF022) VALUES "
                      u"('PA','A1','20250110','Y','D1'),('PA','A2','20250110','N','D1'),"
                      u"('PA','A3','20250120','Y','D1'),('PA','A4','20241231','Y','D1'),"
                      u"('PA','A5','20250110','Y','D3')"_s);
    // Of the three lines of A1 only the 15 counts for budget BUD and account A3; the 99 is on
    // another account and the 7 on another budget. That leaves 40 - 15 = 25 on 20250115, and 40 -
    // 15 - 3 = 22 once A3 of 20 January is in range. D3 has 60 - 4 = 56.
    w.f.admin.execute(u"INSERT INTO PCMTG (TG001,TG002,TG003,TG010,TG026,TG027) VALUES "
                      u"('PA','A1','0001',15,'BUD','A3'),('PA','A1','0002',99,'BUD','A2'),"
                      u"('PA','A1','0003',7,'OTH','A3'),('PA','A2','0001',5,'BUD','A3'),"
                      u"('PA','A3','0001',3,'BUD','A3'),('PA','A4','0001',2,'BUD','A3'),"
                      u"('PA','A5','0001',4,'BUD','A3')"_s);
    // Builds the six elements of a call for account A3, the last being a list with one entry per
    // amount.
    const auto request = [](const QString &budget, const QString &date, const QString &depart,
                             const QList<double> &amounts) {
        QVariantList entries;
        // The inner list is wrapped in a QVariant because QList::append with a list adds its
        // elements one by one. Without the wrapper the entries would run together into one flat
        // list.
        for (double amount : amounts)
            entries.append(QVariant(QVariantList { u"7"_s, amount, date, QString(), QString(), QString() }));
        return QVariantList { budget, date, u"A3"_s, depart, QString(), QVariant(entries) };
    };
    // [0] found, [1] and [12] exceeded, [5] available, the rest 0.
    const auto answer = [](const QString &found, const QString &available, const QString &over) {
        // The same flag goes into [1] here and into [12] after the loop, so both must agree in
        // every case.
        QStringList items { u"s:"_s + found, u"s:"_s + over };
        // Fills [2] to [11], so that the append after the loop lands on [12] and the answer has 13
        // items. The available amount is passed with its type prefix because it is a double when a
        // budget is found and an integer 0 when not.
        for (int i = 2; i < 12; ++i)
            items.append(i == 5 ? available : u"i:0"_s);
        items.append(u"s:"_s + over);
        return QString(u'[' + items.join(u',') + u']');
    };
    // Without a budget nothing is reported as exceeded, although the amount of 1 asked for is more
    // than the 0 available.
    const QString none = answer(u"N"_s, u"i:0"_s, u"N"_s);
    // The amounts of a request are added up before the comparison, so 10 + 15 against 25 is equal
    // and not exceeded. A tolerance of 1e-8 lets 22.000000001 pass against 22. For "******"
    // January gives 100 x 1.5 = 150 and February as much again, so 300.5 exceeds 300; the
    // applications of D1 and D3 do not reduce it.
    const struct {
        const char *what;
        QVariantList values;
        QString expected;
    } cases[] = {
        { "less the confirmed A1", request(u"BUD"_s, u"20250115"_s, u"D1"_s, { 30 }),
            answer(u"Y"_s, u"d:25"_s, u"Y"_s) },
        { "all the amounts, equal", request(u"BUD"_s, u"20250115"_s, u"D1"_s, { 10, 15 }),
            answer(u"Y"_s, u"d:25"_s, u"N"_s) },
        { "A3 dated in the range, within 1e-8", request(u"BUD"_s, u"20250131"_s, u"D1"_s, { 22.000000001 }),
            answer(u"Y"_s, u"d:22"_s, u"N"_s) },
        { "another department", request(u"BUD"_s, u"20250115"_s, u"D3"_s, { 56 }),
            answer(u"Y"_s, u"d:56"_s, u"N"_s) },
        { "the date's own period", request(u"BUD"_s, u"20250131"_s, u"******"_s, { 150 }),
            answer(u"Y"_s, u"d:150"_s, u"N"_s) },
        { "two periods", request(u"BUD"_s, u"20250215"_s, u"******"_s, { 300.5 }),
            answer(u"Y"_s, u"d:300"_s, u"Y"_s) },
        { "no budget of the department", request(u"BUD"_s, u"20250115"_s, u"D2"_s, { 1 }), none },
        { "no such budget", request(u"OTH"_s, u"20250115"_s, u"D1"_s, { 1 }), none },
        { "no period holds the date", request(u"BUD"_s, u"20260115"_s, u"D1"_s, { 1 }), none },
        { "no year of the budget", request(u"BUD"_s, u"20240615"_s, u"D1"_s, { 1 }), none },
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.call(u"BUDGET"_s, c.values), c.expected) << c.what;
    EXPECT_EQ(w.logged(), QStringList());
}

// The answer holds three pairs, one for each balance type, with the currency amount before the
// local one. It starts from the latest closing before the day and adds documents dated before that
// day. Three or four elements are accepted: fewer give the error text, but five give an empty
// value.
TEST(LedgerCounters, ArpAsOndateGivesTheBalancesBeforeADay)
{
    LedgerWorld w;
    addReceivables(w);
    // Type 1 is 1300 + 105 + 320 - 40 + 60 - 10 = 1735, type 2 is 200 - 120 - 25 = 55 and type 3
    // is 50 - 15 + 31 = 66. B1 of 15 November is part of this although the opening is that of 30
    // November. One day later 777 and 500 join, giving 3012. The currency figures show only when
    // the fourth element is not empty, and a blank one shows them without filtering. On the
    // payable side the type 1 payment lines are taken off: 200 - 30 + 5 = 175.
    const LedgerCase cases[] = {
        // opening 1300/200/50; bills +105 +320 -40 (type 1), -120 lines -25 (type 2), -15 (type 3);
        // receipts +60 -10 (type 1), +31 (type 3)
        { "every currency", { u"ACR"_s, u"C1"_s, u"20250115"_s }, u"[d:0,d:1735,d:0,d:55,d:0,d:66]"_s },
        { "empty currency", { u"ACR"_s, u"C1"_s, u"20250115"_s, QString() },
            u"[d:0,d:1735,d:0,d:55,d:0,d:66]"_s },
        { "blank currency: no condition, currency figures shown",
            { u"ACR"_s, u"C1"_s, u"20250115"_s, u"  "_s }, u"[d:20,d:1735,d:-4,d:55,d:1,d:66]"_s },
        { "USD only", { u"ACR"_s, u"C1"_s, u"20250115"_s, u"USD"_s },
            u"[d:20,d:620,d:-4,d:-120,d:1,d:31]"_s },
        { "the day after: documents of 15 January counted", { u"ACR"_s, u"C1"_s, u"20250116"_s },
            u"[d:0,d:3012,d:0,d:55,d:0,d:66]"_s },
        { "no closing", { u"ACR"_s, u"C3"_s, u"20250115"_s }, u"[d:0,d:10,d:0,d:0,d:0,d:0]"_s },
        { "a code with a quote", { u"ACR"_s, u"O'K"_s, u"20250115"_s }, u"[d:0,d:42,d:0,d:0,d:0,d:0]"_s },
        { "lower-case acr", { u"acr"_s, u"C1"_s, u"20250115"_s }, six0 },
        { "payables", { u"ACP"_s, u"V1"_s, u"20250115"_s }, u"[d:0,d:175,d:0,d:-50,d:0,d:-13]"_s },
        { "empty customer", { u"ACR"_s, u" "_s, u"20250115"_s }, six0 },
        { "five elements", { u"ACR"_s, u"C1"_s, u"20250115"_s, QString(), QString() }, u"empty"_s },
        { "two elements", { u"ACR"_s, u"C1"_s }, u"s:Counter parameter error !!"_s },
    };
    for (const LedgerCase &c : cases)
        EXPECT_EQ(w.call(u"ArpAsOndate"_s, c.values), c.expected) << c.what;
    EXPECT_EQ(w.logged(), QStringList());
}

// The answer is a table turned on its side: a row of headings and a row of figures, with one
// column for each payment method used that day, followed by the customers and the total.
TEST(LedgerCounters, Wsci12SumsTheDayByPaymentMethod)
{
    // On 20250307 cash is 100 + 30 = 130, so a method that fills two slots of one row must be
    // added from both. Card is 50 + 20.5 = 70.5, shown as 71, and the customers are 3 + 2 = 5. The
    // row of 20250308 must not enter. Card comes before cash although its code is the higher one.
    LedgerWorld w;
    for (const QString &statement : {
             u"INSERT INTO WSCMG (MG001,MG002) VALUES ('01','現金'),('02','信用卡')"_s,
             // cash in the first and third slot of one row; card in two rows
             u"INSERT INTO WSCTA (TA001,TA002,TA003,TA006,TA016,TA017,TA018,TA019,TA020,TA021,TA029,TA030) "
             u"VALUES "
             u"('W','1','20250307',3,'01',100,'02',50,'01',30,180,0),"
             u"('W','2','20250307',2,'02',20.5,NULL,NULL,NULL,NULL,21,0.5),"
             u"('W','3','20250308',1,'01',9,NULL,NULL,NULL,NULL,9,0)"_s,
         })
        w.f.admin.execute(statement);
    EXPECT_EQ(w.call(u"Wsci12"_s, { u"20250307"_s }),
        u"[[s:付款名稱,s:信用卡,s:現金,s:當日來客數,s:當日總額],[s:付款金額/來客數,d:71,d:130,d:5,d:201]]"_s);
    // The two fixed rows are sums without grouping: a day without takings still has them.
    EXPECT_EQ(w.call(u"Wsci12"_s, { u"20250309"_s }),
        u"[[s:付款名稱,s:當日來客數,s:當日總額],[s:付款金額/來客數,d:0,d:0]]"_s);
    // This counter answers a blank day or a surplus element with an empty value, not with the
    // parameter error text that the other counters give for too few elements.
    EXPECT_EQ(w.call(u"Wsci12"_s, { u" "_s }), u"empty"_s);
    EXPECT_EQ(w.call(u"Wsci12"_s, { u"20250307"_s, u"x"_s }), u"empty"_s);
    EXPECT_EQ(w.logged(), QStringList());
}

namespace {

// A source document of one header and three lines. The fields to be copied have distinct values,
// so a column copied to the wrong place shows in the expected rows. LC029 is 'N' until the
// document has been transferred.
void addSource(LedgerWorld &w)
{
    for (const QString &statement : {
             u"INSERT INTO ECTLC (LC001,LC002,LC003,LC004,LC025,LC006,LC007,LC008,LC029,LC031) VALUES "
             u"('K1','C2','T3','N4','S5','P6','Q7','R8','N','U31')"_s,
             u"INSERT INTO ECTLD "
             u"(LD001,LD002,LD003,LD004,LD033,LD005,LD007,LD008,LD009,LD010,LD011,LD013,LD014,"
             u"LD015,LD017,LD018) VALUES "
             u"('K1','C2','T3','N4','S5','0001','I1','one','s1','u1',2.5,'PCS','x1','y1','a1','b1'),"
             u"('K1','C2','T3','N4','S5','0002','I2','two','s2','u2',3,'BOX','x2','y2','a2','b2'),"
             u"('K1','C2','T3','N4','S5','0003','I3','three','s3','u3',1,'PCS','x3','y3','a3','b3')"_s,
         })
        w.f.admin.execute(statement);
}

// The new document's number, the five-part key of the source, then group and user. The key is not
// in column order: S5 (LC025) comes before N4 (LC004), and swapping them would find no source.
const QVariantList copyCall { u"NEW1"_s, u"K1"_s, u"C2"_s, u"T3"_s, u"S5"_s, u"N4"_s, u"G1"_s, u"U1"_s };

} // namespace

TEST(LedgerCounters, TranCOPMECopiesTheDocumentOnce)
{
    LedgerWorld w;
    addSource(w);
    // Sets the company before the call; the copied header is expected to carry C01 in COMPANY.
    w.m.WriteCompanyID(u"C01"_s);
    EXPECT_EQ(w.call(u"TranCOPME"_s, copyCall), u"[s:Y]"_s);
    const QStringList header
        = w.f.rows(u"SELECT COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,ME001,ME002,ME003,ME007,"
                   u"ME008,ME009,ME013 FROM COPME"_s);
    // CREATE_DATE is compared with a fixed day, so the test holds only while the date the counter
    // reads is pinned to 20250307. ME009 joins three source fields, LC003, LC025 and LC031, with
    // hyphens.
    EXPECT_EQ(header, QStringList { u"C01|U1|G1|20250307|1|NEW1|C2||P6|Y|T3-S5-U31|Q7"_s });
    // Each copied line mixes its own fields with two from the source header: T3 in MF006 and R8 in
    // MF011 repeat on all three. MF013 joins LD017 and LD018, as in a1-b1. The sort by MF002 makes
    // the row order certain for the comparison.
    EXPECT_EQ(
        w.f.rows(
            u"SELECT MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF011,MF012,MF013,MF014 "
            u"FROM COPMF ORDER BY MF002"_s),
        (QStringList { u"NEW1|0001|I1|one|s1|T3|u1|2.5|0|PCS|R8|x1|a1-b1|y1"_s,
            u"NEW1|0002|I2|two|s2|T3|u2|3|0|BOX|R8|x2|a2-b2|y2"_s,
            u"NEW1|0003|I3|three|s3|T3|u3|1|0|PCS|R8|x3|a3-b3|y3"_s }));
    // The mark on the source changes with the copy, and it is what keeps the second call below
    // from inserting the rows again.
    EXPECT_EQ(w.f.rows(u"SELECT LC029 FROM ECTLC"_s), QStringList { u"Y"_s });

    // Once transferred the source is copied no more, and the answer stays Y.
    EXPECT_EQ(w.call(u"TranCOPME"_s, copyCall), u"[s:Y]"_s);
    // Counting both tables shows that the repeated call did nothing, which its answer alone
    // cannot, since it is Y both times.
    EXPECT_EQ(w.f.rows(u"SELECT COUNT(*) FROM COPMF"_s), QStringList { u"3"_s });
    EXPECT_EQ(w.f.rows(u"SELECT COUNT(*) FROM COPME"_s), QStringList { u"1"_s });
    // Dropping the last element, the user, leaves seven, one too few for this counter.
    EXPECT_EQ(w.call(u"TranCOPME"_s, copyCall.mid(0, 7)), u"s:Counter parameter error !!"_s);
    EXPECT_EQ(w.logged(), QStringList());
}

// The copy is all or nothing. A refused line must undo the rows inserted before it and leave the
// source marked 'N', so that the document can still be transferred later.
TEST(LedgerCounters, TranCOPMEFailingOnALineLeavesNothing)
{
    LedgerWorld w;
    addSource(w);
    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open. The
    // tables checked below are therefore empty only if the counter rolls back by itself. Refusing
    // the second of three lines makes the failure fall in the middle of the copy.
    w.rawSql(u"CREATE TRIGGER REFUSE_LINE BEFORE INSERT ON COPMF WHEN NEW.MF002='0002' "
             u"BEGIN SELECT RAISE(ABORT,'line refused'); END"_s);
    EXPECT_EQ(w.call(u"TranCOPME"_s, copyCall), u"[s:N]"_s);
    EXPECT_EQ(w.f.rows(u"SELECT COUNT(*) FROM COPME"_s), QStringList { u"0"_s });
    EXPECT_EQ(w.f.rows(u"SELECT COUNT(*) FROM COPMF"_s), QStringList { u"0"_s });
    EXPECT_EQ(w.f.rows(u"SELECT LC029 FROM ECTLC"_s), QStringList { u"N"_s });
    const QStringList rows = w.logged();
    // Fatal, because the next check reads rows[0], which does not exist if nothing was logged.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(u"CounterS|LINE[16080] "_s) && rows[0].contains(u"line refused"_s))
        << rows[0].toStdString();
}

// Each case drops one table and checks what the counter still answers and which messages it logs.
// Callers see these fallback answers in place of an error, so a change to a query's failure path
// shows up here.
TEST(LedgerCounters, AFailureGivesTheCountersFailureAnswerAndTag)
{
    // ACTREMAIN keeps what it could read: without ACTMB the lines alone give 25, and without ACTML
    // the summary gives the opening of 1300 with two messages, one each for A1 and A3. ACTPERIOD
    // and ArpAsOndate fall back to six zeros even when other parts were readable. An empty log
    // list means that the failure must stay silent, as with ACRTE, although the matching ACPTE
    // case does log.
    const struct {
        const char *dropped;
        QString name;
        QVariantList values;
        QString expected;
        QStringList log; // the starts of the SYSMSG messages, program CounterS
    } cases[] = {
        { "ACTMH", u"ACTREMAIN"_s, remain(u"A1"_s, u"20250115"_s, u"1"_s), u"[d:0,d:0]"_s,
            { u"LINE[5872] "_s } },
        { "ACTMB", u"ACTREMAIN"_s, remain(u"A1"_s, u"20250115"_s, u"1"_s), u"[d:25,d:39.5]"_s,
            { u"LINE[6119] "_s } },
        { "ACTML", u"ACTREMAIN"_s, remain(u"S"_s, u"20250115"_s, u"1"_s), u"[d:1300,d:0]"_s,
            { u"LINE[6066] "_s, u"LINE[6066] "_s } },
        // an account that cannot be read is taken as one the books lack: lines by the second code
        { "ACTMA", u"ACTREMAIN"_s, remain(u"A1"_s, u"20250115"_s, u"1"_s), u"[d:1300,d:0]"_s, {} },
        { "ACTMR", u"ACTREMAIN"_s, remain(u"A1"_s, u"20250115"_s, u"2"_s, u"Y"_s, {}, {}, {}, u"01"_s),
            u"[d:0,d:0]"_s, { u"LINE[6640] "_s, u"LINE[6722] "_s } },
        { "ACTMJ", u"ACTREMAIN"_s, remain(u"A3"_s, u"20250228"_s, u"3"_s, u"Y"_s, {}, {}, u"BUD"_s),
            u"[d:0,d:0]"_s, { u"LINE[6836] "_s } },
        { "ACTML", u"ACTPERIOD"_s, period(u"A1"_s, u"20240110"_s, u"20240229"_s, u"1"_s), six0,
            { u"LINE[9166] "_s } },
        { "ACTMB", u"ACTPERIOD"_s, period(u"A1"_s, u"20240110"_s, u"20240229"_s, u"1"_s), six0,
            { u"LINE[9056] "_s } },
        { "ACTMH", u"ACTPERIOD"_s, period(u"A1"_s, u"20240110"_s, u"20240229"_s, u"1"_s), six0, {} },
        { "ACTMH", u"ACTPERIOD"_s, period(u"A3"_s, u"20250105"_s, u"20250110"_s, u"3"_s, {}, {}, u"BUD"_s),
            six0, { u"LINE[8983] "_s } },
        { "ACTMA", u"ACTPERIOD"_s, period(u"A1"_s, u"20240110"_s, u"20240229"_s, u"1"_s), six0, {} },
        { "ACRTE", u"ArpAsOndate"_s, { u"ACR"_s, u"C1"_s, u"20250115"_s }, six0, {} },
        { "ACPTE", u"ArpAsOndate"_s, { u"ACP"_s, u"V1"_s, u"20250115"_s }, six0, { u"LINE[15729] "_s } },
        { "ACRTF", u"ArpAsOndate"_s, { u"ACR"_s, u"C1"_s, u"20250115"_s }, six0, { u"LINE[15330] "_s } },
        { "ACRTA", u"ArpAsOndate"_s, { u"ACR"_s, u"C1"_s, u"20250115"_s }, six0, { u"LINE[15613] "_s } },
        { "ACRTD", u"ArpAsOndate"_s, { u"ACR"_s, u"C1"_s, u"20250115"_s }, six0, { u"LINE[15681] "_s } },
        { "ACPTD", u"ArpAsOndate"_s, { u"ACP"_s, u"V1"_s, u"20250115"_s }, six0, { u"LINE[15927] "_s } },
        { "WSCTA", u"Wsci12"_s, { u"20250307"_s }, u"empty"_s, {} },
        { "COPME", u"TranCOPME"_s, copyCall, u"[s:N]"_s, { u"LINE[16080] "_s } },
    };
    for (const auto &c : cases) {
        // The checks below do not name the case, and a table or counter alone occurs more than
        // once, so the trace gives both.
        SCOPED_TRACE(c.name.toStdString() + " without " + c.dropped);
        // A new world for each case, because a dropped table would otherwise be missing from the
        // following ones too.
        LedgerWorld w;
        addReceivables(w);
        addSource(w);
        // Dropped after the module has connected and all rows are in, so the failure arises in the
        // counter call and not in the setup.
        w.f.admin.execute(u"DROP TABLE "_s + QString::fromLatin1(c.dropped));
        EXPECT_EQ(w.call(c.name, c.values), c.expected);
        const QStringList rows = w.logged();
        // Fatal, because the loop below indexes both lists by the same i. A mismatch ends the
        // whole test, so the remaining cases are not run.
        ASSERT_EQ(rows.size(), c.log.size()) << rows.join(u'\n').toStdString();
        // The 9 is the length of "CounterS|". A message longer than that plus its tag must have
        // text after the tag, so a bare tag without the reason does not pass.
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_TRUE(rows[i].startsWith(u"CounterS|"_s + c.log[i]) && rows[i].size() > c.log[i].size() + 9)
                << rows[i].toStdString();
    }
}
