// The module's replies reaching the tabs of a real window: bytes are put into the link's
// receive buffer, one dispatcher tick runs, and the test looks at what went out on the
// scripted port and at the state and controls the replies set.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "fixedclock.h"
#include "link/portlist.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "ui/controls.h"
#include "windowparts.h"

namespace {

const QByteArray kPrefs = "SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n";

// A window whose stored port 0 is a scripted port, opened at start-up.
class Rig {
public:
    Rig()
    {
        QFile prefs(mPrefsFolder.filePath(QStringLiteral("DravikStudio.pref")));
        if (prefs.open(QIODevice::WriteOnly)) prefs.write(kPrefs);
        prefs.close();
        port = static_cast<ScriptedPort*>(mPorts.add(std::make_unique<ScriptedPort>(QStringLiteral("ttyTEST0"))));
        WdwMainEnvironment env;
        env.ports = &mPorts;
        env.prompter = &prompter;
        env.clock = &clock;
        env.preferencesFolder = mPrefsFolder.path();
        w = std::make_unique<WdwMain>(env);
        port->takeWritten();  // the halt of the start-up
    }

    // The module's bytes land in the receive buffer; one dispatcher tick follows.
    void receive(const QByteArray& bytes)
    {
        w->link()->mInputStr += bytes;
        w->link()->TimerSerialControl_Action();
    }
    QByteArray sent() { return port->takeWritten(); }

    // Through the real connection step: the first line with "$" after the open.
    void connect()
    {
        receive("$h*\r\n");
        QCOMPARE(sent(), QByteArray("b?\r"));
    }

    // Connected after a finished configuration read of a module with this identity.
    void connectIdle(const QString& moduleId = QStringLiteral("3"))
    {
        w->link()->mReadConfiguration = false;
        connect();
        w->link()->mModuleID = moduleId;
    }

    QTemporaryDir mPrefsFolder;
    PortList mPorts;
    ScriptedPort* port = nullptr;
    ScriptedPrompter prompter;
    FixedClock clock;
    std::unique_ptr<WdwMain> w;
};

// The configuration controls as text, to see that a reply changed none of them.
QStringList configurationControls(const WdwMain& w)
{
    auto on = [](const QAbstractButton* b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    return {QString::number(w.connectionTab()->PopupModuleBaudRate->currentIndex()), w.connectionTab()->StaticDravikInfo->text(),
            w.connectionTab()->StaticModuleInfo->text(), on(w.configurationTab()->RadioMagnetic), on(w.configurationTab()->RadioTrue),
            on(w.configurationTab()->CheckSingleCharacterHalt), on(w.configurationTab()->RadioCompassDegrees), on(w.configurationTab()->RadioCompassMils),
            on(w.configurationTab()->RadioTemperatureCelsius), on(w.configurationTab()->RadioTemperatureFahrenheit), w.configurationTab()->EditDeclination->text(),
            on(w.configurationTab()->CheckDamping), QString::number(w.configurationTab()->PopupDampsize->currentIndex()),
            QString::number(w.configurationTab()->PopupAsicPeriod->currentIndex()), on(w.configurationTab()->RadioVaroMode), on(w.configurationTab()->RadioRawMode),
            w.link()->mModuleID};
}

// The six controls the identity reply enables or disables, by their own flag (their
// containers follow the link separately).
QList<bool> moduleDependentEnabled(const WdwMain& w)
{
    QList<bool> enabled;
    for (const QWidget* c : {static_cast<QWidget*>(w.calibrationTab()->PushCalibrationStart), static_cast<QWidget*>(w.calibrationTab()->PushCalibrationClear),
                             static_cast<QWidget*>(w.configurationTab()->RadioTemperatureCelsius),
                             static_cast<QWidget*>(w.configurationTab()->RadioTemperatureFahrenheit), static_cast<QWidget*>(w.configurationTab()->CheckDamping),
                             static_cast<QWidget*>(w.configurationTab()->PopupDampsize)})
        enabled << !c->testAttribute(Qt::WA_ForceDisabled);
    return enabled;
}

}  // namespace

class TestReplyRouting : public QObject {
    Q_OBJECT
private slots:
    void rowsOutsideTheListsAreIgnored_data();
    void rowsOutsideTheListsAreIgnored();
    void repliesAfterTheReadChangeNothing_data();
    void repliesAfterTheReadChangeNothing();
    void identityReplySetsEnablingOutsideTheRead_data();
    void identityReplySetsEnablingOutsideTheRead();
    void repliesFollowTheModeThatComesFirst_data();
    void repliesFollowTheModeThatComesFirst();
    void sentencesGoToOneUserByPrecedence_data();
    void sentencesGoToOneUserByPrecedence();
    void calibrationPoints_data();
    void calibrationPoints();
    void timerIsOffDuringItsOwnTick();
    void sleepsUntilBytesArrive();
    void bytesArrivingDuringATickStartNoSecondTick();
    void scheduledEvent_data();
    void scheduledEvent();
};

// A value that names no row leaves the selection alone; the read goes on.
void TestReplyRouting::rowsOutsideTheListsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("next");

