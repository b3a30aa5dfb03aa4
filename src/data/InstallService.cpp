// Installation of tables and functions, schema queries.
#include "data/InstallService.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A name quoted as a name: no text of it is read as SQL.
QString bracketed(const QString &name)
{
    // A closing bracket inside the name is doubled, as T-SQL requires: "a]b" becomes "[a]]b]".
    return u'[' + QString(name).replace(u"]"_s, u"]]"_s) + u']';
}

// The creation script of a table in the installation folder ("Install\CREATE_x.SQL").
QString creationScript(const QString &table)
{
    // Without an installation folder the answer is empty, which isCheckAndCreateTable takes as
    // having no script. For SYSKA the file is "Install\CREATE_SYSKA.SQL".
    if (Glb->InstallPath.isEmpty())
        return QString();
    return plat::paths::toLocal(JoinPath(Glb->InstallPath, u"Install\\CREATE_"_s + table + u".SQL"_s));
}

// ----- texts of the SQL functions

QString dateHead(const QString &name, const QString &parameter, const QString &result)
{
    // Opens the function and the BEGIN of its else branch; dateFunction has to close both. An
    // empty date returns an empty text. T-SQL ignores trailing blanks when comparing, so a char(8)
    // of blanks counts as empty too.
    return u" CREATE FUNCTION "_s + name + u" (@xDate "_s + parameter + u")  RETURNS "_s + result
        + u" AS  BEGIN  Declare @mStr as "_s + result
        + u"    if @xDate = ''     Set @mStr =  ''    else     BEGIN "_s;
}

// The items are T-SQL expressions, not values: joined with '+', they form the concatenation that
// the installed function evaluates.
QString dateFunction(
    const QString &name, const QString &parameter, const QString &result, const QStringList &items)
{
    return dateHead(name, parameter, result) + u"     Set @mStr = "_s + items.join(u'+') + u"   END "_s
        + u"   Return @mStr "_s + u" END "_s;
}

// The parts below cut a date of the form YYYYMMDD, counting from 1 as T-SQL does.
const QString fourDigitYear = u"substring(@xDate,1,4)"_s;
// The year less 1911, last two digits: 2024 gives 113 and so "13", 2005 gives "94".
const QString rocYear2 = u"right(convert(varchar(4),convert(int,substring(@xDate,1,4))-1911),2)"_s;
// The same year padded to three digits: 2024 gives "113", 2005 gives 94 and so "094".
const QString rocYear3 = u"right('000'+convert(varchar(3),convert(int,substring(@xDate,1,4))-1911),3)"_s;
const QString monthPart = u"substring(@xDate,5,2)"_s;
const QString dayPart = u"substring(@xDate,7,2)"_s;

} // namespace

InstallService::InstallService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// A statement that cannot be prepared is not run, and the result is true only when both steps
// succeed. Callers here pass rebuild as true for SELECT statements and false for INSERT, DROP and
// TRUNCATE.
bool InstallService::run(TADOQuery &query, const QString &sql, const QVariant &terms, bool show, bool rebuild)
{
    return FContext.PrepareSQL(&query, sql, rebuild) && FContext.RunSQL(&query, terms, 0, show);
}

// ----- table lists and scripts

const QStringList &InstallService::SystemInstallTables()
{
    // A name here serves as table name and as part of its script's file name. InitSYSDB looks for
    // "DSCMB" in exactly this spelling to decide on the first company row.
    static const QStringList tables = { u"OpenWin"_s, u"SYSKA"_s, u"SYSKD"_s, u"SYSSA"_s, u"SYSSB"_s,
        u"SYSSC"_s, u"SYSSD"_s, u"SYSSE"_s, u"SYSSH"_s, u"SYSMSG"_s, u"SYSUser"_s, u"SYSHELP"_s,
        u"SYSIDNAME"_s, u"SYSZIPCODE"_s, u"SYSUSRHLP"_s, u"DRVSA"_s, u"DRVSB"_s, u"DRVSC"_s, u"DRVSD"_s,
        u"DRVSE"_s, u"DRVSF"_s, u"DRVSG"_s, u"DRVSH"_s, u"DRVSI"_s, u"FSCHEMA"_s, u"ADMMA"_s, u"ADMMB"_s,
        u"ADMMC"_s, u"ADMMD"_s, u"DSCMA"_s, u"ADMSA"_s, u"DSCMB"_s };
    return tables;
}

