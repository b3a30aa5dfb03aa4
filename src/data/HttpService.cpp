// HTTP calls and notifications.
#include "data/HttpService.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/net/Http.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Browser-like headers shared by httpPost and httpGet; httpPost2 takes only the user agent and
// asks for JSON first. The curl-named calls set neither of them.
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Whole seconds since start, never negative.
QString secondsSince(const QDateTime &start)
{
    // The clock can be set back during a call, which would make the difference negative; qMax then
    // gives 0.
    return QString::number(qMax<qint64>(0, start.secsTo(plat::now())));
}

// The reply file of a curl call: BOM-marked text as marked, else the system code page.
QStringList loadReply(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot open file \""_s + file + u'"');
    const QByteArray bytes = f.readAll();
    // The mark decides the encoding and is cut off before the split, or it would stick to the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return StringListLines(QString::fromUtf8(bytes.mid(3)));
    // After the two mark bytes the rest is counted in 16-bit units: a 10 byte file gives (10 - 2)
    // / 2 = 4 units. An odd last byte is dropped by the integer division.
    if (bytes.startsWith("\xFF\xFE"))
        return StringListLines(QString::fromUtf16(
            reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2));
    return StringListLines(plat::codepage::fromAnsi(bytes));
}

// Writes a reply body to the reply file (what "curl -o" leaves behind).
void saveReply(const QString &file, const QByteArray &body)
{
    QFile f(file);
    // Truncating matters because the name may already exist: a shorter reply must not keep the
    // tail of an earlier one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::Error(u"Cannot create file \""_s + file + u'"');
    f.write(body);
}

// The JSON post of a file's bytes as "curl ... --data-binary @file" sends it.
plat::net::HttpReply postJsonFile(const QString &xUrl, const QByteArray &body, int xSecond)
{
    plat::net::HttpRequest request;
    request.method = "POST";
    request.url = xUrl;
    request.header("Content-Type", "application/json");
    request.body = body;
    // Only connecting is limited here, in milliseconds: 20 becomes 20000. Zero and negative
    // seconds both become 0. No read timeout is set, so the field keeps its default.
    request.connectTimeoutMs = xSecond > 0 ? xSecond * 1000 : 0;
    return plat::net::perform(request);
}

} // namespace

// The callback writes the error lines of curlGet and checkNodejsServer. It is called without a
// check, so it must hold a function; an empty one throws std::bad_function_call.
HttpService::HttpService(ErrorLine addResultError) : FAddResultError(std::move(addResultError)) { }

// Works on a copy and replaces each listed secret wherever it occurs. Secrets count only while
// they are in FLogSecrets, so a token has to be added before the first log line that could show
// it.
QString HttpService::maskSecrets(const QString &text) const
{
    QString result = text;
    for (const QString &secret : FLogSecrets)
        if (!secret.isEmpty())
            result.replace(secret, u"***"_s);
    return result;
}

// Sends the form fields and logs one line before and one after the call. On failure it returns
// false and leaves xResponseText and xResJson as the caller passed them; the reason is found only
// in xResult. There is no try here, so an exception reaches the caller.
bool HttpService::httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
    const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond)
{
    const QDateTime start = plat::now();
    // Logged before the request, so the address is on record even if the call fails or throws.
    xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u" httpPOST:"_s + xUrl));
    plat::net::HttpRequest request;
    request.method = "POST";
    request.url = plat::net::encodeUrl(xUrl);
    // xSecond goes through unchanged, -1 included; it limits reading, while connecting has its own
    // fixed 10 seconds.
    request.readTimeoutSec = xSecond == -1 ? -1 : xSecond;
    request.connectTimeoutMs = 10000;
    request.cookies = true;
    request.userAgent = kUserAgent;
    request.header("Accept", kAccept);
    request.header("Content-Type", "application/x-www-form-urlencoded");
    request.body = plat::net::formBody(cPost);
    const plat::net::HttpReply reply = plat::net::perform(request);
    if (!reply.ok()) {
        xResult.append(maskSecrets(
            NowHMS8() + u" httpPost 意外中斷 秒數:"_s + secondsSince(start) + u"  "_s + reply.failureText()));
        return false;
    }
    xResponseText = QString::fromUtf8(reply.body);
    if (xResJson)
        *xResJson = StringListLines(xResponseText);
    // Only the status line of a good reply is logged, not its body; the caller gets the body
    // through xResponseText.
    xResult.append(NowHMS8() + u" httpPost 秒數:"_s + secondsSince(start) + u" POST 後回應:  "_s
        + QString::fromLatin1(reply.statusLine));
    return true;
}

