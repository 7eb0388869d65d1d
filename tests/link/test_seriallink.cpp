// The serial link over scripted ports: choosing port and rate, "Connect", sending,
// receiving, and a port that goes away while open.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "windowfixture.h"

namespace {
// Records what the preferences file held at the moment the port was opened.
class PrefsWatchingPort : public ScriptedPort {
public:
    PrefsWatchingPort(QString name, QString prefsPath) : ScriptedPort(std::move(name)), mPath(std::move(prefsPath)) {}
    bool open(const LineSettings& settings) override
    {
        QFile file(mPath);
        fileAtOpen << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        return ScriptedPort::open(settings);
    }
    QList<QByteArray> fileAtOpen;

private:
    QString mPath;
};

// Enables the module controls as the dispatcher does when the module answers.
void markConnected(WdwMain& w)
{
    w.link()->mConnected = true;
    w.ModuleControls(true);
}
}  // namespace

class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void portListFromCatalog();
    void choosingPortSavesThenOpens();
    void choosingRateSavesThenReopens();
    void failedPortThenWorkingPort();
    void sendData_data();
    void sendData();
    void connectRestartsLink();
    void dataAvailable_data();
    void dataAvailable();
    void onlySelectedPortIsHeard();
    void lostPort_data();
    void lostPort();
    void recoverAfterLoss_data();
    void recoverAfterLoss();
    void oldLineIgnoredAfterLoss_data();
    void oldLineIgnoredAfterLoss();
};

void TestSerialLink::portListFromCatalog()
{
    WindowFixture f;
    f.addPort("ttyS9");
    f.addPort("ttyUSB0");
    f.addPort("Simulated module");
    WdwMain& w = f.open();
    // The ports, then a separator and the entry for a device path.
    QCOMPARE(w.connectionTab()->PopupSerialPort->count(), 5);
    for (int i = 0; i < 3; ++i) QCOMPARE(w.connectionTab()->PopupSerialPort->itemText(i), f.ports.portNames()[i]);
    QCOMPARE(w.connectionTab()->PopupSerialPort->itemText(4), QString("Other Device…"));
    // Filling the list chose nothing and opened nothing.
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), -1);
    for (int i = 0; i < 3; ++i) QCOMPARE(static_cast<ScriptedPort*>(f.ports.port(i))->openings().size(), 0);
}

void TestSerialLink::choosingPortSavesThenOpens()
{
    WindowFixture f;
    f.addPort("ttyA");
    auto* b = f.addPortOf(std::make_unique<PrefsWatchingPort>("ttyB", f.prefsPath()));
    WdwMain& w = f.open();  // first run: 57600, no port
    w.connectionTab()->PopupSerialPort->setCurrentIndex(1);

    QCOMPARE(w.connectionTab()->mSerialPort, 1);
    // The file already held the new port when the port was opened.
    QCOMPARE(b->fileAtOpen.size(), 1);
    QCOMPARE(b->fileAtOpen[0],
             QByteArray("SERIALPORT:1\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\nPORTNAME:ttyB\n"));
    QVERIFY(isFixedLineSettings(b->lastSettings(), 57600));
    QCOMPARE(b->written(), QByteArray("h\r"));
    QCOMPARE(f.logEvents().last(), QString("Opened serial port ttyB"));
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(f.indicator(), 3);
}

void TestSerialLink::choosingRateSavesThenReopens()
{
    WindowFixture f;
    auto* a = f.addPortOf(std::make_unique<PrefsWatchingPort>("ttyA", f.prefsPath()));
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    a->takeWritten();
    w.link()->mConnected = true;
    w.connectionTab()->PopupComputerBaudRate->setCurrentIndex(2);

    QCOMPARE(w.link()->mBaudRate, 1200);
    QCOMPARE(w.link()->mConnected, false);
    QCOMPARE(a->openings().size(), 2);
    QCOMPARE(a->closeCount(), 1);
    QVERIFY(isFixedLineSettings(a->lastSettings(), 1200));
    QVERIFY(a->fileAtOpen.last().startsWith("SERIALPORT:0\nBAUDRATE:2\n"));
    QCOMPARE(a->written(), QByteArray("h\r"));
    QCOMPARE(f.logEvents().last(), QString("Opened serial port ttyA"));
}

