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
#include "portchangewatcher.h"
#include "portlistupdate.h"
#include "systemports.h"

namespace {
constexpr int kLostPortLookMs = 1000;
// While the list is open, whether it has closed is asked this often.
constexpr int kPopupLookMs = 200;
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
    if (!mEnv.ports) return;
    // Rows must not move under the pointer: the look waits until the list is closed.
    // (The list's view exists once it has been opened; asking view() would make it.)
    if (const auto* list = PopupSerialPort->findChild<QAbstractItemView*>(); list && list->isVisible()) {
        TimerPortWatch->start(kPopupLookMs);
        return;
    }
    if (mEnv.ports->refresh()) FollowPortChanges();
    // At every look, not only when the list changed: a port lost and back between two
    // looks leaves the list as it was.
    if (!mLostPortName.isEmpty()) ReconnectReturnedPort();
    // While a lost port is awaited the list is looked at every second whatever the
    // device events say: a port back between two events, or one waiting out its
    // back-off, must still be tried. Nothing lost, nothing wakes.
    if (!mLostPortName.isEmpty() && !TimerPortWatch->isActive()) TimerPortWatch->start(kLostPortLookMs);
}

void WdwMain::FollowPortChanges()
{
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
    UpdateLinkControls();
}

void WdwMain::ReconnectReturnedPort()
{
    SerialPort* lost = mLostPortName == (mLostPort ? mLostPort->name() : QString()) ? mLostPort : nullptr;
    if (!lost || !mEnv.ports) return;
    if (!mEnv.ports->isPresent(lost)) {
        mReconnectPacer.sawGone();
        return;
    }
    // Of ports that share a name, the row of the very port that was lost.
    int row = -1;
    for (int r = 0; r < mPortRows.size() && row < 0; ++r)
        if (mPortRows[r] == mLostPortName &&
            mEnv.ports->portNamed(mLostPortName, int(mPortRows.mid(0, r).count(mLostPortName))) == lost)
            row = r;
    // A device node that is back before its permissions are (udev sets them a moment
    // later) is waited for without counting as a try.
    if (row < 0 || !serial::mayOpen(lost->devicePath())) return;
    if (!mReconnectPacer.shouldTry(mEnv.clock ? mEnv.clock->ticks() : 0)) return;
    mSerialPort = row;
    mSerialPortName = mLostPortName;
    NewSystemLogEvent(QStringLiteral("Serial port %1 is back: reconnecting").arg(mLostPortName));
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
    // A listed port under another name (its /dev path, a link to it): its row, not a
    // second row for the same device.
    if (const int row = RowOfDevice(path); row >= 0) {
        FillSerialPortList(-1);
        PopupSerialPort->setCurrentIndex(row);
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

int WdwMain::RowOfDevice(const QString& path)
{
    const std::optional<serial::DeviceNumber> device = serial::characterDeviceNumber(path);
    if (!device || !mEnv.ports) return -1;
    for (int row = 0; row < mPortRows.size(); ++row) {
        const QString& name = mPortRows[row];
        const SerialPort* port = mEnv.ports->portNamed(name, int(mPortRows.mid(0, row).count(name)));
        if (port && serial::characterDeviceNumber(port->devicePath()) == device) return row;
    }
    return -1;
}

bool WdwMain::RememberDevicePath(const QString& path)
{
    if (mPortRows.contains(path)) return true;
    // Only a path names a device the system does not list ("ttyUSB0" is the system's).
    if (!mEnv.ports || !path.startsWith(QLatin1Char('/')) || !serial::devicePathProblem(path).isEmpty())
        return false;
    if (!mEnv.ports->addDevicePath(path)) return false;
    // Its folder is watched from now on, as the system's ports are.
    mPortChangeWatcher->watch(mEnv.ports->deviceFolders());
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
