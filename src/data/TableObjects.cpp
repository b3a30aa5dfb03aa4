// Table objects and the user record.
#include "data/TableObjects.h"

#include "core/DateKinds.h"
#include "core/Json.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "core/SqlRunner.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Holds one record of a master table and writes, reads and deletes it through queries prepared in
// advance. initMaster has to run first: it makes the queries, splits the field list and builds the
// insert, key check and delete statements. From then on datas runs parallel to masterFieldNames,
// and the checks and writes work on datas, not on the declared members. class2Datas moves members
// into datas, while importDataSet and getDataByKey fill the members by name through setProperty.
// Most failures become lines in the result list and a false answer. TSysUser adds the user columns
// and its own way of loading a row.
TdmBase &dataModule()
{
    if (!dmMIS)
        throw plat::Error(u"TBaseDataTable: no data module"_s);
    return *dmMIS;
}

// The platform's date-time text: the date alone when there is no time of day.
QString dateTimeText(const QDateTime &value)
{
    // Only exact midnight counts as no time of day; one second past it gives the full date-time
    // text.
    if (value.time() == QTime(0, 0))
        return plat::defaultDateText(value.date());
    return plat::defaultDateTimeText(value);
}

// The one text form of a value here: key values, width checks and string members go through it, so
// the length that is checked is that of this text. Invalid and null values give an empty text.
QString memberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        return plat::floatToStr(value.toDouble());
    case QMetaType::QDate:
        return plat::defaultDateText(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        return value.toString();
    }
}

// The JSON member of one value; empty for the kinds that are left out.
QString jsonMember(const QString &name, const QVariant &value)
{
    // An empty answer tells stringify to leave the member out altogether, so an invalid or null
    // value does not appear as null in the JSON. Types without a case below are left out the same
    // way.
    QString text;
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        text = json::quote(value.toString());
        break;
    case QMetaType::Bool:
        text = value.toBool() ? u"true"_s : u"false"_s;
        break;
    case QMetaType::Int:
        text = QString::number(value.toInt());
        break;
    case QMetaType::QDate:
        text = json::quote(plat::defaultDateText(value.toDate()));
        break;
    case QMetaType::QDateTime:
        text = json::quote(dateTimeText(value.toDateTime()));
        break;
    case QMetaType::Double:
        text = plat::floatToStr(value.toDouble());
        break;
    default:
        return QString();
    }
    return json::quote(name) + u':' + text;
}

} // namespace

// The same text can have two lengths: "資料" takes 4 in a char or varchar column, at two CP950 bytes
// a character, but 2 in an nvarchar one.
int columnLength(TFieldType type, const QString &value)
{
    using plat::db::FieldType;
    if (type == FieldType::String || type == FieldType::FixedChar)
        return plat::codepage::byteLength(value);
    return int(value.size());
}

// For table TEST and a varchar field TA001 of width 4, the value "ABCDE" gives "TEST.TA001 value
// too long: 5 bytes, field width 4 bytes". Without a table name the text starts at the field name.
QString fieldWidthError(const TField &field, const QString &value, const QString &table)
{
    using plat::db::FieldType;
    const TFieldType type = field.dataType();
    const bool sized
        = type == FieldType::String || type == FieldType::FixedChar || type == FieldType::WideString;
    if (!sized || field.size() <= 0)
        return QString();
    const int length = columnLength(type, value);
    if (length <= field.size())
        return QString();
    const QString unit = type == FieldType::WideString ? u" characters"_s : u" bytes"_s;
    return (table.isEmpty() ? QString() : table + u'.') + field.fieldName() + u" value too long: "_s
        + QString::number(length) + unit + u", field width "_s + QString::number(field.size()) + unit;
}

// ----- TBaseDataTable

TBaseDataTable::TBaseDataTable()
{
    // The list keeps the addresses of this object's own members. A subclass has to declare its
    // master fields in the same way, since setProperty raises on a name that was not declared.
    declareField(u"COMPANY"_s, &COMPANY);
    declareField(u"CREATOR"_s, &CREATOR);
    declareField(u"USR_GROUP"_s, &USR_GROUP);
    declareField(u"CREATE_DATE"_s, &CREATE_DATE);
    declareField(u"MODIFIER"_s, &MODIFIER);
    declareField(u"MODI_DATE"_s, &MODI_DATE);
    declareField(u"FLAG"_s, &FLAG);
}

