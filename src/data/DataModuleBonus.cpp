// Member bonus points.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

int TdmBase::GetBonusAll(
    bool, bool, TDataSet *, TDataSet *, TDataSet *, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetBonusAll"_s);
}

int TdmBase::GetBonusLevel(const QString &, QString &, QString &, QString &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetBonusLevel"_s);
}

int TdmBase::UpdateBonus(const QString &, int, int)
{
    plat::notBuiltYet(u"TdmBase::UpdateBonus"_s);
}

QString TdmBase::UpdatePOSMF003(const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::UpdatePOSMF003"_s);
}

bool TdmBase::UpdatePOSMF012(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::UpdatePOSMF012"_s);
}

QString TdmBase::UpdateLD015TOMF003(const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::UpdateLD015TOMF003"_s);
}

bool TdmBase::DoInsertPOSLD(const QVariant &)
{
    plat::notBuiltYet(u"TdmBase::DoInsertPOSLD"_s);
}

QString TdmBase::GetPOSLD003(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSLD003"_s);
}

int TdmBase::GetPOSLD012(const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSLD012"_s);
}

void TdmBase::doSetPOSLD015(const QString &)
{
    plat::notBuiltYet(u"TdmBase::doSetPOSLD015"_s);
}

bool TdmBase::doCheckPOSLD(const QVariant &)
{
    plat::notBuiltYet(u"TdmBase::doCheckPOSLD"_s);
}
