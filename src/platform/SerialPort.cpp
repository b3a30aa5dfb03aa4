/*
 * Sends bytes to a serial line and turns Windows port names into device paths. serialDevicePath
 * yields the path that the write method expects, and serialPorts picks the service to call: the
 * one placed by installSerialPorts, or a built-in one for terminal devices while the shared slot
 * is empty. The built-in one opens, configures and closes the device within each write, so it
 * holds no port between calls.
 */
#include "platform/SerialPort.h"

#include "platform/Ini.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

class TerminalPorts : public SerialPorts {
public:
    SerialResult write(const QString &devicePath, const QByteArray &bytes, QString &error) override
    {
        const QByteArray path = QFile::encodeName(devicePath);
        // O_NOCTTY keeps the device from becoming the process's controlling terminal, and
        // O_CLOEXEC keeps programs started meanwhile from inheriting it.
        const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return SerialResult::NotOpened;
        }
        const auto fail = [&](SerialResult result) {
            // errno is read first, because the calls that follow may change it.
            error = QString::fromLocal8Bit(std::strerror(errno));
            ::ioctl(fd, TIOCNXCL);
            ::close(fd);
            return result;
        };
        termios tio {};
        if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &tio) != 0)
            return fail(SerialResult::NotConfigured);
        ::cfmakeraw(&tio);
        tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0
            || ::tcsetattr(fd, TCSANOW, &tio) != 0)
            return fail(SerialResult::NotConfigured);
        qsizetype done = 0;
        // One call may take only part of the bytes, so the loop goes on from done, and an
        // interrupted call is repeated. Empty input skips the loop and counts as written.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(SerialResult::NotWritten);
            done += n;
        }
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return SerialResult::Written;
    }
};

std::shared_ptr<SerialPorts> &currentPorts()
{
    static std::shared_ptr<SerialPorts> service;
    return service;
}

} // namespace

bool isComPortName(const QString &port)
{
    static const QRegularExpression pattern(
        u"^COM([1-9][0-9]*)$"_s, QRegularExpression::CaseInsensitiveOption);
    return pattern.match(port.trimmed()).hasMatch();
}

QString serialDevicePath(const QString &port, const QString &iniFile)
{
    const QString name = port.trimmed().toUpper();
    if (!isComPortName(name))
        return port;
    // For example " com3 " becomes "COM3", which gives 3 and the fallback "/dev/ttyS2".
    const int number = name.mid(3).toInt();
    const QString fallback = u"/dev/ttyS"_s + QString::number(number - 1);
    if (iniFile.isEmpty())
        return fallback;
    return ini::readString(iniFile, u"SerialPorts"_s, name, fallback);
}

SerialPorts &serialPorts()
{
    static TerminalPorts terminals;
    if (currentPorts())
        return *currentPorts();
    return terminals;
}

std::shared_ptr<SerialPorts> installSerialPorts(std::shared_ptr<SerialPorts> service)
{
    // Copied before the slot is overwritten, so the replaced service lives on while the caller
    // keeps the result.
    std::shared_ptr<SerialPorts> previous = currentPorts();
    currentPorts() = std::move(service);
    return previous;
}

} // namespace plat
