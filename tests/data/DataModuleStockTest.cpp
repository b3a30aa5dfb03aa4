// Item purchase prices, re-costing, STK and forecast roll-ups, the customer
// service, AJSTA numbers and the monthly attendance summary.
#include "data/DataModuleFixture.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"

#include <functional>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Seeds a database, calls one data module routine and reads the result back, covering purchase
// prices, costs, roll-ups, the customer service, numbering and attendance. Rows go in through exec
// on the company connection or directly through dm->SysConnection, the routine runs through dm,
// and rows or number fetch what it wrote. The two table lists extend those of the base fixture, so
// a test whose tables are not listed creates them itself. Some routines also read or write Glb, so
// tests set the Glb fields they depend on before the call.
class StockServices : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"SYSUser"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"INVMB"_s, u"PURMA"_s, u"PURMB"_s, u"INVLB"_s, u"INVLC"_s, u"STKTC"_s,
                  u"STKTD"_s, u"STKMC"_s, u"AJSTA"_s, u"AMSME"_s, u"PALTF"_s, u"CMSMV"_s, u"COPMA"_s };
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // The rows of a query, each as its values joined by "|".
    QStringList rows(const QString &sql)
    {
        // A NULL becomes the word null, which keeps it apart from an empty string: "C|" in an
        // expected list means a stored empty text.
        QStringList result;
        const Rows data = dm->ADOConnection1.select(sql, {});
        for (const auto &row : data.rows) {
            QStringList values;
            for (const QVariant &value : row)
                values.append(value.isNull() ? u"null"_s : value.toString());
            result.append(values.join(u'|'));
        }
        return result;
    }
    // Takes the first cell of the first row. With no row, or a NULL there, the default value
    // converts to 0, so an expected 0 does not by itself show that a row exists.
    double number(const QString &sql)
    {
        return dm->ADOConnection1.select(sql, {}).rows.value(0).value(0).toDouble();
    }
};

} // namespace

TEST_F(StockServices, LatestPurchasePriceOfOneItem)
{
    exec(u"INSERT INTO INVMB (MB001,MB025,MB048,MB049) VALUES ('I1','P','TWD',5)"_s);
    // A price of 0 is answered as success but leaves the stored currency alone; the positive price
    // below replaces currency and price together.
    EXPECT_TRUE(dm->updateINVMB048049(u"I1"_s, u"USD"_s, 0));
    EXPECT_EQ(rows(u"SELECT MB048 FROM INVMB"_s), QStringList { u"TWD"_s });
    EXPECT_TRUE(dm->updateINVMB048049(u"I1"_s, u"USD"_s, 7.5));
    EXPECT_EQ(rows(u"SELECT MB048 FROM INVMB"_s), QStringList { u"USD"_s });
    EXPECT_EQ(number(u"SELECT MB049 FROM INVMB"_s), 7.5);
}

TEST_F(StockServices, RefreshFromThePriceListsCountsChangedItems)
{
    exec(u"INSERT INTO PURMA (MA001,MA021) VALUES ('S1','TWD')"_s);
    // D differs from the others in MB025 (M instead of P). It has a price-list row of 9 below, yet
    // its currency must stay empty and it must not be counted.
    exec(u"INSERT INTO INVMB (MB001,MB025,MB032,MB048,MB049) VALUES ('A','P','S1','TWD',10),"
         u"('B','P','S1','TWD',3),('C','P','S1','',0),('D','M','S1','',0),('E','P','S1','',0)"_s);
    // A: already current; B: newer row; C: price 0 counts; E: no price-list row.
    exec(
        u"INSERT INTO PURMB (MB001,MB002,MB003,MB004,MB014,MB011) VALUES "
        u"('A','S1','TWD','PCS','20260101',10),('B','S1','TWD','PCS','20250101',3),"
        u"('B','S1','USD','PCS','20260101',4),('C','S1','JPY','PCS','20260101',0),('D','S1','TWD','PCS','20260101',9)"_s);
    // The 2 are B and C. C is counted although its currency is still empty afterwards, so the
    // count is not the number of currencies that changed.
    EXPECT_EQ(dm->updatePURMB_INVMB048049(QString()), 2);
    EXPECT_EQ(rows(u"SELECT MB001,MB048 FROM INVMB ORDER BY MB001"_s),
        (QStringList { u"A|TWD"_s, u"B|USD"_s, u"C|"_s, u"D|"_s, u"E|"_s }));
    // B has two price-list rows; the one dated 20260101 (USD 4) wins over 20250101 (TWD 3). A
    // repeated call for B therefore finds nothing left to change and returns 0.
    EXPECT_EQ(number(u"SELECT MB049 FROM INVMB WHERE MB001='B'"_s), 4);
    // One item by its code; a quote in it is data, not SQL.
    EXPECT_EQ(dm->updatePURMB_INVMB048049(u"B"_s), 0);
    EXPECT_EQ(dm->updatePURMB_INVMB048049(u"B' OR '1'='1"_s), 0);
}

