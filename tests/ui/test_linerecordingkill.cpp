// A recording survives the program being killed: a child process runs the real window
// against the simulated module in test mode while recording, and is killed without
// warning. The file reads back whole, up to within half a second of the newest event
// the child had recorded when it last said so.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "fixedclock.h"
#include "link/linerecording.h"
#include "link/portlist.h"
#include "link/wireprotocol.h"
#include "prefsfile.h"
#include "scriptedprompter.h"
#include "sim/simulatedport.h"
#include "ui/linetab.h"
#include "windowparts.h"

namespace {
constexpr const char* kChildVariable = "DRAVIK_LINE_RECORDING_CHILD";

// The child: records test mode until killed, and says on its standard output, every
// 50 ms, the time of the newest event handed to the recording.
int runChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString path = qEnvironmentVariable(kChildVariable);
    QTemporaryDir prefs;
    writePreferencesForFirstPort(prefs.path());
    PortList ports;
    ports.add(createSimulatedModulePort());
    ScriptedPrompter prompter;
    prompter.prepareSave(path);
    FixedClock clock;
    WdwMainEnvironment env;
    env.ports = &ports;
    env.prompter = &prompter;
    env.clock = &clock;
    env.preferencesFolder = prefs.path();
    WdwMain window(env);
    window.lineTab()->PushLineRecord_Action();
    if (!window.lineTab()->recorder().recording()) return 3;
    QTimer start;
    start.setInterval(20);
    QObject::connect(&start, &QTimer::timeout, &window, [&] {
        if (!window.link()->mConnected || window.link()->mReadConfiguration) return;
        start.stop();
        window.TabMain->setCurrentIndex(3);
        window.testTab()->PushTestGo->click();
    });
    start.start();
    QTimer tell;
    tell.setInterval(50);
    QObject::connect(&tell, &QTimer::timeout, &window, [&] {
        std::printf("recorded %lld\n", qlonglong(window.lineTab()->recorder().lastEventMs()));
        std::fflush(stdout);
    });
    tell.start();
    return app.exec();
}
}  // namespace

class TestLineRecordingKill : public QObject {
    Q_OBJECT
private slots:
    void killedMidwayLeavesAReadableRecording();
};

void TestLineRecordingKill::killedMidwayLeavesAReadableRecording()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("killed.txt");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, path);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());

    // Until the child has recorded two seconds of the module's stream.
    qint64 told = -1;
    QByteArray out;
    QDeadlineTimer deadline(60000);
    while (told < 2000 && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
        const qsizetype end = out.lastIndexOf('\n');
        const qsizetype begin = out.lastIndexOf('\n', end - 1) + 1;
        if (end > 0 && out.mid(begin).startsWith("recorded ")) told = out.mid(begin + 9, end - begin - 9).toLongLong();
    }
    QVERIFY2(told >= 2000, out.right(200).constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    // What it said last, before it died, counts.
    out += child.readAllStandardOutput();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("recorded ")) told = qMax(told, line.mid(9).toLongLong());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const linerecording::Reading reading = linerecording::read(file.readAll());
    QVERIFY2(reading.problems.isEmpty(), qPrintable(reading.problems.value(0).text));
    QVERIFY(!reading.events.isEmpty());
    QVERIFY(std::any_of(reading.events.begin(), reading.events.end(), [](const linerecording::Event& e) {
        return e.direction == LineDirection::FromModule && wire::checksumOf(e.bytes) == wire::Checksum::Good;
    }));
    QVERIFY(std::any_of(reading.events.begin(), reading.events.end(),
                        [](const linerecording::Event& e) { return e.bytes == "go\r"; }));
    QVERIFY2(reading.events.last().ms > told - LineRecorder::kWriteEveryMs,
             qPrintable(QStringLiteral("last event %1 ms, told %2 ms").arg(reading.events.last().ms).arg(told)));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) return runChild(argc, argv);
    QApplication app(argc, argv);
    TestLineRecordingKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_linerecordingkill.moc"