const QStringList &InstallService::CompanyInstallTables()
{
    // InitDB looks for "CMSML" in exactly this spelling to decide on the first row of that table.
    static const QStringList tables = { u"ADMME"_s, u"ADMMF"_s, u"ADMMG"_s, u"CMSKA"_s, u"CMSKB"_s,
        u"CMSKF"_s, u"CMSMA"_s, u"CMSMF"_s, u"CMSMQ"_s, u"CMSMV"_s, u"DRVMB"_s, u"DRVMD"_s, u"DRVLA"_s,
        u"MTRWE"_s, u"POSMA"_s, u"POSMC"_s, u"CMSML"_s };
    return tables;
}

QString InstallService::AdjustTextTypes(const QString &xScript, bool xIsUnicode)
{
    // The brackets are part of the search text. "[varchar]" does not occur inside "[nvarchar]", so
    // a script that already has the wanted types passes unchanged, and type names written without
    // brackets are left alone.
    static const QList<std::pair<QString, QString>> narrowToWide = { { u"[varchar]"_s, u"[nvarchar]"_s },
        { u"[char]"_s, u"[nchar]"_s }, { u"[text]"_s, u"[ntext]"_s } };
    QString text = xScript;
    for (const auto &[narrow, wide] : narrowToWide) {
        if (xIsUnicode)
            text.replace(narrow, wide, Qt::CaseInsensitive);
        else
            text.replace(wide, narrow, Qt::CaseInsensitive);
    }
    return plat::trim(text);
}

// ----- installation checks

QSet<QString> InstallService::baseTables(const QString &xDatabase)
{
    // Fetches the table names of a database with one query, so the installation need not ask for
    // each table. Names are in upper case, and callers must look them up that way. A failed query
    // gives an empty set, which makes tables look missing; isCheckAndCreateTable therefore asks
    // again.
    QSet<QString> names;
    OwnQuery tables = OwnQuery::company(FContext.Company, u"Query5"_s);
    if (!run(tables,
            u"select TABLE_NAME from "_s + xDatabase
                + u".INFORMATION_SCHEMA.TABLES where TABLE_TYPE='BASE TABLE' "_s,
            QVariant(), true, true))
        return names;
    for (tables.first(); !tables.eof(); tables.next())
        names.insert(tables.fieldByName(u"TABLE_NAME"_s).asString().toUpper());
    return names;
}

// Creates the missing system tables and, if the company list is new, its first row. The result is
// true in each case and does not tell whether a table was created.
bool InstallService::InitSYSDB()
{
    // The scripts run on the system connection, so their tables land in the system database,
    // although the lookup of existing tables goes through the company connection.
    OwnQuery create = OwnQuery::system(FContext.System, u"qrySys"_s);
    bool companiesCreated = false;
    const QSet<QString> existing = baseTables(Glb->SYSDBName);
    for (const QString &table : SystemInstallTables()) {
        if (existing.contains(table.toUpper()))
            continue;
        const bool created = isCheckAndCreateTable(create, table, true);
        // Remembered for this table alone: a company list that existed before gets no row.
        if (table == u"DSCMB")
            companiesCreated = created;
    }
    // The server type is tested as well because isCheckAndCreateTable answers true for Access
    // without creating anything.
    if (Glb->SQLType == dtMSSQL && companiesCreated) {
        const QString name = Glb->SYSDBName;
        // The first two columns take at most ten characters, the third the full name:
        // "COMPANYDATA01" is stored as "COMPANYDAT", "COMPANYDAT" and "COMPANYDATA01".
        run(create, u" INSERT DSCMB(FLAG,MB001,MB002,MB003) VALUES(1,:MB001,:MB002,:MB003) "_s,
            QVariantList { name.left(10), name.left(10), name }, true, false);
    }
    return true;
}

