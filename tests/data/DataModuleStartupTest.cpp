// Start-up of the data module against an embedded installation in a temporary
// folder, the company switch, the working folders and the stock recalculation.
#include "data/DataModuleFixture.h"
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "counters/CounterModule.h"
#include "counters/ModiCounter.h"

#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs an installation script (batches ended by "GO"), after the given text replacements.
void runInstallScript(plat::db::Connection &connection, const QString &table,
    const QList<QPair<QString, QString>> &replacements = {})
{
    // The script comes from the source tree, so the tests run on the tables the installation
    // creates and not on a copy of them.
    QFile file(qntest::sourcePath(u"sql/install/CREATE_"_s + table + u".SQL"_s));
    // A failed ASSERT leaves just this helper. The failure is recorded, but the calling test goes
    // on without the table.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QString text = QString::fromUtf8(file.readAll());
    // Replacements are made before the text is split, so they can reach into any batch of the
    // script.
    for (const auto &[from, to] : replacements)
        text.replace(from, to);
    for (const QString &batch : plat::db::splitScriptBatches(text))
        connection.execute(batch);
}

void writeText(const QString &file, const QString &text, bool executable = false)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    // Closing writes the text out before the file is made executable and started as a program.
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// The data module with the installation checks and common parameters kept out
// of the way: these tests look at the connections.
class TestModule : public TdmMIS {
public:
    // Counts how often the start-up or a company switch reached each of the replaced steps.
    int initSysDB = 0, initDB = 0, getCMSMA = 0;
    bool InitSYSDB() override
    {
        // Answering true without doing anything lets the start-up go on, but it also means that no
        // system table is created here.
        ++initSysDB;
        return true;
    }
    bool InitDB() override
    {
        ++initDB;
        return true;
    }
    bool GetCMSMA() override
    {
        ++getCMSMA;
        return true;
    }
    using TdmMIS::RecalcSTKMA;
};

// Answers the file dialog and remembers how it was asked.
class FileDialogStub : public plat::UiServices {
public:
    // Left empty, it acts as a cancelled dialog.
    QString answer;
    QStringList asked; // caption, folder, filter
    QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) override
    {
        // Keeps the last request, so an empty list shows that the dialog was not opened.
        asked = { caption, folder, filter };
        return answer;
    }
};

