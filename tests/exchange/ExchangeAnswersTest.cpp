// The answers to partners' exchange messages (A0102, A0202, A0301, B0102,
// B0202) and the seller's confirmation of a rejection (A0302).
#include "mig/MigFixture.h"

#include "data/dmBase.h"
#include "exchange/TAXPB87Job.h"
#include "exchange/TAXZB02Job.h"
#include "jobs/JobRegistry.h"

using namespace qntest;

namespace {

// Option text in the form JobOptions::parse takes: a name, then the first and last date. The cases
// append further options after "||".
const QString kMarch = u"rgDate=2024/03/01,2024/03/31"_s;
const QString kA0102 = u"A0102-AB10000001-202403.XML"_s;
const QString kA0302 = u"A0302-AB00000031-202401.XML"_s;

// The tests share one pattern: SetUp grants the rights and loads the received messages, answer()
// runs one program over them, and the checks then read three places: the files in outDir, the
// marks in WC085 and the staged answers in TAXWC. A change to the selection, the staging or the
// file writing shows up in a different one of these.
class ExchangeAnswersTest : public MigFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the inserts and the fixture script below already work
        // through dm.
        MigFixture::SetUp();
        // User U1 gets a rights row for each program. TAXPB87 is added by hand because it is a job
        // class of its own and not one of the codes TAXZB02Job serves.
        for (const QString &program : TAXZB02Job::Codes() + QStringList { u"TAXPB87"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/exchange/ExchangeAnswers.SQL"_s);
    }
    // Runs one of the answer programs to its end and hands back the finished job, so callers can
    // read resultText() and FCommits. The code picks the message type, since one class serves all
    // of them.
    std::unique_ptr<TAXZB02Job> answer(const QString &xCode, const QString &xOptions)
    {
        auto j = std::make_unique<TAXZB02Job>(dm.get(), xCode);
        EXPECT_TRUE(j->Prepare());
        // Set after Prepare() and as a whole, so the run works with the test's folder and
        // conditions and not with a site's default folder.
        j->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + xOptions);
        j->Execute();
        return j;
    }
    // The first three bytes are the UTF-8 byte-order mark. Left in, they would make every
    // startsWith() check on the XML declaration fail.
    QString text(const QString &xName) { return QString::fromUtf8(bytes(outDir + u'/' + xName).mid(3)); }
    // The answered marks of the received messages, "WC001|WC002|WC090|WC085".
    QStringList answered()
    {
        // The order matters to callers that pick rows by position: digits sort before letters, so
        // the two allowance numbers take 0 and 1, AB10000001 is row 2 and AB10000005 is row 6.
        return column(u"SELECT RTRIM(WC001),WC002,WC090,WC085 FROM TAXWC WHERE WC002 IN "
                      u"('A0101','A0201','B0101','B0201') ORDER BY WC001,WC090"_s);
    }
    // A written file compared with the golden file of another name.
    void expectGoldenAs(const QString &xFile, const QString &xGolden)
    {
        // expectGolden() is handed nothing but a path, so the written file is copied under the
        // golden file's name. TAXPB131 and TAXPB133 need this: both write
        // B0102-1232024030000061-202403.XML but are held to different golden files.
        const QString copy = root.path() + u"/golden/"_s + xGolden;
        QDir().mkpath(QFileInfo(copy).path());
        // QFile::copy does not overwrite, so a copy left from before would make it fail.
        QFile::remove(copy);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // check.
        ASSERT_TRUE(QFile::copy(outDir + u'/' + xFile, copy)) << xFile.toStdString();
        expectGolden(copy);
    }
};

// ----- the confirm-send answers

