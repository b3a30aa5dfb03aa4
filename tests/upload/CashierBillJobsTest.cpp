// The void (C0501) and cancel (C0701) uploads of cashier bills over the bills
// of the C0401 upload, and the condition a user types into the cancel.
#include "mig/MigFixture.h"

#include "upload/TAXPB106Job.h"
#include "upload/TAXPB107Job.h"
#include "upload/TAXPB142Job.h"
#include "upload/TAXPB145Job.h"
#include "upload/UserCondition.h"

using namespace qntest;

namespace {

// Fixture with five bills, AD00000001 to AD00000005, in states that differ in three marks: TG259
// for the issue uploaded, TG263 for voided and TG264 for the void uploaded. The void jobs look at
// all three, the cancel jobs at TG259 and their own mark TG272. AD00000005 is not touched here and
// stays neither uploaded nor voided.
class CashierBillJobsTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        for (const QString &program : { u"TAXPB106"_s, u"TAXPB107"_s, u"TAXPB143"_s, u"TAXPB145"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // The bills have to be loaded before the updates below. An UPDATE that matches no row
        // raises no error, so a changed bill number would only show in the lists the tests expect.
        loadCashierBills();
        // AD00000001 a consumer's bill and AD00000004 one without its seller (store S01 has its own
        // number) are uploaded and voided; AD00000002 voided but never uploaded; AD00000003 (S02)
        // uploaded, voided and its void already uploaded.
        for (const QString &sql : {
                 // This number is what AD00000004, which has no seller of its own, gets as its
                 // seller in WC006.
                 u"UPDATE POSMC SET MC029='53212539' WHERE MC001='S01'"_s,
                 u"UPDATE POSTA SET TG259='Y',TG263='Y',TG260='20240120',TG261='10:15:00',TG262='退貨',"
                 u"TG267='R001' WHERE TAXNO='AD00000001'"_s,
                 u"UPDATE POSTA SET TG259='Y',TG263='Y',TG260='20240125',TG261='11:00:00',TG262='作廢' "
                 u"WHERE TAXNO='AD00000004'"_s,
                 u"UPDATE POSTA SET TG263='Y',TG260='20240120',TG261='09:00:00',TG262='作廢' "
                 u"WHERE TAXNO='AD00000002'"_s,
                 u"UPDATE POSTA SET TG259='Y',TG263='Y',TG260='20240121',TG261='09:00:00',TG262='作廢',"
                 u"TG264='Y' WHERE TAXNO='AD00000003'"_s,
             })
            dm->ADOConnection1.execute(sql);
    }
};

TEST_F(CashierBillJobsTest, VoidsOfUploadedBillsAreStagedMarkedAndWritten)
{
    // Of the three voided bills that are not yet marked or uploaded as voids, AD00000002 stays out
    // because its issue was never uploaded: there is nothing on the platform to void.
    auto job = run<TAXPB106Job>(kJanuaryVoids);
    const QString result = job->resultText();
    const QStringList names { u"C0501-AD00000001-202401.XML"_s, u"C0501-AD00000004-202401.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[1]);
    // The buyer of a consumer, the seller of the bill or of its store, the void of the bill.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC039,WC040,WC041,WC043,WC044,WC057,WC090 "
                     u"FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001|C0501|202401|20240110|0000000000|12345675|20240120|10:15:00|Y|R001|退貨|"
                       u"POSTA|1"_s,
            u"AD00000004|C0501|202401|20240112|0000000000|53212539|20240125|11:00:00|Y||作廢|POSTA|1"_s }));
    // A void has no lines, so nothing may be added to TAXWD.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWD"_s), QStringList { u"0"_s });
    // AD00000003 had its mark from SetUp; this run adds AD00000001 and AD00000004.
    EXPECT_EQ(column(u"SELECT TAXNO,TG264 FROM POSTA ORDER BY TAXNO"_s),
        (QStringList {
            u"AD00000001|Y"_s, u"AD00000002|N"_s, u"AD00000003|Y"_s, u"AD00000004|Y"_s, u"AD00000005|N"_s }));
    // The number stands on a line of its own between two rules of exactly 54 hyphens, and the
    // check includes the line breaks.
    const QString rule(54, u'-');
    EXPECT_TRUE(result.contains(rule + u"\n發票號碼AD00000001\n"_s + rule)) << result.toStdString();

    // Marked: taken again only when asked, then by number alone.
    QDir(outDir).removeRecursively();
    run<TAXPB106Job>(kJanuaryVoids);
    EXPECT_TRUE(files(outDir).isEmpty());
    // With btnReload=Y a bill number is enough and the void date may be missing. This takes
    // AD00000003, whose void was marked before the test began.
    run<TAXPB106Job>(u"btnReload=Y||sp03=AD00000003"_s);
    EXPECT_EQ(files(outDir), QStringList { u"C0501-AD00000003-202401.XML"_s });
}

