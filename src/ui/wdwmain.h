#pragma once
// The main window: every control, the serial port, the three timers and the shared
// state. The class is declared here once; its member functions live in the folder of
// the subsystem they belong to (link/, readings/, settings/, ui/, prefs/).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QVector>
#include <array>
#include <memory>
#include <optional>

#include "../link/clock.h"
#include "../link/reconnectpacer.h"
#include "../link/serialport.h"
#include "../readings/view3d.h"
#include "prompter.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class PaintPacer;
class QTreeView;
class QTreeWidget;
class Canvas;
class EditField;
class DataLogModel;
class HeadingEvaluation;
class HeadingSwing;
class CalibrationReport;
class CalibrationTrace;
namespace calgraph { struct Scaling; }
class ModuleFinder;
class PacedLabel;
class PortChangeWatcher;
class ModuleValues;
class SendWatch;
struct CommandFate;
class ModeSwitch;
class LineTab;
class TappedPortCatalog;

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

    // Read-only view of the shared state by member name ("mConnected", ...), written
    // as text: booleans true/false, numbers in plain decimal, strings as they are.
    // Returns a null QString for an unknown name.
    QString stateValue(const QString& name) const;
    static QStringList stateNames();

    View3D* view3D() const { return mView3D.get(); }
    DataLogModel* dataLogModel() const { return mDataLogModel; }
    HeadingEvaluation* headingEvaluation() const { return mHeadingEvaluation; }
    HeadingSwing* headingSwing() const { return mHeadingSwing; }
    const PaintPacer* paintPacer() const { return mPaintPacer; }
    CalibrationReport* calibrationReport() const { return mCalibrationReport; }
    LineTab* lineTab() const { return mLineTab; }

    // ---------------------------------------------------------------- shared state
    qint32 mSerialPort = 0;
    qint32 mBaudRate = 300;
    QByteArray mInputStr;
    qint32 mUserCalDataCount = 0;
    bool mConnected = false;
    bool mStartUp = false;
    bool mSerialPortAvailable = false;
    qint32 mPrevTab = 0;
    bool mSkipThisTabChange = false;
    qint32 mNewTab = 0;
    bool mReadConfiguration = false;
    bool mUserCalibration = false;
    bool mTestGoing = false;
    View3D::Object m3DModel = -1;
    bool mDataLogging = false;
    qint32 mEvent = 0;
    float mHeading = 0;
    float mPitch = 0;
    float mRoll = 0;
    bool mError = false;
    bool mOldError = false;
    bool mSetModuleBaudRate = false;
    QVector<qint32> mComputerBaudRate;
    QMap<qint32, qint32> mListBaudRate;
    bool m3AxisModule = false;
    bool mDataLoggingNow = false;
    View3D::Object mArrowModel = -1;
    bool mReadDravikInfo = false;
    QVector<float> mUserCalDataX;
    QVector<float> mUserCalDataY;
    QString mModuleID;
    // The chosen port by name ("" for none): what the preferences remember, kept while
    // the port is not listed.
    QString mSerialPortName;
    // The open port that was lost: it stays listed, and is reopened when it comes back,
    // until the user chooses another.
    QString mLostPortName;
    // The port of that name that was lost (ports may share a name); it counts only
    // while mLostPortName names it.
    SerialPort* mLostPort = nullptr;
    ReconnectPacer mReconnectPacer;
    // The calibration's Stop sent a halt whose reply is still to come. Only that reply
    // may go on to "mpcal=d": a late reply to another mode's halt must not end a
    // calibration that has just started.
    bool mCalibrationHaltSent = false;

    // -------------------------------------------------------------------- controls
    // Header strip
    QLabel* StaticText1 = nullptr;
    Canvas* CanvasConnected = nullptr;
    Canvas* Canvas1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* StaticDravikInfo = nullptr;
    QLabel* StaticModuleInfo = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText7 = nullptr;
    QPushButton* PushDisconnect = nullptr;
    QTabWidget* TabMain = nullptr;

    // Tab 0, "Connection"
    QGroupBox* GroupModuleBaudRate = nullptr;
    QComboBox* PopupModuleBaudRate = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel* StaticText32 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QComboBox* PopupSerialPort = nullptr;
    QComboBox* PopupComputerBaudRate = nullptr;
    QPushButton* PushFindModule = nullptr;
    QLabel* StaticFindModule = nullptr;
    // One line for a user without a module, shown while no port is chosen.
    QLabel* StaticConnectionHint = nullptr;

    // Tab 1, "Configuration"
    QGroupBox* GroupNorthReference = nullptr;
    QRadioButton* RadioMagnetic = nullptr;
    QRadioButton* RadioTrue = nullptr;
    QLabel* StaticText12 = nullptr;
    EditField* EditDeclination = nullptr;
    QPushButton* PushConfigurationDefault = nullptr;
    QGroupBox* GroupReadingUnits = nullptr;
    QLabel* StaticText2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QRadioButton* RadioCompassDegrees = nullptr;
    QRadioButton* RadioCompassMils = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QRadioButton* RadioTemperatureCelsius = nullptr;
    QRadioButton* RadioTemperatureFahrenheit = nullptr;
    QLabel* StaticText4 = nullptr;
    QGroupBox* GroupConfigurationOptions = nullptr;
    QCheckBox* CheckSingleCharacterHalt = nullptr;
    QGroupBox* GroupDamping = nullptr;
    QLabel* StaticText10 = nullptr;
    QComboBox* PopupDampsize = nullptr;
    QCheckBox* CheckDamping = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* PopupAsicPeriod = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioVaroMode = nullptr;
    QRadioButton* RadioRawMode = nullptr;

    // Tab 2, "Calibration"
    QPushButton* PushCalibrationClear = nullptr;
    QPushButton* PushCalibrationStart = nullptr;
    Canvas* Canvas2 = nullptr;
    Canvas* CanvasUserCalGraph = nullptr;
    QLabel* StaticText41 = nullptr;
    QLabel* StaticText45 = nullptr;
    std::array<QFrame*, 31> Separator{};  // Separator[1] .. Separator[30]; [0] unused
    std::array<QLabel*, 15> UserCalGraphX{};
    std::array<QLabel*, 8> UserCalGraphY{};
    QLabel* StaticCalibrationGuidance = nullptr;
    QLabel* StaticCalibrationResult = nullptr;
    QPushButton* PushCalibrationExport = nullptr;

    // Tab 3, "Test"
    QGroupBox* GroupReadings = nullptr;
    QPushButton* PushTestGo = nullptr;
    QGroupBox* Group3DModel = nullptr;
    QWidget* View3DHelicopter = nullptr;  // the 3D view's widget (mView3D->widget())
    Canvas* CanvasReadingBackground = nullptr;
    QCheckBox* CheckContrast = nullptr;
    QLabel* StaticReadingHeading = nullptr;
    QLabel* StaticReadingHeadingValue = nullptr;

    // Tab 4, "Data Logger"
    QTreeView* ListDataLog = nullptr;
    QTreeWidget* ListData = nullptr;
    QPushButton* PushDataLogExport = nullptr;
    QPushButton* PushDataLogGo = nullptr;
    QLabel* StaticHeading = nullptr;
    QLabel* StaticDataLogHeading = nullptr;
    QPushButton* PushDataLogClear = nullptr;
    QCheckBox* CheckDataLogAutoScroll = nullptr;
    QLabel* StaticText8 = nullptr;

    // Tab 5, "System Log"
    QTreeWidget* ListSystemLog = nullptr;
    QPushButton* PushSystemLogExport = nullptr;

    // Non-visual controls
    SerialPort* SerPort = nullptr;  // the selected port of the catalog, or none
    QTimer* TimerSerialControl = nullptr;
    QTimer* TimerSerialActivity = nullptr;
    QTimer* TimerEvent = nullptr;
    QTimer* TimerPortWatch = nullptr;
    // One-shot: the halt sent after opening had no answer for a while.
    QTimer* TimerSilentPort = nullptr;

    // -------------------------------------------------------------------- handlers
    // link/: shared state, start-up, serial link, wire protocol, dispatcher, timers
    void WdwMain_Open();
    void WdwMain_Close();
    void PopupSerialPort_Open();
    void PopupSerialPort_Change();
    void PopupComputerBaudRate_Change();
    void PushButton1_Action();
    bool OpenSerialPort(qint32 portIndex, qint32 baudRate);
    void TryOpenSerialAndConnect();
    void SendData(const QByteArray& command, bool carriageReturn);
    // The same at a line rate that is not mBaudRate (the rate search's): the wait for
    // the bytes to leave follows the line.
    void SendData(const QByteArray& command, bool carriageReturn, qint32 lineRate);
    // The same, told when the command has left (fate.sent) or was given up because the
    // line stayed held past its deadline (fate.notSent). Never waits for the line.
    void SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate);
    void SendData(const QByteArray& command, bool carriageReturn, const CommandFate& fate,
                  qint32 lineRate);
    // What the module has for each setting control (settings/configuration.cpp).
    ModuleValues& moduleValues() { return *mModuleValues; }
    // Puts the controls back to the module's values without telling the module.
    void ShowModuleValues(const QList<QWidget*>& controls);
    // The setting controls now show what the module reported (its configuration read).
    void RememberModuleValues();
    void SerPort_DataAvailable();
    void SerPort_Lost(const QString& why);
    // The module answered the halt: the link is up.
    void ModuleAnswered();
    void TimerSilentPort_Action();
    // The header's identification texts belong to the module on the open link only.
    void ClearModuleIdentity();
    // What follows the link's state: the lamp's tooltip, Connect (a port is chosen),
    // Disconnect (a port is open), the hint for a user without a port, the lost
    // port's row. Tells linkControlsChanged.
    void UpdateLinkControls();
    // The lost port's row reads "NAME (lost)" while it is awaited.
    void ShowLostPortRow();
    // The link was lost or reopened: whatever the module was doing belongs to a run
    // that no longer exists, so test mode, data logging and calibration read stopped
    // ("Go"/"Start", flags cleared). Rows and calibration points stay; nothing is sent.
    void EndModesOnLinkChange();
    // Whether bytes from the port may be acted on: only while the port is open and not
    // given up. After a loss nothing that was still on its way from the old line counts.
    bool LinkIsLive() const;
    // Closes the port and ends everything that ran over it: the link is down, every
    // mode reads stopped, nothing of the old line is acted on; the lamp shows `lampCode`.
    void CloseLink(int lampCode);
    QByteArray ExtractResponse(QByteArrayView line, QByteArrayView startTag,
                               QByteArrayView endTag) const;
    void TimerSerialControl_Action();
    void WakeDispatcher();
    void SetTimeoutEvent(qint32 event, qint32 milliseconds);
    void TimerEvent_Action();
    void TimerSerialActivity_Action();
    // The port list follows the system's ports; device paths; letting go of the port.
    void TimerPortWatch_Action();
    void FollowPortChanges();
    void FillSerialPortList(int selectedRow);
    void ChooseDevicePath();
    // Lists a device path that the system does not, when it names a device; true when
    // it is listed now.
    bool RememberDevicePath(const QString& path);
    // The port row whose device is the one at path (by device number), -1 for none.
    int RowOfDevice(const QString& path);
    void ReconnectReturnedPort();
    void PushDisconnect_Action();
    void PushFindModule_Action();
    ModuleFinder* moduleFinder() const { return mModuleFinder; }
    // The rows of PopupSerialPort that are ports (after them: the device-path entry).
    const QStringList& portRows() const { return mPortRows; }

    // readings/: system log, current reading, test mode, data logger, export, 3D view
    void NewSystemLogEvent(const QString& text);
    QString TimeStamp() const;
    void ListSystemLog_Open();
    void UpdateCurrentReading();
    void CanvasReadingBackground_Paint(QPainter& g);
    void StaticReadingHeadingValue_Open();
    void PushTestGo_Action();
    // Test mode's own part of Go and Stop: the flag, the commands and the log line. The
    // "Accuracy" tab runs the same stream through it.
    void SetTestMode(bool on);
    // The same, told when the switch's last command has left or was given up.
    void SetTestMode(bool on, const CommandFate& fate);
    void PushDataLogGo_Action();
    void UpdateDataLog(QByteArrayView sentence);
    void UpdateDataLoggerListBox();
    void ListData_Open();
    void ListData_Change();
    bool ListData_HeaderPressed(int column);
    bool ListDataLog_HeaderPressed(int column);
    void PushDataLogClear_Action();
    void PushDataLogExport_Action();
    void PushSystemLogExport_Action();
    void View3DHelicopter_Open();
    void Update3DModel(float heading, float pitch, float roll);
    QByteArray Helicopter();

    // settings/: configuration commands, user calibration, calibration graph
    void RadioMagnetic_Action();
    void RadioTrue_Action();
    void EditDeclination_LostFocus();
    void PopupModuleBaudRate_Change();
    void RadioCompassDegrees_Action();
    void RadioCompassMils_Action();
    void RadioTemperatureCelsius_Action();
    void RadioTemperatureFahrenheit_Action();
    void CheckSingleCharacterHalt_Action();
    void CheckDamping_Action();
    void PopupDampsize_Change();
    void PopupAsicPeriod_Change();
    void RadioVaroMode_Action();
    void RadioRawMode_Action();
    void PushConfigurationDefault_Action();
    // Selects a radio button from code and runs its handler even when it was already
    // selected (Qt emits nothing then, but the dispatcher's sequences rely on it).
    void SelectRadio(QRadioButton* radio);
    void PushCalibrationStart_Action();
    void PushCalibrationClear_Action();
    void PushCalibrationExport_Action();
    void CanvasUserCalGraph_Paint(QPainter& g);
    void paintTraceWithoutImage(QPainter& g, const float* x, const float* y, int n, const calgraph::Scaling& s);
    bool CalibrationBackdropCurrent() const;
    void UpdateCalibrationBackdrop();

    // ui/: layout, tab switching and enabling, indicators and contrast
    void TabMain_Change();
    void ModuleControls(bool enabled);
    void SetCanvasBackdrop(Canvas* canvas, const QPixmap* picture, int code);
    void CanvasConnected_Open();
    void Canvas1_Open();
    void CheckContrast_Action();
    // The window colour behind the group boxes (the pixel at 38, 125). Worked out by
    // drawing the panel, so it is kept until the palette, the style or the window's
    // showing changes it.
    QColor WindowBackgroundColour() const;

    // ui/ layout helpers. The layout measures every control from the top-left corner
    // of the content area, centralWidget() (below the menu bar), whatever its parent.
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

    // prefs/
    bool CheckPreferenceFile(bool linkSettings);
    void UpdatePreferenceFile();

