// Online update and remote-help download against a loopback FTP server, and the
// attachment manager against the in-process document service.
#include "shell/OnlineUpdate.h"
#include "shell/frmAttach.h"

#include "core/FtpTransfer.h"
#include "core/Global.h"
#include "data/AttachClient.h"
#include "data/DataModuleFixture.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/UiServices.h"
#include "support/ChosenFile.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Opened {
    QString target;
    QStringList arguments;
};

// Records what the program starts through the shell.
class ArgumentsRecordingShell : public plat::ShellService {
public:
    bool open(const QString &target, const QStringList &arguments, QString &) override
    {
        opened.append({ target, arguments });
        return true;
    }
    bool openAndWait(const QString &target, const QStringList &arguments, QString &error) override
    {
        // Waiting starts land in the same list as plain ones, so a test sees what was started but
        // not which of the two calls was used.
        return open(target, arguments, error);
    }
    bool showProperties(const QString &, QString &) override { return true; }
    bool showOnScreenKeyboard(QString &) override { return true; }
    QList<Opened> opened;
};

// Swaps the recording shell in for the lifetime of the object. The shared pointer stays reachable,
// so a test can read the recorded starts while the service is installed.
class ScopedShell {
public:
    ScopedShell() : shell(std::make_shared<ArgumentsRecordingShell>())
    {
        // Installing returns the service that was active before; it is kept so that the destructor
        // can put it back.
        previous = plat::installShellService(shell);
    }
    ~ScopedShell() { plat::installShellService(previous); }
    std::shared_ptr<ArgumentsRecordingShell> shell;
    std::shared_ptr<plat::ShellService> previous;
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one and shows up readably
    // in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this function, not the calling test, which goes on and fails at its
// own checks.
void put(const QString &path, const QByteArray &bytes, const QDateTime &time = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Buffered bytes written after the time was set would change the modification time again, so
    // they are flushed first.
    file.flush();
    if (time.isValid())
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A short stand-in for long contents in failure output.
QString digest(const QByteArray &bytes)
{
    return QString::number(bytes.size()) + u':'
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Repeatable test data with values from 0 to 250. With seed 1 the bytes run 1, 8, 15 and so on,
// and index 36 gives 253 % 251 = 2. The pattern repeats every 251 bytes, which does not divide a
// 1024-byte block, so lost or swapped blocks change the digest.
QByteArray bytesOf(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) % 251);
    return bytes;
}

TEST(UpdatePaths, UtilityBesideTheProgramFolder)
{
    struct Case {
        QString folder, version, target, remote, utility;
    };
    const QList<Case> cases {
        { u"C:\\X\\BIN"_s, u"V3"_s, u"C:\\X\\BIN"_s, u"BIN\\ZUZuri_V3.EXE"_s,
            u"C:\\X\\BIN\\ZUZuri_V3.EXE"_s },
        { u"C:\\X\\BIN\\"_s, u"V2"_s, u"C:\\X\\BIN"_s, u"BIN\\ZUZuri_V2.EXE"_s,
            u"C:\\X\\BIN\\ZUZuri_V2.EXE"_s },
        { u"D:\\QN\\PROG\\"_s, u"V3"_s, u"D:\\QN\\BIN"_s, u"BIN\\ZUZuri_V3.EXE"_s,
            u"D:\\QN\\BIN\\ZUZuri_V3.EXE"_s },
        { u"/opt/qn/BIN/"_s, u"V3"_s, u"/opt/qn\\BIN"_s, u"BIN\\ZUZuri_V3.EXE"_s,
            u"/opt/qn\\BIN\\ZUZuri_V3.EXE"_s },
    };
    for (const Case &c : cases) {
        const TUpdatePaths paths = UpdatePaths(c.folder, c.version);
        EXPECT_EQ(paths.targetFolder, c.target) << "UpdatePaths(" << c.folder.toStdString() << ")";
        EXPECT_EQ(paths.remoteFile, c.remote) << "UpdatePaths(" << c.folder.toStdString() << ")";
        EXPECT_EQ(paths.utility, c.utility) << "UpdatePaths(" << c.folder.toStdString() << ")";
    }
}

// ----- online update and remote help

class OnlineUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Settings go to a file in the temporary folder, so the login tests can write a user and a
        // password without touching the real ones.
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        // The closing slash matters: the tests append file names directly to ExePath.
        Glb->ExePath = root.path() + u"/install/BIN/"_s;
        QDir().mkpath(Glb->ExePath);
    }
    void TearDown() override
    {
        // The remote-help test leaves its transfer open, so the connection is closed while the
        // server is still running.
        FtpClose();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
        plat::settings::setFile(QString());
    }

    // The loopback server over remote/ (failed logins answered at once); with cut,
    // every download breaks off after its first block.
    void startServer(bool cut = false)
    {
        QDir().mkpath(remote());
        // In cut mode sendfile is switched off because it would bypass FileProducer. The
        // replacement producer hands out one block of 1024 bytes and raises an error on the second
        // call, so the client sees the connection break in mid-file.
        const QString code = uR"(import runpy, sys
import pyftpdlib.handlers as h
h.FTPHandler.auth_failed_timeout = 0
if sys.argv[1] == "cut":
    h.FTPHandler.use_sendfile = False
    class Cut(h.FileProducer):
        buffer_size = 1024
        sent = False
        def more(self):
            if self.sent:
                raise RuntimeError("cut")
            self.sent = True
            return super().more()
    h.FileProducer = Cut
sys.argv = sys.argv[2:]
runpy.run_path(sys.argv[0], run_name="__main__")
)"_s;
        // With -c, Python puts "-c" in argv[0], the mode in argv[1], the script in argv[2] and the
        // folder in argv[3]. The inline code drops the first two, so the server script sees the
        // arguments it would get when started directly.
        const QStringList arguments { u"-c"_s, code, cut ? u"cut"_s : u"whole"_s,
            qntest::sourcePath(u"tests/support/ftp_server.py"_s), remote() };
        server.start(qntest::pythonProgram(), arguments);
        QString error;
        // The server announces its port on its first output line. Text that is not a number
        // converts to 0, so the check below also catches a server that did not start.
        port = qntest::helperFirstLine(server, &error).toInt();
        ASSERT_GT(port, 0) << error.toStdString();
    }
    // Replaces the login the form took from the settings with that of the loopback server.
    // startServer() must have run before, since it sets the port.
    void fill(TfrmQNUpdateV3 &form, const QString &password = u"s3cret"_s)
    {
        form.edFTP->setText(u"127.0.0.1"_s);
        form.edUser->setText(u"qn"_s);
        form.edPassword->setText(password);
        form.edPort->setText(QString::number(port));
    }
    QString remote() const { return root.path() + u"/remote"_s; }
    QString utility() const { return root.path() + u"/install/BIN/ZUZuri_V3.EXE"_s; }
    QStringList boxes()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    // Members are destroyed in reverse order, so the folder declared first goes last, after the
    // server process that serves files from it.
    QTemporaryDir root;
    QProcess server;
    int port = 0;
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    ScopedShell shell;
};