TEST_F(StockServices, RecostingWritesAmountsAndTheHeader)
{
    // Each header amount starts at 1, a value none of the expected results has, so a field the
    // routine skips would show up.
    exec(
        u"INSERT INTO INVLB (LB001,LB002,LB004,LB006,LB007,LB010,LB011,LB012) VALUES ('I1','202601',1,1,1,1,1,1)"_s);
    // Two lines of the same item and month, differing in LC003. One call must re-cost both, since
    // the header amounts are built from them together.
    exec(u"INSERT INTO INVLC "
         u"(LC001,LC002,LC003,LC004,LC006,LC008,LC010,LC012,LC014,LC016,LC018,LC020,LC022,LC024) "
         u"VALUES ('I1','202601','1',1.333,2,1,0,0,0,0,0,0,0,0),('I1','202601','2',4,0,0,0,0,0,0,0,0,0,0)"_s);
    dm->DoINVLC_COST(u"I1"_s, u"202601"_s, 2.5);
    // 1.333 * 2.5 = 3.3325 -> 3.33; LC026 = (closing - LC004) * C = (2 - 1) * 2.5.
    EXPECT_EQ(number(u"SELECT LC005 FROM INVLC WHERE LC003='1'"_s), 3.33);
    // An amount sits in the column after its quantity: LC006 of 2 gives LC007 = 2 * 2.5 = 5, and
    // LC008 of 1 gives LC009 = 2.5.
    EXPECT_EQ(number(u"SELECT LC007 FROM INVLC WHERE LC003='1'"_s), 5);
    EXPECT_EQ(number(u"SELECT LC009 FROM INVLC WHERE LC003='1'"_s), 2.5);
    EXPECT_EQ(number(u"SELECT LC026 FROM INVLC WHERE LC003='1'"_s), 2.5);
    EXPECT_EQ(number(u"SELECT LC005 FROM INVLC WHERE LC003='2'"_s), 10);
    // The header adds up both lines: 3.33 + 10 = 13.33.
    EXPECT_EQ(number(u"SELECT LB004 FROM INVLB"_s), 13.33);
    EXPECT_EQ(number(u"SELECT LB006 FROM INVLB"_s), 13.33);
    // Both fields were seeded with 1, so the sum is 0 only if the routine resets them rather than
    // leaving them as they were.
    EXPECT_EQ(number(u"SELECT LB007 + LB012 FROM INVLB"_s), 0);
    EXPECT_EQ(number(u"SELECT LB010 FROM INVLB"_s), 2.5);
    EXPECT_EQ(number(u"SELECT LB011 FROM INVLB"_s), 2.5);
}

TEST_F(StockServices, StkTotalsRollUp)
{
    // Both rows belong to D1 and M1, so every total below has two contributions. The multiplier in
    // the products is TC009, 2 in the first row and 1 in the second.
    exec(u"INSERT INTO STKTC (TC001,TC002,TC004,TC009,TC010,TC011,TC012,TC013,TC015,TC017,TC019) VALUES "
         u"('001','D1','M1',2,3,11,5,1,7,4,6),('002','D1','M1',1,1,12,2,1,8,1,1)"_s);
    // D2 points to M9, but no STKTC row does, which gives the case of a record with nothing to add
    // up.
    exec(u"INSERT INTO STKTD (TD001,TD002) VALUES ('D1','M1'),('D2','M9')"_s);
    exec(u"INSERT INTO STKMC (MC001) VALUES ('M1'),('M9')"_s);
    dm->DoCalcSTKTD();
    EXPECT_EQ(number(u"SELECT TD003 FROM STKTD WHERE TD001='D1'"_s), 12); // 5*2 + 2*1
    EXPECT_EQ(number(u"SELECT TD004 FROM STKTD WHERE TD001='D1'"_s), 5);
    EXPECT_EQ(number(u"SELECT TD007 FROM STKTD WHERE TD001='D1'"_s), 7); // 3*2 + 1*1
    EXPECT_EQ(number(u"SELECT MC009 FROM STKMC WHERE MC001='M1'"_s), 8);
    // The same 12 as TD003 of D1, carried one level up.
    EXPECT_EQ(number(u"SELECT MC004 FROM STKMC WHERE MC001='M1'"_s), 12);
    // With no detail rows MC009 still ends at 1, while MC004 ends at 0.
    EXPECT_EQ(number(u"SELECT MC009 FROM STKMC WHERE MC001='M9'"_s), 1);
    EXPECT_EQ(number(u"SELECT MC004 FROM STKMC WHERE MC001='M9'"_s), 0);
}

