// The real serial backend against a pseudo-terminal that the test creates: the test
// holds the master side and plays the module; the application opens the slave by path.
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSerialPort>
#include <QTabWidget>
#include <QtTest>
#include <atomic>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "link/qtserialport.h"
#include "windowfixture.h"

namespace {
// What the application wrote to a terminal's master side, waiting up to msecs for
// `want` bytes.
QByteArray readWritten(int master, int want, int msecs)
{
    QByteArray got;
    QDeadlineTimer deadline(msecs);
    while (got.size() < want && !deadline.hasExpired()) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0) break;
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, n);
    }
    return got;
}

struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    QString slavePath;

    PseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) slavePath = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        closeMaster();
        if (slave >= 0) ::close(slave);
    }
    bool ok() const { return master >= 0 && slave >= 0; }
    void closeMaster()
    {
        if (master >= 0) ::close(master);
        master = -1;
    }
    QByteArray readMaster(int want, int msecs = 2000) { return readWritten(master, want, msecs); }
    bool writeMaster(const QByteArray& bytes) { return ::write(master, bytes.constData(), bytes.size()) == bytes.size(); }
};

speed_t speedOf(qint32 rate)
{
    switch (rate) {
    case 300: return B300;
    case 1200: return B1200;
    case 9600: return B9600;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B0;
    }
}

// The window with the pseudo-terminal's slave as its stored port, opened at 57600;
// the "h" it sends on opening is read.
QtSerialPort* openOnPty(WindowFixture& f, PseudoTerminal& pty)
{
    auto* port = static_cast<QtSerialPort*>(f.ports.add(std::make_unique<QtSerialPort>("pty", pty.slavePath)));
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    f.open();
    return pty.readMaster(2) == "h\r" ? port : nullptr;
}

std::unique_ptr<SerialPort> makeRealPort(const QString& name, const QString& location)
{
    return std::make_unique<QtSerialPort>(name, location);
}

// A USB adapter as the system describes it: the test says which adapter is behind
// the device now (its serial number), as sysfs would.
class AdapterPort : public QtSerialPort {
public:
    AdapterPort(const QString& name, const QString& location, std::shared_ptr<QString> adapter)
        : QtSerialPort(name, location), mAdapter(std::move(adapter)) {}
    QString hardwareIdentity() const override { return *mAdapter; }

private:
    std::shared_ptr<QString> mAdapter;
};

PortList::Maker adapterMaker(std::shared_ptr<QString> adapter)
{
    return [adapter](const QString& name, const QString& location) -> std::unique_ptr<SerialPort> {
        return std::make_unique<AdapterPort>(name, location, adapter);
    };
}

// The window over the real backend with the given pseudo-terminals listed as the
// system's ports (named as given), device paths opened through the backend too, and
// no stored port: nothing is open.
WdwMain& openListing(WindowFixture& f, const QList<QPair<QString, PseudoTerminal*>>& listed)
{
    for (const auto& [name, pty] : listed) f.ports.add(std::make_unique<QtSerialPort>(name, pty->slavePath));
    f.ports.watchSystem({}, makeRealPort);
    return f.open();
}

// Points the link at target, in place of whatever it pointed to.
bool relink(const QString& link, const QString& target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

// A pseudo-terminal whose slave is still locked: it is there, and opening it fails.
struct LockedTerminal {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QString slavePath = master >= 0 && ::grantpt(master) == 0 ? QString::fromLocal8Bit(::ptsname(master)) : QString();
    ~LockedTerminal() { if (master >= 0) ::close(master); }
    bool unlock() { return ::unlockpt(master) == 0; }
    QByteArray readMaster(int want, int msecs = 2000) { return readWritten(master, want, msecs); }
};

// The window open on the port at `link` (a device path the user chose before), the
// "h" of the opening read; then the far end hangs up and the port is lost.
WdwMain* openThenLose(WindowFixture& f, PseudoTerminal& pty, const QString& link,
                      const PortList::Maker& maker = makeRealPort)
{
    if (!relink(link, pty.slavePath)) return nullptr;
    f.ports.watchSystem({}, maker);
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\nPORTNAME:" + link.toUtf8() + "\n");
    WdwMain& w = f.open();
    w.connectionTab()->TimerPortWatch->stop();  // the test looks when it wants to
    if (pty.readMaster(2) != "h\r") return nullptr;
    pty.closeMaster();
    if (!QTest::qWaitFor([&] { return !w.link()->mSerialPortAvailable; })) return nullptr;
    return f.logEvents().last() == "Lost serial port " + link ? &w : nullptr;
}

// "Other Device…" answered with path; the messages it brought.
QStringList enterDevicePath(WindowFixture& f, const QString& path)
{
    WdwMain& w = *f.window;
    const qsizetype before = f.prompter.shown.size();
    f.prompter.preparePath(path);
    w.connectionTab()->PopupSerialPort->setCurrentIndex(w.connectionTab()->PopupSerialPort->count() - 1);
    return f.prompter.shown.mid(before);
}

// A link to target at the end of a chain of folders, its path at least `length`
// characters long.
QString deepLink(const QTemporaryDir& dir, const QString& target, int length)
{
    QString folder = dir.path();
    while (folder.size() + 7 < length) folder += "/" + QString(60, QLatin1Char('d'));
    if (!QDir().mkpath(folder)) return {};
    const QString link = folder + "/module";
    return QFile::link(target, link) ? link : QString();
}

LineSettings fixedSettings(qint32 rate)
{
    LineSettings s;
    s.baudRate = rate;
    return s;
}
}  // namespace

