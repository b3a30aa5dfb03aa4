// The posting run TbaseTxnDM: the base of every posting engine ("Txn" + program
// code). One instance confirms ("DO") or un-confirms ("UNDO") one document, or
// every document of a selection: it marks each master "U", posts each line in a
// transaction of its own on Database1 (the line's status, the engine's hooks and
// its updaters' statements together), writes the master's final status and
// builds the result text.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "core/Global.h"
#include "platform/db/Connection.h"
#include "platform/db/DocumentLock.h"
#include "platform/db/Query.h"
#include "posting/framework/updBASE.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

class TdmBase;
class TdmCounter;

// Told of an updater call of an engine that took no branch for the engine's
// code: the updater compared the code with its own, matched none, wrote
// nothing and answered true. Unset in the program; the tests record them.
using SilentUpdaterHook = std::function<void(const QString &xTxnCode, const QString &xUpdater)>;
QN_CORE_EXPORT SilentUpdaterHook &SilentUpdaterCalls();

class QN_CORE_EXPORT TbaseTxnDM {
public:
    TbaseTxnDM();
    virtual ~TbaseTxnDM();
    TbaseTxnDM(const TbaseTxnDM &) = delete;
    TbaseTxnDM &operator=(const TbaseTxnDM &) = delete;

    // The run's own connection and its queries; every run transaction is on it.
    plat::db::Connection Database1;
    plat::db::Query QrySourceM, QrySourceD, Query1, Query2;

    // ----- the run
    void DoIt(bool &xResult);

    // ----- properties
    int Rollbacks() const { return FRollbacks; }
    int Commits() const { return FCommits; }
    int Total() const { return FTotal; }
    int BodyTotal() const { return FBodyTotal; }
    QString TxnCode() const { return FTxnCode; }
    QString Action() const { return FAction; }
    QString Style() const { return FStyle; }
    QVariant Option() const { return FOption; }
    void setOption(const QVariant &value) { FOption = value; }
    QVariant Opt() const { return FOpt; }
    QString CompanyID() const { return ReadCompanyID(); }
    QString UserID() const { return FUserID; }
    void setUserID(const QString &input);
    QString DBName() const { return FDBName; }
    QString keepLog() const { return FKeepLog; }
    QString NewConfirmStatus() const { return FNewConfirmStatus; }
    int QrErrorCode() const { return FQrErrorCode; }
    QString QrErrorDescript() const { return FQrErrorDescript; }
    void setQrErrorDescript(const QString &value);
    QString ErrorSeq() const { return FErrorSeq; }
    void setErrorSeq(const QString &value);
    // The run's data module: its database name, counters, document numbers and
    // message log. The factory hands it over before the run; the engine hands it
    // on to its updaters and to the runs it starts.
    TdmBase *DataModule() const { return FDataModule; }
    void setDataModule(TdmBase *xDataModule) { FDataModule = xDataModule; }
    QString ReturnSeq() const { return FReturnSeq; }
    void setReturnSeq(const QString &value);
    QVariant ResultDesc() const { return FResultDesc; }
    QVariant SubResultDesc() const { return FSubResultDesc; }
    QStringList LogLines() const { return FLogStr; }
    // Documents left unconfirmed after their lines were counted: one line each,
    // naming the document and the step that failed. The verdict reads it beside
    // the line counts.
    QStringList DocumentFailures() const { return FDocumentFailures; }
    // The lines rolled back or refused: one line each, naming the document, the
    // line and why.
    QStringList LineFailures() const { return FLineFailures; }

