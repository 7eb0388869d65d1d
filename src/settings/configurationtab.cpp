#include "configurationtab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <utility>

#include "../link/clock.h"
#include "../link/linkservice.h"
#include "../link/outgoingcommands.h"
#include "../ui/controls.h"
#include "../ui/layoutkit.h"
#include "../ui/prompter.h"
#include "field/coordinates.h"
#include "modulevalues.h"

using namespace layout;
using wire::Reply;

namespace {
// Setting from code runs the controls' handlers; the read's flag keeps them quiet.
void setPair(QRadioButton* first, QRadioButton* second, bool firstSelected)
{
    // An exclusive radio button cannot be cleared directly: selecting its partner
    // clears it.
    first->setChecked(firstSelected);
    second->setChecked(!firstSelected);
}

// A row outside the list is ignored rather than selected.
void selectRow(QComboBox* popup, QByteArrayView value)
{
    if (const auto row = wire::rowNumber(value, popup->count())) popup->setCurrentIndex(*row);
}

void selectRowByText(QComboBox* popup, QByteArrayView value)
{
    const QString text = QString::fromLatin1(value);
    for (int row = 0; row < popup->count(); ++row) {
        if (popup->itemText(row) == text) {
            popup->setCurrentIndex(row);
            return;
        }
    }
}
}  // namespace

ConfigurationTab::ConfigurationTab(QWidget* page, const TabServices& services, const QString& placeFolder,
                                   QObject* parent)
    : QObject(parent), mServices(services), mLink(*services.link), mModuleValues(std::make_unique<ModuleValues>()),
      mPlaceFolder(placeFolder)
{
    // A file that is missing, too large, no text or no place leaves no place known; the
    // next look-up writes it anew.
    if (!mPlaceFolder.isEmpty()) mPlace = prefs::readPlace(mPlaceFolder);
    createControls(page);
    bindHandlers();
}

ConfigurationTab::~ConfigurationTab() = default;

