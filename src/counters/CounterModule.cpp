/*
 * Provides the database side of a counter: a company connection, a separate system connection for
 * log rows, and a set of named queries that share them. The constructor binds the queries and
 * hooks macro expansion to their opening, so ConnectDataBase must run before the queries can reach
 * a database. Connected supplies the user and database name that later go into the SQL text. SQL
 * is normally set through PrepareSQL, then bound and run through RunSQL, and the CMSKB get and set
 * methods follow that path. RunBatchSQL instead expects a query whose text and parameters are
 * already in place.
 */
#include "counters/CounterModule.h"
#include "platform/Errors.h"

#include "core/Messages.h"
#include "core/SqlRunner.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;
using plat::db::FieldType;

namespace {

// The parameter type RunBatchSQL gives a value.
FieldType batchParamType(const QVariant &value)
{
    // Types without a case of their own, such as QString, bool and qlonglong, fall through to the
    // string type. An int 5 is therefore bound as Integer, but a qlonglong 5 as a string.
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        return FieldType::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::Date;
    default:
        return StringFieldType();
    }
}

} // namespace

CounterCallError::CounterCallError(std::source_location where) : plat::Error(u"Catastrophic failure"_s, where)
{
}

TdmCounter::TdmCounter()
{
    // This limit belongs to the connection; the queries in the table below carry their own limit
    // of 300.
    dbCounter.commandTimeout = 600;
    SysConnection.commandTimeout = 300;
    SysConnection.connectionTimeout = 30;
    SysConnection.setIsolated(true);

    const struct {
        TADOQuery *query;
        QString name;
    } onCompany[] = {
        { &qryMain, u"qryMain"_s },
        { &qryTemp, u"qryTemp"_s },
        { &qryPublic, u"qryPublic"_s },
        { &qryFTS_ADMI12, u"qryFTS_ADMI12"_s },
        { &Query1, u"Query1"_s },
        { &qryCounter, u"qryCounter"_s },
        { &qryOther, u"qryOther"_s },
        { &qryInsert, u"qryInsert"_s },
        { &A_nouse, u"A_nouse"_s },
        { &CopyRecord, u"CopyRecord"_s },
        { &Query2, u"Query2"_s },
        { &Query3, u"Query3"_s },
        { &Query4, u"Query4"_s },
        { &adoMOCI03, u"adoMOCI03"_s },
    };
    // The name has to equal the one TransSqlCommand looks up, because the hook passes on nothing
    // but the data set's name. The lambda and the connection pointer both refer to this object, so
    // they are valid only while it stays at the same address.
    for (const auto &item : onCompany) {
        item.query->name = item.name;
        item.query->connection = &dbCounter;
        item.query->commandTimeout = 300;
        item.query->beforeOpen = [this](TDataSet &dataSet) { qryCounterBeforeOpen(dataSet); };
    }
    // The condition is never true, so opening this yields the columns of MOCTA and no rows.
    adoMOCI03.setSQL(u"SELECT * FROM MOCTA WHERE 0=1"_s);
    qrySYSMSG.name = u"qrySYSMSG"_s;
    qrySYSMSG.connection = &SysConnection;
    CopyRecord1.name = u"CopyRecord1"_s;
    CopyRecord1.connection = &dbCounter;
    tbMOCI03.name = u"tbMOCI03"_s;
    defineMOCI03Fields();

    // TransSqlCommand searches only this list. qrySYSMSG is in it although it has no before-open
    // hook, while CopyRecord1 is left out and so is never expanded from here.
    m_queries = { &qryMain, &qryTemp, &qryPublic, &qryFTS_ADMI12, &Query1, &qryCounter, &qryOther, &qryInsert,
        &A_nouse, &qrySYSMSG, &CopyRecord, &Query2, &Query3, &Query4, &adoMOCI03 };

    // DataModuleCreate
    FIsReBuildSQL = true;
    FSQLType = dtMSSQL;
    FCompanyID = Glb->Company;
    FSystemValue.clear();
    // The date is taken once, at construction, and is not refreshed here: 7 March 2024 is kept as
    // 20240307 even if the object lives past midnight.
    FNowDate = plat::today().toString(u"yyyyMMdd"_s);
}

