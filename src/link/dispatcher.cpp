// The response dispatcher: every complete line of the receive buffer, in arrival
// order, goes through the error indication and then either the connection step or
// the reply table. This is the only place where the module's replies are acted on;
// what they mean to the program goes to the link's client.
#include <QTimer>
#include <cmath>

#include "lamp.h"
#include "linkclient.h"
#include "linkservice.h"
#include "linkstate.h"
#include "modulefinder.h"
#include "wireprotocol.h"

using wire::Reply;

class LineHandler {
public:
    LineHandler(LinkService& link, LinkClient& client, QByteArrayView line)
        : l(link), c(client), mLine(line)
    {
    }

    void run()
    {
        applyErrorIndication();
        const wire::ReplyTags tags = wire::scanReplyTags(mLine);
        if (!l.mConnected) {
            if (tags.hasDollar) connect();
            return;
        }
        if (l.mReadDravikInfo && !tags.contains(Reply::Info)) l.mReadDravikInfo = false;
        dispatch(tags.first());
    }

private:
    void send(const char* command) { l.SendData(QByteArray(command), true); }
    // A reply's value: from the end of its tag to the first "*".
    QByteArrayView value(Reply reply) const { return wire::extractResponse(mLine, wire::tagOf(reply), "*"); }
    bool valueIs(Reply reply, const char* text) const { return wire::valueIs(value(reply), text); }
    QString valueText(Reply reply) const { return QString::fromLatin1(value(reply)); }

    void applyErrorIndication()
    {
        l.mError = wire::hasErrorIndication(mLine);
        if (l.mError) {
            const QByteArrayView code = wire::errorReplyCode(mLine);
            if (!code.isEmpty())
                c.moduleError(serial::errorReplyText(l.lastCommand(), code), true);
            else
                c.moduleError(serial::errorMarkText(wire::errorMark(mLine)), false);
            c.showLamp(lamp::Red);
        } else if (l.mOldError) {
            c.showLamp(l.TimerSerialActivity->isActive() ? lamp::Orange : lamp::Green);
        }
        l.mOldError = l.mError;
    }

    // The first line with "$" after the port opened: the module is there. Whatever
    // else arrived with it belongs to the time before and is dropped.
    void connect()
    {
        l.mConnected = true;
        c.showLamp(lamp::Green);
        c.moduleConnected();
        l.mInputStr.clear();
        send("b?");
    }

    // A setting of the configuration read: shown, then the next one asked for.
    void setting(Reply reply, const char* next)
    {
        if (!l.mReadConfiguration) return;
        c.settingRead(reply, value(reply));
        send(next);
    }

    void dispatch(Reply reply)
    {
        const bool reading = l.mReadConfiguration;
        switch (reply) {
        case Reply::BaudRate:
            if (!reading) return;
            c.moduleRateRead(wire::extractResponse(mLine, wire::tagOf(reply), "\r"));
            send("info?");
            return;
        case Reply::Info:
            if (!reading) return;
            if (!l.mReadDravikInfo) {
                l.mReadDravikInfo = true;
                c.boardInfoRead(valueText(reply));
            } else {
                c.moduleInfoRead(valueText(reply));
                l.mReadDravikInfo = false;
                send("id?");
            }
            return;
        case Reply::Id:
            if (reading) {
                l.mModuleID = valueText(reply);
                l.m3AxisModule = valueIs(reply, "7");
                send("sn?");
            }
            c.moduleIdentified(l.module20());
            return;
        case Reply::NorthReference:
            return setting(reply, "halt?");
        case Reply::SingleCharHalt:
            return setting(reply, "uc?");
        case Reply::HeadingUnit:
            return setting(reply, l.module20() ? "mag_dec?" : "ut?");
        case Reply::TemperatureUnit:
            return setting(reply, "mag_dec?");
        case Reply::Declination:
            return setting(reply, l.module20() ? "ps?" : "damping?");
        case Reply::Damping:
            return setting(reply, "dampsize?");
        case Reply::DampSize:
            return setting(reply, "ps?");
        case Reply::AsicPeriod:
            return setting(reply, "sdo?");
        case Reply::CompassWord:
            if (!l.mHalts.acknowledged(reply)) return;  // of a start that was stopped since
            if (l.mTestGoing)
                send("em=d");
            else if (l.mDataLogging)
                send("em=e");
            return;
        case Reply::MagnetometerWord:
            if (!l.mHalts.acknowledged(reply)) return;
            if (l.module20())
                c.selectVaroMode();  // its handler sends "sdo=t"
            else if (l.mTestGoing)
                send("et=d");
            else if (l.mDataLogging)
                send("et=e");
            return;
        case Reply::TemperatureWord:
            if (!l.mHalts.acknowledged(reply)) return;
            if (l.mTestGoing)
                c.selectVaroMode();  // its handler sends "sdo=t"
            else if (l.mDataLogging)
                send("sdo?");
            return;
        case Reply::OutputMode: {
            const bool stands = l.mHalts.acknowledged(reply);
            if (reading) {
                c.settingRead(reply, value(reply));
                l.mReadConfiguration = false;  // the last reply of the configuration read
                c.configurationComplete();
            } else if ((l.mTestGoing || l.mDataLogging) && stands) {
                send("go");
                if (l.mDataLogging) l.mDataLoggingNow = true;
            }
            return;
        }
        case Reply::CalibrationStarted:
            if (!l.mHalts.acknowledged(reply) || !l.mUserCalibration) return;
            c.calibrationStarted();
            send("go");
            return;
        case Reply::Halted: {
            // Each answer belongs to the oldest halt still waiting; one that matches no
            // halt (it was given up) moves nothing on.
            HaltFor purpose = HaltFor::Stop;
            if (!l.mHalts.answer(&purpose)) return;
            l.armHaltTimer();
            if (l.mDataLogging) l.SetTimeoutEvent(0, 0);  // cancels a reconnect that may be pending
            // Only the halt of the calibration's own Stop, and only while that stop
            // still stands, goes on to end it.
            if (purpose == HaltFor::CalibrationStop && l.mUserCalibration && l.mCalibrationHaltSent) {
                l.mCalibrationHaltSent = false;
                send("mpcal=d");
            }
            return;
        }
        case Reply::CalibrationStopped:
            if (!l.mUserCalibration) return;
            send("save");
            l.mUserCalibration = false;
            c.calibrationStopped();
            return;
        case Reply::Saved:
            return;
        case Reply::Sentence:
            // The module's error reply is no reading: it would read as heading 0, or
            // as a calibration point at 0, 0.
            if (!wire::errorReplyCode(mLine).isEmpty()) return;
            dataSentence();
            return;
        case Reply::Unmatched:
        case Reply::NoDollar:
            return;
        }
    }

