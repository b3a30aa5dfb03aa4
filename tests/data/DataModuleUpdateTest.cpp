// File-age registration, the update decision and the update scripts.
#include "data/DataModuleFixture.h"

#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using qntest::DataModuleFixture;

namespace {

// The shell: records what it is asked to open and starts nothing.
class RecordingUpdateShell : public plat::ShellService {
public:
    // The target is recorded before the answer is given, so a test that sets starts to false still
    // sees what was attempted.
    bool open(const QString &target, const QStringList &, QString &) override
    {
        opened.append(target);
        return starts;
    }
    // The other requests answer false and leave no trace in opened.
    bool openAndWait(const QString &, const QStringList &, QString &) override { return false; }
    bool showProperties(const QString &, QString &) override { return false; }
    bool showOnScreenKeyboard(QString &) override { return false; }
    // Tests compare the whole list, so an additional or repeated start fails them as well.
    QStringList opened;
    bool starts = true;
};

QDateTime at(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Runs the update routines against a temporary installation. The program path, the drive root, the
// shell service and the store number are process-wide, so SetUp replaces or saves them and
// TearDown puts them back; otherwise later tests would run with this fixture's paths.
class DataModuleUpdate : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"POSMC"_s };
    }
    void SetUp() override
    {
        // The base comes first, because exePath, root, dm and messages are used right below.
        DataModuleFixture::SetUp();
        savedProgram = plat::paths::programFile();
        savedStore = PosSet.StoreNO;
        program = exePath + u"vazedadazoV2"_s;
        // The modification time set here is what the program registers as its version date;
        // ownDate holds the same moment as text and must change with it.
        makeFile(program, at(2024, 1, 15, 10, 5), true);
        plat::paths::setProgramFile(program);
        drives = root.path() + u"/drives"_s;
        // Drive letters and network shares become folders below this one: B:\QN is drives/B/QN,
        // and \\server\QN is drives/UNC/server/QN.
        plat::paths::setDrivesRoot(drives);
        // Installing a shell service hands back the previous one, which is kept for TearDown.
        savedShell = plat::installShellService(shell);
        Glb->ComputerName = u"qnhost"_s;
        // Drops whatever the setup itself reported, so texts() holds only messages of the test.
        messages->clear();
    }
    // Restores the globals first and lets the base clean up last, the reverse of SetUp.
    void TearDown() override
    {
        plat::installShellService(savedShell);
        plat::paths::setDrivesRoot(QString());
        plat::paths::setProgramFile(savedProgram);
        PosSet.StoreNO = savedStore;
        DataModuleFixture::TearDown();
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves only
    // this helper, and the calling test goes on.
    static void makeFile(const QString &path, const QDateTime &modified, bool executable = false,
        const QByteArray &content = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
        // The content must be on disk before the time is set; a buffered write at close would move
        // the modification time to now.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // The marker text tells a missing file from an empty one, so a comparison with expected
    // content fails readably.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString kb(const QString &key)
    {
        const auto rows
            = dm->ADOConnection1.select(u"SELECT KB002 FROM CMSKB WHERE KB001='"_s + key + u"'"_s).rows;
        return rows.isEmpty() ? u"<none>"_s : rows[0][0].toString();
    }
    // Deleting first makes this work as insert or overwrite and leaves one row for the key. Key
    // and value must be free of quotes.
    void setKb(const QString &key, const QString &value)
    {
        dm->ADOConnection1.execute(u"DELETE FROM CMSKB WHERE KB001='"_s + key + u"'"_s);
        dm->ADOConnection1.execute(u"INSERT INTO CMSKB (KB001,KB002,KB003,KB004) VALUES ('"_s + key + u"','"_s
            + value + u"','C','')"_s);
    }
    // Runs a script with the shell; the lines that wait for or start the program are left out.
    void runScript(const QString &script, bool withoutProgram)
    {
        QString text = QString::fromUtf8(contentOf(script));
        if (withoutProgram) {
            QStringList kept;
            // Lines are dropped by how they begin, so the wait loop has to stay on a single line
            // in the generated script; a loop body on lines of its own would be left behind and
            // break the shell syntax.
            for (const QString &line : text.split(u'\n'))
                if (!line.startsWith(u"while kill -0"_s) && !line.startsWith(u"exec "_s))
                    kept.append(line);
            text = kept.join(u'\n');
        }
        // A copy is run, so the generated script stays as written for later checks.
        const QString copy = root.path() + u"/run.sh"_s;
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        // The working directory is the test root, so a file created by a relative path inside the
        // script turns up there.
        const plat::ProcessResult result = plat::runAndWait(u"/bin/sh"_s, { copy }, root.path());
        ASSERT_EQ(result.exitCode, 0) << text.toStdString();
    }

    QString install() const { return root.path() + u"/install"_s; }

    // Registrations are keyed by the file name in capitals, without its folder.
    const QString own = u"VAZEDADAZOV2"_s;
    const QString ownDate = u"2024/01/15 10:05:00"_s;
    QString program, drives, savedProgram, savedStore;
    std::shared_ptr<RecordingUpdateShell> shell = std::make_shared<RecordingUpdateShell>();
    std::shared_ptr<plat::ShellService> savedShell;
    // Being a member, the fixed clock already holds when SetUp runs and lasts for the whole test.
    // It stands one day after the program's date.
    plat::ScopedFixedClock clock { at(2024, 1, 16, 8, 0) };
};

} // namespace

