/*
 * Carries the outcome of a service call between its object, "||" text, variant list and JSON
 * forms, and builds JSON answers for requests. Failures gather in errorLog through addResultError,
 * and showError then treats a non-empty errorLog as failure even if result is true. The list form
 * depends on position, so toVariant and varToClass must change together; the JSON form is read by
 * key. The free functions write their answers by hand or from a dataset, with EscapeTabs applied
 * last to the dataset text.
 */
#include "core/RestReturn.h"

#include "core/Json.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Dataset.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// The text value of a JSON value: strings as they are, literals as "true"/"false",
// numbers in general float form, null as empty, arrays and objects as compact JSON.
QString jsonText(const QJsonValue &value)
{
    return json::valueText(value, { json::Numbers::FloatToStr, json::Null::Empty });
}

// Items cut at "||" from the left; a missing item is empty.
QString variantText(const QVariantList &list, int index)
{
    return index < list.size() ? list.at(index).toString() : QString();
}

void showPlain(const QString &text)
{
    plat::MessageRequest request;
    request.type = plat::DialogType::Custom;
    request.text = text;
    request.buttons = { plat::mrOk };
    plat::messages().show(request);
}

} // namespace

void TRestReturn::clear()
{
    // The state after clear is a failure with no text; code that wants to start from success uses
    // clearTrue. The -1 tells "nothing counted yet" from a call that changed 0 rows.
    result = false;
    message.clear();
    Data.clear();
    log.clear();
    errorLog.clear();
    rowsAffected = -1;
}

void TRestReturn::clearTrue()
{
    clear();
    result = true;
}

void TRestReturn::clearAll()
{
    clear();
    parent = nullptr;
}

void TRestReturn::ok()
{
    // Needed after an error that was dealt with, since showError would otherwise still report the
    // old errorLog. The log, message and Data stay.
    result = true;
    errorLog.clear();
}

void TRestReturn::AddResult(const QString &xLog)
{
    // The separator goes before the entry, so a log filled from empty begins with one.
    log = log + CR + xLog;
}

QString TRestReturn::addResultError(const QString &xLog)
{
    result = false;
    const QString entry = NowTimestamp() + u' ' + xLog;
    errorLog = errorLog + CR + u"XXX "_s + entry;
    return entry;
}

QString TRestReturn::getResultError() const
{
    return errorLog;
}

bool TRestReturn::showError(bool showOk)
{
    // A failure without a text gets a default one, and this is stored, so getResultError returns
    // it afterwards too.
    if (!result) {
        if (errorLog.isEmpty())
            errorLog = u"錯誤!"_s;
        plat::messages().setWaitCursor(false);
        showPlain(errorLog);
        return false;
    }
    // An error log outranks result: an entry left from an earlier step makes the call a failure
    // here and sets result to false.
    if (!errorLog.isEmpty()) {
        plat::messages().setWaitCursor(false);
        showPlain(errorLog);
        result = false;
        return false;
    }
    if (showOk) {
        plat::messages().setWaitCursor(false);
        showPlain(u"OK"_s);
    }
    return true;
}

bool TRestReturn::string2Class(const QString &xStr)
{
    // Tokens count from 1, and the values themselves must not contain "||", which would shift
    // those after it. Only the exact text "true" sets result; a row count that is no number
    // becomes 0.
    log = GetToken(xStr, u"||"_s, 1);
    result = GetToken(xStr, u"||"_s, 2) == u"true"_s;
    message = GetToken(xStr, u"||"_s, 3);
    Data = GetToken(xStr, u"||"_s, 4);
    rowsAffected = plat::strToIntDef(GetToken(xStr, u"||"_s, 5), 0);
    errorLog = GetToken(xStr, u"||"_s, 6);
    return result;
}

QVariantList TRestReturn::toVariant() const
{
    return { log, result, message, Data, rowsAffected, errorLog };
}

TRestReturn &TRestReturn::varToClass(const QVariantList &xVar)
{
    log = variantText(xVar, 0);
    result = xVar.size() > 1 && xVar.at(1).toBool();
    message = variantText(xVar, 2);
    Data = variantText(xVar, 3);
    bool isNumber = false;
    // isNumber stays false both for a short list and for a value that does not convert, so either
    // way the count ends as 0.
    rowsAffected = xVar.size() > 4 ? xVar.at(4).toInt(&isNumber) : 0;
    if (!isNumber)
        rowsAffected = 0;
    errorLog = variantText(xVar, 5);
    return *this;
}

