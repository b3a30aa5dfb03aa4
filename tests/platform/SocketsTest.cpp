// The local channel, the short TCP read and the interface list, over real
// sockets of this machine.
#include "platform/net/Sockets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives names such as "qn-test-" plus 12 hex digits, 20 characters in all. The random part keeps
// runs at the same time, or a socket file left by an earlier run, from meeting on one path, and
// the short form helps it fit the small fixed array of sockaddr_un.
QString uniqueName()
{
    return u"qn-test-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs this thread's event loop while it waits, because signals such as the server's newConnection
// are delivered there. After 3 seconds it returns without a word, so the caller must check the
// condition itself afterwards.
void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(LocalChannel, DeliversWhatAPeerSendsAndCleansUp)
{
    const QString name = uniqueName();
    const QString path = plat::net::localChannelPath(name);
    EXPECT_FALSE(plat::net::sendLocal(name, "x", 200)) << "nobody listens yet";
    QByteArray received;
    {
        // The callback writes to a variable declared outside this block, so that outlives the
        // listener. The end of the block destroys the listener, and the check on the vanished file
        // relies on that.
        plat::net::LocalListener listener([&](const QByteArray &data) { received += data; });
        ASSERT_TRUE(listener.listen(name));
        struct stat file { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &file), 0);
        EXPECT_TRUE(S_ISSOCK(file.st_mode));
        EXPECT_EQ(file.st_mode & 0777, 0600u) << "the user's only";

        plat::net::LocalListener second([](const QByteArray &) {});
        EXPECT_FALSE(second.listen(name)) << "a live listener is never replaced";

        EXPECT_TRUE(plat::net::sendLocal(name, "RESTORE\n", 500));
        waitUntil([&] { return received.contains("RESTORE"); });
        EXPECT_EQ(received, "RESTORE\n");
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket file goes with its listener";
    EXPECT_FALSE(plat::net::sendLocal(name, QByteArray(), 200));
}

TEST(LocalChannel, ReplacesTheFileOfAnEndedInstance)
{
    const QString name = uniqueName();
    const QByteArray path = QFile::encodeName(plat::net::localChannelPath(name));
    // A socket file left behind: bound once, nobody listens on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first: the memcpy below copies the path without its terminator, and the zeros behind
    // it end the string.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the file in the file system and close() does not remove it. As listen() was
    // never called, the file stays there with nobody to answer.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    bool got = false;
    plat::net::LocalListener listener([&](const QByteArray &) { got = true; });
    ASSERT_TRUE(listener.listen(name));
    EXPECT_TRUE(plat::net::sendLocal(name, "hello", 500));
    waitUntil([&] { return got; });
    EXPECT_TRUE(got);
}

TEST(ReadTcp, ReadsUntilThePeerClosesAndGivesNothingWithoutAPeer)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // Runs on the test's thread, from the event loop in waitUntil. disconnectFromHost() closes
    // only after the pending bytes are written, so the reader gets the whole line and then the end
    // of the stream.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        peer->write("2026,12,14,08,30,05,120\r\n");
        peer->disconnectFromHost();
    });
    QByteArray reply;
    bool done = false;
    // readTcp gets a thread of its own because the server answers from this thread's event loop; a
    // blocking read here would keep the server from ever replying.
    std::thread reader([&] {
        reply = plat::net::readTcp(u"localhost"_s, server.serverPort(), 1000, 1000);
        done = true;
    });
    waitUntil([&] { return done; });
    reader.join();
    EXPECT_EQ(reply, "2026,12,14,08,30,05,120\r\n");

    // Taken before close(), since a server that no longer listens reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_TRUE(plat::net::readTcp(u"127.0.0.1"_s, port, 300, 300).isEmpty());
    EXPECT_TRUE(plat::net::readTcp(u"no-such-host.invalid"_s, 37, 300, 300).isEmpty());
}

TEST(NetworkInterfaces, ListsTheLoopbackWithItsFlags)
{
    const QList<plat::net::NetworkInterface> all = plat::net::networkInterfaces();
    auto lo = std::find_if(all.begin(), all.end(), [](const auto &i) { return i.name == u"lo"_s; });
    // Fatal on purpose of the lines below: they dereference the iterator, which must not be end().
    ASSERT_NE(lo, all.end());
    EXPECT_TRUE(lo->loopback);
    EXPECT_TRUE(lo->up);
    EXPECT_TRUE(lo->hasAddress);
    // The outer group is optional, so an interface without a hardware address passes with an empty
    // string. "00:1A:2B" matches; lower-case digits or a trailing colon do not.
    const QRegularExpression hex(u"^([0-9A-F]{2}(:[0-9A-F]{2})*)?$"_s);
    for (const auto &i : all)
        EXPECT_TRUE(hex.match(i.hardwareAddress).hasMatch()) << i.hardwareAddress.toStdString();
}
