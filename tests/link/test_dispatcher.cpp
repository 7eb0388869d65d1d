// The link service alone, with no window: bytes are put into its receive buffer, one
// dispatcher tick runs, and the test looks at what went out on a scripted port and at
// the calls the link made to its client. The expected conversations are the module's
// protocol, written out by hand.
#include <QtTest>

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

#include "link/lamp.h"
#include "link/linkclient.h"
#include "fixedclock.h"
#include "link/linkservice.h"
#include "scriptedport.h"

namespace {

// Writes down every call as one short line.
class RecordingClient : public LinkClient {
public:
    QStringList calls;
    QStringList take() { return std::exchange(calls, {}); }
    // The tick of every logged line, as the link tells it, when set.
    const LinkService* stampsFrom = nullptr;
    QList<qint64> stamps;

    void showLamp(int code) override { calls << QStringLiteral("lamp %1").arg(code); }
    void moduleError(const QString& text, bool reply) override
    {
        calls << (reply ? QStringLiteral("error reply ") : QStringLiteral("error mark ")) + text;
    }
    void moduleConnected() override { calls << QStringLiteral("connected"); }
    void moduleRateRead(QByteArrayView row) override { calls << "rate " + QString::fromLatin1(row); }
    void boardInfoRead(const QString& text) override { calls << "board " + text; }
    void moduleInfoRead(const QString& text) override { calls << "module " + text; }
    void moduleIdentified(bool module20) override { calls << (module20 ? "identified 20" : "identified other"); }
    void settingRead(wire::Reply reply, QByteArrayView value) override
    {
        calls << QString::fromLatin1(wire::tagOf(reply)) + QString::fromLatin1(value);
    }
    void configurationComplete() override { calls << QStringLiteral("complete"); }
    void selectVaroMode() override { calls << QStringLiteral("varo"); }
    void calibrationStarted() override { calls << QStringLiteral("calibration started"); }
    void calibrationStopped() override { calls << QStringLiteral("calibration stopped"); }
    void testHeading(float heading) override { calls << QStringLiteral("heading %1").arg(double(heading)); }
    void dataLogSentence(QByteArrayView sentence) override
    {
        calls << "log " + QString::fromLatin1(sentence).trimmed();
        if (stampsFrom) stamps << stampsFrom->lineTicks();
    }
    void calibrationPoint(float x, float y) override { calls << QStringLiteral("point %1 %2").arg(double(x)).arg(double(y)); }
    void unreadableCalibrationSentence() override { calls << QStringLiteral("unreadable"); }
};

// A link service on an open scripted port, with its client.
class LinkRig {
public:
    LinkRig()
    {
        link.setClient(&client);
        link.setClock(&clock);
        link.mSerialPortAvailable = link.OpenSerialPort(&port, 57600);
        link.start();
    }
    void receive(const QByteArray& bytes)
    {
        link.mInputStr += bytes;
        link.TimerSerialControl_Action();
    }
    QByteArray sent() { return port.takeWritten(); }
    // Connected, the read over, as a module "3" leaves it.
    void connectIdle(const QString& moduleId = QStringLiteral("3"))
    {
        link.mConnected = true;
        link.mReadConfiguration = false;
        link.mModuleID = moduleId;
        sent();
    }

    ScriptedPort port{QStringLiteral("ttyTEST")};
    RecordingClient client;
    FixedClock clock;
    LinkService link;
};

}  // namespace

class TestDispatcher : public QObject {
    Q_OBJECT
private slots:
    void connectionStepDropsWhatCameBefore();
    void configurationRead_data();
    void configurationRead();
    void repliesAfterTheReadGoNowhere_data();
    void repliesAfterTheReadGoNowhere();
    void modeReplies_data();
    void modeReplies();
    void sentencesGoToOneUserByPrecedence_data();
    void sentencesGoToOneUserByPrecedence();
    void calibrationExchange();
    void errorIndicationTurnsTheLampRed();
    void errorReplyIsNoReading();
    void haltWhileLoggingKeepsWaitingLines();
    void haltsMatchTheirAnswers_data();
    void haltsMatchTheirAnswers();
    void unansweredHaltIsGivenUp();
    void longIncompleteLineIsDropped_data();
    void longIncompleteLineIsDropped();
    void manyCompleteLinesInOneTick();
    void steadyArrivalsDoNotPostponeTheTick();
    void reschedulingRestartsTheCountdown();
    void failedWriteLosesThePort();
    void readPauseFollowsWhatStreams_data();
    void readPauseFollowsWhatStreams();
    void loggedLinesCarryTheirArrival_data();
    void loggedLinesCarryTheirArrival();
};

