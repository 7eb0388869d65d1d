// Commands handed to the port and followed until they have left or are given up: the
// port's count of waiting bytes says which have left, a burst past its deadline is
// given up together, and the held-up line names it once.
#include <QTest>

#include "link/outgoingcommands.h"

namespace {
struct Record {
    QStringList events;
    CommandFate fate(const QString& name)
    {
        return {[this, name] { events << name + QStringLiteral(" sent"); },
                [this, name] { events << name + QStringLiteral(" not sent"); }};
    }
};
}  // namespace

class TestOutgoingCommands : public QObject {
    Q_OBJECT
private slots:
    void leftAsTheBytesLeave_data();
    void leftAsTheBytesLeave();
    void burstPastItsDeadlineIsGivenUp();
    void sentMayQueueAnother();
    void heldUpLine_data();
    void heldUpLine();
    void allowance();
};

void TestOutgoingCommands::leftAsTheBytesLeave_data()
{
    QTest::addColumn<qint64>("waiting");
    QTest::addColumn<QStringList>("events");
    // "uc=d\r" (5 bytes), then "ut=c\r" (5), then "h" (1): 11 queued.
    QTest::newRow("nothing left") << qint64(11) << QStringList{};
    QTest::newRow("part of the first") << qint64(8) << QStringList{};
    QTest::newRow("the first exactly") << qint64(6) << QStringList{"uc sent"};
    QTest::newRow("into the second") << qint64(3) << QStringList{"uc sent"};
    QTest::newRow("all but the last byte") << qint64(1) << QStringList{"uc sent", "ut sent"};
    QTest::newRow("all") << qint64(0) << QStringList{"uc sent", "ut sent", "h sent"};
    QTest::newRow("a count beyond what was queued") << qint64(40) << QStringList{};
}

void TestOutgoingCommands::leftAsTheBytesLeave()
{
    QFETCH(qint64, waiting);
    QFETCH(QStringList, events);
    Record r;
    OutgoingCommands c;
    c.queued("uc=d", 5, 1000, r.fate("uc"));
    c.queued("ut=c", 5, 1000, r.fate("ut"));
    c.queued("h", 1, 1000, r.fate("h"));
    QCOMPARE(c.update(waiting), !events.contains("h sent"));
    QCOMPARE(r.events, events);
    // Counting on from there: everything leaves, each told once.
    QVERIFY(!c.update(0));
    QCOMPARE(r.events, (QStringList{"uc sent", "ut sent", "h sent"}));
}

void TestOutgoingCommands::burstPastItsDeadlineIsGivenUp()
{
    Record r;
    OutgoingCommands c;
    c.queued("uc=m", 5, 1005, r.fate("uc"));
    c.queued("ut=f", 5, 1020, r.fate("ut"));
    QVERIFY(c.update(10));
    QCOMPARE(c.nextDeadline(), qint64(1005));
    QVERIFY(!c.overdue(1004));
    QVERIFY(c.overdue(1005));
    QCOMPARE(c.giveUp(), (QList<QByteArray>{"uc=m", "ut=f"}));
    QCOMPARE(r.events, (QStringList{"uc not sent", "ut not sent"}));
    QVERIFY(!c.waiting());
    // The port discarded what waited: the next command leaves as its own bytes do.
    c.queued("h", 2, 3000, r.fate("h"));
    QVERIFY(!c.update(0));
    QCOMPARE(r.events.last(), QStringLiteral("h sent"));
    // A lost line forgets without a word.
    c.queued("b?", 3, 4000, r.fate("b"));
    c.forget();
    QVERIFY(!c.waiting());
    QVERIFY(!c.update(0));
    QCOMPARE(r.events.size(), 3);
}

void TestOutgoingCommands::sentMayQueueAnother()
{
    OutgoingCommands c;
    QStringList events;
    c.queued("go", 3, 100, {[&] {
                                events << "go sent";
                                c.queued("h", 2, 200, {[&] { events << "h sent"; }, {}});
                            },
                            {}});
    QVERIFY(c.update(0));  // the new one has not left yet
    QCOMPARE(events, QStringList{"go sent"});
    QVERIFY(!c.update(0));
    QCOMPARE(events, (QStringList{"go sent", "h sent"}));
}

void TestOutgoingCommands::heldUpLine_data()
{
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QList<QByteArray>{"h"} << "Serial port ttyUSB0 is held up: \"h\" was not sent.";
    QTest::newRow("a burst") << QList<QByteArray>{"uc=d", "ut=c", "ps=4"}
                             << "Serial port ttyUSB0 is held up: \"uc=d\", \"ut=c\", \"ps=4\" were not sent.";
}

void TestOutgoingCommands::heldUpLine()
{
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QString, text);
    QCOMPARE(heldUpText(QStringLiteral("ttyUSB0"), commands), text);
}

void TestOutgoingCommands::allowance()
{
    QCOMPARE(OutgoingCommands::allowanceMs(5, 57600), qint64(0 + 1000));
    QCOMPARE(OutgoingCommands::allowanceMs(6, 300), qint64(200 + 1000));
    QCOMPARE(OutgoingCommands::allowanceMs(3, 0), qint64(30000 + 1000));  // no rate: one bit a second
}

QTEST_APPLESS_MAIN(TestOutgoingCommands)
#include "test_outgoingcommands.moc"
