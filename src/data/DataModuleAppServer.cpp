// Application-server connections and services.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::DoSocketConnect()
{
    plat::notBuiltYet(u"TdmBase::DoSocketConnect"_s);
}

void TdmBase::DoSocketClose()
{
    plat::notBuiltYet(u"TdmBase::DoSocketClose"_s);
}

QVariant TdmBase::DoApService(const QString &, const QVariant &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoApService"_s);
}

bool TdmBase::DoMyMidasConnect()
{
    plat::notBuiltYet(u"TdmBase::DoMyMidasConnect"_s);
}

void TdmBase::myMidasClose()
{
    plat::notBuiltYet(u"TdmBase::myMidasClose"_s);
}

bool TdmBase::sysMidasConnect()
{
    plat::notBuiltYet(u"TdmBase::sysMidasConnect"_s);
}

void TdmBase::sysMidasClose()
{
    plat::notBuiltYet(u"TdmBase::sysMidasClose"_s);
}

bool TdmBase::DoSocketDB(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoSocketDB"_s);
}

bool TdmBase::Do3TierConfirm(const QVariant &, QObject *, QString &, QVariant &, TztClientDataSet *)
{
    plat::notBuiltYet(u"TdmBase::Do3TierConfirm"_s);
}

void TdmBase::qryCounterBeforeOpen(TDataSet &)
{
    plat::notBuiltYet(u"TdmBase::qryCounterBeforeOpen"_s);
}
