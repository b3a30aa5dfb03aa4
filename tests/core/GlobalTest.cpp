/*
 * Checks the program-wide state and its helpers: how VADGlb derives its paths and settings from
 * the program's location and INI file, how settings are saved, and how connection strings, HTTP
 * calls, clock texts and logs behave. Most start-up tests lay out a program in a temporary folder,
 * construct a VADGlb on it and then look at its fields, the INI file and the recorded message
 * boxes. Free functions such as WriteProgramIni and AppendProgramLog take no object and work on
 * the global Glb, so their tests redirect that one. Glb, CallWork, the settings file and the umask
 * are shared by the whole process, so a test that changes one puts it back for the tests after it.
 */
#include "core/Global.h"
#include "core/CallWork.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/SqlRunner.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A program file placed in a temporary folder tree.
class ProgramFolder {
public:
    // Creates the folders and an empty program file. Nothing is run; VADGlb works from the path,
    // and the INI files are written beside it.
    explicit ProgramFolder(const QString &relativeProgram)
    {
        program = dir.path() + u'/' + relativeProgram;
        QDir().mkpath(QFileInfo(program).absolutePath());
        QFile f(program);
        f.open(QIODevice::WriteOnly);
    }
    // Ends with a slash, as folder() does, because the paths of VADGlb end with one and the
    // expected values are built by joining.
    QString root() const { return dir.path() + u'/'; }
    QString folder() const { return QFileInfo(program).absolutePath() + u'/'; }
    // Must be called before VADGlb is constructed to have an effect on it, since the settings are
    // read at construction. The text is written without conversion of line ends, so CR LF stays as
    // given.
    void writeIni(const QString &name, const QString &text) const
    {
        QFile f(folder() + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }

    QTemporaryDir dir;
    QString program;
};

} // namespace

TEST(Global, PathsOfAProgramInABinFolder)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    // With an INI of its own the program is past its first run, so nothing is asked and no box may
    // appear.
    app.writeIni(u"DU_VER.INI"_s, u"[Client]\r\nDBName=MT\r\n"_s);
    VADGlb glb(app.program);
    EXPECT_EQ(glb.ExePath, app.root() + u"APP/BIN/");
    EXPECT_EQ(glb.ExeFile, u"DU_VER"_s);
    EXPECT_EQ(glb.IniFile, app.root() + u"APP/BIN/DU_VER.INI");
    // The parent of BIN is the installation folder, and the other folders hang below it: APP/BIN/
    // leads to APP/ and from there to APP/REPORT/.
    EXPECT_EQ(glb.InstallPath, app.root() + u"APP/");
    EXPECT_EQ(glb.MyDataPath, app.root() + u"APP/MyData/");
    EXPECT_EQ(glb.MyFavorite, app.root() + u"APP/MyFavorite/");
    EXPECT_EQ(glb.FR_Path, app.root() + u"APP/REPORT/");
    EXPECT_EQ(glb.DllPath, app.root() + u"APP/DLL/");
    EXPECT_EQ(glb.DBName, u"MT"_s);
    EXPECT_TRUE(boxes->recorded().isEmpty());
}

TEST(Global, PathsOfAProgramElsewhere)
{
    plat::ScopedHeadlessMessages boxes;
    // A lower-case system "bin" folder is not an installation's BIN folder.
    ProgramFolder app(u"usr/bin/vazedadazoV2"_s);
    app.writeIni(u"vazedadazoV2.INI"_s, u"[Client]\r\nDBName=MT\r\n"_s);
    VADGlb glb(app.program);
    // The INI name keeps the case of the program file, while ExeFile below is in upper case.
    EXPECT_EQ(glb.IniFile, app.folder() + u"vazedadazoV2.INI");
    EXPECT_EQ(glb.ExeFile, u"VAZEDADAZOV2"_s);
    // Without a BIN folder there is no installation, and the report path built on it stays empty
    // too.
    EXPECT_EQ(glb.InstallPath, QString());
    EXPECT_EQ(glb.FR_Path, QString());
    // The data folder still needs a place, and it must not be under usr/, where the program lies.
    EXPECT_FALSE(glb.MyDataPath.isEmpty());
    EXPECT_FALSE(glb.MyDataPath.startsWith(app.root() + u"usr/"));
}

