#pragma once
// The real serial backend: QSerialPort behind the SerialPort interface.
#include <memory>

#include "portlist.h"
#include "serialport.h"

class QSerialPort;

class QtSerialPort : public SerialPort {
    Q_OBJECT
public:
    // name: what the port list shows; location: the device path or system name that
    // QSerialPort opens (for example a pseudo-terminal's /dev/pts/N).
    QtSerialPort(QString name, QString location, QObject* parent = nullptr);
    ~QtSerialPort() override;

    QString name() const override { return mName; }
    void close() override;
    bool open(const LineSettings& settings) override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override;
    void discardOutput() override;
    QByteArray readAll() override;
    QString devicePath() const override { return mLocation; }
    QString openFailure() const override { return mOpenFailure; }

    // Acts on an error the serial port reports (a QSerialPort::SerialPortError): the
    // port is lost only when its device is really gone. Public so that a test can hand
    // it the errors a noisy line produces now and then.
    void handleError(int error);

private:
    bool deviceGone() const;  // hung up, unplugged or removed, not just in error
    void reportLost(const QString& why);

    QString mName;
    QString mLocation;
    QString mOpenFailure;
    std::unique_ptr<QSerialPort> mPort;
    bool mOpened = false;  // open, and not yet reported lost
    quint64 mOpenings = 0;  // successful opens so far
};

// Makes the list follow the system's serial ports, sorted by system location so the
// indices stay stable between runs; a device path the user names opens through this
// backend too. Nothing is opened to find the ports.
void addSystemSerialPorts(PortList& list);
