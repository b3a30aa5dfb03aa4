// Serial ports by their Windows names: "COM1".."COMn" map to device paths
// through the INI section "SerialPorts" (key "COM3" = "/dev/ttyUSB0"; default
// "/dev/ttyS<n-1>"). A write opens the port at 9600 baud, 8 data bits, no
// parity, one stop bit, writes the bytes and closes it again.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace plat {

// How a serial write ended.
enum class SerialResult { Written, NotOpened, NotConfigured, NotWritten };

// True for "COMn" (any letter case, n at least 1).
QN_CORE_EXPORT bool isComPortName(const QString &port);
// The device path of a "COMn" name read from iniFile; any other name passes unchanged.
QN_CORE_EXPORT QString serialDevicePath(const QString &port, const QString &iniFile);

class QN_CORE_EXPORT SerialPorts {
public:
    virtual ~SerialPorts() = default;
    // Opens devicePath exclusively at 9600 8N1, writes bytes, closes; error holds the system's text.
    virtual SerialResult write(const QString &devicePath, const QByteArray &bytes, QString &error) = 0;
};

// The installed service; without one, the terminal devices of this machine
// (termios: exclusive open, 9600 baud, 8N1, no flow control).
QN_CORE_EXPORT SerialPorts &serialPorts();
// Installs a service (nullptr: none); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<SerialPorts> installSerialPorts(std::shared_ptr<SerialPorts> service);

} // namespace plat
