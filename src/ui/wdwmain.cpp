#include "wdwmain.h"

#include <QCloseEvent>
#include <QShowEvent>

#include <QCheckBox>
#include <QTabWidget>

#include "../link/linetap.h"
#include "../link/modeswitch.h"
#include "../link/modulefinder.h"
#include "pacedlabel.h"
#include "../link/sendwatch.h"
#include "../settings/calibrationtrace.h"
#include "../settings/modulevalues.h"
#include "linetab.h"
#include "paintpacer.h"

namespace {
// Readings may change 200 times a second at the line's full rate; a frame rate the eye
// reads as smooth is plenty for what moves (the 3D view, the calibration trace). The
// numbers are shown at their own, slower pace (PacedLabel), the table in batches.
constexpr int kFramesPerSecond = 30;
}  // namespace

WdwMain::WdwMain(const WdwMainEnvironment& environment, QWidget* parent)
    : QMainWindow(parent), mEnv(environment)
{
    if (mEnv.ports) {
        mTappedPorts = std::make_unique<TappedPortCatalog>(*mEnv.ports);
        mEnv.ports = mTappedPorts.get();
    }
    mPaintPacer = new PaintPacer(this, kFramesPerSecond);
    mModuleValues = std::make_unique<ModuleValues>();
    mTestSwitch = std::make_unique<ModeSwitch>();
    mDataLogSwitch = std::make_unique<ModeSwitch>();
    mCalibrationSwitch = std::make_unique<ModeSwitch>();
    CreateControls();
    // The numbers that follow every sentence are read, not watched: about ten a second.
    mPacedReadingHeading = new PacedLabel(StaticReadingHeadingValue);
    mPacedDataLogHeading = new PacedLabel(StaticDataLogHeading);
    CreateModuleFinder();
    CreateSendWatch();
    CreateLineTab();
    BindHandlers();
    RunOpenHandlers();
    WdwMain_Open();
}

WdwMain::~WdwMain()
{
    // Once this body has run the object is a mere QWidget, yet Qt still hides the window
    // and takes its controls down, and they report it: the declination field loses the
    // focus, for one. None of that may reach a handler of the window that is gone.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    if (SerPort) disconnect(SerPort, nullptr, this, nullptr);
}

void WdwMain::CreateLineTab()
{
    LineTabHooks hooks;
    hooks.send = [this](const QByteArray& command, bool carriageReturn) { SendData(command, carriageReturn); };
    hooks.singleCharacterHalt = [this] { return CheckSingleCharacterHalt->isChecked(); };
    hooks.runningMode = [this] {
        if (mTestGoing) return QStringLiteral("test mode");
        if (mDataLogging) return QStringLiteral("data logging");
        if (mUserCalibration) return QStringLiteral("the calibration");
        return QString();
    };
    hooks.portOpen = [this] { return LinkIsLive(); };
    hooks.nowMs = [this] {
        return mEnv.clock ? mEnv.clock->msecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    };
    hooks.prompter = mEnv.prompter;
    QWidget* page = AddTabPage(QStringLiteral("Line"));
    mLineTab = new LineTab(page, TabMain->count() - 1,
                           mTappedPorts ? &mTappedPorts->tap() : nullptr, std::move(hooks), this);
    connect(this, &WdwMain::tabEntered, mLineTab, &LineTab::tabEntered);
    connect(this, &WdwMain::tabLeft, mLineTab, &LineTab::tabLeft);
    connect(this, &WdwMain::moduleControlsChanged, mLineTab, &LineTab::linkChanged);
}

void WdwMain::closeEvent(QCloseEvent* event)
{
    // The window has no close button of its own: only quitting closes it.
    if (!mCloseAllowed) {
        event->ignore();
        return;
    }
    if (!mClosed) {
        mClosed = true;
        WdwMain_Close();
    }
    event->accept();
}

void WdwMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        mWindowBackgroundColour = QColor();
    QMainWindow::changeEvent(event);
}

void WdwMain::showEvent(QShowEvent* event)
{
    // The panel is polished and laid out for the screen now.
    if (!event->spontaneous()) mWindowBackgroundColour = QColor();
    QMainWindow::showEvent(event);
}
