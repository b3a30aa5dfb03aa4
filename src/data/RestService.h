// The REST requests the data module answers: queuing a job, starting another
// program, running a statement, inserting, updating and deleting a table's row
// by its key fields, the next number of a table and ERP confirmations; and the
// two calls to another host's REST service (call work, counters). Statements
// run on queries of their own on the company connection; table and key field
// names are checked against the table's columns and values are only ever bound.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataContext;
class QJsonObject;
class TCallWork;
class TRestReturn;

class QN_CORE_EXPORT RestService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // A job option text of JSON as XML (TdmBase.jobJson2Xml on the module's document).
        std::function<QString(const QString &xParam)> jobXml;
        // Queues a job (TdmBase.SYSKA_Insert on the company database's side).
        std::function<bool(const QString &xDate, const QString &xTime, const QString &xDBName,
            const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
            const QString &xJobid, const QString &xSE116, const QString &xSE117)>
            insertJob;
        // Starts another program (TdmBase.CallOtherWork).
        std::function<bool(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
            const QString &xUserID, const QString &xUserPassword, const QString &xAction,
            const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
            const QString &xOwner, QString &xMsg)>
            callOtherWork;
        // A JSON object's values into a row's fields (TdmBase.json2Field).
        std::function<bool(
            const QString &xTable, const QJsonObject *xObject, TDataSet *xUpdate, QString &xMsg)>
            json2Field;
        // The next document number (TdmBase.GetAutoNo).
        std::function<bool(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
            const QString &xDate, QString &xAutoNo)>
            autoNo;
        // Logs the module on as the request's company and user (CompanyID, TdmBase.SetUserID).
        std::function<void(const QString &xCompanyID, const QString &xUserID)> logOn;
        // An ERP confirmation (TdmBase.doERPConfirm).
        std::function<bool(const QString &xPrid, const QString &xClassID, const QString &xKey,
            const QVariant &xData, QStringList &xResultList)>
            erpConfirm;
        // An error line of the message log (TdmBase.addResultError without a list).
        std::function<void(const QString &xMsg, const QString &xPrid, bool isSchedule)> resultError;
        // HTTP posts (TdmBase.httpPost, TdmBase.httpPost2).
        std::function<bool(const QString &xCaption, const QString &xUrl, QString &xResponseText,
            const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond)>
            httpPost;
        std::function<bool(const QString &xCaption, const QString &xUrl, const QString &xData,
            QString &xResponseText, QStringList &xResult, QStringList *xResJson, int xSecond)>
            httpPost2;
        // The statement texts a handler built, kept readable on the module (SQLSelect, SQLWhere).
        std::function<void(const QString &)> keepSelect;
        std::function<void(const QString &)> keepWhere;
    };

    RestService(const DataContext &context, Hooks hooks);

    // ----- request handlers (the reply text)
    QString RESTJobInsert(const QString &xDate, const QString &xTime, const QString &xDBName,
        const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
        const QString &xJobid, const QString &xSE116, const QString &xSE117);
    QString RESTCallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner);
    QString RESTSimpleSQL(const QString &xContent, const QString &xType);
    QString RESTQnConfirm(const QString &xContent, const QString &xType);
    QString RESTErpCounter(const QString &xContent, const QString &xType);
    QString RESTTableDelete(
        const QString &xTable, const QString &xKeyFields, const QString &xKeyValues, const QString &xContent);
    QString RESTAutoNo(const QString &xType, const QString &xDate, const QString &xTable,
        const QString &xKeyFields, const QString &xKeyValues);
    QString RESTTableInsert(const QString &xType, const QString &xDate, const QString &xTable,
        const QString &xKeyFields, const QString &xKeyValues, const QString &xContent);
    QString RESTTableUpdate(const QString &xTable, const QString &xKeyFields, const QString &xKeyValues,
        int xOldFlag, const QString &xContent);
    QString RESTErpConfirm(const QString &xContent);

    // ----- calls to another host; the answer goes into xReturn
    void RESTQnCallWork(
        TRestReturn &xReturn, bool isModiHost, TCallWork *xCallWork, QStringList &mList, int xSecond);
    void RESTQnCounter(TRestReturn &xReturn, const QString &xHost, const QString &xKind,
        const QString &xParam, QStringList &xResJson);

    // The texts of a row's key fields, in order (a field the row lacks is left out).
    static bool getKeyValues(const QString &xKeyFields, TDataSet *xDataSet, QStringList &xAry);

private:
    // An executable "/callotherwork" may start.
    bool restExeAllowed(const QString &xEXE);
    // The SQL family: the body's "sql", rows as JSON.
    QString restRunSQL(const QString &xContent, const QString &xType, const QString &path, bool xShow);
    bool restNumber(const QString &xType, const QString &xDate, const QString &xTable,
        const QString &xKeyFields, const QStringList &keyFields, const QStringList &keyValues, QString &xNo,
        QString &xMessage);
    // Prepared and run as TdmBase.JustDoSQL does.
    bool run(TADOQuery &query, const QString &sql, const QVariant &terms, bool show);
    // The reply's error line, for a request that failed.
    void reportFailure(bool ok, const QString &message, const QString &path);

    const DataContext &FContext;
    Hooks FHooks;
};
