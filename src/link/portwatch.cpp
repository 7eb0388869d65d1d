// The serial-port list while the program runs: it follows the system's ports, offers
// device paths the system does not list, reopens a lost port when it comes back, and
// lets go of the port on request. A refresh never runs the list's change handler.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "../prefs/preferences.h"
#include "../ui/lamp.h"
#include "../ui/wdwmain.h"
#include "portlistupdate.h"
#include "systemports.h"

namespace {
const QString kOtherDevice = QStringLiteral("Other Device…");

// Paths worth offering: stable links to USB adapters, Bluetooth and pseudo-terminals
// (where zuno-sim serves).
QStringList devicePathSuggestions()
{
    QStringList paths;
    const auto add = [&paths](const QString& folder, const QStringList& filters) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(filters, QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            paths << dir.filePath(name);
    };
    add(QStringLiteral("/dev/serial/by-id"), {});
    add(QStringLiteral("/dev"), {QStringLiteral("rfcomm*")});
    QStringList terminals;
    const QDir pts(QStringLiteral("/dev/pts"));
    for (const QString& name : pts.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (name != QLatin1String("ptmx")) terminals << pts.filePath(name);
    // Newest pseudo-terminals first: the one just made by a simulator is the likely pick.
    std::sort(terminals.begin(), terminals.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().toInt() > QFileInfo(b).fileName().toInt();
    });
    return paths + terminals;
}
}  // namespace

void WdwMain::FillSerialPortList(int selectedRow)
{
    // Filling a combo box selects a row and notifies; only the user's choices may
    // reach the change handler.
    const QSignalBlocker blocker(PopupSerialPort);
    PopupSerialPort->clear();
    PopupSerialPort->addItems(mPortRows);
    if (mEnv.ports) {
        if (!mPortRows.isEmpty()) PopupSerialPort->insertSeparator(PopupSerialPort->count());
        PopupSerialPort->addItem(kOtherDevice);
    }
    PopupSerialPort->setCurrentIndex(selectedRow);
    ShowLostPortRow();
}

void WdwMain::TimerPortWatch_Action()
{
    // Rows must not move under the pointer: the look waits until the list is closed.
    // (The list's view exists once it has been opened; asking view() would make it.)
    const auto* list = PopupSerialPort->findChild<QAbstractItemView*>();
    if (list && list->isVisible()) return;
    if (!mEnv.ports || !mEnv.ports->refresh()) return;
    const QStringList now = mEnv.ports->portNames();
    const int row = PopupSerialPort->currentIndex();
    const QString selected = mPortRows.value(row);
    // The open port stays listed while it is open or awaited after a loss.
    const QString keep = mSerialPortAvailable && SerPort ? SerPort->name() : mLostPortName;
    // Ports may share a name (two simulated modules): the selection is the nth of its name.
    const int selectedNth = int(mPortRows.mid(0, qMax(row, 0)).count(selected));
    const int openNth = mSerialPort == prefs::kNoPort ? 0 : int(mPortRows.mid(0, mSerialPort).count(mSerialPortName));
    const serial::PortListUpdate update =
        serial::updatePortList(mPresentPorts, now, mPortRows, selected, keep, selectedNth);
    mPresentPorts = now;
    mPortRows = update.rows;
    FillSerialPortList(update.selectedRow);
    if (mSerialPort != prefs::kNoPort) {
        const int at = serial::nthRowNamed(mPortRows, mSerialPortName, openNth);
        mSerialPort = at < 0 ? prefs::kNoPort : at;
    }
    for (const QString& name : update.disappeared)
        NewSystemLogEvent(QStringLiteral("Serial port %1 disappeared").arg(name));
    for (const QString& name : update.appeared)
        NewSystemLogEvent(QStringLiteral("Serial port %1 appeared").arg(name));
    if (!mLostPortName.isEmpty() && update.appeared.contains(mLostPortName)) ReconnectReturnedPort();
    UpdateLinkControls();
}

void WdwMain::ReconnectReturnedPort()
{
    const QString name = mLostPortName;
    mSerialPort = int(mPortRows.indexOf(name));
    if (mSerialPort < 0) {
        mSerialPort = prefs::kNoPort;
        return;
    }
    mSerialPortName = name;
    NewSystemLogEvent(QStringLiteral("Serial port %1 is back: reconnecting").arg(name));
    // As "Connect": a fresh receive buffer and a new configuration read.
    PushButton1_Action();
}

void WdwMain::ChooseDevicePath()
{
    // Whatever happens, the list shows the port that was chosen before until a device
    // is really chosen.
    const int before = mSerialPort != prefs::kNoPort ? mSerialPort : -1;
    FillSerialPortList(before);
    if (!mEnv.prompter || !mEnv.ports) return;
    const QString path = mEnv.prompter->devicePath(devicePathSuggestions());
    if (path.isEmpty()) return;
    if (const QString problem = serial::devicePathProblem(path); !problem.isEmpty()) {
        mEnv.prompter->message(problem);
        return;
    }
    if (!RememberDevicePath(path)) {
        mEnv.prompter->message(QStringLiteral("%1 cannot be used as a serial port here.").arg(path));
        return;
    }
    // Chosen as the user chooses a listed port: saved, opened, connected.
    FillSerialPortList(-1);
    PopupSerialPort->setCurrentIndex(int(mPortRows.indexOf(path)));
}

bool WdwMain::RememberDevicePath(const QString& path)
{
    if (mPortRows.contains(path)) return true;
    // Only a path names a device the system does not list ("ttyUSB0" is the system's).
    if (!mEnv.ports || !path.startsWith(QLatin1Char('/')) || !serial::devicePathProblem(path).isEmpty())
        return false;
    if (!mEnv.ports->addDevicePath(path)) return false;
    mPresentPorts = mEnv.ports->portNames();
    const QString keep = mPortRows.contains(mLostPortName) ? mLostPortName : QString();
    const QString selected = mPortRows.value(PopupSerialPort->currentIndex());
    mPortRows = serial::updatePortList(mPresentPorts, mPresentPorts, mPortRows, QString(), keep).rows;
    FillSerialPortList(selected.isEmpty() ? -1 : int(mPortRows.indexOf(selected)));
    return true;
}

void WdwMain::PushDisconnect_Action()
{
    // A pending reconnect after a module rate change must not open the port again.
    TimerEvent->stop();
    mLostPortName.clear();
    const bool wasOpen = mSerialPortAvailable && SerPort;
    // As after a loss: nothing of the closed line is acted on, every mode reads stopped.
    CloseLink(lamp::Off);
    if (wasOpen) NewSystemLogEvent(QStringLiteral("Closed serial port ") + SerPort->name());
}
