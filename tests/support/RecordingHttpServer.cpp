/*
 * Runs a Python HTTP server as a child process and talks to it through files in a temporary
 * folder. Scripted answers go out in answers.json, and recorded requests come back from
 * requests.jsonl, one JSON object a line. The port is the first line the child prints, so
 * construction blocks until that line comes or the wait for it fails.
 */
#include "support/RecordingHttpServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace qntest {

RecordingHttpServer::RecordingHttpServer()
{
    m_process.start(pythonProgram(), { sourcePath(u"tests/support/http_recorder.py"_s), m_dir.path() });
    // Without a line from the child the text is empty, toUInt gives 0, and port() reports the
    // failed start.
    m_port = quint16(helperFirstLine(m_process).toUInt());
}

RecordingHttpServer::~RecordingHttpServer()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString RecordingHttpServer::baseUrl() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port);
}

void RecordingHttpServer::setAnswers(const QList<HttpAnswer> &answers)
{
    QJsonArray list;
    // Bodies travel as Base64, since a JSON string holds Unicode text and not arbitrary bytes.
    for (const HttpAnswer &a : answers)
        list.append(
            QJsonObject { { u"status"_s, a.status }, { u"body"_s, QString::fromLatin1(a.body.toBase64()) },
                { u"contentType"_s, QString::fromLatin1(a.contentType) } });
    QFile file(m_dir.filePath(u"answers.json"_s));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(list).toJson());
}

QList<RecordedRequest> RecordingHttpServer::requests() const
{
    QList<RecordedRequest> result;
    QFile file(m_dir.filePath(u"requests.jsonl"_s));
    // No file yet reads as no requests.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        RecordedRequest r;
        r.method = o.value(u"method"_s).toString().toLatin1();
        r.target = o.value(u"target"_s).toString().toUtf8();
        const QJsonObject headers = o.value(u"headers"_s).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            r.headers.insert(it.key().toLatin1(), it.value().toString().toUtf8());
        r.body = QByteArray::fromBase64(o.value(u"body"_s).toString().toLatin1());
        result.append(r);
    }
    return result;
}

} // namespace qntest
