// Start-up of the data module, the company switch, the working folders and the
// destruction; the TdmMIS class the program creates.
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "core/Messages.h"
#include "core/RestReturn.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "counters/CounterModule.h"
#include "counters/ModiCounter.h"
#include "data/BalancesService.h"
#include "data/BonusService.h"
#include "data/CallsService.h"
#include "data/CashierService.h"
#include "data/ChecksService.h"
#include "data/EInvoiceService.h"
#include "data/FieldsService.h"
#include "data/HttpService.h"
#include "data/ImportService.h"
#include "data/InstallService.h"
#include "data/JobQueueService.h"
#include "data/LookupService.h"
#include "data/MailService.h"
#include "data/MessagesService.h"
#include "data/NumberingService.h"
#include "data/OwnQuery.h"
#include "data/RestService.h"
#include "data/SignOffService.h"
#include "data/SiteParamsService.h"
#include "data/StockService.h"
#include "data/UpdateService.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/TrimText.h"
#include "platform/UiServices.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqliteSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <exception>

using namespace Qt::StringLiterals;

// Starts the data module and moves it between companies. The constructor ties system queries to
// SysConnection and company queries to ADOConnection1, so it must run before DataModuleCreate.
// That method reads the arguments, finds a connection string, opens both connections, probes the
// character set, then prepares the log, folders and counters. Settings and connection pointers are
// shared through Glb, which later steps read, so the order matters. A company switch reopens
// ADOConnection1 and reports failure through an empty DBName.
TdmMIS *dmMIS = nullptr;

// Replaceable hook that by default ends the process with status 1. If a replacement returns,
// EndProgram still throws, so start-up stops either way.
std::function<void()> TdmBase::programEnd = [] { std::exit(1); };
// Empty until it is assigned, so both users test it before the call. The flag is true for the /ERP
// argument and false for an ERP login; the text comes back through the reference.
std::function<bool(bool, QString &)> TdmBase::erpConnectString;

namespace {

// The start-up's "the program ends": unwinds past every handler of the start-up.
class ProgramEnded : public plat::Abort {
public:
    using plat::Abort::Abort;
};

// The text after key up to the next ";" (empty when the key is missing).
QString valueAfter(const QString &text, const QString &key)
{
    // The search is case-sensitive and the key must include its "=". From "Data
    // Source=SRV;Password=x", the key "Data Source=" gives "SRV".
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype from = at + key.size();
    const qsizetype semi = text.indexOf(u';', from);
    // The last entry may have no closing ";", in which case everything to the end of the text
    // belongs to the value.
    return semi < 0 ? text.mid(from) : text.mid(from, semi - from);
}

// The connection string as it may be shown: passwords as "***".
QString withoutPasswords(const QString &text)
{
    // The Access database password has a key of its own, so it is masked here before redacted()
    // builds the text that is returned.
    plat::db::ConnectionString connection(text);
    const QString accessPassword = u"Jet OLEDB:Database Password"_s;
    if (connection.contains(accessPassword))
        connection.setValue(accessPassword, u"***"_s);
    return connection.redacted();
}

// English captions of the grid dialogs (language 2).
void setEnglishGridTexts(QMap<QString, QString> &texts)
{
    // The assignment replaces the whole map, so a caption that is not listed here is gone after
    // the call.
    texts = {
        { u"OKButton"_s, u"OK"_s },
        { u"CancelButton"_s, u"Cancel"_s },
        { u"DeleteConfirmation"_s, u"Is Delete the Record?"_s },
        { u"Hint.Cancel"_s, u"Cancel the Record"_s },
        { u"Hint.Delete"_s, u"Delete the Record"_s },
        { u"Hint.Edit"_s, u"Edit the record"_s },
        { u"Hint.FilterDialog"_s, u"Filter table"_s },
        { u"Hint.First"_s, u"move to first reocrd"_s },
        { u"Hint.Insert"_s, u"insert a record"_s },
        { u"Hint.Last"_s, u"move to Last reocrd"_s },
        { u"Hint.LocateDialog"_s, u"Locate reocrd"_s },
        { u"Hint.Next"_s, u"move to next reocrd"_s },
        { u"Hint.NextPage"_s, u"move to next %d reocrd"_s },
        { u"Hint.Post"_s, u"Post"_s },
        { u"Hint.Prior"_s, u"move to prior reocrd"_s },
        { u"Hint.PriorPage"_s, u"move to prior %d reocrd"_s },
        { u"Hint.RecordViewDialog"_s, u"Record view dialog"_s },
        { u"Hint.Refresh"_s, u"Refresh data"_s },
        { u"Hint.RestoreBookmark"_s, u"restore bookmark"_s },
        { u"Hint.SaveBookmark"_s, u"save bookmark"_s },
        { u"Hint.SearchDialog"_s, u"Search Dialog"_s },
        { u"Message.NoMatch"_s, u"no match data"_s },
        { u"Message.MemoChanges"_s, u"data modified,Are you sure to cancel ?"_s },
        { u"Message.GridDiscard"_s, u"Abort change the record?"_s },
    };
}

// The failed company switch; on the embedded driver with the database's file.
QString companyFailedText(const QString &connectionString, const QString &database)
{
    QString text = u"XXX 公司別資料庫連結失敗:"_s + database;
    const plat::db::ConnectionString connection(connectionString);
    // Only on SQLite is a database name resolved to a file, so only there does the path help to
    // find the cause.
    if (connection.serverKind() == plat::db::ServerKind::SQLite)
        text += u" ("_s + plat::db::sqliteDatabaseFile(connection.dataSource(), database) + u')';
    return text;
}

// True when the program runs from drive Q: (or its local mapping).
bool runsFromDriveQ(const QString &exePath)
{
    // The "Q:" prefix matches in either letter case, while the mapped local path must match
    // exactly.
    return exePath.startsWith(u"Q:"_s, Qt::CaseInsensitive)
        || exePath.startsWith(plat::paths::toLocal(u"Q:\\"_s));
}

// File name without folder, up to its first ".", upper-cased.
QString databaseFileBaseName(const QString &file)
{
    QString name = file;
    name.replace(u'\\', u'/');
    // Without a slash lastIndexOf gives -1, and adding 1 starts at 0, which keeps the whole name.
    // "D:\db\sys.old.mdb" ends up as "SYS".
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toUpper();
}

// A folder below base; existing entries match without regard to letter case,
// as the installation's folder names do on Windows.
QString resolveFolder(const QString &base, const QString &relative)
{
    // Walks the relative path one part at a time and creates nothing. With base "/srv/mis/",
    // relative "MyData\web" and an existing folder "mydata" without "web", the result is
    // "/srv/mis/mydata/web".
    QString path = base;
    // The size test keeps a base of "/" from being cut down to an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    QString parts = relative;
    parts.replace(u'\\', u'/');
    for (const QString &part : parts.split(u'/', Qt::SkipEmptyParts)) {
        QString next = path + u'/' + part;
        // An exact match wins, and the folder is listed only when there is none. If no entry
        // matches in another letter case either, next keeps the requested spelling, which
        // CreateQNFolder can then create.
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = path + u'/' + entry;
                    break;
                }
            }
        }
        path = next;
    }
    return path;
}

} // namespace