// Builds a small installation in a temporary folder: a program folder with SYS.UDL, and a data
// folder with the SYS and DEMO databases. OpenWin is left out on purpose of the set-up, since its
// presence and column types decide how the start-up goes; a test adds it with createOpenWin. The
// ways out of the module, such as ending the program, the file dialog and message boxes, are
// replaced by recorders.
class DataModuleStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        exePath = root.path() + u"/prog/"_s;
        dataFolder = root.path() + u"/data"_s;
        QDir().mkpath(exePath);
        QDir().mkpath(dataFolder);
        // Settings go to a file in the temporary folder, so values a test writes do not outlive
        // it.
        plat::settings::setFile(root.path() + u"/registry.ini"_s);
        // The path ends with a slash because file names are appended to it directly.
        glb.glb.ExePath = exePath;
        glb.glb.InstallPath = root.path() + u"/install/"_s;
        glb.glb.ExeFile = u"VAZEDADAZOV2.EXE"_s;

        ASSERT_TRUE(plat::db::createSqliteDatabase(dataFolder, u"SYS"_s));
        ASSERT_TRUE(plat::db::createSqliteDatabase(dataFolder, u"DEMO"_s));
        {
            // The block closes this connection before a test starts the module.
            plat::db::Connection company(connectionString(u"DEMO"_s));
            runInstallScript(company, u"CMSMA"_s);
            runInstallScript(company, u"CMSML"_s);
            // The trailing blanks in the name are there to be trimmed; CompanySwitch expects "DEMO
            // CO".
            company.execute(u"INSERT INTO CMSML (ML001,ML002,ML003) VALUES ('C01','DEMO CO  ','台北市')"_s);
        }
        writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s));

        // programEnd is static and so shared by all module objects. It is replaced by a counter,
        // and the old function is kept for TearDown.
        savedProgramEnd = TdmBase::programEnd;
        TdmBase::programEnd = [this] { ++programEnds; };
        savedUi = plat::installUiServices(dialog);
    }

    void TearDown() override
    {
        // The module goes first, while the replaced services and the temporary folder it works
        // with are still in place.
        dm.reset();
        FreeModiCounter();
        TdmBase::programEnd = savedProgramEnd;
        // The ERP test stores a lambda here that refers to its own local variables, so it must not
        // stay set after that test.
        TdmBase::erpConnectString = nullptr;
        plat::installUiServices(savedUi);
        plat::settings::setFile(QString());
    }

    QString connectionString(const QString &database, const QString &folder = QString()) const
    {
        // The folder acts as the server name and the database as the catalog. No folder means the
        // data folder made in SetUp.
        return u"Provider=SQLite;Data Source="_s + (folder.isEmpty() ? dataFolder : folder)
            + u";Initial Catalog="_s + database;
    }
    static void writeUdl(const QString &file, const QString &text)
    {
        ASSERT_TRUE(plat::db::writeUdl(file, text));
    }
    void createOpenWin(
        const QList<QPair<QString, QString>> &replacements = {}, const QString &folder = QString())
    {
        // The connection is local, so it is closed again before the start-up opens its own.
        plat::db::Connection system(connectionString(u"SYS"_s, folder));
        runInstallScript(system, u"OpenWin"_s, replacements);
    }
    // Runs the start-up; true when it went through, false when the program ended.
    bool startUp(const QStringList &arguments = {})
    {
        // Each start-up gets a new module, so its call counters begin at 0 even in a loop. The old
        // module is destroyed after the new one has been built.
        dm = std::make_unique<TestModule>();
        dm->Arguments = arguments;
        try {
            dm->DataModuleCreate();
            return true;
        } catch (const plat::Abort &) {
            // Abort is how an ended start-up leaves DataModuleCreate once programEnd has returned.
            // Other exceptions pass through and fail the test.
            return false;
        }
    }
    QStringList texts()
    {
        // The texts come in the order they were recorded. They add up over several start-ups
        // unless the test clears the messages in between.
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    // Declared first and therefore destroyed last, so the folder outlasts the members that use
    // files in it.
    QTemporaryDir root;
    QString exePath, dataFolder;
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
    std::shared_ptr<FileDialogStub> dialog = std::make_shared<FileDialogStub>();
    std::shared_ptr<plat::UiServices> savedUi;
    std::function<void()> savedProgramEnd;
    int programEnds = 0;
    std::unique_ptr<TestModule> dm;
};

} // namespace

