// The simulated module behind the port interface, with real time: what the window sees
// when it chooses "Simulated module".
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "sim/simulatedport.h"

namespace {

LineSettings at(qint32 rate)
{
    LineSettings s;
    s.baudRate = rate;
    return s;
}

// Reads until `what` has arrived or `ms` have passed; returns everything read.
QByteArray readUntil(SerialPort& port, const QByteArray& what, int ms)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.contains(what) && t.elapsed() < ms) {
        QTest::qWait(5);
        got += port.readAll();
    }
    return got;
}

}  // namespace

class TestSimulatedPort : public QObject {
    Q_OBJECT
private slots:
    void answersTheHandshake();
    void slowRatesAreSlow();
    void keepsStateAcrossReopenAndNeedsTheMatchingRate();
    void streamsWhileOpen();
    void silentModuleWakesNobody();
    void holdsStillWhenAsked();
};

void TestSimulatedPort::answersTheHandshake()
{
    auto port = createSimulatedModulePort();
    QCOMPARE(port->name(), QStringLiteral("Simulated module"));
    QVERIFY(!port->isOpen());
    QVERIFY(!port->write("h\r"));
    QVERIFY(port->open(at(57600)));
    QSignalSpy ready(port.get(), &SerialPort::readyRead);
    QVERIFY(port->write("h\r"));
    QCOMPARE(port->bytesToWrite(), qint64(0));
    QVERIFY(ready.wait(2000));
    QCOMPARE(readUntil(*port, "\n", 2000), QByteArray("$h*68\r\n"));
}

void TestSimulatedPort::slowRatesAreSlow()
{
    auto port = createSimulatedModulePort();
    port->open(at(57600));
    port->write("b=0\r");
    QVERIFY(readUntil(*port, "\n", 2000).startsWith("$b=0*"));
    port->open(at(300));
    QElapsedTimer t;
    t.start();
    port->write("id?\r");
    // 4 bytes up and 9 down at 30 bytes a second: well over a third of a second.
    const QByteArray got = readUntil(*port, "\n", 3000);
    QCOMPARE(got, QByteArray("$id=7*07\r\n").left(got.size()));
    QVERIFY(got.endsWith('\n'));
    QVERIFY2(t.elapsed() >= 400, qPrintable(QString::number(t.elapsed())));
}

void TestSimulatedPort::keepsStateAcrossReopenAndNeedsTheMatchingRate()
{
    auto port = createSimulatedModulePort();
    port->open(at(57600));
    port->write("sn=t\rb=6\r");
    QVERIFY(readUntil(*port, "\n", 2000).startsWith("$b=6*"));
    port->close();
    port->open(at(57600));  // the module now speaks 19200
    port->write("h\r");
    port->write("sn?\r");
    QVERIFY(!readUntil(*port, "$", 400).contains('$'));
    port->open(at(19200));
    port->write("sn?\r");
    QVERIFY(readUntil(*port, "\n", 2000).startsWith("$sn=t*"));
}

void TestSimulatedPort::streamsWhileOpen()
{
    auto port = createSimulatedModulePort();
    port->open(at(57600));
    port->write("go\r");
    const QByteArray got = readUntil(*port, "\r\n$C", 3000);
    QVERIFY2(got.startsWith("$C") && got.contains("\r\n$C"), got.constData());
    port->write("h\r");
    QVERIFY(readUntil(*port, "$h*", 2000).contains("$h*68\r\n"));
}

// Counts the timer events delivered anywhere in the application.
class TimerEventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) ++count;
        return false;
    }
};

int timerEventsWhileWaiting(int ms)
{
    TimerEventCounter counter;
    // Not qApp: with the widgets module linked that casts to a QApplication, which a
    // test without a GUI does not have.
    QCoreApplication::instance()->installEventFilter(&counter);
    QTest::qWait(ms);
    QCoreApplication::instance()->removeEventFilter(&counter);
    return counter.count;
}

// Open, with nothing on its way either way and no stream running, the module has
// nothing to do and must not wake the application; a command wakes it again.
void TestSimulatedPort::silentModuleWakesNobody()
{
    auto port = createSimulatedModulePort();
    port->open(at(57600));
    port->write("h\r");
    QCOMPARE(readUntil(*port, "\n", 2000), QByteArray("$h*68\r\n"));
    QCOMPARE(timerEventsWhileWaiting(300), 0);

    port->write("go\r");
    QVERIFY(readUntil(*port, "\r\n$C", 3000).contains("\r\n$C"));
    port->write("h\r");
    QVERIFY(readUntil(*port, "$h*", 2000).contains("$h*68\r\n"));
    QTest::qWait(50);  // the rest of a sentence that was under way
    port->readAll();
    QCOMPARE(timerEventsWhileWaiting(300), 0);

    port->write("sn?\r");
    QVERIFY(readUntil(*port, "\n", 2000).startsWith("$sn="));
}

void TestSimulatedPort::holdsStillWhenAsked()
{
    // Headings over a second and a half of streaming: lowest and highest.
    auto headings = [](SerialPort& port) {
        port.open(at(57600));
        port.write("em=d\ret=d\rgo\r");
        QElapsedTimer t;
        t.start();
        QByteArray got;
        while (t.elapsed() < 1500) {
            QTest::qWait(20);
            got += port.readAll();
        }
        port.write("h\r");
        double low = 1e9, high = -1e9;
        for (const QByteArray& line : got.split('\n'))
            if (line.startsWith("$C")) {
                const double h = line.mid(2, line.indexOf('*') - 2).toDouble();
                low = std::min(low, h);
                high = std::max(high, h);
            }
        return std::pair{low, high};
    };
    ZunoMotion still;
    still.startHeading = 100;
    still.turnRate = 0;
    still.wobbleAmplitude = 0;
    still.hardIronX = still.hardIronY = 0;
    still.softIronY = 1;
    auto held = createSimulatedModulePort(nullptr, {}, still);
    const auto [low, high] = headings(*held);
    // Only the sensor's noise moves it: ±0.002 gauss across 0.22 is under a degree.
    QVERIFY2(low >= 99 && high <= 101 && high > low, qPrintable(QStringLiteral("%1 .. %2").arg(low).arg(high)));

    ZunoMotion turning = still;
    turning.turnRate = 6;
    auto moving = createSimulatedModulePort(nullptr, {}, turning);
    const auto [from, to] = headings(*moving);
    QVERIFY2(to - from > 5, qPrintable(QStringLiteral("%1 .. %2").arg(from).arg(to)));
}

QTEST_GUILESS_MAIN(TestSimulatedPort)
#include "test_simulatedport.moc"
