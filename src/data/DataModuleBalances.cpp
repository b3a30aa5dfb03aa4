// Cash, note and object balances: the operations of BalancesService.
#include "data/dmBase.h"

#include "data/BalancesService.h"

// Builds the service on the first call and returns the same one afterwards; the methods below all
// reach it through here. The hooks capture this module, which also owns the service, so they must
// not be used after the module is gone.
BalancesService &TdmBase::balances()
{
    if (!FBalances)
        FBalances = std::make_unique<BalancesService>(FContext,
            BalancesService::Hooks { [this](const QString &xKind, const QString &xID) {
                                        // SQLSelect is read only after GetOpenWin has returned
                                        // true; otherwise the service gets an empty text in place
                                        // of a statement.
                                        return GetOpenWin(xKind, xID) ? SQLSelect : QString();
                                    },
                [this](const QString &xFile, const QString &xText) { WriteToAlertFile(xFile, xText); } });
    return *FBalances;
}

// The service works with the caller's xMsg list itself, so whatever it adds there is visible to
// the caller beside the returned amount.
double TdmBase::GetCashBegin(const QString &xBankID, const QString &xDepart, const QString &xDate,
    const QString &xDollar, QStringList &xMsg)
{
    return balances().GetCashBegin(xBankID, xDepart, xDate, xDollar, xMsg);
}

double TdmBase::GetCashBeginTotal(
    const QString &xBankID, const QString &xDate, const QString &xDollar, QStringList &xMsg)
{
    return balances().GetCashBeginTotal(xBankID, xDate, xDollar, xMsg);
}

double TdmBase::GetPCMBegin(const QString &xMA001, const QString &xDate)
{
    return balances().GetPCMBegin(xMA001, xDate);
}

double TdmBase::GetObjectBalanceBE(const QString &xDateB, const QString &xDateE, const QString &xLevel)
{
    return balances().GetObjectBalanceBE(xDateB, xDateE, xLevel);
}

// Both lists are passed by reference and remain the caller's; the returned number alone does not
// carry what the service writes into them.
double TdmBase::doACTWF003(
    const QString &xWF001, const QString &xWF002, QStringList &xList, QStringList &xError)
{
    return balances().doACTWF003(xWF001, xWF002, xList, xError);
}

QString TdmBase::geneACTMA002(const QString &xMA001)
{
    return balances().geneACTMA002(xMA001);
}

QString TdmBase::ACTMA002(const QString &xMA001)
{
    return balances().ACTMA002(xMA001);
}

bool TdmBase::checkACTVirtualDepart(const QString &xMR002)
{
    return balances().checkACTVirtualDepart(xMR002);
}

void TdmBase::DoClearACTML(const QString &m1, const QString &m2, QStringList &xLines)
{
    balances().DoClearACTML(m1, m2, xLines);
}

void TdmBase::DoClearPAYEDNull()
{
    balances().DoClearPAYEDNull();
}

bool TdmBase::UpdateGetMoney(int xType, const QString &xYN, TDataSet *xDataSet)
{
    return balances().UpdateGetMoney(xType, xYN, xDataSet);
}
