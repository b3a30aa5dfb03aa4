#include "mig/MigFixture.h"

#include "exchange/TAXPB82Job.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

using namespace qntest;

namespace {

const QStringList kA0101Files { u"A0101-AB00000001-202401.XML"_s, u"A0101-AB00000002-202401.XML"_s,
    u"A0101-AB00000003-202401.XML"_s };

class TAXPB82JobTest : public MigFixture {
protected:
    std::unique_ptr<TAXPB82Job> run(const QString &options) { return MigFixture::run<TAXPB82Job>(options); }
    QStringList marks() { return column(u"SELECT TG002,TG259 FROM COPTG WHERE TG257='N' ORDER BY TG002"_s); }
};

TEST_F(TAXPB82JobTest, StagesMarksAndWritesTheGoldenFiles)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();

    EXPECT_EQ(files(outDir), kA0101Files) << result.toStdString();
    for (const QString &name : kA0101Files)
        expectGolden(outDir + u'/' + name);
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
    EXPECT_EQ(form->FCommits, 3);
    EXPECT_EQ(form->FErrors, 1) << result.toStdString();

    // Batch line; the invoice over two live slips is refused as a duplicate number.
    const QStringList lines = result.split(u'\n');
    EXPECT_EQ(lines.value(0), u"批次號:20240201093015_U1"_s);
    EXPECT_EQ(lines.value(1),
        u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:AB00000004 銷貨單號: 2301-20240108001,2302-20240108002"_s);

    EXPECT_EQ(column(u"SELECT WC001,WC007,WC030,WC035,WC036,WC060,WC061,WC062,WC063,WC034,WC064,WC091,WC067,"
                     u"WC085,WC055 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000001|1|07|0||1000|0|0|50|0|1050||20240201093015_U1|N|N"_s,
            u"AB00000002|2|07|30.5|USD|0|0|3050|0|100|3050|1|20240201093015_U1|N|N"_s,
            u"AB00000003|3|07|0||0|2000.0005|0|0|0|2000.0005||20240201093015_U1|N|N"_s }));
    EXPECT_EQ(column(u"SELECT DISTINCT CREATE_DATE FROM TAXWC"_s), QStringList { u"20240201"_s });
    // Quantity, unit price and unit by the first rule that applies.
    EXPECT_EQ(
        column(u"SELECT WD001,WD004,WD008,WD009,WD012,WD010,WD017,WD018 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { u"AB00000001|001|10|100|PCS|1050|2301|20240105001"_s,
            u"AB00000001|002|2|0|PCS|0|2301|20240105001"_s,
            u"AB00000002|001|100|30.5|PCS|3050|2301|20240106001"_s,
            u"AB00000003|001|10|100|箱|1000|2301|20240107001"_s,
            u"AB00000003|002|3|333.334|包|1000.0005|2301|20240107001"_s }));
    EXPECT_EQ(marks(),
        (QStringList { u"20240105001|Y"_s, u"20240106001|Y"_s, u"20240107001|Y"_s, u"20240108001|N"_s,
            u"20240108002|N"_s }));
    EXPECT_EQ(column(u"SELECT TA015,TA259 FROM ACRTA ORDER BY TA015"_s),
        (QStringList { u"AB00000001|Y"_s, u"AB00000011|N"_s }));
}

TEST_F(TAXPB82JobTest, RerunReplacesTheStagingAndRewritesTheSameFiles)
{
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run(kJanuaryDates);
    }
    QMap<QString, QByteArray> first;
    for (const QString &name : kA0101Files)
        first[name] = bytes(outDir + u'/' + name);
    // A line of an older version must not survive.
    dm->ADOConnection1.execute(u"INSERT INTO TAXWD (WD001,WD002,WD003,WD004,WD090) VALUES "
                               u"('AB00000001','A0101','202401','009','1')"_s);

    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 2), QTime(8, 0, 0)));
    // Marked slips leave the default selection...
    auto again = run(kJanuaryDates);
    EXPECT_EQ(again->FCommits, 0);
    // ...and come back with btnReload and a number list alone.
    auto reload = run(u"btnReload=Y||sp03=AB00000001,AB00000004"_s);
    EXPECT_EQ(reload->FCommits, 1) << reload->resultText().toStdString();
    for (const QString &name : kA0101Files)
        EXPECT_EQ(bytes(outDir + u'/' + name), first[name]) << name.toStdString();
    EXPECT_EQ(column(u"SELECT WD004 FROM TAXWD WHERE WD001='AB00000001' ORDER BY WD004"_s),
        (QStringList { u"001"_s, u"002"_s }));
    EXPECT_EQ(column(u"SELECT WC001,WC067 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000001|20240202080000_U1"_s, u"AB00000002|20240201093015_U1"_s,
            u"AB00000003|20240201093015_U1"_s }));
}

