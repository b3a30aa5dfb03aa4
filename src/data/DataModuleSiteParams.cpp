// Site parameters (CMSKB) and company data.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

QString TdmBase::DoGetCMSKB(const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoGetCMSKB"_s);
}

bool TdmBase::DoSetCMSKB(const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoSetCMSKB"_s);
}

void TdmBase::GetAllCMSKB()
{
    plat::notBuiltYet(u"TdmBase::GetAllCMSKB"_s);
}

bool TdmBase::GetCMSMA()
{
    plat::notBuiltYet(u"TdmBase::GetCMSMA"_s);
}

QString TdmBase::getCMSMQ(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::getCMSMQ"_s);
}
