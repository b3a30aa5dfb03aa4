// Mail: messages through an SMTP server (Big5 text, attachments) and the
// problem report of a support request (MTRWB, MTRWC) from its template.
// Statements run on queries of their own on the company connection.
#pragma once
#include "qn_export.h"

#include <QString>

class DataContext;

class QN_CORE_EXPORT MailService {
public:
    // userName: the signed-in user's name (TdmBase.UserName), as it stands at each call.
    MailService(const DataContext &context, const QString &userName);

    // Empty when sent, else the error text.
    static QString DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail,
        const QString &xToEMail, const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject,
        const QString &xHost, const QString &xFileName, const QString &xBody, bool xHtml);
    QString SupportMail(const QString &xKey1, const QString &xKey2);

private:
    const DataContext &FContext;
    const QString &FUserName;
};
