// The head office's track files: E0401 (ranges given to branches) and E0402
// (blank ranges), their files, their workbooks read back cell by cell.
#include "mig/MigFixture.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Paths.h"
#include "platform/workbook/Workbook.h"
#include "upload/TAXPB102Job.h"
#include "upload/TAXPB103Job.h"

using namespace qntest;

namespace {

// The period as a range from and to the same month, the form the required option rgWF004 takes. It
// appears as 202501 in file names and in WC003.
const QString kTrackJanuary2025 = u"rgWF004=2025/01,2025/01"_s;

// Fixture for both track jobs. It adds the tables TAXWE and TAXWF with their rows and the helpers
// for the second output: besides the XML files in outDir, a run writes a workbook below
// MyDataPath.
class BranchTrackJobsTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // The tables have to exist before loadFixture fills them.
        for (const QString &table : { u"TAXWE"_s, u"TAXWF"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &program : { u"TAXPB102"_s, u"TAXPB103"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/BranchTracks.SQL"_s);
        Glb->isTaxV2 = true; // as the program sets it
    }
    void TearDown() override
    {
        // The flag is global and SetUp turned it on, so it is turned off again for the tests of
        // other fixtures in the same process.
        Glb->isTaxV2 = false;
        MigFixture::TearDown();
    }
    // The workbook's rows, cells joined by "|".
    static QStringList sheet(const QString &file)
    {
        plat::Workbook book;
        book.loadXlsx(file);
        QStringList rows;
        // Rows and columns count from 1 and include the last one.
        for (int row = 1; row <= book.maxRow(); ++row) {
            QStringList cells;
            // A number cell gets a trailing "#", so a count stored as a number reads 1# and a
            // range start stored as text reads 00000050 with its zeros. Empty cells still add a
            // separator: a row with six filled cells out of ten ends in "||||".
            for (int col = 1; col <= book.maxCol(); ++col)
                cells << book.cellText(row, col)
                        + (book.cellType(row, col) == plat::CellType::Number ? u"#"_s : QString());
            rows << cells.join(u'|');
        }
        return rows;
    }
    // The workbook as the result line shows it, and its local file.
    static QString shownWorkbook(const QString &type, const QString &name)
    {
        // The result text shows the path in this form, before it is mapped to the local file
        // system; checks on messages need this one and checks on the file need workbook().
        return JoinPath(JoinPath(Glb->MyDataPath, type), name);
    }
    static QString workbook(const QString &type, const QString &name)
    {
        return plat::paths::toLocal(shownWorkbook(type, name));
    }
};

TEST_F(BranchTrackJobsTest, BranchAllocationsGiveOneFilePerTrackAndAWorkbook)
{
    // The fixture gives four ranges: two of branch 22099131 in track AB, one of the same branch in
    // AC, and one of the head office itself in AB. Grouped by branch and track they make three
    // files.
    auto job = run<TAXPB102Job>(kTrackJanuary2025);
    const QString result = job->resultText();
    const QStringList names { u"E0401-12345675-12345675-7-202501-AB00000050.XML"_s,
        u"E0401-12345675-22099131-7-202501-AB00000000.XML"_s,
        u"E0401-12345675-22099131-7-202501-AC00000000.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    // Two ranges of the branch in one track: one file with two items, numbered by the lower range.
    expectGolden(outDir + u'/' + names[1]);
    // The key WC001 is the track followed by the lowest start in the group, so ranges 00000000 and
    // 00000100 share AB00000000. WC078 and WC079 hold the head office's whole range, which is why
    // both AB headers show 00000000 to 00000499.
    EXPECT_EQ(
        column(
            u"SELECT WC001,WC003,WC005,WC006,WC030,WC057,WC077,WC078,WC079 FROM TAXWC ORDER BY WC001,WC005"_s),
        (QStringList { u"AB00000000|202501|22099131|12345675|7|TAXWE|AB|00000000|00000499"_s,
            u"AB00000050|202501|12345675|12345675|7|TAXWE|AB|00000000|00000499"_s,
            u"AC00000000|202501|22099131|12345675|7|TAXWE|AC|00000000|00000099"_s }));
    // Item numbers restart at 001 in each header. Every range here covers 50 numbers, for example
    // 00000100 to 00000149, and counts as 1 in WD008.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD005,WD006,WD008 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { u"AB00000000|001|00000000|00000049|1"_s, u"AB00000000|002|00000100|00000149|1"_s,
            u"AB00000050|001|00000050|00000099|1"_s, u"AC00000000|001|00000000|00000049|1"_s }));
    EXPECT_TRUE(result.contains(u"分支機構:22099131"_s)) << result.toStdString();

