#include "machineterminals.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace serial {
namespace {
// Linux's fixed character device majors of terminals that are not serial lines.
constexpr unsigned kPtyMaster = 2;           // old-style pseudo-terminal masters
constexpr unsigned kVirtualTerminal = 4;     // minors below 64: tty0..tty63
constexpr unsigned kTerminalAliases = 5;     // minors below 64: tty, console, ptmx, ttyprintk
constexpr unsigned kConsoleMemory = 7;       // vcs, vcsa: a virtual terminal's screen
constexpr unsigned kFirstSerialMinor = 64;   // majors 4 and 5 carry serial lines from here

QByteArray readSmall(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}
}  // namespace

bool isMachineTerminal(DeviceNumber device, const MachineTerminals& own)
{
    if (device.major == kPtyMaster || device.major == kConsoleMemory) return true;
    if ((device.major == kVirtualTerminal || device.major == kTerminalAliases) && device.minor < kFirstSerialMinor)
        return true;
    if (own.controlling && *own.controlling == device) return true;
    return own.consoles.contains(device);
}

std::optional<DeviceNumber> characterDeviceNumber(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    return DeviceNumber{::major(info.st_rdev), ::minor(info.st_rdev)};
}

std::optional<DeviceNumber> decodeTerminalNumber(qint64 ttyNr)
{
    if (ttyNr <= 0) return std::nullopt;
    const auto n = quint64(ttyNr);
    return DeviceNumber{unsigned((n >> 8) & 0xfff), unsigned((n & 0xff) | ((n >> 12) & 0xfff00))};
}

std::optional<ProcessStat> parseProcessStat(const QByteArray& procStat)
{
    // "pid (command) state ppid pgrp session tty_nr ...": the command may hold blanks
    // and parentheses, so the fields after it are counted from its last ")".
    const qsizetype open = procStat.indexOf('(');
    const qsizetype close = procStat.lastIndexOf(')');
    if (open <= 0 || close < open) return std::nullopt;
    bool ok = false;
    ProcessStat process;
    process.pid = procStat.left(open).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    process.command = QString::fromUtf8(procStat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = procStat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 5) return std::nullopt;
    process.session = fields[3].toLongLong(&ok);
    if (!ok) return std::nullopt;
    const qint64 ttyNr = fields[4].toLongLong(&ok);
    if (!ok) return std::nullopt;
    process.terminal = decodeTerminalNumber(ttyNr);
    return process;
}

std::optional<ProcessStat> terminalHolder(DeviceNumber device, const QString& procFolder)
{
    const QDir proc(procFolder);
    std::optional<ProcessStat> holder;
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number) continue;
        const std::optional<ProcessStat> process = parseProcessStat(readSmall(proc.filePath(entry + QStringLiteral("/stat"))));
        if (!process || process->terminal != device) continue;
        // The session's leader (the shell) names the terminal best; else the first.
        if (process->pid == process->session) return process;
        if (!holder || process->pid < holder->pid) holder = process;
    }
    return holder;
}

bool isPseudoTerminal(DeviceNumber device)
{
    // Unix 98 pseudo-terminal slaves: majors 136 to 143.
    return device.major >= 136 && device.major <= 143;
}

std::optional<DeviceNumber> controllingTerminalOf(const QByteArray& procStat)
{
    // "pid (command) state ppid pgrp session tty_nr ...": the command may hold blanks
    // and parentheses, so the fields are counted from its last ")".
    const qsizetype close = procStat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = procStat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 5) return std::nullopt;
    bool ok = false;
    const qint64 ttyNr = fields[4].toLongLong(&ok);
    return ok ? decodeTerminalNumber(ttyNr) : std::nullopt;
}

std::optional<DeviceNumber> parseDeviceNumber(const QByteArray& text)
{
    const QList<QByteArray> parts = text.trimmed().split(':');
    if (parts.size() != 2) return std::nullopt;
    bool majorOk = false;
    bool minorOk = false;
    const unsigned major = parts[0].toUInt(&majorOk);
    const unsigned minor = parts[1].toUInt(&minorOk);
    if (!majorOk || !minorOk) return std::nullopt;
    return DeviceNumber{major, minor};
}

MachineTerminals machineTerminals(const QString& procStat, const QString& ttyClassFolder)
{
    MachineTerminals own;
    own.controlling = controllingTerminalOf(readSmall(procStat));
    // The kernel console may be a serial port ("ttyS0"): it is then the machine's.
    const QDir ttys(ttyClassFolder);
    for (const QByteArray& name : readSmall(ttys.filePath(QStringLiteral("console/active"))).simplified().split(' ')) {
        if (name.isEmpty() || name.contains('/') || name.startsWith('.')) continue;
        const QString dev = ttys.filePath(QString::fromLatin1(name) + QStringLiteral("/dev"));
        if (const auto number = parseDeviceNumber(readSmall(dev))) own.consoles.append(*number);
    }
    return own;
}

}  // namespace serial
