// The send watch follows the commands handed to a port without ever waiting for the
// line: each is told sent once the port's count of waiting bytes shows it left; a
// burst still waiting at its deadline is given up together (the port's waiting bytes
// discarded, the burst named once); and its timer runs only while something waits.
#include <QTimer>
#include <QtTest>

#include "link/sendwatch.h"

namespace {
// A port whose count of waiting bytes the test sets; discarding empties it.
struct CountedPort {
    qint64 waiting = 0;
    int discards = 0;
    QList<QList<QByteArray>> heldUp;

    SendWatch::Port port()
    {
        return {[this] { return waiting; },
                [this] {
                    ++discards;
                    waiting = 0;
                },
                [this](const QList<QByteArray>& commands) { heldUp << commands; }};
    }
};

struct Events {
    QStringList seen;
    CommandFate fate(const QString& name)
    {
        return {[this, name] { seen << name + QStringLiteral(" sent"); },
                [this, name] { seen << name + QStringLiteral(" not sent"); }};
    }
};

bool looking(const SendWatch& watch)
{
    const auto* timer = watch.findChild<QTimer*>(QStringLiteral("TimerSendWatch"));
    return timer && timer->isActive();
}
}  // namespace

class TestSendWatch : public QObject {
    Q_OBJECT
private slots:
    void toldSentAsTheBytesLeave();
    void heldBurstGivenUpOnce();
    void forgottenCommandsAreNeverTold();
};

void TestSendWatch::toldSentAsTheBytesLeave()
{
    CountedPort port;
    Events events;
    SendWatch watch(port.port(), nullptr);

    // Out at once: told before queued() returns, and nothing is left to look at.
    watch.queued("h", 2, 57600, events.fate("h"));
    QCOMPARE(events.seen, QStringList{"h sent"});
    QVERIFY(!looking(watch));

    port.waiting = 5;
    watch.queued("uc=m", 5, 57600, events.fate("uc"));
    port.waiting = 10;
    watch.queued("ut=f", 5, 57600, events.fate("ut"));
    QVERIFY(watch.waiting());
    QVERIFY(looking(watch));
    QCOMPARE(events.seen, QStringList{"h sent"});

    port.waiting = 5;
    QTRY_COMPARE(events.seen, (QStringList{"h sent", "uc sent"}));
    QVERIFY(watch.waiting());

    // The rest leaves, and a command queued now is out at once with it: everything is
    // told, and the watch stops looking then and there.
    port.waiting = 0;
    watch.queued("b?", 3, 57600, events.fate("b"));
    QCOMPARE(events.seen, (QStringList{"h sent", "uc sent", "ut sent", "b sent"}));
    QVERIFY(!watch.waiting());
    QVERIFY(!looking(watch));
    QCOMPARE(port.discards, 0);
    QVERIFY(port.heldUp.isEmpty());
}

void TestSendWatch::heldBurstGivenUpOnce()
{
    CountedPort port;
    Events events;
    SendWatch watch(port.port(), nullptr);
    // At 300 bit/s 15 bytes need half a second; with the margin each may wait 1.5 s.
    port.waiting = 30;
    watch.queued("uc=m", 15, 300, events.fate("uc"));
    watch.queued("ut=f", 15, 300, events.fate("ut"));
    QTest::qWait(300);
    QVERIFY(events.seen.isEmpty());
    QCOMPARE(port.discards, 0);

    QTRY_COMPARE_WITH_TIMEOUT(port.heldUp.size(), 1, 5000);
    QCOMPARE(port.heldUp.first(), (QList<QByteArray>{"uc=m", "ut=f"}));
    QCOMPARE(port.discards, 1);
    QCOMPARE(events.seen, (QStringList{"uc not sent", "ut not sent"}));
    QVERIFY(!watch.waiting());
    QVERIFY(!looking(watch));
    QTest::qWait(50);
    QCOMPARE(port.heldUp.size(), 1);
}

void TestSendWatch::forgottenCommandsAreNeverTold()
{
    CountedPort port;
    Events events;
    SendWatch watch(port.port(), nullptr);
    port.waiting = 4;
    watch.queued("go", 4, 57600, events.fate("go"));
    watch.forget();
    QVERIFY(!watch.waiting());
    QVERIFY(!looking(watch));
    port.waiting = 0;
    QTest::qWait(50);
    QVERIFY(events.seen.isEmpty());
    QVERIFY(port.heldUp.isEmpty());
}

QTEST_GUILESS_MAIN(TestSendWatch)
#include "test_sendwatch.moc"
