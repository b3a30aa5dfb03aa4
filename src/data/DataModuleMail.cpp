// Mail and notifications.
#include "data/dmBase.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/net/Smtp.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

void SendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText);
void SendMailSMTP(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText);

namespace {

struct Attachment {
    QString file;
    QByteArray type;
};

// The type of an attachment in a list: the first text found in the upper-cased name.
QByteArray attachmentType(const QString &file)
{
    static const QList<QPair<QString, QByteArray>> table = {
        {u".PDF"_s, "image/pdf"}, {u".DOC"_s, "image/doc"}, {u".DOCX"_s, "image/doc"},
        {u".XLS"_s, "image/xls"}, {u".XLSX"_s, "image/xls"}, {u".TXT"_s, "image/text"},
        {u".JPG"_s, "image/jpeg"}, {u".PNG"_s, "image/png"}, {u".GIF"_s, "image/gif"},
        {u".TIF"_s, "image/tif"}, {u".ZIP"_s, "image/pdf"}, {u".RAR"_s, "image/pdf"}};
    const QString upper = file.toUpper();
    for (const auto &[text, type] : table)
        if (upper.contains(text))
            return type;
    return QByteArray();
}

// A header value in Big5, encoded when it is not plain ASCII.
QByteArray headerText(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        return text.toLatin1();
    return "=?big5?B?" + plat::codepage::toAnsi(text).toBase64() + "?=";
}

QByteArray addressHeader(const QString &text)
{
    return plat::net::mailAddresses(text).join(u", "_s).toUtf8();
}

QByteArray wrapped(const QByteArray &base64)
{
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray crlf(const QByteArray &bytes)
{
    QByteArray out = bytes;
    out.replace("\r\n", "\n").replace('\r', '\n');
    return out.replace("\n", "\r\n");
}

} // namespace

void SendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText)
{
    SendMailSMTP(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject, xHost, xFileName, xBody,
        xHtml, xErrorText);
}

void SendMailSMTP(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText)
{
    xErrorText.clear();
    QList<Attachment> attachments;
    if (!xFileName.contains(u"||"_s)) {
        if (!xFileName.isEmpty() && QFileInfo(xFileName).isFile())
            attachments.append({xFileName, "image/pdf"});
    } else {
        QString list = xFileName;
        while (!list.isEmpty()) {
            const QString name = CutToken(list, u"||"_s);
            const QByteArray type = attachmentType(name);
            if (type.isEmpty()) {
                plat::MessageRequest request;
                request.type = plat::DialogType::Information;
                request.text = name + u" 附加檔名:"_s + QFileInfo(name).suffix().left(6) + u" 不能當附件.略過此檔."_s;
                plat::messages().show(request);
                continue;
            }
            attachments.append({name, type});
        }
    }
    const bool multipart = !attachments.isEmpty() || xFileName.contains(u"||"_s);

    QByteArray message;
    message += "From: " + addressHeader(xFromEMail) + "\r\n";
    if (!xSysManagerEMail.isEmpty())
        message += "Reply-To: " + addressHeader(xSysManagerEMail) + "\r\n";
    message += "To: " + addressHeader(xToEMail) + "\r\n";
    if (!xCCEmail.isEmpty())
        message += "Cc: " + addressHeader(xCCEmail) + "\r\n";
    message += "Subject: " + headerText(xSubject) + "\r\n";
    message += "Date: " + QLocale::c().toString(plat::now(), u"ddd, dd MMM yyyy hh:mm:ss t"_s).toLatin1() + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    const QByteArray body = crlf(plat::codepage::toAnsi(xBody));
    if (!multipart) {
        message += QByteArray("Content-Type: ") + (xHtml ? "text/html" : "text/plain") + "; charset=big5\r\n";
        message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
        message += body;
    } else {
        const QByteArray boundary = "=_qn_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        for (const Attachment &a : attachments) {
            QFile file(a.file);
            if (!file.open(QIODevice::ReadOnly))
                throw plat::Error(u"Cannot open file \""_s + a.file + u'"');
            const QByteArray name = headerText(QFileInfo(a.file).fileName());
            message += "--" + boundary + "\r\n";
            message += "Content-Type: " + a.type + "; name=\"" + name + "\"\r\n";
            message += "Content-Transfer-Encoding: base64\r\n";
            message += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
            message += wrapped(file.readAll().toBase64());
        }
        message += "--" + boundary + "\r\n";
        message += "Content-Type: text/html; charset=big5\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        message += body + "\r\n";
        message += "--" + boundary + "--\r\n";
    }
    plat::net::SmtpEnvelope envelope;
    envelope.host = xHost;
    const QStringList from = plat::net::mailAddresses(xFromEMail);
    envelope.from = from.isEmpty() ? QString() : from.first();
    envelope.recipients = plat::net::mailAddresses(xToEMail);
    if (!xCCEmail.isEmpty())
        envelope.recipients += plat::net::mailAddresses(xCCEmail);
    if (!xBccEMail.isEmpty())
        envelope.recipients += plat::net::mailAddresses(xBccEMail);
    const QString error = plat::net::sendMail(envelope, message);
    if (!error.isEmpty())
        xErrorText = u"XXX 傳出email錯誤:"_s + error;
}

QString TdmBase::DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml)
{
    QString result;
    try {
        SendMail(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject, xHost, xFileName, xBody,
            xHtml, result);
    } catch (const plat::Error &e) {
        result = e.message();
    } catch (const std::exception &e) {
        result = QString::fromUtf8(e.what());
    }
    return result;
}

QString TdmBase::SupportMail(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::SupportMail"_s);
}

// The result is the post's own: a refused or failed post is a failure.
bool TdmBase::doLineNotify(const QString &xUrl, const QString &xToken, const QString &xMessage, QStringList &xResult)
{
    QString response;
    QStringList reply;
    return httpPost(u"Dorv Line notify"_s, xUrl, response, {u"message="_s + xMessage, u"TOKEN="_s + xToken},
        xResult, &reply, 10);
}

// The bot token is masked in every log line.
bool TdmBase::doTelegramNotify(const QString &xUrl, const QString &xToken, const QString &xID,
    const QString &xMessage, QStringList &xResult, QStringList &xResponse)
{
    const QString url = QString(xUrl).replace(u"{token}"_s, xToken).trimmed();
    const QString file = JoinPath(Glb->MyDataPath, plat::now().toString(u"hh-mm-ss-zzz"_s) + u".json"_s);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw plat::Error(u"Cannot create file \""_s + file + u'"');
        const QJsonObject telegram{{u"chat_id"_s, xID}, {u"text"_s, xMessage}};
        f.write(QJsonDocument(telegram).toJson(QJsonDocument::Compact) + "\r\n");
    }
    FLogSecrets.append(xToken);
    bool result = false;
    try {
        result = curlPost(u"Dorv telegram notify"_s, url, file, xResult, xResponse, 20);
    } catch (...) {
        FLogSecrets.removeOne(xToken);
        throw;
    }
    FLogSecrets.removeOne(xToken);
    return result;
}