    // ----- services for engines
    void writeLog(
        const QString &xMsg, const QString &xTable = QString(), const QString &xKeyValue = QString());
    void writeLog2(bool xResult) { (void)xResult; }
    bool WriteToAlertFile(const QString &xStr);
    QString GetSystemValue(const QString &xValue) const;
    void DefaultDate();
    QString GetSeqNo(
        const QVariant &xValue, const QString &xName, const QString &xKeyFields, const QString &xDate);
    QVariant GetCounter(const QString &xAction, const QVariant &xChildValue);
    void TransSqlCommand(plat::db::Query &xQuery) const;
    // xQuery on an engine's statement (the lines joined, "$$" expanded, the named
    // parameters set), on its first row; false when it finds none.
    bool openOn(plat::db::Query &xQuery, const QStringList &xLines,
        const QList<std::pair<QString, QVariant>> &xValues);
    // xQuery runs an engine's statement, as openOn prepares it, and is closed.
    void execOn(plat::db::Query &xQuery, const QStringList &xLines,
        const QList<std::pair<QString, QVariant>> &xValues);
    // An updater's update of a source with the run's action, message array and
    // user data and the other values xValues (UpdateOn or a struct of the
    // updater's own); its result.
    template<class Updater, class Source, class Values>
    requires OtherValuesOf<Values, Updater>
    bool callUpdater(Updater &xUpdater, Source &xSource, const Values &xValues)
    {
        xUpdater.DataModule = FDataModule;
        const qint64 written = startUpdaterCall(xUpdater);
        const bool result = xUpdater.update(xSource, FAction, vMsg, QVariant(xValues.values()), FUserData);
        endUpdaterCall(xUpdater, written, result, typeid(xUpdater).name());
        writeLog2(result);
        return result;
    }
    // Around an updater call: what it compared the engine's code with is reset,
    // and a call that took no branch for the code is told (SilentUpdaterCalls).
    qint64 startUpdaterCall(TBaseUpdateUnit &xUpdater);
    void endUpdaterCall(const TBaseUpdateUnit &xUpdater, qint64 xWritten, bool xResult, const char *xType);
    QString ReadCompanyID() const;
    // A refusal of the current line because a row its values were worked out
    // from changed since they were read: the line is read and posted again
    // (as an updater's StaleRow is). False, for the hook to answer.
    bool StaleLine()
    {
        FLineStale = true;
        return false;
    }
    // Attempts a line is posted in at most when each is refused as stale.
    static constexpr int kStaleLineAttempts = 21;
    // Every "$$" of a line replaced (the line trimmed), keeping bound parameter values.
    static void ExpandDollars(plat::db::Query &xQuery, const QString &xReplacement);
    // The formatted text of a message reference [kind, code] with up to ten
    // arguments, looked up in the system database's MSGCHT; a null text when it cannot be built.
    static QString MessageText(plat::db::Connection &xConnection, const QVariant &xResultDesc,
        const QVariant &xSubResultDesc, const QString &xSysDBName);

    // ----- virtual operations, in the order engines override them
    // BeforeStartTransaction, AfterCommit and updateOtherTables run once for each
    // attempt at a line: what they add to the engine's totals stands only when
    // the line commits (AfterCommit("2")); an attempt that rolls back starts the
    // next from the counts and the line source's row as they were before it.
    virtual bool ReservedCheck() { return true; }
    virtual bool LoadSystemValues();
    virtual void BeforeStartTransaction() { }
    virtual bool AfterCommit(const QString &xStep)
    {
        (void)xStep;
        return true;
    }
    virtual void CheckPayStatus();
    virtual void AfterMasterDone() { }
    // Inside the transaction of the document's final status: what is written
    // here (a follow-up document) commits with the status or not at all.
    virtual void WithMasterStatus() { }
    virtual bool AfterDetailDone(bool xAllDone)
    {
        (void)xAllDone;
        return true;
    }
    virtual bool updateOtherTables2()
    {
        FMasterStepRepeatable = true;
        return true;
    }
    virtual void prepareDetailSQL() { }
    virtual void prepareDetailSourceData();
    virtual bool ExtractOption();
    virtual bool updateOtherTables() { return true; }
    virtual void setAction(const QString &input);
    virtual void setDBName(const QString &input);