TEST(Global, IniNameStopsAtTheFirstDot)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"A.B.EXE"_s);
    app.writeIni(u"A.INI"_s, u"[Client]\r\nDBName=X\r\n"_s);
    VADGlb glb(app.program);
    // The name is cut at the first dot and not at the extension: A.B.EXE reads A.INI, not A.B.INI.
    EXPECT_EQ(glb.IniFile, app.folder() + u"A.INI");
    EXPECT_EQ(glb.DBName, u"X"_s);
}

TEST(Global, FirstRunSeedsFromSetupIniWithoutAsking)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    // SETUP.INI is there but DU_VER.INI is not, which makes this a first run with a seed.
    app.writeIni(
        u"SETUP.INI"_s, u"[Client]\r\nDBName=MT\r\nUserID=DS\r\nLanguageID=2\r\nVCLStyle=Blue\r\n"_s);
    VADGlb glb(app.program);
    const QString ini = glb.IniFile;
    EXPECT_TRUE(QFileInfo::exists(ini));
    // The new file gets seven keys in this order, including SYSDBName, CompanyID and
    // DispatcherAutoLogin, which the seed does not have.
    EXPECT_EQ(plat::ini::readSection(ini, u"Client"_s),
        (QStringList { u"SYSDBName"_s, u"DBName"_s, u"UserID"_s, u"CompanyID"_s, u"LanguageID"_s,
            u"VCLStyle"_s, u"DispatcherAutoLogin"_s }));
    // The default "none" tells a key written empty, as expected here, from a key that is missing.
    EXPECT_EQ(plat::ini::readString(ini, u"Client"_s, u"CompanyID"_s, u"none"_s), QString());
    EXPECT_EQ(glb.UserID, u"DS"_s);
    EXPECT_EQ(glb.VCLStyle, u"Blue"_s);
    // The seeded language of section Client does not switch the language.
    EXPECT_EQ(glb.LanguageID, 1);
    EXPECT_TRUE(boxes->recorded().isEmpty());
}

TEST(Global, FirstRunWithoutSeedAsksAboutTheErpClientOnce)
{
    plat::ScopedHeadlessMessages boxes;
    // Answers the question with cancel, so the test does not wait for anyone.
    boxes->presetAnswers({ plat::mrCancel });
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    VADGlb glb(app.program);
    // Further boxes may follow the question, so only the first and the last are compared.
    ASSERT_GE(boxes->recorded().size(), 1);
    EXPECT_EQ(boxes->recorded()[0].request.text, u"請問是否搭配WorkFlow ERP?是請按[確定]"_s);
    EXPECT_FALSE(glb.IsERPLogin);
    // The refusal is stored as 0, and that stored answer is what keeps the second start from
    // asking.
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"IsERPLogin"_s, QString()), u"0"_s);
    // The empty database name is reported; start-up goes on.
    EXPECT_EQ(boxes->recorded().last().request.text, u"錯誤:"_s + glb.IniFile + u" [Client]DBName=空白"_s);

    boxes->clear();
    VADGlb again(app.program);
    // The second start may still report the empty database name, so the boxes are searched for the
    // question instead of being counted.
    for (const auto &box : boxes->recorded())
        EXPECT_NE(box.request.text, u"請問是否搭配WorkFlow ERP?是請按[確定]"_s);
}

TEST(Global, ErpClientFolderFromTheSettingsStore)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    app.writeIni(u"DU_VER.INI"_s, u"[Client]\r\nDBName=MT\r\n"_s);
    {
        VADGlb glb(app.program);
        // With no entry in the settings store the installation folder is used.
        EXPECT_EQ(glb.WFERP_ClientPath, app.root() + u"APP/");
    }
    plat::settings::setFile(app.root() + u"registry.ini");
    plat::settings::write(u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s, u"ClientPath"_s, u"/opt/erp/"_s);
    // A second object is needed because the client folder is looked up at construction, after the
    // entry has been written.
    VADGlb glb(app.program);
    EXPECT_EQ(glb.WFERP_ClientPath, u"/opt/erp/"_s);
    // The settings file is shared by the process; left as it is, later tests would use a file in a
    // deleted folder.
    plat::settings::setFile(QString());
}