// The counterpart of InitSYSDB for the company database: same steps, but the tables, the
// connection and the name come from the company side, and CMSML is the table that receives a first
// row.
bool InstallService::InitDB()
{
    OwnQuery create = OwnQuery::company(FContext.Company, u"Update1"_s);
    bool companyDataCreated = false;
    const QSet<QString> existing = baseTables(FContext.DBName);
    for (const QString &table : CompanyInstallTables()) {
        if (existing.contains(table.toUpper()))
            continue;
        const bool created = isCheckAndCreateTable(create, table, false);
        if (table == u"CMSML")
            companyDataCreated = created;
    }
    // The first company row belongs to the company database it describes: it
    // names that database, as the first DSCMB row names the system database.
    if (Glb->SQLType == dtMSSQL && companyDataCreated) {
        const QString name = FContext.DBName;
        run(create, u" INSERT CMSML(FLAG,ML001,ML002,ML003) VALUES(1,:ML001,:ML002,:ML003) "_s,
            QVariantList { name.left(10), name.left(10), name }, true, false);
    }
    return true;
}

// True means that this call created the table, or that the server is Access, where nothing is
// done. False covers a table that exists, a script that is absent or unreadable, and a script that
// failed. Callers add first rows on true, so answering true for an existing table would insert
// such a row again.
bool InstallService::isCheckAndCreateTable(TADOQuery &xQuery, const QString &xTableName, bool xIsSysTable)
{
    if (Glb->SQLType == dtACCESS)
        return true;
    // Asked again although the callers have filtered by baseTables, since that set is empty when
    // its query fails.
    if (isTableExist(xTableName, xIsSysTable))
        return false;
    const QString script = creationScript(xTableName);
    if (script.isEmpty() || !QFileInfo::exists(script))
        return false;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The script is read as UTF-8 and its text types are fitted to the Unicode setting before it
    // is split into lines for the batch. An empty answer from the batch hook means success.
    const QString text = AdjustTextTypes(QString::fromUtf8(file.readAll()), Glb->IsUnicode);

    // A script whose statements failed has not created its table: say which
    // table it was and answer false, so that no first row follows.
    if (FHooks.batchSQL(xQuery, text.split(u'\n')).isEmpty())
        return true;
    // Reports the table and its script. CallWork can be null, so it is tested before its owner is
    // read.
    FHooks.resultError(u"建立資料表 "_s + xTableName + u" 失敗: "_s + script, u"DOBATCHSQL"_s,
        CallWork && CallWork->ownerPrId == u"DISPATCHER");
    return false;
}

// Opens a new row and fills its bookkeeping columns without posting it: the caller sets the
// remaining fields and posts.
void InstallService::Insert_Init(TDataSet *xDataSet)
{
    xDataSet->insert();
    xDataSet->fieldByName(u"COMPANY"_s).setAsString(u"IMPORT"_s);
    xDataSet->fieldByName(u"CREATOR"_s).setAsString(FContext.UserID);
    xDataSet->fieldByName(u"FLAG"_s).setAsString(u"1"_s);
    xDataSet->fieldByName(u"CREATE_DATE"_s).setAsString(NowYMD());
}

// Both databases are queried through the company connection, with the database name in front of
// INFORMATION_SCHEMA choosing between them. A failed query also answers false.
bool InstallService::isTableExist(const QString &xTableName, bool isSysTable)
{
    const QString database = isSysTable ? Glb->SYSDBName : FContext.DBName;
    OwnQuery tables = OwnQuery::company(FContext.Company, u"Query5"_s);
    return run(tables,
               u"select * from "_s + database + u"."_s
                   + u"INFORMATION_SCHEMA.TABLES where TABLE_TYPE='BASE TABLE' AND TABLE_NAME=:A "_s,
               QVariantList { xTableName }, true, true)
        && !tables.isEmpty();
}

// ----- SQL functions

