#pragma once
// A real main window on a simulated module whose time the test steps: the stored port
// is the module, opened at start-up; nothing happens between the test's steps.
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "fixedclock.h"
#include "link/portlist.h"
#include "prefsfile.h"
#include "scriptedprompter.h"
#include "steppedmoduleport.h"
#include "windowparts.h"

struct SteppedWindow {
    explicit SteppedWindow(std::unique_ptr<SteppedModulePort> module = std::make_unique<SteppedModulePort>())
    {
        preferencesWritten = writePreferencesForFirstPort(folder.path());
        port = static_cast<SteppedModulePort*>(ports.add(std::move(module)));
        WdwMainEnvironment env;
        env.ports = &ports;
        env.prompter = &prompter;
        env.clock = &clock;
        env.preferencesFolder = folder.path();
        window = std::make_unique<WdwMain>(env);
        window->allowClose();
    }

    // Time passes in steps of the dispatcher's 10 ms, on the module's and the window's
    // clocks alike, for at most `seconds` or until `until` holds (then true).
    bool run(double seconds, const std::function<bool()>& until = {})
    {
        for (double t = 0; t < seconds * 1000; t += 10) {
            port->step(10);
            clock.fixTicks(qint64(port->nowMs() * 60 / 1000));
            window->link()->TimerSerialControl_Action();
            if (until && until()) return true;
        }
        return false;
    }

    QTemporaryDir folder;
    bool preferencesWritten = false;
    PortList ports;
    SteppedModulePort* port = nullptr;
    ScriptedPrompter prompter;
    FixedClock clock;
    std::unique_ptr<WdwMain> window;
};
