/*
 * Routes a program request to code outside this executable and tells the user when that fails.
 * ShowChildDll settles on a module name, then branches on the kind held in the PluginLookup: a
 * library call through CallProgramDll, the ERP client, or a separate process through
 * CallOtherWork. The global CallWork object carries the request into the library and process
 * routes, and a library call also writes its values back into it.
 */
#include "shell/PluginRoute.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/Login.h"
#include "data/dmBase.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace {

// Shows the text and also records it under "MAINMENU"; the last argument is true when the request
// came from the owner "DISPATCHER".
void showError(TdmBase &dm, const QString &text)
{
    dm.ShowMessage(text);
    dm.addResultError(nullptr, text, u"MAINMENU"_s, CallWork->ownerPrId == u"DISPATCHER");
}

// The file is this program's executable (under any link to it).
bool isThisProgram(const QString &file)
{
    // canonicalFilePath resolves links and gives an empty string for a file that does not exist.
    // Without the empty check two missing files would compare as equal.
    const QString own = QFileInfo(plat::paths::programFile()).canonicalFilePath();
    return !own.isEmpty() && QFileInfo(plat::paths::toLocal(file)).canonicalFilePath() == own;
}

} // namespace

bool CallProgramDll(
    const QString &libraryFile, const QVariant &context, TCallWork &callWork, QVariant &result)
{
    // Cleared first so that after a failure the caller reads the reason of this call and not one
    // left by an earlier call.
    callWork.errorMessage.clear();
    QLibrary library(plat::paths::toLocal(libraryFile));
    if (!library.load()) {
        callWork.errorMessage = u"XXX "_s + libraryFile + u" not found / not loaded"_s;
        return false;
    }
    auto doIt = reinterpret_cast<QNMdiDoItFunction>(library.resolve("QNMdiDoIt"));
    if (!doIt) {
        callWork.errorMessage = u"XXX \"QNDoIt\" function not found"_s;
        return false;
    }
    // The export works on this array, not on callWork itself, so its changes arrive only through
    // the copy back after the call. The code is passed as a separate local copy.
    QVariant values;
    CallWorkToVarArray(&callWork, values);
    const QString prId = callWork.prId;
    doIt(&prId, &context, &values, &result);
    VarArrayToCallWork(values, &callWork);
    return true;
}

bool ShowChildDll(TdmBase &dm, quintptr windowHandle, PluginLookup &last, const QString &dllName,
    const QString &caption, const QString &programCode, bool dialog)
{
    if (programCode.isEmpty())
        return false;
    QString module = dllName;
    if (module.isEmpty()) {
        // The lookup runs only for an empty dllName. A caller that passes a name must therefore
        // hand in a PluginLookup whose kind and folder are already filled, since the branches
        // below read them.
        last.module = dm.GetDLLName(programCode, last.kind, last.folder);
        module = last.module;
    }
    if (module.isEmpty() || module.compare(Glb->ExeFile, Qt::CaseInsensitive) == 0)
        return false;

    if (last.kind == u"1" || last.kind == u"2") {
        const QString file = JoinPath(Glb->DllPath, module);
        if (!QFileInfo::exists(plat::paths::toLocal(file))) {
            showError(dm, u"XXX CALL DLL 檔案不存在!"_s + file);
            return false;
        }
        const QVariant context = QVariantList { dm.FUserID, dm.DBName, dm.CompanyID, Glb->CustomID, dialog,
            caption, QString(), QString() };
        CallWork->prId = programCode;
        QVariant result;
        if (!CallProgramDll(file, context, *CallWork, result)) {
            // Reported as the failure it is (not as a started program).
            showError(dm, CallWork->errorMessage);
            return false;
        }
        return true;
    }
    if (last.kind == u"3") {
        QVariant result;
        dm.DoRunERP(windowHandle, programCode, result);
        return true;
    }
    if (last.kind == u"4") {
        CallWork->isCallOtherWork = true;
        // For this owner an earlier default value is dropped here, before the CallOtherWork call
        // below passes it on.
        if (CallWork->ownerPrId == u"DISPATCHER")
            CallWork->defaultValue.clear();
        QString file;
        if (!last.folder.isEmpty()) {
            file = JoinPath(last.folder, module);
            if (!QFileInfo::exists(plat::paths::toLocal(file))) {
                dm.ShowMessage(u"呼叫外部程式不存在:"_s + file);
                return false;
            }
        } else {
            file = JoinPath(Glb->ExePath, module);
        }
        // Another run of this program gets the password handed down, not on its
        // command line; the family's other programs read it from "/A:".
        const bool self = isThisProgram(file);
        // Has to be a named local: it lives until this branch returns and so spans the
        // CallOtherWork call, while a temporary would be gone before it.
        const HandDownPassword handDown(self ? dm.UserPassword : QString());
        QString message;
        if (!dm.CallOtherWork(dialog, plat::paths::toLocal(file), programCode, Glb->DBName, Glb->UserID,
                self ? QString() : dm.UserPassword, CallWork->action, CallWork->subAction,
                CallWork->defaultValue, CallWork->sqlWhere, CallWork->ownerPrId, message)) {
            dm.ShowMessage(u"XXX CallOtherWork ERROR .RETURN:"_s + message);
            return false;
        }
        return true;
    }
    return false;
}
