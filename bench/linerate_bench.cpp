// The application at the full line rate: the simulated module streams over a
// pseudo-terminal at 57600 bit/s into the real serial backend, while the window runs
// test mode (with the real 3D view when a display is there), data logging or
// calibration, with the module's fastest sample period so the line is the limit.
// Prints the share of one core the process used (also idle, connected and not
// streaming, as the floor), sentences handled (for data logging also the largest step
// of the Ticks column from one row to the next), window paints and the receive buffer,
// the start-up time from process start to the window shown, and the resident memory.
// Idle lines also count the wake-ups: the context switches of the whole process and of
// its event thread (the end of the sample is one of them), and the timer events the
// event thread handled, by receiver (the sample's end not among them). Exits with 1
// when the link was lost during a phase: its figures would be those of a window
// awaiting its port.
//
//   linerate_bench ZUNO_SIM_PATH [SECONDS [idle|test|swing|log|cal|tabs]]   (run under xvfb-run for the 3D view)
//   LINERATE_NO_3D=1 linerate_bench ...                      (the same window as on a machine without OpenGL)
//   LINERATE_BUILTIN_SIM=1 linerate_bench ...                (the built-in simulated module as the port)
//   LINERATE_PAINTS=N linerate_bench ...                     (the N widgets painted most, 4 without it)
//   LINERATE_TRACE_PAINTS=1 linerate_bench ...               (every paint on stderr: when, what, where)
//
// With "idle", "test", "swing" (the "Accuracy" tab's stream), "log", "cal" or "tabs"
// (idle on each tab in turn; or several, "log,cal") only those are measured, for
// profiling one of them.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <algorithm>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "fixedclock.h"
#include "link/portlist.h"
#include "link/qtserialport.h"
#include "readings/datalogmodel.h"
#include "readings/headingswing.h"
#include "readings/headingchart.h"
#include "readings/openglprobe.h"
#include "readings/view3d_gl.h"
#include "readings/view3d_recording.h"
#include "sim/simulatedport.h"
#include "scriptedprompter.h"
#include "ui/app.h"
#include "ui/paintpacer.h"
#include "windowparts.h"

namespace {
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double sinceProcessStart()
{
    // Process start time from /proc/self/stat (field 22, in clock ticks since boot).
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = fields.value(21).toDouble() / double(sysconf(_SC_CLK_TCK));
    return now.tv_sec + now.tv_nsec / 1e9 - started;
}

// A number field ("VmRSS:", "voluntary_ctxt_switches:") of a /proc status file.
qint64 statusField(const QString& path, const QByteArray& field)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double residentMiB() { return statusField(QStringLiteral("/proc/self/status"), "VmRSS:") / 1024.0; }

// Times a thread went to sleep and was woken again, for the whole process and for its
// event thread (the one whose task id is the process id).
struct Wakeups {
    qint64 process = 0;
    qint64 eventThread = 0;
};

Wakeups wakeups()
{
    Wakeups w;
    const QString self = QString::number(getpid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 n = statusField(tasks.filePath(task + QStringLiteral("/status")), "voluntary_ctxt_switches:");
        if (n < 0) continue;
        w.process += n;
        if (task == self) w.eventThread = n;
    }
    return w;
}

// The timer that ends a sample: the benchmark's own, not counted with the window's.
constexpr char kSampleEnd[] = "LinerateSampleEnd";

// Counts the timer events the event thread delivers, by receiver.
class TimerEventCounter : public QObject {
public:
    QMap<QString, qint64> byReceiver;
    qint64 total = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) {
            const QString name = receiver->objectName();
            if (name == QLatin1String(kSampleEnd)) return false;  // the benchmark's own
            ++total;
            ++byReceiver[QString::fromLatin1(receiver->metaObject()->className()) +
                         (name.isEmpty() ? QString() : QStringLiteral(" ") + name)];
        }
        return false;
    }
    // The receivers heard most, "name n/s", busiest first.
    QString busiest(double seconds, int count) const
    {
        QList<QPair<qint64, QString>> order;
        for (auto it = byReceiver.begin(); it != byReceiver.end(); ++it) order.append({it.value(), it.key()});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList parts;
        for (const auto& [n, name] : order.first(qMin<qsizetype>(count, order.size())))
            parts << QStringLiteral("%1 %2/s").arg(name).arg(n / seconds, 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    }
};

