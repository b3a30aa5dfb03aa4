#include "vouchermedia/VoucherMediaFixture.h"

#include "support/SmallFileSystem.h"
#include "support/StatementPlans.h"
#include "vouchermedia/TAXPB03Job.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace qntest;

namespace {

const QString kMonth = u"ed13=C1||sp02=202509,202509"_s;

class TAXPB03JobTest : public VoucherMediaFixture {
protected:
    std::unique_ptr<TAXPB03Job> media(const QString &xOptions)
    {
        auto job = run<TAXPB03Job>(kMonth + u"||"_s + xOptions);
        return job;
    }
    // The track RT33662450-99 of C1, its last used number and the vouchers of the month.
    void goldenTrack(const QString &xUsed, const QStringList &xIssued)
    {
        track(u"C1"_s, u"2"_s, u"RT33662450"_s, u"RT33662499"_s, xUsed);
        for (const QString &number : xIssued)
            voucher(u"C1"_s, u"202509"_s, u"31"_s, number, 1000, 50);
    }
};

} // namespace

TEST_F(TAXPB03JobTest, UnusedNumbersMatchTheGoldenLines)
{
    // A void unused number at or below the last used one, amounts as zeros.
    voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 2000, 100, u"1"_s, u"1"_s);
    goldenTrack(u"RT33662452"_s, { u"RT33662450"_s, u"RT33662452"_s });
    auto job = media(u"chk07=Y||rg09=1||rg08=2"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    QList<QByteArray> file = lines(u"202509"_s);
    ASSERT_EQ(file.size(), 3 + 1 + 47);
    EXPECT_EQ(file[3], "31351406082000000411409        60707504RT33662451000000000000F0000000000         ");
    EXPECT_TRUE(file[4].startsWith("3135140608200000051140"));
    EXPECT_TRUE(job->resultText().contains(u"   產生筆數:51"_s)) << job->resultText().toStdString();

    // The summary line of such a track whose last used number is RT33662456.
    dm->ADOConnection1.execute(u"DELETE FROM TAXMB"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMD"_s);
    voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 2000, 100, u"1"_s, u"1"_s);
    voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000002"_s, 2000, 100, u"1"_s, u"1"_s);
    goldenTrack(u"RT33662456"_s, { u"RT33662450"_s, u"RT33662452"_s, u"RT33662454"_s });
    job = media(u"chk07=Y||rg10=2||rg08=2"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    file = lines(u"202509"_s);
    ASSERT_EQ(file.size(), 10);
    EXPECT_EQ(file[9], "313514060820000010114093366249960707504RT33662457000000000000D0000000000       A ");
    for (const QByteArray &line : file)
        EXPECT_EQ(line.size(), 81);
}

// The track AB00000000-49, used up to AB00000047, every number issued but AB00000010.
TEST_F(TAXPB03JobTest, TrackWithOneGapInBothModes)
{
    track(u"C1"_s, u"5"_s, u"AB00000000"_s, u"AB00000049"_s, u"AB00000047"_s);
    for (int n = 0; n <= 47; ++n)
        if (n != 10)
            voucher(
                u"C1"_s, u"202509"_s, u"31"_s, u"AB"_s + QString::number(n).rightJustified(8, u'0'), 100, 5);
    struct Case {
        const char *name;
        QString options;
        QList<QByteArray> unused; // positions 40-49 and 62, and 80 of the added lines
    };
    const Case cases[] = {
        { "one by one", u"chk07=Y"_s, { "AB00000010D ", "AB00000048D ", "AB00000049D " } },
        { "one by one, skipped numbers void", u"chk07=Y||rg09=1"_s,
            { "AB00000010F ", "AB00000048D ", "AB00000049D " } },
        { "summarised", u"chk07=Y||rg10=2"_s, { "AB00000010D ", "AB00000048DA" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto job = media(c.options);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        const QList<QByteArray> file = lines(u"202509"_s);
        ASSERT_EQ(file.size(), 47 + c.unused.size());
        QList<QByteArray> added;
        for (qsizetype i = 47; i < file.size(); ++i) {
            added << file[i].mid(39, 10) + file[i].mid(61, 1) + file[i].mid(79, 1);
            EXPECT_EQ(file[i].mid(11, 7), QByteArray::number(i + 1).rightJustified(7, '0'));
        }
        EXPECT_EQ(added, c.unused);
    }
    // The summary line's buyer field holds the last number's eight digits.
    EXPECT_EQ(lines(u"202509"_s).last().mid(23, 8), "00000049");
    // Input vouchers only: no unused numbers.
    auto job = media(u"chk07=Y||cbo03=1"_s);
    EXPECT_TRUE(lines(u"202509"_s).isEmpty()) << job->resultText().toStdString();
}

TEST_F(TAXPB03JobTest, TracksWithoutAFormatGetAWarningAndNoLines)
{
    track(u"C1"_s, u"7"_s, u"EA00000000"_s, u"EA00000049"_s, u"EA00000001"_s);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"EA00000000"_s, 100, 5);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"EA00000001"_s, 100, 5);
    auto job = media(u"chk07=Y"_s);
    EXPECT_EQ(job->FWarnings, 1) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"C1 202509 EA00000000~EA00000049 發票種類:7 無格式代號"_s));
    EXPECT_EQ(lines(u"202509"_s).size(), 2);
}

