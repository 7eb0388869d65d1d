// The port side of the link: opening with the fixed line settings, sending commands
// without waiting for the line, collecting received bytes, the traffic lamp's return
// to green and the deferred event.
#include "linkservice.h"

#include <QTimer>
#include <algorithm>

#include "clock.h"
#include "lamp.h"
#include "linkclient.h"
#include "sendwatch.h"

LinkService::LinkService(QObject* parent) : QObject(parent)
{
    TimerSerialControl = new QTimer(this);
    TimerSerialControl->setObjectName(QStringLiteral("TimerSerialControl"));
    TimerSerialControl->setSingleShot(false);
    TimerSerialControl->setInterval(kTickMs);
    TimerSerialActivity = new QTimer(this);
    TimerSerialActivity->setObjectName(QStringLiteral("TimerSerialActivity"));
    TimerSerialActivity->setSingleShot(true);
    TimerSerialActivity->setInterval(100);
    TimerEvent = new QTimer(this);
    TimerEvent->setObjectName(QStringLiteral("TimerEvent"));
    TimerEvent->setSingleShot(true);
    TimerEvent->setInterval(1000);
    connect(TimerSerialControl, &QTimer::timeout, this, &LinkService::TimerSerialControl_Action);
    connect(TimerSerialActivity, &QTimer::timeout, this, &LinkService::TimerSerialActivity_Action);
    connect(TimerEvent, &QTimer::timeout, this, &LinkService::TimerEvent_Action);
    mHaltTimer = new QTimer(this);
    mHaltTimer->setObjectName(QStringLiteral("TimerHaltAnswer"));
    mHaltTimer->setSingleShot(true);
    connect(mHaltTimer, &QTimer::timeout, this, &LinkService::HaltAnswerDue);
    mHaltClock.start();

    SendWatch::Port port;
    port.waitingBytes = [this] { return LinkIsLive() ? SerPort->bytesToWrite() : 0; };
    port.discard = [this] {
        if (LinkIsLive()) SerPort->discardOutput();
    };
    // A held or slow line is no lost port: the burst is given up, and said so once.
    port.heldUp = [this](const QList<QByteArray>& commands) {
        emit logged(heldUpText(SerPort ? SerPort->name() : QString(), commands));
    };
    mSendWatch = new SendWatch(std::move(port), this);
}

// The port may go first (it belongs to the catalog): Qt cuts the connections either way.
LinkService::~LinkService() = default;

void LinkService::start()
{
    TimerSerialControl->start();
}

bool LinkService::OpenSerialPort(SerialPort* port, qint32 baudRate)
{
    // Commands still waiting, and halts still to be answered, belong to the line that
    // closes now.
    mSendWatch->forget();
    mHalts.clear();
    mHaltTimer->stop();
    if (SerPort) SerPort->close();
    if (port != SerPort) {
        // Only the port in use may reach the handlers.
        if (SerPort) disconnect(SerPort, nullptr, this, nullptr);
        SerPort = port;
        if (SerPort) {
            connect(SerPort, &SerialPort::readyRead, this, &LinkService::SerPort_DataAvailable);
            connect(SerPort, &SerialPort::lost, this, &LinkService::portLost);
        }
    }
    if (!SerPort) return false;
    mArrivals.reset();
    mArrivals.setLineRate(baudRate);
    LineSettings settings;
    settings.baudRate = baudRate;
    settings.dataBits = 8;
    settings.ctsFlowControl = false;
    settings.dtrFlowControl = false;
    settings.parity = false;
    settings.stopBits = 1;
    settings.xonXoff = true;
    return SerPort->open(settings);
}

void LinkService::closePort()
{
    mSendWatch->forget();
    mHalts.clear();
    mHaltTimer->stop();
    if (SerPort) SerPort->close();
    mSerialPortAvailable = false;
    mConnected = false;
    // Lines of the old line still waiting, and the traffic lamp's pending green, would
    // otherwise bring the connected look back over a closed port.
    mInputStr.clear();
    TimerSerialActivity->stop();
}

bool LinkService::LinkIsLive() const
{
    return mSerialPortAvailable && SerPort && SerPort->isOpen();
}

void LinkService::endModes()
{
    mTestGoing = false;
    mDataLogging = false;
    mDataLoggingNow = false;
    mUserCalibration = false;
    mCalibrationHaltSent = false;
}

void LinkService::SendData(const QByteArray& command, bool carriageReturn)
{
    SendData(command, carriageReturn, CommandFate(), mBaudRate);
}

void LinkService::SendData(const QByteArray& command, bool carriageReturn, qint32 lineRate)
{
    SendData(command, carriageReturn, CommandFate(), lineRate);
}

