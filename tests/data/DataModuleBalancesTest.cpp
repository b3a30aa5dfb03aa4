// Cash, note, petty-cash and object balances; account sort codes.
#include "data/DataModuleFixture.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Extends the fixture with the tables these tests fill. Each test inserts its own rows by SQL,
// calls the data module and compares the answer with a sum that can be worked out by hand from
// those rows.
class Balances : public DataModuleFixture {
protected:
    // The base list stays in front, so its tables remain available. A test that inserts into a
    // further table needs that table named here.
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"NOTXA"_s, u"ACTTA"_s, u"ACTTB"_s, u"ACTMA"_s, u"ACTMB"_s, u"ACTMD"_s,
                  u"ACTMR"_s, u"ACTML"_s, u"PCMLA"_s, u"PCMTA"_s, u"PCMTB"_s, u"PCMTF"_s, u"PCMTG"_s,
                  u"POSTA"_s, u"INVMC"_s, u"INVMB"_s, u"INVTD"_s, u"INVLA"_s, u"COPTG"_s, u"PURTG"_s,
                  u"COPTI"_s };
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A voucher line of a bank subject: voucher type and number, date, confirmed, balance after, TB200.
    void voucher(const QString &type, const QString &number, const QString &date, const QString &confirmed,
        const QString &subject, double balance, const QString &tb200 = u"0"_s)
    {
        // Header and line are tied together by type and number. The line number is fixed at 0001,
        // so a voucher made here has a single line.
        exec(u"INSERT INTO ACTTA (TA001,TA002,TA003) VALUES ('"_s + type + u"','"_s + number + u"','"_s + date
            + u"')"_s);
        // The balance goes into TB019 as an unquoted number, tb200 into TB200 as text.
        // QString::number keeps six significant digits by default, so a longer balance would be
        // stored rounded.
        exec(u"INSERT INTO ACTTB (TB001,TB002,TB003,TB004,TB005,TB013,TB016,TB019,TB200) VALUES ('"_s + type
            + u"','"_s + number + u"','0001','1','"_s + subject + u"','NTD','"_s + confirmed + u"',"_s
            + QString::number(balance) + u",'"_s + tb200 + u"')"_s);
    }
};

} // namespace

TEST_F(Balances, CashOpeningBalances)
{
    // Subject 1101 has a row in two years, so reading the wrong year would give 7 instead of
    // 100.5.
    exec(u"INSERT INTO NOTXA (XA001,XA002,XA004,XA006,XA007) VALUES ('B1','2024',100.5,'1101','NTD'),"
         u"('B1','2023',7,'1101','NTD'),('B1','2024',0,'1102','NTD')"_s);
    // TB019 is 500 and TB200 is 900, so the result tells which of the two columns was read.
    voucher(u"9101"_s, u"V1"_s, u"20240105"_s, u"Y"_s, u"1101"_s, 500, u"900"_s);
    voucher(u"9101"_s, u"V2"_s, u"20240110"_s, u"N"_s, u"1101"_s, 600); // not confirmed
    voucher(u"9103"_s, u"V3"_s, u"20240108"_s, u"Y"_s, u"1101"_s, 700); // closing type: never counts
    voucher(u"9101"_s, u"V4"_s, u"20240120"_s, u"Y"_s, u"1101"_s, 800); // on the day itself
    // With a subject, the last confirmed voucher before the date gives TB019: on 20240120 V4 is
    // too late, V3 and V2 are passed over, and V1 leaves 500. The year's XA004 answers for
    // 20240101, but on 20240105, with V1 on the day itself, the result is 0 and not 100.5. Without
    // a subject TB200 is taken, hence 900.
    struct Case {
        QString depart, date;
        double expected;
        QString line;
    } cases[] = {
        { u"1101"_s, u"20240101"_s, 100.5, u"期初 銀行代號:B1 分科目代號:1101 抓XA004,100.5"_s },
        { u"1101"_s, u"20240120"_s, 500, u"期初 bankid:B1 科目編號:1101 抓傳票TB019:9101-V1"_s },
        { u"1101"_s, u"20240105"_s, 0, u"WWW 傳票沒期初可抓 銀行代號:B1 科目編號:1101"_s },
        { u"1102"_s, u"20240301"_s, 0, u"WWW 傳票沒期初可抓 銀行代號:B1 科目編號:1102"_s },
        { u""_s, u"20240120"_s, 900, u"期初 bankid:B1  不分科目代號 抓傳票TB200:9101-V1"_s },
        { u""_s, u"20240102"_s, 0, u"XXX 期初 銀行代號:B1 不分科目代號 抓不到資料"_s },
    };
    for (const Case &c : cases) {
        QStringList lines;
        EXPECT_EQ(dm->GetCashBegin(u"B1"_s, c.depart, c.date, u"NTD"_s, lines), c.expected)
            << "GetCashBegin(" << c.depart.toStdString() << "," << c.date.toStdString() << ")";
        ASSERT_EQ(lines.size(), 1);
        // The expected text is only the start of the message, so the line is cut to that length
        // before comparing.
        EXPECT_EQ(lines[0].left(c.line.size()), c.line)
            << "GetCashBegin(" << c.depart.toStdString() << "," << c.date.toStdString() << ")";
    }
    // This leaves one row for each subject, 100.5 for 1101 and 0 for 1102, so the total is 100.5
    // and two lines are reported.
    exec(u"DELETE FROM NOTXA WHERE XA002='2023'"_s);
    QStringList lines;
    EXPECT_EQ(dm->GetCashBeginTotal(u"B1"_s, u"20240101"_s, u"NTD"_s, lines), 100.5);
    EXPECT_EQ(lines.size(), 2); // one line per subject
}

