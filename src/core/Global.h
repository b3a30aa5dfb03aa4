// The process-wide context Glb (class VADGlb), the cashier settings PosSet and
// the small routines around the program's INI file.
#pragma once
#include "qn_export.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

class TRestReturn;
namespace plat::db {
class Connection;
}

enum TDBServerType { dtMSSQL, dtACCESS };

struct QN_CORE_EXPORT TOSVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    QString platform;
    QString servicePack;
};

// The cashier terminal's settings.
struct QN_CORE_EXPORT TPos {
    QString PosUserGroup, FCMSMV004, FCMSMV006, FCMSMV029, FCMSMR202, FCMSMR203, FCMSMR204, FCMSMR205;
    QString StoreNO, AreaNO, StoreName, ManagerPassword, PosID, PosKind, TaxHead;
    int lTaxCount = 0;
    bool isClerkChange = false;
    bool isOnLine = false;
    bool isPrinterError = false;
    bool isBackOffice = false;
    int iNoneCash = 0;
    bool isDirectMarket = false;
    QString POSMC006;
};

class QN_CORE_EXPORT VADGlb {
public:
    // Builds the context and reads the INI file of the running program.
    VADGlb();
    // Builds the context for the given program file (tests and the program entry).
    explicit VADGlb(const QString &programFile);
    ~VADGlb();
    VADGlb(const VADGlb &) = delete;
    VADGlb &operator=(const VADGlb &) = delete;

    QString defaultLockCustom;
    bool isGP = false, isGP4 = false;
    bool isTaxV2 = false;
    QString runSqlError;
    int lagSecond = 0;
    QString DispatcherPath;
    QString ConfirmClassName;
    bool is3TierConfirm = false;
    QString ApConnectionString;
    QString ZTServiceClassName;
    QVariant ZTServiceObject;
    QString ZTAppServer;
    int AppServerPort = 0, RESTPort = 0, IOTPort = 0;
    QString ApDBName, ApSYSDBName;
    QString VCLStyle;
    bool isLibrary = false;
    bool isBI = false;
    bool isREST = false;
    bool isCallLibrary = false;
    QString QN_MODI;
    bool SupportCallback = false;
    bool DispatcherAutoLogin = false;
    bool isDispatcherMode = false;
    QString UILanguage;
    int LanguageID = 1;
    bool IsAtDorv = false;
    bool ShowLoginMenu = false;
    QString CustomID;
    QString DefaultCustomID;
    QString CustomName;
    double QN_DB_VERSION = 0;
    TDBServerType SQLType = dtMSSQL;
    QString Company;
    QString UserDepart;
    QString LuckDBName;
    QString CompanyID, UserID;
    QString UserGroup, UserMail;
    QString AdminMail, SendMainServer;
    QString SQLPassword, SQLServer;
    QString SQLIP, ServerPath;
    QString OlapServer, DWHConnectString;
    QString ApplicationName;
    QString WorkStationID;
    int DateKind = 1;
    QString DateSymbol = QStringLiteral("/");
    plat::db::Connection *MainConnection = nullptr;
    plat::db::Connection *SysConnection = nullptr;
    QString MyConnectionString;
    QString AccessConnectionString;
    QString SYSDBName, DBName;
    QString ComputerName;
    QStringList SysValue;
    std::array<QString, 50> GlobalValue;
    QString FR_Path;
    QString Report_modi;
    QString RepairPath, TempPath;
    QString IniFile;
    QString WFERP_ClientPath, WFERP_Version;
    QString ExeFile;
    QString SYS_UDL;
    QString ExePath, DllPath, InstallPath, MyDataPath, myTempPath, MyFavorite;
    QString Address;
    bool Debug = false;
    bool IsFirstTime = false;
    QString Version;
    int RepOutput = 0, MyWorkPrompt = 0, BackupMethod = 0;
    QString BackupPath;
    int BackupDisk = 0;
    QString BackupBatchFile;
    bool Auto001 = false;
    bool isHide = false;
    QString ErrMsg;
    bool isDelOk = false;
    bool btnExitPutRight = false;
    bool IsNewIme = false;
    bool IsMSOffice = true;
    bool IsERPLogin = false;
    bool IsRHMode = false;
    bool IsUnicode = false;
    QDateTime gBeginTime, gEndTime;
    QString MenuID;
    bool isSystemControl = false, AUTO_CHECK_VER = false;
    int IsLogTimes = 0;
    QString AttachPath, ActManager;
    QObject *FLastForm = nullptr;
    QObject *restForm = nullptr;
    QString FSYSKA001, FSYSKA002;
    bool isPrintZeroTax = false;
    int KeyFilterIndex = 0;
    QStringList macAddress;
    QString mac;
    QString ApServiceDataStr;
    bool isOutsideSql = false;
    bool isSimpleMode = false;
    std::unique_ptr<TRestReturn> FRestReturn; // owned
    QString qnApiStr;
    bool useSysUdl = true;
    bool isNAS_FTP = false;
    QString FTP_BasePath;
    QStringList restResult;
    QString qnApi;
    QString stockApiUrl;
    TOSVersion OSVersion;

    // Fills the paths and reads the INI file (creating it on the first run); false,
    // with startError(), when the file stands but cannot be read.
    bool GetGlb();
    // Why the program cannot start on its settings file; empty when it can.
    const QString &startError() const { return m_startError; }
    // Captures the MAC list and writes the user's settings to the INI file; always true.
    bool SetGlb();
    // Saves a picture of a form (or of the screen) as a JPEG file; the path goes into ret.Data.
    bool doScreenCap(QObject *xForm, bool checkSleep, TRestReturn *ret);
    bool httpGet(const QString &xUrl, const QString &xParam, QString &xResponseText, int xSecond);
    QString apiGetConnectionString(bool showError);
    QString changeApplicationName(const QString &xStr);
    double getOsVersion();
    // Today as year, DateSymbol, month, DateSymbol, day.
    QString NowDate10() const;
    QString getFireDACconnectionString() const;

private:
    void init(const QString &programFile);
    QString m_programFile;
    QString m_startError;
};

// The one instance; always set (a default context until the program entry replaces it).
extern QN_CORE_EXPORT VADGlb *Glb;
// The cashier terminal's settings.
extern QN_CORE_EXPORT TPos PosSet;

// True for the ERP audit columns (case-insensitive).
QN_CORE_EXPORT bool IsSystemField(const QString &name);
// One value of Glb's INI file (values cut to 254 characters).
QN_CORE_EXPORT QString ReadProgramIni(const QString &section, const QString &key, const QString &def);
QN_CORE_EXPORT bool WriteProgramIni(const QString &section, const QString &key, const QString &value);
// Folder (with trailing separator), file name and extension of the running module; true for a library.
QN_CORE_EXPORT bool IsLibraryModule(QString &path, QString &name, QString &ext);
// The file masks a client update copies into the installation folder.
QN_CORE_EXPORT void AddClientUpdateMasks(QStringList &list);
// Loads the named visual style from the report folder's "Styles" subfolder.
QN_CORE_EXPORT bool LoadVCLStyle(const QString &name);
// Fills list with one address text per network adapter; returns the count.
QN_CORE_EXPORT int GetMACList(int ignored, QStringList &list);
// Appends "date time==>message" to the program trace file (program path without
// its extension + "_LOG.TXT"). Nothing is written when the program path is unknown;
// a write failure is swallowed, so tracing never breaks the caller.
QN_CORE_EXPORT void AppendProgramLog(const QString &message);
