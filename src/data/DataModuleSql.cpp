// SQL services, dates and times of the data module.
#include "data/dmBase.h"

#include "data/OwnQuery.h"

#include "core/CallWork.h"
#include "core/ClientDataSet.h"
#include "core/NowTexts.h"
#include "core/SqlRunner.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/ScriptBatches.h"
#include "platform/net/Sockets.h"

#include <cmath>

using namespace Qt::StringLiterals;

bool TdmBase::PrepareSQL(TADOQuery *xQuery, const QString &xSQL, bool xIsReBuildSQL)
{
    // ADO queries are prepared and run by FContext, while the client dataset overloads below do
    // the work in this module.
    return FContext.PrepareSQL(xQuery, xSQL, xIsReBuildSQL);
}

bool TdmBase::PrepareSQL(TztClientDataSet *xCds, const QString &xSQL, bool xIsReBuildSQL)
{
    // The application server's name for the system database has priority; the local name is used
    // only when that one is empty.
    const QString systemDB = Glb->ApSYSDBName.isEmpty() ? Glb->SYSDBName : Glb->ApSYSDBName;
    // Company, user, date and group are read afresh on each call, so a statement prepared after a
    // change of user carries the new one.
    return PrepareCdsSQL(xCds, xSQL, xIsReBuildSQL, CompanyID, FUserID, GetNowDate(), Glb->UserGroup, DBName,
        systemDB, Glb->SQLType);
}

bool TdmBase::RunSQL(TADOQuery *xQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return FContext.RunSQL(xQuery, xTerms, xStart, xShowMessage);
}

bool TdmBase::RunSQL(TztClientDataSet *xCds, const QVariant &xTerms, int xStart, bool)
{
    // The bool of this overload is ignored: true is passed on, so a failing statement is shown to
    // the user even if the caller asked for silence.
    return RunCdsSQL(xCds, xTerms, xStart, true);
}

QString TdmBase::GetNowDate()
{
    return NowYMD();
}

bool TdmBase::PrepareCdsSQL(TztClientDataSet *xCds, const QString &xSQL, bool xIsReBuildSQL,
    const QString &xCompanyID, const QString &xUserID, const QString &xNowDate, const QString &xUserGroup,
    const QString &xDBName, const QString &xSYSDBName, TDBServerType xSQLType)
{
    const QStringList lines = PrepareSqlLines(
        xSQL, xIsReBuildSQL, xCompanyID, xUserID, xNowDate, xUserGroup, xDBName, xSYSDBName, xSQLType);
    // Closing comes first, so the rows of the old statement are gone before the dataset gets its
    // new text.
    xCds->close();
    xCds->setSQL(lines);
    return true;
}

// Expects the text to have been set by PrepareCdsSQL. It checks the number of values, binds them
// and then opens or executes the statement.
bool TdmBase::RunCdsSQL(TztClientDataSet *xCds, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    QString sql = xCds->commandText();
    if (sql.contains(u" $$")) {
        sql = ExpandDBMacro(sql, u"$$"_s, DBName);
        // The expanded text is written back so that the dataset runs the same statement that sql
        // holds, which is used below to choose between open and execute and to report an error.
        xCds->setSQLText(sql);
    }
    const QVariantList values = xTerms.typeId() == QMetaType::QVariantList ? xTerms.toList() : QVariantList();
    // Values before xStart belong to the caller: five values with xStart 2 leave three. An empty
    // list counts as 0 and not as -xStart, so a statement without parameters still passes when
    // xStart is above zero.
    const int available = values.isEmpty() ? 0 : int(values.size()) - xStart;
    // Too few values stop the run before the dataset is closed, and this message appears whatever
    // xShowMessage says. Surplus values are accepted.
    if (available < xCds->Params().count()) {
        ShowMessage(u"PR ERR: Sql 參數不足!"_s);
        return false;
    }
    try {
        xCds->close();
        PrepareParameters(xCds, xTerms, xStart, xShowMessage, Glb->IsUnicode);
        // A SELECT is opened and placed on its first row, ready for reading; any other statement
        // is executed and leaves no rows to read.
        if (SqlFirstWord(sql).contains(u"SELECT")) {
            xCds->open();
            xCds->first();
        } else {
            xCds->ExecSQL();
        }
        return true;
    } catch (const std::exception &e) {
        // The error text is stored together with the statement even when xShowMessage is false, so
        // a silent caller can still find the reason in Glb->runSqlError.
        Glb->runSqlError = plat::errorText(e) + u" SQL:"_s + sql;
        if (xShowMessage)
            ShowMessage(Glb->runSqlError);
        return false;
    }
}

