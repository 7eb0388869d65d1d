// The configuration tab: every setting control sends one command and logs one line.
// While the configuration read fills these controls from the module's replies, the
// handlers stay silent (mReadConfiguration), so the module is not told what it just
// reported.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "../link/outgoingcommands.h"
#include "../ui/controls.h"
#include "../ui/wdwmain.h"
#include "modulevalues.h"

namespace {
using Handler = void (WdwMain::*)();

// One setting: the command, and its log line once it has left. A command the held
// line never let through is not logged as a change: its controls show the module's
// value again.
void sendSetting(WdwMain& window, const QByteArray& command, const QString& logLine,
                 const QList<QWidget*>& controls)
{
    CommandFate fate;
    fate.sent = [&window, logLine, controls] {
        window.NewSystemLogEvent(logLine);
        for (QWidget* control : controls) window.moduleValues().remember(control);
    };
    fate.notSent = [&window, controls] { window.ShowModuleValues(controls); };
    window.SendData(command, true, fate);
}

// The radio buttons of one setting: both show it.
QList<QWidget*> northReference(WdwMain& w) { return {w.RadioMagnetic, w.RadioTrue}; }
QList<QWidget*> headingUnits(WdwMain& w) { return {w.RadioCompassDegrees, w.RadioCompassMils}; }
QList<QWidget*> temperatureUnits(WdwMain& w) { return {w.RadioTemperatureCelsius, w.RadioTemperatureFahrenheit}; }
QList<QWidget*> outputMode(WdwMain& w) { return {w.RadioVaroMode, w.RadioRawMode}; }

// While the configuration read fills the controls, the handlers send nothing; what
// the module reported is remembered as its value.
bool reading(WdwMain& window, const QList<QWidget*>& controls)
{
    if (!window.mReadConfiguration) return false;
    for (QWidget* control : controls) window.moduleValues().remember(control);
    return true;
}

// The handler bound to a radio button's selection, or none for a button that has none.
Handler radioHandler(const WdwMain& w, const QRadioButton* radio)
{
    const std::pair<const QRadioButton*, Handler> table[] = {
        {w.RadioMagnetic, &WdwMain::RadioMagnetic_Action},
        {w.RadioTrue, &WdwMain::RadioTrue_Action},
        {w.RadioCompassDegrees, &WdwMain::RadioCompassDegrees_Action},
        {w.RadioCompassMils, &WdwMain::RadioCompassMils_Action},
        {w.RadioTemperatureCelsius, &WdwMain::RadioTemperatureCelsius_Action},
        {w.RadioTemperatureFahrenheit, &WdwMain::RadioTemperatureFahrenheit_Action},
        {w.RadioVaroMode, &WdwMain::RadioVaroMode_Action},
        {w.RadioRawMode, &WdwMain::RadioRawMode_Action},
    };
    for (const auto& [button, handler] : table)
        if (button == radio) return handler;
    return nullptr;
}

// Default sets each control from code and relies on its handler to tell the module.
// A control that already shows its default raises no notification, so its handler is
// run explicitly: the module ends with the defaults whatever the window showed, and
// every default goes out exactly once.
void setDefault(WdwMain& w, QRadioButton* radio) { w.SelectRadio(radio); }

void setDefault(WdwMain& w, QCheckBox* box, bool checked, Handler handler)
{
    if (box->isChecked() == checked)
        (w.*handler)();
    else
        box->setChecked(checked);
}

void setDefault(WdwMain& w, QComboBox* popup, int row, Handler handler)
{
    if (popup->currentIndex() == row)
        (w.*handler)();
    else
        popup->setCurrentIndex(row);
}
}  // namespace

void WdwMain::RadioMagnetic_Action()
{
    if (reading(*this, northReference(*this))) return;
    sendSetting(*this, "sn=m", QStringLiteral("Change north reference to magnetic north."), northReference(*this));
}