// The first line with "$" after opening is the module; lines without one are noise,
// and whatever else arrived with the first is dropped.
void TestDispatcher::connectionStepDropsWhatCameBefore()
{
    LinkRig rig;
    rig.receive("noise\r\n");
    QCOMPARE(rig.client.take(), QStringList());
    QVERIFY(!rig.link.mConnected);
    rig.receive("$h*\r\n$C12*\r\n$sn=m*\r\n");
    QCOMPARE(rig.client.take(), (QStringList{"lamp 1", "connected"}));
    QVERIFY(rig.link.mConnected);
    QCOMPARE(rig.sent(), QByteArray("b?\r"));
    QCOMPARE(rig.link.mInputStr, QByteArray());
}

// The whole read, one reply at a time: what the client is told and which question
// follows. Module "20" has no temperature unit and no damping.
void TestDispatcher::configurationRead_data()
{
    QTest::addColumn<QString>("moduleId");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArrayList>("sends");

    QTest::newRow("module 3")
        << "3"
        << QByteArrayList{"$b=5\r\n", "$info,Board 1*\r\n", "$info,Zuno 3*\r\n", "$id=3*\r\n", "$sn=m*\r\n",
                          "$halt=d*\r\n", "$uc=d*\r\n", "$ut=c*\r\n", "$mag_dec=2.5*\r\n", "$damping=e*\r\n",
                          "$dampsize=4*\r\n", "$ps=3*\r\n", "$sdo=t*\r\n"}
        << QStringList{"rate 5", "board Board 1", "module Zuno 3", "identified other", "$sn=m", "$halt=d",
                       "$uc=d", "$ut=c", "$mag_dec=2.5", "$damping=e", "$dampsize=4", "$ps=3", "$sdo=t", "complete"}
        << QByteArrayList{"info?\r", "", "id?\r", "sn?\r", "halt?\r", "uc?\r", "ut?\r", "mag_dec?\r",
                          "damping?\r", "dampsize?\r", "ps?\r", "sdo?\r", ""};
    QTest::newRow("module 20")
        << "20"
        << QByteArrayList{"$b=8\r\n", "$info,B*\r\n", "$info,M*\r\n", "$id=20*\r\n", "$sn=t*\r\n", "$halt=e*\r\n",
                          "$uc=m*\r\n", "$mag_dec=-1*\r\n", "$ps=0*\r\n", "$sdo=r*\r\n"}
        << QStringList{"rate 8", "board B", "module M", "identified 20", "$sn=t", "$halt=e", "$uc=m",
                       "$mag_dec=-1", "$ps=0", "$sdo=r", "complete"}
        << QByteArrayList{"info?\r", "", "id?\r", "sn?\r", "halt?\r", "uc?\r", "mag_dec?\r", "ps?\r", "sdo?\r", ""};
}

void TestDispatcher::configurationRead()
{
    QFETCH(QString, moduleId);
    QFETCH(QByteArrayList, replies);
    QFETCH(QStringList, calls);
    QFETCH(QByteArrayList, sends);

    LinkRig rig;
    rig.link.mConnected = true;
    rig.link.mReadConfiguration = true;
    QByteArrayList seen;
    for (const QByteArray& reply : replies) {
        rig.receive(reply);
        seen << rig.sent();
    }
    QCOMPARE(rig.client.take(), calls);
    QCOMPARE(seen, sends);
    QCOMPARE(rig.link.mModuleID, moduleId);
    QCOMPARE(rig.link.mReadConfiguration, false);
}

