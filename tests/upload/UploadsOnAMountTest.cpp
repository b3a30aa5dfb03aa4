// The placing jobs with their output folder on a file system of its own (a
// share mounted at the Turnkey folder, here a small tmpfs): every file is
// written and renamed on that file system, every marked document has its file
// there, and a file left beside the folder by an earlier version is still placed.
#include "mig/MigFixture.h"

#include "exchange/TAXPB82Job.h"
#include "support/SmallFileSystem.h"
#include "upload/TAXPB140Job.h"
#include "upload/TAXPB88Job.h"

#include <functional>

using namespace qntest;

namespace {

class UploadsOnAMount : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        grant({ u"TAXPB140"_s, u"TAXPB141"_s });
        loadFixture(u"tests/upload/C0401Sales.SQL"_s);
        loadFixture(u"tests/upload/F0401Sales.SQL"_s);
        loadCashierBills();
        loadFixture(u"tests/upload/F0401Bills.SQL"_s);
        ASSERT_TRUE(QDir().mkpath(outDir));
    }
    void TearDown() override
    {
        disk.reset();
        MigFixture::TearDown();
    }
    // A small file system mounted over the folder; false (the test skips) where mounting is refused.
    bool mount(const QString &folder)
    {
        QDir().mkpath(folder);
        disk = std::make_unique<SmallFileSystem>(4096, folder);
        return disk->mounted();
    }
    // The files of the folder itself, without the hidden temporary folder.
    static QStringList placed(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    void clearFolder()
    {
        for (const QString &name : placed(outDir))
            QFile::remove(outDir + u'/' + name);
    }
    // The cashier bills' upload refuses each document before its commit (its
    // temporary folder on another file system): no file, no mark, no staging.
    void expectRefusedBeforeItsCommit()
    {
        auto job = run<TAXPB141Job>(kJanuaryDates);
        const QString result = job->resultText();
        EXPECT_TRUE(result.contains(u"XXX-無法儲存XML檔"_s)) << result.toStdString();
        EXPECT_GE(job->FErrors, 1);
        EXPECT_EQ(job->FCommits, 0);
        EXPECT_TRUE(placed(outDir).isEmpty());
        EXPECT_TRUE(column(u"SELECT TAXNO FROM POSTA WHERE TG259='Y'"_s).isEmpty());
        EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC"_s).isEmpty());
        EXPECT_TRUE(placed(MigTempFolder(outDir)).filter(u".XML@"_s).isEmpty());
    }
    std::unique_ptr<SmallFileSystem> disk;
};

struct PlacingCase {
    const char *name;
    std::function<std::unique_ptr<MigBatchJob>()> run;
    QString type;
    QString marked; // the numbers of the run's kind of document marked uploaded
};

} // namespace

TEST_F(UploadsOnAMount, EveryPlacingJobPutsItsFilesIntoTheMountedFolder)
{
    if (!mount(outDir))
        GTEST_SKIP() << "mounting a small file system over the output folder needs root";
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
    const QString slips = u"SELECT DISTINCT TG014 FROM COPTG WHERE TG259='Y' AND TG014 LIKE "_s;
    const PlacingCase cases[] = {
        { "A0401 storage upload (3.1)",
            [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB88Job>(kJanuaryDates)); }, u"A0401"_s,
            slips + u"'AB0000001%'"_s },
        { "A0101 business send",
            [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB82Job>(kJanuaryDates)); }, u"A0101"_s,
            slips + u"'AB0000000%'"_s },
        { "F0401 storage upload of slips (4.1)",
            [this] {
                return std::unique_ptr<MigBatchJob>(
                    run<TAXPB140Job>(kJanuaryDates + u"||sp04=AC00000000,AC00000099"_s));
            },
            u"F0401"_s, slips + u"'AC%'"_s },
        { "F0401 cashier upload",
            [this] { return std::unique_ptr<MigBatchJob>(run<TAXPB141Job>(kJanuaryDates)); }, u"F0401"_s,
            u"SELECT DISTINCT TAXNO FROM POSTA WHERE TG259='Y'"_s },
    };
    for (const PlacingCase &c : cases) {
        SCOPED_TRACE(c.name);
        clearFolder();
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        const QStringList markedBefore = column(c.marked);
        auto job = c.run();
        const QString result = job->resultText();
        EXPECT_FALSE(result.contains(u"無法儲存XML檔"_s)) << result.toStdString();
        const QStringList names = placed(outDir);
        EXPECT_EQ(names.size(), job->FCommits) << result.toStdString();
        // Every staged and every marked document has its file in the mounted folder.
        const QStringList staged
            = column(u"SELECT WC001 FROM TAXWC WHERE WC002='"_s + c.type + u"' ORDER BY WC001"_s);
        ASSERT_FALSE(staged.isEmpty()) << result.toStdString();
        EXPECT_EQ(names.size(), staged.size());
        for (const QString &number : column(c.marked)) {
            if (!markedBefore.contains(number)) {
                EXPECT_EQ(names.filter(u'-' + number + u'-').size(), 1) << number.toStdString();
            }
        }
        expectValid(names);
        // Nothing written beside the folder, nothing left in its temporary folder.
        EXPECT_FALSE(QFileInfo::exists(outDir + u".tmp"_s));
        EXPECT_TRUE(files(MigTempFolder(outDir)).filter(u".XML@"_s).isEmpty());
        EXPECT_TRUE(MigSameFileSystem(MigTempFolder(outDir), outDir));
    }

    // The cashier batch written again from its staging onto the mount.
    clearFolder();
    auto again = job<TAXPB141Job>(QString());
    EXPECT_TRUE(again->DoGeneXML(u"20240201093015_U1"_s)) << again->resultText().toStdString();
    EXPECT_EQ(placed(outDir).size(), column(u"SELECT WC001 FROM TAXWC WHERE WC002='F0401'"_s).size());
}

