// Pending sign-off summary.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

QString TdmBase::SignMakeSQL(const QString &)
{
    plat::notBuiltYet(u"TdmBase::SignMakeSQL"_s);
}