// ----- creation

TdmBase::TdmBase()
{
    setupComponents();
    // The first argument is the program itself and is dropped, so readCommandLine sees switches
    // only.
    Arguments = plat::programArguments().mid(1);
    SetCounterHost(this);
}

TdmBase::~TdmBase()
{
    DataModuleDestroy();
    // Another module may have registered itself as host since; its registration must not be
    // cleared.
    if (CounterHost() == this)
        SetCounterHost(nullptr);
}

void TdmBase::setupComponents()
{
    SysConnection.commandTimeout = 300;
    SysConnection.connectionTimeout = 10;
    ADOConnection1.commandTimeout = 300;
    ADOConnection1.connectionTimeout = 30;

    // The two lists below decide which database a query talks to. A query added here or to the
    // company list also belongs in adoQueries, which repeats the names by hand.
    const std::initializer_list<std::pair<TADOQuery *, QString>> system = { { &qryOpenWin, u"qryOpenWin"_s },
        { &qrySys, u"qrySys"_s }, { &qrySys2, u"qrySys2"_s }, { &qrySYSMSG, u"qrySYSMSG"_s },
        { &adoSysHelp, u"adoSysHelp"_s }, { &qryMSGCHT, u"qryMSGCHT"_s } };
    for (const auto &[query, name] : system) {
        query->name = name;
        query->connection = &SysConnection;
    }
    const std::initializer_list<std::pair<TADOQuery *, QString>> company = { { &qryCounter, u"qryCounter"_s },
        { &qryPublic, u"qryPublic"_s }, { &qryMain, u"qryMain"_s }, { &Query1, u"Query1"_s },
        { &Query2, u"Query2"_s }, { &Query3, u"Query3"_s }, { &Query4, u"Query4"_s },
        { &Query5, u"Query5"_s }, { &Update1, u"Update1"_s }, { &Update2, u"Update2"_s },
        { &qryOther, u"qryOther"_s }, { &SCMQuery1, u"SCMQuery1"_s }, { &SCMQuery2, u"SCMQuery2"_s },
        { &SCMQuery3, u"SCMQuery3"_s }, { &SCMUpdate1, u"SCMUpdate1"_s }, { &SCMUpdate2, u"SCMUpdate2"_s },
        { &SCMUpdate3, u"SCMUpdate3"_s } };
    // Company queries also get the 300 second timeout and the beforeOpen hook, which the system
    // queries above do not. The hook holds a plain this, so it must not be called after the module
    // is gone.
    for (const auto &[query, name] : company) {
        query->name = name;
        query->connection = &ADOConnection1;
        query->commandTimeout = 300;
        query->beforeOpen = [this](TDataSet &dataSet) { qryCounterBeforeOpen(dataSet); };
    }

    const std::initializer_list<std::pair<TztClientDataSet *, QString>> clients
        = { { &cdsF2WinData, u"cdsF2WinData"_s }, { &cdsMaster, u"cdsMaster"_s },
              { &cdsCounter, u"cdsCounter"_s }, { &cdsDetail, u"cdsDetail"_s }, { &cdsA, u"cdsA"_s },
              { &cdsB, u"cdsB"_s }, { &cdsUpdate, u"cdsUpdate"_s }, { &cdsSysMaster, u"cdsSysMaster"_s } };
    for (const auto &[client, name] : clients) {
        client->name = name;
        // Only cdsSysMaster works on the system database; the other client data sets use the
        // company connection.
        client->setProviderConnection(client == &cdsSysMaster ? &SysConnection : &ADOConnection1);
    }

    // probeCharacterSet fills these two parameters by name and opens this very statement, so the
    // names must stay the same in both places.
    qryOpenWin.setSQL(u"select * from OpenWin\r\nwhere MainTable=:MainTable and ITEM=:ITEM AND TYPE <>'W'"_s);
    qryOpenWin.paramByName(u"MainTable"_s).setDataType(plat::db::FieldType::String);
    qryOpenWin.paramByName(u"ITEM"_s).setDataType(plat::db::FieldType::String);
    adoSysHelp.setSQL(u"select * from SYSHELP\r\nwhere PROGID =:PROGID"_s);
    qryMSGCHT.setSQL(u"SELECT * FROM MSGCHT\r\nWHERE 1=1\r\nORDER BY TYPE,ID"_s);
}

