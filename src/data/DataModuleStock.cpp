// Stock, cost, forecast and attendance services: the operations of
// StockService.
#include "data/dmBase.h"

#include "data/StockService.h"

// Forwards stock, cost, forecast and attendance calls to one StockService, which is built from
// FContext on first use and kept in FStock for later calls. The methods hand their arguments on
// unchanged and hold no logic of their own; DoForecastRecalc also stores the returned statement in
// SQLSelect.
StockService &TdmBase::stock()
{
    if (!FStock)
        FStock = std::make_unique<StockService>(FContext);
    return *FStock;
}

bool TdmBase::updateINVMB048049(const QString &xTD004, const QString &xTC005, double xPrice)
{
    return stock().updateINVMB048049(xTD004, xTC005, xPrice);
}

int TdmBase::updatePURMB_INVMB048049(const QString &xMB001)
{
    return stock().updatePURMB_INVMB048049(xMB001);
}

void TdmBase::DoINVLC_COST(const QString &xLB001, const QString &xLB002, double xLB010)
{
    stock().DoINVLC_COST(xLB001, xLB002, xLB010);
}

void TdmBase::DoCalcSTKTD()
{
    stock().DoCalcSTKTD();
}

void TdmBase::DoForecastRecalc()
{
    SQLSelect = stock().DoForecastRecalc(); // the statement stays readable as the
                                            // last one run
}

// TdmMIS::DoService calls this first and then adds its own step for STKMA_CALC.
bool TdmBase::DoService(const QString &xService, const QVariant &xInput, QVariant &xOutput)
{
    return stock().DoService(xService, xInput, xOutput);
}

QString TdmBase::GetAJSTA001(const QString &xKind)
{
    return stock().GetAJSTA001(xKind);
}

QString TdmBase::GetAmsData(const QString &xUserID, const QString &xDate)
{
    return stock().GetAmsData(xUserID, xDate);
}
