#include "modulefinder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "../prefs/preferences.h"
#include "../ui/wdwmain.h"
#include "wireprotocol.h"

namespace {
constexpr int kOff = 3;
}

ModuleFinder::ModuleFinder(WdwMain& window) : QObject(&window), w(window), mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, [this] { act(mSearch.timedOut()); });
}

void ModuleFinder::startOrCancel()
{
    if (searching()) {
        cancel();
        return;
    }
    mPortName = w.portRows().value(w.mSerialPort);
    if (w.mSerialPort == prefs::kNoPort || mPortName.isEmpty()) {
        say(QStringLiteral("Choose a serial port first."));
        return;
    }
    mRowBefore = w.PopupComputerBaudRate->currentIndex();
    // Fastest first: the module's factory rate, and the shortest waits.
    QVector<qint32> rates;
    for (qsizetype row = w.mComputerBaudRate.size() - 1; row >= 0; --row) rates << w.mComputerBaudRate[row];
    w.mConnected = false;
    w.ModuleControls(false);
    w.SetCanvasBackdrop(w.CanvasConnected, nullptr, kOff);
    w.PushFindModule->setText(QStringLiteral("Cancel"));
    w.NewSystemLogEvent(QStringLiteral("Searching for the module on serial port ") + mPortName);
    act(mSearch.start(rates));
}

void ModuleFinder::cancel()
{
    if (!searching()) return;
    mSearch.cancel();
    mTimer->stop();
    say(QStringLiteral("Module search cancelled."));
    w.NewSystemLogEvent(QStringLiteral("Module search cancelled"));
    restore();
}

void ModuleFinder::abandon()
{
    if (!searching()) return;
    mSearch.cancel();
    mTimer->stop();
    say(QString());
    w.PushFindModule->setText(QStringLiteral("Find Module"));
    const QSignalBlocker blocker(w.PopupComputerBaudRate);
    w.PopupComputerBaudRate->setCurrentIndex(mRowBefore);
}

void ModuleFinder::takeLines()
{
    for (;;) {
        const qsizetype length = wire::nextLineLength(w.mInputStr);
        if (length == 0) break;
        const QByteArray line = w.mInputStr.left(length);
        w.mInputStr.remove(0, length);
        if (mSearch.lineArrived(line) == serial::RateSearch::Next::Found) {
            act(serial::RateSearch::Next::Found);
            return;
        }
    }
}

void ModuleFinder::act(serial::RateSearch::Next next)
{
    using Next = serial::RateSearch::Next;
    switch (next) {
    case Next::Try:
        tryRate();
        return;
    case Next::Wait:
        return;
    case Next::Found: {
        mTimer->stop();
        const qint32 rate = mSearch.rate();
        const QString text = QStringLiteral("Module found at %1 bit/s.").arg(rate);
        say(text);
        w.NewSystemLogEvent(text.chopped(1));
        // Connected as choosing that rate connects: saved, reopened, then the
        // configuration is read afresh.
        w.PushFindModule->setText(QStringLiteral("Find Module"));
        {
            const QSignalBlocker blocker(w.PopupComputerBaudRate);
            w.PopupComputerBaudRate->setCurrentIndex(w.mListBaudRate.value(rate, mRowBefore));
        }
        w.StaticDravikInfo->setText(QString());
        w.StaticModuleInfo->setText(QString());
        w.mInputStr.clear();
        w.PopupComputerBaudRate_Change();
        w.mReadConfiguration = true;
        return;
    }
    case Next::NotFound: {
        mTimer->stop();
        const QString text = QStringLiteral("No module answered on serial port %1.").arg(mPortName);
        say(text);
        w.NewSystemLogEvent(text.chopped(1));
        restore();
        return;
    }
    }
}

void ModuleFinder::tryRate()
{
    const qint32 rate = mSearch.rate();
    say(QStringLiteral("Trying %1 bit/s…").arg(rate));
    w.mInputStr.clear();
    w.mSerialPortAvailable = w.OpenSerialPort(w.mSerialPort, rate);
    if (!w.mSerialPortAvailable) {
        mSearch.cancel();
        const QString text = QStringLiteral("Can not open serial port ") + mPortName;
        say(text + QLatin1Char('.'));
        w.NewSystemLogEvent(text);
        restore();
        return;
    }
    // The halt stops a module that streams, and any module answers it with "$".
    const qint32 before = w.mBaudRate;
    w.mBaudRate = rate;  // the send's time allowance follows the line's rate
    w.SendData(QByteArrayLiteral("h"), true);
    w.mBaudRate = before;
    mTimer->start(mSearch.waitMs());
}

void ModuleFinder::restore()
{
    w.PushFindModule->setText(QStringLiteral("Find Module"));
    // Back as before the search: the rate chosen then, the port reopened at it.
    {
        const QSignalBlocker blocker(w.PopupComputerBaudRate);
        w.PopupComputerBaudRate->setCurrentIndex(mRowBefore);
    }
    w.mInputStr.clear();
    w.TryOpenSerialAndConnect();
}

void ModuleFinder::say(const QString& text) { w.StaticFindModule->setText(text); }