void WdwMain::RadioTrue_Action()
{
    if (reading(*this, northReference(*this))) return;
    sendSetting(*this, "sn=t", QStringLiteral("Change north reference to true north."), northReference(*this));
}

void WdwMain::EditDeclination_LostFocus()
{
    if (reading(*this, {EditDeclination})) return;
    // Sent as typed, unchecked: the module's reply is the check. A pasted line break
    // would end the command early and turn the rest into a second command, so carriage
    // returns and line feeds are dropped.
    QString declination = EditDeclination->text();
    declination.remove(QLatin1Char('\r'));
    declination.remove(QLatin1Char('\n'));
    sendSetting(*this, "mag_dec=" + declination.toUtf8(),
                QStringLiteral("Change declination angle to ") + declination +
                    QStringLiteral(" degrees."), {EditDeclination});
}

void WdwMain::PopupModuleBaudRate_Change()
{
    // Silent until the module's own rate has been read into the list.
    if (!mSetModuleBaudRate) return;
    const int row = PopupModuleBaudRate->currentIndex();
    if (row < 0) return;
    // The module switches once the command reaches it; the link is reopened a second
    // later at the computer's rate, which this does not change. A command the held line
    // never let through changed nothing: the list shows the module's rate again, and
    // the link stays as it was.
    const bool wasConnected = mConnected;
    mConnected = false;
    CommandFate fate;
    fate.sent = [this] {
        mModuleValues->remember(PopupModuleBaudRate);
        SetTimeoutEvent(1, 1000);
    };
    fate.notSent = [this, wasConnected] {
        mSetModuleBaudRate = false;  // from code: nothing to tell the module
        mModuleValues->restore(PopupModuleBaudRate);
        mSetModuleBaudRate = true;
        mConnected = mConnected || wasConnected;
        UpdateLinkControls();
    };
    SendData("b=" + QByteArray::number(row), true, fate);
    UpdateLinkControls();
}

void WdwMain::RadioCompassDegrees_Action()
{
    if (reading(*this, headingUnits(*this))) return;
    sendSetting(*this, "uc=d", QStringLiteral("Change heading units to degress."), headingUnits(*this));
}

void WdwMain::RadioCompassMils_Action()
{
    if (reading(*this, headingUnits(*this))) return;
    sendSetting(*this, "uc=m", QStringLiteral("Change heading units to mils."), headingUnits(*this));
}

void WdwMain::RadioTemperatureCelsius_Action()
{
    if (reading(*this, temperatureUnits(*this))) return;
    sendSetting(*this, "ut=c", QStringLiteral("Change temperature units to celsius."), temperatureUnits(*this));
}

void WdwMain::RadioTemperatureFahrenheit_Action()
{
    if (reading(*this, temperatureUnits(*this))) return;
    sendSetting(*this, "ut=f", QStringLiteral("Change temperature units to fahrenheit."), temperatureUnits(*this));
}

void WdwMain::CheckSingleCharacterHalt_Action()
{
    if (reading(*this, {CheckSingleCharacterHalt})) return;
    if (CheckSingleCharacterHalt->isChecked())
        sendSetting(*this, "halt=e", QStringLiteral("Enabled single character halt."), {CheckSingleCharacterHalt});
    else
        sendSetting(*this, "halt=d", QStringLiteral("Disabled single character halt."), {CheckSingleCharacterHalt});
}

void WdwMain::CheckDamping_Action()
{
    // Module "20" has no damping setting.
    if (reading(*this, {CheckDamping}) || mModuleID == QLatin1String("20")) return;
    if (CheckDamping->isChecked())
        sendSetting(*this, "damping=e", QStringLiteral("Enable damping."), {CheckDamping});
    else
        sendSetting(*this, "damping=d", QStringLiteral("Disable damping."), {CheckDamping});
}

void WdwMain::PopupDampsize_Change()
{
    if (reading(*this, {PopupDampsize}) || PopupDampsize->currentIndex() < 0) return;
    // The module takes the sample count, which is the row's text.
    const QString size = PopupDampsize->currentText();
    sendSetting(*this, "dampsize=" + size.toUtf8(),
                QStringLiteral("Change damping size to ") + size + QStringLiteral(" samples."), {PopupDampsize});
}

