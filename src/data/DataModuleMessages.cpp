// Message log, result lines, message boxes and message texts: the operations of MessagesService.
#include "data/dmBase.h"

#include "data/MessagesService.h"

// The first call builds the service and hands it the module's log queries, help component and
// message fields in one Components value; later calls return the same object without passing them
// again. Since the methods below all go through here, whichever is called first does the building.
MessagesService &TdmBase::messageLog()
{
    if (!FMessages)
        FMessages = std::make_unique<MessagesService>(FContext,
            MessagesService::Components {
                qrySYSMSG, qryMSGCHT, adoSysHelp, FOldMSGTIME, FOldSYSKD003, FSYSKD002 },
            // Slow operations go to the log of the program's data module.
            [this](const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
                const QString &xComputer, const QString &xMessage) {
                // dmMIS is looked up each time the callback runs, not when the service is built,
                // so a module that used its log before dmMIS was set switches over later. With
                // dmMIS null the entry goes to this module's own log.
                TdmBase *module = dmMIS ? static_cast<TdmBase *>(dmMIS) : this;
                // Goes through the chosen module's SetSysmsg and so through that module's own
                // MessagesService, which is created now if it has none yet.
                return module->SetSysmsg(xProgID, xCompanyID, xUserID, xComputer, xMessage);
            });
    return *FMessages;
}

bool TdmBase::SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QString &xMessage)
{
    return messageLog().SetSysmsg(xProgID, xCompanyID, xUserID, xComputer, xMessage);
}

bool TdmBase::SetSysmsgUtf8(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
    const QString &xComputer, const QByteArray &xMessage)
{
    // The message travels as bytes and is not turned into a QString on the way, unlike in
    // SetSysmsg.
    return messageLog().SetSysmsgUtf8(xProgID, xCompanyID, xUserID, xComputer, xMessage);
}

bool TdmBase::WriteToAlertFile(const QString &xFile, const QString &xStr)
{
    return messageLog().WriteToAlertFile(xFile, xStr);
}

void TdmBase::lagRecord(double xBegin, int xRate, const QString &xPrid, const QString &xMsg)
{
    // An entry for a slow operation leaves the service through the callback given in messageLog(),
    // so it can end up in the log of dmMIS rather than of the module this was called on.
    messageLog().lagRecord(xBegin, xRate, xPrid, xMsg);
}

bool TdmBase::insertSYSKD(bool isSchedule, const QString &xProgID, const QString &xCompanyID,
    const QString &xUserID, const QString &xComputer, const QString &xMessage)
{
    return messageLog().insertSYSKD(isSchedule, xProgID, xCompanyID, xUserID, xComputer, xMessage);
}

void TdmBase::SetLogTimeout(int xSeconds)
{
    messageLog().SetLogTimeout(xSeconds);
}

QString TdmBase::FlushLogWrites()
{
    return messageLog().FlushLogWrites();
}

void TdmBase::clearResult(QStringList *xList)
{
    messageLog().clearResult(xList);
}

void TdmBase::addResult(QStringList *xList, const QString &xMsg)
{
    messageLog().addResult(xList, xMsg);
}

void TdmBase::addResultError(QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule)
{
    // DoBatchSQL and the error hook of rest() call this with a null list, so the service has to go
    // on accepting nullptr for xList.
    messageLog().addResultError(xList, xMsg, xPrid, isSchedule);
}

void TdmBase::addResultInfo(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    messageLog().addResultInfo(xList, xMsg, xPrid, isSchedule, isSYSKD);
}

void TdmBase::addResultWarning(
    QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD)
{
    messageLog().addResultWarning(xList, xMsg, xPrid, isSchedule, isSYSKD);
}

void TdmBase::showResultAll(QStringList &xList)
{
    messageLog().showResultAll(xList);
}

void TdmBase::showResultIfError(QStringList &xList)
{
    messageLog().showResultIfError(xList);
}

int TdmBase::MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons,
    int HelpCtx, int X, int Y, const QString &HelpFileName)
{
    return messageLog().MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, X, Y, HelpFileName);
}

int TdmBase::MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx)
{
    // Fills in -1 for both coordinates and an empty help file name, then takes the same service
    // method as MessageDlgPosHelp; a change there shows in both forms.
    return messageLog().MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

void TdmBase::ShowMessage(const QString &Msg)
{
    // The lookup and site parameter services report through this method by way of their hooks, and
    // so do the SQL methods of the module. Redirecting it redirects their messages too.
    messageLog().ShowMessage(Msg);
}

QString TdmBase::GetMessage(const QString &xType, const QString &xCodeID)
{
    return messageLog().GetMessage(xType, xCodeID);
}

QString TdmBase::MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefaultMsg)
{
    return messageLog().MsgStr(xType, xCodeID, xDefaultMsg);
}

bool TdmBase::DoSYSSA_LOG(const QString &xPrid, const QString &xDBName, const QString &xUserID,
    const QString &xType, const QString &xOldStr, const QString &xNewStr)
{
    return messageLog().DoSYSSA_LOG(xPrid, xDBName, xUserID, xType, xOldStr, xNewStr);
}

QString TdmBase::getLastPridMessage(const QString &xPrid)
{
    return messageLog().getLastPridMessage(xPrid);
}

void TdmBase::DoSysHelp(const QString &xProgID, const QString &xCaption, bool isUser)
{
    messageLog().DoSysHelp(xProgID, xCaption, isUser);
}
