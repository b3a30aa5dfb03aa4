// Stock, cost, forecast and attendance: item purchase prices, stock costing,
// stock and forecast roll-ups, the customer of a user, attendance numbers and
// summaries. Every statement runs on a query of its own on the company
// connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>

class DataContext;

class QN_CORE_EXPORT StockService {
public:
    explicit StockService(const DataContext &context);

    bool updateINVMB048049(const QString &xTD004, const QString &xTC005, double xPrice);
    int updatePURMB_INVMB048049(const QString &xMB001);
    void DoINVLC_COST(const QString &xLB001, const QString &xLB002, double xLB010);
    void DoCalcSTKTD();
    // The statements run; answers the last one's text (TdmBase keeps it in SQLSelect).
    QString DoForecastRecalc();
    bool DoService(const QString &xService, const QVariant &xInput, QVariant &xOutput);
    QString GetAJSTA001(const QString &xKind);
    QString GetAmsData(const QString &xUserID, const QString &xDate);

private:
    const DataContext &FContext;
};