class TestQtSerialPort : public QObject {
    Q_OBJECT
private slots:
    void lineSettingsApplied_data();
    void lineSettingsApplied();
    void openFailsOnMissingDevice();
    void streamReadInBatches_data();
    void streamReadInBatches();
    void windowTalksOverPseudoTerminal();
    void closedPeerIsLostPort_data();
    void closedPeerIsLostPort();
    void noiseIsNoLoss();
    void heldLineNeverWaitedFor();
    void errorOfAPresentDeviceIsNoLoss_data();
    void errorOfAPresentDeviceIsNoLoss();
    void systemPortsSortedByLocation();
    void deviceChosenByPathReadsConfiguration();
    void machineTerminalRefused_data();
    void machineTerminalRefused();
    void listedDeviceByAnotherPathSelectsItsRow_data();
    void listedDeviceByAnotherPathSelectsItsRow();
    void longDevicePathOpens();
    void deviceThatCannotOpenSaysWhy();
    void quickReturnReconnects();
    void anotherAdapterUnderTheNameIsNotTalkedTo();
    void pathBackIsOpenedButNotTalkedTo();
    void quickReturnThatFailsIsNotHammered();
    void ofTwoSameNamedPortsTheLostOneReconnects();
    void anyDevicePathRememberedExactly();

private:
    QTemporaryDir mScratch;
};

void TestQtSerialPort::lineSettingsApplied_data()
{
    QTest::addColumn<qint32>("rate");
    for (qint32 rate : {300, 1200, 9600, 38400, 57600}) QTest::addRow("%d", rate) << rate;
}

void TestQtSerialPort::lineSettingsApplied()
{
    QFETCH(qint32, rate);
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QtSerialPort port("pty", pty.slavePath);
    QSignalSpy lost(&port, &SerialPort::lost);
    QVERIFY(port.open(fixedSettings(rate)));
    QVERIFY(port.isOpen());

    termios t{};
    QCOMPARE(tcgetattr(pty.slave, &t), 0);
    QCOMPARE(cfgetospeed(&t), speedOf(rate));
    QCOMPARE(cfgetispeed(&t), speedOf(rate));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & PARENB, tcflag_t(0));
    QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(0));
    QCOMPARE(t.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));

    // The refused RTS request of a pseudo-terminal is no loss.
    QTest::qWait(20);
    QCOMPARE(lost.count(), 0);

    // Reopening at another rate takes the new rate.
    QVERIFY(port.open(fixedSettings(rate == 9600 ? 57600 : 9600)));
    QCOMPARE(tcgetattr(pty.slave, &t), 0);
    QCOMPARE(cfgetospeed(&t), speedOf(rate == 9600 ? 57600 : 9600));
    port.close();
    QVERIFY(!port.isOpen());
    port.close();  // closing a closed port is no error
}

void TestQtSerialPort::openFailsOnMissingDevice()
{
    QTemporaryDir dir;
    QtSerialPort port("missing", dir.filePath("no-such-tty"));
    QVERIFY(!port.open(fixedSettings(9600)));
    QVERIFY(!port.isOpen());
    QVERIFY(!port.write("h\r"));
}

// A module streaming sentences reaches the terminal a few bytes at a time, every
// millisecond or two. The port reads them in batches, a pause apart, every byte kept
// and in order; a reply after a quiet spell is read at once, and a burst bigger than a
// read's chunk is read on without pausing. A stream shown at a reader's pace is read
// at the longer pause the link asks for, so far fewer times.
void TestQtSerialPort::streamReadInBatches_data()
{
    QTest::addColumn<int>("pause");  // 0: the port's own
    QTest::newRow("the port's own pause") << 0;
    QTest::newRow("a stream's pause") << 100;
}

