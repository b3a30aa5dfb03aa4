/*
 * Holds the program-wide context behind Glb: paths, settings, login values and connection strings.
 * GetGlb works out the folders from the program file and fills the context from the INI file
 * beside it; SetGlb writes the current values back, so it belongs after a successful load. Other
 * members fetch a connection string over HTTP, take screenshots and build date and version values.
 * The free functions read and write the same INI file, list network addresses and append to the
 * program log, and most of them use Glb.
 */
#include "core/Global.h"

#include "core/CallWork.h"
#include "core/RestReturn.h"
#include "core/SystemServices.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/UiServices.h"
#include "platform/net/Http.h"
#include "platform/net/Sockets.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

// Points at the default context from static initialization on; code that runs before the program
// sets its own sees empty paths rather than null.
VADGlb *Glb = nullptr;
TPos PosSet;

namespace {

// The context in place until the program entry creates its own.
struct DefaultGlb {
    // The empty name makes the constructor skip GetGlb, so no settings are read and no message
    // appears during static initialization.
    DefaultGlb() : glb(QString()) { Glb = &glb; }
    VADGlb glb;
} defaultGlb;

// Name up to its first ".".
QString baseName(const QString &fileName)
{
    // "app.v2.exe" gives "app", so its settings file is "app.INI".
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

// Folder above a folder given with its trailing separator.
QString parentFolder(const QString &folder)
{
    // "/opt/qn/BIN/" gives "/opt/qn/". When there is no parent to move to, the folder comes back
    // unchanged.
    QDir dir(folder);
    return dir.cdUp() ? plat::paths::withSlash(dir.absolutePath()) : folder;
}

// The program folder counts as an installation's "BIN" folder.
bool isBinFolder(const QString &exePath)
{
    // The comparison is case-sensitive: a folder named "bin" does not count.
    return QDir(exePath).dirName() == u"BIN";
}

// Seeds a new settings file from another one. A key that the source lacks is written empty, except
// LanguageID, which becomes "1".
void copyClientKeys(const QString &from, const QString &to, bool withStyle)
{
    const QString client = u"Client"_s;
    // Gathers the writes that follow, so the file is saved once, by SaveIniBatch.
    plat::ini::Batch batch;
    for (const QString &key : { u"SYSDBName"_s, u"DBName"_s, u"UserID"_s, u"CompanyID"_s })
        plat::ini::writeString(to, client, key, plat::ini::readString(from, client, key, QString()));
    plat::ini::writeString(
        to, client, u"LanguageID"_s, plat::ini::readString(from, client, u"LanguageID"_s, u"1"_s));
    if (withStyle)
        plat::ini::writeString(
            to, client, u"VCLStyle"_s, plat::ini::readString(from, client, u"VCLStyle"_s, QString()));
    SaveIniBatch(batch);
}

} // namespace

VADGlb::VADGlb() : VADGlb(plat::paths::programFile()) { }

// Loads the settings at once when a program file is named. The result of GetGlb is not returned
// here; a failure stays in m_startError.
VADGlb::VADGlb(const QString &programFile)
{
    init(programFile);
    if (!programFile.isEmpty())
        GetGlb();
}

VADGlb::~VADGlb() = default;

// Sets what must exist before any settings are read: GetGlb uses useSysUdl as the default for its
// own key, and apiGetConnectionString dereferences FRestReturn.
void VADGlb::init(const QString &programFile)
{
    m_programFile = programFile;
    defaultLockCustom = u"HUX,KWF,"_s;
    useSysUdl = true;
    FRestReturn = std::make_unique<TRestReturn>();
}

// Derives the folders, creates the INI file if it is absent, then loads it. Returns false only
// when the file cannot be read; a missing file or a blank DBName gives a message and the load goes
// on. The order matters, since later paths build on ExePath and InstallPath.
bool VADGlb::GetGlb()
{
    ShowLoginMenu = false;
    myTempPath = plat::paths::withSlash(QDir::tempPath());

    QString modulePath, moduleName, moduleExt;
    isLibrary = IsLibraryModule(modulePath, moduleName, moduleExt);
    const QFileInfo program(m_programFile);
    ExePath = plat::paths::withSlash(program.absolutePath());
    if (isLibrary) {
        DllPath = ExePath;
        ExeFile = program.fileName();
    } else {
        // For "/opt/qn/BIN/app.exe" this gives DllPath "/opt/qn/DLL/", ExeFile "APP.EXE" and
        // IniFile "/opt/qn/BIN/app.INI". A library uses its own folder as DllPath and keeps the
        // case of its name.
        DllPath = parentFolder(ExePath) + u"DLL/";
        ExeFile = program.fileName().toUpper();
    }
    IniFile = ExePath + baseName(program.fileName()) + u".INI";
    VCLStyle.clear();

    // A settings file that stands but cannot be read is left as it is: read as
    // empty, the run would go on without its settings and write them away.
    m_startError = plat::ini::readFailure(IniFile);
    if (!m_startError.isEmpty()) {
        m_startError = u"無法讀取設定檔 "_s + m_startError;
        plat::showText(u"錯誤:"_s + m_startError, plat::DialogType::Error);
        return false;
    }

    // First start: the values come from SETUP.INI, else from the utility's file, else the user is
    // asked about the ERP login.
    if (!QFileInfo::exists(IniFile)) {
        const QString setup = ExePath + u"SETUP.INI";
        const QString utility = ExePath + (IsUnicode ? u"ZUZURI_V3.INI"_s : u"ZUZURI_V2.INI"_s);
        if (QFileInfo::exists(setup)) {
            copyClientKeys(setup, IniFile, true);
        } else if (QFileInfo::exists(utility)) {
            copyClientKeys(utility, IniFile, false);
        } else {
            plat::MessageRequest ask;
            ask.type = plat::DialogType::Confirmation;
            ask.text = u"請問是否搭配WorkFlow ERP?是請按[確定]"_s;
            ask.buttons = { plat::mrOk, plat::mrCancel };
            IsERPLogin = plat::messages().show(ask) == plat::mrOk;
            // The answer has to reach the file, because IsERPLogin is read from it again further
            // down and would otherwise fall back to false.
            plat::ini::writeBool(IniFile, u"Client"_s, u"IsERPLogin"_s, IsERPLogin);
        }
    }

    LanguageID = 1;
    if (!QFileInfo::exists(IniFile))
        plat::showText(u"警告! 找不到檔案:"_s + IniFile);

    const QString client = u"Client"_s;
    auto readClient = [&](const QString &key, const QString &def) {
        return plat::ini::readString(IniFile, client, key, def);
    };
    // A value already in memory wins over the file, so calling GetGlb again does not replace the
    // current custom ID, company, user or database.
    if (CustomID.isEmpty())
        CustomID = readClient(u"CustomID"_s, QString());
    if (CompanyID.isEmpty())
        CompanyID = readClient(u"CompanyID"_s, QString());
    if (UserID.isEmpty())
        UserID = readClient(u"UserID"_s, QString());
    if (DBName.isEmpty())
        DBName = readClient(u"DBName"_s, QString());
    if (DBName.isEmpty())
        plat::showText(u"錯誤:"_s + IniFile + u" [Client]DBName=空白"_s);

    qnApiStr = readClient(u"_QN_API"_s, QString());
    // The current value serves as the default, so without the key the true set by init remains.
    useSysUdl = plat::ini::readBool(IniFile, client, u"useSysUdl"_s, useSysUdl);
    is3TierConfirm = plat::ini::readBool(IniFile, client, u"is3TierConfirm"_s, false);
    VCLStyle = readClient(u"VCLStyle"_s, QString());
    SupportCallback = plat::ini::readBool(IniFile, client, u"SupportCallBack"_s, false);
    DispatcherAutoLogin = plat::ini::readBool(IniFile, client, u"DispatcherAutoLogin"_s, false);
    // Written back at once, so the key stands in the file even when it was absent.
    plat::ini::writeBool(IniFile, client, u"DispatcherAutoLogin"_s, DispatcherAutoLogin);

    InstallPath = plat::ini::readString(IniFile, u"Path"_s, u"InstallPath"_s, InstallPath);

    // For a program under a C_MODI folder, data, favourites and report paths come from the INI
    // file, and blank ones are placed under InstallPath. Without an existing InstallPath they stay
    // as they were.
    if (ExePath.toUpper().contains(u"C_MODI")) {
        if (!InstallPath.isEmpty() && QDir(InstallPath).exists()) {
            MyDataPath = plat::ini::readString(IniFile, u"Path"_s, u"MyDataPath"_s, MyDataPath);
            MyFavorite = plat::ini::readString(IniFile, u"Path"_s, u"MyFavorite"_s, MyFavorite);
            FR_Path = plat::ini::readString(IniFile, u"Path"_s, u"FR_Path"_s, FR_Path);
            const QString base = plat::paths::withSlash(InstallPath);
            if (MyDataPath.isEmpty())
                MyDataPath = base + u"MyData/";
            if (MyFavorite.isEmpty())
                MyFavorite = base + u"MyFavorite/";
            if (FR_Path.isEmpty())
                FR_Path = base + u"FR_Path/";
        } else {
            plat::showText(u"執行檔.INI [Path].InstallPath 未設定:"_s + InstallPath);
        }
    }

    LanguageID = plat::ini::readInteger(IniFile, u"Language"_s, u"LanguageID"_s, 1);
    LuckDBName = plat::ini::readString(IniFile, u"DB"_s, u"LuckDBName"_s, QString());
    IsNewIme = plat::ini::readBool(IniFile, u"IME"_s, u"IsNewIme"_s, false);
    IsMSOffice = plat::ini::readBool(IniFile, u"OFFICE"_s, u"IsMSOffice"_s, true);
    IsERPLogin = plat::ini::readBool(IniFile, client, u"IsERPLogin"_s, false);

    // In a BIN folder, or for a library, the paths follow from the location and replace what was
    // read above: "/opt/qn/BIN/" gives "/opt/qn/", "/opt/qn/MyData/" and "/opt/qn/REPORT/".
    if (isBinFolder(ExePath) || isLibrary) {
        InstallPath = parentFolder(ExePath);
        MyDataPath = InstallPath + u"MyData/";
        MyFavorite = InstallPath + u"MyFavorite/";
        FR_Path = InstallPath + u"REPORT/";
    }
    // The data folder is never empty: ERROR.TXT and the day logs must not land
    // in whatever folder happens to be current.
    if (MyDataPath.isEmpty())
        MyDataPath = plat::paths::userDataRoot() + u"/MyData/";

    const QString conductor = u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s;
    if (plat::settings::keyExists(conductor)) {
        WFERP_ClientPath = plat::settings::read(conductor, u"ClientPath"_s).toString();
    } else {
        // Uses the final InstallPath, so this must follow the block above. "/opt/qn/" is kept
        // whole, while "/opt/qn" is cut to "/opt/".
        const qsizetype slash = InstallPath.lastIndexOf(u'/');
        WFERP_ClientPath = slash < 0 ? QString() : InstallPath.left(slash + 1);
    }

    // "5.15.0-91" gives major 5 and minor 15; a part that is absent or not a number becomes 0.
    const QStringList kernel = QSysInfo::kernelVersion().split(u'.');
    OSVersion.major = kernel.value(0).toInt();
    OSVersion.minor = kernel.value(1).toInt();
    OSVersion.build = 0;
    OSVersion.platform = QSysInfo::kernelType();
    OSVersion.servicePack = QSysInfo::prettyProductName();
    return true;
}

// Saves the context to the INI file. Memory overwrites the file, so a value left blank here is
// blank at the next start.
bool VADGlb::SetGlb()
{
    // A run called by this owner saves nothing and still reports success.
    if (CallWork && CallWork->ownerPrId == u"母公司")
        return true;
    macAddress.clear();
    if (GetMACList(0, macAddress) > 0) {
        mac = macAddress.first();
        // Leaves the bare digits: "00-1A-2B-3C-4D-5E" becomes "001A2B3C4D5E".
        mac.remove(u':').remove(u'-');
    }
    // One save of the file for all the values.
    plat::ini::Batch batch;
    plat::ini::writeBool(IniFile, u"IME"_s, u"IsNewIme"_s, IsNewIme);
    plat::ini::writeBool(IniFile, u"OFFICE"_s, u"IsMSOffice"_s, IsMSOffice);
    const QString client = u"Client"_s;
    plat::ini::writeString(IniFile, client, u"VCLStyle"_s, VCLStyle);
    plat::ini::writeString(IniFile, client, u"CustomID"_s, CustomID);
    plat::ini::writeString(IniFile, client, u"DBName"_s, DBName);
    plat::ini::writeString(IniFile, client, u"UserID"_s, UserID);
    plat::ini::writeString(IniFile, client, u"CompanyID"_s, CompanyID);
    if (!ZTAppServer.isEmpty())
        plat::ini::writeString(
            IniFile, client, u"_QN_API"_s, u"http://"_s + ZTAppServer + u':' + QString::number(RESTPort));
    plat::ini::writeBool(IniFile, client, u"useSysUdl"_s, useSysUdl);
    plat::ini::writeBool(IniFile, client, u"SupportCallBack"_s, SupportCallback);
    plat::ini::writeBool(IniFile, client, u"DispatcherAutoLogin"_s, DispatcherAutoLogin);
    plat::ini::writeBool(IniFile, client, u"IsERPLogin"_s, IsERPLogin);
    plat::ini::writeBool(IniFile, client, u"is3TierConfirm"_s, is3TierConfirm);
    return SaveIniBatch(batch);
}

// Saves a picture of xForm in a folder for the day and puts its path in ret->Data. ret must not be
// null. MyDataPath has to end with its separator, because the folder name is appended directly.
bool VADGlb::doScreenCap(QObject *xForm, bool checkSleep, TRestReturn *ret)
{
    ret->clear();
    const QString folder = MyDataPath + u"SCREENSHOT_"_s + plat::today().toString(u"yyyyMMdd"_s);
    QDir().mkpath(folder);
    // Names go down to the second, so two captures within one second use the same file.
    const QString file = folder + u'/' + plat::now().toString(u"HHmmss"_s) + u".jpg"_s;
    // Without a screen nothing is saved: say so instead of reporting a picture.
    if (!plat::ui().saveScreenshot(xForm, file, 60)) {
        ret->addResultError(u"doScreenCap: 無法擷取畫面 "_s + file);
        return false;
    }
    // With checkSleep a picture under 81920 bytes is deleted again. The result is still true and
    // Data still names the path, so the file's existence tells the two cases apart.
    if (checkSleep && QFileInfo(file).size() < 81920)
        QFile::remove(file);
    ret->result = true;
    ret->Data = file;
    return true;
}

namespace {

// One HTTP request: a GET, or a form POST when a body is given. The failure text
// names the address only, never the body. seconds: no byte for that long ends
// it (-1: no limit); redirects are followed.
bool httpRequest(const QString &url, const QByteArray *body, QString &responseText, int seconds)
{
    // Measures the whole request, so the failure text can state how long it ran; 2900 ms prints as
    // 2.
    QElapsedTimer started;
    started.start();
    plat::net::HttpRequest request;
    request.url = plat::net::encodeUrl(url); // as QUrl's tolerant parsing reads it
    request.followRedirects = true;
    if (seconds != -1) {
        // One value sets both limits in different units: 15 becomes 15000 ms to connect and 15 s
        // between bytes.
        request.connectTimeoutMs = seconds * 1000;
        request.readTimeoutSec = seconds;
    } else {
        request.connectTimeoutMs = 0;
    }
    // The pointer decides, not the content: an empty body still makes a POST.
    if (body) {
        request.method = "POST";
        request.body = *body;
        request.header("Content-Type", "application/x-www-form-urlencoded");
    }
    const plat::net::HttpReply reply = plat::net::perform(request);
    if (reply.ok()) {
        responseText = QString::fromUtf8(reply.body);
        // Turns a written-out \r\n, four characters in the reply, into a real line break.
        responseText.replace(u"\\r\\n"_s, u"\r\n"_s);
        return true;
    }
    // The failure message takes the place of the reply, so callers can show responseText in either
    // case.
    responseText = u"XXX "_s + plat::now().toString(u"HH:mm:ss"_s)
        + (body ? u" http Post  "_s : u" http Get  "_s) + url + u" 意外中斷 秒數:"_s
        + QString::number(started.elapsed() / 1000) + u"  "_s + reply.failureText();
    return false;
}

} // namespace

// The two parts are joined as they are, so xParam has to bring its own "?" or "/".
bool VADGlb::httpGet(const QString &xUrl, const QString &xParam, QString &xResponseText, int xSecond)
{
    return httpRequest(xUrl + xParam, nullptr, xResponseText, xSecond);
}

// Asks the API server for the database connection string. It is empty when the system's own
// setting is used, no address or password is set, or the reply does not parse. MyConnectionString
// changes only on success.
QString VADGlb::apiGetConnectionString(bool showError)
{
    if (useSysUdl || qnApiStr.isEmpty())
        return QString();
    // No password is built in: without the site's one the API server is not asked.
    const QString password = plat::settings::secret(u"QnApiPassword"_s);
    if (password.isEmpty()) {
        if (showError)
            plat::showText(u"apiGetConnectionString: API 密碼未設定(Secrets/QnApiPassword)"_s);
        return QString();
    }
    // The password travels in the request body, never in the address.
    const QByteArray body = "pw=" + QUrl::toPercentEncoding(password);
    QString response;
    if (!httpRequest(qnApiStr + u"/connectionstring"_s, &body, response, 15)) {
        if (showError)
            plat::showText(response);
        // After a failed request the return value is the message beginning with "XXX ", so a
        // non-empty result alone does not prove a connection string.
        return response;
    }
    QString parseError;
    // FRestReturn is shared by the context, so a call overwrites what it held before.
    if (FRestReturn->assignByJson(response, parseError)) {
        MyConnectionString = changeApplicationName(FRestReturn->Data);
        return MyConnectionString;
    }
    if (showError)
        plat::showText(u"apiGetConnectionString 回傳有誤:"_s + parseError + u" DATA:"_s + response);
    return QString();
}

// Puts this program and computer into the "Application Name" part of a connection string, adding
// the part if it is absent. The search is case-sensitive.
QString VADGlb::changeApplicationName(const QString &xStr)
{
    const QString appName = baseName(ExeFile) + u'-' + ComputerName + u';';
    const QString marker = u"Application Name"_s;
    if (!xStr.contains(marker)) {
        const QString upper = xStr.toUpper();
        // An Access file takes no application name: the string is returned unchanged, and the call
        // also switches SQLType and keeps the string in AccessConnectionString.
        if (upper.contains(u".MDB") || upper.contains(u".ACCDB")) {
            SQLType = dtACCESS;
            AccessConnectionString = xStr;
            return xStr;
        }
        return xStr + u";Application Name=" + appName;
    }
    const QString assign = u"Application Name="_s;
    const qsizetype at = xStr.indexOf(assign);
    if (at < 0) // "Application Name" without "=": nothing to replace
        return xStr;
    const QString head = xStr.left(at);
    const QString tail = xStr.mid(at + assign.size());
    // Skips the old name with its semicolon, since appName ends with one. With "APP.EXE" on PC1,
    // "Server=a;Application Name=old;Timeout=5" becomes "Server=a;Application
    // Name=APP-PC1;Timeout=5".
    const qsizetype semi = tail.indexOf(u';');
    const QString rest = semi < 0 ? QString() : tail.mid(semi + 1);
    return head + assign + appName + rest;
}

// Joins major and minor as decimal text: 6 and 1 give 6.1. Version 5.15 is therefore numerically
// below 5.4.
double VADGlb::getOsVersion()
{
    const QString text = QString::number(OSVersion.major) + u'.' + QString::number(OSVersion.minor);
    double value = 0;
    if (!plat::tryStrToFloat(text, value)) {
        plat::showText(text);
        return 0;
    }
    return value;
}

QString VADGlb::NowDate10() const
{
    // Only the first character of DateSymbol is used. With "/" the result is "2024/03/05"; with an
    // empty symbol it is the eight digits "20240305".
    const QString sep = DateSymbol.left(1);
    const QDate d = plat::today();
    return plat::formatZeroPad(d.year(), 4) + sep + plat::formatZeroPad(d.month(), 2) + sep
        + plat::formatZeroPad(d.day(), 2);
}

// Built from the current members at each call, so server, database and password must be set
// beforehand.
QString VADGlb::getFireDACconnectionString() const
{
    return u"DriverID=MSSQL;Server=" + SQLServer + u";Database=" + DBName + u";User_Name=sa;Password="
        + SQLPassword + u";LoginTimeout=10";
}

bool IsSystemField(const QString &name)
{
    static const QStringList fields { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
        u"MODIFIER"_s, u"MODI_DATE"_s, u"FLAG"_s };
    // Matches whole names in any case: "company" is a system field, "COMPANY_ID" is not.
    return fields.contains(name, Qt::CaseInsensitive);
}

QString ReadProgramIni(const QString &section, const QString &key, const QString &def)
{
    return plat::ini::readString(Glb->IniFile, section, key, def, 255);
}

bool WriteProgramIni(const QString &section, const QString &key, const QString &value)
{
    // A value of 300 characters is stored as its first 254.
    if (plat::ini::writeString(Glb->IniFile, section, key, value.left(254)))
        return true;
    plat::showText(u"無法寫入 "_s + Glb->IniFile + u": ["_s + section + u"] "_s + key + u" ("_s
        + plat::ini::lastError() + u')');
    return false;
}

// Splits the running module's path and tells by its extension whether it is a library. The three
// outputs are filled either way. Glb is not used, because GetGlb calls this while filling it.
bool IsLibraryModule(QString &path, QString &name, QString &ext)
{
    const QFileInfo module(plat::paths::programFile().left(260));
    path = plat::paths::withSlash(module.absolutePath());
    name = module.fileName();
    // The last dot counts here: "libqn.so" is a library, while "libqn.so.1" has the extension ".1"
    // and is not.
    const qsizetype dot = name.lastIndexOf(u'.');
    ext = dot < 0 ? QString() : name.mid(dot);
    return ext.compare(u".dll", Qt::CaseInsensitive) == 0 || ext.compare(u".so", Qt::CaseInsensitive) == 0;
}

// Appends to the list without clearing it, so the caller's own masks stay in front.
void AddClientUpdateMasks(QStringList &list)
{
    list << u"BIN\\SETUP.INI"_s << u"BIN\\*.TXT"_s << u"BIN\\*.EXE"_s << u"BIN\\*.XML"_s << u"BIN\\*.SDD"_s
         << u"BIN\\*.DLL"_s << u"BIN\\*.DOC*"_s << u"BIN\\*.PDF"_s << u"BIN\\*.OCX"_s << u"REPORT\\*.*"_s
         << u"REPORT_PKG\\*.*"_s << u"Picture\\*.*"_s << u"Install\\*.*"_s;
}

// Loads a style from the report folder, so FR_Path must be set first. A missing file or any
// exception gives false, and a bad style does not stop the caller.
bool LoadVCLStyle(const QString &name)
{
    const QString file = Glb->FR_Path + u"Styles/" + name + u".vsf";
    if (!QFileInfo::exists(file))
        return false;
    try {
        return plat::ui().loadStyle(file);
    } catch (...) {
        return false;
    }
}

// Lists the network interfaces other than loopback and returns their number. The order is that of
// the system; SetGlb takes the first.
int GetMACList(int, QStringList &list)
{
    list.clear();
    for (const plat::net::NetworkInterface &nic : plat::net::networkInterfaces()) {
        if (nic.loopback)
            continue;
        QString address = nic.hardwareAddress.toUpper();
        address.replace(u':', u'-');
        // Six pairs of digits and five separators make 17 characters. An interface with any other
        // address keeps its place with the placeholder text, so the count includes it.
        list.append(address.size() == 17 ? address : u"mac not found"_s);
    }
    return static_cast<int>(list.size());
}

void AppendProgramLog(const QString &message)
{
    // The default context has no paths, so messages logged before the program's own context is
    // loaded are dropped.
    if (Glb->ExePath.isEmpty() || Glb->ExeFile.isEmpty())
        return;
    QString base = Glb->ExeFile;
    // "APP.EXE" logs to "APP_LOG.TXT". A dot in first place is no extension, so such a name is
    // kept whole.
    const int dot = int(base.lastIndexOf(u'.'));
    if (dot > 0)
        base.truncate(dot);
    // The log holds failed statements with their values: its owner's only.
    const QString line = plat::defaultDateTimeText(plat::now()) + u"==>" + message + u"\r\n";
    plat::appendLogLine(Glb->ExePath + base + u"_LOG.TXT", plat::codepage::toAnsi(line));
}