    // ----- table map and run context
    TDBServerType FSQLType = dtMSSQL;
    int FRollbacks = 0, FCommits = 0, FTotal = 0, FBodyTotal = 0;
    QString FTxnCode, FAction, FStyle;
    QVariant FOption, FOpt;
    QString FCompanyID, FUserID, FUserGroup;
    QString FNewConfirmStatus, FNewConfirmStatusOld;
    QString FKeepLog, FLogFileName;
    int FQrErrorCode = 0;
    QString FQrErrorDescript, FErrorSeq;
    QVariant FResultDesc, FSubResultDesc;
    QString FReturnSeq;
    TdmCounter *Counter = nullptr;
    TdmBase *FDataModule = nullptr;
    // The run that started this one (a chained run), which shares its
    // documents' locks with it; null for a run started by a form or a job.
    TbaseTxnDM *FCaller = nullptr;
    // The tables and columns an engine's documents use, by name: the master table,
    // its slip type, code, confirm status, transaction date, slip date and
    // confirming user (and the other columns some engines need); the same of the
    // lines. A field left out keeps its member as it is.
    struct TableRoles {
        QString master, masterType, masterCode, masterStatus, masterTransDate, masterSlipDate,
            masterTransUser, masterOther, masterEasyStatus;
        QString detail, detailType, detailCode, detailSeq, detailStatus, detailTransDate, detailTransUser,
            detailOther;
    };
    void setTableRoles(const TableRoles &xRoles);
    QString sMTable, sMFldSlipType, sMFldSlipCode, sMFldTransDate, sMFldSlipDate, sMFldTransUserID,
        sMFldConfirmStatus, sMOtherField, sMFldEasyStatus;
    QString sDTable, sDFldSlipType, sDFldSlipCode, sDFldSlipSeq, sDFldTransDate, sDFldTransUserID,
        sDFldConfirmStatus, sDOtherField;
    QString slipType, slipCode, Other, TransDate;
    QVariant slipCode_B, TransDate_B, Other_B;
    int FFlag = 0;
    QString confirmDateNew, confirmDate;
    QVariant vMsg;
    QString TargetConfirmStatus;
    QStringList FSystemValue;
    // Values found by each spelling asked, for the list they were found in.
    mutable QStringList FSystemValueSeen;
    mutable QHash<QString, QString> FSystemValueFound;
    QString SourcePRID;
    int KeyFieldCount = 2;
    TDataSet *qryMaster = nullptr;
    QString ListPRID, CreatePRID, TransManagerID;
    bool FBatch = false;
    bool FCanDo = true;
    bool FDoContinue = true;
    QString FDBName;
    QVariant FUserData;
    QStringList FLogStr;
    QStringList FDocumentFailures;
    QStringList FLineFailures;

protected:
    // xQuery on an engine's statement: the lines joined, "$$" expanded, the named parameters set.
    void prepareOn(plat::db::Query &xQuery, const QStringList &xLines,
        const QList<std::pair<QString, QVariant>> &xValues);
    // Rolls a failed step's transaction back and logs how it went. A step whose
    // commit went through has nothing left to roll back.
    void rollbackLogged(plat::db::Transaction &xTransaction, bool xCommitted = false);
    // Records that the current master was left unconfirmed by xStep.
    void DocumentFailed(const QString &xStep, const QString &xMessage = QString());
    // Records that the current line was rolled back or refused, and why.
    void LineFailed(const QString &xReason);
    void OpenMasterSource();
    void LockMaster();
    // The master back as it was before LockMaster, when the run committed no
    // line of it: a failed run leaves no "U" (nor posting date) that a later run
    // would read as partly posted.
    void UnlockMaster();
    // The current master's key as a condition (SLIPTYPE, SLIPCODE, Other) and its values.
    QString masterKeyCondition() const;
    void bindMasterKey(plat::db::Query &xQuery) const;
    bool UpdateDetailStatus();
    void UpdateMasterStatus();
    void BeginLog();
    bool FlushLog();
    void RebuildUserData();
    void PrepareAndExec(plat::db::Query &xQuery, bool xRaiseOnNone);
    QString MasterKeyText() const;
    // The master's document-date value; empty when the map names no column.
    QString SlipDateValue() const;
    void PostLine();
    // The current master held for this run (a lock that ends with the process):
    // false, the document listed with the reason, when another run holds it.
    bool TakeDocument();
    // Raises, marking the document lost, when its lock no longer holds (its
    // lock file removed or replaced): another run may be posting it.
    void CheckDocumentHeld();
    bool FDocumentLost = false;
    // Why the document xKeys (type, code, other) was not posted although asked
    // for: gone, already in the status asked for, or changed since it was read
    // (xReadFlag: the FLAG it was read with; 0 none).
    QString WhyNotPosted(const QStringList &xKeys, int xReadFlag);
    std::unique_ptr<plat::db::DocumentLock> FDocumentLock;
    bool FLineStale = false;
    QDateTime FStart, FEnd;
    // The line-status statement, built and prepared once a master: per line only
    // its values change.
    plat::db::Query FDetailStatus;
    bool FDetailStatusReady = false;
    // The document's master step (updateOtherTables2) wrote nothing that a
    // later run would not write again (nothing, or totals re-summed): a run
    // failing at every line leaves the document as it was.
    bool FMasterStepRepeatable = false;
    QStringList FDetailStatusKeys; // further key columns of the statement
    std::vector<std::pair<plat::db::ParamRef, QString>> FDetailStatusBinds; // key parameter, its column
};
