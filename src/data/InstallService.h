// Installation and schema: the system and company tables created from the
// installation's creation scripts, the SQL functions, dropping and emptying
// tables, the names of databases and tables, primary keys and the field
// dictionary (ADMMD). Statements run on queries of their own on the company or
// system connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>

class DataContext;

class QN_CORE_EXPORT InstallService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // Runs a script's lines batch by batch on the query; the last failure's
        // text, empty when every batch ran (TdmBase.DoBatchSQL).
        std::function<QString(TADOQuery &query, const QStringList &lines)> batchSQL;
        // An error line of the message log (TdmBase.addResultError without a list).
        std::function<void(const QString &xMsg, const QString &xPrid, bool isSchedule)> resultError;
        // A counter of the counter module (TdmBase.GetCounter).
        std::function<QVariant(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)>
            counter;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
    };

    InstallService(const DataContext &context, Hooks hooks);

    // The missing tables of the system and company databases, with their first row.
    bool InitSYSDB();
    bool InitDB();
    bool isCheckAndCreateTable(TADOQuery &xQuery, const QString &xTableName, bool xIsSysTable);
    void Insert_Init(TDataSet *xDataSet);
    bool isTableExist(const QString &xTableName, bool isSysTable);
    bool InstallSQLFunction();
    bool DoDropTable(const QString &xDB, const QString &xTable);
    bool TruncateTable(const QString &xTable);
    bool GetAllDatabaseName(QStringList &xts);
    bool GetAllTableName(const QString &xDBName, QStringList &xts);
    QString GetPrimaryKeyFields(const QString &xTable);
    QString GetFieldSchema(const QString &xTable, const QString &xField);

    static const QStringList &SystemInstallTables();
    static const QStringList &CompanyInstallTables();
    static QString AdjustTextTypes(const QString &xScript, bool xIsUnicode);
    static QList<std::pair<QString, QString>> SQLFunctionTexts(
        const QString &xDateKind, const QString &xSymbol);

private:
    // Prepared and run as TdmBase.JustDoSQL does.
    bool run(TADOQuery &query, const QString &sql, const QVariant &terms, bool show, bool rebuild);
    // The base tables of a database, upper-cased: one read of the catalog.
    QSet<QString> baseTables(const QString &xDatabase);

    const DataContext &FContext;
    Hooks FHooks;
};
