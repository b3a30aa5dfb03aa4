// Program update and file-age registration: the operations of UpdateService.
#include "data/dmBase.h"

#include "data/UpdateService.h"

#include <QObject>
#include <QVariant>

// Forwards program-update and file-age calls to one UpdateService, built on first use and kept in
// FUpdate. The service gets hooks that lead back to the module's own settings, validation,
// service, logging and message methods. They hold a plain this, so the service must not be used
// after the module is gone. Hooks is filled by position, so the lambdas must keep the order of its
// members.
UpdateService &TdmBase::update()
{
    if (!FUpdate)
        FUpdate = std::make_unique<UpdateService>(FContext,
            UpdateService::Hooks { [this](const QString &xID, const QString &xValue, const QString &xType,
                                       const QString &xPS) { return DoGetCMSKB(xID, xValue, xType, xPS); },
                [this](const QString &xID, const QString &xValue, const QString &xType, const QString &xPS) {
                    DoSetCMSKB(xID, xValue, xType, xPS);
                },
                [this](const QString &xKind, const QString &xID, const QString &xReturnField,
                    const QVariant &xOpt, QVariant &xOut, const QString &xShow, bool x3Tier) {
                    // The hook's signature has no place for the first and fourth arguments of
                    // DoValidate, so they are fixed to null and empty text.
                    return DoValidate(
                        nullptr, xKind, xID, QString(), xReturnField, xOpt, xOut, xShow, x3Tier);
                },
                [this](const QString &xService, const QVariant &xInput, const QString &xDBName,
                    const QString &xServiceCom) {
                    return DoApService(xService, xInput, xDBName, xServiceCom);
                },
                [this](const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
                    const QString &xComputer, const QString &xMessage) {
                    SetSysmsg(xProgID, xCompanyID, xUserID, xComputer, xMessage);
                },
                [this](const QString &xMsg, const QString &xPrid, bool isSchedule) {
                    addResultError(nullptr, xMsg, xPrid, isSchedule);
                },
                [this](const QString &xMsg) { ShowMessage(xMsg); } });
    return *FUpdate;
}

// ----- file ages

bool TdmBase::DoCheckFileAge(QString &xMsg, bool xCheckApServer)
{
    return update().DoCheckFileAge(xMsg, xCheckApServer);
}

bool TdmBase::DoRegistFileAge(const QString &xComputer)
{
    return update().DoRegistFileAge(xComputer);
}

bool TdmBase::regAllFileAge()
{
    return update().regAllFileAge();
}

void TdmBase::DoRegistFileTime()
{
    update().DoRegistFileTime();
}

// ----- update scripts

void TdmBase::DoBatchUpdate(quintptr xHandle)
{
    update().DoBatchUpdate(xHandle);
}

QString TdmBase::DoUpdateSelfBatch()
{
    return update().DoUpdateSelfBatch();
}

void TdmBase::DoUpdateSelf()
{
    // Tag becomes 1 only after the service has returned, so an exception leaves the main form
    // unmarked; without a main form this step is skipped.
    update().DoUpdateSelf();
    // Stays here: the main form is the module's own.
    if (MyMainForm)
        MyMainForm->setProperty("Tag", 1);
}

bool TdmBase::NetUseAzure(quintptr xHandle)
{
    return update().NetUseAzure(xHandle);
}

void TdmBase::DoUpdateDorvFTP(const QString &xPath, const QString &xID)
{
    update().DoUpdateDorvFTP(xPath, xID);
}
