#include "connectiontab.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "../link/clock.h"
#include "../link/lamp.h"
#include "../link/linkservice.h"
#include "../link/linkstate.h"
#include "../link/modulefinder.h"
#include "../link/portchangewatcher.h"
#include "../link/portlistupdate.h"
#include "../link/systemports.h"
#include "../link/wireprotocol.h"
#include "../settings/modulevalues.h"
#include "controls.h"
#include "layoutkit.h"
#include "pictures.h"
#include "prompter.h"

using namespace layout;

namespace {
// Rows 0 to 8 of both rate pop-up menus.
constexpr qint32 kRateValues[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600};
constexpr int kDefaultRateRow = 8;   // no preferences file: 57600
constexpr qint32 kOtherRateRow = 5;  // a rate outside the nine shows as 9600

constexpr int kLostPortLookMs = 1000;
// While the list is open, whether it has closed is asked this often.
constexpr int kPopupLookMs = 200;
// How soon after a device event the port list is looked at: the burst of events one
// plugged adapter makes is over by then.
constexpr int kEventLookMs = 200;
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
    // Only a pseudo-terminal that could be a device: not a shell's or an editor's, not
    // another user's (the same checks as for a typed path).
    const serial::MachineTerminals own = serial::machineTerminals();
    for (const QString& name : pts.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (name != QLatin1String("ptmx") && serial::devicePathProblem(pts.filePath(name), own).isEmpty())
            terminals << pts.filePath(name);
    // Newest pseudo-terminals first: the one just made by a simulator is the likely pick.
    std::sort(terminals.begin(), terminals.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().toInt() > QFileInfo(b).fileName().toInt();
    });
    return paths + terminals;
}

// A canvas that shows a picture takes the picture's size; without one it keeps its
// layout size.
void fitToBackdrop(Canvas* canvas)
{
    if (const QPixmap* picture = canvas->backdrop()) canvas->resize(picture->size());
}
}  // namespace

ConnectionTab::ConnectionTab(QWidget* page, const TabServices& services, PortCatalog* ports, Hooks hooks,
                             QObject* parent)
    : QObject(parent), mServices(services), mLink(*services.link), mPorts(ports), mHooks(std::move(hooks)),
      mModuleValues(std::make_unique<ModuleValues>())
{
    createControls(page);
    createModuleFinder();
    bindHandlers();
}

ConnectionTab::~ConnectionTab() = default;

qint64 ConnectionTab::ticks() const
{
    return mServices.clock ? mServices.clock->ticks() : 0;
}