void TestDispatcher::repliesAfterTheReadGoNowhere_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("calls");
    for (const char* reply : {"$b=3\r\n", "$info,Other*\r\n", "$sn=m*\r\n", "$halt=d*\r\n", "$uc=d*\r\n",
                              "$ut=c*\r\n", "$mag_dec=9*\r\n", "$damping=d*\r\n", "$dampsize=4*\r\n", "$ps=6*\r\n",
                              "$sdo=t*\r\n", "$ec=*\r\n", "$em=*\r\n", "$et=*\r\n", "$mpcal=e*\r\n", "$h*\r\n",
                              "$mpcal=d*\r\n", "$save*\r\n", "$C123*\r\n", "$C123\r\n"})
        QTest::newRow(QByteArray(reply).trimmed().constData()) << QByteArray(reply) << QStringList();
    // The identity reply tells the stored identity, not its own, outside the read.
    QTest::newRow("$id=20*") << QByteArray("$id=20*\r\n") << QStringList{"identified other"};
}

// Idle: connected, the read over, no mode running.
void TestDispatcher::repliesAfterTheReadGoNowhere()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, calls);

    LinkRig rig;
    rig.connectIdle();
    rig.receive(reply);
    QCOMPARE(rig.client.take(), calls);
    QCOMPARE(rig.sent(), QByteArray());
    QCOMPARE(rig.link.mModuleID, QStringLiteral("3"));
}

// Each mode's start follows the module's acknowledgements, one step per reply; where
// modes run at once, the one that comes first takes the reply.
void TestDispatcher::modeReplies_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("moduleId");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QByteArrayList>("sends");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("loggingNow");

    QTest::newRow("test mode")
        << "test" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=d*\r\n", "$et=d*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"em=d\r", "et=d\r", "", "go\r"} << QStringList{"varo"} << false;
    QTest::newRow("data logging")
        << "log" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=e*\r\n", "$et=e*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"em=e\r", "et=e\r", "sdo?\r", "go\r"} << QStringList() << true;
    QTest::newRow("test mode before data logging")
        << "test+log" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=d*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"em=d\r", "et=d\r", "go\r"} << QStringList() << true;
    QTest::newRow("calibration takes none of the logger's replies")
        << "cal" << "3" << QByteArrayList{"$ec=e*\r\n", "$em=e*\r\n", "$et=e*\r\n", "$sdo=t*\r\n"}
        << QByteArrayList{"", "", "", ""} << QStringList() << false;
    QTest::newRow("module 20 goes to Varo mode from the magnetometer word")
        << "test" << "20" << QByteArrayList{"$ec=e*\r\n", "$em=d*\r\n"} << QByteArrayList{"em=d\r", ""}
        << QStringList{"varo"} << false;
}

void TestDispatcher::modeReplies()
{
    QFETCH(QString, mode);
    QFETCH(QString, moduleId);
    QFETCH(QByteArrayList, replies);
    QFETCH(QByteArrayList, sends);
    QFETCH(QStringList, calls);
    QFETCH(bool, loggingNow);

    LinkRig rig;
    rig.connectIdle(moduleId);
    rig.link.mTestGoing = mode.contains(QLatin1String("test"));
    rig.link.mDataLogging = mode.contains(QLatin1String("log"));
    rig.link.mUserCalibration = mode.contains(QLatin1String("cal"));
    QByteArrayList seen;
    for (const QByteArray& reply : replies) {
        rig.receive(reply);
        seen << rig.sent();
    }
    QCOMPARE(seen, sends);
    QCOMPARE(rig.client.take(), calls);
    QCOMPARE(rig.link.mDataLoggingNow, loggingNow);
}

void TestDispatcher::sentencesGoToOneUserByPrecedence_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<QStringList>("calls");

    const QByteArray all = "$C123.5X10Y-20*\r\n";
    QTest::newRow("test mode over everything") << "test+lognow+cal" << all << QStringList{"heading 123.5"};
    QTest::newRow("logging over calibration") << "lognow+cal" << all << QStringList{"log $C123.5X10Y-20*"};
    QTest::newRow("logging still setting up: calibration gets it") << "log+cal" << all
                                                                   << QStringList{"point 10 -20"};
    QTest::newRow("nothing running") << "" << all << QStringList();
    QTest::newRow("error code ends the last word at the colon")
        << "cal" << QByteArray("$C12X7Y8:E004*\r\n")
        << QStringList{"error mark The module marked what it sent with an error (E004).", "lamp 5", "point 7 8",
                       "lamp 1"};
    QTest::newRow("missing words read as 0") << "cal" << QByteArray("$C12*\r\n") << QStringList{"point 0 0"};
    const QByteArray huge(40, '9');  // beyond the largest float
    QTest::newRow("beyond a float is no point") << "cal" << "$X" + huge + "Y2*\r\n" << QStringList{"unreadable"};
    QTest::newRow("a heading beyond a float") << "test" << "$C" + huge + "*\r\n" << QStringList{"heading inf"};
}