TEST_F(OnlineUpdate, AutomaticStartFetchesTheUtilityAndStartsItInUpdateMode)
{
    startServer();
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
    put(remote() + u"/BIN/ZUZuri_V3.EXE"_s, bytesOf(5000, 1), stamp);
    // The other version is on the server as well, so its absence from the local folder later shows
    // that only the chosen one is fetched.
    put(remote() + u"/BIN/ZUZuri_V2.EXE"_s, "v2", stamp);
    // The local copy is thirty days older, so the dates differ and the download is not skipped.
    put(utility(), "old utility", stamp.addDays(-30));

    TfrmQNUpdateV3 form;
    fill(form);
    // One second after the start the update runs without a click.
    form.Timer1->start();
    QEventLoop loop;
    QObject::connect(&form, &QDialog::finished, &loop, &QEventLoop::quit);
    // Limits the wait: if the dialog never finishes, the loop ends after 20 seconds and the checks
    // below fail instead of the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(form.result(), QDialog::Accepted) << form.meResult->toPlainText().toStdString();
    // A timer still running would start the update a second time.
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(digest(contents(utility())), digest(bytesOf(5000, 1)));
    // The downloaded file takes over the server's time. The second run below depends on this,
    // because it skips the download when both dates are equal.
    EXPECT_EQ(QFileInfo(utility()).lastModified(), stamp);
    EXPECT_FALSE(QFile::exists(root.path() + u"/install/BIN/ZUZuri_V2.EXE"_s));
    EXPECT_FALSE(QFileInfo::exists(root.path() + u"/install/BIN/~download"_s));
    ASSERT_EQ(shell.shell->opened.size(), 1);
    EXPECT_EQ(shell.shell->opened[0].target, utility());
    EXPECT_EQ(shell.shell->opened[0].arguments, QStringList { u"/U"_s });
    const QString text = form.meResult->toPlainText();
    EXPECT_TRUE(
        text.startsWith(u" 稍候約一分鐘後，出現下一畫面:\n      線上更新(UTYJB16),會自動[執行]...\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"ZUZuri_V3.EXE downloading..."_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"s3cret"_s));
    // After the update no transfer is left open, unlike after the remote help.
    EXPECT_EQ(frmUploadStatus(), nullptr);

    // The same date again: the local utility is kept and started.
    TfrmQNUpdateV3 again;
    fill(again);
    again.btnUpdateClick();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(again.meResult->toPlainText().contains(u"已存在相同日期.略過..."_s));
    EXPECT_EQ(digest(contents(utility())), digest(bytesOf(5000, 1)));
    // The recorder is shared by both forms, so the count is one start from each.
    EXPECT_EQ(shell.shell->opened.size(), 2);
}

TEST_F(OnlineUpdate, AnInterruptedDownloadKeepsTheOldUtility)
{
    startServer(true);
    // At 50000 bytes the file is far longer than the single block the server delivers, and its
    // date is newer than the local one, so a download is attempted and breaks off.
    put(remote() + u"/BIN/ZUZuri_V3.EXE"_s, bytesOf(50000, 2), QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    put(utility(), "old utility", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));

    TfrmQNUpdateV3 form;
    fill(form);
    form.btnUpdateClick();
    // The old content must survive whole, which rules out writing the download straight over the
    // local utility.
    EXPECT_EQ(digest(contents(utility())), digest("old utility"));
    EXPECT_TRUE(form.meResult->toPlainText().contains(u"ZUZuri_V3.EXE:"_s))
        << form.meResult->toPlainText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.path() + u"/install/BIN/~download"_s));
    // The old utility still takes over.
    ASSERT_EQ(shell.shell->opened.size(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(OnlineUpdate, FailuresAreReportedAndTheProgramStays)
{
    startServer();
    // The folder exists but is empty, so the failure below concerns the missing file and not a
    // missing folder.
    QDir().mkpath(remote() + u"/BIN"_s);

    // A refused login: the message, the dialog stays open for another try.
    TfrmQNUpdateV3 login;
    fill(login, u"wrong"_s);
    login.btnUpdateClick();
    EXPECT_EQ(boxes(), QStringList { u"登入更新網站失敗!"_s });
    // Rejected is also the result of a QDialog that has not finished, so this check holds while
    // the dialog is still open.
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_FALSE(login.meResult->toPlainText().contains(u"wrong"_s));

    // Nothing to fetch and no local utility: nothing would take over, so no OK.
    messages->clear();
    TfrmQNUpdateV3 missing;
    fill(missing);
    missing.btnUpdateClick();
    EXPECT_EQ(missing.result(), QDialog::Rejected);
    ASSERT_EQ(boxes().size(), 1);
    // The slashes are mixed because the path is built as in UpdatePaths: the part before BIN is
    // kept and the rest is joined with backslashes.
    EXPECT_TRUE(boxes()[0].startsWith(root.path() + u"/install\\BIN\\ZUZuri_V3.EXE:"_s))
        << boxes()[0].toStdString();
    EXPECT_TRUE(missing.meResult->toPlainText().contains(boxes()[0]));
    EXPECT_TRUE(shell.shell->opened.isEmpty());
    EXPECT_FALSE(
        ShowOnlineUpdate(true, true, u"127.0.0.1"_s, u"qn"_s, u"s3cret"_s, QString::number(port), u"V3"_s));

    // Cancel closes without OK; without the automatic start nothing runs.
    missing.btnCancelClick();
    EXPECT_EQ(missing.result(), QDialog::Rejected);
    // With a file now available, the next two calls differ only in their second argument, the
    // automatic start, so the different results come from that alone.
    put(remote() + u"/BIN/ZUZuri_V2.EXE"_s, "v2");
    EXPECT_FALSE(
        ShowOnlineUpdate(true, false, u"127.0.0.1"_s, u"qn"_s, u"s3cret"_s, QString::number(port), u"V2"_s));
    EXPECT_TRUE(
        ShowOnlineUpdate(true, true, u"127.0.0.1"_s, u"qn"_s, u"s3cret"_s, QString::number(port), u"V2"_s));
    EXPECT_EQ(contents(root.path() + u"/install/BIN/ZUZuri_V2.EXE"_s), QByteArray("v2"));
}

TEST_F(OnlineUpdate, RemoteHelpFetchesTheSupportProgramIntoTheProgramFolder)
{
    startServer();
    put(remote() + u"/VNC_OneClick/OneClickVNC.EXE"_s, bytesOf(3000, 3));
    put(remote() + u"/VNC_OneClick/vnc.ini"_s, "[vnc]");
    // Placed on the server to show that the remote help does not fetch the update utility too.
    put(remote() + u"/BIN/ZUZuri_V3.EXE"_s, "not this");

    TfrmQNUpdateV3 form;
    fill(form);
    form.btnVNCClick();
    // The files land directly in the program folder, without the VNC_OneClick folder they have on
    // the server.
    EXPECT_EQ(digest(contents(Glb->ExePath + u"OneClickVNC.EXE"_s)), digest(bytesOf(3000, 3)));
    EXPECT_EQ(contents(Glb->ExePath + u"vnc.ini"_s), QByteArray("[vnc]"));
    EXPECT_FALSE(QFile::exists(utility()));
    // Two files are fetched, but only the program is started; the settings file merely lies beside
    // it.
    ASSERT_EQ(shell.shell->opened.size(), 1);
    EXPECT_EQ(shell.shell->opened[0].target, Glb->ExePath + u"OneClickVNC.EXE"_s);
    EXPECT_TRUE(shell.shell->opened[0].arguments.isEmpty());
    EXPECT_TRUE(messages->recorded().isEmpty());
    // The transfer stays open until the dialog goes.
    EXPECT_NE(frmUploadStatus(), nullptr);
}

// The login comes from the settings; no password is built in, and without one
// neither the update nor the remote help connects.
TEST_F(OnlineUpdate, TheLoginComesFromTheSettingsWithoutABuiltInPassword)
{
    startServer();
    {
        // The form fills its login fields when it is constructed, so this one is checked in its
        // own scope and a second is made after the settings have changed.
        TfrmQNUpdateV3 form;
        EXPECT_EQ(form.edUser->text(), u"oxar"_s);
        EXPECT_EQ(form.edPassword->text(), QString());
        EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form.edPort->text(), u"21"_s);
        EXPECT_EQ(form.edVer->text(), u"V3"_s);
        EXPECT_TRUE(form.chkPassive->isChecked());
        fill(form, QString());
        form.btnUpdateClick();
        form.btnVNCClick();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // One message from each button: both check for a password before they connect.
        ASSERT_EQ(boxes().size(), 2);
        for (const QString &text : boxes())
            EXPECT_TRUE(
                text.startsWith(u"更新網站的密碼未設定"_s) && text.contains(u"Secrets/UpdateFtpPassword"_s))
                << text.toStdString();
        EXPECT_EQ(frmUploadStatus(), nullptr) << "no transfer was opened";
        EXPECT_TRUE(shell.shell->opened.isEmpty());
    }
    plat::settings::write(u"QN"_s, u"UpdateFtpUser"_s, u"site"_s);
    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"UpdateFtpPassword"_s, u"pw2"_s, error));
    TfrmQNUpdateV3 form;
    EXPECT_EQ(form.edUser->text(), u"site"_s);
    EXPECT_EQ(form.edPassword->text(), u"pw2"_s);
    plat::settings::setSecret(u"UpdateFtpPassword"_s, QString(), error);
    plat::settings::write(u"QN"_s, u"UpdateFtpUser"_s, u"oxar"_s);
}

