/*
 * Extracts bare addresses from free text and sends a finished message on a curl handle used for
 * one mail. sendMail() builds the address, sender and recipient list from the envelope, and
 * libcurl pulls the message through readUpload(). Delivery follows the envelope alone, not the
 * message's headers, so each recipient must be listed there.
 */
#include "platform/net/Smtp.h"
#include "platform/net/Curl.h"
#include "platform/net/Http.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace plat::net {

namespace {

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    // Hands out at most what is left and advances the position. At the end this is 0, which tells
    // libcurl that the message is complete.
    const qsizetype n = qMin(qsizetype(size * count), upload->data.size() - upload->at);
    memcpy(buffer, upload->data.constData() + upload->at, size_t(n));
    upload->at += n;
    return size_t(n);
}

QByteArray bracketed(const QString &address)
{
    return "<" + address.toUtf8() + ">";
}

} // namespace

QStringList mailAddresses(const QString &text)
{
    QStringList result;
    for (QString item : text.split(QRegularExpression(u"[,;]"_s), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        const qsizetype open = item.lastIndexOf(u'<');
        const qsizetype close = item.lastIndexOf(u'>');
        // "Name <a@b>" has its brackets at 5 and 9, so three characters from 6 are taken: "a@b".
        // An item without a proper pair is kept whole, and an empty "<>" is dropped.
        if (open >= 0 && close > open)
            item = item.mid(open + 1, close - open - 1).trimmed();
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

QString sendMail(const SmtpEnvelope &envelope, const QByteArray &message)
{
    CURL *curl = curl::easy_init();
    if (!curl)
        return curl::initError();
    QString host = envelope.host.trimmed();
    // "mail" becomes "mail:25", while "mail:2525" is left as it is.
    if (!host.contains(u':'))
        host += u":25"_s;
    const QByteArray url = "smtp://" + host.toUtf8();
    const QByteArray from = bracketed(envelope.from);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist *recipients = nullptr;
    QList<QByteArray> rcpt;
    for (const QString &r : envelope.recipients)
        rcpt.append(bracketed(r));
    for (const QByteArray &r : rcpt)
        recipients = curl::slist_append(recipients, r.constData());
    // The read position lives here, on the stack; that suffices because easy_perform() blocks
    // until libcurl has finished reading.
    Upload upload { message, 0 };
    curl::easy_setopt(curl, CURLOPT_URL, url.constData());
    curl::easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl::easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl::easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl::easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl::easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl::easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    const CURLcode code = curl::easy_perform(curl);
    QString error;
    if (code != CURLE_OK)
        error
            = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl::easy_strerror(code));
    // The handle uses the list during the transfer, so it is freed only afterwards, on success and
    // failure alike.
    curl::slist_free_all(recipients);
    curl::easy_cleanup(curl);
    return error;
}

} // namespace plat::net
