/*
 * Derives a socket name from key and user, and uses that one name both to reach a running instance
 * and to listen for later ones. A caller asks with otherRunning or activateOther first and calls
 * listen afterwards.
 */
#include "shell/SingleInstance.h"

#include "platform/net/Sockets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
const QByteArray kRestore = "RESTORE\n";
constexpr int kWaitMs = 500;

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
    // 16 hex digits keep 64 bits of the hash, which makes a short name free of path characters.
    m_name = u"OnlyOne-"_s + QString::fromLatin1(hash.toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::InstallationKey(const QString &program, const QString &installFolder)
{
    const QFileInfo folder(installFolder);
    const QString canonical = folder.canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path then
    // serves.
    return program + u'|' + (canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical);
}

bool SingleInstance::otherRunning() const
{
    // Sends no data, so the handler set in listen finds no RESTORE in it and runs nothing.
    return plat::net::sendLocal(m_name, QByteArray(), kWaitMs);
}

bool SingleInstance::activateOther() const
{
    return plat::net::sendLocal(m_name, kRestore, kWaitMs);
}

bool SingleInstance::listen(std::function<void()> onActivate)
{
    m_onActivate = std::move(onActivate);
    // A second call keeps the listener and swaps only the callback.
    if (!m_listener)
        m_listener = std::make_unique<plat::net::LocalListener>([this](const QByteArray &data) {
            if (data.contains(kRestore.trimmed()) && m_onActivate)
                m_onActivate();
        });
    return m_listener->listen(m_name);
}

#include "moc_SingleInstance.cpp"
