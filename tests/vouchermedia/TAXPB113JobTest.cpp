/*
 * Tests the job that imports declared voucher media files into TAXWJ, and the stored queries that
 * compare the imported rows with vouchers. Each test puts text files into one folder, runs the job
 * over month 202509, then checks its result text, its counters and the table rows. Media text
 * comes either from TAXPB03Job, for a round trip, or from a helper that builds single fixed-width
 * lines. The folder must be filled before the job runs, and rows imported by one run remain for
 * the next run in the same test.
 */
#include "vouchermedia/VoucherMediaFixture.h"

#include "vouchermedia/MediaQuery.h"
#include "vouchermedia/TAXPB03Job.h"
#include "vouchermedia/TAXPB113Job.h"

#include <QDir>

using namespace qntest;

namespace {

class TAXPB113JobTest : public VoucherMediaFixture {
protected:
    void SetUp() override
    {
        VoucherMediaFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
            u"('U1','TAXPB113','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        folder = root.path() + u"/declared"_s;
        // QFile::open does not create directories, so without this step every write into the
        // folder would fail.
        QDir().mkpath(folder);
    }
    // Opening with WriteOnly truncates, so writing the same name twice replaces the file, which
    // the rollback test relies on. The stream closes when it goes out of scope, so the bytes are
    // on disk before an import starts. A failed ASSERT_TRUE leaves only this helper; the calling
    // test continues.
    void write(const QString &xName, const QByteArray &xBytes)
    {
        QFile out(folder + u'/' + xName);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xBytes);
    }
    // Options are name=value pairs joined by ||. With chkDelete=N the string ends in
    // ||chkDelete=N; with no extra options no trailing separator is added.
    std::unique_ptr<TAXPB113Job> import(const QString &xOptions = QString())
    {
        return run<TAXPB113Job>(u"rgWJ002=202509,202509||edPath="_s + folder
            + (xOptions.isEmpty() ? QString() : u"||"_s + xOptions));
    }
    // Set in SetUp and shared by write and import; it has no trailing slash, so write adds one.
    QString folder;
};

// Builds one 81-character line plus CR LF. The fields have no separators, so serial must stay 7
// characters and number 10, or everything after them shifts. The month 11409 counts years from
// 1911: 114 + 1911 = 2025, giving 202509.
QByteArray line(const char *number, const char *serial = "0000001")
{
    return QByteArray("31351406082") + serial + "11409" + "04595257" + "60707504" + number + "000000001000"
        + "1" + "0000000050" + "         \r\n";
}

} // namespace

// A file written by the voucher media job comes back as it was written.
TEST_F(TAXPB113JobTest, AWrittenFileReadsBackIntoTAXWJ)
{
    voucher(u"C1"_s, u"202509"_s, u"21"_s, u"AA00000001"_s, 2000, 100, u"1"_s, u"1"_s);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 1000, 50);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000002"_s, 30000, 0, u"2"_s, QString(), QString(),
        u"MC027='2'"_s);
    // Kind D with 999 and 49 is expected back as kind F with zero amount, zero tax and an empty
    // WJ007.
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000003"_s, 999, 49, u"D"_s);
    auto media = run<TAXPB03Job>(u"ed13=C1||sp02=202509,202509"_s);
    ASSERT_EQ(media->FErrors, 0) << media->resultText().toStdString();
    QFile::copy(mediaFile(u"202509"_s), folder + u"/60707504.TXT"_s);
    auto job = import();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(job->FCommits, 4);
    EXPECT_EQ(
        rows(u"SELECT WJ001,WJ002,WJ003,WJ004,WJ005,WJ007,WJ008,WJ009,WJ010,WJ011,WJ012,WJ013,WJ015,WJ016,"
             u"WJ018 FROM TAXWJ ORDER BY WJ005"_s),
        (QStringList {
            u"60707504|202509|21|351406082|0000001|60707504|12345675|AA00000001|2000|1|100|1|||3"_s,
            u"60707504|202509|31|351406082|0000002|04595257|60707504|AB00000001|1000|1|50||||3"_s,
            u"60707504|202509|31|351406082|0000003|04595257|60707504|AB00000002|30000|2|0|||2|3"_s,
            u"60707504|202509|31|351406082|0000004||60707504|AB00000003|0|F|0||||3"_s,
        }));
}

TEST_F(TAXPB113JobTest, FilesOfOneNumberReplaceEachOtherAndTakeTheirDates)
{
    // The media line holds a month but no day; the 20250912 of this row is what WJ006 of
    // AB00000002 must show.
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXWG (WG001,WG002,WG003,WG004,WG005,WG006,WG009,WG014,WG018) VALUES "
        u"('60707504','60707504','07','202509','AB','0001','00000002','20250912',1)"_s);
    write(u"60707504.OLD.TXT"_s, line("AB00000001") + line("AB00000002", "0000002"));
    write(u"60707504.txt"_s, line("AB00000002", "0000002"));
    auto job = import();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // The second file (in name order) deleted what the first had imported for the months.
    EXPECT_EQ(
        rows(u"SELECT WJ001,WJ009,WJ006 FROM TAXWJ"_s), QStringList { u"60707504|AB00000002|20250912"_s });
    EXPECT_TRUE(job->resultText().contains(u"60707504.OLD.TXT 筆數:2"_s)) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"60707504.txt 筆數:1"_s));
    // Without chkDelete the rows stay: the same line again is a key already there.
    job = import(u"chkDelete=N"_s);
    EXPECT_GE(job->FErrors, 1);
}