// ----- attachment manager

// The in-process document service, recording the calls of its index service "AttachApply".
class AttachService : public plat::AppServerObject {
public:
    // The base class is initialized before the members, so className() is read from the parameter
    // before its pointer is moved into the member.
    AttachService(plat::AppServerObjectPtr inner, TdmBase &dm)
        : plat::AppServerObject(inner->className()), inner(std::move(inner)), dm(dm)
    {
    }
    QVariant GetService(QString &service, QVariant &input, const QVariant &dbInfo) override
    {
        // Calls to other services pass through unrecorded, so the list holds index changes only.
        if (service != u"AttachApply")
            return inner->GetService(service, input, dbInfo);
        // Recorded before the call is passed on, because the inner service receives the input by
        // reference and could change it.
        applied.append(input.toList());
        return inner->GetService(service, input, dbInfo);
    }
    int Init(QVariant &data) override { return inner->Init(data); }
    int CheckIn(QVariant &input, QVariant &output) override { return inner->CheckIn(input, output); }
    int CheckOut(QVariant &input, QVariant &output) override { return inner->CheckOut(input, output); }
    void Invalidate(const QVariant &data) override
    {
        invalidated.append(data);
        inner->Invalidate(data);
    }
    int FSTStart(bool upload, QString &remoteName, int &handle) override
    {
        return inner->FSTStart(upload, remoteName, handle);
    }
    int FSTDivision(bool upload, int &handle, QVariant &data, int &count) override
    {
        return inner->FSTDivision(upload, handle, data, count);
    }
    int FSTFinish(bool upload, int &handle, int &size) override
    {
        return inner->FSTFinish(upload, handle, size);
    }