TBaseDataTable::~TBaseDataTable() = default;

void TBaseDataTable::declareField(const QString &name, FieldRef field)
{
    m_fields.emplace_back(name, field);
}

// Only for objects made with new; the pointer must not be used after the call.
void TBaseDataTable::myFree()
{
    delete this;
}

bool TBaseDataTable::initData(QObject *, TADOConnection *, QStringList *)
{
    return false;
}

// With a parent component the query is created under it. Without one m_ownQueries keeps it, so it
// lives until this object goes or initMaster runs again.
TADOQuery *TBaseDataTable::newQuery()
{
    TADOQuery *query = NewADOQuery(parentCom, conn);
    if (!parentCom)
        m_ownQueries.emplace_back(query);
    return query;
}

// For the keys "TA001,TA002" this gives " AND TA001=:TA001 AND TA002=:TA002". The leading AND is
// why the statements using it start with WHERE 1=1. The values must later be passed in this key
// order, and masterKeyFields and masterKeyCount must be set before the call.
QString TBaseDataTable::keyConditions() const
{
    QString text;
    for (int i = 1; i <= masterKeyCount; ++i) {
        const QString key = GetToken(masterKeyFields, u","_s, i);
        text += u" AND "_s + key + u"=:"_s + key;
    }
    return text;
}

// The order of the steps matters: the field names must be split before datas is sized and the
// widths are read, and the key fields must be set before the key statements are built. clearData
// runs once datas has its size but before the keys are known; afterInit runs last, with everything
// prepared. xConn must not be null, as it is used directly.
bool TBaseDataTable::initMaster(QObject *xCom, TADOConnection *xConn, bool xisKeyCheck,
    QStringList *resultList, const QString &xMasterTableName, const QString &xMasterKeyFields,
    const QString &xmasterFieldNames)
{
    init(resultList);
    parentCom = xCom;
    conn = xConn;
    // On a second call this destroys the queries owned so far; the loop below then points every
    // query member at a new one.
    m_ownQueries.clear();
    for (TADOQuery **query : { &qryMain, &masterInsert, &adoKeyCheck, &adoUpdate, &adoDelete, &qryTemp1,
             &qryTemp2, &qryTemp3, &qryTemp4, &qryTemp5 })
        *query = newQuery();
    DBName = xConn->currentDatabase(); // the default database as the connection now has it
    isKeyCheck = xisKeyCheck;
    masterFields = xmasterFieldNames;
    masterTableName = xMasterTableName;
    setMasterFieldNames();

    // One invalid value per master field, so that an overridden clearData or class2Datas can
    // assign by index.
    datas = QVariantList(masterFieldCount);
    readFieldWidths();
    clearData();
    InsertMasterSql = BuildInsertSQL(masterTableName, masterFieldNames, masterFieldCount);
    TdmBase &dm = dataModule();
    dm.PrepareSQL(masterInsert, InsertMasterSql, true);

    masterKeyFields = xMasterKeyFields;
    masterKeyCount = TokenCount(masterKeyFields, u","_s);
    masterKeyValues = QVariantList(masterKeyCount);
    // Selects all columns because getDataByKey reads the record from this query too, not just
    // doMasterKeyCheck.
    dm.PrepareSQL(
        adoKeyCheck, u"SELECT * FROM "_s + masterTableName + u" WHERE 1=1 "_s + keyConditions(), true);
    dm.PrepareSQL(adoDelete, u"DELETE "_s + masterTableName + u" WHERE 1=1 "_s + keyConditions(), true);
    afterInit();
    return true;
}

// Fills two parallel lists, so an index from getFieldNo serves for the display name as well as for
// datas. GetToken counts from 1, the lists from 0.
void TBaseDataTable::setMasterFieldNames()
{
    masterFieldCount = TokenCount(masterFields, u","_s);
    masterFieldNames.clear();
    masterDisplayNames.clear();
    for (int i = 1; i <= masterFieldCount; ++i) {
        const QString name = GetToken(masterFields, u","_s, i);
        masterFieldNames.append(name);
        masterDisplayNames.append(dataModule().GetDisplayName(masterTableName, name));
    }
}