TEST_F(StockServices, ForecastRollUpFromDetailToTotal)
{
    // The inserts below name no columns, so the column order in these four CREATE statements
    // decides which value lands where.
    exec(
        u"CREATE TABLE POSMH (MH001 varchar(10),MH002 varchar(10),MH004 varchar(10),MH006 numeric(16,2),MH007 numeric(16,2))"_s);
    exec(u"CREATE TABLE POSMP (MP001 varchar(10),MP002 varchar(10),MP003 varchar(10),MP004 numeric(16,2),"
         u"MP005 numeric(16,2),MP006 numeric(16,2),MP007 numeric(16,2))"_s);
    exec(u"CREATE TABLE POSMG (MG001 varchar(10),MG002 varchar(10),MG003 numeric(16,2),MG004 numeric(16,2),"
         u"MG005 numeric(16,2),MG006 numeric(16,2),MG007 numeric(16,2),MG008 numeric(16,2))"_s);
    exec(u"CREATE TABLE POSMI (MI001 varchar(10),MI003 numeric(16,2),MI004 numeric(16,2),MI005 numeric(16,2),"
         u"MI006 numeric(16,2),MI007 numeric(16,2),MI008 numeric(16,2))"_s);
    exec(u"INSERT INTO POSMH VALUES ('A','1','X',3,4),('A','1','X',5,6)"_s);
    // The 99s mark result columns. They must all be overwritten, also with 0 where nothing feeds
    // the row, so a leftover 99 reveals a row that was skipped.
    exec(u"INSERT INTO POSMP VALUES ('A','1','X',1,2,99,99),('A','1','Y',10,20,99,99)"_s);
    exec(u"INSERT INTO POSMG VALUES ('A','1',7,9,99,99,99,99),('B','1',1,1,99,99,99,99)"_s);
    exec(u"INSERT INTO POSMI VALUES ('A',99,99,99,99,99,99),('C',99,99,99,99,99,99)"_s);
    dm->DoForecastRecalc();
    // Passing each value through a double drops the trailing zeros of numeric(16,2), so 8.00
    // compares as 8.
    auto text = [&](const QString &sql) {
        QStringList values;
        const Rows data = dm->ADOConnection1.select(sql, {});
        for (const auto &row : data.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(plat::floatToStr(v.toDouble()));
            values.append(cells.join(u','));
        }
        return values.join(u'|');
    };
    // X sums its two POSMH rows, 3 + 5 = 8 and 4 + 6 = 10; Y has none and gets zeros.
    EXPECT_EQ(text(u"SELECT MP006,MP007 FROM POSMP ORDER BY MP003"_s), u"8,10|0,0"_s);
    // For A the first two come from POSMP, 1 + 10 = 11 and 2 + 20 = 22, and the last two pass on
    // the 8 and 10 just computed. The levels must therefore be calculated from the detail upwards.
    EXPECT_EQ(text(u"SELECT MG005,MG006,MG007,MG008 FROM POSMG ORDER BY MG001"_s), u"11,22,8,10|0,0,0,0"_s);
    // A takes 7 and 9 from MG003 and MG004 as entered, then the four calculated totals. C has no
    // POSMG row and is cleared.
    EXPECT_EQ(text(u"SELECT MI003,MI004,MI005,MI006,MI007,MI008 FROM POSMI ORDER BY MI001"_s),
        u"7,9,11,22,8,10|0,0,0,0,0,0"_s);
}