// The counterpart of httpPost without a body: same timeouts, cookies and headers, and the outputs
// are again written only on success. Exceptions pass through, which is why checkNodejsServer wraps
// its call in a try.
bool HttpService::httpGet(const QString &xCaption, const QString &xUrl, QString &xResponseText,
    QStringList &xResult, QStringList *xResJson, int xSecond)
{
    const QDateTime start = plat::now();
    xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u"idHttp httpGet:"_s + xUrl));
    plat::net::HttpRequest request;
    request.url = plat::net::encodeUrl(xUrl);
    request.readTimeoutSec = xSecond == -1 ? -1 : xSecond;
    request.connectTimeoutMs = 10000;
    request.cookies = true;
    request.userAgent = kUserAgent;
    request.header("Accept", kAccept);
    const plat::net::HttpReply reply = plat::net::perform(request);
    if (!reply.ok()) {
        const QString error = reply.failureText();
        xResult.append(maskSecrets(
            NowHMS8() + u" httpPost 意外中斷 秒數:"_s + secondsSince(start) + u"  "_s + xUrl + u' ' + error));
        // The caller gets only false for any failure, so a missing page is also marked in the
        // global error text. Other failures do not touch Glb->ErrMsg, and a success does not clear
        // it.
        if (error.contains(u"404 Not Found"_s))
            Glb->ErrMsg = u"404 Not Found"_s;
        return false;
    }
    xResponseText = QString::fromUtf8(reply.body);
    if (xResJson)
        *xResJson = StringListLines(xResponseText);
    xResult.append(NowHMS8() + u" httpGet 秒數:"_s + secondsSince(start) + u" POST 後回應:  "_s
        + QString::fromLatin1(reply.statusLine));
    return true;
}

// Posts xData as it stands, as UTF-8 JSON. Unlike httpPost it also fills xResponseText on a failed
// reply, with an error text that begins with "XXX", and it turns exceptions into false. xResJson
// is filled only on success.
bool HttpService::httpPost2(const QString &xCaption, const QString &xUrl, const QString &xData,
    QString &xResponseText, QStringList &xResult, QStringList *xResJson, int xSecond)
{
    const QDateTime start = plat::now();
    try {
        xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u" httpPOST2:"_s + xUrl));
        plat::net::HttpRequest request;
        request.method = "POST";
        request.url = plat::net::encodeUrl(xUrl);
        request.readTimeoutSec = xSecond == -1 ? -1 : xSecond;
        request.connectTimeoutMs = 10000;
        request.userAgent = kUserAgent;
        request.header("Accept", "application/json, text/plain;q=0.9, text/html;q=0.8");
        request.header("Content-Type", "application/json");
        request.body = xData.toUtf8();
        const plat::net::HttpReply reply = plat::net::perform(request);
        bool result = reply.ok();
        if (result) {
            xResponseText = reply.text();
            if (xResJson)
                *xResJson = StringListLines(xResponseText);
        } else {
            const QString error = reply.failureText();
            // A connect timeout gets its own wording, so that a server that could not be reached
            // can be told from one that answered with an error.
            xResponseText = error.contains(u"Connect timed out"_s) ? u"XXX 連線逾時.call httpPost2:"_s + error
                                                                   : u"XXX call httpPost2:"_s + error;
        }
        // Shared by both outcomes: after a failure the "reply" in this line is the error text set
        // just above.
        xResult.append(maskSecrets(
            NowHMS8() + u" httpPost 秒數:"_s + secondsSince(start) + u" POST 後回應:  "_s + xResponseText));
        return result;
    } catch (const std::exception &e) {
        // Reached when something threw, not when the server refused; xResponseText may then still
        // hold the caller's old value.
        xResult.append(maskSecrets(
            u"XXX "_s + NowHMS8() + u" httpPost2 "_s + xCaption + u" Error: "_s + plat::errorText(e)));
        return false;
    }
}

