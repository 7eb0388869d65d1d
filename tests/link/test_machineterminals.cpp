// The machine's own terminals are known by device number: the fixed numbers of the
// console, the controlling-terminal alias, virtual terminals and the pseudo-terminal
// multiplexer, plus the session's terminal and the kernel console's devices as /proc
// and sysfs name them. Nothing here opens a device.
#include <QtTest>

#include "link/machineterminals.h"

using serial::DeviceNumber;
using serial::MachineTerminals;
Q_DECLARE_METATYPE(std::optional<DeviceNumber>)

class TestMachineTerminals : public QObject {
    Q_OBJECT
private slots:
    void processStat_data();
    void processStat();
    void isMachineTerminal_data();
    void isMachineTerminal();
    void controllingTerminal_data();
    void controllingTerminal();
    void deviceNumberText_data();
    void deviceNumberText();
    void readsProcAndSysfs();
    void numbersOfRealPathsWithoutOpening();
};

void TestMachineTerminals::isMachineTerminal_data()
{
    QTest::addColumn<unsigned>("major");
    QTest::addColumn<unsigned>("minor");
    QTest::addColumn<bool>("refused");
    QTest::newRow("/dev/tty, the controlling terminal") << 5u << 0u << true;
    QTest::newRow("/dev/console") << 5u << 1u << true;
    QTest::newRow("/dev/ptmx") << 5u << 2u << true;
    QTest::newRow("/dev/ttyprintk") << 5u << 3u << true;
    QTest::newRow("callout of a UART (cua0)") << 5u << 64u << false;
    QTest::newRow("/dev/tty0, the current virtual terminal") << 4u << 0u << true;
    QTest::newRow("/dev/tty1") << 4u << 1u << true;
    QTest::newRow("/dev/tty63") << 4u << 63u << true;
    QTest::newRow("/dev/ttyS0") << 4u << 64u << false;
    QTest::newRow("/dev/ttyS31") << 4u << 95u << false;
    QTest::newRow("/dev/vcs1, a virtual terminal's screen") << 7u << 1u << true;
    QTest::newRow("old-style pty master /dev/ptyp0") << 2u << 0u << true;
    QTest::newRow("a pseudo-terminal slave /dev/pts/3") << 136u << 3u << false;
    QTest::newRow("the session's own pts/7") << 136u << 7u << true;
    QTest::newRow("USB adapter /dev/ttyUSB0") << 188u << 0u << false;
    QTest::newRow("CDC ACM /dev/ttyACM0") << 166u << 0u << false;
    QTest::newRow("the kernel console's serial port, ttyAMA0") << 204u << 64u << true;
    QTest::newRow("another ttyAMA1") << 204u << 65u << false;
    QTest::newRow("/dev/null") << 1u << 3u << false;
}

void TestMachineTerminals::isMachineTerminal()
{
    QFETCH(unsigned, major);
    QFETCH(unsigned, minor);
    QFETCH(bool, refused);
    MachineTerminals own;
    own.controlling = DeviceNumber{136, 7};
    own.consoles = {DeviceNumber{204, 64}, DeviceNumber{4, 0}};
    QCOMPARE(serial::isMachineTerminal({major, minor}, own), refused);
    // Without a session terminal or a console of its own, only the fixed numbers count.
    if (major == 136 || major == 204) QVERIFY(!serial::isMachineTerminal({major, minor}, MachineTerminals{}));
}

void TestMachineTerminals::controllingTerminal_data()
{
    QTest::addColumn<QByteArray>("procStat");
    QTest::addColumn<std::optional<DeviceNumber>>("terminal");
    QTest::newRow("no terminal") << QByteArray("42 (dravik-studio) S 1 42 42 0 -1 4194560 1 2\n")
                                 << std::optional<DeviceNumber>();
    QTest::newRow("pts/0") << QByteArray("42 (dravik-studio) S 1 42 42 34816 42 4194560\n")
                           << std::optional(DeviceNumber{136, 0});
    QTest::newRow("tty1") << QByteArray("42 (bash) S 1 42 42 1025 42 0\n") << std::optional(DeviceNumber{4, 1});
    QTest::newRow("a large minor, pts/300") << QByteArray("42 (x) S 1 42 42 1083436 42 0\n")
                                            << std::optional(DeviceNumber{136, 300});
    QTest::newRow("blanks and parentheses in the command")
        << QByteArray("42 (a) S 1 2 3 (b) R 1 42 42 34817 42 0\n") << std::optional(DeviceNumber{136, 1});
    QTest::newRow("cut short") << QByteArray("42 (x) S 1") << std::optional<DeviceNumber>();
    QTest::newRow("empty") << QByteArray() << std::optional<DeviceNumber>();
}

void TestMachineTerminals::controllingTerminal()
{
    QFETCH(QByteArray, procStat);
    QFETCH(std::optional<DeviceNumber>, terminal);
    QCOMPARE(serial::controllingTerminalOf(procStat), terminal);
}