// Serials follow the order of the formats: input before output, or output first.
TEST_F(TAXPB03JobTest, RenumbersAcrossFormatsAndMovesTheLines)
{
    voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 1000, 50, u"1"_s, u"1"_s);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 1000, 50);
    voucher(u"C1"_s, u"202509"_s, u"22"_s, u"AC00000001"_s, 1000, 50, u"1"_s, u"1"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC016='Y'"_s);
    const QString serials = u"SELECT MC010,MC006,MC016 FROM TAXMC ORDER BY MC010"_s;
    auto job = media(QString());
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // The 31 keeps its summary mark, the others are reset.
    EXPECT_EQ(rows(serials),
        (QStringList { u"AA00000001|0000001|N"_s, u"AB00000001|0000003|Y"_s, u"AC00000001|0000002|N"_s }));
    EXPECT_EQ(rows(u"SELECT MD004 FROM TAXMD ORDER BY MD004"_s),
        (QStringList { u"0000001"_s, u"0000002"_s, u"0000003"_s }));
    job = media(u"cbo03=2"_s);
    EXPECT_EQ(rows(serials),
        (QStringList { u"AA00000001|0000002|N"_s, u"AB00000001|0000001|Y"_s, u"AC00000001|0000003|N"_s }));
    EXPECT_EQ(lines(u"202509"_s).size(), 1);
    EXPECT_EQ(lines(u"202509"_s).value(0).mid(11, 7), "0000001");
    EXPECT_EQ(rows(u"SELECT MD004 FROM TAXMD ORDER BY MD004"_s),
        (QStringList { u"0000001"_s, u"0000002"_s, u"0000003"_s }));
    // Kept serials: nothing changes.
    job = media(u"chkSortMC006=Y"_s);
    EXPECT_EQ(rows(serials),
        (QStringList { u"AA00000001|0000002|N"_s, u"AB00000001|0000001|Y"_s, u"AC00000001|0000003|N"_s }));
}

