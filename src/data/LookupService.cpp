// Lookup windows, stored queries and checks.
#include "data/LookupService.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Gives a valid QVariant that holds nullptr, not the invalid QVariant(). The lookups below put it
// in their out value before they start, and GetCheckData tests the reply with plat::db::isNull to
// tell "no answer" from a list.
QVariant nullLookupValue()
{
    return QVariant::fromValue(nullptr);
}

// The && asks for isEmpty only once the data set is known to be open, so a query that did not open
// counts as having no rows.
bool hasLookupRows(const TDataSet &dataSet)
{
    return dataSet.active() && !dataSet.isEmpty();
}

// The stored query's text as it runs: the select, a carriage return, the where.
QString storedText(const QString &select, const QString &where)
{
    // The separator keeps the last word of the select apart from the first word of the where when
    // neither text has a blank there.
    return select + u'\r' + where;
}

} // namespace

LookupService::LookupService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// Called from catch (...) blocks, while the error whose text it logs is still being handled.
void LookupService::logFailure(const QString &routine)
{
    AppendProgramLog(routine + u": "_s + plat::currentErrorText());
}

// Reads the stored entry for a kind and id from OpenWin in the system database; with several
// matching rows the first one counts. Without a match it returns false with xSQL and xReturn
// empty, while the other five texts keep whatever the caller had in them.
bool LookupService::GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn,
    QString &xWhere, QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap)
{
    xSQL.clear();
    xReturn.clear();
    OwnQuery entry = OwnQuery::system(FContext.System, u"qryOpenWin"_s);
    // Entries of type 'W' are left to DoJSONOpenWin. In SQL a NULL TYPE satisfies neither this
    // test nor the one there, so such a row is found by neither.
    entry.setSQL(u"select * from OpenWin\r\nwhere MainTable=:MainTable and ITEM=:ITEM AND TYPE <>'W'"_s);
    entry.paramByName(u"MainTable"_s).setDataType(plat::db::FieldType::String);
    entry.paramByName(u"ITEM"_s).setDataType(plat::db::FieldType::String);
    entry.paramByName(u"MainTable"_s).setAsString(xKind);
    entry.paramByName(u"ITEM"_s).setAsString(xID);
    entry.open();
    const bool found = !entry.isEmpty();
    if (found) {
        xSQL = entry.fieldByName(u"SQLSelect"_s).asString();
        xReturn = entry.fieldByName(u"SQLReturn"_s).asString();
        xWhere = entry.fieldByName(u"SQLWhere"_s).asString();
        xPS = entry.fieldByName(u"PS"_s).asString();
        xDisplay = entry.fieldByName(u"Display"_s).asString();
        xMap = entry.fieldByName(u"MAP"_s).asString();
        xOrder = entry.fieldByName(u"SQLOrder"_s).asString();
    }
    entry.close();
    return found;
}

// Runs the stored query and turns its rows into nested lists. For two fields and two rows,
// withCount gives [2, [2, a, b], [2, c, d]]; without it the result is [[a, b, null], [c, d,
// null]]. Returns false with a null xReturn when there are no rows; a missing entry or return
// field shows a message and throws plat::Abort.
bool LookupService::getData(const QString &routine, bool withCount, const QString &xKind, const QString &xID,
    const QString &xReturnField, const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    xReturn = nullLookupValue();
    QString select, returns, where, order, ps, display, map;
    if (!GetMySQL(xKind, xID, select, returns, where, order, ps, display, map)) {
        FHooks.showMessage(LangText(u"欄位檢查錯誤:"_s, u"Field check error:"_s) + xKind + u'-' + xID
            + LangText(u" 可能不存在"_s, u" maybe not exist."_s));
        throw plat::Abort();
    }
    // The caller's field list replaces the stored SQLReturn as a whole; the two are not merged.
    const QStringList names = CommaNames(xReturnField.isEmpty() ? returns : xReturnField);
    const int n = int(names.size());
    bool found = false;
    // Shared by the local query and the server route. It captures this method's locals by
    // reference, so runOnServer has to call it before returning and must not keep it. It closes
    // the result on each way out.
    auto read = [&](TDataSet &result) {
        if (!hasLookupRows(result)) {
            result.close();
            return;
        }
        QVariantList rows;
        for (result.first(); !result.eof(); result.next()) {
            QVariantList row;
            if (withCount)
                row.append(n);
            for (const QString &name : names) {
                // The names are looked up while rows are read, so a wrong return field goes
                // unnoticed as long as the query finds nothing.
                const TField *field = result.findField(name);
                if (!field) {
                    FHooks.showMessage(
                        LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + name + u')');
                    result.close();
                    throw plat::Abort();
                }
                row.append(field->asString());
            }
            // In the form without counts each row ends with an empty element, so a row is one
            // longer than the list of names.
            if (!withCount)
                row.append(QVariant());
            rows.append(QVariant(row));
        }
        result.close();
        // Added after the loop, so the number covers the data rows and not itself.
        if (withCount)
            rows.prepend(int(rows.size()));
        xReturn = rows;
        found = true;
    };
    if (!x3Tier) {
        OwnQuery query = OwnQuery::company(FContext.Company, u"qryPublic"_s);
        FContext.PrepareSQL(&query, storedText(select, where), true);
        FContext.RunSQL(&query, xOpt, 0, true);
        read(query);
    } else if (!FHooks.runOnServer(storedText(select, where), xOpt, read)) {
        FHooks.showMessage(u"XXX "_s + routine + u" DoSocketConnect 失敗!"_s);
        return false;
    }
    return found;
}

