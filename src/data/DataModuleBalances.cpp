// Cash, note and object balances.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

double TdmBase::GetCashBegin(
    const QString &, const QString &, const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::GetCashBegin"_s);
}

double TdmBase::GetCashBeginTotal(const QString &, const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::GetCashBeginTotal"_s);
}

double TdmBase::GetPCMBegin(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPCMBegin"_s);
}

double TdmBase::GetObjectBalanceBE(const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetObjectBalanceBE"_s);
}

double TdmBase::doACTWF003(const QString &, const QString &, QStringList &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::doACTWF003"_s);
}

QString TdmBase::geneACTMA002(const QString &)
{
    plat::notBuiltYet(u"TdmBase::geneACTMA002"_s);
}

QString TdmBase::ACTMA002(const QString &)
{
    plat::notBuiltYet(u"TdmBase::ACTMA002"_s);
}

bool TdmBase::checkACTVirtualDepart(const QString &)
{
    plat::notBuiltYet(u"TdmBase::checkACTVirtualDepart"_s);
}

void TdmBase::DoClearACTML(const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::DoClearACTML"_s);
}

void TdmBase::DoClearPAYEDNull()
{
    plat::notBuiltYet(u"TdmBase::DoClearPAYEDNull"_s);
}

bool TdmBase::UpdateGetMoney(int, const QString &, TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::UpdateGetMoney"_s);
}