    QTest::newRow("rate row 9") << QByteArray("$b=9\r\n") << QByteArray("info?\r");
    QTest::newRow("negative rate row") << QByteArray("$b=-1\r\n") << QByteArray("info?\r");
    QTest::newRow("huge rate row") << QByteArray("$b=99999999999999999999\r\n") << QByteArray("info?\r");
    QTest::newRow("period row 8") << QByteArray("$ps=8*\r\n") << QByteArray("sdo?\r");
    QTest::newRow("negative period row") << QByteArray("$ps=-3*\r\n") << QByteArray("sdo?\r");
    QTest::newRow("damping size 21") << QByteArray("$dampsize=21*\r\n") << QByteArray("ps?\r");
    QTest::newRow("damping size 07") << QByteArray("$dampsize=07*\r\n") << QByteArray("ps?\r");
    QTest::newRow("empty damping size") << QByteArray("$dampsize=*\r\n") << QByteArray("ps?\r");
}

void TestReplyRouting::rowsOutsideTheListsAreIgnored()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, next);

    Rig rig;
    rig.w->link()->mReadConfiguration = true;
    rig.connect();
    rig.w->connectionTab()->PopupModuleBaudRate->setCurrentIndex(2);
    rig.w->configurationTab()->PopupAsicPeriod->setCurrentIndex(2);
    rig.w->configurationTab()->PopupDampsize->setCurrentIndex(2);
    rig.sent();
    const QStringList before = configurationControls(*rig.w);
    rig.receive(reply);
    QCOMPARE(configurationControls(*rig.w), before);
    QCOMPARE(rig.sent(), next);
}

void TestReplyRouting::repliesAfterTheReadChangeNothing_data()
{
    QTest::addColumn<QByteArray>("reply");
    for (const char* reply : {"$b=3\r\n", "$info,Other*\r\n", "$id=20*\r\n", "$sn=m*\r\n", "$halt=d*\r\n",
                              "$uc=d*\r\n", "$ut=c*\r\n", "$mag_dec=9*\r\n", "$damping=d*\r\n",
                              "$dampsize=4*\r\n", "$ps=6*\r\n", "$sdo=t*\r\n", "$ec=*\r\n", "$em=*\r\n",
                              "$et=*\r\n", "$mpcal=e*\r\n", "$h*\r\n", "$mpcal=d*\r\n", "$save*\r\n",
                              "$C123*\r\n", "$C123\r\n"})
        QTest::newRow(QByteArray(reply).trimmed().constData()) << QByteArray(reply);
}