// A line that cannot be inserted rolls its file back, delete included, and ends the import.
TEST_F(TAXPB113JobTest, AFailingInsertRollsTheFileBack)
{
    write(u"60707504.TXT"_s, line("AB00000001"));
    auto job = import();
    ASSERT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    // Both lines carry the same serial and number, so the second insert fails after the delete and
    // the first insert have already happened.
    write(u"60707504.TXT"_s, line("AB00000005") + line("AB00000005"));
    // Sorts after the failing file, so the absence of its row shows that the import stopped there.
    write(u"99999999.TXT"_s, line("AB00000009"));
    job = import();
    EXPECT_EQ(job->FErrors, 1) << job->resultText().toStdString();
    EXPECT_EQ(job->FRollBacks, 1);
    EXPECT_EQ(rows(u"SELECT WJ001,WJ009 FROM TAXWJ"_s), QStringList { u"60707504|AB00000001"_s });
}

TEST_F(TAXPB113JobTest, TheFolderIsRequired)
{
    write(u"60707504.TXT"_s, line("AB00000001"));
    // The file exists but edPath is left out, so the empty table comes from the refusal and not
    // from a lack of input.
    auto job = run<TAXPB113Job>(u"rgWJ002=202509,202509"_s);
    EXPECT_TRUE(job->resultText().contains(u"XXX 匯入媒體檔路徑(統編.TXT) 不可空白"_s))
        << job->resultText().toStdString();
    EXPECT_TRUE(rows(u"SELECT WJ001 FROM TAXWJ"_s).isEmpty());
}

// The stored queries of the media query over imported rows and vouchers.
TEST_F(TAXPB113JobTest, StoredQueriesOfTheMediaQueryRun)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_vouchermedia.SQL"_s);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 1000, 50);
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000003"_s, 1000, 50);
    write(u"60707504.TXT"_s, line("AB00000001") + line("AB00000002", "0000002"));
    ASSERT_EQ(import()->FErrors, 0);
    // Vouchers hold numbers 1 and 3, the import holds 1 and 2. Kind 1 therefore lists 1 and 2,
    // kind 2 only 2, and kind 3 only 3.
    const QList<std::pair<int, QStringList>> cases {
        { 1, { u"AB00000001"_s, u"AB00000002"_s } },
        { 2, { u"AB00000002"_s } }, // no voucher
        { 3, { u"AB00000003"_s } }, // not declared
        { 4, { u"2"_s } },
    };
    for (const auto &[kind, expected] : cases) {
        SCOPED_TRACE(kind);
        MediaQueryConditions c;
        c.Kind = kind;
        c.MonthFrom = c.MonthTo = u"202509"_s;
        c.OnlyErrors = true;
        QString select, ret, where, order, ps, display, map, refusal;
        ASSERT_TRUE(
            dm->GetMySQL(u"TAXPQ86"_s, MediaQuery::Item(kind), select, ret, where, order, ps, display, map));
        ASSERT_TRUE(MediaQuery::Where(c, where, refusal));
        QStringList found;
        // Each kind selects different columns, so the compared field sits at index 8, 3, 5 or 4
        // for kinds 1 to 4. A row that is too short yields an empty string and fails the
        // comparison.
        for (const QString &row : rows(MediaQuery::PlaceWhere(select, where)))
            found << row.split(u'|').value(kind == 1 ? 8 : kind == 3 ? 5 : kind == 4 ? 4 : 3);
        EXPECT_EQ(found, expected);
    }
    // The format lookups of the query's value lists.
    runScript(dm->SysConnection, u"seed/system/OpenWin_TAXMC_lookups.SQL"_s);
    for (const auto &[item, count] : { std::pair { u"W80"_s, 9 }, std::pair { u"W81"_s, 8 } }) {
        QVariantList found;
        for (const QVariantList &row :
            dm->SysConnection
                .select(u"SELECT SQLSelect FROM OpenWin WHERE MainTable='TAXMC' AND ITEM='"_s + item + u"'"_s)
                .rows)
            found << row.value(0);
        // Must hold before found[0] is read below.
        ASSERT_EQ(found.size(), 1) << item.toStdString();
        // The condition 1=1 filters nothing out, so the count covers the whole value list.
        EXPECT_EQ(rows(MediaQuery::PlaceWhere(found[0].toString(), u" WHERE 1=1 "_s)).size(), count)
            << item.toStdString();
    }
}