void TestSerialLink::failedPortThenWorkingPort()
{
    WindowFixture f;
    ScriptedPort* bad = f.addPort("ttyBad");
    ScriptedPort* good = f.addPort("ttyGood");
    bad->setFailOpen(true);
    WdwMain& w = f.open();

    w.connectionTab()->PopupSerialPort->setCurrentIndex(0);
    QCOMPARE(w.link()->mSerialPortAvailable, false);
    QCOMPARE(f.indicator(), 5);
    QCOMPARE(f.logEvents().last(), QString("Can not open serial port ttyBad"));
    w.link()->SendData("b?", true);
    QCOMPARE(bad->written(), QByteArray());

    w.connectionTab()->PopupSerialPort->setCurrentIndex(1);
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(f.indicator(), 3);
    QCOMPARE(good->written(), QByteArray("h\r"));
    QCOMPARE(f.logEvents().last(), QString("Opened serial port ttyGood"));
}

void TestSerialLink::sendData_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("carriageReturn");
    QTest::addColumn<QByteArray>("onTheLine");
    QTest::newRow("with CR") << QByteArray("b?") << true << QByteArray("b?\r");
    QTest::newRow("single-character halt") << QByteArray("h") << false << QByteArray("h");
    QTest::newRow("empty with CR") << QByteArray() << true << QByteArray("\r");
    QTest::newRow("longer command") << QByteArray("mag_dec=-12.5") << true << QByteArray("mag_dec=-12.5\r");
}

void TestSerialLink::sendData()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, carriageReturn);
    QFETCH(QByteArray, onTheLine);
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    WdwMain& w = f.open();
    // No port open: dropped without a word.
    const int events = w.systemLogTab()->ListSystemLog->topLevelItemCount();
    w.link()->SendData(command, carriageReturn);
    QCOMPARE(a->written(), QByteArray());
    QCOMPARE(w.systemLogTab()->ListSystemLog->topLevelItemCount(), events);

    w.connectionTab()->PopupSerialPort->setCurrentIndex(0);
    a->takeWritten();
    w.link()->SendData(command, carriageReturn);
    QCOMPARE(a->written(), onTheLine);
}

void TestSerialLink::connectRestartsLink()
{
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:5\n");
    WdwMain& w = f.open();
    a->takeWritten();
    w.link()->mConnected = true;
    w.link()->mReadConfiguration = false;
    w.link()->mInputStr = "$partial";
    w.connectionTab()->StaticDravikInfo->setText("board");
    w.connectionTab()->StaticModuleInfo->setText("module");

    w.connectionTab()->PushButton1->click();
    QCOMPARE(w.link()->mConnected, false);
    QCOMPARE(w.link()->mInputStr, QByteArray());
    QCOMPARE(w.connectionTab()->StaticDravikInfo->text(), QString());
    QCOMPARE(w.connectionTab()->StaticModuleInfo->text(), QString());
    QCOMPARE(w.link()->mReadConfiguration, true);
    QCOMPARE(a->openings().size(), 2);
    QVERIFY(isFixedLineSettings(a->lastSettings(), 9600));
    QCOMPARE(a->written(), QByteArray("h\r"));
    QCOMPARE(f.indicator(), 3);
}

void TestSerialLink::dataAvailable_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<bool>("activityRunning");
    QTest::newRow("not connected") << false << false << 3 << false;
    QTest::newRow("connected") << true << false << 4 << true;
    QTest::newRow("connected, error shown") << true << true << 5 << true;
}

void TestSerialLink::dataAvailable()
{
    QFETCH(bool, connected);
    QFETCH(bool, error);
    QFETCH(int, indicator);
    QFETCH(bool, activityRunning);
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    w.link()->mConnected = connected;
    w.link()->mError = error;
    if (error) SetCanvasBackdrop(w.connectionTab()->CanvasConnected, nullptr, 5);
    w.link()->mInputStr = "old";

    // Bytes beyond ASCII are kept as they came.
    QVERIFY(a->deliver(QByteArray("$h\r\n\xb0", 5)));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("old$h\r\n\xb0", 8));
    QVERIFY(a->deliver("$b=8*\r"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("old$h\r\n\xb0$b=8*\r", 14));
    QCOMPARE(f.indicator(), indicator);
    QCOMPARE(w.link()->TimerSerialActivity->isActive(), activityRunning);
    if (activityRunning) {
        QCOMPARE(w.link()->TimerSerialActivity->interval(), 100);
        QVERIFY(w.link()->TimerSerialActivity->isSingleShot());
    }
}

