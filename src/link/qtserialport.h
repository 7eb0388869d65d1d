#pragma once
// The real serial backend: QSerialPort behind the SerialPort interface.
#include <QTimer>
#include <memory>

#include "portlist.h"
#include "serialport.h"

class QSerialPort;
class QSocketNotifier;

class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    // name: what the port list shows; location: the device path or system name that
    // QSerialPort opens (for example a pseudo-terminal's /dev/pts/N).
    QtSerialPort(QString name, QString location, QObject* parent = nullptr);

    // A stream is read in batches: once bytes are read, the device is not listened to
    // for this long (unless more is already waiting), so a module that streams a few
    // bytes every millisecond wakes the program some fifty times a second, not at every
    // arrival. A reply that follows a quiet spell is read at once.
    static constexpr int kReadPauseMs = 20;
    ~QtSerialPort() override;

    QString name() const override { return mName; }
    void close() override;
    bool open(const LineSettings& settings) override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override;
    void discardOutput() override;
    QByteArray readAll() override;
    void setReadPause(int milliseconds) override;
    QString devicePath() const override { return mLocation; }
    QString openFailure() const override { return mOpenFailure; }
    // A system port: its adapter as sysfs describes it. A path the user named: unknown.
    QString hardwareIdentity() const override;

    // Acts on an error the serial port reports (a QSerialPort::SerialPortError): the
    // port is lost only when its device is really gone. Public so that a test can hand
    // it the errors a noisy line produces now and then.
    void handleError(int error);

private:
    bool deviceGone() const;  // hung up, unplugged or removed, not just in error
    void reportLost(const QString& why);
    QSocketNotifier* readNotifier() const;
    void pauseReading();

    QString mName;
    QString mLocation;
    QString mOpenFailure;
    std::unique_ptr<QSerialPort> mPort;
    bool mOpened = false;  // open, and not yet reported lost
    quint64 mOpenings = 0;  // successful opens so far
    QTimer mReadPause;
};

// Makes the list follow the system's serial ports, sorted by system location so the
// indices stay stable between runs; a device path the user names opens through this
// backend too. Nothing is opened to find the ports.
void addSystemSerialPorts(PortList& list);
