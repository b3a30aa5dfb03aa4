// Cashier services: the operations of CashierService.
#include "data/dmBase.h"

#include "data/CashierService.h"

// Creates the service on first use. It reads and stores CMSKB values through the module's own
// DoGetCMSKB and DoSetCMSKB.
CashierService &TdmBase::cashier()
{
    if (!FCashier)
        FCashier = std::make_unique<CashierService>(FContext,
            CashierService::Hooks { [this](const QString &xID, const QString &xValue, const QString &xType,
                                        const QString &xPS) { return DoGetCMSKB(xID, xValue, xType, xPS); },
                [this](const QString &xID, const QString &xValue, const QString &xType, const QString &xPS) {
                    // Whatever DoSetCMSKB may return is dropped here, so the service learns
                    // nothing from this hook about the outcome.
                    DoSetCMSKB(xID, xValue, xType, xPS);
                },
                [this](const QString &xMessage) { ShowMessage(xMessage); },
                [this](const QString &xFile, const QString &xText) { WriteToAlertFile(xFile, xText); } });
    return *FCashier;
}

bool TdmBase::PosSetLoad()
{
    return cashier().PosSetLoad();
}

bool TdmBase::PosSetSave()
{
    return cashier().PosSetSave();
}

bool TdmBase::GetPOSMC(const QString &xMC001)
{
    return cashier().GetPOSMC(xMC001);
}

bool TdmBase::GetPOSMA(const QString &xMA001)
{
    return cashier().GetPOSMA(xMA001);
}

// Besides the returned text, the service fills xMD012, which it receives by reference.
QString TdmBase::GetPOSMD(const QString &xStoreno, const QString &xType, const QString &xYM, QString &xMD012)
{
    return cashier().GetPOSMD(xStoreno, xType, xYM, xMD012);
}

QList<int> TdmBase::CheckPOSMD(
    const QString &xDay, const QString &xStoreno, const QString &xKind, double xRate)
{
    return cashier().CheckPOSMD(xDay, xStoreno, xKind, xRate);
}

QString TdmBase::getPOSMC042(const QString &storeNo, const QString &xDate)
{
    return cashier().getPOSMC042(storeNo, xDate);
}

// A static function of the service: it needs neither the context nor the hooks, and calling it
// does not create the cashier service.
QString TdmBase::CalcPOSMC028(const QString &xMC028)
{
    return CashierService::CalcPOSMC028(xMC028);
}

// Static as well. The bonus service reaches it through its first hook, so working out a bill kind
// there does not create a cashier service.
QString TdmBase::PosBillKind(TDataSet *xDataSet)
{
    return CashierService::PosBillKind(xDataSet);
}

bool TdmBase::DoPOSTBDiscount(const QString &xStoreno, const QString &xPOSNO)
{
    return cashier().DoPOSTBDiscount(xStoreno, xPOSNO);
}

void TdmBase::checkPOSMQ()
{
    cashier().checkPOSMQ();
}