TdmCounter::~TdmCounter() = default;

void TdmCounter::defineMOCI03Fields()
{
    // Size does double duty as the type marker, so a text column needs a nonzero size. TB003C with
    // 20 becomes a string of 20, and TB004C with 0 becomes a Float.
    const struct {
        const char16_t *name;
        int size; // 0: a number
        const char16_t *label;
    } fields[] = {
        { u"TB003C", 20, nullptr },
        { u"TB007C", 4, nullptr },
        { u"TB009C", 10, nullptr },
        { u"TB006C", 4, nullptr },
        { u"MB022C", 20, nullptr },
        { u"TB001C", 4, nullptr },
        { u"TB002C", 11, nullptr },
        { u"TEMP1", 30, nullptr },
        { u"TB012C", 30, nullptr },
        { u"TB013C", 30, nullptr },
        { u"MC008C", 1, nullptr },
        { u"TYPEC", 1, nullptr },
        { u"TB004C", 0, nullptr },
        { u"QTY2", 0, nullptr },
        { u"QTY1", 0, nullptr },
        { u"TB011C", 1, nullptr },
        { u"MB072C", 4, u"小單位" },
        { u"MB017C", 10, u"主要庫別" },
        { u"TB005", 0, u"已領料數量" },
        { u"TB021", 4, u"包裝單位" },
        { u"QTY3", 0, u"領退料包裝數量" },
        { u"TB019", 0, u"需領料包裝數" },
        { u"TB1920", 0, u"未領料包裝數量" },
        { u"TB020", 0, u"已領料包裝數量" },
        { u"MB091", 1, u"定重" },
        { u"TA006", 20, nullptr },
        { u"TEMP1C", 30, nullptr },
        { u"OUTMC008", 1, nullptr },
        { u"OUTSTORE", 10, nullptr },
        { u"TB010", 1, nullptr },
        { u"MB111C", 15, nullptr },
        { u"MB020", 1, nullptr },
        { u"MB030", 8, nullptr },
        { u"MB031", 8, nullptr },
        { u"MB092", 1, nullptr },
        { u"TB022", 1, nullptr },
        { u"TB017", 255, nullptr },
    };
    for (const auto &f : fields) {
        TField &field = tbMOCI03.addField(
            QString::fromUtf16(f.name), f.size ? FieldType::String : FieldType::Float, f.size);
        if (f.label)
            field.displayLabel = QString::fromUtf16(f.label);
    }
}

bool TdmCounter::Connected(const QString &xUserID, const QString &xDBName)
{
    // Nothing is opened or checked here. Both values are only stored, and FDBName takes effect the
    // next time macros are expanded or SQL is prepared.
    FUserID = xUserID;
    FDBName = xDBName;
    return true;
}

void TdmCounter::TransSqlCommand(const QString &xQueryName)
{
    const bool all = xQueryName.compare(u"All"_s, Qt::CaseInsensitive) == 0;
    // A database name DEMO gives the prefix "DEMO..", which in SQL Server names a table in that
    // database under the default schema. A blank name gives an empty prefix, not a bare "..".
    const QString replacement = plat::trim(FDBName).isEmpty() ? QString() : FDBName + u".."_s;
    for (TADOQuery *query : m_queries) {
        if (!all
            && (query->name.size() != xQueryName.size()
                || query->name.compare(xQueryName, Qt::CaseInsensitive) != 0))
            continue;
        // Works on the query's own text. A name that matches no entry changes nothing and raises
        // no error.
        ExpandQueryMacros(*query, replacement, std::nullopt);
        if (!all)
            break;
    }
}

void TdmCounter::qryCounterBeforeOpen(TDataSet &DataSet)
{
    TransSqlCommand(DataSet.name);
}

QString TdmCounter::GetSysValue(const QString &xKey) const
{
    // The index is read from the fourth to sixth characters of the key, so "ABC123" asks for entry
    // 123. Text that is not a number, or an index outside the list, gives a null string.
    int number = 0;
    if (!plat::tryStrToInt(xKey.mid(3, 3), number) || number < 0 || number >= Glb->SysValue.size())
        return QString();
    return Glb->SysValue.at(number);
}