// The same voids as MIG 4.1 F0501 storage messages.
TEST_F(CashierBillJobsTest, StorageVoidsOfBillsAreStagedMarkedAndWritten)
{
    // Uses the same mark TG264 as the C0501 job, so a void sent in one format is not taken again
    // in the other unless reload is asked for.
    auto job = run<TAXPB145Job>(kJanuaryVoids);
    const QStringList names { u"F0501-AD00000001-202401.XML"_s, u"F0501-AD00000004-202401.XML"_s };
    EXPECT_EQ(files(outDir), names) << job->resultText().toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[1]);
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC005,WC006,WC039,WC043,WC044,WC057 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001|F0501|0000000000|12345675|20240120|R001|退貨|POSTA"_s,
            u"AD00000004|F0501|0000000000|53212539|20240125||作廢|POSTA"_s }));
    EXPECT_EQ(column(u"SELECT TAXNO,TG264 FROM POSTA WHERE TG264='Y' ORDER BY TAXNO"_s),
        (QStringList { u"AD00000001|Y"_s, u"AD00000003|Y"_s, u"AD00000004|Y"_s }));
    EXPECT_TRUE(job->resultText().contains(u"發票號碼AD00000004"_s));
}

// The annulment as a MIG 4.1 F0701 storage message; "已註銷重新產生" as written.
TEST_F(CashierBillJobsTest, StorageAnnulmentsOfBills)
{
    // An annulment takes its date and time from the clock, 20240202 and 08:01:02 in the staged
    // header, so the moment has to be fixed before the run.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 2), QTime(8, 1, 2)));
    // The blank before the reason is intended: it has to reach WC044 unchanged.
    const QString options = kJanuaryDates + u"||sp03=AD00000001||edReason= 金額有誤"_s;
    auto job = run<TAXPB143Job>(options);
    EXPECT_EQ(files(outDir), QStringList { u"F0701-AD00000001-202401.XML"_s })
        << job->resultText().toStdString();
    expectGolden(outDir + u"/F0701-AD00000001-202401.XML"_s);
    EXPECT_EQ(column(u"SELECT WC002,WC031,WC039,WC040,WC044,WC057 FROM TAXWC"_s),
        QStringList { u"F0701|0|20240202|08:01:02| 金額有誤|POSTA"_s });
    EXPECT_EQ(column(u"SELECT TG272 FROM POSTA WHERE TAXNO='AD00000001'"_s), QStringList { u"y"_s });
    // Unticked takes the annulled bill again; ticked leaves it out.
    QDir(outDir).removeRecursively();
    // btnReload works the other way round here than in the void jobs, where the tick brings marked
    // bills back.
    run<TAXPB143Job>(options);
    EXPECT_EQ(files(outDir).size(), 1);
    QDir(outDir).removeRecursively();
    run<TAXPB143Job>(options + u"||btnReload=Y"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
    // A typed condition that is more than one condition refuses the run.
    auto refused = run<TAXPB143Job>(options + u"||edWhere=1=1; DELETE FROM POSTA"_s);
    EXPECT_TRUE(refused->resultText().contains(u"自訂SQL條件不合法"_s))
        << refused->resultText().toStdString();
}

TEST_F(CashierBillJobsTest, VoidConditionsAndMarksAsATable)
{
    struct Case {
        QString options;
        QStringList staged; // WC001 of the staged headers
        // Empty means that no line for a single invoice may appear, which is the case when the
        // bills are not marked.
        QString line; // a line of the result
        QStringList marked; // the bills with TG264 "Y" afterwards
    };
    // The marks as they stand before each case; a case that expects this list must have changed
    // none.
    const QStringList before { u"AD00000003"_s };
    // The first case is refused because reload without a void date or number leaves the selection
    // open. In the third, the only voided bill of store S02 is already marked, so the run starts,
    // prints its batch number and stages nothing. sp01 goes by the bill's own date: 2024/01/12
    // finds AD00000004, which was voided on the 25th.
    const QList<Case> cases {
        { u"btnReload=Y"_s, {}, u"發票作廢日期或發票號碼不可全都空白, 須擇一輸入!!"_s, before },
        { u"btnReload=Y||sp04=AD00000003,AD00000004"_s, { u"AD00000003"_s, u"AD00000004"_s },
            u"發票號碼AD00000004"_s, { u"AD00000003"_s, u"AD00000004"_s } },
        { kJanuaryVoids + u"||msPOSMC=S02"_s, {}, u"批次號:"_s, before },
        { kJanuaryVoids + u"||btnReload=Y||msPOSMC=S02"_s, { u"AD00000003"_s }, u"發票號碼AD00000003"_s,
            before },
        { kJanuaryVoids + u"||sp01=2024/01/12,2024/01/12"_s, { u"AD00000004"_s }, u"發票號碼AD00000004"_s,
            { u"AD00000003"_s, u"AD00000004"_s } },
        // Not marked: staged and written, no line per invoice.
        { kJanuaryVoids + u"||chkUPDATE=N"_s, { u"AD00000001"_s, u"AD00000004"_s }, QString(), before },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        // Puts the marks back to the state of SetUp, since the case before may have set some.
        dm->ADOConnection1.execute(
            u"UPDATE POSTA SET TG264=(CASE WHEN TAXNO='AD00000003' THEN 'Y' ELSE 'N' END)"_s);
        QDir(outDir).removeRecursively();
        auto job = run<TAXPB106Job>(c.options);
        const QString result = job->resultText();
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), c.staged) << result.toStdString();
        // One file for each staged header, none without.
        EXPECT_EQ(files(outDir).size(), c.staged.size());
        if (!c.line.isEmpty())
            EXPECT_TRUE(result.contains(c.line)) << result.toStdString();
        else
            EXPECT_FALSE(result.contains(u"發票號碼AD"_s)) << result.toStdString();
        EXPECT_EQ(column(u"SELECT TAXNO FROM POSTA WHERE TG264='Y' ORDER BY TAXNO"_s), c.marked);
    }
}

