#include "support/LoopbackHttpServer.h"

#include <QTcpSocket>

namespace qntest {

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system pick a free port, which port() and baseUrl() report afterwards.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray head = buffer->left(headerEnd);
                qsizetype length = 0;
                for (const QByteArray &line : head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // The body may come in later reads: with the blank line at offset 60 and a length
                // of 12, nothing is answered before 76 bytes are there.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                m_requests.append({ first.value(0), first.value(1), buffer->mid(headerEnd + 4, length) });
                buffer->clear();
                serve(socket);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

void LoopbackHttpServer::serve(QTcpSocket *socket)
{
    // With no answer queued the client gets a 404 instead of waiting for a reply.
    const HttpAnswer a
        = m_answers.isEmpty() ? HttpAnswer { 404, "not found", "text/plain" } : m_answers.takeFirst();
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status < 400 ? " OK" : " Error") + "\r\n";
    out += "Content-Type: " + a.contentType + "\r\nContent-Length: " + QByteArray::number(a.body.size())
        + "\r\nConnection: close\r\n\r\n" + a.body;
    socket->write(out);
    // Qt sends the bytes still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

} // namespace qntest