void TdmCounter::LoadSystemValues(const QString &xCompanyID)
{
    Q_UNUSED(xCompanyID);
    try {
        // Opening qryCounter fires its hook, which expands the SQL first. The company argument
        // plays no part in the selection, and a failure is only logged, so callers cannot tell
        // from here that loading went wrong.
        counters::loadCommonParameters(qryCounter, u"Select * from $$CMSMA CMSMA "_s, FSystemValue);
    } catch (const std::exception &e) {
        WriteCounterLog(u"Counters"_s, u"取得公用參數值有問題--"_s + plat::errorText(e));
    }
}

void TdmCounter::WriteCompanyID(const QString &value)
{
    FCompanyID = value;
    FNowCompanyID = value;
    LoadSystemValues(value);
}

QString TdmCounter::ReadUserGroup() const
{
    // Comes from the global state, whereas PrepareSQL and ReBuildSQL pass the FUserGroup member.
    return Glb->UserGroup;
}

bool TdmCounter::ConnectDataBase(const QString &xDBName)
{
    // Failures surface in two ways: an exception while connecting or from a missing system
    // connection reaches the caller, and only a failure of the test query further down becomes a
    // message and false.
    dbCounter.close();
    dbCounter.setConnectionString(Glb->MyConnectionString);
    dbCounter.open();
    if (Glb->SQLType == dtMSSQL)
        dbCounter.setDefaultDatabase(xDBName);

    SysConnection.close();
    if (!Glb->SysConnection)
        throw plat::Error(u"BaseCounter: the system connection is not set up."_s);
    SysConnection.setConnectionString(Glb->SysConnection->connectionString());
    // Opened by the first log row of a counter.
    if (Glb->SQLType == dtMSSQL)
        SysConnection.setDefaultDatabase(Glb->SYSDBName);

    // Reading CMSML shows that the chosen database can really be queried. The row itself is not
    // examined, so an empty table also counts as success.
    try {
        A_nouse.close();
        A_nouse.setSQL(u" select top 1 * from CMSML "_s);
        A_nouse.open();
        return true;
    } catch (const std::exception &) {
        plat::showText(u"BaseCounter:主資料庫連結失敗."_s);
        return false;
    }
}

bool TdmCounter::PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql)
{
    return PrepareQuerySQL(xWhichQuery, xSql, FIsReBuildSQL, FCompanyID, FUserID, FNowDate, FUserGroup,
        FDBName, Glb->SYSDBName, Glb->SQLType);
}

bool TdmCounter::RunBatchSQL(TADOQuery *xWhichQuery, QVariant &xTerms)
{
    const int wanted = xWhichQuery->parameters().count();
    const QVariantList terms = counters::arrayOf(xTerms);
    // Values are matched by position. With two parameters, one value is refused before the query
    // is touched, while a third value is simply ignored.
    if (terms.size() < wanted) {
        plat::showText(u"注意 !! Sql 參數值傳不夠 ....."_s);
        return false;
    }
    xWhichQuery->close();
    for (int i = 0; i < wanted; ++i) {
        TParameter &param = xWhichQuery->parameters()[i];
        param.dataType = batchParamType(terms.at(i));
        param.value = terms.at(i);
    }
    // Called directly so that the execSQL branch gets its macros expanded as well, without
    // depending on an open hook.
    TransSqlCommand(xWhichQuery->name);
    // Only a statement whose first word contains SELECT is opened and placed on its first row;
    // anything else is executed and leaves no rows to read. Errors from either branch go to the
    // caller.
    if (SqlFirstWord(xWhichQuery->sqlText()).contains(u"SELECT")) {
        xWhichQuery->open();
        xWhichQuery->first();
    } else {
        xWhichQuery->execSQL();
    }
    return true;
}

bool TdmCounter::RunSQL(TADOQuery *xWhichQuery, QVariant &xTerms, int xStart, bool xShowMessage)
{
    // The leading :: is required, since the member of the same name hides the free function.
    return ::RunSQL(xWhichQuery, xTerms, xStart, xShowMessage, FDBName, Glb->SYSDBName, Glb->SQLType,
        Glb->IsUnicode, Glb->runSqlError);
}

