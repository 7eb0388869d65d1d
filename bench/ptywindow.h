#pragma once
// The window for the pseudo-terminal benchmarks: a pseudo-terminal the benchmark holds
// the master side of (it plays the module), and the window with the slave as its stored
// port at 57600 bit/s, opened through the real serial backend.
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <pty.h>
#include <unistd.h>

#include "fixedclock.h"
#include "link/portlist.h"
#include "link/qtserialport.h"
#include "scriptedprompter.h"
#include "windowparts.h"

struct PtyWindow {
    int master = -1;
    int slave = -1;
    QTemporaryDir folder;
    PortList ports;
    ScriptedPrompter prompter;
    FixedClock clock;
    std::unique_ptr<WdwMain> window;

    // False, said on the standard error, when the pseudo-terminal or the preferences
    // file cannot be made.
    bool open()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            return false;
        }
        QFile prefs(folder.filePath("DravikStudio.pref"));
        if (!prefs.open(QIODevice::WriteOnly) || prefs.write("SERIALPORT:0\nBAUDRATE:8\n") < 0) {
            std::fprintf(stderr, "cannot write the preferences file\n");
            return false;
        }
        prefs.close();
        ports.add(std::make_unique<QtSerialPort>("pty", QString::fromLocal8Bit(name)));
        window = std::make_unique<WdwMain>(WdwMainEnvironment{&ports, &prompter, &clock, folder.path(), {}});
        return true;
    }

    ~PtyWindow()
    {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
};