TEST(Global, ChangeApplicationName)
{
    // An empty program path is enough here, as the two fields the method needs are set by hand.
    VADGlb glb { QString() };
    // The extension is dropped when the application name is built: DU_VER.EXE on PC1 becomes
    // DU_VER-PC1.
    glb.ExeFile = u"DU_VER.EXE"_s;
    glb.ComputerName = u"PC1"_s;
    EXPECT_EQ(glb.changeApplicationName(u"Data Source=X;Application Name=OLD;Initial Catalog=Y"_s),
        u"Data Source=X;Application Name=DU_VER-PC1;Initial Catalog=Y"_s);
    // An absent application name is added at the end with a closing semicolon. An old one in last
    // place, without a semicolon, is replaced and closed the same way.
    EXPECT_EQ(glb.changeApplicationName(u"Data Source=X"_s), u"Data Source=X;Application Name=DU_VER-PC1;"_s);
    EXPECT_EQ(glb.changeApplicationName(u"Data Source=X;Application Name=OLD"_s),
        u"Data Source=X;Application Name=DU_VER-PC1;"_s);
    // The method also sets SQLType from the string it is given, so this check must come before the
    // .mdb call below, which changes it to dtACCESS and returns the string unaltered.
    EXPECT_EQ(glb.SQLType, dtMSSQL);
    EXPECT_EQ(glb.changeApplicationName(u"Data Source=C:\\a.mdb"_s), u"Data Source=C:\\a.mdb"_s);
    EXPECT_EQ(glb.SQLType, dtACCESS);
}

TEST(Global, ProgramIniValuesAreCutTo254Characters)
{
    QTemporaryDir dir;
    qntest::ScopedGlb g;
    g.glb.IniFile = dir.path() + u"/P.INI";
    EXPECT_TRUE(WriteProgramIni(u"TAXPB97"_s, u"K"_s, QString(300, u'x')));
    // Section and key are read in another case than they were written, so names match regardless
    // of case. Of the 300 characters 254 come back.
    EXPECT_EQ(ReadProgramIni(u"taxpb97"_s, u"k"_s, QString()).size(), 254);
    EXPECT_EQ(ReadProgramIni(u"TAXPB97"_s, u"missing"_s, u"d"_s), u"d"_s);
}

// An INI file that cannot be saved is told to the user: the settings saved at
// once, and a single value.
TEST(Global, AnIniThatCannotBeSavedIsTold)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    app.writeIni(u"DU_VER.INI"_s, u"[Client]\r\nDBName=MT\r\n"_s);
    VADGlb glb(app.program);
    // A folder of the file's name: no save can be renamed over it.
    ASSERT_TRUE(QFile::remove(glb.IniFile));
    ASSERT_TRUE(QDir().mkpath(glb.IniFile));
    // Gives SetGlb a changed value to save; unchanged settings would not be saved at all, and then
    // no failure could arise.
    glb.UserID = u"DS"_s;
    EXPECT_FALSE(glb.SetGlb());
    // One box although several settings are written, because they go to the file in a single save.
    ASSERT_EQ(boxes->recorded().size(), 1);
    const QString told = boxes->recorded()[0].request.text;
    EXPECT_TRUE(told.startsWith(u"無法寫入 "_s) && told.contains(glb.IniFile)) << told.toStdString();

    // WriteProgramIni uses the global object and not the local glb, so the global one is pointed
    // at the same blocked file.
    qntest::ScopedGlb g;
    g.glb.IniFile = glb.IniFile;
    EXPECT_FALSE(WriteProgramIni(u"POS"_s, u"TAXCOUNT"_s, u"12"_s));
    ASSERT_EQ(boxes->recorded().size(), 2);
    // The message for a single value names section and key; the reason in the parentheses is left
    // out of the comparison.
    EXPECT_TRUE(
        boxes->recorded()[1].request.text.startsWith(u"無法寫入 "_s + glb.IniFile + u": [POS] TAXCOUNT ("_s))
        << boxes->recorded()[1].request.text.toStdString();
}

