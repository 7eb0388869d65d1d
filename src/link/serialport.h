#pragma once
// The window reaches serial ports only through these two interfaces, so the
// application can hand it real ports and the tests scripted ones.
#include <QByteArray>
#include <QObject>
#include <functional>
#include <QString>
#include <QStringList>

class Turntable;

// The line settings the window applies on every open, in the order it applies them.
struct LineSettings {
    qint32 baudRate = 57600;
    int dataBits = 8;
    bool ctsFlowControl = false;
    bool dtrFlowControl = false;
    bool parity = false;  // false: no parity
    int stopBits = 1;
    bool xonXoff = true;
};

class SerialPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPort() override = default;

    virtual QString name() const = 0;
    // Closes the port if it is open; closing a closed port is no error.
    virtual void close() = 0;
    // Applies the settings in the struct's order, opens, drives RTS low and resets
    // the port. Returns whether the port is open.
    virtual bool open(const LineSettings& settings) = 0;
    // False from the moment the port is closed or reported lost.
    virtual bool isOpen() const = 0;
    // Takes the bytes without waiting for the line; they leave as it allows. Returns
    // false when the port could not take them (a lost port).
    virtual bool write(const QByteArray& bytes) = 0;
    // Bytes written that have not left yet: the line is held (the module's XOFF) or
    // slow. Never waits.
    virtual qint64 bytesToWrite() const = 0;
    // Gives up the bytes that have not left; the port stays open.
    virtual void discardOutput() = 0;
    virtual QByteArray readAll() = 0;
    // How long reading rests after a read that found bytes, so that a stream is taken
    // in batches (see QtSerialPort). A port that hands its bytes over in its own way
    // ignores it.
    virtual void setReadPause(int milliseconds) { Q_UNUSED(milliseconds); }
    // The device file behind the port, empty when it has none (a simulated module).
    virtual QString devicePath() const { return {}; }
    // What tells this device from another that takes its name later (hardwareidentity.h),
    // read now. Empty when nothing can: a path the user named is whatever device is
    // there now. A port that lives in the program (a simulated module) is its own.
    virtual QString hardwareIdentity() const { return QStringLiteral("port ") + name(); }
    // Why the last open failed, in words; empty when there is nothing to add.
    virtual QString openFailure() const { return {}; }
    // The turntable under the module on the other end, when that module is simulated;
    // nullptr for every real line.
    virtual Turntable* turntable() { return nullptr; }

signals:
    void readyRead();
    // The port went away while open (adapter pulled, device closed, failed write).
    void lost(const QString& why);
};

// The system's list of serial ports, in a stable enumeration order. The catalog owns
// its ports and never destroys one while it lives: a port that goes away and comes
// back under the same name is the same object.
class PortCatalog {
public:
    virtual ~PortCatalog() = default;
    // The ports that are there now, in list order.
    virtual QStringList portNames() const = 0;
    SerialPort* port(int index);
    // The port of this name, there or gone; nullptr for a name never listed. Where
    // several ports share a name, nth picks one of them, in list order.
    virtual SerialPort* portNamed(const QString& name, int nth = 0) = 0;
    // Whether this port of the catalog is there now.
    virtual bool isPresent(const SerialPort* port) const = 0;
    // Looks at the system's ports again. Returns whether portNames() changed since the
    // last look.
    virtual bool refresh() = 0;
    // Called whenever the catalog itself changes what it lists (ports added, taken out
    // or put back by the program); the system's own changes are learnt by watching
    // deviceFolders().
    virtual void onChanged(std::function<void()> changed) { (void)changed; }
    // Folders where the device nodes of the listed ports come and go; empty when the
    // catalog lists no device of the system.
    virtual QStringList deviceFolders() const { return {}; }
    // A port for a device the system does not list (a pseudo-terminal, a link under
    // /dev/serial/by-id), named by its path and listed from now on; nullptr when the
    // catalog cannot make one.
    virtual SerialPort* addDevicePath(const QString& path) = 0;
};

inline SerialPort* PortCatalog::port(int index)
{
    const QStringList names = portNames();
    if (index < 0 || index >= names.size()) return nullptr;
    return portNamed(names[index], int(names.mid(0, index).count(names[index])));
}