void TestQtSerialPort::streamReadInBatches()
{
    QFETCH(int, pause);
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QtSerialPort port("pty", pty.slavePath);
    QVERIFY(port.open(fixedSettings(57600)));
    if (pause > 0) port.setReadPause(pause);
    QByteArray got;
    int reads = 0;
    connect(&port, &SerialPort::readyRead, &port, [&] {
        got += port.readAll();
        ++reads;
    });

    // Written from a thread of its own, a piece every 2 ms whatever the event loop does.
    constexpr int kPieces = 300;
    QByteArray sent;
    for (int k = 0; k < kPieces; ++k) sent += QByteArray::number(k).rightJustified(8, '0') + "\r\n";
    std::atomic<bool> written{true};
    std::thread writer([&] {
        for (int k = 0; k < kPieces; ++k) {
            written = written && pty.writeMaster(sent.mid(k * 10, 10));
            ::usleep(2000);
        }
    });
    const auto joinWriter = qScopeGuard([&] {
        if (writer.joinable()) writer.join();
    });
    // A plain event loop, which wakes at every arrival as the program's does (QTest's
    // waits sleep between turns and would gather the bytes themselves).
    QEventLoop loop;
    connect(&port, &SerialPort::readyRead, &loop, [&] {
        if (got.size() >= sent.size()) loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer streaming;
    streaming.start();
    loop.exec();
    const qint64 streamedMs = streaming.elapsed();
    writer.join();
    QVERIFY(written);
    QCOMPARE(got.size(), sent.size());
    QCOMPARE(got, sent);
    // Read at every arrival this is about one read a piece; in batches a few pieces a
    // read (a loaded machine reads on now and then when more is already waiting).
    QVERIFY2(reads <= kPieces / 4, qPrintable(QStringLiteral("%1 reads for %2 pieces").arg(reads).arg(kPieces)));
    if (pause > 0)
        QVERIFY2(reads <= streamedMs / pause + 3,
                 qPrintable(QStringLiteral("%1 reads in %2 ms").arg(reads).arg(streamedMs)));

    QTest::qWait(std::max(pause, QtSerialPort::kReadPauseMs) * 2);
    got.clear();
    QVERIFY(pty.writeMaster("b=5\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got, QByteArray("b=5\r\n"), 2000);

    QByteArray burst;
    for (int i = 0; burst.size() < 3000; ++i) burst += QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    got.clear();
    reads = 0;
    QVERIFY(pty.writeMaster(burst));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), burst.size(), 5000);
    QCOMPARE(got, burst);
}

void TestQtSerialPort::windowTalksOverPseudoTerminal()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    f.ports.add(std::make_unique<QtSerialPort>("pty", pty.slavePath));
    f.writePrefs("SERIALPORT:0\nBAUDRATE:5\n");
    WdwMain& w = f.open();

    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(f.logEvents().last(), QString("Opened serial port pty"));
    QCOMPARE(pty.readMaster(2), QByteArray("h\r"));
    termios t{};
    QCOMPARE(tcgetattr(pty.slave, &t), 0);
    QCOMPARE(cfgetospeed(&t), speed_t(B9600));

    // The module's bytes reach the receive buffer unchanged, CR/LF included.
    QVERIFY(pty.writeMaster("$h\r\n"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("$h\r\n"));
    QVERIFY(pty.writeMaster("$b=5*\r"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("$h\r\n$b=5*\r"));

    w.link()->SendData("b?", true);
    QCOMPARE(pty.readMaster(3), QByteArray("b?\r"));
    w.link()->SendData("h", false);
    QCOMPARE(pty.readMaster(1), QByteArray("h"));

    // "Connect" reopens the same device and says "h" again.
    w.connectionTab()->PushButton1->click();
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(pty.readMaster(2), QByteArray("h\r"));
}

void TestQtSerialPort::closedPeerIsLostPort_data()
{
    QTest::addColumn<bool>("noticedByWrite");
    QTest::newRow("noticed by reading") << false;
    QTest::newRow("noticed by writing") << true;
}

void TestQtSerialPort::closedPeerIsLostPort()
{
    QFETCH(bool, noticedByWrite);
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    QtSerialPort* port = openOnPty(f, pty);
    QVERIFY(port);
    WdwMain& w = *f.window;
    w.link()->mConnected = true;
    w.ModuleControls(true);
    QVERIFY(w.calibrationTab()->PushCalibrationStart->isEnabled());

    pty.closeMaster();
    if (noticedByWrite) {
        // Before the event loop has seen the hang-up: the command cannot go out.
        w.link()->SendData("b?", true);
        QCOMPARE(w.link()->mSerialPortAvailable, false);
    }
    QTRY_COMPARE(w.link()->mSerialPortAvailable, false);
    QCOMPARE(w.link()->mConnected, false);
    QCOMPARE(f.indicator(), 5);
    QVERIFY(!w.calibrationTab()->PushCalibrationStart->isEnabled());
    QVERIFY(!port->isOpen());
    QTest::qWait(50);
    QCOMPARE(f.logEvents().count("Lost serial port pty"), 1);
    QCOMPARE(f.logEvents().last(), QString("Lost serial port pty"));
    // Nothing goes out any more, and nothing is reported for it.
    w.link()->SendData("b?", true);
    QCOMPARE(f.logEvents().count("Lost serial port pty"), 1);
}

// Random bytes at the line's full speed, XON and XOFF among them, while the logger
// runs: the device is still there, so the port stays open and the logger can stop.
void TestQtSerialPort::noiseIsNoLoss()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    QCOMPARE(::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK), 0);
    WindowFixture f;
    QVERIFY(openOnPty(f, pty));
    WdwMain& w = *f.window;
    w.link()->TimerSerialControl->start();  // the dispatcher runs, as in the application
    QVERIFY(pty.writeMaster("$h*\r\n"));
    QTRY_VERIFY(w.link()->mConnected);
    w.link()->mReadConfiguration = false;
    w.TabMain->setCurrentIndex(4);
    w.dataLoggerTab()->PushDataLogGo->click();

    QRandomGenerator random(13);
    QByteArray noise(4096, '\0');
    QDeadlineTimer flood(3000);
    while (!flood.hasExpired() && w.link()->mSerialPortAvailable) {
        for (char& byte : noise) byte = char(random.bounded(256));
        // The line is held and released over and over while the window writes.
        for (int i = int(random.bounded(16)); i < noise.size(); i += 16) noise[i] = (i / 16) % 2 ? '\x13' : '\x11';
        for (int part = 0; part < 8; ++part) {
            (void)!::write(pty.master, noise.constData() + part * 512, 512);
            w.link()->SendData("ps?", true);  // the window keeps talking, as the logger's steps do
        }
        pty.readMaster(1 << 16, 1);
        QTest::qWait(1);
    }
    QVERIFY(!f.logEvents().contains("Lost serial port pty"));
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(w.link()->mConnected, true);

    // Released, the line carries the logger's halt.
    QVERIFY(pty.writeMaster("\x11"));
    QTest::qWait(50);
    pty.readMaster(1 << 20, 50);
    w.dataLoggerTab()->PushDataLogGo->click();
    QCOMPARE(w.dataLoggerTab()->PushDataLogGo->text(), QString("Go"));
    QCOMPARE(pty.readMaster(2, 3000), QByteArray("h\r"));
}

// The module holds the line with XOFF: SendData hands the command over and returns
// with its bytes still waiting (it did not wait for them); once the deadline passes
// they are given up and said so, and after XON nothing of them reaches the module.
void TestQtSerialPort::heldLineNeverWaitedFor()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    QtSerialPort* port = openOnPty(f, pty);
    QVERIFY(port);
    WdwMain& w = *f.window;
    QVERIFY(pty.writeMaster("\x13"));
    QTest::qWait(50);  // the terminal acts on the XOFF

    w.link()->SendData("uc=m", true);
    QVERIFY(port->bytesToWrite() > 0);
    QVERIFY(!f.logEvents().last().contains(QLatin1String("held up")));
    w.link()->SendData("ut=f", true);
    QTRY_COMPARE_WITH_TIMEOUT(f.logEvents().last(),
                              QString("Serial port pty is held up: \"uc=m\", \"ut=f\" were not sent."), 5000);
    QCOMPARE(port->bytesToWrite(), qint64(0));
    QVERIFY(port->isOpen());
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(f.logEvents().filter(QStringLiteral("held up")).size(), qsizetype(1));

    // Released: what was given up stays so, and the next command goes at once.
    QVERIFY(pty.writeMaster("\x11"));
    QTest::qWait(50);
    w.link()->SendData("b?", true);
    QCOMPARE(pty.readMaster(64, 500), QByteArray("b?\r"));
}

