// REST request handlers.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

QString TdmBase::RESTJobInsert(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTJobInsert"_s);
}

QString TdmBase::RESTCallOtherWork(bool, const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTCallOtherWork"_s);
}

QString TdmBase::RESTSimpleSQL(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTSimpleSQL"_s);
}

QString TdmBase::RESTQnConfirm(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTQnConfirm"_s);
}

QString TdmBase::RESTErpCounter(const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::RESTErpCounter"_s);
}

QString TdmBase::RESTTableDelete(
    TMethodType, const QString &, const QString &, const QString &, int, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTTableDelete"_s);
}

QString TdmBase::RESTAutoNo(
    const QString &, const QString &, const QString &, const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::RESTAutoNo"_s);
}

QString TdmBase::RESTTableInsert(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::RESTTableInsert"_s);
}

QString TdmBase::RESTTableUpdate(
    TMethodType, const QString &, const QString &, const QString &, int, const QString &)
{
    plat::notBuiltYet(u"TdmBase::RESTTableUpdate"_s);
}

QString TdmBase::RESTErpConfirm(const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::RESTErpConfirm"_s);
}

TRestReturn *TdmBase::RESTQnCallWork(bool, bool, TCallWork *, QStringList &, int)
{
    plat::notBuiltYet(u"TdmBase::RESTQnCallWork"_s);
}

TRestReturn *TdmBase::RESTQnCounter(const QString &, const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::RESTQnCounter"_s);
}

bool TdmBase::getKeyValues(const QString &, TDataSet *, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::getKeyValues"_s);
}