// A serial the database refuses to one voucher: that voucher takes the next one and
// the vouchers after it follow, with their lines, the run ending without an error.
TEST_F(TAXPB03JobTest, ASerialRefusedIsSkippedAndTheNextVouchersFollow)
{
    for (const auto &[format, number] : { std::pair { u"31"_s, u"AB00000001"_s },
             { u"21"_s, u"AA00000002"_s }, { u"31"_s, u"AB00000003"_s }, { u"22"_s, u"AC00000004"_s } })
        voucher(
            u"C1"_s, u"202509"_s, format, number, 1000, 50, u"1"_s, format == u"31"_s ? QString() : u"1"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC016='Y', FLAG=7"_s);
    rawSql("CREATE TRIGGER refuse BEFORE UPDATE OF MC006 ON TAXMC WHEN NEW.MC006='0000002' BEGIN "
           "SELECT RAISE(ABORT,'refused'); END");
    auto job = media(QString());
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // The 21 and 22 lose their summary mark; each voucher was written twice (temporary, final).
    EXPECT_EQ(rows(u"SELECT MC010,MC006,MC016,FLAG FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AA00000002|0000001|N|9"_s, u"AB00000001|0000004|Y|9"_s, u"AB00000003|0000005|Y|9"_s,
            u"AC00000004|0000003|N|9"_s }));
    EXPECT_EQ(rows(u"SELECT MD004 FROM TAXMD ORDER BY MD004"_s),
        (QStringList { u"0000001"_s, u"0000003"_s, u"0000004"_s, u"0000005"_s }));
    EXPECT_EQ(lines(u"202509"_s).size(), 4);
}

TEST_F(TAXPB03JobTest, RepairsTemporarySerialsWithTheirLines)
{
    for (int n = 1; n <= 7; ++n)
        voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB0000000"_s + QString::number(n), 100, 5);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC006='AAAAAAB' WHERE MC010='AB00000006'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='AAAAAAB' WHERE MD004='0000006'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC006='AAAAAAC' WHERE MC010='AB00000007'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='AAAAAAC' WHERE MD004='0000007'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC006='0000007' WHERE MC010='AB00000005'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='0000007' WHERE MD004='0000005'"_s);
    TAXPB03Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    EXPECT_EQ(job.ReMC006(true), 2);
    EXPECT_EQ(rows(u"SELECT MC010,MC006 FROM TAXMC WHERE MC010>='AB00000005' ORDER BY MC010"_s),
        (QStringList { u"AB00000005|0000007"_s, u"AB00000006|0000008"_s, u"AB00000007|0000009"_s }));
    EXPECT_EQ(rows(u"SELECT MD004 FROM TAXMD WHERE MD004>='0000007' ORDER BY MD004"_s),
        (QStringList { u"0000007"_s, u"0000008"_s, u"0000009"_s }));
    EXPECT_TRUE(texts().contains(u"修正筆數:2"_s)) << texts().join(u'|').toStdString();
}

// Small vouchers gathered in the staging table.
TEST_F(TAXPB03JobTest, SummariesOfSmallVouchers)
{
    struct Case {
        const char *name;
        std::function<void()> data;
        QString options;
        QStringList staged; // MF003|MF007|MF008|MF009|MF010|MF012|MF015
    };
    const Case cases[] = {
        { "two 21s of 500 or less make one 26",
            [this] {
                voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 10000, 500, u"1"_s, u"1"_s);
                voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000002"_s, 2000, 100, u"1"_s, u"1"_s);
            },
            u"chk04=Y"_s, { u"26|60707504|2|AA00000001|12000|600|Y"_s } },
        { "a single 21 stays a voucher",
            [this] { voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 10000, 500, u"1"_s, u"1"_s); },
            u"chk04=Y"_s, { u"21|60707504|12345675|AA00000001|10000|500|N"_s } },
        { "tax of 501 is not small",
            [this] {
                voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 10000, 501, u"1"_s, u"1"_s);
                voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000002"_s, 2000, 100, u"1"_s, u"1"_s);
            },
            u"chk04=Y"_s,
            { u"21|60707504|12345675|AA00000001|10000|501|N"_s,
                u"21|60707504|12345675|AA00000002|2000|100|N"_s } },
        { "a 25 of 500 or less with chk11 is a summary of its own",
            [this] { voucher(u"C1"_s, u"202509"_s, u"25"_s, u"AA00000001"_s, 2000, 100, u"1"_s, u"1"_s); },
            u"chk04=Y||chk11=Y"_s, { u"25|60707504|12345675|AA00000001|2000|100|Y"_s } },
        { "36s with chk09 carry the last number",
            [this] {
                voucher(u"C1"_s, u"202509"_s, u"36"_s, u"EX0000000001"_s, 3000, 0, u"2"_s, QString(),
                    QString(), u"MC027='2'"_s);
                voucher(u"C1"_s, u"202509"_s, u"36"_s, u"EX0000000002"_s, 4000, 0, u"2"_s, QString(),
                    QString(), u"MC027='2'"_s);
            },
            u"chk09=Y"_s, { u"36|00000002|60707504|EX0000000001|7000|0|Y"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s, u"TAXMF"_s })
            dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
        c.data();
        auto job = media(c.options);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        EXPECT_EQ(
            rows(u"SELECT MF003,MF007,MF008,MF009,MF010,MF012,MF015 FROM TAXMF ORDER BY MF005"_s), c.staged);
        EXPECT_EQ(lines(u"202509"_s).size(), c.staged.size());
    }
    // The 26 line: the count and the mark A; its vouchers are marked summarised.
    for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s, u"TAXMF"_s })
        dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
    cases[0].data();
    media(u"chk04=Y"_s);
    EXPECT_EQ(lines(u"202509"_s).value(0),
        "26351406082000000111409607075040002    AA00000001000000012000100000006001      A ");
    EXPECT_EQ(rows(u"SELECT DISTINCT MC016 FROM TAXMC"_s), QStringList { u"Y"_s });
}