void TestSerialLink::onlySelectedPortIsHeard()
{
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    ScriptedPort* b = f.addPort("ttyB");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    w.connectionTab()->PopupSerialPort->setCurrentIndex(1);
    QCOMPARE(a->isOpen(), false);
    // The old port, were it to speak or vanish, no longer reaches the window.
    a->open(LineSettings{});
    a->deliver("from A");
    a->pull();
    QVERIFY(b->deliver("from B"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("from B"));
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QVERIFY(!f.logEvents().contains("Lost serial port ttyA"));
}

void TestSerialLink::lostPort_data()
{
    QTest::addColumn<bool>("byWrite");
    QTest::newRow("adapter pulled") << false;
    QTest::newRow("write fails") << true;
}

void TestSerialLink::lostPort()
{
    QFETCH(bool, byWrite);
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    markConnected(w);
    SetCanvasBackdrop(w.connectionTab()->CanvasConnected, nullptr, 1);
    QVERIFY(w.calibrationTab()->PushCalibrationStart->isEnabled());
    const int closes = a->closeCount();

    if (byWrite) {
        a->setFailWrites(true);
        w.link()->SendData("b?", true);
    } else {
        a->pull();
    }
    QCOMPARE(w.link()->mSerialPortAvailable, false);
    QCOMPARE(w.link()->mConnected, false);
    QCOMPARE(f.indicator(), 5);
    QCOMPARE(f.logEvents().last(), QString("Lost serial port ttyA"));
    QCOMPARE(a->closeCount(), closes + 1);
    QVERIFY(!a->isOpen());
    QVERIFY(!w.calibrationTab()->PushCalibrationStart->isEnabled());
    QVERIFY(!w.configurationTab()->GroupNorthReference->isEnabled());
    // Still shown, and remembered for "Connect" and the file.
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), 0);
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentText(), QString("ttyA (lost)"));
    QCOMPARE(w.connectionTab()->mSerialPort, 0);

    // Reported once; later commands are dropped quietly.
    const int events = w.systemLogTab()->ListSystemLog->topLevelItemCount();
    a->pull();
    w.link()->SendData("b?", true);
    QCOMPARE(w.systemLogTab()->ListSystemLog->topLevelItemCount(), events);
}

void TestSerialLink::recoverAfterLoss_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Connect") << QString("connect");
    QTest::newRow("same port chosen again") << QString("same");
    QTest::newRow("other port chosen") << QString("other");
}

void TestSerialLink::recoverAfterLoss()
{
    QFETCH(QString, how);
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    ScriptedPort* b = f.addPort("ttyB");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    a->pull();
    a->takeWritten();

    ScriptedPort* expected = a;
    if (how == "connect") {
        w.connectionTab()->PushButton1->click();
    } else if (how == "same") {
        // The box still shows it: picking it changes no row, the pick itself counts.
        w.connectionTab()->PopupSerialPort->setCurrentIndex(0);
        emit w.connectionTab()->PopupSerialPort->activated(0);
    } else {
        w.connectionTab()->PopupSerialPort->setCurrentIndex(1);
        expected = b;
    }
    QCOMPARE(w.link()->mSerialPortAvailable, true);
    QCOMPARE(f.indicator(), 3);
    QCOMPARE(expected->written(), QByteArray("h\r"));
    QCOMPARE(f.logEvents().last(), "Opened serial port " + expected->name());
    QCOMPARE(w.connectionTab()->PopupSerialPort->currentIndex(), w.connectionTab()->mSerialPort);
    QVERIFY(expected->deliver("$h\r"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray("$h\r"));
}

QTEST_MAIN(TestSerialLink)
#include "test_seriallink.moc"

// Lines of the old line that were still in the receive buffer when the port was lost,
// or arrive from it afterwards, must not bring the connected look back.
void TestSerialLink::oldLineIgnoredAfterLoss_data()
{
    QTest::addColumn<bool>("buffered");
    QTest::newRow("still in the buffer") << true;
    QTest::newRow("read after the loss") << false;
}

void TestSerialLink::oldLineIgnoredAfterLoss()
{
    QFETCH(bool, buffered);
    WindowFixture f;
    ScriptedPort* a = f.addPort("ttyA");
    f.writePrefs("SERIALPORT:0\nBAUDRATE:8\n");
    WdwMain& w = f.open();
    markConnected(w);
    w.link()->mReadConfiguration = false;
    if (buffered) w.link()->mInputStr = "$h*\r\n$C10.0*\r\n";
    a->pull();
    if (!buffered) emit a->readyRead();  // a notification queued before the loss
    w.link()->TimerSerialControl_Action();
    QTest::qWait(250);  // past the traffic lamp's 100 ms

    QCOMPARE(w.link()->mConnected, false);
    QCOMPARE(f.indicator(), 5);
    QVERIFY(!w.calibrationTab()->PushCalibrationStart->isEnabled());
    QVERIFY(w.link()->mInputStr.isEmpty());
    QVERIFY(a->written().isEmpty() || !a->written().endsWith("b?\r"));
}