// The errors a noisy line makes QSerialPort report now and then (a read that finds
// nothing after XON/XOFF were taken out, a write refused for a moment while the line
// is held): the device is still there, so the port stays open and keeps working.
void TestQtSerialPort::errorOfAPresentDeviceIsNoLoss_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("read error") << int(QSerialPort::ReadError);
    QTest::newRow("resource error") << int(QSerialPort::ResourceError);
    QTest::newRow("write error") << int(QSerialPort::WriteError);
}

void TestQtSerialPort::errorOfAPresentDeviceIsNoLoss()
{
    QFETCH(int, error);
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    QtSerialPort* port = openOnPty(f, pty);
    QVERIFY(port);
    WdwMain& w = *f.window;

    port->handleError(error);
    QTest::qWait(50);
    QVERIFY(!f.logEvents().contains("Lost serial port pty"));
    QVERIFY(port->isOpen());
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    // Both ways still work.
    w.link()->SendData("b?", true);
    QCOMPARE(pty.readMaster(3), QByteArray("b?\r"));
    QVERIFY(pty.writeMaster("$h*\r\n"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("$h*\r\n"));

    // The same error from a device that is gone is a loss.
    pty.closeMaster();
    port->handleError(error);
    QTRY_COMPARE(w.link()->mSerialPortAvailable, false);
    QCOMPARE(f.logEvents().count("Lost serial port pty"), 1);
}

void TestQtSerialPort::systemPortsSortedByLocation()
{
    // Listing is safe: nothing is opened. Pseudo-terminals are not among them.
    PortList list;
    addSystemSerialPorts(list);
    QStringList names = list.portNames();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Names are the system's port names, and with one folder (/dev) the location
    // order is the name order.
    QCOMPARE(names, sorted);
    for (int i = 0; i < list.size(); ++i) QVERIFY(!list.port(i)->isOpen());
}

void TestQtSerialPort::deviceChosenByPathReadsConfiguration()
{
    // A pseudo-terminal is no port the system lists: the user names it by its path,
    // the real backend opens it, and the module behind it (played here on the master
    // side) is detected and read.
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    f.addPort("ttyS9");
    f.ports.watchSystem({}, [](const QString& name, const QString& location) -> std::unique_ptr<SerialPort> {
        return std::make_unique<QtSerialPort>(name, location);
    });
    WdwMain& w = f.open();
    w.link()->TimerSerialControl->start();  // this test wants the dispatcher
    QCOMPARE(w.connectionTab()->PopupSerialPort->itemText(w.connectionTab()->PopupSerialPort->count() - 1), QString("Other Device…"));
    f.prompter.preparePath(pty.slavePath);
    w.connectionTab()->PopupSerialPort->setCurrentIndex(w.connectionTab()->PopupSerialPort->count() - 1);
    QCOMPARE(f.prompter.unprepared, QString());
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentText(), pty.slavePath);
    QCOMPARE(w.connectionTab()->mSerialPortName, pty.slavePath);
    QVERIFY(f.readPrefs().endsWith("PORTNAME:" + pty.slavePath.toUtf8() + "\n"));
    QCOMPARE(f.logEvents().last(), "Opened serial port " + pty.slavePath);

    const QList<QPair<QByteArray, QByteArray>> module = {
        {"h\r", "$h*\r\n"},
        {"b?\r", "$b=8\r\n"},
        {"info?\r", "$info,Dravik board 1.2*\r\n$info,Zuno compass 3.1*\r\n"},
        {"id?\r", "$id=5*\r\n"},
        {"sn?\r", "$sn=t*\r\n"},
        {"halt?\r", "$halt=d*\r\n"},
        {"uc?\r", "$uc=d*\r\n"},
        {"ut?\r", "$ut=c*\r\n"},
        {"mag_dec?\r", "$mag_dec=2.5*\r\n"},
        {"damping?\r", "$damping=d*\r\n"},
        {"dampsize?\r", "$dampsize=4*\r\n"},
        {"ps?\r", "$ps=3*\r\n"},
        {"sdo?\r", "$sdo=t*\r\n"},
    };
    for (const auto& [command, reply] : module) {
        QByteArray got;
        QDeadlineTimer deadline(3000);
        while (got.size() < command.size() && !deadline.hasExpired()) {
            got += pty.readMaster(command.size() - int(got.size()), 20);
            QCoreApplication::processEvents();
        }
        QCOMPARE(got, command);
        QVERIFY(pty.writeMaster(reply));
    }
    QTRY_COMPARE(w.link()->mReadConfiguration, false);
    QCOMPARE(w.link()->mConnected, true);
    QCOMPARE(w.connectionTab()->StaticModuleInfo->text(), QString("Zuno compass 3.1"));
    QCOMPARE(w.configurationTab()->EditDeclination->text(), QString("2.5"));
}

