// Programs that live outside the executable: a program library exporting
// QNMdiDoIt, another executable of the family, or the ERP client, chosen by the
// program's ADMSA row.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>

class TCallWork;
class TdmBase;

// The export of a program library, by name "QNMdiDoIt": the program code, the
// login context (8 values: user, company database, company id, customer id,
// dialog flag, caption, "", ""), the call-work array (11 values, read and
// written) and the result. Libraries are built with this program's compiler and
// Qt, which is how they share QString and QVariant.
extern "C" {
using QNMdiDoItFunction
    = void (*)(const QString *prId, const QVariant *context, QVariant *callWork, QVariant *result);
}

// The last ADMSA lookup of a window: kind (SA003), module file (SA004), folder (SA005).
struct QN_UI_EXPORT PluginLookup {
    QString kind, module, folder;
};

// Loads the library (kept loaded) and calls its export with callWork.prId;
// copies the call-work array back. A library that cannot be loaded or lacks the
// export sets callWork.errorMessage ("XXX ...") and returns false.
QN_UI_EXPORT bool CallProgramDll(
    const QString &libraryFile, const QVariant &context, TCallWork &callWork, QVariant &result);

// Runs a program by its row: kinds "1"/"2" a program library in Glb->DllPath, "3" the
// ERP client, "4" an executable of the family; an empty library name looks the
// program up in ADMSA (remembered in last). False when nothing was started or the
// call failed; rows naming this executable are not run.
QN_UI_EXPORT bool ShowChildDll(TdmBase &dm, quintptr windowHandle, PluginLookup &last, const QString &dllName,
    const QString &caption, const QString &programCode, bool dialog);
