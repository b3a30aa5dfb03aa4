// Stock, cost, forecast and attendance services.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::updateINVMB048049(const QString &, const QString &, double)
{
    plat::notBuiltYet(u"TdmBase::updateINVMB048049"_s);
}

int TdmBase::updatePURMB_INVMB048049(const QString &)
{
    plat::notBuiltYet(u"TdmBase::updatePURMB_INVMB048049"_s);
}

void TdmBase::DoINVLC_COST(const QString &, const QString &, double)
{
    plat::notBuiltYet(u"TdmBase::DoINVLC_COST"_s);
}

void TdmBase::DoCalcSTKTD()
{
    plat::notBuiltYet(u"TdmBase::DoCalcSTKTD"_s);
}

void TdmBase::DoForecastRecalc()
{
    plat::notBuiltYet(u"TdmBase::DoForecastRecalc"_s);
}

bool TdmBase::DoService(const QString &, const QVariant &, QVariant &)
{
    plat::notBuiltYet(u"TdmBase::DoService"_s);
}

QString TdmBase::GetAJSTA001(const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetAJSTA001"_s);
}

QString TdmBase::GetAmsData(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetAmsData"_s);
}
