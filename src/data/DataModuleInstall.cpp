// Installation of tables and functions, schema queries: the operations of
// InstallService.
#include "data/dmBase.h"

#include "core/SqlRunner.h"
#include "data/InstallService.h"

using namespace Qt::StringLiterals;

// Passes table installation, SQL functions and schema queries to one InstallService, built on
// first use and kept in FInstall. The service runs its scripts through the module's batch method
// and gets counters, error records and messages through the other hooks. The table lists and
// script texts come from static methods and need no instance. InitSYSDB also prepares the message
// log's insert, which belongs to the module.
InstallService &TdmBase::install()
{
    if (!FInstall)
        FInstall = std::make_unique<InstallService>(FContext,
            InstallService::Hooks { [this](TADOQuery &xQuery, const QStringList &xLines) {
                                       // The batch's message is picked up from FMessage
                                       // afterwards, so old text must go first or it would be
                                       // returned as the result of this script.
                                       FMessage.clear();
                                       DoBatchSQL(&xQuery, xLines, false);
                                       return FMessage;
                                   },
                [this](const QString &xMsg, const QString &xPrid, bool isSchedule) {
                    // There is no caller's list at this point, so null is passed in its place.
                    addResultError(nullptr, xMsg, xPrid, isSchedule);
                },
                [this](const QString &xCounterKind, const QVariant &xPara, const QVariant &xData) {
                    return GetCounter(xCounterKind, xPara, xData);
                },
                [this](const QString &xMsg) { ShowMessage(xMsg); } });
    return *FInstall;
}

// ----- table lists and scripts

const QStringList &TdmBase::SystemInstallTables()
{
    return InstallService::SystemInstallTables();
}

const QStringList &TdmBase::CompanyInstallTables()
{
    return InstallService::CompanyInstallTables();
}

QString TdmBase::AdjustTextTypes(const QString &xScript, bool xIsUnicode)
{
    return InstallService::AdjustTextTypes(xScript, xIsUnicode);
}

// ----- installation checks

bool TdmBase::InitSYSDB()
{
    // The message log's insert is a component of the module: it is prepared here.
    qrySYSMSG.close();
    // Set before the REST test below, so the log insert is ready in a REST process too.
    qrySYSMSG.setSQL(u" INSERT SYSMSG (MSGTIME,PROGID,COMPANYID,USERID,COMPUTER,MESSAGE,KA001) "_s + u'\r'
        + u" VALUES(:MSGTIME,:PROGID,:COMPANYID,:USERID,:COMPUTER,:MESSAGE,:KA001) "_s);
    // Must follow setSQL, because the parameters come from the names in the new text.
    InitQueryParams(&qrySYSMSG, Glb->IsUnicode);
    // A REST process reports success here, without the installation checks of the service.
    if (Glb->isREST)
        return true;
    return install().InitSYSDB();
}

// AfterLogin runs this once the user is admitted and before it reads the application's settings.
bool TdmBase::InitDB()
{
    return install().InitDB();
}

bool TdmBase::isCheckAndCreateTable(TADOQuery *xQuery, const QString &xTableName, bool xIsSysTable)
{
    // The service takes a reference, so xQuery must not be null.
    return install().isCheckAndCreateTable(*xQuery, xTableName, xIsSysTable);
}

void TdmBase::Insert_Init(TDataSet *xDataSet)
{
    install().Insert_Init(xDataSet);
}

bool TdmBase::isTableExist(const QString &xTableName, bool isSysTable)
{
    // The e-invoice hook asks through this method with isSysTable false.
    return install().isTableExist(xTableName, isSysTable);
}

// ----- SQL functions

QList<std::pair<QString, QString>> TdmBase::SQLFunctionTexts(const QString &xDateKind, const QString &xSymbol)
{
    return InstallService::SQLFunctionTexts(xDateKind, xSymbol);
}

bool TdmBase::InstallSQLFunction()
{
    return install().InstallSQLFunction();
}

// ----- schema services

bool TdmBase::DoDropTable(const QString &xDB, const QString &xTable)
{
    return install().DoDropTable(xDB, xTable);
}

bool TdmBase::TruncateTable(const QString &xTable)
{
    return install().TruncateTable(xTable);
}

bool TdmBase::GetAllDatabaseName(QStringList &xts)
{
    return install().GetAllDatabaseName(xts);
}

bool TdmBase::GetAllTableName(const QString &xDBName, QStringList &xts)
{
    return install().GetAllTableName(xDBName, xts);
}

QString TdmBase::GetPrimaryKeyFields(const QString &xTable)
{
    return install().GetPrimaryKeyFields(xTable);
}

QString TdmBase::GetFieldSchema(const QString &xTable, const QString &xField)
{
    return install().GetFieldSchema(xTable, xField);
}
