// What the lamp's tooltip says for each state of the link, and the silent port's words.
#include <QtTest>

#include "link/linkstate.h"

using serial::LinkState;

class TestLinkState : public QObject {
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void silentPortNamesTheRate_data();
    void silentPortNamesTheRate();
};

void TestLinkState::state_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("lostAwaited");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("no port") << false << false << false << "Not connected";
    QTest::newRow("open, no answer yet") << true << false << false << "Waiting for the module";
    QTest::newRow("the module answered") << true << true << false << "Connected";
    QTest::newRow("lost") << false << false << true << "Lost";
    // A port that went away cannot be connected, whatever the flag still says.
    QTest::newRow("lost, flag left over") << false << true << true << "Lost";
    QTest::newRow("closed, flag left over") << false << true << false << "Not connected";
    // A lost port back and reopened is no longer lost.
    QTest::newRow("reopened while awaited") << true << false << true << "Waiting for the module";
}

void TestLinkState::state()
{
    QFETCH(bool, portOpen);
    QFETCH(bool, connected);
    QFETCH(bool, lostAwaited);
    QTEST(serial::linkStateText(serial::linkState(portOpen, connected, lostAwaited)), "tooltip");
}

void TestLinkState::silentPortNamesTheRate_data()
{
    QTest::addColumn<qint32>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("9600") << 9600
                          << "No answer at 9600 bit/s. Is the module powered and connected? Find Module tries every rate.";
    QTest::newRow("300") << 300
                         << "No answer at 300 bit/s. Is the module powered and connected? Find Module tries every rate.";
}

void TestLinkState::silentPortNamesTheRate()
{
    QFETCH(qint32, rate);
    QTEST(serial::silentPortText(rate), "text");
}

QTEST_GUILESS_MAIN(TestLinkState)
#include "test_linkstate.moc"