bool TBaseDataTable::clearMaster()
{
    return false;
}

// Works on datas as it stands, so class2Datas must have run before. The key is checked first, then
// the widths, and the first check that fails stops the insert.
bool TBaseDataTable::DoInsertMaster()
{
    try {
        if (!doMasterKeyCheck(true))
            return false;
        if (!doValidateFieldWidth(true))
            return false;
        return dataModule().RunSQL(masterInsert, QVariant(datas), 0, true);
    } catch (const std::exception &e) {
        addResultError(u"DoInsertMaster 資料表:"_s + masterTableName + u' ' + plat::errorText(e));
        return false;
    }
}

// False means that the key is taken, or that the check failed or raised an error. isLog only
// governs the message about a duplicate; a failed check is reported in either case. The call
// leaves the key values in masterKeyValues and the rows found in adoKeyCheck.
bool TBaseDataTable::doMasterKeyCheck(bool isLog)
{
    try {
        datas2keyValues();
        QStringList values, captions;
        for (int i = 0; i < masterKeyCount; ++i) {
            const QString key = GetToken(masterKeyFields, u","_s, i + 1);
            const QString value = getFieldString(key);
            // Replaces the raw value from datas2keyValues with its text, so the query compares the
            // same text that the message shows.
            masterKeyValues[i] = value;
            values.append(value);
            captions.append(getDisplayName(key));
        }
        // A check that could not run does not count as a free key.
        if (!dataModule().RunSQL(adoKeyCheck, QVariant(masterKeyValues), 0, true)) {
            addResultError(masterTableName + u" KEY值 檢查錯誤:"_s + Glb->runSqlError);
            return false;
        }
        if (adoKeyCheck->isEmpty())
            return true;
        // insertThenUpdate passes false, because for it an existing key is the normal way to an
        // update and not an error.
        if (isLog)
            addResultError(masterTableName + u" 欄位:"_s + captions.join(u'+') + u" 資料重複.KEY值 :"_s
                + values.join(u','));
        return false;
    } catch (const std::exception &e) {
        addResultError(masterTableName + u" KEY值 檢查錯誤:"_s + plat::errorText(e));
        return false;
    }
}

// The widths and types of the master fields' columns; 0 (unchecked) for a
// field the table does not describe.
void TBaseDataTable::readFieldWidths()
{
    fieldLengthList = QList<double>(masterFieldCount, 0);
    fieldTypeList = QList<TFieldType>(masterFieldCount, TFieldType::Unknown);
    // With no fields the SELECT below would have an empty column list.
    if (masterFieldCount == 0)
        return;
    // WHERE 1=0 returns no rows, only the description of the columns, so the read is cheap on a
    // large table.
    try {
        const plat::db::Rows described = conn->select(
            u"SELECT "_s + masterFieldNames.join(u',') + u" FROM "_s + masterTableName + u" WHERE 1=0"_s);
        for (const plat::db::Column &column : described.columns) {
            // The names are matched without regard to case, as the server may spell a column
            // differently from the field list.
            const int i = int(masterFieldNames.indexOf(column.name, Qt::CaseInsensitive));
            if (i < 0)
                continue;
            fieldTypeList[i] = column.type;
            // A negative size becomes 0, which widthsFit takes as unchecked.
            fieldLengthList[i] = qMax(0, column.size);
        }
    } catch (const std::exception &) {
        // Unknown widths stay unchecked; the insert itself reports a table it cannot write.
    }
}

// Goes on after a value that is too long, so one call reports all such fields. An index of -1,
// which getFieldNo gives for an unknown name, is skipped, as is a field whose width is 0.
bool TBaseDataTable::widthsFit(const QList<int> &fieldNos)
{
    bool result = true;
    for (const int i : fieldNos) {
        const double maximum = fieldLengthList.value(i);
        if (i < 0 || maximum <= 0)
            continue;
        const QString value = memberText(datas.value(i));
        if (columnLength(fieldTypeList.value(i, TFieldType::Unknown), value) > maximum) {
            addResultError(masterTableName + u' ' + masterFieldNames.at(i) + u':' + value + u" 資料太長."_s);
            result = false;
        }
    }
    return result;
}