TEST_F(ExchangeAnswersTest, EachProgramAnswersItsMarkedMessagesWithTheGoldenFile)
{
    // The batch number in WC067 is built from this time and the user: 09:00:00 on 2024/04/01 gives
    // 20240401090000_U1.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(9, 0, 0)));
    const struct {
        QString code, options;
        QStringList files;
        QString golden; // the golden file of the first file
    } cases[] = {
        // Both directions; the returned and the unconfirmed invoice are not confirmed.
        { u"TAXPB120"_s, kMarch, { kA0102, u"A0102-AB10000005-202403.XML"_s }, kA0102 },
        { u"TAXPB124"_s, kMarch, { u"A0301-AB10000002-202403.XML"_s }, u"A0301-AB10000002-202403.XML"_s },
        // No date range needed.
        { u"TAXPB109"_s, QString(), { u"A0202-AB10000011-202402.XML"_s }, u"A0202-AB10000011-202402.XML"_s },
        { u"TAXPB131"_s, kMarch, { u"B0102-1232024030000061-202403.XML"_s },
            u"B0102-1232024030000061-202403.XML"_s },
        { u"TAXPB133"_s, kMarch + u"||btnReload=Y"_s, { u"B0102-1232024030000061-202403.XML"_s },
            u"B0102-1232024030000061-202403-TAXPB133.XML"_s },
        // The void dates (WC039) of the allowance.
        { u"TAXPB94"_s, kMarch, { u"B0202-1232024030000071-202403.XML"_s },
            u"B0202-1232024030000071-202403.XML"_s },
    };
    // The cases run in order on one database, and the marks of one stay for the next. That is why
    // TAXPB133 passes btnReload=Y: TAXPB131 has already answered the same allowance.
    for (const auto &c : cases) {
        // The file list is compared as a whole, so files of the previous case must be gone. The
        // job creates the folder again.
        QDir(outDir).removeRecursively();
        auto job = answer(c.code, c.options);
        const QString result = job->resultText();
        EXPECT_EQ(files(outDir), c.files) << c.code.toStdString() << "\n" << result.toStdString();
        // Each answer is committed by itself, so two files mean two commits.
        EXPECT_EQ(job->FCommits, c.files.size()) << c.code.toStdString();
        if (c.golden == c.files.first())
            expectGolden(outDir + u'/' + c.golden);
        else
            expectGoldenAs(c.files.first(), c.golden);
        // Without its last four characters, ".XML", the file name must appear in the result text.
        EXPECT_TRUE(result.contains(c.files.first().chopped(4))) << result.toStdString();
    }
    // The root's attributes begin with the instance namespace; no standalone declaration.
    EXPECT_TRUE(text(u"B0202-1232024030000071-202403.XML"_s)
                    .startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CancelAllowanceConfirm "
                                u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                u"xmlns=\"urn:GEINV:eInvoiceMessage:B0202:3.1\" "
                                u"xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:B0202:3.1 B0202.xsd\">"_s));
    // AB10000003 was neither confirmed nor returned and stays N. AB10000004 is Y although no case
    // writes a file for it: the fixture loads it already answered, which is the count of 1 that
    // the tests below find when nothing was marked.
    EXPECT_EQ(answered(),
        (QStringList { u"1232024030000061|B0101|2|Y"_s, u"1232024030000071|B0201|2|Y"_s,
            u"AB10000001|A0101|2|Y"_s, u"AB10000002|A0101|2|Y"_s, u"AB10000003|A0101|2|N"_s,
            u"AB10000004|A0101|2|Y"_s, u"AB10000005|A0101|1|Y"_s, u"AB10000011|A0201|2|Y"_s }));
    // One staged answer per number: the later B0102 replaced the earlier.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC015,WC042,WC047,WC053,WC057,WC067,WC085,"
                     u"WC090 FROM TAXWC WHERE WC002 IN ('A0102','A0202','A0301','B0102','B0202') AND "
                     u"WC090='1' ORDER BY "
                     u"WC002,WC001"_s),
        (QStringList {
            u"AB10000001|A0102|202403|20240305|12345675|22099131|1|N|1||TAXWC|20240401090000_U1|N|1"_s,
            u"AB10000005|A0102|202403|20240320|22099131|12345675||N|1|備註|TAXWC|20240401090000_U1|N|1"_s,
            u"AB10000011|A0202|202402|20240220|12345675|22099131||N|1||TAXWC|20240401090000_U1|N|1"_s,
            u"AB10000002|A0301|202403|20240305|12345675|22099131|2|N|1||TAXWC|20240401090000_U1|N|1"_s,
            u"1232024030000061|B0102|202403|20240312|12345675|22099131||N|1|收到|TAXWC|20240401090000_U1|N|1"_s,
            u"1232024030000071|B0202|202403|20240301|22099131|12345675||N|1||TAXWC|20240401090000_U1|N|1"_s }));

    // Answered: a second run without "已上傳重新產生" selects nothing.
    QDir(outDir).removeRecursively();
    // The same program and dates as the first case, but both invoices now carry Y in WC085, so
    // there is nothing to write or commit.
    auto again = answer(u"TAXPB120"_s, kMarch);
    EXPECT_TRUE(files(outDir).isEmpty()) << again->resultText().toStdString();
    EXPECT_EQ(again->FCommits, 0);
}

