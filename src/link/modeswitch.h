#pragma once
// A mode the window switches on and off with commands to the module (test mode, data
// logging, the calibration). The window shows the switch at once, but the module is
// switched only once the commands have left. Should they be given up on a held line,
// the window goes back to what the module is doing: the state shown before the first
// switch still waiting, or the one the last switch that left brought.
#include <QtGlobal>

#include <functional>

#include "outgoingcommands.h"

class ModeSwitch {
public:
    using Show = std::function<void()>;

    // The window switched from the state `before` puts back to the one `after` puts
    // back. Returns the fate of the switch's last command: once it has left, `done`
    // runs (the log line, say); if it is given up, the module's state is shown.
    CommandFate switched(Show before, Show after, std::function<void()> done);
    // The window ended the mode on its own (a tab left, the link closed): switches
    // still waiting no longer change what it shows; their `done` still runs.
    void leave();
    bool waiting() const { return mWaiting > 0; }

private:
    int mWaiting = 0;
    quint64 mGeneration = 0;
    Show mModuleState;
};