QList<TADOQuery *> TdmBase::adoQueries()
{
    // Returns pointers to members, valid only while the module lives: the system queries first,
    // then the company queries.
    return { &qryOpenWin, &qrySys, &qrySys2, &qrySYSMSG, &adoSysHelp, &qryMSGCHT, &qryCounter, &qryPublic,
        &qryMain, &Query1, &Query2, &Query3, &Query4, &Query5, &Update1, &Update2, &qryOther, &SCMQuery1,
        &SCMQuery2, &SCMQuery3, &SCMUpdate1, &SCMUpdate2, &SCMUpdate3 };
}

QString TdmBase::officeNetworkPrefix()
{
    // An empty result turns off the outside-server test in openCompanyConnection.
    return plat::settings::read(u"QN"_s, u"OfficeNetworkPrefix"_s).toString();
}

// Never returns to its caller: after the optional message it runs the hook and then throws
// ProgramEnded. A catch (...) around a call to it therefore needs a ProgramEnded handler in front
// that rethrows.
void TdmBase::EndProgram(const QString &message)
{
    if (!message.isEmpty())
        ShowMessage(message);
    if (programEnd)
        programEnd();
    throw ProgramEnded();
}

// ----- start-up

void TdmBase::DataModuleCreate()
{
    // CallWork is shared beyond this module, so an existing object is kept rather than replaced.
    if (!CallWork)
        CallWork = new TCallWork;
    QnApi = TqnApi();
    NodeApi = TqnApi();
    FConnectTime = plat::toTDateTime(plat::now());
    FRestReturn = std::make_unique<TRestReturn>();
    FRestReturn->clear();

    Glb->Version = u"V3"_s;
    PosSet.isOnLine = true;
    Glb->ZTServiceObject = QVariant();
    LoadVCLStyle(Glb->VCLStyle);
    // This default must be set before readCommandLine runs, because a /UDL: argument overwrites
    // it.
    Glb->SYS_UDL = Glb->isBI ? u"SYS_BI.UDL"_s : u"SYS.UDL"_s;
    if (Glb->LanguageID == 2)
        setEnglishGridTexts(wwIntl1);
    Glb->ComputerName = GetComputerNameText();

    const QString conductor = u"HKEY_LOCAL_MACHINE\\Software\\DSC\\Conductor"_s;
    Glb->WFERP_ClientPath = plat::settings::read(conductor, u"ClientPath"_s).toString();
    Glb->WFERP_Version = plat::settings::read(conductor, u"Version"_s).toString();

    // An ordinary failure in this block ends the program with one general message, as nothing
    // after it can work without the databases.
    try {
        QString udlFolder;
        readCommandLine(udlFolder);
        // A starting value only: openCompanyConnection sets the type again from the connection
        // string.
        Glb->SQLType = dtMSSQL;
        SysConnection.close();
        connectSystemDatabase(systemConnectionString(udlFolder));
        openCompanyConnection();
        Glb->SysConnection = &SysConnection;
        // Stays false unless the probe finds a wide ITEM column or, when the probe fails, the user
        // answers yes.
        Glb->IsUnicode = false;
        probeCharacterSet();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        EndProgram(u"系統資料庫連結失敗!"_s);
    }

    // The message log's own connection: SYSMSG and SYSKD rows outlive a rolled-back work.
    messageLog().openLogConnection();
    InitSYSDB();
    DoCheckFolder();
    Glb->ZTAppServer.clear();
    // With the system connection still closed Counter stays null, which DoSetDBName allows for.
    if (SysConnection.isOpen())
        createCounters();
    // The attachment and REST clients (DocLib, ZTRestClient) are created here
    // once their classes exist; until then both stay null, as after a failed creation.
    createRestClient(); // the REST client ZTRestClient
    createDocLib(); // the attachment library client DocLib
    try {
        // A failure here is only reported, and start-up still completes.
        checkMidasVer(!Glb->isSimpleMode);
    } catch (...) {
        ShowMessage(u"XXX checkMidasVer ERROR"_s);
    }
}