TEST_F(DataModuleStartupTest, ConnectsThroughTheUdlBesideTheProgram)
{
    // With OpenWin in place the start-up has nothing to ask; without it three boxes come up, as
    // MissingOpenWinAsksForThePreparation shows.
    createOpenWin();
    ASSERT_TRUE(startUp()) << texts().join(u" / "_s).toStdString();

    EXPECT_EQ(texts(), QStringList());
    EXPECT_TRUE(dm->SysConnection.isOpen());
    EXPECT_TRUE(dm->ADOConnection1.isOpen());
    EXPECT_EQ(Glb->SysConnection, &dm->SysConnection);
    EXPECT_EQ(Glb->SYS_UDL, u"SYS.UDL"_s);
    EXPECT_EQ(Glb->SYSDBName, u"SYS"_s);
    // The server is taken from the Data Source, which is a folder for the embedded database.
    EXPECT_EQ(Glb->SQLServer, dataFolder);
    // The SQLite provider is handled as the SQL Server type, so the module keeps to its SQL Server
    // paths.
    EXPECT_EQ(Glb->SQLType, dtMSSQL);
    EXPECT_EQ(Glb->Version, u"V3"_s);
    // The program name, without .EXE, is added to the string read from the UDL, so the open
    // connection's string is longer than the file's.
    EXPECT_TRUE(dm->SysConnection.connectionString().contains(u";Application Name=VAZEDADAZOV2-"_s));
    // Until a company is chosen, the database name and the company id are both that of the system
    // database.
    EXPECT_EQ(dm->DBName, u"SYS"_s);
    EXPECT_EQ(dm->CompanyID, u"SYS"_s);
    EXPECT_EQ(dm->UserID(), u"ADMIN"_s);
    EXPECT_EQ(Glb->UserID, u"ADMIN"_s);
    EXPECT_EQ(dm->UserName, u"ADMIN"_s);
    EXPECT_FALSE(Glb->isOutsideSql);
    EXPECT_FALSE(Glb->IsUnicode);
    EXPECT_TRUE(PosSet.isOnLine);
    EXPECT_NE(CallWork, nullptr);
    EXPECT_EQ(dm->initSysDB, 1);
    // InitDB belongs to the preparation of a missing OpenWin and is not reached here.
    EXPECT_EQ(dm->initDB, 0);
    ASSERT_NE(dm->Counter, nullptr);
    EXPECT_NE(dm->MCounter, nullptr);
    EXPECT_NE(dm->DocLib, nullptr);
    EXPECT_NE(dm->ZTRestClient, nullptr);
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DataModuleStartupTest, SwitchesChooseTheUdlFile)
{
    createOpenWin();
    // The file beside the program names a folder that does not exist: using it would end the program.
    writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s, root.path() + u"/missing"_s));
    const QString other = root.path() + u"/udl"_s;
    QDir().mkpath(other);
    // The folder gets both names: SYS.UDL answers a switch that names just the folder, MY.UDL one
    // that names the file.
    writeUdl(other + u"/SYS.UDL"_s, connectionString(u"SYS"_s));
    writeUdl(other + u"/MY.UDL"_s, connectionString(u"SYS"_s));

    // /UDL: takes a file and /P a folder, both in upper or lower case, and blanks around the path
    // are dropped. In the last case the bare name MY.UDL is looked up in the folder given by /p.
    const QList<QStringList> cases = {
        { u"/UDL:"_s + other + u"/MY.UDL"_s },
        { u"/udl:  "_s + other + u"/MY.UDL  "_s },
        { u"/P"_s + other },
        { u"/p"_s + other, u"/UDL:MY.UDL"_s },
    };
    for (const QStringList &arguments : cases) {
        messages->clear();
        EXPECT_TRUE(startUp(arguments)) << "DataModuleCreate(" << arguments.join(u' ').toStdString() << ")";
        EXPECT_TRUE(dm->SysConnection.isOpen())
            << "DataModuleCreate(" << arguments.join(u' ').toStdString() << ")";
        EXPECT_EQ(texts(), QStringList()) << "DataModuleCreate(" << arguments.join(u' ').toStdString() << ")";
    }
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(dialog->asked, QStringList());
}

TEST_F(DataModuleStartupTest, MissingUdlIsAskedFor)
{
    createOpenWin();
    QFile::remove(exePath + u"SYS.UDL"_s);
    const QString chosen = root.path() + u"/chosen.udl"_s;
    writeUdl(chosen, connectionString(u"SYS"_s));

    dialog->answer = chosen;
    EXPECT_TRUE(startUp());
    // The dialog opens in the program folder, where the file was expected.
    EXPECT_EQ(dialog->asked, QStringList({ u"開啟系統資料庫 SYS.UDL"_s, exePath, u"UDL|*.UDL"_s }));
    EXPECT_TRUE(dm->SysConnection.isOpen());

    // Cancelled: the missing file cannot be read.
    dialog->answer.clear();
    messages->clear();
    EXPECT_FALSE(startUp());
    EXPECT_EQ(texts(), QStringList({ u"系統資料庫連結失敗!"_s }));
    // The count covers both start-ups, so the first one, which found the chosen file, did not end
    // the program.
    EXPECT_EQ(programEnds, 1);
}

TEST_F(DataModuleStartupTest, GivenConnectionStringIsUsedAsIs)
{
    createOpenWin();
    QFile::remove(exePath + u"SYS.UDL"_s);
    glb.glb.MyConnectionString = connectionString(u"SYS"_s);

    EXPECT_TRUE(startUp());
    // The string must match exactly: unlike one read from a UDL, it gets no application name
    // added.
    EXPECT_EQ(dm->SysConnection.connectionString(), connectionString(u"SYS"_s));
    EXPECT_EQ(dialog->asked, QStringList());
}

