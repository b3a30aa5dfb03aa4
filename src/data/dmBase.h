// The central data module: the system and company connections, the shared
// queries, and the services every form calls. The program creates exactly one
// instance, of TdmMIS, held in dmMIS:
//
//     dmMIS = new TdmMIS;
//     dmMIS->DataModuleCreate();   // the start-up; ends the program on its fatal failures
//
// Operations are grouped by topic; each topic's bodies live in their own source file.
#pragma once
#include "core/ClientDataSet.h"
#include "core/DbTypes.h"
#include "core/Global.h"
#include "counters/CounterHost.h"
#include "data/DataContext.h"
#include "data/ScreenInterfaces.h"
#include "platform/AppServer.h"
#include "platform/MessageService.h"
#include "qn_export.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QDomDocument;
class QDomElement;
class QJsonObject;
class QObject;
class TCallWork;
class TRestReturn;
class TztComboBox;
class TdmCounter;
class TMCounter;
class TSysUser;
class TDMSTierClient;
class NumberingService;
class SiteParamsService;
class MessagesService;
class EInvoiceService;
class StockService;
class BalancesService;
class MailService;
class HttpService;
class CashierService;
class BonusService;
class SignOffService;
class ImportService;
class ChecksService;
class LookupService;
class JobQueueService;
class CallsService;
class FieldsService;
class InstallService;
class UpdateService;
class RestService;
class TdmRestClient;
// Components whose classes arrive with later parts of the system.
class TDataSource;
class TIdHTTP;
class TIdTime;
class TXLSAdapter;
namespace plat {
class Workbook;
class TemplateReport;
} // namespace plat
using TFlexCelImport = plat::Workbook;
class TImageList;

using TSocketConnection = plat::SocketConnection;

// Request methods of the REST handlers.
enum TMethodType { mtAny, mtGet, mtPut, mtPost, mtHead, mtDelete, mtPatch };
// Import types of CSV columns.
enum TColumnImportType : int { xct_general, xct_text, xct_skip };

// What DoGetParam shows in a grid: its size and its cells, row by row.
struct QN_CORE_EXPORT TParamGrid {
    int ColCount = 6;
    int RowCount = 1;
    int FixedRows = 0;
    QList<QStringList> Cells; // RowCount rows of ColCount texts
};

// The staged messages with their Turnkey status and direction captioned and the
// columns WC001.. under their captions; its "/*WHERE*/" line takes the conditions.
QN_CORE_EXPORT QStringList TaxwcStatusQueryLines();

class QN_CORE_EXPORT TdmBase : public TCounterHost {
public:
    TdmBase();
    ~TdmBase() override;
    TdmBase(const TdmBase &) = delete;
    TdmBase &operator=(const TdmBase &) = delete;

    // ----- hooks of the start-up
    // Ends the program after a fatal start-up message (default: exit with code 1).
    // When it returns (tests), the start-up unwinds with plat::Abort.
    static std::function<void()> programEnd;
    // The ERP client's connection string (the ERP connection form): show flag,
    // the string; false when the user cancelled.
    static std::function<bool(bool, QString &)> erpConnectString;
    // Where the office network's server addresses begin (settings store, key
    // "QN", value "OfficeNetworkPrefix"; empty: every site counts as inside).
    static QString officeNetworkPrefix();

    // The program's command-line arguments after the program name (set from the
    // application at creation; tests replace them before DataModuleCreate).
    QStringList Arguments;

    // ----- components: connections
    TADOConnection SysConnection; // system database
    TADOConnection ADOConnection1; // company database

    // ----- components: queries on the system database
    TADOQuery qryOpenWin, qrySys, qrySys2, qrySYSMSG, adoSysHelp, qryMSGCHT;
    TDataSource *dsSysHelp = nullptr;

    // ----- components: queries on the company database. Query1..Query5, Update1 and
    // Update2 are scratch queries for callers that run a statement through the module
    // (TransSqlCommand finds them by name); the module's own routines and its topic
    // services run on queries of their own.
    TADOQuery qryCounter, qryPublic, qryMain, Query1, Query2, Query3, Query4, Query5;
    TADOQuery Update1, Update2, qryOther;
    TADOQuery SCMQuery1, SCMQuery2, SCMQuery3, SCMUpdate1, SCMUpdate2, SCMUpdate3;

    // ----- components: application server (connected per call)
    TSocketConnection MIDAS, SocketConfirm, MyMidas, sysMidas;
    // Client datasets: their statements run on the company connection (cdsSysMaster on the system one).
    TztClientDataSet cdsF2WinData, cdsMaster, cdsCounter, cdsDetail;
    TztClientDataSet cdsA, cdsB, cdsSysMaster, cdsUpdate;
    TDataSource *dsA = nullptr, *dsB = nullptr;