    // A word's number: from after its letter to the end mark, ":" when the sentence
    // carries the error indication, else "*".
    float wordValue(const char* letter, QByteArrayView endMark) const
    {
        return float(wire::leadingNumber(wire::extractResponse(mLine, letter, endMark)));
    }

    void dataSentence()
    {
        const QByteArrayView endMark = mLine.indexOf(QByteArrayView(":E")) >= 0 ? ":" : "*";
        if (l.mTestGoing) {
            c.testHeading(wordValue("C", endMark));
        } else if (l.mDataLoggingNow) {
            c.dataLogSentence(mLine);
        } else if (l.mUserCalibration) {
            const float x = wordValue("X", endMark), y = wordValue("Y", endMark);
            // A number beyond a float's range is no reading: no point, but counted.
            if (!std::isfinite(x) || !std::isfinite(y))
                c.unreadableCalibrationSentence();
            else
                c.calibrationPoint(x, y);
        }
    }

    LinkService& l;
    LinkClient& c;
    const QByteArrayView mLine;
};

void LinkService::dispatchLine(QByteArrayView line)
{
    if (mClient) LineHandler(*this, *mClient, line).run();
}

QByteArray LinkService::ExtractResponse(QByteArrayView line, QByteArrayView startTag,
                                        QByteArrayView endTag) const
{
    return wire::extractResponse(line, startTag, endTag).toByteArray();
}

void LinkService::TimerSerialControl_Action()
{
    // No second tick may start while a command is being sent or a handler runs on our
    // behalf.
    TimerSerialControl->stop();
    mDispatcherAsleep = false;

    // While the module's rate is searched for, its answers belong to the search.
    if (mModuleFinder && mModuleFinder->searching()) {
        while (mModuleFinder->searching()) {
            const qsizetype length = wire::nextLineLength(mInputStr);
            if (length == 0) break;
            const QByteArray line = mInputStr.left(length);
            mInputStr.remove(0, length);
            mModuleFinder->lineArrived(line);
        }
        TimerSerialControl->start(kTickMs);
        return;
    }

    // Lines are taken from the front by offset and the buffer is compacted once at
    // the end, so a burst of many lines costs no repeated copying.
    qsizetype consumed = 0;
    for (;;) {
        // A line handled just now may have lost the port: the rest came from the old line.
        if (!LinkIsLive()) {
            mInputStr.clear();
            consumed = 0;
            break;
        }
        // Shares the buffer without copying it, so the line stays valid whatever a
        // handler does to mInputStr, and so such a change can be seen.
        const QByteArray held = mInputStr;
        const QByteArrayView rest = QByteArrayView(held).sliced(consumed);
        const qsizetype length = wire::nextLineLength(rest);
        if (length == 0) break;
        consumed += length;
        mLineBytesBehind = held.size() - consumed;
        dispatchLine(rest.first(length));
        if (!mInputStr.isSharedWith(held)) {
            // Either bytes were appended while a handler ran (the lines not yet
            // handled are still in place), or a handler emptied the buffer, which
            // drops the lines still waiting (bytes may have arrived since).
            if (!QByteArrayView(mInputStr).startsWith(held)) consumed = 0;
        }
    }
    mLineBytesBehind = 0;
    mInputStr.remove(0, consumed);
    if (mInputStr.size() > wire::kLongestIncompleteLine) mInputStr.clear();

    // Without a complete line there is nothing to do until more bytes arrive, and the
    // arrival wakes the dispatcher (WakeDispatcher). Ticking on would find the same
    // buffer a hundred times a second while the module is silent.
    if (wire::nextLineLength(mInputStr) > 0) {
        TimerSerialControl->start(kTickMs);
    } else {
        TimerSerialControl->setInterval(kTickMs);  // woken with no wait, ticks 10 ms apart
        mDispatcherAsleep = true;
    }
}

void LinkService::WakeDispatcher()
{
    // Only a sleeping dispatcher is woken, and its timer is not restarted by later
    // arrivals. The tick comes as soon as the event loop is free, without sleeping
    // first: the port hands its bytes over in batches already, and a tick 10 ms later
    // would wake the program a second time for each batch. During a tick the timer
    // stays off, so bytes that a handler lets in (a blocking send, a question box's
    // event loop) never start a second tick inside it; the running tick takes them.
    if (!mDispatcherAsleep) return;
    mDispatcherAsleep = false;
    TimerSerialControl->start(0);
}
