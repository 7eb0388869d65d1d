#pragma once
// Tells when the system's list of ports may have changed, so that the port list is
// looked at again only then. Where the kernel itself keeps a device folder (/dev on
// devtmpfs), a device node that comes or goes is learnt from inotify behind a socket
// notifier: no wake-up while nothing happens. Where it cannot be (a container's own
// /dev, pseudo-terminals on devpts), a slow look every ten seconds stands in. Which of
// the two is decided when the folders are given.
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QSocketNotifier;

namespace serial {

// Whether the mount a folder lies on, as /proc/self/mountinfo tells, is the kernel's
// devtmpfs, where device nodes come and go with the devices themselves.
bool kernelKeepsFolder(const QByteArray& mountInfo, const QString& folder);

}  // namespace serial

class PortChangeWatcher : public QObject {
    Q_OBJECT
public:
    enum class Mechanism { Nothing, Events, SlowLook };
    static constexpr int kSlowLookMs = 10000;
    using KernelKeeps = std::function<bool(const QString& folder)>;

    // changed: called (from the event loop) when a look is worth it.
    explicit PortChangeWatcher(std::function<void()> changed, QObject* parent = nullptr,
                               int slowLookMs = kSlowLookMs);
    ~PortChangeWatcher() override;

    // Watches these folders from now on (none: nothing to watch). kernelKeeps tells
    // which of them the kernel keeps; by default /proc/self/mountinfo is asked.
    void watch(const QStringList& folders, KernelKeeps kernelKeeps = {});
    Mechanism mechanism() const { return mMechanism; }

private:
    void stop();
    void drain();

    std::function<void()> mChanged;
    Mechanism mMechanism = Mechanism::Nothing;
    int mInotify = -1;
    QSocketNotifier* mNotifier = nullptr;
    QTimer mSlowLook;
};
