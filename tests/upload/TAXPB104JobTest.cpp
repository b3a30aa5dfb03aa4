#include "mig/MigFixture.h"

#include "core/Global.h"
#include "support/StatementPlans.h"
#include "upload/TAXPB104Job.h"

using namespace qntest;

namespace {

const QString kFebruary = u"me03=2024/02"_s;
const QString kNoFiles = u"||chkC0401XML=N||chkC0501XML=N"_s;
const QString kIssueBatch = u"20240301080000_U1"_s, kVoidBatch = u"20240301080002_U1"_s;

// The blank ranges of tests/upload/BlankNumbers.SQL over the MIG company database,
// under a clock that stands still (the pause between the stages moves it).
class TAXPB104JobTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        for (const QString &script :
            { u"schema/company/TAXWF.SQL"_s, u"schema/company/TAXMC.SQL"_s, u"erp/POSTA.SQL"_s })
            runScript(dm->ADOConnection1, script);
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
            u"VALUES ('U1','TAXPB104','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/BlankNumbers.SQL"_s);
        glb.glb.SysValue = QStringList { QString(), QString(), QString(), u"NTD"_s, u"0.05"_s };
        issueDir = root.path() + u"/turnkey/C0401"_s;
        clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)));
    }
    void TearDown() override
    {
        clock.reset();
        MigFixture::TearDown();
    }
    std::unique_ptr<TAXPB104Job> prepared(const QString &options)
    {
        return job<TAXPB104Job>(u"edPathC0401="_s + issueDir + u"||"_s + options);
    }
    std::unique_ptr<TAXPB104Job> run(const QString &options)
    {
        auto j = prepared(options);
        j->Execute();
        return j;
    }
    // "number|period|serial" of the job's vouchers.
    QStringList vouchers()
    {
        return column(
            u"SELECT MC010,MC002,MC006 FROM TAXMC WHERE MC003='TAXWF' ORDER BY MC010,MC002,MC006"_s);
    }
    // "number|count" of the job's vouchers.
    QStringList perNumber()
    {
        return column(
            u"SELECT MC010,COUNT(*) FROM TAXMC WHERE MC003='TAXWF' GROUP BY MC010 ORDER BY MC010"_s);
    }

    QString issueDir;
    std::unique_ptr<plat::ScopedFixedClock> clock;
};

const QStringList kNumbers = { u"AE00000101"_s, u"AE00000102"_s, u"AE00000103"_s, u"AF00000201"_s };

QStringList fileNames(const QString &xType, const QStringList &xNumbersAndPeriods)
{
    QStringList names;
    for (const QString &entry : xNumbersAndPeriods)
        names << xType + u'-' + entry + u".XML"_s;
    return names;
}

// The numbers found on a slip or a bill of the year have a time and are sent; the
// others have none, which the schema refuses.
const QStringList kFiles = { u"AE00000102-202402"_s, u"AF00000201-202401"_s };

TEST_F(TAXPB104JobTest, BlankNumbersBecomeVoidedVouchersUploadedAsIssueAndVoid)
{
    auto job = run(kFebruary);
    const QString result = job->resultText();

    // One voucher per number of the blank ranges: the track and the number in eight digits. Dates from
    // the slip of the period's year, else the first day of the period; from the latest cashier bill of
    // that year or before. Serials by the month of the date.
    EXPECT_EQ(column(u"SELECT MC010,MC002,MC006,MC007,MC251,MC258,MC260,MC261,MC259,MC264 FROM TAXMC ORDER "
                     u"BY MC010"_s),
        (QStringList { u"AE00000101|202401|0000001|20240101|||20240101||N|N"_s,
            u"AE00000102|202402|0000001|20240215|14:30:00|4321|20240215|14:30:00|Y|Y"_s,
            u"AE00000103|202401|0000002|20240101|||20240101||N|N"_s,
            u"AF00000201|202401|0000003|20240110|09:15:00|5678|20240110|09:15:00|Y|Y"_s }))
        << result.toStdString();
    EXPECT_EQ(
        column(u"SELECT MC001,MC003,MC004,MC005,MC008,MC009,MC011,MC012,MC013,'['+MC015+']',MC016,MC017,"
               u"MC019,MC025,MC027,MC200,MC201,MC204,MC205,MC207,MC208,MC209,MC215,MC257,MC262,MC263,"
               u"MC271,MC272,MC300 FROM TAXMC WHERE MC010='AE00000102'"_s),
        QStringList {
            u"C01|TAXWF|35|123456789||12345675|0|G|0|[      ]|N|N|1|0|1|N|7|匿名|N|N|N|1|N|N|空白跳號作廢|Y|N|N|N"_s });
    // The ranges that gave vouchers are marked; the inverted one gave none.
    EXPECT_EQ(column(u"SELECT WF005,WF034 FROM TAXWF WHERE WF004='202402' AND WF003='7' AND WF014='Y' ORDER "
                     u"BY WF005"_s),
        (QStringList { u"AE|1"_s, u"AF|1"_s, u"AG|0"_s, u"AH|1"_s }));

    // The issues, then two seconds later the voids, each under its batch number and in its folder.
    EXPECT_TRUE(result.contains(u"C0401 批次號:"_s + kIssueBatch + u'\n')) << result.toStdString();
    EXPECT_TRUE(result.contains(u"C0501 批次號:"_s + kVoidBatch + u'\n'));
    EXPECT_EQ(column(u"SELECT WC002,WC067,COUNT(*) FROM TAXWC GROUP BY WC002,WC067 ORDER BY WC002"_s),
        (QStringList { u"C0401|"_s + kIssueBatch + u"|2"_s, u"C0501|"_s + kVoidBatch + u"|2"_s }));
    EXPECT_EQ(files(issueDir), fileNames(u"C0401"_s, kFiles));
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, kFiles));
    expectGolden(issueDir + u"/C0401-AE00000102-202402.XML"_s);
    expectGolden(outDir + u"/C0501-AE00000102-202402.XML"_s);
    EXPECT_EQ(job->FCommits, 4);
    // A number without a time: its issue is refused, so it is not voided either.
    for (const QString &number : { u"AE00000101"_s, u"AE00000103"_s }) {
        EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:"_s + number + u" 欄位:InvoiceTime"_s))
            << result.toStdString();
        EXPECT_TRUE(result.contains(u"XXX-發票號碼"_s + number + u":開立(C0401)未轉出,不產生作廢(C0501)"_s));
    }
    EXPECT_EQ(job->FErrors, 4);
}

