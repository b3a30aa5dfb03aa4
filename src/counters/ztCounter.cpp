/*
 * Ties each counter call to a company database and checks its kind. myCounter lets takeContext
 * read database and user from xData, reconnect if the database has changed, and then hands over to
 * GetModiCounter. Connected has to run before that, because ReConnect takes the connection string
 * for dbCounter from SysConnection. The queries expand their database macros at the moment they
 * open, with the names then in SysDBName and FDBName, so a statement follows a change of database.
 */
#include "counters/ztCounter.h"
#include "platform/Errors.h"

#include "core/DataSetHelpers.h"
#include "core/SqlRunner.h"
#include "counters/CounterHost.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"

using namespace Qt::StringLiterals;

namespace {

// Writes a field from its edit text when the dataset has it.
void setFieldText(TDataSet &dataSet, const QString &name, const QString &text)
{
    SetField(dataSet.findField(name), text, true);
}

} // namespace

TztCounterClass::TztCounterClass()
{
    dbCounter.commandTimeout = 600;
    SysConnection.commandTimeout = 300;
    SysConnection.connectionTimeout = 30;
    const struct {
        TADOQuery *query;
        QString name;
    } onCompany[] = {
        { &qryMain, u"qryMain"_s },
        { &qryTemp, u"qryTemp"_s },
        { &qryPublic, u"qryPublic"_s },
        { &qryCounter, u"qryCounter"_s },
        { &qryOther, u"qryOther"_s },
        { &qryInsert, u"qryInsert"_s },
        { &A_nouse, u"A_nouse"_s },
        { &CopyRecord, u"CopyRecord"_s },
        { &Query1, u"Query1"_s },
        { &Query2, u"Query2"_s },
        { &Query3, u"Query3"_s },
        { &Query4, u"Query4"_s },
        { &Query5, u"Query5"_s },
        { &Update1, u"Update1"_s },
        { &Update2, u"Update2"_s },
        { &Update3, u"Update3"_s },
        { &CopyRecord1, u"CopyRecord1"_s },
    };
    for (const auto &item : onCompany) {
        attach(*item.query, item.name);
        item.query->commandTimeout = 300;
    }
    qrySYSMSG.name = u"qrySYSMSG"_s;
    // This query reads from the system connection and is therefore left out of the list above,
    // which attach puts on dbCounter.
    qrySYSMSG.connection = &SysConnection;
    qrySYSMSG.beforeOpen = [this](TDataSet &dataSet) { qrySYSMSGBeforeOpen(dataSet); };

    // DataModuleCreate
    FIsReBuildSQL = true;
    FSQLType = dtMSSQL;
    FSystemValue.clear();
    // The day is taken once, at construction, and PrepareSQL passes on this value;
    // DefaultManagerField reads the clock anew.
    FNowDate = plat::today().toString(u"yyyyMMdd"_s);
    FRestReturn = std::make_unique<TRestReturn>();
}

TztCounterClass::~TztCounterClass() = default;

void TztCounterClass::attach(TADOQuery &query, const QString &name)
{
    query.name = name;
    query.connection = &dbCounter;
    // The handler holds this, so the module must stay at one address for as long as its queries
    // can open.
    query.beforeOpen = [this](TDataSet &dataSet) { qryMainBeforeOpen(dataSet); };
}

void TztCounterClass::takeContext(QVariant &xData)
{
    codePage.clear();
    // A context of two elements or fewer names no user, and the one from the earlier call stays.
    if (counters::arrayOf(xData).size() > 2)
        FUserID = counters::variantText(counters::element(xData, 2));
    const QString database = counters::variantText(counters::element(xData, 1));
    // Calls in a row for the same database keep the open connection; only another name pays for a
    // reconnect.
    if (database != FDBName) {
        FDBName = database;
        ReConnect(FUserID, FDBName);
    }
    FUserGroup = CurrentUserGroup();
}

QVariant TztCounterClass::myCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData)
{
    takeContext(xData);
    return GetModiCounter(xCounterKind, xPara, xData);
}

// Switches user and database without running a counter, so there is nothing to return but an empty
// value.
QVariant TztCounterClass::SetDBName(QVariant &xData)
{
    takeContext(xData);
    return QVariant();
}