TEST(Global, SystemFieldsAndUpdateMasks)
{
    // The field name matches in lower case as well.
    EXPECT_TRUE(IsSystemField(u"modi_date"_s));
    EXPECT_TRUE(IsSystemField(u"FLAG"_s));
    EXPECT_FALSE(IsSystemField(u"CREATE_TIME"_s));
    QStringList masks;
    AddClientUpdateMasks(masks);
    // Count, first and last entry are pinned, so a mask added, dropped or moved to either end
    // shows up here.
    EXPECT_EQ(masks.size(), 13);
    EXPECT_EQ(masks.first(), u"BIN\\SETUP.INI"_s);
    EXPECT_EQ(masks.last(), u"Install\\*.*"_s);
}

TEST(Global, NowDate10UsesTheDateSymbol)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
    VADGlb glb { QString() };
    // The separator is read on each call, so a change takes effect on the same object. Month and
    // day keep two digits.
    glb.DateSymbol = u"-"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025-01-05"_s);
    glb.DateSymbol = u"/"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025/01/05"_s);
}

TEST(NowTexts, FollowTheClock)
{
    // Single-digit hour, minute and second and 45 milliseconds make missing zero padding visible:
    // the last text must end in .045.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 7, 3, 45)));
    EXPECT_EQ(NowYMD(), u"20250105"_s);
    EXPECT_EQ(NowHM4(), u"0907"_s);
    EXPECT_EQ(NowHM5(), u"09:07"_s);
    EXPECT_EQ(NowHMS6(), u"090703"_s);
    EXPECT_EQ(NowHMS8(), u"09:07:03"_s);
    EXPECT_EQ(NowTimestamp(), u"2025-01-05 09:07:03.045"_s);
}

TEST(Global, HttpGetAndTheConnectionStringFromTheApiServer)
{
    plat::ScopedHeadlessMessages boxes;
    qntest::RecordingHttpServer server;
    ASSERT_NE(server.port(), 0);
    // One answer for each request, in this order: the plain GET, the connection string, and a
    // reply of the wrong shape. A request added in between would shift them all.
    server.setAnswers({ { 200, "line1\\r\\nline2", "text/plain" },
        { 200,
            R"({"log":"","result":true,"message":"","data":"Data Source=S","rowsAffected":0,"errorLog":""})" },
        { 200, "[1]" } });
    VADGlb glb { QString() };
    glb.ExeFile = u"VAZEDADAZOV2"_s;
    glb.ComputerName = u"PC1"_s;

    QString text;
    EXPECT_TRUE(glb.httpGet(server.baseUrl() + u"/x"_s, u"?a=1&b=發 票"_s, text, 5));
    // The answer holds a backslash and letters, not real line ends; httpGet turns these escapes
    // into CR and LF.
    EXPECT_EQ(text, u"line1\r\nline2"_s);
    ASSERT_EQ(server.requests().size(), 1);
    // Spaces and Chinese characters are percent-encoded as UTF-8, while the ?, = and & that
    // structure the query stay as they are.
    EXPECT_EQ(server.requests().last().target, QByteArray("/x?a=1&b=%E7%99%BC%20%E7%A5%A8"));

    // No password is built in: until the site sets one the API server is not asked.
    QTemporaryDir settingsDir;
    plat::settings::setFile(settingsDir.path() + u"/registry.ini"_s);
    glb.useSysUdl = false;
    glb.qnApiStr = server.baseUrl();
    EXPECT_EQ(glb.apiGetConnectionString(true), QString());
    // The count is still that of the GET above, which shows that the call gave up before sending
    // anything.
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(boxes->recorded().size(), 1);
    // The message must name the setting to fill in, so the user can act on it.
    EXPECT_TRUE(boxes->recorded()[0].request.text.contains(u"Secrets/QnApiPassword"_s));

    // The site's password goes in the request body, never in the address.
    QString error;
    ASSERT_TRUE(plat::settings::setSecret(u"QnApiPassword"_s, u"p&w d"_s, error));
    // The data of the reply passes through the same application name handling as
    // changeApplicationName, hence the added part.
    EXPECT_EQ(glb.apiGetConnectionString(true), u"Data Source=S;Application Name=VAZEDADAZOV2-PC1;"_s);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().method, QByteArray("POST"));
    EXPECT_EQ(server.requests().last().target, QByteArray("/connectionstring"));
    EXPECT_EQ(server.requests().last().headers.value("content-type"),
        QByteArray("application/x-www-form-urlencoded"));
    // The & and the space of the password are encoded; a bare & would end the value and begin
    // another form field.
    EXPECT_EQ(server.requests().last().body, QByteArray("pw=p%26w%20d"));

    // The third answer is a JSON array where an object is expected, so the result is empty and a
    // box reports it.
    EXPECT_EQ(glb.apiGetConnectionString(true), QString());
    ASSERT_EQ(boxes->recorded().size(), 2);
    EXPECT_TRUE(boxes->recorded()[1].request.text.startsWith(u"apiGetConnectionString 回傳有誤:"_s));
    plat::settings::setFile(QString());

    glb.useSysUdl = true;
    // With useSysUdl set the result is empty even though a server address is present.
    EXPECT_EQ(glb.apiGetConnectionString(true), QString());
}

