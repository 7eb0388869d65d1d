// What the lamp's tooltip says for each state of the link, and the silent port's words.
#include <QtTest>

#include "link/linkstate.h"

using serial::LinkState;

class TestLinkState : public QObject {
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void lampNamesItsColour_data();
    void lampNamesItsColour();
    void errorReplyNamesItsCommand_data();
    void errorReplyNamesItsCommand();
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

void TestLinkState::lampNamesItsColour_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");
    const int connected = int(serial::LinkState::Connected);
    QTest::newRow("green") << 1 << connected << "" << "Connected";
    QTest::newRow("orange") << 4 << connected << "" << "Connected: data arriving";
    QTest::newRow("red for an error") << 5 << connected << "The module did not understand \"x\" (E001)."
                                      << "Error: The module did not understand \"x\" (E001).";
    QTest::newRow("red, lost") << 5 << int(serial::LinkState::Lost) << "" << "Lost";
    QTest::newRow("red, would not open") << 5 << int(serial::LinkState::NotConnected) << "" << "Not connected";
    QTest::newRow("off, waiting") << 3 << int(serial::LinkState::Waiting) << "" << "Waiting for the module";
    QTest::newRow("off, closed") << 3 << int(serial::LinkState::NotConnected) << "" << "Not connected";
    // An error left over names nothing once the lamp is no longer red for it.
    QTest::newRow("green after an error") << 1 << connected << "old" << "Connected";
}

void TestLinkState::lampNamesItsColour()
{
    QFETCH(int, lamp);
    QFETCH(int, state);
    QFETCH(QString, error);
    QTEST(serial::lampText(lamp, serial::LinkState(state), error), "text");
}

void TestLinkState::errorReplyNamesItsCommand_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("not understood") << QByteArray("bogus") << QByteArray("001")
                                    << "The module did not understand \"bogus\" (E001).";
    QTest::newRow("other code") << QByteArray("sn=x") << QByteArray("002")
                                << "The module answered \"sn=x\" with error E002.";
    QTest::newRow("no command known") << QByteArray() << QByteArray("001") << "The module reported error E001.";
}

void TestLinkState::errorReplyNamesItsCommand()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, code);
    QTEST(serial::errorReplyText(command, code), "text");
}

QTEST_GUILESS_MAIN(TestLinkState)
#include "test_linkstate.moc"
