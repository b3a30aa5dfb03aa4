// Pending sign-offs: the operation of SignOffService.
#include "data/dmBase.h"

#include "data/SignOffService.h"

// Made on the first call and kept in FSignOff; the reference stays valid only while the module
// lives.
SignOffService &TdmBase::signOff()
{
    if (!FSignOff)
        FSignOff = std::make_unique<SignOffService>(FContext);
    return *FSignOff;
}

QString TdmBase::SignMakeSQL(const QString &xMV001)
{
    return signOff().SignMakeSQL(xMV001);
}
