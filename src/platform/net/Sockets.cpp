/*
 * Offers a one-way local channel between processes of the same user, a blocking TCP reader and a
 * list of network interfaces, directly on system sockets. sendLocal() connects to a socket file in
 * the temporary folder and writes its bytes. LocalListener publishes that file in listen(), then
 * accepts and reads through Qt notifiers, so it needs a running event loop and passes what arrives
 * to its callback. listen() first uses sendLocal() to find out whether another listener already
 * answers.
 */
#include "platform/net/Sockets.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace plat::net {

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Gives the descriptor away: the caller must close it, and the destructor then finds -1 and
    // does nothing.
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray local = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero, which the memset() has already supplied. With
    // Linux's 108-byte field, 107 bytes fit and 108 are refused.
    if (local.isEmpty() || size_t(local.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
    return true;
}

void setTimeouts(int fd, int timeoutMs)
{
    timeval tv {};
    // 1500 ms is split into 1 s and 500000 µs. Zero means no limit to the system, not an immediate
    // time-out.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// Waits for the events on the descriptor; false on a time-out or an error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;) {
        // An interrupted wait starts again with the full time. An error or hang-up on the
        // descriptor also counts as ready, so callers must learn the real state from their next
        // call on it.
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

} // namespace

QString localChannelPath(const QString &name)
{
    return QDir::tempPath() + u'/' + name;
}

// True means the system took all the bytes, not that the listener has read them. Empty data only
// connects, which listen() uses as a probe. A failure may come after part of the data was sent.
bool sendLocal(const QString &name, const QByteArray &data, int timeoutMs)
{
    sockaddr_un address;
    if (!socketAddress(localChannelPath(name), address))
        return false;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return false;
    setTimeouts(fd.get(), timeoutMs);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    qsizetype sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, a listener that closes early would raise SIGPIPE and end this
        // process; with it the call just fails. A partial send continues from the new offset.
        const ssize_t n = ::send(fd.get(), data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Lives on the heap at a fixed address, because the notifier callbacks hold a pointer to it. A
// negative fd means not listening.
struct LocalListener::Impl {
    struct Peer {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
    };

    std::function<void(const QByteArray &)> onData;
    Fd fd;
    QString path;
    // Device and inode identify the socket file this listener made, so that stop() can tell it
    // from a later one at the same path.
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<Peer> peers;

    void acceptPeers()
    {
        // One notification may stand for several waiting connections, so the queue is drained
        // until accept4() reports none left, which works because the listening socket does not
        // block.
        for (;;) {
            const int peer = ::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            ucred credentials {};
            socklen_t length = sizeof credentials;
            // The kernel reports which user connected. A peer of another user, or one that cannot
            // be checked, is closed unread, and the loop goes on to the next.
            if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
                || credentials.uid != ::getuid()) {
                ::close(peer);
                continue;
            }
            auto *peerNotifier = new QSocketNotifier(peer, QSocketNotifier::Read);
            QObject::connect(
                peerNotifier, &QSocketNotifier::activated, peerNotifier, [this, peer] { readPeer(peer); });
            peers.push_back({ peer, peerNotifier });
        }
    }

    // Collects what is available now and passes it on in one piece. The stream has no message
    // borders: 1300 waiting bytes are read as 512, 512 and 276 and arrive together, but bytes sent
    // later come in another callback.
    void readPeer(int peer)
    {
        QByteArray data;
        bool ended = false;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n > 0) {
                data.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the sender closed its end. EAGAIN only means nothing more for now, so
            // that peer stays open.
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        // The peer list is brought up to date before onData runs outside code, and no member is
        // used after that call. A probe that sends nothing never reaches the callback.
        if (ended)
            closePeer(peer);
        if (!data.isEmpty() && onData)
            onData(data);
    }

    void closePeer(int peer)
    {
        for (auto it = peers.begin(); it != peers.end(); ++it) {
            if (it->fd != peer)
                continue;
            // Called from the notifier's own signal: deleted once it has returned.
            it->notifier->setEnabled(false);
            it->notifier->deleteLater();
            ::close(it->fd);
            // Erasing invalidates the iterator, so the loop has to end here.
            peers.erase(it);
            return;
        }
    }

    void stop()
    {
        for (Peer &peer : peers) {
            // Each notifier goes before its descriptor is closed, so none watches a number the
            // system may hand out again.
            delete peer.notifier;
            ::close(peer.fd);
        }
        peers.clear();
        notifier.reset();
        // A listener that never started, or was already stopped, has no file to remove.
        if (fd.get() < 0)
            return;
        fd.reset();
        // The file is removed only while it is still this listener's.
        struct stat now { };
        // If another listener has since renamed its own socket onto this path, the inode differs
        // and the file stays.
        if (::lstat(QFile::encodeName(path).constData(), &now) == 0 && now.st_dev == device
            && now.st_ino == inode)
            ::unlink(QFile::encodeName(path).constData());
    }
};

LocalListener::LocalListener(std::function<void(const QByteArray &)> onData) : d(std::make_unique<Impl>())
{
    d->onData = std::move(onData);
}

LocalListener::~LocalListener()
{
    d->stop();
}

bool LocalListener::isListening() const
{
    return d->fd.get() >= 0;
}

bool LocalListener::listen(const QString &name)
{
    if (isListening())
        return true;
    const QString path = localChannelPath(name);
    sockaddr_un target;
    // A successful connection means a live listener owns the name, so this one gives up. A file
    // left by a dead process refuses the connection and is replaced by the rename below.
    if (!socketAddress(path, target) || sendLocal(name, QByteArray(), 500))
        return false;

    // Made in a folder of this user's, closed to others before it is renamed
    // into place: nobody connects in between.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + u"/qn-channel-XXXXXX"_s);
    // mkdtemp() writes the chosen name over the X characters in place, so folder holds the real
    // path from here on.
    if (!::mkdtemp(folder.data()))
        return false;
    const QByteArray staging = folder + "/s";
    sockaddr_un address;
    bool ok = socketAddress(QFile::decodeName(staging), address);
    Fd fd(ok ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1);
    // The order matters: bind() creates the file, chmod() limits it to its owner, and listen()
    // makes it accept before rename() shows it under the public name. The rename also replaces a
    // stale file in one step.
    ok = fd.get() >= 0 && ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && ::chmod(staging.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd.get(), 8) == 0
        && ::rename(staging.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(staging.constData());
    ::rmdir(folder.constData());
    struct stat made { };
    if (!ok || ::lstat(QFile::encodeName(path).constData(), &made) != 0)
        return false;

    d->path = path;
    d->device = made.st_dev;
    d->inode = made.st_ino;
    // Ownership moves only after everything has succeeded; on the earlier returns the local Fd
    // closes the socket.
    d->fd.reset(fd.release());
    d->notifier = std::make_unique<QSocketNotifier>(d->fd.get(), QSocketNotifier::Read);
    Impl *impl = d.get();
    QObject::connect(
        d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [impl] { impl->acceptPeers(); });
    return true;
}

QByteArray readTcp(const QString &host, quint16 port, int connectMs, int idleMs)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // The name lookup blocks for as long as the resolver takes; connectMs does not cover it.
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return QByteArray();
    std::unique_ptr<addrinfo, void (*)(addrinfo *)> list(found, ::freeaddrinfo);
    for (const addrinfo *a = found; a; a = a->ai_next) {
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (fd.get() < 0)
            continue;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
            int error = 0;
            socklen_t length = sizeof error;
            // A non-blocking connect() normally reports EINPROGRESS. The socket turns writable
            // once the attempt is decided, and SO_ERROR then tells success from failure. connectMs
            // applies to each address, so two silent ones can take twice as long.
            if (errno != EINPROGRESS || !waitFor(fd.get(), POLLOUT, connectMs)
                || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                continue;
        }
        QByteArray data;
        char buffer[1024];
        // idleMs limits each wait, not the whole read, so a server that keeps sending is read
        // until it closes.
        while (waitFor(fd.get(), POLLIN, idleMs)) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                break;
            data.append(buffer, n);
        }
        // A time-out, the end of the stream and a read error all return what has arrived so far.
        // After one connection no further address is tried, and an empty result does not tell
        // silence from failure.
        return data;
    }
    return QByteArray();
}

QList<NetworkInterface> networkInterfaces()
{
    QList<NetworkInterface> result;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs *a = list; a; a = a->ifa_next) {
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        // The system lists one entry per interface and address, so an interface with a link, an
        // IPv4 and an IPv6 entry appears three times; they are merged by name.
        auto it = std::find_if(
            result.begin(), result.end(), [&name](const NetworkInterface &i) { return i.name == name; });
        if (it == result.end()) {
            result.append(NetworkInterface { name, QString(), bool(a->ifa_flags & IFF_UP),
                bool(a->ifa_flags & IFF_RUNNING), bool(a->ifa_flags & IFF_LOOPBACK), false });
            // append() may move the elements, so the iterator is taken anew.
            it = result.end() - 1;
        }
        // An entry may carry no address; its interface still stays in the result.
        if (!a->ifa_addr)
            continue;
        const int family = a->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            it->hasAddress = true;
        } else if (family == AF_PACKET) {
            // Link-level entries hold the hardware address as raw bytes, sll_halen of them: 02 and
            // 1b become "02:1B".
            const auto *link = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
            const QByteArray raw(reinterpret_cast<const char *>(link->sll_addr), link->sll_halen);
            it->hardwareAddress = raw.isEmpty() ? QString() : QString::fromLatin1(raw.toHex(':').toUpper());
        }
    }
    ::freeifaddrs(list);
    return result;
}

} // namespace plat::net
