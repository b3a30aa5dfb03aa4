/*
 * Performs one blocking HTTP request on a handle made and destroyed inside perform(), so no
 * connection or cookie carries over to the next call. While it runs, the callbacks collect body
 * and status line in the HttpReply; status and content type are read from the handle afterwards,
 * before it is destroyed. A status of 400 or more still counts as a transported reply, and only
 * failureText() turns it into an error. encodeUrl() and formBody() prepare a request's address and
 * body.
 */
#include "platform/net/Http.h"
#include "platform/net/Curl.h"

#include <QStringDecoder>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace plat::net {

namespace {

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

size_t readHeader(char *data, size_t size, size_t count, void *user)
{
    auto *reply = static_cast<HttpReply *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        reply->statusLine = line; // each reply of a redirect chain starts anew
    return size * count;
}

} // namespace

QString HttpReply::failureText() const
{
    if (!transportOk)
        return error;
    if (status >= 400)
        return QString::fromLatin1(statusLine);
    return QString();
}

QString HttpReply::text() const
{
    QByteArray charset = "UTF-8";
    // The lower-case copy serves only the search; its length is the same, so the position also
    // fits the original. 'text/html; Charset="ISO-8859-1"; x=1' yields ISO-8859-1.
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0)
        charset = contentType.mid(at + 8).split(';').first().trimmed().replace('"', "");
    QStringDecoder decoder(charset.constData());
    // A charset the decoder does not know falls back to UTF-8 instead of losing the text.
    if (!decoder.isValid())
        return QString::fromUtf8(body);
    return decoder.decode(body);
}

HttpReply perform(const HttpRequest &request)
{
    HttpReply reply;
    CURL *curl = curl::easy_init();
    if (!curl) {
        reply.error = curl::initError();
        return reply;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    curl::easy_setopt(curl, CURLOPT_URL, url.constData());
    curl::easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl::easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl::easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl::easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    if (request.connectTimeoutMs > 0)
        curl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    if (request.timeoutMs >= 0)
        curl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    // The transfer ends when it averages less than one byte per second for this many seconds, so a
    // slow but steady reply is not cut off.
    if (request.readTimeoutSec > 0) {
        curl::easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl::easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(request.readTimeoutSec));
    }
    if (request.followRedirects)
        curl::easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    if (request.cookies)
        curl::easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (!request.userAgent.isEmpty())
        curl::easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.constData());
    if (request.method == "POST") {
        curl::easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body with zero bytes go out whole. libcurl keeps only the
        // pointer to the body, which stays valid because the request outlives this call.
        curl::easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
        curl::easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (request.method != "GET") {
        // This replaces only the method word; request.body is sent for POST alone.
        curl::easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    curl_slist *headers = nullptr;
    QList<QByteArray> headerLines;
    // libcurl leaves out a header whose value is empty, so such a pair is not sent.
    for (const auto &[name, value] : request.headers)
        headerLines.append(name + ": " + value);
    if (request.method == "POST")
        headerLines.append("Expect:"); // no 100-continue round trip
    for (const QByteArray &line : headerLines)
        headers = curl::slist_append(headers, line.constData());
    curl::easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl::easy_perform(curl);
    if (code == CURLE_OK) {
        reply.transportOk = true;
        long status = 0;
        curl::easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply.status = int(status);
        char *type = nullptr;
        curl::easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        // The text belongs to the handle, so it is copied before the clean-up below.
        if (type)
            reply.contentType = type;
    } else {
        long connectCode = 0;
        curl::easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        curl_off_t connectTime = 0;
        curl::easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
        // The connect time stays zero until a connection stands. A time-out at zero therefore
        // means the server was never reached, while one after, say, 35000 microseconds means the
        // reply was too slow.
        reply.connectTimedOut = code == CURLE_OPERATION_TIMEDOUT && connectTime == 0;
        const QString detail
            = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl::easy_strerror(code));
        reply.error = reply.connectTimedOut ? u"Connect timed out. "_s + detail : detail;
    }
    // The handle refers to this list without copying it, so it may be freed only after the
    // transfer.
    curl::slist_free_all(headers);
    curl::easy_cleanup(curl);
    return reply;
}

QString encodeUrl(const QString &url)
{
    return QString::fromLatin1(QUrl(url, QUrl::TolerantMode).toEncoded());
}

QByteArray formBody(const QStringList &lines)
{
    QByteArray body;
    for (const QString &line : lines) {
        // Only the first "=" separates, so "q=a=b&c" becomes "q=a%3Db%26c". A line without one is
        // a name with an empty value: "flag" becomes "flag=".
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace plat::net