    plat::AppServerObjectPtr inner;
    TdmBase &dm;
    QList<QVariantList> applied;
    QVariantList invalidated;
};

using qntest::ChosenFile;

class AttachManager : public qntest::DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        qntest::runScript(dm->ADOConnection1, u"schema/company/MTRWK.SQL"_s);
        // Points the data module at the server living in this process, so the connect below needs
        // no outside machine.
        Glb->ZTAppServer = plat::inProcessAppServerName();
        Glb->ApDBName = u"DEMO"_s;
        dm->CompanyID = u"C01"_s;
        ASSERT_TRUE(dm->DoSocketConnect());
        // Wraps the service object as it stands after the connect and puts the wrapper in its
        // place, so the form's later calls run through the recorder and still reach the real
        // service.
        service = std::make_shared<AttachService>(plat::appServerObject(Glb->ZTServiceObject), *dm);
        Glb->ZTServiceObject = plat::appServerVariant(service);
        previousUi = plat::installUiServices(picker);
    }
    void TearDown() override
    {
        plat::installUiServices(previousUi);
        DataModuleFixture::TearDown();
    }

    // Builds the form as one user would see it for one record. The identifying fields are set
    // before ReadAttachments(), which looks up the rows by them. The default key "A||1" holds two
    // values parted by "||", one for each name in "K1,K2".
    std::unique_ptr<TfrmAttach> manager(const QString &user, const QString &keys = u"A||1"_s)
    {
        auto form = std::make_unique<TfrmAttach>(nullptr, dm.get());
        form->FCompanyID = u"C01"_s;
        form->FDBName = u"DEMO"_s;
        form->FUserID = user;
        form->FParentID = u"PR01"_s;
        form->FKeyValues = keys;
        form->FKeyFields = u"K1,K2"_s;
        form->FCategory = u"1"_s;
        form->SetFunction(7);
        form->ReadAttachments();
        return form;
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = root.path() + u"/in/"_s + name;
        put(path, bytes);
        return path;
    }
    // Reads the cells from the top row down, so the result also shows the order in which the rows
    // are displayed.
    QStringList column(TfrmAttach &form, int column)
    {
        QStringList result;
        for (int row = 0; row < form.RowCount(); ++row)
            result.append(form.Cell(row, column));
        return result;
    }

    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)) };
    std::shared_ptr<AttachService> service;
    std::shared_ptr<ChosenFile> picker = std::make_shared<ChosenFile>();
    std::shared_ptr<plat::UiServices> previousUi;
    ScopedShell shell;
};