    // ----- components: network, documents, pictures
    TIdHTTP *IdHTTP1 = nullptr;
    TIdTime *IdDemoTime = nullptr;
    QDomDocument *XMLDoc1 = nullptr;
    TXLSAdapter *XLSAdapter = nullptr;
    TFlexCelImport *FlexCelImport = nullptr;
    TImageList *ImageList1 = nullptr, *ImageList2 = nullptr, *ImageList3 = nullptr;
    // Captions of the grid dialogs by key; empty keeps the grid library's Chinese texts.
    QMap<QString, QString> wwIntl1;

    // ----- fields
    QString FUserID;
    QObject *MyMainForm = nullptr;
    TDMSTierClient *DocLib = nullptr; // attachment library client; null when not created
    TdmRestClient *ZTRestClient = nullptr; // REST client; null when not created
    QString CompanyID, UserName, UserPassword, DBName;
    // [0] the number of CMSML columns, [k] the text of column "ML" + k (three digits).
    QStringList CompanyInfo;
    int DateKind = 0;
    QString DateSymbol;
    QString MyConnectionString;
    QString SQLSelect, SQLJoin, SQLWhere, SQLReturn, SQLOrder, SQLPS, SQLDisplay, SQLMap;
    std::unique_ptr<TdmCounter> Counter;
    TMCounter *MCounter = nullptr; // owned by the application
    double FOldMSGTIME = 0; // last message-log time stamp (TDateTime)
    QVariant FWorkManager, MyServiceObject, sysServiceObject;
    double FConnectTime = 0; // last application-server connection (TDateTime)
    std::unique_ptr<TRestReturn> FRestReturn;
    QString FMessage;
    QString FOldSYSKD003;
    int FSYSKD002 = 0;
    TSysUser *user = nullptr;

    // ----- start-up, connections and destruction
    // The start-up sequence: databases, installation check, folders, counters.
    void DataModuleCreate();
    void DataModuleDestroy();
    virtual bool DoSetDBName(const QString &xDBName);
    bool connectDB(const QString &xDBName);
    // Runs the site's server starter after the system database did not open for xReason.
    int StartSql(const QString &xReason = QString());
    virtual void GetDBVersion();
    bool GetSQLVersion(QString &xProductversion, QString &xProductlevel, QString &xEdition);
    QString OlapConnectString(const QString &xOlapServer, const QString &xCatalog);
    bool checkMidasVer(bool xShowMessage);
    bool DoCheckFolder();
    bool CreateQNFolder(const QString &xFolder);
    void ADOConnection1AfterConnect();

    // ----- login and user context
    virtual void AfterLogin();
    bool LimitUserID(const QString &xUserID);
    bool CheckUserID(const QString &xUser, const QString &xPassword);
    QString UserID() const { return FUserID; }
    void SetUserID(const QString &Value);
    void DoSetUserID(const QString &xUserID);
    void DoSetCompanyID(const QString &xCompanyID);
    virtual QString GetUserGroup();
    virtual void DoSetLanguage(int xLanguage);
    QString ShowMainCaption();

