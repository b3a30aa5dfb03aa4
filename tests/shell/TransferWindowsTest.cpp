// The windows of the transfers while real transfers run: FTP against a loopback
// server, block copies of the attachment client against the in-process document
// service, packing with 7-Zip; and no window without an interactive screen.
#include "shell/TransferWindows.h"

#include "core/FtpTransfer.h"
#include "core/Global.h"
#include "data/AttachClient.h"
#include "data/DataModuleFixture.h"
#include "platform/AppServer.h"
#include "platform/MessageService.h"
#include "support/OnScreenDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The transfer windows installed, on screen or not, for the lifetime of the object.
class ScopedTransferWindows {
public:
    // Members are initialised in the order of their declaration, so windows must stay declared
    // before m_previous, whose initialiser installs it.
    explicit ScopedTransferWindows(bool onScreen)
        : windows(std::make_shared<TransferWindows>()), m_previous(installTransferObserver(windows))
    {
        m_messages = plat::installMessageService(onScreen ? std::make_shared<qntest::OnScreenMessages>()
                                                          : std::make_shared<plat::HeadlessMessageService>());
    }
    // Both services are put back while windows still holds its reference, so the observer is
    // replaced before this object lets go of it.
    ~ScopedTransferWindows()
    {
        installTransferObserver(m_previous);
        plat::installMessageService(m_messages);
    }
    std::shared_ptr<TransferWindows> windows;

private:
    std::shared_ptr<TransferObserver> m_previous;
    std::shared_ptr<plat::MessageService> m_messages;
};

QStringList visibleTitles()
{
    QStringList titles;
    // The application also lists hidden top-level windows, so these are filtered out.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            titles.append(widget->windowTitle());
    return titles;
}

// What the copy progress showed while the transfer ran.
struct ProgressSeen {
    bool seen = false;
    QString title, label, file;
    // The starting values are the opposite of what the copy test expects, so a window that was not
    // observed cannot pass the checks.
    bool modal = false, buttonEnabled = true;
    QSize size;
    QList<int> positions;
};

// Looks at the progress window whenever the transfer lets the events run.
void watchProgress(TransferWindows &windows, ProgressSeen &seen, QObject *owner)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [&windows, &seen] {
        const TfrmProgress *form = windows.progressWindow();
        // There may be no window yet, or none any more, whenever the timer fires.
        if (!form || !form->isVisible())
            return;
        seen.seen = true;
        seen.title = form->windowTitle();
        seen.label = form->LabelFile->text();
        seen.file = form->LabelFile->toolTip();
        seen.modal = form->windowModality() == Qt::ApplicationModal;
        seen.buttonEnabled = form->Button->isEnabled();
        seen.size = form->size();
        // A position is added only when it differs from the last one, so the list does not depend
        // on how often the timer fired.
        if (seen.positions.isEmpty() || seen.positions.last() != form->ProgressBar->value())
            seen.positions.append(form->ProgressBar->value());
    });
    // An interval of 0 fires at each pass of the event loop, which catches even short steps of a
    // transfer.
    timer->start(0);
}

class TransferWindowsFtp : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The client disconnects before the server is killed. Windows given to deleteLater would
        // otherwise stay, as no event loop is running to delete them, so their events are sent by
        // hand.
        FtpClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The test of the failed open starts no server, so there may be no process to end.
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    void startServer()
    {
        QDir().mkpath(remote());
        server.start(qntest::pythonProgram(),
            QStringList { qntest::sourcePath(u"tests/support/ftp_server.py"_s), remote() });
        QString error;
        // The helper prints its port as its first line. If it does not come up, toInt gives 0 and
        // the ASSERT shows the error text.
        port = qntest::helperFirstLine(server, &error).toInt();
        ASSERT_GT(port, 0) << error.toStdString();
        QDir().mkpath(remote() + u"/BIN"_s);
        QFile file(remote() + u"/BIN/ZUZuri_V3.EXE"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'u'));
    }
    bool open(QWidget *owner, QString &error)
    {
        return FtpOpen(owner, true, port, u"127.0.0.1"_s, u"qn"_s, u"s3cret"_s, u"*.*"_s, true, false, error);
    }
    QString remote() const { return root.path() + u"/remote"_s; }
    QString local() const { return root.path() + u"/local"_s; }

    // Declared before the server, so the folder is removed only after the process object is gone.
    QTemporaryDir root;
    QProcess server;
    int port = 0;
    qntest::ScopedGlb glb;
};

} // namespace

