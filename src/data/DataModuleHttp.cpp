// HTTP and REST clients: the HTTP calls are the operations of HttpService.
#include "core/JobJson.h"
#include "data/dmBase.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/JobOptions.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "data/HttpService.h"
#include "data/RestClient.h"
#include "data/TableObjects.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QDomDocument>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

// Holds two separate ways to call out: DoRestRequest uses the client in ZTRestClient, while the
// post, get and curl calls go to one HttpService. Both objects are created when first needed. The
// remaining methods serve callers that send JSON: RestLoginIn sets up the user, database and
// company, jobJson2Xml turns job parameters into the XML option document, and json2Field copies a
// JSON object into a dataset row.
void TdmBase::createRestClient()
{
    // The holder owns the client and ZTRestClient is a plain pointer to it. The two must change
    // together, or the pointer would outlive its object.
    FRestClientHolder = std::make_shared<TdmRestClient>();
    ZTRestClient = FRestClientHolder.get();
}

std::unique_ptr<TRestReturn> TdmBase::DoRestRequest(const QString &xUrl, const QString &xContent, QString &)
{
    // A client already set in ZTRestClient is used as it is; one is created just when the pointer
    // is null.
    if (!ZTRestClient)
        createRestClient();
    return ZTRestClient->DoRestRequest(xUrl, xContent);
}

HttpService &TdmBase::http()
{
    if (!FHttp)
        FHttp = std::make_unique<HttpService>(
            [this](QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule) {
                // This hook is the service's one link back to the module: its errors end in the
                // caller's list.
                addResultError(xList, xMsg, xPrid, isSchedule);
            });
    return *FHttp;
}

bool TdmBase::httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
    const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond)
{
    return http().httpPost(xCaption, xUrl, xResponseText, cPost, xResult, xResJson, xSecond);
}

bool TdmBase::httpGet(const QString &xCaption, const QString &xUrl, QString &xResponseText,
    QStringList &xResult, QStringList *xResJson, int xSecond)
{
    return http().httpGet(xCaption, xUrl, xResponseText, xResult, xResJson, xSecond);
}

bool TdmBase::httpPost2(const QString &xCaption, const QString &xUrl, const QString &xData,
    QString &xResponseText, QStringList &xResult, QStringList *xResJson, int xSecond)
{
    return http().httpPost2(xCaption, xUrl, xData, xResponseText, xResult, xResJson, xSecond);
}

bool TdmBase::curlPost(const QString &xCaption, const QString &xUrl, const QString &xJsonFile,
    QStringList &xResult, QStringList &xResponse, int xSecond)
{
    return http().curlPost(xCaption, xUrl, xJsonFile, xResult, xResponse, xSecond);
}

bool TdmBase::curlPost2(const QString &xCaption, const QString &xUrl, const QStringList &xParams,
    QStringList &xResult, QStringList &xResponse, int xSecond)
{
    return http().curlPost2(xCaption, xUrl, xParams, xResult, xResponse, xSecond);
}

bool TdmBase::curlGet(const QString &xCaption, const QString &xUrl, const QString &xLogFile,
    QStringList &xResult, QStringList &xResponse, int xSecond, int xKind)
{
    return http().curlGet(xCaption, xUrl, xLogFile, xResult, xResponse, xSecond, xKind);
}

bool TdmBase::checkNodejsServer(
    const QString &xPrid, const QString &xHost, QStringList &meResult, QStringList *meJson)
{
    return http().checkNodejsServer(xPrid, xHost, meResult, meJson);
}