void ConnectionTab::createControls(QWidget* page)
{
    QWidget* content = mServices.content;
    // Header strip.
    StaticText1 = label(content, content, "StaticText1", "Connected", {441, 53, 70, 20});
    CanvasConnected = make<Canvas>(content, content, "CanvasConnected", {515, 55, 22, 22});
    CanvasConnected->setFocusPolicy(Qt::NoFocus);
    Canvas1 = make<Canvas>(content, content, "Canvas1", {20, 14, 95, 84});
    PushButton1 = make<QPushButton>(content, content, "PushButton1", {441, 21, 110, 20}, "Connect");
    PushDisconnect = make<QPushButton>(content, content, "PushDisconnect", {563, 21, 110, 20}, "Disconnect");
    StaticDravikInfo = label(content, content, "StaticDravikInfo", " ", {229, 14, 190, 20});
    StaticModuleInfo = label(content, content, "StaticModuleInfo", "", {229, 36, 190, 20});
    StaticText3 = label(content, content, "StaticText3", "Dravik", {131, 14, 80, 20}, Qt::AlignRight);
    StaticText7 = label(content, content, "StaticText7", "Module", {131, 36, 80, 20}, Qt::AlignRight);

    // Tab 0, "Connection".
    GroupModuleBaudRate = make<QGroupBox>(content, page, "GroupModuleBaudRate", {306, 279, 300, 72}, "Module");
    GroupModuleBaudRate->setEnabled(false);  // until the module answers
    PopupModuleBaudRate = popup(content, GroupModuleBaudRate, "PopupModuleBaudRate", {401, 313, 180, 20}, layout::kRates, 0);
    GroupBox8 = make<QGroupBox>(content, page, "GroupBox8", {306, 159, 300, 108}, "Computer");
    StaticText32 = label(content, GroupModuleBaudRate, "StaticText32", "Baud Rate", {322, 313, 80, 20});
    StaticText5 = label(content, GroupBox8, "StaticText5", "Serial Port", {322, 193, 80, 20});
    StaticText6 = label(content, GroupBox8, "StaticText6", "Baud Rate", {322, 225, 80, 20});
    PopupSerialPort = popup(content, GroupBox8, "PopupSerialPort", {401, 193, 180, 20}, {}, -1);
    PopupComputerBaudRate = popup(content, GroupBox8, "PopupComputerBaudRate", {401, 225, 180, 20}, layout::kRates, 5);
    // Below the two groups: the search for the module's rate and what it is doing.
    PushFindModule = make<QPushButton>(content, page, "PushFindModule", {401, 363, 180, 20}, "Find Module");
    // Wide, and two lines where needed: it also tells a silent port what to try.
    StaticFindModule = label(content, page, "StaticFindModule", "", {56, 391, 800, 36}, Qt::AlignHCenter);
    StaticFindModule->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticFindModule->setWordWrap(true);
    StaticConnectionHint = label(content, page, "StaticConnectionHint", serial::noPortHint(), {156, 125, 600, 20},
                                 Qt::AlignHCenter);

    TimerPortWatch = new QTimer(this);
    TimerPortWatch->setObjectName(QStringLiteral("TimerPortWatch"));
    // One look at the system's ports soon after they may have changed: a device comes
    // with a burst of events, and its driver settles within this time.
    TimerPortWatch->setSingleShot(true);
    TimerPortWatch->setInterval(200);
    TimerSilentPort = new QTimer(this);
    TimerSilentPort->setObjectName(QStringLiteral("TimerSilentPort"));
    TimerSilentPort->setSingleShot(true);
    TimerSilentPort->setInterval(serial::kSilentPortMs);
}