TEST_F(Balances, PettyCashOpening)
{
    exec(u"INSERT INTO PCMLA (LA001,LA002,LA003) VALUES ('F1','202403',1000)"_s);
    exec(u"INSERT INTO PCMTA (TA001,TA002,TA003,TA012) VALUES "
         u"('T','1','20240305','Y'),('T','2','20240306','N'),"
         u"('T','3','20240320','Y')"_s);
    exec(
        u"INSERT INTO PCMTB (TB001,TB002,TB003,TB004) VALUES ('T','1','F1',300),('T','2','F1',50),('T','3','F1',70)"_s);
    exec(u"INSERT INTO PCMTF (TF001,TF002,TF003,TF006,TF017) VALUES ('E','1','20240310','F1','Y')"_s);
    exec(u"INSERT INTO PCMTG (TG001,TG002,TG003,TG009) VALUES ('E','1','0001',120.25)"_s);
    // The month's opening is 1000. Confirmed receipts before the date are added and expenses taken
    // off: 1000 + 300 = 1300, then - 120.25 = 1179.75, then + 70 = 1249.75. The unconfirmed 50
    // stays out. April has no PCMLA row, so the result is 0 and March is not carried over. These
    // amounts are exact in binary, which allows EXPECT_EQ on doubles.
    struct Case {
        QString date;
        double expected;
    } cases[] = { { u"20240301"_s, 1000 }, { u"20240306"_s, 1300 }, { u"20240315"_s, 1179.75 },
        { u"20240321"_s, 1249.75 }, { u"20240401"_s, 0 } };
    for (const Case &c : cases)
        EXPECT_EQ(dm->GetPCMBegin(u"F1"_s, c.date), c.expected)
            << "GetPCMBegin(" << c.date.toStdString() << ")";
}