    const QString book = workbook(u"E0401"_s, u"E0401-12345675-202501.XLS"_s);
    EXPECT_TRUE(
        result.contains(u"    匯出EXCEL格式:"_s + shownWorkbook(u"E0401"_s, u"E0401-12345675-202501.XLS"_s)))
        << result.toStdString();
    // The workbook has one row for each range, not for each file: four below the heading. The
    // period 202501 appears as 11402, since 2025 - 1911 = 114 and February closes the two months.
    EXPECT_EQ(sheet(book),
        (QStringList {
            u"分支統編|年月|字軌|配號起號|配號迄號|本數|總公司配號起號|00000000|總公司配號迄號|00000499"_s,
            u"12345675|11402|AB|00000050|00000099|1#||||"_s, u"22099131|11402|AB|00000000|00000049|1#||||"_s,
            u"22099131|11402|AB|00000100|00000149|1#||||"_s,
            u"22099131|11402|AC|00000000|00000049|1#||||"_s }));
}

TEST_F(BranchTrackJobsTest, WithoutTheHeadOfficeItsHeaderWithoutAllocationsIsRefused)
{
    // The head office's header has no allocation rows: its one empty item breaks the schema.
    auto job = run<TAXPB102Job>(kTrackJanuary2025 + u"||chkNoMother=Y||rgWF005=AB,AB"_s);
    const QString result = job->resultText();
    // The message names the key and the first field the schema rejects, so the user can find the
    // header without opening a file.
    EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:AB00000050 欄位:InvoiceBeginNo"_s))
        << result.toStdString();
    // rgWF005=AB,AB leaves track AC out, so one good file and one refused file remain to be told
    // apart.
    EXPECT_EQ(files(outDir), QStringList { u"E0401-12345675-22099131-7-202501-AB00000000.XML"_s });
    // The refused file is not left in the temporary folder either.
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC"_s), QStringList { u"AB00000000"_s });
    // Both rows belong to the good header, its ranges from 00000000 and from 00000100. The refused
    // header leaves no item behind.
    EXPECT_EQ(column(u"SELECT WD001 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { u"AB00000000"_s, u"AB00000000"_s }));
    // A file that could not be written leaves the run without its workbook.
    EXPECT_FALSE(QFile::exists(workbook(u"E0401"_s, u"E0401-12345675-202501.XLS"_s)));
}

TEST_F(BranchTrackJobsTest, AllocationConditionsAsATable)
{
    struct Case {
        QString options;
        // Empty when nothing may remain staged, whether no row matched, the schema refused the
        // file or the required period was missing.
        QStringList staged; // WC001|WC030
    };
    // cboWF003=9 sets no limit on the type: it stages the same three headers as the period alone
    // does in the first test.
    const QList<Case> cases {
        // A paper invoice type (3) has no E0401: the schema refuses its file.
        { kTrackJanuary2025 + u"||cboWF003=9"_s,
            { u"AB00000000|7"_s, u"AB00000050|7"_s, u"AC00000000|7"_s } },
        { kTrackJanuary2025 + u"||cboWF003=3"_s, {} }, { kTrackJanuary2025 + u"||edWF001=99999999"_s, {} },
        { kTrackJanuary2025 + u"||rgWF002=22099131,22099131||rgWF005=AC,AC"_s, { u"AC00000000|7"_s } },
        { u"rgWF004=2025/02,2025/02"_s, {} }, { QString(), {} }, // the period range is required
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.toStdString());
        // The result is read from the whole table, so the rows of the case before have to go
        // first. No marks need resetting: the same ranges are taken again by each run.
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        auto job = run<TAXPB102Job>(c.options);
        EXPECT_EQ(column(u"SELECT WC001,WC030 FROM TAXWC ORDER BY WC001"_s), c.staged)
            << job->resultText().toStdString();
    }
}

TEST_F(BranchTrackJobsTest, AFailingHeaderIsRolledBackAndTheNextFollows)
{
    // The trigger hits the second item of AB00000000, so the header and item 001 are already
    // inserted when the error comes and have to be rolled back with it.
    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON TAXWD WHEN NEW.WD005='00000100' "
           "BEGIN SELECT RAISE(ABORT,'refused by the test'); END");
    auto job = run<TAXPB102Job>(kTrackJanuary2025);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"XXX-發票號碼AB00000000:轉出有誤!!("_s)) << result.toStdString();
    // Unlike the D0401 and D0501 jobs, this one goes on after a database error and stages the two
    // headers that are left.
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000050"_s, u"AC00000000"_s }));
    EXPECT_EQ(files(outDir),
        (QStringList { u"E0401-12345675-12345675-7-202501-AB00000050.XML"_s,
            u"E0401-12345675-22099131-7-202501-AC00000000.XML"_s }));
    // The heading and two ranges. The two ranges of the failed header are missing, where a full
    // run gives five rows.
    EXPECT_EQ(sheet(workbook(u"E0401"_s, u"E0401-12345675-202501.XLS"_s)).size(), 3);
}