// Devices that are the machine's own terminals are refused by device number, whatever
// the path is called. Only the multiplexer is used here: if it were opened, it would
// only make a pseudo-terminal nobody uses (the console is never tried from a test).
void TestQtSerialPort::machineTerminalRefused_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(mScratch.isValid());
    const QString link = mScratch.filePath("adapter");
    QFile::remove(link);
    QVERIFY(QFile::link("/dev/ptmx", link));
    QTest::newRow("/dev/ptmx") << "/dev/ptmx";
    QTest::newRow("a link to /dev/ptmx") << link;
}

void TestQtSerialPort::machineTerminalRefused()
{
    QFETCH(QString, path);
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    WdwMain& w = openListing(f, {{"pty", &pty}});
    const int rows = w.connectionTab()->PopupSerialPort->count();
    QCOMPARE(enterDevicePath(f, path), QStringList{path + " is not a serial port for a module."});
    QCOMPARE(w.connectionTab()->PopupSerialPort->count(), rows);
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), -1);
    QCOMPARE(w.connectionTab()->mSerialPort, 999);
    QCOMPARE(w.link()->mSerialPortAvailable, false);
    for (const QString& line : f.logEvents()) QVERIFY2(!line.contains("serial port"), qPrintable(line));
    QVERIFY(!f.prefsExist());
}

