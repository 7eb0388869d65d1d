// The window's open and close handlers and the preferences file: the link settings go
// to the Connection tab, the display settings to the Test and Data Logger tabs.

#include "../link/linkservice.h"
#include "../prefs/modulefile.h"
#include "../prefs/preferences.h"
#include "../prefs/preferencesstore.h"
#include "../readings/dataloggertab.h"
#include "../readings/testtab.h"
#include "../settings/calibrationtab.h"
#include "connectiontab.h"
#include "wdwmain.h"

void WdwMain::WdwMain_Open()
{
    mConnection->beginOpen();
    NewSystemLogEvent(QStringLiteral("Checking preference file"));
    const PreferencesFile file = ReadPreferenceFile(true);
    mSavedModule = prefs::readModule(mEnv.preferencesFolder);
    mConnection->rememberModule(mSavedModule);
    mConnection->finishOpen(file == PreferencesFile::Read, file == PreferencesFile::Missing);

    mCalibration->mUserCalDataCount = 0;
    mLink->mReadConfiguration = true;
    mPrevTab = 0;
    mSkipThisTabChange = false;
    mLink->mUserCalibration = false;
    mLink->mTestGoing = false;
    mLink->mDataLogging = false;
    mLink->mDataLoggingNow = false;
    mLink->mError = false;
    mLink->mReadDravikInfo = false;

    CheckPreferenceFile(false);

    mLink->mModuleID.clear();
}

void WdwMain::WdwMain_Close()
{
    UpdatePreferenceFile();
}

bool WdwMain::CheckPreferenceFile(bool linkSettings)
{
    return ReadPreferenceFile(linkSettings) == PreferencesFile::Read;
}

WdwMain::PreferencesFile WdwMain::ReadPreferenceFile(bool linkSettings)
{
    // A file that cannot be used is said once, at the first of the two reads; the
    // window starts as if there were no file.
    const PreferencesStore::Reading file = PreferencesStore(mEnv.preferencesFolder).read(linkSettings);
    switch (file.outcome) {
    case PreferencesStore::Outcome::Missing:
        return PreferencesFile::Missing;
    case PreferencesStore::Outcome::Refused:
        if (linkSettings) NewSystemLogEvent(file.refusal);
        return PreferencesFile::Refused;
    case PreferencesStore::Outcome::Read:
        break;
    }
    if (linkSettings) {
        mConnection->takeLinkPreferences(prefs::parseLinkSettings(file.text, mConnection->mComputerBaudRate.size()));
        return PreferencesFile::Read;
    }
    const prefs::DisplaySettings display =
        prefs::parseDisplaySettings(file.text, mDataLogger->wordCount());
    if (display.contrast) mTest->takeContrastPreference(*display.contrast);
    mDataLogger->takeDisplayPreferences(display);
    return PreferencesFile::Read;
}

void WdwMain::UpdatePreferenceFile()
{
    prefs::Preferences preferences;
    preferences.serialPort = mConnection->mSerialPort;
    preferences.portName = mConnection->mSerialPortName.toUtf8();
    preferences.baudRateRow = mConnection->computerRateRow();
    preferences.contrast = mTest->contrast();
    preferences.autoScroll = mDataLogger->autoScroll();
    preferences.dataRows = mDataLogger->selectedWords();
    if (const QString failure = PreferencesStore(mEnv.preferencesFolder).write(preferences); !failure.isEmpty())
        NewSystemLogEvent(failure);
}