void ConnectionTab::bindHandlers()
{
    connect(PopupModuleBaudRate, &QComboBox::currentIndexChanged, this, [this](int) { PopupModuleBaudRate_Change(); });
    connect(PopupSerialPort, &QComboBox::currentIndexChanged, this, [this](int) { PopupSerialPort_Change(); });
    // Choosing the lost port again, which the box still shows, is no change of row:
    // it is a choice all the same, and tries the port.
    connect(PopupSerialPort, &QComboBox::activated, this, [this](int row) {
        if (row == mSerialPort && !mLostPortName.isEmpty() && !mLink.LinkIsLive()) PopupSerialPort_Change();
    });
    connect(PopupComputerBaudRate, &QComboBox::currentIndexChanged, this, [this](int) { PopupComputerBaudRate_Change(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushDisconnect, &QPushButton::clicked, this, [this] { PushDisconnect_Action(); });
    connect(PushFindModule, &QPushButton::clicked, this, [this] { PushFindModule_Action(); });
    connect(TimerPortWatch, &QTimer::timeout, this, &ConnectionTab::TimerPortWatch_Action);
    // The port list is looked at only when the system's ports may have changed (see
    // PortChangeWatcher), or when the catalog itself changed what it lists.
    const auto lookSoon = [timer = QPointer<QTimer>(TimerPortWatch)] {
        // An event brings the next look forward; the slower look for a lost port waits.
        if (timer && (!timer->isActive() || timer->remainingTime() > kEventLookMs)) timer->start(kEventLookMs);
    };
    mPortChangeWatcher = new PortChangeWatcher(lookSoon, this);
    if (mPorts) {
        mPorts->onChanged(lookSoon);
        mPortChangeWatcher->watch(mPorts->deviceFolders());
    }
    connect(TimerSilentPort, &QTimer::timeout, this, &ConnectionTab::TimerSilentPort_Action);
    connect(&mLink, &LinkService::portLost, this, &ConnectionTab::SerPort_Lost);
    connect(&mLink, &LinkService::eventDue, this, &ConnectionTab::TimerEvent_Action);
}

// ---------------------------------------------------------------- start-up

void ConnectionTab::beginOpen()
{
    mStartUp = true;
    mLink.mConnected = false;
    mLink.mEvent = 0;
    mSerialPort = prefs::kNoPort;
    mSerialPortName.clear();
    mLostPortName.clear();
    mComputerBaudRate.clear();
    mListBaudRate.clear();
    for (qint32 row = 0; row < qint32(std::size(kRateValues)); ++row) {
        mComputerBaudRate.append(kRateValues[row]);
        mListBaudRate.insert(kRateValues[row], row);
    }
    mStoredPortName.reset();
}

void ConnectionTab::takeLinkPreferences(const prefs::LinkSettings& link)
{
    // A rate row outside the list is ignored: the rate stays as it was.
    if (link.serialPort) mSerialPort = *link.serialPort;
    if (link.baudRateRow) mLink.mBaudRate = mComputerBaudRate[*link.baudRateRow];
    if (link.portName) mStoredPortName = QString::fromUtf8(*link.portName);
}

void ConnectionTab::finishOpen(bool preferencesRead, bool preferencesMissing)
{
    if (preferencesRead) {
        if (mStoredPortName) {
            // The name decides, wherever the port now sits; a port that is not there
            // is not replaced by whatever took its place.
            mSerialPortName = *mStoredPortName;
            RememberDevicePath(mSerialPortName);
            mSerialPort = mSerialPortName.isEmpty() ? -1 : int(mPortRows.indexOf(mSerialPortName));
            if (mSerialPort < 0 && !mSerialPortName.isEmpty())
                mServices.log(QStringLiteral("Serial port %1 not found").arg(mSerialPortName));
        }
        // A stored port the list no longer holds (or no port line at all) means no
        // port: no row chosen, nothing opened.
        if (mSerialPort < 0 || mSerialPort >= mPortRows.size()) mSerialPort = prefs::kNoPort;
        if (!mStoredPortName) mSerialPortName = mPortRows.value(mSerialPort);
        PopupSerialPort->setCurrentIndex(mSerialPort == prefs::kNoPort ? -1 : mSerialPort);
    } else {
        // A file that is there but not used has said so already.
        if (preferencesMissing)
            mServices.log(QStringLiteral("Preferences file not found, using default baud rate."));
        mLink.mBaudRate = mComputerBaudRate[kDefaultRateRow];
    }
    PopupComputerBaudRate->setCurrentIndex(mListBaudRate.value(mLink.mBaudRate, kOtherRateRow));

    TryOpenSerialAndConnect();
    mStartUp = false;
}

// ---------------------------------------------------------------- the link's replies

void ConnectionTab::showLamp(int code)
{
    SetCanvasBackdrop(CanvasConnected, nullptr, code);
    // An error is named only while the lamp is red for it: moduleError comes just
    // before; red for a lost or failed port names no error.
    if (code != lamp::Red || !mLampErrorFresh) mLampError.clear();
    mLampErrorFresh = false;
    mLampCode = code;
    showLampText();
}

void ConnectionTab::moduleError(const QString& text, bool reply)
{
    mLampError = text;
    mLampErrorFresh = true;
    if (reply) mServices.log(text);
}

void ConnectionTab::showLampText()
{
    const QString text = serial::lampText(
        mLampCode, serial::linkState(mLink.LinkIsLive(), mLink.mConnected, !mLostPortName.isEmpty()), mLampError);
    // The link shows the lamp with every read of a stream; the tip seldom changes.
    if (text != CanvasConnected->toolTip()) CanvasConnected->setToolTip(text);
}

void ConnectionTab::moduleConnected()
{
    mHooks.moduleControls(true);
    ModuleAnswered();
}

void ConnectionTab::moduleRateRead(QByteArrayView row)
{
    // From code: nothing to tell the module. A row outside the list is ignored.
    mSetModuleBaudRate = false;
    if (const auto index = wire::rowNumber(row, PopupModuleBaudRate->count()))
        PopupModuleBaudRate->setCurrentIndex(*index);
    mSetModuleBaudRate = true;
    mModuleValues->remember(PopupModuleBaudRate);
}

void ConnectionTab::boardInfoRead(const QString& text)
{
    StaticDravikInfo->setText(text);
    mAnswering.boardInfo = text;
}

void ConnectionTab::moduleInfoRead(const QString& text)
{
    StaticModuleInfo->setText(text);
    mAnswering.moduleInfo = text;
}

void ConnectionTab::moduleIdentified()
{
    // Only the configuration read's reply says who answered: an "$id=" at another
    // time (typed on the Line tab) finds no texts read on this link.
    if (mAnswering.boardInfo.isEmpty() && mAnswering.moduleInfo.isEmpty()) return;
    mAnswering.id = mLink.mModuleID;
    const ModuleIdentity before = mIdentity.current();
    const QString port = mLink.SerPort ? mLink.SerPort->name() : mSerialPortName;
    TellModule(before, mIdentity.identified(port, mAnswering));
}

void ConnectionTab::TellModule(const ModuleIdentity& before, const QString& logLine)
{
    if (!logLine.isEmpty()) mServices.log(logLine);
    if (mIdentity.current() != before && mHooks.moduleIs) mHooks.moduleIs(mIdentity.current());
}

void ConnectionTab::setModuleControlsEnabled(bool enabled)
{
    GroupModuleBaudRate->setEnabled(enabled);
}

int ConnectionTab::computerRateRow() const
{
    return PopupComputerBaudRate->currentIndex();
}

// ---------------------------------------------------------------- port and rate

void ConnectionTab::PopupSerialPort_Open()
{
    // The list must start with no row chosen, and nothing may be opened before the
    // window's open handler runs.
    // The catalog's next refresh tells changes from what is listed now: ports added
    // to it before the window existed are not news.
    if (mPorts) mPorts->refresh();
    mPresentPorts = mPorts ? mPorts->portNames() : QStringList();
    mPortRows = mPresentPorts;
    FillSerialPortList(-1);
}

void ConnectionTab::PopupSerialPort_Change()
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
    mHooks.savePreferences();
    mLink.mConnected = false;
    TryOpenSerialAndConnect();
}

void ConnectionTab::PopupComputerBaudRate_Change()
{
    if (mStartUp) return;
    mModuleFinder->abandon();
    const int row = PopupComputerBaudRate->currentIndex();
    if (row >= 0 && row < mComputerBaudRate.size()) mLink.mBaudRate = mComputerBaudRate[row];
    mHooks.savePreferences();
    mLink.mConnected = false;
    TryOpenSerialAndConnect();
}

void ConnectionTab::PopupModuleBaudRate_Change()
{
    // Silent until the module's own rate has been read into the list.
    if (!mSetModuleBaudRate) return;
    const int row = PopupModuleBaudRate->currentIndex();
    if (row < 0) return;
    // The module switches once the command reaches it; the link is reopened a second
    // later at the computer's rate, which this does not change. A command the held line
    // never let through changed nothing: the list shows the module's rate again, and
    // the link stays as it was.
    const bool wasConnected = mLink.mConnected;
    mLink.mConnected = false;
    CommandFate fate;
    fate.sent = [this] {
        mModuleValues->remember(PopupModuleBaudRate);
        mLink.SetTimeoutEvent(1, 1000);
    };
    fate.notSent = [this, wasConnected] {
        mSetModuleBaudRate = false;  // from code: nothing to tell the module
        mModuleValues->restore(PopupModuleBaudRate);
        mSetModuleBaudRate = true;
        mLink.mConnected = mLink.mConnected || wasConnected;
        UpdateLinkControls();
    };
    mLink.SendData("b=" + QByteArray::number(row), true, fate);
    UpdateLinkControls();
}

void ConnectionTab::TimerEvent_Action(qint32 event)
{
    if (event != 1) return;
    // The module now talks at the rate it was given: the computer follows, as if the
    // user had chosen that rate (saved, reopened).
    const int row = PopupModuleBaudRate->currentIndex();
    if (row >= 0 && row < mComputerBaudRate.size() && row != PopupComputerBaudRate->currentIndex()) {
        mServices.log(QStringLiteral("Computer baud rate follows the module: %1").arg(mComputerBaudRate[row]));
        {
            const QSignalBlocker blocker(PopupComputerBaudRate);
            PopupComputerBaudRate->setCurrentIndex(row);
        }
        PopupComputerBaudRate_Change();
        return;
    }
    TryOpenSerialAndConnect();
}

// ---------------------------------------------------------------- opening and closing

void ConnectionTab::PushButton1_Action()
{
    mModuleFinder->abandon();
    mLink.mConnected = false;
    mLink.mInputStr.clear();
    ClearModuleIdentity();
    TryOpenSerialAndConnect();
    mLink.mReadConfiguration = true;
}

bool ConnectionTab::OpenSerialPort(qint32 portIndex, qint32 baudRate)
{
    // By name: the row's place in the system's list may have changed. Ports that share
    // a name are told apart by their order.
    const QString name = mPortRows.value(portIndex);
    const int nth = int(mPortRows.mid(0, qMax(portIndex, 0)).count(name));
    SerialPort* port = mPorts ? mPorts->portNamed(name, nth) : nullptr;
    return mLink.OpenSerialPort(port, baudRate);
}

void ConnectionTab::TryOpenSerialAndConnect()
{
    // A reopened port has no module until it answers again. Without this, a reply
    // that came in between (the module acknowledging a new line rate at the old one)
    // would leave the link marked connected behind an off lamp and disabled controls.
    mLink.mConnected = false;
    mHooks.endModes();
    // A new link: what the header and the line under Find Module said was about the
    // old one (at start-up there was none, and the layout's texts stay).
    if (!mStartUp) ClearModuleIdentity();
    StaticFindModule->clear();
    TimerSilentPort->stop();
    showLamp(lamp::Off);
    mHooks.moduleControls(false);
    // An index the port list does not hold (a port removed since the last run) is no
    // port at all, like 999.
    const QString name = mPortRows.value(mSerialPort);
    if (mSerialPort == prefs::kNoPort || !mPorts || !mPorts->portNamed(name)) {
        mLink.mSerialPortAvailable = false;
        UpdateLinkControls();
        return;
    }
    mLink.mSerialPortAvailable = OpenSerialPort(mSerialPort, mLink.mBaudRate);
    if (mLink.mSerialPortAvailable) {
        // After a lost port the list shows no row; show the port that is open again.
        if (PopupSerialPort->currentIndex() != mSerialPort) {
            const QSignalBlocker blocker(PopupSerialPort);
            PopupSerialPort->setCurrentIndex(mSerialPort);
        }
        mLostPortName.clear();
        mOpenHardware = mLink.SerPort->hardwareIdentity();
        mIdentity.linkOpened();
        // Whichever module answers is read afresh, so that the header and the settings
        // shown are its own.
        mLink.mReadConfiguration = true;
        mServices.log(QStringLiteral("Opened serial port ") + name);
        mLink.SendData(QByteArrayLiteral("h"), true);
        // A silent port is told after a while; the send may have lost the port.
        if (mLink.LinkIsLive()) TimerSilentPort->start();
    } else {
        SerialPort* port = mLink.SerPort;
        const QString why = port ? port->openFailure() : QString();
        mServices.log(QStringLiteral("Can not open serial port ") + name +
                      (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
        showLamp(lamp::Red);
    }
    UpdateLinkControls();
}

void ConnectionTab::SerPort_Lost(const QString&)
{
    // Reported once per opening: a port that is already given up stays quiet.
    SerialPort* port = mLink.SerPort;
    if (!mLink.mSerialPortAvailable || !port) return;
    CloseLink(lamp::Red);
    // Listed, shown and awaited until it comes back or another port is chosen.
    mLostPortName = port->name();
    mLostPort = port;
    mLostPortHardware = mOpenHardware;
    mReconnectPacer.lost(ticks());
    if (!TimerPortWatch->isActive()) TimerPortWatch->start(kLostPortLookMs);  // looked for every second while awaited
    UpdateLinkControls();
    mServices.log(QStringLiteral("Lost serial port ") + port->name());
}

void ConnectionTab::ModuleAnswered()
{
    TimerSilentPort->stop();
    if (StaticFindModule->text() == serial::silentPortText(mLink.mBaudRate)) StaticFindModule->clear();
    UpdateLinkControls();
}

void ConnectionTab::TimerSilentPort_Action()
{
    // Only the halt after opening is meant: a search waits in its own way.
    if (mLink.mConnected || !mLink.LinkIsLive() || mModuleFinder->searching()) return;
    StaticFindModule->setText(serial::silentPortText(mLink.mBaudRate));
    // Nobody answers where a module did: what was collected is no longer the
    // module's on the line.
    const ModuleIdentity before = mIdentity.current();
    TellModule(before, mIdentity.silent(mLink.SerPort->name()));
}

void ConnectionTab::ClearModuleIdentity()
{
    StaticDravikInfo->clear();
    StaticModuleInfo->clear();
    mAnswering = {};
}

void ConnectionTab::UpdateLinkControls()
{
    const bool open = mLink.LinkIsLive();
    const bool chosen = mSerialPort != prefs::kNoPort;
    showLampText();
    PushButton1->setEnabled(chosen);
    PushDisconnect->setEnabled(open);
    StaticConnectionHint->setVisible(!chosen);
    ShowLostPortRow();
    emit linkControlsChanged(chosen, open);
}

void ConnectionTab::ShowLostPortRow()
{
    for (int row = 0; row < int(mPortRows.size()) && row < PopupSerialPort->count(); ++row) {
        const QString& name = mPortRows[row];
        const bool lost = row == mSerialPort && !mLostPortName.isEmpty() && name == mLostPortName;
        const QString text = lost ? QStringLiteral("%1 (lost)").arg(name) : name;
        if (PopupSerialPort->itemText(row) != text) PopupSerialPort->setItemText(row, text);
    }
}

void ConnectionTab::CloseLink(int lampCode)
{
    mModuleFinder->abandon();
    mLink.closePort();
    TimerSilentPort->stop();
    ClearModuleIdentity();
    mHooks.endModes();
    mHooks.moduleControls(false);
    showLamp(lampCode);
    UpdateLinkControls();
}

void ConnectionTab::PushDisconnect_Action()
{
    // A pending reconnect after a module rate change must not open the port again.
    mLink.TimerEvent->stop();
    mLostPortName.clear();
    const bool wasOpen = mLink.mSerialPortAvailable && mLink.SerPort;
    // As after a loss: nothing of the closed line is acted on, every mode reads stopped.
    CloseLink(lamp::Off);
    if (wasOpen) mServices.log(QStringLiteral("Closed serial port ") + mLink.SerPort->name());
}

// ---------------------------------------------------------------- Find Module

void ConnectionTab::createModuleFinder()
{
    // The search is ModuleFinder's; this hands it the line at the rate it tries and
    // acts on what it found.
    ModuleFinder::Line line;
    line.openAt = [this](qint32 rate) {
        mLink.mInputStr.clear();
        mLink.mSerialPortAvailable = OpenSerialPort(mSerialPort, rate);
        UpdateLinkControls();
        return mLink.mSerialPortAvailable;
    };
    line.sendHalt = [this](qint32 rate) { mLink.SendData(QByteArrayLiteral("h"), true, rate); };
    mModuleFinder = new ModuleFinder(std::move(line), this);
    mLink.setModuleFinder(mModuleFinder);

    connect(mModuleFinder, &ModuleFinder::searchingChanged, this, [this](bool searching) {
        PushFindModule->setText(searching ? QStringLiteral("Cancel") : QStringLiteral("Find Module"));
    });
    connect(mModuleFinder, &ModuleFinder::said, StaticFindModule, &QLabel::setText);
    connect(mModuleFinder, &ModuleFinder::logged, this, [this](const QString& text) { mServices.log(text); });
    connect(mModuleFinder, &ModuleFinder::found, this, [this](qint32 rate) {
        // Connected as choosing that rate connects: saved, reopened, the module read afresh.
        {
            const QSignalBlocker blocker(PopupComputerBaudRate);
            PopupComputerBaudRate->setCurrentIndex(mListBaudRate.value(rate, PopupComputerBaudRate->currentIndex()));
        }
        mLink.mInputStr.clear();
        PopupComputerBaudRate_Change();
    });
    connect(mModuleFinder, &ModuleFinder::gaveUp, this, [this](bool nothingAnswered) {
        // Back as before the search: the port at the rate chosen then.
        mLink.mInputStr.clear();
        TryOpenSerialAndConnect();
        // The search has just said that nothing answers at any rate.
        if (nothingAnswered) TimerSilentPort->stop();
    });
}

void ConnectionTab::PushFindModule_Action()
{
    if (mModuleFinder->searching()) {
        mModuleFinder->cancel();
        return;
    }
    const QString name = mPortRows.value(mSerialPort);
    if (mSerialPort == prefs::kNoPort || name.isEmpty()) {
        StaticFindModule->setText(QStringLiteral("Choose a serial port first."));
        return;
    }
    // The link is down while the rates are tried: nothing of the module shown before
    // is known to be there, and a reconnect still pending after a change of the
    // module's rate must not reopen the port under the search.
    mLink.TimerEvent->stop();
    TimerSilentPort->stop();
    mLink.mConnected = false;
    mHooks.endModes();
    ClearModuleIdentity();
    mHooks.moduleControls(false);
    showLamp(lamp::Off);
    // Fastest first: the module's factory rate, and the shortest waits.
    const QVector<qint32> rates(mComputerBaudRate.crbegin(), mComputerBaudRate.crend());
    mModuleFinder->start(name, rates);
    UpdateLinkControls();
}

// ---------------------------------------------------------------- the port list

void ConnectionTab::FillSerialPortList(int selectedRow)
{
    // Filling a combo box selects a row and notifies; only the user's choices may
    // reach the change handler.
    const QSignalBlocker blocker(PopupSerialPort);
    PopupSerialPort->clear();
    PopupSerialPort->addItems(mPortRows);
    if (mPorts) {
        if (!mPortRows.isEmpty()) PopupSerialPort->insertSeparator(PopupSerialPort->count());
        PopupSerialPort->addItem(kOtherDevice);
    }
    PopupSerialPort->setCurrentIndex(selectedRow);
    ShowLostPortRow();
}

void ConnectionTab::TimerPortWatch_Action()
{
    if (!mPorts) return;
    // Rows must not move under the pointer: the look waits until the list is closed.
    // (The list's view exists once it has been opened; asking view() would make it.)
    if (const auto* list = PopupSerialPort->findChild<QAbstractItemView*>(); list && list->isVisible()) {
        TimerPortWatch->start(kPopupLookMs);
        return;
    }
    if (mPorts->refresh()) FollowPortChanges();
    // At every look, not only when the list changed: a port lost and back between two
    // looks leaves the list as it was.
    if (!mLostPortName.isEmpty()) ReconnectReturnedPort();
    // While a lost port is awaited the list is looked at every second whatever the
    // device events say: a port back between two events, or one waiting out its
    // back-off, must still be tried. Nothing lost, nothing wakes.
    if (!mLostPortName.isEmpty() && !TimerPortWatch->isActive()) TimerPortWatch->start(kLostPortLookMs);
}

void ConnectionTab::FollowPortChanges()
{
    const QStringList now = mPorts->portNames();
    const int row = PopupSerialPort->currentIndex();
    const QString selected = mPortRows.value(row);
    // The open port stays listed while it is open or awaited after a loss.
    const QString keep = mLink.mSerialPortAvailable && mLink.SerPort ? mLink.SerPort->name() : mLostPortName;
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
        mServices.log(QStringLiteral("Serial port %1 disappeared").arg(name));
    for (const QString& name : update.appeared)
        mServices.log(QStringLiteral("Serial port %1 appeared").arg(name));
    UpdateLinkControls();
}

void ConnectionTab::ReconnectReturnedPort()
{
    SerialPort* lost = mLostPortName == (mLostPort ? mLostPort->name() : QString()) ? mLostPort : nullptr;
    if (!lost || !mPorts) return;
    if (!mPorts->isPresent(lost)) {
        mReconnectPacer.sawGone();
        return;
    }
    // Of ports that share a name, the row of the very port that was lost.
    int row = -1;
    for (int r = 0; r < mPortRows.size() && row < 0; ++r)
        if (mPortRows[r] == mLostPortName &&
            mPorts->portNamed(mLostPortName, int(mPortRows.mid(0, r).count(mLostPortName))) == lost)
            row = r;
    // A device node that is back before its permissions are (udev sets them a moment
    // later) is waited for without counting as a try.
    if (row < 0 || !serial::mayOpen(lost->devicePath())) return;
    if (!mReconnectPacer.shouldTry(ticks())) return;
    // Only the device that was lost is talked to by itself: another adapter or module
    // may have taken the name.
    const QString device = lost->hardwareIdentity();
    if (!device.isEmpty() && !mLostPortHardware.isEmpty() && device != mLostPortHardware) {
        mLostPortName.clear();
        UpdateLinkControls();
        mServices.log(QStringLiteral("Serial port %1 is back as another device (%2; was %3): not reconnecting. "
                                     "Press Connect to use it.")
                          .arg(lost->name(), device, mLostPortHardware));
        return;
    }
    if (device.isEmpty() || mLostPortHardware.isEmpty()) {
        ReopenWithoutTalking(row);
        return;
    }
    mSerialPort = row;
    mSerialPortName = mLostPortName;
    mServices.log(QStringLiteral("Serial port %1 is back: reconnecting").arg(mLostPortName));
    // As "Connect": a fresh receive buffer and a new configuration read.
    PushButton1_Action();
}

void ConnectionTab::ReopenWithoutTalking(int row)
{
    SerialPort* port = mLostPort;
    const QString name = mLostPortName;
    mLostPortName.clear();
    // Whoever holds the path now must not be a terminal of someone's.
    if (const QString problem = serial::devicePathProblem(port->devicePath()); !problem.isEmpty()) {
        UpdateLinkControls();
        mServices.log(QStringLiteral("Serial port %1 is back, but not reopened: %2").arg(name, problem));
        return;
    }
    mSerialPort = row;
    mSerialPortName = name;
    mLink.mInputStr.clear();
    ClearModuleIdentity();
    // Open, but not live: what arrives is dropped and nothing is sent until Connect.
    mLink.OpenSerialPort(port, mLink.mBaudRate);
    mLink.mSerialPortAvailable = false;
    {
        const QSignalBlocker blocker(PopupSerialPort);
        PopupSerialPort->setCurrentIndex(row);
    }
    UpdateLinkControls();
    mServices.log(QStringLiteral("Serial port %1 is back, but another device may have taken its path: "
                                 "nothing is sent until you press Connect.")
                      .arg(name));
}

void ConnectionTab::ChooseDevicePath()
{
    // Whatever happens, the list shows the port that was chosen before until a device
    // is really chosen.
    const int before = mSerialPort != prefs::kNoPort ? mSerialPort : -1;
    FillSerialPortList(before);
    Prompter* prompter = mServices.prompter;
    if (!prompter || !mPorts) return;
    const QString path = prompter->devicePath(devicePathSuggestions());
    if (path.isEmpty()) return;
    if (const QString problem = serial::devicePathProblem(path); !problem.isEmpty()) {
        prompter->message(problem);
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
        prompter->message(QStringLiteral("%1 cannot be used as a serial port here.").arg(path));
        return;
    }
    // Chosen as the user chooses a listed port: saved, opened, connected.
    FillSerialPortList(-1);
    PopupSerialPort->setCurrentIndex(int(mPortRows.indexOf(path)));
}

int ConnectionTab::RowOfDevice(const QString& path)
{
    const std::optional<serial::DeviceNumber> device = serial::characterDeviceNumber(path);
    if (!device || !mPorts) return -1;
    for (int row = 0; row < mPortRows.size(); ++row) {
        const QString& name = mPortRows[row];
        const SerialPort* port = mPorts->portNamed(name, int(mPortRows.mid(0, row).count(name)));
        if (port && serial::characterDeviceNumber(port->devicePath()) == device) return row;
    }
    return -1;
}

bool ConnectionTab::RememberDevicePath(const QString& path)
{
    if (mPortRows.contains(path)) return true;
    // Only a path names a device the system does not list ("ttyUSB0" is the system's).
    if (!mPorts || !path.startsWith(QLatin1Char('/')) || !serial::devicePathProblem(path).isEmpty())
        return false;
    if (!mPorts->addDevicePath(path)) return false;
    // Its folder is watched from now on, as the system's ports are.
    mPortChangeWatcher->watch(mPorts->deviceFolders());
    mPresentPorts = mPorts->portNames();
    const QString keep = mPortRows.contains(mLostPortName) ? mLostPortName : QString();
    const QString selected = mPortRows.value(PopupSerialPort->currentIndex());
    mPortRows = serial::updatePortList(mPresentPorts, mPresentPorts, mPortRows, QString(), keep).rows;
    FillSerialPortList(selected.isEmpty() ? -1 : int(mPortRows.indexOf(selected)));
    return true;
}

// ---------------------------------------------------------------- the header's pictures

void ConnectionTab::CanvasConnected_Open()
{
    showLamp(lamp::Off);
    fitToBackdrop(CanvasConnected);
}

void ConnectionTab::Canvas1_Open()
{
    SetCanvasBackdrop(Canvas1, Picture(QStringLiteral("VaroLogoColorSmall")), lamp::CallersPicture);
    fitToBackdrop(Canvas1);
}
