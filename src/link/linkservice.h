#pragma once
// The link to the module, with no widget in sight: the serial port, the receive
// buffer, the dispatcher that cuts it into lines and acts on the module's replies, the
// configuration read and its steps, the modes' reply sequences, the wait for commands
// to leave, and the deferred link event. Replies and sentences go to a LinkClient; what
// happens to the port (lost, an event due, a line for the log) is told by signals.
#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <algorithm>

#include "arrivaltimes.h"
#include "outgoingcommands.h"
#include "pendinghalts.h"
#include "serialport.h"

class Clock;
class LinkClient;
class ModuleFinder;
class QTimer;
class SendWatch;

class LinkService : public QObject {
    Q_OBJECT
public:
    explicit LinkService(QObject* parent = nullptr);
    ~LinkService() override;

    // Who takes the replies; set once, before the first byte arrives.
    void setClient(LinkClient* client) { mClient = client; }
    // What times the arrivals (lineTicks); without one a line has no tick.
    void setClock(const Clock* clock) { mClock = clock; }
    // While this finder searches for the module's rate, the lines are its own.
    void setModuleFinder(ModuleFinder* finder) { mModuleFinder = finder; }
    // The dispatcher runs from now on, every 10 ms while the receive buffer holds a
    // complete line; in between it sleeps until bytes arrive.
    void start();

    // ------------------------------------------------------------ shared state
    SerialPort* SerPort = nullptr;  // the port in use, open or not, or none
    QByteArray mInputStr;           // received, not yet dispatched
    qint32 mBaudRate = 300;         // the computer's line rate
    qint32 mEvent = 0;              // the deferred event's code
    bool mConnected = false;        // the module has answered on this opening
    bool mSerialPortAvailable = false;
    bool mReadConfiguration = false;
    bool mReadDravikInfo = false;
    // What the module is doing, as the modes switched it and its replies moved it on.
    bool mTestGoing = false;
    bool mDataLogging = false;
    bool mDataLoggingNow = false;
    bool mUserCalibration = false;
    // The calibration's Stop sent a halt whose reply is still to come. Only that reply
    // may go on to "mpcal=d": a late reply to another mode's halt must not end a
    // calibration that has just started.
    bool mCalibrationHaltSent = false;
    bool mError = false;
    bool mOldError = false;
    bool m3AxisModule = false;
    QString mModuleID;

    // The dispatcher's tick while lines wait (a search for the module's rate ticks on).
    static constexpr int kTickMs = 10;
    // How long reading rests after a read (SerialPort::setReadPause). While test mode,
    // the swing or a calibration streams, nothing of it is shown more than ten times a
    // second and every read wakes the program, so the stream is read ten times a second.
    // A reply to a command moves the next step on: it is read as soon as the short
    // pause allows. The data log stamps each row with the tick it came in (lineTicks):
    // its stream is read ten times a second too while it fills the line, when the
    // line's rate tells each row's arrival from the read; otherwise after the short
    // pause. The pause after a read follows from the reads before it.
    static constexpr int kReadPauseMs = 20;
    static constexpr int kStreamReadPauseMs = 100;
    int readPause() const;
    // The tick the line being handled came in (its last byte), as told by the line's
    // rate from the read that took it (ArrivalTimes). With no line in hand, the last
    // read's tick; before the first read, the tick now.
    qint64 lineTicks() const;
    // The traffic lamp stays lit this long after a read: longer than the pause between
    // two reads of a stream, so that it does not blink with every batch.
    int activityMs() const { return std::max(100, readPause() + 50); }
    QTimer* TimerSerialControl = nullptr;
    QTimer* TimerSerialActivity = nullptr;
    QTimer* TimerEvent = nullptr;

    bool module20() const { return mModuleID == QLatin1String("20"); }

    // ------------------------------------------------------------ the port
    // Closes the port in use and opens this one with the fixed line settings. Only the
    // port in use reaches the handlers. False when there is no port or it would not open.
    bool OpenSerialPort(SerialPort* port, qint32 baudRate);
    // Closes the port: nothing of the old line is acted on any more.
    void closePort();
    // Whether bytes from the port may be acted on: only while the port is open and not
    // given up. After a loss nothing that was still on its way from the old line counts.
    bool LinkIsLive() const;
    // The modes read stopped: the link changed under them.
    void endModes();

    void SendData(const QByteArray& command, bool carriageReturn);
    // The same at a line rate that is not mBaudRate (the rate search's): the wait for
    // the bytes to leave follows the line.
    void SendData(const QByteArray& command, bool carriageReturn, qint32 lineRate);
    // The same, told when the command has left (fate.sent) or was given up because the
    // line stayed held past its deadline (fate.notSent). Never waits for the line.
    void SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate);
    void SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate, qint32 lineRate);
    SendWatch* sendWatch() const { return mSendWatch; }

    // The halt "h" (with its carriage return unless it goes as the single byte), counted
    // so that its answer "$h" is matched to it. Until every halt sent is answered, the
    // replies to a mode's start that was sent before one of them are late and move
    // nothing on. `purpose` says what the answer ends. A halt not answered within
    // mHaltAnswerMs after it left is given up, with a line for the log.
    void SendHalt(bool carriageReturn, const CommandFate& fate = {}, HaltFor purpose = HaltFor::Stop);
    bool haltPending() const { return mHalts.waiting(); }
    int haltsPending() const { return mHalts.count(); }
    qint32 mHaltAnswerMs = kHaltAnswerMs;
    static constexpr qint32 kHaltAnswerMs = 1500;
    // The last command sent, for telling what an error reply answered.
    QByteArray lastCommand() const { return mLastCommand; }

    // ------------------------------------------------------------ handlers
    void SerPort_DataAvailable();
    void TimerSerialControl_Action();
    void WakeDispatcher();
    void SetTimeoutEvent(qint32 event, qint32 milliseconds);
    void TimerEvent_Action();
    void TimerSerialActivity_Action();
    QByteArray ExtractResponse(QByteArrayView line, QByteArrayView startTag, QByteArrayView endTag) const;

signals:
    // The port in use went away while open, or took no bytes.
    void portLost(const QString& why);
    // The deferred event is due (its code).
    void eventDue(qint32 event);
    // A line for the system log.
    void logged(const QString& text);

private:
    friend class LineHandler;
    void dispatchLine(QByteArrayView line);
    // Halts past their time-out are given up; the timer is set for the next one.
    void HaltAnswerDue();
    void armHaltTimer();

    LinkClient* mClient = nullptr;
    const Clock* mClock = nullptr;
    ArrivalTimes mArrivals;
    qsizetype mLineBytesBehind = 0;  // after the end of the line being dispatched
    ModuleFinder* mModuleFinder = nullptr;
    SendWatch* mSendWatch = nullptr;
    bool mDispatcherAsleep = false;  // its timer is off until bytes arrive
    PendingHalts mHalts;
    QTimer* mHaltTimer = nullptr;
    QElapsedTimer mHaltClock;
    QByteArray mLastCommand;
};