    // ----- SQL services
    bool PrepareSQL(TADOQuery *xQuery, const QString &xSQL, bool xIsReBuildSQL);
    bool PrepareSQL(TztClientDataSet *xCds, const QString &xSQL, bool xIsReBuildSQL);
    bool PrepareCdsSQL(TztClientDataSet *xCds, const QString &xSQL, bool xIsReBuildSQL,
        const QString &xCompanyID, const QString &xUserID, const QString &xDate, const QString &xUserGroup,
        const QString &xDBName, const QString &xSYSDBName, TDBServerType xSQLType);
    bool RunSQL(TADOQuery *xQuery, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool RunSQL(TztClientDataSet *xCds, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool RunCdsSQL(TztClientDataSet *xCds, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool JustDoSQL(TADOQuery *xQuery, const QString &xSQL, const QVariant &xTerms, int xStart,
        bool xShowMessage, bool xIsReBuildSQL) override;
    bool JustDoSQL(TztClientDataSet *xCds, const QString &xSQL, const QVariant &xTerms, int xStart,
        bool xShowMessage, bool xIsReBuildSQL);
    QString ReBuildSQL(const QString &xSQL);
    void TransSqlCommand(const QString &xQueryName);
    bool TransactionSQL(const QVariant &xInput1, QString &xMessage);
    bool DoBatchSQL(TADOQuery *xQuery, const QStringList &xSQL, bool showError);
    void TransSYSDB(QStringList &xSQL);
    bool DoGetSQLState(const QString &xStateName);

    // ----- date and time
    QString GetNowDate(); // NowDate
    QString NowDate10();
    QString Yesterday();
    QString GetNowTime(); // NowTime
    QString GetNowTime5();
    QString GetNowTime8();
    bool GetSQLDateTime2(int &xYear, int &xMonth, int &xDay, int &xHour, int &xMinute, int &xSecond);
    double getApDBSERVERDateTime(bool &bResult);
    bool SetTimeFromDBSERVER();
    bool GetTimeServer(const QString &xIP, double &mdt, int &mYear, int &mMonth, int &mDay, int &mHour,
        int &mMinute, int &mSecond, int &mMillSecond);

    // ----- site parameters and company data
    QString DoGetCMSKB(const QString &xID, const QString &xValue, const QString &xType, const QString &xPS);
    bool DoSetCMSKB(const QString &xID, const QString &xValue, const QString &xType, const QString &xPS);
    virtual void GetAllCMSKB();
    virtual bool GetCMSMA();
    QString getCMSMQ(const QString &xFieldName, const QString &xMQ001);

    // ----- installation and schema
    virtual bool InitSYSDB();
    virtual bool InitDB();
    virtual bool isCheckAndCreateTable(TADOQuery *xQuery, const QString &xTableName, bool xIsSysTable);
    virtual void Insert_Init(TDataSet *xDataSet);
    bool isTableExist(const QString &xTableName, bool isSysTable);
    bool InstallSQLFunction();
    bool DoDropTable(const QString &xDB, const QString &xTable);
    bool TruncateTable(const QString &xTable);
    bool GetAllDatabaseName(QStringList &xts);
    bool GetAllTableName(const QString &xDBName, QStringList &xts);
    QString GetPrimaryKeyFields(const QString &xTable);
    QString GetFieldSchema(const QString &xTable, const QString &xField);
    // The tables InitSYSDB and InitDB look for, in their order.
    static const QStringList &SystemInstallTables();
    static const QStringList &CompanyInstallTables();
    // A creation script with its bracketed text types in the given character mode, trimmed.
    static QString AdjustTextTypes(const QString &xScript, bool xIsUnicode);
    // The create texts of the SQL functions for a date kind and separator, in installation order.
    static QList<std::pair<QString, QString>> SQLFunctionTexts(
        const QString &xDateKind, const QString &xSymbol);

    // ----- message log, result lines, message boxes and texts
    bool SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QString &xMessage) override;
    // The message as UTF-8 (a run's result lines as they are held, without a string of them).
    bool SetSysmsgUtf8(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QByteArray &xMessage);
    bool WriteToAlertFile(const QString &xFile, const QString &xStr);
    void lagRecord(double xBegin, int xRate, const QString &xPrid, const QString &xMsg);
    // A row that cannot be written now (the log database busy or failing) is kept
    // and written before the next row, or by FlushLogWrites; false when kept.
    bool insertSYSKD(bool isSchedule, const QString &xProgID, const QString &xCompanyID,
        const QString &xUserID, const QString &xComputer, const QString &xMessage);
    // Writes the log rows kept so far (also those queued behind this program's
    // own transaction that then failed). Empty when every row is written, else
    // how many are lost and why: a job counts that as an error.
    QString FlushLogWrites();
    // How long a log write waits for a busy system database (seconds).
    void SetLogTimeout(int xSeconds);
    // A null list adds no line (the SYSKD row is still written).
    void clearResult(QStringList *xList);
    void addResult(QStringList *xList, const QString &xMsg);
    void addResultError(QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule);
    void addResultInfo(
        QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD);
    void addResultWarning(
        QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD);
    void showResultAll(QStringList &xList);
    void showResultIfError(QStringList &xList);
    // Buttons are plat::ModalResult values; returns the one pressed.
    int MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons,
        int HelpCtx, int X, int Y, const QString &HelpFileName);
    int MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx);
    void ShowMessage(const QString &Msg);
    QString GetMessage(const QString &xType, const QString &xCodeID);
    // The box of kind xType (C, D, E, I, Q, W) with the numbered message xCodeID
    // (six digits) or the text itself, formatted with the arguments; the button pressed.
    int ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args = {});
    int DSMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args = {})
    {
        return ZTMessage(xType, xCodeID, Args);
    }
    QString MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefaultMsg);
    bool DoSYSSA_LOG(const QString &xPrid, const QString &xDBName, const QString &xUserID,
        const QString &xType, const QString &xOldStr, const QString &xNewStr);
    QString getLastPridMessage(const QString &xPrid);
    void DoSysHelp(const QString &xProgID, const QString &xCaption, bool isUser);

    // ----- application server
    virtual bool DoSocketConnect();
    virtual void DoSocketClose();
    virtual QVariant DoApService(
        const QString &xService, const QVariant &xInput, const QString &xDBName, const QString &xServiceCom);
    virtual bool DoMyMidasConnect();
    void myMidasClose();
    bool sysMidasConnect();
    void sysMidasClose();
    bool DoSocketDB(const QString &xApDBName);
    bool Do3TierConfirm(const QVariant &xValue, QObject *Owner, QString &xDescript, QVariant &xMsg,
        TztClientDataSet *xDataSet);
    // Before-open handler of the company-database queries.
    void qryCounterBeforeOpen(TDataSet &DataSet);
    // The server behind the in-process host name: this module's connections.
    std::shared_ptr<plat::AppServerHost> InProcessAppServer();

    // ----- programs, forms, counters and ERP confirmations
    // The shell's side of MyShowForm; none until the shell installs it.
    static std::shared_ptr<FormShell> formShell;
    bool CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner, QString &xMsg);
    bool callOtherSystem(const QString &xProgID, const QString &xDBName, const QString &xUserID,
        const QString &xPassword, QString &xError, bool isShow);
    QString GetDLLName(const QString &xProgID, QString &xSA003, QString &xSA005);
    void CheckADMMB(const QString &xPrid, const QString &xCaption);
    bool MyShowForm(QObject *xForm, bool xDialog, const QString &xCaption);
    int DoRunERP(quintptr xHandle, const QString &xProgramID, QVariant &xResult);
    QString doERPClassID(const QString &xPrid, const QString &xClassID, const QString &xCompanyID);
    bool doERPConfirm(const QString &xPrid, const QString &xClassID, const QString &xKey,
        const QVariant &xData, QStringList &xResultList);
    QVariant GetCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData);
    QVariant ModiCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData);
    bool GetDRVMB(const QString &xReportID, QStringList &xItems);
    bool getDRVMD(const QString &xMD001, ComboBoxTarget *xCbo);

    // ----- program update and file ages
    bool DoCheckFileAge(QString &xMsg, bool xCheckApServer);
    bool DoRegistFileAge(const QString &xComputer);
    bool regAllFileAge();
    void DoRegistFileTime();
    virtual void DoBatchUpdate(quintptr xHandle);
    QString DoUpdateSelfBatch();
    void DoUpdateSelf();
    bool NetUseAzure(quintptr xHandle);
    void DoUpdateDorvFTP(const QString &xPath, const QString &xID);

    // ----- document numbering
    bool GetAutoNo(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
        const QString &xDate, const QString &FDatabase, QString &xAutoNo);
    bool GetAutoNo_DB(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
        const QString &xDate, const QString &FDatabase, QString &xAutoNo);
    bool QueryMaxSeq(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
        const QString &xDate, const QString &xNoUse, const QString &FDatabase, QString &xAutoNo);
    virtual int GetSerial(TField *xField, const QString &xTable);
    virtual int GetSerial2(const QString &xField, const QString &xTable);
    virtual int GetSerial3(const QString &xField, const QString &xTable, int xWidth);
    virtual QString GetTableKey(const QString &xTable, const QString &xDefault, int xLen);
    QString DoGetTAXMC211(const QString &xMC009, const QString &xMC002);
    QString DoGetVIPNO();
    QString GetPOSNO(const QString &xTable, const QString &xKeyField, const QString &xStoreno,
        const QString &xDate, const QString &xPosID);
    QString DoGeneMB013(const QString &xMB005);
    virtual QString GetBarcode19(TDataSet *xDataSet, bool isNew);
    virtual QString DoGeneINVMB001(const QString &mKind, const QString &mModel, const QString &mSize,
        const QString &mColor, const QString &mSup_NO, bool &mFound, bool isNew);

    // ----- lookup windows, stored queries and validation
    bool GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn, QString &xWhere,
        QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap);
    bool GetOpenWin(const QString &xKind, const QString &xID);
    bool GetCustomID_OpenWin();
    bool DoGetData1(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QVariant &xReturn, bool x3Tier);
    bool DoGetData0(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QVariant &xReturn, bool x3Tier);
    bool DoValidate(TField *xSender, const QString &xKind, const QString &xID, const QString &xSetField,
        const QString &xReturnField, const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier);
    bool GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, bool Is3Tier, QVariant &xOut);
    // Stored checks of the forms and of the rules classes (DataModuleChecks.cpp).
    // CheckReturn: the answer without its count in vResult, True when found; a
    // blank field passes. Not found: show "E" shows the not-found text and aborts,
    // "W" asks and aborts on Cancel, any other show answers False.
    bool CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, QVariant &vResult, const QString &xShow, bool x3Tier);
    // CheckReturn for a filled field (an integer 0 passes unless xCheckZero); found
    // while the field's dataset edits: the columns go in order into the put fields.
    bool AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero,
        bool x3Tier);
    // A filled field of an editing dataset whose key (xAllKeys, else the field)
    // the check finds is refused: "%s 已經存在,請放棄修改!" with show "E" (abort), "W" asks.
    bool KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xAllKeys, const QString &xShow, bool x3Tier);
    virtual bool SimpleCheck(TField *xField, const QString &xTableName, const QString &xWhere,
        const QString &xKeyFields, const QString &xPutFields, const QString &xReturnFields,
        const QVariant &xAllValues, const QString &xShow, bool xCheckZero);
    bool DoJSONOpenWin(
        const QString &xKind, const QString &xID, const QVariant &xOpt, QString &xMsg, QString &xJSON);
    bool DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QString &xMsg, QString &xJSON);
    bool DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QString &xOptJSON, QString &xMsg, QString &xJSON);

    // ----- field labels, display handlers and audit columns
    QString GetDisplayName(const QString &xTable, const QString &xField);
    void GetDisplayField(TDataSet *xSet, const QString &xTable);
    void SetLabelWidth(TDataSet *xDataSet);
    void SetFieldLabel(TDataSet *xDataSet, const QString &xSQLDisplay);
    void ztSetGetText(const QString &mDisplayLabel, TField *xField);
    void ClearNullDateField(TDataSet *xTable);
    void DefaultManagerField(TDataSet *xDataSet, const QString &xPrid);
    void DateFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void YearMonthFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void MDFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void TimeFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void PercentFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void YearFieldGetText(TField &Sender, QString &Text, bool DisplayText);

    // ----- job queue, schedules and job options
    bool SYSKA_Insert(const QString &xDate, const QString &xTime, const QString &xDBName,
        const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
        const QString &xJobid, const QString &xSE116, const QString &xSE117, bool x3Tier);
    virtual bool DoNext_SYSSE(
        const QString &xJobid, bool xIsInsert, QString &xExecuteDate, QString &xExecuteTime);
    int ScheduleLog(const QString &xDate, const QString &xTime, const QString &xProgID, const QString &xKind,
        const QString &xKA011, int xProcess, int xError, int xWarning);
    virtual int DoMyWaitWorks(const QString &xUserID, QString &xMsg);
    bool DoAddOption(
        QDomElement &xOptionNode, QObject *xControl, const QString &xCaption, const QString &xText);
    // The grid of a job option text; xXML (or a document of its own when null) holds the loaded text.
    TParamGrid DoGetParam(const QString &xStr, QDomDocument *xXML, const QString &xStyle);

    // ----- pending sign-offs
    virtual QString SignMakeSQL(const QString &xMV001);

    // ----- e-invoice numbers, allocations and Turnkey checks
    bool CheckEINVNumber(const QString &xYM, QString &xMsg);
    QString CheckInvoiceNoEng(const QString &xDate, const QString &xInvoiceNo);
    void DefaultTAXMB_POSMD(
        const QString &xWE001, const QString &xWE003, const QString &xWE004, const QString &xWE005);
    bool CheckEINV0401(const QString &xTable, const QString &xYM, const QString &xKey1, const QString &xKey2,
        const QString &xInvNo, QString &xMsg);
    void DoUpdatePOSTG266(const QString &xWhere);
    bool checkTAXWCError(
        const QString &xDate1, const QString &xDate2, const QString &xWhere, QStringList &xList);
    bool CheckB2BExchange(TDataSet *xDataSet, const QString &xTable, QString &xMsg);
    void clearXMLNS(const QString &xXMLFileName);
    bool UploadINVMC006(const QString &xStoreno, bool xShowMessage, const QString &xDate);
    bool DoTAXWF(const QString &xWF001, const QString &xWF004, const QString &xWF005);

    // ----- cashier services
    bool PosSetLoad();
    bool PosSetSave();
    virtual bool GetPOSMC(const QString &xMC001);
    bool GetPOSMA(const QString &xMA001);
    QString GetPOSMD(const QString &xStoreno, const QString &xType, const QString &xYM, QString &xMD012);
    QList<int> CheckPOSMD(const QString &xDay, const QString &xStoreno, const QString &xKind, double xRate);
    QString getPOSMC042(const QString &storeNo, const QString &xDate);
    QString CalcPOSMC028(const QString &xMC028);
    QString PosBillKind(TDataSet *xDataSet);
    virtual bool DoPOSTBDiscount(const QString &xStoreno, const QString &xPOSNO);
    void checkPOSMQ();

    // ----- member bonus points
    virtual int GetBonusAll(bool xIsUpdatePOSLD, bool xRetGood, TDataSet *xqryMaster, TDataSet *xqryDetail,
        TDataSet *xPOSMS, const QString &xBonusLevel, const QString &xNowDate, QString &xMsg);
    virtual int GetBonusLevel(const QString &xCNO, QString &xBonusLevel, QString &xMF014, QString &xMF023,
        QString &xCREATE_DATE, QString &xMF002);
    virtual int UpdateBonus(const QString &xCNO, int xMF006, int xMF003);
    virtual QString UpdatePOSMF003(const QString &xWhere, bool xIsClear);
    virtual bool UpdatePOSMF012(const QString &xBeginDate, const QString &xEndDate);
    virtual QString UpdateLD015TOMF003(const QString &xWhere, bool xIsClear);
    bool DoInsertPOSLD(const QVariant &xInsertPOSLD);
    QString GetPOSLD003(const QString &xLD014, const QString &xLD004);
    int GetPOSLD012(const QString &xLD014, const QString &xLD004, const QString &xLD002);
    void doSetPOSLD015(const QString &xNowDate);
    bool doCheckPOSLD(const QVariant &xInsertPOSLD);
    // The posting form of the ledger services: on the caller's query, so inside
    // the transaction of its step; the answer in the last argument, false on a
    // failure (logged, no box).
    bool GetPOSLD003(TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, QString &xLD003);
    bool GetPOSLD012(
        TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, const QString &xLD002, int &xLD012);
    bool DoInsertPOSLD(TADOQuery &xQuery, const QVariant &xInsertPOSLD);
    // The remaining points of the member xVIPNO alone.
    bool UpdatePOSMF003(TADOQuery &xQuery, const QString &xVIPNO);

    // ----- cash, note and object balances
    double GetCashBegin(const QString &xBankID, const QString &xDepart, const QString &xDate,
        const QString &xDollar, QStringList &xMsg);
    double GetCashBeginTotal(
        const QString &xBankID, const QString &xDate, const QString &xDollar, QStringList &xMsg);
    double GetPCMBegin(const QString &xMA001, const QString &xDate);
    double GetObjectBalanceBE(const QString &xDateB, const QString &xDateE, const QString &xLevel);
    double doACTWF003(const QString &xWF001, const QString &xWF002, QStringList &xList, QStringList &xError);
    QString geneACTMA002(const QString &xMA001);
    QString ACTMA002(const QString &xMA001);
    bool checkACTVirtualDepart(const QString &xMR002);
    void DoClearACTML(const QString &m1, const QString &m2, QStringList &xLines);
    void DoClearPAYEDNull();
    bool UpdateGetMoney(int xType, const QString &xYN, TDataSet *xDataSet);

    // ----- stock, cost, forecast and attendance
    bool updateINVMB048049(const QString &xTD004, const QString &xTC005, double xPrice);
    int updatePURMB_INVMB048049(const QString &xMB001);
    void DoINVLC_COST(const QString &xLB001, const QString &xLB002, double xLB010);
    virtual void DoCalcSTKTD();
    virtual void DoForecastRecalc();
    virtual bool DoService(const QString &xService, const QVariant &xInput, QVariant &xOutput);
    QString GetAJSTA001(const QString &xKind);
    virtual QString GetAmsData(const QString &xUserID, const QString &xDate);

    // ----- data import and export
    bool DoImportTable(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
        const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback,
        bool xOnlyAdd);
    bool DoImportTableInsert(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
        const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback,
        bool xOnlyAdd);
    bool DoADOImportGP(const QString &xTable, TDataSet *tblSource, TDataSet *qryMaster, TADOQuery *MyInsert,
        QStringList &meResult);
    bool DoDataSet2Flex(
        TDataSet *xResult, TFlexCelImport *xFlexCelImport, const QString &xFile, bool xIsOpen);
    bool query2Excel(const QString &xMainTable, const QString &xItem, const QVariant &xParam,
        const QString &xFile, bool isOpen);
    bool Flexcel_OpenCSV(TFlexCelImport *xFlexCelImport, const QString &FileName, QChar Delimiter,
        const QList<TColumnImportType> &ColumnFormats, const QString &xEncoding, QString &xMsg);
    void DoExcelReport(const QString &xSaveFile, const QString &xTemplateFile, plat::TemplateReport *MyCel,
        bool Preview, bool xIsOle, bool xExcelAutoPrint);
    bool Query2JSON(const QString &xSQL, QString &xContent);

    // ----- mail and notifications
    QString DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
        const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
        const QString &xFileName, const QString &xBody, bool xHtml);
    QString SupportMail(const QString &xKey1, const QString &xKey2);
    bool doLineNotify(
        const QString &xUrl, const QString &xToken, const QString &xMessage, QStringList &xResult);
    bool doTelegramNotify(const QString &xUrl, const QString &xToken, const QString &xID,
        const QString &xMessage, QStringList &xResult, QStringList &xResponse);

    // ----- HTTP and REST clients
    // The REST client's answer, owned by the caller.
    std::unique_ptr<TRestReturn> DoRestRequest(const QString &xUrl, const QString &xContent, QString &xJSON);
    bool httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
        const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond);
    bool httpGet(const QString &xCaption, const QString &xUrl, QString &xResponseText, QStringList &xResult,
        QStringList *xResJson, int xSecond);
    bool httpPost2(const QString &xCaption, const QString &xUrl, const QString &xData, QString &xResponseText,
        QStringList &xResult, QStringList *xResJson, int xSecond);
    bool curlPost(const QString &xCaption, const QString &xUrl, const QString &xJsonFile,
        QStringList &xResult, QStringList &xResponse, int xSecond);
    bool curlPost2(const QString &xCaption, const QString &xUrl, const QStringList &xParams,
        QStringList &xResult, QStringList &xResponse, int xSecond);
    bool curlGet(const QString &xCaption, const QString &xUrl, const QString &xLogFile, QStringList &xResult,
        QStringList &xResponse, int xSecond, int xKind);
    bool checkNodejsServer(
        const QString &xPrid, const QString &xHost, QStringList &meResult, QStringList *meJson);
    bool RestLoginIn(const QString &xDBName, const QString &xUserID, const QString &xPassword,
        const QString &xCustomID, const QString &xCompanyID, bool isAuto);
    QString jobJson2Xml(QDomDocument *xXMLDoc, const QString &xStr);
    // False only without an object.
    bool json2Field(const QString &xTable, const QJsonObject *LJSONObject, TDataSet *xUpdate, QString &mMsg);
    // Creates ZTRestClient (start-up).
    void createRestClient();