TEST_F(AttachManager, AddsOpensAndRemovesAttachmentsOfOneRecord)
{
    auto form = manager(u"U1"_s);
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(form->StatusPanel0->text(), u"0 個物件"_s);
    EXPECT_TRUE(form->AnNew->isEnabled());
    EXPECT_FALSE(form->AnOpen->isEnabled());

    // The picker answers the file dialog with this path, so AnNewExecute() takes the whole user
    // route, while the second file goes straight to AddFile().
    picker->file = file(u"a.pdf"_s, bytesOf(70000, 4));
    form->AnNewExecute();
    ASSERT_TRUE(form->AddFile(file(u"b.txt"_s, "bee")));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    ASSERT_EQ(service->applied.size(), 2);
    // Position 0 is the operation, 1 for adding here and 3 for the deletion further down. Position
    // 7 holds the file name, 8 the document id and 10 the sequence number as three digits, which
    // goes on to 002 for the second file.
    const QVariantList first { 1, u"PR01"_s, u"A||1"_s, u"C01"_s, u"U1"_s, u"1"_s, u"K1,K2"_s, u"a.pdf"_s,
        u"D000000001"_s, u"1"_s, u"001"_s };
    EXPECT_EQ(service->applied[0], first);
    EXPECT_EQ(service->applied[1].value(10), QVariant(u"002"_s));
    EXPECT_EQ(column(*form, TfrmAttach::colName), (QStringList { u"a.pdf"_s, u"b.txt"_s }));
    EXPECT_EQ(column(*form, TfrmAttach::colSeq), (QStringList { u"001"_s, u"002"_s }));
    EXPECT_EQ(form->Cell(0, TfrmAttach::colTime), u"20240506 07:08"_s);
    EXPECT_EQ(form->StatusPanel0->text(), u"2 個物件"_s);

    // Open fetches a read-only copy into the data folder and opens it.
    form->SelectRow(0);
    EXPECT_EQ(form->StatusPanel1->text(), u"U1 發送於 20240506 07:08"_s);
    EXPECT_TRUE(form->AnOpen->isEnabled());
    form->AnOpenExecute();
    ASSERT_EQ(shell.shell->opened.size(), 1);
    EXPECT_EQ(digest(contents(shell.shell->opened[0].target)), digest(bytesOf(70000, 4)));
    // After opening, the status panel shows where the copy was put; the path is converted to the
    // local form before it is compared.
    EXPECT_EQ(plat::paths::toLocal(form->StatusPanel1->text()), shell.shell->opened[0].target);
    form->AnPropertyExecute();
    EXPECT_EQ(texts().value(0), u"文件代號:D000000001\n\n原始使用者:U1"_s);

    // Only the user who added a file may delete it.
    messages->clear();
    // A second user sees the same two rows, but row 0 was added by U1, so the deletion must stop
    // with a message and leave both in place.
    auto other = manager(u"U2"_s);
    other->SelectRow(0);
    other->AnDeleteExecute();
    EXPECT_EQ(texts(), QStringList { u"只有文件的產生者方可刪除檔案!"_s });
    EXPECT_EQ(other->RowCount(), 2);

    messages->clear();
    form->SelectRow(0);
    form->AnDeleteExecute();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    EXPECT_EQ(column(*form, TfrmAttach::colName), QStringList { u"b.txt"_s });
    // Deleting has two parts: the document itself is invalidated by user and id, and the index
    // service gets operation 3 with an empty file name and the sequence number of the removed row.
    ASSERT_EQ(service->invalidated.size(), 1);
    EXPECT_EQ(service->invalidated[0], (QVariantList { u"U1"_s, u"D000000001"_s, u"1"_s }));
    EXPECT_EQ(service->applied.last().value(0), QVariant(3));
    EXPECT_EQ(service->applied.last().value(7), QVariant(QString()));
    EXPECT_EQ(service->applied.last().value(10), QVariant(u"001"_s));
}