void ConfigurationTab::createControls(QWidget* tab)
{
    const QWidget* content = mServices.content;
    GroupNorthReference = make<QGroupBox>(content, tab, "GroupNorthReference", {136, 152, 200, 100}, "North Reference");
    RadioMagnetic = make<QRadioButton>(content, GroupNorthReference, "RadioMagnetic", {152, 182, 80, 20}, "Magnetic");
    RadioMagnetic->setChecked(true);
    RadioTrue = make<QRadioButton>(content, GroupNorthReference, "RadioTrue", {243, 182, 80, 20}, "True");
    StaticText12 = label(content, GroupNorthReference, "StaticText12", "Declination", {152, 216, 75, 20});
    EditDeclination = make<EditField>(content, GroupNorthReference, "EditDeclination", {244, 215, 80, 22});
    EditDeclination->setFrame(true);
    EditDeclination->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Beside the field, outside the group: the group has no room left for it.
    PushDeclinationLookup =
        make<QPushButton>(content, tab, "PushDeclinationLookup", {344, 215, 80, 22}, QStringLiteral("Look up\u2026"));
    PushConfigurationDefault =
        make<QPushButton>(content, tab, "PushConfigurationDefault", {798, 579, 69, 20}, "Default");
    GroupReadingUnits = make<QGroupBox>(content, tab, "GroupReadingUnits", {478, 149, 320, 175}, "Reading Units");
    StaticText2 = label(content, GroupReadingUnits, "StaticText2", "Compass", {494, 187, 80, 20});
    // GroupBox3 and GroupBox5 only pair the unit radio buttons; they belong to the
    // tab, not to GroupReadingUnits, so disabling that group leaves them usable.
    GroupBox3 = make<QGroupBox>(content, tab, "GroupBox3", {585, 177, 200, 40}, "");
    RadioCompassDegrees = make<QRadioButton>(content, GroupBox3, "RadioCompassDegrees", {591, 187, 80, 20}, "Degrees");
    RadioCompassDegrees->setChecked(true);
    RadioCompassMils = make<QRadioButton>(content, GroupBox3, "RadioCompassMils", {683, 187, 80, 20}, "Mils");
    GroupBox5 = make<QGroupBox>(content, tab, "GroupBox5", {585, 230, 200, 40}, "");
    RadioTemperatureCelsius =
        make<QRadioButton>(content, GroupBox5, "RadioTemperatureCelsius", {591, 239, 80, 20}, "Celsius");
    RadioTemperatureCelsius->setChecked(true);
    RadioTemperatureFahrenheit =
        make<QRadioButton>(content, GroupBox5, "RadioTemperatureFahrenheit", {683, 239, 90, 20}, "Fahrenheit");
    StaticText4 = label(content, GroupReadingUnits, "StaticText4", "Temperature", {494, 238, 80, 20});
    GroupConfigurationOptions = make<QGroupBox>(content, tab, "GroupConfigurationOptions", {136, 259, 200, 65}, "Options");
    CheckSingleCharacterHalt = make<QCheckBox>(content, GroupConfigurationOptions, "CheckSingleCharacterHalt",
                                               {152, 289, 160, 20}, "Single character halt");
    GroupDamping = make<QGroupBox>(content, tab, "GroupDamping", {136, 336, 200, 100}, "Damping");
    StaticText10 = label(content, GroupDamping, "StaticText10", "Damp Size", {152, 397, 80, 20});
    QStringList sizes;
    for (int i = 1; i <= 20; ++i) sizes << QString::number(i);
    PopupDampsize = popup(content, GroupDamping, "PopupDampsize", {232, 398, 60, 20}, sizes, 0);
    CheckDamping = make<QCheckBox>(content, GroupDamping, "CheckDamping", {152, 365, 80, 20}, "Enabled");
    GroupBox1 = make<QGroupBox>(content, tab, "GroupBox1", {136, 448, 200, 65}, "ASIC Period Select");
    PopupAsicPeriod = popup(content, GroupBox1, "PopupAsicPeriod", {152, 478, 160, 20},
                            {"/32", "/64", "/128", "/256", "/512", "/1024", "/2048", "/4096"}, 0);
    GroupBox2 = make<QGroupBox>(content, tab, "GroupBox2", {136, 525, 200, 62}, "Output Mode");
    // Laid out 80 wide, too narrow for its caption in most system fonts, so the caption
    // was drawn smaller than its partner's: it reaches to its partner's edge instead.
    RadioVaroMode = make<QRadioButton>(content, GroupBox2, "RadioVaroMode", {152, 555, 92, 20}, "Varo Mode");
    RadioRawMode = make<QRadioButton>(content, GroupBox2, "RadioRawMode", {244, 555, 90, 20}, "Raw Mode");
}

void ConfigurationTab::matchOutputModeFonts()
{
    if (QFontInfo(RadioVaroMode->font()).pixelSize() < QFontInfo(RadioRawMode->font()).pixelSize() ||
        RadioVaroMode->font().stretch() < RadioRawMode->font().stretch())
        RadioRawMode->setFont(RadioVaroMode->font());
    else
        RadioVaroMode->setFont(RadioRawMode->font());
}