bool TBaseDataTable::doValidateFieldWidth(bool)
{
    bool result = true;
    if (fieldLengthList.size() < masterFieldCount) {
        addResultError(masterTableName + u" fieldLengthList 未設定."_s);
        return result;
    }
    try {
        QList<int> all;
        for (int i = 0; i < masterFieldCount; ++i)
            all.append(i);
        result = widthsFit(all);
    } catch (const std::exception &e) {
        addResultError(u"doValidateFieldWidth 欄位寬度 檢查錯誤:"_s + plat::errorText(e));
        result = false;
    }
    return result;
}

// class2Datas comes first because the key check, the insert and the update all read datas. xFields
// matters only for the update; when it is empty, all master fields are written. An insert through
// here checks the key twice, once to choose the way and once in DoInsertMaster.
bool TBaseDataTable::insertThenUpdate(const QString &xFields)
{
    class2Datas();
    if (doMasterKeyCheck(false))
        return DoInsertMaster();
    return updateByFieldName(xFields);
}

void TBaseDataTable::class2Datas() { }

void TBaseDataTable::afterInit() { }

void TBaseDataTable::clearData() { }

// billType and billDate must be set before. billType is the only leading key value passed on, and
// the date is first put into the form that Glb->DateKind asks for. The database is the one in Glb,
// whereas GetAutoNo below uses this record's DBName.
QString TBaseDataTable::calcBillNo()
{
    const QString dateText = DateToStrByKind(Glb->DateKind, QString(), YmdToDate(billDate));
    dataModule().GetAutoNo(
        masterTableName, masterKeyFields, QVariantList { billType }, dateText, Glb->DBName, billNo);
    return billNo;
}

bool TBaseDataTable::GetAutoNo(const QVariant &xHeadKeyValues, const QString &xDate, QString &xAutoNo)
{
    return dataModule().GetAutoNo(masterTableName, masterKeyFields, xHeadKeyValues, xDate, DBName, xAutoNo);
}

// The match is exact, including case; an unknown name gives -1.
int TBaseDataTable::getFieldNo(const QString &xName) const
{
    return int(masterFieldNames.indexOf(xName));
}

QString TBaseDataTable::getDisplayName(const QString &xName) const
{
    const int i = getFieldNo(xName);
    return i < 0 ? QString() : masterDisplayNames.value(i);
}

// An unknown field gives an empty text, just as an empty value does; only the added error line
// tells them apart.
QString TBaseDataTable::getFieldString(const QString &xName)
{
    const int i = getFieldNo(xName);
    if (i < 0) {
        addResultError(masterTableName + u" TBaseDataTable.getFieldString 找不到欄位:"_s + xName);
        return QString();
    }
    return memberText(datas.value(i));
}

double TBaseDataTable::getFieldFloat(const QString &xName)
{
    const int i = getFieldNo(xName);
    if (i < 0) {
        addResultError(masterTableName + u" TBaseDataTable.getFieldFloat 找不到欄位:"_s + xName);
        return 0;
    }
    return toFloat(datas.value(i));
}

// For the field "TA003" and the keys TA001 and TA002 the statement is "UPDATE TEST SET
// TA003=:TA003 WHERE TA001=:TA001 AND TA002=:TA002". The values for update must follow that order:
// first the fields to set, then the keys. With xFields empty the key fields stand in both parts
// and need their values twice.
bool TBaseDataTable::prepareUpdate(const QString &xFields)
{
    const QString fields = xFields.isEmpty() ? masterFieldNames.join(u',') : xFields;
    QStringList sets, wheres;
    for (int i = 1; i <= TokenCount(fields, u","_s); ++i) {
        const QString name = GetToken(fields, u","_s, i);
        sets.append(name + u"=:"_s + name);
    }
    for (int i = 1; i <= masterKeyCount; ++i) {
        const QString key = GetToken(masterKeyFields, u","_s, i);
        wheres.append(key + u"=:"_s + key);
    }
    dataModule().PrepareSQL(adoUpdate,
        u"UPDATE "_s + masterTableName + u" SET "_s + sets.join(u',') + u" WHERE "_s
            + wheres.join(u" AND "_s),
        true);
    return true;
}