QList<std::pair<QString, QString>> InstallService::SQLFunctionTexts(
    const QString &xDateKind, const QString &xSymbol)
{
    // The separator becomes a T-SQL literal: a slash is written into the function as '/' with its
    // quotes.
    const QString s = QuotedStr(xSymbol);
    // Just the first character counts, and an empty kind stands for "1".
    const QChar kind = xDateKind.isEmpty() ? u'1' : xDateKind.at(0);
    // Kinds outside "1" to "5" take the four-digit year order of kind "1".
    const QString year = kind == u'4' ? rocYear2 : kind == u'5' ? rocYear3 : fourDigitYear;
    // The order for kinds 1, 4 and 5. With "/" as separator, 20240305 reads 2024/03/05 for kind 1,
    // 13/03/05 for kind 4 and 113/03/05 for kind 5.
    QStringList date { year, s, monthPart, s, dayPart };
    QStringList yearMonth { year, s, monthPart };
    // Kind 2 gives 03/05/2024 and kind 3 gives 05/03/2024; without a day, both give 03/2024.
    if (kind == u'2') {
        date = { monthPart, s, dayPart, s, year };
        yearMonth = { monthPart, s, year };
    } else if (kind == u'3') {
        date = { dayPart, s, monthPart, s, year };
        yearMonth = { monthPart, s, year };
    }

    // The pairs are function name and CREATE text, and InstallSQLFunction finds an old function by
    // that name. MyROCDate keeps its three-digit year whatever the kind.
    // MyMask('A123456789',3,'*',2) gives A12*****89, while a text shorter than the two visible
    // parts together comes back unmasked. MyPercent(0.125,1) gives 12.5%.
    return {
        { u"MyDate"_s, dateFunction(u"MyDate"_s, u"char(8)"_s, u"varchar(10)"_s, date) },
        { u"MyROCDate"_s,
            dateFunction(
                u"MyROCDate"_s, u"char(8)"_s, u"varchar(10)"_s, { rocYear3, s, monthPart, s, dayPart }) },
        { u"MyYearMonth"_s, dateFunction(u"MyYearMonth"_s, u"char(6)"_s, u"varchar(10)"_s, yearMonth) },
        { u"MyYear"_s, dateFunction(u"MyYear"_s, u"char(4)"_s, u"varchar(4)"_s, { year }) },
        { u"MyTime"_s,
            u" CREATE FUNCTION MyTime (@xTime char(4))  RETURNS varchar(5) AS  BEGIN  Declare @mStr as "
            u"varchar(5)"
            u"    if @xTime = ''     Set @mStr =  ''    else     Set @mStr = substring(@xTime,1,2)+':'+"
            u"substring(@xTime,3,2)    Return @mStr  END "_s },
        { u"SQLDate"_s,
            u" CREATE FUNCTION SQLDate (@xDate char(8))  RETURNS DATE AS  BEGIN  Declare @mDate as DATE"
            u"    if @xDate = ''     Set @mDate = NULL    else     Set @mDate = convert(DATE,@xDate,112)"
            u"    Return @mDate  END "_s },
        { u"MyBoolean"_s,
            u" CREATE FUNCTION MyBoolean (@xBool char(1))  RETURNS bit AS  BEGIN  Declare @mBool as bit"
            u"    if @xBool = 'Y'     Set @mBool = 1    else     Set @mBool = 0    Return @mBool  END "_s },
        { u"MyCWeek"_s,
            u" CREATE FUNCTION MyCWeek (@xDate char(8))  RETURNS nvarchar(4) AS  BEGIN  Declare @mStr as "
            u"nvarchar(4)"
            u"    if @xDate = ''     Set @mStr =  ''    else     Set @mStr = CASE datepart(weekday,"
            u"convert(datetime,@xDate,112))-1 WHEN 0 THEN N'<日>' WHEN 1 THEN N'<一>' WHEN 2 THEN N'<二>'"
            u" WHEN 3 THEN N'<三>' WHEN 4 THEN N'<四>' WHEN 5 THEN N'<五>' ELSE N'<六>' END"
            u"    Return @mStr  END "_s },
        { u"MyMask"_s,
            u" CREATE FUNCTION MyMask (@data nvarchar(100), @n1 integer, @sep nvarchar(3), @n2 integer)"
            u"  RETURNS nvarchar(100) AS  BEGIN  Declare @mStr as nvarchar(100)"
            u"    if len(@data) < @n1 + @n2     Set @mStr = @data    else     Set @mStr = left(@data,@n1)+"
            u"replicate(@sep,len(@data)-@n1-@n2)+right(@data,@n2)    Return @mStr  END "_s },
        { u"MyPercent"_s,
            u" CREATE FUNCTION MyPercent (@p FLOAT, @digit INT)  RETURNS VARCHAR(50) AS  BEGIN"
            u"  Return convert(varchar(50),round(@p*100,@digit))+'%'  END "_s },
    };
}

