#include "vouchermedia/VoucherMediaFixture.h"

#include "jobs/JobRegistry.h"
#include "support/OtherWriter.h"
#include "support/WaitBound.h"
#include "vouchermedia/TAXPB123Job.h"

#include <functional>

using namespace qntest;

namespace {

class TAXPB123JobTest : public VoucherMediaFixture {
protected:
    void SetUp() override
    {
        VoucherMediaFixture::SetUp();
        grantPrograms({ u"TAXPB123"_s, u"TAXPB148"_s });
    }
    // An allocation row of the period 202509-202510 and its track's header.
    void allocation(const QString &xTrack, const QString &xSerial, int xBooklets, const QString &xBlankFrom,
        const QString &xBlankTo)
    {
        const QString last = QString::number(xBooklets * 50 - 1).rightJustified(8, u'0');
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXWF "
            u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,WF011,WF012,WF014,"
            u"WF016) VALUES ('60707504','60707504','07','202510','"_s
            + xTrack + u"','"_s + xSerial + u"','00000000','"_s + last + u"',"_s + QString::number(xBooklets)
            + u",'"_s + xBlankFrom + u"','"_s + xBlankTo + u"','D1','N',1)"_s);
        if (column(u"SELECT WE005 FROM TAXWE WHERE WE005='"_s + xTrack + u"'"_s).isEmpty())
            dm->ADOConnection1.execute(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005) VALUES "
                                       u"('60707504','07','202510','"_s
                + xTrack + u"')"_s);
    }
    // An e-invoice voucher of C1 (format 35 issued, kind F void, 33 allowance).
    void einvoice(const QString &xNumber, const QString &xFormat = u"35"_s, const QString &xKind = u"1"_s)
    {
        voucher(u"C1"_s, u"202510"_s, xFormat, xNumber, 100, 5, xKind, QString(), QString(), u"MC201='7'"_s);
    }
    std::unique_ptr<TAXPB123Job> settle(
        const QString &xOptions = QString(), const std::function<void()> &xBetweenRows = {})
    {
        auto job = std::make_unique<TAXPB123Job>(dm.get());
        job->OnIdle = xBetweenRows;
        EXPECT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
        job->Options = JobOptions::parse(u"WF004=202510||"_s + xOptions);
        job->CallProgram = [this](const QString &xPRID, const QString &xPreset, QString &xMessage) {
            calls << xPRID + u' ' + xPreset;
            // TAXPB110 makes the blank range of the row.
            if (xPRID == u"TAXPB110"_s)
                dm->ADOConnection1.execute(
                    u"UPDATE TAXWF SET WF010='00000050',WF011='00000099' WHERE WF005='AB'"_s);
            xMessage = xPRID + u" OK"_s;
            return true;
        };
        job->Execute();
        return job;
    }
    QStringList calls;
};

} // namespace

// 100 numbers allocated, 50 blank, 30 issued and 2 void declared: 18 short.
TEST_F(TAXPB123JobTest, RowFiguresAndTheShortfall)
{
    allocation(u"AB"_s, u"0001"_s, 2, u"x"_s, u"y"_s);
    for (int n = 0; n < 30; ++n)
        einvoice(u"AB"_s + QString::number(n).rightJustified(8, u'0'));
    einvoice(u"AB00000030"_s, u"35"_s, u"F"_s);
    einvoice(u"AB00000031"_s, u"35"_s, u"F"_s);
    auto job = settle(u"chkTAXPB114=N"_s);
    const QString result = job->resultText();
    // The preliminary programs ran first, in order, with their presets.
    EXPECT_EQ(calls, (QStringList { u"TAXPB117 sp02=202509,202510"_s, u"TAXPB110 me03=202510"_s }));
    EXPECT_TRUE(result.contains(u"TAXPB117 OK"_s)) << result.toStdString();
    EXPECT_EQ(rows(u"SELECT WF018,WF019,WF020,WF021,WF022,WF023,WF024,WF025,WF026,WF027,WF033 FROM TAXWF"_s),
        QStringList { u"202509|50|0|100|18|30|0|2|0|3150|50"_s });
    EXPECT_TRUE(result.contains(u" 一號 發票起號:00000000 申報短少張數:18"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u" 一號 發票起號:00000000 申報與平台開立張數 不一樣"_s));
    EXPECT_TRUE(result.contains(u" 申報檔比對平台檔 錯誤:"_s));
    EXPECT_TRUE(result.contains(u"    一號 格式代號:35 發票號碼:AB00000000"_s));
}