void TdmBase::readCommandLine(QString &udlFolder)
{
    // Arguments are handled in order, so a later /UDL: or /P replaces an earlier one.
    // "/UDL:TEST.UDL" gives "TEST.UDL" and "/PC:\MIS" gives "C:\MIS"; at most 200 characters are
    // taken.
    for (const QString &argument : std::as_const(Arguments)) {
        if (argument.startsWith(u"/UDL:"_s, Qt::CaseInsensitive))
            Glb->SYS_UDL = plat::trim(argument.mid(5, 200));
        // Matches every argument that begins with /P, so a new switch starting with that letter
        // would also be taken as the folder.
        if (argument.startsWith(u"/P"_s, Qt::CaseInsensitive))
            udlFolder = argument.mid(2, 200);
        // Runs the ERP hook and ends the program without a message. Later arguments are not read
        // and no database is opened.
        if (argument.startsWith(u"/ERP"_s, Qt::CaseInsensitive)) {
            QString connectionString;
            if (!erpConnectString)
                plat::notBuiltYet(u"GetERPConnectString"_s);
            erpConnectString(true, connectionString);
            EndProgram(QString());
        }
    }
}

QString TdmBase::systemConnectionString(const QString &udlFolderArgument)
{
    // The sources are tried in a fixed order: the ERP settings, a string already held in Glb, then
    // the UDL file. When the ERP hook reports failure, the user is told and an empty string is
    // returned.
    if (Glb->IsERPLogin) {
        QString connectionString;
        if (!erpConnectString)
            plat::notBuiltYet(u"GetERPConnectString"_s);
        if (!erpConnectString(false, connectionString)) {
            ShowMessage(u"XXX 由ERP設定取ConnectString錯誤!"_s);
            connectionString.clear();
        }
        return connectionString;
    }
    // Filled before the preset string is tested, because StartSql and openCompanyConnection read
    // ExePath later even when no UDL file is needed.
    if (Glb->ExePath.isEmpty())
        Glb->ExePath = plat::paths::withSlash(QFileInfo(plat::paths::programFile()).absolutePath());
    const QString udlFolder = udlFolderArgument.isEmpty() ? Glb->ExePath : udlFolderArgument;
    // A preset string is used as it stands, without reading a UDL file or changing the application
    // name.
    if (!Glb->MyConnectionString.isEmpty())
        return Glb->MyConnectionString;

    // A SYS_UDL with a slash of either kind counts as a complete path; a bare name such as
    // "SYS.UDL" is looked up in udlFolder.
    const bool hasFolder = Glb->SYS_UDL.contains(u'\\') || Glb->SYS_UDL.contains(u'/');
    QString udlFile = plat::paths::toLocal(hasFolder ? Glb->SYS_UDL : JoinPath(udlFolder, Glb->SYS_UDL));
    if (!QFileInfo::exists(udlFile)) {
        const QString chosen = plat::ui().chooseOpenFile(
            u"開啟系統資料庫 "_s + Glb->SYS_UDL, plat::paths::toLocal(udlFolder), u"UDL|*.UDL"_s);
        // A cancelled dialog returns empty text, so the path of the missing file is kept and
        // passed to readUdl.
        if (!chosen.isEmpty())
            udlFile = chosen;
    }
    QString error;
    const QString connectionString = plat::db::readUdl(udlFile, &error);
    // The exception reaches the handler in DataModuleCreate, which ends the program with its
    // general message.
    if (!error.isEmpty())
        throw plat::Error(error);
    return Glb->changeApplicationName(connectionString);
}

