#pragma once
// The "Configuration" tab: every setting control sends one command and logs one line.
// While the configuration read fills these controls from the module's replies, the
// handlers stay silent (the link's mReadConfiguration), so the module is not told what
// it just reported. What the module has for each control is kept (ModuleValues): a
// command the held line never let through puts the control back to it.
//
// "Look up…" beside the declination asks the magnetic model (through the prompter's
// look-up dialog) and sends what it gives exactly as a typed declination is sent. The
// place it was looked up for is remembered in a file of its own beside the preferences
// ("DravikStudio.place"), for the next look-up and the Calibration tab's field check.
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "../link/wireprotocol.h"
#include "../prefs/placefile.h"
#include "../ui/tabservices.h"
#include "fieldlookup.h"
#include "modulesettings.h"

class EditField;
class ModuleValues;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class ConfigurationTab : public QObject {
    Q_OBJECT
public:
    // placeFolder: where the remembered place's file is (the preferences folder).
    ConfigurationTab(QWidget* page, const TabServices& services, const QString& placeFolder,
                     QObject* parent = nullptr);
    ~ConfigurationTab() override;

    // The settings other tabs follow, as the module has them now.
    const ModuleSettings& settings() const { return mSettings; }
    bool singleCharacterHalt() const { return mSettings.singleCharacterHalt; }
    bool mils() const { return mSettings.mils; }
    bool varoMode() const { return mSettings.varoMode; }

    // The place last looked up (this run or an earlier one), with today's date: what the
    // magnetic model is asked for the field here. None while no place is known.
    std::optional<fieldlookup::Entry> placeToday() const;

    // ------------------------------------------------------------ the link's replies
    // One reply of the configuration read, shown without telling the module.
    void settingRead(wire::Reply reply, QByteArrayView value);
    // Module "20" has no temperature unit and no damping.
    void moduleIdentified(bool module20);
    void setModuleControlsEnabled(bool enabled);

    // ------------------------------------------------------------ controls
    QGroupBox* GroupNorthReference = nullptr;
    QRadioButton* RadioMagnetic = nullptr;
    QRadioButton* RadioTrue = nullptr;
    QLabel* StaticText12 = nullptr;
    EditField* EditDeclination = nullptr;
    QPushButton* PushDeclinationLookup = nullptr;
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

    // ------------------------------------------------------------ handlers
    void RadioMagnetic_Action();
    void RadioTrue_Action();
    void EditDeclination_LostFocus();
    void PushDeclinationLookup_Action();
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
    // Puts the controls back to the module's values without telling the module.
    void ShowModuleValues(const QList<QWidget*>& controls);
    // The setting controls now show what the module reported (its configuration read).
    void RememberModuleValues();
    // The two output modes side by side read alike: both in the smaller of their fonts
    // (after the layout fitted the texts).
    void matchOutputModeFonts();
    ModuleValues& moduleValues() { return *mModuleValues; }

signals:
    // Another place was looked up and remembered.
    void placeChanged();
    // The north reference or the declination in force (or where it came from) changed.
    void northChanged();

private:
    using Handler = void (ConfigurationTab::*)();
    void createControls(QWidget* page);
    void bindHandlers();
    // One setting: the command, and its log line once it has left.
    // alsoWhenSent: what else follows once the command has left.
    void sendSetting(const QByteArray& command, const QString& logLine, const QList<QWidget*>& controls,
                     std::function<void()> alsoWhenSent = {});
    // While the configuration read fills the controls, the handlers send nothing; what
    // the module reported is remembered as its value.
    bool reading(const QList<QWidget*>& controls);
    Handler radioHandler(const QRadioButton* radio) const;
    void setDefault(QCheckBox* box, bool checked, Handler handler);
    void setDefault(QComboBox* popup, int row, Handler handler);
    QDate today() const;
    // Where a declination the module reported came from: the last look-up's, when it is
    // the value that look-up set; else the module's own.
    DeclinationOrigin originOfRead(const QString& value) const;

    TabServices mServices;
    LinkService& mLink;
    std::unique_ptr<ModuleValues> mModuleValues;
    ModuleSettings mSettings;
    QString mPlaceFolder;
    std::optional<prefs::Place> mPlace;  // the remembered place
    // Where the declination about to be sent comes from, when it is not typed.
    std::optional<DeclinationOrigin> mPendingOrigin;
};