// Idle: connected, the read over, no mode running. Every reply is dropped (the
// identity reply still sets enabling, checked on its own).
void TestReplyRouting::repliesAfterTheReadChangeNothing()
{
    QFETCH(QByteArray, reply);

    Rig rig;
    rig.connectIdle();
    rig.w->connectionTab()->PopupModuleBaudRate->setCurrentIndex(5);
    rig.sent();
    const QStringList before = configurationControls(*rig.w);
    const int points = rig.w->calibrationTab()->mUserCalDataCount;
    rig.receive(reply);
    QCOMPARE(configurationControls(*rig.w), before);
    QCOMPARE(rig.sent(), QByteArray());
    QCOMPARE(rig.w->calibrationTab()->mUserCalDataCount, points);
    QCOMPARE(rig.w->testTab()->mHeading, 0.0f);
    QCOMPARE(rig.w->link()->mReadConfiguration, false);
}

void TestReplyRouting::identityReplySetsEnablingOutsideTheRead_data()
{
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("stored 20") << QStringLiteral("20") << false;
    QTest::newRow("stored 7") << QStringLiteral("7") << true;
}

void TestReplyRouting::identityReplySetsEnablingOutsideTheRead()
{
    QFETCH(QString, storedId);
    QFETCH(bool, enabled);

    Rig rig;
    rig.connectIdle(storedId);
    rig.receive("$id=3*\r\n");  // outside the read only the stored identity counts
    QCOMPARE(moduleDependentEnabled(*rig.w), QList<bool>(6, enabled));
    QCOMPARE(rig.w->link()->mModuleID, storedId);
}

// Modes that run at once (a logger left running, say): each reply follows the mode
// that comes first, and the identity 20 comes before every mode.
void TestReplyRouting::repliesFollowTheModeThatComesFirst_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("moduleId");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QByteArrayList>("sends");
    QTest::addColumn<bool>("loggingNow");

    QTest::newRow("test mode before data logging")
        << "test+log" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=d*\r\n", "$et=d*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"em=d\r", "et=d\r", "sdo=t\r", "go\r"} << true;
    // The halt's answer belongs to its own halt: none was sent here, so it moves neither
    // the logger (which no longer sends its start again) nor the calibration.
    QTest::newRow("a halt answer with no halt waiting moves nothing while logging and calibrating")
        << "log+cal" << "3" << QByteArrayList{"$h*\r\n"} << QByteArrayList{""} << false;
    QTest::newRow("calibration takes none of the logger's replies")
        << "cal" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=e*\r\n", "$et=e*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"", "", "", ""} << false;
    QTest::newRow("module 20 selects Varo mode with nothing running")
        << "" << "20" << QByteArrayList{"$em=e*\r\n", "$sdo=t*\r\n"} << QByteArrayList{"sdo=t\r", ""} << false;
}

void TestReplyRouting::repliesFollowTheModeThatComesFirst()
{
    QFETCH(QString, mode);
    QFETCH(QString, moduleId);
    QFETCH(QByteArrayList, replies);
    QFETCH(QByteArrayList, sends);
    QFETCH(bool, loggingNow);

    Rig rig;
    rig.connectIdle(moduleId);
    WdwMain& w = *rig.w;
    w.link()->mTestGoing = mode.contains(QLatin1String("test"));
    w.link()->mDataLogging = mode.contains(QLatin1String("log"));
    w.link()->mUserCalibration = mode.contains(QLatin1String("cal"));
    QByteArrayList seen;
    for (const QByteArray& reply : replies) {
        rig.receive(reply);
        seen << rig.sent();
    }
    QCOMPARE(seen, sends);
    QCOMPARE(w.link()->mDataLoggingNow, loggingNow);
    QCOMPARE(w.link()->mReadConfiguration, false);
}

void TestReplyRouting::sentencesGoToOneUserByPrecedence_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("heading");
    QTest::addColumn<bool>("point");

    QTest::newRow("test mode over everything") << "test+lognow+cal" << true << false;
    QTest::newRow("logging over calibration") << "lognow+cal" << false << false;
    QTest::newRow("logging still setting up: calibration gets it") << "log+cal" << false << true;
    QTest::newRow("calibration alone") << "cal" << false << true;
    QTest::newRow("nothing running") << "" << false << false;
}