void ConfigurationTab::bindHandlers()
{
    // The plain values follow every change, by the user or by code, before any
    // handler runs.
    connect(CheckSingleCharacterHalt, &QCheckBox::toggled, this, [this](bool on) { mSettings.singleCharacterHalt = on; });
    connect(RadioCompassMils, &QRadioButton::toggled, this, [this](bool on) { mSettings.mils = on; });
    connect(RadioVaroMode, &QRadioButton::toggled, this, [this](bool on) { mSettings.varoMode = on; });
    connect(RadioTrue, &QRadioButton::toggled, this, [this](bool on) {
        mSettings.trueNorth = on;
        emit northChanged();
    });

    // Radio buttons act when they become selected, by the user or by code; check boxes
    // on every change of value; lists on every change of row.
    const auto onSelected = [this](QRadioButton* radio, Handler handler) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    const auto onToggled = [this](QCheckBox* box, Handler handler) {
        connect(box, &QCheckBox::toggled, this, [this, handler](bool) { (this->*handler)(); });
    };
    const auto onRowChanged = [this](QComboBox* popup, Handler handler) {
        connect(popup, &QComboBox::currentIndexChanged, this, [this, handler](int) { (this->*handler)(); });
    };
    onSelected(RadioMagnetic, &ConfigurationTab::RadioMagnetic_Action);
    onSelected(RadioTrue, &ConfigurationTab::RadioTrue_Action);
    connect(EditDeclination, &EditField::lostFocus, this, &ConfigurationTab::EditDeclination_LostFocus);
    connect(PushDeclinationLookup, &QPushButton::clicked, this, [this] { PushDeclinationLookup_Action(); });
    connect(PushConfigurationDefault, &QPushButton::clicked, this, [this] { PushConfigurationDefault_Action(); });
    onSelected(RadioCompassDegrees, &ConfigurationTab::RadioCompassDegrees_Action);
    onSelected(RadioCompassMils, &ConfigurationTab::RadioCompassMils_Action);
    onSelected(RadioTemperatureCelsius, &ConfigurationTab::RadioTemperatureCelsius_Action);
    onSelected(RadioTemperatureFahrenheit, &ConfigurationTab::RadioTemperatureFahrenheit_Action);
    onToggled(CheckSingleCharacterHalt, &ConfigurationTab::CheckSingleCharacterHalt_Action);
    onRowChanged(PopupDampsize, &ConfigurationTab::PopupDampsize_Change);
    onToggled(CheckDamping, &ConfigurationTab::CheckDamping_Action);
    onRowChanged(PopupAsicPeriod, &ConfigurationTab::PopupAsicPeriod_Change);
    onSelected(RadioVaroMode, &ConfigurationTab::RadioVaroMode_Action);
    onSelected(RadioRawMode, &ConfigurationTab::RadioRawMode_Action);
}

// ---------------------------------------------------------------- the link's replies

void ConfigurationTab::settingRead(Reply reply, QByteArrayView value)
{
    switch (reply) {
    case Reply::NorthReference:
        setPair(RadioMagnetic, RadioTrue, wire::valueIs(value, "m"));
        return;
    case Reply::SingleCharHalt:
        CheckSingleCharacterHalt->setChecked(wire::valueIs(value, "e"));
        return;
    case Reply::HeadingUnit:
        setPair(RadioCompassDegrees, RadioCompassMils, wire::valueIs(value, "d"));
        return;
    case Reply::TemperatureUnit:
        setPair(RadioTemperatureCelsius, RadioTemperatureFahrenheit, wire::valueIs(value, "c"));
        return;
    case Reply::Declination:
        EditDeclination->setText(QString::fromLatin1(value));
        mSettings.declination = EditDeclination->text();
        mSettings.declinationOrigin = originOfRead(mSettings.declination);
        emit northChanged();
        return;
    case Reply::Damping:
        CheckDamping->setChecked(wire::valueIs(value, "e"));
        return;
    case Reply::DampSize:
        selectRowByText(PopupDampsize, value);
        return;
    case Reply::AsicPeriod:
        selectRow(PopupAsicPeriod, value);
        return;
    case Reply::OutputMode:
        setPair(RadioVaroMode, RadioRawMode, wire::valueIs(value, "t"));
        return;
    default:
        return;
    }
}

void ConfigurationTab::moduleIdentified(bool module20)
{
    RadioTemperatureCelsius->setEnabled(!module20);
    RadioTemperatureFahrenheit->setEnabled(!module20);
    CheckDamping->setEnabled(!module20);
    PopupDampsize->setEnabled(!module20);
}

void ConfigurationTab::setModuleControlsEnabled(bool enabled)
{
    // A group box carries its contents with it.
    for (QWidget* control : std::initializer_list<QWidget*>{GroupNorthReference, PushDeclinationLookup,
                                                            GroupReadingUnits, GroupConfigurationOptions,
                                                            PushConfigurationDefault, GroupDamping})
        control->setEnabled(enabled);
}

// ---------------------------------------------------------------- handlers

void ConfigurationTab::sendSetting(const QByteArray& command, const QString& logLine, const QList<QWidget*>& controls,
                                   std::function<void()> alsoWhenSent)
{
    // A command the held line never let through is not logged as a change: its
    // controls show the module's value again.
    CommandFate fate;
    fate.sent = [this, logLine, controls, alsoWhenSent = std::move(alsoWhenSent)] {
        mServices.log(logLine);
        for (QWidget* control : controls) mModuleValues->remember(control);
        if (alsoWhenSent) alsoWhenSent();
    };
    fate.notSent = [this, controls] { ShowModuleValues(controls); };
    mLink.SendData(command, true, fate);
}