// Runs the statement last built by prepareUpdate, which must have been called before with the
// matching field list.
bool TBaseDataTable::update(const QVariant &xUpdateValue)
{
    return dataModule().RunSQL(adoUpdate, xUpdateValue, 0, true);
}

// Takes the values from datas, so changed members count only after class2Datas.
bool TBaseDataTable::updateByFieldName(const QString &xFields)
{
    const QString fields = xFields.isEmpty() ? masterFieldNames.join(u',') : xFields;
    QVariantList values;
    QList<int> written;
    for (int i = 1; i <= TokenCount(fields, u","_s); ++i) {
        written.append(getFieldNo(GetToken(fields, u","_s, i)));
        values.append(datas.value(written.last()));
    }
    // The key values follow the field values, in the order prepareUpdate writes the parameters.
    for (int i = 1; i <= masterKeyCount; ++i)
        values.append(datas.value(getFieldNo(GetToken(masterKeyFields, u","_s, i))));
    // A value too long for its column is refused, as on insert.
    if (!widthsFit(written))
        return false;
    prepareUpdate(xFields);
    return update(QVariant(values));
}

// The key values come from params and not from datas, so the row deleted need not be the record
// held here.
bool TBaseDataTable::Delete(const QVariant &params)
{
    try {
        return dataModule().RunSQL(adoDelete, params, 0, true);
    } catch (const std::exception &e) {
        addResultError(masterTableName + u".delete error:"_s + plat::errorText(e));
        return false;
    }
}

// The leading :: reaches the free function of the same name; without it the call would look for
// this member. The record's own DBName is passed, and the error text goes to Glb->runSqlError.
bool TBaseDataTable::RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return ::RunSQL(xWhichQuery, xTerms, xStart, xShowMessage, DBName, Glb->SYSDBName, Glb->SQLType,
        Glb->IsUnicode, Glb->runSqlError);
}

bool TBaseDataTable::PrepareSQL(TADOQuery *xWhichQuery, const QString &xSQL, bool xIsReBuildSQL)
{
    return PrepareQuerySQL(xWhichQuery, xSQL, xIsReBuildSQL, Glb->CompanyID, Glb->UserID, NowYMD(),
        Glb->UserGroup, DBName, Glb->SYSDBName, Glb->SQLType);
}

// Nothing runs if preparing fails. xShowMessage then decides whether the user sees the message or
// it goes into the result list.
bool TBaseDataTable::JustDoSQL(TADOQuery *ds, const QString &xSQL, const QVariant &xTerms, int xStart,
    bool xShowMessage, bool xIsReBuildSQL)
{
    if (!PrepareSQL(ds, xSQL, xIsReBuildSQL)) {
        const QString text = u"JustDoSQL error in PrepareSQL:"_s + xSQL;
        if (xShowMessage)
            dataModule().ShowMessage(text);
        else
            addResultError(u"JustDoSQL"_s + text);
        return false;
    }
    return RunSQL(ds, xTerms, xStart, xShowMessage);
}

// The lines are separated by a carriage return alone.
QString TBaseDataTable::datas2String() const
{
    QStringList lines;
    for (int i = 0; i < masterFieldCount; ++i)
        lines.append(masterFieldNames.value(i) + u':' + memberText(datas.value(i)));
    return lines.join(u'\r');
}

// Keeps the values in their own types; doMasterKeyCheck turns them into text afterwards.
bool TBaseDataTable::datas2keyValues()
{
    masterKeyValues = QVariantList(masterKeyCount);
    for (int i = 0; i < masterKeyCount; ++i)
        masterKeyValues[i] = datas.value(getFieldNo(GetToken(masterKeyFields, u","_s, i + 1)));
    return true;
}

