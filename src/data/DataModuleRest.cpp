// REST request handlers: the operations of RestService.
#include "data/dmBase.h"

#include "core/RestReturn.h"
#include "data/RestService.h"

#include <QDomDocument>

// Builds the service on the first call and keeps it in FRest. The hooks are given by position, so
// their order must follow the members of RestService::Hooks. Take most care with the last two:
// both take a single string, so swapping them would still compile and would store the SELECT text
// in SQLWhere and the condition in SQLSelect. All of them capture this, so the module has to
// outlive the service.
RestService &TdmBase::rest()
{
    if (!FRest)
        FRest = std::make_unique<RestService>(FContext,
            RestService::Hooks { [this](const QString &xParam) {
                                    // The module's document when it has one; a document of its own otherwise.
                                    QDomDocument local;
                                    return jobJson2Xml(XMLDoc1 ? XMLDoc1 : &local, xParam);
                                },
                [this](const QString &xDate, const QString &xTime, const QString &xDBName,
                    const QString &xProgID, const QString &xKind, const QString &xUserID,
                    const QString &xParam, const QString &xJobid, const QString &xSE116,
                    const QString &xSE117) {
                    return SYSKA_Insert(xDate, xTime, xDBName, xProgID, xKind, xUserID, xParam, xJobid,
                        xSE116, xSE117, false);
                },
                [this](bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
                    const QString &xUserID, const QString &xUserPassword, const QString &xAction,
                    const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
                    const QString &xOwner, QString &xMsg) {
                    return CallOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction,
                        xSubAction, xDefaultValue, xSQLWhere, xOwner, xMsg);
                },
                [this](const QString &xTable, const QJsonObject *xObject, TDataSet *xUpdate, QString &xMsg) {
                    return json2Field(xTable, xObject, xUpdate, xMsg);
                },
                [this](const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
                    const QString &xDate, QString &xAutoNo) {
                    // The empty database name changes nothing, since GetAutoNo replaces that
                    // argument by an empty string anyway.
                    return GetAutoNo(xSeqTable, xHeadKeys, xHeadKeyValues, xDate, QString(), xAutoNo);
                },
                [this](const QString &xCompanyID, const QString &xUserID) {
                    // The company is set before SetUserID runs, so anything that call does already
                    // sees the new company. Both settings stay on the module after the request:
                    // statements prepared later for client datasets carry this company until it is
                    // changed again.
                    CompanyID = xCompanyID;
                    SetUserID(xUserID);
                },
                [this](const QString &xPrid, const QString &xClassID, const QString &xKey,
                    const QVariant &xData, QStringList &xResultList) {
                    return doERPConfirm(xPrid, xClassID, xKey, xData, xResultList);
                },
                [this](const QString &xMsg, const QString &xPrid, bool isSchedule) {
                    // No result list belongs to a request at this point, hence the null pointer.
                    addResultError(nullptr, xMsg, xPrid, isSchedule);
                },
                [this](const QString &xCaption, const QString &xUrl, QString &xResponseText,
                    const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond) {
                    // Takes the fields to post as a list of strings, where the next hook takes the
                    // body as one string. In both, xResJson is a pointer and may be null.
                    return httpPost(xCaption, xUrl, xResponseText, cPost, xResult, xResJson, xSecond);
                },
                [this](const QString &xCaption, const QString &xUrl, const QString &xData,
                    QString &xResponseText, QStringList &xResult, QStringList *xResJson, int xSecond) {
                    return httpPost2(xCaption, xUrl, xData, xResponseText, xResult, xResJson, xSecond);
                },
                [this](const QString &xSelect) { SQLSelect = xSelect; },
                [this](const QString &xWhere) { SQLWhere = xWhere; } });
    return *FRest;
}

QString TdmBase::RESTJobInsert(const QString &xDate, const QString &xTime, const QString &xDBName,
    const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
    const QString &xJobid, const QString &xSE116, const QString &xSE117)
{
    return rest().RESTJobInsert(
        xDate, xTime, xDBName, xProgID, xKind, xUserID, xParam, xJobid, xSE116, xSE117);
}