TEST_F(DataModuleStartupTest, ErpClientGivesTheConnectionString)
{
    createOpenWin();
    QList<bool> shown;
    // The hook notes whether the form was to be shown, hands over the connection string through
    // text, and returns true for success.
    TdmBase::erpConnectString = [&](bool show, QString &text) {
        shown.append(show);
        text = connectionString(u"SYS"_s);
        return true;
    };

    glb.glb.IsERPLogin = true;
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(dm->SysConnection.isOpen());

    // "/ERP" shows the form and ends the program.
    glb.glb.IsERPLogin = false;
    // Even though the hook succeeds, the switch ends the program, and it does so without a
    // message.
    EXPECT_FALSE(startUp({ u"/erp"_s }));
    // A login from the ERP client asks for the string without showing the form; "/erp" asks with
    // the form.
    EXPECT_EQ(shown, QList<bool>({ false, true }));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleStartupTest, StarterRunsWhenTheServerDoesNotAnswer)
{
    // The "server" is down: its folder is missing until the starter brings it up.
    createOpenWin();
    const QString downFolder = root.path() + u"/down"_s;
    writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s, downFolder));
    const QString starter = exePath + u"啟動SQL.EXE"_s;
    const QString log = root.path() + u"/starter.log"_s;

    struct Case {
        bool bringsUp;
        bool started;
    };
    // The failing pass has to come first. The second creates the missing folder, and after that
    // the connection would open without the starter.
    for (const Case &c : { Case { false, false }, Case { true, true } }) {
        messages->clear();
        programEnds = 0;
        QFile::remove(log);
        // The script appends its arguments to the log. The expected text "/S" on one line thus
        // shows both the argument and that the starter ran once.
        QString script = u"#!/bin/sh\necho \"$@\" >> '"_s + log + u"'\n"_s;
        if (c.bringsUp)
            script += u"cp -r '"_s + dataFolder + u"' '"_s + downFolder + u"'\n"_s;
        // The start-up launches this file as a program, so it needs the executable bit.
        writeText(starter, script, true);

        EXPECT_EQ(startUp(), c.started) << "DataModuleCreate(bringsUp=" << c.bringsUp << ")";
        EXPECT_EQ(qntest::fileText(log), u"/S\n"_s) << "DataModuleCreate(bringsUp=" << c.bringsUp << ")";
        // A start that succeeds after the starter shows nothing; the first failed attempt to
        // connect is not reported.
        EXPECT_EQ(texts(), c.started ? QStringList() : QStringList({ u"系統資料庫連結失敗!"_s }))
            << "DataModuleCreate(bringsUp=" << c.bringsUp << ")";
        EXPECT_EQ(programEnds, c.started ? 0 : 1) << "DataModuleCreate(bringsUp=" << c.bringsUp << ")";
    }
    EXPECT_EQ(Glb->SYSDBName, u"SYS"_s);
}

TEST_F(DataModuleStartupTest, MissingStarterEndsTheProgram)
{
    // No starter file is written, and OpenWin is not needed because the start-up ends before it
    // would be read.
    writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s, root.path() + u"/down"_s));

    EXPECT_FALSE(startUp());
    // The message says why the database did not open (here: its folder is missing).
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"XXX "_s + exePath + u"啟動SQL.EXE  不存在.停止執行! ("_s))
        << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].contains(root.path() + u"/down"_s)) << texts()[0].toStdString();
    EXPECT_EQ(programEnds, 1);
    // The start-up stopped before the installation check.
    EXPECT_EQ(dm->initSysDB, 0);
}

