// Document numbering.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::GetAutoNo(
    const QString &, const QString &, const QVariant &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetAutoNo"_s);
}

bool TdmBase::GetAutoNo_DB(
    const QString &, const QString &, const QVariant &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetAutoNo_DB"_s);
}

bool TdmBase::QueryMaxSeq(const QString &, const QString &, const QVariant &, const QString &,
    const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::QueryMaxSeq"_s);
}

int TdmBase::GetSerial(TField *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetSerial"_s);
}

int TdmBase::GetSerial2(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetSerial2"_s);
}

int TdmBase::GetSerial3(const QString &, const QString &, int)
{
    plat::notBuiltYet(u"TdmBase::GetSerial3"_s);
}

QString TdmBase::GetTableKey(const QString &, const QString &, int)
{
    plat::notBuiltYet(u"TdmBase::GetTableKey"_s);
}

QString TdmBase::DoGetTAXMC211(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoGetTAXMC211"_s);
}

QString TdmBase::DoGetVIPNO()
{
    plat::notBuiltYet(u"TdmBase::DoGetVIPNO"_s);
}

QString TdmBase::GetPOSNO(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSNO"_s);
}

QString TdmBase::DoGeneMB013(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoGeneMB013"_s);
}

QString TdmBase::GetBarcode19(TDataSet *, bool)
{
    plat::notBuiltYet(u"TdmBase::GetBarcode19"_s);
}

QString TdmBase::DoGeneINVMB001(
    const QString &, const QString &, const QString &, const QString &, const QString &, bool &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoGeneINVMB001"_s);
}
