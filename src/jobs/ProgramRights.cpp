/*
 * Turns a user's ADMMG row for one program into flags, and tells separately whether a program's
 * rights are to be checked at all; read does not ask checked itself.
 */
#include "jobs/ProgramRights.h"

#include "core/Global.h"
#include "data/dmBase.h"

using namespace Qt::StringLiterals;

ProgramRights ProgramRights::none()
{
    ProgramRights rights;
    rights.Query = rights.Add = rights.Edit = rights.Del = rights.Confirm = false;
    rights.Output = rights.Price = rights.PriceReadOnly = false;
    return rights;
}

bool ProgramRights::checked(bool xCheckPower)
{
    // Customers named in defaultLockCustom have the rights checked on every program.
    const bool locked = !Glb->CustomID.isEmpty() && Glb->defaultLockCustom.contains(Glb->CustomID + u',');
    return xCheckPower || locked;
}

ProgramRights ProgramRights::read(TdmBase &xDm, const QString &xUserID, const QString &xPRID)
{
    TADOQuery query(&xDm.ADOConnection1);
    const bool found = xDm.JustDoSQL(&query, u"SELECT * FROM ADMMG WHERE MG001=:MG001 AND MG002=:MG002 "_s,
                           QVariantList { xUserID, xPRID }, 0, false, false)
        && !query.isEmpty();
    // A failed query and a missing row end alike, with no right granted.
    if (!found)
        return none();
    // Only an exact "Y" grants: an empty value or "y" refuses.
    auto granted = [&query](const char *column) {
        return query.fieldByName(QString::fromLatin1(column)).asString() == u"Y";
    };
    // Starts with nearly every right granted by default, so a right not assigned below would stay
    // granted.
    ProgramRights rights;
    rights.Query = granted("MG003");
    rights.Add = granted("MG004");
    rights.Edit = granted("MG005");
    rights.Del = granted("MG006");
    rights.Confirm = granted("MG007");
    rights.Output = granted("MG008");
    rights.Price = granted("MG009");
    rights.PriceReadOnly = granted("MG010");
    return rights;
}