// The seven common fields are taken from the members and always appear, FLAG as a bare number. The
// master fields follow from datas, which class2Datas refreshes first, and those with no value are
// missing from the text.
QString TBaseDataTable::stringify()
{
    QStringList members = { json::quote(u"COMPANY"_s) + u':' + json::quote(COMPANY),
        json::quote(u"CREATOR"_s) + u':' + json::quote(CREATOR),
        json::quote(u"USR_GROUP"_s) + u':' + json::quote(USR_GROUP),
        json::quote(u"CREATE_DATE"_s) + u':' + json::quote(CREATE_DATE),
        json::quote(u"MODIFIER"_s) + u':' + json::quote(MODIFIER),
        json::quote(u"MODI_DATE"_s) + u':' + json::quote(MODI_DATE),
        json::quote(u"FLAG"_s) + u':' + QString::number(FLAG) };
    class2Datas();
    for (int i = 0; i < masterFieldCount; ++i) {
        const QString member = jsonMember(masterFieldNames.value(i), datas.value(i));
        if (!member.isEmpty())
            members.append(member);
    }
    return u'{' + members.join(u',') + u'}';
}

// Reads the current row of ds and does not move it. Only the members change; datas keeps its old
// values until class2Datas runs.
bool TBaseDataTable::importDataSet(TDataSet *ds)
{
    COMPANY = ds->fieldByName(u"COMPANY"_s).asString();
    CREATOR = ds->fieldByName(u"CREATOR"_s).asString();
    USR_GROUP = ds->fieldByName(u"USR_GROUP"_s).asString();
    CREATE_DATE = ds->fieldByName(u"CREATE_DATE"_s).asString();
    MODIFIER = ds->fieldByName(u"MODIFIER"_s).asString();
    MODI_DATE = ds->fieldByName(u"MODI_DATE"_s).asString();
    FLAG = ds->fieldByName(u"FLAG"_s).asInteger();
    for (const QString &name : std::as_const(masterFieldNames))
        setProperty(this, name, ds->fieldByName(name).value());
    return true;
}

bool TBaseDataTable::getDataByKey(const QVariant &KeyValues)
{
    // The key must match exactly one row. With none or several the members stay as they were.
    if (!RunSQL(adoKeyCheck, KeyValues, 0, false) || adoKeyCheck->recordCount() != 1)
        return false;
    for (const QString &name : std::as_const(masterFieldNames))
        setProperty(this, name, adoKeyCheck->fieldByName(name).value());
    return true;
}

// Searches the fields of instance, which need not be this object, by exact name. A null value
// resets the field to its empty state: an empty text, 0, false or an unset date-time. A QVariant
// field takes the value as it is.
bool TBaseDataTable::setProperty(TBaseDataTable *instance, const QString &name, const QVariant &xvalue)
{
    for (auto &[fieldName, ref] : instance->m_fields) {
        if (fieldName != name)
            continue;
        const bool null = !xvalue.isValid() || xvalue.isNull();
        std::visit(
            [&](auto *field) {
                using T = std::remove_pointer_t<decltype(field)>;
                // if constexpr compiles just the branch for the field's own type; with a plain if,
                // the assignments for the other types would have to compile too.
                if constexpr (std::is_same_v<T, QString>)
                    *field = null ? QString() : memberText(xvalue);
                else if constexpr (std::is_same_v<T, int>)
                    *field = null ? 0 : xvalue.toInt();
                else if constexpr (std::is_same_v<T, double>)
                    *field = null ? 0 : xvalue.toDouble();
                else if constexpr (std::is_same_v<T, bool>)
                    *field = !null && xvalue.toBool();
                else if constexpr (std::is_same_v<T, QDateTime>)
                    *field = null ? QDateTime() : xvalue.toDateTime();
                else
                    *field = xvalue;
            },
            ref);
        return true;
    }
    // importDataSet and getDataByKey do not catch this, so the fields set before the unknown name
    // keep their new values.
    throw plat::Error(u"field "_s + name + u" not found or not writable"_s);
}

// An empty or null value gives 0 without a message; a text that is not a number gives 0 and an
// error line.
double TBaseDataTable::toFloat(const QVariant &value)
{
    const QString text = memberText(value);
    if (text.isEmpty())
        return 0;
    double result = 0;
    // Numbers are returned directly, so they lose nothing on the way through text.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    if (plat::tryStrToFloat(text, result))
        return result;
    addResultError(u"TBaseDataTable.toFloat:"_s + text + u" 不是float"_s);
    return 0;
}

// Unlike toFloat it reports nothing: the text "12" gives 12, while "12.5" and "abc" both give 0.
int TBaseDataTable::toInteger(const QVariant &value)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : 0;
}