void TestDispatcher::sentencesGoToOneUserByPrecedence()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, sentence);
    QFETCH(QStringList, calls);

    LinkRig rig;
    rig.connectIdle();
    rig.link.mTestGoing = mode.contains(QLatin1String("test"));
    rig.link.mDataLogging = mode.contains(QLatin1String("log"));
    rig.link.mDataLoggingNow = mode.contains(QLatin1String("lognow"));
    rig.link.mUserCalibration = mode.contains(QLatin1String("cal"));
    rig.receive(sentence);
    rig.receive("$\r\n");  // a plain line after it: the lamp goes back once an error is over
    QCOMPARE(rig.client.take(), calls);
}

// Start, points, Stop: only the halt the calibration sent itself goes on to "mpcal=d".
void TestDispatcher::calibrationExchange()
{
    LinkRig rig;
    rig.connectIdle();
    rig.link.mUserCalibration = true;
    rig.receive("$mpcal=e*\r\n");
    QCOMPARE(rig.sent(), QByteArray("go\r"));
    rig.link.SendHalt(true);  // another mode's halt, answered late
    rig.link.mCalibrationHaltSent = true;
    rig.link.SendHalt(true, {}, HaltFor::CalibrationStop);
    QCOMPARE(rig.sent(), QByteArray("h\rh\r"));
    rig.receive("$X1Y2*\r\n$h*\r\n");
    QCOMPARE(rig.sent(), QByteArray());
    QVERIFY(rig.link.mCalibrationHaltSent);
    rig.receive("$h*\r\n");
    QCOMPARE(rig.sent(), QByteArray("mpcal=d\r"));
    QVERIFY(!rig.link.mCalibrationHaltSent);
    rig.receive("$mpcal=d*\r\n");
    QCOMPARE(rig.sent(), QByteArray("save\r"));
    QVERIFY(!rig.link.mUserCalibration);
    QCOMPARE(rig.client.take(), (QStringList{"calibration started", "point 1 2", "calibration stopped"}));
}

// The lamp shows the module's error at once and goes back when it is over: orange
// while bytes still arrive, green when the line is quiet.
void TestDispatcher::errorIndicationTurnsTheLampRed()
{
    LinkRig rig;
    rig.connectIdle();
    rig.receive("$E001*\r\n");
    QVERIFY(rig.link.mError);
    rig.link.TimerSerialActivity->start();
    rig.receive("$ok*\r\n");
    rig.link.TimerSerialActivity->stop();
    rig.receive("$E002*\r\n$ok*\r\n");
    QCOMPARE(rig.client.take(),
             (QStringList{"error reply The module reported error E001.", "lamp 5", "lamp 4",
                          "error reply The module reported error E002.", "lamp 5", "lamp 1"}));
    QVERIFY(!rig.link.mError);
}

// An error reply names the command it answered and is no reading: in test mode it
// shows no heading, while a reading's error mark is named and still read.
void TestDispatcher::errorReplyIsNoReading()
{
    LinkRig rig;
    rig.connectIdle();
    rig.link.mTestGoing = true;
    rig.link.SendData("bogus", true);
    rig.receive("$E001*\r\n$C12.5:E004*\r\n");
    QCOMPARE(rig.client.take(),
             (QStringList{"error reply The module did not understand \"bogus\" (E001).", "lamp 5",
                          "error mark The module marked what it sent with an error (E004).", "lamp 5",
                          "heading 12.5"}));
}

