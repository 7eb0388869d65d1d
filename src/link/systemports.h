#pragma once
// The system's serial ports, found without opening any of them: the tty class in
// sysfs names every terminal device with its driver and, for UARTs, its type.
// (QSerialPortInfo opens every 8250 UART to ask its type; done once a second that
// would raise and drop the modem lines of ports other programs may be using.)
#include <QList>
#include <QString>

#include "machineterminals.h"

namespace serial {

struct SystemPort {
    QString name;      // as the list shows it: "ttyUSB0"
    QString location;  // the device path: "/dev/ttyUSB0"
    bool operator==(const SystemPort&) const = default;
};

// Whether a tty of the class is a serial port worth listing. hasDevice: the tty has a
// device behind it (virtual consoles and pseudo-terminals have none); driver: that
// device's driver; uartType: the content of its "type" attribute, empty when absent.
bool isSerialPort(const QString& name, bool hasDevice, const QString& driver, const QString& uartType);

// The serial ports of a tty class folder ("/sys/class/tty"), sorted by device path.
QList<SystemPort> scanSystemPorts(const QString& ttyClassFolder = QStringLiteral("/sys/class/tty"),
                                  const QString& deviceFolder = QStringLiteral("/dev"));

// Why a path the user gave cannot be a serial device, or an empty text when it can.
// The machine's own terminals (own) are refused, whatever the path calls them; so is
// a terminal that is some process's controlling terminal (a shell's, an editor's, read
// from procFolder) and a pseudo-terminal of another user. A pseudo-terminal a program
// opened to serve a device (as zuno-sim does) passes.
QString devicePathProblem(const QString& path, const MachineTerminals& own,
                          const QString& procFolder = QStringLiteral("/proc"));
QString devicePathProblem(const QString& path);

// Whether the device at path may be opened for reading and writing by this user, as
// far as can be told without opening it; true for a port with no device path.
bool mayOpen(const QString& devicePath);

}  // namespace serial