// A path to a device that is listed already selects its row: the /dev path of a port
// the list names otherwise, or a link to it.
void TestQtSerialPort::listedDeviceByAnotherPathSelectsItsRow_data()
{
    QTest::addColumn<bool>("byLink");
    QTest::newRow("its device path") << false;
    QTest::newRow("a link to it") << true;
}

void TestQtSerialPort::listedDeviceByAnotherPathSelectsItsRow()
{
    QFETCH(bool, byLink);
    PseudoTerminal first;
    PseudoTerminal second;
    QVERIFY(first.ok() && second.ok());
    WindowFixture f;
    WdwMain& w = openListing(f, {{"ttyA", &first}, {"ttyB", &second}});
    const int rows = w.connectionTab()->PopupSerialPort->count();
    QString path = second.slavePath;
    if (byLink) {
        path = f.scratch.filePath("usb-Dravik_board-if00");
        QVERIFY(QFile::link(second.slavePath, path));
    }
    QCOMPARE(enterDevicePath(f, path), QStringList());
    QCOMPARE(w.connectionTab()->PopupSerialPort->count(), rows);
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), 1);
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentText(), QString("ttyB"));
    QCOMPARE(w.connectionTab()->mSerialPortName, QString("ttyB"));
    QCOMPARE(f.logEvents().last(), QString("Opened serial port ttyB"));
    QCOMPARE(second.readMaster(2), QByteArray("h\r"));
    QCOMPARE(first.readMaster(1, 50), QByteArray());
    QVERIFY(f.readPrefs().endsWith("PORTNAME:ttyB\n"));
}

// A working device whose path is far longer than a lock file's name may be.
void TestQtSerialPort::longDevicePathOpens()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    WdwMain& w = openListing(f, {});
    const QString path = deepLink(f.scratch, pty.slavePath, 300);
    QVERIFY(path.size() >= 300);
    QCOMPARE(enterDevicePath(f, path), QStringList());
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentText(), path);
    QCOMPARE(f.logEvents().last(), "Opened serial port " + path);
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(pty.readMaster(2), QByteArray("h\r"));
    QVERIFY(pty.writeMaster("$h*\r\n"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("$h*\r\n"));
}

// A device that is there but refuses to be opened: the log says why.
void TestQtSerialPort::deviceThatCannotOpenSaysWhy()
{
    // A pseudo-terminal whose slave is still locked: opening it fails.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    const char* slave = ::ptsname(master);
    QVERIFY(slave);
    QVERIFY(::grantpt(master) == 0);
    WindowFixture f;
    WdwMain& w = openListing(f, {});
    const QString path = deepLink(f.scratch, QString::fromLocal8Bit(slave), 300);
    QVERIFY(!path.isEmpty());
    QCOMPARE(enterDevicePath(f, path), QStringList());
    QCOMPARE(w.link()->mSerialPortAvailable, false);
    const QString line = f.logEvents().last();
    QVERIFY2(line.startsWith("Can not open serial port " + path + " ("), qPrintable(line));
    QVERIFY2(line.endsWith(")") && line.size() > QString("Can not open serial port " + path + " ()").size(),
             qPrintable(line));
}