bool ConfigurationTab::reading(const QList<QWidget*>& controls)
{
    if (!mLink.mReadConfiguration) return false;
    for (QWidget* control : controls) mModuleValues->remember(control);
    return true;
}

ConfigurationTab::Handler ConfigurationTab::radioHandler(const QRadioButton* radio) const
{
    const std::pair<const QRadioButton*, Handler> table[] = {
        {RadioMagnetic, &ConfigurationTab::RadioMagnetic_Action},
        {RadioTrue, &ConfigurationTab::RadioTrue_Action},
        {RadioCompassDegrees, &ConfigurationTab::RadioCompassDegrees_Action},
        {RadioCompassMils, &ConfigurationTab::RadioCompassMils_Action},
        {RadioTemperatureCelsius, &ConfigurationTab::RadioTemperatureCelsius_Action},
        {RadioTemperatureFahrenheit, &ConfigurationTab::RadioTemperatureFahrenheit_Action},
        {RadioVaroMode, &ConfigurationTab::RadioVaroMode_Action},
        {RadioRawMode, &ConfigurationTab::RadioRawMode_Action},
    };
    for (const auto& [button, handler] : table)
        if (button == radio) return handler;
    return nullptr;
}

void ConfigurationTab::RadioMagnetic_Action()
{
    if (reading({RadioMagnetic, RadioTrue})) return;
    sendSetting("sn=m", QStringLiteral("Change north reference to magnetic north."), {RadioMagnetic, RadioTrue});
}

void ConfigurationTab::RadioTrue_Action()
{
    if (reading({RadioMagnetic, RadioTrue})) return;
    sendSetting("sn=t", QStringLiteral("Change north reference to true north."), {RadioMagnetic, RadioTrue});
}

void ConfigurationTab::EditDeclination_LostFocus()
{
    // Typed, unless Default or a look-up put it there.
    const DeclinationOrigin origin =
        std::exchange(mPendingOrigin, std::nullopt).value_or(DeclinationOrigin{DeclinationOrigin::Kind::Typed, {}, {}});
    if (reading({EditDeclination})) return;
    // Sent as typed, unchecked: the module's reply is the check. A pasted line break
    // would end the command early and turn the rest into a second command, so carriage
    // returns and line feeds are dropped.
    QString declination = EditDeclination->text();
    declination.remove(QLatin1Char('\r'));
    declination.remove(QLatin1Char('\n'));
    sendSetting("mag_dec=" + declination.toUtf8(),
                QStringLiteral("Change declination angle to ") + declination + QStringLiteral(" degrees."),
                {EditDeclination}, [this, declination, origin] {
                    mSettings.declination = declination;
                    mSettings.declinationOrigin = origin;
                    emit northChanged();
                });
}

QDate ConfigurationTab::today() const
{
    return mServices.clock ? mServices.clock->now().date() : QDate::currentDate();
}

std::optional<fieldlookup::Entry> ConfigurationTab::placeToday() const
{
    if (!mPlace) return std::nullopt;
    return fieldlookup::Entry{mPlace->latitude, mPlace->longitude, mPlace->height, fieldlookup::dateText(today())};
}

DeclinationOrigin ConfigurationTab::originOfRead(const QString& value) const
{
    if (mPlace && !mPlace->declination.isEmpty()) {
        const std::optional<double> read = field::parseDecimal(value.toStdString());
        const std::optional<double> set = field::parseDecimal(mPlace->declination.toStdString());
        if (read && set && *read == *set) {
            const fieldlookup::Entry place{mPlace->latitude, mPlace->longitude, mPlace->height, mPlace->date};
            return {DeclinationOrigin::Kind::LookedUp, fieldlookup::placeText(place), mPlace->date};
        }
    }
    return {};
}