bool TdmBase::JustDoSQL(TADOQuery *xQuery, const QString &xSQL, const QVariant &xTerms, int xStart,
    bool xShowMessage, bool xIsReBuildSQL)
{
    // A statement that could not be prepared is not run, so the query's previous text is not
    // executed by mistake.
    if (!PrepareSQL(xQuery, xSQL, xIsReBuildSQL))
        return false;
    return RunSQL(xQuery, xTerms, xStart, xShowMessage);
}

bool TdmBase::JustDoSQL(
    TztClientDataSet *xCds, const QString &xSQL, const QVariant &xTerms, int xStart, bool, bool xIsReBuildSQL)
{
    // The result needs no test, since PrepareCdsSQL returns true on every path.
    PrepareSQL(xCds, xSQL, xIsReBuildSQL);
    return RunCdsSQL(xCds, xTerms, xStart, true);
}

QString TdmBase::ReBuildSQL(const QString &xSQL)
{
    return AddAuditColumns(xSQL, CompanyID, FUserID, GetNowDate(), Glb->UserGroup);
}

void TdmBase::TransSqlCommand(const QString &xQueryName)
{
    // "All" in any case selects each query of the module; any other name is compared with the
    // queries' names, also without regard to case.
    const bool all = xQueryName.compare(u"All", Qt::CaseInsensitive) == 0;
    for (TADOQuery *query : adoQueries()) {
        if (!all && query->name.compare(xQueryName, Qt::CaseInsensitive) != 0)
            continue;
        QStringList lines = query->sqlLines();
        bool changed = false;
        for (QString &line : lines)
            if (line.contains(u"$$")) {
                line = ExpandDBMacro(line, u"$$"_s, DBName);
                changed = true;
            }
        // A query without the macro is left alone, so neither its text nor its parameters are set
        // again.
        if (!changed)
            continue;
        // The parameters keep their values: the text changes, not the statement's parameters.
        std::vector<plat::db::Parameter> saved;
        // These are copies, taken before setSQL, because a new text can rebuild the query's
        // parameter list.
        for (int i = 0; i < query->parameters().count(); ++i)
            saved.push_back(query->parameters()[i]);
        query->setSQL(lines.join(u"\r\n"_s));
        // Values go back by position, which is meaningful only if the new text has as many
        // parameters as the old one. With a different count the new parameters stay as setSQL left
        // them.
        if (query->parameters().count() == int(saved.size()))
            for (int i = 0; i < query->parameters().count(); ++i)
                query->parameters()[i] = saved[size_t(i)];
    }
}

bool TdmBase::TransactionSQL(const QVariant &xInput1, QString &xMessage)
{
    xMessage.clear();
    const QVariantList statements = xInput1.toList();
    if (statements.isEmpty()) {
        // Having nothing to run counts as success, so this text in xMessage is the caller's only
        // sign of it. A value that does not convert to a list ends here as well.
        xMessage = u"SQL EMPTY."_s;
        return true;
    }
    // One transaction spans the whole list: if the third statement fails, the first two are rolled
    // back with it.
    plat::db::Transaction transaction(ADOConnection1);
    OwnQuery query = OwnQuery::company(*this, u"Query1"_s);
    try {
        for (const QVariant &statement : statements) {
            const QString sql = plat::trim(statement.toString());
            // Blank entries are skipped; a list made up of blanks alone still commits and returns
            // true with an empty message.
            if (sql.isEmpty())
                continue;
            query.close();
            query.setSQL(ExpandDBMacro(sql, u"$$"_s, DBName));
            query.execSQL();
        }
    } catch (const std::exception &e) {
        // The error text is stored before the rollback, so it is there even if the rollback itself
        // throws.
        xMessage = u"XXX "_s + plat::errorText(e);
        transaction.rollback();
        return false;
    }
    transaction.commit();
    return true;
}