TEST_F(TAXPB104JobTest, AVoucherWhoseIssueDidNotGoThroughIsNotVoided)
{
    // The issue of one voucher cannot be staged: the others go on; that one is neither issued nor voided.
    rawSql("CREATE TRIGGER NOLINE BEFORE INSERT ON TAXWD WHEN NEW.WD001='AE00000102' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = run(kFebruary);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"XXX-發票號碼AE00000102:轉出有誤!!("_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"XXX-發票號碼AE00000102:開立(C0401)未轉出,不產生作廢(C0501)"_s));
    EXPECT_EQ(files(issueDir), fileNames(u"C0401"_s, { kFiles[1] }));
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, { kFiles[1] }));
    EXPECT_EQ(column(u"SELECT MC259,MC264 FROM TAXMC WHERE MC010='AE00000102'"_s), QStringList { u"N|N"_s });
    // The next run issues and voids it.
    rawSql("DROP TRIGGER NOLINE");
    QDir(root.path() + u"/turnkey"_s).removeRecursively();
    clock->clock().advanceMSecs(60'000);
    run(kFebruary);
    EXPECT_EQ(files(issueDir), fileNames(u"C0401"_s, { kFiles[0] }));
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, { kFiles[0] }));

    // Issue files that cannot be written end the issues; no voucher is voided.
    for (const char *sql : { "DELETE FROM TAXMC", "DELETE FROM TAXWC", "DELETE FROM TAXWD" })
        dm->ADOConnection1.execute(QString::fromLatin1(sql));
    dm->ADOConnection1.execute(u"UPDATE TAXWF SET WF034=0 WHERE WF005<>'AH'"_s);
    QDir(root.path() + u"/turnkey"_s).removeRecursively();
    QDir().mkpath(root.path() + u"/turnkey"_s);
    QFile(issueDir).open(QIODevice::WriteOnly); // a file where the folder should be
    auto blocked = run(kFebruary);
    EXPECT_TRUE(blocked->resultText().contains(u"XXX-無法儲存XML檔"_s))
        << blocked->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty());
    EXPECT_EQ(
        column(u"SELECT DISTINCT MC259,MC264 FROM TAXMC WHERE MC003='TAXWF'"_s), QStringList { u"N|N"_s });
}

TEST_F(TAXPB104JobTest, AFileThatCannotBePlacedTellsHowToWriteItAgain)
{
    // Folders take the names of the first issue and of the first void after their commits.
    auto job = prepared(kFebruary);
    job->AfterCommit = blockPlacing({ u"C0401-AE00000102-202402.XML"_s, u"C0501-AE00000102-202402.XML"_s });
    job->Execute();
    const QString result = job->resultText();
    // The test page writes voids only: an issue is written again by a run that takes it again.
    EXPECT_TRUE(result.contains(u"C0401-AE00000102-202402.XML ("_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u") 已暫存,請勾選[已上傳重新產生]重新執行"_s));
    EXPECT_TRUE(result.contains(u") 已暫存,請以[由暫存產生XML]重新產生,批次號:"_s + kVoidBatch));
}

