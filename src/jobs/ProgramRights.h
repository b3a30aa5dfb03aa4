// A user's rights to a program: the row of ADMMG in the company database (MG001
// user, MG002 program code, MG003 query, MG004 add, MG005 edit, MG006 delete,
// MG007 confirm, MG008 output, MG009 price, MG010 price read only; "Y" grants).
#pragma once
#include "qn_export.h"

#include <QString>

class TdmBase;

struct QN_CORE_EXPORT ProgramRights {
    bool Query = true, Add = true, Edit = true, Del = true, Confirm = true;
    bool Output = true, Price = true, PriceReadOnly = false;

    // Every right (the rights are not checked).
    static ProgramRights all() { return {}; }
    // No right at all (no row for the user and program).
    static ProgramRights none();
    // True when the rights of the program are checked: asked by the program, or
    // the customer is one whose rights are checked on every program.
    static bool checked(bool xCheckPower);
    // The rights of the row; none() without a row.
    static ProgramRights read(TdmBase &xDm, const QString &xUserID, const QString &xPRID);
};