TEST_F(AttachManager, RefusedFilesAndFailedFetches)
{
    auto form = manager(u"U1"_s);
    // An empty file and a path that does not exist both have size 0, so they share one message.
    for (const QString &path :
        QStringList { file(u"empty.txt"_s, QByteArray()), root.path() + u"/in/none.txt"_s }) {
        messages->clear();
        EXPECT_FALSE(form->AddFile(path)) << "AddFile(" << path.toStdString() << ")";
        EXPECT_EQ(texts(), QStringList { u"您所選取的檔案長度為 0 ,無法新增至附件檔 !"_s })
            << "AddFile(" << path.toStdString() << ")";
    }
    // Both files were turned away before the index service was called, so no index entry without a
    // document is left behind.
    EXPECT_TRUE(service->applied.isEmpty());

    // A row whose document the library does not hold cannot be opened.
    dm->ADOConnection1.execute(u"INSERT INTO MTRWK (WK001,WK002,WK003,WK004,WK005,WK007,WK008,WK009) VALUES "
                               u"('PR01','A||1','C01','U1','001','x.doc','D999999999','1')"_s);
    form->ReadAttachments();
    form->SelectRow(0);
    messages->clear();
    form->AnOpenExecute();
    EXPECT_EQ(texts(), QStringList { u"無法取得此文件!!"_s });
    EXPECT_TRUE(shell.shell->opened.isEmpty());
}