TEST(Global, HttpGetReportsARefusedConnectionAndAnErrorStatus)
{
    quint16 closedPort;
    {
        // A server that is opened and destroyed at once yields a port on which nothing listens any
        // more, so the connection is refused.
        qntest::LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    VADGlb glb { QString() };
    QString text;
    EXPECT_FALSE(glb.httpGet(u"http://127.0.0.1:"_s + QString::number(closedPort), QString(), text, -1));
    // On failure the text parameter carries the error in place of a body, so callers must look at
    // the return value first.
    EXPECT_TRUE(text.startsWith(u"XXX "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u" 意外中斷 秒數:"_s));

    qntest::RecordingHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.setAnswers({ { 500, "boom", "text/plain" } });
    // The server did answer, but a status of 500 counts as a failure, and the status is named in
    // the text.
    EXPECT_FALSE(glb.httpGet(server.baseUrl() + u"/x"_s, QString(), text, 5));
    EXPECT_TRUE(text.contains(u"500"_s)) << text.toStdString();
}

TEST(Global, SetGlbWritesTheUsersSettings)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    // An address is stored beforehand to show that saving without an application server does not
    // blank it.
    app.writeIni(u"DU_VER.INI"_s, u"[Client]\r\nDBName=MT\r\n_QN_API=http://old:1\r\n"_s);
    VADGlb glb(app.program);
    glb.UserID = u"DS"_s;
    glb.DBName = u"DEMO"_s;
    EXPECT_TRUE(glb.SetGlb());
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"UserID"_s, QString()), u"DS"_s);
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"DBName"_s, QString()), u"DEMO"_s);
    // No application server: the earlier address survives.
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"_QN_API"_s, QString()), u"http://old:1"_s);
    glb.ZTAppServer = u"ap1"_s;
    glb.RESTPort = 8080;
    glb.SetGlb();
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"_QN_API"_s, QString()), u"http://ap1:8080"_s);

    // A program started by the parent program leaves the file alone.
    TCallWork call;
    // A filled ownerPrId is what marks the program as started by another one.
    call.ownerPrId = u"母公司"_s;
    TCallWork *saved = CallWork;
    CallWork = &call;
    glb.UserID = u"OTHER"_s;
    glb.SetGlb();
    // Put back before the check and before call goes out of scope, as the global pointer would
    // otherwise point to a dead local.
    CallWork = saved;
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"UserID"_s, QString()), u"DS"_s);
}

