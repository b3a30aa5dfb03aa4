// Attachment library client.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::AttachFileCheckIn(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, const QString &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::AttachFileCheckIn"_s);
}

bool TdmBase::AttachFileCheckOut(
    TDataSet *, const QString &, const QString &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::AttachFileCheckOut"_s);
}

bool TdmBase::AttachFileCheckOut2(
    const QString &, const QString &, const QString &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::AttachFileCheckOut2"_s);
}

int TdmBase::GetAttachments(const QVariant &, QVariant &)
{
    plat::notBuiltYet(u"TdmBase::GetAttachments"_s);
}