void TestMachineTerminals::deviceNumberText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<DeviceNumber>>("number");
    QTest::newRow("ttyS0") << QByteArray("4:64\n") << std::optional(DeviceNumber{4, 64});
    QTest::newRow("no line end") << QByteArray("204:64") << std::optional(DeviceNumber{204, 64});
    QTest::newRow("empty") << QByteArray() << std::optional<DeviceNumber>();
    QTest::newRow("one number") << QByteArray("4\n") << std::optional<DeviceNumber>();
    QTest::newRow("words") << QByteArray("a:b\n") << std::optional<DeviceNumber>();
}

void TestMachineTerminals::deviceNumberText()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<DeviceNumber>, number);
    QCOMPARE(serial::parseDeviceNumber(text), number);
}

void TestMachineTerminals::readsProcAndSysfs()
{
    // A console on a serial port and on the current virtual terminal, as sysfs says.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    const auto put = [&](const QString& name, const QByteArray& text) {
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    put("tty/console/active", "ttyS1 tty0\n");
    put("tty/ttyS1/dev", "4:65\n");
    put("tty/tty0/dev", "4:0\n");
    put("stat", "7 (dravik studio) S 1 7 7 34818 7 0\n");
    const MachineTerminals own = serial::machineTerminals(dir.filePath("stat"), dir.filePath("tty"));
    QCOMPARE(own.controlling, std::optional(DeviceNumber{136, 2}));
    QCOMPARE(own.consoles, (QList<DeviceNumber>{{4, 65}, {4, 0}}));

    // A console name is a name in the tty folder, never a way out of it: names with a
    // "/" or starting with "." are passed over, though a "dev" file waits where they lead.
    put("tty/console/active", "../elsewhere ttyS1 sub/ttyX .hidden ..\n");
    put("elsewhere/dev", "4:70\n");
    put("tty/sub/ttyX/dev", "4:71\n");
    put("tty/.hidden/dev", "4:72\n");
    put("dev", "4:73\n");
    const MachineTerminals named = serial::machineTerminals(dir.filePath("stat"), dir.filePath("tty"));
    QCOMPARE(named.consoles, (QList<DeviceNumber>{{4, 65}}));

    // Nothing there: no terminals of its own, and no failure.
    const MachineTerminals none = serial::machineTerminals(dir.filePath("none"), dir.filePath("none"));
    QVERIFY(!none.controlling);
    QVERIFY(none.consoles.isEmpty());
}

void TestMachineTerminals::numbersOfRealPathsWithoutOpening()
{
    // stat only: these devices are never opened.
    QCOMPARE(serial::characterDeviceNumber("/dev/console"), std::optional(DeviceNumber{5, 1}));
    QCOMPARE(serial::characterDeviceNumber("/dev/ptmx"), std::optional(DeviceNumber{5, 2}));
    QCOMPARE(serial::characterDeviceNumber("/dev/null"), std::optional(DeviceNumber{1, 3}));
    QCOMPARE(serial::characterDeviceNumber("/dev"), std::optional<DeviceNumber>());
    QCOMPARE(serial::characterDeviceNumber("/no/such/device"), std::optional<DeviceNumber>());
    // Through a link, the number of what it points to.
    QTemporaryDir dir;
    QVERIFY(QFile::link("/dev/console", dir.filePath("module")));
    QCOMPARE(serial::characterDeviceNumber(dir.filePath("module")), std::optional(DeviceNumber{5, 1}));
}

// /proc/<pid>/stat: the command may hold blanks and parentheses; the fields after it
// are counted from its last ")". tty_nr 34818 is major 136, minor 2 (/dev/pts/2).
void TestMachineTerminals::processStat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("session");
    QTest::addColumn<int>("major");  // -1: no controlling terminal
    QTest::addColumn<int>("minor");
    QTest::newRow("a shell") << QByteArray("4242 (bash) S 4200 4242 4242 34818 4300 4194560 0 0\n") << true
                             << qint64(4242) << "bash" << qint64(4242) << 136 << 2;
    QTest::newRow("odd command") << QByteArray("77 (my (odd) prog) R 1 77 70 34824 0 0\n") << true << qint64(77)
                                 << "my (odd) prog" << qint64(70) << 136 << 8;
    QTest::newRow("no terminal") << QByteArray("1 (init) S 0 1 1 0 -1 4194560\n") << true << qint64(1) << "init"
                                 << qint64(1) << -1 << 0;
    QTest::newRow("cut short") << QByteArray("5 (x) S 1 5") << false << qint64(0) << "" << qint64(0) << -1 << 0;
    QTest::newRow("no pid") << QByteArray("(x) S 1 5 5 34818 0") << false << qint64(0) << "" << qint64(0) << -1 << 0;
}

void TestMachineTerminals::processStat()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    const std::optional<serial::ProcessStat> p = serial::parseProcessStat(text);
    QCOMPARE(p.has_value(), read);
    if (!p) return;
    QTEST(p->pid, "pid");
    QTEST(p->command, "command");
    QTEST(p->session, "session");
    QFETCH(int, major);
    QFETCH(int, minor);
    if (major < 0) {
        QVERIFY(!p->terminal);
    } else {
        QVERIFY(p->terminal);
        QCOMPARE(int(p->terminal->major), major);
        QCOMPARE(int(p->terminal->minor), minor);
    }
}

QTEST_APPLESS_MAIN(TestMachineTerminals)
#include "test_machineterminals.moc"
