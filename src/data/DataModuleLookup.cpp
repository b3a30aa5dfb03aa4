// Lookup windows, stored queries and validation.
#include "data/dmBase.h"

#include "core/DataSetHelpers.h"
#include "core/Messages.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QVariant nullVariant()
{
    return QVariant::fromValue(nullptr);
}

bool hasRows(const TDataSet &dataSet)
{
    return dataSet.active() && !dataSet.isEmpty();
}

// The stored query's text as it runs: the select, a carriage return, the where.
QString storedText(const QString &select, const QString &where)
{
    return select + u'\r' + where;
}

// Closes the application-server connection when the scope ends.
class SocketCloser {
public:
    explicit SocketCloser(TdmBase &dm) : m_dm(dm) { }
    ~SocketCloser()
    {
        try {
            m_dm.DoSocketClose();
        } catch (...) {
            // Closing never hides the call's own outcome.
        }
    }
    SocketCloser(const SocketCloser &) = delete;
    SocketCloser &operator=(const SocketCloser &) = delete;

private:
    TdmBase &m_dm;
};

// A client dataset on the provider of the server object for the scope.
class ProviderScope {
public:
    ProviderScope(TztClientDataSet &cds, plat::db::Connection *provider)
        : m_cds(cds), m_saved(cds.providerConnection())
    {
        cds.setProviderConnection(provider);
    }
    ~ProviderScope() { m_cds.setProviderConnection(m_saved); }
    ProviderScope(const ProviderScope &) = delete;
    ProviderScope &operator=(const ProviderScope &) = delete;

private:
    TztClientDataSet &m_cds;
    plat::db::Connection *m_saved;
};

} // namespace

bool TdmBase::GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn,
    QString &xWhere, QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap)
{
    xSQL.clear();
    xReturn.clear();
    qryOpenWin.close();
    qryOpenWin.paramByName(u"MainTable"_s).setAsString(xKind);
    qryOpenWin.paramByName(u"ITEM"_s).setAsString(xID);
    qryOpenWin.open();
    const bool found = !qryOpenWin.isEmpty();
    if (found) {
        xSQL = qryOpenWin.fieldByName(u"SQLSelect"_s).asString();
        xReturn = qryOpenWin.fieldByName(u"SQLReturn"_s).asString();
        xWhere = qryOpenWin.fieldByName(u"SQLWhere"_s).asString();
        xPS = qryOpenWin.fieldByName(u"PS"_s).asString();
        xDisplay = qryOpenWin.fieldByName(u"Display"_s).asString();
        xMap = qryOpenWin.fieldByName(u"MAP"_s).asString();
        xOrder = qryOpenWin.fieldByName(u"SQLOrder"_s).asString();
    }
    qryOpenWin.close();
    return found;
}

bool TdmBase::GetOpenWin(const QString &xKind, const QString &xID)
{
    return GetMySQL(xKind, xID, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap);
}

bool TdmBase::GetCustomID_OpenWin()
{
    if (GetOpenWin(u"_CUSTOMID"_s, u"001"_s)) {
        const QString customID = plat::trim(SQLSelect);
        if (!customID.isEmpty())
            Glb->CustomID = customID;
    }
    if (GetOpenWin(u"_SHOWLOGINMENU"_s, u"001"_s) && !Glb->ExeFile.isEmpty()
        && SQLSelect.contains(Glb->ExeFile))
        Glb->ShowLoginMenu = true;
    return false;
}

// Rows of a stored query as arrays; withCount: DoGetData1's layout, else DoGetData0's.
static bool getData(TdmBase &dm, const QString &routine, bool withCount, const QString &xKind,
    const QString &xID, const QString &xReturnField, const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    xReturn = nullVariant();
    QString select, returns, where, order, ps, display, map;
    if (!dm.GetMySQL(xKind, xID, select, returns, where, order, ps, display, map)) {
        dm.ShowMessage(LangText(u"欄位檢查錯誤:"_s, u"Field check error:"_s) + xKind + u'-' + xID
            + LangText(u" 可能不存在"_s, u" maybe not exist."_s));
        throw plat::Abort();
    }
    const QStringList names = CommaNames(xReturnField.isEmpty() ? returns : xReturnField);
    const int n = int(names.size());
    TDataSet *result = nullptr;
    std::optional<SocketCloser> closer;
    std::optional<ProviderScope> provider;
    if (!x3Tier) {
        dm.PrepareSQL(&dm.qryPublic, storedText(select, where), true);
        dm.RunSQL(&dm.qryPublic, xOpt, 0, true);
        result = &dm.qryPublic;
    } else {
        if (!dm.DoSocketConnect()) {
            dm.ShowMessage(u"XXX "_s + routine + u" DoSocketConnect 失敗!"_s);
            return false;
        }
        closer.emplace(dm);
        if (const plat::AppServerObjectPtr server = dm.MIDAS.appServer())
            provider.emplace(dm.cdsMaster, server->Provider(u"pvdMaster"_s));
        dm.PrepareSQL(&dm.cdsMaster, storedText(select, where), false);
        dm.RunCdsSQL(&dm.cdsMaster, xOpt, 0, true);
        result = &dm.cdsMaster;
    }
    if (!hasRows(*result)) {
        result->close();
        return false;
    }
    QVariantList rows;
    for (result->first(); !result->eof(); result->next()) {
        QVariantList row;
        if (withCount)
            row.append(n);
        for (const QString &name : names) {
            const TField *field = result->findField(name);
            if (!field) {
                dm.ShowMessage(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + name + u')');
                result->close();
                throw plat::Abort();
            }
            row.append(field->asString());
        }
        if (!withCount)
            row.append(QVariant());
        rows.append(QVariant(row));
    }
    result->close();
    if (withCount)
        rows.prepend(int(rows.size()));
    xReturn = rows;
    return true;
}

