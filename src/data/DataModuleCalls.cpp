// Calling programs, forms, counters and ERP confirmations: the operations of
// CallsService; showing forms and the counters stay with the module.
#include "data/dmBase.h"

#include "core/CallWork.h"
#include "counters/CounterModule.h"
#include "counters/ModiCounter.h"
#include "data/CallsService.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

// Static, so all data modules share one shell. It is empty until something installs it, and
// MyShowForm cannot show a form before that.
std::shared_ptr<FormShell> TdmBase::formShell;

// Creates the service on first use; it reports messages and fills the manager fields of a dataset
// through this module.
CallsService &TdmBase::calls()
{
    if (!FCalls)
        FCalls = std::make_unique<CallsService>(FContext,
            CallsService::Hooks { [this](const QString &xMsg) { ShowMessage(xMsg); },
                [this](TDataSet *xDataSet, const QString &xPrid) { DefaultManagerField(xDataSet, xPrid); } });
    return *FCalls;
}

bool TdmBase::CallOtherWork(bool xWait, const QString &xEXE, const QString &xPrid, const QString &xDBName,
    const QString &xUserID, const QString &xUserPassword, const QString &xAction, const QString &xSubAction,
    const QString &xDefaultValue, const QString &xSQLWhere, const QString &xOwner, QString &xMsg)
{
    return calls().CallOtherWork(xWait, xEXE, xPrid, xDBName, xUserID, xUserPassword, xAction, xSubAction,
        xDefaultValue, xSQLWhere, xOwner, xMsg);
}

bool TdmBase::callOtherSystem(const QString &xProgID, const QString &xDBName, const QString &xUserID,
    const QString &xPassword, QString &xError, bool isShow)
{
    return calls().callOtherSystem(xProgID, xDBName, xUserID, xPassword, xError, isShow);
}

QString TdmBase::GetDLLName(const QString &xProgID, QString &xSA003, QString &xSA005)
{
    return calls().GetDLLName(xProgID, xSA003, xSA005);
}

void TdmBase::CheckADMMB(const QString &xPrid, const QString &xCaption)
{
    calls().CheckADMMB(xPrid, xCaption);
}

// Stays here: it shows through formShell, which the shell installs on the data module.
bool TdmBase::MyShowForm(QObject *xForm, bool xDialog, const QString &xCaption)
{
    // Recorded before any test, so a null form also replaces the last one.
    Glb->FLastForm = xForm;
    if (!xForm)
        return false;
    // This call must not return, because the shell is dereferenced right after it.
    if (!formShell)
        plat::notBuiltYet(u"TdmBase::MyShowForm (the shell's form services)"_s);
    FormShell &shell = *formShell;
    // A tag of -1 marks a form that is to be closed instead of shown; that still counts as
    // success, and neither the caption nor the display mode is touched.
    if (shell.tag(xForm) == -1) {
        shell.close(xForm);
        return true;
    }
    // A caption of two or more characters that starts with a bracket leaves the form's own title
    // in place: "(A01" is not set, while "(" alone, "Orders" and an empty text are.
    if (!(xCaption.size() >= 2 && xCaption.startsWith(u'(')))
        shell.setCaption(xForm, xCaption);
    // The order decides: a dialog request wins over both global modes, and library mode wins over
    // REST. An MDI child is shown only when none of them applies.
    if (xDialog)
        shell.showDialog(xForm);
    else if (Glb->isLibrary)
        shell.showModeless(xForm);
    else if (Glb->isREST)
        shell.setNormalStyle(xForm);
    else
        shell.showMdiChild(xForm);
    return true;
}

int TdmBase::DoRunERP(quintptr xHandle, const QString &xProgramID, QVariant &xResult)
{
    return calls().DoRunERP(xHandle, xProgramID, xResult);
}

QString TdmBase::doERPClassID(const QString &xPrid, const QString &xClassID, const QString &xCompanyID)
{
    return calls().doERPClassID(xPrid, xClassID, xCompanyID);
}

bool TdmBase::doERPConfirm(const QString &xPrid, const QString &xClassID, const QString &xKey,
    const QVariant &xData, QStringList &xResultList)
{
    return calls().doERPConfirm(xPrid, xClassID, xKey, xData, xResultList);
}

// Stays here: it answers through the module's own counter modules (Counter, MCounter).
QVariant TdmBase::GetCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    // Working copies, so changes the counter makes to them do not reach the caller.
    QVariant para = xPara, data = xData;
    if (xCounterKind.left(5).toUpper() == u"MODI_") {
        if (!MCounter)
            throw plat::Error(u"TdmBase::GetCounter: no customised counter module for "_s + xCounterKind);
        return MCounter->GetModiCounter(xCounterKind, para, data);
    }
    if (!Counter)
        throw plat::Error(u"TdmBase::GetCounter: no counter module for "_s + xCounterKind);
    QVariant result;
    result = Counter->GetCounter(xCounterKind, para, data);
    return result;
}

// Stays here: it answers through the module's own customised counter module (MCounter).
QVariant TdmBase::ModiCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData)
{
    if (!MCounter)
        throw plat::Error(u"TdmBase::ModiCounter: no customised counter module for "_s + xCounterKind);
    QVariant para = xPara, data = xData;
    return MCounter->myCounter(xCounterKind, para, data);
}

bool TdmBase::GetDRVMB(const QString &xReportID, QStringList &xItems)
{
    return calls().GetDRVMB(xReportID, xItems);
}

bool TdmBase::getDRVMD(const QString &xMD001, ComboBoxTarget *xCbo)
{
    return calls().getDRVMD(xMD001, xCbo);
}