TEST_F(TransferWindowsFtp, TheStatusWindowShowsTheTransferUntilItCloses)
{
    startServer();
    ScopedTransferWindows scoped(true);
    QWidget owner;
    QString error;
    ASSERT_TRUE(open(&owner, error)) << error.toStdString();
    TfrmUploadStatusWindow *window = scoped.windows->statusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // With an owner the form is still a window of its own and not embedded in the parent.
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &owner);
    EXPECT_EQ(window->windowTitle(), u"傳送狀態"_s);
    const QTreeWidgetItem *header = window->ListView->headerItem();
    QStringList columns;
    for (int i = 0; i < header->columnCount(); ++i)
        columns.append(header->text(i));
    EXPECT_EQ(columns, (QStringList { u"檔名"_s, u"大小"_s, u"日期"_s, u"時間"_s, u"屬性"_s }));
    EXPECT_EQ(window->cboUpdateMode->currentText(), u"1.以較新日期更新(速度較快)"_s);
    EXPECT_EQ(window->btnRefresh->text(), u"重新顯示"_s);
    EXPECT_EQ(window->CurrentDirEdit->text(), u"/"_s);
    EXPECT_EQ(window->lblRemoteIP->text(), u"127.0.0.1"_s);
    // The server's root holds just the BIN folder, and a folder shows "<DIR>" in the size column.
    ASSERT_EQ(window->ListView->topLevelItemCount(), 1);
    EXPECT_EQ(window->ListView->topLevelItem(0)->text(0), u"BIN"_s);
    EXPECT_EQ(window->ListView->topLevelItem(0)->text(1), u"<DIR>"_s);
    EXPECT_EQ(window->meResult->toPlainText(), u"Connected..."_s);

    // The lines of the download show in the window as they come.
    QString text;
    // The backslash path is split into a remote folder and a file name. The transfer changes into
    // that folder, which is why the directory field then shows "/BIN".
    ASSERT_TRUE(FtpDownloadFiles(local(), u"BIN\\ZUZuri_V3.EXE"_s, text)) << text.toStdString();
    EXPECT_TRUE(window->meResult->toPlainText().contains(u"ZUZuri_V3.EXE downloading..."_s))
        << window->meResult->toPlainText().toStdString();
    EXPECT_EQ(window->CurrentDirEdit->text(), u"/BIN"_s);

    // The window's mode is the status's mode.
    window->cboUpdateMode->setCurrentIndex(1);
    // The choice in the window must reach the shared status object at once, without a further
    // click.
    EXPECT_EQ(frmUploadStatus()->cboUpdateMode, 1);

    FtpClose();
    // The pointer is cleared and the window hidden as soon as the connection closes. The local
    // window pointer must not be used after this.
    EXPECT_EQ(scoped.windows->statusWindow(), nullptr);
    EXPECT_FALSE(visibleTitles().contains(u"傳送狀態"_s));
}

TEST_F(TransferWindowsFtp, AFailedOpenLeavesNoWindow)
{
    ScopedTransferWindows scoped(true);
    QString error;
    port = 1; // nothing listens
    EXPECT_FALSE(open(nullptr, error));
    // Runs pending deletions first, so the checks see the final state after the failed open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scoped.windows->statusWindow(), nullptr);
    EXPECT_FALSE(visibleTitles().contains(u"傳送狀態"_s));
}

TEST_F(TransferWindowsFtp, NoWindowWithoutAScreen)
{
    startServer();
    ScopedTransferWindows scoped(false);
    QString error;
    ASSERT_TRUE(open(nullptr, error)) << error.toStdString();
    QString text;
    // The download itself must work the same without a window.
    ASSERT_TRUE(FtpDownloadFiles(local(), u"BIN\\ZUZuri_V3.EXE"_s, text)) << text.toStdString();
    EXPECT_EQ(scoped.windows->statusWindow(), nullptr);
    EXPECT_FALSE(visibleTitles().contains(u"傳送狀態"_s));
}

// ----- block copies of the attachment client

