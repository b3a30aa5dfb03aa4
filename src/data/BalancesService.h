// Cash, note and object balances: opening balances of bank accounts and petty
// cash, object balances, stock value at a month end, account sort codes,
// ledger clean-ups and settled flags. Every statement runs on a query of its
// own on the company connection, prepared with the rebuild flag and showing
// its errors.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataContext;

class QN_CORE_EXPORT BalancesService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The statement stored in OpenWin for a table and item; empty when there is none
        // (TdmBase.GetOpenWin and its SQLSelect).
        std::function<QString(const QString &xKind, const QString &xID)> storedSelect;
        // A line of the alert file (TdmBase.WriteToAlertFile).
        std::function<void(const QString &xFile, const QString &xText)> alert;
    };

    BalancesService(const DataContext &context, Hooks hooks);

    double GetCashBegin(const QString &xBankID, const QString &xDepart, const QString &xDate,
        const QString &xDollar, QStringList &xMsg);
    double GetCashBeginTotal(
        const QString &xBankID, const QString &xDate, const QString &xDollar, QStringList &xMsg);
    double GetPCMBegin(const QString &xMA001, const QString &xDate);
    double GetObjectBalanceBE(const QString &xDateB, const QString &xDateE, const QString &xLevel);
    double doACTWF003(const QString &xWF001, const QString &xWF002, QStringList &xList, QStringList &xError);
    QString geneACTMA002(const QString &xMA001);
    QString ACTMA002(const QString &xMA001);
    bool checkACTVirtualDepart(const QString &xMR002);
    void DoClearACTML(const QString &m1, const QString &m2, QStringList &xLines);
    void DoClearPAYEDNull();
    bool UpdateGetMoney(int xType, const QString &xYN, TDataSet *xDataSet);

private:
    bool run(TADOQuery &query, const QString &sql, const QVariantList &terms);
    QString nextSortCode(const QString &accountName, const QString &childrenName, const QString &xMA001);

    const DataContext &FContext;
    Hooks FHooks;
};