// The halt's answer while logging is the halt's own: it sends nothing and drops none
// of the lines after it; the event that replaces a pending reconnect does nothing when
// it comes.
void TestDispatcher::haltWhileLoggingKeepsWaitingLines()
{
    LinkRig rig;
    rig.connectIdle();
    rig.link.mDataLogging = true;
    rig.link.SendHalt(true);
    rig.link.SendData("", true);
    rig.link.SendData("ec=e", true);
    QCOMPARE(rig.sent(), QByteArray("h\r\rec=e\r"));
    rig.link.SetTimeoutEvent(1, 100000);  // a reconnect still pending
    QSignalSpy due(&rig.link, &LinkService::eventDue);
    rig.receive("$h*\r\n$ec=e*\r\n$C12*\r\n$C1");
    QCOMPARE(rig.sent(), QByteArray("em=e\r"));
    QCOMPARE(rig.link.mInputStr, QByteArray("$C1"));
    QCOMPARE(rig.link.mEvent, 0);
    QVERIFY(rig.link.TimerEvent->isActive());
    QCOMPARE(rig.link.TimerEvent->interval(), 0);
    QTRY_COMPARE(due.count(), 1);
    QCOMPARE(due.at(0).at(0).toInt(), 0);
    QCOMPARE(rig.client.take(), QStringList());
}

// Halts are matched to their answers in order. Acknowledgements of a start that a halt
// followed move nothing on; the start sent after the last halt goes on to "go". A halt
// whose answer never comes is given up after its time-out, with a log line, and the
// answers after it are matched as before.
void TestDispatcher::haltsMatchTheirAnswers_data()
{
    QTest::addColumn<QByteArrayList>("steps");  // ">cmd" sent ("h" counted), "<line" received
    QTest::addColumn<QByteArray>("sent");       // what the dispatcher sent in reply
    QTest::addColumn<int>("pending");
    // Go, Stop, Go of data logging, answered in order.
    QTest::newRow("go, stop, go")
        << QByteArrayList{">h", ">", ">ec=e", ">h", ">h", ">", ">ec=e", "<$h*", "<$ec=e*", "<$h*", "<$h*",
                          "<$ec=e*", "<$em=e*", "<$et=e*", "<$sdo=r*"}
        << QByteArray("em=e\ret=e\rsdo?\rgo\r") << 0;
    // A stop in the middle of the start: its later acknowledgements are late.
    QTest::newRow("stopped after em=e")
        << QByteArrayList{">h", ">", ">ec=e", "<$h*", "<$ec=e*", ">h", "<$em=e*", "<$h*"}
        << QByteArray("em=e\r") << 0;
    // Acknowledgements with no command of theirs waiting are taken as before.
    QTest::newRow("unasked acknowledgement") << QByteArrayList{"<$ec=e*"} << QByteArray("em=e\r") << 0;
    // Two halts, one answer: one halt still waits.
    QTest::newRow("one answer for two halts")
        << QByteArrayList{">h", ">h", "<$h*"} << QByteArray() << 1;
    // An answer with no halt waiting moves nothing.
    QTest::newRow("answer to no halt") << QByteArrayList{"<$h*", "<$h*"} << QByteArray() << 0;
    // An error answer to "ec=e": the halt's answer after it clears the command.
    QTest::newRow("error answer, then a new start")
        << QByteArrayList{">ec=e", "<$E002*", ">h", ">", ">ec=e", "<$h*", "<$ec=e*"} << QByteArray("em=e\r")
        << 0;
}

void TestDispatcher::haltsMatchTheirAnswers()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(QByteArray, sent);
    QFETCH(int, pending);

    LinkRig rig;
    rig.connectIdle();
    rig.link.mDataLogging = true;
    QByteArray replies;
    for (const QByteArray& step : steps) {
        if (step.startsWith('>')) {
            const QByteArray command = step.mid(1);
            command == "h" ? rig.link.SendHalt(true) : rig.link.SendData(command, true);
            rig.sent();
        } else {
            rig.receive(step.mid(1) + "\r\n");
            replies += rig.sent();
        }
    }
    QCOMPARE(replies, sent);
    QCOMPARE(rig.link.haltsPending(), pending);
}

void TestDispatcher::unansweredHaltIsGivenUp()
{
    LinkRig rig;
    rig.connectIdle();
    rig.link.mDataLogging = true;
    rig.link.mHaltAnswerMs = 0;
    QSignalSpy logged(&rig.link, &LinkService::logged);
    rig.link.SendHalt(true);
    QCOMPARE(rig.sent(), QByteArray("h\r"));
    QVERIFY(rig.link.haltPending());
    // Its allowance on the line (a second and the bytes' time) and no more.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.link.haltPending(), 5000);
    QCOMPARE(logged.count(), 1);
    QCOMPARE(logged.at(0).at(0).toString(),
             QStringLiteral("The module on ttyTEST did not answer the halt in time; the halt was given up."));
    // The late answer finds no halt, and a start sent after it stands.
    rig.link.SendData("ec=e", true);
    rig.receive("$h*\r\n$ec=e*\r\n");
    QCOMPARE(rig.sent(), QByteArray("ec=e\rem=e\r"));
}

