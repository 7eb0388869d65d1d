// Halts waiting for their answer, and the start commands waiting for their
// acknowledgement: each answer is its own halt's, in the order the halts were sent; a
// halt that never left or whose deadline came takes no answer; an acknowledgement of a
// command a halt followed is late.
#include <QtTest>

#include "link/pendinghalts.h"

class TestPendingHalts : public QObject {
    Q_OBJECT
private slots:
    void answersTheirOwnHalt_data();
    void answersTheirOwnHalt();
};

// Steps, one a word: "h@T" a halt of a stop sent with deadline T, "c@T" the
// calibration's Stop; "nK" halt K (counted from 0) never left; "a" an answer arrives
// (told as the purpose it hands back, or "none"); "x@T" halts due at T are given up
// ("expired N"); "d" the next deadline ("next T"); "w" an "ec=e" is sent, "k" its
// acknowledgement arrives ("stands" or "late"); "z" the line closed.
void TestPendingHalts::answersTheirOwnHalt_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("waiting");
    QTest::newRow("answers in the order of the halts") << "h@100 c@100 a a a" << "stop calibration none" << 0;
    QTest::newRow("a halt that never left takes no answer") << "h@100 c@100 n0 a" << "calibration" << 0;
    QTest::newRow("the later halt never left") << "h@100 c@100 n1 a a" << "stop none" << 0;
    QTest::newRow("an unknown halt never left: nothing changes") << "h@100 n5 a" << "stop" << 0;
    QTest::newRow("given up at its deadline, not before")
        << "h@100 c@300 x@99 x@100 a" << "expired 0 expired 1 calibration" << 0;
    QTest::newRow("the next deadline is the earliest") << "h@300 h@100 h@200 d n1 d" << "next 100 next 200" << 2;
    QTest::newRow("no deadline when none waits") << "d h@50 a d" << "next 0 stop next 0" << 0;
    QTest::newRow("a start a halt followed is late; the next stands") << "w h@100 w k k" << "late stands" << 1;
    QTest::newRow("a command sent before the answered halt waits no more")
        << "w h@100 a k" << "stop stands" << 0;
    QTest::newRow("a command sent after the answered halt still waits")
        << "h@100 w h@100 a k" << "stop late" << 1;
    QTest::newRow("the line closed: nothing waits") << "h@100 w z a k" << "none stands" << 0;
}

void TestPendingHalts::answersTheirOwnHalt()
{
    QFETCH(QString, steps);
    QFETCH(QString, told);
    QFETCH(int, waiting);
    PendingHalts halts;
    QStringList seen;
    for (const QString& step : steps.split(' ')) {
        const qint64 at = step.section('@', 1).toLongLong();
        if (step.startsWith('h')) halts.sent(at, HaltFor::Stop);
        else if (step.startsWith('c')) halts.sent(at, HaltFor::CalibrationStop);
        else if (step.startsWith('n')) halts.notSent(step.mid(1).toULongLong());
        else if (step.startsWith('x')) seen << QStringLiteral("expired %1").arg(halts.expire(at));
        else if (step == "d") seen << QStringLiteral("next %1").arg(halts.nextDeadline());
        else if (step == "w") halts.awaiting(wire::Reply::CompassWord);
        else if (step == "k") seen << (halts.acknowledged(wire::Reply::CompassWord) ? "stands" : "late");
        else if (step == "z") halts.clear();
        else if (step == "a") {
            HaltFor purpose{};
            if (!halts.answer(&purpose)) seen << "none";
            else seen << (purpose == HaltFor::Stop ? "stop" : "calibration");
        }
    }
    QCOMPARE(seen.join(' '), told);
    QCOMPARE(halts.count(), waiting);
    QCOMPARE(halts.waiting(), waiting > 0);
}

QTEST_APPLESS_MAIN(TestPendingHalts)
#include "test_pendinghalts.moc"