private:
    std::shared_ptr<TdmRestClient> FRestClientHolder;

public:
    // ----- REST request handlers (the reply text)
    QString RESTJobInsert(const QString &xDate, const QString &xTime, const QString &xDBName,
        const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
        const QString &xJobid, const QString &xSE116, const QString &xSE117);
    QString RESTCallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner);
    QString RESTSimpleSQL(const QString &xContent, const QString &xType);
    QString RESTQnConfirm(const QString &xContent, const QString &xType);
    QString RESTErpCounter(const QString &xContent, const QString &xType, QStringList &xResJson);
    QString RESTTableDelete(TMethodType xType, const QString &xTable, const QString &xKeyFields,
        const QString &xKeyValues, int xFlag, const QString &xContent);
    QString RESTAutoNo(const QString &xType, const QString &xDate, const QString &xTable,
        const QString &xKeyFields, const QString &xKeyValues, bool xAuto);
    QString RESTTableInsert(const QString &xType, const QString &xDate, const QString &xTable,
        const QString &xKeyFields, const QString &xKeyValues, const QString &xContent, bool xAuto);
    QString RESTTableUpdate(TMethodType xType, const QString &xTable, const QString &xKeyFields,
        const QString &xKeyValues, int xOldFlag, const QString &xContent);
    QString RESTErpConfirm(const QString &xContent, const QString &xType, QStringList &xResult);
    // The two outbound calls answer with the data module's own FRestReturn.
    TRestReturn *RESTQnCallWork(
        bool xWait, bool isModiHost, TCallWork *xCallWork, QStringList &mList, int xSecond);
    TRestReturn *RESTQnCounter(
        const QString &xHost, const QString &xKind, const QString &xParam, QStringList &xResJson);
    bool getKeyValues(const QString &xKeyFields, TDataSet *xDataSet, QStringList &xAry);

    // ----- attachments
    bool AttachFileCheckIn(const QString &xPrid, const QString &xKeyValues, const QString &xCompanyID,
        const QString &xDBName, const QString &xUserID, const QString &xCategory, const QString &KeyFields,
        const QString &xConnectionString, const QString &xFile, QString &xDocID, QString &xRevision);
    bool AttachFileCheckOut(TDataSet *xDataSet, const QString &xPrid, const QString &xUserID,
        const QString &xPath, const QString &xKeys, QString &xReturn);
    bool AttachFileCheckOut2(const QString &xFieldValues, const QString &xPrid, const QString &xUserID,
        const QString &xPath, const QString &xKeys, QString &xReturn);
    int GetAttachments(const QVariant &xInput, QVariant &xOutput);