void TestReplyRouting::sentencesGoToOneUserByPrecedence()
{
    QFETCH(QString, mode);
    QFETCH(bool, heading);
    QFETCH(bool, point);

    Rig rig;
    rig.connectIdle();
    WdwMain& w = *rig.w;
    w.link()->mTestGoing = mode.contains(QLatin1String("test"));
    w.link()->mDataLogging = mode.contains(QLatin1String("log"));
    w.link()->mDataLoggingNow = mode.contains(QLatin1String("lognow"));
    w.link()->mUserCalibration = mode.contains(QLatin1String("cal"));
    rig.receive("$C123.5X10Y20*\r\n");
    QCOMPARE(w.testTab()->mHeading, heading ? 123.5f : 0.0f);
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, point ? 1 : 0);
}

void TestReplyRouting::calibrationPoints_data()
{
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    QTest::newRow("plain") << QByteArray("$X-120.5Y40*\r\n") << -120.5f << 40.0f;
    QTest::newRow("all words") << QByteArray("$C12X1.25Y-2.5Z3T20*7A\r\n") << 1.25f << -2.5f;
    QTest::newRow("error code ends the last word at the colon")
        << QByteArray("$C12X7Y8:E004*\r\n") << 7.0f << 8.0f;
    QTest::newRow("error mark before the words: fields end before they start")
        << QByteArray("$:E004X7Y8*\r\n") << 0.0f << 0.0f;
    QTest::newRow("colon without error mark: fields run to the star")
        << QByteArray("$:X7Y8*\r\n") << 7.0f << 8.0f;
    QTest::newRow("missing words read as 0") << QByteArray("$C12*\r\n") << 0.0f << 0.0f;
}

void TestReplyRouting::calibrationPoints()
{
    QFETCH(QByteArray, sentence);
    QFETCH(float, x);
    QFETCH(float, y);

    Rig rig;
    rig.connectIdle();
    WdwMain& w = *rig.w;
    w.link()->mUserCalibration = true;
    rig.receive("$X1Y1*\r\n");
    rig.receive(sentence);
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 2);
    QCOMPARE(w.calibrationTab()->mUserCalDataX, (QVector<float>{1.0f, x}));
    QCOMPARE(w.calibrationTab()->mUserCalDataY, (QVector<float>{1.0f, y}));
}

void TestReplyRouting::timerIsOffDuringItsOwnTick()
{
    Rig rig;
    WdwMain& w = *rig.w;
    QVERIFY(w.link()->TimerSerialControl->isActive());
    QCOMPARE(w.link()->TimerSerialControl->interval(), 10);
    QVERIFY(!w.link()->TimerSerialControl->isSingleShot());
    // During the tick the timer is off: a handler that runs inside it sees so.
    bool activeInside = true;
    QObject::connect(w.configurationTab()->RadioVaroMode, &QRadioButton::toggled, &w,
                     [&] { activeInside = w.link()->TimerSerialControl->isActive(); });
    w.link()->mReadConfiguration = true;
    rig.connect();
    rig.receive("$sdo=t*\r\n");
    QCOMPARE(activeInside, false);
    // And the real timer picks up what arrives between ticks.
    QVERIFY(rig.port->deliver("$info,Board*\r\n"));
    w.link()->mReadConfiguration = true;
    QTRY_COMPARE(w.connectionTab()->StaticDravikInfo->text(), QStringLiteral("Board"));
}