TEST_F(DataModuleStartupTest, AccessDatabaseThatCannotOpenEndsWithoutStarter)
{
    // The provider name makes this an Access database. Both passwords contain "secret", so one
    // search of the message covers the two of them.
    writeUdl(exePath + u"SYS.UDL"_s,
        u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\QN\\sys.mdb;Password=secret1;"
        u"Jet OLEDB:Database Password=secret2"_s);
    const QString log = root.path() + u"/starter.log"_s;
    // A working starter is supplied, so the missing log at the end proves that it was not run.
    writeText(exePath + u"啟動SQL.EXE"_s, u"#!/bin/sh\necho \"$@\" >> '"_s + log + u"'\n"_s, true);

    EXPECT_FALSE(startUp());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"ACCESS 系統資料庫 啟動失敗! 請MIS人員檢查.connectstring:  "_s))
        << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].contains(u" Error:"_s)) << texts()[0].toStdString();
    // The message quotes the connection string with the file name but without the passwords.
    EXPECT_FALSE(texts()[0].contains(u"secret"_s)) << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].contains(u"sys.mdb"_s)) << texts()[0].toStdString();
    EXPECT_EQ(Glb->SQLType, dtACCESS);
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(DataModuleStartupTest, OutsideSiteNeedsTheOfficeNetworkSetting)
{
    // A program run from drive Q: whose server lies outside the configured office network.
    plat::paths::setDrivesRoot(root.path() + u"/drives"_s);
    // Drive letters are mapped to folders below the root set above, so Q: needs no real drive.
    const QString driveQ = plat::paths::toLocal(u"Q:\\QN\\"_s);
    QDir().mkpath(driveQ);
    writeUdl(driveQ + u"SYS.UDL"_s, connectionString(u"SYS"_s));
    createOpenWin();
    // With the program folder on Q:, the UDL beside the program is the one written there.
    glb.glb.ExePath = driveQ;

    struct Case {
        QString prefix;
        bool outside;
    };
    // The prefix is compared with the start of the server name, here the data folder. No prefix
    // means not outside, "192.168." does not match and means outside, and the folder's own first
    // four characters match.
    for (const Case &c :
        { Case { QString(), false }, Case { u"192.168."_s, true }, Case { dataFolder.left(4), false } }) {
        plat::settings::write(u"QN"_s, u"OfficeNetworkPrefix"_s, c.prefix);
        EXPECT_TRUE(startUp()) << "DataModuleCreate(prefix " << c.prefix.toStdString() << ")";
        EXPECT_EQ(Glb->isOutsideSql, c.outside)
            << "DataModuleCreate(prefix " << c.prefix.toStdString() << ")";
    }
    // TearDown does not reset the drives root, so the test does it here.
    plat::paths::setDrivesRoot(QString());
}

TEST_F(DataModuleStartupTest, CharacterSetFollowsTheOpenWinItemColumn)
{
    struct Case {
        QString itemType;
        bool unicode;
    };
    for (const Case &c : { Case { u"[char](4)"_s, false }, Case { u"[nvarchar](4)"_s, true } }) {
        // Each case has its own server folder, server-0 or server-1, so the script does not meet
        // the OpenWin table of the case before.
        const QString folder = root.path() + u"/server-"_s + QString::number(c.unicode);
        QDir().mkpath(folder);
        ASSERT_TRUE(plat::db::createSqliteDatabase(folder, u"SYS"_s));
        // The replacement changes the column type in the script text. The first case puts back the
        // same text and so tests the script as it stands.
        createOpenWin({ { u"[ITEM] [char](4)"_s, u"[ITEM] "_s + c.itemType } }, folder);
        writeUdl(exePath + u"SYS.UDL"_s, connectionString(u"SYS"_s, folder));
        EXPECT_TRUE(startUp()) << "DataModuleCreate(ITEM " << c.itemType.toStdString() << ")";
        EXPECT_EQ(Glb->IsUnicode, c.unicode) << "DataModuleCreate(ITEM " << c.itemType.toStdString() << ")";
    }
}

