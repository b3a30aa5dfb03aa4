#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
const QByteArray kRestore = "RESTORE\n";

// The operating-system user: its numeric id where there is one (the login
// name's variable may be empty or set to anything).
QString userIdentity()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QByteArray hash
        = QCryptographicHash::hash((key + u'|' + userIdentity()).toUtf8(), QCryptographicHash::Sha1);
    m_name = u"OnlyOne-"_s + QString::fromLatin1(hash.toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::InstallationKey(const QString &program, const QString &installFolder)
{
    const QFileInfo folder(installFolder);
    const QString canonical = folder.canonicalFilePath();
    return program + u'|' + (canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical);
}

bool SingleInstance::otherRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    const bool found = socket.waitForConnected(500);
    socket.abort();
    return found;
}

bool SingleInstance::activateOther() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(kRestore);
    const bool sent = socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen(std::function<void()> onActivate)
{
    m_onActivate = std::move(onActivate);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->readAll().contains(kRestore.trimmed()) && m_onActivate)
                        m_onActivate();
                });
            }
        });
    }
    if (m_server->isListening())
        return true;
    if (m_server->listen(m_name))
        return true;
    // A socket file left behind by an instance that ended without cleaning up.
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}