private:
    // Creates DocLib (start-up).
    void createDocLib();
    std::shared_ptr<TDMSTierClient> FDocLibHolder;

public:
protected:
    // Every ADO query of the data module.
    QList<TADOQuery *> adoQueries();
    // Shows the message, ends the program and unwinds with plat::Abort.
    [[noreturn]] void EndProgram(const QString &message);

private:
    // Steps of the start-up.
    void readCommandLine(QString &udlFolder);
    QString systemConnectionString(const QString &udlFolder);
    void connectSystemDatabase(const QString &connectionString);
    void openCompanyConnection();
    void probeCharacterSet();
    void createCounters();
    void setupComponents();
    // Steps of the company switch.
    void switchCompany(const QString &xDBName, bool xReopenCounter);
    void loadCompanyInfo();
    // The application server: a socket pointed at the host of the global
    // context, and the in-process server (created on first use).
    void prepareSocket(TSocketConnection &xSocket, const QString &xServerName);
    // Opens the socket and logs on to its server object (user, database).
    plat::AppServerObjectPtr logOnSocket(TSocketConnection &xSocket, const QString &xServerName);
    // "XXX Socket Connect ERROR:" to the alert file and the message box.
    void reportSocketConnectError(const std::exception &e);
    std::shared_ptr<plat::AppServerHost> FInProcessAppServer;
    // Login: the user record behind `user`, created on first use.
    std::shared_ptr<TSysUser> FUserHolder;
    TSysUser *sysUser();
    void loadCashierUser();

    // The connections and login the topics run their statements with.
    DataContext FContext { SysConnection, ADOConnection1, CompanyID, FUserID, DBName };
    // The topics, each created on first use.
    std::unique_ptr<NumberingService> FNumbering;
    NumberingService &numbering();
    std::unique_ptr<SiteParamsService> FSiteParams;
    SiteParamsService &siteParams();
    // Holds the message log's own connection, opened at start-up.
    std::unique_ptr<MessagesService> FMessages;
    MessagesService &messageLog();
    std::unique_ptr<EInvoiceService> FEInvoice;
    EInvoiceService &eInvoice();
    std::unique_ptr<StockService> FStock;
    StockService &stock();
    std::unique_ptr<BalancesService> FBalances;
    BalancesService &balances();
    std::unique_ptr<MailService> FMail;
    MailService &mail();
    std::unique_ptr<HttpService> FHttp;
    HttpService &http();
    std::unique_ptr<CashierService> FCashier;
    CashierService &cashier();
    std::unique_ptr<BonusService> FBonus;
    BonusService &bonus();
    std::unique_ptr<SignOffService> FSignOff;
    SignOffService &signOff();
    std::unique_ptr<ImportService> FImport;
    ImportService &dataImport();
    std::unique_ptr<ChecksService> FChecks;
    ChecksService &checks();
    std::unique_ptr<LookupService> FLookup;
    LookupService &lookup();
    std::unique_ptr<JobQueueService> FJobQueue;
    JobQueueService &jobQueue();
    std::unique_ptr<CallsService> FCalls;
    CallsService &calls();
    std::unique_ptr<FieldsService> FFields;
    FieldsService &fields();
    std::unique_ptr<InstallService> FInstall;
    InstallService &install();
    std::unique_ptr<UpdateService> FUpdate;
    UpdateService &update();
    std::unique_ptr<RestService> FRest;
    RestService &rest();
};