// An invoice whose lines' taxes add up to less than its slip's (1.02 + 0.47 under 1.5)
// carries the charged total rounded once, as its upload and its voucher do: 31 + 1.5
// gives 32 + 1 = 33, not the lines' 32.49 as 31 + 1 = 32. The file validates.
TEST_F(TAXPB82JobTest, TheTotalIsTheChargedTotalRoundedOnce)
{
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG045=31,TG046=1.5 WHERE TG002='20240105001'"_s);
    for (const QString &line :
        { u"TH037=20.5,TH038=1.02 WHERE TH003='0001'"_s, u"TH037=10.5,TH038=0.47 WHERE TH003='0002'"_s })
        dm->ADOConnection1.execute(u"UPDATE COPTH SET "_s + line + u" AND TH002='20240105001'"_s);
    auto job = run(kJanuaryDates + u"||sp03=AB00000001"_s);
    const QString file = outDir + u"/A0101-AB00000001-202401.XML"_s;
    ASSERT_TRUE(QFile::exists(file)) << job->resultText().toStdString();
    const QByteArray xml = bytes(file);
    for (const char *element :
        { "<SalesAmount>32</SalesAmount>", "<TaxAmount>1</TaxAmount>", "<TotalAmount>33</TotalAmount>" })
        EXPECT_TRUE(xml.contains(element)) << element << "\n" << xml.toStdString();
    expectValid({ file });
}

TEST_F(TAXPB82JobTest, ConditionsAndAnEmptySelection)
{
    // Without dates the required range refuses the run before anything is written.
    auto noDates = run(QString());
    EXPECT_TRUE(texts().join(u'|').contains(u"不可空白"_s)) << texts().join(u'|').toStdString();
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());

    // With btnReload a number condition stands in for the dates; without any the run is refused.
    messages->clear();
    auto nothing = run(u"btnReload=Y"_s);
    EXPECT_EQ(texts(), QStringList { u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s });
    EXPECT_FALSE(nothing->resultText().contains(u"批次號:"_s));

    auto range = run(u"btnReload=Y||sp04=AB00000003,AB00000003"_s);
    EXPECT_EQ(files(outDir), QStringList { u"A0101-AB00000003-202401.XML"_s });

    auto empty = run(u"sp01=2023/01/01,2023/01/31"_s);
    EXPECT_TRUE(empty->resultText().startsWith(u"批次號:"_s));
    EXPECT_EQ(empty->FCommits, 0);
    EXPECT_EQ(files(outDir).size(), 1);
}

TEST_F(TAXPB82JobTest, AnotherLiveSlipWithTheNumberRefusesTheInvoice)
{
    // Same number, same period, another buyer: not a slip of this invoice.
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG014,TG015,TG038,TG263,TG023,TG257,TG016) VALUES "
        u"('2309','20240109001','AB00000001','53212539','202401','N','N','N','7')"_s);
    auto form = run(kJanuaryDates);
    expectRefusedAsDuplicate(form->resultText(), u"AB00000001"_s, u"2301-20240105001,2309-20240109001"_s,
        u"A0101-AB00000001-202401.XML"_s);
    EXPECT_TRUE(files(outDir).contains(u"A0101-AB00000003-202401.XML"_s));
    EXPECT_EQ(column(u"SELECT TG259 FROM COPTG WHERE TG002='20240105001'"_s), QStringList { u"N"_s });
}

// A sale and its return entered as a negative slip of the same buyer under one
// number: refused as a duplicate number, neither slip staged, marked or written.
TEST_F(TAXPB82JobTest, ASaleAndItsReturnUnderOneNumberAreRefused)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG014,TG015,TG016,TG021,TG023,TG038,TG045,TG046,TG257,TG263) VALUES "
        u"('2301','20240131001','AB00000001','22099131','7','20240131','Y','202401',-1000,-50,'N','N')"_s);
    auto form = run(kJanuaryDates);
    expectRefusedAsDuplicate(
        form->resultText(), u"AB00000001"_s, u"2301-20240105001,2301-20240131001"_s, kA0101Files[0]);
    EXPECT_EQ(column(u"SELECT DISTINCT TG259 FROM COPTG WHERE TG014='AB00000001'"_s), QStringList { u"N"_s });
}

