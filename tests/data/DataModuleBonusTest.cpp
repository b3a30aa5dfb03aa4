// Member bonus points: the ledger, member levels and balance recalculation.
#include "data/DataModuleFixture.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Adds the ledger, member and rule tables, and helpers that write ledger rows and print member
// balances as short text. Tests compare that text, so one line shows the state of several members
// at once.
class Bonus : public DataModuleFixture {
protected:
    // The base set-up comes first, because the scripts need the DEMO database to connect to.
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        plat::db::Connection company(connectionString(u"DEMO"_s));
        for (const QString &table : { u"POSLD"_s, u"POSMF"_s, u"POSMS"_s })
            qntest::runScript(company, u"schema/company/"_s + table + u".SQL"_s);
        // PosSet is global. It is reset here and again in TearDown, so settings cannot pass from
        // one test to the next.
        PosSet = TPos();
    }
    void TearDown() override
    {
        PosSet = TPos();
        DataModuleFixture::TearDown();
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A ledger row: member, date, sequence, bill, points, balance after, void mark, points in force.
    void ledger(const QString &member, const QString &date, const QString &seq, const QString &bill,
        int points, int after, const QString &voidMark = u"N"_s, int inForce = -1,
        const QString &until = u"20991231"_s)
    {
        // The values fill LD001 to LD015 in order, so their positions must not change. The balance
        // before is derived: points -30 with 70 after gives 100 before. A negative inForce means
        // "same as points", so a negative value of its own cannot be passed.
        dm->DoInsertPOSLD(QVariantList { u"S01"_s, bill, seq, date, 1, points, u"x"_s, u"S01"_s, until,
            voidMark, after - points, after, u"R1"_s, member, inForce < 0 ? points : inForce });
    }

    // Prints each member as number=balance/mark, for example M1=70/N, sorted by number so that the
    // text is stable.
    QString members()
    {
        const Rows rows
            = dm->ADOConnection1.select(u"SELECT VIPNO,MF003,MF013 FROM POSMF ORDER BY VIPNO"_s, {});
        QStringList result;
        for (const auto &row : rows.rows)
            result.append(row[0].toString() + u'=' + row[1].toString() + u'/' + row[2].toString());
        return result.join(u' ');
    }
};

} // namespace

TEST_F(Bonus, LedgerSequencesAndBalances)
{
    // The sequence counts per member and date: 0001 when there is no row yet, and 0003 further
    // down after two rows. The rows of 12 January and of M2 do not raise it.
    EXPECT_EQ(dm->GetPOSLD003(u"M1"_s, u"20240110"_s), u"0001"_s);
    ledger(u"M1"_s, u"20240110"_s, u"0001"_s, u"B01"_s, 100, 100);
    ledger(u"M1"_s, u"20240110"_s, u"0002"_s, u"B02"_s, -30, 70);
    ledger(u"M1"_s, u"20240112"_s, u"0001"_s, u"B03"_s, 5, 75, u"Y"_s); // void
    ledger(u"M2"_s, u"20240105"_s, u"0001"_s, u"B00"_s, 9, 9);
    EXPECT_EQ(dm->GetPOSLD003(u"M1"_s, u"20240110"_s), u"0003"_s);
    const Rows rows = dm->ADOConnection1.select(u"SELECT LD016,LD015 FROM POSLD WHERE LD002='B02'"_s, {});
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toInt(), 0);
    EXPECT_EQ(rows.rows[0][1].toInt(), -30);
    // The answer is the balance after the last valid row up to the date, leaving out the bill
    // asked for. For B02 that is B01's 100; for a later bill it is B02's 70. With no earlier row
    // or no such member it is 0.
    struct Case {
        QString member, date, bill;
        int expected;
    } cases[] = {
        { u"M1"_s, u"20240110"_s, u"B02"_s, 100 }, // before the bill itself
        { u"M1"_s, u"20240120"_s, u"B99"_s, 70 }, // void rows do not count
        { u"M1"_s, u"20240109"_s, u"B99"_s, 0 },
        { u"M3"_s, u"20240120"_s, u"B99"_s, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->GetPOSLD012(c.member, c.date, c.bill), c.expected)
            << "GetPOSLD012(" << c.member.toStdString() << "," << c.date.toStdString() << ")";
}

