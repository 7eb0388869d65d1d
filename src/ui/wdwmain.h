#pragma once
// The main window: the switchboard. It creates the link service and one class per tab,
// wires them to each other, and keeps the handlers that belong to the window as a
// whole: opening and closing, the tab changes, the module controls, the preferences.
// Each tab owns its controls, its state and its handler bodies.
#include <QMainWindow>
#include <QString>
#include <QVector>
#include <memory>

#include "../link/clock.h"
#include "../link/moduleidentity.h"
#include "../link/serialport.h"
#include "../readings/view3d.h"
#include "prompter.h"

class CalibrationReport;
class CalibrationTab;
class ConfigurationTab;
class ConnectionTab;
class DataLogModel;
class DataLoggerTab;
class HeadingEvaluation;
class HeadingSwing;
class LineTab;
class LinkService;
class PaintPacer;
class QTabWidget;
class ReplyRouter;
class SystemLogTab;
class TappedPortCatalog;
class TestTab;

// What the window is handed at construction: its seams to the outside world.
struct WdwMainEnvironment {
    PortCatalog* ports = nullptr;
    Prompter* prompter = nullptr;
    Clock* clock = nullptr;
    QString preferencesFolder;     // folder that holds "DravikStudio.pref"
    View3DFactory view3DFactory;   // empty: the 3D facility is absent
};

class WdwMain : public QMainWindow {
    Q_OBJECT
public:
    explicit WdwMain(const WdwMainEnvironment& environment, QWidget* parent = nullptr);
    ~WdwMain() override;

    // Quitting is the only way to close the window; App calls this before it quits.
    void allowClose() { mCloseAllowed = true; }

    // Read-only view of the shared state by member name ("mConnected", ...), wherever
    // its owner is, written as text: booleans true/false, numbers in plain decimal,
    // strings as they are. Returns a null QString for an unknown name.
    QString stateValue(const QString& name) const;
    static QStringList stateNames();

    // The link service and the tabs.
    LinkService* link() const { return mLink; }
    ConnectionTab* connectionTab() const { return mConnection; }
    ConfigurationTab* configurationTab() const { return mConfiguration; }
    CalibrationTab* calibrationTab() const { return mCalibration; }
    TestTab* testTab() const { return mTest; }
    DataLoggerTab* dataLoggerTab() const { return mDataLogger; }
    SystemLogTab* systemLogTab() const { return mSystemLog; }
    HeadingSwing* headingSwing() const { return mHeadingSwing; }
    LineTab* lineTab() const { return mLineTab; }
    View3D* view3D() const;
    DataLogModel* dataLogModel() const;
    HeadingEvaluation* headingEvaluation() const;
    CalibrationReport* calibrationReport() const;
    const PaintPacer* paintPacer() const { return mPaintPacer; }

    // ---------------------------------------------------------------- shared state
    qint32 mPrevTab = 0;
    bool mSkipThisTabChange = false;
    qint32 mNewTab = 0;

    QTabWidget* TabMain = nullptr;

    // ---------------------------------------------------------------- handlers
    void WdwMain_Open();
    void WdwMain_Close();
    void TabMain_Change();
    // The controls that talk to the module follow the link.
    void ModuleControls(bool enabled);
    // The link was lost or reopened: whatever the module was doing belongs to a run
    // that no longer exists, so test mode, data logging and calibration read stopped
    // ("Go"/"Start", flags cleared). Rows and calibration points stay; nothing is sent.
    void EndModesOnLinkChange();
    void NewSystemLogEvent(const QString& text);
    // "Connect" and "Disconnect" of the header and the File menu.
    void PushButton1_Action();
    void PushDisconnect_Action();
    bool CheckPreferenceFile(bool linkSettings);
    void UpdatePreferenceFile();

    // The layout measures every control from the top-left corner of the content area,
    // centralWidget() (below the menu bar), whatever its parent.
    QRect contentGeometry(const QWidget* control) const;
    void setContentGeometry(QWidget* control, const QRect& rect);
    // The container of the controls of tab `index` of TabMain; shown only while that
    // tab is selected.
    QWidget* tabPage(int index) const;
    // Appends a tab after the others and returns the container for its controls. The
    // six tabs of the window come first, so their indices never move; a capability
    // with a tab of its own adds it here and follows the tab changes through
    // tabLeft / tabEntered.
    QWidget* AddTabPage(const QString& caption);

signals:
    // TabMain_Change has left tab `index` (after that tab's own rules ran) / shown tab
    // `index`. Capabilities with a tab of their own end or start their work here.
    void tabLeft(int index);
    void tabEntered(int index);
    // ModuleControls ran: the controls that talk to the module follow the link.
    void moduleControlsChanged(bool enabled);
    // Whether Connect and Disconnect can be used now (the link's controls changed).
    void linkControlsChanged(bool canConnect, bool canDisconnect);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class PreferencesFile { Missing, Read, Refused };
    // CheckPreferenceFile, telling a missing file from one that is there but not used.
    PreferencesFile ReadPreferenceFile(bool linkSettings);
    void CreateTabs();
    void CreateAccuracyTab();
    void CreateLineTab();
    void RunOpenHandlers();

    WdwMainEnvironment mEnv;
    // The ports of the environment's catalog, as the window uses them: every byte
    // written or read is told to the Line tab.
    std::unique_ptr<TappedPortCatalog> mTappedPorts;
    LinkService* mLink = nullptr;  // owned by the window, as is every tab
    std::unique_ptr<ReplyRouter> mRouter;
    ConnectionTab* mConnection = nullptr;
    ConfigurationTab* mConfiguration = nullptr;
    CalibrationTab* mCalibration = nullptr;
    TestTab* mTest = nullptr;
    DataLoggerTab* mDataLogger = nullptr;
    SystemLogTab* mSystemLog = nullptr;
    HeadingSwing* mHeadingSwing = nullptr;  // the "Accuracy" tab
    LineTab* mLineTab = nullptr;
    PaintPacer* mPaintPacer = nullptr;
    // The module kept for the next run (its own file beside the preferences).
    ModuleIdentity mSavedModule;
    bool mCloseAllowed = false;
    bool mClosed = false;
    // One container per tab of TabMain, over the tab panel.
    QVector<QWidget*> mTabPages;
};
