// Each mode's start goes to the module once: the Data Logger's Go, the Test tab's Go,
// the Calibration's Start and the Accuracy tab's Go, against the simulated module on a
// line where time passes only when the test says so. Also with clicks 20 ms apart and a
// module that answers 300 ms late: an answer that belongs to a mode already halted
// must not move the next mode on a second time.
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "fixedclock.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "scriptedprompter.h"
#include "steppedwindow.h"
#include "windowparts.h"

namespace {

int tabOf(const WdwMain& w, const QString& caption)
{
    for (int i = 0; i < w.TabMain->count(); ++i)
        if (w.TabMain->tabText(i) == caption) return i;
    return -1;
}

// The commands in what was written, each without its carriage return.
QStringList commandsIn(const QByteArray& written)
{
    QStringList commands = QString::fromLatin1(written).split(QLatin1Char('\r'));
    if (!commands.isEmpty() && commands.last().isEmpty()) commands.removeLast();
    return commands;
}

}  // namespace

class TestModeStarts : public QObject {
    Q_OBJECT
private slots:
    void startSequenceOnce_data();
    void startSequenceOnce();
};

void TestModeStarts::startSequenceOnce_data()
{
    // Steps: "tab N" (N a tab's index, or "Accuracy"), "click NAME", "wait MS". The
    // expected commands are the protocol's, written out by hand: a start sends the halt,
    // a lone carriage return and "ec=e" (the calibration "em=e" and "mpcal=e"), and each
    // acknowledgement of the module brings the next command, up to "go".
    QTest::addColumn<double>("lagMs");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent");

    const QStringList logger{"h", "", "ec=e", "em=e", "et=e", "sdo?", "go"};
    const QStringList test{"h", "", "ec=e", "em=d", "et=d", "sdo=t", "go"};
    const QStringList calibration{"em=e", "mpcal=e", "go"};
    for (double lag : {0.0, 300.0}) {
        const QByteArray late = lag > 0 ? " (module 300 ms late)" : "";
        QTest::newRow("data logger go" + late) << lag << QStringList{"tab 4", "click PushDataLogGo"} << logger;
        QTest::newRow("test go" + late) << lag << QStringList{"tab 3", "click PushTestGo"} << test;
        QTest::newRow("calibration start" + late)
            << lag << QStringList{"tab 2", "click PushCalibrationStart"} << calibration;
        QTest::newRow("accuracy go" + late) << lag << QStringList{"tab Accuracy", "click PushSwingGo"} << test;
    }

    // Clicks 20 ms apart, the module 300 ms late: the answers to the first start come
    // after the next click. Go, Stop, Go: only the last start goes on to "go".
    QTest::newRow("data logger go, stop, go")
        << 300.0
        << QStringList{"tab 4", "click PushDataLogGo", "wait 20", "click PushDataLogGo", "wait 20",
                       "click PushDataLogGo"}
        << QStringList{"h", "", "ec=e", "h", "h", "", "ec=e", "em=e", "et=e", "sdo?", "go"};
    QTest::newRow("test go, stop, go")
        << 300.0
        << QStringList{"tab 3", "click PushTestGo", "wait 20", "click PushTestGo", "wait 20", "click PushTestGo"}
        << QStringList{"h", "", "ec=e", "h", "h", "", "ec=e", "em=d", "et=d", "sdo=t", "go"};
    QTest::newRow("accuracy go, stop, go")
        << 300.0
        << QStringList{"tab Accuracy", "click PushSwingGo", "wait 20", "click PushSwingGo", "wait 20",
                       "click PushSwingGo"}
        << QStringList{"h", "", "ec=e", "h", "h", "", "ec=e", "em=d", "et=d", "sdo=t", "go"};
    // Leaving the Test tab halts test mode; the Data Logger's Go follows at once.
    QTest::newRow("test go, then the data logger's go")
        << 300.0 << QStringList{"tab 3", "click PushTestGo", "wait 20", "tab 4", "wait 20", "click PushDataLogGo"}
        << QStringList{"h", "", "ec=e", "h", "h", "", "ec=e", "em=e", "et=e", "sdo?", "go"};
    // Start, Stop, and a press while the module has not yet confirmed the stop: that
    // press stops again. The calibration ends and is saved; it is never told to "go".
    QTest::newRow("calibration start, stop, stop again")
        << 300.0
        << QStringList{"tab 2", "click PushCalibrationStart", "wait 20", "click PushCalibrationStart", "wait 20",
                       "click PushCalibrationStart"}
        << QStringList{"em=e", "mpcal=e", "h", "h", "mpcal=d", "save"};
}

void TestModeStarts::startSequenceOnce()
{
    QFETCH(double, lagMs);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);

    auto module = std::make_unique<SteppedModulePort>();
    module->setLagMs(lagMs);
    SteppedWindow stepped(std::move(module));
    QVERIFY(stepped.preferencesWritten);
    WdwMain& w = *stepped.window;
    SteppedModulePort* port = stepped.port;

    auto run = [&](double ms) {
        for (double t = 0; t < ms; t += 10) {
            port->step(std::min(10.0, ms - t));
            w.link()->TimerSerialControl_Action();
        }
    };
    // Twelve replies of the configuration read, each up to the module's lag late.
    run(8000);
    QVERIFY(w.link()->mConnected);
    QVERIFY(!w.link()->mReadConfiguration);
    port->written.clear();

    for (const QString& step : steps) {
        const QString what = step.section(QLatin1Char(' '), 0, 0);
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (what == QLatin1String("tab")) {
            bool number = false;
            const int index = arg.toInt(&number);
            w.TabMain->setCurrentIndex(number ? index : tabOf(w, arg));
        } else if (what == QLatin1String("click")) {
            auto* button = w.findChild<QPushButton*>(arg);
            QVERIFY2(button && button->isEnabled(), qPrintable(arg));
            button->click();
        } else {
            run(arg.toDouble());
        }
    }
    run(3000);
    const QStringList written = commandsIn(port->written);
    QVERIFY2(written == sent, qPrintable(QStringLiteral("sent \"%1\"").arg(written.join(QStringLiteral("\", \"")))));
}

QTEST_MAIN(TestModeStarts)
#include "test_modestarts.moc"