QString TdmBase::RESTCallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid,
    const QString &xDBName, const QString &xUserID, const QString &xUserPassword, const QString &xAction,
    const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner)
{
    return rest().RESTCallOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction, xSubAction,
        xDefaultValue, xSQLWhere, xOwner);
}

QString TdmBase::RESTSimpleSQL(const QString &xContent, const QString &xType)
{
    return rest().RESTSimpleSQL(xContent, xType);
}

QString TdmBase::RESTQnConfirm(const QString &xContent, const QString &xType)
{
    return rest().RESTQnConfirm(xContent, xType);
}

// The caller's list is unnamed here and not touched: it comes back as it was handed in, and the
// answer is only in the returned string.
QString TdmBase::RESTErpCounter(const QString &xContent, const QString &xType, QStringList &)
{
    return rest().RESTErpCounter(xContent, xType);
}

// The method type and the integer are accepted but ignored; the table, key fields, key values and
// content alone reach the service.
QString TdmBase::RESTTableDelete(TMethodType, const QString &xTable, const QString &xKeyFields,
    const QString &xKeyValues, int, const QString &xContent)
{
    return rest().RESTTableDelete(xTable, xKeyFields, xKeyValues, xContent);
}

// The trailing bool has no effect, whichever value the caller gives.
QString TdmBase::RESTAutoNo(const QString &xType, const QString &xDate, const QString &xTable,
    const QString &xKeyFields, const QString &xKeyValues, bool)
{
    return rest().RESTAutoNo(xType, xDate, xTable, xKeyFields, xKeyValues);
}

QString TdmBase::RESTTableInsert(const QString &xType, const QString &xDate, const QString &xTable,
    const QString &xKeyFields, const QString &xKeyValues, const QString &xContent, bool)
{
    return rest().RESTTableInsert(xType, xDate, xTable, xKeyFields, xKeyValues, xContent);
}

// The method type is ignored, but xOldFlag is passed on, unlike the integer at the same place in
// RESTTableDelete.
QString TdmBase::RESTTableUpdate(TMethodType, const QString &xTable, const QString &xKeyFields,
    const QString &xKeyValues, int xOldFlag, const QString &xContent)
{
    return rest().RESTTableUpdate(xTable, xKeyFields, xKeyValues, xOldFlag, xContent);
}

// Only xContent counts. The second string is ignored, and the list is neither read nor filled.
QString TdmBase::RESTErpConfirm(const QString &xContent, const QString &, QStringList &)
{
    return rest().RESTErpConfirm(xContent);
}

// The first bool is ignored. FRestReturn is dereferenced before the call, so it has to exist by
// then. This method and RESTQnCounter return the same object: read or copy one answer before
// asking for the next, or the next one takes its place.
TRestReturn *TdmBase::RESTQnCallWork(
    bool, bool isModiHost, TCallWork *xCallWork, QStringList &mList, int xSecond)
{
    // The answer is the module's own FRestReturn, which callers keep.
    rest().RESTQnCallWork(*FRestReturn, isModiHost, xCallWork, mList, xSecond);
    return FRestReturn.get();
}

TRestReturn *TdmBase::RESTQnCounter(
    const QString &xHost, const QString &xKind, const QString &xParam, QStringList &xResJson)
{
    rest().RESTQnCounter(*FRestReturn, xHost, xKind, xParam, xResJson);
    // The pointer is only lent. FRestReturn goes on owning the object, so the caller must not
    // delete it or use it after the module is gone.
    return FRestReturn.get();
}

bool TdmBase::getKeyValues(const QString &xKeyFields, TDataSet *xDataSet, QStringList &xAry)
{
    // A static call, so reading key values does not create the service behind rest().
    return RestService::getKeyValues(xKeyFields, xDataSet, xAry);
}