bool TdmBase::DoGetData1(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return getData(*this, u"DoGetData1"_s, true, xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

bool TdmBase::DoGetData0(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QVariant &xOpt, QVariant &xReturn, bool x3Tier)
{
    return getData(*this, u"DoGetData0"_s, false, xKind, xID, xReturnField, xOpt, xReturn, x3Tier);
}

// The application server's check "DoMyValidate".
static bool validateOnServer(TdmBase &dm, const QString &xKind, const QString &xID,
    const QString &xReturnField, const QVariant &xOpt, QVariant &xOut)
{
    try {
        Glb->ApServiceDataStr = u"DoMyValidate,Kind="_s + xKind + u",ID="_s + xID;
        xOut = dm.DoApService(u"DoMyValidate"_s, QVariantList { xKind, xID, xReturnField, xOpt },
            Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
        if (xOut.typeId() != QMetaType::QVariantList || xOut.toList().isEmpty())
            throw plat::Error(u"Variant is not an array"_s);
        bool ok = false;
        const int code = xOut.toList().first().toInt(&ok);
        if (!ok)
            throw plat::ConvertError(
                u"'"_s + xOut.toList().first().toString() + u"' is not a valid integer value"_s);
        if (code == -1) {
            xOut = nullVariant();
            return false;
        }
        if (code < -1) {
            dm.ShowMessage(u"XXX CALL DoMyValidate Return:"_s + QString::number(code));
            xOut = nullVariant();
            return false;
        }
        return true;
    } catch (...) {
        if (xOut.typeId() == QMetaType::QString && xOut.toString().contains(u"except"_s))
            dm.ShowMessage(u"CALL DU_ZidivodO:"_s + xOut.toString() + u"maybe SQL Error!"_s);
        return false;
    }
}

// The message of a check that found nothing, with show mode "E"; the sender is cleared.
static void reportNotFound(TdmBase &dm, TField *sender, const QString &show)
{
    if (show.compare(u"E"_s, Qt::CaseInsensitive) != 0 || !sender || !sender->dataSet())
        return;
    dm.ShowMessage(
        LangText(u"欄位:"_s, u"Field:"_s) + sender->label() + LangText(u"檢查錯誤"_s, u"Check error."_s));
    TDataSet *dataSet = sender->dataSet();
    if (dataSet->state() == plat::db::DataSetState::Browse)
        dataSet->edit();
    sender->clear();
}

bool TdmBase::DoValidate(TField *xSender, const QString &xKind, const QString &xID, const QString &xSetField,
    const QString &xReturnField, const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier)
{
    xOut = nullVariant();
    if (xSender && xSender->asString().isEmpty())
        return true;
    if (x3Tier)
        return validateOnServer(*this, xKind, xID, xReturnField, xOpt, xOut);

    QString select, returns, where, order, ps, display, map;
    if (!GetMySQL(xKind, xID, select, returns, where, order, ps, display, map)) {
        ShowMessage(LangText(u"欄位檢查錯誤:"_s, u"Field Check Error:"_s) + xKind + u'-' + xID
            + LangText(u" 可能不存在"_s, u"Maybe not exist."_s));
        throw plat::Abort();
    }
    const QStringList names = CommaNames(xReturnField.isEmpty() ? returns : xReturnField);
    PrepareSQL(&qryPublic, storedText(select, where), true);
    RunSQL(&qryPublic, xOpt, 0, true);
    if (!qryPublic.active()) {
        ShowMessage(u"XXX DoValidate SQL 有誤: "_s + xKind + u'-' + xID);
        return false;
    }
    if (qryPublic.isEmpty()) {
        qryPublic.close();
        reportNotFound(*this, xSender, xShow);
        return false;
    }
    QVariantList out { int(names.size()) };
    for (const QString &name : names) {
        const TField *field = qryPublic.findField(name);
        if (!field) {
            ShowMessage(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + name + u')');
            qryPublic.close();
            throw plat::Abort();
        }
        out.append(field->asString());
    }
    qryPublic.close();
    xOut = out;
    if (xSender && xSender->dataSet()) {
        const QStringList targets = xSetField.split(u',');
        for (int i = 0; i < names.size() && i < targets.size(); ++i) {
            const QString target = plat::trim(targets[i]);
            if (!target.isEmpty())
                SetField(xSender->dataSet()->findField(target), out[i + 1].toString(), true);
        }
    }
    return true;
}

bool TdmBase::GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, bool Is3Tier, QVariant &xOut)
{
    const QVariantList none { 0 };
    try {
        QVariant values = xAllValues;
        if (values.typeId() != QMetaType::QVariantList)
            values = QVariantList { xField ? xField->value() : xAllValues };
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
    } catch (...) {
        xOut = none;
        return false;
    }
}

bool TdmBase::SimpleCheck(TField *xField, const QString &xTableName, const QString &xWhere,
    const QString &xKeyFields, const QString &xPutFields, const QString &xReturnFields,
    const QVariant &xAllValues, const QString &xShow, bool xCheckZero)
{
    if (!xField)
        return false;
    const TFieldType type = xField->dataType();
    const bool integer
        = type == TFieldType::SmallInt || type == TFieldType::Integer || type == TFieldType::LargeInt;
    if (integer && !xCheckZero && !xField->isNull() && xField->asLargeInt() == 0)
        return true;
    if (plat::trim(xField->asString()).isEmpty())
        return true;

    QString sql = u"SELECT * FROM "_s + xTableName + u' ' + (xWhere.isEmpty() ? u" WHERE 1=1 "_s : xWhere);
    for (const QString &part : xKeyFields.split(u',', Qt::SkipEmptyParts)) {
        const QString key = plat::trim(part);
        if (!key.isEmpty())
            sql += u" AND "_s + key + u" =:"_s + key;
    }
    PrepareSQL(&qryPublic, sql, true);
    RunSQL(&qryPublic, xAllValues, 0, true);
    if (!hasRows(qryPublic)) {
        qryPublic.close();
        reportNotFound(*this, xField, xShow);
        return false;
    }
    const QStringList puts = xPutFields.split(u',');
    const QStringList sources = xReturnFields.split(u',');
    bool result = true;
    for (int i = 0; i < puts.size() && i < sources.size(); ++i) {
        const QString putName = plat::trim(puts[i]);
        const QString sourceName = plat::trim(sources[i]);
        if (putName.isEmpty() && sourceName.isEmpty())
            continue;
        TField *target = xField->dataSet() ? xField->dataSet()->findField(putName) : nullptr;
        if (!target) {
            ShowMessage(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + putName + u')');
            result = false;
            break;
        }
        const TField *source = qryPublic.findField(sourceName);
        if (!source) {
            ShowMessage(LangText(u"來源欄位找不到("_s, u"Source Field not found("_s) + sourceName + u')');
            result = false;
            break;
        }
        SetField(target, source->asString(), true);
    }
    qryPublic.close();
    return result;
}

bool TdmBase::DoJSONOpenWin(
    const QString &xKind, const QString &xID, const QVariant &xOpt, QString &xMsg, QString &xJSON)
{
    xJSON = u"[]"_s;
    xMsg.clear();
    PrepareSQL(
        &qrySys, u" select * from OpenWin where MainTable=:MainTable and ITEM=:ITEM AND TYPE ='W' "_s, false);
    RunSQL(&qrySys, QVariantList { xKind, xID }, 0, true);
    if (!hasRows(qrySys)) {
        qrySys.close();
        xMsg = u"XXX 程式錯誤!無此組開窗."_s + xKind + u'-' + xID;
        return false;
    }
    const QString select = qrySys.fieldByName(u"SQLSelect"_s).asString();
    qrySys.close();
    PrepareSQL(&qryPublic, select, true);
    RunSQL(&qryPublic, xOpt, 0, true);
    if (hasRows(qryPublic))
        xJSON = DataSetToJson(&qryPublic);
    qryPublic.close();
    return true;
}

bool TdmBase::DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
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
    PrepareSQL(&qryPublic, storedText(select, where), true);
    RunSQL(&qryPublic, xOpt, 0, true);
    const bool found = hasRows(qryPublic);
    if (found)
        xJSON = DataSetToJson(&qryPublic);
    else
        xMsg = LangText(u"欄位:"_s, u"Field:"_s) + LangText(u"檢查錯誤"_s, u"Check error."_s);
    qryPublic.close();
    return found;
}

bool TdmBase::DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
    const QString &xOptJSON, QString &xMsg, QString &xJSON)
{
    return DoJSONValidate(xKind, xID, xReturnField, QVariant(JsonToVarArray(xOptJSON)), xMsg, xJSON);
}