TEST_F(DataModuleStartupTest, MissingOpenWinAsksForThePreparation)
{
    struct Case {
        int answer;
        bool unicode;
        int initDB;
    };
    // OpenWin is still missing in the second pass, because the replaced InitSYSDB and InitDB
    // create nothing.
    for (const Case &c : { Case { plat::mrYes, true, 1 }, Case { plat::mrNo, false, 0 } }) {
        messages->clear();
        // The answers are used in the order of the boxes: OK for the error, then one for Unicode
        // and one for the company tables.
        messages->presetAnswers({ plat::mrOk, c.answer, c.answer });
        EXPECT_TRUE(startUp()) << "DataModuleCreate(answer " << c.answer << ")";
        const QStringList shown = texts();
        ASSERT_EQ(shown.size(), 3) << "DataModuleCreate(answer " << c.answer << ")";
        EXPECT_TRUE(shown[0].startsWith(u"取得OpenWin-001 ERROR : "_s)) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].endsWith(u"需做 [公用資料庫轉檔]"_s)) << shown[0].toStdString();
        EXPECT_EQ(shown.mid(1), QStringList({ u"轉檔要用UNICODE嗎?"_s, u"轉檔公司別資料庫必要TABLE嗎?"_s }));
        EXPECT_EQ(Glb->IsUnicode, c.unicode) << "DataModuleCreate(answer " << c.answer << ")";
        // The second question decides whether InitDB runs, while InitSYSDB runs once for either
        // answer.
        EXPECT_EQ(dm->initDB, c.initDB) << "DataModuleCreate(answer " << c.answer << ")";
        EXPECT_EQ(dm->initSysDB, 1) << "DataModuleCreate(answer " << c.answer << ")";
    }
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DataModuleStartupTest, ReservedOpenWinEntriesSetCustomerAndLoginMenu)
{
    createOpenWin();
    {
        plat::db::Connection system(connectionString(u"SYS"_s));
        // In a row of type S the SQLSelect column carries the setting itself, here the customer id
        // PLV that replaces QN.
        system.execute(
            u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect) VALUES ('_CUSTOMID','001','S','PLV')"_s);
        system.execute(
            u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect) VALUES ('_SHOWLOGINMENU','001','W','VAZEDADAZOV2.EXE')"_s);
    }
    glb.glb.CustomID = u"QN"_s;
    EXPECT_TRUE(startUp());
    EXPECT_EQ(Glb->CustomID, u"PLV"_s);
    EXPECT_FALSE(Glb->ShowLoginMenu); // a lookup-window row is no reserved entry

    {
        plat::db::Connection system(connectionString(u"SYS"_s));
        // Changing just the type is enough to turn the same row into a reserved entry, which takes
        // effect at the next start-up.
        system.execute(u"UPDATE OpenWin SET TYPE='S' WHERE MainTable='_SHOWLOGINMENU'"_s);
    }
    EXPECT_TRUE(startUp());
    EXPECT_TRUE(Glb->ShowLoginMenu);
}

TEST_F(DataModuleStartupTest, CompanySwitch)
{
    createOpenWin();
    ASSERT_TRUE(startUp());

    EXPECT_TRUE(dm->DoSetDBName(u"DEMO"_s));
    EXPECT_EQ(texts(), QStringList());
    EXPECT_EQ(dm->DBName, u"DEMO"_s);
    EXPECT_EQ(Glb->DBName, u"DEMO"_s);
    EXPECT_EQ(dm->ADOConnection1.currentDatabase(), u"DEMO"_s);
    // The company connection uses the system connection's string; the company shows in the current
    // database, not in the string.
    EXPECT_EQ(dm->MyConnectionString, dm->SysConnection.connectionString());
    EXPECT_EQ(Glb->MyConnectionString, dm->MyConnectionString);
    EXPECT_EQ(Glb->MainConnection, &dm->ADOConnection1);
    EXPECT_EQ(dm->getCMSMA, 1);
    ASSERT_EQ(dm->CompanyInfo.size(), 18); // ML001..ML010 and seven audit columns
    // The list is laid out like SysValue: element 0 is the column count, 17, and ML001 is at index
    // 1.
    EXPECT_EQ(dm->CompanyInfo[0], u"17"_s);
    // 'DEMO CO  ' loses its trailing blanks, and ML004, which has no value, becomes an empty
    // string.
    EXPECT_EQ(dm->CompanyInfo.mid(1, 4), QStringList({ u"C01"_s, u"DEMO CO"_s, u"台北市"_s, QString() }));
    EXPECT_EQ(dm->CompanyInfo[11], QString());
    EXPECT_TRUE(dm->qryCounter.active());
    // The counter module follows the company.
    EXPECT_EQ(dm->Counter->dbCounter.currentDatabase(), u"DEMO"_s);
    EXPECT_EQ(dm->Counter->UserID(), u"ADMIN"_s);
    // The counter module works in the DEMO database but keeps the company id SYS from the
    // start-up.
    EXPECT_EQ(dm->Counter->CompanyID(), u"SYS"_s);

    // An empty name changes nothing.
    EXPECT_FALSE(dm->DoSetDBName(QString()));
    EXPECT_EQ(dm->DBName, u"DEMO"_s);

    // A name the server does not know: reported with the embedded database's file,
    // no company data read, and the switch fails.
    const QStringList before = dm->CompanyInfo;
    EXPECT_FALSE(dm->DoSetDBName(u"NOPE"_s));
    EXPECT_EQ(texts(), QStringList({ u"XXX 公司別資料庫連結失敗:NOPE ("_s + dataFolder + u"/NOPE.db)"_s }));
    // After the failed switch no database name is set, though the old company data stays in
    // CompanyInfo. Callers therefore have to go by the result and not by CompanyInfo.
    EXPECT_EQ(dm->DBName, QString());
    EXPECT_EQ(dm->getCMSMA, 1);
    EXPECT_EQ(dm->CompanyInfo, before);

    // A name is only ever a name.
    messages->clear();
    // The text ends a bracketed name and adds a statement. It must fail as an unknown database,
    // and the switch back to DEMO then still finds its CMSML row.
    EXPECT_FALSE(dm->DoSetDBName(u"DEMO]; DROP TABLE DEMO..CMSML; --"_s));
    EXPECT_EQ(dm->DBName, QString());
    EXPECT_TRUE(dm->DoSetDBName(u"DEMO"_s));
    EXPECT_EQ(dm->CompanyInfo[1], u"C01"_s);

    // The connection alone: no company context.
    dm->CompanyInfo.clear();
    // connectDB changes the current database without loading company data, so the cleared list
    // stays empty.
    EXPECT_TRUE(dm->connectDB(u"SYS"_s));
    EXPECT_EQ(dm->ADOConnection1.currentDatabase(), u"SYS"_s);
    EXPECT_EQ(dm->CompanyInfo, QStringList());
    EXPECT_FALSE(dm->connectDB(QString()));
}

