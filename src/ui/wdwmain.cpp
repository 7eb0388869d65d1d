#include "wdwmain.h"

#include <QCloseEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "../link/linkservice.h"
#include "../link/linetap.h"
#include "../prefs/modulefile.h"
#include "../readings/dataloggertab.h"
#include "../readings/headingswing.h"
#include "../readings/systemlogtab.h"
#include "../readings/testtab.h"
#include "../settings/calibrationtab.h"
#include "../settings/configurationtab.h"
#include "../settings/fieldlookup.h"
#include "../settings/northreference.h"
#include "connectiontab.h"
#include "layoutkit.h"
#include "linetab.h"
#include "paintpacer.h"
#include "replyrouter.h"

namespace {
// Readings may change 200 times a second at the line's full rate; a frame rate the eye
// reads as smooth is plenty for what moves (the 3D view, the calibration trace). The
// numbers are shown at their own, slower pace (PacedLabel), the table in batches.
constexpr int kFramesPerSecond = 30;

// Tabs centred along the panel's top edge, as the original platform draws them; left
// aligned, the first tab would run under the logo.
class CentredTabsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override
    {
        if (hint == SH_TabBar_Alignment) return Qt::AlignHCenter;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }
};
}  // namespace

WdwMain::WdwMain(const WdwMainEnvironment& environment, QWidget* parent)
    : QMainWindow(parent), mEnv(environment)
{
    if (mEnv.ports) {
        mTappedPorts = std::make_unique<TappedPortCatalog>(*mEnv.ports);
        mEnv.ports = mTappedPorts.get();
    }
    mPaintPacer = new PaintPacer(this, kFramesPerSecond);
    mLink = new LinkService(this);
    CreateTabs();
    CreateAccuracyTab();
    mRouter = std::make_unique<ReplyRouter>(
        ReplyRouter::Tabs{mConnection, mConfiguration, mCalibration, mTest, mDataLogger});
    mLink->setClient(mRouter.get());
    mLink->setClock(mEnv.clock);
    CreateLineTab();

    connect(TabMain, &QTabWidget::currentChanged, this, [this](int) { TabMain_Change(); });
    connect(mLink, &LinkService::logged, this, &WdwMain::NewSystemLogEvent);
    connect(mConnection, &ConnectionTab::linkControlsChanged, this, &WdwMain::linkControlsChanged);
    mLink->start();
    RunOpenHandlers();
    WdwMain_Open();
}

WdwMain::~WdwMain()
{
    // Once this body has run the object is a mere QWidget, yet Qt still hides the window
    // and takes its controls down, and they report it: the declination field loses the
    // focus, for one. None of that may reach a handler of the window or a tab that is gone.
    const QList<QObject*> receivers{this, mLink, mConnection, mConfiguration, mCalibration,
                                    mTest, mDataLogger, mSystemLog};
    for (QObject* child : findChildren<QObject*>())
        for (QObject* receiver : receivers) disconnect(child, nullptr, receiver, nullptr);
    if (mLink->SerPort) disconnect(mLink->SerPort, nullptr, mLink, nullptr);
    // The 3D view goes while its widget is still there, as it was made.
    delete mTest;
    mTest = nullptr;
}

