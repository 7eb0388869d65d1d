// The serial line to the module: port and computer rate, "Connect", opening the port
// with the fixed line settings, sending commands and collecting received bytes.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "../prefs/preferences.h"
#include "../readings/headingswing.h"
#include "../ui/controls.h"
#include "../ui/lamp.h"
#include "../ui/wdwmain.h"
#include "linkstate.h"
#include "modeswitch.h"
#include "modulefinder.h"
#include "sendwatch.h"

void WdwMain::PopupSerialPort_Open()
{
    // The list must start with no row chosen, and nothing may be opened before the
    // window's open handler runs.
    // The catalog's next refresh tells changes from what is listed now: ports added
    // to it before the window existed are not news.
    if (mEnv.ports) mEnv.ports->refresh();
    mPresentPorts = mEnv.ports ? mEnv.ports->portNames() : QStringList();
    mPortRows = mPresentPorts;
    FillSerialPortList(-1);
}

void WdwMain::PopupSerialPort_Change()
{
    if (mStartUp) return;
    const int row = PopupSerialPort->currentIndex();
    if (row >= mPortRows.size()) {
        // Leaving for another device ends a search as its Cancel does: while the user
        // looks for the device, the port is back at the rate chosen.
        mModuleFinder->cancel();
        ChooseDevicePath();
        return;
    }
    // The user's choice wins over a search that runs.
    mModuleFinder->abandon();
    mSerialPort = row < 0 ? prefs::kNoPort : row;
    mSerialPortName = mPortRows.value(row);
    // Another choice: the lost port is no longer awaited (choosing it again tries it).
    if (mSerialPortName != mLostPortName) mLostPortName.clear();
    UpdatePreferenceFile();
    mConnected = false;
    TryOpenSerialAndConnect();
}

void WdwMain::PopupComputerBaudRate_Change()
{
    if (mStartUp) return;
    mModuleFinder->abandon();
    const int row = PopupComputerBaudRate->currentIndex();
    if (row >= 0 && row < mComputerBaudRate.size()) mBaudRate = mComputerBaudRate[row];
    UpdatePreferenceFile();
    mConnected = false;
    TryOpenSerialAndConnect();
}

void WdwMain::PushButton1_Action()
{
    mModuleFinder->abandon();
    mConnected = false;
    mInputStr.clear();
    ClearModuleIdentity();
    TryOpenSerialAndConnect();
    mReadConfiguration = true;
}