// Replaces the date and text functions in the company database by ones built for the format set in
// CMSMA. The format is baked into the function texts, so a change in CMSMA shows after this has
// run again.
bool InstallService::InstallSQLFunction()
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    run(query, u"SELECT * FROM CMSMA "_s, QVariant(), true, true);
    QString kind, symbol;
    // Without a settings row both texts stay empty, which means kind "1" without a separator:
    // 20240305 is then shown as 20240305.
    if (query.active() && !query.isEmpty()) {
        query.first();
        kind = plat::trim(query.fieldByName(u"MA001"_s).asString()).left(1);
        // Trimmed on the right only, so leading blanks of a separator survive; a separator of
        // blanks alone becomes empty.
        symbol = plat::trimRight(query.fieldByName(u"MA002"_s).asString());
    }

    const QString database = FContext.DBName;
    const QVariantList data { FContext.CompanyID, database };
    // Sends one statement per call. SQL Server wants CREATE FUNCTION to be the first statement of
    // its batch, so the drop and the creation cannot share one text.
    auto install = [&](const QString &statement) {
        FHooks.counter(u"TransactionSQL"_s, QVariantList { QVariantList { statement }, database }, data);
    };
    for (const auto &[name, text] : SQLFunctionTexts(kind, symbol)) {
        const QString lookup = name == u"MyPercent" ? u"myPercent"_s : name;
        // The type FN limits the lookup to scalar functions. An existing one has to be dropped
        // first, because CREATE FUNCTION fails on a name in use.
        run(query, u"SELECT * FROM sysobjects where name=:N and xtype='FN' "_s, QVariantList { lookup }, true,
            true);
        if (query.active() && !query.isEmpty())
            install(u"drop function [dbo].["_s + name + u"] "_s);
        install(text);
    }
    return true;
}

// ----- schema services

bool InstallService::DoDropTable(const QString &xDB, const QString &xTable)
{
    // Looks the table up before dropping it, so a missing table, a view or a failed lookup answers
    // false without a DROP being sent.
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    if (!run(query,
            u" SELECT *  FROM "_s + bracketed(xDB) + u".INFORMATION_SCHEMA.TABLES "_s
                + u" WHERE TABLE_TYPE='BASE TABLE' AND TABLE_NAME=:TBNAME "_s
                + u" ORDER BY TABLES.TABLE_NAME "_s,
            QVariantList { xTable }, true, true)
        || query.isEmpty())
        return false;
    // Names cannot be parameters in a DROP, hence the brackets. The two dots leave out the schema,
    // so the default schema of the connection's user applies.
    return run(
        query, u"DROP TABLE "_s + bracketed(xDB) + u".."_s + bracketed(xTable), QVariant(), true, false);
}

bool InstallService::TruncateTable(const QString &xTable)
{
    // "##" stands for the system database: with a system database named SYSDB, "##SYSKA" becomes
    // "SYSDB..SYSKA". If no system database is set, the mark just disappears and the table is
    // sought in the connection's current database.
    const QString system = Glb->SYSDBName.trimmed().isEmpty() ? QString() : Glb->SYSDBName + u".."_s;
    const QString table = QString(xTable).replace(u"##"_s, system);
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    run(query, u"TRUNCATE TABLE "_s + table, QVariant(), true, false);
    return true;
}