TEST_F(Balances, ObjectBalanceFromMonthlyTotalsAndLedgerLines)
{
    // A1 and A2 differ in MA008 alone, so that column decides that A2's 1000 stays out.
    exec(u"INSERT INTO ACTMA (MA001,MA006,MA008,MA010) VALUES ('A1','2','1','Y'),('A2','2','2','Y')"_s);
    exec(u"INSERT INTO ACTMR (MR001,MR002) VALUES ('D1','01'),('D2','02')"_s);
    // Monthly totals: 10, 20, 40 (months 01-03); A2 never counts.
    exec(u"INSERT INTO ACTMB (MB001,MB002,MB003,MB004,MB005,MB008) VALUES ('A1','2024','01',0,10,'NTD'),"
         u"('A1','2024','02',0,20,'NTD'),('A1','2024','03',0,40,'NTD'),('A2','2024','01',0,1000,'NTD')"_s);
    exec(u"INSERT INTO ACTMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007) VALUES "
         u"('A1','D1','2024','01',0,1,'NTD'),"
         u"('A1','D1','2024','02',0,2,'NTD'),('A1','D2','2024','02',0,100,'NTD')"_s);
    // ML007 is the sign and ML008 the amount, so these lines count as +3, -5 and +7.
    exec(u"INSERT INTO ACTML (ML001,ML002,ML003,ML004,ML005,ML007,ML008,ML010) VALUES "
         u"('A1','20240105','T','1','1',1,3,'D1'),('A1','20240310','T','2','1',-1,5,'D2'),"
         u"('A1','20240320','T','3','1',1,7,'D1')"_s);
    // Months that the end date closes come from the totals, here MB004 - MB005: -10 - 20 - 40 =
    // -70. A month cut short by the end date comes from ledger lines: up to 15 March that is -30 -
    // 5. A start on 15 January still takes January's whole total, giving -30. With a level, ACTMD
    // and the lines of that level's departments are used: level 02 means D2, so -100 - 5, without
    // D1's +7.
    struct Case {
        QString from, to, level;
        double expected;
    } cases[] = {
        { u"20240101"_s, u"20240331"_s, u""_s, -70 },
        { u"20240101"_s, u"20240315"_s, u""_s, -30 - 5 },
        { u"20240101"_s, u"20240115"_s, u""_s, 3 },
        { u"20240115"_s, u"20240229"_s, u""_s, -30 },
        { u"20240101"_s, u"20240229"_s, u"01"_s, -3 },
        { u"20240101"_s, u"20240325"_s, u"02"_s, -100 - 5 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->GetObjectBalanceBE(c.from, c.to, c.level), c.expected)
            << "GetObjectBalanceBE(" << c.from.toStdString() << "," << c.to.toStdString() << ","
            << c.level.toStdString() << ")";
}

TEST_F(Balances, AccountSortCodesAndSubDepartments)
{
    exec(u"INSERT INTO ACTMA (MA001,MA002) VALUES ('P0','01'),('P1','02'),('C1','0201'),('C2','0209'),"
         u"('P2','03'),('C3','030z'),('C4','03010')"_s);
    // The new code is the parent's code plus two characters, one step after the highest child. No
    // child gives 00, 0209 is followed by 020A, and 030z carries over into 0310.
    struct Case {
        QString account, expected;
    } cases[] = { { u"P0"_s, u"0100"_s }, { u"P1"_s, u"020A"_s }, { u"P2"_s, u"0310"_s } };
    for (const Case &c : cases) {
        EXPECT_EQ(dm->geneACTMA002(c.account), c.expected)
            << "geneACTMA002(" << c.account.toStdString() << ")";
        // Asked right after geneACTMA002, this must give the same code, so working out a code does
        // not use it up.
        EXPECT_EQ(dm->ACTMA002(c.account), c.expected) << "ACTMA002(" << c.account.toStdString() << ")";
    }
    exec(u"INSERT INTO ACTMR (MR001,MR002) VALUES ('D1','01'),('D2','0101'),('D3','02')"_s);
    // 01 counts as virtual because 0101 lies below it; nothing lies below 02.
    EXPECT_TRUE(dm->checkACTVirtualDepart(u"01"_s));
    EXPECT_FALSE(dm->checkACTVirtualDepart(u"02"_s));
}

TEST_F(Balances, EmptyPaidAmountsBecomeZero)
{
    exec(u"INSERT INTO POSTA (STORENO,POSNO,PAYED) VALUES ('S','1',NULL),('S','2',5)"_s);
    dm->DoClearPAYEDNull();
    const Rows rows = dm->ADOConnection1.select(u"SELECT PAYED FROM POSTA ORDER BY POSNO"_s, {});
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0][0].toDouble(), 0);
    // A NULL also converts to 0, so the check above would pass without any update; this one proves
    // that a real 0 was stored.
    EXPECT_FALSE(rows.rows[0][0].isNull());
    EXPECT_EQ(rows.rows[1][0].toDouble(), 5);
}

TEST_F(Balances, StockValueAtAMonthEnd)
{
    // The unit cost is MB057 + MB058, so I1 costs 2 + 0.5 = 2.5.
    exec(u"INSERT INTO INVMB (MB001,MB002,MB019,MB031,MB057,MB058) VALUES ('I1','甲','Y','',2,0.5),"
         u"('I2','乙','Y','',1,0),('I3','丙','Y','',1,0),('I4','丁','N','',1,0)"_s);
    exec(
        u"INSERT INTO INVMC (MC001,MC002) VALUES ('I1','W1'),('I1','W2'),('I2','W1'),('I3','W1'),('I4','W1')"_s);
    // I1/W1 counted 10 on the 10th; kind-5 movements of the count day itself are in the count.
    exec(u"INSERT INTO INVTD (TD001,TD002,TD003,TD004,TD005,TD007) VALUES ('C1','20240110','I1','1','W1',10),"
         u"('C2','20240205','I1','1','W1',99)"_s);
    exec(u"INSERT INTO INVLA (LA001,LA004,LA005,LA006,LA007,LA008,LA009,LA011,LA014) VALUES "
         u"('I1','20240110',1,'A','1','1','W1',5,'5'),('I1','20240110',-1,'A','2','1','W1',2,'1'),"
         u"('I1','20240120',1,'A','3','1','W1',4,'5'),('I1','20240201',1,'A','4','1','W1',100,'1'),"
         u"('I1','20230101',1,'A','5','1','W2',3,'1'),('I2','20240105',-1,'A','6','1','W1',1,'1')"_s);
    QStringList list, errors;
    // W1 starts from the count of 10, loses 2 and gains 4, giving 12. The count and the movement
    // of February lie after the month end. W2 has no count, so its movement of 2023 still counts
    // as 3. I2 comes to -1, which is reported in errors and left out of the sum.
    EXPECT_EQ(dm->doACTWF003(u"202401"_s, QString(), list, errors), (10 - 2 + 4) * 2.5 + 3 * 2.5);
    EXPECT_EQ(list, (QStringList { u"I1\tW1\t甲\t12\t2.5\t30"_s, u"I1\tW2\t甲\t3\t2.5\t7.5"_s }));
    EXPECT_EQ(errors, QStringList { u"WWW 庫別存貨成本小於0:I2\tW1\t-1\t1\t"_s });
    // One warehouse, given as a value.
    errors.clear();
    // The quotes belong to the warehouse name, which no row has, so the value is 0.
    EXPECT_EQ(dm->doACTWF003(u"202401"_s, u"W2' OR ''='"_s, list, errors), 0);
    EXPECT_EQ(dm->doACTWF003(u"202401"_s, u"W2"_s, list, errors), 7.5);
    // The test does not empty the list between calls, yet just this row is in it, so doACTWF003
    // starts the list afresh.
    EXPECT_EQ(list, QStringList { u"I1\tW2\t甲\t3\t2.5\t7.5"_s });
}

