// The system's serial ports found from the tty class folder, without opening any
// device; and the check of a device path the user names.
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "link/systemports.h"
#include "shellterminal.h"

class TestSystemPorts : public QObject {
    Q_OBJECT
private slots:
    void isSerialPort_data();
    void isSerialPort();
    void scansAFolder();
    void devicePathProblem_data();
    void devicePathProblem();
    void shellTerminalIsRefused();

private:
    QTemporaryDir mLinks;
};

void TestSystemPorts::isSerialPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasDevice");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("listed");
    QTest::newRow("USB adapter") << "ttyUSB0" << true << "ftdi_sio" << "" << true;
    QTest::newRow("CDC ACM") << "ttyACM0" << true << "cdc_acm" << "" << true;
    QTest::newRow("8250 UART that is there") << "ttyS0" << true << "serial8250" << "4\n" << true;
    QTest::newRow("8250 slot without a UART") << "ttyS5" << true << "serial8250" << "0\n" << false;
    QTest::newRow("8250 without a type attribute") << "ttyS6" << true << "serial8250" << "" << false;
    QTest::newRow("other UART driver with a type") << "ttyAMA0" << true << "uart-pl011" << "83\n" << true;
    QTest::newRow("virtual console") << "tty1" << false << "" << "" << false;
    QTest::newRow("console alias") << "console" << false << "" << "" << false;
    QTest::newRow("Bluetooth") << "rfcomm0" << false << "" << "" << true;
}

void TestSystemPorts::isSerialPort()
{
    QFETCH(QString, name);
    QFETCH(bool, hasDevice);
    QFETCH(QString, driver);
    QFETCH(QString, type);
    QTEST(serial::isSerialPort(name, hasDevice, driver, type), "listed");
}

void TestSystemPorts::scansAFolder()
{
    // A tty class folder as sysfs lays it out: each tty a folder, a "device" link for
    // those with hardware behind them, whose "driver" names the driver.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    const auto tty = [&](const QString& name, const QString& driver, const QByteArray& type) {
        QVERIFY(dir.mkpath(QStringLiteral("class/%1").arg(name)));
        if (!driver.isEmpty()) {
            QVERIFY(dir.mkpath(QStringLiteral("devices/%1").arg(name)));
            QVERIFY(dir.mkpath(QStringLiteral("drivers/%1").arg(driver)));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("devices/%1").arg(name)),
                                dir.filePath(QStringLiteral("class/%1/device").arg(name))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("drivers/%1").arg(driver)),
                                dir.filePath(QStringLiteral("devices/%1/driver").arg(name))));
        }
        if (!type.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("class/%1/type").arg(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(type);
        }
    };
    tty("ttyUSB1", "ftdi_sio", {});
    tty("ttyS1", "serial8250", "0\n");
    tty("tty3", {}, {});
    tty("ttyS0", "serial8250", "4\n");
    tty("ttyUSB0", "pl2303", {});
    tty("rfcomm0", {}, {});
    const QList<serial::SystemPort> ports = serial::scanSystemPorts(dir.filePath("class"), "/dev");
    QList<serial::SystemPort> want{{"rfcomm0", "/dev/rfcomm0"},
                                   {"ttyS0", "/dev/ttyS0"},
                                   {"ttyUSB0", "/dev/ttyUSB0"},
                                   {"ttyUSB1", "/dev/ttyUSB1"}};
    QCOMPARE(ports, want);

    // A UART that carries the kernel console is the machine's: not offered.
    tty("ttyS2", "serial8250", "4\n");
    QVERIFY(dir.mkpath("class/console"));
    QFile active(dir.filePath("class/console/active"));
    QVERIFY(active.open(QIODevice::WriteOnly));
    active.write("ttyS0 tty0\n");
    active.close();
    want.removeAt(1);
    want.insert(1, {"ttyS2", "/dev/ttyS2"});
    QCOMPARE(serial::scanSystemPorts(dir.filePath("class"), "/dev"), want);
}

void TestSystemPorts::devicePathProblem_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("problem");
    QTest::newRow("nothing typed") << "  " << "No device path was given.";
    QTest::newRow("no such path") << "/dev/no-such-adapter" << "There is no device /dev/no-such-adapter.";
    QTest::newRow("a folder") << "/dev" << "/dev is not a serial device.";
    QTest::newRow("a plain file") << "/bin/sh" << "/bin/sh is not a serial device.";
    // A character device passes (whether it is a serial line shows when it is opened).
    QTest::newRow("a character device") << "/dev/null" << "";
    // The machine's own terminals, told by their device numbers (never opened here).
    QTest::newRow("the console") << "/dev/console" << "/dev/console is not a serial port for a module.";
    QTest::newRow("the controlling terminal") << "/dev/tty" << "/dev/tty is not a serial port for a module.";
    QTest::newRow("the pseudo-terminal multiplexer") << "/dev/ptmx" << "/dev/ptmx is not a serial port for a module.";
    if (QFileInfo::exists("/dev/tty1"))
        QTest::newRow("a virtual terminal") << "/dev/tty1" << "/dev/tty1 is not a serial port for a module.";
    // Under another name the device is the same.
    QVERIFY(mLinks.isValid());
    QFile::link("/dev/console", mLinks.filePath("my-module"));
    QFile::link("/dev/pts/ptmx", mLinks.filePath("adapter"));
    QTest::newRow("a link to the console") << mLinks.filePath("my-module")
                                            << mLinks.filePath("my-module") + " is not a serial port for a module.";
    if (QFileInfo::exists("/dev/pts/ptmx"))
        QTest::newRow("a link to the multiplexer in /dev/pts")
            << mLinks.filePath("adapter") << mLinks.filePath("adapter") + " is not a serial port for a module.";
}

void TestSystemPorts::devicePathProblem()
{
    QFETCH(QString, path);
    QTEST(serial::devicePathProblem(path), "problem");
}

// A pseudo-terminal of our own is a device; once a shell runs on it as its controlling
// terminal it is a person's terminal and is refused, naming the shell. Nothing here
// writes to it: the check reads /proc only.
void TestSystemPorts::shellTerminalIsRefused()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    QCOMPARE(serial::devicePathProblem(slave), QString());

    const ShellOnTerminal shell(slave, {master});
    QVERIFY(shell.pid > 0);
    const QString expected =
        QStringLiteral("%1 is the terminal of sh (process %2), not a serial port for a module.").arg(slave).arg(shell.pid);
    QTRY_COMPARE(serial::devicePathProblem(slave), expected);
    ::close(master);
}

QTEST_GUILESS_MAIN(TestSystemPorts)
#include "test_systemports.moc"
