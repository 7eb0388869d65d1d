// What the user may touch: leaving a tab ends what it was doing, and the controls that
// talk to the module follow the link.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "../link/modeswitch.h"
#include "../readings/datalogmodel.h"
#include "wdwmain.h"

namespace {
constexpr int kCalibrationTab = 2;
constexpr int kTestTab = 3;
constexpr int kDataLoggerTab = 4;

// Where the 3D view lives while the Test tab is shown, in window coordinates.
constexpr QRect kView3DShown(479, 155, 378, 414);

}  // namespace

void WdwMain::TabMain_Change()
{
    // The handler's own assignments of the tab come back here, nested.
    if (mSkipThisTabChange) return;
    mNewTab = TabMain->currentIndex();

    switch (mPrevTab) {
    case kCalibrationTab:
        if (!mUserCalibration) break;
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
        PushCalibrationStart_Action();
        TabMain->setCurrentIndex(mNewTab);
        mSkipThisTabChange = false;
        break;

    case kTestTab:
        mSkipThisTabChange = true;
        TabMain->setCurrentIndex(kTestTab);
        TabMain->repaint();
        // A 3D view can draw over its siblings, so it is parked as a single pixel in
        // the inner bottom-right corner of its group box rather than hidden.
        if (View3DHelicopter) {
            const QRect group = contentGeometry(Group3DModel);
            setContentGeometry(View3DHelicopter, QRect(group.left() + group.width() - 2,
                                                       group.top() + group.height() - 2, 1, 1));
        }
        TabMain->repaint();
        TabMain->setCurrentIndex(mNewTab);
        mSkipThisTabChange = false;
        // Ended as its Stop button ends it: a module left streaming would freeze the
        // digits behind a "Go" and swallow what the next tab sends.
        if (mTestGoing) PushTestGo_Action();
        PushTestGo->setText(QStringLiteral("Go"));
        // Off here, whatever the module does: a switch given up later changes nothing.
        mTestSwitch->leave();
        break;

    case kDataLoggerTab:
        // As its Stop button does: rows must not keep coming in behind a "Go".
        if (mDataLogging) {
            PushDataLogGo_Action();
        } else {
            PushDataLogGo->setText(QStringLiteral("Go"));
            ListData->setEnabled(mConnected);
        }
        mDataLogSwitch->leave();
        break;

    default:
        break;
    }
    if (mNewTab != mPrevTab) emit tabLeft(mPrevTab);

    if (mNewTab == kTestTab) {
        if (View3DHelicopter) setContentGeometry(View3DHelicopter, kView3DShown);
        if (mView3D) {
            mView3D->setBackgroundColor(WindowBackgroundColour());
            mView3D->redraw();
        }
        TabMain->repaint();
    }

    mPrevTab = TabMain->currentIndex();
    emit tabEntered(mPrevTab);
}

void WdwMain::ModuleControls(bool enabled)
{
    // A group box carries its contents with it.
    QWidget* const controls[] = {
        GroupModuleBaudRate, GroupNorthReference, GroupReadingUnits, GroupConfigurationOptions,
        PushConfigurationDefault, GroupDamping, PushCalibrationStart, PushCalibrationClear,
        GroupReadings, Group3DModel, ListData, ListDataLog,
        StaticHeading, StaticDataLogHeading, CheckDataLogAutoScroll, PushDataLogClear,
        PushDataLogGo, PushDataLogExport,
    };
    // The logged rows are the user's, not the module's: while there are any, a lost
    // module must not lock them in, so they stay readable and can be exported.
    const bool rowsKept = mDataLogModel && mDataLogModel->storedRowCount() > 0;
    for (QWidget* control : controls)
        control->setEnabled(enabled || (rowsKept && (control == ListDataLog || control == PushDataLogExport)));
    emit moduleControlsChanged(enabled);
}