TEST_F(DataModuleUpdate, LocalCheckComparesWithTheRegisteredDate)
{
    // Starts with a leftover text to show that a successful check empties the message.
    QString message = u"old"_s;
    EXPECT_TRUE(dm->DoCheckFileAge(message, false)) << "a first run registers its own date";
    EXPECT_EQ(message, QString());
    EXPECT_EQ(kb(own), ownDate);
    EXPECT_EQ(kb(u"_UPDATE_COMPUTER"_s), u"qnhost"_s);

    // Nearly five minutes newer than the program's 10:05:00, so the local check, which compares to
    // the second, refuses.
    setKb(own, u"2024/01/15 10:09:59"_s);
    EXPECT_FALSE(dm->DoCheckFileAge(message, false));
    EXPECT_EQ(message,
        u"V:檔案主機(qnhost) 執行檔最新版本日期:2024/01/15 10:09:59 比你電腦的還新(你的是:2024/01/15 "
        u"10:05:00).請盡快更新程式!"
        u"\r功能表->檔案->由內部主機更新系統"_s);

    setKb(own, u"2024/01/15 10:04:59"_s);
    EXPECT_TRUE(dm->DoCheckFileAge(message, false)) << "an older registration";
    EXPECT_EQ(message, QString());

    // This date would make the check fail if it were read; with the connection closed the answer
    // is true, so an unreachable database does not stop the program.
    setKb(own, u"2024/02/01 00:00:00"_s);
    dm->ADOConnection1.close();
    EXPECT_TRUE(dm->DoCheckFileAge(message, false)) << "no company connection";
}

TEST_F(DataModuleUpdate, ServerCheckComparesDownToTenMinutes)
{
    qntest::runScript(dm->SysConnection, u"seed/system/OpenWin_lookup.SQL"_s);
    // The server calls are answered inside this process, without a network; the message below
    // shows this name in its brackets.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    Glb->ApDBName = dm->DBName;
    QString message;
    // Minutes are compared only by their tens: 10:09:59 and the program's 10:05:00 both fall in
    // 10:0x and count as equal, while 10:10:00 below falls in 10:1x and is newer.
    setKb(own, u"2024/01/15 10:09:59"_s);
    EXPECT_TRUE(dm->DoCheckFileAge(message, true)) << "the same ten minutes";
    EXPECT_EQ(message, QString());
    EXPECT_FALSE(dm->DoCheckFileAge(message, false)) << "the local check sees the seconds";

    setKb(own, u"2024/01/15 10:10:00"_s);
    EXPECT_FALSE(dm->DoCheckFileAge(message, true));
    EXPECT_EQ(message,
        u"AP主機((in-process)) 執行檔最新版本日期:2024/01/15 10:10:00 比你電腦的還新(你的是:2024/01/15 "
        u"10:05:00)."
        u"請盡快更新程式!\r功能表->檔案->U.網際網路線上更新"_s);

    // With an empty table the server check answers false and clears the message, so a caller
    // cannot read false as "a newer version exists" without looking at the text. The local check
    // would register the program instead.
    dm->ADOConnection1.execute(u"DELETE FROM CMSKB"_s);
    EXPECT_FALSE(dm->DoCheckFileAge(message, true)) << "nothing registered on the server";
    EXPECT_EQ(message, QString());
    EXPECT_EQ(kb(own), u"<none>"_s) << "the server check registers nothing";
}

