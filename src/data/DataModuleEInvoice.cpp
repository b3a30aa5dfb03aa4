// E-invoice numbers, allocations and Turnkey checks.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::CheckEINVNumber(const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckEINVNumber"_s);
}

QString TdmBase::CheckInvoiceNoEng(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckInvoiceNoEng"_s);
}

void TdmBase::DefaultTAXMB_POSMD(const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DefaultTAXMB_POSMD"_s);
}

bool TdmBase::CheckEINV0401(
    const QString &, const QString &, const QString &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckEINV0401"_s);
}

void TdmBase::DoUpdatePOSTG266(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoUpdatePOSTG266"_s);
}

bool TdmBase::checkTAXWCError(const QString &, const QString &, const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::checkTAXWCError"_s);
}

bool TdmBase::CheckB2BExchange(TDataSet *, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckB2BExchange"_s);
}

void TdmBase::clearXMLNS(const QString &)
{
    plat::notBuiltYet(u"TdmBase::clearXMLNS"_s);
}

bool TdmBase::UploadINVMC006(const QString &, bool, const QString &)
{
    plat::notBuiltYet(u"TdmBase::UploadINVMC006"_s);
}

bool TdmBase::DoTAXWF(const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoTAXWF"_s);
}