// The number range narrows the run to one invoice, which leaves the other one selectable in March
// as a control: AB10000001 turns to Y despite chkUPDATE=N, and AB10000005 keeps its N.
TEST_F(ExchangeAnswersTest, TheMarkIsWrittenWhateverChkUpdateSays)
{
    auto job = answer(u"TAXPB120"_s, kMarch + u"||chkUPDATE=N||rgWC001=AB10000001,AB10000001"_s);
    EXPECT_EQ(files(outDir), QStringList { kA0102 }) << job->resultText().toStdString();
    EXPECT_EQ(answered().value(2), u"AB10000001|A0101|2|Y"_s);
    EXPECT_EQ(answered().value(6), u"AB10000005|A0101|1|N"_s);
}

// Only the refusal is run here. The exemption is covered by the TAXPB109 case above, which writes
// its file with no options at all.
TEST_F(ExchangeAnswersTest, TheDateRangeIsRequiredExceptForTheVoidAnswer)
{
    auto job = answer(u"TAXPB120"_s, QString());
    EXPECT_TRUE(job->resultText().contains(u"開立發票日期"_s)) << job->resultText().toStdString();
    EXPECT_TRUE(files(outDir).isEmpty());
    // The one mark is the fixture's own, on AB10000004; the refused run added none.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC085='Y'"_s), QStringList { u"1"_s });
    auto returned = answer(u"TAXPB124"_s, u"rgDate=2024/03/08,2024/03/31"_s); // returned on 03/07
    EXPECT_TRUE(files(outDir).isEmpty()) << returned->resultText().toStdString();
}

