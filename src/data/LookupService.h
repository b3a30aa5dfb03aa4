// Lookup windows, stored queries and checks: the entries of OpenWin read, run
// with the caller's values and answered as arrays, JSON or checked fields.
// The entries are read on a query of its own on the system connection, the
// stored statements run on one of its own on the company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT LookupService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // Runs a stored statement on the application server's provider and hands
        // the open rows to read; false when the server cannot be reached (the
        // module's MIDAS connection and cdsMaster).
        std::function<bool(
            const QString &xSQL, const QVariant &xOpt, const std::function<void(TDataSet &)> &read)>
            runOnServer;
        // A service of the application server (TdmBase.DoApService).
        std::function<QVariant(const QString &xService, const QVariant &xInput, const QString &xDBName,
            const QString &xServiceCom)>
            apService;
    };

    LookupService(const DataContext &context, Hooks hooks);

    bool GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn, QString &xWhere,
        QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap);
    bool DoGetData1(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QVariant &xReturn, bool x3Tier);
    bool DoGetData0(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QVariant &xReturn, bool x3Tier);
    bool DoValidate(TField *xSender, const QString &xKind, const QString &xID, const QString &xSetField,
        const QString &xReturnField, const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier);
    bool GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, bool Is3Tier, QVariant &xOut);
    bool SimpleCheck(TField *xField, const QString &xTableName, const QString &xWhere,
        const QString &xKeyFields, const QString &xPutFields, const QString &xReturnFields,
        const QVariant &xAllValues, const QString &xShow, bool xCheckZero);
    bool DoJSONOpenWin(
        const QString &xKind, const QString &xID, const QVariant &xOpt, QString &xMsg, QString &xJSON);
    bool DoJSONValidate(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QString &xMsg, QString &xJSON);

private:
    // Rows of a stored query as arrays; withCount: DoGetData1's layout, else DoGetData0's.
    bool getData(const QString &routine, bool withCount, const QString &xKind, const QString &xID,
        const QString &xReturnField, const QVariant &xOpt, QVariant &xReturn, bool x3Tier);
    // The application server's check "DoMyValidate".
    bool validateOnServer(const QString &xKind, const QString &xID, const QString &xReturnField,
        const QVariant &xOpt, QVariant &xOut);
    // The message of a check that found nothing, with show mode "E"; the sender is cleared.
    void reportNotFound(TField *sender, const QString &show);
    // A caught failure the caller answers with its return value, written to the program log.
    static void logFailure(const QString &routine);

    const DataContext &FContext;
    Hooks FHooks;
};
