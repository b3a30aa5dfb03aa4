/*
 * Posts text to an address and turns the JSON reply into a TRestReturn. The reply has to be an
 * object holding data and result; those values, and message and rowAffected when present, are
 * copied over as text. Transport faults and incomplete objects are thrown inside the method and
 * caught at its end, so the caller reads result and message instead of handling an exception.
 */
#include "data/RestClient.h"

#include "core/Json.h"
#include "core/RestReturn.h"
#include "platform/Errors.h"
#include "platform/net/Http.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The text of a JSON value as the reply reader gives it.
QString exactJsonText(const QJsonValue &value)
{
    return json::valueText(value, { json::Numbers::Digits17, json::Null::Literal });
}

} // namespace

std::unique_ptr<TRestReturn> TdmRestClient::DoRestRequest(const QString &xUrl, const QString &xContent)
{
    auto result = std::make_unique<TRestReturn>();
    result->clear();
    try {
        plat::net::HttpRequest request;
        request.method = "POST";
        request.url = xUrl;
        request.timeoutMs = Timeout;
        request.followRedirects = true;
        request.header("Accept", Accept);
        request.header("Content-Type", "text/plain; charset=UTF-8");
        if (!xContent.isEmpty())
            request.body = xContent.toUtf8();
        const plat::net::HttpReply reply = plat::net::perform(request);
        if (!reply.transportOk)
            throw plat::Error(reply.error);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
        // An unparsable reply, an empty body included, is answered here as "no data"; the checks
        // below throw instead and so get the prefixed message.
        if (parseError.error != QJsonParseError::NoError || document.isNull()) {
            result->message = u"no data"_s;
            result->Data.clear();
            result->result = false;
            return result;
        }
        if (!document.isObject())
            throw plat::Error(u"the reply is not a JSON object"_s);
        const QJsonObject object = document.object();
        if (!object.contains(u"data"_s) || !object.contains(u"result"_s))
            throw plat::Error(u"the reply lacks \"data\" or \"result\""_s);
        result->Data = exactJsonText(object.value(u"data"_s));
        // Only the exact text true means success; a reply with 1 or TRUE leaves result false.
        result->result = exactJsonText(object.value(u"result"_s)) == u"true"_s;
        if (object.contains(u"message"_s))
            result->message = exactJsonText(object.value(u"message"_s));
        if (object.contains(u"rowAffected"_s)) {
            bool ok = false;
            const int n = exactJsonText(object.value(u"rowAffected"_s)).toInt(&ok);
            // Text that is not a whole number, such as 1.5, counts as 0 rows and does not fail the
            // reply.
            result->rowsAffected = ok ? n : 0;
        }
    } catch (const plat::Error &e) {
        result->message = u"XXX DoRestRequest Error:"_s + e.message();
        result->Data.clear();
        result->result = false;
    } catch (const std::exception &e) {
        result->message = u"XXX DoRestRequest Error:"_s + QString::fromUtf8(e.what());
        result->Data.clear();
        result->result = false;
    }
    return result;
}