QString TRestReturn::stringify() const
{
    // QJsonObject keeps its keys sorted, so the text begins with "data" whatever the order here;
    // assignByJson looks keys up by name and does not mind.
    const QJsonObject object {
        { u"log"_s, log },
        { u"result"_s, result },
        { u"message"_s, message },
        { u"data"_s, Data },
        { u"rowsAffected"_s, rowsAffected },
        { u"errorLog"_s, errorLog },
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString TRestReturn::toJsonString() const
{
    return stringify();
}

bool TRestReturn::assign(const TRestReturn *xData)
{
    // Without a source the other values stay as they were and only the error is added. The return
    // value is the copied result, so false can also mean that a failed call was copied correctly.
    if (!xData) {
        addResultError(u"restReturn assign 傳入的xData 是nil"_s);
        return false;
    }
    log = xData->log;
    result = xData->result;
    message = xData->message;
    Data = xData->Data;
    rowsAffected = xData->rowsAffected;
    // Only the pointer is copied: both objects then refer to the same value, which must outlive
    // them.
    obj = xData->obj;
    errorLog = xData->errorLog;
    return result;
}

bool TRestReturn::assignByJson(const QString &xData, QString &xErrorMsg)
{
    xErrorMsg.clear();
    // Old values go before anything is read, so an unreadable text does not leave an earlier
    // answer in place.
    clear();
    if (xData.isEmpty() || xData.compare(u"ok"_s, Qt::CaseInsensitive) == 0)
        return true;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(xData.toUtf8(), &parseError);
    if (document.isNull()) {
        xErrorMsg = u"not a JSON text: "_s + parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        xErrorMsg = u"not a JSON object"_s;
        return false;
    }
    const QJsonObject object = document.object();
    // Each key is read in the order of the text form; a missing key stops there.
    const QStringList keys { u"log"_s, u"result"_s, u"message"_s, u"data"_s, u"rowsAffected"_s,
        u"errorLog"_s };
    // Values are stored as their keys are met: when "data" is missing, log, result and message are
    // already filled while rowsAffected is still -1. The return value tells whether the text was
    // read; a complete answer whose "result" is false still returns true.
    for (const QString &key : keys) {
        if (!object.contains(key)) {
            xErrorMsg = u"missing key: "_s + key;
            return false;
        }
        // Going through text accepts both spellings of a value: true and "true", or 3 and "3",
        // come out the same.
        const QString text = jsonText(object.value(key));
        if (key == u"log")
            log = text;
        else if (key == u"result")
            result = text == u"true";
        else if (key == u"message")
            message = text;
        else if (key == u"data")
            Data = text;
        else if (key == u"rowsAffected")
            rowsAffected = plat::strToIntDef(text, 0);
        else
            errorLog = text;
    }
    // clear leaves both pointers alone, so they are dropped here, and only once all six keys have
    // been read.
    obj = nullptr;
    parent = nullptr;
    return true;
}

QString ResultJson(bool result, const QString &message, const QString &data, int count)
{
    // data is inserted as it stands, so an empty text would break the JSON; pass "[]" or "\"\""
    // for no data. The key is "rowAffected", unlike the "rowsAffected" of stringify, and
    // assignByJson does not accept this shorter form.
    return u"{\"result\":"_s + (result ? u"true"_s : u"false"_s) + u",\"message\":\""_s
        + json::escape(message) + u"\",\"data\":"_s + data + u","_s + u"\"rowAffected\":"_s
        + QString::number(count) + u"}"_s;
}

// Unlike in ResultJson, data and the count are written as JSON strings, so data may be plain text
// and a reader has to parse it a second time if it holds JSON.
QString ResultJsonWithPrid(
    bool result, const QString &message, const QString &data, int count, const QString &prid)
{
    // Written pair by pair: the peers expect this key order.
    return u"{\"result\":"_s + (result ? u"true"_s : u"false"_s) + u",\"message\":"_s
        + json::quote(u"prid:"_s + prid + u' ' + message) + u",\"data\":"_s + json::quote(data)
        + u",\"rowAffected\":"_s + json::quote(QString::number(count)) + u"}"_s;
}

QString EscapeTabs(const QString &text)
{
    QString s = text;
    // Trimming comes after the replacement, so a tab at either end survives as backslash-t. A
    // backslash-t already in the text is not marked, and UnescapeTabs will turn it into a tab as
    // well.
    s.replace(u'\t', u"\\t"_s);
    s.replace(u"???"_s, u"？？？"_s);
    return plat::trim(s);
}

QString UnescapeTabs(const QString &text)
{
    QString s = text;
    s.replace(u"\\t"_s, u"\t"_s);
    s.replace(u"???"_s, u"？？？"_s);
    return plat::trim(s);
}

QVariantList JsonToVarArray(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    QVariantList values;
    values.reserve(object.size());
    // Looked up by number because the object's own order is that of text, with "10" before "2".
    // The count sets the range: {"1":"a","3":"b"} gives "a" and an empty text, and key "3" is not
    // reached.
    for (int n = 1; n <= object.size(); ++n)
        values.append(jsonText(object.value(QString::number(n))));
    return values;
}

namespace {

QJsonValue fieldJson(const plat::db::Field &field)
{
    using plat::db::FieldType;
    // Tested before the type, so a missing number is written as null and cannot be mistaken for 0.
    if (field.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (field.dataType()) {
    case FieldType::Boolean:
        return field.asBoolean();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return field.asLargeInt();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return field.asFloat();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return field.asDateTime().toString(Qt::ISODateWithMs);
    case FieldType::Blob:
    case FieldType::Bytes:
        // Raw bytes need not be valid text, so they travel as Base64 and the reader has to decode
        // them.
        return QString::fromLatin1(field.value().toByteArray().toBase64());
    default:
        return field.asString();
    }
}

} // namespace

QString DataSetToJson(plat::db::Dataset *query)
{
    QString text = u"[]"_s;
    try {
        if (query && query->active() && !query->isEmpty()) {
            // The loop moves the caller's own cursor; the bookmark brings it back to the record it
            // stood on.
            const plat::db::Bookmark mark = query->bookmark();
            QStringList records;
            for (query->first(); !query->eof(); query->next()) {
                QStringList pairs;
                for (const plat::db::Field *field : query->fields())
                    pairs.append(json::literal(field->fieldName()) + u':' + json::literal(fieldJson(*field)));
                records.append(u'{' + pairs.join(u',') + u'}');
            }
            if (query->bookmarkValid(mark))
                query->gotoBookmark(mark);
            // Assigned only when all records are done, so a query that is missing, closed or empty
            // keeps the "[]" from above.
            text = u'[' + records.join(u',') + u']';
        }
    } catch (...) {
        text = u"[]"_s;
    }
    return EscapeTabs(text);
}