// Takes the highest third key within the first two and adds 1. With length 4, "0012" leads to
// "0013", and no rows give '0000' and so "0001". On a text column MAX compares as text, where "9"
// ranks above "0010", so the stored numbers need one common width. Nothing is reserved: until a
// row is inserted, a second call gives the same number.
QString TBaseDataTable::get003(const QString &m001, const QString &m002, int length)
{
    const QString k1 = GetToken(masterKeyFields, u","_s, 1);
    const QString k2 = GetToken(masterKeyFields, u","_s, 2);
    const QString k3 = GetToken(masterKeyFields, u","_s, 3);
    PrepareSQL(qryTemp5,
        u"SELECT isNull(MAX("_s + k3 + u"),'0000') AS SN FROM "_s + masterTableName + u" WHERE "_s + k1
            + u"=:A AND "_s + k2 + u"=:B "_s,
        true);
    RunSQL(qryTemp5, QVariantList { m001, m002 }, 0, true);
    const int serial = plat::strToInt(plat::trim(qryTemp5->fieldByName(u"SN"_s).asString()));
    return ZeroPad(length, qint64(serial) + 1);
}

// Answers "0" when a matching row exists, and "N" when there is none or the query did not open.
// Overwrites SQLSelect and the contents of qryTemp1.
QString TBaseDataTable::getADMMQCode(const QString &prId, const QString &xBillNo)
{
    SQLSelect = u" SELECT * FROM ADMMQ  "_s + u'\r' + u" WHERE MQ001=:MQ001 AND MQ002=:MQ002 "_s;
    JustDoSQL(qryTemp1, SQLSelect, QVariantList { prId, xBillNo }, 0, true, true);
    return qryTemp1->active() && !qryTemp1->isEmpty() ? u"0"_s : u"N"_s;
}

// ----- TSysUser

TSysUser::TSysUser()
{
    declareField(u"UserID"_s, &UserID);
    declareField(u"UserName"_s, &UserName);
    declareField(u"Password"_s, &Password);
    declareField(u"PS"_s, &PS);
    declareField(u"EMAIL"_s, &EMAIL);
    declareField(u"CUSTOMER"_s, &CUSTOMER);
    declareField(u"VENDOR"_s, &VENDOR);
    declareField(u"WA008"_s, &WA008);
    // The name comes from the member's distance to WA009: WA011 lies 2 further on, so 9 + 2 gives
    // "WA011", and 9 itself is padded to "09". This relies on WA009 to WA016 being declared
    // together and in order in the class.
    for (QString *field : { &WA009, &WA010, &WA011, &WA012, &WA013, &WA014, &WA015, &WA016 })
        declareField(u"WA0"_s + QString::number(9 + int(field - &WA009)).rightJustified(2, u'0'), field);
}

// WA016 also serves as a marker: it holds the text 須轉檔 when the row has no WA009 column or when
// reading raises plat::Error. Fields read before that keep their new values.
void TSysUser::init(TDataSet *xDs)
{
    try {
        UserID = xDs->fieldByName(u"UserID"_s).asString();
        UserName = xDs->fieldByName(u"UserName"_s).asString();
        Password = xDs->fieldByName(u"Password"_s).asString();
        PS = xDs->fieldByName(u"PS"_s).asString();
        EMAIL = xDs->fieldByName(u"EMAIL"_s).asString();
        CUSTOMER = xDs->fieldByName(u"CUSTOMER"_s).asString();
        VENDOR = xDs->fieldByName(u"VENDOR"_s).asString();
        WA008 = xDs->fieldByName(u"WA008"_s).asDateTime();
        if (!xDs->findField(u"WA009"_s)) {
            WA016 = u"須轉檔"_s;
            return;
        }
        // Index 0 stands for column WA009 and index 7 for WA016, so the order of this array must
        // follow the column numbers.
        QString *targets[] = { &WA009, &WA010, &WA011, &WA012, &WA013, &WA014, &WA015, &WA016 };
        for (int i = 0; i < 8; ++i)
            *targets[i]
                = xDs->fieldByName(u"WA0"_s + QString::number(9 + i).rightJustified(2, u'0')).asString();
    } catch (const plat::Error &) {
        WA016 = u"須轉檔"_s;
    }
}
