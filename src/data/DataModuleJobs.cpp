// Job queue, schedules and job options.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::SYSKA_Insert(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &,
    bool)
{
    plat::notBuiltYet(u"TdmBase::SYSKA_Insert"_s);
}

bool TdmBase::DoNext_SYSSE(const QString &, bool, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoNext_SYSSE"_s);
}

int TdmBase::ScheduleLog(
    const QString &, const QString &, const QString &, const QString &, const QString &, int, int, int)
{
    plat::notBuiltYet(u"TdmBase::ScheduleLog"_s);
}

int TdmBase::DoMyWaitWorks(const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoMyWaitWorks"_s);
}

bool TdmBase::DoAddOption(QDomElement &, QObject *, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoAddOption"_s);
}

void TdmBase::DoGetParam(const QString &, QObject *, QDomDocument *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoGetParam"_s);
}
