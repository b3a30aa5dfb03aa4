// Installation of tables and functions, schema queries.
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "core/SqlBuilders.h"
#include "core/SqlRunner.h"
#include "core/TextUtils.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A name quoted as a name: no text of it is read as SQL.
QString bracketed(const QString &name)
{
    return u'[' + QString(name).replace(u"]"_s, u"]]"_s) + u']';
}

// The creation script of a table in the installation folder ("Install\CREATE_x.SQL").
QString creationScript(const QString &table)
{
    if (Glb->InstallPath.isEmpty())
        return QString();
    return plat::paths::toLocal(JoinPath(Glb->InstallPath, u"Install\\CREATE_"_s + table + u".SQL"_s));
}

// ----- texts of the SQL functions

QString dateHead(const QString &name, const QString &parameter, const QString &result)
{
    return u" CREATE FUNCTION "_s + name + u" (@xDate "_s + parameter + u")  RETURNS "_s + result
        + u" AS  BEGIN  Declare @mStr as "_s + result
        + u"    if @xDate = ''     Set @mStr =  ''    else     BEGIN "_s;
}

QString dateFunction(
    const QString &name, const QString &parameter, const QString &result, const QStringList &parts)
{
    return dateHead(name, parameter, result) + u"     Set @mStr = "_s + parts.join(u'+') + u"   END "_s
        + u"   Return @mStr "_s + u" END "_s;
}

const QString fourDigitYear = u"substring(@xDate,1,4)"_s;
const QString rocYear2 = u"right(convert(varchar(4),convert(int,substring(@xDate,1,4))-1911),2)"_s;
const QString rocYear3 = u"right('000'+convert(varchar(3),convert(int,substring(@xDate,1,4))-1911),3)"_s;
const QString monthPart = u"substring(@xDate,5,2)"_s;
const QString dayPart = u"substring(@xDate,7,2)"_s;

} // namespace

// ----- table lists and scripts

const QStringList &TdmBase::SystemInstallTables()
{
    static const QStringList tables = { u"OpenWin"_s, u"SYSKA"_s, u"SYSKD"_s, u"SYSSA"_s, u"SYSSB"_s,
        u"SYSSC"_s, u"SYSSD"_s, u"SYSSE"_s, u"SYSSH"_s, u"SYSMSG"_s, u"SYSUser"_s, u"SYSHELP"_s,
        u"SYSIDNAME"_s, u"SYSZIPCODE"_s, u"SYSUSRHLP"_s, u"DRVSA"_s, u"DRVSB"_s, u"DRVSC"_s, u"DRVSD"_s,
        u"DRVSE"_s, u"DRVSF"_s, u"DRVSG"_s, u"DRVSH"_s, u"DRVSI"_s, u"FSCHEMA"_s, u"ADMMA"_s, u"ADMMB"_s,
        u"ADMMC"_s, u"ADMMD"_s, u"DSCMA"_s, u"ADMSA"_s, u"DSCMB"_s };
    return tables;
}

const QStringList &TdmBase::CompanyInstallTables()
{
    static const QStringList tables = { u"ADMME"_s, u"ADMMF"_s, u"ADMMG"_s, u"CMSKA"_s, u"CMSKB"_s,
        u"CMSKF"_s, u"CMSMA"_s, u"CMSMF"_s, u"CMSMQ"_s, u"CMSMV"_s, u"DRVMB"_s, u"DRVMD"_s, u"DRVLA"_s,
        u"MTRWE"_s, u"POSMA"_s, u"POSMC"_s, u"CMSML"_s };
    return tables;
}