signals:
    // TabMain_Change has left tab `index` (after that tab's own rules ran) / shown tab
    // `index`. Capabilities with a tab of their own end or start their work here.
    void tabLeft(int index);
    void tabEntered(int index);
    // ModuleControls ran: the controls that talk to the module follow the link.
    void moduleControlsChanged(bool enabled);
    // UpdateLinkControls ran: whether Connect and Disconnect can be used now.
    void linkControlsChanged(bool canConnect, bool canDisconnect);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class PreferencesFile { Missing, Read, Refused };
    // CheckPreferenceFile, telling a missing file from one that is there but not used.
    PreferencesFile ReadPreferenceFile(bool linkSettings);  // prefs/
    void CreateControls();   // ui/wdwmain_layout.cpp
    void CreateSendWatch();  // link/seriallink.cpp
    void BindHandlers();     // ui/wdwmain_bindings.cpp
    void RunOpenHandlers();  // ui/wdwmain_bindings.cpp
    void CreateModuleFinder();  // link/findmodule.cpp
    void CreateLineTab();    // ui/wdwmain.cpp

    WdwMainEnvironment mEnv;
    // The ports of the environment's catalog, as the window uses them: every byte
    // written or read is told to the Line tab.
    std::unique_ptr<TappedPortCatalog> mTappedPorts;
    LineTab* mLineTab = nullptr;  // owned by the window
    PaintPacer* mPaintPacer = nullptr;  // owned by the window
    std::unique_ptr<View3D> mView3D;
    DataLogModel* mDataLogModel = nullptr;
    // The heading's strip chart and figures below the current reading; owned by the window.
    HeadingEvaluation* mHeadingEvaluation = nullptr;
    CalibrationReport* mCalibrationReport = nullptr;  // owned by the window
    std::unique_ptr<CalibrationTrace> mCalibrationTrace;  // the graph's line, kept drawn
    bool mTakingCalibrationBackdrop = false;
    bool mCalibrationBackdropDue = false;
    qint64 mCalibrationBackdropLook = 0;  // palette the backdrop was taken with
    HeadingSwing* mHeadingSwing = nullptr;  // the "Accuracy" tab; owned by the window
    ModuleFinder* mModuleFinder = nullptr;  // owned by the window
    // Starts a look at the system's ports when they may have changed; owned by the window.
    PortChangeWatcher* mPortChangeWatcher = nullptr;
    // Numbers that change with every sentence, shown at a pace a reader can follow;
    // owned by the window.
    PacedLabel* mPacedReadingHeading = nullptr;
    PacedLabel* mPacedDataLogHeading = nullptr;
    SendWatch* mSendWatch = nullptr;        // owned by the window
    std::unique_ptr<ModuleValues> mModuleValues;
    // The modes the buttons switch: what the module is doing, should a switch be given up.
    std::unique_ptr<ModeSwitch> mTestSwitch;
    std::unique_ptr<ModeSwitch> mDataLogSwitch;
    std::unique_ptr<ModeSwitch> mCalibrationSwitch;
    QStringList mPresentPorts;  // the catalog's ports at the last look
    QStringList mPortRows;      // the port rows of PopupSerialPort
    // Set by reading the preferences: the "PORTNAME:" line, when the file has one.
    std::optional<QString> mStoredPortName;
    QByteArray mHelicopterText;  // the model text, read once
    mutable QColor mWindowBackgroundColour;  // invalid until worked out
    bool mCloseAllowed = false;
    bool mClosed = false;
    bool mDispatcherAsleep = false;  // its timer is off until bytes arrive

    // ui/ layout: one container per tab of TabMain, over the tab panel.
    QVector<QWidget*> mTabPages;
};
