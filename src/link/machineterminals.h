#pragma once
// Terminals of the machine itself, told apart from a module's serial line by device
// number rather than by name (a link or a copied device node has another name):
// the console, the controlling terminal, virtual terminals and the pseudo-terminal
// multiplexer. Opening one of them to talk to a module would set the line of, and
// write into, the machine's own console. Nothing here opens a device.
#include <QList>
#include <QString>
#include <compare>
#include <optional>

namespace serial {

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
    auto operator<=>(const DeviceNumber&) const = default;
};

// The terminals that belong to this machine and this program's session.
struct MachineTerminals {
    std::optional<DeviceNumber> controlling;  // the session's terminal, if it has one
    QList<DeviceNumber> consoles;              // the devices the kernel console writes to
};

// Whether a character device is one of the machine's terminals: fixed numbers (the
// controlling-terminal alias, the console alias, the pseudo-terminal multiplexer,
// virtual terminals and their screen memory, old-style pseudo-terminal masters), or
// one of `own`.
bool isMachineTerminal(DeviceNumber device, const MachineTerminals& own);

// The number of the character device at path (links followed, nothing opened), or
// nothing when path is no character device.
std::optional<DeviceNumber> characterDeviceNumber(const QString& path);

// The terminal number of /proc/<pid>/stat ("tty_nr") as a device number; nothing for 0.
std::optional<DeviceNumber> decodeTerminalNumber(qint64 ttyNr);
// The controlling terminal's number out of the text of /proc/self/stat.
std::optional<DeviceNumber> controllingTerminalOf(const QByteArray& procStat);
// "4:64\n", as sysfs gives a device's number.
std::optional<DeviceNumber> parseDeviceNumber(const QByteArray& text);

// A process as /proc/<pid>/stat tells it: its number, its command name, its session
// and its controlling terminal.
struct ProcessStat {
    qint64 pid = 0;
    QString command;
    qint64 session = 0;
    std::optional<DeviceNumber> terminal;
};
std::optional<ProcessStat> parseProcessStat(const QByteArray& procStat);

// The process whose controlling terminal the device is (a shell, an editor), the
// session's leader where it can be told: such a terminal is a person's, never a
// module's line. Nothing when no process holds it. Read from procFolder's "*/stat".
std::optional<ProcessStat> terminalHolder(DeviceNumber device, const QString& procFolder = QStringLiteral("/proc"));

// Whether the device is a pseudo-terminal (a Unix 98 one, /dev/pts/N).
bool isPseudoTerminal(DeviceNumber device);

// Read from /proc and sysfs, never from the devices.
MachineTerminals machineTerminals(const QString& procStat = QStringLiteral("/proc/self/stat"),
                                  const QString& ttyClassFolder = QStringLiteral("/sys/class/tty"));

}  // namespace serial
