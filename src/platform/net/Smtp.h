// Sending a finished mail message to an SMTP server through libcurl (no
// authentication, no TLS).
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat::net {

struct QN_CORE_EXPORT SmtpEnvelope {
    QString host; // "name" or "name:port"; port 25 when none
    QString from; // bare address
    QStringList recipients; // bare addresses (to, cc and bcc)
};

// Sends message (headers, blank line, body; CRLF line ends). Empty on success,
// else the error text.
QN_CORE_EXPORT QString sendMail(const SmtpEnvelope &envelope, const QByteArray &message);

// The bare addresses of an address text ("Name <a@b>, c@d; e@f").
QN_CORE_EXPORT QStringList mailAddresses(const QString &text);

} // namespace plat::net
