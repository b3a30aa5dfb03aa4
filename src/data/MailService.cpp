// Mail and problem reports.
#include "data/MailService.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/net/Smtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// Builds a whole mail message as bytes in memory, headers first, then a plain body or attachment
// parts, and hands it to the SMTP layer with a separate envelope of sender and recipients. Text is
// turned into Big5 to match the charset the headers declare. SupportMail feeds this path: it reads
// a request and its history, fills an HTML template, gathers the attachment names and passes
// everything to DoMySendMail. Failures while building or sending come back from DoMySendMail as
// text, while SupportMail itself throws when a query fails or the template cannot be opened.
struct Attachment {
    QString file;
    QByteArray type;
};

// The type of an attachment in a list: the first text found in the upper-cased name.
QByteArray attachmentType(const QString &file)
{
    static const QList<QPair<QString, QByteArray>> table
        = { { u".PDF"_s, "image/pdf" }, { u".DOC"_s, "image/doc" }, { u".DOCX"_s, "image/doc" },
              { u".XLS"_s, "image/xls" }, { u".XLSX"_s, "image/xls" }, { u".TXT"_s, "image/text" },
              { u".JPG"_s, "image/jpeg" }, { u".PNG"_s, "image/png" }, { u".GIF"_s, "image/gif" },
              { u".TIF"_s, "image/tif" }, { u".ZIP"_s, "image/pdf" }, { u".RAR"_s, "image/pdf" } };
    const QString upper = file.toUpper();
    // Order decides: "a.docx" becomes "A.DOCX" and already matches ".DOC", so the ".DOCX" row is
    // not reached; both rows give the same type. No match returns an empty type, which the caller
    // takes as a refusal.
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
    // An encoded word: the charset, "b" for base64, then the Big5 bytes, so that the header line
    // itself stays ASCII.
    return "=?big5?B?" + plat::codepage::toAnsi(text).toBase64() + "?=";
}

// Uses the same address parser as the envelope, so the header and the delivery list split the text
// alike.
QByteArray addressHeader(const QString &text)
{
    return plat::net::mailAddresses(text).join(u", "_s).toUtf8();
}

// MIME limits base64 lines to 76 characters: 100 characters become a line of 76 and one of 24,
// each ended by CRLF. Empty input gives empty output.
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
    // CRLF is reduced to LF before lone CRs are converted; the other way round, each CRLF would
    // count as two line ends. "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    out.replace("\r\n", "\n").replace('\r', '\n');
    return out.replace("\n", "\r\n");
}

// The message through the SMTP server; xErrorText empty when sent.
void SendMailSMTP(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText);

void SendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText)
{
    SendMailSMTP(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject, xHost, xFileName,
        xBody, xHtml, xErrorText);
}

void SendMailSMTP(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
    const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
    const QString &xFileName, const QString &xBody, bool xHtml, QString &xErrorText)
{
    // The caller reads an empty text as sent, so an earlier error must not remain.
    xErrorText.clear();
    QList<Attachment> attachments;
    // Without "||" the whole text is one file name: it is attached with a fixed type and no look
    // at its extension, and is left out silently when no such file exists. With "||" it is a list
    // whose names are checked one by one.
    if (!xFileName.contains(u"||"_s)) {
        if (!xFileName.isEmpty() && QFileInfo(xFileName).isFile())
            attachments.append({ xFileName, "image/pdf" });
    } else {
        QString list = xFileName;
        while (!list.isEmpty()) {
            const QString name = CutToken(list, u"||"_s);
            const QByteArray type = attachmentType(name);
            // A refused name is reported in a message box and skipped; the mail still goes out
            // with the remaining files.
            if (type.isEmpty()) {
                plat::MessageRequest request;
                request.type = plat::DialogType::Information;
                request.text
                    = name + u" 附加檔名:"_s + QFileInfo(name).suffix().left(6) + u" 不能當附件.略過此檔."_s;
                plat::messages().show(request);
                continue;
            }
            attachments.append({ name, type });
        }
    }
    // A list keeps the multipart form even when all its names were refused.
    const bool multipart = !attachments.isEmpty() || xFileName.contains(u"||"_s);

    QByteArray message;
    message += "From: " + addressHeader(xFromEMail) + "\r\n";
    if (!xSysManagerEMail.isEmpty())
        message += "Reply-To: " + addressHeader(xSysManagerEMail) + "\r\n";
    message += "To: " + addressHeader(xToEMail) + "\r\n";
    if (!xCCEmail.isEmpty())
        message += "Cc: " + addressHeader(xCCEmail) + "\r\n";
    message += "Subject: " + headerText(xSubject) + "\r\n";
    // The C locale keeps day and month names in English, as mail dates require, whatever the
    // user's locale.
    message += "Date: " + QLocale::c().toString(plat::now(), u"ddd, dd MMM yyyy hh:mm:ss t"_s).toLatin1()
        + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    const QByteArray body = crlf(plat::codepage::toAnsi(xBody));
    if (!multipart) {
        message += QByteArray("Content-Type: ") + (xHtml ? "text/html" : "text/plain") + "; charset=big5\r\n";
        message += "Content-Transfer-Encoding: 8bit\r\n\r\n";
        message += body;
    } else {
        // The random 64-bit number makes it very unlikely that the boundary occurs inside a part,
        // which would cut that part short.
        const QByteArray boundary
            = "=_qn_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        for (const Attachment &a : attachments) {
            QFile file(a.file);
            // A listed file that cannot be opened ends the whole mail before anything is sent;
            // DoMySendMail turns the exception into its result text.
            if (!file.open(QIODevice::ReadOnly))
                throw plat::Error(u"Cannot open file \""_s + a.file + u'"');
            const QByteArray name = headerText(QFileInfo(a.file).fileName());
            message += "--" + boundary + "\r\n";
            message += "Content-Type: " + a.type + "; name=\"" + name + "\"\r\n";
            message += "Content-Transfer-Encoding: base64\r\n";
            // The empty line ends the headers of the part; what follows it is content.
            message += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
            message += wrapped(file.readAll().toBase64());
        }
        message += "--" + boundary + "\r\n";
        message += "Content-Type: text/html; charset=big5\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        message += body + "\r\n";
        // The trailing "--" marks the end of the last part.
        message += "--" + boundary + "--\r\n";
    }
    // Delivery follows the envelope, not the headers. Bcc addresses are added here and written to
    // no header, so the other recipients do not see them.
    plat::net::SmtpEnvelope envelope;
    envelope.host = xHost;
    const QStringList from = plat::net::mailAddresses(xFromEMail);
    // Several sender addresses may stand in the From header, but the envelope takes one, the
    // first.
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

} // namespace

