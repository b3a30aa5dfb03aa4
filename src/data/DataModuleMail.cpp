// Mail and notifications: the operations of MailService and HttpService.
#include "data/dmBase.h"

#include "data/HttpService.h"
#include "data/MailService.h"

// The service is made on the first call and kept in FMail. UserName is handed over only at that
// moment and not on later calls, so the user should be known before mail is first used.
MailService &TdmBase::mail()
{
    if (!FMail)
        FMail = std::make_unique<MailService>(FContext, UserName);
    return *FMail;
}

QString TdmBase::DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail,
    const QString &xToEMail, const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject,
    const QString &xHost, const QString &xFileName, const QString &xBody, bool xHtml)
{
    // A static call: it neither creates the service behind mail() nor uses FContext or UserName.
    return MailService::DoMySendMail(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject,
        xHost, xFileName, xBody, xHtml);
}

QString TdmBase::SupportMail(const QString &xKey1, const QString &xKey2)
{
    return mail().SupportMail(xKey1, xKey2);
}

bool TdmBase::doLineNotify(
    const QString &xUrl, const QString &xToken, const QString &xMessage, QStringList &xResult)
{
    // Runs on the service behind http(), so a notification does not bring the mail service into
    // being.
    return http().doLineNotify(xUrl, xToken, xMessage, xResult);
}

bool TdmBase::doTelegramNotify(const QString &xUrl, const QString &xToken, const QString &xID,
    const QString &xMessage, QStringList &xResult, QStringList &xResponse)
{
    return http().doTelegramNotify(xUrl, xToken, xID, xMessage, xResult, xResponse);
}
