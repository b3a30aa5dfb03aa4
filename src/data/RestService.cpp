// The REST requests the data module answers, and its calls to another host's REST service.
#include "data/RestService.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/Json.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "data/TableObjects.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A request may name up to 20 key fields; checkTableKeys refuses a list of 21 or more.
constexpr int MaxKeyFields = 20;

// The reply of a handler; typed handlers pick the form by xType.
QString restReply(bool typed, const QString &xType, bool ok, const QString &message, const QString &data,
    int count, const QString &path)
{
    // Handlers that are not typed pass an empty xType and get this form. For typed ones, a type
    // other than json or text ends in an empty reply, although the statement has already run by
    // then.
    if (!typed || xType == u"json")
        return ResultJsonWithPrid(ok, message, data, count, path);
    if (xType != u"text")
        return QString();
    // The raw form inserts data as it is: keep it a valid JSON value.
    QString value = data;
    // The brackets let a bare value be tested too: 12 is parsed as [12] and kept, while abc
    // becomes [abc], fails and is sent as a quoted string.
    QJsonParseError err;
    QJsonDocument::fromJson((u"["_s + data + u"]"_s).toUtf8(), &err);
    // Blank data needs its own test, because "[]" parses without error and would leave an empty
    // place in the reply.
    if (data.trimmed().isEmpty() || err.error != QJsonParseError::NoError)
        value = json::quote(data);
    return ResultJson(ok, message, value, count);
}

// Text that is valid JSON but not an object, such as an array, also sets ok to false. The returned
// object is then empty, so callers have to look at ok before trusting a missing name.
QJsonObject parseObject(const QString &text, bool &ok)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    ok = err.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}
// Table and field names become part of the SQL text, where they cannot be bound as values, so they
// must have this form first. A qualified name such as dbo.T1 or one with a blank inside does not
// match.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return re.match(name).hasMatch();
}

// Key fields and their values, checked against the table's columns.
struct KeyList {
    // Trimmed names, in the order of the request.
    QStringList fields;
    // After a successful checkTableKeys this has one entry for each field, at the same index.
    QStringList values;
};

// Empty message when the table and its key fields exist.
QString checkTableKeys(plat::db::Connection &conn, const QString &xTable, const QString &xKeyFields,
    const QString &xKeyValues, bool needKeys, KeyList &keys)
{
    // The form of the name is checked before the connection is asked for its columns.
    if (!isIdentifier(xTable))
        return u"XXX table not found:"_s + xTable;
    QStringList columns;
    try {
        columns = conn.tableColumns(xTable);
    } catch (...) {
        // Answered as a table not found; what failed goes to the program log.
        AppendProgramLog(u"XXX checkTableKeys "_s + xTable + u": "_s + plat::currentErrorText());
        columns.clear();
    }
    // Covers both a table without columns and the failed lookup above, so the caller gets one
    // answer for the two.
    if (columns.isEmpty())
        return u"XXX table not found:"_s + xTable;
    keys.fields.clear();
    keys.values.clear();
    // Splitting an empty text would give one empty name; the guard keeps the list empty so that
    // the needKeys test can see it. An empty piece inside a list, as in A,,B, stays and is refused
    // by isIdentifier.
    if (!xKeyFields.trimmed().isEmpty())
        for (const QString &f : xKeyFields.split(u','))
            keys.fields.append(f.trimmed());
    // With no key fields keyCondition adds nothing and the condition stays "WHERE 1=1", which for
    // a delete would match the whole table. Handlers therefore pass needKeys as true.
    if ((needKeys && keys.fields.isEmpty()) || keys.fields.size() > MaxKeyFields)
        return u"XXX key fields error!"_s;
    for (const QString &f : std::as_const(keys.fields))
        if (!isIdentifier(f) || !columns.contains(f, Qt::CaseInsensitive))
            return u"XXX "_s + xTable + u"FieldName not found:"_s + f;
    // Values are matched to fields by position. For fields A,B the text "X" gives X and an empty
    // value, and "X||Y||Z" gives X and Y with the third dropped.
    const QStringList values = xKeyValues.split(u"||"_s);
    for (int i = 0; i < keys.fields.size(); ++i)
        keys.values.append(i < values.size() ? values.at(i) : QString());
    return QString();
}