// The groups of small vouchers are each company-month's own: a pair of the unit's does
// not make the head office's lone 21 of the same group a summary, in either order.
TEST_F(TAXPB03JobTest, SmallVoucherGroupsAreEachCompanyMonthsOwn)
{
    for (const bool pairFirst : { false, true }) {
        SCOPED_TRACE(pairFirst ? "the pair's company first" : "the lone voucher's company first");
        for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s, u"TAXMF"_s })
            dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
        const QString lone = pairFirst ? u"C2"_s : u"C1"_s, pair = pairFirst ? u"C1"_s : u"C2"_s;
        voucher(lone, u"202509"_s, u"21"_s, u"AA00000001"_s, 2000, 100, u"1"_s, u"1"_s);
        voucher(pair, u"202509"_s, u"21"_s, u"AA00000002"_s, 2000, 100, u"1"_s, u"1"_s);
        voucher(pair, u"202509"_s, u"21"_s, u"AA00000003"_s, 3000, 150, u"1"_s, u"1"_s);
        auto job = media(u"chk04=Y||cbo12=2"_s);
        EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
        QStringList staged { lone + u"|21|AA00000001|2000|N"_s, pair + u"|26|AA00000002|5000|Y"_s };
        if (pairFirst)
            staged.swapItemsAt(0, 1);
        EXPECT_EQ(rows(u"SELECT MF001,MF003,MF009,MF010,MF015 FROM TAXMF ORDER BY MF001,MF005"_s), staged)
            << job->resultText().toStdString();
    }
}

// Head office with no unit chosen: every company of the months.
TEST_F(TAXPB03JobTest, HeadOfficeWithoutUnitsTakesEveryCompany)
{
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 100, 5);
    voucher(u"C2"_s, u"202509"_s, u"31"_s, u"AC00000001"_s, 200, 10);
    auto job = media(u"cbo12=2"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(lines(u"202509"_s).size(), 2);
    job = media(QString());
    EXPECT_EQ(lines(u"202509"_s).size(), 1);
    job = media(u"cbo12=2||sp14=C2"_s);
    EXPECT_EQ(lines(u"202509"_s).size(), 2);
}

TEST_F(TAXPB03JobTest, TheDeclaringCompanyIsCheckedBeforeTheRun)
{
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 100, 5);
    for (const QString &company : { QString(), u"ZZ"_s }) {
        auto job = run<TAXPB03Job>(u"sp02=202509,202509||ed13="_s + company);
        EXPECT_GE(job->FErrors, 1) << job->resultText().toStdString();
        EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
    }
}