namespace {

class TransferWindowsCopy : public qntest::DataModuleFixture {
protected:
    void SetUp() override
    {
        // The base class has to set up dm and Glb first, and the server and database names must be
        // in place before DoSocketConnect uses them.
        DataModuleFixture::SetUp();
        Glb->ZTAppServer = plat::inProcessAppServerName();
        Glb->ApDBName = u"DEMO"_s;
        dm->CompanyID = u"C01"_s;
        ASSERT_TRUE(dm->DoSocketConnect());
        // The block size is static and shared by all clients, so a test that changes it would
        // affect later ones unless it is restored.
        savedBlock = TDMSTierClient::BlockSize;
    }
    void TearDown() override
    {
        TDMSTierClient::BlockSize = savedBlock;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataModuleFixture::TearDown();
    }
    QString writeFile(int size)
    {
        const QString path = root.path() + u"/in/copied-file.pdf"_s;
        QDir().mkpath(root.path() + u"/in"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // The file object closes when the method returns, so the bytes are written before the
        // caller starts the copy.
        return path;
    }
    // Upload and download have to build the same name from the same document number, or the file
    // would not be found again.
    static QString remoteName(const QString &docID)
    {
        return TDMSTierClient::RemoteFileName(
            Glb->InstallPath + u"DocLib\\"_s, docID, u"1"_s, u"copied-file.pdf"_s);
    }
    // TearDown also runs when SetUp stops at its ASSERT before saving. This value is then the one
    // written back.
    int savedBlock = 65536;
};

} // namespace

TEST_F(TransferWindowsCopy, TheProgressShowsWhileTheBlocksGoBothWays)
{
    ScopedTransferWindows scoped(true);
    // Small blocks make the progress visible: 4000 bytes in blocks of 1000 are four steps of 25
    // percent, so the bar shows 0, 25, 50, 75 and 100.
    TDMSTierClient::BlockSize = 1000;
    const QString file = writeFile(4000);
    QObject owner;
    ProgressSeen up;
    watchProgress(*scoped.windows, up, &owner);
    ASSERT_GE(dm->DocLib->putFile(file, remoteName(u"D000000001"_s)), 0);
    EXPECT_TRUE(up.seen);
    EXPECT_EQ(up.title, u"Copying..."_s);
    EXPECT_EQ(up.file, file);
    // The label is checked by its ending only, while the tool tip must hold the full path.
    EXPECT_TRUE(up.label.endsWith(u"copied-file.pdf"_s)) << up.label.toStdString();
    EXPECT_TRUE(up.modal);
    EXPECT_FALSE(up.buttonEnabled);
    EXPECT_EQ(up.size, QSize(394, 149));
    EXPECT_EQ(up.positions, (QList<int> { 0, 25, 50, 75, 100 }));
    EXPECT_EQ(scoped.windows->progressWindow(), nullptr);
    EXPECT_FALSE(visibleTitles().contains(u"Copying..."_s));

    ProgressSeen down;
    // The first watcher still runs, as it has the same owner, and goes on writing to up. The
    // checks on up are therefore done before this point.
    watchProgress(*scoped.windows, down, &owner);
    const QString target = root.path() + u"/out/copied-file.pdf"_s;
    ASSERT_EQ(dm->DocLib->getFile(remoteName(u"D000000001"_s), target), 0);
    EXPECT_TRUE(down.seen);
    EXPECT_EQ(down.file, target);
    // value() returns 0 for an index outside the list, so an empty list fails the check instead of
    // crashing.
    EXPECT_EQ(down.positions.value(down.positions.size() - 1), 100);
    EXPECT_FALSE(visibleTitles().contains(u"Copying..."_s));
}

TEST_F(TransferWindowsCopy, NoProgressWithoutAScreen)
{
    ScopedTransferWindows scoped(false);
    TDMSTierClient::BlockSize = 1000;
    QObject owner;
    ProgressSeen seen;
    watchProgress(*scoped.windows, seen, &owner);
    ASSERT_GE(dm->DocLib->putFile(writeFile(3000), remoteName(u"D000000002"_s)), 0);
    // Gives the watcher one more chance to find a window that should not be there.
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen.seen);
    EXPECT_EQ(scoped.windows->progressWindow(), nullptr);
}

TEST(TransferWindowsPack, TheProgressShowsWhile7ZipPacks)
{
    qntest::ScopedGlb glb;
    QTemporaryDir root;
    Glb->ExePath = root.path() + u"/BIN/"_s;
    QFile list(root.path() + u"/a.txt"_s);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("packed");
    // The text must be on disk before 7-Zip, a separate process, reads it.
    list.close();
    for (const bool onScreen : { true, false }) {
        // Built inside the loop, so each pass installs its own windows and restores the services
        // before the next.
        ScopedTransferWindows scoped(onScreen);
        QObject owner;
        ProgressSeen seen;
        watchProgress(*scoped.windows, seen, &owner);
        // Each pass has its own archive, so the file of the first cannot satisfy the existence
        // check of the second.
        const QString archive = root.path() + (onScreen ? u"/one.7z"_s : u"/two.7z"_s);
        QStringList log;
        ASSERT_EQ(Zip7zFileList(nullptr, archive, root.path(), { u"a.txt"_s }, log), 0)
            << log.join(u'\n').toStdString();
        EXPECT_TRUE(QFile::exists(archive));
        // The watcher sees the window only if packing lets events run while 7-Zip works. Off
        // screen it must see nothing, although the archive is written in both passes.
        EXPECT_EQ(seen.seen, onScreen);
        if (onScreen) {
            EXPECT_EQ(seen.title, u"Copying..."_s);
            EXPECT_EQ(seen.file, archive);
        }
        EXPECT_EQ(scoped.windows->progressWindow(), nullptr);
    }
}