TEST_F(StockServices, CustomerServiceFillsTheGlobalValues)
{
    dm->SysConnection.execute(
        u"INSERT INTO SYSUser (UserID,CUSTOMER,EMAIL) VALUES ('ADMIN','K1','admin@example.com')"_s);
    exec(u"INSERT INTO COPMA (MA001,MA002,EMAIL) VALUES ('K1','客戶一','k1@example.com')"_s);
    dm->SetUserID(u"ADMIN"_s);
    // Only entries 0 to 2 belong to this service; the marker in entry 3 shows that it writes no
    // further.
    Glb->GlobalValue[3] = u"keep"_s;
    QVariant output = u"old"_s;
    // Called here in lower case and at the end in upper case: the service name is matched without
    // regard to case.
    EXPECT_TRUE(dm->DoService(u"get_customid"_s, QVariant(), output));
    EXPECT_FALSE(output.isValid());
    EXPECT_EQ(Glb->GlobalValue[0], u"K1"_s);
    EXPECT_EQ(Glb->GlobalValue[1], u"客戶一"_s);
    EXPECT_EQ(Glb->GlobalValue[2], u"k1@example.com"_s);
    EXPECT_EQ(Glb->GlobalValue[3], u"keep"_s);
    // Another name touches nothing.
    Glb->GlobalValue[0] = u"x"_s;
    // An unknown service name counts as success, so true alone does not tell that anything was
    // done.
    EXPECT_TRUE(dm->DoService(u"OTHER"_s, QVariant(), output));
    EXPECT_EQ(Glb->GlobalValue[0], u"x"_s);
    // A user without a row empties the three values.
    dm->SetUserID(u"NOBODY"_s);
    EXPECT_FALSE(dm->DoService(u"GET_CUSTOMID"_s, QVariant(), output));
    EXPECT_EQ(Glb->GlobalValue[0], QString());
    EXPECT_EQ(Glb->GlobalValue[2], QString());
}

TEST_F(StockServices, FailuresAnsweredByTheReturnValueKeepTheirText)
{
    dm->SysConnection.execute(u"INSERT INTO SYSUser (UserID,CUSTOMER) VALUES ('ADMIN','K1')"_s);
    dm->SetUserID(u"ADMIN"_s);
    // COPMA is rebuilt with its key only, so the lookup reaches an existing table and fails on the
    // missing column, whereas INVMB is missing altogether.
    exec(u"DROP TABLE COPMA"_s);
    exec(u"CREATE TABLE COPMA (MA001 varchar(10))"_s); // no name column
    exec(u"INSERT INTO COPMA (MA001) VALUES ('K1')"_s);
    exec(u"DROP TABLE INVMB"_s);
    // The routine name must match the prefix written to the error text; fails turns each routine's
    // own way of reporting failure into true; names is what the database message has to mention.
    struct Case {
        QString routine;
        std::function<bool()> fails;
        QString names;
    };
    QVariant output;
    // The update by price list reports failure as -1, because 0 already means that no item
    // changed.
    const QList<Case> cases {
        { u"updateINVMB048049"_s, [&] { return !dm->updateINVMB048049(u"I1"_s, u"USD"_s, 7.5); },
            u"INVMB"_s },
        { u"updatePURMB_INVMB048049"_s, [&] { return dm->updatePURMB_INVMB048049(QString()) == -1; },
            u"INVMB"_s },
        { u"DoService GET_CUSTOMID"_s, [&] { return !dm->DoService(u"GET_CUSTOMID"_s, QVariant(), output); },
            u"MA002"_s },
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the text of an earlier failure cannot satisfy a later one.
        Glb->runSqlError.clear();
        EXPECT_TRUE(c.fails()) << c.routine.toStdString();
        EXPECT_TRUE(Glb->runSqlError.startsWith(u"XXX "_s + c.routine + u": "_s)
            && Glb->runSqlError.contains(c.names))
            << Glb->runSqlError.toStdString();
    }
}

TEST_F(StockServices, NextAjstaNumberPerDayAndKind)
{
    // The number begins with the current date as yymmdd, so the clock is held at 2026-03-05 to
    // give 260305.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    EXPECT_EQ(dm->GetAJSTA001(u"A"_s), u"260305A001"_s);
    // The next number is the highest of the same day and kind plus one: A009 gives A010 and B050
    // gives B051. A120 belongs to the day before and is ignored.
    exec(u"INSERT INTO AJSTA (TA001) VALUES ('260305A009'),('260305B050'),('260304A120')"_s);
    EXPECT_EQ(dm->GetAJSTA001(u"A"_s), u"260305A010"_s);
    EXPECT_EQ(dm->GetAJSTA001(u"B"_s), u"260305B051"_s);
    // A quote as the kind must reach the query as data; it matches no row, so numbering starts at
    // 001.
    EXPECT_EQ(dm->GetAJSTA001(u"'"_s), u"260305'001"_s);
}