// Counts the widgets painted, by class and name, to tell what a stream repaints.
class PaintEventCounter : public QObject {
public:
    PaintEventCounter() { mSince.start(); }
    QMap<QString, qint64> byWidget;
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = receiver->objectName();
            if (mTrace) {
                const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
                std::fprintf(stderr, "%lld ms: %s %s painted at %d,%d %dx%d\n", qlonglong(mSince.elapsed()),
                             receiver->metaObject()->className(), qPrintable(name), r.x(), r.y(), r.width(), r.height());
            }
            ++byWidget[QString::fromLatin1(receiver->metaObject()->className()) +
                       (name.isEmpty() ? QString() : QStringLiteral(" ") + name)];
        }
        return false;
    }
    // The widgets painted most, "name n/s", busiest first.
    QString busiest(double seconds, int count) const
    {
        QList<QPair<qint64, QString>> order;
        for (auto it = byWidget.begin(); it != byWidget.end(); ++it) order.append({it.value(), it.key()});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList parts;
        for (const auto& [n, name] : order.first(qMin<qsizetype>(count, order.size())))
            parts << QStringLiteral("%1 %2/s").arg(name).arg(n / seconds, 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    }

private:
    const bool mTrace = qEnvironmentVariableIsSet("LINERATE_TRACE_PAINTS");
    QElapsedTimer mSince;
};

