// The window's side of "Find Module": the search itself is ModuleFinder's; the window
// hands it the line at the rate it tries and acts on what it found.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "../prefs/preferences.h"
#include "../ui/lamp.h"
#include "../ui/wdwmain.h"
#include "modulefinder.h"

void WdwMain::CreateModuleFinder()
{
    ModuleFinder::Line line;
    line.openAt = [this](qint32 rate) {
        mInputStr.clear();
        mSerialPortAvailable = OpenSerialPort(mSerialPort, rate);
        UpdateLinkControls();
        return mSerialPortAvailable;
    };
    line.sendHalt = [this](qint32 rate) { SendData(QByteArrayLiteral("h"), true, rate); };
    mModuleFinder = new ModuleFinder(std::move(line), this);

    connect(mModuleFinder, &ModuleFinder::searchingChanged, this, [this](bool searching) {
        PushFindModule->setText(searching ? QStringLiteral("Cancel") : QStringLiteral("Find Module"));
    });
    connect(mModuleFinder, &ModuleFinder::said, StaticFindModule, &QLabel::setText);
    connect(mModuleFinder, &ModuleFinder::logged, this, &WdwMain::NewSystemLogEvent);
    connect(mModuleFinder, &ModuleFinder::found, this, [this](qint32 rate) {
        // Connected as choosing that rate connects: saved, reopened, the module read afresh.
        {
            const QSignalBlocker blocker(PopupComputerBaudRate);
            PopupComputerBaudRate->setCurrentIndex(mListBaudRate.value(rate, PopupComputerBaudRate->currentIndex()));
        }
        mInputStr.clear();
        PopupComputerBaudRate_Change();
    });
    connect(mModuleFinder, &ModuleFinder::gaveUp, this, [this](bool nothingAnswered) {
        // Back as before the search: the port at the rate chosen then.
        mInputStr.clear();
        TryOpenSerialAndConnect();
        // The search has just said that nothing answers at any rate.
        if (nothingAnswered) TimerSilentPort->stop();
    });
}

void WdwMain::PushFindModule_Action()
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
    TimerEvent->stop();
    TimerSilentPort->stop();
    mConnected = false;
    EndModesOnLinkChange();
    ClearModuleIdentity();
    ModuleControls(false);
    SetCanvasBackdrop(CanvasConnected, nullptr, lamp::Off);
    // Fastest first: the module's factory rate, and the shortest waits.
    const QVector<qint32> rates(mComputerBaudRate.crbegin(), mComputerBaudRate.crend());
    mModuleFinder->start(name, rates);
    UpdateLinkControls();
}