TEST_F(Bonus, PointsComeIntoForceWithTheirWindow)
{
    // Both rows are written with 0 points in force. On 15 February the first window, 1 to 29
    // February, is open and its 40 points come into force; the second opens on 1 March and stays
    // at 0.
    ledger(u"M1"_s, u"20240201"_s, u"0001"_s, u"B01"_s, 40, 40, u"N"_s, 0, u"20240229"_s);
    ledger(u"M1"_s, u"20240301"_s, u"0001"_s, u"B02"_s, 10, 50, u"N"_s, 0, u"20240331"_s);
    dm->doSetPOSLD015(u"20240215"_s);
    const Rows rows = dm->ADOConnection1.select(u"SELECT LD015 FROM POSLD ORDER BY LD004"_s, {});
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0][0].toInt(), 40);
    EXPECT_EQ(rows.rows[1][0].toInt(), 0);
}

TEST_F(Bonus, MemberLevel)
{
    exec(u"INSERT INTO POSMF (VIPNO,MF002,MF003,MF004,MF014,MF023,CREATE_DATE) VALUES "
         u"('M1','王','120','C','S9','20231231','20200101'),('M2','李','5','','','','')"_s);
    struct Case {
        QString member;
        int balance;
        QString level, mf014, mf002;
    } cases[] = {
        { u"M1"_s, 120, u"C"_s, u"S9"_s, u"王"_s },
        { u"M2"_s, 5, u"A"_s, u"kept"_s, u"李"_s }, // empty MF014 leaves the caller's value
        { u"M9"_s, 0, u"A"_s, u"kept"_s, u"none"_s },
        { u""_s, 0, u"A"_s, u"kept"_s, u"none"_s },
    };
    for (const Case &c : cases) {
        // Each output starts with a value that no member row holds, so an untouched one can be
        // told from one that was filled.
        QString level = u"Z"_s, mf014 = u"kept"_s, mf023 = u"x"_s, created = u"x"_s, mf002 = u"none"_s;
        // The level becomes A when it is empty or the member is unknown, so the starting Z does
        // not survive. For an unknown or empty member the name stays as passed and the balance is
        // 0.
        EXPECT_EQ(dm->GetBonusLevel(c.member, level, mf014, mf023, created, mf002), c.balance)
            << "GetBonusLevel(" << c.member.toStdString() << ")";
        EXPECT_EQ(QStringList({ level, mf014, mf002 }).join(u'|'),
            QStringList({ c.level, c.mf014, c.mf002 }).join(u'|'))
            << "GetBonusLevel(" << c.member.toStdString() << ")";
    }
}