TEST_F(DataModuleUpdate, RegistrationOnlyOnTheReferenceComputer)
{
    // Only this .EXE and the program itself are expected to be registered. The text file and the
    // library must be passed over, the library even though it is marked executable.
    makeFile(exePath + u"QNTOOL.EXE"_s, at(2023, 12, 1, 12, 0));
    makeFile(exePath + u"readme.txt"_s, at(2024, 3, 1, 0, 0));
    makeFile(exePath + u"libqn_core.so"_s, at(2024, 3, 1, 0, 0), true);
    // Another computer is the reference, so both routines must refuse and write nothing.
    setKb(u"_UPDATE_COMPUTER"_s, u"OTHER"_s);
    EXPECT_FALSE(dm->DoRegistFileAge(QString()));
    EXPECT_FALSE(dm->regAllFileAge());
    EXPECT_EQ(kb(own) + u' ' + kb(u"QNTOOL.EXE"_s), u"<none> <none>"_s);

    // The computer passed in takes precedence over the stored OTHER and is compared without regard
    // to case.
    EXPECT_TRUE(dm->DoRegistFileAge(u"QNHOST"_s)) << "the computer given, in another case";
    EXPECT_EQ(kb(own), ownDate);

    setKb(u"_UPDATE_COMPUTER"_s, u"QNHOST"_s);
    setKb(own, u"2024/02/01 00:00:00"_s);
    // Registering the single file succeeds but only moves the date forward: 2024/02/01 stays,
    // while 2024/01/01 below gives way to 2024/01/15.
    EXPECT_TRUE(dm->DoRegistFileAge(QString()));
    EXPECT_EQ(kb(own), u"2024/02/01 00:00:00"_s) << "a newer registration stays";
    setKb(own, u"2024/01/01 00:00:00"_s);
    EXPECT_TRUE(dm->DoRegistFileAge(QString()));
    EXPECT_EQ(kb(own), ownDate);

    setKb(own, u"2024/02/01 00:00:00"_s);
    // Registering all files overwrites without comparing, so here the date also goes back from
    // 2024/02/01 to 2024/01/15.
    EXPECT_TRUE(dm->regAllFileAge());
    EXPECT_EQ(kb(own), ownDate) << "the reference computer's dates overwrite";
    EXPECT_EQ(kb(u"QNTOOL.EXE"_s), u"2023/12/01 12:00:00"_s);
    EXPECT_EQ(kb(u"README.TXT"_s) + u' ' + kb(u"LIBQN_CORE.SO"_s) + u' ' + kb(u"SYS.UDL"_s),
        u"<none> <none> <none>"_s);
}

TEST_F(DataModuleUpdate, ProgramFileTimeGoesToTheStore)
{
    // The row of the store has to exist, as its columns are what the registration fills.
    dm->ADOConnection1.execute(u"INSERT INTO POSMC (MC001) VALUES ('001')"_s);
    PosSet.StoreNO = u"001"_s;
    Glb->ZTAppServer = plat::inProcessAppServerName();
    Glb->ApDBName = dm->DBName;
    dm->DoRegistFileTime();
    // MC031 receives the server name and MC023 the file time as yyyymmdd-hh:mm, without seconds.
    EXPECT_EQ(dm->ADOConnection1.select(u"SELECT MC031, MC023 FROM POSMC"_s).rows.value(0),
        (QVariantList { u"(in-process)"_s, u"20240115-10:05"_s }));

    // Names under .invalid never resolve, so this is a server that cannot be reached. The failure
    // must stay inside the routine.
    Glb->ZTAppServer = u"nohost.invalid"_s;
    EXPECT_NO_THROW(dm->DoRegistFileTime());
}

