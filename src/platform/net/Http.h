// HTTP(S) requests through libcurl, blocking until the reply, a time-out or a
// transport error.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace plat::net {

struct QN_CORE_EXPORT HttpRequest {
    QByteArray method = "GET"; // GET or POST
    QString url; // sent as given (already encoded)
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // POST body
    int connectTimeoutMs = 10000; // 0: libcurl's default
    int timeoutMs = -1; // whole transfer; -1: none
    int readTimeoutSec = -1; // no byte for this long ends the transfer; -1: none
    bool followRedirects = false;
    bool cookies = false;
    QByteArray userAgent;
    void header(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }
};

struct QN_CORE_EXPORT HttpReply {
    bool transportOk = false; // a reply arrived
    bool connectTimedOut = false;
    QString error; // transport error text
    int status = 0;
    QByteArray statusLine; // "HTTP/1.1 200 OK" of the last reply
    QByteArray contentType;
    QByteArray body;
    // A reply arrived with a status below 400.
    bool ok() const { return transportOk && status < 400; }
    // The transport error, else the status line of a status of 400 or more; empty when ok.
    QString failureText() const;
    // The body decoded by the charset of the content type (UTF-8 when none).
    QString text() const;
};

QN_CORE_EXPORT HttpReply perform(const HttpRequest &request);

// Percent-escapes the characters that may not stand in an address.
QN_CORE_EXPORT QString encodeUrl(const QString &url);
// name=value lines as an application/x-www-form-urlencoded body.
QN_CORE_EXPORT QByteArray formBody(const QStringList &lines);

} // namespace plat::net