TEST_F(StockServices, MonthlyAttendanceSummary)
{
    exec(u"INSERT INTO CMSMV (MV001,MV054) VALUES ('E1','N')"_s);
    // 01: absent; 02: late, clock-out missing, note; 03: leave of 1 day; 04: not checked (ME006 1), 2 leave
    // hours.
    exec(
        u"INSERT INTO AMSME "
        u"(ME001,ME002,ME006,ME010,ME011,ME017,ME019,ME021,ME023,ME028,ME029,ME204,ME205,ME206,ME207) VALUES "
        u"('E1','20260301','0','','','N','N','N','N','N','','N','N','N','N'),"
        u"('E1','20260302','0','0805','','Y','N','Y','N','Y','遲到','N','N','N','N'),"
        u"('E1','20260303','0','','','N','N','N','N','N','','N','N','N','N'),"
        u"('E1','20260304','1','','','Y','Y','Y','Y','N','','N','N','N','N'),"
        u"('E1','20260401','0','','','N','N','N','N','N','','N','N','N','N')"_s);
    // TF009 gives the unit of TF008: 2 for days, 1 for hours. A day counts as 8 hours, so the
    // leave is 1 * 8 + 2 = 10 hours.
    exec(u"INSERT INTO PALTF (TF001,TF002,TF003,TF008,TF009,TF011) VALUES "
         u"('E1','20260303','1',1,'2','Y'),('E1','20260304','1',2,'1','Y')"_s);
    // This part is the same for both customers. Day 04 carries late marks too but is not checked,
    // so each late count stays at 1, while its leave still counts.
    const QString lines
        = u"出勤:未出勤 1 天\r\n遲到: 1 次\r\n早退: 0 次\r\n午休遲到: 1 次\r\n午休早退: 0 次\r\n請假: 10 時"_s;
    Glb->CustomID = u"OTHER"_s;
    const QString note = u"\r\r"_s + YmdToDisplay(u"20260302"_s) + u":遲到"_s;
    EXPECT_EQ(dm->GetAmsData(u"E1"_s, u"20260315"_s),
        u"上班:未打卡 0 次\r\n下班:未打卡 0 次\r\n午休開始:未打卡 0 次\r\n午休結束:未打卡 0 次\r\n"_s + lines
            + note);
    // The same rows under this customer code report one missing clock-out and one missing end of
    // the lunch break; other codes show 0 there.
    Glb->CustomID = u"RQT"_s;
    EXPECT_EQ(dm->GetAmsData(u"E1"_s, u"20260315"_s),
        u"上班:未打卡 0 次\r\n下班:未打卡 1 次\r\n午休開始:未打卡 0 次\r\n午休結束:未打卡 1 次\r\n"_s + lines
            + note);
    // Any day of a month selects that whole month. April has one row, without leave or note, so
    // the text ends with the leave line and no March hours leak in.
    EXPECT_TRUE(dm->GetAmsData(u"E1"_s, u"20260415"_s).endsWith(u"請假: 0 時"_s));
}

// A day without leave reads its length as a whole 0 and comes first: the
// lengths after it count as entered (half a day as 4 hours, 1.5 hours as 1.5).
TEST_F(StockServices, LeaveAfterADayWithoutLeaveKeepsItsFractions)
{
    exec(u"INSERT INTO CMSMV (MV001,MV054) VALUES ('E2','N')"_s);
    exec(
        u"INSERT INTO AMSME (ME001,ME002,ME006,ME010,ME011) VALUES "
        u"('E2','20260301','1','0800','1700'),('E2','20260302','1','',''),('E2','20260303','1','0800','1530')"_s);
    exec(u"INSERT INTO PALTF (TF001,TF002,TF003,TF008,TF009,TF011) VALUES "
         u"('E2','20260302','1',0.5,'2','Y'),('E2','20260303','1',1.5,'1','Y')"_s);
    // 0.5 * 8 + 1.5 = 5.5. Were the lengths cut to whole numbers like the first day's 0, the
    // result would be 0 * 8 + 1 = 1.
    EXPECT_TRUE(dm->GetAmsData(u"E2"_s, u"20260315"_s).endsWith(u"請假: 5.5 時"_s))
        << dm->GetAmsData(u"E2"_s, u"20260315"_s).toStdString();
}