void TdmBase::connectSystemDatabase(const QString &connectionString)
{
    // Tries to open, then on failure runs the server starter and tries once more. It can return
    // with SysConnection still closed, so callers must not take a normal return as success.
    SysConnection.setConnectionString(connectionString);
    try {
        SysConnection.open();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        // Must be read inside the handler, while the exception is still the current one; StartSql
        // shows it if the starter is absent.
        const QString reason = plat::currentErrorText();
        if (Glb->SQLType == dtACCESS)
            EndProgram(u"ACCESS 系統資料庫 啟動失敗! 請MIS人員檢查.connectstring:  "_s
                + withoutPasswords(connectionString) + u" Error:"_s + reason);
        StartSql(reason);
        // The starter may have brought the server up: one more attempt, so that
        // the system database's name and the later steps see an open connection.
        try {
            SysConnection.open();
        } catch (...) {
            // The company connection below reports the failure.
        }
    }
}

void TdmBase::openCompanyConnection()
{
    const QString connectionString
        = Glb->SQLType == dtACCESS ? Glb->AccessConnectionString : SysConnection.connectionString();
    Glb->isOutsideSql = false;
    const QString upper = connectionString.toUpper();
    // The database kind is judged by the file extension in the upper-cased text, so "Data
    // Source=D:\db\sys.mdb" counts as Access.
    const bool access = upper.contains(u".MDB"_s) || upper.contains(u".ACCDB"_s);
    // Read from the original text, not from upper, because values such as passwords must keep
    // their letter case.
    Glb->SQLPassword = valueAfter(connectionString, u"Password="_s);
    Glb->ApplicationName = valueAfter(connectionString, u"Application Name="_s);
    if (!access) {
        Glb->SQLType = dtMSSQL;
        Glb->SQLServer = valueAfter(connectionString, u"Data Source="_s);
        // The name comes from the live system connection, which is why connectSystemDatabase makes
        // its second attempt before this step.
        Glb->SYSDBName = SysConnection.currentDatabase();
        ADOConnection1.setConnectionString(connectionString);
        ADOConnection1.open();
        DBName = ADOConnection1.currentDatabase();
    } else {
        Glb->SQLType = dtACCESS;
        Glb->SQLServer = valueAfter(Glb->AccessConnectionString, u"Data Source="_s);
        // An Access connection is named after its file: a data source of "D:\db\sys.mdb" stays
        // whole in SQLServer and gives the name "SYS".
        Glb->SYSDBName = databaseFileBaseName(Glb->SQLServer);
        ADOConnection1.setConnectionString(connectionString);
        ADOConnection1.open();
        DBName = Glb->SYSDBName;
    }
    // The context starts with the opened database as company and ADMIN as user. switchCompany
    // itself later changes DBName but not CompanyID.
    CompanyID = DBName;
    SetUserID(u"ADMIN"_s);
    UserName = u"ADMIN"_s;
    if (!access) {
        const QString prefix = officeNetworkPrefix();
        // True only with a prefix set, the program on drive Q: and a server text without the
        // prefix. With prefix "SRV-", server "HOST7" counts as outside and "SRV-DB" does not. The
        // prefix may stand anywhere in the server text.
        Glb->isOutsideSql
            = !prefix.isEmpty() && runsFromDriveQ(Glb->ExePath) && !Glb->SQLServer.contains(prefix);
    }
}