TEST_F(TAXPB82JobTest, UnwritableFolderLeavesNoMarksNoStagingAndNoFile)
{
    // The folder Turnkey scans is a file here: nothing can be placed in it.
    QDir().mkpath(QFileInfo(outDir).path());
    QFile blocker(outDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto form = run(kJanuaryDates);
    EXPECT_TRUE(
        // One separator in the path shown: the local folder's own.
        form->resultText().contains(u"XXX-無法儲存XML檔"_s + outDir + u"/A0101-AB00000001-202401.XML"_s))
        << form->resultText().toStdString();
    EXPECT_EQ(form->FCommits, 0);
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
    EXPECT_TRUE(column(u"SELECT WD001 FROM TAXWD"_s).isEmpty());
    EXPECT_EQ(marks().filter(u"|Y"_s), QStringList {});
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
}

TEST_F(TAXPB82JobTest, StatementFailureStopsTheRunAfterRollingBackItsInvoice)
{
    rawSql("CREATE TRIGGER BLOCK3 BEFORE UPDATE ON COPTG WHEN NEW.TG014='AB00000003' "
           "BEGIN SELECT RAISE(ABORT,'slip locked'); END");
    auto form = run(kJanuaryDates);
    EXPECT_TRUE(form->resultText().contains(u"slip locked"_s)) << form->resultText().toStdString();
    EXPECT_EQ(files(outDir), kA0101Files.mid(0, 2));
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000001"_s, u"AB00000002"_s }));
    EXPECT_EQ(marks(),
        (QStringList { u"20240105001|Y"_s, u"20240106001|Y"_s, u"20240107001|N"_s, u"20240108001|N"_s,
            u"20240108002|N"_s }));
}

TEST_F(TAXPB82JobTest, TextXmlCannotCarryRefusesOnlyThatInvoice)
{
    dm->ADOConnection1.execute(u"UPDATE COPTH SET TH005='bad'+CHAR(1)+'text' WHERE TH002='20240106001'"_s);
    auto form = run(kJanuaryDates);
    EXPECT_TRUE(form->resultText().contains(u"XXX-無法產生XML檔(含XML不允許的字元,欄位:Description)"_s))
        << form->resultText().toStdString();
    EXPECT_EQ(files(outDir), (QStringList { kA0101Files[0], kA0101Files[2] }));
    EXPECT_EQ(column(u"SELECT TG259 FROM COPTG WHERE TG002='20240106001'"_s), QStringList { u"N"_s });
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC WHERE WC001='AB00000002'"_s).isEmpty());
}

// A folder where the first file should go: found before the commit, the document
// is refused with the reason and left unmarked, and the run stops.
TEST_F(TAXPB82JobTest, AFolderInTheFilesPlaceRefusesTheDocumentBeforeItsCommit)
{
    QDir().mkpath(outDir + u"/A0101-AB00000001-202401.XML"_s);
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();
    EXPECT_TRUE(result.contains(u"XXX-無法儲存XML檔"_s) && result.contains(u"is not a file"_s))
        << result.toStdString();
    EXPECT_GE(form->FErrors, 1);
    EXPECT_EQ(form->FCommits, 0);
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
    EXPECT_EQ(marks().filter(u"|Y"_s), QStringList {});
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
}

// A rename that fails after the commit (the folder changed under the run): the
// failure is reported, the file waits in the temporary folder and the next run
// places it; the regeneration page writes it too.
TEST_F(TAXPB82JobTest, FailedPlacingAfterCommitIsReportedAndTheNextRunPlacesTheFile)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    auto form = job<TAXPB82Job>(kJanuaryDates);
    form->AfterCommit = blockPlacing({ kA0101Files[0] });
    form->Execute();
    EXPECT_TRUE(form->resultText().contains(u"XXX-無法儲存XML檔"_s)) << form->resultText().toStdString();
    EXPECT_TRUE(form->resultText().contains(u"20240201093015_U1"_s));
    EXPECT_GE(form->FErrors, 1);
    // The staging and the marks of that invoice stay; the run wrote nothing more.
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC"_s), QStringList { u"AB00000001"_s });
    EXPECT_EQ(column(u"SELECT TG259 FROM COPTG WHERE TG002='20240105001'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(files(MigTempFolder(outDir)).filter(u".XML@"_s).size(), 1);

    QDir(outDir + u'/' + kA0101Files[0]).removeRecursively();
    auto next = job<TAXPB82Job>(u"sp01=2030/01/01,2030/01/31"_s); // no document of its own
    next->Execute();
    EXPECT_TRUE(next->resultText().contains(u"已補放XML檔:"_s)) << next->resultText().toStdString();
    EXPECT_EQ(files(outDir), QStringList { kA0101Files[0] });
    expectGolden(outDir + u'/' + kA0101Files[0]);

    QFile::remove(outDir + u'/' + kA0101Files[0]);
    EXPECT_TRUE(form->DoGeneXML(u"20240201093015_U1"_s));
    EXPECT_EQ(files(outDir), QStringList { kA0101Files[0] });
}

TEST_F(TAXPB82JobTest, RegenerationWritesTheBatchAgainWithoutStagingOrMarking)
{
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run(kJanuaryDates);
    }
    QDir(outDir).removeRecursively();
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
    auto form = job<TAXPB82Job>(QString());
    form->DoGeneXML(u"20240201093015_U1"_s);
    EXPECT_EQ(files(outDir), kA0101Files);
    for (const QString &name : kA0101Files)
        expectGolden(outDir + u'/' + name);
    EXPECT_EQ(marks().filter(u"|Y"_s), QStringList {});

    // An unknown batch writes nothing.
    QDir(outDir).removeRecursively();
    EXPECT_TRUE(form->DoGeneXML(u"NOSUCH"_s));
    EXPECT_TRUE(files(outDir).isEmpty());
}

} // namespace

