// Cashier services: the terminal and store settings (PosSet), the store's
// e-invoice numbers and their forecast, replenishment dates, bill kinds, bundle
// discounts and the promotion rows without a promotion. Every statement runs on
// a query of its own on the company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <functional>

class DataContext;

class QN_CORE_EXPORT CashierService {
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
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // A line of the alert file (TdmBase.WriteToAlertFile).
        std::function<void(const QString &xFile, const QString &xText)> alert;
    };

    CashierService(const DataContext &context, Hooks hooks);

    bool PosSetLoad();
    bool PosSetSave();
    bool GetPOSMC(const QString &xMC001);
    bool GetPOSMA(const QString &xMA001);
    QString GetPOSMD(const QString &xStoreno, const QString &xType, const QString &xYM, QString &xMD012);
    QList<int> CheckPOSMD(const QString &xDay, const QString &xStoreno, const QString &xKind, double xRate);
    QString getPOSMC042(const QString &storeNo, const QString &xDate);
    static QString CalcPOSMC028(const QString &xMC028);
    // Empty when the dataset lacks a column of the kind.
    static QString PosBillKind(TDataSet *xDataSet);
    bool DoPOSTBDiscount(const QString &xStoreno, const QString &xPOSNO);
    void checkPOSMQ();

private:
    // Prepared without the rebuild, run without showing its error.
    bool run(TADOQuery &query, const QString &sql, const QVariant &terms);

    const DataContext &FContext;
    Hooks FHooks;
};
