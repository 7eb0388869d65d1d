// A mode switched by commands: once they leave the switch stands; given up, the window
// shows what the module is doing, however many switches waited together.
#include <QTest>

#include <vector>

#include "link/modeswitch.h"

class TestModeSwitch : public QObject {
    Q_OBJECT
private slots:
    void showsTheModule_data();
    void showsTheModule();
};

void TestModeSwitch::showsTheModule_data()
{
    // Steps: "1" or "0" the user switches the shown mode to it; "sN" switch N's command
    // left, "gN" it was given up; "x" the window ended the mode on its own (shows 0).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("done");
    QTest::newRow("left") << QStringList{"1", "s0"} << 1 << QStringList{"0"};
    QTest::newRow("given up") << QStringList{"1", "g0"} << 0 << QStringList{};
    QTest::newRow("stop given up") << QStringList{"1", "s0", "0", "g1"} << 1 << QStringList{"0"};
    QTest::newRow("on and off given up together") << QStringList{"1", "0", "g0", "g1"} << 0 << QStringList{};
    QTest::newRow("the first left while the second waited")
        << QStringList{"1", "0", "s0", "g1"} << 1 << QStringList{"0"};
    QTest::newRow("three waited, the first left")
        << QStringList{"1", "0", "1", "s0", "g1", "g2"} << 1 << QStringList{"0"};
    QTest::newRow("ended by the window, then given up")
        << QStringList{"1", "x", "g0"} << 0 << QStringList{};
    QTest::newRow("ended by the window, then left") << QStringList{"1", "x", "s0"} << 0 << QStringList{"0"};
    QTest::newRow("ended, then a new switch given up")
        << QStringList{"1", "s0", "0", "x", "1", "g1", "g2"} << 0 << QStringList{"0"};
    // A switch from before the window ended the mode belongs to no switch since: given
    // up or left, it neither shows a state nor counts against the new switch.
    QTest::newRow("ended; the old one given up while a new one waits, which leaves")
        << QStringList{"1", "x", "1", "g0", "s1"} << 1 << QStringList{"1"};
    QTest::newRow("ended; the old one left while a new one waits, which is given up")
        << QStringList{"1", "x", "1", "s0", "g1"} << 0 << QStringList{"0"};
    QTest::newRow("ended; the old one given up, then a new one given up")
        << QStringList{"1", "x", "g0", "1", "g1"} << 0 << QStringList{};
    QTest::newRow("ended; the old one left, then a new one given up")
        << QStringList{"1", "x", "s0", "1", "g1"} << 0 << QStringList{"0"};
}

void TestModeSwitch::showsTheModule()
{
    QFETCH(QStringList, steps);
    QFETCH(int, shown);
    QFETCH(QStringList, done);

    ModeSwitch mode;
    int now = 0;
    QStringList doneSeen;
    std::vector<CommandFate> fates;
    auto showing = [&now](int value) { return [&now, value] { now = value; }; };
    for (const QString& step : steps) {
        if (step == QLatin1String("x")) {
            mode.leave();
            now = 0;
        } else if (step.size() == 1) {
            const int before = now;
            now = step.toInt();
            const QString index = QString::number(fates.size());
            fates.push_back(mode.switched(showing(before), showing(now), [&doneSeen, index] { doneSeen << index; }));
        } else {
            const CommandFate& fate = fates.at(size_t(step.mid(1).toInt()));
            step.startsWith(QLatin1Char('s')) ? fate.sent() : fate.notSent();
        }
    }
    QCOMPARE(now, shown);
    QCOMPARE(doneSeen, done);
    QVERIFY(!mode.waiting());
}

QTEST_GUILESS_MAIN(TestModeSwitch)
#include "test_modeswitch.moc"