TEST_F(DataModuleUpdate, BatchUpdateNeedsAnUpdateFolder)
{
    // Without _UPDATE_PATH the user gets a message and the routine stops before writing or
    // starting a script.
    dm->DoBatchUpdate(0);
    EXPECT_EQ(texts(), QStringList { u"更新來源路徑未設定,請資訊人員至(CMSKI01)設定 _UPDATE_PATH"_s });
    EXPECT_FALSE(QFileInfo::exists(install() + u"/UPDATE.sh"_s));
    EXPECT_EQ(shell->opened, QStringList());
}

TEST_F(DataModuleUpdate, BatchUpdateCopiesTheNewerFiles)
{
    const QString source = drives + u"/UNC/server/QN"_s;
    setKb(u"_UPDATE_PATH"_s, u"\\\\server\\QN"_s);
    // The sources cover each decision: a newer program, an older SETUP.INI, a file in a subfolder,
    // a .bak that is left out, and a report that goes beside BIN and not into it.
    makeFile(source + u"/BIN/vazedadazoV2"_s, at(2024, 1, 16, 7, 0), true, "new program");
    makeFile(source + u"/BIN/SETUP.INI"_s, at(2023, 1, 1, 0, 0), false, "old setup");
    makeFile(exePath + u"SETUP.INI"_s, at(2024, 1, 1, 0, 0), false, "installed setup");
    makeFile(source + u"/BIN/sub/qn.dll"_s, at(2024, 1, 16, 7, 0), false, "dll");
    makeFile(source + u"/BIN/notes.bak"_s, at(2024, 1, 16, 7, 0));
    makeFile(source + u"/REPORT/sales/r1.rpt"_s, at(2024, 1, 16, 7, 0), false, "report");

    dm->DoBatchUpdate(0);
    const QString script = install() + u"/UPDATE.sh"_s;
    // The shell only records the start, so nothing has been copied yet; the script is run further
    // down.
    EXPECT_EQ(shell->opened, QStringList { script });
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    const QString text = QString::fromUtf8(contentOf(script));
    EXPECT_TRUE(text.startsWith(u"#!/bin/sh\n# 按任一鍵開始更新...\nwhile kill -0 "_s)) << text.toStdString();
    // The program is started again by exec as the very last step, after the copying.
    EXPECT_TRUE(text.endsWith(u"exec '"_s + program + u"'\n"_s));

    runScript(script, true);
    EXPECT_EQ(contentOf(program), "new program");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // Keeping the source's date matters because later comparisons go by modification time; a copy
    // stamped with the current time would look newer than its source.
    EXPECT_EQ(QFileInfo(program).lastModified(), at(2024, 1, 16, 7, 0)) << "the copy keeps the file's date";
    EXPECT_EQ(contentOf(exePath + u"SETUP.INI"_s), "installed setup") << "an older file is not copied";
    EXPECT_EQ(contentOf(exePath + u"sub/qn.dll"_s), "dll");
    EXPECT_EQ(contentOf(install() + u"/REPORT/sales/r1.rpt"_s), "report");
    EXPECT_FALSE(QFileInfo::exists(exePath + u"notes.bak"_s));
    // SYSKD takes the problems found during an update, so a clean run leaves it empty.
    EXPECT_EQ(dm->SysConnection.select(u"SELECT COUNT(*) FROM SYSKD"_s).rows[0][0].toInt(), 0);
}