// The request of "curlPost.bat" runs through libcurl; no batch file is written.
// A transport error or a status of 400 or more is a failure.
bool HttpService::curlPost(const QString &xCaption, const QString &xUrl, const QString &xJsonFile,
    QStringList &xResult, QStringList &xResponse, int xSecond)
{
    const QDateTime start = plat::now();
    // Checked first because the name of the reply file is built from this one.
    if (xJsonFile.isEmpty()) {
        xResult.append(u"XXX curlPost xJsonFile 參數檔 不可空白"_s);
        return false;
    }
    // The suffix is added to the full name: "a.json" gives "a.json.LOG". curlPost2 builds its name
    // from the stem and gets "a.LOG".
    const QString logFile = xJsonFile + u".LOG"_s;
    xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u" curlPOST:"_s + xUrl));
    try {
        QFile file(xJsonFile);
        if (!file.open(QIODevice::ReadOnly))
            throw plat::Error(u"Cannot open file \""_s + xJsonFile + u'"');
        // The file is sent byte for byte, with no change of encoding, so whoever writes it decides
        // on a byte order mark.
        const plat::net::HttpReply reply = postJsonFile(xUrl, file.readAll(), xSecond);
        // The test is transportOk and not ok(): the body of a reply with status 400 or more is
        // saved too, so the caller can read the server's explanation in xResponse although the
        // result is false.
        if (reply.transportOk)
            saveReply(logFile, reply.body);
        const bool result = reply.ok();
        if (!result)
            xResult.append(maskSecrets(u"XXX "_s + NowHMS8() + u' ' + reply.failureText()));
        // The response is read back from the file rather than taken from the reply, so that
        // loadReply can settle the encoding by its mark.
        if (QFile::exists(logFile))
            xResponse = loadReply(logFile);
        xResult.append(maskSecrets(NowHMS8() + u" curlPost 秒數:"_s + secondsSince(start)
            + u" POST 後回應:  "_s + LinesText(xResponse)));
        return result;
    } catch (const std::exception &e) {
        xResult.append(maskSecrets(
            NowHMS8() + u" curlPost 意外中斷 秒數:"_s + secondsSince(start) + u"  "_s + plat::errorText(e)));
        return false;
    }
}

// Does the work of curlPost for lines held in memory, and keeps the request and the reply as a
// pair of files in the data folder.
bool HttpService::curlPost2(const QString &xCaption, const QString &xUrl, const QStringList &xParams,
    QStringList &xResult, QStringList &xResponse, int xSecond)
{
    const QDateTime start = plat::now();
    // A call at 09:05:03.007 uses "09-05-03-007.json" and "09-05-03-007.LOG". Both names come from
    // the one start time, so they match.
    const QString stem = JoinPath(Glb->MyDataPath, start.toString(u"hh-mm-ss-zzz"_s));
    const QString jsonFile = stem + u".json"_s;
    const QString logFile = stem + u".LOG"_s;
    // Built once and used twice: the bytes written to the file are the bytes posted, byte order
    // mark included.
    const QByteArray body = "\xEF\xBB\xBF" + LinesText(xParams).toUtf8();
    {
        // The inner block closes the file before the request starts. It stands outside the try, so
        // a file that cannot be created raises to the caller instead of returning false.
        QFile file(jsonFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw plat::Error(u"Cannot create file \""_s + jsonFile + u'"');
        file.write(body);
    }
    xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u" curlPOST2:"_s + xUrl));
    bool result = false;
    try {
        const plat::net::HttpReply reply = postJsonFile(xUrl, body, xSecond);
        if (reply.transportOk)
            saveReply(logFile, reply.body);
        result = reply.ok();
        if (!result)
            xResult.append(maskSecrets(u"XXX "_s + NowHMS8() + u' ' + reply.failureText()));
        if (QFile::exists(logFile))
            xResponse = loadReply(logFile);
        xResult.append(maskSecrets(NowHMS8() + u" curlPost2 秒數:"_s + secondsSince(start)
            + u" POST 後回應:  "_s + LinesText(xResponse)));
    } catch (const std::exception &e) {
        xResult.append(maskSecrets(
            NowHMS8() + u" curlPost2 意外中斷 秒數:"_s + secondsSince(start) + u"  "_s + plat::errorText(e)));
    }
    return result;
}

bool HttpService::curlGet(const QString &xCaption, const QString &xUrl, const QString &xLogFile,
    QStringList &xResult, QStringList &xResponse, int xSecond, int xKind)
{
    const QDateTime start = plat::now();
    // A given xLogFile is used as a stem and still gets ".LOG" added; pass it without that ending.
    const QString stem
        = xLogFile.isEmpty() ? JoinPath(Glb->MyDataPath, NowYMD() + u'-' + NowHMS6()) : xLogFile;
    const QString logFile = stem + u".LOG"_s;
    xResult.append(maskSecrets(NowHMS8() + u' ' + xCaption + u" curl Get:"_s + xUrl));
    try {
        // Not executed: this text only shows in the error line below when there is no reply file.
        const QString command = u"curl \""_s + xUrl + u"\" -o "_s + logFile + u" --connect-timeout "_s
            + QString::number(xSecond);
        // Any other kind sends nothing and only reads a reply file that is already there under
        // this name.
        if (xKind == 0 || xKind == 1) {
            plat::net::HttpRequest request;
            request.url = xUrl;
            request.connectTimeoutMs = xSecond > 0 ? xSecond * 1000 : 0;
            const plat::net::HttpReply reply = plat::net::perform(request);
            if (reply.transportOk)
                saveReply(logFile, reply.body);
            // A failed request is reported through the error callback and the method goes on to
            // read the file. It returns false only when an exception was thrown, so the callers
            // learn of a refused request from xResult.
            if (!reply.ok())
                FAddResultError(&xResult, maskSecrets(reply.failureText()), u"curlGet"_s, false);
        }
        if (QFile::exists(logFile)) {
            QFile file(logFile);
            if (!file.open(QIODevice::ReadOnly))
                throw plat::Error(u"Cannot open file \""_s + logFile + u'"');
            QString text = QString::fromUtf8(file.readAll());
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            // This replaces the four typed characters backslash, r, backslash, n, as escaped in
            // JSON text, with one real carriage return before the split into lines.
            text.replace(u"\\r\\n"_s, u"\r"_s);
            xResponse = StringListLines(text.trimmed());
        } else {
            FAddResultError(&xResult, maskSecrets(u"call curlPost.bat error.沒產生LOG:"_s + command),
                u"curlGet"_s, false);
        }
        xResult.append(maskSecrets(NowHMS8() + u" curlPost 秒數:"_s + secondsSince(start)
            + u" POST 後回應:  "_s + LinesText(xResponse)));
        return true;
    } catch (const std::exception &e) {
        xResult.append(maskSecrets(
            NowHMS8() + u" curlPost 意外中斷 秒數:"_s + secondsSince(start) + u"  "_s + plat::errorText(e)));
        return false;
    }
}