bool WdwMain::OpenSerialPort(qint32 portIndex, qint32 baudRate)
{
    // Commands still waiting belong to the line that closes now.
    mSendWatch->forget();
    if (SerPort) SerPort->close();
    // By name: the row's place in the system's list may have changed. Ports that share
    // a name are told apart by their order.
    const QString name = mPortRows.value(portIndex);
    const int nth = int(mPortRows.mid(0, qMax(portIndex, 0)).count(name));
    SerialPort* port = mEnv.ports ? mEnv.ports->portNamed(name, nth) : nullptr;
    if (port != SerPort) {
        // Only the selected port may reach the handlers.
        if (SerPort) disconnect(SerPort, nullptr, this, nullptr);
        SerPort = port;
        if (SerPort) {
            connect(SerPort, &SerialPort::readyRead, this, &WdwMain::SerPort_DataAvailable);
            connect(SerPort, &SerialPort::lost, this, &WdwMain::SerPort_Lost);
        }
    }
    if (!SerPort) return false;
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

void WdwMain::TryOpenSerialAndConnect()
{
    // A reopened port has no module until it answers again. Without this, a reply
    // that came in between (the module acknowledging a new line rate at the old one)
    // would leave the link marked connected behind an off lamp and disabled controls.
    mConnected = false;
    EndModesOnLinkChange();
    // A new link: what the header and the line under Find Module said was about the
    // old one (at start-up there was none, and the layout's texts stay).
    if (!mStartUp) ClearModuleIdentity();
    StaticFindModule->clear();
    TimerSilentPort->stop();
    SetCanvasBackdrop(CanvasConnected, nullptr, lamp::Off);
    ModuleControls(false);
    // An index the port list does not hold (a port removed since the last run) is no
    // port at all, like 999.
    const QString name = mPortRows.value(mSerialPort);
    if (mSerialPort == prefs::kNoPort || !mEnv.ports || !mEnv.ports->portNamed(name)) {
        mSerialPortAvailable = false;
        UpdateLinkControls();
        return;
    }
    mSerialPortAvailable = OpenSerialPort(mSerialPort, mBaudRate);
    if (mSerialPortAvailable) {
        // After a lost port the list shows no row; show the port that is open again.
        if (PopupSerialPort->currentIndex() != mSerialPort) {
            const QSignalBlocker blocker(PopupSerialPort);
            PopupSerialPort->setCurrentIndex(mSerialPort);
        }
        mLostPortName.clear();
        // Whichever module answers is read afresh, so that the header and the settings
        // shown are its own.
        mReadConfiguration = true;
        NewSystemLogEvent(QStringLiteral("Opened serial port ") + name);
        SendData(QByteArrayLiteral("h"), true);
        // A silent port is told after a while; the send may have lost the port.
        if (LinkIsLive()) TimerSilentPort->start();
    } else {
        const QString why = SerPort ? SerPort->openFailure() : QString();
        NewSystemLogEvent(QStringLiteral("Can not open serial port ") + name +
                          (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
        SetCanvasBackdrop(CanvasConnected, nullptr, lamp::Red);
    }
    UpdateLinkControls();
}

void WdwMain::SendData(const QByteArray& command, bool carriageReturn)
{
    SendData(command, carriageReturn, CommandFate(), mBaudRate);
}

void WdwMain::SendData(const QByteArray& command, bool carriageReturn, qint32 lineRate)
{
    SendData(command, carriageReturn, CommandFate(), lineRate);
}

void WdwMain::SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate)
{
    SendData(command, carriageReturn, fate, mBaudRate);
}

void WdwMain::SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate,
                       qint32 lineRate)
{
    if (!mSerialPortAvailable || !SerPort) {
        // Dropped without a word, as with no port the window has always gone on as if
        // the module had been told.
        if (fate.sent) fate.sent();
        return;
    }
    QByteArray bytes = command;
    if (carriageReturn) bytes += '\r';
    if (!SerPort->write(bytes)) {
        SerPort_Lost(QStringLiteral("write failed"));
        return;
    }
    // Never waited for: a held or slow line is watched from the event loop, so the
    // window answers the next click at once.
    mSendWatch->queued(command, bytes.size(), lineRate, fate);
}

void WdwMain::CreateSendWatch()
{
    SendWatch::Port port;
    port.waitingBytes = [this] { return LinkIsLive() ? SerPort->bytesToWrite() : 0; };
    port.discard = [this] {
        if (LinkIsLive()) SerPort->discardOutput();
    };
    // A held or slow line is no lost port: the burst is given up, and said so once.
    port.heldUp = [this](const QList<QByteArray>& commands) {
        NewSystemLogEvent(heldUpText(SerPort ? SerPort->name() : QString(), commands));
    };
    mSendWatch = new SendWatch(std::move(port), this);
}

void WdwMain::SerPort_DataAvailable()
{
    if (!SerPort) return;
    if (!LinkIsLive()) {
        SerPort->readAll();  // from a line that was given up
        return;
    }
    if (mConnected) {
        if (!mError) SetCanvasBackdrop(CanvasConnected, nullptr, lamp::Orange);
        TimerSerialActivity->stop();
        TimerSerialActivity->setInterval(100);
        TimerSerialActivity->setSingleShot(true);
        TimerSerialActivity->start();
    }
    mInputStr += SerPort->readAll();
    WakeDispatcher();
}

void WdwMain::SerPort_Lost(const QString&)
{
    // Reported once per opening: a port that is already given up stays quiet.
    if (!mSerialPortAvailable || !SerPort) return;
    CloseLink(lamp::Red);
    // Listed, shown and awaited until it comes back or another port is chosen.
    mLostPortName = SerPort->name();
    mLostPort = SerPort;
    mReconnectPacer.lost(mEnv.clock ? mEnv.clock->ticks() : 0);
    if (!TimerPortWatch->isActive()) TimerPortWatch->start(1000);  // looked for every second while awaited
    UpdateLinkControls();
    NewSystemLogEvent(QStringLiteral("Lost serial port ") + SerPort->name());
}

void WdwMain::ModuleAnswered()
{
    TimerSilentPort->stop();
    if (StaticFindModule->text() == serial::silentPortText(mBaudRate)) StaticFindModule->clear();
    UpdateLinkControls();
}

void WdwMain::TimerSilentPort_Action()
{
    // Only the halt after opening is meant: a search waits in its own way.
    if (mConnected || !LinkIsLive() || mModuleFinder->searching()) return;
    StaticFindModule->setText(serial::silentPortText(mBaudRate));
}

void WdwMain::ClearModuleIdentity()
{
    StaticDravikInfo->clear();
    StaticModuleInfo->clear();
}

void WdwMain::UpdateLinkControls()
{
    const bool open = LinkIsLive();
    const bool chosen = mSerialPort != prefs::kNoPort;
    CanvasConnected->setToolTip(
        serial::linkStateText(serial::linkState(open, mConnected, !mLostPortName.isEmpty())));
    PushButton1->setEnabled(chosen);
    PushDisconnect->setEnabled(open);
    StaticConnectionHint->setVisible(!chosen);
    ShowLostPortRow();
    emit linkControlsChanged(chosen, open);
}

void WdwMain::ShowLostPortRow()
{
    for (int row = 0; row < int(mPortRows.size()) && row < PopupSerialPort->count(); ++row) {
        const QString& name = mPortRows[row];
        const bool lost = row == mSerialPort && !mLostPortName.isEmpty() && name == mLostPortName;
        const QString text = lost ? QStringLiteral("%1 (lost)").arg(name) : name;
        if (PopupSerialPort->itemText(row) != text) PopupSerialPort->setItemText(row, text);
    }
}

void WdwMain::CloseLink(int lampCode)
{
    mModuleFinder->abandon();
    mSendWatch->forget();
    if (SerPort) SerPort->close();
    mSerialPortAvailable = false;
    mConnected = false;
    TimerSilentPort->stop();
    ClearModuleIdentity();
    // Lines of the old line still waiting, and the traffic lamp's pending green, would
    // otherwise bring the connected look back over a closed port.
    mInputStr.clear();
    TimerSerialActivity->stop();
    EndModesOnLinkChange();
    ModuleControls(false);
    SetCanvasBackdrop(CanvasConnected, nullptr, lampCode);
    UpdateLinkControls();
}

bool WdwMain::LinkIsLive() const
{
    return mSerialPortAvailable && SerPort && SerPort->isOpen();
}

void WdwMain::EndModesOnLinkChange()
{
    mTestGoing = false;
    if (mHeadingSwing) mHeadingSwing->streamEnded();
    PushTestGo->setText(QStringLiteral("Go"));
    mDataLogging = false;
    mDataLoggingNow = false;
    PushDataLogGo->setText(QStringLiteral("Go"));
    mUserCalibration = false;
    mCalibrationHaltSent = false;
    PushCalibrationStart->setText(QStringLiteral("Start"));
    // A new line: switches of the old one no longer say what the module does.
    for (ModeSwitch* mode : {mTestSwitch.get(), mDataLogSwitch.get(), mCalibrationSwitch.get()}) mode->leave();
}
