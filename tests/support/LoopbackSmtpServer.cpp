/*
 * Runs aiosmtpd as a child process and reads back the mail it stores. start() chooses the port and
 * waits for the server to listen; mails() reads the files under the temporary folder, which stay
 * there after stop().
 */
#include "support/LoopbackSmtpServer.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

using namespace Qt::StringLiterals;

namespace qntest {

bool LoopbackSmtpServer::start(QString *error)
{
    // The system picks a free port for the probe, which must be closed before the child can bind
    // the same number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    m_port = probe.serverPort();
    probe.close();
    m_process.start(pythonProgram(),
        { u"-m"_s, u"aiosmtpd"_s, u"-n"_s, u"-l"_s, host(), u"-c"_s, u"aiosmtpd.handlers.Mailbox"_s,
            m_box.path() + u"/box"_s });
    QString reason;
    if (helperListens(m_process, m_port, &reason))
        return true;
    if (error)
        *error = u"aiosmtpd: "_s + reason;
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
    // A maildir keeps newly delivered messages in "new"; while that folder does not exist the list
    // is empty.
    QDir dir(m_box.path() + u"/box/new"_s);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            result.append(f.readAll());
    }
    return result;
}

} // namespace qntest
