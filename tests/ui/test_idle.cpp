// A connected module that sends nothing: the window must not wake by itself on any
// tab. A timer that runs with nothing to do costs a wake-up each time it fires, and a
// tool left open all day should cost nothing while the line is quiet.
#include <QtTest>

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "fixedclock.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "readings/view3d_recording.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "windowparts.h"

namespace {

// Counts the timer events delivered anywhere in the application: those of QTimer
// objects (the program's own timers) and all of them (Qt's housekeeping too).
class TimerEventCounter : public QObject {
public:
    int ofTimers = 0;
    int ofPortWatch = 0;
    int all = 0;
    QStringList names;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Timer) return false;
        ++all;
        // The port list's look at the system's ports, counted on its own.
        if (receiver->objectName() == QLatin1String("TimerPortWatch")) {
            ++ofPortWatch;
            return false;
        }
        if (qobject_cast<QTimer*>(receiver)) {
            ++ofTimers;
            if (!names.contains(receiver->objectName())) names << receiver->objectName();
        }
        return false;
    }
};

}  // namespace

class TestIdle : public QObject {
    Q_OBJECT
private slots:
    void quietLineWakesNothing();
};

// Every tab in turn, as many as the tab panel has.
void TestIdle::quietLineWakesNothing()
{
    QTemporaryDir folder;
    QVERIFY(writePreferencesForFirstPort(folder.path()));
    PortList ports;
    auto* port = static_cast<ScriptedPort*>(ports.add(std::make_unique<ScriptedPort>(QStringLiteral("ttyTEST0"))));
    // The system's ports are watched as the program does (none of them is listed, so
    // none can be opened): watching costs nothing while no device comes or goes.
    ports.watchSystem([] { return QList<serial::SystemPort>{}; },
                      [](const QString&, const QString&) { return std::unique_ptr<SerialPort>(); });
    ScriptedPrompter prompter;
    FixedClock clock;
    WdwMainEnvironment env{&ports, &prompter, &clock, folder.path(), recordingView3DFactory()};
    WdwMain w(env);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.link()->mReadConfiguration = false;
    QVERIFY(port->deliver("$h*\r\n"));
    QTRY_VERIFY(w.link()->mConnected);
    QVERIFY(w.TabMain->count() >= 6);
    for (int tab = 0; tab < w.TabMain->count(); ++tab) {
        const QString which = w.TabMain->tabText(tab);
        w.TabMain->setCurrentIndex(tab);
        QVERIFY2(w.TabMain->currentIndex() == tab, qPrintable(which + QStringLiteral(": not shown")));
        // The traffic lamp's 100 ms and whatever the tab change started run out first.
        QTest::qWait(300);

        TimerEventCounter counter;
        qApp->installEventFilter(&counter);
        constexpr int kQuietMs = 1000;
        QTest::qWait(kQuietMs);
        qApp->removeEventFilter(&counter);

        QVERIFY2(counter.ofTimers == 0, qPrintable(QStringLiteral("%1: %2 from %3")
                                                       .arg(which)
                                                       .arg(counter.ofTimers)
                                                       .arg(counter.names.join(QLatin1Char(' ')))));
        // No look at the system's ports either: they are looked at when they change.
        QVERIFY2(counter.ofPortWatch == 0,
                 qPrintable(which + QStringLiteral(": ") + QString::number(counter.ofPortWatch)));
        // With Qt's own housekeeping, never five wake-ups a second.
        QVERIFY2(counter.all <= 5 * kQuietMs / 1000,
                 qPrintable(which + QStringLiteral(": ") + QString::number(counter.all)));
        QCOMPARE(w.TabMain->currentIndex(), tab);
    }
    w.allowClose();
}

QTEST_MAIN(TestIdle)
#include "test_idle.moc"