// The header of every track met gets the sums of its rows.
TEST_F(TAXPB123JobTest, HeadersOfEveryTrack)
{
    allocation(u"AB"_s, u"0001"_s, 2, u"00000050"_s, u"00000099"_s);
    allocation(u"AB"_s, u"0002"_s, 1, u"00000010"_s, u"00000049"_s);
    allocation(u"AC"_s, u"0001"_s, 1, u"00000000"_s, u"00000049"_s);
    auto job = settle(u"chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(rows(u"SELECT WE005,WE019,WE021,WE022 FROM TAXWE ORDER BY WE005"_s),
        (QStringList { u"AB|90|150|60"_s, u"AC|50|50|0"_s }));
}

// Wherever the run stops between its rows (killed, say), each track's header sums
// its rows as they stand: a row and its header are committed together.
TEST_F(TAXPB123JobTest, TheHeaderChangesWithItsRows)
{
    allocation(u"AB"_s, u"0001"_s, 2, u"00000050"_s, u"00000099"_s);
    allocation(u"AB"_s, u"0002"_s, 1, u"00000010"_s, u"00000049"_s);
    allocation(u"AC"_s, u"0001"_s, 1, u"00000000"_s, u"00000049"_s);
    const QString headerAndRows = u"SELECT WE005,ISNULL(WE019,0),ISNULL(WE021,0),"
                                  u"(SELECT ISNULL(SUM(WF019),0) FROM TAXWF WHERE WF005=WE005),"
                                  u"(SELECT ISNULL(SUM(WF021),0) FROM TAXWF WHERE WF005=WE005) "
                                  u"FROM TAXWE ORDER BY WE005"_s;
    QStringList seen;
    auto job = settle(
        u"chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s, [&] { seen << rows(headerAndRows).join(u' '); });
    ASSERT_GE(seen.size(), 2);
    EXPECT_TRUE(seen.contains(u"AB|50|100|50|100 AC|0|0|0|0"_s)) << seen.join(u',').toStdString();
    for (const QString &state : seen)
        for (const QString &track : state.split(u' ')) {
            const QStringList v = track.split(u'|');
            EXPECT_EQ(v.mid(1, 2), v.mid(3, 2)) << state.toStdString();
        }
    EXPECT_EQ(rows(u"SELECT WE005,WE019,WE021,WE022 FROM TAXWE ORDER BY WE005"_s),
        (QStringList { u"AB|90|150|60"_s, u"AC|50|50|0"_s }));
}

// The lists of the period's invoices that differ between the platform and the
// declared vouchers follow every row, the same each time.
TEST_F(TAXPB123JobTest, TheComparisonListsFollowEveryRow)
{
    allocation(u"AB"_s, u"0001"_s, 1, u"00000010"_s, u"00000049"_s);
    allocation(u"AC"_s, u"0001"_s, 1, u"00000010"_s, u"00000049"_s);
    einvoice(u"AB00000000"_s); // declared only
    dm->ADOConnection1.execute(u"INSERT INTO TAXWJ (WJ001,WJ002,WJ003,WJ004,WJ005,WJ006,WJ008,WJ009,WJ010,"
                               u"WJ011,WJ012) VALUES ('60707504','202510','35','351406082','0000001',"
                               u"'20251010','60707504','AC00000001',100,'1',5)"_s); // on the platform only
    auto job = settle(u"chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s);
    const QString result = job->resultText();
    for (const QString &list : { u" 平台檔與申報檔比對 錯誤:\n    一號 格式代號:35 發票號碼:AC00000001\n"_s,
             u" 申報檔比對平台檔 錯誤:\n    一號 格式代號:35 發票號碼:AB00000000\n"_s })
        EXPECT_EQ(result.count(list), 2) << result.toStdString();
    // Each row's four differences and the lists' two headings are errors.
    EXPECT_EQ(job->FErrors, 12);
}

// Each 執行 of the same window compares the platform and the declared vouchers again:
// a difference found since the last run is listed, one mended since is not.
TEST_F(TAXPB123JobTest, EachRunComparesTheListsAgain)
{
    allocation(u"AB"_s, u"0001"_s, 1, u"00000010"_s, u"00000049"_s);
    const QString options = u"chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s;
    const QString listed = u" 平台檔與申報檔比對 錯誤:\n    一號 格式代號:35 發票號碼:AB00000001\n"_s;
    auto job = settle(options);
    EXPECT_FALSE(job->resultText().contains(u"比對 錯誤"_s)) << job->resultText().toStdString();
    dm->ADOConnection1.execute(u"INSERT INTO TAXWJ (WJ001,WJ002,WJ003,WJ004,WJ005,WJ006,WJ008,WJ009,WJ010,"
                               u"WJ011,WJ012) VALUES ('60707504','202510','35','351406082','0000001',"
                               u"'20251010','60707504','AB00000001',100,'1',5)"_s); // on the platform only
    job->Execute();
    EXPECT_EQ(job->resultText().count(listed), 1) << job->resultText().toStdString();
    dm->ADOConnection1.execute(u"DELETE FROM TAXWJ"_s);
    job->Execute();
    EXPECT_FALSE(job->resultText().contains(u"比對 錯誤"_s)) << job->resultText().toStdString();
}

// A blank range that is no number: its error lines and no figures.
TEST_F(TAXPB123JobTest, ABadBlankRangeLeavesTheRow)
{
    allocation(u"AC"_s, u"0001"_s, 1, u"x"_s, u"y"_s);
    auto job = settle(u"chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s);
    EXPECT_TRUE(job->resultText().contains(u" 分支機構:60707504 序號:0001 部門代號:D1空白發票起迄號 有誤!"_s))
        << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT WF019,WF021 FROM TAXWF"_s), QStringList { u"|"_s });
}

// TAXPB123 and TAXPB148 take turns over the period's two months: either waits for a
// run of the other over one of them, a run of the months before does not.
TEST_F(TAXPB123JobTest, TheTwoCodesTakeTurnsOverThePeriodsMonths)
{
    for (const QString &code : { u"TAXPB123"_s, u"TAXPB148"_s })
        for (const QString &held : { u"202509"_s, u"202510"_s }) {
            SCOPED_TRACE(QString(code + u' ' + held).toStdString());
            auto job = JobRegistry::create(code, dm.get());
            ASSERT_TRUE(job->Prepare());
            job->Options = JobOptions::parse(u"WF004=202510||chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s);
            EXPECT_TRUE(waitsForTurn(*job, u"TAXPB123"_s, held, held)) << job->resultText().toStdString();
        }
    auto job = JobRegistry::create(u"TAXPB148"_s, dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(u"WF004=202510||chkTAXPB117=N||chkTAXPB114=N||chkTAXPB110=N"_s);
    EXPECT_FALSE(waitsForTurn(*job, u"TAXPB123"_s, u"202507"_s, u"202508"_s));
    EXPECT_FALSE(job->resultText().contains(u"等待其結束後再執行"_s)) << job->resultText().toStdString();
}

namespace {

// With the tables its programs read (TAXPB117's slips and bills, TAXPB114's cashier bills).
class TAXPB123ChainTest : public TAXPB123JobTest {
protected:
    QStringList companyTables() const override
    {
        return TAXPB123JobTest::companyTables()
            + QStringList { u"CMSMF"_s, u"CMSMG"_s, u"CMSMQ"_s, u"COPTG"_s, u"COPTH"_s, u"COPMA"_s,
                  u"ACRTA"_s, u"ACRTB"_s, u"ACPTA"_s, u"INVMB"_s, u"POSTA"_s, u"POSTB"_s, u"EPSTA"_s,
                  u"COPTI"_s, u"COPTJ"_s };
    }
    void SetUp() override
    {
        TAXPB123JobTest::SetUp();
        for (const QString &table : { u"POSMF"_s, u"TAXPB02KEPT"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
    }
};

} // namespace

// Its programs run for real within its run, attended or not: they share its turn over
// the months (no wait for their own caller). Months another job left half made refuse
// the run before any program runs; months the programs rewrite they make whole.
TEST_F(TAXPB123ChainTest, ItsProgramsRunWithinItsTurnAndHalfMadeMonthsRefuseItFirst)
{
    grantPrograms({ u"TAXPB02"_s, u"TAXPB117"_s, u"TAXPB114"_s });
    // A program that waits for its caller's turn (a fault) gives up at once, unattended.
    dm->DoSetCMSKB(u"_UNATTENDED_WAIT_SEC"_s, u"1"_s, u"N"_s, QString());
    allocation(u"AB"_s, u"0001"_s, 2, u"00000050"_s, u"00000099"_s);
    const QString options = u"WF004=202510||chkTAXPB117=Y||chkTAXPB114=Y||chkTAXPB110=N"_s;
    const auto runFor = [&](bool xUnattended) {
        auto job = std::make_unique<TAXPB123Job>(dm.get());
        EXPECT_TRUE(job->Prepare()) << texts().join(u'|').toStdString();
        job->Options = JobOptions::parse(options);
        job->Unattended = xUnattended;
        // A wait for a turn (its own caller's) is a fault: it is given up at once.
        WaitBound bound("the run with its programs to end", 60);
        job->OnIdle = [&job, &bound] {
            if (job->resultText().contains(u"等待其結束"_s) || bound.passed())
                job->RequestStop();
        };
        job->Execute();
        bound.done();
        return job;
    };
    for (const bool unattended : { false, true }) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        auto job = runFor(unattended);
        const QString result = job->resultText();
        EXPECT_FALSE(result.contains(u"等待其結束"_s)) << result.toStdString();
        EXPECT_FALSE(result.contains(u"未執行完畢"_s)) << result.toStdString();
        // Its programs' closing lines and its own.
        EXPECT_EQ(result.count(u"批次完成"_s), 3) << result.toStdString();
        EXPECT_FALSE(result.contains(u"沒呼叫到外部"_s)) << result.toStdString();
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMCRUN"_s), QStringList { u"0"_s });
    }

    // A month TAXPB117 left half made: the run's own TAXPB117 makes it whole.
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('TAXPB117','','202510','202510')"_s);
    const QString whole = runFor(false)->resultText();
    EXPECT_FALSE(whole.contains(u"未執行完畢"_s)) << whole.toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMCRUN"_s), QStringList { u"0"_s });

    // A month TAXPB02 left half made: refused before TAXPB117 or TAXPB114 runs.
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('TAXPB02','','202510','202510')"_s);
    auto refused = runFor(false);
    const QString result = refused->resultText();
    EXPECT_TRUE(result.contains(
        u"XXX 期間 202510 (所有申報公司) 之憑證尚未產生完成(TAXPB02 未執行完畢), 請先重新執行 TAXPB02 該期間後再執行"_s))
        << result.toStdString();
    // Its own closing line only: no program ran.
    EXPECT_EQ(result.count(u"批次完成"_s), 1) << result.toStdString();
}
