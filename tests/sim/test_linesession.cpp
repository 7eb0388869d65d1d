// A session recorded on the Line tab against the simulated module (the connection, the
// configuration read, 30 s of test mode, data logging and a calibration, on the
// module's own clock), then played back by zuno-sim --replay on a pseudo-terminal into
// a second window through the real serial backend: both windows show the same.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "fixedclock.h"
#include "link/linerecording.h"
#include "link/linetraffic.h"
#include "link/portlist.h"
#include "link/qtserialport.h"
#include "link/wireprotocol.h"
#include "readings/datalogmodel.h"
#include "readings/view3d_recording.h"
#include "scriptedprompter.h"
#include "steppedmoduleport.h"
#include "ui/linetab.h"
#include "windowparts.h"

namespace {
constexpr double kStepMs = 100;    // of the module's time
constexpr double kSpeed = 10;      // of the replay
constexpr int kPatience = 30000;   // ms; the suite may share a busy machine
constexpr int kCalibrationTab = 2, kTestTab = 3, kDataLoggerTab = 4;

// One window with what the test needs of it.
// The module's answer to the last halt the window sent has been read and handled. The
// recording was made with time between stopping one mode and starting the next; the
// replay plays it ten times faster, and a mode started before the window has handled
// the last halt's answer takes that answer for its own halt's.
bool lastHaltHandled(WdwMain& w)
{
    const LineTraffic& traffic = w.lineTab()->traffic();
    bool answered = false;
    for (qint64 k = traffic.first(); k < traffic.end(); ++k) {
        const LineTraffic::Row row = traffic.row(k);
        if (row.direction == LineDirection::ToModule && row.bytes == QByteArrayView("h\r"))
            answered = false;
        else if (row.direction == LineDirection::FromModule && row.bytes.startsWith(QByteArrayView("$h*")))
            answered = true;
    }
    return answered && !w.link()->TimerSerialControl->isActive() && wire::nextLineLength(w.link()->mInputStr) == 0;
}

struct Window {
    QTemporaryDir prefs;
    PortList ports;
    FixedClock clock;
    ScriptedPrompter prompter;
    RecordingView3D* view = nullptr;
    std::unique_ptr<WdwMain> window;

    explicit Window(const QByteArray& preferences, std::unique_ptr<SerialPort> port)
    {
        ports.add(std::move(port));
        QFile file(prefs.filePath("DravikStudio.pref"));
        if (file.open(QIODevice::WriteOnly)) file.write(preferences);
        file.close();
        WdwMainEnvironment env;
        env.ports = &ports;
        env.prompter = &prompter;
        env.clock = &clock;
        env.preferencesFolder = prefs.path();
        env.view3DFactory = [this](QWidget* parent) {
            auto v = std::make_unique<RecordingView3D>(parent);
            view = v.get();
            return v;
        };
        window = std::make_unique<WdwMain>(env);
    }
    ~Window() { window->allowClose(); }

    // The headings the 3D view was turned to, in order.
    QStringList headings() const
    {
        QStringList turns;
        for (const QString& call : view->calls())
            if (call.startsWith("setOrientation")) turns << call;
        return turns;
    }
    QStringList logRows() const
    {
        QStringList rows;
        DataLogModel* log = window->dataLogModel();
        for (qsizetype r = 0; r < log->storedRowCount(); ++r) {
            QStringList cells;
            // Column 0 is the computer's tick count, not the module's.
            for (int c = 1; c < log->columnCount(); ++c) cells << QString::fromLatin1(log->cell(r, c));
            rows << cells.join('\t');
        }
        return rows;
    }
    void selectEveryColumn()
    {
        for (int i = 0; i < window->dataLoggerTab()->ListData->topLevelItemCount(); ++i) window->dataLoggerTab()->ListData->topLevelItem(i)->setSelected(true);
    }
};

}  // namespace

class TestLineSession : public QObject {
    Q_OBJECT
private slots:
    void recordedSessionReplaysTheSame();

private:
    // Lets the module's time pass in steps, the window handling each step's lines.
    void advance(Window& w, SteppedModulePort* port, double ms);
};

void TestLineSession::advance(Window& w, SteppedModulePort* port, double ms)
{
    static const QDateTime start(QDate(2026, 12, 13), QTime(9, 0));
    for (double done = 0; done < ms; done += kStepMs) {
        w.clock.fixNow(start.addMSecs(qint64(port->nowMs() + kStepMs)));
        port->step(kStepMs);
        QDeadlineTimer deadline(kPatience);
        while (wire::nextLineLength(w.window->link()->mInputStr) > 0 && !deadline.hasExpired()) QTest::qWait(2);
    }
}