// Joins two ways of failing into one text: an SMTP error arrives through the last argument with
// its "XXX" prefix, an exception arrives as its bare message.
QString MailService::DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail,
    const QString &xToEMail, const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject,
    const QString &xHost, const QString &xFileName, const QString &xBody, bool xHtml)
{
    QString result;
    try {
        SendMail(xFromEMail, xSysManagerEMail, xToEMail, xCCEmail, xBccEMail, xSubject, xHost, xFileName,
            xBody, xHtml, result);
    } catch (const plat::Error &e) {
        result = e.message();
    } catch (const std::exception &e) {
        result = QString::fromUtf8(e.what());
    }
    return result;
}

namespace {

// Blanks around the code are ignored, so " 3 " gives the text for 3; an unknown code gives an
// empty text.
QString priorityText(const QString &code)
{
    static const QMap<QString, QString> texts { { u"1"_s, u"1:最速件"_s }, { u"2"_s, u"2.速件"_s },
        { u"3"_s, u"3:一般"_s }, { u"4"_s, u"4:稍緩"_s }, { u"5"_s, u"5:未確認規格"_s },
        { u"9"_s, u"9:未排定"_s } };
    return texts.value(code.trimmed());
}

} // namespace

// Both members are references, so the context and the name string must outlive the service; a
// temporary name would leave FUserName dangling.
MailService::MailService(const DataContext &context, const QString &userName)
    : FContext(context), FUserName(userName)
{
}