TEST_F(DataModuleUpdate, MissingUpdateFolderIsRecordedWithoutThePassword)
{
    setKb(u"_UPDATE_PATH"_s, u"\\\\server\\NONE"_s);
    // The value is not in the expected format and contains a password, so the record must name the
    // setting without quoting its content.
    setKb(u"_UPDATE_NET_USE_SELECT"_s, u"NET USE B: \\\\srv\\qn s3cret /USER:u"_s);
    setKb(u"_UPDATE_AZURE"_s, u"Y"_s);
    dm->DoBatchUpdate(0);
    EXPECT_FALSE(QFileInfo::exists(install() + u"/USE_AZURE.sh"_s)) << "no cloud share without its settings";
    // Neither the unusable setting nor the missing folder stops the routine: the script is still
    // written and started.
    EXPECT_EQ(shell->opened, QStringList { install() + u"/UPDATE.sh"_s });
    EXPECT_FALSE(contentOf(install() + u"/UPDATE.sh"_s).contains("s3cret"));
    const QVariantList row = dm->SysConnection.select(u"SELECT KD003, KD007 FROM SYSKD"_s).rows.value(0);
    EXPECT_EQ(row.value(0).toString(), u"mnuUpdate"_s);
    // The value is replaced by ***, followed by the remark on the format.
    EXPECT_TRUE(
        row.value(1).toString().startsWith(u"_UPDATE_NET_USE_SELECT=*** 設定有問題! 格式:cmdkey /add:"_s))
        << row.value(1).toString().toStdString();
    EXPECT_FALSE(row.value(1).toString().contains(u"s3cret"_s));
}

TEST_F(DataModuleUpdate, SelfUpdateScript)
{
    setKb(u"_UPDATE_PATH"_s, u"B:\\QN"_s);
    const QString script = dm->DoUpdateSelfBatch();
    EXPECT_EQ(script, install() + u"/UPDATE_SELF.sh"_s);
    const QStringList lines = QString::fromUtf8(contentOf(script)).split(u'\n');
    // This script waits a fixed five seconds for the program to end, unlike UPDATE.sh with its
    // kill -0 loop.
    EXPECT_EQ(lines.mid(0, 2), (QStringList { u"#!/bin/sh"_s, u"sleep 5"_s }));
    EXPECT_TRUE(lines.contains(u"put '"_s + drives + u"/B/QN/BIN/vazedadazoV2' '"_s + program + u"'"_s))
        << lines.join(u'\n').toStdString();
    // The script ends with a line break, so splitting gives an empty last element and the final
    // command is the one before it.
    EXPECT_EQ(lines.value(lines.size() - 2), u"exec '"_s + program + u"'"_s);
    EXPECT_EQ(shell->opened, QStringList()) << "written, not started";

    // A plain QObject is enough as main form, because the routine marks it through the property
    // Tag, set to 1 once the update is under way.
    QObject mainForm;
    dm->MyMainForm = &mainForm;
    dm->DoUpdateSelf();
    EXPECT_EQ(shell->opened, QStringList { script });
    EXPECT_EQ(mainForm.property("Tag"), QVariant(1));
    // mainForm lives on the stack and ends with this test, so the pointer must be cleared before
    // then.
    dm->MyMainForm = nullptr;
}