// The magnetic model's declination for a place and day, sent as a typed one is: the
// same command, the same log line, through the same handler.
void ConfigurationTab::PushDeclinationLookup_Action()
{
    fieldlookup::Entry start;
    if (mPlace) {
        start.latitude = mPlace->latitude;
        start.longitude = mPlace->longitude;
        if (!mPlace->height.trimmed().isEmpty()) start.height = mPlace->height;
    }
    start.date = fieldlookup::dateText(today());
    const std::optional<fieldlookup::Entry> used = mServices.prompter->lookUpDeclination(start);
    if (!used) return;
    const fieldlookup::Lookup lookup = fieldlookup::lookUp(*used);
    const std::optional<QString> value = fieldlookup::moduleDeclination(lookup);
    if (!value) return;  // the dialog offers no Use then
    const QString day = fieldlookup::dateText(lookup.date);

    // The place is the user's, whatever becomes of the command.
    mPlace = prefs::Place{used->latitude, used->longitude, used->height, day, *value};
    if (!mPlaceFolder.isEmpty())
        if (const QString why = prefs::writePlace(mPlaceFolder, *mPlace); !why.isEmpty())
            mServices.log(QStringLiteral("Could not write place file %1: %2").arg(prefs::placePath(mPlaceFolder), why));
    emit placeChanged();

    mPendingOrigin = DeclinationOrigin{DeclinationOrigin::Kind::LookedUp, fieldlookup::placeText(*used), day};
    EditDeclination->setText(*value);
    EditDeclination_LostFocus();
}

void ConfigurationTab::RadioCompassDegrees_Action()
{
    if (reading({RadioCompassDegrees, RadioCompassMils})) return;
    sendSetting("uc=d", QStringLiteral("Change heading units to degress."), {RadioCompassDegrees, RadioCompassMils});
}

void ConfigurationTab::RadioCompassMils_Action()
{
    if (reading({RadioCompassDegrees, RadioCompassMils})) return;
    sendSetting("uc=m", QStringLiteral("Change heading units to mils."), {RadioCompassDegrees, RadioCompassMils});
}

void ConfigurationTab::RadioTemperatureCelsius_Action()
{
    const QList<QWidget*> pair{RadioTemperatureCelsius, RadioTemperatureFahrenheit};
    if (reading(pair)) return;
    sendSetting("ut=c", QStringLiteral("Change temperature units to celsius."), pair);
}

void ConfigurationTab::RadioTemperatureFahrenheit_Action()
{
    const QList<QWidget*> pair{RadioTemperatureCelsius, RadioTemperatureFahrenheit};
    if (reading(pair)) return;
    sendSetting("ut=f", QStringLiteral("Change temperature units to fahrenheit."), pair);
}

void ConfigurationTab::CheckSingleCharacterHalt_Action()
{
    if (reading({CheckSingleCharacterHalt})) return;
    if (CheckSingleCharacterHalt->isChecked())
        sendSetting("halt=e", QStringLiteral("Enabled single character halt."), {CheckSingleCharacterHalt});
    else
        sendSetting("halt=d", QStringLiteral("Disabled single character halt."), {CheckSingleCharacterHalt});
}

void ConfigurationTab::CheckDamping_Action()
{
    // Module "20" has no damping setting.
    if (reading({CheckDamping}) || mLink.module20()) return;
    if (CheckDamping->isChecked())
        sendSetting("damping=e", QStringLiteral("Enable damping."), {CheckDamping});
    else
        sendSetting("damping=d", QStringLiteral("Disable damping."), {CheckDamping});
}

void ConfigurationTab::PopupDampsize_Change()
{
    if (reading({PopupDampsize}) || PopupDampsize->currentIndex() < 0) return;
    // The module takes the sample count, which is the row's text.
    const QString size = PopupDampsize->currentText();
    sendSetting("dampsize=" + size.toUtf8(), QStringLiteral("Change damping size to ") + size + QStringLiteral(" samples."),
                {PopupDampsize});
}

void ConfigurationTab::PopupAsicPeriod_Change()
{
    const int row = PopupAsicPeriod->currentIndex();
    if (reading({PopupAsicPeriod}) || row < 0) return;
    // The module takes the row index; the log names the divider shown.
    sendSetting("ps=" + QByteArray::number(row),
                QStringLiteral("Change ASIC period to ") + PopupAsicPeriod->currentText() + QStringLiteral("."),
                {PopupAsicPeriod});
}