// A file that an earlier version left committed but unplaced beside the folder
// (on the other file system) is placed by the next run.
TEST_F(UploadsOnAMount, AFileLeftBesideTheFolderIsPlacedByTheNextRun)
{
    if (!mount(outDir))
        GTEST_SKIP() << "mounting a small file system over the output folder needs root";
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
    }
    const QString name = u"F0401-AD00000001-202401.XML"_s;
    const QString former = outDir + u".tmp/"_s + name + u"@20240201093015_U1"_s;
    ASSERT_TRUE(QDir().mkpath(outDir + u".tmp"_s));
    ASSERT_TRUE(QFile::copy(outDir + u'/' + name, former));
    ASSERT_TRUE(QFile::remove(outDir + u'/' + name));
    ASSERT_FALSE(MigSameFileSystem(former, outDir));

    auto next = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
    EXPECT_TRUE(next->resultText().contains(u"已補放XML檔:"_s)) << next->resultText().toStdString();
    EXPECT_EQ(placed(outDir), QStringList { name });
    EXPECT_FALSE(QFile::exists(former));
    expectValid({ name });
}

// A temporary folder that lies on another file system than the folder (a mount
// inside it) refuses the document before its commit: no file, no mark.
TEST_F(UploadsOnAMount, ATemporaryFolderOnAnotherFileSystemMarksNothing)
{
    if (!mount(MigTempFolder(outDir)))
        GTEST_SKIP() << "mounting a small file system over the temporary folder needs root";
    expectRefusedBeforeItsCommit();
}

