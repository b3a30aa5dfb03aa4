// Program update and file-age registration.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::DoCheckFileAge(QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoCheckFileAge"_s);
}

bool TdmBase::DoRegistFileAge(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoRegistFileAge"_s);
}

bool TdmBase::regAllFileAge()
{
    plat::notBuiltYet(u"TdmBase::regAllFileAge"_s);
}

void TdmBase::DoRegistFileTime()
{
    plat::notBuiltYet(u"TdmBase::DoRegistFileTime"_s);
}

void TdmBase::DoBatchUpdate(quintptr)
{
    plat::notBuiltYet(u"TdmBase::DoBatchUpdate"_s);
}

QString TdmBase::DoUpdateSelfBatch()
{
    plat::notBuiltYet(u"TdmBase::DoUpdateSelfBatch"_s);
}

void TdmBase::DoUpdateSelf()
{
    plat::notBuiltYet(u"TdmBase::DoUpdateSelf"_s);
}

bool TdmBase::NetUseAzure(quintptr)
{
    plat::notBuiltYet(u"TdmBase::NetUseAzure"_s);
}

void TdmBase::DoUpdateDorvFTP(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoUpdateDorvFTP"_s);
}