// Counts the headings drawn, passing everything on to the real view.
class CountingView3D final : public View3D {
public:
    explicit CountingView3D(std::unique_ptr<View3D> inner, qint64& redraws)
        : mInner(std::move(inner)), mRedraws(redraws) {}
    QWidget* widget() override { return mInner->widget(); }
    void whenReady(std::function<void()> ready) override { mInner->whenReady(std::move(ready)); }
    bool hasObjectGroup() const override { return mInner->hasObjectGroup(); }
    Object createObject(const QByteArray& text) override { return mInner->createObject(text); }
    void setScale(Object o, float s) override { mInner->setScale(o, s); }
    void setPositionY(Object o, float y) override { mInner->setPositionY(o, y); }
    void appendObject(Object o) override { mInner->appendObject(o); }
    void setCameraPositionZ(float z) override { mInner->setCameraPositionZ(z); }
    void yawCamera(double r) override { mInner->yawCamera(r); }
    void yaw(Object o, double r) override { mInner->yaw(o, r); }
    void pitch(Object o, double r) override { mInner->pitch(o, r); }
    void roll(Object o, double r) override { mInner->roll(o, r); }
    void setOrientation(Object o, double x, double y, double z, double r) override
    {
        mInner->setOrientation(o, x, y, z, r);
    }
    void setBackgroundColor(const QColor& c) override { mInner->setBackgroundColor(c); }
    void redraw() override
    {
        ++mRedraws;
        mInner->redraw();
    }

private:
    std::unique_ptr<View3D> mInner;
    qint64& mRedraws;
};

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: linerate_bench ZUNO_SIM_PATH [SECONDS]\n");
        return 2;
    }
    // As the program does; LP_NUM_THREADS in the environment overrides it, to compare.
    preferSingleThreadedSoftwareOpenGL();
    probeOpenGLInChildProcess(argc, argv);
    App app(argc, argv);
    const QString simPath = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? atoi(argv[2]) : 60;
    const int widgetsShown = qEnvironmentVariableIsSet("LINERATE_PAINTS") ? qEnvironmentVariableIntValue("LINERATE_PAINTS") : 4;
    const QList<QByteArray> only = argc > 3 ? QByteArray(argv[3]).split(',') : QList<QByteArray>();
    auto wanted = [&](const char* what) { return only.isEmpty() || only.contains(what); };
    const bool display = qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen") &&
                         !qEnvironmentVariable("DISPLAY").isEmpty();
    // LINERATE_NO_3D=1 keeps the window on screen but without the OpenGL view, as a
    // machine without 3D support shows it, to tell the 3D view's share from the rest.
    // (A recording view in its place would cost a text for every heading, and hold them.)
    const bool with3D = display && qEnvironmentVariableIntValue("LINERATE_NO_3D") == 0;

    QTemporaryDir folder;
    QFile prefs(folder.filePath(QStringLiteral("DravikStudio.pref")));

    // LINERATE_BUILTIN_SIM=1 uses the program's own "Simulated module" port instead of
    // zuno-sim over a pseudo-terminal: its timers then run in this process too.
    const bool builtinSim = qEnvironmentVariableIntValue("LINERATE_BUILTIN_SIM") != 0;
    QProcess sim;
    // The module outlives every phase: three measured ones, two idle ones, the settling.
    QString device = QString::fromLatin1(kSimulatedModulePortName);
    PortList ports;
    if (builtinSim) {
        ports.add(createSimulatedModulePort());
    } else {
        // It must outlive the longest run (four streaming phases, two idle ones, every
        // tab idle in turn, the settling): one that ends takes its pseudo-terminal with
        // it, and the window then awaits the lost port, looking for it every second.
        sim.start(simPath, {QStringLiteral("--seconds"), QString::number(seconds * 4 + 300)});
        if (!sim.waitForReadyRead(5000)) {
            std::fprintf(stderr, "zuno-sim printed no device path\n");
            return 1;
        }
        device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ports.add(std::make_unique<QtSerialPort>(QStringLiteral("zuno-sim"), device), PortList::Group::Path);
    }
    addSystemSerialPorts(ports);  // found from sysfs; none is opened
    // By name: the system's ports are listed too (their watching is part of the idle
    // cost), and none of them may be taken for the module.
    prefs.open(QIODevice::WriteOnly);
    prefs.write("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:TRUE\nDATA:0,1,2,\nPORTNAME:" +
                (builtinSim ? QByteArray(kSimulatedModulePortName) : QByteArray("zuno-sim")) + "\n");
    prefs.close();
    ScriptedPrompter prompter;
    FixedClock clock;
    qint64 redraws = 0;
    const View3DFactory inner = with3D ? View3DFactory(createOpenGLView) : View3DFactory(createAbsentView3D);
    WdwMainEnvironment env{&ports, &prompter, &clock, folder.path(), [&](QWidget* parent) {
                               return std::make_unique<CountingView3D>(inner(parent), redraws);
                           }};
    auto window = app.createMainWindow(env);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "window not exposed\n");
    std::printf("start-up to window shown: %.0f ms (%s), resident %.0f MiB\n", sinceProcessStart() * 1000,
                with3D ? "with the OpenGL 3D view" : "no 3D view, as without OpenGL", residentMiB());

    if (!waitFor([&] { return window->link()->mConnected && !window->link()->mReadConfiguration; }, 10000)) {
        std::fprintf(stderr, "configuration read did not finish over %s\n", qPrintable(device));
        return 1;
    }

    // The 3D view's driver is loaded when the view first draws: the first showing of
    // the Test tab pays for it (only in runs that show that tab anyway).
    if (with3D && (wanted("idle") || wanted("test"))) {
        // The window did not wait for the answer whether OpenGL works; this figure does.
        waitFor(openGLKnown, 10000);
        QElapsedTimer firstShowing;
        firstShowing.start();
        window->TabMain->setCurrentIndex(3);
        window->testTab()->View3DHelicopter->repaint();
        std::printf("first showing of the Test tab, its 3D view drawn: %lld ms, resident %.0f MiB\n",
                    firstShowing.elapsed(), residentMiB());
    }

    // The fastest sample period: the module then sends as fast as the line carries.
    window->configurationTab()->PopupAsicPeriod->setCurrentIndex(0);
    QTest::qWait(500);

    struct Usage {
        double elapsed, cpuShare;
        qsizetype maxBuffer;
    };
    // The application's own event loop runs for the whole sample, as it would for a
    // user (QTest::qWait instead wakes every 10 ms). While streaming, the receive
    // buffer is looked at right after each read (connected after the window, so its
    // read comes first): a timer looking at it would wake the process on its own.
    auto sample = [&](int ms, bool watchBuffer) {
        qsizetype maxBuffer = 0;
        QMetaObject::Connection watch;
        if (watchBuffer && window->link()->SerPort)
            watch = QObject::connect(window->link()->SerPort, &SerialPort::readyRead, [&] {
                maxBuffer = std::max(maxBuffer, window->link()->mInputStr.size());
            });
        QEventLoop loop;
        QTimer end;
        end.setObjectName(QLatin1String(kSampleEnd));
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(ms);
        const double cpuStart = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        loop.exec();
        QObject::disconnect(watch);
        const double elapsed = wall.elapsed() / 1000.0;
        return Usage{elapsed, 100 * (processCpuSeconds() - cpuStart) / elapsed, maxBuffer};
    };
    // Figures taken over a lost link would be those of a window awaiting its port.
    auto linkHeld = [&](const QString& what) {
        if (window->link()->LinkIsLive() && window->link()->mConnected) return true;
        std::fprintf(stderr, "the link to %s was lost during \"%s\": its figures are not the program's\n",
                     qPrintable(device), qPrintable(what));
        return false;
    };
    bool linkLost = false;
    int accuracyTab = -1;
    for (int tab = 0; tab < window->TabMain->count(); ++tab)
        if (window->TabMain->tabText(tab) == QLatin1String("Accuracy")) accuracyTab = tab;
    auto* swingGo = window->findChild<QPushButton*>(QStringLiteral("PushSwingGo"));
    qint64 swingHeadings = 0;
    auto idle = [&](const QString& what, int tab, int ms) {
        window->TabMain->setCurrentIndex(tab);
        QTest::qWait(500);
        TimerEventCounter timers;
        app.installEventFilter(&timers);
        const Wakeups before = wakeups();
        const Usage u = sample(ms, false);
        const Wakeups after = wakeups();
        app.removeEventFilter(&timers);
        std::printf("%-28s %5.1f s: %5.2f %% of one core, %.1f wake-ups a second (event thread %.1f), "
                    "%.1f timer events a second",
                    qPrintable(what), u.elapsed, u.cpuShare, (after.process - before.process) / u.elapsed,
                    (after.eventThread - before.eventThread) / u.elapsed, timers.total / u.elapsed);
        if (timers.total > 0) std::printf(" (%s)", qPrintable(timers.busiest(u.elapsed, 3)));
        std::printf(", resident %.0f MiB\n", residentMiB());
        linkLost = linkLost || !linkHeld(what);
    };
    auto measure = [&](const char* mode, int tab, QPushButton* go) {
        window->TabMain->setCurrentIndex(tab);
        go->click();
        QTest::qWait(2000);  // the start sequence, then the stream settles
        swingHeadings = window->headingSwing()->headingCount();
        const qint64 rowsBefore = window->dataLogModel() ? window->dataLogModel()->rowCount() : 0;
        const qint64 redrawsBefore = redraws;
        const qint64 paintsBefore = window->paintPacer()->paints();
        const auto* chart = window->findChild<HeadingChart*>(QStringLiteral("CanvasHeadingChart"));
        const qint64 chartPaintsBefore = chart ? chart->paints() : 0;
        PaintEventCounter painted;
        TimerEventCounter timers;
        app.installEventFilter(&painted);
        app.installEventFilter(&timers);
        const Wakeups wakeupsBefore = wakeups();
        const Usage u = sample(seconds * 1000, true);
        const Wakeups wakeupsAfter = wakeups();
        app.removeEventFilter(&timers);
        app.removeEventFilter(&painted);
        const qint64 rows = (window->dataLogModel() ? window->dataLogModel()->rowCount() : 0) - rowsBefore;
        const qint64 swingBefore = swingHeadings;
        const qint64 headings = tab == accuracyTab ? window->headingSwing()->headingCount() - swingBefore
                                                   : redraws - redrawsBefore;
        const qint64 paints = window->paintPacer()->paints() - paintsBefore;
        std::printf("%-28s %5.1f s: %5.2f %% of one core, receive buffer at most %lld bytes",
                    mode, u.elapsed, u.cpuShare, qlonglong(u.maxBuffer));
        if (headings > 0) std::printf(", %lld headings (%.0f a second)", qlonglong(headings), headings / u.elapsed);
        if (rows > 0) {
            std::printf(", %lld rows (%.0f a second)", qlonglong(rows), rows / u.elapsed);
            // How evenly the rows are stamped: at the line's rate a row comes every
            // 0.37 tick, so a step of more than a tick or two is a batch stamped at once.
            const QAbstractItemModel* log = window->dataLogModel();
            qint64 longestStep = 0;
            for (qint64 row = rowsBefore + 1; row < rowsBefore + rows; ++row) {
                const qint64 step = log->index(int(row), 0).data().toLongLong() -
                                    log->index(int(row - 1), 0).data().toLongLong();
                longestStep = std::max(longestStep, step);
            }
            std::printf(", ticks step by at most %lld from row to row", qlonglong(longestStep));
        }
        if (tab == 2)
            std::printf(", %d calibration points (%.0f a second)", window->calibrationTab()->mUserCalDataCount,
                        window->calibrationTab()->mUserCalDataCount / u.elapsed);
        std::printf(", window painted %.0f times a second (%s)", paints / u.elapsed,
                    qPrintable(painted.busiest(u.elapsed, widgetsShown)));
        std::printf(", %.0f wake-ups a second (event thread %.0f), %.0f timer events a second (%s)",
                    (wakeupsAfter.process - wakeupsBefore.process) / u.elapsed,
                    (wakeupsAfter.eventThread - wakeupsBefore.eventThread) / u.elapsed, timers.total / u.elapsed,
                    qPrintable(timers.busiest(u.elapsed, 4)));
        if (chart && tab == 3)
            std::printf(", heading chart %.1f times a second", (chart->paints() - chartPaintsBefore) / u.elapsed);
        std::printf(", resident %.0f MiB\n", residentMiB());
        linkLost = linkLost || !linkHeld(QString::fromLatin1(mode));
        go->click();
        QTest::qWait(500);
    };
    if (wanted("idle")) idle(QStringLiteral("idle on the Test tab"), 3, 10000);
    if (wanted("test")) measure("test mode", 3, window->testTab()->PushTestGo);
    if (wanted("swing")) measure("accuracy tab (swing)", accuracyTab, swingGo);
    if (wanted("idle")) idle(QStringLiteral("idle on the Data Logger tab"), 4, 10000);
    if (wanted("log")) measure("data logging", 4, window->dataLoggerTab()->PushDataLogGo);
    if (wanted("cal")) measure("calibration", 2, window->calibrationTab()->PushCalibrationStart);
    // Every tab in turn, after whatever ran before (a full data log, a calibration).
    if (wanted("tabs"))
        for (int tab = 0; tab < window->TabMain->count(); ++tab)
            idle(QStringLiteral("idle, tab ") + window->TabMain->tabText(tab), tab, 5000);

    std::printf("resident at the end %.0f MiB, at most %.0f MiB\n", residentMiB(),
                statusField(QStringLiteral("/proc/self/status"), "VmHWM:") / 1024.0);
    window->allowClose();
    window->close();
    sim.kill();
    sim.waitForFinished();
    return linkLost ? 1 : 0;
}
