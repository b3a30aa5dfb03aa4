// Mail and notifications.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

QString TdmBase::DoMySendMail(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoMySendMail"_s);
}

QString TdmBase::SupportMail(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::SupportMail"_s);
}

bool TdmBase::doLineNotify(const QString &, const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::doLineNotify"_s);
}

bool TdmBase::doTelegramNotify(
    const QString &, const QString &, const QString &, const QString &, QStringList &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::doTelegramNotify"_s);
}
