// Telling an adapter from another that takes its name: read from a sysfs tree made in a
// temporary folder the way the kernel lays it out.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "link/hardwareidentity.h"

namespace {
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// /sys/devices/...: a USB device folder (with or without a serial number) holding an
// interface holding the tty; /sys/class/tty/NAME/device links to the interface.
struct FakeSysfs {
    QTemporaryDir root;
    QString classFolder() const { return root.filePath("class/tty"); }

    void usbAdapter(const QString& tty, const QString& socket, const QByteArray& serial)
    {
        const QString device = root.filePath("devices/pci0000:00/usb1/" + socket);
        const QString interface = device + "/" + socket + ":1.0";
        QVERIFY(QDir().mkpath(interface + "/" + tty));
        write(device + "/idVendor", "0403\n");
        write(device + "/idProduct", "6001\n");
        if (!serial.isEmpty()) write(device + "/serial", serial + "\n");
        link(tty, interface);
    }
    void platformPort(const QString& tty)
    {
        const QString device = root.filePath("devices/platform/serial8250/" + tty);
        QVERIFY(QDir().mkpath(device));
        link(tty, device);
    }
    void noDevice(const QString& tty) { QVERIFY(QDir().mkpath(classFolder() + "/" + tty)); }
    void link(const QString& tty, const QString& target)
    {
        QVERIFY(QDir().mkpath(classFolder() + "/" + tty));
        QVERIFY(QFile::link(target, classFolder() + "/" + tty + "/device"));
    }
    QString devicePath(const QString& relative) const
    {
        return QFileInfo(root.filePath(relative)).canonicalFilePath();
    }
};
}  // namespace

class TestHardwareIdentity : public QObject {
    Q_OBJECT
private slots:
    void identities();
    void anotherAdapterUnderTheName();
};

void TestHardwareIdentity::identities()
{
    FakeSysfs sys;
    sys.usbAdapter("ttyUSB0", "1-1", "A10K5Z3");
    sys.usbAdapter("ttyUSB1", "1-2.4", "");
    sys.platformPort("ttyS0");
    sys.noDevice("pts0");
    const QString folder = sys.classFolder();
    QCOMPARE(serial::hardwareIdentity("ttyUSB0", folder), QString("usb 0403:6001 serial A10K5Z3"));
    // No serial number: the socket it sits in.
    QCOMPARE(serial::hardwareIdentity("ttyUSB1", folder), QString("usb 0403:6001 at 1-2.4"));
    QCOMPARE(serial::hardwareIdentity("ttyS0", folder), sys.devicePath("devices/platform/serial8250/ttyS0"));
    QCOMPARE(serial::hardwareIdentity("pts0", folder), QString());
    QCOMPARE(serial::hardwareIdentity("ttyUSB9", folder), QString());
    // Names that would leave the class folder are no ttys of it.
    QCOMPARE(serial::hardwareIdentity("../class/tty/ttyUSB0", folder), QString());
    QCOMPARE(serial::hardwareIdentity("..", folder), QString());
    QCOMPARE(serial::hardwareIdentity("", folder), QString());
}

// The same name, another adapter: the identity tells them apart; the same adapter in
// another socket keeps its identity by its serial number.
void TestHardwareIdentity::anotherAdapterUnderTheName()
{
    FakeSysfs before;
    before.usbAdapter("ttyUSB0", "1-1", "A10K5Z3");
    FakeSysfs otherAdapter;
    otherAdapter.usbAdapter("ttyUSB0", "1-1", "B77");
    FakeSysfs sameAdapterMoved;
    sameAdapterMoved.usbAdapter("ttyUSB0", "1-3", "A10K5Z3");
    FakeSysfs noSerialBefore;
    noSerialBefore.usbAdapter("ttyUSB0", "1-1", "");
    FakeSysfs noSerialElsewhere;
    noSerialElsewhere.usbAdapter("ttyUSB0", "1-3", "");
    const auto id = [](const FakeSysfs& s) { return serial::hardwareIdentity("ttyUSB0", s.classFolder()); };
    QVERIFY(id(before) != id(otherAdapter));
    QCOMPARE(id(before), id(sameAdapterMoved));
    QVERIFY(id(noSerialBefore) != id(noSerialElsewhere));
}

QTEST_APPLESS_MAIN(TestHardwareIdentity)
#include "test_hardwareidentity.moc"
