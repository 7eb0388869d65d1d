#pragma once
// A real main window wired to test doubles: one scripted port, a scripted prompter, a
// fixed clock, a scratch preferences folder and a 3D view that records instead of
// rendering. connect() puts the window where it is after the module answered and its
// configuration was read, without replaying that conversation.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "fixedclock.h"
#include "link/portlist.h"
#include "readings/view3d_recording.h"
#include "scriptedport.h"
#include "scriptedprompter.h"
#include "windowparts.h"

// A scripted port that also notes how many system log entries existed at each write,
// so a test can tell whether a command went out before or after its log line.
class WatchedPort : public ScriptedPort {
public:
    using ScriptedPort::ScriptedPort;
    bool write(const QByteArray& bytes) override
    {
        if (log) logRowsAtWrite.append(log->topLevelItemCount());
        return ScriptedPort::write(bytes);
    }
    QTreeWidget* log = nullptr;
    QList<int> logRowsAtWrite;
};

class WindowFixture {
public:
    // A real 3D view may be given instead of the recording one (view3D then stays null).
    explicit WindowFixture(View3DFactory view3DFactory = {}) : WindowFixture(std::move(view3DFactory), QString()) {}
    // The preferences folder given (the place file and the preferences file there).
    explicit WindowFixture(const QString& preferencesFolder) : WindowFixture({}, preferencesFolder) {}
    WindowFixture(View3DFactory view3DFactory, const QString& preferencesFolder)
    {
        port = static_cast<WatchedPort*>(ports.add(std::make_unique<WatchedPort>("ttyTEST")));
        WdwMainEnvironment env;
        env.ports = &ports;
        env.prompter = &prompter;
        env.clock = &clock;
        env.preferencesFolder = preferencesFolder.isEmpty() ? prefsFolder.path() : preferencesFolder;
        env.view3DFactory = view3DFactory ? std::move(view3DFactory) : [this](QWidget* parent) {
            auto view = std::make_unique<RecordingView3D>(parent);
            view3D = view.get();
            return view;
        };
        window = std::make_unique<WdwMain>(env);
        port->log = window->systemLogTab()->ListSystemLog;
    }
    ~WindowFixture()
    {
        if (window) window->allowClose();
    }

    // Connected, module controls enabled, configuration read finished, module rate
    // known; nothing written and no log entry left unread.
    void connect()
    {
        WdwMain& w = *window;
        w.connectionTab()->mSerialPort = 0;
        w.link()->SerPort = port;
        LineSettings settings;
        settings.baudRate = w.link()->mBaudRate;
        port->open(settings);
        w.link()->mSerialPortAvailable = true;
        w.link()->mConnected = true;
        w.ModuleControls(true);
        w.connectionTab()->mSetModuleBaudRate = true;
        w.link()->mReadConfiguration = false;
        settle();
    }

    // Forgets what was written and logged so far.
    void settle()
    {
        port->takeWritten();
        port->logRowsAtWrite.clear();
        mLogSeen = window->systemLogTab()->ListSystemLog->topLevelItemCount();
    }

    // Event texts of the log entries added since the last settle().
    QStringList newLog() const
    {
        QStringList texts;
        QTreeWidget* log = window->systemLogTab()->ListSystemLog;
        for (int i = mLogSeen; i < log->topLevelItemCount(); ++i)
            texts << log->topLevelItem(i)->text(1);
        return texts;
    }

    QTemporaryDir prefsFolder;
    PortList ports;
    WatchedPort* port = nullptr;
    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingView3D* view3D = nullptr;
    std::unique_ptr<WdwMain> window;

private:
    int mLogSeen = 0;
};