void ConfigurationTab::RadioVaroMode_Action()
{
    if (reading({RadioVaroMode, RadioRawMode})) return;
    sendSetting("sdo=t", QStringLiteral("Change output mode to Varo mode."), {RadioVaroMode, RadioRawMode});
}

void ConfigurationTab::RadioRawMode_Action()
{
    if (reading({RadioVaroMode, RadioRawMode})) return;
    sendSetting("sdo=r", QStringLiteral("Change output mode to raw mode."), {RadioVaroMode, RadioRawMode});
}

// Default sets each control from code and relies on its handler to tell the module.
// A control that already shows its default raises no notification, so its handler is
// run explicitly: the module ends with the defaults whatever the window showed, and
// every default goes out exactly once.
void ConfigurationTab::setDefault(QCheckBox* box, bool checked, Handler handler)
{
    if (box->isChecked() == checked)
        (this->*handler)();
    else
        box->setChecked(checked);
}

void ConfigurationTab::setDefault(QComboBox* popup, int row, Handler handler)
{
    if (popup->currentIndex() == row)
        (this->*handler)();
    else
        popup->setCurrentIndex(row);
}

void ConfigurationTab::PushConfigurationDefault_Action()
{
    mServices.log(QStringLiteral("Set module configuration to default"));
    // Also ends a configuration read still under way: its late replies must not
    // overwrite the defaults.
    mLink.mReadConfiguration = false;

    // The declination goes out through its lost-focus handler. The focus really moves
    // through the field, but the toolkit delivers focus events only while the window
    // is active, so the handler is run here, exactly once, rather than left to them.
    {
        const QSignalBlocker quiet(EditDeclination);
        EditDeclination->setFocus(Qt::OtherFocusReason);
        EditDeclination->setText(QStringLiteral("0.0"));
        if (QWidget* focused = EditDeclination->window()->focusWidget()) focused->clearFocus();
    }
    mPendingOrigin = DeclinationOrigin{DeclinationOrigin::Kind::Default, {}, {}};
    EditDeclination_LostFocus();

    SelectRadio(RadioMagnetic);
    // Clearing a radio button sends nothing.
    RadioTrue->setChecked(!RadioMagnetic->isChecked());
    SelectRadio(RadioCompassDegrees);
    SelectRadio(RadioTemperatureCelsius);
    setDefault(CheckSingleCharacterHalt, false, &ConfigurationTab::CheckSingleCharacterHalt_Action);
    setDefault(CheckDamping, false, &ConfigurationTab::CheckDamping_Action);
    setDefault(PopupDampsize, 1, &ConfigurationTab::PopupDampsize_Change);
    setDefault(PopupAsicPeriod, 4, &ConfigurationTab::PopupAsicPeriod_Change);
    // The output mode and the module's line rate are not part of the defaults.
}

void ConfigurationTab::ShowModuleValues(const QList<QWidget*>& controls)
{
    // From code, like the configuration read: the handlers stay silent.
    const bool wasReading = mLink.mReadConfiguration;
    mLink.mReadConfiguration = true;
    for (QWidget* control : controls) mModuleValues->restore(control);
    mLink.mReadConfiguration = wasReading;
}

void ConfigurationTab::RememberModuleValues()
{
    // A control the reply left as it was raised no notification, so its handler did
    // not remember it: all of them are, once the read is complete.
    for (QWidget* control : std::initializer_list<QWidget*>{
             RadioMagnetic, RadioTrue, EditDeclination, RadioCompassDegrees, RadioCompassMils,
             RadioTemperatureCelsius, RadioTemperatureFahrenheit, CheckSingleCharacterHalt, CheckDamping,
             PopupDampsize, PopupAsicPeriod, RadioVaroMode, RadioRawMode})
        mModuleValues->remember(control);
}

void ConfigurationTab::SelectRadio(QRadioButton* radio)
{
    if (!radio) return;
    if (!radio->isChecked()) {
        radio->setChecked(true);  // its selection runs the handler
        return;
    }
    // Already selected: Qt raises nothing, but the caller still wants the command.
    if (const Handler handler = radioHandler(radio)) (this->*handler)();
}