// ----- nothing lost on a full disk or a kill

namespace {

const char *const kKillFolderVar = "QN_KILL_ROOT";

class TAXPB82Durability : public TAXPB82JobTest {
protected:
    void TearDown() override
    {
        if (!mounted.isEmpty())
            QProcess::execute(u"umount"_s, { mounted });
        TAXPB82JobTest::TearDown();
    }
    // A small file system of its own under the output folder's parent; false where
    // the machine allows no mount.
    bool mountSmallDisk(int kilobytes)
    {
        const QString parent = QFileInfo(outDir).path();
        QDir().mkpath(parent);
        if (QProcess::execute(u"mount"_s,
                { u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size="_s + QString::number(kilobytes) + u'k', u"tmpfs"_s,
                    parent })
            != 0)
            return false;
        mounted = parent;
        return true;
    }
    QString mounted;
};

} // namespace

TEST_F(TAXPB82Durability, AFullDiskIsAnErrorOfThatDocumentNeverAnEmptyFile)
{
    // Room for the first files only (each is about 3 KB, written once into the
    // temporary folder and renamed).
    if (!mountSmallDisk(8))
        GTEST_SKIP() << "no small file system can be mounted here (mount needs root)";
    auto form = run(kJanuaryDates);
    const QString result = form->resultText();
    EXPECT_GE(form->FErrors, 1) << result.toStdString();
    EXPECT_TRUE(result.contains(u"XXX-無法儲存XML檔"_s)) << result.toStdString();
    // Every file in the scanned folder is complete, and every marked slip has its file.
    const QStringList written = files(outDir);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_LT(written.size(), kA0101Files.size());
    for (const QString &name : written)
        expectGolden(outDir + u'/' + name);
    QStringList marked;
    for (const QString &name : kA0101Files)
        if (written.contains(name))
            marked << name.section(u'-', 1, 1);
    EXPECT_EQ(column(u"SELECT DISTINCT TG014 FROM COPTG WHERE TG259='Y' ORDER BY TG014"_s), marked);
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s), marked);
}

