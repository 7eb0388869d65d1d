#include "systemports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace serial {

bool isSerialPort(const QString& name, bool hasDevice, const QString& driver, const QString& uartType)
{
    // Bluetooth serial links have no device of their own.
    if (name.startsWith(QLatin1String("rfcomm"))) return true;
    if (!hasDevice) return false;
    // A PC reserves a row of 8250 UARTs whether or not the hardware is there; type 0
    // (unknown) is a slot with no UART.
    if (driver == QLatin1String("serial8250") || !uartType.isEmpty()) {
        bool ok = false;
        const int type = uartType.trimmed().toInt(&ok);
        return ok && type != 0;
    }
    return true;
}

QList<SystemPort> scanSystemPorts(const QString& ttyClassFolder, const QString& deviceFolder)
{
    QList<SystemPort> ports;
    const QDir folder(ttyClassFolder);
    // The ttys the kernel console writes to (a serial console, "ttyS0") are the
    // machine's, not a module's line.
    QStringList consoles;
    QFile active(folder.filePath(QStringLiteral("console/active")));
    if (active.open(QIODevice::ReadOnly))
        consoles = QString::fromLatin1(active.read(4096)).simplified().split(QLatin1Char(' '));
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (consoles.contains(name)) continue;
        const QString tty = folder.filePath(name);
        const QFileInfo device(tty + QStringLiteral("/device"));
        const bool hasDevice = device.exists();
        const QString driver = hasDevice ? QFileInfo(QFileInfo(tty + QStringLiteral("/device/driver")).symLinkTarget()).fileName()
                                         : QString();
        QString type;
        QFile typeFile(tty + QStringLiteral("/type"));
        if (typeFile.open(QIODevice::ReadOnly)) type = QString::fromLatin1(typeFile.read(16));
        if (isSerialPort(name, hasDevice, driver, type))
            ports.append({name, QDir(deviceFolder).filePath(name)});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SystemPort& a, const SystemPort& b) { return a.location < b.location; });
    return ports;
}

QString devicePathProblem(const QString& path) { return devicePathProblem(path, machineTerminals()); }

QString devicePathProblem(const QString& path, const MachineTerminals& own, const QString& procFolder)
{
    if (path.trimmed().isEmpty()) return QStringLiteral("No device path was given.");
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("There is no device %1.").arg(path);
    if (!S_ISCHR(info.st_mode)) return QStringLiteral("%1 is not a serial device.").arg(path);
    const DeviceNumber device{::major(info.st_rdev), ::minor(info.st_rdev)};
    if (isMachineTerminal(device, own)) return QStringLiteral("%1 is not a serial port for a module.").arg(path);
    if (const std::optional<ProcessStat> holder = terminalHolder(device, procFolder))
        return QStringLiteral("%1 is the terminal of %2 (process %3), not a serial port for a module.")
            .arg(path, holder->command)
            .arg(holder->pid);
    if (isPseudoTerminal(device) && info.st_uid != ::geteuid())
        return QStringLiteral("%1 is another user's terminal, not a serial port for a module.").arg(path);
    return {};
}

bool mayOpen(const QString& devicePath)
{
    return devicePath.isEmpty() || ::access(QFile::encodeName(devicePath).constData(), R_OK | W_OK) == 0;
}

}  // namespace serial
