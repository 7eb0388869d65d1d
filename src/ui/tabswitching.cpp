// What the user may touch: leaving a tab ends what it was doing, and the controls that
// talk to the module follow the link.
#include <QTabWidget>

#include "../link/linkservice.h"
#include "../readings/dataloggertab.h"
#include "../readings/headingswing.h"
#include "../readings/testtab.h"
#include "../settings/calibrationtab.h"
#include "../settings/configurationtab.h"
#include "connectiontab.h"
#include "wdwmain.h"

namespace {
constexpr int kCalibrationTab = 2;
constexpr int kTestTab = 3;
constexpr int kDataLoggerTab = 4;
}  // namespace

void WdwMain::TabMain_Change()
{
    // The handler's own assignments of the tab come back here, nested.
    if (mSkipThisTabChange) return;
    mNewTab = TabMain->currentIndex();

    switch (mPrevTab) {
    case kCalibrationTab:
        if (!mLink->mUserCalibration) break;
        // The question is asked over the Calibration tab, where the calibration runs.
        mSkipThisTabChange = true;
        TabMain->setCurrentIndex(mPrevTab);
        TabMain->repaint();
        if (!(mEnv.prompter &&
              mEnv.prompter->question(QStringLiteral(
                  "Calibration is not complete. Do you want to stop the calibration?")))) {
            mNewTab = mPrevTab;
            mSkipThisTabChange = false;
            return;
        }
        // Yes: stop it as its Stop button does, then go where the user asked.
        mCalibration->PushCalibrationStart_Action();
        mCalibration->leave();
        TabMain->setCurrentIndex(mNewTab);
        mSkipThisTabChange = false;
        break;

    case kTestTab:
        mSkipThisTabChange = true;
        TabMain->setCurrentIndex(kTestTab);
        TabMain->repaint();
        mTest->parkView();
        TabMain->repaint();
        TabMain->setCurrentIndex(mNewTab);
        mSkipThisTabChange = false;
        mTest->leave();
        break;

    case kDataLoggerTab:
        mDataLogger->leave();
        break;

    default:
        break;
    }
    if (mNewTab != mPrevTab) emit tabLeft(mPrevTab);

    if (mNewTab == kTestTab) {
        mTest->enter();
        TabMain->repaint();
    }

    mPrevTab = TabMain->currentIndex();
    emit tabEntered(mPrevTab);
}

void WdwMain::ModuleControls(bool enabled)
{
    mConnection->setModuleControlsEnabled(enabled);
    mConfiguration->setModuleControlsEnabled(enabled);
    mCalibration->setModuleControlsEnabled(enabled);
    mTest->setModuleControlsEnabled(enabled);
    mDataLogger->setModuleControlsEnabled(enabled);
    emit moduleControlsChanged(enabled);
}

void WdwMain::EndModesOnLinkChange()
{
    mLink->endModes();
    if (mHeadingSwing) mHeadingSwing->streamEnded();
    mTest->linkChanged();
    mDataLogger->linkChanged();
    mCalibration->linkChanged();
}
