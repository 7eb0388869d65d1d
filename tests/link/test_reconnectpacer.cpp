// When a lost port that is there again is reopened: at once after a loss or a return
// the watch saw, then after waits that double, so that a port failing at once is not
// reopened at every look.
#include <QtTest>

#include "link/reconnectpacer.h"

class TestReconnectPacer : public QObject {
    Q_OBJECT
private slots:
    void paces_data();
    void paces();
};

// A script of events, one a word: "lost@T" the port is lost at tick T, "gone" a look
// finds it gone, "look@T" a look at tick T finds it there (answered by whether it is
// tried).
void TestReconnectPacer::paces_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tries");  // the looks that try, as their ticks
    QTest::newRow("a quick return is tried at the first look")
        << "lost@0 look@30" << "30";
    QTest::newRow("failing at once: waits of 1, 2, 4 and 8 s")
        << "lost@0 look@30 look@60 look@90 look@150 look@210 look@270 look@330 look@390 look@450 look@510 look@930"
        << "30 90 210 450 930";
    QTest::newRow("lost at once after each reopening: the waits still grow")
        << "lost@0 look@30 lost@31 look@60 look@90 lost@91 look@150 look@210 lost@211 look@270 look@450"
        << "30 90 210 450";
    QTest::newRow("the waits stop growing at about half a minute")
        << "lost@0 look@0 look@60 look@180 look@420 look@900 look@1860 look@3780 look@5700 look@5759 look@5760"
        << "0 60 180 420 900 1860 3780 5700";
    QTest::newRow("a return the watch saw is tried at once")
        << "lost@0 look@30 look@40 gone look@50 look@60" << "30 50";
    QTest::newRow("every return is tried once")
        << "lost@0 look@30 gone look@40 gone look@45 look@46" << "30 40 45";
    QTest::newRow("a port that worked a while starts over")
        << "lost@0 look@30 look@90 look@210 lost@5000 look@5001 look@5062" << "30 90 210 5001 5062";
    // The longest wait (1920 ticks) after the last try is the boundary: a loss that late
    // starts over (the next wait is 60 again), one a tick sooner keeps the grown wait
    // (240 after waits of 60 and 120).
    QTest::newRow("lost the longest wait after the last try: starts over")
        << "lost@0 look@30 look@90 lost@2010 look@2011 look@2070 look@2071" << "30 90 2011 2071";
    QTest::newRow("lost a tick sooner: the waits keep growing")
        << "lost@0 look@30 look@90 lost@2009 look@2010 look@2070 look@2249 look@2250" << "30 90 2010 2250";
}

void TestReconnectPacer::paces()
{
    QFETCH(QString, script);
    QFETCH(QString, tries);
    ReconnectPacer pacer;
    QStringList tried;
    for (const QString& word : script.split(' ')) {
        const QStringList parts = word.split('@');
        if (parts[0] == "lost") pacer.lost(parts[1].toLongLong());
        else if (parts[0] == "gone") pacer.sawGone();
        else if (pacer.shouldTry(parts[1].toLongLong())) tried << parts[1];
    }
    QCOMPARE(tried.join(' '), tries);
}

QTEST_APPLESS_MAIN(TestReconnectPacer)
#include "test_reconnectpacer.moc"
