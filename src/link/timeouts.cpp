// The deferred link event and the end of the traffic indication.
#include <QComboBox>
#include <QSignalBlocker>
#include <QTimer>

#include "../ui/controls.h"
#include "../ui/lamp.h"
#include "../ui/wdwmain.h"

void WdwMain::SetTimeoutEvent(qint32 event, qint32 milliseconds)
{
    // One pending event at most: a new one replaces the code and restarts the
    // countdown from its own delay.
    mEvent = event;
    TimerEvent->setSingleShot(true);
    TimerEvent->setInterval(qMax(0, milliseconds));
    TimerEvent->start();
}

void WdwMain::TimerEvent_Action()
{
    TimerEvent->stop();
    if (mEvent != 1) return;
    // The module now talks at the rate it was given: the computer follows, as if the
    // user had chosen that rate (saved, reopened).
    const int row = PopupModuleBaudRate->currentIndex();
    if (row >= 0 && row < mComputerBaudRate.size() && row != PopupComputerBaudRate->currentIndex()) {
        NewSystemLogEvent(QStringLiteral("Computer baud rate follows the module: %1").arg(mComputerBaudRate[row]));
        {
            const QSignalBlocker blocker(PopupComputerBaudRate);
            PopupComputerBaudRate->setCurrentIndex(row);
        }
        PopupComputerBaudRate_Change();
        return;
    }
    TryOpenSerialAndConnect();
}

void WdwMain::TimerSerialActivity_Action()
{
    TimerSerialActivity->stop();
    // The traffic may have ended with the link: a lost or reopened port keeps its lamp.
    if (!mError && mConnected && LinkIsLive()) SetCanvasBackdrop(CanvasConnected, nullptr, lamp::Green);
}
