// Calling other programs and the ERP: the command line of a called program,
// the programs' module (ADMSA) and their registration (ADMMB), ERP programs and
// confirmations, report formats (DRVMB) and field codes (DRVMD). Statements run
// on queries of their own on the company or system connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class ComboBoxTarget;
class DataContext;

class QN_CORE_EXPORT CallsService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // The audit columns of a row being added (TdmBase.DefaultManagerField).
        std::function<void(TDataSet *, const QString &)> defaultManagerField;
    };

    CallsService(const DataContext &context, Hooks hooks);

    bool CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
        const QString &xUserID, const QString &xUserPassword, const QString &xAction,
        const QString &xSubAction, const QString &xDefaultValue, const QString &xSQLWhere,
        const QString &xOwner, QString &xMsg);
    bool callOtherSystem(const QString &xProgID, const QString &xDBName, const QString &xUserID,
        const QString &xPassword, QString &xError, bool isShow);
    QString GetDLLName(const QString &xProgID, QString &xSA003, QString &xSA005);
    void CheckADMMB(const QString &xPrid, const QString &xCaption);
    int DoRunERP(quintptr xHandle, const QString &xProgramID, QVariant &xResult);
    QString doERPClassID(const QString &xPrid, const QString &xClassID, const QString &xCompanyID);
    bool doERPConfirm(const QString &xPrid, const QString &xClassID, const QString &xKey,
        const QVariant &xData, QStringList &xResultList);
    bool GetDRVMB(const QString &xReportID, QStringList &xItems);
    bool getDRVMD(const QString &xMD001, ComboBoxTarget *xCbo);

private:
    const DataContext &FContext;
    Hooks FHooks;
};