TEST_F(BranchTrackJobsTest, NoWorkbookWhenAFileCannotBeWritten)
{
    // A plain file under the name of the output folder makes it impossible to create the folder or
    // to write into it. The parent has to exist first, or the file itself could not be created.
    QFile blocker(outDir);
    QDir().mkpath(QFileInfo(outDir).path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // the output folder is a file
    blocker.close();
    auto job = run<TAXPB102Job>(kTrackJanuary2025);
    const QString result = job->resultText();
    EXPECT_TRUE(result.contains(u"XXX-無法儲存XML檔"_s)) << result.toStdString();
    EXPECT_FALSE(result.contains(u"匯出EXCEL格式"_s));
    EXPECT_FALSE(QFile::exists(workbook(u"E0401"_s, u"E0401-12345675-202501.XLS"_s)));
}

// With the flag off the E0401 message uses the 3.1 namespace; one track is enough to see it. The
// table below follows RocYearMonth: an odd month moves up to the even one, so 202503 gives 11404,
// and the year is padded to three digits, so 201001 gives 2010 - 1911 = 99 and 09902.
TEST_F(BranchTrackJobsTest, TheVersionFollowsTheTaxSetting)
{
    Glb->isTaxV2 = false;
    run<TAXPB102Job>(kTrackJanuary2025 + u"||rgWF005=AC,AC"_s);
    const QByteArray file = bytes(outDir + u"/E0401-12345675-22099131-7-202501-AC00000000.XML"_s);
    EXPECT_TRUE(file.contains("xmlns=\"urn:GEINV:eInvoiceMessage:E0401:3.1\"")) << file.toStdString();
    // The even month closing the period.
    for (const auto &[period, yearMonth] : { std::pair { u"202503"_s, u"11404"_s },
             { u"202504"_s, u"11404"_s }, { u"202512"_s, u"11412"_s }, { u"201001"_s, u"09902"_s } })
        EXPECT_EQ(BranchTrackJob::RocYearMonth(period), yearMonth) << period.toStdString();
}

TEST_F(BranchTrackJobsTest, TheLookupsOfTheHeadOfficeAndTheBranchesRunOverTheirTables)
{
    // The lookup statements are data in the system database, so the seed has to be loaded there
    // before they can be read and run.
    runScript(dm->SysConnection, u"seed/system/OpenWin_tracks.SQL"_s);
    for (const auto &[item, rows] : { std::pair { u"W01"_s, QStringList { u"12345675"_s } },
             std::pair { u"W02"_s, QStringList { u"12345675|12345675"_s, u"22099131|12345675"_s } } }) {
        // value(0) gives an empty string when no row matches, so a missing lookup shows up as a
        // failed comparison and not as an access out of range.
        QString sql = column(u"SELECT SQLSelect FROM ##OpenWin WHERE MainTable='TAXWE' AND ITEM='"_s + item
            + u"' AND TYPE='W'"_s)
                          .value(0);
        sql.replace(u'\r', u' ');
        // The order is appended to make the result stable, so a stored statement must not end with
        // an ORDER BY of its own.
        EXPECT_EQ(column(sql + u" ORDER BY 1"_s), rows) << item.toStdString();
    }
}

TEST_F(BranchTrackJobsTest, BlankRangesOfTwoTracksOfABranchKeepTwoFiles)
{
    // Runs without options: unlike the E0401 job, this one does not insist on a period range. Its
    // key is the track followed by the branch number, AB22099131, not the start of a range.
    auto job = run<TAXPB103Job>(QString());
    const QString result = job->resultText();
    const QStringList names { u"E0402-12345675-22099131-7-202501-AB22099131.XML"_s,
        u"E0402-12345675-22099131-7-202501-AC22099131.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    expectGolden(outDir + u'/' + names[0]);
    expectGolden(outDir + u'/' + names[1]);
    EXPECT_EQ(column(u"SELECT WC001,WC003,WC005,WC006,WC030,WC077 FROM TAXWC ORDER BY WC001"_s),
        (QStringList {
            u"AB22099131|202501|22099131|12345675|7|AB"_s, u"AC22099131|202501|22099131|12345675|7|AC"_s }));
    // The second range starts and ends at 00000049: a single blank number is a valid range.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD005,WD006 FROM TAXWD ORDER BY WD001"_s),
        (QStringList { u"AB22099131|001|00000040|00000049"_s, u"AC22099131|001|00000049|00000049"_s }));
    EXPECT_TRUE(result.contains(u"分支統編:22099131"_s)) << result.toStdString();
    const QString book = workbook(u"E0402"_s, u"E0402-12345675-202501.XLS"_s);
    EXPECT_TRUE(
        result.contains(u"    匯出EXCEL格式:"_s + shownWorkbook(u"E0402"_s, u"E0402-12345675-202501.XLS"_s)))
        << result.toStdString();
    // The last column counts both ends: 49 - 40 + 1 = 10 for AB and 49 - 49 + 1 = 1 for AC.
    EXPECT_EQ(sheet(book),
        (QStringList { u"分支統編|年月|字軌|空白起號|空白迄號|張數"_s,
            u"22099131|11402|AB|00000040|00000049|10#"_s, u"22099131|11402|AC|00000049|00000049|1#"_s }));

    // Blank numbers already voided only when asked; a period of no blank ranges stages nothing.
    dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    // The tick adds AB12345675, which the first run left out, and the track range drops
    // AC22099131.
    run<TAXPB103Job>(u"chkWF034=Y||rgWE005=AB,AB"_s);
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB12345675"_s, u"AB22099131"_s }));
    // Emptied again, so that the last check speaks for the run of 2025/03 alone.
    dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    run<TAXPB103Job>(u"edWE004=2025/03"_s);
    EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
}

} // namespace