// An unexpected error is a failure too (the check must not report a service
// it could not reach as running).
bool HttpService::checkNodejsServer(
    const QString &xPrid, const QString &xHost, QStringList &meResult, QStringList *meJson)
{
    try {
        QString reply;
        QStringList lines;
        // The result of httpGet is not needed: on failure the reply stays empty and the test for
        // "OK" fails by itself. The local list takes the lines when the caller passes no meJson.
        // Reading is limited to 3 seconds.
        httpGet(u"檢查nodejs服務啟動"_s, xHost, reply, meResult, meJson ? meJson : &lines, 3);
        if (reply.toUpper().contains(u"OK"_s))
            return true;
        FAddResultError(&meResult, xHost + u" node服務未啟動! "_s, xPrid, false);
        return false;
    } catch (const std::exception &e) {
        meResult.append(NowHMS8() + u"XXX 取得node服務"_s + xHost + u" 錯誤: "_s + plat::errorText(e));
        return false;
    }
}

// The result is the post's own: a refused or failed post is a failure.
bool HttpService::doLineNotify(
    const QString &xUrl, const QString &xToken, const QString &xMessage, QStringList &xResult)
{
    QString response;
    QStringList reply;
    // The token travels as a form field, and httpPost logs the address but not the fields. The
    // reply lines are dropped; only the result and the log lines reach the caller.
    return httpPost(u"Dorv Line notify"_s, xUrl, response, { u"message="_s + xMessage, u"TOKEN="_s + xToken },
        xResult, &reply, 10);
}

namespace {

// The JSON body of a Telegram message.
struct TteleGram {
    QString chat_id;
    QString text;
    QByteArray toJson() const
    {
        // QJsonDocument escapes quotes and line breaks in the message, so any text can be sent.
        // For chat 1 and text "hi" it gives {"chat_id":"1","text":"hi"}.
        return QJsonDocument(QJsonObject { { u"chat_id"_s, chat_id }, { u"text"_s, text } })
            .toJson(QJsonDocument::Compact);
    }
};

} // namespace

// The bot token is masked in every log line.
bool HttpService::doTelegramNotify(const QString &xUrl, const QString &xToken, const QString &xID,
    const QString &xMessage, QStringList &xResult, QStringList &xResponse)
{
    // The address is a pattern holding "{token}"; the message and chat id do not go into it but
    // into the JSON file.
    const QString url = QString(xUrl).replace(u"{token}"_s, xToken).trimmed();
    const QString file = JoinPath(Glb->MyDataPath, plat::now().toString(u"hh-mm-ss-zzz"_s) + u".json"_s);
    {
        // The block closes the file, which flushes it, before curlPost opens it by name. A file
        // that cannot be created raises before the token is listed as a secret.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw plat::Error(u"Cannot create file \""_s + file + u'"');
        const TteleGram telegram { xID, xMessage };
        f.write(telegram.toJson() + "\r\n");
    }
    // The token is part of the address, and curlPost logs the address, so it must be listed before
    // the call.
    FLogSecrets.append(xToken);
    bool result = false;
    try {
        result = curlPost(u"Dorv telegram notify"_s, url, file, xResult, xResponse, 20);
    } catch (...) {
        // curlPost handles std::exception itself; this covers whatever else may escape, so the
        // token does not stay listed. removeOne takes out a single entry and leaves an equal one
        // added elsewhere.
        FLogSecrets.removeOne(xToken);
        throw;
    }
    FLogSecrets.removeOne(xToken);
    return result;
}
