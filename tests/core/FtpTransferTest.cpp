// FTP/NAS transfers against a loopback FTP server, and packing with 7-Zip.
#include "core/FtpTransfer.h"

#include "core/Global.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test has its own temporary root: the server serves remote/ and downloads land in local/. A
// test calls startServer before open, which needs the port; the opened connection then lives in
// the global frmUploadStatus, not in the fixture.
class FtpTransfer : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The client is closed while the server still runs. This is also reached after a failed
        // open, when frmUploadStatus is already null.
        FtpClose();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            // kill does not wait for the end of the process; without this wait the QProcess could
            // be destroyed while its process still runs.
            server.waitForFinished(5000);
        }
    }

    // Starts the server over remote/; extra options of the server script.
    void startServer(const QStringList &options = {})
    {
        QDir().mkpath(remote());
        server.start(qntest::pythonProgram(),
            QStringList { qntest::sourcePath(u"tests/support/ftp_server.py"_s), remote() } + options);
        QString error;
        // The script prints its port as its first line. Anything that is not a number turns into 0
        // and fails the assertion below, with the script's own error as the message.
        port = qntest::helperFirstLine(server, &error).toInt();
        ASSERT_GT(port, 0) << error.toStdString();
    }
    bool open(bool passive, bool nas, QString &error, const QString &folder = u"*.*"_s)
    {
        return FtpOpen(
            nullptr, true, port, u"127.0.0.1"_s, u"qn"_s, u"s3cret"_s, folder, passive, nas, error);
    }
    QString remote() const { return root.path() + u"/remote"_s; }
    QString local() const { return root.path() + u"/local"_s; }
    void put(const QString &path, const QByteArray &bytes, const QDateTime &time)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The bytes must reach the file before its time is set; a later write of the buffer at
        // closing would move the modification time again.
        file.flush();
        file.setFileTime(time, QFileDevice::FileModificationTime);
    }
    QByteArray contents(const QString &path)
    {
        QFile file(path);
        // A missing file gives a text of its own, so it cannot pass for an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Declared before the server and so destroyed after it: the folder outlives the process that
    // serves it.
    QTemporaryDir root;
    QProcess server;
    int port = 0;
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
};

TEST_F(FtpTransfer, UploadsAndDownloadsOnlyTheFilteredFileKeepingItsDate)
{
    startServer();
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
    // Line ends, a NUL and a high byte show that the transfer is binary. The length is passed
    // because a plain conversion would stop at the NUL.
    put(remote() + u"/BIN/ZUZuri_V3.EXE"_s, QByteArray("\r\n\x00\xff binary", 12), stamp);
    put(remote() + u"/BIN/OTHER.EXE"_s, "other", stamp);
    QString error;
    ASSERT_TRUE(open(true, false, error)) << error.toStdString();
    EXPECT_EQ(frmUploadStatus()->meResult.value(0), u"Connected..."_s);
    EXPECT_EQ(frmUploadStatus()->CurrentDirEdit, u"/"_s);
    // The start folder holds just BIN, and a folder shows <DIR> in the column where a file shows
    // its size.
    ASSERT_EQ(frmUploadStatus()->ListView.size(), 1);
    EXPECT_EQ(frmUploadStatus()->ListView[0].Caption, u"BIN"_s);
    EXPECT_EQ(frmUploadStatus()->ListView[0].SubItems.value(0), u"<DIR>"_s);

    QString text;
    // The part before the last separator, backslash or slash, is the remote folder, and the rest
    // filters the names in it.
    ASSERT_TRUE(FtpDownloadFiles(local(), u"BIN\\ZUZuri_V3.EXE"_s, text)) << text.toStdString();
    EXPECT_EQ(contents(local() + u"/ZUZuri_V3.EXE"_s), QByteArray("\r\n\x00\xff binary", 12));
    EXPECT_FALSE(QFile::exists(local() + u"/OTHER.EXE"_s));
    EXPECT_EQ(QFileInfo(local() + u"/ZUZuri_V3.EXE"_s).lastModified(), stamp);
    EXPECT_EQ(frmUploadStatus()->CurrentDirEdit, u"/BIN"_s);

    // Mode 1 skips a file of the same date; mode 2 fetches it again.
    put(local() + u"/ZUZuri_V3.EXE"_s, "changed", stamp);
    // The current folder is already /BIN here, yet BIN/ is named again and found, so the folder
    // part is not appended to the current one. The local bytes differ while the date is equal,
    // which shows that the date decides.
    ASSERT_TRUE(FtpDownloadFiles(local(), u"BIN/ZUZuri_V3.EXE"_s, text));
    EXPECT_TRUE(text.contains(local() + u"\\ZUZuri_V3.EXE已存在相同日期.略過..."_s)) << text.toStdString();
    EXPECT_EQ(contents(local() + u"/ZUZuri_V3.EXE"_s), "changed");
    // The value is a zero-based index: 1 selects mode 2.
    frmUploadStatus()->cboUpdateMode = 1;
    ASSERT_TRUE(FtpDownloadFiles(local(), u"BIN/ZUZuri_V3.EXE"_s, text));
    EXPECT_EQ(contents(local() + u"/ZUZuri_V3.EXE"_s), QByteArray("\r\n\x00\xff binary", 12));

    // Upload into the current remote folder; a missing file is reported.
    put(local() + u"/up.bin"_s, QByteArray("\x00\r\n\x01", 4), stamp);
    // Lands in BIN because the downloads above left the connection there, so these steps cannot be
    // reordered.
    ASSERT_TRUE(FtpUploadFiles(local(), u"up.bin"_s, text)) << text.toStdString();
    EXPECT_EQ(contents(remote() + u"/BIN/up.bin"_s), QByteArray("\x00\r\n\x01", 4));
    EXPECT_FALSE(FtpUploadFiles(local(), u"none.bin"_s, text));
    // Exactly one message also shows that none of the earlier transfers raised one.
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.text, u"XXX 上傳檔案有誤:"_s + local() + u"\\none.bin"_s);
    // The password given by open must not turn up in the transfer's text.
    EXPECT_FALSE(text.contains(u"s3cret"_s));
}