TEST_F(DataModuleUpdate, CloudShareScriptHoldsTheKeyForItsOwnerOnly)
{
    const QString script = install() + u"/USE_AZURE.sh"_s;
    EXPECT_FALSE(dm->NetUseAzure(0)) << "off until set";
    // The account name becomes part of a shell command, so a name with a space or semicolon is
    // refused before any script is written.
    plat::settings::write(u"QN"_s, u"AzureStorageAccount"_s, u"Bad name;rm"_s);
    plat::settings::write(u"Secrets"_s, u"AzureStorageKey"_s, u"k'ey=="_s);
    EXPECT_FALSE(dm->NetUseAzure(0)) << "not an account name";
    EXPECT_FALSE(QFileInfo::exists(script));

    plat::settings::write(u"QN"_s, u"AzureStorageAccount"_s, u"qnfiles"_s);
    EXPECT_TRUE(dm->NetUseAzure(0));
    EXPECT_EQ(shell->opened, QStringList { script });
    // The mask 0x0077 covers the group bits (0x0070) and the others bits (0x0007) of Qt's
    // permissions; the file contains the key, so both must be empty.
    EXPECT_EQ(QFileInfo(script).permissions() & 0x0077, QFileDevice::Permissions())
        << "group and others: none";
    const QStringList lines = QString::fromUtf8(contentOf(script)).split(u'\n');
    // The running shell keeps the file open, so the script can delete its own name and still be
    // read to the end.
    EXPECT_EQ(lines.value(1), u"rm -f -- \"$0\""_s) << "the script removes itself first";
    // A single quote cannot stand inside single quotes: k'ey== is written by closing the text,
    // adding an escaped quote and opening it again.
    EXPECT_TRUE(lines.contains(u"PASSWD='k'\\''ey=='"_s));
    EXPECT_TRUE(lines.value(5).startsWith(
        u"mount -t cifs //qnfiles.file.core.windows.net/azure '"_s + drives + u"/B' -o username=qnfiles,"_s))
        << lines.value(5).toStdString();
    // mount.cifs can take the password from the environment variable PASSWD, so the command line,
    // which other users can list, does not need to show it.
    EXPECT_FALSE(lines.value(5).contains(u"k'"_s)) << "the key stays off the command line";

    shell->starts = false;
    // A failed start is still answered with true. The script's own rm never ran in this case, so
    // the routine has to delete the file that holds the key.
    EXPECT_TRUE(dm->NetUseAzure(0));
    EXPECT_FALSE(QFileInfo::exists(script)) << "not started: removed";
}

TEST_F(DataModuleUpdate, DistributionScriptCopiesTheInstallation)
{
    makeFile(install() + u"/Install/CREATE_A.SQL"_s, at(2024, 1, 1, 0, 0));
    makeFile(install() + u"/Install/old/B.SQL"_s, at(2024, 1, 1, 0, 0));
    makeFile(exePath + u"SETUP1.INI"_s, at(2024, 1, 1, 0, 0));
    makeFile(exePath + u"QNTOOL.EXE"_s, at(2024, 1, 1, 0, 0));
    makeFile(exePath + u"readme.txt"_s, at(2024, 1, 1, 0, 0));
    makeFile(install() + u"/REPORT/sales/r1.rpt"_s, at(2024, 1, 1, 0, 0));
    makeFile(drives + u"/R/REPORT_PKG/p.pkg"_s, at(2024, 1, 1, 0, 0));
    // The id becomes a folder name inside a shell script. Its quote, space and $( ) must be taken
    // literally, and an executed touch would leave a file named pwned.
    const QString id = u"C'01 $(touch pwned)"_s;

    dm->DoUpdateDorvFTP(root.path() + u"/dist"_s, id);
    const QString script = install() + u"/更新至FTP.sh"_s;
    EXPECT_EQ(shell->opened, QStringList { script });
    // Run in full, without leaving out lines as for UPDATE.sh.
    runScript(script, false);
    const QString target = root.path() + u"/dist/"_s + id;
    // Besides the installation folders, REPORT_PKG from drive R goes into the same target.
    for (const QString &copied : { u"/Install/CREATE_A.SQL"_s, u"/BIN/SETUP1.INI"_s, u"/BIN/QNTOOL.EXE"_s,
             u"/BIN/vazedadazoV2"_s, u"/REPORT/sales/r1.rpt"_s, u"/REPORT_PKG/p.pkg"_s })
        EXPECT_TRUE(QFileInfo::exists(target + copied)) << "DoUpdateDorvFTP(" << copied.toStdString() << ")";
    // From Install only the files directly in it are copied, while REPORT is copied with its
    // subfolders; from BIN the text file and SYS.UDL stay behind.
    for (const QString &left : { u"/Install/old/B.SQL"_s, u"/BIN/readme.txt"_s, u"/BIN/SYS.UDL"_s })
        EXPECT_FALSE(QFileInfo::exists(target + left)) << "DoUpdateDorvFTP(" << left.toStdString() << ")";
    // Checked in the installation folder and in the test root, where the script was started, since
    // touch would write to whichever was current.
    EXPECT_FALSE(QFileInfo::exists(install() + u"/pwned"_s));
    EXPECT_FALSE(QFileInfo::exists(root.path() + u"/pwned"_s));
}