// Logs in without a login form. The steps build on each other: the user row, then user, database
// and company, and last the settings of AfterLogin. A result of false does not restore the values
// assigned up to that point.
bool TdmBase::RestLoginIn(const QString &xDBName, const QString &xUserID, const QString &xPassword,
    const QString &xCustomID, const QString &xCompanyID, bool isAuto)
{
    try {
        Glb->CustomID = xCustomID;
        SQLSelect = u" SELECT * FROM SYSUser WHERE UserID=:A "_s;
        PrepareSQL(&qrySys, SQLSelect, false);
        RunSQL(&qrySys, QVariantList { xUserID }, 0, false);
        if (qrySys.isEmpty())
            return false;
        if (!isAuto && qrySys.fieldByName(u"Password"_s).asString() != xPassword)
            return false;
        MyMainForm = nullptr;
        SetUserID(xUserID);
        DBName = xDBName;
        CompanyID = xCompanyID;
        // The database is selected before the calls below, because they read the user, company and
        // settings tables.
        if (!DoSetDBName(DBName))
            return false;
        // With a TdmMIS object the names below are looked up in TdmMIS, so a method it declares
        // again is used even if it is not virtual. Other modules use the base versions.
        auto *mis = dynamic_cast<TdmMIS *>(this);
        TdmBase &dm = mis ? *mis : *this;
        // The user ID was already stored above; this call also loads the group and connects the
        // counters, which are given DBName and so need it set.
        dm.DoSetUserID(dm.UserID());
        dm.DoSetCompanyID(dm.CompanyID);
        dm.AfterLogin();
        dm.GetDBVersion();
        return true;
    } catch (const std::exception &) {
        // A standard exception in any step counts as a refused login, so the caller has just the
        // boolean to test.
        return false;
    }
}

// Fills the caller's document and also returns it as text. xXMLDoc must not be null, and its
// earlier content is discarded.
QString TdmBase::jobJson2Xml(QDomDocument *xXMLDoc, const QString &xStr)
{
    *xXMLDoc = QDomDocument();
    QDomElement root = xXMLDoc->createElement(u"ReportOption"_s);
    xXMLDoc->appendChild(root);
    for (const JobJsonItem &item : ParseJobJson(xStr))
        JobOptions::appendElement(
            root, { item.name, item.caption, item.kind, item.ps, item.data, item.type });
    return JobOptions::xmlText(*xXMLDoc);
}

// Works in two passes: the first converts and checks each value, the second sets the fields. The
// row is not posted here; that is left to the caller.
bool TdmBase::json2Field(
    const QString &xTable, const QJsonObject *LJSONObject, TDataSet *xUpdate, QString &mMsg)
{
    if (!LJSONObject) {
        mMsg = u"XXX json 轉到欄位錯誤!(json2Field)"_s;
        return false;
    }
    // Every value is checked before any is set: a value longer than its field
    // is refused, never cut to the field's width.
    QList<QPair<plat::db::Field *, QString>> values;
    QStringList errors;
    for (auto it = LJSONObject->begin(); it != LJSONObject->end(); ++it) {
        plat::db::Field *field = xUpdate->findField(it.key());
        // A JSON name without a matching field is no error, so the object may carry more than the
        // table holds.
        if (!field)
            continue;
        // A JSON null matches none of the branches below and stays an empty string, so the field
        // is set to empty and not skipped. Booleans become Y or N, and arrays and objects are
        // stored as compact JSON text.
        QString value;
        if (it.value().isBool())
            value = it.value().toBool() ? u"Y"_s : u"N"_s;
        else if (it.value().isString())
            value = it.value().toString();
        else if (it.value().isDouble())
            value = it.value().toVariant().toString();
        else if (it.value().isArray() || it.value().isObject())
            value = QString::fromUtf8(
                QJsonDocument::fromVariant(it.value().toVariant()).toJson(QJsonDocument::Compact));
        // A text field of size 8 is treated as a date. The value is normalized before the width
        // check, so the check sees the text that would be stored.
        const auto type = field->dataType();
        if ((type == plat::db::FieldType::String || type == plat::db::FieldType::WideString
                || type == plat::db::FieldType::FixedChar)
            && field->size() == 8)
            value = NormalizeYmd(value);
        // The loop goes on after an error, so the message names each field that was refused and
        // not just the first.
        if (const QString error = fieldWidthError(*field, value, xTable); !error.isEmpty())
            errors.append(u"XXX "_s + error);
        values.append({ field, value });
    }
    if (!errors.isEmpty()) {
        // The errors are separated by a carriage return: two refused values give two lines, each
        // starting with XXX.
        mMsg = errors.join(u'\r');
        return false;
    }
    // Reached with no errors at all, so a width error in one value leaves the whole row untouched.
    for (const auto &[field, value] : values)
        field->setAsString(value);
    return true;
}