// An adapter that resets: gone and back between two looks of the port watch, which so
// never sees it gone. The next look finds it there and reconnects.
void TestQtSerialPort::quickReturnReconnects()
{
    PseudoTerminal before;
    PseudoTerminal after;
    QVERIFY(before.ok() && after.ok());
    WindowFixture f;
    const QString link = f.scratch.filePath("usb-Dravik_board-if00");
    WdwMain* w = openThenLose(f, before, link, adapterMaker(std::make_shared<QString>("usb 0403:6001 serial A1")));
    QVERIFY(w);
    QVERIFY(relink(link, after.slavePath));
    const int lines = int(f.logEvents().size());
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().mid(lines),
             (QStringList{"Serial port " + link + " is back: reconnecting", "Opened serial port " + link}));
    QCOMPARE(after.readMaster(2), QByteArray("h\r"));
    QCOMPARE(w->link()->mSerialPortAvailable, true);
    QCOMPARE(w->connectionTab()->mLostPortName, QString());
    QCOMPARE(w->connectionTab()->PopupSerialPort->currentText(), link);
    QVERIFY(after.writeMaster("$h*\r\n"));
    QTRY_COMPARE(w->link()->mInputStr, QByteArray("$h*\r\n"));
    // Back and working: later looks leave it alone.
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().size(), lines + 2);
}

// Another adapter (or a module on one) has taken the lost port's name: nothing is
// written to it by itself; the log says which device is there, and Connect talks to it.
void TestQtSerialPort::anotherAdapterUnderTheNameIsNotTalkedTo()
{
    PseudoTerminal before;
    PseudoTerminal after;
    QVERIFY(before.ok() && after.ok());
    WindowFixture f;
    const QString link = f.scratch.filePath("ttyUSB0");
    auto adapter = std::make_shared<QString>("usb 0403:6001 serial A1");
    WdwMain* w = openThenLose(f, before, link, adapterMaker(adapter));
    QVERIFY(w);
    *adapter = "usb 0403:6001 serial B2";
    QVERIFY(relink(link, after.slavePath));
    const int lines = int(f.logEvents().size());
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().mid(lines),
             QStringList{"Serial port " + link + " is back as another device (usb 0403:6001 serial B2; was "
                         "usb 0403:6001 serial A1): not reconnecting. Press Connect to use it."});
    QCOMPARE(after.readMaster(1, 200), QByteArray());
    QCOMPARE(w->link()->mSerialPortAvailable, false);
    QCOMPARE(w->connectionTab()->mLostPortName, QString());
    // No longer awaited: later looks leave it alone.
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().size(), lines + 1);
    w->connectionTab()->PushButton1->click();
    QCOMPARE(after.readMaster(2), QByteArray("h\r"));
}

// A path the user named cannot tell one device from another: back under its name, it
// is opened, but nothing is written to it and nothing it says is acted on until Connect.
void TestQtSerialPort::pathBackIsOpenedButNotTalkedTo()
{
    PseudoTerminal before;
    PseudoTerminal after;
    QVERIFY(before.ok() && after.ok());
    WindowFixture f;
    const QString link = f.scratch.filePath("module");
    WdwMain* w = openThenLose(f, before, link);
    QVERIFY(w);
    QVERIFY(relink(link, after.slavePath));
    const int lines = int(f.logEvents().size());
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().mid(lines),
             QStringList{"Serial port " + link + " is back, but another device may have taken its path: "
                         "nothing is sent until you press Connect."});
    QVERIFY(w->link()->SerPort && w->link()->SerPort->isOpen());
    QCOMPARE(w->connectionTab()->PopupSerialPort->currentText(), link);
    QVERIFY(w->connectionTab()->PushButton1->isEnabled());
    QVERIFY(after.writeMaster("$h*\r\n"));
    QTest::qWait(100);
    QCOMPARE(w->link()->mConnected, false);
    QCOMPARE(w->link()->mInputStr, QByteArray());
    QCOMPARE(after.readMaster(1, 200), QByteArray());
    w->connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().size(), lines + 1);
    w->connectionTab()->PushButton1->click();
    QCOMPARE(after.readMaster(2), QByteArray("h\r"));
    QVERIFY(after.writeMaster("$h*\r\n"));
    QTRY_COMPARE(w->link()->mInputStr, QByteArray("$h*\r\n"));
}

