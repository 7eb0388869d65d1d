#include <QCheckBox>
#include <QPushButton>
#include <charconv>

#include "../link/modeswitch.h"
#include "../link/outgoingcommands.h"
#include "../readings/tableexport.h"
#include "../ui/prompter.h"
#include "../ui/controls.h"
#include "../ui/wdwmain.h"
#include "calibrationreport.h"

namespace {
// The stored points, as far as both arrays hold them.
qsizetype storedPoints(const WdwMain& w)
{
    return std::min({qsizetype(w.mUserCalDataCount), w.mUserCalDataX.size(), w.mUserCalDataY.size()});
}

// The shortest text that reads back as the same single-precision value.
void appendReading(QByteArray& line, float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    line.append(text, end - text);
}

// What the Calibration tab shows of the calibration now, to be put back as it is.
ModeSwitch::Show calibrationShown(WdwMain& w)
{
    return [&w, calibrating = w.mUserCalibration, haltSent = w.mCalibrationHaltSent,
            caption = w.PushCalibrationStart->text()] {
        w.mUserCalibration = calibrating;
        w.mCalibrationHaltSent = haltSent;
        w.PushCalibrationStart->setText(caption);
    };
}
}  // namespace

// One button for both halves; the flag decides, not the caption: in the Stopping
// state the caption already reads "Start" but a press stops again. The log line and
// the report wait for the commands to leave; a half given up on a held line did not
// happen, and the button shows what the module is doing.
void WdwMain::PushCalibrationStart_Action()
{
    ModeSwitch::Show before = calibrationShown(*this);
    if (!mUserCalibration) {
        PushCalibrationStart->setText(QStringLiteral("Stop"));
        mUserCalibration = true;
        mCalibrationHaltSent = false;
        const CommandFate fate = mCalibrationSwitch->switched(std::move(before), calibrationShown(*this), [this] {
            NewSystemLogEvent(QStringLiteral("Started user calibration."));
            mCalibrationReport->started(mUserCalDataX.constData(), mUserCalDataY.constData(), storedPoints(*this));
        });
        SendData("em=e", true);
        SendData("mpcal=e", true, fate);
    } else {
        PushCalibrationStart->setText(QStringLiteral("Start"));
        mCalibrationHaltSent = true;
        const CommandFate fate = mCalibrationSwitch->switched(std::move(before), calibrationShown(*this), [this] {
            NewSystemLogEvent(QStringLiteral("Stopped user calibration."));
            mCalibrationReport->stopped(mUserCalDataX.constData(), mUserCalDataY.constData(), storedPoints(*this));
        });
        SendData("h", !CheckSingleCharacterHalt->isChecked(), fate);
    }
}

void WdwMain::PushCalibrationClear_Action()
{
    // The module's stored calibration goes at once and cannot be had back.
    if (!mEnv.prompter->question(QStringLiteral("Erase the calibration stored in the module?"))) return;
    NewSystemLogEvent(QStringLiteral("Clearing calibration"));
    SendData("cc", true);
    mUserCalDataCount = 0;
    mCalibrationReport->reset();
    CanvasUserCalGraph->clearBackdropAndRepaint();
}

// The collected points as tab-separated text: index, X, Y.
void WdwMain::PushCalibrationExport_Action()
{
    exportList(this, mEnv.prompter, QStringLiteral("ZunoStudioCalibration"), [this] {
        ExportedList list;
        list.headings = {QStringLiteral("Index"), QStringLiteral("X"), QStringLiteral("Y")};
        list.rows = storedPoints(*this);
        list.appendRow = [this](qsizetype row, QByteArray& line) {
            line += QByteArray::number(row);
            line += '\t';
            appendReading(line, mUserCalDataX.at(row));
            line += '\t';
            appendReading(line, mUserCalDataY.at(row));
            line += '\t';
        };
        const quint64 generation = mCalibrationReport->generation();
        list.stillThere = [this, generation] { return mCalibrationReport->generation() == generation; };
        return list;
    });
}