// The module is connected and silent: the dispatcher sleeps instead of finding an
// empty buffer a hundred times a second. Bytes that arrive wake it, and the tick that
// handles them comes within 10 ms; half a line is kept until the rest arrives.
void TestReplyRouting::sleepsUntilBytesArrive()
{
    Rig rig;
    WdwMain& w = *rig.w;
    w.link()->mReadConfiguration = false;
    QVERIFY(rig.port->deliver("$h*\r\n"));
    QTRY_VERIFY(w.link()->mConnected);
    QCOMPARE(rig.sent(), QByteArray("b?\r"));
    w.link()->mModuleID = QStringLiteral("20");  // so that the identity reply disables six controls

    QSignalSpy ticks(w.link()->TimerSerialControl, &QTimer::timeout);
    QTest::qWait(200);
    QCOMPARE(ticks.count(), 0);
    QVERIFY(!w.link()->TimerSerialControl->isActive());

    QVERIFY(rig.port->deliver("$id=2"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w.link()->mInputStr, QByteArray("$id=2"));
    QVERIFY(w.link()->TimerSerialControl->isActive());
    QVERIFY(w.link()->TimerSerialControl->remainingTime() <= 10);
    QTRY_COMPARE(ticks.count(), 1);
    QTest::qWait(100);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(w.link()->mInputStr, QByteArray("$id=2"));

    QVERIFY(rig.port->deliver("0*\r\n"));
    QTRY_COMPARE(w.link()->mInputStr, QByteArray());
    QCOMPARE(moduleDependentEnabled(w), QList<bool>(6, false));
    QCOMPARE(ticks.count(), 2);
    QTest::qWait(100);
    QCOMPARE(ticks.count(), 2);
}

// A handler that runs inside a tick may let bytes in (a blocking send reads what
// arrives meanwhile, a question box runs its own event loop): they must not start a
// second tick inside the first. The running tick handles them.
void TestReplyRouting::bytesArrivingDuringATickStartNoSecondTick()
{
    Rig rig;
    WdwMain& w = *rig.w;
    w.link()->mReadConfiguration = true;
    rig.connect();
    w.link()->mModuleID = QStringLiteral("20");  // so that the identity reply disables six controls
    QCOMPARE(moduleDependentEnabled(w), QList<bool>(6, true));
    bool activeAfterArrival = true;
    QObject::connect(w.configurationTab()->RadioVaroMode, &QRadioButton::toggled, &w, [&] {
        if (!rig.port->deliver("$id=20*\r\n")) return;
        QCoreApplication::sendPostedEvents();
        activeAfterArrival = w.link()->TimerSerialControl->isActive();
    });
    rig.receive("$sdo=t*\r\n");
    QCOMPARE(activeAfterArrival, false);
    QCOMPARE(w.link()->mInputStr, QByteArray());
    QCOMPARE(moduleDependentEnabled(w), QList<bool>(6, false));
}

void TestReplyRouting::scheduledEvent_data()
{
    QTest::addColumn<qint32>("event");
    QTest::addColumn<bool>("reopens");
    QTest::newRow("event 1 reconnects") << 1 << true;
    QTest::newRow("event 0 does nothing") << 0 << false;
    QTest::newRow("event 2 is not offered") << 2 << false;
}

void TestReplyRouting::scheduledEvent()
{
    QFETCH(qint32, event);
    QFETCH(bool, reopens);

    Rig rig;
    rig.connectIdle();
    WdwMain& w = *rig.w;
    w.link()->mDataLogging = true;
    w.link()->mInputStr = "$C1";
    const int openings = rig.port->openings().size();
    w.link()->SetTimeoutEvent(event, 20);
    QCOMPARE(w.link()->mEvent, event);
    QVERIFY(w.link()->TimerEvent->isSingleShot());
    QTRY_VERIFY(!w.link()->TimerEvent->isActive());
    QCOMPARE(rig.port->openings().size(), openings + (reopens ? 1 : 0));
    QCOMPARE(rig.sent(), reopens ? QByteArray("h\r") : QByteArray());
    QCOMPARE(w.link()->mEvent, event);
}

QTEST_MAIN(TestReplyRouting)
#include "test_replyrouting.moc"