void TdmBase::probeCharacterSet()
{
    // Opens a known OpenWin row and judges the character set by the type of its ITEM column. A
    // failure does not end start-up; the user is asked instead.
    try {
        qryOpenWin.close();
        qryOpenWin.paramByName(u"MainTable"_s).setAsString(u"OpenWin"_s);
        qryOpenWin.paramByName(u"ITEM"_s).setAsString(u"W01"_s);
        qryOpenWin.open();
        const TField *item = qryOpenWin.findField(u"ITEM"_s);
        // A missing ITEM field counts as not Unicode.
        Glb->IsUnicode = item && item->dataType() == plat::db::FieldType::WideString;
        qryOpenWin.close();
        // Inside the try on purpose: if this step fails, the user gets the same conversion
        // questions as for an unreadable OpenWin.
        GetCustomID_OpenWin();
    } catch (const ProgramEnded &) {
        throw;
    } catch (...) {
        ShowMessage(u"取得OpenWin-001 ERROR : "_s + plat::currentErrorText() + u"需做 [公用資料庫轉檔]"_s);
        const QList<int> yesNo { plat::mrYes, plat::mrNo };
        // The answer is stored before InitDB may run, so the setting is already in place when
        // tables are created.
        Glb->IsUnicode
            = MessageDlg(u"轉檔要用UNICODE嗎?"_s, plat::DialogType::Confirmation, yesNo, 0) == plat::mrYes;
        if (MessageDlg(u"轉檔公司別資料庫必要TABLE嗎?"_s, plat::DialogType::Confirmation, yesNo, 0)
            == plat::mrYes)
            InitDB();
    }
}

void TdmBase::createCounters()
{
    // Needs the system connection open and SYSDBName and IsUnicode already set, since they are
    // passed on here. MCounter is made for SQL Server only.
    Counter = std::make_unique<TdmCounter>();
    if (Glb->SQLType == dtMSSQL)
        MCounter = CreateModiCounter(SysConnection.connectionString(), Glb->SYSDBName, Glb->IsUnicode);
}

int TdmBase::StartSql(const QString &xReason)
{
    // Access works on a file, so there is no server to start.
    if (Glb->SQLType == dtACCESS)
        return 0;
    const QString starter = Glb->ExePath + u"啟動SQL.EXE"_s;
    // Without the starter, the reason the database did not open is what the user can act on.
    if (!QFileInfo::exists(plat::paths::toLocal(starter)))
        EndProgram(u"XXX "_s + starter + u"  不存在.停止執行!"_s
            + (xReason.isEmpty() ? QString() : u" ("_s + xReason + u')'));
    QString error;
    // Waits for the starter to finish. Whether the server came up shows only in the caller's
    // second attempt to open the connection.
    RunAndWait(plat::paths::toLocal(starter), u"/S"_s, error, true);
    return 0;
}

// ----- company switch

bool TdmBase::DoSetDBName(const QString &xDBName)
{
    // Switches the company, then loads its data, then connects the counter module. An empty name
    // is refused before the current company is touched.
    if (xDBName.isEmpty())
        return false;
    switchCompany(xDBName, true);
    // Not switched (reported): nothing of the company is read.
    if (DBName.isEmpty())
        return false;
    GetCMSMA();
    loadCompanyInfo();
    if (!Counter) // no counter module without a system connection
        return true;
    // The counter has to follow to the same database. User and company are handed over even when
    // this returns false, and its result becomes the result of the switch.
    const bool result = Counter->ConnectDataBase(DBName);
    Counter->FUserID = FUserID;
    Counter->setCompanyID(CompanyID);
    return result;
}

bool TdmBase::connectDB(const QString &xDBName)
{
    if (xDBName.isEmpty())
        return false;
    // The light variant: qryCounter is not reopened and no company data is loaded. True means the
    // switch was attempted; a failed one shows as an empty DBName.
    switchCompany(xDBName, false);
    return true;
}

void TdmBase::switchCompany(const QString &xDBName, bool xReopenCounter)
{
    // Reopens the connection from the base string and then moves it to the company, so nothing
    // carries over from the previous company's session. Errors are reported here rather than
    // thrown on, and DBName tells the caller the outcome.
    try {
        ADOConnection1.close();
        ADOConnection1.commandTimeout = 300;
        MyConnectionString
            = Glb->SQLType == dtACCESS ? Glb->AccessConnectionString : SysConnection.connectionString();
        // The copy in Glb is also the string systemConnectionString prefers over a UDL file.
        Glb->MyConnectionString = MyConnectionString;
        ADOConnection1.setConnectionString(MyConnectionString);
        ADOConnection1.open();
        Glb->MainConnection = &ADOConnection1;
        QString counterSql;
        if (Glb->SQLType == dtACCESS) {
            // Access has no USE statement, so the name is recorded without being checked against
            // the file.
            DBName = xDBName;
            counterSql = u"select * from CMSMA "_s;
        } else {
            // Has its own handler so that a company that cannot be selected is reported by name
            // while the connection stays open. A name "A]B" is sent as USE [A]]B].
            try {
                // The name is quoted as a name, so that no text of it is read as SQL.
                ADOConnection1.execute(u" USE ["_s + QString(xDBName).replace(u"]"_s, u"]]"_s) + u']');
                DBName = xDBName;
                Glb->DBName = xDBName;
            } catch (...) {
                ShowMessage(companyFailedText(MyConnectionString, xDBName));
                // The empty name is the signal DoSetDBName checks before it reads company data.
                DBName.clear();
            }
            counterSql = u"select getdate() "_s;
        }
        // Also runs after a failed USE, since the connection is still open and neither statement
        // names a database.
        if (xReopenCounter) {
            qryCounter.close();
            qryCounter.setSQL(counterSql);
            qryCounter.open();
        }
    } catch (...) {
        // Not connected: no company context is read from a closed connection.
        DBName.clear();
        ShowMessage(LangText(u"主資料庫連結失敗:"_s, u"SYS DB connect fail:"_s) + plat::currentErrorText());
    }
}