// An empty value means that the kind is known, a text is the refusal. Case does not matter:
// "modi_gene_amsxf" is accepted.
QVariant TztCounterClass::knownKind(const QString &xCounterKind)
{
    for (const QString &known : { u"MODI_GENE_AMSXF"_s, u"MODI_GENE_All_AMSXF"_s })
        if (xCounterKind.compare(known, Qt::CaseInsensitive) == 0)
            return QVariant();
    return QString(u"ModiCounter kind 找不到:"_s + xCounterKind);
}

QVariant TztCounterClass::GetModiCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData)
{
    Q_UNUSED(xPara);
    const QString user = counters::variantText(counters::element(xData, 2));
    // Reconnects on every call, without the comparison that takeContext makes.
    ReConnect(user, counters::variantText(counters::element(xData, 1)));
    FUserID = user;
    return knownKind(xCounterKind);
}

bool TztCounterClass::RunSQL(TADOQuery *xWhichQuery, QVariant &xTerms, int xStart, bool xShowMessage)
{
    QString error;
    const bool done
        = ::RunSQL(xWhichQuery, xTerms, xStart, xShowMessage, FDBName, SysDBName, FSQLType, isUnicode, error);
    if (xShowMessage && !error.isEmpty())
        plat::showText(error);
    return done;
}

bool TztCounterClass::JustDoSQL(TADOQuery *xWhichQuery, const QString &xSQL, QVariant &xTerms, int xStart,
    bool xShowMessage, bool xIsReBuildSQL)
{
    TCounterHost *host = CounterHost();
    // The statement is carried out by the host, so without one there is no result to report and an
    // exception is raised. ReConnect depends on this too.
    if (!host)
        throw plat::Error(u"ModiCounter: the data module is not available."_s);
    return host->JustDoSQL(xWhichQuery, xSQL, xTerms, xStart, xShowMessage, xIsReBuildSQL);
}

TADOQuery *TztCounterClass::CreateAdoQuery()
{
    // The module keeps ownership. The list holds pointers, so a query already handed out does not
    // move when the list grows. Unlike the attached queries, it gets no name and no timeout.
    m_created.push_back(std::make_unique<TADOQuery>());
    TADOQuery *query = m_created.back().get();
    query->connection = &dbCounter;
    query->beforeOpen = [this](TDataSet &dataSet) { qryMainBeforeOpen(dataSet); };
    return query;
}

bool TztCounterClass::ReConnect(const QString &xUserID, const QString &xDBName)
{
    FUserID = xUserID;
    // The connection is closed before its string changes, and the default database is set only
    // once it is open again.
    dbCounter.close();
    dbCounter.setConnectionString(SysConnection.connectionString());
    dbCounter.open();
    dbCounter.setDefaultDatabase(xDBName);
    // The name goes in brackets: it comes from the caller's context.
    SQLSelect = u" use ["_s + QString(xDBName).replace(u"]"_s, u"]]"_s) + u']';
    QVariant noValues;
    JustDoSQL(&Query1, SQLSelect, noValues, 0, true, true);
    try {
        A_nouse.close();
        // Reading one row of CMSML shows whether the company database can be used. FDBName and the
        // common parameters are taken over only after that has worked; otherwise a message
        // appears.
        A_nouse.setSQL(u" select top 1 * from CMSML "_s);
        A_nouse.open();
        FDBName = xDBName;
        CallVarManager();
    } catch (const std::exception &) {
        plat::showText(u"ModiCounter:主資料庫連結失敗."_s);
    }
    return true;
}

void TztCounterClass::Connected(const QString &xConnectionString, const QString &xSysDBName)
{
    SysConnection.close();
    SysConnection.setConnectionString(xConnectionString);
    SysConnection.open();
    SysDBName = xSysDBName;
    SysConnection.setDefaultDatabase(xSysDBName);
}

void TztCounterClass::TransSqlCommand(TADOQuery *xQuery)
{
    ExpandQueryDBMacros(SysDBName, FDBName, xQuery);
}

bool TztCounterClass::PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql)
{
    return PrepareQuerySQL(xWhichQuery, xSql, FIsReBuildSQL, FCompanyID, FUserID, FNowDate, FUserGroup,
        FDBName, SysDBName, FSQLType);
}