void TestLineSession::recordedSessionReplaysTheSame()
{
    QTemporaryDir scratch;
    const QString recording = scratch.filePath("session.txt");

    // ---- The session, recorded from before the port is chosen.
    auto stepped = std::make_unique<SteppedModulePort>();
    SteppedModulePort* port = stepped.get();
    // No port chosen yet, the line rate the module's.
    Window first("SERIALPORT:999\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n", std::move(stepped));
    WdwMain& a = *first.window;
    first.prompter.prepareSave(recording);
    a.lineTab()->PushLineRecord_Action();
    QVERIFY(a.lineTab()->recorder().recording());
    a.connectionTab()->PopupSerialPort->setCurrentIndex(0);
    for (int i = 0; i < 100 && !(a.link()->mConnected && !a.link()->mReadConfiguration); ++i) advance(first, port, kStepMs);
    QVERIFY(a.link()->mConnected && !a.link()->mReadConfiguration);

    a.TabMain->setCurrentIndex(kTestTab);
    a.testTab()->PushTestGo->click();
    advance(first, port, 30000);
    a.testTab()->PushTestGo->click();
    advance(first, port, 500);
    const QStringList headings = first.headings();
    QVERIFY2(headings.size() > 2 * 30 * 5, qPrintable(QString::number(headings.size())));

    a.TabMain->setCurrentIndex(kDataLoggerTab);
    first.selectEveryColumn();
    a.dataLoggerTab()->PushDataLogGo->click();
    advance(first, port, 3000);
    a.dataLoggerTab()->PushDataLogGo->click();
    advance(first, port, 500);
    const QStringList rows = first.logRows();
    QVERIFY(rows.size() > 3 * 5);

    a.TabMain->setCurrentIndex(kCalibrationTab);
    a.calibrationTab()->PushCalibrationStart->click();
    advance(first, port, 8000);
    // Points still come in after Stop, until the module has ended the calibration.
    const int pointsAtStop = a.calibrationTab()->mUserCalDataCount;
    a.calibrationTab()->PushCalibrationStart->click();
    advance(first, port, 1000);
    QVERIFY(!a.link()->mUserCalibration);
    const int points = a.calibrationTab()->mUserCalDataCount;
    QVERIFY(points > 50);
    const QString calibration = a.calibrationTab()->StaticCalibrationResult->text();
    QVERIFY(!calibration.isEmpty());
    a.lineTab()->PushLineRecord_Action();
    QVERIFY(!a.lineTab()->recorder().recording());

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const linerecording::Reading reading = linerecording::read(file.readAll());
    QVERIFY(reading.problems.isEmpty());
    QVERIFY2(reading.events.size() > 500, qPrintable(QString::number(reading.events.size())));

    // ---- The replay, through the real serial backend.
    QProcess sim;
    sim.start(QStringLiteral(ZUNO_SIM_PATH),
              {"--replay", recording, "--speed", QString::number(kSpeed), "--seconds", "600"});
    QVERIFY(sim.waitForStarted());
    const auto stopSim = qScopeGuard([&sim] {
        sim.kill();
        sim.waitForFinished();
    });
    QVERIFY(sim.waitForReadyRead(kPatience));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(path.startsWith("/dev/pts/"), qPrintable(path));

    Window second("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n",
                  std::make_unique<QtSerialPort>("Replay", path));
    WdwMain& b = *second.window;
    QTRY_VERIFY_WITH_TIMEOUT(b.link()->mConnected && !b.link()->mReadConfiguration, kPatience);
    QCOMPARE(b.connectionTab()->StaticDravikInfo->text(), a.connectionTab()->StaticDravikInfo->text());
    QCOMPARE(b.connectionTab()->StaticModuleInfo->text(), a.connectionTab()->StaticModuleInfo->text());
    QCOMPARE(b.link()->mModuleID, a.link()->mModuleID);

    b.TabMain->setCurrentIndex(kTestTab);
    b.testTab()->PushTestGo->click();
    QTRY_COMPARE_WITH_TIMEOUT(second.headings().size(), headings.size(), kPatience);
    b.testTab()->PushTestGo->click();
    QTRY_VERIFY_WITH_TIMEOUT(lastHaltHandled(b), kPatience);
    QCOMPARE(second.headings(), headings);

    b.TabMain->setCurrentIndex(kDataLoggerTab);
    second.selectEveryColumn();
    b.dataLoggerTab()->PushDataLogGo->click();
    QTRY_COMPARE_WITH_TIMEOUT(b.dataLogModel()->storedRowCount(), qsizetype(rows.size()), kPatience);
    b.dataLoggerTab()->PushDataLogGo->click();
    QTRY_VERIFY_WITH_TIMEOUT(lastHaltHandled(b), kPatience);
    QCOMPARE(second.logRows(), rows);

    b.TabMain->setCurrentIndex(kCalibrationTab);
    b.calibrationTab()->PushCalibrationStart->click();
    QTRY_COMPARE_WITH_TIMEOUT(b.calibrationTab()->mUserCalDataCount, pointsAtStop, kPatience);
    b.calibrationTab()->PushCalibrationStart->click();
    QTRY_VERIFY_WITH_TIMEOUT(!b.link()->mUserCalibration, kPatience);
    QCOMPARE(b.calibrationTab()->mUserCalDataCount, points);
    QCOMPARE(b.calibrationTab()->mUserCalDataX.mid(0, points), a.calibrationTab()->mUserCalDataX.mid(0, points));
    QCOMPARE(b.calibrationTab()->mUserCalDataY.mid(0, points), a.calibrationTab()->mUserCalDataY.mid(0, points));
    QTRY_COMPARE_WITH_TIMEOUT(b.calibrationTab()->StaticCalibrationResult->text(), calibration, kPatience);

    // Every command matched the recording's, in order.
    QByteArray complaints;
    QTRY_VERIFY_WITH_TIMEOUT((complaints += sim.readAllStandardError()).contains("end of the recording"), kPatience);
    QVERIFY2(!complaints.contains("ignored") && !complaints.contains("skipped"), complaints.constData());
}

QTEST_MAIN(TestLineSession)
#include "test_linesession.moc"