void WdwMain::CreateTabs()
{
    // The window: fixed size content area, no close or zoom button.
    setObjectName(QStringLiteral("WdwMain"));
    setWindowTitle(QStringLiteral("Dravik Studio Version 1.0"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("WdwMainContent"));
    content->setFixedSize(913, 639);
    content->setFont(layout::systemFont(13));
    setCentralWidget(content);
    // The window is as large as the content area plus the menu bar, and no larger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The tab panel comes first. Each tab's controls live in a container over the
    // panel that is shown only while its tab is selected; the containers are placed
    // by this code, so the controls' positions do not wait for the panel's layout.
    TabMain = layout::make<QTabWidget>(content, content, "TabMain", {19, 89, 874, 528});
    auto* tabStyle = new CentredTabsStyle;
    tabStyle->setParent(TabMain);
    TabMain->setStyle(tabStyle);
    for (const char* caption : {"Connection", "Configuration", "Calibration", "Test", "Data Logger", "System Log"})
        AddTabPage(QString::fromLatin1(caption));
    TabMain->setCurrentIndex(0);
    connect(TabMain, &QTabWidget::currentChanged, this, [this](int index) {
        for (int i = 0; i < int(mTabPages.size()); ++i) mTabPages[i]->setVisible(i == index);
    });

    TabServices services;
    services.link = mLink;
    services.prompter = mEnv.prompter;
    services.clock = mEnv.clock;
    services.log = [this](const QString& text) { NewSystemLogEvent(text); };
    services.content = content;
    services.tabPanel = TabMain;

    ConnectionTab::Hooks connection;
    connection.endModes = [this] { EndModesOnLinkChange(); };
    connection.moduleControls = [this](bool enabled) { ModuleControls(enabled); };
    connection.savePreferences = [this] { UpdatePreferenceFile(); };
    connection.moduleIs = [this](const ModuleIdentity& now) {
        mCalibration->moduleIs(now);
        mDataLogger->moduleIs(now);
        if (mHeadingSwing) mHeadingSwing->moduleChanged(now);
        // Kept for the next run's first link. Only a convenience: a folder that
        // cannot take it costs the comparison at the next start, nothing else.
        if (!now.isEmpty() && now != mSavedModule) {
            mSavedModule = now;
            prefs::writeModule(mEnv.preferencesFolder, now);
        }
    };
    mConnection = new ConnectionTab(tabPage(0), services, mEnv.ports, std::move(connection), this);
    mConfiguration = new ConfigurationTab(tabPage(1), services, mEnv.preferencesFolder, this);
    const auto singleCharacterHalt = [this] { return mConfiguration->singleCharacterHalt(); };
    CalibrationTab::Hooks calibration;
    calibration.singleCharacterHalt = singleCharacterHalt;
    // The model's horizontal field at the place last looked up, today.
    calibration.expectedHorizontalField = [this]() -> std::optional<double> {
        const std::optional<fieldlookup::Entry> place = mConfiguration->placeToday();
        if (!place) return std::nullopt;
        const fieldlookup::Lookup here = fieldlookup::lookUp(*place);
        if (!here.ok()) return std::nullopt;
        return here.field.horizontal;
    };
    mCalibration = new CalibrationTab(tabPage(2), services, std::move(calibration), this);
    connect(mConfiguration, &ConfigurationTab::placeChanged, mCalibration, &CalibrationTab::refreshFieldCheck);
    TestTab::Hooks test;
    test.singleCharacterHalt = singleCharacterHalt;
    test.mils = [this] { return mConfiguration->mils(); };
    // The "Accuracy" tab's stream: its headings are its own, and nothing of the Test
    // tab is drawn for it.
    test.takenElsewhere = [this](float heading) {
        if (!mHeadingSwing || !mHeadingSwing->running()) return false;
        mHeadingSwing->add(heading, mConfiguration->mils());
        return true;
    };
    mTest = new TestTab(tabPage(3), services, mEnv.view3DFactory, std::move(test), this);
    mDataLogger = new DataLoggerTab(tabPage(4), services,
                                    {singleCharacterHalt, [this] { return mConfiguration->varoMode(); }}, this);
    mSystemLog = new SystemLogTab(tabPage(5), services, this);

    for (QLabel* text : content->findChildren<QLabel*>()) layout::fitText(text);
    for (QAbstractButton* box : content->findChildren<QAbstractButton*>())
        if (!qobject_cast<QPushButton*>(box)) layout::fitText(box);
    mConfiguration->matchOutputModeFonts();
}

void WdwMain::CreateAccuracyTab()
{
    // The compass swing, fed the headings of test mode while it runs it.
    QWidget* accuracy = AddTabPage(QStringLiteral("Accuracy"));
    HeadingSwing::Hooks hooks;
    hooks.setStream = [this](bool on) { mTest->SetTestMode(on); };
    hooks.mils = [this] { return mConfiguration->mils(); };
    hooks.turntable = [this] { return mLink->SerPort ? mLink->SerPort->turntable() : nullptr; };
    // Who answers now, as the last configuration read told.
    hooks.moduleIdentity = [this] { return mConnection->currentModule(); };
    hooks.log = [this](const QString& text) { NewSystemLogEvent(text); };
    hooks.preferencesFolder = mEnv.preferencesFolder;
    hooks.calibration = [this] { return mCalibration->resultText(); };
    hooks.trueNorth = [this] { return northreference::trueNorthText(mConfiguration->settings()); };
    mHeadingSwing = new HeadingSwing(accuracy, int(mTabPages.size()) - 1, mEnv.clock, mEnv.prompter,
                                     std::move(hooks), this);
    connect(this, &WdwMain::tabLeft, mHeadingSwing, &HeadingSwing::tabLeft);
    connect(this, &WdwMain::tabEntered, mHeadingSwing, &HeadingSwing::tabEntered);
    connect(this, &WdwMain::moduleControlsChanged, mHeadingSwing, &HeadingSwing::moduleControlsChanged);
    connect(mConfiguration, &ConfigurationTab::northChanged, mHeadingSwing, &HeadingSwing::showNorth);
}

void WdwMain::CreateLineTab()
{
    LineTabHooks hooks;
    // A halt typed here is counted like the window's own, so its answer is matched to it.
    hooks.send = [this](const QByteArray& command, bool carriageReturn) {
        command == "h" ? mLink->SendHalt(carriageReturn) : mLink->SendData(command, carriageReturn);
    };
    hooks.singleCharacterHalt = [this] { return mConfiguration->singleCharacterHalt(); };
    hooks.runningMode = [this] {
        if (mLink->mTestGoing) return QStringLiteral("test mode");
        if (mLink->mDataLogging) return QStringLiteral("data logging");
        if (mLink->mUserCalibration) return QStringLiteral("the calibration");
        return QString();
    };
    hooks.portOpen = [this] { return mLink->LinkIsLive(); };
    hooks.nowMs = [this] { return mEnv.clock ? mEnv.clock->msecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch(); };
    hooks.prompter = mEnv.prompter;
    QWidget* page = AddTabPage(QStringLiteral("Line"));
    mLineTab = new LineTab(page, TabMain->count() - 1, mTappedPorts ? &mTappedPorts->tap() : nullptr,
                           std::move(hooks), this);
    connect(this, &WdwMain::tabEntered, mLineTab, &LineTab::tabEntered);
    connect(this, &WdwMain::tabLeft, mLineTab, &LineTab::tabLeft);
    connect(this, &WdwMain::moduleControlsChanged, mLineTab, &LineTab::linkChanged);
}

void WdwMain::RunOpenHandlers()
{
    mConnection->CanvasConnected_Open();
    mConnection->Canvas1_Open();
    mSystemLog->ListSystemLog_Open();
    mDataLogger->ListData_Open();
    mConnection->PopupSerialPort_Open();
    // The 3D view may learn later whether it can draw; the window does not wait.
    if (View3D* view = mTest->view3D())
        view->whenReady([this] { mTest->View3DHelicopter_Open(); });
    else
        mTest->View3DHelicopter_Open();
    mTest->StaticReadingHeadingValue_Open();
}

// ---------------------------------------------------------------- forwards

View3D* WdwMain::view3D() const { return mTest->view3D(); }
DataLogModel* WdwMain::dataLogModel() const { return mDataLogger->dataLogModel(); }
HeadingEvaluation* WdwMain::headingEvaluation() const { return mTest->headingEvaluation(); }
CalibrationReport* WdwMain::calibrationReport() const { return mCalibration->calibrationReport(); }
void WdwMain::PushButton1_Action() { mConnection->PushButton1_Action(); }
void WdwMain::PushDisconnect_Action() { mConnection->PushDisconnect_Action(); }

void WdwMain::NewSystemLogEvent(const QString& text)
{
    if (mSystemLog) mSystemLog->NewSystemLogEvent(text);
}

// ---------------------------------------------------------------- layout

QRect WdwMain::contentGeometry(const QWidget* control) const
{
    return layout::contentGeometry(centralWidget(), control);
}

void WdwMain::setContentGeometry(QWidget* control, const QRect& rect)
{
    layout::setContentGeometry(centralWidget(), control, rect);
}

QWidget* WdwMain::tabPage(int index) const
{
    return index >= 0 && index < int(mTabPages.size()) ? mTabPages[index] : nullptr;
}

QWidget* WdwMain::AddTabPage(const QString& caption)
{
    const int index = int(mTabPages.size());
    TabMain->addTab(new QWidget, caption);
    auto* page = layout::make<QWidget>(centralWidget(), TabMain, "", {19, 89, 874, 528});
    page->setObjectName(QStringLiteral("TabMainPage%1").arg(index));
    page->setVisible(index == TabMain->currentIndex());
    mTabPages.append(page);
    TabMain->tabBar()->raise();  // the containers must not cover the tabs
    return page;
}

// ---------------------------------------------------------------- window events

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
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && mTest)
        mTest->forgetBackgroundColour();
    QMainWindow::changeEvent(event);
}

void WdwMain::showEvent(QShowEvent* event)
{
    // The panel is polished and laid out for the screen now.
    if (!event->spontaneous() && mTest) mTest->forgetBackgroundColour();
    QMainWindow::showEvent(event);
}