// " AND (K=:Kn) " for the first count keys; their values go into terms.
QString keyCondition(const KeyList &keys, int count, QVariantList &terms)
{
    // For fields A,B and count 2 the text is " AND (A=:K0)  AND (B=:K1) " and both values are
    // appended to terms in that order. Terms already in the list must belong to placeholders that
    // stand earlier in the statement, and count must not exceed the number of fields.
    QString s;
    for (int i = 0; i < count; ++i) {
        s += u" AND ("_s + keys.fields.at(i) + u"=:K"_s + QString::number(i) + u") "_s;
        terms.append(keys.values.at(i));
    }
    return s;
}

} // namespace

// The context is kept by reference and has to outlive the service; the hooks are moved in and
// owned here.
RestService::RestService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// A statement that cannot be prepared is not run; false can come from either step, and handlers
// then look for the text in Glb->runSqlError.
bool RestService::run(TADOQuery &query, const QString &sql, const QVariant &terms, bool show)
{
    return FContext.PrepareSQL(&query, sql, true) && FContext.RunSQL(&query, terms, 0, show);
}

// Handlers call this after the reply text is built, so the log line cannot change what the client
// receives.
void RestService::reportFailure(bool ok, const QString &message, const QString &path)
{
    if (!ok)
        FHooks.resultError(message, path, false);
}