void TestDispatcher::longIncompleteLineIsDropped_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("64 KiB waits for its carriage return") << qsizetype(64 * 1024) << true;
    QTest::newRow("one byte more is dropped") << qsizetype(64 * 1024 + 1) << false;
    QTest::newRow("far more is dropped") << qsizetype(1024 * 1024) << false;
}

void TestDispatcher::longIncompleteLineIsDropped()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, kept);

    LinkRig rig;
    rig.link.mConnected = true;
    rig.link.mReadConfiguration = true;
    rig.receive("$b=5\r\n" + QByteArray(size, '\xff'));
    QCOMPARE(rig.sent(), QByteArray("info?\r"));
    QCOMPARE(rig.link.mInputStr.size(), kept ? size : 0);
    rig.receive("\r\n$info,Board*\r\n");  // a later valid line is handled as usual
    QCOMPARE(rig.client.take().last(), QStringLiteral("board Board"));
}

void TestDispatcher::manyCompleteLinesInOneTick()
{
    LinkRig rig;
    rig.connectIdle();
    rig.link.mUserCalibration = true;
    QByteArray burst;
    for (int i = 0; i < 20000; ++i) burst += "$X" + QByteArray::number(i) + "Y1*\r\n";
    rig.receive(burst + "$X");
    const QStringList calls = rig.client.take();
    QCOMPARE(calls.size(), 20000);
    QCOMPARE(calls.last(), QStringLiteral("point 19999 1"));
    QCOMPARE(rig.link.mInputStr, QByteArray("$X"));
}

// A module that streams sends more often than every 10 ms: each arrival must not push
// the waiting tick further out, or a steady stream would never be handled.
void TestDispatcher::steadyArrivalsDoNotPostponeTheTick()
{
    LinkRig rig;
    rig.connectIdle();
    rig.receive("");  // a tick that finds nothing: the dispatcher sleeps
    QVERIFY(!rig.link.TimerSerialControl->isActive());
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (int i = 0; i < 5; ++i) {
        QVERIFY(rig.port.deliver("$C12"));
        QCoreApplication::sendPostedEvents();  // read, no timer can fire here
        QTest::qSleep(3);
    }
    QVERIFY(sinceFirst.elapsed() >= 15);
    QVERIFY(rig.link.TimerSerialControl->isActive());
    QCOMPARE(rig.link.TimerSerialControl->remainingTime(), 0);
}

void TestDispatcher::reschedulingRestartsTheCountdown()
{
    LinkRig rig;
    rig.link.SetTimeoutEvent(1, 20);
    rig.link.SetTimeoutEvent(0, 60000);
    QCOMPARE(rig.link.mEvent, 0);
    QVERIFY(rig.link.TimerEvent->remainingTime() > 30000);
    rig.link.SetTimeoutEvent(1, 60000);
    rig.link.SetTimeoutEvent(1, 10);
    QVERIFY(rig.link.TimerEvent->remainingTime() <= 10);
}

// A port that takes no bytes is lost, said once by the link, whatever waits.
void TestDispatcher::failedWriteLosesThePort()
{
    LinkRig rig;
    rig.connectIdle();
    QSignalSpy lost(&rig.link, &LinkService::portLost);
    rig.port.setFailWrites(true);
    bool told = false;
    CommandFate fate;
    fate.sent = [&told] { told = true; };
    rig.link.SendData("h", true, fate);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), QStringLiteral("write failed"));
    QVERIFY(!told);  // a command that never left is not claimed
}

// A stream shown at a reader's pace (test mode, the swing, a calibration) is read ten
// times a second, each read a wake-up. The data log's rows carry the tick they came in
// and a reply moves the next step on: those are read after the short pause. The lamp
// stays lit from one read of a stream to the next.
void TestDispatcher::readPauseFollowsWhatStreams_data()
{
    QTest::addColumn<bool>("testGoing");
    QTest::addColumn<bool>("calibrating");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<int>("pause");
    QTest::newRow("replies") << false << false << false << 20;
    QTest::newRow("test mode") << true << false << false << 100;
    QTest::newRow("calibration") << false << true << false << 100;
    QTest::newRow("data logging") << false << false << true << 20;
    QTest::newRow("test mode while logging") << true << false << true << 20;
}