QString TdmCounter::ReBuildSQL(const QString &xValue) const
{
    return AddAuditColumns(xValue, FCompanyID, FUserID, FNowDate, FUserGroup);
}

void TdmCounter::RecordLog(const QString &xValue)
{
    Q_UNUSED(xValue);
}

void TdmCounter::SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QString &xMessage)
{
    try {
        // The SQL comes first because the parameters addressed by name below belong to this
        // statement.
        PrepareSQL(&qrySYSMSG,
            u" INSERT SYSMSG (MSGTIME,PROGID,COMPANYID,USERID,COMPUTER,MESSAGE) \r"
            u" VALUES(:MSGTIME,:PROGID,:COMPANYID,:USERID,:COMPUTER,:MESSAGE) "_s);
        InitQueryParams(&qrySYSMSG, Glb->IsUnicode);
        plat::db::ParamRef time = qrySYSMSG.paramByName(u"MSGTIME"_s);
        time.setDataType(FieldType::DateTime);
        time.setValue(plat::now());
        qrySYSMSG.paramByName(u"PROGID"_s).setAsString(xProgID);
        qrySYSMSG.paramByName(u"COMPANYID"_s).setAsString(xCompanyID);
        qrySYSMSG.paramByName(u"USERID"_s).setAsString(xUserID);
        qrySYSMSG.paramByName(u"COMPUTER"_s).setAsString(xComputer);
        plat::db::ParamRef message = qrySYSMSG.paramByName(u"MESSAGE"_s);
        message.setDataType(FieldType::Memo);
        message.setValue(xMessage);
        qrySYSMSG.execSQL();
    } catch (...) {
        // The log never fails its caller.
    }
}

void TdmCounter::WriteToAlertFile(const QString &xFile, const QString &xStr)
{
    // No file is written: the file name is stored in the PROGID column of a SYSMSG row.
    SetSysmsg(xFile, FCompanyID, FUserID, Glb->ComputerName, xStr);
}

QString TdmCounter::DoGetCMSKB(
    const QString &xId, const QString &xValue, const QString &xType, const QString &xPs)
{
    // A read that can also write: if the key is absent, the passed value is inserted as its first
    // setting and returned. If the lookup fails, the same value comes back but nothing is
    // inserted.
    QString result = xValue;
    PrepareSQL(&Query1, u"SELECT * FROM CMSKB WHERE KB001=:KB001 "_s);
    QVariant key = QVariantList { xId };
    if (!RunSQL(&Query1, key, 0, false))
        return result;
    if (!Query1.isEmpty())
        return Query1.fieldByName(u"KB002"_s).asString();
    PrepareSQL(&Query2, u" INSERT CMSKB (KB001,KB002,KB003,KB004) VALUES (:KB001,:KB002,:KB003,:KB004) "_s);
    QVariant row = QVariantList { xId, xValue, xType, xPs };
    RunSQL(&Query2, row, 0, true);
    return result;
}

// The result tells whether the key already existed, not whether the write succeeded. False means
// either that a row was inserted or that the lookup failed.
bool TdmCounter::DoSetCMSKB(
    const QString &xId, const QString &xValue, const QString &xType, const QString &xPs)
{
    PrepareSQL(&Query1, u"SELECT * FROM CMSKB WHERE KB001=:KB001 "_s);
    QVariant key = QVariantList { xId };
    if (!RunSQL(&Query1, key, 0, true))
        return false;
    if (!Query1.isEmpty()) {
        PrepareSQL(&Query2, u" UPDATE CMSKB SET KB002=:KB002 WHERE KB001=:KB001 "_s);
        // The order follows the placeholders in the UPDATE text, value before key, the reverse of
        // the INSERT below. Type and remark are left as stored for an existing row.
        QVariant values = QVariantList { xValue, xId };
        RunSQL(&Query2, values, 0, true);
        return true;
    }
    PrepareSQL(&Query2, u" INSERT CMSKB (KB001,KB002,KB003,KB004) VALUES (:KB001,:KB002,:KB003,:KB004) "_s);
    QVariant row = QVariantList { xId, xValue, xType, xPs };
    RunSQL(&Query2, row, 0, true);
    return false;
}