TEST_F(DataModuleStartupTest, CompanySwitchAnswersWithTheCounterModulesProbe)
{
    createOpenWin();
    ASSERT_TRUE(plat::db::createSqliteDatabase(dataFolder, u"EMPTY"_s)); // no CMSML: the probe fails
    ASSERT_TRUE(startUp());

    // The result is that of the last step, the counter module's probe. DBName has already moved to
    // EMPTY by then, so a false result does not mean that the old company is still in use.
    EXPECT_FALSE(dm->DoSetDBName(u"EMPTY"_s));
    EXPECT_EQ(dm->DBName, u"EMPTY"_s);
    EXPECT_TRUE(texts().contains(u"開 Company Information 失敗!"_s)) << texts().join(u" / "_s).toStdString();
    EXPECT_EQ(texts().last(), u"BaseCounter:主資料庫連結失敗."_s);
}

TEST_F(DataModuleStartupTest, CompanyWithoutCompanyData)
{
    createOpenWin();
    {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        // Removes the row SetUp inserted but keeps the table, which separates "no data" from a
        // table that cannot be read.
        company.execute(u"DELETE FROM CMSML"_s);
    }
    ASSERT_TRUE(startUp());
    // A marker value: if the list were emptied or refilled, it would be gone.
    dm->CompanyInfo = { u"kept"_s };
    EXPECT_TRUE(dm->DoSetDBName(u"DEMO"_s));
    // A missing company row is reported but does not make the switch fail.
    EXPECT_EQ(texts(), QStringList({ u"ERROR:CMSML no data!"_s }));
    EXPECT_EQ(dm->CompanyInfo, QStringList({ u"kept"_s }));
}