void TdmBase::loadCompanyInfo()
{
    // Copies the first CMSML row into a list whose index is the column number. With three columns,
    // info[0] is "3" and info[2] holds ML002 without trailing blanks.
    try {
        PrepareSQL(&qryMain, u"SELECT * FROM CMSML "_s, true);
        RunSQL(&qryMain, QVariant(), 0, true);
        qryMain.first();
        if (qryMain.eof()) {
            ShowMessage(u"ERROR:CMSML no data!"_s);
            return;
        }
        const int count = qryMain.fieldCount();
        // One element more than there are columns, because element 0 holds the count. A number
        // without a matching ML column keeps an empty element.
        QStringList info(count + 1);
        for (int k = 1; k <= count; ++k) {
            try {
                if (const TField *field = qryMain.findField(u"ML"_s + plat::formatZeroPad(k, 3)))
                    info[k] = plat::trimRight(field->asString());
            } catch (...) {
                // A column that cannot be read leaves its element empty.
                AppendProgramLog(
                    u"CMSML ML"_s + plat::formatZeroPad(k, 3) + u": "_s + plat::currentErrorText());
            }
        }
        info[0] = QString::number(count);
        // Assigned only once the list is complete, so an empty table or a failed query leaves the
        // previous company information in place.
        CompanyInfo = info;
    } catch (...) {
        ShowMessage(u"開 Company Information 失敗!"_s);
    }
}

void TdmBase::ADOConnection1AfterConnect() { }

// ----- versions and connection texts

void TdmBase::GetDBVersion()
{
    const QString text = DoGetCMSKB(u"_QN_DB_VERSION"_s, u"1.01"_s, u"N"_s, u"QN DB version "_s);
    double version = 0;
    // A stored text that is not a number falls back to 1.01, the same value that is passed as the
    // default above.
    Glb->QN_DB_VERSION = plat::tryStrToFloat(text, version) ? version : 1.01;
}

bool TdmBase::GetSQLVersion(QString &xProductversion, QString &xProductlevel, QString &xEdition)
{
    SQLSelect = u"SELECT SERVERPROPERTY('productversion') AS V1,SERVERPROPERTY ('productlevel') AS V2,"
                u"SERVERPROPERTY ('edition') AS V3"_s;
    // Reuses the shared qryPublic, so a result still open there is lost. The aliases V1 to V3 must
    // match the field names read below.
    PrepareSQL(&qryPublic, SQLSelect, true);
    RunSQL(&qryPublic, QVariant(), 0, true);
    xProductversion = qryPublic.fieldByName(u"V1"_s).asString();
    xProductlevel = qryPublic.fieldByName(u"V2"_s).asString();
    xEdition = qryPublic.fieldByName(u"V3"_s).asString();
    return true;
}

QString TdmBase::OlapConnectString(const QString &xOlapServer, const QString &xCatalog)
{
    // SSPI logs in with the Windows account, so the string carries no user name or password.
    return u"Provider=MSOLAP;Integrated Security=SSPI;Persist Security Info=False;Data Source="_s
        + xOlapServer + u";Catalog="_s + xCatalog + u";"_s;
}

// The client library of the application server is part of this program: there
// is no system copy to keep current.
bool TdmBase::checkMidasVer(bool xShowMessage)
{
    (void)xShowMessage;
    return true;
}

// ----- working folders

bool TdmBase::DoCheckFolder()
{
    // Both paths return false, so the result says nothing about the folders. One that cannot be
    // created does not stop start-up.
    if (Glb->isREST)
        return false;
    // "MyData" is spelled as the global context spells the data folder: one folder
    // on a file system where case matters, the same one where it does not.
    for (const QString &folder : { u"C_DATA"_s, u"S_DATA"_s, u"Install"_s, u"MyData"_s, u"MyFavorite"_s,
             u"Picture"_s, u"REPORT"_s, u"REPORT_PKG"_s, u"MyData\\node"_s, u"MyData\\web"_s })
        CreateQNFolder(folder);
    return false;
}