// Runs a script batch by batch without a transaction of its own. A failing batch is logged and the
// next one still runs, so the result is true even then; TransactionSQL is the method that stops at
// the first error.
bool TdmBase::DoBatchSQL(TADOQuery *xQuery, const QStringList &xSQL, bool showError)
{
    xQuery->close();
    xQuery->clearSQL();
    QStringList lines;
    for (const QString &raw : xSQL)
        lines.append(plat::trim(raw));
    for (const QString &batch : plat::db::splitScriptBatches(lines, u"\r\n"_s)) {
        xQuery->setSQL(batch);
        try {
            xQuery->execSQL();
        } catch (const std::exception &e) {
            // With several failures FMessage ends up holding the last one; the others are found
            // through the log entries.
            FMessage = u"XXX DoBatchSQL Error:"_s + plat::errorText(e) + u" SQL:"_s + xQuery->sqlText();
            // The last argument is true only for a module working for DISPATCHER; a null CallWork
            // gives false.
            addResultError(
                nullptr, FMessage, u"DOBATCHSQL"_s, CallWork && CallWork->ownerPrId == u"DISPATCHER");
            if (showError)
                ShowMessage(FMessage);
        }
        xQuery->clearSQL();
    }
    return true;
}

void TdmBase::TransSYSDB(QStringList &xSQL)
{
    ExpandDBMacros(xSQL, DBName, Glb->SYSDBName);
}

bool TdmBase::DoGetSQLState(const QString &xStateName)
{
    // Translates the caller's short name, in any case, to the name of the Windows service: "agent"
    // becomes SQLServerAGENT. Only names from this map get into the statement below; an unknown
    // one is reported and ends the call.
    static const QMap<QString, QString> services { { u"MSSQLSERVER"_s, u"MSSQLServer"_s },
        { u"AGENT"_s, u"SQLServerAGENT"_s }, { u"REPORT"_s, u"ReportServer"_s }, { u"MSDTC"_s, u"msdtc"_s },
        { u"OLAP"_s, u"MSSQLServerOLAPService"_s }, { u"BROWSER"_s, u"sqlbrowser"_s } };
    const auto it = services.find(xStateName.toUpper());
    if (it == services.end()) {
        ShowMessage(u"XXX DoGetSQLState 參數錯誤:"_s + xStateName);
        return false;
    }
    // Uses the module's SQLSelect, so the text of an earlier lookup is replaced.
    SQLSelect = u"EXEC xp_servicecontrol N'querystate',N'"_s + it.value() + u"'"_s;
    OwnQuery query = OwnQuery::company(*this, u"Update1"_s);
    PrepareSQL(&query, SQLSelect, false);
    query.open();
    // Compares three letters of the first column: "Running." gives RUN and is true, "Stopped."
    // gives STO and is false. No row at all also means false.
    return !query.isEmpty() && query.field(0)->asString().left(3).toUpper() == u"RUN";
}

QString TdmBase::NowDate10()
{
    return Glb->NowDate10();
}

QString TdmBase::Yesterday()
{
    return plat::today().addDays(-1).toString(u"yyyyMMdd"_s);
}

QString TdmBase::GetNowTime()
{
    return NowHM4();
}

QString TdmBase::GetNowTime5()
{
    return NowHM5();
}

QString TdmBase::GetNowTime8()
{
    return NowHMS8();
}

