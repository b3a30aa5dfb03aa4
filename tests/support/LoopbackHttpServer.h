// A small HTTP/1.1 server on the loopback interface, served from the test's own
// event loop: each request gets the next canned answer and is recorded.
#pragma once
#include <QByteArray>
#include <QList>
#include <QTcpServer>

namespace qntest {

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query
    QByteArray body;
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

class LoopbackHttpServer : public QObject {
public:
    LoopbackHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    void answer(const HttpAnswer &answer) { m_answers.append(answer); }
    const QList<HttpRequest> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket);
    QTcpServer m_server;
    QList<HttpAnswer> m_answers;
    QList<HttpRequest> m_requests;
};

} // namespace qntest