TEST_F(FtpTransfer, RetriesADroppedConnectionInTheOtherPassiveMode)
{
    // The first connection is dropped and passive data connections are refused:
    // only the switch to active mode lists the start folder.
    startServer({ u"--drop"_s, u"1"_s, u"--no-pasv"_s });
    put(remote() + u"/a.txt"_s, "a", QDateTime::currentDateTime());
    QString error;
    ASSERT_TRUE(open(true, false, error)) << error.toStdString();
    EXPECT_FALSE(frmUploadStatus()->IdFTP1.passive);
    ASSERT_EQ(frmUploadStatus()->ListView.size(), 1);
    EXPECT_EQ(frmUploadStatus()->ListView[0].SubItems.value(0), u"         1"_s);
}

TEST_F(FtpTransfer, TenFailuresReleaseTheStatus)
{
    startServer({ u"--drop"_s, u"10"_s });
    // Filled beforehand to show that FtpOpen clears it: this failure is told by the return value
    // and the null status, not by an error text.
    QString error = u"x"_s;
    EXPECT_FALSE(open(true, false, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(frmUploadStatus(), nullptr);
}

TEST_F(FtpTransfer, NasFilterIsARegularExpressionOrElseAMask)
{
    startServer();
    const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
    // Thumbs.db matches *.* but is missing from each expected list: it is left out even when all
    // files are asked for.
    for (const QString &name : { u"a1.txt"_s, u"b2.txt"_s, u"c.dat"_s, u"Thumbs.db"_s })
        put(remote() + u"/NAS/"_s + name, name.toUtf8(), stamp);
    QString error, text;
    ASSERT_TRUE(open(true, true, error)) << error.toStdString();
    struct Case {
        QString filter;
        QStringList fetched;
    };
    const QList<Case> cases {
        { u"NAS/.*[0-9][.]txt"_s, { u"a1.txt"_s, u"b2.txt"_s } },
        { u"NAS/*.dat"_s, { u"c.dat"_s } }, // not a valid expression: a mask
        { u"NAS/*.*"_s, { u"a1.txt"_s, u"b2.txt"_s, u"c.dat"_s } },
    };
    for (const Case &c : cases) {
        // Emptied for each case; otherwise files of an earlier case would be listed too, and those
        // of equal date would be skipped, not fetched.
        QDir(local()).removeRecursively();
        EXPECT_TRUE(FtpDownloadFiles(local(), c.filter, text))
            << "FtpDownloadFiles(" << c.filter.toStdString() << ")";
        QStringList files = QDir(local()).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, c.fetched) << "FtpDownloadFiles(" << c.filter.toStdString() << ")";
    }
    EXPECT_TRUE(text.contains(u"download NAS/*.*"_s)) << text.toStdString();
}

TEST(Zip7zFileList, PacksTheListedFilesOrReportsMissing7Zip)
{
    qntest::ScopedGlb glb;
    QTemporaryDir root;
    // This BIN folder is never created, so 7-Zip can be found through PATH alone.
    glb.glb.ExePath = root.path() + u"/BIN/"_s;
    const QString work = root.path() + u"/work"_s;
    QDir().mkpath(work);
    for (const QString &name : { u"a.txt"_s, u"b.txt"_s, u"c.txt"_s }) {
        QFile file(work + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    QStringList log;
    // The space in the name checks that the archive path reaches 7-Zip as one argument.
    const QString archive = root.path() + u"/out put.7z"_s;
    ASSERT_EQ(Zip7zFileList(nullptr, archive, work, { u"a.txt"_s, u"c.txt"_s }, log), 0);
    QProcess list;
    // With -slt the listing has a "Path = " line for each entry, which the checks below search
    // for.
    list.start(u"7z"_s, { u"l"_s, u"-slt"_s, archive });
    ASSERT_TRUE(list.waitForFinished(30000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(u"Path = a.txt"_s)) << listing.toStdString();
    EXPECT_TRUE(listing.contains(u"Path = c.txt"_s)) << listing.toStdString();
    EXPECT_FALSE(listing.contains(u"Path = b.txt"_s)) << listing.toStdString();
    // A listed file that does not exist gives -3, apart from the -1 below for a 7-Zip that is not
    // found.
    EXPECT_EQ(Zip7zFileList(nullptr, root.path() + u"/bad.7z"_s, work, { u"missing.txt"_s }, log), -3);

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    // Removes the list left by the earlier calls, so the one read below must come from the failing
    // call: it is written even though 7-Zip cannot be started.
    QFile::remove(work + u"/FILELIST.TXT"_s);
    EXPECT_EQ(Zip7zFileList(nullptr, archive, work, { u"b.txt"_s }, log), -1);
    // Put back before the remaining checks, as a failing ASSERT returns at once and would leave
    // later tests without a PATH.
    qputenv("PATH", path);
    EXPECT_EQ(log.value(0), u"XXX 找不到"_s + glb.glb.ExePath + u"7z"_s);
    QFile written(work + u"/FILELIST.TXT"_s);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "b.txt\r\n");
}

} // namespace