TEST_F(TAXPB104JobTest, SerialsFollowTheLastOfTheMonthAndATakenOneIsTriedAgain)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC003,MC006,MC010) VALUES "
                               u"('C01','202401','COPTG','0000005','AB00000001')"_s);
    // The next serial is taken in the meantime.
    rawSql("CREATE TRIGGER TAKEN BEFORE INSERT ON TAXMC WHEN NEW.MC006='0000006' "
           "BEGIN SELECT RAISE(ABORT,'taken'); END");
    auto job = run(kFebruary + kNoFiles);
    EXPECT_EQ(vouchers(),
        (QStringList { u"AE00000101|202401|0000007"_s, u"AE00000102|202402|0000001"_s,
            u"AE00000103|202401|0000008"_s, u"AF00000201|202401|0000009"_s }))
        << job->resultText().toStdString();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(job->FRollBacks, 0);
}

TEST_F(TAXPB104JobTest, ANumberThatCannotBeInsertedIsSkippedAndLeavesItsRangeUnmarked)
{
    rawSql("CREATE TRIGGER LOCKED BEFORE INSERT ON TAXMC WHEN NEW.MC010='AF00000201' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = run(kFebruary + kNoFiles);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"RollBack !!\nGET MAX MC006 Failure!! \nDoOneBatch:INSERT INTO TAXMC -> GET "
                                u"MAX MC006 Failure!! "_s))
        << result.toStdString();
    // The database's error, once, as an error of the run.
    EXPECT_EQ(result.split(u'\n').filter(u" 發票號碼AF00000201 locked"_s).size(), 1) << result.toStdString();
    EXPECT_EQ(job->FErrors, 1);
    EXPECT_EQ(job->FRollBacks, 1);
    EXPECT_EQ(perNumber(), (QStringList { u"AE00000101|1"_s, u"AE00000102|1"_s, u"AE00000103|1"_s }));
    EXPECT_EQ(column(u"SELECT WF005,WF034 FROM TAXWF WHERE WF005 IN ('AE','AF') ORDER BY WF005"_s),
        (QStringList { u"AE|1"_s, u"AF|0"_s }));
}

TEST_F(TAXPB104JobTest, RerunsKeepOneVoucherPerNumber)
{
    const QStringList once { u"AE00000101|1"_s, u"AE00000102|1"_s, u"AE00000103|1"_s, u"AF00000201|1"_s };
    const struct {
        QString wf034;
        QStringList numbers;
    } cases[] = {
        { u"Y"_s, once }, // the marked ranges are left alone, their vouchers kept
        { u"N"_s,
            QStringList { once } << u"AH00000401|1"_s }, // every range made again, the old vouchers replaced
    };
    for (const auto &c : cases) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"UPDATE TAXWF SET WF034=0 WHERE WF005<>'AH'"_s);
        // Not void uploaded: a run makes the vouchers again.
        const QString options = kFebruary + kNoFiles + u"||chkUPDATE=N||chkWF034="_s + c.wf034;
        run(options);
        const QStringList first = vouchers();
        clock->clock().advanceMSecs(60'000);
        auto again = run(options);
        EXPECT_EQ(perNumber(), c.numbers) << c.wf034.toStdString() << again->resultText().toStdString();
        if (c.wf034 == u"Y"_s) {
            EXPECT_EQ(vouchers(), first);
        }
    }
    // A voucher that cannot be made again keeps the one before.
    const QStringList before = vouchers();
    rawSql("CREATE TRIGGER LOCKED BEFORE INSERT ON TAXMC WHEN NEW.MC010='AE00000102' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto locked = run(kFebruary + kNoFiles + u"||chkUPDATE=N||chkWF034=N"_s);
    EXPECT_EQ(locked->FRollBacks, 1) << locked->resultText().toStdString();
    EXPECT_EQ(vouchers().filter(u"AE00000102"_s), before.filter(u"AE00000102"_s));
    EXPECT_EQ(perNumber().size(), 5);
}

TEST_F(TAXPB104JobTest, AVoidUploadedVoucherOfThePeriodSkipsTheVouchersButNotTheMessages)
{
    run(kFebruary);
    const QStringList before = vouchers();
    QDir(root.path() + u"/turnkey"_s).removeRecursively();
    clock->clock().advanceMSecs(60'000);
    auto job = run(kFebruary + u"||chkWF034=N||btnReload=Y"_s);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"  進銷項維護檔 有空白跳號已上傳.略過重產生. \n"_s)) << result.toStdString();
    // The skip, and the refused issue and the void not made of each number without a time.
    EXPECT_EQ(job->FErrors, 1 + 2 * 2);
    EXPECT_EQ(vouchers(), before);
    EXPECT_EQ(files(issueDir), fileNames(u"C0401"_s, kFiles));
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, kFiles));
}