void TztCounterClass::CallVarManager()
{
    try {
        // CMSMA is written without "$$" and so comes from the current database of the connection,
        // which ReConnect has to select first.
        counters::loadCommonParameters(qryCounter, u"Select * from CMSMA "_s, FSystemValue);
    } catch (const std::exception &e) {
        // The error is recorded and not passed on, so ReConnect does not report it as a failed
        // connection.
        WriteToAlertFile(u"ModiCounters"_s, u"取得公用參數值有問題--"_s + plat::errorText(e));
    }
}

// Fills the bookkeeping fields according to the state of the dataset. It has to be called while
// the record is in Insert or Edit; in any other state nothing is written.
void TztCounterClass::DefaultManagerField(TDataSet *xDataSet, const QString &xPrid)
{
    // Date and time come from one reading of the clock, so they belong together even around
    // midnight.
    const QDateTime now = plat::now();
    const QString today = now.toString(u"yyyyMMdd"_s);
    const QString time = now.toString(u"HH:mm:ss"_s);
    if (xDataSet->state() == plat::db::DataSetState::Insert) {
        setFieldText(*xDataSet, u"FLAG"_s, u"1"_s);
        setFieldText(*xDataSet, u"CREATOR"_s, FUserID);
        setFieldText(*xDataSet, u"COMPANY"_s, FCompanyID);
        setFieldText(*xDataSet, u"USR_GROUP"_s, FUserGroup);
        setFieldText(*xDataSet, u"CREATE_DATE"_s, today);
        setFieldText(*xDataSet, u"MODIFIER"_s, FUserID);
        setFieldText(*xDataSet, u"CREATE_TIME"_s, time);
        setFieldText(*xDataSet, u"CREATE_AP"_s, Glb->ComputerName);
        setFieldText(*xDataSet, u"CREATE_PRID"_s, xPrid);
        // A new record starts with these four empty, although MODIFIER already names the creator.
        for (const QString &name : { u"MODI_DATE"_s, u"MODI_TIME"_s, u"MODI_AP"_s, u"MODI_PRID"_s })
            setFieldText(*xDataSet, name, QString());
    } else if (xDataSet->state() == plat::db::DataSetState::Edit) {
        setFieldText(*xDataSet, u"MODIFIER"_s, FUserID);
        // FLAG counts the edits and stays within 0 to 998: 1 becomes 2, and 998 becomes 999 % 999
        // = 0.
        if (TField *flag = xDataSet->findField(u"FLAG"_s))
            SetField(flag, QString::number((flag->asInteger() + 1) % 999), true);
        setFieldText(*xDataSet, u"MODI_DATE"_s, today);
        setFieldText(*xDataSet, u"MODI_TIME"_s, time);
        setFieldText(*xDataSet, u"MODI_AP"_s, Glb->ComputerName);
        setFieldText(*xDataSet, u"MODI_PRID"_s, xPrid);
    }
}

void TztCounterClass::WriteToAlertFile(const QString &xFile, const QString &xStr)
{
    // Without a host the text is dropped quietly, so error handlers can call this at any time
    // without raising a new error for that reason.
    if (TCounterHost *host = CounterHost())
        host->SetSysmsg(xFile, FCompanyID, FUserID, Glb->ComputerName, xStr);
}

void TztCounterClass::WriteCompanyID(const QString &value)
{
    // Both fields change together, so a company set here is also the current one.
    FCompanyID = value;
    FNowCompanyID = value;
}

QString TztCounterClass::CurrentUserGroup() const
{
    // Always empty here, so takeContext clears FUserGroup and new records get an empty USR_GROUP
    // unless a derived class answers otherwise.
    return QString();
}

void TztCounterClass::qryMainBeforeOpen(TDataSet &DataSet)
{
    // The event passes a general dataset; one that is not a TADOQuery has no statement to expand
    // and is left alone.
    if (auto *query = dynamic_cast<TADOQuery *>(&DataSet))
        TransSqlCommand(query);
}

void TztCounterClass::qrySYSMSGBeforeOpen(TDataSet &DataSet)
{
    Q_UNUSED(DataSet);
    // Expands the member itself, since this handler is set on qrySYSMSG alone.
    TransSqlCommand(&qrySYSMSG);
}