TEST(Global, SetGlbSavesTheFileOnce)
{
    plat::ScopedHeadlessMessages boxes;
    ProgramFolder app(u"APP/BIN/DU_VER"_s);
    app.writeIni(u"DU_VER.INI"_s, u"[Client]\r\nDBName=MT\r\n"_s);
    VADGlb glb(app.program);
    glb.UserID = u"DS"_s;
    glb.ZTAppServer = u"ap1"_s;
    // The counter runs for the whole process, so only its difference across the call means
    // anything.
    quint64 before = plat::ini::saveCount();
    EXPECT_TRUE(glb.SetGlb());
    EXPECT_EQ(plat::ini::saveCount() - before, 1u);
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"UserID"_s, QString()), u"DS"_s);
    // A setting the test never touched is written as well, within the same single save.
    EXPECT_EQ(plat::ini::readString(glb.IniFile, u"Client"_s, u"is3TierConfirm"_s, QString()), u"0"_s);
    // Nothing changed: nothing saved.
    before = plat::ini::saveCount();
    glb.SetGlb();
    EXPECT_EQ(plat::ini::saveCount() - before, 0u);
}

namespace {

// Points the program path at a temporary folder for the lifetime of the object.
class ScopedProgramPath {
public:
    // The old values are copied in the initializers, before the body overwrites them; the
    // destructor puts them back.
    explicit ScopedProgramPath(const QString &exeFile) : m_path(Glb->ExePath), m_file(Glb->ExeFile)
    {
        Glb->ExePath = m_dir.path() + u'/';
        Glb->ExeFile = exeFile;
    }
    ~ScopedProgramPath()
    {
        Glb->ExePath = m_path;
        Glb->ExeFile = m_file;
    }
    QByteArray read(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir m_dir;
    QString m_path, m_file;
};

} // namespace

TEST(Global, AppendProgramLogWritesCodePageLines)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    {
        // Each block has its own folder, so the second log starts empty even though both programs
        // share one log name.
        ScopedProgramPath program(u"VAZEDADAZOV2.EXE"_s);
        AppendProgramLog(u"連線失敗"_s);
        // One second later, so the second line must carry 14:05:10. The clock stays there for the
        // block below.
        clock.clock().advanceMSecs(1000);
        AppendProgramLog(u"second"_s);
        // Compared as bytes, because the log is stored in the ANSI code page and not in UTF-8,
        // with CR LF after each line.
        EXPECT_EQ(program.read(u"VAZEDADAZOV2_LOG.TXT"_s),
            plat::codepage::toAnsi(u"2025/03/07 14:05:09==>連線失敗\r\n2025/03/07 14:05:10==>second\r\n"_s));
    }
    {
        ScopedProgramPath program(u"VAZEDADAZOV2"_s); // no extension: the name stays whole
        AppendProgramLog(u"x"_s);
        EXPECT_EQ(program.read(u"VAZEDADAZOV2_LOG.TXT"_s), QByteArray("2025/03/07 14:05:10==>x\r\n"));
    }
}