TEST_F(TAXPB82Durability, AKillBetweenCommitAndRenameIsRecoveredByTheNextRun)
{
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run(kJanuaryDates);
    }
    // The child process runs again (the files taken again) and dies right after
    // the second document's commit.
    QDir(outDir).removeRecursively();
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKillFolderVar), root.path() + u'|' + outDir);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=TAXPB82KillChild.DISABLED_DiesAfterTheSecondCommit"_s,
            u"--gtest_also_run_disabled_tests"_s });
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 9);
    EXPECT_EQ(files(outDir), kA0101Files.mid(0, 1));
    EXPECT_EQ(files(MigTempFolder(outDir)).filter(u".XML@"_s).size(), 1);
    EXPECT_EQ(column(u"SELECT DISTINCT TG014 FROM COPTG WHERE TG259='Y' ORDER BY TG014"_s),
        (QStringList { u"AB00000001"_s, u"AB00000002"_s }));

    // While a living run holds the batch, its file waits, and the run says so.
    {
        QLockFile living(MigTempFolder(outDir) + u"/20240202080000_U1.lock"_s);
        ASSERT_TRUE(living.tryLock(0));
        auto waiting = job<TAXPB82Job>(u"sp01=2030/01/01,2030/01/31"_s); // no document of its own
        waiting->Execute();
        EXPECT_TRUE(waiting->resultText().contains(u"前次執行的XML檔待放置:"_s))
            << waiting->resultText().toStdString();
        EXPECT_EQ(files(outDir), kA0101Files.mid(0, 1));
        EXPECT_EQ(files(MigTempFolder(outDir)).filter(u".XML@"_s).size(), 1);
    }

    // The killed run's lock is free at once: the next run places the committed file before its own work.
    auto next = job<TAXPB82Job>(kJanuaryDates);
    next->Execute();
    EXPECT_TRUE(next->resultText().contains(u"已補放XML檔:"_s)) << next->resultText().toStdString();
    EXPECT_EQ(files(outDir), kA0101Files);
    for (const QString &name : kA0101Files)
        expectGolden(outDir + u'/' + name);
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
}

// The child of the test above.
TEST(TAXPB82KillChild, DISABLED_DiesAfterTheSecondCommit)
{
    const QStringList given = qEnvironmentVariable(kKillFolderVar).split(u'|');
    ASSERT_EQ(given.size(), 2);
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 2), QTime(8, 0)));
    ChildDataModule child(given[0]);
    child.dm.FUserID = u"U1"_s;
    TAXPB82Job job(&child.dm);
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(u"edPathXML="_s + given[1] + u"||"_s + kJanuaryDates);
    int commits = 0;
    job.AfterCommit = [&](const QString &) {
        if (++commits == 2)
            ::_exit(9);
    };
    job.Execute();
    FAIL() << "the run ended without the kill";
}

TEST_F(TAXPB82JobTest, ADocumentWhoseNameLeavesTheFolderIsRefusedAndTheRunGoesOn)
{
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG014='AB/../01' WHERE TG014='AB00000001'"_s);
    dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA015='AB/../01' WHERE TA015='AB00000001'"_s);
    auto form = run(kJanuaryDates);
    EXPECT_TRUE(form->resultText().contains(u"XXX-無法產生XML檔(檔名不合法):"_s))
        << form->resultText().toStdString();
    EXPECT_EQ(files(outDir), kA0101Files.mid(1));
    for (const QString &file : files(QFileInfo(outDir).path()))
        EXPECT_TRUE(file.startsWith(u"SRC/"_s)) << file.toStdString();
    EXPECT_EQ(column(u"SELECT TG259 FROM COPTG WHERE TG014='AB/../01'"_s), QStringList { u"N"_s });
}

TEST_F(TAXPB82JobTest, ProgressPerDocumentAndAStopBetweenDocuments)
{
    auto j = job<TAXPB82Job>(kJanuaryDates);
    QList<std::pair<int, int>> progress;
    int idles = 0;
    j->OnIdle = [&] { ++idles; };
    j->OnProgress = [&](int value, int max) {
        progress << std::make_pair(value, max);
        if (value == 2)
            j->RequestStop();
    };
    j->Execute();
    EXPECT_EQ(progress, (QList<std::pair<int, int>> { { 0, 4 }, { 1, 4 }, { 2, 4 }, { -1, -1 } }));
    EXPECT_GE(idles, 3);
    EXPECT_EQ(j->FCommits, 2);
    EXPECT_EQ(files(outDir), kA0101Files.mid(0, 2));
    EXPECT_TRUE(j->resultText().contains(u"使用者中斷執行!"_s)) << j->resultText().toStdString();
}