TEST_F(AttachManager, QuotedKeysAreDataHeadersSortAndViewsCycle)
{
    // The rows share one sequence number and are inserted out of order, so the order read back
    // must come from the document ids. The doubled quote in the last row is SQL's way of storing a
    // single one, and its different key keeps it out of the first list.
    dm->ADOConnection1.execute(u"INSERT INTO MTRWK (WK001,WK002,WK003,WK004,WK005,WK007,WK008,WK009) VALUES "
                               u"('PR01','A||1','C01','U2','001','b.doc','D000000002','1'),"
                               u"('PR01','A||1','C01','U1','001','a.doc','D000000003','1'),"
                               u"('PR01','A||1','C01','U3','001','C.doc','D000000001','1'),"
                               u"('PR01','B''||1','C01','U1','001','q.doc','D000000004','1')"_s);
    auto form = manager(u"U1"_s);
    EXPECT_EQ(column(*form, TfrmAttach::colDocID),
        (QStringList { u"D000000001"_s, u"D000000002"_s, u"D000000003"_s }));
    form->SortByColumn(TfrmAttach::colName);
    // Names are compared by character code: capital C (67) comes before small a (97).
    EXPECT_EQ(column(*form, TfrmAttach::colName), (QStringList { u"C.doc"_s, u"a.doc"_s, u"b.doc"_s }));
    form->SortByColumn(TfrmAttach::colUser);
    // The second sort runs downwards although it is on another column: the direction has turned
    // over since the previous call.
    EXPECT_EQ(column(*form, TfrmAttach::colUser), (QStringList { u"U3"_s, u"U2"_s, u"U1"_s }));
    // The view button goes from the details through the large icons, small icons and list.
    QList<int> views;
    // Four presses go once round the cycle, so the last view is the details view the form started
    // with.
    for (int press = 0; press < 4; ++press) {
        form->AnNextView->trigger();
        views.append(form->CurrentView());
    }
    EXPECT_EQ(views,
        (QList<int> {
            TfrmAttach::vsIcon, TfrmAttach::vsSmallIcon, TfrmAttach::vsList, TfrmAttach::vsReport }));

    // A key with a quote finds its own row, and a crafted one finds nothing.
    EXPECT_EQ(column(*manager(u"U1"_s, u"B'||1"_s), TfrmAttach::colName), QStringList { u"q.doc"_s });
    // Pasted into the statement as text, this key would make the condition true for other rows;
    // handled as a value, it matches none.
    EXPECT_EQ(manager(u"U1"_s, u"X' or '1'='1"_s)->RowCount(), 0);
    auto quoted = manager(u"U1"_s, u"B'||1"_s);
    ASSERT_TRUE(quoted->AddFile(file(u"r.txt"_s, "r")));
    // The forms before this one added nothing, so entry 0 is this call. Number 002 follows the 001
    // of q.doc, so the search for the next number copes with the quote as well.
    EXPECT_EQ(service->applied.value(0).value(10), QVariant(u"002"_s));
    EXPECT_EQ(quoted->RowCount(), 2);
}

} // namespace