bool TdmBase::CreateQNFolder(const QString &xFolder)
{
    // Without an installation folder nothing is created in whatever folder is current.
    if (Glb->InstallPath.isEmpty())
        return false;
    const QString folder = resolveFolder(plat::paths::toLocal(Glb->InstallPath), xFolder);
    // An existing folder counts as success; otherwise mkpath also creates missing parents, as
    // "MyData\node" may need.
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// ----- destruction

void TdmBase::DataModuleDestroy()
{
    // May run more than once, as a reset pointer can be reset again. Counter goes first, while the
    // connections still exist.
    Counter.reset();
    FRestReturn.reset();
    QnApi = TqnApi();
    NodeApi = TqnApi();
    // Cleared only if it still points to this module's connection, so that another module's
    // pointer survives and none is left dangling.
    if (Glb && Glb->SysConnection == &SysConnection)
        Glb->SysConnection = nullptr;
    if (Glb && Glb->MainConnection == &ADOConnection1)
        Glb->MainConnection = nullptr;
}

// ----- TdmMIS

TdmMIS::TdmMIS()
{
    // Runs after the base constructor and so replaces its 10 seconds; the connection is opened
    // later, in DataModuleCreate.
    SysConnection.connectionTimeout = 120;
}

TdmMIS::~TdmMIS()
{
    // The global may already point to a newer module, which must stay reachable.
    if (dmMIS == this)
        dmMIS = nullptr;
}

bool TdmMIS::DoService(const QString &xService, const QVariant &xInput, QVariant &xOutput)
{
    // The base service runs first, and for STKMA_CALC, in any letter case, the recalculation
    // follows. The result returned is the base call's alone.
    xOutput = QVariant();
    const bool result = TdmBase::DoService(xService, xInput, xOutput);
    if (xService.toUpper() == u"STKMA_CALC") {
        // Checked after the base service has run, so its effects remain when this throws. An empty
        // list passes and gives an empty condition, which recalculates every item.
        if (xInput.typeId() != QMetaType::QVariantList)
            throw plat::Error(u"Variant is not an array"_s);
        RecalcSTKMA(xInput.toList().value(0).toString());
    }
    return result;
}

void TdmMIS::RecalcSTKMA(const QString &xCondition)
{
    // Each item's sums, highest document numbers and last prices of its own posted
    // in (TB019 1) and out (TB019 -1) rows: the last in and out prices (MA011,
    // MA012) are those of the item's own latest row.
    auto posted = [](const QString &direction) -> QString {
        return u"FROM STKTB WHERE TB018='Y' AND TB019="_s + direction + u" AND TB004=STKMA.MA001"_s;
    };
    // In rows with TB008 of 5 and 3 and an out row of 2 give MA008 = 8 and MA009 = 2. ISNULL
    // supplies 0 or '' for items without posted rows. The condition follows WHERE 1=1, so it must
    // be empty or begin with AND.
    const QString sql = u"   UPDATE STKMA SET MA008=ISNULL((SELECT SUM(TB008) "_s + posted(u"1"_s)
        + u"),0),MA009=ISNULL((SELECT SUM(TB008) "_s + posted(u"-1"_s)
        + u"),0),MA005=ISNULL((SELECT MAX(TB001) "_s + posted(u"1"_s)
        + u"),''),MA010=ISNULL((SELECT MAX(TB001) "_s + posted(u"-1"_s)
        + u"),''),MA011=ISNULL((SELECT TOP 1 TB009 "_s + posted(u"1"_s)
        + u" ORDER BY TB001 DESC),0),MA012=ISNULL((SELECT TOP 1 TB009 "_s + posted(u"-1"_s)
        + u" ORDER BY TB001 DESC),0)  WHERE 1=1 "_s + xCondition;
    OwnQuery query = OwnQuery::company(*this, u"Query1"_s);
    PrepareSQL(&query, sql, true);
    RunSQL(&query, QVariant(), 0, true);
}

bool TdmMIS::bomai80Api(const QString &ms1, TRestReturn *xRestReturn)
{
    (void)ms1, (void)xRestReturn;
    return false;
}

bool TdmMIS::bomai84Api(const QString &ms1, TRestReturn *xRestReturn)
{
    (void)ms1, (void)xRestReturn;
    return false;
}

void TdmMIS::DoAJM_LOG(const QString &xKey1, const QString &xKey2, bool xIsBegin, double xTime,
    const QVariant &xValue, const QString &xKey3)
{
    (void)xKey1, (void)xKey2, (void)xIsBegin, (void)xTime, (void)xValue, (void)xKey3;
}