QString TdmBase::AdjustTextTypes(const QString &xScript, bool xIsUnicode)
{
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

namespace {

// The base tables of a database, upper-cased: one read of the catalog instead of one per table.
QSet<QString> baseTables(TdmBase &xDm, const QString &xDatabase)
{
    QSet<QString> names;
    if (!xDm.JustDoSQL(&xDm.Query5,
            u"select TABLE_NAME from "_s + xDatabase
                + u".INFORMATION_SCHEMA.TABLES where TABLE_TYPE='BASE TABLE' "_s,
            QVariant(), 0, true, true))
        return names;
    for (xDm.Query5.first(); !xDm.Query5.eof(); xDm.Query5.next())
        names.insert(xDm.Query5.fieldByName(u"TABLE_NAME"_s).asString().toUpper());
    xDm.Query5.close();
    return names;
}

} // namespace

bool TdmBase::InitSYSDB()
{
    qrySYSMSG.close();
    qrySYSMSG.setSQL(u" INSERT SYSMSG (MSGTIME,PROGID,COMPANYID,USERID,COMPUTER,MESSAGE,KA001) "_s + u'\r'
        + u" VALUES(:MSGTIME,:PROGID,:COMPANYID,:USERID,:COMPUTER,:MESSAGE,:KA001) "_s);
    InitQueryParams(&qrySYSMSG, Glb->IsUnicode);
    if (Glb->isREST)
        return true;

    bool companiesCreated = false;
    const QSet<QString> existing = baseTables(*this, Glb->SYSDBName);
    for (const QString &table : SystemInstallTables()) {
        if (existing.contains(table.toUpper()))
            continue;
        const bool created = isCheckAndCreateTable(&qrySys, table, true);
        if (table == u"DSCMB")
            companiesCreated = created;
    }
    if (Glb->SQLType == dtMSSQL && companiesCreated) {
        const QString name = Glb->SYSDBName;
        JustDoSQL(&qrySys, u" INSERT DSCMB(FLAG,MB001,MB002,MB003) VALUES(1,:MB001,:MB002,:MB003) "_s,
            QVariantList { name.left(10), name.left(10), name }, 0, true, false);
    }
    return true;
}

bool TdmBase::InitDB()
{
    bool companyDataCreated = false;
    const QSet<QString> existing = baseTables(*this, DBName);
    for (const QString &table : CompanyInstallTables()) {
        if (existing.contains(table.toUpper()))
            continue;
        const bool created = isCheckAndCreateTable(&Update1, table, false);
        if (table == u"CMSML")
            companyDataCreated = created;
    }
    // The first company row belongs to the company database it describes: it
    // names that database, as the first DSCMB row names the system database.
    if (Glb->SQLType == dtMSSQL && companyDataCreated)
        JustDoSQL(&Update1, u" INSERT CMSML(FLAG,ML001,ML002,ML003) VALUES(1,:ML001,:ML002,:ML003) "_s,
            QVariantList { DBName.left(10), DBName.left(10), DBName }, 0, true, false);
    return true;
}

bool TdmBase::isCheckAndCreateTable(TADOQuery *xQuery, const QString &xTableName, bool xIsSysTable)
{
    if (Glb->SQLType == dtACCESS)
        return true;
    if (isTableExist(xTableName, xIsSysTable))
        return false;
    const QString script = creationScript(xTableName);
    if (script.isEmpty() || !QFileInfo::exists(script))
        return false;
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = AdjustTextTypes(QString::fromUtf8(file.readAll()), Glb->IsUnicode);

    // A script whose statements failed has not created its table: say which
    // table it was and answer false, so that no first row follows.
    FMessage.clear();
    DoBatchSQL(xQuery, text.split(u'\n'), false);
    if (FMessage.isEmpty())
        return true;
    addResultError(nullptr, u"建立資料表 "_s + xTableName + u" 失敗: "_s + script, u"DOBATCHSQL"_s,
        CallWork && CallWork->ownerPrId == u"DISPATCHER");
    return false;
}

void TdmBase::Insert_Init(TDataSet *xDataSet)
{
    xDataSet->insert();
    xDataSet->fieldByName(u"COMPANY"_s).setAsString(u"IMPORT"_s);
    xDataSet->fieldByName(u"CREATOR"_s).setAsString(FUserID);
    xDataSet->fieldByName(u"FLAG"_s).setAsString(u"1"_s);
    xDataSet->fieldByName(u"CREATE_DATE"_s).setAsString(GetNowDate());
}

bool TdmBase::isTableExist(const QString &xTableName, bool isSysTable)
{
    const QString database = isSysTable ? Glb->SYSDBName : DBName;
    return JustDoSQL(&Query5,
               u"select * from "_s + database + u"."_s
                   + u"INFORMATION_SCHEMA.TABLES where TABLE_TYPE='BASE TABLE' AND TABLE_NAME=:A "_s,
               QVariantList { xTableName }, 0, true, true)
        && !Query5.isEmpty();
}

// ----- SQL functions

QList<std::pair<QString, QString>> TdmBase::SQLFunctionTexts(const QString &xDateKind, const QString &xSymbol)
{
    const QString s = QuotedStr(xSymbol);
    const QChar kind = xDateKind.isEmpty() ? u'1' : xDateKind.at(0);
    // Kinds outside "1" to "5" take the four-digit year order of kind "1".
    const QString year = kind == u'4' ? rocYear2 : kind == u'5' ? rocYear3 : fourDigitYear;
    QStringList date { year, s, monthPart, s, dayPart };
    QStringList yearMonth { year, s, monthPart };
    if (kind == u'2') {
        date = { monthPart, s, dayPart, s, year };
        yearMonth = { monthPart, s, year };
    } else if (kind == u'3') {
        date = { dayPart, s, monthPart, s, year };
        yearMonth = { monthPart, s, year };
    }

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

bool TdmBase::InstallSQLFunction()
{
    JustDoSQL(&Query1, u"SELECT * FROM CMSMA "_s, QVariant(), 0, true, true);
    QString kind, symbol;
    if (Query1.active() && !Query1.isEmpty()) {
        Query1.first();
        kind = plat::trim(Query1.fieldByName(u"MA001"_s).asString()).left(1);
        symbol = plat::trimRight(Query1.fieldByName(u"MA002"_s).asString());
    }

    const QVariantList data { CompanyID, DBName };
    auto run = [&](const QString &statement) {
        GetCounter(u"TransactionSQL"_s, QVariantList { QVariantList { statement }, DBName }, data);
    };
    for (const auto &[name, text] : SQLFunctionTexts(kind, symbol)) {
        const QString lookup = name == u"MyPercent" ? u"myPercent"_s : name;
        JustDoSQL(&Query1, u"SELECT * FROM sysobjects where name=:N and xtype='FN' "_s,
            QVariantList { lookup }, 0, true, true);
        if (Query1.active() && !Query1.isEmpty())
            run(u"drop function [dbo].["_s + name + u"] "_s);
        run(text);
    }
    return true;
}

// ----- schema services

bool TdmBase::DoDropTable(const QString &xDB, const QString &xTable)
{
    if (!JustDoSQL(&Query1,
            u" SELECT *  FROM "_s + bracketed(xDB) + u".INFORMATION_SCHEMA.TABLES "_s
                + u" WHERE TABLE_TYPE='BASE TABLE' AND TABLE_NAME=:TBNAME "_s
                + u" ORDER BY TABLES.TABLE_NAME "_s,
            QVariantList { xTable }, 0, true, true)
        || Query1.isEmpty())
        return false;
    return JustDoSQL(
        &Query1, u"DROP TABLE "_s + bracketed(xDB) + u".."_s + bracketed(xTable), QVariant(), 0, true, false);
}

bool TdmBase::TruncateTable(const QString &xTable)
{
    const QString system = Glb->SYSDBName.trimmed().isEmpty() ? QString() : Glb->SYSDBName + u".."_s;
    const QString table = QString(xTable).replace(u"##"_s, system);
    JustDoSQL(&Query1, u"TRUNCATE TABLE "_s + table, QVariant(), 0, true, false);
    return true;
}

bool TdmBase::GetAllDatabaseName(QStringList &xts)
{
    qryMain.close();
    qryMain.setSQL(u" exec sp_databases "_s);
    try {
        qryMain.open();
    } catch (const plat::Error &e) {
        ShowMessage(e.message());
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
    if (qryMain.active()) {
        xts.clear();
        for (qryMain.first(); !qryMain.eof(); qryMain.next())
            xts.append(qryMain.fieldByName(u"DATABASE_NAME"_s).asString());
    }
    if (!xts.isEmpty())
        return true;
    try {
        qrySys.close();
        qrySys.setSQL(u" SELECT * FROM DSCMB ORDER BY MB001 "_s);
        qrySys.open();
        for (qrySys.first(); !qrySys.eof(); qrySys.next())
            xts.append(qrySys.fieldByName(u"MB001"_s).asString());
    } catch (...) {
        // The company list is only a fallback.
    }
    return true;
}

bool TdmBase::GetAllTableName(const QString &xDBName, QStringList &xts)
{
    JustDoSQL(&qryMain,
        u"select * from "_s + bracketed(plat::trim(xDBName))
            + u".INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE='BASE TABLE' ORDER BY TABLE_NAME "_s,
        QVariant(), 0, true, true);
    if (qryMain.active()) {
        xts.clear();
        for (qryMain.first(); !qryMain.eof(); qryMain.next())
            xts.append(qryMain.fieldByName(u"TABLE_NAME"_s).asString());
    }
    return true;
}

QString TdmBase::GetPrimaryKeyFields(const QString &xTable)
{
    JustDoSQL(&Query1,
        u" SELECT COLUMN_NAME,ORDINAL_POSITION AS KEY_SEQ,CONSTRAINT_NAME AS PK_NAME, * FROM "
        u"INFORMATION_SCHEMA.KEY_COLUMN_USAGE  WHERE TABLE_NAME=:FTBNAME  ORDER BY ORDINAL_POSITION "_s,
        QVariantList { xTable }, 0, true, true);
    QStringList fields;
    if (Query1.active())
        for (Query1.first(); !Query1.eof(); Query1.next())
            fields.append(Query1.fieldByName(u"COLUMN_NAME"_s).asString());
    return fields.join(u',');
}

QString TdmBase::GetFieldSchema(const QString &xTable, const QString &xField)
{
    QString result;
    try {
        qrySys.close();
        qrySys.setSQL(u"SELECT * FROM ADMMD WHERE MD001="_s + QuotedStr(xTable) + u" AND MD003="_s
            + QuotedStr(xField) + u"  "_s);
        qrySys.open();
        qrySys.first();
        if (!qrySys.eof())
            result = qrySys.fieldByName(u"MD004"_s).asString() + u','
                + qrySys.fieldByName(u"MD005"_s).asString() + u',' + qrySys.fieldByName(u"MD006"_s).asString()
                + u',' + qrySys.fieldByName(u"MD007"_s).asString();
    } catch (...) {
        result.clear();
    }
    qrySys.close();
    return result;
}