TEST_F(TAXPB104JobTest, OptionsChooseWhatIsMadeAndWhatIsStaged)
{
    const struct {
        QString options;
        int vouchers;
        QStringList staged; // C0501 numbers
        QString line;
    } cases[] = {
        { kFebruary + u"||sp03=AE00000102,AF00000201"_s, 4, { u"AE00000102"_s, u"AF00000201"_s }, {} },
        { kFebruary + u"||chkTAXWF=N"_s, 0, {}, u"C0501 批次號:"_s },
        { u"me03=2024/01"_s, 0, {}, {} },
        { QString(), 0, {}, u"XXX 選擇發票期別(雙月) 不可空白"_s },
    };
    for (const auto &c : cases) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"UPDATE TAXWF SET WF034=0 WHERE WF005<>'AH'"_s);
        auto job = run(c.options + kNoFiles);
        const QString result = job->resultText();
        EXPECT_EQ(vouchers().size(), c.vouchers) << c.options.toStdString() << result.toStdString();
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC WHERE WC002='C0501' ORDER BY WC001"_s), c.staged)
            << c.options.toStdString();
        EXPECT_TRUE(result.contains(c.line)) << c.options.toStdString() << result.toStdString();
    }
}

TEST_F(TAXPB104JobTest, AStopEndsTheRunBetweenNumbers)
{
    auto job = prepared(kFebruary);
    int numbers = 0;
    job->OnIdle = [&] {
        if (++numbers == 2)
            job->RequestStop();
    };
    job->Execute();
    const QString result = job->resultText();
    EXPECT_EQ(vouchers(), QStringList { u"AE00000101|202401|0000001"_s }) << result.toStdString();
    EXPECT_TRUE(result.contains(u"使用者中斷執行!"_s));
    EXPECT_FALSE(result.contains(u"批次號:"_s));
}

TEST_F(TAXPB104JobTest, WithoutIssueFilesTheIssuesAreStagedAndMarkedAndTheTestPageWritesVoidsOnly)
{
    auto job = run(kFebruary + u"||chkC0401XML=N"_s);
    EXPECT_TRUE(files(issueDir).isEmpty()) << job->resultText().toStdString();
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, kFiles));
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC JOIN TAXWD ON WD001=WC001 AND WD002=WC002 WHERE WC002='C0401' "
                     u"ORDER BY WC001"_s),
        kNumbers);
    // Issues are not written, so not checked; the voids without a time are refused.
    EXPECT_EQ(column(u"SELECT MC010,MC259,MC264 FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AE00000101|Y|N"_s, u"AE00000102|Y|Y"_s, u"AE00000103|Y|N"_s, u"AF00000201|Y|Y"_s }));

    // The page "測試區" writes the voids of a batch; the issues' batch gives no file.
    QDir(outDir).removeRecursively();
    auto page = prepared(QString());
    EXPECT_EQ(page->MessageType(), u"C0501"_s);
    EXPECT_TRUE(page->DoGeneXML(kIssueBatch));
    EXPECT_TRUE(files(outDir).isEmpty());
    EXPECT_TRUE(page->DoGeneXML(kVoidBatch));
    EXPECT_EQ(files(outDir), fileNames(u"C0501"_s, kFiles));
    EXPECT_TRUE(files(issueDir).isEmpty());
    // After a run the job is back at the voids.
    EXPECT_EQ(job->MessageType(), u"C0501"_s);
}

// A range is marked once per number, through its row's key: with thousands of rows of
// earlier periods of the same branch and track, no statement run per number reads them,
// with or without statistics gathered while the table was small.
class TAXPB104StepsTest : public TAXPB104JobTest {
protected:
    StatementSteps steps; // made before SetUp opens the databases

    void checkPerNumberSteps(bool xStale)
    {
        if (xStale)
            rawSql("ANALYZE");
        rawSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) INSERT INTO TAXWF "
               "(WF001,WF002,WF003,WF004,WF005,WF006,WF010,WF011,WF013,WF014,WF016,WF034) SELECT 'C01',"
               "'12345675','7',printf('1%05d',i),'AE','0001','00000101','00000103','Y','Y',1,0 FROM n");
        steps.start();
        auto job = run(kFebruary + kNoFiles);
        const StatementSteps::Repeated repeated = steps.stopRepeated(3000, kNumbers.size());
        EXPECT_GE(repeated.statements, 3) << job->resultText().toStdString();
        EXPECT_EQ(repeated.costly, QStringList());
        EXPECT_EQ(perNumber().size(), kNumbers.size());
    }
};

TEST_F(TAXPB104StepsTest, PerNumberStatementsReadNoEarlierPeriods)
{
    checkPerNumberSteps(false);
}

TEST_F(TAXPB104StepsTest, PerNumberStatementsReadNoEarlierPeriodsWithStaleStatistics)
{
    checkPerNumberSteps(true);
}

} // namespace