TEST_F(Bonus, BalancesRecalculatedFromTheLedger)
{
    // M1, M3 and M4 are marked for recalculation in MF013. M3 has no ledger rows, and M4 differs
    // from the others in MF005.
    exec(u"INSERT INTO POSMF (VIPNO,MF003,MF005,MF013) VALUES ('M1',0,'N','Y'),('M2',50,'N','N'),"
         u"('M3',7,'N','Y'),('M4',3,'Y','Y')"_s);
    ledger(u"M1"_s, u"20240110"_s, u"0001"_s, u"B01"_s, 100, 100);
    ledger(u"M1"_s, u"20240111"_s, u"0001"_s, u"B02"_s, -30, 70);
    ledger(u"M1"_s, u"20240112"_s, u"0001"_s, u"B03"_s, 5, 75, u"Y"_s);
    ledger(u"M2"_s, u"20240110"_s, u"0001"_s, u"B04"_s, 20, 20);
    ledger(u"M4"_s, u"20240110"_s, u"0001"_s, u"B05"_s, 8, 8);

    // Marked members only; a member without ledger rows keeps its balance.
    EXPECT_EQ(dm->UpdateLD015TOMF003(QString(), false), u"  會員剩餘點數更新筆數:2"_s);
    EXPECT_EQ(members(), u"M1=70/N M2=50/N M3=7/Y M4=8/N"_s);
    // The caller's condition chooses the members.
    EXPECT_EQ(dm->UpdateLD015TOMF003(u"VIPNO='M2'"_s, false), u"  會員剩餘點數更新筆數:1"_s);
    EXPECT_EQ(members(), u"M1=70/N M2=20/N M3=7/Y M4=8/N"_s);
    // Clearing recomputes every member in the same statement.
    exec(u"UPDATE POSMF SET MF003=99 WHERE VIPNO='M1'"_s);
    // Two is the number of rows that change here: M1 goes from 99 to 70, and M3 from 7 to 0 with
    // its mark removed.
    EXPECT_EQ(dm->UpdateLD015TOMF003(QString(), true), u"  會員剩餘點數更新筆數:2"_s);
    EXPECT_EQ(members(), u"M1=70/N M2=20/N M3=0/N M4=8/N"_s);

    // The sum of the points in force, for members taking part.
    exec(u"UPDATE POSMF SET MF003=1,MF013='Y'"_s);
    // M4 is left out because its MF005 is Y, so it keeps 1 and its mark. M3 goes to 0 here even
    // though it has no ledger rows.
    const QString report = dm->UpdatePOSMF003(QString(), false);
    EXPECT_TRUE(report.endsWith(u"  會員剩餘點數更新筆數:3"_s)) << report.toStdString();
    EXPECT_EQ(members(), u"M1=70/N M2=20/N M3=0/N M4=1/Y"_s);
}

namespace {

// A bill and the campaign rules, computed with GetBonusAll.
class BonusOfABill : public Bonus {
protected:
    struct Bill {
        QString member = u"M1"_s, date = u"20240315"_s, dateO;
        double total = 0;
        int redeemed = 0, bonus = 0;
    };

    // Puts the bill into Query1 and the rules into Query2, then runs GetBonusAll on both. With
    // write false the points are only computed. Today's date is passed apart from the bill's date.
    int compute(const Bill &b, bool write, QString &msg, const QString &today = u"20240315"_s)
    {
        const bool opened = dm->JustDoSQL(&dm->Query1,
            u"SELECT 'S01' AS STORENO,'B01' AS POSNO,:A AS CNO,:B AS DATE1,:C AS DATE1_O,:D AS TOTAL,0 AS "
            u"PRICE_O,"
            u"0 AS TAXTOTAL,:E AS BONUSDIS,:F AS TA054,'N' AS RET_NEW,'N' AS RET_GOOD,'' AS POSNO_O"_s,
            QVariantList { b.member, b.date, b.dateO, b.total, b.redeemed, b.bonus }, 0, false, false);
        EXPECT_TRUE(opened);
        // The order by MS001 matters, since the first fitting rule of a kind can shut out later
        // ones. The rules are read anew at each call, so changes made between calls take effect.
        EXPECT_TRUE(
            dm->JustDoSQL(&dm->Query2, u"SELECT * FROM POSMS ORDER BY MS001"_s, QVariant(), 0, false, false));
        return dm->GetBonusAll(write, false, &dm->Query1, nullptr, &dm->Query2, u"A"_s, today, msg);
    }

    // Prints the ledger by date and sequence, not in the order of writing. An empty text means
    // that no row exists.
    QString rows()
    {
        const Rows r = dm->ADOConnection1.select(
            u"SELECT LD003,LD004,LD006,LD007,LD009,LD011,LD012,LD013,LD015 FROM POSLD ORDER BY LD004,LD003"_s,
            {});
        QStringList result;
        for (const auto &row : r.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(v.toString());
            result.append(cells.join(u','));
        }
        return result.join(u" | "_s);
    }
};

} // namespace

