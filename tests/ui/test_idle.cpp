// A connected module that sends nothing: the window must not wake by itself on any
// tab. A timer that runs with nothing to do costs a wake-up each time it fires, and a
// tool left open all day should cost nothing while the line is quiet.
//
// The one exception is the port watch's own: where device nodes are not learnt from
// the kernel (a /dev that is no devtmpfs, as in many containers) the system's ports are
// looked at every ten seconds instead. Both ways are walked wherever this runs: the
// way this machine's /dev calls for, and the other one, chosen for the watcher.
#include <QtTest>

#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "fixedclock.h"
#include "link/portchangewatcher.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "readings/view3d_recording.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "windowparts.h"

namespace {

// The slowest look at the system's ports an idle window may make where no device
// events can be had.
constexpr int kSlowLookMs = 10000;

// Counts the timer events delivered anywhere in the application: those of QTimer
// objects (the program's own timers) and all of them (Qt's housekeeping too). The
// port watch's looks, and the slow look that may start one, are counted on their own.
class TimerEventCounter : public QObject {
public:
    int ofTimers = 0;
    int ofPortWatch = 0;
    int ofSlowLook = 0;
    int all = 0;
    QStringList names;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Timer) return false;
        ++all;
        const QString name = receiver->objectName();
        if (name == QLatin1String("TimerPortWatch")) {
            ++ofPortWatch;
        } else if (name == QLatin1String("TimerPortSlowLook")) {
            ++ofSlowLook;
        } else if (qobject_cast<QTimer*>(receiver)) {
            ++ofTimers;
            if (!names.contains(name)) names << name;
        }
        return false;
    }
};

}  // namespace

class TestIdle : public QObject {
    Q_OBJECT
private slots:
    void quietLineWakesNothing_data();
    void quietLineWakesNothing();
};

void TestIdle::quietLineWakesNothing_data()
{
    QTest::addColumn<bool>("otherWay");
    QTest::newRow("as this machine's /dev calls for") << false;
    QTest::newRow("the other way") << true;
}

// Every tab in turn, as many as the tab panel has.
void TestIdle::quietLineWakesNothing()
{
    QFETCH(bool, otherWay);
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
    // From before the watch starts: the slow looks it may make are counted against this.
    QElapsedTimer sinceWatched;
    sinceWatched.start();
    WdwMain w(env);
    auto* watcher = w.findChild<PortChangeWatcher*>();
    QVERIFY(watcher);
    const PortChangeWatcher::Mechanism chosen = watcher->mechanism();
    QVERIFY(chosen != PortChangeWatcher::Mechanism::Nothing);
    if (otherWay) {
        const bool events = chosen == PortChangeWatcher::Mechanism::Events;
        sinceWatched.start();
        watcher->watch(ports.deviceFolders(), [events](const QString&) { return !events; });
        if (watcher->mechanism() == chosen) QSKIP("no inotify here: device events cannot be had");
    }
    const bool slowLook = watcher->mechanism() == PortChangeWatcher::Mechanism::SlowLook;
    qInfo() << (slowLook ? "the ports looked at every ten seconds" : "the ports watched through device events");

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.link()->mReadConfiguration = false;
    QVERIFY(port->deliver("$h*\r\n"));
    QTRY_VERIFY(w.link()->mConnected);
    QVERIFY(w.TabMain->count() >= 6);
    // The port watch's timers over the whole walk, between the tabs too.
    TimerEventCounter walk;
    qApp->installEventFilter(&walk);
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
        // With Qt's own housekeeping, never five wake-ups a second (the port watch's
        // slow look and the look it starts are counted below).
        const int others = counter.all - counter.ofSlowLook - counter.ofPortWatch;
        QVERIFY2(others <= 5 * kQuietMs / 1000, qPrintable(which + QStringLiteral(": ") + QString::number(others)));
        QCOMPARE(w.TabMain->currentIndex(), tab);
    }
    qApp->removeEventFilter(&walk);
    const qint64 walked = sinceWatched.elapsed();
    // No look at the system's ports where device events tell of them: they are looked
    // at when they change. Without them, one look each ten seconds at most, and the
    // port list looked at only after such a look.
    const int slowLooksAllowed = slowLook ? int(walked / kSlowLookMs) : 0;
    qInfo() << walk.ofSlowLook << "slow looks and" << walk.ofPortWatch << "looks at the ports in" << walked << "ms";
    QVERIFY2(walk.ofSlowLook <= slowLooksAllowed,
             qPrintable(QStringLiteral("%1 slow looks in %2 ms").arg(walk.ofSlowLook).arg(walked)));
    QVERIFY2(walk.ofPortWatch <= walk.ofSlowLook,
             qPrintable(QStringLiteral("%1 looks at the ports after %2 slow looks").arg(walk.ofPortWatch).arg(walk.ofSlowLook)));
    w.allowClose();
}

QTEST_MAIN(TestIdle)
#include "test_idle.moc"