// The data module the program creates.
class QN_CORE_EXPORT TdmMIS : public TdmBase {
public:
    TdmMIS();
    ~TdmMIS() override;

    bool DoService(const QString &xService, const QVariant &xInput, QVariant &xOutput) override;
    // Hooks of a customer's own services; they do nothing.
    bool bomai80Api(const QString &ms1, TRestReturn *xRestReturn);
    bool bomai84Api(const QString &ms1, TRestReturn *xRestReturn);
    void DoAJM_LOG(const QString &xKey1, const QString &xKey2, bool xIsBegin, double xTime,
        const QVariant &xValue, const QString &xKey3);

protected:
    // The stock quantities of STKMA from the posted STKTB rows; xCondition
    // (empty or beginning with " AND") restricts the items.
    void RecalcSTKMA(const QString &xCondition);
};

extern QN_CORE_EXPORT TdmMIS *dmMIS;

// E-invoice print fields and QR codes (routines of the data module's unit).
QN_CORE_EXPORT void PrepareEInvoicePrintFields(const QString &xLeftFile, const QString &xRightFile,
    TDataSet *xQuery, bool xItemsInLeft, int xItemLimit, QString &xLeftQR, bool xCodes = true);
QN_CORE_EXPORT int CallQRCodeINV(const QByteArray &xInvoiceNo, const QByteArray &xDate,
    const QByteArray &xTime, const QByteArray &xRandom, double xSales, double xTax, double xTotal,
    const QByteArray &xBuyer, const QByteArray &xSeller1, const QByteArray &xSeller2,
    const QByteArray &xSeller3, const QByteArray &xKey, QByteArray &xHead);
QN_CORE_EXPORT void SaveQRCodeBitmap(
    const QString &xFileName, const QString &xData, int xQuietZone, int xEncoding);