// A serial left temporary: said, and no line is written; the file of the run
// before stays as it was.
TEST_F(TAXPB03JobTest, ATemporarySerialLeftInTheSelectionWritesNoLines)
{
    QDir().mkpath(QFileInfo(mediaFile(u"202509"_s)).absolutePath());
    {
        QFile earlier(mediaFile(u"202509"_s));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the file written before\r\n");
    }
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 100, 5);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000002"_s, 100, 5);
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC006='AAAAAAB' WHERE MC010='AB00000002'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='AAAAAAB' WHERE MD004='0000002'"_s);
    // Without the check row the repair takes 0000001, which is in use: the serial stays temporary.
    dm->SysConnection.execute(u"DELETE FROM OpenWin WHERE MainTable='TAXMC' AND ITEM='V03'"_s);
    auto run = media(u"chkSortMC006=Y"_s);
    EXPECT_GE(run->FErrors, 1) << run->resultText().toStdString();
    EXPECT_TRUE(run->resultText().contains(u"流水號尚未重編完成,不產生媒體資料:C1/202509/AAAAAAB"_s))
        << run->resultText().toStdString();
    EXPECT_EQ(lines(u"202509"_s), QList<QByteArray> { "the file written before" });
}

// Lines before 200907: 80 bytes.
TEST_F(TAXPB03JobTest, OldPeriodsWriteEightyBytes)
{
    voucher(u"C1"_s, u"200806"_s, u"31"_s, u"AB00000001"_s, 100, 5);
    auto job = run<TAXPB03Job>(u"ed13=C1||sp02=200806,200806"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    const QList<QByteArray> file = lines(u"200806"_s);
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(file[0].size(), 80);
    EXPECT_EQ(file[0].mid(18, 4), "9706");
}

// The month's folder on a small file system of its own, full: what a killed run of
// the same file left beside it (its temporary, named for a process that is gone)
// goes before the file is written, so the run places it. Full with nothing left
// to take away, the run places no file and says so, not a count of lines written.
TEST_F(TAXPB03JobTest, LeftoversOfKilledRunsGoBeforeTheFileIsWritten)
{
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 1000, 50);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000002"_s, 2000, 100);
    const QString file = mediaFile(u"202509"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    SmallFileSystem disk(512, QFileInfo(file).absolutePath());
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    QProcess gone;
    gone.start(u"true"_s, {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString leftover = temporaryOfWriter(file, deadPid);
    // Another file's leftover of the same form stays.
    const QString other = temporaryOfWriter(file + u".BAK"_s, deadPid);
    for (const QString &name : { leftover, other }) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'x'));
    }
    disk.fill();
    auto job = media(QString());
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"   產生筆數:2"_s)) << job->resultText().toStdString();
    EXPECT_EQ(lines(u"202509"_s).size(), 2);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList { QFileInfo(other).fileName(), QFileInfo(file).fileName(), u"filler"_s }));

    QFile::remove(file);
    QFile::remove(other);
    disk.makeRoom();
    disk.fill();
    job = media(QString());
    EXPECT_TRUE(job->resultText().contains(u"INSERT TEXT FILE ERROR"_s)) << job->resultText().toStdString();
    EXPECT_FALSE(job->resultText().contains(u"產生筆數"_s)) << job->resultText().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    disk.makeRoom();
    job = media(QString());
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"   產生筆數:2"_s)) << job->resultText().toStdString();
}

// A voucher keyed with decimals cannot stand in the file: its line is refused
// with the reason and the run counts a failure; the other vouchers are written
// with digits only, through the staging as well.
TEST_F(TAXPB03JobTest, AVoucherWithDecimalsIsRefusedAndCountedAFailure)
{
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 1000, 50);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000002"_s, 95.23, 4.76);
    for (const QString &options : { QString(), u"chk04=Y"_s }) {
        SCOPED_TRACE(options.toStdString());
        auto job = media(options);
        const QString result = job->resultText();
        EXPECT_TRUE(result.contains(u"申報公司:C1 流水號:0000002 欄位8 值:95.23 不是整數金額"_s))
            << result.toStdString();
        EXPECT_GE(job->FErrors, 1) << result.toStdString();
        EXPECT_EQ(job->FRollBacks, 1) << result.toStdString();
        const QList<QByteArray> file = lines(u"202509"_s);
        ASSERT_EQ(file.size(), 1);
        EXPECT_EQ(file[0].mid(39, 10), "AB00000001");
        EXPECT_EQ(file[0].mid(49, 12), "000000001000");
        EXPECT_FALSE(file[0].contains('.'));
    }
}

