// Cashier services.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::PosSetLoad()
{
    plat::notBuiltYet(u"TdmBase::PosSetLoad"_s);
}

bool TdmBase::PosSetSave()
{
    plat::notBuiltYet(u"TdmBase::PosSetSave"_s);
}

bool TdmBase::GetPOSMC(const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSMC"_s);
}

bool TdmBase::GetPOSMA(const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSMA"_s);
}

QString TdmBase::GetPOSMD(const QString &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSMD"_s);
}

QList<int> TdmBase::CheckPOSMD(const QString &, const QString &, const QString &, double)
{
    plat::notBuiltYet(u"TdmBase::CheckPOSMD"_s);
}

QString TdmBase::getPOSMC042(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::getPOSMC042"_s);
}

QString TdmBase::CalcPOSMC028(const QString &)
{
    plat::notBuiltYet(u"TdmBase::CalcPOSMC028"_s);
}

QString TdmBase::PosBillKind(TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::PosBillKind"_s);
}

bool TdmBase::DoPOSTBDiscount(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoPOSTBDiscount"_s);
}

void TdmBase::checkPOSMQ()
{
    plat::notBuiltYet(u"TdmBase::checkPOSMQ"_s);
}