TEST_F(BonusOfABill, PointsPerAmountAndThresholdGifts)
{
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS007,MS008,MS010,MS038) VALUES "
         u"('R1','每百元一點','A','20240101','20241231','Y',30,100,'N')"_s);
    exec(
        u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS008,MS016,MS017,MS018,MS019,MS038,MS041) VALUES "
        u"('R2','滿額禮','B','20240101','20241231',30,1000,10,3000,50,'N','N')"_s);
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS008,MS016,MS017,MS038,MS041,MS042) VALUES "
         u"('R3','十五日','B','20240101','20241231',30,1,1,'N','Y','15')"_s);
    // Rule R1 gives one point per full 100, cut towards zero: 250 gives 2 and -250 gives -2. R2
    // adds 10 from 1000 or 50 from 3000, not both, so 3500 gives 35 + 50. On the 15th R2 comes
    // before R3 and a total of 50 misses its threshold, so R3 is not tried.
    struct Case {
        double total;
        QString date;
        int expected;
    } cases[] = {
        { 250, u"20240310"_s, 2 },
        { -250, u"20240310"_s, -2 },
        { 2000, u"20240310"_s, 20 + 10 },
        { 3500, u"20240310"_s, 35 + 50 },
        { 50, u"20240315"_s, 0 + 0 },
        { 50, u"20250101"_s, 0 },
    };
    for (const Case &c : cases) {
        QString msg;
        Bill b;
        b.total = c.total;
        b.date = c.date;
        EXPECT_EQ(compute(b, false, msg), c.expected)
            << "GetBonusAll(" << c.total << "," << c.date.toStdString() << ")";
        EXPECT_EQ(msg, QString());
    }
    // The one-day promotion of the 15th comes first by code only on that day.
    exec(u"UPDATE POSMS SET MS001='R0' WHERE MS001='R3'"_s);
    QString msg;
    Bill b;
    b.total = 50;
    EXPECT_EQ(compute(b, false, msg), 1);
    b.date = u"20240314"_s;
    EXPECT_EQ(compute(b, false, msg), 0);
    // Without a member nothing counts and nothing is written.
    b.member.clear();
    b.total = 5000;
    EXPECT_EQ(compute(b, true, msg), 0);
    EXPECT_EQ(rows(), QString());
}

TEST_F(BonusOfABill, LedgerRowsOfABill)
{
    exec(u"INSERT INTO POSMF (VIPNO,MF003,MF013) VALUES ('M1',100,'N')"_s);
    ledger(u"M1"_s, u"20240301"_s, u"0001"_s, u"A00"_s, 100, 100);
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS007,MS008,MS010,MS038,USE_DATE1,USE_DATE2) "
         u"VALUES "
         u"('R1','點','A','20240101','20241231','Y',30,100,'Y','20240316','20240415'),"
         u"('R9','扣抵','D','20240101','20241231','N',0,0,'N','','')"_s);
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS008,MS014,MS038) VALUES "
         u"('R5','來店禮','E','20240101','20241231',10,'Y','N')"_s);
    QString msg;
    Bill b;
    b.total = 250;
    b.redeemed = 30;
    b.bonus = 3;
    // The fixed window starts tomorrow: its points are written but not in force and not counted.
    EXPECT_EQ(compute(b, true, msg), 0 + 3);
    EXPECT_EQ(msg, QString());
    // The rows build on each other as 100 - 30 = 70, + 2 = 72, + 3 = 75; sorting by date moves the
    // 2 points of 16 March to the end. Sequences restart per date. R5's points end ten days after
    // the bill, on 25 March, and the redemption ends on the bill's own date.
    EXPECT_EQ(rows(),
        u"0001,20240301,100,x,20991231,0,100,R1,100 | "
        u"0001,20240315,-30, 扣抵紅利點數 ,20240315,100,70,R9,-30 | "
        u"0002,20240315,3,來店禮,3,20240325,72,75,R5,3 | "
        u"0001,20240316,2,點,100,250,20240415,70,72,R1,0"_s);
    const Rows member = dm->ADOConnection1.select(u"SELECT MF013 FROM POSMF"_s, {});
    // The member started with N, so Y shows that writing the bill marked it for recalculation.
    EXPECT_EQ(member.rows[0][0].toString(), u"Y"_s);
}