// The two keys select the request in MTRWB and its history rows in MTRWC. An empty result means
// sent; a missing attachment folder and a mail error are returned as text starting with "XXX".
QString MailService::SupportMail(const QString &xKey1, const QString &xKey2)
{
    OwnQuery head = OwnQuery::company(FContext.Company, u"qryMain"_s);
    OwnQuery history = OwnQuery::company(FContext.Company, u"Query2"_s);
    FContext.PrepareSQL(&head, u" SELECT MTRWB.* FROM MTRWB WHERE WB001=:WB001 AND WB002=:WB002 "_s, false);
    if (!FContext.RunSQL(&head, QVariantList { xKey1, xKey2 }, 0, true))
        throw plat::Error(Glb->runSqlError);
    // Reads from the current row of head, which therefore has to stay open until the mail has been
    // put together.
    auto wb = [&](const QString &name) { return head.fieldByName(name).asString(); };

    QString historyText;
    FContext.PrepareSQL(
        &history, u" SELECT MTRWC.* FROM MTRWC WHERE WC001=:WC001 AND WC002=:WC002 ORDER BY WC003 "_s, false);
    if (!FContext.RunSQL(&history, QVariantList { xKey1, xKey2 }, 0, true))
        throw plat::Error(Glb->runSqlError);
    // Rows come in WC003 order and are appended as one HTML block each; without history the text
    // stays empty and so does its place in the template.
    for (history.first(); !history.eof(); history.next())
        historyText += QString(13, u' ') + u"<P>"_s + u"日    期:"_s
            + YmdToDisplay(history.fieldByName(u"WC004"_s).asString()) + u"<P>"_s + u"問題敘述說明:"_s
            + TextToHtmlLines(history.fieldByName(u"WC005"_s).asString()) + u"<P>"_s + u"處理說明:"_s
            + TextToHtmlLines(history.fieldByName(u"WC006"_s).asString()) + u"<P>"_s;

    const QString templateFile
        = QDir(plat::paths::toLocal(Glb->ExePath)).filePath(u"../REPORT/問題反應單.htm"_s);
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot open file \""_s + templateFile + u"\"."_s);
    const QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark decides the decoding: with it, its three bytes are dropped and the
    // rest is read as UTF-8; without it, the template is read in the ANSI code page.
    QString body = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                    : plat::codepage::fromAnsi(bytes);

    // Each flag that is "Y" adds its own piece, so several can stand side by side: WB025 "Y" with
    // WB035 "2" gives " 附件數: 2".
    QString notes;
    if (wb(u"WB025"_s) == u"Y")
        notes += u" 附件數: "_s + wb(u"WB035"_s);
    if (wb(u"WB026"_s) == u"Y")
        notes += u" 已報價,訂單單號: "_s + wb(u"WB019"_s);
    if (wb(u"WB027"_s) == u"Y")
        notes += u" 已回簽 "_s;
    if (wb(u"WB029"_s) == u"Y")
        notes += u" 已交件:"_s + YmdToDisplay(wb(u"WB021"_s));
    const QList<QPair<QString, QString>> fill { { u"單號"_s, wb(u"WB002"_s) },
        { u"單據日期"_s, YmdToDisplay(wb(u"WB004"_s)) }, { u"單位"_s, wb(u"WB006"_s) },
        { u"類別"_s, wb(u"WB007"_s) }, { u"處理順序"_s, priorityText(wb(u"WB012"_s)) },
        { u"單頭其它"_s, notes }, { u"狀態碼"_s, wb(u"WB013"_s) },
        { u"程式名稱"_s, wb(u"WB008"_s) + u"-"_s + wb(u"WB009"_s) },
        { u"問題描述"_s, TextToHtmlLines(wb(u"WB010"_s)) },
        { u"問題處理"_s, TextToHtmlLines(wb(u"WB011"_s)) }, { u"後續處理"_s, historyText } };
    // Each replacement works on the result of the one before, so an inserted value that itself
    // holds a later macro would have it replaced too.
    for (const auto &[name, value] : fill)
        body = ReplaceMacro(body, name, value);

    // WB014 "Y" makes the subject a closing notice, otherwise a problem report; the parentheses
    // keep the choice to that one piece.
    const QString subject = u"單號:"_s + wb(u"WB002"_s) + u" 發信者:"_s + FUserName + u" "_s + wb(u"WB024"_s)
        + (wb(u"WB014"_s) == u"Y" ? u" 問題結案通知 "_s : u" 問題反應單 "_s) + wb(u"WB008"_s) + u" "_s
        + wb(u"WB009"_s) + plat::now().toString(u"  yy-MM-dd HH:mm:ss"_s);

    QStringList attachments;
    if (wb(u"WB025"_s) == u"Y") {
        QString folder = JoinPath(Glb->AttachPath, FContext.DBName);
        // The folder is built as database, month, then both keys: a CREATE_DATE of "20240315"
        // gives "202403", followed by WB001-WB002.
        folder = JoinPath(folder, head.fieldByName(u"CREATE_DATE"_s).asString().left(6));
        folder = JoinPath(folder, wb(u"WB001"_s) + u"-"_s + wb(u"WB002"_s));
        const QDir dir(plat::paths::toLocal(folder));
        // The request claims attachments, so a missing folder stops the report before mailing; an
        // existing but empty folder does not.
        if (!dir.exists())
            return u"XXX 附件檔路徑不存在:"_s + folder;
        for (const QString &name : dir.entryList(QDir::Files))
            attachments.append(dir.filePath(name));
    }
    // The administrator's address serves as sender, reply address and Cc. Two or more files are
    // joined into a "||" list; a single one has no separator and takes the one-file path.
    const QString error = DoMySendMail(Glb->AdminMail, Glb->AdminMail, wb(u"WB016"_s).trimmed(),
        Glb->AdminMail, QString(), subject, Glb->SendMainServer, attachments.join(u"||"_s), body, true);
    return error.isEmpty() ? QString() : u"XXX ERR:"_s + error;
}