// A period of some hundreds of vouchers of two companies and two months, every
// format, read in more than one chunk: the files, the result lines and the
// serials the runs leave are those of the golden file, byte for byte (the
// serials as kept, where several company-months share one, too); the tables'
// rows the runs leave by their digest.
TEST_F(TAXPB03JobTest, APeriodOfManyVouchersMatchesTheGoldenFile)
{
    const QStringList formats { u"21"_s, u"22"_s, u"25"_s, u"31"_s, u"32"_s, u"35"_s, u"36"_s, u"23"_s,
        u"33"_s, u"21"_s, u"31"_s };
    for (int i = 0; i < 400; ++i) {
        const QString format = formats[i % formats.size()];
        const QString company = i % 4 == 3 ? u"C2"_s : u"C1"_s;
        const QString month = i % 3 == 0 ? u"202510"_s : u"202509"_s;
        const QString number = format == u"36"_s
            ? u"EX"_s + QString::number(i).rightJustified(10, u'0')
            : (format.startsWith(u'3') ? u"AB"_s : u"AA"_s) + QString::number(i).rightJustified(8, u'0');
        const double amount = 100 + (i * 37) % 9000;
        const double tax = format == u"36"_s ? 0 : double(qRound(amount * 0.05));
        const QString kind = i % 13 == 0 ? u"2"_s : i % 17 == 0 ? u"3"_s : u"1"_s;
        const QString deduction = format.startsWith(u'2') ? (i % 7 == 0 ? u"3"_s
                                          : i % 5 == 0                  ? u"2"_s
                                                                        : u"1"_s)
                                                          : QString();
        const QString more = format != u"36"_s ? QString()
            : i % 2                            ? u"MC027='2'"_s
                                               : u"MC026='4',MC027='1'"_s;
        voucher(company, month, format, number, amount, tax, kind, deduction,
            month + QString::number(1 + i % 28).rightJustified(2, u'0'), more);
    }
    // One keyed with decimals: refused, said and counted.
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00009999"_s, 95.23, 4.76);
    track(u"C1"_s, u"2"_s, u"AB00000000"_s, u"AB00000099"_s, u"AB00000060"_s, u"202509"_s, u"202510"_s);
    const QString period = u"ed13=C1||cbo12=2||sp14=C2||sp02=202509,202510||"_s;
    QByteArray all;
    static const QRegularExpression stamp(uR"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )"_s); // the lines' times
    const auto take = [&](const QString &options) {
        auto job = run<TAXPB03Job>(period + options);
        all += "== " + options.toUtf8() + "\r\n" + bytes(mediaFile(u"202510"_s));
        for (const QString &line : job->ResultLines())
            if (line.contains(u"XXX"_s) || line.contains(u"WWW"_s) || line.contains(u"產生筆數"_s))
                all += QString(line).remove(stamp).toUtf8() + "\r\n";
        all += "rollbacks " + QByteArray::number(job->FRollBacks) + "\r\n";
        for (const QString &sql : { u"SELECT MC001,MC002,MC006,MC010,MC016 FROM TAXMC ORDER BY MC010"_s,
                 u"SELECT MF001,MF002,MF003,MF005,MF007,MF008,MF009,MF010,MF012,MF015 FROM TAXMF ORDER BY "
                 u"MF001,MF002,MF005"_s })
            all += QCryptographicHash::hash(rows(sql).join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex()
                + "\r\n";
    };
    take(u"chk07=Y"_s);
    take(u"chk10=Y"_s);
    take(u"cbo03=2||cbo14=2"_s);
    take(u"chk04=Y||chk09=Y||chk11=Y"_s);
    // Serials numbered within each company and month, kept: the months share them.
    rawSql("UPDATE TAXMC SET MC006='X'||MC006");
    rawSql("UPDATE TAXMC SET MC006=(SELECT printf('%07d',COUNT(*)) FROM TAXMC t WHERE t.MC001=TAXMC.MC001 "
           "AND t.MC002=TAXMC.MC002 AND t.MC010<=TAXMC.MC010)");
    take(u"chkSortMC006=Y"_s);
    const QString golden = sourcePath(u"tests/golden/TAXPB03-period.TXT"_s);
    if (qEnvironmentVariableIsSet("QN_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << golden.toStdString();
        out.write(all);
        return;
    }
    ASSERT_TRUE(QFile::exists(golden)) << golden.toStdString();
    EXPECT_TRUE(all == bytes(golden)) << "differs from " << golden.toStdString();
}

namespace {

// The statements the run ran, counted (made before SetUp opens the databases).
class TAXPB03StepsTest : public TAXPB03JobTest {
protected:
    StatementSteps steps;
};

} // namespace

// Serials a broken run left temporary that the repair could not mend (no check row: the
// serial it gives, 0000001, is taken) stand where the first pass puts its new ones: that
// pass goes one voucher at a time from the start, running none of its set-based
// statements (the database would refuse them on a duplicate key). The serials, the
// lines and the file end as a run over the same vouchers without them leaves them.
TEST_F(TAXPB03StepsTest, SerialsLeftTemporaryWhereTheFirstPassPutsItsOwnGoOneAtATime)
{
    for (int n = 1; n <= 4; ++n)
        voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB0000000"_s + QString::number(n), 100 * n, 5 * n);
    const QString serials = u"SELECT MC010,MC006 FROM TAXMC ORDER BY MC010"_s;
    const QString lineSerials = u"SELECT MD004,MD006 FROM TAXMD ORDER BY MD004"_s;
    auto clean = media(QString());
    EXPECT_EQ(clean->FErrors, 0) << clean->resultText().toStdString();
    const QStringList cleanSerials = rows(serials), cleanLines = rows(lineSerials);
    const QByteArray cleanFile = bytes(mediaFile(u"202509"_s));
    ASSERT_EQ(lines(u"202509"_s).size(), 4);

    dm->SysConnection.execute(u"DELETE FROM OpenWin WHERE MainTable='TAXMC' AND ITEM='V03'"_s);
    for (const auto &[number, temporary] :
        { std::pair { u"AB00000002"_s, u"AAAAAAC"_s }, { u"AB00000004"_s, u"AAAAAAB"_s } }) {
        const QString serial = rows(u"SELECT MC006 FROM TAXMC WHERE MC010='"_s + number + u"'"_s).value(0);
        dm->ADOConnection1.execute(
            u"UPDATE TAXMC SET MC006='"_s + temporary + u"' WHERE MC010='"_s + number + u"'"_s);
        dm->ADOConnection1.execute(
            u"UPDATE TAXMD SET MD004='"_s + temporary + u"' WHERE MD004='"_s + serial + u"'"_s);
    }
    QFile::remove(mediaFile(u"202509"_s));
    steps.start();
    auto run = media(QString());
    const QList<StatementSteps::Cost> ran = steps.stop();
    EXPECT_TRUE(run->resultText().contains(u"流水號:AAAAAAB 修正失敗"_s)) << run->resultText().toStdString();
    EXPECT_FALSE(run->resultText().contains(u"流水號重編"_s)) << run->resultText().toStdString();
    EXPECT_EQ(rows(serials), cleanSerials);
    EXPECT_EQ(rows(lineSerials), cleanLines);
    EXPECT_EQ(bytes(mediaFile(u"202509"_s)), cleanFile);
    // The final pass's set-based statements, once each; none of the first pass's.
    int setBased = 0;
    for (const StatementSteps::Cost &cost : ran)
        if (cost.sql.startsWith(u"UPDATE"_s) && cost.sql.contains(u"TAXPB03RENUM"_s)) {
            ++setBased;
            EXPECT_EQ(cost.runs, 1) << cost.sql.toStdString();
        }
    EXPECT_EQ(setBased, 3);
}

// A serial a broken run left temporary (not mended: no check row, and 0000001 taken), the
// first pass's first voucher's: the next voucher takes it once the first moved on. A
// renumbering given up after that (a voucher that takes no final serial) is undone
// whole, each serial back where it was; once the refusal goes, the rerun renumbers.
TEST_F(TAXPB03JobTest, ARenumberingGivenUpAfterASerialPassedOnIsUndoneWhole)
{
    for (int n = 1; n <= 4; ++n)
        voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB0000000"_s + QString::number(n), 100 * n, 5 * n);
    dm->SysConnection.execute(u"DELETE FROM OpenWin WHERE MainTable='TAXMC' AND ITEM='V03'"_s);
    for (const auto &[from, to] : { std::pair { u"0000001"_s, u"AAAAAAC"_s }, { u"0000002"_s, u"0000001"_s },
             { u"0000003"_s, u"0000002"_s } }) {
        dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC006='"_s + to + u"' WHERE MC006='"_s + from + u"'"_s);
        dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD004='"_s + to + u"' WHERE MD004='"_s + from + u"'"_s);
    }
    const QStringList before = serials();
    // The third voucher takes no final serial but its own of before (which the undo gives back).
    rawSql("CREATE TRIGGER refuse BEFORE UPDATE OF MC006 ON TAXMC WHEN OLD.MC010='AB00000003' AND "
           "NEW.MC006 BETWEEN '0000003' AND '9999999' BEGIN SELECT RAISE(ABORT,'refused'); END");
    auto job = media(QString());
    EXPECT_TRUE(job->resultText().contains(u"流水號重編已回復 !!"_s)) << job->resultText().toStdString();
    EXPECT_EQ(serials(), before);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME='TAXPB03RENUM'"_s),
        QStringList { u"0"_s });
    rawSql("DROP TRIGGER refuse");
    job = media(QString());
    EXPECT_FALSE(job->resultText().contains(u"流水號重編"_s)) << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC010,MC006 FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AB00000001|0000001"_s, u"AB00000002|0000002"_s, u"AB00000003|0000003"_s,
            u"AB00000004|0000004"_s }));
    EXPECT_EQ(lines(u"202509"_s).size(), 4);
}

