// Plain sockets of this machine: a named local channel of the user (one
// instance finding another), a short TCP read (a time server), the network
// interfaces. POSIX calls only: a start-up loads no network library for them.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace plat::net {

// The socket file of a local channel: the name in the temporary folder.
QN_CORE_EXPORT QString localChannelPath(const QString &name);

// Connects to the listener of the name and sends data (nothing: only asks
// whether one listens); false when no listener takes it within timeoutMs.
QN_CORE_EXPORT bool sendLocal(const QString &name, const QByteArray &data, int timeoutMs);

// Listens on a local channel of the name: the socket file is the user's only
// (mode 0600, and a peer of another user is refused), removed when this ends.
// Data sent by a peer reaches onData on the thread of the event loop.
class QN_CORE_EXPORT LocalListener {
public:
    explicit LocalListener(std::function<void(const QByteArray &)> onData);
    ~LocalListener();
    LocalListener(const LocalListener &) = delete;
    LocalListener &operator=(const LocalListener &) = delete;

    // False when another listener answers on the name or the socket cannot be
    // made; a socket file nobody answers on (left by an ended instance) is replaced.
    bool listen(const QString &name);
    bool isListening() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Connects to host:port and reads until the peer closes or sends nothing for
// idleMs; empty when it cannot connect within connectMs.
QN_CORE_EXPORT QByteArray readTcp(const QString &host, quint16 port, int connectMs, int idleMs);

struct QN_CORE_EXPORT NetworkInterface {
    QString name;
    QString hardwareAddress; // "AA:BB:CC:DD:EE:FF"; empty without one
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false; // an IPv4 or IPv6 address is assigned
};

QN_CORE_EXPORT QList<NetworkInterface> networkInterfaces();

} // namespace plat::net
