// Calling programs, forms, counters and ERP confirmations.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::CallOtherWork(bool, const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &,
    QString &)
{
    plat::notBuiltYet(u"TdmBase::CallOtherWork"_s);
}

bool TdmBase::callOtherSystem(
    const QString &, const QString &, const QString &, const QString &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::callOtherSystem"_s);
}

QString TdmBase::GetDLLName(const QString &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetDLLName"_s);
}

void TdmBase::CheckADMMB(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckADMMB"_s);
}

bool TdmBase::MyShowForm(QObject *, bool, const QString &)
{
    plat::notBuiltYet(u"TdmBase::MyShowForm"_s);
}

int TdmBase::DoRunERP(quintptr, const QString &, QVariant &)
{
    plat::notBuiltYet(u"TdmBase::DoRunERP"_s);
}

QString TdmBase::doERPClassID(const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::doERPClassID"_s);
}

bool TdmBase::doERPConfirm(const QString &, const QString &, const QString &, const QVariant &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::doERPConfirm"_s);
}

QVariant TdmBase::GetCounter(const QString &, const QVariant &, const QVariant &)
{
    plat::notBuiltYet(u"TdmBase::GetCounter"_s);
}

QVariant TdmBase::ModiCounter(const QString &, const QVariant &, const QVariant &)
{
    plat::notBuiltYet(u"TdmBase::ModiCounter"_s);
}

bool TdmBase::GetDRVMB(const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::GetDRVMB"_s);
}

bool TdmBase::getDRVMD(const QString &, TztComboBox *)
{
    plat::notBuiltYet(u"TdmBase::getDRVMD"_s);
}