// A step refused at once and taken one voucher at a time journals its entries after the
// last one written: the journal stays numbered 1..N without a gap or a repeat, as each
// step of the run finds it.
TEST_F(TAXPB03JobTest, TheJournalStaysNumberedInOrderAfterAStepGoesOneAtATime)
{
    // The database refuses the second final serial: the final pass's first step is refused
    // at once (after journaling its entries) and goes one voucher at a time.
    rawSql("CREATE TRIGGER refuse BEFORE UPDATE OF MC006 ON TAXMC WHEN NEW.MC006='0000002' "
           "BEGIN SELECT RAISE(ABORT,'refused'); END");
    for (int n = 1; n <= TAXPB03Job::kStepRows + 1; ++n)
        voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB"_s + QString::number(n).rightJustified(8, u'0'), 100, 5);
    TAXPB03Job job(dm.get());
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(kMonth);
    QStringList numbered; // each state of the journal seen: "entries|first|last"
    job.OnIdle = [&] {
        const QString journal = rows(u"SELECT COUNT(*),MIN(SEQ),MAX(SEQ) FROM TAXPB03RENUM"_s).value(0);
        if (!journal.isEmpty() && journal != u"0||"_s && !numbered.contains(journal))
            numbered << journal;
    };
    job.Execute();
    EXPECT_FALSE(job.resultText().contains(u"流水號重編"_s)) << job.resultText().toStdString();
    const int firstPass = TAXPB03Job::kStepRows + 1;
    EXPECT_EQ(numbered,
        (QStringList { u"%1|1|%1"_s.arg(TAXPB03Job::kStepRows), u"%1|1|%1"_s.arg(firstPass),
            u"%1|1|%1"_s.arg(firstPass + TAXPB03Job::kStepRows) }));
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC006='0000002'"_s), QStringList { u"0"_s });
}