TEST_F(Balances, SettledFlagsOfSourceDocuments)
{
    exec(u"INSERT INTO COPTG (TG001,TG002,TG068) VALUES ('G','1','N')"_s);
    exec(u"INSERT INTO PURTG (TG001,TG002,TG044) VALUES ('G','1','N')"_s);
    exec(u"INSERT INTO COPTI (TI001,TI002,TI051) VALUES ('R','1','N')"_s);
    ASSERT_TRUE(dm->JustDoSQL(&dm->Query5,
        u"SELECT '1' AS TB004,'G' AS TB005,'1' AS TB006 UNION ALL SELECT '2','R','1' UNION ALL SELECT '3','G','1'"_s,
        QVariant(), 0, false, false));
    // Gives the flags in the order COPTG, PURTG, COPTI. Each table holds one row, so the first row
    // is enough.
    auto flags = [&]() -> QString {
        const Rows a = dm->ADOConnection1.select(u"SELECT TG068 FROM COPTG"_s, {});
        const Rows b = dm->ADOConnection1.select(u"SELECT TG044 FROM PURTG"_s, {});
        const Rows c = dm->ADOConnection1.select(u"SELECT TI051 FROM COPTI"_s, {});
        return a.rows[0][0].toString() + b.rows[0][0].toString() + c.rows[0][0].toString();
    };
    EXPECT_FALSE(dm->UpdateGetMoney(1, u"Y"_s, &dm->Query5));
    EXPECT_EQ(flags(), u"NNN"_s); // only in RH mode
    Glb->IsRHMode = true;
    EXPECT_FALSE(dm->UpdateGetMoney(1, u"Y"_s, &dm->Query5));
    // Kind 1 sets COPTG and COPTI, kind 2 sets PURTG and COPTI, and kind 3 changes nothing. The
    // calls return false even when flags change, so the tables are what has to be checked.
    EXPECT_EQ(flags(), u"YNY"_s);
    EXPECT_FALSE(dm->UpdateGetMoney(2, u"X"_s, &dm->Query5));
    EXPECT_EQ(flags(), u"YXX"_s);
    EXPECT_FALSE(dm->UpdateGetMoney(3, u"Z"_s, &dm->Query5));
    EXPECT_EQ(flags(), u"YXX"_s);
}

TEST_F(Balances, LedgerRowsClearedByTheStoredQuery)
{
    exec(u"INSERT INTO ACTML (ML001,ML002,ML003,ML004,ML005) VALUES ('A1','20240105','T','1','1'),"
         u"('A1','20240210','T','2','1'),('A1','20240301','T','3','1')"_s);
    QStringList lines;
    dm->DoClearACTML(u"20240101"_s, u"20240229"_s, lines); // no stored query: nothing happens
    EXPECT_EQ(lines, QStringList());
    // SQLWhere would match no row if it were added to the query. Two rows are deleted below, so
    // SQLSelect with its two dates decides alone.
    dm->SysConnection.execute(
        u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere) VALUES ('ACTML','V80','Q',"
        u"'SELECT ML003,ML004,ML005 FROM ACTML WHERE ML002>=:A AND ML002<=:B','AND 1=0')"_s);
    dm->DoClearACTML(u"20240101"_s, u"20240229"_s, lines);
    EXPECT_EQ(lines, (QStringList { u"DELETE 分類帳檔:T-1-1"_s, u"DELETE 分類帳檔:T-2-1"_s }));
    const Rows rows = dm->ADOConnection1.select(u"SELECT ML004 FROM ACTML"_s, {});
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toString(), u"3"_s);
}
