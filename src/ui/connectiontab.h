#pragma once
// The "Connection" tab with the header above the tabs: the port and the computer's
// line rate, the module's line rate, Find Module, Connect and Disconnect, the lamp and
// the module's identity. It follows the system's ports, offers device paths the system
// does not list, reopens a lost port when it comes back, and opens and closes the link.
#include <QObject>
#include <QStringList>
#include <QMap>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "../link/identitywatch.h"
#include "../link/reconnectpacer.h"
#include "../prefs/preferences.h"
#include "tabservices.h"

class Canvas;
class ModuleFinder;
class ModuleValues;
class PortCatalog;
class PortChangeWatcher;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class SerialPort;

class ConnectionTab : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Every mode reads stopped: the link changed under them.
        std::function<void()> endModes;
        // The controls that talk to the module follow the link.
        std::function<void(bool enabled)> moduleControls;
        // The port or the computer's rate changed: the preferences file is written.
        std::function<void()> savePreferences;
        // Who the program talks to now changed (another module answered, or none did):
        // the tabs mark what they collected from another as the previous module's.
        std::function<void(const ModuleIdentity& now)> moduleIs;
    };
    ConnectionTab(QWidget* page, const TabServices& services, PortCatalog* ports, Hooks hooks,
                  QObject* parent = nullptr);
    ~ConnectionTab() override;

    // ------------------------------------------------------------ start-up
    // The start values before the preferences are read: no port, the rate tables.
    void beginOpen();
    // The "SERIALPORT:", "BAUDRATE:" and "PORTNAME:" lines of the preferences.
    void takeLinkPreferences(const prefs::LinkSettings& settings);
    // The port and rate the preferences chose (read: the file was used; missing: there
    // was none, and the default rate is taken), then the first connection attempt.
    void finishOpen(bool preferencesRead, bool preferencesMissing);

    // ------------------------------------------------------------ the link's replies
    void showLamp(int code);
    // The module's error: named by the lamp's tooltip while it is red, and a reply's
    // error written to the log with the command it answered.
    void moduleError(const QString& text, bool reply);
    void moduleConnected();
    void moduleRateRead(QByteArrayView row);
    void boardInfoRead(const QString& text);
    void moduleInfoRead(const QString& text);
    // The identity reply completed who answered: compared with the module last known.
    void moduleIdentified();
    // The module the program talks to now (empty before any answered, or after a
    // reopened port stayed silent).
    const ModuleIdentity& currentModule() const { return mIdentity.current(); }
    // The module that answered when the program last ran.
    void rememberModule(const ModuleIdentity& last) { mIdentity.remember(last); }
    void setModuleControlsEnabled(bool enabled);
    // The row of the computer's line rate.
    int computerRateRow() const;

    // ------------------------------------------------------------ shared state
    qint32 mSerialPort = 0;
    bool mStartUp = false;
    bool mSetModuleBaudRate = false;
    QVector<qint32> mComputerBaudRate;
    QMap<qint32, qint32> mListBaudRate;
    // The chosen port by name ("" for none): what the preferences remember, kept while
    // the port is not listed.
    QString mSerialPortName;
    // The open port that was lost: it stays listed, and is reopened when it comes back,
    // until the user chooses another.
    QString mLostPortName;
    // The port of that name that was lost (ports may share a name); it counts only
    // while mLostPortName names it.
    SerialPort* mLostPort = nullptr;
    // The device behind the lost port when it was opened (SerialPort::hardwareIdentity):
    // it is reconnected by itself only when the device back under its name is this one.
    QString mLostPortHardware;
    ReconnectPacer mReconnectPacer;

    // ------------------------------------------------------------ controls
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
    // Tab 0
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
    QTimer* TimerPortWatch = nullptr;
    // One-shot: the halt sent after opening had no answer for a while.
    QTimer* TimerSilentPort = nullptr;

    // ------------------------------------------------------------ handlers
    void PopupSerialPort_Open();
    void PopupSerialPort_Change();
    void PopupComputerBaudRate_Change();
    void PopupModuleBaudRate_Change();
    void PushButton1_Action();
    void PushDisconnect_Action();
    void PushFindModule_Action();
    void CanvasConnected_Open();
    void Canvas1_Open();
    bool OpenSerialPort(qint32 portIndex, qint32 baudRate);
    void TryOpenSerialAndConnect();
    void SerPort_Lost(const QString& why);
    // The module answered the halt: the link is up.
    void ModuleAnswered();
    void TimerSilentPort_Action();
    // The deferred link event: 1, the module now talks at the rate it was given.
    void TimerEvent_Action(qint32 event);
    // The header's identification texts belong to the module on the open link only.
    void ClearModuleIdentity();
    // What follows the link's state: the lamp's tooltip, Connect (a port is chosen),
    // Disconnect (a port is open), the hint for a user without a port, the lost
    // port's row. Tells linkControlsChanged.
    void UpdateLinkControls();
    // The lost port's row reads "NAME (lost)" while it is awaited.
    void ShowLostPortRow();
    // Closes the port and ends everything that ran over it: the link is down, every
    // mode reads stopped, nothing of the old line is acted on; the lamp shows `lampCode`.
    void CloseLink(int lampCode);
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
    // A port back under its name that cannot be told from another device (a path the
    // user named): opened, but nothing is sent or acted on until the user presses Connect.
    void ReopenWithoutTalking(int row);
    // Who answers was looked at: the log's line, if any, and the tabs told when the
    // module now is another than `before`.
    void TellModule(const ModuleIdentity& before, const QString& logLine);

    ModuleFinder* moduleFinder() const { return mModuleFinder; }
    // The rows of PopupSerialPort that are ports (after them: the device-path entry).
    const QStringList& portRows() const { return mPortRows; }

signals:
    // UpdateLinkControls ran: whether Connect and Disconnect can be used now.
    void linkControlsChanged(bool canConnect, bool canDisconnect);

private:
    // The lamp's tooltip for its colour now.
    void showLampText();
    int mLampCode = 3;    // lamp::Off
    QString mLampError;   // the module's last error, while the lamp is red for it
    bool mLampErrorFresh = false;  // told just now, for the red that follows
    void createControls(QWidget* page);
    void bindHandlers();
    void createModuleFinder();
    qint64 ticks() const;

    TabServices mServices;
    LinkService& mLink;
    PortCatalog* mPorts;
    Hooks mHooks;
    ModuleFinder* mModuleFinder = nullptr;
    // Starts a look at the system's ports when they may have changed.
    PortChangeWatcher* mPortChangeWatcher = nullptr;
    // What the module has for its line rate: the list goes back to it when the
    // command could not be sent.
    std::unique_ptr<ModuleValues> mModuleValues;
    QStringList mPresentPorts;  // the catalog's ports at the last look
    QStringList mPortRows;      // the port rows of PopupSerialPort
    // Who answered on this link so far, and who answered on the links before.
    ModuleIdentity mAnswering;
    IdentityWatch mIdentity;
    QString mOpenHardware;  // the open port's device, when it was opened
    // Set by reading the preferences: the "PORTNAME:" line, when the file has one.
    std::optional<QString> mStoredPortName;
};
