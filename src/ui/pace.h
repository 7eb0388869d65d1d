#pragma once
// Runs an action at most so many times a second however often it is asked for: the
// first ask after a quiet spell at once, later ones gathered and run together when the
// interval is up. Nothing asked for is left undone: the last ask is always followed by
// a run, at most one interval later. What the action shows (a label's latest text, a
// graph's latest points) is kept by its owner; only the showing waits.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class Pace : public QObject {
public:
    Pace(QObject* parent, int perSecond, std::function<void()> action);

    void ask();
    // Runs the action now if an ask is waiting (what it shows is about to be read or hidden).
    void flush();
    bool waiting() const { return mWaiting; }
    int intervalMs() const { return mIntervalMs; }

private:
    void run();

    std::function<void()> mAction;
    int mIntervalMs;
    bool mWaiting = false;
    QElapsedTimer mSinceRun;
    QTimer mDue;
};
