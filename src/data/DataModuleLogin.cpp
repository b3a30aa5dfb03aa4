// Login and user context.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

void TdmBase::SetUserID(const QString &Value)
{
    FUserID = Value;
    Glb->UserID = Value;
}

void TdmBase::AfterLogin()
{
    plat::notBuiltYet(u"TdmBase::AfterLogin"_s);
}

bool TdmBase::LimitUserID(const QString &)
{
    plat::notBuiltYet(u"TdmBase::LimitUserID"_s);
}

bool TdmBase::CheckUserID(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::CheckUserID"_s);
}

void TdmBase::DoSetUserID(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoSetUserID"_s);
}

void TdmBase::DoSetCompanyID(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoSetCompanyID"_s);
}

QString TdmBase::GetUserGroup()
{
    plat::notBuiltYet(u"TdmBase::GetUserGroup"_s);
}

void TdmBase::DoSetLanguage(int)
{
    plat::notBuiltYet(u"TdmBase::DoSetLanguage"_s);
}

QString TdmBase::ShowMainCaption()
{
    plat::notBuiltYet(u"TdmBase::ShowMainCaption"_s);
}