// The logs hold failed statements with their values, the settings the servers
// and users: each is made open to its owner only whatever the umask, a log an
// earlier version left open is closed, and a link under a log's name is not followed.
TEST(Global, LogsAndSettingsAreTheirOwnersOnly)
{
    // Under this umask a file created the ordinary way would be 0644, readable by others, so a
    // mode of 0600 must have been asked for explicitly.
    const mode_t savedMask = ::umask(022);
    // A guard, because a failing ASSERT leaves the function early and the umask belongs to the
    // whole process.
    const auto restore = qScopeGuard([savedMask] { ::umask(savedMask); });
    const auto mode = [](const QString &path) {
        struct stat info { };
        // lstat looks at the name itself and does not follow a link; -1 stands for a file that is
        // not there.
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    ScopedProgramPath program(u"VAZEDADAZOV2.EXE"_s);
    AppendProgramLog(u"failed"_s);
    EXPECT_EQ(mode(Glb->ExePath + u"VAZEDADAZOV2_LOG.TXT"_s), 0600);
    ASSERT_TRUE(WriteLog(u"RunSQL"_s, u"failed"_s, folder + u"QN_LOG"_s, u"D"_s));
    // The clock is not fixed in this test, so the dated file name is read from the folder instead
    // of being spelled out.
    const QStringList logs = QDir(folder + u"QN_LOG"_s).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(mode(folder + u"QN_LOG/"_s + logs[0]), 0600);
    const QString savedData = Glb->MyDataPath;
    Glb->MyDataPath = folder;
    WriteErrorLog(u"failed"_s);
    // Put back right after the one call that needs it, before any check can end the test.
    Glb->MyDataPath = savedData;
    EXPECT_EQ(mode(folder + u"ERROR.TXT"_s), 0600);
    ASSERT_TRUE(plat::ini::writeString(folder + u"X.INI"_s, u"Client"_s, u"UserID"_s, u"U1"_s));
    EXPECT_EQ(mode(folder + u"X.INI"_s), 0600);

    // An earlier version's log, open to others: closed by the next line.
    QFile old(folder + u"QN_LOG/RunSQL_20200101.LOG"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ::chmod(QFile::encodeName(old.fileName()).constData(), 0644);
    // Appending to an existing file must tighten its mode too, not only set it on creation: 0644
    // becomes 0600.
    ASSERT_TRUE(plat::appendOwnerOnly(old.fileName(), "x"));
    EXPECT_EQ(mode(old.fileName()), 0600);
    // A link planted under a log's name: refused, its target untouched.
    const QString target = folder + u"theirs"_s;
    QFile theirs(target);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.close();
    ::chmod(QFile::encodeName(target).constData(), 0666);
    ASSERT_TRUE(QFile::link(target, folder + u"ERROR.TXT.link"_s));
    EXPECT_FALSE(plat::appendOwnerOnly(folder + u"ERROR.TXT.link"_s, "x"));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(mode(target), 0666);
}

// A day log in a folder every account may write (C:\QN_LOG shared at 1777),
// made beforehand by another account or linked to its file: nothing is written
// into theirs, and the line is kept in a file of this account's own beside it.
TEST(Global, ALogOfAnotherAccountIsNeverWrittenIntoAndTheLineIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another account needs root to be made";
    // Fixes the day, and with it the log name RunSQL_20250307.LOG that is planted below.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/QN_LOG"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set by chmod because the mode of a newly made folder is reduced by the umask. The leading 1
    // is the sticky bit: anyone may create files here, but only the owner of a file, the folder's
    // owner or root may remove it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString log = folder + u"/RunSQL_20250307.LOG"_s;
    const QString theirs = dir.path() + u"/theirs"_s;
    // Makes an empty file owned by another account and writable by all, so that only a check of
    // the owner, not the permissions, can keep the log out of it.
    const auto plantTheirs = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    };
    // The account name goes before the extension, so the file sorts beside the shared log.
    const QString own = plat::ownLogName(log);
    EXPECT_EQ(QFileInfo(own).fileName(), u"RunSQL_20250307.root.LOG"_s);
    for (const bool link : { false, true }) {
        SCOPED_TRACE(link ? "a link to their file" : "their file");
        // Both names are cleared first: the second round needs the place of the first round's file
        // for its link, and an old own log would already hold the expected line.
        QFile::remove(log);
        QFile::remove(own);
        plantTheirs(link ? theirs : log);
        if (link) {
            ASSERT_TRUE(QFile::link(theirs, log));
        }
        // Returns true although the day log was refused, since the line was kept under the other
        // name.
        EXPECT_TRUE(WriteLog(u"RunSQL"_s, u"UPDATE COPTG SET TG014='AB12345678'"_s, folder, u"D"_s));
        // For the link it is the target that must still be empty, as that is where a followed link
        // would have written.
        EXPECT_EQ(QFileInfo(link ? theirs : log).size(), 0);
        QFile kept(own);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.readAll().contains("TG014='AB12345678'"));
        struct stat info { };
        // The fallback file must be a real file of this account with mode 0600, whatever the
        // folder allows.
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Both names theirs: the line goes to the standard error, neither file is written.
    QFile::remove(log);
    // Clears the link and the own log of the last round, so that both names can be planted as the
    // other account's files.
    QFile::remove(own);
    plantTheirs(log);
    plantTheirs(own);
    // False is returned only here, where neither name could be used; a caller can tell that no
    // file holds the line.
    EXPECT_FALSE(WriteLog(u"RunSQL"_s, u"x"_s, folder, u"D"_s));
    EXPECT_EQ(QFileInfo(log).size(), 0);
    EXPECT_EQ(QFileInfo(own).size(), 0);
}