TEST_F(CashierBillJobsTest, CancelsTakeTheClockAndTheReasonAndCancelledBillsAgainUnlessTicked)
{
    // Held in an optional so that the clock can be moved within the test: emplace destroys the old
    // clock before it builds the new one, so two are never active together.
    std::optional<plat::ScopedFixedClock> clock;
    clock.emplace(QDateTime(QDate(2024, 2, 1), QTime(14, 5, 9)));
    auto job = run<TAXPB107Job>(kJanuaryDates + u"||edReason=單價有誤"_s);
    const QString result = job->resultText();
    const QStringList names { u"C0701-AD00000001-202401.XML"_s, u"C0701-AD00000003-202401.XML"_s,
        u"C0701-AD00000004-202401.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[2]);
    // The moment of cancelling comes from the clock and not from an earlier void, so AD00000001
    // shows 20240201 and not its void date 20240120. A bill whose void has been uploaded,
    // AD00000003, is cancelled like the others.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC039,WC040,WC041,WC043,WC044 "
                     u"FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AD00000001|C0701|202401|20240110|0000000000|12345675|20240201|14:05:09|||單價有誤"_s,
            u"AD00000003|C0701|202401|20240111|0000000000|12345675|20240201|14:05:09|||單價有誤"_s,
            u"AD00000004|C0701|202401|20240112|0000000000|53212539|20240201|14:05:09|||單價有誤"_s }));
    EXPECT_TRUE(result.contains(u"發票號碼:AD00000001 收銀單:S01-0001"_s)) << result.toStdString();
    // A lower-case mark: the upper-case "Y" of a re-issue is another state.
    EXPECT_EQ(column(u"SELECT TAXNO FROM POSTA WHERE TG272='y' ORDER BY TAXNO"_s),
        (QStringList { u"AD00000001"_s, u"AD00000003"_s, u"AD00000004"_s }));
    EXPECT_TRUE(column(u"SELECT TAXNO FROM POSTA WHERE TG272='Y'"_s).isEmpty());

    // Unticked (the default) the cancelled bill is staged again, with the new moment.
    clock.emplace(QDateTime(QDate(2024, 2, 2), QTime(8, 0, 1)));
    // Without edReason the job puts in its own default text, checked below.
    run<TAXPB107Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
    EXPECT_EQ(column(u"SELECT WC039,WC040,WC044 FROM TAXWC WHERE WC001='AD00000001'"_s),
        QStringList { u"20240202|08:00:01|品名或數量或單價有修改"_s });
    // Ticked leaves it out.
    QDir(outDir).removeRecursively();
    auto ticked = run<TAXPB107Job>(kJanuaryDates + u"||sp03=AD00000001||btnReload=Y"_s);
    EXPECT_TRUE(files(outDir).isEmpty()) << ticked->resultText().toStdString();
    // The ticked run passes the bill by and also leaves the header staged by the run before in
    // place.
    EXPECT_EQ(column(u"SELECT WC039 FROM TAXWC WHERE WC001='AD00000001'"_s), QStringList { u"20240202"_s });
}