// The same without a mount: a link to a folder of /dev/shm (another file system
// here) stands for the share.
class UploadsBesideAShare : public UploadsOnAMount {
protected:
    void TearDown() override
    {
        if (!shared.isEmpty())
            QDir(shared).removeRecursively();
        UploadsOnAMount::TearDown();
    }
    // A new folder on another file system than the output folder.
    QString otherFileSystem()
    {
        shared = u"/dev/shm/"_s + QFileInfo(outDir).dir().dirName() + u"-share"_s;
        QDir(shared).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(shared));
        EXPECT_FALSE(MigSameFileSystem(shared, outDir)) << "/dev/shm lies on the output folder's file system";
        return shared;
    }
    // Places the bills' files with the batch below, then takes back what the cases put aside.
    void placeFirst(const QString &xNumbers)
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        auto first = run<TAXPB141Job>(kJanuaryDates + u"||sp03="_s + xNumbers);
        ASSERT_EQ(first->FErrors, 0) << first->resultText().toStdString();
    }
    static QByteArray fileBytes(const QString &xFile)
    {
        QFile file(xFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeBytes(const QString &xFile, const QByteArray &xBytes)
    {
        QFile file(xFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xBytes);
    }
    const QString kBatch = u"@20240201093015_U1"_s;
    QString shared;
};

// A committed file an earlier version left unplaced in "<folder>.tmp", on the
// folder's file system or on another one, is placed by the next run.
TEST_F(UploadsBesideAShare, AFileLeftInTheFormerFolderIsPlacedOnEitherFileSystem)
{
    const QString name = u"F0401-AD00000001-202401.XML"_s;
    const QString former = outDir + u".tmp"_s;
    placeFirst(u"AD00000001"_s);
    const QByteArray bytes = fileBytes(outDir + u'/' + name);
    ASSERT_FALSE(bytes.isEmpty());
    for (const bool elsewhere : { false, true }) {
        SCOPED_TRACE(elsewhere ? "another file system" : "the same file system");
        QFile::remove(former);
        QDir(former).removeRecursively();
        if (elsewhere)
            ASSERT_TRUE(QFile::link(otherFileSystem(), former));
        else
            ASSERT_TRUE(QDir().mkpath(former));
        writeBytes(former + u'/' + name + kBatch, bytes);
        ASSERT_TRUE(QFile::remove(outDir + u'/' + name));
        EXPECT_EQ(MigSameFileSystem(former + u'/' + name + kBatch, outDir), !elsewhere);

        auto next = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
        EXPECT_TRUE(next->resultText().contains(u"已補放XML檔:"_s)) << next->resultText().toStdString();
        EXPECT_EQ(placed(outDir), QStringList { name });
        EXPECT_EQ(fileBytes(outDir + u'/' + name), bytes);
        EXPECT_FALSE(QFile::exists(former + u'/' + name + kBatch));
        expectValid({ name });
    }
    QFile::remove(former);
}

// A temporary folder on another file system than the folder refuses the document
// before its commit: no file, no mark, no staging.
TEST_F(UploadsBesideAShare, ATemporaryFolderOnAnotherFileSystemMarksNothing)
{
    ASSERT_TRUE(QFile::link(otherFileSystem(), MigTempFolder(outDir)));
    expectRefusedBeforeItsCommit();
}

// A leftover is placed only when it says what its batch staged: one whose total
// was changed (still valid against the schema) is removed and named, with the advice
// to run again; one of a batch that staged nothing and one whose name the rule does
// not know (a second "@") are removed with a line naming them. Nothing else in the
// temporary folder is touched.
TEST_F(UploadsBesideAShare, LeftoversAreCheckedByWhatTheySay)
{
    const QString one = u"F0401-AD00000001-202401.XML"_s, temp = MigTempFolder(outDir);
    placeFirst(u"AD00000001"_s);
    const QByteArray first = fileBytes(outDir + u'/' + one);
    ASSERT_TRUE(first.contains("<TotalAmount>"));
    QByteArray changed = first;
    const qsizetype from = changed.indexOf("<TotalAmount>") + 13;
    changed.replace(from, changed.indexOf("</TotalAmount>") - from, "999999");
    const QString shown = outDir + u'/' + one;
    const struct {
        const char *name;
        QString file; // the leftover's name in the temporary folder
        QByteArray bytes;
        QString line;
        bool placed;
    } cases[] = {
        { "its total changed", one + kBatch, changed,
            u"前次執行的XML檔內容與暫存不符,不放置,已移除:"_s + shown
                + u" 批次號:20240201093015_U1 已暫存,請勾選[已上傳重新產生]重新執行"_s,
            false },
        { "as staged", one + kBatch, first, u"已補放XML檔:"_s + shown + u" 批次號:20240201093015_U1"_s,
            true },
        { "a batch that staged nothing", one + u"@20240201093016_U1"_s, first,
            u"前次執行的XML檔查無此批次的暫存資料,不放置,已移除:"_s + shown + u" 批次號:20240201093016_U1"_s,
            false },
        { "a second @", one + u"@x"_s + kBatch, first,
            u"前次執行的XML檔名稱不合規則,不放置,已移除:"_s + temp + u'/' + one + u"@x"_s + kBatch, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearFolder();
        writeBytes(temp + u'/' + c.file, c.bytes);
        writeBytes(temp + u"/notes.txt"_s, "kept");
        auto next = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
        const QString result = next->resultText();
        EXPECT_TRUE(result.contains(c.line)) << result.toStdString();
        EXPECT_FALSE(QFile::exists(temp + u'/' + c.file));
        EXPECT_EQ(placed(outDir), c.placed ? QStringList { one } : QStringList());
        if (c.placed) {
            EXPECT_EQ(fileBytes(outDir + u'/' + one), first);
            expectValid({ one });
        }
        EXPECT_EQ(fileBytes(temp + u"/notes.txt"_s), QByteArray("kept"));
    }
}

// One document's file left in both temporary folders (the same message, written
// apart) is placed once: the first found, the other removed with a line.
TEST_F(UploadsBesideAShare, ALeftoverInBothTemporaryFoldersIsPlacedOnce)
{
    const QString one = u"F0401-AD00000001-202401.XML"_s, former = MigFormerTempFolder(outDir);
    placeFirst(u"AD00000001"_s);
    const QByteArray first = fileBytes(outDir + u'/' + one);
    ASSERT_FALSE(first.isEmpty());
    clearFolder();
    writeBytes(MigTempFolder(outDir) + u'/' + one + kBatch, first);
    ASSERT_TRUE(QDir().mkpath(former));
    writeBytes(former + u'/' + one + kBatch, first + "\n");
    auto next = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001"_s);
    const QString result = next->resultText();
    EXPECT_EQ(result.count(u"已補放XML檔:"_s), 1) << result.toStdString();
    EXPECT_TRUE(result.contains(u"前次執行的XML檔已放置或已上傳,不再放置,已移除:"_s + outDir + u'/' + one))
        << result.toStdString();
    EXPECT_EQ(placed(outDir), QStringList { one });
    EXPECT_EQ(fileBytes(outDir + u'/' + one), first);
    EXPECT_FALSE(QFile::exists(former + u'/' + one + kBatch));
    expectValid({ one });
    QDir(former).removeRecursively();
}

// Only a document's own file, not sent and not in the folder yet, is placed: a
// file carrying another invoice than its name, a copy of a file already placed
// and a file of an invoice Turnkey has taken are removed with a line naming them,
// and the advice never asks to send again what was sent.
TEST_F(UploadsBesideAShare, ForeignAndDuplicateLeftoversAreNeverPlaced)
{
    const QString one = u"F0401-AD00000001-202401.XML"_s, two = u"F0401-AD00000002-202401.XML"_s;
    placeFirst(u"AD00000001,AD00000002"_s);
    const QByteArray first = fileBytes(outDir + u'/' + one), second = fileBytes(outDir + u'/' + two);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    struct Case {
        const char *name;
        QString folder, file; // where the leftover lies, under which name
        QByteArray bytes;
        bool keepPlaced; // the placed file is still in the folder
        QString status; // the Turnkey status of the staged invoice
        QString line;
    } cases[] = {
        { "another invoice under this one's name", MigTempFolder(outDir), two, first, false, QString(),
            u"前次執行的XML檔內容與檔名的號碼不符,不放置,已移除:"_s },
        { "a copy of a placed file", outDir + u".tmp"_s, one, first, true, QString(),
            u"前次執行的XML檔已放置或已上傳,不再放置,已移除:"_s },
        { "a file of an invoice sent", outDir + u".tmp"_s, one, first, false, u"C"_s,
            u"前次執行的XML檔已放置或已上傳,不再放置,已移除:"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearFolder();
        if (c.keepPlaced)
            writeBytes(outDir + u'/' + c.file, c.bytes);
        dm->ADOConnection1.execute(u"UPDATE TAXWC SET WC084='"_s + c.status + u"' WHERE WC002='F0401'"_s);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        writeBytes(c.folder + u'/' + c.file + kBatch, c.bytes);

        auto next = run<TAXPB141Job>(kJanuaryDates + u"||sp03=AD00000001,AD00000002"_s);
        const QString result = next->resultText();
        EXPECT_TRUE(result.contains(c.line + outDir + u'/' + c.file + u" 批次號:20240201093015_U1"_s))
            << result.toStdString();
        EXPECT_FALSE(result.contains(u"已補放XML檔:"_s)) << result.toStdString();
        EXPECT_FALSE(result.contains(u"重新執行"_s)) << result.toStdString();
        EXPECT_FALSE(QFile::exists(c.folder + u'/' + c.file + kBatch));
        EXPECT_EQ(placed(outDir), c.keepPlaced ? QStringList { c.file } : QStringList());
    }
    QDir(outDir + u".tmp"_s).removeRecursively();
}
