// The call record passed between programs of the family (with its command-line,
// JSON and value-array forms), the address of a REST service, and the result
// list with its error, warning and information lines.
//
// Parameter texts in defaultValue and returnValue: items joined by "||", each a
// name, "=" and a value (the first "=" separates; values never hold "||").
#pragma once
#include "qn_export.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QN_CORE_EXPORT TCallWork {
public:
    QString prId;
    QString ownerPrId;
    QString action;
    QString subAction;
    QString offButtons;
    QString sqlWhere;
    QString defaultValue;
    QString returnValue;
    QString batchMessage;
    int commits = 0;
    int rollbacks = 0;
    int errors = 0;
    int warnings = 0;
    QString errorMessage;
    bool isCallOtherWork = false;
    bool result = false;
    bool async = false;

    // Starts xEXE with the call's command line. xMsg receives the command line
    // (without the "/B:" switch), then any failure: " XXX EXE file not exist:",
    // the waiting run's error text, or "無法執行:" when it could not be started.
    bool CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner, QString &xMsg);
    // The switches of the call's command line, one argument each: "/A:", "/O:"
    // (with an owner), "/W:N" (without xWait), "/R:" and, when this record's
    // ownerPrId is "DISPATCHER", "/B:" last. Joined by blanks they are the command line.
    QStringList CommandLineSwitches(bool xWait, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner) const;

    // Every field in declared order as one JSON object.
    static QString callWork2jsonStr(const TCallWork &xCallWork);
    // Reads the members in order; false at the first missing one (except
    // "ownerPrId"), keeping what was read so far. "async" is not read.
    bool assignFromJson(const QJsonObject &xBodyJsonObject);
    void clear();
    // Copies the call's texts, async and isCallOtherWork; batchMessage, the counts,
    // errorMessage and result stay.
    void asign(const TCallWork &xCallWork);
};

// The program-wide call record, created by the data module.
extern QN_CORE_EXPORT TCallWork *CallWork;

// Empties the ten texts of callWork (the program-wide record); counts and flags stay.
QN_CORE_EXPORT void ClearCallWork(TCallWork *callWork);
// The 11-element array: an empty text, then prId, ownerPrId, action, subAction,
// defaultValue, sqlWhere, offButtons, returnValue, batchMessage, errorMessage.
QN_CORE_EXPORT void CallWorkToVarArray(const TCallWork *callWork, QVariant &values);
// Fills the ten texts from elements 1 to 10; raises plat::Error for a shorter array.
QN_CORE_EXPORT void VarArrayToCallWork(const QVariant &values, TCallWork *callWork);

// Address of a REST service.
class QN_CORE_EXPORT TqnApi {
public:
    QString host;
    QString modiHost; // host of the customised services
    int port = 0;
    int modiPort = 0;

    // Sets host and port; modiHost and modiPort only while still unset.
    void init(const QString &xHost, int xPort);
    void initModi(const QString &xHost, int xPort);
    // host + ":" + port (modiHost with isModi; the port is always port).
    QString getHost(bool isModi) const;
    QString getHost(bool isModi, int xPort) const;
    // getHost + xBase, then "?" + xParam when xParam is not empty.
    QString getUrl(bool isModi, const QString &xBase, const QString &xParam) const;
};

// The family's REST server and the node service; set after login.
extern QN_CORE_EXPORT TqnApi QnApi;
extern QN_CORE_EXPORT TqnApi NodeApi;

// Result lines collected into a list that belongs to the caller. Error, warning
// and information lines start with "XXX ", "WWW " and "[通知] ", then the date,
// the time and the text. The constructor stands for the virtual Create of the
// family: descendants build theirs in their constructors.
class QN_CORE_EXPORT TztResult {
public:
    TztResult();
    virtual ~TztResult();
    TztResult(const TztResult &) = delete;
    TztResult &operator=(const TztResult &) = delete;

    QStringList *myMessage = nullptr; // not owned

    // Makes xList the target of further lines; always true.
    virtual bool init(QStringList *xList);
    virtual void clearResult();
    virtual void showResultAll();
    virtual void showResultIfError();
    virtual void addResult(const QString &xMsg);
    // isSYSKD asks descendants to log the line in the database too.
    virtual void addResultWarning(const QString &xMsg, bool isSYSKD = false);
    virtual void addResultError(const QString &xMsg);
    virtual void addResultInfo(const QString &xMsg, bool isSYSKD = false);
    virtual void showResult(bool onlyHaveMessage);
    virtual void showResultPage();

protected:
    void addLine(const QString &prefix, const QString &xMsg);
};
