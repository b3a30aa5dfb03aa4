// Program update and file ages: the program files' dates registered as site
// parameters (CMSKB) and compared with this computer's, the store's program
// time, and the update scripts (from the update folder, the program itself, the
// cloud share and the copy for the FTP folder). The update scripts are shell
// scripts in the installation folder.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT UpdateService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // A site parameter, registered with its default when missing (TdmBase.DoGetCMSKB).
        std::function<QString(
            const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)>
            siteParam;
        // Stores a site parameter (TdmBase.DoSetCMSKB).
        std::function<void(
            const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)>
            setSiteParam;
        // A stored check without a field (TdmBase.DoValidate).
        std::function<bool(const QString &xKind, const QString &xID, const QString &xReturnField,
            const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier)>
            validate;
        // A service of the application server (TdmBase.DoApService).
        std::function<QVariant(const QString &xService, const QVariant &xInput, const QString &xDBName,
            const QString &xServiceCom)>
            apService;
        // A SYSMSG row (TdmBase.SetSysmsg).
        std::function<void(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
            const QString &xComputer, const QString &xMessage)>
            sysmsg;
        // An error line of the message log (TdmBase.addResultError without a list).
        std::function<void(const QString &xMsg, const QString &xPrid, bool isSchedule)> resultError;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
    };

    UpdateService(const DataContext &context, Hooks hooks);

    bool DoCheckFileAge(QString &xMsg, bool xCheckApServer);
    bool DoRegistFileAge(const QString &xComputer);
    bool regAllFileAge();
    void DoRegistFileTime();
    void DoBatchUpdate(quintptr xHandle);
    // Writes the self-update script; its path.
    QString DoUpdateSelfBatch();
    // Writes and starts the self-update script.
    void DoUpdateSelf();
    bool NetUseAzure(quintptr xHandle);
    void DoUpdateDorvFTP(const QString &xPath, const QString &xID);

private:
    const DataContext &FContext;
    Hooks FHooks;
};