void LinkService::SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate)
{
    SendData(command, carriageReturn, fate, mBaudRate);
}

void LinkService::SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate,
                           qint32 lineRate)
{
    if (!mSerialPortAvailable || !SerPort) {
        // Dropped without a word, as with no port the program has always gone on as if
        // the module had been told.
        if (fate.sent) fate.sent();
        return;
    }
    QByteArray bytes = command;
    if (carriageReturn) bytes += '\r';
    if (!command.isEmpty()) mLastCommand = command;
    if (const auto acknowledgement = startAcknowledgement(command)) mHalts.awaiting(*acknowledgement);
    if (!SerPort->write(bytes)) {
        emit portLost(QStringLiteral("write failed"));
        return;
    }
    // Never waited for: a held or slow line is watched from the event loop, so the
    // program answers the next click at once.
    mSendWatch->queued(command, bytes.size(), lineRate, fate);
}

void LinkService::SendHalt(bool carriageReturn, const CommandFate& fate, HaltFor purpose)
{
    const QByteArray halt = QByteArrayLiteral("h");
    if (!mSerialPortAvailable || !SerPort) {
        SendData(halt, carriageReturn, fate);  // dropped: no answer to wait for
        return;
    }
    // Counted before it is written: a port lost on writing clears the count again.
    const qint64 deadline = mHaltClock.elapsed() +
                            OutgoingCommands::allowanceMs(carriageReturn ? 2 : 1, mBaudRate) + mHaltAnswerMs;
    const quint64 number = mHalts.sent(deadline, purpose);
    CommandFate counted = fate;
    // A halt given up on a held line never reached the module: no answer will come.
    counted.notSent = [this, number, notSent = fate.notSent] {
        mHalts.notSent(number);
        armHaltTimer();
        if (notSent) notSent();
    };
    armHaltTimer();
    SendData(halt, carriageReturn, counted);
}

void LinkService::armHaltTimer()
{
    if (!mHalts.waiting()) {
        mHaltTimer->stop();
        return;
    }
    mHaltTimer->start(int(std::clamp<qint64>(mHalts.nextDeadline() - mHaltClock.elapsed(), 0, 24 * 3600 * 1000)));
}

void LinkService::HaltAnswerDue()
{
    const int given = mHalts.expire(mHaltClock.elapsed());
    armHaltTimer();
    if (given == 0) return;
    // Given up so that the next mode is not held back for good by an answer that is
    // not coming.
    emit logged(QStringLiteral("The module on %1 did not answer the halt in time; the halt was given up.")
                    .arg(SerPort ? SerPort->name() : QString()));
}

void LinkService::SerPort_DataAvailable()
{
    if (!SerPort) return;
    if (!LinkIsLive()) {
        SerPort->readAll();  // from a line that was given up
        return;
    }
    if (mConnected) {
        if (!mError && mClient) mClient->showLamp(lamp::Orange);
        TimerSerialActivity->stop();
        TimerSerialActivity->setInterval(activityMs());
        TimerSerialActivity->setSingleShot(true);
        TimerSerialActivity->start();
    }
    SerPort->setReadPause(readPause());
    const QByteArray bytes = SerPort->readAll();
    if (mClock) mArrivals.read(mClock->nanoseconds(), bytes.size());
    mInputStr += bytes;
    WakeDispatcher();
}

int LinkService::readPause() const
{
    const bool streamShownAtPace = (mTestGoing || mUserCalibration) && !mDataLogging;
    const bool loggedStreamFillsLine = mDataLogging && mArrivals.lineFull();
    return streamShownAtPace || loggedStreamFillsLine ? kStreamReadPauseMs : kReadPauseMs;
}

qint64 LinkService::lineTicks() const
{
    if (!mClock) return 0;
    const qint64 now = mClock->nanoseconds();
    const qint64 arrived = mArrivals.arrivalNs(mLineBytesBehind);
    return Clock::ticksAt(arrived < 0 ? now : std::min(arrived, now));
}

void LinkService::SetTimeoutEvent(qint32 event, qint32 milliseconds)
{
    // One pending event at most: a new one replaces the code and restarts the
    // countdown from its own delay.
    mEvent = event;
    TimerEvent->setSingleShot(true);
    TimerEvent->setInterval(qMax(0, milliseconds));
    TimerEvent->start();
}

void LinkService::TimerEvent_Action()
{
    TimerEvent->stop();
    emit eventDue(mEvent);
}

void LinkService::TimerSerialActivity_Action()
{
    TimerSerialActivity->stop();
    // The traffic may have ended with the link: a lost or reopened port keeps its lamp.
    if (!mError && mConnected && LinkIsLive() && mClient) mClient->showLamp(lamp::Green);
}