TEST_F(CashierBillJobsTest, CancelSelectionAsATable)
{
    struct Case {
        QString options;
        QStringList staged;
    };
    // An empty edReason is refused, while leaving the option out takes the default reason. The
    // range from AD00000002 to AD00000004 gives two bills, since the issue of AD00000002 was not
    // uploaded.
    const QList<Case> cases {
        // Bills whose issue was never uploaded only when the upload mark does not matter.
        { kJanuaryDates + u"||chkTG259=Y"_s,
            { u"AD00000001"_s, u"AD00000002"_s, u"AD00000003"_s, u"AD00000004"_s, u"AD00000005"_s } },
        { kJanuaryDates + u"||msPOSMC=S02"_s, { u"AD00000003"_s } },
        { kJanuaryDates + u"||sp04=AD00000002,AD00000004"_s, { u"AD00000003"_s, u"AD00000004"_s } },
        // The dates are required, also when cancelled bills are left out.
        { u"btnReload=Y||sp03=AD00000001"_s, {} },
        { kJanuaryDates + u"||edReason="_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.toStdString());
        // Only the staged headers need clearing. The marks may stay, because without the tick a
        // cancelled bill is taken again.
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        auto job = run<TAXPB107Job>(c.options);
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), c.staged)
            << job->resultText().toStdString();
    }
}

TEST_F(CashierBillJobsTest, ATypedConditionIsOneConditionOrTheRunIsRefused)
{
    struct Case {
        QString where;
        QStringList staged; // empty: refused
        QString reason;
    };
    // A leading AND is optional and may be in either case, and a column may carry the alias A. The
    // date case includes its upper bound: AD00000003 of 20240111 is taken and AD00000004 of
    // 20240112 is not.
    const QList<Case> cases {
        { u"AND STORENO='S01'"_s, { u"AD00000001"_s, u"AD00000004"_s }, QString() },
        { u"and A.POSNO='0003'"_s, { u"AD00000004"_s }, QString() },
        // The OR stays inside: the bill of S02 whose issue was not uploaded (AD00000005) stays out.
        { u" AND A.STORENO='S02' OR TAXNO='AD00000001'"_s, { u"AD00000001"_s, u"AD00000003"_s }, QString() },
        { u"LEN(RTRIM(TG262))>0 AND NOT (TG265 IS NULL) AND DATE1 BETWEEN '20240101' AND '20240111'"_s,
            { u"AD00000001"_s, u"AD00000003"_s }, QString() },
        { u"AND STORENO IN ('S01','S09') AND TAXNO LIKE 'AD%4'"_s, { u"AD00000004"_s }, QString() },
        { u"AND STORENO='S01'; DELETE FROM POSTA"_s, {}, u"不可含分號"_s },
        { u"AND STORENO='S01' -- the rest"_s, {}, u"不可含註解"_s },
        { u"AND STORENO='S01' /* OR 1=1 */"_s, {}, u"不可含註解"_s },
        { u"AND TAXNO IN (SELECT TAXNO FROM POSTA)"_s, {}, u"不可含子查詢"_s },
        { u"AND STORENO='S01') OR (1=1"_s, {}, u"不是單一條件式"_s },
        { u"AND NOSUCH='1'"_s, {}, u"不是本表的欄位 NOSUCH"_s },
        { u"AND STORENO=:X"_s, {}, u"不可含參數"_s },
        { u"AND 1=1 UNION SELECT 1"_s, {}, u"不可含子查詢"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        // Clears the marks of the case before, so that a "y" found after a refused run could only
        // come from that run.
        dm->ADOConnection1.execute(u"UPDATE POSTA SET TG272=''"_s);
        auto job = run<TAXPB107Job>(kJanuaryDates + u"||edWhere="_s + c.where);
        const QString result = job->resultText();
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), c.staged) << result.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(result.contains(u"XXX 自訂SQL條件不合法("_s + c.reason + u")"_s))
                << result.toStdString();
            // The refusal comes before the run gets its batch number, so nothing has been staged
            // or marked by then.
            EXPECT_FALSE(result.contains(u"批次號:"_s)) << result.toStdString();
            EXPECT_TRUE(column(u"SELECT TAXNO FROM POSTA WHERE TG272='y'"_s).isEmpty());
        }
    }
    QString where, reason;
    // Called directly to see the text it builds. The second argument lists the columns a condition
    // may use, here just these two.
    EXPECT_TRUE(UserCondition(
        u" and  STORENO='S01' OR CONO<>'' "_s, { u"STORENO"_s, u"CONO"_s }, u"A"_s, where, reason));
    // The leading AND and the outer blanks are replaced by " AND (...)". The brackets matter
    // because AND binds tighter than OR: without them x AND STORENO='S01' OR CONO<>'' would let in
    // rows that fail x.
    EXPECT_EQ(where, u" AND (STORENO='S01' OR CONO<>'')"_s);
    where.clear();
    // A blank condition is accepted as no condition: the call succeeds and adds nothing, even with
    // an empty list of columns.
    EXPECT_TRUE(UserCondition(u"  "_s, {}, u"A"_s, where, reason));
    EXPECT_TRUE(where.isEmpty());
}

} // namespace