// Back at once but failing to open: tried at the first look, then after waits that
// double, not at every look; once it can be opened, the next due try reconnects.
void TestQtSerialPort::quickReturnThatFailsIsNotHammered()
{
    PseudoTerminal before;
    LockedTerminal locked;
    QVERIFY(before.ok() && !locked.slavePath.isEmpty());
    WindowFixture f;
    f.clock.fixTicks(1000);
    const QString link = f.scratch.filePath("adapter");
    WdwMain* w = openThenLose(f, before, link, adapterMaker(std::make_shared<QString>("usb 0403:6001 serial A1")));
    QVERIFY(w);
    QVERIFY(relink(link, locked.slavePath));
    const QString tried = "Serial port " + link + " is back: reconnecting";
    const auto look = [&](qint64 ticks) {
        f.clock.fixTicks(ticks);
        w->connectionTab()->TimerPortWatch_Action();
        return int(f.logEvents().count(tried));
    };
    QCOMPARE(look(1000), 1);
    QVERIFY2(f.logEvents().last().startsWith("Can not open serial port " + link + " ("),
             qPrintable(f.logEvents().last()));
    QCOMPARE(w->connectionTab()->mLostPortName, link);
    QCOMPARE(look(1030), 1);
    QCOMPARE(look(1059), 1);
    QCOMPARE(look(1060), 2);   // a second later
    QCOMPARE(look(1120), 2);
    QCOMPARE(look(1179), 2);
    QVERIFY(locked.unlock());
    QCOMPARE(look(1180), 3);   // two seconds after that
    QCOMPARE(f.logEvents().last(), "Opened serial port " + link);
    QCOMPARE(locked.readMaster(2), QByteArray("h\r"));
    QCOMPARE(look(1400), 3);
}

// Two ports of one name (two modules behind links of the same name): the one that was
// lost is the one reopened, not the first of its name.
void TestQtSerialPort::ofTwoSameNamedPortsTheLostOneReconnects()
{
    PseudoTerminal first;
    PseudoTerminal second;
    PseudoTerminal secondBack;
    QVERIFY(first.ok() && second.ok() && secondBack.ok());
    WindowFixture f;
    const QString linkA = f.scratch.filePath("a");
    const QString linkB = f.scratch.filePath("b");
    QVERIFY(relink(linkA, first.slavePath) && relink(linkB, second.slavePath));
    f.ports.add(std::make_unique<AdapterPort>("module", linkA, std::make_shared<QString>("usb 0403:6001 serial 1")));
    f.ports.add(std::make_unique<AdapterPort>("module", linkB, std::make_shared<QString>("usb 0403:6001 serial 2")));
    WdwMain& w = f.open();
    w.connectionTab()->TimerPortWatch->stop();
    w.connectionTab()->PopupSerialPort->setCurrentIndex(1);
    QCOMPARE(second.readMaster(2), QByteArray("h\r"));
    second.closeMaster();
    QTRY_COMPARE(w.link()->mSerialPortAvailable, false);
    QVERIFY(relink(linkB, secondBack.slavePath));
    w.connectionTab()->TimerPortWatch_Action();
    QCOMPARE(f.logEvents().last(), QString("Opened serial port module"));
    QCOMPARE(secondBack.readMaster(2), QByteArray("h\r"));
    QCOMPARE(first.readMaster(1, 100), QByteArray());
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), 1);
    QCOMPARE(w.connectionTab()->mSerialPort, 1);
}

// A device path holding key texts, a newline, "%" and non-ASCII is saved, and the next
// start opens that very path with the other settings as they were.
void TestQtSerialPort::anyDevicePathRememberedExactly()
{
    PseudoTerminal pty;
    QVERIFY(pty.ok());
    WindowFixture f;
    const QString folder = f.scratch.filePath("BAUDRATE:0 CONTRAST:TRUE");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QString::fromUtf8("/pty\nDATA:0,1,2, 100%3A caf\xc3\xa9");
    QVERIFY(QFile::link(pty.slavePath, path));
    f.ports.watchSystem({}, makeRealPort);
    f.writePrefs("SERIALPORT:999\nBAUDRATE:5\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n");
    WdwMain& w = f.open();
    QCOMPARE(enterDevicePath(f, path), QStringList());
    QCOMPARE(pty.readMaster(2), QByteArray("h\r"));
    w.WdwMain_Close();

    WdwMain& again = f.open();
    QCOMPARE(again.connectionTab()->mSerialPortName, path);
    QCOMPARE(again.connectionTab()->PopupSerialPort->currentText(), path);
    QCOMPARE(f.logEvents().mid(0, 2), (QStringList{"Checking preference file", "Opened serial port " + path}));
    QCOMPARE(pty.readMaster(2), QByteArray("h\r"));
    QCOMPARE(again.link()->mBaudRate, 9600);
    QCOMPARE(again.testTab()->CheckContrast->isChecked(), false);
    QCOMPARE(again.dataLoggerTab()->ListData->selectedItems().size(), 0);
}

QTEST_MAIN(TestQtSerialPort)
#include "test_qtserialport.moc"
