#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "../link/modeswitch.h"
#include "../ui/wdwmain.h"
#include "headingevaluation.h"

namespace {
// What the Test tab shows of the mode now, to be put back as it is.
ModeSwitch::Show testModeShown(WdwMain& w)
{
    return [&w, going = w.mTestGoing, caption = w.PushTestGo->text()] {
        w.mTestGoing = going;
        w.PushTestGo->setText(caption);
    };
}
}  // namespace

// Only starts and stops; the steps up to "go" follow the module's replies in the
// dispatcher, one per acknowledgement. A start or stop given up on a held line did not
// happen: the button shows what the module is doing.
void WdwMain::PushTestGo_Action()
{
    const bool on = !mTestGoing;
    ModeSwitch::Show before = testModeShown(*this);
    PushTestGo->setText(on ? QStringLiteral("Stop") : QStringLiteral("Go"));
    mTestGoing = on;
    ModeSwitch::Show after = testModeShown(*this);
    SetTestMode(on, mTestSwitch->switched(std::move(before), std::move(after),
                                          [this, on, mils = RadioCompassMils->isChecked()] {
                                              if (on)
                                                  mHeadingEvaluation->start(mils);
                                              else
                                                  mHeadingEvaluation->stop();
                                          }));
}

void WdwMain::SetTestMode(bool on)
{
    SetTestMode(on, CommandFate());
}

void WdwMain::SetTestMode(bool on, const CommandFate& fate)
{
    const bool singleCharacterHalt = CheckSingleCharacterHalt->isChecked();
    mTestGoing = on;
    // Logged once the last command has left: a switch given up is not claimed.
    CommandFate last = fate;
    last.sent = [this, on, sent = fate.sent] {
        NewSystemLogEvent(on ? QStringLiteral("Started test mode.") : QStringLiteral("Stopped test mode."));
        if (sent) sent();
    };
    if (on) {
        SendData("h", !singleCharacterHalt);
        SendData("", true);  // completes a halt sent as a single byte
        SendData("ec=e", true, last);
    } else {
        SendData("h", !singleCharacterHalt, last);
    }
}