TEST_F(DataModuleStartupTest, WorkingFolders)
{
    // DataModuleCreate is not called, as the folder check works from InstallPath and needs no
    // connection.
    TdmMIS module;
    const QString install = Glb->InstallPath;

    // The result is false here although the folders get created, so the test looks at the folders
    // themselves.
    EXPECT_FALSE(module.DoCheckFolder());
    QStringList found;
    for (const QString &folder : { u"C_DATA"_s, u"S_DATA"_s, u"Install"_s, u"MyData"_s, u"MyFavorite"_s,
             u"Picture"_s, u"REPORT"_s, u"REPORT_PKG"_s, u"MyData/node"_s, u"MyData/web"_s })
        if (QDir(install + folder).exists())
            found.append(folder);
    EXPECT_EQ(found.size(), 10) << found.join(u',').toStdString();
    // On a case-sensitive file system a second spelling would be a second folder beside MyData.
    EXPECT_FALSE(QDir(install + u"MyDATA"_s).exists());

    // The name is given with a backslash, as on Windows, and still becomes a nested folder.
    EXPECT_TRUE(module.CreateQNFolder(u"Picture\\2024"_s));
    EXPECT_TRUE(QDir(install + u"Picture/2024"_s).exists());

    // The REST service creates nothing.
    QDir(install).removeRecursively();
    glb.glb.isREST = true;
    EXPECT_FALSE(module.DoCheckFolder());
    EXPECT_FALSE(QDir(install).exists());
}

TEST_F(DataModuleStartupTest, StockRecalculationTakesEachItemsLatestPrices)
{
    createOpenWin();
    {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        company.execute(u"CREATE TABLE STKMA (MA001 varchar(20) PRIMARY KEY, MA005 varchar(20), MA008 float,"
                        " MA009 float, MA010 varchar(20), MA011 float, MA012 float, COMPANY varchar(10),"
                        " MODIFIER varchar(10), MODI_DATE varchar(8), FLAG int)"_s);
        company.execute(u"CREATE TABLE STKTB (TB001 varchar(20), TB004 varchar(20), TB008 float, TB009 float,"
                        " TB018 varchar(1), TB019 int)"_s);
        // C has no movements and a quantity of 99, which tells an item that was left alone from
        // one reset to 0.
        company.execute(u"INSERT INTO STKMA (MA001,MA008,FLAG) VALUES ('A',0,1),('B',0,1),('C',99,1)"_s);
        // TB019 gives the direction and TB018 has to be 'Y' to count. The 'N' row of A has the
        // latest date and the price 99, so taking it in by mistake would show at once.
        company.execute(
            u"INSERT INTO STKTB VALUES ('20240101','A',5,10,'Y',1),('20240301','A',3,12,'Y',1),"
            "('20240201','A',2,20,'Y',-1),('20240401','A',9,99,'N',1),('20240115','B',4,7,'Y',1)"_s);
    }
    ASSERT_TRUE(startUp());
    ASSERT_TRUE(dm->DoSetDBName(u"DEMO"_s));

    auto row = [&](const QString &item) {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        // The values come as the two sums, the two dates and then the two prices. An item without
        // a row gives an empty text.
        const plat::db::Rows rows
            = company.select(u"SELECT MA008,MA009,MA005,MA010,MA011,MA012 FROM STKMA WHERE MA001=?"_s,
                { plat::db::BoundValue { plat::db::FieldType::String, 0, item } });
        QStringList values;
        for (const QVariant &v : rows.rows.value(0))
            values.append(plat::db::isNull(v) ? u"null"_s : v.toString());
        return values.join(u',');
    };

    // The condition is added to the statement as text and so starts with its own AND.
    dm->RecalcSTKMA(u" AND MA001='A'"_s);
    EXPECT_EQ(texts(), QStringList());
    // A has 5 + 3 = 8 incoming, the latest on 20240301 at 12, and 2 outgoing on 20240201 at 20.
    EXPECT_EQ(row(u"A"_s), u"8,2,20240301,20240201,12,20"_s);
    EXPECT_EQ(row(u"C"_s), u"99,null,null,null,null,null"_s); // outside the condition

    dm->RecalcSTKMA(QString());
    // Running it again gives the same figures, since the sums are replaced and not added to.
    EXPECT_EQ(row(u"A"_s), u"8,2,20240301,20240201,12,20"_s);
    // B has no outgoing movement, which gives 0 for the sum and the price and an empty date.
    EXPECT_EQ(row(u"B"_s), u"4,0,20240115,,7,0"_s);
    // Without movements the old 99 is overwritten by 0, and the columns that were NULL now hold 0
    // or an empty text.
    EXPECT_EQ(row(u"C"_s), u"0,0,,,0,0"_s);
}