// The form with counts: the row count leads the list and the field count leads each row.
bool LookupService::DoGetData1(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return getData(u"DoGetData1"_s, true, xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

// The form without counts, where the first value of a row is at index 0.
bool LookupService::DoGetData0(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return getData(u"DoGetData0"_s, false, xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

// Expects a list whose first element is a status: -1 means not found and stays silent, anything
// lower is shown as an error, and 0 or more is success with the whole list left in xOut. An
// exception from the call or from the checks on the reply is logged and becomes false.
bool LookupService::validateOnServer(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xOut)
{
    try {
        Glb->ApServiceDataStr = u"DoMyValidate,Kind="_s + xKind + u",ID="_s + xID;
        xOut = FHooks.apService(u"DoMyValidate"_s, QVariantList { xKind, xID, xReturnField, xOpt },
            Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
        // Must come before first(), which may not be called on an empty list.
        if (xOut.typeId() != QMetaType::QVariantList || xOut.toList().isEmpty())
            throw plat::Error(u"Variant is not an array"_s);
        bool ok = false;
        const int code = xOut.toList().first().toInt(&ok);
        // toInt gives 0 for text that is no number, and 0 would pass below as success; ok tells
        // the two apart.
        if (!ok)
            throw plat::ConvertError(
                u"'"_s + xOut.toList().first().toString() + u"' is not a valid integer value"_s);
        if (code == -1) {
            xOut = nullLookupValue();
            return false;
        }
        if (code < -1) {
            FHooks.showMessage(u"XXX CALL DoMyValidate Return:"_s + QString::number(code));
            xOut = nullLookupValue();
            return false;
        }
        return true;
    } catch (...) {
        // A reply that is plain text fails the list check above and arrives here with xOut still
        // holding it, so the server's own error text can be shown.
        if (xOut.typeId() == QMetaType::QString && xOut.toString().contains(u"except"_s))
            FHooks.showMessage(u"CALL DU_ZidivodO:"_s + xOut.toString() + u"maybe SQL Error!"_s);
        logFailure(u"DoMyValidate "_s + xKind + u'-' + xID);
        return false;
    }
}

// Shows the message and empties the field only when show is "E" or "e"; with any other value the
// check fails silently and the entry stays.
void LookupService::reportNotFound(TField *sender, const QString &show)
{
    if (show.compare(u"E"_s, Qt::CaseInsensitive) != 0 || !sender || !sender->dataSet())
        return;
    FHooks.showMessage(
        LangText(u"欄位:"_s, u"Field:"_s) + sender->label() + LangText(u"檢查錯誤"_s, u"Check error."_s));
    TDataSet *dataSet = sender->dataSet();
    // A field can be changed only while its data set is being edited or inserted into, so a
    // browsing one is switched to edit before the clear.
    if (dataSet->state() == plat::db::DataSetState::Browse)
        dataSet->edit();
    sender->clear();
}

// Checks a value through the stored query and hands back [n, v1..vn] from the first row found. An
// empty sender field passes at once with a null xOut; without a sender the query runs on xOpt
// alone. A missing entry or return field throws plat::Abort after its message, so callers need to
// be ready for that.
bool LookupService::DoValidate(TField *xSender, const QString &xKind, const QString &xID,
    const QString &xSetField, const QString &xReturnField, const QVariant &xOpt, QVariant &xOut,
    const QString &xShow, bool x3Tier)
{
    xOut = nullLookupValue();
    if (xSender && xSender->asString().isEmpty())
        return true;
    // On this route xSetField and xShow play no part: the answer reaches the caller only through
    // the result and xOut.
    if (x3Tier)
        return validateOnServer(xKind, xID, xReturnField, xOpt, xOut);

    QString select, returns, where, order, ps, display, map;
    if (!GetMySQL(xKind, xID, select, returns, where, order, ps, display, map)) {
        FHooks.showMessage(LangText(u"欄位檢查錯誤:"_s, u"Field Check Error:"_s) + xKind + u'-' + xID
            + LangText(u" 可能不存在"_s, u"Maybe not exist."_s));
        throw plat::Abort();
    }
    const QStringList names = CommaNames(xReturnField.isEmpty() ? returns : xReturnField);
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryPublic"_s);
    FContext.PrepareSQL(&query, storedText(select, where), true);
    FContext.RunSQL(&query, xOpt, 0, true);
    // A query that did not open is reported as an SQL error, apart from one that ran and found
    // nothing, which goes to reportNotFound.
    if (!query.active()) {
        FHooks.showMessage(u"XXX DoValidate SQL 有誤: "_s + xKind + u'-' + xID);
        return false;
    }
    if (query.isEmpty()) {
        query.close();
        reportNotFound(xSender, xShow);
        return false;
    }
    // The count takes index 0, so the value of names[i] is at out[i + 1]. All values are collected
    // before any target is written, so a missing return field aborts with the sender's record
    // untouched.
    QVariantList out { int(names.size()) };
    for (const QString &name : names) {
        const TField *field = query.findField(name);
        if (!field) {
            FHooks.showMessage(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + name + u')');
            query.close();
            throw plat::Abort();
        }
        out.append(field->asString());
    }
    query.close();
    xOut = out;
    if (xSender && xSender->dataSet()) {
        // Empty parts are kept because targets pair with names by position: with three names and
        // "A,,C", out[1] goes to A, out[2] is dropped and out[3] goes to C.
        const QStringList targets = xSetField.split(u',');
        for (int i = 0; i < names.size() && i < targets.size(); ++i) {
            const QString target = plat::trim(targets[i]);
            if (!target.isEmpty())
                SetField(xSender->dataSet()->findField(target), out[i + 1].toString(), true);
        }
    }
    return true;
}

// Wraps DoValidate for callers that want a plain answer: plat::Abort and other errors become
// false, and xOut is then [0] instead of null. The "N" passed on keeps a local not-found silent
// and the field as typed.
bool LookupService::GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, bool Is3Tier, QVariant &xOut)
{
    const QVariantList none { 0 };
    try {
        QVariant values = xAllValues;
        // A single value is wrapped as a one-element list; when there is a field, its own value is
        // taken in place of xAllValues.
        if (values.typeId() != QMetaType::QVariantList)
            values = QVariantList { xField ? xField->value() : xAllValues };
        // An empty field passes, but with [0], so a true result does not promise any returned
        // values.
        if (xField && xField->asString().isEmpty()) {
            xOut = none;
            return true;
        }
        QVariant reply;
        const bool result = DoValidate(
            xField, xCheckName, xCheckType, QString(), QString(), values, reply, u"N"_s, Is3Tier);
        if (plat::db::isNull(reply)) {
            xOut = none;
            return false;
        }
        xOut = reply;
        return result;
    } catch (const plat::Abort &) {
        // The check has shown its message already; the caller answers the False.
        xOut = none;
        return false;
    } catch (...) {
        logFailure(u"GetCheckData "_s + xCheckName + u'-' + xCheckType);
        xOut = none;
        return false;
    }
}

// Checks a field against a table without a stored entry, then copies columns of the first row
// found into the fields of the same data set. Blank input passes without a query and leaves the
// put fields as they are.
bool LookupService::SimpleCheck(TField *xField, const QString &xTableName, const QString &xWhere,
    const QString &xKeyFields, const QString &xPutFields, const QString &xReturnFields,
    const QVariant &xAllValues, const QString &xShow, bool xCheckZero)
{
    if (!xField)
        return false;
    const TFieldType type = xField->dataType();
    const bool integer
        = type == TFieldType::SmallInt || type == TFieldType::Integer || type == TFieldType::LargeInt;
    // Zero in an integer field counts as not filled in unless xCheckZero is set. Other number
    // types do not get this exemption.
    if (integer && !xCheckZero && !xField->isNull() && xField->asLargeInt() == 0)
        return true;
    // Text of blanks alone passes here, whereas DoValidate lets only an empty text pass.
    if (plat::trim(xField->asString()).isEmpty())
        return true;

    // The key conditions are appended with AND, so a given xWhere must bring its own WHERE; the
    // 1=1 stands in when there is none. Table T with key A gives "SELECT * FROM T  WHERE 1=1  AND
    // A =:A".
    QString sql = u"SELECT * FROM "_s + xTableName + u' ' + (xWhere.isEmpty() ? u" WHERE 1=1 "_s : xWhere);
    for (const QString &keyName : xKeyFields.split(u',', Qt::SkipEmptyParts)) {
        const QString key = plat::trim(keyName);
        if (!key.isEmpty())
            sql += u" AND "_s + key + u" =:"_s + key;
    }
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryPublic"_s);
    FContext.PrepareSQL(&query, sql, true);
    FContext.RunSQL(&query, xAllValues, 0, true);
    // A query that did not open is treated like one without rows, so both end in reportNotFound.
    if (!hasLookupRows(query)) {
        query.close();
        reportNotFound(xField, xShow);
        return false;
    }
    const QStringList puts = xPutFields.split(u',');
    const QStringList sources = xReturnFields.split(u',');
    bool result = true;
    for (int i = 0; i < puts.size() && i < sources.size(); ++i) {
        const QString putName = plat::trim(puts[i]);
        const QString sourceName = plat::trim(sources[i]);
        // Only a pair blank on both sides is skipped; with one side blank the lookup below goes
        // ahead with an empty name.
        if (putName.isEmpty() && sourceName.isEmpty())
            continue;
        TField *target = xField->dataSet() ? xField->dataSet()->findField(putName) : nullptr;
        if (!target) {
            FHooks.showMessage(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + putName + u')');
            // Leaves the loop instead of returning so that the query is still closed below. Fields
            // set by earlier pairs keep their new values.
            result = false;
            break;
        }
        const TField *source = query.findField(sourceName);
        if (!source) {
            FHooks.showMessage(
                LangText(u"來源欄位找不到("_s, u"Source Field not found("_s) + sourceName + u')');
            result = false;
            break;
        }
        SetField(target, source->asString(), true);
    }
    query.close();
    return result;
}

// Returns the rows of a type 'W' entry as JSON. False means only that the entry is missing; a
// query without rows still gives true with "[]", so xJSON can be parsed either way.
bool LookupService::DoJSONOpenWin(
    const QString &xKind, const QString &xID, const QVariant &xOpt, QString &xMsg, QString &xJSON)
{
    xJSON = u"[]"_s;
    xMsg.clear();
    OwnQuery entry = OwnQuery::system(FContext.System, u"qrySys"_s);
    FContext.PrepareSQL(
        &entry, u" select * from OpenWin where MainTable=:MainTable and ITEM=:ITEM AND TYPE ='W' "_s, false);
    FContext.RunSQL(&entry, QVariantList { xKind, xID }, 0, true);
    if (!hasLookupRows(entry)) {
        entry.close();
        xMsg = u"XXX 程式錯誤!無此組開窗."_s + xKind + u'-' + xID;
        return false;
    }
    // Taken out before the entry is closed, since its fields are read from the open row. Only the
    // select is run here; no stored where is added.
    const QString select = entry.fieldByName(u"SQLSelect"_s).asString();
    entry.close();
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryPublic"_s);
    FContext.PrepareSQL(&query, select, true);
    FContext.RunSQL(&query, xOpt, 0, true);
    if (hasLookupRows(query))
        xJSON = DataSetToJson(&query);
    query.close();
    return true;
}

// The check of DoValidate for callers that want JSON: it gives whole rows, not chosen fields, and
// puts its messages in xMsg instead of showing them or throwing plat::Abort for a missing entry.
bool LookupService::DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QString &xMsg, QString &xJSON)
{
    (void)xReturnField;
    xJSON = u"[]"_s;
    xMsg.clear();
    QString select, returns, where, order, ps, display, map;
    if (!GetMySQL(xKind, xID, select, returns, where, order, ps, display, map)) {
        xMsg = LangText(u"欄位檢查錯誤:"_s, u"Field Check Error:"_s) + xKind + u'-' + xID
            + LangText(u" 可能不存在"_s, u"Maybe not exist."_s);
        return false;
    }
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryPublic"_s);
    FContext.PrepareSQL(&query, storedText(select, where), true);
    FContext.RunSQL(&query, xOpt, 0, true);
    // Kept in a variable because the query is closed before the result is returned.
    const bool found = hasLookupRows(query);
    if (found)
        xJSON = DataSetToJson(&query);
    else
        xMsg = LangText(u"欄位:"_s, u"Field:"_s) + LangText(u"檢查錯誤"_s, u"Check error."_s);
    query.close();
    return found;
}