bool TdmBase::GetSQLDateTime2(int &xYear, int &xMonth, int &xDay, int &xHour, int &xMinute, int &xSecond)
{
    const QString sql
        = u"SELECT year(SYSDATETIME ()) AS MYYEAR,month(SYSDATETIME ()) AS MYMONTH,DAY(SYSDATETIME ()) AS "
          u"MYDAY,  "
          u"DATENAME(hour, SYSDATETIME ()) AS MYHOUR,DATENAME(minute, SYSDATETIME ()) AS MYMINUTE,"
          u"DATENAME(second, SYSDATETIME ()) AS MYSECOND "_s;
    Glb->ApServiceDataStr = u"SimpleSql,SQL="_s + sql;
    try {
        // The column names are listed in the order in which the parts array below takes them; a
        // change to one has to be made in the other.
        const QVariant output = DoApService(u"SimpleSQL"_s,
            QVariantList { sql, u"MYYEAR,MYMONTH,MYDAY,MYHOUR,MYMINUTE,MYSECOND"_s, DBName }, Glb->ApDBName,
            u"DU_ZidivodO.Class1"_s);
        // value(0) of an empty answer yields an invalid QVariant and thus an empty row, so the
        // first conversion fails and the method returns false. A failure further on can leave the
        // earlier parts already written.
        const QVariantList row = output.toList().value(0).toList();
        int *parts[] = { &xYear, &xMonth, &xDay, &xHour, &xMinute, &xSecond };
        for (int i = 0; i < 6; ++i)
            if (!plat::tryStrToInt(row.value(i).toString().trimmed(), *parts[i]))
                return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

double TdmBase::getApDBSERVERDateTime(bool &bResult)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bResult = GetSQLDateTime2(year, month, day, hour, minute, second);
    const QDateTime server(QDate(year, month, day), QTime(hour, minute, second));
    // The parts start at 0, which is no valid date, so a failed read and an impossible date are
    // treated alike: bResult becomes false and the local clock is returned. Callers must test
    // bResult, because the value alone looks like a server time.
    if (!bResult || !server.isValid()) {
        bResult = false;
        return plat::toTDateTime(plat::now());
    }
    return plat::toTDateTime(server);
}

// Sets the local clock to the server's when the two are close enough, and otherwise only reports
// the gap. The result is true on every path, also when the server's time could not be read.
bool TdmBase::SetTimeFromDBSERVER()
{
    bool read = false;
    const double server = getApDBSERVERDateTime(read);
    if (!read)
        return true;
    // The difference as a time of day: whole days are not counted.
    const qint64 seconds
        = std::llabs(std::llround((plat::toTDateTime(plat::now()) - server) * 86400.0)) % 86400;
    // Whole minutes, with the seconds dropped: 5400 seconds give 60 + 30 = 90. As 7259 seconds
    // still give 120, the limit below takes in gaps of up to 120 minutes and 59 seconds.
    const qint64 minutes = seconds / 3600 * 60 + seconds / 60 % 60;
    if (minutes <= 120)
        SetSystemClock(plat::fromTDateTime(server));
    else
        ShowMessage(u"時間差很多!"_s + QString::number(minutes));
    return true;
}

bool TdmBase::GetTimeServer(const QString &xIP, double &mdt, int &mYear, int &mMonth, int &mDay, int &mHour,
    int &mMinute, int &mSecond, int &mMillSecond)
{
    // Stays 0 when the method returns false.
    mdt = 0;
    // The reply is read as text: the first line, up to a carriage return, holds seven numbers
    // separated by commas, as in "2024,5,6,10,20,30,0".
    const QByteArray reply = plat::net::readTcp(xIP, 37, 500, 500);
    const QString line = QString::fromLatin1(reply).section(u'\r', 0, 0);
    const QStringList fields = line.split(u',');
    int *parts[] = { &mYear, &mMonth, &mDay, &mHour, &mMinute, &mSecond, &mMillSecond };
    // A missing or unreadable part becomes 0. An empty reply therefore gives year 0, which the
    // test below rejects.
    for (int i = 0; i < 7; ++i)
        *parts[i] = plat::strToIntDef(fields.value(i).trimmed(), 0);
    if (mYear <= 2009)
        return false;
    // Built from whole seconds; the milliseconds are returned only in mMillSecond.
    mdt = plat::toTDateTime(QDateTime(QDate(mYear, mMonth, mDay), QTime(mHour, mMinute, mSecond)));
    return true;
}