void WdwMain::PopupAsicPeriod_Change()
{
    const int row = PopupAsicPeriod->currentIndex();
    if (reading(*this, {PopupAsicPeriod}) || row < 0) return;
    // The module takes the row index; the log names the divider shown.
    sendSetting(*this, "ps=" + QByteArray::number(row),
                QStringLiteral("Change ASIC period to ") + PopupAsicPeriod->currentText() +
                    QStringLiteral("."), {PopupAsicPeriod});
}

void WdwMain::RadioVaroMode_Action()
{
    if (reading(*this, outputMode(*this))) return;
    sendSetting(*this, "sdo=t", QStringLiteral("Change output mode to Varo mode."), outputMode(*this));
}

void WdwMain::RadioRawMode_Action()
{
    if (reading(*this, outputMode(*this))) return;
    sendSetting(*this, "sdo=r", QStringLiteral("Change output mode to raw mode."), outputMode(*this));
}

void WdwMain::PushConfigurationDefault_Action()
{
    NewSystemLogEvent(QStringLiteral("Set module configuration to default"));
    // Also ends a configuration read still under way: its late replies must not
    // overwrite the defaults.
    mReadConfiguration = false;

    // The declination goes out through its lost-focus handler. The focus really moves
    // through the field, but the toolkit delivers focus events only while the window
    // is active, so the handler is run here, exactly once, rather than left to them.
    {
        const QSignalBlocker quiet(EditDeclination);
        EditDeclination->setFocus(Qt::OtherFocusReason);
        EditDeclination->setText(QStringLiteral("0.0"));
        if (QWidget* focused = focusWidget()) focused->clearFocus();
    }
    EditDeclination_LostFocus();

    setDefault(*this, RadioMagnetic);
    // Clearing a radio button sends nothing.
    RadioTrue->setChecked(!RadioMagnetic->isChecked());
    setDefault(*this, RadioCompassDegrees);
    setDefault(*this, RadioTemperatureCelsius);
    setDefault(*this, CheckSingleCharacterHalt, false, &WdwMain::CheckSingleCharacterHalt_Action);
    setDefault(*this, CheckDamping, false, &WdwMain::CheckDamping_Action);
    setDefault(*this, PopupDampsize, 1, &WdwMain::PopupDampsize_Change);
    setDefault(*this, PopupAsicPeriod, 4, &WdwMain::PopupAsicPeriod_Change);
    // The output mode and the module's line rate are not part of the defaults.
}

void WdwMain::ShowModuleValues(const QList<QWidget*>& controls)
{
    // From code, like the configuration read: the handlers stay silent.
    const bool wasReading = mReadConfiguration;
    mReadConfiguration = true;
    for (QWidget* control : controls) mModuleValues->restore(control);
    mReadConfiguration = wasReading;
}

void WdwMain::RememberModuleValues()
{
    // A control the reply left as it was raised no notification, so its handler did
    // not remember it: all of them are, once the read is complete.
    for (QWidget* control : std::initializer_list<QWidget*>{
             RadioMagnetic, RadioTrue, EditDeclination, RadioCompassDegrees, RadioCompassMils,
             RadioTemperatureCelsius, RadioTemperatureFahrenheit, CheckSingleCharacterHalt, CheckDamping,
             PopupDampsize, PopupAsicPeriod, RadioVaroMode, RadioRawMode})
        mModuleValues->remember(control);
}

void WdwMain::SelectRadio(QRadioButton* radio)
{
    if (!radio) return;
    if (!radio->isChecked()) {
        radio->setChecked(true);  // its selection runs the handler
        return;
    }
    // Already selected: Qt raises nothing, but the caller still wants the command.
    if (const Handler handler = radioHandler(*this, radio)) (this->*handler)();
}