// Asks the server for its databases and falls back on the companies in DSCMB when the list is
// still empty. The result is true in each case, so callers have to look at the list itself.
bool InstallService::GetAllDatabaseName(QStringList &xts)
{
    OwnQuery databases = OwnQuery::company(FContext.Company, u"qryMain"_s);
    databases.setSQL(u" exec sp_databases "_s);
    // A failure is shown and then passed over, so that the fallback below gets its turn.
    try {
        databases.open();
    } catch (const plat::Error &e) {
        FHooks.showMessage(e.message());
    } catch (const std::exception &e) {
        FHooks.showMessage(plat::errorText(e));
    }
    // The list is cleared only once the query is open. After a failure, names the caller had put
    // in remain, and they also keep the fallback from running.
    if (databases.active()) {
        xts.clear();
        for (databases.first(); !databases.eof(); databases.next())
            xts.append(databases.fieldByName(u"DATABASE_NAME"_s).asString());
    }
    if (!xts.isEmpty())
        return true;
    OwnQuery companies = OwnQuery::system(FContext.System, u"qrySys"_s);
    try {
        companies.setSQL(u" SELECT * FROM DSCMB ORDER BY MB001 "_s);
        companies.open();
        for (companies.first(); !companies.eof(); companies.next())
            xts.append(companies.fieldByName(u"MB001"_s).asString());
    } catch (...) {
        // The company list is only a fallback: the caller goes on with what it has.
        AppendProgramLog(u"XXX GetAllDatabaseName DSCMB: "_s + plat::currentErrorText());
    }
    return true;
}

// The database name is trimmed and bracketed because it is part of the statement text. If the
// query does not open, the caller's list stays as it was; if it opens without rows, the list is
// emptied.
bool InstallService::GetAllTableName(const QString &xDBName, QStringList &xts)
{
    OwnQuery tables = OwnQuery::company(FContext.Company, u"qryMain"_s);
    run(tables,
        u"select * from "_s + bracketed(plat::trim(xDBName))
            + u".INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE='BASE TABLE' ORDER BY TABLE_NAME "_s,
        QVariant(), true, true);
    if (tables.active()) {
        xts.clear();
        for (tables.first(); !tables.eof(); tables.next())
            xts.append(tables.fieldByName(u"TABLE_NAME"_s).asString());
    }
    return true;
}

// Gives the key columns as one text in key order, such as "MA001,MA002". The text is empty when
// the table has no key or the query fails, so callers cannot tell these two apart.
QString InstallService::GetPrimaryKeyFields(const QString &xTable)
{
    OwnQuery keys = OwnQuery::company(FContext.Company, u"Query1"_s);
    run(keys,
        u" SELECT COLUMN_NAME,ORDINAL_POSITION AS KEY_SEQ,CONSTRAINT_NAME AS PK_NAME, * FROM "
        u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE  WHERE TABLE_NAME=:FTBNAME  ORDER BY ORDINAL_POSITION "_s,
        QVariantList { xTable }, true, true);
    QStringList fields;
    if (keys.active())
        for (keys.first(); !keys.eof(); keys.next())
            fields.append(keys.fieldByName(u"COLUMN_NAME"_s).asString());
    return fields.join(u',');
}

// Answers MD004 to MD007 of the dictionary row, joined by commas. A row that is found gives three
// commas even if its values are empty, so an empty text means that there is no row or that the
// query failed.
QString InstallService::GetFieldSchema(const QString &xTable, const QString &xField)
{
    QString result;
    OwnQuery fields = OwnQuery::system(FContext.System, u"qrySys"_s);
    try {
        // The names go into the statement as quoted literals, since this query is opened directly
        // and not through run() with its parameter list.
        fields.setSQL(u"SELECT * FROM ADMMD WHERE MD001="_s + QuotedStr(xTable) + u" AND MD003="_s
            + QuotedStr(xField) + u"  "_s);
        fields.open();
        fields.first();
        if (!fields.eof())
            result = fields.fieldByName(u"MD004"_s).asString() + u','
                + fields.fieldByName(u"MD005"_s).asString() + u',' + fields.fieldByName(u"MD006"_s).asString()
                + u',' + fields.fieldByName(u"MD007"_s).asString();
    } catch (...) {
        // No dictionary answers empty, as before; the failure goes to the program log.
        AppendProgramLog(u"XXX GetFieldSchema: "_s + plat::currentErrorText());
        result.clear();
    }
    return result;
}