void TestDispatcher::readPauseFollowsWhatStreams()
{
    QFETCH(bool, testGoing);
    QFETCH(bool, calibrating);
    QFETCH(bool, logging);
    QFETCH(int, pause);
    LinkRig rig;
    rig.connectIdle();
    rig.link.mTestGoing = testGoing;
    rig.link.mUserCalibration = calibrating;
    rig.link.mDataLogging = logging;
    QVERIFY(rig.port.deliver("$C12.5*\r\n"));
    QTRY_COMPARE(rig.port.readPause(), pause);
    QVERIFY2(rig.link.TimerSerialActivity->isActive() && rig.link.TimerSerialActivity->interval() > pause,
             qPrintable(QString::number(rig.link.TimerSerialActivity->interval())));
}

// A stream read in batches: each logged line has the tick its last byte came in, told
// from the read by the line's rate (57600 bit/s, 10 bits a byte: a 36-byte sentence
// takes 6.25 ms, 0.375 of a tick). Reads are at whole tenths of a second from 1 s
// (tick 60). The ticks below are worked out by hand from those figures.
void TestDispatcher::loggedLinesCarryTheirArrival_data()
{
    QTest::addColumn<QList<int>>("readAtMs");       // one read each
    QTest::addColumn<QList<int>>("sentencesRead");  // how many sentences each read takes
    QTest::addColumn<QList<qint64>>("ticks");
    QTest::addColumn<int>("nextPause");

    // 16 sentences are 576 bytes, all of the 100 ms since the read before: the k-th
    // ended (15 - k) sentences before the read, at tick 66 - 0.375 (15 - k).
    QTest::newRow("the line full: each row its own tick")
        << QList<int>{1000, 1100} << QList<int>{1, 16}
        << QList<qint64>{60, 60, 60, 61, 61, 61, 62, 62, 63, 63, 63, 64, 64, 64, 65, 65, 66} << 100;
    // Two sentences in 200 ms: the first ended at the latest one sentence before the
    // read (tick 71.625); when exactly nobody can tell, and no row is stamped early.
    QTest::newRow("the line not full: at the latest it could have come")
        << QList<int>{1000, 1200} << QList<int>{1, 2} << QList<qint64>{60, 71, 72} << 20;
    // 20 sentences (125 ms of the line) in 100 ms come from a writer faster than the
    // line (a pseudo-terminal's): none is put before the read before (tick 60).
    QTest::newRow("faster than the line: not before the read before")
        << QList<int>{1000, 1100} << QList<int>{1, 20}
        << QList<qint64>{60, 60, 60, 60, 60, 60, 60, 61, 61, 61, 62, 62, 63, 63, 63, 64, 64, 64, 65, 65, 66} << 100;
    QTest::newRow("one read: its tick") << QList<int>{1000} << QList<int>{3} << QList<qint64>{60, 60, 60} << 20;
}

void TestDispatcher::loggedLinesCarryTheirArrival()
{
    QFETCH(QList<int>, readAtMs);
    QFETCH(QList<int>, sentencesRead);
    QFETCH(QList<qint64>, ticks);
    QFETCH(int, nextPause);
    const QByteArray sentence = "$C123.5P1.2R-3.4X1234Y-567Z890T21*\r\n";
    QCOMPARE(sentence.size(), 36);

    LinkRig rig;
    rig.connectIdle();
    rig.link.mDataLogging = true;
    rig.link.mDataLoggingNow = true;
    rig.client.stampsFrom = &rig.link;
    for (qsizetype i = 0; i < readAtMs.size(); ++i) {
        rig.clock.fixNanoseconds(qint64(readAtMs[i]) * 1'000'000);
        QVERIFY(rig.port.deliver(sentence.repeated(sentencesRead[i])));
        QTRY_COMPARE(rig.port.unreadCount(), 0);
        QTRY_VERIFY(rig.link.mInputStr.isEmpty());
    }
    QCOMPARE(rig.client.stamps, ticks);
    QCOMPARE(rig.link.readPause(), nextPause);
}

QTEST_MAIN(TestDispatcher)
#include "test_dispatcher.moc"