// Two failures at different moments: first the file cannot be written at all and nothing is
// committed, then the commit succeeds but the file cannot be put in its place. Both must leave the
// message unmarked, or a normal run would never take it again.
TEST_F(ExchangeAnswersTest, AnAnswerThatIsNotWrittenIsNotMarked)
{
    // A file where the folder should be: nothing can be written.
    QDir().mkpath(QFileInfo(outDir).path());
    // With a plain file at this path, neither the folder nor a file below it can be created.
    QFile blocker(outDir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto job = answer(u"TAXPB120"_s, kMarch);
    EXPECT_TRUE(job->resultText().contains(u"XXX-無法儲存XML檔"_s)) << job->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC085='Y'"_s), QStringList { u"1"_s });
    // The staged answer must be missing too, not just the mark: the write fails before anything is
    // committed.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC002='A0102'"_s), QStringList { u"0"_s });
    EXPECT_EQ(job->FCommits, 0);
    // The second half needs outDir to be a folder.
    QFile::remove(outDir);

    // Committed but not placed (a folder holds the file's name): the mark is set back.
    QDir().mkpath(outDir + u'/' + kA0102);
    auto placed = answer(u"TAXPB120"_s, kMarch);
    EXPECT_TRUE(placed->resultText().contains(u"XXX-無法儲存XML檔"_s)) << placed->resultText().toStdString();
    // Row 2 is AB10000001. Its mark is N again although the answer had been committed.
    EXPECT_EQ(answered().value(2), u"AB10000001|A0101|2|N"_s);
    // This also removes the folder that held the file's name.
    QDir(outDir).removeRecursively();
    auto later = answer(u"TAXPB120"_s, kMarch);
    // Both files come without btnReload=Y, so the failed run left AB10000005 unmarked as well.
    EXPECT_EQ(files(outDir), (QStringList { kA0102, u"A0102-AB10000005-202403.XML"_s }))
        << later->resultText().toStdString();
}

TEST_F(ExchangeAnswersTest, SiteParametersAndTheRegisteredPrograms)
{
    for (const QString &code : TAXZB02Job::Codes()) {
        auto job = JobRegistry::create(code, dm.get());
        // The null check stands before Prepare(), so an unregistered code fails the test instead
        // of crashing it.
        ASSERT_TRUE(job && job->Prepare()) << code.toStdString();
        EXPECT_EQ(job->Caption, TAXZB02Job::Title(code));
    }
    // The share's host not named: the parameters are read, not created.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM CMSKB WHERE KB001 LIKE 'TAXPB%'"_s), QStringList { u"0"_s });
    // Once the host has a value, Prepare() can build the default folder from it and store it as
    // the program's own parameter.
    dm->DoSetCMSKB(u"_TURNKEY_HOST"_s, u"tk01"_s, u"C"_s, QString());
    // A new job is needed, since the jobs above were prepared while the host had no name.
    auto job = JobRegistry::create(u"TAXPB120"_s, dm.get());
    ASSERT_TRUE(job && job->Prepare());
    EXPECT_EQ(column(u"SELECT KB002,KB004 FROM CMSKB WHERE KB001='TAXPB120_XML_PATH'"_s),
        QStringList {
            u"\\\\tk01\\EINVTurnkey\\UpCast\\B2BEXCHANGE\\A0102\\SRC|A0102 B2B交換開立買方確認傳送(TAXPB120)"_s });
    // TAXPB109 needs no date range, so the folder alone is enough for a complete run without a
    // screen.
    const HeadlessRun headless = RunJobHeadless(u"TAXPB109"_s, dm.get(), u"edPathXML="_s + outDir);
    EXPECT_TRUE(headless.ok) << headless.result().toStdString();
    EXPECT_EQ(files(outDir), QStringList { u"A0202-AB10000011-202402.XML"_s });
}

// ----- A0302

TEST_F(ExchangeAnswersTest, A0302StagesTheRejectionAndWritesTheGoldenFileOnEveryRun)
{
    {
        // The block ends this clock before the second one below starts, so the two runs get
        // different batch numbers.
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(8, 0, 0)));
        auto job = run<TAXPB87Job>(u"sp05=2024/01/01,2024/01/31"_s);
        const QString result = job->resultText();
        // The rejection without a received A0301 is not taken.
        EXPECT_EQ(files(outDir), QStringList { kA0302 }) << result.toStdString();
        expectGolden(outDir + u'/' + kA0302);
        // The list of handled numbers stands between two lines of 54 dashes.
        const QString rule(54, u'-');
        EXPECT_TRUE(result.contains(rule + u"\n發票號碼AB00000031\n"_s + rule)) << result.toStdString();
    }
    EXPECT_TRUE(text(kA0302).startsWith(
        u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<RejectInvoiceConfirm xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:A0302:3.1 A0302.xsd\" xmlns=\"urn:GEINV:eInvoiceMessage:A0302:3.1\" xmlns:xsi="_s));
    const QString staged
        = u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC008,WC030,WC036,WC038,WC042,WC045,WC046,"
          u"WC047,WC055,WC057,WC067,WC068,WC085,WC090 FROM TAXWC WHERE WC002='A0302'"_s;
    EXPECT_EQ(column(staged),
        QStringList {
            u"AB00000031|A0302|202401|20240120|22099131|12345675|1||||N|20240125|14:05:00|1|N|COPTG|"
            u"20240201080000_U1|數量不符|N|1"_s });

    // Nothing was marked: the next run stages it again under its own batch number.
    QDir(outDir).removeRecursively();
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 2), QTime(8, 0, 0)));
    // A list of invoice numbers replaces the rejection dates; no date is given here.
    auto again = run<TAXPB87Job>(u"sp03=AB00000031"_s);
    EXPECT_EQ(files(outDir), QStringList { kA0302 }) << again->resultText().toStdString();
    // One row, not two: the second run replaced the staged rejection, and the batch number now
    // follows the clock of 2024/02/02.
    EXPECT_EQ(
        column(u"SELECT WC067 FROM TAXWC WHERE WC002='A0302'"_s), QStringList { u"20240202080000_U1"_s });
}

// Invoice dates in sp01 do not count as a condition of their own, while a number range in sp04
// does. AB00000031 is dated 2024/01/20, so the third case writes it; in the fourth, sp01 starts on
// 01/21 and leaves it out, which is an empty result and not a refusal.
TEST_F(ExchangeAnswersTest, A0302NeedsRejectDatesOrInvoiceNumbers)
{
    const struct {
        QString options;
        bool refused;
    } cases[] = {
        { u"sp01=2024/01/01,2024/01/31"_s, true },
        { QString(), true },
        { u"sp04=AB00000031,AB00000032"_s, false },
        { u"sp01=2024/01/21,2024/01/31||sp04=AB00000031,AB00000032"_s, false },
    };
    for (const auto &c : cases) {
        auto job = run<TAXPB87Job>(c.options);
        EXPECT_EQ(
            job->resultText().contains(u"退回(拒收)日期或發票號碼不可全都空白, 須擇一輸入!!"_s), c.refused)
            << c.options.toStdString() << "\n"
            << job->resultText().toStdString();
    }
    // Only the run within the invoice dates of the rejection wrote a file; the last found none.
    EXPECT_EQ(files(outDir), QStringList { kA0302 });
}

} // namespace
