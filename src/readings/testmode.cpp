#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "../ui/wdwmain.h"
#include "headingevaluation.h"

// Only starts and stops; the steps up to "go" follow the module's replies in the
// dispatcher, one per acknowledgement.
void WdwMain::PushTestGo_Action()
{
    if (!mTestGoing) {
        PushTestGo->setText(QStringLiteral("Stop"));
        mHeadingEvaluation->start(RadioCompassMils->isChecked());
        SetTestMode(true);
    } else {
        PushTestGo->setText(QStringLiteral("Go"));
        mHeadingEvaluation->stop();
        SetTestMode(false);
    }
}

void WdwMain::SetTestMode(bool on)
{
    const bool singleCharacterHalt = CheckSingleCharacterHalt->isChecked();
    mTestGoing = on;
    SendData("h", !singleCharacterHalt);
    if (on) {
        SendData("", true);  // completes a halt sent as a single byte
        SendData("ec=e", true);
        NewSystemLogEvent(QStringLiteral("Started test mode."));
    } else {
        NewSystemLogEvent(QStringLiteral("Stopped test mode."));
    }
}