// An executable that "/callotherwork" may start: one registered in ADMSA as an
// outside program (kind "4"), or one lying in the program folder.
bool RestService::restExeAllowed(const QString &xEXE)
{
    if (xEXE.trimmed().isEmpty())
        return false;
    // Gives both sides of a comparison the same absolute form and folds ".." parts. A path such as
    // <program folder>/../other/a.exe is thus judged by the folder "other", not by how it begins.
    const auto canonical = [](const QString &path) {
        return QDir::cleanPath(QFileInfo(plat::paths::toLocal(path)).absoluteFilePath());
    };
    const QString programFolder = canonical(Glb->ExePath);
    const QString exe = canonical(xEXE);
    // Matches a file directly in the program folder; one in a subfolder has to be registered.
    if (QFileInfo(exe).absolutePath().compare(programFolder, Qt::CaseInsensitive) == 0)
        return true;
    OwnQuery programs = OwnQuery::company(FContext.Company, u"Query1"_s);
    // When the list of registered programs cannot be read, the request is refused.
    if (!run(programs, u"SELECT SA004,SA005 FROM ##ADMSA ADMSA WHERE SA003=:SA003 "_s,
            QVariantList { u"4"_s }, false))
        return false;
    for (programs.first(); !programs.eof(); programs.next()) {
        const QString module = programs.fieldByName(u"SA004"_s).asString();
        const QString folder = programs.fieldByName(u"SA005"_s).asString();
        // Without a file name the joined path would be just the folder, so the row is skipped.
        if (module.trimmed().isEmpty())
            continue;
        // A registered program without a folder is taken to lie in the program folder.
        const QString path = folder.isEmpty() ? JoinPath(Glb->ExePath, module) : JoinPath(folder, module);
        if (canonical(path).compare(exe, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Turns the option text into XML first and queues the job with it, so a conversion that throws
// queues nothing. The insert hook returns only a bool: a plain refusal is answered with an empty
// message, an exception with its text.
QString RestService::RESTJobInsert(const QString &xDate, const QString &xTime, const QString &xDBName,
    const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
    const QString &xJobid, const QString &xSE116, const QString &xSE117)
{
    const QString path = u"/job_insert"_s;
    QString message;
    bool ok = false;
    try {
        const QString xml = FHooks.jobXml(xParam);
        ok = FHooks.insertJob(xDate, xTime, xDBName, xProgID, xKind, xUserID, xml, xJobid, xSE116, xSE117);
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, u"[]"_s, 0, path);
    reportFailure(ok, message, path);
    return reply;
}

QString RestService::RESTCallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid,
    const QString &xDBName, const QString &xUserID, const QString &xUserPassword, const QString &xAction,
    const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner)
{
    const QString path = u"/callotherwork"_s;
    QString message;
    bool ok = false;
    try {
        // The check comes before the hook, so a refused path starts nothing and is named in the
        // reply.
        if (!restExeAllowed(xEXE))
            message = u"XXX EXE not allowed:"_s + xEXE;
        else
            ok = FHooks.callOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction,
                xSubAction, xDefaultValue, xSQLWhere, xOwner, message);
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, u"[]"_s, 0, path);
    reportFailure(ok, message, path);
    return reply;
}

// Shared by the three SQL handlers, which differ in path and xShow. The body must be an object
// with a text under "sql"; the rows go into the reply as JSON with their count, and a failure
// leaves through the same reply and log line as a success.
QString RestService::restRunSQL(
    const QString &xContent, const QString &xType, const QString &path, bool xShow)
{
    QString message, data = u"[]"_s;
    int count = 0;
    bool ok = false;
    try {
        bool parsed = false;
        const QJsonObject body = parseObject(xContent, parsed);
        // A missing "sql" or one that is not a string is answered like broken JSON.
        if (!parsed || !body.value(u"sql"_s).isString()) {
            message = u"XXX ParseJSON Error! "_s;
        } else {
            const QString sql = body.value(u"sql"_s).toString();
            // Kept before the run, so the text is still readable on the module when the statement
            // fails.
            FHooks.keepSelect(sql);
            OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
            ok = run(query, sql, QVariantList { QString() }, xShow);
            if (!ok && !xShow)
                message = Glb->runSqlError;
            // A statement that opens no result set leaves data at "[]" and count at 0. With xShow,
            // an open query is sent even when the run returned false.
            if ((ok || xShow) && query.active()) {
                count = query.recordCount();
                data = DataSetToJson(&query);
            }
        }
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(true, xType, ok, message, data, count, path);
    reportFailure(ok, message, path);
    return reply;
}

QString RestService::RESTSimpleSQL(const QString &xContent, const QString &xType)
{
    // Runs with show off, which is the form that copies Glb->runSqlError into the reply.
    return restRunSQL(xContent, xType, u"/simplesql"_s, false);
}

QString RestService::RESTQnConfirm(const QString &xContent, const QString &xType)
{
    return restRunSQL(xContent, xType, u"/qnConfirm"_s, true);
}

QString RestService::RESTErpCounter(const QString &xContent, const QString &xType)
{
    return restRunSQL(xContent, xType, u"/erpCounter"_s, true);
}

// Deletes by the complete key. A row count of 0 is still a success: ok tells that the statement
// ran, count how many rows it removed.
QString RestService::RESTTableDelete(
    const QString &xTable, const QString &xKeyFields, const QString &xKeyValues, const QString &xContent)
{
    const QString path = u"/delete"_s;
    QString message;
    int count = 0;
    bool ok = false;
    try {
        bool parsed = false;
        parseObject(xContent, parsed);
        KeyList keys;
        // The body may be blank; if there is one it has to be a JSON object, and it has no
        // influence on which rows are deleted.
        if (!parsed && !xContent.trimmed().isEmpty())
            message = u"XXX ParseJSON Error! "_s;
        else
            message = checkTableKeys(FContext.Company, xTable, xKeyFields, xKeyValues, true, keys);
        if (message.isEmpty()) {
            QVariantList terms;
            const QString select = u"DELETE "_s + xTable;
            // For keys A,B the statement becomes "DELETE T WHERE 1=1  AND (A=:K0)  AND (B=:K1) ",
            // with the values bound through terms.
            const QString where = u" WHERE 1=1 "_s + keyCondition(keys, keys.fields.size(), terms);
            FHooks.keepSelect(select);
            FHooks.keepWhere(where);
            OwnQuery remove = OwnQuery::company(FContext.Company, u"Update1"_s);
            if (FContext.PrepareSQL(&remove, select + where, true)) {
                ok = FContext.RunSQL(&remove, terms, 0, true);
                count = ok ? int(remove.rowsAffected()) : 0;
            }
            if (!ok)
                message = Glb->runSqlError;
        }
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, QString(), count, path);
    reportFailure(ok, message, path);
    return reply;
}

// The next number of a table by type (MASTER, DETAIL, DATA); false with a message otherwise.
bool RestService::restNumber(const QString &xType, const QString &xDate, const QString &xTable,
    const QString &xKeyFields, const QStringList &keyFields, const QStringList &keyValues, QString &xNo,
    QString &xMessage)
{
    // MASTER and DATA are left to the autoNo hook, the first with the first key value and the
    // second with none. DETAIL is counted here from the table's own rows. FOOT is not known here;
    // RESTTableInsert turns it into DETAIL before calling.
    xNo.clear();
    const QString type = xType.toUpper();
    if (type == u"MASTER")
        return FHooks.autoNo(xTable, xKeyFields, QVariantList { keyValues.value(0) }, xDate, xNo);
    if (type == u"DATA")
        return FHooks.autoNo(xTable, xKeyFields, QVariant(), xDate, xNo);
    if (type != u"DETAIL") {
        xMessage = u";param type error!"_s;
        return false;
    }
    KeyList keys { keyFields, keyValues };
    QVariantList terms;
    // Needs at least one key field, which checkTableKeys has ensured for both callers.
    const QString last = keyFields.last();
    // The last key field is the one being numbered, so it is left out of the condition. For A,B,C
    // with values X and Y it reads the highest C among rows where A is X and B is Y.
    const QString sql = u"SELECT MAX("_s + last + u") AS X FROM "_s + xTable + u" WHERE 1=1 "_s
        + keyCondition(keys, keyFields.size() - 1, terms);
    OwnQuery highest = OwnQuery::company(FContext.Company, u"Query1"_s);
    if (!run(highest, sql, terms, true)) {
        xMessage = Glb->runSqlError;
        return false;
    }
    const plat::db::Field &x = highest.fieldByName(u"X"_s);
    // MAX over no rows is null, so the first row of a group gets 1, written as 0001.
    int next = 1;
    if (!x.isNull()) {
        bool isInt = false;
        // A highest value of 0012 gives 13. Text that is not a number would give 0 + 1, so isInt
        // is checked before next is used.
        next = plat::trim(x.asString()).toInt(&isInt) + 1;
        if (!isInt) {
            xMessage = u"XXX "_s + last + u" not a number:"_s + x.asString();
            return false;
        }
    }
    // Pads to four digits without cutting: 13 becomes 0013, and 12345 stays as it is.
    xNo = QString::number(next).rightJustified(4, u'0');
    return true;
}

// Answers the number in the data part of the reply and inserts no row into the table itself;
// RESTTableInsert gets its number again through restNumber.
QString RestService::RESTAutoNo(const QString &xType, const QString &xDate, const QString &xTable,
    const QString &xKeyFields, const QString &xKeyValues)
{
    const QString path = u"/autono"_s;
    QString message, number;
    bool ok = false;
    try {
        KeyList keys;
        message = checkTableKeys(FContext.Company, xTable, xKeyFields, xKeyValues, true, keys);
        if (message.isEmpty())
            ok = restNumber(
                xType, xDate, xTable, keys.fields.join(u','), keys.fields, keys.values, number, message);
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, number, 0, path);
    reportFailure(ok, message, path);
    return reply;
}

// Works in a fixed order: check the table and keys, settle the last key value, make sure the key
// is free, then append and post. Each step runs only if the one before succeeded, and messages are
// added up, separated by a carriage return.
QString RestService::RESTTableInsert(const QString &xType, const QString &xDate, const QString &xTable,
    const QString &xKeyFields, const QString &xKeyValues, const QString &xContent)
{
    const QString path = u"/insert"_s;
    QString message, number;
    int count = 0;
    bool ok = false;
    try {
        bool parsed = false;
        const QJsonObject body = parseObject(UnescapeTabs(xContent), parsed);
        KeyList keys;
        if (!parsed)
            message = u"XXX ParseJSON Error! "_s;
        else
            message = checkTableKeys(FContext.Company, xTable, xKeyFields, xKeyValues, true, keys);
        if (message.isEmpty()) {
            const QString type = xType.toUpper();
            // DATA takes the key values as sent and draws no number, so the reply's data stays
            // empty.
            if (type == u"DATA") {
                ok = true;
            } else if (type == u"MASTER" || type == u"DETAIL" || type == u"FOOT") {
                // FOOT rows are numbered like DETAIL rows, within the group given by the other key
                // fields.
                ok = restNumber(type == u"MASTER" ? type : u"DETAIL"_s, xDate, xTable, keys.fields.join(u','),
                    keys.fields, keys.values, number, message);
                // Replaces whatever was sent for the last key field: for A,B with "X||9" and
                // number 0003 the row is stored under X and 0003.
                if (ok)
                    keys.values.last() = number;
            } else {
                message = u";param type error!"_s;
            }
            if (!ok) {
                message += u"\rXXX get auto serial number error!"_s;
            } else {
                QVariantList terms;
                // This query serves twice: it shows whether the key is already taken, and its
                // open, empty result is where the new row is appended.
                const QString select = u"SELECT * FROM "_s + xTable;
                const QString where = u" WHERE 1=1 "_s + keyCondition(keys, keys.fields.size(), terms);
                FHooks.keepSelect(select);
                FHooks.keepWhere(where);
                OwnQuery insert = OwnQuery::company(FContext.Company, u"Update1"_s);
                bool found = false;
                if (!run(insert, select + where, terms, true)) {
                    ok = false;
                    message += u"\r"_s + Glb->runSqlError;
                } else {
                    found = !insert.isEmpty();
                }
                // An existing row is left untouched and the request fails.
                if (ok && found) {
                    ok = false;
                    message += u"\rXXX insert data key field data is exist!"_s;
                } else if (ok) {
                    try {
                        insert.append();
                        QString refused;
                        // The body goes in first and the key values after it, so a key column
                        // named in the body ends up with the key value, including the number just
                        // drawn.
                        ok = FHooks.json2Field(xTable, &body, &insert, refused);
                        for (int i = 0; ok && i < keys.fields.size(); ++i) {
                            TField &key = insert.fieldByName(keys.fields.at(i));
                            // The value is checked against the field before it is set. The first
                            // refusal ends the loop, and its text goes into the reply.
                            refused = fieldWidthError(key, keys.values.at(i), xTable);
                            ok = refused.isEmpty();
                            if (ok)
                                key.setAsString(keys.values.at(i));
                            else
                                refused.prepend(u"XXX "_s);
                        }
                        if (!ok) {
                            message += u"\r"_s + refused;
                            // Takes back the appended row, so nothing half filled is left to be
                            // posted.
                            insert.cancel();
                        } else {
                            try {
                                insert.post();
                                // Reached only when the post did not throw, so count is 1 just for
                                // a stored row.
                                count = 1;
                            } catch (...) {
                                ok = false;
                                message += u"\r"_s + plat::currentErrorText();
                                insert.cancel();
                            }
                        }
                    } catch (...) {
                        // Catches what append, the field hook or setting a key value throws; a
                        // failing post is handled by its own block above.
                        ok = false;
                        message += u"\rXXX insert data error!"_s + plat::currentErrorText();
                        insert.cancel();
                    }
                }
            }
        }
    } catch (...) {
        message += u"\r"_s + plat::currentErrorText();
        ok = false;
    }
    // A number that was drawn is sent back even when the insert failed afterwards.
    const QString reply = restReply(false, QString(), ok, message, number, count, path);
    reportFailure(ok, message, path);
    return reply;
}

// Updates one row, and only if the key and the old FLAG find exactly one. A row whose FLAG no
// longer has the caller's value is answered as not found, so a caller with outdated data does not
// overwrite it.
QString RestService::RESTTableUpdate(const QString &xTable, const QString &xKeyFields,
    const QString &xKeyValues, int xOldFlag, const QString &xContent)
{
    const QString path = u"/update"_s;
    QString message;
    int count = 0;
    bool ok = false;
    try {
        bool parsed = false;
        const QJsonObject body = parseObject(UnescapeTabs(xContent), parsed);
        KeyList keys;
        message = checkTableKeys(FContext.Company, xTable, xKeyFields, xKeyValues, true, keys);
        if (message.isEmpty()) {
            // FLAG is the first placeholder in the statement, so its value has to be first in
            // terms, ahead of the key values.
            QVariantList terms { xOldFlag };
            const QString where
                = u" WHERE 1=1  AND (FLAG=:FLAG) "_s + keyCondition(keys, keys.fields.size(), terms);
            const QString select = u" SELECT * FROM "_s + xTable + where;
            FHooks.keepWhere(where);
            FHooks.keepSelect(select);
            OwnQuery row = OwnQuery::company(FContext.Company, u"Query1"_s);
            if (!run(row, select, terms, true)) {
                // The statement itself is the fallback text, so a failed read is never answered
                // with an empty message.
                message = Glb->runSqlError.isEmpty() ? u"XXX "_s + select : Glb->runSqlError;
            } else if (row.isEmpty()) {
                message = u"XXX 找不到此筆資料!"_s + select;
            } else if (row.recordCount() > 1) {
                // Nothing is changed in this case; count tells how many rows the key matched.
                message = u"XXX Key值有誤.有多筆資料(無更新)!"_s;
                count = row.recordCount();
            } else {
                row.edit();
                if (!FHooks.json2Field(xTable, parsed ? &body : nullptr, &row, message)) {
                    row.cancel();
                } else {
                    // Set ahead of the post and put back to 0 when the post throws, where the edit
                    // is cancelled as well.
                    count = 1;
                    try {
                        row.post();
                    } catch (...) {
                        message = plat::currentErrorText();
                        count = 0;
                        row.cancel();
                    }
                }
                ok = message.isEmpty();
            }
        }
    } catch (...) {
        message = plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, QString(), count, path);
    reportFailure(ok, message, path);
    return reply;
}

QString RestService::RESTErpConfirm(const QString &xContent)
{
    const QString path = u"/erpConfirm"_s;
    QString message;
    QStringList list;
    bool ok = false;
    try {
        bool parsed = false;
        const QJsonObject body = parseObject(xContent, parsed);
        static const QStringList names { u"transManagerId"_s, u"classId"_s, u"companyId"_s, u"kind1"_s,
            u"userId"_s, u"log"_s, u"action"_s, u"key1"_s, u"key2"_s, u"flag"_s, u"confirmDate1"_s,
            u"confirmDate2"_s };
        // All names must be present, even if their values are empty. The error names the first one
        // missing; if the body is not an object at all, that is always transManagerId.
        for (const QString &name : names)
            if (!parsed || !body.contains(name))
                throw plat::Error(u"XXX ParseJSON Error! "_s + name);
        // Going through a variant makes 5 and "5" both read as the text 5; toString on the JSON
        // value alone would give an empty text for the number.
        const auto text = [&body](const QString &name) { return body.value(name).toVariant().toString(); };
        // Has to come before the lists below, which take the company and user from FContext.
        FHooks.logOn(text(u"companyId"_s), text(u"userId"_s));
        bool isInt = false;
        int flag = text(u"flag"_s).toInt(&isInt);
        // Text that is not a whole number counts as flag 0 and does not stop the confirmation.
        if (!isInt)
            flag = 0;
        // Both lists are positional, so the order and the empty places must be kept.
        const QVariantList detail { QString(), u"N"_s, text(u"action"_s), text(u"key1"_s), text(u"key2"_s),
            flag, text(u"confirmDate1"_s), text(u"confirmDate2"_s), text(u"transManagerId"_s) };
        // The explicit QVariant around detail keeps it as one nested list, the sixth item, instead
        // of spreading its values. A transManagerId of P1 makes the first item TXNP1.
        const QVariantList data { QVariant(QString(u"TXN"_s + text(u"transManagerId"_s))),
            QVariant(FContext.CompanyID), QVariant(text(u"kind1"_s)), QVariant(FContext.UserID),
            QVariant(QString()), QVariant(detail) };
        // The key is both parts joined by a dash, so A and 1 give A-1.
        ok = FHooks.erpConfirm(text(u"transManagerId"_s), text(u"classId"_s),
            text(u"key1"_s) + u"-"_s + text(u"key2"_s), QVariant(data), list);
        message = LinesText(list);
    } catch (...) {
        // Lines gathered before the exception are kept ahead of its text.
        message = LinesText(list) + u"\r"_s + plat::currentErrorText();
        ok = false;
    }
    const QString reply = restReply(false, QString(), ok, message, QString(), 0, path);
    reportFailure(ok, message, path);
    return reply;
}

void RestService::RESTQnCallWork(
    TRestReturn &xReturn, bool isModiHost, TCallWork *xCallWork, QStringList &mList, int xSecond)
{
    xReturn.clear();
    // The body is the program-wide call record; the called program's code comes from xCallWork.
    const QString body = CallWork ? TCallWork::callWork2jsonStr(*CallWork) : QString();
    // Without an xCallWork the progId parameter is sent empty, and without the program-wide record
    // the body is empty.
    const QString url = QnApi.getUrl(isModiHost, u"/callwork"_s,
        u"dbname="_s + Glb->ApDBName + u"&userId="_s + FContext.UserID + u"&progId="_s
            + (xCallWork ? xCallWork->prId : QString()));
    QString response;
    // The response text lands in message on success and in errorLog on failure, so a caller reads
    // one or the other by result.
    xReturn.result = FHooks.httpPost2(QString(), url, body, response, mList, nullptr, xSecond);
    if (xReturn.result)
        xReturn.message = response;
    else
        xReturn.errorLog = response;
}

void RestService::RESTQnCounter(TRestReturn &xReturn, const QString &xHost, const QString &xKind,
    const QString &xParam, QStringList &xResJson)
{
    xReturn.clear();
    // The data parameter joins company and database, as in C1||DB1.
    const QString url = xHost + u"/getcounter?kind="_s + xKind + u"&param="_s + xParam + u"&data="_s
        + FContext.CompanyID + u"||"_s + Glb->ApDBName;
    try {
        QString response;
        // xResJson is handed over as the hook's result list, and on failure its lines become the
        // error log.
        xReturn.result = FHooks.httpPost(QString(), url, response, QStringList(), xResJson, nullptr, 200);
        if (xReturn.result) {
            QString parseError;
            // assignByJson works on xReturn itself, so the outcome of the post is remembered and
            // put back if the response cannot be read. The raw text then becomes the message and
            // the call still counts as successful.
            const bool posted = xReturn.result;
            if (!xReturn.assignByJson(response, parseError)) {
                xReturn.result = posted;
                xReturn.message = response;
            }
        } else {
            xReturn.errorLog = xResJson.join(u"\r\n"_s);
        }
    } catch (...) {
        // The caller reads the failure in the answer's error log.
        xReturn.result = false;
        xReturn.errorLog = u"XXX RESTQnCounter httpPost:"_s + plat::currentErrorText();
    }
}

bool RestService::getKeyValues(const QString &xKeyFields, TDataSet *xDataSet, QStringList &xAry)
{
    // A field the row lacks shortens the list and shifts later texts: for A,B,C without B, the
    // text of C is at index 1. The result is true even then, so callers that need the whole key
    // have to compare the count.
    xAry.clear();
    for (const QString &name : xKeyFields.split(u','))
        if (TField *field = xDataSet->findField(name.trimmed()))
            xAry.append(field->text());
    return true;
}
