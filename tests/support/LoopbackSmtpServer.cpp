#include "support/LoopbackSmtpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace Qt::StringLiterals;

namespace qntest {

bool LoopbackSmtpServer::start(QString *error)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    m_port = probe.serverPort();
    probe.close();
    // The Debian python3 carries the aiosmtpd package.
    m_process.start(QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s,
        { u"-m"_s, u"aiosmtpd"_s, u"-n"_s, u"-l"_s, host(), u"-c"_s, u"aiosmtpd.handlers.Mailbox"_s,
            m_box.path() + u"/box"_s });
    if (!m_process.waitForStarted(10000)) {
        if (error)
            *error = u"aiosmtpd did not start: "_s + m_process.errorString();
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    if (error)
        *error = u"aiosmtpd does not accept connections"_s;
    return false;
}

void LoopbackSmtpServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString LoopbackSmtpServer::host() const
{
    return u"127.0.0.1:"_s + QString::number(m_port);
}

QList<QByteArray> LoopbackSmtpServer::mails() const
{
    QList<QByteArray> result;
    QDir dir(m_box.path() + u"/box/new"_s);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            result.append(f.readAll());
    }
    return result;
}

} // namespace qntest
